// Project options, version vectors, project folders, search paths and ports.
#include "project/ProjectOptions.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/BRUtils.h"
#include "foundation/Network.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/Messages.h"

namespace bravel::project {

namespace {

using foundation::TBRMemIniStream;

// The four overloads let the option table call one name for all its fields; the C++ type of the
// field picks the storage form. A new option kind with another type needs a matching WriteValue
// and ReadValue.
void WriteValue(TBRMemIniStream &ini, const char *section, const char *key, const std::string &value) {
  ini.WriteString(section, key, value);
}
void WriteValue(TBRMemIniStream &ini, const char *section, const char *key, bool value) {
  ini.WriteBool(section, key, value);
}
void WriteValue(TBRMemIniStream &ini, const char *section, const char *key, int32_t value) {
  ini.WriteInteger(section, key, value);
}
// The list goes into a single key as comma text, which ReadValue for lists parses back.
void WriteValue(TBRMemIniStream &ini, const char *section, const char *key, const std::vector<std::string> &list) {
  rtl::TStringList strings;
  for (const auto &entry : list)
    strings.Add(entry);
  ini.WriteString(section, key, strings.CommaText());
}

// The current value is passed as the default, so a key that is absent leaves the field as it was.
// Reading into a fresh TProjectOptions therefore gives the table's defaults.
void ReadValue(TBRMemIniStream &ini, const char *section, const char *key, std::string &value) {
  value = ini.ReadString(section, key, value);
}
void ReadValue(TBRMemIniStream &ini, const char *section, const char *key, bool &value) {
  value = ini.ReadBool(section, key, value);
}
void ReadValue(TBRMemIniStream &ini, const char *section, const char *key, int32_t &value) {
  value = ini.ReadInteger(section, key, value);
}
// The current list is turned into comma text first so that it can serve as the default; an absent
// key then parses back to the same entries.
void ReadValue(TBRMemIniStream &ini, const char *section, const char *key, std::vector<std::string> &list) {
  rtl::TStringList strings;
  for (const auto &entry : list)
    strings.Add(entry);
  strings.SetCommaText(ini.ReadString(section, key, strings.CommaText()));
  list.clear();
  for (int i = 0; i < strings.Count(); ++i)
    list.push_back(strings[i]);
}

// Both separators count, so "C:\work\Shop.bvp" gives "C:\work". A name without any gives ".",
// which keeps paths built as folder + "/" + name relative to the current directory.
std::string Folder(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : fileName.substr(0, slash);
}

std::string WithoutFolder(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

void TProjectOptions::WriteOptions(TBRMemIniStream &config) const {
// The kind is compared at run time, so both branches are compiled for every option and each field
// type needs its overload. For Subdomain the effective value is stored: with VappType 0 a set
// PluginUsesSubdomain is written as false.
#define BRAVEL_OPTION_WRITE(key, section, kind, field, def)                                                       \
  if (std::string_view(#kind) == "Subdomain")                                                                      \
    WriteValue(config, section, key, GetPluginUsesSubdomain());                                                    \
  else                                                                                                             \
    WriteValue(config, section, key, field);
  BRAVEL_PROJECT_OPTIONS(BRAVEL_OPTION_WRITE)
#undef BRAVEL_OPTION_WRITE
  config.EraseSection("HiddenTables");
  // Entries are numbered from Table0 without gaps because ReadOptions stops at the first missing
  // number. The section is erased beforehand; otherwise a list that shrank from three to one would
  // leave Table1 and Table2 to be read back.
  for (size_t i = 0; i < HiddenTables.size(); ++i)
    config.WriteString("HiddenTables", "Table" + std::to_string(i), HiddenTables[i]);
  // Once these keys are gone the old background can't be recovered, so whoever needs it must call
  // ReadOptions with oldBackground before writing to the same configuration.
  for (const char *old : {"BackgroundImage", "BackgroundImageStyle", "WebPageBackgndColor"})
    config.DeleteKey("Directories", old);
}

void TProjectOptions::ReadOptions(TBRMemIniStream &config, TOldBackground *oldBackground) {
// The kind plays no part in reading: Subdomain is read as a plain bool into PluginUsesSubdomain,
// and Defines goes to the list overload.
#define BRAVEL_OPTION_READ(key, section, kind, field, def) ReadValue(config, section, key, field);
  BRAVEL_PROJECT_OPTIONS(BRAVEL_OPTION_READ)
#undef BRAVEL_OPTION_READ
  if (rtl::SameText(TargetPlatform, "windows"))
    TargetPlatform = "WIN32";
  // Stored names of older values are mapped after the table has been read, so the rest of the
  // program sees only the new name, and the next WriteOptions stores it.
  if (PlatformCompiler == "QKC")
    PlatformCompiler = "FPC";
  // This isn't in the option table, so WriteOptions leaves it alone. Its default is empty rather
  // than the current value: an absent key clears the field.
  PackagePrefix = config.ReadString("Directories", "PackagePrefix", "");
  // Unlike the table's options, the list is replaced and not merged. Going through AddHiddenTable
  // restores the sorted, duplicate-free order whatever order the entries were stored in.
  HiddenTables.clear();
  for (int i = 0; config.ValueExists("HiddenTables", "Table" + std::to_string(i)); ++i)
    AddHiddenTable(config.ReadString("HiddenTables", "Table" + std::to_string(i), ""));
  if (!oldBackground)
    return;
  // ValueExists is asked first so that a key stored with empty text still sets HasColor and can be
  // told from an absent one; the image below works the same way.
  if (config.ValueExists("Directories", "WebPageBackgndColor")) {
    oldBackground->HasColor = true;
    oldBackground->Color = config.ReadString("Directories", "WebPageBackgndColor", "");
  }
  if (config.ValueExists("Directories", "BackgroundImage")) {
    oldBackground->HasImage = true;
    oldBackground->Image = config.ReadString("Directories", "BackgroundImage", "");
    std::string style = config.ReadString("Directories", "BackgroundImageStyle", "");
    std::vector<std::string> tokens;
    size_t at = 0;
    // Splits at blanks, tabs and commas, taking at most three words: "repeat-x, 10 20" gives
    // "repeat-x", "10" and "20". After the last word at becomes npos, and the next search from
    // there ends the loop.
    while (tokens.size() < 3) {
      at = style.find_first_not_of(" \t,", at);
      if (at == std::string::npos)
        break;
      size_t end = style.find_first_of(" \t,", at);
      tokens.push_back(style.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end;
    }
    // Pads a shorter style with empty strings so that the three indexes below exist; "repeat-x"
    // alone leaves X and Y empty.
    tokens.resize(3);
    oldBackground->RepeatStyle = tokens[0];
    oldBackground->X = tokens[1];
    oldBackground->Y = tokens[2];
  }
}

void TProjectOptions::WriteDeploymentSettings(TBRMemIniStream &config) const {
  config.WriteBool("Deployment", "AutoDeployDirect", AutoDeployDirect);
  config.WriteString("Deployment", "AutoDeployNodeID", AutoDeployNodeID);
}

void TProjectOptions::ReadDeploymentSettings(TBRMemIniStream &config) {
  AutoDeployDirect = config.ReadBool("Deployment", "AutoDeployDirect", AutoDeployDirect);
  AutoDeployNodeID = config.ReadString("Deployment", "AutoDeployNodeID", AutoDeployNodeID);
}

// The binary search relies on HiddenTables already being sorted by lower-case name, so add names
// here rather than pushing them onto the field. A name that differs only in case is dropped and
// the first spelling stays.
void TProjectOptions::AddHiddenTable(const std::string &name) {
  auto less = [](const std::string &a, const std::string &b) {
    return rtl::LowerCase(a) < rtl::LowerCase(b);
  };
  auto at = std::lower_bound(HiddenTables.begin(), HiddenTables.end(), name, less);
  if (at != HiddenTables.end() && rtl::SameText(*at, name))
    return;
  HiddenTables.insert(at, name);
}

bool TProjectOptions::IsTableHidden(const std::string &name) const {
  return std::any_of(HiddenTables.begin(), HiddenTables.end(),
                     [&](const std::string &entry) { return rtl::SameText(entry, name); });
}

std::string TProjectOptions::VersionText() const {
  return std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." + std::to_string(VersionRelease) +
         "." + std::to_string(VersionBuild);
}

// VappKind 0 has both sides, 1 only the server side and 2 only the browser side; any other kind
// has neither. An unknown feature number is answered with false.
bool TProjectOptions::HasFeature(int feature) const {
  switch (feature) {
  case 0: return VappKind == 0 || VappKind == 1;
  case 1: return VappKind == 0 || VappKind == 2;
  case 2: return UseBVD;
  default: return false;
  }
}

std::string TProjectOptions::GetPortSuffix() const {
  return RunHTTPPort == 80 ? std::string() : ":" + std::to_string(RunHTTPPort);
}

// Each component takes two digits and a separator, so component i starts at 3 * i. In
// "02-07-03-12-02-01-01-03-00-04" index 3 starts at 9 and gives 12. Text too short for the
// component, or not a number, gives 0.
int VersionComponent(const std::string &version, int index) {
  size_t at = size_t(3 * index);
  if (index < 0 || index > 9 || version.size() < at + 2)
    return 0;
  return rtl::StrToIntDef(version.substr(at, 2), 0);
}

// A full vector has 29 characters: ten pairs and nine separators. Anything shorter is replaced as
// a whole by OldestProjectVersion, so its other components start at their oldest values. The index
// must be 0 to 9.
std::string WithVersionComponent(const std::string &version, int index, int value) {
  std::string result = version.size() >= 29 ? version : std::string(OldestProjectVersion);
  // Clamping and the leading zero keep every component two characters wide, which the fixed
  // offsets depend on: 7 becomes "07" and 120 becomes "99".
  std::string digits = std::to_string(std::clamp(value, 0, 99));
  if (digits.size() == 1)
    digits = "0" + digits;
  result.replace(size_t(3 * index), 2, digits);
  return result;
}

std::string TProjectFiles::ProjectFolder() const { return Folder(FFileName); }

// Cuts at the first dot, while WithExtension cuts at the last: for "/p/Shop.v2.bvp" the base name
// is "Shop", but WithExtension(".Bvd") gives "/p/Shop.v2.Bvd".
std::string TProjectFiles::BaseName() const {
  std::string name = WithoutFolder(FFileName);
  return name.substr(0, name.find('.'));
}

std::string TProjectFiles::Absolute(const std::string &name, bool absolute) const {
  return absolute ? ProjectFolder() + "/" + name : name;
}

// Named after the program: the folder stands in the outside compiler's
// search paths, where ";" separates.
std::string TProjectFiles::BuildFolder(bool absolute) const {
  return Absolute("_" + foundation::MakeIdentifierName(BaseName()) + "Build", absolute);
}
std::string TProjectFiles::ThemeFolder(bool absolute) const {
  return Absolute("_" + foundation::MakeSystemName(BaseName()) + "Theme", absolute);
}
std::string TProjectFiles::CacheFolder(bool absolute) const { return Absolute("_" + BaseName() + "Cache", absolute); }
std::string TProjectFiles::ResourceFolder(bool absolute, bool serverSide) const {
  return Absolute("_" + BaseName() + (serverSide ? "Resources" : "Pub"), absolute);
}
// Server side this is the resource folder itself. Browser side it is "Pub" inside the build
// folder, not the "_...Pub" folder beside the project that ResourceFolder returns for that side.
std::string TProjectFiles::PublicFolder(bool absolute, bool serverSide) const {
  return serverSide ? ResourceFolder(absolute, true) : BuildFolder(absolute) + "/Pub";
}
std::string TProjectFiles::PackagesFolder(bool absolute) const {
  return Absolute("_" + BaseName() + "Packages", absolute);
}
std::string TProjectFiles::LanguagesFolder(bool absolute) const {
  return Absolute("_" + BaseName() + "Languages", absolute);
}
std::string TProjectFiles::DeploymentFolder(bool absolute) const {
  return Absolute("_" + BaseName() + "Deployment", absolute);
}
std::string TProjectFiles::PluginFolder(bool absolute) const { return Absolute("_" + BaseName() + "Dll", absolute); }

std::string TProjectFiles::WithExtension(const std::string &extension) const {
  std::string name = WithoutFolder(FFileName);
  // The dot is looked for in the name alone, so a dot in a folder is never taken for an extension:
  // "/my.apps/Shop" keeps its full path and just gains the extension.
  size_t dot = name.rfind('.');
  std::string stem = FFileName.substr(0, FFileName.size() - (dot == std::string::npos ? 0 : name.size() - dot));
  return stem + extension;
}

std::string TProjectFiles::CodeChangeMarker() const { return BuildFolder(true) + "/Vapp.dmy"; }

// An element may itself hold several paths joined by ";". The elements "a;b" and "A; c" give
// "a;b;c": the order of first appearance is kept, because it is the search order.
std::string CleanSearchPath(const std::vector<std::string> &entries) {
  std::vector<std::string> kept;
  for (const auto &joined : entries) {
    size_t start = 0;
    // start may equal the size after a trailing ";" or for an empty element; the entry is then
    // empty and is dropped below.
    while (start <= joined.size()) {
      size_t end = joined.find(';', start);
      std::string entry = rtl::Trim(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (!entry.empty() &&
          std::none_of(kept.begin(), kept.end(), [&](const std::string &k) { return rtl::SameText(k, entry); }))
        kept.push_back(entry);
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
  }
  std::string result;
  for (const auto &entry : kept)
    result += (result.empty() ? "" : ";") + entry;
  return result;
}

namespace {

// A free port another environment on this machine chose a moment ago is
// still free until its program binds it: two runs started together would
// both take it, and the second would then probe the first's program. Each
// choice is held by a lock on a file named after the port, in a folder of
// this user's alone, until the program listens on it (ReleaseRunPorts) or
// this process ends. Where no lock can be made the port is taken on its
// being free alone.
class TPortReservations {
public:
  // Whether the port is this process's or now held for it.
  bool Reserve(int32_t port) {
    std::lock_guard<std::mutex> lock(FMutex);
    // This check must come before the lock: flock treats a second open of the same file as another
    // holder, even within one process, so a port already held here would be reported as taken.
    if (FHeld.count(port))
      return true;
    const std::string folder = Folder();
    if (folder.empty())
      return true;
    const std::string name = folder + "/" + std::to_string(port) + ".lock";
    // The lock belongs to the open file, so a started program that inherited the descriptor would
    // keep the port held after ReleaseAll; O_CLOEXEC prevents that. O_NOFOLLOW makes the open fail
    // when the name is a symbolic link.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
      return true;
    // LOCK_NB answers at once instead of waiting for the other holder, so ChooseFreePort can go on
    // to the next candidate.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    // The descriptor stays open on purpose: closing it gives up the lock.
    FHeld[port] = fd;
    return true;
  }
  void ReleaseAll() {
    std::lock_guard<std::mutex> lock(FMutex);
    // Closing drops the locks but leaves the files. A leftover file reserves nothing, since only
    // the lock on it counts.
    for (const auto &[port, fd] : FHeld)
      close(fd);
    FHeld.clear();
  }

private:
  // The user's own lock folder, made on first use; empty when it cannot be
  // made or is not a folder of this user's alone.
  static std::string Folder() {
    const std::string folder = "/tmp/bravel-ports-" + std::to_string(getuid());
    // The result is ignored because the folder usually exists from an earlier run; the check below
    // decides whether it can be used.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link fails the folder test. The folder must
    // also belong to this user and give no permission bits to group or others.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0)
      return {};
    return folder;
  }

  // Guards FHeld, which maps each held port to the open descriptor of its lock file.
  std::mutex FMutex;
  std::map<int32_t, int> FHeld;
};

TPortReservations &PortReservations() {
  static TPortReservations reservations;
  return reservations;
}

} // namespace

void ReleaseRunPorts() { PortReservations().ReleaseAll(); }

int32_t ChooseFreePort(int32_t port, int32_t first, int32_t last) {
  auto isFree = [](int32_t candidate) {
    // The order matters: the range test comes before the casts, where 65536 would turn into 0, and
    // Reserve comes last so that no lock is taken for a port that is in use.
    return candidate > 0 && candidate < 65536 && foundation::IsPortFree(uint16_t(candidate), false) &&
           foundation::IsPortFree(uint16_t(candidate), true) && PortReservations().Reserve(candidate);
  };
  if (isFree(port))
    return port;
  // Both ends are included, and a range with first above last is simply empty. The exception names
  // the port that was asked for, not the range tried.
  for (int32_t candidate = first; candidate <= last; ++candidate)
    if (isFree(candidate))
      return candidate;
  throw rtl::Exception(FormatMessage(msg::PortBusy, {std::to_string(port)}));
}

} // namespace bravel::project
