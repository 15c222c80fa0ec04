// The project-wide search and the search results panel.
#include "shell/GlobalSearch.h"

#include "database/Database.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/Charsets.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ItemEditor.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "editor/gui/Memo.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/Messages.h"
#include "shell/StatusbarManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>

namespace bravel::shell {

namespace {

// Finds text throughout the open project and lists the matches in a dock panel. FindInProject
// clears the panel, then TProjectSearch feeds it from open editors, stored items and loose module
// files; each text goes through SearchSourceText, whose results become rows by AddResult, and
// Finish makes the list visible again. A row's index in the tree is also its index in FResults,
// which painting, opening and shifting rely on. Lines and columns are kept zero-based and raised
// by one for display. The marks below travel inside LineText around the match.
constexpr const char BoldOn[] = "\\b ";
constexpr const char BoldOff[] = "\\b0 ";

// Characters (UTF-8 sequences) in bytes [from, to) of text.
int CharacterCount(const std::string &text, size_t from, size_t to) {
  int count = 0;
  // Continuation bytes of a UTF-8 sequence have the top bits 10 and are skipped, so a two-byte
  // letter counts once.
  for (size_t i = from; i < to && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      ++count;
  return count;
}

std::string WithoutBoldMarks(std::string text) {
  // After an erase the search resumes at the same offset, where the following text has moved up.
  for (const std::string mark : {BoldOn, BoldOff})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.erase(at, mark.size());
  return text;
}

std::string FolderOf(const std::string &sourceName) {
  const size_t slash = sourceName.find_last_of("/\\");
  // A bare name gives an empty folder, and SearchResultLine then prints no path before the source.
  return slash == std::string::npos ? std::string() : sourceName.substr(0, slash);
}

} // namespace

std::vector<TSearchResult> SearchSourceText(const editor::TTextSearch &search, const std::string &text,
                                            const std::string &sourceName, int side) {
  std::vector<TSearchResult> results;
  int line = 0;
  // The line count moves on from the previous match instead of starting over for each one, which
  // needs FindAll to deliver its matches in ascending order.
  size_t lineStart = 0; // of the line holding the current match
  for (const editor::TTextMatch &match : search.FindAll(text, 0, text.size())) {
    // Stops at the last line break before the match. With the text "ab\ncd\nef" and a match at
    // byte 6, lineStart goes 0, 3, 6 and line ends at 2.
    for (size_t next = text.find('\n', lineStart); next != std::string::npos && next < match.Start;
         next = text.find('\n', lineStart)) {
      lineStart = next + 1;
      ++line;
    }
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos)
      lineEnd = text.size();
    // Takes the carriage return of a CR LF ending off the line, so that it reaches neither the
    // list nor copied text.
    if (lineEnd > lineStart && text[lineEnd - 1] == '\r')
      --lineEnd;
    // A match running over several lines is cut at the end of its first line, since a row shows
    // one line.
    const size_t matchEnd = std::min(match.Start + match.Length, lineEnd);
    TSearchResult result;
    result.SourceName = sourceName;
    result.Side = side;
    result.Line = line;
    // Columns count characters while Match.Start counts bytes: in "é = foo" the match "foo" starts
    // at byte 5 but at column 4, because the first letter takes two bytes.
    result.StartColumn = CharacterCount(text, lineStart, match.Start);
    result.EndColumn = result.StartColumn + CharacterCount(text, match.Start, matchEnd);
    result.LineText = text.substr(lineStart, match.Start - lineStart) + BoldOn +
                      text.substr(match.Start, matchEnd - match.Start) + BoldOff +
                      text.substr(matchEnd, lineEnd - matchEnd);
    results.push_back(std::move(result));
  }
  return results;
}

TSearchResultRow SearchResultRow(const TSearchResult &result) {
  TSearchResultRow row;
  row.SourceLine = WithoutBoldMarks(result.LineText);
  row.Source = foundation::ExtractBaseName(result.SourceName);
  row.Path = FolderOf(result.SourceName);
  // Side 1 is the server code; any other value shows as browser code.
  row.Target = result.Side == 1 ? "Server" : "Browser";
  row.Line = std::to_string(result.Line + 1);
  row.Column = std::to_string(result.StartColumn + 1);
  return row;
}

std::string SearchResultLine(const TSearchResult &result) {
  const TSearchResultRow row = SearchResultRow(result);
  const std::string path = row.Path.empty() ? std::string() : row.Path + "/";
  return path + row.Source + "(" + row.Target + " " + row.Line + "," + row.Column + "): " + row.SourceLine;
}

// --- The panel ----------------------------------------------------------

namespace {

// The "Source Line" cell: the line with its match in bold, from the bold
// switches of the result's LineText.
class TBoldMatchDelegate : public QStyledItemDelegate {
public:
  TBoldMatchDelegate(TSearchResultPanel &panel, QObject *parent) : QStyledItemDelegate(parent), FPanel(panel) {}
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The style draws the cell with its text removed, which keeps the selection and background;
    // the line is then drawn on top as rich text.
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    if (index.row() < 0 || index.row() >= FPanel.Count())
      return;
    QTextDocument document;
    document.setDefaultFont(option.font);
    document.setDocumentMargin(0);
    document.setHtml(SearchResultHtml(FPanel.Result(index.row()).LineText));
    painter->save();
    // Keeps a long line from running into the neighbouring columns; restore() lifts the clip and
    // the offset again for the next cell.
    painter->setClipRect(option.rect);
    // One pixel lower than the cell's text would be.
    painter->translate(option.rect.left() + 2, option.rect.top() + 1);
    document.drawContents(painter);
    painter->restore();
  }

private:
  TSearchResultPanel &FPanel;
};

} // namespace

