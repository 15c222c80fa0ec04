// The Errors panel's lists and its dock panel.
#include "shell/ErrorPanel.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::shell {

namespace model = compiler::model;

// Keeps the compiler's errors and warnings in two sorted lists and shows them as rows of a tree.
// Insert finds an entry's place by binary search, so both lists must stay in CompareDiagnostics
// order; an equal entry is not added but takes the stale mark off the listed one. A deferred Clear
// sets those marks, and the outermost EndUpdate erases what still carries one. The panel finds a
// model row by its position in the tree, so Refresh has to follow each change to the model before
// the user acts on a row.
bool TErrorPanelModel::Insert(std::unique_ptr<model::TBravelError> diagnostic) {
  TList &list = diagnostic->IsWarning() ? FWarnings : FErrors;
  auto at = std::lower_bound(list.begin(), list.end(), diagnostic, [](const auto &listed, const auto &added) {
    return model::CompareDiagnostics(*listed, *added) < 0;
  });
  if (at != list.end() && model::CompareDiagnostics(**at, *diagnostic) == 0) {
    (*at)->Stale = false;
    return false;
  }
  list.insert(at, std::move(diagnostic));
  return true;
}

// Takes over the whole batch and skips null entries. The closing EndUpdate also sweeps entries
// that an earlier deferred Clear left stale, unless an outer hold is still open.
void TErrorPanelModel::AddDiagnostics(std::vector<std::unique_ptr<model::TBravelError>> diagnostics) {
  BeginUpdate();
  for (auto &diagnostic : diagnostics)
    if (diagnostic && !diagnostic->Is<model::TCompilationTerminatedError>())
      Insert(std::move(diagnostic));
  EndUpdate();
}

void TErrorPanelModel::BeginUpdate() { ++FUpdates; }

void TErrorPanelModel::DropStale(TList &list) {
  std::erase_if(list, [](const auto &entry) { return entry->Stale; });
}

void TErrorPanelModel::EndUpdate() {
  // A release without a hold is ignored, so the count cannot go below zero. After two BeginUpdate
  // calls the first release takes 2 to 1 and returns; the second reaches 0 and drops the stale
  // entries.
  if (FUpdates == 0 || --FUpdates > 0)
    return;
  DropStale(FErrors);
  DropStale(FWarnings);
}

void TErrorPanelModel::Clear(const std::string &name, uint8_t kinds, bool deferred) {
  if (!deferred)
    BeginUpdate();
  // Each list is walked from its end, so erasing entry i does not move the entries still to be
  // visited.
  for (TList *list : {&FErrors, &FWarnings})
    for (size_t i = list->size(); i-- > 0;) {
      model::TBravelError &entry = *(*list)[i];
      const model::TCodeLocation &location = entry.Location();
      const bool hiddenWarning = !FShowWarnings && entry.IsWarning();
      // A browser entry is tested against bit 0 and any other kind against bit 1: with kinds 2
      // browser entries stay, with 3 both sides match. The name is compared without case.
      const bool matches = (name.empty() || rtl::SameText(name, location.Source.Name)) &&
                           (kinds & (location.Source.Kind == model::TargetBrowser ? 1 : 2)) != 0;
      if (!hiddenWarning && !matches)
        continue;
      if (deferred)
        entry.Stale = true;
      else
        list->erase(list->begin() + std::ptrdiff_t(i));
    }
  if (!deferred)
    EndUpdate();
}

// Changes only the flag. The warnings stay in the model, and the tree keeps its old rows until
// Refresh.
void TErrorPanelModel::SetShowWarnings(bool show) { FShowWarnings = show; }

int32_t TErrorPanelModel::RowCount() const {
  return ErrorCount() + (FShowWarnings ? WarningCount() : 0);
}

const model::TBravelError &TErrorPanelModel::Entry(int32_t row) const {
  // With 3 errors, row 4 is the second warning, FWarnings[1]. The row is not checked here; callers
  // keep it from 0 to RowCount() - 1.
  return row < ErrorCount() ? *FErrors[size_t(row)] : *FWarnings[size_t(row - ErrorCount())];
}

std::vector<std::string> TErrorPanelModel::Cells(int32_t row) const {
  const model::TBravelError &entry = Entry(row);
  const model::TCodeLocation &location = entry.Location();
  return {model::GetDiagnosticDescription(entry), location.Source.Name,
          location.Source.Kind == model::TargetBrowser ? "Browser" : "Server", std::to_string(location.Line + 1),
          std::to_string(location.Column + 1)};
}

std::string TErrorPanelModel::Caption() const {
  if (FErrors.empty() && !FWarnings.empty())
    return "Warnings (" + std::to_string(FWarnings.size()) + ")";
  if (FErrors.size() > 99)
    return "Errors (>100)";
  return "Errors (" + std::to_string(FErrors.size()) + ")";
}

namespace {
// A row as Save and Copy write it: the entry's text, with its place in front
// when the entry names a source its text leaves out (the outside compiler's
// messages).
std::string RowText(const model::TBravelError &entry) {
  const model::TCodeLocation &location = entry.Location();
  std::string text = entry.GetText();
  if (text != entry.Message() || location.Source.Name.empty())
    return text;
  return location.Source.Name + "(" + std::to_string(location.Line) + "," + std::to_string(location.Column) +
         "):" + text;
}
} // namespace

