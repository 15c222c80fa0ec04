// The Firebird item storage's own rules: raw stream bytes, access modes,
// time stamps, older header rows, linked files, packages, replacing the
// store, and what isql-fb sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FBStorage.h"
#include "database/StorageRecord.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/FileUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

namespace bravel::database {
namespace {

namespace fs = std::filesystem;

// Makes repeatable test bytes, zero bytes included: seed 1 starts 1, 32, 63. As 31 is odd, 256
// bytes in a row hold each byte value once before the pattern repeats. Different seeds make
// streams that were swapped show up.
std::string Binary(int size, int seed) {
  std::string bytes;
  for (int i = 0; i < size; ++i)
    bytes += char((i * 31 + seed) & 0xFF);
  return bytes;
}

// Each test works in a folder named after it, with a new store file, so rows and files of one test
// do not reach another. Root, the engine's folder, is shared by the suite.
class FBStorageTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Root = firebird::testing::PrepareTestEngine("fbstorage"); }
  static void TearDownTestSuite() { fs::remove_all(Root); }

  void SetUp() override {
    testing::RegisterTestDrivers();
    Folder = Root + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(Folder);
    StoreFile = Folder + "/Shop.Bvd";
    testing::CreateFirebirdFile(StoreFile, "BRN$RESOURCES", "");
    Database =
        std::make_unique<TBVDDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, StoreFile), false, false, "");
  }
  void TearDown() override {
    // The database goes first, while the drivers it uses are still registered.
    Database.reset();
    ClearDriverRegistry();
  }

  // The record belongs to the caller and is tied to the fixture's database. The true before the
  // mode gives it its data streams; TimeStampsFollowTheKeepFlag passes false there to save a
  // record without them.
  std::unique_ptr<TStorageRecord> NewRecord(const std::string &key, uint8_t mode = smReadWrite) {
    return std::make_unique<TStorageRecord>("", key, Database.get(), "utf-8", true, mode);
  }

  // Runs statements on a connection of its own.
  void Execute(const std::string &sql, const std::vector<std::string> &parameters = {}) {
    firebird::TConnection connection({StoreFile, "SYSDBA", "", ""});
    connection.Open();
    firebird::TTransaction transaction(connection);
    firebird::TStatement statement(transaction, sql);
    for (size_t i = 0; i < parameters.size(); ++i)
      statement.SetString(int(i), parameters[i]);
    statement.Execute();
  }

  testing::TRecordingServices Services;
  std::unique_ptr<TBVDDatabase> Database;
  std::string Folder;
  std::string StoreFile;
  static std::string Root;
};
std::string FBStorageTest::Root;

TEST_F(FBStorageTest, HeaderAndStreamsKeepTheirBytesAndIsqlSeesTheRow) {
  auto saved = NewRecord("Logo.bpg");
  // 70000 bytes are more than the 65535 that one blob segment can hold, so the header cannot be
  // written in a single piece.
  testing::FillStream(saved->Header(), Binary(70000, 1));
  // Stream 2 is empty and has to come back empty. Stream 1 begins with an XML declaration, so that
  // loading does not take it for an older component description and convert it. The others grow
  // with the index: 1000 bytes at 0, 121000 by the same formula at 3.
  for (int index = 0; index < StorageDataCount; ++index)
    testing::FillStream(saved->Data(index), index == 2   ? std::string()
                                            : index == 1 ? "<?xml version=\"1.0\"?>" + Binary(40000, 3)
                                                         : Binary(1000 + 40000 * index, index + 2));
  saved->LinkedFile = "";
  Database->SaveRecord("", "Logo.bpg", *saved);

  // The key is spelled in another case than the saved one and must still find the row.
  auto loaded = NewRecord("logo.BPG");
  ASSERT_TRUE(Database->LoadRecord("", "logo.BPG", *loaded));
  // The header and stream 0 hold settings, stream 1 a component
  // description: each is converted when it is not XML (next tests); the
  // other streams are stored as they are.
  for (int index = 1; index < StorageDataCount; ++index)
    EXPECT_EQ(testing::StreamBytes(loaded->Data(index)), testing::StreamBytes(saved->Data(index))) << index;

  // isql-fb reads from its own process while Database is open, so it sees the row only if the save
  // was committed. The ID keeps the spelling it was saved with.
  std::string output = testing::IsqlOutput(StoreFile, "SELECT \"ID\", \"Size\" FROM BRN$RESOURCES;");
  EXPECT_NE(output.find("Logo.bpg"), std::string::npos) << output;
}

