// The data view's record filter, the filter manager of detail data sets,
// the detail levels built from relationships and the layout's sections.
#include "dbdesign/DataGridUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

using namespace bravel::dbdesign;
using bravel::foundation::TXMLIniFile;

namespace {

using Op = TFilterOperator;
// An empty optional is the null of a record, kept apart from the empty text "": only the blank
// conditions treat the two alike.
const std::optional<std::string> Null;

TRecordValues Row(std::initializer_list<std::optional<std::string>> values) { return TRecordValues(values); }

// Each ID is its row index plus one, so expected ID lists can be read off the rows. Row 4 has a
// null customer, which tells a null key from a null value, and row 3 alone lies in region S.
TFilterableRows Orders() {
  TFilterableRows rows;
  rows.Fields = {"ID", "CUSTOMER_ID", "REGION"};
  rows.Rows = {Row({"1", "1", "N"}), Row({"2", "2", "N"}), Row({"3", "1", "S"}), Row({"4", Null, "N"})};
  return rows;
}

// VisibleRows gives indexes into Rows, not records. The first column is dereferenced and parsed
// without a check, so every visible row needs a numeric text there.
std::vector<int> Ids(const TFilterableRows &rows) {
  std::vector<int> ids;
  for (int row : rows.VisibleRows())
    ids.push_back(std::stoi(*rows.Rows[size_t(row)][0]));
  return ids;
}

} // namespace

