// The miscellaneous-files project.
#include "project/MiscProject.h"

#include <filesystem>
#include <vector>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemIterator.h"
#include "project/Messages.h"
#include "project/ProjectManager.h"

namespace bravel::project {

namespace {
// Keeps files opened outside an application project as project items, spread over the project's
// item lists. Lookups, counting and closing walk those lists in order, and a lookup answers the
// first match. AddLooseFile searches by file name, ignoring case, before it makes an item, so a
// second request for a file gets the existing one. Closing gathers the items first, then drops
// those that had an editor.
std::unique_ptr<database::TDatabase> OpenLooseFileStore() {
  return std::make_unique<database::TBVSDatabase>(
      std::make_unique<database::TDBAddress>(database::MiscFileSystemDriverID), false, false);
}
} // namespace

// The comma expression fixes the order: the manager gets this pointer before the store opens, and
// both happen before the base class is built, so registration may keep the pointer but not use the
// project yet.
TBRMiscProject::TBRMiscProject(TProjectManager &manager)
    : TBRProject(msg::MiscellaneousFiles, msg::MiscellaneousFiles, "utf-8",
                 (manager.RegisterMiscProject(this), OpenLooseFileStore())) {}

void TBRMiscProject::Close(bool discardIfNew) {
  (void)discardIfNew;
  // The lists change while items leave: walk a copy.
  std::vector<TBRProjectItem *> items;
  for (int list = 0; list < ItemListCount; ++list)
    for (int i = 0; i < ItemList(list).Count(); ++i)
      items.push_back(ItemList(list).GetItem(i));
  for (TBRProjectItem *item : items) {
    // Read before Close, which may take the editor away; afterwards the two cases could not be
    // told apart.
    bool open = item->HasEditor();
    item->Close(true);
    if (open)
      RemoveItem(*item).reset();
  }
}

int TBRMiscProject::OpenEditorCount() const {
  int count = 0;
  for (int list = 0; list < ItemListCount; ++list)
    for (int i = 0; i < ItemList(list).Count(); ++i)
      count += ItemList(list).GetItem(i)->HasEditor() ? 1 : 0;
  return count;
}

TBRProjectItem *TBRMiscProject::FindItemByFileName(const std::string &fileName) const {
  for (int list = 0; list < ItemListCount; ++list)
    for (int i = 0; i < ItemList(list).Count(); ++i) {
      TBRProjectItem *item = ItemList(list).GetItem(i);
      if (KindInSet(item->Kind, ksWithSource) && rtl::SameText(item->Data->FileName, fileName))
        return item;
    }
  return nullptr;
}

TBRProjectItem *TBRMiscProject::FindItem(const std::string &name, bool serverSide) const {
  for (int list = 0; list < ItemListCount; ++list)
    for (int i = 0; i < ItemList(list).Count(); ++i) {
      TBRProjectItem *item = ItemList(list).GetItem(i);
      if (!rtl::SameText(item->GetName(), name))
        continue;
      if (item->Kind == ikModule) {
        int side = ModuleKindOfText(item->Data->GetField(ifModuleKind));
        // Side 2 fits either request, side 0 the server and side 1 the other: with serverSide
        // true, 0 and 2 match and 1 is passed over, so two modules may share a name.
        if (!(side == 2 || (side == 0 && serverSide) || (side == 1 && !serverSide)))
          continue;
      }
      return item;
    }
  return nullptr;
}

TBRProjectItem *TBRMiscProject::AddLooseFile(const std::string &fileName) {
  if (TBRProjectItem *item = FindItemByFileName(fileName))
    return item;
  int kind = ItemKindOfFile(fileName, false);
  if (kind == ikNone) {
    if (!IsTextFile(fileName))
      return nullptr;
    kind = ikModule;
  }
  std::filesystem::path path(fileName);
  auto item = std::make_unique<TBRLooseFileItem>(this, path.stem().string(), uint8_t(kind));
  item->Data->FileName = fileName;
  TBRProjectItem &added = AddItem(std::move(item));
  added.Data->Load(false);
  return &added;
}

} // namespace bravel::project
