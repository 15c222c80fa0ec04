// The page item: its stored facts (also the older single-URL form), URL
// texts and the states inherited along the parent pages.
#include <gtest/gtest.h>

#include "designers/WebForm.h"
#include "designers/WebPage.h"
#include "platform/component/ClassRegistry.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/PageStates.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers {
namespace {

// The flags are bits that can be combined, and their names are joined by commas without spaces. No
// flag at all is written as "none", which must read back as 0.
TEST(SEOOptions, TextFormBothWays) {
  struct TCase {
    TSEOOptions Options;
    const char *Text;
  };
  const TCase cases[] = {{0, "none"},
                         {soIndexURL | soAllowODP, "IndexURL,AllowODP"},
                         {soIndexURL | soIndexLinks | soAllowArchive | soAllowODP, "IndexURL,IndexLinks,AllowArchive,AllowODP"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SEOOptionsText(c.Options), c.Text);
    EXPECT_EQ(ParseSEOOptions(c.Text), c.Options);
  }
  // Reading is more lenient than writing: letter case and order do not matter, and an unknown name
  // such as "Bogus" is skipped without losing the ones around it.
  EXPECT_EQ(ParseSEOOptions("allowodp,Bogus,INDEXLINKS"), soAllowODP | soIndexLinks);
}

class WebPageTest : public project::testing::ProjectFixture {
protected:
  TBRWebPage &AddPage(const std::string &name) {
    auto item = MakeDesignedItem(Project.get(), name, project::ikPage);
    return dynamic_cast<TBRWebPage &>(Project->AddItem(std::move(item)));
  }
  // Facts as an older or another program left them: written through a
  // plain item, then read by a page item of the same name.
  TBRWebPage &PageWithStoredFacts(const std::string &name,
                                  const std::vector<std::pair<std::string, std::string>> &facts) {
    project::TBRProjectItem &plain = Add(name, project::ikPage);
    // An EXPECT is used because the ASSERT macros return without a value, which does not compile
    // in a function that returns a reference.
    EXPECT_TRUE(plain.Data->CheckOut(true, true));
    for (const auto &[key, value] : facts)
      plain.Data->GetHeader()->WriteString("FastLookup", key, value);
    plain.Data->CheckIn(false);
    // The plain item has to leave the project before a page of the same name is added, which then
    // finds the stored facts.
    Project->RemoveItem(plain);
    TBRWebPage &page = AddPage(name);
    // Loading the record is what fills the page's fields from the stored facts.
    page.Data->Load(false);
    return page;
  }
  // Loading the record also resets the page's fields to what is stored, so calling this before
  // Save loses unsaved changes. "<missing>" tells a key that was never written from an empty
  // value.
  std::string Stored(TBRWebPage &page, const std::string &key) {
    page.Data->Load(false);
    return page.Data->GetHeader()->ReadString("FastLookup", key, "<missing>");
  }
};

TEST_F(WebPageTest, OlderSingleURLLoadsAsTheFirstAndSavesAsACountedList) {
  // The record has a single "URL" and no count. It must appear as the only entry of the list.
  TBRWebPage &page = PageWithStoredFacts("Home", {{"URL", "welcome"}, {"Title", "Start"}, {"SEOOptions", "IndexURL"}});
  EXPECT_EQ(page.URLs, (std::vector<std::string>{"welcome"}));
  EXPECT_EQ(page.GetURL(), "welcome");
  EXPECT_EQ(page.Title, "Start");
  EXPECT_EQ(page.SEOOptions, soIndexURL);
  EXPECT_EQ(page.ImageIndex, 73);
  ASSERT_TRUE(page.Save());
  EXPECT_EQ(Stored(page, "URLCount"), "1");
  EXPECT_EQ(Stored(page, "URL0"), "welcome");
  // The parameters are written even when empty, so each address has both of its keys; otherwise
  // "<missing>" would come back.
  EXPECT_EQ(Stored(page, "URLParams0"), "");
}

TEST_F(WebPageTest, EveryFactSurvivesASaveAndAReload) {
  TBRWebPage &page = AddPage("Shop");
  page.URLs = {"shop", "store"};
  // One entry fewer than there are addresses. The gap is filled with an empty text, which shows
  // both in the record and in the list read back.
  page.URLParams = {"id=1"};
  page.Params = "id`tab";
  page.WebDocName = "Orders";
  page.ParentPage = "Home";
  page.Title = "Shop";
  page.Description = "All we sell";
  // One state is I(form!place!parameters). The colon between form and subform is written as %3A,
  // and the parameters are empty here.
  page.States = "I(Lines!Orders%3ASub1!)";
  page.SEOOptions = soIndexURL | soAllowODP;
  ASSERT_TRUE(page.Save());
  EXPECT_EQ(Stored(page, "URLParams1"), "");
  EXPECT_EQ(Stored(page, "SEOOptions"), "IndexURL,AllowODP");

  // The fields are emptied so that the values checked next can only come from the record.
  page.URLs.clear();
  page.Params.clear();
  page.SEOOptions = 0;
  page.Data->Load(false);
  EXPECT_EQ(page.URLs, (std::vector<std::string>{"shop", "store"}));
  EXPECT_EQ(page.URLParams, (std::vector<std::string>{"id=1", ""}));
  EXPECT_EQ(page.Params, "id`tab");
  EXPECT_EQ(page.WebDocName, "Orders");
  EXPECT_EQ(page.ParentPage, "Home");
  EXPECT_EQ(page.Description, "All we sell");
  EXPECT_EQ(page.SEOOptions, soIndexURL | soAllowODP);
  EXPECT_EQ(page.GetStateForms(), (std::vector<std::string>{"Lines"}));
}

TEST_F(WebPageTest, MissingFactsReadAsEmpty) {
  TBRWebPage &page = PageWithStoredFacts("Blank", {});
  EXPECT_TRUE(page.URLs.empty());
  EXPECT_EQ(page.GetURL(), "");
  EXPECT_EQ(page.States + page.Params + page.WebDocName + page.ParentPage, "");
  EXPECT_EQ(page.SEOOptions, 0);
  // No document name is stored, so there is no document to find, and the answer is null.
  EXPECT_EQ(page.GetWebDocument(), nullptr);
}

TEST_F(WebPageTest, URLPatternAndPath) {
  TBRWebPage &page = AddPage("Shop");
  page.Params = "id`tab";
  // The page has no address of its own yet, so its name takes the place of one. The pattern puts
  // each parameter in brackets, and the path leaves them bare.
  EXPECT_EQ(page.GetURLPattern(), "Shop/[id]/[tab]");
  EXPECT_EQ(page.GetURLPath(), "Shop/id/tab");
  // The slash at the end must not be doubled when parameters follow. Without parameters the
  // address is returned as it is, with its slash.
  page.SetURL("store/");
  EXPECT_EQ(page.GetURLPattern(), "store/[id]/[tab]");
  page.Params.clear();
  EXPECT_EQ(page.GetURLPath(), "store/");
  page.SetURL("market");
  EXPECT_EQ(page.URLs, (std::vector<std::string>{"market"}));
}

TEST_F(WebPageTest, StatesAreInheritedAlongTheParentChainAndACycleEnds) {
  TBRWebPage &top = AddPage("Top");
  TBRWebPage &middle = AddPage("Middle");
  TBRWebPage &child = AddPage("Child");
  // Top shows Lines in Orders.Sub1 and Notes in Orders.Sub2; the child has
  // Sub2 without a form, Middle adds Sub3.
  top.States = "I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)";
  middle.States = "I(Help!Orders%3ASub3!)";
  // This state names a place but no form. The form is filled in from further up the chain, so Sub2
  // shows "Notes" from Top.
  child.States = "I(!Orders%3ASub2!)";
  child.ParentPage = "Middle";
  middle.ParentPage = "Top";
  // Closes the circle Child, Middle, Top, Child. A walk up the parents has to notice pages it has
  // already visited, or it would not end.
  top.ParentPage = "Child";

  // Because of the circle each page reaches the other two, so all three starting points give the
  // same three states.
  for (TBRWebPage *start : {&child, &middle, &top}) {
    SCOPED_TRACE(start->GetName());
    project::TPageStates states;
    start->GetInheritedStates(states);
    ASSERT_EQ(states.Count(), 3);
    // Form and subform are found without regard to case. The parameters come back decoded, "a%3D1"
    // as "a=1".
    const project::TPageStateInfo *sub1 = states.Find("orders", "SUB1");
    ASSERT_NE(sub1, nullptr);
    EXPECT_EQ(sub1->ShownForm, "Lines");
    EXPECT_EQ(sub1->Params, "a=1");
    ASSERT_NE(states.Find("Orders", "Sub2"), nullptr);
    EXPECT_EQ(states.Find("Orders", "Sub2")->ShownForm, "Notes");
    EXPECT_EQ(states.Find("Orders", "Sub3")->ShownForm, "Help");
  }
}

TEST_F(WebPageTest, SetParentPageStoresUnderACheckOut) {
  TBRWebPage &page = AddPage("Shop");
  // There is no call of Save here: the method itself writes the parent to the record.
  ASSERT_TRUE(page.SetParentPage("Home"));
  EXPECT_EQ(Stored(page, "ParentPage"), "Home");
}

} // namespace
} // namespace bravel::designers

