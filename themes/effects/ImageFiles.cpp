/*
 * Turns PNG, GIF and JPEG bytes into 32-bit bitmaps and back, in memory; the Load and Save
 * functions add the file read or write. libpng and giflib move bytes through callbacks that reach
 * a local state struct or string, while libjpeg uses its own memory source and destination. libpng
 * and libjpeg report errors by longjmp into the function that called setjmp, which releases the
 * codec and leads to a C++ exception. giflib returns codes, which RaiseGif turns into one. The
 * remaining functions are small helpers for file extensions, CSS texts and lightness.
 */
#include "themes/effects/ImageFiles.h"

#include "themes/effects/Renderers.h"

#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace bravel::themes::effects {

using raster::Color32;
using raster::TColor32;

namespace {

// Pictures beyond this many pixels are refused before their rows are made:
// a few header bytes must not claim the machine's memory.
constexpr uint64_t MaxPicturePixels = uint64_t(1) << 25;

// ---- PNG ----

// libpng reports through longjmp; the message is kept for the exception
// raised once control is back in C++ frames.
struct TPngState {
  // Bytes and Position serve reading, Out serves writing. Bytes is only a view, so the caller's
  // data must stay alive while decoding. Position never passes Bytes.size(), which the subtraction
  // in PngRead relies on.
  std::string_view Bytes;
  size_t Position = 0;
  std::string Error;
  std::string *Out = nullptr;
};

// libpng does not allow an error handler to return. The text is copied into the state before the
// jump, because the jump abandons the libpng frames the message may live in.
void PngError(png_structp png, png_const_charp message) {
  auto *state = static_cast<TPngState *>(png_get_error_ptr(png));
  state->Error = message ? message : "error";
  png_longjmp(png, 1);
}
// Warnings are dropped, so a PNG that libpng only warns about still decodes; JpegEmit is stricter.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto *state = static_cast<TPngState *>(png_get_io_ptr(png));
  // Comparing with the bytes left, rather than adding length to Position, cannot overflow.
  // png_error does not return, so the copy below runs only when all the bytes are there.
  if (state->Bytes.size() - state->Position < length)
    png_error(png, "Read Error: the file ends early");
  std::memcpy(data, state->Bytes.data() + state->Position, length);
  state->Position += length;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto *state = static_cast<TPngState *>(png_get_io_ptr(png));
  state->Out->append(reinterpret_cast<const char *>(data), length);
}
void PngFlush(png_structp) {}

// Decodes into RGBA rows; the single transparent palette colour (one tRNS
// entry of alpha 0, the rest opaque) is reported so that every pixel of
// that colour can be made transparent, whichever index it was drawn with.
bool DecodePng(TPngState &state, TBitmap32 &bitmap, bool &singleColour, TColor32 &transparent) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  if (!png) {
    state.Error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  // setjmp answers 0 on the first pass. An error in a libpng call below, or a png_error raised in
  // this function, comes back here with 1, and the read structs are released in this one place.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    // PngError leaves its text in Error, so an empty one means that the info struct could not be
    // made.
    if (state.Error.empty())
      state.Error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &state, PngRead);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the check.
  if (uint64_t(width) * height > MaxPicturePixels)
    png_error(png, "Image too large");
  singleColour = false;
  if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alphas = nullptr;
    int count = 0;
    png_get_tRNS(png, info, &alphas, &count, nullptr);
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    int zeros = 0, index = -1;
    bool partial = false;
    // tRNS may hold fewer entries than the palette, and colours past its end are opaque. Alphas
    // 255, 0, 255 give zeros 1 and index 1, so palette colour 1 is reported; alphas 0, 128 set
    // partial, and the picture keeps its per-pixel alphas instead.
    for (int i = 0; i < count; ++i) {
      if (alphas[i] == 0) {
        ++zeros;
        index = i;
      } else if (alphas[i] != 255) {
        partial = true;
      }
    }
    if (zeros == 1 && !partial && index < colours) {
      singleColour = true;
      transparent = Color32(palette[index].red, palette[index].green, palette[index].blue);
    }
  }
  // These steps bring every colour type to 8-bit RGBA: expand turns palette and low-depth grey
  // into full bytes and tRNS into alpha, 16-bit samples are cut to 8, grey becomes RGB, and the
  // filler adds alpha 0xFF where there is none. They must be set before png_read_update_info,
  // which works out the new row size.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below assume four bytes a pixel; a longer row would be written past its place
  // in pixels.
  if (png_get_rowbytes(png, info) != size_t(width) * 4)
    png_error(png, "Unsupported pixel layout");
  pixels.resize(size_t(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = pixels.data() + size_t(y) * width * 4;
  // The whole picture is read at once, because the passes of an interlaced PNG each return to the
  // same rows.
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  // The codec is released before the bitmap is sized, so an exception from SetSize leaves no
  // libpng memory behind.
  png_destroy_read_struct(&png, &info, nullptr);
  bitmap.SetSize(int(width), int(height));
  TColor32 *out = bitmap.Bits();
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
    const png_byte *p = pixels.data() + i * 4;
    out[i] = Color32(p[0], p[1], p[2], p[3]);
  }
  return true;
}