TEST_F(FBStorageTest, XMLHeaderAndConfigComeBackByteIdentical) {
  auto saved = NewRecord("Page.bpg");
  // The line ends and the space before "/>" would not survive parsing and writing again, so equal
  // bytes show that XML settings are passed through untouched.
  std::string header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<brn:header Owner=\"x\" />\r\n";
  std::string config = "<?xml version=\"1.0\"?><brn:config/>";
  testing::FillStream(saved->Header(), header);
  testing::FillStream(saved->Data(sdConfig), config);
  Database->SaveRecord("", "Page.bpg", *saved);
  auto loaded = NewRecord("Page.bpg");
  ASSERT_TRUE(Database->LoadRecord("", "Page.bpg", *loaded));
  EXPECT_EQ(testing::StreamBytes(loaded->Header()), header);
  EXPECT_EQ(testing::StreamBytes(loaded->Data(sdConfig)), config);
}

TEST_F(FBStorageTest, OlderIniRowsAreReadAsXMLSettings) {
  // "Memo" holds the header. The data columns count from 1 and the streams from 0, so "Data1" is
  // the configuration stream and "Data2", used in the next test, is stream 1.
  Execute("INSERT INTO BRN$RESOURCES (\"ID\", \"Memo\", \"Data1\") VALUES (?, ?, ?)",
          {"Old.bpg", "[General]\r\nOwner=legacy\r\n", "[Options]\r\nColor=red\r\n"});
  auto loaded = NewRecord("Old.bpg");
  ASSERT_TRUE(Database->LoadRecord("", "Old.bpg", *loaded));
  // rfind with position 0 looks at the start of the text alone, so a result of 0 means that it
  // begins with the XML declaration.
  EXPECT_EQ(testing::StreamBytes(loaded->Header()).rfind("<?xml", 0), 0u) << testing::StreamBytes(loaded->Header());
  EXPECT_EQ(testing::StreamBytes(loaded->Data(sdConfig)).rfind("<?xml", 0), 0u);
  // The streams are parsed again here, since a declaration at the start does not yet show that
  // sections and values came through the conversion.
  loaded->HeaderIni()->LoadFromStream(*loaded->Header());
  loaded->Config()->LoadFromStream(*loaded->Data(sdConfig));
  EXPECT_EQ(loaded->HeaderIni()->ReadString("General", "Owner", ""), "legacy");
  EXPECT_EQ(loaded->Config()->ReadString("Options", "Color", ""), "red");
}

