// References between items, read from their stored facts.
#include "project/DependencyManager.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemIterator.h"
#include "project/ItemSourceRename.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/PageStates.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

// Finds which items of a project use which by comparing names with facts stored in item headers,
// and carries renames and removals into those users. Lookups walk the project afresh on each call.
// ItemRenamed and ItemRemoved go through CarryInto, which collects the users, has Rewrite change
// their stored facts and then passes the change to designs through CarryRename; an empty new name
// stands for removal along that path. Between calls the manager keeps the suspend count and the
// set of queries it opened itself, so OpenDependentQueries has to run before CloseOpenedQueries.
constexpr char FastLookup[] = "FastLookup";
constexpr char DataSourceKey[] = "DataSource";
constexpr char LookupSourcesKey[] = "LookupDataSources";
constexpr char ChildFormsKey[] = "ChildForms";
constexpr char MainFormKey[] = "WebDocName";
constexpr char MasterPageKey[] = "ParentPage";
constexpr char PageStatesKey[] = "State";
constexpr char WidgetsUsedKey[] = "WidgetsUsed";
constexpr char OriginalTables[] = "Original Tables";

bool IsDocument(const TBRProjectItem &item) { return item.Kind == ikForm || item.Kind == ikReport; }
bool IsDesigned(const TBRProjectItem &item) {
  return IsDocument(item) || item.Kind == ikPage || item.Kind == ikWidget;
}

// A missing record or header reads as an empty fact, just like a missing key, so callers need no
// null checks of their own.
std::string Fact(TBRProjectItem &item, const char *key) {
  foundation::TXMLIniFile *header = item.Data ? item.Data->GetHeader() : nullptr;
  return header ? header->ReadString(FastLookup, key, "") : std::string();
}

// The caller owns the list and has to keep it in a variable while indexing it. Rewrite stores such
// a list again through CommaText, so reading and writing share one format.
std::unique_ptr<rtl::TStringList> CommaList(const std::string &text) {
  auto list = std::make_unique<rtl::TStringList>();
  list->SetCommaText(text);
  return list;
}

// The name part of a name=value entry (the whole entry without "=").
std::string NameOfEntry(const std::string &entry) {
  size_t equals = entry.find('=');
  return rtl::Trim(equals == std::string::npos ? entry : entry.substr(0, equals));
}

// The class part of a used-widget entry of exactly three "."-separated
// parts; false for any other entry.
bool WidgetClassOf(const std::string &entry, std::string &className) {
  // For "a.Grid.b" first is 1 and second is 6, which gives "Grid". "Grid", "a.Grid" and
  // "a.Grid.b.c" are refused and leave className as it was.
  size_t first = entry.find('.');
  if (first == std::string::npos)
    return false;
  size_t second = entry.find('.', first + 1);
  if (second == std::string::npos || entry.find('.', second + 1) != std::string::npos)
    return false;
  className = entry.substr(first + 1, second - first - 1);
  return true;
}

// Takes the values of the section and not its keys: "T1=Orders" gives "Orders". Duplicates stay
// in; GetDependencies drops them through AddOnce.
std::vector<std::string> OriginalTablesOf(TBRProjectItem &query) {
  std::vector<std::string> tables;
  foundation::TXMLIniFile *header = query.Data ? query.Data->GetHeader() : nullptr;
  if (!header)
    return tables;
  rtl::TStringList values;
  header->ReadSectionValues(OriginalTables, values);
  for (int i = 0; i < values.Count(); ++i)
    tables.push_back(TDependencyManager::ValueOfEntry(values[i]));
  return tables;
}

// A duplicate is the same label with the same item, so an item that is both data source and lookup
// source gets two entries. Null is ignored, which lets callers pass the result of FindItem without
// testing it.
void AddOnce(rtl::TStrings &list, int kind, TBRProjectItem *item) {
  if (!item)
    return;
  std::string label = DependencyLabel(kind);
  for (int i = 0; i < list.Count(); ++i)
    if (list.Objects(i) == item && list[i] == label)
      return;
  list.AddObject(label, item);
}

