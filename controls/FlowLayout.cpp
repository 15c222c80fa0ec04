// Stacks, floating blocks, nearest sides and drop positions.
#include "controls/FlowLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bravel::controls {

// Margins of 10 and 4 leave 10, -5 and -3 leave -5, and 10 and -4 leave 6. Zero counts as not
// negative.
int CollapsedGap(int bottomMargin, int topMargin) {
  if (bottomMargin < 0 && topMargin < 0)
    return std::min(bottomMargin, topMargin);
  if (bottomMargin < 0 || topMargin < 0)
    return bottomMargin + topMargin;
  return std::max(bottomMargin, topMargin);
}

void LayoutHorzStack(std::span<TLayoutItem> items, const TRect &area) {
  int x = area.Left;
  for (TLayoutItem &item : items) {
    if (!item.Visible)
      continue;
    // Neighbouring margins are not collapsed here: a right margin of 5 before a left margin of 3
    // leaves 8.
    x += item.MarginLeft;
    item.Left = x;
    x += item.Width + item.MarginRight;
    item.Top = area.Top + item.MarginTop;
    // Other placements keep their height and sit at the top margin. The clamp keeps the height
    // from going negative when the margins exceed the area.
    if (item.VerticalPlacement == uint8_t(TVerticalPlacement::vpJustify))
      item.Height = std::max(0, RectHeight(area) - item.MarginTop - item.MarginBottom);
  }
}

void LayoutVertStack(std::span<TLayoutItem> items, const TRect &area) {
  // Gives the index of the first visible record at or after from, or items.size() when there is
  // none.
  auto nextVisible = [&](size_t from) {
    while (from < items.size() && !items[from].Visible)
      ++from;
    return from;
  };
  size_t i = nextVisible(0);
  if (i == items.size())
    return;
  // The first top margin counts in full, as there is no margin above it to collapse with.
  int y = area.Top + items[i].MarginTop;
  while (i < items.size()) {
    TLayoutItem &item = items[i];
    const size_t next = nextVisible(i + 1);
    item.Top = y;
    item.Left = area.Left + item.MarginLeft;
    if (item.HorizontalPlacement == uint8_t(THorizontalPlacement::hpJustify))
      item.Width = std::max(0, RectWidth(area) - item.MarginLeft - item.MarginRight);
    // Hidden records are passed over, so the margins of the visible neighbours collapse with each
    // other. The gap already contains the next record's top margin: a height of 20 at 0 with
    // margins 10 and 4 puts the next one at 30. A negative gap makes them overlap.
    const int gap = next < items.size() ? CollapsedGap(item.MarginBottom, items[next].MarginTop) : item.MarginBottom;
    y += item.Height + gap;
    i = next;
  }
}

void LayoutFloatingBlocks(std::span<TLayoutItem> items, int width) {
  std::vector<TRect> placed; // margin boxes of the blocks placed so far
  int minTop = std::numeric_limits<int>::min();
  for (TLayoutItem &item : items) {
    if (!item.Visible)
      continue;
    const int outerWidth = item.MarginLeft + item.Width + item.MarginRight;
    const int outerHeight = item.MarginTop + item.Height + item.MarginBottom;
    int y = placed.empty() ? 0 : minTop;
    int x = 0;
    // Tries the row at y: x moves past every earlier box the row touches, and if the block does
    // not fit there, y drops to the nearest bottom among those boxes. In a width of 100, blocks of
    // 60x20, 30x10 and 50x10 land at (0,0), (60,0) and (0,20); the third fails at y 0 and again at
    // y 10.
    for (;;) {
      bool beside = false;
      int nextY = std::numeric_limits<int>::max();
      x = 0;
      for (const TRect &box : placed) {
        // A block without height is tested as a single line at y. The ordinary test would miss a
        // box that starts exactly at y.
        const bool overlaps = outerHeight > 0 ? box.Top < y + outerHeight && box.Bottom > y
                                              : box.Top <= y && y < box.Bottom;
        if (!overlaps)
          continue;
        beside = true;
        x = std::max(x, box.Right);
        nextY = std::min(nextY, box.Bottom);
      }
      // With nothing beside it a block is placed even if it is wider than the area. Both overlap
      // tests need a bottom beyond y, so nextY lies lower on each pass and the search ends.
      if (!beside || x + outerWidth <= width || nextY <= y)
        break;
      y = nextY;
    }
    // The margin box is kept for later blocks, while the record gets the position inside its
    // margins.
    placed.push_back(TRect{x, y, x + outerWidth, y + outerHeight});
    minTop = y;
    item.Left = x + item.MarginLeft;
    item.Top = y + item.MarginTop;
  }
}

