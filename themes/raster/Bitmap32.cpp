// The 32-bit bitmap, its blends and folds, and its PNG form (through cairo).
#include "themes/raster/Bitmap32.h"

#include "themes/raster/Messages.h"

#include "platform/rtl/Exception.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace bravel::themes::raster {

namespace {

// The usual look of the system colours an effect may name.
constexpr TColor SystemColors[] = {
    0xC8D0D4, // scroll bar
    0x984E00, // background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x000000, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application workspace
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x544E43, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
};

// Divides by 255 to the nearest integer. For products of two bytes the largest input is 65025,
// which gives 255, so the result always fits a byte.
inline uint8_t Div255(unsigned v) { return uint8_t((v + 127) / 255); }

} // namespace

TColor ResolveSystemColor(TColor color) {
  // The test is done unsigned because a top byte of $80 makes the signed value negative. Any other
  // top byte passes through untouched.
  if ((uint32_t(color) & 0xFF000000u) != 0x80000000u)
    return color;
  const unsigned index = unsigned(color) & 0xFFu;
  // $8000000F has index 15 and gives the button face, 0xF0F0F0. An index past the table's end
  // falls through to black.
  if (index < std::size(SystemColors))
    return SystemColors[index];
  return 0;
}

TColor32 Color32Of(TColor color) {
  // The two formats hold red and blue at opposite ends, so the bytes change places: system colour
  // 1 is 0x984E00 and becomes the pixel 0xFF004E98.
  const uint32_t c = uint32_t(ResolveSystemColor(color));
  return Color32(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255), 255);
}

// Alpha is dropped and the top byte stays 0, so the result can never be taken for a system colour.
TColor ColorOf(TColor32 color) { return TColor(RedOf(color) | (GreenOf(color) << 8) | (BlueOf(color) << 16)); }

int MulDiv(int a, int b, int c) {
  if (c == 0)
    return 0;
  // The product is formed in 64 bits, as two large ints would overflow 32.
  const int64_t p = int64_t(a) * int64_t(b);
  const int64_t half = std::llabs(int64_t(c)) / 2;
  // The sign is settled first and the rounding done on magnitudes, which sends halves away from
  // zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3, returned as -3.
  const bool negative = (p < 0) != (c < 0);
  const int64_t q = (std::llabs(p) + half) / std::llabs(int64_t(c));
  return int(negative ? -q : q);
}

TRect IntersectRect(const TRect &a, const TRect &b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  // Rectangles that do not meet would yield a right edge left of the left one. They all become the
  // zero rectangle instead, so loops over the result do not run.
  if (r.IsEmpty())
    return {};
  return r;
}

TRect UnionRect(const TRect &a, const TRect &b) {
  // An empty rectangle adds nothing. Otherwise a default {0, 0, 0, 0} joined with {10, 10, 20, 20}
  // would stretch the result to the origin.
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Mixes colour only and keeps the lower alpha: white at alpha 128 over opaque black gives
// 0xFF808080. Over a transparent pixel the colour changes but the pixel stays transparent.
TColor32 BlendPixel(TColor32 upper, TColor32 lower) {
  const unsigned a = unsigned(AlphaOf(upper));
  if (a == 0)
    return lower;
  if (a == 255)
    return (upper & 0x00FFFFFFu) | (lower & 0xFF000000u);
  const unsigned ia = 255 - a;
  return Color32(Div255(RedOf(upper) * a + RedOf(lower) * ia), Div255(GreenOf(upper) * a + GreenOf(lower) * ia),
                 Div255(BlueOf(upper) * a + BlueOf(lower) * ia), AlphaOf(lower));
}

// Composites both alphas. The three early returns cover the cases where one pixel decides alone,
// and they also leave fa at least 1 below, so the division by oa is never by zero.
TColor32 MergePixel(TColor32 upper, TColor32 lower) {
  const unsigned fa = unsigned(AlphaOf(upper));
  if (fa == 255)
    return upper;
  if (fa == 0)
    return lower;
  const unsigned ba = unsigned(AlphaOf(lower));
  if (ba == 0)
    return upper;
  // Out alpha (0..255²) and the colours weighted by their share of it.
  const unsigned wb = ba * (255 - fa);
  const unsigned oa = fa * 255 + wb;
  // Each colour counts by its share of the output alpha. White over black, both at alpha 128, has
  // weights 32640 and 16256, so oa is 48896: the channels come to 170 and the alpha to 192.
  auto mix = [&](int f, int b) { return int((unsigned(f) * fa * 255 + unsigned(b) * wb + oa / 2) / oa); };
  return Color32(mix(RedOf(upper), RedOf(lower)), mix(GreenOf(upper), GreenOf(lower)),
                 mix(BlueOf(upper), BlueOf(lower)), int((oa + 127) / 255));
}

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size keeps the pixels as they are. Only a real change clears them, and then
  // nothing of the old picture is carried over, so a caller that needs a blank bitmap must call
  // Clear.
  if (width == FWidth && height == FHeight)
    return;
  FWidth = width;
  FHeight = height;
  FPixels.assign(size_t(width) * size_t(height), 0);
}

