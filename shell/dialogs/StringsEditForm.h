// The string list editor: a small modal text editor for multi-line texts,
// captions and item lists in a document's character set, and a read-only
// text view.
#pragma once

#include <string>
#include <vector>

#include "foundation/gui/MessageDialogs.h"

class QPlainTextEdit;
class QPushButton;

namespace bravel::shell::dialogs {

// The dialog: a text above OK and Cancel; OK is refused while the text does
// not survive the character set. Main thread.
class TStringsEditForm : public foundation::gui::TDialogForm {
public:
  explicit TStringsEditForm(QWidget *parent = nullptr);
  void SetCharset(const std::string &charset) { FCharset = charset; }
  const std::string &Charset() const { return FCharset; }
  // Without editing: no OK, "Close" in place of Cancel, the text read-only.
  void SetEditable(bool editable);
  void SetText(const std::string &text);
  std::string Text() const;
  QPlainTextEdit &Memo() const { return *FMemo; }
  // The refusal OK shows, empty when the text may be taken.
  std::string CheckText() const;

  void accept() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  QPlainTextEdit *FMemo;
  QPushButton *FOK, *FCancel;
  std::string FCharset = "utf-8";
};

// Each shows the dialog modally and answers true when it closed with OK;
// the text (UTF-8) or lines are changed only then. An empty title keeps
// "String list editor".
bool EditWideText(std::string &text, const std::string &title, const std::string &charset, bool editable);
bool EditWideTextEditable(std::string &text, const std::string &title, const std::string &charset);
bool EditStringLines(std::vector<std::string> &lines, const std::string &title, const std::string &charset);
// Shows a text read-only (only "Close"); always false.
bool ShowText(const std::string &text, const std::string &title, const std::string &charset);

} // namespace bravel::shell::dialogs
