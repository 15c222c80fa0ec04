// Rendered effects, probed pixel by pixel: themed values and their
// defaults, gradients, glow and shadow rings, reflection, transparency,
// borders, draft mode, the own and removed transformations, painting,
// and text effects.
#include "themes/effects/EffectDescription.h"
#include "themes/effects/ImageEffect.h"

#include "themes/ControlStyles.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

namespace bravel::themes::effects {
namespace {

using raster::AlphaOf;
using raster::BlueOf;
using raster::GreenOf;
using raster::RedOf;

// Builds effects from short description texts, renders them to 32-bit bitmaps and compares single
// pixels, sizes and resolved values with numbers worked out by hand. Make covers parsing, applying
// and first rendering, so a test can read RenderBitmap at once; after a later change a test calls
// EnsureRendered again, or Paint, before it looks at pixels. Tests that need a callback, a bound
// style item or a derived effect class build the effect themselves. Colour numbers hold red in the
// low byte, so 255 is red and 65280 green, and the parameter called Transparency acts as alpha: 0
// is invisible, 255 opaque.
class ImageEffectTest : public ::testing::Test {
protected:
  // Runs before each fixture test, so the three registrations are repeated within one process and
  // have to tolerate that. Tests look up transformations by name and TControlEffectItem in the
  // class registry, which needs these entries.
  void SetUp() override {
    RegisterStyleClasses();
    RegisterStandardTransforms();
    RegisterImageEffectClasses();
  }
  // An effect from a description text of one effect.
  std::unique_ptr<TImageEffect> Make(const std::string &text) {
    // The heading is added here because the parser splits its input into named sections; callers
    // pass the lines of one effect. ErrorLine 0 means that no line was refused, so a misspelt
    // description fails here and not later at some pixel.
    const auto list = ParseEffectDescriptions("[e]\n" + text);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ErrorLine, 0);
    auto effect = std::make_unique<TImageEffect>();
    ApplyEffectDescription(*effect, list[0]);
    effect->EnsureRendered();
    return effect;
  }
};

TEST_F(ImageEffectTest, ThemedValuesAndTheirDefaults) {
  // One description and the five values read back from it. Sides is a bit mask: the rows for
  // LeftRight (5), Top,Bottom (10) and bottomtopleft (11) give 1 for left and 4 for right, with
  // top and bottom sharing 10; 15 is the full frame.
  struct TCase {
    const char *Properties;
    TColor Color, BorderColor;
    int Width, Style, Sides;
  };
  // Unreadable words in the second row give the same results as no properties at all. Widths are
  // thousandths of a millimetre turned into pixels at 96 per inch: 1000 is 3.78 and rounds to 4,
  // 265 is 1.0016 and gives 1. A style may be a name or a number, and side names are found without
  // separators and in either case.
  const TCase cases[] = {
      {"", 0xFFFFFF, 0, 0, bsNone, 15},
      {"Color=red;BorderColor=x;BorderWidth=wide;BorderStyle=thick", 0xFFFFFF, 0, 0, 0, 15},
      {"Color=255;BorderWidth=1000;BorderStyle=bsDashed;BorderSides=LeftRight", 255, 0, 4, bsDashed, 5},
      {"BorderSides=Top,Bottom;BorderStyle=2;BorderWidth=265", 0xFFFFFF, 0, 1, bsInSet, 10},
      {"BorderSides=bottomtopleft", 0xFFFFFF, 0, 0, 0, 11},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Properties);
    auto effect = Make(std::string("Size=10,10\nProperties=") + c.Properties);
    // The empty case is built a second time without a Properties line, so the defaults checked
    // below are those of an effect that was given no properties, not of one with an empty list.
    if (std::string(c.Properties).empty())
      effect = Make("Size=10,10");
    EXPECT_EQ(effect->GetColor(), c.Color);
    EXPECT_EQ(effect->GetBorderColor(), c.BorderColor);
    EXPECT_EQ(effect->GetBorderWidth(), c.Width);
    EXPECT_EQ(effect->GetBorderStyle(), c.Style);
    EXPECT_EQ(effect->GetBorderSides(), c.Sides);
  }
}

TEST_F(ImageEffectTest, TransparentEffectClearsToTransparentWhite) {
  auto effect = Make("Size=20,10\nProperties=Color=536870911\nTransform=GradientTransform:Mode=0,"
                     "StartColor=255,StartTransparency=0");
  // The gradient starts with alpha 0 and so leaves the cleared background as it was. That
  // background is white with alpha 0, which differs from the plain 0 of an untouched target bitmap
  // in other tests.
  EXPECT_TRUE(effect->Transparent());
  const TBitmap32 &b = effect->RenderBitmap();
  ASSERT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Pixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(b.Pixel(19, 9), 0x00FFFFFFu);
}

TEST_F(ImageEffectTest, BorderOfAThousandthsMillimetreWidthDrawsFourPixels) {
  // A glow keeps the effect from being a plain rectangle, so its border is
  // part of the image.
  auto effect = Make("Size=40,20\nProperties=Color=16777215;BorderWidth=1000;BorderStyle=bsSingle;"
                     "BorderColor=255\nTransform=OuterGlowTransform:Radius=2,Color=0,Transparency=0");
  const TBitmap32 &b = effect->RenderBitmap();
  // Glow 2, border 4 on each side of the 40 × 20 client.
  ASSERT_EQ(b.Width(), 52);
  // The middle row stays clear of the top and bottom borders. Across it, columns 0 and 1 belong to
  // the glow, 2 to 5 to the border and 6 is the first client pixel; the full width is 40 + 2 * 4 +
  // 2 * 2 = 52.
  const int y = b.Height() / 2;
  for (int x = 2; x < 6; ++x)
    EXPECT_EQ(b.Pixel(x, y), raster::Color32(255, 0, 0)) << x;
  EXPECT_EQ(b.Pixel(6, y), raster::Color32(255, 255, 255));
  // The glow has alpha 0 but still takes up its two pixels of margin.
  EXPECT_EQ(AlphaOf(b.Pixel(1, y)), 0);
}

