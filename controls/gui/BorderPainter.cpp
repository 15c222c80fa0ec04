// HTML borders, fills and captions on the design surface.
#include "controls/gui/BorderPainter.h"

#include "controls/LengthUnits.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleOption>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bravel::controls::gui {

namespace {

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double value) { return int(std::nearbyint(value)); }

QColor ToQColor(TColor color) {
  const uint32_t rgb = ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

// The colour with its HLS lightness (0..255) moved by delta, clamped.
QColor ShiftLightness(QColor color, int delta) {
  // getHsl reports hue -1 for greys, which fromHsl does not take as a hue. Raising it to 0 changes
  // no colour, since a grey has saturation 0.
  int h = 0, s = 0, l = 0;
  color.getHsl(&h, &s, &l);
  return QColor::fromHsl(std::max(h, 0), s, std::clamp(l + delta, 0, 255));
}

// The four edges are converted one by one, not the width and height, so two rectangles that share
// an edge in units also share it in pixels.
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
    // With on = 3 and off = 3, pixels 0 to 2 are ink and 3 to 5 gap; with on = 1, ink falls on
    // pixels 0, 4, 8 and so on.
    const QColor c = i % period < on ? ink : gap;
    line.setPixelColor(horizontal ? i : 0, horizontal ? 0 : i, c);
  }
  painter.drawImage(x, y, line);
}

// The platform's three-dimensional frame: width rings, each with the top
// and left in one colour and the bottom and right in the other.
void Frame3D(QPainter &painter, TRect r, QColor topLeft, QColor bottomRight, int width) {
  // Right and Bottom now name the last column and row inside the rectangle, where the far lines
  // are drawn.
  --r.Bottom;
  --r.Right;
  for (; width > 0; --width) {
    painter.fillRect(QRect(r.Left, r.Top, 1, std::max(r.Bottom - r.Top, 0)), topLeft);
    painter.fillRect(QRect(r.Left, r.Top, std::max(r.Right - r.Left, 0), 1), topLeft);
    // The far lines are one pixel longer than the near ones and so own the shared corners. In a 10
    // x 10 rectangle the top line covers x 0 to 8, and the right line y 0 to 9.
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
// The two points may be opposite corners in either order, as after a drag up or to the left: (100,
// 40) and (20, 80) at zoom 2 give left 10, top 20, right 50, bottom 40.
TRect UnzoomRect(TPoint a, TPoint b, double zoom) {
  return TRect{ZoomUnscale(std::min(a.X, b.X), zoom), ZoomUnscale(std::min(a.Y, b.Y), zoom),
               ZoomUnscale(std::max(a.X, b.X), zoom), ZoomUnscale(std::max(a.Y, b.Y), zoom)};
}
// This is the scale only while the transform has no rotation or shear; the callers here use it for
// both axes.
double GetCanvasZoom(const QPainter &painter) { return painter.worldTransform().m11(); }

void PaintBorderPixels(QPainter &painter, const TRect &rect, THTMLBorderStyle style, THTMLBorderSides sides,
                       int width, bool transparent, TColor fillColor, TColor borderColor) {
  // The fill comes first so that the border lies over it, and before the returns below, so a
  // control without a border still gets its background.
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
  // Inset and outset draw the complete frame and do not look at sides. On a button-face fill they
  // take the system's highlight and shadow colours; otherwise they derive both from the border
  // colour, 40 lightness steps up and down. Inset swaps the two.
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
  // Pass i draws the chosen sides i pixels further in. The lines keep their full length, so they
  // overlap at the corners and leave no notch there.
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
    // One pixel is expressed in units because the call below converts the width back to pixels.
    // Fill, transparency and sides stay as the caller gave them.
    borderWidthUnits = PixelsToUnits(1);
    style = THTMLBorderStyle::bsDotted;
    borderColor = 0x808080;
  }
  PaintBorderPixels(painter, ToPixels(rectUnits), style, sides, UnitsToPixels(borderWidthUnits), transparent,
                    fillColor, borderColor);
}

void RectangleInUnits(QPainter &painter, const TRect &rectUnits) {
  const TRect r = ToPixels(rectUnits);
  // The outline of a one-pixel pen reaches one pixel past the given size, hence the - 1; the fill
  // below needs no such correction.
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
  // Word wrap wins over multiLine. With multiLine alone no flag is set, so the text breaks at its
  // own line ends but is not wrapped.
  int flags = wordWrap ? Qt::TextWordWrap : singleLine ? Qt::TextSingleLine : 0;
  flags |= Qt::TextDontClip;
  const bool hCentre = horizontal == TTextAlignment::taCenter;
  const bool vCentre = vertical == TTextLayout::taVerticalCenter;
  int hFlag = horizontal == TTextAlignment::taLeftJustify ? Qt::AlignLeft : hCentre ? Qt::AlignHCenter : Qt::AlignRight;
  int vFlag = vertical == TTextLayout::taAlignTop ? Qt::AlignTop : vCentre ? Qt::AlignVCenter : Qt::AlignBottom;
  if (adjust && (hCentre || vCentre)) {
    // The text is measured as left and top aligned, whatever the final alignment; only the width
    // and height of the result are used.
    const QRect measured = QFontMetrics(painter.font()).boundingRect(r, flags | Qt::AlignLeft | Qt::AlignTop, caption);
    if (hCentre && singleLine && measured.width() > r.width())
      hFlag = Qt::AlignLeft;
    if (vCentre && multiLine) {
      // In a rectangle 100 high, text 40 high moves the top down by 30. Text 140 high moves it up
      // by 20, so it overhangs both ends equally.
      r.setTop(r.top() + (r.height() - measured.height()) / 2);
      vFlag = Qt::AlignTop;
    } else if (vCentre && singleLine && measured.height() > r.height()) {
      vFlag = Qt::AlignTop;
    }
  }
  painter.drawText(r, flags | hFlag | vFlag, caption);
}

// ---- glyphs

namespace {

QRect ToQRect(const TRect &r) { return QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)); }

