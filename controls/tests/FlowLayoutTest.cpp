// Stacks, collapsed gaps, floating blocks, nearest sides and drop positions.
#include "controls/FlowLayout.h"
#include "controls/tests/FloatingBlockTable.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

TLayoutItem Item(int width, int height, int ml = 0, int mt = 0, int mr = 0, int mb = 0) {
  TLayoutItem item;
  item.Width = width;
  item.Height = height;
  item.MarginLeft = ml;
  item.MarginTop = mt;
  item.MarginRight = mr;
  item.MarginBottom = mb;
  return item;
}

TEST(TFlowLayout, VerticalStackCollapsesGapsBetweenMargins) {
  struct TCase {
    int Bottom, Top, Gap;
  } cases[] = {{10, 20, 20}, {-5, -8, -8}, {10, -4, 6}, {-4, 10, 6}, {0, 0, 0}, {7, 7, 7}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Bottom << "," << c.Top);
    EXPECT_EQ(CollapsedGap(c.Bottom, c.Top), c.Gap);
  }
  // Three children with (10, 20) and (-5, -8) between them.
  std::vector<TLayoutItem> items = {Item(50, 30, 0, 5, 0, 10), Item(50, 30, 0, 20, 0, -5), Item(50, 30, 0, -8, 0, 3)};
  LayoutVertStack(items, TRect{0, 0, 200, 300});
  EXPECT_EQ(+items[0].Top, 5);
  EXPECT_EQ(+items[1].Top - (items[0].Top + items[0].Height), 20);
  EXPECT_EQ(+items[2].Top - (items[1].Top + items[1].Height), -8);
}

TEST(TFlowLayout, HorizontalStackAddsMarginsAndJustifiesHeight) {
  std::vector<TLayoutItem> items = {Item(40, 20, 5, 3, 10, 4), Item(30, 20, 20, 0, 0, 0)};
  items[0].VerticalPlacement = uint8_t(TVerticalPlacement::vpJustify);
  items[1].HorizontalPlacement = uint8_t(THorizontalPlacement::hpJustify); // no effect across
  LayoutHorzStack(items, TRect{2, 1, 302, 101});
  EXPECT_EQ(+items[0].Left, 7);
  EXPECT_EQ(+items[0].Top, 4);
  EXPECT_EQ(+items[0].Height, 93);
  EXPECT_EQ(+items[1].Left - (items[0].Left + items[0].Width), 30);
  EXPECT_EQ(+items[1].Width, 30);
}

TEST(TFlowLayout, InvisibleChildTakesNoRoomAndKeepsItsValues) {
  std::vector<TLayoutItem> items = {Item(50, 30, 0, 0, 0, 10), Item(50, 99, 0, 40, 0, 40), Item(50, 30, 4, 20, 4, 0)};
  items[1].Visible = 0;
  items[1].Left = 123;
  items[1].Top = 456;
  items[2].HorizontalPlacement = uint8_t(THorizontalPlacement::hpJustify);
  LayoutVertStack(items, TRect{0, 0, 6, 300});
  EXPECT_EQ(+items[1].Left, 123);
  EXPECT_EQ(+items[1].Top, 456);
  EXPECT_EQ(+items[2].Top, 30 + 20); // the gap of the visible neighbours
  EXPECT_EQ(+items[2].Width, 0);     // never below 0
}

TEST(TFlowLayout, FloatingBlocksWrapAndDropBelowTallerBlocks) {
  // Width 100: A (40x30) and B (40x10) share a row; C (40x10) does not fit
  // beside them and goes under B (beside A's remaining height); D (90x10)
  // fits nowhere beside, so it goes below everything.
  std::vector<TLayoutItem> items = {Item(40, 30), Item(40, 10), Item(40, 10), Item(90, 10, 5, 2, 5, 0)};
  LayoutFloatingBlocks(items, 100);
  const TPoint expected[] = {{0, 0}, {40, 0}, {40, 10}, {5, 32}};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(+items[i].Left, expected[i].X);
    EXPECT_EQ(+items[i].Top, expected[i].Y);
  }
  // A block wider than the area stays at the left edge.
  std::vector<TLayoutItem> wide = {Item(150, 10)};
  LayoutFloatingBlocks(wide, 100);
  EXPECT_EQ(wide[0].Left, 0);
  EXPECT_EQ(wide[0].Top, 0);
}

TEST(TFlowLayout, NearestSideMeasuresSegmentsAndPrefersTheFirstTried) {
  const TRect r{10, 10, 50, 30};
  const TPositionSet all = PositionBit(SideTop) | PositionBit(SideLeft) | PositionBit(SideRight) | PositionBit(SideBottom);
  struct TCase {
    TPoint Point;
    TPositionSet Allowed;
    uint8_t Side;
    double Distance;
  } cases[] = {
      {{30, 5}, all, SideTop, 5},
      {{30, 28}, all, SideBottom, 2},
      {{12, 20}, all, SideLeft, 2},
      {{60, 20}, all, SideRight, 10},
      {{13, 13}, all, SideTop, 3}, // top and left tie: top is tried first
      {{53, 6}, PositionBit(SideLeft) | PositionBit(SideRight), SideRight, 5}, // past the corner
      {{20, 20}, 0, 0, -1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Point.X << "," << c.Point.Y);
    uint8_t side = 99;
    EXPECT_DOUBLE_EQ(NearestSide(r, c.Point, c.Allowed, side), c.Distance);
    EXPECT_EQ(side, c.Side);
  }
}

