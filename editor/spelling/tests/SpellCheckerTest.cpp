// Skipped words, the checker over hunspell against hunspell's own command,
// the user's dictionaries, live spelling's words and the menu commands.
#include "editor/spelling/SpellChecker.h"

#include "editor/spelling/Messages.h"
#include "platform/rtl/Format.h"

#include "foundation/Processes.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace bravel;
using namespace bravel::editor::spelling;
namespace fs = std::filesystem;

namespace {

// Exercises the spelling code against the real hunspell dictionary in the system folder, with a
// fake editor in place of the real one. Tests that need that dictionary skip themselves when it is
// absent. Each checker takes its user files from a TempFolder, so nothing touches the user's own
// words, and building a second checker over the same folder stands for a restart. Menu tests
// follow the order the code needs: Show selects a word, Command changes the checker, and
// RunSpellAction applies the returned code to the editor.
const std::string SystemDictionaries = "/usr/share/hunspell";

bool HaveDictionary() {
  std::error_code error;
  return fs::is_regular_file(SystemDictionaries + "/en_US.dic", error);
}

// With custom false both user file names stay empty, which turns off adding and learning; with
// true the files lie in the given folder and need not exist yet.
TSpellingSettings Settings(const fs::path &folder, bool custom) {
  TSpellingSettings settings;
  settings.DictionaryFolders = {SystemDictionaries};
  if (custom) {
    settings.CustomDictionary = (folder / "user.dic").string();
    settings.LearningDictionary = (folder / "user_sp.adl").string();
  }
  return settings;
}

class TempFolder {
public:
  // The process id keeps test processes running side by side apart, and the counter keeps folders
  // within one process apart.
  TempFolder() : FPath(fs::temp_directory_path() / ("spelling_" + std::to_string(::getpid()) + "_" + std::to_string(++FCount))) {
    fs::create_directories(FPath);
  }
  ~TempFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  const fs::path &Path() const { return FPath; }

private:
  static inline int FCount = 0;
  fs::path FPath;
};

// An editor over lines that records what the commands do to it.
class TFakeEditor : public TSpellingEditor {
public:
  explicit TFakeEditor(std::vector<std::string> lines) : Lines(std::move(lines)) {}
  int32_t LineCount() const override { return int32_t(Lines.size()); }
  std::string LineText(int32_t line) const override {
    // A line outside the text reads as empty, so WordAt finds no word there instead of indexing
    // past the end.
    return line >= 0 && line < LineCount() ? Lines[size_t(line)] : std::string();
  }
  // Widens from the column in both directions until a space or an extra delimiter. In "// we
  // recieve it", column 7 grows to start 6 and end 13, which gives {6, 7}; a column on a delimiter
  // gives no word.
  bool WordAt(int32_t column, int32_t line, const std::string &extra, TWordRange &word) const override {
    const std::string text = LineText(line);
    auto delimiter = [&](char c) { return c == ' ' || extra.find(c) != std::string::npos; };
    if (column < 0 || size_t(column) >= text.size() || delimiter(text[size_t(column)]))
      return false;
    int32_t start = column, end = column;
    while (start > 0 && !delimiter(text[size_t(start - 1)]))
      --start;
    while (size_t(end) < text.size() && !delimiter(text[size_t(end)]))
      ++end;
    word = {start, end - start};
    return true;
  }
  void Select(int32_t line, TWordRange range) override {
    SelectedLine = line;
    Selected = range;
  }
  void ReplaceSelection(const std::string &text) override {
    ++UndoSteps;
    // Uses the range of the last Select, so one must have come before: SelectedLine starts at -1.
    // The selection is not moved afterwards.
    Lines[size_t(SelectedLine)].replace(size_t(Selected.Start), size_t(Selected.Length), text);
  }
  void RecheckLines(int32_t first, int32_t last) override { Rechecked.emplace_back(first, last); }
  // Comment text: what follows "//".
  bool IsCheckedText(int32_t column, int32_t line) const override {
    // The slashes themselves count as comment text, which does no harm as they are not word
    // characters. A line without them has nothing to check.
    const size_t comment = LineText(line).find("//");
    return comment != std::string::npos && size_t(column) >= comment;
  }

