// Schema diagram geometry.
#include "dbdesign/SchemaGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bravel::dbdesign {

// Left and top are tested separately, so a box that shares only one coordinate with the candidate
// still blocks it. With boxes at (20, 10) and (40, 300) the first two candidates fail and the
// result is (60, 50).
TSchemaPoint CascadePosition(const std::vector<TBoxBounds> &boxes) {
  TSchemaPoint candidate{20, 10};
  auto collides = [&] {
    return std::any_of(boxes.begin(), boxes.end(), [&](const TBoxBounds &box) {
      return std::abs(box.Left - candidate.X) <= 1 || std::abs(box.Top - candidate.Y) <= 1;
    });
  };
  // Each step moves past one more box, so this ends.
  for (size_t steps = 0; steps <= boxes.size() * 200 + 1 && collides(); ++steps) {
    candidate.X += 20;
    candidate.Y += 20;
  }
  return candidate;
}

// Top and bottom are clamped separately, so a row wholly out of view shrinks to a line of no
// height. For a box at top 100 and 100 high, row 10 with topIndex 0 spans 280 to 296 and both ends
// become 195; row 0 with topIndex 5 spans 40 to 56 and both become 120.
TSchemaRect LinkRowRect(const TBoxBounds &box, int index, int topIndex) {
  TSchemaRect rect;
  rect.Top = box.Top + BoxListTop + (index - topIndex) * BoxRowHeight;
  rect.Bottom = rect.Top + BoxRowHeight;
  // A row scrolled out of the list attaches near the edge it left by.
  auto clamp = [&](int &y) {
    if (y > box.Bottom())
      y = box.Bottom() - 5;
    if (y < box.Top)
      y = box.Top + 20;
  };
  clamp(rect.Bottom);
  clamp(rect.Top);
  rect.Left = box.Left;
  rect.Right = box.Right();
  return rect;
}

// The link joins the facing sides when one row lies wholly left of the other. Boxes that overlap
// or touch horizontally get both ends on their left edges.
TLinkPoints LinkPoints(const TBoxBounds &primaryBox, const TSchemaRect &primaryRow, const TBoxBounds &relatedBox,
                       const TSchemaRect &relatedRow) {
  auto middle = [](const TSchemaRect &rect) { return (rect.Top + rect.Bottom + 3) / 2; };
  TSchemaPoint start, end;
  if (primaryRow.Right < relatedRow.Left) {
    start = {primaryRow.Right, middle(primaryRow)};
    end = {relatedRow.Left, middle(relatedRow)};
  } else if (relatedRow.Right < primaryRow.Left) {
    start = {primaryRow.Left, middle(primaryRow)};
    end = {relatedRow.Right, middle(relatedRow)};
  } else {
    start = {primaryRow.Left, middle(primaryRow)};
    end = {relatedRow.Left, middle(relatedRow)};
  }
  // Each end sits on its box's left or right edge, so an X beyond Left means the right edge and
  // the bend goes outward. For boxes spanning 20 to 120 and 200 to 300, the X values run 120, 132,
  // 188, 200.
  TSchemaPoint bend1{start.X > primaryBox.Left ? start.X + 12 : start.X - 12, start.Y};
  TSchemaPoint bend2{end.X > relatedBox.Left ? end.X + 12 : end.X - 12, end.Y};
  return {start, bend1, bend2, end};
}

