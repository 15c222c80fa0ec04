/*
 * Pins down the line-by-line highlighter: a parser takes one line and the state the previous line
 * ended in, appends token runs and returns the state for the next line. The table tests check
 * single lines, the golden test whole files, and the cache test checks how few lines are scanned
 * again after an edit. That saving rests on the state being the sole thing carried from line to
 * line. Region markers and file name patterns are checked separately.
 */
#include "editor/HighlightCache.h"
#include "editor/HighlightDump.h"
#include "editor/HighlightParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace bravel::editor;
namespace fs = std::filesystem;

namespace {

// "<class>:<text>" for each token, blank-separated, then "|<end state>".
std::string Tokens(THighlightLanguage language, std::string_view line, int state = 0) {
  // A new parser for each call means that the result depends on nothing but the line and the state
  // passed in.
  auto parser = CreateHighlightParser(language);
  std::vector<TTokenRun> runs;
  int end = parser->ScanLine(line, state, runs);
  std::string out;
  // Blanks between words get no run, so they show up in the output only as the separators added
  // here.
  for (const TTokenRun &run : runs)
    out += std::to_string(int(run.Class)) + ":" + std::string(line.substr(run.Start, run.Length)) + " ";
  return out + "|" + std::to_string(end);
}

// State is the state the line starts in. Expected keeps the blank that follows the last token, so
// a line ending normally finishes with " |0".
struct TCase {
  const char *Name;
  THighlightLanguage Language;
  int State;
  const char *Line;
  const char *Expected;
};

// The rows probe places where a shorter or longer reading would be wrong. "1..2" must give 1, two
// dots and 2, not a real number. "#FF00aa" with six hex digits is a colour (4), while "#65" and
// the seven-digit "#1234567" are character codes (1). A brace opened in assembler, state 4, ends
// in 5 and not in the 1 of ordinary Pascal, which keeps the two contexts apart. "a:hover" is one
// token, but "b:nope" falls into a name, a colon and single letters.
const TCase Cases[] = {
    {"PascalReservedIgnoresCase", THighlightLanguage::Pascal, 0, "Begin string end",
     "6:Begin 3:string 6:end |0"},
    {"PascalStringWithCodes", THighlightLanguage::Pascal, 0, "s := 'it''s'#13#10'x';",
     "3:s 7:: 7:= 1:'it''s'#13#10'x' 7:; |0"},
    {"PascalColourAndCharCode", THighlightLanguage::Pascal, 0, "#FF00aa #65 #$41 #1234567",
     "4:#FF00aa 1:#65 1:#$41 1:#1234567 |0"},
    {"PascalHexAndReal", THighlightLanguage::Pascal, 0, "$1F 12 1.5 2e10 1..2",
     "4:$1F 4:12 5:1.5 5:2e10 4:1 7:. 7:. 4:2 |0"},
    {"PascalScriptBlock", THighlightLanguage::Pascal, 0, "(*! alert(\"x\"); *) y",
     "2:(*! 3:alert 7:( 1:\"x\" 7:) 7:; 2:*) 3:y |0"},
    {"PascalDocComment", THighlightLanguage::Pascal, 0, "(** doc *) x", "10:(** doc *) 3:x |0"},
    {"PascalEmptyBlockComment", THighlightLanguage::Pascal, 0, "(**) x", "2:(**) 3:x |0"},
    {"PascalBraceCommentOpen", THighlightLanguage::Pascal, 0, "a { open", "3:a 2:{ open |1"},
    {"PascalBraceCommentCloses", THighlightLanguage::Pascal, 1, "still } b", "2:still } 3:b |0"},
    {"PascalDoubleQuotedName", THighlightLanguage::Pascal, 0, "\"my \"\"name\"\"\" \"open",
     "3:\"my \"\"name\"\"\" 3:\"open |0"},
    {"PascalAsmEntersState", THighlightLanguage::Pascal, 0, "asm", "6:asm |4"},
    {"AsmMnemonicRegisterEnd", THighlightLanguage::Pascal, 4, "mov eax, 1 ; note",
     "6:mov 9:eax 9:, 9:1 2:; note |4"},
    {"AsmDirectiveAndLabel", THighlightLanguage::Pascal, 4, "@loop: db 0 end",
     "8:@loop 9:: 8:db 9:0 6:end |0"},
    {"AsmBraceComment", THighlightLanguage::Pascal, 4, "nop { x", "6:nop 2:{ x |5"},
    {"DelphiHasNoDocComment", THighlightLanguage::Delphi, 0, "(** x *)", "2:(** x *) |0"},
    {"BasicRemAndBrackets", THighlightLanguage::Basic, 0, "Dim [my name] ' c",
     "6:Dim 3:[my name] 2:' c |0"},
    {"BasicRemComment", THighlightLanguage::Basic, 0, "x = 1 REM note", "3:x 7:= 4:1 2:REM note |0"},
    {"BasicHexAndString", THighlightLanguage::Basic, 0, "$HFF $x \"a\"\"b\"",
     "4:$HFF 7:$ 3:x 1:\"a\"\"b\" |0"},
    {"BasicDocAndScript", THighlightLanguage::Basic, 0, "/** d */ /*! var a */",
     "10:/** d */ 2:/*! 6:var 3:a 2:*/ |0"},
    {"CSharpDocComment", THighlightLanguage::CSharp, 0, "/** d", "10:/** d |11"},
    {"CSharpAtTokens", THighlightLanguage::CSharp, 0, "x @@ @rest of line",
     "3:x 7:@@ 3:@rest of line |0"},
    {"CSharpPreprocessorContinues", THighlightLanguage::CSharp, 0, "  #define A \\",
     "8:#define A \\ |20"},
    {"CSharpStringContinues", THighlightLanguage::CSharp, 0, "s = \"abc\\", "3:s 7:= 1:\"abc\\ |21"},
    {"CSharpStringEndsNextLine", THighlightLanguage::CSharp, 21, "def\" + 1",
     "1:def\" 7:+ 4:1 |0"},
    {"CSharpUnterminatedString", THighlightLanguage::CSharp, 0, "\"abc", "1:\"abc |0"},
    {"JavaDocIsBlockComment", THighlightLanguage::Java, 0, "/** d */ /*! e", "2:/** d */ 2:/*! e |2"},
    {"JavaHex", THighlightLanguage::Java, 0, "0x1F 3.5f", "4:0x1F 5:3.5 3:f |0"},
    {"ScriptWordsHaveCase", THighlightLanguage::JavaScript, 0, "function Function $x",
     "6:function 3:Function 3:$x |0"},
    {"XmlTagAndAttributes", THighlightLanguage::Xml, 0, "<a href=\"x\" n=5 v=b/>",
     "8:< 9:a 6:href 3:= 1:\"x\" 6:n 3:= 4:5 6:v 3:= 3:b 8:/> |0"},
    {"XmlProcessingAndText", THighlightLanguage::Xml, 0, "<?xml v=\"1\"?>hi</a>",
     "8:< 7:? 9:xml 6:v 3:= 1:\"1\" 7:? 8:> 7:h 7:i 8:</ 9:a 8:> |0"},
    {"XmlTagOpenAtLineEnd", THighlightLanguage::Xml, 0, "<a x=", "8:< 9:a 6:x 3:= |15"},
    {"XmlCommentOpen", THighlightLanguage::Xml, 0, "<!-- c", "2:<!-- c |16"},
    {"XmlCommentCloses", THighlightLanguage::Html, 16, "c --><b>", "2:c --> 8:< 9:b 8:> |0"},
    {"CssPropertyValue", THighlightLanguage::Css, 0, "color: #ff0000;",
     "6:color 7:: 4:#ff0000 7:; |0"},
    {"CssPseudoClass", THighlightLanguage::Css, 0, "a:hover b:nope", "6:a:hover 3:b 7:: 7:n 7:o 7:p 7:e |0"},
    {"CssClassSelector", THighlightLanguage::Css, 0, "  .box-one x.y", "6:.box-one 3:x 7:. 3:y |0"},
    {"CssValueStateEndsWithLine", THighlightLanguage::Css, 0, "width: 10.5 !important",
     "6:width 7:: 4:10.5 2:!important |0"},
    {"CssIgnoresIncomingState", THighlightLanguage::Css, 18, "top", "6:top |0"},
    {"SqlKeywordsIgnoreCase", THighlightLanguage::Sql, 0, "Select Price from Orders",
     "6:Select 3:Price 6:from 3:Orders |0"},
    {"SqlStringWithDoubledQuote", THighlightLanguage::Sql, 0, "where Name = 'it''s'",
     "6:where 3:Name 7:= 1:'it''s' |0"},
    {"SqlQuotedIdentifiers", THighlightLanguage::Sql, 0, "\"Order Lines\".\"Qty\" [a b] `c`",
     "3:\"Order Lines\" 7:. 3:\"Qty\" 3:[a b] 3:`c` |0"},
    {"SqlNumbersAndLineComment", THighlightLanguage::Sql, 0, "Qty > 10 and Price < 2.5 -- cheap",
     "3:Qty 7:> 4:10 6:and 3:Price 7:< 5:2.5 2:-- cheap |0"},
    {"SqlBlockCommentSpansLines", THighlightLanguage::Sql, 0, "select /* all", "6:select 2:/* all |2"},
    {"SqlBlockCommentEnds", THighlightLanguage::Sql, 2, "rows */ from t", "2:rows */ 6:from 3:t |0"},
    {"SqlBlockCommentOnOneLine", THighlightLanguage::Sql, 0, "a /*/ b */ c", "3:a 2:/*/ b */ 3:c |0"},
};

} // namespace

