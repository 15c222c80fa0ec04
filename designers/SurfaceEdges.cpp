// The surface's edge rules.
#include "designers/SurfaceEdges.h"

#include <cmath>

namespace bravel::designers {

namespace {
// v lies in the 5-pixel band just before e.
bool JustBefore(int v, int e) { return e - 5 < v && v < e; }
} // namespace

int HitTestSurfaceEdge(const TSurfaceBounds &b, int x, int y) {
  int edge = seNone;
  // Each pair of edges is tested only while the other coordinate lies strictly within the surface,
  // so the corners give seNone and the two blocks cannot both match.
  if (b.Left < x && x < b.Left + b.Width) {
    if (JustBefore(y, b.Top))
      edge = seTop;
    else if (b.Top + b.Height < y && y < b.Top + b.Height + 5)
      edge = seBottom;
  }
  if (b.Top < y && y < b.Top + b.Height) {
    if (JustBefore(x, b.Left))
      edge = seLeft;
    else if (b.Left + b.Width < x && x < b.Left + b.Width + 5)
      edge = seRight;
  }
  return edge;
}

bool ClampWidthDelta(int &d, int width, double zoom) {
  if (d == 0)
    return false;
  if (d > 0)
    return true;
  const int minimum = int(std::lround(120 * zoom));
  if (width <= minimum)
    return false;
  // Only a shrink of a surface above the minimum gets here, so the halved distance is never
  // positive. At zoom 1, width 200 and d -50 give 100, under 120, so d becomes -40.
  if (width + 2 * d < minimum)
    d = (minimum - width) / 2;
  return true;
}

bool ClampHeightDelta(int &d, int height, double zoom) {
  const int minimum = int(std::lround(40 * zoom));
  if (height + 2 * d < minimum)
    d = (minimum - height) / 2;
  return true;
}

TSurfaceBounds ResizeSurfaceBy(const TSurfaceBounds &b, int edge, int x, int y, double zoom) {
  int dx = 0, dy = 0;
  // Edges are numbered row by row, 1 to 3 along the top and 6 to 8 along the bottom, so a corner
  // sets both deltas. A positive delta means growth outwards.
  const bool left = edge == 1 || edge == 4 || edge == 6, top = edge == 1 || edge == 2 || edge == 3;
  if (left)
    dx = b.Left - x;
  else if (edge == 3 || edge == 5 || edge == 8)
    dx = x - b.Left - b.Width;
  if (top)
    dy = b.Top - y;
  else if (edge == 6 || edge == 7 || edge == 8)
    dy = y - b.Top - b.Height;
  TSurfaceBounds result = b;
  if (ClampWidthDelta(dx, b.Width, zoom)) {
    // Left moves by the clamped delta, not by the mouse position, so Left + Width, the right edge,
    // stays put.
    if (left)
      result.Left -= dx;
    result.Width += dx;
  }
  if (ClampHeightDelta(dy, b.Height, zoom)) {
    if (top)
      result.Top -= dy;
    result.Height += dy;
  }
  return result;
}

} // namespace bravel::designers