  std::vector<std::string> Lines;
  int32_t SelectedLine = -1;
  TWordRange Selected;
  int UndoSteps = 0;
  std::vector<std::pair<int32_t, int32_t>> Rechecked;
};

} // namespace

TEST(SpellChecking, SkippedWordRules) {
  // The pairs sit on the edges of the rules: "_name" is checked but "_Name" is not, and "Capital"
  // is checked but "camelCase" is not.
  const std::pair<const char *, bool> cases[] = {
      {"HTTP", true},    {"ID_2", true},  {"word2", true},  {"_Name", true},  {"_name", false},
      {"camelCase", true}, {"don't", true}, {"well-known", true}, {"lowercase", false}, {"Capital", false},
      {"x", false},      {"", true},      {"123", true},
  };
  for (const auto &[word, skipped] : cases)
    EXPECT_EQ(IsSkippedWord(word), skipped) << word;
}

// The checker's refusals equal "hunspell -d en_US -l" on the same words.
TEST(SpellChecking, RefusesWhatHunspellRefuses) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  const std::string words = std::string(BRAVEL_TEST_DATA) + "/words.txt";
  TempFolder folder;
  const std::string output = (folder.Path() / "hunspell.out").string();
  // With -l hunspell prints the words it refuses, one a line and in input order, so its output can
  // be compared directly with a list gathered in the same order.
  const foundation::TProcessResult result =
      foundation::RunProcess("hunspell", {"-d", "en_US", "-l", words}, folder.Path().string(), false, output);
  if (result.Error != 0)
    GTEST_SKIP() << "hunspell not installed";
  std::vector<std::string> expected;
  std::ifstream hunspell(output);
  for (std::string line; std::getline(hunspell, line);)
    if (!line.empty())
      expected.push_back(line);

  // No user dictionaries here, since a word accepted from them would make the checker differ from
  // the plain command.
  TSpellChecker checker(Settings(folder.Path(), false));
  ASSERT_TRUE(checker.Enabled());
  std::vector<std::string> refused;
  std::ifstream list(words);
  for (std::string word; std::getline(list, word);)
    if (!word.empty() && !checker.Accepts(word))
      refused.push_back(word);
  EXPECT_EQ(refused, expected);
  // Two empty lists would be equal as well; this makes sure that the word list really contains
  // refused words.
  EXPECT_FALSE(refused.empty());
}

// A missing dictionary turns spelling off with one notice.
TEST(SpellChecking, MissingDictionaryDisablesSpellingWithOneNotice) {
  TempFolder folder;
  TSpellingSettings settings;
  // The folder exists but is empty, so neither the .aff nor the .dic file is found and no engine
  // is made.
  settings.DictionaryFolders = {folder.Path().string()};
  std::vector<std::string> notices;
  settings.Notice = [&](const std::string &text) { notices.push_back(text); };
  TSpellChecker checker(settings);
  EXPECT_FALSE(checker.Enabled());
  EXPECT_TRUE(IsWordCorrect(checker, "recieve"));
  EXPECT_TRUE(checker.Suggestions("recieve").empty());
  // The notice comes from within the constructor, and the checks made since then must not have
  // added another.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "No spelling dictionary \"en_US\" was found: spell checking is off.");
  EXPECT_EQ(notices[0], rtl::Format(msg::NoDictionary, "en_US"));
}

// Live spelling marks misspelled words of comment text only.
TEST(SpellChecking, LiveSpellingMarksOnlyCommentWords) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  TempFolder folder;
  TSpellChecker checker(Settings(folder.Path(), false));
  // The first "recieve" stands before the comment and must stay unmarked. Within the comment,
  // "HTTP", "valu2" and "don't" are skipped words, which leaves "recieve" and "teh".
  const std::string line = "recieve := Value; // we recieve teh HTTP valu2 don't";
  const size_t comment = line.find("//");
  const auto marks = MisspelledWords(checker, line, [&](int32_t at) { return size_t(at) >= comment; });
  // The comment starts at 18, so the expected ranges are {24, 7} and {32, 3}. Searching from the
  // comment on passes over the "recieve" in the code.
  EXPECT_EQ(marks, (std::vector<TWordRange>{{int32_t(line.find("recieve", comment)), 7},
                                            {int32_t(line.find("teh")), 3}}));
}

