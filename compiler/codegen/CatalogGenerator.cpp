/*
 * Turns the description of a project, held in FInput, into what its built application loads:
 * encoded records and XML texts added to FResources, and Pascal units generated as source text.
 * WriteAll produces the records; WriteXMLDatasets and WriteUnits are separate steps, and the
 * browser's unit comes from the free function BrowserCatalogUnit. Record writers adjust copies, so
 * FInput stays as given and can serve several steps. FCache, when set, carries encoded tables and
 * queries over between runs, and FWarning, when set, receives notes on input that was left out.
 * Text that goes into generated source is first made a Pascal or JavaScript literal, and connector
 * passwords are left empty throughout.
 */
#include "compiler/codegen/CatalogGenerator.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/ResourceMessages.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/LocaleInfo.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "runtime/catalog/CatalogCodec.h"

namespace bravel::compiler::codegen {

namespace fs = std::filesystem;
using runtime::TDBFieldInfo;

namespace {

// Two texts are the same when neither sorts before the other under TResourceNameLess, so names
// compare here by the rule that orders resource names. The length test comes first and spares the
// string copies for most pairs.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && !TResourceNameLess()(std::string(a), std::string(b)) &&
         !TResourceNameLess()(std::string(b), std::string(a));
}

// The length is tested before the cut, so a text shorter than the prefix is simply no match.
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Accepts both separators, so "certs\site.pem" and "certs/site.pem" both give "site.pem". A path
// without a separator is returned whole, and one that ends in a separator gives an empty name.
std::string FileNamePart(const std::string &path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One unit's text with CR LF after every line.
class TUnitText {
public:
  // Each << is a complete line, so the pieces of one line have to be joined with + before they are
  // passed in. An empty text gives a blank line.
  TUnitText &operator<<(std::string_view line) {
    FText.append(line);
    FText += "\r\n";
    return *this;
  }
  const std::string &Text() const { return FText; }

private:
  std::string FText;
};

// A literal inside the "(*! ... *)" block of a JavaScript routine must not
// end the block: ")" after "*" is written as an escape.
std::string InComment(std::string literal) {
  // "a*)b" becomes "a*\x29b", which a JavaScript string reads back as the same text. That holds
  // only inside a quoted literal; in bare script the escape would be a syntax error.
  for (size_t at = literal.find("*)"); at != std::string::npos; at = literal.find("*)", at))
    literal.replace(at + 1, 1, "\\x29");
  return literal;
}

// Accepts what strtoll reads to the very end: "-12" passes, "12a" does not. Overflow of 64 bits
// shows up in errno, which is why it is zeroed first. Blanks are refused separately because
// strtoll skips leading ones.
bool IsInteger(const std::string &text) {
  if (text.empty())
    return false;
  errno = 0;
  char *end = nullptr;
  (void)std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0' && text.find_first_of(" \t") == std::string::npos;
}

// strtod takes more than a plain decimal number, so the extras are ruled out by hand: hexadecimal
// through x and p, and the words for infinity and not-a-number. "1.5" and "1e5" pass, "1,5" and
// "0x10" do not.
bool IsNumber(const std::string &text) {
  if (text.empty() || text.find_first_of(" \t,xXpP") != std::string::npos)
    return false;
  char *end = nullptr;
  (void)std::strtod(text.c_str(), &end);
  const std::string lower = [&] {
    std::string l = text;
    for (char &c : l)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  return end && *end == '\0' && lower.find("inf") == std::string::npos && lower.find("nan") == std::string::npos;
}

// Windows colour names as their RGB values (red in the low byte).
const std::pair<const char *, int32_t> ColorNames[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
};

// A field name as an XML element name: "RecId" is "BRN_GUID"; characters
// an XML name cannot hold become "_", and a name that cannot start one gets
// "_" in front.
std::string XMLName(const std::string &field) {
  if (SameText(field, "RecId"))
    return "BRN_GUID";
  std::string name;
  // Bytes from 0x80 up are kept, so a UTF-8 character of several bytes stays whole. "Unit Price"
  // becomes "Unit_Price".
  for (unsigned char c : field)
    name += (std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80) ? static_cast<char>(c) : '_';
  // "2nd" becomes "_2nd", and an empty field name becomes "_" so that the element still has a
  // name.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-' || name[0] == '.')
    name.insert(0, "_");
  return name;
}

// Escapes text for element content. Quotes are left as they are, so the result does not suit an
// attribute value.
std::string XMLText(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default:
      // Control characters other than tab and line ends cannot stand in XML.
      if (c < 32 && c != '\t' && c != '\n' && c != '\r')
        out += ' ';
      else
        out += static_cast<char>(c);
    }
  }
  return out;
}

const char *const XMLHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
const char *const SoapOpen =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const char *const SoapClose = "</soap:Body></soap:Envelope>";

// One element per field of a row.
std::string RowFields(const TCatalogTable &table, const std::vector<std::string> &row) {
  // The fields decide the elements, not the row: a row with too few values gives empty elements
  // for the rest, and surplus values are dropped.
  std::string out;
  for (size_t f = 0; f < table.Data.Fields.size(); ++f) {
    const std::string name = XMLName(table.Data.Fields[f].Name);
    out += "<" + name + ">" + XMLText(f < row.size() ? row[f] : std::string()) + "</" + name + ">";
  }
  return out;
}

} // namespace

std::string PascalLiteral(std::string_view text) {
  // Quotes are doubled; control characters, which cannot stand inside a
  // quoted text, are written as character codes between the quoted parts.
  std::string out;
  // Tells whether a quoted part is open at this point of the output. For "It's", CR, LF, "OK" the
  // result is 'It''s'#13#10'OK', which Pascal reads as one string.
  bool open = false;
  for (unsigned char c : text) {
    if (c < 32) {
      if (open)
        out += '\'';
      open = false;
      out += "#" + std::to_string(c);
      continue;
    }
    if (!open)
      out += '\'';
    open = true;
    out += static_cast<char>(c);
    if (c == '\'')
      out += '\'';
  }
  if (open)
    out += '\'';
  // No input byte means no output so far, yet an expression needs an operand, hence the empty
  // literal.
  return out.empty() ? "''" : out;
}

// Writes a long text as a sum of literals, one per line, starting on a line of its own. 600 bytes
// give pieces of 250, 250 and 100. Exactly 250 stay in one piece. The count is of source bytes, so
// doubled quotes can make a written literal longer than 250.
std::string SplitPascalLiteral(std::string_view text) {
  constexpr size_t Piece = 250;
  std::string out = "\r\n";
  while (text.size() > Piece) {
    out += PascalLiteral(text.substr(0, Piece)) + "+\r\n";
    text.remove_prefix(Piece);
  }
  return out + PascalLiteral(text);
}

