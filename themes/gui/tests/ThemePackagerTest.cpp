// The system theme builder: the configuration lines, the zones of the
// template form and a whole run over a band of real controls, with its
// failures ending the run where they occur.
#include "themes/gui/ThemePackager.h"

#include "foundation/ServiceRegistry.h"
#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/ControlStyle.h"
#include "controls/Registration.h"
#include "controls/TextControls.h"
#include "platform/rtl/Exception.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace bravel::themes::gui {
namespace {

namespace fs = std::filesystem;

TEST(ThemePackagerRulesTest, ConfigurationLinesNeedExactlyThreeValues) {
  // The section name matches in any case, spaces around names and values are trimmed, and blank
  // lines, comments and other sections are skipped. So X=a,b,c yields nothing although it has
  // three values.
  const std::vector<TThemeConfiguration> read =
      ParseThemeConfigurations("[Other]\nX=a,b,c\n\n[theme configurations]\n; a comment\n"
                               "Blue = Main , Graphite,Default \nPlain=Main,Default,Default\n");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].ThemeName, "Blue");
  EXPECT_EQ(read[0].Template, "Main");
  EXPECT_EQ(read[0].ColorThemeName, "Graphite");
  EXPECT_EQ(read[0].FontThemeName, "Default");
  EXPECT_EQ(read[1].ThemeName, "Plain");
  // Two values, four values and none at all are each refused with an exception.
  for (const char *value : {"Main,Graphite", "Main,Graphite,Default,More", ""}) {
    try {
      TThemeConfiguration::Create("Blue", value);
      // Reached only if Create did not throw.
      ADD_FAILURE() << value;
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), "Invalidad Configuration : \"Blue\"") << value;
    }
  }
}

