// The project-item storage record and its file forms.
#include "database/StorageRecord.h"

#include <algorithm>
#include <cassert>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "foundation/CriticalSection.h"
#include "foundation/FileUtils.h"
#include "foundation/Messages.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

using foundation::TBRMemoryStream;
using foundation::TXMLElement;
using foundation::TXMLIniFile;

const std::array<const char *, StorageSlotCount> StorageSlotKeys = {
    "", "ModuleKind", "Language", "Attributes", "CacheSettings", "QueryKind", "Architecture", "Version",
    "ServiceConnectorID", "PackagePrefix", ""};

namespace {

constexpr char HeaderRoot[] = "brn:header";
constexpr char ConfigRoot[] = "brn:config";
constexpr char DocumentRoot[] = "brn:BravelFile";
constexpr char GeneralSection[] = "General";
constexpr char GeneralFieldsSection[] = "General Fields";
constexpr char DescriptionKey[] = "Description";

constexpr const char *ContentElements[] = {"brn:config", "brn:properties", "brn:server", "brn:browser",
                                           "brn:designer"};


// The key a slot is written under: its own, or for the slots without one the
// older "Text" key, which readers take as well (an empty key cannot be
// stored in a settings document).
std::string SlotWriteKey(int slot) {
  const char *key = StorageSlotKeys[size_t(slot)];
  return *key ? std::string(key) : "Text" + rtl::IntToStr(slot);
}

std::string WithoutExtension(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return fileName;
  return fileName.substr(0, dot);
}

// The listings of the current folder-listing scope of this thread: per
// folder, its entries by name (true for regular files) and their names in
// upper case. The records of one folder ask one after another, so the
// folder asked about last is kept at hand.
struct TFolderListing {
  std::unordered_map<std::string, bool> Entries;
  std::unordered_set<std::string> Folded;
};
struct TScopeListings {
  std::unordered_map<std::string, TFolderListing> Folders;
  std::string LastFolder;
  TFolderListing *Last = nullptr;
};
thread_local TScopeListings *ScopeListings = nullptr;

// The listing of the file's folder, and the file's name in it; nullptr
// outside a scope and for names the listing cannot answer.
TFolderListing *FolderListingOf(const std::string &fileName, std::string_view &name) {
  if (!ScopeListings)
    return nullptr;
  const size_t slash = fileName.find_last_of('/');
  const std::string_view path(fileName);
  const std::string_view folder = slash == std::string::npos ? std::string_view(".") : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || folder.find("/.") != std::string_view::npos)
    return nullptr;
  if (ScopeListings->Last && ScopeListings->LastFolder == folder)
    return ScopeListings->Last;
  std::string key(folder);
  auto found = ScopeListings->Folders.find(key);
  if (found == ScopeListings->Folders.end()) {
    TFolderListing listing;
    for (foundation::TFolderEntry &entry : foundation::ReadFolder(folder.empty() ? "/" : key)) {
      listing.Folded.insert(rtl::UpperCase(entry.Name));
      listing.Entries.emplace(std::move(entry.Name), entry.File);
    }
    found = ScopeListings->Folders.emplace(key, std::move(listing)).first;
  }
  ScopeListings->LastFolder = std::move(key);
  ScopeListings->Last = &found->second;
  return &found->second;
}

// The listing's entry of the file, when the listing can tell: not for a
// name that only a file system that ignores case could find (an entry with
// the name in another case), which is left to the file system.
struct TListedEntry {
  bool Known = false;
  const std::pair<const std::string, bool> *Entry = nullptr;
};
TListedEntry ListedEntry(const std::string &fileName) {
  std::string_view name;
  const TFolderListing *listing = FolderListingOf(fileName, name);
  if (!listing)
    return {};
  const std::string key(name);
  auto entry = listing->Entries.find(key);
  if (entry != listing->Entries.end())
    return {true, &*entry};
  if (listing->Folded.count(rtl::UpperCase(key)))
    return {};
  return {true, nullptr};
}

bool FileExists(const std::string &fileName) {
  const TListedEntry listed = ListedEntry(fileName);
  if (listed.Known)
    return listed.Entry && listed.Entry->second;
  std::error_code ignored;
  return std::filesystem::is_regular_file(fileName, ignored);
}

// True when the scope's listing tells that no entry of the folder has the
// file's name in any letter case.
bool ListedAsMissingInAnyCase(const std::string &fileName) {
  std::string_view name;
  const TFolderListing *listing = FolderListingOf(fileName, name);
  return listing && !listing->Folded.count(rtl::UpperCase(std::string(name)));
}

