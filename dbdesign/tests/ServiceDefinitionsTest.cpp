// The name-mapping model of service connectors: choices carried from a
// connector's current definition into a fresh reading of its source,
// errors and name resets, and the tree's texts.
#include "dbdesign/ServiceDefinitions.h"

#include <gtest/gtest.h>

namespace bravel::dbdesign {
namespace {

// Objects that keep the error text the naming checks would set.
template <class TBase> class TWithError : public TBase {
public:
  using TBase::TBase;
  std::string GetError() const override { return Error; }
  void SetError(const std::string &text) override { Error = text; }
  std::string Error;
};
using TField = TWithError<TServiceFieldDef>;
using TTable = TWithError<TServiceTableDef>;

TTable &AddTable(TServiceProjectDef &definition, const std::string &source, const std::string &name,
                 const std::vector<std::pair<std::string, std::string>> &fields) {
  auto table = std::make_unique<TTable>(definition);
  table->SourceName = source;
  table->Name = name;
  for (const auto &[fieldSource, fieldName] : fields) {
    auto field = std::make_unique<TField>(*table);
    field->SourceName = fieldSource;
    field->Name = fieldName;
    table->Fields.push_back(std::move(field));
  }
  TTable &kept = *table;
  definition.Tables.push_back(std::move(table));
  return kept;
}

TEST(ServiceDefinitions, AFreshReadingTakesTheCurrentChoicesBySourceName) {
  TServiceProjectDef current(nullptr), fresh(nullptr);
  TTable &kept = AddTable(current, "Orders", "WebOrders", {{"ID", "OrderKey"}});
  kept.Extra = "kept";
  kept.Selected = true;
  // Case does not matter; a table and a field the connector did not take
  // arrive unselected.
  AddTable(fresh, "ORDERS", "ORDERS", {{"id", "id"}, {"NOTE", "NOTE"}});
  AddTable(fresh, "Customers", "Customers", {{"ID", "ID"}});
  CarryOverSelection(&current, fresh);

  const TServiceTableDef &orders = *fresh.Tables[0];
  EXPECT_TRUE(orders.Selected);
  EXPECT_EQ(orders.GetName(), "WebOrders");
  EXPECT_EQ(orders.Extra, "kept");
  EXPECT_TRUE(orders.Fields[0]->Selected);
  EXPECT_EQ(orders.Fields[0]->GetName(), "OrderKey");
  EXPECT_FALSE(orders.Fields[1]->Selected);
  EXPECT_FALSE(fresh.Tables[1]->Selected);
  EXPECT_EQ(fresh.Tables[1]->GetName(), "Customers");

  // Without a current definition nothing changes.
  TServiceProjectDef untouched(nullptr);
  AddTable(untouched, "A", "Mine", {});
  CarryOverSelection(nullptr, untouched);
  EXPECT_FALSE(untouched.Tables[0]->Selected);
  EXPECT_EQ(untouched.Tables[0]->GetName(), "Mine");
}

TEST(ServiceDefinitions, ErrorsCountOnlyOnSelectedObjectsAndResetsCanKeepValidNames) {
  TServiceProjectDef definition(nullptr);
  TTable &bad = AddTable(definition, "Order Lines", "Order Lines", {{"Qty", "Quantity"}, {"ID", "Key"}});
  TTable &good = AddTable(definition, "Items", "Articles", {{"X", "Y"}});
  bad.Error = "name holds a blank";
  static_cast<TField &>(*bad.Fields[1]).Error = "reserved";
  good.Error = "ignored while unselected";

  EXPECT_FALSE(definition.HasErrors());
  bad.Selected = true;
  EXPECT_TRUE(definition.HasErrors());

  // Only objects with an error get their source name back.
  definition.ResetNames(false, true);
  EXPECT_EQ(bad.GetName(), "Order Lines");
  EXPECT_EQ(bad.Fields[0]->GetName(), "Quantity");
  EXPECT_EQ(bad.Fields[1]->GetName(), "ID");
  EXPECT_EQ(good.GetName(), "Items");

  // Selected only: the unselected table keeps its error.
  definition.ClearErrors(true);
  EXPECT_EQ(bad.Error, "");
  EXPECT_EQ(good.Error, "ignored while unselected");
  EXPECT_FALSE(definition.HasErrors());

  // Without a project or a database there is nothing to check against.
  EXPECT_TRUE(definition.ValidateAll(false));

  definition.RemoveUnselected();
  ASSERT_EQ(definition.Tables.size(), 1u);
  EXPECT_EQ(definition.Tables[0].get(), &bad);
}

TEST(ServiceDefinitions, TheTreeNamesAnObjectAndItsSourceWhenTheyDiffer) {
  const struct {
    const char *Source, *Name, *Text;
  } cases[] = {
      {"Orders", "Orders", "Orders"},
      {"Orders", "WebOrders", "WebOrders (Orders)"},
      {"", "Orders", "Orders"},
  };
  for (const auto &c : cases) {
    TServiceObjectDef object;
    object.SourceName = c.Source;
    object.Name = c.Name;
    EXPECT_EQ(object.TreeText(), c.Text) << c.Source << "/" << c.Name;
  }
}

} // namespace
} // namespace bravel::dbdesign
