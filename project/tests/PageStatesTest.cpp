// Page addresses and page-state texts: splitting, joining, renaming, and
// the text a page keeps read back as it was written.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "project/PageStates.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project {
namespace {

// Checks the texts in which pages and their states are kept. Addresses are split, joined and
// renamed, state lists are written and parsed again, and two sets of changes are merged into a
// stored list, all without a project. The last test works on a project of the fixture: it fills
// the old "Pages" section between CheckOut and CheckIn, sets an older version, runs the upgrader,
// and reads the facts stored with the new page items. It then loads the old list once more,
// because the upgrade leaves it in place.
TEST(PageURL, SplitsAndJoinsPageNamesAndParameters) {
  struct TCase {
    const char *URL, *Page, *Params;
  };
  // Either kind of slash may stand before the first bracket. Parameters lose their brackets and
  // are joined by a backquote, so "Orders/[id]/[year]" gives "id`year"; a trailing slash with no
  // parameter behind it stays in the page name.
  const TCase cases[] = {
      {"Orders/[id]/[year]", "Orders", "id`year"},
      {"Orders\\[id]", "Orders", "id"},
      {"Shop/Orders/[id]", "Shop/Orders", "id"},
      {"Orders", "Orders", ""},
      {"Orders/", "Orders/", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.URL);
    // Both start as "x", so a call that leaves an output untouched fails the cases that expect it
    // empty.
    std::string page = "x", params = "x";
    SplitPageURL(c.URL, page, params);
    EXPECT_EQ(page, c.Page);
    EXPECT_EQ(params, c.Params);
  }
  EXPECT_EQ(MakePageURLFromText("Orders", "id`year"), "Orders/[id]/[year]");
  EXPECT_EQ(MakePageURLFromText("Orders", ""), "Orders");
  EXPECT_EQ(MakePageURL("Orders/", {"id"}), "Orders/[id]");
  EXPECT_EQ(JoinPageURL("a", {"b", "c"}), "a/b/c");
  EXPECT_EQ(JoinPageURL("a/", {"b"}), "a/b");

  // Case and parameters are ignored, but the whole page name must agree: "Order" is merely the
  // beginning of "Orders".
  EXPECT_TRUE(IsSamePageURL("orders", "Orders/[id]"));
  EXPECT_FALSE(IsSamePageURL("Order", "Orders/[id]"));
  EXPECT_EQ(RenamePageInURL("orders/[id]", "Orders", "Sales"), "Sales/[id]");
  EXPECT_EQ(RenamePageInURL("OrdersOld/[id]", "Orders", "Sales"), "OrdersOld/[id]");

  // Main has an empty holder field and is taken as the document. In the next text the single entry
  // names a holder, so the answer is empty.
  EXPECT_EQ(DocumentOfOldPageURL("I(Main!!)I(Other!F%3AS!)"), "Main");
  EXPECT_EQ(DocumentOfOldPageURL("I(Main!F:S!x)"), "");
}

TEST(PageStates, TextRoundTripsWithEncodedSeparatorAndEmptyForm) {
  TPageStates states;
  auto add = [&](const char *shown, const char *form, const char *subForm, const char *params) {
    auto info = std::make_unique<TPageStateInfo>();
    info->ShownForm = shown, info->Form = form, info->SubForm = subForm, info->Params = params;
    states.Add(std::move(info));
  };
  add("Detail", "Main", "Sub1", "id=3 & x");
  add("Start", "", "", "");
  std::string text = states.SaveToString();
  // Form and subform share the middle field, joined by an encoded colon (%3A). Without a form the
  // field stays empty and gets no lone colon.
  EXPECT_EQ(text, "I(Detail!Main%3ASub1!id%3D3%20%26%20x)I(Start!!)");

  TPageStates read;
  read.LoadFromString(text);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Items(0).ShownForm, "Detail");
  EXPECT_EQ(read.Items(0).Form, "Main");
  EXPECT_EQ(read.Items(0).SubForm, "Sub1");
  EXPECT_EQ(read.Items(0).Params, "id=3 & x");
  EXPECT_EQ(read.Items(1).ShownForm, "Start");
  EXPECT_EQ(read.Items(1).Form, "");
  EXPECT_EQ(read.Items(1).SubForm, "");
  EXPECT_EQ(read.SaveToString(), text);

  std::string params, shown;
  // Form and subform are both compared, ignoring case; a different subform finds nothing.
  EXPECT_TRUE(read.GetPageURL("MAIN", "sub1", params, shown));
  EXPECT_EQ(shown, "Detail");
  EXPECT_FALSE(read.GetPageURL("Main", "Sub2", params, shown));

  // An entry without its two separators is kept, empty.
  read.LoadFromString("I(Broken)I(A!F%3AS!p)");
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Items(0).ShownForm, "");
  EXPECT_EQ(read.Items(1).Params, "p");
}

