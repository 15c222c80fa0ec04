// The tool panels and their docking.
#include "shell/DockPanels.h"
#include "shell/ErrorPanel.h"

#include "shell/GlobalSearch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>

#include <QAbstractItemView>
#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTabBar>
#include <QToolBar>

#include "foundation/BRUtils.h"
#include "foundation/Folders.h"
#include "foundation/gui/ColorSchemes.h"
#include "shell/Messages.h"
#include "shell/RibbonActions.h"

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

// Panels in order of construction: the TBRPanel constructor adds itself and the destructor takes
// itself out. The pointers are not owned here, and the searches and the sync and redraw loops of
// this unit run over this list.
std::vector<TBRPanel *> GPanels;
// Set by the TDocking constructor and cleared by its destructor. A panel made while it is null
// gets no dock panel, and the panel methods test it before they ask for a site.
TDocking *GDocking = nullptr;

// The dock panel's name for a panel of that name.
std::string DockPanelName(const std::string &panelName) { return panelName + "DockPanel"; }

// Both the starting size of a new dock panel and the goal for a first slide-out, where only the
// width (left, right) or the height (bottom) counts. Kind 3 is treated like dpBottom here, in
// SiteOfKind and in the panel constructor.
QSize DefaultDockSize(int kind) {
  switch (kind) {
  case dpLeft:
  case dpRight:
    return {220, 700};
  case 3:
  case dpBottom:
    return {800, 180};
  default:
    return {220, 600};
  }
}

// Searched in both directions without regard to case. A panel without a row, such as "Style", has
// no action that follows it.
struct TPanelToggle {
  const char *Panel, *Action;
};
// Panels whose visibility a ribbon action mirrors.
constexpr TPanelToggle PanelToggles[] = {
    {"Output", "ACT_ToggleOutputPanel"},       {"ErrorList", "ACT_ToggleErrorPanel"},
    {"Log", "ACT_ToggleLogPanel"},             {"Form", "ACT_ToggleObjectInspector"},
    {"Events", "ACT_ToggleEventsPanel"},       {"SearchResult", "ACT_ToggleSearchPanel"},
    {"Watches", "ACT_ToggleWatches"},          {"BreakPts", "ACT_ToggleBreakPoints"},
    {"CallStack", "ACT_ToggleCallStack"},      {"XMLMonitor", "ACT_ToggleXMLPanel"},
    {"JSONMonitor", "ACT_ToggleJSONPanel"},    {"SQLMonitor", "ACT_ToggleSQLPanel"},
    {"HTTPMonitor", "ACT_ToggleHTTPPanel"},    {"DbgScripts", "ACT_ToggleDBGScriptPanel"},
    {"DbgIMC", "ACT_ToggleDBGSourcePanel"},
};

// Order is handed to the panel as its dock index, which sorts the panels of a site; gaps in the
// numbers do no harm because they are only compared.
struct TStandardPanel {
  int Order;
  const char *Name, *Caption;
  int Group, Image, Site;
};
// The standard panels in creation order. Their contents come with the
// subsystems that own them; until then each is an empty panel.
constexpr TStandardPanel StandardPanels[] = {
    {1, "Form", "Properties", 1, 30, dpLeft},          {2, "Events", "Events", 1, 31, dpLeft},
    {3, "DbgScripts", "Debug Scripts", 5, 28, dpRight}, {4, "DbgIMC", "Debug Source", 5, 28, dpRight},
    {5, "Output", "Output", 2, 17, dpBottom},          {6, "ErrorList", "Errors", 2, 29, dpBottom},
    {7, "SearchResult", "Search Result", 2, 13, dpBottom}, {8, "Log", "Log", 2, 17, dpBottom},
    {10, "Watches", "Watches", 3, 28, dpBottom},       {11, "BreakPts", "Breakpoints", 3, 28, dpBottom},
    {12, "CallStack", "Call Stack", 3, 28, dpBottom},  {13, "XMLMonitor", "XML", 4, 25, dpBottom},
    {14, "JSONMonitor", "JSON", 4, 25, dpBottom},      {15, "SQLMonitor", "SQL", 4, 25, dpBottom},
    {16, "HTTPMonitor", "HTTP", 4, 25, dpBottom},      {17, "Style", "Style", 1, 70, dpLeft},
};