TEST(THighlightParser, TokenTable) {
  for (const TCase &c : Cases) {
    // Names the row in a failure message; EXPECT_EQ lets the remaining rows run.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Tokens(c.Language, c.Line, c.State), c.Expected);
  }
}

TEST(THighlightParser, UnterminatedCommentsKeepTheirStateToTheEnd) {
  struct TOpen {
    THighlightLanguage Language;
    const char *Opener;
  } opens[] = {{THighlightLanguage::Pascal, "{"},       {THighlightLanguage::Pascal, "(*"},
               {THighlightLanguage::Pascal, "(**"},     {THighlightLanguage::Pascal, "(*!"},
               {THighlightLanguage::Basic, "/*"},       {THighlightLanguage::CSharp, "/*!"},
               {THighlightLanguage::Java, "/**"},       {THighlightLanguage::Xml, "<!--"},
               {THighlightLanguage::JavaScript, "/*"}};
  for (const TOpen &o : opens) {
    SCOPED_TRACE(o.Opener);
    auto parser = CreateHighlightParser(o.Language);
    std::vector<TTokenRun> runs;
    int state = parser->ScanLine(o.Opener, StateNormal, runs);
    // Without this check an opener that was not recognised could pass the loop below, since plain
    // lines starting in the normal state may end in it too.
    ASSERT_NE(state, StateNormal);
    // None of these lines holds a closing mark. The empty line must hand the state on as well, and
    // the quotes and the tag must not be taken as tokens of their own inside a comment.
    for (const char *line : {"", "plain words", "' \" <a> ;"})
      EXPECT_EQ(parser->ScanLine(line, state, runs), state) << line;
  }
}

