/*
 * Keeps the list of recently chosen font names, newest first, and moves it to and from a settings
 * section. A new name passes a filter that drops what the galleries offer anyway, then replaces
 * any earlier entry that differs only in case. Loading applies the length limit but not the
 * filter, so stored names come back as they were saved.
 */
#include "themes/RecentFonts.h"

#include "themes/ThemeReferences.h"
#include "themes/Themes.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::themes {

const char *const StandardWebFonts[6] = {"Arial", "Courier New", "Georgia", "Times New Roman", "Verdana",
                                         "Trebuchet MS"};

namespace {

constexpr char Section[] = "Recent Fonts";

bool IsThemeFont(const std::string &name) {
  // Without a manager or a current theme, no name counts as a theme font.
  if (!ThemeManagerExists())
    return false;
  const TDesignTheme *theme = ThemeManager().GetCurrentTheme();
  if (!theme)
    return false;
  for (int i = 1; i <= 4; ++i) {
    std::string font = theme->Fonts().GetFontName(i);
    if (font.empty())
      font = "Arial";
    if (rtl::SameText(font, name))
      return true;
  }
  return false;
}

bool IsIgnored(const std::string &name) {
  if (name.empty() || IsThemeReference(name) || rtl::SameText(name.substr(0, 6), "Fonts."))
    return true;
  for (const char *standard : StandardWebFonts)
    if (rtl::SameText(name, standard))
      return true;
  return IsThemeFont(name);
}

} // namespace

void TRecentFonts::AddRecentFont(const std::string &name) {
  if (IsIgnored(name))
    return;
  // This test is exact, so the front name in another case goes on and takes the new spelling.
  if (!FNames.empty() && FNames.front() == name)
    return;
  std::erase_if(FNames, [&](const std::string &listed) { return rtl::SameText(listed, name); });
  FNames.insert(FNames.begin(), name);
  // One name is added per call, so dropping one restores the limit.
  if (FNames.size() > MaxCount)
    FNames.pop_back();
}

void TRecentFonts::LoadFrom(foundation::TBRMemIniStream &settings) {
  FNames.clear();
  const int count = settings.ReadInteger(Section, "Count", 0);
  // Skipped empty items do not use up places in the list.
  for (int i = 0; i < count && FNames.size() < MaxCount; ++i) {
    std::string name = settings.ReadString(Section, "Item" + std::to_string(i), "");
    if (!name.empty())
      FNames.push_back(std::move(name));
  }
}

void TRecentFonts::SaveTo(foundation::TBRMemIniStream &settings) const {
  // Erasing first keeps items of a longer earlier list from staying behind.
  settings.EraseSection(Section);
  settings.WriteInteger(Section, "Count", int32_t(FNames.size()));
  for (size_t i = 0; i < FNames.size(); ++i)
    settings.WriteString(Section, "Item" + std::to_string(i), FNames[i]);
}

TRecentFonts &RecentFonts() {
  static TRecentFonts fonts;
  return fonts;
}

} // namespace bravel::themes