// The map is built on first call, so a factory can be registered even from another unit's static
// initialisation. Its keys are matched exactly, unlike the panel names elsewhere, so a factory
// name must have the table's spelling.
std::map<std::string, TPanelFactory> &PanelFactories() {
  static std::map<std::string, TPanelFactory> factories;
  return factories;
}

// The scheme's colour keeps red in the lowest byte: 0x00102030 gives red 48, green 32 and blue 16.
QColor SchemeColour(int slot) {
  const uint32_t c = gui::ColorSchemeManager().GetColor(slot);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

// ---- registry ----

const std::vector<TBRPanel *> &RegisteredPanels() { return GPanels; }
void RegisterDockPanel(TBRPanel *panel) { GPanels.push_back(panel); }
void UnregisterDockPanel(TBRPanel *panel) { std::erase(GPanels, panel); }

// The first match in order of registration wins; the name is compared without regard to case. Null
// when no such panel is alive.
TBRPanel *FindDockPanel(const std::string &name) {
  for (TBRPanel *panel : GPanels)
    if (foundation::IsSameText(panel->Name(), name))
      return panel;
  return nullptr;
}

void ShowDockPanel(const std::string &name) {
  if (TBRPanel *panel = FindDockPanel(name))
    panel->ShowPanel();
}

// Has an effect only before BuildDocking, which reads the map once while it makes the panels. A
// second call for a name replaces the first, and an empty function brings back the built-in panel.
void SetStandardPanelFactory(const std::string &name, TPanelFactory factory) {
  PanelFactories()[name] = std::move(factory);
}

// Gives an empty string rather than null for a panel without an action, so that callers can build
// a std::string from the result.
const char *PanelToggleAction(const std::string &name) {
  for (const TPanelToggle &toggle : PanelToggles)
    if (foundation::IsSameText(toggle.Panel, name))
      return toggle.Action;
  return "";
}

const char *ToggleActionPanel(const std::string &action) {
  for (const TPanelToggle &toggle : PanelToggles)
    if (foundation::IsSameText(toggle.Action, action))
      return toggle.Panel;
  return "";
}

// Does nothing for a panel without a table row or while the ribbon does not have the action; it
// sets the check mark only and does not show or hide the panel.
void SyncPanelToggleAction(const std::string &name, bool visible) {
  const std::string action = PanelToggleAction(name);
  if (!action.empty() && RibbonActions().FindAction(action))
    RibbonActions().SetActionChecked(action, visible);
}

// The folder is joined as it is, so it has to end with its own separator.
std::string DockLayoutFileName() { return foundation::UserDataFolder() + "Bravel WQ" + "3 Layout.cfg"; }

TDocking *Docking() { return GDocking; }

// ---- TBRPanel ----

TBRPanel::TBRPanel(QWidget *owner, int dockIndex, int group, int imageIndex, int dockPosition,
                   const std::string &caption, const std::string &name)
    : QWidget(owner), FImageIndex(imageIndex), FGroup(group), FDockIndex(dockIndex),
      FDockPosition(uint8_t(dockPosition == 3 ? dpBottom : dockPosition)), FCaption(caption), FName(name) {
  // By now the initialisers have turned position 3 into dpBottom, so later code sees one value for
  // the bottom.
  setObjectName(QString::fromStdString(name));
  setAutoFillBackground(true);
  RegisterDockPanel(this);
  // Last, since it reads the name, position, index and caption. It also reparents this widget into
  // the dock panel, which is why BuildDocking can pass a null owner.
  CreateDockPanel();
}

TBRPanel::TListCommands TBRPanel::AddListCommands(QAbstractItemView &list, std::function<void()> save,
                                                  std::function<void()> copy, std::function<void()> clear,
                                                  std::function<void()> update) {
  // The actions are children of the panel, not of the menu, so they outlive each pop-up and the
  // returned pointers stay valid as long as the panel does.
  auto command = [this](const char *caption, const char *name, std::function<void()> work) {
    auto *action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromUtf8(name));
    connect(action, &QAction::triggered, this, std::move(work));
    return action;
  };
  const TListCommands commands{command("Save...", "ActSave", std::move(save)), command("Copy", "ActCopy", std::move(copy)),
                               command("Clear", "ActClear", std::move(clear))};
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list, &QWidget::customContextMenuRequested, this, [&list, commands, update](const QPoint &at) {
    // Runs before the menu is built, so the caller can bring the actions' state up to date for the
    // current selection.
    update();
    QMenu menu(&list);
    menu.setObjectName("PopupMenu");
    menu.addAction(commands.Save);
    menu.addAction(commands.Copy);
    menu.addAction(commands.Clear);
    // An item view reports the position in its viewport's coordinates, so the viewport does the
    // mapping; the list's own mapping would be off by its frame and header.
    menu.exec(list.viewport()->mapToGlobal(at));
  });
  return commands;
}

