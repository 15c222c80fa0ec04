// The image-file layer against an outside decoder (Python's PIL): every
// transparency kind of PNG read pixel for pixel, written PNG, GIF and JPEG
// files read back by PIL, damaged files refused with the codec's error;
// the extension, CSS and lightness rules; the effect class registry.
#include "themes/effects/ImageEffect.h"
#include "themes/effects/ImageEffectFactory.h"
#include "themes/effects/ImageFiles.h"

#include "themes/ControlStyles.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace bravel::themes::effects {
namespace {

using raster::AlphaOf;
using raster::BlueOf;
using raster::Color32;
using raster::GreenOf;
using raster::RedOf;

// The trailing slash lets the tests append a bare file name, so BRAVEL_TEST_DATA has to name the
// folder without needing one of its own.
const std::string Images = std::string(BRAVEL_TEST_DATA) + "/images/";

// PIL's reading of an image file: "r g b a" per pixel, rows from the top.
// A palette image with one transparent index counts every pixel of that
// index's colour as transparent, as the reader's rule says.
const char PilDump[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
t = im.info.get("transparency")
if im.mode == "P" and isinstance(t, int):
    pal = im.getpalette()
    key = tuple(pal[t * 3:t * 3 + 3])
    rgb = im.convert("RGB")
    px = [c + ((0,) if c == key else (255,)) for c in rgb.getdata()]
else:
    px = list(im.convert("RGBA").getdata())
print(im.size[0], im.size[1])
for p in px:
    print(*p)
)";

// The script is written into the test's own folder.
std::string RunPil(const std::string &folder, const std::string &file) {
  // The folder must already end with a slash, as Folder does, because the name is simply appended.
  const std::string script = folder + "pildump.py";
  rtl::WriteFileBytes(script, PilDump);
  // The quotes keep spaces in either path together for the shell; a path holding a single quote
  // would end the quoting early.
  const std::string command = "/usr/bin/python3 '" + script + "' '" + file + "'";
  FILE *pipe = popen(command.c_str(), "r");
  // An EXPECT and not an ASSERT, since the fatal form returns without a value and won't compile in
  // a function returning a string. That is why the code below still tests pipe for null.
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  if (pipe) {
    // pclose waits for Python and gives its exit status, so a script that stops on an exception
    // fails here and not only as a text mismatch. The pipe carries standard output alone; the
    // traceback goes to the test's own error stream.
    EXPECT_EQ(pclose(pipe), 0) << out;
  }
  return out;
}

// Has to match the script's print format byte for byte, because the tests compare the two texts
// whole: a size line, then one line per pixel in row order. An opaque pure red pixel gives "255 0
// 0 255".
std::string Dump(const TBitmap32 &bitmap) {
  std::ostringstream out;
  out << bitmap.Width() << " " << bitmap.Height() << "\n";
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const auto c = bitmap.Pixel(x, y);
      out << RedOf(c) << " " << GreenOf(c) << " " << BlueOf(c) << " " << AlphaOf(c) << "\n";
    }
  return out.str();
}

// Each test runs on a fresh fixture object, so the files it writes can't be seen by another test.
class ImageFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A local array and not a string literal, because mkdtemp writes the chosen name over the six
    // X characters.
    char pattern[] = "/tmp/bravel-imagefiles-XXXXXX";
    Folder = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string Folder;
};

TEST_F(ImageFilesTest, PngTransparencyKindsAgreeWithPil) {
  for (const char *name : {"palette_trns.png", "palette_trns_interlaced.png", "palette_trns_shared.png",
                           "palette_opaque.png", "rgb_trns.png", "gray_alpha.png", "rgba.png"}) {
    SCOPED_TRACE(name);
    const TBitmap32 bitmap = LoadPngAsBitmap32(Images + name);
    // The size line is part of both texts, so a wrong width or height fails here as well as a
    // wrong colour or alpha.
    EXPECT_EQ(Dump(bitmap), RunPil(Folder, Images + name));
  }
}

