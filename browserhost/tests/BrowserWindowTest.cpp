// The window's pure rules: the viewport's zoom on a device and the address
// an outside browser gets.
#include "browserhost/BrowserWindow.h"

#include <gtest/gtest.h>

namespace {

using bravel::browserhost::OutsideBrowserURL;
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

TEST(TBrowserWindow, OutsideBrowserGetsTheAddressWithoutItsFragment) {
  EXPECT_EQ(OutsideBrowserURL("http://h/p.htm?a=1#x#y").toStdString(), "http://h/p.htm?a=1#x");
  EXPECT_EQ(OutsideBrowserURL("http://h/p.htm#top").toStdString(), "http://h/p.htm");
  EXPECT_EQ(OutsideBrowserURL("http://h/p.htm").toStdString(), "http://h/p.htm");
}

} // namespace
