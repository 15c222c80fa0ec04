// The application's resource file (".Bvr") read into catalog records: the
// global settings, pages with their URL patterns, forms and reports, code
// modules, tables and queries, themes, browser constants, packages
// configuration, locale names and resources. The file stays mapped read-only
// for the life of the catalog; a resource refers to its bytes in the view.
//
// Load reads every record within its own bytes into fresh contents and takes
// them over only when the whole file was read: a damaged file is refused
// with a message naming the record and the byte offset, and nothing of it is
// registered. Loading runs on one thread; afterwards any number of threads
// may call the const look-ups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/catalog/CatalogRecords.h"

namespace bravel::runtime {

// Keys of the hashed tables: ASCII case ignored.
struct TCaseInsensitiveHash {
  size_t operator()(std::string_view text) const noexcept;
};
struct TCaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};
template <typename T>
using TNameTable = std::unordered_map<std::string, T, TCaseInsensitiveHash, TCaseInsensitiveEqual>;

class TResourceCatalog {
public:
  TResourceCatalog();
  ~TResourceCatalog();
  TResourceCatalog(const TResourceCatalog &) = delete;
  TResourceCatalog &operator=(const TResourceCatalog &) = delete;

  // Reads the file; loadTime stamps every resource; debugRun picks which
  // browser-constant modules are kept. Throws std::runtime_error on a
  // missing or damaged file, leaving the catalog as it was.
  void Load(const std::string &path, double loadTime, bool debugRun);

  const TGlobalSettings &Global() const { return FContents->Global; }
  bool HasGlobalRecord() const { return FContents->HasGlobal; }
  const std::string &VappGUID() const { return FContents->VappGUID; }
  const std::vector<TResourceData> &Resources() const { return FContents->Resources; }
  const std::vector<TModuleData> &Modules() const { return FContents->Modules; }
  const std::vector<TPageData> &Pages() const { return FContents->Pages; }
  const std::vector<TWebDocumentData> &Documents() const { return FContents->Documents; }
  const std::vector<TTableData> &Tables() const { return FContents->Tables; }
  const std::vector<TQueryData> &Queries() const { return FContents->Queries; }
  const std::vector<TThemeData> &Themes() const { return FContents->Themes; }
  const std::vector<TMIMETypeData> &MIMETypes() const { return FContents->MIMETypes; }
  const std::vector<std::string> &HTMLHeaders() const { return FContents->HTMLHeaders; }
  const std::vector<std::string> &MainModuleUnits() const { return FContents->MainModuleUnits; }
  const std::vector<std::string> &LocaleNames() const { return FContents->LocaleNames; }
  const std::vector<TPackageConfig> &PackagesConfig() const { return FContents->PackagesConfig; }
  const std::vector<TBrowserConstsModuleInfo> &BrowserConstants() const { return FContents->BrowserConstants; }

  // Look-ups by name never throw; a miss gives nullptr.
  const TResourceData *FindResource(std::string_view name) const;
  const TModuleData *FindModule(std::string_view name) const;
  const TWebDocumentData *FindForm(std::string_view name) const;
  const TWebDocumentData *FindReport(std::string_view name) const;
  const TWebDocumentData *FindDocument(std::string_view name) const; // reports first
  const TPageData *FindPage(std::string_view name) const;
  const TTableData *FindTable(std::string_view name) const;
  const TQueryData *FindQuery(std::string_view name) const;
  const TTableData *FindDataSource(std::string_view name) const; // tables first
  const TTableData *FindTableBySQLName(std::string_view sqlName) const;
  const TThemeData *FindTheme(std::string_view name) const;
  std::string GetMIMEType(std::string_view extension) const;
  const TPageData *GetDefaultPage() const;
  // The page whose URL patterns match the request's path segments, the
  // longest page name winning among several; its parameters are appended.
  const TPageData *MatchPage(const std::vector<std::string> &segments, std::vector<TPageParameter> &parameters) const;

  // Every record as text lines, in a fixed order; the dump tool and the
  // tests compare catalogs through it.
  std::string Describe() const;

  // Resource-table key of a name: backslashes become slashes, then one
  // leading slash goes.
  static std::string ResourceKey(std::string_view name);

private:
  struct TContents {
    bool HasGlobal = false;
    TGlobalSettings Global;
    std::string VappGUID;
    std::vector<TMIMETypeData> MIMETypes;
    std::vector<std::string> HTMLHeaders, MainModuleUnits, LocaleNames;
    std::vector<TResourceData> Resources;
    std::vector<TModuleData> Modules;
    std::vector<TPageData> Pages;
    std::vector<TWebDocumentData> Documents;
    std::vector<TTableData> Tables;
    std::vector<TQueryData> Queries;
    std::vector<TThemeData> Themes;
    std::vector<TBrowserConstsModuleInfo> BrowserConstants;
    std::vector<TPackageConfig> PackagesConfig;
    TNameTable<size_t> ResourceIndex, ModuleIndex, FormIndex, ReportIndex, PageIndex, TableIndex, TableSQLIndex,
        QueryIndex, MIMEIndex;
  };
  class TMapping;

  static void BuildIndexes(TContents &contents);

  std::unique_ptr<TMapping> FMapping;
  std::unique_ptr<TContents> FContents = std::make_unique<TContents>();
};

} // namespace bravel::runtime
