// Split positions and pane bounds.
#include "controls/SplitGeometry.h"

#include <cmath>

namespace bravel::controls {

// Pure arithmetic that turns a stored split position into pixel rectangles and back.
// LayoutSplitPanes takes the seam from SplitPosition and cuts the inner rectangle there;
// PositionFromPanes goes the other way once panes have been resized, and ClampSplitterDelta limits
// a move before it is applied. Nothing is remembered between calls, so the caller stores the
// position.
int SplitPosition(TSplitMode mode, int position, int extent, int splitterThickness) {
  int p = 0;
  switch (mode) {
  case TSplitMode::smRatio:
    p = int(std::nearbyint(double(position) * extent / 100));
    break;
  case TSplitMode::smFixArea1:
    p = position;
    break;
  case TSplitMode::smFixArea2:
    p = extent - position;
    break;
  }
  if (p < MinimumPaneExtent)
    p = MinimumPaneExtent;
  if (p + splitterThickness > extent - MinimumPaneExtent)
    p = extent - MinimumPaneExtent;
  return p;
}

TSplitBounds LayoutSplitPanes(TSplitDirection direction, TSplitMode mode, int position, const TRect &inner,
                              int splitterThickness) {
  const int c = inner.Left;
  const int d = inner.Top;
  TSplitBounds bounds{};
  if (direction == TSplitDirection::sdVertical) {
    const int e = RectWidth(inner);
    const int f = RectHeight(inner);
    const int p = SplitPosition(mode, position, e, splitterThickness);
    bounds.First = BoundsRect(c, d, p, f);
    bounds.Second = BoundsRect(c + p, d, e - p, f);
    // With inner 200 wide from 0 and smRatio at 50, p is 100: the panes meet at 100 and the bar
    // covers 99 to 102.
    bounds.Splitter = BoundsRect(c + p - 1, d, SplitterThickness, f);
  } else if (direction == TSplitDirection::sdHorizontal) {
    const int e = RectHeight(inner);
    const int f = RectWidth(inner);
    const int p = SplitPosition(mode, position, e, splitterThickness);
    bounds.First = BoundsRect(c, d, f, p);
    bounds.Second = BoundsRect(c, d + p, f, e - p);
    bounds.Splitter = BoundsRect(c, d + p - 1, f, SplitterThickness);
  }
  return bounds;
}

int PositionFromPanes(TSplitMode mode, int firstExtent, int secondExtent, int containerExtent) {
  switch (mode) {
  case TSplitMode::smRatio:
    // Rounding makes this an approximate inverse: 51 percent of 50 is 25.5, laid out as 26, which
    // reads back as 52. The fallback of 50 avoids dividing by zero.
    return containerExtent > 0 ? int(std::nearbyint(double(firstExtent) * 100 / containerExtent)) : 50;
  case TSplitMode::smFixArea1:
    return firstExtent;
  case TSplitMode::smFixArea2:
    return secondExtent;
  }
  return 0;
}

int ClampSplitterDelta(int delta, int s, int t, int extent) {
  if (s + delta < MinimumPaneExtent)
    delta = MinimumPaneExtent - s;
  // With s 99, t 3 and extent 200, a delta of 150 becomes 90 and the bar ends at 192.
  if (s + t + delta > extent - MinimumPaneExtent)
    delta = extent - t - MinimumPaneExtent - s;
  return delta;
}

} // namespace bravel::controls
