// Effect images in a bundle: a resizable button cut into corner pieces and
// 1-pixel strips, a second identical button reusing the first one's images
// after packing, a glow above the control giving only the top middle
// slice of its row, the slice rectangles of the grid, and the signatures
// that tell identical effects apart.
#include "themes/effects/EffectImages.h"

#include "themes/effects/EffectDescription.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"

#include "themes/ControlStyles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace bravel::themes::effects {
namespace {

namespace fs = std::filesystem;

const char Button[] = "Size=120,32\n"
                      "Properties=Color=15790320\n"
                      "Transform=RoundCornersTransform:Radius=6,FixedRadius=True\n"
                      "Transform=GradientTransform:StartColor=16777215,StartTransparency=255,EndColor=14474460,"
                      "EndTransparency=255,Mode=1\n";

class EffectImagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterStyleClasses();
    RegisterStandardTransforms();
    RegisterImageEffectClasses();
    char pattern[] = "/tmp/bravel-effectimages-XXXXXX";
    Folder = std::string(mkdtemp(pattern)) + "/";
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::unique_ptr<TImageEffect> Make(const std::string &text, bool resizeable = true) {
    const auto list = ParseEffectDescriptions("[e]\n" + text);
    EXPECT_EQ(list.size(), 1u);
    auto effect = std::make_unique<TImageEffect>();
    ApplyEffectDescription(*effect, list[0]);
    effect->SetResizeable(resizeable);
    for (int i = 0; i < 4; ++i)
      effect->SetCropValue(i, 8);
    return effect;
  }

  // The slices of one item by name.
  static std::map<std::string, const TImageBundleObject *> Slices(const TControlStyleDataItem &item) {
    std::map<std::string, const TImageBundleObject *> slices;
    for (const TImageBundleObject *image : item.GeneratedImages)
      if (!image->SliceName.empty())
        slices[image->SliceName] = image;
    return slices;
  }

  std::string Folder;
};

