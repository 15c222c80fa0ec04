// The New Page dialog's templates: page classes by device, display names,
// the proposed name, the refused names and the page a form template gets.
#include "shell/dialogs/NewPageDialog.h"

#include <gtest/gtest.h>

#include "designers/DesignedForm.h"
#include "designers/WebPage.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::shell::dialogs {
namespace {

// Checks how templates are found, named and turned into pages. The name rules are tested on plain
// strings. The other tests use a fixture that registers a factory for designed items, fill a
// project through Designed, and then ask which templates it offers, which page names are free and
// which page a template leads to. The factory has to be registered before the code under test
// makes items through the project.
TEST(PageTemplateNames, DeviceAndDisplayNameComeFromTheName) {
  struct TCase {
    const char *Name;
    int Device;
    const char *Shown;
  };
  // One underscore goes from each end, so "__Twice__" is shown as "_Twice_". The device word
  // counts in any case but needs an underscore before it: "Shop_IPad_" is device 2, while
  // "iphone_" is device 0.
  const TCase cases[] = {{"_Blank_", 0, "Blank"},         {"_Blank_iphone_", 1, "Blank_iphone"},
                         {"Shop_IPad_", 2, "Shop_IPad"},  {"Order", 0, "Order"},
                         {"__Twice__", 0, "_Twice_"},     {"iphone_", 0, "iphone"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TemplateDevice(c.Name), c.Device);
    EXPECT_EQ(TemplateDisplayName(c.Name), c.Shown);
  }
}

class NewPageTemplates : public project::testing::ProjectFixture {
protected:
  // The base fixture is set up first and taken down last, so the factory is registered only while
  // the project exists.
  void SetUp() override {
    ProjectFixture::SetUp();
    // Items made by the project manager are the designed kinds' own.
    foundation::RegisterService<project::TItemFactory>(&Factory);
  }
  void TearDown() override {
    foundation::UnregisterService<project::TItemFactory>(&Factory);
    ProjectFixture::TearDown();
  }
  // Registered by address, so it is a member that lives through both SetUp and TearDown.
  designers::TDesignedItemFactory Factory;
  // Adds an item of the designed kind and sets its fields while it is checked out. The form name
  // is used only when the item is a page; for other kinds the cast gives null and the name is
  // ignored.
  project::TBRProjectItem &Designed(const std::string &name, uint8_t kind, bool pageClass,
                                    const std::string &form = "") {
    project::TBRProjectItem &item = Project->AddItem(designers::MakeDesignedItem(Project.get(), name, kind));
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    if (auto *page = dynamic_cast<designers::TBRWebPage *>(&item))
      page->WebDocName = form;
    item.Data->SetIsPageClass(pageClass);
    item.Data->CheckIn(false);
    return item;
  }
};

// "Order" is offered because it is a page class that no template page shows. "Plain" and "Home"
// are left out because they are not page classes.
TEST_F(NewPageTemplates, PageClassesComeFirstThenFormsNoTemplateShows) {
  Designed("Main", project::ikForm, true);
  Designed("_Blank_", project::ikPage, true, "Main");
  Designed("_Blank_iphone_", project::ikPage, true, "Main");
  Designed("Order", project::ikForm, true);
  Designed("Plain", project::ikForm, false);
  Designed("Home", project::ikPage, false, "Plain");
  std::vector<std::string> shown;
  std::vector<int> devices;
  for (const TPageTemplate &entry : PageTemplates(*Project)) {
    shown.push_back(entry.DisplayName);
    devices.push_back(entry.Device);
  }
  // Main is shown by a template page: it is no template of its own.
  EXPECT_EQ(shown, (std::vector<std::string>{"Blank", "Blank_iphone", "Order"}));
  EXPECT_EQ(devices, (std::vector<int>{0, 1, 0}));
}

// The proposed name is the trimmed template name with the first free number: with Blank1 and
// Blank2 taken, " Blank " gives "Blank3". A number is added even when the bare name is free, as
// "Order1" shows.
TEST_F(NewPageTemplates, ProposedNamesAreFreeAndTakenNamesAreRefused) {
  Designed("Blank1", project::ikPage, false);
  Designed("Blank2", project::ikPage, false);
  EXPECT_EQ(DefaultNewPageName(*Project, " Blank "), "Blank3");
  EXPECT_EQ(DefaultNewPageName(*Project, "Order"), "Order1");
  struct TCase {
    const char *Name, *Refusal;
  };
  // "blank2" is refused against "Blank2", so case does not make a name different. "App" is refused
  // although this test never adds it.
  const TCase cases[] = {{"Blank1", DuplicatePageNameMessage},
                         {"blank2", DuplicatePageNameMessage},
                         {"App", DuplicatePageNameMessage},
                         {"Blank3", ""}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CheckNewPageName(*Project, c.Name), c.Refusal);
  }
}

// "_Order_1" is already taken, so the page made for the form gets the next number, "_Order_2".
TEST_F(NewPageTemplates, AFormTemplateGetsASystemPageClassPageShowingIt) {
  project::TBRProjectItem &order = Designed("Order", project::ikForm, true);
  Designed("_Order_1", project::ikPage, false);
  project::TBRProjectItem *made = TemplatePage(*Project, order);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), "_Order_2");
  // The record is loaded before the flags are read, and LoadFromRecord below fills the page's
  // fields from it before they are compared.
  made->Data->Load(false);
  EXPECT_TRUE(made->Data->IsPageClass());
  EXPECT_TRUE(made->Data->IsSystemItem());
  auto *page = dynamic_cast<designers::TBRWebPage *>(made);
  ASSERT_NE(page, nullptr);
  page->LoadFromRecord();
  EXPECT_EQ(page->WebDocName, "Order");
  EXPECT_EQ(page->States, "I(Order!!)I");
  // A page template is its own page.
  project::TBRProjectItem &blank = Designed("_Blank_", project::ikPage, true);
  // The addresses are compared: the same item comes back, not a new page of the same kind.
  EXPECT_EQ(TemplatePage(*Project, blank), &blank);
}

} // namespace
} // namespace bravel::shell::dialogs
