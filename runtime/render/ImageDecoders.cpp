// JPEG (libjpeg), GIF (giflib) and PNG (libpng) pictures decoded into BMP
// files, the form every picture of the run time is drawn from.
#include "runtime/render/SystemGraphics.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace bravel::runtime::render {

namespace {

// Pictures with more pixels than this are not decoded.
constexpr uint64_t MaxPixels = uint64_t(1) << 26;

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

extern "C" void JpegFail(j_common_ptr info) {
  auto *error = reinterpret_cast<TJpegError *>(info->err);
  std::longjmp(error->Jump, 1);
}

extern "C" void JpegQuiet(j_common_ptr, int) {}

// Everything libjpeg touches between setjmp and longjmp lives in this
// function's caller, so no destructor is skipped by the jump.
bool DecodeJpegRows(std::string_view data, jpeg_decompress_struct &info, TJpegError &error, std::string &rows,
                    std::string &line, int32_t &width, int32_t &height) {
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  if (uint64_t(info.image_width) * info.image_height > MaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  width = int32_t(info.output_width);
  height = int32_t(info.output_height);
  const size_t components = size_t(info.output_components);
  rows.assign(size_t(width) * size_t(height) * 3, '\0');
  line.assign(size_t(width) * components, '\0');
  while (info.output_scanline < info.output_height) {
    const size_t row = info.output_scanline;
    JSAMPROW pointer = reinterpret_cast<JSAMPROW>(line.data());
    jpeg_read_scanlines(&info, &pointer, 1);
    char *target = rows.data() + row * size_t(width) * 3;
    if (!cmyk) {
      std::memcpy(target, line.data(), size_t(width) * 3);
      continue;
    }
    // Adobe writes CMYK inverted; the colour is the ink's complement.
    const bool inverted = info.saw_Adobe_marker;
    for (int32_t x = 0; x < width; ++x) {
      const auto *ink = reinterpret_cast<const uint8_t *>(line.data()) + size_t(x) * 4;
      uint8_t c = ink[0], m = ink[1], y = ink[2], k = ink[3];
      if (!inverted) {
        c = uint8_t(255 - c);
        m = uint8_t(255 - m);
        y = uint8_t(255 - y);
        k = uint8_t(255 - k);
      }
      target[x * 3] = char(y * k / 255);
      target[x * 3 + 1] = char(m * k / 255);
      target[x * 3 + 2] = char(c * k / 255);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

struct TGifSource {
  std::string_view Data;
  size_t Position = 0;
};

extern "C" int GifRead(GifFileType *file, GifByteType *buffer, int length) {
  auto *source = static_cast<TGifSource *>(file->UserData);
  const size_t count = std::min(size_t(length < 0 ? 0 : length), source->Data.size() - source->Position);
  std::memcpy(buffer, source->Data.data() + source->Position, count);
  source->Position += count;
  return int(count);
}

struct TGifCloser {
  GifFileType *File;
  ~TGifCloser() {
    int error = 0;
    if (File)
      DGifCloseFile(File, &error);
  }
};

} // namespace

std::string DecodeJpegToBitmap(std::string_view data) {
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.emit_message = JpegQuiet;
  std::string rows, line;
  int32_t width = 0, height = 0;
  if (data.empty() || !DecodeJpegRows(data, info, error, rows, line, width, height) || width <= 0 || height <= 0)
    return "";
  return MakeBitmapFile(width, height, 24, rows);
}

std::string DecodeGifToBitmap(std::string_view data, bool &hasAlpha) {
  hasAlpha = false;
  TGifSource source{data};
  int error = 0;
  TGifCloser file{DGifOpen(&source, GifRead, &error)};
  if (!file.File)
    return "";
  if (uint64_t(file.File->SWidth) * uint64_t(file.File->SHeight) > MaxPixels)
    return "";
  // A damaged later frame still leaves the frames read before it.
  DGifSlurp(file.File);
  if (file.File->ImageCount < 1 || !file.File->SavedImages[0].RasterBits)
    return "";
  for (int i = 0; i < file.File->ImageCount; ++i) {
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(file.File, i, &control) == GIF_OK && control.TransparentColor != NO_TRANSPARENT_COLOR)
      hasAlpha = true;
  }
  const SavedImage &frame = file.File->SavedImages[0];
  const ColorMapObject *map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : file.File->SColorMap;
  const int32_t width = frame.ImageDesc.Width, height = frame.ImageDesc.Height;
  if (!map || width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > MaxPixels)
    return "";
  std::string table;
  const int colors = std::min(map->ColorCount, 256);
  for (int i = 0; i < colors; ++i) {
    table += char(map->Colors[i].Blue);
    table += char(map->Colors[i].Green);
    table += char(map->Colors[i].Red);
    table += '\0';
  }
  std::string rows(reinterpret_cast<const char *>(frame.RasterBits), size_t(width) * size_t(height));
  // Indexes beyond the colour map name its first colour.
  for (char &index : rows)
    if (uint8_t(index) >= colors)
      index = 0;
  return MakeBitmapFile(width, height, 8, rows, table);
}

std::string DecodePngToBitmap(std::string_view data, bool &hasAlpha) {
  hasAlpha = false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    return "";
  if (uint64_t(image.width) * image.height > MaxPixels || image.width == 0 || image.height == 0) {
    png_image_free(&image);
    return "";
  }
  // Transparency (an alpha channel or a transparent colour) keeps 32-bit
  // pixels with their alpha; anything else is put on white in 24 bits.
  hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::string rows(PNG_IMAGE_SIZE(image), '\0');
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, rows.data(), 0, nullptr)) {
    png_image_free(&image);
    hasAlpha = false;
    return "";
  }
  return MakeBitmapFile(int32_t(image.width), int32_t(image.height), hasAlpha ? 32 : 24, rows);
}

} // namespace bravel::runtime::render