TEST_F(EffectImagesTest, ResizableButtonGivesCornersAndStrips) {
  auto effect = Make(Button);
  TControlStyleData data("Form1", nullptr);
  data.Setup("Form1", nullptr, false, "", Folder);
  TControlStyleDataItem &item = *data.FindItem("TWebButton", "Default", true, "");
  GenerateImages(*effect, data, "TWebButton", "");
  const auto slices = Slices(item);
  struct TCell {
    const char *Name;
    int Repeat, Width, Height;
    bool Standalone;
  };
  for (const TCell &c : std::vector<TCell>{{"B2", 0, 8, 8, false},
                                           {"B4", 0, 8, 8, false},
                                           {"D2", 0, 8, 8, false},
                                           {"D4", 0, 8, 8, false},
                                           {"B3", 2, 1, 8, true},
                                           {"D3", 2, 1, 8, true},
                                           {"C2", 2, 1, 16, true},
                                           {"C3", 2, 1, 16, true},
                                           {"C4", 2, 1, 16, true}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(slices.count(c.Name));
    const TImageBundleObject &slice = *slices.at(c.Name);
    EXPECT_EQ(slice.ImageRepeat, c.Repeat);
    EXPECT_EQ(slice.Width, c.Width);
    EXPECT_EQ(slice.Height, c.Height);
    ASSERT_NE(slice.Bitmap, nullptr);
    EXPECT_EQ(slice.Bitmap->Width(), c.Width);
    EXPECT_EQ(slice.Standalone, c.Standalone);
  }
  // Nothing lies outside the control, so the outer bands stay empty.
  EXPECT_EQ(slices.size(), 9u);
  // The corner shows the rounding: its outer pixel is transparent, the
  // middle strip is opaque.
  EXPECT_LT(raster::AlphaOf(slices.at("B2")->Bitmap->Pixel(0, 0)), 255);
  EXPECT_EQ(raster::AlphaOf(slices.at("C3")->Bitmap->Pixel(0, 8)), 255);
  // The strip of the middle is the gradient's column: lighter at the top.
  const TBitmap32 &middle = *slices.at("C3")->Bitmap;
  EXPECT_GT(raster::GreenOf(middle.Pixel(0, 0)), raster::GreenOf(middle.Pixel(0, 15)));
  // The whole image is listed without a bitmap.
  ASSERT_FALSE(item.GeneratedImages.empty());
  EXPECT_EQ(item.GeneratedImages.front()->SliceName, "");
  EXPECT_EQ(item.GeneratedImages.front()->Bitmap, nullptr);
}

TEST_F(EffectImagesTest, SecondButtonOfTheStyleAddsCopiesOnly) {
  auto first = Make(Button);
  auto second = Make(Button);
  TControlStyleData data("Form1", nullptr);
  data.Setup("Form1", nullptr, false, "", Folder);
  TControlStyleDataItem &a = *data.FindItem("TWebButton", "Default", true, "");
  TControlStyleDataItem &b = *data.FindItem("TWebButton", "Big", true, "");
  GenerateImages(*first, data, "TWebButton", "");
  const size_t made = data.Bundle().Images.size();
  GenerateImages(*second, data, "TWebButton_Big", "");
  ASSERT_EQ(data.Bundle().Images.size(), 2 * made);
  ASSERT_EQ(b.GeneratedImages.size(), a.GeneratedImages.size());
  for (const TImageBundleObject *copy : b.GeneratedImages) {
    EXPECT_EQ(copy->Bitmap, nullptr);
    EXPECT_NE(copy->Source, nullptr);
  }
  // A different look is no copy.
  auto other = Make(std::string(Button) + "Transform=OuterGlowTransform:Radius=3,Color=255,Transparency=96\n");
  TControlStyleDataItem &c = *data.FindItem("TWebButton", "Glow", true, "");
  GenerateImages(*other, data, "TWebButton_Glow", "");
  ASSERT_FALSE(c.GeneratedImages.empty());
  EXPECT_EQ(c.GeneratedImages.back()->Source, nullptr);

  data.Generate();
  for (size_t i = 0; i < b.GeneratedImages.size(); ++i) {
    const TImageBundleObject &copy = *b.GeneratedImages[i];
    const TImageBundleObject &source = *copy.Source;
    SCOPED_TRACE(copy.SliceName);
    EXPECT_EQ(copy.BundleFileName, source.BundleFileName);
    EXPECT_EQ(copy.BundleOffsetX, source.BundleOffsetX);
    EXPECT_EQ(copy.BundleOffsetY, source.BundleOffsetY);
    EXPECT_EQ(copy.BundleWidth, source.BundleWidth);
  }
}

TEST_F(EffectImagesTest, GlowAboveTheControlGivesOnlyTheTopMiddleSlice) {
  auto effect = Make(std::string(Button) + "Transform=OuterGlowTransform:Radius=5,Color=255,Transparency=96\n");
  TControlStyleData data("Form1", nullptr);
  data.Setup("Form1", nullptr, false, "", Folder);
  TControlStyleDataItem &item = *data.FindItem("TWebButton", "Default", true, "");
  GenerateImages(*effect, data, "TWebButton", "");
  const auto slices = Slices(item);
  ASSERT_TRUE(slices.count("A3"));
  EXPECT_GT(slices.at("A3")->Height, 0);
  for (const char *name : {"A1", "A2", "A4", "A5"})
    EXPECT_FALSE(slices.count(name)) << name;
  // The band above is a glow that varies only vertically: a 1-pixel strip.
  EXPECT_EQ(slices.at("A3")->Width, 1);
  EXPECT_EQ(slices.at("A3")->ImageRepeat, 2);
}

// A bordered plain button is one repeated strip: the strip is the
// gradient's column (or row) and not the edge the mask leaves bare.
TEST_F(EffectImagesTest, BorderedPlainGradientGivesAStripThatShowsTheGradient) {
  struct TCase {
    const char *Name;
    int Mode, Repeat, Width, Height;
  } cases[] = {{"vertical gradient, repeat-x", 1, 2, 1, 32}, {"horizontal gradient, repeat-y", 3, 3, 120, 1}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto effect = Make("Size=120,32\n"
                       "Properties=Color=15790320;BorderWidth=265;BorderStyle=bsSingle;BorderColor=7368816\n"
                       "Transform=GradientTransform:StartColor=16777215,StartTransparency=255,EndColor=8421504,"
                       "EndTransparency=255,Mode=" +
                           std::to_string(c.Mode) + "\n",
                       false);
    TControlStyleData data("Form1", nullptr);
    data.Setup("Form1", nullptr, false, "", Folder);
    TControlStyleDataItem &item = *data.FindItem("TWebButton", "Default", true, "");
    GenerateImages(*effect, data, "TWebButton", "");
    ASSERT_EQ(item.GeneratedImages.size(), 1u);
    const TImageBundleObject &strip = *item.GeneratedImages.front();
    EXPECT_EQ(strip.ImageRepeat, c.Repeat);
    ASSERT_NE(strip.Bitmap, nullptr);
    ASSERT_EQ(strip.Bitmap->Width(), c.Width);
    ASSERT_EQ(strip.Bitmap->Height(), c.Height);
    // Two pixels in from either end, inside the bare ring the mask keeps.
    const int length = c.Repeat == 2 ? c.Height : c.Width;
    auto at = [&](int i) { return c.Repeat == 2 ? strip.Bitmap->Pixel(0, i) : strip.Bitmap->Pixel(i, 0); };
    EXPECT_EQ(raster::AlphaOf(at(2)), 255);
    EXPECT_GT(raster::GreenOf(at(2)), raster::GreenOf(at(length / 2)));
    EXPECT_GT(raster::GreenOf(at(length / 2)), raster::GreenOf(at(length - 3)));
  }
}

TEST(EffectSlices, GridOfSliceRectangles) {
  // Source 0..40 x 0..30, client 5..35 x 4..26, margins 8 on each side.
  const TRect s{0, 0, 40, 30}, c{5, 4, 35, 26}, m{8, 8, 8, 8};
  struct TCase {
    int Row, Column;
    TRect Expected;
  };
  for (const TCase &t : std::vector<TCase>{{1, 3, {8, 0, 32, 4}},
                                           {2, 3, {8, 4, 32, 8}},
                                           {2, 2, {0, 0, 8, 8}},
                                           {3, 1, {0, 8, 5, 22}},
                                           {3, 2, {5, 8, 8, 22}},
                                           {3, 3, {8, 8, 32, 22}},
                                           {4, 3, {8, 22, 32, 26}},
                                           {5, 3, {8, 26, 32, 30}},
                                           {3, 5, {35, 8, 40, 22}}}) {
    SCOPED_TRACE(SliceName(t.Row, t.Column));
    EXPECT_EQ(CalcSliceRect(s, c, m, t.Row, t.Column), t.Expected);
  }
  // Outer bands exist only in the middle row or column.
  EXPECT_TRUE(CalcSliceRect(s, c, m, 1, 2).IsEmpty());
  EXPECT_TRUE(CalcSliceRect(s, c, m, 2, 1).IsEmpty());
  EXPECT_EQ(SliceName(1, 3), "A3");
  EXPECT_EQ(SliceName(5, 5), "E5");
}

} // namespace
} // namespace bravel::themes::effects
