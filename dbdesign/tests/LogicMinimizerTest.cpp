// The minimizer on conditions read by the SQL reader: absorbed terms,
// shared factors, constant conditions, repeated comparisons, a wide
// condition kept as written, and a combination it cannot evaluate.
#include "dbdesign/LogicMinimizer.h"

#include <gtest/gtest.h>

#include "database/query/SQLObjects.h"
#include "dbdesign/SQLReader.h"
#include "dbdesign/tests/ReaderFixture.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

using database::query::TSQLExpression;

// Reads the text, minimizes it and prints the result in one step. A text that does not parse is
// reported but does not stop the helper: the minimizer then gets null, returns null, and the
// caller compares against "<null>".
std::string Minimized(const std::string &text) {
  std::unique_ptr<TSQLExpression> condition = ParseSQLExpression(nullptr, nullptr, text, 0);
  EXPECT_TRUE(condition) << text;
  std::unique_ptr<TSQLExpression> result = MinimizeExpression(condition.get());
  return result ? result->GetSQL(false, false) : "<null>";
}

TEST(TLogicMinimizer, RewritesConditionsAsMinimalTerms) {
  testing::TReaderScope scope;
  // In the first pair the longer term can only hold when a = 1 holds, so it is absorbed. In the
  // last pair the repeated a = 1 is dropped, but a = 1 and a <> 1 count as two unrelated
  // comparisons, so the condition is not folded into a constant.
  const std::pair<const char *, const char *> cases[] = {
      {"a = 1 or (a = 1 and b = 2)", "a = 1"},
      // Alternatives keep the order they were written in.
      {"(a = 1 and b = 2) or (a = 1 and c = 3)", "(a = 1 AND b = 2) OR (a = 1 AND c = 3)"},
      {"a = 1 or b = 2 or c = 3", "a = 1 OR b = 2 OR c = 3"},
      {"a = 1 and a = 1", "a = 1"},
      {"a = 1 or a <> 1 or a = 1", "a = 1 OR a <> 1"},
  };
  for (const auto &[text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Minimized(text), expected);
  }
}

TEST(TLogicMinimizer, KeepsAWideConditionAsWritten) {
  testing::TReaderScope scope;
  std::string text;
  // Builds "c1 = 1 or c2 = 2 ..." up to c20. Twenty different comparisons have 2^20 = 1,048,576
  // combinations of truth values.
  for (int i = 1; i <= 20; ++i)
    text += (i > 1 ? " or c" : "c") + std::to_string(i) + " = " + std::to_string(i);
  std::unique_ptr<TSQLExpression> condition = ParseSQLExpression(nullptr, nullptr, text, 0);
  ASSERT_TRUE(condition);
  // The text is taken before the call, so the comparison would also notice a change made to the
  // condition itself.
  const std::string written = condition->GetSQL(false, false);
  EXPECT_EQ(MinimizeExpression(condition.get())->GetSQL(false, false), written);
  EXPECT_EQ(MinimizeExpression(nullptr), nullptr);
}

TEST(TLogicMinimizer, RefusesOtherOperatorsBetweenConditions) {
  testing::TReaderScope scope;
  std::unique_ptr<TSQLExpression> condition = ParseSQLExpression(nullptr, nullptr, "a = 1 and b = 2 and c = 3", 0);
  ASSERT_TRUE(condition);
  ASSERT_EQ(condition->Operators.size(), 2u);
  // Three comparisons have two operators between them. The second is changed in the parsed tree,
  // because a plus written in the text would be read as arithmetic between 2 and c instead of
  // joining two conditions.
  condition->Operators[1]->Kind = database::query::opPlus;
  try {
    MinimizeExpression(condition.get());
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception &error) {
    // rfind with start position 0 matches only at the beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(error.Message().rfind("Invlid operator ", 0), 0u) << error.Message();
  }
}

} // namespace
} // namespace bravel::dbdesign
