// String lists in settings sections, set and font texts, the Firebird folder.
#include "foundation/SettingsLists.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>

namespace bravel::foundation {

namespace {

std::string LineKey(int index) { return "Line" + rtl::IntToStr(index); }

// True when the section holds the key, whatever form it is stored in: a read
// with two different defaults gives the same text only for a stored value.
bool HasKey(TBRMemIniStream &ini, const std::string &section, const std::string &key) {
  // A missing key gives back each default, "\x01" and then "\x02", so both tests fail. A stored
  // "\x01" fails the first test but passes the second, because it differs from "\x02".
  return ini.ReadString(section, key, "\x01") != "\x01" || ini.ReadString(section, key, "\x02") != "\x02";
}

} // namespace

void LoadStringsFromIni(TBRMemIniStream &ini, const std::string &section, rtl::TStrings &strings, bool clear) {
  if (clear)
    strings.Clear();
  // A negative count adds nothing, since the loop below then never runs.
  const int count = ini.ReadInteger(section, "Count", 0);
  for (int i = 0; i < count; ++i)
    strings.Add(ini.ReadString(section, LineKey(i), {}));
}

void SaveStringsToIni(TBRMemIniStream &ini, const std::string &section, const rtl::TStrings &strings) {
  // Without the erase, saving two lines over five would leave Line2 to Line4 in the section. Any
  // other key kept in the section goes too.
  ini.EraseSection(section);
  ini.WriteInteger(section, "Count", strings.Count());
  for (int i = 0; i < strings.Count(); ++i)
    ini.WriteString(section, LineKey(i), strings[i]);
}

void LoadNumberedStrings(TBRMemIniStream &ini, rtl::TStrings &strings, const std::string &section,
                         const std::string &prefix) {
  strings.Clear();
  for (int i = 0;; ++i) {
    const std::string key = prefix + rtl::IntToStr(i);
    // The first gap ends the list: with keys 0, 1 and 3 stored, two strings are loaded. A key
    // stored with empty text still counts as present and gives an empty line.
    if (!HasKey(ini, section, key))
      return;
    strings.Add(ini.ReadString(section, key, {}));
  }
}

void SaveNumberedStrings(TBRMemIniStream &ini, const rtl::TStrings &strings, const std::string &section,
                         const std::string &prefix) {
  // No count is written in this form, so leftover keys of a longer list would be read back as part
  // of the new one.
  ini.EraseSection(section);
  for (int i = 0; i < strings.Count(); ++i)
    ini.WriteString(section, prefix + rtl::IntToStr(i), strings[i]);
}

std::string SetNamesText(std::span<const std::string_view> memberNames, uint32_t value) {
  std::string text;
  // The limit of 32 keeps the shift below the width of uint32_t, as a wider shift is undefined.
  // With the font style names, the value 5 (bits 0 and 2) gives "fsBold,fsUnderline".
  for (size_t ordinal = 0; ordinal < memberNames.size() && ordinal < 32; ++ordinal) {
    if (!(value & (uint32_t(1) << ordinal)))
      continue;
    if (!text.empty())
      text += ',';
    text += memberNames[ordinal];
  }
  return text;
}

std::string FontToText(const TFontAttributes &font) {
  return font.Name + ";" + rtl::IntToStr(font.Size) + ";" + SetNamesText(FontStyleNames, font.Style);
}

void SetFontFromText(TFontAttributes &font, std::string_view text) {
  const size_t first = text.find(';');
  // When there is no first separator, npos is passed on instead of searching from npos + 1, which
  // wraps to 0.
  const size_t second = first == std::string_view::npos ? first : text.find(';', first + 1);
  if (second == std::string_view::npos)
    return;
  font.Name = std::string(text.substr(0, first));
  // For "Arial;10;fsBold" the separators are at 5 and 8, so the size part is the two characters
  // from 6. If it is not a number, the font keeps its old size.
  int32_t size;
  if (rtl::TryStrToInt(text.substr(first + 1, second - first - 1), size))
    font.Size = size;
  std::string styles = rtl::Trim(text.substr(second + 1));
  // The length test comes first because front and back need a non-empty string.
  if (styles.size() >= 2 && styles.front() == '[' && styles.back() == ']')
    styles = styles.substr(1, styles.size() - 2);
  rtl::TStringList names;
  names.SetCommaText(styles);
  font.Style = 0;
  for (int i = 0; i < names.Count(); ++i)
    for (size_t ordinal = 0; ordinal < std::size(FontStyleNames); ++ordinal)
      if (rtl::SameText(names[i], FontStyleNames[ordinal]))
        font.Style |= uint8_t(1u << ordinal);
}

std::string FirebirdDefaultInstance() {
  // The folders the server packages install into, the distribution's first.
  for (const char *folder : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/opt/firebird"}) {
    // With the error_code overload, a folder that is missing or can't be read gives false instead
    // of an exception, and the search goes on.
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
      return std::string(folder) + "/";
  }
  return {};
}

} // namespace bravel::foundation
