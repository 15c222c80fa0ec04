// The menu family (run-time classes MenuBar, SubMenuBar, Menu, SubMenu,
// MenuItem, MenuSeparator and the menus' button parts) and the drop-down
// the developer fills freely (PopupContainer), with their nodes.
#pragma once

#include "controls/Button.h"
#include "controls/DropDown.h"
#include "controls/Panel.h"
#include "controls/SimpleControls.h"

namespace bravel::controls {

// A drop-down whose drop container the developer fills. Main thread.
class TWebPopupContainer : public TWebDropDown {
public:
  explicit TWebPopupContainer(component::TComponent *owner);
  // The plain control effect, not the drop-down's joint outline; the drop
  // container's rectangle is not widened by the control's border.
  TBRControlImageEffect *CreateImageEffect() override;
  bool DropRectIncludesBorder() const override { return false; }

protected:
  TWebPopupContainer(component::TComponent *owner, const TPartClasses &parts);
};

// The vertical bar of a menu's or sub-menu's entries (its drop container);
// a menu bar is a horizontal one.
class TWebSubMenuBar : public TWebPanel {
public:
  explicit TWebSubMenuBar(component::TComponent *owner);
  bool CanBeSplit() const override { return false; }
  // A flowing bar that auto-sizes takes its entries' extent (pixels): in a
  // vertical bar the widest entry that is no separator and the entries'
  // heights one below the other, in a horizontal one the widths side by
  // side and the highest entry that is no separator, margins included,
  // plus the border; an empty bar is 120 by 26 pixels.
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;
  // The bar of a drop-down: a click selects the drop-down, unless it is
  // dropped down and already selected.
  TBRControl *ClickSelects(const std::function<bool(const TBRControl *)> &isSelected) override;
};

class TWebMenuBar : public TWebSubMenuBar {
public:
  explicit TWebMenuBar(component::TComponent *owner);
  // A bar the designer has just placed gets its first menu.
  void InitializeInserted();
  // Given a style by name, the bar passes it on to every entry at any depth
  // that is no part, still shows the bar's old style and can use the new
  // one; entries styled otherwise keep their style.
  bool ApplyStyle(const std::string &styleName, const std::string &state, bool applying,
                  bool restoreBounds = false) override;
};

// A drop-down entry of a menu bar.
class TWebMenu : public TWebDropDown {
public:
  explicit TWebMenu(component::TComponent *owner);
  // The AutoSize of the button part.
  bool ButtonAutoSize() const;
  void SetButtonAutoSize(bool value);
  // With its button auto-sizing, the menu takes its button's extent (as a
  // menu item's), the arrow's room when the split button shows (its
  // padding and 16 pixels), its own padding and its border (pixels).
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;
  void AdjustSize(int &width, int &height) override;
  // A button part that changes its bounds (its caption grew) sizes the
  // menu again before the container's own handling.
  void ChildChanged(TBRControl &child) override;
};

// A drop-down entry inside a bar.
class TWebSubMenu : public TWebPopupContainer {
public:
  explicit TWebSubMenu(component::TComponent *owner);
  bool ButtonAutoSize() const;
  void SetButtonAutoSize(bool value);
  // As a menu's.
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;
  void AdjustSize(int &width, int &height) override;
  void ChildChanged(TBRControl &child) override;
};

class TWebMenuItem : public TWebButton {
public:
  explicit TWebMenuItem(component::TComponent *owner);
  TAlignment GetDefaultAlignment() const override { return TAlignment::taLeftJustify; }
  void SetDefaultThemedValues() override;
  // An auto-sizing item takes its caption's extent in its font (pixels),
  // its padding, the room of an icon beside, above or below the caption,
  // and its border on the bordered sides.
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;
  // An icon beside, above or below the caption changes the item's extent:
  // an auto-sizing item sizes again, another has its parent laid out again.
  void IconChanged() override;
};

class TWebMenuSeparator : public TWebRectangle {
public:
  explicit TWebMenuSeparator(component::TComponent *owner);
  void SetDefaultThemedValues() override;
};

// The run-time classes add nothing.
class PopupContainer : public TWebPopupContainer {
public:
  explicit PopupContainer(component::TComponent *owner);
};
class SubMenuBar : public TWebSubMenuBar {
public:
  using TWebSubMenuBar::TWebSubMenuBar;
};
class MenuBar : public TWebMenuBar {
public:
  using TWebMenuBar::TWebMenuBar;
};
class Menu : public TWebMenu {
public:
  using TWebMenu::TWebMenu;
};
class SubMenu : public TWebSubMenu {
public:
  using TWebSubMenu::TWebSubMenu;
};
class MenuItem : public TWebMenuItem {
public:
  using TWebMenuItem::TWebMenuItem;
};
class MenuSeparator : public TWebMenuSeparator {
public:
  using TWebMenuSeparator::TWebMenuSeparator;
};
// The button and the split-button parts of a menu or sub-menu; they show
// their owner's state, and have a button's states and "Dropped".
class SubMenuButton : public TWebDropButton {
public:
  using TWebDropButton::TWebDropButton;
  bool FollowsOwnerState() const override { return true; }
  TAlignment GetDefaultAlignment() const override { return TAlignment::taLeftJustify; }
  // The normal state (empty name) first.
  std::vector<std::string> GetRuntimeStates() const override;
  void SetDefaultThemedValues() override;
  // Auto-sizing, it takes its caption's and icon's extent as a menu item.
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;
};
class SplitMenuButton : public TWebSplitButton {
public:
  using TWebSplitButton::TWebSplitButton;
  bool FollowsOwnerState() const override { return true; }
  std::vector<std::string> GetRuntimeStates() const override;
};

// A menu bar's or sub-menu bar's node: Name.Setup<Class>Attrs(CanGrow,
// CanShrink,Layout).
class TMenuContainerObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
// A menu item writes no setup line (a button's would set Default, Down and
// GroupIndex).
class TMenuItemObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &, std::string_view) const override {}
};

// The designer's "New Menu", "New SubMenu", "New MenuItem" and "New
// Separator": an entry of that run-time class made in the control's drop
// container (a drop-down, which drops down to show it) or in the control
// itself, in the style of the menu bar around it, captioned "Menu
// Item", "Sub Menu" or its class name, sized to a
// flowing bar (the bar's inner height in a horizontal one, its inner width
// in a vertical one, less the entry's margins, justified). Nil when the
// control takes no entry.
TBRControl *AddMenu(TBRControl &control);
TBRControl *AddSubMenu(TBRControl &control);
TBRControl *AddMenuItem(TBRControl &control);
TBRControl *AddSeparator(TBRControl &control);

// The nearest menu bar enclosing the control (walking its design parents
// while they are controls), nullptr when none.
TWebMenuBar *FindMenuBar(const TBRControl &control);
// The style name of that menu bar without everything up to its first ".";
// empty without a menu bar.
std::string GetMenuStyleName(const TBRControl &control);

// Registers the menu family and the popup container. Part of start-up;
// repeating it does nothing.
void RegisterMenuClasses();

} // namespace bravel::controls
