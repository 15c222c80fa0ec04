/*
 * Turns a mapped resource file into typed record lists and answers look-ups on them by name or by
 * URL path. Load picks a decoder by each record's name, derives SQL texts, subform lists and URL
 * patterns from the decoded records, then indexes the finished lists. A name look-up goes through
 * a hashed index to a position in a list, so the returned pointers belong to the held contents and
 * go stale when a later Load succeeds. Resources point into the mapping instead of owning their
 * bytes, which is why contents and mapping are replaced together.
 */
#include "runtime/server/ResourceCatalog.h"

#include "runtime/catalog/CatalogCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::runtime {
namespace {

// Works on ASCII letters alone and ignores the locale, so the bytes of a multi-byte UTF-8
// character pass through unchanged and both sides of a comparison treat them alike.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) { return TCaseInsensitiveEqual()(a, b); }

// The length test comes first so that a text shorter than the prefix is refused before any
// characters are compared; an empty prefix matches any text.
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Cuts blanks and control characters, tabs and carriage returns included, from both ends. The cast
// to unsigned char matters: where char is signed, bytes from 0x80 up would be negative, count as
// less than a blank and be cut away. A text of blanks alone gives an empty string.
std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  return std::string(text.substr(begin, end - begin));
}

// Appends the non-empty pieces and leaves what pieces already holds, which MakePattern relies on.
// "/shop//item/" split at "/" adds "shop" and "item": leading, doubled and trailing delimiters add
// nothing.
void SplitInto(std::string_view text, char delimiter, std::vector<std::string> &pieces) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find(delimiter, start);
    if (stop == std::string_view::npos)
      stop = text.size();
    if (stop > start)
      pieces.emplace_back(text.substr(start, stop - start));
    // After the last piece stop equals the text's size, so start becomes size + 1 and ends the
    // loop.
    start = stop + 1;
  }
}

// A percent sign with two upper-case hexadecimal digits gives their byte; one
// without them gives a blank and the characters after it stay; "+" gives a
// blank.
std::string DecodeStateText(std::string_view text) {
  // Lower-case digits give -1, so "%2F" decodes to "/" while "%2f" becomes a blank followed by
  // "2f".
  auto digit = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1; };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+')
      out += ' ';
    else if (text[i] != '%')
      out += text[i];
    else if (i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. The two digits are skipped next, and the loop's
      // own step passes the last of the three characters.
      out += char(digit(text[i + 1]) * 16 + digit(text[i + 2]));
      i += 2;
    } else
      out += ' ';
  }
  return out;
}

// Keeps path segments and parameter names in one list, with SegmentCount marking the border. The
// count has to be taken between the two splits. The URL "shop/item" with the parameters "id`color"
// gives the texts shop, item, id, color and a SegmentCount of 2.
TURLPattern MakePattern(std::string_view url, std::string_view parameters) {
  TURLPattern pattern;
  SplitInto(url, '/', pattern.Texts);
  pattern.SegmentCount = pattern.Texts.size();
  SplitInto(parameters, '`', pattern.Texts);
  return pattern;
}

