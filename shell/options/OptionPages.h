// The option pages of the environment and the open project, and the rules
// they follow that hold without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Qt>

#include "shell/ShortCuts.h"
#include "shell/options/OptionsDialog.h"

namespace bravel::shell::options {

// The page classes. Each page acts on the settings (and the project open
// when it is made) as its comment in the source says.
const TPageClass &EnvironmentOptForm();   // "General"
const TPageClass &IntellisenseOptForm();  // "Code Assist"
const TPageClass &EditorOptForm();        // "Editor Source"
const TPageClass &DisplayOptForm();       // "Editor Display"
const TPageClass &ColorsOptForm();        // "Syntax Color"
const TPageClass &ThemesManagerForm();    // "Themes"
const TPageClass &DebuggerOptForm();      // "Debugger"
const TPageClass &DbgExceptionsForm();    // "Exceptions"
const TPageClass &CompilerOptionsForm();  // "Compiler"
const TPageClass &ServerOptionsForm();    // "Server"
const TPageClass &CustomizeRibbonForm();  // "Customize"
const TPageClass &ApplicationOptionsForm(); // "Application"

// A grid field's number; text that is not a whole number gives the
// fallback.
int NumberOr(const std::string &text, int fallback);

// The editor pages' fields: a whole number (false for any other text), a
// colour as "#RRGGBB" and back (any colour name Qt knows is read; an
// empty text is the desktop's colour).
bool ReadWholeNumber(const std::string &text, int &value);
std::string ColorName(uint32_t rgb);
bool ReadColorName(const std::string &text, uint32_t &rgb);

// The "Code Assist" track bar: positions 1 to 10 of 500 ms.
int DelayPosition(int milliseconds);
int PositionDelay(int position);
// The "Debugger" track bars.
int ToolTipPosition(int milliseconds);   // 0..4 of 250 ms from 500 ms
int ToolTipDelayOf(int position);
int EvaluatePosition(int milliseconds);  // 1..9 of 500 ms from 500 ms
int EvaluateTimeOutOf(int position);

// A search path text split at ";" without empty pieces, and joined back.
std::vector<std::string> SplitPaths(const std::string &text);
std::string JoinPaths(const std::vector<std::string> &paths);

// The shortcut a key press in the shortcut field makes: none for a lone
// modifier and for a letter or digit without a modifier.
TShortCut ShortcutOfKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The compiler's help text as the configuration guide shows it: the
// compiler run by argument vector with "-h" (fpc) or "-?" (any other),
// its output lines trimmed. Empty when it cannot be run.
std::vector<std::string> CompilerGuideLines(const std::string &executable, const std::string &compilerCode);

// The name of the first table of the open project that needs the project's
// own database (one without a service connector), empty when none.
std::string TableNeedingDatabase();

// "Keyboard Shortcuts" for the action; true on OK, when the action takes
// the edited shortcuts.
bool EditActionShortcuts(const std::string &actionName);

} // namespace bravel::shell::options
