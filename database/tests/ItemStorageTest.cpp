// The Firebird and folder item storages: records come back as saved, ids
// ignore case, read-only records are never written, renames and deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/FBStorage.h"
#include "database/FileSystemStorage.h"
#include "database/Messages.h"
#include "database/StorageRecord.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

namespace bravel::database {
namespace {

namespace fs = std::filesystem;

enum class TStore { Firebird, Folder };

// Works on its own copy, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Runs each test once on a Firebird store and once on a folder store. Both are reached through the
// same TBVSDatabase calls, so a difference between the two storages shows as a failure of one
// variant.
class ItemStorageTest : public ::testing::TestWithParam<TStore> {
protected:
  static void SetUpTestSuite() { Root = firebird::testing::PrepareTestEngine("storage"); }
  static void TearDownTestSuite() { fs::remove_all(Root); }

  // Each test gets a folder of its own under Root. The name of a parameterised test has a slash in
  // it, so RenameAndDelete/bvs becomes RenameAndDelete_bvs. The comparison of addresses leaves
  // Root and the separator after it as they are.
  void SetUp() override {
    testing::RegisterTestDrivers();
    Folder = Root + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char &c : Folder)
      if (c == '/' && &c > &Folder[Root.size()])
        c = '_';
    fs::create_directories(Folder);
    // The Firebird file needs its item table before the database is opened on it, whereas a folder
    // project starts from an empty project file.
    if (GetParam() == TStore::Firebird) {
      ProjectFile = Folder + "/Shop.bvs";
      testing::CreateFirebirdFile(ProjectFile, "BRN$BVS_PRJITEMS", "");
      Database =
          std::make_unique<TBVSDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, ProjectFile), false, false);
    } else {
      ProjectFile = Folder + "/Shop.bvp";
      std::ofstream(ProjectFile) << "";
      Database = std::make_unique<TBVSDatabase>(std::make_unique<TDBAddress>(ProjectFileSystemDriverID, ProjectFile),
                                                false, false);
    }
  }
  // The database goes before the registry is cleared, and the files stay until the whole suite is
  // done.
  void TearDown() override {
    Database.reset();
    ClearDriverRegistry();
  }

  // The record keeps working with Database, so it must not outlive the fixture's database. Nothing
  // is read or written yet.
  std::unique_ptr<TStorageRecord> NewRecord(const std::string &key, uint8_t mode = smReadWrite) {
    return std::make_unique<TStorageRecord>("", key, Database.get(), "utf-8", true, mode);
  }

  // A record with every part set.
  std::unique_ptr<TStorageRecord> FullRecord(const std::string &key, const std::string &tag) {
    // The tag goes into every part, so a part left over from another record or an earlier save can
    // be told apart. The record is not saved here.
    auto record = NewRecord(key);
    record->HeaderIni()->WriteString("General", "Owner", "owner " + tag);
    record->Description = "description " + tag;
    record->SetField(0, "slot zero " + tag);
    record->SetField(3, "[Name" + tag + "]");
    record->SetField(9, "slot nine " + tag);
    record->Config()->WriteString("Options", "Color", "blue " + tag);
    // Content in the form item files keep it (CR LF line breaks).
    testing::FillStream(record->Data(sdProperties),
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<brn:object name=\"P" + tag + "\" />\r\n");
    // The markup characters and quotes would come back changed if a storage that writes XML did
    // not escape them properly.
    testing::FillStream(record->Data(sdServerCode), "procedure Run" + tag + ";\r\nbegin\r\n  Say('<&>');\r\nend;\r\n");
    testing::FillStream(record->Data(sdBrowserCode), "function f() { return \"" + tag + "\"; }\r\n");
    testing::FillStream(record->Data(sdDesigner), "designer " + tag);
    return record;
  }

  // Answers "package|key" for each stored item, so an item without a package reads "|Page1.bpg".
  // Sorting makes the result independent of the order in which a storage lists its items.
  std::vector<std::string> Keys() {
    rtl::TStringList packages, keys;
    Database->ListStoredItems(packages, keys);
    std::vector<std::string> list;
    for (int i = 0; i < keys.Count(); ++i)
      list.push_back(packages[i] + "|" + keys[i]);
    std::sort(list.begin(), list.end());
    return list;
  }

  // The folder storage lists the project file itself as an item and the Firebird storage has no
  // such row, so the expected lists start from here.
  std::vector<std::string> ProjectRecord() {
    return GetParam() == TStore::Folder ? std::vector<std::string>{"|Shop.bvp"} : std::vector<std::string>{};
  }

  testing::TRecordingServices Services;
  std::unique_ptr<TBVSDatabase> Database;
  std::string Folder;
  std::string ProjectFile;
  static std::string Root;
};
std::string ItemStorageTest::Root;

