// The report engine's fonts: in this process's font table while the engine
// is loaded, never in the one other programs see, gone when it is freed.
#include "themes/gui/ReportFonts.h"

#include <QFontDatabase>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bravel::themes::gui {
namespace {

namespace fs = std::filesystem;

const QString One = "BravelReportOne", Two = "BravelReportTwo";

bool InProcess(const QString &family) { return QFontDatabase::families().contains(family); }

// The families fc-list prints when run as a program of its own.
QStringList SystemFamilies() {
  QProcess list;
  list.start("fc-list", {":", "family"});
  list.waitForFinished(60000);
  return QString::fromUtf8(list.readAllStandardOutput()).split('\n');
}

class ReportFontsTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/bravel-report-fonts-XXXXXX";
    Folder = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override {
    Manager.FreeEngine();
    fs::remove_all(Folder);
  }
  // A package folder with its settings file and these fixture fonts in
  // "Dll" (stored under the given names).
  std::string MakePackage(const std::string &name, const std::string &settings,
                          const std::vector<std::pair<std::string, std::string>> &fonts) {
    const std::string folder = Folder + name + "/";
    fs::create_directories(folder + "Dll");
    std::ofstream(folder + name + ".Ini") << settings;
    for (const auto &[fixture, stored] : fonts)
      fs::copy_file(std::string(BRAVEL_TEST_DATA) + "/ReportFonts/" + fixture, folder + "Dll/" + stored);
    return folder;
  }
  void Load(const std::string &name) {
    Manager.LoadFromSettings("Acme." + name, Folder + name + "/", Folder + name + "/" + name + ".Ini");
  }

  std::string Folder;
  TWebReportManager Manager;
};

TEST_F(ReportFontsTest, EngineRegistersItsFolderFontsForThisProcessOnly) {
  // Files of any case of ".ttf" directly in "Dll"; not those of a subfolder
  // nor other files. 
  const std::string folder = MakePackage("Reports",
                                         "[Report]\nEngine=Acme Reports\nFontCount=3\n"
                                         "[Font1]\nName=Report One\nType=TrueType\nFile=ReportOne.ttf\n"
                                         "[Font3]\nName=Report Two\nFile=REPORTTWO.TTF\n",
                                         {{"ReportOne.ttf", "ReportOne.ttf"}, {"ReportTwo.ttf", "REPORTTWO.TTF"}});
  fs::create_directories(folder + "Dll/Old");
  std::ofstream(folder + "Dll/notes.txt") << "not a font";
  // A damaged font file is refused and left out.
  std::ofstream(folder + "Dll/Broken.ttf") << "not a font";
  fs::copy_file(std::string(BRAVEL_TEST_DATA) + "/ReportFonts/ReportOne.ttf", folder + "Dll/Old/Older.ttf");
  ASSERT_FALSE(InProcess(One));
  std::vector<std::string> notices;
  Manager.OnNotice = [&notices](const std::string &line) { notices.push_back(line); };
  Load("Reports");
  EXPECT_EQ(notices, std::vector<std::string>{"The report engine font \"" + folder + "Dll/Broken.ttf\" could not be loaded"});
  const TWebReportEngine *engine = Manager.Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->EngineName, "Acme Reports");
  EXPECT_EQ(engine->PackageName, "Acme.Reports");
  EXPECT_EQ(engine->FontFolder, folder + "Dll/");
  // The section of font 2 is missing: its texts are empty.
  ASSERT_EQ(engine->Fonts.size(), 3u);
  EXPECT_EQ(engine->FontNames(), (std::vector<std::string>{"Report One", "", "Report Two"}));
  EXPECT_EQ(engine->Fonts[0].second.Type, "TrueType");
  EXPECT_EQ(engine->Fonts[1].second.File, "");
  EXPECT_EQ(engine->Fonts[2].second.File, "REPORTTWO.TTF");
  std::vector<std::string> families = engine->RegisteredFamilies();
  std::sort(families.begin(), families.end());
  EXPECT_EQ(families, (std::vector<std::string>{"BravelReportOne", "BravelReportTwo"}));
  EXPECT_TRUE(InProcess(One));
  EXPECT_TRUE(InProcess(Two));
  const QStringList system = SystemFamilies();
  ASSERT_FALSE(system.isEmpty());
  EXPECT_FALSE(system.contains(One));
  EXPECT_FALSE(system.contains(Two));
  Manager.FreeEngine();
  EXPECT_FALSE(InProcess(One));
  EXPECT_FALSE(InProcess(Two));
}

