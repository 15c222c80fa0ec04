// The schema diagram's geometry: box placement, link points, hit tests and
// box tracking.
#include "dbdesign/SchemaGeometry.h"

#include <gtest/gtest.h>

namespace bravel::dbdesign {
namespace {

TEST(SchemaGeometry, NewBoxesCascadePastTheBoxesTheyMeet) {
  struct TCase {
    const char *Name;
    std::vector<TBoxBounds> Boxes;
    TSchemaPoint Expected;
  } cases[] = {
      {"empty", {}, {20, 10}},
      {"two boxes", {{22, 10, 100, 100}, {42, 30, 100, 100}}, {60, 50}},
      // Two pixels off on both axes is no collision.
      {"near miss", {{22, 12, 100, 100}}, {20, 10}},
      {"same top only", {{300, 10, 100, 100}}, {40, 30}},
      {"one pixel left", {{21, 300, 100, 100}}, {40, 30}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CascadePosition(c.Boxes), c.Expected);
  }
}

TEST(SchemaGeometry, LinkRowsAttachToTheirRowOrNearTheEdgeTheyLeftBy) {
  const TBoxBounds box{100, 50, 120, 100};
  struct TCase {
    int Index, TopIndex;
    TSchemaRect Expected;
  } cases[] = {
      {0, 0, {100, 70, 220, 86}},
      {2, 0, {100, 102, 220, 118}},
      // Below the box: bottom edge - 5 for both sides of the rectangle.
      {9, 0, {100, 145, 220, 145}},
      // Scrolled out above: top edge + 20.
      {0, 3, {100, 70, 220, 70}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(LinkRowRect(box, c.Index, c.TopIndex), c.Expected);
  }
}

TEST(SchemaGeometry, LinkPointsRunFromTheFacingSides) {
  const TBoxBounds left{20, 10, 100, 100}, right{300, 40, 100, 100};
  const TSchemaRect leftRow = LinkRowRect(left, 0, 0), rightRow = LinkRowRect(right, 1, 0);
  // Primary on the left: from its right edge to the related box's left edge.
  TLinkPoints points = LinkPoints(left, leftRow, right, rightRow);
  EXPECT_EQ(points[0], (TSchemaPoint{120, 39}));
  EXPECT_EQ(points[1], (TSchemaPoint{132, 39}));
  EXPECT_EQ(points[2], (TSchemaPoint{288, 85}));
  EXPECT_EQ(points[3], (TSchemaPoint{300, 85}));
  // Primary on the right.
  points = LinkPoints(right, rightRow, left, leftRow);
  EXPECT_EQ(points[0], (TSchemaPoint{300, 85}));
  EXPECT_EQ(points[1], (TSchemaPoint{288, 85}));
  EXPECT_EQ(points[2], (TSchemaPoint{132, 39}));
  EXPECT_EQ(points[3], (TSchemaPoint{120, 39}));
  // Overlapping boxes: both ends on the left edges, bends outward.
  const TBoxBounds below{60, 200, 100, 100};
  points = LinkPoints(left, leftRow, below, LinkRowRect(below, 0, 0));
  EXPECT_EQ(points[0], (TSchemaPoint{20, 39}));
  EXPECT_EQ(points[1], (TSchemaPoint{8, 39}));
  EXPECT_EQ(points[2], (TSchemaPoint{48, 229}));
  EXPECT_EQ(points[3], (TSchemaPoint{60, 229}));
}

TEST(SchemaGeometry, AClickWithinTwoPixelsOfALineHitsIt) {
  const TLinkPoints points{{{120, 40}, {132, 40}, {288, 100}, {300, 100}}};
  struct TCase {
    int X, Y;
    bool Hit;
  } cases[] = {
      {125, 42, true},  {125, 43, false}, {125, 38, true},  {125, 37, false},
      {294, 102, true}, {294, 103, false}, {210, 70, true}, {210, 80, false},
      // Beyond the start: the distance to the end point counts.
      {118, 40, true},  {117, 40, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    EXPECT_EQ(LinkHit(points, c.X, c.Y), c.Hit);
  }
  EXPECT_EQ(LinkArea(points), (TSchemaRect{108, 28, 312, 112}));
}

TEST(SchemaGeometry, GrabZonesAndTheirDrags) {
  struct TZone {
    int X, Y, Zone;
  } zones[] = {{3, 50, 0},  {15, 15, 8}, {50, 60, -1}, {2, 2, 2},   {97, 3, 4},  {98, 50, 3},
               {50, 97, 5}, {3, 97, 7},  {97, 97, 6},  {50, 3, 1},  {101, 50, -1}};
  for (const TZone &z : zones) {
    SCOPED_TRACE(std::to_string(z.X) + "," + std::to_string(z.Y));
    EXPECT_EQ(GrabZone(z.X, z.Y, 100, 100), z.Zone);
  }
  const TBoxBounds box{50, 40, 100, 100};
  struct TDrag {
    const char *Name;
    int Zone, Dx, Dy;
    TBoxBounds Expected;
  } drags[] = {
      {"left edge past the minimum keeps the right edge", 0, 70, 0, {90, 40, 60, 100}},
      {"move above the top stops at 0", 8, -10, -100, {40, 0, 100, 100}},
      {"right edge", 3, -60, 0, {50, 40, 60, 100}},
      {"bottom-right corner", 6, 20, -90, {50, 40, 120, 40}},
      {"top-left corner", 2, -80, 10, {0, 50, 150, 90}},
  };
  for (const TDrag &d : drags) {
    SCOPED_TRACE(d.Name);
    EXPECT_EQ(TrackBounds(box, d.Zone, d.Dx, d.Dy), d.Expected);
  }
}

} // namespace
} // namespace bravel::dbdesign
