// Borderless, partly transparent pop-up windows: a subclass draws a 32-bit
// picture, the alpha pass premultiplies it, and the window shows it with
// per-pixel transparency (Qt's translucent top-level windows).
#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

namespace bravel::shell {

// One picture pixel as the window system takes it: blue, green, red, alpha.
struct TPixel32 {
  uint8_t B = 0, G = 0, R = 0, A = 0;
  bool operator==(const TPixel32 &) const = default;
};

// The alpha pass over one pixel: the transparent colour (compared as RGB,
// red in the low byte) becomes all zero; any other pixel has each colour byte
// scaled by alpha / 255 (integer division) and takes alpha as its alpha.
TPixel32 AlphaPassPixel(TPixel32 pixel, uint8_t alpha, bool useTransparentColor, uint32_t transparentColor);

// The base of the layered pop-ups. Main thread; owned by whoever creates it.
class TTransparentWindow : public QWidget {
public:
  explicit TTransparentWindow(QWidget *parent = nullptr);

  // Draws the picture, runs the alpha pass and shows the result.
  void UpdatePicture();
  // The premultiplied picture, 100 x 100 until a subclass sizes it.
  QImage &Picture() { return FPicture; }
  bool Layered() const { return FLayered; }

protected:
  virtual void DrawPicture() {}
  virtual uint8_t AlphaAt(int x, int y) const { return (void)x, (void)y, 255; }
  virtual uint32_t TransparentColor() const { return 0xFFFFFF; }
  virtual bool NeedsAlphaPass() const { return true; }
  virtual bool UseTransparentColor() const { return true; }

  void paintEvent(QPaintEvent *event) override;

private:
  void AlphaPass();

  QImage FPicture;
  bool FLayered = false;
};

} // namespace bravel::shell
