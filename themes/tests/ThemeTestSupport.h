// What the themes tests share: theme folders of their own, the manager made
// afresh for each test, the announcements and log lines collected, and a
// control that keeps per-state styles.
#pragma once

#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "foundation/ServiceRegistry.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bravel::themes::testing {

// Records what the manager announces and logs.
class ThemeTest : public ::testing::Test, public TThemeEnvironment {
protected:
  void SetUp() override {
    // Has to come before a TFakeControl is made, because its constructor looks up
    // TControlEffectItem by name and dereferences the result.
    RegisterThemeClasses();
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/bravel-themes-XXXXXX";
    Folder = mkdtemp(pattern);
    // Both folder names end in a slash because file names are appended to them directly. Only the
    // top folder exists so far; CopyFixture or the test creates the others.
    SystemFolder = Folder + "/system/";
    UserFolder = Folder + "/user/";
    SetThemeFolders(SystemFolder, UserFolder);
    FreeThemeManager();
    // The fixture registers itself, so the entry must be gone before the fixture is destroyed;
    // TearDown clears it.
    FEnvironment.Register<TThemeEnvironment>(*this);
  }

  void Announce(const TThemeEvent &event) override { Events.push_back(event); }
  void WriteLog(const std::string &line) override { LogLines.push_back(line); }

  void TearDown() override {
    // The manager goes first, while the environment it may announce or log to is still registered.
    FreeThemeManager();
    FEnvironment.Clear();
    // With an error code, remove_all reports a failure instead of throwing, so a leftover folder
    // cannot fail a test.
    std::error_code error;
    std::filesystem::remove_all(Folder, error);
  }

  // A theme that lives in memory, added to the manager.
  TDesignTheme &AddMemoryTheme(const std::string &name, bool hidden = false) {
    auto theme = std::make_unique<TDesignTheme>("", true);
    theme->SetThemeName(name);
    theme->SetHidden(hidden);
    // Taken before the move, since the pointer is empty afterwards. The manager owns the theme, so
    // the reference is good only until the manager drops it or is freed.
    TDesignTheme &result = *theme;
    ThemeManager().AddTheme(std::move(theme));
    return result;
  }

  static void CopyFixture(const std::string &name, const std::string &folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(BRAVEL_TEST_DATA) + "/themes/" + name, folder + name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  static std::string ShippedTheme(const std::string &name) {
    return std::string(BRAVEL_SOURCE_DIR) + "/themes/System/Themes/" + name;
  }

  std::string Folder, SystemFolder, UserFolder;
  foundation::TServiceRegistry FEnvironment;
  std::vector<TThemeEvent> Events;
  std::vector<std::string> LogLines;
};

// A design-time control as far as styles see it.
class TFakeControl : public TThemedControl {
public:
  explicit TFakeControl(std::string className, std::string id = {})
      : Class(std::move(className)), Id(std::move(id)),
        FStyles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem")) {}

  // "Button" with the id "Ok" gives "Button-Ok", and without an id just "Button". Container is put
  // in front unchanged, so it has to bring its own separator, as in "Form:".
  std::string StyleClassName() const override { return Container + Class + (Id.empty() ? "" : "-" + Id); }
  std::vector<std::string> ClassNames() const override { return {Class, "WebControl"}; }
  TControlStyles &Styles() override { return FStyles; }
  std::vector<TThemedControl *> ChildControls() const override { return Children; }
  bool IsSystemControlClass() const override { return System; }
  std::string ShownState() const override { return Shown; }
  void SetShownState(const std::string &state) override { Shown = state; }

  // Asking for a state that is missing adds it. Use FindByState on the list where a test needs to
  // know whether a state exists.
  TStyleItem &State(const std::string &state) {
    TStyleItem *item = FStyles.FindByState(state);
    return item ? *item : *FStyles.AddItem(state);
  }

  std::string Class, Id, Container, Shown;
  bool System = false;
  // These are plain pointers and not owned, so each child has to live as long as the control is
  // used.
  std::vector<TThemedControl *> Children;

private:
  TControlStyles FStyles;
};

} // namespace bravel::themes::testing
