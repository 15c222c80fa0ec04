// Transform kinds, their registry and the list operations: names, defaults,
// order, corners, bounds, slices and background hints, unknown names.
#include "themes/effects/Transforms.h"

#include "themes/GraphicTransforms.h"
#include "themes/ControlStyles.h"

#include <gtest/gtest.h>

namespace bravel::themes::effects {
namespace {

class TransformsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs before every test although the registries last for the whole process, so registering
    // again must be harmless and must not disturb the order of the kinds.
    RegisterStyleClasses();
    RegisterStandardTransforms();
  }
  // The list owns the new item and the reference points into it. Setting the name is what fills in
  // the parameters, so tests change values only after this call.
  TGraphicTransformation &Add(const std::string &name) {
    auto *t = static_cast<TGraphicTransformation *>(List.Add());
    t->SetTransform(name);
    return *t;
  }
  TGraphicTransformations List;
};

TEST_F(TransformsTest, RegistryFindsKindsIgnoringCaseInStartUpOrder) {
  const auto &kinds = TransformationManager().Transforms();
  // At least six, because the hint kinds of a later test stay in the same registry when tests
  // repeat or run in another order.
  ASSERT_GE(kinds.size(), 6u);
  const char *names[] = {"GradientTransform", "OuterGlowTransform", "ShadowTransform",
                         "RoundCornersTransform", "ReflectionTransform", "AntialiasTextTransform"};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(kinds[i]->GetTransformName(), names[i]);
  EXPECT_EQ(TransformationManager().FindTransformClass("gradienttransform"), kinds[0]);
  EXPECT_EQ(TransformationManager().FindTransformClass("SparkleTransform"), nullptr);
  // A known kind's display name drops the "Transform" ending; an unknown name comes back
  // unchanged.
  EXPECT_EQ(TransformationManager().GetDisplayName("ShadowTransform"), "Shadow");
  EXPECT_EQ(TransformationManager().GetDisplayName("SparkleTransform"), "SparkleTransform");
}

TEST_F(TransformsTest, NewTransformationsGetTheirKindsDefaults) {
  TGraphicTransformation &shadow = Add("ShadowTransform");
  // Fatal, since the parameters are read by index below.
  ASSERT_EQ(shadow.Parameters()->Count(), 7);
  EXPECT_EQ(shadow.Parameters()->Param(1)->ParamName(), "Color");
  EXPECT_EQ(shadow.Parameters()->Param(1)->ParamValue().Text, "#Theme#Colors.Color0");
  EXPECT_EQ(shadow.Parameters()->Param(3)->ParamValue().Integer, 45);
  // The same name in other letter case is a new name: the defaults again.
  TGraphicTransformation &gradient = Add("GradientTransform");
  // Moves the value away from its default of 1, so the reset by the renaming is visible.
  gradient.Parameters()->SetValue(4, TParamValue::OfInteger(9));
  gradient.SetTransform("gradienttransform");
  EXPECT_EQ(ParamInt(gradient, 4), 1);
  EXPECT_EQ(List.FindTransformation("GRADIENTTRANSFORM", false), &gradient);
}

TEST_F(TransformsTest, UnknownNamesAreKeptAndContributeNothing) {
  TGraphicTransformation &unknown = Add("SparkleTransform");
  Add("OuterGlowTransform");
  EXPECT_EQ(unknown.Transform(), "SparkleTransform");
  EXPECT_EQ(unknown.Parameters()->Count(), 0);
  // The known kind moves to the front and the unknown one to index 1, though it was added first.
  SortByOrder(List);
  EXPECT_EQ(List.Item(1)->Transform(), "SparkleTransform");
  // Reading past the end appends empty parameters.
  EXPECT_EQ(ParamInt(*List.Item(1), 3), 0);
  // Reading index 3 grew the list from 0 to 4 entries, so even a read can change an item's
  // parameter count.
  EXPECT_EQ(List.Item(1)->Parameters()->Count(), 4);
  // Removes the glow, leaving the unknown item alone for the checks below.
  List.Delete(0);
  TBorderPath path({0, 0, 10, 10}, AllSides, bsNone, 0);
  EXPECT_FALSE(AdjustOuter(List, path, 0));
  EXPECT_FALSE(AdjustInner(List, path, 0));
  bool standalone = false;
  std::string position;
  TColor colour = 0;
  // A list with nothing to say about the background answers 1, the same value that gives way to a
  // later hint when hints combine.
  EXPECT_EQ(GetBackgroundInfo(List, 0, 0, standalone, position, colour, {}, {}), 1);
}

