// HTML borders, fills and captions on the design surface.
#include "controls/gui/BorderPainter.h"

#include "controls/LengthUnits.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bravel::controls::gui {

namespace {

int Nearest(double value) { return int(std::nearbyint(value)); }

QColor ToQColor(TColor color) {
  const uint32_t rgb = ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

// The colour with its HLS lightness (0..255) moved by delta, clamped.
QColor ShiftLightness(QColor color, int delta) {
  int h = 0, s = 0, l = 0;
  color.getHsl(&h, &s, &l);
  return QColor::fromHsl(std::max(h, 0), s, std::clamp(l + delta, 0, 255));
}

TRect ToPixels(const TRect &units) {
  return TRect{UnitsToPixels(units.Left), UnitsToPixels(units.Top), UnitsToPixels(units.Right),
               UnitsToPixels(units.Bottom)};
}

// One line of a dotted or dashed border: the first period set pixel by
// pixel, then copied along a one-pixel line image drawn at (x, y).
void PatternedLine(QPainter &painter, int x, int y, int length, bool horizontal, int on, int off, QColor ink,
                   QColor gap) {
  if (length <= 0)
    return;
  QImage line(horizontal ? length : 1, horizontal ? 1 : length, QImage::Format_ARGB32);
  const int period = on + off;
  for (int i = 0; i < length; ++i) {
    const QColor c = i % period < on ? ink : gap;
    line.setPixelColor(horizontal ? i : 0, horizontal ? 0 : i, c);
  }
  painter.drawImage(x, y, line);
}

// The platform's three-dimensional frame: width rings, each with the top
// and left in one colour and the bottom and right in the other.
void Frame3D(QPainter &painter, TRect r, QColor topLeft, QColor bottomRight, int width) {
  --r.Bottom;
  --r.Right;
  for (; width > 0; --width) {
    painter.fillRect(QRect(r.Left, r.Top, 1, std::max(r.Bottom - r.Top, 0)), topLeft);
    painter.fillRect(QRect(r.Left, r.Top, std::max(r.Right - r.Left, 0), 1), topLeft);
    painter.fillRect(QRect(r.Right, r.Top, 1, std::max(r.Bottom - r.Top + 1, 0)), bottomRight);
    painter.fillRect(QRect(r.Left, r.Bottom, std::max(r.Right - r.Left + 1, 0), 1), bottomRight);
    r = InflateRect(r, -1, -1);
  }
}

} // namespace

int ZoomScale(int value, double zoom) { return Nearest(value * zoom); }
int ZoomScaleFloat(double value, double zoom) { return Nearest(value * zoom); }
int ZoomUnscale(int value, double zoom) { return Nearest(value / zoom); }
TPoint ZoomPoint(TPoint point, double zoom) { return TPoint{ZoomScale(point.X, zoom), ZoomScale(point.Y, zoom)}; }
TPoint UnzoomTopLeft(const TRect &r, double zoom) { return TPoint{Nearest(r.Left / zoom), Nearest(r.Top / zoom)}; }
TRect UnzoomRect(TPoint a, TPoint b, double zoom) {
  return TRect{ZoomUnscale(std::min(a.X, b.X), zoom), ZoomUnscale(std::min(a.Y, b.Y), zoom),
               ZoomUnscale(std::max(a.X, b.X), zoom), ZoomUnscale(std::max(a.Y, b.Y), zoom)};
}
double GetCanvasZoom(const QPainter &painter) { return painter.worldTransform().m11(); }

void PaintBorderPixels(QPainter &painter, const TRect &rect, THTMLBorderStyle style, THTMLBorderSides sides,
                       int width, bool transparent, TColor fillColor, TColor borderColor) {
  if (fillColor != clNone && !transparent)
    painter.fillRect(QRect(rect.Left, rect.Top, RectWidth(rect), RectHeight(rect)), ToQColor(fillColor));
  if (width <= 0)
    return;
  const QColor ink = ToQColor(borderColor);
  // The gaps of dotted and dashed lines take the fill, or stay open.
  const QColor gap = fillColor == clNone ? QColor(Qt::transparent) : ToQColor(fillColor);
  const int left = rect.Left, top = rect.Top, right = rect.Right - 1, bottom = rect.Bottom - 1;
  const int length = RectWidth(rect), height = RectHeight(rect);
  switch (style) {
  case THTMLBorderStyle::bsNone:
    return;
  case THTMLBorderStyle::bsInSet:
  case THTMLBorderStyle::bsOutSet: {
    const bool face = fillColor == clBtnFace;
    const QColor light = face ? ToQColor(clBtnHighlight) : ShiftLightness(ink, 40);
    const QColor dark = face ? ToQColor(clBtnShadow) : ShiftLightness(ink, -40);
    const bool outset = style == THTMLBorderStyle::bsOutSet;
    Frame3D(painter, rect, outset ? light : dark, outset ? dark : light, width);
    return;
  }
  case THTMLBorderStyle::bsSingle:
  case THTMLBorderStyle::bsDotted:
  case THTMLBorderStyle::bsDashed:
    break;
  }
  const int on = style == THTMLBorderStyle::bsDashed ? 3 : 1;
  const int off = 3;
  const auto line = [&](int x, int y, int n, bool horizontal) {
    if (style == THTMLBorderStyle::bsSingle)
      painter.fillRect(horizontal ? QRect(x, y, n, 1) : QRect(x, y, 1, n), ink);
    else
      PatternedLine(painter, x, y, n, horizontal, on, off, ink, gap);
  };
  for (int i = 0; i < width; ++i) {
    if (sides & bsTop)
      line(left, top + i, length, true);
    if (sides & bsBottom)
      line(left, bottom - i, length, true);
    if (sides & bsLeft)
      line(left + i, top, height, false);
    if (sides & bsRight)
      line(right - i, top, height, false);
  }
}

void PaintHTMLBorder(QPainter &painter, const TRect &rectUnits, THTMLBorderStyle style, THTMLBorderSides sides,
                     bool needsDesignFrame, bool transparent, TColor fillColor, TColor borderColor,
                     int32_t borderWidthUnits, bool showBoundingRect) {
  if (showBoundingRect && needsDesignFrame) {
    borderWidthUnits = PixelsToUnits(1);
    style = THTMLBorderStyle::bsDotted;
    borderColor = 0x808080;
  }
  PaintBorderPixels(painter, ToPixels(rectUnits), style, sides, UnitsToPixels(borderWidthUnits), transparent,
                    fillColor, borderColor);
}

void RectangleInUnits(QPainter &painter, const TRect &rectUnits) {
  const TRect r = ToPixels(rectUnits);
  painter.drawRect(QRect(r.Left, r.Top, RectWidth(r) - 1, RectHeight(r) - 1));
}

void FillRectInUnits(QPainter &painter, const TRect &rectUnits) {
  const TRect r = ToPixels(rectUnits);
  painter.fillRect(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)), painter.brush());
}

