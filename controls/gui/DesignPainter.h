// Painting a design tree through the canvas: zoom as the world transform,
// children in list order, floating children after, popup parts last,
// selection handles and drop markers on top at their pixel size.
#pragma once

#include "controls/Container.h"
#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Canvas.h"

class QPainter;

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

// Paints a control and, for a container, its children into any canvas in
// design units, with the control's top-left corner at (dx, dy); clipped to
// each control's size when clip. Nothing for a control not shown. For
// thumbnails, style previews and picture export.
void RenderControlTree(const TBRControl &control, windowing::TCanvas &canvas, int dx, int dy, bool clip,
                       const TPaintOptions &options);
// Renders a control's tree into bitmap. Transparent: a 32-bit picture whose
// untouched pixels are fully transparent; otherwise 24-bit. The bitmap keeps
// its size (the container's when empty).
void RenderToBitmap(const TBRControl &control, windowing::TBitmap &bitmap, int dx, int dy, bool clip,
                    bool transparent, const TPaintOptions &options);
// The container (or any control: the designer's image export) at its
// size, transparent, as a PNG file (written aside and renamed). Raises
// rtl::EFCreateError when it cannot be written.
void SaveContainerImage(const TBRControl &container, const std::string &fileName);

// The handle pictures, drawn at their pixel size with the top-left corner
// at (x, y): 8 x 8 squares for positions 1 to 8 (corners and sides, by the
// handle style), the 15 x 15 move handle (9), the 10 x 10 smart tag (10;
// lit when hot, filled while its menu is open).
void DrawHandle(QPainter &painter, int x, int y, uint8_t hotHandle, uint8_t handleStyle, uint8_t position);
// The 16 x 16 drop marker: an arrow toward the side (2 top, 4 left, 5 right,
// 7 bottom); nothing for other sides.
void DrawDropMarker(QPainter &painter, int x, int y, uint8_t side);

} // namespace bravel::controls::gui