TEST_F(ImageFilesTest, OnePaletteColourTransparentToTheLastPixel) {
  // Index 3 stands at the four corners; in the shared file index 24 has the
  // same colour, and its pixels turn transparent too.
  for (const bool shared : {false, true}) {
    const TBitmap32 bitmap =
        LoadPngAsBitmap32(Images + (shared ? "palette_trns_shared.png" : "palette_trns.png"));
    ASSERT_EQ(bitmap.Width(), 7);
    ASSERT_EQ(bitmap.Height(), 5);
    int transparent = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const bool corner = (x == 0 || x == 6) && (y == 0 || y == 4);
        // Pixels outside the corners cycle through indices 5 to 24. Index 24 needs y * 7 + x to be
        // 19, which is pixel (5, 2); the next match, 39, lies beyond the last position, 34.
        const bool index24 = (y * 7 + x) % 20 + 5 == 24;
        const int expected = corner || (shared && index24) ? 0 : 255;
        EXPECT_EQ(AlphaOf(bitmap.Pixel(x, y)), expected) << x << "," << y << (shared ? " shared" : "");
        transparent += expected == 0;
      }
    // Four corners, and in the shared file the one pixel of index 24 as well.
    EXPECT_EQ(transparent, shared ? 5 : 4);
    EXPECT_EQ(AlphaOf(bitmap.Pixel(6, 4)), 0);
  }
}

// Makes 54 different colours with every channel within 0 to 255: red ends at 8 * 28 = 224, green
// at 5 * 40 = 200, blue runs from 200 down to 120. Column 0 has alpha 0 but keeps its colour, so a
// PNG round trip that drops colour under full transparency is noticed. Elsewhere alpha runs from
// 35 to 235 by row.
TBitmap32 Sample() {
  TBitmap32 bitmap(9, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
      bitmap.SetPixel(x, y, Color32(x * 28, y * 40, 200 - x * 10, x == 0 ? 0 : 40 * y + 35));
  return bitmap;
}

TEST_F(ImageFilesTest, WrittenFilesReadBackByPil) {
  const TBitmap32 bitmap = Sample();
  SaveBitmap32AsPng(bitmap, Folder + "a.png");
  EXPECT_EQ(RunPil(Folder, Folder + "a.png"), Dump(bitmap));
  // PIL checks the writer on its own; this checks that reader and writer also agree with each
  // other.
  EXPECT_EQ(LoadPngAsBitmap32(Folder + "a.png"), bitmap);
  // No filters, level 9: the IHDR says RGBA, 8 bits.
  const std::string png = rtl::ReadFileBytes(Folder + "a.png");
  // Fatal, because the two lines below index into the bytes.
  ASSERT_GT(png.size(), 26u);
  // Offset 24 follows the 8-byte signature, the chunk's 4-byte length and 4-byte type, and the
  // 4-byte width and height. The colour type is the next byte.
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);

  // GIF and JPEG keep no alpha: compare with the opaque colours.
  TBitmap32 opaque = bitmap;
  // Works in place on a copy, so the writers below still get the bitmap with its alpha.
  raster::ForceOpaqueBitmap(opaque);
  SaveBitmap32AsGif(bitmap, Folder + "a.gif");
  // The palette loses colour, so the exact comparison is between the two decoders of the same
  // file; the source is compared only within a tolerance.
  EXPECT_EQ(RunPil(Folder, Folder + "a.gif"), Dump(LoadGifAsBitmap32(Folder + "a.gif")));
  const TBitmap32 gif = LoadGifAsBitmap32(Folder + "a.gif");
  // 54 colours fit in the palette: the quantiser keeps them close.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_NEAR(RedOf(gif.Pixel(x, y)), RedOf(opaque.Pixel(x, y)), 8);
      EXPECT_NEAR(BlueOf(gif.Pixel(x, y)), BlueOf(opaque.Pixel(x, y)), 8);
    }
  SaveBitmap32AsJpeg(bitmap, Folder + "a.jpg");
  const TBitmap32 jpeg = LoadJpegAsBitmap32(Folder + "a.jpg");
  // Equality without tolerance means the reader has to round and upsample just as PIL's decoder
  // does.
  EXPECT_EQ(RunPil(Folder, Folder + "a.jpg"), Dump(jpeg));
  // Green depends on the row alone, in steps of 40, so a tolerance of 12 still tells neighbouring
  // rows apart.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_NEAR(GreenOf(jpeg.Pixel(x, y)), GreenOf(opaque.Pixel(x, y)), 12) << x << "," << y;
}