TEST_F(ImageEffectTest, DraftModeDropsAnOuterGlowOnlyEffect) {
  auto effect = Make("Size=30,30\nProperties=Color=255\nTransform=OuterGlowTransform:Radius=4,Color=0,"
                     "Transparency=200\nDraft=1");
  // Draft mode leaves the glow out of the effective list. With nothing left in it the effect
  // reports no shape, and Paint leaves the target's zero pixels alone although a colour is set.
  EXPECT_EQ(effect->EffectiveTransformations().Count(), 0);
  EXPECT_FALSE(effect->HasShape());
  TBitmap32 target(50, 50);
  effect->Paint(target);
  EXPECT_EQ(target.Pixel(25, 25), 0u);
  // Leaving draft mode brings the glow back into the effective list. No EnsureRendered follows, so
  // Paint itself has to bring the image up to date.
  effect->SetDraftMode(false);
  EXPECT_EQ(effect->EffectiveTransformations().Count(), 1);
  effect->Paint(target);
  // The client fills columns 0 to 29, so column 31 below is the second glow pixel. With alpha 200
  // over a radius of 4 each step takes 50, which leaves 150 there.
  EXPECT_EQ(target.Pixel(15, 15), raster::Color32(255, 0, 0));
  // The glow lies around the client rectangle (0, 0, 30, 30), outside the target's top-left.
  EXPECT_EQ(AlphaOf(target.Pixel(31, 15)), 200 - 50);
}

TEST_F(ImageEffectTest, GlowFallsLinearlyFromTheShapesEdge) {
  auto effect = Make("Size=20,20\nProperties=Color=16777215\nTransform=OuterGlowTransform:Radius=5,Color=0,"
                     "Transparency=80");
  const TBitmap32 &b = effect->RenderBitmap();
  // The glow adds its radius on both sides: 20 + 2 * 5 = 30. Its alpha starts at the full 80 next
  // to the shape and loses 80 / 5 = 16 per pixel, giving 80, 64, 48, 32 and 16.
  ASSERT_EQ(b.Width(), 30);
  // The client sits at (5, 5, 25, 25); the right side's middle row.
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(AlphaOf(b.Pixel(25 + k, 15)), 80 - 16 * k) << k;
  EXPECT_EQ(b.Pixel(15, 15), raster::Color32(255, 255, 255));
}

TEST_F(ImageEffectTest, GlowOfRadiusZeroDrawsNothing) {
  auto effect = Make("Size=10,10\nProperties=Color=255\nTransform=OuterGlowTransform:Radius=0,Color=0");
  const TBitmap32 &b = effect->RenderBitmap();
  // A radius of 0 adds no margin, so the image keeps the client's width and the row below is plain
  // red from edge to edge.
  ASSERT_EQ(b.Width(), 10);
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(b.Pixel(x, 5), raster::Color32(255, 0, 0));
}

TEST_F(ImageEffectTest, HardShadowIsTheShapeMovedAndCutOut) {
  auto effect = Make("Size=20,20\nProperties=Color=16777215\nTransform=ShadowTransform:Radius=0,Color=0,"
                     "Transparency=128,Angle=45,Distance=5,Size=0");
  const TBitmap32 &b = effect->RenderBitmap();
  // A distance of 5 at 45 degrees is 3.54 pixels along each axis, rounded to 4, so the width is 20
  // + 4. The shape covers 0 to 19 and the shadow 4 to 23 in both directions.
  ASSERT_EQ(b.Width(), 24);
  // This point lies in the shadow but outside the shape and shows black with the shadow's own
  // alpha. At radius 0 there is no soft edge to weaken it.
  EXPECT_EQ(b.Pixel(22, 22), raster::Color32(0, 0, 0, 128));
  // Row 3 is above the shadow's first row 4 and column 22 is right of the shape, so the cleared
  // background remains.
  EXPECT_EQ(b.Pixel(22, 3), 0x00FFFFFFu);
  EXPECT_EQ(b.Pixel(10, 10), raster::Color32(255, 255, 255));
}

TEST_F(ImageEffectTest, InnerShadowIsDarkestAlongTheFarInnerEdges) {
  auto effect = Make("Size=40,40\nProperties=Color=16777215\nTransform=ShadowTransform:Radius=2,Color=0,"
                     "Transparency=255,Angle=45,Distance=4,Inner=True,Size=0");
  const TBitmap32 &b = effect->RenderBitmap();
  // An inner shadow stays within the shape and adds no margin. Its black over white lowers the red
  // channel, so a smaller red value below means a darker pixel; the centre is too far from the
  // edges to be reached.
  ASSERT_EQ(b.Width(), 40);
  // The moved outline lies up and to the left: the bottom-right inner edge is dark.
  EXPECT_LT(RedOf(b.Pixel(38, 20)), RedOf(b.Pixel(1, 20)));
  EXPECT_LT(RedOf(b.Pixel(20, 38)), RedOf(b.Pixel(20, 1)));
  EXPECT_EQ(b.Pixel(20, 20), raster::Color32(255, 255, 255));
}

TEST_F(ImageEffectTest, GradientRowsFollowTheKind) {
  auto down = Make("Size=10,100\nTransform=GradientTransform:StartColor=0,StartTransparency=255,"
                   "EndColor=200,EndTransparency=255,Mode=1");
  // Row y takes y hundredths of the way from 0 to 200: row 50 gives 100 and row 99 gives 198. The
  // last row therefore stops just short of the end colour.
  const TBitmap32 &b = down->RenderBitmap();
  EXPECT_EQ(RedOf(b.Pixel(5, 0)), 0);
  EXPECT_EQ(RedOf(b.Pixel(5, 50)), 100);
  EXPECT_EQ(RedOf(b.Pixel(5, 99)), raster::MulDiv(99, 200, 100));
  // Mode 5 runs from the end colour at the top to the start colour in the middle and back again.
  // The bottom row is checked loosely, as it need not reach 200 exactly.
  auto mirrored = Make("Size=10,100\nTransform=GradientTransform:StartColor=0,StartTransparency=255,"
                       "EndColor=200,EndTransparency=255,Mode=5");
  const TBitmap32 &m = mirrored->RenderBitmap();
  EXPECT_EQ(RedOf(m.Pixel(5, 0)), 200);
  EXPECT_EQ(RedOf(m.Pixel(5, 50)), 0);
  EXPECT_GT(RedOf(m.Pixel(5, 99)), 190);
}