// Brings a web or named colour to the decimal number of a Windows colour, which has red in the low
// byte. "#FF8000" has red 255, green 128 and blue 0, so it becomes 255 + 128 * 256 = "33023";
// "clRed" becomes "255". A text in neither form is returned unchanged.
std::string BackgroundColorText(const std::string &text) {
  // Has to come before the test for "#", which a theme colour also starts with.
  if (StartsWithText(text, "#Theme#"))
    return text;
  if (!text.empty() && text[0] == '#') {
    char *end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    // Exactly six hexadecimal digits are converted. A shorter form such as "#FFF" is passed on as
    // it is.
    if (text.size() == 7 && end && *end == '\0') {
      const unsigned long red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
      return std::to_string(red | green << 8 | blue << 16);
    }
    return text;
  }
  if (StartsWithText(text, "cl"))
    for (const auto &[name, value] : ColorNames)
      if (SameText(text, name))
        return std::to_string(value);
  return text;
}

// An explicit base URL wins. Otherwise the kind of application decides; for a project "Shop" the
// plug-ins get "/shop" and the IIS one "/shop/shop.dll". With PluginUsesSubdomain the Bravel
// plug-in gets an empty base. A stand-alone application reaches the last return, where BaseURL is
// known to be empty.
std::string CatalogBaseURL(const TCatalogInput &input) {
  if (!input.BaseURL.empty())
    return input.BaseURL;
  std::string name = input.ProjectName;
  for (char &c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto option = input.Options.find("PluginUsesSubdomain");
  const bool subdomain = option != input.Options.end() && (option->second == "1" || SameText(option->second, "true"));
  switch (input.VappType) {
  case runtime::TVappType::wvBravelPlugIn: return subdomain ? std::string() : "/" + name;
  case runtime::TVappType::wvIISPlugIn: return "/" + name + "/" + name + ".dll";
  case runtime::TVappType::wvApachePlugIn: return "/" + name;
  case runtime::TVappType::wvStandAlone: break;
  }
  return input.BaseURL;
}

// Makes a random GUID in the usual braced text form, 38 characters long, with groups of 8, 4, 4, 4
// and 12 digits.
std::string NewGuidText() {
  std::random_device device;
  std::mt19937_64 random((uint64_t(device()) << 32) ^ device());
  uint8_t bytes[16];
  for (uint8_t &byte : bytes)
    byte = static_cast<uint8_t>(random());
  // The fixed bits of a random (version 4) GUID: the high half of byte 6 is 4, and the top two
  // bits of byte 8 are 10. The other 122 bits stay random.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  static const char *Hex = "0123456789ABCDEF";
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    text += Hex[bytes[i] >> 4];
    text += Hex[bytes[i] & 0x0F];
  }
  return text + "}";
}

namespace {

// Reads typed values out of the option texts. It keeps a reference to the map, so it must not
// outlive the input it was made from.
class TOptions {
public:
  explicit TOptions(const TCatalogOptions &options) : FOptions(options) {}
  // The fallback is for an absent option; one that is present but empty gives the empty text.
  std::string Text(const char *name, const char *fallback = "") const {
    const auto found = FOptions.find(name);
    return found == FOptions.end() ? std::string(fallback) : found->second;
  }
  // An absent option and one that is not an integer both give the fallback, so an HTTPPort of
  // "80a" ends up as 9119.
  int32_t Int(const char *name, int32_t fallback = 0) const {
    const std::string text = Text(name);
    return IsInteger(text) ? static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)) : fallback;
  }
  // The fallback applies only when the option is absent. A value that is present but is not one of
  // the accepted words counts as false, whatever the fallback.
  bool Flag(const char *name, bool fallback = false) const {
    const auto found = FOptions.find(name);
    if (found == FOptions.end())
      return fallback;
    return found->second == "1" || SameText(found->second, "true") || SameText(found->second, "yes");
  }

private:
  const TCatalogOptions &FOptions;
};

} // namespace

// Fills the record of the application's global settings from the input and its options. Nothing is
// written here; WriteCatalogResources encodes the result.
runtime::TGlobalRecord TCatalogGenerator::GlobalRecord() const {
  const TOptions o(FInput.Options);
  runtime::TGlobalRecord record;
  runtime::TGlobalSettings &g = record.Settings;
  g.Title = FInput.Title;
  g.VappBrowserCharSet = o.Text("BrowserCharSet");
  g.VappType = FInput.VappType;
  // Without a database address the connector keeps default values apart from its database name,
  // which is the project's name with ".Bvd" when there is a database and empty when there is none.
  g.Connector = {};
  g.Connector.DBName = FInput.HasDatabase ? FInput.ProjectName + ".Bvd" : std::string();
  g.HasDatabaseAddress = FInput.HasDatabase && FInput.HasDatabaseAddress;
  if (g.HasDatabaseAddress) {
    runtime::TConnectorSettings &c = g.Connector;
    const runtime::TConnectorSettings &a = FInput.Address;
    c.DBDriverID = a.DBDriverID;
    c.DBUserID = a.DBUserID;
    // The password keeps its place and stays empty: the built application
    // reads it from its own settings file.
    c.DBPassword.clear();
    c.DBConnectionString = a.DBConnectionString;
    c.DBNeedToSetDir = a.DBNeedToSetDir;
    c.DBIdentifierLeftQuote = a.DBIdentifierLeftQuote;
    c.DBIdentifierRightQuote = a.DBIdentifierLeftQuote;
    c.DBParameterLeftQuote = a.DBParameterLeftQuote;
    c.DBParameterRightQuote = a.DBParameterRightQuote;
    c.DBCharSet = a.DBCharSet;
  }
  // An option names a page, while the record wants the address it is reached by. A page with that
  // name and at least one URL gives its first URL; otherwise the option's own text is kept, so an
  // option that already holds a URL passes through.
  auto pageOption = [&](const char *name) {
    const std::string item = o.Text(name);
    for (const runtime::TPageData &page : FInput.Pages)
      if (SameText(page.Name, item) && !page.URLs.empty())
        return page.URLs.front();
    return item;
  };
  g.MainFormName = pageOption("MainFormName");
  g.DefaultiPhonePage = pageOption("DefaultiPhonePage");
  g.DefaultiPadPage = pageOption("DefaultiPadPage");
  g.DefaultMobilePage = pageOption("DefaultMobilePage");
  g.UseFormAsDefaultPage = o.Flag("UseFormAsDefaultPage");
  g.UseIPhonePage = o.Flag("UseIPhonePage");
  g.UseIPadPage = o.Flag("UseIPadPage");
  g.UseMobilePage = o.Flag("UseMobilePage");
  g.EncryptDataInTransit = o.Flag("EncryptDataInTransit");
  g.LogoutIfIdle = o.Flag("LogoutIfIdle");
  g.UseCompression = o.Flag("UseCompression");
  g.PackageResources = o.Flag("PackageResources");
  // Keeps the file name alone, so no folder of the building machine gets into the record.
  g.CertificateFile = FileNamePart(o.Text("CertificateFile", "BravelDefaultCert.Pem"));
  g.CertificateKeyFile = FileNamePart(o.Text("CertificateKeyFile", "BravelDefaultKey.Pem"));
  g.IdleTimeBeforeLogout = o.Int("IdleTimeBeforeLogout");
  g.HTTPPort = o.Int("HTTPPort", 9119);
  g.HTTPSPort = o.Int("HTTPSPort");
  g.Background = FInput.Background;
  // Must follow the copy of the whole background, which would otherwise bring back the unconverted
  // colour.
  g.Background.Color = BackgroundColorText(FInput.Background.Color);
  g.WebPageAlignment = o.Int("WebPageAlignment");
  g.LogStartupSteps = o.Flag("LogStartupSteps");
  g.PageMarginsLeft = o.Int("PageMarginsLeft");
  g.PageMarginsTop = o.Int("PageMarginsTop");
  g.PageMarginsRight = o.Int("PageMarginsRight");
  g.PageMarginsBottom = o.Int("PageMarginsBottom");
  g.IE6Support = o.Flag("IE6Support");
  record.MIMETypes = FInput.MIMETypes;
  g.BaseURL = CatalogBaseURL(FInput);
  g.ThemeName = FInput.ThemeName;
  for (const std::string &header : FInput.HTMLHeaders)
    if (!header.empty())
      record.HTMLHeaders.push_back(header);
  g.ProductVersion = "Bravel WQ " + FInput.Version;
  g.UseBVD = o.Flag("UseBVD");
  g.IncludeVersionInfo = o.Flag("IncludeVersionInfo");
  // With version information off, the numbers are zero even if the options still hold some.
  g.VersionMajor = g.VersionMinor = g.VersionRelease = g.VersionBuild = 0;
  if (g.IncludeVersionInfo) {
    g.VersionMajor = o.Int("VersionMajor");
    g.VersionMinor = o.Int("VersionMinor");
    g.VersionRelease = o.Int("VersionRelease");
    g.VersionBuild = o.Int("VersionBuild");
  }
  return record;
}

