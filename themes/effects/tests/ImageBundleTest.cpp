// Image bundles: packing into sheets (table of layouts), the files written
// with their names, the bundle index file against its golden and read back
// through the run time's decoder, every sheet read by ImageMagick's
// identify at its stated size, copies taking their source's place, and the
// freshness check.
#include "themes/effects/ImageBundle.h"
#include "themes/effects/ImageFiles.h"

#include "runtime/catalog/CatalogCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bravel::themes::effects {
namespace {

namespace fs = std::filesystem;

// Builds bundles from small solid bitmaps, lets Generate pack and write them to a temporary
// folder, and checks the results in memory and on disk. A bitmap from Solid is handed to AddImage
// or held by a unique_ptr, and no test deletes one itself. Settings such as Standalone, Source and
// IE6Support come before Generate, and offsets and file names are read after it, because Generate
// fills them in. Identify runs an outside program, so the tests that call it need ImageMagick
// installed.
TBitmap32 *Solid(int width, int height, uint32_t colour) {
  auto *bitmap = new TBitmap32(width, height);
  bitmap->Clear(colour);
  return bitmap;
}

// Repeat is the code AddImage takes: in the cases below 2 gives repeat-x sheets, 3 repeat-y sheets
// and 0 mixed ones.
struct TImageSpec {
  const char *Name;
  int Repeat;
  int Width, Height;
  bool Standalone = false;
};

// Each image under its own name, its bitmap a colour of its own.
void AddAll(TImageBundle &bundle, const std::vector<TImageSpec> &specs) {
  // The step is added before each bitmap is made, so the first is 0xFF152739 and the second
  // 0xFF1A2E42; alpha stays FF for the few images used here.
  uint32_t colour = 0xFF102030;
  for (const TImageSpec &s : specs) {
    TImageBundleObject &image =
        bundle.AddImage(nullptr, "", true, s.Repeat, "", "", s.Name, Solid(s.Width, s.Height, colour += 0x00050709));
    image.Standalone = s.Standalone;
  }
}

const TImageBundleObject &ByName(const TImageBundle &bundle, const std::string &name) {
  for (const auto &image : bundle.Images)
    if (image->ImageName == name)
      return *image;
  // The missing name fails the test, but a reference must still be returned, so the first image
  // stands in; the bundle must hold at least one.
  ADD_FAILURE() << "no image " << name;
  return *bundle.Images.front();
}

std::string Identify(const std::string &file) {
  // Error output is joined to the normal output, so when identify fails its message appears in the
  // failed comparison.
  const std::string command = "identify -format '%w x %h' '" + file + "' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  size_t n = 0;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  if (pipe)
    pclose(pipe);
  return out;
}

class ImageBundleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
    char pattern[] = "/tmp/bravel-bundle-XXXXXX";
    Folder = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { fs::remove_all(Folder); }
  std::string Folder;
};

