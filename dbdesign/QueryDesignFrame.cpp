/*
 * Loads a stored query's SQL into a diagram and a field grid, passes the user's edits to them, and
 * writes the statement they make back to the application database. The layout travels beside it in
 * the item's config and is written only after the database has taken the statement. The query item
 * gets its parameters from the editor frame in charge of the statement once that frame is loaded,
 * else from its stored header. Names come from the statement, while values come from what the
 * frame holds. Edits set the modified state and tell the window through OnChanged; dialogs go
 * through service callbacks that may be unset.
 */
#include "dbdesign/QueryDesignFrame.h"

#include <algorithm>
#include <exception>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/query/SQLObjects.h"
#include "foundation/XMLIniFile.h"
#include "dbdesign/Messages.h"
#include "dbdesign/QuerySQLDesignerFrame.h"
#include "dbdesign/TableQueryViewFrame.h"
#include "dbdesign/TableDesignFrame.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

namespace {

constexpr const char OptionsSection[] = "Options";
constexpr const char SplitterSection[] = "Splitter";
constexpr const char SplitterTopKey[] = "Top";
constexpr const char GridOptionsSection[] = "GridOptions";
constexpr const char GridColKey[] = "GridCol";
constexpr const char ShowTableNameKey[] = "ShowTableName";
constexpr const char ShowTotalsKey[] = "ShowTotals";
constexpr const char MissingSourcesHead[] = "Can not find the following data sources:\r\n\r\n";
// The header's sections of the parameter list ("WebParameters",
// "WebParameter0" ...).
constexpr const char ParametersPrefix[] = "";

void LoadStoredParameters(TBRQuery &query, foundation::TWebParameterList &list) {
  // Cleared first, so a query without data or without a header answers an empty list rather than
  // the caller's old one.
  list.Clear();
  if (foundation::TXMLIniFile *header = query.Data ? query.Data->GetHeader() : nullptr)
    list.LoadFromIni(*header, ParametersPrefix);
}

// The dialog's answer; without one the list stays.
bool ShowQueryParameters(TBRQuery &query, foundation::TWebParameterList &list) {
  const auto &edit = QueryViewServices().EditParameters;
  return edit && edit(list, query.GetCodeLanguage());
}

} // namespace

// The names decide what is in the list, and given only fills it in. With names A and B, and given
// holding A = 5 and C = 7, the result is A with 5 and B without a value; C falls away.
void MergeQueryParameters(const std::vector<std::string> &names, const std::string &queryName,
                          const foundation::TWebParameterList &given, foundation::TWebParameterList &list) {
  // Emptied before given is read, so the two must not be the same object.
  list.Clear();
  for (const std::string &name : names)
    if (!name.empty())
      list.AddParameter(foundation::wpkQuery, name, "String", "In", "",
                        "Query parameter defined in \"" + queryName + "\"", "");
  for (int i = 0; i < given.Count(); ++i) {
    const foundation::TWebParameter *source = given[i];
    // A parameter without a set value is passed over whole, so its description and type are not
    // taken over either.
    if (!source->DefaultValueSet())
      continue;
    if (foundation::TWebParameter *target = list.FindByName(source->Name())) {
      target->SetDefaultValue(source->DefaultValue());
      target->SetDescription(source->Description());
      // The type given is kept with the value.
      if (!source->DataType().empty())
        target->SetDataType(source->DataType());
    }
  }
}

// Tries the sources in order: no query editor means the stored list, a visual query asks the
// designer, any other asks the SQL view. A view that has not been loaded falls back to the stored
// list, because its empty statement would otherwise seem to name no parameters.
void TBRQuery::GetParameters(foundation::TWebParameterList &list) {
  auto *editor = dynamic_cast<TQueryEditor *>(Editor.get());
  if (!editor) {
    LoadStoredParameters(*this, list);
    return;
  }
  // A frame not read yet knows only what the item stores.
  if (editor->Frame().IsAvailable() && !editor->Frame().Loaded()) {
    LoadStoredParameters(*this, list);
    return;
  }
  if (editor->Frame().IsAvailable()) {
    // Rebuilds the statement from the diagram and the grid, so unsaved edits count; what that
    // raises goes on to the caller.
    const std::vector<std::string> names = editor->Frame().DesignedParameterNames();
    MergeQueryParameters(names, GetName(), editor->Frame().Parameters, list);
    return;
  }
  TQuerySQLDesignerFrame &sql = editor->SQLFrame();
  if (!sql.Loaded()) {
    LoadStoredParameters(*this, list);
    return;
  }
  const std::vector<std::string> names = sql.ParameterNames();
  MergeQueryParameters(names, GetName(), sql.Parameters, list);
}

