// What the main window's build reads of a stored document's parameters and
// group levels and of a query's key fields, before the generators take it.
#include "apps/bravel/ItemSettings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/codegen/DocumentCodeGenerators.h"
#include "designers/DocumentBands.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"

namespace bravel::app {
namespace {

using compiler::codegen::TInlineColumn;

// The one name goes into both Name and SQLName, while the source stays apart: an expected "Guid"
// is therefore the column's name and not its source, brn$guid.
TInlineColumn Column(const std::string &name, const std::string &source, bool primaryKey = false,
                     bool expression = false) {
  TInlineColumn column;
  column.Name = name;
  column.SQLName = name;
  column.SourceColumn = source;
  column.PrimaryKey = primaryKey;
  column.Expression = expression;
  return column;
}

TEST(ItemSettings, QueryKeyFieldsAreTheStoredListElseTheGUIDElseThePrimaryKey) {
  // Id is a primary key here too, so the case without a stored list shows that the GUID column
  // goes before the primary key.
  const std::vector<TInlineColumn> withGuid = {Column("Id", "ID", true), Column("Guid", "brn$guid"),
                                               Column("Customer", "CUSTOMER")};
  // Total is marked as primary key and as expression, so only the expression flag can keep it out
  // of the expected Id and Line.
  const std::vector<TInlineColumn> keyed = {Column("Id", "ID", true), Column("Line", "LINE", true),
                                            Column("Total", "", true, true), Column("Customer", "CUSTOMER")};
  struct TCase {
    const char *Title;
    std::vector<std::string> Stored; // the "Key Fields" lines; none: no section
    std::vector<TInlineColumn> Columns;
    std::vector<std::string> Expected;
  };
  const std::vector<TCase> cases = {
      {"stored list wins over the GUID", {"Customer", "Id"}, withGuid, {"Customer", "Id"}},
      {"empty lines of the stored list are skipped", {"", "Customer"}, withGuid, {"Customer"}},
      {"no list: the GUID column, whatever its case", {}, withGuid, {"Guid"}},
      {"no GUID: the primary-key columns, expressions left out", {}, keyed, {"Id", "Line"}},
      {"no key at all", {}, {Column("Customer", "CUSTOMER")}, {}},
  };
  for (const TCase &test : cases) {
    // Each case gets a header of its own, so no stored line is left over for the next one.
    foundation::TXMLIniFile header("", "brn:header", true);
    // An empty list writes nothing at all, so those cases test a header without the section and
    // not one with a Count of 0.
    if (!test.Stored.empty()) {
      header.WriteInteger("Key Fields", "Count", int32_t(test.Stored.size()));
      // Lines are numbered from 0 and Count includes the empty ones: {"", "Customer"} is stored as
      // Count 2, Line0 empty and Line1 "Customer", of which only "Customer" comes back.
      for (size_t n = 0; n < test.Stored.size(); ++n)
        header.WriteString("Key Fields", "Line" + std::to_string(n), test.Stored[n]);
    }
    EXPECT_EQ(QueryKeyFields(&header, test.Columns), test.Expected) << test.Title;
  }
  // A null header is a valid argument and counts as having no stored list, so the choice falls to
  // the GUID column.
  EXPECT_EQ(QueryKeyFields(nullptr, withGuid), std::vector<std::string>{"Guid"}) << "no header";
}

TEST(ItemSettings, DocumentGroupsAndParametersAsTheGeneratorsTakeThem) {
  // All ten levels exist, each made with its own index; a level is unused because its data field
  // is empty, not because its pointer is null.
  std::array<std::unique_ptr<designers::TDocumentGroup>, 10> groups;
  for (size_t n = 0; n < groups.size(); ++n)
    groups[n] = std::make_unique<designers::TDocumentGroup>(int32_t(n));
  groups[0]->SetDataField("CUSTOMER");
  groups[0]->SortStyle = 1;
  groups[0]->KeepTogether = 1;
  // Level 7 is used while 1 to 6 are not, which shows that a group keeps its level's index in the
  // result instead of moving up to fill a gap.
  groups[7]->SetDataField("AMOUNT");
  groups[7]->KeepTogether = 2;
  // A level without a data field has no group, whatever else it keeps.
  groups[4]->SortStyle = 1;
  groups[4]->KeepTogether = 1;
  const auto result = DocumentGroups(groups);
  for (size_t n = 0; n < result.size(); ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const std::string expected = n == 0 ? "CUSTOMER" : n == 7 ? "AMOUNT" : "";
    EXPECT_EQ(result[n].GroupID, expected);
  }
  // Level 0's SortStyle of 1 becomes Descending; level 7 leaves SortStyle as constructed and comes
  // out ascending.
  EXPECT_TRUE(result[0].Descending);
  EXPECT_EQ(result[0].KeepTogether, 1);
  EXPECT_FALSE(result[7].Descending);
  EXPECT_EQ(result[7].KeepTogether, 2);
  // Level 4 was given a KeepTogether of 1, so the 0 here shows that the setting is dropped with
  // the missing field.
  EXPECT_EQ(result[4].KeepTogether, 0);

  foundation::TWebParameterList list;
  list.AddParameter(foundation::wpkDataSource, "ViewMode", "String", "In", "vmSingle", "", "");
  list.AddParameter(foundation::wpkMethod, "Shown", "Integer", "Out", "", "", "");
  list.AddParameter(foundation::wpkMethod, "Customer", "", "", "it's", "", "");
  const auto parameters = DocumentParameters(list);
  ASSERT_EQ(parameters.size(), 3u);
  // The kinds arrive as plain numbers, 0 for wpkDataSource and 1 for wpkMethod, in the order in
  // which the parameters were added.
  EXPECT_EQ(parameters[0].Kind, 0);
  EXPECT_EQ(parameters[0].DefaultValue, "vmSingle");
  EXPECT_EQ(parameters[1].Kind, 1);
  EXPECT_EQ(parameters[1].InOut, "Out");
  EXPECT_EQ(parameters[1].DataType, "Integer");
  // Empty type and direction keep the generators' own defaults.
  EXPECT_EQ(parameters[2].DataType, "String");
  EXPECT_EQ(parameters[2].InOut, "In");
  // The apostrophe passes through unchanged: no quoting or escaping is done at this stage.
  EXPECT_EQ(parameters[2].DefaultValue, "it's");
}

} // namespace
} // namespace bravel::app
