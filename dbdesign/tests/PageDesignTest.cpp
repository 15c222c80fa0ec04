// The page designer's reading of a page: the state text its form's sections
// make with the page's choices, the chain of master pages (one that comes
// back ends), and the sections a master decides.
#include "dbdesign/PageDesign.h"

#include <gtest/gtest.h>

#include "controls/Container.h"
#include "controls/FormSection.h"
#include "controls/SubForm.h"
#include "designers/DesignedForm.h"
#include "designers/WebPage.h"
#include "project/ItemKinds.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::dbdesign {
namespace {

// The fixture replaces the sub-form services with lambdas, so forms and page choices come from
// fixed answers rather than from stored forms. A test sets Choice to make the page put another
// form into Main's Body.
class PageDesign : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    controls::TSubFormServices services;
    // Main shows Detail in its sub-form Body; Detail shows nothing.
    services.SubFormRecords = [](const std::string &form, std::vector<std::string> &records) {
      if (form == "Main")
        records.push_back("Body,Detail,0,0,100,50,1,1,");
      // The return value tells whether the form is known. Detail and Other are known but add no
      // records, so they are empty forms rather than missing ones.
      return form == "Main" || form == "Detail" || form == "Other";
    };
    services.IsPage = [](const component::TComponent &) { return true; };
    // The lambda reads Choice through the fixture at the time of the call, so a test may change it
    // after SetUp. An empty Choice, or any section but Main's Body, means that the page chose
    // nothing.
    services.PageChoice = [this](const component::TComponent &, const std::string &container,
                                 const std::string &control, std::string &form, std::string &params) {
      if (Choice.empty() || container != "Main" || control != "Body")
        return false;
      form = Choice;
      params = "id=7";
      return true;
    };
    controls::SetSubFormServices(std::move(services));
  }
  void TearDown() override {
    // The services hold a lambda that points to this fixture, so they are replaced before the
    // fixture goes away.
    controls::SetSubFormServices({});
    ProjectFixture::TearDown();
  }
  designers::TBRWebPage &Page(const std::string &name, const std::string &parent, const std::string &states) {
    // The page is reached through the reference AddItem returns. The cast to a reference throws if
    // the item made for this kind is not a web page.
    auto &page = dynamic_cast<designers::TBRWebPage &>(
        Project->AddItem(designers::MakeDesignedItem(Project.get(), name, project::ikPage)));
    page.ParentPage = parent;
    page.States = states;
    return page;
  }

  std::string Choice;
};

TEST_F(PageDesign, StateTextHoldsOnlyThePagesChoices) {
  controls::TBRWinContainer root;
  auto *form = new controls::TWebSubForm(&root);
  form->SetParentControl(&root);
  form->AssignForm("Main");
  // Without a choice the section shows the form's own sub-form content.
  EXPECT_EQ(PageStateText(*form), "I(Main!!)I");
  std::vector<std::string> names;
  CollectSectionNames(*form, names);
  EXPECT_EQ(names, (std::vector<std::string>{"<Root section>", "Main.Body"}));
  Choice = "Other";
  // Choice is taken up when a form is assigned, so Main is assigned again after the change.
  form->AssignForm("Main");
  // The second entry holds the chosen form, the section and the parameters, parted by exclamation
  // marks. Section and parameters are percent-encoded: Main:Body becomes Main%3ABody and the
  // quoted "id=7" becomes %22id%3D7%22.
  EXPECT_EQ(PageStateText(*form), "I(Main!!)I(Other!Main%3ABody!%22id%3D7%22)");
}

TEST_F(PageDesign, MastersEndWhereTheChainComesBack) {
  // The parents form a ring: Sale has Shop, Shop has Top, and Top has Sale again. The walk from
  // Sale stops when Sale would come back, and the text lists the outermost master first.
  Page("Top", "Sale", "");
  Page("Shop", "Top", "");
  designers::TBRWebPage &sale = Page("Sale", "Shop", "");
  EXPECT_EQ(PageChainText(sale), "Top > Shop > Sale");
  // A parent name that no page of the project has ends the chain like an empty one.
  designers::TBRWebPage &alone = Page("Alone", "Missing", "");
  EXPECT_EQ(PageChainText(alone), "Alone");
}

TEST_F(PageDesign, SectionsAMasterShowsAFormInAreMarked) {
  controls::TBRWinContainer root;
  auto *form = new controls::TWebSubForm(&root);
  form->SetParentControl(&root);
  form->AssignForm("Main");
  // Main has one sub-form, so the root section's first child is the section Main.Body that the
  // states below refer to.
  controls::TFormSection *body = form->RootSection()->Sections().at(0);
  struct TCase {
    const char *MasterStates;
    bool Marked;
  };
  // A section is marked when the master's states name a form for exactly that section. The second
  // case names the section with an empty form, the third names Body in another container, and
  // neither marks it.
  const TCase cases[] = {
      {"I(Main!!)I(Detail!Main%3ABody!)", true},
      {"I(Main!!)I(!Main%3ABody!)", false},
      {"I(Main!!)I(Detail!Other%3ABody!)", false},
  };
  designers::TBRWebPage &shop = Page("Shop", "", "");
  designers::TBRWebPage &sale = Page("Sale", "Shop", "");
  // The same form is marked again for each case. As the first case marks Body and the second must
  // not, this also shows that an earlier mark is taken back.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.MasterStates);
    shop.States = c.MasterStates;
    EXPECT_EQ(MarkMasterSections(*form, sale), c.Marked ? 1 : 0);
    EXPECT_EQ(body->Fixed(), c.Marked);
  }
  // A page without master marks nothing.
  designers::TBRWebPage &alone = Page("Alone", "", "");
  EXPECT_EQ(MarkMasterSections(*form, alone), 0);
  EXPECT_FALSE(body->Fixed());
}

} // namespace
} // namespace bravel::dbdesign
