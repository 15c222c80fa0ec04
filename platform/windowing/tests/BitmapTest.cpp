// Images saved to files: encoded in memory, saved through the one save path.
#include "platform/windowing/Bitmap.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace bravel::windowing {
namespace {

namespace fs = std::filesystem;

// Saves an image over an existing file while writes are made to fail, and checks that a failed
// save reports the file by name and leaves the old bytes and no stray file behind. It then loads
// the successful save back and tries names with and without an extension.
TEST(TBitmap, ASaveThatFailsKeepsTheOldImage) {
  // The process id keeps parallel runs apart, which the file counts below depend on.
  const fs::path folder = fs::path(BRAVEL_BINARY_DIR) / "temp" / ("bitmap-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "palette_Ocean.png").string();
  rtl::WriteFileBytes(file, "old image");
  TBitmap image;
  image.SetSize(400, 300);
  // The colour varies with position; the corner compared later is 399 * 7 + 299 * 13 = 6680.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      image.SetPixel(x, y, TColor(x * 7 + y * 13));
  const int failures = rtl::RunSaveFaultLoop([&] { ASSERT_TRUE(image.SaveToFile(file, "PNG")); },
                                             [&](const std::string &message) {
                                               EXPECT_EQ(message,
                                                         "Cannot create file \"" + file + "\". Input/output error");
                                               EXPECT_EQ(rtl::ReadFileBytes(file), "old image");
                                               // One entry means that the failed save left no
                                               // temporary file.
                                               EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
                                             });
  EXPECT_GE(failures, 3);
  TBitmap saved;
  ASSERT_TRUE(saved.LoadFromFile(file));
  EXPECT_EQ(saved.Pixel(399, 299), image.Pixel(399, 299));
  // The format may come from the name; a name that names none saves nothing.
  EXPECT_TRUE(image.SaveToFile((folder / "copy.png").string()));
  EXPECT_FALSE(image.SaveToFile((folder / "copy").string()));
  // The image and copy.png; the refused name created nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
  fs::remove_all(folder);
}

} // namespace
} // namespace bravel::windowing
