// The ribbon manager: merging the ribbon tab forms, toolbar tags, contexts
// and the quick-access toolbar.
#include "shell/RibbonManager.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "shell/Messages.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace bravel::shell {

namespace {

// Merges the ribbon tab forms made by registered factories into one ribbon and then shows or hides
// its toolbars by context. Factories have to be registered before the ribbon is built, as later
// ones are ignored. Building first collects the forms' tabs and toolbars, then reads the toolbars'
// tags to add or remove groups and to fill the lists from which a context change sets visibility.
// The ribbon owns the toolbars, while groups and lists hold plain pointers, so releasing empties
// those before the toolbars go back to their forms. Changes are bracketed by BeginUpdate and
// EndUpdate, so a nested batch is announced once.
std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitList(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // After a trailing comma start equals the text's size, where substr still gives an empty part.
  // Empty parts are dropped, so "Home, ,View," yields Home and View.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!part.empty())
      parts.push_back(part);
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return parts;
}

// Groups are compared by toolbar pointer and count whether they were designed or added by a tag.
bool TabShows(const TRibbonTab &tab, const TRibbonToolbar *toolbar) {
  return std::any_of(tab.Groups.begin(), tab.Groups.end(),
                     [toolbar](const TRibbonGroup &group) { return group.Toolbar == toolbar; });
}

// Keeps the order of first appearance, so a toolbar found on several tabs or naming a context
// twice is listed once.
void AddTo(std::vector<TRibbonToolbar *> &list, TRibbonToolbar *toolbar) {
  if (std::find(list.begin(), list.end(), toolbar) == list.end())
    list.push_back(toolbar);
}

bool Contains(const std::vector<TRibbonToolbar *> &list, const TRibbonToolbar *toolbar) {
  return std::find(list.begin(), list.end(), toolbar) != list.end();
}

// The owning pointer itself is handed out, so the functions at the end can create the manager,
// look without creating it, or free it.
std::unique_ptr<TRibbonManager> &Instance() {
  static std::unique_ptr<TRibbonManager> instance;
  return instance;
}

} // namespace

// Reads the form "[tabs|contexts]": "[Home,-View|Page]" gives the tab entries Home and -View and
// the context Page. A text that lacks the brackets or the bar returns a tag with its defaults, as
// "[DEFAULT|DEFAULT]" does.
TToolbarTag ParseToolbarTag(const std::string &oldName) {
  TToolbarTag tag;
  const std::string text = Trim(oldName);
  // The length is tested first because front and back need a text that is not empty.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    return tag;
  const std::string body = text.substr(1, text.size() - 2);
  const size_t bar = body.find('|');
  if (bar == std::string::npos)
    return tag;
  const std::string tabs = Trim(body.substr(0, bar));
  const std::string contexts = Trim(body.substr(bar + 1));
  if (rtl::SameText(tabs, "ALL"))
    tag.AllTabs = true;
  else if (!rtl::SameText(tabs, "DEFAULT"))
    tag.Tabs = SplitList(tabs);
  if (rtl::SameText(contexts, "NOPROJECT")) {
    tag.AllContexts = false;
    tag.NoProject = true;
  } else if (!rtl::SameText(contexts, "DEFAULT") && !rtl::SameText(contexts, "ALL")) {
    tag.Contexts = SplitList(contexts);
    // A context part made up of commas and blanks names no context and so counts as all of them.
    tag.AllContexts = tag.Contexts.empty();
  }
  return tag;
}

TRibbonTab *TRibbon::FindTab(const std::string &caption) {
  const int index = TabIndex(caption);
  // The pointer goes into the Tabs vector and holds only until a tab is inserted or removed.
  return index < 0 ? nullptr : &Tabs[static_cast<size_t>(index)];
}

int TRibbon::TabIndex(const std::string &caption) const {
  for (size_t i = 0; i < Tabs.size(); ++i)
    if (rtl::SameText(Tabs[i].Caption, caption))
      return static_cast<int>(i);
  return -1;
}