namespace bravel::designers {
namespace {

// A closed form answers from its stored facts; missing or out-of-range
// values read as the first value.
TEST_F(WebPageTest, FormsAnswerTheirStoredFacts) {
  project::TBRProjectItem &plain = Add("Orders", project::ikForm);
  ASSERT_TRUE(plain.Data->CheckOut(true, true));
  foundation::TXMLIniFile &header = *plain.Data->GetHeader();
  // The mode is stored as a number counted from 0, so 2 is the editable list.
  header.WriteInteger("FastLookup", "ViewMode", 2);
  header.WriteInteger("FastLookup", "ColumnCount", 3);
  // Out of range on purpose: 9 is no content layout, so the first one is expected.
  header.WriteInteger("FastLookup", "ContentLayout", 9);
  header.WriteString("NavigationBars", "FooterNavigationBar", "Compact");
  plain.Data->CheckIn(false);
  Project->RemoveItem(plain);
  auto &form = dynamic_cast<TBRWebForm &>(Project->AddItem(MakeDesignedItem(Project.get(), "Orders", project::ikForm)));
  form.Data->Load(false);
  EXPECT_EQ(form.GetViewMode(), TPageViewMode::vmContinuousEditable);
  EXPECT_EQ(form.GetColumnCount(), 3);
  EXPECT_EQ(form.GetContentLayout(), TContentLayout::clHorizontal);
  EXPECT_EQ(form.GetHeaderNavigationBar(), "");
  EXPECT_EQ(form.GetFooterNavigationBar(), "Compact");
  // The search ignores case and may return the form itself. "Home" does not exist and gives null.
  EXPECT_EQ(form.FindItemOfOwnKind("orders"), &form);
  EXPECT_EQ(form.FindItemOfOwnKind("Home"), nullptr);
  EXPECT_EQ(form.ImageIndex, 10);

  auto &blank = dynamic_cast<TBRWebForm &>(Project->AddItem(MakeDesignedItem(Project.get(), "Blank", project::ikForm)));
  EXPECT_EQ(blank.GetViewMode(), TPageViewMode::vmSingle);
  // With nothing stored the count reads as 0, unlike the 1 that a new design document starts with.
  EXPECT_EQ(blank.GetColumnCount(), 0);
}

} // namespace
} // namespace bravel::designers

