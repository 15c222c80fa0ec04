// The canvas the GUI paints with: pen, brush, fonts, lines, gradients, text
// and images over a QPainter.
#pragma once

#include <memory>
#include <string>

#include <QFont>
#include <QPainter>

#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Geometry.h"

class QPaintDevice;

namespace bravel::windowing {

QColor ToQColor(TColor color, int alpha = 255);
TColor FromQColor(const QColor &color);
QRect ToQRect(const TRect &rect);
TRect FromQRect(const QRect &rect);

enum class TFontWeight { Normal, Bold };

// A font as the system names one: face, height in pixels, weight.
struct TFontSpec {
  std::string Name = "Segoe UI";
  int HeightPx = 11;
  TFontWeight Weight = TFontWeight::Normal;
};

QFont ToQFont(const TFontSpec &spec);

// One painting session on a device (a widget in its paint event, or an
// image). Lines exclude their end point. Threads: the owner of the device
// (images may be painted on any thread).
class TCanvas {
public:
  explicit TCanvas(QPaintDevice *device);
  explicit TCanvas(TBitmap &bitmap) : TCanvas(&bitmap.Image()) {}
  explicit TCanvas(QPainter &painter);
  ~TCanvas();
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  QPainter &Painter() { return *FPainter; }

  void SetPenColor(TColor color) { FPenColor = color; }
  TColor PenColor() const { return FPenColor; }
  void SetFont(const TFontSpec &spec);

  void MoveTo(int x, int y) { FPen = {x, y}; }
  // A one-pixel line from the pen position up to, not including, (x, y).
  void LineTo(int x, int y);
  void FillRect(const TRect &rect, TColor color);
  // Top colour on the first row, bottom colour on the last.
  void FillVerticalGradient(const TRect &rect, TColor top, TColor bottom);
  // Text drawn without background, its top-left at (x, y), shown only
  // inside clip.
  void TextOut(int x, int y, const std::string &text, const TRect &clip);
  void TextOut(int x, int y, const std::string &text);
  int TextHeight(const std::string &text) const;
  int TextWidth(const std::string &text) const;
  // Alpha-blends a 32-bit bitmap (or copies a 24-bit one) into target.
  void StretchDraw(const TRect &target, const TBitmap &bitmap);
  void Draw(int x, int y, const TBitmap &bitmap);

private:
  std::unique_ptr<QPainter> FOwned;
  QPainter *FPainter;
  TColor FPenColor = 0;
  TPoint FPen;
};

} // namespace bravel::windowing
