// Small pieces of state in settings files: string lists kept as numbered
// keys of a section, set and font texts, and the installed database server's
// folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStrings;
}

namespace bravel::foundation {

class TBRMemIniStream;

// A list as a key "Count" and one key per line, "Line" and the line's number
// from 0. With clear the list is emptied first; a missing "Count" reads as
// 0 and missing lines as empty. Main thread, like settings files.
void LoadStringsFromIni(TBRMemIniStream &ini, const std::string &section, rtl::TStrings &strings, bool clear);
// Erases the section, then writes the list in that form.
void SaveStringsToIni(TBRMemIniStream &ini, const std::string &section, const rtl::TStrings &strings);
// A list as keys made of the prefix and the numbers 0, 1, ...; it ends at the
// first number whose key is missing. The list is emptied first.
void LoadNumberedStrings(TBRMemIniStream &ini, rtl::TStrings &strings, const std::string &section,
                         const std::string &prefix);
// Erases the section, then writes the list in that form.
void SaveNumberedStrings(TBRMemIniStream &ini, const rtl::TStrings &strings, const std::string &section,
                         const std::string &prefix);

// The names of the members of a set value (bit n for the member of ordinal
// n, 0 to 31) in ascending order, joined with ","; memberNames holds the
// names by ordinal, and bits past it are passed over.
std::string SetNamesText(std::span<const std::string_view> memberNames, uint32_t value);

// Font styles; the names are stored in font texts.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
inline constexpr std::string_view FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// What a font text holds of a font: name, size in points and styles (bit n
// for the style of ordinal n).
struct TFontAttributes {
  std::string Name;
  int Size = 0;
  uint8_t Style = 0;
  friend bool operator==(const TFontAttributes &, const TFontAttributes &) = default;
};

// The font name, ";", the size, ";", the style names joined with ","
// ("Arial;10;fsBold,fsItalic"; nothing after the second ";" for no style).
std::string FontToText(const TFontAttributes &font);
// Fewer than two ";" change nothing. Otherwise the name is set, the size
// when its part is a number, and the style from the names (an empty part
// clears it; the names may be in brackets; unknown names are passed over).
void SetFontFromText(TFontAttributes &font, std::string_view text);

// The folder of the installed Firebird server, ending in "/"; empty when
// none is installed.
std::string FirebirdDefaultInstance();

} // namespace bravel::foundation