TEST_F(ImageEffectTest, SingleColourDarkGradientGoesDownInLightness) {
  auto effect = Make("Size=10,10\nProperties=Color=8421504\nTransform=GradientTransform:FixedColor=2,"
                     "ColorDelta=64,Mode=1");
  // 8421504 is 0x808080. With this FixedColor value the gradient starts from the effect's own
  // Color, and its end is derived by taking ColorDelta off the lightness; no end colour is given
  // in the description.
  const TGradientParams p = ReadGradientParams(*effect->FindTransform("GradientTransform"));
  EXPECT_EQ(raster::ColorOf(p.Start), 0x808080);
  EXPECT_EQ(LightnessOf(raster::ColorOf(p.End)), LightnessOf(0x808080) - 64);
  // An addition beyond the top of the scale is held at white instead of wrapping round.
  EXPECT_EQ(LightenColor(0x808080, 300), 0xFFFFFF);
  // Percentages are relative to the colour's own lightness: half of the grey's 128 is 64.
  EXPECT_EQ(PercentToLightness(50, 0x808080), 64);
  // Black has lightness 0, which would be a division by zero; it counts as 1 here, so 64 * 100 / 1
  // = 6400.
  EXPECT_EQ(LightnessToPercent(64, 0), 6400);
}

TEST_F(ImageEffectTest, ReflectionRepeatsTheNearRowFadingAway) {
  auto effect = Make("Size=10,20\nProperties=Color=255\nTransform=ReflectionTransform:Orientation=3,Offset=4,"
                     "Depth=50,Transparency=200");
  const TBitmap32 &b = effect->RenderBitmap();
  // The height is made of the object's 20 rows, a gap of 4 and a reflection 50 percent deep, 10
  // rows: 20 + 4 + 10 = 34. The gap is rows 20 to 23 and the reflection rows 24 to 33.
  ASSERT_EQ(b.Height(), 34);
  // The gap is empty; the first reflected row is the object's last row.
  EXPECT_EQ(AlphaOf(b.Pixel(5, 22)), 0);
  EXPECT_EQ(RedOf(b.Pixel(5, 24)), 255);
  // The first reflected row carries the full Transparency value as its alpha; from there the alpha
  // falls towards the far end.
  EXPECT_EQ(AlphaOf(b.Pixel(5, 24)), 200);
  EXPECT_LT(AlphaOf(b.Pixel(5, 33)), AlphaOf(b.Pixel(5, 25)));
  // A depth of 0 suppresses the gap as well as the reflection, so the image keeps the object's 20
  // rows.
  auto none = Make("Size=10,20\nProperties=Color=255\nTransform=ReflectionTransform:Depth=0");
  EXPECT_EQ(none->RenderBitmap().Height(), 20);
}

TEST_F(ImageEffectTest, OwnTransformationsRemovedAndBroughtBack) {
  auto effect = Make("Size=10,10\nTransform=OuterGlowTransform");
  // The name is matched regardless of case. The glow is the effect's own, so it is simply deleted
  // from the list; no name is kept in RemovedTransforms, which is needed just for transformations
  // that a theme supplies.
  effect->RemoveTransform("outerglowtransform");
  EXPECT_EQ(effect->Transformations().Count(), 0);
  EXPECT_EQ(effect->FindTransform("OuterGlowTransform"), nullptr);
  EXPECT_TRUE(effect->RemovedTransforms().empty());
  // Indices and values are paired by position: parameter 0 becomes 7 and parameter 9 becomes 1.
  // The transformation was removed above, so the call also has to add it again.
  TGraphicTransformation *t = effect->SetTransformParams("OuterGlowTransform", {0, 9}, {TParamValue::OfInteger(7),
                                                                                       TParamValue::OfInteger(1)});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ParamInt(*effect->FindTransform("OuterGlowTransform"), 0), 7);
  // A parameter index past the end appended empty parameters up to it.
  EXPECT_EQ(t->Parameters()->Count(), 10);
}

TEST_F(ImageEffectTest, EmptyRectangleOrPictureDrawsNothing) {
  auto effect = Make("Size=0,0\nProperties=Color=255\nTransform=OuterGlowTransform");
  // A new bitmap is zero throughout, so a remaining 0 proves that nothing was painted, not even
  // the effect's transparent white.
  TBitmap32 target(10, 10);
  effect->Paint(target);
  EXPECT_EQ(target.Pixel(0, 0), 0u);
  EXPECT_TRUE(effect->IsEmpty() || effect->GetClientRect().IsEmpty());
  TImageEffect plain;
  plain.SetClientRect({0, 0, 5, 5});
  // A null picture is allowed and means that the effect has none. With no transformation either,
  // Paint has nothing to draw although the client rectangle is not empty.
  plain.SetPicture(nullptr);
  plain.Paint(target);
  EXPECT_EQ(target.Pixel(2, 2), 0u);
}

TEST_F(ImageEffectTest, OversizedValuesDrawNothingInsteadOfExhaustingMemory) {
  auto effect = Make("Size=40,20\nProperties=Color=255\nTransform=OuterGlowTransform:Radius=1000000,Color=0");
  // The glow would need an image 2 * 1000000 + 40 pixels wide. Rendering gives an empty bitmap
  // instead, and Paint must cope with that by leaving the target alone.
  EXPECT_TRUE(effect->RenderBitmap().Empty());
  TBitmap32 target(10, 10);
  effect->Paint(target);
  EXPECT_EQ(target.Pixel(5, 5), 0u);
  // Rings beyond any image: a blur of a million, a distance of a billion.
  auto blurred = Make("Size=40,20\nProperties=Color=255\nTransform=ShadowTransform:Radius=2000000000,Distance=3,"
                      "Size=0,Color=0");
  // The huge blur adds no margin. Only the shadow's shift widens the image: a distance of 3 along
  // the diagonal is 2.12 per axis, so 40 + 2.
  EXPECT_EQ(blurred->RenderBitmap().Width(), 42);
  auto inner = Make("Size=40,20\nProperties=Color=255\nTransform=ShadowTransform:Radius=3,Distance=1000000000,"
                    "Inner=True,Color=0");
  // An inner shadow lies within the client rectangle, so even this distance leaves the width at
  // 40.
  EXPECT_EQ(inner->RenderBitmap().Width(), 40);
  // Here the client itself is too large: 100000 * 100000 pixels of 4 bytes are 40 GB, and the
  // pixel count alone does not fit in 32 bits.
  auto huge = Make("Size=100000,100000\nProperties=Color=255;BorderWidth=265;BorderStyle=bsSingle\n"
                   "Transform=RoundCornersTransform:Radius=10");
  EXPECT_TRUE(huge->RenderBitmap().Empty());
}