namespace bravel::designers {
namespace {

TEST_F(WebPageTest, StateChangesReachEveryPageBelowAndACycleEnds) {
  TBRWebPage &top = AddPage("Top");
  TBRWebPage &middle = AddPage("Middle");
  TBRWebPage &child = AddPage("Child");
  TBRWebPage &other = AddPage("Other");
  // Written in lower case, so the chain from Middle to Top works only if parent names are matched
  // without regard to case.
  middle.ParentPage = "top";
  child.ParentPage = "Middle";
  top.ParentPage = "Child";
  other.States = "I(Lines!Orders%3ASub1!)";
  middle.States = "I(Lines!Orders%3ASub1!)I(Help!Orders%3ASub3!)";
  child.States = "I(Notes!Orders%3ASub2!)";
  // The changes are applied to stored pages, so the starting states have to be saved first. Later
  // the pages are loaded again to see the result.
  for (TBRWebPage *page : {&top, &middle, &child, &other})
    ASSERT_TRUE(page->Save());

  // Sub1 changes its value, Sub2 stays, Sub3 goes.
  ASSERT_TRUE(top.ApplyStateChanges("I(Lines!Orders%3ASub1!)I(Notes!Orders%3ASub2!)I(Help!Orders%3ASub3!)",
                                    "I(Lines!Orders%3ASub1!id%3D2)I(Notes!Orders%3ASub2!)"));
  for (TBRWebPage *page : {&middle, &child, &other, &top})
    page->Data->Load(false);
  project::TPageStates states;
  states.LoadFromString(middle.States);
  // Sub3 was removed and Sub1 took the new parameters. Sub2 did not change between the two texts,
  // so it isn't added to a page that lacked it.
  ASSERT_EQ(states.Count(), 1);
  EXPECT_EQ(states.Items(0).Params, "id=2");
  states.LoadFromString(child.States);
  // The child had only Sub2. The changed Sub1 is added although the child had no entry for it,
  // which makes two.
  ASSERT_EQ(states.Count(), 2);
  EXPECT_EQ(states.Find("Orders", "Sub2")->ShownForm, "Notes");
  EXPECT_EQ(states.Find("Orders", "Sub1")->Params, "id=2");
  // Not below Top, and Top itself (reached again through the cycle) stay.
  EXPECT_EQ(other.States, "I(Lines!Orders%3ASub1!)");
  EXPECT_EQ(top.States, "");
}

TEST_F(WebPageTest, InspectedPageWritesItsURLsAndOptionsIntoTheItem) {
  RegisterWebPageClass();
  TBRWebPage &page = AddPage("Shop");
  // The inspected object works on the page item it was given, so setting a property changes that
  // item's fields directly.
  TWebPage shown(page);
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass("TWebPage");
  ASSERT_NE(cls, nullptr);
  const component::TPropertyInfo *urls = cls->FindProperty("PublishedURLs");
  const component::TPropertyInfo *seo = cls->FindProperty("SEOOptions");
  ASSERT_NE(urls, nullptr);
  ASSERT_NE(seo, nullptr);
  // Blank lines go, CR LF breaks lines, backslashes are slashes, a line's
  // parameters stay with its address.
  urls->Set(shown, component::TValue(std::string("Products\\[ProductID]\r\n\n  \nForum/[Thread]/[Post]\nStore/Software")));
  EXPECT_EQ(page.URLs, (std::vector<std::string>{"Products", "Forum", "Store/Software"}));
  // The bracketed parts are taken out of the address and joined by a backtick:
  // "Forum/[Thread]/[Post]" becomes "Forum" with "Thread`Post". A line without brackets gets an
  // empty entry, so both lists stay equally long.
  EXPECT_EQ(page.URLParams, (std::vector<std::string>{"ProductID", "Thread`Post", ""}));
  EXPECT_EQ(std::get<std::string>(urls->Get(shown)), "Products/[ProductID]\nForum/[Thread]/[Post]\nStore/Software");
  seo->Set(shown, component::TValue(int64_t(soIndexLinks | soAllowODP)));
  EXPECT_EQ(page.SEOOptions, soIndexLinks | soAllowODP);
  // These two properties change only the item's fields. They must be saved before Stored is
  // called, since that loads the record again.
  ASSERT_TRUE(page.Save());
  EXPECT_EQ(Stored(page, "URL1"), "Forum");
  EXPECT_EQ(Stored(page, "URLParams1"), "Thread`Post");
  EXPECT_EQ(Stored(page, "SEOOptions"), "IndexLinks,AllowODP");
}

// The inspector's "ParentPage" stores the parent at once, in the parent's
// own spelling; a name that is no page, the page itself or a page below it
// is refused and the stored parent stays.
TEST_F(WebPageTest, InspectedParentPageIsStoredOrRefused) {
  RegisterWebPageClass();
  TBRWebPage &top = AddPage("Top");
  TBRWebPage &middle = AddPage("Middle");
  TBRWebPage &child = AddPage("Child");
  // A name that exists in the project but belongs to a form, for the case where an item is found
  // and still is not a page.
  Add("Orders", project::ikForm);
  middle.ParentPage = "Top";
  const component::TPropertyInfo *parent =
      component::TClassRegistry::Instance().FindClass("TWebPage")->FindProperty("ParentPage");
  ASSERT_NE(parent, nullptr);
  TWebPage shownChild(child);
  // Blanks around the name are dropped, and the page is found in spite of the lower case.
  parent->Set(shownChild, component::TValue(std::string(" middle ")));
  EXPECT_EQ(child.ParentPage, "Middle");
  // Nothing was saved by the test, so the value must have been written when the property was set.
  EXPECT_EQ(Stored(child, "ParentPage"), "Middle");
  EXPECT_EQ(std::get<std::string>(parent->Get(shownChild)), "Middle");

  struct TCase {
    TBRWebPage *Page;
    const char *Name;
    const char *Message;
  };
  const TCase refused[] = {
      {&child, "Nowhere", "\"Nowhere\" is not a page of the project"},
      {&child, "Orders", "\"Orders\" is not a page of the project"},
      {&child, "CHILD", "A page cannot be its own parent page"},
      {&top, "Child", "\"Child\" is below \"Top\": the pages would be each other's parent"},
  };
  // By now Child stands below Middle and Middle below Top. Making Child the parent of Top would
  // close a circle, which the last row expects to be refused.
  for (const TCase &c : refused) {
    SCOPED_TRACE(c.Name);
    TWebPage shown(*c.Page);
    const std::string before = c.Page->ParentPage;
    try {
      parent->Set(shown, component::TValue(std::string(c.Name)));
      // Reached only if the name was accepted without an exception, which is a failure in each of
      // these rows.
      ADD_FAILURE() << "accepted";
    } catch (const std::exception &error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
    EXPECT_EQ(c.Page->ParentPage, before);
  }
  // The child now inherits along Middle to Top; an empty name clears it.
  top.States = "I(Lines!Orders%3ASub1!)";
  project::TPageStates states;
  // The child has no states of its own, so Sub1 has to come up two steps. Top's states were not
  // saved, so the fields of the items are read here and not the records.
  child.GetInheritedStates(states);
  ASSERT_NE(states.Find("Orders", "Sub1"), nullptr);
  // An empty name is accepted although no page is called that, and it too is stored at once.
  parent->Set(shownChild, component::TValue(std::string()));
  EXPECT_EQ(Stored(child, "ParentPage"), "");
}

} // namespace
} // namespace bravel::designers
