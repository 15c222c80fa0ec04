// The application catalog of a build: the catalog records added to the
// build's resources (global settings, version GUID, themes, locales,
// tables and queries, documents, pages, package settings) and the catalog
// units compiled into the server program. The generator reads a plain
// description of the project (TCatalogInput) that the build fills.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "compiler/codegen/ResourceGenerator.h"
#include "runtime/catalog/CatalogRecords.h"

namespace bravel::foundation {
class TLocales;
}
namespace bravel::compiler::model {
class TUnit;
}

namespace bravel::compiler::codegen {

// Options compare ignoring ASCII case.
using TCatalogOptions = std::map<std::string, std::string, TResourceNameLess>;

struct TCatalogTable {
  // Fields as the database loads them; HasMediaSettings, StoredInDatabase
  // and the media part are set by the generator from the type codes. Field
  // BrowserCacheStyle is the held value (CacheStyleFromStored).
  runtime::TTableData Data;
  int32_t KindField = 0; // item-data field 5
  double ChangeTime = 0;
  // Browser-only builds publish the rows of marked tables only.
  bool Published = false;
  // The table's rows as texts, one per field in field order (read for
  // tables of kind 1 and published ones).
  std::vector<std::vector<std::string>> Rows;
};

struct TCatalogQuery {
  runtime::TQueryData Data;
  int32_t KindField = 0;
  double ChangeTime = 0;
  std::string SQL;
  std::vector<std::string> KeyFields; // the designer's stored "Key Fields"
};

struct TCatalogConnectorType {
  std::string ClassName, DisplayName, TypeID;
  bool MultiInstance = false;
};

// A service connector of the project. The password is never part of it: the
// built application reads it from its own settings.
struct TCatalogConnector {
  size_t Type = 0; // index into TCatalogInput::ConnectorTypes
  std::string ClassName, UnitName, ID, ReadableID, DisplayName;
  bool IsDatabase = false;
  std::string DriverID, DBName, Location, UserName, ConnectionString;
  bool NeedToSetDir = false;
  std::string IdentifierQuotes = "\"\"", ParameterLeftQuote = "\"", ParameterRightQuote = "\"", CharSet;
};

struct TCatalogPackage {
  std::string QualifiedName;
  std::vector<std::pair<std::string, std::string>> Settings;
};

struct TCatalogInput {
  std::string ProjectName;
  // The project's options by name ("BrowserCharSet", "MainFormName",
  // "HTTPPort", ...; see the catalog generator).
  TCatalogOptions Options;
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  // The application settings object.
  std::string Title, BaseURL, RootDirectory;
  // The page background as the project holds it (colour as text).
  runtime::TBackgroundData Background;
  // The files the background's pictures are served from (resource name,
  // path), and a notice for each picture left out.
  std::vector<std::pair<std::string, std::string>> BackgroundFiles;
  // Pictures made for the background (resource name, PNG bytes): the
  // application's gradient band.
  std::vector<std::pair<std::string, std::string>> BackgroundPictures;
  std::vector<std::string> BackgroundNotices;
  bool HasDatabase = false, HasDatabaseAddress = false;
  // The application database's address; its password is never read.
  runtime::TConnectorSettings Address;
  std::vector<runtime::TMIMETypeData> MIMETypes;
  std::vector<std::string> HTMLHeaders;
  std::string ThemeName;
  std::vector<std::string> ThemeValues; // alternating names and values
  bool HasTheme = false;
  std::string LocalesFolder;
  // The installed locales the option "DefaultLocale" is looked up in
  // (nullptr: the environment's own, foundation::Locales()).
  const foundation::TLocales *InstalledLocales = nullptr;
  std::string Version; // the environment's version number
  std::vector<TCatalogTable> Tables;
  std::vector<TCatalogQuery> Queries;
  std::vector<runtime::TWebDocumentData> Documents; // forms and reports in project order
  // Documents without a generated class (described only by their
  // resources): the catalog's document unit registers no class for them.
  std::vector<std::string> DocumentsWithoutClass;
  // The designs the documents' pages are made from, as data resources
  // named after each document ("<name>.xml").
  std::vector<std::pair<std::string, std::string>> DocumentTemplates;
  std::vector<runtime::TPageData> Pages;
  std::vector<TCatalogConnectorType> ConnectorTypes;
  std::vector<TCatalogConnector> Connectors;
  std::vector<TCatalogPackage> Packages;
};

// The bytes of a table's or query's last record, kept by the project between
// builds: an item whose change time stands copies them.
struct TCatalogCacheEntry {
  double ChangeTime = -1;
  std::string Record, XML;
};
using TCatalogCache = std::map<std::string, TCatalogCacheEntry, TResourceNameLess>;

// Texts of generated Pascal and the global record's rules.
std::string PascalLiteral(std::string_view text);
// A connection string as "a line end, then 250-character quoted pieces
// joined by '+' and a line end".
std::string SplitPascalLiteral(std::string_view text);
// "#RRGGBB" as the Windows colour value in decimal, "cl" names as their RGB
// value, theme references and other texts unchanged.
std::string BackgroundColorText(const std::string &text);
std::string CatalogBaseURL(const TCatalogInput &input);
std::string NewGuidText();

// The module catalog's entries of the browser programme's units: those
// neither external nor the framework's (nor the project unit), each with
// its item's description, its name, its load mode (static), its kind (1
// form, 2 web method, 3 widget, else 0) and whether it is a module of a
// project item rather than a loose source file.
std::vector<runtime::TModuleData> DescribedModules(const std::vector<model::TUnit *> &units);
// The ModuleCatalog record: the browser script first (the base name of its
// file: no folder, nothing from its first dot; static, kind 0), then the
// units.
std::string ModuleCatalogRecord(const std::string &scriptFileName, const std::vector<runtime::TModuleData> &units);

// The browser programme's catalog unit (SystemCatalogBrowser): its uses
// clause names the framework's units, then the programme's form and web
// method units, then (with a server side) the project's other forms, each
// once (compared without case); its form factory makes the form of a
// module name and its web-method factory the web method of a name; it
// fills the browser's catalog with the project's tables and queries (with
// their fields, parameters and new-record defaults), settings, items and
// pages (and package settings), and its initialization installs the
// factories and loads the catalog. FormUnits are the units compiled from
// forms, each with its form class's name. Catalog (may be null) is the
// project's catalog description; a default that does not parse is passed
// to the warning.
// The record-fields function of a table or query (see
// TCatalogGenerator::RecordFieldDefaults).
std::string RecordFieldsFunction(const runtime::TTableData &data,
                                 const std::function<void(const std::string &)> &warning);

struct TBrowserCatalogInput {
  std::vector<std::pair<std::string, std::string>> FormUnits; // unit, form class
  std::vector<std::string> WebMethodUnits;
  std::vector<std::string> ServerForms; // the project's forms, with a server side
  // The project's tables, forms, reports, web methods, modules, pages and
  // widgets, in project order.
  std::vector<std::string> Items;
  const TCatalogInput *Catalog = nullptr;
};
std::string BrowserCatalogUnit(const TBrowserCatalogInput &input,
                               const std::function<void(const std::string &)> &warning = {});

class TCatalogGenerator {
public:
  using TWarning = std::function<void(const std::string &text)>;
  using TCheck = std::function<void()>;

