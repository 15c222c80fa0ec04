// Colour names, HTML colours and theme colour references.
#include "controls/ColorTexts.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemeReferences.h"
#include "themes/Themes.h"

#include <array>

namespace bravel::controls {

namespace {

// Translates between colour numbers, colour names, HTML colour texts and theme colour references.
// Three constant tables hold the names, and the lookups walk them in the order standard, system,
// web, so the first match decides between entries that share a value. Reading a text asks the
// current theme first, then the tables, then tries HTML notation and finally a plain number.
// Colour numbers hold red in the lowest byte, the reverse of HTML notation, so the conversions
// swap red and blue. No state is kept between calls.
constexpr TColor Bgr(uint32_t cssRgb) {
  // Red and blue change places and green stays: 0xFF8C00 becomes 0x008CFF.
  return TColor((cssRgb >> 16 & 0xFF) | (cssRgb & 0xFF00) | (cssRgb & 0xFF) << 16);
}

// Values are written with blue first, so Red is 0x0000FF. Order matters where values repeat:
// 0xC0C0C0 is found as Silver before LightGray, and 0x808080 as Gray before DarkGray.
constexpr TNamedColor StandardColors[] = {
    {"Black", 0},           {"Maroon", 0x000080},     {"Green", 0x008000},     {"Olive", 0x008080},
    {"Navy", 0x800000},     {"Purple", 0x800080},     {"Teal", 0x808000},      {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},   {"Red", 0x0000FF},        {"Lime", 0x00FF00},      {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},     {"Fuchsia", 0xFF00FF},    {"Aqua", 0xFFFF00},      {"LightGray", 0xC0C0C0},
    {"DarkGray", 0x808080}, {"White", 0xFFFFFF},      {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6},
    {"Cream", 0xF0FBFF},    {"MediumGray", 0xA4A0A0}, {"None", clNone},
};

#define BRAVEL_SYSTEM_COLOR(name, index) {name, SystemColorBase + index}
// There is no entry for index 25, so from HotLight on an entry's position is one less than its
// system index: HotLight is entry 25 with index 26.
constexpr TNamedColor SystemColors[] = {
    BRAVEL_SYSTEM_COLOR("ScrollBar", 0),
    BRAVEL_SYSTEM_COLOR("Background", 1),
    BRAVEL_SYSTEM_COLOR("ActiveCaption", 2),
    BRAVEL_SYSTEM_COLOR("InactiveCaption", 3),
    BRAVEL_SYSTEM_COLOR("Menu", 4),
    BRAVEL_SYSTEM_COLOR("Window", 5),
    BRAVEL_SYSTEM_COLOR("WindowFrame", 6),
    BRAVEL_SYSTEM_COLOR("MenuText", 7),
    BRAVEL_SYSTEM_COLOR("WindowText", 8),
    BRAVEL_SYSTEM_COLOR("CaptionText", 9),
    BRAVEL_SYSTEM_COLOR("ActiveBorder", 10),
    BRAVEL_SYSTEM_COLOR("InactiveBorder", 11),
    BRAVEL_SYSTEM_COLOR("AppWorkSpace", 12),
    BRAVEL_SYSTEM_COLOR("Highlight", 13),
    BRAVEL_SYSTEM_COLOR("HighlightText", 14),
    BRAVEL_SYSTEM_COLOR("BtnFace", 15),
    BRAVEL_SYSTEM_COLOR("BtnShadow", 16),
    BRAVEL_SYSTEM_COLOR("GrayText", 17),
    BRAVEL_SYSTEM_COLOR("BtnText", 18),
    BRAVEL_SYSTEM_COLOR("InactiveCaptionText", 19),
    BRAVEL_SYSTEM_COLOR("BtnHighlight", 20),
    BRAVEL_SYSTEM_COLOR("3DDkShadow", 21),
    BRAVEL_SYSTEM_COLOR("3DLight", 22),
    BRAVEL_SYSTEM_COLOR("InfoText", 23),
    BRAVEL_SYSTEM_COLOR("InfoBk", 24),
    BRAVEL_SYSTEM_COLOR("HotLight", 26),
    BRAVEL_SYSTEM_COLOR("GradientActiveCaption", 27),
    BRAVEL_SYSTEM_COLOR("GradientInactiveCaption", 28),
    BRAVEL_SYSTEM_COLOR("MenuHighlight", 29),
    BRAVEL_SYSTEM_COLOR("MenuBar", 30),
};
#undef BRAVEL_SYSTEM_COLOR

// The CSS colour keywords, values as CSS writes them (red first).
constexpr TNamedColor WebColors[] = {
    {"WebSnow", Bgr(0xFFFAFA)},
    {"WebFloralWhite", Bgr(0xFFFAF0)},
    {"WebLavenderBlush", Bgr(0xFFF0F5)},
    {"WebOldLace", Bgr(0xFDF5E6)},
    {"WebIvory", Bgr(0xFFFFF0)},
    {"WebCornSilk", Bgr(0xFFF8DC)},
    {"WebBeige", Bgr(0xF5F5DC)},
    {"WebAntiqueWhite", Bgr(0xFAEBD7)},
    {"WebWheat", Bgr(0xF5DEB3)},
    {"WebAliceBlue", Bgr(0xF0F8FF)},
    {"WebGhostWhite", Bgr(0xF8F8FF)},
    {"WebLavender", Bgr(0xE6E6FA)},
    {"WebSeashell", Bgr(0xFFF5EE)},
    {"WebLightYellow", Bgr(0xFFFFE0)},
    {"WebPapayaWhip", Bgr(0xFFEFD5)},
    {"WebNavajoWhite", Bgr(0xFFDEAD)},
    {"WebMoccasin", Bgr(0xFFE4B5)},
    {"WebBurlywood", Bgr(0xDEB887)},
    {"WebAzure", Bgr(0xF0FFFF)},
    {"WebMintcream", Bgr(0xF5FFFA)},
    {"WebHoneydew", Bgr(0xF0FFF0)},
    {"WebLinen", Bgr(0xFAF0E6)},
    {"WebLemonChiffon", Bgr(0xFFFACD)},
    {"WebBlanchedAlmond", Bgr(0xFFEBCD)},
    {"WebBisque", Bgr(0xFFE4C4)},
    {"WebPeachPuff", Bgr(0xFFDAB9)},
    {"WebTan", Bgr(0xD2B48C)},
    {"WebYellow", Bgr(0xFFFF00)},
    {"WebDarkOrange", Bgr(0xFF8C00)},
    {"WebRed", Bgr(0xFF0000)},
    {"WebDarkRed", Bgr(0x8B0000)},
    {"WebMaroon", Bgr(0x800000)},
    {"WebIndianRed", Bgr(0xCD5C5C)},
    {"WebSalmon", Bgr(0xFA8072)},
    {"WebCoral", Bgr(0xFF7F50)},
    {"WebGold", Bgr(0xFFD700)},
    {"WebTomato", Bgr(0xFF6347)},
    {"WebCrimson", Bgr(0xDC143C)},
    {"WebBrown", Bgr(0xA52A2A)},
    {"WebChocolate", Bgr(0xD2691E)},
    {"WebSandyBrown", Bgr(0xF4A460)},
    {"WebLightSalmon", Bgr(0xFFA07A)},
    {"WebLightCoral", Bgr(0xF08080)},
    {"WebOrange", Bgr(0xFFA500)},
    {"WebOrangeRed", Bgr(0xFF4500)},
    {"WebFirebrick", Bgr(0xB22222)},
    {"WebSaddleBrown", Bgr(0x8B4513)},
    {"WebSienna", Bgr(0xA0522D)},
    {"WebPeru", Bgr(0xCD853F)},
    {"WebDarkSalmon", Bgr(0xE9967A)},
    {"WebRosyBrown", Bgr(0xBC8F8F)},
    {"WebPaleGoldenrod", Bgr(0xEEE8AA)},
    {"WebLightGoldenrodYellow", Bgr(0xFAFAD2)},
    {"WebOlive", Bgr(0x808000)},
    {"WebForestGreen", Bgr(0x228B22)},
    {"WebGreenYellow", Bgr(0xADFF2F)},
    {"WebChartreuse", Bgr(0x7FFF00)},
    {"WebLightGreen", Bgr(0x90EE90)},
    {"WebAquamarine", Bgr(0x7FFFD4)},
    {"WebSeaGreen", Bgr(0x2E8B57)},
    {"WebGoldenRod", Bgr(0xDAA520)},
    {"WebKhaki", Bgr(0xF0E68C)},
    {"WebOliveDrab", Bgr(0x6B8E23)},
    {"WebGreen", Bgr(0x008000)},
    {"WebYellowGreen", Bgr(0x9ACD32)},
    {"WebLawnGreen", Bgr(0x7CFC00)},
    {"WebPaleGreen", Bgr(0x98FB98)},
    {"WebMediumAquamarine", Bgr(0x66CDAA)},
    {"WebMediumSeaGreen", Bgr(0x3CB371)},
    {"WebDarkGoldenRod", Bgr(0xB8860B)},
    {"WebDarkKhaki", Bgr(0xBDB76B)},
    {"WebDarkOliveGreen", Bgr(0x556B2F)},
    {"WebDarkgreen", Bgr(0x006400)},
    {"WebLimeGreen", Bgr(0x32CD32)},
    {"WebLime", Bgr(0x00FF00)},
    {"WebSpringGreen", Bgr(0x00FF7F)},
    {"WebMediumSpringGreen", Bgr(0x00FA9A)},
    {"WebDarkSeaGreen", Bgr(0x8FBC8F)},
    {"WebLightSeaGreen", Bgr(0x20B2AA)},
    {"WebPaleTurquoise", Bgr(0xAFEEEE)},
    {"WebLightCyan", Bgr(0xE0FFFF)},
    {"WebLightBlue", Bgr(0xADD8E6)},
    {"WebLightSkyBlue", Bgr(0x87CEFA)},
    {"WebCornFlowerBlue", Bgr(0x6495ED)},
    {"WebDarkBlue", Bgr(0x00008B)},
    {"WebIndigo", Bgr(0x4B0082)},
    {"WebMediumTurquoise", Bgr(0x48D1CC)},
    {"WebTurquoise", Bgr(0x40E0D0)},
    {"WebCyan", Bgr(0x00FFFF)},
    {"WebAqua", Bgr(0x00FFFF)},
    {"WebPowderBlue", Bgr(0xB0E0E6)},
    {"WebSkyBlue", Bgr(0x87CEEB)},
    {"WebRoyalBlue", Bgr(0x4169E1)},
    {"WebMediumBlue", Bgr(0x0000CD)},
    {"WebMidnightBlue", Bgr(0x191970)},
    {"WebDarkTurquoise", Bgr(0x00CED1)},
    {"WebCadetBlue", Bgr(0x5F9EA0)},
    {"WebDarkCyan", Bgr(0x008B8B)},
    {"WebTeal", Bgr(0x008080)},
    {"WebDeepskyBlue", Bgr(0x00BFFF)},
    {"WebDodgerBlue", Bgr(0x1E90FF)},
    {"WebBlue", Bgr(0x0000FF)},
    {"WebNavy", Bgr(0x000080)},
    {"WebDarkViolet", Bgr(0x9400D3)},
    {"WebDarkOrchid", Bgr(0x9932CC)},
    {"WebMagenta", Bgr(0xFF00FF)},
    {"WebFuchsia", Bgr(0xFF00FF)},
    {"WebDarkMagenta", Bgr(0x8B008B)},
    {"WebMediumVioletRed", Bgr(0xC71585)},
    {"WebPaleVioletRed", Bgr(0xDB7093)},
    {"WebBlueViolet", Bgr(0x8A2BE2)},
    {"WebMediumOrchid", Bgr(0xBA55D3)},
    {"WebMediumPurple", Bgr(0x9370DB)},
    {"WebPurple", Bgr(0x800080)},
    {"WebDeepPink", Bgr(0xFF1493)},
    {"WebLightPink", Bgr(0xFFB6C1)},
    {"WebViolet", Bgr(0xEE82EE)},
    {"WebOrchid", Bgr(0xDA70D6)},
    {"WebPlum", Bgr(0xDDA0DD)},
    {"WebThistle", Bgr(0xD8BFD8)},
    {"WebHotPink", Bgr(0xFF69B4)},
    {"WebPink", Bgr(0xFFC0CB)},
    {"WebLightSteelBlue", Bgr(0xB0C4DE)},
    {"WebMediumSlateBlue", Bgr(0x7B68EE)},
    {"WebLightSlateGray", Bgr(0x778899)},
    {"WebWhite", Bgr(0xFFFFFF)},
    {"WebLightgrey", Bgr(0xD3D3D3)},
    {"WebGray", Bgr(0x808080)},
    {"WebSteelBlue", Bgr(0x4682B4)},
    {"WebSlateBlue", Bgr(0x6A5ACD)},
    {"WebSlateGray", Bgr(0x708090)},
    {"WebWhiteSmoke", Bgr(0xF5F5F5)},
    {"WebSilver", Bgr(0xC0C0C0)},
    {"WebDimGray", Bgr(0x696969)},
    {"WebMistyRose", Bgr(0xFFE4E1)},
    {"WebDarkSlateBlue", Bgr(0x483D8B)},
    {"WebDarkSlategray", Bgr(0x2F4F4F)},
    {"WebGainsboro", Bgr(0xDCDCDC)},
    {"WebDarkGray", Bgr(0xA9A9A9)},
    {"WebBlack", Bgr(0x000000)},
};

// Stops the build when an entry is added or lost. FindNamedColor hands out positions in these
// tables, so inserting or reordering entries also changes the indexes its callers get.
static_assert(std::size(StandardColors) == 23 && std::size(SystemColors) == 30 && std::size(WebColors) == 140);

// The search order of every table lookup in this code. Pure red is in the standard table as Red
// and in the web table as WebRed, and the standard one wins.
constexpr TColorTableKind TableOrder[] = {TColorTableKind::ctStandard, TColorTableKind::ctSystem,
                                          TColorTableKind::ctWeb};

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

// Lets "clRed" and "Red" be compared as the same name. The prefix is taken off once, in upper or
// lower case.
std::string_view WithoutClPrefix(std::string_view name) { return StartsWithText(name, "cl") ? name.substr(2) : name; }

// The current project theme's colour table, when the theme manager is up:
// headless tools and tests without themes read no theme colours.
bool ThemeColorValue(std::string_view name, std::string &value) {
  if (!themes::ThemeManagerExists())
    return false;
  themes::TDesignTheme *theme = themes::ThemeManager().GetCurrentTheme();
  // Without a current theme the answer is false, and callers go on to their other ways of reading
  // the text.
  return theme && theme->Colors().ReadValue(name, value, nullptr, std::string());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Reads two hex digits at a position: "8C" gives 8 * 16 + 12 = 140. One bad digit makes the whole
// pair 0, since the result has no way to report an error.
int HexPair(std::string_view text, size_t at) {
  // A pair that would run past the end counts as 0, so "#FF80" is read with a blue part of 0.
  if (at + 2 > text.size())
    return 0;
  const int high = HexDigit(text[at]);
  const int low = HexDigit(text[at + 1]);
  return high < 0 || low < 0 ? 0 : high * 16 + low;
}

} // namespace

// The view points into the constant tables, so it stays valid for the whole run and nothing is
// copied. A kind outside the three gives an empty view.
std::basic_string_view<TNamedColor> ColorTable(TColorTableKind table) {
  switch (table) {
  case TColorTableKind::ctStandard:
    return {StandardColors, std::size(StandardColors)};
  case TColorTableKind::ctSystem:
    return {SystemColors, std::size(SystemColors)};
  case TColorTableKind::ctWeb:
    return {WebColors, std::size(WebColors)};
  }
  return {};
}

uint32_t ColorToRGB(TColor color) { return themes::ColorToRGB(color); }

std::string ColorToHtmlColor(TColor color) {
  // Negative numbers are first turned into a real colour by the theme code; the rest already hold
  // their colour bytes.
  const uint32_t value = color < 0 ? themes::ColorToRGB(color) : uint32_t(color);
  std::string text = "#";
  // A top byte that is not 0 is written in front, giving eight digits: 0x010000FF becomes
  // "#01FF0000".
  if (value > 0xFFFFFF)
    text += rtl::Format("%.2X", int(value >> 24));
  // The lowest byte comes out first because it holds red: 0x008CFF becomes "#FF8C00".
  return text + rtl::Format("%.2X%.2X%.2X", int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

bool IsHtmlColorText(std::string_view text) { return !text.empty() && text[0] == '#'; }

TColor HtmlColorToColor(std::string_view text) {
  if (IsHtmlColorText(text))
    text.remove_prefix(1);
  // The first pair goes to the lowest byte, undoing ColorToHtmlColor for six digits: "#FF8C00"
  // gives 0x008CFF. The leading # may be missing.
  return TColor(HexPair(text, 0) | HexPair(text, 2) << 8 | HexPair(text, 4) << 16);
}

bool SameColorName(std::string_view a, std::string_view b) { return rtl::SameText(WithoutClPrefix(a), WithoutClPrefix(b)); }

bool FindNamedColor(std::string_view text, int &entryIndex, int &tableIndex, TColor &color) {
  // The results are set up front so that a miss leaves defined values. An entry index of -1 marks
  // the miss, as table 0 and colour 0 can also look like a find.
  entryIndex = -1;
  tableIndex = 0;
  color = 0;
  const bool html = IsHtmlColorText(text);
  const TColor htmlColor = html ? HtmlColorToColor(text) : 0;
  for (TColorTableKind table : TableOrder) {
    const auto entries = ColorTable(table);
    for (size_t i = 0; i < entries.size(); ++i) {
      // HTML text is matched by value, so "#FF0000" finds the standard Red. The html test is
      // needed: for other text htmlColor is 0, and an unknown name would otherwise match Black.
      if (SameColorName(entries[i].Name, text) || (html && htmlColor == entries[i].Value)) {
        entryIndex = int(i);
        tableIndex = int(table);
        color = entries[i].Value;
        return true;
      }
    }
  }
  return false;
}

// Tries the sources in a fixed order and returns at the first that answers. The two indexes are
// filled only by a table match; for a theme colour, HTML text or number they stay -1 and 0. The
// last parameter has no name and is not used.
TColor ColorStringToColor(std::string_view text, int &entryIndex, int &tableIndex, TColor defaultColor, int) {
  entryIndex = -1;
  tableIndex = 0;
  std::string value;
  // A theme value is read as a number, and one that is not a number gives 0 rather than
  // defaultColor.
  if (StartsWithText(text, "Colors") && ThemeColorValue(text, value))
    return rtl::StrToIntDef(value, 0);
  // A short theme name gets its section in front: "ColorAccent" is looked up as
  // "Colors.ColorAccent".
  if (StartsWithText(text, "Color") && ThemeColorValue("Colors." + std::string(text), value))
    return rtl::StrToIntDef(value, 0);
  // Any text is offered to the theme before the tables, so a theme entry with the name of a
  // built-in colour takes its place.
  if (ThemeColorValue(text, value))
    return rtl::StrToIntDef(value, 0);
  TColor color = 0;
  if (FindNamedColor(text, entryIndex, tableIndex, color))
    return color;
  // Reached only for HTML colours that no table holds, since FindNamedColor also matches them by
  // value.
  if (IsHtmlColorText(text))
    return HtmlColorToColor(text);
  // The only place where defaultColor counts: the text is neither a theme colour, nor a known
  // name, nor HTML, nor a number.
  return rtl::StrToIntDef(text, defaultColor);
}

TColor ColorStringToColorDef(std::string_view text, TColor defaultColor) {
  int entry = -1;
  int table = 0;
  // For callers that need only the colour; the entry and table found are dropped.
  return ColorStringToColor(text, entry, table, defaultColor, 0);
}

std::string ColorToColorString(TColor color) {
  // The first table entry with this value gives the name: 0x0000FF becomes "clRed" and 0x008CFF
  // "clWebDarkOrange". A value in no table, such as 0x123456, becomes "#563412".
  for (TColorTableKind table : TableOrder)
    for (const TNamedColor &entry : ColorTable(table))
      if (entry.Value == color)
        return std::string("cl") + entry.Name;
  return ColorToHtmlColor(color);
}

std::string ColorTextToThemeReference(std::string_view text, TColor color) {
  std::string value;
  // A text starting with "Colors" is taken as a reference without asking the theme; other names
  // must be known to the current theme.
  if (StartsWithText(text, "Colors") || ThemeColorValue(text, value))
    return themes::MakeThemeReference(text);
  // Also taken unchecked, with the section added: "ColorAccent" refers to "Colors.ColorAccent".
  if (StartsWithText(text, "Color"))
    return themes::MakeThemeReference("Colors." + std::string(text));
  // With no theme name to refer to, the colour is stored as a decimal number: 0x0000FF gives
  // "255".
  return rtl::IntToStr(color);
}

std::string ColorNameToRGBText(std::string_view text) {
  for (TColorTableKind table : TableOrder)
    for (const TNamedColor &entry : ColorTable(table))
      if (rtl::SameText(std::string("cl") + entry.Name, text))
        return rtl::IntToStr(int64_t(themes::ColorToRGB(entry.Value)));
  int32_t number = 0;
  // A number is resolved the same way as a named colour. Zero is left out and goes back as it was
  // typed, like any text that is no number.
  if (rtl::TryStrToInt(text, number) && number != 0)
    return rtl::IntToStr(int64_t(themes::ColorToRGB(number)));
  return std::string(text);
}

} // namespace bravel::controls
