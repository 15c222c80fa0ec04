// The control's side of intellisense and spelling, offscreen: comments and
// brackets by the highlighting styles, the hint window's HTML, live
// spelling marks and the spelling commands' edits.
#include "editor/gui/assist/AssistMemo.h"

#include "editor/HighlightParser.h"
#include "editor/gui/CodeMemo.h"
#include "editor/gui/Memo.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QLabel>
#include <QListWidget>

#include <climits>
#include <filesystem>

using namespace bravel;
using namespace bravel::editor;
using namespace bravel::editor::gui;
using intellisense::TTextPosition;

namespace {

// GoogleTest takes ownership of the registered environment, calls SetUp before the first test and
// TearDown after the last, so one QApplication serves the whole run. Widgets need it to exist
// before they are made.
class TOffscreen : public ::testing::Environment {
public:
  void SetUp() override {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these have
    // to outlast SetUp; locals without static would dangle.
    static int argc = 1;
    static char name[] = "bravel_editor_gui_assist_tests";
    static char *argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
  }
  // The application goes away here, while main still runs, and not during static destruction.
  void TearDown() override { FApp.reset(); }

private:
  std::unique_ptr<QApplication> FApp;
};
::testing::Environment *const GOffscreen = ::testing::AddGlobalTestEnvironment(new TOffscreen);

// A Pascal editor showing text, styled.
struct TPascalMemo {
  // The parser is in place before the text arrives, so styling works with the Pascal rules.
  explicit TPascalMemo(const std::string &text) {
    Source.SetHighlightParser(std::shared_ptr<const THighlightParser>(CreateHighlightParser(THighlightLanguage::Pascal)));
    Memo.SetSource(&Source);
    Source.SetText(text);
    // Scintilla styles text lazily, when it is about to be painted. This styles the whole text at
    // once (-1 is the end), so that checks that read styles see comments and strings without a
    // paint.
    Memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  }
  // The column is added to the byte position of the line's start, so it equals the character
  // column only for ASCII text like that of these tests.
  bool Marked(int line, int column) {
    const long position = Memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + column;
    return Memo.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, SpellingIndicator, position) != 0;
  }
  // Declared before Memo and so destroyed after it: the memo goes first, while the source it shows
  // still exists.
  TBRMemoSource Source;
  TBRMemo Memo;
};

spelling::TSpellingSettings SystemDictionary() {
  spelling::TSpellingSettings settings;
  settings.DictionaryFolders = {"/usr/share/hunspell"};
  return settings;
}

// The error_code overload reports a missing folder or file as false and does not throw, so the
// spelling tests skip on machines without the dictionary.
bool HaveDictionary() {
  std::error_code error;
  return std::filesystem::is_regular_file("/usr/share/hunspell/en_US.dic", error);
}

} // namespace

TEST(TMemoIntellisenseEditor, CommentsStringsAndBracketsFollowTheStyles) {
  TPascalMemo memo("X := F(A, ')', G[1]).Y; { (open\nstill } Z := (B");
  TMemoIntellisenseEditor editor(memo.Memo);
  EXPECT_EQ(editor.LineCount(), 2);
  EXPECT_FALSE(editor.IsCommentOrString({5, 0}));
  EXPECT_TRUE(editor.IsCommentOrString({11, 0}));
  EXPECT_TRUE(editor.IsCommentOrString({26, 0}));
  EXPECT_TRUE(editor.IsCommentOrString({2, 1}));
  TTextPosition open;
  // From 19 back to 6 the search has to step over the pair [1] and over the quoted ")" at 11,
  // which would otherwise upset the count.
  ASSERT_TRUE(editor.MatchingBracket({19, 0}, open));
  EXPECT_EQ(open, (TTextPosition{6, 0}));
  EXPECT_FALSE(editor.MatchingBracket({11, 0}, open));
  ASSERT_TRUE(editor.UnmatchedOpenBracket({15, 1}, open));
  EXPECT_EQ(open, (TTextPosition{13, 1}));
  EXPECT_FALSE(editor.UnmatchedOpenBracket({12, 1}, open));
}

