// The data view's column layout merged from the stored one and the data
// set's fields.
#include "dbdesign/TableQueryViewFrame.h"

#include <gtest/gtest.h>

using namespace bravel::dbdesign;

namespace {

// Fields holds what the data set has now, Known the fields it had when the layout was saved. An
// expected entry pairs a position in Fields with a width, so a stored C of 50 over A, B, C becomes
// {2, 50}.
struct TLayoutCase {
  const char *Name;
  std::vector<std::string> Fields;
  std::vector<TStoredGridColumn> Stored;
  // Tells a new field from one whose column was taken away: NEW is missing here and is appended at
  // width 100, while B and C are listed here without a stored column and stay away.
  std::vector<std::string> Known;
  std::vector<TGridColumn> Expected;
};

} // namespace

TEST(TableQueryView, StoredLayoutsComeBackWithTheFieldsTheDataSetHasNow) {
  const std::vector<std::string> abc{"A", "B", "C"};
  const TLayoutCase cases[] = {
      {"never saved: one column per field", abc, {}, {}, {{0, 100}, {1, 100}, {2, 100}}},
      {"order and widths kept", abc, {{"C", 50}, {"A", 180}, {"B", 90}}, abc, {{2, 50}, {0, 180}, {1, 90}}},
      {"a duplicated column shows once, the first", abc, {{"A", 80}, {"B", 90}, {"A", 120}, {"C", 70}}, abc,
       {{0, 80}, {1, 90}, {2, 70}}},
      {"the column of a vanished field goes", {"A", "C"}, {{"A", 60}, {"B", 70}, {"C", 80}}, abc,
       {{0, 60}, {1, 80}}},
      {"a field added since the save comes last", {"A", "B", "NEW"}, {{"B", 70}, {"A", 60}}, {"A", "B"},
       {{1, 70}, {0, 60}, {2, 100}}},
      {"a known field without a column stays away", abc, {{"A", 60}}, abc, {{0, 60}}},
      {"a width below the least is raised", {"A"}, {{"A", 3}}, {"A"}, {{0, 16}}},
      {"system fields get no column of their own", {"ID", "BRN$GUID", "brn$cts", "NAME"}, {}, {},
       {{0, 100}, {3, 100}}},
      {"a stored layout may show one", {"ID", "BRN$GUID"}, {{"BRN$GUID", 70}}, {"ID", "BRN$GUID"}, {{1, 70}}},
  };
  for (const TLayoutCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Order counts as well as content, since the vectors are compared element by element.
    EXPECT_EQ(MergeGridLayout(c.Fields, c.Stored, c.Known), c.Expected);
  }
}
