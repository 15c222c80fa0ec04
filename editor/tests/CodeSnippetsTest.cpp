/*
 * Exercises the code snippet store against a real file and against the one in the source tree. A
 * factory holds items, one per added language entry; an item holds snippets, and a snippet holds
 * literals. Tests build that tree, save it, load it into a second factory and then ask for one
 * language's snippets, which LoadCodeSnippets copies into a collection the caller supplies. The
 * collections are created from the class registered as "TCodeSnippet", so that name has to be
 * known to the registry first.
 */
#include "editor/CodeSnippets.h"

#include "foundation/FileUtils.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace bravel::editor;
using bravel::component::TCollection;
namespace fs = std::filesystem;

namespace {

// Adds a new item on each call, even when the language is already present, which lets a test build
// two items for one language. The returned reference points into the factory's tree, so it must
// not outlive the factory.
TCodeSnippet &AddSnippet(TCodeSnippetsFactory &factory, const char *language, const char *title) {
  auto &item = static_cast<TCodeSnippetStorageItem &>(*factory.Items()->Add());
  item.SetLanguage(language);
  auto &snippet = static_cast<TCodeSnippet &>(*item.Snippets()->Add());
  snippet.SetTitle(title);
  return snippet;
}

// Gives each test its own folder. The tests append file names to Folder without a separator, so
// the path has to end in one for the file to lie inside and be removed by TearDown.
struct TSnippetsFile : ::testing::Test {
  void SetUp() override { Folder = bravel::foundation::CreateUniqueTempFolder(); }
  void TearDown() override { fs::remove_all(Folder); }
  std::string Folder;
};

} // namespace

TEST_F(TSnippetsFile, MissingFileLeavesEveryListEmpty) {
  TCodeSnippetsFactory factory;
  factory.LoadFromFile(Folder + "CodeSnippets.cfg");
  EXPECT_EQ(factory.Items()->Count(), 0);
  TCollection snippets(*bravel::component::TClassRegistry::Instance().FindClass("TCodeSnippet"));
  // Seeds the target so that an empty result proves LoadCodeSnippets cleared it, even with no item
  // for the language.
  static_cast<TCodeSnippet &>(*snippets.Add()).SetTitle("stale");
  factory.LoadCodeSnippets(snippets, "Pascal");
  EXPECT_EQ(snippets.Count(), 0);
}

TEST_F(TSnippetsFile, SnippetsRoundTripAndServeTheirDialect) {
  const std::string file = Folder + "CodeSnippets.cfg";
  {
    // The inner block destroys the writing factory, so what is checked below can come from the
    // file alone.
    TCodeSnippetsFactory factory;
    TCodeSnippet &loop = AddSnippet(factory, "csharp", "for loop");
    loop.SetCode("for (int i = 0; i < n; i++)\n{\n}");
    loop.SetShortcut("for");
    loop.SetSnippetType(TEasySnippetType::estExpansion);
    auto &literal = static_cast<TCodeSnippetLiteral &>(*loop.Literals()->Add());
    literal.SetID("n");
    literal.SetDefault("count");
    literal.SetEditable(false);
    // Differs from "csharp" in case only. Asking for "CSharp" below must ignore case and yield
    // "for loop" from the first item, not this title.
    AddSnippet(factory, "CSharp", "second item");
    AddSnippet(factory, "Pascal", "begin end");
    factory.SaveToFile(file);
  }
  std::ifstream in(file);
  std::string head;
  std::getline(in, head);
  EXPECT_NE(head.find("encoding=\"utf-8\""), std::string::npos) << head;
  TCodeSnippetsFactory factory;
  factory.LoadFromFile(file);
  ASSERT_EQ(factory.Items()->Count(), 3);

  TCollection snippets(*bravel::component::TClassRegistry::Instance().FindClass("TCodeSnippet"));
  factory.LoadCodeSnippets(snippets, "CSharp");
  ASSERT_EQ(snippets.Count(), 1) << "only the first item of a language serves";
  const auto &loop = static_cast<const TCodeSnippet &>(*snippets.Items(0));
  EXPECT_EQ(loop.Title(), "for loop");
  EXPECT_EQ(loop.Code(), "for (int i = 0; i < n; i++)\n{\n}");
  EXPECT_EQ(loop.SnippetType(), TEasySnippetType::estExpansion);
  ASSERT_EQ(loop.Literals()->Count(), 1);
  const auto &literal = static_cast<const TCodeSnippetLiteral &>(*loop.Literals()->Items(0));
  EXPECT_EQ(literal.Default(), "count");
  EXPECT_FALSE(literal.Editable());

  // The collection still holds the C# snippet here, so an unknown language must empty it.
  factory.LoadCodeSnippets(snippets, "Java");
  EXPECT_EQ(snippets.Count(), 0);
}

// The file the environment ships: each of the four dialects has snippets,
// each with a title, a shortcut of its own and code.
TEST(ShippedSnippets, EveryDialectHasItsOwnSnippets) {
  TCodeSnippetsFactory factory;
  factory.LoadFromFile(BRAVEL_SOURCE_DIR "/editor/System/CodeSnippets.cfg");
  for (const char *language : {"Pascal", "Basic", "CSharp", "Java"}) {
    SCOPED_TRACE(language);
    TCollection snippets(*bravel::component::TClassRegistry::Instance().FindClass("TCodeSnippet"));
    factory.LoadCodeSnippets(snippets, language);
    ASSERT_GE(snippets.Count(), 5);
    std::set<std::string> shortcuts;
    for (int i = 0; i < snippets.Count(); ++i) {
      const auto &snippet = static_cast<const TCodeSnippet &>(*snippets.Items(i));
      EXPECT_FALSE(snippet.Title().empty());
      EXPECT_FALSE(snippet.Code().empty()) << snippet.Title();
      // insert reports false for a shortcut already in the set; the set is new for each language,
      // so two languages may share a shortcut.
      EXPECT_TRUE(shortcuts.insert(snippet.Shortcut()).second) << snippet.Shortcut();
    }
  }
}
