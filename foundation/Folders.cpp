// Install, user-data and per-process folders, and version texts.
#include "foundation/Folders.h"

#include "platform/rtl/SysUtils.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace bravel::foundation {

namespace {

// The environment's version, raised with each release.
constexpr std::array<uint16_t, 4> ProgramVersionNumbers = {3, 0, 0, 0};

// The version note: an ELF note named "Bravel" of type 1 holding the four
// numbers, placed in every program and library that links this file so that
// VersionInfo can read any of them.
constexpr char VersionNoteSection[] = ".note.bravel.version";
constexpr char VersionNoteName[] = "Bravel";
constexpr uint32_t VersionNoteType = 1;

// Mirrors the bytes in the file: three 4-byte words, the name padded to 8 bytes, four 2-byte
// numbers, 28 bytes with no gaps. FileVersionNumbers reads a section straight into it, so a change
// of field order or size makes the notes of files built before unreadable.
struct TVersionNote {
  uint32_t NameSize;
  uint32_t DescSize;
  uint32_t Type;
  char Name[8];
  uint16_t Numbers[4];
};

// Nothing in the code refers to this constant, so gnu::used is what keeps it in the output. The
// section name must equal VersionNoteSection, by which FileVersionNumbers finds it. NameSize is 7,
// the six letters and the closing zero, although Name takes up 8 bytes.
[[gnu::used, gnu::section(".note.bravel.version"), gnu::aligned(4)]] const TVersionNote
    GVersionNote = {sizeof(VersionNoteName),
                    sizeof(uint16_t) * 4,
                    VersionNoteType,
                    {'B', 'r', 'a', 'v', 'e', 'l', 0, 0},
                    {ProgramVersionNumbers[0], ProgramVersionNumbers[1], ProgramVersionNumbers[2],
                     ProgramVersionNumbers[3]}};

// An empty path stays empty, so a folder that could not be found does not turn into the root.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path;
}

// Creates the folder and its missing parents, each private to the user
// (0700: the user's data holds secrets); failures show at the first write
// into it. A folder that is there keeps its mode.
std::string Created(std::string folder) {
  std::string path;
  size_t start = 0;
  while (start < folder.size()) {
    // Searching from start + 1 steps over the slash already handled. "/a/b/" gives "/a", "/a/b"
    // and then "/a/b/".
    size_t slash = folder.find('/', start + 1);
    if (slash == std::string::npos)
      slash = folder.size();
    path = folder.substr(0, slash);
    start = slash;
    // The result of mkdir is ignored because it also fails for each parent that is already there,
    // and the loop must go on to the next level.
    if (!path.empty() && path != "/")
      ::mkdir(path.c_str(), 0700);
  }
  return folder;
}

std::string HomeFolder() {
  const char *home = std::getenv("HOME");
  return home ? home : "";
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a quoted absolute path or one
// starting with "$HOME/".
std::string XdgDocumentsFolder() {
  const std::string home = HomeFolder();
  const char *configHome = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when absolute. With neither it nor HOME the text is empty and no
  // file is read.
  const std::string config = configHome && configHome[0] == '/' ? configHome
                             : home.empty()                     ? ""
                                                                : home + "/.config";
  if (!config.empty()) {
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
      const std::string_view key = "XDG_DOCUMENTS_DIR=\"";
      // rfind from position 0 matches only at the start of the line, so commented-out and indented
      // entries are passed over.
      if (line.rfind(key, 0) != 0)
        continue;
      const size_t end = line.find('"', key.size());
      if (end == std::string::npos)
        break;
      std::string value = line.substr(key.size(), end - key.size());
      // "$HOME" is five characters long: with home "/home/u", "$HOME/Docs" becomes "/home/u/Docs".
      if (value.rfind("$HOME", 0) == 0)
        value = home + value.substr(5);
      if (!value.empty() && value[0] == '/')
        return value;
      // The first entry decides: one that is not an absolute path ends the search, and the home
      // folder is returned instead.
      break;
    }
  }
  return home;
}

