// The menu family, the popup container and their nodes.
#include "controls/Menus.h"

#include "controls/ColorTexts.h"
#include "controls/ControlImageEffect.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"

#include <algorithm>

namespace bravel::controls {

using namespace component;

namespace {

// Builds, sizes and restyles menus: horizontal bars, drop-down menus, sub-menus, items and
// separators. The four Add commands share AddEntry, which picks the container, creates the entry
// by class name, gives it the style of the menu bar found among its design parents and fits it
// across the flow. Sizes build up from captions: MeasureEntry measures one entry, MeasureMenu adds
// a menu's arrow, padding and border to its button's extent, and a bar sums up the bounds of its
// children. A style applied to a menu bar is handed down to the entries that still bore its old
// style. RegisterMenuClasses has to run before the commands, since they find their classes by name
// in the registry.
const TDFMObjectClass MenuContainerObject = DFMObjectClass<TMenuContainerObject>("TMenuContainerObject");
const TDFMObjectClass MenuItemObject = DFMObjectClass<TMenuItemObject>("TMenuItemObject");
constexpr const char *BarEvents[] = {"OnChange"};

// The first name of base + 1, 2, ... that no component of the owner has.
std::string FreeName(TComponent *owner, const std::string &base) {
  // Counting starts at 1 on each call, so gaps are filled: with Menu1 and Menu3 taken, the result
  // is Menu2. Without an owner nothing can clash and the first name is returned.
  for (int n = 1;; ++n) {
    const std::string name = base + std::to_string(n);
    if (!owner || !owner->FindComponent(name))
      return name;
  }
}

// A drop-down without a button part reads as not auto-sizing, and the setter below then does
// nothing; neither call needs a check by its caller.
bool ButtonPartAutoSize(const TCustomDropDown &drop) { return drop.ButtonPart() && drop.ButtonPart()->AutoSize(); }

void SetButtonPartAutoSize(TCustomDropDown &drop, bool value) {
  if (TBRControl *button = drop.ButtonPart())
    button->SetAutoSize(value);
}

} // namespace

TWebPopupContainer::TWebPopupContainer(TComponent *owner)
    : TWebPopupContainer(owner, {"DropButton", "DropButton", "DropContainer", "DropContainer", "SplitButton",
                                 "SplitButton"}) {}

// The drop-down made its own effect while it was being built; it goes, so
// that the next one is the popup container's.
TWebPopupContainer::TWebPopupContainer(TComponent *owner, const TPartClasses &parts) : TWebDropDown(owner, parts) {
  // While the base constructor runs, a virtual call reaches the base's CreateImageEffect and not
  // the override below, so an effect made then has the wrong type for this class.
  FreeImageEffect();
}

TBRControlImageEffect *TWebPopupContainer::CreateImageEffect() { return new TBRControlImageEffect(this); }

PopupContainer::PopupContainer(TComponent *owner)
    : TWebPopupContainer(owner, {"DropButton", "PopupButton", "DropContainer", "PopupDropContainer", "SplitButton",
                                 "PopupSplitButton"}) {}

TWebSubMenuBar::TWebSubMenuBar(TComponent *owner) : TWebPanel(owner) {
  // Entries are stacked from top to bottom; TWebMenuBar turns this to a horizontal flow in its own
  // constructor, which runs after this one.
  SetLayout(TLayout::lVertFlow);
  SetShrinkOnHide(false);
}

// Inside a drop-down, a click on the bar selects the drop-down first. The bar itself is selected
// once that drop-down is both open and selected, or when the bar's parent is no drop-down at all.
TBRControl *TWebSubMenuBar::ClickSelects(const std::function<bool(const TBRControl *)> &isSelected) {
  auto *drop = dynamic_cast<TCustomDropDown *>(DesignParent());
  if (!drop || (drop->Dropped() && isSelected(drop)))
    return this;
  return drop;
}

// Adds up the children's outer sizes along the flow and takes the largest across it. In a vertical
// bar, items of 80 by 24 and 100 by 24 with a separator 4 high between them and no margins give
// 100 by 52, before borders. Other layouts leave width and height as passed in.
void TWebSubMenuBar::MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) {
  const bool vertical = Layout() == TLayout::lVertFlow;
  if (!vertical && Layout() != TLayout::lHorzFlow)
    return;
  int across = 0, along = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    TBRControl &child = *GetChild(i);
    const TBRMargins &m = *child.Margins();
    const int w = m.Left() + child.TBRControl::Width() + m.Right();
    const int h = m.Top() + child.TBRControl::Height() + m.Bottom();
    // Separators take room along the flow but have no say across it: they are stretched to the
    // bar, so counting them would keep the bar from becoming narrower than it was.
    const bool separator = dynamic_cast<const TWebMenuSeparator *>(&child) != nullptr;
    if (vertical) {
      along += h;
      if (!separator)
        across = std::max(across, w);
    } else {
      along += w;
      if (!separator)
        across = std::max(across, h);
    }
  }
  const int extentWidth = vertical ? across : along, extentHeight = vertical ? along : across;
  // The stand-by size of 120 by 26 pixels is for a bar with no extent either way, such as an empty
  // one. A bar holding just separators has an extent along the flow, so it skips this, and its
  // size across the flow stays as passed in.
  if (extentWidth <= 0 && extentHeight <= 0) {
    if (adjustWidth)
      width = 120;
    if (adjustHeight)
      height = 26;
    return;
  }
  // The border width is kept in units and converted, while the children's extents are pixels
  // already. Each side adds to the size just when its border is switched on.
  const int border = UnitsToPixels(BorderWidth());
  const THTMLBorderSides sides = BorderSides();
  if (adjustWidth && extentWidth > 0)
    width = extentWidth + (sides & bsLeft ? border : 0) + (sides & bsRight ? border : 0);
  if (adjustHeight && extentHeight > 0)
    height = extentHeight + (sides & bsTop ? border : 0) + (sides & bsBottom ? border : 0);
}