// The value of the keys "0" .. Count-1 of an ini section, trimmed and joined
// with a single blank where the text so far does not end with one.
std::string JoinSQLSection(const std::vector<std::string> &lines, std::string_view section) {
  TNameTable<std::string> values;
  bool inSection = false;
  for (const std::string &raw : lines) {
    const std::string line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      // A lone "[" ends in "[" and fails the test for "]" first, so size() - 2 is never taken of a
      // line shorter than two characters.
      inSection = line.back() == ']' && SameText(std::string_view(line).substr(1, line.size() - 2), section);
      continue;
    }
    const size_t equals = line.find('=');
    // emplace keeps the first value of a repeated key. Key names ignore case through TNameTable,
    // and lines ahead of the wanted section or without "=" are passed over.
    if (inSection && equals != std::string::npos)
      values.emplace(Trim(std::string_view(line).substr(0, equals)), line.substr(equals + 1));
  }
  std::string result;
  // The designer's form: "NewCount" lines, each between double quotes; the
  // older "Count" lines stand as they are.
  const auto newCount = values.find("NewCount");
  // With NewCount=2, 0="SELECT a" and 1="FROM t" the result is SELECT a FROM t. The presence of
  // NewCount alone decides the form, even when its value is 0.
  const bool quoted = newCount != values.end();
  const auto countText = quoted ? newCount : values.find("Count");
  // strtol gives 0 for a text that does not start with a number, so a missing or unreadable count
  // leads to an empty result.
  const long count = countText == values.end() ? 0 : std::strtol(countText->second.c_str(), nullptr, 10);
  // The upper bound keeps a damaged count from turning into a near endless run of failed look-ups.
  // A number without a line is skipped and the later ones still join.
  for (long i = 0; i < count && i < 1000000; ++i) {
    const auto piece = values.find(std::to_string(i));
    if (piece == values.end())
      continue;
    // Trimming happens before the quotes come off, so blanks inside the quotes survive; a piece
    // that ends in such a blank gets no second one at the join.
    std::string text = Trim(piece->second);
    if (quoted && text.size() >= 2 && text.front() == '"' && text.back() == '"')
      text = text.substr(1, text.size() - 2);
    if (!result.empty() && result.back() != ' ')
      result += ' ';
    result += text;
  }
  return result;
}

// The first line with the key inside the section decides, and later ones are not read. "1", "true"
// and "yes" in any case mean true; other values, a missing key or a missing section mean false.
bool IniBoolean(const std::vector<std::string> &lines, std::string_view section, std::string_view key) {
  bool inSection = false;
  for (const std::string &raw : lines) {
    const std::string line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      inSection = line.back() == ']' && SameText(std::string_view(line).substr(1, line.size() - 2), section);
      continue;
    }
    const size_t equals = line.find('=');
    if (inSection && equals != std::string::npos && SameText(Trim(std::string_view(line).substr(0, equals)), key)) {
      const std::string value = Trim(std::string_view(line).substr(equals + 1));
      return SameText(value, "1") || SameText(value, "true") || SameText(value, "yes");
    }
  }
  return false;
}

// The indexes hold positions, not pointers, so the element is fetched from the list that the index
// was built from; passing another list would give a wrong element or run past its end. The key is
// copied to a std::string because the table's hash and comparison do not declare transparent
// look-up.
template <typename T> const T *Lookup(const TNameTable<size_t> &index, const std::vector<T> &items,
                                       std::string_view key) {
  const auto found = index.find(std::string(key));
  return found == index.end() ? nullptr : &items[found->second];
}

} // namespace

// Hashes the lower-cased characters so that names which TCaseInsensitiveEqual calls equal land in
// the same bucket. Both must keep using LowerAscii; if one folded differently, look-ups would miss
// stored names.
size_t TCaseInsensitiveHash::operator()(std::string_view text) const noexcept {
  size_t hash = 1469598103934665603ull;
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
  return hash;
}

bool TCaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i]))
      return false;
  return true;
}

// Splits the decoded text into entries of the shape (qualifier:form!path!parameters), joined by
// the letter I. "(A:Sub!P!x=1)I(B!Q!y=2)" gives qualifier A, form Sub, path P, parameters x=1, and
// then B as both qualifier and form, path Q, parameters y=2. An empty state gives no entries.
std::vector<TPageSubformData> ParseSubformState(std::string_view state) {
  std::vector<TPageSubformData> subforms;
  // The views below point into this string, so it has to live until the loop ends; the fields of
  // each subform are copied out of it.
  std::string decoded = DecodeStateText(state);
  std::string_view rest = decoded;
  while (!rest.empty()) {
    size_t open = rest.find('(');
    if (open != std::string_view::npos)
      rest.remove_prefix(open + 1);
    size_t separator = rest.find(")I(");
    std::string_view entry = rest.substr(0, separator);
    // Steps over the closing parenthesis only, which leaves "I(" at the front; the search for "("
    // at the top of the next pass removes both characters.
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    TPageSubformData subform;
    size_t bang = entry.find('!');
    std::string_view first = entry.substr(0, bang);
    // Without a "!" the entry becomes empty, so path and parameters stay empty as well.
    entry = bang == std::string_view::npos ? std::string_view() : entry.substr(bang + 1);
    size_t colon = first.find(':');
    subform.FormQualifier = std::string(colon == std::string_view::npos ? first : first.substr(0, colon));
    subform.Form = std::string(colon == std::string_view::npos ? first : first.substr(colon + 1));
    // The last entry still carries its closing parenthesis, while for the earlier ones the
    // separator search has already cut it off.
    if (!entry.empty() && entry.back() == ')')
      entry.remove_suffix(1);
    bang = entry.find('!');
    subform.SubformPath = std::string(entry.substr(0, bang));
    // Only the first "!" after the form name divides path from parameters, so further ones remain
    // part of the parameter text.
    subform.ParameterText = bang == std::string_view::npos ? std::string() : std::string(entry.substr(bang + 1));
    subforms.push_back(std::move(subform));
  }
  return subforms;
}