void TBRQuery::SaveParameters(foundation::TXMLIniFile &header) {
  foundation::TWebParameterList list;
  // The list is complete before the header is touched, so an exception here leaves the stored
  // parameters as they were.
  GetParameters(list);
  list.SaveToIni(header, ParametersPrefix);
}

void TBRQuery::SaveToRecord() {
  TBRProjectItem::SaveToRecord();
  foundation::TXMLIniFile *header = Data ? Data->GetHeader() : nullptr;
  // With no editor open nothing can have changed the parameters, and the header already holds
  // them.
  if (!header || !Editor)
    return;
  try {
    SaveParameters(*header);
  } catch (const std::exception &) {
    // A statement that does not read names no parameters yet: the stored
    // ones stay until it does.
  }
}

bool TQueryEditor::ConfirmParameters() {
  // Only a query written as SQL text is checked here; kind 0 comes from the designer and skips the
  // check.
  if (FSQLFrame->QueryKind() != 0 && !FSQLFrame->CheckSyntax())
    return false;
  foundation::TWebParameterList list;
  static_cast<TBRQuery &>(Item).GetParameters(list);
  if (list.AllDefaultsSet())
    return true;
  // With no one to ask, the answer is false, as if the user had said no.
  const auto &confirm = TableDesignServices().ConfirmYesNo;
  if (!confirm || !confirm(msg::UnassignedParameters))
    return false;
  // The dialog belongs to the frame that holds the statement, since that frame's Parameters are
  // what GetParameters merges next time.
  return FFrame->IsAvailable() ? FFrame->EditParameters() : FSQLFrame->EditParameters();
}

std::vector<std::string> TQueryDesignFrame::DesignedParameterNames() {
  // A query object made for this call alone: it takes the current design, grid included, and
  // nothing is written to the item or the database.
  database::query::TSQLQuery query(Database(), FQuery.GetName(), nullptr);
  FDesigner->SaveToSQLQuery(query, false);
  // Must follow the save above, as the parameters are gathered from the statement just built.
  query.RefreshParameters();
  std::vector<std::string> names;
  for (const auto *parameter : query.Parameters)
    names.push_back(parameter->Name);
  return names;
}

bool TQueryDesignFrame::EditParameters() {
  // The dialog works on a copy, so cancelling it leaves the frame's Parameters untouched.
  foundation::TWebParameterList list;
  try {
    // Once this frame is loaded and available, this comes back to its own DesignedParameterNames
    // and Parameters, and fails when the grid does not read.
    FQuery.GetParameters(list);
  } catch (const std::exception &error) {
    ShowError(error.what());
    return false;
  }
  if (!ShowQueryParameters(FQuery, list))
    return false;
  Parameters.Clear();
  // The inverted zero sets every bit of the mask, so parameters of all kinds are copied.
  Parameters.AddParametersOfKind(list, ~foundation::TWebParameterKinds(0));
  SetModified(true);
  return true;
}

TBRQuery::TBRQuery(project::TBRProject *project, std::string name) : TBRProjectItem(project, std::move(name)) {
  Kind = project::ikQuery;
}

// The item holds the editor itself, so the owner passed in plays no part.
void TBRQuery::CreateEditor(component::TComponent *owner) {
  (void)owner;
  Editor = std::make_unique<TQueryEditor>(*this);
}

// The answer is nullptr for an item outside a project, and the callers in this frame test for it
// before loading or saving.
database::TDatabase *TBRQuery::GetDatabase() { return Project ? Project->AppDatabase() : nullptr; }

TQueryEditor::TQueryEditor(TBRQuery &item) : TProjectItemEditor(item) {
  // The editor owns the frames and these pointers only borrow them. Both are set before the last
  // statement asks which of the two views opens first.
  FFrame = static_cast<TQueryDesignFrame *>(&AddFrame(std::make_unique<TQueryDesignFrame>(item)));
  FSQLFrame = static_cast<TQuerySQLDesignerFrame *>(&AddFrame(std::make_unique<TQuerySQLDesignerFrame>(item)));
  AddFrame(std::make_unique<TTableQueryViewFrame>(item, "Query"));
  (FFrame->IsAvailable() ? static_cast<project::TItemEditorFrame *>(FFrame) : FSQLFrame)->Visible = true;
}

// An item without data yet counts as a visual query, so it opens in the designer.
bool TQueryDesignFrame::IsAvailable() { return !FQuery.Data || FQuery.Data->GetQueryKind() == 0; }