// The file with that name, or with the extension in another letter case.
std::string FindWithExtension(const std::string &base, const std::string &extension) {
  std::string candidate = base + "." + extension;
  if (ListedAsMissingInAnyCase(candidate))
    return {};
  for (const std::string &name : {candidate, base + "." + rtl::LowerCase(extension),
                                  base + "." + rtl::UpperCase(extension)})
    if (FileExists(name))
      return name;
  return {};
}

constexpr const char *ItemFileExtensions[] = {"Bfr", "Bpg", "Bqr", "Btb", "Brp", "Bws", "Bkd"};
constexpr const char *CompanionExtensions[] = {"Cmp", "Dsm", "Dbm"};

bool IsMultiFileItem(const std::string &fileName) {
  if (foundation::ExtensionItemKind(foundation::FileExtension(fileName)) == foundation::NoItemKind)
    return false;
  std::string base = WithoutExtension(fileName);
  for (const char *extension : CompanionExtensions)
    if (!FindWithExtension(base, extension).empty())
      return true;
  return false;
}

// The file of a multi-file item for a companion index (0 the item file).
std::string MultiFileName(const std::string &fileName, int index) {
  std::string base = WithoutExtension(fileName);
  if (index > 0)
    return FindWithExtension(base, CompanionExtensions[index - 1]);
  for (const char *extension : ItemFileExtensions) {
    std::string found = FindWithExtension(base, extension);
    if (!found.empty())
      return found;
  }
  return {};
}

} // namespace

// An item file as one open of it reads it: its bytes and its times.
struct TStorageRecord::TFileContent {
  std::string Bytes;
  rtl::TDateTime Created = 0;
  rtl::TDateTime Modified = 0;
  bool HasTimes = false;

  explicit TFileContent(const std::string &fileName) {
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    Bytes = rtl::ReadRestOfFile(file);
    HasTimes = foundation::GetFileTimes(file, Created, Modified);
  }

  // The file begins with an XML declaration (after a byte-order mark).
  bool IsXML() const {
    rtl::TStringStream head(Bytes.substr(0, 16));
    return foundation::IsXMLStream(head);
  }

  // Characters with code 1 are the old theme marker: the file is upgraded
  // in place, and its times are those of the upgraded file.
  void UpgradeThemeMarkers(const std::string &fileName) {
    if (Bytes.find('\x01') == std::string::npos)
      return;
    Bytes = rtl::StringReplace(Bytes, "\x01", "#Theme#", rtl::rfReplaceAll);
    rtl::WriteFileBytes(fileName, Bytes);
    HasTimes = foundation::GetFileTimes(fileName, Created, Modified);
  }
};

namespace {

void WriteBytes(TBRMemoryStream &stream, std::string_view bytes) {
  stream.Clear();
  stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  stream.SetPosition(0);
}

std::string Declaration(const std::string &encoding) {
  return rtl::Format(foundation::msg::XmlDeclaration, encoding);
}

// The declaration line, then the element, into the stream.
void WriteElement(TXMLElement &element, const std::string &encoding, TBRMemoryStream &stream) {
  stream.Clear();
  {
    foundation::TXMLStreamWriter writer(stream);
    writer.WriteLine(Declaration(encoding));
    element.SaveTo(writer);
    writer.Flush();
  }
  stream.SetPosition(0);
}

// Code elements hold their text in CDATA sections written exactly as the
// text is: "<![CDATA[", the piece, "]]>", the pieces one after another on
// one run of lines, so that no line break or blank of the code is lost or
// added. The text is cut at each "]]>", which joining the pieces with
// "]]>" puts back. Lines end with CR LF in the file whatever they ended
// with in the text.
void AddCodeElement(TXMLElement &document, const char *name, std::string_view text) {
  std::string markup;
  size_t start = 0;
  for (;;) {
    size_t cut = text.find("]]>", start);
    markup += "<![CDATA[";
    markup += text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    markup += "]]>";
    if (cut == std::string_view::npos)
      break;
    start = cut + 3;
  }
  // The writer takes a final line break as the end of the last line; the
  // second one puts the closing tag on a line of its own.
  markup += "\r\n\r\n";
  auto *section = static_cast<foundation::TXMLCDataSection *>(document.AddChild(name)->AddCDataSection(markup));
  section->SetRaw(true);
}

// The code texts of the root's children named in CodeElements, read from
// the file's bytes as they stand: the text of each element's CDATA
// sections joined with "]]>". A name that is missing has no entry.
class TCodeScanner {
public:
  explicit TCodeScanner(std::string_view text) : FText(text) {}

