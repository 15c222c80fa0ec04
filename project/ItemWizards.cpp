// The new-item wizards' shared steps and the checks of their result objects.
#include "project/ItemWizards.h"

#include <algorithm>
#include <cctype>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemIterator.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/NewProject.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"

namespace bravel::project {

namespace {

// Works on its own copy, byte by byte. The cast matters because toupper is undefined for negative
// values, which a plain char above 127 can be.
std::string Upper(std::string text) {
  for (char &c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Dereferences project and its Data unchecked, so callers test for a null project first.
int ProjectLanguage(TBRProject &project) { return project.Data->GetCodeLanguage(); }

// A function-local static is built on first use, so hooks can be installed during start-up without
// depending on the initialisation order of other source files.
TItemWizardServices &Services() {
  static TItemWizardServices services;
  return services;
}

} // namespace

TItemWizardServices &ItemWizardServices() { return Services(); }
// Replaces the whole set at once. To change one hook and keep the others, assign through the
// reference ItemWizardServices returns.
void SetItemWizardServices(TItemWizardServices services) { Services() = std::move(services); }

// The constructors of the wizards' data objects call this for their initial name. Without a
// project the name is empty rather than an error.
std::string MakeDefaultItemName(TBRProject *project, int kind) {
  if (!project)
    return {};
  std::string name;
  project->MakeUniqueItemName(kind, "", name, 1);
  return name;
}

// With no project there is nothing to check against, so any name passes. On failure the message
// has already been shown here, and the caller only has to stay on its page.
bool ValidateNewItemName(TBRProject *project, const std::string &name) {
  if (!project)
    return true;
  std::string message;
  if (project->ValidateItemName(name, ProjectLanguage(*project), nullptr, message))
    return true;
  ProjectServices().ShowError(message);
  return false;
}

TBRProjectItem *CreateWizardItem(TBRProject *project, int kind, const std::string &name, bool openEditor,
                                 bool hidden) {
  if (!project || !ProjectManager())
    return nullptr;
  TBRProjectItem *item = ProjectManager()->NewProjectItem(*project, kind, 3, name, openEditor, false, false, hidden,
                                                           ProjectLanguage(*project));
  // Another tool's item is filled through an editor without a tab.
  if (item && !openEditor && !item->HasEditor())
    item->Open(true, 0);
  return item;
}

TBRProjectItem *CreateWizardModule(TBRProject *project, const std::string &name, int moduleKind) {
  if (!project || !ProjectManager())
    return nullptr;
  return ProjectManager()->NewProjectItem(*project, ikModule, moduleKind, name, true, false, false, false,
                                          ProjectLanguage(*project));
}

// The save has to come first, so that what a wizard wrote into the item is stored before the item
// is closed.
void FinishBackgroundItem(TBRProjectItem &item) {
  item.Save();
  item.Close(true);
}

// Tables and queries count alike as data sources. LoadDataSourceDefinition looks for a query
// first, so if both lookups succeed for a name, the query is the one that gets loaded.
bool DataSourceExists(TBRProject *project, const std::string &name) {
  return project && (project->FindTable(name) || project->FindQuery(name));
}

// Null stands for every way of having no fields: no project, an unknown name, an item without a
// database, a query that cannot be read, or a table its database does not hold. Only the query
// branch turns exceptions into null; what the table branch throws reaches the caller.
std::unique_ptr<database::TDBTableDefinition> LoadDataSourceDefinition(TBRProject *project,
                                                                       const std::string &name) {
  if (!project)
    return nullptr;
  // A query: its statement's fields, as the query model reads them.
  if (TBRProjectItem *query = project->FindQuery(name)) {
    database::TDatabase *database = GetItemDatabase(*query);
    if (!database)
      return nullptr;
    auto definition = std::make_unique<database::TDBQueryDefinition>(database, query->GetName());
    try {
      database->LoadQueryDefinition(*definition, true);
    } catch (const std::exception &) {
      // A statement that does not read gives no fields.
      return nullptr;
    }
    return definition;
  }
  TBRProjectItem *table = project->FindTable(name);
  if (!table)
    return nullptr;
  database::TDatabase *database = GetItemDatabase(*table);
  if (!database)
    return nullptr;
  auto definition = std::make_unique<database::TDBTableDefinition>(database, table->GetName());
  // A table item can be found in the project while its database has no such table, so existence is
  // tested before the definition is loaded.
  if (!database->TableExists(*definition))
    return nullptr;
  database->LoadTableDefinition(*definition, true, true);
  return definition;
}

// Answers the lowest free number from 1 up, filling gaps and ignoring case: with captions "Group1"
// and "group3" and the base "Group" the result is "Group2". The loop ends because the captions are
// finite.
std::string MakeListDefaultName(const std::vector<std::string> &captions, const std::string &base) {
  for (int n = 1;; ++n) {
    const std::string name = base + std::to_string(n);
    if (std::none_of(captions.begin(), captions.end(), [&](const std::string &c) { return rtl::SameText(c, name); }))
      return name;
  }
}

// Answers -1 when there is nothing to move: an index outside 0 to count - 1, or an item dropped on
// itself. With count 3, a drag from 0 to 2 answers 2, while a drag from 0 to 3 answers -1.
int ListDropIndex(int from, int to, int count) {
  if (from < 0 || to < 0 || from >= count || to >= count || from == to)
    return -1;
  return to;
}

// ---------------------------------------------------------------------------
// New table

TNewTableData::TNewTableData(TBRProject *project) : Project(project) {
  // Without a project the definition gets a null database. NewField tests for that case, so the
  // object stays usable.
  database::TDatabase *database = project ? project->AppDatabase() : nullptr;
  Definition = std::make_unique<database::TDBTableDefinition>(database, MakeDefaultItemName(project, ikTable));
}

TNewTableData::~TNewTableData() = default;

// The name lives in the definition alone, so the wizard's name and the table's cannot drift apart.
std::string TNewTableData::Name() const { return Definition->Name; }
void TNewTableData::SetName(const std::string &name) { Definition->Name = name; }

// With a database, its data type manager creates the field; without one, a plain field with no
// type is made. Name and size are set after creation, so they override whatever the creation put
// there.
database::TDBFieldDefinition *TNewTableData::NewField(const std::string &name) {
  database::TDBFieldDefinition *field = nullptr;
  if (Definition->Database)
    field = Definition->Database->GetImplementation()->GetDataTypeManager().CreateField(Definition.get());
  else
    field = new database::TDBFieldDefinition(Definition.get(), nullptr);
  field->Name = name;
  field->Options->Size = 64;
  return field;
}

// Checks in order: name already taken, not a valid identifier, reserved prefix; message is set by
// the first that fails. The field being edited is skipped, so it may keep its name or change only
// its case. Pass null for a field not yet in the table, and the name is compared with all of them.
bool CheckTableFieldName(const database::TDBTableDefinition &table, const database::TDBFieldDefinition *field,
                         const std::string &name, std::string &message) {
  for (const database::TDBFieldDefinition *other : table.Fields)
    if (other != field && rtl::SameText(other->Name, name)) {
      message = std::string(msg::FieldNameTakenHead) + name + msg::FieldNameTakenTail;
      return false;
    }
  if (!foundation::ValidateIdentifier(name, message, true))
    return false;
  // Compared in upper case, so "brn$x" is refused as well. DefaultControlList leaves out fields
  // with the same prefix, so both places must agree on it.
  if (Upper(name).rfind("BRN$", 0) == 0) {
    message = msg::ReservedFieldPrefix;
    return false;
  }
  return true;
}

// Splits on commas, with optional double quotes around a name. Blanks around names are dropped,
// blanks inside them kept, and empty entries skipped: the text a b , "x,""y",,c gives three names,
// a b then x,"y and then c. Answers false for a quote that is never closed or for text after a
// closing quote; names may then already hold the entries read before it.
bool ParseCommaText(const std::string &text, std::vector<std::string> &names) {
  names.clear();
  size_t i = 0;
  const size_t n = text.size();
  // Includes the bounds test, so the skipping loops can run to the end of the text without one of
  // their own.
  auto blank = [&](size_t at) { return at < n && (text[at] == ' ' || text[at] == '\t'); };
  while (i < n) {
    while (blank(i))
      ++i;
    if (i >= n)
      break;
    std::string name;
    if (text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= n)
          return false;
        if (text[i] == '"') {
          // A doubled quote inside a quoted name stands for one quote character. Both are consumed
          // together; otherwise the first would end the name.
          if (i + 1 < n && text[i + 1] == '"') {
            name += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        name += text[i++];
      }
      while (blank(i))
        ++i;
      // After a closing quote only a comma or the end may follow, so "a"b is refused. A quote
      // further inside an unquoted name, as in a"b, is an ordinary character.
      if (i < n && text[i] != ',')
        return false;
    } else {
      while (i < n && text[i] != ',')
        name += text[i++];
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    }
    if (!name.empty())
      names.push_back(name);
    // Stepping over the comma is what moves the loop on when an entry is empty, since neither
    // branch above consumes it.
    if (i < n && text[i] == ',')
      ++i;
  }
  return true;
}

// Lists the key fields in the table's field order, not in the order they were typed: for fields A
// and B, setting "B,A" through SetPrimaryKeyFields reads back as "A,B".
std::string GetPrimaryKeyText(const TNewTableData &data) {
  std::string text;
  for (const database::TDBFieldDefinition *field : data.Definition->Fields)
    if (field->Options->PrimaryKey)
      text += (text.empty() ? "" : ",") + field->Name;
  return text;
}

// Sets the flag of every field, so fields not named lose theirs, and text that does not parse
// clears the whole key. Names that match no field are ignored without a message; CheckPrimaryKey
// reports those and should run first.
void SetPrimaryKeyFields(TNewTableData &data, const std::string &keyText) {
  std::vector<std::string> names;
  if (!ParseCommaText(keyText, names))
    names.clear();
  for (database::TDBFieldDefinition *field : data.Definition->Fields)
    field->Options->PrimaryKey =
        std::any_of(names.begin(), names.end(), [&](const std::string &n) { return rtl::SameText(n, field->Name); });
}

// Strikes each name off the list as its field is found, so whatever is left at the end names no
// field. Because one field strikes off one entry, "ID,ID" leaves a second ID and is refused. Empty
// text passes and means no key. The table itself is not changed.
bool CheckPrimaryKey(const TNewTableData &data, const std::string &keyText, std::string &message) {
  std::vector<std::string> names;
  if (!ParseCommaText(keyText, names)) {
    message = msg::PrimaryKeyParseError + keyText;
    return false;
  }
  for (database::TDBFieldDefinition *field : data.Definition->Fields) {
    auto found = std::find_if(names.begin(), names.end(), [&](const std::string &n) { return rtl::SameText(n, field->Name); });
    if (found == names.end())
      continue;
    int kind = -1;
    if (database::TDBDataTypeManager *types = field->DataTypeManager())
      kind = types->GetFieldKind(*field);
    // The refused kinds are a contiguous range of the enumeration, so its order matters: a kind
    // inserted between these two would be refused as well.
    if (kind >= database::gdtMemo && kind <= database::gdtLinkedDocument) {
      message = "\"" + field->Name + "\"" + msg::PrimaryKeyTypeTail;
      return false;
    }
    names.erase(found);
  }
  if (!names.empty()) {
    std::string rest;
    for (const std::string &name : names)
      rest += (rest.empty() ? "" : ",") + name;
    message = msg::PrimaryKeyInvalidHead + rest + msg::PrimaryKeyInvalidTail;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// New form and report

std::vector<TWizardControlInfo> DefaultControlList(TBRProject *project, const std::string &dataSource, bool labels,
                                                   bool *found) {
  std::vector<TWizardControlInfo> list;
  std::unique_ptr<database::TDBTableDefinition> definition = LoadDataSourceDefinition(project, dataSource);
  // An empty list alone is ambiguous, so found tells a source that could not be loaded from one
  // that loaded but offers no fields to show.
  if (found)
    *found = definition != nullptr;
  if (!definition)
    return list;
  for (database::TDBFieldDefinition *field : definition->Fields) {
    if (Upper(field->Name).rfind("BRN$", 0) == 0)
      continue;
    database::TDBDataTypeManager *types = field->DataTypeManager();
    // A field without a type manager is still listed, with -1 in place of a field kind.
    list.push_back(TWizardControlInfo::Default(field->Name, types ? types->GetFieldKind(*field) : -1, labels));
  }
  return list;
}

TNewFormData::TNewFormData(TBRProject *project) : Project(project), Name(MakeDefaultItemName(project, ikForm)) {}

// Choosing the current mode again does nothing, so a NavigationBar setting made by hand survives
// it. A real change resets the setting: on for mode 0, and for other modes only when a custom bar
// text exists.
void TNewFormData::SetViewMode(uint8_t mode) {
  if (mode == ViewMode)
    return;
  ViewMode = mode;
  NavigationBar = ViewMode == 0 || !NavigationBarText.empty();
}

// Replaces the whole list, including changes made to its entries. Plan copies the stored list, so
// this has to run again after DataSource or ViewMode changes. AddControls is only ever switched
// off here; a source that loads later does not switch it back on.
void TNewFormData::RebuildControlList() {
  bool found = false;
  Controls = DefaultControlList(Project, DataSource, ViewMode != 0, &found);
  // Only the editable list has edit controls.
  if (ViewMode != 2)
    for (TWizardControlInfo &entry : Controls)
      entry.EditType.clear();
  if (!found)
    AddControls = false;
}

// A custom text wins in every mode; the built-in button lists are only the fallback for modes 1
// and 2.
std::string TNewFormData::CurrentNavigationBarText() const {
  if (!NavigationBarText.empty())
    return NavigationBarText;
  switch (ViewMode) {
  case 1:
    return "Buttons:FirstPage,PreviousPage,CurrentPage,NextPage,LastPage,PageCount,Refresh;";
  case 2:
    return "Buttons:FirstPage,PreviousPage,PreviousRecord,CurrentPage,NextRecord,NextPage,LastPage,PageCount,"
           "EditRecord,NewRecord,DeleteRecord,Submit,Cancel,Refresh";
  default:
    // The designer's default set of the navigation button table.
    return {};
  }
}

// Turns the choices into a plan without touching the project. Choices that need data, such as
// generated controls, groups and the navigation bar, take effect only with a data source, so
// ticking them without one is harmless.
TDocumentPlan TNewFormData::Plan() const {
  TDocumentPlan plan;
  plan.ViewMode = ViewMode;
  // Width and height count only as a pair: if either is zero or less, both keep the plan's
  // defaults.
  if (Width > 0 && Height > 0) {
    plan.Width = Width;
    plan.Height = Height;
  }
  plan.DataSource = DataSource;
  plan.DocumentHeader = Header;
  plan.DocumentFooter = Footer;
  plan.Generate = AddControls && !DataSource.empty();
  plan.Controls = Controls;
  plan.Continuous = ViewMode != 0;
  plan.Editable = ViewMode == 2;
  plan.ApplyGroups = SortingGrouping && !DataSource.empty();
  plan.Groups = Groups;
  // The header prompt is left out in mode 0 and whenever controls are generated. The footer entry
  // below is added in every case, as it also carries the navigation bar.
  if (ViewMode != 0 && !plan.Generate)
    plan.Captions.push_back({lbDocumentHeader, false, {}, "click here to add the form header...", Header});
  const bool bar = NavigationBar && !DataSource.empty();
  plan.Captions.push_back(
      {lbDocumentFooter, bar, bar ? CurrentNavigationBarText() : std::string(), "click here to add the form footer...",
       Footer});
  return plan;
}

TNewReportData::TNewReportData(TBRProject *project)
    : Project(project), Name(MakeDefaultItemName(project, ikReport)) {}

// Unlike the form's version this does not depend on a view mode: labels are always asked for and
// edit types always cleared.
void TNewReportData::RebuildControlList() {
  bool found = false;
  Controls = DefaultControlList(Project, DataSource, true, &found);
  for (TWizardControlInfo &entry : Controls)
    entry.EditType.clear();
  if (!found)
    AddControls = false;
}

TDocumentPlan TNewReportData::Plan() const {
  TDocumentPlan plan;
  plan.DataSource = DataSource;
  plan.DocumentHeader = DocumentHeader;
  plan.DocumentFooter = DocumentFooter;
  plan.PageHeader = PageHeader;
  plan.PageFooter = PageFooter;
  plan.Generate = AddControls && !DataSource.empty();
  plan.Controls = Controls;
  plan.ApplyGroups = SortingGrouping && !DataSource.empty();
  plan.Groups = Groups;
  // All four sections get an entry whether chosen or not; the last value in each tells whether the
  // section is wanted. None carries a navigation bar.
  plan.Captions = {{lbPageHeader, false, {}, "click here to add the page header...", PageHeader},
                   {lbPageFooter, false, {}, "click here to add the page footer...", PageFooter},
                   {lbDocumentHeader, false, {}, "click here to add the report header...", DocumentHeader},
                   {lbDocumentFooter, false, {}, "click here to add the report footer...", DocumentFooter}};
  return plan;
}

// ---------------------------------------------------------------------------
// New query

std::string TWizardQueryField::FieldName() const {
  // Field holds either a name or "alias:name", split at the first colon: "Total:Amount" gives the
  // name Amount and the alias Total, while "Amount" gives itself and no alias.
  const size_t colon = Field.find(':');
  return colon == std::string::npos ? Field : Field.substr(colon + 1);
}

std::string TWizardQueryField::Alias() const {
  const size_t colon = Field.find(':');
  return colon == std::string::npos ? std::string() : Field.substr(0, colon);
}

TNewQueryData::TNewQueryData(TBRProject *project) : Project(project), Name(MakeDefaultItemName(project, ikQuery)) {}

// Collects every query field that still uses the source, one per line, and shows them in the
// refusal, so the user knows what to remove first. message is left untouched when removal is
// allowed.
bool CanRemoveDataSource(const TNewQueryData &data, const std::string &name, std::string &message) {
  std::string used;
  for (const TWizardQueryField &field : data.Fields)
    if (rtl::SameText(field.DataSource, name))
      used += field.Field + "\r\n";
  if (used.empty())
    return true;
  message = "\"" + name + msg::SourceInUseTail + used;
  return false;
}

namespace {

// Doubles embedded quotes as SQL requires for delimited identifiers, so a"b becomes "a""b".
// Quoting also keeps the case of the name and allows blanks and reserved words.
std::string QuoteName(const std::string &name) {
  std::string quoted = "\"";
  for (char c : name)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Column(const std::string &source, const std::string &field) {
  return QuoteName(source) + "." + QuoteName(field);
}

// "Table.Field=Table.Field" into its four names.
bool SplitLink(const std::string &link, std::string &table1, std::string &field1, std::string &table2,
               std::string &field2) {
  // "Orders.CustID=Customers.ID" gives Orders, CustID, Customers and ID. Each side is cut at its
  // first dot, so any further dot stays in the field name. The four outputs are written only when
  // the whole link has the expected form.
  const size_t equals = link.find('=');
  if (equals == std::string::npos)
    return false;
  const std::string left = link.substr(0, equals), right = link.substr(equals + 1);
  const size_t dot1 = left.find('.'), dot2 = right.find('.');
  if (dot1 == std::string::npos || dot2 == std::string::npos)
    return false;
  table1 = left.substr(0, dot1), field1 = left.substr(dot1 + 1);
  table2 = right.substr(0, dot2), field2 = right.substr(dot2 + 1);
  return true;
}

// Any other total, including "Where" and an empty one, is not an aggregate. BuildQuerySQL relies
// on this to decide which columns have to be grouped.
bool IsAggregate(const std::string &total) {
  for (const char *name : {"Sum", "Avg", "Min", "Max", "Count", "StDev", "Var", "First", "Last"})
    if (rtl::SameText(total, name))
      return true;
  return false;
}

// Expects a total that IsAggregate accepts. First and Last become MIN and MAX, so they give the
// smallest and largest value and not the first and last row. StDev and Var become the sample
// functions; the other names are already SQL once in upper case.
std::string Aggregate(const std::string &total, const std::string &column) {
  if (rtl::SameText(total, "First") || rtl::SameText(total, "Last"))
    return std::string(rtl::SameText(total, "First") ? "MIN(" : "MAX(") + column + ")";
  if (rtl::SameText(total, "StDev") || rtl::SameText(total, "Var"))
    return std::string(rtl::SameText(total, "StDev") ? "STDDEV_SAMP(" : "VAR_SAMP(") + column + ")";
  return Upper(total) + "(" + column + ")";
}

// A criterion written without an operator compares for equality.
std::string Criterion(const std::string &column, const std::string &criteria) {
  // The criterion must hold something other than blanks: otherwise first is npos and substr
  // throws. BuildQuerySQL tests this before calling.
  const size_t first = criteria.find_first_not_of(" \t");
  const std::string text = criteria.substr(first);
  // The blank after the word operators keeps values apart from them: Island does not start with
  // "IS ". So 5 becomes column = 5, while > 5 and like 'A%' are kept as written. The value is SQL
  // text, so string values need their own quotes.
  static const char *const operators[] = {"<", ">", "=", "!", "LIKE ", "NOT ", "IN ", "IN(", "IS ", "BETWEEN ",
                                          "STARTING ", "CONTAINING "};
  for (const char *op : operators)
    if (Upper(text).rfind(op, 0) == 0)
      return column + " " + text;
  return column + " = " + text;
}

} // namespace

// Sorts the fields into four clause lists in one pass, then joins the sources and appends the
// clauses. For the source Orders with the fields Customer and Total:Amount, the latter summed, it
// selects "Orders"."Customer" and SUM("Orders"."Amount") AS "Total" and groups by
// "Orders"."Customer".
std::string BuildQuerySQL(const TNewQueryData &data) {
  std::vector<std::string> select, where, group, order;
  // Has to be known before the loop, because a plain field may come ahead of the first aggregate
  // and must still be grouped.
  const bool totals = std::any_of(data.Fields.begin(), data.Fields.end(),
                                  [](const TWizardQueryField &f) { return IsAggregate(f.Total); });
  for (const TWizardQueryField &field : data.Fields) {
    const std::string column = Column(field.DataSource, field.FieldName());
    const bool whereOnly = rtl::SameText(field.Total, "Where");
    // Hidden fields and those totalled as "Where" are not selected, but their criteria and sorting
    // below still apply.
    if (!field.Hide && !whereOnly) {
      std::string item = IsAggregate(field.Total) ? Aggregate(field.Total, column) : column;
      if (!field.Alias().empty())
        item += " AS " + QuoteName(field.Alias());
      select.push_back(item);
      if (totals && !IsAggregate(field.Total))
        group.push_back(column);
    }
    if (field.Criteria.find_first_not_of(" \t") != std::string::npos)
      where.push_back(Criterion(column, field.Criteria));
    if (rtl::SameText(field.Sorting, "Ascending") || rtl::SameText(field.Sorting, "Descending"))
      order.push_back(column + (rtl::SameText(field.Sorting, "Descending") ? " DESC" : ""));
  }
  std::string sql = "SELECT ";
  // With no field chosen, or none shown, the query selects everything, so the statement stays
  // valid.
  if (select.empty())
    sql += "*";
  for (size_t i = 0; i < select.size(); ++i)
    sql += (i ? ", " : "") + select[i];
  sql += "\r\nFROM ";
  for (size_t i = 0; i < data.DataSources.size(); ++i) {
    const std::string &source = data.DataSources[i];
    if (i == 0) {
      sql += QuoteName(source);
      continue;
    }
    // The links between this source and those before it.
    std::vector<std::string> links, conditions;
    // Without a project no links are known, and every further source is listed after a comma.
    if (data.Project)
      data.Project->GetTableRelations(source, links);
    for (const std::string &link : links) {
      std::string table1, field1, table2, field2;
      if (!SplitLink(link, table1, field1, table2, field2))
        continue;
      // A join condition may name only sources already in the FROM clause. With sources A, B, C
      // and a link between A and C, the link is passed over at B and used when C is added. Either
      // end of the link may be the new source.
      for (size_t before = 0; before < i; ++before) {
        const std::string &other = data.DataSources[before];
        if ((rtl::SameText(table1, source) && rtl::SameText(table2, other)) || (rtl::SameText(table2, source) && rtl::SameText(table1, other)))
          conditions.push_back(Column(table1, field1) + " = " + Column(table2, field2));
      }
    }
    // A source without a link to an earlier one is combined with every row, unless a criterion
    // narrows it.
    if (conditions.empty()) {
      sql += ", " + QuoteName(source);
      continue;
    }
    sql += "\r\nINNER JOIN " + QuoteName(source) + " ON ";
    // Several links, such as the columns of a compound key, must all hold, hence AND.
    for (size_t c = 0; c < conditions.size(); ++c)
      sql += (c ? " AND " : "") + conditions[c];
  }
  // An empty list writes nothing, so no clause head is left standing without a body.
  auto clause = [&sql](const char *head, const std::vector<std::string> &items, const char *between) {
    if (items.empty())
      return;
    sql += std::string("\r\n") + head;
    for (size_t i = 0; i < items.size(); ++i)
      sql += (i ? between : "") + items[i];
  };
  // SQL fixes this order of the clauses, so the three calls cannot be swapped.
  clause("WHERE ", where, " AND ");
  clause("GROUP BY ", group, ", ");
  clause("ORDER BY ", order, ", ");
  return sql;
}

TBRProjectItem *CreateWizardQuery(TNewQueryData &data) {
  if (!data.Project || !ProjectManager())
    return nullptr;
  TBRProjectItem *item = ProjectManager()->CreateProjectItem(
      *data.Project, ikQuery, 3, data.Name, data.OpenEditor, false, false, data.Hidden,
      ProjectLanguage(*data.Project), 0, 0, false, data.ConnectorName, "");
  if (!item)
    return nullptr;
  // Starts from the block stored when the item was created and replaces only the SQL, so other
  // settings in it are carried over.
  database::TQueryExtensionBlock block;
  const std::string stored = GetExtensionBlock(*item);
  if (!stored.empty())
    block.SetBlockText(stored);
  block.SetFullSQL(BuildQuerySQL(data));
  SetExtensionBlock(*item, block.GetBlockText());
  return item;
}

// ---------------------------------------------------------------------------
// New web method

TNewWebMethodData::TNewWebMethodData(TBRProject *project)
    : Project(project), Name(MakeDefaultItemName(project, ikWebMethod)) {}

// Skips the parameter being edited, so it can keep its own name; with null every parameter in the
// list is compared. The comparison ignores case.
bool CheckWebMethodParameterName(const foundation::TWebParameterList &list,
                                 const foundation::TWebParameter *parameter, const std::string &name,
                                 std::string &message) {
  if (!foundation::ValidateIdentifier(name, message, true))
    return false;
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] != parameter && rtl::SameText(list[i]->Name(), name)) {
      message = std::string(msg::ParameterNameTakenHead) + name + msg::ParameterNameTakenTail;
      return false;
    }
  return true;
}

// Without an installed SetWebMethodParameters hook, the item simply keeps the parameters it was
// created with.
void FillNewWebMethod(TBRProjectItem &item, TNewWebMethodData &data) {
  if (Services().SetWebMethodParameters) {
    foundation::TWebParameterList parameters;
    parameters.AddParametersOfKind(data.Parameters, foundation::TWebParameterKinds(0x07));
    Services().SetWebMethodParameters(item, parameters);
  }
}

// Code is shown only for a foreground item and finish modes 1 and 3. AfterFinish 0 then goes to
// Execute and 1 to HandleResponse; any other value, or a missing hook, shows nothing.
void ShowNewWebMethod(TBRProjectItem &item, const TNewWebMethodData &data) {
  if (data.Background || (data.FinishMode != 1 && data.FinishMode != 3))
    return;
  if (data.AfterFinish == 0 && Services().ShowCodeAt)
    Services().ShowCodeAt(item, true, "Execute");
  else if (data.AfterFinish == 1 && Services().ShowCodeAt)
    Services().ShowCodeAt(item, false, "HandleResponse");
}

// ---------------------------------------------------------------------------
// New module and package

TNewModuleData::TNewModuleData(TBRProject *project)
    : Project(project), Name(MakeDefaultItemName(project, ikModule)) {}

TNewPackageData::TNewPackageData() {
  if (ProjectManager())
    FileName = ProjectManager()->NewProjectFileName();
}

// Joins folder and file and replaces the last extension: "/p" and "shop.old" give "/p/shop.bvp",
// and "a.b.c" ends as "a.b.bvp". An empty folder leaves a bare file name.
std::string ComposePackageFileName(const std::string &folder, const std::string &file) {
  std::string name = folder;
  if (!name.empty() && name.back() != '/' && name.back() != '\\')
    name += '/';
  name += file;
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // The dot must come after the last slash; otherwise "/my.dir/shop" would be cut inside its
  // folder name.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.erase(dot);
  return name + ".bvp";
}

// An empty prefix is caught first to give it its own message.
bool CheckPackagePrefix(const std::string &prefix, std::string &message) {
  if (prefix.empty()) {
    message = msg::PackagePrefixMissing;
    return false;
  }
  return foundation::ValidateIdentifier(prefix, message, false);
}

// Creates a blank project, prefixes its items, turns it into a package and saves it. Expects a
// prefix that has passed CheckPackagePrefix: an empty one would match every name and rename
// nothing. Answers false when the project could not be created.
bool CreatePackageProject(const TNewPackageData &data) {
  TNewProjectChoices choices;
  choices.ProjectKind = 2;
  choices.FileName = data.FileName;
  choices.Language = 1;
  choices.CreateFolder = data.CreateDirectory;
  // The shipped templates are application projects: a package starts
  // blank.
  choices.Template.clear();
  choices.Charset = "utf-8";
  choices.KeepSamples = false;
  TBRProject *project = CreateNewProject(choices);
  if (!project)
    return false;
  TBRItemIterator items(project, ksWithSource);
  for (TBRProjectItem *item = items.First(); item; item = items.Next()) {
    const std::string name = item->GetName();
    // Names already carrying the prefix in any case are left alone, so it is not added twice: with
    // the prefix Shop, shopMain stays and Main becomes ShopMain.
    if (name.size() >= data.PackagePrefix.size() && rtl::SameText(name.substr(0, data.PackagePrefix.size()), data.PackagePrefix))
      continue;
    std::string newName = data.PackagePrefix + name;
    ProjectManager()->RenameProjectItem(*item, newName);
  }
  // Runs after the renaming, so the items already carry the prefix when the project becomes a
  // package.
  project->MakePackageProject(data.PackagePrefix);
  // A local object, so it lives until the function returns and spans the save below.
  TWaitMessage wait(msg::SavingProjectDocuments);
  ProjectManager()->SaveAll();
  return true;
}

} // namespace bravel::project