// Does candidate refer to name by a reference of that kind?
// Whether a page's states show the form or place forms in it.
bool StatesName(TBRProjectItem &page, const std::string &form) {
  // A state can name a form in two fields, and a match in either makes the page a user of the
  // form.
  TPageStates states;
  states.LoadFromString(Fact(page, PageStatesKey));
  for (int i = 0; i < states.Count(); ++i)
    if (rtl::SameText(states.Items(i).Form, form) || rtl::SameText(states.Items(i).ShownForm, form))
      return true;
  return false;
}

// kind has to be a single bit; a combined mask matches no case and gives false. The candidate's
// own kind is tested before its facts are read, so an item of an unsuitable kind is no match even
// if its header holds the key. Names compare without case.
bool Refers(TBRProjectItem &candidate, int kind, const std::string &name) {
  switch (TDependencyKind(kind)) {
  case dkDataSource:
    return IsDocument(candidate) && rtl::SameText(Fact(candidate, DataSourceKey), name);
  case dkLookupSource: {
    if (!IsDocument(candidate))
      return false;
    // Entries may carry a value, so just the part before "=" is compared: "Orders=x" matches the
    // name "orders".
    auto entries = CommaList(Fact(candidate, LookupSourcesKey));
    for (int i = 0; i < entries->Count(); ++i)
      if (rtl::SameText(NameOfEntry((*entries)[i]), name))
        return true;
    return false;
  }
  case dkBaseTable:
    if (candidate.Kind != ikQuery)
      return false;
    for (const std::string &table : OriginalTablesOf(candidate))
      if (rtl::SameText(table, name))
        return true;
    return false;
  case dkSubForm: {
    if (!IsDocument(candidate))
      return false;
    auto forms = CommaList(Fact(candidate, ChildFormsKey));
    for (int i = 0; i < forms->Count(); ++i)
      if (rtl::SameText(rtl::Trim((*forms)[i]), name))
        return true;
    return false;
  }
  case dkWidget: {
    if (!IsDesigned(candidate))
      return false;
    auto entries = CommaList(Fact(candidate, WidgetsUsedKey));
    std::string className;
    // The order of the two tests matters: on a refused entry className still holds the class of an
    // earlier one.
    for (int i = 0; i < entries->Count(); ++i)
      if (WidgetClassOf((*entries)[i], className) && rtl::SameText(className, name))
        return true;
    return false;
  }
  // GetUsers tests page sections and used units itself, and it lists no users by hyperlink.
  case dkPageSection:
  case dkUsesSection:
  case dkHyperlink:
    return false;
  }
  return false;
}

// Rewrites candidate's references of that kind from oldName to newName;
// an empty newName drops them. Commits when the record could be written.
// The SQL text with every reference to the table oldName naming newName
// instead (as a quoted identifier): bare words matching without case and
// quoted identifiers matching exactly; string literals, comments and names
// after a "." (columns) are left alone.
std::string RenameTableInSQL(const std::string &sql, const std::string &oldName, const std::string &newName) {
  // The casts are needed because isalpha, isalnum and isspace are undefined for negative values,
  // which bytes above 127 have where char is signed.
  auto isWordStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  auto isWordPart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  // A double quote inside the new name is doubled, so A"B is written as "A""B".
  std::string quotedNew = "\"";
  for (char c : newName)
    quotedNew += c == '"' ? std::string("\"\"") : std::string(1, c);
  quotedNew += "\"";
  std::string out;
  // Taken from the source text and carried over blanks, so in "T . Name" the word Name is still
  // recognised as a column.
  char previous = 0; // the last character that is not a blank
  size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    size_t end = at + 1;
    // Literals and quoted identifiers are consumed whole; otherwise a table name or a "--" inside
    // them would be taken for a word or a comment.
    if (c == '\'' || c == '"') {
      // Up to the closing quote; a doubled quote stays inside.
      while (end < sql.size() && !(sql[end] == c && (end + 1 >= sql.size() || sql[end + 1] != c)))
        end += sql[end] == c ? 2 : 1;
      end = std::min(end + 1, sql.size());
      std::string identifier = sql.substr(at + 1, end - at - 2);
      // Doubled quotes are undone before the comparison because oldName holds the plain form:
      // "A""B" in the text stands for the name A"B.
      if (c == '"' && previous != '.' && rtl::StringReplace(identifier, "\"\"", "\"", rtl::rfReplaceAll) == oldName) {
        out += quotedNew;
      } else
        out += sql.substr(at, end - at);
    } else if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
      // For a comment that ends the text without a line break, find gives npos and min turns it
      // into the text's length.
      end = std::min(sql.find('\n', at), sql.size());
      out += sql.substr(at, end - at);
    } else if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
      const size_t close = sql.find("*/", at + 2);
      end = close == std::string::npos ? sql.size() : close + 2;
      out += sql.substr(at, end - at);
    } else if (isWordStart(c)) {
      // The word is read to its full length before it is compared, so renaming Orders leaves
      // OrdersOld alone.
      while (end < sql.size() && isWordPart(sql[end]))
        ++end;
      const std::string word = sql.substr(at, end - at);
      out += previous != '.' && rtl::SameText(word, oldName) ? quotedNew : word;
    } else
      out += c;
    if (!std::isspace(static_cast<unsigned char>(sql[end - 1])))
      previous = sql[end - 1];
    at = end;
  }
  return out;
}