TBRPanel::~TBRPanel() { UnregisterDockPanel(this); }

void TBRPanel::ItemActivated(project::TBRProjectItem *, project::TBRProjectItem *item) { FCurrentItem = item; }

// On a change from one item to another the old item stays until ItemActivated replaces it; it is
// cleared only when no item follows.
void TBRPanel::ItemDeactivated(project::TBRProjectItem *, project::TBRProjectItem *nextItem) {
  if (!nextItem)
    FCurrentItem = nullptr;
}

// Runs once per panel: a second call, or one without a TDocking, leaves things as they are. The
// dock panel is either found by its object name, when LoadLayout made it, or created and docked at
// the default place.
void TBRPanel::CreateDockPanel() {
  if (FDockPanel || !GDocking)
    return;
  QMainWindow &main = GDocking->MainWindow();
  const QString dockName = QString::fromStdString(DockPanelName(FName));
  // A dock panel restored from the saved layout keeps its place and size.
  FDockPanel = main.findChild<TBRDockPanel *>(dockName, Qt::FindDirectChildrenOnly);
  if (!FDockPanel) {
    FDockPanel = new TBRDockPanel(&main, DockPanelName(FName));
    FDockPanel->resize(DefaultDockSize(FDockPosition));
    // The index is passed along because the new dock panel does not hold its panel yet, so it
    // could not be asked for one.
    if (FDockPosition != dpFloating)
      GDocking->DockPanelAt(FDockPanel, FDockPosition, FDockIndex);
    else {
      // The main window has to know the dock widget before it floats, so that it has an area to
      // return to and is part of the saved state.
      main.addDockWidget(Qt::LeftDockWidgetArea, FDockPanel);
      FDockPanel->setFloating(true);
    }
  }
  FDockPanel->ImageIndex = FImageIndex;
  FDockPanel->SetPanel(this);
  setContentsMargins(4, 2, 4, 3);
  // Makes this widget a child of the dock panel. Qt wants an explicit show() after that when the
  // dock widget is already visible.
  FDockPanel->setWidget(this);
  show();
  UpdateCaption();
}

void TBRPanel::UpdateCaption() {
  // The blanks pad the title; RefreshBar trims them again for its buttons, so " Output " there
  // becomes "Output".
  if (FDockPanel)
    FDockPanel->setWindowTitle(QString::fromStdString(" " + FCaption + " "));
}

void TBRPanel::SetCaption(const std::string &caption) {
  FCaption = caption;
  UpdateCaption();
}

// Only brings a shown panel to the front; unlike ShowPanel it does not open a hidden one and does
// not record it as the site's active panel.
void TBRPanel::ActivateControl() {
  if (FDockPanel && !FDockPanel->isHidden())
    FDockPanel->raise();
}