bool EncodePng(TPngState &state, const TBitmap32 &bitmap) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  if (!png) {
    state.Error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (state.Error.empty())
      state.Error = "out of memory";
    return false;
  }
  png_set_write_fn(png, &state, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  row.resize(size_t(bitmap.Width()) * 4);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const TColor32 *src = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // The channels are written one by one, so the file gets R, G, B, A whatever the byte order
      // of TColor32 in memory.
      row[size_t(x) * 4 + 0] = png_byte(raster::RedOf(src[x]));
      row[size_t(x) * 4 + 1] = png_byte(raster::GreenOf(src[x]));
      row[size_t(x) * 4 + 2] = png_byte(raster::BlueOf(src[x]));
      row[size_t(x) * 4 + 3] = png_byte(raster::AlphaOf(src[x]));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// ---- GIF ----

struct TGifInput {
  std::string_view Bytes;
  size_t Position = 0;
};

// At the end of the data it answers fewer bytes than asked, which giflib takes as a read error. A
// negative length counts as 0.
int GifRead(GifFileType *gif, GifByteType *data, int length) {
  auto *in = static_cast<TGifInput *>(gif->UserData);
  const size_t n = std::min(size_t(std::max(length, 0)), in->Bytes.size() - in->Position);
  std::memcpy(data, in->Bytes.data() + in->Position, n);
  in->Position += n;
  return int(n);
}

int GifWrite(GifFileType *gif, const GifByteType *data, int length) {
  static_cast<std::string *>(gif->UserData)->append(reinterpret_cast<const char *>(data), size_t(length));
  return length;
}

// GifErrorString answers null for a code it does not know, hence the fallback text.
[[noreturn]] void RaiseGif(int error) {
  const char *text = GifErrorString(error);
  throw EGifError(std::string("GIF: ") + (text ? text : "error"));
}

// ---- JPEG ----

struct TJpegError {
  // Manager must stay the first member: JpegErrorExit gets a pointer to it from libjpeg and casts
  // it back to the whole struct.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = {};
};

// The message is formatted before the jump, while the codec object still holds the error's code
// and parameters. Like libpng's handler, this one must not return.
void JpegErrorExit(j_common_ptr info) {
  auto *error = reinterpret_cast<TJpegError *>(info->err);
  info->err->format_message(info, error->Message);
  std::longjmp(error->Jump, 1);
}
void JpegOutput(j_common_ptr) {}
// A warning (data that ends early, a damaged segment) is an error here: a
// half-decoded picture is never published.
void JpegEmit(j_common_ptr info, int level) {
  if (level < 0)
    info->err->error_exit(info);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The extension of a file name: from the last "." after the last folder
// separator, or empty.
size_t ExtensionStart(const std::string &fileName) {
  // A dot in a folder name does not count: "a.b/c" has its last dot before the slash and so no
  // extension, while "a/c.png" answers 3.
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string::npos;
  return dot;
}

void SaveFile(const std::string &fileName, const std::string &bytes) { rtl::WriteFileBytes(fileName, bytes); }

} // namespace

TBitmap32 PngToBitmap32(std::string_view bytes) {
  TPngState state;
  state.Bytes = bytes;
  TBitmap32 bitmap;
  bool single = false;
  TColor32 transparent = 0;
  if (!DecodePng(state, bitmap, single, transparent))
    throw EPngError("PNG: " + state.Error);
  // The colours are compared without their alpha byte, so a pixel drawn with another palette index
  // of the same RGB, and therefore opaque until now, becomes transparent too.
  if (single) {
    TColor32 *p = bitmap.Bits();
    for (size_t i = 0, n = size_t(bitmap.Width()) * size_t(bitmap.Height()); i < n; ++i)
      if ((p[i] & 0x00FFFFFFu) == (transparent & 0x00FFFFFFu))
        p[i] &= 0x00FFFFFFu;
  }
  return bitmap;
}

TBitmap32 LoadPngAsBitmap32(const std::string &fileName) { return PngToBitmap32(rtl::ReadFileBytes(fileName)); }

TBitmap32 GifToBitmap32(std::string_view bytes) {
  TGifInput in{bytes, 0};
  int error = 0;
  GifFileType *gif = DGifOpen(&in, GifRead, &error);
  if (!gif)
    RaiseGif(error);
  // The screen size is known once the file is opened, so it is tested before DGifSlurp decodes the
  // frames.
  if (uint64_t(std::max(gif->SWidth, 0)) * uint64_t(std::max(gif->SHeight, 0)) > MaxPicturePixels) {
    DGifCloseFile(gif, &error);
    throw EGifError("GIF: Image too large");
  }
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    // The slurp can succeed with no image at all, leaving Error at 0, so a code is supplied. It is
    // read before the close, which frees gif.
    const int code = gif->Error ? gif->Error : D_GIF_ERR_NO_IMAG_DSCR;
    DGifCloseFile(gif, &error);
    RaiseGif(code);
  }
  const SavedImage &image = gif->SavedImages[0];
  // A frame's own palette takes precedence over the global one; a GIF may have neither, leaving
  // map null.
  const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
  GraphicsControlBlock control;
  // Preset because the call below leaves control alone when the frame has no graphics control
  // block. The value is -1, which no raster byte equals, so no pixel is skipped as transparent.
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif, 0, &control);
  const int width = gif->SWidth, height = gif->SHeight;
  const GifImageDesc &d = image.ImageDesc;
  if (!map || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > MaxPicturePixels) {
    DGifCloseFile(gif, &error);
    RaiseGif(D_GIF_ERR_NO_COLOR_MAP);
  }
  TBitmap32 bitmap(width, height);
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      // The bitmap has the size of the logical screen and the frame is placed in it: with d.Left
      // 5, the frame's column 3 lands in column 8. Skipped pixels, and those the frame does not
      // cover, keep the new bitmap's initial value.
      const int index = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
      if (index == control.TransparentColor || index >= map->ColorCount)
        continue;
      const GifColorType &c = map->Colors[index];
      bitmap.SetPixelS(d.Left + x, d.Top + y, Color32(c.Red, c.Green, c.Blue));
    }
  // image and map point into memory owned by gif, so it is closed only after the last pixel is
  // copied.
  DGifCloseFile(gif, &error);
  return bitmap;
}

