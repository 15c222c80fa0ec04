// The 32-bit ARGB bitmap that effects are painted on: pixels with straight
// (not premultiplied) alpha in the top byte, combine and draw modes, the
// premultiplied copy the alpha-blending paint needs, stretched, nine-slice
// and tiled alpha blending, and the coverage-mask folds of supersampling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::themes::raster {

// A pixel: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using TColor32 = uint32_t;
// A platform colour: red in the low byte; the top byte $80 names a system
// colour by its index in the low byte.
using TColor = int32_t;

inline constexpr TColor32 Color32(int r, int g, int b, int a = 255) {
  return (TColor32(a & 255) << 24) | (TColor32(r & 255) << 16) | (TColor32(g & 255) << 8) | TColor32(b & 255);
}
inline constexpr int AlphaOf(TColor32 c) { return int(c >> 24); }
inline constexpr int RedOf(TColor32 c) { return int((c >> 16) & 255); }
inline constexpr int GreenOf(TColor32 c) { return int((c >> 8) & 255); }
inline constexpr int BlueOf(TColor32 c) { return int(c & 255); }
inline constexpr TColor32 WithAlpha(TColor32 c, int alpha) {
  return (c & 0x00FFFFFFu) | (TColor32(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)) << 24);
}

// A platform colour as an opaque pixel; a system colour is resolved first.
TColor32 Color32Of(TColor color);
// The platform colour of a pixel's red, green and blue.
TColor ColorOf(TColor32 color);
// A system colour (top byte $80) as its RGB value; others unchanged.
TColor ResolveSystemColor(TColor color);

// a * b / c rounded to the nearest integer (halves away from zero), as the
// platform's MulDiv; 0 when c is 0.
int MulDiv(int a, int b, int c);

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
  friend bool operator==(const TRect &, const TRect &) = default;
};
inline TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
TRect IntersectRect(const TRect &a, const TRect &b);
TRect UnionRect(const TRect &a, const TRect &b);

// How a drawn pixel combines with the one below: blend mixes the colour by
// the upper pixel's alpha and keeps the lower pixel's alpha; merge puts the
// upper pixel over the lower one (alpha composited).
enum class TCombineMode : uint8_t { cmBlend, cmMerge };
// Whether a bitmap drawn onto another replaces its pixels or is combined.
enum class TDrawMode : uint8_t { dmOpaque, dmBlend };

TColor32 BlendPixel(TColor32 upper, TColor32 lower);
TColor32 MergePixel(TColor32 upper, TColor32 lower);

// A bitmap of TColor32 pixels. Owned by whoever made it; one thread at a time.
class TBitmap32 {
public:
  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }
  // New pixels are 0 (transparent black); a negative size counts as 0.
  void SetSize(int width, int height);
  void Clear(TColor32 color);
  TColor32 *Bits() { return FPixels.data(); }
  const TColor32 *Bits() const { return FPixels.data(); }
  TColor32 *ScanLine(int y) { return FPixels.data() + size_t(y) * size_t(FWidth); }
  const TColor32 *ScanLine(int y) const { return FPixels.data() + size_t(y) * size_t(FWidth); }
  TColor32 Pixel(int x, int y) const { return FPixels[size_t(y) * size_t(FWidth) + size_t(x)]; }
  void SetPixel(int x, int y, TColor32 c) { FPixels[size_t(y) * size_t(FWidth) + size_t(x)] = c; }
  // Outside the bitmap: 0, and writes are dropped.
  TColor32 PixelS(int x, int y) const;
  void SetPixelS(int x, int y, TColor32 c);

  TCombineMode CombineMode() const { return FCombineMode; }
  void SetCombineMode(TCombineMode mode) { FCombineMode = mode; }
  TDrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TDrawMode mode) { FDrawMode = mode; }

  // Sets the pixels of the rectangle (clipped) to the colour.
  void FillRect(const TRect &rect, TColor32 color);
  // Combines the colour into the rectangle's pixels with this bitmap's
  // combine mode.
  void FillRectTransparent(const TRect &rect, TColor32 color);
  void Assign(const TBitmap32 &source);

  // Draws this bitmap onto the target with its top-left at (x, y), by this
  // bitmap's draw mode and combine mode; clipped to the target.
  void DrawTo(TBitmap32 &target, int x, int y) const;
  // The source rectangle of this bitmap onto the destination rectangle of
  // the target, stretched when their sizes differ (nearest sample).
  void DrawTo(TBitmap32 &target, const TRect &dst, const TRect &src) const;

  // A copy whose colour channels are multiplied by alpha / 255, rounded.
  TBitmap32 PremultipliedCopy() const;

  friend bool operator==(const TBitmap32 &a, const TBitmap32 &b) {
    return a.FWidth == b.FWidth && a.FHeight == b.FHeight && a.FPixels == b.FPixels;
  }