// A query's own SQL texts (the full and the system text of its extension
// block, one stored line per key, each in double quotes) renamed the same.
void RenameTableInQueryText(foundation::TXMLIniFile &config, const std::string &oldName, const std::string &newName) {
  for (const char *section : {"$QEB_FULLSQL", "$QEB_SYSTEMSQL"}) {
    rtl::TStringList keys;
    config.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i) {
      const std::string key = keys[i];
      if (rtl::SameText(key, "Count") || rtl::SameText(key, "NewCount"))
        continue;
      std::string line = config.ReadString(section, key, "");
      // The outer quotes belong to the storage form and come off before the scan. Left on, they
      // would make the whole line read as one quoted identifier, and no table inside would be
      // found. The length test keeps a lone quote from counting as both ends.
      const bool quoted = line.size() >= 2 && line.front() == '"' && line.back() == '"';
      const std::string text = quoted ? line.substr(1, line.size() - 2) : line;
      const std::string renamed = RenameTableInSQL(text, oldName, newName);
      // Lines without the old name are not written back, and the outer quotes return just where
      // they were found.
      if (renamed != text)
        config.WriteString(section, key, quoted ? "\"" + renamed + "\"" : renamed);
    }
  }
}

// Works on one user and one kind bit. CarryInto calls it once per label, so an item using oldName
// in two ways is checked out and in twice. The item's editor is not touched here.
void Rewrite(TBRProjectItem &candidate, int kind, const std::string &oldName, const std::string &newName) {
  if (!candidate.Data)
    return;
  // A refused check-out does not stop the edit if the record is writable already. In that case the
  // check-in at the end is skipped, as it would undo a state this call did not set up.
  bool checkedOut = candidate.Data->CheckOut(true, false);
  if (!checkedOut && !candidate.Data->Writable)
    return;
  foundation::TXMLIniFile &header = *candidate.Data->GetHeader();
  // nameOf picks the part of an entry to compare, and renamed builds the replacement around the
  // new name, so one loop serves three entry formats.
  auto rewriteList = [&](const char *key, auto &&nameOf, auto &&renamed) {
    auto entries = CommaList(header.ReadString(FastLookup, key, ""));
    // Runs backwards because Delete moves later entries down; a forward loop would skip the entry
    // after a deleted one.
    for (int i = entries->Count() - 1; i >= 0; --i) {
      std::string entry = (*entries)[i];
      if (!rtl::SameText(nameOf(entry), oldName))
        continue;
      if (newName.empty())
        entries->Delete(i);
      else
        entries->Put(i, renamed(entry));
    }
    header.WriteString(FastLookup, key, entries->CommaText());
  };
  // withCase follows the comparison by which GetUsers finds the user: exact for the parent page,
  // without case for the main form. On a removal the value becomes empty.
  auto replaceValue = [&](const char *key, bool withCase) {
    std::string value = header.ReadString(FastLookup, key, "");
    if (withCase ? value == oldName : rtl::SameText(value, oldName))
      header.WriteString(FastLookup, key, newName);
  };
  switch (TDependencyKind(kind)) {
  case dkDataSource:
    replaceValue(DataSourceKey, false);
    break;
  case dkLookupSource:
    rewriteList(
        LookupSourcesKey, [](const std::string &e) { return NameOfEntry(e); },
        [&](const std::string &e) {
          // Text from the "=" on is kept: with Orders renamed to Sales, "Orders=x" becomes
          // "Sales=x".
          size_t equals = e.find('=');
          return equals == std::string::npos ? newName : newName + e.substr(equals);
        });
    break;
  case dkBaseTable: {
    // A removed table stays named by the query's own text.
    if (newName.empty())
      break;
    // The entries are copied into a list before the section is written to. Keys stay as they are,
    // so "T1=Orders" becomes "T1=Sales".
    rtl::TStringList values;
    header.ReadSectionValues(OriginalTables, values);
    for (int i = 0; i < values.Count(); ++i)
      if (rtl::SameText(TDependencyManager::ValueOfEntry(values[i]), oldName))
        header.WriteString(OriginalTables, NameOfEntry(values[i]), newName);
    // The SQL text lives in the config and not in the header. It has to follow, or the query would
    // go on naming the old table while its facts name the new one.
    if (foundation::TXMLIniFile *config = candidate.Data->GetConfig())
      RenameTableInQueryText(*config, oldName, newName);
    break;
  }
  case dkSubForm:
    rewriteList(
        ChildFormsKey, [](const std::string &e) { return rtl::Trim(e); },
        [&](const std::string &) { return newName; });
    break;
  case dkPageSection:
    if (candidate.Kind == ikPage) {
      replaceValue(MainFormKey, false);
      replaceValue(MasterPageKey, true);
      // The states that show the form, or place forms in it, name the new
      // one; a removed form's states stay until the page is edited.
      TPageStates states;
      states.LoadFromString(header.ReadString(FastLookup, PageStatesKey, ""));
      bool changed = false;
      for (int i = 0; !newName.empty() && i < states.Count(); ++i)
        for (std::string *form : {&states.Items(i).Form, &states.Items(i).ShownForm})
          if (rtl::SameText(*form, oldName)) {
            *form = newName;
            changed = true;
          }
      if (changed)
        header.WriteString(FastLookup, PageStatesKey, states.SaveToString());
    }
    break;
  case dkWidget:
    rewriteList(
        WidgetsUsedKey,
        [](const std::string &e) {
          // An entry without exactly three parts gives an empty string, which equals no real
          // widget name, so it stays unchanged.
          std::string className;
          return WidgetClassOf(e, className) ? className : std::string();
        },
        [&](const std::string &e) {
          // Reached for entries WidgetClassOf has accepted, so both dots exist. "a.Old.b" becomes
          // "a.New.b".
          size_t first = e.find('.'), second = e.find('.', first + 1);
          return e.substr(0, first + 1) + newName + e.substr(second);
        });
    break;
  case dkUsesSection:
  case dkHyperlink:
    break;
  }
  if (checkedOut)
    candidate.Data->CheckIn(false);
}

