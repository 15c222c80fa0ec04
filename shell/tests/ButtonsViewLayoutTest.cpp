// The buttons view's layout rules, sizes, zoom steps, type-ahead and the
// scroll bar's geometry.
#include "shell/ButtonsViewLayout.h"

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

// Makes one item per given group, with a caption 60 wide. GroupAllowsThumbnails stays unset, which
// leaves thumbnails allowed for all groups.
TLayoutInput Input(std::vector<int> groups, TViewMode mode = TViewMode::vmThumbs, int clientWidth = 800) {
  TLayoutInput in;
  for (int group : groups)
    in.Items.push_back({group, 60, 6});
  in.Mode = mode;
  in.ClientWidth = clientWidth;
  in.ShowGroupCaptions = true;
  return in;
}

TEST(LayoutButtons, PlacesRowsGroupLabelsAndContentHeight) {
  // Thumbs at 128: column 132, gaps 40, row height 172.
  {
    SCOPED_TRACE("empty view");
    TLayoutInput in = Input({});
    in.ShowGroupCaptions = false;
    // Even without items the content is the top margin and one row high: 16 + 172 = 188.
    EXPECT_EQ(LayoutButtons(in).ContentHeight, 16 + 172);
  }
  {
    SCOPED_TRACE("two groups");
    const TLayoutResult r = LayoutButtons(Input({2, 2, 8}));
    ASSERT_EQ(r.Labels.size(), 2u);
    EXPECT_EQ(r.Labels[0], (TGroupLabel{2, 32 + 36 + 8, 16}));
    const int firstRowEnd = r.Bounds[0].Top + r.RowHeight;
    // The first row starts at 52 and ends at 52 + 172 = 224. The next label stands 16 lower at
    // 240, and its buttons another 36 lower at 276, which makes the content 276 + 172 = 448 high.
    EXPECT_EQ(r.Labels[1].Y, firstRowEnd + 16);
    EXPECT_EQ(r.Bounds[2].Top, firstRowEnd + 52);
    EXPECT_EQ(r.Bounds[0], (TRect{32, 52, 164, 184}));
    EXPECT_EQ(r.Bounds[1].Left, 32 + 132 + 40);
    // A new group starts a new row even when the current one has room left.
    EXPECT_EQ(r.Rows, (std::vector<std::vector<int>>{{0, 1}, {2}}));
    EXPECT_EQ(r.ContentHeight, r.Bounds[2].Top + 172);
  }
  {
    SCOPED_TRACE("wrap at the right limit");
    // Right limit 500 - 132 - 32 - 17 = 319: the second button ends the row.
    const TLayoutResult r = LayoutButtons(Input({0, 0, 0}, TViewMode::vmThumbs, 500));
    // The buttons would start at 32, 204 and 376. The last lies beyond 319, so it opens the second
    // row.
    EXPECT_EQ(r.Rows, (std::vector<std::vector<int>>{{0, 1}, {2}}));
    // Rows of the same group follow each other without space for a label.
    EXPECT_EQ(r.Bounds[2].Top, r.Bounds[0].Top + 172);
  }
  {
    SCOPED_TRACE("icons");
    TLayoutInput in = Input({5, 5}, TViewMode::vmSmallIcons);
    in.Items[1] = {5, 90, 9}; // longer caption: its width counts
    const TLayoutResult r = LayoutButtons(in);
    // The widest caption sets the width of the whole column: the first item's own caption is 60,
    // yet its button is 90 + 20 + 16 = 126 wide, from 8 to 134.
    EXPECT_EQ(r.Bounds[0], (TRect{8, 8 + 36, 8 + 90 + 20 + 16, 8 + 36 + 24}));
    EXPECT_EQ(r.RowHeight, 26);
  }
}

