/*
 * Turns a JSON description of an application into the bytes of a resource file. TJsonParser reads
 * the whole text into a tree of TJson values. TFields then wraps one object of that tree at a time
 * and hands out typed members, with a default for an absent one and an exception naming the place
 * for one of the wrong kind. ResourceFileFromJson walks the sections in a fixed order, fills the
 * data structures, encodes them and adds them as records to a TResourceFileWriter. The readers
 * hold references into the tree, so the tree has to outlive them.
 */
#include "runtime/server/ResourceFileWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace bravel::runtime {
namespace {

// A small JSON tree: enough for the application description.
struct TJsonMember;

// One struct serves all kinds of value. Kind says which of the other fields carries meaning; the
// rest keep their defaults. A default-constructed value is therefore a JSON null.
struct TJson {
  enum class TKind { Null, Boolean, Number, String, Array, Object };
  TKind Kind = TKind::Null;
  bool BooleanValue = false;
  double Number = 0;
  std::string Text;
  std::vector<TJson> Items;
  // TJsonMember is still incomplete here, which std::vector permits as long as the type is
  // completed before the vector's members are used. Hence Member() is only declared inside the
  // struct and defined after TJsonMember.
  std::vector<TJsonMember> Members;

  const TJson *Member(std::string_view name) const;
};

// A member of an object (see TMiField for why not a std::pair).
struct TJsonMember {
  // The constructor lets emplace_back build a member in place from a name and a value.
  TJsonMember(std::string name, TJson value) : first(std::move(name)), second(std::move(value)) {}
  std::string first;
  TJson second;
};

// A linear search in source order, so the first of two equal names wins: {"a":1,"a":2} yields 1
// for "a". A null pointer means the name is absent, which differs from a member present with the
// value null.
const TJson *TJson::Member(std::string_view name) const {
  for (const auto &member : Members)
    if (member.first == name)
      return &member.second;
  return nullptr;
}

// Recursive descent over a single position that moves forward only. Value() calls itself for
// nested lists and objects, and failures leave through Fail() as exceptions, so no method has an
// error result to check.
class TJsonParser {
public:
  // Only a view is kept, so the text must stay alive while parsing runs. The finished tree holds
  // its own copies of the strings and no longer depends on it.
  explicit TJsonParser(std::string_view text) : FText(text) {}

