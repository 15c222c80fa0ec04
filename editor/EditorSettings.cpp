// The code editor's settings and their stored form.
#include "editor/EditorSettings.h"

#include "foundation/XMLIniFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace bravel::editor {

namespace {

// Turns the code editor's settings into keys of one ini section and back. Loading takes its
// fallbacks from a freshly built TEasyEditSettings, so a key that is absent or fails its check
// ends as the built-in value; saving erases the section and writes what differs from those same
// defaults. The Read and Write helpers work in pairs and must agree on the text form: six
// hexadecimal digits for a colour, 1 or 0 for a flag. EditorSettings hands out one object shared
// by the whole process.
constexpr const char *Section = "CodeEditor";

std::string ColorText(uint32_t color) {
  char text[8];
  // The mask keeps the result at six digits, so with its terminator it fits the eight bytes: 0x80
  // becomes "000080". The top byte is lost here, which is why WriteColor deals with DefaultColor
  // before it calls this.
  std::snprintf(text, sizeof text, "%06X", unsigned(color & 0xFFFFFF));
  return text;
}

// The whole text must be one number once the spaces at both ends are gone: " 12 " gives 12, while
// "12px", an empty text or an overflow gives false. from_chars takes no leading plus sign and no
// 0x prefix. After "12px" value holds 12 although the answer is false, so callers must test the
// answer first.
bool ParseNumber(std::string_view text, int base, long long &value) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

uint32_t ReadColor(foundation::TBRMemIniStream &ini, const std::string &key, uint32_t fallback) {
  // The word is tested before the number because from_chars would stop at its "u" and the colour
  // would end as the fallback.
  if (ini.ReadString(Section, key, "") == "default")
    return DefaultColor;
  long long value = 0;
  if (!ParseNumber(ini.ReadString(Section, key, ""), 16, value) || value < 0 || value > 0xFFFFFF)
    return fallback;
  return uint32_t(value);
}

// A number out of range is replaced by the fallback, not clamped: 40 for BlockIndent (1 to 32)
// loads as 8. The fallback itself is not checked, so FontSize can default to 0 outside its range
// of 4 to 200.
int ReadNumber(foundation::TBRMemIniStream &ini, const std::string &key, int fallback, int low, int high) {
  long long value = 0;
  if (!ParseNumber(ini.ReadString(Section, key, ""), 10, value) || value < low || value > high)
    return fallback;
  return int(value);
}

bool ReadFlag(foundation::TBRMemIniStream &ini, const std::string &key, bool fallback) {
  const std::string text = ini.ReadString(Section, key, "");
  return text == "1" ? true : text == "0" ? false : fallback;
}

void WriteColor(foundation::TBRMemIniStream &ini, const std::string &key, uint32_t value, uint32_t fallback) {
  if (value != fallback)
    ini.WriteString(Section, key, value == DefaultColor ? std::string("default") : ColorText(value));
}
void WriteNumber(foundation::TBRMemIniStream &ini, const std::string &key, int value, int fallback) {
  if (value != fallback)
    ini.WriteString(Section, key, std::to_string(value));
}
void WriteFlag(foundation::TBRMemIniStream &ini, const std::string &key, bool value, bool fallback) {
  if (value != fallback)
    ini.WriteString(Section, key, value ? "1" : "0");
}

// A style as "FORE,BACK,FLAGS" (flags: 1 bold, 2 italic, 4 underlined,
// 8 editor text colour, 16 editor background).
std::string StyleText(const TEditorStyle &style) {
  // These bits must match the masks in ReadStyle. A style with default fields has UseEditorColor
  // alone set and writes 16.
  const int flags = (style.Bold ? 1 : 0) | (style.Italic ? 2 : 0) | (style.UnderLine ? 4 : 0) |
                    (style.UseEditorFont ? 8 : 0) | (style.UseEditorColor ? 16 : 0);
  return ColorText(style.ForeColor) + "," + ColorText(style.BackColor) + "," + std::to_string(flags);
}

bool ReadStyle(const std::string &text, TEditorStyle &style) {
  const size_t first = text.find(',');
  const size_t second = first == std::string::npos ? first : text.find(',', first + 1);
  if (second == std::string::npos)
    return false;
  long long fore = 0, back = 0, flags = 0;
  // The third field runs to the end of the text, so a further comma makes it unreadable. Nothing
  // is stored in style until the three fields have passed, so a failed read leaves it unchanged.
  if (!ParseNumber(std::string_view(text).substr(0, first), 16, fore) ||
      !ParseNumber(std::string_view(text).substr(first + 1, second - first - 1), 16, back) ||
      !ParseNumber(std::string_view(text).substr(second + 1), 10, flags) || fore < 0 || fore > 0xFFFFFF ||
      back < 0 || back > 0xFFFFFF || flags < 0 || flags > 31)
    return false;
  style.ForeColor = uint32_t(fore);
  style.BackColor = uint32_t(back);
  style.Bold = flags & 1;
  style.Italic = flags & 2;
  style.UnderLine = flags & 4;
  style.UseEditorFont = flags & 8;
  style.UseEditorColor = flags & 16;
  return true;
}

void LoadStyles(foundation::TBRMemIniStream &ini, const char *prefix, std::vector<TEditorStyle> &styles) {
  // Starting from the defaults fixes the number of styles and their names, since the stored text
  // holds neither.
  styles = DefaultEditorStyles();
  for (size_t i = 0; i < styles.size(); ++i) {
    TEditorStyle style = styles[i];
    if (ReadStyle(ini.ReadString(Section, prefix + std::to_string(i), ""), style))
      styles[i] = style;
  }
}

void SaveStyles(foundation::TBRMemIniStream &ini, const char *prefix, const std::vector<TEditorStyle> &styles) {
  const std::vector<TEditorStyle> defaults = DefaultEditorStyles();
  for (size_t i = 0; i < styles.size() && i < defaults.size(); ++i)
    if (!(styles[i] == defaults[i]))
      ini.WriteString(Section, prefix + std::to_string(i), StyleText(styles[i]));
}

} // namespace