TEST_F(TransformsTest, CornersFromTheStoredSetOrTheOlderFixedSide) {
  struct TCase {
    const char *Name;
    TParamValue Corners;
    int FixedSide, Mask;
  };
  // The stored set orders the two bottom corners differently from the mask: 5 = 1 + 4 becomes 9 =
  // 1 + 8. An absent value and -1 both fall back to the fixed side, and a side that isn't known,
  // such as 7, rounds all four corners.
  const TCase cases[] = {
      {"stored left corners", TParamValue::OfInteger(5), 0, 9},
      {"stored all", TParamValue::OfInteger(15), 0, 15},
      {"absent, bottom side", {}, 3, 12},
      {"-1, right side", TParamValue::OfInteger(-1), 1, 6},
      {"absent, top side", {}, 4, 3},
      {"absent, other", {}, 7, 15},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TGraphicTransformation &t = Add("RoundCornersTransform");
    t.Parameters()->SetValue(4, c.Corners);
    t.Parameters()->SetValue(1, TParamValue::OfInteger(c.FixedSide));
    EXPECT_EQ(CornerMaskOf(t), c.Mask);
  }
  // The swap is its own inverse, so one function serves both directions.
  EXPECT_EQ(SwapCornerBits(SwapCornerBits(6)), 6);
}

TEST_F(TransformsTest, ShapeProviderBoundsAndInnerAreas) {
  TGraphicTransformation &corners = Add("RoundCornersTransform");
  const TGraphicTransform &kind = *TransformationManager().FindTransformClass("RoundCornersTransform");
  // With a corner size of 0 the kind leaves the shape alone, so it doesn't count as its provider.
  corners.Parameters()->SetValue(0, TParamValue::OfInteger(0));
  EXPECT_FALSE(kind.IsShapeProvider(corners));
  corners.Parameters()->SetValue(0, TParamValue::OfInteger(20));
  EXPECT_TRUE(kind.IsShapeProvider(corners));

  // An inner shadow adds nothing to the bounds; an outer one moves and grows.
  TGraphicTransformations shadows;
  auto *inner = static_cast<TGraphicTransformation *>(shadows.Add());
  inner->SetTransform("ShadowTransform");
  inner->Parameters()->SetValue(5, TParamValue::OfBoolean(true));
  TBorderPath path({0, 0, 100, 50}, AllSides, bsNone, 0);
  // The path is unchanged after this call, which lets the outer shadow below start from the same
  // rectangle.
  EXPECT_FALSE(AdjustOuter(shadows, path, 0));
  inner->Parameters()->SetValue(5, TParamValue::OfBoolean(false));
  // 5 * cos 45° is about 3.5 and rounds to 4. The grown shadow {-1, -1, 101, 51} moves to {3, 3,
  // 105, 55}, and its union with the shape keeps the left and top at 0.
  EXPECT_TRUE(AdjustOuter(shadows, path, 0));
  // Size 1, distance 5 at 45°: grown by 1, moved by (4, 4).
  EXPECT_EQ(path.GetRect(), (TRect{0, 0, 105, 55}));

  TGraphicTransformations glow;
  static_cast<TGraphicTransformation *>(glow.Add())->SetTransform("OuterGlowTransform");
  TBorderPath glowPath({10, 10, 20, 20}, AllSides, bsNone, 0);
  // The default glow reaches 5 pixels outward on each side.
  AdjustOuter(glow, glowPath, 0);
  EXPECT_EQ(glowPath.GetRect(), (TRect{5, 5, 25, 25}));

  // Round corners of 20 % on 100 × 50 leave 5 pixels on each side.
  TBorderPath inside({0, 0, 100, 50}, AllSides, bsNone, 0);
  TGraphicTransformations rounded;
  static_cast<TGraphicTransformation *>(rounded.Add())->SetTransform("RoundCornersTransform");
  rounded.Item(0)->Parameters()->SetValue(0, TParamValue::OfInteger(20));
  EXPECT_TRUE(AdjustInner(rounded, inside, 0));
  EXPECT_EQ(inside.GetRect(), (TRect{5, 5, 95, 45}));
}

