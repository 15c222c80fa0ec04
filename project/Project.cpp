// The least project object: item ownership by kind list and its stores.
#include "project/Project.h"

#include <cassert>
#include <vector>

#include "database/Database.h"
#include "database/StorageRecord.h"

namespace bravel::project {

TBRProject::TBRProject(std::string name, std::string fileName, std::string charset,
                       std::unique_ptr<database::TDatabase> store)
    : TBRProjectItem(nullptr, std::move(name)), FileName(std::move(fileName)), Charset(std::move(charset)),
      FStore(std::move(store)) {
  Project = this;
  Kind = ikProject;
}

TBRProject::~TBRProject() {
  for (auto &list : FLists) {
    for (int i = list.Count() - 1; i >= 0; --i)
      delete list.GetItem(i);
    list.Free();
  }
}

TBRProjectItem &TBRProject::AddItem(std::unique_ptr<TBRProjectItem> item) {
  int index = ItemListIndex(item->Kind);
  assert(index >= 0 && "only items of a listed kind join a project");
  item->Project = this;
  TBRProjectItem *added = item.release();
  FLists[size_t(index)].Add(added);
  NotifyProjectEditor(1, added);
  return *added;
}

std::unique_ptr<TBRProjectItem> TBRProject::RemoveItem(TBRProjectItem &item) {
  TBRItemList &list = FLists[size_t(ItemListIndex(item.Kind))];
  int index = list.IndexOf(&item);
  assert(index >= 0 && "the item belongs to this project");
  list.Delete(index);
  return std::unique_ptr<TBRProjectItem>(&item);
}

void TBRProject::LoadItems() {
  std::vector<TBRProjectItemData *> items;
  for (auto &list : FLists)
    for (int i = 0; i < list.Count(); ++i)
      items.push_back(list.GetItem(i)->Data.get());
  TBRProjectItemData::LoadAll(items);
}

std::string TBRProject::GetStorageKey() { return MakeStorageKey(ikProject, GetName()); }

} // namespace bravel::project
