// Split positions, pane bounds and splitter moves.
#include "controls/SplitGeometry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// The position is a percentage for smRatio, the first pane's size for smFixArea1 and the second
// pane's for smFixArea2; the result is the first pane's size. Of 300 pixels, 2 percent would be 6
// and becomes 8, and smFixArea1 with 290 comes out as 292, which leaves 8 for the second pane.
TEST(TSplitGeometry, SplitPositionKeepsEightPixelsAtBothEnds) {
  struct TCase {
    TSplitMode Mode;
    int Position, Extent, P;
  } cases[] = {
      {TSplitMode::smRatio, 50, 400, 200},     {TSplitMode::smRatio, 2, 300, 8},
      {TSplitMode::smFixArea2, 1000, 300, 8},  {TSplitMode::smFixArea1, 290, 300, 292},
      {TSplitMode::smFixArea1, 100, 300, 100}, {TSplitMode::smFixArea2, 100, 300, 200},
      {TSplitMode::smRatio, 25, 302, 76}, // 75.5 rounds to the even neighbour
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Mode) << " " << c.Position << " of " << c.Extent);
    EXPECT_EQ(SplitPosition(c.Mode, c.Position, c.Extent, SplitterThickness), c.P);
  }
}

TEST(TSplitGeometry, PanesAndSplitterTileTheArea) {
  const TSplitBounds vertical = LayoutSplitPanes(TSplitDirection::sdVertical, TSplitMode::smRatio, 50, BoundsRect(0, 0, 400, 300), 3);
  EXPECT_EQ(vertical.First, BoundsRect(0, 0, 200, 300));
  EXPECT_EQ(vertical.Second, BoundsRect(200, 0, 200, 300));
  // The splitter lies over the boundary and takes no room from the panes: 3 wide, it starts one
  // pixel before 200.
  EXPECT_EQ(vertical.Splitter, BoundsRect(199, 0, 3, 300));

  const TSplitBounds horizontal = LayoutSplitPanes(TSplitDirection::sdHorizontal, TSplitMode::smFixArea1, 290, BoundsRect(0, 0, 400, 300), 3);
  EXPECT_EQ(horizontal.First, BoundsRect(0, 0, 400, 292));
  EXPECT_EQ(horizontal.Second, BoundsRect(0, 292, 400, 8));
  EXPECT_EQ(horizontal.Splitter, BoundsRect(0, 291, 400, 3));

  // Inside a 2-pixel border all round: the panes start at the inner origin.
  const TSplitBounds bordered = LayoutSplitPanes(TSplitDirection::sdVertical, TSplitMode::smRatio, 50, TRect{2, 2, 402, 302}, 3);
  EXPECT_EQ(bordered.First, BoundsRect(2, 2, 200, 300));
  EXPECT_EQ(bordered.Second, BoundsRect(202, 2, 200, 300));
  EXPECT_EQ(bordered.Second.Right, 402);
}

TEST(TSplitGeometry, SplitterStopsEightPixelsInsideAndPositionFollowsPanes) {
  // A splitter at 199 (3 wide) in 400 dragged far left or far right.
  EXPECT_EQ(199 + ClampSplitterDelta(-1000, 199, 3, 400), 8);
  // The limit on this side holds for the splitter's right edge, 400 - 8 = 392, so its width
  // counts.
  EXPECT_EQ(199 + 3 + ClampSplitterDelta(1000, 199, 3, 400), 392);
  EXPECT_EQ(ClampSplitterDelta(10, 199, 3, 400), 10);
  // The way back from pane sizes to a stored position: 100 of 400 is 25 percent, while the fixed
  // modes return the size of their own pane.
  EXPECT_EQ(PositionFromPanes(TSplitMode::smRatio, 100, 300, 400), 25);
  EXPECT_EQ(PositionFromPanes(TSplitMode::smFixArea1, 100, 300, 400), 100);
  EXPECT_EQ(PositionFromPanes(TSplitMode::smFixArea2, 100, 300, 400), 300);
}

} // namespace
} // namespace bravel::controls
