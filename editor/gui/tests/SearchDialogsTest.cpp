/*
 * Drives the find, replace and go-to-line dialogs without a user: the tests set the widgets, call
 * accept, reject or a button handler, and check the TEditorSearchSettings object the dialog was
 * built on, which OK writes back to. Search histories are shared by the whole process and saved to
 * the configuration file, so one test's entries can be present in the next. The RunSearchCommand
 * tests go through the real modal loop, so their answer is queued on a timer before the command
 * starts. Those tests also check the memo's selection, caret and text afterwards.
 */
#include "editor/gui/Memo.h"
#include "editor/gui/SearchDialogs.h"

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace bravel::editor;
using namespace bravel::editor::gui;

TEST(TSrchDialog, ShowsTheSettingsAndStoresThemOnOk) {
  TEditorSearchSettings settings;
  settings.TextToFind = "old";
  settings.Direction = 1;
  settings.Scope = 2;
  settings.Origin = 1;
  settings.CaseSensitive = true;
  TSrchDialog dialog(nullptr, settings);
  EXPECT_EQ(dialog.windowTitle(), "Find Text");
  EXPECT_EQ(dialog.SearText->currentText(), "old");
  EXPECT_TRUE(dialog.dirBackward->isChecked());
  EXPECT_EQ(dialog.ScopeGroup->ItemIndex(), 2);
  EXPECT_EQ(dialog.OriginGroup->ItemIndex(), 1);
  EXPECT_TRUE(dialog.CaseSens->isChecked());

  // An empty text refuses OK and stores nothing.
  dialog.SearText->setEditText("");
  // result() is still 0, which equals QDialog::Rejected, because the refused OK does not finish
  // the dialog. The same dialog can therefore be filled in again below.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(settings.TextToFind, "old");

  // Each value set here differs from the one shown at the start (direction 1 to 0, scope 2 to 1,
  // origin 1 to 0), so a setting that OK failed to write would be noticed.
  dialog.SearText->setEditText("new");
  dialog.WholeWord->setChecked(true);
  dialog.dirForward->setChecked(true);
  dialog.ScopeGroup->SetItemIndex(1);
  dialog.OriginGroup->SetItemIndex(0);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.TextToFind, "new");
  EXPECT_TRUE(settings.WholeWordsOnly);
  EXPECT_EQ(settings.Direction, 0);
  EXPECT_EQ(settings.Scope, 1);
  EXPECT_EQ(settings.Origin, 0);
  EXPECT_EQ(NamedFindHistory(FindHistoryName).Items().front(), "new");
}

TEST(TSrchDialog, CancelLeavesTheSettingsUntouched) {
  TEditorSearchSettings settings;
  settings.TextToFind = "keep";
  // A copy taken before the dialog exists, so the comparison at the end covers the settings as a
  // whole and not just the two fields edited.
  const TEditorSearchSettings before = settings;
  TSrchDialog dialog(nullptr, settings);
  dialog.SearText->setEditText("other");
  dialog.RegExpr->setChecked(true);
  dialog.reject();
  EXPECT_EQ(settings, before);
}

TEST(TReplDialog, GlobalMeansTheWholeTextAndReplaceAllClosesWithAll) {
  TEditorSearchSettings settings;
  settings.Scope = 2;
  TReplDialog dialog(nullptr, settings);
  EXPECT_EQ(dialog.windowTitle(), "Replace Text");
  // Scope 2, which the find dialog shows as index 2, appears here as index 0, and that 0 is what
  // gets stored on closing.
  EXPECT_EQ(dialog.ScopeGroup->ItemIndex(), 0);
  dialog.SearText->setEditText("a");
  dialog.ReplText->setEditText("b");
  // Closes with ModalResultAll instead of Accepted, so a caller can tell it from a plain OK by the
  // result as well as by the ReplaceAll flag.
  dialog.ReplaceAllClicked();
  EXPECT_EQ(dialog.result(), ModalResultAll);
  EXPECT_TRUE(settings.ReplaceAll);
  EXPECT_EQ(settings.Scope, 0);
  EXPECT_EQ(settings.ReplaceText, "b");

  // Starts from settings in which ReplaceAll is still true, so a plain OK has to clear the flag
  // actively.
  TReplDialog again(nullptr, settings);
  again.ScopeGroup->SetItemIndex(1);
  again.accept();
  EXPECT_FALSE(settings.ReplaceAll);
  EXPECT_EQ(settings.Scope, 1);
}