void TBitmap32::Clear(TColor32 color) { std::fill(FPixels.begin(), FPixels.end(), color); }

TColor32 TBitmap32::PixelS(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
    return 0;
  return Pixel(x, y);
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
    return;
  SetPixel(x, y, c);
}

void TBitmap32::FillRect(const TRect &rect, TColor32 color) {
  // ScanLine does no bounds check, so the clipping here is what keeps the writes inside the pixel
  // vector.
  const TRect r = IntersectRect(rect, BoundsRect());
  for (int y = r.Top; y < r.Bottom; ++y)
    std::fill(ScanLine(y) + r.Left, ScanLine(y) + r.Right, color);
}

// Only the combine mode matters here, not the draw mode. In blend mode a fill over transparent
// pixels leaves them transparent; merge is needed to make them visible.
void TBitmap32::FillRectTransparent(const TRect &rect, TColor32 color) {
  const TRect r = IntersectRect(rect, BoundsRect());
  for (int y = r.Top; y < r.Bottom; ++y) {
    TColor32 *p = ScanLine(y);
    for (int x = r.Left; x < r.Right; ++x)
      p[x] = FCombineMode == TCombineMode::cmMerge ? MergePixel(color, p[x]) : BlendPixel(color, p[x]);
  }
}

// The modes travel with the pixels, although operator== compares only size and pixels.
void TBitmap32::Assign(const TBitmap32 &source) {
  FWidth = source.FWidth;
  FHeight = source.FHeight;
  FPixels = source.FPixels;
  FCombineMode = source.FCombineMode;
  FDrawMode = source.FDrawMode;
}

void TBitmap32::DrawTo(TBitmap32 &target, int x, int y) const {
  DrawTo(target, {x, y, x + FWidth, y + FHeight}, BoundsRect());
}

void TBitmap32::DrawTo(TBitmap32 &target, const TRect &dst, const TRect &src) const {
  if (dst.IsEmpty() || src.IsEmpty())
    return;
  // Only the loop range is clipped. Source positions are still measured from the full destination
  // rectangle, so a picture partly off the target is cut, not shifted or rescaled.
  const TRect clip = IntersectRect(dst, target.BoundsRect());
  const bool same = dst.Width() == src.Width() && dst.Height() == src.Height();
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    // Stretching rounds down to a source row: two rows drawn over four give 0, 0, 1, 1. The
    // product is 64-bit to avoid overflow.
    const int sy = same ? src.Top + (y - dst.Top) : src.Top + int(int64_t(y - dst.Top) * src.Height() / dst.Height());
    // The source rectangle may reach outside this bitmap; target pixels that would come from there
    // keep their value.
    if (sy < 0 || sy >= FHeight)
      continue;
    const TColor32 *s = ScanLine(sy);
    TColor32 *d = target.ScanLine(y);
    for (int x = clip.Left; x < clip.Right; ++x) {
      const int sx = same ? src.Left + (x - dst.Left) : src.Left + int(int64_t(x - dst.Left) * src.Width() / dst.Width());
      if (sx < 0 || sx >= FWidth)
        continue;
      const TColor32 c = s[sx];
      // Opaque drawing copies the alpha too, so a transparent source pixel erases the one below.
      if (FDrawMode == TDrawMode::dmOpaque)
        d[x] = c;
      else if (FCombineMode == TCombineMode::cmMerge)
        d[x] = MergePixel(c, d[x]);
      else
        d[x] = BlendPixel(c, d[x]);
    }
  }
}

