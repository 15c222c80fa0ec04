// The ribbon without a window: tabs, groups and toolbars with their items,
// the ribbon tab forms merged into the main ribbon, toolbar tags and
// contexts, and the quick-access toolbar in the configuration file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::shell {

// What a ribbon item is; the widget draws each kind its own way.
// A combo is an editable drop-down whose list holds its items' captions.
enum class TRibbonItemKind { Button, SubMenu, Separator, Edit, Gallery, Combo };

// One link of a toolbar, a sub-menu or the quick-access toolbar. A button
// runs its action (Action, an action module name) or, without one, the
// handler its form installed under Name.
struct TRibbonItem {
  TRibbonItemKind Kind = TRibbonItemKind::Button;
  std::string Name;
  std::string Action;
  std::string Caption;
  bool Large = false;
  // "ST_" and the action's name after its first "ACT_"; set while merging.
  std::string ScreenTip;
  std::vector<TRibbonItem> Items;
};

// A toolbar of a ribbon tab form; shown by groups of the ribbon's tabs.
struct TRibbonToolbar {
  std::string Name;
  std::string Caption;
  // "[tabs | contexts]", or empty for the default of both parts.
  std::string OldName;
  int Tag = 0;
  bool Visible = true;
  std::vector<TRibbonItem> Items;
  // The form the toolbar came from (given back by ReleaseMergedItems).
  std::string Owner;
};

struct TRibbonGroup {
  TRibbonToolbar *Toolbar = nullptr;
  // Groups placed by the toolbar tags rather than by the form's design.
  bool AddedByManager = false;
};

struct TRibbonTab {
  std::string Caption;
  int Tag = 0;
  bool Visible = true;
  std::vector<TRibbonGroup> Groups;
};

// A ribbon tab form as designed: its tabs with toolbars (owned here until
// merged) and, for the common form, the quick-access toolbar.
struct TRibbonTabForm {
  virtual ~TRibbonTabForm() = default;
  struct TTab {
    std::string Caption;
    int Tag = 0;
    std::vector<std::unique_ptr<TRibbonToolbar>> Toolbars;
  };
  std::string Name;
  std::vector<TTab> Tabs;
  std::vector<TRibbonItem> QuickAccess;
  // Toolbars handed back after the merge.
  std::vector<std::unique_ptr<TRibbonToolbar>> Released;
};

// The parsed toolbar tag. An empty list with neither flag is "DEFAULT".
struct TToolbarTag {
  bool AllTabs = false;
  std::vector<std::string> Tabs;
  bool AllContexts = true;
  bool NoProject = false;
  std::vector<std::string> Contexts;
};
// "[tabs | contexts]"; any other text (or none) is the default of both parts.
TToolbarTag ParseToolbarTag(const std::string &oldName);

// The main window's ribbon: its tabs, the toolbars they show, the active
// tab, and the quick-access toolbar.
struct TRibbon {
  std::vector<TRibbonTab> Tabs;
  std::vector<std::unique_ptr<TRibbonToolbar>> Toolbars;
  int ActiveTab = -1;
  std::vector<TRibbonItem> QuickAccess;
  bool QuickAccessAbove = true;
  bool ShowTabGroups = true;

  TRibbonTab *FindTab(const std::string &caption);
  int TabIndex(const std::string &caption) const;
};

using TRibbonFactory = std::function<std::unique_ptr<TRibbonTabForm>()>;

// Merges the ribbon tab forms into the main ribbon and shows their toolbars
// by context. One process-wide instance (RibbonManager()); main thread only.
class TRibbonManager {
public:
  TRibbonManager() = default;
  TRibbonManager(const TRibbonManager &) = delete;
  TRibbonManager &operator=(const TRibbonManager &) = delete;

  // Ignored once the ribbon is built.
  void RegisterRibbonFactory(TRibbonFactory factory);
  size_t FactoryCount() const { return FFactories.size(); }
  // The common form first, then every registered form in registration
  // order; then the toolbar tags.
  void BuildRibbon(TRibbonFactory commonForm);
  bool Built() const { return FRibbon != nullptr; }
  TRibbon *Ribbon() { return FRibbon.get(); }

  void SelectContext(const std::string &context, const std::string &tabCaption);
  const std::string &Context() const { return FContext; }

  // Nested; the outermost EndUpdate tells the view (OnChanged).
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  TRibbonToolbar *FindBar(const std::string &name);
  TRibbonToolbar *FindBarByCaption(const std::string &caption);
  // Case-insensitive caption; false when no tab has it.
  bool ActivateTab(const std::string &caption);
  // Nullptr for a context no toolbar names.
  const std::vector<TRibbonToolbar *> *ContextBars(const std::string &context) const;
  // The names (lower case) of the contexts some toolbar is tagged for.
  std::vector<std::string> ContextNames() const;

  // hasAction tells whether the action module knows a name; a link whose
  // action it does not know is kept without action.
  void LoadQuickAccess(foundation::TBRMemIniStream &ini, const std::function<bool(const std::string &)> &hasAction);
  void SaveQuickAccess(foundation::TBRMemIniStream &ini) const;

  // Gives every toolbar back to the form it came from and empties the
  // ribbon (main window close).
  void ReleaseMergedItems();
  const std::vector<std::unique_ptr<TRibbonTabForm>> &Forms() const { return FForms; }

  // Told of the information messages (an invalid tab in a toolbar tag).
  std::function<void(const std::string &)> OnInformation;
  // Told when the outermost update ends and after the build.
  std::function<void()> OnChanged;
  // Gives the screen tip of a name ("ST_..."), or false when there is none.
  std::function<bool(const std::string &)> HasScreenTip;
  // Step 6 of a context selection: the next-view action's refresh.
  std::function<void()> OnUpdateNextView;

private:
  void Merge(TRibbonTabForm &form, bool common);
  void ApplyTags();
  void Inform(const std::string &text);
  void AssignScreenTips(std::vector<TRibbonItem> &items);

  std::vector<TRibbonFactory> FFactories;
  std::vector<std::unique_ptr<TRibbonTabForm>> FForms;
  std::unique_ptr<TRibbon> FRibbon;
  // Context name (lower case) to its toolbars; sorted by name.
  std::vector<std::pair<std::string, std::vector<TRibbonToolbar *>>> FContexts;
  std::vector<TRibbonToolbar *> FAllBars, FContextBars, FNoProjectBars;
  int FUpdateCount = 0;
  std::string FContext;
};

// The process-wide manager, made on first use.
TRibbonManager &RibbonManager();
// Nullptr before the first use and after FreeRibbonManager.
TRibbonManager *RibbonManagerIfMade();
void FreeRibbonManager();

} // namespace bravel::shell
