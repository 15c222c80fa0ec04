// Help topics: the tables, the addresses of topics (kept inside the help
// folder), the choice among candidates and the options dialog's topics.
#include "shell/options/HelpContext.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTimer>
#include <QUrl>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "shell/options/OptionsDialog.h"
#include "shell/options/tests/OptionsFixture.h"

namespace bravel::shell::options {
namespace {

namespace fs = std::filesystem;
using THelpTest = testing::TOptionsFolder;

TEST(FindHelpTopic, LooksUpByKindIgnoringCase) {
  EXPECT_EQ(FindHelpTopic(THelpContextKind::Dialog, "toptionsmainform"), "Bravel_Options_and_Preferences");
  EXPECT_EQ(FindHelpTopic(THelpContextKind::Panel, "ErrorList"), "Bottom_Docking_Site#Errors");
  EXPECT_EQ(FindHelpTopic(THelpContextKind::Panel, "TOptionsMainForm"), "");
  EXPECT_EQ(FindHelpTopic(THelpContextKind::Main, "ACT_ReportHeadFoot"), "Report Header/Footer");
}

TEST_F(THelpTest, EveryTopicStaysInsideTheHelpFolder) {
  const THelpSettings settings{(Home / "Help").string(), ""};
  const struct {
    const char *Topic;
    const char *File;
    const char *Fragment;
  } cases[] = {
      {"Bravel_Options_and_Preferences", "Bravel_Options_and_Preferences.html", ""},
      {"../x", "..%2Fx.html", ""},
      {"../../etc/passwd#x", "..%2F..%2Fetc%2Fpasswd.html", "x"},
      {"Report Header/Footer Command", "Report%20Header%2FFooter%20Command.html", ""},
      {"Right_Docking_Site#Debug_Source", "Right_Docking_Site.html", "Debug_Source"},
      {"", "Main_Page.html", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Topic);
    const QUrl url(QString::fromStdString(HelpAddress(c.Topic, settings)));
    ASSERT_TRUE(url.isLocalFile());
    const fs::path file = url.toLocalFile().toStdString();
    EXPECT_EQ(file.parent_path(), fs::path(settings.Folder));
    EXPECT_EQ(file.filename().string(), c.File);
    EXPECT_EQ(url.fragment().toStdString(), c.Fragment);
  }
}

TEST_F(THelpTest, WebBaseOnlyWhenTheSettingNamesHttp) {
  const auto settingsWith = [this](const std::string &base) {
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    ini->WriteString("Help", "BaseURL", base);
    ini->WriteString("Help", "Folder", (Home / "Help").string());
    ini->UpdateFile();
    return ReadHelpSettings();
  };
  THelpSettings web = settingsWith("https://help.example.org/index.php/");
  EXPECT_EQ(HelpAddress("Path Editor/x#A b", web), "https://help.example.org/index.php/Path%20Editor%2Fx#A%20b");
  for (const char *base : {"javascript:alert(1)//", "file:///etc/", "ftp://x/"}) {
    SCOPED_TRACE(base);
    const THelpSettings local = settingsWith(base);
    EXPECT_EQ(local.BaseURL, "");
    EXPECT_EQ(local.Folder, (Home / "Help").string());
  }
}

TEST_F(THelpTest, FirstCandidateWithAPageWins) {
  const THelpSettings settings{(Home / "Help").string(), ""};
  fs::create_directories(settings.Folder);
  std::ofstream(fs::path(settings.Folder) / "Bravel_Options_and_Preferences.html") << "<html/>";
  EXPECT_EQ(ChooseHelpTopic({"Bravel General Options", "Bravel_Options_and_Preferences", "Main_Page"}, settings),
            "Bravel_Options_and_Preferences");
  EXPECT_EQ(ChooseHelpTopic({"", "No Page", "Main_Page"}, settings), "No Page");
  EXPECT_EQ(ChooseHelpTopic({}, settings), "Main_Page");
  const THelpSettings web{settings.Folder, "http://h/"};
  EXPECT_EQ(ChooseHelpTopic({"No Page", "Main_Page"}, web), "No Page");
}

TEST(DialogHelpTopics, OptionsDialogNamesItsCategoryThenItsEntry) {
  TPageClass general{"TGeneral", "General", "", 0, nullptr};
  std::vector<std::string> topics;
  QTimer::singleShot(0, [&topics] {
    topics = DialogHelpTopics(*ShownOptionsDialog());
    ShownOptionsDialog()->reject();
  });
  ShowOptions({&general}, nullptr);
  EXPECT_EQ(topics, (std::vector<std::string>{"Bravel General Options", "Bravel_Options_and_Preferences",
                                              "Bravel Options Dialog", "Main_Page"}));
}

} // namespace
} // namespace bravel::shell::options
