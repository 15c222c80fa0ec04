// The find, replace and go-to-line dialogs of the code editor.
#include "editor/gui/SearchDialogs.h"

#include "editor/gui/Memo.h"

#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <map>

namespace bravel::editor::gui {

// Loads a history at its first request and keeps it for the rest of the run. The entry is made
// before loading, so a failed load is reported once and leaves an entry that is not loaded again.
// References into a std::map survive later insertions, so callers may hold the result.
TFindHistory &NamedFindHistory(const std::string &name) {
  static std::map<std::string, TFindHistory> histories;
  const auto found = histories.find(name);
  if (found != histories.end())
    return found->second;
  TFindHistory &history = histories[name];
  try {
    const auto config =
        foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    history.LoadFromSettings(*config, name);
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
  return history;
}

// Writes the history held in memory, loading it first if this name was not asked for yet. A
// failure is reported and not passed on, so a dialog that is closing still closes.
void SaveFindHistory(const std::string &name) {
  try {
    const auto config =
        foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false, false, true);
    NamedFindHistory(name).SaveToSettings(*config, name);
    config->UpdateFile();
    config->SetReadOnly(true);
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
}

namespace {

void FillHistory(QComboBox *combo, const std::string &name, const std::string &text) {
  combo->setObjectName(QString::fromStdString(name));
  combo->setEditable(true);
  for (const std::string &item : NamedFindHistory(name).Items())
    combo->addItem(QString::fromStdString(item));
  // Set after the items, because adding the first item to an empty combo box selects it and would
  // overwrite the text.
  combo->setEditText(QString::fromStdString(text));
}

// Saves at once, so the entry does not depend on an orderly end of the program.
void AddToHistory(QComboBox *combo, const std::string &name) {
  NamedFindHistory(name).Add(combo->currentText().toStdString());
  SaveFindHistory(name);
}

} // namespace

TRadioGroup::TRadioGroup(const QString &title, const std::vector<QString> &items, QWidget *parent)
    : QWidget(parent), FGroup(new QButtonGroup(this)) {
  auto *box = new QGroupBox(title, this);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);
  auto *layout = new QVBoxLayout(box);
  for (size_t i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i], box);
    // The button's id is its index, which is what ItemIndex() returns.
    FGroup->addButton(button, int(i));
    layout->addWidget(button);
    FItems.push_back(button);
  }
}

// Gives -1 while no button is checked; the callers map that to their first choice.
int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // An index outside the list leaves the selection as it was.
  if (index >= 0 && size_t(index) < FItems.size())
    FItems[size_t(index)]->setChecked(true);
}

// --- Find ---------------------------------------------------------------

TSrchDialog::TSrchDialog(QWidget *parent, TEditorSearchSettings &settings)
    : TSrchDialog(parent, settings, "Find Text", {"C&urrent Module", "&Selected Text", "&Global"},
                  FindHistoryName) {
  // The item order matches the scope numbers of TBRMemo::Search(): 0 this text, 1 the selection, 2
  // the global handler.
  ScopeGroup->SetItemIndex(FCopy.Scope);
}

// Builds what both dialogs share. The fields are filled from FCopy, and the caller's settings are
// written when the input is accepted, so Cancel leaves them untouched. The scope is not selected
// here, because the two dialogs give the item positions different meanings.
TSrchDialog::TSrchDialog(QWidget *parent, TEditorSearchSettings &settings, const QString &caption,
                         const std::vector<QString> &scopeItems, const std::string &historyName)
    : QDialog(parent), FSettings(settings), FCopy(settings), FHistoryName(historyName) {
  setWindowTitle(caption);
  // Row 1, row 4 and the first cell of row 5 stay free here; TReplDialog puts its replacement
  // text, prompt box and Replace All button there.
  auto *grid = new QGridLayout(this);
  auto *label = new QLabel("&Text to find:", this);
  SearText = new QComboBox(this);
  FillHistory(SearText, FHistoryName, FCopy.TextToFind);
  label->setBuddy(SearText);
  grid->addWidget(label, 0, 0);
  grid->addWidget(SearText, 0, 1, 1, 2);

  auto *options = new QGroupBox("Options", this);
  auto *optionsLayout = new QVBoxLayout(options);
  CaseSens = new QCheckBox("&Case sensitive", options);
  WholeWord = new QCheckBox("&Whole words only", options);
  RegExpr = new QCheckBox("Regular e&xpressions", options);
  for (QCheckBox *box : {CaseSens, WholeWord, RegExpr})
    optionsLayout->addWidget(box);
  CaseSens->setChecked(FCopy.CaseSensitive);
  WholeWord->setChecked(FCopy.WholeWordsOnly);
  RegExpr->setChecked(FCopy.RegularExpressions);
  grid->addWidget(options, 2, 0, 1, 2);

  auto *direction = new QGroupBox("Direction", this);
  auto *directionLayout = new QVBoxLayout(direction);
  dirForward = new QRadioButton("Forwar&d", direction);
  dirBackward = new QRadioButton("&Backward", direction);
  directionLayout->addWidget(dirForward);
  directionLayout->addWidget(dirBackward);
  (FCopy.Direction == 1 ? dirBackward : dirForward)->setChecked(true);
  grid->addWidget(direction, 2, 2);

  ScopeGroup = new TRadioGroup("Scope", scopeItems, this);
  grid->addWidget(ScopeGroup, 3, 0, 1, 2);
  OriginGroup = new TRadioGroup("Origin", {"&From cursor", "&Entire scope"}, this);
  OriginGroup->SetItemIndex(FCopy.Origin == 1 ? 1 : 0);
  grid->addWidget(OriginGroup, 3, 2);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  // accept() is virtual, so this connection reaches the override of the dialog actually shown.
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(OKBtn, 5, 1);
  grid->addWidget(CancelBtn, 5, 2);
}