// The widget style when the program runs one (a widget application).
QStyle *WidgetStyle() { return qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style() : nullptr; }

void ClassicArrow(QPainter &painter, const QRect &square, bool up) {
  // A filled triangle of the window-text colour in the square's middle.
  const int half = std::max(square.width() / 4, 1);
  // In a 16-pixel square at 0, half is 4 and the centre 7: the up arrow has its tip at y = 5 and
  // its base at y = 9, from x = 3 to 11.
  const int cx = square.center().x(), cy = square.center().y();
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const int tip = up ? cy - half / 2 : cy + half / 2;
  const int base = up ? tip + half : tip - half;
  const QPoint triangle[3] = {QPoint(cx, tip), QPoint(cx - half, base), QPoint(cx + half, base)};
  painter.drawPolygon(triangle, 3);
  painter.restore();
}

void ButtonGlyph(QPainter &painter, const TRect &rectUnits, bool checked, bool radio) {
  DrawThemedElement(painter, ToPixels(rectUnits), [checked, radio](QPainter &p, const QRect &r) {
    if (QStyle *style = WidgetStyle()) {
      QStyleOptionButton option;
      option.rect = r;
      option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
      style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option, &p);
      return;
    }
    p.save();
    // Smoothing is for the circle; a check box keeps its edges sharp without it.
    p.setRenderHint(QPainter::Antialiasing, radio);
    p.setPen(ToQColor(clBtnShadow));
    p.setBrush(Qt::white);
    const QRect box = r.adjusted(0, 0, -1, -1);
    if (radio)
      p.drawEllipse(box);
    else
      p.drawRect(box);
    if (checked) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      // For a 13 x 13 glyph the box is 12 x 12, and the mark covers pixels 4 to 8 both ways,
      // centred in the outline that runs from 0 to 12.
      const QRect mark = box.adjusted(box.width() / 4 + 1, box.height() / 4 + 1, -box.width() / 4, -box.height() / 4);
      if (radio)
        p.drawEllipse(mark);
      else
        p.drawRect(mark);
    }
    p.restore();
  });
}

} // namespace