TWebMenuBar::TWebMenuBar(TComponent *owner) : TWebSubMenuBar(owner) {
  // This has to follow the base constructor, which sets the vertical flow.
  SetLayout(TLayout::lHorzFlow);
  SetAutoSize(true);
}

void TWebMenuBar::InitializeInserted() {
  // Empty, it takes the empty bar's size; then the menu fills its height.
  AdjustAutoSize();
  // AddMenu derives the new menu's height from the bar's present height, so the bar must have been
  // sized before. The call after it fits the bar to the menu it now holds.
  AddMenu(*this);
  AdjustAutoSize();
}

namespace {

// The style part of a control's style reference (after its first ".").
std::string OwnStyleName(const TBRControl &control) {
  // Without themed properties the result is empty. A name without a dot is returned whole, and
  // just the first dot splits: "A.B.C" gives "B.C".
  const TWebControlThemedProperties *themed = control.FindThemedProperties();
  if (!themed)
    return {};
  const std::string style = themed->GetStyleName();
  const size_t dot = style.find('.');
  return dot == std::string::npos ? style : style.substr(dot + 1);
}

// Sub-menu bars count as entries too, and so do menu bars, which derive from them.
bool IsMenuEntry(const TBRControl &control) {
  return dynamic_cast<const TWebMenu *>(&control) || dynamic_cast<const TWebSubMenu *>(&control) ||
         dynamic_cast<const TWebMenuItem *>(&control) || dynamic_cast<const TWebSubMenuBar *>(&control) ||
         dynamic_cast<const TWebMenuSeparator *>(&control);
}

// Depth first: each entry of the old style that can use the new one takes
// it; a container's layout is refreshed once its children are handled.
void PassStyleOn(TBRControl &control, const std::string &oldName, const std::string &newName, bool applying,
                 bool restoreBounds) {
  TControlList *list = ChildListOf(&control);
  if (!list)
    return;
  // The loop runs over a copy of the child list, so a change to the list while a style is applied
  // cannot upset the iteration.
  for (TBRControl *child : std::vector<TBRControl *>(list->Children())) {
    // An entry whose style differs from the bar's old one was styled on its own and keeps that
    // style. Composite parts are passed over here, yet the walk still goes down through them,
    // which is how it reaches the entries inside a drop-down.
    if (IsMenuEntry(*child) && !child->IsCompositePart() && OwnStyleName(*child) == oldName &&
        child->HasNamedStyle(newName)) {
      child->ApplyStyle(newName, {}, applying, restoreBounds);
      child->Invalidate();
    }
    PassStyleOn(*child, oldName, newName, applying, restoreBounds);
  }
  // The layout is requested last because the new style may have changed the children's sizes.
  if (auto *container = dynamic_cast<TBRContainer *>(&control))
    container->RequestLayout();
}

} // namespace

