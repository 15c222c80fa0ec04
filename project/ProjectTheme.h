// The project theme (the copy of a design theme that a project carries in
// its own record), the least theme manager the project needs, and the code
// navigation history of the project editor.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::project {

class TBRProject;

// One part of a theme: a section name and its own settings (key, value).
struct TSubTheme {
  std::string SectionName;
  std::vector<std::pair<std::string, std::string>> Settings;
};

// The sections of a theme's four parts; "ProjectTheme" + section name holds
// each in a project record.
inline constexpr std::array<const char *, 4> SubThemeSections = {"Colors", "Fonts", "Styles", "Effects"};

// A design theme as the project model sees it: its name, the source date
// text ("dd/mm/yyyy hh:mm:ss.zzz") of the installed theme it was taken from,
// and its four parts.
class TDesignTheme {
public:
  TDesignTheme();
  virtual ~TDesignTheme() = default;
  virtual std::string ThemeName() const { return SourceName; }
  // Copies the source name, date and parts of another theme.
  void AssignTheme(const TDesignTheme &source);

  std::string SourceName;
  std::string SourceDate;
  // The file date of the installed theme (0 for a theme held in a record).
  rtl::TDateTime FileDate = 0;
  std::array<TSubTheme, 4> SubThemes;
};

class TProjectTheme : public TDesignTheme {
public:
  explicit TProjectTheme(TBRProject *project) : Project(project) {}
  std::string ThemeName() const override { return "ProjectTheme"; }
  std::string DisplayName() const;
  // Folder of the project's theme, absolute.
  std::string ThemeFolder() const;
  // The project file's folder + the source name (or the project path when
  // it is empty), with extension ".BRTheme".
  std::string ThemeFileName() const;

  TBRProject *Project;
  bool Updated = false;
};

// The theme manager's part the project uses: the current project theme,
// the default theme, the installed themes and the theme-changed flag. The
// themes library fills FindInstalledTheme; until then no theme is installed.
class TThemeManager {
public:
  TDesignTheme *CurrentProjectTheme = nullptr;
  std::unique_ptr<TDesignTheme> DefaultTheme;
  bool ThemeChanged = false;
  // Makes a project theme look for newer installed versions when it loads.
  bool WatchThemeUpdates = false;
  std::function<const TDesignTheme *(const std::string &name)> FindInstalledTheme;
  void DropProjectTheme(const TDesignTheme *theme) {
    if (CurrentProjectTheme == theme)
      CurrentProjectTheme = nullptr;
  }
};
TThemeManager &ThemeManager();

// A place in a source: the item or file, the side, line and column.
struct TCodeLocation {
  std::string Source;
  bool ServerSide = true;
  int Line = 0;
  int Column = 0;
  std::unique_ptr<TCodeLocation> Clone() const { return std::make_unique<TCodeLocation>(*this); }
  bool operator==(const TCodeLocation &) const = default;
};

struct TNavigationHistoryItem {
  TNavigationHistoryItem(const TCodeLocation &location, uint8_t kind) : Location(location.Clone()), Kind(kind) {}
  std::unique_ptr<TCodeLocation> Location;
  uint8_t Kind = 1;
};

// The code locations jumped from and to, for the back and forward commands.
// Owned by the project editor. Main thread.
class TCodeNavigationHistory {
public:
  // Goes to a location (the code editor installs it); mode 2 and the kind.
  using TGoTo = std::function<void(const TCodeLocation &location, int mode, uint8_t kind)>;
  explicit TCodeNavigationHistory(TGoTo goTo = {}) : FGoTo(std::move(goTo)) {}

  void RecordJump(const TCodeLocation &from, const TCodeLocation &to, uint8_t kind);
  // Null: the last entry of the back list. Shows "Location Stack Empty"
  // when the list is empty.
  void Back(TNavigationHistoryItem *entry = nullptr);
  void Forward(TNavigationHistoryItem *entry = nullptr);

  TNavigationHistoryItem *Current() const { return FCurrent.get(); }
  const std::vector<std::unique_ptr<TNavigationHistoryItem>> &BackList() const { return FBack; }
  const std::vector<std::unique_ptr<TNavigationHistoryItem>> &ForwardList() const { return FForward; }

private:
  void Move(std::vector<std::unique_ptr<TNavigationHistoryItem>> &from,
            std::vector<std::unique_ptr<TNavigationHistoryItem>> &to, TNavigationHistoryItem *entry);

  TGoTo FGoTo;
  std::unique_ptr<TNavigationHistoryItem> FCurrent;
  std::vector<std::unique_ptr<TNavigationHistoryItem>> FBack;
  std::vector<std::unique_ptr<TNavigationHistoryItem>> FForward;
};

} // namespace bravel::project