TEST_F(ImageEffectTest, PaintsStretchedOrNineSliced) {
  auto effect = Make("Size=20,20\nProperties=Color=16777215;BorderWidth=265;BorderStyle=bsSingle;BorderColor=0\n"
                     "Transform=RoundCornersTransform:Radius=4,FixedRadius=True");
  // The client is now 40 × 20, placed at (2, 2). With the one-pixel border it covers 1 to 42 by 1
  // to 22, which leaves a ring of one untouched pixel around it in the 44 × 24 target.
  effect->SetClientRect({2, 2, 42, 22});
  TBitmap32 target(44, 24);
  target.Clear(raster::Color32(0, 255, 0));
  // A crop of 6 on each of the four sides holds the corner radius of 4 plus the border of 1, so
  // the rounding falls wholly into the corner slices, which are not stretched.
  for (int i = 0; i < 4; ++i)
    effect->SetCropValue(i, 6);
  effect->Paint(target);
  // Corners keep their shape: the outer corner shows the background; the
  // border runs one pixel outside the client rectangle.
  EXPECT_EQ(target.Pixel(0, 0), raster::Color32(0, 255, 0));
  // The rounding cuts this corner pixel of the border away for the most part, so the green
  // background dominates. The middle of the same top row, checked next, shows the black border.
  EXPECT_GT(GreenOf(target.Pixel(1, 1)), 128);
  EXPECT_LT(RedOf(target.Pixel(22, 1)), 128);
  EXPECT_EQ(target.Pixel(22, 12), raster::Color32(255, 255, 255));
  // Stretched whole the picture is the same in the middle.
  TBitmap32 stretched(44, 24);
  // Crop values of 0 switch the slicing off, and the image is stretched as one piece.
  for (int i = 0; i < 4; ++i)
    effect->SetCropValue(i, 0);
  effect->Paint(stretched);
  EXPECT_EQ(stretched.Pixel(22, 12), raster::Color32(255, 255, 255));
}

TEST_F(ImageEffectTest, PlainRectanglesAndTheirImageRectangles) {
  auto plain = Make("Size=30,20\nProperties=BorderWidth=265;BorderStyle=bsSingle\n"
                    "Transform=GradientTransform");
  // A border and a gradient alone keep the effect a plain rectangle. The border is then not part
  // of the image, so the background rectangle is the bare 30 × 20 and the margins are empty.
  EXPECT_TRUE(plain->IsPlainRectangle());
  EXPECT_EQ(plain->GetBackgroundRect(), (TRect{0, 0, 30, 20}));
  EXPECT_EQ(plain->GetEffectMargins(), (TRect{}));
  auto rounded = Make("Size=30,20\nTransform=RoundCornersTransform:Radius=8,FixedRadius=True\n"
                      "Transform=OuterGlowTransform:Radius=3");
  EXPECT_FALSE(rounded->IsPlainRectangle());
  // The image includes the glow on both sides: 30 + 2 * 3 by 20 + 2 * 3.
  EXPECT_EQ(rounded->GetBackgroundRect(), (TRect{0, 0, 36, 26}));
  // Glow 3 outside, corner inset 4 inside.
  EXPECT_EQ(rounded->GetEffectMargins(), (TRect{7, 7, 7, 7}));
  EXPECT_EQ(rounded->ApplyPadding({0, 0, 10, 10}), (TRect{0, 0, 10, 10}));
  rounded->OwnProperties().SetValue("PaddingLeft", "8");
  rounded->OwnProperties().SetValue("PaddingRight", "8");
  // Padding of 8 + 8 exceeds the width of 10. The left edge moves to 8 and the right edge, which
  // would land on 2, is held at the left one, so the result is empty rather than inverted.
  EXPECT_EQ(rounded->ApplyPadding({0, 0, 10, 10}), (TRect{8, 0, 8, 10}));
}

TEST_F(ImageEffectTest, TextSignatureFollowsEveryValue) {
  TTextEffect a, b;
  a.Text = b.Text = "Caption";
  // A single differing value must show in the signature; Assign below copies it and the two become
  // equal again.
  b.Multiline = true;
  EXPECT_NE(a.GetSignature(), b.GetSignature());
  a.Assign(b);
  EXPECT_EQ(a.GetSignature(), b.GetSignature());
  // The exact text is fixed, including the entries written without a colon such as FontHeight-11
  // and WordWrap0. Changing the format changes the signature of effects whose look is the same.
  EXPECT_EQ(a.GetSignature(), "FontName:Arial;FontHeight-11;FontStyle0;FontColor0;TextAlignment:0;"
                              "VerticalAlign:0;LetterSpacing:0;Text:Caption;MultiLine:1;WordWrap0");
  // The face name "default" is a placeholder that is replaced with a real font name when the font
  // is created.
  EXPECT_EQ(CreateAntialiasedFont({"default", 8, 96, 0, 1, 0, 0}, 0).Name, "MS Sans Serif");
}

TEST_F(ImageEffectTest, AntialiasedTextIsDrawnOnlyWithItsTransformation) {
  // Both effects have the same transparent background, text and font colour. They differ in
  // AntialiasTextTransform, and in an alignment that has no bearing on whether the text is drawn
  // at all.
  auto with = Make("Size=60,20\nProperties=Color=536870911\nTransform=AntialiasTextTransform\nText=Hi\n"
                   "Font=Arial,10,0,255\nTextAlign=2,2");
  auto without = Make("Size=60,20\nProperties=Color=536870911\nText=Hi\nFont=Arial,10,0,255");
  int ink = 0, partial = 0;
  const TBitmap32 &b = with->RenderBitmap();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const int a = AlphaOf(b.Pixel(x, y));
      ink += a > 0;
      // Pixels of partial alpha are the smoothed glyph edges; text drawn without smoothing would
      // have none.
      partial += a > 0 && a < 255;
      // The glyphs are laid on a transparent background, so the edges carry the full font colour
      // and vary in alpha alone.
      if (a > 0) {
        EXPECT_EQ(RedOf(b.Pixel(x, y)), 255);
      }
    }
  // The limits are loose so that the result does not hang on the exact shape of the glyphs.
  EXPECT_GT(ink, 20);
  EXPECT_GT(partial, 5);
  EXPECT_TRUE(with->UseEffectText());
  // Without the transformation the text is not the effect's to draw, and with a transparent
  // background there is no shape left.
  EXPECT_FALSE(without->UseEffectText());
  EXPECT_FALSE(without->HasShape());
}

} // namespace
} // namespace bravel::themes::effects

#include "themes/Themes.h"
#include "themes/raster/Text32.h"

#include <filesystem>
#include <thread>

