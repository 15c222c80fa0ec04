// Shadows, the background cache, the shadowed panel and small drawing routines.
#include "foundation/gui/BackgroundPainter.h"

#include "foundation/gui/ColorSchemes.h"
#include "foundation/tests/ScratchFolder.h"

#include "foundation/GlobalDrawingState.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

using foundation::testing::TScratchFolder;
using windowing::TBitmap;
using windowing::TPixelFormat;

TEST(Shadow, AlphaFadesAcrossAndTowardsBothEnds) {
  // Far 14 and near 4 (a panel of the default scheme): F' = 17, N' = 5.
  const struct {
    // D counts rows outwards from the rectangle and S pixels along the strip, here 100 long, so e
    // is 100 - S.
    int D, S;
    int Alpha;
  } cases[] = {
      {0, 50, 110}, // 128 * (13/14)^2
      {13, 50, 0},  // the outermost row
      {0, 95, 6},   // e = 5: (5/17)^2, and 0.6 as e <= 14
      {0, 84, 98},  // e = 16: (16/17)^2 only
      {0, 3, 24},   // s = 3: (3/5)^2, and 0.6 as s < 4
      {0, 4, 71},   // s = 4: (4/5)^2 only
      {0, 5, 110},  // s = 5: factor 1
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.D << "," << c.S);
    // The factors multiply and the product is rounded to nearest: 128 * (13/14)^2 is about 110.4,
    // times 9/25 and 0.6 about 23.8, which gives 24.
    EXPECT_EQ(ShadowAlpha(c.D, 14, c.S, 100, 14, 4), c.Alpha);
  }
}

TEST(Shadow, ExtentsFollowTheSchemeName) {
  const struct {
    TShadowKind Kind;
    // Far3 and Near3 are expected under the name Bravel3, Far and Near under another, here Teal.
    int Far3, Near3, Far, Near;
  } cases[] = {{TShadowKind::Panel, 14, 4, 20, 10},
               {TShadowKind::Plain, 4, 4, 10, 6},
               {TShadowKind::Table, 6, 4, 10, 6},
               {TShadowKind::WebMethod, 6, 4, 10, 6},
               {TShadowKind::Design, 4, 4, 6, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.Kind));
    EXPECT_EQ(ShadowExtents(c.Kind, "Bravel3").Far, c.Far3);
    EXPECT_EQ(ShadowExtents(c.Kind, "Bravel3").Near, c.Near3);
    EXPECT_EQ(ShadowExtents(c.Kind, "Teal").Far, c.Far);
    EXPECT_EQ(ShadowExtents(c.Kind, "Teal").Near, c.Near);
  }
}

TEST(Shadow, PaintsOnlyAroundTheRectangleAndWithinTheClip) {
  QImage image(120, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    // The far extent of 14 takes the shadow below from row 60 to row 73, so a clip ending at row
    // 69 cuts through it and row 72 can show that the clip holds.
    painter.setClipRect(0, 0, 120, 70);
    PaintRectShadow(painter, {20, 20, 80, 60}, 14, 4);
  }
  EXPECT_EQ(image.pixel(50, 40), qRgb(255, 255, 255));   // inside
  EXPECT_LT(qRed(image.pixel(50, 60)), 255);             // first row below
  EXPECT_LT(qRed(image.pixel(80, 40)), 255);             // first column right
  EXPECT_LT(qRed(image.pixel(50, 19)), 255);             // first row above
  // The near extent of 4 covers rows 16 to 19 above the rectangle.
  EXPECT_EQ(image.pixel(50, 15), qRgb(255, 255, 255));   // beyond the near extent
  EXPECT_EQ(image.pixel(100, 40), qRgb(255, 255, 255));  // beyond the far extent
  EXPECT_EQ(image.pixel(50, 72), qRgb(255, 255, 255));   // clipped away
  EXPECT_LT(qRed(image.pixel(50, 60)), qRed(image.pixel(50, 66)));
}

class BackgroundTest : public ::testing::Test {
protected:
  void SetUp() override {
    TBitmap palette(100, 500, TPixelFormat::pf24bit);
    // One colour throughout, so that whatever pixel a scheme colour is taken from, the tests can
    // expect 10, 20, 30.
    palette.Image().fill(QColor(10, 20, 30));
    // Saved before InitColorSchemes, which is given this folder; the Night scheme the tests select
    // comes from it.
    ASSERT_TRUE(palette.SaveToFile(FSchemes / "Palette_Night.png"));
    InitColorSchemes(FSchemes.Path());
    ColorSchemeManager().SetCurrentScheme("Bravel3");
    TBitmap watermark(20, 40, TPixelFormat::pf32bit);
    watermark.Image().fill(qRgba(255, 0, 0, 255));
    ASSERT_TRUE(watermark.SaveToFile(FButtons / "os_watermark.png"));
  }
  // The current scheme is shared by the whole process, so it is put back for the tests that
  // follow.
  void TearDown() override { ColorSchemeManager().SetCurrentScheme("Bravel3"); }