void DrawThemedElement(QPainter &painter, const TRect &rectPixels,
                       const std::function<void(QPainter &, const QRect &)> &element) {
  const QRect r = ToQRect(rectPixels);
  if (r.isEmpty())
    return;
  // At scale 1 the element can draw straight onto the canvas, and no picture is needed.
  if (GetCanvasZoom(painter) == 1.0) {
    element(painter, r);
    return;
  }
  // The element at its own size, over what the canvas holds there.
  QImage picture(r.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  if (auto *image = dynamic_cast<QImage *>(painter.device())) {
    // On an image canvas the element's soft edges blend with the real background. At zoom 2 a 13 x
    // 13 element copies 26 x 26 device pixels and shrinks them to 13 x 13; drawing the picture
    // back enlarges it again. On another device the picture starts transparent.
    const QRect onDevice = painter.worldTransform().mapRect(r);
    picture = image->copy(onDevice).scaled(r.size()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  {
    // The inner painter lives in its own block so that it has finished with the picture before the
    // picture is drawn.
    QPainter inner(&picture);
    element(inner, QRect(QPoint(0, 0), r.size()));
  }
  painter.drawImage(r.topLeft(), picture);
}

void DrawScrollBarGlyph(QPainter &painter, const TRect &rectUnits) {
  DrawThemedElement(painter, ToPixels(rectUnits), [](QPainter &p, const QRect &r) {
    // Half the height is the limit, so the two arrow buttons never overlap: a bar 16 wide and 20
    // high gets buttons 10 high.
    const int side = std::min(r.width(), r.height() / 2);
    const QRect up(r.left(), r.top(), r.width(), side);
    // QRect's bottom() is the last row inside, so + 1 is needed for the button to end exactly
    // there.
    const QRect down(r.left(), r.bottom() + 1 - side, r.width(), side);
    if (QStyle *style = WidgetStyle()) {
      QStyleOption track;
      track.rect = r;
      track.state = QStyle::State_Enabled;
      p.fillRect(r, track.palette.brush(QPalette::Window).color().darker(105));
      for (const auto &[square, element] :
           {std::pair{up, QStyle::PE_IndicatorArrowUp}, std::pair{down, QStyle::PE_IndicatorArrowDown}}) {
        QStyleOption arrow;
        arrow.rect = square;
        arrow.state = QStyle::State_Enabled;
        // The bevel goes first because the arrow is drawn on top of it.
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &arrow, &p);
        style->drawPrimitive(element, &arrow, &p);
      }
      return;
    }
    p.fillRect(r, ToQColor(SystemColorBase + 0));
    for (const QRect &square : {up, down}) {
      p.fillRect(square, ToQColor(clBtnFace));
      ClassicArrow(p, square, square == up);
    }
  });
}

void DrawRadioGlyph(QPainter &painter, const TRect &rectUnits, bool checked) {
  ButtonGlyph(painter, rectUnits, checked, true);
}

void DrawCheckBoxGlyph(QPainter &painter, const TRect &rectUnits, bool checked) {
  ButtonGlyph(painter, rectUnits, checked, false);
}

// ---- the border highlighter

struct TBorderHighlighter::TPatterns {
  QImage Horizontal, Vertical;
};

const TBorderHighlighter::TPatterns &TBorderHighlighter::PatternsOf(TColor color) {
  // A lookup of a new colour inserts an empty slot, which is filled below. Map entries do not
  // move, so the returned reference stays valid when other colours are added.
  std::shared_ptr<TPatterns> &slot = FPatterns[color];
  if (slot)
    return *slot;
  slot = std::make_shared<TPatterns>();
  const QColor ink = ToQColor(color);
  // Even pixels of the horizontal pattern and odd ones of the vertical are
  // coloured, so that the lines meet at the corners in step.
  slot->Horizontal = QImage(256, 1, QImage::Format_ARGB32);
  slot->Vertical = QImage(1, 256, QImage::Format_ARGB32);
  for (int i = 0; i < 256; ++i) {
    slot->Horizontal.setPixelColor(i, 0, i % 2 == 0 ? ink : QColor(Qt::transparent));
    slot->Vertical.setPixelColor(0, i, i % 2 == 1 ? ink : QColor(Qt::transparent));
  }
  return *slot;
}

void TBorderHighlighter::Draw(QPainter &painter, const TRect &rect, int kind, TColor color) {
  const QTransform saved = painter.worldTransform();
  const double zoom = GetCanvasZoom(painter);
  // Zoomed by hand and drawn at scale 1; the transform's offset stays.
  const TRect r = InflateRect(ZoomRect(rect, zoom), -4, -4);
  // Set before save(), so the restore() at the end returns to this transform, and the caller's has
  // to be put back separately after it.
  painter.setWorldTransform(QTransform::fromTranslate(saved.dx(), saved.dy()));
  painter.save();
  // The kind doubles as the pen width here. A kind other than 0, 1 or 2 draws nothing.
  if (kind == 1 || kind == 2) {
    QPen pen(ToQColor(color));
    pen.setWidth(kind);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
  } else if (kind == 0) {
    const TPatterns &patterns = PatternsOf(color);
    const auto tile = [&](int x, int y, int length, bool horizontal, double opacity) {
      painter.setOpacity(opacity);
      // The 256-pixel pattern is laid end to end, 600 pixels as 256, 256 and 88. Its length is
      // even, so the dots stay in step across the joins. A length of 0 or less, from a rectangle
      // smaller than the inset, draws nothing.
      for (int done = 0; done < length; done += 256) {
        const int piece = std::min(256, length - done);
        if (horizontal)
          painter.drawImage(QPoint(x + done, y), patterns.Horizontal, QRect(0, 0, piece, 1));
        else
          painter.drawImage(QPoint(x, y + done), patterns.Vertical, QRect(0, 0, 1, piece));
      }
    };
    const int width = r.Right - r.Left, height = r.Bottom - r.Top;
    tile(r.Left, r.Top, width, true, 170 / 255.0);
    tile(r.Left, r.Bottom, width, true, 170 / 255.0);
    tile(r.Left, r.Top, height, false, 1.0);
    tile(r.Right, r.Top, height, false, 1.0);
  }
  painter.restore();
  painter.setWorldTransform(saved);
}

TBorderHighlighter &BorderHighlighter() {
  static TBorderHighlighter highlighter;
  return highlighter;
}

} // namespace bravel::controls::gui
