// The Errors panel: the compiler's errors and warnings, sorted and without
// duplicates, kept steady while a recompiled unit's entries are reported
// again. TErrorPanelModel holds the lists without a window; TErrorPanel is
// the dock panel "ErrorList" that shows them. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/model/Diagnostics.h"
#include "shell/DockPanels.h"

class QAction;
class QTreeWidget;

namespace bravel::shell {

class TErrorPanelModel {
public:
  // Takes the entry; an entry equal to a listed one (kind, source, line,
  // column and message, the texts without case) is dropped and the listed
  // one is no longer stale. False for a duplicate.
  bool Insert(std::unique_ptr<compiler::model::TBravelError> diagnostic);
  // Every entry but terminations, between a hold and its release.
  void AddDiagnostics(std::vector<std::unique_ptr<compiler::model::TBravelError>> diagnostics);
  // Nested holds; the last release drops the stale entries.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdates > 0; }
  // The entries of that source (empty: any) and kinds (bit 0 browser, bit 1
  // server); hidden warnings go whatever they are. Deferred: only marked
  // stale, so that what is reported again before the release stays.
  void Clear(const std::string &name, uint8_t kinds, bool deferred);

  void SetShowWarnings(bool show);
  bool ShowWarnings() const { return FShowWarnings; }
  int32_t ErrorCount() const { return int32_t(FErrors.size()); }
  int32_t WarningCount() const { return int32_t(FWarnings.size()); }
  // The errors, then (when shown) the warnings.
  int32_t RowCount() const;
  const compiler::model::TBravelError &Entry(int32_t row) const;
  // "Description", "Source", "Target", "Line", "Column".
  std::vector<std::string> Cells(int32_t row) const;
  // "Warnings (n)" with warnings only, else "Errors (>100)" past 99 errors,
  // else "Errors (n)".
  std::string Caption() const;
  // The "Save..." text: the full text of every error, then of every shown
  // warning, one a line.
  std::string SaveText() const;
  bool CanSave() const { return !FErrors.empty() || (FShowWarnings && !FWarnings.empty()); }
  // The "Copy" text: the full texts of those rows, one a line, without a
  // final line break.
  std::string CopyText(const std::vector<int32_t> &rows) const;

private:
  using TList = std::vector<std::unique_ptr<compiler::model::TBravelError>>;
  static void DropStale(TList &list);
  TList FErrors, FWarnings;
  int32_t FUpdates = 0;
  bool FShowWarnings = true;
};

class TErrorPanel : public TBRPanel {
public:
  explicit TErrorPanel(QWidget *owner);

  QWidget *GetMainControl() override;
  TErrorPanelModel &Model() { return FModel; }
  // Shows the model's rows and caption.
  void Refresh();
  // Writes the "Save..." text; false when the file cannot be written.
  bool SaveToFile(const std::string &fileName) const;
  QTreeWidget *View() const { return FView; }

  // The popup menu's commands: "Save..." asks for a text file, "Copy" puts
  // the selected rows on the clipboard, "Clear" empties both lists. Each
  // does nothing while it is disabled.
  void SaveWithDialog();
  void CopySelection();
  void ClearAll();
  // Takes the user to the source of the row (double click, Enter).
  void GoToRow(int32_t row);
  std::vector<int32_t> SelectedRows() const;
  // Enables the popup menu's actions for the current rows and selection.
  void UpdateActions();
  QAction *SaveAction() const { return FSave; }
  QAction *CopyAction() const { return FCopy; }
  QAction *ClearAction() const { return FClear; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TErrorPanelModel FModel;
  QTreeWidget *FView;
  QAction *FSave, *FCopy, *FClear;
};

// The panel of the main window; nullptr before the dock panels are made.
TErrorPanel *FindErrorPanel();

} // namespace bravel::shell
