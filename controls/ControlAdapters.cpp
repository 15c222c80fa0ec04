// Control adapter descriptions, their libraries and the adapter manager.
#include "controls/ControlAdapters.h"

#include "controls/adapter_abi.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace bravel::controls {

namespace fs = std::filesystem;

namespace {

// The values of a list section: the text after the first "=" of every
// non-empty line.
std::vector<std::string> ListValues(foundation::TXMLIniFile &file, const std::string &section) {
  rtl::TStringList lines;
  file.ReadSectionValues(section, lines);
  std::vector<std::string> values;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines[i];
    if (line.empty())
      continue;
    // Only the first "=" splits the line, so "Item1=a=b" gives "a=b"; a line without "=" counts as
    // a value in full.
    const size_t eq = line.find('=');
    values.push_back(eq == std::string::npos ? line : line.substr(eq + 1));
  }
  return values;
}

// Stored paths may use "\" as the separator.
std::string SlashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The entries of a folder, sorted by name so that every machine scans in
// the same order; none when the folder cannot be read.
std::vector<fs::directory_entry> FolderEntries(const fs::path &folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // With an error code the iterator does not throw: a folder that cannot be opened leaves the list
  // empty, and an error while stepping ends the loop with the entries read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto &a, const auto &b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

// is_directory follows links, so links are ruled out first; otherwise a link to a parent folder
// would send the recursive scans round in circles. A query that fails counts as "not a folder".
bool IsRealFolder(const fs::directory_entry &entry) {
  std::error_code ec;
  return !entry.is_symlink(ec) && entry.is_directory(ec);
}

// A short string: one length byte (the low 8 bits of the length), then
// that many characters. False when it does not fit before end.
bool AppendShortString(std::array<uint8_t, TEventDefinition::MethodTypeDataSize> &data, size_t &at,
                       const std::string &text) {
  // The masked length also limits the copy, so the length byte and the characters behind it agree:
  // 300 characters give 300 & 255 = 44, and the first 44 are stored.
  const size_t length = text.size() & 0xFF;
  // Tested before anything is written, so a refusal leaves data and at unchanged. In the 1026-byte
  // block, a 5-character text at offset 1020 ends exactly at 1026 and fits; 6 characters do not.
  if (at + 1 + length > data.size())
    return false;
  data[at++] = uint8_t(length);
  std::copy_n(text.begin(), length, data.begin() + std::ptrdiff_t(at));
  at += length;
  return true;
}

// Tokens of a Pascal parameter list: identifiers and single characters.
class TParamTokenizer {
public:
  // Reads the first token at once, so Token() is valid straight after construction.
  explicit TParamTokenizer(const std::string &text) : FText(text) { Next(); }
  const std::string &Token() const { return FToken; }
  bool AtEnd() const { return FToken.empty(); }
  bool IsIdentifier() const {
    return !FToken.empty() && (std::isalpha(uint8_t(FToken[0])) || FToken[0] == '_');
  }
  bool Is(const char *word) const { return rtl::SameText(FToken, word); }
  // A word may start with a digit and may contain dots after its first character, so
  // "System.TObject" is one token; anything else but white space is a token of its own. "var A:
  // Integer" yields "var", "A", ":" and "Integer". At the end of the text the token becomes empty,
  // which is what AtEnd tests.
  void Next() {
    while (FAt < FText.size() && std::isspace(uint8_t(FText[FAt])))
      ++FAt;
    const size_t start = FAt;
    if (FAt < FText.size() && (std::isalnum(uint8_t(FText[FAt])) || FText[FAt] == '_'))
      while (FAt < FText.size() && (std::isalnum(uint8_t(FText[FAt])) || FText[FAt] == '_' || FText[FAt] == '.'))
        ++FAt;
    else if (FAt < FText.size())
      ++FAt;
    FToken = FText.substr(start, FAt - start);
  }

private:
  // A reference, not a copy: the parsed string must outlive the tokenizer.
  const std::string &FText;
  size_t FAt = 0;
  std::string FToken;
};

// Reads one parameter and leaves the tokenizer on whatever follows its type, normally a separator
// or ")". On false the entry may be half filled and the caller has to drop it.
bool ParseParameter(TParamTokenizer &tokens, TParameterEntry &entry) {
  // Modifiers are gathered in a loop and their bits combined, so "const Items: array of string"
  // ends with 2 | 4 = 6 once the array below has added its bit.
  for (;;) {
    if (tokens.Is("const"))
      entry.Flags |= 2;
    else if (tokens.Is("out"))
      entry.Flags |= 32;
    else if (tokens.Is("var"))
      entry.Flags |= 1;
    else
      break;
    tokens.Next();
  }
  if (!tokens.IsIdentifier())
    return false;
  entry.Name = tokens.Token();
  tokens.Next();
  if (tokens.Token() != ":")
    return false;
  tokens.Next();
  // The two steps pass "array" and the word after it, normally "of", so TypeName receives the
  // element type and flag 4 alone records the array.
  if (tokens.Is("array")) {
    tokens.Next();
    tokens.Next();
    entry.Flags |= 4;
  }
  if (!tokens.IsIdentifier())
    return false;
  entry.TypeName = tokens.Token();
  tokens.Next();
  return true;
}

} // namespace

