// Device-independent images of 24 bits (blue, green, red bytes) and 32 bits
// (premultiplied blue, green, red, alpha bytes) per pixel.
#pragma once

#include <cstdint>
#include <string>

#include <QImage>

#include "platform/windowing/Geometry.h"

namespace bravel::windowing {

enum class TPixelFormat { pf24bit, pf32bit, pfOther };

// An image in memory; rows are reached through ScanLine. Any thread may use
// its own bitmaps.
class TBitmap {
public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixelFormat format);
  // Takes the image as it is; its format decides PixelFormat.
  explicit TBitmap(QImage image) : FImage(std::move(image)) {}

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull(); }
  TPixelFormat PixelFormat() const;
  // Converts the pixels; nothing when the format is already the one asked.
  void SetPixelFormat(TPixelFormat format);
  void SetSize(int width, int height);

  uint8_t *ScanLine(int y) { return FImage.scanLine(y); }
  const uint8_t *ScanLine(int y) const { return FImage.constScanLine(y); }
  int BytesPerLine() const { return int(FImage.bytesPerLine()); }

  // The colour at (x, y), without alpha.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // PNG and the other formats Qt reads; false when the file cannot be read
  // (the bitmap is then empty).
  bool LoadFromFile(const std::string &fileName);
  bool LoadFromData(const void *data, size_t size);
  // The format is named ("PNG") or taken from the file name's extension.
  // False when the image cannot be put in that format; a file that cannot
  // be written raises EFCreateError and keeps its old content.
  bool SaveToFile(const std::string &fileName, const char *format = nullptr) const;

  QImage &Image() { return FImage; }
  const QImage &Image() const { return FImage; }

private:
  QImage FImage;
};

QImage::Format QtFormat(TPixelFormat format);

} // namespace bravel::windowing
