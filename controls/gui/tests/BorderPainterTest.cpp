// HTML borders, fills and captions painted into images, checked pixel by
// pixel; the pictures stay in the build folder for a look.
#include "controls/LengthUnits.h"
#include "controls/gui/BorderPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace bravel::controls::gui {
namespace {

// TColor keeps red in the low byte and blue in the high one, so 0x0000FF is red and 0x800000
// further down is a dark blue.
constexpr TColor Red = 0x0000FF;
constexpr TColor White = 0xFFFFFF;

// A 40 x 30 picture, first cleared to a colour nothing paints with.
QImage Paint(const std::string &name, const std::function<void(QPainter &)> &paint) {
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(QColor(1, 2, 3));
  {
    // The inner scope ends the painter before the image is saved and returned.
    QPainter painter(&image);
    paint(painter);
  }
  // The saved file is only for looking at; the checks use the returned image, so a failed save
  // fails no test.
  image.save(QString::fromStdString(std::string(BRAVEL_BINARY_DIR) + "/controls/gui/border-" + name + ".png"));
  return image;
}

TRect Units(int widthPixels, int heightPixels) {
  return TRect{0, 0, PixelsToUnits(widthPixels), PixelsToUnits(heightPixels)};
}

// One row of pixels as letters: R red, W white, o the untouched colour,
// ? anything else.
std::string Row(const QImage &image, int y, int from, int count) {
  std::string text;
  for (int x = from; x < from + count; ++x) {
    const QColor c = image.pixelColor(x, y);
    // Colours must match exactly, so a blended or antialiased pixel reads as ? and breaks the
    // comparison.
    text += c == QColor(255, 0, 0) ? 'R' : c == QColor(255, 255, 255) ? 'W' : c == QColor(1, 2, 3) ? 'o' : '?';
  }
  return text;
}

TEST(PaintHTMLBorder, DashedTopRowsTakeTheFillInTheirGaps) {
  const QImage image = Paint("dashed", [](QPainter &p) {
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsDashed, bsTop, false, false, White, Red, PixelsToUnits(2));
  });
  // At a width of 2 pixels a dash takes 3 pixels and a gap 3 more. Fourteen pixels hold two such
  // periods of 6 and the first two pixels of a third.
  EXPECT_EQ(Row(image, 0, 0, 14), "RRRWWWRRRWWWRR");
  EXPECT_EQ(Row(image, 1, 0, 14), "RRRWWWRRRWWWRR");
  // The border is 2 pixels thick, so row 2 is already plain fill.
  EXPECT_EQ(Row(image, 2, 0, 14), "WWWWWWWWWWWWWW");
  EXPECT_EQ(Row(image, 29, 0, 4), "WWWW") << "no bottom border";

  const QImage dotted = Paint("dotted-transparent", [](QPainter &p) {
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsDotted, bsLeft | bsBottom, false, true, White, Red,
                    PixelsToUnits(1));
  });
  // The left side comes after the bottom one: its pattern, counted from the
  // top, puts a gap in the corner.
  EXPECT_EQ(Row(dotted, 29, 0, 9), "WWWWRWWWR") << "gaps take the fill colour";
  // Dots of one pixel come every fourth pixel. Row 4 has one on the left side, while row 29 (4 x 7
  // + 1) falls in a gap, which is why the corner checked above is white.
  EXPECT_EQ(Row(dotted, 4, 0, 3), "Roo") << "a transparent control keeps its border but no fill";
}

// The picture against its committed golden in tests/data
// (BRAVEL_UPDATE_GOLDENS=1 rewrites it: look at the picture and the diff).
void ExpectGolden(const QImage &image, const std::string &name) {
  const QString golden = QString::fromStdString(std::string(BRAVEL_TEST_DATA) + "/" + name + ".png");
  // Only the variable's presence counts, so an empty value or 0 also rewrites the goldens.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS")) {
    // There is no return after the save: an update run reads the new file back and compares it
    // too.
    ASSERT_TRUE(image.save(golden));
  }
  const QImage expected = QImage(golden).convertToFormat(QImage::Format_ARGB32);
  // A missing or unreadable file gives a null image, which stays null through the conversion and
  // is caught here.
  ASSERT_FALSE(expected.isNull()) << golden.toStdString();
  // Sizes are compared first so that the loops below never ask the golden for a pixel outside it.
  ASSERT_EQ(expected.size(), image.size());
  // A failed ASSERT leaves only this helper, so the calling test goes on to its next picture.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << name << " at " << x << "," << y;
}

