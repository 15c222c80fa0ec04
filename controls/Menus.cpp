// The menu family, the popup container and their nodes.
#include "controls/Menus.h"

#include "controls/ColorTexts.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"

namespace bravel::controls {

using namespace component;

namespace {

const TDFMObjectClass MenuContainerObject = DFMObjectClass<TMenuContainerObject>("TMenuContainerObject");
const TDFMObjectClass MenuItemObject = DFMObjectClass<TMenuItemObject>("TMenuItemObject");
constexpr const char *BarEvents[] = {"OnChange"};

// The first name of base + 1, 2, ... that no component of the owner has.
std::string FreeName(TComponent *owner, const std::string &base) {
  for (int n = 1;; ++n) {
    const std::string name = base + std::to_string(n);
    if (!owner || !owner->FindComponent(name))
      return name;
  }
}

bool ButtonPartAutoSize(const TCustomDropDown &drop) { return drop.ButtonPart() && drop.ButtonPart()->AutoSize(); }

void SetButtonPartAutoSize(TCustomDropDown &drop, bool value) {
  if (TBRControl *button = drop.ButtonPart())
    button->SetAutoSize(value);
}

} // namespace

TWebPopupContainer::TWebPopupContainer(TComponent *owner)
    : TWebPopupContainer(owner, {"DropButton", "DropButton", "DropContainer", "DropContainer", "SplitButton",
                                 "SplitButton"}) {}

TWebPopupContainer::TWebPopupContainer(TComponent *owner, const TPartClasses &parts) : TWebDropDown(owner, parts) {}

PopupContainer::PopupContainer(TComponent *owner)
    : TWebPopupContainer(owner, {"DropButton", "PopupButton", "DropContainer", "PopupDropContainer", "SplitButton",
                                 "PopupSplitButton"}) {}

TWebSubMenuBar::TWebSubMenuBar(TComponent *owner) : TWebPanel(owner) {
  SetLayout(TLayout::lVertFlow);
  SetShrinkOnHide(false);
}

TWebMenuBar::TWebMenuBar(TComponent *owner) : TWebSubMenuBar(owner) {
  SetLayout(TLayout::lHorzFlow);
  SetAutoSize(true);
}

void TWebMenuBar::InitializeInserted() {
  TComponent *owner = Owner();
  auto *menu = dynamic_cast<TWebMenu *>(TClassRegistry::Instance().FindClass("Menu")->Create(owner));
  menu->SetName(FreeName(owner, "Menu"));
  menu->SetParentControl(this);
  menu->SetCaption("Menu");
  // In a horizontal bar the menu's button sizes to its caption.
  menu->SetButtonAutoSize(AutoSize());
  if (TBRControl *bar = menu->PopupPart())
    bar->SetAutoSize(AutoSize());
}

TWebMenu::TWebMenu(TComponent *owner)
    : TWebDropDown(owner, {"SubMenuButton", "Button", "SubMenuBar", "Bar", "SplitMenuButton", "SplitButton"}) {
  SetHeight(PixelsToUnits(24));
}

bool TWebMenu::ButtonAutoSize() const { return ButtonPartAutoSize(*this); }
void TWebMenu::SetButtonAutoSize(bool value) { SetButtonPartAutoSize(*this, value); }

TWebSubMenu::TWebSubMenu(TComponent *owner)
    : TWebPopupContainer(owner, {"SubMenuButton", "SubMenuButton", "SubMenuBar", "SubMenuBar", "SplitMenuButton",
                                 "SplitMenuButton"}) {
  SetHeight(PixelsToUnits(24));
}

bool TWebSubMenu::ButtonAutoSize() const { return ButtonPartAutoSize(*this); }
void TWebSubMenu::SetButtonAutoSize(bool value) { SetButtonPartAutoSize(*this, value); }

TWebMenuItem::TWebMenuItem(TComponent *owner) : TWebButton(owner) { SetHeight(PixelsToUnits(24)); }

void TWebMenuItem::SetDefaultThemedValues() {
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
  SetBorderSides(bsTop);
}

void SubMenuButton::SetDefaultThemedValues() {
  TWebDropButton::SetDefaultThemedValues();
  Padding()->SetLeft(2);
  Padding()->SetRight(2);
}

void TMenuContainerObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "CanGrow", "Yes"), AttributeOr(*this, "CanShrink", "True"),
                                          AttributeOr(*this, "Layout", "lAbsolute")}));
}

void RegisterMenuClasses() {
  RegisterDropDownClasses();
  RegisterSimpleControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (!registry.FindClass("MenuBar")) {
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
  const std::pair<const char *, const TDFMObjectClass *> entries[] = {
      {"PopupContainer", nodeOf("DropDown")},  {"SubMenuBar", &MenuContainerObject},
      {"MenuBar", &MenuContainerObject},       {"Menu", nodeOf("DropDown")},
      {"SubMenu", nodeOf("DropDown")},         {"MenuItem", &MenuItemObject},
      {"MenuSeparator", nodeOf("Rectangle")},  {"SubMenuButton", nodeOf("DropButton")},
      {"SplitMenuButton", nodeOf("SplitButton")}};
  for (const auto &[name, node] : entries)
    if (const TClassInfo *cls = registry.FindClass(name); cls && !factory.FindByClass(*cls))
      factory.RegisterControl(*cls, node, std::string(name) != "SubMenuButton" && std::string(name) != "SplitMenuButton",
                              false, dkForms);
  HideProperties("PopupContainer", {"Floating"});
  HideProperties("MenuItem", {"Default", "Down", "GroupIndex"});
  for (const char *bar : {"TWebSubMenuBar", "SubMenuBar", "MenuBar"})
    HideProperties(bar, {"ShrinkOnHide"});
}

} // namespace bravel::controls
