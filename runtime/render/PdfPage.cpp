// The drawing surface of the PDF writer.
#include "runtime/render/PdfPage.h"

#include "runtime/render/Messages.h"
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfImage.h"
#include "runtime/render/SystemGraphics.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdlib>

namespace bravel::runtime::render {

namespace {

// The classic desktop scheme stands for the system's colours, indexed by
// system colour number (0x00BBGGRR); the framework's table is the same.
constexpr int32_t SystemColors[31] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC8D0D4,
    0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040,
    0xC8D0D4, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4};

// The characters after which FitText may end a piece; the character itself stays on that piece.
// All are ASCII, so none can match a byte inside a multi-byte UTF-8 character.
bool IsBreakCharacter(char c) {
  switch (c) {
  case ' ':
  case '!':
  case '*':
  case '+':
  case ',':
  case '-':
  case '.':
  case '/':
  case ':':
  case ';':
  case '=':
  case '?':
    return true;
  default:
    return false;
  }
}

} // namespace

// Colours are 0x00BBGGRR, so the top bit marks a system colour: 0x80000005 takes entry 5, white.
// An index past the table gives black.
int32_t ResolveColor(int32_t color) {
  if (color >= 0)
    return color;
  const int index = color & 0xFF;
  return index < 31 ? SystemColors[index] : 0;
}

TPdfPage::TPdfPage(TPdfDoc &document) : Document(document) {}

// Pen, brush and font settings stay for the next page. The clip depth is reset without emitting
// "Q", so CloseClips has to run first on lines that are still to be used.
void TPdfPage::Clear() {
  Lines.clear();
  PenPos = {};
  FClipDepth = 0;
}

std::string TPdfPage::ToPoints(double length) const { return FormatNumber(length * Document.Scale()); }

// PDF measures y upwards from the bottom of the page, hence the height minus y. The subtraction is
// done in double so that it can't overflow 32 bits.
std::string TPdfPage::PointText(int32_t x, int32_t y) const {
  return ToPoints(x) + " " + ToPoints(double(Document.PageHeight) - y);
}

// The "re" operator wants the lower left corner, then width and height, so the corner's y comes
// from Bottom and not from Top.
std::string TPdfPage::RectText(const TPdfRect &rect) const {
  return ToPoints(rect.Left) + " " + ToPoints(double(Document.PageHeight) - rect.Bottom) + " " +
         ToPoints(double(rect.Right) - rect.Left) + " " + ToPoints(double(rect.Bottom) - rect.Top);
}

// An image is drawn in a unit square, which this matrix scales and moves into place. Each side is
// one document unit shorter than the rectangle: a box from 0 to 100 is drawn 99 wide.
std::string TPdfPage::ImageBoxText(const TPdfRect &rect) const {
  return ToPoints(double(rect.Right) - rect.Left - 1) + " 0 0 " + ToPoints(double(rect.Bottom) - rect.Top - 1) + " " +
         ToPoints(rect.Left) + " " + ToPoints(double(Document.PageHeight) - rect.Bottom);
}

// Red is the low byte, so 0x0000FF gives red 1, green 0 and blue 0.
std::string TPdfPage::ColorText(int32_t color) {
  const int32_t rgb = ResolveColor(color);
  return FormatNumber((rgb & 0xFF) / 255.0) + " " + FormatNumber(((rgb >> 8) & 0xFF) / 255.0) + " " +
         FormatNumber(((rgb >> 16) & 0xFF) / 255.0);
}

// Callers must add their path after this call, since PDF allows no colour or line settings between
// building a path and painting it. On false they emit no path at all.
bool TPdfPage::BeginPaint(bool fill, bool stroke, std::string &op) {
  op.clear();
  if (fill && BrushStyle != 1) {
    Emit(ColorText(BrushColor) + " rg");
    op = "f";
  }
  if (stroke && PenStyle != 5 && PenWidth > 0) {
    Emit(ColorText(PenColor) + " RG");
    Emit(PenStyle != 0 ? "[3 3]0 d" : "[]0 d");
    Emit(ToPoints(PenWidth) + " w");
    // With the fill already chosen, "B" fills and strokes the one path; otherwise "S" only strokes
    // it.
    op = op == "f" ? "B" : "S";
  }
  return !op.empty();
}