std::vector<TParameterEntry> ParseParameterList(const std::string &params) {
  std::vector<TParameterEntry> entries;
  TParamTokenizer tokens(params);
  // The opening bracket is optional. The closing one needs no handling: it is neither a separator
  // nor an identifier, so it ends the loop, and "()" gives an empty list.
  if (tokens.Token() == "(")
    tokens.Next();
  while (!tokens.AtEnd()) {
    TParameterEntry entry;
    if (!ParseParameter(tokens, entry))
      break;
    entries.push_back(std::move(entry));
    // The parameter is already stored here, so other text after a type, such as the "=" of a
    // default value, ends the list but keeps that parameter.
    if (tokens.Token() != "," && tokens.Token() != ";")
      break;
    tokens.Next();
  }
  return entries;
}

// Packs Type, Params and ReturnType into the block, so these must be set first. A "Function" with
// "(A: Integer)" returning "Boolean" becomes 1, 1, 0, 1 "A", 7 "Integer", 7 "Boolean": 21 bytes,
// the rest zero.
void TEventDefinition::BuildMethodTypeData() {
  MethodTypeData.fill(0);
  MethodTypeData[0] = rtl::SameText(Type, "Function") ? 1 : 0;
  const std::vector<TParameterEntry> parameters = Params.empty() ? std::vector<TParameterEntry>()
                                                                 : ParseParameterList(Params);
  // Bytes 0 and 1 hold the kind and the parameter count, so the parameters start at 2. The count
  // is written last, once the whole signature is known to fit.
  size_t at = 2;
  bool fits = true;
  for (const TParameterEntry &parameter : parameters) {
    // The flag byte is written directly, without AppendShortString's bounds test, so the room for
    // it is checked here.
    if (at >= MethodTypeData.size()) {
      fits = false;
      break;
    }
    MethodTypeData[at++] = parameter.Flags;
    fits = AppendShortString(MethodTypeData, at, parameter.Name) &&
           AppendShortString(MethodTypeData, at, parameter.TypeName);
    if (!fits)
      break;
  }
  // Depends on ReturnType alone and not on the kind byte.
  if (fits && !ReturnType.empty())
    fits = AppendShortString(MethodTypeData, at, ReturnType);
  if (!fits) {
    // Too long a signature reads as empty rather than cut in the middle.
    std::fill(MethodTypeData.begin() + 1, MethodTypeData.end(), 0);
    return;
  }
  MethodTypeData[1] = uint8_t(parameters.size() & 0xFF);
}

// ---- TControlDefinition

TControlDefinition::TControlDefinition(TControlAdapter &adapter, std::string name)
    : DisplayName(name), FAdapter(adapter), FName(std::move(name)) {}

// Ignores case and returns the first match when names repeat. The result stays owned by
// Properties.
const TPropertyDefinition *TControlDefinition::FindPropertyDefinition(const std::string &name) const {
  for (const auto &property : Properties)
    if (rtl::SameText(property->Name, name))
      return property.get();
  return nullptr;
}

bool TControlDefinition::IsDesignOnlyProperty(const std::string &name) const {
  const TPropertyDefinition *property = FindPropertyDefinition(name);
  return property && property->DesignOnly;
}

void TControlDefinition::ResolveEntryPoints(void *library) {
  // An empty name is not looked up, and dlsym gives null for a name the library does not export,
  // so a null address stands for "no such entry point" in both cases.
  const auto resolve = [library](const std::string &name) { return name.empty() ? nullptr : dlsym(library, name.c_str()); };
  DrawProcAddress = resolve(DrawProc);
  EditorProcAddress = resolve(EditorProc);
  for (auto &property : Properties)
    property->EditorProcAddress = resolve(property->EditorProc);
}

