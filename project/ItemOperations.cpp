// Items coming into a project, changing their name and leaving it, with the
// record, the database object and the dependants kept in step; and the
// naming rules every item name passes.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/Definitions.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/DependencyManager.h"
#include "project/ItemIterator.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

std::string KindName(int kind) { return ItemKindNames(kind); }

std::string Status(bool done, const char *yes, const char *no) { return done ? yes : no; }

bool IsOutside(database::TDatabase *database) { return database && database->External(); }

// The database a table or query of the project lives in.
database::TDatabase *ItemDatabase(TBRProjectItem &item) { return item.Project ? item.Project->AppDatabase() : nullptr; }

bool IsDatabaseItem(const TBRProjectItem &item) { return item.Kind == ikTable || item.Kind == ikQuery; }

// The page part of a page address: the text before "/[" (backslashes read
// as "/").
std::string PageNamePart(const std::string &url) {
  std::string text = rtl::StringReplace(url, "\\", "/", rtl::rfReplaceAll);
  size_t bracket = text.find("/[");
  return bracket == std::string::npos ? text : text.substr(0, bracket);
}

} // namespace

// ---------------------------------------------------------------------------
// Naming rules

bool TBRProject::ValidateItemName(const std::string &name, int language, TBRProjectItem *item, std::string &message) {
  message.clear();
  if (rtl::SameText(name, GetName())) {
    message = msg::SameNameAsProject;
    return false;
  }
  std::string checked = name;
  bool page = item ? item->Kind == ikPage : false;
  if (page) {
    checked = PageNamePart(name);
  } else {
    if (!foundation::ValidateIdentifier(name, message, false))
      return false;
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
  if (!prefix.empty() && !rtl::SameText(checked.substr(0, prefix.size()), prefix)) {
    message = FormatMessage(msg::PackageNamePrefix, {prefix});
    return false;
  }
  return true;
}

void TBRProject::MakeUniqueItemName(int kind, const std::string &wanted, std::string &result, int start) {
  std::string base = wanted.empty() ? KindName(kind) : wanted;
  result = base;
  std::string prefix = Data->GetPackagePrefix();
  if (!prefix.empty() && !rtl::SameText(base.substr(0, prefix.size()), prefix))
    base = prefix + base;
  int number = start;
  result = number > 0 ? base + std::to_string(number) : base;
  while (FindItemByStorageKey(MakeStorageKey(kind, result)))
    result = base + std::to_string(++number);
}

void TBRProject::MakeNumberedName(const std::string &base, std::string &result) {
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
    return true;
  default:
    return false;
  }
}