TEST(DataGridFilter, ConditionsCompareNumbersAsNumbersAndMatchNullsOnlyWhenBlank) {
  struct TCase {
    const char *Name;
    TFilterCondition Condition;
    std::optional<std::string> Value;
    bool Accepted;
  };
  // Values compare as numbers when both sides are numbers: as texts "10" would sort before "9" and
  // "75.00" would differ from "75". With "a10" on one side the comparison is by text. A null fails
  // every comparison here except not-equal and blank.
  const TCase cases[] = {
      {"numbers as numbers: 10 > 9", {0, Op::Greater, "9"}, "10", true},
      {"texts as texts: 'b' > 'a10'", {0, Op::Greater, "a10"}, "b", true},
      {"a decimal equals its integer", {0, Op::Equal, "75"}, "75.00", true},
      {"<= holds on equal values", {0, Op::LessOrEqual, "3"}, "3", true},
      {"text equality keeps case", {0, Op::Equal, "london"}, "London", false},
      {"like ignores case, % any run", {0, Op::Like, "%PASCAL"}, "Blaise Pascal", true},
      {"like's _ is one character", {0, Op::Like, "L_ndon"}, "London", true},
      {"like must cover the whole text", {0, Op::Like, "Lon"}, "London", false},
      {"not like", {0, Op::NotLike, "%x%"}, "London", true},
      {"a null is not equal to anything", {0, Op::Equal, ""}, Null, false},
      {"a null is not less than anything", {0, Op::Less, "5"}, Null, false},
      {"a null differs from any value", {0, Op::NotEqual, "5"}, Null, true},
      {"a null is blank", {0, Op::Blank, ""}, Null, true},
      {"an empty text is blank", {0, Op::Blank, ""}, "", true},
      {"a value is not blank", {0, Op::NotBlank, ""}, "x", true},
      {"a field outside the record meets nothing", {3, Op::NotBlank, ""}, "x", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The record holds just this one value, so field 0 is the value and field 3 of the last case
    // lies outside the record.
    EXPECT_EQ(ConditionAccepts(c.Condition, {c.Value}), c.Accepted);
  }
  // Every condition must hold; no condition keeps every record.
  const std::vector<TFilterCondition> both{{0, Op::GreaterOrEqual, "2"}, {1, Op::Like, "n%"}};
  // The three rows meet both conditions, fail only the first (1 >= 2) and fail only the second
  // ("South" like "n%"), so neither condition can be skipped unnoticed.
  EXPECT_TRUE(FilterAccepts(both, Row({"2", "North"})));
  EXPECT_FALSE(FilterAccepts(both, Row({"1", "North"})));
  EXPECT_FALSE(FilterAccepts(both, Row({"2", "South"})));
  EXPECT_TRUE(FilterAccepts({}, Row({Null})));
  // The field indexes turn into names from the second argument, and values are quoted even when
  // they are numbers. A blank condition has no operand, so its stored value is left out of the
  // text.
  EXPECT_EQ(FilterText(both, {"ID", "REGION"}), "ID >= '2' AND REGION like 'n%'");
  EXPECT_EQ(FilterText({{0, Op::Blank, "ignored"}}, {"ID"}), "ID is blank");
}

TEST(DataGridFilter, TheManagerNarrowsADetailDataSetAndGivesItsOwnFilterBack) {
  TFilterableRows orders = Orders();
  // The data set's own filter: region N only.
  const TRecordFilter own = [](const TRecordValues &row) { return row[2] == "N"; };
  orders.OnFilterRecord = own;
  // The filter function is set but switched off, so the manager has two things to give back: the
  // function and the flag.
  orders.Filtered = false;
  TFilterManager manager;
  manager.DetailFirst(orders, "customer_id", {"1"});
  EXPECT_TRUE(orders.Filtered);
  // Customer 1 has orders 1 and 3. Order 3 is in region S, so it shows only because the data set's
  // own filter was off when the manager took over.
  EXPECT_EQ(Ids(orders), (std::vector<int>{1, 3}));
  // A second master row: the same object, its values replaced. The names
  // are found ignoring case.
  manager.DetailFirst(orders, "CUSTOMER_ID", {"2"});
  // Still one object after the second call. Had that call saved the data set's current filter
  // again, it would have stored the manager's own filter and lost the region filter checked at the
  // end.
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(manager.Find(orders, "Customer_Id"), 0);
  EXPECT_EQ(Ids(orders), (std::vector<int>{2}));
  // A null key matches no master row, not the null detail row.
  manager.DetailFirst(orders, "CUSTOMER_ID", {Null});
  // Order 4 has a null customer too, yet it stays hidden: two nulls do not match here.
  EXPECT_TRUE(Ids(orders).empty());
  // The end of loading drops the filter object and restores the data set, so Find then gives -1
  // instead of an index.
  manager.DetailLoaded(orders, "CUSTOMER_ID");
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_EQ(manager.Find(orders, "CUSTOMER_ID"), -1);
  EXPECT_FALSE(orders.Filtered);
  // Switching the flag on by hand shows which function came back: region N keeps 1, 2 and 4,
  // without the customer condition.
  orders.Filtered = true;
  EXPECT_EQ(Ids(orders), (std::vector<int>{1, 2, 4}));
}

TEST(DataGridFilter, SeveralKeyFieldsAndUnknownNames) {
  TFilterableRows orders = Orders();
  TFilterManager manager;
  // The field list splits at ";" with blanks trimmed, and the values pair with the names in order.
  // Customer 1 alone would keep orders 1 and 3; region S leaves 3.
  manager.Add(orders, "CUSTOMER_ID; REGION", {"1", "S"});
  EXPECT_EQ(Ids(orders), (std::vector<int>{3}));
  // Another data set with the same names is another object.
  TFilterableRows other = Orders();
  manager.Add(other, "CUSTOMER_ID;REGION", {"2", "N"});
  EXPECT_EQ(manager.Count(), 2);
  EXPECT_EQ(Ids(other), (std::vector<int>{2}));
  // Removing the filter of one data set must not touch the other's, so the count falls from 2 to 1
  // and not to 0.
  manager.Remove(orders, "CUSTOMER_ID; REGION");
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_FALSE(orders.Filtered);
  // A name the data set lacks: refused, the data set untouched.
  TFilterableRows plain = Orders();
  EXPECT_THROW(manager.Add(plain, "NOPE", {"1"}), std::invalid_argument);
  // The names have to be resolved before anything is changed, otherwise a refused call would leave
  // the flag set or a filter behind.
  EXPECT_FALSE(plain.Filtered);
  EXPECT_FALSE(plain.OnFilterRecord);
  EXPECT_EQ(manager.Count(), 1);
}

namespace {

// Customers 1-n Orders 1-n Lines; Orders n-1 Regions; Lines 1-1 Notes; a
// cycle Parts 1-n Kits 1-n Parts; Ghosts is no table item.
TRelationSource Relations() {
  // Static, because the Links function below reads the list after this function has returned. In
  // each link the primary table and field come first, then the related ones; the last value is
  // true for one-to-many.
  static const std::vector<TRelationLink> all{
      {"Customers", "ID", "Orders", "CUSTOMER_ID", true}, {"Orders", "ID", "Lines", "ORDER_ID", true},
      {"Regions", "ID", "Orders", "REGION_ID", true},     {"Lines", "ID", "Notes", "LINE_ID", false},
      {"Parts", "ID", "Kits", "PART_ID", true},           {"Kits", "ID", "Parts", "KIT_ID", true},
      {"Customers", "ID", "Ghosts", "CUSTOMER_ID", true}, {"Customers", "", "Lines", "CUSTOMER_ID", true},
  };
  TRelationSource source;
  // A link is returned when the table is on either side, so choosing the side is left to the level
  // builder. For "Parts" both the link to Kits and the one back from Kits are returned.
  source.Links = [](const std::string &table) {
    std::vector<TRelationLink> links;
    for (const TRelationLink &link : all)
      if (bravel::rtl::SameText(link.PrimaryTable, table) || bravel::rtl::SameText(link.RelatedTable, table))
        links.push_back(link);
    return links;
  };
  source.IsTableItem = [](const std::string &table) { return table != "Ghosts"; };
  return source;
}

// Writes a tree of levels as one line so that a whole tree compares as a text. Each level is
// Table(detail key=master key), siblings are parted by a blank and children follow in brackets,
// written by the same function.
std::string Describe(const std::vector<TDetailLevel> &levels) {
  std::string text;
  for (const TDetailLevel &level : levels) {
    text += (text.empty() ? "" : " ") + level.Table + "(" + level.DetailKey + "=" + level.MasterKey + ")";
    if (!level.Children.empty())
      text += "[" + Describe(level.Children) + "]";
  }
  return text;
}

} // namespace

TEST(DataGridDetailLevels, RelationsBuildLevelsOnEitherSideAndCyclesStop) {
  struct TCase {
    const char *Table;
    bool PrimarySide;
    bool Added;
    const char *Levels;
  };
  // On the related side the keys change places: Orders below Customers is CUSTOMER_ID=ID, while
  // Customers below Orders is ID=CUSTOMER_ID, because the detail table is now the primary one.
  const TCase cases[] = {
      // Not the one-sided Notes, the field without a name nor the table
      // that is no item; Lines below Orders.
      {"customers", true, true, "Orders(CUSTOMER_ID=ID)[Lines(ORDER_ID=ID)]"},
      {"Orders", true, true, "Lines(ORDER_ID=ID)"},
      {"Lines", true, false, ""},
      // The related side: the tables an order refers to.
      {"Orders", false, true, "Customers(ID=CUSTOMER_ID) Regions(ID=REGION_ID)"},
      {"Customers", false, false, ""},
      // Parts -> Kits -> Parts: the second Parts is a level without levels.
      {"Parts", true, true, "Kits(PART_ID=ID)[Parts(KIT_ID=ID)]"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Table) + (c.PrimarySide ? " primary" : " related"));
    std::vector<TDetailLevel> levels;
    // The result tells whether any level was added, so it has to agree with the list: false goes
    // with an empty one.
    EXPECT_EQ(BuildDetailLevels(c.Table, Relations(), c.PrimarySide, levels), c.Added);
    EXPECT_EQ(Describe(levels), c.Levels);
  }
}

