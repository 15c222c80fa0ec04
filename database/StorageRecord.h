// The stored form of one project item: header values, eleven text slots, a
// header document and five data streams; the storage interface that keeps
// records; and the two file forms (XML and sectioned text) of an item file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StartupStep.h"
#include "foundation/BRClasses.h"
#include "platform/rtl/DateTime.h"

namespace bravel::rtl {
class TStrings;
class TStream;
} // namespace bravel::rtl

namespace bravel::foundation {
class TXMLIniFile;
class TBRXMLDocument;
} // namespace bravel::foundation

namespace bravel::database {

class TDatabase;
class TDBImplementation;
class TStorageRecord;

// Record modes.
enum TStorageMode : uint8_t { smReadOnly = 0, smReadWrite = 1, smReadWriteConfigOnly = 2 };

// Data stream indexes.
enum TStorageData : int {
  sdConfig = 0,
  sdProperties = 1,
  sdServerCode = 2,
  sdBrowserCode = 3,
  sdDesigner = 4,
  StorageDataCount = 5
};

inline constexpr int StorageSlotCount = 11;

// Keys of the text slots in the header's "General Fields"; empty for the
// slots without a key of their own.
extern const std::array<const char *, StorageSlotCount> StorageSlotKeys;

// Where records live: a table of the project's database, one file per item
// or loose files. Made by a driver when it connects; called under the
// database lock.
class TStorageImplementation : public foundation::TBRObject {
public:
  TStorageImplementation(TDBImplementation *driver, std::string tableName, bool useLocalTime)
      : Driver(driver), UseLocalTime(useLocalTime), TableName(std::move(tableName)) {}

  virtual bool Load(const std::string &package, const std::string &key, TStorageRecord &record) = 0;
  // Loads each record from its own package and key, answering in loaded
  // what Load answers for it; a store that can read many records in one pass
  // overrides this. loaded is resized to the records.
  virtual void LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded);
  // Nothing when the record is read-only.
  virtual void Save(const std::string &package, const std::string &key, TStorageRecord &record) = 0;
  virtual bool IsAvailable() { return true; }
  virtual bool Exists(const std::string &package, const std::string &key) = 0;
  virtual void Delete(const std::string &package, const std::string &key) = 0;
  virtual void Rename(const std::string &package, const std::string &key, const std::string &newKey) = 0;
  virtual void Clear() {}
  // Appends one entry to both lists per stored item.
  virtual void List(rtl::TStrings &packages, rtl::TStrings &keys) = 0;
  virtual void BackupTo(const std::string &fileName) { (void)fileName; }
  virtual void RestoreFrom(const std::string &fileName) { (void)fileName; }
  virtual void DeleteFile(const std::string &fileName) { (void)fileName; }
  virtual bool Open() { return false; }
  virtual void Close() {}

  // The folder of the database file, "_", its name without extension,
  // "Packages" and a separator.
  std::string GetPackagesFolder() const;
  // For every entry of the packages folder: ListPackageSources on its
  // "Source" sub-folder.
  void ListPackages(rtl::TStrings &packages, rtl::TStrings &keys) const;
  // Appends the package and the file name of every item source file of the
  // folder.
  static void ListPackageSources(const std::string &package, const std::string &folder, rtl::TStrings &packages,
                                 rtl::TStrings &keys);

  TDBImplementation *Driver;
  bool UseLocalTime;
  std::string TableName;
};

// While one lives, the file-existence checks of record loads on this thread
// answer from one listing per folder, taken when the folder is first asked
// about, instead of asking the file system for every candidate name. For
// loading many records of a folder; files made meanwhile by others may go
// unseen until the scope ends. Scopes nest; the outermost one owns the
// listings.
class TFolderListingScope {
public:
  TFolderListingScope();
  ~TFolderListingScope();
  TFolderListingScope(const TFolderListingScope &) = delete;
  TFolderListingScope &operator=(const TFolderListingScope &) = delete;

private:
  bool FOwner = false;
};

// Whether anything exists at the path, from the listing of the current
// scope when there is one.
bool PathExists(const std::string &fileName);

// True for an item's own file or a project file (by extension).
bool IsItemSourceFile(const std::string &fileName);

// Reads a component description in an older stored form - the text form
// (starting with "object" or "inherited", as a VISUAL PROPERTIES section
// holds it) or else the binary form - and writes its XML form (root
// "brn:object"), in the encoding, into the stream. Numbers are read and
// written with "." as the decimal separator. Raises the streaming errors.
// Registered through foundation/ServiceRegistry.h. Any thread.
class TVisualPropertiesConverter {
public:
  virtual ~TVisualPropertiesConverter() = default;
  virtual void Convert(const std::string &description, const std::string &encoding, rtl::TStream &xml) = 0;
};
// The registered converter; nullptr before the start-up registers one.
TVisualPropertiesConverter *VisualPropertiesConverter();
// The conversion over the component streaming of foundation.
void ConvertComponentDescription(const std::string &description, const std::string &encoding, rtl::TStream &xml);
// Registers ConvertComponentDescription as the converter and takes it out
// again; the start-up runs it.
foundation::TStartupStep ComponentDescriptionConverterStep();

