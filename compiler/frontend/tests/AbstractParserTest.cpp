// The parser base: kind texts, XML names, look-ahead, token tests and
// documentation comments.
#include "compiler/frontend/AbstractParser.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"

#include <gtest/gtest.h>

using namespace bravel::compiler::frontend;

namespace {

// Drives a TSimpleParser over small in-memory sources and checks what it reports before, during
// and after moving. A source is set first; from then on the current index stays at -1 until
// NextToken moves it, while look-ahead adds tokens to the list without changing that index. The
// fixture builds its Pascal syntax from the reserved-word file in the source tree, so the tests
// depend on BRAVEL_SOURCE_DIR. The free functions and the default token are checked without a
// parser.
const std::string ReservedFile = std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt";

} // namespace

TEST(TokenKindsText, NamesTheKindsInItsOwnOrder) {
  struct TCase {
    TTokenKindSet Set;
    const char *Text;
  };
  // The kinds come out in bit order, not in the order they were combined: Number | String gives
  // String first. 0xFF covers the eight named kinds, so 0x100 lies beyond them and adds no text.
  const TCase cases[] = {
      {0, ""},
      {KindBit(TTokenKind::Identifier), " \"Identifier\""},
      {0xFF, " \"EOF\", \"Identifier\", \"Comment\", \"Symbol\", \"String\", \"Reserved Word\", \"Number\", "
             "\"WhiteSpace\""},
      {TTokenKindSet(KindBit(TTokenKind::Number) | KindBit(TTokenKind::String)), " \"String\", \"Number\""},
      {0x100, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Set);
    EXPECT_EQ(TokenKindsText(c.Set), c.Text);
  }
}

TEST(MakeXmlName, ReplacesWhatAnXmlNameCannotHold) {
  // A digit or hyphen is replaced only in first place, so "1a b" gives "_a_b" while "Name_1-2.x:y"
  // stays whole. Replacement works per byte: the two-byte UTF-8 letter after "a" becomes two
  // underscores.
  const std::pair<const char *, const char *> cases[] = {
      {"", ""}, {"1a b", "_a_b"}, {"Name_1-2.x:y", "Name_1-2.x:y"}, {"_x", "_x"}, {"-x", "_x"}, {"a\xC3\xA9", "a__"}};
  for (const auto &[text, name] : cases)
    EXPECT_EQ(MakeXmlName(text), name) << text;
}

TEST(TToken, StartsAsTheIdentifierZero) {
  TToken token;
  EXPECT_EQ(token.Text, "0");
  EXPECT_EQ(token.Kind, TTokenKind::Identifier);
  EXPECT_EQ(token.Flags, 0);
  EXPECT_EQ(token.Position, TSourcePosition{});
}

class TParserBaseTest : public ::testing::Test {
protected:
  TParserBaseTest() : Syntax(ReservedFile), Parser(&Syntax) {}
  // Declared before Parser because the parser is given its address: members are built in this
  // order and destroyed in reverse, so the syntax outlives the parser.
  TPascalSyntax Syntax;
  TSimpleParser Parser;
};

TEST_F(TParserBaseTest, StepBackAtTheStartStaysThere) {
  Parser.SetSourceText("t", "a");
  Parser.StepBack();
  EXPECT_EQ(Parser.Current(), -1);
  EXPECT_EQ(Parser.CurrentToken(), nullptr);
  EXPECT_EQ(Parser.TokenAt(5), nullptr);
  // Filled with non-zero values so that the check below proves GetPosition resets it when there is
  // no current token.
  TSourcePosition position{1, 2, 3, 4, 1};
  Parser.GetPosition(position);
  EXPECT_EQ(position, TSourcePosition{});
  EXPECT_EQ(Parser.GetStartPosition(), 0u);
}