TEST(THighlightParser, HugeLineIsScannedWhole) {
  // 1 << 20 is 1,048,576 characters, long enough to expose a length limit or recursion per
  // character.
  const std::string line(1 << 20, 'a');
  // Casting the counter works because the languages are numbered from 0 to LastLanguage, which is
  // itself included.
  for (int i = 0; i <= int(THighlightLanguage::LastLanguage); ++i) {
    auto parser = CreateHighlightParser(THighlightLanguage(i));
    std::vector<TTokenRun> runs;
    parser->ScanLine(line, StateNormal, runs);
    // One word, or (between markup tags) one symbol per character.
    size_t covered = 0;
    // The line has no blanks, so the lengths of the runs must add up to its full size.
    for (const TTokenRun &run : runs)
      covered += run.Length;
    EXPECT_EQ(covered, line.size()) << LanguageName(THighlightLanguage(i));
  }
}

TEST(THighlightParser, NamePatternComparesTheEnding) {
  // Case is ignored, and a name shorter than the ending, such as "s" against ".pas", must fail
  // without reading before its start.
  EXPECT_TRUE(MatchesNamePattern("Main.PAS", "*.pas"));
  EXPECT_FALSE(MatchesNamePattern("Main.pp", "*.pas"));
  EXPECT_FALSE(MatchesNamePattern("s", "*.pas"));
}

