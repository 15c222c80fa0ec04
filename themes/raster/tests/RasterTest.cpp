// The raster core: pixel combining, premultiplied copies, stretched,
// nine-slice and tiled blending, coverage folds, device-context drawing,
// PNG round trips, text layout and the blur.
#include "themes/raster/Bitmap32.h"
#include "themes/raster/Blur32.h"
#include "themes/raster/Canvas32.h"
#include "themes/raster/Text32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace bravel::themes::raster {
namespace {

// Runs the raster operations on small bitmaps built in memory and compares single pixels, mostly
// with values worked out by hand. Text depends on the installed fonts, so those tests measure the
// inked area through InkOf and check it against bounds or differences. The blur is compared with
// ReferenceBlur, a plain loop over the same kernel, while the kernel has a test of its own. The
// tests share no bitmaps and can run in any order; the PNG test writes to the test temp directory.
TEST(TBitmap32, CombinesPixelsByMode) {
  struct TCase {
    const char *Name;
    TColor32 Upper, Lower, Blend, Merge;
  };
  // Blend keeps the lower pixel's alpha, Merge computes a new one. Half red over blue gives 255 *
  // 128 / 255 = 0x80 red and 255 * 127 / 255 = 0x7F blue. Over nothing, Blend halves the red and
  // leaves alpha 0, while Merge returns the upper pixel.
  const TCase cases[] = {
      {"opaque upper replaces", 0xFF102030u, 0x80FFFFFFu, 0x80102030u, 0xFF102030u},
      {"transparent upper keeps", 0x00102030u, 0x80405060u, 0x80405060u, 0x80405060u},
      {"half over opaque", 0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu, 0xFF80007Fu},
      {"half over nothing", 0x80FF0000u, 0x00000000u, 0x00800000u, 0x80FF0000u},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BlendPixel(c.Upper, c.Lower), c.Blend);
    EXPECT_EQ(MergePixel(c.Upper, c.Lower), c.Merge);
  }
}

TEST(TBitmap32, PremultipliedCopyRoundsChannels) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Color32(255, 128, 1, 128));
  b.SetPixel(1, 0, Color32(200, 100, 50, 0));
  const TBitmap32 p = b.PremultipliedCopy();
  // 128 * 128 / 255 = 64.25 becomes 64, and 1 * 128 / 255 = 0.502 becomes 1, where truncation
  // would give 0.
  EXPECT_EQ(p.Pixel(0, 0), Color32(128, 64, 1, 128));
  EXPECT_EQ(p.Pixel(1, 0), 0u);
}

TEST(TBitmap32, NineSliceKeepsCornersAndStretchesTheMiddle) {
  // A 6 × 6 source: a 2-pixel red frame around a blue middle.
  TBitmap32 source(6, 6);
  source.Clear(Color32(255, 0, 0));
  source.FillRect({2, 2, 4, 4}, Color32(0, 0, 255));
  TBitmap32 target(20, 10);
  NineSliceAlphaBlend(source.PremultipliedCopy(), source.BoundsRect(), target, target.BoundsRect(), {2, 2, 2, 2});
  EXPECT_EQ(target.Pixel(1, 1), Color32(255, 0, 0));
  EXPECT_EQ(target.Pixel(18, 8), Color32(255, 0, 0));
  EXPECT_EQ(target.Pixel(10, 5), Color32(0, 0, 255));
  // The middle spans columns 2 to 17 and rows 2 to 7; these are its first and last pixels, so a
  // border one pixel too wide would fail.
  EXPECT_EQ(target.Pixel(2, 2), Color32(0, 0, 255));
  EXPECT_EQ(target.Pixel(17, 7), Color32(0, 0, 255));
  // Stretched whole, the frame grows with the picture.
  TBitmap32 stretched(12, 12);
  StretchAlphaBlend(source.PremultipliedCopy(), source.BoundsRect(), stretched, stretched.BoundsRect());
  // At twice the size the frame is 4 pixels wide: red ends at 3 and blue starts at 4, with no
  // mixed pixel between.
  EXPECT_EQ(stretched.Pixel(3, 3), Color32(255, 0, 0));
  EXPECT_EQ(stretched.Pixel(4, 4), Color32(0, 0, 255));
}