// The users are collected before anything is rewritten, because Rewrite removes the very facts
// GetUsers searches for; the same list then serves the removed-widget step. item must still belong
// to its project, otherwise GetUsers finds nobody.
void CarryInto(TDependencyManager &manager, TBRProjectItem &item, const std::string &oldName,
               const std::string &newName) {
  rtl::TStringList users;
  manager.GetUsers(item, oldName, users, dkAll);
  for (int i = 0; i < users.Count(); ++i) {
    auto *user = static_cast<TBRProjectItem *>(users.Objects(i));
    // GetUsers returns labels and not kinds, so the bit is recovered by trying 1, 2, 4 up to 128
    // against the label.
    for (int kind = 1; kind <= dkWidget; kind <<= 1)
      if (users[i] == DependencyLabel(kind))
        Rewrite(*user, kind, oldName, newName);
  }
  // A removed widget's controls leave the designs placing it, closed ones
  // opened for the update.
  if (item.Kind == ikWidget && newName.empty()) {
    for (int i = 0; i < users.Count(); ++i)
      if (users[i] == DependencyLabel(dkWidget))
        static_cast<TBRProjectItem *>(users.Objects(i))->CarryRename(dkWidget, oldName, newName);
    return;
  }
  // Open designs follow what they hold of the item, saved or not yet.
  int kind = 0;
  // One bit stands for all the ways an open design may hold the item: a table is announced as a
  // data source even where it serves as a lookup source.
  switch (item.Kind) {
  case ikTable:
  case ikQuery:
    kind = dkDataSource;
    break;
  case ikForm:
  case ikReport:
    kind = dkSubForm;
    break;
  case ikPage:
    kind = dkHyperlink;
    break;
  default:
    return;
  }
  // Goes over the whole project and not the users list, since that list rests on stored facts and
  // holds no hyperlinks.
  TBRItemIterator items(item.Project, ksWithSource);
  for (TBRProjectItem *candidate = items.First(); candidate; candidate = items.Next())
    if (candidate != &item && candidate->Editor)
      candidate->CarryRename(kind, oldName, newName);
}

} // namespace

