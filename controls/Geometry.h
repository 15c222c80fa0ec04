// Rectangles, points and the zoom conversions of design units.
#pragma once

#include <cmath>

namespace bravel::controls {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
};

// Left and top inside, right and bottom outside.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

constexpr TRect BoundsRect(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}
constexpr int RectWidth(const TRect &r) { return r.Right - r.Left; }
constexpr int RectHeight(const TRect &r) { return r.Bottom - r.Top; }
constexpr bool IsRectEmpty(const TRect &r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
// Left and top inside, right and bottom outside.
constexpr bool RectContains(const TRect &r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
constexpr TRect OffsetRect(const TRect &r, int dx, int dy) {
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
constexpr TRect InflateRect(const TRect &r, int dx, int dy) {
  return TRect{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}
// The smallest rectangle holding both; an empty one adds nothing.
constexpr TRect UnionRect(const TRect &a, const TRect &b) {
  if (IsRectEmpty(a))
    return b;
  if (IsRectEmpty(b))
    return a;
  return TRect{a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
               a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

// Design units and zoomed designer pixels convert by rounding to the nearest
// integer, halves to the even neighbour.
inline int ZoomToPixels(int designUnits, double zoom) { return int(std::nearbyint(designUnits * zoom)); }
inline int PixelsToDesign(int pixels, double zoom) { return int(std::nearbyint(pixels / zoom)); }
inline TRect ZoomRect(const TRect &r, double zoom) {
  return TRect{ZoomToPixels(r.Left, zoom), ZoomToPixels(r.Top, zoom), ZoomToPixels(r.Right, zoom),
               ZoomToPixels(r.Bottom, zoom)};
}

} // namespace bravel::controls
