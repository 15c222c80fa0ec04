// The project-wide search: every match of the code editor's search settings
// in the project's code, open or stored, and in the module files of its
// folders, listed in the dockable "SearchResult" panel.
#pragma once

#include "editor/TextSearch.h"
#include "shell/DockPanels.h"

#include <QString>

#include <string>
#include <vector>

class QTreeWidget;

class QAction;

namespace bravel::shell {

// One match. Side: 1 server, 0 browser. Line and columns are 0-based, in
// characters; the end column stays on the match's first line. LineText is
// the line with the bold switches "\b " before the match and "\b0 " after it.
struct TSearchResult {
  std::string SourceName;
  int Side = 1;
  int Line = 0;
  int StartColumn = 0;
  int EndColumn = 0;
  std::string LineText;
};

// Every match of a prepared search in one text, from its start forwards,
// the next search starting behind each match.
std::vector<TSearchResult> SearchSourceText(const editor::TTextSearch &search, const std::string &text,
                                            const std::string &sourceName, int side);

// The texts of a result's row: "Source Line" (bold switches removed),
// "Source" (the base name: no folder, nothing from the first dot on),
// "Path" (the folder), "Target" ("Server" or "Browser"), "Line" and
// "Column" (1-based).
struct TSearchResultRow {
  std::string SourceLine, Source, Path, Target, Line, Column;
};
TSearchResultRow SearchResultRow(const TSearchResult &result);
// A row as the Copy and "Save..." actions write it:
// path/source(target line,column): source line.
std::string SearchResultLine(const TSearchResult &result);

// The line as rich text: the bold switches "\\b " and "\\b0 " become bold
// marks, the rest is escaped.
QString SearchResultHtml(const std::string &lineText);
// Opens the result's item (or file) in its code view, the caret on the
// match; false when there is nothing to open.
bool OpenSearchResult(const TSearchResult &result);

// The "SearchResult" panel. Each row owns its result. Main thread only.
class TSearchResultPanel : public TBRPanel {
public:
  explicit TSearchResultPanel(QWidget *owner);

  QWidget *GetMainControl() override;

  // Frees every result and row and leaves the list in update mode.
  void Clear();
  // Selects the first row, ends the update, sets the caption to
  // "Search (" + count + ")" and, with show, brings the list forward.
  void Finish(bool show);
  // Appends a row, which becomes the selected row.
  void AddResult(TSearchResult result);
  // Lines inserted (delta > 0) or deleted in a source: the rows of that
  // source (ignoring case) at or below fromLine move by delta, however
  // many rows the list holds.
  void ShiftLines(const std::string &sourceName, int fromLine, int delta);

  int Count() const { return int(FResults.size()); }
  const TSearchResult &Result(int row) const { return FResults[size_t(row)]; }
  // The Copy action's text: the selected rows, one a line, without a final
  // line break.
  std::string SelectedText() const;
  // The "Save..." action's text: every row, one a line.
  std::string AllText() const;

  // The list's popup commands: "Save..." asks for a file and writes
  // AllText, "Copy" (also Ctrl+C) puts SelectedText on the clipboard,
  // "Clear" empties the list. Each is enabled only when it has rows to act on.
  QAction *SaveAction() const { return FSave; }
  QAction *CopyAction() const { return FCopy; }
  QAction *ClearAction() const { return FClear; }
  // Writes AllText into the file; false when it cannot be written.
  bool SaveToFile(const std::string &fileName) const;

  QTreeWidget *SearchResultListView;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void SetRowTexts(int row);
  void UpdateActions();
  void SaveWithDialog();
  void CopySelection();
  void ClearAll();

  QAction *FSave = nullptr;
  QAction *FCopy = nullptr;
  QAction *FClear = nullptr;

  std::vector<TSearchResult> FResults;
};

// The panel of the main window's docking; nullptr without one.
TSearchResultPanel *SearchResultPanel();

// Runs the search of the settings over the open project into the panel:
// nothing without an open project or panel. An invalid regular expression is
// reported and nothing is searched. A cancel on the wait window keeps the
// rows found so far.
void FindInProject(const editor::TEditorSearchSettings &settings);
// FindInProject with the editor-wide search settings.
void RunGlobalSearch();

} // namespace bravel::shell
