// The environment's own cursors: the query designer's join and field cursors
// and the dock panels' placement cursors, drawn here and registered in the
// screen's cursor table at start-up.
#pragma once

#include <array>

namespace bravel::foundation::gui {

// Numbers in the screen's cursor table; designers ask for them by number.
enum TEnvironmentCursor : int {
  crQueryJoin = 999,
  crQueryFieldSelect = 998,
  crPanelLeft = 997,
  crPanelRight = 996,
  crPanelTop = 995,
  crPanelBottom = 994,
  crPanelFloat = 993,
};

struct TCursorResource {
  int Id;
  const char *Name;
};
inline constexpr std::array<TCursorResource, 7> EnvironmentCursors = {{
    {crQueryJoin, "QUERYJOINCURSOR"},
    {crQueryFieldSelect, "QUERYFIELDSELECT"},
    {crPanelLeft, "PANEL_LEFT"},
    {crPanelRight, "PANEL_RIGHT"},
    {crPanelTop, "PANEL_TOP"},
    {crPanelBottom, "PANEL_BOTTOM"},
    {crPanelFloat, "PANEL_FLOAT"},
}};

// Start-up, main thread, with the GUI application made: draws the seven
// cursors and registers them under their numbers.
void RegisterEnvironmentCursors();

} // namespace bravel::foundation::gui