// Three children stacked vertically in a 100 x 300 container.
std::vector<TDropChild> VerticalChildren() {
  return {{BoundsRect(0, 0, 100, 40)}, {BoundsRect(0, 50, 100, 40)}, {BoundsRect(0, 100, 100, 40)}};
}

TEST(TFlowLayout, DropPositionWhileReordering) {
  struct TCase {
    const char *Name;
    int Dragged;
    TPoint Point;
    int Index;
    uint8_t Side;
    TPoint Marker;
  } cases[] = {
      {"last child just below the first", 2, {50, 44}, 1, SideBottom, {42, 40}},
      {"last child onto the second's top", 2, {50, 52}, 1, SideBottom, {42, 40}},
      {"first child to the bottom of the last", 0, {50, 138}, 2, SideBottom, {42, 140}},
      {"first child onto its own bottom", 0, {50, 39}, 0, SideBottom, {42, 40}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TDropPosition drop = FindDropPosition(VerticalChildren(), TLayout::lVertFlow, c.Point, true, c.Dragged, 100, 300);
    ASSERT_TRUE(drop.Found);
    EXPECT_EQ(drop.Index, c.Index);
    EXPECT_EQ(drop.Side, c.Side);
    EXPECT_EQ(drop.Point, c.Marker);
  }
}

TEST(TFlowLayout, DropPositionOfANewControlAndItsEdges) {
  // Two children side by side; the point halfway between A's right side and
  // B's left side picks A, the earlier one.
  std::vector<TDropChild> row = {{BoundsRect(0, 0, 50, 20)}, {BoundsRect(60, 0, 50, 20)}};
  TDropPosition drop = FindDropPosition(row, TLayout::lHorzFlow, {55, 10}, false, -1, 300, 100);
  ASSERT_TRUE(drop.Found);
  EXPECT_EQ(drop.Side, SideRight);
  EXPECT_EQ(drop.Index, 1);
  EXPECT_EQ(drop.Point, (TPoint{0, 0}));
  // The right side of the last child keeps the last index.
  drop = FindDropPosition(row, TLayout::lFlow, {200, 10}, false, -1, 300, 100);
  EXPECT_EQ(drop.Index, 1);
  EXPECT_EQ(drop.Point, (TPoint{60, 0}));
  // The only child is the dragged control itself, not a candidate.
  std::vector<TDropChild> self = {{BoundsRect(0, 0, 50, 20), false}};
  drop = FindDropPosition(self, TLayout::lFlow, {7, 8}, false, 0, 300, 100);
  EXPECT_FALSE(drop.Found);
  EXPECT_EQ(drop.Index, -1);
  EXPECT_EQ(drop.Point, (TPoint{7, 8}));
}

TEST(TFlowLayout, MoveToListIndexClampsAndKeepsOrder) {
  std::vector<char> list = {'a', 'b', 'c', 'd'};
  MoveToListIndex(list, 0, 99);
  EXPECT_EQ(std::string(list.begin(), list.end()), "bcda");
  MoveToListIndex(list, 3, 1);
  EXPECT_EQ(std::string(list.begin(), list.end()), "bacd");
  MoveToListIndex(list, 2, -1);
  EXPECT_EQ(std::string(list.begin(), list.end()), "bacd");
}

// The committed table's corners are a browser's (tools/designcheck
// floatoracle checks them against headless Chromium).
TEST(FloatingBlocks, FallbackPlacesBlocksWhereTheBrowserDoes) {
  const auto cases = test::ParseFloatingCases(rtl::ReadFileBytes(BRAVEL_TEST_DATA "/FloatingBlocks.txt"));
  ASSERT_GE(cases.size(), 7u);
  for (size_t c = 0; c < cases.size(); ++c) {
    std::vector<TLayoutItem> blocks = cases[c].Blocks;
    ASSERT_EQ(cases[c].Expected.size(), blocks.size()) << "case " << c + 1 << " has no answers";
    LayoutFloatingBlocks(blocks, cases[c].Width);
    for (size_t b = 0; b < blocks.size(); ++b) {
      SCOPED_TRACE("case " + std::to_string(c + 1) + " block " + std::to_string(b + 1));
      EXPECT_EQ(+blocks[b].Left, cases[c].Expected[b].first);
      EXPECT_EQ(+blocks[b].Top, cases[c].Expected[b].second);
    }
  }
}

} // namespace
} // namespace bravel::controls
