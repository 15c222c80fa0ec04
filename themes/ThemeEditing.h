// What the theme dialogs share: the part's section kept as it was when the
// dialog opened (Cancel puts it back), and the commit of OK, which marks the
// theme changed and writes it where its owner keeps it.
#pragma once

#include <functional>
#include <memory>

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::themes {

class TTheme;

// A copy of a theme part's settings section (root "Theme"). Main thread.
class TThemePartBackup {
public:
  explicit TThemePartBackup(TTheme &part);
  ~TThemePartBackup();
  TThemePartBackup(const TThemePartBackup &) = delete;
  TThemePartBackup &operator=(const TThemePartBackup &) = delete;

  // The section copied back over the part's and the part read again.
  void Restore();

private:
  TTheme &FPart;
  std::unique_ptr<foundation::TXMLIniFile> FCopy;
};

// Where an edited part is written: the environment writes the project's
// design theme into the project; without a writer the owning theme's file
// is written when it has one.
using TThemePartWriter = std::function<void(TTheme &part)>;
void SetThemePartWriter(TThemePartWriter writer);

// OK of a theme dialog: the part read again (its derived colours or font
// entries made anew), the theme marked changed (robot event 5241), then
// written.
void CommitThemePart(TTheme &part);
// The part written where its owner keeps it (the writer, else the owning
// theme's file), as it stands in memory: no reading again, no notice.
void WriteThemePart(TTheme &part);

} // namespace bravel::themes
