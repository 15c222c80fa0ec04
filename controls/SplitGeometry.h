// Geometry of split containers as pure functions: the split position and
// the bounds of the two panes and the splitter bar.
#pragma once

#include "controls/Geometry.h"
#include "controls/LayoutTypes.h"

namespace bravel::controls {

// The splitter bar is this thick and straddles the seam, one pixel over the
// first pane.
inline constexpr int SplitterThickness = 3;
// Neither pane gets narrower than this.
inline constexpr int MinimumPaneExtent = 8;

// The first pane's extent along the split: the mode's value (a percentage of
// extent for smRatio, the first pane for smFixArea1, the second pane for
// smFixArea2), kept at least 8 from the near edge and, with the splitter,
// 8 from the far edge.
int SplitPosition(TSplitMode mode, int position, int extent, int splitterThickness);

struct TSplitBounds {
  TRect First;
  TRect Second;
  TRect Splitter;
};

// The two panes and the splitter tiling the area inside a border: inner is
// the container's client rectangle less its border (origin included).
TSplitBounds LayoutSplitPanes(TSplitDirection direction, TSplitMode mode, int position, const TRect &inner,
                              int splitterThickness);

// The position a mode stores for panes of these extents: the first pane's
// share of the container in percent for smRatio, else the fixed pane's extent.
int PositionFromPanes(TSplitMode mode, int firstExtent, int secondExtent, int containerExtent);

// The splitter's move along the split axis kept 8 pixels inside both ends of
// the container: s is its current near edge, t its thickness, extent the
// container's.
int ClampSplitterDelta(int delta, int s, int t, int extent);

} // namespace bravel::controls