void TRibbonManager::RegisterRibbonFactory(TRibbonFactory factory) {
  if (FRibbon)
    return;
  FFactories.push_back(std::move(factory));
}

void TRibbonManager::BuildRibbon(TRibbonFactory commonForm) {
  if (FRibbon)
    return;
  // Set before merging, since Merge and ApplyTags write into it. From here on
  // RegisterRibbonFactory and a second BuildRibbon return at once.
  FRibbon = std::make_unique<TRibbon>();
  BeginUpdate();
  if (commonForm) {
    FForms.push_back(commonForm());
    Merge(*FForms.back(), true);
  }
  for (const TRibbonFactory &factory : FFactories) {
    std::unique_ptr<TRibbonTabForm> form = factory();
    if (!form)
      continue;
    // The form is kept after the merge because ReleaseMergedItems looks it up by name to return
    // its toolbars.
    FForms.push_back(std::move(form));
    Merge(*FForms.back(), false);
  }
  // Tags are applied only after all forms are merged, as a tag may name a tab that a later form
  // brings.
  ApplyTags();
  EndUpdate();
}

void TRibbonManager::AssignScreenTips(std::vector<TRibbonItem> &items) {
  for (TRibbonItem &item : items) {
    AssignScreenTips(item.Items);
    // The old tip is cleared first, so an item without a matching tip ends up with none. "ACT_Cut"
    // is looked up as "ST_Cut", and HasScreenTip has to be set beforehand for any tip to be found.
    item.ScreenTip.clear();
    const size_t at = item.Action.find("ACT_");
    if (item.Action.empty() || at == std::string::npos || !HasScreenTip)
      continue;
    std::string tip = item.Action;
    tip.replace(at, 4, "ST_");
    if (HasScreenTip(tip))
      item.ScreenTip = tip;
  }
}

void TRibbonManager::Merge(TRibbonTabForm &form, bool common) {
  TRibbon &ribbon = *FRibbon;
  if (common) {
    ribbon.QuickAccess = std::move(form.QuickAccess);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    form.QuickAccess.clear();
    AssignScreenTips(ribbon.QuickAccess);
  }
  for (TRibbonTabForm::TTab &source : form.Tabs) {
    // The tab is held by index, not by pointer, because inserting a tab can move the others in
    // memory.
    int index = ribbon.TabIndex(source.Caption);
    if (index < 0) {
      TRibbonTab tab;
      tab.Caption = source.Caption;
      tab.Tag = source.Tag;
      // A new tab stays hidden until SelectContext works out which tabs have something to show.
      tab.Visible = false;
      const int count = static_cast<int>(ribbon.Tabs.size());
      // The tag is a position counted from 1 and is honoured only in front of the last tab: with 4
      // tabs, tags 1 to 3 insert at index 0 to 2, while 0, 4 or more append.
      if (source.Tag >= 1 && source.Tag <= count - 1) {
        index = source.Tag - 1;
        ribbon.Tabs.insert(ribbon.Tabs.begin() + index, std::move(tab));
        // ActiveTab is an index, so it moves along when a tab is inserted at or before it; -1, no
        // active tab, stays as it is.
        if (ribbon.ActiveTab >= index)
          ++ribbon.ActiveTab;
      } else {
        index = count;
        ribbon.Tabs.push_back(std::move(tab));
      }
    }
    for (std::unique_ptr<TRibbonToolbar> &toolbar : source.Toolbars) {
      toolbar->Owner = form.Name;
      AssignScreenTips(toolbar->Items);
      // The plain pointer is taken before ownership moves to the ribbon; the toolbar itself stays
      // at its address, so the group's pointer remains valid.
      ribbon.Tabs[static_cast<size_t>(index)].Groups.push_back({toolbar.get(), false});
      ribbon.Toolbars.push_back(std::move(toolbar));
    }
    source.Toolbars.clear();
  }
}

void TRibbonManager::Inform(const std::string &text) {
  if (OnInformation)
    OnInformation(text);
}