TBitmap32 TBitmap32::PremultipliedCopy() const {
  TBitmap32 copy;
  copy.Assign(*this);
  for (TColor32 &c : copy.FPixels) {
    const unsigned a = unsigned(AlphaOf(c));
    // 0x80FF0000 becomes 0x80800000. A pixel with alpha 0 loses its colour entirely, so the step
    // cannot be undone for it.
    c = Color32(Div255(RedOf(c) * a), Div255(GreenOf(c) * a), Div255(BlueOf(c) * a), int(a));
  }
  return copy;
}

void StretchAlphaBlend(const TBitmap32 &premultiplied, const TRect &src, TBitmap32 &target, const TRect &dst) {
  if (dst.IsEmpty() || src.IsEmpty())
    return;
  const TRect clip = IntersectRect(dst, target.BoundsRect());
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const int sy = src.Top + int(int64_t(y - dst.Top) * src.Height() / dst.Height());
    if (sy < 0 || sy >= premultiplied.Height())
      continue;
    const TColor32 *s = premultiplied.ScanLine(sy);
    TColor32 *d = target.ScanLine(y);
    for (int x = clip.Left; x < clip.Right; ++x) {
      const int sx = src.Left + int(int64_t(x - dst.Left) * src.Width() / dst.Width());
      if (sx < 0 || sx >= premultiplied.Width())
        continue;
      const TColor32 c = s[sx];
      const unsigned sa = unsigned(AlphaOf(c));
      // Leaves the target pixel exactly as it was, with no rounding from a trip through
      // premultiplied form.
      if (sa == 0)
        continue;
      const unsigned da = unsigned(AlphaOf(d[x]));
      const unsigned ia = 255 - sa;
      // Work premultiplied, then return to straight alpha.
      const unsigned oa = sa + Div255(da * ia);
      // The target channel is premultiplied, covered by the source and divided by the new alpha.
      // Premultiplied red 128 at alpha 128 over opaque blue gives red 128 and blue 127 at alpha
      // 255. The cap at 255 absorbs rounding in the separate steps.
      auto channel = [&](int sc, int dc) {
        const unsigned pd = Div255(unsigned(dc) * da);
        const unsigned pc = unsigned(sc) + Div255(pd * ia);
        return oa == 0 ? 0 : int(std::min(255u, (pc * 255 + oa / 2) / oa));
      };
      d[x] = Color32(channel(RedOf(c), RedOf(d[x])), channel(GreenOf(c), GreenOf(d[x])),
                     channel(BlueOf(c), BlueOf(d[x])), int(oa));
    }
  }
}

