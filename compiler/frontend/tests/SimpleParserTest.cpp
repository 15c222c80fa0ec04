// The simple parser: reading, expectations with their recovery, the
// end-of-file limit, include files and the code parser.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/Messages.h"
#include "compiler/frontend/SimpleParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace bravel::compiler::frontend;

namespace {

const std::string ParserReservedFile = std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt";

constexpr TTokenKindSet IdentifierSet = KindBit(TTokenKind::Identifier);

// A Pascal parser over one text, collecting its errors.
struct TFixture {
  // Members are initialised in declaration order, so Syntax exists before Parser takes its
  // address. The handler captures this, so a fixture must stay where it was built and not be
  // copied or moved.
  explicit TFixture(const std::string &text, const std::string &name = "main.pas") : Syntax(ParserReservedFile), Parser(&Syntax) {
    Parser.OnError = [this](std::unique_ptr<TParserError> error) { Errors.push_back(std::move(error)); };
    Parser.SetSourceText(name, text);
  }
  std::string Kind(TTokenKindSet kinds) {
    // The start value tells a text the parser left alone ("unset") from one it set to empty.
    std::string text = "unset";
    Parser.ExpectKind(text, kinds);
    return text;
  }
  std::string Text(const std::vector<std::string> &texts) {
    std::string text = "unset";
    // The last argument is the index of the last text, not the number of texts: one text gives 0,
    // three give 2.
    Parser.ExpectText(text, texts, int(texts.size()) - 1);
    return text;
  }
  TPascalSyntax Syntax;
  TSimpleParser Parser;
  std::vector<std::unique_ptr<TParserError>> Errors;
};

} // namespace

TEST(TSimpleParser, IdentifierExpectationTakesAReservedWord) {
  TFixture f("begin x");
  EXPECT_EQ(f.Kind(IdentifierSet), "begin");
  EXPECT_TRUE(f.Errors.empty());
}

TEST(TSimpleParser, MissingIdentifierIsReportedAndSubstituted) {
  TFixture f("a := ;");
  EXPECT_EQ(f.Kind(IdentifierSet), "a");
  EXPECT_EQ(f.Text({":="}), ":=");
  EXPECT_EQ(f.Kind(IdentifierSet), "_SyntaxError_");
  ASSERT_EQ(f.Errors.size(), 1u);
  EXPECT_EQ(f.Errors[0]->Message(), "Expected \" \"Identifier\"\" but found \";\"");
  // Columns count from zero: in "a := ;" the semicolon is the sixth character, so column 5.
  EXPECT_EQ(f.Errors[0]->Position().StartColumn, 5);
  EXPECT_EQ(f.Errors[0]->SourceName(), "main.pas");
  // After a failed expectation the current token is the substitute, not the ";" that was found.
  // Its reported flag marks it as already covered by an error.
  const TToken *substitute = f.Parser.CurrentToken();
  EXPECT_EQ(substitute->Kind, TTokenKind::Identifier);
  EXPECT_TRUE(substitute->IsErrorReported());
  // The token that was found follows the substitute.
  EXPECT_EQ(f.Text({";"}), ";");
  EXPECT_EQ(f.Errors.size(), 1u);
}

