// The environment's main window: settings, placement, private messages, the
// idle handler, dropped files, keyboard shortcuts, and the close sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "platform/windowing/Geometry.h"

class QPlainTextEdit;
class QMenu;
class QToolButton;

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::project {
class TProjectManager;
}

namespace bravel::shell {

class TDocking;
class TRibbonBar;
class TSchemeGalleryPreview;
class TDocumentTabs;
class TShellItemEditorHost;

// Private messages of the main window (the numbers are the interface).
namespace wm {
inline constexpr uint32_t IdeStartup = 0x2402, ProjectClosed = 0x2403, RunRibbonAction = 0x2404,
                          RefreshWatches = 0x2405, DebuggerStepOver = 0x2406, DebuggerContinue = 0x2407,
                          RunMainThreadAction = 0x2408, RefreshFormPanel = 0x2410, ProjectOpened = 0x2413,
                          ColorSchemeChanged = 0x2435;
} // namespace wm

// What 0x2404 carries in its long parameter.
struct TRunRibbonActionRecord {
  std::string ActionName, GroupName, Parameter;
};

// The process-wide start-up flags: starting from process start until the
// deferred start-up step has run; closing from the close handler on.
bool IsStarting();
void SetStarting(bool starting);
bool IsClosing();

// "Existing config file ignored..." handling: reads "General"/"cfgVersion" of
// the configuration file and sets an old file aside with the extension
// ".Cf_"; the note is added to notes. Answers the version number read.
double CheckConfigVersion(const std::string &configFile, std::vector<std::string> &notes);
// A version text as a number: "." or else "," as the decimal separator; 0
// for a text that is no number.
double ParseConfigVersion(const std::string &text);
// The first window's bounds on a monitor's work area (narrowed to 1280
// pixels around its centre); without a monitor, from the screen size.
windowing::TRect MainWindowBounds(const windowing::TRect *workArea, int screenWidth, int screenHeight);


// The main window. One per process, main thread; made by the start-up after
// the project manager exists.
class TMainForm : public QMainWindow {
public:
  explicit TMainForm(project::TProjectManager &projectManager);
  ~TMainForm() override;

  static TMainForm *Instance();

  // The start-up notes (shown in the Output panel when the window is first
  // shown).
  const std::vector<std::string> &StartupNotes() const { return FStartupNotes; }
  std::vector<std::string> OutputLines() const;
  void WriteOutput(const std::string &line);
  // The Output panel's writer: the text split at each CR LF into lines, or,
  // with replaceLast, in place of the last line (a first line when there is
  // none).
  void WriteOutputText(const std::string &text, bool replaceLast);
  // A double click on an Output line naming a source position
  // ("file [S120]: ...") opens that line of the project's item of that name
  // (server or browser code); a file outside the project is not opened.
  bool OpenOutputPosition(const std::string &line);
  void ClearOutput();

  // The private message table; answers the message's result.
  intptr_t HandleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

  void LoadSettings();
  void SaveSettings();
  void UpdateTitle();
  void DropFiles(const std::vector<std::string> &files);
  // The recent lists in a pass of their own over the configuration file.
  void SaveRecentFiles();
  // A recent-project entry chosen in the application menu.
  void OpenRecentProject(const std::string &fileName);
  void RunActionByName(const std::string &name);
  // The idle turn; true when more idle work waits.
  bool ApplicationIdle();
  void UpdateActions(bool force = false);
  // The key table checked before the actions' shortcuts; true when taken.
  bool HandleShortcutKey(int qtKey, Qt::KeyboardModifiers modifiers);
  // Whether the window may close (debug session, documents).
  bool FormCloseQuery();

  bool AdvancedMode() const { return FAdvancedMode; }
  // The title the application shows outside its window (task bars).
  const std::string &ApplicationTitle() const { return FApplicationTitle; }
  // The second application button's glyph, from the buttons folder: now, or
  // at the next action update (loaded only when it differs from the shown).
  void SetApplication2Glyph(const std::string &file, bool now);
  TDocumentTabs *DocumentTabs() const { return FDocumentTabs; }
  // The files opened as documents, in tab order.
  std::vector<std::string> OpenDocuments() const;

  // The tool panels and their dock sites.
  TDocking *Docking() const { return FDocking.get(); }
  TRibbonBar *Ribbon() const { return FRibbon; }

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void WMStartup();
  void WMUpdateRibbonContext(uintptr_t project);
  void WMEnableAppMenu();
  void BindMessages(bool bind);
  void PlaceOnMonitor();
  void SetDockSitesVisible(bool visible);
  bool OpenDocument(const std::string &fileName);
  void BringToFront();
  // Focuses the current document's control; false when there is none that
  // takes the focus.
  bool FocusActiveDocument();
  void LoadApplication2Glyph(const std::string &path);
  // One entry per colour scheme; choosing one applies it.
  void FillColorSchemeGallery(QMenu &menu);
  // The colour-scheme gallery's hover preview (made on first use).
  TSchemeGalleryPreview &ColorSchemePreview();
  void ApplyColorScheme(const std::string &name);

  project::TProjectManager &FProjectManager;
  std::vector<std::string> FStartupNotes;
  TDocumentTabs *FDocumentTabs = nullptr;
  std::unique_ptr<TDocking> FDocking;
  std::unique_ptr<TShellItemEditorHost> FItemEditorHost;
  // The panels the panel cleaner clears (RobotEvents.h TProjectPanels).
  class TMainFormPanels;
  std::unique_ptr<TMainFormPanels> FProjectPanels;
  std::vector<QWidget *> FHiddenDockPanels;
  QPlainTextEdit *FOutput = nullptr;
  TRibbonBar *FRibbon = nullptr;
  QToolButton *FApplicationButton2 = nullptr;
  std::string FPendingGlyph, FShownGlyph, FApplicationTitle;
  int FIdleHandler = -1;
  uint64_t FLastActionUpdate = 0;
  bool FActionsUpdatedOnce = false;
  bool FWatchesBusy = false;
  bool FAlignSuppressed = true;
  bool FWindowClosing = false;
  bool FAdvancedMode = false;
  bool FShown = false;
  bool FClosed = false;
  bool FShowRibbonTabGroups = true;
  bool FWelcomePage = true;
  std::string FSaveThemesDir, FSaveControlsDir;
};

} // namespace bravel::shell