bool TWebMenuBar::ApplyStyle(const std::string &styleName, const std::string &state, bool applying,
                             bool restoreBounds) {
  // The old name must be read before the base call, which may replace it; PassStyleOn needs it to
  // tell which entries followed the bar.
  const std::string oldName = OwnStyleName(*this);
  const bool found = TWebSubMenuBar::ApplyStyle(styleName, state, applying, restoreBounds);
  // Applying a single state, or any style while loading, concerns the bar alone; the entries keep
  // the styles they have.
  if (!state.empty() || Loading())
    return found;
  // Cut in the same way as OwnStyleName, so that the two names can be compared: "MenuBar.Dark" and
  // "Dark" both give "Dark". With an unchanged name the entries are not touched.
  const size_t dot = styleName.find('.');
  const std::string newName = dot == std::string::npos ? styleName : styleName.substr(dot + 1);
  if (newName != oldName)
    PassStyleOn(*this, oldName, newName, applying, restoreBounds);
  return found;
}

TWebMenuBar *FindMenuBar(const TBRControl &control) {
  // The search starts at the control itself, so a menu bar finds itself. It ends without a result
  // at the first design parent that is no TBRControl.
  for (const TBRControl *at = &control; at; at = dynamic_cast<const TBRControl *>(at->DesignParent()))
    if (const auto *bar = dynamic_cast<const TWebMenuBar *>(at))
      return const_cast<TWebMenuBar *>(bar);
  return nullptr;
}

// Empty outside a menu bar, in which case AddEntry leaves the new entry with its default style.
std::string GetMenuStyleName(const TBRControl &control) {
  const TWebMenuBar *bar = FindMenuBar(control);
  return bar ? OwnStyleName(*bar) : std::string();
}

