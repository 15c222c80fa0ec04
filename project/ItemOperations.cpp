// Items coming into a project, changing their name and leaving it, with the
// record, the database object and the dependants kept in step; and the
// naming rules every item name passes.
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/StorageRecord.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "database/ExtensionBlock.h"
#include "project/DependencyManager.h"
#include "project/ItemClipboard.h"
#include "project/ItemIterator.h"
#include "project/ItemSourceRename.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"

namespace bravel::project {

namespace {

// Creates, renames, removes, pastes and exports project items, and checks or makes up their names.
// CreateProjectItem writes the record before the project takes the item, and PasteItem builds on
// it, then brings over the copied record and table. Rename and removal deal with the database
// object first, and with the record, the dependants and the other items after that. Creating,
// renaming and removing keep a flag for each finished step, because a later failure does not undo
// the earlier ones; the error message tells the user how far the work got.
std::string KindName(int kind) { return ItemKindNames(kind); }

std::string Status(bool done, const char *yes, const char *no) { return done ? yes : no; }

// A project without a database counts as not outside.
bool IsOutside(database::TDatabase *database) { return database && database->External(); }

// The database a table or query of the project lives in.
database::TDatabase *ItemDatabase(TBRProjectItem &item) { return GetItemDatabase(item); }

// The connector a new query or outside table lives on: the given one when
// it names a connector of the project, else the one the "Select Database"
// chooser gives (an identifier naming no connector of the project stands
// for the project's own database). False when the chooser was cancelled.
bool ChooseItemConnector(TBRProject &project, std::string &connector) {
  // An empty identifier means the project's own database and is taken without asking. Callers with
  // no choice yet pass "#", which is not empty and so leads to the chooser unless a connector
  // bears that identifier.
  if (connector.empty() || ServiceManager().FindConnectorDef(project, connector))
    return true;
  std::string readable;
  if (!ProjectServices().ChooseServiceConnector(project, "Select Database", connector, readable))
    return false;
  if (!ServiceManager().FindConnectorDef(project, connector))
    connector.clear();
  return true;
}

bool IsDatabaseItem(const TBRProjectItem &item) { return item.Kind == ikTable || item.Kind == ikQuery; }

// The page part of a page address: the text before "/[" (backslashes read
// as "/").
std::string PageNamePart(const std::string &url) {
  // Backslashes go first so that one search finds both spellings: "Home\[id]" becomes "Home/[id]"
  // and gives "Home".
  std::string text = rtl::StringReplace(url, "\\", "/", rtl::rfReplaceAll);
  size_t bracket = text.find("/[");
  return bracket == std::string::npos ? text : text.substr(0, bracket);
}

// An address a paste may read: a database or folder-store file that exists
// on this computer, named by an absolute path, with no connection string.
bool IsLocalFileAddress(const database::TDBAddress &address) {
  if (address.DriverID != database::FirebirdDriverID && address.DriverID != database::ProjectFileSystemDriverID)
    return false;
  if (!address.GenericConnectionString.empty())
    return false;
  std::string path = address.GetFullPath();
  std::error_code error;
  return !path.empty() && path[0] == '/' && std::filesystem::is_regular_file(path, error);
}

std::string Upper(std::string text) {
  // Changes a to z only and so does not depend on the locale, which is enough for the keywords it
  // is compared with.
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return text;
}

// The words at the start of a statement, up to count of them.
std::vector<std::string> LeadingWords(const std::string &statement, size_t count) {
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < count && i < statement.size()) {
    while (i < statement.size() && std::isspace(static_cast<unsigned char>(statement[i])))
      ++i;
    size_t start = i;
    while (i < statement.size() && (std::isalnum(static_cast<unsigned char>(statement[i])) || statement[i] == '_'))
      ++i;
    // Ends at the first character that is neither a blank nor part of a word. A statement that
    // opens with a comment therefore yields no words, and IsCreationScript refuses it.
    if (i == start)
      break;
    words.push_back(Upper(statement.substr(start, i - start)));
  }
  return words;
}

// Whether every statement of a stored creation script makes a table or an
// index. Statements end at ";" outside quotes and quoted names.
bool IsCreationScript(const std::string &script) {
  std::vector<std::string> statements(1);
  char quote = 0;
  for (char c : script) {
    // Doubled quotes need no case of their own: in 'it''s' the quote closes and opens again at
    // once, so no semicolon between can be missed.
    if (quote) {
      if (c == quote)
        quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      statements.emplace_back();
      continue;
    }
    statements.back() += c;
  }
  // With a quote left open, the ends of the statements cannot be told, so the script is refused.
  if (quote)
    return false;
  for (const std::string &statement : statements) {
    // The text after a final semicolon is an empty statement and is skipped; for the same reason
    // an empty script passes.
    if (rtl::Trim(statement).empty())
      continue;
    // Four words cover the longest start accepted, CREATE UNIQUE DESCENDING INDEX.
    std::vector<std::string> words = LeadingWords(statement, 4);
    if (words.size() < 2 || words[0] != "CREATE")
      return false;
    size_t next = 1;
    if (words[next] == "TABLE")
      continue;
    // The optional words are taken in this order only: CREATE UNIQUE DESC INDEX passes, CREATE
    // DESC UNIQUE INDEX does not.
    if (next < words.size() && words[next] == "UNIQUE")
      ++next;
    if (next < words.size() &&
        (words[next] == "ASC" || words[next] == "ASCENDING" || words[next] == "DESC" || words[next] == "DESCENDING"))
      ++next;
    if (next >= words.size() || words[next] != "INDEX")
      return false;
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Naming rules

bool TBRProject::ValidateItemName(const std::string &name, int language, TBRProjectItem *item, std::string &message) {
  // The first rule that fails fills message and ends the check. item is the one being renamed,
  // which the comparisons leave out so that it cannot clash with itself; it is null for a name not
  // yet in use by an item.
  message.clear();
  if (rtl::SameText(name, GetName())) {
    message = msg::SameNameAsProject;
    return false;
  }
  std::string checked = name;
  bool page = item ? item->Kind == ikPage : false;
  // A page is named by an address, so the identifier, reserved word and system name rules do not
  // apply. Only the part before "/[" has to be unique: "shop/[id]" clashes with another item
  // called "shop".
  if (page) {
    checked = PageNamePart(name);
  } else {
    if (!foundation::ValidateIdentifier(name, message, false))
      return false;
    // An existing item's own language decides which words are reserved; the parameter counts only
    // when there is no item.
    int wordLanguage = item ? item->GetCodeLanguage() : language;
    if (ProjectServices().IsReservedWord(name, wordLanguage, message))
      return false;
  }
  TBRProjectItem *other = FindItem(checked);
  if (other && other != item) {
    message = FormatMessage(msg::NameNotUnique, {KindName(other->Kind)});
    return false;
  }
  if (!page) {
    // Names that passed FindItem as different texts can still give the same system name, so each
    // remaining item is compared in that form too.
    std::string systemName = foundation::MakeSystemName(checked);
    std::vector<TBRProjectItem *> items;
    CollectItems(items);
    for (TBRProjectItem *candidate : items)
      if (candidate != item && foundation::MakeSystemName(candidate->GetName()) == systemName) {
        message = FormatMessage(msg::NameTooSimilar, {name, candidate->GetName()});
        return false;
      }
  }
  std::string prefix = Data->GetPackagePrefix();
  // A name shorter than the prefix is no special case: substr then gives the whole name, which
  // does not match.
  if (!prefix.empty() && !rtl::SameText(checked.substr(0, prefix.size()), prefix)) {
    message = FormatMessage(msg::PackageNamePrefix, {prefix});
    return false;
  }
  return true;
}

void TBRProject::MakeUniqueItemName(int kind, const std::string &wanted, std::string &result, int start) {
  // Without a wanted name the kind's name is used, so a new table with start 1 tries Table1, then
  // Table2. With start 0, "Orders" is tried bare first and "Orders1" next.
  std::string base = wanted.empty() ? KindName(kind) : wanted;
  result = base;
  std::string prefix = Data->GetPackagePrefix();
  if (!prefix.empty() && !rtl::SameText(base.substr(0, prefix.size()), prefix))
    base = prefix + base;
  int number = start;
  result = number > 0 ? base + std::to_string(number) : base;
  // The test goes by storage key, which carries the kind's extension, and not by the bare name as
  // in ValidateItemName. A name that cannot form a key raises from here.
  while (FindItemByStorageKey(MakeStorageKey(kind, result)))
    result = base + std::to_string(++number);
}

void TBRProject::MakeNumberedName(const std::string &base, std::string &result) {
  // Numbering begins at 1 even when the bare base is free, and the first gap is taken: with Key1
  // and Key3 in use the result is Key2.
  for (int number = 1;; ++number) {
    result = base + std::to_string(number);
    if (!FindItem(result, true))
      return;
  }
}

bool TBRProject::CanHoldItemKind(int kind, int moduleSide) {
  switch (kind) {
  case ikTable:
  case ikWidget:
    return true;
  case ikQuery:
    return HasServerSide() && UsesAppDatabase();
  case ikForm:
  case ikPage:
    return HasBrowserSide();
  case ikReport:
  case ikWebMethod:
    return HasServerSide();
  case ikModule:
    if (moduleSide == 0)
      return HasServerSide();
    if (moduleSide == 1)
      return HasBrowserSide();
    if (moduleSide == 2)
      return HasServerSide() && HasBrowserSide();
    // PasteItem passes 3 because the side of a copied module is not known there; a module then
    // fits every project.
    return true;
  default:
    return false;
  }
}

void TBRProject::GetTableRelations(const std::string &tableName, std::vector<std::string> &list) {
  list.clear();
  database::TDatabase *database = AppDatabase();
  // The list is already cleared, so a project without a database or a server side has no relations
  // and IsInRelationship gives false.
  if (!database || !HasServerSide())
    return;
  rtl::TStringList names;
  database->GetTableNames(names, true, false);
  for (int i = 0; i < names.Count(); ++i) {
    database::TDBTableDefinition table(database, names[i]);
    database->LoadTableDefinition(table, false, true);
    for (database::TDBForeignKeyConstraint *key : table.ForeignKeys) {
      // A key is kept when the table stands at either end, so the list holds the links leading
      // from it as well as those leading to it.
      if (!rtl::SameText(table.Name, tableName) && !rtl::SameText(key->ReferencedTable, tableName))
        continue;
      for (size_t f = 0; f < key->Fields.size(); ++f) {
        // The referenced fields can be fewer than the key's own. The missing name is then left
        // empty, as in "Orders.CustomerID=Customers.", instead of being read past the end.
        std::string referenced = int(f) < key->ReferencedFields.Count() ? key->ReferencedFields[int(f)] : "";
        list.push_back(table.Name + "." + key->Fields[f]->Name + "=" + key->ReferencedTable + "." + referenced);
      }
    }
  }
}

bool TBRProject::IsInRelationship(const std::string &tableName) {
  std::vector<std::string> links;
  GetTableRelations(tableName, links);
  return !links.empty();
}

// ---------------------------------------------------------------------------
// Creating

TBRProjectItem *TProjectManager::NewProjectItem(TBRProject &project, int kind, int moduleSide, const std::string &name,
                                                bool openEditor, bool unsaved, bool system, bool hidden, int language,
                                                int sourceKind) {
  return CreateProjectItem(project, kind, moduleSide, name, openEditor, unsaved, system, hidden, language, 0,
                           sourceKind, false, "#", "");
}

TBRProjectItem *TProjectManager::CreateProjectItem(TBRProject &project, int kind, int moduleSide,
                                                   const std::string &name, bool openEditor, bool unsaved, bool system,
                                                   bool hidden, int language, int editorView, int sourceKind,
                                                   bool allowOutsideDatabase, const std::string &connectorID,
                                                   const std::string &packageID) {
  // Checked before anything is made or asked, so a refusal leaves no trace in the project.
  if (kind == ikTable && IsOutside(project.AppDatabase()) && !allowOutsideDatabase) {
    ProjectServices().ShowError(msg::CannotCreateTableExternal);
    return nullptr;
  }
  if (kind == ikProject || kind == ikGeneric || kind < 0 || kind >= ikNone)
    return nullptr;
  // A query of a project with database connectors and a table of an outside
  // source live on a connector; every other item in the project's database.
  std::string connector;
  if ((kind == ikQuery && ServiceManager().HasDatabaseConnectors(project)) || (kind == ikTable && sourceKind == 1)) {
    connector = connectorID;
    if (!ChooseItemConnector(project, connector))
      return nullptr;
  }
  // Each flag is set right after its step succeeds; the handler at the end reads them to word the
  // status.
  bool created = false, opened = false, stored = false, added = false;
  TBRProjectItem *result = nullptr;
  std::unique_ptr<TBRProjectItem> item;
  try {
    std::string itemName = name;
    if (itemName.empty())
      project.MakeUniqueItemName(kind, "", itemName, 1);
    item = MakeProjectItem(&project, itemName, uint8_t(kind));
    created = true;
    item->SetUnsaved(unsaved);
    item->PackageID = packageID;
    if (!item->Data->CheckOut(true, true))
      throw rtl::Exception("The record of \"" + itemName + "\" is in use.");
    // The record is checked out by now and must not stay so when a setter or InitNewSources
    // throws. The inner handler checks it in and passes the error to the outer one, which reports
    // it.
    try {
      item->Data->SetServiceConnectorID(connector);
      item->Data->SetSystem(system);
      if (hidden)
        item->Data->SetHidden(true);
      item->Data->SetQueryKind(sourceKind);
      item->Data->SetCodeLanguage(language);
      // Other sides, such as the 3 from PasteItem, leave the field unwritten.
      if (kind == ikModule && moduleSide >= 0 && moduleSide <= 2)
        item->Data->SetField(ifModuleKind, moduleSide == 0 ? "Server" : moduleSide == 1 ? "Browser" : "Dual");
      item->InitNewSources();
    } catch (...) {
      item->Data->CheckIn(true);
      throw;
    }
    item->Data->CheckIn(false);
    stored = true;
    // The move empties item, so from here on the new item is reached through result, which the
    // project owns.
    result = &project.AddItem(std::move(item));
    added = true;
    if (openEditor) {
      result->EditorView = uint8_t(editorView);
      result->Open(false, 0);
      opened = true;
    }
    // While FPasting is set the event is held back; PasteItem sends it itself once the copied
    // content is in place.
    if (&project == Project && !FPasting)
      ProjectServices().SendRobotEvent(reItemCreated, &project);
    return result;
  } catch (const std::exception &error) {
    std::string status = Status(created, "created, ", "not created, ") +
                         Status(opened, "editor opened, ", "editor not opened, ") +
                         Status(stored, "added to BVS and ", "not added to BVS and ") +
                         Status(added, "added to UI.", "not added to UI.");
    ProjectServices().ShowError(FormatMessage(msg::CannotCreateObject, {name, ErrorText(error), status}));
    return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Renaming

namespace {

// Every other item hears that the one once named oldName is renamed or gone.
void NoticeToOtherItems(TBRProject &project, TBRProjectItem &item, const std::string &oldName) {
  std::vector<TBRProjectItem *> items;
  project.CollectItems(items);
  for (TBRProjectItem *other : items)
    if (other != &item)
      other->Rename(oldName);
}

} // namespace

bool TProjectManager::RenameProjectItem(TBRProjectItem &item, std::string &newName) {
  const std::string oldName = item.GetName();
  // The comparison is exact, so changing "orders" to "Orders" still counts as a rename. It passes
  // the name rules because the item is not compared with itself.
  if (oldName == newName)
    return false;
  if (!item.CanChange(0)) {
    ProjectServices().ShowError(msg::CannotBeRenamed);
    // newName works both ways: a refusal puts the old name back, so the caller can show what the
    // item is still called.
    newName = oldName;
    return false;
  }
  TBRProject *project = item.Project;
  if (item.Kind != ikProject && project) {
    std::string message;
    if (!project->ValidateItemName(newName, item.GetCodeLanguage(), &item, message)) {
      ProjectServices().ShowError(message);
      newName = oldName;
      return false;
    }
  }
  TWaitMessage wait(FormatMessage(msg::Renaming, {item.GetCaption()}));
  bool ofOpenProject = project && project == Project;
  // The places in other items' code that name the item are found while the
  // code still names it; when they cannot be, nothing is renamed.
  std::vector<TItemCodeReference> references;
  if (item.Kind != ikPage && item.Kind != ikProject) {
    try {
      references = CollectItemReferences(item);
    } catch (const std::exception &error) {
      ProjectServices().ShowError(FormatMessage(
          msg::CannotRenameObject,
          {oldName, ErrorText(error), "not renamed, BVD not renamed , BVS not renamed and UI not renamed."}));
      newName = oldName;
      return false;
    }
  }
  bool renamed = false, databaseRenamed = false, recordRenamed = false, shown = false;
  try {
    database::TDatabase *database = IsDatabaseItem(item) ? ItemDatabase(item) : nullptr;
    // A table of an outside database keeps finding its source under its
    // new name.
    if (database && !item.IsUnsaved() && database->External() && item.Kind == ikTable) {
      database::TTableExtensionBlock block;
      block.SetBlockText(GetExtensionBlock(item));
      // Only a block that still holds "#" takes the old name. After renames from A to B to C it
      // therefore keeps A, the name the table has in the outside database.
      if (block.GetOriginalName() == "#") {
        block.SetOriginalName(oldName);
        SetExtensionBlock(item, block.GetBlockText());
      }
    }
    // Unsaved items and those of an outside database skip this block and are renamed in the
    // project only.
    if (database && !item.IsUnsaved() && !database->External()) {
      bool done;
      if (item.Kind == ikTable) {
        database::TDBTableDefinition table(database, oldName);
        // A table the database does not have counts as done; only one that exists and cannot be
        // renamed stops the rename.
        done = !database->TableExists(table) || database->RenameTable(table, newName);
      } else {
        database::TDBQueryDefinition query(database, oldName);
        done = !database->QueryExists(query, true) || database->RenameQuery(query, newName);
      }
      if (!done) {
        ProjectServices().ShowError(
            FormatMessage(item.Kind == ikTable ? msg::CannotRenameTable : msg::CannotRenameQuery, {oldName}));
        // Making the names equal again skips the block below, so the record, the code and the
        // dependants stay with the name the database kept.
        newName = oldName;
      } else {
        databaseRenamed = true;
      }
    }
    if (newName != oldName) {
      // RenameItemCode is handed only the old name, so the item has to bear the new one before the
      // code is rewritten.
      item.Data->Rename(newName);
      recordRenamed = true;
      // The class and module names in the code follow the item's name.
      if (item.Kind != ikPage)
        RenameItemCode(item, oldName, true, references);
      renamed = true;
      shown = true;
      // Command 3 is "renamed" to the project editor.
      item.NotifyProjectEditor(3, &item);
      if (ofOpenProject)
        GetDependencyManager().ItemRenamed(item, oldName);
      if (project)
        NoticeToOtherItems(*project, item, oldName);
    }
    return true;
  } catch (const std::exception &error) {
    std::string status = Status(renamed, "renamed, ", "not renamed, ") +
                         Status(databaseRenamed, "BVD renamed ", "BVD not renamed , ") +
                         Status(recordRenamed, "BVS renamed and ", "BVS not renamed and ") +
                         Status(shown, "UI renamed.", "UI not renamed.");
    ProjectServices().ShowError(FormatMessage(msg::CannotRenameObject, {oldName, ErrorText(error), status}));
    return false;
  }
}

// ---------------------------------------------------------------------------
// Removing

bool TProjectManager::RemoveProjectItem(TBRProjectItem *&item, bool freeIt, bool eventFlag, bool silent,
                                        std::unique_ptr<TBRProjectItem> *kept) {
  (void)eventFlag;
  // Project and generic items are not in ksWithSource and cannot be removed this way.
  if (!item || !KindInSet(item->Kind, ksWithSource))
    return false;
  TBRProject *project = item->Project;
  const std::string name = item->GetName();
  // Links in both directions count, so a table that others refer to is refused just like one that
  // refers to others.
  if (item->Kind == ikTable && project && project->IsInRelationship(name)) {
    if (!silent)
      ProjectServices().ShowError(FormatMessage(msg::TableInRelationship, {name}));
    return false;
  }
  if (item->Kind == ikWidget && project) {
    std::vector<TBRProjectItem *> items;
    project->CollectItems(items);
    // Open forms and widgets are closed before the widget goes. A cancelled question ends the
    // removal, but editors closed earlier in the loop stay closed.
    for (TBRProjectItem *other : items) {
      if ((other->Kind != ikForm && other->Kind != ikWidget) || !other->Editor)
        continue;
      if (!other->Editor->QueryCloseSaveAction())
        return false;
      other->Close(true);
    }
  }
  TWaitMessage wait(FormatMessage(msg::Removing, {name}));
  if (item->Editor) {
    // Asked before anything is dropped, so a cancel here leaves the database object and the record
    // untouched.
    if (!item->Editor->QueryCloseSaveAction())
      return false;
    item->Close(true);
  }
  bool ofOpenProject = project && project == Project;
  bool destroyed = false, databaseDropped = false, recordDeleted = false, taken = false;
  try {
    database::TDatabase *database = IsDatabaseItem(*item) ? ItemDatabase(*item) : nullptr;
    // Nothing is dropped from an outside database: both branches act only when External() is
    // false, and the item then leaves the project alone.
    if (database && item->Kind == ikQuery && !database->External()) {
      database::TDBQueryDefinition query(database, name);
      if (database->QueryExists(query, true)) {
        // The throw goes to the handler below, which stops the removal before the item is taken
        // from the project or its record deleted.
        if (!database->DeleteQuery(query, 0))
          throw rtl::Exception(FormatMessage(msg::CannotDeleteQuery, {name}));
        databaseDropped = true;
      }
    } else if (database && item->Kind == ikTable) {
      database::TDBTableDefinition table(database, name);
      if (database->TableExists(table) && !database->External()) {
        if (!database->DeleteTable(table, 0))
          throw rtl::Exception(FormatMessage(msg::CannotDeleteTable, {name}));
        databaseDropped = true;
      }
    }
    // Users still name the item while they learn of its removal.
    if (ofOpenProject)
      GetDependencyManager().ItemRemoved(*item);
    // Once the project lets go, owned is what keeps the item alive; the lines below still use it
    // through item until owned is reset or moved into kept.
    std::unique_ptr<TBRProjectItem> owned = project ? project->RemoveItem(*item) : nullptr;
    taken = true;
    if (project)
      NoticeToOtherItems(*project, *item, name);
    item->Data->DeleteRecord();
    recordDeleted = true;
    // The table itself still exists in the outside database, so the project notes its name as
    // hidden and the user is told. A silent removal does neither.
    if (item->Kind == ikTable && project && IsOutside(project->AppDatabase()) && !silent) {
      project->AddHiddenTable(name);
      ProjectServices().ShowInformation(FormatMessage(msg::TableRemovedFromProject, {name}));
    }
    // freeIt wins even when kept is given, and without kept there is nowhere to leave the item, so
    // it is destroyed as well. The caller's pointer is cleared because it would dangle.
    if (freeIt || !kept) {
      owned.reset();
      item = nullptr;
      destroyed = true;
    } else {
      *kept = std::move(owned);
    }
    return true;
  } catch (const std::exception &error) {
    std::string status = Status(destroyed, "destroyed, ", "not destroyed, ") +
                         Status(databaseDropped, "removed from BVD, ", "not removed from BVD, ") +
                         Status(recordDeleted, "removed from BVS and ", "not removed from BVS and ") +
                         Status(taken, "removed from UI.", "not removed from UI.");
    ProjectServices().ShowError(FormatMessage(msg::CannotRemoveObject, {name, ErrorText(error), status}));
    return false;
  }
}

bool TProjectManager::ConfirmReplaceItem(const std::string &name) {
  if (!Project)
    return false;
  std::string baseName = foundation::ExtractBaseName(name);
  TBRProjectItem *existing = Project->FindItem(baseName);
  // With nothing to replace the answer is true and no question is put.
  if (!existing)
    return true;
  if (ProjectServices().Ask(FormatMessage(msg::ReplaceItemQuestion, {KindName(existing->Kind), baseName}), false) !=
      anYes)
    return false;
  // A removal that is refused, cancelled or fails gives false, so PasteItem stops instead of
  // creating a second item beside the old one.
  return RemoveProjectItem(existing, true, false, false);
}

TBRProjectItem *TProjectManager::PasteItem(const TCBItem &entry, bool askName) {
  TBRProject *project = Project;
  if (!project || entry.Kind >= ikNone || !project->CanHoldItemKind(entry.Kind, 3))
    return nullptr;
  std::string name = ApplyPackagePrefix(entry.Name);
  if (project->FindItem(name)) {
    // "Orders" becomes "Orders - Copy", and if that is taken too, "Orders - Copy 2", "Orders -
    // Copy 3" and so on.
    const std::string copy = name + " - Copy";
    name = copy;
    for (int n = 2; project->FindItem(name); ++n)
      name = copy + " " + std::to_string(n);
  }
  if (askName) {
    auto check = [&](const std::string &candidate) {
      std::string message;
      // An empty string tells InputName that the name is accepted; otherwise it gets the reason
      // for the refusal.
      return project->ValidateItemName(candidate, entry.Language, nullptr, message) ? std::string() : message;
    };
    if (!ProjectServices().InputName(FormatMessage(msg::PasteAsCaption, {entry.Name}), "Name", name, check))
      return nullptr;
  }
  if (!ConfirmReplaceItem(name))
    return nullptr;

  // Only the project's own stores, or database files of this computer.
  database::TDatabase *ownStore = project->FileStore();
  database::TDatabase *ownData = project->AppDatabase();
  bool sameStore =
      entry.StoreAddress.SameAs(project->Store()->Address()) || entry.StoreAddress.SameAs(ownStore->Address());
  // An entry without a data address has no table to fetch, so it needs no further check of that
  // address.
  bool sameData = entry.DataAddress.IsEmpty() || (ownData && entry.DataAddress.SameAs(ownData->Address()));
  if ((!sameStore && !IsLocalFileAddress(entry.StoreAddress)) ||
      (!sameData && !IsLocalFileAddress(entry.DataAddress))) {
    ProjectServices().ShowError(FormatMessage(msg::PasteRefusedAddress, {entry.Name}));
    return nullptr;
  }

  TWaitMessage wait(FormatMessage(msg::PastingObject, {entry.Name}));
  std::unique_ptr<database::TDatabase> openedStore, openedData;
  TBRProjectItem *item = nullptr;
  ProjectServices().SendRobotEvent(reBroadcastOff, project);
  // The block below has no early return and its handler falls through, so FPasting and the
  // broadcast are set back after a reported error too.
  FPasting = true;
  try {
    database::TDatabase *store = entry.StoreAddress.SameAs(project->Store()->Address()) ? project->Store() : ownStore;
    if (!sameStore) {
      // Opened for this paste only: openedStore owns the database, store merely points at it.
      openedStore = std::make_unique<database::TBVSDatabase>(
          std::unique_ptr<database::TDBAddress>(entry.StoreAddress.Clone()), false, false);
      store = openedStore.get();
    }
    if (!store->StoredItemExists(entry.PackageID, entry.SID))
      throw rtl::Exception("\"" + entry.SID + "\" is not in its project.");
    database::TStorageRecord record(entry.PackageID, entry.SID, store, entry.Charset, true, database::smReadOnly);
    record.Load();
    // A stored creation script is never run here (the table is made from
    // its source's definition), but one that does more than make tables
    // and indexes marks the entry as crafted.
    if (foundation::TXMLIniFile *config = record.Config()) {
      // The pieces are joined before the check because a statement can run from one into the next.
      // A record without the section gives an empty script, which passes.
      int count = config->ReadInteger("Metadata", "Count", 0);
      std::string script;
      for (int i = 0; i < count; ++i)
        script += config->ReadString("Metadata", std::to_string(i), "") + "\n";
      if (!IsCreationScript(script))
        throw rtl::Exception(FormatMessage(msg::PasteRefusedScript, {entry.Name}));
    }
    item = CreateProjectItem(*project, entry.Kind, 3, name, false, false, false, false, entry.Language, 0,
                             entry.QueryKind, false, "#", "");
    // CreateProjectItem reports its own failure and gives nullptr, so there is nothing to fill in
    // and no second message.
    if (item) {
      if (!item->Data->CheckOut(true, true))
        throw rtl::Exception("The record of \"" + name + "\" is in use.");
      // CopyFromRecord brings over the source's fields, so the connector settled at creation is
      // remembered and put back after it.
      std::string connector = item->Data->GetServiceConnectorID();
      item->Data->CopyFromRecord(record);
      item->Data->SetServiceConnectorID(connector);
      item->Data->CheckIn(false);
      item->Data->Load(false);
      // The copied code still names the entry's class and module.
      if (item->Kind != ikPage && item->GetName() != entry.Name)
        RenameItemCode(*item, entry.Name, false);
      if (item->Kind == ikTable && !entry.DataAddress.IsEmpty() && ownData) {
        database::TDatabase *source = ownData;
        if (!sameData) {
          // Schema changes are refused on the source: it is only read.
          openedData = std::make_unique<database::TBVDDatabase>(
              std::unique_ptr<database::TDBAddress>(entry.DataAddress.Clone()), false, true, entry.Charset);
          source = openedData.get();
        }
        // The source is searched under the entry's own name, while the copy below is made under
        // the name chosen for the paste.
        database::TDBTableDefinition table(source, entry.Name);
        if (source->TableExists(table)) {
          source->LoadTableDefinition(table, false, true);
          ownData->CopyTable(*source, table, name, true);
        }
      }
    }
  } catch (const std::exception &error) {
    ProjectServices().ShowError(ErrorText(error));
  }
  FPasting = false;
  // Released only now, when the record and table objects that were built on these databases have
  // gone out of scope with the try block.
  openedData.reset();
  openedStore.reset();
  ProjectServices().SendRobotEvent(reBroadcastOn, project);
  if (!item)
    return nullptr;
  ProjectServices().SendRobotEvent(reItemCreated, project);
  if (entry.DeleteOnPaste)
    if (TBRProjectItem *source = project->FindItem(entry.Name); source && source != item && entry.IsSameAs(*source))
      RemoveProjectItem(source, true, false, false);
  return item;
}

void TProjectManager::SaveItemAs(TBRProjectItem &item) {
  // The proposal is the file's present name for a loose file, else the storage key;
  // ChooseSaveFileName can replace it.
  std::string target = item.IsLooseFile() ? item.Data->GetFileName() : item.GetStorageKey();
  if (!ProjectServices().ChooseSaveFileName(target))
    return;
  if (!item.IsLooseFile()) {
    std::string extension;
    foundation::ItemKindExtension(item.Kind, extension);
    if (!extension.empty()) {
      // A dot before the last slash belongs to a folder, so "/a.b/Orders" counts as having no
      // extension. A different extension is kept and the right one added behind it, so
      // "Orders.txt" still starts the final name.
      size_t dot = target.find_last_of('.');
      size_t slash = target.find_last_of('/');
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
          !rtl::SameText(target.substr(dot + 1), extension))
        target += "." + extension;
    }
  }
  // The result tells whether this call took the record. Only then is it checked in, on success and
  // on failure alike, so a checkout held by someone else goes on undisturbed.
  bool ours = item.Data->CheckOut(false, true);
  try {
    item.Data->ExportToFile(target);
  } catch (const std::exception &error) {
    if (ours)
      item.Data->CheckIn(true);
    ProjectServices().ShowError(ErrorText(error));
    return;
  }
  if (ours)
    item.Data->CheckIn(true);
}

} // namespace bravel::project
