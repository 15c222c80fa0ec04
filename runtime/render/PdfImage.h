// Image XObjects of the PDF writer: 8-bit RGB samples, or the grey soft mask
// made from a picture's alpha channel.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::runtime::render {

class TDeviceGraphic;
class TPdfDoc;

// Encoded at creation from a decoded picture; owned by the document, which
// writes it once, at the first page flush after it was placed, and then
// points every placement of the same picture at that one object.
class TPdfImage {
public:
  TPdfImage(const TDeviceGraphic &graphic, int32_t width, int32_t height, bool isMask, bool hasSMask,
            uint8_t compression);

  // The raw samples, top row first: three bytes (red, green, blue) per pixel,
  // or one (alpha) for a mask. Pixels the bitmap does not hold are black
  // (opaque in a mask).
  static std::string Samples(const TDeviceGraphic &graphic, int32_t width, int32_t height, bool isMask);
  // Writes the image object (with "/SMask" to maskObject when HasSMask) and
  // drops the encoded data; its object number, also kept in Object.
  int Write(TPdfDoc &document, int maskObject);

  const TDeviceGraphic *Graphic; // not owned; not read after creation
  std::string Data;
  int32_t Height, Width;
  uint8_t BitsPerComponent = 8;
  uint8_t Compression;
  bool IsMask, HasSMask;
  // The soft mask of a colour image with HasSMask, owned by the document.
  TPdfImage *SoftMask = nullptr;
  int Object = 0; // 0 until written
};

} // namespace bravel::runtime::render