namespace {

// The common step of the four commands.
TBRControl *AddEntry(TBRControl &control, const std::string &className) {
  // Given a drop-down, the entry goes into its popup part; any other control takes the entry
  // itself. A target that is missing or is no container gives null before anything is created, and
  // the Add commands pass that null on.
  auto *drop = dynamic_cast<TWebDropDown *>(&control);
  TBRControl *target = drop ? drop->PopupPart() : &control;
  auto *container = target ? dynamic_cast<TBRContainer *>(target) : nullptr;
  if (!container)
    return nullptr;
  if (drop) {
    // The drop-down is opened so that the entry added to its popup can be seen.
    drop->Invalidate();
    drop->SetDropped(true);
  }
  // The owner and the parent differ: the entry belongs to the same owner as the control, which is
  // also where its name must be free, but it is placed inside the target.
  TComponent *owner = control.Owner();
  auto *entry = dynamic_cast<TBRControl *>(TClassRegistry::Instance().FindClass(className)->Create(owner));
  entry->SetName(FreeName(owner, className));
  if (const std::string style = GetMenuStyleName(control); !style.empty())
    entry->ApplyStyleRecursive(style, false);
  entry->SetParentControl(target);
  entry->SetCaption(className == "MenuItem" ? "Menu Item" : className == "SubMenu" ? "Sub Menu" : className);
  // Pixels: the target's inner extent less its border on the bordered sides.
  const int border = UnitsToPixels(target->BorderWidth());
  const THTMLBorderSides sides = target->BorderSides();
  const auto bordered = [&](THTMLBorderSides side) { return sides & side ? border : 0; };
  TBRMargins &margins = *entry->Margins();
  // The entry fills the target across the flow and keeps its own extent along it. In a horizontal
  // bar 26 pixels high, with borders of 1 pixel at top and bottom and margins of 2, the entry
  // becomes 20 pixels high.
  if (container->Layout() == TLayout::lHorzFlow) {
    entry->SetBounds(entry->TBRControl::Left(), entry->TBRControl::Top(), entry->TBRControl::Width(),
                     target->TBRControl::Height() - bordered(bsTop) - bordered(bsBottom) - margins.Top() -
                         margins.Bottom());
    entry->SetVerticalPlacement(TVerticalPlacement::vpJustify);
  } else if (container->Layout() == TLayout::lVertFlow) {
    entry->SetBounds(entry->TBRControl::Left(), entry->TBRControl::Top(),
                     target->TBRControl::Width() - bordered(bsLeft) - bordered(bsRight) - margins.Left() -
                         margins.Right(),
                     entry->TBRControl::Height());
    entry->SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  }
  return entry;
}

bool HorizontalFlow(const TBRControl *control) {
  // A null control is allowed: the cast yields null and the answer is false.
  const auto *container = dynamic_cast<const TBRContainer *>(control);
  return container && container->Layout() == TLayout::lHorzFlow;
}

} // namespace

TBRControl *AddMenu(TBRControl &control) {
  auto *menu = dynamic_cast<TWebMenu *>(AddEntry(control, "Menu"));
  if (!menu)
    return nullptr;
  auto *parent = dynamic_cast<TBRControl *>(menu->DesignParent());
  // In a horizontal bar the menu's button sizes to its caption as the bar does.
  if (HorizontalFlow(parent))
    menu->SetButtonAutoSize(parent->AutoSize());
  // The popup bar takes over the parent's auto-sizing as well, whichever way the parent flows.
  if (TBRControl *bar = menu->PopupPart(); bar && parent)
    bar->SetAutoSize(parent->AutoSize());
  return menu;
}

TBRControl *AddSubMenu(TBRControl &control) {
  auto *sub = dynamic_cast<TWebSubMenu *>(AddEntry(control, "SubMenu"));
  if (!sub)
    return nullptr;
  // A sub-menu opens beside its entry, so that the list holding that entry is not covered. Unlike
  // AddMenu, the button's own auto-sizing is left as it is.
  sub->SetPopupPosition(TPopupPosition::ppRight);
  auto *parent = dynamic_cast<TBRControl *>(sub->DesignParent());
  if (TBRControl *bar = sub->PopupPart(); bar && parent)
    bar->SetAutoSize(parent->AutoSize());
  return sub;
}

TBRControl *AddMenuItem(TBRControl &control) { return AddEntry(control, "MenuItem"); }

TBRControl *AddSeparator(TBRControl &control) {
  TBRControl *separator = AddEntry(control, "MenuSeparator");
  if (!separator)
    return nullptr;
  auto *parent = dynamic_cast<TBRContainer *>(separator->DesignParent());
  // AddEntry has already stretched the separator across the flow, so just the extent along it is
  // set here, to 4 pixels. One border side draws the line: the left one between entries placed
  // side by side, the top one between stacked entries.
  if (parent && parent->Layout() == TLayout::lHorzFlow) {
    separator->SetBorderSides(bsLeft);
    separator->SetBounds(separator->TBRControl::Left(), separator->TBRControl::Top(), 4,
                         separator->TBRControl::Height());
  } else if (parent && parent->Layout() == TLayout::lVertFlow) {
    separator->SetBorderSides(bsTop);
    separator->SetBounds(separator->TBRControl::Left(), separator->TBRControl::Top(),
                         separator->TBRControl::Width(), 4);
  }
  return separator;
}