// Takes the first pattern that fits, in the order Load added them. The segment count must equal
// fixed segments plus parameter names, so parameters can't be left out. With the texts shop, item,
// id and a SegmentCount of 2, the request shop/item/5 gives id=5, while shop/item alone does not
// match.
bool TPageData::MatchURL(const std::vector<std::string> &segments, std::vector<TPageParameter> &parameters) const {
  for (const TURLPattern &pattern : Patterns) {
    if (segments.size() != pattern.Texts.size())
      continue;
    bool same = true;
    for (size_t i = 0; i < pattern.SegmentCount && same; ++i)
      same = SameText(segments[i], pattern.Texts[i]);
    if (!same)
      continue;
    // Reached only once the fixed segments agree, so a failed pattern leaves nothing behind in
    // parameters.
    for (size_t i = pattern.SegmentCount; i < segments.size(); ++i)
      parameters.push_back({pattern.Texts[i], segments[i]});
    return true;
  }
  return false;
}

const TDBFieldInfo *TTableData::FindField(std::string_view name) const {
  for (const TDBFieldInfo &field : Fields)
    if (SameText(field.Name, name))
      return &field;
  return nullptr;
}

const TDBFieldInfo *TTableData::FindFieldBySQLName(std::string_view sqlName) const {
  for (const TDBFieldInfo &field : Fields)
    if (SameText(field.SQLName, sqlName))
      return &field;
  return nullptr;
}

// The read-only view of the file, kept for the life of the catalog.
class TResourceCatalog::TMapping {
public:
  // A constructor that throws gets no destructor call, so each failure after the open closes the
  // descriptor itself.
  explicit TMapping(const std::string &path) {
    FFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFile < 0)
      throw std::runtime_error(errno == ENOENT ? "BVR file not found! The Vapp will now terminate"
                                               : "Cannot open " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(FFile, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(FFile);
      throw std::runtime_error("Cannot read " + path + ": not a regular file");
    }
    FSize = static_cast<size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file keeps a null view with size 0, and the
    // destructor then skips munmap.
    if (FSize == 0)
      return;
    void *view = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, FFile, 0);
    if (view == MAP_FAILED) {
      // Saved before close, which may change errno and so spoil the message.
      const int code = errno;
      ::close(FFile);
      throw std::runtime_error("Cannot map " + path + ": " + std::strerror(code));
    }
    FView = static_cast<const char *>(view);
  }
  ~TMapping() {
    if (FView)
      ::munmap(const_cast<char *>(FView), FSize);
    ::close(FFile);
  }
  const char *View() const { return FView; }
  size_t Size() const { return FSize; }

private:
  int FFile = -1;
  const char *FView = nullptr;
  size_t FSize = 0;
};

// Constructor and destructor are defined here because TMapping is only declared in the header, and
// its unique_ptr needs the complete type to delete it.
TResourceCatalog::TResourceCatalog() = default;
TResourceCatalog::~TResourceCatalog() = default;

