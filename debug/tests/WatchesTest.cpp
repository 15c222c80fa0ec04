#include "debug/Watches.h"

#include <map>

#include <gtest/gtest.h>

#include "debug/MonitorTexts.h"

namespace bravel::debug {
namespace {

// A paused program's answers by expression; Inspect answers the members
// of the expression's record ("name~~value" lines).
class TFakeEvaluator : public TWatchEvaluator {
public:
  bool Idle() override { return FIdle; }
  bool Evaluate(const std::string &expression, std::string &text) override {
    ++FEvaluations;
    const auto found = FValues.find(expression);
    if (found == FValues.end())
      return false;
    text = found->second;
    return true;
  }
  bool Inspect(const std::string &expression, std::string &text) override {
    FInspected.push_back(expression);
    const auto found = FMembers.find(expression);
    if (found == FMembers.end())
      return false;
    text = found->second;
    return true;
  }
  bool FIdle = false;
  int FEvaluations = 0;
  std::map<std::string, std::string> FValues, FMembers;
  std::vector<std::string> FInspected;
};

// Each row as "name=value", members indented by two blanks per level.
void Rows(const TDbgWatchItem &item, int level, std::vector<std::string> &rows) {
  rows.push_back(std::string(size_t(level) * 2, ' ') + item.Expression() + "=" + item.Value());
  for (const auto &child : item.Children())
    Rows(*child, level + 1, rows);
}
std::vector<std::string> Rows(const TDbgWatchItem &item) {
  std::vector<std::string> rows;
  Rows(item, 0, rows);
  return rows;
}

TEST(WatchValues, StructuredValuesAndMemberLines) {
  const std::pair<const char *, bool> cases[] = {
      {"()", true},
      {"ptr($1234)", true},
      {"[object Object]", true},
      {"[Name:'x'; Count:3]", true},
      {"$00412A30: [FCount:0]", true},
      {"Object\r\nname~~'x'\r\n", true},
      {"200", false},
      {"$C8", false},
      {"[red, green]", false},
      {"[1, 2, 3]", false},
      {"[[a:1]]", false},
      {"'[a:1]'", false},
      {"Unknown name : FRate", false},
      {"a~~b", false},
      {"", false},
  };
  for (const auto &[value, structured] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(IsStructuredWatchValue(value), structured);
  }
  using TMembers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(WatchMembers("Object\r\nname~~'x'\r\nno mark\r\ninner~~a~~b\nlast~~"),
            (TMembers{{"name", "'x'"}, {"inner", "a~~b"}, {"last", ""}}));
  EXPECT_EQ(WatchMembers("Error"), TMembers{});
}

// A collapsed object shows "()" and one placeholder member until it is
// expanded; expanding reads the members by the full name; a refresh merges
// them: same names keep their rows, new ones are added, gone ones removed.
TEST(WatchItems, ObjectExpandsIntoItsMembersAndMergesThemOnRefresh) {
  TFakeEvaluator engine;
  engine.FValues["Customer"] = "[Name:'Ann'; Address:[City:'Oslo']]";
  engine.FMembers["Customer"] = "Name~~'Ann'\r\nAddress~~[City:'Oslo']\r\n";
  engine.FMembers["Customer.Address"] = "City~~'Oslo'\r\n";
  TDbgWatchItems watches;
  TDbgWatchItem &customer = watches.Add(std::make_unique<TDbgWatchItem>("Customer"), engine);
  EXPECT_EQ(Rows(customer), (std::vector<std::string>{"Customer=()", "  ="}));
  EXPECT_TRUE(engine.FInspected.empty());

  customer.SetExpanded(true, engine);
  EXPECT_EQ(Rows(customer), (std::vector<std::string>{"Customer=()", "  Name='Ann'", "  Address=()", "    ="}));
  TDbgWatchItem *address = customer.Children()[1].get();
  EXPECT_EQ(address->FullName(), "Customer.Address");
  EXPECT_FALSE(address->IsWatch());
  address->SetExpanded(true, engine);
  EXPECT_EQ(Rows(customer),
            (std::vector<std::string>{"Customer=()", "  Name='Ann'", "  Address=()", "    City='Oslo'"}));

  // The members change: NAME keeps its row (names compare without case),
  // Address goes, Phone comes.
  engine.FMembers["Customer"] = "NAME~~'Bo'\r\nPhone~~42\r\n";
  watches.Load({{true, "Customer"}}, engine);
  TDbgWatchItem &loaded = watches.Items(0);
  EXPECT_EQ(Rows(loaded), (std::vector<std::string>{"Customer=()", "  ="}));
  loaded.SetExpanded(true, engine);
  engine.FMembers["Customer"] = "name~~'Cy'\r\nPhone~~43\r\n";
  const TDbgWatchItem *phone = loaded.Children()[1].get();
  watches.RefreshAll(engine);
  EXPECT_EQ(Rows(loaded), (std::vector<std::string>{"Customer=()", "  NAME='Cy'", "  Phone=43"}));
  EXPECT_EQ(loaded.Children()[1].get(), phone);

  // A watch whose value changes from an object to a number loses its
  // members.
  engine.FValues["Customer"] = "7";
  watches.RefreshAll(engine);
  EXPECT_EQ(Rows(loaded), (std::vector<std::string>{"Customer=7"}));
}

// The display format's suffix is not part of the members' names; a
// disabled watch, a watch without a session and a failed evaluation say so.
TEST(WatchItems, StatesAndFormatsOfTheValue) {
  TFakeEvaluator engine;
  engine.FValues["r,h"] = "[A:1]";
  engine.FMembers["r"] = "A~~$1\r\n";
  TDbgWatchItems watches;
  watches.Load({}, engine);
  TDbgWatchItem &record = watches.Add(std::make_unique<TDbgWatchItem>("r,h"), engine);
  record.SetExpanded(true, engine);
  EXPECT_EQ(engine.FInspected, std::vector<std::string>{"r"});
  EXPECT_EQ(Rows(record), (std::vector<std::string>{"r,h=()", "  A=$1"}));

  record.SetEnabled(false, engine);
  EXPECT_EQ(Rows(record), std::vector<std::string>{"r,h=<disabled>"});
  TDbgWatchItem &missing = watches.Add(std::make_unique<TDbgWatchItem>("Total"), engine);
  EXPECT_EQ(missing.Value(), "process not accessible");
  // Case is kept for the engines (JavaScript tells cases apart).
  engine.FValues["Total"] = "3";
  missing.SetExpression("total", engine);
  EXPECT_EQ(missing.EvalText(), "total");
  EXPECT_EQ(missing.Value(), "process not accessible");
  missing.SetExpression("Total", engine);
  EXPECT_EQ(missing.Value(), "3");
  engine.FIdle = true;
  const int evaluations = engine.FEvaluations;
  watches.RefreshAll(engine);
  EXPECT_EQ(engine.FEvaluations, evaluations);
  EXPECT_EQ(missing.Value(), "process not accessible");
  EXPECT_EQ(record.Value(), "<disabled>");

  // Saved as the list stands.
  const std::vector<TWatchSetting> settings = watches.Settings();
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_FALSE(settings[0].Enabled);
  EXPECT_EQ(settings[0].Expression, "r,h");
  EXPECT_EQ(settings[1].Expression, "Total");
  std::unique_ptr<TDbgWatchItem> taken = watches.Remove(&record);
  EXPECT_EQ(taken.get(), &record);
  EXPECT_EQ(watches.Remove(&record), nullptr);
  EXPECT_EQ(watches.Count(), 1);
}

} // namespace
} // namespace bravel::debug