TWebMenu::TWebMenu(TComponent *owner)
    : TWebDropDown(owner, {"SubMenuButton", "Button", "SubMenuBar", "Bar", "SplitMenuButton", "SplitButton"}) {
  // SetHeight takes units, hence the conversion, whereas SetBounds elsewhere in this code is given
  // pixels.
  SetHeight(PixelsToUnits(24));
}

// A menu's auto-sizing is that of its button part; registration publishes this pair as the menu's
// AutoSize property.
bool TWebMenu::ButtonAutoSize() const { return ButtonPartAutoSize(*this); }
void TWebMenu::SetButtonAutoSize(bool value) { SetButtonPartAutoSize(*this, value); }

TWebSubMenu::TWebSubMenu(TComponent *owner)
    : TWebPopupContainer(owner, {"SubMenuButton", "SubMenuButton", "SubMenuBar", "SubMenuBar", "SplitMenuButton",
                                 "SplitMenuButton"}) {
  SetHeight(PixelsToUnits(24));
}

bool TWebSubMenu::ButtonAutoSize() const { return ButtonPartAutoSize(*this); }
void TWebSubMenu::SetButtonAutoSize(bool value) { SetButtonPartAutoSize(*this, value); }

namespace {

// The extent of a menu entry's caption and icon (pixels); nothing without a
// text measure.
void MeasureEntry(const TWebButton &entry, bool adjustWidth, bool adjustHeight, int &width, int &height) {
  // Without a text measure, width and height keep the values the caller passed in, so callers must
  // set them beforehand.
  TTextMeasure *measure = GetTextMeasure();
  if (!measure)
    return;
  const TPoint text = measure->Measure(*entry.Font(), entry.Caption());
  const TBRPadding &padding = *entry.Padding();
  const TIconOffsets icon = entry.IconOffsets();
  // A border style of none counts as no border, whatever width is set.
  const int border = entry.BorderStyle() == THTMLBorderStyle::bsNone ? 0 : UnitsToPixels(entry.BorderWidth());
  const THTMLBorderSides sides = entry.BorderSides();
  const auto bordered = [&](THTMLBorderSides side) { return sides & side ? border : 0; };
  // A caption 50 pixels wide with a padding of 2 on both sides, no icon and no border gives 54. An
  // extent that was not asked for is left untouched.
  if (adjustWidth)
    width = text.X + padding.Left() + padding.Right() + icon.Left + icon.Right + bordered(bsLeft) + bordered(bsRight);
  if (adjustHeight)
    height = text.Y + padding.Top() + padding.Bottom() + icon.Top + icon.Bottom + bordered(bsTop) + bordered(bsBottom);
}

} // namespace

TWebMenuItem::TWebMenuItem(TComponent *owner) : TWebButton(owner) { SetHeight(PixelsToUnits(24)); }

void TWebMenuItem::MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) {
  MeasureEntry(*this, adjustWidth, adjustHeight, width, height);
}

void TWebMenuItem::IconChanged() {
  // The icon's offsets are part of the measured extent, so an auto-sizing item is measured again.
  // An item of fixed size keeps its bounds and has its parent lay out again, though not while
  // loading.
  if (AutoSize()) {
    AdjustAutoSize();
    return;
  }
  if (Loading())
    return;
  if (auto *parent = dynamic_cast<TBRContainer *>(DesignParent()))
    parent->RequestLayout();
}

void TWebMenuItem::SetDefaultThemedValues() {
  // The base defaults come first, as the lines below replace some of them. With no border,
  // MeasureEntry adds just the padding and any icon room to the caption.
  TWebButton::SetDefaultThemedValues();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(int(clNone));
  Padding()->SetLeft(2);
  Padding()->SetRight(2);
}