TEST(TSimpleParser, ExpectationsReportTheTokensTheyTake) {
  struct TWatchingParser : TSimpleParser {
    using TSimpleParser::TSimpleParser;
    // Overriding TokenConsumed records the tokens the expectations take, in order. The inherited
    // constructor lets the class be built just like its base.
    void TokenConsumed(TToken *token) override { Consumed.push_back(token->Text); }
    std::vector<std::string> Consumed;
  };
  TPascalSyntax syntax(ParserReservedFile);
  TWatchingParser parser(&syntax);
  std::vector<std::string> checked;
  parser.OnTokenCheck = [&checked](TAbstractParser &, TToken *token, const std::string &text) {
    checked.push_back(token->Text + "/" + text);
  };
  parser.SetSourceText("t", "begin x := 1");
  std::string text;
  parser.ExpectKind(text, IdentifierSet);
  parser.ExpectKind(text, IdentifierSet);
  parser.ExpectText(text, {":="}, 0);
  parser.ExpectKind(text, KindBit(TTokenKind::Number));
  // The two records differ on purpose: four tokens are consumed, but the check event fires just
  // for the two taken as identifiers. The reserved word "begin" is among them, as it was accepted
  // as a name.
  EXPECT_EQ(parser.Consumed, (std::vector<std::string>{"begin", "x", ":=", "1"}));
  // Fired where an identifier is expected and taken, with no text.
  EXPECT_EQ(checked, (std::vector<std::string>{"begin/", "x/"}));
}

TEST(TSimpleParser, SubstituteTextFollowsTheExpectedKind) {
  struct TCase {
    TTokenKindSet Kinds;
    TTokenKind Kind;
    std::string Text;
  };
  // The last case expects two kinds at once and gets the empty string literal, so String wins over
  // Number when both are allowed.
  const TCase cases[] = {
      {KindBit(TTokenKind::String), TTokenKind::String, ""},
      {KindBit(TTokenKind::Number), TTokenKind::Number, "0"},
      {KindBit(TTokenKind::Symbol), TTokenKind::Symbol, "x"},
      {TTokenKindSet(KindBit(TTokenKind::Number) | KindBit(TTokenKind::String)), TTokenKind::String, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Kind));
    // The source is an identifier, which none of the cases accepts, so each one goes through the
    // substitution.
    TFixture f("x");
    EXPECT_EQ(f.Kind(c.Kinds), c.Text);
    // For Symbol the substitute's text is "x", the same as the source. There the kind alone tells
    // the substitute from the token that was found.
    EXPECT_EQ(f.Parser.CurrentToken()->Kind, c.Kind);
  }
}

TEST(TSimpleParser, SecondFailureAtTheSameTokenReportsNothingMore) {
  TFixture f("; x");
  EXPECT_EQ(f.Kind(IdentifierSet), "_SyntaxError_");
  // Back before the substitute and the ";": the ";" fails again, silently.
  f.Parser.Reset();
  // After Reset this read lands on the substitute put in by the first failure, so the expectation
  // below meets the ";" next.
  f.Parser.ReadNextToken();
  // The text handed back is now that of the found token, while the current token carries the
  // expected kind, Number. Callers that look at the kind and those that look at the text therefore
  // see different things here.
  EXPECT_EQ(f.Kind(KindBit(TTokenKind::Number)), ";");
  EXPECT_EQ(f.Parser.CurrentToken()->Kind, TTokenKind::Number);
  EXPECT_EQ(f.Errors.size(), 1u);
}

TEST(TSimpleParser, TextExpectationsListTheExpectedTexts) {
  TFixture f("x y");
  // The first expected text becomes the substitute's text. The empty text in the list is left out
  // of the message, which names just "then" and "do".
  EXPECT_EQ(f.Text({"then", "", "do"}), "then");
  ASSERT_EQ(f.Errors.size(), 1u);
  EXPECT_EQ(f.Errors[0]->Message(), "Expected \"then, do\" but found \"x\"");
  EXPECT_EQ(f.Parser.CurrentToken()->Kind, TTokenKind::Identifier);
  // Any token matches an empty only text, and an index of -1.
  EXPECT_EQ(f.Text({"x"}), "x");
  std::string text;
  f.Parser.ExpectText(text, {""}, 0);
  EXPECT_EQ(text, "y");
}

TEST(TSimpleParser, StringLiteralMatchesAnExpectedWord) {
  TFixture f("'then'");
  // The comparison ignores case and looks at the literal's content without its quotes. The text
  // returned is the one in the source, "then", not the "THEN" that was asked for.
  EXPECT_EQ(f.Text({"THEN"}), "then");
  EXPECT_TRUE(f.Errors.empty());
}