void TRibbonManager::ApplyTags() {
  TRibbon &ribbon = *FRibbon;
  // The groups as designed; groups the tags add are not read again.
  std::vector<TRibbonToolbar *> designed;
  for (const TRibbonTab &tab : ribbon.Tabs)
    for (const TRibbonGroup &group : tab.Groups)
      if (group.Toolbar && !group.AddedByManager)
        AddTo(designed, group.Toolbar);

  // Removals wait until the loop has ended, so a removal wins in either order: "Home,-Home" and
  // "-Home,Home" both take a toolbar off Home.
  std::vector<std::pair<std::string, TRibbonToolbar *>> removals;
  const auto addGroup = [](TRibbonTab &tab, TRibbonToolbar *toolbar) {
    // The new group goes before the first one with a lower toolbar tag, or at the end: among tags
    // 9, 5 and 2 a further 5 lands between 5 and 2.
    auto place = std::find_if(tab.Groups.begin(), tab.Groups.end(), [toolbar](const TRibbonGroup &group) {
      return group.Toolbar && group.Toolbar->Tag < toolbar->Tag;
    });
    tab.Groups.insert(place, TRibbonGroup{toolbar, true});
  };

  for (TRibbonToolbar *toolbar : designed) {
    const TToolbarTag tag = ParseToolbarTag(toolbar->OldName);
    AddTo(FAllBars, toolbar);
    if (tag.NoProject)
      AddTo(FNoProjectBars, toolbar);
    for (const std::string &context : tag.Contexts) {
      AddTo(FContextBars, toolbar);
      const std::string key = rtl::LowerCase(context);
      // FContexts is kept sorted by lower-case name. lower_bound gives either the entry or the
      // place to insert it, and ContextBars needs that order for its own search.
      auto it = std::lower_bound(FContexts.begin(), FContexts.end(), key,
                                 [](const auto &entry, const std::string &name) { return entry.first < name; });
      if (it == FContexts.end() || it->first != key)
        it = FContexts.insert(it, {key, {}});
      AddTo(it->second, toolbar);
    }
    if (tag.AllTabs) {
      for (TRibbonTab &tab : ribbon.Tabs)
        if (!TabShows(tab, toolbar))
          addGroup(tab, toolbar);
      continue;
    }
    for (const std::string &entry : tag.Tabs) {
      // SplitList yields no empty entries, so there is always a first character.
      const bool remove = entry.front() == '-';
      const std::string caption = remove ? Trim(entry.substr(1)) : entry;
      TRibbonTab *tab = ribbon.FindTab(caption);
      // An unknown tab, or a removal from a tab that does not show the toolbar, is reported and
      // skipped; the tag's other entries still apply.
      if (!tab || (remove && !TabShows(*tab, toolbar))) {
        Inform(std::string(messages::InvalidRibbonTabHead) + caption + messages::InvalidRibbonTabMiddle +
               toolbar->Caption + messages::InvalidRibbonTabTail);
        continue;
      }
      if (remove)
        removals.emplace_back(tab->Caption, toolbar);
      else if (!TabShows(*tab, toolbar))
        addGroup(*tab, toolbar);
    }
  }
  for (const auto &[caption, toolbar] : removals) {
    // The tab was found when the removal was noted and no tab has been added or removed since, so
    // the lookup succeeds.
    TRibbonTab *tab = ribbon.FindTab(caption);
    auto &groups = tab->Groups;
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [bar = toolbar](const TRibbonGroup &group) { return group.Toolbar == bar; }),
                 groups.end());
  }
}