TWebMenuSeparator::TWebMenuSeparator(TComponent *owner) : TWebRectangle(owner) {
  SetWidth(PixelsToUnits(4));
  SetHeight(PixelsToUnits(4));
}

void TWebMenuSeparator::SetDefaultThemedValues() {
  TWebRectangle::SetDefaultThemedValues();
  SetColor(int(clNone));
  SetBorderWidth(PixelsToUnits(1));
  // The top side suits a separator between stacked entries; AddSeparator changes it to the left
  // side in a horizontal bar.
  SetBorderSides(bsTop);
}

namespace {

// A menu's or sub-menu's extent (pixels): its button's as an item's, the
// arrow's room when the split button shows, its own padding and border.
// Nothing without a text measure or a button.
void MeasureMenu(const TWebDropDown &menu, bool adjustWidth, bool adjustHeight, int &width, int &height) {
  // The button is measured by its caption and not by its present bounds, which the menu itself
  // sets when it places its parts.
  const auto *button = dynamic_cast<const TWebButton *>(menu.ButtonPart());
  if (!button || !GetTextMeasure())
    return;
  // These start at zero because MeasureEntry fills in just the extents asked for; the other one
  // stays zero and is not used below.
  int buttonWidth = 0, buttonHeight = 0;
  MeasureEntry(*button, adjustWidth, adjustHeight, buttonWidth, buttonHeight);
  int arrow = 0, splitHeight = 0;
  // The arrow widens the menu but does not raise it; the split button's height is fetched and left
  // out of the sum. A button of 54 pixels and an arrow of 12 make 66, before the menu's own
  // padding and border.
  if (menu.ShowsSplitButton())
    menu.GetSplitButtonSize(true, arrow, splitHeight);
  const TBRPadding &padding = *menu.Padding();
  const int border = menu.BorderStyle() == THTMLBorderStyle::bsNone ? 0 : UnitsToPixels(menu.BorderWidth());
  const THTMLBorderSides sides = menu.BorderSides();
  const auto bordered = [&](THTMLBorderSides side) { return sides & side ? border : 0; };
  if (adjustWidth)
    width = buttonWidth + arrow + padding.Left() + padding.Right() + bordered(bsLeft) + bordered(bsRight);
  if (adjustHeight)
    height = buttonHeight + padding.Top() + padding.Bottom() + bordered(bsTop) + bordered(bsBottom);
}

// With its button auto-sizing, the menu's size follows its extent.
void AdjustMenu(TWebDropDown &menu, bool autoSize, int &width, int &height) {
  // Both extents are replaced, whatever the caller had proposed. If nothing can be measured, the
  // proposed values stand.
  if (autoSize && !menu.IsPreview())
    menu.MeasureAutoSize(true, true, width, height);
}

// The menu sized again after its button changed bounds by itself (not
// while the menu places its parts).
void ResizeMenu(TWebDropDown &menu, bool autoSize, const TBRControl &child) {
  // Placing the parts changes the button's bounds too and would lead back here, so changes made
  // during that step are ignored. Changes of children other than the button have no effect on the
  // menu's size.
  if (&child != menu.ButtonPart() || !autoSize || menu.Loading() || menu.ArrangingParts() || menu.IsPreview())
    return;
  // The present size is the starting point, so it is kept if AdjustSize finds nothing to measure.
  int width = menu.TBRControl::Width(), height = menu.TBRControl::Height();
  menu.AdjustSize(width, height);
  menu.SetBounds(menu.TBRControl::Left(), menu.TBRControl::Top(), width, height);
}

} // namespace

void TWebMenu::MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) {
  MeasureMenu(*this, adjustWidth, adjustHeight, width, height);
}
void TWebMenu::AdjustSize(int &width, int &height) {
  // The base adjusts first, so that with an auto-sizing button the measured extent has the last
  // word.
  TWebDropDown::AdjustSize(width, height);
  AdjustMenu(*this, ButtonAutoSize(), width, height);
}
void TWebMenu::ChildChanged(TBRControl &child) {
  // ButtonAutoSize looks up the button part, which must not be relied on while the menu is being
  // destroyed. The base hears of the change in either case.
  if (!FDestroying)
    ResizeMenu(*this, ButtonAutoSize(), child);
  TWebDropDown::ChildChanged(child);
}