TEST_F(TransformsTest, ReflectionAreasBySide) {
  struct TCase {
    int Orientation;
    TRect Area;
  };
  // For the top side, the depth is 10 and the gap 4, so the area runs from 10 - 4 - 10 = -4 to 6;
  // for the bottom it runs from 34 to 44. Orientation 7 leaves the rectangle as it was.
  const TCase cases[] = {{0, {-4, 10, 6, 30}}, {1, {10, -4, 50, 6}}, {2, {54, 10, 64, 30}},
                         {3, {10, 34, 50, 44}}, {7, {10, 10, 50, 30}}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Orientation);
    TGraphicPath p({10, 10, 50, 30});
    ReflectionArea(p, c.Orientation, 50, 4);
    // Depth 50 % of 40 wide is 20; of 20 high is 10.
    TRect expected = c.Area;
    // The horizontal sides take their depth from the width: left from 10 - 20 - 4 = -14 to 6,
    // right from 50 + 4 = 54 to 74.
    if (c.Orientation == 0)
      expected = {10 - 20 - 4, 10, 6, 30};
    if (c.Orientation == 2)
      expected = {54, 10, 74, 30};
    EXPECT_EQ(p.GetRect(), expected);
  }
  TGraphicTransformation &t = Add("ReflectionTransform");
  t.Parameters()->SetValue(0, TParamValue::OfInteger(7));
  const TGraphicTransform &kind = *TransformationManager().FindTransformClass("ReflectionTransform");
  // Slices form a 5 by 5 grid counted from 1; a reflection with no side touches none of them.
  for (int row = 1; row <= 5; ++row)
    for (int column = 1; column <= 5; ++column)
      EXPECT_FALSE(kind.AffectsSlice(t, row, column));
}

TEST_F(TransformsTest, SliceSetsOfTheKinds) {
  TGraphicTransformation &glow = Add("OuterGlowTransform");
  TGraphicTransformation &gradient = Add("GradientTransform");
  const auto &glowKind = *TransformationManager().FindTransformClass("OuterGlowTransform");
  const auto &gradientKind = *TransformationManager().FindTransformClass("GradientTransform");
  int ring = 0, cross = 0;
  for (int row = 1; row <= 5; ++row)
    for (int column = 1; column <= 5; ++column) {
      // Adding the bool counts the affected slices, 16 and 5 of 25.
      ring += glowKind.AffectsSlice(glow, row, column);
      cross += gradientKind.AffectsSlice(gradient, row, column);
    }
  EXPECT_EQ(ring, 16);
  EXPECT_EQ(cross, 5);
  // The total of 16 equals the size of the grid's outer ring, but that isn't the set meant: corner
  // (1, 1) is out and (2, 2) is in. The single slices checked here tell the two apart.
  EXPECT_FALSE(glowKind.AffectsSlice(glow, 1, 1));
  EXPECT_FALSE(glowKind.AffectsSlice(glow, 3, 3));
  EXPECT_TRUE(glowKind.AffectsSlice(glow, 2, 2));
}

// A kind answering a fixed background hint, for the combination rules.
class THintTransform : public TGraphicTransform {
public:
  explicit THintTransform(std::string name, int hint) : FName(std::move(name)), FHint(hint) {}
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override { return nullptr; }
  // The registry name comes from this one without its leading T: "TOneHint" is found as "OneHint".
  std::string ClassName() const override { return FName; }
  int GetOrder() const override { return 9; }
  TParamValue GetDefaultParam(int) const override { return {}; }
  int GetParamCount() const override { return 0; }
  std::string GetParamName(int) const override { return {}; }
  int GetStripHint(TGraphicTransformation &, int, int, bool &, std::string &position, TColor &, const TRect &,
                   const TRect &) const override {
    // The position names the kind that wrote it, so a test can tell whose answer survived the
    // combination.
    position = "p" + std::to_string(FHint);
    return FHint;
  }

private:
  std::string FName;
  int FHint;
};

