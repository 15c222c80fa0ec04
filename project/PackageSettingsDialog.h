// The one export a package's settings dialog library provides. A package
// names it in its settings file ("SettingsDialog"/"DialogFunction", as
// "<library>.so:<export>", the library in the package's "Dll" folder).
#pragma once

extern "C" {
// Shows the package's settings dialog; the answer is the library's own.
typedef int (*TPackageSettingsDialogFunction)(void);
}