TEST(TSrchDialog, HistoriesLiveInTheConfigurationFile) {
  auto readConfig = [] {
    return bravel::foundation::OpenXMLIniFile(bravel::foundation::ConfigFileName(), "Configuration", true);
  };
  // A history nobody used yet in this process is read from its section.
  {
    // The section has to be in the file before the first NamedFindHistory call for this name. The
    // inner scope releases the writing object before the history is read.
    auto config = bravel::foundation::OpenXMLIniFile(bravel::foundation::ConfigFileName(), "Configuration", false);
    config->WriteString("General", "Left", "10");
    config->WriteString("StoredHistory", "Item0", "newest");
    config->WriteString("StoredHistory", "Item1", "older");
  }
  EXPECT_EQ(NamedFindHistory("StoredHistory").Items(), (std::vector<std::string>{"newest", "older"}));

  // OK in the find dialog saves its history under "BravelFindHisoty", the
  // replace dialog its two under the combos' names; other settings stay.
  TEditorSearchSettings settings;
  TSrchDialog find(nullptr, settings);
  find.SearText->setEditText("first");
  find.accept();
  TSrchDialog second(nullptr, settings);
  // Compared with the history's own size and not a fixed number, since other tests in the same
  // process may have added entries.
  EXPECT_EQ(second.SearText->count(), int(NamedFindHistory(FindHistoryName).Items().size()));
  EXPECT_EQ(second.SearText->itemText(0), "first");
  // Both kinds of quote in one text must come back from the XML file unchanged.
  second.SearText->setEditText("it's \"quoted\"");
  second.accept();
  // Its search text goes to the "SearText" section, so "what" must not displace the newest entry
  // of the find dialog's history.
  TReplDialog replace(nullptr, settings);
  replace.SearText->setEditText("what");
  replace.ReplText->setEditText("with");
  replace.accept();

  // Opened only after the last OK, so it sees all the saved histories. Item0 is the newest entry
  // and Item1 the one before it.
  auto config = readConfig();
  EXPECT_EQ(config->ReadString(FindHistoryName, "Item0", ""), "it's \"quoted\"");
  EXPECT_EQ(config->ReadString(FindHistoryName, "Item1", ""), "first");
  EXPECT_EQ(config->ReadString("SearText", "Item0", ""), "what");
  EXPECT_EQ(config->ReadString("ReplText", "Item0", ""), "with");
  EXPECT_EQ(config->ReadString("General", "Left", ""), "10");
  EXPECT_EQ(config->ReadString("StoredHistory", "Item1", ""), "older");
}