// Turns the bold marks into HTML bold tags and escapes the remaining characters, so that source
// code containing angle brackets shows as written. Spaces become non-breaking ones, because HTML
// would otherwise collapse indentation.
QString SearchResultHtml(const std::string &lineText) {
  QString html;
  const QString text = QString::fromStdString(lineText);
  for (qsizetype i = 0; i < text.size();) {
    if (text.mid(i, 4) == QLatin1String("\\b0 ")) {
      html += QLatin1String("</b>");
      i += 4;
    } else if (text.mid(i, 3) == QLatin1String("\\b ")) {
      html += QLatin1String("<b>");
      i += 3;
    } else {
      html += text.at(i) == QLatin1Char(' ') ? QStringLiteral("&nbsp;") : text.mid(i, 1).toHtmlEscaped();
      ++i;
    }
  }
  return html;
}

// Finds the item behind a result, opens its editor where needed and puts the cursor on the match.
// Returns false as soon as a step yields nothing, which covers a missing project, item, editor or
// code view.
bool OpenSearchResult(const TSearchResult &result) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  if (!open)
    return false;
  project::TBRProjectItem *item = open->FindItem(result.SourceName, true);
  // The project's own code is listed under its name with "Vapp" added, as SearchOpenItem does, so
  // it is recognised here and not among the items.
  if (!item && rtl::SameText(result.SourceName, open->GetProgramName() + "Vapp"))
    item = open;
  // Results from loose files carry a full path and may belong to no project item; the manager
  // opens such a file by that name.
  if (!item)
    item = manager->OpenFile(result.SourceName);
  if (!item)
    return false;
  if (!item->Editor)
    item->Open(false, 0);
  if (!item->Editor)
    return false;
  item->Editor->ShowFrame(result.Side == 1 ? "Code" : "BrowserCode", false);
  auto *frame = dynamic_cast<TModuleDesignerFrame *>(item->GetCodeFrame(result.Side == 1));
  editor::gui::TBRMemo *memo = frame ? frame->GetMemo() : nullptr;
  if (!memo)
    return false;
  // The editor counts lines and columns from zero like the result, so no conversion is needed.
  memo->setCursorPosition(result.Line, result.StartColumn);
  // Unfolds the line if it lies inside a folded block.
  memo->ensureLineVisible(result.Line);
  memo->setFocus();
  return true;
}

