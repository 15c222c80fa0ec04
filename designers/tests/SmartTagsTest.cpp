// Smart-tag texts: parameter lists parsed and built, quoting per language,
// statements wrapped in a unit.
#include <gtest/gtest.h>

#include "designers/SmartTags.h"

namespace bravel::designers {
namespace {

// Each pair stands in its own quotes with a comma between pairs. Inside square brackets quotes and
// equals signs are plain text, so "x" in the Filter expression does not end the pair. A pair
// without an equals sign fails the whole list.
TEST(ParseParameterList, QuotedPairsWithBracketedExpressions) {
  struct TCase {
    const char *Text;
    bool Parsed;
    std::vector<std::string> Pairs;
  };
  const TCase cases[] = {
      {"", true, {}},
      {"   ", true, {}},
      {"\"a=1\"", true, {"a=1"}},
      {"\"Form=Orders\", \"Filter=[Edit1.Text + \"x\"]\"", true, {"Form=Orders", "Filter=[Edit1.Text + \"x\"]"}},
      {"\"a=[x=y]\"", true, {"a=[x=y]"}},
      {" \"a=1\" , \"b=2\" ", true, {"a=1", "b=2"}},
      // Without the enclosing quotes, or broken off: false and nothing.
      {"a=1,b=[x]", false, {}},
      {"\"a=1\" \"b=2\"", false, {}},
      {"\"a=1\",", false, {}},
      {"\"a=1", false, {}},
      {"\"a1\"", false, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    // The old entry shows that the output is replaced, on failure as well as on success.
    std::vector<std::string> pairs = {"stale"};
    EXPECT_EQ(ParseParameterList(c.Text, pairs), c.Parsed);
    EXPECT_EQ(pairs, c.Pairs);
  }
}

TEST(BuildParameterList, OneLiteralPerLanguageWithExpressionsOutside) {
  // The last two pairs must vanish from the result: one has no name, the other no value. The
  // bracketed value leaves the literal and is joined to it as code.
  const std::vector<std::string> pairs = {"Form=O'Neil \"x\"", "Filter=[Edit1.Text]", "=skipped", "empty="};
  // Language 0 doubles single quotes, so O'Neil becomes O''Neil. Language 1 doubles double quotes,
  // and 2 and 3 put a backslash before them.
  const std::pair<int, const char *> cases[] = {
      {0, "'\"Form=O''Neil \"x\"\",\"Filter=' + Edit1.Text + '\"'"},
      {1, "\"\"\"Form=O'Neil \"\"x\"\"\"\",\"\"Filter=\" + Edit1.Text + \"\"\"\""},
      {2, "\"\\\"Form=O'Neil \\\"x\\\"\\\",\\\"Filter=\" + Edit1.Text + \"\\\"\""},
      {3, "\"\\\"Form=O'Neil \\\"x\\\"\\\",\\\"Filter=\" + Edit1.Text + \"\\\"\""},
  };
  for (const auto &[language, expected] : cases) {
    SCOPED_TRACE(language);
    EXPECT_EQ(BuildParameterList(pairs, language), expected);
  }
  EXPECT_EQ(EscapeText("a\\b", 2), "a\\\\b");
  EXPECT_EQ(QuoteChar(0), '\'');
  EXPECT_EQ(QuoteChar(3), '"');
}

TEST(WrapStatement, OneMethodUnitPerLanguage) {
  EXPECT_EQ(WrapStatement(0, "X;"), "unit DummyUnit;\r\ninterface\r\nprocedure DummyMethod;\r\nimplementation\r\n"
                                    "procedure DummyMethod;\r\nbegin\r\nX;\r\nend;\r\nend.");
  EXPECT_EQ(WrapStatement(1, "X"), "namespace DummyUnit;\r\nsub DummyMethod\r\nX\r\nend sub\r\nend namespace");
  EXPECT_EQ(WrapStatement(2, "X();"), "namespace DummyUnit\r\n{\r\nvoid DummyMethod()\r\n{\r\nX();\r\n}\r\n}");
  EXPECT_EQ(WrapStatement(3, "X();"), "package DummyUnit;\r\nvoid DummyMethod()\r\n{\r\nX();\r\n}");
}

} // namespace
} // namespace bravel::designers
