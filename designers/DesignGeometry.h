// The form designer's geometry, without windows: the arrangement commands
// (align, same size), the limits and the aspect ratio of a handle resize,
// and the smart grid that snaps a moved or resized rectangle to its
// neighbours and says which guide lines show.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/Geometry.h"

namespace bravel::designers {

// Align codes, one per direction (0: no change): 1 left sides, 2 tops,
// 3 centres, 4 right sides, 5 bottoms, 6 space equally, 7 centre in the
// parent's client area.
enum TAlignCode : uint8_t {
  acNone = 0,
  acLeftSides = 1,
  acTops = 2,
  acCentres = 3,
  acRightSides = 4,
  acBottoms = 5,
  acSpaceEqually = 6,
  acCentreInWindow = 7
};

// One control to arrange: its bounds in its parent's client coordinates
// and a key for its parent (controls spaced equally must share it).
struct TArrangeRect {
  controls::TRect Bounds;
  const void *Parent = nullptr;
};

// Aligns the rectangles; the first is the reference. The client size is
// the first one's parent's (for centring). Space equally leaves everything
// in place unless all share the first one's parent; the outermost two keep
// their places.
void AlignRects(std::vector<TArrangeRect> &rects, int horz, int vert, int clientWidth, int clientHeight);

// Size codes: above 0 the new size, -1 unchanged, -2 the smallest of the
// list, -3 the largest, 0 the first one's.
void SameSizeRects(std::vector<controls::TRect> &rects, int widthCode, int heightCode);

// Handle types: 1 top left, 2 top, 3 top right, 4 left, 5 right,
// 6 bottom left, 7 bottom, 8 bottom right.
bool HandleMovesLeft(int handle);
bool HandleMovesRight(int handle);
bool HandleMovesTop(int handle);
bool HandleMovesBottom(int handle);

// The rectangle of a resize through a handle kept at least minWidth by
// minHeight: the dragged edges give way, the others stay.
controls::TRect ApplySizeLimits(int handle, controls::TRect rect, int minWidth, int minHeight);

// The rectangle of a resize keeping ratio = height / width (Ctrl held):
// the height leads for the top and bottom handles and for a corner that
// grew more in height than in width, else the width leads.
controls::TRect KeepAspectRatio(int handle, controls::TRect rect, double ratio, int startWidth, int startHeight);

// A guide line of the smart grid, one pixel wide: an alignment line (kind
// 1, colour AlignmentGuideColor) or a gap marker (kind 2, GapGuideColor);
// kind 0 shows nothing.
struct TGuideLine {
  int Kind = 0;
  controls::TRect Rect{};
};
inline constexpr uint32_t AlignmentGuideColor = 14772545; // $BBGGRR: royal blue
inline constexpr uint32_t GapGuideColor = 14526870;

// The edges of a rectangle the smart grid may move.
enum TSnapEdges : uint8_t { seLeft = 1, seTop = 2, seRight = 4, seBottom = 8, seAll = 15 };

struct TSmartSnap {
  // The rectangle with its movable edges shifted.
  controls::TRect Rect{};
  int Dx = 0, Dy = 0;
  // The line of each axis: X a vertical alignment line or the marker of a
  // gap beside; Y a horizontal line or the marker of a gap above or below.
  TGuideLine X, Y;
};

// Snaps r to the nearest edge of a candidate or of the parent's inner
// area (all in one coordinate system) within threshold: edges align when
// the two do not overlap on the other axis, else a gap of keepAway is kept.
// A strictly nearer offset wins; none within threshold leaves that axis.
// Alignment lines are cut to clip.
TSmartSnap SmartSnap(const controls::TRect &r, const std::vector<controls::TRect> &candidates,
                     const controls::TRect *parent, int threshold, int keepAway, uint8_t edges,
                     const controls::TRect &clip);

} // namespace bravel::designers