void NineSliceAlphaBlend(const TBitmap32 &premultiplied, const TRect &src, TBitmap32 &target, const TRect &dst,
                         const TCropMargins &crop) {
  // Returns the four borders of three pieces: cuts(0, 30, 5, 8) gives 0, 5, 22, 30. Source and
  // destination use the same margins, so corners keep their size, edges stretch one way and the
  // middle both ways.
  auto cuts = [](int a, int b, int first, int last) {
    return std::array<int, 4>{a, a + first, b - last, b};
  };
  const auto sx = cuts(src.Left, src.Right, crop.Left, crop.Right);
  const auto sy = cuts(src.Top, src.Bottom, crop.Top, crop.Bottom);
  const auto dx = cuts(dst.Left, dst.Right, crop.Left, crop.Right);
  const auto dy = cuts(dst.Top, dst.Bottom, crop.Top, crop.Bottom);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const TRect s{sx[size_t(column)], sy[size_t(row)], sx[size_t(column) + 1], sy[size_t(row) + 1]};
      const TRect d{dx[size_t(column)], dy[size_t(row)], dx[size_t(column) + 1], dy[size_t(row) + 1]};
      // When the margins use up the whole width or height, the middle piece has a right edge at or
      // before its left one and is skipped here.
      if (s.IsEmpty() || d.IsEmpty())
        continue;
      StretchAlphaBlend(premultiplied, s, target, d);
    }
}

void TileAlphaBlend(const TBitmap32 &premultiplied, const TRect &src, TBitmap32 &target, const TRect &dst,
                    int repeatMode, const TCropMargins &crop) {
  const int w = src.Width(), h = src.Height();
  // Also guards the divisions by w and h below.
  if (w <= 0 || h <= 0 || dst.IsEmpty())
    return;
  // The loops include their upper bound, so 0 still means one column. The added 1 covers a width
  // that is not a multiple of the tile's.
  const int columns = repeatMode == 3 ? 0 : dst.Width() / w + 1;
  const int rows = repeatMode == 2 ? 0 : dst.Height() / h + 1;
  // Margins count only across the direction of repetition: top and bottom in mode 2, left and
  // right in mode 3. Mode 1 ignores the crop.
  const bool rowPieces = repeatMode == 2 && (crop.Top > 0 || crop.Bottom > 0);
  const bool columnPieces = repeatMode == 3 && (crop.Left > 0 || crop.Right > 0);
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) {
      const int x = dst.Left + i * w, y = dst.Top + j * h;
      if (rowPieces)
        NineSliceAlphaBlend(premultiplied, src, target, {x, dst.Top, x + w, dst.Bottom}, {0, crop.Top, 0, crop.Bottom});
      else if (columnPieces)
        NineSliceAlphaBlend(premultiplied, src, target, {dst.Left, y, dst.Right, y + h},
                            {crop.Left, 0, crop.Right, 0});
      else
        StretchAlphaBlend(premultiplied, src, target, {x, y, x + w, y + h});
    }
}

void ForceOpaqueBitmap(TBitmap32 &bitmap) {
  TColor32 *p = bitmap.Bits();
  for (size_t i = 0, n = size_t(bitmap.Width()) * size_t(bitmap.Height()); i < n; ++i)
    p[i] |= 0xFF000000u;
}

void ColorizeCoverage(TBitmap32 &bitmap, int red, int green, int blue) {
  TColor32 *p = bitmap.Bits();
  for (size_t i = 0, n = size_t(bitmap.Width()) * size_t(bitmap.Height()); i < n; ++i) {
    const int c = int(p[i] & 255u);
    // The colours are scaled by the coverage, so the result is premultiplied, the form
    // StretchAlphaBlend takes as its source. Red 200 at coverage 128 is stored as 100.
    p[i] = c == 0 ? 0 : Color32(MulDiv(red, c, 255), MulDiv(green, c, 255), MulDiv(blue, c, 255), c);
  }
}

