// Effect paths: outlines, border modes, scaling for supersampling, the
// plain-rectangle fast path and the saved states.
#include "themes/effects/Paths.h"

#include <gtest/gtest.h>

namespace bravel::themes::effects {
namespace {

// Corners and sides are bit masks, and 15 sets all four bits. The radii are marked as pixels, so
// the numbers in the tests aren't read as percentages of the rectangle.
std::unique_ptr<TBorderPath> Rounded(const TRect &r, int radius, int sides = AllSides, int corners = 15) {
  auto p = std::make_unique<TBorderPath>(r, sides, bsSingle, 1);
  p->Corners = corners;
  p->Radii = {radius, radius, radius, radius};
  p->RadiiInPixels = true;
  return p;
}

TEST(TBorderPath, HasAnOutlineOnlyWhenARoundRectCannotDrawIt) {
  struct TCase {
    const char *Name;
    int Radius, Sides, Corners;
    bool Outline;
  };
  const TCase cases[] = {
      {"no radius", 0, 15, 15, false},
      {"equal radii, all corners and sides", 8, 15, 15, false},
      {"left side only", 8, 1, 15, true},
      {"two corners", 8, 15, 3, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Rounded({0, 0, 40, 20}, c.Radius, c.Sides, c.Corners)->HasOutline(), c.Outline);
  }
  // All sides and corners are set here, so the one differing radius alone forces the outline.
  auto unequal = Rounded({0, 0, 40, 20}, 8);
  unequal->Radii[2] = 4;
  EXPECT_TRUE(unequal->HasOutline());
}

TEST(TBorderPath, LeftBorderStrokesOnlyTheLeftSideAndItsCorners) {
  // Sides without a border stay in the list as invisible vertices, because the fill needs a closed
  // shape. The counts below therefore separate visible from hidden.
  const TShapeVertexList list = Rounded({0, 0, 40, 20}, 8, SideLeft)->BuildVertices();
  ASSERT_FALSE(list.empty());
  int visibleArcs = 0, visibleLines = 0, hiddenArcs = 0;
  for (const TShapeVertex &v : list) {
    if (v.Kind == TVertexKind::Arc)
      (v.Visible ? visibleArcs : hiddenArcs)++;
    if (v.Kind == TVertexKind::Line && v.Visible)
      ++visibleLines;
  }
  // Top-left and bottom-left arcs with the lines after them, and the left side.
  EXPECT_EQ(visibleArcs, 2);
  EXPECT_EQ(hiddenArcs, 2);
  EXPECT_EQ(visibleLines, 3);
  // The fill still covers the whole rounded shape.
  TBitmap32 mask(40, 20);
  mask.Clear(0xFF000000u);
  TCanvas32 canvas(mask);
  // Pen and brush share one colour, so the mask shows the covered area whether a pixel was stroked
  // or filled.
  canvas.Pen.Color = canvas.Brush.Color = 0xFFFFFFFFu;
  Rounded({0, 0, 40, 20}, 8, SideLeft)->Draw(canvas);
  EXPECT_EQ(mask.Pixel(20, 10), 0xFFFFFFFFu);
  // Near the right side, which has no stroke, so the fill alone must reach this far; the corner
  // pixel below lies outside the arc and keeps the background.
  EXPECT_EQ(mask.Pixel(38, 10), 0xFFFFFFFFu);
  EXPECT_EQ(mask.Pixel(0, 0), 0xFF000000u);
}

TEST(TBorderPath, CapsTheEllipseOfTwoTopCorners) {
  // With only the two top corners rounded, an ellipse may be twice as high as the rectangle: 2 *
  // 10 - 1 = 19, and 40 - 1 = 39 wide. The radius of 100 used below is far over both.
  const TCornerExtents e = MaxCornerExtents({0, 0, 40, 10}, 3);
  EXPECT_EQ(e.V, 19);
  EXPECT_EQ(e.H, 39);
  const TShapeVertexList list = Rounded({0, 0, 40, 10}, 100, 15, 3)->BuildVertices();
  // The top-left arc's box is capped at 39 × 19.
  ASSERT_EQ(list[1].Kind, TVertexKind::Arc);
  EXPECT_EQ(list[1].Points[2].X, 39);
  EXPECT_EQ(list[1].Points[2].Y, 19);
}

TEST(TBorderPath, BorderModesGrowShrinkOrSelectSides) {
  struct TCase {
    int Kind;
    TRect Result;
    int Sides;
  };
  // Pen 3 (half 2) bordered on the left and top.
  const TCase cases[] = {
      {0, {7, 7, 30, 30}, 3}, {6, {7, 7, 30, 30}, 3}, {1, {10, 10, 30, 30}, 3}, {2, {8, 8, 32, 32}, 3},
      {3, {10, 10, 30, 30}, 15}, {4, {8, 8, 30, 30}, 3}, {5, {12, 12, 30, 30}, 3},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    // Half of pen 3 rounds up to 2. Kinds 0 and 6 move the bordered sides out by the full 3, kind
    // 4 out by 2 and kind 5 in by 2. Kind 2 moves all four sides out by 2, bordered or not. Kind 3
    // leaves the rectangle and turns every side on.
    TBorderPath p({10, 10, 30, 30}, SideLeft | SideTop, bsSingle, 3);
    p.AdjustForBorder(c.Kind);
    EXPECT_EQ(p.GetRect(), c.Result);
    EXPECT_EQ(p.Sides, c.Sides);
  }
  TBorderPath none({10, 10, 30, 30}, SideLeft, bsNone, 3);
  // A value other than 15, so that a change made by kind 3 would show; without a border style the
  // call returns false and alters neither mask.
  none.Corners = 5;
  EXPECT_FALSE(none.AdjustForBorder(3));
  EXPECT_EQ(none.Sides, SideLeft);
  EXPECT_EQ(none.Corners, 5);
}

TEST(TShapePath, ScalingAlignsAnOddPenOnTheBorderedSides) {
  TBorderPath p({1, 1, 11, 6}, AllSides, bsSingle, 3);
  // The argument is a power of two: 2 multiplies by 4, giving {4, 4, 44, 24}, then {4, 4, 45, 25},
  // then {6, 6, 43, 23}. The pen grows from 3 to 12.
  p.Scale(2);
  // × 4, right and bottom + 1, then every bordered side in by 2.
  EXPECT_EQ(p.GetRect(), (TRect{6, 6, 43, 23}));
  EXPECT_EQ(p.PenWidth, 12);
  TBorderPath unaligned({1, 1, 11, 6}, AllSides, bsSingle, 3);
  // Skips only the inward step; the extra pixel at right and bottom remains.
  unaligned.NoPenAlign = true;
  unaligned.Scale(2);
  EXPECT_EQ(unaligned.GetRect(), (TRect{4, 4, 45, 25}));
  auto pixels = Rounded({0, 0, 10, 10}, 3);
  pixels->Scale(1);
  EXPECT_EQ(pixels->Radii[0], 6);
}

TEST(TBorderPath, FillsPlainRectanglesDirectlyByMode) {
  // The value before marks pixels a mode must leave alone, so it has to differ from both colours
  // passed in.
  const TColor32 colour = 0xFF112233u, empty = 0x00FFFFFFu, before = 0xFF999999u;
  struct TCase {
    int Mode;
    TColor32 Border, Inside, Outside;
  };
  const TCase cases[] = {
      {0, colour, before, before}, {1, colour, colour, empty}, {2, empty, empty, before},
      {3, empty, before, empty},   {4, before, before, empty}, {5, before, before, before},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Mode);
    TBitmap32 b(20, 20);
    b.Clear(before);
    TBorderPath p({5, 5, 15, 15}, AllSides, bsSingle, 1);
    // Mode 5 changes none of the sampled pixels and still returns true: the result says the shape
    // could be handled directly, not that something was drawn.
    EXPECT_TRUE(p.FillDirect(b, c.Mode, colour, empty));
    EXPECT_EQ(b.Pixel(5, 10), c.Border);
    EXPECT_EQ(b.Pixel(10, 10), c.Inside);
    EXPECT_EQ(b.Pixel(2, 2), c.Outside);
  }
  auto rounded = Rounded({5, 5, 15, 15}, 4);
  TBitmap32 b(20, 20);
  // Rounded corners are declined, and the caller has to draw the path another way.
  EXPECT_FALSE(rounded->FillDirect(b, 1, colour, empty));
}

TEST(TBorderPath, OutlineOfAWideBorderIsNestedFrames) {
  TBitmap32 b(20, 20);
  TBorderPath p({2, 2, 18, 18}, AllSides, bsSingle, 4);
  // Four nested one-pixel frames cover columns 2 to 5 and 14 to 17. Right and bottom are
  // exclusive, so 17 is the last column.
  p.FillDirect(b, 0, 0xFF0000FFu, 0);
  for (int x = 2; x < 6; ++x)
    EXPECT_EQ(b.Pixel(x, 10), 0xFF0000FFu) << x;
  EXPECT_EQ(b.Pixel(6, 10), 0u);
  EXPECT_EQ(b.Pixel(17, 10), 0xFF0000FFu);
}

TEST(TGraphicPath, StatesCloneAndRectangleOperations) {
  auto owned = Rounded({0, 0, 20, 20}, 5, SideTop);
  TBorderPath &p = *owned;
  // Popping with no saved state changes nothing.
  p.PopState();
  EXPECT_EQ(p.GetRect(), (TRect{0, 0, 20, 20}));
  p.PushState();
  // The state covers the radii as well as the rectangle, so both edits are undone together.
  p.Offset(3, 4);
  p.Radii[0] = 1;
  p.PopState();
  EXPECT_EQ(p.GetRect(), (TRect{0, 0, 20, 20}));
  EXPECT_EQ(p.Radii[0], 5);
  EXPECT_EQ(p.StateDepth(), 0);
  std::unique_ptr<TGraphicPath> copy = p.Clone();
  ASSERT_EQ(copy->Kind(), TPathKind::Border);
  // The cast is valid only because the kind was checked first; a clone keeps the derived type and
  // its fields.
  EXPECT_EQ(static_cast<TBorderPath &>(*copy).Sides, SideTop);
  TGraphicPath a({0, 0, 10, 10}), b({5, 5, 20, 8});
  a.UnionWith(b);
  EXPECT_EQ(a.GetRect(), (TRect{0, 0, 20, 10}));
  a.IntersectWith(b);
  EXPECT_EQ(a.GetRect(), (TRect{5, 5, 20, 8}));
  // Left and top move in by 1, right and bottom by 2. The bottom goes from 8 to 6 and meets the
  // top, and zero height counts as empty.
  a.Deflate(1, 1, 2, 2);
  EXPECT_EQ(a.GetRect(), (TRect{6, 6, 18, 6}));
  EXPECT_TRUE(a.IsEmpty());
}

TEST(TBorderPath, TakesCornerRadiiOfTheShapeAtLeastTheMinimum) {
  const auto shape = Rounded({0, 0, 40, 40}, 6, AllSides, CornerTopLeft);
  TBorderPath ring({0, 0, 40, 40}, AllSides, bsSingle, 1);
  // The top-left radius is scaled by 2² = 4, so 6 becomes 24. The shape's other corners are square
  // and get the minimum, 4.
  ring.TakeCornerRadii(shape.get(), 4, 2);
  EXPECT_EQ(ring.Radii[0], 24);
  EXPECT_EQ(ring.Radii[1], 4);
  EXPECT_TRUE(ring.RadiiInPixels);
  // 30 pixels exceed the height of 20, so the result stops at 100; 50 % of that height is 10
  // pixels.
  EXPECT_EQ(PixelsToPercent({0, 0, 40, 20}, 30), 100);
  EXPECT_EQ(PercentToPixels({0, 0, 40, 20}, 50), 10);
}

} // namespace
} // namespace bravel::themes::effects
