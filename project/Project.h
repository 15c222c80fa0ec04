// The least project object: an item of kind 6 that owns the items filed in
// its eight per-kind lists, its store databases and the settings that items
// ask of it (charset, sides, HTTP port). The full project grows from here.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "database/Database.h"
#include "project/ProjectItem.h"

namespace bravel::project {

class TBRProject : public TBRProjectItem {
public:
  // store: the project's store database (owned); the file-system store of
  // package items is the same unless SetFileStore gives another one.
  TBRProject(std::string name, std::string fileName, std::string charset,
             std::unique_ptr<database::TDatabase> store);
  ~TBRProject() override;

  // Files the item in its kind's list; the project owns it from now on.
  TBRProjectItem &AddItem(std::unique_ptr<TBRProjectItem> item);
  // Takes the item out of its list and hands it back.
  std::unique_ptr<TBRProjectItem> RemoveItem(TBRProjectItem &item);
  TBRItemList &ItemList(int index) { return FLists[size_t(index)]; }
  const TBRItemList &ItemList(int index) const { return FLists[size_t(index)]; }
  // Reads every item's record into its cache.
  void LoadItems();

  database::TDatabase *Store() const { return FStore.get(); }
  database::TDatabase *FileStore() const { return FFileStore ? FFileStore.get() : FStore.get(); }
  void SetFileStore(std::unique_ptr<database::TDatabase> store) { FFileStore = std::move(store); }

  std::string GetStorageKey() override;
  bool HasServerSide() const { return ServerSide; }
  bool HasBrowserSide() const { return BrowserSide; }

  std::string FileName;
  std::string Charset;
  bool ServerSide = true;
  bool BrowserSide = true;
  int HTTPPort = 80;

private:
  std::array<TBRItemList, ItemListCount> FLists;
  std::unique_ptr<database::TDatabase> FStore;
  std::unique_ptr<database::TDatabase> FFileStore;
};

} // namespace bravel::project