  TCatalogGenerator(const TCatalogInput &input, TResourceGenerator &resources, TCatalogCache *cache = nullptr,
                    TWarning warning = {}, TCheck checkCancel = {})
      : FInput(input), FResources(resources), FCache(cache), FWarning(std::move(warning)),
        FCheckCancel(std::move(checkCancel)) {}

  runtime::TGlobalRecord GlobalRecord() const;
  // VAPPGUID, GlobalCatalog, ThemeData and Locales, in that order.
  void WriteCatalogResources();
  void WriteTableCatalog();
  void WriteDocumentCatalog();
  void WritePageCatalog();
  void WritePackagesConfig();
  // Every record above.
  void WriteAll();
  // Browser-only builds: the Get and Update documents of each published
  // table ("Get" + name + ".xml", "Update" + name + ".xml").
  void WriteXMLDatasets();
  // The XML document of a table's rows ("Recordset", one "Record" per row,
  // one element per field; names made XML names, texts escaped).
  static std::string TableXML(const TCatalogTable &table);

  // The server catalog units as text (CR LF line ends).
  std::string ConnectorsUnit() const;
  // Some connector is one the run time can open (the connectors' unit is
  // written and linked only then).
  bool HasServedConnectors() const;
  std::string RootDirectoryUnit() const;
  std::string DocumentUnit() const;
  // Writes the three units into the folder (lower-case file names), each
  // only when its text changed; the files written are appended.
  void WriteUnits(const std::string &folder, std::vector<std::string> &written) const;

  // The browser record-fields function of a table or query: the JavaScript
  // object of its field defaults (a default that does not parse as its
  // type is reported and left out).
  std::string RecordFieldDefaults(const runtime::TTableData &data) const;

private:
  runtime::TTableData TableRecordOf(const TCatalogTable &table) const;
  runtime::TQueryData QueryRecordOf(const TCatalogQuery &query) const;
  void Check() const {
    if (FCheckCancel)
      FCheckCancel();
  }

  const TCatalogInput &FInput;
  TResourceGenerator &FResources;
  TCatalogCache *FCache;
  TWarning FWarning;
  TCheck FCheckCancel;
};

} // namespace bravel::compiler::codegen