void TResourceCatalog::Load(const std::string &path, double loadTime, bool debugRun) {
  // Mapping and contents are built in locals, so an exception from a decoder frees both and leaves
  // the members untouched.
  auto mapping = std::make_unique<TMapping>(path);
  auto contents = std::make_unique<TContents>();
  const char *base = mapping->View();
  const std::string file = "Resource file " + path;

  TContents &c = *contents;
  ForEachResourceRecord(base, mapping->Size(), file, [&](const TResourceRecord &record) {
    // Prefix for the decoders' error messages. Records are numbered from 1 there, so Index 0 reads
    // as "record 1".
    const std::string what = file + ", record " + std::to_string(record.Index + 1) + " \"" + record.Name + "\"";
    const std::string &name = record.Name;
    const std::string_view data = record.Bytes();
    if (name == records::GlobalCatalog) {
      TGlobalRecord global = DecodeGlobal(data, what, record.Offset);
      c.HasGlobal = true;
      c.Global = std::move(global.Settings);
      // Values outside 1 to 4 become 0, so a stored 7 reads as 0 everywhere after loading.
      if (c.Global.WebPageAlignment < 1 || c.Global.WebPageAlignment > 4)
        c.Global.WebPageAlignment = 0;
      c.MIMETypes = std::move(global.MIMETypes);
      for (std::string &line : global.HTMLHeaders) {
        // Header lines are compared exactly, case included, and the first of equal lines keeps its
        // place. Were there a second global record, its settings and MIME types would replace the
        // earlier ones, while its headers would be added.
        bool present = false;
        for (const std::string &held : c.HTMLHeaders)
          present = present || held == line;
        if (!present)
          c.HTMLHeaders.push_back(std::move(line));
      }
    } else if (name == records::ModuleCatalog) {
      for (TModuleData &module : DecodeModules(data, what, record.Offset))
        c.Modules.push_back(std::move(module));
    } else if (name == records::TableCatalog) {
      std::vector<TTableData> tables;
      std::vector<TQueryData> queries;
      DecodeTableCatalog(data, what, tables, queries, record.Offset);
      for (TTableData &table : tables)
        c.Tables.push_back(std::move(table));
      for (TQueryData &query : queries) {
        // The SQL texts and the parametric flag are worked out once here from the query's ini
        // lines, so the look-ups can hand out finished records.
        query.FullSQL = JoinSQLSection(query.ExtensionBlock, "$QEB_FULLSQL");
        query.IsParametric = IniBoolean(query.ExtensionBlock, "$QEB_PROPERTIES", "IsParametric");
        query.SystemSQL = JoinSQLSection(query.ExtensionBlock, "$QEB_SYSTEMSQL");
        c.Queries.push_back(std::move(query));
      }
    } else if (name == records::DocumentCatalog) {
      for (TWebDocumentData &document : DecodeDocuments(data, what, record.Offset))
        c.Documents.push_back(std::move(document));
    } else if (name == records::PageCatalog) {
      for (TPageData &page : DecodePages(data, what, record.Offset)) {
        page.Subforms = ParseSubformState(page.State);
        // The page's own name is its first pattern and the extra URLs follow. URLParams is matched
        // to URLs by position; a URL beyond its end gets a pattern without parameters.
        page.Patterns.push_back(MakePattern(page.Name, page.Params));
        for (size_t u = 0; u < page.URLs.size(); ++u)
          page.Patterns.push_back(
              MakePattern(page.URLs[u], u < page.URLParams.size() ? page.URLParams[u] : std::string()));
        c.Pages.push_back(std::move(page));
      }
    } else if (name == records::VappGUID) {
      c.VappGUID = DecodeVappGUID(data, what, record.Offset);
    } else if (name == records::ThemeData) {
      for (TThemeData &theme : DecodeThemes(data, what, record.Offset))
        c.Themes.push_back(std::move(theme));
    } else if (StartsWithText(name, records::LocalConstsBrowser)) {
      TBrowserConstsModuleInfo module = DecodeBrowserConsts(data, what, record.Offset);
      // A module marked for both kinds of run is kept either way, one marked for neither is
      // dropped.
      if (debugRun ? module.UsedInDebugRuns : module.UsedInOtherRuns)
        c.BrowserConstants.push_back(std::move(module));
    } else if (name == records::MainModuleUnits) {
      c.MainModuleUnits = DecodeTextList(data, what, record.Offset);
    } else if (name == records::PackagesConfig) {
      for (TPackageConfig &package : DecodePackages(data, what, record.Offset)) {
        // Settings are also kept as "key=value" lines, which Describe prints. A package without
        // settings is left out of the catalog.
        for (const auto &[key, value] : package.Settings)
          package.Lines.push_back(key + "=" + value);
        if (!package.Settings.empty())
          c.PackagesConfig.push_back(std::move(package));
      }
    } else if (name == records::Locales) {
      c.LocaleNames = DecodeTextList(data, what, record.Offset);
    } else {
      // A record whose name matches none of the cases above is taken as a resource. Data is a
      // pointer into the mapped view, so the resource is valid only as long as the mapping.
      TResourceData resource;
      resource.Name = name;
      resource.Type = record.Type;
      resource.Data = record.Data;
      resource.Size = record.Size;
      resource.LoadTime = loadTime;
      c.Resources.push_back(std::move(resource));
    }
  });
  // Runs after the last record, since the positions it stores refer to the completed lists.
  BuildIndexes(*contents);
  // Only a fully read file replaces what the catalog held.
  FContents = std::move(contents);
  // The old contents have gone by now, so the old view is unmapped only after the resources
  // pointing into it.
  FMapping = std::move(mapping);
}