private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor32> FPixels;
  TCombineMode FCombineMode = TCombineMode::cmBlend;
  TDrawMode FDrawMode = TDrawMode::dmOpaque;
};

// Blends the premultiplied source rectangle over the destination rectangle
// of the target (stretched, nearest sample), as the platform's per-pixel
// alpha blend with a constant alpha of 255: d = s + d · (255 − sa) / 255.
// The target keeps straight alpha.
void StretchAlphaBlend(const TBitmap32 &premultiplied, const TRect &src, TBitmap32 &target, const TRect &dst);

// The crop margins of a nine-slice draw: left, top, right, bottom pixels.
struct TCropMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// Cuts source and destination into three rows and three columns by the
// margins and blends each source piece stretched into its destination
// piece; pieces that are empty on either side are skipped.
void NineSliceAlphaBlend(const TBitmap32 &premultiplied, const TRect &src, TBitmap32 &target, const TRect &dst,
                         const TCropMargins &crop);
// Repeats the source across the destination: mode 1 both ways, 2 along x
// (tiles at the destination's top), 3 along y (tiles at its left). Along x
// with a top or bottom crop, each tile spans the destination's height in
// three pieces (top, stretched middle, bottom); along y likewise with a left
// or right crop.
void TileAlphaBlend(const TBitmap32 &premultiplied, const TRect &src, TBitmap32 &target, const TRect &dst,
                    int repeatMode, const TCropMargins &crop = {});

// Every pixel's alpha set to 255, its colour kept.
void ForceOpaqueBitmap(TBitmap32 &bitmap);
// The low byte of each pixel read as coverage c: 0 gives 0; else the colour
// times c / 255 (rounded) with alpha c.
void ColorizeCoverage(TBitmap32 &bitmap, int red, int green, int blue);
// Each target pixel from the mean of the low bytes of the source's
// 2^level × 2^level block: the colour's RGB with that alpha, or background
// when it is 0. In place only at level 0; else the target is made the
// source's size shifted right by level.
void DownsampleCoverage(TBitmap32 &target, const TBitmap32 &source, TColor32 color, int level, TColor32 background);
// The mean of the low bytes of one block, as DownsampleCoverage reads it.
inline int BlockCoverage(const TBitmap32 &source, int x, int y, int level) {
  const int n = 1 << level;
  unsigned sum = 0;
  for (int j = 0; j < n; ++j) {
    const TColor32 *row = source.ScanLine((y << level) + j) + (x << level);
    for (int i = 0; i < n; ++i)
      sum += row[i] & 255u;
  }
  return int((sum >> level) >> level);
}

// PNG files with straight alpha. Writing throws on failure; reading gives
// false and an empty bitmap for a file that is missing or not a PNG.
void SavePng(const TBitmap32 &bitmap, const std::string &fileName);
// The bytes of the PNG file SavePng writes.
std::string EncodePng(const TBitmap32 &bitmap);
bool LoadPng(TBitmap32 &bitmap, const std::string &fileName);

} // namespace bravel::themes::raster
