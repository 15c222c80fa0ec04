/*
 * Checks that a window's picture is premultiplied with an alpha per pixel and that the key colour
 * turns fully transparent. The first test feeds single pixels to AlphaPassPixel; the second runs
 * the alpha pass over a whole picture, through a window subclass that supplies the drawing and the
 * alpha.
 */
#include "shell/TransparentWindow.h"

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

// A colour channel becomes channel * alpha / 255, cut to a whole number: 200 * 128 / 255 = 100 and
// 254 * 1 / 255 = 0. The input's own alpha is ignored, as the rows with 0 show.
TEST(TransparentWindow, AlphaPassPremultipliesAndClearsTheTransparentColour) {
  struct TCase {
    const char *Name;
    TPixel32 In;
    uint8_t Alpha;
    bool UseKey;
    TPixel32 Out;
  };
  // Pixels are blue, green, red, alpha.
  const TCase cases[] = {
      {"half alpha", {50, 100, 200, 255}, 128, true, {25, 50, 100, 128}},
      {"black stays black", {0, 0, 0, 255}, 128, true, {0, 0, 0, 128}},
      {"white is the key", {255, 255, 255, 255}, 200, true, {0, 0, 0, 0}},
      {"white without the key", {255, 255, 255, 0}, 200, false, {200, 200, 200, 200}},
      {"opaque", {1, 2, 3, 0}, 255, true, {1, 2, 3, 255}},
      {"integer division", {255, 254, 1, 0}, 1, true, {1, 0, 0, 1}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AlphaPassPixel(c.In, c.Alpha, c.UseKey, 0xFFFFFF), c.Out);
  }
  // The key is compared as RGB with red in the low byte.
  EXPECT_EQ(AlphaPassPixel({0, 0, 255, 255}, 128, true, 0x0000FF), TPixel32{});
}

class THalfWindow : public TTransparentWindow {
protected:
  void DrawPicture() override { Picture().fill(QColor(200, 100, 50)); }
  // The first column is half transparent and the rest opaque, so one picture shows both results.
  uint8_t AlphaAt(int x, int) const override { return x == 0 ? 128 : 255; }
};

TEST(TransparentWindow, UpdatePictureRunsTheAlphaPassOverThePicture) {
  THalfWindow window;
  EXPECT_FALSE(window.Layered());
  window.UpdatePicture();
  EXPECT_TRUE(window.Layered());
  EXPECT_EQ(window.Picture().size(), QSize(100, 100));
  const QRgb half = window.Picture().pixel(0, 0), full = window.Picture().pixel(1, 0);
  EXPECT_EQ(qRed(half), 100);
  EXPECT_EQ(qGreen(half), 50);
  EXPECT_EQ(qBlue(half), 25);
  EXPECT_EQ(qAlpha(half), 128);
  EXPECT_EQ(qRed(full), 200);
  EXPECT_EQ(qAlpha(full), 255);
}

} // namespace
} // namespace bravel::shell
