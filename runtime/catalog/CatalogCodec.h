// The byte layout of the resource file (".Bvr", also the browser-module file
// ".bdm") and of its catalog records: the primitives, the file's record list
// and one encoder and decoder per record. Encoders and decoders are made from
// the same field list, so the build's writer and the run time's reader agree
// by construction. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/catalog/CatalogRecords.h"

namespace bravel::runtime {

// Names of the catalog records (the byte 0x01 and the record's name).
namespace records {
inline constexpr std::string_view GlobalCatalog = "\001GlobalCatalog";
inline constexpr std::string_view ModuleCatalog = "\001ModuleCatalog";
inline constexpr std::string_view TableCatalog = "\001TableCatalog";
inline constexpr std::string_view DocumentCatalog = "\001DocumentCatalog";
inline constexpr std::string_view PageCatalog = "\001PageCatalog";
inline constexpr std::string_view VappGUID = "\001VAPPGUID";
inline constexpr std::string_view ThemeData = "\001ThemeData";
inline constexpr std::string_view Locales = "\001Locales";
inline constexpr std::string_view PackagesConfig = "\001PackagesConfig";
inline constexpr std::string_view LocalConstsBrowser = "\001LocalConstsBrowser";
inline constexpr std::string_view MainModuleUnits = "\001MainModuleUnits";
} // namespace records

// The primitives of a record's data: little-endian int32, booleans as int32,
// texts as length and bytes, text lists as count and texts.
class TRecordWriter {
public:
  TRecordWriter &Int32(int32_t value);
  TRecordWriter &Boolean(bool value) { return Int32(value ? 1 : 0); }
  TRecordWriter &String(std::string_view text);
  TRecordWriter &StringList(const std::vector<std::string> &lines);
  TRecordWriter &Raw(std::string_view bytes) {
    FBytes.append(bytes);
    return *this;
  }
  const std::string &Bytes() const { return FBytes; }

private:
  std::string FBytes;
};

// Raised for bytes that end before a value or hold an impossible one; the
// message names the record (what) and the byte offset.
class ECatalogFormat : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the primitives strictly within [position, end) of base; a negative
// length or count reads as empty. Messages give byte numbers plus
// messageOffset (the place of base in its file).
class TRecordReader {
public:
  TRecordReader(const char *base, size_t position, size_t end, std::string what, size_t messageOffset = 0)
      : FBase(base), FPosition(position), FEnd(end), FWhat(std::move(what)), FMessageOffset(messageOffset) {}

  size_t Position() const { return FPosition; }
  bool AtEnd() const { return FPosition >= FEnd; }
  int32_t Int32();
  bool Boolean() { return Int32() != 0; }
  std::string String();
  std::vector<std::string> StringList();
  std::string_view Bytes(size_t count, const char *what);

private:
  void Need(size_t count, const char *what) const;

  const char *FBase;
  size_t FPosition, FEnd;
  std::string FWhat;
  size_t FMessageOffset;
};

// A resource file: the record count, then per record its name, type and data.
class TResourceFileWriter {
public:
  void AddRecord(std::string_view name, std::string_view type, std::string_view data);
  int32_t Count() const { return FCount; }
  // The whole file: the record count, then the records.
  std::string Bytes() const;

  // The head of one record (name, type, data size), for writers that append
  // the data themselves.
  static std::string RecordHead(std::string_view name, std::string_view type, size_t size);
  static std::string CountBytes(int32_t count);
  // Data larger than this cannot be stored (the size is a signed 32-bit number).
  static constexpr size_t MaxDataSize = 0x7FFFFFFF;

private:
  int32_t FCount = 0;
  std::string FRecords;
};

// One record of a file in memory: Data points into the file's bytes.
struct TResourceRecord {
  std::string Name, Type;
  const char *Data = nullptr;
  size_t Size = 0;
  size_t Offset = 0; // of the data in the file
  size_t Index = 0;  // 0-based
  std::string_view Bytes() const { return {Data, Size}; }
};

// Walks the records of a resource file held in [base, base + size); what
// names the file in messages. Throws ECatalogFormat for a truncated file or a
// record whose size leaves the file.
void ForEachResourceRecord(const char *base, size_t size, const std::string &what,
                           const std::function<void(const TResourceRecord &record)> &each);

// The records' data. Encoders write what the decoders read; decoders read
// within the record's bytes only (what names the record in messages, offset
// is the data's place in its file, for the byte numbers of messages) and
// keep the stored values (the reader derives its own look-ups afterwards).
std::string EncodeGlobal(const TGlobalRecord &global);
TGlobalRecord DecodeGlobal(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodeVappGUID(const std::string &guid);
std::string DecodeVappGUID(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodeModules(const std::vector<TModuleData> &modules);
std::vector<TModuleData> DecodeModules(std::string_view data, const std::string &what, size_t offset = 0);

// One table's or query's part of the TableCatalog record, so that a writer can
// keep the bytes of an unchanged item; the record is the table count, the
// tables, the query count and the queries.
std::string EncodeTableItem(const TTableData &table);
std::string EncodeQueryItem(const TQueryData &query);
std::string EncodeTableCatalog(const std::vector<std::string> &tableItems, const std::vector<std::string> &queryItems);
void DecodeTableCatalog(std::string_view data, const std::string &what, std::vector<TTableData> &tables,
                        std::vector<TQueryData> &queries, size_t offset = 0);

// Forms first, then reports (IsReport tells them apart).
std::string EncodeDocuments(const std::vector<TWebDocumentData> &documents);
std::vector<TWebDocumentData> DecodeDocuments(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodePages(const std::vector<TPageData> &pages);
std::vector<TPageData> DecodePages(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodeThemes(const std::vector<TThemeData> &themes);
std::vector<TThemeData> DecodeThemes(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodeBrowserConsts(const TBrowserConstsModuleInfo &module);
TBrowserConstsModuleInfo DecodeBrowserConsts(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodePackages(const std::vector<TPackageConfig> &packages);
std::vector<TPackageConfig> DecodePackages(std::string_view data, const std::string &what, size_t offset = 0);
// The bundle index file of a document's images: the build writes it beside
// the sheets, the run time reads it from the catalog.
std::string EncodeImageBundle(const TImageBundleRecord &bundle);
TImageBundleRecord DecodeImageBundle(std::string_view data, const std::string &what, size_t offset = 0);
std::string EncodeTextList(const std::vector<std::string> &lines);
std::vector<std::string> DecodeTextList(std::string_view data, const std::string &what, size_t offset = 0);

// Browser cache styles: stored 0 cache, 1 do not cache, 2 automatic; held by
// the catalog as 1 cache, 2 do not cache, 0 automatic.
int32_t CacheStyleFromStored(int32_t stored);
int32_t CacheStyleToStored(int32_t held);

} // namespace bravel::runtime
