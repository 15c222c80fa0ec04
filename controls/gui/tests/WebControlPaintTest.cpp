// Web controls and sub-document placeholders painted by the design painter.
#include "controls/LengthUnits.h"
#include "controls/WebControl.h"
#include "controls/gui/DesignPainter.h"
#include "platform/windowing/tests/OffscreenApplication.h"

#include <gtest/gtest.h>

namespace bravel::controls::gui {
namespace {

using windowing::RGBColor;

TEST(WebControlPaint, BordersAndTheSubDocumentPlaceholder) {
  RegisterWebControlClasses();
  TBRWinContainer root;
  root.SetName("Page");
  root.SetBounds(300, 120);
  auto *container = new THTMLBorderContainer(&root);
  container->SetName("Box");
  container->SetParentControl(&root);
  container->SetBounds(10, 10, 100, 60);
  container->SetColor(0x00FFFF); // yellow
  // Colours hold red in the low byte, so this is the RGBColor(255, 0, 0) expected below.
  container->SetBorderColor(0x0000FF);
  container->SetBorderStyle(THTMLBorderStyle::bsSingle);
  container->SetBorderWidth(PixelsToUnits(2)); // grows outward: now 8,8 104 x 64
  auto *sub = new TWebSubDocument(&root);
  sub->SetName("SubForm1");
  sub->SetParentControl(&root);
  sub->SetBounds(130, 10, 160, 100);
  TPaintOptions options;
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  const windowing::TBitmap image = RenderDesign(root, options);
  image.SaveToFile(std::string(BRAVEL_BINARY_DIR) + "/controls/gui/web-controls.png", "PNG");
  // Columns 8 and 9 are the border, column 10 the first of the fill. The last border pixel is 8 +
  // 104 - 1 = 111 across and 8 + 64 - 1 = 71 down.
  EXPECT_EQ(image.Pixel(8, 8), RGBColor(255, 0, 0));
  EXPECT_EQ(image.Pixel(9, 30), RGBColor(255, 0, 0));
  EXPECT_EQ(image.Pixel(10, 30), RGBColor(255, 255, 0));
  EXPECT_EQ(image.Pixel(111, 71), RGBColor(255, 0, 0));
  // The placeholder's frame and some hatch and caption ink inside it.
  EXPECT_NE(image.Pixel(130, 10), RGBColor(255, 255, 255));
  int ink = 0;
  // Row 60 is the placeholder's middle, 10 + 100 / 2. Columns 140 to 279 keep ten pixels clear of
  // its sides at 130 and 290, so the frame does not count as ink. Red below 100 picks out the dark
  // pixels.
  for (int x = 140; x < 280; ++x)
    ink += windowing::RedOf(image.Pixel(x, 60)) < 100 ? 1 : 0;
  EXPECT_GT(ink, 5) << "the caption \"SubForm1 (Empty)\" across the middle";
}

} // namespace
} // namespace bravel::controls::gui
