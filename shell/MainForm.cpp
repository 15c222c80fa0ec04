// The main window.
#include "shell/MainForm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QScreen>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "debug/DebugTypes.h"
#include "debug/Debugger.h"
#include "debug/MonitorTexts.h"
#include "debug/SourceDomains.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignerHooks.h"
#include "foundation/Dispatcher.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/MainThread.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/GuiUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/Application.h"
#include "project/ItemEditorHost.h"
#include "project/ItemKinds.h"
#include "project/MiscProject.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "shell/DebugCommands.h"
#include "shell/DockPanels.h"
#include "shell/GalleryPreview.h"
#include "shell/DocumentTabs.h"
#include "shell/EnvironmentOptions.h"
#include "shell/GlobalSearch.h"
#include "shell/ItemEditorForm.h"
#include "shell/Messages.h"
#include "shell/ProjectMainFrame.h"
#include "shell/RecentFiles.h"
#include "shell/WelcomePage.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonBar.h"
#include "shell/RibbonHelpers.h"
#include "shell/RibbonForms.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "shell/Splash.h"
#include "shell/StatusbarManager.h"
#include "shell/ThumbnailsMgr.h"
#include "shell/FormDesignerRibbon.h"
#include "shell/ThemeGalleries.h"
#include "shell/WSDLPublishing.h"
#include "shell/ShellHost.h"
#include "themes/RecentFonts.h"

namespace bravel::shell {

namespace fs = std::filesystem;
namespace gui = foundation::gui;

namespace {

// True from program start until WMStartup has finished. The project opened and closed handlers
// skip their forced repaint while it is set.
bool GStarting = true;
// Set in FormClose and reset by the next window's FormCreate. While it is set, window activation
// is swallowed, dropped files are ignored and a closing project no longer touches the ribbon or
// the docks.
bool GClosing = false;
TMainForm *GMainForm = nullptr;

// BindMessages walks this one table both to bind and to unbind, so a message added here is also
// released by the destructor. It needs its own case in HandleMessage as well, since the default
// there just returns 0.
constexpr uint32_t HandledMessages[] = {wm::IdeStartup,       wm::ProjectClosed,   wm::RunRibbonAction,
                                        wm::RefreshWatches,   wm::DebuggerStepOver, wm::DebuggerContinue,
                                        wm::RefreshFormPanel, wm::ProjectOpened,   wm::ColorSchemeChanged};

// Milliseconds of the steady clock. Setting the system time does not disturb the interval
// UpdateActions measures, and the value has no meaning as a date.
uint64_t TickCount() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

std::string FormatOneDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Hands the file to the registered shell host. Without a host nothing is opened, and the user is
// told so through the error report rather than by an exception.
void OpenProjectFile(const std::string &fileName) {
  TShellHost *host = ShellHost();
  if (!host) {
    foundation::ReportError(messages::NoProjectReader);
    return;
  }
  host->OpenProject(fileName);
}

} // namespace

// The Output and search result panels, cleared when a project closes.
class TMainForm::TMainFormPanels final : public TProjectPanels {
public:
  // Keeps a plain reference to the window. That holds because the window owns this object and its
  // destructor takes it out of the service registry before the members are destroyed.
  explicit TMainFormPanels(TMainForm &form) : FForm(form) {}
  void ClearPanels() override {
    FForm.ClearOutput();
    // The search panel may not exist, while the Output panel is part of the window, so only the
    // former is tested.
    if (TSearchResultPanel *results = SearchResultPanel()) {
      results->Clear();
      results->Finish(false);
    }
  }

private:
  TMainForm &FForm;
};

bool IsStarting() { return GStarting; }
void SetStarting(bool starting) { GStarting = starting; }
bool IsClosing() { return GClosing; }

// Reads a version written with a point or with a comma and gives 0 for anything else. "1.2" passes
// at the first try; "1,2" fails on the comma, is retried as "1.2" and gives 1.2; "1.2b" and an
// empty text give 0.
double ParseConfigVersion(const std::string &text) {
  // Checks the whole text before strtod sees it, because strtod alone would accept a valid start
  // such as "1.2" in "1.2b" and ignore the rest. A sign may stand only in first place, at least
  // one digit is needed and at most one point. On false the value is left untouched.
  auto parse = [](const std::string &s, double &value) {
    if (s.empty())
      return false;
    size_t digits = 0, points = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c >= '0' && c <= '9')
        ++digits;
      else if (c == '.')
        ++points;
      else if (!((c == '-' || c == '+') && i == 0))
        return false;
    }
    if (digits == 0 || points > 1)
      return false;
    value = std::strtod(s.c_str(), nullptr);
    return true;
  };
  double value = 0;
  if (parse(text, value))
    return value;
  std::string comma = text;
  const size_t at = comma.find(',');
  // A text holding both signs, such as "1,234.5", is not converted: the comma could then be a
  // thousands separator. Only the first comma is replaced, so "1,2,3" still fails the second
  // parse.
  if (at != std::string::npos && comma.find('.') == std::string::npos) {
    comma[at] = '.';
    if (parse(comma, value))
      return value;
  }
  return 0;
}

// Moves a settings file older than 1.2 out of the way, so that the later readers start from
// defaults, and adds a line about it to the notes. The returned version is the one found in the
// file, even when that file has just been set aside; a missing file gives 0 without a note.
double CheckConfigVersion(const std::string &configFile, std::vector<std::string> &notes) {
  std::error_code error;
  if (!fs::exists(configFile, error))
    return 0;
  std::string text;
  {
    // The inner block ends the reader's life before the file is renamed below. The fallback "0"
    // makes a file without a version count as outdated.
    const auto ini = foundation::OpenXMLIniFile(configFile, "Configuration", true, false, true);
    text = ini->ReadString("General", "cfgVersion", "0");
  }
  const double version = ParseConfigVersion(text);
  // Compared in tenths so that 1.2 read from the file counts as current.
  if (std::lround(version * 10) >= 12)
    return version;
  notes.push_back(std::string(messages::ConfigIgnored) + text + " (" + FormatOneDecimal(version) + ")");
  // The file keeps its folder and stem and changes its extension, so settings.xml becomes
  // settings.Cf_. A file set aside earlier under that name is removed first and thus lost.
  const std::string aside = fs::path(configFile).replace_extension(".Cf_").string();
  fs::remove(aside, error);
  rtl::RenameFile(configFile, aside, error);
  if (error)
    foundation::ReportError(error.message());
  return version;
}

