// The rules of dragging a design surface's edges in its designer frame: which
// edge lies under the mouse, and how far a drag may take the surface.
#pragma once

namespace bravel::designers {

// Edges of the surface: 0 none, 2 top, 4 left, 5 right, 7 bottom (the
// corners 1, 3, 6 and 8 are never hit); 9 the boundary below a band of a
// banded document.
enum TSurfaceEdge : int { seNone = 0, seTop = 2, seLeft = 4, seRight = 5, seBottom = 7, seBand = 9 };

// The surface's bounds in the frame, in pixels.
struct TSurfaceBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TSurfaceBounds &) const = default;
};

// The edge whose 5-pixel band outside the surface holds (x, y).
int HitTestSurfaceEdge(const TSurfaceBounds &bounds, int x, int y);

// A width change d: refused (false) when 0, or when shrinking a surface no
// wider than the minimum (120 pixels at the zoom); a change that would pass
// the minimum becomes half the distance to it.
bool ClampWidthDelta(int &d, int width, double zoom);
// A height change d: always taken; one that would pass the minimum (40
// pixels at the zoom) becomes half the distance to it.
bool ClampHeightDelta(int &d, int height, double zoom);

// The bounds after dragging edge to the mouse at (x, y); the opposite edge
// stays in place.
TSurfaceBounds ResizeSurfaceBy(const TSurfaceBounds &bounds, int edge, int x, int y, double zoom);

} // namespace bravel::designers
