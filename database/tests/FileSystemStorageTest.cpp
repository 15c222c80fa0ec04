// The folder-project layout (own source folder, package folders, the
// project record) and the loose-file store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "database/tests/RecordingDriver.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace bravel::database {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh driver registry and its own folder holding an empty project file. The
// second dot in Shop.v2.bvp matters: the expected folder names use only Shop, the part before the
// first dot.
class FileSystemStorageTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearDriverRegistry();
    RegisterFileSystemDrivers();
    // The process id and test name keep test processes running at the same time out of each
    // other's folders; remove_all then clears what an earlier run with the same id may have left.
    Folder = std::string(BRAVEL_BINARY_DIR) + "/temp/fsstorage-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    std::ofstream(Folder + "/Shop.v2.bvp") << "";
  }
  // Databases are locals of the test bodies, so they are already destroyed when the registry and
  // the folder go.
  void TearDown() override {
    ClearDriverRegistry();
    fs::remove_all(Folder);
  }

  // Both drivers get the same project address, so the driver id alone decides between the project
  // layout and the loose-file store.
  std::unique_ptr<TBVSDatabase> Open(const char *driver) {
    return std::make_unique<TBVSDatabase>(std::make_unique<TDBAddress>(driver, Folder + "/Shop.v2.bvp"), false, false);
  }

  testing::TRecordingServices Services;
  std::string Folder;
};

TEST_F(FileSystemStorageTest, RecordsLiveInTheirFolders) {
  // Tools needs its folder beforehand: a package without one, such as Missing below, falls back to
  // the project's own source folder.
  fs::create_directories(Folder + "/_ShopPackages/Tools/Source");
  auto database = Open(ProjectFileSystemDriverID);
  auto *storage = dynamic_cast<TFileSystemStorage *>(database->Driver()->GetStorage());
  ASSERT_TRUE(storage);
  struct TCase {
    const char *Package;
    const char *Key;
    std::string Path;
  } cases[] = {
      {"", "Shop.v2.bvp", Folder + "/Shop.v2.bvp"},
      {"", "SHOP.V2.BVP", Folder + "/Shop.v2.bvp"},
      {"", "Home.bpg", Folder + "/_Shop Source/Home.bpg"},
      {"Tools.pkg", "Helper.bpg", Folder + "/_ShopPackages/Tools/Source/Helper.bpg"},
      {"Missing", "Other.bpg", Folder + "/_Shop Source/Other.bpg"},
  };
  // No .bpg file exists yet, so paths are worked out without the file being there. The project key
  // matches in any letter case and yields the spelling on disk, and Tools.pkg loses its extension
  // to find the Tools folder.
  for (const TCase &c : cases)
    EXPECT_EQ(storage->RecordPath(c.Package, c.Key), c.Path) << c.Package << "/" << c.Key;

  for (const TCase &c : cases) {
    // The two project rows are checked for their path only; saving is tried on the .bpg rows.
    if (std::string(c.Key).find(".bpg") == std::string::npos)
      continue;
    TStorageRecord record(c.Package, c.Key, database.get(), "utf-8", true, smReadWrite);
    record.Description = c.Key;
    record.Save();
    EXPECT_TRUE(fs::exists(c.Path)) << c.Path;
  }
  // A stray file of another type in the source folder must not turn up in the listing.
  std::ofstream(Folder + "/_Shop Source/readme.txt") << "";
  rtl::TStringList packages, keys;
  database->ListStoredItems(packages, keys);
  // The lists run in parallel: project record first, then the own source folder, then packages.
  // Other.bpg was saved under Missing but is listed with an empty package, because it landed in
  // the own folder.
  EXPECT_EQ(keys.CommaText(), "Shop.v2.bvp,Home.bpg,Other.bpg,Helper.bpg");
  EXPECT_EQ(packages.CommaText(), ",,,Tools");
}

