// Project item records kept as files: the folder-project store and the
// store of loose files, with the pseudo-drivers that own them.
#pragma once

#include <string>

#include "database/DBImplementation.h"
#include "database/StorageRecord.h"

namespace bravel::database {

// Raises InvalidItemKey unless the key (or package name) stays inside the
// folder it is joined onto: not absolute, no ".." part (with "/" or "\\"
// as separator), no NUL or other control character. The folder store checks
// every key and package it is given; item names are checked where they
// become keys.
void CheckItemKey(const std::string &key);

// The driver of "ProjectFileSystem" addresses: no tables, no SQL, only an
// item storage on the project file named by the address.
class TFileSystemImplementation : public TDBImplementation {
public:
  using TDBImplementation::TDBImplementation;

  void CreateStorage() override;
  void FreeStorage() override;
  bool IsFileDatabase() override { return true; }
  bool IsAddressUsable(bool forCreate) override {
    (void)forCreate;
    return false;
  }
  std::string GetConnectionText() override { return Address().GetFullPath(); }
};

// The driver of "MiscFileSystem" addresses: records live at their own paths.
class TMiscFileSystemImplementation : public TFileSystemImplementation {
public:
  using TFileSystemImplementation::TFileSystemImplementation;

  void CreateStorage() override;
};

// Records of a folder project: the project record is the project file F/N.x;
// other records are files in "F/_N Source", package P's records in
// "F/_NPackages/P'/Source" (P' is P up to its first ".") when that folder
// exists, else in the project's own source folder. Files are written aside
// and renamed, so a record is always its old or its new version.
class TFileSystemStorage : public TStorageImplementation {
public:
  using TStorageImplementation::TStorageImplementation;

  bool Load(const std::string &package, const std::string &key, TStorageRecord &record) override;
  // Each record as Load reads it, the folders listed once for all.
  void LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) override;
  void Save(const std::string &package, const std::string &key, TStorageRecord &record) override;
  bool Exists(const std::string &package, const std::string &key) override;
  // Raises when an existing file cannot be deleted.
  void Delete(const std::string &package, const std::string &key) override;
  // Raises, changing nothing, when the target exists or the move fails.
  void Rename(const std::string &package, const std::string &key, const std::string &newKey) override;
  void List(rtl::TStrings &packages, rtl::TStrings &keys) override;
  bool Open() override { return true; }

  // The file of a record.
  std::string RecordPath(const std::string &package, const std::string &key) const;
  // "F/_N Source".
  std::string SourceFolder() const;

private:
  // The names derived from the project file, kept for the file they were
  // made from.
  struct TProjectNames {
    std::string ProjectFile, Name, SourceFolder;
  };
  const TProjectNames &ProjectNames() const;
  mutable TProjectNames FNames;
};

// Loose files: each record is read from and written to its own path.
class TMiscFileSystemStorage : public TFileSystemStorage {
public:
  using TFileSystemStorage::TFileSystemStorage;

  bool Load(const std::string &package, const std::string &key, TStorageRecord &record) override;
  void LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) override;
  void Save(const std::string &package, const std::string &key, TStorageRecord &record) override;
  bool Exists(const std::string &package, const std::string &key) override;
  void Delete(const std::string &package, const std::string &key) override;
  void Rename(const std::string &package, const std::string &key, const std::string &newKey) override;
  void List(rtl::TStrings &packages, rtl::TStrings &keys) override;
};

// Registers "ProjectFileSystem" and "MiscFileSystem"; called at start-up.
void RegisterFileSystemDrivers();

} // namespace bravel::database
