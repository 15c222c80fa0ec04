// The window's pure rules: the viewport's zoom on a device, when the
// page-scroll buttons show and the address an outside browser gets.
#include "browserhost/BrowserWindow.h"

#include <gtest/gtest.h>

namespace {

using bravel::browserhost::OutsideBrowserURL;
using bravel::browserhost::PageDownShown;
using bravel::browserhost::PageUpShown;
using bravel::browserhost::ViewportZoom;

TEST(TBrowserWindow, ViewportZoomTakesAWholeWidthOnly) {
  const struct {
    const char *Content;
    double Zoom;
  } cases[] = {
      {"width=320", 176.0 / 320},
      {" Width = 320 ", 176.0 / 320},
      {"WIDTH=176", 1.0},
      {"width=device-width", 0},
      {"width=320, initial-scale=1", 0},
      {"initial-scale=1", 0},
      {"width=0", 0},
      {"320", 0},
      {"", 0},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(ViewportZoom(c.Content, 176), c.Zoom) << c.Content;
}

TEST(TBrowserWindow, PageScrollButtonsShowWhereThePageGoesOn) {
  EXPECT_FALSE(PageUpShown(0));
  EXPECT_TRUE(PageUpShown(1));
  // Screen height 228 (the phone upright).
  const struct {
    double Zoom;
    int BodyHeight, ScrollY;
    bool Down;
  } cases[] = {
      {1.0, -1, 0, true},     // no body known yet
      {1.0, 228, 0, false},   // fits exactly
      {1.0, 229, 0, true},    // one pixel more
      {1.0, 400, 172, false}, // scrolled to the end
      {0.55, 414, 0, false},  // 227.7 rounds to 228
      {0.55, 416, 0, true},   // 228.8 rounds to 229
      {0.55, 2000, 1586, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PageDownShown(228, c.Zoom, c.BodyHeight, c.ScrollY), c.Down)
        << c.Zoom << " " << c.BodyHeight << " " << c.ScrollY;
}

TEST(TBrowserWindow, OutsideBrowserGetsTheAddressWithoutItsFragment) {
  EXPECT_EQ(OutsideBrowserURL("http://h/p.htm?a=1#x#y").toStdString(), "http://h/p.htm?a=1#x");
  EXPECT_EQ(OutsideBrowserURL("http://h/p.htm#top").toStdString(), "http://h/p.htm");
  EXPECT_EQ(OutsideBrowserURL("http://h/p.htm").toStdString(), "http://h/p.htm");
}

} // namespace