TEST(PaintHTMLBorder, PicturesMatchTheirGoldens) {
  // The name given to Paint is for the copy in the build folder; the last argument of ExpectGolden
  // names the committed file.
  ExpectGolden(Paint("golden-dashed", [](QPainter &p) {
                 PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsDashed, bsTop, false, false, White, Red,
                                 PixelsToUnits(2));
               }),
               "border-dashed-top-2");
  ExpectGolden(Paint("golden-inset", [](QPainter &p) {
                 PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsInSet, AllBorderSides, false, false, clBtnFace,
                                 Red, PixelsToUnits(2));
               }),
               "border-inset-btnface-2");
  ExpectGolden(Paint("golden-mixed", [](QPainter &p) {
                 // The rectangle stays 3 pixels clear at the sides and 2 at top and bottom. That
                 // margin keeps the untouched colour in the golden, so paint outside the rectangle
                 // shows up as a difference.
                 PaintHTMLBorder(p, TRect{PixelsToUnits(3), PixelsToUnits(2), PixelsToUnits(37), PixelsToUnits(28)},
                                 THTMLBorderStyle::bsDotted, bsLeft | bsRight | bsBottom, false, false, 0xE0FFE0,
                                 0x800000, PixelsToUnits(3));
               }),
               "border-dotted-3-sides");
}

TEST(PaintHTMLBorder, InsetOnButtonFaceUsesTheSystemShades) {
  const QImage image = Paint("inset-btnface", [](QPainter &p) {
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsInSet, AllBorderSides, false, false, clBtnFace, Red,
                    PixelsToUnits(2));
  });
  // With the button face as the fill, the sides come out in these greys and the Red passed as the
  // border colour is not used.
  const QColor shadow(128, 128, 128), highlight(255, 255, 255), face(212, 208, 200);
  EXPECT_EQ(image.pixelColor(0, 0), shadow);
  EXPECT_EQ(image.pixelColor(1, 1), shadow);
  // The bottom left corner is split on the diagonal: row 28 of column 0 still belongs to the dark
  // left side, row 29 to the light bottom one.
  EXPECT_EQ(image.pixelColor(0, 28), shadow);
  EXPECT_EQ(image.pixelColor(0, 29), highlight);
  EXPECT_EQ(image.pixelColor(39, 0), highlight);
  EXPECT_EQ(image.pixelColor(38, 28), highlight);
  EXPECT_EQ(image.pixelColor(2, 2), face);

  const QImage outset = Paint("outset-red", [](QPainter &p) {
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsOutSet, AllBorderSides, false, false, White, Red,
                    PixelsToUnits(1));
  });
  // getHsl fills all three values, but only the lightness is compared. Outset puts the lighter
  // shade at the top left, the reverse of inset.
  int h = 0, s = 0, l = 0;
  outset.pixelColor(0, 0).getHsl(&h, &s, &l);
  EXPECT_EQ(l, QColor(Qt::red).lightness() + 40) << "the lighter shade of the border colour top-left";
  outset.pixelColor(39, 29).getHsl(&h, &s, &l);
  EXPECT_EQ(l, QColor(Qt::red).lightness() - 40);
}

TEST(PaintHTMLBorder, ThinBordersAndDesignFrames) {
  const QImage thin = Paint("thin", [](QPainter &p) {
    // The width of 100 is in units, not pixels, and comes to less than half a pixel.
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsSingle, AllBorderSides, false, false, White, Red, 100);
  });
  EXPECT_EQ(Row(thin, 0, 0, 3), "WWW") << "a width under half a pixel draws only the fill";

  const QImage framed = Paint("design-frame", [](QPainter &p) {
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsSingle, AllBorderSides, true, false, White, Red,
                    PixelsToUnits(3), true);
  });
  // Grey at columns 0 and 4 with white between them shows a broken line, not a solid one. The
  // control's own 3 pixel red border would have covered (1, 1).
  EXPECT_EQ(framed.pixelColor(0, 0), QColor(128, 128, 128));
  EXPECT_EQ(framed.pixelColor(1, 0), QColor(255, 255, 255));
  EXPECT_EQ(framed.pixelColor(4, 0), QColor(128, 128, 128));
  EXPECT_EQ(framed.pixelColor(1, 1), QColor(255, 255, 255)) << "one pixel, whatever the control's own border";

  const QImage single = Paint("single", [](QPainter &p) {
    PaintHTMLBorder(p, Units(40, 30), THTMLBorderStyle::bsSingle, bsRight, false, false, clNone, Red,
                    PixelsToUnits(2));
  });
  // The right side takes the last two columns, 38 and 39. A fill of clNone leaves the rest
  // untouched even though the transparent flag is false.
  EXPECT_EQ(Row(single, 15, 36, 4), "ooRR");
}