TEST_F(TParserBaseTest, LookAheadReadsButNeverMoves) {
  Parser.SetSourceText("t", "a\nb\nc");
  std::string text;
  EXPECT_EQ(Parser.PeekTokenKind(2, text), TTokenKind::Identifier);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(Parser.Current(), -1);
  // Only the lines needed were read: looking two ahead from -1 takes in "a" and "b", and "c" is
  // still unread.
  EXPECT_EQ(Parser.TokenCount(), 2);
  // Nine ahead runs past the end of the source, which answers None and clears the text left from
  // the earlier peek.
  EXPECT_EQ(Parser.PeekTokenKind(9, text), TTokenKind::None);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Parser.Current(), -1);
  Parser.NextToken();
  EXPECT_EQ(Parser.CurrentToken()->Text, "a");
  EXPECT_EQ(Parser.NextTokenOrCurrent()->Text, "b");
  EXPECT_EQ(Parser.GetStartPosition(), 0u);
  Parser.NextToken();
  // "b" is on line index 1 and ends at column 1, so lines count from zero and the end column is
  // just past the token.
  EXPECT_EQ(Parser.GetEndPosition(), TSourcePosition::Pack(1, 1));
}

TEST_F(TParserBaseTest, AfterTwoEndOfFileTokensLookAheadAnswersEndOfFile) {
  Parser.SetSourceText("t", "");
  Parser.NextToken();
  Parser.NextToken();
  const int count = Parser.TokenCount();
  // Stale values, to show that PeekToken overwrites both outputs at the end of the source too.
  std::string text = "x";
  bool escaped = true;
  EXPECT_EQ(Parser.PeekToken(1, text, escaped), TTokenKind::EndOfFile);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(escaped);
  EXPECT_EQ(Parser.TokenCount(), count);
  EXPECT_TRUE(Parser.IsNextTokenKind(KindBit(TTokenKind::EndOfFile)));
  EXPECT_FALSE(Parser.IsNextTokenKind(KindBit(TTokenKind::Identifier)));
  // The end-of-file token has empty text, yet asking for empty text must not match it.
  EXPECT_FALSE(Parser.IsNextToken("", true));
}

TEST_F(TParserBaseTest, TokenTestsKeepStringsAndEscapesApart) {
  struct TCase {
    const char *Source;
    bool EscapedAllowed;
    bool Expected;
  };
  // Case is ignored for a plain word. Single quotes make a string, which does not match even with
  // the flag set; double quotes make an escaped identifier, which matches only with it.
  const TCase cases[] = {
      {"Begin", false, true},  {"'begin'", false, false}, {"'begin'", true, false},
      {"\"begin\"", false, false}, {"\"begin\"", true, true}, {"end", true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Source);
    TSimpleParser parser(&Syntax);
    parser.SetSourceText("t", c.Source);
    int checks = 0;
    // The hook runs once per test whether or not it matches, and receives the text asked for: the
    // "end" case still passes "begin".
    parser.OnTokenCheck = [&checks](TAbstractParser &, TToken *token, const std::string &text) {
      ++checks;
      EXPECT_NE(token, nullptr);
      EXPECT_EQ(text, "begin");
    };
    EXPECT_EQ(parser.IsNextToken("begin", c.EscapedAllowed), c.Expected);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(parser.Current(), -1);
  }
}

TEST_F(TParserBaseTest, DocumentationCommentBelongsToTheNextLineOrTwo) {
  std::string source;
  // Nine empty lines put the documentation comment on line index 9 and the plain one on index 10.
  for (int i = 0; i < 9; ++i)
    source += "\n";
  source += "(** doc *)\n{ plain }\n";
  Parser.SetSourceText("t", source);
  Parser.NextToken();
  ASSERT_EQ(Parser.CommentCount(), 2);
  EXPECT_EQ(Parser.FindDocComment(9), Parser.CommentAt(0));
  EXPECT_EQ(Parser.FindDocComment(10), Parser.CommentAt(0));
  EXPECT_EQ(Parser.FindDocComment(11), nullptr);
  EXPECT_EQ(Parser.FindDocComment(8), nullptr);
  EXPECT_EQ(Parser.LastComment(), Parser.CommentAt(1));
}

TEST_F(TParserBaseTest, ErrorsWithoutHandlerAreDiscarded) {
  Parser.SetSourceText("t", "'open");
  EXPECT_NO_THROW(Parser.NextToken());
  EXPECT_EQ(Parser.CurrentToken()->Text, "open");
  int progress = 0;
  // The first argument becomes the tens digit, so 4 and 2 give 42 and swapped arguments would give
  // 24.
  Parser.OnProgress = [&progress](int a, int b) { progress = a * 10 + b; };
  Parser.Progress(4, 2);
  EXPECT_EQ(progress, 42);
}
