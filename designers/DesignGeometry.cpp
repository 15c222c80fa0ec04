// The form designer's geometry: arrangement, resize limits and the smart
// grid.
#include "designers/DesignGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace bravel::designers {

using controls::RectHeight;
using controls::RectWidth;
using controls::TRect;

namespace {

void MoveTo(TRect &r, int left, int top) {
  // The size is read before r is overwritten.
  const int w = RectWidth(r), h = RectHeight(r);
  r = controls::BoundsRect(left, top, w, h);
}

} // namespace

// Works in three steps: the shift for centring, equal spacing, then one pass that places each
// rectangle on both axes. Spacing is complete before the pass, which leaves an axis with that code
// alone.
void AlignRects(std::vector<TArrangeRect> &rects, int horz, int vert, int clientWidth, int clientHeight) {
  if (rects.empty())
    return;
  int dx = 0, dy = 0;
  // Centring moves the group as one: its bounding box is centred and each rectangle gets the same
  // shift, so their distances stay.
  if (horz == acCentreInWindow || vert == acCentreInWindow) {
    int l = rects[0].Bounds.Left, r = rects[0].Bounds.Right, t = rects[0].Bounds.Top, b = rects[0].Bounds.Bottom;
    for (const TArrangeRect &a : rects) {
      l = std::min(l, a.Bounds.Left);
      r = std::max(r, a.Bounds.Right);
      t = std::min(t, a.Bounds.Top);
      b = std::max(b, a.Bounds.Bottom);
    }
    // The first part is the left edge of the centred box, less l the way to it: a box from 20 to
    // 60 in a client width of 200 gives 80 - 20 = 60 and ends up at 80 to 120.
    dx = (clientWidth + l - r) / 2 - l;
    dy = (clientHeight + t - b) / 2 - t;
  }
  if (horz == acSpaceEqually || vert == acSpaceEqually) {
    const bool oneParent = std::all_of(rects.begin(), rects.end(),
                                       [&rects](const TArrangeRect &a) { return a.Parent == rects[0].Parent; });
    // Returns from the whole command, so an alignment asked for on the other axis is dropped as
    // well.
    if (!oneParent)
      return;
    // A single rectangle would make the divisor count - 1 zero.
    if (rects.size() > 1) {
      const auto space = [&rects](bool horizontal) {
        // Sorts indices, not the rectangles, because rects[0] must stay the reference and the
        // caller's order must hold. Equal positions keep their list order.
        std::vector<size_t> order(rects.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
          return horizontal ? rects[a].Bounds.Left < rects[b].Bounds.Left : rects[a].Bounds.Top < rects[b].Bounds.Top;
        });
        const auto pos = [&](size_t i) { return horizontal ? rects[i].Bounds.Left : rects[i].Bounds.Top; };
        const auto size = [&](size_t i) {
          return horizontal ? RectWidth(rects[i].Bounds) : RectHeight(rects[i].Bounds);
        };
        int inner = 0;
        for (size_t k = 1; k + 1 < order.size(); ++k)
          inner += size(order[k]);
        const int count = int(order.size());
        // The room between the outermost two, less the sizes of those in between, shared by the
        // gaps. With widths 10 and 20 and a last one at 100, the first at 0: (100 - 0 - 10 - 20) /
        // 2 = 35, so the middle one goes to 45. Overlapping controls give a negative gap. What the
        // division leaves over ends up in the last gap, as the last rectangle is not moved.
        const int gap = ((pos(order.back()) - pos(order.front()) - size(order.front())) - inner) / (count - 1);
        int at = pos(order.front());
        for (size_t k = 0; k < order.size(); ++k) {
          TRect &b = rects[order[k]].Bounds;
          // The outermost two keep their places.
          if (k + 1 < order.size()) {
            if (horizontal)
              MoveTo(b, at, b.Top);
            else
              MoveTo(b, b.Left, at);
          }
          at += size(order[k]) + gap;
        }
      };
      if (horz == acSpaceEqually)
        space(true);
      if (vert == acSpaceEqually)
        space(false);
    }
  }
  const TRect ref = rects[0].Bounds;
  // The reference passes through here too; aligned with itself it stays, and only centring in the
  // window moves it.
  for (TArrangeRect &a : rects) {
    TRect &b = a.Bounds;
    const int w = RectWidth(b), h = RectHeight(b);
    int left = b.Left, top = b.Top;
    // A code meant for the other direction, such as acTops here, falls to the default and changes
    // nothing.
    switch (horz) {
    case acLeftSides:
      left = ref.Left;
      break;
    case acCentres:
      // A width of 20 against a reference from 10 to 50 starts at 10 + (40 - 20) / 2 = 20; a wider
      // control gets a negative share and sticks out on both sides.
      left = ref.Left + (RectWidth(ref) - w) / 2;
      break;
    case acRightSides:
      left = ref.Left + RectWidth(ref) - w;
      break;
    case acCentreInWindow:
      left += dx;
      break;
    default:
      break;
    }
    switch (vert) {
    case acTops:
      top = ref.Top;
      break;
    case acCentres:
      top = ref.Top + (RectHeight(ref) - h) / 2;
      break;
    case acBottoms:
      top = ref.Top + RectHeight(ref) - h;
      break;
    case acCentreInWindow:
      top += dy;
      break;
    default:
      break;
    }
    MoveTo(b, left, top);
  }
}