void DrawTextInUnits(QPainter &painter, const TRect &rectUnits, const std::string &text, bool adjust, bool wordWrap,
                     bool multiLine, TTextLayout vertical, TTextAlignment horizontal) {
  if (text.empty())
    return;
  const TRect pixels = ToPixels(rectUnits);
  QRect r(pixels.Left, pixels.Top, RectWidth(pixels), RectHeight(pixels));
  const QString caption = QString::fromStdString(text);
  const bool singleLine = !wordWrap && !multiLine;
  int flags = wordWrap ? Qt::TextWordWrap : singleLine ? Qt::TextSingleLine : 0;
  flags |= Qt::TextDontClip;
  const bool hCentre = horizontal == TTextAlignment::taCenter;
  const bool vCentre = vertical == TTextLayout::taVerticalCenter;
  int hFlag = horizontal == TTextAlignment::taLeftJustify ? Qt::AlignLeft : hCentre ? Qt::AlignHCenter : Qt::AlignRight;
  int vFlag = vertical == TTextLayout::taAlignTop ? Qt::AlignTop : vCentre ? Qt::AlignVCenter : Qt::AlignBottom;
  if (adjust && (hCentre || vCentre)) {
    const QRect measured = QFontMetrics(painter.font()).boundingRect(r, flags | Qt::AlignLeft | Qt::AlignTop, caption);
    if (hCentre && singleLine && measured.width() > r.width())
      hFlag = Qt::AlignLeft;
    if (vCentre && multiLine) {
      r.setTop(r.top() + (r.height() - measured.height()) / 2);
      vFlag = Qt::AlignTop;
    } else if (vCentre && singleLine && measured.height() > r.height()) {
      vFlag = Qt::AlignTop;
    }
  }
  painter.drawText(r, flags | hFlag | vFlag, caption);
}

} // namespace bravel::controls::gui
