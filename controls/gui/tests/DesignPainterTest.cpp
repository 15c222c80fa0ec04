// Painting a design: zoom as the transform, handles at their pixel size,
// opacity through a layer, the host widget's repaints.
#include "controls/gui/DesignPainter.h"

#include "controls/gui/WinContainerWidget.h"
#include "controls/Handles.h"
#include "controls/Registration.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/windowing/tests/OffscreenApplication.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace bravel::controls::gui {
namespace {

using windowing::RGBColor;

// Two colour schemes of one colour each: "Pale", the classic hint yellow,
// is current; "Night" is dark.
void UseTestSchemes() {
  static const bool installed = [] {
    foundation::testing::TScratchFolder folder;
    const std::pair<const char *, QColor> schemes[] = {{"Pale", QColor(255, 255, 225)}, {"Night", QColor(10, 20, 30)}};
    for (const auto &[name, color] : schemes) {
      windowing::TBitmap palette(100, 500, windowing::TPixelFormat::pf24bit);
      palette.Image().fill(color);
      palette.SaveToFile(folder / (std::string("Palette_") + name + ".png"));
    }
    foundation::gui::InitColorSchemes(folder.Path());
    return true;
  }();
  (void)installed;
  foundation::gui::ColorSchemeManager().SetCurrentScheme("Pale");
}

struct TPainted {
  TPainted() {
    UseTestSchemes();
    RegisterControlClasses();
    Root.SetName("Page");
    Root.SetBounds(300, 200);
    Box = new TBRContainer(&Root);
    Box->SetName("Box");
    Box->SetParentControl(&Root);
    Box->SetBounds(100, 50, 100, 40);
  }
  TBRWinContainer Root;
  TBRContainer *Box;
};

TEST(DesignPainter, HandlesKeepEightPixelsAtDoubledPositions) {
  TPainted p;
  p.Box->SetHandles(1, 0x1FE, 0);
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    p.Root.SetZoomFactor(zoom);
    const windowing::TBitmap image = RenderDesign(p.Root, TPaintOptions{});
    EXPECT_EQ(image.Width(), int(300 * zoom));
    // The top-left handle: a black 8 x 8 frame around white at the bounds'
    // corner less 4, wherever the zoom puts that corner.
    const int x = int(100 * zoom) - 4;
    const int y = int(50 * zoom) - 4;
    EXPECT_EQ(image.Pixel(x, y), RGBColor(0, 0, 0));
    EXPECT_EQ(image.Pixel(x + 7, y + 7), RGBColor(0, 0, 0));
    EXPECT_EQ(image.Pixel(x + 3, y + 3), RGBColor(255, 255, 255));
    EXPECT_NE(image.Pixel(x + 8, y + 3), RGBColor(0, 0, 0)); // 8 pixels, not 16
    // A plain container carries no frame of its own.
    const int right = int(200 * zoom);
    const int row = int(60 * zoom); // between the corner and side handles
    EXPECT_EQ(image.Pixel(right - 1, row), RGBColor(255, 255, 255));
  }
  // An image for export carries no handles.
  TPaintOptions offscreen;
  offscreen.Offscreen = true;
  p.Root.SetZoomFactor(1);
  EXPECT_EQ(RenderDesign(p.Root, offscreen).Pixel(96, 46), RGBColor(255, 255, 255));
}

TEST(DesignPainter, OpacityZeroLeavesThePixelsAndFiftyBlends) {
  TPainted p;
  auto *tip = new TBRTooltip(&p.Root);
  tip->SetParentControl(&p.Root);
  tip->SetBounds(10, 10, 40, 20);
  TPaintOptions options;
  options.ShowBoundingRect = false;
  const windowing::TBitmap shown = RenderDesign(p.Root, options);
  EXPECT_EQ(shown.Pixel(12, 12), RGBColor(255, 255, 225));
  tip->SetOpacity(0);
  const windowing::TBitmap hidden = RenderDesign(p.Root, options);
  for (int y = 0; y < hidden.Height(); ++y)
    for (int x = 0; x < hidden.Width(); ++x)
      ASSERT_EQ(hidden.Pixel(x, y), RGBColor(255, 255, 255)) << x << "," << y;
  tip->SetOpacity(50);
  const windowing::TColor half = RenderDesign(p.Root, options).Pixel(12, 12);
  EXPECT_EQ(windowing::BlueOf(half), 240); // 225 over 255 at alpha 128
}

// The tooltip's background is the current colour scheme's hint colour; its
// caption is drawn over it.
TEST(DesignPainter, TooltipBackgroundFollowsTheColourScheme) {
  TPainted p;
  auto *tip = new TBRTooltip(&p.Root);
  tip->SetParentControl(&p.Root);
  // The caption first: with a text measure registered (the widget tests
  // register one) it sizes the tooltip to the machine's font.
  tip->SetCaption("MMMM");
  tip->SetBounds(10, 10, 60, 20);
  TPaintOptions options;
  options.ShowBoundingRect = false;
  EXPECT_EQ(RenderDesign(p.Root, options).Pixel(12, 12), RGBColor(255, 255, 225));
  foundation::gui::ColorSchemeManager().SetCurrentScheme("Night");
  const windowing::TBitmap night = RenderDesign(p.Root, options);
  foundation::gui::ColorSchemeManager().SetCurrentScheme("Pale");
  EXPECT_EQ(night.Pixel(12, 12), RGBColor(10, 20, 30));
  EXPECT_EQ(night.Pixel(68, 28), RGBColor(10, 20, 30));
  EXPECT_EQ(night.Pixel(70, 30), RGBColor(255, 255, 255)); // outside
  // The caption darkens some pixels of its middle row.
  bool caption = false;
  for (int x = 12; x < 68; ++x)
    caption = caption || night.Pixel(x, 20) != RGBColor(10, 20, 30);
  EXPECT_TRUE(caption);
}