void SameSizeRects(std::vector<TRect> &rects, int widthCode, int heightCode) {
  if (rects.empty())
    return;
  const auto target = [&rects](int code, bool width) {
    const auto size = [width](const TRect &r) { return width ? RectWidth(r) : RectHeight(r); };
    // Starts from the first one's size, which is the answer for code 0 and the first value to
    // compare for -2 and -3. For -1 the result is not used.
    int value = code > 0 ? code : size(rects[0]);
    if (code == -3)
      for (const TRect &r : rects)
        value = std::max(value, size(r));
    if (code == -2)
      for (const TRect &r : rects)
        value = std::min(value, size(r));
    return value;
  };
  // With nothing to compare to, a size above 0 is the one kind of code that has an effect.
  if (rects.size() == 1) {
    TRect &r = rects[0];
    if (widthCode > 0)
      r.Right = r.Left + widthCode;
    if (heightCode > 0)
      r.Bottom = r.Top + heightCode;
    return;
  }
  // Both targets are found before any rectangle changes, so the smallest and largest are those of
  // the sizes passed in. Left and top edges stay in place.
  const int w = target(widthCode, true), h = target(heightCode, false);
  for (TRect &r : rects) {
    if (widthCode != -1)
      r.Right = r.Left + w;
    if (heightCode != -1)
      r.Bottom = r.Top + h;
  }
}

// A corner answers yes to one horizontal and one vertical test (1 moves left and top), a middle
// handle to one test. The limits below rely on this to touch the dragged edges alone.
bool HandleMovesLeft(int handle) { return handle == 1 || handle == 4 || handle == 6; }
bool HandleMovesRight(int handle) { return handle == 3 || handle == 5 || handle == 8; }
bool HandleMovesTop(int handle) { return handle >= 1 && handle <= 3; }
bool HandleMovesBottom(int handle) { return handle >= 6 && handle <= 8; }

TRect ApplySizeLimits(int handle, TRect r, int minWidth, int minHeight) {
  // Also brings back an edge dragged past its opposite: Left 130 with Right 100 and a minimum of
  // 20 becomes 80.
  if (HandleMovesLeft(handle))
    r.Left = std::min(r.Right - minWidth, r.Left);
  if (HandleMovesRight(handle))
    r.Right = std::max(r.Left + minWidth, r.Right);
  if (HandleMovesTop(handle))
    r.Top = std::min(r.Bottom - minHeight, r.Top);
  if (HandleMovesBottom(handle))
    r.Bottom = std::max(r.Top + minHeight, r.Bottom);
  return r;
}