TEST(LayoutButtons, GroupWithoutThumbnailsUsesLargeIconGeometry) {
  TLayoutInput in = Input({2, 8});
  // Group 2 is refused thumbnails, so its button is 40 high as a large icon while group 8 keeps
  // the 132 of a thumbnail. The mode is thus settled per group within one layout.
  in.GroupAllowsThumbnails = [](int group) { return group == 8; };
  const TLayoutResult r = LayoutButtons(in);
  EXPECT_EQ(r.Modes, (std::vector<TViewMode>{TViewMode::vmLargeIcons, TViewMode::vmThumbs}));
  EXPECT_EQ(r.Bounds[0].Height(), 40);
  EXPECT_EQ(r.Bounds[1].Height(), 132);
}

TEST(ItemGeometry, ThumbnailAndIconRectangles) {
  const TItemGeometry t = ItemGeometry({32, 52, 164, 184}, true, 36, 60, 20, 52, 4);
  EXPECT_EQ(t.Image, (TRect{32, 52, 164, 184}));
  // The label is centred under the picture: the middle is (32 + 164) / 2 = 98, so a width of 60
  // runs from 68 to 128. Its top is 4 below the picture, at 188.
  EXPECT_EQ(t.Label, (TRect{68, 188, 128, 208}));
  EXPECT_EQ(t.Paint, (TRect{16, 46, 180, 210}));
  const TItemGeometry i = ItemGeometry({8, 8, 100, 48}, false, 36, 60, 20, 52, 4);
  // An icon sits 2 inside the bounds, so 36 runs from 10 to 46, and the label starts 2 to its
  // right, at 48.
  EXPECT_EQ(i.Image, (TRect{10, 10, 46, 46}));
  EXPECT_EQ(i.Label.Left, 48);
  EXPECT_EQ(i.Paint, (TRect{8, 8, 100, 48}));
}

// MemTotal is found on whichever line it stands. The limit itself still gets the large sizes, one
// kB less gets the small ones, and so does a text that has no MemTotal.
TEST(ThumbnailSizes, SmallerOnLowMemoryMachines) {
  struct {
    const char *Meminfo;
    TThumbnailSizes Expected;
  } cases[] = {
      {"MemTotal:        8048576 kB\nMemFree: 1 kB\n", {256, 128, 128}},
      {"MemFree: 1 kB\nMemTotal:        1048576 kB\n", {160, 96, 96}},
      {"MemTotal:        1572864 kB\n", {256, 128, 128}}, // exactly 1.5 GiB
      {"MemTotal:        1572863 kB\n", {160, 96, 96}},
      {"nothing here\n", {160, 96, 96}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Meminfo);
    EXPECT_EQ(ThumbnailSizesForMemory(MemTotalOfMeminfo(c.Meminfo)), c.Expected);
  }
}

TEST(ThumbnailPictureSize, FitsIntoTheListImageWithSpare) {
  // The longer side gets 256 - 20 = 236, and the other follows the ratio: 236 * 200 / 300 = 157,
  // rounded down.
  EXPECT_EQ(ThumbnailPictureSize(300, 200, 256), (TSize{236, 157}));
  EXPECT_EQ(ThumbnailPictureSize(200, 300, 256), (TSize{157, 236}));
  // A picture smaller than the image is not enlarged: its width is only cut by the same 20, to 80,
  // and the height follows to 40.
  EXPECT_EQ(ThumbnailPictureSize(100, 50, 256), (TSize{80, 40}));
  EXPECT_EQ(FitSize(300, 200, 150, 150), (TSize{150, 100}));
  EXPECT_EQ(FitSize(30, 20, 150, 150), (TSize{30, 20})); // never enlarged
}

