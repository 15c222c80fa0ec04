// Syntax descriptions: reserved-word sections, string bodies, symbols, the
// reserved-identifier test and the process-wide descriptions.
#include "compiler/frontend/BravelSyntax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace bravel::compiler::frontend;

namespace {

// Checks the syntax descriptions both as objects built directly and as the shared ones handed out
// per language number. The fixture writes a small reserved-word file with one section per dialect,
// which tests either pass to a constructor or install with SetReservedWordsFile. Shared
// descriptions persist between calls, so a test that changes the file frees them afterwards to
// have them built anew. The remaining tests need no file and cover string bodies, symbols,
// directives and creation from several threads.
class TReservedFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    File = fs::temp_directory_path() / ("bravel-reserved-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before a test reads it.
    std::ofstream(File) << "[DSharpReserved]\nBegin\nend\n[BravelBasicReserved]\n[CSharpReserved]\nClass\n"
                           "[JavaReserved]\nextends\n[FirebirdReserved]\nSELECT\n";
  }
  void TearDown() override {
    fs::remove(File);
    // Clears the path and drops the shared descriptions, so later tests do not see words from the
    // deleted file.
    SetReservedWordsFile({});
    FreeSyntaxDescriptions();
  }
  fs::path File;
};

} // namespace

TEST_F(TReservedFileTest, SectionsGiveEachDialectItsWords) {
  TPascalSyntax pascal(File.string());
  TBasicSyntax basic(File.string());
  TCSharpSyntax csharp(File.string());
  TJavaSyntax java(File.string());
  for (const char *word : {"BEGIN", "begin", "Begin", "END"})
    EXPECT_TRUE(pascal.IsReservedWord(word)) << word;
  // The Pascal list stores "Begin" in lower case, while the C# list below keeps "Class" as
  // written; lookups ignore case in both.
  EXPECT_EQ(pascal.GetReservedWords().Get(0), "begin");
  // A header followed directly by another header: no words.
  EXPECT_EQ(basic.GetReservedWords().Count(), 0);
  EXPECT_EQ(csharp.GetReservedWords().Get(0), "Class");
  EXPECT_TRUE(csharp.IsReservedWord("class"));
  EXPECT_TRUE(java.IsReservedWord("EXTENDS"));
  EXPECT_FALSE(java.IsReservedWord("class"));
}

TEST_F(TReservedFileTest, ReservedIdentifierTestCountsThePascalWordsEverywhere) {
  SetReservedWordsFile(File.string());
  FreeSyntaxDescriptions();
  std::string message;
  // "begin" stands only in the [DSharpReserved] section, yet it is refused for language 1 as well.
  // The message repeats the caller's spelling.
  EXPECT_TRUE(IsReservedIdentifier("BEGIN", message, 1));
  EXPECT_EQ(message, "\"BEGIN is reserved for internal use. Please choose another name.");
  EXPECT_TRUE(IsReservedIdentifier("class", message, 2));
  // A name that is not reserved also clears the message left by the previous call.
  EXPECT_FALSE(IsReservedIdentifier("class", message, 0));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(IsReservedIdentifier("extends", message, 2));
  EXPECT_TRUE(IsReservedIdentifier("extends", message, 3));
}

TEST_F(TReservedFileTest, WithoutTheFileOnlySystemIsReserved) {
  // A path that does not exist is no error: the word lists are simply empty, and "System" is
  // refused without them.
  SetReservedWordsFile((File.string() + ".missing"));
  FreeSyntaxDescriptions();
  std::string message;
  EXPECT_TRUE(IsReservedIdentifier("System", message, 0));
  EXPECT_EQ(message, "\"System is reserved for internal use. Please choose another name.");
  EXPECT_FALSE(IsReservedIdentifier("begin", message, 1));
  EXPECT_EQ(GetPascalSyntax()->GetReservedWords().Count(), 0);
}