TEST_P(ItemStorageTest, RecordComesBackAsSavedWhateverTheIdsCase) {
  auto saved = FullRecord("Page1.bpg", "A");
  saved->Save();
  for (const char *key : {"Page1.bpg", "PAGE1.BPG", "page1.bpg"}) {
    SCOPED_TRACE(key);
    auto loaded = NewRecord(key);
    ASSERT_TRUE(Database->LoadRecord("", key, *loaded));
    // LoadRecord fills the streams but not the two settings objects, so these are read from their
    // streams before their values can be checked.
    loaded->HeaderIni()->LoadFromStream(*loaded->Header());
    loaded->Config()->LoadFromStream(*loaded->Data(sdConfig));
    EXPECT_EQ(loaded->HeaderIni()->ReadString("General", "Owner", ""), "owner A");
    EXPECT_EQ(loaded->Description, "description A");
    EXPECT_EQ(loaded->Field(0), "slot zero A");
    EXPECT_EQ(loaded->Field(3), "[NameA]");
    EXPECT_EQ(loaded->Field(9), "slot nine A");
    EXPECT_EQ(loaded->Config()->ReadString("Options", "Color", ""), "blue A");
    for (int index : {sdProperties, sdServerCode, sdBrowserCode, sdDesigner})
      EXPECT_EQ(testing::StreamBytes(loaded->Data(index)), testing::StreamBytes(saved->Data(index))) << index;
    EXPECT_TRUE(Database->StoredItemExists("", key));
  }
  // Reads the table with a separate program, so the row is seen to be in the file under its
  // original spelling and not just in the access layer.
  if (GetParam() == TStore::Firebird) {
    std::string rows = testing::IsqlOutput(ProjectFile, "SELECT \"ID\", \"Description\" FROM BRN$BVS_PRJITEMS;");
    EXPECT_NE(rows.find("Page1.bpg"), std::string::npos) << rows;
    EXPECT_NE(rows.find("description A"), std::string::npos) << rows;
  }
  // A second save replaces the record.
  FullRecord("PAGE1.bpg", "B")->Save();
  auto again = NewRecord("page1.BPG");
  ASSERT_TRUE(Database->LoadRecord("", "page1.BPG", *again));
  EXPECT_EQ(again->Description, "description B");
  // Saving as "PAGE1.bpg" replaced the contents but kept the first spelling of the id, and no
  // second item appeared.
  std::vector<std::string> expected = ProjectRecord();
  expected.push_back("|Page1.bpg");
  EXPECT_EQ(Keys(), Sorted(expected));
}

// Both ways to write are tried, the record's own Save and SaveRecord on the database, since each
// has to respect the mode.
TEST_P(ItemStorageTest, ReadOnlyRecordNeverWrites) {
  auto record = FullRecord("Page1.bpg", "A");
  record->Mode = smReadOnly;
  record->Save();
  Database->SaveRecord("", "Page1.bpg", *record);
  EXPECT_FALSE(Database->StoredItemExists("", "Page1.bpg"));
  EXPECT_EQ(Keys(), ProjectRecord());
  // Even the source folder must not appear, so the mode has to be checked before any directory is
  // made.
  if (GetParam() == TStore::Folder) {
    EXPECT_FALSE(fs::exists(Folder + "/_Shop Source"));
  }
}

// Deleting or renaming an item that is not there does nothing, and the rename must not create
// "Other.bpg" either.
TEST_P(ItemStorageTest, MissingRecordsAnswerFalseWithoutError) {
  auto record = NewRecord("Nothing.bpg");
  EXPECT_FALSE(Database->LoadRecord("", "Nothing.bpg", *record));
  EXPECT_FALSE(Database->StoredItemExists("", "Nothing.bpg"));
  EXPECT_NO_THROW(Database->DeleteStoredItem("", "Nothing.bpg"));
  EXPECT_NO_THROW(Database->RenameStoredItem("", "Nothing.bpg", "Other.bpg"));
  EXPECT_EQ(Keys(), ProjectRecord());
}