  std::map<std::string, std::string> Scan(const std::vector<std::string> &names) {
    std::map<std::string, std::string> found;
    int depth = 0;
    std::string current;
    bool firstSection = true;
    size_t pos = 0;
    while ((pos = FText.find('<', pos)) != std::string_view::npos) {
      std::string_view rest = FText.substr(pos);
      if (rest.starts_with("<![CDATA[")) {
        size_t end = FText.find("]]>", pos + 9);
        if (end == std::string_view::npos)
          break;
        if (!current.empty()) {
          std::string &text = found[current];
          if (!firstSection)
            text += "]]>";
          text.append(FText.substr(pos + 9, end - pos - 9));
          firstSection = false;
        }
        pos = end + 3;
      } else if (rest.starts_with("<!--")) {
        pos = Skip(pos, "-->");
      } else if (rest.starts_with("<?")) {
        pos = Skip(pos, "?>");
      } else if (rest.starts_with("<!")) {
        pos = Skip(pos, ">");
      } else if (rest.starts_with("</")) {
        if (--depth <= 1)
          current.clear();
        pos = Skip(pos, ">");
      } else {
        size_t nameEnd = FText.find_first_of(" \t\r\n/>", pos + 1);
        std::string name(FText.substr(pos + 1, nameEnd == std::string_view::npos ? 0 : nameEnd - pos - 1));
        size_t end = TagEnd(pos);
        if (end == std::string_view::npos)
          break;
        bool empty = FText[end - 1] == '/';
        if (depth == 1 && std::find(names.begin(), names.end(), name) != names.end()) {
          found[name];
          if (!empty) {
            current = name;
            firstSection = true;
          }
        }
        if (!empty)
          ++depth;
        pos = end + 1;
      }
    }
    return found;
  }

private:
  size_t Skip(size_t pos, std::string_view close) const {
    size_t end = FText.find(close, pos);
    return end == std::string_view::npos ? FText.size() : end + close.size();
  }
  // The ">" that ends the tag at pos; quoted values may hold ">".
  size_t TagEnd(size_t pos) const {
    char quote = 0;
    for (size_t i = pos + 1; i < FText.size(); ++i) {
      char c = FText[i];
      if (quote) {
        if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::string_view::npos;
  }

  std::string_view FText;
};

// Every child of that name: a damaged file may hold an element twice, and
// what was read of it is written once, in place of all of them.
void DeleteChildren(TXMLElement &parent, const char *name) {
  while (parent.FindChild(name))
    parent.DeleteChild(name);
}

bool IsMarkerLine(const std::string &trimmed) { return trimmed.size() == 80 && trimmed.compare(0, 3, "//~") == 0; }

std::string MarkerLine(std::string_view name) {
  // Named markers: "//", tildes, the name, tildes; 80 characters.
  std::string line = "//" + std::string(34, '~') + std::string(name);
  line += std::string(80 - line.size(), '~');
  return line;
}

enum class TTextSection { tsNone, tsHeader, tsConfig, tsVisual, tsServer, tsBrowser };

TTextSection SectionOfMarker(const std::string &trimmed) {
  static const std::string header = MarkerLine("HEADER"), config = MarkerLine("CONFIG");
  static const std::string visual = "//" + std::string(29, '~') + "VISUAL PROPERTIES" + std::string(32, '~');
  static const std::string server = "//" + std::string(32, '~') + "SERVER CODE" + std::string(35, '~');
  static const std::string browser = "//" + std::string(31, '~') + "BROWSER CODE" + std::string(35, '~');
  if (trimmed == header)
    return TTextSection::tsHeader;
  if (trimmed == config)
    return TTextSection::tsConfig;
  if (trimmed == visual)
    return TTextSection::tsVisual;
  if (trimmed == server)
    return TTextSection::tsServer;
  if (trimmed == browser)
    return TTextSection::tsBrowser;
  return TTextSection::tsNone;
}

const std::string &EndMarker() {
  static const std::string marker = "//" + std::string(78, '~');
  return marker;
}

// "." is the decimal separator of every stored number whatever the locale;
// the process's format settings are never changed here, so there is nothing
// to restore.

} // namespace

bool IsItemSourceFile(const std::string &fileName) {
  std::string extension = foundation::FileExtension(fileName);
  return foundation::ExtensionItemKind(extension) != foundation::NoItemKind || foundation::IsSameText(extension, "bvs");
}

TVisualPropertiesConverter *VisualPropertiesConverter() { return foundation::FindService<TVisualPropertiesConverter>(); }

// ---------------------------------------------------------------------------
// Storage base

TFolderListingScope::TFolderListingScope() {
  if (!ScopeListings) {
    ScopeListings = new TScopeListings();
    FOwner = true;
  }
}

TFolderListingScope::~TFolderListingScope() {
  if (FOwner) {
    delete ScopeListings;
    ScopeListings = nullptr;
  }
}

bool PathExists(const std::string &fileName) {
  const TListedEntry listed = ListedEntry(fileName);
  if (listed.Known)
    return listed.Entry != nullptr;
  std::error_code ignored;
  return std::filesystem::exists(fileName, ignored);
}

void TStorageImplementation::LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) {
  loaded.assign(records.size(), false);
  for (size_t i = 0; i < records.size(); ++i)
    loaded[i] = Load(records[i]->Package, records[i]->Key, *records[i]);
}

std::string TStorageImplementation::GetPackagesFolder() const {
  std::string file = Driver ? Driver->Address().GetFullPath() : std::string();
  size_t slash = file.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos)
    name.resize(dot);
  return folder + "_" + name + "Packages/";
}

