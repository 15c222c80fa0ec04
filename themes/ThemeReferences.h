// Theme references: the "#Theme#" texts through which stored values name a
// value of the current theme, and the small routines that take them apart.
#pragma once

#include <string>
#include <string_view>

namespace bravel::themes {

inline constexpr std::string_view ThemePrefix = "#Theme#";
inline constexpr std::string_view StylesReferencePrefix = "#Theme#Styles.";

// The section words a reference can begin with (compared ignoring case).
inline constexpr std::string_view ColorsSection = "Colors";
inline constexpr std::string_view FontsSection = "Fonts";
inline constexpr std::string_view EffectsSection = "Effects";
inline constexpr std::string_view StylesSection = "Styles";
inline constexpr std::string_view StatesSection = "States";

// The state name references use for the default (empty) run-time state.
inline constexpr std::string_view NormalStateName = "Normal";

// All of these are pure text routines: any thread.

// Upper-cased, the value begins with "#THEME#".
bool IsThemeReference(std::string_view value);
// "#Theme#" in front of a non-empty value that is not a reference yet.
std::string MakeThemeReference(std::string_view value);
// A reference without its first seven characters; other values unchanged.
std::string StripThemePrefix(std::string_view value);
// Leading control characters skipped, a "#Theme#" prefix removed, the text
// cut at its first "."; without one the section is empty.
void SplitReference(std::string_view value, std::string &section, std::string &key);
// The section as SplitReference gives it, without copying.
std::string_view ReferenceSection(std::string_view value);
// The section of the value (as SplitReference gives it) is one of the five
// section words.
bool IsThemeSectionValue(std::string_view value);
// The section is "Styles" or "States" (ignoring case).
bool IsStylesReference(std::string_view value);
bool IsStatesReference(std::string_view value);
// Cuts text at its first ".": the part before goes to first, text keeps the
// rest; without a "." all goes to first and text becomes empty.
void SplitFirstSegment(std::string &text, std::string &first);
// "#Theme#Colors.Color" + i, or + i + "." + j (prefix ignoring case); both
// numbers 0 or more; j is 0 when absent.
bool ParseColorReference(std::string_view reference, int &i, int &j);
// "Colors.Color%d.%d", or "Colors.Color%d" when j is 0.
std::string ColorKey(int i, int j);
// "Colors.Color%d.%dName", or "Colors.Color%dName" when j is 0.
std::string ColorNameKey(int i, int j);
// A reference as the code generators mark it: "`" and the reference
// without its prefix; other values unchanged.
std::string MarkThemeReference(std::string_view value);
// Every character of code 1 becomes "#Theme#" (the old stored marker);
// true when one was replaced.
bool ReplaceOldReferenceMarkers(std::string &line);

} // namespace bravel::themes