void TPdfPage::FillRect(const TPdfRect &rect) {
  Document.CheckOpen();
  std::string op;
  if (BeginPaint(true, false, op))
    Emit(RectText(rect) + " re " + op);
}

void TPdfPage::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Document.CheckOpen();
  // A rectangle without width or height has no area to fill and is drawn as a line between its
  // corners. Only that case moves PenPos, and only when the pen draws.
  if (x1 != x2 && y1 != y2) {
    std::string op;
    if (BeginPaint(true, true, op))
      Emit(RectText({x1, y1, x2, y2}) + " re " + op);
    return;
  }
  if (PenStyle == 5)
    return;
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

void TPdfPage::ClipRect(const TPdfRect &rect) {
  Document.CheckOpen();
  // The state is saved before the clip is narrowed, because PDF can widen a clip again only by
  // restoring. "W n" then sets the clip from the path without painting it.
  Emit("q");
  Emit(RectText(rect) + " re W n");
  ++FClipDepth;
}

void TPdfPage::Unclip() {
  Document.CheckOpen();
  // A "Q" without its "q" would pop a state the page never saved.
  if (FClipDepth == 0)
    return;
  Emit("Q");
  --FClipDepth;
}

// Each "q" needs its "Q" within the page's content, so this must run before the lines are written
// out.
void TPdfPage::CloseClips() {
  for (; FClipDepth > 0; --FClipDepth)
    Emit("Q");
}

void TPdfPage::MoveTo(int32_t x, int32_t y) { PenPos = {x, y}; }

void TPdfPage::LineTo(int32_t x, int32_t y) {
  Document.CheckOpen();
  std::string op;
  if (BeginPaint(false, true, op)) {
    Emit(PointText(PenPos.X, PenPos.Y) + " m");
    Emit(PointText(x, y) + " l " + op);
  }
  // The position moves even when the pen draws nothing, so a chain of calls keeps its corners.
  PenPos = {x, y};
}

// The last argument is the index of the final point and not a count: 0 means one point, which must
// exist.
void TPdfPage::Polyline(const TPdfPoint *points, int lastIndex) {
  Document.CheckOpen();
  if (lastIndex < 0 || !points)
    return;
  std::string op;
  if (BeginPaint(false, true, op)) {
    Emit(PointText(points[0].X, points[0].Y) + " m");
    for (int i = 1; i <= lastIndex; ++i)
      Emit(PointText(points[i].X, points[i].Y) + " l");
    Emit(" " + op);
  }
  PenPos = points[lastIndex];
}

