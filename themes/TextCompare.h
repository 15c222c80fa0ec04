// ASCII case-insensitive comparison inline, for the look-ups every paint
// makes (names of values, sections, classes, styles).
#pragma once

#include <string_view>

namespace bravel::themes {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && LowerAscii(a[i]) != LowerAscii(b[i]))
      return false;
  return true;
}

inline bool StartsWithName(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && SameName(text.substr(0, head.size()), head);
}

} // namespace bravel::themes