// The members are built in the order the class declares them; the designer takes references to the
// diagram and the grid and so has to be the last.
TQueryDesignFrame::TQueryDesignFrame(TBRQuery &query)
    : TItemEditorFrame("Query", 0, "Designer"), FQuery(query), FDiagram(std::make_unique<TSchemaDesigner>(*this)),
      FGrid(std::make_unique<TQueryFieldGrid>(query.GetDatabase())),
      FDesigner(std::make_unique<TQueryDesigner>(*FDiagram, *FGrid)) {
  // An edit the grid counts (a changed cell, a moved or emptied column)
  // is an edit of the query.
  FGrid->OnModified = [this] { SetModified(true); };
}

TQueryDesignFrame::~TQueryDesignFrame() {
  // The window goes first, while the diagram and the grid it shows are
  // still there.
  if (OnFreed) {
    // Moved to a local and cleared first, so the callback cannot be called a second time and stays
    // alive while it runs, even if the window assigns OnFreed meanwhile.
    const std::function<void()> freed = std::move(OnFreed);
    OnFreed = nullptr;
    freed();
  }
  // The binding goes before the diagram and the grid it binds.
  FDesigner.reset();
}

void TQueryDesignFrame::LoadFromRecord() {
  FLoadError.clear();
  LoadStoredParameters(FQuery, Parameters);
  // Set before the statement is read, so the frame counts as loaded even when the reading fails or
  // there is no database.
  FLoaded = true;
  database::TDatabase *database = Database();
  // This way out skips the end of the method: Modified stays as it was, and neither OnLoaded nor
  // OnChanged is called.
  if (!database || !IsAvailable())
    return;
  try {
    database::TDBQueryDefinition definition(database, FQuery.GetName());
    database->LoadQueryDefinition(definition, false);
    database::query::TSQLQuery query(database, FQuery.GetName(), nullptr);
    std::vector<std::string> missing;
    // A blank statement is not parsed, and the diagram and the grid are left alone.
    if (!rtl::Trim(definition.SQL).empty()) {
      query.Load(definition.SQL, false);
      FDesigner->LoadFromSQLQuery(query, missing);
    }
    // The layout comes after the statement, because loading the statement empties the diagram and
    // makes new boxes; places read earlier would be lost with the old ones.
    foundation::TXMLIniFile *config = FQuery.Data ? FQuery.Data->GetConfig() : nullptr;
    if (config) {
      // Without stored keys the table row is shown and the totals row is hidden.
      FGrid->SetRowVisible(qrTable, config->ReadBool(OptionsSection, ShowTableNameKey, true));
      FGrid->SetRowVisible(qrTotal, config->ReadBool(OptionsSection, ShowTotalsKey, false));
      FDiagram->LoadLayout(*config);
      SplitterTop = config->ReadInteger(SplitterSection, SplitterTopKey, -1);
      ColumnWidths.clear();
      // Only widths above zero get an entry, so a column without a key is absent from the map.
      // Column 2 is read from "GridCol2".
      for (int col = 0; col < FGrid->ColCount(); ++col)
        if (const int width = config->ReadInteger(GridOptionsSection, GridColKey + std::to_string(col), -1);
            width > 0)
          ColumnWidths[col] = width;
    }
    // Missing sources do not stop the load; the rest of the query is shown. For sources A and B,
    // LoadError becomes "A, B" and the message has each on its own line.
    if (!missing.empty()) {
      std::string text = MissingSourcesHead;
      for (const std::string &name : missing) {
        FLoadError += (FLoadError.empty() ? "" : ", ") + name;
        text += name + "\r\n";
      }
      ShowInformation(text);
    }
  } catch (const std::exception &error) {
    FLoadError = error.what();
    ShowInformation(FLoadError);
  }
  // Reset after the load, so a change reported while the grid and the diagram were being filled
  // does not count as an edit.
  Modified = false;
  // OnLoaded comes before OnChanged, so the window has the stored layout when it shows the frame
  // again.
  if (OnLoaded)
    OnLoaded();
  if (OnChanged)
    OnChanged();
}

std::string TQueryDesignFrame::StoredSQL() {
  database::TDatabase *database = Database();
  if (!database)
    return {};
  // Read from the database on each call, so edits not yet saved do not appear here.
  database::TDBQueryDefinition definition(database, FQuery.GetName());
  database->LoadQueryDefinition(definition, false);
  return definition.SQL;
}

// Builds the text the way SaveToRecord does but without validating it, so a design that could not
// be saved still has a text.
std::string TQueryDesignFrame::DesignedSQL() {
  database::query::TSQLQuery query(Database(), FQuery.GetName(), nullptr);
  FDesigner->SaveToSQLQuery(query, false);
  return query.GetSQL(false, false);
}