// Equal end points must be handled first, since the projection below divides by the squared length
// of the segment.
double SegmentDistance(TSchemaPoint point, TSchemaPoint a, TSchemaPoint b) {
  const double px = point.X, py = point.Y;
  if (a.X == b.X && a.Y == b.Y)
    return std::hypot(px - a.X, py - a.Y);
  if (a.X == b.X && py >= std::min(a.Y, b.Y) && py <= std::max(a.Y, b.Y))
    return std::fabs(px - a.X);
  if (a.Y == b.Y && px >= std::min(a.X, b.X) && px <= std::max(a.X, b.X))
    return std::fabs(py - a.Y);
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  // t is the place of the projection along the segment, 0 at a and 1 at b. For (0, 0) to (10, 0)
  // and the point (13, 4), t is 1.3, so the distance is taken to b and is 5.
  const double t = ((px - a.X) * dx + (py - a.Y) * dy) / (dx * dx + dy * dy);
  if (t < 0)
    return std::hypot(px - a.X, py - a.Y);
  if (t > 1)
    return std::hypot(px - b.X, py - b.Y);
  return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

bool LinkHit(const TLinkPoints &points, int x, int y) {
  for (size_t i = 0; i + 1 < points.size(); ++i)
    if (SegmentDistance({x, y}, points[i], points[i + 1]) < 3)
      return true;
  return false;
}

TSchemaRect LinkArea(const TLinkPoints &points) {
  // Starting from the first point rather than from zeros keeps the origin out of the area.
  TSchemaRect rect{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TSchemaPoint &point : points) {
    rect.Left = std::min(rect.Left, point.X);
    rect.Top = std::min(rect.Top, point.Y);
    rect.Right = std::max(rect.Right, point.X);
    rect.Bottom = std::max(rect.Bottom, point.Y);
  }
  return {rect.Left - 12, rect.Top - 12, rect.Right + 12, rect.Bottom + 12};
}

// The order of the tests decides where zones overlap: corners (10 pixels) before edges (5 pixels),
// and the title last. In a box of 100 by 100, (8, 8) gives 2, (50, 4) gives 1, (50, 12) gives 8
// and (8, 50) gives -1.
int GrabZone(int x, int y, int width, int height) {
  if (x < 0 || y < 0 || x > width || y > height)
    return -1;
  if (x <= 10 && y <= 10)
    return 2;
  if (x <= 10 && y >= height - 10)
    return 7;
  if (x >= width - 10 && y <= 10)
    return 4;
  if (x >= width - 10 && y >= height - 10)
    return 6;
  if (y <= 5)
    return 1;
  if (y >= height - 5)
    return 5;
  if (x >= width - 5)
    return 3;
  if (x <= 5)
    return 0;
  if (y <= 20)
    return 8;
  return -1;
}

// A corner zone sets two of the edge flags, so its drag is handled as two independent edge drags.
// The title zone returns early and keeps the size.
TBoxBounds TrackBounds(const TBoxBounds &bounds, int zone, int dx, int dy) {
  TBoxBounds result = bounds;
  const int right = bounds.Right(), bottom = bounds.Bottom();
  const bool leftEdge = zone == 0 || zone == 2 || zone == 7;
  const bool rightEdge = zone == 3 || zone == 4 || zone == 6;
  const bool topEdge = zone == 1 || zone == 2 || zone == 4;
  const bool bottomEdge = zone == 5 || zone == 6 || zone == 7;
  if (zone == 8) {
    result.Left = std::max(0, bounds.Left + dx);
    result.Top = std::max(0, bounds.Top + dy);
    return result;
  }
  // A moved edge stops where the box would get too small, the opposite
  // edge staying where it is.
  if (leftEdge) {
    // The width is derived from the new left so that the right edge stays put. With left 100 and
    // width 100, a dx of 70 stops at left 140 and width 60, and a dx of -130 stops at left 0 and
    // width 200.
    result.Left = std::max(0, std::min(bounds.Left + dx, right - BoxMinWidth));
    result.Width = right - result.Left;
  }
  if (rightEdge)
    result.Width = std::max(BoxMinWidth, bounds.Width + dx);
  if (topEdge) {
    result.Top = std::max(0, std::min(bounds.Top + dy, bottom - BoxMinHeight));
    result.Height = bottom - result.Top;
  }
  if (bottomEdge)
    result.Height = std::max(BoxMinHeight, bounds.Height + dy);
  return result;
}

} // namespace bravel::dbdesign
