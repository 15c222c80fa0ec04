// The tool panels and their docking: the panel base and registry, the dock
// panels and the three dock sites of the main window (with the auto-hide
// mode Qt's dock areas lack), the standard panels and the dock layout file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDockWidget>
#include <QWidget>

#include "shell/TransparentWindow.h"

class QAbstractItemView;
class QAction;
class QMainWindow;
class QToolBar;

namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::shell {

class TBRDockPanel;
class TBRDockSite;

// Dock positions of a panel: floating, or the main window's site.
enum TDockPosition : uint8_t { dpFloating = 0, dpLeft = 2, dpRight = 4, dpBottom = 5 };

// The base of every tool panel. It lives in the dock panel named after it
// (name + "DockPanel"), owned by the main window. Main thread; the panel
// registers itself while it exists.
class TBRPanel : public QWidget {
public:
  TBRPanel(QWidget *owner, int dockIndex, int group, int imageIndex, int dockPosition, const std::string &caption,
           const std::string &name);
  ~TBRPanel() override;

  virtual QWidget *GetMainControl() { return this; }
  virtual void ItemActivated(project::TBRProjectItem *previousItem, project::TBRProjectItem *item);
  virtual void ItemDeactivated(project::TBRProjectItem *item, project::TBRProjectItem *nextItem);

  // Finds or makes the dock panel and puts the panel into it.
  void CreateDockPanel();
  void UpdateCaption();
  void SetCaption(const std::string &caption);
  const std::string &Caption() const { return FCaption; }
  const std::string &Name() const { return FName; }
  void ActivateControl();
  void ShowPanel();
  void HidePanel();
  void TogglePanel();
  bool IsControlVisible() const;
  void SetPanelVisible(bool visible);

  TBRDockPanel *DockPanel() const { return FDockPanel; }
  project::TBRProjectItem *CurrentItem() const { return FCurrentItem; }
  int Group() const { return FGroup; }
  int ImageIndex() const { return FImageIndex; }
  uint8_t DockPosition() const { return FDockPosition; }
  int DockIndex() const { return FDockIndex; }

protected:
  // The Save, Copy and Clear commands of the panel's list (actions named
  // "ActSave", "ActCopy" and "ActClear") and the list's popup menu ("PopupMenu")
  // offering them, brought up to date by update before it shows.
  struct TListCommands {
    QAction *Save, *Copy, *Clear;
  };
  TListCommands AddListCommands(QAbstractItemView &list, std::function<void()> save, std::function<void()> copy,
                                std::function<void()> clear, std::function<void()> update);

private:
  project::TBRProjectItem *FCurrentItem = nullptr;
  int FImageIndex = 0, FGroup = 0, FDockIndex = 0;
  uint8_t FDockPosition = 0;
  TBRDockPanel *FDockPanel = nullptr;
  std::string FCaption, FName;
};

// A dock panel: one Qt dock widget per tool panel, named panel name +
// "DockPanel". Only tab docking is accepted.
class TBRDockPanel : public QDockWidget {
public:
  TBRDockPanel(QMainWindow *mainWindow, const std::string &name);
  TBRPanel *Panel() const { return FPanel; }
  void SetPanel(TBRPanel *panel) { FPanel = panel; }
  int ImageIndex = 0;

private:
  TBRPanel *FPanel = nullptr;
};

// One of the main window's three dock sites: the Qt dock area it stands for,
// and its auto-hide mode. A retracted auto-hide site shows its panels as
// buttons of a bar at the window's edge; pressing one slides the panel out.
class TBRDockSite : public QObject {
public:
  TBRDockSite(QMainWindow *mainWindow, const std::string &name, Qt::DockWidgetArea area);

  Qt::DockWidgetArea Area() const { return FArea; }
  std::vector<TBRDockPanel *> Panels() const;
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool autoHide);
  // The panel slid out of an auto-hide site, nullptr when retracted.
  TBRDockPanel *SlidOut() const { return FSlidOut; }
  void SlideOut(TBRDockPanel *panel);
  void Retract();
  // The site's active panel: the one in front among its tabbed panels.
  TBRDockPanel *ActivePanel() const;
  void SetActivePanel(TBRDockPanel *panel);
  void RefreshBar();

private:
  QMainWindow &FMainWindow;
  Qt::DockWidgetArea FArea;
  QToolBar *FBar = nullptr;
  bool FAutoHide = false;
  TBRDockPanel *FSlidOut = nullptr;
  TBRDockPanel *FActive = nullptr;
};

