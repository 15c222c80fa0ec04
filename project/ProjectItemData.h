// An item's window on its store record: a cached copy every reader uses and,
// while the item is read fresh or written, one checked-out copy opened from
// the store under the database lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace bravel::rtl {
class TStream;
}
namespace bravel::foundation {
class TXMLIniFile;
class TBRMemoryStream;
} // namespace bravel::foundation
namespace bravel::database {
class TDatabase;
class TStorageRecord;
} // namespace bravel::database

namespace bravel::project {

class TBRProjectItem;

// String fields of the record.
enum TItemField : int {
  ifModuleKind = 1,
  ifLanguage = 2,
  ifAttributes = 3,
  ifCacheSettings = 4,
  ifQueryKind = 5,
  ifArchitecture = 6,
  ifVersion = 7,
  ifServiceConnectorID = 8,
  ifPackagePrefix = 9
};

// One value of an item's header, under its section and key as stored.
struct THeaderValue {
  std::string Section, Key, Value;
};
// Header values by section and key (upper case, a line break between).
using THeaderValues = std::map<std::string, THeaderValue>;

class TBRProjectItemData {
public:
  explicit TBRProjectItemData(TBRProjectItem &item);
  ~TBRProjectItemData();
  TBRProjectItemData(const TBRProjectItemData &) = delete;
  TBRProjectItemData &operator=(const TBRProjectItemData &) = delete;

  // False, with nothing changed, when a copy is checked out already. A
  // writable check-out always reads the configuration too.
  bool CheckOut(bool writable, bool withConfig);
  // Commits a writable copy unless discard; no-op when nothing is out. The
  // item writes its own state into the copy first (SaveToRecord), but a
  // header value the holder of the copy wrote (or took away) there itself
  // stays as the holder left it, and the item then reads its record again.
  void CheckIn(bool discard);
  // Runs work on a writable copy (with its configuration; nullptr when
  // none could be had) and commits it, also when work throws, when this
  // call checked it out.
  void WithWritableCopy(const std::function<void(database::TStorageRecord *record)> &work);
  bool IsCheckedOut() const { return FCheckedOut != nullptr; }
  // Refreshes the cache from the store.
  void Load(bool showStatus);
  // Load(false) for each item in turn, the records of one store read
  // together beforehand.
  static void LoadAll(const std::vector<TBRProjectItemData *> &items);

  // The store of the item: the project's file-system store for package
  // items, else the project's store; nullptr without a project.
  database::TDatabase *GetDatabase() const;
  // What readers see: the checked-out copy, else the cache.
  database::TStorageRecord &Current() const;
  database::TStorageRecord *CheckedOut() const { return FCheckedOut.get(); }
  database::TStorageRecord &CachedRecord() const { return *FCachedRecord; }

  foundation::TBRMemoryStream *GetEditStream(int index) const;
  bool IsStreamEmpty(int index) const;
  // Copies a checked-out data stream into stream (from its start).
  void CopyStream(rtl::TStream &stream, int index) const;
  void CopyFromRecord(const database::TStorageRecord &record);
  void DeleteRecord();
  void Rename(const std::string &newName);
  void ExportToFile(const std::string &fileName);
  void UpdatePackage();

  // String fields.
  std::string GetField(int index) const;
  void SetField(int index, const std::string &value);
  int GetModuleKind() const;
  void SetModuleKind(int value);
  int GetCodeLanguage() const;
  void SetCodeLanguage(int value);
  int GetQueryKind() const;
  void SetQueryKind(int value);
  void SetArchitecture(int value);
  std::string GetVersion() const { return GetField(ifVersion); }
  void SetVersion(const std::string &value) { SetField(ifVersion, value); }
  std::string GetServiceConnectorID() const { return GetField(ifServiceConnectorID); }
  void SetServiceConnectorID(const std::string &value) { SetField(ifServiceConnectorID, value); }
  std::string GetPackagePrefix() const { return GetField(ifPackagePrefix); }
  void SetPackagePrefix(const std::string &value) { SetField(ifPackagePrefix, value); }

  // Attribute flags.
  bool IsSystemItem() const;
  void SetSystem(bool value) { SetAttribute("System", value); }
  bool IsHidden() const { return HasAttribute("Hidden"); }
  void SetHidden(bool value) { SetAttribute("Hidden", value); }
  bool IsPublished() const { return !HasAttribute("Unpublished"); }
  void SetPublished(bool value) { SetAttribute("Unpublished", !value); }
  bool IsPageClass() const { return HasAttribute("IsPageClass"); }
  void SetIsPageClass(bool value) { SetAttribute("IsPageClass", value); }

  // Cache settings: Name=Value pairs in comma text.
  int GetCacheSetting(const std::string &name) const;
  void SetCacheSetting(const std::string &name, int value);
  int GetBrowserCacheStyle() const { return GetCacheSetting("BrowserCacheStyle"); }
  void SetBrowserCacheStyle(int value) { SetCacheSetting("BrowserCacheStyle", value); }
  int GetAllowProxyCaching() const { return GetCacheSetting("AllowProxyCaching"); }
  void SetAllowProxyCaching(int value) { SetCacheSetting("AllowProxyCaching", value); }
  int GetAllowServerCaching() const { return GetCacheSetting("AllowServerCaching"); }
  void SetAllowServerCaching(int value) { SetCacheSetting("AllowServerCaching", value); }
  int GetServerCacheFreq() const { return GetCacheSetting("ServerCacheFreq"); }
  void SetServerCacheFreq(int value) { SetCacheSetting("ServerCacheFreq", value); }

  std::string GetDescription() const;
  void SetDescription(const std::string &value);
  rtl::TDateTime GetCreationTime() const;
  rtl::TDateTime GetModifiedTime() const;
  std::string GetCharset() const;
  void SetCharset(const std::string &value);
  std::string GetFileName() const { return FileName; }
  foundation::TXMLIniFile *GetConfig() const;
  foundation::TXMLIniFile *GetHeader() const;

  std::string FileName;
  bool WithConfig = false;
  bool Writable = false;
  TBRProjectItem &Item;

private:
  bool HasAttribute(const std::string &name) const;
  void SetAttribute(const std::string &name, bool value);
  // The checked-out copy a setter may change; nullptr (and an assert in
  // debug builds) without a check-out.
  database::TStorageRecord *Writer() const;
  // Key, package, linked file and encoding of the copy.
  void CopyNamesToCache(const database::TStorageRecord &copy);
  void CopyToCache(const database::TStorageRecord &copy);
  // CopyToCache for a copy about to be freed: its content is moved.
  void MoveToCache(database::TStorageRecord &copy);
  // A fresh copy of the record as a check-out makes it, not yet read.
  std::unique_ptr<database::TStorageRecord> MakeCopy(bool writable, bool withConfig) const;
  // True when the copy is the one a check-out would make now.
  bool Fits(const database::TStorageRecord &copy) const;

  std::unique_ptr<database::TStorageRecord> FCheckedOut;
  std::unique_ptr<database::TStorageRecord> FCachedRecord;
  // The writable copy's header as its holder got it, the item's own reading
  // done.
  THeaderValues FHeaderAtCheckOut;
  // Counts what replaced the cache (check-outs and commits): a copy read
  // before a change is not the record any more.
  uint64_t FCacheGeneration = 0;
};

} // namespace bravel::project
