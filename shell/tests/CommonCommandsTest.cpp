/*
 * Runs the edit commands on a real line edit in a shown window and checks which of them are
 * allowed in each state. The commands take no widget and work on whatever has the keyboard focus,
 * so the window must be shown and active and its events processed before the first one. The steps
 * build on each other: the text cut in one is what a later one pastes.
 */
#include "shell/CommonCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace bravel::shell {

TEST(FocusedEditCommands, ActOnTheFocusedLineEditAsItsSelectionAllows) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *edit = new QLineEdit("hello world", &window);
  layout->addWidget(edit);
  window.show();
  window.activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  if (QApplication::focusWidget() != edit)
    GTEST_SKIP() << "the platform gives no keyboard focus";
  edit->deselect();
  // Paste is allowed only with text on the clipboard, so anything left there must go first.
  QApplication::clipboard()->clear();
  EXPECT_FALSE(CanRunFocusedEditCommand(TFocusedEditCommand::Copy));
  EXPECT_FALSE(CanRunFocusedEditCommand(TFocusedEditCommand::Paste));
  EXPECT_TRUE(CanRunFocusedEditCommand(TFocusedEditCommand::SelectAll));
  edit->setSelection(0, 5);
  EXPECT_TRUE(CanRunFocusedEditCommand(TFocusedEditCommand::Cut));
  RunFocusedEditCommand(TFocusedEditCommand::Cut);
  EXPECT_EQ(edit->text().toStdString(), " world");
  EXPECT_TRUE(CanRunFocusedEditCommand(TFocusedEditCommand::Paste));
  // Position 6 is the end of " world", so the paste appends the word that was cut.
  edit->setCursorPosition(6);
  RunFocusedEditCommand(TFocusedEditCommand::Paste);
  EXPECT_EQ(edit->text().toStdString(), " worldhello");
  RunFocusedEditCommand(TFocusedEditCommand::SelectAll);
  RunFocusedEditCommand(TFocusedEditCommand::Delete);
  EXPECT_EQ(edit->text().toStdString(), "");
  edit->setText("fixed");
  edit->setReadOnly(true);
  // With all text selected, it is only the read-only state that refuses Cut and Delete, while Copy
  // changes nothing and stays allowed.
  edit->selectAll();
  EXPECT_TRUE(CanRunFocusedEditCommand(TFocusedEditCommand::Copy));
  EXPECT_FALSE(CanRunFocusedEditCommand(TFocusedEditCommand::Cut));
  EXPECT_FALSE(CanRunFocusedEditCommand(TFocusedEditCommand::Delete));
}

} // namespace bravel::shell