bool TControlDefinition::Draw(uint32_t *argb, int width, int height, int stride,
                              const std::string &configuration) const {
  // The stride is in bytes with four bytes per pixel: a width of 100 needs at least 400. Larger
  // strides are accepted, for rows with padding.
  if (!DrawProcAddress || !argb || width <= 0 || height <= 0 || stride < width * 4)
    return false;
  const auto draw = reinterpret_cast<TBravelAdapterDrawProc>(DrawProcAddress);
  // The library reports success with 0; any other result becomes false.
  return draw(argb, width, height, stride, configuration.c_str()) == 0;
}

// ---- TControlAdapter

TControlAdapter::TControlAdapter(std::string fileName) : FFileName(std::move(fileName)) {}

TControlAdapter::~TControlAdapter() {
  // The definitions hold addresses inside the library, so they go before it is closed.
  FDefinitions.clear();
  CloseLibrary();
}

// Fields are read with their current value as the default, so a missing key keeps what the class
// declares, such as "_Resources". Definitions are appended, so this is meant to run once per
// adapter.
void TControlAdapter::Load() {
  foundation::TXMLIniFile file(FFileName, "Adapter", true);
  ID = file.ReadString("Adapter", "ID", ID);
  Publisher = file.ReadString("Adapter", "Publisher", Publisher);
  Version = file.ReadString("Adapter", "Version", Version);
  Description = file.ReadString("Adapter", "Description", Description);
  AdapterDLL = file.ReadString("Adapter", "AdapterDLL", AdapterDLL);
  Resources = file.ReadString("Adapter", "Resources", Resources);
  // Each listed name leads to further sections: a control "TGrid" is read from "TGrid", its lists
  // from "TGrid.Properties" and "TGrid.Events", and a property "Color" from "TGrid.Color".
  for (const std::string &controlName : ListValues(file, "Controls")) {
    auto definition = std::make_unique<TControlDefinition>(*this, controlName);
    // The definition lives on the heap, so its address, kept as Owner below, stays valid when the
    // pointer moves into FDefinitions and when that vector grows.
    TControlDefinition &d = *definition;
    d.ClassName = file.ReadString(controlName, "ClassName", d.ClassName);
    d.ModuleName = file.ReadString(controlName, "ModuleName", d.ModuleName);
    d.BitmapName = file.ReadString(controlName, "BitmapName", d.BitmapName);
    d.DrawProc = file.ReadString(controlName, "DrawProc", d.DrawProc);
    d.EditorProc = file.ReadString(controlName, "EditorProc", d.EditorProc);
    d.CSS = file.ReadString(controlName, "CSS", d.CSS);
    d.CSSID = file.ReadString(controlName, "CSSID", d.CSSID);
    d.DisplayName = file.ReadString(controlName, "DisplayName", d.DisplayName);
    d.Grouped = file.ReadBool(controlName, "Grouped", d.Grouped);
    for (const std::string &propertyName : ListValues(file, controlName + ".Properties")) {
      auto property = std::make_unique<TPropertyDefinition>();
      const std::string section = controlName + "." + propertyName;
      property->Owner = &d;
      property->Name = propertyName;
      property->Type = file.ReadString(section, "Type", "");
      property->EditorProc = file.ReadString(section, "EditorProc", "");
      property->DefaultValue = file.ReadString(section, "DefaultValue", "");
      property->DesignOnly = file.ReadBool(section, "DesignOnly", false);
      property->InspectorTab = file.ReadInteger(section, "InspectorTab", 0);
      d.Properties.push_back(std::move(property));
    }
    for (const std::string &eventName : ListValues(file, controlName + ".Events")) {
      auto event = std::make_unique<TEventDefinition>();
      const std::string section = controlName + "." + eventName;
      event->Owner = &d;
      event->Name = eventName;
      event->Type = file.ReadString(section, "Type", "");
      event->ReturnType = file.ReadString(section, "ReturnType", "");
      event->Params = file.ReadString(section, "Params", "");
      event->InspectorTab = file.ReadInteger(section, "InspectorTab", 2);
      // Must follow the reads of Type, ReturnType and Params, from which it builds the block.
      event->BuildMethodTypeData();
      d.Events.push_back(std::move(event));
    }
    FDefinitions.push_back(std::move(definition));
  }
}

