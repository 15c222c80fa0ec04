// The looks of the standard controls over their fill and border: captions,
// glyphs, arrows, list rows, the Flash placeholder and the timer's icon.
#pragma once

#include <string>

class QPainter;

namespace bravel::controls {
class TBRControl;
}

namespace bravel::controls::gui {

// Paints what the standard control shows over its background, in design
// units with the painter's world transform; false for other controls.
// Main thread.
// With a caption, a button shows that text instead of its own (a calendar
// paints its day cells from a template so).
bool PaintStandardControl(const TBRControl &control, QPainter &painter, const std::string *caption = nullptr);

} // namespace bravel::controls::gui