// Gives the window at most about 1280 pixels of width, centred in the work area, and the full
// height of that area. The screen sizes matter only when there is no work area: 1280 by 1024 then
// gives a window of 1280 by 924 at the top left corner.
windowing::TRect MainWindowBounds(const windowing::TRect *workArea, int screenWidth, int screenHeight) {
  if (!workArea)
    return {0, 0, std::min(1280, screenWidth), screenHeight - 100};
  windowing::TRect bounds = *workArea;
  const int excess = bounds.Width() - 1280;
  // Half of the surplus goes to each side: a work area from 0 to 1920 has an excess of 640, so the
  // window runs from 320 to 1600. An odd excess leaves one pixel more, since the halves are
  // rounded down: a width of 1921 ends as 1281.
  if (excess > 0) {
    bounds.Left += excess / 2;
    bounds.Right -= excess / 2;
  }
  return bounds;
}

// ---- the window

TMainForm::TMainForm(project::TProjectManager &projectManager) : FProjectManager(projectManager) { FormCreate(); }

// Undoes the registrations of FormCreate. The event filter, the idle handler, the message bindings
// and the ribbon callback all hold this window's pointer and would call into a destroyed object if
// they stayed behind.
TMainForm::~TMainForm() {
  qApp->removeEventFilter(this);
  if (FIdleHandler >= 0)
    if (auto *app = windowing::TApplication::Instance())
      app->RemoveIdleHandler(FIdleHandler);
  BindMessages(false);
  if (TStatusbarManager *manager = StatusbarManager())
    manager->SetStatusBar(nullptr);
  foundation::UnregisterService<TProjectPanels>(FProjectPanels.get());
  // RibbonManagerIfMade is asked instead of RibbonManager so that tearing down does not create a
  // manager just to clear its callback.
  if (TRibbonManager *ribbon = RibbonManagerIfMade())
    ribbon->OnChanged = nullptr;
  foundation::UnregisterService<project::TItemEditorHost>();
  gui::SetWaitWindowOwner(nullptr);
  gui::SetMainForm(nullptr);
  foundation::SetMainWindowHasHandle(false);
  foundation::SetMainWindowExists(false);
  // Gone, the window is no longer closing either: what runs after it (a
  // later window, a headless build in the same process) starts from the
  // state the program started in.
  foundation::SetMainWindowClosing(false);
  // The test matters when another window was made before this one went: FormCreate has then
  // already pointed GMainForm at the newer window, and that must stay.
  if (GMainForm == this)
    GMainForm = nullptr;
}

TMainForm *TMainForm::Instance() { return GMainForm; }


// Builds the whole window from the constructor. The order counts: the outdated settings file goes
// aside before anything reads it, the docks exist before the Output text is put into one, and the
// ribbon exists before its second application button is taken from it. The saved settings are not
// read here but at the first show, in FormShow.
void TMainForm::FormCreate() {
  setObjectName("MainForm");
  GMainForm = this;
  gui::SetMainForm(this);
  UpdateTitle();

  // The status bar and its three panels.
  auto *statusBar = new QStatusBar(this);
  statusBar->setObjectName("AppStatusbar");
  TStatusbarManager::CreatePanels(*statusBar);
  setStatusBar(statusBar);
  CreateStatusbarManager();
  StatusbarManager()->SetStatusBar(statusBar);

  // The returned number is kept for the destructor, which removes the handler when it is not
  // negative.
  if (auto *app = windowing::TApplication::Instance())
    FIdleHandler = app->AddIdleHandler([this] { return ApplicationIdle(); });

  FWatchesBusy = false;
  FAlignSuppressed = true;
  GClosing = false;
  foundation::SetMainWindowExists(true);
  foundation::SetMainWindowClosing(false);

  // The Output panel does not exist yet, so messages are collected in FStartupNotes, here and in
  // BuildDocking, and FormShow writes them out.
  CheckConfigVersion(foundation::ConfigFileName(), FStartupNotes);
  gui::NotifyColorSchemeChanged(false);
  PlaceOnMonitor();
  BindMessages(true);
  // Posted rather than called, so that WMStartup runs from the message loop, when the tabs, docks
  // and ribbon created further down are in place.
  foundation::MainDispatcher().Post(wm::IdeStartup, 0, 0);

  FWindowClosing = false;
  // Samples the keys held down at this moment; pressing Ctrl+Shift later in the start has no
  // effect on the flag.
  FAdvancedMode = gui::IsCtrlShiftDown();

  // The document tabs fill the middle; the three dock sites hold the tool
  // panels (the Output panel for now) and stay hidden without a project.
  FDocumentTabs = new TDocumentTabs(this);
  setCentralWidget(FDocumentTabs);
  FItemEditorHost = std::make_unique<TShellItemEditorHost>();
  foundation::RegisterService<project::TItemEditorHost>(FItemEditorHost.get());
  FDocking = std::make_unique<TDocking>(*this);
  FDocking->BuildDocking(FStartupNotes);
  TBRPanel *outputPanel = FindDockPanel("Output");
  FOutput = new QPlainTextEdit(outputPanel);
  FOutput->setObjectName("OutputText");
  FOutput->setReadOnly(true);
  // Mouse events of a scrolling text widget arrive at its viewport, not at the widget itself, so
  // the filter has to watch the viewport for eventFilter to see the double click on a line.
  FOutput->viewport()->installEventFilter(this);
  auto *outputLayout = new QVBoxLayout(outputPanel);
  outputLayout->setContentsMargins(0, 0, 0, 0);
  outputLayout->addWidget(FOutput);
  // Runs while the window is still unshown. It records the panels it hides, so that the first
  // opened project brings back just those.
  SetDockSitesVisible(false);
  FProjectPanels = std::make_unique<TMainFormPanels>(*this);
  foundation::RegisterService<TProjectPanels>(FProjectPanels.get());

  // The ribbon: the ribbon tab forms merged by the ribbon manager, shown by
  // context, with the second application button bound to ACT_Run.
  TRibbonManager &ribbon = RibbonManager();
  RibbonActions();
  ribbon.OnInformation = [](const std::string &text) { gui::ShowInformation(text); };
  ribbon.BuildRibbon(MakeCommonRibbonForm);
  FRibbon = new TRibbonBar(ribbon, this);
  FRibbon->RunAction = [this](const std::string &name) { RunActionByName(name); };
  FRibbon->SetGalleryFiller("Color scheme", [this](QMenu &menu) { FillColorSchemeGallery(menu); });
  // The design ribbon's theme galleries.
  InstallThemeGalleries(*FRibbon);
  // The form designer's font, colour, padding and hyperlink items.
  InstallFormDesignerRibbon(*FRibbon);
  // The form designer's "More Controls": widgets and adapted controls.
  FRibbon->SetGalleryFiller("Widgets", FillWidgetsMenu);
  FRibbon->SetGalleryFiller("Other", [](QMenu &menu) {
    designers::gui::FillAdapterInsertMenu(menu);
    SetControlClassIcons(menu);
  });
  // The project view's filter and zoom buttons.
  for (const char *caption : {"All", "Only Forms", "Only Reports", "Only Tables", "Only Queries", "Only Modules",
                              "Only Web Methods", "Only Widgets", "Reset"})
    FRibbon->SetHandler(caption, [name = std::string(caption)] { RunProjectViewRibbonItem(name); });
  // The packages manager, which the program installs with the options.
  FRibbon->SetHandler("Used Packages", [] { RunOptionsCommand("TPackagesManagerForm"); });
  // The query designer's "WSDL Publish" buttons.
  InstallWSDLPublishButtons(*FRibbon);
  FRibbon->OnApplicationMenu = [this](QMenu &menu) {
    menu.addSection(QStringLiteral("Recent Items"));
    for (const TRecentMenuEntry &entry : RecentlyUsedFiles().MenuEntries()) {
      if (entry.IsSeparator) {
        menu.addSeparator()->setObjectName("RecentSeparator");
        continue;
      }
      QAction *open = menu.addAction(QString::fromStdString(entry.Caption));
      open->setObjectName("Recent");
      open->setToolTip(QString::fromStdString(entry.FileName));
      // The entry is captured by value because the list returned by MenuEntries lives only as long
      // as the loop, while the click comes later.
      connect(open, &QAction::triggered, this, [this, entry] {
        if (entry.IsProject)
          OpenRecentProject(entry.FileName);
        else
          DropFiles({entry.FileName});
      });
    }
  };
  FRibbon->OnFilterText = [](const std::string &text) {
    if (TProjectMainFrame *frame = TProjectMainFrame::Active())
      frame->SetSearchText(text);
  };
  // The manager outlives the window, so this callback is cleared twice over: at the end of
  // FormClose and in the destructor.
  ribbon.OnChanged = [this] {
    if (FRibbon)
      FRibbon->Rebuild();
  };
  setMenuWidget(FRibbon);
  FApplicationButton2 = FRibbon->ApplicationButton2();
  connect(FApplicationButton2, &QToolButton::clicked, this, [this] { RunActionByName("ACT_Run"); });
  ribbon.SelectContext("NOPROJECT", "Home");
  // Loaded at once instead of being left to the next UpdateActions, so the button has its picture
  // when the window first appears. It needs FApplicationButton2, which is set just above.
  SetApplication2Glyph("Play.Png", true);

  RibbonActions();
  setAcceptDrops(true);
  // A filter on the application sees the events of all its objects, which lets eventFilter catch
  // shortcut keys whichever control has the focus.
  qApp->installEventFilter(this);
  gui::SetWaitWindowOwner(this);
  foundation::SetMainWindowHasHandle(true);
}