TBitmap32 LoadGifAsBitmap32(const std::string &fileName) { return GifToBitmap32(rtl::ReadFileBytes(fileName)); }

TBitmap32 JpegToBitmap32(std::string_view bytes) {
  jpeg_decompress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  // The overrides come after jpeg_std_error, which fills the whole manager with defaults. The
  // default error_exit would end the process.
  error.Manager.error_exit = JpegErrorExit;
  error.Manager.output_message = JpegOutput;
  error.Manager.emit_message = JpegEmit;
  TBitmap32 bitmap;
  std::vector<unsigned char> row;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    throw EJpegError(std::string("JPEG: ") + error.Message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Asking for RGB makes greyscale files come out with three bytes a pixel too, as the row buffer
  // expects. The output size used below is set by jpeg_start_decompress.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (uint64_t(info.output_width) * info.output_height > MaxPicturePixels) {
    jpeg_destroy_decompress(&info);
    throw EJpegError("JPEG: Image too large");
  }
  bitmap.SetSize(int(info.output_width), int(info.output_height));
  row.resize(size_t(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    // The line number is taken before the read, because jpeg_read_scanlines advances
    // output_scanline.
    const int y = int(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    TColor32 *out = bitmap.ScanLine(y);
    for (JDIMENSION x = 0; x < info.output_width; ++x)
      out[x] = Color32(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return bitmap;
}

TBitmap32 LoadJpegAsBitmap32(const std::string &fileName) { return JpegToBitmap32(rtl::ReadFileBytes(fileName)); }

std::string Bitmap32ToPng(const TBitmap32 &bitmap) {
  std::string bytes;
  TPngState state;
  state.Out = &bytes;
  // Out is already set, since PngWrite appends through it. An empty bitmap never reaches the
  // encoder, so its message is chosen here.
  if (bitmap.Empty() || !EncodePng(state, bitmap))
    throw EPngError("PNG: " + (bitmap.Empty() ? std::string("Invalid image size") : state.Error));
  return bytes;
}

std::string Bitmap32ToGif(const TBitmap32 &bitmap) {
  if (bitmap.Empty())
    throw EGifError("GIF: Invalid image size");
  const int width = bitmap.Width(), height = bitmap.Height();
  const size_t count = size_t(width) * size_t(height);
  // giflib's quantizer takes the three channels as separate planes and gives back one palette
  // index for each pixel.
  std::vector<GifByteType> red(count), green(count), blue(count), indexes(count);
  const TColor32 *p = bitmap.Bits();
  for (size_t i = 0; i < count; ++i) {
    red[i] = GifByteType(raster::RedOf(p[i]));
    green[i] = GifByteType(raster::GreenOf(p[i]));
    blue[i] = GifByteType(raster::BlueOf(p[i]));
  }
  int mapSize = 256;
  std::vector<GifColorType> colours(256);
  if (GifQuantizeBuffer(unsigned(width), unsigned(height), &mapSize, red.data(), green.data(), blue.data(),
                        indexes.data(), colours.data()) != GIF_OK)
    throw EGifError("GIF: cannot reduce the colours");
  std::string bytes;
  int error = 0;
  GifFileType *gif = EGifOpen(&bytes, GifWrite, &error);
  if (!gif)
    RaiseGif(error);
  // giflib makes maps only with a power of two of entries, so all 256 are written even when the
  // quantizer needed fewer.
  ColorMapObject *map = GifMakeMapObject(256, colours.data());
  bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(width), width) == GIF_OK;
  // Read before EGifCloseFile, which frees gif. Closing writes the GIF's trailer and can fail by
  // itself; its error is used when no earlier code was recorded.
  const int code = gif->Error;
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
    ok = false;
  }
  if (!ok)
    RaiseGif(code ? code : error);
  return bytes;
}

std::string Bitmap32ToJpeg(const TBitmap32 &bitmap) {
  if (bitmap.Empty())
    throw EJpegError("JPEG: Invalid image size");
  jpeg_compress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  error.Manager.output_message = JpegOutput;
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  std::vector<unsigned char> row(size_t(bitmap.Width()) * 3);
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw EJpegError(std::string("JPEG: ") + error.Message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(bitmap.Width());
  info.image_height = JDIMENSION(bitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const TColor32 *src = bitmap.ScanLine(int(info.next_scanline));
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[size_t(x) * 3] = (unsigned char)raster::RedOf(src[x]);
      row[size_t(x) * 3 + 1] = (unsigned char)raster::GreenOf(src[x]);
      row[size_t(x) * 3 + 2] = (unsigned char)raster::BlueOf(src[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Finishing flushes the last bytes and sets the final buffer and size, so the string is built
  // only afterwards. libjpeg allocated the buffer with malloc, hence free.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char *>(buffer), size);
  std::free(buffer);
  return bytes;
}

// The bytes are complete before SaveFile is called, so a bitmap that cannot be encoded raises
// without touching the file. The GIF and JPEG versions work alike.
void SaveBitmap32AsPng(const TBitmap32 &bitmap, const std::string &fileName) {
  SaveFile(fileName, Bitmap32ToPng(bitmap));
}
void SaveBitmap32AsGif(const TBitmap32 &bitmap, const std::string &fileName) {
  SaveFile(fileName, Bitmap32ToGif(bitmap));
}
void SaveBitmap32AsJpeg(const TBitmap32 &bitmap, const std::string &fileName) {
  SaveFile(fileName, Bitmap32ToJpeg(bitmap));
}

// The dot is part of the extension: "png" alone is not accepted. Icons and BMP files count as
// images although no codec here reads them.
bool IsImageFileExt(std::string_view extension) {
  const std::string e = Lower(extension);
  return e == ".jpg" || e == ".jpeg" || e == ".png" || e == ".gif" || e == ".ico" || e == ".bmp";
}

// "pic.jpg" becomes "pic.png" with always and stays as it is without; "pic" becomes "pic.png"
// either way.
std::string ForceImageExt(const std::string &fileName, bool always) {
  const size_t dot = ExtensionStart(fileName);
  if (dot == std::string::npos)
    return fileName + DefaultImageExt;
  return always ? fileName.substr(0, dot) + DefaultImageExt : fileName;
}

std::string RepeatModeText(int mode) {
  switch (mode) {
  case 1:
    return "repeat";
  case 2:
    return "repeat-x";
  case 3:
    return "repeat-y";
  }
  return "no-repeat";
}

std::string JoinPositionText(const std::string &x, const std::string &y, const std::string &unit) {
  if (x.empty() && y.empty())
    return {};
  // The unit also follows a filled-in zero: x "10", y empty and unit "px" give "10px 0px".
  return (x.empty() ? "0" : x) + unit + " " + (y.empty() ? "0" : y) + unit;
}

bool IsDarkEnough(TColor color, int threshold) { return IsLightnessBelow(color, threshold); }
// The division drops the remainder: a threshold of 103 gives 25, so lightness 26 passes and 25
// does not.
bool IsLightEnough(TColor color, int threshold) { return LightnessOf(color) > threshold / 4; }

} // namespace bravel::themes::effects
