// The process-wide behaviours that let design surfaces live inside the
// environment's own windows: one application event filter (installed by
// the program's start-up) keeps the clipboard and undo keys for edit
// boxes, and the "Designer." verbs act on the designer in front.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
#include <string>
#include <vector>

class QObject;
class QEvent;

namespace bravel::designers::gui {

class TDCFormDesigner;

// Installs the application event filter once; its uninstall removes it.
foundation::TStartupStep DesignerHooksStep();
bool DesignerHooksInstalled();
// Whether the filter leaves a shortcut key to the widget it is pressed
// in: Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z in an edit box, an editable combo
// box, a spin box or a text editor (not a design surface).
bool KeepsEditKey(QObject *watched, QEvent *event);

// The designer in front: the first active designer whose form shows in the
// active window, else the first whose form shows at all; nullptr when none.
TDCFormDesigner *GetActiveDesigner();

// The designer verbs ("Designer.AlignLeftEdges", ...), in their order;
// each is enabled while GetActiveDesigner finds a designer
// ("Designer.ChangeLockControls" is checked while LockAll is set).
const std::vector<std::string> &DesignerVerbNames();
bool DesignerVerbEnabled(const std::string &name, bool *checked = nullptr);
// Runs the verb on the active designer; false when it is unknown or off.
bool ExecuteDesignerVerb(const std::string &name);

} // namespace bravel::designers::gui