  TScratchFolder FSchemes;
  TScratchFolder FButtons;
};

TEST_F(BackgroundTest, CacheIsReusedPerSizeAndRebuiltOnASchemeChange) {
  TAppBkgndPainter painter(FButtons.Path());
  painter.Background(200, 100);
  // Same size and scheme: the count stays at 1. The later calls raise it, first through the
  // scheme, then through one pixel of width.
  painter.Background(200, 100);
  EXPECT_EQ(painter.CacheBuilds(), 1);
  ColorSchemeManager().SetCurrentScheme("Night");
  const TBitmap &night = painter.Background(200, 100);
  EXPECT_EQ(painter.CacheBuilds(), 2);
  EXPECT_EQ(night.Pixel(10, 0), windowing::RGBColor(10, 20, 30));
  painter.Background(201, 100);
  EXPECT_EQ(painter.CacheBuilds(), 3);
}

TEST_F(BackgroundTest, WatermarkTakesTheSchemesOpacityAtTheRightEdge) {
  TAppBkgndPainter painter(FButtons.Path());
  const TBitmap &background = painter.Background(200, 100);
  // Opacity 30: alpha round(76.5) = 76, red premultiplied to 76.
  const QRgb mark = painter.Watermark().Image().pixel(5, 5);
  EXPECT_EQ(qAlpha(mark), 76);
  EXPECT_EQ(qRed(mark), 76);
  EXPECT_EQ(qGreen(mark), 0);
  // Height 100 - 32, width round(20 * 68 / 40) = 34: x from 166, y from 16 to 83.
  const QImage reference = TAppBkgndPainter("").Background(200, 100).Image();
  EXPECT_NE(background.Image().pixel(180, 50), reference.pixel(180, 50));
  // This probe and the next two lie one pixel outside the mark, on its left, above and below, and
  // must equal the reference.
  EXPECT_EQ(background.Image().pixel(165, 50), reference.pixel(165, 50));
  EXPECT_EQ(background.Image().pixel(180, 15), reference.pixel(180, 15));
  EXPECT_EQ(background.Image().pixel(180, 84), reference.pixel(180, 84));
}