void TWebSubMenu::MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) {
  MeasureMenu(*this, adjustWidth, adjustHeight, width, height);
}
// Works as in TWebMenu, but has to go through TWebPopupContainer, its direct base; the shared
// helpers take the common TWebDropDown.
void TWebSubMenu::AdjustSize(int &width, int &height) {
  TWebPopupContainer::AdjustSize(width, height);
  AdjustMenu(*this, ButtonAutoSize(), width, height);
}
void TWebSubMenu::ChildChanged(TBRControl &child) {
  if (!FDestroying)
    ResizeMenu(*this, ButtonAutoSize(), child);
  TWebPopupContainer::ChildChanged(child);
}

void SubMenuButton::MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) {
  // Measured exactly like a menu item, which lets MeasureMenu use the same helper for the button
  // of a menu.
  MeasureEntry(*this, adjustWidth, adjustHeight, width, height);
}

std::vector<std::string> SubMenuButton::GetRuntimeStates() const {
  std::vector<std::string> states = TWebDropButton::GetRuntimeStates();
  // The empty state name is put in front just when the base list lacks it, so it cannot appear
  // twice. A base list of "Hover" alone becomes the empty name, "Hover", "Dropped".
  if (std::find(states.begin(), states.end(), std::string()) == states.end())
    states.insert(states.begin(), std::string());
  states.push_back("Dropped");
  return states;
}

std::vector<std::string> SplitMenuButton::GetRuntimeStates() const {
  std::vector<std::string> states = TWebSplitButton::GetRuntimeStates();
  // Just the open state is added; the base list is otherwise kept as it is.
  states.push_back("Dropped");
  return states;
}

void SubMenuButton::SetDefaultThemedValues() {
  TWebDropButton::SetDefaultThemedValues();
  // The same side padding as a menu item's, so equal captions in the same font get equal room.
  Padding()->SetLeft(2);
  Padding()->SetRight(2);
}

void TMenuContainerObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The three values form one setup line, and their order here is the order in which they are
  // written.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "CanGrow", "Yes"), AttributeOr(*this, "CanShrink", "True"),
                                          AttributeOr(*this, "Layout", "lAbsolute")}));
}