// The y given is the top of the text, while PDF places text by its baseline; the ascent makes up
// the difference. The check on the size comes before any line is emitted, so a refused call leaves
// the page as it was.
void TPdfPage::TextOut(int32_t x, int32_t y, std::string_view text) {
  Document.CheckOpen();
  // A size of 0 draws nothing readable and a negative one mirrors the text.
  if (FontSize <= 0)
    throw EPdfError(messages::Filled(messages::BadFontSize, {std::to_string(FontSize)}));
  // Text the simple encoding has goes as a literal string in the face's
  // simple font; other text as glyph ids in its Unicode form, when the face
  // can be embedded (else the simple font shows "?" for what it lacks).
  const std::string_view face = FontName.empty() ? TPdfDoc::DefaultFace : std::string_view(FontName);
  const bool unicode = !FitsWinAnsi(text) && PdfFontManager().GetFont(face, FontStyle).CanDrawUnicode();
  // The index does double duty: it finds the entry in Fonts and forms the "/F" name that the
  // content refers to.
  const int index = unicode ? Document.UnicodeFontIndex(face, FontStyle) : Document.FontIndex(face, FontStyle);
  const TPdfFont &font = *Document.Fonts()[size_t(index)].second;
  TPdfFontManager &manager = PdfFontManager();
  const int32_t d = std::abs(manager.FontHeightToPoints(FontSize));
  const double scale = Document.Scale();
  const std::string shown = unicode ? Document.GlyphString(index, PdfCodePoints(text)) : "(" + PdfString(text) + ")";
  Emit("BT");
  Emit("/F" + std::to_string(index) + " " + std::to_string(FontSize) + " Tf");
  Emit(ColorText(FontColor) + " rg");
  // Ascent belongs to a size of 1000, so it is scaled by d / 1000: with d = 10 and an ascent of
  // 905 the baseline lies 9.05 points below y.
  Emit(FormatNumber(x * scale) + " " +
       FormatNumber((double(Document.PageHeight) - y) * scale - d * font.Ascent / 1000.0) + " Td");
  Emit(shown + " Tj");
  Emit("ET");
  // Underline and strike-out are bars in the text colour: the font draws
  // neither. The underline sits a tenth of the size below the baseline, the
  // strike-out at a third of the ascent above it.
  if (FontStyle & (PdfUnderline | PdfStrikeOut)) {
    const double left = x * scale;
    const double baseline = (double(Document.PageHeight) - y) * scale - d * font.Ascent / 1000.0;
    const double width = TextWidth(text) * scale;
    // Below a size of 7.5 the bar stays at half a point; at 12 it is 0.8.
    const double thickness = std::max(0.5, d / 15.0);
    // The argument is the bar's lower edge. At size 12 the underline runs from 2.0 to 1.2 points
    // below the baseline, which is why the thickness is subtracted too.
    auto bar = [&](double bottom) {
      Emit(FormatNumber(left) + " " + FormatNumber(bottom) + " " + FormatNumber(width) + " " +
           FormatNumber(thickness) + " re f");
    };
    Emit("q");
    Emit(ColorText(FontColor) + " rg");
    if (FontStyle & PdfUnderline)
      bar(baseline - d / 10.0 - thickness);
    if (FontStyle & PdfStrikeOut)
      bar(baseline + d * font.Ascent / 1000.0 / 3.0);
    Emit("Q");
  }
}

void TPdfPage::DrawImage(const TPdfRect &rect, int32_t w, int32_t h, const TDeviceGraphic &graphic) {
  Document.CheckOpen();
  if (rect.Left == rect.Right || rect.Top == rect.Bottom || w <= 0 || h <= 0 || graphic.IsEmpty())
    return;
  TPdfRect box = rect;
  const double gy = double(rect.Bottom - rect.Top) / h;
  const double gx = double(rect.Right - rect.Left) / w;
  // The smaller scale decides, and the other direction is centred. A 50 × 50 picture in a 200 ×
  // 100 rectangle has gy = 2 and gx = 4, so it becomes 100 wide and Left moves by 50.
  if (gy >= gx) {
    const int32_t height = int32_t(rtl::Round(gx * h));
    box.Top += int32_t(rtl::Round((rect.Bottom - rect.Top - height) / 2.0));
    box.Bottom = box.Top + height;
  } else {
    const int32_t width = int32_t(rtl::Round(gy * w));
    box.Left += int32_t(rtl::Round((rect.Right - rect.Left - width) / 2.0));
    box.Right = box.Left + width;
  }
  auto &images = Document.Images();
  // Encode (or find) the images before any line refers to them, so a
  // failure leaves the page without a dangling name.
  TPdfImage *mask = graphic.HasAlpha ? &Document.SharedImage(graphic, w, h, true, false) : nullptr;
  TPdfImage &image = Document.SharedImage(graphic, w, h, false, graphic.HasAlpha);
  // The mask takes an entry of its own ahead of the image, which shifts the image's number by one.
  if (mask) {
    image.SoftMask = mask;
    images.emplace_back(std::string(), mask);
  }
  Emit("q");
  Emit(ImageBoxText(box) + " cm");
  // The name is the index the image is about to get, so this must precede the emplace_back below.
  // With an empty list and a mask, the mask is entry 0 and the picture is "/Im1".
  Emit("/Im" + std::to_string(images.size()) + " Do");
  Emit("Q");
  images.emplace_back(std::string(), &image);
}