void TStorageImplementation::ListPackages(rtl::TStrings &packages, rtl::TStrings &keys) const {
  std::error_code error;
  std::filesystem::directory_iterator it(GetPackagesFolder(), error);
  if (error)
    return;
  std::vector<std::string> names;
  for (const auto &entry : it)
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string &name : names)
    ListPackageSources(name, GetPackagesFolder() + name + "/Source", packages, keys);
}

void TStorageImplementation::ListPackageSources(const std::string &package, const std::string &folder,
                                                rtl::TStrings &packages, rtl::TStrings &keys) {
  rtl::TStringList files;
  foundation::ListFiles(folder + "/*.*", files, false);
  for (int i = 0; i < files.Count(); ++i)
    if (IsItemSourceFile(files[i])) {
      packages.Add(package);
      keys.Add(files[i]);
    }
}

// ---------------------------------------------------------------------------
// The record

TStorageRecord::TStorageRecord() : FDocument(std::make_unique<foundation::TBRXMLDocument>(DocumentRoot, true)) {
  Fields.SetCapacity(StorageSlotCount);
  for (int i = 0; i < StorageSlotCount; ++i)
    Fields.Add("");
}

TStorageRecord::TStorageRecord(std::string package, std::string key, TDatabase *database,
                               const std::string &encoding, bool loadData, uint8_t mode)
    : TStorageRecord() {
  Package = std::move(package);
  Key = std::move(key);
  Database = database;
  LoadData = loadData;
  Mode = mode;
  Created = Modified = database && database->UseLocalTime() ? rtl::Now() : foundation::NowUTC();
  FHeader = foundation::StreamCache().AcquireStream();
  for (auto &stream : FData)
    stream = foundation::StreamCache().AcquireStream();
  FConfig = std::make_unique<TXMLIniFile>("", ConfigRoot, true);
  FHeaderIni = std::make_unique<TXMLIniFile>("", HeaderRoot, true);
  SetEncoding(encoding);
}

std::unique_ptr<TStorageRecord> TStorageRecord::CreateDetached() {
  std::unique_ptr<TStorageRecord> record(new TStorageRecord());
  record->Created = record->Modified = rtl::Now();
  record->FHeader = foundation::StreamCache().AcquireStream();
  record->FHeaderIni = std::make_unique<TXMLIniFile>("", HeaderRoot, true);
  return record;
}

TStorageRecord::~TStorageRecord() {
  if (FHeader)
    foundation::StreamCache().ReleaseStream(FHeader);
  for (auto *stream : FData)
    if (stream)
      foundation::StreamCache().ReleaseStream(stream);
}

foundation::TBRMemoryStream *TStorageRecord::Header() const {
  if (FHeaderOwed) {
    FHeaderOwed = false;
    FHeaderIni->SaveToStream(*FHeader);
    FHeader->SetPosition(0);
  }
  return FHeader;
}

void TStorageRecord::Load() {
  FHeaderIniRead = false;
  if (!Database || !Database->LoadRecord(Package, Key, *this))
    return;
  ReadSettings();
}

void TStorageRecord::ReadSettings() {
  // A file form that read the header stream into the settings already
  // leaves nothing to parse again.
  if (!FHeaderIniRead)
    FHeaderIni->LoadFromStream(*Header());
  FHeaderIniRead = false;
  if (LoadData && FConfig && FData[sdConfig])
    FConfig->LoadFromStream(*FData[sdConfig]);
}