TEST(TSimpleParser, UnexpectedTextEventSeesTheToken) {
  TFixture f("x");
  std::string seen;
  // The event gets the index of the last expected text, so a single text arrives as 0, and the
  // token is the one found, "x", not a substitute.
  f.Parser.OnUnexpectedText = [&seen](TSimpleParser &, TToken *token, int last, const std::vector<std::string> &texts) {
    seen = token->Text + "/" + std::to_string(last) + "/" + texts[0];
  };
  f.Text({";"});
  EXPECT_EQ(seen, "x/0/;");
}

TEST(TSimpleParser, EndOfFileLimitRaisesOnceAndLeavesADefinedText) {
  TFixture f("x");
  EXPECT_EQ(f.Kind(IdentifierSet), "x");
  int raised = 0;
  // 200 rounds go far past the limit of 50, so a second exception or a count that kept growing
  // would show up below.
  for (int i = 0; i < 200; ++i) {
    try {
      // Before the exception the text is not checked. After it each call must return and set the
      // text to empty, or callers that loop on expectations would see a stale value.
      const std::string text = f.Kind(IdentifierSet);
      if (raised) {
        EXPECT_EQ(text, "");
      }
    } catch (const EEndOfFileError &error) {
      ++raised;
      EXPECT_EQ(error.Message(), "Unexpected end of File");
      EXPECT_EQ(error.Error().SourceName(), "main.pas");
      EXPECT_EQ(f.Parser.EndOfFileCount(), 50);
    }
  }
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(f.Parser.EndOfFileCount(), 50);
  // Ordinary errors at the end of the source, then the end-of-file error.
  ASSERT_GT(f.Errors.size(), 1u);
  EXPECT_EQ(f.Errors[0]->Message(), "Expected \" \"Identifier\"\" but found \"\"");
  // The end-of-file error goes to the handler as well as being thrown, and it is the last one: the
  // calls after it add no more errors.
  EXPECT_TRUE(f.Errors.back()->IsEndOfFile());
  EXPECT_EQ(std::count_if(f.Errors.begin(), f.Errors.end(), [](const auto &e) { return e->IsEndOfFile(); }), 1);
  // Text expectations must keep to the same rule after the limit: "unset" has to be replaced by an
  // empty text.
  std::string text = "unset";
  f.Parser.ExpectText(text, {";"}, 0);
  EXPECT_EQ(text, "");
}

TEST(TSimpleParser, EachReadPastTheEndAppendsAnEndOfFileToken) {
  TFixture f("");
  for (int i = 0; i < 3; ++i)
    f.Parser.ReadNextToken();
  EXPECT_EQ(f.Parser.TokenCount(), 3);
  // Three reads leave three end-of-file tokens but a count of two, so the count runs one behind
  // the tokens when the source is empty.
  EXPECT_EQ(f.Parser.EndOfFileCount(), 2);
  EXPECT_EQ(f.Parser.TokenAt(2)->Kind, TTokenKind::EndOfFile);
}

TEST(TSimpleParser, SetSourceWhileReadingHoldsBackTheLaterTokens) {
  TFixture f("a b c d e");
  std::string text;
  f.Parser.ExpectKind(text, IdentifierSet);
  f.Parser.ExpectKind(text, IdentifierSet);
  f.Parser.ExpectKind(text, IdentifierSet);
  ASSERT_EQ(text, "c");
  bravel::rtl::TStringStream included("x y");
  // The switch happens after "c" was taken. "d" and "e" wait until the included text is used up,
  // and "a" to "c" are not read again.
  f.Parser.SetSource("included", included);
  EXPECT_EQ(f.Parser.GetSourceName(), "included");
  std::vector<std::string> rest;
  // The first expectation takes "x". The later ones also accept the end of file, so the loop ends
  // on the real end token instead of on a substitute identifier with an error.
  for (f.Parser.ExpectKind(text, IdentifierSet); f.Parser.CurrentToken()->Kind != TTokenKind::EndOfFile;
       f.Parser.ExpectKind(text, IdentifierSet | KindBit(TTokenKind::EndOfFile)))
    rest.push_back(text);
  EXPECT_EQ(rest, (std::vector<std::string>{"x", "y", "d", "e"}));
  // The main source name stays that of the first source, even after another source was read in
  // between.
  EXPECT_EQ(f.Parser.MainSourceName(), "main.pas");
}