namespace {

// The code view whose editor is memo, among the open items.
TModuleDesignerFrame *CodeFrameOfMemo(const editor::gui::TBRMemo *memo) {
  // Compares the memo with the server and browser views of the project's items, the project itself
  // and the miscellaneous files. Returns nullptr when none of them owns it.
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    return nullptr;
  std::vector<project::TBRProjectItem *> items;
  if (manager->Project) {
    manager->Project->CollectItems(items);
    // The project has code views of its own, so it is added to the collected items explicitly.
    items.push_back(manager->Project);
  }
  if (project::TBRProject *misc = manager->MiscProject())
    misc->CollectItems(items);
  for (project::TBRProjectItem *item : items)
    for (const bool server : {true, false})
      if (auto *frame = dynamic_cast<TModuleDesignerFrame *>(item->GetCodeFrame(server)))
        if (frame->GetMemo() == memo)
          return frame;
  return nullptr;
}

// Lines inserted into or deleted from a code view move the search rows
// of its source that lie below the change. Watches every code editor as
// it is made ready to show.
class TSearchLineFollower : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Qt sends Polish to a widget before it is first shown, which lets a filter on the application
    // meet code editors without their creators knowing of the panel. The filter returns false
    // throughout, so the event goes on to the widget.
    if (event->type() != QEvent::Polish)
      return false;
    auto *memo = dynamic_cast<editor::gui::TBRMemo *>(watched);
    // The property marks an editor already connected; a second connection would shift the rows
    // twice for one edit.
    if (!memo || memo->property("bravelSearchFollower").toBool())
      return false;
    memo->setProperty("bravelSearchFollower", true);
    // The memo is also the context object, so the connection ends when the memo is destroyed.
    connect(memo, &QsciScintillaBase::SCN_MODIFIED, memo,
            [memo](int position, int type, const char *, int, int linesAdded, int, int, int, int, int) {
              // Text inserted (1) or deleted (2) that changes the line count.
              if (linesAdded == 0 || !(type & 0x3))
                return;
              // The panel is looked up at each change instead of being captured, and an empty list
              // skips the walk over the project's items.
              TSearchResultPanel *panel = SearchResultPanel();
              TModuleDesignerFrame *frame = panel && panel->Count() > 0 ? CodeFrameOfMemo(memo) : nullptr;
              if (!frame)
                return;
              int line = 0, column = 0;
              memo->lineIndexFromPosition(position, &line, &column);
              // A change inside a line leaves that line's own rows alone.
              panel->ShiftLines(frame->Item().GetName(), column > 0 ? line + 1 : line, linesAdded);
            });
    return false;
  }
};

// Lines added to or deleted from any code view shift the panel's rows of
// its source (installed once, by the panel).
void InstallSearchLineFollower() {
  static TSearchLineFollower *follower = nullptr;
  if (follower || !qApp)
    return;
  follower = new TSearchLineFollower();
  // The application owns the follower, which therefore outlives the panel that installed it.
  follower->setParent(qApp);
  qApp->installEventFilter(follower);
}

} // namespace

TSearchResultPanel::TSearchResultPanel(QWidget *owner)
    : TBRPanel(owner, 7, 2, 13, dpBottom, "Search Result", "SearchResult") {
  SearchResultListView = new QTreeWidget(this);
  SearchResultListView->setObjectName("SearchResultListView");
  SearchResultListView->setRootIsDecorated(false);
  SearchResultListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  SearchResultListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SearchResultListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting and clickable headers stay off because a row's position must match the index of its
  // result in FResults.
  SearchResultListView->setSortingEnabled(false);
  SearchResultListView->setHeaderLabels({"", "Source Line", "Source", "Path", "Target", "Line", "Column"});
  QHeaderView *header = SearchResultListView->header();
  header->setSectionsClickable(false);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  // Zero marks the "Source Line" column, which stretches over the remaining space and gets no
  // fixed width.
  const int widths[] = {25, 0, 120, 160, 60, 60, 60};
  for (int column = 0; column < 7; ++column)
    if (widths[column])
      SearchResultListView->setColumnWidth(column, widths[column]);
  SearchResultListView->setItemDelegateForColumn(1, new TBoldMatchDelegate(*this, SearchResultListView));
  // A double click, or Enter without modifiers, opens the row's place.
  connect(SearchResultListView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row, int) {
    const int index = SearchResultListView->indexOfTopLevelItem(row);
    if (index >= 0)
      OpenSearchResult(Result(index));
  });
  SearchResultListView->installEventFilter(this);
  // Editors polished after this point are followed, so the panel has to exist before the code
  // editors are first shown.
  InstallSearchLineFollower();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SearchResultListView);

  const TListCommands commands = AddListCommands(
      *SearchResultListView, [this] { SaveWithDialog(); }, [this] { CopySelection(); }, [this] { ClearAll(); },
      [this] { UpdateActions(); });
  // UpdateActions dereferences these three, so they must be set before it is called below.
  FSave = commands.Save;
  FCopy = commands.Copy;
  FClear = commands.Clear;
  connect(SearchResultListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  UpdateActions();
}

