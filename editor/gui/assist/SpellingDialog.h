// The spelling dialog: the whole text checked word by word from the caret.
#pragma once

#include "editor/spelling/SpellChecker.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace bravel::editor::gui {

// Shows one misspelled word at a time, its line and the checker's
// suggestions; Ignore, Ignore All, Change and Add act on it and go on to the
// next, and the dialog closes by itself when the walk is done (no closing
// message). Add is off without a custom dictionary. Main thread; modal.
class TSpellingDialog : public QDialog {
public:
  TSpellingDialog(spelling::TSpellChecker &checker, spelling::TSpellingEditor &editor, int32_t column, int32_t line,
                  QWidget *parent = nullptr);
  // Runs the dialog unless the text has no misspelled word; false then.
  bool Run();

private:
  // Shows the walk's word, or closes when there is none.
  void Show(bool found);

  spelling::TSpellingEditor &FEditor;
  spelling::TSpellingCheck FCheck;
  QLabel *FWord;
  QLabel *FContext;
  QLineEdit *FChangeTo;
  QListWidget *FSuggestions;
  QPushButton *FAdd;
};

} // namespace bravel::editor::gui