TEST(TBitmap32, AlphaBlendOfHalfTransparentPixelsOverOpaque) {
  TBitmap32 source(1, 1), target(1, 1);
  source.SetPixel(0, 0, Color32(255, 255, 255, 128));
  target.Clear(Color32(0, 0, 0));
  StretchAlphaBlend(source.PremultipliedCopy(), source.BoundsRect(), target, target.BoundsRect());
  EXPECT_EQ(target.Pixel(0, 0), Color32(128, 128, 128));
}

TEST(TBitmap32, TilesAlongTheAskedDirectionOnly) {
  TBitmap32 strip(2, 2);
  strip.Clear(Color32(0, 255, 0));
  const TBitmap32 p = strip.PremultipliedCopy();
  TBitmap32 across(7, 6), both(7, 6);
  TileAlphaBlend(p, strip.BoundsRect(), across, across.BoundsRect(), 2);
  TileAlphaBlend(p, strip.BoundsRect(), both, both.BoundsRect(), 1);
  // Three whole tiles reach column 5; column 6 shows that the cut fourth tile is drawn.
  EXPECT_EQ(across.Pixel(6, 1), Color32(0, 255, 0));
  // The last argument 2 repeats along x only, so rows below the tile's height stay empty; 1
  // repeats both ways.
  EXPECT_EQ(across.Pixel(6, 2), 0u);
  EXPECT_EQ(both.Pixel(6, 5), Color32(0, 255, 0));
}

TEST(TBitmap32, StripTilesKeepTheirCroppedEndsWhole) {
  // Two rows each of red, blue, green; tiled along x over 20 rows.
  TBitmap32 strip(2, 6);
  strip.FillRect({0, 0, 2, 2}, Color32(255, 0, 0));
  strip.FillRect({0, 2, 2, 4}, Color32(0, 0, 255));
  strip.FillRect({0, 4, 2, 6}, Color32(0, 255, 0));
  TBitmap32 target(6, 20);
  TileAlphaBlend(strip.PremultipliedCopy(), strip.BoundsRect(), target, target.BoundsRect(), 2, {0, 2, 0, 2});
  for (int x : {0, 3, 5}) {
    SCOPED_TRACE(x);
    // Red keeps rows 0 to 1 and green rows 18 to 19, while blue fills 2 to 17. The three columns
    // fall into the three tiles across.
    EXPECT_EQ(target.Pixel(x, 1), Color32(255, 0, 0));
    EXPECT_EQ(target.Pixel(x, 10), Color32(0, 0, 255));
    EXPECT_EQ(target.Pixel(x, 17), Color32(0, 0, 255));
    EXPECT_EQ(target.Pixel(x, 18), Color32(0, 255, 0));
  }
}

TEST(Coverage, FoldsBlocksIntoAlpha) {
  // Level 1: a 2 × 2 block with coverage 255, 255, 0, 0 gives 127.
  TBitmap32 source(4, 2), target;
  source.SetPixel(0, 0, 0xFF0000FFu);
  source.SetPixel(1, 0, 0xFF0000FFu);
  // The average 510 / 4 = 127.5 is cut, not rounded. The right block has no coverage and takes the
  // last argument as its pixel.
  DownsampleCoverage(target, source, Color32(9, 8, 7), 1, 0x12345678u);
  ASSERT_EQ(target.Width(), 2);
  EXPECT_EQ(target.Pixel(0, 0), Color32(9, 8, 7, 127));
  EXPECT_EQ(target.Pixel(1, 0), 0x12345678u);
  // In place at level 2: the bitmap becomes a quarter of its size.
  TBitmap32 same(8, 8);
  same.Clear(0xFF0000FFu);
  // Source and target are one bitmap, so the old pixels must be read before they are replaced.
  // Level 2 folds 4 × 4 blocks, 8 pixels to 2.
  DownsampleCoverage(same, same, Color32(1, 2, 3), 2, 0);
  EXPECT_EQ(same.Width(), 2);
  EXPECT_EQ(same.Pixel(1, 1), Color32(1, 2, 3, 255));
}

