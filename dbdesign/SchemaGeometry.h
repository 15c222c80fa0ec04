// The geometry of a schema diagram: where a new box goes, the rectangle a
// link attaches to, the three segments of a link, its hit test and bounds,
// the grab zones of a box and what a drag of one does to its bounds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bravel::dbdesign {

struct TSchemaPoint {
  int X = 0, Y = 0;
  bool operator==(const TSchemaPoint &) const = default;
};

struct TSchemaRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TSchemaRect &) const = default;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// A box's bounds as left, top, width and height.
struct TBoxBounds {
  int Left = 0, Top = 0, Width = 100, Height = 100;
  bool operator==(const TBoxBounds &) const = default;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
};

// The inner list of a box: its rows start this far down, each this high.
inline constexpr int BoxListLeft = 4;
inline constexpr int BoxListTop = 20;
inline constexpr int BoxRowHeight = 16;
inline constexpr int BoxMinWidth = 60;
inline constexpr int BoxMinHeight = 40;

// The place of a new box: from (20, 10), moved by (20, 20) while a box's
// left or top lies within a pixel of the candidate.
TSchemaPoint CascadePosition(const std::vector<TBoxBounds> &boxes);

// The rectangle a link attaches to for the row at index (in the box's list,
// whose top index is topIndex): the row's rectangle clamped into the box
// (below the bottom edge: edge - 5; then above the top edge: edge + 20),
// as wide as the box.
TSchemaRect LinkRowRect(const TBoxBounds &box, int index, int topIndex);

// Start, first bend, second bend and end of a link between the two row
// rectangles of the primary and the related box.
using TLinkPoints = std::array<TSchemaPoint, 4>;
TLinkPoints LinkPoints(const TBoxBounds &primaryBox, const TSchemaRect &primaryRow, const TBoxBounds &relatedBox,
                       const TSchemaRect &relatedRow);

// The distance of a point to a segment: perpendicular when the projection
// falls inside it, else to the nearer end.
double SegmentDistance(TSchemaPoint point, TSchemaPoint a, TSchemaPoint b);
// Within 3 pixels (less than 3) of any of the three segments.
bool LinkHit(const TLinkPoints &points, int x, int y);
// The smallest rectangle holding the points, 12 pixels bigger every side.
TSchemaRect LinkArea(const TLinkPoints &points);

// The part of a box grabbed at (x, y) of the box: 0 left, 1 top, 2 top-left,
// 3 right, 4 top-right, 5 bottom, 6 bottom-right, 7 bottom-left, 8 the
// title (moves the box); -1 none.
int GrabZone(int x, int y, int width, int height);
// The bounds after the cursor moved by (dx, dy) while zone is held, with
// left and top not below 0 and the size not below 60 by 40.
TBoxBounds TrackBounds(const TBoxBounds &bounds, int zone, int dx, int dy);

} // namespace bravel::dbdesign
