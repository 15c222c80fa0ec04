// The generator base: quoting, indentation, line counting, the uses clause.
#include "compiler/codegen/CodeGenerator.h"

#include <gtest/gtest.h>

namespace bravel::compiler::codegen {
namespace {

// Checks the exact text the generator base produces, through a minimal concrete subclass with a
// null constructor argument and an empty output name. Quoting and the uses clause are called
// without a generator. The indentation and output tests each build their own, whose unit, text and
// line count carry over from call to call until Reset.
class TProbeGenerator final : public TCodeGenerator {
public:
  TProbeGenerator() : TCodeGenerator(nullptr) {}
  std::string GetOutputName() const override { return {}; }
};

TEST(TCodeGenerator, QuoteStringFollowsPascalRules) {
  struct TCase {
    std::string Text;
    char Quote;
    std::string Doubled;
    std::string Expected;
  };
  // A quote met inside an open literal is doubled, but one that would start a literal, at the
  // beginning or after a control character, becomes #39.
  const TCase cases[] = {
      {"", '\'', "''", "''"},
      {"it's", '\'', "''", "'it''s'"},
      {"'tis", '\'', "''", "#39'tis'"},
      {"a\nb", '\'', "''", "'a'#10'b'"},
      {"\t", '\'', "''", "#9"},
      {"say \"hi\"", '"', "\"\"", "\"say \"\"hi\"\"\""},
      {"x\r\n'", '\'', "''", "'x'#13#10#39"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(TCodeGenerator::QuoteString(c.Text, c.Quote, c.Doubled), c.Expected);
  }
}

TEST(TCodeGenerator, IndentAddsBlanksForTheUnitsLength) {
  TProbeGenerator generator;
  EXPECT_EQ(generator.Indent("abc", 2), "abc    ");
  generator.SetIndentUnit("\t");
  // The unit gives only a width: a tab is one character long, so two levels add two blanks and no
  // tab.
  EXPECT_EQ(generator.Indent("abc", 2), "abc  ");
  generator.SetIndentUnit("");
  EXPECT_EQ(generator.Indent("abc", 2), "abc");
  generator.Reset();
  EXPECT_EQ(generator.IndentUnit(), "  ");
}

TEST(TCodeGenerator, CountsLineEndsAndWritesNothingForAMissingFile) {
  TProbeGenerator generator;
  generator.Write("");
  generator.WriteLn("one");
  generator.Write("two");
  generator.NewLine();
  generator.WriteFile("/nonexistent/file.js");
  EXPECT_EQ(generator.Output(), "one\r\ntwo\r\n");
  // Two line ends are counted, from WriteLn and NewLine; Write("two") alone adds none.
  EXPECT_EQ(generator.LineCount(), 2);
  generator.Reset();
  EXPECT_EQ(generator.Output(), "");
  EXPECT_EQ(generator.LineCount(), 0);
}

TEST(TCodeGenerator, UsesClauseListsOneNameALine) {
  // Without names even the "Uses" line is left out, so no dangling clause appears.
  EXPECT_TRUE(UsesClauseLines({}).empty());
  EXPECT_EQ(UsesClauseLines({"Name"}), (std::vector<std::string>{"Uses", "    Name;"}));
  EXPECT_EQ(UsesClauseLines({"A", "B"}), (std::vector<std::string>{"Uses", "    A,", "    B;"}));
  // Only the inner quotes are doubled; no enclosing quotes are added, unlike QuoteString.
  EXPECT_EQ(DoubleSingleQuotes("it's 'x'"), "it''s ''x''");
}

} // namespace
} // namespace bravel::compiler::codegen