TEST(TCanvas32, RectangleCoversItsPixelsWithRightAndBottomExclusive) {
  TBitmap32 b(10, 10);
  b.Clear(0xFF000000u);
  TCanvas32 canvas(b);
  canvas.Pen.Color = 0xFFFF0000u;
  canvas.Brush.Color = 0xFF00FF00u;
  // Covers columns 2 to 6 and rows 3 to 7, the pen on the outer ring and the brush inside.
  canvas.Rectangle(2, 3, 7, 8);
  EXPECT_EQ(b.Pixel(2, 3), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(6, 7), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(4, 5), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(7, 5), 0xFF000000u);
  EXPECT_EQ(b.Pixel(4, 8), 0xFF000000u);
  EXPECT_EQ(b.Pixel(1, 3), 0xFF000000u);
}

TEST(TCanvas32, FilledPathCoversTheOutlineAndStrokesOnlyDrawnSteps) {
  TBitmap32 b(12, 12);
  b.Clear(0xFF000000u);
  TCanvas32 canvas(b);
  canvas.Brush.Color = 0xFF0000FFu;
  canvas.BeginPath();
  canvas.MoveTo(1, 1);
  canvas.LineTo(10, 1);
  canvas.LineTo(10, 10);
  canvas.LineTo(1, 10);
  canvas.EndPath();
  canvas.FillPath();
  EXPECT_EQ(b.Pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(b.Pixel(9, 5), 0xFF0000FFu);
  EXPECT_EQ(b.Pixel(0, 5), 0xFF000000u);
  canvas.Pen.Color = 0xFFFF0000u;
  canvas.MoveTo(1, 1);
  canvas.MoveTo(1, 10);
  canvas.LineTo(1, 1);
  EXPECT_EQ(b.Pixel(1, 5), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(9, 5), 0xFF0000FFu);
  // The recorded outline ran through column 10; had FillPath not dropped it, this stroke would
  // have reddened the pixel.
  EXPECT_EQ(b.Pixel(10, 5), 0xFF000000u);
}

TEST(Png, RoundTripKeepsOpaqueAndTransparentPixels) {
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, Color32(10, 20, 30));
  b.SetPixel(1, 0, Color32(255, 0, 0, 128));
  b.SetPixel(2, 0, 0);
  const std::string file = testing::TempDir() + "/raster-roundtrip.png";
  SavePng(b, file);
  TBitmap32 back;
  ASSERT_TRUE(LoadPng(back, file));
  EXPECT_EQ(back.Pixel(0, 0), Color32(10, 20, 30));
  EXPECT_EQ(back.Pixel(1, 0), Color32(255, 0, 0, 128));
  // Only alpha is compared, since the colour of a fully transparent pixel is not visible.
  EXPECT_EQ(AlphaOf(back.Pixel(2, 0)), 0);
  // The bitmap still holds the first picture, so the next check shows that a failed load empties
  // it.
  EXPECT_FALSE(LoadPng(back, testing::TempDir() + "/no-such-file.png"));
  EXPECT_TRUE(back.Empty());
}