TEST_F(TransformsTest, BackgroundHintsCombineInListOrder) {
  // Static, because the registry is handed plain pointers and outlives the test.
  static const THintTransform one("TOneHint", 1), two("TTwoHint", 2), three("TThreeHint", 3);
  for (const THintTransform *kind : {&one, &two, &three})
    if (!TransformationManager().FindTransformClass(kind->GetTransformName()))
      TransformationManager().RegisterTransform(kind);
  struct TCase {
    std::vector<std::string> Names;
    int Result;
    std::string Position;
  };
  // A hint of 1 yields to a later one, and equal hints keep their value. Any other pair here gives
  // 0 and clears the position. Order matters: 1 then 2 gives 2, but 2 then 1 gives 0.
  const TCase cases[] = {
      {{"OneHint", "TwoHint"}, 2, "p2"},
      {{"TwoHint", "OneHint"}, 0, ""},
      {{"TwoHint", "ThreeHint"}, 0, ""},
      {{"OneHint", "OneHint"}, 1, "p1"},
      {{"TwoHint", "TwoHint"}, 2, "p2"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Names[0] + "," + c.Names[1]);
    TGraphicTransformations list;
    for (const std::string &name : c.Names)
      static_cast<TGraphicTransformation *>(list.Add())->SetTransform(name);
    bool standalone = false;
    // A starting text that no kind writes, so a result left untouched would show.
    std::string position = "old";
    TColor colour = 0;
    EXPECT_EQ(GetBackgroundInfo(list, 0, 0, standalone, position, colour, {}, {}), c.Result);
    EXPECT_EQ(position, c.Position);
  }
}

TEST_F(TransformsTest, GradientStripHintsByMode) {
  TGraphicTransformation &t = Add("GradientTransform");
  // Decimal colour texts for pure red and pure green, two different colours.
  t.Parameters()->SetValue(0, TParamValue::OfText("255"));
  t.Parameters()->SetValue(2, TParamValue::OfText("65280"));
  const auto &kind = *TransformationManager().FindTransformClass("GradientTransform");
  bool needed = false;
  std::string position = "x";
  TColor colour = 0;
  t.Parameters()->SetValue(4, TParamValue::OfInteger(12));
  EXPECT_EQ(kind.GetStripHint(t, 3, 3, needed, position, colour, {0, 0, 10, 10}, {0, 0, 10, 10}), 0);
  t.Parameters()->SetValue(4, TParamValue::OfInteger(1));
  // Set again so that the empty position expected below can only come from the call.
  position = "x";
  EXPECT_EQ(kind.GetStripHint(t, 3, 3, needed, position, colour, {0, 0, 10, 10}, {0, 0, 10, 10}), 2);
  EXPECT_EQ(position, "");
  t.Parameters()->SetValue(4, TParamValue::OfInteger(7));
  // Mode 7 changes both answers: hint 3 in place of 2, and a position of "50" where mode 1 left it
  // empty.
  EXPECT_EQ(kind.GetStripHint(t, 3, 3, needed, position, colour, {0, 0, 10, 10}, {0, 0, 10, 10}), 3);
  EXPECT_EQ(position, "50");
}

TEST_F(TransformsTest, SignatureOfAnItemWithoutParametersIsItsName) {
  TGraphicTransformation &text = Add("AntialiasTextTransform");
  // Without parameters there is no trailing semicolon.
  EXPECT_EQ(TransformationSignature(text, nullptr), "AntialiasTextTransform");
  TGraphicTransformation &reflection = Add("ReflectionTransform");
  // Parameters follow in index order with their names, so a changed default, name or order changes
  // the signature.
  EXPECT_EQ(TransformationSignature(reflection, nullptr),
            "ReflectionTransform;Param0:Orientation=3;Param1:Offset=4;Param2:Depth=50;Param3:Transparency=128");
  // Width and height come before the items, and Height has no colon. The first 32 characters end
  // within item 0's name: 8 + 8 + 6 for "Item0:" + 10.
  EXPECT_EQ(TransformationsSignature(List, 5, 6, nullptr).substr(0, 32), "Width:5;Height6;Item0:AntialiasT");
}

} // namespace
} // namespace bravel::themes::effects
