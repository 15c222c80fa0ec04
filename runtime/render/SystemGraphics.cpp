// Drawing contexts and the bitmap form of pictures.
#include "runtime/render/SystemGraphics.h"

#include "runtime/render/Messages.h"

#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <climits>
#include <initializer_list>
#include <cstring>

namespace bravel::runtime::render {

namespace {

// Models drawing contexts without a real device and brings pictures into one bitmap form. The
// handles of contexts, fonts, pens and brushes are just numbers from a shared counter, renewed
// when a setting changes. A picture is first decoded to the bytes of a BMP file and then goes
// through LoadBitmap, the one place where headers are checked and the picture's fields filled.
// MakeBitmapFile builds such a file from plain pixel rows, and the small read and put helpers keep
// the byte order little-endian on any machine.
uint32_t Read32(const uint8_t *bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t Read16(const uint8_t *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

void Put32(std::string &target, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    target += char((value >> (8 * i)) & 0xFF);
}

void Put16(std::string &target, uint16_t value) {
  target += char(value & 0xFF);
  target += char(value >> 8);
}

// The screen the run time measures against.
constexpr int32_t ScreenDpi = 96;
constexpr size_t FileHeaderSize = 14, InfoHeaderSize = 40;

} // namespace

// Counting starts at 1 because 0 means no handle in the setters and in IsEmpty. The counter is
// atomic, so contexts on different threads do not get the same number.
uint64_t TAbstractDeviceDC::NewHandle() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

TDeviceFont::TDeviceFont(TAbstractDeviceDC &dc) : DC(dc) {
  // The stock font of the run time's screen is an ANSI face.
  CharSet = 0;
  SetFont("Arial", 0, 10, 0);
}

// A new handle signals a changed font, so repeating the current settings must keep the old one.
// The zero test lets the constructor's first call through whatever the field defaults are.
void TDeviceFont::SetFont(std::string_view name, int32_t color, int32_t size, TFontStyles style) {
  if (Handle != 0 && rtl::SameText(name, Name) && color == Color && size == Size && style == Style)
    return;
  Name = name;
  Color = color;
  Size = size;
  Style = style;
  const int64_t dpi = DC.DpiY > 0 ? DC.DpiY : ScreenDpi;
  // Points to pixels, negative for the em height: size 10 at 96 pixels per inch is 10 × 96 / 72 =
  // 13.33, so Height is -13.
  Height = -int32_t(rtl::Round(double(size) * double(dpi) / 72.0));
  Handle = TAbstractDeviceDC::NewHandle();
}

TDeviceBrush::TDeviceBrush(TAbstractDeviceDC &dc) : DC(dc) { SetBrush(0, 0); }

void TDeviceBrush::SetBrush(int32_t color, uint8_t style) {
  if (Handle != 0 && color == Color && style == Style)
    return;
  Color = color;
  Style = style;
  // Style 2 gives hatch 0 and style 7 hatch 5; the mask drops the top bit, so 0x82 gives 0 as
  // well. Solid and hollow have no hatch, shown by -1.
  Hatch = style > 1 ? int32_t(style & 0x7F) - 2 : -1;
  Handle = TAbstractDeviceDC::NewHandle();
}

TDevicePen::TDevicePen(TAbstractDeviceDC &dc) : DC(dc) { SetPen(0, 0, 1); }

void TDevicePen::SetPen(int32_t color, uint8_t style, int32_t width) {
  if (Handle != 0 && color == Color && style == Style && width == Width)
    return;
  Color = color;
  Style = style;
  Width = width;
  Handle = TAbstractDeviceDC::NewHandle();
}

TAbstractDeviceDC::TAbstractDeviceDC() = default;

TAbstractDeviceDC::~TAbstractDeviceDC() {
  Font.reset();
  Pen.reset();
  Brush.reset();
}

// The resolution has to be set before the font is made, because the font's constructor works out
// its pixel height from DpiY. CreateHandle is virtual, so this must be called from the derived
// constructor; from the base one it would reach the empty version.
void TAbstractDeviceDC::Initialize() {
  CreateHandle();
  DpiX = ScreenDpi;
  DpiY = ScreenDpi;
  Font = std::make_unique<TDeviceFont>(*this);
  Pen = std::make_unique<TDevicePen>(*this);
  Brush = std::make_unique<TDeviceBrush>(*this);
}

TMemoryDC::TMemoryDC() { Initialize(); }

// The handle is released here because in the base destructor the call would no longer reach this
// class's ReleaseHandle. Font, pen and brush refer back to the context, so they go first.
TMemoryDC::~TMemoryDC() {
  Font.reset();
  Pen.reset();
  Brush.reset();
  ReleaseHandle();
}

void TMemoryDC::CreateHandle() {
  ScreenDC = NewHandle();
  Handle = NewHandle();
}

void TMemoryDC::ReleaseHandle() {
  ScreenDC = 0;
  Handle = 0;
}

int32_t DeviceColor(int32_t color) { return color; }

// The pixel limit is inclusive: 8192 × 8192 is exactly 2^26 and passes, 8192 × 8193 is refused. It
// is tested before the data length, so an oversized picture gets that text even when its data is
// short too.
std::string CheckPictureSize(uint64_t width, uint64_t height, uint64_t neededBytes, uint64_t availableBytes) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  // Each side fits in 32 bits, so the product cannot overflow.
  if (width > UINT32_MAX || height > UINT32_MAX || width * height > MaxPicturePixels)
    return messages::Filled(messages::PictureTooLarge, {w, h, std::to_string(MaxPicturePixels)});
  if (neededBytes > availableBytes)
    return messages::Filled(messages::PictureDataShort, {w, h});
  return "";
}

TDeviceGraphic::TDeviceGraphic() = default;
TDeviceGraphic::~TDeviceGraphic() = default;

int32_t TDeviceGraphic::Width() const {
  if (Empty)
    return 0;
  return int32_t(Read32(InfoHeader + 4));
}

// A negative height marks rows stored top first. Negating it cannot overflow, because LoadBitmap
// refuses INT32_MIN.
int32_t TDeviceGraphic::Height() const {
  if (Empty)
    return 0;
  const int32_t height = int32_t(Read32(InfoHeader + 8));
  return height < 0 ? -height : height;
}

bool TDeviceGraphic::TopDown() const { return int32_t(Read32(InfoHeader + 8)) < 0; }

int32_t TDeviceGraphic::BitCount() const { return Read16(InfoHeader + 14); }

// A refused picture may be tried again, since it stays Empty. ImageType records the type asked for
// even when nothing is loaded.
void TDeviceGraphic::LoadFromStream(std::string_view data, std::string_view type) {
  if (!Empty)
    return;
  LoadError.clear();
  ImageType = rtl::SameText(type, "bmp")   ? 1
              : rtl::SameText(type, "jpg") ? 2
              : rtl::SameText(type, "gif") ? 3
              : rtl::SameText(type, "png") ? 4
                                           : 0;
  bool alpha = false;
  switch (ImageType) {
  case 1:
    LoadBitmap(data);
    break;
  case 2:
    // A refused decode yields no bytes, and LoadBitmap then returns at its length test before it
    // assigns LoadError, so the decoder's reason survives.
    LoadBitmap(DecodeJpegToBitmap(data, LoadError));
    break;
  case 3: {
    const std::string bitmap = DecodeGifToBitmap(data, alpha, LoadError);
    HasAlpha = alpha;
    LoadBitmap(bitmap);
    break;
  }
  case 4: {
    const std::string bitmap = DecodePngToBitmap(data, alpha, LoadError);
    HasAlpha = alpha;
    LoadBitmap(bitmap);
    break;
  }
  default:
    break;
  }
}

// The headers are read into locals and checked first; apart from LoadError, the picture's fields
// change only once the file is accepted.
void TDeviceGraphic::LoadBitmap(std::string_view data) {
  if (!Empty || data.size() < FileHeaderSize + InfoHeaderSize)
    return;
  const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
  uint8_t fileHeader[FileHeaderSize], infoHeader[InfoHeaderSize];
  std::memcpy(fileHeader, bytes, FileHeaderSize);
  std::memcpy(infoHeader, bytes + FileHeaderSize, InfoHeaderSize);
  const uint32_t headerSize = Read32(infoHeader);
  const int32_t width = int32_t(Read32(infoHeader + 4));
  const int32_t height = int32_t(Read32(infoHeader + 8));
  const uint16_t bitCount = Read16(infoHeader + 14);
  const uint32_t compression = Read32(infoHeader + 16);
  const uint32_t colorsUsed = Read32(infoHeader + 32);
  // Pixel rows are read as stored: run-length packed rows are not read.
  if (headerSize < InfoHeaderSize || headerSize > data.size() || width <= 0 || height == 0 ||
      height == INT32_MIN || (compression != 0 && compression != 3))
    return;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return;
  int32_t colorCount = int32_t(colorsUsed);
  if (bitCount <= 8) {
    // The palette holds at most the colours the pixels can name.
    const int32_t most = 1 << bitCount;
    if (colorCount == 0 || colorCount > most)
      colorCount = most;
  } else {
    colorCount = 0;
  }
  // The table follows the header's stated size, which may exceed 40. With a 40-byte header, an
  // 8-bit picture of 256 colours has its table from 54 to 1078; a 24-bit one has none, and both
  // values are 54.
  const size_t tableStart = FileHeaderSize + headerSize;
  const size_t tableEnd = tableStart + size_t(colorCount) * 4;
  if (tableEnd > data.size())
    return;
  const uint32_t fileSize = Read32(fileHeader + 2);
  const uint32_t pixelOffset = Read32(fileHeader + 10);
  // Signed and 64 bits wide, so an offset beyond the file size shows as a negative value and is
  // refused below.
  const int64_t bitsSize = int64_t(fileSize) - int64_t(pixelOffset);
  // The rows start at the file header's offset when it lies past the colour
  // table (writers may leave a gap there), else right after the table.
  const size_t pixelStart = pixelOffset >= tableEnd && pixelOffset < data.size() ? pixelOffset : tableEnd;
  // Every row the header claims must be present: a short header must not
  // make the encoder paint millions of pixels from nothing.
  const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  LoadError = CheckPictureSize(uint64_t(width), rows, rowBytes * rows, data.size() - pixelStart);
  if (!LoadError.empty())
    return;
  if (bitsSize <= 0 || pixelStart + uint64_t(bitsSize) > data.size())
    return;

  std::memcpy(FileHeader, fileHeader, FileHeaderSize);
  std::memcpy(InfoHeader, infoHeader, InfoHeaderSize);
  BitsSize = int32_t(bitsSize);
  ColorCount = colorCount;
  BitmapInfo.assign(data.substr(FileHeaderSize, InfoHeaderSize));
  BitmapInfo.append(data.substr(tableStart, size_t(colorCount) * 4));
  // Without CreateDevice only the headers, colour table and counts are kept; Bits, Palette and the
  // handles stay unset.
  if (CreateDevice) {
    Bits.assign(data.substr(pixelStart, size_t(bitsSize)));
    Palette.clear();
    for (int32_t i = 0; i < colorCount; ++i) {
      const uint8_t *entry = bytes + tableStart + size_t(i) * 4;
      // The file stores blue, green, red, but the packed value has red lowest: the bytes 00 80 FF
      // 00 become 0x80FF.
      Palette.push_back(uint32_t(entry[2]) | uint32_t(entry[1]) << 8 | uint32_t(entry[0]) << 16);
    }
    MemoryDC = std::make_unique<TMemoryDC>();
    PaletteHandle = TAbstractDeviceDC::NewHandle();
    BitmapHandle = TAbstractDeviceDC::NewHandle();
  }
  Serial = TAbstractDeviceDC::NewHandle();
  Empty = false;
}

std::string DetectImageType(std::string_view data) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
  if (data.empty())
    return "";
  // The size field must equal the length of the data, so a bitmap with extra bytes at its end is
  // not recognised.
  if (data.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M' && Read32(bytes + 2) == data.size())
    return "bmp";
  if (data.size() >= 10 && bytes[0] == 0xFF && bytes[1] == 0xD8)
    return "jpg";
  if (data.size() >= 6 && (data.substr(0, 6) == "GIF87a" || data.substr(0, 6) == "GIF89a"))
    return "gif";
  static constexpr uint8_t PngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() >= 8 && std::memcmp(bytes, PngSignature, 8) == 0)
    return "png";
  return "";
}

std::string MakeBitmapFile(int32_t width, int32_t height, int bitCount, std::string_view rowsTopDown,
                           std::string_view colorTable) {
  const size_t rowBytes = (size_t(width) * size_t(bitCount) + 7) / 8;
  // Input rows are packed to whole bytes, file rows to 4: 3 pixels at 24 bits are 9 bytes in and
  // 12 out, so 3 zero bytes are added. With 2 rows and no colour table the file is 54 + 24 = 78
  // bytes.
  const size_t stride = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
  const size_t pixelOffset = FileHeaderSize + InfoHeaderSize + colorTable.size();
  const size_t fileSize = pixelOffset + stride * size_t(height);
  std::string file;
  file.reserve(fileSize);
  file += "BM";
  Put32(file, uint32_t(fileSize));
  Put32(file, 0);
  Put32(file, uint32_t(pixelOffset));
  Put32(file, uint32_t(InfoHeaderSize));
  Put32(file, uint32_t(width));
  Put32(file, uint32_t(height));
  Put16(file, 1);
  Put16(file, uint16_t(bitCount));
  Put32(file, 0); // no compression
  Put32(file, uint32_t(stride * size_t(height)));
  Put32(file, 2835); // 72 pixels per inch
  Put32(file, 2835);
  Put32(file, uint32_t(colorTable.size() / 4));
  Put32(file, 0);
  file.append(colorTable);
  // The positive height written above promises bottom-up rows, so the last row goes first. The
  // counter is signed to let the loop end at -1.
  for (int32_t row = height - 1; row >= 0; --row) {
    file.append(rowsTopDown.substr(size_t(row) * rowBytes, rowBytes));
    file.append(stride - rowBytes, '\0');
  }
  return file;
}

} // namespace bravel::runtime::render