// The texts are more than display: CarryInto compares them to find the kind again, so each kind
// needs a label of its own.
std::string DependencyLabel(int kind) {
  switch (kind) {
  case dkDataSource:
    return "Assigned To DataSource";
  case dkLookupSource:
    return "Assigned To LookupSource";
  case dkBaseTable:
    return "Base Table/Query";
  case dkSubForm:
    return "SubForm/SubReport";
  case dkUsesSection:
    return "Uses Section";
  case dkPageSection:
    return "Page Section";
  case dkHyperlink:
    return "Hyperlink";
  case dkWidget:
    return "Widget";
  default:
    return {};
  }
}

// Splitting at the first "=" keeps later ones in the value: "a=b=c" gives "b=c".
std::string TDependencyManager::ValueOfEntry(const std::string &entry) {
  size_t equals = entry.find('=');
  return equals == std::string::npos ? std::string() : rtl::Trim(entry.substr(equals + 1));
}

namespace {

// The kinds whose code unit has uses clauses that count as dependencies.
bool HasUsesSection(const TBRProjectItem &item) {
  return item.Kind == ikForm || item.Kind == ikReport || item.Kind == ikWebMethod || item.Kind == ikModule;
}

// Whether candidate's code unit names the unit name among its used units,
// as the compiler bound it.
bool UsesUnit(TBRProjectItem &candidate, const std::string &name) {
  // While no service is registered the answer is no, so uses-section searches come back empty
  // instead of failing.
  TItemReferenceServices *references = ItemReferencesHook();
  if (!references)
    return false;
  for (const std::string &unit : references->UsedUnits(candidate))
    if (rtl::SameText(unit, name))
      return true;
  return false;
}

} // namespace

// Reads the facts of the project's other items and compares them with name, which is passed
// separately because after a rename the users still hold the old one. Which references are tested
// depends on item's kind. An item without a project gives an empty list.
void TDependencyManager::GetUsers(TBRProjectItem &item, const std::string &name, rtl::TStrings &list, int mask) {
  list.Clear();
  if (!item.Project)
    return;
  TBRItemIterator items(item.Project, ksWithSource);
  for (TBRProjectItem *candidate = items.First(); candidate; candidate = items.Next()) {
    if (rtl::SameText(candidate->GetName(), name))
      continue;
    // The mask filters the result, not the work: passes is evaluated before test looks at the
    // mask, so a narrow mask still reads the facts.
    auto test = [&](int kind, bool passes) {
      if ((mask & kind) && passes)
        list.AddObject(DependencyLabel(kind), candidate);
    };
    switch (item.Kind) {
    case ikTable:
    case ikQuery:
      test(dkDataSource, Refers(*candidate, dkDataSource, name));
      test(dkLookupSource, Refers(*candidate, dkLookupSource, name));
      test(dkBaseTable, Refers(*candidate, dkBaseTable, name));
      break;
    case ikForm:
    case ikReport:
      test(dkSubForm, Refers(*candidate, dkSubForm, name));
      // A page gets one entry here, whether it names the form as main form, in a state, or both.
      if (item.Kind == ikForm)
        test(dkPageSection, candidate->Kind == ikPage && (rtl::SameText(Fact(*candidate, MainFormKey), name) ||
                                                          StatesName(*candidate, name)));
      break;
    case ikPage:
      test(dkPageSection, candidate->Kind == ikPage && Fact(*candidate, MasterPageKey) == name);
      break;
    case ikWidget:
      test(dkWidget, Refers(*candidate, dkWidget, name));
      break;
    default:
      break;
    }
    // Relies on the order of the item kind constants: kinds up to ikQuery are not looked up as
    // units.
    if ((mask & dkUsesSection) && item.Kind > ikQuery && HasUsesSection(*candidate) &&
        UsesUnit(*candidate, name))
      list.AddObject(DependencyLabel(dkUsesSection), candidate);
  }
}

