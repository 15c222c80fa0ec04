// JPEG (libjpeg), GIF (giflib) and PNG (libpng) pictures decoded into BMP
// files, the form every picture of the run time is drawn from.
#include "runtime/render/SystemGraphics.h"

#include <csetjmp>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace bravel::runtime::render {

namespace {

// libjpeg's working memory for one picture (a progressive picture keeps all
// its coefficients); past it the decoder fails instead of allocating more.
constexpr long MaxJpegMemory = 512L << 20;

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
                    std::string &line, int32_t &width, int32_t &height, std::string &refusal) {
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = MaxJpegMemory;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // Whatever the coding, every block of every component costs at least one
  // bit of scan data (its DC difference): a header that claims more blocks
  // than the rest of the data can code is refused.
  uint64_t fewestBlocks = UINT64_MAX;
  for (int c = 0; c < info.num_components; ++c)
    fewestBlocks = std::min(fewestBlocks, uint64_t(info.comp_info[c].width_in_blocks) *
                                              uint64_t(info.comp_info[c].height_in_blocks));
  if (info.num_components <= 0)
    fewestBlocks = 0;
  refusal = CheckPictureSize(info.image_width, info.image_height, (fewestBlocks + 7) / 8, info.src->bytes_in_buffer);
  if (!refusal.empty()) {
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

std::string DecodeJpegToBitmap(std::string_view data, std::string &refusal) {
  refusal.clear();
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.emit_message = JpegQuiet;
  std::string rows, line;
  int32_t width = 0, height = 0;
  if (data.empty() || !DecodeJpegRows(data, info, error, rows, line, width, height, refusal) || width <= 0 ||
      height <= 0)
    return "";
  return MakeBitmapFile(width, height, 24, rows);
}

std::string DecodeGifToBitmap(std::string_view data, bool &hasAlpha, std::string &refusal) {
  hasAlpha = false;
  refusal.clear();
  TGifSource source{data};
  int error = 0;
  TGifCloser file{DGifOpen(&source, GifRead, &error)};
  if (!file.File)
    return "";
  GifFileType *gif = file.File;
  // The records are walked by hand rather than slurped, so that no frame's
  // pixels are allocated before its size is checked: the first frame is
  // decoded, later frames are only skipped through for their transparency.
  std::string rows, table;
  int32_t width = 0, height = 0;
  bool decoded = false, transparentNext = false;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  while (DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType *block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        break;
      // Graphic control: bit 0 of its flags marks a transparent colour for
      // the next frame.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparentNext = (block[1] & 1) != 0;
      while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {
      }
      if (block)
        break;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
      break;
    hasAlpha = hasAlpha || transparentNext;
    transparentNext = false;
    if (decoded) {
      int codeSize = 0;
      GifByteType *block = nullptr;
      if (DGifGetCode(gif, &codeSize, &block) != GIF_OK)
        break;
      while (block && DGifGetCodeNext(gif, &block) == GIF_OK) {
      }
      if (block)
        break;
      continue;
    }
    const GifImageDesc &frame = gif->Image;
    const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || frame.Width <= 0 || frame.Height <= 0)
      return "";
    // An LZW code is at least two bits and stands for at most 4096 pixels.
    const uint64_t pixels = uint64_t(frame.Width) * uint64_t(frame.Height);
    refusal = CheckPictureSize(uint64_t(frame.Width), uint64_t(frame.Height), pixels / 16384,
                               data.size() - source.Position);
    if (!refusal.empty())
      return "";
    width = frame.Width;
    height = frame.Height;
    rows.assign(size_t(pixels), '\0');
    // Interlaced frames come in four passes of rows.
    static constexpr int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    bool whole = true;
    for (int pass = 0; pass < passes && whole; ++pass)
      for (int32_t row = frame.Interlace ? Starts[pass] : 0; row < height && whole;
           row += frame.Interlace ? Steps[pass] : 1)
        whole = DGifGetLine(gif, reinterpret_cast<GifPixelType *>(rows.data() + size_t(row) * size_t(width)),
                            width) == GIF_OK;
    const int colors = std::min(map->ColorCount, 256);
    for (int i = 0; i < colors; ++i) {
      table += char(map->Colors[i].Blue);
      table += char(map->Colors[i].Green);
      table += char(map->Colors[i].Red);
      table += '\0';
    }
    // Indexes beyond the colour map name its first colour.
    for (char &index : rows)
      if (uint8_t(index) >= colors)
        index = 0;
    decoded = true;
    // A damaged first frame keeps the rows read before the damage.
    if (!whole)
      break;
  }
  if (!decoded)
    return "";
  return MakeBitmapFile(width, height, 8, rows, table);
}

std::string DecodePngToBitmap(std::string_view data, bool &hasAlpha, std::string &refusal) {
  hasAlpha = false;
  refusal.clear();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    return "";
  // Deflate packs at most 1032 bytes into one; the smallest rows are one
  // filter byte and one bit per pixel.
  const uint64_t rawBytes = uint64_t(image.height) * (1 + (uint64_t(image.width) + 7) / 8);
  refusal = CheckPictureSize(image.width, image.height, rawBytes / 1032, data.size());
  if (!refusal.empty() || image.width == 0 || image.height == 0) {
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
