// A store for tests: one item file per record in a folder, or, for loose
// files, the record's own file; registered under the folder-store and the
// loose-file driver names.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "database/DBAddress.h"
#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/StorageRecord.h"
#include "platform/rtl/StringList.h"

namespace bravel::project::testing {

// Keeps storage records in plain files, so tests can work with a project store without a real
// database. TFolderDriver builds the storage from the address's full path when asked, and the
// storage turns each key into a path with PathOf. In loose mode the path comes from the record's
// own linked file, and the calls that get a key without a record do nothing. RegisterFolderDrivers
// binds both modes to their driver IDs.
class TFolderStorage : public database::TStorageImplementation {
public:
  TFolderStorage(database::TDBImplementation *driver, std::string folder, bool loose)
      : TStorageImplementation(driver, "", true), Folder(std::move(folder)), Loose(loose) {}

  std::string PathOf(const std::string &key, const database::TStorageRecord *record) const {
    // Without a record a loose key is itself taken as the path. The callers below that pass null
    // test Loose first, so they use the folder form.
    if (Loose)
      return record ? record->LinkedFile : key;
    return Folder + "/" + key;
  }
  bool Load(const std::string &, const std::string &key, database::TStorageRecord &record) override {
    return record.LoadFromFile(PathOf(key, &record), false);
  }
  void Save(const std::string &, const std::string &key, database::TStorageRecord &record) override {
    record.SaveToFile(PathOf(key, &record), false);
  }
  bool Exists(const std::string &, const std::string &key) override {
    // Loose files always report false, without a look at the disk.
    return !Loose && std::filesystem::exists(PathOf(key, nullptr));
  }
  void Delete(const std::string &, const std::string &key) override {
    if (!Loose)
      std::filesystem::remove(PathOf(key, nullptr));
  }
  void Rename(const std::string &, const std::string &key, const std::string &newKey) override {
    if (!Loose)
      std::filesystem::rename(PathOf(key, nullptr), PathOf(newKey, nullptr));
  }
  // The two lists run in parallel, so each key gets an empty package name at the same index.
  void List(rtl::TStrings &packages, rtl::TStrings &keys) override {
    if (Loose)
      return;
    for (const auto &entry : std::filesystem::directory_iterator(Folder)) {
      packages.Add("");
      keys.Add(entry.path().filename().string());
    }
  }

  std::string Folder;
  bool Loose;
};

class TFolderDriver : public database::TDBImplementation {
public:
  TFolderDriver(database::TDatabase &database, bool loose) : TDBImplementation(database), FLoose(loose) {}
  bool IsFileDatabase() override { return true; }
  std::string GetConnectionText() override { return Address().GetFullPath(); }
  void CreateStorage() override {
    // A second call keeps the storage that is already there.
    if (!GetStorage())
      SetStorage(std::make_unique<TFolderStorage>(this, Address().GetFullPath(), FLoose));
  }

private:
  bool FLoose;
};

inline void RegisterFolderDrivers() {
  database::RegisterDriver(database::ProjectFileSystemDriverID,
                           [](database::TDatabase &db) { return std::make_unique<TFolderDriver>(db, false); });
  database::RegisterDriver(database::MiscFileSystemDriverID,
                           [](database::TDatabase &db) { return std::make_unique<TFolderDriver>(db, true); });
}

// A store database on a folder.
inline std::unique_ptr<database::TDatabase> OpenFolderStore(const std::string &folder) {
  auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID);
  // The driver reads this folder back through GetFullPath, for the connection text and for the
  // storage.
  address->DBName = folder;
  return std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
}

} // namespace bravel::project::testing
