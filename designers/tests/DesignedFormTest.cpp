// The designed item's stored facts: widget entries, and what a closed item
// answers from its record.
#include <gtest/gtest.h>

#include "designers/DesignedForm.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers {
namespace {

TEST(TUsedWidgetInfoRec, ParsesThreePartEntriesOnly) {
  struct TCase {
    const char *Text;
    bool Accepted;
    const char *Control, *Widget;
    int32_t Revision;
  };
  const TCase cases[] = {
      {"Badge1.Badge.7", true, "Badge1", "Badge", 7},
      {"Badge1.Badge.x7", true, "Badge1", "Badge", 0},
      {"Badge1.Badge.", true, "Badge1", "Badge", 0},
      {"Badge1.Badge", false, "", "", 0},
      {"a.b.c.d", false, "", "", 0},
      {"", false, "", "", 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TUsedWidgetInfoRec entry;
    ASSERT_EQ(TUsedWidgetInfoRec::Parse(c.Text, entry), c.Accepted);
    if (!c.Accepted)
      continue;
    EXPECT_EQ(entry.ControlName, c.Control);
    EXPECT_EQ(entry.WidgetClass, c.Widget);
    EXPECT_EQ(entry.Revision, c.Revision);
  }
  TUsedWidgetInfoRec entry{"Badge", "Badge1", 3};
  EXPECT_EQ(entry.Text(), "Badge1.Badge.3");
  std::string first, second;
  EXPECT_TRUE(ParseTwoPartName("Box1.Panel", first, second));
  EXPECT_EQ(first + "|" + second, "Box1|Panel");
  EXPECT_FALSE(ParseTwoPartName("a.b.c", first, second));
}

TEST(MakeDesignedItem, MakesTheDesignedKindsOnly) {
  for (int kind = 0; kind < project::ikNone; ++kind) {
    SCOPED_TRACE(kind);
    auto item = MakeDesignedItem(nullptr, "X", uint8_t(kind));
    EXPECT_EQ(item != nullptr, project::IsDesignedKind(kind));
    if (item) {
      EXPECT_EQ(item->Kind, kind);
    }
  }
}

class DesignedFormTest : public project::testing::ProjectFixture {
protected:
  TBRDesignedForm &AddForm(const std::string &name) {
    return static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), name, project::ikForm)));
  }
  void StoreFacts(TBRDesignedForm &item, const std::vector<std::pair<std::string, std::string>> &facts) {
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    for (const auto &[key, value] : facts)
      item.Data->GetHeader()->WriteString("FastLookup", key, value);
    item.Data->CheckIn(false);
  }
};

TEST_F(DesignedFormTest, ClosedItemWithoutFactsReadsZeroAndEmpty) {
  TBRDesignedForm &item = AddForm("Orders");
  int32_t width = -1, height = -1;
  item.GetContentSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(item.GetStylesUsed(), "");
  EXPECT_EQ(item.GetWidgetsUsed(), "");
  EXPECT_TRUE(item.GetUsedWidgetNames().empty());
}

TEST_F(DesignedFormTest, ClosedItemAnswersFromItsStoredFacts) {
  TBRDesignedForm &item = AddForm("Orders");
  StoreFacts(item, {{"ContentWidth", "211667"},
                    {"ContentHeight", "105833"},
                    {"StylesUsed", "Header,Plain"},
                    {"WidgetsUsed", "Badge1.Badge.2,Badge2.Badge.3,Bad.Entry,Card1.Card.1"}});
  int32_t width = 0, height = 0;
  item.GetContentSize(width, height);
  EXPECT_EQ(width, 211667);
  EXPECT_EQ(height, 105833);
  EXPECT_EQ(item.GetStylesUsed(), "Header,Plain");
  // A malformed entry gives an empty name, each name comes once.
  EXPECT_EQ(item.GetUsedWidgetNames(), (std::vector<std::string>{"Badge", "", "Card"}));
}

} // namespace
} // namespace bravel::designers