void TSearchResultPanel::UpdateActions() {
  FSave->setEnabled(Count() > 0);
  FClear->setEnabled(Count() > 0);
  FCopy->setEnabled(!SearchResultListView->selectedItems().isEmpty());
}

void TSearchResultPanel::SaveWithDialog() {
  // Brings the states up to date first, so that the check below does not rest on an earlier list
  // and an empty list opens no dialog.
  UpdateActions();
  if (!FSave->isEnabled())
    return;
  QFileDialog dialog(this, QStringLiteral("Save As"));
  dialog.setObjectName("SaveDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
  // Appended when the typed name has no suffix: "hits" is saved as "hits.txt".
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const std::string fileName = dialog.selectedFiles().front().toStdString();
  if (!SaveToFile(fileName))
    foundation::gui::ShowError("Cannot write " + fileName);
}

// Writes all rows, selected or not. An rtl::Exception becomes false, which SaveWithDialog reports
// to the user; other exceptions pass through.
bool TSearchResultPanel::SaveToFile(const std::string &fileName) const {
  try {
    rtl::WriteFileBytes(fileName, AllText());
    return true;
  } catch (const rtl::Exception &) {
    return false;
  }
}

void TSearchResultPanel::CopySelection() {
  const std::string text = SelectedText();
  // With nothing selected the clipboard keeps what it holds.
  if (!text.empty())
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void TSearchResultPanel::ClearAll() {
  Clear();
  // Clear leaves painting switched off for a search that ends in Finish. No Finish follows here,
  // so it is switched on again, or the list would stay frozen.
  SearchResultListView->setUpdatesEnabled(true);
  SetCaption(messages::SearchCaptionHead + std::to_string(Count()) + messages::SearchCaptionTail);
  UpdateActions();
}

bool TSearchResultPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == SearchResultListView && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      // Without a current item the index is -1 and nothing opens, yet the key still counts as
      // handled.
      const int index = SearchResultListView->indexOfTopLevelItem(SearchResultListView->currentItem());
      if (index >= 0)
        OpenSearchResult(Result(index));
      return true;
    }
    // Taken before the tree sees it, whose own copy would put the current cell on the clipboard
    // and not the selected rows.
    if (key->matches(QKeySequence::Copy)) {
      CopySelection();
      return true;
    }
  }
  return TBRPanel::eventFilter(watched, event);
}

QWidget *TSearchResultPanel::GetMainControl() { return SearchResultListView; }

// Fills one row from its result, which must already be in FResults along with the tree item.
// Column 0 has no heading and stays blank, so the texts start at column 1 in the order of the
// header labels.
void TSearchResultPanel::SetRowTexts(int row) {
  const TSearchResultRow texts = SearchResultRow(FResults[size_t(row)]);
  QTreeWidgetItem *item = SearchResultListView->topLevelItem(row);
  int column = 1;
  for (const std::string *text : {&texts.SourceLine, &texts.Source, &texts.Path, &texts.Target, &texts.Line,
                                  &texts.Column})
    item->setText(column++, QString::fromStdString(*text));
}

// Empties the tree and the results together to keep their indexes in step. Painting stays off
// until Finish or ClearAll, so every caller has to reach one of them.
void TSearchResultPanel::Clear() {
  SearchResultListView->setUpdatesEnabled(false);
  SearchResultListView->clear();
  FResults.clear();
}

void TSearchResultPanel::Finish(bool show) {
  // AddResult leaves the newest row current, so the list is taken back to its first result; an
  // empty list has none to select.
  if (QTreeWidgetItem *first = SearchResultListView->topLevelItem(0))
    SearchResultListView->setCurrentItem(first);
  SearchResultListView->setUpdatesEnabled(true);
  SetCaption(messages::SearchCaptionHead + std::to_string(Count()) + messages::SearchCaptionTail);
  SearchResultListView->viewport()->update();
  UpdateActions();
  if (show) {
    ShowPanel();
    ActivateControl();
  }
}

void TSearchResultPanel::AddResult(TSearchResult result) {
  // The result goes in before its row is filled, because SetRowTexts reads it from FResults at
  // Count() - 1.
  FResults.push_back(std::move(result));
  auto *item = new QTreeWidgetItem(SearchResultListView);
  SetRowTexts(Count() - 1);
  SearchResultListView->setCurrentItem(item);
}