void TBRPanel::ShowPanel() {
  if (!FDockPanel)
    return;
  // The property "bravelClosed" tells a panel that was closed from one that is hidden only because
  // its auto-hide site is retracted. It must be cleared here, or RefreshBar would leave out the
  // panel's button.
  FDockPanel->setProperty("bravelClosed", false);
  // Null for a floating panel, which is then simply shown and raised.
  TBRDockSite *site = GDocking ? GDocking->SiteOfPanel(FDockPanel) : nullptr;
  if (site && site->AutoHide())
    site->SlideOut(FDockPanel);
  else {
    FDockPanel->show();
    FDockPanel->raise();
    if (site)
      site->SetActivePanel(FDockPanel);
  }
  SyncPanelToggleAction(FName, true);
}

void TBRPanel::HidePanel() {
  if (!FDockPanel)
    return;
  // A slid-out panel is retracted first, so that the site does not go on holding it as the one
  // that is out.
  TBRDockSite *site = GDocking ? GDocking->SiteOfPanel(FDockPanel) : nullptr;
  if (site && site->SlidOut() == FDockPanel)
    site->Retract();
  FDockPanel->hide();
  // Set before RefreshBar, which skips closed panels; in the other order the button would stay on
  // the bar.
  FDockPanel->setProperty("bravelClosed", true);
  if (site)
    site->RefreshBar();
  SyncPanelToggleAction(FName, false);
}

// A panel retracted into an auto-hide site counts as visible, since its button is still on the
// bar. One behind another tab counts too, as it is not hidden in Qt's sense.
bool TBRPanel::IsControlVisible() const {
  return FDockPanel && !FDockPanel->property("bravelClosed").toBool() &&
         (!FDockPanel->isHidden() || (GDocking && GDocking->SiteOfPanel(FDockPanel) &&
                                      GDocking->SiteOfPanel(FDockPanel)->AutoHide()));
}

void TBRPanel::SetPanelVisible(bool visible) {
  // Asking for a panel that is merely retracted changes nothing, because it already counts as
  // visible; it does not slide out.
  if (visible == IsControlVisible())
    return;
  if (visible)
    ShowPanel();
  else
    HidePanel();
}

// Opens, brings forward or closes, by state. In an auto-hide site a retracted panel slides out on
// the first call, is closed and loses its button on the second, and slides out again with its
// button on the third.
void TBRPanel::TogglePanel() {
  if (!FDockPanel)
    return;
  // A floating panel belongs to no site, so there is no tab or bar to care for.
  if (FDockPanel->isFloating()) {
    FDockPanel->setVisible(FDockPanel->isHidden());
    return;
  }
  TBRDockSite *site = GDocking ? GDocking->SiteOfPanel(FDockPanel) : nullptr;
  // Behind another tab of its site: brought to the front, not hidden.
  if (site && !site->AutoHide() && !FDockPanel->isHidden() && site->ActivePanel() != FDockPanel) {
    FDockPanel->raise();
    site->SetActivePanel(FDockPanel);
    return;
  }
  const bool closed = FDockPanel->property("bravelClosed").toBool();
  // The first half catches a retracted panel that is not closed, the second any hidden one. What
  // remains is a panel in front or slid out, which is closed.
  if ((site && site->AutoHide() && site->SlidOut() != FDockPanel && !closed) || FDockPanel->isHidden()) {
    FDockPanel->setProperty("bravelClosed", false);
    ShowPanel();
  } else
    HidePanel();
}

// ---- TBRDockPanel ----

TBRDockPanel::TBRDockPanel(QMainWindow *mainWindow, const std::string &name) : QDockWidget(mainWindow) {
  // The object name is the key by which saveState and restoreState match dock widgets, and by
  // which CreateDockPanel finds a restored one. Changing it loses the saved place.
  setObjectName(QString::fromStdString(name));
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
}

// ---- TBRDockSite ----

