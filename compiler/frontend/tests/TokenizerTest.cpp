// The tokenizer: golden dumps of edge cases per dialect, and the rules that
// need a closer look than a dump gives.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/Messages.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/frontend/TokenDump.h"
#include "compiler/frontend/Tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace bravel::compiler::frontend;

namespace {

const std::string TokenizerReservedFile = std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt";

// Binary mode keeps CR and LF as they are in the file, which matters for sources that test line
// ends. A file that cannot be opened gives an empty text.
std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::unique_ptr<TBravelSyntax> MakeSyntax(TLanguage language, const std::string &reserved = TokenizerReservedFile) {
  switch (language) {
  case TLanguage::Pascal:
    return std::make_unique<TPascalSyntax>(reserved);
  case TLanguage::Basic:
    return std::make_unique<TBasicSyntax>(reserved);
  case TLanguage::CSharp:
    return std::make_unique<TCSharpSyntax>(reserved);
  case TLanguage::Java:
    return std::make_unique<TJavaSyntax>(reserved);
  }
  // Reached just for a value outside the four languages.
  return nullptr;
}

// A parser over one text that has read everything, with its errors.
struct TReadAll {
  explicit TReadAll(TLanguage language, const std::string &text, std::vector<std::string> defines = {})
      : Syntax(MakeSyntax(language)), Parser(Syntax.get()) {
    // The handler and the symbols must be set before the reading starts: a conditional at the very
    // beginning already depends on them.
    Parser.OnError = [this](std::unique_ptr<TParserError> error) { Errors.push_back(std::move(error)); };
    for (const std::string &symbol : defines)
      Parser.DefineSymbol(symbol);
    Parser.SetSourceText("test", text);
    // The body runs before the test because there is no current token to look at until the first
    // read.
    do
      Parser.ReadNextToken();
    while (Parser.CurrentToken()->Kind != TTokenKind::EndOfFile);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    // The last token is the end of file, so the loop stops one before it and the texts hold just
    // what the source wrote.
    for (int i = 0; i + 1 < Parser.TokenCount(); ++i)
      texts.push_back(Parser.TokenAt(i)->Text);
    return texts;
  }
  std::unique_ptr<TBravelSyntax> Syntax;
  TSimpleParser Parser;
  std::vector<std::unique_ptr<TParserError>> Errors;
};

} // namespace

// Every case in tests/data/tokenizer (a source, its .args with -D and -I, and
// its .dump) must dump as committed. Rewrite the dumps with
// "tokendump --update-goldens compiler/frontend/tests/data/tokenizer" and
// read the diff before committing.
TEST(TTokenizer, DumpsOfTheEdgeCasesMatchTheGoldens) {
  const fs::path folder = fs::path(BRAVEL_TEST_DATA) / "tokenizer";
  const std::pair<const char *, TLanguage> dialects[] = {
      {".pas", TLanguage::Pascal}, {".bas", TLanguage::Basic}, {".cs", TLanguage::CSharp}, {".java", TLanguage::Java}};
  int cases = 0;
  for (const auto &entry : fs::directory_iterator(folder)) {
    for (const auto &[extension, language] : dialects) {
      if (entry.path().extension() != extension)
        continue;
      SCOPED_TRACE(entry.path().filename().string());
      fs::path args = entry.path(), dump = entry.path();
      args.replace_extension(".args");
      dump.replace_extension(".dump");
      // A source without its dump stops the test here, so a new case cannot pass unnoticed without
      // an expected result.
      ASSERT_TRUE(fs::exists(dump));
      TDumpOptions options;
      // The .args file is optional: when it is missing the text is empty and the options keep
      // their defaults.
      std::istringstream words(ReadText(args));
      std::string flag, value;
      // Words are read in pairs of flag and value. "-I" adds an include folder, and any other flag
      // counts as a symbol definition.
      while (words >> flag >> value)
        (flag == "-I" ? options.IncludeFolders : options.Defines).push_back(value);
      auto syntax = MakeSyntax(language);
      EXPECT_EQ(DumpSource(*syntax, entry.path().string(), ReadText(entry.path()), options), ReadText(dump));
      ++cases;
    }
  }
  // A lower bound, so that an empty folder or one with unknown extensions does not pass by
  // comparing nothing.
  EXPECT_GE(cases, 6);
}