// Binds or releases every message of HandledMessages. The bound functions capture this window, so
// the destructor has to call it with false.
void TMainForm::BindMessages(bool bind) {
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  for (uint32_t msg : HandledMessages) {
    if (bind)
      dispatcher.Bind(msg, [this](uint32_t m, uintptr_t w, intptr_t l) { return HandleMessage(m, w, l); });
    else
      dispatcher.Unbind(msg);
  }
}

void TMainForm::PlaceOnMonitor() {
  QScreen *screen = QApplication::primaryScreen();
  if (!screen)
    screen = QApplication::screenAt(QPoint(1, 1));
  // Without any screen a size of 1280 by 1024 is assumed. The right and bottom edges are computed
  // as left plus width and top plus height because QRect::right and QRect::bottom lie one pixel
  // inside the edge.
  windowing::TRect bounds;
  if (screen) {
    const QRect area = screen->availableGeometry();
    const windowing::TRect work{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    bounds = MainWindowBounds(&work, 0, 0);
  } else {
    bounds = MainWindowBounds(nullptr, 1280, 1024);
  }
  setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

// The window shows the project's full file name, the application title only its stem: for
// /work/Shop.prj they begin with "/work/Shop.prj - " and "Shop - ". Without a project both are the
// bare product name. It must be called again whenever the open project changes.
void TMainForm::UpdateTitle() {
  std::string caption = messages::ProductName;
  std::string appTitle = messages::ProductName;
  if (project::TBRProject *project = FProjectManager.Project) {
    const std::string file = project->FileName;
    caption = file + " - " + messages::ProductName;
    appTitle = fs::path(file).stem().string() + " - " + messages::ProductName;
  }
  setWindowTitle(QString::fromStdString(caption));
  FApplicationTitle = appTitle;
}

std::vector<std::string> TMainForm::OutputLines() const {
  std::vector<std::string> lines;
  const QString text = FOutput->toPlainText();
  // Splitting an empty text would give one empty line, so the empty panel is answered first with
  // an empty list.
  if (text.isEmpty())
    return lines;
  for (const QString &line : text.split('\n'))
    lines.push_back(line.toStdString());
  return lines;
}

void TMainForm::WriteOutput(const std::string &line) { FOutput->appendPlainText(QString::fromStdString(line)); }

// Appends the text line by line or, with replaceLast, overwrites the panel's last line, as a
// progress display needs. Replacing in an empty panel has no line to overwrite and simply appends
// the text.
void TMainForm::WriteOutputText(const std::string &text, bool replaceLast) {
  if (replaceLast && !FOutput->document()->isEmpty()) {
    QTextCursor cursor(FOutput->document());
    cursor.movePosition(QTextCursor::End);
    // Moving to the start of the block with the anchor kept at the end selects the last line, and
    // insertText then replaces that selection. Earlier lines stay as they are.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(text));
    return;
  }
  if (replaceLast) {
    WriteOutput(text);
    return;
  }
  for (const std::string &line : debug::SplitOutputText(text))
    WriteOutput(line);
}

// Turns an output line that names an item and a line into a jump to that source. It returns false
// when the text holds no position, no project is open or the project has no such item.
bool TMainForm::OpenOutputPosition(const std::string &line) {
  debug::TOutputPosition position;
  if (!debug::ParseOutputPosition(line, position) || !FProjectManager.Project)
    return false;
  project::TBRProjectItem *item = FProjectManager.Project->FindItem(position.ItemName);
  if (!item)
    return false;
  // An item without browser code is shown on its server side even when the line did not mark the
  // position as a server one.
  const bool server = position.ServerSide || !item->HasBrowserCode();
  debug::TDebugTextCoord coord{uint8_t(server ? debug::dkBravelSvr : debug::dkBravelBwr), item->GetName(),
                               position.Line - 1, 1};
  return debug::Debugger().Sources().ShowSourceLine(coord, 2, false, true);
}
void TMainForm::ClearOutput() { FOutput->clear(); }

void TMainForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // A window can be shown many times, for example after being minimized, but the settings must be
  // loaded once: a second load would undo what the user has changed since.
  if (!FShown) {
    FShown = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  LoadSettings();
  FAlignSuppressed = false;
  for (const std::string &note : FStartupNotes)
    WriteOutput(note);
}

// Reads back what SaveSettings wrote, with a default for each value, so it also works when the
// file was set aside or has never been written. It must run after FormCreate, because it needs the
// docks, the status bar and the ribbon.
void TMainForm::LoadSettings() {
  FDocking->LoadPanelSettings();
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  const QRect current = geometry();
  // The current geometry serves as the default, so a missing key leaves that edge where
  // PlaceOnMonitor put it.
  const int left = ini->ReadInteger("General", "Left", current.left());
  const int top = ini->ReadInteger("General", "Top", current.top());
  const int width = ini->ReadInteger("General", "Width", current.width());
  const int height = ini->ReadInteger("General", "Height", current.height());
  setGeometry(left, top, width, height);
  const int state = ini->ReadInteger("General", "WindowState", 0);
  FShowRibbonTabGroups = ini->ReadBool("General", "ShowRibbonTabGroups", true);
  const std::string scheme = ini->ReadString("General", "ColorScheme3", "Bravel3");
  try {
    // The comparison avoids a needless change notice when the saved scheme is already in use. A
    // scheme that cannot be set is reported, and loading goes on with the current one.
    if (scheme != gui::ColorSchemeManager().GetCurrentSchemeName()) {
      gui::ColorSchemeManager().SetCurrentScheme(scheme);
      gui::NotifyColorSchemeChanged(true);
    }
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
  const bool statusVisible = ini->ReadBool("General", "Statusbar", statusBar()->isVisible() || !FShown);
  statusBar()->setVisible(statusVisible);
  RibbonActions().SetActionChecked("ACT_ToggleStatusbar", statusVisible);
  FWelcomePage = ini->ReadBool("General", "WelcomePage", true);
  RibbonManager().LoadQuickAccess(*ini, [](const std::string &name) { return RibbonActions().FindAction(name); });
  FSaveThemesDir = ini->ReadString("General", "SaveThemesDir", "");
  FSaveControlsDir = ini->ReadString("General", "SaveControlsDir", "");
  RecentlyUsedFiles().Load(*ini);
  themes::RecentFonts().LoadFrom(*ini);
  // The environment's options are read before any project view shows.
  EnvironmentOptions().Load();
  if (TShellHost *host = ShellHost())
    host->Settings(*ini, false);
  // Applied last, after the geometry: the window then has its normal size to return to when the
  // user restores it. The numbers are those SaveSettings writes: 2 maximized, 1 minimized,
  // anything else normal.
  if (state == 2)
    setWindowState(Qt::WindowMaximized);
  else if (state == 1)
    setWindowState(Qt::WindowMinimized);
}

// Rewrites just the recent list, after SaveSettings has written the rest. FormClose needs it
// because the project and the loose files close after the settings were saved.
void TMainForm::SaveRecentFiles() {
  try {
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false, false, true);
    RecentlyUsedFiles().Save(*ini);
    ini->UpdateFile();
  } catch (const std::exception &) {
    // A file the settings could not be written to was reported by then.
  }
}

// Writes the layout, then the settings. Call it while the window is still shown: the visibility of
// the status bar and the window state are taken from the live window.
void TMainForm::SaveSettings() {
  // The layout is written as the panels stand with a project open.
  const std::vector<QWidget *> hidden = FHiddenDockPanels;
  SetDockSitesVisible(true);
  FDocking->SavePanelSettings();
  // A non-empty copy means the panels were out of sight before the call, so they are hidden again.
  // The copy is taken first because showing the panels empties the member list.
  if (!hidden.empty())
    SetDockSitesVisible(false);
  std::unique_ptr<foundation::TXMLIniFile> ini;
  try {
    ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    // Erasing the section drops every key in it, so any value of "General" that should survive a
    // restart has to be written again below.
    ini->EraseSection("General");
    ini->WriteString("General", "SaveThemesDir", FSaveThemesDir);
    ini->WriteString("General", "SaveControlsDir", FSaveControlsDir);
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    ini->WriteInteger("General", "WindowState", state);
    ini->WriteString("General", "ColorScheme3", gui::ColorSchemeManager().GetCurrentSchemeName());
    ini->WriteBool("General", "ShowRibbonTabGroups", FShowRibbonTabGroups);
    RibbonManager().SaveQuickAccess(*ini);
    RecentlyUsedFiles().Save(*ini);
    themes::RecentFonts().SaveTo(*ini);
    // The number CheckConfigVersion tests at the next start. A value below 1.2 would get the file
    // set aside and the settings ignored.
    ini->WriteFloat("General", "cfgVersion", 1.2);
    if (state == 2) {
      const QRect max = geometry();
      ini->WriteInteger("General", "MaxLeft", max.left());
      ini->WriteInteger("General", "MaxTop", max.top());
      ini->WriteInteger("General", "MaxWidth", max.width());
      ini->WriteInteger("General", "MaxHeight", max.height());
    }
    // A child of a hidden window reports itself as not visible, whatever its own setting is. With
    // the window hidden the bar is therefore saved as shown.
    ini->WriteBool("General", "Statusbar", statusBar()->isVisible() || !isVisible());
    // The next start opens the welcome page when its tab is open now.
    FWelcomePage = WelcomePageExists() && FDocumentTabs->IndexOfForm(&WelcomePage()) >= 0;
    ini->WriteBool("General", "WelcomePage", FWelcomePage);
    // For a maximized or minimized window the normal geometry is saved, so that a later restore
    // does not get the full-screen or iconic size.
    const QRect normal = state == 0 ? geometry() : normalGeometry();
    ini->WriteInteger("General", "Left", normal.left());
    ini->WriteInteger("General", "Top", normal.top());
    ini->WriteInteger("General", "Width", normal.width());
    ini->WriteInteger("General", "Height", normal.height());
    if (TShellHost *host = ShellHost())
      host->Settings(*ini, true);
    ini->UpdateFile();
  } catch (const std::exception &e) {
    // A settings file that cannot be written is reported like any other
    // failure: the user learns that the settings are lost.
    foundation::ReportError(e.what());
  }
  // Reported once: the file's own last try at closing stays quiet.
  if (ini)
    ini->SetQuiet(true);
}

// Serves both routes by which messages arrive: the dispatcher's bindings and the message events
// received in event(). Every handled case returns 0.
intptr_t TMainForm::HandleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
  case wm::IdeStartup:
    WMStartup();
    return 0;
  case wm::ProjectClosed:
    WMUpdateRibbonContext(wParam);
    return 0;
  case wm::ProjectOpened:
    WMEnableAppMenu();
    return 0;
  case wm::RunRibbonAction:
    // The parameter is a pointer to a record of the sender, which must stay valid until the action
    // has run. A null one is ignored.
    if (lParam) {
      const auto *record = reinterpret_cast<const TRunRibbonActionRecord *>(lParam);
      RibbonActions().RunParameterAction(record->ActionName, record->GroupName, record->Parameter);
    }
    return 0;
  case wm::RefreshFormPanel:
    // The Properties panel comes with the dock panels.
    return 0;
  case wm::RefreshWatches:
    // Processing the pending messages below can deliver another refresh while this one is still
    // running. The flag makes that inner call return at once instead of nesting.
    if (FWatchesBusy)
      return 0;
    FWatchesBusy = true;
    try {
      foundation::MainDispatcher().ProcessMessages();
      RefreshWatches();
    } catch (...) {
      // The flag is cleared before the exception goes on; left set, it would block each later
      // refresh of the watches.
      FWatchesBusy = false;
      throw;
    }
    FWatchesBusy = false;
    return 0;
  case wm::DebuggerStepOver:
  case wm::DebuggerContinue:
    // Without a debugger there is nothing to step or continue.
    return 0;
  case wm::ColorSchemeChanged:
    update();
    return 0;
  default:
    return 0;
  }
}

