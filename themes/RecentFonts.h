// The fonts the user chose last, offered by the font galleries beside the
// theme's fonts and the standard web fonts; kept in the environment's
// settings file. Main thread.
#pragma once

#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::themes {

// The six standard web fonts, never listed as recent.
extern const char *const StandardWebFonts[6];

class TRecentFonts {
public:
  static constexpr size_t MaxCount = 6;

  // Ignores theme references, "Fonts." names, the standard web fonts and
  // the current theme's fonts 1 to 4 (all ignoring case); otherwise the
  // name goes first (moved there when listed further down) and the list
  // keeps at most six names.
  void AddRecentFont(const std::string &name);
  size_t Count() const { return FNames.size(); }
  const std::string &GetFont(size_t index) const { return FNames[index]; }
  const std::vector<std::string> &Names() const { return FNames; }

  // Section "Recent Fonts": "Count", then "Item0", "Item1", ...; empty
  // values are skipped when read.
  void LoadFrom(foundation::TBRMemIniStream &settings);
  void SaveTo(foundation::TBRMemIniStream &settings) const;

private:
  std::vector<std::string> FNames;
};

// The process's list, made on first use.
TRecentFonts &RecentFonts();

} // namespace bravel::themes
