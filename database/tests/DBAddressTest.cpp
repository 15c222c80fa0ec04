// Database addresses: the default login, emptiness, equality, paths and the
// settings-file forms, where a password is never stored in the clear.
#include "database/DBAddress.h"

#include <gtest/gtest.h>

#include "foundation/Credentials.h"
#include "foundation/XMLIniFile.h"
#include "foundation/tests/ScratchFolder.h"

namespace bravel::database {
namespace {

// Keeps the default login and the user-data folder of one test.
class TDBAddressTest : public ::testing::Test {
protected:
  // The default login is shared by the whole process, so each test saves it here and TearDown puts
  // it back. XDG_DATA_HOME is pointed at the scratch folder first.
  void SetUp() override {
    Env.Set("XDG_DATA_HOME", Home.Path().c_str());
    Saved = DefaultLogin();
  }
  void TearDown() override { SetDefaultLogin(Saved); }

  foundation::testing::TScratchFolder Home;
  foundation::testing::TScopedEnv Env;
  TDefaultLogin Saved;
};

TEST_F(TDBAddressTest, AnAddressWithoutAUserTakesTheConfiguredLoginAndIsEmpty) {
  TDBAddress plain;
  EXPECT_EQ(plain.UserID, "sysdba");
  EXPECT_EQ(plain.Password, "") << "there is no built-in password";
  EXPECT_TRUE(plain.IsEmpty());

  // The login changes after plain was built. plain keeps its copied sysdba values, while IsEmpty
  // compares with the login in force now, so the same object stops being empty.
  SetDefaultLogin({"admin", "s3cret"});
  TDBAddress configured;
  EXPECT_EQ(configured.UserID, "admin");
  EXPECT_EQ(configured.Password, "s3cret");
  EXPECT_TRUE(configured.IsEmpty());
  EXPECT_FALSE(plain.IsEmpty()) << "sysdba without password is no longer the default login";

  TDBAddress own("IBO-FireBird", "", "joe", "pw");
  // With the driver name gone, the login that differs from the default is left to make the address
  // non-empty.
  own.DriverID.clear();
  EXPECT_FALSE(own.IsEmpty());
  own.Clear();
  EXPECT_TRUE(own.IsEmpty());
  own.ShowUnOwnedTables = true;
  own.Clear();
  EXPECT_FALSE(own.IsEmpty()) << "Clear keeps ShowUnOwnedTables";
}

TEST_F(TDBAddressTest, SameAsComparesEveryFieldWithCase) {
  TDBAddress a("IBO-FireBird", "/data/Shop.bvd", "u", "p");
  std::unique_ptr<TDBAddress> b(a.Clone());
  EXPECT_TRUE(a.SameAs(*b));
  b->DBName = "SHOP.bvd";
  EXPECT_FALSE(a.SameAs(*b));
  b.reset(a.Clone());
  b->ShowUnOwnedTables = true;
  EXPECT_FALSE(a.SameAs(*b));
}

TEST_F(TDBAddressTest, PathsJoinLocationAndName) {
  struct TCase {
    const char *Location, *Name, *Full;
  };
  // A separator is added only where the location lacks one, and its kind follows the location:
  // C:\Data gets a backslash, /srv/db a slash, and an empty location gets none.
  const TCase cases[] = {{"C:\\Data\\", "a.bvd", "C:\\Data\\a.bvd"},
                         {"C:\\Data", "a.bvd", "C:\\Data\\a.bvd"},
                         {"", "a.bvd", "a.bvd"},
                         {"/srv/db", "a.bvd", "/srv/db/a.bvd"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Location);
    TDBAddress address;
    address.DBLocation = c.Location;
    address.DBName = c.Name;
    EXPECT_EQ(address.GetFullPath(), c.Full);
  }
  // A full file name is split after its last slash, so the location keeps its trailing slash and
  // Base starts out equal to it.
  TDBAddress file("", "/srv/db/shop.bvd", "u");
  EXPECT_EQ(file.DBLocation, "/srv/db/");
  EXPECT_EQ(file.Base, "/srv/db/");
  EXPECT_EQ(file.DBName, "shop.bvd");
}

TEST_F(TDBAddressTest, SavedSectionsKeepTheKeysButNeverTheClearPassword) {
  // The quote and angle brackets have a meaning in XML, so the round trip below also covers their
  // escaping.
  TDBAddress address("IBO-FireBird", "/srv/db/shop.bvd", "joe", "Zq9\"pass<word>");
  address.IsRelative = true;
  address.ShowUnOwnedTables = true;
  foundation::TXMLIniFile settings("", "Connectors");
  address.Save("Conn", settings);
  // Both forms go into one settings object, so the search of its whole text further down covers
  // the password in either section.
  address.SaveConfiguration(settings);

  rtl::TStringList keys;
  settings.ReadSection("Conn", keys);
  EXPECT_EQ(keys.CommaText(),
            "DriverID,DBName,DBLocation,IsRelative,Base,UserID,Password,GenericConnectionString,DBMSName,"
            "ShowUnOwnedTables");
  settings.ReadSection(DBConfigurationSection, keys);
  EXPECT_EQ(keys.CommaText(), "DriverID,DBName,DBLocation,DBLocIsRel,DBLocBase,UserID,Password");
  EXPECT_EQ(settings.GetText().find("Zq9"), std::string::npos) << settings.GetText();

  // The driver, user and password start out different, so SameAs can hold only if Load replaced
  // them.
  TDBAddress loaded("x", "", "other", "");
  loaded.Load("Conn", settings);
  EXPECT_TRUE(loaded.SameAs(address));
}

TEST_F(TDBAddressTest, LoadKeepsFieldsOfMissingKeysAndReadsOldClearPasswords) {
  foundation::TXMLIniFile settings("", "Connectors");
  // Just two keys are present. The driver and the flag must therefore survive the load, and a
  // password in clear form is taken as it stands.
  settings.SetText("[Conn]\r\nDBName=old.bvd\r\nPassword=clear text\r\n");
  TDBAddress address("IBO-FireBird", "", "joe", "pw");
  address.ShowUnOwnedTables = true;
  address.Load("Conn", settings);
  EXPECT_EQ(address.DBName, "old.bvd");
  EXPECT_EQ(address.Password, "clear text");
  EXPECT_EQ(address.DriverID, "IBO-FireBird");
  EXPECT_TRUE(address.ShowUnOwnedTables);

  address.Save("Conn", settings);
  EXPECT_EQ(settings.GetText().find("clear text"), std::string::npos) << "migrated on the next save";
}

} // namespace
} // namespace bravel::database