// The ink of a bitmap: first and last rows and columns with coverage.
struct TInk {
  // The bounds start inside out, so the first inked pixel replaces all four; a blank bitmap keeps
  // Right and Bottom at -1.
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  int Rows() const { return Bottom - Top + 1; }
};
// Looks at the blue byte only, which suits blue text on a cleared bitmap; a white background would
// count as ink.
TInk InkOf(const TBitmap32 &b) {
  TInk ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) & 255u) {
        ink.Left = std::min(ink.Left, x);
        ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

TEST(Text, LiberationFacesStandInForArial) {
  // Depends on the machine: fontconfig has to resolve Arial to an installed Liberation file.
  EXPECT_NE(FontFileOf({"Arial", -12, 0}).find("Liberation"), std::string::npos);
}

TEST(Text, AlignsBreaksAndKeepsSingleLines) {
  const TFontSpec font{"Arial", -12, 0};
  const TTextExtent extent = MeasureText(font, "Hello");
  ASSERT_GT(extent.Width, 0);
  TBitmap32 left(100, 60), right(100, 60), single(100, 60), broken(30, 60);
  DrawText(left, font, "Hello", {0, 0, 100, 60}, dt::SingleLine, Color32(0, 0, 255));
  DrawText(right, font, "Hello", {0, 0, 100, 60}, dt::Right | dt::Bottom | dt::SingleLine, Color32(0, 0, 255));
  // The slack allows for the side bearings of the glyphs and, at the bottom, for the descent below
  // the baseline.
  EXPECT_LE(InkOf(left).Left, 2);
  EXPECT_GE(InkOf(right).Right, 95);
  EXPECT_GE(InkOf(right).Bottom, 50);
  DrawText(single, font, "one\ntwo", {0, 0, 100, 60}, dt::SingleLine, Color32(0, 0, 255));
  DrawText(broken, font, "one two three", {0, 0, 30, 60}, dt::WordBreak, Color32(0, 0, 255));
  EXPECT_LT(InkOf(single).Rows(), extent.Height);
  // Two lines cannot ink more than two line heights, so this shows a third line.
  EXPECT_GT(InkOf(broken).Rows(), 2 * extent.Height);
}

TEST(Text, LetterSpacingWidensEveryAdvance) {
  const TFontSpec font{"Arial", -48, 0};
  TBitmap32 plain(400, 60), spaced(400, 60);
  DrawTextWithSpacing(plain, font, "IIII", {0, 0, 400, 60}, TTextAlign::Left, 0, Color32(0, 0, 255));
  DrawTextWithSpacing(spaced, font, "IIII", {0, 0, 400, 60}, TTextAlign::Left, 8, Color32(0, 0, 255));
  // Three gaps between four glyphs, each 8 pixels wider.
  EXPECT_EQ(InkOf(spaced).Right - InkOf(plain).Right, 24);
  // Spacing comes after a glyph, so the first one must not move.
  EXPECT_EQ(InkOf(spaced).Left, InkOf(plain).Left);
}

} // namespace
} // namespace bravel::themes::raster