// Fills FCopy alone and leaves out Scope, which each dialog derives from its own item list. The
// caller must copy FCopy to FSettings afterwards.
void TSrchDialog::StoreCommon() {
  FCopy.TextToFind = SearText->currentText().toStdString();
  FCopy.CaseSensitive = CaseSens->isChecked();
  FCopy.WholeWordsOnly = WholeWord->isChecked();
  FCopy.RegularExpressions = RegExpr->isChecked();
  FCopy.Direction = dirBackward->isChecked() ? 1 : 0;
  FCopy.Origin = OriginGroup->ItemIndex() == 1 ? 1 : 0;
}

// Returns false for an empty search text and changes nothing; accept() then keeps the dialog open.
bool TSrchDialog::Store() {
  if (SearText->currentText().isEmpty())
    return false;
  StoreCommon();
  // Turns the -1 of an unchecked group into scope 0.
  FCopy.Scope = std::max(0, ScopeGroup->ItemIndex());
  FSettings = FCopy;
  AddToHistory(SearText, FHistoryName);
  return true;
}

void TSrchDialog::accept() {
  if (Store())
    QDialog::accept();
}

// --- Replace --------------------------------------------------------------

TReplDialog::TReplDialog(QWidget *parent, TEditorSearchSettings &settings)
    : TSrchDialog(parent, settings, "Replace Text", {"&Global", "&Selected text"}, "SearText") {
  // "&Global" stands for the whole current text (scope 0).
  ScopeGroup->SetItemIndex(FCopy.Scope == 1 ? 1 : 0);
  // The cast relies on the base constructor having installed a QGridLayout; another layout class
  // there would make it invalid.
  auto *grid = static_cast<QGridLayout *>(layout());
  auto *label = new QLabel("&Replace with:", this);
  ReplText = new QComboBox(this);
  FillHistory(ReplText, "ReplText", FCopy.ReplaceText);
  label->setBuddy(ReplText);
  grid->addWidget(label, 1, 0);
  grid->addWidget(ReplText, 1, 1, 1, 2);
  PromptRepl = new QCheckBox("&Prompt on replace", this);
  PromptRepl->setChecked(FCopy.PromptOnReplace);
  grid->addWidget(PromptRepl, 4, 0, 1, 2);
  ReplaceAllBtn = new QPushButton("Replace &All", this);
  grid->addWidget(ReplaceAllBtn, 5, 0);
  connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { ReplaceAllClicked(); });
}

// Does not test the search text; both callers do so first. An empty replacement is accepted and
// deletes the match.
bool TReplDialog::StoreReplace(bool replaceAll) {
  StoreCommon();
  FCopy.ReplaceText = ReplText->currentText().toStdString();
  FCopy.PromptOnReplace = PromptRepl->isChecked();
  // Replace offers no search beyond this text, so a scope of 2 left by the find dialog ends up as
  // 0 or 1 here.
  FCopy.Scope = ScopeGroup->ItemIndex() == 1 ? 1 : 0;
  // Written on both paths, so a plain OK clears the flag that an earlier Replace All left in the
  // settings.
  FCopy.ReplaceAll = replaceAll;
  FSettings = FCopy;
  return true;
}