bool TQueryDesignFrame::SaveToRecord() {
  // Answers true because there is nothing to save here: the statement belongs to the SQL view, and
  // false would read as a failed save.
  if (!IsAvailable())
    return true;
  database::TDatabase *database = Database();
  if (!database)
    return false;
  database::query::TSQLQuery query(database, FQuery.GetName(), nullptr);
  FDesigner->SaveToSQLQuery(query, false);
  std::string message;
  // Checked before the database is reached, so a refused design leaves the stored query and its
  // layout unchanged.
  if (!query.Validate(message)) {
    ShowError(message);
    return false;
  }
  database::TDBQueryDefinition definition(database, FQuery.GetName());
  // The stored form keeps the statement with its real names beside it.
  definition.SQL = query.GetSQL(false, false);
  // Parsed after the new text is set and before the update, so the definition handed to the
  // database matches its statement.
  definition.Parse();
  if (!database->UpdateQuery(definition))
    return false;
  // The grid's rows shown and the boxes' places, beside the statement.
  if (foundation::TXMLIniFile *config = FQuery.Data ? FQuery.Data->GetConfig() : nullptr) {
    config->WriteBool(OptionsSection, ShowTableNameKey, FGrid->TableNamesVisible());
    config->WriteBool(OptionsSection, ShowTotalsKey, FGrid->TotalsVisible());
    FDiagram->SaveLayout(*config);
    // A height of -1 means none was ever set, and then no key is written.
    if (SplitterTop >= 0)
      config->WriteInteger(SplitterSection, SplitterTopKey, SplitterTop);
    // Only the columns the user made wider or narrower leave a key.
    config->EraseSection(GridOptionsSection);
    for (const auto &[col, width] : ColumnWidths)
      if (width != DefaultColumnWidth)
        config->WriteInteger(GridOptionsSection, GridColKey + std::to_string(col), width);
  }
  return true;
}

void TQueryDesignFrame::AddField(TSchemaTable *box, const std::string &field) {
  if (!box || field.empty())
    return;
  // The column names the box by its alias, which keeps two boxes of the same table apart.
  FGrid->SetState_InsertFieldAt(box->Alias, field, true, -1);
  SetModified(true);
  if (OnChanged)
    OnChanged();
}

bool TQueryDesignFrame::AddTable(const std::string &name) {
  TSchemaTable *box = nullptr;
  try {
    // The box must exist before it can be joined; when adding it raises, the frame is neither
    // joined nor marked as modified.
    box = FDiagram->AddTable(name);
  } catch (const std::exception &error) {
    ShowError(error.what());
    return false;
  }
  JoinByRelationships(box);
  SetModified(true);
  Invalidate();
  return true;
}

// Takes each relationship of the new box's table and draws a line to the boxes at its other end.
// For "Orders.CustomerId=Customers.Id", adding Customers beside Orders makes Customers the primary
// side, and adding Orders beside Customers gives the same line.
void TQueryDesignFrame::JoinByRelationships(TSchemaTable *box) {
  if (!box || !FQuery.Project)
    return;
  std::vector<std::string> links;
  FQuery.Project->GetTableRelations(box->SourceName, links);
  // Each link is "Table.Field=Referenced.Field": the referenced table is
  // the primary side.
  auto split = [](const std::string &end, std::string &table, std::string &field) {
    // Splits at the last dot, so "dbo.Orders.Id" gives table "dbo.Orders" and field "Id"; without
    // a dot the table is empty.
    const size_t dot = end.rfind('.');
    table = dot == std::string::npos ? std::string() : end.substr(0, dot);
    field = dot == std::string::npos ? end : end.substr(dot + 1);
  };
  for (const std::string &link : links) {
    const size_t equals = link.find('=');
    if (equals == std::string::npos)
      continue;
    std::string relatedTable, relatedField, primaryTable, primaryField;
    split(link.substr(0, equals), relatedTable, relatedField);
    split(link.substr(equals + 1), primaryTable, primaryField);
    // The new box is passed over, so a table that refers to itself gets no line back to the same
    // box.
    for (const auto &other : FDiagram->Tables) {
      if (other.get() == box)
        continue;
      if (rtl::SameText(box->SourceName, primaryTable) && rtl::SameText(other->Alias, relatedTable))
        FDiagram->CreateLinkByNames(box, other.get(), 0, relatedField, primaryField);
      else if (rtl::SameText(box->SourceName, relatedTable) && rtl::SameText(other->Alias, primaryTable))
        FDiagram->CreateLinkByNames(other.get(), box, 0, relatedField, primaryField);
    }
  }
}