TBRDockSite::TBRDockSite(QMainWindow *mainWindow, const std::string &name, Qt::DockWidgetArea area)
    : QObject(mainWindow), FMainWindow(*mainWindow), FArea(area) {
  setObjectName(QString::fromStdString(name));
  FBar = new QToolBar(QString::fromStdString(name), mainWindow);
  // The bar is part of the main window's saved state too, so it needs a name of its own that stays
  // the same.
  FBar->setObjectName(QString::fromStdString(name + "AutoHideBar"));
  FBar->setMovable(false);
  FBar->setFloatable(false);
  const Qt::ToolBarArea barArea = area == Qt::LeftDockWidgetArea    ? Qt::LeftToolBarArea
                                  : area == Qt::RightDockWidgetArea ? Qt::RightToolBarArea
                                                                    : Qt::BottomToolBarArea;
  mainWindow->addToolBar(barArea, FBar);
  FBar->hide();
}

// Asked of the main window afresh each time, so the site keeps no list that could go stale when a
// panel is dragged elsewhere. Hidden and closed panels are included, floating ones are not.
std::vector<TBRDockPanel *> TBRDockSite::Panels() const {
  std::vector<TBRDockPanel *> panels;
  for (TBRDockPanel *panel : FMainWindow.findChildren<TBRDockPanel *>(QString(), Qt::FindDirectChildrenOnly))
    if (!panel->isFloating() && FMainWindow.dockWidgetArea(panel) == FArea)
      panels.push_back(panel);
  std::sort(panels.begin(), panels.end(), [](TBRDockPanel *a, TBRDockPanel *b) {
    // Dock panels still without a panel count as 1000 and so sort behind the standard ones, whose
    // indexes end at 17.
    const int ia = a->Panel() ? a->Panel()->DockIndex() : 1000, ib = b->Panel() ? b->Panel()->DockIndex() : 1000;
    return ia < ib;
  });
  return panels;
}

// Closed panels stay closed in both directions; the others are hidden when auto-hide goes on and
// shown when it goes off. No panel counts as slid out afterwards.
void TBRDockSite::SetAutoHide(bool autoHide) {
  FAutoHide = autoHide;
  FSlidOut = nullptr;
  for (TBRDockPanel *panel : Panels())
    if (!panel->property("bravelClosed").toBool())
      panel->setVisible(!autoHide);
  RefreshBar();
}

// At most one panel of a site is out: the one before is hidden first. A closed panel is opened by
// this, and the RefreshBar on both ways out gives it its button back.
void TBRDockSite::SlideOut(TBRDockPanel *panel) {
  if (FSlidOut && FSlidOut != panel)
    FSlidOut->hide();
  FSlidOut = panel;
  FActive = panel;
  panel->setProperty("bravelClosed", false);
  panel->show();
  panel->raise();
  // Qt gives a dock area that had no visible panel only the panel's least
  // size: a panel that slides out for the first time smaller than its
  // default size gets the default; later the size the user gave it stays.
  if (panel->property("bravelSlid").toBool()) {
    RefreshBar();
    return;
  }
  panel->setProperty("bravelSlid", true);
  // Makes the layout settle after show(), so that the width or height read below is the real one
  // and not that from before.
  if (QLayout *layout = FMainWindow.layout())
    layout->activate();
  // Left and right sites are measured by width, the bottom one by height.
  const bool across = FArea != Qt::BottomDockWidgetArea;
  const QSize wanted = DefaultDockSize(FArea == Qt::LeftDockWidgetArea    ? dpLeft
                                       : FArea == Qt::RightDockWidgetArea ? dpRight
                                                                          : dpBottom);
  const int goal = across ? wanted.width() : wanted.height();
  // On the left the goal is 220: a panel that came out 80 wide is widened to 220, one of 300 keeps
  // its width.
  if ((across ? panel->width() : panel->height()) < goal)
    FMainWindow.resizeDocks({panel}, {goal}, across ? Qt::Horizontal : Qt::Vertical);
  RefreshBar();
}

// Without auto-hide the panel stays on screen and is only forgotten as the one that is out.
void TBRDockSite::Retract() {
  if (FSlidOut && FAutoHide)
    FSlidOut->hide();
  FSlidOut = nullptr;
}