void TReplDialog::accept() {
  if (SearText->currentText().isEmpty())
    return;
  StoreReplace(false);
  AddToHistory(SearText, FHistoryName);
  AddToHistory(ReplText, "ReplText");
  QDialog::accept();
}

void TReplDialog::ReplaceAllClicked() {
  if (SearText->currentText().isEmpty())
    return;
  StoreReplace(true);
  // Closes with a result of its own, which RunSearchCommand() accepts next to Accepted.
  done(ModalResultAll);
}

// --- Go to line -----------------------------------------------------------

TFrmGotoLineDlg::TFrmGotoLineDlg(QWidget *parent, TEditorSearchSettings &settings)
    : QDialog(parent), FSettings(settings) {
  setWindowTitle("Go to line Number");
  auto *layout = new QGridLayout(this);
  auto *label = new QLabel("&Enter new line number:", this);
  PropEdit = new QLineEdit(QString::number(settings.GotoLineNumber), this);
  PropEdit->setObjectName("PropEdit");
  label->setBuddy(PropEdit);
  auto *ok = new QPushButton("OK", this);
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(label, 0, 0, 1, 2);
  layout->addWidget(PropEdit, 1, 0, 1, 2);
  layout->addWidget(ok, 2, 0);
  layout->addWidget(cancel, 2, 1);
}

void TFrmGotoLineDlg::StoreNumber() {
  // If parsing throws, the assignment does not happen and the former number stays in the settings.
  FSettings.GotoLineNumber = ParseGotoLineNumber(PropEdit->text().toStdString());
}

void TFrmGotoLineDlg::accept() {
  try {
    StoreNumber();
  } catch (const rtl::Exception &e) {
    // The environment reports it (its error dialog); the dialog stays.
    foundation::ReportError(e.Message());
    return;
  }
  // Reached only with a valid number, so Accepted means that GotoLineNumber is up to date.
  QDialog::accept();
}


namespace {

// Search() returns 0 for scope 2 although the global handler took the request, so the scope is
// tested too; otherwise each global search would count as not found.
TSearchOutcome SearchOutcome(TBRMemo &memo, const TEditorSearchSettings &settings, bool replace) {
  const int found = memo.Search(settings, replace);
  // A global search reports into its own panel.
  return found > 0 || settings.Scope >= 2 ? TSearchOutcome::Done : TSearchOutcome::NotFound;
}

} // namespace

// The dialogs write into settings, and the search then runs with them, so the next command starts
// from the last accepted input. A cancelled dialog runs nothing.
TSearchOutcome RunSearchCommand(TBRMemo &memo, TSearchCommand command, QWidget *parent,
                                TEditorSearchSettings &settings) {
  switch (command) {
  case TSearchCommand::FindAgain:
    // With no text to repeat, Find Again falls through and opens the find dialog.
    if (!settings.TextToFind.empty()) {
      // Works on a copy, so the origin chosen in the dialog survives. Origin 0 continues from the
      // caret; keeping "Entire scope" would find the same first match each time.
      TEditorSearchSettings again = settings;
      again.Origin = 0;
      again.ReplaceAll = false;
      return SearchOutcome(memo, again, false);
    }
    [[fallthrough]];
  case TSearchCommand::Find: {
    TSrchDialog dialog(parent, settings);
    if (dialog.exec() != QDialog::Accepted)
      return TSearchOutcome::Cancelled;
    return SearchOutcome(memo, settings, false);
  }
  case TSearchCommand::Replace: {
    TReplDialog dialog(parent, settings);
    const int result = dialog.exec();
    // Both OK and Replace All go on; the ReplaceAll flag in settings, not the dialog result, tells
    // Search() which of the two to do.
    if (result != QDialog::Accepted && result != ModalResultAll)
      return TSearchOutcome::Cancelled;
    return SearchOutcome(memo, settings, true);
  }
  case TSearchCommand::GotoLine: {
    TFrmGotoLineDlg dialog(parent, settings);
    if (dialog.exec() != QDialog::Accepted)
      return TSearchOutcome::Cancelled;
    // The number may lie beyond the text: the dialog does not check it against the line count, and
    // GotoLineNumber() clamps it.
    memo.GotoLineNumber(settings.GotoLineNumber);
    memo.setFocus();
    return TSearchOutcome::Done;
  }
  }
  // Reached for a command value outside the cases above.
  return TSearchOutcome::Cancelled;
}

} // namespace bravel::editor::gui