// The first column with ink darker than mid grey, or -1.
int FirstInkColumn(const QImage &image) {
  // Columns are the outer loop, so the first hit is the leftmost ink whatever its row.
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y).lightness() < 128)
        return x;
  return -1;
}

TEST(DrawTextInUnits, ACentredCaptionWiderThanItsControlStartsAtItsLeftEdge) {
  // The control spans pixel columns 50 to 69, far too narrow for twelve capital Ws.
  const TRect rect{PixelsToUnits(50), 0, PixelsToUnits(70), PixelsToUnits(30)};
  const auto draw = [&](bool adjust) {
    QImage image(200, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    DrawTextInUnits(painter, rect, "WWWWWWWWWWWW", adjust, false, false, TTextLayout::taVerticalCenter,
                    TTextAlignment::taCenter);
    painter.end();
    return FirstInkColumn(image);
  };
  const int adjusted = draw(true);
  EXPECT_GE(adjusted, 50);
  // The font differs between machines, so a few columns are allowed for the blank space before the
  // first letter and its soft edge.
  EXPECT_LE(adjusted, 53);
  EXPECT_LT(draw(false), 50) << "without adjusting the line is centred over both edges";
}

TEST(BorderHighlighter, DrawsFourPixelsInsideTheZoomedRectangle) {
  // Red at 170 of 255 over white: 85 green and blue, give or take the
  // blend's rounding.
  const auto faintRed = [](QColor c) { return c.red() == 255 && std::abs(c.green() - 85) <= 1 && c.green() == c.blue(); };
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    QImage dotted(40, 30, QImage::Format_ARGB32);
    dotted.fill(Qt::white);
    {
      QPainter p(&dotted);
      p.scale(zoom, zoom);
      // The rectangle is divided by the zoom, so it covers 40 x 30 pixels in both rounds (20 x 15
      // units at zoom 2) and the same pixels can be checked each time.
      BorderHighlighter().Draw(p, TRect{0, 0, int(40 / zoom), int(30 / zoom)}, 0, Red);
      EXPECT_DOUBLE_EQ(GetCanvasZoom(p), zoom) << "the painter's zoom comes back";
    }
    // Top and bottom rows: even positions faint red; left and right
    // columns: odd positions full red.
    for (int y : {4, 26}) {
      // The lines lie 4 pixels in from each edge: rows 4 and 30 - 4 = 26 here, columns 4 and 40 -
      // 4 = 36 below. Column 6 is even and gets a faint dot; column 7 is odd and stays white.
      EXPECT_TRUE(faintRed(dotted.pixelColor(6, y))) << y;
      EXPECT_EQ(dotted.pixelColor(7, y), QColor(Qt::white));
    }
    for (int x : {4, 36}) {
      EXPECT_EQ(dotted.pixelColor(x, 11), QColor(Qt::red));
      EXPECT_EQ(dotted.pixelColor(x, 12), QColor(Qt::white));
    }
    // Column 3 is just outside the frame and (20, 15) is in its middle, so only the line itself is
    // painted.
    EXPECT_EQ(dotted.pixelColor(3, 11), QColor(Qt::white));
    EXPECT_EQ(dotted.pixelColor(20, 15), QColor(Qt::white));
  }
  // Read after the dotted frames have already been drawn in Red, so the two draws below must find
  // that colour's patterns ready.
  const size_t patterns = BorderHighlighter().PatternCount();
  QImage solid(40, 30, QImage::Format_ARGB32);
  solid.fill(Qt::white);
  {
    QPainter p(&solid);
    BorderHighlighter().Draw(p, TRect{0, 0, 40, 30}, 2, Red);
    // Right less left is 16 - 10 = 6. Going 4 pixels in from both sides would put the right edge
    // left of the left one.
    BorderHighlighter().Draw(p, TRect{10, 10, 16, 13}, 0, Red); // narrower than 8: an inverted rectangle
  }
  EXPECT_EQ(BorderHighlighter().PatternCount(), patterns) << "a colour's patterns are made once";
  EXPECT_EQ(solid.pixelColor(4, 15), QColor(Qt::red));
  // A dotted frame would have only faint red at this even column of the top row, so full red here
  // tells the solid style apart.
  EXPECT_EQ(solid.pixelColor(20, 4), QColor(Qt::red));
  EXPECT_EQ(solid.pixelColor(20, 7), QColor(Qt::white));
}

