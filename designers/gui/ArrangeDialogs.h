// The align and size dialogs of the form designer: each answers the codes
// of designers/DesignGeometry.h for the two directions when confirmed.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace bravel::designers::gui {

// "Alignment": horizontal and vertical choices (no change, sides, centres,
// space equally, centre in window); false when cancelled.
bool ShowAlignDialog(QWidget *parent, int &horz, int &vert);
// "Size": width and height choices (no change -1, shrink to smallest -2,
// grow to largest -3, or a size above 0); false when cancelled.
bool ShowSizeDialog(QWidget *parent, int &widthCode, int &heightCode);
// "Edit Tab Order": the names in their tab order, moved up and down in the
// list; false when cancelled.
bool ShowTabOrderDialog(QWidget *parent, std::vector<std::string> &names);

} // namespace bravel::designers::gui
