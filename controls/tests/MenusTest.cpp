// The menu family: the parts each drop-down makes and the names they are
// stored under, a placed menu bar's first menu, the entries' sizes and
// style, and the bars' setup lines.
#include "controls/Menus.h"

#include "controls/ControlImageEffect.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/component/ClassRegistry.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "foundation/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace bravel::controls {
namespace {

TBRControl &Make(test::TDesign &d, const char *className) {
  RegisterMenuClasses();
  auto *control =
      dynamic_cast<TBRControl *>(component::TClassRegistry::Instance().FindClass(className)->Create(d.Root.get()));
  control->SetParentControl(d.Root.get());
  return *control;
}

// "class:ControlID" of each part, button, popup and split button.
std::vector<std::string> Parts(const TWebDropDown &drop) {
  std::vector<std::string> parts;
  for (const TBRControl *part : {drop.ButtonPart(), drop.PopupPart(), drop.SplitButton()})
    parts.push_back(part ? part->ClassInfo()->Name() + ":" + part->ControlID() : "none");
  return parts;
}

TEST(Menus, EachDropDownMakesItsPartsUnderTheirStoredNames) {
  const struct {
    const char *ClassName;
    std::vector<std::string> Parts;
  } cases[] = {
      {"Menu", {"SubMenuButton:Button", "SubMenuBar:Bar", "SplitMenuButton:SplitButton"}},
      {"SubMenu", {"SubMenuButton:SubMenuButton", "SubMenuBar:SubMenuBar", "SplitMenuButton:SplitMenuButton"}},
      {"PopupContainer", {"DropButton:PopupButton", "DropContainer:PopupDropContainer", "SplitButton:PopupSplitButton"}},
      {"DropDown", {"DropButton:DropButton", "DropContainer:DropContainer", "SplitButton:SplitButton"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ClassName);
    test::TDesign d;
    const auto *drop = dynamic_cast<const TWebDropDown *>(&Make(d, c.ClassName));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(Parts(*drop), c.Parts);
    EXPECT_TRUE(drop->PopupPart()->IsPopupPart());
  }
}

TEST(Menus, APlacedMenuBarGetsAMenuCaptionedMenuAndEntriesTakeTheirSizes) {
  test::TDesign d;
  auto &bar = dynamic_cast<TWebMenuBar &>(Make(d, "MenuBar"));
  EXPECT_EQ(bar.Layout(), TLayout::lHorzFlow);
  EXPECT_TRUE(bar.AutoSize());
  bar.InitializeInserted();
  ASSERT_EQ(bar.GetChildCount(), 1);
  auto *menu = dynamic_cast<TWebMenu *>(bar.GetChild(0));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Name(), "Menu1");
  EXPECT_EQ(menu->ButtonPart()->Caption(), "Menu");
  EXPECT_TRUE(menu->ButtonAutoSize());
  EXPECT_EQ(dynamic_cast<TBRContainer &>(*menu->PopupPart()).Layout(), TLayout::lVertFlow);
  // In pixels: in the horizontal bar the menu takes the bar's height.
  EXPECT_EQ(static_cast<TBRControl &>(*menu).Height(), bar.TBRControl::Height());
  EXPECT_EQ(menu->VerticalPlacement(), TVerticalPlacement::vpJustify);
  EXPECT_EQ(Make(d, "Menu").Height(), 24);
  EXPECT_EQ(Make(d, "MenuItem").Height(), 24);
  const TBRControl &separator = Make(d, "MenuSeparator");
  EXPECT_EQ(separator.Width(), 4);
  EXPECT_EQ(separator.Height(), 4);
}

TEST(Menus, NewEntriesGoIntoTheDropContainerFilledToTheFlowingBar) {
  test::TDesign d;
  auto &bar = dynamic_cast<TWebMenuBar &>(Make(d, "MenuBar"));
  bar.SetBounds(0, 0, 300, 30);
  bar.InitializeInserted();
  auto &menu = dynamic_cast<TWebMenu &>(*bar.GetChild(0));
  TBRControl &drop = *menu.PopupPart();
  // "New MenuItem" on a closed menu drops it down; the item fills the
  // vertical bar.
  ASSERT_FALSE(menu.Dropped());
  TBRControl *item = AddMenuItem(menu);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(menu.Dropped());
  EXPECT_EQ(item->DesignParent(), &drop);
  EXPECT_EQ(item->Caption(), "Menu Item");
  EXPECT_EQ(item->TBRControl::Width(), drop.TBRControl::Width() - item->Margins()->Left() - item->Margins()->Right());
  EXPECT_EQ(item->HorizontalPlacement(), THorizontalPlacement::hpJustify);
  auto *sub = dynamic_cast<TWebSubMenu *>(AddSubMenu(menu));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Caption(), "Sub Menu");
  EXPECT_EQ(sub->PopupPosition(), TPopupPosition::ppRight);
  // A separator: only its top border and 4 pixels high in a vertical bar,
  // only its left border and 4 pixels wide in the horizontal menu bar.
  const TBRControl *across = AddSeparator(menu);
  EXPECT_EQ(across->BorderSides(), bsTop);
  EXPECT_EQ(across->TBRControl::Height(), 4);
  const TBRControl *between = AddSeparator(bar);
  EXPECT_EQ(between->DesignParent(), &bar);
  EXPECT_EQ(between->BorderSides(), bsLeft);
  EXPECT_EQ(between->TBRControl::Width(), 4);
  EXPECT_EQ(between->VerticalPlacement(), TVerticalPlacement::vpJustify);
  // A control that holds nothing takes no entry.
  EXPECT_EQ(AddMenuItem(*item), nullptr);
}

