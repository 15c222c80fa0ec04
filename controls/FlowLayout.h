// The layout rules of containers with a layout and of drop positions, as pure
// functions over layout records and rectangles: stacks with their collapsed
// gaps, floating blocks, the nearest side of a rectangle, the drop position
// among a container's children and list moves.
#pragma once

#include "controls/Geometry.h"
#include "controls/LayoutTypes.h"

#include <span>
#include <vector>

namespace bravel::controls {

// The gap a bottom margin and the following top margin leave in a vertical
// stack: both negative, the more negative; one negative, their sum; else the
// larger.
int CollapsedGap(int bottomMargin, int topMargin);

// Left to right in record order; margins add up. vpJustify fills the area's
// height less the margins. Invisible records keep their values.
void LayoutHorzStack(std::span<TLayoutItem> items, const TRect &area);
// Top to bottom in record order with collapsed gaps. hpJustify fills the
// area's width less the margins. Invisible records keep their values.
void LayoutVertStack(std::span<TLayoutItem> items, const TRect &area);
// Blocks floating left in record order inside an area of the given width,
// positions relative to its top-left corner: each margin box goes as high as
// it can (never above the previous block's), then as far left as it can,
// without overlapping an earlier margin box and without passing the right
// edge unless nothing is beside it. Used when no flow-layout service runs.
void LayoutFloatingBlocks(std::span<TLayoutItem> items, int width);

// The distance from point to the nearest allowed side of rect (tried top,
// left, right, bottom; the first of equal distances wins), with side set to
// its code; -1 with side 0 when no side is allowed.
double NearestSide(const TRect &rect, TPoint point, TPositionSet allowedSides, uint8_t &side);

// One child of a container, for drop positions.
struct TDropChild {
  TRect Bounds;          // in the container's client coordinates
  bool Candidate = true; // false for shadow copies and, unless reordering, the dragged control
};

struct TDropPosition {
  bool Found = false;
  uint8_t Side = SideLeft;
  // The nearest child's top-left corner; when reordering, where the 16 x 16
  // marker is drawn.
  TPoint Point;
  int Index = -1; // the index the dropped control takes; -1 when none
};

// Where a control dropped at point lands among children. currentIndex is the
// dragged control's index (used when reordering); innerWidth and innerHeight
// are the container's size inside its border. Point is left as given when
// nothing is found.
TDropPosition FindDropPosition(std::span<const TDropChild> children, TLayout layout, TPoint point, bool reordering,
                               int currentIndex, int innerWidth, int innerHeight);

// Moves the item at index from to newIndex (lowered to the last index; nothing
// for a negative one); the others keep their order.
template <class T> void MoveToListIndex(std::vector<T> &list, int from, int newIndex) {
  if (from < 0 || from >= int(list.size()) || newIndex < 0)
    return;
  if (newIndex > int(list.size()) - 1)
    newIndex = int(list.size()) - 1;
  T item = list[size_t(from)];
  list.erase(list.begin() + from);
  list.insert(list.begin() + newIndex, item);
}

} // namespace bravel::controls
