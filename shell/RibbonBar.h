// The main window's ribbon on Qt Widgets: the application menu, the second
// application button, the quick-access toolbar, the tabs and the groups of
// the active tab, drawn from the ribbon manager's model.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QResizeEvent;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace bravel::shell {

class TRibbonManager;
struct TRibbonItem;
struct TRibbonToolbar;

// Main thread only; owned by the main window. The model decides what shows;
// the bar paints it and forwards clicks: an item with an action runs it, one
// without runs the handler installed under its name. An item whose command
// waits for a later feature (an action the current module does not handle
// yet, an item without a handler, a gallery without a filler) is disabled
// and its screen tip names the feature.
class TRibbonBar : public QWidget {
public:
  TRibbonBar(TRibbonManager &manager, QWidget *parent);

  // Draws the model again (the manager's OnChanged).
  void Rebuild();
  // Enabled and checked states from the actions (the main window's action
  // update).
  void UpdateActions();

  using THandler = std::function<void()>;
  void SetHandler(const std::string &name, THandler handler) { FHandlers[name] = std::move(handler); }
  // A gallery's drop-down is filled by its filler each time it opens.
  using TGalleryFiller = std::function<void(QMenu &menu)>;
  void SetGalleryFiller(const std::string &name, TGalleryFiller filler) { FGalleries[name] = std::move(filler); }
  // Told of the text of every "Filter Documents" edit change.
  std::function<void(const std::string &)> OnFilterText;
  // Adds the recent-items pane to the application menu as it opens.
  std::function<void(QMenu &menu)> OnApplicationMenu;
  // Runs an action of the action module by name.
  std::function<void(const std::string &)> RunAction;
  // The state of an item without an action whose handler follows something
  // of its own (the form designer's selection): false when the provider has
  // no say about the item, which is then enabled while it has a handler.
  using TItemStateProvider = std::function<bool(const std::string &name, bool &enabled, bool &down)>;
  void SetItemStateProvider(TItemStateProvider provider) { FItemState = std::move(provider); }
  // One more provider, asked before those installed already.
  void AddItemStateProvider(TItemStateProvider provider);

  // A combo's handler gets the text the user chose or typed (Enter); its
  // state provider gives its enabled state and the text it shows (false:
  // no say, then enabled while it has a handler).
  using TComboHandler = std::function<void(const std::string &text)>;
  void SetComboHandler(const std::string &name, TComboHandler handler) { FComboHandlers[name] = std::move(handler); }
  using TComboStateProvider = std::function<bool(const std::string &name, bool &enabled, std::string &text)>;
  void SetComboStateProvider(TComboStateProvider provider) { FComboState = std::move(provider); }
  // The entries a combo's list offers now (false: the ribbon form's own).
  using TComboItemsProvider = std::function<bool(const std::string &name, std::vector<std::string> &items)>;
  void SetComboItemsProvider(TComboItemsProvider provider) { FComboItems = std::move(provider); }

  // A combo drawn by a box of the installer's (a gallery combo box) in
  // place of a plain combo: Make builds it (named after the item), given
  // what passes a text the user chose or typed to the combo's handler;
  // Show gives it the state provider's enabled state and text at every
  // update.
  struct TComboBox {
    std::function<QWidget *(QWidget *parent, std::function<void(const std::string &text)> choose)> Make;
    std::function<void(QWidget &box, bool enabled, const std::string &text)> Show;
  };
  void SetComboBox(const std::string &name, TComboBox box) { FComboBoxes[name] = std::move(box); }

