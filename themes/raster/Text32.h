// Text on a 32-bit bitmap: a font found by name through fontconfig, glyphs
// rasterised by FreeType, laid out as the platform's text drawing does
// (alignment, vertical alignment, word break, single line) and, for
// letter-spaced captions, one character after another.
#pragma once

#include "themes/raster/Bitmap32.h"

#include <string>

namespace bravel::themes::raster {

// The format flags of the text drawing, with the platform's values.
namespace dt {
inline constexpr unsigned Left = 0x0;
inline constexpr unsigned Center = 0x1;
inline constexpr unsigned Right = 0x2;
inline constexpr unsigned VCenter = 0x4;
inline constexpr unsigned Bottom = 0x8;
inline constexpr unsigned WordBreak = 0x10;
inline constexpr unsigned SingleLine = 0x20;
inline constexpr unsigned NoClip = 0x100;
inline constexpr unsigned NoPrefix = 0x800;
} // namespace dt

// Style bits of a font.
inline constexpr int FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8;

// A font as the text drawing asks for it. Height as the platform gives it:
// negative is the character (em) height in pixels, positive the cell height.
struct TFontSpec {
  std::string Name = "Arial";
  int Height = -13;
  int Style = 0;
};

// The width of the text drawn on one line, and the height of one line.
struct TTextExtent {
  int Width = 0;
  int Height = 0;
};

// Horizontal alignment of the spaced drawing: 0 left, 1 right, 2 centre.
enum class TTextAlign : uint8_t { Left, Right, Center };

// Any thread: the glyph cache is shared under a lock of its own.
TTextExtent MeasureText(const TFontSpec &font, const std::string &utf8);
// Draws UTF-8 text into the rectangle with the flags, blending each glyph's
// coverage over the pixels in the colour (opaque). Lines are broken at line
// feeds unless single-line, and at blanks with word break.
void DrawText(TBitmap32 &bitmap, const TFontSpec &font, const std::string &utf8, const TRect &rect, unsigned flags,
              TColor32 color);
// Draws one line character by character, each advance widened by the
// spacing, aligned in the rectangle; vertical alignment is top.
void DrawTextWithSpacing(TBitmap32 &bitmap, const TFontSpec &font, const std::string &utf8, const TRect &rect,
                         TTextAlign align, int spacing, TColor32 color);
// Antialiased text on any bitmap: the text is drawn in blue into a cleared
// bitmap of the rectangle's size at (dx, dy) with the flags (on a white
// background when not transparent), coloured by its coverage in the font
// colour, and blended onto the target at the rectangle.
void DrawAlphaText(TBitmap32 &target, const TFontSpec &font, TColor fontColor, const TRect &rect, int dx, int dy,
                   const std::string &utf8, unsigned flags, bool transparentBackground);
// The file of the face the name and style resolve to (empty when none).
std::string FontFileOf(const TFontSpec &font);

} // namespace bravel::themes::raster
