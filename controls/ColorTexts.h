// Colour texts of web controls: colour names ("clWebSnow", "clBtnFace"),
// HTML colours ("#RRGGBB") and references into the project theme's colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::controls {

// A colour: red in the low byte. 0xFF000000 + n is the platform's system
// colour n; clNone marks "no colour" (a transparent control).
using TColor = int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor SystemColorBase = TColor(0xFF000000u);
inline constexpr TColor clBtnFace = SystemColorBase + 15;
inline constexpr TColor clWindow = SystemColorBase + 5;
inline constexpr TColor clWindowText = SystemColorBase + 8;
inline constexpr TColor clBtnShadow = SystemColorBase + 16;
inline constexpr TColor clBtnHighlight = SystemColorBase + 20;

// The three colour tables in search order; the table index of
// FindNamedColor.
enum class TColorTableKind : uint8_t { ctStandard, ctSystem, ctWeb };

struct TNamedColor {
  const char *Name; // without the "cl" prefix
  TColor Value;
};
// One table's entries in table order (23 standard, 30 system, 140 web).
std::basic_string_view<TNamedColor> ColorTable(TColorTableKind table);

// The colour as red, green and blue in the low three bytes (red lowest),
// system colours resolved to the design surface's palette.
uint32_t ColorToRGB(TColor color);

// "#" and the red, green and blue of the resolved colour as hex pairs; a
// value above 0xFFFFFF writes its high byte first.
std::string ColorToHtmlColor(TColor color);
bool IsHtmlColorText(std::string_view text);
// "#RRGGBB" (the "#" may be missing); an unreadable pair counts 0.
TColor HtmlColorToColor(std::string_view text);
// Equal ignoring case after a leading "cl" (any case) is removed from both.
bool SameColorName(std::string_view a, std::string_view b);
bool FindNamedColor(std::string_view text, int &entryIndex, int &tableIndex, TColor &color);

// The rules that read theme colours ("Colors.Color5") ask the current
// project theme's colour table once the theme manager exists.
TColor ColorStringToColor(std::string_view text, int &entryIndex, int &tableIndex, TColor defaultColor, int variant);
TColor ColorStringToColorDef(std::string_view text, TColor defaultColor);
// "cl" + the first table name of the colour, else its HTML text.
std::string ColorToColorString(TColor color);
// A theme reference for a theme colour name, else the colour in decimal.
std::string ColorTextToThemeReference(std::string_view text, TColor color);
// The decimal RGB value of a named colour (system colours resolved), else
// the text itself; a non-zero number is resolved to RGB first.
std::string ColorNameToRGBText(std::string_view text);

} // namespace bravel::controls
