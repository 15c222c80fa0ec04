// Our Firebird root folder and the engine's environment variables.
#include "platform/firebird/EmbeddedEngine.h"

#include <cstdlib>
#include <filesystem>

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

void PrepareRootFolder(const std::string &folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    throw rtl::Exception(rtl::Format(msg::CannotCreateFolder, folder, error.message()));
  fs::path installed = InstalledEngineFolder();
  auto link = [&](const fs::path &target, const fs::path &name) {
    if (fs::symlink_status(name, error).type() != fs::file_type::not_found)
      return;
    fs::create_symlink(target, name, error);
    if (error)
      throw rtl::Exception(rtl::Format(msg::CannotLink, name.string(), error.message()));
  };
  for (const char *name : {"firebird.msg", "lib", "plugins", "UDF", "plugins.conf"})
    link(installed / name, fs::path(folder) / name);
  // The engine refuses a character-set module whose real path lies outside
  // the root folder: the module is copied, its settings linked.
  fs::path intl = fs::path(folder) / "intl";
  fs::create_directories(intl, error);
  link(installed / "intl" / "fbintl.conf", intl / "fbintl.conf");
  fs::path module = intl / "libfbintl.so";
  if (!fs::exists(module, error)) {
    try {
      rtl::WriteFileBytes(
          module.string(),
          [&](rtl::TStream &aside) {
            rtl::TFileStream input((installed / "intl" / "libfbintl.so").string(), rtl::fmOpenRead);
            aside.CopyFrom(input, 0);
          },
          rtl::TSaveOptions{0644, true});
    } catch (const rtl::Exception &e) {
      throw rtl::Exception(rtl::Format(msg::CannotCopy, module.string(), e.Message()));
    }
  }
  fs::path conf = fs::path(folder) / "firebird.conf";
  if (fs::exists(conf, error))
    return;
  try {
    rtl::WriteFileBytes(conf.string(),
                        "# Embedded engine of the environment: SuperClassic lets the environment and\n"
                        "# a running application open one database at the same time.\n"
                        "ServerMode = SuperClassic\n",
                        rtl::TSaveOptions{0666, true});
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