TEST_P(ItemStorageTest, RenameAndDelete) {
  FullRecord("Page1.bpg", "A")->Save();
  FullRecord("Page2.bpg", "B")->Save();
  // The old id is given in another case, so the rename has to find the record the way a load does.
  Database->RenameStoredItem("", "PAGE1.BPG", "Home.bpg");
  EXPECT_FALSE(Database->StoredItemExists("", "Page1.bpg"));
  auto home = NewRecord("Home.bpg");
  ASSERT_TRUE(Database->LoadRecord("", "home.bpg", *home));
  EXPECT_EQ(home->Description, "description A");

  // Onto another record: refused, both kept.
  try {
    // The target also differs in case from the stored "Page2.bpg", so the check for an existing
    // item must ignore case. The message repeats both ids as the caller wrote them.
    Database->RenameStoredItem("", "Home.bpg", "page2.bpg");
    FAIL() << "renamed onto an existing record";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), rtl::Format(msg::StoredItemExists, "Home.bpg", "page2.bpg"));
  }
  auto two = NewRecord("Page2.bpg");
  ASSERT_TRUE(Database->LoadRecord("", "Page2.bpg", *two));
  EXPECT_EQ(two->Description, "description B");

  // A change of case only is a rename of the same record.
  Database->RenameStoredItem("", "Home.bpg", "HOME.bpg");
  std::vector<std::string> expected = ProjectRecord();
  expected.insert(expected.end(), {"|HOME.bpg", "|Page2.bpg"});
  EXPECT_EQ(Keys(), Sorted(expected));

  Database->DeleteStoredItem("", "page2.BPG");
  EXPECT_FALSE(Database->StoredItemExists("", "Page2.bpg"));
  // Removes "|Page2.bpg", which is still last because Sorted worked on a copy.
  expected.pop_back();
  EXPECT_EQ(Keys(), Sorted(expected));
}

// What a record holds after a read, for comparing two reads of one record.
std::string Digest(TStorageRecord &record, bool loaded) {
  // The times are compared only for a record that was found. The other parts are included in both
  // cases, so a failed read that left different contents behind is noticed too.
  std::string text = loaded ? "loaded" : "not loaded";
  if (loaded)
    text += "|" + std::to_string(record.Created) + "|" + std::to_string(record.Modified);
  text += "|" + record.Description + "|" + std::to_string(record.Size) + "|" + record.LinkedFile + "|" +
          (record.ContentLoaded ? "content" : "") + "|" + record.GetEncoding();
  for (int slot = 0; slot < StorageSlotCount; ++slot)
    text += "|" + record.Field(slot);
  text += "|" + testing::StreamBytes(record.Header());
  for (int index = 0; index < StorageDataCount; ++index)
    text += "|" + testing::StreamBytes(record.Data(index));
  return text;
}