// The position in this list is also the number in the stored key, so inserting an entry in the
// middle would hand stored styles to other token classes.
std::vector<TEditorStyle> DefaultEditorStyles() {
  // In the token classes' order (the highlighting parsers' style numbers).
  return {
      {"Default", 0x000000},    {"String", 0x800080},   {"Comment", 0x008000},       {"Identifier", 0x000000},
      {"Integer", 0x0000C0},    {"Real number", 0x0000C0}, {"Reserved word", 0x000080}, {"Symbol", 0x000000},
      {"Directive", 0x804000},  {"Assembler", 0x800000}, {"Documentation comment", 0x006080},
  };
}

void TEasyEditSettings::Load(foundation::TBRMemIniStream &ini) {
  // The fallbacks come from a new object and not from the current fields, so a second Load carries
  // nothing over from the first.
  const TEasyEditSettings d;
  BlockIndent = ReadNumber(ini, "BlockIndent", d.BlockIndent, 1, 32);
  TabStops = ini.ReadString(Section, "TabStops", d.TabStops);
  KeyMapping = ReadNumber(ini, "KeyMapping", d.KeyMapping, 0, 4);
  AutoIndent = ReadFlag(ini, "AutoIndent", d.AutoIndent);
  SmartTab = ReadFlag(ini, "SmartTab", d.SmartTab);
  BackUnindents = ReadFlag(ini, "BackUnindents", d.BackUnindents);
  LineNumbersVisible = ReadFlag(ini, "LineNumbersVisible", d.LineNumbersVisible);
  LineNumbersOnGutter = ReadFlag(ini, "LineNumbersOnGutter", d.LineNumbersOnGutter);
  BeyondEol = ReadFlag(ini, "BeyondEol", d.BeyondEol);
  SyntaxPaint = ReadFlag(ini, "SyntaxPaint", d.SyntaxPaint);
  HighlightBrackets = ReadFlag(ini, "HighlightBrackets", d.HighlightBrackets);
  PaintGutter = ReadFlag(ini, "PaintGutter", d.PaintGutter);
  GutterWidth = ReadNumber(ini, "GutterWidth", d.GutterWidth, 0, 200);
  GutterColor = ReadColor(ini, "GutterColor", d.GutterColor);
  PaintMargin = ReadFlag(ini, "PaintMargin", d.PaintMargin);
  MarginColor = ReadColor(ini, "MarginColor", d.MarginColor);
  MarginPos = ReadNumber(ini, "MarginPos", d.MarginPos, 1, 1000);
  FontName = ini.ReadString(Section, "FontName", d.FontName);
  FontSize = ReadNumber(ini, "FontSize", d.FontSize, 4, 200);
  EditorColor = ReadColor(ini, "EditorColor", d.EditorColor);
  LoadStyles(ini, "Style", Styles);
  LoadStyles(ini, "AlternateStyle", AlternateStyles);
}