// Writes the records that do not depend on documents, pages or tables: identity, global settings,
// theme and locales, and the document templates as XML resources.
void TCatalogGenerator::WriteCatalogResources() {
  // The GUID is new on each call, so two runs over the same input still differ in this record.
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodeVappGUID(NewGuidText()),
                       runtime::records::VappGUID);
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodeGlobal(GlobalRecord()),
                       runtime::records::GlobalCatalog);
  // The record is written without a theme as well, then with an empty list.
  std::vector<runtime::TThemeData> themes;
  if (FInput.HasTheme)
    themes.push_back({FInput.ThemeName, FInput.ThemeValues});
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodeThemes(themes), runtime::records::ThemeData);
  std::vector<std::string> locales;
  std::error_code error;
  // The overloads that take an error code are used here, so a missing locales folder means no
  // locales rather than an exception.
  if (!FInput.LocalesFolder.empty() && fs::is_directory(FInput.LocalesFolder, error)) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(FInput.LocalesFolder, error))
      if (entry.is_regular_file(error) && SameText(entry.path().extension().string(), ".xml"))
        files.push_back(entry.path());
    // A directory is listed in no particular order; sorting makes the resources and the list of
    // locales come out the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
      // The resource keeps the extension and the list does not: "de.xml" is added as "de.xml" and
      // listed as "de".
      FResources.AddFile(TVappResourceKind::rkData, false, file.filename().string(), file.string());
      locales.push_back(file.stem().string());
    }
  }
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodeTextList(locales), runtime::records::Locales);
  for (const auto &[name, design] : FInput.DocumentTemplates)
    FResources.AddStream(TVappResourceKind::rkData, false, design, name + ".xml");
  // The default locale's text, when it is installed.
  const std::string defaultLocale = TOptions(FInput.Options).Text("DefaultLocale");
  if (!defaultLocale.empty()) {
    // A set of locales given with the input takes the place of the global one. If the default
    // locale is not in the set, no DefaultLocale.xml is added and nothing is reported.
    const foundation::TLocales &installed = FInput.InstalledLocales ? *FInput.InstalledLocales : foundation::Locales();
    if (foundation::TLocaleInfo *locale = foundation::FindLocale(installed, defaultLocale)) {
      rtl::TMemoryStream stream;
      foundation::SaveLocaleToStream(*locale, stream);
      FResources.AddStream(TVappResourceKind::rkData, false,
                           std::string(stream.Bytes()),
                           "DefaultLocale.xml");
    }
  }
}

// Returns the table's record as it is to be encoded, derived on a copy. Types 19 to 24 are the
// media types: 19, 21 and 23 keep their content in the database, while 20, 22 and 24 are linked
// and go on naming a folder.
runtime::TTableData TCatalogGenerator::TableRecordOf(const TCatalogTable &table) const {
  runtime::TTableData data = table.Data;
  for (TDBFieldInfo &field : data.Fields) {
    field.HasMediaSettings = field.DataType >= 19 && field.DataType <= 24;
    if (!field.HasMediaSettings)
      continue;
    field.StoredInDatabase = field.DataType == 19 || field.DataType == 21 || field.DataType == 23;
    // Content held in the database needs no folder, so one left from an earlier setting is not
    // passed on.
    if (field.StoredInDatabase)
      field.BlobFolder.clear();
  }
  // Rebuilt from the fields: a table of kind 1 gets one entry per field with that field's
  // FifthText, and other tables end up with none.
  data.ParameterDefaults.clear();
  if (table.KindField == 1)
    for (const TDBFieldInfo &field : data.Fields)
      data.ParameterDefaults.emplace_back(field.Name, field.FifthText);
  return data;
}

// Treats media fields as TableRecordOf does. It also decides which key fields the record names:
// those given with the query or, if there are none, the field BRN$GUID when the query has one.
runtime::TQueryData TCatalogGenerator::QueryRecordOf(const TCatalogQuery &query) const {
  runtime::TQueryData data = query.Data;
  for (TDBFieldInfo &field : data.Fields) {
    field.HasMediaSettings = field.DataType >= 19 && field.DataType <= 24;
    if (field.HasMediaSettings && (field.DataType == 19 || field.DataType == 21 || field.DataType == 23)) {
      field.StoredInDatabase = true;
      field.BlobFolder.clear();
    } else if (field.HasMediaSettings) {
      field.StoredInDatabase = false;
    }
  }
  data.QueryFlag = query.KindField == 2;
  data.FurtherTexts = query.KeyFields;
  if (data.FurtherTexts.empty())
    for (const TDBFieldInfo &field : data.Fields)
      if (SameText(field.Name, "BRN$GUID"))
        data.FurtherTexts.push_back(field.Name);
  return data;
}

