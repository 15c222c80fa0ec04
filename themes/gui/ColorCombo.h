// The texts of the gallery colour combo box: what its edit shows for a
// value, and the themed value its text stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::themes::gui {

// "#RRGGBB" (the "#" may be missing) as a colour, red lowest; an unreadable
// pair counts 0. "#1FFFFFFF" is no colour (0x1FFFFFFF), an empty text 0.
int32_t HtmlColorToColor(std::string_view text);
// The text the colour edit keeps for a value: a theme colour without
// "#Theme#" and "Colors." ("#Theme#Colors.Color3" -> "Color3"), a number
// as its colour, a colour name (with or without "cl") or six hex digits
// (with or without "#") as the colour's name from the tables, else "#"
// and its hex pairs.
std::string FormatColorValue(std::string_view text);
// What the edit shows: that text without a leading "cl".
std::string ShownColorValue(std::string_view text);
// The colour the text names (0 when none).
int32_t SelectedColorOf(std::string_view text);
// The text as a themed value: a theme colour reference for "Colors..."
// and the current theme's colour names, "Colors." put before a text
// starting with "Color"; anything else the decimal number of its colour.
std::string ColorComboString(std::string_view text);

} // namespace bravel::themes::gui