// Runs once the message loop has taken up the posted start message. The welcome page and the
// startup project are tried separately, so that a failure of the first is reported and does not
// prevent the second.
void TMainForm::WMStartup() {
  repaint();
  CloseSplashScreen();
  try {
    // The welcome page first, so that a project opened now comes in front.
    if (FWelcomePage && !WelcomePageExists())
      WelcomePage().OpenTab();
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
  try {
    // The project named on the command line, or the restored desktop.
    const QStringList args = QCoreApplication::arguments();
    // A host decides by itself what to open. Only without one is the first argument looked at, and
    // only if it has the name of a project file.
    if (TShellHost *host = ShellHost())
      host->OpenStartup();
    else if (args.size() > 1 && project::TProjectManager::IsProjectFileName(args[1].toStdString()))
      OpenProjectFile(args[1].toStdString());
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
  gui::HideWaitWindow(true, true);
  GStarting = false;
}

// Puts the window into its state without a project and then frees the closed project. This handler
// takes ownership of the pointer: nobody may use the project after the message was handled. While
// the environment is closing, the ribbon and dock part is skipped but the project is still freed.
void TMainForm::WMUpdateRibbonContext(uintptr_t project) {
  if (!GClosing) {
    RibbonActions().SetCommandModule("Common");
    RibbonManager().SelectContext("NOPROJECT", "Home");
    SetDockSitesVisible(false);
    if (!GStarting)
      repaint();
    foundation::ProcessPendingActions();
  }
  // The closed project is handed over to be freed here, after the messages
  // that were posted while it closed.
  auto *closed = reinterpret_cast<project::TBRProject *>(project);
  // The project's own close records where the user was; a project whose
  // view never opened is listed here.
  if (closed && !closed->FileName.empty() && !RecentlyUsedFiles().Contains(closed->FileName))
    RecentlyUsedFiles().Add(closed->FileName, -1, true, project::ikProject, "", -1);
  if (WelcomePageExists())
    WelcomePage().RefreshRecentProjects();
  // The manager must let go of the project before it is deleted, as UpdateTitle reads the
  // manager's project right afterwards. If another project has been opened meanwhile, the manager
  // keeps that one.
  if (closed && FProjectManager.Project == closed)
    FProjectManager.Project = nullptr;
  delete closed;
  UpdateTitle();
}

void TMainForm::WMEnableAppMenu() {
  UpdateTitle();
  // A reopened project leaves the recent list while it is open.
  if (FProjectManager.Project)
    RecentlyUsedFiles().Find(FProjectManager.Project->FileName, true);
  if (WelcomePageExists())
    WelcomePage().RefreshRecentProjects();
  // Only the context without a project is replaced. If a document has already chosen its own
  // context, that choice stays. With no current document the "Project" context is used.
  if (RibbonManager().Context() == "NOPROJECT") {
    TDocumentForm *current = FDocumentTabs->Panel()->CurrentForm();
    RibbonManager().SelectContext(current ? current->GetRibbonContext() : "Project", "Home");
  }
  SetDockSitesVisible(true);
  if (!GStarting)
    repaint();
  foundation::ProcessPendingActions();
}

void TMainForm::SetDockSitesVisible(bool visible) {
  // Without a project the tool panels are out of sight; they come back as
  // they were.
  if (!visible) {
    // isHidden is asked instead of isVisible: before the main window is shown no panel is visible,
    // yet those not hidden on purpose must be recorded. A panel the user has closed is not
    // recorded and so does not reappear, and a second call to hide adds nothing twice.
    for (TBRDockPanel *dock : findChildren<TBRDockPanel *>(QString(), Qt::FindDirectChildrenOnly))
      if (!dock->isHidden()) {
        FHiddenDockPanels.push_back(dock);
        dock->hide();
      }
    for (QToolBar *bar : findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
      if (bar->objectName().endsWith("AutoHideBar"))
        bar->hide();
    return;
  }
  for (QWidget *dock : FHiddenDockPanels)
    dock->show();
  FHiddenDockPanels.clear();
  for (const char *name : {"LeftDockSite", "RightDockSite", "BottomDockSite"})
    if (TBRDockSite *site = FDocking->Site(name))
      site->RefreshBar();
}

// Carries out posted or sent windowing messages and stores the result in the event for the sender.
// Activating the window passes the focus to the current document, unless the window is closing.
bool TMainForm::event(QEvent *event) {
  if (event->type() == windowing::TMessageEvent::EventType()) {
    auto *message = static_cast<windowing::TMessageEvent *>(event);
    message->Result = HandleMessage(message->Msg, message->WParam, message->LParam);
    message->accept();
    return true;
  }
  if (event->type() == QEvent::WindowActivate) {
    if (GClosing)
      return true;
    if (!FWindowClosing && FocusActiveDocument())
      return true;
  }
  return QMainWindow::event(event);
}

// Receives events from two places: the Output viewport, for the double click, and the whole
// application, for the keys. A true result stops the event, so the control with the focus does not
// see a key that served as a shortcut.
bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonDblClick && FOutput && watched == FOutput->viewport()) {
    const auto *click = static_cast<QMouseEvent *>(event);
    const QTextCursor at = FOutput->cursorForPosition(click->position().toPoint());
    OpenOutputPosition(at.block().text().toStdString());
    return true;
  }
  if (event->type() != QEvent::KeyPress)
    return QMainWindow::eventFilter(watched, event);
  auto *widget = qobject_cast<QWidget *>(watched);
  // Keys typed in another top-level window, such as a dialog, go their normal way; the shortcuts
  // belong to this window.
  if (!widget || widget->window() != this)
    return QMainWindow::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (HandleShortcutKey(key->key(), key->modifiers()))
    return true;
  return QMainWindow::eventFilter(watched, event);
}

// Tries the fixed keys first and then hands the combination to the shortcut hook. The result tells
// eventFilter whether the key was used up.
bool TMainForm::HandleShortcutKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // The keypad bit is masked out, so the comparisons below hold for keypad keys too; it is passed
  // separately to KeyCodeOfQtKey.
  const Qt::KeyboardModifiers exact = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Shift+Tab arrives as its own key.
  if (qtKey == Qt::Key_Backtab) {
    qtKey = Qt::Key_Tab;
  }
  if (qtKey == Qt::Key_Tab && exact == Qt::ControlModifier) {
    FDocumentTabs->NextTab();
    return true;
  }
  if (qtKey == Qt::Key_Tab && exact == (Qt::ControlModifier | Qt::ShiftModifier)) {
    FDocumentTabs->PreviousTab();
    return true;
  }
  // Ctrl+K focuses the ribbon's filter edit while the project view is the
  // active document; Ctrl+Shift+P is taken and does nothing.
  if (qtKey == Qt::Key_K && exact == Qt::ControlModifier) {
    TProjectMainFrame *frame = TProjectMainFrame::Active();
    QLineEdit *filter = FRibbon ? FRibbon->FilterEdit() : nullptr;
    if (frame && frame->isVisible() && filter && filter->isVisible()) {
      filter->setFocus();
      filter->selectAll();
      return true;
    }
  }
  if (qtKey == Qt::Key_P && exact == (Qt::ControlModifier | Qt::ShiftModifier))
    return true;
  if (qtKey == Qt::Key_F4 && exact == Qt::ControlModifier) {
    RunActionByName("ACT_Close");
    return true;
  }
  if (qtKey == Qt::Key_F12 && exact == Qt::NoModifier) {
    RunActionByName("ACT_GoToNextEditorView");
    return true;
  }
  if (qtKey == Qt::Key_F12 && exact == Qt::ShiftModifier) {
    RunActionByName("ACT_GoToPreviousEditorView");
    return true;
  }
  // Code 0 means the key has no counterpart among the shortcut codes. Otherwise the modifier bits
  // are added to the code, so Ctrl+Shift+F5 becomes the code of F5 with scShift and scCtrl set.
  const uint16_t code = KeyCodeOfQtKey(qtKey, keypad);
  if (code == 0)
    return false;
  TShortCut shortCut = code;
  if (exact.testFlag(Qt::ShiftModifier))
    shortCut |= scShift;
  if (exact.testFlag(Qt::ControlModifier))
    shortCut |= scCtrl;
  if (exact.testFlag(Qt::AltModifier))
    shortCut |= scAlt;
  return CallShortcutHook(shortCut);
}