// Every fixture in tests/data/highlight has a ".dump" golden beside it;
// tools/highlightdump --update rewrites them.
TEST(THighlightParser, GoldenDumps) {
  const fs::path folder = fs::path(BRAVEL_TEST_DATA) / "highlight";
  int checked = 0;
  for (const auto &entry : fs::directory_iterator(folder)) {
    THighlightLanguage language;
    // The goldens lie in the same folder, so their names must not map to a language; one that did
    // would need a dump of its own and fail the assertion below.
    if (!LanguageForFileName(entry.path().filename().string(), language))
      continue;
    SCOPED_TRACE(entry.path().filename().string());
    // Binary mode keeps line endings as stored, so they reach the parser and the comparison
    // unchanged.
    auto read = [](const fs::path &p) {
      std::ifstream in(p, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    };
    fs::path golden = entry.path();
    // Appends to the whole name, so "a.pas" is paired with "a.pas.dump" and fixtures that differ
    // only in extension do not collide.
    golden += ".dump";
    ASSERT_TRUE(fs::exists(golden));
    EXPECT_EQ(DumpHighlight(*CreateHighlightParser(language), read(entry.path())), read(golden));
    ++checked;
  }
  // Keeps the test from passing when the folder is empty or the fixtures are no longer recognised.
  EXPECT_GE(checked, 9);
}

// Update returns the number of lines it scanned, which is what the test measures. An edit must be
// announced through ReplaceLines with the first line, the count removed and the count inserted
// before the next Update. Scanning then goes on from the edited line until an end state equals the
// stored one.
TEST(THighlightCache, EditRescansOnlyWhileStatesChange) {
  TDSharpVisualParser parser;
  std::vector<std::string> lines(100, "x := 1;");
  // Captures the vector by reference, so later edits are seen without building the cache again.
  // The views point into the strings and must not be kept past a change to them.
  auto at = [&](size_t i) { return std::string_view(lines[i]); };
  THighlightCache cache(parser);
  EXPECT_EQ(cache.Update(lines.size(), at), 100u);
  EXPECT_EQ(cache.Update(lines.size(), at), 0u);

  // A plain edit costs its own line.
  lines[50] = "y := 2;";
  cache.ReplaceLines(50, 1, 1);
  EXPECT_EQ(cache.Update(lines.size(), at), 1u);

  // Opening a comment rescans to the end; closing it again rescans back.
  lines[50] = "{ open";
  cache.ReplaceLines(50, 1, 1);
  EXPECT_EQ(cache.Update(lines.size(), at), 50u);
  EXPECT_EQ(cache.EndState(99), StateBraceComment);
  lines[60] = "}";
  cache.ReplaceLines(60, 1, 1);
  EXPECT_EQ(cache.Update(lines.size(), at), 40u);
  EXPECT_EQ(cache.EndState(99), StateNormal);
  EXPECT_EQ(cache.StartState(55), StateBraceComment);

  // Inserted lines are scanned; deleted ones shift the states.
  lines.insert(lines.begin() + 10, {"(*", "*)"});
  cache.ReplaceLines(10, 0, 2);
  // "(*" opens and "*)" closes, so the line after them starts in the state it had before and
  // scanning stops at two.
  EXPECT_EQ(cache.Update(lines.size(), at), 2u);
  EXPECT_EQ(cache.StartState(11), StateBlockComment);
  // Removes the "*)", leaving the comment open. The line that moves up has a new start state and
  // must be scanned although its text is the same; the "}" further down does not close a "(*"
  // comment.
  lines.erase(lines.begin() + 11);
  cache.ReplaceLines(11, 1, 0);
  EXPECT_GE(cache.Update(lines.size(), at), 1u);
  EXPECT_EQ(cache.EndState(lines.size() - 1), StateBlockComment);
}

// The result is 1 for a start, -1 for an end and 0 otherwise. Leading blanks and tabs are allowed,
// but a directive after other code, as in "x := 1; {$region}", does not count. Each language
// accepts its own form: the brace form gives 0 in C#, and "#region" gives 0 in XML.
TEST(RegionDelta, RegionStartsAndEndsPerLanguage) {
  struct {
    THighlightLanguage Language;
    const char *Line;
    int Delta;
  } cases[] = {
      {THighlightLanguage::Pascal, "  {$REGION 'Fields'}", 1},
      {THighlightLanguage::Pascal, "{$EndRegion}", -1},
      {THighlightLanguage::Pascal, "x := 1; {$region}", 0},
      {THighlightLanguage::Basic, "#Region \"Fields\"", 1},
      {THighlightLanguage::Basic, "#End Region", -1},
      {THighlightLanguage::CSharp, "\t#region fields", 1},
      {THighlightLanguage::Java, "#endregion", -1},
      {THighlightLanguage::CSharp, "{$region", 0},
      {THighlightLanguage::Xml, "#region", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(RegionDelta(c.Language, c.Line), c.Delta);
  }
}
