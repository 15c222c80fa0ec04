// Fuzz target of the effects' image-file readers and the bundle index
// record: the input is read as a PNG, a GIF and a JPEG, and as a bundle
// index file. Nothing may crash; a file that does not decode is refused
// with its codec's error, a record that does not read with the catalog's
// format error, and a record that reads is written back to what reads the
// same.
#include "themes/effects/ImageFiles.h"

#include "runtime/catalog/CatalogCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace bravel::themes::effects;

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "effect image fuzz: %s\n", what);
  std::abort();
}

template <class TError> void Read(const std::function<TBitmap32()> &read) {
  try {
    const TBitmap32 bitmap = read();
    Check(bitmap.Width() >= 0 && bitmap.Height() >= 0, "a negative size");
  } catch (const TError &) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  Read<EPngError>([&] { return PngToBitmap32(bytes); });
  Read<EGifError>([&] { return GifToBitmap32(bytes); });
  Read<EJpegError>([&] { return JpegToBitmap32(bytes); });
  using namespace bravel::runtime;
  try {
    const TImageBundleRecord record = DecodeImageBundle(bytes, "ImageBundle");
    const std::string again = EncodeImageBundle(record);
    Check(DecodeImageBundle(again, "ImageBundle") == record, "a record that does not read back");
  } catch (const ECatalogFormat &) {
  }
  return 0;
}