TEST_F(ImageFilesTest, DamagedFilesRaiseTheCodecsError) {
  const TBitmap32 bitmap = Sample();
  // Read decodes bytes held in memory, so the cut files below never touch the disk. Prefix is how
  // the codec's messages must begin.
  struct TCase {
    const char *Name;
    std::string Bytes;
    std::function<TBitmap32(std::string_view)> Read;
    const char *Prefix;
  };
  const std::vector<TCase> cases = {
      {"png", Bitmap32ToPng(bitmap), PngToBitmap32, "PNG: "},
      {"gif", Bitmap32ToGif(bitmap), GifToBitmap32, "GIF: "},
      {"jpeg", Bitmap32ToJpeg(bitmap), JpegToBitmap32, "JPEG: "},
  };
  for (const TCase &c : cases) {
    // The whole file has to decode first, or the refusals below would prove nothing about the
    // cutting.
    ASSERT_NO_THROW(c.Read(c.Bytes)) << c.Name;
    // Runs from the empty input to a file short of just its last byte, so a reader must also
    // insist on the end marker and not stop once it has all the pixels.
    for (size_t length = 0; length < c.Bytes.size(); ++length) {
      SCOPED_TRACE(std::string(c.Name) + " cut at " + std::to_string(length));
      try {
        c.Read(std::string_view(c.Bytes).substr(0, length));
        ADD_FAILURE() << "accepted";
      } catch (const rtl::Exception &error) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // starts-with test. An exception of another type isn't caught here and fails the test.
        EXPECT_EQ(error.Message().rfind(c.Prefix, 0), 0u) << error.Message();
      }
    }
  }
  // A flipped byte in the PNG's pixel data fails its check.
  std::string png = Bitmap32ToPng(bitmap);
  // The closing IEND chunk takes 12 bytes and the chunk before it ends in a 4-byte CRC, so this
  // byte is among the last four data bytes that CRC covers.
  png[png.size() - 20] ^= 0x55;
  EXPECT_THROW(PngToBitmap32(png), EPngError);
  // A file that can't be opened raises the file layer's error, not the codec's.
  EXPECT_THROW(LoadPngAsBitmap32(Folder + "missing.png"), rtl::EFOpenError);
}

TEST(ImageFileRules, ExtensionsAndCssTexts) {
  struct TExt {
    const char *Name;
    bool Always;
    const char *Expected;
  };
  // A dot in a folder name doesn't count as an extension, and both kinds of slash end the folder
  // part. Without Always an existing extension stays, even one other than png.
  for (const TExt &c : std::vector<TExt>{{"a.gif", false, "a.gif"},
                                         {"a.gif", true, "a.png"},
                                         {"a", false, "a.png"},
                                         {"a", true, "a.png"},
                                         {"dir.v2/a", false, "dir.v2/a.png"},
                                         {"dir.v2\\a.JPG", true, "dir.v2\\a.png"}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ForceImageExt(c.Name, c.Always), c.Expected);
  }
  // Letter case is ignored, but the leading dot is required, as "png" in the next list shows.
  for (const char *ext : {".jpg", ".JPEG", ".png", ".Gif", ".ico", ".bmp"})
    EXPECT_TRUE(IsImageFileExt(ext)) << ext;
  for (const char *ext : {"", ".tif", "png", ".svg"})
    EXPECT_FALSE(IsImageFileExt(ext)) << ext;
  struct TPos {
    const char *X, *Y, *Unit, *Expected;
  };
  // One missing coordinate becomes 0 with the same unit, while two missing ones give an empty text
  // and not "0% 0%".
  for (const TPos &c : std::vector<TPos>{{"", "50", "%", "0% 50%"},
                                         {"", "", "%", ""},
                                         {"-12", "", "px", "-12px 0px"},
                                         {"3", "4", "px", "3px 4px"}}) {
    SCOPED_TRACE(std::string(c.X) + "|" + c.Y);
    EXPECT_EQ(JoinPositionText(c.X, c.Y, c.Unit), c.Expected);
  }
  // Modes 0 and 4 give the same text.
  const char *const repeats[] = {"no-repeat", "repeat", "repeat-x", "repeat-y", "no-repeat"};
  for (int mode = 0; mode <= 4; ++mode)
    EXPECT_EQ(RepeatModeText(mode), repeats[mode]);
}

