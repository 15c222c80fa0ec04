// The project-wide search over a project's open and stored code and its
// module files, and the search results panel.
#include "shell/GlobalSearch.h"

#include "editor/TextSearch.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"
#include "project/ItemKinds.h"
#include "project/tests/ProjectFixture.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace bravel::shell {
namespace {

using Where = std::tuple<int, int, int>; // line, start column, end column

// Reduces results to their positions, so that a table of cases can compare whole lists at once.
std::vector<Where> Places(const std::vector<TSearchResult> &results) {
  std::vector<Where> places;
  for (const TSearchResult &result : results)
    places.emplace_back(result.Line, result.StartColumn, result.EndColumn);
  return places;
}

editor::TEditorSearchSettings Settings(const std::string &text, bool caseSensitive = false, bool wholeWords = false,
                                       bool regex = false) {
  editor::TEditorSearchSettings settings;
  settings.TextToFind = text;
  settings.CaseSensitive = caseSensitive;
  settings.WholeWordsOnly = wholeWords;
  settings.RegularExpressions = regex;
  return settings;
}

TEST(SearchSourceText, ListsEveryMatchWithItsLineAndCharacterColumns) {
  // CRLF and LF lines; "ü" is two bytes but one column.
  const std::string text = "var ab, Ab: int;\r\n  x := abc + aB; // ab\n\xc3\xbc\xc3\xbc ab";
  // Lines and columns count from 0, and the end column is one past the match. On the second line
  // "abc" starts at 7, which gives {1, 7, 9}; whole words drops just that one. On the last line
  // "ab" is at {2, 3, 5}, although its bytes start at 5, because each "ü" counts once.
  struct {
    const char *Name;
    editor::TEditorSearchSettings Settings;
    std::vector<Where> Expected;
  } cases[] = {
      {"any case", Settings("ab"), {{0, 4, 6}, {0, 8, 10}, {1, 7, 9}, {1, 13, 15}, {1, 20, 22}, {2, 3, 5}}},
      {"case", Settings("ab", true), {{0, 4, 6}, {1, 7, 9}, {1, 20, 22}, {2, 3, 5}}},
      {"whole words", Settings("ab", false, true), {{0, 4, 6}, {0, 8, 10}, {1, 13, 15}, {1, 20, 22}, {2, 3, 5}}},
      // "\s" takes the line break too; the match ends with its line.
      {"regex", Settings("a[bB]c?\\s", true, false, true), {{1, 7, 11}, {1, 20, 22}}},
      {"none", Settings("zz"), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const editor::TTextSearch search(c.Settings);
    EXPECT_EQ(Places(SearchSourceText(search, text, "Unit1", 1)), c.Expected);
  }

  const editor::TTextSearch search(Settings("ab"));
  const std::vector<TSearchResult> results = SearchSourceText(search, text, "Unit1", 0);
  ASSERT_EQ(results.size(), 6u);
  // The match stands between "\b " and "\b0 ", and the blank after each mark belongs to the mark.
  // So "abc" becomes "\b ab\b0 c", with no blank of its own before the "c".
  EXPECT_EQ(results[2].LineText, "  x := \\b ab\\b0 c + aB; // ab");
  EXPECT_EQ(results[5].LineText, "\xc3\xbc\xc3\xbc \\b ab\\b0 ");
  EXPECT_EQ(results[5].SourceName, "Unit1");
  EXPECT_EQ(results[5].Side, 0);

  // A match across lines ends with its first line.
  const editor::TTextSearch across(Settings("int;\\r?\\n  x", false, false, true));
  EXPECT_EQ(SearchSourceText(across, text, "Unit1", 1).front().LineText, "var ab, Ab: \\b int;\\b0 ");
}

TEST(SearchSourceText, RowTextsAndTheCopiedLine) {
  TSearchResult result{"Form1", 1, 9, 0, 5, "\\b begin\\b0  x := 1;"};
  const TSearchResultRow row = SearchResultRow(result);
  EXPECT_EQ(row.SourceLine, "begin x := 1;");
  EXPECT_EQ(row.Source, "Form1");
  EXPECT_EQ(row.Path, "");
  EXPECT_EQ(row.Target, "Server");
  EXPECT_EQ(row.Line, "10");
  EXPECT_EQ(row.Column, "1");
  EXPECT_EQ(SearchResultLine(result), "Form1(Server 10,1): begin x := 1;");

  // For a file the Source column keeps only the name up to its first dot, "Lib", while the copied
  // line also keeps the folder. Side 0 reads "Browser".
  TSearchResult file{"/work/app/Lib.Extra.bkd", 0, 2, 4, 6, "ab\\b cd\\b0 "};
  EXPECT_EQ(SearchResultRow(file).Source, "Lib");
  EXPECT_EQ(SearchResultLine(file), "/work/app/Lib(Browser 3,5): abcd");
}

TEST(TSearchResultPanel, ClearsFinishesAndKeepsLinesInStep) {
  TSearchResultPanel panel(nullptr);
  // Constructing a panel is enough to make it the one that SearchResultPanel() returns, which is
  // how FindInProject() reaches the panels of the tests below.
  EXPECT_EQ(SearchResultPanel(), &panel);
  panel.Clear();
  panel.Finish(false);
  EXPECT_EQ(panel.Caption(), "Search (0)");

  panel.Clear();
  panel.AddResult({"Form1", 1, 1, 0, 1, "\\b a\\b0 "});
  panel.AddResult({"Form1", 1, 5, 2, 3, "  \\b a\\b0 "});
  panel.AddResult({"FORM1", 0, 3, 0, 1, "\\b a\\b0 "});
  panel.AddResult({"Other", 1, 7, 0, 1, "\\b a\\b0 "});
  panel.Finish(false);
  EXPECT_EQ(panel.Caption(), "Search (4)");
  EXPECT_EQ(panel.SearchResultListView->currentItem(), panel.SearchResultListView->topLevelItem(0));
  EXPECT_EQ(panel.SearchResultListView->topLevelItem(1)->text(1), "  a");
  EXPECT_EQ(panel.SelectedText(), "Form1(Server 2,1): a");
  // Each row ends with a line break, the last one included. The leading blanks of the second row's
  // code are kept.
  EXPECT_EQ(panel.AllText(), "Form1(Server 2,1): a\nForm1(Server 6,3):   a\nFORM1(Browser 4,1): a\nOther(Server 8,1): a\n");

  // Two lines inserted at line 3 of Form1: its rows from line 3 on move,
  // whatever the case of the name; other sources stay.
  panel.ShiftLines("form1", 3, 2);
  EXPECT_EQ(panel.Result(0).Line, 1);
  EXPECT_EQ(panel.Result(1).Line, 7);
  EXPECT_EQ(panel.Result(2).Line, 5);
  EXPECT_EQ(panel.Result(3).Line, 7);
  EXPECT_EQ(panel.SearchResultListView->topLevelItem(1)->text(5), "8");
  panel.ShiftLines("Form1", 0, -1);
  EXPECT_EQ(panel.Result(0).Line, 0);

  // A long list moves every row: two lines inserted above shift all 60.
  for (int i = 0; i < 56; ++i)
    panel.AddResult({"Form1", 1, 20, 0, 1, "\\b a\\b0 "});
  ASSERT_EQ(panel.Count(), 60);
  panel.ShiftLines("Form1", 0, 2);
  EXPECT_EQ(panel.Result(0).Line, 2);
  EXPECT_EQ(panel.Result(59).Line, 22);
  EXPECT_EQ(panel.SearchResultListView->topLevelItem(59)->text(5), "23");
}

TEST(SearchResultHtml, MarksTheMatchBoldAndEscapesTheRest) {
  // Blanks become &nbsp;, but the blank that closes a mark disappears with it, so "\b0 x" gives
  // "</b>x".
  EXPECT_EQ(SearchResultHtml("if a<b \\b then\\b0 x").toStdString(), "if&nbsp;a&lt;b&nbsp;<b>then</b>x");
  EXPECT_EQ(SearchResultHtml("plain").toStdString(), "plain");
}

class GlobalSearchTest : public project::testing::ProjectFixture {
protected:
  // Replaces both code streams between a check-out and a check-in. An empty string leaves its
  // stream empty. A failing ASSERT returns from this helper only; the calling test runs on.
  void StoreCode(project::TBRProjectItem &item, const std::string &server, const std::string &browser) {
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    for (const auto &[index, text] : {std::pair{database::sdServerCode, server}, std::pair{database::sdBrowserCode, browser}}) {
      foundation::TBRMemoryStream *stream = item.Data->GetEditStream(index);
      ASSERT_NE(stream, nullptr);
      stream->Clear();
      stream->WriteBuffer(text.data(), int32_t(text.size()));
    }
    item.Data->CheckIn(false);
  }

  std::vector<std::string> Found(const TSearchResultPanel &panel) {
    std::vector<std::string> lines;
    for (int row = 0; row < panel.Count(); ++row)
      lines.push_back(SearchResultLine(panel.Result(row)));
    return lines;
  }
};

TEST_F(GlobalSearchTest, SearchesOpenAndStoredCodeAndTheModuleFilesOfTheProjectFolder) {
  TSearchResultPanel panel(nullptr);
  project::TBRProjectItem &stored = Add("Form1", project::ikForm);
  StoreCode(stored, "unit Form1;\nvar needle: Integer;", "needle.x = 1;");
  project::TBRProjectItem &module = Add("Module1", project::ikModule);
  StoreCode(module, "unit Module1;\n// Needle\n", "");
  // A module file in the project folder: a stored item file copied there.
  std::filesystem::copy_file(StoredFile(module), Folder + "Extra." + [] {
    // Takes the extension from the item kind, so that the copy is named as a module file.
    std::string extension;
    foundation::ItemKindExtension(project::ikModule, extension);
    return extension;
  }());
  // An open item is searched in its editor, not in its record.
  project::TBRProjectItem &open = Add("Page1", project::ikPage);
  StoreCode(open, "needle stored", "");
  open.Editor = std::make_unique<project::testing::TTestEditor>(open);
  auto frame = std::make_unique<project::testing::TTestFrame>("Code", [] { return true; });
  frame->Source = "a\nb needle c needle";
  open.Editor->AddFrame(std::move(frame));

  FindInProject(Settings("needle"));
  // The open item comes first although it was added last, then the stored items in the order they
  // were added, then the file. Two matches on one line make two rows: in "b needle c needle" they
  // start at columns 2 and 11, shown as 3 and 12. "needle stored" is missing because Page1 is read
  // from its editor.
  EXPECT_EQ(Found(panel), (std::vector<std::string>{
                              "Page1(Server 2,3): b needle c needle",
                              "Page1(Server 2,12): b needle c needle",
                              "Form1(Server 2,5): var needle: Integer;",
                              "Form1(Browser 1,1): needle.x = 1;",
                              "Module1(Server 2,4): // Needle",
                              Folder + "Extra(Server 2,4): // Needle",
                          }));
  EXPECT_EQ(panel.Caption(), "Search (6)");

  // Whole words and case come from the settings; nothing found empties the
  // list.
  FindInProject(Settings("Needle", true));
  // The capitalised word is in Module1 and in the file copied from it.
  EXPECT_EQ(panel.Count(), 2);
  FindInProject(Settings("needl", false, true));
  EXPECT_EQ(panel.Count(), 0);
  EXPECT_EQ(panel.Caption(), "Search (0)");

  // An invalid regular expression is reported and changes nothing.
  FindInProject(Settings("needle"));
  std::vector<std::string> reported;
  const foundation::hooks::TReportError previous = foundation::hooks::ReportError;
  // The hook's lambda captures nothing and reaches the list through this static pointer. The list
  // is a local, so the previous hook has to be back before the test ends.
  static std::vector<std::string> *sink;
  sink = &reported;
  foundation::hooks::ReportError = [](const std::string &message) { sink->push_back(message); };
  FindInProject(Settings("(", false, false, true));
  foundation::hooks::ReportError = previous;
  ASSERT_EQ(reported.size(), 1u);
  // rfind() from position 0 tests the start of the message; the rest, the reason given for the
  // failure, is left open.
  EXPECT_EQ(reported[0].rfind("Invalid regular expression \"(\": ", 0), 0u) << reported[0];
  EXPECT_EQ(panel.Count(), 6);
}

TEST_F(GlobalSearchTest, NothingIsSearchedWithoutAProject) {
  TSearchResultPanel panel(nullptr);
  panel.AddResult({"Form1", 1, 0, 0, 1, "\\b a\\b0 "});
  Manager.Project = nullptr;
  FindInProject(Settings("a"));
  // The row added by hand is still there: without a project the search returns before it clears
  // the panel.
  EXPECT_EQ(panel.Count(), 1);
}

} // namespace
} // namespace bravel::shell