namespace bravel::themes::raster {
namespace {

TEST(Blur32, KeepsUniformImagesAndEdgeColours) {
  TBitmap32 uniform(16, 16);
  uniform.Clear(Color32(10, 200, 30));
  TBitmap32 copy;
  copy.Assign(uniform);
  ASSERT_TRUE(GaussianBlur32(copy, 3));
  // Equality is exact even if the rounded weights miss 2^16 slightly: the error stays far below
  // half a level. Repeated edge pixels keep the border from fading.
  EXPECT_TRUE(copy == uniform);
  // A red square on transparent: the soft edge stays red, only its alpha falls.
  TBitmap32 square(40, 40);
  square.FillRect({10, 10, 30, 30}, Color32(255, 0, 0));
  ASSERT_TRUE(GaussianBlur32(square, 2));
  const TColor32 edge = square.Pixel(9, 20);
  EXPECT_GT(AlphaOf(edge), 0);
  EXPECT_LT(AlphaOf(edge), 255);
  // Blurring premultiplied channels and dividing by alpha afterwards keeps red at 255; straight
  // channels would mix in the black of the transparent pixels.
  EXPECT_EQ(RedOf(edge), 255);
  EXPECT_EQ(GreenOf(edge), 0);
  // At radius 2 the kernel reaches 5 pixels, and the square starts 10 away.
  EXPECT_EQ(AlphaOf(square.Pixel(0, 0)), 0);
  EXPECT_FALSE(GaussianBlur32(square, 0));
}

// The same kernel applied plainly in double precision on premultiplied
// channels, edges repeated.
TBitmap32 ReferenceBlur(const TBitmap32 &source, double radius) {
  // Shares MakeBlurKernel with the tested code, so a comparison checks the passes and not the
  // weights.
  const TBlurKernel k = MakeBlurKernel(radius);
  const int w = source.Width(), h = source.Height();
  std::vector<double> plane(size_t(w * h * 4)), pass(size_t(w * h * 4));
  for (int i = 0; i < w * h; ++i) {
    const TColor32 c = source.Bits()[i];
    const double a = AlphaOf(c);
    plane[size_t(i * 4)] = a;
    plane[size_t(i * 4 + 1)] = std::round(RedOf(c) * a / 255);
    plane[size_t(i * 4 + 2)] = std::round(GreenOf(c) * a / 255);
    plane[size_t(i * 4 + 3)] = std::round(BlueOf(c) * a / 255);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 4; ++ch) {
        // Clamping repeats the edge: at x = 0, j = -2 reads column 0.
        double sum = 0;
        for (int j = -k.HalfWidth; j <= k.HalfWidth; ++j)
          sum += k.Weight(j) * plane[size_t((y * w + std::clamp(x + j, 0, w - 1)) * 4 + ch)];
        // Rounded between the passes, because the fast blur stores whole bytes there as well.
        pass[size_t((y * w + x) * 4 + ch)] = std::round(sum);
      }
  TBitmap32 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v[4];
      for (int ch = 0; ch < 4; ++ch) {
        double sum = 0;
        for (int j = -k.HalfWidth; j <= k.HalfWidth; ++j)
          sum += k.Weight(j) * pass[size_t((std::clamp(y + j, 0, h - 1) * w + x) * 4 + ch)];
        v[ch] = std::round(sum);
      }
      // The result stays premultiplied, so it has to be compared with a premultiplied copy.
      out.SetPixel(x, y, Color32(int(v[1]), int(v[2]), int(v[3]), int(v[0])));
    }
  return out;
}

TEST(Blur32, MatchesThePlainLoopWithinOneLevel) {
  // Unequal sides would reveal width and height swapped in the transposed passes.
  TBitmap32 source(37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      source.SetPixel(x, y, Color32((x * 37) & 255, (y * 11) & 255, (x * y) & 255, (x + y) % 3 ? 255 : 90));
  TBitmap32 fast;
  fast.Assign(source);
  ASSERT_TRUE(GaussianBlur32(fast, 2.5));
  const TBitmap32 reference = ReferenceBlur(source, 2.5);
  const TBitmap32 a = fast.PremultipliedCopy();
  int worst = 0;
  for (int i = 0; i < 37 * 23; ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(int((a.Bits()[i] >> shift) & 255) - int((reference.Bits()[i] >> shift) & 255)));
  // Going to straight alpha and back adds rounding to that of the blur, so two levels are allowed.
  EXPECT_LE(worst, 2);
}

TEST(Blur32, KernelIsCutWhereTheTailsComeToHalfAGreyLevel) {
  for (double radius : {0.5, 1.0, 3.0, 10.0}) {
    SCOPED_TRACE(radius);
    const TBlurKernel k = MakeBlurKernel(radius);
    double sum = 0;
    for (int j = -k.HalfWidth; j <= k.HalfWidth; ++j)
      sum += k.Weight(j);
    EXPECT_NEAR(sum, 1.0, 1e-9);
    // At radius 0.5 the dropped tail is only about 0.0005 when the half width comes down to 1, so
    // the lower limit of the loop stops it, not the tail.
    EXPECT_GE(k.HalfWidth, 1);
    // Narrow kernels end on larger weights: at radius 1 the half width is 2 and the last weight
    // about 0.054, far above 1 / 255.
    if (radius >= 3) {
      EXPECT_LT(k.Weight(k.HalfWidth), 1.0 / 255);
    }
  }
  // Narrow kernels keep one neighbour on each side.
  EXPECT_EQ(MakeBlurKernel(0.5).HalfWidth, 1);
}

} // namespace
} // namespace bravel::themes::raster