TEST(ImageFileRules, LightnessHelpers) {
  struct TCase {
    // Red is the low byte, so 0x0000FF is pure red and 0x800000 is navy.
    TColor Color;
    int Threshold;
    bool Dark, Light;
  };
  // Lightness: white 255, black 0, pure red 128, navy 64.
  for (const TCase &c : std::vector<TCase>{{0xFFFFFF, 0, false, true},
                                           {0x000000, 0, true, false},
                                           {0x0000FF, 504, true, true},
                                           {0x0000FF, 512, false, false},
                                           {0x800000, 256, true, false},
                                           {0x800000, 252, true, true}}) {
    SCOPED_TRACE(c.Color);
    EXPECT_EQ(IsDarkEnough(c.Color, c.Threshold), c.Dark);
    EXPECT_EQ(IsLightEnough(c.Color, c.Threshold), c.Light);
  }
}

TEST(ImageEffectFactory, ClassesByNameAndFaultyRegistrations) {
  // The lookups below depend on these registrations having run.
  RegisterStyleClasses();
  RegisterStandardTransforms();
  RegisterImageEffectClasses();
  TImageEffectFactory &factory = ImageEffectFactory();
  const component::TClassInfo *cls = nullptr;
  ASSERT_TRUE(factory.FindEffectClass("tcontrolimageeffect", cls));
  EXPECT_EQ(cls->Name(), "TControlImageEffect");
  EXPECT_FALSE(factory.FindEffectClass("TNoSuchEffect", cls));
  // A failed lookup clears the result, which still held the class found above; callers can't rely
  // on the old value surviving.
  EXPECT_EQ(cls, nullptr);
  // The caller owns the created effect, hence the unique_ptr.
  std::unique_ptr<TImageEffect> made(factory.CreateEffect("TControlImageEffect", nullptr));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<TControlImageEffect *>(made.get()), nullptr);
  EXPECT_EQ(factory.CreateEffect("TNoSuchEffect", nullptr), nullptr);
  // The streaming registry makes the same class by name.
  ASSERT_TRUE(factory.FindEffectClass("TControlImageEffect", cls));
  // Compares pointers, so both registries must share one class record and not hold two of the same
  // name.
  EXPECT_EQ(component::TClassRegistry::Instance().FindClass("TControlImageEffect"), cls);
  try {
    // The ancestor must be registered before its descendant; an unknown ancestor name raises an
    // error.
    factory.RegisterEffect<TImageEffect>("TOrphanEffect", "TNoSuchAncestor", nullptr);
    ADD_FAILURE() << "registered";
  } catch (const rtl::EComponentError &error) {
    EXPECT_EQ(error.Message(), InvalidComponentRegistration);
  }
  // The refused registration leaves no entry behind.
  EXPECT_FALSE(factory.FindEffectClass("TOrphanEffect", cls));
}

} // namespace
} // namespace bravel::themes::effects