int32_t TPdfPage::TextWidth(std::string_view text) {
  TPdfFontManager &manager = PdfFontManager();
  const TPdfFont &font = Document.GetFont(FontName, FontStyle);
  // Measured as the file will show it: in the simple font's encoding, or
  // glyph by glyph for text drawn in the Unicode form.
  int64_t pixels = 0;
  if (!FitsWinAnsi(text) && font.CanDrawUnicode()) {
    for (char32_t code : PdfCodePoints(text))
      pixels += font.GlyphPixels(font.GlyphOf(code));
  } else {
    pixels = manager.MeasureText(font, ToWinAnsi(text)).first;
  }
  // The widths belong to a size of 1000 points, so the sum is scaled to document units and then by
  // FontSize / 1000: 5000 units at size 10 make 50.
  const double width = double(pixels) * Document.PixelScale();
  return int32_t(rtl::Round(FontSize / 1000.0 * width));
}

// The height depends on the face and size alone, so it is the same for every text and covers one
// line.
int32_t TPdfPage::TextHeight(std::string_view) {
  const TPdfFont &font = Document.GetFont(FontName, FontStyle);
  return int32_t(rtl::Round(FontSize / 1000.0 * (font.Height * Document.PixelScale())));
}

int32_t TPdfPage::TextAscent() {
  TPdfFontManager &manager = PdfFontManager();
  const TPdfFont &font = Document.GetFont(FontName, FontStyle);
  return int32_t(rtl::Round(FontSize / 1000.0 * (manager.AscentPixels(font) * Document.PixelScale())));
}

