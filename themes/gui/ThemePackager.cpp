/*
 * Turns the configurations listed beside a project's main file into theme files, using the open
 * project's theme as the workbench. BuildSystemThemes drives the run: it loads the configurations,
 * clears the output folder and calls BuildTheme for each entry. BuildTheme resets the project
 * theme, takes colours and fonts from two named themes, saves styles from the controls of a
 * template form and writes a copy. ProjectFile must be known before the output folder is used,
 * because the folder's path is derived from it. Failures travel as exceptions to
 * BuildSystemThemes, which reports them.
 */
#include "themes/gui/ThemePackager.h"

#include "foundation/ServiceRegistry.h"
#include "themes/gui/WebThemedControl.h"

#include "controls/Band.h"
#include "controls/Control.h"
#include "controls/DropDown.h"
#include "controls/TextControls.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "themes/ThemeCatalog.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace bravel::themes::gui {

namespace fs = std::filesystem;
using controls::TBRControl;

namespace {

// Gives one value more than there are commas, each trimmed: "a, b" gives two, "a,b," gives three
// with the last empty, and an empty text gives one empty value. Create relies on this count.
std::vector<std::string> SplitValues(const std::string &value) {
  std::vector<std::string> values;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    values.push_back(rtl::Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos)
      return values;
    start = comma + 1;
  }
}

// The left edge of a control on the band: its own plus its parents'.
int LeftOnBand(TBRControl &control) {
  int left = control.Left();
  // The walk ends at the nearest band, whose own position is not added, or at a parent that is not
  // a TBRControl. A control at 20 inside a panel at 500 gives 520.
  for (auto *parent = dynamic_cast<TBRControl *>(control.DesignParent());
       parent && !dynamic_cast<controls::TWebBand *>(parent); parent = dynamic_cast<TBRControl *>(parent->DesignParent()))
    left += parent->Left();
  return left;
}

// Every control below the band that is not a band, each before its
// children.
void CollectTemplateControls(TBRControl &parent, std::vector<TBRControl *> &controls) {
  const auto *list = dynamic_cast<const controls::TControlList *>(&parent);
  if (!list)
    return;
  for (TBRControl *child : list->Children()) {
    // Skipping a nested band also skips everything inside it, because the recursion is not
    // entered.
    if (!child || dynamic_cast<controls::TWebBand *>(child))
      continue;
    controls.push_back(child);
    CollectTemplateControls(*child, controls);
  }
}

// The wait window around one step, hidden also when the step raises.
class TWaitMessage {
public:
  TWaitMessage(const TThemePackager &packager, const std::string &text) : FPackager(packager) {
    // The answer is kept so that the destructor can hand it back to HideWait. Without a ShowWait
    // callback the window counts as not shown.
    FShown = packager.ShowWait ? packager.ShowWait(text) : false;
  }
  ~TWaitMessage() {
    if (FPackager.HideWait)
      FPackager.HideWait(FShown);
  }

private:
  const TThemePackager &FPackager;
  bool FShown = false;
};

} // namespace

// The values come in the order template, colour theme, font theme: "FormA, Blue, Plain" gives
// Template "FormA", ColorThemeName "Blue" and FontThemeName "Plain".
TThemeConfiguration TThemeConfiguration::Create(const std::string &name, const std::string &value) {
  const std::vector<std::string> values = SplitValues(value);
  if (values.size() != 3)
    throw rtl::Exception("Invalidad Configuration : \"" + name + "\"");
  return {name, values[0], values[1], values[2]};
}

std::vector<TThemeConfiguration> ParseThemeConfigurations(const std::string &text) {
  std::vector<TThemeConfiguration> configurations;
  std::istringstream in(text);
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    line = rtl::Trim(line);
    if (line.empty() || line[0] == ';')
      continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // Any header sets the flag anew, so another section's header ends this one and a second
      // header with the same name resumes it. A header without "]" counts as another section.
      inSection =
          close != std::string::npos && rtl::SameText(rtl::Trim(line.substr(1, close - 1)), "Theme Configurations");
      continue;
    }
    if (!inSection)
      continue;
    // Only the first "=" separates, so later ones belong to the value. A line without "=" becomes
    // a name with an empty value, which splits into one value and makes Create raise, ending the
    // whole parse.
    const size_t equals = line.find('=');
    const std::string name = rtl::Trim(line.substr(0, equals));
    configurations.push_back(
        TThemeConfiguration::Create(name, equals == std::string::npos ? std::string() : line.substr(equals + 1)));
  }
  return configurations;
}