// Joins the first count numbers with dots: 3, 0, 0, 0 with count 2 gives "3.0". The count must not
// exceed 4.
std::string VersionText(const std::array<uint16_t, 4> &numbers, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += '.';
    text += std::to_string(numbers[size_t(i)]);
  }
  return text;
}

// The four numbers of the file's version note; zeros when it has none.
std::array<uint16_t, 4> FileVersionNumbers(const std::string &fileName) {
  // The numbers stay zero until a note has passed every check, so each early return reports
  // version zero.
  std::array<uint16_t, 4> numbers{};
  std::ifstream file(fileName, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file.read(reinterpret_cast<char *>(&header), sizeof header))
    return numbers;
  // The structures are filled from raw bytes, so only 64-bit little-endian files with section
  // headers of the expected size are accepted. The last test also ensures that there is at least
  // one section and that the index of the name table is in range.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return numbers;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  file.seekg(std::streamoff(header.e_shoff));
  if (!file.read(reinterpret_cast<char *>(sections.data()),
                 std::streamsize(sections.size() * sizeof(Elf64_Shdr))))
    return numbers;
  const Elf64_Shdr &names = sections[header.e_shstrndx];
  // The size comes from the file, so it is limited to 1 MiB before memory is allocated for it.
  if (names.sh_size > (1u << 20))
    return numbers;
  std::string nameTable(names.sh_size, '\0');
  file.seekg(std::streamoff(names.sh_offset));
  if (!file.read(nameTable.data(), std::streamsize(nameTable.size())))
    return numbers;
  for (const Elf64_Shdr &section : sections) {
    // sh_name is an offset into the name table. The string's own closing zero stops strcmp even
    // when the table's last name is not terminated.
    if (section.sh_name >= nameTable.size() ||
        std::strcmp(nameTable.c_str() + section.sh_name, VersionNoteSection) != 0 ||
        section.sh_size < sizeof(TVersionNote))
      continue;
    TVersionNote note{};
    file.seekg(std::streamoff(section.sh_offset));
    if (file.read(reinterpret_cast<char *>(&note), sizeof note) &&
        note.NameSize == sizeof(VersionNoteName) && note.DescSize == sizeof note.Numbers &&
        note.Type == VersionNoteType && std::memcmp(note.Name, VersionNoteName, sizeof VersionNoteName) == 0)
      std::copy(std::begin(note.Numbers), std::end(note.Numbers), numbers.begin());
    // The first section with the right name and enough bytes decides, even when its contents do
    // not match.
    break;
  }
  return numbers;
}

// The "\r" is trimmed because getline leaves it at the end of lines from files with CRLF line
// ends.
std::string TrimIni(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

// A value of a plain ini file: section and key names ignore case, blanks
// around the value go, and enclosing quotes too.
std::string ReadIniValue(const std::string &fileName, std::string_view section,
                         std::string_view key, const std::string &defaultValue) {
  std::ifstream file(fileName);
  if (!file)
    return defaultValue;
  std::string line;
  bool inSection = false;
  while (std::getline(file, line)) {
    const std::string text = TrimIni(line);
    if (text.empty() || text[0] == ';')
      continue;
    // Each header replaces the current section, and one without "]" leaves none. In "[Framework]"
    // the bracket closes at index 10, so 9 characters are compared.
    if (text[0] == '[') {
      const size_t close = text.find(']');
      inSection = close != std::string::npos && rtl::SameText(TrimIni(text.substr(1, close - 1)), section);
      continue;
    }
    // Only the first "=" separates, so a value may hold more of them.
    const size_t equals = text.find('=');
    if (!inSection || equals == std::string::npos || !rtl::SameText(TrimIni(text.substr(0, equals)), key))
      continue;
    std::string value = TrimIni(text.substr(equals + 1));
    // The size test keeps a lone quote from being taken for both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The first match wins, even with an empty value: "Dir=" gives an empty text, not the default.
    return value;
  }
  return defaultValue;
}

std::string DocumentsProductFolder() {
  return SpecialFolder(TSpecialFolder::Documents) + ProductFolderWord + " 3/";
}

// "[" does not count, so a name such as "a[1]" is deleted literally by DeleteFilesSilently and not
// used as a pattern.
bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

} // namespace