TRect KeepAspectRatio(int handle, TRect r, double ratio, int startWidth, int startHeight) {
  if (ratio <= 0)
    return r;
  // Taken before the swaps, so a drag past the opposite edge counts as a negative size: from 100
  // to -10 is a change of -110, and that decides which side leads at a corner.
  const int dx = RectWidth(r) - startWidth, dy = RectHeight(r) - startHeight;
  // Puts the edges in order, as the sizes computed below must be positive.
  if (r.Left > r.Right)
    std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom)
    std::swap(r.Top, r.Bottom);
  const bool corner = handle == 1 || handle == 3 || handle == 6 || handle == 8;
  if (handle == 2 || handle == 7 || (corner && std::abs(dy) > std::abs(dx))) {
    // The height leads: height 60 at ratio 0.5 gives width 120. The left edge gives way for
    // handles 1, 2 and 6, the right edge for the others.
    const int width = int(std::lround(RectHeight(r) / ratio));
    if (handle == 1 || handle == 2 || handle == 6)
      r.Left = r.Right - width;
    else
      r.Right = r.Left + width;
  } else {
    // The width leads, also for a corner whose two changes are equal: width 120 at ratio 0.5 gives
    // height 60.
    const int height = int(std::lround(RectWidth(r) * ratio));
    if (handle == 1 || handle == 4 || handle == 6)
      r.Top = r.Bottom - height;
    else
      r.Bottom = r.Top + height;
  }
  return r;
}

namespace {

// What won an axis: the offset, whether it aligns or keeps a gap, and with
// what (the candidate's rectangle, the aligned coordinate).
struct TAxisWin {
  int Offset = 0;
  // Stays 0 while no offer has won, and then no guide line shows.
  int Kind = 0; // 1 alignment, 2 gap
  TRect Other{};
  int At = 0;     // the aligned coordinate (alignment)
  bool Before = false; // gap: r lies before (left of / above) the other
  // The gap is to the inner side of the parent's edge, which changes the two edges the marker runs
  // between.
  bool Parent = false;
};

void Offer(TAxisWin &best, int &bestAbs, int offset, int kind, const TRect &other, int at, bool before, bool parent) {
  // bestAbs starts at the threshold, so with a threshold of 8 an offset of 8 is refused and -5
  // wins; a later 5 is refused too, as a tie goes to the earlier offer.
  if (std::abs(offset) >= bestAbs)
    return;
  bestAbs = std::abs(offset);
  best = TAxisWin{offset, kind, other, at, before, parent};
}

// Ranges that merely touch, as 0 to 10 and 10 to 20, do not overlap, so such rectangles align
// instead of keeping a gap.
bool OverlapOpen(int a1, int a2, int b1, int b2) { return a1 < b2 && b1 < a2; }

} // namespace