// Pixels of the picture that are not white.
int InkCount(const QImage &image, const QRect &area) {
  int count = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <=. QRect(5, 5, 7,
  // 7) covers 5 to 11 both ways.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += image.pixelColor(x, y) != QColor(Qt::white);
  return count;
}

TEST(Glyphs, CheckedGlyphsDifferAndTheZoomAppliesToThem) {
  const auto draw = [](double zoom, const std::function<void(QPainter &)> &glyph) {
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(zoom, zoom);
    glyph(p);
    return image;
  };
  // The box runs from pixel 2 to pixel 15 at zoom 1, and from 4 to 30 at zoom 2.
  const TRect box{PixelsToUnits(2), PixelsToUnits(2), PixelsToUnits(15), PixelsToUnits(15)};
  for (bool radio : {false, true}) {
    SCOPED_TRACE(radio);
    const auto glyph = [&](bool checked) {
      // checked is captured by value because the returned lambda outlives the call that holds it;
      // box and radio live on outside.
      return [&, checked](QPainter &p) {
        if (radio)
          DrawRadioGlyph(p, box, checked);
        else
          DrawCheckBoxGlyph(p, box, checked);
      };
    };
    const QImage off = draw(1, glyph(false)), on = draw(1, glyph(true));
    // Pixels 5 to 11 are the inside of the box, where the mark adds ink to what the unchecked
    // glyph has.
    EXPECT_GT(InkCount(on, QRect(5, 5, 7, 7)), InkCount(off, QRect(5, 5, 7, 7)));
    EXPECT_EQ(InkCount(on, QRect(16, 0, 44, 60)), 0) << "nothing outside the rectangle";
    const QImage zoomed = draw(2, glyph(true));
    // Pixels 17 to 28 lie wholly beyond the unzoomed box, which ends at 15, so ink there can only
    // come from a scaled glyph.
    EXPECT_GT(InkCount(zoomed, QRect(17, 17, 12, 12)), 0) << "the glyph grows with the zoom";
    EXPECT_EQ(InkCount(zoomed, QRect(31, 0, 29, 60)), 0);
  }
  const QImage bar = draw(1, [](QPainter &p) {
    DrawScrollBarGlyph(p, TRect{0, 0, PixelsToUnits(16), PixelsToUnits(60)});
  });
  EXPECT_GT(InkCount(bar, QRect(0, 0, 16, 60)), 0);
  EXPECT_EQ(InkCount(bar, QRect(16, 0, 44, 60)), 0);
  // The arrows point away from each other: the top square's ink sits lower
  // in the bottom square mirrored.
  EXPECT_NE(bar.copy(0, 0, 16, 16), bar.copy(0, 44, 16, 16).mirrored(false, true).convertToFormat(bar.format()))
      << "an up and a down arrow";
}

TEST(ZoomArithmetic, RoundsHalvesToEven) {
  // 3 x 1.5 is 4.5 and goes down to 4, while 5 x 1.5 is 7.5 and goes up to 8. Rounding halves up
  // would give 5 for the first.
  EXPECT_EQ(ZoomScale(3, 1.5), 4);
  EXPECT_EQ(ZoomScale(5, 1.5), 8);
  EXPECT_EQ(ZoomUnscale(5, 2), 2);
  EXPECT_EQ(ZoomScaleFloat(2.5, 1), 2);
  // 3 / 2 = 1.5 becomes 2 and 7 / 2 = 3.5 becomes 4: both go to the even neighbour.
  EXPECT_EQ(UnzoomTopLeft(TRect{3, 7, 10, 10}, 2), (TPoint{2, 4}));
  // The two points may be any opposite corners: they are sorted to (2, 4) and (20, 40), then
  // halved.
  EXPECT_EQ(UnzoomRect(TPoint{20, 4}, TPoint{2, 40}, 2), (TRect{1, 2, 10, 20}));
  // The image is never filled or read; it only gives the painter a device to hold its transform.
  QImage image(4, 4, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.scale(1.5, 1.5);
  EXPECT_DOUBLE_EQ(GetCanvasZoom(painter), 1.5);
}

} // namespace
} // namespace bravel::controls::gui
