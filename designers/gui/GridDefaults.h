// The grid options every form designer starts with: the environment's
// designer options, set by the options dialog and the start-up.
#pragma once

namespace bravel::designers::gui {

struct TGridDefaults {
  bool SnapToGrid = false;
  int GridX = 8;
  int GridY = 8;
  int KeepAway = 6;
  int Threshold = 15;
};

// Designers made from now on take the values; with existing, so do the
// designers there are. Main thread only.
void SetGridDefaults(const TGridDefaults &grid, bool existing);
const TGridDefaults &GridDefaults();

} // namespace bravel::designers::gui