// emplace leaves an existing key alone, so of records with equal names the first in the file is
// found by name; the others remain in the lists. Reports and forms share the Documents list but
// have separate indexes, so a report and a form may bear the same name. Changing a list after this
// step would need its index rebuilt.
void TResourceCatalog::BuildIndexes(TContents &c) {
  for (size_t i = 0; i < c.Resources.size(); ++i)
    c.ResourceIndex.emplace(ResourceKey(c.Resources[i].Name), i);
  for (size_t i = 0; i < c.Modules.size(); ++i)
    c.ModuleIndex.emplace(c.Modules[i].Name, i);
  for (size_t i = 0; i < c.Documents.size(); ++i)
    (c.Documents[i].IsReport ? c.ReportIndex : c.FormIndex).emplace(c.Documents[i].Name, i);
  for (size_t i = 0; i < c.Pages.size(); ++i)
    c.PageIndex.emplace(c.Pages[i].Name, i);
  for (size_t i = 0; i < c.Tables.size(); ++i) {
    c.TableIndex.emplace(c.Tables[i].Name, i);
    c.TableSQLIndex.emplace(c.Tables[i].SQLName, i);
  }
  for (size_t i = 0; i < c.Queries.size(); ++i)
    c.QueryIndex.emplace(c.Queries[i].Name, i);
  for (size_t i = 0; i < c.MIMETypes.size(); ++i)
    c.MIMEIndex.emplace(c.MIMETypes[i].Extension, i);
}

// "\js\app.js" becomes "js/app.js", and "//a" keeps one slash as "/a". Case is left alone, since
// the tables ignore it.
std::string TResourceCatalog::ResourceKey(std::string_view name) {
  std::string key(name);
  for (char &c : key)
    if (c == '\\')
      c = '/';
  if (!key.empty() && key.front() == '/')
    key.erase(0, 1);
  return key;
}