TEST(TFrmGotoLineDlg, StoresWholeNumbersOnly) {
  TEditorSearchSettings settings;
  settings.GotoLineNumber = 7;
  TFrmGotoLineDlg dialog(nullptr, settings);
  EXPECT_EQ(dialog.windowTitle(), "Go to line Number");
  EXPECT_EQ(dialog.PropEdit->text(), "7");
  dialog.PropEdit->setText("x1");
  try {
    // Called directly and not through accept, so the conversion error reaches the test. It is
    // raised before anything is stored, which is why the number stays 7.
    dialog.StoreNumber();
    FAIL() << "no error";
  } catch (const bravel::rtl::EConvertError &e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
  EXPECT_EQ(settings.GotoLineNumber, 7);
  dialog.PropEdit->setText("12");
  dialog.StoreNumber();
  EXPECT_EQ(settings.GotoLineNumber, 12);
}

TEST(TBRMemo, GotoLineNumberClampsToTheText) {
  TBRMemoSource source;
  source.SetText("a\nb\nc");
  TBRMemo memo;
  memo.SetSource(&source);
  // Line numbers go in counted from 1 and the caret line comes out counted from 0: 2 gives 1, zero
  // and negative numbers give the first line, and 99 gives 2, the last of three lines.
  struct {
    int64_t Number;
    int Line;
  } cases[] = {{2, 1}, {0, 0}, {-5, 0}, {99, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Number);
    memo.GotoLineNumber(c.Number);
    int line, column;
    memo.getCursorPosition(&line, &column);
    EXPECT_EQ(line, c.Line);
  }
}

// The editor's dialog commands, each answered the way a user would.
TEST(RunSearchCommand, OpensItsDialogThenSearchesReplacesOrMoves) {
  using TAnswer = std::function<void(QDialog &)>;
  // Wraps the text in an answer for the find dialog. The cast is to a reference, so a dialog of
  // another type throws instead of being filled in wrongly.
  auto find = [](const char *text) {
    return TAnswer([text](QDialog &dialog) {
      dynamic_cast<TSrchDialog &>(dialog).SearText->setEditText(text);
      dialog.accept();
    });
  };
  struct TCase {
    const char *Name;
    TSearchCommand Command;
    TAnswer Answer; // none: no dialog opens
    TSearchOutcome Outcome;
    const char *Selection;
    int CaretLine;
    const char *Text;
  };
  const char *text = "alpha beta\ngamma beta\ndelta";
  // The cases share one memo and one settings object and depend on their order. "find again" needs
  // the text and caret left by "find", and "go to line" already works on the replaced text.
  const TCase cases[] = {
      {"find", TSearchCommand::Find, find("beta"), TSearchOutcome::Done, "beta", 0, text},
      {"find again", TSearchCommand::FindAgain, {}, TSearchOutcome::Done, "beta", 1, text},
      // The selection stays where the last search left it.
      {"nothing found", TSearchCommand::Find, find("zeta"), TSearchOutcome::NotFound, "beta", 1, text},
      {"cancelled", TSearchCommand::Find, [](QDialog &dialog) { dialog.reject(); }, TSearchOutcome::Cancelled, "beta",
       1, text},
      {"replace all",
       TSearchCommand::Replace,
       [](QDialog &dialog) {
         auto &replace = dynamic_cast<TReplDialog &>(dialog);
         replace.SearText->setEditText("beta");
         replace.ReplText->setEditText("B");
         replace.ReplaceAllClicked();
       },
       TSearchOutcome::Done, "", 1, "alpha B\ngamma B\ndelta"},
      {"go to line",
       TSearchCommand::GotoLine,
       [](QDialog &dialog) {
         dynamic_cast<TFrmGotoLineDlg &>(dialog).PropEdit->setText("3");
         dialog.accept();
       },
       TSearchOutcome::Done, "", 2, "alpha B\ngamma B\ndelta"},
  };
  TEditorSearchSettings settings;
  TBRMemoSource source;
  source.SetText(text);
  TBRMemo memo;
  memo.SetSource(&source);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    bool answered = false;
    // Queued before the command because RunSearchCommand blocks in the dialog's event loop, where
    // the timer fires. Cases without an answer queue nothing, so no stray timer can hit a later
    // dialog.
    if (c.Answer)
      QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
          answered = true;
          c.Answer(*dialog);
        }
      });
    EXPECT_EQ(RunSearchCommand(memo, c.Command, nullptr, settings), c.Outcome);
    // Catches both a dialog that failed to open and an answer that never ran.
    EXPECT_EQ(answered, bool(c.Answer));
    EXPECT_EQ(memo.selectedText().toStdString(), c.Selection);
    int line = 0, column = 0;
    memo.getCursorPosition(&line, &column);
    EXPECT_EQ(line, c.CaretLine);
    EXPECT_EQ(source.Text(), c.Text);
  }
}

TEST(RunSearchCommand, FindAgainAsksFirstAndTheGlobalScopeHandsOver) {
  TEditorSearchSettings settings;
  TBRMemoSource source;
  source.SetText("one two");
  TBRMemo memo;
  memo.SetSource(&source);
  std::vector<std::string> global;
  // The handler belongs to the class, not to this memo, and holds a reference to the local vector.
  // It must be removed before the test ends.
  TBRMemo::SetGlobalSearchHandler([&global](const TEditorSearchSettings &s) { global.push_back(s.TextToFind); });
  QTimer::singleShot(0, [] {
    auto *dialog = dynamic_cast<TSrchDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "nothing searched yet: the find dialog asks";
    dialog->SearText->setEditText("two");
    dialog->ScopeGroup->SetItemIndex(2);
    dialog->accept();
  });
  EXPECT_EQ(RunSearchCommand(memo, TSearchCommand::FindAgain, nullptr, settings), TSearchOutcome::Done);
  EXPECT_EQ(global, std::vector<std::string>{"two"});
  // The memo does contain "two", so an empty selection shows that scope 2 passed the search to the
  // handler instead of searching here.
  EXPECT_FALSE(memo.hasSelectedText());
  TBRMemo::SetGlobalSearchHandler(nullptr);
}
