// The records of an application's catalog as the build writes them into the
// resource file (".Bvr") and the run time reads them back. The stored order
// of every field is written once, in CatalogCodec.cpp, for both directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/catalog/VappType.h"

namespace bravel::runtime {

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
  // Connector.DBName is the application database's file name; the other
  // connector settings are stored only when the database has an address.
  bool HasDatabaseAddress = false;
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
  // The media settings below are stored (the writer sets this for the media
  // types, 19 to 24).
  bool HasMediaSettings = false;
  bool StoredInDatabase = true;
  std::string BlobFolder;
  int32_t BrowserCacheStyle = 2;
  bool AllowServerCaching = false;
  int32_t ServerCacheFreq = 0;
};

struct TTableData {
  std::string Name, SQLName, ThirdText, ConnectorID;
  std::vector<TDBFieldInfo> Fields;
  // Name and default value of each parameter.
  std::vector<std::pair<std::string, std::string>> ParameterDefaults;
  const TDBFieldInfo *FindField(std::string_view name) const;
  const TDBFieldInfo *FindFieldBySQLName(std::string_view sqlName) const;
};

struct TQueryData : TTableData {
  std::vector<std::string> ColumnTables, ColumnFields;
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
  std::vector<std::pair<std::string, std::string>> Settings; // key, value as stored
  std::vector<std::string> Lines;                            // key "=" value, made by the reader
};

// The global record: the settings, the MIME table and the forms' HTML headers.
struct TGlobalRecord {
  TGlobalSettings Settings;
  std::vector<TMIMETypeData> MIMETypes;
  std::vector<std::string> HTMLHeaders;
};

// One image of a document's image bundle, as the build writes it into the
// bundle index file ("ImageBundle_" + document + ".dat") and the run time
// reads it back. ImageRepeat: 0 none, 1 both ways, 2 along x, 3 along y.
struct TImageBundleEntry {
  std::string ImageName, RuntimeState, SliceName, FileName, Theme;
  int32_t ImageRepeat = 0;
  bool Standalone = false, HasImage = false;
  std::string PositionX, PositionY;
  int32_t OffsetLeft = 0, OffsetTop = 0, OffsetRight = 0, OffsetBottom = 0;
  int32_t Width = 0, Height = 0;
  int32_t BackColor = 0x1FFFFFFF;
  int32_t GroupIndex = 0;
  int32_t BundleOffsetX = 0, BundleOffsetY = 0, BundleWidth = 0, BundleHeight = 0;
  int32_t BorderWidth = 0;
  std::string BundleFileName;
  bool UseBackground = false, UseText = false;
  std::string BackgroundPosition;
  friend bool operator==(const TImageBundleEntry &, const TImageBundleEntry &) = default;
};

struct TImageBundleRecord {
  std::string Document;
  bool IE6Support = true;
  std::vector<TImageBundleEntry> Images;
  friend bool operator==(const TImageBundleRecord &, const TImageBundleRecord &) = default;
};

} // namespace bravel::runtime
