// Fuzz target of the readers of pictures and font files of the PDF writer:
// the input is read as every picture type, drawn into the samples the image
// encoder writes, read as a font file and cut to a font subset. Nothing may crash; a picture
// that does not decode stays empty and a font file that does not read is
// refused with the writer's error.
#include "runtime/render/FontSubset.h"
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfImage.h"
#include "runtime/render/SystemGraphics.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace bravel::runtime::render;

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "picture fuzz: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  const std::string detected = DetectImageType(bytes);
  Check(detected.empty() || detected == "bmp" || detected == "jpg" || detected == "gif" || detected == "png",
        "unknown type");
  for (const char *type : {"bmp", "jpg", "gif", "png"}) {
    TDeviceGraphic graphic;
    graphic.LoadFromStream(bytes, type);
    Check(graphic.LoadError.empty() || graphic.IsEmpty(), "a refused picture loaded");
    if (graphic.IsEmpty()) {
      Check(graphic.Width() == 0 && graphic.Height() == 0, "an empty graphic has a size");
      continue;
    }
    Check(graphic.Width() > 0 && graphic.Height() > 0, "a loaded graphic has no size");
    // Small pictures are encoded whole; of large ones a corner.
    const int32_t width = std::min(graphic.Width(), 256), height = std::min(graphic.Height(), 256);
    Check(TPdfImage::Samples(graphic, width, height, false).size() == size_t(width) * size_t(height) * 3,
          "colour samples");
    Check(TPdfImage::Samples(graphic, width + 1, height + 1, true).size() == size_t(width + 1) * size_t(height + 1),
          "mask samples");
  }
  // The subset of a font file that reads is a font file that reads.
  const std::string subset = SubsetTrueType(bytes, {1, 2, 3, 36, 100, 65535});
  Check(subset.empty() || SubsetTrueType(subset, {1, 2, 3}).size() > 0, "a subset does not subset again");
  static TPdfFontManager manager;
  try {
    manager.LoadFontFromData("Fuzz", 0, bytes, "fuzz.ttf");
  } catch (const EPdfError &) {
  }
  return 0;
}