// Reading many records at once gives each record what reading it alone
// gives: found under another letter case, missing, asked twice, bare or
// damaged, header only or with its data.
TEST_P(ItemStorageTest, LoadManyReadsWhatEachLoadReads) {
  // These two saves also create the source folder into which the folder variant writes its extra
  // files below.
  FullRecord("Page1.bpg", "A")->Save();
  FullRecord("Page2.bpg", "B")->Save();
  if (GetParam() == TStore::Firebird) {
    // A row with nothing but its identifier, and one with an older ini header.
    firebird::TConnection connection({ProjectFile, "SYSDBA", "", ""});
    // A direct connection puts in rows that the access layer would not write itself.
    connection.Open();
    connection.ExecuteImmediate("INSERT INTO \"BRN$BVS_PRJITEMS\" (\"ID\") VALUES ('Bare.bpg')");
    // The line break of the ini text is put together from character codes 13 and 10 within the
    // statement.
    connection.ExecuteImmediate("INSERT INTO \"BRN$BVS_PRJITEMS\" (\"ID\", \"Memo\", \"Description\") VALUES "
                                "('Old.bpg', '[General]' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Owner=old', 'old')");
  } else {
    // The folder counterparts of the two rows are an empty file and a file without a single
    // section.
    std::ofstream(Folder + "/_Shop Source/Bare.bpg") << "";
    std::ofstream(Folder + "/_Shop Source/Old.bpg") << "no sections at all\r\n";
    // An item kept as several files, a companion in lower case.
    std::ofstream(Folder + "/_Shop Source/Multi.Bfr") << "form text";
    std::ofstream(Folder + "/_Shop Source/Multi.cmp") << "component text";
  }
  struct TCase {
    std::string Key;
    bool LoadData;
    uint8_t Mode;
  };
  // The order matters, as later checks use the positions: 0 is Page1 with its header only, 3 is
  // Page1 with data and 9 is the item kept as several files. The same item is asked for more than
  // once, with different spellings, modes and amounts of data.
  const std::vector<TCase> cases = {
      {"Page1.bpg", false, smReadOnly},  {"PAGE2.BPG", false, smReadOnly},       {"Missing.bpg", false, smReadOnly},
      {"Page1.bpg", true, smReadWrite},  {"page2.bpg", true, smReadWriteConfigOnly}, {"Bare.bpg", true, smReadOnly},
      {"Old.bpg", false, smReadOnly},    {"Missing.bpg", true, smReadWrite},     {"Page2.bpg", true, smReadOnly},
      {"Multi.Bfr", true, smReadOnly}};
  auto make = [&](const TCase &c) {
    auto record = std::make_unique<TStorageRecord>("", c.Key, Database.get(), "utf-8", c.LoadData, c.Mode);
    // A record starts stamped with the time it was made; forms that read no
    // times (several files) leave that, so both reads start from one stamp.
    record->Created = record->Modified = 1;
    return record;
  };
  // The first list owns the records and the second passes them on as plain pointers. Both follow
  // the order of the cases, so loaded[i] belongs to cases[i].
  std::vector<std::unique_ptr<TStorageRecord>> together;
  std::vector<TStorageRecord *> records;
  for (const TCase &c : cases) {
    together.push_back(make(c));
    records.push_back(together.back().get());
  }
  std::vector<bool> loaded;
  // The storage is taken from the database's driver because LoadMany belongs to the storage, and
  // it stays owned there.
  TStorageImplementation *storage = Database->GetImplementation()->GetStorage();
  ASSERT_NE(storage, nullptr);
  storage->LoadMany(records, loaded);
  ASSERT_EQ(loaded.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Key + (cases[i].LoadData ? " with data" : " header only"));
    // A fresh record with the same settings, so nothing from the joint read can leak into the
    // comparison.
    auto alone = make(cases[i]);
    bool found = Database->LoadRecord("", cases[i].Key, *alone);
    EXPECT_EQ(loaded[i], found);
    EXPECT_EQ(Digest(*together[i], loaded[i]), Digest(*alone, found));
  }
  // The loop above would also pass if both ways of reading failed alike, so some results are
  // checked against known values.
  EXPECT_TRUE(loaded[0]);
  EXPECT_TRUE(loaded[1]);
  EXPECT_FALSE(loaded[2]);
  EXPECT_EQ(together[1]->Description, "description B");
  EXPECT_NE(testing::StreamBytes(together[3]->Data(sdServerCode)).find("RunA"), std::string::npos);
  if (GetParam() == TStore::Folder) {
    // The main file of such an item lands in the configuration stream and the .cmp file in the
    // properties stream, although its extension is in lower case.
    EXPECT_EQ(testing::StreamBytes(together[9]->Data(sdConfig)), "form text");
    EXPECT_EQ(testing::StreamBytes(together[9]->Data(sdProperties)), "component text");
  }

  // The whole-record form reads the settings too, as each record's Load does.
  std::vector<std::unique_ptr<TStorageRecord>> viaLoad;
  for (size_t i = 0; i < cases.size(); ++i) {
    viaLoad.push_back(make(cases[i]));
    viaLoad.back()->Load();
    // Replacing the record frees the one used before, so the pointer in records has to be renewed
    // with it.
    together[i] = make(cases[i]);
    records[i] = together[i].get();
  }
  TStorageRecord::LoadAll(records);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Key);
    // The default "-" stands for a missing setting, so the records that were not found are
    // compared as well and must lack it on both sides.
    EXPECT_EQ(together[i]->HeaderIni()->ReadString("General", "Owner", "-"),
              viaLoad[i]->HeaderIni()->ReadString("General", "Owner", "-"));
    EXPECT_EQ(together[i]->Config()->ReadString("Options", "Color", "-"),
              viaLoad[i]->Config()->ReadString("Options", "Color", "-"));
  }
  EXPECT_EQ(together[0]->HeaderIni()->ReadString("General", "Owner", "-"), "owner A");
  EXPECT_EQ(together[3]->Config()->ReadString("Options", "Color", "-"), "blue A");
}

// The suffixes bvs and bvp end up in the test names, and through them in the folder names made by
// SetUp.
INSTANTIATE_TEST_SUITE_P(Stores, ItemStorageTest, ::testing::Values(TStore::Firebird, TStore::Folder),
                         [](const auto &info) { return info.param == TStore::Firebird ? "bvs" : "bvp"; });

} // namespace
} // namespace bravel::database
