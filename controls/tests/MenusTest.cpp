// The menu family: the parts each drop-down makes and the names they are
// stored under, a placed menu bar's first menu, the entries' sizes and the
// bars' setup lines.
#include "controls/Menus.h"

#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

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
  // In pixels.
  EXPECT_EQ(static_cast<TBRControl &>(*menu).Height(), 24);
  EXPECT_EQ(Make(d, "MenuItem").Height(), 24);
  const TBRControl &separator = Make(d, "MenuSeparator");
  EXPECT_EQ(separator.Width(), 4);
  EXPECT_EQ(separator.Height(), 4);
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