TEST(TTokenizer, ErrorsAreReportedAtTheirLine) {
  TReadAll read(TLanguage::Pascal, "a := 1;\nb := 'abc;\nc := 'x'#y;\nd := 2;");
  ASSERT_EQ(read.Errors.size(), 2u);
  EXPECT_EQ(read.Errors[0]->Message(), "Unterminated string");
  EXPECT_EQ(read.Errors[0]->Position().Line, 1);
  // Lines and columns count from zero: in "b := 'abc;" the opening quote is at column 5, and the
  // error points there, not at the end of the line.
  EXPECT_EQ(read.Errors[0]->Position().StartColumn, 5);
  EXPECT_EQ(read.Errors[0]->SourceName(), "test");
  // The "#" is followed by a name instead of a number. The error costs just the "#": "x" and "y"
  // both come through as tokens.
  EXPECT_EQ(read.Errors[1]->Message(), "Constant expression expected");
  EXPECT_EQ(read.Errors[1]->Position().Line, 2);
  // The rest of the line with the open string is dropped; reading goes on.
  EXPECT_EQ(read.Texts(), (std::vector<std::string>{"a", ":=", "1", ";", "b", ":=", "abc;", "c", ":=", "x", "y",
                                                     ";", "d", ":=", "2", ";"}));
}

TEST(TTokenizer, BlockCommentOverThreeLinesIsOneComment) {
  TReadAll read(TLanguage::Pascal, "x := 1; { one\ntwo\nthree } y := 2;");
  ASSERT_EQ(read.Parser.CommentCount(), 1);
  const TComment *comment = read.Parser.CommentAt(0);
  EXPECT_EQ(comment->Lines.Count(), 3);
  EXPECT_EQ(comment->StartLine, 0);
  EXPECT_EQ(comment->StartColumn, 8);
  EXPECT_EQ(comment->EndLine, 2);
  // The end column is the one after the closing brace: in "three } y" the brace is at column 6.
  EXPECT_EQ(comment->EndColumn, 7);
  EXPECT_EQ(read.Texts(), (std::vector<std::string>{"x", ":=", "1", ";", "y", ":=", "2", ";"}));
  EXPECT_EQ(read.Parser.TokenAt(4)->Position.Line, 2);
  EXPECT_EQ(read.Parser.TokenAt(4)->Position.StartColumn, 8);
}