namespace {

double PointDistance(TPoint a, int x, int y) { return std::hypot(double(a.X - x), double(a.Y - y)); }

// Treats the side as a segment: straight across while the point lies within its extent, else to
// the nearer corner. For a rectangle 100 by 50 at the origin and the point (110,-10), top and
// right both measure from the corner (100,0), about 14.1.
double DistanceToSide(const TRect &r, TPoint p, uint8_t side) {
  switch (side) {
  case SideTop:
  case SideBottom: {
    const int edge = side == SideTop ? r.Top : r.Bottom;
    if (p.X > r.Left && p.X < r.Right)
      return std::abs(double(p.Y - edge));
    return PointDistance(p, p.X >= r.Right ? r.Right : r.Left, edge);
  }
  default: {
    const int edge = side == SideLeft ? r.Left : r.Right;
    if (p.Y > r.Top && p.Y < r.Bottom)
      return std::abs(double(p.X - edge));
    return PointDistance(p, edge, p.Y >= r.Bottom ? r.Bottom : r.Top);
  }
  }
}

} // namespace

double NearestSide(const TRect &rect, TPoint point, TPositionSet allowedSides, uint8_t &side) {
  side = 0;
  double best = -1;
  for (uint8_t candidate : {SideTop, SideLeft, SideRight, SideBottom}) {
    if (!(allowedSides & PositionBit(candidate)))
      continue;
    const double distance = DistanceToSide(rect, point, candidate);
    // Side 0 means that nothing was taken yet, so the first allowed side is accepted whatever its
    // distance.
    if (side == 0 || distance < best) {
      best = distance;
      side = candidate;
    }
  }
  return best;
}

TDropPosition FindDropPosition(std::span<const TDropChild> children, TLayout layout, TPoint point, bool reordering,
                               int currentIndex, int innerWidth, int innerHeight) {
  TDropPosition result;
  result.Point = point;
  // Only the sides across the flow count; every layout other than lVertFlow is treated as running
  // left to right.
  const TPositionSet allowed = layout == TLayout::lVertFlow ? PositionBit(SideTop) | PositionBit(SideBottom)
                                                           : PositionBit(SideLeft) | PositionBit(SideRight);
  double bestDistance = 1.7e308;
  int best = -1;
  uint8_t bestSide = SideLeft;
  for (size_t i = 0; i < children.size(); ++i) {
    if (!children[i].Candidate)
      continue;
    uint8_t side = 0;
    const double distance = NearestSide(children[i].Bounds, point, allowed, side);
    // Two sides are allowed here, so NearestSide does not return its -1, which would beat any real
    // distance. On equal distances the earlier child stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = int(i);
      bestSide = side;
    }
  }
  if (best < 0)
    return result;
  result.Found = true;
  const int last = int(children.size()) - 1;
  if (!reordering) {
    result.Side = bestSide;
    result.Point = TPoint{children[size_t(best)].Bounds.Left, children[size_t(best)].Bounds.Top};
    result.Index = (bestSide == SideRight || bestSide == SideBottom) && best != last ? best + 1 : best;
    return result;
  }
  // Reading "after the previous child" is better than "before this one"
  // unless the previous child ends at the container's far edge.
  if (best > 0) {
    const TRect &previous = children[size_t(best - 1)].Bounds;
    // The 16 is the marker's size. With an inner height of 200, a previous child ending at 180 has
    // room for the marker below it and is used; one ending at 190 has not, and the marker stays
    // above the current child.
    if (bestSide == SideTop && previous.Bottom < innerHeight - 16) {
      --best;
      bestSide = SideBottom;
    } else if (bestSide == SideLeft && previous.Right < innerWidth - 16) {
      --best;
      bestSide = SideRight;
    }
  }
  const TRect &c = children[size_t(best)].Bounds;
  const int width = RectWidth(c);
  const int height = RectHeight(c);
  // The marker lies outside the child, centred along the side: a width of 100 gives an offset of
  // 42.
  switch (bestSide) {
  case SideTop:
    result.Point = TPoint{c.Left + (width - 16) / 2, c.Top - 16};
    break;
  case SideLeft:
    result.Point = TPoint{c.Left - 16, c.Top + (height - 16) / 2};
    break;
  case SideRight:
    result.Point = TPoint{c.Left + width, c.Top + (height - 16) / 2};
    break;
  default:
    result.Point = TPoint{c.Left + (width - 16) / 2, c.Top + height};
    break;
  }
  result.Side = bestSide;
  // The index counts the list after the dragged control was taken out, as MoveToListIndex expects.
  // Control 1 dropped before 4 gets 3, and control 5 before 2 gets 2; control 1 after 4 gets 4,
  // and control 5 after 2 gets 3.
  if (bestSide == SideTop || bestSide == SideLeft)
    result.Index = currentIndex >= best ? best : best - 1;
  else
    result.Index = best >= currentIndex ? best : best + 1;
  return result;
}

} // namespace bravel::controls