// Stream 1 of an older row holds the component description in its text or
// binary form; loading gives the XML form, in the record's encoding.
TEST_F(FBStorageTest, OlderComponentDescriptionsAreReadAsXML) {
  const std::string text = "OBJECT F: TWebForm\r\n  Zoom = 1.5\r\n  Caption = 'Orders'\r\nend\r\n";
  rtl::TStringStream textStream(text), binaryStream, xmlStream;
  foundation::ObjectTextToBinaryEx(textStream, binaryStream);
  const std::string binary = binaryStream.DataString();
  // Writing left the position at the end. The next conversion reads from the current position and
  // would find nothing without this.
  binaryStream.SetPosition(0);
  foundation::ComponentStreamToXMLStream(binaryStream, xmlStream, "utf-8");
  const std::string xml = xmlStream.DataString();
  // Guards the expected value itself: it comes from the same conversion functions, so an empty or
  // wrong result could otherwise agree with an equally wrong load.
  ASSERT_NE(xml.find("Zoom=\"1.5\""), std::string::npos) << xml;
  const std::string stored = "<?xml version=\"1.0\"?><brn:object brn:class=\"TWebForm\" />";
  const std::string broken = "object F: TWebForm\r\n  Zoom = \r\nend\r\n";
  struct TRow {
    const char *ID;
    std::string Data;
  } rows[] = {{"Text.bfr", text},
              {"Inherited.bfr", "inherited" + text.substr(6)},
              {"Binary.bfr", binary},
              {"Xml.bfr", stored},
              {"Broken.bfr", broken}};
  {
    firebird::TConnection connection({StoreFile, "SYSDBA", "", ""});
    connection.Open();
    firebird::TTransaction transaction(connection);
    for (const TRow &row : rows) {
      firebird::TStatement insert(transaction, "INSERT INTO BRN$RESOURCES (\"ID\", \"Data2\") VALUES (?, ?)");
      insert.SetString(0, row.ID);
      // The binary form can contain zero bytes, so the data is passed as a blob and not as text.
      insert.SetBlob(1, row.Data);
      insert.Execute();
    }
  }
  // The stream is filled beforehand, so a load that leaves it alone returns "before" and fails the
  // comparison.
  auto load = [&](const char *id) {
    auto record = NewRecord(id);
    testing::FillStream(record->Data(sdProperties), "before");
    Database->LoadRecord("", id, *record);
    return testing::StreamBytes(record->Data(sdProperties));
  };
  // Returns the message of a failed load, or "loaded" if nothing was thrown. After a failure the
  // stream must be empty and not hold the unconverted description.
  auto error = [&](const char *id) {
    auto record = NewRecord(id);
    try {
      Database->LoadRecord("", id, *record);
    } catch (const rtl::Exception &e) {
      EXPECT_EQ(testing::StreamBytes(record->Data(sdProperties)), "") << id;
      return e.Message();
    }
    return std::string("loaded");
  };

  // Has to run before Install: it depends on no converter being there yet.
  EXPECT_EQ(error("Text.bfr"), "The visual properties of \"Text.bfr\" cannot be read: no component description "
                               "converter is installed.");
  const foundation::TStartupStep converter = ComponentDescriptionConverterStep();
  converter.Install();
  EXPECT_EQ(load("Text.bfr"), xml);
  EXPECT_EQ(load("Binary.bfr"), xml);
  EXPECT_NE(load("Inherited.bfr").find("brn:objecttype=\"inherited\""), std::string::npos);
  EXPECT_EQ(load("Xml.bfr"), stored);
  EXPECT_EQ(error("Broken.bfr"), "Identifier expected on line 4");
  // The installed converter outlives the record and the database, so it is taken out again for the
  // tests that follow. The checks since Install are EXPECT ones, which do not return early and
  // skip this.
  converter.Uninstall();
}

TEST_F(FBStorageTest, ConfigOnlyModeLoadsStreamZeroAlone) {
  auto saved = NewRecord("Page.bpg");
  for (int index = 0; index < StorageDataCount; ++index)
    testing::FillStream(saved->Data(index), "<?xml version=\"1.0\"?><s" + std::to_string(index) + "/>");
  Database->SaveRecord("", "Page.bpg", *saved);
  auto loaded = NewRecord("Page.bpg", smReadWriteConfigOnly);
  // The marker tells a stream that was left alone from one that was emptied or loaded: from stream
  // 1 on it must still be there.
  for (int index = 0; index < StorageDataCount; ++index)
    testing::FillStream(loaded->Data(index), "before");
  ASSERT_TRUE(Database->LoadRecord("", "Page.bpg", *loaded));
  EXPECT_EQ(testing::StreamBytes(loaded->Data(sdConfig)), "<?xml version=\"1.0\"?><s0/>");
  for (int index = 1; index < StorageDataCount; ++index)
    EXPECT_EQ(testing::StreamBytes(loaded->Data(index)), "before") << index;
}

TEST_F(FBStorageTest, TimeStampsFollowTheKeepFlag) {
  rtl::TDateTime created = rtl::EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
  rtl::TDateTime modified = rtl::EncodeDateTime(2002, 3, 4, 5, 6, 7, 0);
  auto kept = NewRecord("Kept.bpg");
  // With this flag the save writes the record's own times. The record below leaves it unset and
  // gets the time of saving.
  kept->KeepTimes = true;
  kept->Created = created;
  kept->Modified = modified;
  Database->SaveRecord("", "Kept.bpg", *kept);
  auto fresh = NewRecord("Fresh.bpg");
  Database->SaveRecord("", "Fresh.bpg", *fresh);

  auto loaded = NewRecord("Kept.bpg");
  ASSERT_TRUE(Database->LoadRecord("", "Kept.bpg", *loaded));
  // TDateTime counts days, so 1e-8 is just under a millisecond. That allows for rounding in the
  // database but not for a wrong second.
  EXPECT_NEAR(loaded->Created, created, 1e-8);
  EXPECT_NEAR(loaded->Modified, modified, 1e-8);
  ASSERT_TRUE(Database->LoadRecord("", "Fresh.bpg", *loaded));
  // A new row gets one time for both columns, not two readings of the clock that could differ.
  EXPECT_EQ(loaded->Created, loaded->Modified);
  EXPECT_GT(loaded->Created, created);

  // Saved again without streams: the modified time stays.
  Execute("UPDATE BRN$RESOURCES SET \"Modified\" = '2010-01-01 00:00:00' WHERE \"ID\" = 'Fresh.bpg'");
  auto headerOnly = std::make_unique<TStorageRecord>("", "Fresh.bpg", Database.get(), "utf-8", false, smReadWrite);
  headerOnly->Description = "changed";
  Database->SaveRecord("", "Fresh.bpg", *headerOnly);
  ASSERT_TRUE(Database->LoadRecord("", "Fresh.bpg", *loaded));
  EXPECT_EQ(loaded->Description, "changed");
  EXPECT_NEAR(loaded->Modified, rtl::EncodeDate(2010, 1, 1), 1e-8);
}

