// Our Firebird root folder and the engine's environment variables.
#include "platform/firebird/EmbeddedEngine.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/firebird/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

namespace bravel::firebird {

namespace fs = std::filesystem;

std::string InstalledEngineFolder() {
  for (const char *candidate : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                                "/usr/lib/firebird/3.0", "/opt/firebird"}) {
    std::error_code error;
    if (fs::exists(fs::path(candidate) / "plugins", error))
      return candidate;
  }
  return "/usr/lib/x86_64-linux-gnu/firebird/3.0";
}

namespace {

// Copies a file whole; an existing target is replaced unless keepExisting
// (another process was quicker).
void CopyFileWhole(const fs::path &source, const fs::path &target, unsigned mode, bool keepExisting) {
  try {
    rtl::WriteFileBytes(
        target.string(),
        [&](rtl::TStream &aside) {
          rtl::TFileStream input(source.string(), rtl::fmOpenRead);
          aside.CopyFrom(input, 0);
        },
        rtl::TSaveOptions{mode, keepExisting});
  } catch (const rtl::Exception &e) {
    throw rtl::Exception(rtl::Format(msg::CannotCopy, target.string(), e.Message()));
  }
}

// True for a settings line that sets UdfAccess (a comment does not).
bool IsUdfAccessLine(const std::string &line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos)
    return false;
  static const std::string key = "udfaccess";
  if (line.size() - start < key.size())
    return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[start + i])) != key[i])
      return false;
  size_t next = line.find_first_not_of(" \t", start + key.size());
  return next != std::string::npos && line[next] == '=';
}

// The settings with exactly one UdfAccess line, the given one, in place of
// the first existing one (or at the end).
std::string WithUdfAccess(const std::string &settings, const std::string &udfAccess) {
  std::string result;
  bool placed = false;
  std::istringstream lines(settings);
  std::string line;
  while (std::getline(lines, line)) {
    if (IsUdfAccessLine(line)) {
      if (!placed)
        result += udfAccess + "\n";
      placed = true;
      continue;
    }
    result += line + "\n";
  }
  if (!placed)
    result += udfAccess + "\n";
  return result;
}

} // namespace

void PrepareRootFolder(const std::string &folder, const std::string &udfLibrary) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    throw rtl::Exception(rtl::Format(msg::CannotCreateFolder, folder, error.message()));
  fs::path installed = InstalledEngineFolder();
  auto link = [&](const fs::path &target, const fs::path &name) {
    if (fs::symlink_status(name, error).type() != fs::file_type::not_found)
      return;
    fs::create_symlink(target, name, error);
    // Another process preparing the same folder may have been quicker.
    std::error_code ignored;
    if (error == std::errc::file_exists && fs::is_symlink(fs::symlink_status(name, ignored)))
      error.clear();
    if (error)
      throw rtl::Exception(rtl::Format(msg::CannotLink, name.string(), error.message()));
  };
  for (const char *name : {"firebird.msg", "lib", "plugins", "plugins.conf"})
    link(installed / name, fs::path(folder) / name);
  // The engine refuses a character-set module whose real path lies outside
  // the root folder: the module is copied, its settings linked.
  fs::path intl = fs::path(folder) / "intl";
  fs::create_directories(intl, error);
  link(installed / "intl" / "fbintl.conf", intl / "fbintl.conf");
  fs::path module = intl / "libfbintl.so";
  if (!fs::exists(module, error))
    CopyFileWhole(installed / "intl" / "libfbintl.so", module, 0644, true);

  // User-defined functions load from our own folder only (older versions
  // linked the installed engine's folder here: the link goes, not its files).
  fs::path udf = fs::absolute(fs::path(folder), error).lexically_normal() / "UDF";
  if (fs::is_symlink(fs::symlink_status(udf, error)) && !fs::remove(udf, error))
    throw rtl::Exception(rtl::Format(msg::CannotReplaceLink, udf.string(), error.message()));
  fs::create_directories(udf, error);
  if (error || !fs::is_directory(udf, error))
    throw rtl::Exception(rtl::Format(msg::CannotCreateFolder, udf.string(),
                                     error ? error.message() : std::string("it is not a folder")));
  if (!udfLibrary.empty()) {
    fs::path copy = udf / UdfLibraryFileName;
    // A running engine keeps the library it mapped: the copy is replaced by
    // a rename, never rewritten in place.
    const bool present = fs::exists(copy, error);
    if (!present || rtl::ReadFileBytes(copy.string()) != rtl::ReadFileBytes(udfLibrary))
      CopyFileWhole(udfLibrary, copy, 0755, !present);
  }

  fs::path conf = fs::path(folder) / "firebird.conf";
  const std::string udfAccess = "UdfAccess = Restrict " + udf.string();
  std::string settings;
  const bool present = fs::exists(conf, error);
  if (present) {
    std::string existing = rtl::ReadFileBytes(conf.string());
    settings = WithUdfAccess(existing, udfAccess);
    if (settings == existing)
      return;
  } else {
    settings = "# Embedded engine of the environment: SuperClassic lets the environment and\n"
               "# a running application open one database at the same time; user-defined\n"
               "# functions load from the UDF folder of this root folder alone.\n"
               "ServerMode = SuperClassic\n" +
               udfAccess + "\n";
  }
  try {
    rtl::WriteFileBytes(conf.string(), settings, rtl::TSaveOptions{0666, !present});
  } catch (const rtl::Exception &e) {
    throw rtl::Exception(rtl::Format(msg::CannotWrite, conf.string(), e.Message()));
  }
}

void UseEngineFolders(const std::string &rootFolder, const std::string &lockFolder, const std::string &tempFolder) {
  std::error_code error;
  fs::create_directories(lockFolder, error);
  fs::create_directories(tempFolder, error);
  setenv("FIREBIRD", rootFolder.c_str(), 1);
  setenv("FIREBIRD_LOCK", lockFolder.c_str(), 1);
  setenv("FIREBIRD_TMP", tempFolder.c_str(), 1);
}

} // namespace bravel::firebird