// Needs Load first, which supplies AdapterDLL and the entry point names. When the library does not
// open, the addresses stay null and Draw returns false.
void TControlAdapter::LoadAdapterLibrary() {
  if (!OpenLibrary())
    return;
  for (auto &definition : FDefinitions)
    definition->ResolveEntryPoints(FLibraryHandle);
}

bool TControlAdapter::OpenLibrary() {
  if (FLibraryHandle)
    return true;
  const std::string path = GetLibraryPath();
  if (path.empty() || !foundation::AbsoluteFileExists(path))
    return false;
  // dlopen takes a reference on a library the process already holds.
  FLibraryHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return FLibraryHandle != nullptr;
}

// Clearing the handle makes a second call harmless and lets OpenLibrary open the library again.
// Addresses resolved earlier are valid only while the library is open.
void TControlAdapter::CloseLibrary() {
  if (FLibraryHandle)
    dlclose(FLibraryHandle);
  FLibraryHandle = nullptr;
}

std::string TControlAdapter::GetFolder() const { return fs::path(FFileName).parent_path().string(); }

namespace {

// A path of a description that must stay inside the adapter's folder: not
// empty, relative, without "..".
bool IsInsidePath(const std::string &text) {
  // The separators are converted first: on a POSIX system "..\x.so" would otherwise be a single
  // part and pass the ".." test below.
  const fs::path relative(SlashPath(text));
  if (text.empty() || relative.is_absolute() || relative.has_root_name())
    return false;
  // Whole parts are compared, so "a..b" passes, while "a/../b" is refused even though it would end
  // inside the folder.
  for (const fs::path &part : relative)
    if (part == "..")
      return false;
  return true;
}

} // namespace

std::string TControlAdapter::GetLibraryPath() const {
  if (!IsInsidePath(AdapterDLL))
    return {};
  const fs::path relative(SlashPath(AdapterDLL));
  std::error_code ec;
  // Both paths have their links resolved, so the comparison also holds when the adapter's folder
  // is itself reached through a link.
  const fs::path folder = fs::weakly_canonical(GetFolder(), ec);
  if (ec)
    return {};
  const fs::path full = fs::weakly_canonical(folder / relative, ec);
  if (ec)
    return {};
  // A link inside the folder must not lead out of it either.
  const auto [folderEnd, fullAt] = std::mismatch(folder.begin(), folder.end(), full.begin(), full.end());
  // All parts of the folder must match and at least one more must follow. For "/a/x",
  // "/a/x/lib.so" passes, "/a/xy/lib.so" differs at the part "xy", and "/a/x" itself names no
  // file.
  if (folderEnd != folder.end() || fullAt == full.end())
    return {};
  return full.string();
}

// Works on the text alone, without looking at the disk; callers test whether the folder can be
// entered.
std::string TControlAdapter::GetResourcesFolder() const {
  if (!IsInsidePath(Resources))
    return {};
  std::string folder = GetFolder() + "/" + SlashPath(Resources);
  if (folder.back() != '/')
    folder += '/';
  return folder;
}

std::string TControlAdapter::GetAdapterName() const { return foundation::ExtractBaseName(FFileName); }

TControlDefinition *TControlAdapter::FindControlDefinition(const std::string &name) const {
  for (const auto &definition : FDefinitions)
    if (rtl::SameText(definition->Name(), name))
      return definition.get();
  return nullptr;
}

namespace {

// Entries are taken in name order and a sub-folder is searched completely when its turn comes, so
// "a/logo.png" is found before "logo.png" beside "a". The starting folder has depth 0 and folders
// deeper than 32 are not read.
std::string FindFileBelow(const fs::path &folder, const std::string &fileName, int depth) {
  if (depth > 32)
    return {};
  for (const fs::directory_entry &entry : FolderEntries(folder)) {
    if (IsRealFolder(entry)) {
      std::string found = FindFileBelow(entry.path(), fileName, depth + 1);
      if (!found.empty())
        return found;
    } else if (rtl::SameText(entry.path().filename().string(), fileName)) {
      return entry.path().string();
    }
  }
  return {};
}

void ScanFolder(const fs::path &folder, std::vector<std::unique_ptr<TControlAdapter>> &adapters, int depth) {
  if (depth > 32)
    return;
  for (const fs::directory_entry &entry : FolderEntries(folder)) {
    if (IsRealFolder(entry)) {
      ScanFolder(entry.path(), adapters, depth + 1);
    } else if (rtl::SameText(entry.path().extension().string(), ".cta")) {
      auto adapter = std::make_unique<TControlAdapter>(entry.path().string());
      adapter->Load();
      // The adapter is kept even when its library does not open, so its description stays
      // available.
      adapter->LoadAdapterLibrary();
      adapters.push_back(std::move(adapter));
    }
  }
}

// One slot shared by ControlAdapterManager and FreeControlAdapterManager, empty until the former
// fills it.
std::unique_ptr<TControlAdapterManager> &ManagerSlot() {
  static std::unique_ptr<TControlAdapterManager> manager;
  return manager;
}

} // namespace

