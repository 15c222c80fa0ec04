// Handle squares, the smart tag, the move handle and handle hit testing.
#include "controls/Handles.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Pins the handle geometry of a selected control as exact pixel rectangles, then checks the
// selection area and the hit test built on the same positions. The first test asks for one
// position at a time; the others pass a set, where 0x1FE covers 1 to 8 and the smart tag joins as
// 10.
TEST(THandles, SquaresAroundBoundsByPositionAndStyle) {
  const TRect bounds{100, 50, 200, 90};
  struct TCase {
    uint8_t Position, Style;
    bool MoveHandle;
    TRect Rect;
  } cases[] = {
      {1, 0, false, {96, 46, 104, 54}},   {2, 0, false, {146, 47, 154, 55}},  {3, 0, false, {196, 46, 204, 54}},
      {4, 0, false, {97, 66, 105, 74}},   {5, 0, false, {196, 66, 204, 74}},  {6, 0, false, {96, 86, 104, 94}},
      {7, 0, false, {146, 86, 154, 94}},  {8, 0, false, {196, 86, 204, 94}},  {1, 1, false, {97, 47, 105, 55}},
      {3, 2, false, {196, 47, 204, 55}},  {6, 1, false, {97, 86, 105, 94}},   {10, 0, false, {183, 44, 193, 54}},
      {9, 0, false, {}},                  {9, 0, true, {107, 43, 121, 57}},   {0, 0, true, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << int(c.Position) << " style " << int(c.Style));
    EXPECT_EQ(HandleRect(bounds, c.Position, c.Style, c.MoveHandle), c.Rect);
  }
  // A container narrower than 7 puts its move handle at its right edge.
  EXPECT_EQ(HandleRect(TRect{10, 10, 14, 30}, 9, 0, true).Left, 14);
}

TEST(THandles, SelectionAreaHoldsSmartTagAndMoveHandle) {
  const TRect bounds{100, 50, 200, 90};
  EXPECT_EQ(SelectionRect(bounds, 0x1FE, 0, false), (TRect{96, 46, 204, 94}));
  EXPECT_EQ(SelectionRect(bounds, 0x1FE | PositionBit(10), 0, false), (TRect{96, 44, 204, 94}));
  // The move handle comes in through the flag, not the set: its top, 50 - 7 = 43, lies above the
  // squares' 46.
  EXPECT_EQ(SelectionRect(bounds, 0x1FE, 0, true), (TRect{96, 43, 204, 94}));
}

TEST(THandles, HandleAtPointTestsSmartTagFirst) {
  // On a narrow control the smart tag overlaps the top handles.
  const TRect narrow{100, 50, 120, 90};
  const TPositionSet all = 0x1FE | PositionBit(10);
  // Guards the premise: square 2 spans x 106 to 114 and the tag 103 to 113, so 107 lies in both.
  ASSERT_TRUE(RectContains(HandleRect(narrow, 2, 0, false), TPoint{107, 50}));
  EXPECT_EQ(HandleAtPoint(narrow, {107, 50}, all, 0, false), 10);
  EXPECT_EQ(HandleAtPoint(narrow, {107, 50}, 0x1FE, 0, false), 2);
  EXPECT_EQ(HandleAtPoint(narrow, {119, 89}, all, 0, false), 8);
  EXPECT_EQ(HandleAtPoint(narrow, {110, 70}, all, 0, false), 0);
  // Square 8 is under the point, but a position left out of the set is not hit.
  EXPECT_EQ(HandleAtPoint(narrow, {119, 89}, PositionBit(1), 0, false), 0);
}

} // namespace
} // namespace bravel::controls
