// The string list editor.
#include "shell/dialogs/StringsEditForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Charsets.h"
#include "shell/dialogs/Messages.h"
#include "shell/inspector/Messages.h"

namespace bravel::shell::dialogs {

// Runs a modal text editor around one QPlainTextEdit and hands the result back to plain functions.
// EditWideText is the centre: it builds a form on the stack, gives it the character set, the mode
// and the text, and runs it, while the other free functions only adapt their arguments to it. OK
// leads to accept, which lets the dialog close only when CheckText has nothing to refuse, so a
// text read after an accepted run has passed that check. The caller's text or lines are written
// after that point and stay untouched on Cancel.
TStringsEditForm::TStringsEditForm(QWidget *parent) : TDialogForm(parent) {
  setObjectName("StringsEditForm");
  setWindowTitle(StringListEditorTitle);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  resize(420, 300);
  auto *layout = new QVBoxLayout(this);
  FMemo = new QPlainTextEdit(this);
  FMemo->setObjectName("Memo");
  FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(FMemo, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FOK = new QPushButton("OK", this);
  FOK->setObjectName("OKButton");
  FOK->setDefault(true);
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("CancelButton");
  buttons->addWidget(FOK);
  buttons->addWidget(FCancel);
  layout->addLayout(buttons);
  connect(FOK, &QPushButton::clicked, this, &TStringsEditForm::accept);
  connect(FCancel, &QPushButton::clicked, this, &TStringsEditForm::reject);
}

void TStringsEditForm::SetEditable(bool editable) {
  FOK->setVisible(editable);
  FCancel->setText(editable ? "Cancel" : "Close");
  FMemo->setReadOnly(!editable);
}

void TStringsEditForm::SetText(const std::string &text) { FMemo->setPlainText(QString::fromStdString(text)); }

std::string TStringsEditForm::Text() const { return FMemo->toPlainText().toStdString(); }

std::string TStringsEditForm::CheckText() const {
  // An empty character set turns the check off. Otherwise the whole memo text is tried at once, so
  // one character that does not fit refuses all of it.
  if (FCharset.empty() || foundation::IsCharsetRoundTrip(Text(), FCharset))
    return {};
  return inspector::CharsetRefusal(FCharset);
}

void TStringsEditForm::accept() {
  // A text the character set cannot hold keeps the dialog open.
  if (const std::string refusal = CheckText(); !refusal.empty()) {
    FMemo->setFocus();
    FMemo->selectAll();
    foundation::gui::ShowError(refusal);
    return;
  }
  TDialogForm::accept();
}

void TStringsEditForm::showEvent(QShowEvent *event) {
  TDialogForm::showEvent(event);
  // With everything selected on show, the first key typed replaces the old text.
  FMemo->selectAll();
  FMemo->setFocus();
}

namespace {

bool Run(TStringsEditForm &form, const std::string &title) {
  if (!title.empty())
    form.setWindowTitle(QString::fromStdString(title));
  return form.exec() == QDialog::Accepted;
}

} // namespace

bool EditWideText(std::string &text, const std::string &title, const std::string &charset, bool editable) {
  TStringsEditForm form(QApplication::activeWindow());
  form.SetCharset(charset);
  form.SetEditable(editable);
  form.SetText(text);
  // Run stands first so that a read-only form is still shown. The second test then makes the
  // answer false however that form was closed.
  if (!Run(form, title) || !editable)
    return false;
  text = form.Text();
  return true;
}

bool EditWideTextEditable(std::string &text, const std::string &title, const std::string &charset) {
  return EditWideText(text, title, charset, true);
}

bool EditStringLines(std::vector<std::string> &lines, const std::string &title, const std::string &charset) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += (i ? "\n" : "") + lines[i];
  if (!EditWideText(text, title, charset, true))
    return false;
  lines.clear();
  // An empty text gives an empty list, not a list with one empty line.
  if (!text.empty()) {
    size_t start = 0;
    while (true) {
      const size_t end = text.find('\n', start);
      // "a\n\nb\n" is cut into "a", "", "b" and "". The inner empty line stays, the last piece is
      // dropped below, and three lines come back.
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
    // A final line break ends the last line rather than adding one.
    if (lines.back().empty())
      lines.pop_back();
  }
  return true;
}

bool ShowText(const std::string &text, const std::string &title, const std::string &charset) {
  // EditWideText takes a reference it may write to, so it works on a copy.
  std::string shown = text;
  EditWideText(shown, title, charset, false);
  return false;
}

} // namespace bravel::shell::dialogs
