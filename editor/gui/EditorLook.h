// The editor settings on the controls: every code view (a control that
// accepts the global look) follows the process's editor settings, those
// open now when they change and new ones when they get their text.
#pragma once

#include "editor/EditorSettings.h"

class QFont;

namespace bravel::editor::gui {

class TBRMemo;

// Puts the settings on one control: tabs, indenting, font and colours,
// the line numbers, gutter and right margin, and the highlighting styles
// (the alternate set in a browser code view).
void ApplyEditorSettings(TBRMemo &memo, const TEasyEditSettings &settings);
// The font the settings give: the editor's own font where they name none.
QFont EditorFont(const TEasyEditSettings &settings);
// Every control that accepts the global look takes the process's settings.
void ApplyEditorSettingsToViews();

} // namespace bravel::editor::gui