void TBRProject::GetTableRelations(const std::string &tableName, std::vector<std::string> &list) {
  list.clear();
  database::TDatabase *database = AppDatabase();
  if (!database || !HasServerSide())
    return;
  rtl::TStringList names;
  database->GetTableNames(names, true, false);
  for (int i = 0; i < names.Count(); ++i) {
    database::TDBTableDefinition table(database, names[i]);
    database->LoadTableDefinition(table, false, true);
    for (database::TDBForeignKeyConstraint *key : table.ForeignKeys) {
      if (!rtl::SameText(table.Name, tableName) && !rtl::SameText(key->ReferencedTable, tableName))
        continue;
      for (size_t f = 0; f < key->Fields.size(); ++f) {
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
  if (kind == ikTable && IsOutside(project.AppDatabase()) && !allowOutsideDatabase) {
    ProjectServices().ShowError(msg::CannotCreateTableExternal);
    return nullptr;
  }
  // Service connectors of outside data sources are not kept by projects
  // yet: every item lives in the project's own database.
  (void)connectorID;
  std::string connector;
  if (kind == ikProject || kind == ikGeneric || kind < 0 || kind >= ikNone)
    return nullptr;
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
    try {
      item->Data->SetServiceConnectorID(connector);
      item->Data->SetSystem(system);
      if (hidden)
        item->Data->SetHidden(true);
      item->Data->SetQueryKind(sourceKind);
      item->Data->SetCodeLanguage(language);
      if (kind == ikModule && moduleSide >= 0 && moduleSide <= 2)
        item->Data->SetField(ifModuleKind, moduleSide == 0 ? "Server" : moduleSide == 1 ? "Browser" : "Dual");
      item->InitNewSources();
    } catch (...) {
      item->Data->CheckIn(true);
      throw;
    }
    item->Data->CheckIn(false);
    stored = true;
    result = &project.AddItem(std::move(item));
    added = true;
    if (openEditor) {
      result->EditorView = uint8_t(editorView);
      result->Open(false, 0);
      opened = true;
    }
    if (&project == Project)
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

bool TProjectManager::RenameProjectItem(TBRProjectItem &item, std::string &newName) {
  const std::string oldName = item.GetName();
  if (oldName == newName)
    return false;
  if (!item.CanChange(0)) {
    ProjectServices().ShowError(msg::CannotBeRenamed);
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
  bool renamed = false, databaseRenamed = false, recordRenamed = false, shown = false;
  try {
    database::TDatabase *database = IsDatabaseItem(item) ? ItemDatabase(item) : nullptr;
    if (database && !item.IsUnsaved() && !database->External()) {
      bool done;
      if (item.Kind == ikTable) {
        database::TDBTableDefinition table(database, oldName);
        done = !database->TableExists(table) || database->RenameTable(table, newName);
      } else {
        database::TDBQueryDefinition query(database, oldName);
        done = !database->QueryExists(query, true) || database->RenameQuery(query, newName);
      }
      if (!done) {
        ProjectServices().ShowError(
            FormatMessage(item.Kind == ikTable ? msg::CannotRenameTable : msg::CannotRenameQuery, {oldName}));
        newName = oldName;
      } else {
        databaseRenamed = true;
      }
    }
    if (newName != oldName) {
      item.Data->Rename(newName);
      recordRenamed = true;
      renamed = true;
      shown = true;
      item.NotifyProjectEditor(3, &item);
      if (ofOpenProject)
        GetDependencyManager().ItemRenamed(item, oldName);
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
  if (!item || !KindInSet(item->Kind, ksWithSource))
    return false;
  TBRProject *project = item->Project;
  const std::string name = item->GetName();
  if (item->Kind == ikTable && project && project->IsInRelationship(name)) {
    if (!silent)
      ProjectServices().ShowError(FormatMessage(msg::TableInRelationship, {name}));
    return false;
  }
  if (item->Kind == ikWidget && project) {
    std::vector<TBRProjectItem *> items;
    project->CollectItems(items);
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
    if (!item->Editor->QueryCloseSaveAction())
      return false;
    item->Close(true);
  }
  bool ofOpenProject = project && project == Project;
  bool destroyed = false, databaseDropped = false, recordDeleted = false, taken = false;
  try {
    database::TDatabase *database = IsDatabaseItem(*item) ? ItemDatabase(*item) : nullptr;
    if (database && item->Kind == ikQuery && !database->External()) {
      database::TDBQueryDefinition query(database, name);
      if (database->QueryExists(query, true)) {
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
    std::unique_ptr<TBRProjectItem> owned = project ? project->RemoveItem(*item) : nullptr;
    taken = true;
    item->Data->DeleteRecord();
    recordDeleted = true;
    if (item->Kind == ikTable && project && IsOutside(project->AppDatabase()) && !silent) {
      project->AddHiddenTable(name);
      ProjectServices().ShowInformation(FormatMessage(msg::TableRemovedFromProject, {name}));
    }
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
  if (!existing)
    return true;
  if (ProjectServices().Ask(FormatMessage(msg::ReplaceItemQuestion, {KindName(existing->Kind), baseName}), false) !=
      anYes)
    return false;
  return RemoveProjectItem(existing, true, false, false);
}

void TProjectManager::SaveItemAs(TBRProjectItem &item) {
  std::string target = item.IsLooseFile() ? item.Data->GetFileName() : item.GetStorageKey();
  if (!ProjectServices().ChooseSaveFileName(target))
    return;
  if (!item.IsLooseFile()) {
    std::string extension;
    foundation::ItemKindExtension(item.Kind, extension);
    if (!extension.empty()) {
      size_t dot = target.find_last_of('.');
      size_t slash = target.find_last_of('/');
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
          !rtl::SameText(target.substr(dot + 1), extension))
        target += "." + extension;
    }
  }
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