std::string TControlAdapter::LocateResource(const std::string &fileName) const {
  const std::string folder = GetResourcesFolder();
  if (folder.empty() || !foundation::DirectoryAccessible(folder))
    return {};
  return FindFileBelow(folder, fileName, 0);
}

bool TControlAdapter::IsUsedBy(const std::vector<std::string> &adaptedControls) const {
  const std::string name = GetAdapterName();
  // Compares the part before "|": "acme|TGrid" gives "acme". Without a "|" find returns npos and
  // substr takes the whole entry.
  for (const std::string &entry : adaptedControls)
    if (rtl::SameText(entry.substr(0, entry.find('|')), name))
      return true;
  return false;
}

// ---- TControlAdapterManager

TControlAdapterManager::TControlAdapterManager(std::string adaptersFolder) : FFolder(std::move(adaptersFolder)) {
  Scan();
}

void TControlAdapterManager::Scan() {
  // Destroys the adapters and closes their libraries, so adapter and definition pointers obtained
  // before a new scan must not be used after it.
  FAdapters.clear();
  ScanFolder(FFolder, FAdapters, 0);
}

// When two sub-folders hold a .cta file of the same name, the one scanned first is returned.
TControlAdapter *TControlAdapterManager::FindAdapter(const std::string &name) const {
  for (const auto &adapter : FAdapters)
    if (rtl::SameText(adapter->GetAdapterName(), name))
      return adapter.get();
  return nullptr;
}

std::string TControlAdapterManager::GetAdapterFolders() const {
  std::string folders;
  for (const auto &adapter : FAdapters) {
    if (!folders.empty())
      folders += ';';
    // Added once per adapter, so a folder with two .cta files appears twice.
    folders += adapter->GetFolder();
  }
  return folders;
}

std::string TControlAdapterManager::FindFileInAdapterFolders(const std::string &fileName) const {
  if (fileName.empty() || fileName.find_first_of("/\\") != std::string::npos || fileName == "..")
    return {}; // a bare file name, found in an adapter's own folder only
  for (const auto &adapter : FAdapters) {
    const std::string path = adapter->GetFolder() + "/" + fileName;
    if (foundation::AbsoluteFileExists(path))
      return path;
  }
  return {};
}

// Adapters are asked in scan order and the first that has the file wins. Unlike
// FindFileInAdapterFolders, this searches the resources folders with their sub-folders.
std::string TControlAdapterManager::FindAdapterResource(const std::string &fileName) const {
  for (const auto &adapter : FAdapters) {
    std::string path = adapter->LocateResource(fileName);
    if (!path.empty())
      return path;
  }
  return {};
}

std::vector<std::string>
TControlAdapterManager::UsedResourceFolders(const std::vector<std::string> &adaptedControls) const {
  std::vector<std::string> folders;
  for (const auto &adapter : FAdapters) {
    const std::string folder = adapter->GetResourcesFolder();
    if (!folder.empty() && adapter->IsUsedBy(adaptedControls) && foundation::DirectoryAccessible(folder))
      folders.push_back(folder);
  }
  return folders;
}

TControlAdapterManager &ControlAdapterManager() {
  // Looked up on each call, so a registered manager takes precedence even after the process's own
  // one was made.
  if (TControlAdapterManager *registered = foundation::FindService<TControlAdapterManager>())
    return *registered;
  auto &slot = ManagerSlot();
  // The constructor scans at once, so the first call loads the descriptions and opens their
  // libraries.
  if (!slot)
    slot = std::make_unique<TControlAdapterManager>(foundation::SystemFolder() + "/Adapters");
  return *slot;
}

// Frees the process's own manager only, never a registered one. References to it end here, and a
// later ControlAdapterManager call without a registered manager builds and scans a new one.
void FreeControlAdapterManager() { ManagerSlot().reset(); }

} // namespace bravel::controls
