// The gallery colour combo box's texts.
#include "themes/gui/ColorCombo.h"

#include "controls/ColorTexts.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::themes::gui {

namespace {

// The case is ignored, so the "#THEME#" asked for below also matches "#Theme#".
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

} // namespace

int32_t HtmlColorToColor(std::string_view text) {
  if (text.empty())
    return 0;
  // Compared while the "#" is still there; "1FFFFFFF" without it goes on to the hex reading below.
  if (rtl::SameText(text, "#1FFFFFFF"))
    return controls::clNone;
  if (text.front() == '#')
    text.remove_prefix(1);
  return controls::HtmlColorToColor(text);
}

std::string FormatColorValue(std::string_view value) {
  std::string text(value);
  const bool themeReference = StartsWithText(text, "#THEME#");
  if (themeReference)
    text.erase(0, 7);
  // A number is only rewritten as HTML colour text here, so that it passes through the same name
  // lookup as typed hex digits.
  if (int32_t number = 0; rtl::TryStrToInt(text, number))
    text = controls::ColorToHtmlColor(number);
  if (StartsWithText(text, "Colors."))
    return text.substr(7);
  // Theme names leave before the lookup, which would otherwise turn them into fixed colours.
  if (themeReference || StartsWithText(text, "Color"))
    return text;
  int entry = -1, table = 0;
  controls::TColor color = 0;
  // "Red" is tried as it stands, then as "clRed"; only when both fail is the text read as hex.
  if (!controls::FindNamedColor(text, entry, table, color) &&
      !controls::FindNamedColor("cl" + text, entry, table, color))
    color = HtmlColorToColor(text);
  return controls::ColorToColorString(color);
}

std::string ShownColorValue(std::string_view text) {
  std::string shown = FormatColorValue(text);
  // "clRed" shows as "Red", which FormatColorValue can take back because it tries the "cl" prefix
  // itself.
  if (StartsWithText(shown, "cl"))
    shown.erase(0, 2);
  return shown;
}

int32_t SelectedColorOf(std::string_view text) { return controls::ColorStringToColorDef(text, 0); }

std::string ColorComboString(std::string_view text) {
  return controls::ColorTextToThemeReference(text, SelectedColorOf(text));
}

} // namespace bravel::themes::gui
