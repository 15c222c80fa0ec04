// The theme manager's operations on the set of theme files: free names,
// copies of a theme with its pictures, importing a theme file, deleting a
// theme. Main thread.
#pragma once

#include "themes/Themes.h"

#include <functional>
#include <memory>
#include <string>

namespace bravel::themes {

// No theme of that name exists (hidden ones included) and the user themes
// folder holds no "<name>.BRTheme".
bool IsThemeNameFree(const std::string &name);
// The name itself when free, else the name followed by 1, 2, ... the first
// that is free.
std::string MakeUniqueThemeName(const std::string &name);

// A copy of the source written to the file with the source's pictures in
// its picture folder, named by its file (the stored theme names are
// dropped) and marked a user theme. A copy in a themes folder is installed
// (added to the manager, Installed true); otherwise the caller owns it.
struct TThemeCopy {
  TDesignTheme *Theme = nullptr;
  bool Installed = false;
  std::unique_ptr<TDesignTheme> Owned;
};
TThemeCopy SaveThemeCopy(TDesignTheme &source, const std::string &fileName, bool notify);

// The answers to "Theme "<name>" already exists. Overwrite?".
enum class TOverwriteAnswer { Cancel, Yes, No };
using TOverwriteQuestion = std::function<TOverwriteAnswer(const std::string &text)>;

// Imports a theme file: a name that is taken asks the question (Cancel:
// nothing happens; Yes: the installed theme takes the file's content; No:
// a user theme under a free name). The installed theme that holds the
// import, or nullptr.
struct TThemeImport {
  TDesignTheme *Theme = nullptr;
  bool Replaced = false;
  bool ProjectUpdated = false;
};
TThemeImport ImportThemeFile(const std::string &fileName, const TOverwriteQuestion &ask);

// Removes the theme from the manager and deletes its file (its picture
// folder stays); with notify the change is announced.
void DeleteTheme(TDesignTheme *theme, bool notify);

// A theme may be deleted when it is a visible user theme other than
// "Default"; renamed when it is a visible user theme.
bool CanDeleteTheme(const TDesignTheme &theme);
bool CanRenameTheme(const TDesignTheme &theme);

} // namespace bravel::themes
