// The Errors panel's lists and its dock panel.
#include "shell/ErrorPanel.h"

#include <algorithm>

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::shell {

namespace model = compiler::model;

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
  if (FUpdates == 0 || --FUpdates > 0)
    return;
  DropStale(FErrors);
  DropStale(FWarnings);
}

void TErrorPanelModel::Clear(const std::string &name, uint8_t kinds, bool deferred) {
  if (!deferred)
    BeginUpdate();
  for (TList *list : {&FErrors, &FWarnings})
    for (size_t i = list->size(); i-- > 0;) {
      model::TBravelError &entry = *(*list)[i];
      const model::TCodeLocation &location = entry.Location();
      const bool hiddenWarning = !FShowWarnings && entry.IsWarning();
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

void TErrorPanelModel::SetShowWarnings(bool show) { FShowWarnings = show; }

int32_t TErrorPanelModel::RowCount() const {
  return ErrorCount() + (FShowWarnings ? WarningCount() : 0);
}

const model::TBravelError &TErrorPanelModel::Entry(int32_t row) const {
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

std::string TErrorPanelModel::SaveText() const {
  std::string text;
  for (const auto &entry : FErrors)
    text += entry->GetText() + "\n";
  if (FShowWarnings)
    for (const auto &entry : FWarnings)
      text += entry->GetText() + "\n";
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
  FView->setSortingEnabled(false);
  FView->setHeaderLabels({"Description", "Source", "Target", "Line", "Column"});
  FView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FView->header()->setStretchLastSection(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
}

QWidget *TErrorPanel::GetMainControl() { return FView; }

void TErrorPanel::Refresh() {
  FView->clear();
  for (int32_t row = 0; row < FModel.RowCount(); ++row) {
    QStringList texts;
    for (const std::string &cell : FModel.Cells(row))
      texts << QString::fromStdString(cell);
    FView->addTopLevelItem(new QTreeWidgetItem(texts));
  }
  if (FModel.ErrorCount() > 0 && FView->selectedItems().isEmpty())
    FView->setCurrentItem(FView->topLevelItem(0));
  SetCaption(FModel.Caption());
}

bool TErrorPanel::SaveToFile(const std::string &fileName) const {
  try {
    rtl::WriteFileBytes(fileName, FModel.SaveText());
    return true;
  } catch (const rtl::Exception &) {
    return false;
  }
}

TErrorPanel *FindErrorPanel() { return dynamic_cast<TErrorPanel *>(FindDockPanel("ErrorList")); }

} // namespace bravel::shell
