// The query item and the "Query" frame of its editor: the diagram of the
// query's sources over its field grid, read from the query's stored SQL and
// written back to the database as the query's new statement.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbdesign/QueryDesigner.h"
#include "dbdesign/QueryFieldGrid.h"
#include "dbdesign/SchemaDesigner.h"
#include "foundation/WebParameterList.h"
#include "project/ItemEditor.h"
#include "project/ProjectItem.h"

namespace bravel::database {
class TDatabase;
}
namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::dbdesign {

// A query item (kind 1): a stored query of the project's application
// database, designed in its editor.
class TBRQuery : public project::TBRProjectItem {
public:
  TBRQuery(project::TBRProject *project, std::string name);
  void CreateEditor(component::TComponent *owner) override;
  database::TDatabase *GetDatabase();

  // The query's parameters: with its editor open, those its statement
  // names now (from the designer, else from the SQL text) with the values
  // and descriptions given to them there; else the ones stored in the
  // item. Raises what reading the statement raises.
  void GetParameters(foundation::TWebParameterList &list);
  // GetParameters into the item's header.
  void SaveParameters(foundation::TXMLIniFile &header);
  // The base's facts; with the editor open, the parameters too (kept as
  // stored while the statement does not read).
  void SaveToRecord() override;
};

// The parameters a statement names (each once, the first spelling) as
// query parameters of the query, "In" and "String", taking the value and
// description of the parameter of the same name in given that has its
// value set.
void MergeQueryParameters(const std::vector<std::string> &names, const std::string &queryName,
                          const foundation::TWebParameterList &given, foundation::TWebParameterList &list);

// The "Query" view of a query item. Owned by the item's editor; main thread.
class TQueryDesignFrame : public project::TItemEditorFrame, public TSchemaDesignerHost {
public:
  explicit TQueryDesignFrame(TBRQuery &query);
  ~TQueryDesignFrame() override;

  // Writes the designed statement as the query's SQL; false (with the
  // reason shown) when the model refuses it or the database does.
  bool SaveToRecord() override;
  // Reads the stored SQL into the diagram and the grid; sources the
  // database lacks are named in LoadError.
  void LoadFromRecord() override;
  // Only a visual query (kind 0) is designed here; an SQL query's statement
  // is its SQL view's.
  bool IsAvailable() override;

  // The statement the diagram and grid make now.
  std::string DesignedSQL();
  // The statement the query's record holds.
  std::string StoredSQL();
  // The parameters the designed statement names (raises when the grid
  // does not read).
  std::vector<std::string> DesignedParameterNames();
  // The query's parameters in the dialog: on OK the frame keeps the edited
  // ones and is modified.
  bool EditParameters();
  // The values, types and descriptions given to the parameters, as last
  // edited (read from the item when the frame loads).
  foundation::TWebParameterList Parameters;
  // Whether the frame was read from the item.
  bool Loaded() const { return FLoaded; }
  // A double click on a box's row: a shown column of that field.
  void AddField(TSchemaTable *box, const std::string &field);
  // A box of the table, joined to the boxes the database's foreign keys
  // relate it to; false (with the reason shown) when there is none.
  bool AddTable(const std::string &name);
  void RemoveTable(TSchemaTable *box);

  // The Query commands of the ribbon. Removing a box or a line touches
  // the query only; the database's keys stay.
  bool CanRemoveTable() { return FDiagram->SelectedTable() != nullptr; }
  void RemoveSelectedTable() { RemoveTable(FDiagram->SelectedTable()); }
  bool CanRemoveJoin() { return FDiagram->SelectedLink() != nullptr; }
  void RemoveSelectedJoin();
  void ToggleTotals();
  void ToggleTableNames();
  // An empty column at the current one, the others moving right.
  void InsertColumn();
  // The selected columns, else the current one; the rest close up.
  void DeleteColumn();
  void ClearGrid();
  // The project item of the selected box's source, nullptr when none.
  project::TBRProjectItem *SelectedSourceItem();

  TSchemaDesigner &Diagram() { return *FDiagram; }
  TQueryFieldGrid &Grid() { return *FGrid; }

  // The window's layout kept with the query: the diagram area's height (-1
  // when never set) and the grid's column widths by column, the window
  // reporting the user's changes; saved with the design.
  static constexpr int DefaultColumnWidth = 110;
  int SplitterTop = -1;
  std::map<int, int> ColumnWidths;
  TBRQuery &Query() { return FQuery; }
  const std::string &LoadError() const { return FLoadError; }
  // The window shows the frame again (after a load or a change of the model).
  std::function<void()> OnChanged;
  // The window takes the stored layout after each load.
  std::function<void()> OnLoaded;
  // Told first as the frame goes (the window showing it goes with it).
  std::function<void()> OnFreed;
  // The window's dialogs: "Show Table" until cancelled, and the join kind
  // of the selected line.
  std::function<void()> OnShowTables;
  std::function<void()> OnJoinProperties;

  // The diagram's host: a line drawn between two boxes is a join of the
  // query, kept as drawn (no key is made).
  database::TDatabase *Database() override { return FQuery.GetDatabase(); }
  bool EditRelationship(TSchemaRelation *relation, bool createMode) override;
  int AskYesNoCancel(const std::string &text) override;
  bool AskYesNo(const std::string &text) override;
  void ShowError(const std::string &text) override;
  void ShowInformation(const std::string &text) override;
  void Invalidate() override;
  void SetModified(bool value) override { TItemEditorFrame::SetModified(value); }
  bool GetModified() override { return Modified; }

private:
  // The joins the project's relationships give a box just added.
  void JoinByRelationships(TSchemaTable *box);
  TBRQuery &FQuery;
  std::unique_ptr<TSchemaDesigner> FDiagram;
  std::unique_ptr<TQueryFieldGrid> FGrid;
  std::unique_ptr<TQueryDesigner> FDesigner;
  std::string FLoadError;
  bool FLoaded = false;
};

class TQuerySQLDesignerFrame;

// The designer, the SQL view and the data view of a query; an SQL query
// opens on its SQL view.
class TQueryEditor : public project::TProjectItemEditor {
public:
  explicit TQueryEditor(TBRQuery &item);
  TQueryDesignFrame &Frame() const { return *FFrame; }
  TQuerySQLDesignerFrame &SQLFrame() const { return *FSQLFrame; }
  // Before the data view reads rows: false when the SQL text fails its
  // check, or when a parameter has no value and the user does not give
  // them (asked first, then the parameters dialog of the designer, else
  // of the SQL view).
  bool ConfirmParameters();

private:
  TQueryDesignFrame *FFrame;
  TQuerySQLDesignerFrame *FSQLFrame;
};

} // namespace bravel::dbdesign