// The reverse of GetUsers: it starts from item's own facts and resolves each name through the
// project, so a name that finds no item leaves no entry. Widget, page section and hyperlink bits
// have no effect here.
void TDependencyManager::GetDependencies(TBRProjectItem &item, int mask, rtl::TStrings &list) {
  list.Clear();
  TBRProject *project = item.Project;
  if (!project)
    return;
  if (item.Kind == ikQuery && (mask & dkBaseTable)) {
    for (const std::string &table : OriginalTablesOf(item))
      AddOnce(list, dkBaseTable, project->FindItem(table));
  } else if (IsDocument(item)) {
    if (mask & dkDataSource) {
      std::string source = Fact(item, DataSourceKey);
      if (!source.empty())
        AddOnce(list, dkDataSource, project->FindItem(source));
    }
    if (mask & dkLookupSource) {
      auto entries = CommaList(Fact(item, LookupSourcesKey));
      for (int i = 0; i < entries->Count(); ++i)
        AddOnce(list, dkLookupSource, project->FindItem(NameOfEntry((*entries)[i])));
    }
    if (mask & dkSubForm) {
      auto forms = CommaList(Fact(item, ChildFormsKey));
      for (int i = 0; i < forms->Count(); ++i)
        AddOnce(list, dkSubForm, project->FindItem(rtl::Trim((*forms)[i])));
    }
  }
  if ((mask & dkUsesSection) && HasUsesSection(item))
    if (TItemReferenceServices *references = ItemReferencesHook())
      for (const std::string &unit : references->UsedUnits(item)) {
        // A unit name may also find the item itself or a table or query of the same name; neither
        // counts as a used unit.
        TBRProjectItem *used = project->FindItem(unit);
        if (used && used != &item && used->Kind != ikTable && used->Kind != ikQuery)
          AddOnce(list, dkUsesSection, used);
      }
}

// Adds to list without clearing it, unlike GetDependencies, so to gather both answers in one list
// this has to be called second.
void TDependencyManager::GetPageSections(TBRProjectItem &page, int mask, rtl::TStrings &list) {
  if (!(mask & dkPageSection) || !page.Project)
    return;
  std::string mainForm = Fact(page, MainFormKey);
  if (TBRProjectItem *form = mainForm.empty() ? nullptr : page.Project->FindForm(mainForm))
    list.AddObject(DependencyLabel(dkPageSection), form);
}

namespace {

// The forms and widgets of the open project, in iteration order.
std::vector<TBRProjectItem *> OpenFormsAndWidgets(bool withWidgets) {
  // Looks at the project manager's current project, not at that of a given item. With no project
  // open the result is empty.
  std::vector<TBRProjectItem *> items;
  TProjectManager *manager = ProjectManager();
  if (!manager || !manager->Project)
    return items;
  TBRItemIterator all(manager->Project, ksWithSource);
  for (TBRProjectItem *item = all.First(); item; item = all.Next())
    if (item->Kind == ikForm || (withWidgets && item->Kind == ikWidget))
      items.push_back(item);
  return items;
}

} // namespace

// Entries carry the item's name here, not a kind label, so this list does not suit code that
// compares labels.
void TDependencyManager::GetWidgetUsers(const std::string &widgetClassName, rtl::TStrings &list) {
  list.Clear();
  for (TBRProjectItem *item : OpenFormsAndWidgets(true))
    if (Refers(*item, dkWidget, widgetClassName))
      list.AddObject(item->GetName(), item);
}