const TResourceData *TResourceCatalog::FindResource(std::string_view name) const {
  return Lookup(FContents->ResourceIndex, FContents->Resources, ResourceKey(name));
}
const TModuleData *TResourceCatalog::FindModule(std::string_view name) const {
  return Lookup(FContents->ModuleIndex, FContents->Modules, ResourceKey(name));
}
const TWebDocumentData *TResourceCatalog::FindForm(std::string_view name) const {
  return Lookup(FContents->FormIndex, FContents->Documents, ResourceKey(name));
}
const TWebDocumentData *TResourceCatalog::FindReport(std::string_view name) const {
  return Lookup(FContents->ReportIndex, FContents->Documents, ResourceKey(name));
}
const TWebDocumentData *TResourceCatalog::FindDocument(std::string_view name) const {
  const TWebDocumentData *report = FindReport(name);
  return report ? report : FindForm(name);
}
const TPageData *TResourceCatalog::FindPage(std::string_view name) const {
  // Unlike the other name look-ups this one does not go through ResourceKey: one leading backslash
  // goes, and the rest is compared as given.
  if (!name.empty() && name.front() == '\\')
    name.remove_prefix(1);
  return Lookup(FContents->PageIndex, FContents->Pages, name);
}
const TTableData *TResourceCatalog::FindTable(std::string_view name) const {
  return Lookup(FContents->TableIndex, FContents->Tables, ResourceKey(name));
}
const TQueryData *TResourceCatalog::FindQuery(std::string_view name) const {
  return Lookup(FContents->QueryIndex, FContents->Queries, ResourceKey(name));
}
const TTableData *TResourceCatalog::FindDataSource(std::string_view name) const {
  const TTableData *table = FindTable(name);
  // The conversion works because a query record is also a table record, so callers can read its
  // fields the same way.
  return table ? table : FindQuery(name);
}
const TTableData *TResourceCatalog::FindTableBySQLName(std::string_view sqlName) const {
  return Lookup(FContents->TableSQLIndex, FContents->Tables, sqlName);
}
// Themes have no index, so this walks the list and returns the first match.
const TThemeData *TResourceCatalog::FindTheme(std::string_view name) const {
  const std::string key = ResourceKey(name);
  for (const TThemeData &theme : FContents->Themes)
    if (SameText(theme.Name, key))
      return &theme;
  return nullptr;
}
std::string TResourceCatalog::GetMIMEType(std::string_view extension) const {
  const TMIMETypeData *mime = Lookup(FContents->MIMEIndex, FContents->MIMETypes, extension);
  return mime ? mime->MIMEType : std::string();
}
const TPageData *TResourceCatalog::GetDefaultPage() const {
  // A null result therefore means either that a form serves as the default or that no page bears
  // the main form's name.
  return Global().UseFormAsDefaultPage ? nullptr : FindPage(Global().MainFormName);
}

const TPageData *TResourceCatalog::MatchPage(const std::vector<std::string> &segments,
                                            std::vector<TPageParameter> &parameters) const {
  const TPageData *best = nullptr;
  std::vector<TPageParameter> bestParameters;
  for (const TPageData &page : FContents->Pages) {
    std::vector<TPageParameter> found;
    // The strict comparison lets the earlier page win among names of equal length. For
    // shop/item/5, a page "shop" with the parameters a`b and a page "shop/item" with the parameter
    // id both match; the second wins with 9 characters against 4 and yields id=5.
    if ((!best || page.Name.size() > best->Name.size()) && page.MatchURL(segments, found)) {
      best = &page;
      bestParameters = std::move(found);
    }
  }
  // Only the winner's parameters reach the caller, and without a match the caller's list stays as
  // it was.
  if (best)
    parameters.insert(parameters.end(), bestParameters.begin(), bestParameters.end());
  return best;
}