// One item's record. Made for one purpose (read-only, or writable while the
// item is checked out) and freed by whoever made it. Main thread, or any
// thread under the database lock while checked out.
class TStorageRecord : public foundation::TBRObject {
public:
  TStorageRecord(std::string package, std::string key, TDatabase *database, const std::string &encoding,
                 bool loadData, uint8_t mode);
  // No database, local times, read-only, no data streams and no Config.
  static std::unique_ptr<TStorageRecord> CreateDetached();
  ~TStorageRecord() override;

  void Load();
  // Load for every record, reading the records of one store together. A
  // failure may leave any of them partly read.
  static void LoadAll(const std::vector<TStorageRecord *> &records);
  void Save();
  void SaveTo(TDatabase *otherDatabase);
  bool IsDataEmpty(int index) const;
  void CopyContentTo(TStorageRecord &target) const;
  // CopyContentTo for a record about to be freed: the header settings are
  // handed over instead of written out and read again, leaving this
  // record's header settings and header stream empty; the description and
  // slots are handed over too.
  void MoveContentTo(TStorageRecord &target);
  void AssignTo(TStorageRecord &target) const;
  bool HasAttribute(const std::string &name) const;
  void SetAttribute(const std::string &name, bool on);
  std::string GetEncoding() const;
  void SetEncoding(const std::string &encoding);

  // Data index of the item file, read as the miscellaneous-files project
  // reads a loose file (a read-only record with its data, in the encoding,
  // on that project's database), copied into the stream, which is rewound.
  // Nothing happens when the file does not exist.
  static void ReadItemFileStream(rtl::TStream &stream, const std::string &fileName, int index,
                                 TDatabase *miscDatabase, const std::string &encoding);

  // The file forms. Loading answers whether the file's header (or content,
  // for the raw and multi-file forms) was read.
  bool LoadFromFile(const std::string &fileName, bool headerOnly);
  // Saves through rtl::WriteFileBytes; a failure raises EFCreateError and
  // leaves the old file, for raw files as for item files.
  void SaveToFile(const std::string &fileName, bool headerOnly);

  // Slots.
  std::string Field(int slot) const { return Fields.Get(slot); }
  void SetField(int slot, const std::string &value) { Fields.Put(slot, value); }

  // The stored header. A read-only record read from a file form gets it
  // written from its header settings when first asked.
  foundation::TBRMemoryStream *Header() const;
  foundation::TBRMemoryStream *Data(int index) const { return FData[size_t(index)]; }
  foundation::TXMLIniFile *Config() const { return FConfig.get(); }
  foundation::TXMLIniFile *HeaderIni() const { return FHeaderIni.get(); }
  foundation::TBRXMLDocument &Document() const { return *FDocument; }

  std::string Key;
  std::string Package;
  rtl::TDateTime Created = 0;
  rtl::TDateTime Modified = 0;
  std::string Description;
  foundation::TBRStringList Fields;
  int Size = 0;
  bool LoadData = false;
  uint8_t Mode = smReadOnly;
  bool KeepTimes = false;
  std::string LinkedFile;
  bool ContentLoaded = false;
  TDatabase *Database = nullptr;

private:
  TStorageRecord();

  struct TFileContent;
  void ReadHeaderValues(const TFileContent &file);
  void WriteHeaderElement();
  void WriteContentElements();
  bool LoadXMLForm(const TFileContent &file, bool headerOnly);
  bool LoadTextForm(const std::string &fileName, const TFileContent &file, bool headerOnly);
  // The header settings from the header stream, the configuration from its
  // stream, after a load.
  void ReadSettings();
  bool LoadMultiFileForm(const std::string &fileName);
  // CopyContentTo but for the header settings, description and slots.
  void CopyContentExceptHeaderTo(TStorageRecord &target) const;

  foundation::TBRMemoryStream *FHeader = nullptr;
  std::array<foundation::TBRMemoryStream *, StorageDataCount> FData{};
  std::unique_ptr<foundation::TXMLIniFile> FConfig;
  std::unique_ptr<foundation::TXMLIniFile> FHeaderIni;
  std::unique_ptr<foundation::TBRXMLDocument> FDocument;
  // The header settings hold what the header stream holds, read by a file
  // form during the current load.
  bool FHeaderIniRead = false;
  // The header stream is owed: it is what the header settings write, which
  // hold the header as a file form read it. Only read-only records keep
  // owing it past the read; nothing changes their settings.
  mutable bool FHeaderOwed = false;
};

} // namespace bravel::database