TEST_F(ImageBundleTest, SheetsOfEachLayout) {
  struct TPlace {
    const char *Name;
    int X, Y;
    const char *Sheet;
  };
  struct TCase {
    const char *What;
    std::vector<TImageSpec> Images;
    std::vector<TPlace> Places;
  };
  // Offsets include a gap of one pixel: b.png of the first case starts at 30 + 1 = 31 and c.png at
  // 31 + 40 + 1 = 72. In the row case e.png starts at 4 * 201 = 804; f.png would end past 1024, so
  // it moves below the tallest image of the row, at 70 + 1 = 71. In the last case a.png and b.png
  // end at 601 + 422 = 1023, which leaves no room for c.png. A sheet with a single image takes
  // that image's own file name.
  const std::vector<TCase> cases = {
      {"repeat-x images of one width stack with 1-pixel gaps",
       {{"a.png", 2, 1, 30}, {"b.png", 2, 1, 40}, {"c.png", 2, 1, 50}},
       {{"a.png", 0, 0, "ImageBundle_Form1_repeatX1.png"},
        {"b.png", 0, 31, "ImageBundle_Form1_repeatX1.png"},
        {"c.png", 0, 72, "ImageBundle_Form1_repeatX1.png"}}},
      {"a repeat-x image of another width starts a sheet",
       {{"a.png", 2, 1, 30}, {"b.png", 2, 2, 40}},
       {{"a.png", 0, 0, "Form1_a.png"}, {"b.png", 0, 0, "Form1_b.png"}}},
      {"repeat-y images stand side by side",
       {{"a.png", 3, 10, 1}, {"b.png", 3, 20, 1}},
       {{"a.png", 0, 0, "ImageBundle_Form1_repeatY_1.png"}, {"b.png", 11, 0, "ImageBundle_Form1_repeatY_1.png"}}},
      {"a mixed image of 90000 pixels starts a sheet",
       {{"a.png", 0, 20, 20}, {"b.png", 0, 300, 300}},
       {{"a.png", 0, 0, "Form1_a.png"}, {"b.png", 0, 0, "Form1_b.png"}}},
      {"mixed images fill rows and wrap at 1024 pixels",
       {{"a.png", 0, 200, 30}, {"b.png", 0, 200, 40}, {"c.png", 0, 200, 50}, {"d.png", 0, 200, 60},
        {"e.png", 0, 200, 70}, {"f.png", 0, 200, 80}},
       {{"a.png", 0, 0, "ImageBundle_Form1_norepeat_1.png"},
        {"e.png", 804, 0, "ImageBundle_Form1_norepeat_1.png"},
        {"f.png", 0, 71, "ImageBundle_Form1_norepeat_1.png"}}},
      {"a standalone image shares with nothing after it",
       {{"a.png", 2, 1, 30, true}, {"b.png", 2, 1, 40, true}},
       {{"a.png", 0, 0, "Form1_a.png"}, {"b.png", 0, 0, "Form1_b.png"}}},
      {"repeat-x sheets stop before 1024 pixels",
       {{"a.png", 2, 1, 600}, {"b.png", 2, 1, 422}, {"c.png", 2, 1, 1}},
       {{"a.png", 0, 0, "ImageBundle_Form1_repeatX1.png"},
        {"b.png", 0, 601, "ImageBundle_Form1_repeatX1.png"},
        {"c.png", 0, 0, "Form1_c.png"}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    // Names such as Form1_a.png recur between cases, so a file left by an earlier case could
    // satisfy the checks of a later one.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    TImageBundle bundle;
    AddAll(bundle, c.Images);
    TOutputList output;
    bundle.Generate(&output, "Form1", Folder);
    for (const TPlace &p : c.Places) {
      SCOPED_TRACE(p.Name);
      const TImageBundleObject &image = ByName(bundle, p.Name);
      EXPECT_EQ(image.BundleOffsetX, p.X);
      EXPECT_EQ(image.BundleOffsetY, p.Y);
      EXPECT_EQ(image.BundleFileName, p.Sheet);
    }
    // Every written picture is read by an outside reader at its stated size.
    for (const auto &image : bundle.Images) {
      ASSERT_TRUE(fs::exists(Folder + image->BundleFileName)) << image->BundleFileName;
      // BundleWidth and BundleHeight are the size of the whole sheet, Width and Height that of the
      // image's single file.
      EXPECT_EQ(Identify(Folder + image->BundleFileName),
                std::to_string(image->BundleWidth) + " x " + std::to_string(image->BundleHeight));
      EXPECT_EQ(Identify(Folder + image->FileName),
                std::to_string(image->Width) + " x " + std::to_string(image->Height));
    }
  }
}

TEST_F(ImageBundleTest, IndexFileMatchesItsGoldenAndReadsBack) {
  TImageBundle bundle;
  AddAll(bundle, {{"a.png", 2, 1, 30}, {"b.png", 2, 1, 40}, {"c.png", 2, 1, 50}});
  TImageBundleObject &mixed = bundle.AddImage(nullptr, "Blue", true, 0, "C3", "hover", "Buttons\\Go.png",
                                              Solid(4, 3, 0x80FF0000));
  mixed.PositionY = "50";
  mixed.UseText = true;
  mixed.BorderWidth = 2;
  TOutputList output;
  // The document's extension stays in the picture names but not in the index file's:
  // ImageBundle_Form1.xml_repeatX1.png stands beside ImageBundle_Form1.dat.
  bundle.Generate(&output, "Form1.xml", Folder);
  // The sheet of the three stacked images, and its pixels: a gap row stays
  // transparent.
  const TBitmap32 sheet = LoadPngAsBitmap32(Folder + "ImageBundle_Form1.xml_repeatX1.png");
  ASSERT_EQ(sheet.Width(), 1);
  // The three heights and two gaps: 30 + 1 + 40 + 1 + 50 = 122. Row 30 is the first gap and row 31
  // the top of b.png.
  ASSERT_EQ(sheet.Height(), 122);
  EXPECT_EQ(sheet.Pixel(0, 30), 0u);
  EXPECT_EQ(sheet.Pixel(0, 31), bundle.Images[1]->Bitmap->Pixel(0, 0));
  // PositionY is "50", but the image is not standalone, so its pixel offsets in the sheet decide.
  EXPECT_EQ(ByName(bundle, "Buttons\\Go.png").ComputeBackgroundPosition(), "0px 0px");

  const std::string bytes = rtl::ReadFileBytes(Folder + "ImageBundle_Form1.dat");
  const std::string golden = std::string(BRAVEL_TEST_DATA) + "/bundles/ImageBundle_Form1.dat";
  // The variable only has to exist. The golden is then rewritten before it is compared, so the
  // comparison with it passes whatever the bytes are.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS"))
    rtl::WriteFileBytes(golden, bytes);
  EXPECT_EQ(bytes, rtl::ReadFileBytes(golden));
  const runtime::TImageBundleRecord read = runtime::DecodeImageBundle(bytes, "ImageBundle_Form1.dat");
  EXPECT_EQ(read, bundle.Record());
  ASSERT_EQ(read.Images.size(), 4u);
  EXPECT_EQ(read.Images[1].BackgroundPosition, "0px -31px");
  EXPECT_EQ(read.Images[3].Theme, "Blue");
  EXPECT_EQ(read.Images[3].FileName, "Form1.xml_Go_C3_hover.png");
  // Every written file is listed, the index file last.
  EXPECT_EQ(output.back(), "ImageBundle_Form1.dat=" + Folder + "ImageBundle_Form1.dat");
  // The name before the equals sign joins the theme with a backslash, the path after it with a
  // slash.
  EXPECT_NE(std::find(output.begin(), output.end(),
                      "Blue\\Form1.xml_Go_C3_hover.png=" + Folder + "Blue/Form1.xml_Go_C3_hover.png"),
            output.end());
}

TEST_F(ImageBundleTest, OwnPicturesCopiesAndPositions) {
  TImageBundle bundle;
  bundle.IE6Support = false;
  // Both kinds of separator become underscores in the published name, which gets no document
  // prefix.
  TImageBundleObject &own = bundle.AddImage(nullptr, "", true, 0, "", "", "img/sub\\logo.png", Solid(5, 5, 0xFF00FF00));
  own.HasImage = true;
  own.Standalone = true;
  TImageBundleObject &first = bundle.AddImage(nullptr, "", true, 0, "", "", "btn.png", Solid(12, 4, 0xFF0000FF));
  TImageBundleObject &filler = bundle.AddImage(nullptr, "", true, 0, "", "", "a.png", Solid(11, 4, 0xFFFF0000));
  (void)filler;
  TImageBundleObject &copy = bundle.AddImage(nullptr, "", false, 0, "", "hover", "btn.png", nullptr);
  // The copy has no bitmap; Source links it to the image whose place it takes, and must be set
  // before Generate.
  copy.Source = &first;
  TOutputList output;
  bundle.Generate(&output, "Page", Folder);
  // The control's own picture is published as it is: no sheet file.
  EXPECT_EQ(own.BundleFileName, "img_sub_logo.png");
  EXPECT_FALSE(fs::exists(Folder + "img_sub_logo.png"));
  // Without IE6 support no single files are written.
  for (const auto &image : bundle.Images)
    EXPECT_TRUE(image->FileName.empty()) << image->ImageName;
  EXPECT_FALSE(fs::exists(Folder + "Page_btn.png"));
  // a.png sorts first; btn.png follows at x 12 and its copy takes its place.
  EXPECT_EQ(first.BundleOffsetX, 12);
  EXPECT_EQ(first.ComputeBackgroundPosition(), "-12px 0px");
  EXPECT_EQ(copy.BundleOffsetX, 12);
  EXPECT_EQ(copy.BundleFileName, first.BundleFileName);
  // The sheet's width: 11 for a.png, 1 for the gap and 12 for btn.png.
  EXPECT_EQ(copy.BundleWidth, 24);
  EXPECT_EQ(copy.Bitmap, nullptr);
  TImageBundleObject standalone;
  standalone.Standalone = true;
  standalone.PositionY = "50";
  EXPECT_EQ(standalone.ComputeBackgroundPosition(), "0% 50%");
  standalone.PositionY.clear();
  EXPECT_EQ(standalone.ComputeBackgroundPosition(), "");
}

TEST_F(ImageBundleTest, FreshnessAndEmptyDocuments) {
  TControlStyleData data("Form1", nullptr);
  TOutputList output;
  data.Setup("Form1", &output, true, Folder + "res", Folder);
  // With true a missing item is created; with false, as below, the lookup returns null instead.
  TControlStyleDataItem *item = data.FindItem("TWebButton", "default", true, "hover");
  EXPECT_EQ(item->Name, "TWebButton");
  EXPECT_EQ(data.FindItem("twebbutton", "DEFAULT", false, "hover"), item);
  // Class and style names ignore case, but the state does not: "Hover" misses "hover".
  EXPECT_EQ(data.FindItem("TWebButton", "Default", false, "Hover"), nullptr);
  EXPECT_EQ(data.FindItem("TWebButton", "Big", true, "")->Name, "TWebButton_Big");
  data.Bundle().AddImage(item, "", true, 2, "A1", "hover", "TWebButton.png", Solid(1, 8, 0xFF123456));
  data.Bundle().AddImage(item, "", true, 2, "E1", "hover", "TWebButton.png", Solid(1, 8, 0xFF654321));
  const rtl::TDateTime before = data.CreationTime();
  data.Generate();
  ASSERT_EQ(item->Images.size(), 2u);
  EXPECT_EQ(item->Images[1]->BundleOffsetY, 9);
  // Cleared so that the count below covers only what IsUpToDate lists itself.
  output.clear();
  // TDateTime counts in days, so 1.0 / 86400 is one second, and the + 1 below is a whole day after
  // creation, which makes the files too old.
  EXPECT_TRUE(data.IsUpToDate(before - 1.0 / 86400));
  EXPECT_EQ(output.size(), 4u); // the index file, the sheet, two single images
  EXPECT_FALSE(data.IsUpToDate(data.CreationTime() + 1));
  fs::remove(Folder + "Form1_TWebButton_E1_hover.png");
  EXPECT_FALSE(data.IsUpToDate(before - 1.0 / 86400));

  // A document without images removes a stale index file.
  rtl::WriteFileBytes(Folder + "ImageBundle_Empty.dat", "stale");
  TImageBundle empty;
  // An empty bundle accepts a null output list and counts as up to date with no index file on
  // disk.
  empty.Generate(nullptr, "Empty", Folder);
  EXPECT_FALSE(fs::exists(Folder + "ImageBundle_Empty.dat"));
  EXPECT_TRUE(empty.FilesUpToDate("Empty", Folder, 0, nullptr));
}

TEST_F(ImageBundleTest, NamesThatLeaveTheBuildFolderWriteNothing) {
  struct TCase {
    const char *Document, *Theme;
  } cases[] = {{"Form1", "../up"}, {"Form1", "a/b"}, {"Form1", "a\\b"}, {"Form1", ".."}, {"Form1", "."},
               {"../Form1", "Blue"}, {"Sub/Form1", ""}};
  // The build folder lies one level down, so a name with ".." that got through would land in
  // Folder, where the checks can see it.
  const std::string build = Folder + "build/";
  fs::create_directories(build);
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Document) + " " + c.Theme);
    TImageBundle bundle;
    bundle.AddImage(nullptr, c.Theme, true, 2, "", "", "Go.png", Solid(1, 8, 0xFF123456));
    try {
      bundle.Generate(nullptr, c.Document, build);
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception &error) {
      // The message quotes the name at fault: the document's when the theme is empty or "Blue",
      // otherwise the theme's.
      const std::string bad = std::string(c.Theme).empty() || std::string(c.Theme) == "Blue" ? c.Document : c.Theme;
      EXPECT_EQ(std::string(error.what()), "Invalid name for the files of an image bundle: " + bad);
    }
    // The names must be refused before the first write, so not even a partial set of files is
    // left.
    EXPECT_TRUE(fs::is_empty(build));
    EXPECT_FALSE(fs::exists(Folder + "up"));
    EXPECT_FALSE(fs::exists(Folder + "ImageBundle_Form1.dat"));
  }
}

TEST_F(ImageBundleTest, ImageFilesByExtension) {
  TImageBundle bundle;
  const std::unique_ptr<TBitmap32> bitmap(Solid(3, 2, 0xFF336699));
  TOutputList output;
  for (const char *name : {"x", "a.gif", "b.JPG", "c.bmp", "d.ico", "e.txt"})
    bundle.WriteImageFile(*bitmap, &output, name, Folder);
  // A name without an extension gets .png, and "b.JPG" keeps its case. The .txt name has no entry
  // here and no file below.
  EXPECT_EQ(output, (TOutputList{"x.png=" + Folder + "x.png", "a.gif=" + Folder + "a.gif",
                                 "b.JPG=" + Folder + "b.JPG", "c.bmp=" + Folder + "c.bmp",
                                 "d.ico=" + Folder + "d.ico"}));
  EXPECT_FALSE(fs::exists(Folder + "e.txt"));
  for (const char *name : {"x.png", "a.gif", "b.JPG", "c.bmp", "d.ico"})
    EXPECT_EQ(Identify(Folder + name), "3 x 2") << name;
}

} // namespace
} // namespace bravel::themes::effects
