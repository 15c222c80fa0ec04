// The bundle index record of a document's images through the C interface:
// decoded by the catalog codec the build writes it with.
#include "runtime/server/ApiGuard.h"

#include "runtime/catalog/CatalogCodec.h"

#include <algorithm>

using namespace bravel::runtime;

namespace {

// Line breaks and tabs separate records and columns in the text built below, so inside a value
// each becomes a blank.
std::string Field(std::string_view text) {
  std::string value(text);
  std::replace_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return value;
}

} // namespace

extern "C" {

int brv_image_bundle_decode(const void *data, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    // A null data pointer is read as zero bytes, whatever length says.
    const TImageBundleRecord bundle =
        DecodeImageBundle(std::string_view(static_cast<const char *>(data), data ? length : 0), "ImageBundle");
    std::string text = "Document=" + Field(bundle.Document) + "\n";
    for (const TImageBundleEntry &e : bundle.Images) {
      std::string line = "Image=";
      for (const std::string *value : {&e.ImageName, &e.RuntimeState, &e.SliceName, &e.FileName, &e.Theme})
        line += Field(*value) + "\t";
      // ImageRepeat gives just its low byte. The numbers are signed decimals, so a BackColor with
      // its top bit set appears negative.
      for (int32_t value : {e.ImageRepeat & 0xFF, e.OffsetLeft, e.OffsetTop, e.OffsetRight, e.OffsetBottom, e.Width,
                            e.Height, e.BackColor, e.BundleOffsetX, e.BundleOffsetY, e.BorderWidth})
        line += std::to_string(value) + "\t";
      // BackgroundPosition closes the record without a tab, so a line holds 20 columns and 19
      // tabs. The columns carry no names: their order is the format.
      line += Field(e.BundleFileName) + "\t" + (e.UseBackground ? "1" : "0") + "\t" + (e.UseText ? "1" : "0") + "\t" +
              Field(e.BackgroundPosition);
      text += line + "\n";
    }
    GiveText(text, out, outLength);
    return BRV_OK;
  });
}

} // extern "C"