void TSearchResultPanel::ShiftLines(const std::string &sourceName, int fromLine, int delta) {
  // Every row follows, however many the list holds.
  if (delta == 0)
    return;
  for (int row = 0; row < Count(); ++row) {
    TSearchResult &result = FResults[size_t(row)];
    if (result.Line >= fromLine && rtl::SameText(result.SourceName, sourceName)) {
      result.Line += delta;
      SetRowTexts(row);
    }
  }
}

std::string TSearchResultPanel::SelectedText() const {
  std::string text;
  // Walks the rows from the top, so the text comes out in list order whatever order the rows were
  // selected in. Line breaks stand between rows, without one at the end.
  for (int row = 0; row < Count(); ++row) {
    if (!SearchResultListView->topLevelItem(row)->isSelected())
      continue;
    if (!text.empty())
      text += "\n";
    text += SearchResultLine(FResults[size_t(row)]);
  }
  return text;
}

std::string TSearchResultPanel::AllText() const {
  std::string text;
  // Unlike SelectedText, every row ends in a line break, as suits a text file.
  for (const TSearchResult &result : FResults)
    text += SearchResultLine(result) + "\n";
  return text;
}

// Gives nullptr when no such panel is registered or when it is of another class, so callers check
// before use.
TSearchResultPanel *SearchResultPanel() {
  return dynamic_cast<TSearchResultPanel *>(FindDockPanel("SearchResult"));
}

// --- The search ---------------------------------------------------------

namespace {

// One run over the project: the prepared search, the panel, the cancel.
class TProjectSearch {
public:
  // Keeps references to the search and the panel, so both must outlive the run.
  TProjectSearch(const editor::TTextSearch &search, TSearchResultPanel &panel) : FSearch(search), FPanel(panel) {}

  // False once the user cancelled.
  bool GoOn() const { return !foundation::gui::IsWaitWindowCancelled(); }

  void SearchText(const std::string &text, const std::string &sourceName, int side) {
    if (text.empty())
      return;
    // The status bar names the source being searched, when there is a status bar.
    if (TStatusbarManager *status = StatusbarManager())
      status->SetPanelText(3, sourceName);
    for (TSearchResult &result : SearchSourceText(FSearch, text, sourceName, side))
      FPanel.AddResult(std::move(result));
  }

  // An open item's server code, then its browser code, from its editor's
  // "Code" and "BrowserCode" views.
  void SearchOpenItem(project::TBRProjectItem &item, bool isProject) {
    // OpenSearchResult expects the same "Vapp" ending for the project's code; change both
    // together.
    const std::string name = item.GetName() + (isProject ? "Vapp" : "");
    // The text comes from the editor's views, so edits not yet saved are searched as well. A view
    // that is not found is skipped.
    for (const auto &[frameName, side] : {std::pair{"Code", 1}, std::pair{"BrowserCode", 0}})
      if (project::TItemEditorFrame *frame = item.Editor->FindFrame(frameName))
        SearchText(frame->Text(), name, side);
  }

  // An item that is not open: the same from its stored record.
  void SearchStoredItem(project::TBRProjectItem &item) {
    // An item without a project or store has no record to read and adds no results.
    if (!item.Project || !item.Project->Store())
      return;
    const std::string name = foundation::ExtractBaseName(item.GetStorageKey());
    const std::string charset = item.GetCharset();
    for (const auto &[index, side] : {std::pair{database::sdServerCode, 1}, std::pair{database::sdBrowserCode, 0}}) {
      foundation::TBRMemoryStream stream;
      item.SaveSourceToStream(&stream, index);
      // The stored bytes are converted from the item's charset before the search, since matches
      // and columns are worked out on decoded text.
      SearchText(foundation::CharsetToWide(stream.Bytes(), charset), name, side);
    }
  }

