// The run time's reading of a bundle index file the build wrote (the
// effects' golden file): every image's values in order, and a cut file
// refused with the byte where it ends.
#include "runtime/server/RuntimeApi.h"

#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs an index file's bytes through the C interface and checks the listing it gives back. This
// helper folds both outcomes into one string, the listing on BRV_OK and otherwise the last error's
// text, so the caller must look at result to know which it holds. The listing is copied and then
// released with brv_free; the error text is only copied.
std::string Decode(const std::string &bytes, int &result) {
  char *out = nullptr;
  size_t length = 0;
  result = brv_image_bundle_decode(bytes.data(), bytes.size(), &out, &length);
  std::string text;
  if (result == BRV_OK) {
    text.assign(out, length);
    brv_free(out);
  } else {
    size_t errorLength = 0;
    const char *error = brv_last_error(&errorLength);
    text.assign(error, errorLength);
  }
  return text;
}

TEST(ImageBundleApi, ReadsTheBuildsIndexFile) {
  const std::string bytes =
      bravel::rtl::ReadFileBytes(std::string(BRAVEL_SOURCE_DIR) + "/themes/effects/tests/data/bundles/ImageBundle_Form1.dat");
  int result = 0;
  const std::string text = Decode(bytes, result);
  ASSERT_EQ(result, BRV_OK) << text;
  // Each image's offset is the one before plus that image's height plus one: 0 + 30 + 1 = 31, then
  // 31 + 40 + 1 = 72. The last column repeats it as a negative position.
  EXPECT_EQ(text,
            "Document=Form1.xml\n"
            "Image=a.png\t\t\tForm1.xml_a.png\t\t2\t0\t0\t0\t0\t1\t30\t536870911\t0\t0\t0\t"
            "ImageBundle_Form1.xml_repeatX1.png\t0\t0\t0px 0px\n"
            "Image=b.png\t\t\tForm1.xml_b.png\t\t2\t0\t0\t0\t0\t1\t40\t536870911\t0\t31\t0\t"
            "ImageBundle_Form1.xml_repeatX1.png\t0\t0\t0px -31px\n"
            "Image=c.png\t\t\tForm1.xml_c.png\t\t2\t0\t0\t0\t0\t1\t50\t536870911\t0\t72\t0\t"
            "ImageBundle_Form1.xml_repeatX1.png\t0\t0\t0px -72px\n"
            "Image=Buttons\\Go.png\thover\tC3\tForm1.xml_Go_C3_hover.png\tBlue\t0\t0\t0\t0\t0\t4\t3\t536870911\t0\t0\t2\t"
            "Form1.xml_Go_C3_hover.png\t0\t1\t0px 0px\n");
  // The message has to name the shortened length, not the full one.
  const std::string cut = Decode(bytes.substr(0, bytes.size() - 2), result);
  EXPECT_EQ(result, BRV_ERROR);
  EXPECT_NE(cut.find("ends at byte " + std::to_string(bytes.size() - 2)), std::string::npos) << cut;
}

} // namespace