// One space after a control word belongs to the word, so "\b0 (" gives "</b>(" while the two
// spaces after \i0 leave one. CR LF makes a single break, and an unknown word such as \bold stays
// as it is, not read as \b followed by "old".
TEST(RichHintToHtml, ControlWordsEscapesAndLineBreaks) {
  const std::pair<const char *, const char *> cases[] = {
      {"Function \\b Sum\\b0 (Value: Integer): Integer", "Function <b>Sum</b>(Value: Integer): Integer"},
      {"\\i note\\i0  a < b\r\nnext", "<i>note</i> a &lt; b<br>next"},
      {"path \\\\n \\{x\\}", "path \\n {x}"},
      {"\\bold", "\\bold"},
  };
  for (const auto &[rich, html] : cases)
    EXPECT_EQ(RichHintToHtml(rich), html) << rich;
}

// Live spelling marks misspelled words of comments only.
TEST(LiveSpelling, MarksOnlyCommentWords) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  spelling::TSpellChecker checker(SystemDictionary());
  TPascalMemo memo("recieve := 'recieve'; // we recieve HTTP\n{ teh end }\n");
  CheckSpelling(memo.Memo, checker, 0, INT_MAX);
  EXPECT_FALSE(memo.Marked(0, 0));
  EXPECT_FALSE(memo.Marked(0, 12));
  EXPECT_TRUE(memo.Marked(0, 28));
  EXPECT_FALSE(memo.Marked(0, 36));
  EXPECT_TRUE(memo.Marked(1, 2));
  EXPECT_FALSE(memo.Marked(1, 6));
}

// The code editor's own marks (highlighted references, links) neither
// remove the spelling marks nor are read as them.
TEST(LiveSpelling, MarksSurviveTheCodeEditorsReferenceHighlighting) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  spelling::TSpellChecker checker(SystemDictionary());
  TBRCodeMemoSource source;
  source.SetCodeParser(std::shared_ptr<const THighlightParser>(CreateHighlightParser(THighlightLanguage::Pascal)));
  TBRCodeMemo memo(nullptr, true);
  memo.SetSource(&source);
  source.SetText("Count := Count + 1; // teh count\n");
  CheckSpelling(memo, checker, 0, INT_MAX);
  // The caret stands inside the first Count, the word whose references are then highlighted.
  memo.setCursorPosition(0, 2);
  memo.HighlightReferences();
  // Count at columns 0 and 9 gives the two ranges; the "count" in the comment is not a third.
  ASSERT_EQ(memo.HighlightedRanges().size(), 2u);
  auto marked = [&](int column) {
    return memo.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, SpellingIndicator, long(column)) != 0;
  };
  // "teh" at 23 keeps its spelling mark, while the highlighted words at 0 and 9 must not answer to
  // the spelling indicator.
  EXPECT_TRUE(marked(23));
  EXPECT_FALSE(marked(0));
  EXPECT_FALSE(marked(9));
}

// Ignore All unmarks the word on every line; a suggestion replaces the word
// as one undo step.
TEST(LiveSpelling, MenuCommandsOnTheControl) {
  if (!HaveDictionary())
    GTEST_SKIP() << "no en_US dictionary";
  spelling::TSpellChecker checker(SystemDictionary());
  TPascalMemo memo("// teh one\nX := 1; // teh two\n// wierd\n");
  CheckSpelling(memo.Memo, checker, 0, INT_MAX);
  ASSERT_TRUE(memo.Marked(0, 3));
  ASSERT_TRUE(memo.Marked(1, 11));
  TMemoSpellingEditor editor(memo.Memo, checker);
  spelling::TSpellingMenu menu;
  ASSERT_TRUE(menu.Show(checker, editor, 4, 0));
  spelling::RunSpellAction(editor, menu.Command(checker, {"Ignore All", spelling::TSpellingOption::IgnoreAll}),
                           menu.Word, 0);
  EXPECT_FALSE(memo.Marked(0, 3));
  EXPECT_FALSE(memo.Marked(1, 11));
  // Another misspelled word keeps its mark, so Ignore All did not simply clear them all.
  EXPECT_TRUE(memo.Marked(2, 3));

  // A new Show is needed for the other word: it replaces the menu's word and its items, whose
  // first is the suggestion applied below.
  ASSERT_TRUE(menu.Show(checker, editor, 5, 2));
  ASSERT_FALSE(menu.Items.empty());
  EXPECT_EQ(menu.Items.front().Caption, "weird");
  spelling::RunSpellAction(editor, menu.Command(checker, menu.Items.front()), menu.Word, 2);
  // The control's text(line) includes the line end, hence the "\n".
  EXPECT_EQ(memo.Memo.text(2).toStdString(), "// weird\n");
  EXPECT_FALSE(memo.Marked(2, 3));
  memo.Memo.undo();
  EXPECT_EQ(memo.Memo.text(2).toStdString(), "// wierd\n");
}