// The order of the tests matters. Left 300 with width 150 ends at 450 and is "Default"; left 400
// with width 100 ends at exactly 500 and gets no style; a drop-down at 1200 is "Simple", because
// that test comes before the drop-down one.
std::string TemplateZoneStyle(int left, int width, bool dropDown) {
  if (left + width < 500)
    return "Default";
  if (left > 1000)
    return "Simple";
  if (dropDown && left > 500)
    return "PopupContainer";
  return {};
}

std::string TemplateStyleName(TBRControl &control) {
  // A composite's part is judged by its owner's position, width and class, so all parts of one
  // composite fall into the same zone.
  TBRControl *owner = control.IsCompositePart() ? control.GetOwnerControl() : nullptr;
  TBRControl &placed = owner ? *owner : control;
  const bool dropDown = dynamic_cast<controls::TCustomDropDown *>(&placed) != nullptr;
  const std::string zone = TemplateZoneStyle(LeftOnBand(placed), placed.Width(), dropDown);
  // Only a label that is not a composite's part goes on to use its caption; the others take the
  // plain zone name.
  if (zone.empty() || owner || !dynamic_cast<controls::TWebLabel *>(&control))
    return zone;
  // A label "Title" at left 100 and width 80 is saved as "Title"; the same label at left 1100 is
  // saved as "Title Simple".
  const std::string &caption = control.Caption();
  return zone == "Default" ? caption : caption + " " + zone;
}


TThemePackager::TThemePackager() {
  ShowInformation = [](const std::string &text) { foundation::gui::ShowInformation(text); };
  ShowWait = [](const std::string &text) { return foundation::gui::ShowWaitMessage(text, true, false); };
  // Hides only a window that ShowWait reported as shown.
  HideWait = [](bool shown) {
    if (shown)
      foundation::gui::HideWaitMessage(true, true);
  };
}

int TThemePackager::BuildSystemThemes() {
  int built = 0;
  try {
    LoadConfigurations();
    // Comes after loading, so a missing or malformed configuration file raises before any earlier
    // output is removed.
    ClearOutputFolder();
    for (const TThemeConfiguration &configuration : Configurations) {
      BuildTheme(configuration);
      // Counted only once BuildTheme has returned: a failure in the third configuration gives 2.
      ++built;
    }
  } catch (const std::exception &error) {
    // Themes built before the failure stay in the output folder.
    ShowInformation(std::string("Cannot Build System Themes!\n") + error.what());
    return built;
  }
  ShowInformation("Successfully created " + std::to_string(Configurations.size()) + " System Themes.");
  return built;
}

void TThemePackager::LoadConfigurations() {
  // A ProjectFile set by the caller wins; the project manager is asked only when it is empty.
  if (ProjectFile.empty()) {
    project::TProjectManager *manager = project::ProjectManager();
    if (manager && manager->GetProject())
      ProjectFile = manager->GetProject()->FileName;
  }
  if (ProjectFile.empty())
    throw rtl::Exception("No project open!");
  const fs::path file = fs::path(ProjectFile).parent_path() / "Configuration.Txt";
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw rtl::Exception("Cannot find \"configuration.txt\" File - this file is expected to be found next to the "
                         "project main file");
  std::ostringstream text;
  text << in.rdbuf();
  // The whole text is parsed before the first entry is appended, so a malformed line adds nothing
  // to Configurations.
  for (TThemeConfiguration &configuration : ParseThemeConfigurations(text.str()))
    Configurations.push_back(std::move(configuration));
}

// For a main file "/work/site/Main.prj" the result is "/work/RunTimeObjects". ProjectFile has to
// be set first.
std::string TThemePackager::OutputFolder() const {
  return (fs::path(ProjectFile).parent_path().parent_path() / "RunTimeObjects").string();
}

