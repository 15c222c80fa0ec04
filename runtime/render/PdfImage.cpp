// Image XObjects of the PDF writer.
#include "runtime/render/PdfImage.h"

#include "runtime/render/PdfDoc.h"
#include "runtime/render/SystemGraphics.h"

namespace bravel::runtime::render {

// Turns a decoded picture into a PDF image object in two steps. The constructor has Samples unpack
// the bitmap into top-down RGB or alpha bytes and encodes them at once into Data as ASCII85 text,
// deflated first unless compression is 0. Write later emits the dictionary and stream from Data,
// keeps the object number and then gives the memory back, so the content can be written only once.
// An image with HasSMask must be handed its mask's object number at that point.
TPdfImage::TPdfImage(const TDeviceGraphic &graphic, int32_t width, int32_t height, bool isMask, bool hasSMask,
                     uint8_t compression)
    : Graphic(&graphic), Height(height), Width(width), Compression(compression), IsMask(isMask),
      HasSMask(hasSMask) {
  const std::string samples = Samples(graphic, width, height, isMask);
  if (compression == 0)
    Ascii85Encode(samples, Data);
  else
    FlateAscii85Encode(samples.data(), samples.size(), Data);
}

std::string TPdfImage::Samples(const TDeviceGraphic &graphic, int32_t width, int32_t height, bool isMask) {
  if (width <= 0 || height <= 0)
    return "";
  const int32_t bits = graphic.BitCount();
  const int32_t stored = graphic.Width(), storedRows = graphic.Height();
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which (120 + 31) / 32
  // makes 4 words, or 16 bytes.
  const size_t stride = (size_t(stored) * size_t(bits) + 31) / 32 * 4;
  const auto *pixels = reinterpret_cast<const uint8_t *>(graphic.Bits.data());
  const size_t available = graphic.Bits.size();
  const auto *table = reinterpret_cast<const uint8_t *>(graphic.BitmapInfo.data()) + 40;
  // The palette follows the 40-byte header, four bytes an entry with blue first. A shorter header
  // gives 0 colours, so the table is then never read.
  const size_t colors = graphic.BitmapInfo.size() >= 40 ? (graphic.BitmapInfo.size() - 40) / 4 : 0;
  const bool topDown = graphic.TopDown();

  std::string samples;
  samples.resize(size_t(width) * size_t(height) * (isMask ? 1 : 3));
  auto *out = reinterpret_cast<uint8_t *>(samples.data());
  for (int32_t r = 0; r < height; ++r) {
    const bool rowHeld = r < storedRows;
    // A bottom-up bitmap keeps its last row first: with 10 stored rows, output row 0 comes from
    // stored row 9. Past storedRows the value is meaningless, but rowHeld keeps it from being
    // used.
    const size_t rowStart = size_t(topDown ? r : storedRows - 1 - r) * stride;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t red = 0, green = 0, blue = 0, alpha = 255;
      const bool held = rowHeld && x < stored;
      const size_t bitOffset = size_t(x) * size_t(bits);
      const size_t at = rowStart + bitOffset / 8;
      // All bytes of the pixel must lie inside the data, or it keeps the defaults set above.
      if (held && at + size_t((bits + 7) / 8) <= available) {
        const uint8_t *p = pixels + at;
        switch (bits) {
        case 1:
        case 4:
        case 8: {
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0.
          const unsigned shift = unsigned(8 - bits - int(bitOffset % 8));
          const size_t index = (p[0] >> shift) & ((1u << bits) - 1);
          if (index < colors) {
            blue = table[index * 4];
            green = table[index * 4 + 1];
            red = table[index * 4 + 2];
          }
          break;
        }
        case 16: {
          // Five bits each of red, green and blue.
          const unsigned value = unsigned(p[0] | p[1] << 8);
          // Scaling by 255 / 31 maps the full range, so 31 becomes 255 and 16 becomes 131.
          red = uint8_t(((value >> 10) & 31) * 255 / 31);
          green = uint8_t(((value >> 5) & 31) * 255 / 31);
          blue = uint8_t((value & 31) * 255 / 31);
          break;
        }
        case 24:
        case 32:
          blue = p[0];
          green = p[1];
          red = p[2];
          if (bits == 32)
            alpha = p[3];
          break;
        default:
          break;
        }
      }
      if (isMask) {
        *out++ = alpha;
      } else {
        *out++ = red;
        *out++ = green;
        *out++ = blue;
      }
    }
  }
  return samples;
}

int TPdfImage::Write(TPdfDoc &document, int maskObject) {
  const int object = document.BeginObject("<<");
  document.WriteLine("/Type /XObject");
  document.WriteLine("/Subtype /Image");
  document.WriteLine("/Width " + std::to_string(Width));
  document.WriteLine("/Height " + std::to_string(Height));
  if (HasSMask)
    document.WriteLine("/SMask " + TPdfDoc::ObjectRef(maskObject));
  document.WriteLine(IsMask ? "/ColorSpace /DeviceGray" : "/ColorSpace /DeviceRGB");
  document.WriteLine("/BitsPerComponent " + std::to_string(BitsPerComponent));
  document.WriteLine("/Length " + std::to_string(Data.size()));
  // Filters are named in the order a reader undoes them, the reverse of the encoding: ASCII85
  // first, then the deflate.
  document.WriteLine(std::string("/Filter [/ASCII85Decode") + (Compression == 1 ? " /FlateDecode" : "") + "]");
  document.WriteLine(">>");
  document.WriteLine("stream");
  document.WriteRaw(Data);
  document.EndObject("endstream");
  Object = object;
  // The swap frees the buffer, which clear() need not do; the length above had to be taken before
  // it.
  std::string().swap(Data);
  return object;
}

} // namespace bravel::runtime::render
