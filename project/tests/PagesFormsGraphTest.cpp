// The graph of forms shown in forms, alone and as the pages' stored states
// make it.
#include "project/PagesFormsGraph.h"

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project {
namespace {

TEST(TPagesFormsGraph, ContainsFollowsTheFormsShownInsideAndRefusesACycle) {
  TPagesFormsGraph graph;
  graph.AddParentForm("Lines", "Orders");
  graph.AddParentForm("Notes", "Lines");
  graph.AddParentForm("Lines", "orders"); // once only
  EXPECT_TRUE(graph.Contains("Orders", "Lines"));
  EXPECT_TRUE(graph.Contains("ORDERS", "notes"));
  EXPECT_FALSE(graph.Contains("Notes", "Orders"));
  EXPECT_FALSE(graph.Contains("Orders", "Unknown"));
  EXPECT_FALSE(graph.Contains("Unknown", "Orders"));
  try {
    graph.AddParentForm("Orders", "Notes");
    FAIL() << "a cycle was taken";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), "Internal error in TPagesFormsGraph.AddParentForm (Orders, Notes)");
  }
  EXPECT_FALSE(graph.Contains("Notes", "Orders"));
}

class PagesFormsGraphTest : public testing::ProjectFixture {
protected:
  // A page whose stored facts hold this state text, as its last save left it.
  void PageWithStates(const std::string &name, const std::string &states) {
    TBRProjectItem &page = Add(name, ikPage);
    ASSERT_TRUE(page.Data->CheckOut(true, true));
    page.Data->GetHeader()->WriteString("FastLookup", "State", states);
    page.Data->CheckIn(false);
  }
};

TEST_F(PagesFormsGraphTest, EveryPageStateNamingBothFormsIsAnEdge) {
  // Home shows Orders, and in Orders' subform Lines, in Lines' subform Notes
  // (its parameters percent-encoded); Shop shows Catalog in Orders' other
  // subform. The page's own main form names no holder and adds nothing.
  PageWithStates("Home", "I(Orders!!)I(Lines!Orders%3ASub1!)I(Notes!Lines%3ASub2!id%3D7)");
  PageWithStates("Shop", "I(Catalog!orders%3ASub3!)");
  PageWithStates("Empty", "");
  Add("Orders", ikForm);
  const std::unique_ptr<TPagesFormsGraph> graph = Project->BuildPageFormsGraph();
  ASSERT_TRUE(graph);
  struct TCase {
    const char *Shown, *Holder;
    bool Contains;
  };
  const TCase cases[] = {
      {"Lines", "Orders", true},  {"Notes", "Orders", true},  {"Notes", "Lines", true},
      {"catalog", "ORDERS", true}, {"Orders", "Lines", false}, {"Lines", "Catalog", false},
      {"Orders", "Home", false},  {"Orders", "Orders", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Holder) + " shows " + c.Shown);
    EXPECT_EQ(graph->Contains(c.Shown, c.Holder), c.Contains);
  }
}

TEST_F(PagesFormsGraphTest, PagesThatShowFormsInsideEachOtherRaiseTheInternalError) {
  PageWithStates("One", "I(Lines!Orders%3ASub1!)");
  PageWithStates("Two", "I(Orders!Lines%3ASub1!)");
  try {
    Project->BuildPageFormsGraph();
    FAIL() << "a cycle was taken";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), "Internal error in TPagesFormsGraph.AddParentForm (Lines, Orders)");
  }
}

} // namespace
} // namespace bravel::project