// Returns false when there is no page or the page cannot take the focus; the activation event then
// gets its default handling.
bool TMainForm::FocusActiveDocument() {
  QWidget *page = FDocumentTabs ? FDocumentTabs->Panel()->CurrentForm() : nullptr;
  if (!page || page->focusPolicy() == Qt::NoFocus || !page->isEnabled())
    return false;
  page->setFocus();
  return true;
}

// A ribbon action of that name comes first. Names starting with "Designer." that have no action go
// to the form designer, and any other unknown name does nothing.
void TMainForm::RunActionByName(const std::string &name) {
  if (TAction *action = RibbonActions().FindAction(name))
    action->Execute();
  else if (name.rfind("Designer.", 0) == 0)
    designers::gui::ExecuteDesignerVerb(name);
}

// Called by the application when it has no messages to handle, and so possibly very often.
// UpdateActions limits its own work, and the picture queue is worked off in small steps, so that
// input is not held up.
bool TMainForm::ApplicationIdle() {
  CloseSplashScreen();
  // Documents of their own come with the item editors; until then no tab
  // writes to the status bar.
  if (TStatusbarManager *manager = StatusbarManager())
    manager->Clear();
  UpdateActions();
  // A queued pass of the project view's pictures draws one a turn.
  return ThumbnailsManager().RenderNext();
}

