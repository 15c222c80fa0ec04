// The engine's root folder: its files are saved whole or not at all.
#include "platform/firebird/EmbeddedEngine.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bravel::firebird {
namespace {

namespace fs = std::filesystem;

// Every file of the folder, its links left out: none is a part-written one.
void ExpectOnlyWholeFiles(const fs::path &root, const fs::path &installed) {
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || entry.is_directory())
      continue;
    const std::string name = entry.path().filename().string();
    if (name == "libfbintl.so")
      EXPECT_EQ(fs::file_size(entry.path()), fs::file_size(installed / "intl" / "libfbintl.so"));
    else
      EXPECT_EQ(name, "firebird.conf") << entry.path();
  }
}

TEST(PrepareRootFolder, SavesItsFilesWholeOrNotAtAll) {
  const fs::path root = fs::path(BRAVEL_BINARY_DIR) / "temp" / ("engine-root-" + std::to_string(::getpid()));
  const fs::path installed = InstalledEngineFolder();
  const std::string module = (root / "intl" / "libfbintl.so").string();
  const std::string conf = (root / "firebird.conf").string();
  const int failures = rtl::RunSaveFaultLoop(
      [&] {
        fs::remove_all(root);
        PrepareRootFolder(root.string());
      },
      [&](const std::string &message) {
        const std::string reason = "Cannot create file \"";
        EXPECT_TRUE(message == "Cannot copy " + module + ": " + reason + module + "\". Input/output error" ||
                    message == "Cannot write " + conf + ": " + reason + conf + "\". Input/output error")
            << message;
        EXPECT_FALSE(fs::exists(conf));
        ExpectOnlyWholeFiles(root, installed);
      });
  EXPECT_GE(failures, 6); // the module is copied in pieces, then the settings
  EXPECT_NE(rtl::ReadFileBytes(conf).find("ServerMode = SuperClassic"), std::string::npos);
  ExpectOnlyWholeFiles(root, installed);
  // A prepared folder is kept as it is.
  rtl::WriteFileBytes(conf, "ServerMode = Super\n");
  PrepareRootFolder(root.string());
  EXPECT_EQ(rtl::ReadFileBytes(conf), "ServerMode = Super\n");
  fs::remove_all(root);
}

} // namespace
} // namespace bravel::firebird