// Encodes each table and query, taking unchanged ones from the cache, and writes them as one
// catalog record. Tables of kind 1 also get a resource holding their rows.
void TCatalogGenerator::WriteTableCatalog() {
  std::vector<std::string> tables, queries;
  // Runs make only when it has to: with no cache, on a first use, or when the change time differs
  // from the cached one. Indexing the cache creates a missing entry, whose empty Record forces the
  // encoding.
  auto cached = [this](const std::string &key, double changeTime, auto make) {
    if (!FCache)
      return make();
    TCatalogCacheEntry &entry = (*FCache)[key];
    if (entry.ChangeTime != changeTime || entry.Record.empty()) {
      entry.Record = make();
      entry.ChangeTime = changeTime;
    }
    return entry.Record;
  };
  for (const TCatalogTable &table : FInput.Tables) {
    Check();
    // The prefixes "T:" and "Q:" keep a table and a query of the same name apart in the one cache.
    const std::string key = "T:" + table.Data.Name;
    // Has to be worked out before cached() runs. That call stores the new change time, after which
    // a changed table would look fresh and its old rows would be written again.
    const bool stale = !FCache || (*FCache)[key].ChangeTime != table.ChangeTime;
    tables.push_back(cached(key, table.ChangeTime,
                            [&] { return runtime::EncodeTableItem(TableRecordOf(table)); }));
    // A table of kind 1 carries its rows as XML, kept with its record.
    if (table.KindField != 1)
      continue;
    std::string xml;
    if (FCache) {
      TCatalogCacheEntry &entry = (*FCache)[key];
      // An entry can have a current record and still lack XML, for instance when the table was not
      // of kind 1 on the earlier run, so emptiness is tested as well as age.
      if (entry.XML.empty() || stale)
        entry.XML = TableXML(table);
      xml = entry.XML;
    } else {
      xml = TableXML(table);
    }
    FResources.AddStream(TVappResourceKind::rkData, false, xml, table.Data.Name + ".xml");
  }
  for (const TCatalogQuery &query : FInput.Queries) {
    Check();
    queries.push_back(cached("Q:" + query.Data.Name, query.ChangeTime,
                             [&] { return runtime::EncodeQueryItem(QueryRecordOf(query)); }));
  }
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodeTableCatalog(tables, queries),
                       runtime::records::TableCatalog);
}

// Gives each row a Record element holding one element per field. A table without rows gives a
// Recordset with nothing in it, so the stored text is never empty.
std::string TCatalogGenerator::TableXML(const TCatalogTable &table) {
  std::string out = std::string(XMLHead) + "<Recordset>";
  for (const std::vector<std::string> &row : table.Rows)
    out += "<Record>" + RowFields(table, row) + "</Record>";
  return out + "</Recordset>";
}

// Writes ready-made SOAP answers for published tables, so that their data can be served from fixed
// files. Each table gets two: the answer to Get with its rows, and the answer to Update, which is
// always a fault.
void TCatalogGenerator::WriteXMLDatasets() {
  const std::string failure = "XML Datasets can be used only in readonly mode";
  for (const TCatalogTable &table : FInput.Tables) {
    Check();
    if (!table.Published)
      continue;
    // The element names are made fit for XML, while the resource names keep the table's own:
    // "Order Lines" gives the element GetOrder_LinesResponse in the resource "GetOrder Lines.xml".
    const std::string name = XMLName(table.Data.Name);
    std::string get = std::string(XMLHead) + SoapOpen + "<Get" + name + "Response><DataPage>";
    // All rows go into a single data page, each marked as unchanged, and the row count follows
    // after the page.
    for (const std::vector<std::string> &row : table.Rows)
      get += "<item><Status>dbsUnChanged</Status><UpdateStatus>dusUnchanged</UpdateStatus>" + RowFields(table, row) +
             "</item>";
    get += "</DataPage><RecordCount>" + std::to_string(table.Rows.size()) + "</RecordCount></Get" + name +
           "Response>" + SoapClose;
    const std::string update = std::string(XMLHead) + SoapOpen + "<Update" + name + "Response><Fault><FaultCode>" +
                               "UpdateFailed</FaultCode><FaultString>" + failure + "</FaultString><FaultDetail>" +
                               failure + "</FaultDetail></Fault></Update" + name + "Response>" + SoapClose;
    FResources.AddStream(TVappResourceKind::rkData, false, get, "Get" + table.Data.Name + ".xml");
    FResources.AddStream(TVappResourceKind::rkData, false, update, "Update" + table.Data.Name + ".xml");
  }
}

void TCatalogGenerator::WriteDocumentCatalog() {
  // A copy, because the steps below rewrite the documents and FInput must keep what the project
  // said.
  std::vector<runtime::TWebDocumentData> documents = FInput.Documents;
  for (runtime::TWebDocumentData &document : documents) {
    Check();
    document.DescriptionName = document.Name + ".bvrep";
    // A document that forbids server caching loses its refresh frequency and gets a fixed browser
    // cache style, whatever was stored for it.
    if (!document.AllowServerCaching) {
      document.ServerCacheFreq = 0;
      document.BrowserCacheStyle = runtime::CacheStyleFromStored(1);
    }
    // Every level is written, a level without a group as an empty one.
    for (runtime::TDocumentGroupData &group : document.Groups) {
      // The reset comes before Present is set: a group that is not in use may still hold old
      // settings, and they would otherwise be written as if they counted.
      if (!group.Present)
        group = {};
      group.Present = true;
    }
  }
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodeDocuments(documents),
                       runtime::records::DocumentCatalog);
}

void TCatalogGenerator::WritePageCatalog() {
  std::vector<runtime::TPageData> pages = FInput.Pages;
  for (runtime::TPageData &page : pages) {
    // The record identifies a page by its first URL; a page without URLs keeps its own name.
    if (!page.URLs.empty())
      page.Name = page.URLs.front();
    // Parameters belong to URLs by position, so both lists get the same length: missing ones are
    // added empty and surplus ones dropped.
    page.URLParams.resize(page.URLs.size());
    // Patterns and subforms are left out of the record, which is another reason for working on a
    // copy.
    page.Patterns.clear();
    page.Subforms.clear();
  }
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodePages(pages), runtime::records::PageCatalog);
}

// Unlike the theme and locale lists, this record is left out altogether when there are no
// packages.
void TCatalogGenerator::WritePackagesConfig() {
  if (FInput.Packages.empty())
    return;
  std::vector<runtime::TPackageConfig> packages;
  for (const TCatalogPackage &package : FInput.Packages)
    packages.push_back({package.QualifiedName, package.Settings, {}});
  FResources.AddStream(TVappResourceKind::rkData, false, runtime::EncodePackages(packages),
                       runtime::records::PackagesConfig);
}

// Describes the units for the module catalog in the order given, passing over null entries,
// external and framework units and the main unit.
std::vector<runtime::TModuleData> DescribedModules(const std::vector<model::TUnit *> &units) {
  std::vector<runtime::TModuleData> described;
  for (model::TUnit *unit : units) {
    if (!unit || unit->IsExternal() || unit->IsFrameworkUnit() || unit->IsMainUnit())
      continue;
    runtime::TModuleData module;
    module.FirstText = unit->GetItemDescription();
    module.Name = unit->GetName();
    module.Include = unit->GetModuleMode() == 1;
    // Forms, web methods and widgets have kinds 1, 2 and 3; the other kinds named below share 0.
    // There is no default branch, so the compiler can point out a newly added kind.
    switch (static_cast<model::TUnitItemKind>(unit->GetItemKind())) {
    case model::TUnitItemKind::Form: module.Kind = 1; break;
    case model::TUnitItemKind::WebMethod: module.Kind = 2; break;
    case model::TUnitItemKind::Widget: module.Kind = 3; break;
    case model::TUnitItemKind::Table:
    case model::TUnitItemKind::Query:
    case model::TUnitItemKind::Report:
    case model::TUnitItemKind::Module:
    case model::TUnitItemKind::Project:
    case model::TUnitItemKind::Generic:
    case model::TUnitItemKind::Page: module.Kind = 0; break;
    }
    // Set for a unit of kind Module that is not a loose file.
    module.Flag = unit->GetItemKind() == uint8_t(model::TUnitItemKind::Module) && !unit->IsLooseFile();
    described.push_back(std::move(module));
  }
  return described;
}