// CR, LF and the pair CR LF each end one line. Text after the last break is always added, so "a\n"
// gives "a" and an empty line, and empty text gives one empty line.
void TPdfPage::SplitLines(std::vector<std::string> &list, std::string_view text, bool wrap, int32_t width) {
  list.clear();
  size_t start = 0;
  auto add = [&](std::string_view line) {
    // An empty line is added here because the wrapping loop below would produce nothing for it and
    // the blank line would vanish.
    if (!wrap || line.empty()) {
      list.emplace_back(line);
      return;
    }
    size_t position = 0;
    // This ends because FitText moves position on by at least one byte while any are left.
    while (position < line.size())
      list.push_back(FitText(line, position, width));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    add(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  add(text.substr(start));
}

// Works in three steps: find how many bytes fit, go back to the last break character, then adjust
// the cut to a character boundary. Pieces are exact slices of the line, so joined together they
// give it back, spaces included.
std::string TPdfPage::FitText(std::string_view line, size_t &position, int32_t width) {
  const std::string_view rest = line.substr(std::min(position, line.size()));
  std::string_view piece = rest;
  if (TextWidth(rest) > width) {
    const TPdfFont &font = Document.GetFont(FontName, FontStyle);
    const double perPixel = FontSize / 1000.0 * Document.PixelScale();
    // Turns the width into font pixels, the reverse of TextWidth. A scale that is not positive
    // gives 0 pixels instead of a division by zero.
    const int64_t pixels = perPixel > 0 ? rtl::Round(width / perPixel) : 0;
    const bool utf8 = rtl::SameText(PdfSourceCharset(), "utf-8");
    size_t count = 0;
    if (utf8 && !FitsWinAnsi(rest) && font.CanDrawUnicode()) {
      // Glyph by glyph, as the Unicode form draws it: count is in bytes.
      int64_t left = pixels;
      for (size_t at = 0; at < rest.size();) {
        size_t next = at + 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them finds the start of the
        // next character.
        while (next < rest.size() && (uint8_t(rest[next]) & 0xC0) == 0x80)
          ++next;
        const std::u32string code = PdfCodePoints(rest.substr(at, next - at));
        left -= code.empty() ? 0 : font.GlyphPixels(font.GlyphOf(code[0]));
        // The character that overflows is left out, as count still marks the end of the one before
        // it.
        if (left < 0)
          break;
        count = at = next;
      }
    } else {
      count = PdfFontManager().CharsThatFit(font, rest, pixels);
    }
    size_t length = count;
    // In "alpha beta" with 8 bytes fitting, the search stops at the space and the piece is "alpha
    // " with length 6. Without a break character the word is cut at count.
    for (size_t i = count; i >= 1; --i)
      if (IsBreakCharacter(rest[i - 1])) {
        length = i;
        break;
      }
    // A cut inside a UTF-8 sequence moves back to the start of its
    // character, so a piece never ends in half a character.
    auto inside = [&](size_t at) { return utf8 && at < rest.size() && (uint8_t(rest[at]) & 0xC0) == 0x80; };
    while (length > 0 && inside(length))
      --length;
    // Not even one character fits: one character a piece, so the text ends.
    if (length == 0)
      for (length = 1; inside(length);)
        ++length;
    piece = rest.substr(0, length);
  }
  position += piece.size();
  return std::string(piece);
}

// Splits as TextRect does, so the two agree on the number of lines; empty text still counts as one
// line here.
int32_t TPdfPage::WrappedTextHeight(std::string_view text, int32_t width, bool wrap) {
  std::vector<std::string> lines;
  SplitLines(lines, text, wrap, width);
  return int32_t(lines.size()) * TextHeight("A");
}

void TPdfPage::TextRect(const TPdfRect &rect, std::string_view text, int horizontal, int vertical, bool wrap,
                        bool clip) {
  Document.CheckOpen();
  if (text.empty())
    return;
  // Wrapped text is not clipped, even when clip is set, as its lines are already cut to the width.
  const bool clipped = clip && !wrap;
  if (clipped)
    ClipRect(rect);
  // The line height is the step from line to line and also decides how many whole lines fit; lines
  // beyond that are dropped.
  const int32_t lh = TextHeight("A");
  std::vector<std::string> lines;
  SplitLines(lines, text, wrap, rect.Right - rect.Left);
  // A font too small to have a line height shows nothing.
  const int64_t n = lh > 0 ? std::min<int64_t>(int64_t(lines.size()), (rect.Bottom - rect.Top) / lh) : 0;
  // No alignment starts above the top edge. Centring adds the line height less the ascent to the
  // exact middle: for a rectangle from 0 to 100, two lines of 12 and an ascent of 9, y is 12 + 38
  // - 9 = 41.
  int64_t y = rect.Top;
  if (vertical == 1)
    y = std::max<int64_t>(rect.Top, rect.Bottom - lh * n);
  else if (vertical == 2)
    y = std::max<int64_t>(rect.Top, lh + rtl::Round((double(rect.Top) + rect.Bottom - double(lh) * n) / 2) -
                                        TextAscent());
  for (int64_t i = 0; i < n; ++i) {
    const std::string &line = lines[size_t(i)];
    // Each line is aligned by its own width, and one wider than the rectangle starts at the left
    // edge.
    int64_t x = rect.Left;
    if (horizontal == 1)
      x = std::max<int64_t>(rect.Left, rect.Right - TextWidth(line));
    else if (horizontal == 2)
      x = std::max<int64_t>(rect.Left, rtl::Round((double(rect.Left) + rect.Right - TextWidth(line)) / 2));
    // A line that would leave the page ends the text. Breaking out, and not returning, lets the
    // clip below still be closed.
    if (y < 0 || y > int64_t(Document.PageHeight) - lh)
      break;
    TextOut(int32_t(x), int32_t(y), line);
    y += lh;
  }
  if (clipped)
    Unclip();
}

} // namespace bravel::runtime::render