// Shows where a dragged panel would dock: topmost, alpha 150, in the colour
// scheme's slot 1010.
class TDockZoneWindow : public TTransparentWindow {
public:
  explicit TDockZoneWindow(QWidget *parent = nullptr) : TTransparentWindow(parent) {}
  void ShowAt(const QRect &screenRect);

protected:
  void DrawPicture() override;
  uint8_t AlphaAt(int, int) const override { return 150; }
  bool UseTransparentColor() const override { return false; }
};

// The registry of existing panels, in creation order.
const std::vector<TBRPanel *> &RegisteredPanels();
void RegisterDockPanel(TBRPanel *panel);
void UnregisterDockPanel(TBRPanel *panel);
TBRPanel *FindDockPanel(const std::string &name);
void ShowDockPanel(const std::string &name);
// Makes the standard panel of that name in place of an empty panel: a
// subsystem that fills a standard panel installs its class before the main
// window is built. An empty factory restores the empty panel.
using TPanelFactory = std::function<TBRPanel *(int order, int group, int image, int site, const std::string &caption,
                                               const std::string &name)>;
void SetStandardPanelFactory(const std::string &name, TPanelFactory factory);
// The toggle action of a panel ("" when it has none).
const char *PanelToggleAction(const std::string &name);
// The panel whose visibility the toggle action mirrors ("" when none).
const char *ToggleActionPanel(const std::string &action);
void SyncPanelToggleAction(const std::string &name, bool visible);

// The dock layout file: user data folder + "Bravel WQ3 Layout.cfg".
std::string DockLayoutFileName();

// The docking of a main window: its sites, the standard panels and the
// layout file. One per main window, main thread.
class TDocking {
public:
  explicit TDocking(QMainWindow &mainWindow);
  ~TDocking();

  // Loads the layout (when usable), makes the sites and the standard panels,
  // and on a first start activates Properties, Output and Debug Scripts and
  // switches every site to auto-hide, retracted. Notes on a damaged layout
  // go to notes.
  void BuildDocking(std::vector<std::string> &notes);
  // Writes the layout file unless layout saving is off.
  void SavePanelSettings();
  void LoadPanelSettings();
  void RetractAutoHidePanels();
  void RedrawVisiblePanels();
  // The reset-layout command: the next close writes no layout file.
  void SetLayoutSaving(bool on) { FLayoutSaving = on; }
  bool LayoutSaving() const { return FLayoutSaving; }
  bool LayoutLoaded() const { return FLayoutLoaded; }

  TBRDockSite *Site(const std::string &name) const;
  TBRDockSite *SiteOfKind(int kind) const;
  TBRDockSite *SiteOfPanel(const TBRDockPanel *panel) const;
  // Docks a panel into the site of its kind at its index, as a tab.
  void DockPanelAt(TBRDockPanel *dockPanel, int kind, int index);
  QMainWindow &MainWindow() { return FMainWindow; }

private:
  bool LoadLayout(std::vector<std::string> &notes);
  void ApplyLayout();

  QMainWindow &FMainWindow;
  TBRDockSite *FLeft = nullptr, *FRight = nullptr, *FBottom = nullptr;
  std::vector<TBRPanel *> FStandardPanels;
  QByteArray FLoadedState;
  std::vector<std::string> FAutoHideSites;
  bool FLayoutSaving = true;
  bool FLayoutLoaded = false;
};

// The docking of the main window; nullptr before it is built.
TDocking *Docking();

} // namespace bravel::shell
