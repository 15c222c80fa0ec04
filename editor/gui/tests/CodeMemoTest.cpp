// The code memo: which intellisense request a key asks for, the colour and
// action smart tags, reference highlighting and declaration links.
#include "editor/gui/CodeMemo.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bravel::editor::gui {
namespace {

// A Pascal source in a memo; the offscreen application comes from the
// suite's environment.
struct TCodeMemoFixture {
  // The parser is set before the text, and the memo joins the finished source as its main view, so
  // the tests start from a styled text with no request made yet.
  explicit TCodeMemoFixture(const std::string &text, THighlightLanguage language = THighlightLanguage::Pascal) {
    Source.SetCodeParser(CreateHighlightParser(language));
    Source.SetText(text);
    Memo = std::make_unique<TBRCodeMemo>(nullptr, true);
    Memo->SetSource(&Source);
    Source.SetMainView(Memo.get());
    Memo->resize(600, 400);
  }
  // The memo lets go of the source while both still exist; afterwards the members are destroyed in
  // reverse order, Memo before Source.
  ~TCodeMemoFixture() { Memo->DetachSource(); }
  // Joins the recorded request kinds with commas, so two requests of kind 1 read "1,1" and none
  // gives an empty string.
  std::string Requests() const {
    std::string text;
    for (int kind : Memo->Requests())
      text += (text.empty() ? "" : ",") + std::to_string(kind);
    return text;
  }
  TBRCodeMemoSource Source;
  std::unique_ptr<TBRCodeMemo> Memo;
};

// The caret moved as the control reports it once it has painted.
void MoveCaret(TCodeMemoFixture &memo, int line, int column) {
  memo.Memo->setCursorPosition(line, column);
  // Called directly, as a test without a paint would not get to this step by moving the caret
  // alone.
  memo.Memo->ShowSmartTagAtCaret(false);
}

// One key press or typed run at a caret position, with the requests it should leave behind.
struct TKeyCase {
  const char *Name;
  const char *Text;
  int Line, Column;
  const char *Keys;         // typed characters, or empty for the shortcut
  Qt::KeyboardModifiers Shortcut;
  // Expected kinds in the form of TCodeMemoFixture::Requests; empty when the keys ask for nothing.
  const char *Requests;
};

// Typing ".a" asks twice for kind 1, once for the dot and once for the letter after it, while a
// letter without a dot asks for kind 2. A letter asks at the line end or before a space, not
// directly before other text. In strings only Ctrl+Shift+Space still asks, and in comments neither
// the dot nor that shortcut does.
const TKeyCase KeyCases[] = {
    {"LetterAfterDotAtLineEnd", "  Obj", 0, 5, ".a", {}, "1,1"},
    {"LetterAtLineEnd", "  Ob", 0, 4, "j", {}, "2"},
    {"LetterBeforeASpace", "  Ob x", 0, 4, "j", {}, "2"},
    {"LetterBeforeOtherText", "  (x)", 0, 2, "a", {}, ""},
    {"OpenParenthesis", "  Go", 0, 4, "(", {}, "3"},
    {"DigitAsksNothing", "  x", 0, 3, "1", {}, ""},
    {"CtrlSpaceInCode", "  Go", 0, 4, "", Qt::ControlModifier, "2"},
    {"CtrlSpaceInString", "  s := 'abc';", 0, 9, "", Qt::ControlModifier, ""},
    {"CtrlShiftSpaceInString", "  s := 'abc';", 0, 9, "", Qt::ControlModifier | Qt::ShiftModifier, "3"},
    {"CtrlShiftSpaceInComment", "  // note", 0, 5, "", Qt::ControlModifier | Qt::ShiftModifier, ""},
    {"DotInComment", "  { x }", 0, 4, ".", {}, ""},
    {"DotInString", "  s := 'ab';", 0, 9, ".", {}, ""},
};

class TCodeMemoKeys : public testing::TestWithParam<TKeyCase> {};

TEST_P(TCodeMemoKeys, AskForTheRequestKindOfTheirPlace) {
  const TKeyCase &c = GetParam();
  TCodeMemoFixture memo(c.Text);
  memo.Memo->setCursorPosition(c.Line, c.Column);
  // An empty Keys selects the shortcut: Space with the case's modifiers.
  if (*c.Keys)
    QTest::keyClicks(memo.Memo.get(), c.Keys);
  else
    QTest::keyClick(memo.Memo.get(), Qt::Key_Space, c.Shortcut);
  EXPECT_EQ(memo.Requests(), c.Requests);
  if (!*c.Keys) {
    EXPECT_EQ(memo.Source.LineText(c.Line), c.Text) << "the shortcut types no space";
  }
  // A key without modifiers, so that later tests see none held.
  QTest::keyClick(memo.Memo.get(), Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Cases, TCodeMemoKeys, testing::ValuesIn(KeyCases),
                         [](const testing::TestParamInfo<TKeyCase> &info) { return std::string(info.param.Name); });

// The handler records what reaches it. After both calls it holds one kind, so ckNone was turned
// down before the handler was asked.
TEST(TBRCodeMemo, TheHandlerGetsEveryRequestButNone) {
  TCodeMemoFixture memo("  Obj");
  std::vector<int> asked;
  memo.Memo->SetRequestHandler([&asked](TBRCodeMemo &, int kind) {
    asked.push_back(kind);
    return true;
  });
  EXPECT_FALSE(memo.Memo->RequestCompletion(ckNone));
  memo.Memo->setCursorPosition(0, 5);
  EXPECT_TRUE(memo.Memo->RequestCompletion(ckParameterHint));
  EXPECT_EQ(asked, std::vector<int>{ckParameterHint});
}

TEST(TBRCodeMemo, AColourLiteralShowsItsSmartTagOnce) {
  TCodeMemoFixture memo("  Color := #FF8000;\n  Other := 1;");
  MoveCaret(memo, 0, 13);
  EXPECT_EQ(memo.Memo->SmartTagShowCount(), 1);
  EXPECT_EQ(memo.Memo->SmartTagKind(), "Color");
  EXPECT_EQ(memo.Memo->SmartTagShownAt(), (TTextPos{11, 0}));
  MoveCaret(memo, 0, 15);
  // Column 18 is just behind the last digit and still counts as inside.
  MoveCaret(memo, 0, 18);
  EXPECT_EQ(memo.Memo->SmartTagShowCount(), 1) << "moving inside the literal keeps the tag";
  // Leaving the literal clears the shown position, so coming back at column 12 is a new showing
  // and the count goes to 2.
  MoveCaret(memo, 1, 3);
  EXPECT_FALSE(memo.Memo->SmartTagShownAt().IsSet());
  MoveCaret(memo, 0, 12);
  EXPECT_EQ(memo.Memo->SmartTagShowCount(), 2);
}

TEST(TBRCodeMemo, ActionSmartTagsAreFoundByRangeAndOfferTheirDesigners) {
  TSmartTagList list;
  list.Add({{2, 3}, {20, 3}, "Web Actions Editor", "OpenForm"});
  list.Add({{2, 1}, {30, 1}, "Web Actions Editor", "RunWebMethod"});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0).ActionName, "RunWebMethod") << "ordered by line";
  EXPECT_EQ(list.Find({30, 1})->ActionName, "RunWebMethod");
  EXPECT_EQ(list.Find({1, 1}), nullptr);
  EXPECT_EQ(list.Find({21, 3}), nullptr);

