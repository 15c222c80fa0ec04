// Geometry rules of the standard controls.
#include "controls/StandardGeometry.h"

#include <cmath>

namespace bravel::controls {

namespace {

constexpr THandleBits Bits(std::initializer_list<int> positions) {
  THandleBits bits = 0;
  for (int p : positions)
    bits |= THandleBits(1u << p);
  return bits;
}

bool Has(THandleBits bits, int position) { return bits >> position & 1; }

} // namespace

TRect DeflateByBorder(TRect rect, THTMLBorderStyle style, THTMLBorderSides sides, int width) {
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
  if (w <= 0) {
    layout.Bar = BoundsRect(r.Left, r.Top, 0, RectHeight(r));
    layout.Text = "0%";
    return layout;
  }
  int d;
  if (minPosition < maxPosition)
    d = int(std::lround(double(int64_t(position) - minPosition) / double(int64_t(maxPosition) - minPosition) * w));
  else
    d = w / 2;
  layout.Bar = BoundsRect(r.Left, r.Top, d, RectHeight(r));
  layout.Text = std::to_string(std::lround(double(d) * 100 / w)) + "%";
  return layout;
}

void FitPicture(int pictureWidth, int pictureHeight, int borderX, int borderY, bool stretch, TStretchMode mode,
                int currentWidth, int currentHeight, int &newWidth, int &newHeight) {
  if (pictureWidth == 0 || pictureHeight == 0)
    return;
  const double a = pictureWidth + borderX, b = pictureHeight + borderY;
  if (!stretch) {
    newWidth = int(a);
    newHeight = int(b);
    return;
  }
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
  case TStretchMode::smFitXY:
    break;
  }
}

int PopupOffset(TPopupPosition side, TDropAlignment alignment, int controlWidth, int controlHeight, int popupWidth,
                int popupHeight, bool includesBorder, THTMLBorderSides sides, int borderWidth) {
  const bool horizontal = side == TPopupPosition::ppTop || side == TPopupPosition::ppBottom;
  const int length = horizontal ? controlWidth : controlHeight;
  const int popupLength = horizontal ? popupWidth : popupHeight;
  const THTMLBorderSides nearSide = horizontal ? bsLeft : bsTop;
  const THTMLBorderSides farSide = horizontal ? bsRight : bsBottom;
  switch (alignment) {
  case TDropAlignment::paPopupCenter:
    return (length - popupLength) / 2;
  case TDropAlignment::paPopupFar:
    return length - popupLength - (includesBorder && (sides & farSide) ? borderWidth : 0);
  case TDropAlignment::paPopupNear:
    return includesBorder && (sides & nearSide) ? borderWidth : 0;
  }
  return 0;
}

TPoint PopupTopLeft(TPopupPosition side, int offset, int controlWidth, int controlHeight, int popupWidth,
                    int popupHeight) {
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
  for (const auto &[from, to] : Moved[int(side)])
    if (position == from)
      return to;
  return position;
}

void ComputeDropDragRects(TPopupPosition side, TDropAlignment alignment, uint8_t position, const TRect &d,
                          const TRect &p, const TRect &c, TRect &newPopup, TRect &newControl) {
  const bool nearAligned = alignment == TDropAlignment::paPopupNear;
  const bool farAligned = alignment == TDropAlignment::paPopupFar;
  newPopup = TRect{};
  newControl = TRect{};
  switch (side) {
  case TPopupPosition::ppLeft:
    switch (position) {
    case 1:
      newPopup = {d.Left, d.Top, p.Right, p.Bottom};
      if (nearAligned)
        newControl = {c.Left, d.Top, c.Right, c.Bottom};
      break;
    case 2:
      if (!nearAligned)
        newPopup = {p.Left, d.Top, p.Right, p.Bottom};
      break;
    case 4:
      newPopup = {d.Left, p.Top, p.Right, p.Bottom};
      break;
    case 6:
      newPopup = {d.Left, p.Top, p.Right, d.Bottom};
      if (farAligned)
        newControl = {c.Left, c.Top, c.Right, d.Bottom};
      break;
    case 7:
      if (!farAligned)
        newPopup = {p.Left, p.Top, p.Right, d.Bottom};
      break;
    }
    break;
  case TPopupPosition::ppTop:
    switch (position) {
    case 1:
      newPopup = {d.Left, d.Top, p.Right, p.Bottom};
      if (nearAligned)
        newControl = {d.Left, c.Top, c.Right, c.Bottom};
      break;
    case 2:
      newPopup = {p.Left, d.Top, p.Right, p.Bottom};
      break;
    case 3:
      newPopup = {p.Left, d.Top, d.Right, p.Bottom};
      if (farAligned)
        newControl = {c.Left, c.Top, d.Right, c.Bottom};
      break;
    case 4:
      if (!nearAligned)
        newPopup = {d.Left, p.Top, p.Right, p.Bottom};
      break;
    case 5:
      if (!farAligned)
        newPopup = {p.Left, p.Top, d.Right, p.Bottom};
      break;
    }
    break;
  case TPopupPosition::ppRight:
    switch (position) {
    case 2:
      if (!nearAligned)
        newPopup = {p.Left, d.Top, p.Right, p.Bottom};
      break;
    case 3:
      newPopup = {p.Left, d.Top, d.Right, p.Bottom};
      if (nearAligned)
        newControl = {c.Left, d.Top, c.Right, c.Bottom};
      break;
    case 5:
      newPopup = {p.Left, p.Top, d.Right, p.Bottom};
      break;
    case 7:
      if (!farAligned)
        newPopup = {p.Left, p.Top, p.Right, d.Bottom};
      break;
    case 8:
      newPopup = {p.Left, p.Top, d.Right, d.Bottom};
      if (farAligned)
        newControl = {c.Left, c.Top, c.Right, d.Bottom};
      break;
    }
    break;
  case TPopupPosition::ppBottom:
    switch (position) {
    case 4:
      if (!nearAligned)
        newPopup = {d.Left, p.Top, p.Right, p.Bottom};
      break;
    case 5:
      if (!farAligned)
        newPopup = {p.Left, p.Top, d.Right, p.Bottom};
      break;
    case 6:
      newPopup = {d.Left, p.Top, p.Right, d.Bottom};
      if (nearAligned)
        newControl = {d.Left, c.Top, c.Right, c.Bottom};
      break;
    case 7:
      newPopup = {p.Left, p.Top, p.Right, d.Bottom};
      break;
    case 8:
      newPopup = {p.Left, p.Top, d.Right, d.Bottom};
      if (farAligned)
        newControl = {c.Left, c.Top, d.Right, c.Bottom};
      break;
    }
    break;
  }
}

} // namespace bravel::controls
