// Borderless, partly transparent pop-up windows.
#include "shell/TransparentWindow.h"

#include <QPainter>

namespace bravel::shell {

// Shows a picture that a subclass draws on a translucent window which takes no input or focus.
// UpdatePicture calls DrawPicture, then the optional AlphaPass, which sends each pixel through
// AlphaPassPixel, and then sizes the window to the picture and asks for a repaint. Until that has
// happened once, paintEvent leaves the window empty.
TPixel32 AlphaPassPixel(TPixel32 pixel, uint8_t alpha, bool useTransparentColor, uint32_t transparentColor) {
  const uint32_t rgb = uint32_t(pixel.R) | uint32_t(pixel.G) << 8 | uint32_t(pixel.B) << 16;
  if (useTransparentColor && rgb == (transparentColor & 0xFFFFFF))
    return {};
  // Premultiplied colours may not exceed their alpha, which this scaling ensures: 200 at alpha 128
  // gives 25600 / 255 = 100.
  auto scale = [alpha](uint8_t value) { return uint8_t(unsigned(value) * alpha / 255); };
  return {scale(pixel.B), scale(pixel.G), scale(pixel.R), alpha};
}

TTransparentWindow::TTransparentWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      FPicture(100, 100, QImage::Format_ARGB32_Premultiplied) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FPicture.fill(Qt::transparent);
}

void TTransparentWindow::UpdatePicture() {
  DrawPicture();
  if (NeedsAlphaPass())
    AlphaPass();
  FLayered = true;
  resize(FPicture.size());
  update();
}

void TTransparentWindow::AlphaPass() {
  // Format_ARGB32(_Premultiplied) is B, G, R, A in memory on little-endian.
  if (FPicture.format() != QImage::Format_ARGB32_Premultiplied)
    FPicture = FPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const bool useKey = UseTransparentColor();
  const uint32_t key = TransparentColor();
  for (int y = 0; y < FPicture.height(); ++y) {
    auto *row = reinterpret_cast<TPixel32 *>(FPicture.scanLine(y));
    for (int x = 0; x < FPicture.width(); ++x)
      row[x] = AlphaPassPixel(row[x], AlphaAt(x, y), useKey, key);
  }
}

void TTransparentWindow::paintEvent(QPaintEvent *) {
  if (!FLayered)
    return;
  QPainter painter(this);
  // Source mode replaces the window's pixels, alpha included, instead of blending the picture over
  // them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, FPicture);
}

} // namespace bravel::shell