TEST(DesignPainter, ContainerImageIsTransparentWhereNothingPaints) {
  TPainted p;
  auto *tip = new TBRTooltip(&p.Root);
  tip->SetParentControl(p.Box);
  tip->SetBounds(10, 10, 30, 12);
  const std::string file = std::string(BRAVEL_BINARY_DIR) + "/controls/gui/container-image.png";
  SaveContainerImage(*p.Box, file);
  windowing::TBitmap image;
  ASSERT_TRUE(image.LoadFromFile(file));
  EXPECT_EQ(image.Width(), 100);
  EXPECT_EQ(image.Height(), 40);
  const QImage argb = image.Image().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(argb.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(argb.pixel(12, 12)), 255);
  EXPECT_EQ(QColor(argb.pixel(12, 12)), QColor(255, 255, 225));
  // Not transparent: 24 bits and the background stays.
  windowing::TBitmap plain(100, 40, windowing::TPixelFormat::pf24bit);
  plain.Image().fill(Qt::green);
  RenderToBitmap(*p.Box, plain, 0, 0, true, false, TPaintOptions{});
  EXPECT_EQ(plain.PixelFormat(), windowing::TPixelFormat::pf24bit);
  EXPECT_EQ(plain.Pixel(50, 20), RGBColor(0, 255, 0));
  EXPECT_EQ(plain.Pixel(0, 0), RGBColor(0, 255, 0)); // no frame
}

// The handle pictures: which picture a position, look and state draw, and
// their pixel sizes.
TEST(HandlePictures, PositionLookAndStateChooseThePicture) {
  const QColor white(255, 255, 255), side(224, 224, 224), navy(0, 0, 128), green(0, 255, 0);
  struct TCase {
    uint8_t Position, Style, Hot;
    bool MenuOpen;
    QPoint Probe; // relative to the corner
    QColor Expected;
  } cases[] = {
      {1, 0, 0, false, {3, 3}, white},   // a corner
      {2, 0, 0, false, {3, 3}, side},    // a side
      {8, 0, 0, false, {7, 7}, Qt::black},
      {8, 0, 0, false, {8, 8}, green},   // 8 pixels
      {1, 1, 0, false, {0, 0}, navy},    // the first handle of look 1
      {1, 1, 0, false, {3, 3}, white},
      {5, 1, 0, false, {3, 3}, navy},    // the others
      {4, 2, 0, false, {3, 3}, navy},
      {10, 0, 0, false, {1, 1}, QColor(240, 240, 240)},
      {10, 0, 10, false, {1, 1}, QColor(255, 240, 180)}, // hot
      {10, 0, 10, true, {1, 1}, QColor(255, 200, 0)},    // its menu open
      {10, 0, 0, false, {10, 10}, green},
      {9, 0, 0, false, {14, 14}, Qt::black}, // 15 pixels
      {9, 0, 0, false, {15, 15}, green},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Position) << " style " << int(c.Style) << " hot " << int(c.Hot));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(green);
    SetSmartTagMenuOpen(c.MenuOpen);
    {
      QPainter painter(&image);
      DrawHandle(painter, 10, 10, c.Hot, c.Style, c.Position);
    }
    EXPECT_EQ(QColor(image.pixel(QPoint(10, 10) + c.Probe)), c.Expected);
  }
  SetSmartTagMenuOpen(false);
}

TEST(HandlePictures, DropMarkerPointsToItsSide) {
  const QColor blue(0, 90, 255), green(0, 255, 0);
  struct TCase {
    uint8_t Side;
    QPoint Bar, Arrow, Open; // a pixel of the bar, of the arrow, one left as it was
  } cases[] = {{2, {8, 0}, {7, 11}, {8, 15}},
               {7, {8, 15}, {7, 4}, {8, 0}},
               {4, {0, 8}, {11, 7}, {15, 8}},
               {5, {15, 8}, {4, 7}, {0, 8}}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Side));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(green);
    {
      QPainter painter(&image);
      DrawDropMarker(painter, 0, 0, c.Side);
    }
    EXPECT_EQ(QColor(image.pixel(c.Bar)), blue);
    EXPECT_EQ(QColor(image.pixel(c.Open)), green);
    EXPECT_EQ(QColor(image.pixel(c.Arrow)), blue);
  }
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(green);
  {
    QPainter painter(&image);
    DrawDropMarker(painter, 0, 0, 3);
  }
  EXPECT_EQ(image.pixel(8, 8), QColor(green).rgb());
}

TEST(TWinContainerWidget, RepaintsWhatTheModelInvalidates) {
  TPainted p;
  TWinContainerWidget widget(p.Root);
  EXPECT_EQ(widget.size(), QSize(300, 200));
  p.Root.SetZoomFactor(2);
  widget.UpdateSize();
  EXPECT_EQ(widget.size(), QSize(600, 400));
  // The box's right side handle stands at its zoomed right edge.
  p.Box->SetHandles(1, 0x1FE, 0);
  const QImage grab = widget.grab().toImage();
  bool handle = false;
  for (int x = 394; x <= 405; ++x)
    handle = handle || QColor(grab.pixel(x, 140)) == QColor(0, 0, 0);
  EXPECT_TRUE(handle);
  p.Box->SetLeft(10); // asks for a repaint through the model
}

} // namespace
} // namespace bravel::controls::gui