namespace bravel::themes::effects {
namespace {

TEST_F(ImageEffectTest, PictureFromAPngFileFillsTheClientRectangle) {
  TBitmap32 picture(4, 4);
  picture.Clear(raster::Color32(0, 0, 255));
  // The picture goes through a real file, so saving, loading and scaling are covered together.
  const std::string file = ::testing::TempDir() + "/effect-picture.png";
  raster::SavePng(picture, file);
  TImageEffect effect;
  effect.SetClientRect({0, 0, 8, 8});
  effect.SetImage(file);
  ASSERT_TRUE(effect.HasPicture());
  effect.SetStretch(true);
  effect.EnsureRendered();
  // Stretched, the 4 × 4 picture reaches the far corner of the 8 × 8 client.
  EXPECT_EQ(effect.RenderBitmap().Pixel(7, 7), raster::Color32(0, 0, 255));
  effect.SetStretch(false);
  effect.EnsureRendered();
  // At its own size the picture does not reach this corner, and the default white background
  // shows. SetStretch alone does not redraw, hence the EnsureRendered before it.
  EXPECT_EQ(effect.RenderBitmap().Pixel(7, 7), raster::Color32(255, 255, 255));
  EXPECT_EQ(effect.BackgroundImage(), file);
  // A missing file is not an error: the former picture is dropped and the effect counts as empty.
  effect.SetImage(::testing::TempDir() + "/no-such-picture.png");
  EXPECT_FALSE(effect.HasPicture());
  EXPECT_TRUE(effect.IsEmpty());
}

// A control effect whose picture is the control's icon.
class TIconEffect : public TImageEffect {
public:
  // Switches the picture from filling the client rectangle to being placed by the Icon() settings
  // at its own size.
  bool ImageIsIcon() const override { return true; }
};

TEST_F(ImageEffectTest, IconIsDrawnAlignedAtItsOwnSize) {
  TBitmap32 picture(4, 2);
  picture.Clear(raster::Color32(255, 0, 0));
  struct TCase {
    int HorzAlign, VertAlign;
    TRect Rect;
  };
  // The client is 20 × 10, the icon 4 × 2 and the spacing 1 and 2. Alignment 0 starts at the
  // spacing, (1, 2). Alignment 1 counts from the far edge: 20 - 1 - 4 = 15 and 10 - 2 - 2 = 6.
  // Alignment 2 centres and ignores the spacing: (20 - 4) / 2 = 8 and (10 - 2) / 2 = 4.
  const TCase cases[] = {{0, 0, {1, 2, 5, 4}}, {1, 1, {15, 6, 19, 8}}, {2, 2, {8, 4, 12, 6}}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.HorzAlign);
    TIconEffect effect;
    effect.SetClientRect({0, 0, 20, 10});
    effect.Icon() = {c.HorzAlign, c.VertAlign, 1, 2};
    effect.SetPicture(&picture);
    EXPECT_EQ(effect.GetIconRect(), c.Rect);
    effect.EnsureRendered();
    EXPECT_EQ(effect.RenderBitmap().Pixel(c.Rect.Left, c.Rect.Top), raster::Color32(255, 0, 0));
    // The probe is in the top row, above the three icon rectangles, so it must show the
    // background.
    EXPECT_EQ(effect.RenderBitmap().Pixel(c.Rect.Left == 1 ? 10 : 0, 0), raster::Color32(255, 255, 255));
  }
}

TEST_F(ImageEffectTest, AssignedCopyIsTheSameEffectUntilAValueDiffers) {
  auto source = Make("Size=30,20\nProperties=Color=255;BorderStyle=bsSingle\nTransform=OuterGlowTransform:Radius=3\n"
                     "Text=Go\nFont=Arial,9,1,0");
  source->RemoveTransform("ShadowTransform");
  TImageEffect copy;
  copy.Assign(*source);
  EXPECT_TRUE(SameEffect(*source, copy));
  EXPECT_EQ(copy.GetColor(), 255);
  EXPECT_EQ(copy.GetClientRect(), (TRect{0, 0, 30, 20}));
  copy.OwnProperties().SetValue("Color", "254");
  EXPECT_FALSE(SameEffect(*source, copy));
  // Assigning again undoes the colour change, so the next comparison can fail for the
  // transformation's radius alone.
  copy.Assign(*source);
  copy.SetTransformParams("OuterGlowTransform", {0}, {TParamValue::OfInteger(4)});
  EXPECT_FALSE(SameEffect(*source, copy));
}

TEST_F(ImageEffectTest, StreamRoundTripKeepsTheLook) {
  auto source = Make("Size=50,24\nProperties=Color=255;BorderWidth=265;BorderStyle=bsSingle\n"
                     "Transform=RoundCornersTransform:Radius=5,FixedRadius=True\n"
                     "Transform=ShadowTransform:Radius=2,Color=0,Distance=3\nTransform=AntialiasTextTransform\n"
                     "Text=Über\nFont=Arial,11,1,65280\nTextAlign=2,2\nLetterSpacing=1\nWordWrap=1");
  source->RemoveTransform("ReflectionTransform");
  source->SetStretchMode(smFitX);
  source->SetResizeable(true);
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, *source);
  // Built with an explicit length because a binary stream may contain zero bytes, at which a plain
  // C string would end.
  const std::string bytes(static_cast<const char *>(stream.Memory()), size_t(stream.Size()));
  EXPECT_NE(bytes.find("Client_Right"), std::string::npos);
  EXPECT_NE(bytes.find("StretchMode"), std::string::npos);
  // The left edge is 0, and that value is left out of the stream; the right edge of 50 is written.
  // Reading relies on a new effect already having the omitted value.
  EXPECT_EQ(bytes.find("Client_Left"), std::string::npos);
  // Writing leaves the position at the end, so it must go back before the effect can be read.
  stream.SetPosition(0);
  TImageEffect copy;
  component::ReadComponent(stream, copy);
  EXPECT_TRUE(SameEffect(*source, copy));
  EXPECT_EQ(copy.StretchMode(), smFitX);
  EXPECT_EQ(copy.GetColor(), 255);
  // Parameter 4 of the shadow is its Distance.
  EXPECT_EQ(ParamInt(*copy.FindTransform("ShadowTransform"), 4), 3);
  ASSERT_NE(copy.GetTextEffect(), nullptr);
  EXPECT_EQ(copy.GetTextEffect()->GetSignature(), source->GetTextEffect()->GetSignature());
  EXPECT_EQ(copy.GetTextEffect()->Text, "Über");
  copy.EnsureRendered();
  // Equal values are not enough: the copy must also render to the same bitmap, rounded corners,
  // shadow and text included.
  EXPECT_TRUE(copy.RenderBitmap() == source->RenderBitmap());
}