void TStorageRecord::LoadAll(const std::vector<TStorageRecord *> &records) {
  // The records of each store, in their given order.
  std::vector<std::pair<TDatabase *, std::vector<TStorageRecord *>>> groups;
  for (TStorageRecord *record : records) {
    if (!record->Database)
      continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto &entry) { return entry.first == record->Database; });
    if (group == groups.end())
      group = groups.insert(groups.end(), {record->Database, {}});
    group->second.push_back(record);
  }
  for (auto &[database, members] : groups) {
    for (TStorageRecord *record : members)
      record->FHeaderIniRead = false;
    std::vector<bool> loaded;
    {
      foundation::TLockGuard lock(DatabaseLock());
      TDBImplementation *driver = database->GetImplementation();
      TStorageImplementation *storage = driver ? driver->GetStorage() : nullptr;
      if (!storage)
        continue;
      storage->LoadMany(members, loaded);
    }
    for (size_t i = 0; i < members.size(); ++i) {
      if (loaded[i])
        members[i]->ReadSettings();
      else
        members[i]->FHeaderIniRead = false;
    }
  }
}

void TStorageRecord::Save() {
  if (Mode == smReadOnly)
    return;
  FHeaderOwed = false;
  FHeaderIni->SaveToStream(*FHeader);
  if (LoadData && FConfig && FData[sdConfig]) {
    FConfig->Document().SetEncoding(GetEncoding());
    FConfig->SaveToStream(*FData[sdConfig]);
  }
  if (Database)
    Database->SaveRecord(Package, Key, *this);
}

void TStorageRecord::SaveTo(TDatabase *otherDatabase) {
  TDatabase *own = Database;
  Database = otherDatabase;
  try {
    Save();
  } catch (...) {
    Database = own;
    throw;
  }
  Database = own;
}

bool TStorageRecord::IsDataEmpty(int index) const { return !FData[size_t(index)] || FData[size_t(index)]->Size() == 0; }

void TStorageRecord::CopyContentTo(TStorageRecord &target) const {
  TBRMemoryStream header;
  FHeaderIni->SaveToStream(header);
  target.FHeaderIni->LoadFromStream(header);
  target.Description = Description;
  target.Fields.Clear();
  for (int i = 0; i < Fields.Count(); ++i)
    target.Fields.Add(Fields[i]);
  CopyContentExceptHeaderTo(target);
}

void TStorageRecord::MoveContentTo(TStorageRecord &target) {
  assert(&target != this && "content moved to another record");
  target.FHeaderIni->TakeSettingsFrom(*FHeaderIni);
  FHeaderOwed = false;
  if (FHeader)
    FHeader->Clear();
  target.Description = std::move(Description);
  Description.clear();
  target.Fields.Swap(Fields);
  CopyContentExceptHeaderTo(target);
}

void TStorageRecord::CopyContentExceptHeaderTo(TStorageRecord &target) const {
  target.Created = Created;
  target.Modified = Modified;
  target.Size = Size;
  const std::string from = GetEncoding(), to = target.GetEncoding();
  for (int i = 0; i < StorageDataCount; ++i) {
    TBRMemoryStream *targetStream = target.FData[size_t(i)];
    if (!targetStream)
      continue;
    TBRMemoryStream *source = FData[size_t(i)];
    if (!source) {
      targetStream->Clear();
      continue;
    }
    std::string bytes(source->Bytes());
    if (!foundation::IsSameText(from, to))
      bytes = foundation::WideToCharset(foundation::CharsetToWide(bytes, from), to);
    WriteBytes(*targetStream, bytes);
  }
  if (target.FConfig && target.FData[sdConfig])
    target.FConfig->LoadFromStream(*target.FData[sdConfig]);
}

void TStorageRecord::AssignTo(TStorageRecord &target) const {
  target.Key = Key;
  target.Created = Created;
  target.Modified = Modified;
  target.Description = Description;
  target.Fields.SetText(Fields.Text());
  while (target.Fields.Count() < StorageSlotCount)
    target.Fields.Add("");
  target.Size = Size;
  target.LoadData = LoadData;
  target.Mode = Mode;
  target.SetEncoding(GetEncoding());
  target.LinkedFile = LinkedFile;
  if (target.FHeaderIni && FHeader && target.FHeader) {
    target.FHeaderOwed = false;
    WriteBytes(*target.FHeader, Header()->Bytes());
    target.FHeaderIni->LoadFromStream(*target.FHeader);
  }
}

