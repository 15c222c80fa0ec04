// Geometry of selection handles as pure functions: handle squares, the
// smart tag, the move handle of containers, the selection area and the
// handle under a point.
#pragma once

#include "controls/Geometry.h"
#include "controls/LayoutTypes.h"

namespace bravel::controls {

// Handle positions: corners and sides 1 to 8, move handle 9, smart tag 10.
inline constexpr uint8_t HandleMove = 9;
inline constexpr uint8_t HandleSmartTag = 10;
inline constexpr int HandleSize = 8;
inline constexpr int SmartTagSize = 10;
inline constexpr int MoveHandleSize = 14;
// HandleStyle that draws no handles.
inline constexpr uint8_t HandleStyleNone = 3;

// The square of a handle position around bounds: 8 x 8 for 1 to 8, placed by
// the handle style; 10 x 10 for the smart tag; 14 x 14 for the move handle
// when drawsMoveHandle (containers), else empty; empty for 0 and others.
TRect HandleRect(const TRect &bounds, uint8_t position, uint8_t handleStyle, bool drawsMoveHandle);

// The area repainted for a selection: bounds grown by 4, with the smart tag
// when it is among positions and the move handle when drawsMoveHandle.
TRect SelectionRect(const TRect &bounds, TPositionSet positions, uint8_t handleStyle, bool drawsMoveHandle);

// The handle position under point, 0 for none: the smart tag first, then 1
// to 9 in order, each only when among positions.
uint8_t HandleAtPoint(const TRect &bounds, TPoint point, TPositionSet positions, uint8_t handleStyle,
                      bool drawsMoveHandle);

} // namespace bravel::controls