// Puts the script itself in front of the described units and encodes them together.
std::string ModuleCatalogRecord(const std::string &scriptFileName, const std::vector<runtime::TModuleData> &units) {
  std::vector<runtime::TModuleData> modules;
  runtime::TModuleData script;
  script.Name = fs::path(scriptFileName).filename().string();
  // Cuts at the first dot, not the last, so "out/Shop.min.js" becomes "Shop". A name without a dot
  // is kept whole.
  script.Name = script.Name.substr(0, script.Name.find('.'));
  script.Include = true;
  modules.push_back(std::move(script));
  modules.insert(modules.end(), units.begin(), units.end());
  return runtime::EncodeModules(modules);
}

// Adds the catalog records to the resources, in this order. WriteXMLDatasets is not among them and
// has to be called on its own where its answers are wanted.
void TCatalogGenerator::WriteAll() {
  WriteCatalogResources();
  WriteDocumentCatalog();
  WritePageCatalog();
  WriteTableCatalog();
  WritePackagesConfig();
}

namespace {

// The connectors the application's run time can open: the Firebird and
// ODBC ones and those a package's unit brings.
bool IsServedConnector(const TCatalogConnector &connector) {
  // The two class names are compared exactly. Any other class counts as served once a unit is
  // named for it, because ConnectorsUnit then adds that unit to the uses clause.
  return connector.ClassName == "TIBOServiceConnector" || connector.ClassName == "TODBCServiceConnector" ||
         !connector.UnitName.empty();
}

} // namespace

// Decides in WriteUnits whether the connectors' unit is kept or removed.
bool TCatalogGenerator::HasServedConnectors() const {
  return std::any_of(FInput.Connectors.begin(), FInput.Connectors.end(), IsServedConnector);
}

// Generates the unit that creates the connector types and connectors at start. Connector.Type is
// an index into ConnectorTypes, and going through the types puts each connector after the SCT
// object it refers to.
std::string TCatalogGenerator::ConnectorsUnit() const {
  TUnitText u;
  u << "Unit SystemCatalogConnectors;" << "" << "Interface" << "" << "Procedure LoadConnectorsCatlogData;" << ""
    << "Implementation" << "" << "Uses" << "   _SystemServer," << "   _SystemClasses," << "   _SystemConnectors,"
    << "   _SystemConnectorsODBC," << "   _SystemConnectorsIBO," << "   _SystemConnectorsCustom,";
  std::vector<std::string> units;
  for (size_t type = 0; type < FInput.ConnectorTypes.size(); ++type)
    for (const TCatalogConnector &connector : FInput.Connectors)
      if (connector.Type == type && !connector.UnitName.empty()) {
        const std::string unit = foundation::MakeSystemName(connector.UnitName);
        // Several connectors can come from one package unit, and a Pascal uses clause must not
        // name a unit twice.
        if (std::none_of(units.begin(), units.end(), [&](const std::string &u) { return SameText(u, unit); }))
          units.push_back(unit);
      }
  // Each line can end in a comma because two fixed units always follow and close the clause.
  for (const std::string &unit : units)
    u << "   _" + unit + ",";
  u << "   _SystemCatalog," << "   rtcatalog;" << "";
  u << "Procedure LoadConnectorsCatlogData;" << "Var" << "    SC  : TServiceConnector;"
    << "    SCT : TServiceConnectorType;" << "Begin";
  for (size_t type = 0; type < FInput.ConnectorTypes.size(); ++type) {
    const TCatalogConnectorType &t = FInput.ConnectorTypes[type];
    const auto ofType = [&](const TCatalogConnector &c) { return c.Type == type && IsServedConnector(c); };
    // A connector the run time cannot open is left out of the unit, and the warning, where a
    // receiver is set, is the sole trace of it.
    for (const TCatalogConnector &c : FInput.Connectors)
      if (c.Type == type && !IsServedConnector(c) && FWarning)
        FWarning(rtl::Format(messages::ConnectorNotServed, c.ReadableID, t.DisplayName));
    // A type with no served connector gets no object, so the application does not list an empty
    // type.
    if (std::none_of(FInput.Connectors.begin(), FInput.Connectors.end(), ofType))
      continue;
    u << "    SCT := " + t.ClassName + ".Create;";
    u << "    SCT.DisplayName      := " + PascalLiteral(t.DisplayName) + ";";
    u << "    SCT.ConnectorTypeID  := " + PascalLiteral(t.TypeID) + ";";
    u << std::string("    SCT.MultiInstance    := ") + (t.MultiInstance ? "True" : "False") + ";";
    u << "    _SystemCatalog.Catalog.ServiceConnectorTypes.Add(SCT);";
    for (const TCatalogConnector &c : FInput.Connectors) {
      if (!ofType(c))
        continue;
      u << "    SC := " + c.ClassName + ".Create;" << "    SC.ConnectorType := SCT;";
      u << "    SC.ConnectorID   := " + PascalLiteral(c.ID) + ";";
      u << "    SC.ReadableID    := " + PascalLiteral(c.ReadableID) + ";";
      u << "    SC.DisplayName   := " + PascalLiteral(c.DisplayName) + ";";
      if (c.IsDatabase) {
        const std::string p = "    TDatabaseServiceConnector(SC).";
        // The first and last characters of the setting: "[]" gives "[" and "]", and a single
        // character serves on both sides.
        const std::string left = c.IdentifierQuotes.empty() ? std::string() : c.IdentifierQuotes.substr(0, 1);
        const std::string right = c.IdentifierQuotes.empty() ? std::string() : c.IdentifierQuotes.substr(c.IdentifierQuotes.size() - 1);
        u << p + "DBDriverID             := " + PascalLiteral(c.DriverID) + ";";
        u << p + "DBName                 := " + PascalLiteral(c.DBName) + ";";
        u << p + "DBLocation             := " + PascalLiteral(c.Location) + ";";
        u << p + "DBUserID               := " + PascalLiteral(c.UserName) + ";";
        // Never the password: the application reads it from its settings.
        u << p + "DBPassword             := '';";
        // A connection string can be long, so it is split over several lines; the other values are
        // written as one literal.
        u << p + "DBConnectionString     := " + SplitPascalLiteral(c.ConnectionString) + ";";
        u << p + "DBNeedToSetDir         := " + (c.NeedToSetDir ? "True" : "False") + ";";
        u << p + "DBIdentifierLeftQuote  := " + PascalLiteral(left) + ";";
        u << p + "DBIdentifierRightQuote := " + PascalLiteral(right) + ";";
        u << p + "DBParameterLeftQuote   := " + PascalLiteral(c.ParameterLeftQuote) + ";";
        u << p + "DBParameterRightQuote  := " + PascalLiteral(c.ParameterRightQuote) + ";";
        u << p + "DBCharSet              := " + PascalLiteral(c.CharSet) + ";";
      }
      // The run time's catalog takes it over (and its password from the
      // application's settings).
      u << "    _SystemCatalog.Catalog.ServiceConnectors.Add(SC);";
    }
    u << "";
  }
  // The catalog's load calls it once it has read the resource file.
  u << "End;" << "" << "Initialization" << "     ConnectorsCatalogLoader := LoadConnectorsCatlogData;" << ""
    << "End.";
  return u.Text();
}