void TRibbonManager::SelectContext(const std::string &context, const std::string &tabCaption) {
  if (!FRibbon)
    return;
  // Choosing the current context again skips the visibility work but still calls OnUpdateNextView.
  // The comparison is exact, unlike the lookup of the context's bars.
  if (context != FContext) {
    FContext = context;
    BeginUpdate();
    std::vector<TRibbonToolbar *> shown, hidden;
    if (rtl::SameText(context, "NOPROJECT")) {
      shown = FNoProjectBars;
      for (TRibbonToolbar *toolbar : FAllBars)
        if (!Contains(FNoProjectBars, toolbar))
          hidden.push_back(toolbar);
    } else {
      // Null when no tag names the context; then only toolbars bound to no context are shown.
      const std::vector<TRibbonToolbar *> *own = ContextBars(context);
      for (TRibbonToolbar *toolbar : FAllBars) {
        const bool mine = own && Contains(*own, toolbar);
        const bool noProject = Contains(FNoProjectBars, toolbar);
        const bool bound = Contains(FContextBars, toolbar);
        // A toolbar bound to Page shows in Page alone, an unbound one in each project context, and
        // one marked for no project in none of them.
        if (((!bound || mine) && !noProject))
          shown.push_back(toolbar);
        else
          hidden.push_back(toolbar);
      }
    }
    for (TRibbonToolbar *toolbar : shown)
      toolbar->Visible = true;
    for (TRibbonToolbar *toolbar : hidden)
      toolbar->Visible = false;
    TRibbon &ribbon = *FRibbon;
    for (TRibbonTab &tab : ribbon.Tabs) {
      tab.Visible = rtl::SameText(tab.Caption, "Home") ||
                    std::any_of(tab.Groups.begin(), tab.Groups.end(), [](const TRibbonGroup &group) {
                      // Groups added by tags do not count; otherwise a toolbar placed on all tabs
                      // would keep each of them visible.
                      return !group.AddedByManager && group.Toolbar && group.Toolbar->Visible;
                    });
    }
    // A hidden tab cannot stay the active one.
    if (ribbon.ActiveTab >= 0 && !ribbon.Tabs[static_cast<size_t>(ribbon.ActiveTab)].Visible)
      ribbon.ActiveTab = -1;
    // tabCaption is used only when no active tab remains, so a tab that is still visible stays
    // active. An unknown caption leaves -1.
    if (ribbon.ActiveTab < 0)
      ribbon.ActiveTab = ribbon.TabIndex(tabCaption);
    EndUpdate();
  }
  if (OnUpdateNextView)
    OnUpdateNextView();
}

void TRibbonManager::BeginUpdate() { ++FUpdateCount; }

void TRibbonManager::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, which keeps the count from falling below
  // zero.
  if (FUpdateCount == 0)
    return;
  // Only the outermost call announces: when ActivateTab runs inside another batch, its own
  // EndUpdate goes from 2 to 1 and stays silent.
  if (--FUpdateCount == 0 && OnChanged)
    OnChanged();
}

TRibbonToolbar *TRibbonManager::FindBar(const std::string &name) {
  if (!FRibbon)
    return nullptr;
  // Searches the ribbon's toolbars, not the tabs' groups, so one that a tag removed from its tab
  // is still found. Case matters here, unlike with tab captions.
  for (const auto &toolbar : FRibbon->Toolbars)
    if (toolbar->Name == name)
      return toolbar.get();
  return nullptr;
}

TRibbonToolbar *TRibbonManager::FindBarByCaption(const std::string &caption) {
  if (!FRibbon)
    return nullptr;
  for (const auto &toolbar : FRibbon->Toolbars)
    if (toolbar->Caption == caption)
      return toolbar.get();
  return nullptr;
}

bool TRibbonManager::ActivateTab(const std::string &caption) {
  if (!FRibbon)
    return false;
  const int index = FRibbon->TabIndex(caption);
  if (index < 0)
    return false;
  BeginUpdate();
  FRibbon->ActiveTab = index;
  EndUpdate();
  return true;
}

const std::vector<TRibbonToolbar *> *TRibbonManager::ContextBars(const std::string &context) const {
  const std::string key = rtl::LowerCase(context);
  auto it = std::lower_bound(FContexts.begin(), FContexts.end(), key,
                             [](const auto &entry, const std::string &name) { return entry.first < name; });
  if (it == FContexts.end() || it->first != key)
    return nullptr;
  // Points into FContexts and holds only until the contexts are changed or released.
  return &it->second;
}

