// The joined outline of a control and its dropped part, the path's
// geometry operations, and the effect that hands the path to the renderer.
#include "controls/CompositeShape.h"
#include "controls/LengthUnits.h"
#include "controls/PolygonPath.h"

#include "controls/Registration.h"
#include "controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace bravel::controls {
namespace {

using themes::effects::TShapeVertexList;
using themes::effects::TVertexKind;
using ERect = themes::effects::TRect;
using TPoints = std::vector<std::pair<int, int>>;

// The end points of the outline's steps.
TPoints Points(const TShapeVertexList &list) {
  // Only X and Y are kept, so an arc and a line that end at the same place compare equal here;
  // Arcs covers the vertex kind.
  TPoints points;
  for (const auto &v : list)
    points.emplace_back(v.X, v.Y);
  return points;
}

// Each comparison counts as 0 or 1, so the sum is the number of arc steps.
int Arcs(const TShapeVertexList &list) {
  int count = 0;
  for (const auto &v : list)
    count += v.Kind == TVertexKind::Arc;
  return count;
}

// A path without rounded corners.
std::unique_ptr<TPolygonPath> Square(ERect main, ERect drop, TDropOrientation orientation) {
  auto path = std::make_unique<TPolygonPath>(main, 0, drop, true, orientation, 15, themes::effects::bsSingle, 1);
  // The expected lists of the callers hold only rectangle corners and joins, so an arc step would
  // break the point by point comparison.
  path->Corners = 0;
  return path;
}

// Right and bottom of a rectangle are exclusive while the outline runs on the last pixels. For {0,
// 0, 10, 10} above {0, 10, 10, 20} the right edge is at 10 - 1 = 9 and the lowest row at 20 - 1 =
// 19. The outline repeats its first point to close itself, and it keeps the join points even where
// they lie on a straight edge.
TEST(TPolygonPath, OutlinesBothRectanglesAsOneShape) {
  struct TCase {
    const char *Name;
    ERect Main, Drop;
    TDropOrientation Orientation;
    TPoints Outline;
    ERect Bounds;
  };
  const TCase cases[] = {
      {"below, as wide", {0, 0, 10, 10}, {0, 10, 10, 20}, TDropOrientation::doBottom,
       {{0, 0}, {9, 0}, {9, 9}, {9, 19}, {0, 19}, {0, 9}, {0, 0}},
       {0, 0, 10, 20}},
      // The control's right edge runs down to B.Top + 1, then B's top edge
      // from A.Right to B.Right.
      {"below, wider on the right", {0, 0, 10, 10}, {0, 10, 20, 20}, TDropOrientation::doBottom,
       {{0, 0}, {9, 0}, {9, 10}, {19, 10}, {19, 19}, {0, 19}, {0, 9}, {0, 0}},
       {0, 0, 20, 20}},
      {"above: the mirror, rectangles exchanged", {0, 10, 10, 20}, {0, 0, 10, 10}, TDropOrientation::doTop,
       {{0, 0}, {9, 0}, {9, 9}, {9, 19}, {0, 19}, {0, 9}, {0, 0}},
       {0, 0, 10, 20}},
      {"to the right, as high", {0, 0, 10, 10}, {10, 0, 20, 10}, TDropOrientation::doRight,
       {{0, 0}, {10, 0}, {19, 0}, {19, 9}, {10, 9}, {0, 9}, {0, 0}},
       {0, 0, 20, 10}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const auto path = Square(c.Main, c.Drop, c.Orientation);
    EXPECT_EQ(Points(path->BuildVertices()), c.Outline);
    // The bounds are the union of both rectangles: {0, 0, 10, 10} with {0, 10, 20, 20} gives {0,
    // 0, 20, 20}.
    EXPECT_EQ(path->GetRect(), c.Bounds);
    EXPECT_EQ(path->GetInnerRect(), c.Drop);
  }

  const auto unshapedOwner = Square({0, 0, 10, 10}, {0, 10, 10, 20}, TDropOrientation::doBottom);
  TPolygonPath &unshaped = *unshapedOwner;
  // With Shaped off the drop rectangle no longer counts: the outline is that of the base border
  // path and the bounds shrink to the main rectangle.
  unshaped.Shaped = false;
  themes::effects::TBorderPath plain({0, 0, 10, 10}, 15, themes::effects::bsSingle, 1);
  plain.Corners = 0;
  EXPECT_EQ(Points(unshaped.BuildVertices()), Points(plain.BuildVertices())) << "the plain border outline";
  EXPECT_EQ(unshaped.GetRect(), (ERect{0, 0, 10, 10}));
}

TEST(TPolygonPath, RoundsOnlyTheOuterCornersTheDropCornersAllow) {
  TPolygonPath path({0, 0, 40, 20}, AllRoundCorners, {0, 20, 40, 40}, true, TDropOrientation::doBottom, 15,
                    themes::effects::bsSingle, 1);
  // The radii below are meant as pixel counts, so this flag has to go with them.
  path.RadiiInPixels = true;
  path.Radii = {6, 6, 6, 6};
  path.DropRadii = {6, 6, 6, 6};
  const TShapeVertexList outline = path.BuildVertices();
  EXPECT_EQ(Arcs(outline), 4) << "the joins stay square";
  // The joined shape is 40 rows high and its last row is 39, so every arc must end near the top or
  // the bottom. An arc at the join around row 20 would fail both conditions.
  for (const auto &v : outline) {
    if (v.Kind == TVertexKind::Arc) {
      EXPECT_TRUE(v.Y <= 3 || v.Y >= 37) << "an arc at " << v.X << "," << v.Y;
    }
  }
  // Clearing the drop part's corners takes away the two lower arcs and leaves the two at the top
  // of the main rectangle.
  path.DropCorners = 0;
  EXPECT_EQ(Arcs(path.BuildVertices()), 2) << "the drop part's corners are square";
}

TEST(TPolygonPath, GeometryOperationsMoveBothRectangles) {
  const ERect main{0, 0, 10, 10}, drop{0, 10, 10, 20};
  struct TCase {
    const char *Name;
    ERect Rect;
    bool Keep;
    ERect Main, Drop;
  };
  // Which rectangle SetRect replaces depends on the extent the new one shares. {0, 0, 10, 30} has
  // the main width of 10 and goes to the drop part, while {2, 2, 8, 8} is 6 by 6, matches nothing
  // and goes to the main rectangle.
  const TCase cases[] = {
      {"same width, reaching below the top: the drop part", {0, 0, 10, 30}, false, {}, {0, 0, 10, 30}},
      {"kept", {0, 0, 10, 30}, true, main, {0, 0, 10, 30}},
      {"same height, the drop part not narrower: the drop part", {0, 0, 30, 20}, false, {}, {0, 0, 30, 20}},
      {"no extent shared: the main rectangle", {2, 2, 8, 8}, false, {2, 2, 8, 8}, drop},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const auto owner = Square(main, drop, TDropOrientation::doBottom);
    TPolygonPath &path = *owner;
    // KeepOther must be set before SetRect, because it decides whether the main rectangle is
    // emptied when the drop part takes the new one.
    path.KeepOther = c.Keep;
    path.SetRect(c.Rect);
    EXPECT_EQ(path.MainRect(), c.Main);
    EXPECT_EQ(path.DropRect, c.Drop);
  }

  const auto pathOwner = Square(main, drop, TDropOrientation::doBottom);
  TPolygonPath &path = *pathOwner;
  // The next three operations build on each other, so each expected rectangle starts from the
  // previous result. Offset turns the drop part {0, 10, 10, 20} into {5, 11, 15, 21}.
  path.Offset(5, 1);
  EXPECT_EQ(path.DropRect, (ERect{5, 11, 15, 21}));
  // Only the named side moves, on both rectangles: left goes from 5 to 3, and the right edge stays
  // at 15.
  path.Inflate(2, themes::effects::SideLeft);
  EXPECT_EQ(path.MainRect(), (ERect{3, 1, 15, 11}));
  EXPECT_EQ(path.DropRect, (ERect{3, 11, 15, 21}));
  // The left edge moves by 1 from 3 to 4 and the width becomes 4, so right is 8. The zeros leave
  // top and height as they were, 11 to 21.
  path.SetExtent(1, 0, 4, 0);
  EXPECT_EQ(path.DropRect, (ERect{4, 11, 8, 21}));

  const auto otherOwner = Square({0, 0, 5, 5}, {0, 30, 5, 40}, TDropOrientation::doBottom);
  const auto united = Square(main, drop, TDropOrientation::doBottom);
  united->UnionWith(*otherOwner);
  EXPECT_EQ(united->DropRect, (ERect{0, 10, 10, 40}));
  // If the empty drop rectangle took part in the union as a rectangle at the origin, the result
  // would start at row 0 instead of row 30.
  const auto none = Square(main, {}, TDropOrientation::doBottom);
  none->UnionWith(*otherOwner);
  EXPECT_EQ(none->DropRect, (ERect{0, 30, 5, 40})) << "an absent drop rectangle adds nothing";

  const auto scaled = Square(main, drop, TDropOrientation::doBottom);
  // The pen width is set before scaling because its parity changes the result. The argument 2
  // makes coordinates four times as large, so top 10 becomes 40, while right 10 and bottom 20
  // become 41 and 81 with the extra pixel.
  scaled->PenWidth = 2;
  scaled->Scale(2);
  EXPECT_EQ(scaled->DropRect, (ERect{0, 40, 41, 81})) << "an even pen reaches one further";

  // Clone answers the base type, so the cast proves that the copy is still a polygon path and has
  // not been reduced to a plain one. The path compared is the one already moved above.
  const std::unique_ptr<themes::effects::TGraphicPath> copy = path.Clone();
  const auto *polygon = dynamic_cast<const TPolygonPath *>(copy.get());
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->DropRect, path.DropRect);
  EXPECT_TRUE(polygon->Shaped);
  EXPECT_TRUE(polygon->HasOutline());
  themes::raster::TBitmap32 bitmap(4, 4);
  EXPECT_FALSE(path.FillDirect(bitmap, 0, 0, 0)) << "a shaped path is drawn, not stroked side by side";
}

// A drop-down-like composite: an edit part and a popup part below it.
class TTestDropDown : public TCompositeShapeControl {
public:
  explicit TTestDropDown(component::TComponent *owner) : TCompositeShapeControl(owner) {
    // The lookup result is dereferenced at once, so TTestPanel must be registered before the first
    // control of this class is made.
    const component::TClassInfo &partClass = *component::TClassRegistry::Instance().FindClass("TTestPanel");
    CreatePart(partClass, &Edit, "Edit");
    CreatePart(partClass, &Popup, "Popup");
    // This mark tells the composite which part is the dropped one; the effect takes its drop
    // rectangle from that part's bounds.
    Popup->SetIsPopupPart(true);
  }
  TBRControl *Edit = nullptr;
  TBRControl *Popup = nullptr;
};

TEST(TCompositeShapeImageEffect, FollowsTheDroppedPopupPart) {
  test::TDesign d;
  RegisterCompositeShapeClasses();
  auto *control = new TTestDropDown(d.Root.get());
  control->SetName("DropDown1");
  control->SetParentControl(d.Root.get());
  control->SetBounds(10, 10, 100, 20);
  // Bounds are left, top, width and height relative to the control, so the drop rectangle ends at
  // row 20 + 60 = 80.
  control->Popup->SetBounds(0, 20, 100, 60);
  auto *effect = dynamic_cast<TCompositeShapeImageEffect *>(control->GetImageEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->IsEmpty());

  // While the effect has a control, drop values are read from the popup part, and a stored one has
  // no influence.
  effect->SetDropValue(0, 77);
  EXPECT_EQ(effect->DropValue(0), 0) << "the popup part's left inside the control, whatever was written";
  EXPECT_EQ(effect->GetDropRect(), (ERect{0, 20, 100, 80}));
  EXPECT_FALSE(effect->GetShaped());
  EXPECT_EQ(effect->GetCacheKey("k"), "k");
  effect->SetShaped(true);
  EXPECT_FALSE(effect->Shaped()) << "writing Shaped only stops the state-style adjustment";

  // The shape is joined only from here on. Until then the cache key stays unchanged; afterwards it
  // carries the drop rectangle 0, 20, 100, 80 and the orientation, so that images of different
  // shapes are not mixed up.
  control->SetPopupDropped(true);
  control->SetPartEditing(true);
  EXPECT_TRUE(effect->GetShaped());
  EXPECT_EQ(effect->GetCacheKey("k"),
            "k;Left:0;Topt0;Right0;Bottom0;Left:0;Topt20;Right100;Bottom80;Orientation:3");
  const auto path = effect->CreateShapePath({0, 0, 100, 20});
  const auto *polygon = dynamic_cast<const TPolygonPath *>(path.get());
  ASSERT_NE(polygon, nullptr);
  EXPECT_TRUE(polygon->Shaped);
  EXPECT_EQ(polygon->GetRect(), (ERect{0, 0, 100, 80}));

  TRect controlRect, dropRect;
  control->SetBorderStyle(THTMLBorderStyle::bsSingle);
  control->SetBorderWidth(PixelsToUnits(2));
  // The top side is left out on purpose: the drop rectangle grows by 2 to the left, right and
  // bottom, but its top stays at 20.
  control->SetBorderSides(bsLeft | bsRight | bsBottom);
  control->GetShapeRects(controlRect, dropRect, false, true);
  EXPECT_EQ(dropRect, (TRect{controlRect.Left - 2, controlRect.Top + 20, controlRect.Left + 102,
                             controlRect.Top + 82}))
      << "grown by the border on its bordered sides";
}

TEST(TCompositeShapeImageEffect, AStateStyleMovesFreeDropValuesOutsideItsThickerBorder) {
  RegisterCompositeShapeClasses();
  // Without a control the drop values are the stored ones, which is what lets a state style move
  // them.
  TCompositeShapeImageEffect effect(nullptr);
  effect.SetOrientation(TDropOrientation::doBottom);
  effect.SetDropValue(1, 20);
  effect.SetDropValue(3, 80);
  effect.OwnProperties().SetValue("BorderWidth", std::to_string(PixelsToUnits(1)));
  TBRControlStyle hover;
  hover.SetRuntimeState("MouseOver");
  // The state's border is 4 pixels against the effect's own 1, so the values move by the
  // difference of 3: 20 becomes 23 and 80 becomes 83.
  hover.Properties().SetValue("BorderWidth", std::to_string(PixelsToUnits(4)));
  effect.BeginStateStyle(hover);
  EXPECT_EQ(effect.DropValue(1), 23);
  EXPECT_EQ(effect.DropValue(3), 83);
  // Ending the state style must bring the stored values back, or each repaint would push them
  // further out.
  effect.EndStateStyle();
  EXPECT_EQ(effect.DropValue(1), 20);

  effect.SetShaped(true);
  effect.BeginStateStyle(hover);
  EXPECT_EQ(effect.DropValue(1), 20) << "the Shaped flag keeps them still";
  effect.EndStateStyle();
  // With no control to ask, the painting state decides whether the shape is joined.
  effect.SetPaintingState("dropped");
  EXPECT_TRUE(effect.GetShaped());
}

} // namespace
} // namespace bravel::controls