void TDependencyManager::GetCustomControlUsers(const std::string &controlName, rtl::TStrings &list) {
  list.Clear();
  for (TBRProjectItem *item : OpenFormsAndWidgets(false)) {
    auto entries = CommaList(Fact(*item, "CustomControlsUsed"));
    for (int i = 0; i < entries->Count(); ++i) {
      std::string entry = (*entries)[i];
      size_t dot = entry.find('.');
      // Exactly one dot is wanted: "lib.Grid" matches "grid", while "a.lib.Grid" does not.
      if (dot != std::string::npos && entry.find('.', dot + 1) == std::string::npos &&
          rtl::SameText(entry.substr(dot + 1), controlName)) {
        list.AddObject(item->GetName(), item);
        // One match is enough; going on would list the item again for a second entry.
        break;
      }
    }
  }
}

void TDependencyManager::GetStyleUsers(const std::string &group, const std::string &style, bool skipOwnPackage,
                                       rtl::TStrings &names) {
  std::string fullName = group + "." + style;
  for (TBRProjectItem *item : OpenFormsAndWidgets(true)) {
    if (skipOwnPackage) {
      // Without a dot, find gives npos and the whole identifier is taken. For the style "blue" an
      // item of package "BlueTheme.main" is left out.
      std::string package = item->PackageID.substr(0, item->PackageID.find('.'));
      if (package.size() >= style.size() && rtl::SameText(package.substr(0, style.size()), style))
        continue;
    }
    auto styles = CommaList(Fact(*item, "StylesUsed"));
    // Unlike the package test, this comparison respects case. names is added to and not cleared.
    for (int i = 0; i < styles->Count(); ++i)
      if ((*styles)[i] == fullName) {
        names.Add(item->GetName());
        break;
      }
  }
}

void TDependencyManager::GetStyleUsersOf(const std::string &styleFullName, rtl::TStrings &names,
                                         bool skipOwnPackage) {
  size_t dot = styleFullName.find('.');
  if (dot == std::string::npos)
    GetStyleUsers("", styleFullName, skipOwnPackage, names);
  else
    GetStyleUsers(styleFullName.substr(0, dot), styleFullName.substr(dot + 1), skipOwnPackage, names);
}

void TDependencyManager::OpenDependentQueries(TBRProjectItem &item, rtl::TStrings &list) {
  GetUsers(item, item.GetName(), list, dkBaseTable);
  for (int i = 0; i < list.Count(); ++i) {
    auto *query = static_cast<TBRProjectItem *>(list.Objects(i));
    // A query that already has an editor is not recorded, so CloseOpenedQueries leaves it open.
    if (query->HasEditor())
      continue;
    query->Open(true, 0);
    // The editor is checked again after Open, so a query that did not get one is not recorded.
    if (query->HasEditor())
      FOpenedAutomatically.insert(query);
  }
}

void TDependencyManager::CloseOpenedQueries(rtl::TStrings &list) {
  for (int i = 0; i < list.Count(); ++i) {
    auto *query = static_cast<TBRProjectItem *>(list.Objects(i));
    // erase runs first, so a query is forgotten even if its editor has gone in the meantime and
    // cannot be closed by a later call after being opened by hand.
    if (!FOpenedAutomatically.erase(query) || !query->HasEditor())
      continue;
    // Saving comes first, so that changes made in the open design are stored before it is closed.
    query->Save();
    query->Close(false);
  }
}

// Call this once item carries its new name, since GetName supplies it. Suspending stops the
// rewriting of references but not the event.
void TDependencyManager::ItemRenamed(TBRProjectItem &item, const std::string &oldName) {
  if (IsActive())
    CarryInto(*this, item, oldName, item.GetName());
  ProjectServices().SendRobotEvent(reItemRenamed, item.Project);
}

// Call this while item still has its name and project: users are searched by that name, and the
// empty string tells Rewrite to drop references.
void TDependencyManager::ItemRemoved(TBRProjectItem &item) {
  if (IsActive())
    CarryInto(*this, item, item.GetName(), "");
  ProjectServices().SendRobotEvent(reItemRemoved, item.Project);
}

TDependencyManager &GetDependencyManager() {
  // The suspend count and the set of opened queries are therefore shared by all callers of this
  // function.
  static TDependencyManager manager;
  return manager;
}

} // namespace bravel::project
