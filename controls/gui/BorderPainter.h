// The HTML border, fill and caption painters of web controls, in the
// internal length unit, and the zoom arithmetic of the designers.
#pragma once

#include "controls/ColorTexts.h"
#include "controls/Geometry.h"
#include "controls/HTMLBorder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QImage;
class QPainter;
class QRect;

namespace bravel::controls::gui {

// nearest(value x zoom) and back, halves to the even neighbour (ZoomRect
// is in controls/Geometry.h).
int ZoomScale(int value, double zoom);
int ZoomScaleFloat(double value, double zoom);
int ZoomUnscale(int value, double zoom);
TPoint ZoomPoint(TPoint point, double zoom);
TPoint UnzoomTopLeft(const TRect &rect, double zoom);
TRect UnzoomRect(TPoint a, TPoint b, double zoom);
// The horizontal scale of the painter's world transform.
double GetCanvasZoom(const QPainter &painter);

// Fill and border of a web control: rectangle and width in internal units.
// The fill (unless clNone) is painted unless transparent; a border of
// width 0 pixels or bsNone draws nothing. With showBoundingRect and
// needsDesignFrame the border becomes a one-pixel dotted grey design frame
// on the given sides. Main thread.
void PaintHTMLBorder(QPainter &painter, const TRect &rectUnits, THTMLBorderStyle style, THTMLBorderSides sides,
                     bool needsDesignFrame, bool transparent, TColor fillColor, TColor borderColor,
                     int32_t borderWidthUnits, bool showBoundingRect = false);

// The border in pixels: the painter under PaintHTMLBorder.
void PaintBorderPixels(QPainter &painter, const TRect &rect, THTMLBorderStyle style, THTMLBorderSides sides,
                       int width, bool transparent, TColor fillColor, TColor borderColor);

// The painter's current pen and brush on the rectangle (internal units).
void RectangleInUnits(QPainter &painter, const TRect &rectUnits);
void FillRectInUnits(QPainter &painter, const TRect &rectUnits);

enum class TTextAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

// A caption in the rectangle (internal units) with the painter's font and
// pen, never clipped. With adjust, a centred single line wider than the
// rectangle starts at its left edge, and a single line taller than it at
// its top; a vertically centred multi-line text moves the top down by half
// the spare height.
void DrawTextInUnits(QPainter &painter, const TRect &rectUnits, const std::string &text, bool adjust, bool wordWrap,
                     bool multiLine, TTextLayout vertical, TTextAlignment horizontal);

// A platform element (check box, arrow, ...) drawn by element into the
// pixel rectangle so that the painter's zoom applies to it: at a scale
// other than 1 the element is drawn into a picture of the rectangle's size
// over a copy of what lies there, and the picture is drawn back.
void DrawThemedElement(QPainter &painter, const TRect &rectPixels,
                       const std::function<void(QPainter &, const QRect &)> &element);
// A vertical scroll bar: the track, an up arrow in the top square and a
// down arrow in the bottom square (rectangle in internal units). With a
// widget style (visual themes) its elements are drawn; without, the flat
// classic look on the scroll-bar system colour.
void DrawScrollBarGlyph(QPainter &painter, const TRect &rectUnits);
void DrawRadioGlyph(QPainter &painter, const TRect &rectUnits, bool checked);
void DrawCheckBoxGlyph(QPainter &painter, const TRect &rectUnits, bool checked);

// Marks hot and selected areas of the design surface. Kind 0 is a dotted
// frame (the top and bottom lines faint), 1 a one-pixel and 2 a two-pixel
// outline; the rectangle is in pixels at zoom 1 and drawn 4 pixels inside
// its zoomed edges at scale 1. The dotted patterns are made once per colour
// and kept for the process. Main thread.
class TBorderHighlighter {
public:
  void Draw(QPainter &painter, const TRect &rect, int kind, TColor color);
  // How many colours have patterns.
  size_t PatternCount() const { return FPatterns.size(); }

private:
  struct TPatterns;
  const TPatterns &PatternsOf(TColor color);
  std::map<TColor, std::shared_ptr<TPatterns>> FPatterns;
};
// The process's highlighter, made on first use.
TBorderHighlighter &BorderHighlighter();

} // namespace bravel::controls::gui