std::string TErrorPanelModel::SaveText() const {
  std::string text;
  for (const auto &entry : FErrors)
    text += RowText(*entry) + "\n";
  if (FShowWarnings)
    for (const auto &entry : FWarnings)
      text += RowText(*entry) + "\n";
  return text;
}

std::string TErrorPanelModel::CopyText(const std::vector<int32_t> &rows) const {
  std::string text;
  // Rows out of range are skipped, so a selection older than the model cannot reach Entry. The
  // line break goes before every text but the first.
  for (int32_t row : rows)
    if (row >= 0 && row < RowCount())
      text += (text.empty() ? "" : "\n") + RowText(Entry(row));
  return text;
}

// Panel

TErrorPanel::TErrorPanel(QWidget *owner) : TBRPanel(owner, 6, 2, 29, dpBottom, "Errors", "ErrorList") {
  FView = new QTreeWidget(this);
  FView->setObjectName("VSTErrors");
  FView->setRootIsDecorated(false);
  FView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting by header would break the rule that a tree position is the model's row number.
  FView->setSortingEnabled(false);
  FView->setHeaderLabels({"Description", "Source", "Target", "Line", "Column"});
  FView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FView->header()->setStretchLastSection(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);

  const TListCommands commands = AddListCommands(
      *FView, [this] { SaveWithDialog(); }, [this] { CopySelection(); }, [this] { ClearAll(); },
      [this] { UpdateActions(); });
  // UpdateActions uses all three pointers, so they are set before the selection signal is
  // connected and before the first call below.
  FSave = commands.Save;
  FCopy = commands.Copy;
  FClear = commands.Clear;
  connect(FView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(FView, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *item, int) { GoToRow(FView->indexOfTopLevelItem(item)); });
  FView->installEventFilter(this);
  UpdateActions();
}

bool TErrorPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FView && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Both Enter keys count. The key is consumed even without a current row, so the tree does not
    // handle it as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (QTreeWidgetItem *current = FView->currentItem())
        GoToRow(FView->indexOfTopLevelItem(current));
      return true;
    }
  }
  return TBRPanel::eventFilter(watched, event);
}

std::vector<int32_t> TErrorPanel::SelectedRows() const {
  std::vector<int32_t> rows;
  for (QTreeWidgetItem *item : FView->selectedItems())
    rows.push_back(FView->indexOfTopLevelItem(item));
  // Qt gives the selected items in no promised order; sorting makes the copied text follow the
  // list.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TErrorPanel::UpdateActions() {
  FSave->setEnabled(FModel.CanSave());
  FClear->setEnabled(FModel.CanSave());
  FCopy->setEnabled(!FView->selectedItems().isEmpty());
}

void TErrorPanel::SaveWithDialog() {
  // The enabled state is worked out again from the model first, because it serves as the test on
  // the next line.
  UpdateActions();
  if (!FSave->isEnabled())
    return;
  QFileDialog dialog(this, QStringLiteral("Save As"));
  dialog.setObjectName("SaveDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
  // A name typed without an extension gets one: "errors" is saved as "errors.txt".
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const std::string fileName = dialog.selectedFiles().front().toStdString();
  if (!SaveToFile(fileName))
    foundation::gui::ShowError("Cannot write " + fileName);
}

void TErrorPanel::CopySelection() {
  if (FView->selectedItems().isEmpty())
    return;
  QApplication::clipboard()->setText(QString::fromStdString(FModel.CopyText(SelectedRows())));
}

void TErrorPanel::ClearAll() {
  if (!FModel.CanSave())
    return;
  FModel.Clear(std::string(), 3, false); // both sides
  Refresh();
}

void TErrorPanel::GoToRow(int32_t row) {
  // Also stops the -1 that indexOfTopLevelItem gives for an item it does not find.
  if (row < 0 || row >= FModel.RowCount())
    return;
  model::GoToDiagnostic(FModel.Entry(row));
}

QWidget *TErrorPanel::GetMainControl() { return FView; }

void TErrorPanel::Refresh() {
  // Deletes the tree's items and with them the selection, so no item pointer may be kept across a
  // refresh.
  FView->clear();
  for (int32_t row = 0; row < FModel.RowCount(); ++row) {
    QStringList texts;
    for (const std::string &cell : FModel.Cells(row))
      texts << QString::fromStdString(cell);
    FView->addTopLevelItem(new QTreeWidgetItem(texts));
  }
  // Errors come before warnings, so row 0 is an error here. With warnings only, nothing is
  // selected.
  if (FModel.ErrorCount() > 0 && FView->selectedItems().isEmpty())
    FView->setCurrentItem(FView->topLevelItem(0));
  SetCaption(FModel.Caption());
  UpdateActions();
}

bool TErrorPanel::SaveToFile(const std::string &fileName) const {
  // Only rtl::Exception turns into false; other exception types pass on to the caller.
  try {
    rtl::WriteFileBytes(fileName, FModel.SaveText());
    return true;
  } catch (const rtl::Exception &) {
    return false;
  }
}

// The cast also gives nullptr when the panel under that name is of another class.
TErrorPanel *FindErrorPanel() { return dynamic_cast<TErrorPanel *>(FindDockPanel("ErrorList")); }

} // namespace bravel::shell