bool TStorageRecord::HasAttribute(const std::string &name) const {
  return rtl::UpperCase(Fields[3]).find("[" + rtl::UpperCase(name) + "]") != std::string::npos;
}

void TStorageRecord::SetAttribute(const std::string &name, bool on) {
  std::string tag = "[" + name + "]";
  std::string slot = Fields[3];
  if (on) {
    if (!HasAttribute(name))
      Fields.Put(3, slot + tag);
    return;
  }
  size_t pos = slot.find(tag);
  if (pos != std::string::npos)
    Fields.Put(3, slot.erase(pos, tag.size()));
}

std::string TStorageRecord::GetEncoding() const { return FDocument->Encoding(); }

void TStorageRecord::SetEncoding(const std::string &encoding) {
  FDocument->SetEncoding(encoding);
  if (FHeaderIni)
    FHeaderIni->Document().SetEncoding(encoding);
  if (FConfig)
    FConfig->Document().SetEncoding(encoding);
}

// ---------------------------------------------------------------------------
// File forms: reading

void TStorageRecord::ReadHeaderValues(const TFileContent &file) {
  if (file.HasTimes) {
    Created = file.Created;
    Modified = file.Modified;
  }
  // The names as texts once, not at every read.
  struct TSlotNames {
    std::string General = GeneralSection, GeneralFields = GeneralFieldsSection, Description = DescriptionKey;
    std::array<std::string, StorageSlotCount> Keys, OldKeys;
    TSlotNames() {
      for (int slot = 0; slot < StorageSlotCount; ++slot) {
        Keys[size_t(slot)] = StorageSlotKeys[size_t(slot)];
        OldKeys[size_t(slot)] = "Text" + rtl::IntToStr(slot);
      }
    }
  };
  static const TSlotNames names;
  Description = FHeaderIni->ReadString(names.General, names.Description, Description);
  const std::string none;
  for (size_t slot = 0; slot < StorageSlotCount; ++slot) {
    std::string value = names.Keys[slot].empty() ? std::string()
                                                 : FHeaderIni->ReadString(names.GeneralFields, names.Keys[slot], none);
    if (value.empty())
      value = FHeaderIni->ReadString(names.GeneralFields, names.OldKeys[slot], none);
    Fields.Put(int(slot), std::move(value));
  }
}

void TStorageRecord::ReadItemFileStream(rtl::TStream &stream, const std::string &fileName, int index,
                                        TDatabase *miscDatabase, const std::string &encoding) {
  if (index < 0 || index >= StorageDataCount || !PathExists(fileName))
    return;
  TStorageRecord record("", "", miscDatabase, encoding, true, smReadOnly);
  record.LinkedFile = fileName;
  record.Load();
  foundation::TBRMemoryStream &data = *record.FData[size_t(index)];
  stream.WriteBuffer(data.Memory(), int32_t(data.Size()));
  stream.SetPosition(0);
}

bool TStorageRecord::LoadFromFile(const std::string &fileName, bool headerOnly) {
  const bool itemFile = IsItemSourceFile(fileName);
  // Read once: the forms below parse these bytes rather than the file again.
  std::optional<TFileContent> file;
  if (FileExists(fileName)) {
    try {
      file.emplace(fileName);
    } catch (const std::exception &) {
      // A raw file that cannot be read leaves the record as it was.
      if (itemFile)
        throw;
      return false;
    }
    file->UpgradeThemeMarkers(fileName);
  }
  if (IsMultiFileItem(fileName))
    return LoadMultiFileForm(fileName);
  if (!itemFile) {
    if (!file || !FData[sdServerCode])
      return false;
    ContentLoaded = true;
    WriteBytes(*FData[sdServerCode], file->Bytes);
    return true;
  }
  if (!file)
    return false;
  try {
    if (file->IsXML())
      return LoadXMLForm(*file, headerOnly);
    return LoadTextForm(fileName, *file, headerOnly);
  } catch (rtl::Exception &error) {
    // A damaged record names its file, and so its item.
    if (error.Message().find(fileName) == std::string::npos)
      error.SetMessage(fileName + ": " + error.Message());
    throw;
  }
}

bool TStorageRecord::LoadMultiFileForm(const std::string &fileName) {
  bool any = false;
  for (int index = 0; index <= 3; ++index) {
    TBRMemoryStream *stream = FData[size_t(index)];
    if (!stream)
      continue;
    std::string file = MultiFileName(fileName, index);
    if (file.empty()) {
      stream->Clear();
      continue;
    }
    stream->LoadFromFile(file);
    stream->SetPosition(0);
    any = true;
  }
  ContentLoaded = any;
  return any;
}

