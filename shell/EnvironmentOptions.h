// The environment's general preferences that the project view and the
// thumbnail cache read: which items show thumbnails, whether hidden items
// are listed and whether backgrounds are drawn. Kept in the options file
// ("Bravel WQ.cfg", element "EnvironmentOptions"); edited on the "General"
// page of the environment options.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::shell {

enum class TThumbnailsMode { tmNone, tmPagesOnly, tmAll };

// "tmNone", "tmPagesOnly", "tmAll"; an unknown name gives fallback.
std::string ThumbnailsModeName(TThumbnailsMode mode);
TThumbnailsMode ThumbnailsModeOfName(const std::string &name, TThumbnailsMode fallback);
// Whether an item of the kind shows a thumbnail in that mode: pages only,
// or forms, reports, pages and widgets.
bool KindHasThumbnail(TThumbnailsMode mode, int kind);

// One per process (EnvironmentOptions), made and loaded on first use. Main
// thread only.
class TEnvironmentOptions {
public:
  TThumbnailsMode ThumbnailsMode() const { return FThumbnailsMode; }
  // A new mode is kept; for the process's options "None" turns a project
  // view that shows thumbnails to large icons, the thumbnail cache drops
  // its pictures and the project view is laid out again.
  void SetThumbnailsMode(TThumbnailsMode mode);
  bool ShowHiddenItems = false;
  bool DrawBackground = true;

  void ResetDefaults();
  // A value equal to its default is not written (DrawBackground always
  // is); what is not stored keeps its default. A file that cannot be read
  // leaves the defaults.
  void Load(foundation::TXMLIniFile &ini);
  void Save(foundation::TXMLIniFile &ini) const;
  // The options file of the user.
  void Load();
  void Save() const;

private:
  TThumbnailsMode FThumbnailsMode = TThumbnailsMode::tmPagesOnly;
};

TEnvironmentOptions &EnvironmentOptions();

// The code editor's live spelling switch as the "General" page shows it;
// the program installs it (empty: the page has no such box).
struct TLiveSpellingOption {
  std::function<bool()> Get;
  std::function<void(bool)> Set;
};
void SetLiveSpellingOption(TLiveSpellingOption option);

// The "General" page: "Show Hidden Items", "Display Background", "Live
// Spelling" and "Show Thumbnails:"; OK applies and stores them and the
// project view follows. True when applied.
bool ShowEnvironmentOptions(QWidget *parent);

} // namespace bravel::shell