void TMainForm::UpdateActions(bool force) {
  const uint64_t now = TickCount();
  // At most one pass per 100 milliseconds unless forced: after a pass at 5000, a call at 5100 is
  // skipped and one at 5101 runs. The separate flag lets the first call through whatever the clock
  // says.
  if (!force && FActionsUpdatedOnce && now - FLastActionUpdate <= 100)
    return;
  RibbonActions().UpdateActions();
  if (FDocumentTabs)
    FDocumentTabs->RefreshCaptions();
  if (TAction *run = RibbonActions().FindAction("ACT_Run"))
    FApplicationButton2->setEnabled(run->Enabled);
  FRibbon->UpdateActions();
  // Of several pictures requested between two passes only the last is loaded, and none if it is
  // the one already shown, which spares the file access and the flicker.
  if (!FPendingGlyph.empty()) {
    if (FPendingGlyph != FShownGlyph)
      LoadApplication2Glyph(FPendingGlyph);
    FPendingGlyph.clear();
  }
  FActionsUpdatedOnce = true;
  FLastActionUpdate = now;
}

// With now false the picture waits for the next UpdateActions pass. With now true it is loaded
// immediately, and a waiting request is dropped so that it cannot replace the newer picture
// afterwards.
void TMainForm::SetApplication2Glyph(const std::string &file, bool now) {
  const std::string path = foundation::ButtonsFolder() + file;
  if (!now) {
    FPendingGlyph = path;
    return;
  }
  FPendingGlyph.clear();
  LoadApplication2Glyph(path);
}

