// The HTML border, fill and caption painters of web controls, in the
// internal length unit, and the zoom arithmetic of the designers.
#pragma once

#include "controls/ColorTexts.h"
#include "controls/Geometry.h"
#include "controls/HTMLBorder.h"

#include <string>

class QPainter;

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

} // namespace bravel::controls::gui
