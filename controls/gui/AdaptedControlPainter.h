// The face of an adapted control: the adapter library's picture, or the
// hatched placeholder when there is none.
#pragma once

class QPainter;

namespace bravel::controls {
class TAdaptedControl;
}

namespace bravel::controls::gui {

// Paints the control at its design size with its top-left corner at the
// painter's origin. The library draws into a transparent 32-bit picture at
// that size; when it has no drawing entry point or declines, the
// placeholder is drawn instead (a frame in the parent's background colour
// darkened, around a light grey diagonal-cross hatch on white). True when the library
// drew. Main thread.
bool PaintAdaptedControl(const TAdaptedControl &control, QPainter &painter);

} // namespace bravel::controls::gui
