// The designer's geometry: alignment, same size, resize limits, the
// aspect ratio and the smart grid.
#include <gtest/gtest.h>

#include <string>

#include "designers/DesignGeometry.h"

namespace bravel::designers {
namespace {

using controls::BoundsRect;
using controls::TRect;

std::string Text(const TRect &r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(controls::RectWidth(r)) + "," +
         std::to_string(controls::RectHeight(r));
}

TEST(AlignRects, CodesPerDirection) {
  const int parentA = 0, parentB = 0;
  struct TCase {
    const char *Name;
    int Horz, Vert;
    std::vector<TRect> In;
    bool SecondParent;
    std::vector<std::string> Out;
  };
  const TCase cases[] = {
      {"left sides", 1, 0, {BoundsRect(10, 5, 50, 20), BoundsRect(40, 60, 30, 20)}, false, {"10,5,50,20", "10,60,30,20"}},
      {"right sides", 4, 0, {BoundsRect(10, 5, 50, 20), BoundsRect(40, 60, 30, 20)}, false, {"10,5,50,20", "30,60,30,20"}},
      {"centres", 3, 3, {BoundsRect(10, 10, 50, 20), BoundsRect(0, 60, 30, 10)}, false, {"10,10,50,20", "20,15,30,10"}},
      {"tops and bottoms", 0, 5, {BoundsRect(10, 10, 50, 20), BoundsRect(0, 60, 30, 10)}, false, {"10,10,50,20", "0,20,30,10"}},
      {"tops", 0, 2, {BoundsRect(10, 10, 50, 20), BoundsRect(0, 60, 30, 10)}, false, {"10,10,50,20", "0,10,30,10"}},
      // Lefts 0, 100 and 500, widths 50: the middle one goes to 250.
      {"space equally",
       6,
       0,
       {BoundsRect(100, 0, 50, 10), BoundsRect(0, 0, 50, 10), BoundsRect(500, 0, 50, 10)},
       false,
       {"250,0,50,10", "0,0,50,10", "500,0,50,10"}},
      {"space equally vertically",
       0,
       6,
       {BoundsRect(0, 0, 10, 20), BoundsRect(0, 30, 10, 20), BoundsRect(0, 200, 10, 20)},
       false,
       {"0,0,10,20", "0,100,10,20", "0,200,10,20"}},
      {"space equally across parents does nothing",
       6,
       0,
       {BoundsRect(100, 0, 50, 10), BoundsRect(0, 0, 50, 10), BoundsRect(500, 0, 50, 10)},
       true,
       {"100,0,50,10", "0,0,50,10", "500,0,50,10"}},
      // A 100-wide control in a 500-wide parent: left 200.
      {"centre in window", 7, 7, {BoundsRect(0, 0, 100, 100)}, false, {"200,150,100,100"}},
      {"centre a group in window",
       7,
       0,
       {BoundsRect(0, 0, 100, 10), BoundsRect(200, 30, 100, 10)},
       false,
       {"100,0,100,10", "300,30,100,10"}},
      {"nothing to align", 1, 2, {}, false, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TArrangeRect> rects;
    for (size_t i = 0; i < c.In.size(); ++i)
      rects.push_back({c.In[i], (c.SecondParent && i == 1) ? static_cast<const void *>(&parentB) : &parentA});
    AlignRects(rects, c.Horz, c.Vert, 500, 400);
    ASSERT_EQ(rects.size(), c.Out.size());
    for (size_t i = 0; i < rects.size(); ++i)
      EXPECT_EQ(Text(rects[i].Bounds), c.Out[i]) << i;
  }
}

TEST(SameSizeRects, SizeCodes) {
  struct TCase {
    int Width, Height;
    std::vector<std::string> Out;
  };
  const std::vector<TRect> in = {BoundsRect(0, 0, 50, 20), BoundsRect(10, 10, 80, 10), BoundsRect(5, 5, 30, 40)};
  const TCase cases[] = {
      {-3, -1, {"0,0,80,20", "10,10,80,10", "5,5,80,40"}}, // the widest; heights stay
      {-2, -2, {"0,0,30,10", "10,10,30,10", "5,5,30,10"}},
      {0, 0, {"0,0,50,20", "10,10,50,20", "5,5,50,20"}},    // the first one's
      {64, -1, {"0,0,64,20", "10,10,64,10", "5,5,64,40"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " " + std::to_string(c.Height));
    std::vector<TRect> rects = in;
    SameSizeRects(rects, c.Width, c.Height);
    for (size_t i = 0; i < rects.size(); ++i)
      EXPECT_EQ(Text(rects[i]), c.Out[i]) << i;
  }
  // One control takes only sizes above 0.
  std::vector<TRect> one = {BoundsRect(0, 0, 50, 20)};
  SameSizeRects(one, -3, 33);
  EXPECT_EQ(Text(one[0]), "0,0,50,33");
}

TEST(ResizeRules, LimitsAndAspectRatio) {
  // Bottom-right dragged past the top-left in a 20-pixel grid: never below 20.
  EXPECT_EQ(Text(ApplySizeLimits(8, TRect{100, 100, 90, 95}, 20, 20)), "100,100,20,20");
  // Top-left: the left and top edges give way.
  EXPECT_EQ(Text(ApplySizeLimits(1, TRect{150, 150, 160, 160}, 20, 20)), "140,140,20,20");
  // Right edge only.
  EXPECT_EQ(Text(ApplySizeLimits(5, TRect{0, 0, 5, 3}, 20, 20)), "0,0,20,3");
  // Ctrl: 100 x 50 dragged by the right edge to 200 wide is 100 high.
  EXPECT_EQ(Text(KeepAspectRatio(5, BoundsRect(0, 0, 200, 50), 0.5, 100, 50)), "0,0,200,100");
  // The bottom handle leads with the height.
  EXPECT_EQ(Text(KeepAspectRatio(7, BoundsRect(0, 0, 100, 80), 0.5, 100, 50)), "0,0,160,80");
  // Top-left corner grown more in height: the width follows, moving left.
  EXPECT_EQ(Text(KeepAspectRatio(1, TRect{90, -50, 200, 100}, 0.5, 100, 50)), "-100,-50,300,150");
}

TEST(SmartSnap, AlignsKeepsGapsAndSaysWhichLineShows) {
  const TRect clip{0, 0, 1000, 1000};
  const TRect sibling = BoundsRect(100, 100, 80, 20);
  struct TCase {
    const char *Name;
    TRect Moved;
    std::string Snapped;
    int XKind, YKind;
    std::string XLine;
  };
  const TCase cases[] = {
      // 10 pixels right of the sibling's left edge, well below it: snaps.
      {"left edges align", BoundsRect(110, 200, 40, 20), "100,200,40,20", 1, 0, "100,100,1,120"},
      {"too far to snap", BoundsRect(130, 300, 10, 20), "130,300,10,20", 0, 0, ""},
      // Side by side, 10 pixels right of it: a gap of 6 is kept.
      {"gap beside", BoundsRect(190, 100, 40, 20), "186,100,40,20", 2, 1, "180,110,6,1"},
      {"right edges align", BoundsRect(135, 150, 40, 20), "140,150,40,20", 1, 0, "180,100,1,70"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TSmartSnap snap = SmartSnap(c.Moved, {sibling}, nullptr, 15, 6, seAll, clip);
    EXPECT_EQ(Text(snap.Rect), c.Snapped);
    EXPECT_EQ(snap.X.Kind, c.XKind);
    EXPECT_EQ(snap.Y.Kind, c.YKind);
    if (!c.XLine.empty()) {
      EXPECT_EQ(Text(snap.X.Rect), c.XLine);
    }
  }
  // The parent's inner edges keep a gap; a resize moves only its edge.
  const TRect parent = BoundsRect(0, 0, 400, 300);
  const TSmartSnap edge = SmartSnap(BoundsRect(300, 250, 90, 20), {}, &parent, 15, 6, seRight, clip);
  EXPECT_EQ(Text(edge.Rect), "300,250,94,20");
  EXPECT_EQ(edge.X.Kind, 2);
  // The nearer of two candidates wins.
  const TSmartSnap nearer =
      SmartSnap(BoundsRect(108, 200, 40, 20), {BoundsRect(100, 100, 80, 20), BoundsRect(105, 400, 10, 10)}, nullptr,
                15, 6, seLeft | seTop | seRight | seBottom, clip);
  EXPECT_EQ(nearer.Rect.Left, 105);
  // The guide colours are royal blue and its pale shade.
  EXPECT_EQ(AlignmentGuideColor, 65u + 105u * 256u + 225u * 65536u);
  EXPECT_EQ(GapGuideColor, 150u + 169u * 256u + 221u * 65536u);
}

} // namespace
} // namespace bravel::designers