// Keys and packages that would reach outside the project folder are
// refused by every operation, and nothing outside the folder changes.
TEST_F(FileSystemStorageTest, HostileKeysAreRefusedAndWriteNothingOutside) {
  // The project sits one level below Folder, so a file written just outside it still falls within
  // what listing() walks.
  const std::string project = Folder + "/project";
  fs::create_directories(project + "/_Shop Source");
  std::ofstream(project + "/Shop.bvp") << "";
  std::ofstream(project + "/_Shop Source/Home.bpg") << "home";
  std::ofstream(Folder + "/victim.bpg") << "victim";
  // Takes a snapshot of paths, with sizes for regular files. Sorting is needed because directory
  // iteration has no fixed order.
  auto listing = [&] {
    std::vector<std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(Folder))
      entries.push_back(entry.path().string() + (entry.is_regular_file() ? ":" + std::to_string(entry.file_size()) : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  const std::vector<std::string> before = listing();
  TBVSDatabase database(std::make_unique<TDBAddress>(ProjectFileSystemDriverID, project + "/Shop.bvp"), false, false);
  TStorageImplementation &storage = *database.Driver()->GetStorage();

  // From _Shop Source, ../../victim.bpg would reach the real victim file. The NUL key needs its
  // length of 13 (10 + 1 + 2), or it would shrink to the ordinary name victim.bpg.
  const std::string keys[] = {Folder + "/victim.bpg",
                              "\\victim.bpg",
                              "..",
                              "../victim.bpg",
                              "../../victim.bpg",
                              "a/../../victim.bpg",
                              "..\\victim.bpg",
                              "a\\..\\..\\victim.bpg",
                              std::string("victim.bpg\0.x", 13),
                              "tab\t.bpg",
                              "line\n.bpg",
                              "bell\x07.bpg",
                              "del\x7f.bpg"};
  for (const std::string &key : keys) {
    // The message shows control characters as question marks, so the tab key appears as tab?.bpg.
    // The cast keeps bytes above 127 from counting as negative, and so as below 32, where char is
    // signed.
    std::string shown = key;
    for (char &c : shown)
      if (static_cast<unsigned char>(c) < 32 || c == 127)
        c = '?';
    SCOPED_TRACE(shown);
    const std::string expected = "\"" + shown +
                                 "\" cannot name a stored item: an item key names a file inside the project folder, "
                                 "so it may not be an absolute path, contain \"..\" or hold control characters.";
    // Passes only if the operation raises an rtl::Exception with exactly the expected text, so all
    // operations must report a bad key in the same words.
    auto refused = [&](const char *what, const std::function<void()> &operation) {
      try {
        operation();
        ADD_FAILURE() << what << " was not refused";
      } catch (const rtl::Exception &error) {
        EXPECT_EQ(error.Message(), expected) << what;
      }
    };
    refused("save", [&] {
      TStorageRecord record("", key, &database, "utf-8", true, smReadWrite);
      record.Description = "escaped";
      record.Save();
    });
    // Here the package is the bad part and the key is ordinary; the message must still quote the
    // bad value.
    refused("save in a package", [&] {
      TStorageRecord record(key, "x.bpg", &database, "utf-8", true, smReadWrite);
      record.Save();
    });
    refused("load", [&] {
      TStorageRecord record("", key, &database, "utf-8", true, smReadOnly);
      record.Load();
    });
    // A bad key must raise here too, rather than count as an item that does not exist.
    refused("exists", [&] { storage.Exists("", key); });
    refused("delete", [&] { storage.Delete("", key); });
    // Home.bpg exists, so the target name is the only thing wrong; the next call swaps the roles.
    refused("rename to", [&] { storage.Rename("", "Home.bpg", key); });
    refused("rename from", [&] { storage.Rename("", key, "Other.bpg"); });
  }
  // Has to come before the rename below, which changes the listing.
  EXPECT_EQ(listing(), before);

  // Keys inside the folder still work, sub-folders and dots included.
  EXPECT_NO_THROW(storage.Rename("", "Home.bpg", "..Home.bpg"));
  // Two leading dots are part of an ordinary name; only a whole segment of two dots leads upwards.
  EXPECT_TRUE(fs::exists(project + "/_Shop Source/..Home.bpg"));
}

TEST_F(FileSystemStorageTest, ReadItemFileStreamCopiesOneStreamOfALooseFile) {
  auto database = Open(MiscFileSystemDriverID);
  const std::string path = Folder + "/Note.bkd";
  TStorageRecord saved("", "", database.get(), "utf-8", true, smReadWrite);
  saved.LinkedFile = path;
  // Two streams with different text show whether the reader picks the one asked for.
  saved.Data(sdServerCode)->WriteText("unit Note;\r\n");
  saved.Data(sdBrowserCode)->WriteText("var x;\r\n");
  saved.Save();
  ASSERT_TRUE(fs::exists(path));

  rtl::TStringStream stream;
  TStorageRecord::ReadItemFileStream(stream, path, sdServerCode, database.get(), "utf-8");
  EXPECT_EQ(stream.DataString(), "unit Note;\r\n");
  // The stream is left at its start, so a caller can read it without rewinding.
  EXPECT_EQ(stream.Position(), 0);
  rtl::TStringStream browser;
  TStorageRecord::ReadItemFileStream(browser, path, sdBrowserCode, database.get(), "utf-8");
  EXPECT_EQ(browser.DataString(), "var x;\r\n");
  // A missing file raises nothing and leaves the target stream's earlier content in place.
  rtl::TStringStream untouched("kept");
  TStorageRecord::ReadItemFileStream(untouched, Folder + "/missing.bkd", sdServerCode, database.get(), "utf-8");
  EXPECT_EQ(untouched.DataString(), "kept");
}

TEST_F(FileSystemStorageTest, LooseFilesAreReadAndWrittenAtTheirOwnPaths) {
  auto database = Open(MiscFileSystemDriverID);
  std::string path = Folder + "/loose/Note.bpg";
  fs::create_directories(Folder + "/loose");
  TStorageRecord saved("", "ignored", database.get(), "utf-8", true, smReadWrite);
  saved.LinkedFile = path;
  saved.Description = "loose";
  saved.Save();
  ASSERT_TRUE(fs::exists(path));
  // The key differs from the one used for saving, so the description can only come back if
  // LinkedFile decides the path.
  TStorageRecord loaded("", "other", database.get(), "utf-8", true, smReadWrite);
  loaded.LinkedFile = path;
  ASSERT_TRUE(database->LoadRecord("", "other", loaded));
  EXPECT_EQ(loaded.Description, "loose");
  rtl::TStringList packages, keys;
  // The lists start with entries so that the zero count proves they are cleared, not just left
  // without additions.
  packages.Add("x");
  keys.Add("y");
  database->ListStoredItems(packages, keys);
  EXPECT_EQ(keys.Count() + packages.Count(), 0);
  EXPECT_FALSE(fs::exists(Folder + "/_Shop Source"));
}

} // namespace
} // namespace bravel::database
