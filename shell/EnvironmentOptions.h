// The environment's general preferences that the project view and the
// thumbnail cache read: which items show thumbnails, whether hidden items
// are listed and whether backgrounds are drawn; and the developer mode of
// the control states panel. Kept in the options file
// ("Bravel WQ.cfg", element "EnvironmentOptions"); edited on the "General"
// page of the environment options.
#pragma once

#include <functional>
#include <string>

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
  // The compiler's quiet time (ms) before a background compilation starts.
  int BackgndCompilationMinDelay = 500;
  // The control states panel shows its style debug view (set in the
  // options file only).
  bool DeveloperMode = false;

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

// The options dialog and the local help, which the options' start-up step
// registers (foundation/ServiceRegistry.h). Main thread.
class TOptionsServices {
public:
  virtual ~TOptionsServices() = default;
  // The options dialog as an options command opens it (the action's name
  // chooses the first page); false when it was not closed with OK.
  virtual bool RunOptionsCommand(const std::string &actionName) = 0;
  // Opens a help topic in the user's browser.
  virtual void OpenHelpTopic(const std::string &topic) = 0;
};

// Through the registered services; false, and nothing, without them.
bool RunOptionsCommand(const std::string &actionName);
void OpenHelpTopic(const std::string &topic);

} // namespace bravel::shell