TEST_F(ImageEffectTest, BoundStyleItemGivesValuesAndTransformations) {
  // The container creates its items from a class looked up in the registry, which is dereferenced
  // without a test and so depends on the registration in SetUp.
  TControlStyles styles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  TStyleItem &item = *styles.AddItem("MouseOver");
  item.Properties().SetValue("Color", "65280");
  // Stops the test here if this kind of item carries no transformation list, as the next line uses
  // it directly.
  ASSERT_NE(item.GetTransformations(), nullptr);
  static_cast<TGraphicTransformation *>(item.GetTransformations()->Add())->SetTransform("OuterGlowTransform");
  TImageEffect effect;
  effect.SetClientRect({0, 0, 10, 10});
  effect.BindStyleItem(&item);
  EXPECT_EQ(effect.GetColor(), 65280);
  EXPECT_NE(effect.FindTransform("OuterGlowTransform"), nullptr);
  // Bound values are read through the item and not copied into the effect, so unbinding brings the
  // default white back.
  effect.UnbindStyleItem();
  EXPECT_EQ(effect.GetColor(), 0xFFFFFF);
}

TEST_F(ImageEffectTest, ControlEffectTakesItsOwnersRectangleInsideTheBorder) {
  TControlImageEffect effect;
  effect.OwnerName = [] { return std::string("Button1"); };
  // The control effect has no rectangle of its own here; it asks this callback, and the border is
  // then taken off the result.
  effect.OwnerClientRect = [] { return TRect{0, 0, 100, 40}; };
  effect.OwnProperties().SetValue("BorderWidth", "530");
  effect.OwnProperties().SetValue("BorderSides", "Left,Bottom");
  // The width of 530, which is 2 pixels, takes no room while no border style is set.
  EXPECT_EQ(effect.GetClientRect(), (TRect{0, 0, 100, 40}));
  effect.OwnProperties().SetValue("BorderStyle", "bsSingle");
  // Just the sides named in BorderSides are moved inwards: left from 0 to 2 and bottom from 40 to
  // 38.
  EXPECT_EQ(effect.GetClientRect(), (TRect{2, 0, 100, 38}));
  EXPECT_EQ(effect.BackgroundImage(), "Button1.png");
  effect.SetImage("pictures\\Logo.gif");
  // Without transformations the given picture is used as it is, with the backslash turned into a
  // slash.
  EXPECT_EQ(effect.BackgroundImage(), "pictures/Logo.gif");
  effect.SetTransformParams("OuterGlowTransform", {}, {});
  // With a transformation the picture has to be rendered, so the name comes from the owner again.
  // The extension is taken from the picture that was set, .gif instead of the .png used before.
  EXPECT_EQ(effect.BackgroundImage(), "Button1.gif");
}

TEST_F(ImageEffectTest, BundleImagesOfPlainGradientsRepeatAlongTheirStrip) {
  auto effect = Make("Size=40,30\nProperties=Color=16777215\nTransform=GradientTransform:StartColor=0,"
                     "StartTransparency=255,EndColor=255,EndTransparency=255,Mode=1,FixedColor=0");
  EXPECT_EQ(effect->GetRepeatMode(), 0);
  EXPECT_EQ(effect->BackgroundPosition(), "");
  effect->BeginBundleRendering();
  // Mode 1 changes from row to row, so the columns are alike and one of them can be repeated
  // sideways. This applies just while a bundle is being rendered; before that the repeat mode was
  // 0.
  EXPECT_EQ(effect->GetRepeatMode(), 2);
  EXPECT_EQ(effect->BackgroundRepeat(), "repeat-x");
  // One column of the gradient is the whole image.
  effect->Changed();
  // Changed marks the existing 40-pixel image as outdated. The redraw then makes the narrow strip.
  effect->EnsureRendered();
  ASSERT_EQ(effect->RenderBitmap().Width(), 1);
  ASSERT_EQ(effect->RenderBitmap().Height(), 30);
  // The last of 30 rows holds 29 * 255 / 30, about 246, so as in other gradients the end colour is
  // not quite reached.
  EXPECT_EQ(RedOf(effect->RenderBitmap().Pixel(0, 29)), raster::MulDiv(29, 255, 30));
  const std::string png = effect->ExportPng();
  ASSERT_GT(png.size(), 8u);
  // A PNG file starts with one non-text byte, followed by these three letters. The size check
  // above makes sure there are enough bytes to read.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  TBitmap32 painted(40, 30);
  effect->Paint(painted);
  // Paint repeats the one-pixel strip across the client, so the last column equals the strip's
  // only one.
  EXPECT_EQ(painted.Pixel(39, 29), effect->RenderBitmap().Pixel(0, 29));
  effect->SetBackgndPositionX("25");
  // A bare number becomes a percentage, and the vertical position that was not set is written as
  // 0%.
  EXPECT_EQ(effect->BackgroundPosition(), "25% 0%");
  effect->EndBundleRendering();
  // Needed again: the image in hand is still the strip drawn for the bundle.
  effect->Changed();
  effect->EnsureRendered();
  EXPECT_EQ(effect->RenderBitmap().Width(), 40);
  EXPECT_EQ(effect->BackgroundRepeat(), "");
}

TEST_F(ImageEffectTest, ThemeReferencesResolveThroughTheCurrentTheme) {
  SetThemeFolders(std::string(BRAVEL_SOURCE_DIR) + "/themes/System/Themes/", ::testing::TempDir() + "/no-user-themes/");
  // Drops the manager that may exist from before, so the next call to ThemeManager() starts with
  // the folders set above.
  FreeThemeManager();
  ASSERT_NE(ThemeManager().GetCurrentTheme(), nullptr);
  auto effect = Make("Size=20,20\nTransform=GradientTransform");
  EXPECT_TRUE(effect->IsThemed());
  std::string literal;
  ThemeManager().ResolveValue("#Theme#Colors.Color3", false, literal, true, nullptr, {},
                              ThemeManager().GetCurrentTheme());
  // std::stoi below throws on an empty text, so an unresolved reference must stop the test here.
  ASSERT_FALSE(literal.empty());
  const TGradientParams p = ReadGradientParams(*effect->FindTransform("GradientTransform"));
  // The gradient was given no parameters. Its default start colour is a reference into the theme
  // and has to match what the manager resolves for Color3; the default alphas are 0 and 100.
  EXPECT_EQ(raster::ColorOf(p.Start), std::stoi(literal));
  EXPECT_EQ(AlphaOf(p.Start), 0);
  EXPECT_EQ(AlphaOf(p.End), 100);
  FreeThemeManager();
}