std::string TResourceCatalog::Describe() const {
  const TContents &c = *FContents;
  const TGlobalSettings &g = c.Global;
  std::ostringstream out;
  // Writes the label and the items as "label [a|b]"; an empty list gives "label []".
  auto list = [&out](const char *label, const std::vector<std::string> &items) {
    out << label << " [";
    for (size_t i = 0; i < items.size(); ++i)
      out << (i ? "|" : "") << items[i];
    out << "]\n";
  };
  if (c.HasGlobal) {
    // The password appears only as "(set)" or as nothing, so the text does not reveal it.
    out << "global title=" << g.Title << " charset=" << g.VappBrowserCharSet
        << " type=" << static_cast<int>(g.VappType) << " db=" << g.Connector.DBName
        << " driver=" << g.Connector.DBDriverID << " user=" << g.Connector.DBUserID
        << " password=" << (g.Connector.DBPassword.empty() ? "" : "(set)") << " main=" << g.MainFormName
        << " formdefault=" << g.UseFormAsDefaultPage << " compression=" << g.UseCompression
        << " package=" << g.PackageResources << " cert=" << g.CertificateFile << " key=" << g.CertificateKeyFile
        << " http=" << g.HTTPPort << " https=" << g.HTTPSPort << " color=" << g.Background.Color
        << " effect=" << g.Background.ImageEffectHeight << " texture=" << g.Background.TextureImage.FileName
        << " align=" << g.WebPageAlignment << " margins=" << g.PageMarginsLeft << "," << g.PageMarginsTop << ","
        << g.PageMarginsRight << "," << g.PageMarginsBottom << " ie6=" << g.IE6Support << " base=" << g.BaseURL
        << " theme=" << g.ThemeName << " version=" << g.ProductVersion << " bvd=" << g.UseBVD
        << " build=" << g.VersionMajor << "." << g.VersionMinor << "." << g.VersionRelease << "." << g.VersionBuild
        << "\n";
    for (const TMIMETypeData &mime : c.MIMETypes)
      out << "mime " << mime.Extension << "=" << mime.MIMEType << "\n";
    list("headers", c.HTMLHeaders);
  }
  if (!c.VappGUID.empty())
    out << "guid " << c.VappGUID << "\n";
  for (const TModuleData &module : c.Modules)
    out << "module " << module.Name << " include=" << module.Include << " kind=" << module.Kind << "\n";
  for (const TPageData &page : c.Pages) {
    out << "page " << page.Name << " form=" << page.WebDocName << " title=" << page.Title << " patterns=";
    for (size_t i = 0; i < page.Patterns.size(); ++i) {
      out << (i ? ";" : "");
      const TURLPattern &pattern = page.Patterns[i];
      // The texts shop, item, id, color with a SegmentCount of 2 print as shop/item?id/color: the
      // question mark stands where the parameter names begin.
      for (size_t t = 0; t < pattern.Texts.size(); ++t)
        out << (t ? (t == pattern.SegmentCount ? "?" : "/") : "") << pattern.Texts[t];
    }
    out << "\n";
  }
  for (const TWebDocumentData &document : c.Documents) {
    out << (document.IsReport ? "report " : "form ") << document.Name << " description=" << document.DescriptionName
        << " cache=" << document.AllowServerCaching << "/" << document.ServerCacheFreq
        << " browser=" << document.BrowserCacheStyle << " parameters=";
    for (const TWebParameterData &parameter : document.Parameters)
      out << parameter.Name << "=" << parameter.Value << ";";
    out << "\n";
  }
  for (const TTableData &table : c.Tables) {
    out << "table " << table.Name << " sql=" << table.SQLName << " fields=";
    for (const TDBFieldInfo &field : table.Fields)
      out << field.Name << ":" << int(field.DataType) << ";";
    // A new record's starting values (the fields of a custom table).
    if (!table.ParameterDefaults.empty()) {
      out << " defaults=";
      for (const auto &[name, value] : table.ParameterDefaults)
        out << name << "=" << value << ";";
    }
    out << "\n";
  }
  for (const TQueryData &query : c.Queries)
    out << "query " << query.Name << " sql=" << query.FullSQL << " parametric=" << query.IsParametric << "\n";
  for (const TThemeData &theme : c.Themes)
    list(("theme " + theme.Name).c_str(), theme.Values);
  for (const TBrowserConstsModuleInfo &module : c.BrowserConstants)
    list(("constants " + module.ModuleName).c_str(), module.ConstantNames);
  if (!c.MainModuleUnits.empty())
    list("units", c.MainModuleUnits);
  for (const TPackageConfig &package : c.PackagesConfig)
    list(("package " + package.Name).c_str(), package.Lines);
  if (!c.LocaleNames.empty())
    list("locales", c.LocaleNames);
  for (const TResourceData &resource : c.Resources)
    out << "resource " << resource.Name << " type=" << resource.Type << " size=" << resource.Size << "\n";
  return out.str();
}

} // namespace bravel::runtime
