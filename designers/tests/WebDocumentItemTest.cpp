// Forms' and reports' facts as a closed item answers them and the walks over
// forms that show each other.
#include <gtest/gtest.h>

#include "designers/WebDocumentItem.h"
#include "designers/WebForm.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers {
namespace {

class WebDocumentItemTest : public project::testing::ProjectFixture {
protected:
  // A form whose record holds these facts, as a saved open form left them.
  TBRWebForm &FormWithFacts(const std::string &name, const std::vector<std::pair<std::string, std::string>> &facts) {
    // The facts are written through a plain item first. It is then removed so that a designed item
    // of the same name can take its place and load the record.
    project::TBRProjectItem &plain = Add(name, project::ikForm);
    EXPECT_TRUE(plain.Data->CheckOut(true, true));
    for (const auto &[key, value] : facts)
      plain.Data->GetHeader()->WriteString("FastLookup", key, value);
    plain.Data->CheckIn(false);
    Project->RemoveItem(plain);
    auto &form = dynamic_cast<TBRWebForm &>(Project->AddItem(MakeDesignedItem(Project.get(), name, project::ikForm)));
    form.Data->Load(false);
    return form;
  }
};

TEST_F(WebDocumentItemTest, FormsShowingEachOtherEndTheWalk) {
  // In a sub-form entry the first field names the place, the second the form shown there, and the
  // last holds its parameters. D1 and D2 show each other, so a walk without a guard would never
  // end.
  TBRWebForm &d1 = FormWithFacts("D1", {{"ChildForms", "D2"}, {"SubForms", "Sub1,D2,0,0,100,50,1,1,"}});
  FormWithFacts("D2", {{"ChildForms", "D1,Leaf"}, {"SubForms", "Back,D1,5,5,40,40,0,1,id=7"}});
  FormWithFacts("Leaf", {});
  struct TCase {
    const char *Form;
    bool Uses;
  };
  // D1 counts as using itself because D2 shows it. Leaf is reached through D2 and matched without
  // regard to case.
  const TCase cases[] = {{"D2", true}, {"leaf", true}, {"D1", true}, {"Other", false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Form);
    EXPECT_EQ(d1.UsesSubForm(c.Form, nullptr), c.Uses);
  }
  // The graph answers for forms the sub-forms do not name.
  TPagesFormsGraph graph;
  // Other is linked to Leaf in the graph alone. D1 reaches Leaf through D2, so the answer for
  // Other turns from false to true once the graph is passed.
  graph.AddParentForm("Leaf", "Other");
  EXPECT_TRUE(d1.UsesSubForm("Other", &graph));
  EXPECT_FALSE(d1.UsesSubForm("Another", &graph));
  // Each walk puts its guard back.
  EXPECT_TRUE(d1.UsesSubForm("D2", nullptr));

  // Each group holds the form shown, its holder and place, and the parameters. The colon and
  // equals sign inside are escaped, so D2:Back becomes D2%3ABack and id=7 becomes id%3D7. The walk
  // stops on coming back to D1.
  EXPECT_EQ(d1.GetSubFormPlacements(), "(D2!D1%3ASub1!)I(D1!D2%3ABack!id%3D7)");
  EXPECT_EQ(FormatItemState("D1", d1.GetSubFormPlacements()), "I(D1!!)I(D2!D1%3ASub1!)I(D1!D2%3ABack!id%3D7)");
}

TEST_F(WebDocumentItemTest, AClosedDocumentAnswersFromItsRecord) {
  TBRWebForm &form = FormWithFacts("Orders", {{"ChildForms", "Lines"},
                                              {"SubForms", "Sub1,Lines,0,0,10,10,1,1,\r\nSub2,Lines,0,20,10,10,1,1,"},
                                              {"HyperLinks", "Home,Shop?id=1"}});
  EXPECT_EQ(form.GetChildForms(), "Lines");
  EXPECT_EQ(form.GetSubForms(), "Sub1,Lines,0,0,10,10,1,1,\r\nSub2,Lines,0,20,10,10,1,1,");
  EXPECT_EQ(form.GetHyperLinks(), "Home,Shop?id=1");
  foundation::TWebParameterList list;
  form.GetParameters(list);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_TRUE(form.Data->CheckOut(true, true));
  foundation::TWebParameterList stored;
  stored.AddParameter(foundation::wpkDataSource, "ViewMode", "String", "In", "vmSingle", "Form data display mode", "");
  // Parameters are stored in the header under Document, between check-out and check-in. The next
  // call sees them without another load.
  stored.SaveToIni(*form.Data->GetHeader(), "Document");
  form.Data->CheckIn(false);
  form.GetParameters(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->DefaultValue(), "vmSingle");

  // Without facts every answer is empty; a report is a document too.
  auto &report = dynamic_cast<TBRWebDocument &>(
      Project->AddItem(MakeDesignedItem(Project.get(), "Invoice", project::ikReport)));
  EXPECT_EQ(report.GetChildForms(), "");
  EXPECT_EQ(report.GetSubFormPlacements(), "");
  // The lookup stays within the item's own kind: Orders exists in the project, but as a form, so
  // the report does not find it.
  EXPECT_EQ(report.FindItemOfOwnKind("Invoice"), &report);
  EXPECT_EQ(report.FindItemOfOwnKind("Orders"), nullptr);
}

} // namespace
} // namespace bravel::designers