std::string SpecialFolder(TSpecialFolder folder) {
  switch (folder) {
  case TSpecialFolder::LocalAppData: {
    // A relative XDG_DATA_HOME is ignored and the folder below HOME used. The result ends in "/"
    // or is empty.
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
      return WithSlash(dataHome);
    const std::string home = HomeFolder();
    return home.empty() ? "" : WithSlash(home + "/.local/share");
  }
  case TSpecialFolder::Documents:
    return WithSlash(XdgDocumentsFolder());
  }
  return "";
}

std::string UserDataFolder() {
  return Created(SpecialFolder(TSpecialFolder::LocalAppData) + ProductFolderWord + "/");
}

std::string VersionDataFolder() {
  return Created(UserDataFolder() + BravelVersionInfo::ProgramVersion() + "/");
}

// Each level calls the one above, so this creates the user, version and process folders in turn.
// The "_PID" prefix must stay in step with DeleteStaleProcessFolders, which recognises the folders
// by it.
std::string ProcessDataFolder() {
  return Created(VersionDataFolder() + "_PID" + std::to_string(getpid()) + "/");
}

std::string UserThemesFolder() { return Created(UserDataFolder() + "User Themes/"); }
std::string CustomControlsFolder() { return Created(UserDataFolder() + "Custom Controls/"); }
// Asking for the name creates the user data folder, but not the file.
std::string DefaultPathsFile() { return UserDataFolder() + "DefaultPaths.ini"; }
std::string ConfigFileName() { return UserDataFolder() + ProductFolderWord + "3.cfg"; }
std::string LayoutFileName() { return UserDataFolder() + ProductFolderWord + "3 Layout.cfg"; }
std::string SamplesFolder() { return DocumentsProductFolder() + "Samples/"; }
std::string ProjectsFolder() { return DocumentsProductFolder() + "Projects/"; }

// The link names the running program itself, whatever the current folder is. The result has no
// closing slash, and the root becomes empty so that callers appending "/System" do not get two
// slashes. A link that cannot be read also gives an empty text.
std::string InstallFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error)
    return "";
  std::string folder = program.parent_path().string();
  if (folder == "/")
    folder.clear();
  return folder;
}

std::string SystemFolder() { return InstallFolder() + "/System"; }
std::string HelpFolder() { return InstallFolder() + "/Help"; }
std::string ButtonsFolder() { return SystemFolder() + "/Buttons/"; }
std::string ThemesFolder() { return SystemFolder() + "/Themes/"; }
std::string TemplatesFolder() { return SystemFolder() + "/Templates/"; }
std::string GlaresFolder() { return SystemFolder() + "/Backgrounds/Glares/"; }
std::string TexturesFolder() { return SystemFolder() + "/Backgrounds/Textures/"; }
std::string AdaptersFolder() { return SystemFolder() + "/Adapters/"; }
std::string ColorSchemesFolder() { return SystemFolder() + "/ColorSchemes/"; }
std::string PluginVappsFolder() { return SystemFolder() + "/PluginVapps/"; }

// The ini file is read again on each call, so a changed entry takes effect at the next one.
std::string FrameworkFolder() {
  return ReadIniValue(DefaultPathsFile(), "Framework", "Dir", SystemFolder() + "/Framework");
}

std::string DocsFolder() { return FrameworkFolder() + "/Docs"; }
std::string LocalesFolder() { return FrameworkFolder() + "/Locales"; }

std::string CommonLibraryFolder() {
  return ReadIniValue(DefaultPathsFile(), "CommonLibrary", "Dir",
                      SystemFolder() + "/PlatformCompilers/CommonLibrary");
}

std::string CodeSnippetsFile() { return SystemFolder() + "/CodeSnippets.cfg"; }
std::string RibbonTipsFile() { return HelpFolder() + "/RibbonTips.xml"; }