TEST_F(FBStorageTest, LinkedFileGivesTheModifiedTime) {
  fs::create_directories(Folder + "/files");
  std::ofstream(Folder + "/files/logo.png") << "png";
  rtl::TDateTime creation, lastWrite;
  ASSERT_TRUE(foundation::GetFileTimes(Folder + "/files/logo.png", creation, lastWrite));
  // Far from the time of the file just written, so the two possible sources cannot be confused.
  rtl::TDateTime rowTime = rtl::EncodeDate(2005, 5, 5);
  struct TCase {
    std::string Path;
    bool FromFile;
  } cases[] = {
      {"files/logo.png", true},           {"./files/logo.png", true},   {"files\\logo.png", true},
      {Folder + "/files/logo.png", true}, {"files/missing.png", false}, {"", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path);
    auto record = NewRecord("Logo.bpg");
    record->KeepTimes = true;
    record->Created = record->Modified = rowTime;
    record->LinkedFile = c.Path;
    Database->SaveRecord("", "Logo.bpg", *record);
    auto loaded = NewRecord("Logo.bpg");
    ASSERT_TRUE(Database->LoadRecord("", "Logo.bpg", *loaded));
    // The path comes back as it was written: "files\\logo.png" keeps its backslash although the
    // file was found through it.
    EXPECT_EQ(loaded->LinkedFile, c.Path);
    EXPECT_NEAR(loaded->Modified, c.FromFile ? lastWrite : rowTime, 1e-8);
  }
}

TEST_F(FBStorageTest, ListingAddsPackageFilesAndClearEmptiesTheTable) {
  // The folder name is built from the store file's: Shop.Bvd gives _ShopPackages. Below it each
  // package has a folder with its items under Source, so the listing gives package Tools and key
  // Helper.bpg. notes.txt is not listed.
  fs::create_directories(Folder + "/_ShopPackages/Tools/Source");
  std::ofstream(Folder + "/_ShopPackages/Tools/Source/Helper.bpg") << "";
  std::ofstream(Folder + "/_ShopPackages/Tools/Source/notes.txt") << "";
  rtl::TStringList packages, keys;
  Database->ListStoredItems(packages, keys);
  EXPECT_EQ(keys.CommaText(), "Helper.bpg");
  EXPECT_EQ(packages.CommaText(), "Tools");
  Database->SaveRecord("", "A.bpg", *NewRecord("A.bpg"));
  // The same lists are passed again and Helper.bpg appears once, so a second call does not add to
  // what the first one left.
  Database->ListStoredItems(packages, keys);
  EXPECT_EQ(keys.CommaText(), "A.bpg,Helper.bpg");
  Database->Driver()->GetStorage()->Clear();
  EXPECT_FALSE(Database->StoredItemExists("", "A.bpg"));
}

