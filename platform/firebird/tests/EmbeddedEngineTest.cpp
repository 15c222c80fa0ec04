// The engine's root folder: its files are saved whole or not at all, a folder
// of an older version is brought up to date, the function library copied in.
#include "platform/firebird/EmbeddedEngine.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
  // A prepared folder keeps its settings; only the UdfAccess line is ours.
  const std::string udfAccess = "UdfAccess = Restrict " + (root / "UDF").string() + "\n";
  rtl::WriteFileBytes(conf, "ServerMode = Super\n" + udfAccess);
  PrepareRootFolder(root.string());
  EXPECT_EQ(rtl::ReadFileBytes(conf), "ServerMode = Super\n" + udfAccess);
  fs::remove_all(root);
}

// Two programs started at once (two instances of the environment on one
// home folder) prepare the same new folder: neither fails on what the other
// made first.
TEST(PrepareRootFolder, ProgramsPreparingOneFolderAtOnceBothSucceed) {
  const fs::path root = fs::path(BRAVEL_BINARY_DIR) / "temp" / ("engine-race-" + std::to_string(::getpid()));
  for (int round = 0; round < 20; ++round) {
    fs::remove_all(root);
    std::atomic<int> failed{0};
    std::vector<std::thread> programs;
    for (int i = 0; i < 4; ++i)
      programs.emplace_back([&] {
        try {
          PrepareRootFolder(root.string());
        } catch (const rtl::Exception &e) {
          ADD_FAILURE() << e.Message();
          ++failed;
        }
      });
    for (std::thread &program : programs)
      program.join();
    ASSERT_EQ(failed.load(), 0) << "round " << round;
    EXPECT_TRUE(fs::is_symlink(root / "firebird.msg"));
  }
  fs::remove_all(root);
}

// A root folder made by an older version: the UDF link to the installed
// engine's folder, settings without or with other UdfAccess lines.
TEST(PrepareRootFolder, BringsAnOlderFolderUpToDate) {
  const fs::path base = fs::path(BRAVEL_BINARY_DIR) / "temp" / ("engine-upgrade-" + std::to_string(::getpid()));
  const fs::path root = base / "root", conf = root / "firebird.conf", udf = root / "UDF";
  const fs::path installedUdf = base / "installed-UDF";
  const std::string ours = "UdfAccess = Restrict " + udf.string();
  struct TCase {
    const char *Name;
    std::string Before, After;
  };
  const TCase cases[] = {
      {"no line", "ServerMode = SuperClassic\n", "ServerMode = SuperClassic\n" + ours + "\n"},
      {"no final line end", "ServerMode = SuperClassic", "ServerMode = SuperClassic\n" + ours + "\n"},
      {"full access", "ServerMode = SuperClassic\nUdfAccess = Full\nTempBlockSize = 1048576\n",
       "ServerMode = SuperClassic\n" + ours + "\nTempBlockSize = 1048576\n"},
      {"several lines, other spelling", "  udfaccess=None\n#UdfAccess = Full\nUDFACCESS = Restrict /usr/lib\n",
       ours + "\n#UdfAccess = Full\n"},
      {"a look-alike key", "UdfAccessible = 1\n", "UdfAccessible = 1\n" + ours + "\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(base);
    fs::create_directories(installedUdf);
    rtl::WriteFileBytes((installedUdf / "keep.so").string(), "installed");
    fs::create_directories(root);
    fs::create_directory_symlink(installedUdf, udf);
    rtl::WriteFileBytes(conf.string(), c.Before);
    PrepareRootFolder(root.string());
    EXPECT_EQ(rtl::ReadFileBytes(conf.string()), c.After);
    EXPECT_FALSE(fs::is_symlink(udf));
    EXPECT_TRUE(fs::is_directory(udf));
    EXPECT_TRUE(fs::is_empty(udf));
    // The installed engine's files are left alone.
    EXPECT_EQ(rtl::ReadFileBytes((installedUdf / "keep.so").string()), "installed");
  }
  fs::remove_all(base);
}

// The library is copied into the UDF folder, and replaced when it changes.
TEST(PrepareRootFolder, CopiesTheFunctionLibraryIntoItsOwnFolder) {
  const fs::path base = fs::path(BRAVEL_BINARY_DIR) / "temp" / ("engine-library-" + std::to_string(::getpid()));
  const fs::path root = base / "root", library = base / "built.so", copy = root / "UDF" / UdfLibraryFileName;
  fs::remove_all(base);
  fs::create_directories(base);
  rtl::WriteFileBytes(library.string(), "first build");
  PrepareRootFolder(root.string(), library.string());
  EXPECT_EQ(rtl::ReadFileBytes(copy.string()), "first build");
  EXPECT_NE(rtl::ReadFileBytes((root / "firebird.conf").string())
                .find("\nUdfAccess = Restrict " + (root / "UDF").string() + "\n"),
            std::string::npos);
  rtl::WriteFileBytes(library.string(), "second build");
  PrepareRootFolder(root.string(), library.string());
  EXPECT_EQ(rtl::ReadFileBytes(copy.string()), "second build");
  // A relative root folder still gets an absolute UdfAccess path (the engine
  // does not find a relative one).
  const fs::path here = fs::current_path();
  fs::current_path(base);
  PrepareRootFolder("relative-root");
  fs::current_path(here);
  EXPECT_NE(rtl::ReadFileBytes((base / "relative-root" / "firebird.conf").string())
                .find("UdfAccess = Restrict " + (base / "relative-root" / "UDF").string() + "\n"),
            std::string::npos);
  // A library that cannot be read is an error, not an empty copy.
  EXPECT_THROW(PrepareRootFolder(root.string(), (base / "missing.so").string()), rtl::Exception);
  EXPECT_EQ(rtl::ReadFileBytes(copy.string()), "second build");
  fs::remove_all(base);
}

} // namespace
} // namespace bravel::firebird