TEST_F(ImageEffectTest, EffectsRenderOnSeveralThreadsAtOnce) {
  const char *text = "Size=60,24\nProperties=Color=15790320;BorderWidth=265;BorderStyle=bsSingle\n"
                     "Transform=RoundCornersTransform:Radius=6,FixedRadius=True\n"
                     "Transform=OuterGlowTransform:Radius=3,Color=0\nTransform=AntialiasTextTransform\n"
                     "Text=Thread\nFont=Arial,9,0,0\nTextAlign=2,2";
  // The reference and the four effects are rendered one after another here, so the threads below
  // meet effects that are already set up.
  auto reference = Make(text);
  std::vector<std::unique_ptr<TImageEffect>> effects;
  for (int i = 0; i < 4; ++i)
    effects.push_back(Make(text));
  std::vector<std::thread> threads;
  for (auto &effect : effects)
    threads.emplace_back([&effect] {
      for (int n = 0; n < 5; ++n) {
        // Without this the image would be up to date and EnsureRendered would have nothing to
        // draw, so the threads would not compete.
        effect->Changed();
        effect->EnsureRendered();
      }
    });
  // The bitmaps may be compared only after the threads have finished, as until then they are being
  // redrawn.
  for (std::thread &t : threads)
    t.join();
  for (auto &effect : effects)
    EXPECT_TRUE(effect->RenderBitmap() == reference->RenderBitmap());
  // Taking the lock twice on one thread must not block, so it has to be re-entrant. Each call is
  // paired with one unlock.
  LockImageEffects();
  LockImageEffects();
  UnlockImageEffects();
  UnlockImageEffects();
}

TEST_F(ImageEffectTest, LastShapeProviderDrawsTheBackgroundAndBorder) {
  TImageEffect effect;
  effect.SetClientRect({0, 0, 40, 40});
  TGraphicTransformations &list = effect.EffectiveTransformations();
  list.Clear();
  // A radius of 0 in the middle gives no shape and must be skipped when a renderer is chosen.
  for (int radius : {10, 0, 20}) {
    auto *t = static_cast<TGraphicTransformation *>(list.Add());
    t->SetTransform("RoundCornersTransform");
    t->Parameters()->SetValue(0, TParamValue::OfInteger(radius));
  }
  TBorderChoice choice = ChooseBorderRenderer(list, effect, {0, 0, 40, 40}, 0, 0);
  ASSERT_NE(choice.Renderer, nullptr);
  // The last entry with a radius wins, here 20. The cast holds because that entry is a round
  // corners transformation.
  EXPECT_EQ(static_cast<TRoundCornersRenderer &>(*choice.Renderer).Radius, 20);
  EXPECT_EQ(choice.Mode, 4);
  // With the last radius at 0 the search passes over the last two entries and ends at the first,
  // with 10.
  list.Item(2)->Parameters()->SetValue(0, TParamValue::OfInteger(0));
  choice = ChooseBorderRenderer(list, effect, {0, 0, 40, 40}, 0, 0);
  EXPECT_EQ(static_cast<TRoundCornersRenderer &>(*choice.Renderer).Radius, 10);
  list.Clear();
  choice = ChooseBorderRenderer(list, effect, {0, 0, 40, 40}, 5, 5);
  // An empty list still yields a renderer, a plain rectangle at quality 0. Its path is the client
  // rectangle moved by the two offsets, 5 and 5.
  EXPECT_EQ(choice.Mode, 0);
  EXPECT_EQ(choice.Renderer->Quality, 0);
  EXPECT_EQ(choice.Path->GetRect(), (TRect{5, 5, 45, 45}));
}

// Themed values whose "Style" names one style item.
class TStyledProperties : public TStyleThemedProperties {
public:
  using TStyleThemedProperties::TStyleThemedProperties;
  // Answers for the name "Style" whatever the theme and state, and gives null for other names,
  // which means that they refer to no style item.
  TStyleItem *GetStyleItemOf(std::string_view name, TDesignTheme *, const std::string &) const override {
    return name == "Style" ? Item : nullptr;
  }
  // Not owned: it points to an item of a container that the test keeps alive.
  TStyleItem *Item = nullptr;
};

TEST_F(ImageEffectTest, ThemeSuppliedTransformationsAreRemovedByName) {
  TControlStyles styles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  TStyleItem &item = *styles.AddItem();
  auto *glow = static_cast<TGraphicTransformation *>(item.GetTransformations()->Add());
  glow->SetTransform("OuterGlowTransform");
  glow->Parameters()->SetValue(2, TParamValue::OfInteger(33));
  TStyledProperties properties(nullptr);
  properties.Item = &item;
  // The text of the value does not decide which item comes back, as the override above goes by the
  // name alone.
  properties.SetValue("Style", "Button.Big");
  TImageEffect effect;
  effect.PropertiesProvider = [&] { return &properties; };
  effect.SetClientRect({0, 0, 10, 10});
  // FindTransform sees the theme's glow, whereas Transformations() holds the effect's own entries
  // and so is still empty.
  ASSERT_NE(effect.FindTransform("OuterGlowTransform"), nullptr);
  EXPECT_TRUE(effect.Transformations().Count() == 0);
  // An own setting of a theme-supplied transformation keeps the theme's other values.
  effect.SetTransformParams("OuterGlowTransform", {0}, {TParamValue::OfInteger(7)});
  EXPECT_EQ(ParamInt(*effect.FindTransform("OuterGlowTransform"), 2), 33);
  EXPECT_EQ(ParamInt(*effect.FindTransform("OuterGlowTransform"), 0), 7);
  // The style belongs to the theme and cannot be edited from here, so the effect records the name
  // and hides the transformation. Its own settings for it go too.
  effect.RemoveTransform("OuterGlowTransform");
  EXPECT_EQ(effect.FindTransform("OuterGlowTransform"), nullptr);
  ASSERT_EQ(effect.RemovedTransforms().size(), 1u);
  EXPECT_EQ(effect.RemovedTransforms()[0], "OuterGlowTransform");
  // Setting a parameter brings it back.
  effect.SetTransformParams("OuterGlowTransform", {0}, {TParamValue::OfInteger(9)});
  EXPECT_TRUE(effect.RemovedTransforms().empty());
  TGraphicTransformation *back = effect.FindTransform("OuterGlowTransform");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ParamInt(*back, 0), 9);
  effect.PropertiesProvider = nullptr;
}