// A theme of its own with the style Blue for the menu bar and its
// entries.
struct TThemedMenuDesign : test::TDesign {
  TThemedMenuDesign() {
    auto theme = std::make_unique<themes::TDesignTheme>("", true);
    theme->SetThemeName("MenusTest");
    theme->SetHidden(true);
    Theme = theme.get();
    themes::ThemeManager().AddTheme(std::move(theme));
    themes::ThemeManager().SetProjectTheme(Theme);
    // As a style made from a control holds its qualified name.
    for (const std::string className : {"MenuBar", "Menu", "MenuItem", "MenuSeparator", "SubMenu"})
      AddStyle(className, "Blue", "16711680");
    // Red for every class but the separator; Green for items only.
    for (const std::string className : {"MenuBar", "Menu", "MenuItem", "SubMenu"})
      AddStyle(className, "Red", "255");
    AddStyle("MenuItem", "Green", "65280");
  }
  void AddStyle(const std::string &className, const std::string &name, const std::string &color) {
    themes::TStyleThemedProperties &style = Theme->Styles().FindStyle(className, name, true, "")->Properties();
    style.SetValue("Color", color);
    style.SetValue("Style", className + "." + name);
  }
  ~TThemedMenuDesign() {
    Root.reset();
    themes::ThemeManager().SetProjectTheme(nullptr);
    themes::ThemeManager().RemoveHiddenThemes();
  }
  themes::TDesignTheme *Theme = nullptr;
};

// New entries take the style of the menu bar around them, at any depth;
// outside a menu bar there is no menu style.
TEST(Menus, NewEntriesTakeTheStyleOfTheirMenuBar) {
  TThemedMenuDesign d;
  auto &bar = dynamic_cast<TWebMenuBar &>(Make(d, "MenuBar"));
  ASSERT_TRUE(bar.ApplyStyle("Blue", "", false));
  EXPECT_EQ(GetMenuStyleName(bar), "Blue");
  TBRControl *menu = AddMenu(bar);
  ASSERT_NE(menu, nullptr);
  TBRControl *item = AddMenuItem(*menu);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(FindMenuBar(*item), &bar);
  for (const TBRControl *entry : {menu, item}) {
    SCOPED_TRACE(entry->Name());
    EXPECT_EQ(GetMenuStyleName(*entry), "Blue");
    ASSERT_NE(entry->FindThemedProperties(), nullptr);
    EXPECT_EQ(entry->FindThemedProperties()->GetStyleName(), entry->ClassInfo()->Name() + ".Blue");
    EXPECT_EQ(entry->Color(), 16711680);
  }
  TBRControl &loose = Make(d, "Menu");
  EXPECT_EQ(FindMenuBar(loose), nullptr);
  EXPECT_EQ(GetMenuStyleName(loose), "");
  const TBRControl *plain = AddMenuItem(loose);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(!plain->FindThemedProperties() || plain->FindThemedProperties()->GetStyleName().empty());
}