bool TStorageRecord::LoadXMLForm(const TFileContent &file, bool headerOnly) {
  const std::string &bytes = file.Bytes;
  {
    std::string_view text(bytes);
    if (text.size() > 3) {
      unsigned char head[4];
      std::memcpy(head, text.data(), 4);
      text.remove_prefix(size_t(foundation::ByteOrderMarkLength(head)));
    }
    FDocument->SetHeaderOnly(headerOnly);
    try {
      FDocument->LoadFromXML(text);
    } catch (...) {
      FDocument->SetHeaderOnly(false);
      throw;
    }
    FDocument->SetHeaderOnly(false);
  }
  // A root without attributes of its own keeps the namespace declarations
  // of the system's documents.
  if (FDocument->AttributeCount() == 0)
    FDocument->AddNamespaces();
  // The file's declaration names the record's encoding from now on.
  SetEncoding(FDocument->Encoding());

  TXMLElement *header = FDocument->FindChild(HeaderRoot);
  if (header && FHeader) {
    // The settings hold what the header stream holds: the element read
    // from the file is what writing it into the stream and reading that
    // would give. A read-only record writes the stream only when asked.
    FHeaderIni->TakeRootFrom(*header, GetEncoding());
    FHeaderIniRead = true;
    FHeaderOwed = true;
    if (Mode != smReadOnly)
      Header();
    ReadHeaderValues(file);
  }
  if (!headerOnly) {
    std::map<std::string, std::string> code =
        TCodeScanner(bytes).Scan({ContentElements[sdServerCode], ContentElements[sdBrowserCode],
                                          ContentElements[sdDesigner]});
    for (int index = 0; index < StorageDataCount; ++index) {
      TBRMemoryStream *stream = FData[size_t(index)];
      if (!stream)
        continue;
      TXMLElement *element = FDocument->FindChild(ContentElements[index]);
      if (!element) {
        stream->Clear();
        continue;
      }
      if (index == sdConfig) {
        WriteElement(*element, GetEncoding(), *stream);
      } else if (index == sdProperties) {
        stream->Clear();
        for (int i = 0; i < element->ChildCount(); ++i)
          if (element->GetChild(i)->Kind() == foundation::TXMLNodeKind::nkElement) {
            WriteElement(*element->GetChild(i), GetEncoding(), *stream);
            break;
          }
      } else {
        WriteBytes(*stream, code[ContentElements[index]]);
      }
    }
  }
  if (header)
    ContentLoaded = !headerOnly;
  return header != nullptr;
}

bool TStorageRecord::LoadTextForm(const std::string &fileName, const TFileContent &file, bool headerOnly) {
  const std::string &bytes = file.Bytes;
  rtl::TStringList lines;
  {
    rtl::TStringStream stream(bytes);
    lines.LoadFromStream(stream);
  }
  bool headerStored = false;
  bool stoppedEarly = false;
  TTextSection section = TTextSection::tsNone;
  bool skipNext = false;
  rtl::TStringList collected;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines[i];
    if (section == TTextSection::tsNone) {
      std::string trimmed = rtl::Trim(line);
      if (!IsMarkerLine(trimmed))
        continue;
      section = SectionOfMarker(trimmed);
      skipNext = section != TTextSection::tsHeader;
      collected.Clear();
      continue;
    }
    if (skipNext) {
      skipNext = false;
      continue;
    }
    if (rtl::Trim(line) != EndMarker()) {
      collected.Add(line);
      continue;
    }
    switch (section) {
    case TTextSection::tsHeader:
      if (FHeader) {
        FHeaderOwed = false;
        TXMLIniFile settings("", HeaderRoot, true);
        settings.Document().SetEncoding(GetEncoding());
        settings.SetStrings(collected);
        settings.SaveToStream(*FHeader);
        FHeaderIni->LoadFromStream(*FHeader);
        FHeader->SetPosition(0);
        FHeaderIniRead = true;
        ReadHeaderValues(file);
        headerStored = true;
      }
      break;
    case TTextSection::tsConfig:
      if (TBRMemoryStream *stream = FData[sdConfig]) {
        TXMLIniFile settings("", ConfigRoot, true);
        settings.Document().SetEncoding(GetEncoding());
        settings.SetStrings(collected);
        settings.SaveToStream(*stream);
        stream->SetPosition(0);
      }
      break;
    case TTextSection::tsServer:
    case TTextSection::tsBrowser:
      if (TBRMemoryStream *stream = FData[section == TTextSection::tsServer ? sdServerCode : sdBrowserCode])
        WriteBytes(*stream, collected.Text());
      break;
    case TTextSection::tsVisual:
      if (TBRMemoryStream *stream = FData[sdProperties]) {
        stream->Clear();
        if (!rtl::Trim(collected.Text()).empty()) {
          TVisualPropertiesConverter *converter = VisualPropertiesConverter();
          if (!converter)
            throw rtl::Exception(rtl::Format(msg::NoComponentConverter, fileName));
          converter->Convert(collected.Text(), GetEncoding(), *stream);
        }
        stream->SetPosition(0);
      }
      break;
    case TTextSection::tsNone:
      break;
    }
    bool wasHeader = section == TTextSection::tsHeader;
    section = TTextSection::tsNone;
    if (wasHeader && headerOnly && Mode == smReadOnly) {
      stoppedEarly = true;
      break;
    }
  }
  // Only a record that read the sections holds the content: a header-only
  // save of one that stopped early must keep the file's sections.
  if (headerStored && !stoppedEarly)
    ContentLoaded = true;
  return headerStored;
}

