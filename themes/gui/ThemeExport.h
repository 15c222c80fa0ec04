// The export of a theme chosen from the environment: the file the user
// picks for it, and the package written there. Main thread.
#pragma once

#include <string>

class QWidget;

namespace bravel::themes {
class TDesignTheme;
}

namespace bravel::themes::gui {

// The export file of a theme: proposed as the theme file's name without its
// extension (the theme's name for a theme without a file), the suffix and
// ".BRTheme", in the last export folder; a name without an extension gets
// ".BRTheme". True when the user chose one (its folder is remembered); the
// file name is set only then.
bool ChooseExportFileName(TDesignTheme &theme, std::string &fileName, const std::string &suffix,
                          QWidget *parent = nullptr);

// "Export Current Theme...": the current theme packed into the file the
// user chooses. False when there is no current theme or nothing was chosen;
// a failure to write is shown.
bool ExportCurrentTheme(QWidget *parent = nullptr);

} // namespace bravel::themes::gui