TBRDockPanel *TBRDockSite::ActivePanel() const {
  const std::vector<TBRDockPanel *> panels = Panels();
  // The remembered panel may have been floated, moved or deleted since, so its pointer is only
  // compared with the current panels before it is handed out. Otherwise the panel with the lowest
  // dock index stands in.
  if (FActive && std::find(panels.begin(), panels.end(), FActive) != panels.end())
    return FActive;
  return panels.empty() ? nullptr : panels.front();
}

void TBRDockSite::SetActivePanel(TBRDockPanel *panel) { FActive = panel; }

// Rebuilds the bar from the panels' current titles and closed flags, so it must be called after
// either changes.
void TBRDockSite::RefreshBar() {
  FBar->clear();
  if (!FAutoHide) {
    FBar->hide();
    return;
  }
  for (TBRDockPanel *panel : Panels()) {
    if (panel->property("bravelClosed").toBool())
      continue;
    QAction *button = FBar->addAction(panel->windowTitle().trimmed());
    // A button works as a switch: the panel that is out goes back, another one replaces it.
    QObject::connect(button, &QAction::triggered, this, [this, panel] {
      if (FSlidOut == panel)
        Retract();
      else
        SlideOut(panel);
    });
  }
  // With every panel closed there is no button left, and the empty bar is hidden.
  FBar->setVisible(!FBar->actions().isEmpty());
}

// ---- TDockZoneWindow ----