void RegisterMenuClasses() {
  // The drop-down and simple control classes must be there first, because the registrations below
  // look up their base classes by name.
  RegisterDropDownClasses();
  RegisterSimpleControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // This one name stands for the whole block: it is registered inside, so a repeated call skips
  // all of it.
  if (!registry.FindClass("MenuBar")) {
    // The T classes are registered without a factory and serve as bases that carry the published
    // properties. The concrete class registered after each one has the factory, and those are the
    // names AddEntry creates from.
    TClassInfo &popup = registry.Register<TWebPopupContainer>("TWebPopupContainer", registry.FindClass("TWebDropDown"),
                                                              nullptr);
    registry.Register<PopupContainer>("PopupContainer", &popup, ControlFactory<PopupContainer>());

    TClassInfo &subBar = registry.Register<TWebSubMenuBar>("TWebSubMenuBar", registry.FindClass("TWebPanel"), nullptr);
    AddProperty(subBar, "AutoSize", TPropertyKind::pkBoolean, &TBRControl::AutoSize, &TBRControl::SetAutoSize);
    PublishEvents<TWebSubMenuBar>(subBar, BarEvents);
    registry.Register<SubMenuBar>("SubMenuBar", &subBar, ControlFactory<SubMenuBar>());
    TClassInfo &bar = registry.Register<TWebMenuBar>("TWebMenuBar", &subBar, nullptr);
    registry.Register<MenuBar>("MenuBar", &bar, ControlFactory<MenuBar>());

    registry.Register<SubMenuButton>("SubMenuButton", registry.FindClass("TWebDropButton"),
                                     ControlFactory<SubMenuButton>());
    registry.Register<SplitMenuButton>("SplitMenuButton", registry.FindClass("TWebSplitButton"),
                                       ControlFactory<SplitMenuButton>());

    TClassInfo &menu = registry.Register<TWebMenu>("TWebMenu", registry.FindClass("TWebDropDown"), nullptr);
    // AutoSize here goes to the button part, while for bars and items it is the control's own
    // setting.
    AddProperty(menu, "AutoSize", TPropertyKind::pkBoolean, &TWebMenu::ButtonAutoSize, &TWebMenu::SetButtonAutoSize);
    registry.Register<Menu>("Menu", &menu, ControlFactory<Menu>());
    TClassInfo &subMenu = registry.Register<TWebSubMenu>("TWebSubMenu", &popup, nullptr);
    AddProperty(subMenu, "AutoSize", TPropertyKind::pkBoolean, &TWebSubMenu::ButtonAutoSize,
                &TWebSubMenu::SetButtonAutoSize);
    registry.Register<SubMenu>("SubMenu", &subMenu, ControlFactory<SubMenu>());

    TClassInfo &item = registry.Register<TWebMenuItem>("TWebMenuItem", registry.FindClass("TWebButton"), nullptr);
    AddProperty(item, "AutoSize", TPropertyKind::pkBoolean, &TBRControl::AutoSize, &TBRControl::SetAutoSize);
    registry.Register<MenuItem>("MenuItem", &item, ControlFactory<MenuItem>());
    TClassInfo &separator =
        registry.Register<TWebMenuSeparator>("TWebMenuSeparator", registry.FindClass("TWebRectangle"), nullptr);
    registry.Register<MenuSeparator>("MenuSeparator", &separator, ControlFactory<MenuSeparator>());
  }
  TWebControlFactory &factory = WebControlFactory();
  // The drop-downs' and the parts' nodes are those of the classes they
  // derive from.
  const auto nodeOf = [&](const char *name) -> const TDFMObjectClass * {
    const TClassInfo *cls = registry.FindClass(name);
    const TWebControlInfo *info = cls ? factory.FindByClass(*cls) : nullptr;
    return info ? info->EmitterClass : nullptr;
  };
  // The bars inside drop-downs and the drop-downs' parts are not listed in
  // the style manager.
  const struct {
    const char *Name;
    const TDFMObjectClass *Node;
    bool Listed;
  } entries[] = {{"PopupContainer", nodeOf("DropDown"), true},      {"MenuBar", &MenuContainerObject, true},
                 {"SubMenuBar", &MenuContainerObject, false},       {"Menu", nodeOf("DropDown"), true},
                 {"SubMenu", nodeOf("DropDown"), true},             {"SubMenuButton", nodeOf("DropButton"), false},
                 {"SplitMenuButton", nodeOf("SplitButton"), false}, {"MenuItem", &MenuItemObject, true},
                 {"MenuSeparator", nodeOf("Rectangle"), true}};
  // This part lies outside the check above, so each class is tested by itself; one already known
  // to the factory is not registered again.
  for (const auto &entry : entries)
    if (const TClassInfo *cls = registry.FindClass(entry.Name); cls && !factory.FindByClass(*cls))
      factory.RegisterControl(*cls, entry.Node, entry.Listed, false, dkForms);
  HideProperties("PopupContainer", {"Floating"});
  HideProperties("MenuItem", {"Default", "Down", "GroupIndex"});
  // The bars' constructor switches ShrinkOnHide off, and the property is hidden so that it is not
  // offered for editing.
  for (const char *bar : {"TWebSubMenuBar", "SubMenuBar", "MenuBar"})
    HideProperties(bar, {"ShrinkOnHide"});
}

} // namespace bravel::controls