void TMainForm::LoadApplication2Glyph(const std::string &path) {
  FShownGlyph = path;
  std::error_code error;
  // A missing file leaves the button without a picture. The path still counts as shown, so the
  // same request is not tried again on later passes.
  FApplicationButton2->setIcon(fs::exists(path, error) ? QIcon(QString::fromStdString(path)) : QIcon());
}

// Lists the schemes with the current one checked and connects each entry to the preview, which
// applies a scheme on hovering and learns of the click that makes it final.
void TMainForm::FillColorSchemeGallery(QMenu &menu) {
  TSchemeGalleryPreview &preview = ColorSchemePreview();
  gui::TColorSchemeManager &schemes = gui::ColorSchemeManager();
  const std::string current = schemes.GetCurrentSchemeName();
  for (int i = 0; i < schemes.SchemeCount(); ++i) {
    gui::TColorScheme *scheme = schemes.SchemeByIndex(i);
    if (!scheme)
      continue;
    QAction *entry = menu.addAction(QString::fromStdString(scheme->DisplayName()));
    entry->setObjectName(QString::fromStdString(scheme->Name()));
    entry->setCheckable(true);
    entry->setChecked(scheme->Name() == current);
    if (scheme->Name() == current) {
      // Selected without counting as a hover.
      const QSignalBlocker quiet(entry);
      menu.setActiveAction(entry);
    }
    const std::string name = scheme->Name();
    // Resting on an item previews its scheme; the scheme clicked is applied
    // at once and stays when the drop-down closes.
    connect(entry, &QAction::hovered, &preview, [&preview, name] { preview.Hovered(name); });
    connect(entry, &QAction::triggered, this, [this, &preview, name] {
      preview.Clicked(name);
      ApplyColorScheme(name);
    });
  }
  preview.Opened();
  // The unique connection keeps a menu that is filled again from reporting its closing twice to
  // the same preview.
  connect(&menu, &QMenu::aboutToHide, &preview, &TSchemeGalleryPreview::Closed, Qt::UniqueConnection);
}

// Created at first use and found again by its object name. As a child of the window it is freed
// with it; the cast relies on no other direct child having that name.
TSchemeGalleryPreview &TMainForm::ColorSchemePreview() {
  if (auto *found = findChild<QObject *>("ColorSchemePreview", Qt::FindDirectChildrenOnly))
    return *static_cast<TSchemeGalleryPreview *>(found);
  auto *preview = new TSchemeGalleryPreview([] { return gui::ColorSchemeManager().GetCurrentSchemeName(); },
                                            [this](const std::string &name) { ApplyColorScheme(name); }, 1000, this);
  preview->setObjectName("ColorSchemePreview");
  return *preview;
}