void TDockZoneWindow::ShowAt(const QRect &screenRect) {
  // At least 1 by 1, because a QImage of an empty size is a null image that cannot be painted on.
  Picture() = QImage(screenRect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  move(screenRect.topLeft());
  UpdatePicture();
  show();
}

void TDockZoneWindow::DrawPicture() {
  const QColor colour = SchemeColour(1010);
  Picture().fill(QColor(colour.red(), colour.green(), colour.blue(), 255));
}

// ---- TDocking ----

TDocking::TDocking(QMainWindow &mainWindow) : FMainWindow(mainWindow) { GDocking = this; }

TDocking::~TDocking() {
  // Cleared only when it still points here; a TDocking made later has already put itself in.
  if (GDocking == this)
    GDocking = nullptr;
}

TBRDockSite *TDocking::Site(const std::string &name) const {
  // The sites are null until BuildDocking has made them, hence the test of each.
  for (TBRDockSite *site : {FLeft, FRight, FBottom})
    if (site && foundation::IsSameText(site->objectName().toStdString(), name))
      return site;
  return nullptr;
}

TBRDockSite *TDocking::SiteOfKind(int kind) const {
  switch (kind) {
  case dpLeft:
    return FLeft;
  case dpRight:
    return FRight;
  case 3:
  case dpBottom:
    return FBottom;
  default:
    return nullptr;
  }
}

TBRDockSite *TDocking::SiteOfPanel(const TBRDockPanel *panel) const {
  if (!panel || panel->isFloating())
    return nullptr;
  // The cast is needed only because Qt's query takes a non-const pointer; the panel is not
  // changed.
  const Qt::DockWidgetArea area = FMainWindow.dockWidgetArea(const_cast<TBRDockPanel *>(panel));
  for (TBRDockSite *site : {FLeft, FRight, FBottom})
    if (site && site->Area() == area)
      return site;
  return nullptr;
}

void TDocking::DockPanelAt(TBRDockPanel *dockPanel, int kind, int index) {
  TBRDockSite *site = SiteOfKind(kind);
  if (!site)
    return;
  // As a tab of the site's panels, after those with a lower index.
  std::vector<TBRDockPanel *> panels = site->Panels();
  // Puts the panel into the site's area first; in an empty site that is all that happens, as there
  // is nothing to tab it with.
  FMainWindow.addDockWidget(site->Area(), dockPanel);
  TBRDockPanel *before = nullptr;
  // The panels come sorted, so the last match is the nearest lower one: with indexes 5, 6 and 8
  // present, index 7 picks the panel with 6. Index 4 matches none and falls back to the first
  // panel below.
  for (TBRDockPanel *panel : panels)
    if (panel != dockPanel && (!panel->Panel() || panel->Panel()->DockIndex() <= index))
      before = panel;
  if (!before && !panels.empty() && panels.front() != dockPanel)
    before = panels.front();
  if (before)
    FMainWindow.tabifyDockWidget(before, dockPanel);
  (void)index;
}

// True means that a file was there, not that it can be used; FLayoutLoaded tells the latter. Only
// reads: the state is applied by ApplyLayout once the panels exist.
bool TDocking::LoadLayout(std::vector<std::string> &notes) {
  const std::string file = DockLayoutFileName();
  std::error_code error;
  if (!std::filesystem::exists(file, error))
    return false;
  QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
  const int version = ini.value("Version/Version", 0).toInt();
  if (ini.status() != QSettings::NoError) {
    notes.push_back(std::string(messages::DockLayoutDamagedHead) + file + messages::DockLayoutDamagedTail);
    return true;
  }
  // A file without a version is passed over without a note, and the first-start arrangement
  // follows.
  if (version == 0)
    return true;
  const QByteArray state = QByteArray::fromBase64(ini.value("MainForm/State").toByteArray());
  const QStringList panels = ini.value("MainForm/Panels").toString().split(',', Qt::SkipEmptyParts);
  if (state.isEmpty() || panels.isEmpty()) {
    notes.push_back(std::string(messages::DockLayoutDamagedHead) + file + messages::DockLayoutDamagedTail);
    return true;
  }
  // The layout's dock panels, empty until their panels move in.
  for (const QString &name : panels)
    if (!FMainWindow.findChild<TBRDockPanel *>(name.trimmed(), Qt::FindDirectChildrenOnly)) {
      // restoreState places only dock widgets that exist under the saved name, so they are made
      // now. CreateDockPanel then finds them by that name, and the bottom area is only a stopgap
      // until the state is applied.
      auto *dock = new TBRDockPanel(&FMainWindow, name.trimmed().toStdString());
      FMainWindow.addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
  FLoadedState = state;
  // Kept as names, since the sites are not made until LoadLayout has returned.
  for (const QString &site : ini.value("MainForm/AutoHide").toString().split(',', Qt::SkipEmptyParts))
    FAutoHideSites.push_back(site.trimmed().toStdString());
  FLayoutLoaded = true;
  return true;
}

// The order matters: the layout's dock panels first, then the sites, then the panels that move
// into either, and the saved state last, when everything it names is in place.
void TDocking::BuildDocking(std::vector<std::string> &notes) {
  const bool layoutExisted = LoadLayout(notes);
  FLeft = new TBRDockSite(&FMainWindow, "LeftDockSite", Qt::LeftDockWidgetArea);
  FRight = new TBRDockSite(&FMainWindow, "RightDockSite", Qt::RightDockWidgetArea);
  FBottom = new TBRDockSite(&FMainWindow, "BottomDockSite", Qt::BottomDockWidgetArea);
  // A registered factory comes first, then the built-in classes for "SearchResult" and
  // "ErrorList", else a plain TBRPanel. Each constructor registers and docks its panel itself.
  for (const TStandardPanel &entry : StandardPanels)
    if (const auto factory = PanelFactories().find(entry.Name); factory != PanelFactories().end() && factory->second)
      FStandardPanels.push_back(
          factory->second(entry.Order, entry.Group, entry.Image, entry.Site, entry.Caption, entry.Name));
    else
      FStandardPanels.push_back(std::string_view(entry.Name) == "SearchResult" ? new TSearchResultPanel(nullptr)
                              : std::string_view(entry.Name) == "ErrorList"  ? new TErrorPanel(nullptr)
                                                                             : new TBRPanel(nullptr, entry.Order, entry.Group, entry.Image, entry.Site,
                                                 entry.Caption, entry.Name));
  // Dock panels of the layout that no panel took (panels of older versions,
  // names the layout should not hold) are dropped.
  for (TBRDockPanel *dock : FMainWindow.findChildren<TBRDockPanel *>(QString(), Qt::FindDirectChildrenOnly))
    if (!dock->Panel()) {
      FMainWindow.removeDockWidget(dock);
      delete dock;
    }
  if (FLayoutLoaded)
    ApplyLayout();
  // Tested again because ApplyLayout resets the flag when Qt refuses the state; the first-start
  // arrangement below then applies.
  if (FLayoutLoaded)
    return;
  (void)layoutExisted;
  // First start (or an unusable layout): the three first panels in front,
  // every site in auto-hide, retracted.
  for (const char *name : {"Form", "Output", "DbgScripts"})
    if (TBRPanel *panel = FindDockPanel(name)) {
      panel->DockPanel()->raise();
      if (TBRDockSite *site = SiteOfPanel(panel->DockPanel()))
        site->SetActivePanel(panel->DockPanel());
    }
  for (TBRDockSite *site : {FLeft, FRight, FBottom}) {
    site->SetAutoHide(true);
    site->Retract();
  }
}

void TDocking::ApplyLayout() {
  // The 1 must equal the number given to saveState in SavePanelSettings. Changing only one of them
  // makes Qt refuse the layout.
  if (!FMainWindow.restoreState(FLoadedState, 1)) {
    FLayoutLoaded = false;
    return;
  }
  for (const std::string &name : FAutoHideSites)
    if (TBRDockSite *site = Site(name))
      site->SetAutoHide(true);
}

// Needs the sites from BuildDocking, as they are used here without a test for null.
void TDocking::SavePanelSettings() {
  if (!FLayoutSaving)
    return;
  const std::string file = DockLayoutFileName();
  std::error_code error;
  // Starting from no file keeps old keys from being merged into the new layout.
  std::filesystem::remove(file, error);
  // Comes before the collecting below, so that a panel that was slid out is hidden by then and
  // recorded like its neighbours.
  RetractAutoHidePanels();
  // Auto-hide sites keep their panels hidden; the state records them shown
  // so that the next start finds them there.
  std::vector<TBRDockPanel *> hidden;
  for (TBRDockSite *site : {FLeft, FRight, FBottom})
    if (site->AutoHide())
      for (TBRDockPanel *panel : site->Panels())
        if (!panel->property("bravelClosed").toBool() && panel->isHidden())
          hidden.push_back(panel);
  QStringList panels, autoHide;
  for (TBRDockPanel *dock : FMainWindow.findChildren<TBRDockPanel *>(QString(), Qt::FindDirectChildrenOnly))
    panels << dock->objectName();
  for (TBRDockSite *site : {FLeft, FRight, FBottom})
    if (site->AutoHide())
      autoHide << site->objectName();
  // Shown just for the time of saveState and hidden again right after; closed panels were left out
  // above and stay hidden in the state.
  for (TBRDockPanel *panel : hidden)
    panel->setVisible(true);
  const QByteArray state = FMainWindow.saveState(1);
  for (TBRDockPanel *panel : hidden)
    panel->setVisible(false);
  QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
  ini.setValue("Version/Version", 1);
  ini.setValue("MainForm/Panels", panels.join(','));
  ini.setValue("MainForm/AutoHide", autoHide.join(','));
  ini.setValue("MainForm/State", QString::fromLatin1(state.toBase64()));
  ini.sync();
}

// Reads no file: it sets the ribbon's check marks to what the panels show now, so it belongs after
// BuildDocking.
void TDocking::LoadPanelSettings() {
  for (TBRPanel *panel : RegisteredPanels())
    SyncPanelToggleAction(panel->Name(), panel->IsControlVisible());
}

void TDocking::RetractAutoHidePanels() {
  for (TBRDockSite *site : {FLeft, FRight, FBottom})
    if (site)
      site->Retract();
}

void TDocking::RedrawVisiblePanels() {
  for (TBRPanel *panel : RegisteredPanels())
    if (panel->DockPanel() && panel->DockPanel()->isVisible())
      panel->DockPanel()->update();
}

} // namespace bravel::shell