  QToolButton *ApplicationButton2() const { return FApplicationButton2; }
  QToolButton *ApplicationMenuButton() const { return FApplicationMenuButton; }
  // The visible tabs' captions, the active one's, and the captions of the
  // active tab's visible groups (the test driver's record).
  std::vector<std::string> TabCaptions() const;
  std::string ActiveTabCaption() const;
  std::vector<std::string> GroupCaptions() const;
  std::vector<std::string> QuickAccessNames() const;
  // Clicks the item of the active tab with that name (action or caption);
  // false when there is none.
  bool ClickItem(const std::string &name);
  // Whether the active tab has a button of that name (action or caption),
  // with its enabled state and screen tip.
  bool ItemState(const std::string &name, bool &enabled, std::string &tip) const;
  // Whether the active tab's button of that name is down.
  bool ItemDown(const std::string &name) const;
  QLineEdit *FilterEdit() const { return FFilterEdit; }
  int RebuildCount() const { return FRebuildCount; }
  // The captions of the active tab's buttons and groups that show cut (their
  // text wider than the room they have), and whether the groups are drawn
  // compact (large buttons as small ones, then the last groups as drop-down
  // buttons) to fit the ribbon's width.
  std::vector<std::string> CutCaptions() const;
  bool Compact() const { return FCompact; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void RebuildGroups();
  // Compact draws large buttons small; the last `collapsed` groups that
  // can be (those without an edit) are drawn as one drop-down button each.
  void MakeGroups(bool compact, int collapsed);
  void RebuildQuickAccess();
  QWidget *MakeGroup(const TRibbonToolbar &toolbar, QWidget *parent, bool compact);
  QWidget *MakeCollapsedGroup(const TRibbonToolbar &toolbar, QWidget *parent);
  QToolButton *MakeButton(const TRibbonItem &item, QWidget *parent);
  QWidget *MakeCombo(const TRibbonItem &item, QWidget *parent, bool compact);
  void FillMenu(QMenu &menu, const std::vector<TRibbonItem> &items);
  void Trigger(const TRibbonItem &item);
  std::string CaptionOf(const TRibbonItem &item) const;
  // The screen tip; with later, the line naming the feature that brings
  // the command.
  std::string TipOf(const TRibbonItem &item, bool later = false) const;
  // Disables a control whose command waits for a later feature and puts
  // that in its tip; the tip is set again only when the state changes.
  template <class TControl> void ApplyLater(TControl *control, const TRibbonItem &item, bool later);
  // An item without an action acts when a handler (a gallery: a filler) is
  // installed under its name.
  bool HasItemHandler(const TRibbonItem &item) const;
  void ForgetControls();

  TRibbonManager &FManager;
  QToolButton *FApplicationMenuButton = nullptr;
  QToolButton *FApplicationButton2 = nullptr;
  QWidget *FQuickAbove = nullptr, *FQuickBelow = nullptr;
  QTabBar *FTabs = nullptr;
  QVBoxLayout *FGroupsLayout = nullptr;
  QWidget *FGroups = nullptr;
  QLineEdit *FFilterEdit = nullptr;
  // Model tab index of each shown tab.
  std::vector<int> FTabIndexes;
  // Guarded: a group rebuild or a cleared menu deletes the controls later.
  std::vector<std::pair<QPointer<QToolButton>, std::string>> FActionButtons;
  std::vector<std::pair<QPointer<QAction>, std::string>> FMenuActions;
  // The buttons and menu entries of items without an action.
  std::vector<std::pair<QPointer<QToolButton>, TRibbonItem>> FItemButtons;
  std::vector<std::pair<QPointer<QAction>, TRibbonItem>> FItemEntries;
  std::map<std::string, THandler> FHandlers;
  std::map<std::string, TGalleryFiller> FGalleries;
  std::map<std::string, TComboHandler> FComboHandlers;
  TComboStateProvider FComboState;
  TComboItemsProvider FComboItems;
  std::vector<std::pair<QPointer<QComboBox>, TRibbonItem>> FCombos;
  std::map<std::string, TComboBox> FComboBoxes;
  std::vector<std::pair<QPointer<QWidget>, TRibbonItem>> FBoxes;
  TItemStateProvider FItemState;
  bool FRebuilding = false;
  int FRebuildCount = 0;
  // Whether the groups are compact, and the width the active tab's groups
  // want when they are not.
  bool FCompact = false;
  int FFullWidth = 0;
};

} // namespace bravel::shell
