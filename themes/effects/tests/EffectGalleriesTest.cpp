// The image-effect galleries' presets and the preset a transformation
// selects.
#include "themes/effects/EffectGalleries.h"

#include "themes/ControlStyles.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"

#include <gtest/gtest.h>

namespace bravel::themes::effects {
namespace {

using K = TEffectGalleryKind;
using V = TParamValue;

// Checks that gallery presets and the parameters of a transformation lead to each other.
// Transformation writes parameter values by index into the fixture's Effect, and Selected asks
// which group and item they match, in a context that can change which groups show. GoogleTest
// builds a new fixture for each test, so Effect is new there, but inside a test it keeps its
// transformations until they are removed. The class and transform registrations run before each
// test and so must bear repeating.
class EffectGalleriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterStyleClasses();
    RegisterStandardTransforms();
    RegisterImageEffectClasses();
  }
  // The gallery's transformation in a fresh effect with these parameters.
  TGraphicTransformation *Transformation(K kind, const std::vector<int> &indexes, const std::vector<V> &values) {
    return Effect.SetTransformParams(GalleryTransformName(kind), indexes, values);
  }
  std::pair<int, int> Selected(K kind, TGraphicTransformation *t, const TEffectGalleryContext &context = {}) {
    // The start values of -9 differ from the {-1, -1} of a failed lookup, so a lookup that
    // succeeds without setting both outputs shows up in the comparison.
    int group = -9, item = -9;
    if (!SelectCurrentPreset(kind, t, context, EffectGalleryGroups(kind, context), group, item))
      return {-1, -1};
    return {group, item};
  }
  TImageEffect Effect;
};

TEST_F(EffectGalleriesTest, ShadowAngleAndDistanceSelectTheirGridItem) {
  const struct {
    bool inner;
    int angle, distance;
    std::pair<int, int> expected;
  } cases[] = {{false, 180, 5, {1, 5}}, {true, 180, 5, {2, 3}}, {false, 0, 0, {1, 4}},
               {false, 45, 5, {1, 0}},  {true, 45, 5, {2, 8}},  {false, 33, 5, {-1, -1}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    SCOPED_TRACE(c.inner);
    // The two lists pair up by position: parameter 3 gets the angle, 4 the distance and 5 the
    // inner flag. An angle of 33 matches no grid item and gives {-1, -1}.
    TGraphicTransformation *t = Transformation(K::egShadow, {3, 4, 5}, {V::OfInteger(c.angle),
                                                                         V::OfInteger(c.distance), V::OfBoolean(c.inner)});
    EXPECT_EQ(Selected(K::egShadow, t), c.expected);
  }
  // No transformation: the "none" item.
  EXPECT_EQ(Selected(K::egShadow, nullptr), std::make_pair(0, 0));
}

TEST_F(EffectGalleriesTest, PresetsRoundTripThroughTheirSelection) {
  // Every applied preset selects itself again.
  for (K kind : {K::egGlow, K::egShadow, K::egRoundCorners, K::egReflection}) {
    const auto groups = EffectGalleryGroups(kind, {});
    for (size_t g = 1; g < groups.size(); ++g)
      for (size_t i = 0; i < groups[g].Items.size(); ++i) {
        SCOPED_TRACE(groups[g].Items[i].Caption);
        // Effect outlives each round, so the last preset's transformation goes first; a parameter
        // the next preset does not list could otherwise carry over.
        Effect.RemoveTransform(GalleryTransformName(kind));
        TGraphicTransformation *t = Transformation(kind, groups[g].Items[i].Indexes, groups[g].Items[i].Values);
        // The shadow's centre preset (distance 0) is the same in both grids.
        if (kind == K::egShadow && i == 4)
          continue;
        EXPECT_EQ(Selected(kind, t), std::make_pair(int(g), int(i)));
      }
  }
}

TEST_F(EffectGalleriesTest, GradientGroupsFollowPictureModeBrightnessAndDialog) {
  TEffectGalleryContext picture;
  picture.PictureMode = true;
  const auto groups = EffectGalleryGroups(K::egGradient, picture);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[1].Caption, "Gradient Variations");
  EXPECT_EQ(groups[1].Items.size(), 10u);
  EXPECT_EQ(groups[2].Caption, "Advanced Gradients");
  EXPECT_EQ(groups[2].Items.size(), 15u);
  // The fifth advanced item: Mode 15, FixedColor 0, opacities 0 and 100.
  EXPECT_EQ(groups[2].Items[4].Values,
            (std::vector<V>{V::OfInteger(15), V::OfInteger(0), V::OfInteger(0), V::OfInteger(100)}));
  // Only parameter 4 is given, yet item 4 of group 2 is found: the values its preset lists besides
  // 15 need not be set for a match.
  TGraphicTransformation *t = Transformation(K::egGradient, {4}, {V::OfInteger(15)});
  EXPECT_EQ(Selected(K::egGradient, t, picture), std::make_pair(2, 4));

  TEffectGalleryContext light;
  light.ColorBrightness = 250;
  EXPECT_FALSE(EffectGalleryGroups(K::egGradient, light)[1].Visible);
  EXPECT_TRUE(EffectGalleryGroups(K::egGradient, light)[2].Visible);
  TEffectGalleryContext dark;
  dark.ColorBrightness = 10;
  EXPECT_TRUE(EffectGalleryGroups(K::egGradient, dark)[1].Visible);
  EXPECT_FALSE(EffectGalleryGroups(K::egGradient, dark)[2].Visible);
  // Copied from dark, which hides group 2, so its being visible below comes from DialogMode alone.
  TEffectGalleryContext dialog = dark;
  dialog.DialogMode = true;
  const auto inDialog = EffectGalleryGroups(K::egGradient, dialog);
  EXPECT_EQ(inDialog[2].Caption, "Gradient Direction");
  EXPECT_TRUE(inDialog[2].Visible);
  EXPECT_FALSE(inDialog[0].Visible);
  // A dark single-colour gradient selects its item in the darker group,
  // the lighter one when only that group shows.
  Effect.RemoveTransform("GradientTransform");
  t = Transformation(K::egGradient, {4, 5}, {V::OfInteger(3), V::OfInteger(2)});
  // Both lookups use the same transformation; the context alone moves the group from 2 to 1.
  EXPECT_EQ(Selected(K::egGradient, t, light), std::make_pair(2, 2));
  EXPECT_EQ(Selected(K::egGradient, t, dark), std::make_pair(1, 2));
}

TEST_F(EffectGalleriesTest, CornersAndGlowEdges) {
  // "Corners" absent, "FixedSide" 3 (the two bottom corners), radius 50.
  TGraphicTransformation *t = Transformation(K::egRoundCorners, {0, 1}, {V::OfInteger(50), V::OfInteger(3)});
  // The empty value leaves parameter 4 unset, so the radius and side must pick the item.
  t->Parameters()->SetValue(4, V{});
  EXPECT_EQ(Selected(K::egRoundCorners, t), std::make_pair(2, 12));
  // Colours compare without case.
  t = Transformation(K::egGlow, {0, 1}, {V::OfInteger(11), V::OfText("#theme#colors.color7")});
  EXPECT_EQ(Selected(K::egGlow, t), std::make_pair(1, 15));
  // With 12 in parameter 0 no preset matches, where 11 did.
  t = Transformation(K::egGlow, {0}, {V::OfInteger(12)});
  EXPECT_EQ(Selected(K::egGlow, t), std::make_pair(-1, -1));
}

} // namespace
} // namespace bravel::themes::effects
