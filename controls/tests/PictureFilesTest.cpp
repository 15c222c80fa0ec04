// Picture sizes from file headers, and the image and the button sized by
// the project's picture files (names resolved by the project, so a name
// outside it has no size).
#include "controls/PictureFiles.h"

#include "controls/Button.h"
#include "controls/SimpleControls.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/Hooks.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bravel::controls {
namespace {

// Builds the text byte by byte, so zeros stay in it where a plain string literal would end.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values)
    text += char(v);
  return text;
}

// PNG stores its numbers with the high byte first: the width 0, 0, 1, 44 is 256 + 44 = 300, and
// the height is 150.
const std::string Png = std::string("\x89PNG\r\n\x1a\n", 8) + Bytes({0, 0, 0, 13}) + "IHDR" +
                        Bytes({0, 0, 1, 44, 0, 0, 0, 150, 8, 6, 0, 0, 0});

TEST(PictureFiles, SizesComeFromTheHeaders) {
  struct TCase {
    const char *Name;
    std::string Bytes;
    bool Ok;
    int Width, Height;
  };
  // Two letters and 16 bytes put the width at offset 18, low byte first, with the height after it.
  const std::string bmp = "BM" + std::string(16, '\0') + Bytes({64, 0, 0, 0, 32, 0, 0, 0}) + std::string(4, '\0');
  // The height bytes read as -32, the BMP way to mark rows stored from the top; the size must come
  // out as 32.
  const std::string bmpTopDown =
      "BM" + std::string(16, '\0') + Bytes({64, 0, 0, 0, 0xE0, 0xFF, 0xFF, 0xFF}) + std::string(4, '\0');
  // The reader has to step over two segments by their lengths. The second, C4, is a Huffman table
  // and no frame, although its marker lies among the frame markers. The C2 frame gives the height
  // 48 first, then the width 0x0190 = 400.
  const std::string jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xC4, 0, 3, 9, 0xFF, 0xC2, 0, 11, 8, 0,
                                  48, 1, 0x90, 3});
  const TCase cases[] = {
      {"png", Png, true, 300, 150},
      {"gif87a", "GIF87a" + Bytes({20, 0, 10, 0}), true, 20, 10},
      {"gif89a", "GIF89a" + Bytes({0, 1, 1, 0}), true, 256, 1},
      {"bmp", bmp, true, 64, 32},
      {"top-down bmp", bmpTopDown, true, 64, 32},
      {"jpeg after other segments", jpeg, true, 400, 48},
      {"png cut short", Png.substr(0, 20), false, 0, 0},
      {"png of width 0", Png.substr(0, 16) + Bytes({0, 0, 0, 0, 0, 0, 0, 1}), false, 0, 0},
      {"jpeg without a frame", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 2}), false, 0, 0},
      {"jpeg with a broken marker", Bytes({0xFF, 0xD8, 0x00, 0xE0, 0, 2, 0, 0}), false, 0, 0},
      {"text", "not a picture at all", false, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Starting at -1 shows that a failed read sets both sizes to 0 and doesn't just leave them
    // alone.
    int width = -1, height = -1;
    EXPECT_EQ(ReadPictureSize(c.Bytes, width, height), c.Ok);
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
  }
}

// A project folder with one picture; names resolve inside it only.
struct TPictureProject {
  TPictureProject() {
    // The process number in the name keeps test programs that run side by side out of each other's
    // folder.
    Folder() = (std::filesystem::temp_directory_path() / ("bravel-pictures-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(Folder());
    std::ofstream(Folder() + "/logo.png", std::ios::binary) << Png;
    FPrevious = foundation::hooks::ResolveProjectFileName;
    foundation::hooks::ResolveProjectFileName = [](const std::string &name) -> std::string {
      // An empty result means the name can't be resolved. Absolute names and names with ".." are
      // refused before the disk is looked at, so "../logo.png" has no size.
      if (name.find("..") != std::string::npos || name.empty() || name[0] == '/')
        return {};
      const std::string path = Folder() + "/" + name;
      return std::filesystem::is_regular_file(path) ? path : std::string();
    };
  }
  ~TPictureProject() {
    // The hook is put back first, so no name is resolved against a folder that is being deleted.
    foundation::hooks::ResolveProjectFileName = FPrevious;
    std::filesystem::remove_all(Folder());
  }
  // The hook's lambda captures nothing and gets at the folder through this static function.
  static std::string &Folder() {
    static std::string folder;
    return folder;
  }
  foundation::hooks::TResolveProjectFileName FPrevious;
};

TEST(PictureFiles, ImagesAndButtonIconsTakeTheirFilesSize) {
  TPictureProject project;
  RegisterSimpleControlClasses();
  RegisterButtonClasses();
  struct TCase {
    const char *Picture;
    int Width, Height;
  };
  for (const TCase &c : {TCase{"logo.png", 300, 150}, TCase{"missing.png", 0, 0}, TCase{"../logo.png", 0, 0}}) {
    SCOPED_TRACE(c.Picture);
    test::TDesign d;
    auto *image = new Image(d.Root.get());
    image->SetParentControl(d.Root.get());
    // With stretching off the control takes its size from the picture, which the width and height
    // checks below depend on.
    image->SetStretch(false);
    image->SetPicture(c.Picture);
    int width = 0, height = 0;
    image->GetPictureSize(width, height);
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
    if (c.Width > 0) {
      EXPECT_EQ(image->TBRControl::Width(), c.Width) << "auto-size takes the picture's size";
      EXPECT_EQ(image->TBRControl::Height(), c.Height);
    }
  }
  // A button's icon: the file's size places the caption beside it, as a
  // size given by SetIconImageSize does.
  test::TDesign d;
  // A width of 0 means that no size is given, which leaves the icon to its file.
  const auto offsets = [&d](const char *picture, int width, int height) {
    auto *button = new Button(d.Root.get());
    button->Icon()->SetHorzAlign(TAlignment::taLeftJustify);
    button->Icon()->SetPicture(picture);
    if (width > 0)
      button->SetIconImageSize(width, height);
    const TIconOffsets o = button->IconOffsets();
    return std::vector<int>{o.Left, o.Top, o.Right, o.Bottom};
  };
  // The project has no elsewhere.png, so the right side rests on the given 300 by 150 alone and
  // must match the size read from logo.png.
  EXPECT_EQ(offsets("logo.png", 0, 0), offsets("elsewhere.png", 300, 150));
  EXPECT_NE(offsets("logo.png", 0, 0), offsets("missing.png", 0, 0));
  // An icon without a known size takes no room, so the caption isn't moved.
  EXPECT_EQ(offsets("missing.png", 0, 0), (std::vector<int>{0, 0, 0, 0}));
}

} // namespace
} // namespace bravel::controls