// Add needs a custom dictionary; with one the word is kept in its file.
TEST(SpellChecking, AddChangesNothingWithoutACustomDictionary) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom dictionary" : "none");
    TempFolder folder;
    TSpellChecker checker(Settings(folder.Path(), custom));
    TFakeEditor editor({"// a frobnicate call"});
    TSpellingMenu menu;
    // Column 7 lies inside "frobnicate", which covers columns 5 to 14.
    ASSERT_TRUE(menu.Show(checker, editor, 7, 0));
    EXPECT_EQ(menu.Word, "frobnicate");
    // Built by hand with an access key mark: Command goes by the tag, and Add stores the menu's
    // Word, not the caption.
    const TSpellingMenuItem add{"&Add", TSpellingOption::Add};
    const int32_t action = menu.Command(checker, add);
    EXPECT_EQ(action, custom ? 4 : 0);
    // Without a custom dictionary the action is 0, which does nothing, so no recheck is recorded
    // below.
    RunSpellAction(editor, action, menu.Word, 0);
    EXPECT_EQ(checker.Accepts("frobnicate"), custom);
    EXPECT_EQ(editor.Rechecked.size(), custom ? 1u : 0u);
    // A new checker over the same folder knows the word only if it was written to the file.
    TSpellChecker restarted(Settings(folder.Path(), custom));
    EXPECT_EQ(restarted.Accepts("frobnicate"), custom);
  }
}

// Ignore All accepts the word everywhere and rechecks every line; a
// suggestion replaces the selected word as one undo step; a correct or
// skipped word adds no spelling items.
TEST(SpellChecking, MenuCommandsActOnTheEditor) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  TempFolder folder;
  TSpellChecker checker(Settings(folder.Path(), true));
  TFakeEditor editor({"// we recieve it", "// HTTP word"});
  TSpellingMenu menu;
  // Column 4 is in "HTTP", a skipped word, and column 9 in "word", a correct one; both leave the
  // menu without items.
  EXPECT_FALSE(menu.Show(checker, editor, 4, 1));
  EXPECT_FALSE(menu.Show(checker, editor, 9, 1));
  EXPECT_TRUE(menu.Items.empty());

  ASSERT_TRUE(menu.Show(checker, editor, 7, 0));
  ASSERT_FALSE(menu.Items.empty());
  EXPECT_EQ(menu.Items.front().Caption, "receive");
  EXPECT_TRUE(menu.Items.front().Highlighted);
  const int32_t action = menu.Command(checker, menu.Items.front());
  EXPECT_EQ(action, 7);
  // Command has set menu.Word to "receive" by now, and the range selected by Show is the one
  // replaced.
  RunSpellAction(editor, action, menu.Word, 0);
  EXPECT_EQ(editor.Lines[0], "// we receive it");
  EXPECT_EQ(editor.UndoSteps, 1);

  // The menu is used again on another editor: Show clears the old items and takes the new word.
  TFakeEditor second({"// teh end"});
  ASSERT_TRUE(menu.Show(checker, second, 4, 0));
  const TSpellingMenuItem ignoreAll{"Ignore &All", TSpellingOption::IgnoreAll};
  RunSpellAction(second, menu.Command(checker, ignoreAll), menu.Word, 0);
  EXPECT_EQ(second.Rechecked, (std::vector<std::pair<int32_t, int32_t>>{{0, INT_MAX}}));
  // The word is accepted by the checker itself, so this holds for any editor that uses it, while
  // the text stays as it was.
  EXPECT_TRUE(IsWordCorrect(checker, "teh"));
  EXPECT_EQ(second.Lines[0], "// teh end");
}