// Cleans only the folder of the running version. The process's own folder stays because its id is
// found running, and a folder whose id now belongs to another process is kept until a later call.
void DeleteStaleProcessFolders() {
  const std::string folder = VersionDataFolder();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (fnmatch("_PID*", name.c_str(), FNM_CASEFOLD) != 0 || !it->is_directory(error) ||
        it->is_symlink(error))
      continue;
    int32_t pid = 0;
    // The pattern guarantees the four characters of "_PID", so "_PID1234" leaves "1234". Names
    // with anything but a number after the prefix are left alone.
    if (!rtl::TryStrToInt(std::string_view(name).substr(4), pid))
      continue;
    if (!IsProcessRunning(pid))
      DeleteFilesSilently(folder + name);
  }
}

bool DeleteFilesSilently(const std::string &path) {
  if (path.empty())
    return false;
  std::error_code error;
  // The path is made absolute first so that the root can be recognised and refused.
  const fs::path full = fs::absolute(path, error);
  if (error || full == full.root_path())
    return false;
  const std::string name = full.filename().string();
  if (!HasWildcard(name)) {
    // symlink_status looks at the link itself, so a link that leads nowhere is still found.
    // remove_all then removes the link and not its target.
    if (!fs::exists(fs::symlink_status(full, error)))
      return false;
    fs::remove_all(full, error);
    return !error;
  }
  const fs::path folder = full.parent_path();
  bool ok = fs::is_directory(folder, error);
  for (fs::directory_iterator it(folder, error), end; ok && !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    std::error_code kind;
    // Wildcards delete files and links but leave real folders, and they compare case. The separate
    // error code keeps a failed type check from ending the loop.
    if (fnmatch(name.c_str(), entry.c_str(), 0) != 0 || (it->is_directory(kind) && !it->is_symlink(kind)))
      continue;
    std::error_code removed;
    // The first entry that cannot be removed ends the loop with false. A pattern without matches
    // in an existing folder gives true.
    if (!fs::remove(it->path(), removed))
      ok = false;
  }
  return ok && !error;
}

// Cuts at the first dot, not the last: "/a/b.tar.gz" gives "b", and ".cfg" gives an empty text.
std::string ExtractBaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  return std::string(path.substr(0, path.find('.')));
}

bool IsProcessRunning(long pid) {
  // kill with 0 or a negative id would address process groups.
  if (pid <= 0)
    return false;
  // Signal 0 sends nothing and only tests whether the process exists. EPERM means that it does,
  // but belongs to another user.
  if (kill(pid_t(pid), 0) != 0 && errno != EPERM)
    return false;
  // A process that has ended but was not yet awaited is a zombie.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // When the state cannot be read, the answer of kill stands and the process counts as running, so
  // its folder is not deleted.
  if (!std::getline(stat, text))
    return true;
  // The program name stands in parentheses and may itself hold blanks or ")", so the last one is
  // sought. In "12 (a) b) S 1" the state "S" is two characters after it.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size())
    return true;
  const char state = text[close + 2];
  return state != 'Z' && state != 'X';
}

std::string VersionInfo::FileVersion(const std::string &fileName) {
  return VersionText(FileVersionNumbers(fileName), 4);
}

std::string VersionInfo::FileVersionShort(const std::string &fileName) {
  return VersionText(FileVersionNumbers(fileName), 2);
}

// Comes from the constants built in, not from a file. VersionDataFolder uses this text as a folder
// name, so raising any of the four numbers starts a new folder.
std::string BravelVersionInfo::ProgramVersion() { return VersionText(ProgramVersionNumbers, 4); }
std::string BravelVersionInfo::ProgramVersionShort() { return VersionText(ProgramVersionNumbers, 2); }
std::string BravelVersionInfo::ProgramRelease() { return VersionText(ProgramVersionNumbers, 3); }

std::string BravelVersionInfo::ProductTitle() {
  return std::string(ProductFolderWord) + " " + ProgramVersion();
}

} // namespace bravel::foundation
