// Geometry rules of the standard controls.
#include "controls/StandardGeometry.h"

#include <cmath>

namespace bravel::controls {

namespace {

// Works out where the parts of the standard controls go, from plain numbers and rectangles,
// keeping no state between calls. The two layout functions take the border off through
// DeflateByBorder and divide what is left. For a drop-down, PopupOffset gives the place along the
// joint and PopupTopLeft turns it into a corner; the handle functions say which handles exist,
// where they are drawn and what a drag changes; the segment functions cut the picture at the
// joint. Handle sets are masks with position p in bit p, so position 8 needs more than one byte.
constexpr THandleBits Bits(std::initializer_list<int> positions) {
  THandleBits bits = 0;
  for (int p : positions)
    bits |= THandleBits(1u << p);
  return bits;
}

bool Has(THandleBits bits, int position) { return bits >> position & 1; }

} // namespace

TRect DeflateByBorder(TRect rect, THTMLBorderStyle style, THTMLBorderSides sides, int width) {
  // The style wins over the side set: with bsNone the sides and the width are ignored.
  if (style == THTMLBorderStyle::bsNone)
    return rect;
  if (sides & bsLeft)
    rect.Left += width;
  if (sides & bsTop)
    rect.Top += width;
  if (sides & bsRight)
    rect.Right -= width;
  if (sides & bsBottom)
    rect.Bottom -= width;
  return rect;
}

TButtonEditorLayout LayoutButtonEditor(int width, int height, THTMLBorderStyle style, THTMLBorderSides sides,
                                       int borderPixels) {
  const TRect r = DeflateByBorder(TRect{0, 0, width, height}, style, sides, borderPixels);
  const int h = RectHeight(r);
  // The button is as wide as it is high up to 24, then only grows in height. A 100 by 20 editor
  // with a 1 pixel border all round has an inner height of 18, so the button is 18 wide at x 81
  // and the edit gets the 80 pixels from x 1.
  const int w = std::min(h, 24);
  TButtonEditorLayout layout;
  layout.Button = BoundsRect(r.Right - w, r.Top, w, h);
  layout.Edit = BoundsRect(r.Left, r.Top, r.Right - w - r.Left, h);
  return layout;
}

TProgressLayout LayoutProgressBar(int width, int height, THTMLBorderStyle, THTMLBorderSides sides, int borderPixels,
                                  int minPosition, int maxPosition, int position) {
  // The bar's border counts on its sides whatever the style.
  const TRect r = DeflateByBorder(TRect{0, 0, width, height}, THTMLBorderStyle::bsSingle, sides, borderPixels);
  const int w = RectWidth(r);
  TProgressLayout layout;
  // Leaves early because the percentage below divides by w.
  if (w <= 0) {
    layout.Bar = BoundsRect(r.Left, r.Top, 0, RectHeight(r));
    layout.Text = "0%";
    return layout;
  }
  int d;
  // An empty or reversed range has no meaningful fraction, so the bar is drawn half full. The
  // operands are widened to 64 bits because the difference of two ints can overflow an int.
  if (minPosition < maxPosition)
    d = int(std::lround(double(int64_t(position) - minPosition) / double(int64_t(maxPosition) - minPosition) * w));
  else
    d = w / 2;
  layout.Bar = BoundsRect(r.Left, r.Top, d, RectHeight(r));
  // The text comes from the rounded bar width, not from the position, so it matches what is drawn.
  // Position 50 of 0 to 200 in 98 pixels gives 24.5, rounded to 25, and 25 of 98 shows as "26%"
  // although the position is at 25%.
  layout.Text = std::to_string(std::lround(double(d) * 100 / w)) + "%";
  return layout;
}

void FitPicture(int pictureWidth, int pictureHeight, int borderX, int borderY, bool stretch, TStretchMode mode,
                int currentWidth, int currentHeight, int &newWidth, int &newHeight) {
  // Without a picture size there are no proportions to keep, so the proposed size stands as the
  // caller passed it in newWidth and newHeight.
  if (pictureWidth == 0 || pictureHeight == 0)
    return;
  const double a = pictureWidth + borderX, b = pictureHeight + borderY;
  if (!stretch) {
    newWidth = int(a);
    newHeight = int(b);
    return;
  }
  // When only the side that the mode would compute has changed, the mode flips so that the drag
  // takes effect. A 100 by 50 picture without border, shown at that size in smFitX and dragged to
  // a height of 80, becomes 160 by 80; without the flip the height would spring back to 50.
  if (mode == TStretchMode::smFitX && newWidth == currentWidth && newHeight != currentHeight)
    mode = TStretchMode::smFitY;
  else if (mode == TStretchMode::smFitY && newWidth != currentWidth && newHeight == currentHeight)
    mode = TStretchMode::smFitX;
  switch (mode) {
  case TStretchMode::smFitX:
    newHeight = int(std::lround(newWidth * b / a));
    break;
  case TStretchMode::smFitY:
    newWidth = int(std::lround(newHeight * a / b));
    break;
  // Both proposed sides are kept, so the proportions may be lost.
  case TStretchMode::smFitXY:
    break;
  }
}

int PopupOffset(TPopupPosition side, TDropAlignment alignment, int controlWidth, int controlHeight, int popupWidth,
                int popupHeight, bool includesBorder, THTMLBorderSides sides, int borderWidth) {
  // A popup above or below slides horizontally and is measured by widths; one at the left or right
  // slides vertically and is measured by heights.
  const bool horizontal = side == TPopupPosition::ppTop || side == TPopupPosition::ppBottom;
  const int length = horizontal ? controlWidth : controlHeight;
  const int popupLength = horizontal ? popupWidth : popupHeight;
  const THTMLBorderSides nearSide = horizontal ? bsLeft : bsTop;
  const THTMLBorderSides farSide = horizontal ? bsRight : bsBottom;
  switch (alignment) {
  case TDropAlignment::paPopupCenter:
    // Centring ignores the border, and the result is negative when the popup is the longer one:
    // 100 against 160 gives -30.
    return (length - popupLength) / 2;
  case TDropAlignment::paPopupFar:
    // With a control of 100, a popup of 60 and a far border of 2 the offset is 38, which puts the
    // popup's far end at 98, the inner edge of the border.
    return length - popupLength - (includesBorder && (sides & farSide) ? borderWidth : 0);
  case TDropAlignment::paPopupNear:
    return includesBorder && (sides & nearSide) ? borderWidth : 0;
  }
  return 0;
}

TPoint PopupTopLeft(TPopupPosition side, int offset, int controlWidth, int controlHeight, int popupWidth,
                    int popupHeight) {
  // The offset goes on the axis along the joint; the other coordinate puts the popup flush against
  // the control's outside.
  switch (side) {
  case TPopupPosition::ppLeft:
    return TPoint{-popupWidth, offset};
  case TPopupPosition::ppTop:
    return TPoint{offset, -popupHeight};
  case TPopupPosition::ppRight:
    return TPoint{controlWidth, offset};
  case TPopupPosition::ppBottom:
    return TPoint{offset, controlHeight};
  }
  return TPoint{};
}

THandleBits OfferedDropHandles(TPopupPosition side, TDropAlignment alignment) {
  // For near alignment the handles at the joint's near end are left out; centred and far alignment
  // offer the same set.
  const bool notNear = alignment != TDropAlignment::paPopupNear;
  switch (side) {
  case TPopupPosition::ppLeft:
    return Bits({4, 5, 6, 7, 8}) | (notNear ? Bits({1, 2}) : 0);
  case TPopupPosition::ppTop:
    return Bits({2, 3, 5, 7, 8}) | (notNear ? Bits({1, 4}) : 0);
  case TPopupPosition::ppRight:
    return Bits({5, 7, 8}) | (notNear ? Bits({2, 3}) : 0);
  case TPopupPosition::ppBottom:
    return Bits({5, 7, 8}) | (notNear ? Bits({4, 6}) : 0);
  }
  return 0;
}

THandleBits PopupDropHandles(TPopupPosition side) {
  switch (side) {
  case TPopupPosition::ppLeft:
    return Bits({1, 2, 4, 6, 7});
  case TPopupPosition::ppTop:
    return Bits({1, 2, 3, 4, 5});
  case TPopupPosition::ppRight:
    return Bits({2, 3, 5, 7, 8});
  case TPopupPosition::ppBottom:
    return Bits({4, 5, 6, 7, 8});
  }
  return 0;
}

uint8_t PopupHandleDrawnAt(TPopupPosition side, uint8_t position) {
  if (!Has(PopupDropHandles(side), position))
    return 0;
  // Handles on the far corner of the joint move to the popup's corner.
  static constexpr uint8_t Moved[4][2][2] = {
      {{2, 3}, {7, 8}}, {{4, 6}, {5, 8}}, {{2, 1}, {7, 6}}, {{4, 1}, {5, 3}}};
  // The table rows follow the declaration order of TPopupPosition. For ppLeft, handle 2 is drawn
  // at 3 and handle 7 at 8, the popup's corners next to the control; handles without an entry stay
  // at their own position.
  for (const auto &[from, to] : Moved[int(side)])
    if (position == from)
      return to;
  return position;
}

namespace {

// The handles of the popup's frame on each side (1 top-left .. 8
// bottom-right): the outer edge's middle, the corners at the joint's near
// and far ends, and the handles beside the joint's near and far ends.
struct TSideHandles {
  uint8_t Outer, NearCorner, FarCorner, NearEdge, FarEdge;
};
// Indexed by int(side), so the rows must stay in the order ppLeft, ppTop, ppRight, ppBottom.
constexpr TSideHandles SideHandles[4] = {{4, 1, 6, 2, 7}, {2, 1, 3, 4, 5}, {5, 3, 8, 2, 7}, {7, 6, 8, 4, 5}};

// r with the edges that handle position moves taken from moved.
TRect MoveHandleEdges(TRect r, uint8_t position, const TRect &moved) {
  // Each corner position appears in two of these tests and moves two edges; a middle position
  // appears in one. Position 1 takes Left and Top, position 4 only Left.
  if (position == 1 || position == 4 || position == 6)
    r.Left = moved.Left;
  if (position == 1 || position == 2 || position == 3)
    r.Top = moved.Top;
  if (position == 3 || position == 5 || position == 8)
    r.Right = moved.Right;
  if (position == 6 || position == 7 || position == 8)
    r.Bottom = moved.Bottom;
  return r;
}

} // namespace

void ComputeDropDragRects(TPopupPosition side, TDropAlignment alignment, uint8_t position, const TRect &d,
                          const TRect &p, const TRect &c, TRect &newPopup, TRect &newControl) {
  const bool nearAligned = alignment == TDropAlignment::paPopupNear;
  const bool farAligned = alignment == TDropAlignment::paPopupFar;
  const TSideHandles &handles = SideHandles[int(side)];
  // Both results are cleared before the inputs are read, so the caller must not pass the same
  // object as an input and a result.
  newPopup = TRect{};
  newControl = TRect{};
  // A handle beside the joint's aligned end does nothing: that end stays
  // with the control.
  if (position == handles.Outer || position == handles.NearCorner || position == handles.FarCorner ||
      (position == handles.NearEdge && !nearAligned) || (position == handles.FarEdge && !farAligned))
    newPopup = MoveHandleEdges(p, position, d);
  // A joint corner at the aligned end takes the control's end along.
  const bool nearMoves = position == handles.NearCorner && nearAligned;
  // With centred alignment neither corner qualifies, so a drag then never changes the control.
  if (!nearMoves && !(position == handles.FarCorner && farAligned))
    return;
  // Only the control's edge along the joint follows. For a near-aligned popup below, dragging
  // handle 6 moves the popup's Left and Bottom but just the control's Left.
  newControl = c;
  const bool horizontal = side == TPopupPosition::ppTop || side == TPopupPosition::ppBottom;
  if (horizontal && nearMoves)
    newControl.Left = d.Left;
  else if (horizontal)
    newControl.Right = d.Right;
  else if (nearMoves)
    newControl.Top = d.Top;
  else
    newControl.Bottom = d.Bottom;
}

// ---- the drop-down's image-bundle segments

namespace {
constexpr const char *DropSuffix = "__Drop";

// The position of the extension's dot in the file part, or npos.
size_t ExtensionDot(const std::string &name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "icons.v2/menu" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string::npos;
  return dot;
}
} // namespace

std::string DropSegmentImageName(const std::string &imageName) {
  const size_t dot = ExtensionDot(imageName);
  if (dot == std::string::npos)
    return imageName + DropSuffix;
  return imageName.substr(0, dot) + DropSuffix + imageName.substr(dot);
}

bool IsDropSegmentImageName(const std::string &imageName) {
  const size_t dot = ExtensionDot(imageName);
  const std::string stem = dot == std::string::npos ? imageName : imageName.substr(0, dot);
  const std::string suffix = DropSuffix;
  // The size test must come first, because a stem shorter than the suffix would make the
  // subtraction wrap around.
  return stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool PopupCoversJoint(TPopupPosition side, const TRect &control, const TRect &popup) {
  switch (side) {
  case TPopupPosition::ppTop:
  case TPopupPosition::ppBottom:
    // Equal lengths count as covering.
    return RectWidth(popup) >= RectWidth(control);
  case TPopupPosition::ppLeft:
  case TPopupPosition::ppRight:
    return RectHeight(popup) >= RectHeight(control);
  }
  return false;
}

void SplitDropSegments(TPopupPosition side, const TRect &outlineBounds, const TRect &control, const TRect &popup,
                       TRect &buttonSegment, TRect &popupSegment) {
  buttonSegment = outlineBounds;
  popupSegment = popup;
  const bool covers = PopupCoversJoint(side, control, popup);
  // The button's edge at the joint and the popup's edge facing it.
  int *buttonEdge = nullptr, *popupEdge = nullptr;
  // The pointers start out null and are written through after the switch, so a new side needs a
  // case here.
  switch (side) {
  case TPopupPosition::ppLeft:
    buttonEdge = &buttonSegment.Left, popupEdge = &popupSegment.Right;
    break;
  case TPopupPosition::ppTop:
    buttonEdge = &buttonSegment.Top, popupEdge = &popupSegment.Bottom;
    break;
  case TPopupPosition::ppRight:
    buttonEdge = &buttonSegment.Right, popupEdge = &popupSegment.Left;
    break;
  case TPopupPosition::ppBottom:
    buttonEdge = &buttonSegment.Bottom, popupEdge = &popupSegment.Top;
    break;
  }
  // With a button bottom at 20 and a popup top at 22, a covering popup stretches the button to 22,
  // while a shorter one has its own top moved to 20. Either way both segments end on the same
  // line.
  if (covers)
    *buttonEdge = *popupEdge;
  else
    *popupEdge = *buttonEdge;
}

TRect AdjustSegmentMargins(const TRect &margins, const TRect &oldOuter, const TRect &newOuter) {
  const auto keep = [](int value) { return value < 0 ? 0 : value; };
  // The differences are turned round for Right and Bottom because inwards is the opposite
  // direction there. A left margin of 10 with the edge going from 0 to 4 becomes 6; a right margin
  // of 10 with the edge going from 100 to 104 becomes 14.
  return TRect{keep(margins.Left - (newOuter.Left - oldOuter.Left)), keep(margins.Top - (newOuter.Top - oldOuter.Top)),
               keep(margins.Right - (oldOuter.Right - newOuter.Right)),
               keep(margins.Bottom - (oldOuter.Bottom - newOuter.Bottom))};
}

bool DropSegmentPieceDrawn(TPopupPosition side, bool popupCoversJoint, int type, int kind) {
  if (!popupCoversJoint)
    return true;
  // Each side leaves out exactly one pair of type and kind, and both numbers must match; a piece
  // sharing only one of them is still drawn.
  switch (side) {
  case TPopupPosition::ppLeft:
    return !(type == 3 && kind == 5);
  case TPopupPosition::ppTop:
    return !(type == 5 && kind == 3);
  case TPopupPosition::ppRight:
    return !(type == 3 && kind == 1);
  case TPopupPosition::ppBottom:
    return !(type == 1 && kind == 3);
  }
  return true;
}

} // namespace bravel::controls