// A bar given a style by name passes it on, at any depth, to the entries
// that still show its old style and can use the new one.
TEST(Menus, AMenuBarsNewStyleReachesTheEntriesOfItsOldStyle) {
  TThemedMenuDesign d;
  auto &bar = dynamic_cast<TWebMenuBar &>(Make(d, "MenuBar"));
  ASSERT_TRUE(bar.ApplyStyle("Blue", "", false));
  TBRControl *menu = AddMenu(bar);
  TBRControl *item = AddMenuItem(*menu);
  TBRControl *sub = AddSubMenu(*menu);
  TBRControl *deep = AddMenuItem(*sub);
  TBRControl *own = AddMenuItem(*menu);
  TBRControl *separator = AddSeparator(*menu);
  ASSERT_TRUE(menu && item && sub && deep && own && separator);
  ASSERT_TRUE(own->ApplyStyle("Green", "", false));
  ASSERT_TRUE(bar.ApplyStyle("MenuBar.Red", "", true));
  const struct {
    const TBRControl *entry;
    const char *style;
    int color;
  } cases[] = {
      {&bar, "Red", 255},        {menu, "Red", 255},
      {item, "Red", 255},        {sub, "Red", 255},
      {deep, "Red", 255},        {own, "Green", 65280},      // styled otherwise
      {separator, "Blue", 16711680},                         // no Red for separators
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry->Name());
    EXPECT_EQ(c.entry->FindThemedProperties()->GetStyleName(), c.entry->ClassInfo()->Name() + "." + c.style);
    EXPECT_EQ(c.entry->Color(), c.color);
  }
  // The parts follow their owners, not the walk: the menu's bar is a part.
  auto *drop = dynamic_cast<TWebDropDown *>(menu);
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(drop->PopupPart()->IsCompositePart());
}

// A click on a menu's bar selects the menu, unless the menu is dropped
// down and already selected; a bar of its own is selected itself.
TEST(Menus, AClickOnAClosedOrUnselectedMenusBarSelectsTheMenu) {
  test::TDesign d;
  auto &bar = dynamic_cast<TWebMenuBar &>(Make(d, "MenuBar"));
  auto *menu = dynamic_cast<TWebDropDown *>(AddMenu(bar));
  ASSERT_NE(menu, nullptr);
  TBRControl *drop = menu->PopupPart();
  ASSERT_NE(drop, nullptr);
  const struct {
    bool dropped, menuSelected;
    const TBRControl *selects;
  } cases[] = {
      {false, false, menu}, {false, true, menu}, {true, false, menu}, {true, true, drop},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "dropped " << c.dropped << ", selected " << c.menuSelected);
    menu->SetDropped(c.dropped);
    const auto selected = [&](const TBRControl *control) { return c.menuSelected && control == menu; };
    EXPECT_EQ(drop->ClickSelects(selected), c.selects);
  }
  EXPECT_EQ(bar.ClickSelects([](const TBRControl *) { return false; }), &bar);
}

// The fixed measure of the menu tests: 7 pixels a character, 16 high.
struct TFixedMeasure : TTextMeasure {
  TPoint Measure(const TBRFont &, const std::string &text) override { return TPoint{7 * int(text.size()), 16}; }
  foundation::TScopedService<TTextMeasure> Registered{*this};
};