TEST(TBravelSyntax, StringBodies) {
  struct TCase {
    const TBravelSyntax *Syntax;
    const char *Body;
    char Quote;
    size_t Close;
    std::string Value;
  };
  TPascalSyntax pascal;
  TCSharpSyntax csharp;
  TJavaSyntax java;
  // Each body starts after its opening quote, and Close is the offset just past the closing one,
  // or 0 when there is none. In "it''s' rest" the doubled quote is text and the quote at offset 5
  // closes, giving 6. For C#, "\x41" becomes "A", but "\x4g" lacks a second hex digit and only
  // loses its backslash. Java keeps "\x41" as written and takes doubled quotes as one, where C#
  // closes at the first.
  const TCase cases[] = {
      {&pascal, "it''s' rest", '\'', 6, "it's"},
      {&pascal, "open", '\'', 0, "open"},
      {&pascal, "''", '\'', 0, "'"},
      {&csharp, "\\x41\"", '"', 5, "A"},
      {&csharp, "\\x4g\"", '"', 5, "x4g"},
      {&csharp, "a\\n\\t\\0\\\\\\\"b\"", '"', 13, std::string("a\n\t\0\\\"b", 7)},
      {&csharp, "\"\"", '"', 1, ""},
      {&csharp, "end\\", '"', 0, "end\\"},
      {&java, "a\\x41\"", '"', 6, "a\\x41"},
      {&java, "say \"\"hi\"\"\"", '"', 11, "say \"hi\""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Body);
    std::string value = "stale";
    EXPECT_EQ(c.Syntax->ParseStringBody(c.Body, c.Quote, value), c.Close);
    EXPECT_EQ(value, c.Value);
  }
}

TEST(TBravelSyntax, SymbolsAndDirectivesOfEachDialect) {
  const std::pair<int, int> symbolCounts[] = {{0, 33}, {1, 35}, {2, 39}, {3, 39}};
  for (const auto &[language, count] : symbolCounts) {
    SCOPED_TRACE(language);
    const TBravelSyntax *syntax = SyntaxForLanguage(language);
    ASSERT_NE(syntax, nullptr);
    EXPECT_EQ(syntax->GetSymbols().Count(), count);
    // Blank and tab count as symbol starts in each dialect.
    EXPECT_TRUE(syntax->IsSymbolStart(' '));
    EXPECT_TRUE(syntax->IsSymbolStart('\t'));
    EXPECT_FALSE(syntax->IsSymbolStart('a'));
    EXPECT_EQ(syntax->GetDirectives().Count(), 21);
  }
  EXPECT_EQ(SyntaxForLanguage(4), nullptr);
  EXPECT_EQ(SyntaxForLanguage(-1), nullptr);
  EXPECT_TRUE(GetPascalSyntax()->IsTwoCharSymbol(':', '='));
  EXPECT_FALSE(GetCSharpSyntax()->IsTwoCharSymbol(':', '='));
  EXPECT_TRUE(GetBasicSyntax()->IsTwoCharSymbol('<', '<'));
  // Directive words are looked up with case.
  int index = 0;
  EXPECT_TRUE(GetBasicSyntax()->GetDirectives().Find("overrides", index));
  EXPECT_FALSE(GetBasicSyntax()->GetDirectives().Find("Overrides", index));
}

TEST(TBravelSyntax, DescriptionsAreMadeOnceWhateverThreadAsksFirst) {
  // Dropped first so that the threads below compete to create the descriptions instead of finding
  // them made.
  FreeSyntaxDescriptions();
  std::vector<std::thread> threads;
  // Sized before the threads start, so each writes its own slot and the vector never reallocates
  // under them.
  std::vector<const TBravelSyntax *> seen(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([i, &seen] {
      // Eight threads over four languages means two ask for each one, such as threads 1 and 5 for
      // language 1.
      seen[size_t(i)] = SyntaxForLanguage(i % 4);
      seen[size_t(i)]->IsReservedWord("begin");
      seen[size_t(i)]->IsSymbolStart('(');
    });
  for (auto &thread : threads)
    thread.join();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(seen[size_t(i)], SyntaxForLanguage(i % 4));
  // Four distinct addresses: the two threads of a language got the same object, and no two
  // languages share one.
  EXPECT_EQ(std::set<const TBravelSyntax *>(seen.begin(), seen.end()).size(), 4u);
}
