#include "runtime/server/ResourceFileWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace bravel::runtime {
namespace {

// A small JSON tree: enough for the application description.
struct TJson {
  enum class TKind { Null, Boolean, Number, String, Array, Object };
  TKind Kind = TKind::Null;
  bool BooleanValue = false;
  double Number = 0;
  std::string Text;
  std::vector<TJson> Items;
  std::vector<std::pair<std::string, TJson>> Members;

  const TJson *Member(std::string_view name) const {
    for (const auto &member : Members)
      if (member.first == name)
        return &member.second;
    return nullptr;
  }
};

class TJsonParser {
public:
  explicit TJsonParser(std::string_view text) : FText(text) {}

  TJson Document() {
    TJson value = Value(0);
    Blanks();
    if (FPosition != FText.size())
      Fail("text after the JSON value");
    return value;
  }

private:
  [[noreturn]] void Fail(const std::string &what) const {
    throw std::runtime_error("JSON description, byte " + std::to_string(FPosition) + ": " + what);
  }
  void Blanks() {
    while (FPosition < FText.size() && (FText[FPosition] == ' ' || FText[FPosition] == '\n' ||
                                        FText[FPosition] == '\r' || FText[FPosition] == '\t'))
      ++FPosition;
  }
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
  bool Word(std::string_view word) {
    if (FText.substr(FPosition, word.size()) != word)
      return false;
    FPosition += word.size();
    return true;
  }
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
        size_t used = 0;
        uint32_t code = 0;
        try {
          code = static_cast<uint32_t>(std::stoul(hex, &used, 16));
        } catch (const std::exception &) {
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
    if (depth > 64)
      Fail("nested too deeply");
    Blanks();
    TJson value;
    if (FPosition >= FText.size())
      Fail("value expected");
    const char c = FText[FPosition];
    if (c == '{') {
      value.Kind = TJson::TKind::Object;
      ++FPosition;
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
      do
        value.Items.push_back(Value(depth + 1));
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.Kind = TJson::TKind::String;
      value.Text = String();
    } else if (Word("true") || Word("false")) {
      value.Kind = TJson::TKind::Boolean;
      value.BooleanValue = FText[FPosition - 1] == 'e' && FText[FPosition - 2] == 'u';
    } else if (Word("null")) {
    } else {
      const size_t start = FPosition;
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
  TFields(const TJson &object, std::string where) : FObject(object), FWhere(std::move(where)) {
    if (object.Kind != TJson::TKind::Object)
      throw std::runtime_error(FWhere + ": an object is expected");
  }
  std::string Text(std::string_view name, std::string_view fallback = "") const {
    const TJson *value = FObject.Member(name);
    if (!value || value->Kind == TJson::TKind::Null)
      return std::string(fallback);
    if (value->Kind != TJson::TKind::String)
      throw std::runtime_error(FWhere + "." + std::string(name) + ": a text is expected");
    return value->Text;
  }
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
  std::vector<std::string> Lines(std::string_view name) const {
    std::vector<std::string> lines;
    for (const TJson &item : Items(name)) {
      if (item.Kind != TJson::TKind::String)
        throw std::runtime_error(FWhere + "." + std::string(name) + ": texts are expected");
      lines.push_back(item.Text);
    }
    return lines;
  }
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

void WriteImage(TRecordWriter &out, const TJson *image, bool transparency) {
  static const TJson empty = [] {
    TJson object;
    object.Kind = TJson::TKind::Object;
    return object;
  }();
  TFields f(image ? *image : empty, "background image");
  out.String(f.Text("FileName")).String(f.Text("RepeatStyle", "repeat")).String(f.Text("XPos", "Left"));
  out.String(f.Text("YPos", "Top"));
  if (transparency)
    out.Int32(f.Int("Transparency", 50));
}

void WriteFields(TRecordWriter &out, const TFields &owner) {
  const auto &fields = owner.Items("Fields");
  out.Int32(static_cast<int32_t>(fields.size()));
  for (const TJson &item : fields) {
    TFields f(item, owner.Where() + ".Fields");
    out.String(f.Text("Name")).String(f.Text("SQLName", f.Text("Name"))).String(f.Text("ThirdText"));
    out.Boolean(f.Flag("IsKeyField")).Int32(f.Int("DataType")).String(f.Text("DisplayFormat"));
    out.String(f.Text("FifthText")).Int32(f.Int("IsRelation")).String(f.Text("RelatedTable"));
    out.String(f.Text("RelatedKeyField")).String(f.Text("RelatedDisplayField"));
    const bool blob = f.Flag("BlobSettings");
    out.Boolean(blob);
    if (blob) {
      out.Boolean(f.Flag("StoredInDatabase", true)).String(f.Text("BlobFolder"));
      out.Int32(f.Int("BrowserCacheStyle")).Boolean(f.Flag("AllowServerCaching")).Int32(f.Int("ServerCacheFreq"));
    }
  }
}

void WriteDocuments(TRecordWriter &out, const std::vector<TJson> &documents, const std::string &where) {
  out.Int32(static_cast<int32_t>(documents.size()));
  for (const TJson &item : documents) {
    TFields f(item, where);
    out.String(f.Text("ConnectorID")).String(f.Text("DataConnectorID")).String(f.Text("Name"));
    out.String(f.Text("DescriptionName")).Boolean(f.Flag("AllowServerCaching")).Int32(f.Int("ServerCacheFreq"));
    out.Int32(f.Int("BrowserCacheStyle"));
    const auto &groups = f.Items("Groups");
    for (size_t i = 0; i < 10; ++i) {
      if (i >= groups.size() || groups[i].Kind == TJson::TKind::Null) {
        out.Boolean(false);
        continue;
      }
      TFields g(groups[i], where + ".Groups");
      out.Boolean(true).String(g.Text("FieldExpression")).Int32(g.Int("SortOrder"));
      out.Boolean(g.Flag("ShowGroupHeaderFooter")).Int32(g.Int("KeepTogether")).String(g.Text("SQLExpression"));
    }
    out.StringList(f.Lines("Expressions1")).StringList(f.Lines("Expressions2"));
    const auto &parameters = f.Items("Parameters");
    out.Int32(static_cast<int32_t>(parameters.size()));
    for (const TJson &p : parameters) {
      TFields pf(p, where + ".Parameters");
      out.Int32(pf.Int("Category", 1)).String(pf.Text("Name")).String(pf.Text("Definition1"));
      out.String(pf.Text("Definition2")).String(pf.Text("Value"));
    }
  }
}

std::string ReadResourceFile(const std::string &baseFolder, const std::string &relative) {
  namespace fs = std::filesystem;
  const fs::path base = fs::weakly_canonical(fs::path(baseFolder.empty() ? "." : baseFolder));
  const fs::path file = fs::weakly_canonical(base / relative);
  const auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (baseEnd != base.end())
    throw std::runtime_error("resource file " + relative + " lies outside " + base.string());
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read resource file " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TRecordWriter &TRecordWriter::Int32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    FBytes += static_cast<char>((bits >> shift) & 0xFF);
  return *this;
}

TRecordWriter &TRecordWriter::String(std::string_view text) {
  Int32(static_cast<int32_t>(text.size()));
  FBytes.append(text);
  return *this;
}

TRecordWriter &TRecordWriter::StringList(const std::vector<std::string> &lines) {
  Int32(static_cast<int32_t>(lines.size()));
  for (const std::string &line : lines)
    String(line);
  return *this;
}

void TResourceFileWriter::AddRecord(std::string_view name, std::string_view type, std::string_view data) {
  TRecordWriter head;
  head.String(name).String(type).Int32(static_cast<int32_t>(data.size()));
  FRecords += head.Bytes();
  FRecords.append(data);
  ++FCount;
}

std::string TResourceFileWriter::Bytes() const {
  TRecordWriter count;
  count.Int32(FCount);
  return count.Bytes() + FRecords;
}

std::string TResourceFileWriter::FromJson(std::string_view json, const std::string &baseFolder) {
  const TJson root = TJsonParser(json).Document();
  TFields top(root, "description");
  TResourceFileWriter file;

  if (const TJson *globalJson = root.Member("global")) {
    TFields g(*globalJson, "global");
    TRecordWriter out;
    out.String(g.Text("Title")).String(g.Text("VappBrowserCharSet", "utf-8")).Int32(g.Int("VappType"));
    out.String(g.Text("DBName"));
    const bool connector = g.Flag("ConnectorSettings");
    out.Boolean(connector);
    if (connector) {
      out.String(g.Text("DBDriverID")).String(g.Text("DBUserID")).String(g.Text("DBPassword"));
      out.String(g.Text("DBConnectionString")).Boolean(g.Flag("DBNeedToSetDir"));
      out.String(g.Text("DBIdentifierLeftQuote", "\"")).String(g.Text("DBIdentifierRightQuote", "\""));
      out.String(g.Text("DBParameterLeftQuote", "\"")).String(g.Text("DBParameterRightQuote", "\""));
      out.String(g.Text("DBCharSet"));
    }
    out.String(g.Text("MainFormName")).String(g.Text("DefaultiPhonePage")).String(g.Text("DefaultiPadPage"));
    out.String(g.Text("DefaultMobilePage"));
    for (const char *flag : {"UseFormAsDefaultPage", "UseIPhonePage", "UseIPadPage", "UseMobilePage",
                             "EncryptDataInTransit", "LogoutIfIdle", "UseCompression"})
      out.Boolean(g.Flag(flag));
    out.Boolean(g.Flag("PackageResources", true));
    out.String(g.Text("CertificateFile")).String(g.Text("CertificateKeyFile"));
    out.Int32(g.Int("IdleTimeBeforeLogout")).Int32(g.Int("HTTPPort", 80)).Int32(g.Int("HTTPSPort", 443));
    static const TJson emptyObject = [] {
      TJson object;
      object.Kind = TJson::TKind::Object;
      return object;
    }();
    const TJson *backgroundJson = globalJson->Member("Background");
    TFields b(backgroundJson ? *backgroundJson : emptyObject, "global.Background");
    out.String(b.Text("Color", "#THEME#Colors.Color1")).Int32(b.Int("ImageEffectHeight", 300));
    const TJson *backgroundObject = backgroundJson ? backgroundJson : &emptyObject;
    WriteImage(out, backgroundObject->Member("CustomImage"), false);
    WriteImage(out, backgroundObject->Member("TextureImage"), true);
    WriteImage(out, backgroundObject->Member("GlareImage"), true);
    out.Int32(g.Int("WebPageAlignment")).Boolean(g.Flag("LogStartupSteps"));
    out.Int32(g.Int("PageMarginsLeft", 50)).Int32(g.Int("PageMarginsTop")).Int32(g.Int("PageMarginsRight", 50));
    out.Int32(g.Int("PageMarginsBottom")).Boolean(g.Flag("IE6Support", true));
    const auto &mimes = g.Items("MIMETypes");
    out.Int32(static_cast<int32_t>(mimes.size()));
    for (const TJson &mime : mimes) {
      TFields m(mime, "global.MIMETypes");
      out.String(m.Text("MIMEType")).String(m.Text("Extension"));
    }
    out.String(g.Text("BaseURL")).String(g.Text("ThemeName")).StringList(g.Lines("HTMLHeaders"));
    out.String(g.Text("ProductVersion")).Boolean(g.Flag("UseBVD", true));
    const bool version = g.Flag("IncludeVersionInfo");
    out.Boolean(version);
    if (version)
      out.Int32(g.Int("VersionMajor")).Int32(g.Int("VersionMinor")).Int32(g.Int("VersionRelease")).Int32(
          g.Int("VersionBuild"));
    file.AddRecord("\001GlobalCatalog", "", out.Bytes());
  }
  if (const std::string guid = top.Text("guid"); !guid.empty()) {
    TRecordWriter out;
    file.AddRecord("\001VAPPGUID", "", out.String(guid).Bytes());
  }
  if (root.Member("modules")) {
    TRecordWriter out;
    const auto &modules = top.Items("modules");
    out.Int32(static_cast<int32_t>(modules.size()));
    for (const TJson &item : modules) {
      TFields m(item, "modules");
      out.String(m.Text("FirstText")).String(m.Text("Name")).Boolean(m.Flag("Include", true));
      out.Int32(m.Int("Kind")).Boolean(m.Flag("Flag"));
    }
    file.AddRecord("\001ModuleCatalog", "", out.Bytes());
  }
  if (root.Member("tables") || root.Member("queries")) {
    TRecordWriter out;
    const auto &tables = top.Items("tables");
    out.Int32(static_cast<int32_t>(tables.size()));
    for (const TJson &item : tables) {
      TFields t(item, "tables");
      out.String(t.Text("Name")).String(t.Text("SQLName", t.Text("Name"))).String(t.Text("ThirdText"));
      out.String(t.Text("ConnectorID"));
      WriteFields(out, t);
      out.Int32(0);
    }
    const auto &queries = top.Items("queries");
    out.Int32(static_cast<int32_t>(queries.size()));
    for (const TJson &item : queries) {
      TFields q(item, "queries");
      out.String(q.Text("Name")).String(q.Text("SQLName", q.Text("Name"))).String(q.Text("ConnectorID"));
      WriteFields(out, q);
      out.StringList(q.Lines("ColumnTables")).StringList(q.Lines("ColumnFields"));
      out.Int32(0).Boolean(q.Flag("QueryFlag")).StringList(q.Lines("ExtensionBlock"));
      out.StringList(q.Lines("FurtherTexts"));
    }
    file.AddRecord("\001TableCatalog", "", out.Bytes());
  }
  if (root.Member("forms") || root.Member("reports")) {
    TRecordWriter out;
    WriteDocuments(out, top.Items("forms"), "forms");
    WriteDocuments(out, top.Items("reports"), "reports");
    file.AddRecord("\001DocumentCatalog", "", out.Bytes());
  }
  if (root.Member("pages")) {
    TRecordWriter out;
    const auto &pages = top.Items("pages");
    out.Int32(static_cast<int32_t>(pages.size()));
    for (const TJson &item : pages) {
      TFields p(item, "pages");
      out.String(p.Text("Name")).String(p.Text("State")).String(p.Text("Params")).String(p.Text("WebDocName"));
      out.String(p.Text("Title")).String(p.Text("Description")).Int32(p.Int("ContentWidth"));
      for (int i = 0; i < 4; ++i)
        out.Boolean(false);
      out.StringList(p.Lines("URLs")).StringList(p.Lines("URLParams"));
    }
    file.AddRecord("\001PageCatalog", "", out.Bytes());
  }
  if (root.Member("themes")) {
    TRecordWriter out;
    const auto &themes = top.Items("themes");
    out.Int32(static_cast<int32_t>(themes.size()));
    for (const TJson &item : themes) {
      TFields t(item, "themes");
      out.String(t.Text("Name")).StringList(t.Lines("Values"));
    }
    file.AddRecord("\001ThemeData", "", out.Bytes());
  }
  for (const TJson &item : top.Items("browserConstants")) {
    TFields c(item, "browserConstants");
    TRecordWriter out;
    out.Boolean(c.Flag("UsedInDebugRuns", true)).Boolean(c.Flag("UsedInOtherRuns", true));
    out.String(c.Text("ModuleName")).Int32(c.Int("DeclarationOffset")).Int32(c.Int("DeclarationLength"));
    out.StringList(c.Lines("ConstantNames")).StringList(c.Lines("VariableNames"));
    file.AddRecord("\001LocalConstsBrowser" + c.Text("ModuleName"), "", out.Bytes());
  }
  if (root.Member("mainModuleUnits")) {
    TRecordWriter out;
    file.AddRecord("\001MainModuleUnits", "", out.StringList(top.Lines("mainModuleUnits")).Bytes());
  }
  if (root.Member("packages")) {
    TRecordWriter out;
    const auto &packages = top.Items("packages");
    out.Int32(static_cast<int32_t>(packages.size()));
    for (const TJson &item : packages) {
      TFields p(item, "packages");
      const auto &pairs = p.Items("Pairs");
      out.String(p.Text("Name")).Int32(static_cast<int32_t>(pairs.size()));
      for (const TJson &pair : pairs) {
        if (pair.Kind != TJson::TKind::Array || pair.Items.size() != 2 ||
            pair.Items[0].Kind != TJson::TKind::String || pair.Items[1].Kind != TJson::TKind::String)
          throw std::runtime_error("packages.Pairs: a pair of texts is expected");
        out.String(pair.Items[0].Text).String(pair.Items[1].Text);
      }
    }
    file.AddRecord("\001PackagesConfig", "", out.Bytes());
  }
  if (root.Member("locales")) {
    TRecordWriter out;
    file.AddRecord("\001Locales", "", out.StringList(top.Lines("locales")).Bytes());
  }
  for (const TJson &item : top.Items("resources")) {
    TFields r(item, "resources");
    const std::string fileName = r.Text("File");
    const std::string data = fileName.empty() ? r.Text("Text") : ReadResourceFile(baseFolder, fileName);
    file.AddRecord(r.Text("Name"), r.Text("Type"), data);
  }
  return file.Bytes();
}

} // namespace bravel::runtime