  // The module files of a folder, by name.
  void SearchFolder(const std::string &folder, const std::string &extension, const std::string &charset,
                    project::TProjectManager &manager) {
    // With an error code a missing or unreadable folder, such as a stale search path entry, yields
    // no files instead of an exception that would end the search.
    std::error_code error;
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file(error) && rtl::SameText(entry.path().extension().string(), "." + extension))
        files.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the same order of results in each run.
    std::sort(files.begin(), files.end());
    if (files.empty())
      return;
    // Loose files are read as the miscellaneous-files project reads them.
    database::TDatabase *looseStore = manager.GetMiscProject().Store();
    for (const std::string &file : files) {
      // Checked before every file, so a cancel takes effect within a large folder too.
      if (!GoOn())
        return;
      for (const auto &[index, side] :
           {std::pair{database::sdServerCode, 1}, std::pair{database::sdBrowserCode, 0}}) {
        foundation::TBRMemoryStream stream;
        database::TStorageRecord::ReadItemFileStream(stream, file, index, looseStore, charset);
        // The full path serves as the source name, from which the row takes its folder and by
        // which OpenSearchResult can open the file.
        SearchText(foundation::CharsetToWide(stream.Bytes(), charset), file, side);
      }
    }
  }

private:
  const editor::TTextSearch &FSearch;
  TSearchResultPanel &FPanel;
};

// The folders of a search path ("a;b;..."), made absolute against the
// project folder, each once.
void AddPathFolders(const std::string &path, const std::string &projectFolder, std::vector<std::string> &folders) {
  // For the project folder /p/app, the path "lib;..\shared\" adds /p/app/lib and /p/shared. Empty
  // pieces are skipped.
  size_t start = 0;
  // At the last piece end is path.size(), so start becomes one more than that and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos)
      end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty())
      continue;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::filesystem::path absolute(folder);
    if (absolute.is_relative())
      absolute = std::filesystem::path(projectFolder) / absolute;
    // Resolves the dots by text alone, without touching the disk, so different spellings of a
    // folder compare equal below.
    folder = absolute.lexically_normal().string();
    // Trailing slashes would defeat the comparison; the length check keeps the root "/" itself.
    while (folder.size() > 1 && folder.back() == '/')
      folder.pop_back();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
}

} // namespace

void FindInProject(const editor::TEditorSearchSettings &settings) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  TSearchResultPanel *panel = SearchResultPanel();
  if (!project || !panel)
    return;
  std::unique_ptr<editor::TTextSearch> search;
  try {
    // Prepared before the panel is cleared, so settings that cannot be searched for are reported
    // and the previous results remain.
    search = std::make_unique<editor::TTextSearch>(settings);
  } catch (const editor::ESearchError &e) {
    foundation::ReportError(e.Message());
    return;
  }
  panel->Clear();
  // The result is handed back to HideWaitWindow on both ways out.
  const bool shown = foundation::gui::ShowWaitWindow(messages::SearchInProgress, false, true);
  try {
    TProjectSearch run(*search, *panel);
    std::vector<project::TBRProjectItem *> items;
    project->CollectItems(items);
    // Open items come first with their editor text, then the project's own code, then the closed
    // items from storage. After a cancel the remaining ones are passed over and the rows found so
    // far stay.
    for (project::TBRProjectItem *item : items)
      if (item->Editor && run.GoOn())
        run.SearchOpenItem(*item, false);
    if (project->Editor && run.GoOn())
      run.SearchOpenItem(*project, true);
    for (project::TBRProjectItem *item : items)
      if (!item->Editor && run.GoOn())
        run.SearchStoredItem(*item);
    std::string extension;
    foundation::ItemKindExtension(5, extension);
    std::string projectFolder = project->Files().ProjectFolder();
    std::vector<std::string> folders;
    // The project folder goes through the same function as the search paths, so a path that names
    // it again does not search it twice.
    AddPathFolders(projectFolder, projectFolder, folders);
    AddPathFolders(project->GetServerSearchPath(), projectFolder, folders);
    AddPathFolders(project->GetBrowserSearchPath(), projectFolder, folders);
    for (const std::string &folder : folders) {
      if (!run.GoOn())
        break;
      run.SearchFolder(folder, extension, project->GetCharset(), *manager);
    }
  } catch (...) {
    // A failure still closes the wait window and calls Finish, which turns the list's painting
    // back on, before the exception goes on to the caller.
    foundation::gui::HideWaitWindow(shown, true);
    panel->Finish(true);
    throw;
  }
  foundation::gui::HideWaitWindow(shown, true);
  panel->Finish(true);
}

// Runs the search with the editor's current search settings.
void RunGlobalSearch() { FindInProject(editor::EditorSearchSettings()); }

} // namespace bravel::shell