class TIncludeTest : public ::testing::Test {
protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("bravel-include-" + std::to_string(::getpid()));
    // A run that was cut short may have left a folder with the same process id, so the tree is
    // cleared before it is built.
    fs::remove_all(Root);
    fs::create_directories(Root / "project" / "inc");
    fs::create_directories(Root / "search");
    Write(Root / "project" / "inc" / "part.inc", "p1 p2\n");
    Write(Root / "search" / "lib.inc", "l1\n");
    // This file lies beside the project and search folders, not in them. It exists, so a test that
    // reaches for it must get a refusal and not a "not found" message.
    Write(Root / "secret.inc", "secret\n");
    // By its name the link is in the project folder, but its target is outside. It makes sure that
    // the place the link leads to decides.
    fs::create_symlink(Root / "secret.inc", Root / "project" / "link.inc");
  }
  void TearDown() override { fs::remove_all(Root); }
  static void Write(const fs::path &path, const std::string &text) { std::ofstream(path) << text; }

  // mainName empty: the main source is the project's "main.pas".
  std::vector<std::string> Read(const std::string &text, std::vector<std::unique_ptr<TParserError>> &errors,
                                const std::string &mainName = {}, const std::string &sourceFolder = {}) {
    // Syntax and parser end with this call, while the errors are moved to the caller's list and
    // are read there afterwards.
    TPascalSyntax syntax(ParserReservedFile);
    TSimpleParser parser(&syntax);
    parser.OnError = [&errors](std::unique_ptr<TParserError> error) { errors.push_back(std::move(error)); };
    parser.SetIncludeFolders({(Root / "search").string()});
    parser.SetSourceFolder(sourceFolder);
    // The handler and both folder settings are in place before the source is set, so they hold
    // from the first token on.
    parser.SetSourceText(mainName.empty() ? (Root / "project" / "main.pas").string() : mainName, text);
    std::vector<std::string> texts;
    for (parser.ReadNextToken(); parser.CurrentToken()->Kind != TTokenKind::EndOfFile; parser.ReadNextToken())
      texts.push_back(parser.CurrentToken()->Text);
    return texts;
  }

  fs::path Root;
};