TEST_F(BackgroundTest, OffscreenPaintingGivesBlackAndNoShadows) {
  TAppBkgndPainter painter(FButtons.Path());
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  // A process-wide switch: the matching end must run, or later tests would paint in this mode.
  GlobalDrawingState().BeginOffscreenPainting();
  {
    QPainter p(&image);
    painter.PaintShadow(p, {10, 10, 30, 30});
    painter.PaintRect(p, {0, 0, 5, 5});
  }
  GlobalDrawingState().EndOffscreenPainting();
  EXPECT_EQ(image.pixel(35, 32), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
}

// Records what was repainted of it.
class TRecordingParent : public QWidget {
public:
  QRegion Painted;

protected:
  // Regions add up over several paint events, so the test clears Painted before the step it
  // measures.
  void paintEvent(QPaintEvent *event) override { Painted += event->region(); }
};

TEST(ShadowedPanel, MovingRepaintsTheOldAndNewShadowInTheParent) {
  TRecordingParent parent;
  parent.resize(400, 300);
  auto *panel = new TShadowedPanel(&parent);
  panel->setGeometry(50, 40, 100, 80);
  parent.show();
  // Lets the first showing paint, so that its regions do not count after the reset.
  QCoreApplication::processEvents();
  parent.Painted = QRegion();

  panel->SetBounds(50, 40, 100, 80);
  EXPECT_TRUE(parent.Painted.isEmpty());

  // No events are processed after this move, so the check holds only if SetBounds repaints the
  // parent before it returns.
  panel->SetBounds(120, 90, 110, 70);
  const int far = PanelShadowFarExtent(), nearExtent = PanelShadowNearExtent();
  // The old bounds and the new, written as edges: 120 + 110 = 230 and 90 + 70 = 160.
  for (const TRect &bounds : {TRect{50, 40, 150, 120}, TRect{120, 90, 230, 160}})
    for (const TRect &strip : ShadowStrips(bounds, far, nearExtent)) {
      // Whatever the panel itself covers now is repainted by the panel.
      const QRegion left = QRegion(windowing::ToQRect(strip)) - parent.Painted - panel->geometry();
      EXPECT_TRUE(left.isEmpty()) << strip.Left << "," << strip.Top;
    }
}

TEST(Drawing, CheckerboardBlendAndNormalize) {
  QImage image(20, 20, QImage::Format_RGB32);
  {
    QPainter p(&image);
    // Squares are 4 pixels wide and counted from the rectangle's corner, not the image's: from 2,
    // column 5 is still grey, column 6 white, and 10, 10 on the diagonal is grey again.
    FillCheckerboard(p, {2, 2, 20, 20});
  }
  const QRgb grey = qRgb(235, 235, 235), white = qRgb(255, 255, 255);
  EXPECT_EQ(image.pixel(2, 2), grey);
  EXPECT_EQ(image.pixel(5, 5), grey);
  EXPECT_EQ(image.pixel(6, 2), white);
  EXPECT_EQ(image.pixel(2, 6), white);
  EXPECT_EQ(image.pixel(6, 6), grey);
  EXPECT_EQ(image.pixel(10, 10), grey);

  const struct {
    TColor A, B;
    double T;
    // Each byte blends by itself and rounds to nearest: at 0.25, 255 falls to 191.25 and gives
    // 0xBF, while 0 rises to 63.75 and gives 0x40.
    TColor Result;
  } blends[] = {{0x000000, 0xFFFFFF, 0.5, 0x808080}, {0x0000FF, 0xFF0000, 0.25, 0x4000BF}, {0x102030, 0x102030, 0.7, 0x102030}};
  for (const auto &b : blends) {
    SCOPED_TRACE(b.T);
    EXPECT_EQ(BlendColors(b.A, b.B, b.T), b.Result);
  }
  EXPECT_EQ(NormalizeRect({30, 40, 10, 5}), (TRect{10, 5, 30, 40}));
}

TEST(Drawing, GlowHaloFollowsTheBlurredTextAndStaysInsideItsMargin) {
  const windowing::TFontSpec font{"DejaVu Sans", 14, windowing::TFontWeight::Bold};
  const windowing::TPoint extent = TextExtent(font, "Glow");
  ASSERT_GT(extent.X, 0);
  // A margin on both sides for the blur and 20 pixels more, which leave the far corner clear.
  TBitmap halo(extent.X + 2 * GlowMargin() + 20, extent.Y + 2 * GlowMargin() + 20, TPixelFormat::pf32bit);
  GlowTextBitmap(halo, font, "Glow", true);
  int strongest = 0;
  for (int y = 0; y < halo.Height(); ++y)
    for (int x = 0; x < halo.Width(); ++x)
      strongest = std::max(strongest, qAlpha(halo.Image().pixel(x, y)));
  // The strongest alpha must reach 255, so the halo has fully opaque pixels in spite of the blur.
  EXPECT_EQ(strongest, 255);
  // Far corner: beyond the text and the blur's reach.
  EXPECT_EQ(qAlpha(halo.Image().pixel(halo.Width() - 1, halo.Height() - 1)), 0);
}

TEST(Drawing, StateLineColoursByState) {
  const TColorScheme scheme("Bravel3", "");
  const struct {
    int State;
    QRgb Line;  // of the bottom row, white when none is drawn
  } cases[] = {{vsNormal, qRgb(255, 255, 255)}, {vsActive, qRgb(255, 255, 255)}, {vsPressed, qRgb(0x9E, 0x82, 0x55)},
               {vsChecked, qRgb(0xA7, 0x8E, 0x66)}, {vsHotCheck, qRgb(0x7B, 0x66, 0x45)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.State);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      windowing::TCanvas canvas(&image);
      // For a rectangle 20 wide the line must cover x 1 and 18 on the bottom row, 9, and leave the
      // end pixels 0 and 19 as they were.
      scheme.DrawStateLine(canvas, {0, 0, 20, 10}, c.State);
    }
    EXPECT_EQ(image.pixel(1, 9), c.Line);
    EXPECT_EQ(image.pixel(18, 9), c.Line);
    EXPECT_EQ(image.pixel(0, 9), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(19, 9), qRgb(255, 255, 255));
  }
}

} // namespace
} // namespace bravel::foundation::gui