TEST_F(ReportFontsTest, UnloadingFreesOnlyTheEnginesPackageWhateverTheCase) {
  MakePackage("Reports", "[Report]\nEngine=Acme Reports\n", {{"ReportOne.ttf", "ReportOne.ttf"}});
  Load("Reports");
  // No "FontCount": an empty list, the folder's fonts registered all the same.
  ASSERT_NE(Manager.Engine(), nullptr);
  EXPECT_TRUE(Manager.Engine()->Fonts.empty());
  EXPECT_TRUE(InProcess(One));
  Manager.UnloadPackage("Acme.Charts");
  ASSERT_NE(Manager.Engine(), nullptr);
  EXPECT_TRUE(InProcess(One));
  Manager.UnloadPackage("ACME.reports");
  EXPECT_EQ(Manager.Engine(), nullptr);
  EXPECT_FALSE(InProcess(One));
}

TEST_F(ReportFontsTest, LaterEnginePackageReplacesTheFirstAndOthersKeepIt) {
  MakePackage("First", "[Report]\nEngine=First\nFontCount=1\n[Font1]\nName=One\n", {{"ReportOne.ttf", "One.ttf"}});
  MakePackage("Second", "[Report]\nEngine=Second\n", {{"ReportTwo.ttf", "Two.ttf"}});
  // Settings without an engine, none at all, or unreadable: no change.
  MakePackage("Plain", "[Report]\nFontCount=1\n[Font1]\nName=Plain\n", {{"ReportTwo.ttf", "Two.ttf"}});
  MakePackage("Empty", "", {});
  fs::remove(Folder + "Empty/Empty.Ini");
  MakePackage("Folder", "", {});
  fs::remove(Folder + "Folder/Folder.Ini");
  fs::create_directories(Folder + "Folder/Folder.Ini");
  Load("First");
  std::vector<std::string> notices;
  Manager.OnNotice = [&notices](const std::string &line) { notices.push_back(line); };
  for (const char *name : {"Plain", "Empty", "Folder"}) {
    SCOPED_TRACE(name);
    Load(name);
    ASSERT_NE(Manager.Engine(), nullptr);
    EXPECT_EQ(Manager.Engine()->EngineName, "First");
    EXPECT_EQ(Manager.Engine()->FontNames(), std::vector<std::string>{"One"});
    EXPECT_FALSE(InProcess(Two));
  }
  // Only the settings file that is there and cannot be read is told.
  EXPECT_EQ(notices,
            std::vector<std::string>{"The package settings file \"" + Folder + "Folder/Folder.Ini\" could not be read"});
  Load("Second");
  ASSERT_NE(Manager.Engine(), nullptr);
  EXPECT_EQ(Manager.Engine()->EngineName, "Second");
  EXPECT_FALSE(InProcess(One));
  EXPECT_TRUE(InProcess(Two));
}

TEST_F(ReportFontsTest, SettingsFileIsFoundInAnotherCase) {
  MakePackage("Reports", "[Report]\nEngine=Acme Reports\n", {});
  fs::rename(Folder + "Reports/Reports.Ini", Folder + "Reports/Reports.ini");
  Load("Reports");
  ASSERT_NE(Manager.Engine(), nullptr);
  EXPECT_EQ(Manager.Engine()->EngineName, "Acme Reports");
}

} // namespace
} // namespace bravel::themes::gui