TEST_F(TIncludeTest, IncludedTokensTakeThePlaceOfTheDirective) {
  std::vector<std::unique_ptr<TParserError>> errors;
  // "lib.inc" is not in the project folder and comes from the search folder. "inc\part.inc" shows
  // that a backslash separates folders in a directive on each platform, and that a file may be
  // included twice.
  EXPECT_EQ(Read("a b {$I inc/part.inc} c\nd {$I lib.inc}{$I inc\\part.inc} e", errors),
            (std::vector<std::string>{"a", "b", "p1", "p2", "c", "d", "l1", "p1", "p2", "e"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(TIncludeTest, UnusableIncludesAreOneLocatedErrorEach) {
  struct TCase {
    const char *Directive;
    std::string Message;
  };
  const TCase cases[] = {
      {"{$I missing.inc}", "Include file not found: \"missing.inc\""},
      {"{$I ../secret.inc}", "Include file refused, it lies outside the project and search folders: \"../secret.inc\""},
      {"{$I /etc/passwd}", "Include file refused, it lies outside the project and search folders: \"/etc/passwd\""},
      {"{$I link.inc}", "Include file refused, it lies outside the project and search folders: \"link.inc\""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Directive);
    std::vector<std::unique_ptr<TParserError>> errors;
    // Reading goes on after the bad directive: "c" still arrives, and nothing takes the
    // directive's place.
    EXPECT_EQ(Read(std::string("a\n b ") + c.Directive + " c", errors), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->Message(), c.Message);
    // Lines count from zero as well, so 1 is the second line. There the directive follows " b "
    // and starts at column 3, which is where the error points.
    EXPECT_EQ(errors[0]->Position().Line, 1);
    EXPECT_EQ(errors[0]->Position().StartColumn, 3);
  }
}

// A loader names its source by the unit's name, without a folder: the
// working folder must not become a folder includes may come from.
TEST_F(TIncludeTest, SourceNamedWithoutFolderIncludesFromItsGivenFolderOnly) {
  const fs::path workingFolder = fs::current_path();
  // From project/inc both "part.inc" and "../../secret.inc" lead to existing files. If the working
  // folder counted, the first case could read the secret file and the second would find its
  // include.
  fs::current_path(Root / "project" / "inc");
  struct TCase {
    const char *Directive;
    std::string SourceFolder;
    std::vector<std::string> Texts;
    std::string Message;
  };
  const std::string refused = "Include file refused, it lies outside the project and search folders: ";
  // With the project as source folder, "inc/part.inc" is found, but a path climbing out of it is
  // still refused. The last case needs no source folder, as the search folders hold on their own.
  const TCase cases[] = {
      {"{$I ../../secret.inc}", "", {"a", "c"}, refused + "\"../../secret.inc\""},
      {"{$I part.inc}", "", {"a", "c"}, "Include file not found: \"part.inc\""},
      {"{$I ../../secret.inc}", (Root / "project").string(), {"a", "c"}, refused + "\"../../secret.inc\""},
      {"{$I ../secret.inc}", (Root / "project").string(), {"a", "c"}, refused + "\"../secret.inc\""},
      {"{$I inc/part.inc}", (Root / "project").string(), {"a", "p1", "p2", "c"}, ""},
      {"{$I lib.inc}", "", {"a", "l1", "c"}, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Directive) + " from " + c.SourceFolder);
    std::vector<std::unique_ptr<TParserError>> errors;
    // The source is named just "main", so its name gives no folder to resolve includes from.
    EXPECT_EQ(Read(std::string("a ") + c.Directive + " c", errors, "main", c.SourceFolder), c.Texts);
    ASSERT_EQ(errors.size(), c.Message.empty() ? 0u : 1u);
    if (!c.Message.empty()) {
      EXPECT_EQ(errors[0]->Message(), c.Message);
    }
  }
  fs::current_path(workingFolder);
}

TEST_F(TIncludeTest, ErrorsInsideAnIncludeFileNameThatFileAndItsLine) {
  const std::string included = (Root / "project" / "bad.inc").string();
  Write(included, "x\n y 'open\n;\n");
  TPascalSyntax syntax(ParserReservedFile);
  TSimpleParser parser(&syntax);
  std::vector<std::unique_ptr<TParserError>> errors;
  parser.OnError = [&errors](std::unique_ptr<TParserError> error) { errors.push_back(std::move(error)); };
  parser.SetSourceText((Root / "project" / "main.pas").string(), "a\n\n{$I bad.inc} ;");
  std::string text;
  // a, x, y, the unterminated string, then ";" where a name is expected:
  // once inside the include file (taken at the second try), once in the
  // main source after it.
  for (int i = 0; i < 7; ++i)
    parser.ExpectKind(text, IdentifierSet | KindBit(TTokenKind::String));
  // The seven calls take "a", "x", "y", the open string, a substitute, the include file's ";" and
  // a second substitute for the main source's ";". That makes one error for the string and one for
  // each substitute.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0]->Message(), "Unterminated string");
  EXPECT_EQ(errors[0]->SourceName(), included);
  EXPECT_EQ(errors[0]->Position().Line, 1);
  EXPECT_EQ(errors[1]->SourceName(), included);
  EXPECT_EQ(errors[1]->Position().Line, 2);
  EXPECT_EQ(errors[2]->SourceName(), (Root / "project" / "main.pas").string());
  EXPECT_EQ(errors[2]->Position().Line, 2);
}

TEST_F(TIncludeTest, SelfIncludingFilesStopAtTheDepthLimit) {
  // Each level asks for two more, so the limit has to stop the nesting without giving up the files
  // already open.
  Write(Root / "project" / "self.inc", "x {$I self.inc} {$I self.inc}\n");
  std::vector<std::unique_ptr<TParserError>> errors;
  const auto texts = Read("{$I self.inc} end", errors);
  // After the limit the reading must still unwind to the main source and deliver its last token.
  EXPECT_EQ(texts.back(), "end");
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const auto &e) {
    return e->Message() == "Too many include files: \"self.inc\"";
  }));
}

