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

namespace bravel::runtime {

enum class TVappType : int32_t { wvStandAlone = 0, wvBravelPlugIn = 1, wvIISPlugIn = 2, wvApachePlugIn = 3 };

struct TBackgroundImageData {
  std::string FileName;
  std::string RepeatStyle = "repeat";
  std::string XPos = "Left";
  std::string YPos = "Top";
  int32_t Transparency = 50;
};

struct TBackgroundData {
  std::string Color = "#THEME#Colors.Color1";
  int32_t ImageEffectHeight = 300;
  TBackgroundImageData CustomImage;
  TBackgroundImageData TextureImage;
  TBackgroundImageData GlareImage;
};

// The default connector's database settings of the global record.
struct TConnectorSettings {
  std::string DBDriverID, DBName, DBLocation, DBUserID, DBPassword, DBConnectionString;
  bool DBNeedToSetDir = false;
  std::string DBIdentifierLeftQuote = "\"", DBIdentifierRightQuote = "\"";
  std::string DBParameterLeftQuote = "\"", DBParameterRightQuote = "\"";
  std::string DBCharSet;
};

struct TGlobalSettings {
  std::string Title;
  std::string VappBrowserCharSet = "utf-8";
  TVappType VappType = TVappType::wvStandAlone;
  TConnectorSettings Connector;
  std::string MainFormName, DefaultiPhonePage, DefaultiPadPage, DefaultMobilePage;
  bool UseFormAsDefaultPage = false, UseIPhonePage = false, UseIPadPage = false, UseMobilePage = false;
  bool EncryptDataInTransit = false, LogoutIfIdle = false, UseCompression = false, PackageResources = true;
  std::string CertificateFile, CertificateKeyFile;
  int32_t IdleTimeBeforeLogout = 0, HTTPPort = 80, HTTPSPort = 443;
  TBackgroundData Background;
  int32_t WebPageAlignment = 0;
  bool LogStartupSteps = false;
  int32_t PageMarginsLeft = 50, PageMarginsTop = 0, PageMarginsRight = 50, PageMarginsBottom = 0;
  bool IE6Support = true;
  std::string BaseURL, ThemeName, ProductVersion;
  bool UseBVD = true, IncludeVersionInfo = false;
  int32_t VersionMajor = 0, VersionMinor = 0, VersionRelease = 0, VersionBuild = 0;
};

struct TMIMETypeData {
  std::string MIMEType, Extension;
};

// One record of the resource file that is not a catalog record. Data points
// into the mapped view of the file (no copy).
struct TResourceData {
  std::string Name, Type;
  const char *Data = nullptr;
  size_t Size = 0;
  double LoadTime = 0;
  std::string_view Bytes() const { return {Data, Size}; }
};

struct TModuleData {
  std::string FirstText, Name;
  bool Include = false;
  int32_t Kind = 0;
  bool Flag = false;
};

struct TURLPattern {
  std::vector<std::string> Texts; // path segments, then parameter names
  size_t SegmentCount = 0;
};

struct TPageParameter {
  std::string Name, Value;
};

// One sub-form of a page's state: the form it shows, where, and its
// parameters in their text form (double-quoted name=value items).
struct TPageSubformData {
  std::string Form, FormQualifier, SubformPath, ParameterText;
};

// The sub-forms of a page's state text (URL-encoded entries
// "(qualifier:form!path!parameters)" joined by "I").
std::vector<TPageSubformData> ParseSubformState(std::string_view state);

struct TPageData {
  std::string Name, State, Params, WebDocName, Title, Description;
  std::vector<TPageSubformData> Subforms;
  int32_t ContentWidth = 0;
  std::array<bool, 4> SEOOptions{};
  std::vector<std::string> URLs, URLParams;
  std::vector<TURLPattern> Patterns;

  // The first pattern that the request's path segments match appends its
  // parameters and answers true.
  bool MatchURL(const std::vector<std::string> &segments, std::vector<TPageParameter> &parameters) const;
};

struct TDocumentGroupData {
  bool Present = false;
  std::string FieldExpression;
  uint8_t SortOrder = 0;
  bool ShowGroupHeaderFooter = false;
  int32_t KeepTogether = 0;
  std::string SQLExpression;
};

struct TWebParameterData {
  uint8_t Category = 1;
  std::string Name, Value, Definition1, Definition2;
};

struct TWebDocumentData {
  bool IsReport = false;
  std::string ConnectorID, DataConnectorID, Name, DescriptionName;
  bool AllowServerCaching = false;
  int32_t ServerCacheFreq = 0;
  int32_t BrowserCacheStyle = 0;
  std::array<TDocumentGroupData, 10> Groups;
  std::vector<std::string> Expressions1, Expressions2;
  std::vector<TWebParameterData> Parameters;
};

struct TDBFieldInfo {
  std::string Name, SQLName, ThirdText;
  bool IsKeyField = false;
  uint8_t DataType = 0;
  std::string DisplayFormat, FifthText;
  uint8_t IsRelation = 0;
  std::string RelatedTable, RelatedKeyField, RelatedDisplayField;
  bool StoredInDatabase = true;
  std::string BlobFolder;
  int32_t BrowserCacheStyle = 2;
  bool AllowServerCaching = false;
  int32_t ServerCacheFreq = 0;
};

struct TTableData {
  std::string Name, SQLName, ThirdText, ConnectorID;
  std::vector<TDBFieldInfo> Fields;
  const TDBFieldInfo *FindField(std::string_view name) const;
  const TDBFieldInfo *FindFieldBySQLName(std::string_view sqlName) const;
};

struct TQueryData : TTableData {
  std::vector<std::string> ColumnTables, ColumnFields;
  std::vector<std::pair<std::string, std::string>> ParameterDefaults;
  bool QueryFlag = false;
  std::vector<std::string> ExtensionBlock, FurtherTexts;
  std::string FullSQL, SystemSQL;
  bool IsParametric = false;
};

struct TThemeData {
  std::string Name;
  std::vector<std::string> Values; // pairs: a value's name, then the value
};

struct TBrowserConstsModuleInfo {
  bool UsedInDebugRuns = false, UsedInOtherRuns = false;
  std::string ModuleName;
  int32_t DeclarationOffset = 0, DeclarationLength = 0;
  std::vector<std::string> ConstantNames, VariableNames;
};

struct TPackageConfig {
  std::string Name;
  std::vector<std::string> Lines; // key "=" value
};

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

  // Resource-table key of a name: slashes become backslashes, then one
  // leading backslash goes.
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