// start and end are offsets of the bold part in the plain result, end exclusive: "Function Sum("
// has 13 characters and "Value" five, which gives 13 and 18. CR LF becomes one "\n".
TEST(RichHintToPlainText, DropsControlWordsAndFindsTheBoldPart) {
  int start = 0, end = 0;
  EXPECT_EQ(RichHintToPlainText("Function Sum(\\b Value\\b0 : Integer): Integer\r\n \r\nAdds one.", start, end),
            "Function Sum(Value: Integer): Integer\n \nAdds one.");
  EXPECT_EQ(start, 13);
  EXPECT_EQ(end, 18);
  EXPECT_EQ(RichHintToPlainText("plain \\{x\\}", start, end), "plain {x}");
  // Without a bold part both are set to -1, so the 13 and 18 of the call before do not linger.
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
}

// A filled list shows as the control's completion list with the preselected
// item; a hint as its call tip.
TEST(AssistPopups, ListAndHintShowOnTheControl) {
  TPascalMemo memo("begin\n  Shape.Ca\nend.\n");
  memo.Memo.show();
  memo.Memo.setCursorPosition(1, 10);
  intellisense::TIntellisensePopup popup;
  for (const char *item : {"Area", "Caption", "Color"})
    popup.AddItem(item, 40);
  // The 2 is the length of the typed "Ca" before the caret, the 1 the index of Caption. Completing
  // replaces those two characters, giving "Shape.Caption" and not "Shape.CaCaption".
  ShowCompletionList(memo.Memo, popup, 2, 1);
  ASSERT_TRUE(memo.Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
  EXPECT_EQ(memo.Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENT), 1);
  memo.Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
  EXPECT_EQ(memo.Memo.text(1).toStdString(), "  Shape.Caption\n");

  intellisense::TIntellisensePopup hint;
  hint.AddItem("Function Sum(\\b Value\\b0 : Integer): Integer", -1);
  hint.StartPos = {2, 1};
  ShowHint(memo.Memo, hint);
  EXPECT_TRUE(memo.Memo.SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
}

// The selected item's description stands beside the open list, as plain
// text for those who read it; an empty description, or no list, hides it.
TEST(AssistPopups, ItemHintStandsBesideTheList) {
  TPascalMemo memo("begin\n  Shape.Ca\nend.\n");
  memo.Memo.show();
  memo.Memo.setCursorPosition(1, 10);
  // No list is open yet, so this hint must leave no text behind.
  ShowItemHint(memo.Memo, "Property \\b Caption\\b0 : String");
  EXPECT_EQ(ItemHintText(memo.Memo), "");
  intellisense::TIntellisensePopup popup;
  for (const char *item : {"Area", "Caption", "Color"})
    popup.AddItem(item, 40);
  ShowCompletionList(memo.Memo, popup, 2, 1);
  ShowItemHint(memo.Memo, "Property \\b Caption\\b0 : String");
  EXPECT_EQ(ItemHintText(memo.Memo), "Property Caption: String");
  QListWidget *list = nullptr;
  // The completion list is reached through the widget tree; the visibility check passes over list
  // widgets that are not the open one.
  for (QListWidget *candidate : memo.Memo.findChildren<QListWidget *>())
    if (candidate->isVisible())
      list = candidate;
  auto *label = memo.Memo.findChild<QLabel *>("IntellisenseItemHint");
  ASSERT_TRUE(list && label);
  // The label's geometry is compared with a screen position, which fits a label that is a window
  // of its own. Its left edge has to be at or past the list's right edge.
  EXPECT_GE(label->geometry().left(), list->mapToGlobal(QPoint(list->width(), 0)).x());
  ShowItemHint(memo.Memo, "");
  EXPECT_EQ(ItemHintText(memo.Memo), "");
  EXPECT_FALSE(label->isVisible());
}
