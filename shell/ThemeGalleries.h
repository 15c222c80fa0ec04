// The design ribbon's theme galleries ("Styles", "Colors", "Fonts",
// "Effects") over the installed themes, and the design theme of the open
// project, which the design surfaces draw from.
#pragma once

#include <string>
#include <utility>
#include <vector>

class QMenu;

namespace bravel::project {
class TBRProject;
}
namespace bravel::themes {
class TDesignTheme;
class TTheme;
}

namespace bravel::shell {

class TRibbonBar;

// The four galleries, in the ribbon's order.
enum class TThemeGalleryKind { tgStyles, tgColors, tgFonts, tgEffects };
// The gallery a ribbon item name stands for; false for any other name.
bool ThemeGalleryKindOf(const std::string &itemName, TThemeGalleryKind &kind);

struct TThemeGalleryEntry {
  // The installed theme's name; empty for the project's own theme.
  std::string Theme;
  std::string Caption;
  // 1: a theme the user saved; 0: the others.
  int Group = 0;
  bool Selected = false;
};

// What a gallery lists for the project: in "Styles" the project's own theme
// first, then the default theme, then every other installed theme that is
// not hidden, by name ignoring case; the part galleries list the installed
// themes in the same order. An entry is selected when it is the project's
// theme ("Styles") or the theme the project's part came from.
std::vector<TThemeGalleryEntry> ThemeGalleryEntries(TThemeGalleryKind kind, const project::TBRProject &project);

// A click: the installed theme's whole theme ("Styles"), colours, fonts or
// effects (its effects and styles) go into the project's theme record and
// its design theme, the theme's change is announced and the windows
// redraw. False (nothing changed) for the project's own entry, a theme no
// longer installed, or a project without its design theme.
bool ApplyGalleryTheme(project::TBRProject &project, TThemeGalleryKind kind, const std::string &theme);

// Reset Theme: the project's theme taken again from the installed theme it
// came from (the default theme for a record that names none), after the
// user agreed that custom colours, fonts and styles go; then every form,
// report, page and widget has each control's style applied again (its own
// style, "Default" where the theme has no such style), a closed document
// opened for it and saved and closed again, an open one marked modified.
// An error when that installed theme is gone; false when nothing changed.
bool ResetProjectTheme(project::TBRProject &project);

// The project's design theme: made from the installed theme its record
// names (else the default theme) with the parts its record took from other
// installed themes, and handed to the theme manager as the project theme;
// made when the project view opens and again once the project item has
// opened (its record read), dropped when the view closes. Main thread.
void OpenProjectDesignTheme(project::TBRProject &project);
// Made again from the record, only for the project whose view made it.
void RefreshProjectDesignTheme(project::TBRProject &project);
void CloseProjectDesignTheme(const project::TBRProject &project);
themes::TDesignTheme *ProjectDesignTheme();

// A part of the project's design theme that keeps itself as a component
// stream (styles, effects) travels in the project's record as one setting,
// "Xml": the part's section as XML text. KeepPartXml writes the part into
// its file and puts that setting into settings (replacing one there); for
// a part of plain keys it changes nothing. LoadPartXml gives the part the
// section such settings hold and reads it; false when they hold none.
using TPartSettings = std::vector<std::pair<std::string, std::string>>;
void KeepPartXml(themes::TTheme &part, TPartSettings &settings);
bool LoadPartXml(themes::TTheme &part, const TPartSettings &settings);

// The galleries' fillers on the ribbon, with their 400 ms hover preview.
void InstallThemeGalleries(TRibbonBar &ribbon);

} // namespace bravel::shell
