// Dragging the design surface's edges: the edge under the mouse, the
// minimum sizes and the edge that stays.
#include <gtest/gtest.h>

#include "designers/SurfaceEdges.h"

namespace bravel::designers {
namespace {

TEST(SurfaceEdges, HitTestFindsTheBandOutsideEachEdge) {
  // The bounds are left, top, width and height, so the right edge is at 300 and the bottom at 150.
  // Three pixels outside an edge still hit, five do not, and a point beyond a corner belongs to
  // neither edge.
  const TSurfaceBounds b{100, 50, 200, 100};
  struct TCase {
    int X, Y, Edge;
  };
  const TCase cases[] = {
      {150, 47, seTop},  {150, 53, seNone}, {150, 45, seNone}, {150, 152, seBottom}, {97, 80, seLeft},
      {302, 80, seRight}, {305, 80, seNone}, {97, 47, seNone}, {150, 100, seNone},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    EXPECT_EQ(HitTestSurfaceEdge(b, c.X, c.Y), c.Edge);
  }
}

TEST(SurfaceEdges, DragsStopShortOfTheMinimumAndKeepTheOppositeEdge) {
  struct TCase {
    const char *Name;
    TSurfaceBounds From;
    int Edge, X, Y;
    double Zoom;
    TSurfaceBounds To;
  };
  // The mouse position is absolute. Dragging the right edge from 225 to 75 asks for a width of 50,
  // below the minimum of 120, so the width goes half way: (200 + 120) / 2 = 160, and next 140. A
  // left or top drag moves the origin and the size together: left 45 with the right edge at 225
  // gives 180. At zoom 2 the minimum is 240, hence (400 + 240) / 2 = 320.
  const TCase cases[] = {
      // Half the way to 120 pixels in one move, then closer, never below.
      {"right 150 left", {25, 25, 200, 100}, seRight, 75, 50, 1, {25, 25, 160, 100}},
      {"right again", {25, 25, 160, 100}, seRight, 35, 50, 1, {25, 25, 140, 100}},
      {"at the minimum", {25, 25, 120, 100}, seRight, 35, 50, 1, {25, 25, 120, 100}},
      {"right grows", {25, 25, 200, 100}, seRight, 275, 50, 1, {25, 25, 250, 100}},
      {"left keeps the right edge", {25, 25, 200, 100}, seLeft, 45, 50, 1, {45, 25, 180, 100}},
      {"bottom keeps the top", {25, 25, 200, 100}, seBottom, 50, 105, 1, {25, 25, 200, 80}},
      {"top keeps the bottom", {25, 25, 200, 100}, seTop, 50, 45, 1, {25, 45, 200, 80}},
      {"height half way to 40", {25, 25, 200, 100}, seBottom, 50, 25, 1, {25, 25, 200, 70}},
      {"minimum scales with the zoom", {25, 25, 400, 200}, seRight, 25, 50, 2, {25, 25, 320, 200}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ResizeSurfaceBy(c.From, c.Edge, c.X, c.Y, c.Zoom), c.To);
  }
}

} // namespace
} // namespace bravel::designers
