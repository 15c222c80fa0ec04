// Device-independent images.
#include "platform/windowing/Bitmap.h"

#include "platform/rtl/Stream.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>

#include <cassert>
#include <string_view>

namespace bravel::windowing {

// Holds pixels in a QImage and translates between TPixelFormat and Qt's formats, so the image's
// own format is the only record of the pixel format. Loading replaces that image and may leave it
// in a format reported as pfOther, which SetPixelFormat can convert to 24 or 32 bits. Saving
// encodes to memory before the file is touched.
QImage::Format QtFormat(TPixelFormat format) {
  switch (format) {
  case TPixelFormat::pf24bit:
    return QImage::Format_BGR888;
  case TPixelFormat::pf32bit:
    return QImage::Format_ARGB32_Premultiplied;
  case TPixelFormat::pfOther:
    break;
  }
  assert(false && "no Qt format for pfOther");
  return QImage::Format_Invalid;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : FImage(width, height, QtFormat(format)) {
  // QImage leaves new pixels uninitialised; zero bytes give black, fully transparent at 32 bits.
  FImage.fill(0);
}

TPixelFormat TBitmap::PixelFormat() const {
  switch (FImage.format()) {
  case QImage::Format_BGR888:
    return TPixelFormat::pf24bit;
  case QImage::Format_ARGB32_Premultiplied:
    return TPixelFormat::pf32bit;
  // An empty bitmap lands here too, since a null QImage has an invalid format.
  default:
    return TPixelFormat::pfOther;
  }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (PixelFormat() == format)
    return;
  FImage.convertTo(QtFormat(format));
}

void TBitmap::SetSize(int width, int height) {
  if (width == Width() && height == Height())
    return;
  // A new size discards the old pixels rather than scaling them. The format is kept, and an empty
  // bitmap becomes 24-bit.
  const QImage::Format format = FImage.isNull() ? QtFormat(TPixelFormat::pf24bit) : FImage.format();
  FImage = QImage(width, height, format);
  FImage.fill(0);
}

TColor TBitmap::Pixel(int x, int y) const {
  const QRgb rgb = FImage.pixel(x, y);
  return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  // qRgb sets alpha to 255, so the pixel becomes opaque in a 32-bit bitmap.
  FImage.setPixel(x, y, qRgb(RedOf(color), GreenOf(color), BlueOf(color)));
}

bool TBitmap::LoadFromFile(const std::string &fileName) {
  return FImage.load(QString::fromStdString(fileName));
}

bool TBitmap::LoadFromData(const void *data, size_t size) {
  return FImage.loadFromData(static_cast<const uchar *>(data), int(size));
}

bool TBitmap::SaveToFile(const std::string &fileName, const char *format) const {
  // Encoded in memory first, then saved through the one save path.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!format) {
    // "pic.png" gives "PNG"; a name without an extension fails before anything is written.
    const std::string suffix = QFileInfo(QString::fromStdString(fileName)).suffix().toUpper().toStdString();
    if (suffix.empty())
      return false;
    if (!FImage.save(&buffer, suffix.c_str()))
      return false;
  } else if (!FImage.save(&buffer, format)) {
    return false;
  }
  rtl::WriteFileBytes(fileName, std::string_view(bytes.constData(), size_t(bytes.size())));
  return true;
}

} // namespace bravel::windowing
