// Page addresses and page-state texts: splitting, joining, renaming, and
// the text a page keeps read back as it was written.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project/PageStates.h"

namespace bravel::project {
namespace {

TEST(PageURL, SplitsAndJoinsPageNamesAndParameters) {
  struct TCase {
    const char *URL, *Page, *Params;
  };
  const TCase cases[] = {
      {"Orders/[id]/[year]", "Orders", "id`year"},
      {"Orders\\[id]", "Orders", "id"},
      {"Shop/Orders/[id]", "Shop/Orders", "id"},
      {"Orders", "Orders", ""},
      {"Orders/", "Orders/", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.URL);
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

  EXPECT_TRUE(IsSamePageURL("orders", "Orders/[id]"));
  EXPECT_FALSE(IsSamePageURL("Order", "Orders/[id]"));
  EXPECT_EQ(RenamePageInURL("orders/[id]", "Orders", "Sales"), "Sales/[id]");
  EXPECT_EQ(RenamePageInURL("OrdersOld/[id]", "Orders", "Sales"), "OrdersOld/[id]");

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
  removals.Add(info("", "Main", "Sub2"));
  std::string result;
  MergePageStates("I(Old!Main%3ASub1!)I(Gone!Main%3ASub2!)", updates, removals, result);
  EXPECT_EQ(result, "I(New!Main%3ASub1!)I(Added!Main%3ASub3!)");
}

} // namespace
} // namespace bravel::project
