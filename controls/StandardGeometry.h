// The geometry rules of the standard controls as pure functions: borders,
// part layouts, stretched pictures, popup placement, the handles of an
// open drop-down and what dragging them does.
#pragma once

#include "controls/Geometry.h"
#include "controls/HTMLBorder.h"

#include <cstdint>
#include <string>

namespace bravel::controls {

// The rectangle less width on the sides in sides; unchanged for bsNone.
TRect DeflateByBorder(TRect rect, THTMLBorderStyle style, THTMLBorderSides sides, int width);

// The parts of a button editor (pixels): the edit on the left, a square
// button on the right, at most 24 wide.
struct TButtonEditorLayout {
  TRect Edit, Button;
};
TButtonEditorLayout LayoutButtonEditor(int width, int height, THTMLBorderStyle style, THTMLBorderSides sides,
                                       int borderPixels);

// The bar of a progress bar (pixels) and its status text. An inner width of
// 0 has no percentage: no bar and "0%".
struct TProgressLayout {
  TRect Bar;
  std::string Text;
};
TProgressLayout LayoutProgressBar(int width, int height, THTMLBorderStyle style, THTMLBorderSides sides,
                                  int borderPixels, int minPosition, int maxPosition, int position);

enum class TStretchMode : uint8_t { smFitX, smFitY, smFitXY };
// The size an image takes for a proposed size (pixels): a picture of
// pictureWidth x pictureHeight, grown by the border; unstretched it is the
// picture's size, stretched it keeps the picture's proportions along the
// mode's side (a drag of the other side alone switches the side).
void FitPicture(int pictureWidth, int pictureHeight, int borderX, int borderY, bool stretch, TStretchMode mode,
                int currentWidth, int currentHeight, int &newWidth, int &newHeight);

enum class TPopupPosition : uint8_t { ppLeft, ppTop, ppRight, ppBottom };
enum class TDropAlignment : uint8_t { paPopupNear, paPopupCenter, paPopupFar };

// The popup's offset along the side it lies on (internal units): near and
// far edges aligned, or centred; with includesBorder the near or far edge
// is the border's inner edge.
int PopupOffset(TPopupPosition side, TDropAlignment alignment, int controlWidth, int controlHeight, int popupWidth,
                int popupHeight, bool includesBorder, THTMLBorderSides sides, int borderWidth);
// The popup's top-left corner relative to the control (same unit).
TPoint PopupTopLeft(TPopupPosition side, int offset, int controlWidth, int controlHeight, int popupWidth,
                    int popupHeight);

// Handle positions 1 to 8 as bits 1 to 8.
using THandleBits = uint16_t;
// The handles an open floating drop-down offers, and which of them belong
// to the popup.
THandleBits OfferedDropHandles(TPopupPosition side, TDropAlignment alignment);
THandleBits PopupDropHandles(TPopupPosition side);
// Where a popup handle is drawn on the popup rectangle (its own position or
// another); 0 for a handle drawn on the control.
uint8_t PopupHandleDrawnAt(TPopupPosition side, uint8_t position);
// What dragging a handle of an open drop-down to dragged does: the new
// popup and control rectangles, each empty (all zero) when unchanged.
void ComputeDropDragRects(TPopupPosition side, TDropAlignment alignment, uint8_t position, const TRect &dragged,
                          const TRect &popup, const TRect &control, TRect &newPopup, TRect &newControl);

// ---- the drop-down's image-bundle segments
//
// A shaped drop-down's rendered image goes into the image bundle as two
// segments: the button and the popup. They share the edge where the popup
// joins the button, so that the two pieces meet without a gap or overlap.

// The popup segment's image name: "__Drop" before the extension
// ("menu.png" gives "menu__Drop.png"; a name without one gets it at the end).
std::string DropSegmentImageName(const std::string &imageName);
// Whether an image name, without its extension, ends in "__Drop".
bool IsDropSegmentImageName(const std::string &imageName);
// Whether the popup is at least as long as the control along the side it
// joins (width for a popup above or below, height otherwise).
bool PopupCoversJoint(TPopupPosition side, const TRect &control, const TRect &popup);
// The outer rectangles of the two segments: the button's is the outline's
// bounds, the popup's the popup rectangle; along the joint the button's
// edge moves to the popup's when the popup covers the joint, else the
// popup's edge moves to the button's.
void SplitDropSegments(TPopupPosition side, const TRect &outlineBounds, const TRect &control, const TRect &popup,
                       TRect &buttonSegment, TRect &popupSegment);
// Margins kept after the outer rectangle changed: each side less the
// distance its edge moved inwards (more when it moved outwards), never
// below 0. Left, Top, Right, Bottom.
TRect AdjustSegmentMargins(const TRect &margins, const TRect &oldOuter, const TRect &newOuter);
// Whether the bundle draws the segment piece of the given type and kind
// (the bundle's numbering): a popup that covers the joint leaves out the
// one piece of the button that lies along the joint.
bool DropSegmentPieceDrawn(TPopupPosition side, bool popupCoversJoint, int type, int kind);

} // namespace bravel::controls