TEST(PageStates, MergeRemovesUpdatesAndAdds) {
  TPageStates updates, removals;
  auto info = [](const char *shown, const char *form, const char *subForm) {
    auto made = std::make_unique<TPageStateInfo>();
    made->ShownForm = shown, made->Form = form, made->SubForm = subForm;
    return made;
  };
  updates.Add(info("New", "main", "SUB1"));
  updates.Add(info("Added", "Main", "Sub3"));
  // A removal is matched by its form and subform: its shown form is empty, yet the entry showing
  // Gone goes.
  removals.Add(info("", "Main", "Sub2"));
  std::string result;
  MergePageStates("I(Old!Main%3ASub1!)I(Gone!Main%3ASub2!)", updates, removals, result);
  // The updated entry keeps its place and the stored spelling Main:Sub1, although the update says
  // main:SUB1. An update that matches nothing goes to the end.
  EXPECT_EQ(result, "I(New!Main%3ASub1!)I(Added!Main%3ASub3!)");
}

} // namespace
} // namespace bravel::project

namespace bravel::project {
namespace {

// Old page lists become page items when the project is brought up to date.
class OldPagesTest : public testing::ProjectFixture {};

TEST_F(OldPagesTest, PagesOfFormsBecomeItemsWithFreeNames) {
  Add("Main", ikForm);
  // Takes the name both Shop pages would get once their slashes become underscores, which forces
  // the suffixes _2 and _3.
  Add("Shop_Orders", ikModule);
  ASSERT_TRUE(Project->Data->CheckOut(true, true));
  foundation::TXMLIniFile &config = *Project->Data->GetConfig();
  const char *entries[][3] = {
      // Page, PageURL, Document
      {"Shop/Orders/[id]", "I(Main!!)I(Detail!Main%3ASub!x)", ""},
      {"Shop\\Orders", "I(Main!!)I(X!Main%3AS!)", "Main"},
      {"Lost", "I(Gone!!)I(", ""},
      {"NoDocument", "I(Main!!)", "Main"},
      {"", "I(Main!!)", ""},
  };
  config.WriteInteger("Pages", "PagesCount", 5);
  for (int n = 0; n < 5; ++n) {
    config.WriteString("Pages", "Page" + std::to_string(n), entries[n][0]);
    config.WriteString("Pages", "PageURL" + std::to_string(n), entries[n][1]);
    config.WriteString("Pages", "Document" + std::to_string(n), entries[n][2]);
    config.WriteString("Pages", "Title" + std::to_string(n), "Title " + std::to_string(n));
  }
  config.WriteString("Pages", "SEOOptions0", "IndexURL");
  Project->Data->CheckIn(false);
  // One behind the current version in the last slot, so the pages' step is the single one to run.
  Project->Version = "02-07-03-12-02-01-01-03-00-03";

  TProjectUpgrader upgrader;
  upgrader.UpdateProject(*Project);
  EXPECT_EQ(upgrader.StepsRun, std::vector<std::string>{"TPagesUpdater"});
  EXPECT_EQ(Project->Version, CurrentProjectVersion);
  TBRProjectItem *first = Project->FindItem("Shop_Orders_2");
  TBRProjectItem *second = Project->FindItem("Shop_Orders_3");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Kind, ikPage);
  // A page whose state names no form of the project stays in the list only.
  EXPECT_EQ(Project->FindItem("Lost"), nullptr);
  EXPECT_EQ(Project->FindItem("NoDocument"), nullptr);
  auto fact = [](TBRProjectItem *page, const char *key) {
    return page->Data->GetHeader()->ReadString("FastLookup", key, "");
  };
  EXPECT_EQ(fact(first, "WebDocName"), "Main");
  EXPECT_EQ(fact(first, "State"), "I(Main!!)I(Detail!Main%3ASub!x)");
  EXPECT_EQ(fact(first, "URL0"), "Shop/Orders/[id]");
  EXPECT_EQ(fact(first, "URLParams0"), "id");
  EXPECT_EQ(fact(first, "Title"), "Title 0");
  EXPECT_EQ(fact(first, "SEOOptions"), "IndexURL");
  // No SEOOptions1 was written, so the second page gets the full default list.
  EXPECT_EQ(fact(second, "SEOOptions"), "IndexURL,IndexLinks,AllowArchive,AllowODP");
  EXPECT_TRUE(std::filesystem::exists(StoredFile(*second)));

  TOldPages pages;
  Project->Data->CheckOut(false, true);
  pages.LoadFromIni(*Project->Data->GetConfig(), "pk");
  Project->Data->CheckIn(true);
  // Five entries were written; the one with an empty page name is skipped.
  ASSERT_EQ(pages.Count(), 4);
  // Its Document entry is empty, so the name comes from the state text, despite the unfinished
  // "I(" at its end.
  EXPECT_EQ(pages.Items(2).Document, "Gone");
  EXPECT_EQ(pages.Items(0).PackageID, "pk");
  ASSERT_NE(pages.FindByPage("lost"), nullptr);
}

} // namespace
} // namespace bravel::project