std::vector<std::string> TRibbonManager::ContextNames() const {
  std::vector<std::string> names;
  for (const auto &entry : FContexts)
    names.push_back(entry.first);
  return names;
}

void TRibbonManager::LoadQuickAccess(foundation::TBRMemIniStream &ini,
                                     const std::function<bool(const std::string &)> &hasAction) {
  if (!FRibbon)
    return;
  BeginUpdate();
  const int count = ini.ReadInteger("QuickBarButtons", "Count", 0);
  // With no stored count, or one of 0, the ribbon keeps the buttons it already has.
  if (count > 0) {
    FRibbon->QuickAccess.clear();
    for (int n = 0; n < count; ++n) {
      const std::string name = ini.ReadString("QuickBarButtons", "Button" + std::to_string(n), "");
      // Gaps are expected: SaveQuickAccess counts all items but writes no line for one without an
      // action. A count of 3 with Button0 and Button2 loads two buttons.
      if (name.empty())
        continue;
      TRibbonItem item;
      item.Name = name;
      // An unknown name still gets its item, but with no action and therefore no screen tip.
      if (hasAction && hasAction(name))
        item.Action = name;
      FRibbon->QuickAccess.push_back(std::move(item));
    }
    AssignScreenTips(FRibbon->QuickAccess);
  }
  FRibbon->QuickAccessAbove = ini.ReadBool("General", "QuickBarPosIsAbove", true);
  FRibbon->ShowTabGroups = ini.ReadBool("General", "ShowTabGroups", true);
  EndUpdate();
}

void TRibbonManager::SaveQuickAccess(foundation::TBRMemIniStream &ini) const {
  if (!FRibbon)
    return;
  ini.WriteBool("General", "QuickBarPosIsAbove", FRibbon->QuickAccessAbove);
  ini.WriteBool("General", "ShowTabGroups", FRibbon->ShowTabGroups);
  // Erased first, so that button lines of a longer earlier list do not remain.
  ini.EraseSection("QuickBarButtons");
  ini.WriteInteger("QuickBarButtons", "Count", static_cast<int32_t>(FRibbon->QuickAccess.size()));
  for (size_t n = 0; n < FRibbon->QuickAccess.size(); ++n) {
    const TRibbonItem &item = FRibbon->QuickAccess[n];
    if (!item.Action.empty())
      ini.WriteString("QuickBarButtons", "Button" + std::to_string(n), item.Action);
  }
}

void TRibbonManager::ReleaseMergedItems() {
  if (!FRibbon)
    return;
  BeginUpdate();
  // The groups and lists that point to toolbars are emptied before the toolbars change hands. The
  // ribbon object itself stays, so BuildRibbon will not build again on this manager.
  FRibbon->QuickAccess.clear();
  FRibbon->Tabs.clear();
  FRibbon->ActiveTab = -1;
  FAllBars.clear();
  FContextBars.clear();
  FNoProjectBars.clear();
  FContexts.clear();
  for (std::unique_ptr<TRibbonToolbar> &toolbar : FRibbon->Toolbars) {
    auto owner = std::find_if(FForms.begin(), FForms.end(),
                              [&toolbar](const auto &form) { return form->Name == toolbar->Owner; });
    // A toolbar whose form is not found stays behind and is destroyed by the clear below.
    if (owner != FForms.end())
      (*owner)->Released.push_back(std::move(toolbar));
  }
  FRibbon->Toolbars.clear();
  EndUpdate();
}

TRibbonManager &RibbonManager() {
  if (!Instance())
    Instance() = std::make_unique<TRibbonManager>();
  return *Instance();
}

// Null before the first RibbonManager call and after FreeRibbonManager, so a caller can check
// without creating a manager.
TRibbonManager *RibbonManagerIfMade() { return Instance().get(); }

void FreeRibbonManager() { Instance().reset(); }

} // namespace bravel::shell
