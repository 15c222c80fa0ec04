// The Gaussian blur against an independent reference and its edge cases.
#include "foundation/gui/GaussianBlur.h"

#include "platform/windowing/Bitmap.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

using windowing::TBitmap;
using windowing::TPixelFormat;

// A radius of 3 gives a half-width of 8, so 17 weights from -8 to 8. They have to add up to 1, or
// a blur would brighten or darken the whole image.
TEST(GaussianBlur, KernelIsCutWhereTheTailsComeToHalfAGreyLevel) {
  const struct {
    double Radius;
    int HalfWidth;
  } cases[] = {{1, 2}, {3, 8}, {5, 14}, {10, 30}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Radius);
    const TGaussianKernel kernel = MakeGaussianKernel(c.Radius);
    EXPECT_EQ(kernel.HalfWidth, c.HalfWidth);
    double sum = 0;
    for (int j = -kernel.HalfWidth; j <= kernel.HalfWidth; ++j)
      sum += kernel.Weight(j);
    EXPECT_NEAR(sum, 1.0, 1e-5);
    EXPECT_EQ(kernel.Weight(-1), kernel.Weight(1));
  }
}

// Sums outside 0 to 255 are clamped, and fractions are dropped rather than rounded: 254.99 becomes
// 254.
TEST(GaussianBlur, ChannelValueClampsAndTruncates) {
  const struct {
    double Sum;
    int Value;
  } cases[] = {{255, 255}, {254.99, 254}, {-0.5, 0}, {300, 255}, {0.99, 0}, {128.5, 128}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sum);
    EXPECT_EQ(ChannelValue(c.Sum), c.Value);
  }
}

TEST(GaussianBlur, MatchesTheCommittedReferenceWithinOneLevel) {
  TBitmap image, reference;
  ASSERT_TRUE(image.LoadFromFile(BRAVEL_TEST_DATA "/blur_input.ppm"));
  ASSERT_TRUE(reference.LoadFromFile(BRAVEL_TEST_DATA "/blur_reference_r4.ppm"));
  // GaussianBlur refuses a 32-bit image, so both pictures are brought to 24 bits first; that also
  // lets their rows be compared byte by byte, three to a pixel.
  image.SetPixelFormat(TPixelFormat::pf24bit);
  reference.SetPixelFormat(TPixelFormat::pf24bit);
  ASSERT_TRUE(GaussianBlur(image, 4));
  int worst = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int i = 0; i < image.Width() * 3; ++i)
      worst = std::max(worst, std::abs(int(image.ScanLine(y)[i]) - int(reference.ScanLine(y)[i])));
  EXPECT_LE(worst, 1);
}

TEST(GaussianBlur, OneColourStaysOrDropsOneLevel) {
  TBitmap image(17, 9, TPixelFormat::pf24bit);
  image.Image().fill(QColor(200, 100, 37));
  ASSERT_TRUE(GaussianBlur(image, 3));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t *p = image.ScanLine(y) + 3 * x;
      // Bytes lie in the order blue, green, red. The weights add up to 1 within rounding, so a sum
      // just under 200 is truncated to 199; a larger drop, for example near the borders, would be
      // an error.
      EXPECT_TRUE(p[0] == 37 || p[0] == 36);
      EXPECT_TRUE(p[1] == 100 || p[1] == 99);
      EXPECT_TRUE(p[2] == 200 || p[2] == 199);
    }
}

TEST(GaussianBlur, LonePixelSpreadsIntoASymmetricHaloOfTheKernelsHalfWidth) {
  const int size = 41, c = 20;
  TBitmap image(size, size, TPixelFormat::pf24bit);
  image.SetPixel(c, c, 0xFFFFFF);
  ASSERT_TRUE(GaussianBlur(image, 10));
  const int s = MakeGaussianKernel(10).HalfWidth;
  // One channel is enough, since a white pixel spreads equally in all three.
  auto at = [&](int x, int y) { return image.ScanLine(y)[3 * x]; };
  // Compares left with right, above with below, and row with column, out to the image's edge at a
  // distance of 20.
  for (int d = 1; d <= c; ++d) {
    EXPECT_EQ(at(c - d, c), at(c + d, c));
    EXPECT_EQ(at(c, c - d), at(c, c + d));
    EXPECT_EQ(at(c - d, c), at(c, c - d));
  }
  // Nothing reaches beyond the half-width in a row.
  EXPECT_EQ(image.ScanLine(c)[3 * (c + s + 1)], 0);
}

// Refusal is a false result, not an exception, and the pixels stay as they were. An empty bitmap
// is refused in the same way.
TEST(GaussianBlur, RefusesOtherFormatsAndLeavesThemUnchanged) {
  TBitmap image(4, 4, TPixelFormat::pf32bit);
  image.Image().fill(qRgba(10, 200, 30, 255));
  const QImage before = image.Image();
  EXPECT_FALSE(GaussianBlur(image, 2));
  EXPECT_EQ(image.Image(), before);
  TBitmap empty;
  EXPECT_FALSE(GaussianBlur(empty, 2));
}

// The same five values, once standing and once lying, must blur to the same result, so the two
// directions are treated alike.
TEST(GaussianBlur, SinglePixelLinesKeepTheirValueAcrossThatDirection) {
  TBitmap column(1, 5, TPixelFormat::pf24bit);
  for (int y = 0; y < 5; ++y)
    column.SetPixel(0, y, y == 2 ? 0xFFFFFF : 0);
  TBitmap row(5, 1, TPixelFormat::pf24bit);
  row.SetPixel(2, 0, 0xFFFFFF);
  ASSERT_TRUE(GaussianBlur(column, 1));
  ASSERT_TRUE(GaussianBlur(row, 1));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(column.ScanLine(i)[0], row.ScanLine(0)[3 * i]);
  }
  // The bright middle has to lose something to its neighbours; otherwise two untouched images
  // would pass the comparison above.
  EXPECT_LT(column.ScanLine(2)[0], 255);
}

} // namespace
} // namespace bravel::foundation::gui