void TQueryDesignFrame::RemoveTable(TSchemaTable *box) {
  if (!box)
    return;
  FDesigner->RemoveTable(box);
  SetModified(true);
  if (OnChanged)
    OnChanged();
}

void TQueryDesignFrame::RemoveSelectedJoin() {
  TSchemaLink *link = FDiagram->SelectedLink();
  if (!link)
    return;
  // The selection goes first, because freeing the relation destroys the link it points to. The
  // whole relation goes, with every field pair in it, not only the selected line.
  FDiagram->Select(nullptr);
  FDiagram->FreeRelation(link->Relation);
  SetModified(true);
  Invalidate();
}

void TQueryDesignFrame::ToggleTotals() {
  FGrid->ToggleTotals();
  // Row visibility is saved with the query, so switching it counts as an edit.
  SetModified(true);
  Invalidate();
}

void TQueryDesignFrame::ToggleTableNames() {
  FGrid->ToggleTableNames();
  SetModified(true);
  Invalidate();
}

void TQueryDesignFrame::InsertColumn() {
  // An open cell editor would write its cell back where the columns moved.
  FGrid->EndEditing(false);
  // No current column is treated as the first one.
  const int current = std::max(0, FGrid->CurrentCol);
  const int free = FGrid->GetMaxColumnUsed() + 1;
  // Nothing to do when the current column is already past the used ones, or when the grid has no
  // free column left.
  if (current >= free || free >= FGrid->ColCount())
    return;
  // Moves the first empty column into place. With columns 0 to 3 used and 1 current, column 4 goes
  // to 1 and the old 1 to 3 become 2 to 4.
  FGrid->MoveColumn(free, current);
  SetModified(true);
  Invalidate();
}

void TQueryDesignFrame::DeleteColumn() {
  FGrid->EndEditing(false);
  if (!FGrid->AnyColSelected()) {
    if (FGrid->CurrentCol < 0 || !FGrid->IsColumnUsed(FGrid->CurrentCol))
      return;
    // The current column is selected for the moment, so both cases go through the same deletion.
    FGrid->SelectColumns(FGrid->CurrentCol, FGrid->CurrentCol);
  }
  FGrid->DeleteSelectedCells();
  FGrid->ClearColumnSelection();
  SetModified(true);
  Invalidate();
}

void TQueryDesignFrame::ClearGrid() {
  FGrid->EndEditing(false);
  const int last = FGrid->GetMaxColumnUsed();
  // A negative answer means no column is used; the query is then not marked as modified.
  if (last < 0)
    return;
  FGrid->SelectColumns(0, last);
  FGrid->DeleteSelectedCells();
  FGrid->ClearColumnSelection();
  SetModified(true);
  Invalidate();
}

project::TBRProjectItem *TQueryDesignFrame::SelectedSourceItem() {
  TSchemaTable *box = FDiagram->SelectedTable();
  return box && FQuery.Project ? FQuery.Project->FindItem(box->SourceName) : nullptr;
}

bool TQueryDesignFrame::EditRelationship(TSchemaRelation *relation, bool createMode) {
  (void)createMode;
  if (!relation)
    return false;
  // The selected rows of either side, paired in order, join the two boxes
  // (a second line between them joins them by one field more).
  const std::vector<TSchemaField *> primary = relation->PrimaryTable->SelectedRows();
  const std::vector<TSchemaField *> related = relation->RelatedTable->SelectedRows();
  // Pairs run only as far as the shorter selection: two primary rows and three related ones give
  // two links, and the third row is ignored.
  for (size_t i = 0; i < primary.size() && i < related.size(); ++i)
    relation->AddLink(primary[i], related[i], 0);
  // Links the relation already had count too, so the answer can be true with nothing selected.
  return !relation->Links.empty();
}

int TQueryDesignFrame::AskYesNoCancel(const std::string &text) {
  // A line between two boxes already joined adds to their join.
  (void)text;
  return 0;
}

bool TQueryDesignFrame::AskYesNo(const std::string &text) {
  const auto &confirm = TableDesignServices().ConfirmYesNo;
  // With no dialog installed the answer is no.
  return confirm && confirm(text);
}

void TQueryDesignFrame::ShowError(const std::string &text) {
  if (TableDesignServices().ShowError)
    TableDesignServices().ShowError(text);
}

void TQueryDesignFrame::ShowInformation(const std::string &text) {
  if (TableDesignServices().ShowInformation)
    TableDesignServices().ShowInformation(text);
}

void TQueryDesignFrame::Invalidate() {
  // The diagram's request to repaint reaches the window through the same callback as a change of
  // the model.
  if (OnChanged)
    OnChanged();
}

} // namespace bravel::dbdesign