// The style's transformations are those of its item for the state the
// values are read in: a state of its own shows its own effect.
TEST_F(ImageEffectTest, ThemeSuppliedTransformationsAreThoseOfTheValuesState) {
  TControlStyles styles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  TStyleItem &normal = *styles.AddItem();
  TStyleItem &over = *styles.AddItem();
  static_cast<TGraphicTransformation *>(normal.GetTransformations()->Add())->SetTransform("OuterGlowTransform");
  static_cast<TGraphicTransformation *>(over.GetTransformations()->Add())->SetTransform("ShadowTransform");
  class TStateStyled : public TStyleThemedProperties {
  public:
    using TStyleThemedProperties::TStyleThemedProperties;
    TStyleItem *GetStyleItemOf(std::string_view name, TDesignTheme *, const std::string &state) const override {
      // A state without an item of its own, such as "Disabled", falls back to the normal one.
      return name == "Style" ? (state == "MouseOver" ? Over : Normal) : nullptr;
    }
    TStyleItem *Normal = nullptr, *Over = nullptr;
  } properties(nullptr);
  properties.Normal = &normal;
  properties.Over = &over;
  properties.SetValue("Style", "Button.Big");
  for (const char *state : {"", "MouseOver", "Disabled"}) {
    SCOPED_TRACE(state);
    properties.SetStateName(state);
    // A new effect for each state, so nothing looked up for the previous state can carry over.
    TImageEffect effect;
    effect.PropertiesProvider = [&] { return &properties; };
    effect.SetClientRect({0, 0, 10, 10});
    // Hides the style item reference of the same name inside the loop.
    const bool over = std::string(state) == "MouseOver";
    EXPECT_EQ(effect.FindTransform("ShadowTransform") != nullptr, over);
    EXPECT_EQ(effect.FindTransform("OuterGlowTransform") != nullptr, !over);
    effect.PropertiesProvider = nullptr;
  }
}

TEST_F(ImageEffectTest, DraftModeKindsAndDisplayNames) {
  TGraphicTransformations list;
  // The order gives the indices used below. Gradient and corners survive draft mode; the glow and
  // the last name do not.
  for (const char *name : {"GradientTransform", "OuterGlowTransform", "RoundCornersTransform", "SparkleTransform"})
    static_cast<TGraphicTransformation *>(list.Add())->SetTransform(name);
  EXPECT_TRUE(AllowDraftMode(*list.Item(0)));
  EXPECT_FALSE(AllowDraftMode(*list.Item(1)));
  EXPECT_TRUE(AllowDraftMode(*list.Item(2)));
  EXPECT_FALSE(AllowDraftMode(*list.Item(3)));
  EXPECT_EQ(TransformationDisplayName(*list.Item(2)), "Corners");
  // Where there is no separate display name, the transformation's own name is shown.
  EXPECT_EQ(TransformationDisplayName(*list.Item(3)), "SparkleTransform");
}

// Uses no fixture because the text is drawn directly, without the registered classes.
TEST(DrawAlphaText, BlendsTheCaptionInItsColour) {
  TBitmap32 target(80, 30);
  target.Clear(raster::Color32(255, 255, 255));
  raster::DrawAlphaText(target, {"Arial", -16, 0}, 0x0000FF, {10, 5, 70, 25}, 0, 0, "Red", raster::dt::SingleLine,
                        true);
  int reddish = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      const auto c = target.Pixel(x, y);
      if (c != raster::Color32(255, 255, 255)) {
        // Blending red over white keeps the red channel at 255 and lowers green and blue by the
        // same amount. Nothing may be drawn left of the rectangle, which starts at column 10.
        EXPECT_EQ(RedOf(c), 255);
        EXPECT_EQ(GreenOf(c), BlueOf(c));
        EXPECT_GE(x, 10);
        ++reddish;
      }
    }
  EXPECT_GT(reddish, 20);
}

// A text part that shows a text and font of its own choosing instead of
// the stored ones, as the text part of a control's effect does.
class TSourcedTextEffect : public TTextEffect {
public:
  using TTextEffect::TTextEffect;
  std::string GetText() const override { return Shown; }
  TEffectFont GetFont() const override {
    // Starts from the stored font, so the face name is kept and only size and colour are replaced.
    TEffectFont font = Font;
    font.Size = 10;
    font.Color = 0x0000FF; // red
    return font;
  }
  std::string Shown = "Hi";
};

class TSourcedEffect : public TImageEffect {
public:
  // The base class obtains its text part through this method, which is how the derived part gets
  // into the effect. The part is given its effect, and the caller owns it.
  std::unique_ptr<TTextEffect> NewTextEffect() override { return std::make_unique<TSourcedTextEffect>(this); }
};

TEST_F(ImageEffectTest, DrawsAndSignsTheTextPartsAccessorsNotItsStoredValues) {
  // Parsed here and not through Make, because Make creates a plain TImageEffect without the
  // derived text part.
  const auto list = ParseEffectDescriptions("[e]\nSize=60,20\nProperties=Color=536870911\n"
                                            "Transform=AntialiasTextTransform\nText=\nFont=Arial,10,0,0\n"
                                            "TextAlign=2,2");
  ASSERT_EQ(list.size(), 1u);
  TSourcedEffect effect;
  ApplyEffectDescription(effect, list[0]);
  auto *text = dynamic_cast<TSourcedTextEffect *>(effect.GetTextEffect());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, "");
  // The stored text is empty, so this holds only if the effect asks GetText, which returns "Hi".
  EXPECT_TRUE(effect.HasText());
  EXPECT_NE(text->GetSignature().find("FontColor255;"), std::string::npos);
  EXPECT_NE(text->GetSignature().find("Text:Hi;"), std::string::npos);
  effect.EnsureRendered();
  int ink = 0;
  const TBitmap32 &b = effect.RenderBitmap();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (AlphaOf(b.Pixel(x, y)) > 0) {
        ++ink;
        // The stored font colour is 0, which would give black glyphs; red shows that the drawing
        // used GetFont.
        EXPECT_EQ(RedOf(b.Pixel(x, y)), 255);
      }
  EXPECT_GT(ink, 20);

  text->Shown.clear();
  // The text is asked for afresh on each call, so the change shows without a call to Changed.
  EXPECT_FALSE(effect.HasText());
}

} // namespace
} // namespace bravel::themes::effects