// A finished parser leaves its token blocks, token list and comments to the
// next parser of its thread: nothing of the earlier source may show through,
// and comment lists whose settings were changed are not handed on.
TEST(TTokenizer, ParsersAfterOthersReadAsOnAFreshThread) {
  const std::string earlier = "{$DEFINE SEEN}\n(** a documentation comment\nover two lines *)\n// a line comment\n"
                              "procedure AnIdentifierLongerThanSixteen; { plain } (*! marked *)\n"
                              "s := 'a string literal longer than sixteen';\n";
  const std::string cases[] = {
      "",
      "x := 1; { one }\n",
      "(* a\nb *) y",
      "{$IFDEF SEEN} a {$ENDIF} b // tail",
      "(** doc *) z; 'q'#13#10'r'",
  };
  TPascalSyntax syntax(TokenizerReservedFile);
  for (const std::string &text : cases) {
    SCOPED_TRACE(text);
    std::string fresh;
    // The reference dump comes from a new thread, which has no storage left by an earlier parser.
    // The join comes before the first use of the result.
    std::thread([&] { fresh = DumpSource(syntax, "t", text, {}); }).join();
    // In the second round the storage has also been through the dump and the parser of the first
    // round.
    for (int round = 0; round < 2; ++round) {
      {
        // The inner block ends this parser before the dump below starts, so its storage is there
        // to be reused.
        TReadAll warmUp(TLanguage::Pascal, earlier);
        ASSERT_GE(warmUp.Parser.CommentCount(), 4);
        // Two comment lists get settings that differ from the defaults. The checks further down
        // would show them if such a list reached a later parser.
        warmUp.Parser.CommentAt(1)->Lines.SetSorted(true);
        warmUp.Parser.CommentAt(3)->Lines.LineBreak = "\n";
      }
      EXPECT_EQ(DumpSource(syntax, "t", text, {}), fresh);
      TReadAll read(TLanguage::Pascal, text);
      for (int i = 0; i < read.Parser.CommentCount(); ++i) {
        const TComment *comment = read.Parser.CommentAt(i);
        EXPECT_FALSE(comment->Lines.Sorted());
        EXPECT_EQ(comment->Lines.LineBreak, "\r\n");
        // Of the cases, just the one with "//" has a line comment, and it is the last comment
        // there. A flag left over from an earlier comment would break this for the others.
        EXPECT_EQ(comment->IsLineComment, text.find("//") != std::string::npos && i + 1 == read.Parser.CommentCount());
      }
    }
  }
}

TEST(TTokenizer, CommentKindsAndFlags) {
  // The first comment follows "y" without a space, so the name has to end at the "//". The
  // character after "(*" decides the kind: a second "*" for documentation, "!" for the second
  // marker.
  TReadAll read(TLanguage::Pascal, "x := y// remark\n(** doc *) (*! marked *) { plain }");
  ASSERT_EQ(read.Parser.CommentCount(), 4);
  EXPECT_EQ(read.Texts(), (std::vector<std::string>{"x", ":=", "y"}));
  EXPECT_EQ(read.Parser.CommentAt(0)->IsLineComment, 1);
  EXPECT_EQ(read.Parser.CommentAt(0)->Kind, TCommentKind::Ordinary);
  EXPECT_EQ(read.Parser.CommentAt(1)->Kind, TCommentKind::Documentation);
  EXPECT_EQ(read.Parser.CommentAt(2)->Kind, TCommentKind::SecondMarker);
  EXPECT_EQ(read.Parser.CommentAt(3)->IsLineComment, 0);
}

TEST(TTokenizer, ColourRuleKeepsPascalCharacterConstants) {
  struct TCase {
    TLanguage Language;
    const char *Source;
    TTokenKind Kind;
    std::string Text;
  };
  // A colour is written red first and stored blue first, so #FF8000 becomes $0080FF. In Pascal six
  // decimal digits stay a character code, 65 or "A", while C# reads the same text as a colour.
  // Codes wrap at 256: 321 - 256 = 65, again "A".
  const TCase cases[] = {
      {TLanguage::Pascal, "#000065", TTokenKind::String, "A"},
      {TLanguage::Pascal, "#FF8000", TTokenKind::Number, "$0080FF"},
      {TLanguage::Pascal, "#00A000", TTokenKind::Number, "$00A000"},
      {TLanguage::CSharp, "#000065", TTokenKind::Number, "$650000"},
      {TLanguage::Basic, "#123456", TTokenKind::Number, "$563412"},
      {TLanguage::Pascal, "#$41#66", TTokenKind::String, "AB"},
      {TLanguage::Pascal, "#$", TTokenKind::String, std::string(1, '\0')},
      {TLanguage::Pascal, "#321", TTokenKind::String, "A"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Source);
    TReadAll read(c.Language, c.Source);
    // The literal must be one token, followed at least by the end of file.
    ASSERT_GE(read.Parser.TokenCount(), 2);
    EXPECT_EQ(read.Parser.TokenAt(0)->Kind, c.Kind);
    EXPECT_EQ(read.Parser.TokenAt(0)->Text, c.Text);
  }
}