TEST(TSimpleCodeParser, WithoutProgrammeHasNoSymbolsAndServesTheServerSide) {
  TSimpleCodeParser parser(nullptr, 2);
  EXPECT_EQ(parser.DefinedSymbols().Count(), 0);
  EXPECT_TRUE(parser.IsServerSide());
  EXPECT_EQ(parser.Syntax(), GetCSharpSyntax());
  // A number the parser does not accept fails in the constructor, so no half-built parser is left.
  EXPECT_THROW(TSimpleCodeParser(nullptr, 4), bravel::rtl::EInvalidOperation);
}

TEST(TSimpleCodeParser, HandsUnknownDirectivesToItsOwnerAndCountsLines) {
  TSimpleCodeParser parser(nullptr, 0);
  std::vector<std::string> seen;
  parser.OnDirective = [&seen](const std::string &name, const std::string &arguments, const TSourcePosition &position) {
    seen.push_back(name + "|" + arguments + "|" + std::to_string(position.Line));
  };
  int64_t lines = 0;
  // The counter is given by address and points at a local variable. It must be set back to null
  // before this test returns, or later reading would write to a dead variable.
  SetRunLineCounter(&lines);
  parser.SetSourceText("u", "{$mode objfpc}\n{$IFDEF X}{$R res}{$ENDIF}\n{$DEFINE Y}{$H+} a");
  for (parser.ReadNextToken(); parser.CurrentToken()->Kind != TTokenKind::EndOfFile; parser.ReadNextToken()) {
  }
  SetRunLineCounter(nullptr);
  // The source has two line breaks, so three lines; the last one counts although no line break
  // ends it.
  EXPECT_EQ(lines, 3);
  // Conditionals go to the owner too while their region is on.
  EXPECT_EQ(seen, (std::vector<std::string>{"$mode|objfpc|0", "$IFDEF|X|1", "$H||2"}));
}

TEST(TSimpleCodeParser, PredefinedSymbolsOfTheTarget) {
  TSymbolTarget linux;
  // The lines of Defines are trimmed, empty ones are dropped, and either kind of line end works.
  // The symbols come last, after those of the platform and the side.
  linux.Defines = "  ONE \r\n\r\nTWO\n";
  EXPECT_EQ(PredefinedSymbols(linux, true),
            (std::vector<std::string>{"Linux", "FPC", "x86_64", "UNIX", "Server", "Palvo", "ONE", "TWO"}));
  TSymbolTarget windows{"WIN32", "DCC", "x86", false, bravel::runtime::TVappType::wvBravelPlugIn, ""};
  // The second argument picks the pair of side symbols, "Server" and "Palvo" or "Browser" and
  // "Quendrel". The plug-in type adds a symbol of its own at the end.
  EXPECT_EQ(PredefinedSymbols(windows, false),
            (std::vector<std::string>{"WIN32", "DCC", "x86", "MSWINDOWS", "Browser", "Quendrel", "PLUGIN_VAPP"}));
}
