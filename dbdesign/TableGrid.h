// The table designer's field grid without a window: one row per field of a
// working copy of the table's definition, the data-type drop-down, the
// primary key, and the load from and update of the database.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbdesign/DesignGrid.h"

namespace bravel::database {
class TDatabase;
class TDBDataTypeReference;
class TDBFieldDefinition;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::dbdesign {

class TFieldDefinitionFrame;

// What the grid asks of the table item and its frame. Main thread.
class TTableGridHost {
public:
  virtual ~TTableGridHost() = default;
  virtual database::TDatabase *Database() = 0;
  virtual std::string TableName() = 0;
  // The structure may not be changed (a system table).
  virtual bool IsReadOnly() { return false; }
  // The item's record marks the table so that "Relationship" is not offered.
  virtual bool HidesRelationship() { return false; }
  virtual bool ShowSystemFields() { return false; }
  virtual void SetFrameModified() {}
  virtual void ShowError(const std::string &text) { (void)text; }
  virtual void ShowInformation(const std::string &text) { (void)text; }
  virtual bool ConfirmYesNo(const std::string &text) {
    (void)text;
    return false;
  }
  // The table validator; false with its message refuses the design.
  virtual bool ValidateTable(database::TDBTableDefinition &table, std::string &message) {
    (void)table, (void)message;
    return true;
  }
  // The entry after the user-defined types opens their editor: true with
  // the chosen type's name when it was confirmed.
  virtual bool EditUserTypes(std::string &typeName) {
    (void)typeName;
    return false;
  }
};

class TTableGrid;

// The editor of the table grid: a drop-down of the database's types in the
// type column, edit boxes in the name and description columns.
class TTableCellEditor : public TCellEditor {
public:
  explicit TTableCellEditor(TTableGrid &grid);
  ~TTableCellEditor() override;
  void FillItems() override;
  uint8_t GetEditorKind() override;
  bool CanEdit(int col, int row) override;
  // The type object of a drop-down item (nullptr for "Relationship" and the
  // editor entry, or a text not in the list).
  database::TDBDataTypeReference *TypeOfItem(const std::string &text);

private:
  TTableGrid &FTable;
  std::vector<std::unique_ptr<database::TDBDataTypeReference>> FTypes;
};

class TTableGrid : public TDesignGrid {
public:
  static constexpr int MaxRows = 5000;
  enum : int { colMarker = 0, colName = 1, colType = 2, colDescription = 3 };

  TTableGrid(TTableGridHost &host, TFieldDefinitionFrame *panel);
  ~TTableGrid() override;

  // Reads the definition from the database; false with the cause when it
  // could not be read (the grid is then empty).
  bool LoadFromStorage(std::string *error = nullptr);
  // Applies the working copy to the database; the table-structure event
  // goes out only when the database took it.
  bool WriteToStorage();
  void SetPrimaryKeyField(database::TDBFieldDefinition *field, bool compose);
  void RemoveCurrentFieldDefinition();
  bool ValidateFieldDefinitions();
  database::TDBFieldDefinition *GetFieldDef(int row) const;
  database::TDBFieldDefinition *GetProperty_CurrentFieldDef() const { return GetFieldDef(CurrentRow); }
  int GetFieldDefRow(const database::TDBFieldDefinition *field) const;
  database::TDBFieldDefinition *GetFieldByName(const std::string &name) const;
  std::string AutoGenerateFieldName() const;
  bool IsBlankRow(int row) const;
  bool IsReadonly() { return FHost.IsReadOnly(); }
  database::TDatabase *GetProperty_Database() { return FHost.Database(); }
  void ReadFromPanel(database::TDBFieldDefinition *field);
  void WriteToPanel(database::TDBFieldDefinition *field);
  void UpdateControlStates();
  void GridRowMoved(int from, int to);
  bool IsCurrentKeyField() const;
  bool HasKeyFields() const;
  bool IsComposeKeyChecked() const;

  bool SetTextAt(int col, int row, const std::string &text) override;
  void MoveCurrentCellTo(int col, int row, bool selectAll) override;
  void DeleteRow(int row) override;
  void KeyDown(int key, unsigned shift) override;
  bool OnComboBoxChange(std::string &text) override;
  int GetProperty_RowIndex(const std::string &name) override;
  int GetProperty_ColIndex(const std::string &name) override;
  std::string GetHeaderText(int col) override;
  bool AllowEdit(int col, int row) override;
  int GetMaxColumnUsed() override { return 3; }
  int GetMaxRowUsed() override;
  void NotifyModified() override { FHost.SetFrameModified(); }
  bool IsKeyRow(int row) const override;

  database::TDBTableDefinition *DBTable() const { return FDBTable.get(); }
  // Why the last load failed; empty when it did not. A design that was
  // never read is not written: it would drop what the database holds.
  const std::string &LoadError() const { return FLoadError; }
  TTableGridHost &Host() const { return FHost; }

private:
  void SetFieldDefinition(int row, database::TDBFieldDefinition *field);
  void ShowField(int row, database::TDBFieldDefinition &field);
  // Applies a type of the list to the field; false when the text is not
  // one of the list's items.
  bool ApplyType(database::TDBFieldDefinition &field, const std::string &text);
  std::string TypeText(database::TDBFieldDefinition &field);

  TTableGridHost &FHost;
  TFieldDefinitionFrame *FPanel;
  std::unique_ptr<database::TDBTableDefinition> FDBTable;
  std::string FLoadError;
};

} // namespace bravel::dbdesign
