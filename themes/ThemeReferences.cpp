// Theme references.
#include "themes/ThemeReferences.h"

#include "themes/TextCompare.h"

#include "platform/rtl/SysUtils.h"

namespace bravel::themes {

namespace {

bool StartsWithText(std::string_view text, std::string_view part) { return StartsWithName(text, part); }

// A run of decimal digits that fits an int; the position moves past it.
bool ReadNumber(std::string_view text, size_t &pos, int &value) {
  // Gives false when there is no digit at pos (value is then 0) or when the number passes
  // 2147483647. In that second case value is untouched and pos stays on the digit that went over.
  const size_t start = pos;
  int64_t number = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    number = number * 10 + (text[pos] - '0');
    // Tested after each digit, so the 64-bit sum is stopped long before it could overflow itself.
    if (number > 0x7FFFFFFF)
      return false;
    ++pos;
  }
  value = int(number);
  return pos > start;
}

} // namespace

bool IsThemeReference(std::string_view value) { return StartsWithText(value, ThemePrefix); }

std::string MakeThemeReference(std::string_view value) {
  if (value.empty() || IsThemeReference(value))
    return std::string(value);
  return std::string(ThemePrefix) + std::string(value);
}

std::string StripThemePrefix(std::string_view value) {
  if (!IsThemeReference(value))
    return std::string(value);
  return std::string(value.substr(ThemePrefix.size()));
}

void SplitReference(std::string_view value, std::string &section, std::string &key) {
  size_t start = 0;
  // Only codes below 32 are skipped. A leading blank stays, and a prefix behind it is not
  // recognised.
  while (start < value.size() && static_cast<unsigned char>(value[start]) < 32)
    ++start;
  value.remove_prefix(start);
  if (IsThemeReference(value))
    value.remove_prefix(ThemePrefix.size());
  // "#Theme#Styles.TButton.Big" gives the section "Styles" and the key "TButton.Big"; later dots
  // stay in the key.
  const size_t dot = value.find('.');
  if (dot == std::string_view::npos) {
    section.clear();
    key = std::string(value);
    return;
  }
  section = std::string(value.substr(0, dot));
  key = std::string(value.substr(dot + 1));
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view ReferenceSection(std::string_view value) {
  size_t start = 0;
  while (start < value.size() && static_cast<unsigned char>(value[start]) < 32)
    ++start;
  value.remove_prefix(start);
  if (IsThemeReference(value))
    value.remove_prefix(ThemePrefix.size());
  const size_t dot = value.find('.');
  return dot == std::string_view::npos ? std::string_view() : value.substr(0, dot);
}

bool IsThemeSectionValue(std::string_view value) {
  const std::string_view section = ReferenceSection(value);
  for (std::string_view word : {ColorsSection, FontsSection, EffectsSection, StylesSection, StatesSection})
    if (SameName(section, word))
      return true;
  return false;
}

// The prefix must be the very start of the value here, although ReferenceSection alone would skip
// control characters before it.
bool IsStylesReference(std::string_view value) {
  return IsThemeReference(value) && SameName(ReferenceSection(value), StylesSection);
}

bool IsStatesReference(std::string_view value) {
  return IsThemeReference(value) && SameName(ReferenceSection(value), StatesSection);
}

// Repeated calls walk a path: "TButton.Big.Color" gives "TButton", then "Big", and leaves "Color".
// The two arguments must be different strings.
void SplitFirstSegment(std::string &text, std::string &first) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos) {
    first = std::move(text);
    text.clear();
    return;
  }
  first = text.substr(0, dot);
  text.erase(0, dot + 1);
}

// "#Theme#Colors.Color3.2" gives 3 and 2. "Color3." and "Color3.2Name" behind the same prefix are
// refused, since a number must follow the dot and end the text. The outputs may already be changed
// when the result is false.
bool ParseColorReference(std::string_view reference, int &i, int &j) {
  static constexpr std::string_view head = "#Theme#Colors.Color";
  if (!StartsWithText(reference, head))
    return false;
  size_t pos = head.size();
  j = 0;
  if (!ReadNumber(reference, pos, i))
    return false;
  if (pos == reference.size())
    return true;
  if (reference[pos] != '.')
    return false;
  ++pos;
  return ReadNumber(reference, pos, j) && pos == reference.size();
}

std::string ColorKey(int i, int j) {
  std::string key = "Colors.Color" + std::to_string(i);
  if (j != 0)
    key += "." + std::to_string(j);
  return key;
}

std::string ColorNameKey(int i, int j) { return ColorKey(i, j) + "Name"; }

std::string MarkThemeReference(std::string_view value) {
  if (!IsThemeReference(value))
    return std::string(value);
  return "`" + StripThemePrefix(value);
}

bool ReplaceOldReferenceMarkers(std::string &line) {
  if (line.find('\x01') == std::string::npos)
    return false;
  std::string result;
  // Each marker replaced adds six characters, so the spare 16 cover two of them before the string
  // has to grow.
  result.reserve(line.size() + 16);
  for (char c : line)
    if (c == '\x01')
      result += ThemePrefix;
    else
      result += c;
  line = std::move(result);
  return true;
}

} // namespace bravel::themes
