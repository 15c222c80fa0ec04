// Painting a design tree through the canvas: zoom as the world transform,
// children in list order, floating children after, popup parts last,
// selection handles and drop markers on top at their pixel size.
#pragma once

#include "controls/Container.h"
#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Canvas.h"

namespace bravel::controls::gui {

struct TPaintOptions {
  // The designer's option that frames every control's bounds.
  bool ShowBoundingRect = true;
  // Painting for an image or print-out: no selection decorations, and
  // opacity ignored.
  bool Offscreen = false;
  // Fills the window's area first; clNone leaves it as it is.
  windowing::TColor Background = windowing::RGBColor(255, 255, 255);
};

// Paints the window's design tree into the canvas in window pixels. Main
// thread.
void PaintDesign(const TBRWinContainer &window, windowing::TCanvas &canvas, const TPaintOptions &options);
// The window's design at its zoomed size in a 32-bit image.
windowing::TBitmap RenderDesign(const TBRWinContainer &window, const TPaintOptions &options);

} // namespace bravel::controls::gui