TEST(DataGridDetailLevels, RelationLinksReadAsTheProjectListsThem) {
  // The text names the related side first and the primary side after "=", the reverse of the order
  // in TRelationLink.
  const std::optional<TRelationLink> link = ParseRelationLink("Orders.CUSTOMER_ID=Customers.ID");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->RelatedTable + "/" + link->RelatedField + "/" + link->PrimaryTable + "/" + link->PrimaryField,
            "Orders/CUSTOMER_ID/Customers/ID");
  // Without "=" or without a field name on one side there is no link, rather than a link with
  // empty parts.
  EXPECT_FALSE(ParseRelationLink("Orders.CUSTOMER_ID"));
  EXPECT_FALSE(ParseRelationLink("Orders=Customers.ID"));
}

TEST(DataGridLayout, SavingErasesEveryViewSectionAndTheFilterComesBackByName) {
  TXMLIniFile settings("", "brn:config", true);
  settings.WriteString("GridView", "Count", "3");
  // Lower case on purpose: the prefix matches ignoring case, so this section goes as well. "Grid
  // Options" shares only "Grid" with the prefix and stays.
  settings.WriteString("gridview old level", "Count", "1");
  settings.WriteString("Grid Options", "NeverSaved", "0");
  settings.WriteString("Grid Available Columns", "Count", "0");
  const std::vector<std::string> fields{"ID", "NAME", "CITY"};
  const std::vector<TFilterCondition> filter{{2, Op::Equal, "London"}, {1, Op::Like, "A%"}};
  // The filter's own section begins with the prefix, so it has to be written after the erasing.
  // The second round shows that saving again leaves one such section, not two.
  for (int save = 0; save < 2; ++save) {
    DeleteSectionsWithPrefix(settings, "GridView");
    WriteGridFilter(settings, "GridView Filter", filter, fields);
  }
  bravel::rtl::TStringList sections;
  settings.ReadSections(sections);
  std::vector<std::string> names;
  for (int i = 0; i < sections.Count(); ++i)
    names.push_back(sections[i]);
  EXPECT_EQ(names, (std::vector<std::string>{"Grid Options", "Grid Available Columns", "GridView Filter"}));
  // Conditions are stored by field name and turned back into indexes on reading. With the fields
  // NAME and ID, the NAME condition moves from index 1 to 0 and the CITY one has no field left.
  EXPECT_EQ(ReadGridFilter(settings, "GridView Filter", fields), filter);
  // The fields in another order; a condition on a vanished field goes.
  EXPECT_EQ(ReadGridFilter(settings, "GridView Filter", {"name", "ID"}),
            (std::vector<TFilterCondition>{{0, Op::Like, "A%"}}));
  // No filter: no section.
  WriteGridFilter(settings, "GridView Filter", {}, fields);
  // The section existed from the saves above, so writing an empty filter has to remove it, not
  // merely write nothing.
  EXPECT_FALSE(settings.SectionExists("GridView Filter"));
}

TEST(DataGridNavigator, MagentaAndColoursNearItShowTheButtonFace) {
  struct TCase {
    int Red, Green, Blue;
    bool Mask;
  };
  // Distance from pure magenta alone does not decide: 128,0,128 is farther from it than 255,0,128,
  // yet only the former is masked. Blue may fall to 200 beside a full red, but not to 128.
  const TCase cases[] = {
      {255, 0, 255, true},  {240, 16, 250, true},  {128, 0, 128, true}, {255, 0, 200, true},
      {255, 0, 128, false}, {128, 0, 255, false},  {255, 128, 255, false}, {40, 72, 140, false},
      {150, 150, 150, false}, {0, 0, 0, false},    {255, 255, 255, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Red) + "," + std::to_string(c.Green) + "," + std::to_string(c.Blue));
    EXPECT_EQ(IsNavigatorMaskColour(c.Red, c.Green, c.Blue), c.Mask);
  }
  EXPECT_EQ(NavigatorButtonNames().size(), 16u);
  EXPECT_EQ(NavigatorButtonNames().front(), "FirstRecord");
  EXPECT_EQ(NavigatorButtonNames().back(), "SearchDataset");
}