namespace {

// A unit name as a uses clause or a class reference writes it: quoted with
// double quotes when it holds a character a plain name cannot.
std::string QuotedUnitName(const std::string &name) {
  return name.find_first_of(" $-.~") == std::string::npos ? name : "\"" + name + "\"";
}

} // namespace

namespace {

// Names the browser catalog unit writes for the catalog's codes.
constexpr const char *LookupKindNames[] = {"frkNone", "frkRelationship", "frkLookup"};
// Indexed by a field's DataType, so the order is part of the meaning. The names at 19 to 24 are
// the media types that TableRecordOf tests by number; inserting a name in the middle would shift
// them.
constexpr const char *GenericTypeNames[] = {
    "gdtYesNo",         "gdtText",           "gdtInteger",           "gdtSmallInt",         "gdtBigInt",
    "gdtSingle",        "gdtDouble",         "gdtFixedDecimal",      "gdtCurrency",         "gdtDate",
    "gdtTimeStamp",     "gdtTime",           "gdtTimeStampFloat",    "gdtTimeFloat",        "gdtHyperLink",
    "gdtAutoNumberGUIDString", "gdtAutoNumberInt", "gdtMemo",        "gdtBlob",             "gdtPicture",
    "gdtLinkedPicture", "gdtMultiMedia",     "gdtLinkedMultiMedia",  "gdtDocument",         "gdtLinkedDocument",
    "gdtManualGUIDString", "gdtAutoNumberGUIDOctets", "gdtManualGUIDOctets"};
constexpr const char *PageAlignmentNames[] = {"paLeft", "paRight", "paCenter", "paStretched", "paHStretched"};

// A code outside the table gives the first name, so the unit still compiles when the input holds
// an unknown code. The sign is tested before the cast, which would turn a negative code into a
// huge index.
template <size_t N> const char *NameOf(const char *const (&names)[N], int code) {
  return code >= 0 && size_t(code) < N ? names[code] : names[0];
}

// The fields and parameters of a table or query: "Data.AddField(...)" per
// field, then "Data.Parameters.Add('name=default')" per parameter.
void WriteCatalogFields(TUnitText &u, const std::string &variable, const runtime::TTableData &data,
                        bool parameters) {
  // Each field becomes one AddField call with its name, lookup kind, related table, key and
  // display fields, and type name. Texts go through PascalLiteral, so a quote in a name cannot
  // break the line.
  for (const runtime::TDBFieldInfo &field : data.Fields)
    u << "    " + variable + ".AddField(" + PascalLiteral(field.Name) + "," +
             NameOf(LookupKindNames, field.IsRelation) + "," + PascalLiteral(field.RelatedTable) + "," +
             PascalLiteral(field.RelatedKeyField) + "," + PascalLiteral(field.RelatedDisplayField) + "," +
             NameOf(GenericTypeNames, field.DataType) + ");";
  if (parameters)
    for (const auto &[name, value] : data.ParameterDefaults)
      u << "     " + variable + ".Parameters.Add(" + PascalLiteral(name + "=" + value) + ");";
}

// Must make the same change as RecordFieldsFunction does to its function name: "Order Lines" is
// registered as @CreateOrder_LinesRecordFields, and that function has to exist under exactly this
// name.
std::string ScriptName(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// The packages' settings as the script's object: each package by its
// qualified name, with its settings or null.
std::string PackagesObject(const std::vector<TCatalogPackage> &packages) {
  // A package "A" with the setting k = v and a package "B" without settings give {"A":{"k":"v"},
  // "B":null}. The literals go through InComment because the object is placed inside a (*! *)
  // block.
  std::string text = "{";
  for (size_t i = 0; i < packages.size(); ++i) {
    const TCatalogPackage &package = packages[i];
    text += (i ? ", " : "") + InComment(JsDoubleQuoted(package.QualifiedName)) + ":";
    if (package.Settings.empty()) {
      text += "null";
      continue;
    }
    text += "{";
    for (size_t s = 0; s < package.Settings.size(); ++s)
      text += (s ? ", " : "") + InComment(JsDoubleQuoted(package.Settings[s].first)) + ":" +
              InComment(JsDoubleQuoted(package.Settings[s].second));
    text += "}";
  }
  return text + "}";
}

} // namespace

// Builds the catalog unit of the browser programme: factories for forms and web methods, loaders
// for tables, queries, settings and pages, and a function per data source that makes a new record.
// The unit's initialization installs the factories and then calls the loaders.
std::string BrowserCatalogUnit(const TBrowserCatalogInput &input,
                               const std::function<void(const std::string &)> &warning) {
  // Takes the place of a missing catalog, so the unit is complete, with empty loaders, even
  // without one.
  static const TCatalogInput NoCatalog;
  const TCatalogInput &catalog = input.Catalog ? *input.Catalog : NoCatalog;
  TUnitText u;
  u << "Unit SystemCatalogBrowser;" << "" << "Interface" << "" << "Implementation" << "";
  std::vector<std::string> uses = {"SystemUtilities", "SystemClasses", "SystemWebMethod",
                                   "SystemControls",  "SystemForm",    "SystemCatalog"};
  // Collects the uses clause in order of first appearance and drops empty and repeated names. The
  // fixed names above mean the list is never empty, so the line that ends in a semicolon is always
  // written.
  auto use = [&](const std::string &name) {
    if (!name.empty() && std::none_of(uses.begin(), uses.end(), [&](const std::string &u) { return SameText(u, name); }))
      uses.push_back(name);
  };
  for (const auto &[unit, formClass] : input.FormUnits)
    use(unit);
  for (const std::string &unit : input.WebMethodUnits)
    use(unit);
  for (const std::string &form : input.ServerForms)
    use(form);
  u << "Uses";
  for (size_t i = 0; i < uses.size(); ++i)
    u << "    " + QuotedUnitName(uses[i]) + (i + 1 == uses.size() ? ";" : ",");
  u << "";
  // Ends the chain of "If ... Then ... Else" lines: the last Else needs a statement, and this one
  // gives Nil for an unknown name. With no lines in the chain the same statement stands alone.
  const std::string closing = std::string(62, ' ') + "Result := Nil;";
  u << "Function DoCreateModuleForm(ModuleName : String; InitialParameters : String) : TWebForm;" << "Begin";
  for (const auto &[unit, formClass] : input.FormUnits)
    u << "    If StringsEqual(ModuleName," + PascalLiteral(unit) + ") Then Result := " + QuotedUnitName(formClass) +
             ".Create(InitialParameters) Else";
  u << (input.FormUnits.empty() ? "    Result := Nil;" : closing);
  u << "End;" << "";
  u << "Function DoGetWebMethod(WebMethodName : String; DestroyOnTerminate : Boolean) : WebMethod;" << "Begin";
  // A web method is called through a function named after its unit with "_" added: the unit
  // GetPrice gives GetPrice_(DestroyOnTerminate).
  for (const std::string &unit : input.WebMethodUnits)
    u << "    If StringsEqual(WebMethodName," + PascalLiteral(unit) + ") Then Result := " +
             QuotedUnitName(unit + "_") + "(DestroyOnTerminate) Else";
  u << (input.WebMethodUnits.empty() ? "    Result := Nil;" : closing);
  u << "End;" << "";

  u << "Procedure LoadTablesCatalogData;" << "Var" << "    TableData : TTableData;" << "Begin";
  for (const TCatalogTable &table : catalog.Tables) {
    u << "    TableData := Catalog.AddTableData(" + PascalLiteral(table.Data.Name) + ");";
    // Parameters are written only for tables of kind 1; for queries, further down, always.
    WriteCatalogFields(u, "TableData", table.Data, table.KindField == 1);
  }
  u << "End;" << "";
  u << "Procedure LoadQueriesCatalogData;" << "Var" << "    QueryData : TQueryData;" << "Begin";
  for (const TCatalogQuery &query : catalog.Queries) {
    u << "    QueryData := Catalog.AddQueryData(" + PascalLiteral(query.Data.Name) + ");";
    WriteCatalogFields(u, "QueryData", query.Data, true);
  }
  u << "End;" << "";

  // A data source's new record: its fields' defaults.
  std::vector<std::string> dataSources;
  // Writes the record function of one data source and remembers its name, so that
  // RegisterDataSources covers exactly the functions written here.
  auto recordFields = [&](const runtime::TTableData &data) {
    std::string text = RecordFieldsFunction(data, warning);
    // The function's lines as one text each (the text ends its lines).
    for (size_t start = 0; start < text.size();) {
      // The function text already ends its lines with CR LF and u adds another to each, so the
      // text is taken apart first; passed in whole, it would end with an extra blank line.
      const size_t end = text.find("\r\n", start);
      u << std::string_view(text).substr(start, end - start);
      start = end == std::string::npos ? text.size() : end + 2;
    }
    dataSources.push_back(data.Name);
  };
  for (const TCatalogTable &table : catalog.Tables)
    recordFields(table.Data);
  for (const TCatalogQuery &query : catalog.Queries)
    recordFields(query.Data);
  // Comes after the record functions because it takes their addresses, and Pascal wants a routine
  // declared before it is used.
  u << "Procedure RegisterDataSources;" << "Begin";
  for (const std::string &name : dataSources)
    u << "    Catalog.RegisterDataSource(" + PascalLiteral(name) + ", @Create" + ScriptName(name) +
             "RecordFields);";
  u << "End;" << "";

  // Here an empty option counts as absent and gives the fallback, unlike TOptions::Text, since a
  // number has to stand in the generated line.
  const auto option = [&](const char *name, const char *fallback) {
    const auto found = catalog.Options.find(name);
    return found == catalog.Options.end() || found->second.empty() ? std::string(fallback) : found->second;
  };
  // Reads the number and writes it anew, so "007" becomes "7" and what reaches the Pascal source
  // is plain digits with at most a minus sign. A text that is no integer gives the fallback.
  const auto number = [&](const char *name, const char *fallback) {
    const std::string text = option(name, fallback);
    return IsInteger(text) ? std::to_string(std::strtoll(text.c_str(), nullptr, 10)) : std::string(fallback);
  };
  const std::string packaged = option("PackageResources", "0");
  u << "Procedure LoadGenericItemsCatalogData;" << "Var Cat : TCatalog;" << "Begin" << "    Cat := Catalog;";
  u << "    Cat.HttpPort          := " + number("HTTPPort", "9119") + ";";
  u << "    Cat.HttpsPort         := " + number("HTTPSPort", "0") + ";";
  // The option is an index into PageAlignmentNames: "2" gives paCenter, and a number outside the
  // list gives paLeft.
  u << "    Cat.WebPageAlignment  := " +
           std::string(NameOf(PageAlignmentNames, std::atoi(number("WebPageAlignment", "0").c_str()))) + ";";
  u << "    Cat.PageMarginLeft    := " + number("PageMarginsLeft", "0") + ";";
  u << "    Cat.PageMarginTop     := " + number("PageMarginsTop", "0") + ";";
  u << "    Cat.PageMarginRight   := " + number("PageMarginsRight", "0") + ";";
  u << "    Cat.PageMarginBottom  := " + number("PageMarginsBottom", "0") + ";";
  u << "    Cat.ResourcesPackaged := " + std::string(packaged == "1" || SameText(packaged, "true") ? "True" : "False") +
           ";";
  u << "    Cat.DefaultTheme      := " + PascalLiteral(catalog.ThemeName) + ";";
  for (const std::string &item : input.Items)
    u << "    Cat.AddItemData(" + PascalLiteral(item) + ");";
  u << "End;" << "";

  u << "Procedure LoadPagesCatalogData;" << "Var Cat : TCatalog;" << "Begin" << "    Cat := Catalog;";
  for (const runtime::TPageData &page : catalog.Pages) {
    auto pageInfo = [&](const std::string &url, const std::string &params) {
      u << "    Cat.AddPageInfo(" + PascalLiteral(url) + "," + PascalLiteral(page.Title) + "," +
               PascalLiteral(page.State) + "," + PascalLiteral(params) + ");";
    };
    // The page is first entered under its main address with its general parameters, then once per
    // URL with that URL's own. A page with the URLs "a" and "b" thus gives the entries a, a and b;
    // one without URLs gives a single entry under its name.
    pageInfo(page.URLs.empty() ? page.Name : page.URLs.front(), page.Params);
    for (size_t i = 0; i < page.URLs.size(); ++i)
      pageInfo(page.URLs[i], i < page.URLParams.size() ? page.URLParams[i] : std::string());
  }
  // Runs after the last page has been added, as it works on the pages the catalog holds by then.
  u << "    Cat.ParsePages;" << "End;";
  // Written under the same condition as the assignment in the initialization part, which would
  // otherwise refer to a function that does not exist.
  if (!catalog.Packages.empty())
    u << "" << "Function GetPackagesConfig : TPackagesConfig; Javascript;" << "(*!"
      << "return " + PackagesObject(catalog.Packages) + ";" << "*)";
  u << "" << "Initialization" << "   CreateModuleFormFunction := @DoCreateModuleForm;"
    << "   GetWebMethodFunction     := @DoGetWebMethod;" << "   LoadTablesCatalogData;" << "   LoadQueriesCatalogData;"
    << "   LoadGenericItemsCatalogData;" << "   LoadPagesCatalogData;" << "   RegisterDataSources;";
  if (!catalog.Packages.empty())
    u << "   Catalog.PackagesConfig := GetPackagesConfig;";
  u << "" << "End.";
  return u.Text();
}

// Fixes the published root directory in the program as a constant. The path goes in as a Pascal
// literal, so a quote in a folder name is doubled.
std::string TCatalogGenerator::RootDirectoryUnit() const {
  TUnitText u;
  u << "Unit SystemCatalogRootDirectory;" << "" << "Interface" << ""
    << "Function GetPublishedRootDirectory : String;" << "" << "Implementation" << ""
    << "Function GetPublishedRootDirectory : String;" << "Begin"
    << "    Result := " + PascalLiteral(FInput.RootDirectory) + ";" << "End;" << "" << "End.";
  return u.Text();
}

// Generates the unit that registers the document classes. Each name appears twice, as the unit
// "_Name" in the uses clause and as the call "RegisterName", so both are taken from the same list.
std::string TCatalogGenerator::DocumentUnit() const {
  std::vector<std::string> names;
  // Reports come before forms, each group in the order of the input. Documents listed as having no
  // class are passed over, since there would be no unit to use or routine to call.
  for (bool reports : {true, false})
    for (const runtime::TWebDocumentData &document : FInput.Documents)
      if (document.IsReport == reports &&
          std::none_of(FInput.DocumentsWithoutClass.begin(), FInput.DocumentsWithoutClass.end(),
                       [&](const std::string &name) { return SameText(name, document.Name); }))
        names.push_back(foundation::MakeSystemName(document.Name));
  TUnitText u;
  u << "Unit SystemCatalogDocument;" << "" << "Interface" << "" << "Procedure LoadDocumentsCatalogData;" << ""
    << "Implementation" << "" << "Uses";
  for (const std::string &name : names)
    u << "   _" + name + ",";
  // The servers of forms and reports come with the documents they serve:
  // their units register them with the application as they start, and the
  // page unit finds the documents' templates in the catalog.
  std::vector<std::string> runTime{"rtcatalog"};
  if (!FInput.Documents.empty())
    runTime.push_back("rtpage");
  // Adds the form server only if there is a form and the report server only if there is a report,
  // so the program does not link one it has no use for. Documents without a class count here too.
  for (bool reports : {false, true})
    if (std::any_of(FInput.Documents.begin(), FInput.Documents.end(),
                    [&](const runtime::TWebDocumentData &document) { return document.IsReport == reports; }))
      runTime.push_back(reports ? "rtreportgen" : "rtformgen");
  u << "   _SystemServer," << "   _SystemClasses," << "   _SystemCatalog,";
  for (size_t i = 0; i < runTime.size(); ++i)
    u << "   " + runTime[i] + (i + 1 < runTime.size() ? "," : ";");
  u << "" << "Procedure LoadDocumentsCatalogData;" << "Begin";
  for (const std::string &name : names)
    u << "     Register" + name + ";";
  // The catalog's load calls it once it has read the resource file.
  u << "End;" << "" << "Initialization" << "     DocumentsCatalogLoader := LoadDocumentsCatalogData;" << ""
    << "End.";
  return u.Text();
}

// Brings the generated units on disk up to date and appends to written the names of the files it
// really wrote.
void TCatalogGenerator::WriteUnits(const std::string &folder, std::vector<std::string> &written) const {
  // All three texts are made before the loop, so the warnings about unserved connectors are given
  // even when the connectors' unit is then removed.
  const std::pair<const char *, std::string> units[] = {
      {"systemcatalogconnectors.pas", ConnectorsUnit()},
      {"systemcatalogrootdirectory.pas", RootDirectoryUnit()},
      {"systemcatalogdocument.pas", DocumentUnit()},
  };
  for (const auto &[name, text] : units) {
    const std::string fileName = folder + "/" + name;
    // The program links the connectors' unit only when it has connectors
    // to open: one left by an earlier build goes.
    if (std::string_view(name) == "systemcatalogconnectors.pas" && !HasServedConnectors()) {
      std::error_code ignored;
      // With the error code a file that is not there is no failure, which is the normal case for a
      // project without connectors.
      std::filesystem::remove(fileName, ignored);
      continue;
    }
    try {
      // An unchanged unit is not rewritten, so it keeps its file time and stays out of written. A
      // failed read, as for a file that does not exist yet, falls through to the writing.
      if (rtl::ReadFileBytes(fileName) == text)
        continue;
    } catch (const rtl::Exception &) {
      // Written below.
    }
    rtl::TSaveOptions options;
    options.Flush = false;
    rtl::WriteFileBytes(fileName, text, options);
    written.push_back(fileName);
  }
}

// Gives access to the shared function with the generator's own warning receiver, so ignored
// defaults are reported as its other messages are.
std::string TCatalogGenerator::RecordFieldDefaults(const runtime::TTableData &data) const {
  return RecordFieldsFunction(data, FWarning);
}

// Generates the script function that returns a new record of a data source, with each field at its
// default. An integer field Qty with the default 5 and a text field Note without one give {"Qty" :
// 5, "Note" : ""}.
std::string RecordFieldsFunction(const runtime::TTableData &data, const std::function<void(const std::string &)> &warning) {
  std::string entries;
  for (const TDBFieldInfo &field : data.Fields) {
    const int type = field.DataType;
    std::string value = field.FifthText;
    if (!value.empty()) {
      // Types 2 to 4 are whole numbers and 5 to 8 are numbers with fractions. Their defaults go
      // into the script without quotes, so a text that is no number would break it; such a default
      // is reported and then treated as missing.
      const bool usable = type >= 2 && type <= 4 ? IsInteger(value) : type >= 5 && type <= 8 ? IsNumber(value) : true;
      if (!usable) {
        if (warning)
          warning(rtl::Format(messages::DefaultValueIgnored, data.Name, field.Name));
        value.clear();
      }
    }
    std::string literal;
    if (!value.empty()) {
      std::string lower = value;
      for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // A yes/no field (type 0) is true for "true" in any case or "1", and false for any other
      // text. Types outside 0 and 2 to 8 are written as quoted strings.
      literal = type == 0 ? (lower == "true" || lower == "1" ? "true" : "false")
                : type >= 2 && type <= 8 ? value
                                          : InComment(JsDoubleQuoted(value));
    } else if (SameText(field.Name, "BRN$GUID")) {
      literal = "\"{autogen}\"";
    } else if (type == 0) {
      literal = "false";
    } else if (type == 1) {
      literal = "\"\"";
    } else if (type >= 2 && type <= 8) {
      literal = "0";
    } else {
      literal = "null";
    }
    if (!entries.empty())
      entries += ", ";
    entries += InComment(JsDoubleQuoted(field.Name)) + " : " + literal;
  }
  std::string name = data.Name;
  // ScriptName makes the same replacement for the registration, so the two have to be changed
  // together.
  std::replace(name.begin(), name.end(), ' ', '_');
  TUnitText u;
  // The body stands in a (*! *) block, which is why the field names and quoted defaults went
  // through InComment: a "*)" in one of them would end the block early.
  u << "Function Create" + name + "RecordFields : TJObject; Javascript;" << "(*!" << "return {" + entries + "};"
    << "*)" << "";
  return u.Text();
}

} // namespace bravel::compiler::codegen