TEST(TTokenizer, ColourLiteralInsideBlockCommentStaysCommentText) {
  TReadAll read(TLanguage::Pascal, "{ open\n#FF0000 still\n} x");
  EXPECT_EQ(read.Texts(), std::vector<std::string>{"x"});
  ASSERT_EQ(read.Parser.CommentCount(), 1);
  // The middle line begins with "#" as a colour or directive could, but an open comment goes
  // before both.
  EXPECT_EQ(read.Parser.CommentAt(0)->Lines.Get(1), "#FF0000 still");
}

TEST(TTokenizer, NumbersAndRanges) {
  TReadAll read(TLanguage::Pascal, "1.e5 1.5e+ 1..2 3.25E-2 $FF");
  // A dot belongs to the number just when a digit follows, so "1.e5" falls into three tokens and
  // "1..2" keeps its range sign. An exponent without digits is not taken either: "1.5e+" gives
  // "1.5", "e" and "+".
  EXPECT_EQ(read.Texts(),
            (std::vector<std::string>{"1", ".", "e5", "1.5", "e", "+", "1", "..", "2", "3.25E-2", "$FF"}));
  EXPECT_EQ(read.Parser.TokenAt(0)->Kind, TTokenKind::Number);
  EXPECT_EQ(read.Parser.TokenAt(2)->Kind, TTokenKind::Identifier);
}

TEST(TTokenizer, BasicJoinsContinuedLinesAndEndsStatements) {
  TReadAll read(TLanguage::Basic, "x = 1 _\n+ 2\ny = 3 :\n\nz = 4");
  // The "_" joins the first two lines, so no ":" stands between "1" and "+". The written ":" and
  // the line ends after "3" give one separator together, and the end of the text gives one too.
  EXPECT_EQ(read.Texts(),
            (std::vector<std::string>{"x", "=", "1", "+", "2", ":", "y", "=", "3", ":", "z", "=", "4", ":"}));
  const TToken *separator = read.Parser.TokenAt(5);
  EXPECT_EQ(separator->Position.Line, 2);
  EXPECT_EQ(separator->Position.StartColumn, 0);
  EXPECT_EQ(separator->Position.Position, 5u);
}

TEST(TTokenizer, CSharpConditionalsSwitchRegionsOff) {
  const char *source = "#if DEBUG\na\n#define INNER\n#endif\n#if INNER\nb\n#endif\nc";
  // "#define INNER" stands in the region that is off, so it has no effect and "b" is dropped along
  // with "a". With the symbol defined, the same line takes effect and both come through.
  EXPECT_EQ(TReadAll(TLanguage::CSharp, source).Texts(), (std::vector<std::string>{"c"}));
  EXPECT_EQ(TReadAll(TLanguage::CSharp, source, {"debug"}).Texts(), (std::vector<std::string>{"a", "b", "c"}));
}

// Switched-off text is never compiled, so its literals are not checked;
// switched on, the same text gives its error.
TEST(TTokenizer, SwitchedOffRegionsReportNoErrors) {
  struct TCase {
    TLanguage Language;
    const char *Source;
  };
  // The second case turns the condition round, so its open quote is in the $ELSE part. In the
  // third the inner $ENDIF must close just the inner region, or the open string would be read.
  const TCase cases[] = {
      {TLanguage::Pascal, "{$IFDEF WANTED}\n#ERROR needs WANTED\n{$ENDIF}\na"},
      {TLanguage::Pascal, "{$IFNDEF WANTED} b {$ELSE}\nit's open\n{$ENDIF}\na"},
      {TLanguage::Pascal, "{$IFDEF WANTED}\n{$IFDEF OTHER} x {$ENDIF}\n'open\n{$ENDIF}\na"},
      {TLanguage::Basic, "#If WANTED Then\ns = \"open\n#End If\na"},
      {TLanguage::CSharp, "#if WANTED\nstring s = \"open;\n#endif\na"},
      {TLanguage::Java, "#if WANTED\nString s = \"open;\n#endif\na"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Source);
    TReadAll off(c.Language, c.Source);
    EXPECT_TRUE(off.Errors.empty());
    const std::vector<std::string> texts = off.Texts();
    // The token after the region must come through. It is searched for instead of comparing the
    // whole list, because Basic adds separators of its own.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "a"), texts.end());
    EXPECT_EQ(TReadAll(c.Language, c.Source, {"wanted"}).Errors.size(), 1u);
  }
}

