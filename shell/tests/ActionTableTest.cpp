// The action table: each action declared by one row, and each row's
// handler the one a made command module runs.
#include "shell/ActionHandlers.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "shell/RibbonActions.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

std::string ReadSource(const std::filesystem::path &file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The action names a text names ("ACT_..." as a word or in quotes).
std::vector<std::string> NamedActions(const std::string &text) {
  static const std::regex name(R"(\bACT_\w+)");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
    names.push_back(it->str());
  return names;
}

TEST(ActionTable, EachActionIsDeclaredByOneRowAndNamedByNoOtherTable) {
  const std::filesystem::path shell = std::filesystem::path(BRAVEL_SOURCE_DIR) / "shell";
  std::map<std::string, int> rows;
  static const std::regex row(R"(^BRAVEL_ACTION\((\w+),)");
  std::istringstream table(ReadSource(shell / "ActionTable.inc"));
  for (std::string line; std::getline(table, line);)
    if (std::smatch match; std::regex_search(line, match, row))
      ++rows[rtl::LowerCase(match[1].str())];
  ASSERT_EQ(rows.size(), ActionRows().size());
  for (const auto &[name, count] : rows)
    EXPECT_EQ(count, 1) << name;

  // The shell's other tables, and the handlers (which learn their action
  // from the row), name no action of the table.
  std::vector<std::filesystem::path> others = {shell / "ActionHandlers.cpp"};
  for (const auto &entry : std::filesystem::directory_iterator(shell))
    if (entry.path().extension() == ".inc" && entry.path().filename() != "ActionTable.inc")
      others.push_back(entry.path());
  ASSERT_GE(others.size(), 2u);
  for (const std::filesystem::path &file : others)
    for (const std::string &name : NamedActions(ReadSource(file)))
      EXPECT_EQ(rows.count(rtl::LowerCase(name)), 0u) << file.filename().string() << " names " << name;
}

class ActionTableModules : public testing::TUserDataTest {
protected:
  void TearDown() override { FreeRibbonActions(); }
};

// The handler a made module has for an action comes from its most derived
// class that the action's row names.
TEST_F(ActionTableModules, EveryRowsHandlerIsTheOneAMadeModuleRuns) {
  TRibbonActions &actions = RibbonActions();
  ASSERT_EQ(actions.Actions().size(), ActionRows().size());
  std::set<std::pair<std::string, std::string>> reached;
  for (const TActionRow &row : ActionRows()) {
    SCOPED_TRACE(row.Name);
    ASSERT_NE(actions.FindAction(row.Name), nullptr);
    std::set<std::string> named;
    for (const TActionRow::TModuleHandler &handler : row.Handlers) {
      EXPECT_TRUE(named.insert(handler.Module).second) << "two handlers of " << handler.Module;
      // A handler acts, or its module waits for a named feature.
      EXPECT_NE(handler.Make == nullptr, handler.Feature == nullptr) << handler.Module;
      if (handler.Make) {
        EXPECT_TRUE(bool(handler.Make(row.Name).Execute)) << handler.Module;
      }
    }
    for (const auto &module : actions.Modules()) {
      const TActionRow::TModuleHandler *handler = nullptr;
      std::string level;
      for (const std::string &moduleClass : ModuleClassChain(module->Name()))
        for (const TActionRow::TModuleHandler &candidate : row.Handlers)
          if (moduleClass == candidate.Module)
            handler = &candidate, level = moduleClass;
      EXPECT_EQ(module->HasHandler(row.Name), handler != nullptr) << module->Name();
      if (!handler)
        continue;
      reached.insert({row.Name, level});
      EXPECT_EQ(module->HasExecuteHandler(row.Name), handler->Make != nullptr) << module->Name();
      if (!handler->Make) {
        actions.SetCommandModule(module->Name());
        EXPECT_TRUE(actions.IsPending(row.Name)) << module->Name();
        EXPECT_EQ(LaterFeature(row.Name), handler->Feature) << module->Name();
      }
    }
    // No handler is hidden by the handlers of every module made from its
    // class (nor names a class no module is made from).
    for (const TActionRow::TModuleHandler &handler : row.Handlers)
      EXPECT_EQ(reached.count({row.Name, handler.Module}), 1u) << handler.Module;
  }
}

} // namespace
} // namespace bravel::shell
