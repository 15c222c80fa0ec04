// The image-file layer of the effects: PNG, GIF and JPEG files to and from
// 32-bit bitmaps (with the PNG's transparency rules), the file-extension
// rules of generated images, the CSS texts of their backgrounds and the
// lightness helpers of the galleries.
#pragma once

#include "themes/raster/Bitmap32.h"
#include "platform/rtl/Exception.h"

#include <string>
#include <string_view>

namespace bravel::themes::effects {

using raster::TBitmap32;
using raster::TColor;

// The codecs' errors: a damaged or truncated file, or one that cannot be
// written. The message is the codec's own text after its name.
class EPngError : public rtl::Exception {
public:
  using Exception::Exception;
};
class EGifError : public rtl::Exception {
public:
  using Exception::Exception;
};
class EJpegError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The default extension of generated images.
inline constexpr char DefaultImageExt[] = ".png";

// A PNG file (or its bytes) as a 32-bit bitmap, the caller owning it. Every
// pixel starts opaque; then by the PNG's transparency: a palette or colour
// PNG with one transparent colour gives alpha 0 to every pixel of that
// colour; a PNG with an alpha channel gives each pixel its alpha; any other
// stays opaque. A missing file raises the stream layer's EFOpenError.
TBitmap32 LoadPngAsBitmap32(const std::string &fileName);
TBitmap32 PngToBitmap32(std::string_view png);
// The first frame of a GIF; its transparent index (if any) gives alpha 0.
TBitmap32 LoadGifAsBitmap32(const std::string &fileName);
TBitmap32 GifToBitmap32(std::string_view gif);
// A JPEG, opaque.
TBitmap32 LoadJpegAsBitmap32(const std::string &fileName);
TBitmap32 JpegToBitmap32(std::string_view jpeg);

// The bytes of an RGBA PNG with the bitmap's alpha, without filters, at
// compression level 9.
std::string Bitmap32ToPng(const TBitmap32 &bitmap);
// A GIF of at most 256 colours (alpha dropped, as a plain bitmap keeps none).
std::string Bitmap32ToGif(const TBitmap32 &bitmap);
// A JPEG of quality 100 (alpha dropped).
std::string Bitmap32ToJpeg(const TBitmap32 &bitmap);
// The same written to a file through the file save (aside, then renamed).
void SaveBitmap32AsPng(const TBitmap32 &bitmap, const std::string &fileName);
void SaveBitmap32AsGif(const TBitmap32 &bitmap, const std::string &fileName);
void SaveBitmap32AsJpeg(const TBitmap32 &bitmap, const std::string &fileName);

// ".jpg", ".jpeg", ".png", ".gif", ".ico", ".bmp", in any case.
bool IsImageFileExt(std::string_view extension);
// With always, the extension replaced by ".png"; else ".png" added only to a
// name without extension.
std::string ForceImageExt(const std::string &fileName, bool always);
// 1 "repeat", 2 "repeat-x", 3 "repeat-y", else "no-repeat".
std::string RepeatModeText(int mode);
// Empty when both are empty; else x (or "0") unit, a blank, y (or "0") unit.
std::string JoinPositionText(const std::string &x, const std::string &y, const std::string &unit);

// By the HSL lightness (0..255, LightnessOf) of the colour taken as RGB:
// below 255 - threshold / 4, above threshold / 4. LightenColor and
// DarkenColor are the renderers'.
bool IsDarkEnough(TColor color, int threshold);
bool IsLightEnough(TColor color, int threshold);

} // namespace bravel::themes::effects