  TCodeMemoFixture memo("  a;\n  RunWebMethod('Orders');\n  b;\n  OpenForm('Home');");
  // Columns 2 to 24 span "RunWebMethod('Orders')" up to just behind the closing parenthesis; the
  // caret at 5 is inside.
  memo.Source.SmartTags().Add({{2, 1}, {24, 1}, "Web Actions Editor", "RunWebMethod"});
  std::vector<std::string> ran;
  memo.Memo->SetSmartTagHandler(
      [&ran](TBRCodeMemo &, const TSmartTag &tag, const std::string &entry) { ran.push_back(tag.ActionName + ":" + entry); });
  MoveCaret(memo, 1, 5);
  EXPECT_EQ(memo.Memo->SmartTagKind(), "RunWebMethod");
  // The signal is sent by hand so that the menu fits its entries to the current tag without being
  // opened.
  emit memo.Memo->SmartTagMenu()->aboutToShow();
  const QList<QAction *> entries = memo.Memo->SmartTagMenu()->actions();
  EXPECT_TRUE(entries[0]->isVisible());
  EXPECT_TRUE(entries[1]->isVisible()) << "Design Web Method";
  EXPECT_FALSE(entries[2]->isVisible()) << "Design Form";
  // Triggering an entry hands the tag and the entry's text to the handler, which joins them with a
  // colon.
  entries[1]->trigger();
  EXPECT_EQ(ran, std::vector<std::string>{"RunWebMethod:Design Web Method"});
  // An edit drops the tags.
  memo.Source.InsertText(2, 0, " ");
  EXPECT_EQ(memo.Source.SmartTags().Count(), 0);
}

