// The spelling dialog over the walk of the spelling library.
#include "editor/gui/assist/SpellingDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace bravel::editor::gui {

namespace {

constexpr const char *Title = "Spelling";
constexpr const char *NotInDictionary = "Not in Dictionary:";
constexpr const char *ChangeToCaption = "Change To:";
constexpr const char *SuggestionsCaption = "Suggestions:";

QPushButton *Button(QWidget *parent, const char *caption, const char *name) {
  auto *button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the text field
  // would then press one of them.
  button->setAutoDefault(false);
  return button;
}

} // namespace

// Builds the controls and sets the walk's starting place; no word is looked for until Run.
TSpellingDialog::TSpellingDialog(spelling::TSpellChecker &checker, spelling::TSpellingEditor &editor, int32_t column,
                                 int32_t line, QWidget *parent)
    : QDialog(parent), FEditor(editor), FCheck(checker, editor, column, line) {
  setObjectName("SpellingDialog");
  setWindowTitle(Title);
  auto *grid = new QGridLayout(this);
  grid->addWidget(new QLabel(NotInDictionary, this), 0, 0);
  FWord = new QLabel(this);
  FWord->setObjectName("Word");
  grid->addWidget(FWord, 0, 1);
  FContext = new QLabel(this);
  FContext->setObjectName("Context");
  FContext->setTextFormat(Qt::PlainText);
  grid->addWidget(FContext, 1, 0, 1, 2);
  grid->addWidget(new QLabel(ChangeToCaption, this), 2, 0);
  FChangeTo = new QLineEdit(this);
  FChangeTo->setObjectName("ChangeTo");
  grid->addWidget(FChangeTo, 2, 1);
  grid->addWidget(new QLabel(SuggestionsCaption, this), 3, 0, Qt::AlignTop);
  FSuggestions = new QListWidget(this);
  FSuggestions->setObjectName("Suggestions");
  grid->addWidget(FSuggestions, 3, 1);
  auto *buttons = new QVBoxLayout();
  QPushButton *ignore = Button(this, "&Ignore", "IgnoreButton");
  QPushButton *ignoreAll = Button(this, "I&gnore All", "IgnoreAllButton");
  QPushButton *change = Button(this, "&Change", "ChangeButton");
  FAdd = Button(this, "&Add", "AddButton");
  QPushButton *close = Button(this, "Close", "CloseButton");
  for (QPushButton *button : {ignore, ignoreAll, change, FAdd, close})
    buttons->addWidget(button);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 4, 1);
  // Adding needs a custom dictionary to write to; this is decided once, when the dialog is built.
  FAdd->setEnabled(checker.HasCustomDictionary());
  connect(FSuggestions, &QListWidget::currentTextChanged, this, [this](const QString &text) {
    // Clearing the list reports an empty text, which must not wipe the replacement field.
    if (!text.isEmpty())
      FChangeTo->setText(text);
  });
  // The first click of the pair has already copied the suggestion into the field, so pressing
  // Change uses it.
  connect(FSuggestions, &QListWidget::itemDoubleClicked, change, &QPushButton::click);
  // Each of these buttons takes one step of the walk and hands its result to Show, which displays
  // the next word or closes the dialog.
  connect(ignore, &QPushButton::clicked, this, [this] { Show(FCheck.Ignore()); });
  connect(ignoreAll, &QPushButton::clicked, this, [this] { Show(FCheck.IgnoreAll()); });
  connect(change, &QPushButton::clicked, this,
          [this] { Show(FCheck.Change(FChangeTo->text().trimmed().toStdString())); });
  connect(FAdd, &QPushButton::clicked, this, [this] { Show(FCheck.Add()); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks for the first word before opening, so no empty dialog appears when there is nothing to
// report. True means the dialog was shown, however it was closed.
bool TSpellingDialog::Run() {
  if (!FCheck.Next())
    return false;
  Show(true);
  exec();
  return true;
}

void TSpellingDialog::Show(bool found) {
  // The walk is over; accepting ends the exec call in Run.
  if (!found) {
    accept();
    return;
  }
  FWord->setText(QString::fromStdString(FCheck.Word()));
  FContext->setText(QString::fromStdString(FEditor.LineText(FCheck.Line())).trimmed());
  FSuggestions->clear();
  for (const std::string &suggestion : FCheck.Suggestions())
    FSuggestions->addItem(QString::fromStdString(suggestion));
  if (FSuggestions->count() > 0)
    FSuggestions->setCurrentRow(0);
  else
    FChangeTo->setText(QString::fromStdString(FCheck.Word()));
}

} // namespace bravel::editor::gui
