/*
 * Covers finding and replacing in a text, the line number rules of a go-to-line command and the
 * list of recent search texts. A search object is built from settings, which is where a bad
 * pattern is rejected, and then works on byte offsets within a start and end supplied by the
 * caller. The history is kept newest first, and its order and limits must survive storage as
 * numbered keys in a settings section.
 */
#include "editor/TextSearch.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <sstream>

using namespace bravel::editor;

namespace {

// Read in binary so that offsets count the bytes of the file as stored.
std::string Fixture() {
  std::ifstream in(std::string(BRAVEL_TEST_DATA) + "/search-fixture.pas", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Leaves Direction at its default, which searches forward; FindNextHonoursDirection sets it to 1
// to go back.
TEditorSearchSettings Settings(std::string find, bool caseSensitive, bool wholeWords, bool regex,
                               std::string replace = {}) {
  TEditorSearchSettings s;
  s.TextToFind = std::move(find);
  s.ReplaceText = std::move(replace);
  s.CaseSensitive = caseSensitive;
  s.WholeWordsOnly = wholeWords;
  s.RegularExpressions = regex;
  return s;
}

} // namespace

TEST(TTextSearch, ReplaceAllTable) {
  const std::string fixture = Fixture();
  // The selection scope: the body between "begin" and "end;".
  const size_t bodyStart = fixture.find("begin");
  // The scope stops at the first byte of "end;", so that word itself lies outside it.
  const size_t bodyEnd = fixture.find("end;");
  // Count is checked against both FindAll and ReplaceAll, so the two must agree on what a match
  // is. Whole words treat a digit as part of a word: "total" leaves "total2" alone, whereas the
  // plain search turns "AddTotal" into "AddSum". In the regex row $1 and $2 are the captured
  // groups, swapped around "=:".
  struct TCase {
    const char *Name;
    TEditorSearchSettings Settings;
    bool SelectionOnly;
    size_t Count;
    const char *Changed; // a line the result must hold
  } cases[] = {
      {"AnyCase", Settings("total", false, false, false, "Sum"), false, 8,
       "  Sum := Sum + Value; { Sum }"},
      {"CaseSensitive", Settings("Total", true, false, false, "Sum"), false, 4,
       "procedure AddSum(Value: Integer);"},
      {"WholeWords", Settings("total", false, true, false, "Sum"), false, 5,
       "  total2 := Sum.Size;"},
      {"WholeWordsWithCase", Settings("Total", true, true, false, "Sum"), false, 3,
       "var Sum, total2: Integer;"},
      {"RegexGroups", Settings("(\\w+) := (\\w+)", true, false, true, "$2 =: $1"), false, 2,
       "  Total =: Total + Value; { total }"},
      {"RegexAnchoredPerLine", Settings("^end", false, false, true, "finish"), false, 1, "finish;"},
      {"SelectionScope", Settings("total", false, false, false, "Sum"), true, 5,
       "var Total, total2: Integer;"},
      {"SelectionScopeWholeWords", Settings("total", false, true, false, "x"), true, 4,
       "  x := x + Value; { x }"},
      {"NothingFound", Settings("absent", false, false, false, "x"), false, 0, "unit Fixture;"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = fixture;
    size_t start = c.SelectionOnly ? bodyStart : 0;
    size_t end = c.SelectionOnly ? bodyEnd : text.size();
    // ReplaceAll moves end to follow the text, so the old value is saved for comparing the tail.
    const size_t oldEnd = end;
    TTextSearch search(c.Settings);
    EXPECT_EQ(search.FindAll(text, start, end).size(), c.Count);
    EXPECT_EQ(search.ReplaceAll(text, start, end), c.Count);
    EXPECT_NE(text.find(c.Changed), std::string::npos) << text;
    // In SelectionScope five matches shrink from 5 to 3 bytes, so end moves back by 10, as does
    // the size of the text.
    EXPECT_EQ(end, oldEnd + text.size() - fixture.size());
    if (c.SelectionOnly) {
      // Nothing outside the selection changed.
      EXPECT_EQ(text.substr(0, start), fixture.substr(0, start));
      EXPECT_EQ(text.substr(end), fixture.substr(oldEnd));
    }
  }
}

// Matches start at 0, 3 and 6. Forward from 1 gives 3, and from 7 nothing, because the search does
// not wrap round. Backward a match must end at or before the position: from 6 the one at 3
// qualifies, while from 1 the one at 0 does not, as it ends at 2.
TEST(TTextSearch, FindNextHonoursDirection) {
  const std::string text = "ab ab ab";
  TEditorSearchSettings s = Settings("ab", false, false, false);
  TTextMatch m;
  EXPECT_TRUE(TTextSearch(s).FindNext(text, 1, 0, text.size(), m));
  EXPECT_EQ(m, (TTextMatch{3, 2}));
  EXPECT_FALSE(TTextSearch(s).FindNext(text, 7, 0, text.size(), m));
  s.Direction = 1;
  EXPECT_TRUE(TTextSearch(s).FindNext(text, 6, 0, text.size(), m));
  EXPECT_EQ(m, (TTextMatch{3, 2}));
  EXPECT_FALSE(TTextSearch(s).FindNext(text, 1, 0, text.size(), m));
}

TEST(TTextSearch, InvalidRegularExpressionNamesItAndChangesNothing) {
  std::string text = "a(b";
  try {
    // The constructor itself throws, before any text is handed over.
    TTextSearch search(Settings("a(", false, false, true, "x"));
    FAIL() << "no error";
  } catch (const ESearchError &e) {
    // rfind with position 0 tests for a prefix; what follows the colon is left open.
    EXPECT_EQ(e.Message().rfind("Invalid regular expression \"a(\": ", 0), 0u) << e.Message();
  }
  EXPECT_EQ(text, "a(b");
  // Without regular expressions the same text is a plain one.
  size_t end = text.size();
  EXPECT_EQ(TTextSearch(Settings("a(", false, false, false, "x")).ReplaceAll(text, 0, end), 1u);
  EXPECT_EQ(text, "xb");
}

TEST(TTextSearch, EmptyRegexMatchesAreSkipped) {
  std::string text = "aab";
  size_t end = text.size();
  // "a*" matches "aa" and could also match nothing before "b" and at the end. Those empty matches
  // are neither counted nor replaced.
  EXPECT_EQ(TTextSearch(Settings("a*", true, false, true, "-")).ReplaceAll(text, 0, end), 1u);
  EXPECT_EQ(text, "-b");
}

// Takes a line number counted from 1 and gives an index counted from 0, so 5 becomes 4 and 11 of
// 10 lines becomes 9. A text with no lines gives 0, which is then not a valid index.
TEST(GotoLine, ClampsToTheText) {
  struct {
    int64_t Number;
    size_t Lines;
    size_t Line;
  } cases[] = {{1, 10, 0}, {5, 10, 4}, {10, 10, 9}, {11, 10, 9}, {0, 10, 0}, {-3, 10, 0},
               {1000000, 10, 9}, {3, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Number);
    EXPECT_EQ(ClampGotoLine(c.Number, c.Lines), c.Line);
  }
  EXPECT_EQ(ParseGotoLineNumber(" 42 "), 42);
  try {
    // Trailing letters reject the whole input instead of yielding 4.
    ParseGotoLineNumber("4x");
    FAIL() << "no error";
  } catch (const bravel::rtl::EConvertError &e) {
    EXPECT_EQ(e.Message(), "'4x' is not a valid integer value");
  }
}

TEST(TFindHistory, KeepsThirtyNewestFirstAndMovesReusedToFront) {
  TFindHistory history;
  for (int i = 0; i < 35; ++i)
    history.Add("t" + std::to_string(i));
  ASSERT_EQ(history.Items().size(), 30u);
  EXPECT_EQ(history.Items().front(), "t34");
  // Of t0 to t34 the five oldest, t0 to t4, have been dropped.
  EXPECT_EQ(history.Items().back(), "t5");
  // A reused text is moved, not added again, so the size stays at 30.
  history.Add("t20");
  EXPECT_EQ(history.Items().front(), "t20");
  EXPECT_EQ(history.Items().size(), 30u);
  EXPECT_EQ(history.Items()[1], "t34");
  // An empty text is ignored and does not displace the front entry.
  history.Add("");
  EXPECT_EQ(history.Items().front(), "t20");
}

TEST(TFindHistory, RoundTripsThroughItsSettingsSection) {
  // Texts the settings file stores as attributes, as element text (quotes)
  // and with markup characters.
  TFindHistory history;
  for (const char *text : {"plain", "it's \"both\"", "a<b & c>d", "  spaced  ", "ünïcode"})
    history.Add(text);
  auto settings = bravel::foundation::OpenXMLIniFile("", "Configuration", false);
  // Five texts fill Item0 to Item4, so this key vanishes only if saving also clears what an
  // earlier, longer list left behind.
  settings->WriteString("BravelFindHisoty", "Item7", "stale");
  history.SaveToSettings(*settings, "BravelFindHisoty");
  EXPECT_FALSE(settings->ValueExists("BravelFindHisoty", "Item7"));

  auto reread = bravel::foundation::OpenXMLIniFile("", "Configuration", false);
  // Passing the text form to a second object checks that quotes, markup and outer blanks survive
  // being written and parsed, not merely held in memory.
  reread->SetText(settings->GetText());
  TFindHistory loaded;
  loaded.LoadFromSettings(*reread, "BravelFindHisoty");
  EXPECT_EQ(loaded.Items(), history.Items());
  EXPECT_EQ(loaded.Items().front(), "ünïcode");
}

TEST(TFindHistory, LoadsAHandEditedSectionWithinItsRules) {
  auto settings = bravel::foundation::OpenXMLIniFile("", "Configuration", false);
  // Repeats and empty entries go; the list ends at the first missing key;
  // more than thirty keep the thirty newest.
  for (const auto &[key, value] : std::vector<std::pair<std::string, std::string>>{
           {"Item0", "a"}, {"Item1", ""}, {"Item2", "b"}, {"Item3", "a"}, {"Item5", "after gap"}})
    settings->WriteString("S", key, value);
  TFindHistory history;
  history.Add("replaced");
  // "a" is taken, the empty Item1 is skipped without ending the list, "b" is taken, the second "a"
  // is dropped, and the absent Item4 stops reading before Item5. The earlier entry "replaced" goes
  // too, because loading does not merge.
  history.LoadFromSettings(*settings, "S");
  EXPECT_EQ(history.Items(), (std::vector<std::string>{"a", "b"}));

  settings->EraseSection("S");
  for (int i = 0; i < 40; ++i)
    settings->WriteString("S", "Item" + std::to_string(i), "t" + std::to_string(i));
  history.LoadFromSettings(*settings, "S");
  ASSERT_EQ(history.Items().size(), 30u);
  // Item0 is the newest, so the limit cuts off t30 to t39 and the order is not reversed by
  // loading.
  EXPECT_EQ(history.Items().front(), "t0");
  EXPECT_EQ(history.Items().back(), "t29");

  // A section that does not exist clears the thirty entries still held.
  history.LoadFromSettings(*settings, "Missing");
  EXPECT_TRUE(history.Items().empty());
}
