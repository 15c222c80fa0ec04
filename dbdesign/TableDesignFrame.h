// The table item, its editor and the "Table" frame of the editor: the field
// grid and the property panel loaded from the table's database, and a save
// that applies the design to it and keeps the creation script and the grid
// layout in the item's record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbdesign/TableGrid.h"
#include "project/ItemEditor.h"
#include "project/ProjectItem.h"

namespace bravel::database {
class TDatabase;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::project {
class TDatabaseServiceConnector;
}

namespace bravel::dbdesign {

class TFieldDefinitionFrame;

// What the table designer asks of the environment: message boxes, the
// modal editors and options. The program installs its own; the defaults
// show nothing, answer No and edit nothing. Main thread.
struct TTableDesignServices {
  std::function<void(const std::string &)> ShowError;
  std::function<void(const std::string &)> ShowInformation;
  std::function<bool(const std::string &)> ConfirmYesNo;
  // The index editor on the working copy: true on OK.
  std::function<bool(database::TDBTableDefinition &)> EditIndexes;
  // The user-defined type editor: true on OK with the chosen type's name.
  std::function<bool(database::TDatabase &, std::string &)> EditUserTypes;
  std::function<bool()> ShowSystemFields;
};
TTableDesignServices &TableDesignServices();
void SetTableDesignServices(TTableDesignServices services);

// A table item (kind 0): a table of its database, designed in its editor.
class TBRTable : public project::TBRProjectItem {
public:
  TBRTable(project::TBRProject *project, std::string name);
  void CreateEditor(component::TComponent *owner) override;
  // The database the table lives in: its database connector's outside
  // database (nullptr when that does not open), or the project's
  // application database; nullptr without one.
  database::TDatabase *GetDatabase();
  // The database connector the table's record names; nullptr for none.
  project::TDatabaseServiceConnector *DatabaseConnector();
  // A system table's structure is not changed here.
  bool IsReadOnly();
};

// The "Table" view of a table item: caption "Designer". Owned by the
// item's editor; main thread.
class TTableDesignFrame : public project::TItemEditorFrame, public TTableGridHost {
public:
  explicit TTableDesignFrame(TBRTable &table);
  ~TTableDesignFrame() override;

  bool SaveToRecord() override;
  void LoadFromRecord() override;
  void FrameActivated() override;
  // Closing with saving asks the grid's validation.
  bool CanSaveDesign() { return FGrid->ValidateFieldDefinitions(); }
  // Why the design could not be read; empty when it was.
  const std::string &LoadError() const { return FLoadError; }

  // The table commands.
  void DeleteFieldRow() { FGrid->RemoveCurrentFieldDefinition(); }
  void TogglePrimaryKey() { FGrid->SetPrimaryKeyField(FGrid->GetProperty_CurrentFieldDef(), false); }
  void ToggleComposeKey() { FGrid->SetPrimaryKeyField(FGrid->GetProperty_CurrentFieldDef(), true); }
  void InsertFieldRow() { FGrid->InsertRowAt(FGrid->CurrentRow); }
  void EditIndexes();
  bool IsCurrentKeyField() const { return FGrid->IsCurrentKeyField(); }
  bool HasKeyFields() const { return FGrid->HasKeyFields(); }
  bool IsComposeKeyChecked() const { return FGrid->IsComposeKeyChecked(); }
  bool HasCurrentField() const { return FGrid->GetProperty_CurrentFieldDef() != nullptr; }

  TTableGrid &Grid() const { return *FGrid; }
  TFieldDefinitionFrame *FieldDefFrame() const { return FPanel.get(); }
  TBRTable &Table() const { return FTable; }
  // Column widths in pixels; the window keeps them up to date.
  std::vector<int> ColumnWidths;
  static const std::vector<int> &DefaultColumnWidths();
  // The window shows the frame again (after a load).
  std::function<void()> OnLoaded;
  // The frame is going: told first, while its grid and panel are still
  // there (the window showing them goes with it).
  std::function<void()> OnFreed;

  // TTableGridHost
  database::TDatabase *Database() override { return FTable.GetDatabase(); }
  std::string TableName() override { return FTable.GetName(); }
  bool IsReadOnly() override { return FTable.IsReadOnly(); }
  bool ShowSystemFields() override;
  void SetFrameModified() override {
    if (FGrid && FGrid->Loaded)
      SetModified(true);
  }
  void ShowError(const std::string &text) override;
  void ShowInformation(const std::string &text) override;
  bool ConfirmYesNo(const std::string &text) override;
  bool EditUserTypes(std::string &typeName) override;
  // The table validator on the item's project.
  bool ValidateTable(database::TDBTableDefinition &table, std::string &message) override;

private:
  TBRTable &FTable;
  std::unique_ptr<TFieldDefinitionFrame> FPanel;
  std::unique_ptr<TTableGrid> FGrid;
  std::string FLoadError;
};

class TTableEditor : public project::TProjectItemEditor {
public:
  explicit TTableEditor(TBRTable &item);
  TTableDesignFrame &Frame() const { return *FFrame; }

private:
  TTableDesignFrame *FFrame;
};

// The item of a stored record of the kind; nullptr for the kinds that are
// not the database tools'.
std::unique_ptr<project::TBRProjectItem> MakeDatabaseItem(project::TBRProject *project, const std::string &name,
                                                          uint8_t kind);

} // namespace bravel::dbdesign