void TEasyEditSettings::Save(foundation::TBRMemIniStream &ini) const {
  const TEasyEditSettings d;
  // The writers below skip defaults, so without this a value set back to its default would leave
  // its old key behind and return with the next Load.
  ini.EraseSection(Section);
  WriteNumber(ini, "BlockIndent", BlockIndent, d.BlockIndent);
  if (TabStops != d.TabStops)
    ini.WriteString(Section, "TabStops", TabStops);
  WriteNumber(ini, "KeyMapping", KeyMapping, d.KeyMapping);
  WriteFlag(ini, "AutoIndent", AutoIndent, d.AutoIndent);
  WriteFlag(ini, "SmartTab", SmartTab, d.SmartTab);
  WriteFlag(ini, "BackUnindents", BackUnindents, d.BackUnindents);
  WriteFlag(ini, "LineNumbersVisible", LineNumbersVisible, d.LineNumbersVisible);
  WriteFlag(ini, "LineNumbersOnGutter", LineNumbersOnGutter, d.LineNumbersOnGutter);
  WriteFlag(ini, "BeyondEol", BeyondEol, d.BeyondEol);
  WriteFlag(ini, "SyntaxPaint", SyntaxPaint, d.SyntaxPaint);
  WriteFlag(ini, "HighlightBrackets", HighlightBrackets, d.HighlightBrackets);
  WriteFlag(ini, "PaintGutter", PaintGutter, d.PaintGutter);
  WriteNumber(ini, "GutterWidth", GutterWidth, d.GutterWidth);
  WriteColor(ini, "GutterColor", GutterColor, d.GutterColor);
  WriteFlag(ini, "PaintMargin", PaintMargin, d.PaintMargin);
  WriteColor(ini, "MarginColor", MarginColor, d.MarginColor);
  WriteNumber(ini, "MarginPos", MarginPos, d.MarginPos);
  if (FontName != d.FontName)
    ini.WriteString(Section, "FontName", FontName);
  WriteNumber(ini, "FontSize", FontSize, d.FontSize);
  WriteColor(ini, "EditorColor", EditorColor, d.EditorColor);
  SaveStyles(ini, "Style", Styles);
  SaveStyles(ini, "AlternateStyle", AlternateStyles);
}

int TEasyEditSettings::TabWidth() const {
  // Text before the first digit is skipped and what follows the first run of digits is ignored: "8
  // 16" gives 8.
  size_t start = TabStops.find_first_of("0123456789");
  if (start == std::string::npos)
    return 8;
  const size_t end = TabStops.find_first_not_of("0123456789", start);
  long long value = 0;
  if (!ParseNumber(std::string_view(TabStops).substr(start, end == std::string::npos ? end : end - start), 10, value))
    return 8;
  // A width of 0 becomes 1 and 100 becomes 32. A run of digits too long for long long has already
  // failed above and given 8.
  return int(std::clamp<long long>(value, 1, 32));
}

TEasyEditSettings &EditorSettings() {
  static TEasyEditSettings settings;
  return settings;
}

} // namespace bravel::editor
