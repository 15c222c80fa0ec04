// Device graphics of the run time: a memory drawing context with its font,
// pen and brush, and pictures (BMP, JPEG, GIF, PNG) decoded into the
// device-independent bitmap form that the PDF image encoder reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::runtime::render {

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// As a byte: bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
using TFontStyles = uint8_t;

class TAbstractDeviceDC;

// A font selected into a drawing context. Handle changes whenever a new font
// is realised.
class TDeviceFont {
public:
  explicit TDeviceFont(TAbstractDeviceDC &dc);
  void SetFont(std::string_view name, int32_t color, int32_t size, TFontStyles style);
  TAbstractDeviceDC &DC;
  std::string Name;
  int32_t Size = 0;
  TFontStyles Style = 0;
  int32_t Color = 0;
  uint8_t CharSet = 1;
  uint64_t Handle = 0;
  // Character height of the realised font in device pixels (negative: the
  // em height).
  int32_t Height = 0;
};

class TDeviceBrush {
public:
  explicit TDeviceBrush(TAbstractDeviceDC &dc);
  // Style 0 solid, 1 hollow, any other value hatched with index
  // (style and 0x7F) - 2.
  void SetBrush(int32_t color, uint8_t style);
  TAbstractDeviceDC &DC;
  int32_t Color = -1;
  uint8_t Style = 0xFF;
  int32_t Hatch = -1;
  uint64_t Handle = 0;
};

class TDevicePen {
public:
  explicit TDevicePen(TAbstractDeviceDC &dc);
  // Styles 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 null,
  // 6 inside frame.
  void SetPen(int32_t color, uint8_t style, int32_t width);
  TAbstractDeviceDC &DC;
  int32_t Color = -1;
  uint8_t Style = 0xFF;
  int32_t Width = -1;
  uint64_t Handle = 0;
};

// A drawing context with its own font, pen and brush. Belongs to the thread
// that made it.
class TAbstractDeviceDC {
public:
  TAbstractDeviceDC();
  virtual ~TAbstractDeviceDC();
  virtual void CreateHandle() {}
  virtual void ReleaseHandle() {}
  // Creates the handle, then font, pen and brush, then reads the resolution.
  void Initialize();

  uint64_t Handle = 0;
  std::unique_ptr<TDeviceBrush> Brush;
  std::unique_ptr<TDeviceFont> Font;
  std::unique_ptr<TDevicePen> Pen;
  int32_t DpiX = 0, DpiY = 0;
  // A fresh handle number for the objects realised in this process.
  static uint64_t NewHandle();
};

// A context compatible with the screen (the run time has no screen: 96
// pixels per inch both ways).
class TMemoryDC : public TAbstractDeviceDC {
public:
  TMemoryDC();
  ~TMemoryDC() override;
  void CreateHandle() override;
  void ReleaseHandle() override;
  uint64_t ScreenDC = 0;
};

// The one limit on the size of a picture, whatever its format: larger
// pictures are refused before anything is allocated for their pixels.
inline constexpr uint64_t MaxPicturePixels = uint64_t(1) << 26;

// Empty when a picture of width × height pixels, whose encoded pixels need
// at least neededBytes, may be decoded from availableBytes; else the text
// that refuses it.
std::string CheckPictureSize(uint64_t width, uint64_t height, uint64_t neededBytes, uint64_t availableBytes);

// The colour passed on unchanged (no system-colour resolution).
int32_t DeviceColor(int32_t color);

// A picture decoded into the bitmap form: 40-byte information header, colour
// table and pixel rows bottom-up, each row padded to 4 bytes. Loads once;
// undecodable data leaves it Empty. A picture whose claimed size is over
// MaxPicturePixels, or more than its data can hold, is refused before its
// pixels are allocated: it stays Empty and LoadError says why.
class TDeviceGraphic {
public:
  TDeviceGraphic();
  ~TDeviceGraphic();
  TDeviceGraphic(TDeviceGraphic &&) = default;
  TDeviceGraphic &operator=(TDeviceGraphic &&) = default;

  // Type word "bmp", "jpg", "gif" or "png" (ASCII case ignored).
  void LoadFromStream(std::string_view data, std::string_view type);
  // A BMP file's bytes.
  void LoadBitmap(std::string_view data);

  int32_t Width() const;
  int32_t Height() const; // always positive; TopDown tells the row order
  bool TopDown() const;
  int32_t BitCount() const;
  bool IsEmpty() const { return BitmapHandle == 0; }

  uint8_t ImageType = 0; // 0 none, 1 bmp, 2 jpg, 3 gif, 4 png
  uint8_t InfoHeader[40] = {};
  uint8_t FileHeader[14] = {};
  std::string BitmapInfo; // information header and colour table
  std::string Bits;       // pixel rows as stored
  int32_t BitsSize = 0;
  int32_t ColorCount = 0;
  bool CreateDevice = true;
  bool Empty = true;
  bool HasAlpha = false;
  std::string LoadError;
  // Unique in the process for each load: the PDF writer knows a picture it
  // has stored again by it, so a loaded picture's pixels are not changed.
  uint64_t Serial = 0;
  // (red, green, blue, flags) per colour-table entry.
  std::vector<uint32_t> Palette;
  std::unique_ptr<TMemoryDC> MemoryDC;
  uint64_t BitmapHandle = 0, PaletteHandle = 0;
};

// "bmp", "jpg", "gif", "png" or "" from the first bytes.
std::string DetectImageType(std::string_view data);

// The decoders behind LoadFromStream: a BMP file's bytes, empty when the data
// does not decode; refusal is set when the picture's claimed size is refused
// (CheckPictureSize). hasAlpha tells whether the picture carries
// transparency.
std::string DecodeJpegToBitmap(std::string_view data, std::string &refusal);
std::string DecodeGifToBitmap(std::string_view data, bool &hasAlpha, std::string &refusal);
std::string DecodePngToBitmap(std::string_view data, bool &hasAlpha, std::string &refusal);

// A BMP file from pixel rows given top row first (each row exactly
// width × bits / 8 bytes, unpadded), with an optional colour table of
// (blue, green, red, 0) entries.
std::string MakeBitmapFile(int32_t width, int32_t height, int bitCount, std::string_view rowsTopDown,
                           std::string_view colorTable = {});

} // namespace bravel::runtime::render
