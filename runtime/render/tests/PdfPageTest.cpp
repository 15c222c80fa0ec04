// The drawing surface: content operators, units, text layout and pictures.
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfImage.h"
#include "runtime/render/PdfPage.h"
#include "runtime/render/SystemGraphics.h"

#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <regex>
#include <sstream>

namespace {

using namespace bravel::runtime::render;
using TLines = std::vector<std::string>;
using bravel::rtl::Round;

// A document on a page of 596 × 842 points (or the same in tenths of a
// millimetre), begun into memory.
struct TFixture {
  // Units 0 are points and 1 tenths of a millimetre. Units and stream are set before BeginDoc, so
  // the document starts with both in place.
  explicit TFixture(uint8_t units = 0) {
    Doc.SetUnits(units);
    Doc.SetMemoryStream(&Out);
    Doc.BeginDoc();
  }
  TPdfDoc Doc;
  std::string Out;
  TPdfPage &Page() { return Doc.Page(); }
  // Hands over the operators written since the last call and empties the list, so each check sees
  // its own drawing alone. Pen position, open clips and registered fonts stay; lines taken this
  // way no longer reach the finished file.
  TLines Take() {
    TLines lines = Page().Lines;
    Page().Lines.clear();
    return lines;
  }
};

// A picture of width × height pixels, every pixel 0x7F.
TDeviceGraphic Graphic(int32_t width, int32_t height, int bits);

TEST(TPdfPage, PaintStateDecidesWhatIsEmitted) {
  struct TCase {
    const char *Name;
    int32_t BrushStyle, PenStyle, PenWidth;
    TLines Expected;
  };
  // Brush style 0 fills and 1 does not; pen style 5 or width 0 draws no line. The closing operator
  // follows from the pair: B for both, f for fill, S for line. PDF counts y from the bottom, so
  // the lower edge 110 becomes 842 - 110 = 732, and the box is 90 by 90.
  const TCase cases[] = {
      {"no fill, no line", 1, 5, 1, {}},
      {"fill and solid line", 0, 0, 2, {"1 1 0 rg", "0 0 1 RG", "[]0 d", "2 w", "10 732 90 90 re B"}},
      {"fill only", 0, 5, 2, {"1 1 0 rg", "10 732 90 90 re f"}},
      {"zero pen width is no line", 0, 0, 0, {"1 1 0 rg", "10 732 90 90 re f"}},
      {"dashed line only", 1, 1, 3, {"0 0 1 RG", "[3 3]0 d", "3 w", "10 732 90 90 re S"}},
      {"any other style is dashed", 1, 6, 1, {"0 0 1 RG", "[3 3]0 d", "1 w", "10 732 90 90 re S"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFixture f;
    // Colours hold red in the lowest byte, then green and blue. 0x00FFFF is therefore yellow, "1 1
    // 0", and 0xFF0000 is blue, "0 0 1".
    f.Page().BrushColor = 0x00FFFF;
    f.Page().PenColor = 0xFF0000;
    f.Page().BrushStyle = c.BrushStyle;
    f.Page().PenStyle = c.PenStyle;
    f.Page().PenWidth = c.PenWidth;
    f.Page().Rectangle(10, 20, 100, 110);
    EXPECT_EQ(f.Take(), c.Expected);
  }
}

TEST(TPdfPage, LinesAndShapes) {
  TFixture f;
  TPdfPage &page = f.Page();
  page.PenStyle = 5;
  // The pen position must move even when nothing is drawn, because the next LineTo starts from it.
  page.LineTo(50, 60);
  EXPECT_TRUE(f.Take().empty());
  EXPECT_EQ(page.PenPos.X, 50) << "an invisible pen still moves";
  EXPECT_EQ(page.PenPos.Y, 60);
  page.Rectangle(10, 10, 10, 50);
  EXPECT_TRUE(f.Take().empty());

  page.PenStyle = 0;
  // A box without width collapses to a single line, here from 842 - 10 = 832 down to 842 - 50 =
  // 792. With the invisible pen above, the same call wrote nothing.
  page.Rectangle(10, 10, 10, 50);
  EXPECT_EQ(f.Take(), (TLines{"0 0 0 RG", "[]0 d", "1 w", "10 832 m", "10 792 l S"}));
  page.MoveTo(0, 0);
  page.LineTo(100, 42);
  EXPECT_EQ(f.Take(), (TLines{"0 0 0 RG", "[]0 d", "1 w", "0 842 m", "100 800 l S"}));
  const TPdfPoint points[] = {{0, 0}, {10, 20}, {30, 40}};
  // The second argument is the index of the last point, not the number of points: 2 draws all
  // three, and -1 draws none. The pen ends on the last point.
  page.Polyline(points, 2);
  EXPECT_EQ(f.Take(), (TLines{"0 0 0 RG", "[]0 d", "1 w", "0 842 m", "10 822 l", "30 802 l", " S"}));
  EXPECT_EQ(page.PenPos.X, 30);
  page.Polyline(points, -1);
  EXPECT_TRUE(f.Take().empty());

  page.BrushStyle = 1;
  page.FillRect({0, 0, 10, 10});
  EXPECT_TRUE(f.Take().empty());
  // Clips nest: each one saves the graphics state with q before it narrows the area, and each
  // Unclip restores one level with Q.
  page.ClipRect({0, 0, 100, 100});
  page.ClipRect({10, 10, 20, 20});
  page.Unclip();
  page.Unclip();
  EXPECT_EQ(f.Take(), (TLines{"q", "0 742 100 100 re W n", "q", "10 822 10 10 re W n", "Q", "Q"}));
}

TEST(TPdfPage, EveryRestoreHasItsSave) {
  TFixture f;
  TPdfPage &page = f.Page();
  // An unclip without a clip writes nothing.
  page.Unclip();
  EXPECT_TRUE(f.Take().empty());
  page.ClipRect({0, 0, 10, 10});
  // The second call has no clip left to close. A Q without its q would be an error in the content
  // stream.
  page.Unclip();
  page.Unclip();
  EXPECT_EQ(f.Take(), (TLines{"q", "0 832 10 10 re W n", "Q"}));
  // Clips still open when the page ends are closed in its content stream.
  page.ClipRect({0, 0, 10, 10});
  page.ClipRect({0, 0, 5, 5});
  // EndDoc adds the two missing Q lines before the stream ends. The lines are not taken
  // beforehand, since Take would remove them from the page.
  f.Doc.EndDoc();
  EXPECT_NE(f.Out.find("q\r\n0 837 5 5 re W n\r\nQ\r\nQ\r\nendstream"), std::string::npos);
}

TEST(TPdfPage, DrawingOutsideTheDocumentIsRefused) {
  TPdfDoc doc;
  std::string out;
  doc.SetMemoryStream(&out);
  const TDeviceGraphic graphic = Graphic(2, 2, 24);
  // Every entry must fail in both states below with the same message for that state, whatever it
  // would have drawn.
  const std::pair<const char *, std::function<void(TPdfPage &)>> operations[] = {
      {"fill", [](TPdfPage &p) { p.FillRect({0, 0, 10, 10}); }},
      {"rectangle", [](TPdfPage &p) { p.Rectangle(0, 0, 10, 10); }},
      {"line", [](TPdfPage &p) { p.LineTo(10, 10); }},
      {"clip", [](TPdfPage &p) { p.ClipRect({0, 0, 10, 10}); }},
      {"unclip", [](TPdfPage &p) { p.Unclip(); }},
      {"text", [](TPdfPage &p) { p.TextOut(0, 0, "x"); }},
      {"text box", [](TPdfPage &p) { p.TextRect({0, 0, 100, 100}, "x", 0, 0, false, false); }},
      {"picture", [&](TPdfPage &p) { p.DrawImage({0, 0, 10, 10}, 2, 2, graphic); }},
      {"measure a new face", [](TPdfPage &p) {
         // Measuring looks harmless, but it registers the face with the document, and that is
         // refused outside BeginDoc and EndDoc as well.
         p.FontName = "Courier New";
         p.TextWidth("x");
       }},
  };
  const std::pair<const char *, std::string> states[] = {
      {"not begun", "The PDF document has not been begun"},
      {"ended", "The PDF document has ended: nothing more can be drawn on it"}};
  for (const auto &[state, error] : states) {
    // The same document serves both rounds: untouched in the first, begun and ended in the second.
    if (std::string(state) == "ended") {
      doc.BeginDoc();
      doc.EndDoc();
    }
    // The output is compared after each operation, so a refused call must leave neither page lines
    // nor a changed file behind.
    const std::string before = out;
    for (const auto &[name, operation] : operations) {
      SCOPED_TRACE(std::string(state) + ", " + name);
      try {
        operation(doc.Page());
        ADD_FAILURE() << "not refused";
      } catch (const EPdfError &failure) {
        EXPECT_EQ(std::string(failure.what()), error);
      }
      EXPECT_TRUE(doc.Page().Lines.empty());
      EXPECT_EQ(out, before);
    }
  }
}

TEST(TPdfPage, MissingFaceFallsBackAndBadSizesAreRefused) {
  TFixture f;
  TPdfPage &page = f.Page();
  page.FontName = "";
  page.TextOut(0, 0, "x");
  EXPECT_EQ(f.Take()[1], "/F0 10 Tf");
  EXPECT_EQ(f.Doc.Fonts()[0].first.substr(0, 6), "Arial=");
  for (int32_t size : {0, -12}) {
    page.FontSize = size;
    try {
      page.TextOut(0, 0, "x");
      ADD_FAILURE() << size << " not refused";
    } catch (const EPdfError &failure) {
      EXPECT_EQ(std::string(failure.what()), "Font size must be above 0: " + std::to_string(size));
    }
    // The size is checked before "BT" is written, so no half-finished text object stays on the
    // page.
    EXPECT_TRUE(f.Take().empty());
  }
  // The document can still be ended after the refusals, and the empty name must not have reached
  // the file.
  f.Doc.EndDoc();
  EXPECT_NE(f.Out.find("/BaseFont /Arial\r\n"), std::string::npos);
  EXPECT_EQ(f.Out.find("/BaseFont /\r\n"), std::string::npos);
}

TEST(TPdfPage, CoordinatesAndColours) {
  TFixture f(1);
  // The page is 2970 tenths high, and 2970 * 72 / 254 is 841.89 points; the top of the page is
  // therefore the largest y. Across, 2103 * 72 / 254 gives 596.126.
  EXPECT_EQ(f.Page().PointText(0, 0), "0 841.89");
  EXPECT_EQ(f.Page().PointText(2103, 2970), "596.126 0");
  // Each byte is divided by 255, so 0x80 gives 128 / 255 = 0.502. With the top bit set the low
  // part picks a system colour: 5 comes out white and 0x12 black. 0xFF, which is no Windows system
  // colour, comes out black too.
  const std::pair<int32_t, std::string> colours[] = {{255, "1 0 0"},
                                                     {0x808080, "0.502 0.502 0.502"},
                                                     {0xFF0000, "0 0 1"},
                                                     {int32_t(0x80000005), "1 1 1"},
                                                     {int32_t(0x80000012), "0 0 0"},
                                                     {int32_t(0x800000FF), "0 0 0"}};
  for (const auto &[colour, text] : colours)
    EXPECT_EQ(TPdfPage::ColorText(colour), text) << colour;
}

// The same drawing in tenths of a millimetre and in points gives the same
// numbers once scaled: 254 tenths are 72 points.
TEST(TPdfPage, UnitsGiveTheSameContentAfterScaling) {
  struct TCase {
    const char *Name;
    std::function<void(TPdfPage &, int32_t)> Draw; // argument: document units per 72 points
  };
  const TCase cases[] = {
      {"rectangle", [](TPdfPage &p, int32_t u) { p.Rectangle(u, 2 * u, 3 * u, 5 * u); }},
      {"fill", [](TPdfPage &p, int32_t u) { p.FillRect({u / 2, u, u, 2 * u}); }},
      {"line", [](TPdfPage &p, int32_t u) {
         p.MoveTo(u, u);
         p.LineTo(4 * u, 7 * u);
       }},
      {"clip", [](TPdfPage &p, int32_t u) { p.ClipRect({0, 0, 2 * u, u}); }},
      {"text", [](TPdfPage &p, int32_t u) { p.TextOut(u, 3 * u, "Units"); }},
      {"pen width", [](TPdfPage &p, int32_t u) {
         p.PenWidth = u;
         p.MoveTo(0, 0);
         p.LineTo(u, u);
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TLines results[2];
    // The unit code serves as index into results as well, so the two runs end up side by side.
    for (uint8_t units : {0, 1}) {
      TFixture f(units);
      const int32_t perInch = units == 1 ? 254 : 72;
      // The page is 10 inches high and 8 wide in either unit. The height must match, because each
      // y is counted from it.
      f.Doc.PageHeight = 10 * perInch;
      f.Doc.PageWidth = 8 * perInch;
      // Half an inch is 36 points or 127 tenths. Both are whole numbers, so no rounding can make
      // the two runs differ.
      f.Page().PenWidth = perInch / 2;
      c.Draw(f.Page(), perInch);
      results[units] = f.Take();
    }
    // Two empty results would be equal as well; this makes sure something was drawn.
    EXPECT_FALSE(results[0].empty());
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST(TPdfPage, TextOutPlacesTheBaselineBelowTheTop) {
  TFixture f;
  TPdfPage &page = f.Page();
  page.FontName = "Arial";
  page.FontSize = 10;
  page.FontColor = 0x0000FF;
  page.TextOut(100, 42, "a(b)");
  const TPdfFont &font = f.Doc.GetFont("Arial", 0);
  // d is the size scaled by 72 / 96 and rounded: 8.
  EXPECT_EQ(f.Take(), (TLines{"BT", "/F0 10 Tf", "1 0 0 rg", "100 " + FormatNumber(800 - 8 * font.Ascent / 1000) + " Td",
                              "(a\\(b\\)) Tj", "ET"}));
  // Bold is a new face and becomes F1. The underline bit adds no face of its own.
  page.FontStyle = PdfBold | PdfUnderline;
  page.TextOut(0, 0, "x");
  EXPECT_EQ(f.Take()[1], "/F1 10 Tf");
}

TEST(TPdfPage, UnderlineAndStrikeOutAreBarsInTheTextColour) {
  TFixture f;
  TPdfPage &page = f.Page();
  page.FontName = "Arial";
  page.FontSize = 10;
  page.FontColor = 0x0000FF;
  // The baseline of text at 42 is 800 - 8 * ascent / 1000 (see above).
  const double baseline = 800 - 8 * f.Doc.GetFont("Arial", 0).Ascent / 1000.0;
  // Measured before a style is set; the bars must have this width under the underline and
  // strike-out styles too.
  const double width = page.TextWidth("Total");
  // Each case: the style and the bars expected, -1 below the baseline (an
  // underline), 1 above it (a strike-out).
  const std::pair<int32_t, std::vector<int>> cases[] = {
      {0, {}}, {PdfUnderline, {-1}}, {PdfStrikeOut, {1}}, {PdfUnderline | PdfStrikeOut, {-1, 1}}};
  for (const auto &[style, sides] : cases) {
    SCOPED_TRACE(style);
    page.FontStyle = style;
    page.TextOut(100, 42, "Total");
    const TLines lines = f.Take();
    std::vector<std::string> bars;
    // A filled rectangle ends in "re f", which none of the text operators do, so this picks out
    // the bars.
    for (const std::string &line : lines)
      if (line.size() > 5 && line.compare(line.size() - 4, 4, "re f") == 0)
        bars.push_back(line);
    ASSERT_EQ(bars.size(), sides.size());
    if (!sides.empty()) {
      // The bars are filled shapes, so their colour comes from the fill colour operator, as that
      // of the text does.
      EXPECT_NE(std::find(lines.begin(), lines.end(), "1 0 0 rg"), lines.end());
    }
    for (size_t i = 0; i < bars.size(); ++i) {
      double x = 0, y = 0, w = 0, h = 0;
      ASSERT_EQ(std::sscanf(bars[i].c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h), 4) << bars[i];
      EXPECT_DOUBLE_EQ(x, 100);
      EXPECT_NEAR(w, width, 0.01);
      EXPECT_GT(h, 0);
      // y grows upwards in PDF, so y is the lower edge of a bar and y + h the upper one. An
      // underline must end below the baseline, and a strike-out must start above it. With both
      // styles the underline comes first.
      if (sides[i] < 0) {
        EXPECT_LT(y + h, baseline);
      } else {
        EXPECT_GT(y, baseline);
      }
    }
  }
}

TEST(TPdfPage, MeasuresFollowTheFontMetrics) {
  TFixture f(1);
  TPdfPage &page = f.Page();
  page.FontSize = 12;
  const TPdfFont &font = PdfFontManager().GetFont("Arial", 0);
  // Document units per screen pixel: an inch is 254 tenths or 96 pixels, so about 2.646.
  const double p = f.Doc.PixelScale();
  EXPECT_DOUBLE_EQ(p, 254.0 / 96);
  const int64_t pixels = PdfFontManager().MeasureText(font, "Hello").first;
  // Font widths are pixels at a size of 1000 points, so they are scaled by size / 1000 and by the
  // pixel scale, then rounded once at the end. 1000 pixels at size 12 give 0.012 * 2645.8 = 31.75,
  // which is 32.
  EXPECT_EQ(page.TextWidth("Hello"), int32_t(Round(12 / 1000.0 * (pixels * p))));
  EXPECT_EQ(page.TextHeight("x"), int32_t(Round(12 / 1000.0 * (font.Height * p))));
  EXPECT_EQ(page.TextAscent(), int32_t(Round(12 / 1000.0 * (PdfFontManager().AscentPixels(font) * p))));
  // The height of one line is rounded first and then multiplied, so the total is an exact multiple
  // of TextHeight.
  EXPECT_EQ(page.WrappedTextHeight("a\nb\nc", 1000, false), 3 * page.TextHeight("A"));
  EXPECT_EQ(f.Doc.Fonts().size(), 1u) << "measuring registers the font";
}

TEST(TPdfPage, SplitLinesCutsAtEveryBreak) {
  // A break at the end opens one more, empty line, and empty text is still one line. "\r\n" counts
  // as one break, but "\n\r" as two.
  const std::pair<std::string, TLines> cases[] = {
      {"abc\n", {"abc", ""}},       {"abc\r\n", {"abc", ""}}, {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"", {""}},                   {"\r\r", {"", "", ""}},   {"\n\r", {"", "", ""}},
      {"one line", {"one line"}},
  };
  TFixture f;
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text);
    TLines lines;
    f.Page().SplitLines(lines, text, false, 100);
    EXPECT_EQ(lines, expected);
  }
}

TEST(TPdfPage, WrappingBreaksAfterBreakCharacters) {
  TFixture f(1);
  TPdfPage &page = f.Page();
  struct TCase {
    std::string Text;
    std::string FitsUpTo; // the width is that of this text
    TLines Expected;
  };
  // A space, hyphen or slash stays at the end of the line it closes. If a line has no such
  // character, it is cut after the last character that fits, as with "nobreakshere". Breaks in the
  // text cut as before.
  const TCase cases[] = {
      {"Hello world", "Hello wo", {"Hello ", "world"}},
      {"alpha-beta", "alpha-be", {"alpha-", "beta"}},
      {"path/to/file", "path/to/f", {"path/to/", "file"}},
      {"nobreakshere", "nobreak", {"nobreak", "shere"}},
      {"fits", "fits", {"fits"}},
      {"a b\nc d", "a b", {"a b", "c d"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TLines lines;
    // Half the next character more: clear of rounding either way.
    const std::string next = c.Text.substr(c.FitsUpTo.size(), 1);
    page.SplitLines(lines, c.Text, true, page.TextWidth(c.FitsUpTo) + page.TextWidth(next) / 2);
    EXPECT_EQ(lines, c.Expected);
  }
  // A box narrower than one character still ends: one character a line.
  for (int32_t width : {1, 0, -50}) {
    SCOPED_TRACE(width);
    TLines lines;
    // Each line takes at least one character even when none fits, or the splitting could never
    // reach the end of the text.
    page.SplitLines(lines, "Wide", true, width);
    EXPECT_EQ(lines, (TLines{"W", "i", "d", "e"}));
  }
}

TEST(TPdfPage, TextIsMeasuredAndCutAsWholeCharacters) {
  // The source character set belongs to the process, not to the document, so it is kept here and
  // put back in the last line. An ASSERT that fails in between would return early and leave the
  // changed set to later tests.
  const std::string charset = PdfSourceCharset();
  TFixture f(1);
  TPdfPage &page = f.Page();
  SetPdfSourceCharset("windows-1252");
  // Byte E9 in Windows-1252 and the pair C3 A9 in UTF-8 are the same letter, so both spellings
  // must give one width.
  const int32_t latin = page.TextWidth("caf\xE9");
  SetPdfSourceCharset("utf-8");
  EXPECT_EQ(page.TextWidth("caf\xC3\xA9"), latin);
  TLines lines;
  // A width of 1 holds no character, so each line gets one: two letters of two bytes and the euro
  // sign of three. A cut by bytes would split them.
  page.SplitLines(lines, "\xC3\xA9\xC3\xA9\xE2\x82\xAC", true, 1);
  EXPECT_EQ(lines, (TLines{"\xC3\xA9", "\xC3\xA9", "\xE2\x82\xAC"}));
  // One unit short of two letters, so a cut falls between them. SplitLines also starts the list
  // over: the three-byte euro sign from the call before would fail the even-length check.
  page.SplitLines(lines, "\xC3\xA9\xC3\xA9\xC3\xA9", true, page.TextWidth("\xC3\xA9\xC3\xA9") - 1);
  for (const std::string &line : lines)
    EXPECT_EQ(line.size() % 2, 0u) << "a piece holds whole characters";
  SetPdfSourceCharset(charset);
}

TEST(TPdfPage, TextBeyondWindows1252IsMeasuredAndDrawnByGlyph) {
  TFixture f(1);
  TPdfPage &page = f.Page();
  // Greek and Cyrillic words: widths of their own glyphs, not of the bytes.
  const std::string greek = "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1";
  const std::string latin = "Kalimera";
  // The word has 8 letters but 16 bytes in UTF-8. Measured by bytes it would come out far wider
  // than the 8 Latin letters, beyond the bound of 5 / 4.
  EXPECT_GT(page.TextWidth(greek), page.TextWidth(latin) * 3 / 4);
  EXPECT_LT(page.TextWidth(greek), page.TextWidth(latin) * 5 / 4);
  const std::string text = greek + " " + greek + " \u0421\u044A\u0435\u0448\u044C \u0436\u0435";
  // Room for one Greek word with its space and one unit to spare, so the three words go on three
  // lines.
  const int32_t width = page.TextWidth(greek + " ") + 1;
  TLines lines;
  page.SplitLines(lines, text, true, width);
  ASSERT_EQ(lines.size(), 3u);
  std::string joined;
  for (const std::string &line : lines) {
    EXPECT_LE(page.TextWidth(line), width) << line;
    joined += line;
  }
  // Joining the pieces must give the text again: the spaces at the breaks are kept, not swallowed.
  EXPECT_EQ(joined, text);
  // Drawn as glyph ids in the face's Unicode form; Windows-1252 text stays
  // a literal string in the simple font.
  page.TextOut(0, 0, greek);
  page.TextOut(0, 0, "caf\u00E9");
  const TLines drawn = f.Take();
  ASSERT_EQ(drawn.size(), 12u);
  // Measuring registered the simple font first.
  EXPECT_EQ(drawn[1], "/F1 10 Tf");
  // Each of the 8 letters is one glyph id of four hexadecimal digits.
  EXPECT_TRUE(std::regex_match(drawn[4], std::regex("<([0-9A-F]{4}){8}> Tj"))) << drawn[4];
  EXPECT_EQ(drawn[7], "/F0 10 Tf");
  // \351 is octal for E9, the Windows-1252 code of the accented letter.
  EXPECT_EQ(drawn[10], "(caf\\351) Tj");
  // The Unicode form of a face is registered under a key of its own, so it has an index separate
  // from the simple font.
  EXPECT_EQ(f.Doc.Fonts()[1].first.substr(0, 17), "Arial;Identity-H=");
}

// Counts the lines that contain the text, not how often it occurs; a line with two matches counts
// once.
int CountOf(const TLines &lines, const std::string &text) {
  return int(std::count_if(lines.begin(), lines.end(),
                           [&](const std::string &line) { return line.find(text) != std::string::npos; }));
}

TEST(TPdfPage, TextRectShowsOnlyLinesThatFit) {
  TFixture f;
  TPdfPage &page = f.Page();
  const int32_t lh = page.TextHeight("A");
  ASSERT_GT(lh, 0);
  // The box is two and a half lines high. The third line would stick out at the bottom, so it is
  // left out whole, not cut.
  page.TextRect({0, 100, 300, 100 + lh * 5 / 2}, "one\ntwo\nthree\nfour", 0, 0, false, false);
  TLines lines = f.Take();
  EXPECT_EQ(CountOf(lines, ") Tj"), 2);
  EXPECT_EQ(CountOf(lines, "(one) Tj"), 1);
  EXPECT_EQ(CountOf(lines, "(two) Tj"), 1);

  // Lines that would start below the page are not written.
  const int32_t bottom = f.Doc.PageHeight;
  // The box itself is tall enough for all three lines, but it starts half a line above the page's
  // lower edge, so here the page sets the limit.
  page.TextRect({0, bottom - lh / 2, 300, bottom + 10 * lh}, "a\nb\nc", 0, 0, false, false);
  EXPECT_EQ(CountOf(f.Take(), "Tj"), 0);

  // Empty text writes nothing at all, not even the q and Q of the clip asked for.
  page.TextRect({0, 0, 300, 300}, "", 0, 0, false, true);
  EXPECT_TRUE(f.Take().empty());
  page.TextRect({0, 0, 300, 300}, "clipped", 0, 0, false, true);
  lines = f.Take();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "q");
  EXPECT_EQ(lines.back(), "Q");
  // Wrapping takes the place of clipping: the clip flag is set, yet the output starts with the
  // text itself.
  page.TextRect({0, 0, 300, 300}, "wrapped, not clipped", 0, 0, true, true);
  EXPECT_EQ(f.Take().front(), "BT");
  page.FontSize = 0;
  // Unlike TextOut, which throws for a size of 0, the text box writes no text and raises no error.
  page.TextRect({0, 0, 300, 300}, "no height", 0, 0, false, false);
  EXPECT_EQ(CountOf(f.Take(), "Tj"), 0);
}

TEST(TPdfPage, TextRectAlignments) {
  TFixture f;
  TPdfPage &page = f.Page();
  const int32_t lh = page.TextHeight("A"), width = page.TextWidth("word");
  const TPdfFont &font = f.Doc.GetFont("Arial", 0);
  const double below = 8 * font.Ascent / 1000; // baseline under the line's top
  struct TCase {
    int Horizontal, Vertical;
    int32_t X, Y;
  };
  const TPdfRect box{100, 200, 400, 500};
  // Code 1 sets the text to the right or the bottom, 2 centres it. The centred x is (100 + 400 -
  // width) / 2. With a line height of 12 and an ascent of 9, the centred y is 12 + (700 - 12) / 2
  // - 9 = 347; it never goes above the top of the box at 200.
  const TCase cases[] = {
      {0, 0, 100, 200},
      {1, 1, 400 - width, 500 - lh},
      {2, 2, int32_t(Round((500.0 - width) / 2)),
       std::max<int32_t>(200, lh + int32_t(Round((700.0 - lh) / 2)) - page.TextAscent())},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Horizontal) + " " + std::to_string(c.Vertical));
    page.TextRect(box, "word", c.Horizontal, c.Vertical, false, false);
    const TLines lines = f.Take();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], FormatNumber(c.X) + " " + FormatNumber(842.0 - c.Y - below) + " Td");
  }
}

TDeviceGraphic Graphic(int32_t width, int32_t height, int bits) {
  TDeviceGraphic graphic;
  // Up to 8 bits a pixel the bitmap needs a colour table with four bytes an entry: 256 * 4 = 1024
  // bytes at 8 bits. Deeper pictures have none.
  const std::string table(bits <= 8 ? (size_t(1) << bits) * 4 : 0, '\0');
  graphic.LoadBitmap(
      MakeBitmapFile(width, height, bits, std::string(size_t(width * height * bits / 8), '\x7F'), table));
  EXPECT_FALSE(graphic.IsEmpty());
  return graphic;
}

TEST(TPdfPage, DrawImageFitsAndCentres) {
  struct TCase {
    const char *Name;
    int32_t W, H;
    std::string Box;
  };
  // The picture grows to the box in its own proportions and is centred in the space left over. 200
  // by 100 becomes 1000 by 500 with 250 free above, so its lower edge is at 750, and 842 - 750 =
  // 92. The extents written are one less, 999 and 499.
  const TCase cases[] = {
      {"wide picture, square box", 200, 100, "999 0 0 499 0 92 cm"},
      {"tall picture, square box", 100, 200, "499 0 0 999 250 -158 cm"},
      {"same proportions", 300, 300, "999 0 0 999 0 -158 cm"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFixture f;
    const TDeviceGraphic graphic = Graphic(c.W, c.H, 24);
    f.Page().DrawImage({0, 0, 1000, 1000}, c.W, c.H, graphic);
    EXPECT_EQ(f.Take(), (TLines{"q", c.Box, "/Im0 Do", "Q"}));
    EXPECT_EQ(f.Doc.Images().size(), 1u);
  }
  TFixture f;
  const TDeviceGraphic graphic = Graphic(10, 10, 24);
  // A box without width or height, or an empty picture, neither draws nor registers an image, so
  // the file gets no unused object.
  f.Page().DrawImage({5, 5, 5, 50}, 10, 10, graphic);
  f.Page().DrawImage({5, 5, 50, 5}, 10, 10, graphic);
  const TDeviceGraphic empty;
  f.Page().DrawImage({0, 0, 100, 100}, 10, 10, empty);
  EXPECT_TRUE(f.Take().empty());
  EXPECT_TRUE(f.Doc.Images().empty());
}

TEST(TPdfPage, TransparentPicturesGetASoftMask) {
  struct TCase {
    const char *Name;
    int Bits;
    std::string Mask;
  };
  // With 32 bits the mask carries the pixels' own 0x7F; with 8 bits it is 0xFF throughout, fully
  // opaque.
  const TCase cases[] = {{"32-bit", 32, std::string(4, '\x7F')}, {"8-bit", 8, std::string(4, '\xFF')}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFixture f;
    // Without compression the filter list of the mask holds the text encoding alone, as checked
    // below.
    f.Doc.Compression = 0;
    TDeviceGraphic graphic = Graphic(2, 2, c.Bits);
    graphic.HasAlpha = true;
    f.Page().DrawImage({0, 0, 100, 100}, 2, 2, graphic);
    // The mask is registered first and takes /Im0, so the picture to draw is /Im1. Lines is read
    // in place here because Take would empty the content before EndDoc.
    EXPECT_EQ(f.Page().Lines[2], "/Im1 Do");
    ASSERT_EQ(f.Doc.Images().size(), 2u);
    EXPECT_TRUE(f.Doc.Images()[0].second->IsMask);
    EXPECT_TRUE(f.Doc.Images()[1].second->HasSMask);
    EXPECT_EQ(TPdfImage::Samples(graphic, 2, 2, true), c.Mask);
    f.Doc.EndDoc();
    // Content 4, the colour image 5 with its mask 6, the page 7.
    const size_t colour = f.Out.find("5 0 obj\r\n<<\r\n/Type /XObject");
    const size_t mask = f.Out.find("6 0 obj\r\n<<\r\n/Type /XObject");
    ASSERT_NE(colour, std::string::npos);
    ASSERT_NE(mask, std::string::npos);
    EXPECT_NE(f.Out.find("/SMask 6 0 R\r\n/ColorSpace /DeviceRGB", colour), std::string::npos);
    EXPECT_NE(f.Out.find("/ColorSpace /DeviceGray", mask), std::string::npos);
    EXPECT_NE(f.Out.find("/Filter [/ASCII85Decode]", mask), std::string::npos);
    // Names and object numbers run in opposite order: /Im0, the mask, is object 6 and /Im1, the
    // picture, object 5.
    EXPECT_NE(f.Out.find("/XObject <<\r\n /Im0 6 0 R\r\n /Im1 5 0 R\r\n >>"), std::string::npos);
  }
}

TEST(TPdfPage, EachPictureIsStoredOnceHoweverOftenItIsPlaced) {
  TFixture f;
  // This reference is used across the NewPage calls below, so the page object must stay the same
  // one while its content changes.
  TPdfPage &page = f.Page();
  const TDeviceGraphic opaque = Graphic(4, 3, 24);
  const TDeviceGraphic again = Graphic(4, 3, 24); // another load of the same pixels
  const TDeviceGraphic other = Graphic(3, 4, 24);
  TDeviceGraphic transparent = Graphic(2, 2, 32);
  transparent.HasAlpha = true;
  // A null entry starts a new page, so the repeats fall on the same page as well as on later ones.
  const TDeviceGraphic *placements[] = {&opaque, &opaque, &transparent, nullptr, &opaque,
                                        &transparent, nullptr, &again, &other};
  for (const TDeviceGraphic *graphic : placements) {
    if (!graphic)
      f.Doc.NewPage();
    else
      page.DrawImage({0, 0, 100, 100}, graphic->Width(), graphic->Height(), *graphic);
  }
  f.Doc.EndDoc();
  // One entry per placement (a transparent picture's mask is an entry of
  // its own), three pictures and one mask written.
  ASSERT_EQ(f.Doc.Images().size(), 9u);
  size_t images = 0;
  for (size_t at = f.Out.find("/Subtype /Image"); at != std::string::npos; at = f.Out.find("/Subtype /Image", at + 1))
    ++images;
  EXPECT_EQ(images, 4u);
  std::map<std::string, std::set<std::string>> references;
  // The expected picture behind each entry, in order. "again" counts as "opaque": a separate load
  // with the same pixels must share its object, so pictures are matched by content and not by
  // address.
  const std::string names[] = {"opaque", "opaque", "mask", "transparent", "opaque", "mask", "transparent", "opaque",
                               "other"};
  for (size_t i = 0; i < 9; ++i) {
    const std::string &text = f.Doc.Images()[i].first;
    const std::string head = " /Im" + std::to_string(i) + " ";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // With the name cut off, the object reference remains, such as "5 0 R". Collecting these in a
    // set shows whether one picture ever got two objects.
    references[names[i]].insert(text.substr(head.size()));
    EXPECT_NE(f.Out.find(text + "\r\n"), std::string::npos) << text;
  }
  std::set<std::string> all;
  for (const auto &[name, refs] : references) {
    EXPECT_EQ(refs.size(), 1u) << name << " is one object";
    all.insert(*refs.begin());
  }
  // Each name has one reference and all four differ, so no two different pictures share an object.
  EXPECT_EQ(all.size(), 4u);
  // The transparent picture's mask is written right after it.
  const int colour = std::stoi(*references["transparent"].begin());
  EXPECT_EQ(*references["mask"].begin(), std::to_string(colour + 1) + " 0 R");
  EXPECT_NE(f.Out.find(std::to_string(colour) + " 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Width 2\r\n"
                       "/Height 2\r\n/SMask " + std::to_string(colour + 1) + " 0 R"),
            std::string::npos);
}

} // namespace