void DownsampleCoverage(TBitmap32 &target, const TBitmap32 &source, TColor32 color, int level, TColor32 background) {
  if (level <= 0) {
    // Each pixel is read before it is overwritten, so level 0 works in place and the size needs no
    // change.
    if (&target != &source)
      target.SetSize(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y) {
      const TColor32 *s = source.ScanLine(y);
      TColor32 *d = target.ScanLine(y);
      for (int x = 0; x < source.Width(); ++x) {
        const int c = int(s[x] & 255u);
        // Coverage replaces the alpha of the given colour, and the colour itself is not scaled:
        // the output has straight alpha, unlike that of ColorizeCoverage.
        d[x] = c == 0 ? background : WithAlpha(color, c);
      }
    }
    return;
  }
  // Resizing the target would also clear the source when they are the same bitmap. The copy makes
  // them differ, so the call below recurses only once.
  if (&target == &source) {
    // A block's sum is read before its first pixel is written.
    TBitmap32 copy;
    copy.Assign(source);
    DownsampleCoverage(target, copy, color, level, background);
    return;
  }
  // The shift drops an incomplete block at the right or bottom: 10 columns at level 2 give 2, and
  // the last two are not read. Every block read is therefore whole.
  target.SetSize(source.Width() >> level, source.Height() >> level);
  for (int y = 0; y < target.Height(); ++y) {
    TColor32 *d = target.ScanLine(y);
    for (int x = 0; x < target.Width(); ++x) {
      // The mean is rounded down: at level 1, coverages 255, 255, 0 and 0 give 127, while a lone 3
      // gives 0 and so the background.
      const int c = std::min(255, BlockCoverage(source, x, y, level));
      d[x] = c == 0 ? background : WithAlpha(color, c);
    }
  }
}

namespace {

// A cairo surface holding the bitmap premultiplied; the caller destroys it.
cairo_surface_t *SurfaceOf(const TBitmap32 &bitmap) {
  // An empty bitmap still gets a 1 × 1 surface, which cairo creates transparent, so its PNG loads
  // back as one transparent pixel and not as an empty bitmap.
  const int w = std::max(bitmap.Width(), 1), h = std::max(bitmap.Height(), 1);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo wants a flush before its pixel memory is touched directly, and the mark_dirty call after
  // the writes.
  cairo_surface_flush(surface);
  unsigned char *data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.Height(); ++y) {
    // The stride is in bytes and may be larger than four times the width, so rows are located
    // through it.
    auto *row = reinterpret_cast<uint32_t *>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor32 c = bitmap.Pixel(x, y);
      const unsigned a = unsigned(AlphaOf(c));
      row[x] = Color32(Div255(RedOf(c) * a), Div255(GreenOf(c) * a), Div255(BlueOf(c) * a), int(a));
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Cairo calls this repeatedly with successive pieces of the file; closure must point to the
// std::string that collects them.
cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

void SavePng(const TBitmap32 &bitmap, const std::string &fileName) {
  cairo_surface_t *surface = SurfaceOf(bitmap);
  const cairo_status_t status = cairo_surface_write_to_png(surface, fileName.c_str());
  // Destroyed before the status is looked at, so the throw below does not leak the surface.
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw rtl::EFCreateError(msg::CannotWritePng + fileName);
}

std::string EncodePng(const TBitmap32 &bitmap) {
  cairo_surface_t *surface = SurfaceOf(bitmap);
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

bool LoadPng(TBitmap32 &bitmap, const std::string &fileName) {
  // Emptied before anything can fail, so a false result always leaves an empty bitmap.
  bitmap.SetSize(0, 0);
  cairo_surface_t *surface = cairo_image_surface_create_from_png(fileName.c_str());
  // On failure cairo returns an error surface, not null, so asking for its status and destroying
  // it are both valid.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const unsigned char *data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x) {
      const uint32_t c = row[x];
      // Without an alpha channel the top byte of a pixel means nothing, so the pixel is made
      // opaque.
      if (format != CAIRO_FORMAT_ARGB32) {
        bitmap.SetPixel(x, y, c | 0xFF000000u);
        continue;
      }
      const unsigned a = c >> 24;
      // Undoes the premultiplying, with 0 for alpha 0 to avoid dividing by it. Low alphas lose
      // precision: red 100 at alpha 2 is saved as 1 and comes back as 128.
      auto straight = [&](unsigned v) { return a == 0 ? 0 : int(std::min(255u, (v * 255 + a / 2) / a)); };
      bitmap.SetPixel(x, y, Color32(straight((c >> 16) & 255), straight((c >> 8) & 255), straight(c & 255), int(a)));
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

} // namespace bravel::themes::raster