TEST(TBRCodeMemo, ReferencesAreHighlightedInTheRoutineOfTheCaret) {
  const char *text = "procedure A;\n"   // 0
                     "begin\n"          // 1
                     "  Count := 1;\n"  // 2
                     "  Inc(count);\n"  // 3
                     "end;\n"           // 4
                     "procedure B;\n"   // 5
                     "begin\n"          // 6
                     "  Count := 2;\n"  // 7
                     "end;";
  TCodeMemoFixture memo(text);
  // Gives the first and last line of the routine around a line: 0 to 4 for A, 5 to 8 for B.
  memo.Memo->SetScopeHandler([](int line) { return line <= 4 ? std::pair(0, 4) : std::pair(5, 8); });
  memo.Memo->setCursorPosition(2, 3);
  memo.Memo->HighlightReferences();
  using TRange = std::tuple<int, int, int>;
  // Each range is line, start column and end column, the end exclusive: Count fills 2 to 6, hence
  // 2 and 7.
  EXPECT_EQ(memo.Memo->HighlightedRanges(), (std::vector<TRange>{{2, 2, 7}, {3, 6, 11}}));
  memo.Memo->SetDesignCode(true);
  memo.Memo->HighlightReferences();
  EXPECT_TRUE(memo.Memo->HighlightedRanges().empty()) << "never in design code";
}

TEST(TBRCodeMemo, ALinkNeedsADeclarationElsewhereAndJumpsToIt) {
  TCodeMemoFixture memo("  Go;\n  Stay;");
  std::vector<std::string> calls;
  memo.Memo->SetDeclarationHandler([&](TBRCodeMemo &, TTextPos pos, bool jump) {
    calls.push_back(std::to_string(pos.Line) + "," + std::to_string(pos.Column) + (jump ? " jump" : ""));
    return pos.Line == 0;
  });
  // The mouse is at column 3, inside "Go"; the link begins at the word's start, column 2.
  memo.Memo->UpdateLink({3, 0});
  EXPECT_EQ(memo.Memo->LinkStart(), (TTextPos{2, 0}));
  memo.Memo->UpdateLink({3, 1});
  EXPECT_FALSE(memo.Memo->LinkStart().IsSet()) << "no declaration elsewhere";
  memo.Memo->UpdateLink({2, 0});
  EXPECT_TRUE(memo.Memo->JumpToLinkTarget());
  EXPECT_FALSE(memo.Memo->LinkStart().IsSet());
  // The jump asks the handler again, this time with the jump flag and the start of the link.
  EXPECT_EQ(calls.back(), "0,2 jump");
  EXPECT_FALSE(memo.Memo->JumpToLinkTarget()) << "the link is gone";
}

TEST(TBRCodeMemo, TabAfterASnippetShortcutInsertsItsCode) {
  TCodeMemoFixture memo("  beg\n  x");
  // The code is filled in for every shortcut, but only "beg" returns true, so the memo has to go
  // by the result and not by the code being non-empty.
  memo.Memo->SetSnippetLookup([](const std::string &shortcut, std::string &code) {
    code = "begin\n  end;";
    return shortcut == "beg";
  });
  memo.Memo->setCursorPosition(1, 3);
  QTest::keyClick(memo.Memo.get(), Qt::Key_Tab);
  EXPECT_NE(memo.Source.LineText(1), "  x") << "no snippet: an ordinary tab";
  memo.Memo->setCursorPosition(0, 5);
  QTest::keyClick(memo.Memo.get(), Qt::Key_Tab);
  // The second line comes out as the snippet has it, two spaces and "end;". The indent of the
  // shortcut's line is not added, which would have made it four.
  EXPECT_EQ(memo.Source.LineText(0), "  begin");
  EXPECT_EQ(memo.Source.LineText(1), "  end;");
  EXPECT_TRUE(memo.Source.Undo());
  EXPECT_EQ(memo.Source.LineText(0), "  beg") << "one undo step";
}

TEST(TBRCodeMemo, HomeAndTheMarkupKeys) {
  TCodeMemoFixture memo("    x := 1;");
  // From inside the line, Home goes first to the first character that is not blank, column 4;
  // pressed again there it goes to column 0.
  memo.Memo->setCursorPosition(0, 8);
  QTest::keyClick(memo.Memo.get(), Qt::Key_Home);
  int line = 0, column = 0;
  memo.Memo->getCursorPosition(&line, &column);
  EXPECT_EQ(column, 4);
  QTest::keyClick(memo.Memo.get(), Qt::Key_Home);
  memo.Memo->getCursorPosition(&line, &column);
  EXPECT_EQ(column, 0);
  // Selects the "x" at column 4, which the bold key then wraps in tags.
  memo.Memo->setSelection(0, 4, 0, 5);
  QTest::keyClick(memo.Memo.get(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo.Source.LineText(0), "    <b>x</b> := 1;");
  QTest::keyClick(memo.Memo.get(), Qt::Key_Escape);
}

} // namespace
} // namespace bravel::editor::gui