TEST(ThemePackagerRulesTest, TheZoneOfAControlNamesItsStyle) {
  // The right edge counts for Default: 0 + 499 = 499 is inside, 10 + 490 = 500 is not. Simple
  // needs a left edge above 1000, so 1000 itself gives nothing. Between the two, only a drop-down
  // that starts above 500 has a style; a plain control at 600 has none.
  struct TCase {
    int Left, Width;
    bool DropDown;
    const char *Style;
  } cases[] = {
      {0, 499, false, "Default"},   {10, 490, false, ""},   {1001, 40, false, "Simple"},
      {1000, 40, false, ""},        {501, 40, true, "PopupContainer"}, {500, 40, true, ""},
      {1001, 40, true, "Simple"},   {600, 40, false, ""},   {0, 499, true, "Default"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(TemplateZoneStyle(c.Left, c.Width, c.DropDown), c.Style) << c.Left << " " << c.Width << " " << c.DropDown;
}

// The fixture is also the template opener. It registers itself as that service, so when the
// packager asks for a template by name, the request arrives in OpenTemplate and is answered with
// the band built in SetUp.
class ThemePackagerTest : public ::testing::Test, public TThemeTemplateOpener {
protected:
  void SetUp() override {
    controls::RegisterControlClasses();
    controls::RegisterTextControlClasses();
    // The theme folders are shared by the whole process, so the old ones are kept for TearDown to
    // put back.
    OldSystem = SystemThemesFolder();
    OldUser = UserThemesFolder();
    char pattern[] = "/tmp/bravel-theme-packager-XXXXXX";
    // The closing slash matters, because the paths below are made by plain concatenation.
    Folder = std::string(mkdtemp(pattern)) + "/";
    fs::create_directories(Folder + "system");
    fs::create_directories(Folder + "user");
    fs::create_directories(Folder + "work/Template");
    for (const char *name : {"Default.BRTheme", "Graphite.BRTheme"})
      fs::copy_file(std::string(BRAVEL_SOURCE_DIR) + "/themes/System/Themes/" + name, Folder + "system/" + name);
    SetThemeFolders(Folder + "system/", Folder + "user/");
    // Dropping the manager after the folders change makes sure the one used next was not created
    // for the old folders.
    FreeThemeManager();
    RegisterThemeClasses();
    // The manager is given the address of a member of this fixture, so TearDown has to detach it
    // before the fixture goes away.
    ThemeManager().SetProjectTheme(&Project);

    // Root is passed as owner to the controls made with new, so they are freed with it. Band is a
    // plain pointer that must not be used after Root is reset.
    Root = std::make_unique<controls::TBRWinContainer>();
    Band = new controls::TWebBand(Root.get());
    Band->SetParentControl(Root.get());
    Band->SetBounds(0, 0, 1400, 200);
    // The right edge is 10 + 120 = 130, well inside the Default zone.
    AddEdit("Plain", 10, 120, "255");
    AddEdit("Wide", 300, 250, "1");    // reaches 550: no style
    AddEdit("Far", 1200, 120, "65280");
    auto *panel = new controls::TBRContainer(Root.get());
    panel->SetName("Box");
    panel->SetParentControl(Band);
    panel->SetBounds(1100, 10, 200, 100);
    // Inside a panel beyond 1000: measured on the band, still "Simple".
    AddEdit("Inner", 10, 50, "16711680", panel);
    auto *label = new controls::TextLabel(Root.get());
    label->SetName("Title");
    label->SetParentControl(Band);
    label->SetBounds(10, 60, 100, 20);
    // A label takes its style name from its caption and not from its zone: this one becomes
    // "Heading", although its position would make it "Default".
    label->SetCaption("Heading");
    label->GetStyleItem("")->Properties().AssignLines({"Color=7"});
    Band->GetStyleItem("")->Properties().AssignLines({"Color=8"});

    // Only the path is set here; the project file itself is not created. The configuration is
    // looked for beside it, and the output goes to RunTimeObjects next to the project's folder.
    ProjectFile = Folder + "work/Template/Template.bvp";
    std::ofstream(Folder + "work/RunTimeObjects.stale");
    fs::create_directories(Folder + "work/RunTimeObjects");
    // A leftover from an earlier build, used to see whether a run clears the output folder.
    std::ofstream(Folder + "work/RunTimeObjects/Old.BRTheme") << "stale";
    FOpener.Register<TThemeTemplateOpener>(*this);
  }
  // The template form "Main" is the test's band.
  bool OpenTemplate(const std::string &name, TThemeTemplate &result) override {
    // The name is recorded before it is judged, so refused requests are listed too.
    Opened.push_back(name);
    if (name != "Main")
      return false;
    result.Band = Band;
    result.BandControl = Band;
    // The count shows whether the packager closes each template it opened.
    result.Close = [this] { ++Closed; };
    return true;
  }
  void TearDown() override {
    // The order matters: the service is withdrawn before the controls it hands out are destroyed,
    // and the project theme is detached before the manager is freed. The files go last, once the
    // folders point elsewhere again.
    FOpener.Clear();
    Root.reset();
    ThemeManager().SetProjectTheme(nullptr);
    FreeThemeManager();
    SetThemeFolders(OldSystem, OldUser);
    fs::remove_all(Folder);
  }

  // The left position is relative to the parent, which is the band unless another is given. The
  // colour serves as a mark that tells which edit a built style came from.
  void AddEdit(const std::string &name, int left, int width, const std::string &color,
               controls::TBRControl *parent = nullptr) {
    auto *edit = new controls::TextEdit(Root.get());
    edit->SetName(name);
    edit->SetParentControl(parent ? parent : Band);
    edit->SetBounds(left, 10, width, 22);
    edit->GetStyleItem("")->Properties().AssignLines({"Color=" + color});
  }
  void WriteConfiguration(const std::string &lines) {
    // Opening the stream empties an existing file, so each call replaces the whole configuration.
    // The temporary stream closes at the end of the statement, so the text is on disk before Run
    // reads it.
    std::ofstream(Folder + "work/Template/Configuration.Txt") << "[Theme Configurations]\n" << lines;
  }
  // Returns the number of themes built. Each call uses a new packager, but Messages and Waits keep
  // growing, so a test with several runs must clear what it compares.
  int Run() {
    TThemePackager packager;
    packager.ProjectFile = ProjectFile;
    packager.ShowInformation = [this](const std::string &text) { Messages.push_back(text); };
    packager.ShowWait = [this](const std::string &text) {
      Waits.push_back(text);
      return false;
    };
    packager.HideWait = [](bool) {};
    return packager.BuildSystemThemes();
  }
  std::string Output(const std::string &name) const { return Folder + "work/RunTimeObjects/" + name; }
  static std::string StyleColor(TDesignTheme &theme, const std::string &cls, const std::string &style) {
    TControlStyleItem *item = theme.Styles().FindStyle(cls, style, false, "");
    return item ? item->Properties().RawValue("Color") : "<none>";
  }

  std::string Folder, OldSystem, OldUser, ProjectFile;
  TDesignTheme Project{"", true};
  std::unique_ptr<controls::TBRWinContainer> Root;
  controls::TWebBand *Band = nullptr;
  std::vector<std::string> Opened, Messages, Waits;
  int Closed = 0;
  foundation::TServiceRegistry FOpener;
};

TEST_F(ThemePackagerTest, EachConfigurationBecomesAThemeFileOfTheTemplatesStylesInItsColoursAndFonts) {
  // The two lines cross their sources: Blue takes Graphite's colours and Default's fonts, Plain
  // the reverse. Mixing up the two columns would fail the checks below.
  WriteConfiguration("Blue=Main,Graphite,Default\nPlain=Main,Default,Graphite\n");
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Messages, std::vector<std::string>{"Successfully created 2 System Themes."});
  EXPECT_EQ(Opened, (std::vector<std::string>{"Main", "Main"}));
  EXPECT_EQ(Closed, 2);
  EXPECT_FALSE(fs::exists(Output("Old.BRTheme"))) << "the output folder is cleared first";
  EXPECT_EQ(Waits.front(), "Creating \"Blue\"...");
  // Progress is also reported for single controls: this is the edit named Plain while Blue is
  // being built, not the theme Plain.
  EXPECT_NE(std::find(Waits.begin(), Waits.end(), "Creating \"Blue : Plain\" ..."), Waits.end());

  // The theme is loaded again from the written file, so the checks cover what was saved and not
  // what the packager held in memory.
  TDesignTheme blue(Output("Blue.BRTheme"), true);
  EXPECT_EQ(blue.GetThemeName(), "Blue");
  // The file keeps the names of the theme and of its colours and fonts.
  for (const char *section : {"Design", "Colors", "Fonts"})
    EXPECT_EQ(blue.ThemeFile().ReadString(section, "ThemeName", "<none>"), "Blue") << section;
  EXPECT_EQ(StyleColor(blue, "TextEdit", "Default"), "255");
  // A later control of a zone wins: the edit inside the panel beyond 1000
  // (left 10 in the panel, 1110 on the band) is "Simple", not "Default".
  EXPECT_EQ(StyleColor(blue, "TextEdit", "Simple"), "16711680");
  EXPECT_EQ(StyleColor(blue, "TextLabel", "Heading"), "7");
  EXPECT_EQ(StyleColor(blue, "TextLabel", "Default"), "<none>");
  // The band's look is the root class's, the one every class falls back to.
  EXPECT_EQ(StyleColor(blue, "WebControl", "Default"), "8");
  EXPECT_EQ(StyleColor(blue, Band->QualifiedControlName(), "Default"), "<none>");
  EXPECT_EQ(blue.Styles().ControlStyles()->Count(), 4) << "the edit reaching 550 gives nothing";
  TDesignTheme *graphite = ThemeManager().FindTheme("Graphite", false);
  TDesignTheme *standard = ThemeManager().FindTheme("Default", false);
  EXPECT_EQ(blue.Colors().GetColor(3), graphite->Colors().GetColor(3));
  EXPECT_EQ(blue.Fonts().GetFontName(2), standard->Fonts().GetFontName(2));
  TDesignTheme plain(Output("Plain.BRTheme"), true);
  EXPECT_EQ(plain.Colors().GetColor(3), standard->Colors().GetColor(3));
  EXPECT_EQ(plain.Fonts().GetFontName(2), graphite->Fonts().GetFontName(2));
  // The project theme keeps the last colours and fonts, without styles.
  EXPECT_EQ(Project.GetThemeName(), "Plain");
  EXPECT_EQ(Project.Styles().ControlStyles()->Count(), 0);
  EXPECT_EQ(Project.Colors().GetColor(3), standard->Colors().GetColor(3));
}

TEST_F(ThemePackagerTest, AFailureEndsTheRunWhereItOccursAndABadLineBeforeAnythingIsBuilt) {
  // Built is the number of themes finished before the failure, and Cleared tells whether the run
  // got far enough to empty the output folder. Configuration lines are checked before that, while
  // missing colours, fonts and templates show up only after it.
  struct TCase {
    const char *Lines;
    int Built;
    const char *Message;
    bool Cleared;
  } cases[] = {
      {"Blue=Main,Graphite\n", 0, "Invalidad Configuration : \"Blue\"", false},
      {"Blue=Main,Graphite,Default\nRed=Main,Crimson,Default\n", 1,
       "Cannot locate the theme containing the color scheme \"Crimson\" referenced by \"Red\"", true},
      {"Blue=Main,Graphite,Arial\n", 0,
       "Cannot locate the theme containing the font set \"Arial\" referenced by \"Blue\"", true},
      {"Blue=Missing,Graphite,Default\n", 0, "Cannot locate template \"Missing\" referenced by \"Blue\"", true},
  };
  for (const TCase &c : cases) {
    // The stale file is written anew each time because an earlier case may have cleared it. The
    // second case also leaves a Blue theme behind, which the third has to clear, as it expects
    // none.
    std::ofstream(Output("Old.BRTheme")) << "stale";
    WriteConfiguration(c.Lines);
    Messages.clear();
    EXPECT_EQ(Run(), c.Built) << c.Lines;
    EXPECT_EQ(Messages, std::vector<std::string>{std::string("Cannot Build System Themes!\n") + c.Message}) << c.Lines;
    EXPECT_EQ(fs::exists(Output("Old.BRTheme")), !c.Cleared) << c.Lines;
    EXPECT_EQ(fs::exists(Output("Blue.BRTheme")), c.Built == 1) << c.Lines;
  }
  // Without the file, or without a project theme.
  fs::remove(Folder + "work/Template/Configuration.Txt");
  Messages.clear();
  Run();
  EXPECT_EQ(Messages, std::vector<std::string>{"Cannot Build System Themes!\nCannot find \"configuration.txt\" File - "
                                               "this file is expected to be found next to the project main file"});
  // A valid configuration is put back first, so the missing project theme is the one thing left to
  // report.
  WriteConfiguration("Blue=Main,Graphite,Default\n");
  ThemeManager().SetProjectTheme(nullptr);
  Messages.clear();
  Run();
  EXPECT_EQ(Messages, std::vector<std::string>{"Cannot Build System Themes!\nProject theme is set to Nil!"});
}


TEST_F(ThemePackagerTest, TheBuiltStylesKeepTheTemplatesReferencesToTheThemesColoursAndFonts) {
  WriteConfiguration("Blue=Main,Graphite,Default\n");
  auto *edit = dynamic_cast<controls::TBRControl *>(Root->FindComponent("Plain"));
  ASSERT_NE(edit, nullptr);
  auto &list = edit->GetStyleItem("")->Properties();
  // These lines replace the fixed colour from SetUp with references to theme slots. The edit named
  // Plain is used because it is the one in the Default zone.
  list.AssignLines({"Color=#Theme#Colors.Color5", "BorderColor=#Theme#Colors.Color4"});
  list.FontPart()->AssignLines({"Name=#Theme#Fonts.Font1Name", "Color=#Theme#Colors.Color0.1"});
  EXPECT_EQ(Run(), 1);
  TDesignTheme blue(Output("Blue.BRTheme"), true);
  TControlStyleItem *item = blue.Styles().FindStyle("TextEdit", "Default", false, "");
  ASSERT_NE(item, nullptr);
  // RawValue gives the stored text without resolving it. Had the builder written resolved colours,
  // a number would stand here and the style would no longer follow its theme.
  EXPECT_EQ(item->Properties().RawValue("Color"), "#Theme#Colors.Color5");
  EXPECT_EQ(item->Properties().RawValue("BorderColor"), "#Theme#Colors.Color4");
  EXPECT_EQ(item->Properties().FontPart()->RawValue("Name"), "#Theme#Fonts.Font1Name");
  EXPECT_EQ(item->Properties().FontPart()->RawValue("Color"), "#Theme#Colors.Color0.1");
  // And so they read in each theme's own colours.
  EXPECT_EQ(item->Properties().GetValue("Color"), std::to_string(blue.Colors().GetColor(5)));
}

} // namespace
} // namespace bravel::themes::gui