TEST(TTokenizer, SecondElseChangesNothing) {
  const char *source = "{$IFDEF X} a {$ELSE} b {$ELSE} c {$ENDIF} d";
  // Without X the first $ELSE turns reading on and the second leaves it on, so "c" follows "b".
  // With X the first turns it off and it stays off until $ENDIF.
  EXPECT_EQ(TReadAll(TLanguage::Pascal, source).Texts(), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(TReadAll(TLanguage::Pascal, source, {"x"}).Texts(), (std::vector<std::string>{"a", "d"}));
}

TEST(TTokenizer, UnbalancedConditionalsAreNotReported) {
  // The $ENDIF and $ELSE at the start have no region to act on and leave "a" readable. The $IFDEF
  // at the end is never closed, so "b" stays off to the end of the source.
  TReadAll read(TLanguage::Pascal, "{$ENDIF} {$ELSE} a {$IFDEF X} b");
  EXPECT_TRUE(read.Errors.empty());
  EXPECT_EQ(read.Texts(), std::vector<std::string>{"a"});
}

TEST(TTokenizer, DirectivesAreParsedIntoNameAndArguments) {
  struct TCase {
    TLanguage Language;
    const char *Comment;
    bool IsDirective;
    const char *Name;
    const char *Arguments;
  };
  // Pascal names keep their "$", while the names of the other dialects come without the "#". The
  // "$" must directly follow the comment's opening: with a space before it the comment is an
  // ordinary one.
  const TCase cases[] = {
      {TLanguage::Pascal, "{$ifdef DEBUG}", true, "$ifdef", "DEBUG"},
      {TLanguage::Pascal, "(*$define X*)", true, "$define", "X"},
      {TLanguage::Pascal, "{$ENDIF}", true, "$ENDIF", ""},
      {TLanguage::Pascal, "{ $ifdef X}", false, "", ""},
      {TLanguage::Pascal, "{$}", true, "$", ""},
      {TLanguage::Pascal, "{}", false, "", ""},
      {TLanguage::Basic, "#If DEBUG Then", true, "If", "DEBUG Then"},
      {TLanguage::CSharp, "#region Names", true, "region", "Names"},
      {TLanguage::CSharp, "// #if X", false, "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Comment);
    auto syntax = MakeSyntax(c.Language);
    TSimpleParser parser(syntax.get());
    // The tokenizer gets an empty text, as ParseDirective works on the comment passed to it.
    TTokenizer tokenizer(parser, std::string(), "test");
    std::string name, arguments;
    EXPECT_EQ(tokenizer.ParseDirective(c.Comment, name, arguments), c.IsDirective);
    if (c.IsDirective) {
      EXPECT_EQ(name, c.Name);
      EXPECT_EQ(arguments, c.Arguments);
    }
  }
}

TEST(TTokenizer, SymbolsCompareWithoutCase) {
  TReadAll read(TLanguage::Pascal, "{$define lower}{$IFDEF LOWER} a {$ENDIF}");
  EXPECT_EQ(read.Texts(), std::vector<std::string>{"a"});
  // The symbol stays defined in the parser after the source has been read.
  EXPECT_TRUE(read.Parser.IsSymbolDefined("LOWER"));
}

TEST(TTokenizer, LinesEndAtCrLfOrEither) {
  TReadAll read(TLanguage::Pascal, "a\r\nb\rc\nd");
  ASSERT_EQ(read.Parser.TokenCount(), 5);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read.Parser.TokenAt(i)->Position.Line, i);
}
