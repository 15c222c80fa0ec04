// The settings the pages edit: exception lists as stored, grid options
// written only where they differ and reset when damaged, and the secret
// store.
#include "shell/options/OptionSettings.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "shell/options/tests/OptionsFixture.h"

namespace bravel::shell::options {
namespace {

using TLanguageList = std::vector<std::pair<std::string, bool>>;

TEST(LanguageExceptions, PrefixDecidesWhetherAClassStops) {
  const struct {
    const char *Stored;
    TLanguageList Expected;
  } cases[] = {
      {"", {{"EIB_Error", true}, {"EIB_ISCError", true}, {"EIdConnClosedGracefully", false}}},
      {"1~EIB_Error", {{"EIB_Error", true}}},
      {"EIB_Error", {{"EIB_Error", false}}},
      {"0~EAbort,x~EConvert", {{"EAbort", false}, {"EConvert", false}}},
      {"1~E, ab ,,1~EFoo", {{"E", true}, {"ab", false}, {"EFoo", true}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Stored);
    EXPECT_EQ(ReadLanguageExceptions(c.Stored), c.Expected);
  }
  const TLanguageList list = {{"EIB_Error", true}, {"EPlain", false}};
  EXPECT_EQ(WriteLanguageExceptions(list), "1~EIB_Error,0~EPlain");
  EXPECT_EQ(ReadLanguageExceptions(WriteLanguageExceptions(list)), list);
}

TEST(OSExceptions, FlagsInTableOrderOnlyTheFirst28) {
  std::vector<bool> flags;
  ReadOSExceptions("", flags);
  EXPECT_EQ(flags, std::vector<bool>(28, true));
  ReadOSExceptions("1,0,abc", flags);
  EXPECT_EQ(flags[0], true);
  EXPECT_EQ(flags[1], false);
  EXPECT_EQ(flags[2], false);
  EXPECT_EQ(flags[3], true);
  std::string many;
  for (int i = 0; i < 30; ++i)
    many += i ? ",0" : "0";
  ReadOSExceptions(many, flags);
  EXPECT_EQ(flags, std::vector<bool>(28, false));
  EXPECT_EQ(WriteOSExceptions(flags), many.substr(0, 28 * 2 - 1));
  // Code 0 answers the first entry that has it.
  EXPECT_EQ(OSExceptionTable()[16].Name, std::string("Process Terminate"));
  EXPECT_EQ(OSExceptionTable().size(), 28u);
}

TEST(TDbgExceptionLists, RoundTripThroughTheDebugSection) {
  auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
  TDbgExceptionLists lists;
  lists.OSFlags[3] = false;
  lists.Language = {{"EMine", true}, {"EIB_Error", false}};
  lists.Save(*ini);
  EXPECT_EQ(ini->ReadString("Debug", "LGExceptions", ""), "1~EMine,0~EIB_Error");
  TDbgExceptionLists back;
  back.Load(*ini);
  EXPECT_EQ(back, lists);
}

TEST(TDesignerOptions, OnlyChangedValuesAreWrittenAndADamagedOneResetsAll) {
  auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
  TDesignerOptions options;
  options.GridSizeX = 12;
  options.Save(*ini);
  rtl::TStringList keys;
  ini->ReadSection("Designer", keys);
  ASSERT_EQ(keys.Count(), 1);
  EXPECT_EQ(keys[0], "GridSizeX");
  TDesignerOptions back;
  back.Load(*ini);
  EXPECT_EQ(back, options);
  ini->WriteString("Designer", "GridSizeY", "wide");
  back.Load(*ini);
  EXPECT_EQ(back, TDesignerOptions());
  ini->WriteString("Designer", "GridSizeY", "500");
  back.Load(*ini);
  EXPECT_EQ(back.GridSizeY, 128);
}

TEST(TDebuggerEnvOptions, DamagedElementResetsToDefaults) {
  auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
  TDebuggerEnvOptions options;
  options.EvaluateTimeOut = 4000;
  options.AutoSwitch = true;
  options.Save(*ini);
  TDebuggerEnvOptions back;
  back.Load(*ini);
  EXPECT_EQ(back, options);
  ini->WriteString("DebuggerEnvOptions", "AutoSwitch", "perhaps");
  back.Load(*ini);
  EXPECT_EQ(back, TDebuggerEnvOptions());
}

using TSecretStore = testing::TOptionsFolder;

TEST_F(TSecretStore, ValuesAreEncryptedAndTheFileIsPrivate) {
  WriteSecret("DefaultLogin", "webadmin");
  WriteSecret("DefaultPassword", "Zq7SecretDbPw");
  struct stat status;
  ASSERT_EQ(::stat(SecretStoreFileName().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::string bytes = rtl::ReadFileBytes(SecretStoreFileName());
  EXPECT_EQ(bytes.find("Zq7SecretDbPw"), std::string::npos);
  EXPECT_EQ(bytes.find("webadmin"), std::string::npos);
  EXPECT_EQ(ReadSecret("DefaultPassword"), "Zq7SecretDbPw");
  EXPECT_EQ(ReadSecret("DefaultLogin"), "webadmin");
  WriteSecret("DefaultPassword", "");
  EXPECT_EQ(ReadSecret("DefaultPassword"), "");
  EXPECT_EQ(ReadSecret("DefaultLogin"), "webadmin");
  // A store others may read is not trusted.
  ::chmod(SecretStoreFileName().c_str(), 0644);
  EXPECT_EQ(ReadSecret("DefaultLogin"), "");
}

TEST_F(TSecretStore, DatabaseLoginNeverReachesTheSettingsFiles) {
  TDatabaseOptionValues values;
  values.DefaultLogin = "webadmin";
  values.DefaultPassword = "Zq7SecretDbPw";
  values.AlwaysPromptForLogin = true;
  StoreDatabaseOptions(values);
  const TDatabaseOptionValues back = ReadDatabaseOptions();
  EXPECT_EQ(back.DefaultLogin, "webadmin");
  EXPECT_EQ(back.DefaultPassword, "Zq7SecretDbPw");
  EXPECT_TRUE(back.AlwaysPromptForLogin);
  for (const auto &entry : std::filesystem::recursive_directory_iterator(Home)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cfg")
      continue;
    const std::string text = rtl::ReadFileBytes(entry.path().string());
    EXPECT_EQ(text.find("Zq7SecretDbPw"), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("assword"), std::string::npos) << entry.path();
  }
}

} // namespace
} // namespace bravel::shell::options