TEST(Zoom, StepsThroughModesAndSizes) {
  using M = TViewMode;
  // Entering thumbnails starts at 64, whatever size was held before. Where thumbnails are not
  // allowed, large icons are the last step.
  EXPECT_EQ(ZoomedIn({M::vmLargeIcons, 128}, true, 256), (TZoomState{M::vmThumbs, 64}));
  EXPECT_EQ(ZoomedIn({M::vmLargeIcons, 128}, false, 256), (TZoomState{M::vmLargeIcons, 128}));
  EXPECT_EQ(ZoomedIn({M::vmSmallIcons, 64}, true, 256), (TZoomState{M::vmNormalIcons, 64}));
  TZoomState s{M::vmThumbs, 64};
  // Ten steps are more than there are sizes, so this shows that zooming stops at the given
  // maximum.
  for (int i = 0; i < 10; ++i)
    s = ZoomedIn(s, true, 256);
  EXPECT_EQ(s.Size, 256);
  s = {M::vmThumbs, 64};
  for (int i = 0; i < 10; ++i)
    s = ZoomedIn(s, true, 160);
  EXPECT_EQ(s.Size, 160);
  EXPECT_EQ(ZoomedOut({M::vmThumbs, 96}), (TZoomState{M::vmThumbs, 64}));
  // Below the smallest thumbnail come the large icons, and small icons are the end of the way out.
  EXPECT_EQ(ZoomedOut({M::vmThumbs, 64}), (TZoomState{M::vmLargeIcons, 64}));
  EXPECT_EQ(ZoomedOut({M::vmSmallIcons, 64}), (TZoomState{M::vmSmallIcons, 64}));
}

TEST(TypeAhead, AppendsWithin500MsAndRestartsAfterThePausedFocus) {
  const std::vector<std::string> captions = {"Orders", "tax", "Totals", "ttl", "Users"};
  TTypeAhead typing;
  // The arguments are the character, the time in milliseconds, the captions and the focused index.
  // The search starts behind the focused item and ignores letter case, so "t" finds "Totals" as
  // well.
  EXPECT_EQ(typing.Key(U't', 1000, captions, 0), 1);
  EXPECT_EQ(typing.Key(U't', 1400, captions, 1), 3); // "tt"
  EXPECT_EQ(typing.Buffer(), U"tt");
  // After a pause it restarts at "t" behind the focused item.
  EXPECT_EQ(typing.Key(U't', 3000, captions, 1), 2);
  EXPECT_EQ(typing.Key(U't', 5000, captions, 3), 1); // wraps round
  // No match clears the buffer and keeps the last match's time.
  EXPECT_EQ(typing.Key(U'z', 5100, captions, 1), -1);
  EXPECT_TRUE(typing.Buffer().empty());
  // The failed "z" is gone from the buffer, so this searches for "u" and not "zu", though it comes
  // only 100 ms later.
  EXPECT_EQ(typing.Key(U'u', 5200, captions, 1), 4);
  EXPECT_EQ(typing.Buffer(), U"u");
}

TEST(TScrollBarModel, ThumbGeometryAndScrollCodes) {
  TScrollBarModel bar; // 0..1000, page 500
  const TScrollBarParts p = bar.Parts(200);
  // The two arrows take 18 each of the 200, which leaves a track of 164. A page of 500 in a range
  // of 1000 makes the thumb half of it, 82.
  EXPECT_EQ(p.ThumbEnd - p.ThumbStart, 82);
  EXPECT_EQ(p.ThumbStart, 18);
  // Dragging the thumb to the end.
  EXPECT_EQ(bar.Scrolled(4, bar.PositionAt(200, 200 - 18)), 500);
  // A drag beyond the bar is held at the last position, the range less one page: 1000 - 500 = 500.
  EXPECT_EQ(bar.Scrolled(4, bar.PositionAt(200, 400)), 500);
  // Starting from 200, codes 0 and 1 move by 1, codes 2 and 3 by 10, 6 and 7 go to the two ends,
  // and 9 changes nothing.
  struct {
    int Code, Expected;
  } cases[] = {{0, 199}, {1, 201}, {2, 190}, {3, 210}, {6, 0}, {7, 500}, {9, 200}};
  bar.Position = 200;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(bar.Scrolled(c.Code, 0), c.Expected);
  }
  bar.PageSize = 4000;
  bar.Max = 4000;
  // A page as large as the range leaves nothing to scroll, so the bar hides.
  EXPECT_FALSE(bar.Visible());
  bar.Max = 5000;
  EXPECT_TRUE(bar.Visible());
  // The thumb keeps its share of the track: 164 * 4000 / 5000 = 131, rounded down.
  EXPECT_EQ(bar.Parts(200).ThumbEnd - bar.Parts(200).ThumbStart, 131);
}

} // namespace
} // namespace bravel::shell