// ---------------------------------------------------------------------------
// File forms: writing

void TStorageRecord::WriteHeaderElement() {
  TXMLIniFile settings("", HeaderRoot, true);
  settings.Document().SetEncoding(GetEncoding());
  if (FHeader && Header()->Size() > 0)
    settings.LoadFromStream(*Header());
  if (!Description.empty())
    settings.WriteString(GeneralSection, DescriptionKey, Description);
  settings.EraseSection(GeneralFieldsSection);
  for (int slot = 0; slot < StorageSlotCount; ++slot)
    if (!Fields[slot].empty())
      settings.WriteString(GeneralFieldsSection, SlotWriteKey(slot), Fields[slot]);
  TBRMemoryStream stream;
  settings.SaveToStream(stream);
  DeleteChildren(*FDocument, HeaderRoot);
  // The settings read from the header stream may carry another root name;
  // the element keeps its own, or the file would have no header.
  TXMLElement *header = FDocument->InsertChild(0, HeaderRoot);
  header->LoadFromXML(stream.Bytes());
  header->SetName(HeaderRoot);
}

void TStorageRecord::WriteContentElements() {
  for (int index = 0; index < StorageDataCount; ++index) {
    DeleteChildren(*FDocument, ContentElements[index]);
    TBRMemoryStream *stream = FData[size_t(index)];
    if (!stream || stream->Size() == 0)
      continue;
    if (index == sdConfig) {
      TXMLElement *config = FDocument->AddChild(ContentElements[index]);
      config->LoadFromXML(stream->Bytes());
      config->SetName(ContentElements[index]);
    } else if (index == sdProperties) {
      FDocument->AddChild(ContentElements[index])->AddChild("brn:object")->LoadFromXML(stream->Bytes());
    } else {
      AddCodeElement(*FDocument, ContentElements[index], stream->Bytes());
    }
  }
}

void TStorageRecord::SaveToFile(const std::string &fileName, bool headerOnly) {
  if (!IsItemSourceFile(fileName)) {
    std::string extension = foundation::FileExtension(fileName);
    if (foundation::IsSameText(extension, "bvr") || foundation::IsSameText(extension, "bvd") ||
        foundation::IsSameText(extension, "bvs") || !FData[sdServerCode])
      return;
    FData[sdServerCode]->SaveToFile(fileName);
    return;
  }
  bool contentToo = !headerOnly || ContentLoaded;
  if (!contentToo && FileExists(fileName)) {
    // A header-only save of a record that did not read the content keeps
    // the file's other elements: take them from the file first.
    auto whole = std::make_unique<TStorageRecord>("", "", nullptr, GetEncoding(), true, smReadWrite);
    const TFileContent file(fileName);
    bool read = file.IsXML() ? whole->LoadXMLForm(file, false) : whole->LoadTextForm(fileName, file, false);
    if (read) {
      std::swap(FDocument, whole->FDocument);
      for (int i = 0; i < StorageDataCount; ++i)
        std::swap(FData[size_t(i)], whole->FData[size_t(i)]);
      WriteContentElements();
      for (int i = 0; i < StorageDataCount; ++i)
        std::swap(FData[size_t(i)], whole->FData[size_t(i)]);
    }
  }
  FDocument->SetEncoding(GetEncoding());
  WriteHeaderElement();
  if (contentToo)
    WriteContentElements();
  foundation::TXMLFileWriter writer(fileName);
  FDocument->SaveTo(writer);
  writer.Close();
}

} // namespace bravel::database