void TThemePackager::ClearOutputFolder() {
  const fs::path folder = OutputFolder();
  // The iterator below raises on a folder that does not exist, so it is created first.
  fs::create_directories(folder);
  // Only the top level is cleared and subfolders stay. For a symbolic link the link itself is
  // removed, not its target.
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() || entry.is_symlink())
      fs::remove(entry.path());
}

void TThemePackager::BuildTheme(const TThemeConfiguration &configuration) {
  const std::string &name = configuration.ThemeName;
  const TWaitMessage wait(*this, "Creating \"" + name + "\"...");
  TThemeManager &manager = ThemeManager();
  TDesignTheme *project = manager.ProjectTheme();
  if (!project)
    throw rtl::Exception("Project theme is set to Nil!");
  {
    // Each build starts by assigning a new theme that has been given only a name, so that the
    // previous configuration's content is not the starting point.
    TDesignTheme empty("", true);
    empty.SetThemeName(name);
    project->AssignTheme(empty, false, false);
  }
  TDesignTheme *colors = manager.FindTheme(configuration.ColorThemeName, true);
  if (!colors)
    throw rtl::Exception("Cannot locate the theme containing the color scheme \"" + configuration.ColorThemeName +
                         "\" referenced by \"" + name + "\"");
  project->Colors().Assign(colors->Colors());
  TDesignTheme *fonts = manager.FindTheme(configuration.FontThemeName, true);
  if (!fonts)
    throw rtl::Exception("Cannot locate the theme containing the font set \"" + configuration.FontThemeName +
                         "\" referenced by \"" + name + "\"");
  project->Fonts().Assign(fonts->Fonts());

  TThemeTemplate form;
  TThemeTemplateOpener *opener = foundation::FindService<TThemeTemplateOpener>();
  // A missing opener service, a form that cannot be opened and a form without a band all end in
  // the same message. The opener is tested first because the call goes through it.
  if (!opener || !opener->OpenTemplate(configuration.Template, form) || !form.Band)
    throw rtl::Exception("Cannot locate template \"" + configuration.Template + "\" referenced by \"" + name + "\"");
  // Closes the form on normal return and on an exception alike. It is declared before the control
  // list, whose raw pointers lead into the form, so the form stays open until they are no longer
  // used.
  struct TClose {
    TThemeTemplate &Form;
    ~TClose() {
      if (Form.Close)
        Form.Close();
    }
  } close{form};

  TStyleTheme &styles = project->Styles();
  if (form.BandControl) {
    // The band's look is the one every control class falls back to.
    TWebThemedControl band(*form.BandControl, "WebControl");
    styles.SaveControlTreeAsStyle(band, "Default", false);
  }
  std::vector<TBRControl *> controls;
  // The list is complete before the first style is saved, and parents come before their children,
  // so styles are saved in that order.
  CollectTemplateControls(*form.Band, controls);
  for (TBRControl *control : controls) {
    const std::string style = TemplateStyleName(*control);
    // An empty name means the control lies outside the zones that give a style.
    if (style.empty())
      continue;
    const TWaitMessage step(*this, "Creating \"" + name + " : " + control->Name() + "\" ...");
    TWebThemedControl themed(*control);
    styles.SaveControlTreeAsStyle(themed, style, true);
  }

  {
    // The copy is written with its pictures; outside a themes folder it is
    // freed here. It keeps its name, and its colours and fonts theirs, as
    // an installed theme does: a project records the names of the sets it
    // takes.
    TThemeCopy copy = SaveThemeCopy(*project, (fs::path(OutputFolder()) / (name + ".BRTheme")).string(), false);
    // The names have to be set before Save for the file to carry them.
    copy.Theme->SetThemeName(name);
    copy.Theme->Colors().SetThemeName(name);
    copy.Theme->Fonts().SetThemeName(name);
    copy.Theme->Save();
  }

  // Once the file is written, the project theme is replaced by one holding just the name, colours
  // and fonts, without the styles gathered from the template.
  TDesignTheme kept("", true);
  kept.SetThemeName(name);
  kept.Colors().Assign(project->Colors());
  kept.Fonts().Assign(project->Fonts());
  project->AssignTheme(kept, false, false);
}

} // namespace bravel::themes::gui
