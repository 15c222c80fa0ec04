// The canvas over QPainter.
#include "platform/windowing/Canvas.h"

#include <cstdlib>

#include <QFontMetrics>
#include <QLinearGradient>

namespace bravel::windowing {

// Converts colours, rectangles and fonts to Qt's types and draws with them through a QPainter that
// the canvas either creates or borrows. The pen colour and position live in the canvas and are
// applied as lines and text are drawn, while the font is set on the painter, where text output and
// measuring both read it.
QColor ToQColor(TColor color, int alpha) { return QColor(RedOf(color), GreenOf(color), BlueOf(color), alpha); }

TColor FromQColor(const QColor &color) { return RGBColor(color.red(), color.green(), color.blue()); }

QRect ToQRect(const TRect &rect) { return QRect(rect.Left, rect.Top, rect.Width(), rect.Height()); }

TRect FromQRect(const QRect &rect) { return Bounds(rect.x(), rect.y(), rect.width(), rect.height()); }

QFont ToQFont(const TFontSpec &spec) {
  QFont font(QString::fromStdString(spec.Name));
  // Qt needs a pixel size above zero, so zero and negative heights become 1.
  font.setPixelSize(spec.HeightPx > 0 ? spec.HeightPx : 1);
  font.setWeight(spec.Weight == TFontWeight::Bold ? QFont::Bold : QFont::Normal);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

TCanvas::TCanvas(QPaintDevice *device) : FOwned(std::make_unique<QPainter>(device)), FPainter(FOwned.get()) {}

// FOwned stays empty, so destroying the canvas leaves the caller's painter active.
TCanvas::TCanvas(QPainter &painter) : FPainter(&painter) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetFont(const TFontSpec &spec) { FPainter->setFont(ToQFont(spec)); }

void TCanvas::LineTo(int x, int y) {
  // Bresenham, so the pixels are the same on every paint device and the end
  // point stays out.
  int x0 = FPen.X, y0 = FPen.Y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // dy is held negative, so err balances both axes. From (0, 0) to (3, 1) err starts at 2 and the
  // pixels are (0, 0), (1, 0) and (2, 1). A line ending where it starts paints nothing.
  int err = dx + dy;
  const QColor color = ToQColor(FPenColor);
  while (x0 != x || y0 != y) {
    FPainter->fillRect(x0, y0, 1, 1, color);
    // Both tests use the error from before either step, so x and y can move together on a
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  FPen = {x, y};
}

void TCanvas::FillRect(const TRect &rect, TColor color) { FPainter->fillRect(ToQRect(rect), ToQColor(color)); }

void TCanvas::FillVerticalGradient(const TRect &rect, TColor top, TColor bottom) {
  if (rect.IsEmpty())
    return;
  const int h = rect.Height();
  for (int row = 0; row < h; ++row) {
    // Row by row, so both ends are the exact colours.
    const double t = h == 1 ? 0.0 : double(row) / double(h - 1);
    // Adding 0.5 rounds to nearest: halfway from 0 to 255 gives 128. A single row uses t = 0,
    // which avoids dividing by zero and paints the top colour.
    auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    const QColor c(mix(RedOf(top), RedOf(bottom)), mix(GreenOf(top), GreenOf(bottom)),
                   mix(BlueOf(top), BlueOf(bottom)));
    FPainter->fillRect(rect.Left, rect.Top + row, rect.Width(), 1, c);
  }
}

void TCanvas::TextOut(int x, int y, const std::string &text, const TRect &clip) {
  // Keeps the clip, and the pen set by the inner call, from leaking into later drawing.
  FPainter->save();
  FPainter->setClipRect(ToQRect(clip));
  TextOut(x, y, text);
  FPainter->restore();
}

void TCanvas::TextOut(int x, int y, const std::string &text) {
  FPainter->setPen(ToQColor(FPenColor));
  const QFontMetrics metrics(FPainter->font());
  // drawText places the baseline at y, so the ascent moves the text's top there: y 20 with ascent
  // 9 draws at 29.
  FPainter->drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

// Depends on the font alone; the text is ignored, so line breaks add no height.
int TCanvas::TextHeight(const std::string &) const { return QFontMetrics(FPainter->font()).height(); }

int TCanvas::TextWidth(const std::string &text) const {
  return QFontMetrics(FPainter->font()).horizontalAdvance(QString::fromStdString(text));
}

void TCanvas::StretchDraw(const TRect &target, const TBitmap &bitmap) {
  FPainter->drawImage(ToQRect(target), bitmap.Image());
}

void TCanvas::Draw(int x, int y, const TBitmap &bitmap) { FPainter->drawImage(x, y, bitmap.Image()); }

} // namespace bravel::windowing