// The spelling dialog's walk: from the place to the end, then from the
// start back to the place, the comment words live spelling marks, each
// selected; Change replaces as one undo step, Ignore All and Add accept the
// word for the rest of the walk and recheck every line.
TEST(SpellChecking, DialogWalksTheWholeTextOnce) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  const std::vector<std::string> lines{"x := 1; // frst wrod here", "Code teh; // teh again and wrod",
                                       "// qwzx start"};
  struct TCase {
    const char *Name;
    int32_t Column, Line;
    std::vector<std::string> Words;
  };
  for (const TCase &row : {TCase{"from a line's start", 0, 1, {"teh", "wrod", "qwzx", "frst", "wrod"}},
                           TCase{"from inside a line", 20, 1, {"wrod", "qwzx", "frst", "wrod", "teh"}},
                           TCase{"past the end", 99, 9, {"frst", "wrod", "teh", "wrod", "qwzx"}}}) {
    SCOPED_TRACE(row.Name);
    TempFolder folder;
    // Each row has its own checker, so no row depends on what an earlier one accepted.
    TSpellChecker checker(Settings(folder.Path(), false));
    TFakeEditor editor(lines);
    TSpellingCheck check(checker, editor, row.Column, row.Line);
    std::vector<std::string> words;
    // Ignore only moves on, so a word that occurs twice, such as "wrod", is reported twice.
    for (bool more = check.Next(); more; more = check.Ignore()) {
      words.push_back(check.Word());
      EXPECT_EQ(editor.SelectedLine, check.Line());
      EXPECT_EQ(editor.Selected, check.Range());
    }
    EXPECT_EQ(words, row.Words);
    EXPECT_EQ(editor.Lines, lines);
  }

  TempFolder folder;
  TSpellChecker checker(Settings(folder.Path(), true));
  TFakeEditor editor(lines);
  TSpellingCheck check(checker, editor, 0, 1);
  ASSERT_TRUE(check.Next());
  EXPECT_EQ(check.Word(), "teh");
  EXPECT_EQ(check.Suggestions().front(), "the");
  // "teh" and "the" have the same length, so the walk goes on at column 16 and next finds "wrod"
  // on the same line.
  ASSERT_TRUE(check.Change("the"));
  EXPECT_EQ(editor.Lines[1], "Code teh; // the again and wrod");
  EXPECT_EQ(editor.UndoSteps, 1);
  EXPECT_EQ(check.Word(), "wrod");
  ASSERT_TRUE(check.IgnoreAll());
  EXPECT_EQ(check.Word(), "qwzx");
  ASSERT_TRUE(check.Add());
  EXPECT_TRUE(checker.Accepts("qwzx"));
  EXPECT_EQ(check.Word(), "frst");
  EXPECT_FALSE(check.Ignore());
  // One entry comes from Ignore All and one from Add; Change and Ignore ask for no recheck.
  EXPECT_EQ(editor.Rechecked, (std::vector<std::pair<int32_t, int32_t>>{{0, INT_MAX}, {0, INT_MAX}}));
}

TEST(SpellChecking, AutoCorrectionComesFromTheListsAndTheLearnedPairs) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  TempFolder folder;
  TSpellChecker checker(Settings(folder.Path(), true));
  TFakeEditor editor({"// wierd"});
  TSpellingMenu menu;
  ASSERT_TRUE(menu.Show(checker, editor, 4, 0));
  std::string correction;
  // A suggestion from hunspell is not a correction: until the user picks one, no list has the
  // word.
  EXPECT_FALSE(GetAutoCorrection(checker, "wierd", correction));
  // Stores the pair in both the custom and the learning dictionary, and returns the code that
  // replaces the word in the editor.
  EXPECT_EQ(menu.Command(checker, {"weird", TSpellingOption::AutoCorrect}), 2);
  ASSERT_TRUE(GetAutoCorrection(checker, "wierd", correction));
  EXPECT_EQ(correction, "weird");
  // The pair is read back from the files, which shows that it was saved when the command ran.
  TSpellChecker restarted(Settings(folder.Path(), true));
  ASSERT_TRUE(GetAutoCorrection(restarted, "wierd", correction));
  EXPECT_EQ(correction, "weird");
}