// Does nothing for the scheme already in use, so a click on the scheme just previewed does not
// repaint the application once more.
void TMainForm::ApplyColorScheme(const std::string &name) {
  if (gui::ColorSchemeManager().GetCurrentSchemeName() == name)
    return;
  try {
    gui::ColorSchemeManager().SetCurrentScheme(name);
    gui::NotifyColorSchemeChanged(true);
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
  update();
}

void TMainForm::paintEvent(QPaintEvent *) {
  // Four bands in the scheme's colours: above the ribbon's bottom, a 23-pixel
  // band below it, down to the bottom dock site, and its last 10 pixels on.
  auto colour = [](int slot) {
    // The lowest byte is red and the third one blue: 0x00FF8000 gives red 0, green 128, blue 255.
    const uint32_t c = gui::ColorSchemeManager().GetColor(slot);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  };
  QPainter painter(this);
  // QRect::bottom is the last row inside, so one is added to get the first row below the ribbon: a
  // ribbon of 150 rows from the top ends at 149 and gives 150.
  const int ribbonBottom = FRibbon->geometry().bottom() + 1;
  // The highest edge among the visible panels docked at the bottom; floating ones do not count.
  // With none, the window's lower edge stands in.
  int dockTop = height();
  for (TBRDockPanel *dock : findChildren<TBRDockPanel *>(QString(), Qt::FindDirectChildrenOnly))
    if (dock->isVisible() && !dock->isFloating() && dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
      dockTop = std::min(dockTop, dock->geometry().top());
  painter.fillRect(QRect(0, 0, width(), ribbonBottom), colour(1020));
  QLinearGradient band(0, ribbonBottom, 0, ribbonBottom + 23);
  band.setColorAt(0, colour(1020));
  band.setColorAt(1, colour(1021));
  painter.fillRect(QRect(0, ribbonBottom, width(), 23), band);
  QLinearGradient middle(0, ribbonBottom + 23, 0, dockTop);
  middle.setColorAt(0, colour(1010));
  middle.setColorAt(1, colour(1011));
  // The height is held at 0 when a tall bottom dock reaches up into the band, as a negative one
  // would make no valid rectangle.
  painter.fillRect(QRect(0, ribbonBottom + 23, width(), std::max(0, dockTop - ribbonBottom - 23)), middle);
  // Starts 10 pixels above the dock and runs to the lower edge: with a height of 900 and a dock at
  // 700 it covers the 210 rows from 690 on.
  painter.fillRect(QRect(0, dockTop - 10, width(), height() - dockTop + 10), colour(1011));
}

std::vector<std::string> TMainForm::OpenDocuments() const {
  // The loose files among the open tabs, in tab order.
  std::vector<std::string> files;
  for (int i = 0; i < FDocumentTabs->TabCount(); ++i)
    if (auto *form = dynamic_cast<TItemEditorForm *>(GetTabForm(FDocumentTabs->TabItem(i))))
      if (form->Item().IsLooseFile() && IsMainTab(FDocumentTabs->TabItem(i)))
        files.push_back(form->Item().Data ? form->Item().Data->FileName : form->Item().GetName());
  return files;
}

// Adds the file to the project for loose files and opens it there. Any failure, whether a missing
// file, a folder or an exception while opening, comes back as false, and DropFiles then tells the
// user.
bool TMainForm::OpenDocument(const std::string &fileName) {
  try {
    std::error_code error;
    if (!fs::is_regular_file(fileName, error))
      return false;
    project::TBRProjectItem *item = FProjectManager.GetMiscProject().AddLooseFile(fileName);
    if (!item)
      return false;
    item->Open(false, 0);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

// A single project file opens as the project, a single package goes into the open project, and
// everything else is opened as loose files. A package dropped without an open project therefore
// falls through to the loop. An error with one file does not stop the next.
void TMainForm::DropFiles(const std::vector<std::string> &files) {
  if (GClosing || files.empty())
    return;
  if (files.size() == 1 && project::TProjectManager::IsProjectFileName(files[0])) {
    OpenProjectFile(files[0]);
    BringToFront();
    return;
  }
  // A package file goes into the open project, once the user agrees.
  if (project::TProjectManager *manager = project::ProjectManager();
      files.size() == 1 && manager && manager->Project && project::IsPackageFile(files[0])) {
    project::InstallPackageFile(*manager->Project, files[0]);
    BringToFront();
    return;
  }
  for (const std::string &file : files) {
    // A project file among others opens nothing.
    if (project::TProjectManager::IsProjectFileName(file))
      continue;
    const bool first = gui::ShowWaitMessage(messages::OpeningFile, false, false);
    const bool opened = OpenDocument(file);
    gui::HideWaitMessage(first, first);
    if (!opened)
      gui::ShowInformation(std::string(messages::CannotOpenFileHead) + file + ".");
  }
  BringToFront();
}

void TMainForm::OpenRecentProject(const std::string &fileName) {
  std::error_code error;
  if (fs::exists(fileName, error)) {
    OpenProjectFile(fileName);
    return;
  }
  gui::ShowInformation(std::string(messages::ProjectFileMissingHead) + fileName + messages::ProjectFileMissingTail);
}

void TMainForm::BringToFront() {
  raise();
  activateWindow();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event) {
  std::vector<std::string> files;
  // Only local files are taken over. If the drop held none, the list stays empty and DropFiles
  // returns at once.
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      files.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  DropFiles(files);
}

// Asks every open document once and returns false at the first refusal. The answers are only
// stored here; FormClose acts on them.
bool TMainForm::FormCloseQuery() {
  // No debug session can run yet. Each document, at its first tab, asks to
  // save its changes; the first refusal keeps the environment open.
  std::vector<TDocumentForm *> asked;
  for (int i = 0; i < FDocumentTabs->TabCount(); ++i) {
    TDocumentForm *form = GetTabForm(FDocumentTabs->TabItem(i));
    // A document with several tabs is met several times, and the list of those already asked keeps
    // the user from getting the same question again.
    if (!form || std::find(asked.begin(), asked.end(), form) != asked.end())
      continue;
    asked.push_back(form);
    // The project's own document asks about the project's code.
    auto *editor = dynamic_cast<TItemEditorForm *>(form);
    auto *owner = editor ? dynamic_cast<project::TBRProject *>(&editor->Item()) : nullptr;
    const bool agreed = owner && owner->GetEditor() ? owner->GetEditor()->QueryCloseSaveAction()
                                                    : form->QueryCloseSaveAction();
    if (!agreed) {
      // The environment stays: the answers given so far are forgotten, so
      // that a document answered "No" is asked again rather than dropped.
      for (int j = 0; j < FDocumentTabs->TabCount(); ++j)
        if (TDocumentForm *open = GetTabForm(FDocumentTabs->TabItem(j))) {
          open->SetCloseAction(project::caAsk);
          auto *openEditor = dynamic_cast<TItemEditorForm *>(open);
          if (auto *openProject = openEditor ? dynamic_cast<project::TBRProject *>(&openEditor->Item()) : nullptr)
            if (openProject->GetEditor())
              openProject->GetEditor()->CloseAction = project::caAsk;
        }
      return false;
    }
  }
  return true;
}

// Closing runs in three steps: the save questions, FormClose and the end of the application. A
// refusal leaves everything running. FClosed lets a repeated close event through without asking or
// saving twice.
void TMainForm::closeEvent(QCloseEvent *event) {
  if (FClosed) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  if (auto *app = windowing::TApplication::Instance())
    app->Terminate();
}

// Ends the session in a fixed order: the desktop is saved while the tabs still exist, the items
// close, the settings are written while the window is still shown, and then the project and the
// loose files close. Errors from closing an item or the project are reported and do not stop the
// sequence.
void TMainForm::FormClose() {
  FClosed = true;
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::BroadcastOff, nullptr));
  // The tabs as they stand are the next start's desktop.
  FProjectManager.SaveDesktop();
  // Set after the save questions and before anything closes, so that the handlers run by the
  // closing items and project leave the ribbon and docks alone.
  GClosing = true;
  FWindowClosing = true;
  foundation::SetMainWindowClosing(true);
  // Every item open in a tab is closed once, as its save question decided
  // (saved, or its changes dropped); the project object goes with its
  // project.
  std::vector<project::TBRProjectItem *> items;
  for (int i = 0; i < FDocumentTabs->TabCount(); ++i)
    if (auto *form = dynamic_cast<TItemEditorForm *>(GetTabForm(FDocumentTabs->TabItem(i))))
      if (form->Item().Kind != project::ikProject &&
          std::find(items.begin(), items.end(), &form->Item()) == items.end())
        items.push_back(&form->Item());
  // The items were collected first because closing one removes its tabs, which would shift the
  // indexes of a loop over the tabs.
  for (project::TBRProjectItem *item : items) {
    try {
      item->Close(true);
    } catch (const std::exception &e) {
      foundation::ReportError(project::ErrorText(e));
    }
  }
  SaveSettings();
  gui::ShowWaitMessage(messages::ClosingBravel, true, false);
  hide();
  FDocking->RetractAutoHidePanels();
  if (project::TBRProject *open = FProjectManager.Project) {
    try {
      // The project's changes are saved when its question said so.
      if (open->IsModified() && open->GetEditor() && open->GetEditor()->CloseAction == project::caSave)
        open->Save();
      // A project without an editor has no view to close, so its end is announced directly to the
      // project services.
      if (open->HasEditor())
        open->Close(true);
      else
        project::ProjectServices().ProjectClosed(*open);
    } catch (const std::exception &e) {
      foundation::ReportError(project::ErrorText(e));
    }
    // The project must not be used from here on: the handler of wm::ProjectClosed deletes the
    // object it receives.
    project::ProjectServices().ProcessMessages();
  }
  if (project::TBRMiscProject *misc = FProjectManager.MiscProject())
    misc->Close(false);
  // The project and the loose files that closed last are listed.
  SaveRecentFiles();
  // A project that goes announces broadcasting on again once it is gone;
  // nothing is broadcast while the environment ends.
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::BroadcastOff, nullptr));
  // The callback goes first, so that releasing the merged items cannot start a rebuild of a ribbon
  // that is being taken apart.
  RibbonManager().OnChanged = nullptr;
  RibbonManager().ReleaseMergedItems();
}

} // namespace bravel::shell