// An auto-sizing item: its caption (7 pixels a character, 16 high here),
// its padding (2 left and right, 1 below), an icon beside or above the
// caption and its border on the bordered sides.
TEST(Menus, AnAutoSizingItemTakesItsCaptionIconPaddingAndBorder) {
  TFixedMeasure measure;
  const struct {
    const char *name;
    TAlignment horz;
    TVerticalAlignment vert;
    bool border;
    int width, height;
  } cases[] = {
      {"plain", TAlignment::taCenter, TVerticalAlignment::taVerticalCenter, false, 4 + 28, 16 + 1},
      {"icon left", TAlignment::taLeftJustify, TVerticalAlignment::taVerticalCenter, false, 4 + 28 + 3 + 20, 16 + 1},
      {"icon above", TAlignment::taCenter, TVerticalAlignment::taAlignTop, false, 4 + 28, 16 + 1 + 5 + 12},
      {"border left and top", TAlignment::taCenter, TVerticalAlignment::taVerticalCenter, true, 4 + 28 + 1, 16 + 1 + 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    test::TDesign d;
    auto &item = dynamic_cast<TWebMenuItem &>(Make(d, "MenuItem"));
    item.SetCaption("Open");
    item.Padding()->SetLeft(2);
    item.Padding()->SetRight(2);
    item.Padding()->SetBottom(1);
    item.Icon()->SetPicture("open.png");
    item.Icon()->SetHorzAlign(c.horz);
    item.Icon()->SetVertAlign(c.vert);
    item.Icon()->SetHorzMargin(3);
    item.Icon()->SetVertMargin(5);
    item.SetIconImageSize(20, 12);
    if (c.border) {
      item.SetBorderStyle(THTMLBorderStyle::bsSingle);
      item.SetBorderWidth(PixelsToUnits(1));
      item.SetBorderSides(bsLeft | bsTop);
    }
    int width = 0, height = 0;
    item.MeasureAutoSize(true, true, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// A menu or sub-menu without a border, with paddings of its own (3 left
// and right, 1 above and below), on its button (2 left and right) and on
// its split button (1 left and right: an arrow 18 wide).
TWebDropDown &PaddedMenu(test::TDesign &d, const char *className) {
  auto &menu = dynamic_cast<TWebDropDown &>(Make(d, className));
  for (auto [part, side] : {std::pair{menu.ButtonPart(), 2}, {menu.SplitButton(), 1}}) {
    part->Padding()->SetLeft(side);
    part->Padding()->SetRight(side);
  }
  menu.Padding()->SetLeft(3);
  menu.Padding()->SetRight(3);
  menu.Padding()->SetTop(1);
  menu.Padding()->SetBottom(1);
  menu.SetBorderStyle(THTMLBorderStyle::bsNone);
  return menu;
}

// "File" is 28 by 16: its button 32 wide, then the arrow, the menu's
// padding and its border.
TEST(Menus, AnAutoSizingMenuTakesItsButtonsExtentTheArrowPaddingAndBorder) {
  const TFixedMeasure measure;
  const struct {
    const char *name, *className;
    TButtonStyle style;
    bool border;
    int width, height;
  } cases[] = {
      {"menu", "Menu", TButtonStyle::bsDropDown, false, 32 + 18 + 6, 16 + 2},
      {"sub-menu bordered left and below", "SubMenu", TButtonStyle::bsDropDown, true, 32 + 18 + 6 + 2, 16 + 2 + 2},
      {"a plain button has no arrow", "Menu", TButtonStyle::bsButton, false, 32 + 6, 16 + 2},
      {"a split button's arrow", "SubMenu", TButtonStyle::bsSplitButton, false, 32 + 18 + 6, 16 + 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    test::TDesign d;
    TWebDropDown &menu = PaddedMenu(d, c.className);
    menu.SetButtonStyle(c.style);
    menu.ButtonPart()->SetCaption("File");
    if (c.border) {
      menu.SetBorderStyle(THTMLBorderStyle::bsSingle);
      menu.SetBorderWidth(PixelsToUnits(2));
      menu.SetBorderSides(bsLeft | bsBottom);
    }
    int width = 0, height = 0;
    menu.MeasureAutoSize(true, true, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// A caption that grows widens the menu whose button auto-sizes, its button
// taking the caption's extent; without AutoSize the menu keeps its size.
TEST(Menus, AMenuFollowsItsAutoSizingButtonsCaption) {
  const TFixedMeasure measure;
  for (const char *className : {"Menu", "SubMenu"}) {
    for (const bool autoSize : {true, false}) {
      SCOPED_TRACE(std::string(className) + (autoSize ? " auto-sizing" : " fixed"));
      test::TDesign d;
      TWebDropDown &menu = PaddedMenu(d, className);
      component::TClassRegistry::Instance().ClassOf(menu)->FindProperty("AutoSize")->Set(menu, int64_t(autoSize));
      const int fixedWidth = menu.TBRControl::Width(), fixedHeight = menu.TBRControl::Height();
      menu.SetCaption("File");
      const int fileWidth = menu.TBRControl::Width();
      menu.SetCaption("Preferences");
      if (autoSize) {
        EXPECT_EQ(fileWidth, 32 + 18 + 6);
        EXPECT_EQ(menu.TBRControl::Width(), 32 + 49 + 18 + 6);
        EXPECT_EQ(menu.TBRControl::Height(), 16 + 2);
        EXPECT_EQ(menu.ButtonPart()->TBRControl::Width(), 32 + 49);
      } else {
        EXPECT_EQ(menu.TBRControl::Width(), fixedWidth);
        EXPECT_EQ(menu.TBRControl::Height(), fixedHeight);
      }
    }
  }
}

// An auto-sizing item sizes again at each change of its icon: a picture,
// its place beside or above the caption with its margin, no picture; an
// item that does not auto-size keeps its size.
TEST(Menus, AnItemSizesAgainWhenItsIconChanges) {
  const TFixedMeasure measure;
  const struct {
    const char *Step;
    std::function<void(TControlIcon &)> Change;
    int Width, Height;
  } steps[] = {
      {"a centred picture takes no room", [](TControlIcon &icon) { icon.SetPicture("open.png"); }, 32, 17},
      {"its margin alone changes nothing", [](TControlIcon &icon) { icon.SetHorzMargin(3); }, 32, 17},
      {"beside the caption", [](TControlIcon &icon) { icon.SetHorzAlign(TAlignment::taLeftJustify); }, 32 + 3 + 20,
       17},
      {"above it too, with its margin", [](TControlIcon &icon) {
         icon.SetVertMargin(5);
         icon.SetVertAlign(TVerticalAlignment::taAlignTop);
       }, 32 + 3 + 20, 17 + 5 + 12},
      {"the picture taken away", [](TControlIcon &icon) { icon.SetPicture(""); }, 32, 17},
  };
  for (const bool autoSize : {true, false}) {
    test::TDesign d;
    auto &item = dynamic_cast<TWebMenuItem &>(Make(d, "MenuItem"));
    item.SetCaption("Open");
    item.Padding()->SetLeft(2);
    item.Padding()->SetRight(2);
    item.Padding()->SetBottom(1);
    item.Icon()->SetHorzAlign(TAlignment::taCenter);
    item.Icon()->SetVertAlign(TVerticalAlignment::taVerticalCenter);
    item.SetIconImageSize(20, 12);
    item.SetAutoSize(autoSize);
    const int width = item.TBRControl::Width(), height = item.TBRControl::Height();
    for (const auto &step : steps) {
      SCOPED_TRACE(std::string(autoSize ? "auto-sizing: " : "fixed: ") + step.Step);
      step.Change(*item.Icon());
      EXPECT_EQ(item.TBRControl::Width(), autoSize ? step.Width : width);
      EXPECT_EQ(item.TBRControl::Height(), autoSize ? step.Height : height);
    }
  }
}

TEST(Menus, AnAutoSizingBarTakesItsEntriesExtent) {
  const struct {
    const char *Case;
    TLayout Layout;
    std::vector<std::pair<const char *, std::pair<int, int>>> Entries;
    bool Border;
    std::pair<int, int> Size;
  } cases[] = {
      {"empty, whatever its border", TLayout::lVertFlow, {}, true, {120, 26}},
      {"vertical: widest item, heights stacked, border added", TLayout::lVertFlow,
       {{"MenuItem", {80, 24}}, {"MenuItem", {60, 24}}, {"MenuSeparator", {200, 4}}}, true, {82, 54}},
      {"horizontal: widths side by side, the highest that is no separator", TLayout::lHorzFlow,
       {{"MenuItem", {50, 24}}, {"MenuSeparator", {4, 40}}, {"MenuItem", {70, 20}}}, false, {124, 24}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    test::TDesign d;
    auto &bar = dynamic_cast<TWebSubMenuBar &>(Make(d, "SubMenuBar"));
    bar.SetLayout(c.Layout);
    if (c.Border) {
      bar.SetBorderWidth(265);
      bar.SetBorderSides(AllBorderSides);
    }
    for (const auto &[className, size] : c.Entries) {
      TBRControl &entry = Make(d, className);
      entry.SetParentControl(&bar);
      entry.SetBounds(0, 0, size.first, size.second);
    }
    int width = 1, height = 1;
    bar.MeasureAutoSize(true, true, width, height);
    EXPECT_EQ(std::make_pair(width, height), c.Size);
  }
}

// Items and menu buttons are left-justified (a plain button and a drop-down's
// button are centred); the menu buttons add "Dropped" to a button's states,
// the sub-menu button with the normal state first.
TEST(Menus, ItemsAndMenuButtonsAlignLeftAndMenuButtonsHaveADroppedState) {
  test::TDesign d;
  auto &menu = dynamic_cast<TWebMenu &>(Make(d, "Menu"));
  auto &drop = dynamic_cast<TWebDropDown &>(Make(d, "DropDown"));
  auto &subMenu = dynamic_cast<TWebSubMenu &>(Make(d, "SubMenu"));
  auto *groupedButton = dynamic_cast<TWebButton *>(subMenu.ButtonPart());
  ASSERT_NE(groupedButton, nullptr);
  groupedButton->SetGroupIndex(1);
  const std::vector<std::string> button = {"MouseOver", "Disabled", "MouseDown"};
  const std::vector<std::string> down = {"Down", "Down MouseOver", "Down MouseDown"};
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct {
    const char *Case;
    const TBRControl *Control;
    TAlignment Alignment;
    std::vector<std::string> States;
  } cases[] = {
      {"menu item", &Make(d, "MenuItem"), TAlignment::taLeftJustify, button},
      {"sub-menu button", menu.ButtonPart(), TAlignment::taLeftJustify, join({{""}, button, {"Dropped"}})},
      {"grouped sub-menu button", groupedButton, TAlignment::taLeftJustify,
       join({{""}, button, down, {"Dropped"}})},
      {"split menu button", menu.SplitButton(), TAlignment::taCenter, join({button, {"Dropped"}})},
      {"button", &Make(d, "Button"), TAlignment::taCenter, button},
      {"drop-down button", drop.ButtonPart(), TAlignment::taCenter, button},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    ASSERT_NE(c.Control, nullptr);
    EXPECT_EQ(c.Control->Alignment(), c.Alignment);
    EXPECT_EQ(c.Control->GetRuntimeStates(), c.States);
  }
}

// A popup container and a sub-menu draw with the plain control effect and
// keep their drop container's rectangle inside the border; a menu keeps
// the drop-down's.
TEST(Menus, PopupContainersTakeThePlainEffectAndADropRectWithoutTheBorder) {
  const struct {
    const char *ClassName;
    bool PlainEffect, IncludesBorder;
  } cases[] = {{"PopupContainer", true, false}, {"SubMenu", true, false}, {"Menu", false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ClassName);
    test::TDesign d;
    auto &drop = dynamic_cast<TWebDropDown &>(Make(d, c.ClassName));
    TBRControlImageEffect *effect = drop.GetImageEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(typeid(*effect) == typeid(TBRControlImageEffect), c.PlainEffect);
    EXPECT_EQ(dynamic_cast<TDropDownImageEffect *>(effect) != nullptr, !c.PlainEffect);
    EXPECT_EQ(drop.DropRectIncludesBorder(), c.IncludesBorder);
  }
}

TEST(Menus, BarsWriteTheirStoredValuesOrTheDefaultsAndItemsWriteNothing) {
  RegisterMenuClasses();
  const struct {
    const char *ClassName, *Name;
    std::vector<std::pair<const char *, const char *>> Attributes;
    std::vector<std::string> Lines;
  } cases[] = {
      {"MenuBar", "Main Menu", {}, {"  \"Main Menu\".SetupMenuBarAttrs(Yes,True,lAbsolute);"}},
      {"SubMenuBar", "Bar1", {{"CanGrow", "No"}, {"CanShrink", "False"}, {"Layout", "lVertFlow"}},
       {"  Bar1.SetupSubMenuBarAttrs(No,False,lVertFlow);"}},
      {"MenuItem", "MenuItem1", {{"Default", "True"}, {"GroupIndex", "2"}}, {}},
      {"Menu", "Menu1", {}, {"  Menu1.SetupMenuAttrs(bsDropDown,True,True,ppBottom,paPopupNear);"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ClassName);
    std::string name = c.ClassName;
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
    ASSERT_NE(node, nullptr);
    node->SetName(c.Name);
    for (const auto &[attribute, value] : c.Attributes)
      node->SetAttribute(attribute, value);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "  ");
    EXPECT_EQ(lines, c.Lines);
  }
}

} // namespace
} // namespace bravel::controls