TEST_F(FBStorageTest, ReplacingTheStoreReopensIt) {
  TStorageImplementation *storage = Database->Driver()->GetStorage();
  // The file does not exist. The store must still end up open, with its old content and a single
  // event.
  storage->RestoreFrom(Folder + "/none.Bvd");
  EXPECT_TRUE(Database->IsConnected());
  EXPECT_TRUE(Services.Events == std::vector<int>{5221});

  std::string other = Folder + "/other.Bvd";
  testing::CreateFirebirdFile(other, "BRN$RESOURCES", "");
  {
    // The block ends this connection before RestoreFrom takes the file, so the inserted row is
    // written and nothing holds the file open.
    firebird::TConnection connection({other, "SYSDBA", "", ""});
    connection.Open();
    firebird::TTransaction transaction(connection);
    firebird::TStatement insert(transaction, "INSERT INTO BRN$RESOURCES (\"ID\") VALUES ('FromOther.bpg')");
    insert.Execute();
  }
  storage->BackupTo(Folder + "/backup.Bvd");
  storage->RestoreFrom(other);
  // A restore uses up its source: the file is gone afterwards. Whoever wants to keep it has to
  // make a copy first.
  EXPECT_FALSE(fs::exists(other));
  EXPECT_TRUE(Database->IsConnected());
  EXPECT_TRUE(Database->StoredItemExists("", "FromOther.bpg"));
  // The list goes on from the first call: the real replacement adds 5220 and then 5221, and
  // BackupTo adds nothing.
  EXPECT_EQ(Services.Events, (std::vector<int>{5221, 5220, 5221}));
  EXPECT_TRUE(fs::exists(Folder + "/backup.Bvd"));
}

TEST_F(FBStorageTest, StaleDriverWithOpenStorageStillDetaches) {
  ASSERT_TRUE(Database->OpenStorage());
  // False means that the storage was already open, so just the caller that got true has opened it.
  EXPECT_FALSE(Database->OpenStorage());
  EXPECT_FALSE(Database->StoredItemExists("", "Nothing.bpg"));
  // A changed address makes the handle drop its driver without disconnecting.
  Database->Address().UserID = "OTHER";
  Database->GetImplementation();
  // The monitoring tables show a snapshot taken within the transaction, so this one starts after
  // the driver was dropped. Leaving out its own connection and the engine's system attachments, a
  // count of 0 means that the old driver has let go of the file.
  firebird::TConnection connection({StoreFile, "SYSDBA", "", ""});
  connection.Open();
  firebird::TTransaction transaction(connection);
  firebird::TStatement others(transaction, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                           "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
  others.Execute();
  ASSERT_TRUE(others.Fetch());
  EXPECT_EQ(others.AsInt64(0), 0);
}

// Backups and restores copy the store through the save seam: a failure at
// any step leaves the old file whole and says which copy failed.
TEST_F(FBStorageTest, CopiesOfTheStoreKeepTheOldFileWhenTheySaveInVain) {
  TStorageImplementation *storage = Database->Driver()->GetStorage();
  Database->SaveRecord("", "Kept.bpg", *NewRecord("Kept.bpg"));
  const std::string backup = Folder + "/backup.Bvd";
  std::ofstream(backup) << "old backup";
  // The loop makes the copy fail at one step after another and hands each message to the check.
  // Once it is done a copy has gone through, as the comparison with the store below shows.
  int failures = rtl::RunSaveFaultLoop([&] { storage->BackupTo(backup); },
                                       [&](const std::string &message) {
                                         EXPECT_EQ(message, "Cannot replace \"" + backup + "\" with \"" + StoreFile +
                                                                "\": Cannot create file \"" + backup +
                                                                "\". Input/output error");
                                         EXPECT_EQ(rtl::ReadFileBytes(backup), "old backup");
                                       });
  // Ensures that faults really occurred: without them the checks inside the loop would not have
  // run.
  EXPECT_GE(failures, 3);
  EXPECT_EQ(rtl::ReadFileBytes(backup), rtl::ReadFileBytes(StoreFile));

  // Saved after the backup, so the restore must take this row away again while Kept.bpg, saved
  // before it, stays.
  Database->SaveRecord("", "Later.bpg", *NewRecord("Later.bpg"));
  failures = rtl::RunSaveFaultLoop([&] { storage->RestoreFrom(backup); },
                                   [&](const std::string &message) {
                                     EXPECT_EQ(message, "Cannot replace \"" + StoreFile + "\" with \"" + backup +
                                                            "\": Cannot create file \"" + StoreFile +
                                                            "\". Input/output error");
                                     // A restore removes its source on success, so after a failure
                                     // the backup has to be there for the next attempt.
                                     EXPECT_TRUE(fs::exists(backup));
                                   });
  EXPECT_GE(failures, 3);
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_TRUE(Database->StoredItemExists("", "Kept.bpg"));
  EXPECT_FALSE(Database->StoredItemExists("", "Later.bpg"));
  // The copies go through temporary files. The failed attempts must clean up theirs as well as the
  // successful ones.
  for (const auto &entry : fs::directory_iterator(Folder))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

} // namespace
} // namespace bravel::database