  TJson Document() {
    TJson value = Value(0);
    Blanks();
    // Value() stops right after the first complete value. Without this test, input such as {} {}
    // would be accepted and its tail dropped silently.
    if (FPosition != FText.size())
      Fail("text after the JSON value");
    return value;
  }

private:
  // Being noreturn, it lets callers go on as if the tested condition held. The reported byte is
  // the current position, which may already be past the character that caused the failure.
  [[noreturn]] void Fail(const std::string &what) const {
    throw std::runtime_error("JSON description, byte " + std::to_string(FPosition) + ": " + what);
  }
  void Blanks() {
    while (FPosition < FText.size() && (FText[FPosition] == ' ' || FText[FPosition] == '\n' ||
                                        FText[FPosition] == '\r' || FText[FPosition] == '\t'))
      ++FPosition;
  }
  // Skips blanks before comparing, and they stay skipped even when the answer is false. That is
  // harmless between tokens, but inside a string it would lose text, so String() reads its
  // characters directly after the opening quote.
  bool Take(char c) {
    Blanks();
    if (FPosition < FText.size() && FText[FPosition] == c) {
      ++FPosition;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c))
      Fail(std::string("expected '") + c + "'");
  }
  // Does not skip blanks itself; Value() has done so. Near the end of the text substr returns a
  // shorter piece, which compares unequal, so no separate length test is needed.
  bool Word(std::string_view word) {
    if (FText.substr(FPosition, word.size()) != word)
      return false;
    FPosition += word.size();
    return true;
  }
  // The caller passes four hex digits at most, so the code never exceeds 0xFFFF and three bytes
  // suffice. For example 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  static void AppendUtf8(std::string &out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Returns the decoded text without its quotes. Bytes other than the quote and the backslash are
  // copied unchanged, so UTF-8 in the input passes through as it is.
  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      if (FPosition >= FText.size())
        Fail("unterminated string");
      const char c = FText[FPosition++];
      if (c == '"')
        return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash may be the last byte of the text, so the end has to be tested again before the
      // escaped character is read.
      if (FPosition >= FText.size())
        Fail("unterminated escape");
      const char e = FText[FPosition++];
      switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        if (FPosition + 4 > FText.size())
          Fail("short \\u escape");
        const std::string hex(FText.substr(FPosition, 4));
        // Receives the number of characters std::stoul consumed. It stops quietly at the first
        // character that is no hex digit: "12G4" gives used = 2, which the test for 4 below
        // refuses.
        size_t used = 0;
        uint32_t code = 0;
        try {
          code = static_cast<uint32_t>(std::stoul(hex, &used, 16));
        } catch (const std::exception &) {
          // std::stoul throws when there is no digit at all. Resetting the count sends that case
          // to the same Fail() call, so the message carries the byte position.
          used = 0;
        }
        if (used != 4)
          Fail("bad \\u escape");
        FPosition += 4;
        AppendUtf8(out, code);
        break;
      }
      default: out += e; break;
      }
    }
  }
  TJson Value(int depth) {
    // Bounds the recursion, so that deeply nested input ends in an exception rather than
    // exhausting the stack. The outermost value has depth 0; with lists only, 65 may be nested,
    // and an element inside the innermost one fails.
    if (depth > 64)
      Fail("nested too deeply");
    Blanks();
    // Starts as Null, which is why the branch for the word null further down has nothing to set.
    TJson value;
    if (FPosition >= FText.size())
      Fail("value expected");
    const char c = FText[FPosition];
    if (c == '{') {
      value.Kind = TJson::TKind::Object;
      ++FPosition;
      // The empty object is handled apart because the loop below demands a member after the brace
      // and after each comma. For the same reason {"a":1,} fails: String() finds no opening quote.
      if (Take('}'))
        return value;
      do {
        Blanks();
        std::string name = String();
        Expect(':');
        value.Members.emplace_back(std::move(name), Value(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      value.Kind = TJson::TKind::Array;
      ++FPosition;
      if (Take(']'))
        return value;
      // As with objects, a comma must be followed by an element: for [1,] the nested Value() meets
      // the closing bracket and reports that a value is expected.
      do
        value.Items.push_back(Value(depth + 1));
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.Kind = TJson::TKind::String;
      value.Text = String();
    } else if (Word("true") || Word("false")) {
      value.Kind = TJson::TKind::Boolean;
      // Word() has moved the position just past the word, so the last two letters tell which one
      // matched: "ue" for true, "se" for false.
      value.BooleanValue = FText[FPosition - 1] == 'e' && FText[FPosition - 2] == 'u';
    } else if (Word("null")) {
    } else {
      const size_t start = FPosition;
      // Only gathers characters that can occur in a number; the conversion, and the order of sign,
      // point and exponent, are left to std::stod.
      while (FPosition < FText.size() && std::string_view("+-.0123456789eE").find(FText[FPosition]) != std::string_view::npos)
        ++FPosition;
      if (start == FPosition)
        Fail("value expected");
      value.Kind = TJson::TKind::Number;
      value.Number = std::stod(std::string(FText.substr(start, FPosition - start)));
    }
    return value;
  }

  std::string_view FText;
  size_t FPosition = 0;
};

// Reads members of one description object with their defaults.
class TFields {
public:
  // Keeps a reference to the object, so a temporary must not be passed. The message uses FWhere
  // because the parameter has already been moved from by the time the body runs.
  TFields(const TJson &object, std::string where) : FObject(object), FWhere(std::move(where)) {
    if (object.Kind != TJson::TKind::Object)
      throw std::runtime_error(FWhere + ": an object is expected");
  }
  // An absent member and an explicit null both give the fallback, and so they do in the other
  // typed readers. A member of another kind throws, with a path such as "tables.Fields.Name" in
  // the message.
  std::string Text(std::string_view name, std::string_view fallback = "") const {
    const TJson *value = FObject.Member(name);
    if (!value || value->Kind == TJson::TKind::Null)
      return std::string(fallback);
    if (value->Kind != TJson::TKind::String)
      throw std::runtime_error(FWhere + "." + std::string(name) + ": a text is expected");
    return value->Text;
  }
  // JSON numbers are held as double; the cast drops the fraction towards zero, so 2.7 reads as 2.
  int32_t Int(std::string_view name, int32_t fallback = 0) const {
    const TJson *value = FObject.Member(name);
    if (!value || value->Kind == TJson::TKind::Null)
      return fallback;
    if (value->Kind != TJson::TKind::Number)
      throw std::runtime_error(FWhere + "." + std::string(name) + ": a number is expected");
    return static_cast<int32_t>(value->Number);
  }
  bool Flag(std::string_view name, bool fallback = false) const {
    const TJson *value = FObject.Member(name);
    if (!value || value->Kind == TJson::TKind::Null)
      return fallback;
    if (value->Kind != TJson::TKind::Boolean)
      throw std::runtime_error(FWhere + "." + std::string(name) + ": true or false is expected");
    return value->BooleanValue;
  }
  // The list must consist of texts alone: ["a", 1] throws, and a null element is refused as well,
  // although a null in place of the whole list counts as empty.
  std::vector<std::string> Lines(std::string_view name) const {
    std::vector<std::string> lines;
    for (const TJson &item : Items(name)) {
      if (item.Kind != TJson::TKind::String)
        throw std::runtime_error(FWhere + "." + std::string(name) + ": texts are expected");
      lines.push_back(item.Text);
    }
    return lines;
  }
  // Returns a reference into the tree, or to a static empty list, never to something owned by this
  // object. It therefore stays valid after the TFields is gone, as long as the tree lives.
  const std::vector<TJson> &Items(std::string_view name) const {
    static const std::vector<TJson> none;
    const TJson *value = FObject.Member(name);
    if (!value || value->Kind == TJson::TKind::Null)
      return none;
    if (value->Kind != TJson::TKind::Array)
      throw std::runtime_error(FWhere + "." + std::string(name) + ": a list is expected");
    return value->Items;
  }
  const std::string &Where() const { return FWhere; }

private:
  const TJson &FObject;
  std::string FWhere;
};

// Stands in for an absent object, so that reading it yields the defaults. The kind must be set
// explicitly, since a default TJson is Null and the TFields constructor would reject it. Being
// static, it outlives the references taken to it.
const TJson &EmptyObject() {
  static const TJson object = [] {
    TJson value;
    value.Kind = TJson::TKind::Object;
    return value;
  }();
  return object;
}

// A null pointer, meaning an absent member, gives an image made of defaults. A JSON null arrives
// as a valid pointer to a Null value and is refused by TFields. Without the transparency flag,
// that field keeps the value the structure starts with.
void ReadImage(const TJson *image, TBackgroundImageData &out, bool transparency) {
  TFields f(image ? *image : EmptyObject(), "background image");
  out.FileName = f.Text("FileName");
  out.RepeatStyle = f.Text("RepeatStyle", "repeat");
  out.XPos = f.Text("XPos", "Left");
  out.YPos = f.Text("YPos", "Top");
  if (transparency)
    out.Transparency = f.Int("Transparency", 50);
}

// Shared by tables and queries; the owner's path becomes part of the messages, as in
// "queries.Fields".
std::vector<TDBFieldInfo> ReadFields(const TFields &owner) {
  std::vector<TDBFieldInfo> fields;
  for (const TJson &item : owner.Items("Fields")) {
    TFields f(item, owner.Where() + ".Fields");
    TDBFieldInfo field;
    field.Name = f.Text("Name");
    // Falls back to the name read on the line before, so the order of these two matters.
    field.SQLName = f.Text("SQLName", field.Name);
    field.ThirdText = f.Text("ThirdText");
    field.IsKeyField = f.Flag("IsKeyField");
    field.DataType = static_cast<uint8_t>(f.Int("DataType"));
    field.DisplayFormat = f.Text("DisplayFormat");
    field.FifthText = f.Text("FifthText");
    field.IsRelation = static_cast<uint8_t>(f.Int("IsRelation"));
    field.RelatedTable = f.Text("RelatedTable");
    field.RelatedKeyField = f.Text("RelatedKeyField");
    field.RelatedDisplayField = f.Text("RelatedDisplayField");
    field.HasMediaSettings = f.Flag("BlobSettings");
    // The flag comes from the member "BlobSettings". When it is false, the storage and caching
    // members are not looked at, even if the description gives them.
    if (field.HasMediaSettings) {
      field.StoredInDatabase = f.Flag("StoredInDatabase", true);
      field.BlobFolder = f.Text("BlobFolder");
      field.BrowserCacheStyle = CacheStyleFromStored(f.Int("BrowserCacheStyle"));
      field.AllowServerCaching = f.Flag("AllowServerCaching");
      field.ServerCacheFreq = f.Int("ServerCacheFreq");
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

// Appends to the vector without clearing it, so that forms and reports can be gathered in one list
// by two calls.
void ReadDocuments(const std::vector<TJson> &items, const std::string &where, bool reports,
                   std::vector<TWebDocumentData> &documents) {
  for (const TJson &item : items) {
    TFields f(item, where);
    TWebDocumentData d;
    d.IsReport = reports;
    d.ConnectorID = f.Text("ConnectorID");
    d.DataConnectorID = f.Text("DataConnectorID");
    d.Name = f.Text("Name");
    d.DescriptionName = f.Text("DescriptionName");
    d.AllowServerCaching = f.Flag("AllowServerCaching");
    d.ServerCacheFreq = f.Int("ServerCacheFreq");
    d.BrowserCacheStyle = CacheStyleFromStored(f.Int("BrowserCacheStyle"));
    const auto &groups = f.Items("Groups");
    // The position in the list selects the slot: [null, {...}] leaves slot 0 untouched and fills
    // slot 1. Entries beyond the fixed number of slots are ignored.
    for (size_t i = 0; i < d.Groups.size() && i < groups.size(); ++i) {
      if (groups[i].Kind == TJson::TKind::Null)
        continue;
      TFields g(groups[i], where + ".Groups");
      TDocumentGroupData &group = d.Groups[i];
      group.Present = true;
      group.FieldExpression = g.Text("FieldExpression");
      group.SortOrder = static_cast<uint8_t>(g.Int("SortOrder"));
      group.ShowGroupHeaderFooter = g.Flag("ShowGroupHeaderFooter");
      group.KeepTogether = g.Int("KeepTogether");
      group.SQLExpression = g.Text("SQLExpression");
    }
    d.Expressions1 = f.Lines("Expressions1");
    d.Expressions2 = f.Lines("Expressions2");
    for (const TJson &p : f.Items("Parameters")) {
      TFields pf(p, where + ".Parameters");
      TWebParameterData parameter;
      parameter.Category = static_cast<uint8_t>(pf.Int("Category", 1));
      parameter.Name = pf.Text("Name");
      parameter.Definition1 = pf.Text("Definition1");
      parameter.Definition2 = pf.Text("Definition2");
      parameter.Value = pf.Text("Value");
      d.Parameters.push_back(std::move(parameter));
    }
    documents.push_back(std::move(d));
  }
}

std::string ReadResourceFile(const std::string &baseFolder, const std::string &relative) {
  namespace fs = std::filesystem;
  // An empty base folder means the current directory. Both paths are brought to canonical form
  // first, so that ".." parts and symbolic links are resolved before they are compared.
  const fs::path base = fs::weakly_canonical(fs::path(baseFolder.empty() ? "." : baseFolder));
  // If the given name is an absolute path, the / operator discards the base; the comparison below
  // then decides whether the file still lies under it.
  const fs::path file = fs::weakly_canonical(base / relative);
  // Compares component by component, and the base must be used up entirely. With base /srv/app,
  // the file /srv/app2/x differs at "app" against "app2" and is refused, where a comparison of
  // plain string prefixes would accept it.
  const auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (baseEnd != base.end())
    throw std::runtime_error("resource file " + relative + " lies outside " + base.string());
  // Binary mode, together with the stream buffer iterators below, keeps each byte as it is,
  // including line ends, blanks and zeros.
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read resource file " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Sections are handled in the order of this code, whatever their order in the JSON. Names it does
// not look up are ignored. Any exception leaves before Bytes() is reached, so a caller gets a
// complete result or none. The base folder matters only for resources given as files.
std::string ResourceFileFromJson(std::string_view json, const std::string &baseFolder) {
  const TJson root = TJsonParser(json).Document();
  // Also checks that the outermost value is an object; a list or a bare number ends here.
  TFields top(root, "description");
  TResourceFileWriter file;

  if (const TJson *globalJson = root.Member("global")) {
    TFields f(*globalJson, "global");
    TGlobalRecord record;
    TGlobalSettings &g = record.Settings;
    g.Title = f.Text("Title");
    g.VappBrowserCharSet = f.Text("VappBrowserCharSet", "utf-8");
    g.VappType = static_cast<TVappType>(f.Int("VappType"));
    // The database name is stored in either case; the other connector members are read only when
    // "ConnectorSettings" is true.
    g.Connector.DBName = f.Text("DBName");
    g.HasDatabaseAddress = f.Flag("ConnectorSettings");
    if (g.HasDatabaseAddress) {
      TConnectorSettings &c = g.Connector;
      c.DBDriverID = f.Text("DBDriverID");
      c.DBUserID = f.Text("DBUserID");
      c.DBPassword = f.Text("DBPassword");
      c.DBConnectionString = f.Text("DBConnectionString");
      c.DBNeedToSetDir = f.Flag("DBNeedToSetDir");
      c.DBIdentifierLeftQuote = f.Text("DBIdentifierLeftQuote", "\"");
      c.DBIdentifierRightQuote = f.Text("DBIdentifierRightQuote", "\"");
      c.DBParameterLeftQuote = f.Text("DBParameterLeftQuote", "\"");
      c.DBParameterRightQuote = f.Text("DBParameterRightQuote", "\"");
      c.DBCharSet = f.Text("DBCharSet");
    }
    g.MainFormName = f.Text("MainFormName");
    g.DefaultiPhonePage = f.Text("DefaultiPhonePage");
    g.DefaultiPadPage = f.Text("DefaultiPadPage");
    g.DefaultMobilePage = f.Text("DefaultMobilePage");
    g.UseFormAsDefaultPage = f.Flag("UseFormAsDefaultPage");
    g.UseIPhonePage = f.Flag("UseIPhonePage");
    g.UseIPadPage = f.Flag("UseIPadPage");
    g.UseMobilePage = f.Flag("UseMobilePage");
    g.EncryptDataInTransit = f.Flag("EncryptDataInTransit");
    g.LogoutIfIdle = f.Flag("LogoutIfIdle");
    g.UseCompression = f.Flag("UseCompression");
    // True unless the description says otherwise, as are IE6Support and UseBVD below, whereas the
    // neighbouring flags are off when omitted.
    g.PackageResources = f.Flag("PackageResources", true);
    g.CertificateFile = f.Text("CertificateFile");
    g.CertificateKeyFile = f.Text("CertificateKeyFile");
    g.IdleTimeBeforeLogout = f.Int("IdleTimeBeforeLogout");
    g.HTTPPort = f.Int("HTTPPort", 80);
    g.HTTPSPort = f.Int("HTTPSPort", 443);
    const TJson *backgroundJson = globalJson->Member("Background");
    // An absent background is replaced by the empty object, so the colour, the height and the
    // three images still receive their defaults.
    const TJson &background = backgroundJson ? *backgroundJson : EmptyObject();
    TFields b(background, "global.Background");
    g.Background.Color = b.Text("Color", "#THEME#Colors.Color1");
    g.Background.ImageEffectHeight = b.Int("ImageEffectHeight", 300);
    ReadImage(background.Member("CustomImage"), g.Background.CustomImage, false);
    ReadImage(background.Member("TextureImage"), g.Background.TextureImage, true);
    ReadImage(background.Member("GlareImage"), g.Background.GlareImage, true);
    g.WebPageAlignment = f.Int("WebPageAlignment");
    g.LogStartupSteps = f.Flag("LogStartupSteps");
    g.PageMarginsLeft = f.Int("PageMarginsLeft", 50);
    g.PageMarginsTop = f.Int("PageMarginsTop");
    g.PageMarginsRight = f.Int("PageMarginsRight", 50);
    g.PageMarginsBottom = f.Int("PageMarginsBottom");
    g.IE6Support = f.Flag("IE6Support", true);
    for (const TJson &mime : f.Items("MIMETypes")) {
      TFields m(mime, "global.MIMETypes");
      record.MIMETypes.push_back({m.Text("MIMEType"), m.Text("Extension")});
    }
    g.BaseURL = f.Text("BaseURL");
    g.ThemeName = f.Text("ThemeName");
    record.HTMLHeaders = f.Lines("HTMLHeaders");
    g.ProductVersion = f.Text("ProductVersion");
    g.UseBVD = f.Flag("UseBVD", true);
    g.IncludeVersionInfo = f.Flag("IncludeVersionInfo");
    g.VersionMajor = f.Int("VersionMajor");
    g.VersionMinor = f.Int("VersionMinor");
    g.VersionRelease = f.Int("VersionRelease");
    g.VersionBuild = f.Int("VersionBuild");
    file.AddRecord(records::GlobalCatalog, "", EncodeGlobal(record));
  }
  // An absent, null or empty GUID adds no record.
  if (const std::string guid = top.Text("guid"); !guid.empty())
    file.AddRecord(records::VappGUID, "", EncodeVappGUID(guid));
  // Presence alone decides: "modules": [] or null still writes a catalog, one with no entries. The
  // other sections tested with root.Member() behave alike.
  if (root.Member("modules")) {
    std::vector<TModuleData> modules;
    for (const TJson &item : top.Items("modules")) {
      TFields m(item, "modules");
      TModuleData module;
      module.FirstText = m.Text("FirstText");
      module.Name = m.Text("Name");
      module.Include = m.Flag("Include", true);
      module.Kind = m.Int("Kind");
      module.Flag = m.Flag("Flag");
      modules.push_back(std::move(module));
    }
    file.AddRecord(records::ModuleCatalog, "", EncodeModules(modules));
  }
  // Tables and queries share one record, so either member is enough to write it and the missing
  // one counts as an empty list. Each item is encoded on its own first, and the catalog is built
  // from the encoded pieces.
  if (root.Member("tables") || root.Member("queries")) {
    std::vector<std::string> tableItems, queryItems;
    for (const TJson &item : top.Items("tables")) {
      TFields t(item, "tables");
      TTableData table;
      table.Name = t.Text("Name");
      table.SQLName = t.Text("SQLName", table.Name);
      table.ThirdText = t.Text("ThirdText");
      table.ConnectorID = t.Text("ConnectorID");
      table.Fields = ReadFields(t);
      tableItems.push_back(EncodeTableItem(table));
    }
    for (const TJson &item : top.Items("queries")) {
      TFields q(item, "queries");
      TQueryData query;
      query.Name = q.Text("Name");
      query.SQLName = q.Text("SQLName", query.Name);
      query.ConnectorID = q.Text("ConnectorID");
      query.Fields = ReadFields(q);
      query.ColumnTables = q.Lines("ColumnTables");
      query.ColumnFields = q.Lines("ColumnFields");
      query.QueryFlag = q.Flag("QueryFlag");
      query.ExtensionBlock = q.Lines("ExtensionBlock");
      query.FurtherTexts = q.Lines("FurtherTexts");
      queryItems.push_back(EncodeQueryItem(query));
    }
    file.AddRecord(records::TableCatalog, "", EncodeTableCatalog(tableItems, queryItems));
  }
  if (root.Member("forms") || root.Member("reports")) {
    std::vector<TWebDocumentData> documents;
    // Forms go in before reports; the third argument marks which is which, since both end up in
    // one catalog.
    ReadDocuments(top.Items("forms"), "forms", false, documents);
    ReadDocuments(top.Items("reports"), "reports", true, documents);
    file.AddRecord(records::DocumentCatalog, "", EncodeDocuments(documents));
  }
  if (root.Member("pages")) {
    std::vector<TPageData> pages;
    for (const TJson &item : top.Items("pages")) {
      TFields p(item, "pages");
      TPageData page;
      page.Name = p.Text("Name");
      page.State = p.Text("State");
      page.Params = p.Text("Params");
      page.WebDocName = p.Text("WebDocName");
      page.Title = p.Text("Title");
      page.Description = p.Text("Description");
      page.ContentWidth = p.Int("ContentWidth");
      // The robots flags, a set one permitting: "SEOOptions": ["1", "0", "1", "1"].
      const std::vector<std::string> seo = p.Lines("SEOOptions");
      // The shorter of the two lengths limits the loop: surplus entries are ignored, and flags not
      // listed keep the page's initial values. The entries must be texts, because Lines() rejects
      // bare numbers.
      for (size_t i = 0; i < seo.size() && i < page.SEOOptions.size(); ++i)
        page.SEOOptions[i] = seo[i] == "1" || seo[i] == "true";
      page.URLs = p.Lines("URLs");
      page.URLParams = p.Lines("URLParams");
      pages.push_back(std::move(page));
    }
    file.AddRecord(records::PageCatalog, "", EncodePages(pages));
  }
  if (root.Member("themes")) {
    std::vector<TThemeData> themes;
    for (const TJson &item : top.Items("themes")) {
      TFields t(item, "themes");
      themes.push_back({t.Text("Name"), t.Lines("Values")});
    }
    file.AddRecord(records::ThemeData, "", EncodeThemes(themes));
  }
  // No presence test is needed here, since a record is added per item and an empty list adds none.
  for (const TJson &item : top.Items("browserConstants")) {
    TFields c(item, "browserConstants");
    TBrowserConstsModuleInfo module;
    module.UsedInDebugRuns = c.Flag("UsedInDebugRuns", true);
    module.UsedInOtherRuns = c.Flag("UsedInOtherRuns", true);
    module.ModuleName = c.Text("ModuleName");
    module.DeclarationOffset = c.Int("DeclarationOffset");
    module.DeclarationLength = c.Int("DeclarationLength");
    module.ConstantNames = c.Lines("ConstantNames");
    module.VariableNames = c.Lines("VariableNames");
    // The module name becomes part of the record name, so each module is stored under a name of
    // its own as long as the module names differ.
    file.AddRecord(std::string(records::LocalConstsBrowser) + module.ModuleName, "", EncodeBrowserConsts(module));
  }
  if (root.Member("mainModuleUnits"))
    file.AddRecord(records::MainModuleUnits, "", EncodeTextList(top.Lines("mainModuleUnits")));
  if (root.Member("packages")) {
    std::vector<TPackageConfig> packages;
    for (const TJson &item : top.Items("packages")) {
      TFields p(item, "packages");
      TPackageConfig package;
      package.Name = p.Text("Name");
      for (const TJson &pair : p.Items("Pairs")) {
        // The size is tested before the elements are accessed, so a list that is too short, such
        // as ["a"], is refused without reading past its end.
        if (pair.Kind != TJson::TKind::Array || pair.Items.size() != 2 ||
            pair.Items[0].Kind != TJson::TKind::String || pair.Items[1].Kind != TJson::TKind::String)
          throw std::runtime_error("packages.Pairs: a pair of texts is expected");
        package.Settings.emplace_back(pair.Items[0].Text, pair.Items[1].Text);
      }
      packages.push_back(std::move(package));
    }
    file.AddRecord(records::PackagesConfig, "", EncodePackages(packages));
  }
  if (root.Member("locales"))
    file.AddRecord(records::Locales, "", EncodeTextList(top.Lines("locales")));
  for (const TJson &item : top.Items("resources")) {
    TFields r(item, "resources");
    const std::string fileName = r.Text("File");
    // A file name takes precedence, and "Text" is then not read. Without one, the text itself
    // becomes the content.
    const std::string data = fileName.empty() ? r.Text("Text") : ReadResourceFile(baseFolder, fileName);
    // Unlike the records above, these take both name and type from the description, and their data
    // goes in without any encoding step here.
    file.AddRecord(r.Text("Name"), r.Text("Type"), data);
  }
  return file.Bytes();
}

} // namespace bravel::runtime
