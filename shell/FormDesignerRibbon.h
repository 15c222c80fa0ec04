// The form designer's ribbon groups that edit the selected controls: the
// font group, the text alignment, the text, body and border colours, the
// padding and the hyperlink, each following the designer's selection; and
// the theme colour and font editors on the project's design theme.
#pragma once

class QMenu;

#include <string>
#include <vector>

namespace bravel::designers::gui {
class TDesignedFormDesignerFrame;
}

namespace bravel::shell {

// The design surface shown in the current document tab; nullptr when no
// design shows.
designers::gui::TDesignedFormDesignerFrame *ActiveDesignerFrame();

class TRibbonBar;

// The items' handlers, galleries and states on the ribbon, and where the
// theme editors write the project's design theme. Main thread.
void InstallFormDesignerRibbon(TRibbonBar &ribbon);
// The "Widgets" menu of "More Controls": the widgets that may be placed,
// then "Used Packages..." (the packages manager) and "Get Widgets
// Online..." ("Get More Widgets Online..." after widgets), which opens the
// configured address in the desktop's browser; without one it is off.
void FillWidgetsMenu(QMenu &menu);

// The state of one of the items for the active designer's selection; false
// for a name that is none of them.
bool FormDesignerItemState(const std::string &name, bool &enabled, bool &down);
// The names of the items, in the ribbon's order.
const std::vector<std::string> &FormDesignerItemNames();

// "Increase Font Size" (+10) and "Decrease Font Size" (-10): the size
// scaled and rounded half to even; a step up that rounds back to the same
// size adds 1.
int ScaledFontSize(int size, int step);

// The Edit Color Theme and Edit Font Theme commands: the project design
// theme's colour or font part in its editor.
bool CanEditProjectTheme();
void EditColorThemeCommand();
void EditFontThemeCommand();

// The background editor on the open project's application background,
// opened on the named page ("Texture", "Glare", "Image"; else "Fill
// Color"); OK stores the background and announces it. Nothing without a
// project.
void EditBackgroundCommand(const std::string &pageName);

// The Update Style action and the style gallery's "Update NAME": the
// style the first selected control refers to takes its look; on while
// the selected controls share a class and the theme holds that style.
bool CanUpdateStyle();
void UpdateStyleCommand();
// "Remove Style": the selected controls and their children take their style
// items from the current theme again, one designer change.
bool CanRemoveControlStyle();
void RemoveControlStyleCommand();
// "Set As Default": the look of the one selected control (not a band)
// becomes its class's "Default" style in the current theme, the style new
// controls of the class take; the control refers to it, and the project
// keeps the theme.
bool CanSetControlAsDefault();
void SetControlAsDefaultCommand();
// "Clear Effects": the selected controls' image effects removed, one
// designer change.
bool CanClearEffects();
void ClearEffectsCommand();

// "Configure Effects" on the selection (the ribbon's item and the Effect
// Options action): true when it closed with OK; false at once while it is
// open already.
bool CanOpenEffectOptions();
bool EffectOptionsCommand();

} // namespace bravel::shell