// The axes are settled separately, each with its own best offer. All offsets are measured from r
// as passed in, and the edges are shifted after the last offer, so the order of candidates matters
// for ties alone.
TSmartSnap SmartSnap(const TRect &r, const std::vector<TRect> &candidates, const TRect *parent, int threshold,
                     int keepAway, uint8_t edges, const TRect &clip) {
  TSmartSnap result;
  result.Rect = r;
  TAxisWin bestX, bestY;
  int absX = threshold, absY = threshold;
  const int k = keepAway;
  const bool l = edges & seLeft, t = edges & seTop, rt = edges & seRight, b = edges & seBottom;
  for (const TRect &o : candidates) {
    // Without a common height the two can't collide, so like edges align: r from 103 to 153 and o
    // from 100 to 200 offer -3 for the left edges and 47 for the right.
    if (!OverlapOpen(r.Top, r.Bottom, o.Top, o.Bottom)) {
      if (l)
        Offer(bestX, absX, o.Left - r.Left, 1, o, o.Left, false, false);
      if (rt)
        Offer(bestX, absX, o.Right - r.Right, 1, o, o.Right, false, false);
    } else if (r.Left + r.Right < o.Left + o.Right) {
      // The doubled centres say on which side r lies. To the left, r.Right goes to keepAway before
      // o.Left: 90 against 100 with 8 is +2, so 92. To the right, r.Left goes to keepAway behind
      // o.Right: 205 against 200 is +3, so 208.
      if (rt)
        Offer(bestX, absX, o.Left - r.Right - k, 2, o, 0, true, false);
    } else if (l)
      Offer(bestX, absX, -(r.Left - o.Right - k), 2, o, 0, false, false);
    // The same rules for the vertical axis, with a common width deciding between alignment and
    // gap.
    if (!OverlapOpen(r.Left, r.Right, o.Left, o.Right)) {
      if (t)
        Offer(bestY, absY, o.Top - r.Top, 1, o, o.Top, false, false);
      if (b)
        Offer(bestY, absY, o.Bottom - r.Bottom, 1, o, o.Bottom, false, false);
    } else if (r.Top + r.Bottom < o.Top + o.Bottom) {
      if (b)
        Offer(bestY, absY, o.Top - r.Bottom - k, 2, o, 0, true, false);
    } else if (t)
      Offer(bestY, absY, -(r.Top - o.Bottom - k), 2, o, 0, false, false);
  }
  // Offered after the candidates, so a neighbour wins a tie with the parent. The edge stops
  // keepAway inside: r.Right 390 in a parent ending at 400 with 8 gets +2.
  if (parent) {
    const TRect &p = *parent;
    if (rt)
      Offer(bestX, absX, p.Right - k - r.Right, 2, p, 0, true, true);
    if (l)
      Offer(bestX, absX, p.Left + k - r.Left, 2, p, 0, false, true);
    if (b)
      Offer(bestY, absY, p.Bottom - k - r.Bottom, 2, p, 0, true, true);
    if (t)
      Offer(bestY, absY, p.Top + k - r.Top, 2, p, 0, false, true);
  }
  result.Dx = bestX.Kind ? bestX.Offset : 0;
  result.Dy = bestY.Kind ? bestY.Offset : 0;
  // With both edges of an axis movable the rectangle moves and keeps its size; with one it is
  // resized, the other edge staying put.
  TRect &s = result.Rect;
  if (l)
    s.Left += result.Dx;
  if (rt)
    s.Right += result.Dx;
  if (t)
    s.Top += result.Dy;
  if (b)
    s.Bottom += result.Dy;
  // Used for alignment lines; gap markers are not cut.
  const auto cut = [&clip](TRect line) {
    line.Left = std::max(line.Left, clip.Left);
    line.Top = std::max(line.Top, clip.Top);
    line.Right = std::min(line.Right, clip.Right);
    line.Bottom = std::min(line.Bottom, clip.Bottom);
    return line;
  };
  if (bestX.Kind == 1) {
    result.X.Kind = 1;
    // Runs over both rectangles, from the higher top to the lower bottom, after the shift on both
    // axes: At 100, s from 10 to 30 and the other from 50 to 90 give a line at 100 from 10 to 90.
    result.X.Rect = cut({bestX.At, std::min(s.Top, bestX.Other.Top), bestX.At + 1, std::max(s.Bottom, bestX.Other.Bottom)});
  } else if (bestX.Kind == 2) {
    const TRect &o = bestX.Other;
    // The marker lies in the middle of the height both share: 10 to 50 and 30 to 90 share 30 to
    // 50, so 40. Within the parent it is the middle of the rectangle itself.
    const int y = bestX.Parent ? (s.Top + s.Bottom) / 2 : (std::max(s.Top, o.Top) + std::min(s.Bottom, o.Bottom)) / 2;
    int from, to;
    // To the parent it runs between edges of the same side (right to right), to a neighbour
    // between the edges that face each other.
    if (bestX.Parent) {
      from = bestX.Before ? s.Right : o.Left;
      to = bestX.Before ? o.Right : s.Left;
    } else {
      from = bestX.Before ? s.Right : o.Right;
      to = bestX.Before ? o.Left : s.Left;
    }
    result.X.Kind = 2;
    // min and max keep the ends in order even for a negative keepAway.
    result.X.Rect = {std::min(from, to), y, std::max(from, to), y + 1};
  }
  if (bestY.Kind == 1) {
    result.Y.Kind = 1;
    // Like the vertical line, turned: one pixel high and as wide as both rectangles together.
    result.Y.Rect = cut({std::min(s.Left, bestY.Other.Left), bestY.At, std::max(s.Right, bestY.Other.Right), bestY.At + 1});
  } else if (bestY.Kind == 2) {
    const TRect &o = bestY.Other;
    // The middle of the shared width: 0 to 100 and 60 to 200 share 60 to 100, so 80.
    const int x = bestY.Parent ? (s.Left + s.Right) / 2 : (std::max(s.Left, o.Left) + std::min(s.Right, o.Right)) / 2;
    int from, to;
    if (bestY.Parent) {
      from = bestY.Before ? s.Bottom : o.Top;
      to = bestY.Before ? o.Bottom : s.Top;
    } else {
      from = bestY.Before ? s.Bottom : o.Bottom;
      to = bestY.Before ? o.Top : s.Top;
    }
    result.Y.Kind = 2;
    result.Y.Rect = {x, std::min(from, to), x + 1, std::max(from, to)};
  }
  return result;
}

} // namespace bravel::designers
