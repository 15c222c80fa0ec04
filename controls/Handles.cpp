// Handle squares, selection area and handle hit testing.
#include "controls/Handles.h"

#include <algorithm>

namespace bravel::controls {

// Places the selection handles of a control and finds the one under a point. HandleRect is the one
// source of positions: SelectionRect joins its squares for the repaint area and HandleAtPoint
// tests the point against the same squares, so drawing and hit testing agree as long as both pass
// the same style and move-handle flag.
TRect HandleRect(const TRect &bounds, uint8_t position, uint8_t handleStyle, bool drawsMoveHandle) {
  const int l = bounds.Left;
  const int t = bounds.Top;
  const int r = bounds.Right;
  const int b = bounds.Bottom;
  const int midX = (l + r - HandleSize) / 2;
  const int midY = (t + b - HandleSize) / 2;
  const bool plain = handleStyle == 0;
  auto square = [](int x, int y) { return BoundsRect(x, y, HandleSize, HandleSize); };
  switch (position) {
  case 1:
    return plain ? square(l - 4, t - 4) : square(l - 3, t - 3);
  case 2:
    return square(midX, t - 3);
  case 3:
    return plain ? square(r - 4, t - 4) : square(r - 4, t - 3);
  case 4:
    return square(l - 3, midY);
  case 5:
    return square(r - 4, midY);
  case 6:
    return plain ? square(l - 4, b - 4) : square(l - 3, b - 4);
  case 7:
    return square(midX, b - 4);
  case 8:
    return square(r - 4, b - 4);
  case HandleMove:
    if (!drawsMoveHandle)
      return TRect{};
    // The move handle starts 7 right of the left edge, but no further than the right edge, so a
    // control 5 wide has it at r.
    return BoundsRect(std::min(l + 7, r), t - 7, MoveHandleSize, MoveHandleSize);
  case HandleSmartTag:
    return BoundsRect(r - 17, t - 6, SmartTagSize, SmartTagSize);
  default:
    return TRect{};
  }
}

TRect SelectionRect(const TRect &bounds, TPositionSet positions, uint8_t handleStyle, bool drawsMoveHandle) {
  // A margin of 4 covers squares 1 to 8, which reach at most 4 beyond an edge: l - 4 on the left,
  // r - 4 + 8 on the right.
  TRect area = InflateRect(bounds, 4, 4);
  if (positions & PositionBit(HandleSmartTag))
    area = UnionRect(area, HandleRect(bounds, HandleSmartTag, handleStyle, drawsMoveHandle));
  if (drawsMoveHandle)
    area = UnionRect(area, HandleRect(bounds, HandleMove, handleStyle, drawsMoveHandle));
  return area;
}

uint8_t HandleAtPoint(const TRect &bounds, TPoint point, TPositionSet positions, uint8_t handleStyle,
                      bool drawsMoveHandle) {
  if ((positions & PositionBit(HandleSmartTag)) &&
      RectContains(HandleRect(bounds, HandleSmartTag, handleStyle, drawsMoveHandle), point))
    return HandleSmartTag;
  // Where squares overlap on a small control the lower number wins, so a sizing handle goes before
  // the move handle.
  for (uint8_t position = 1; position <= HandleMove; ++position)
    if ((positions & PositionBit(position)) && RectContains(HandleRect(bounds, position, handleStyle, drawsMoveHandle), point))
      return position;
  return 0;
}

} // namespace bravel::controls
