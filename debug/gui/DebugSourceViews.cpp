// The views of the generated code a session runs: the server's Pascal
// ("Debug Source") and the browser's scripts ("Debug Scripts"), each a
// read-only document tab made on first use.
#include "debug/gui/DebugPanels.h"

#include "debug/DebugTypes.h"
#include "debug/Debugger.h"
#include "debug/SourceDomains.h"
#include "editor/HighlightParser.h"
#include "editor/gui/Memo.h"
#include "shell/DebugCommands.h"
#include "shell/DocumentTabs.h"
#include "shell/MainForm.h"

#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <fstream>
#include <memory>
#include <sstream>

namespace bravel::debug::gui {
namespace {

// One view: the generated file it shows and its execution mark.
class TdbgSourceViewForm : public shell::TDocumentForm {
public:
  TdbgSourceViewForm(QWidget *owner, const char *caption, uint8_t kind, const char *viewAction, int image)
      : TDocumentForm(owner), FKind(kind), FViewAction(viewAction), FImage(image) {
    setObjectName(kind == dkQKPascal ? "IntermediateSourceViewForm" : "ScriptViewForm");
    setWindowTitle(QString::fromUtf8(caption));
    SetCloseAction(shell::caDiscard);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(this);
    holder->setObjectName("CodeMemoHolderPanel");
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    // Both lambdas are evaluated when the source asks, so the file lambda reports whatever Load
    // stored last and the source needs no update when another file is loaded.
    FSource = new editor::gui::TBRMemoSource(this, [kind] { return kind; }, [this] { return FFile; });
    FMemo = new editor::gui::TBRMemo(holder);
    FMemo->setObjectName("DebugSourceMemo");
    FMemo->SetSource(FSource);
    FMemo->setReadOnly(true);
    // Highlighted as the code views highlight: Object Pascal, JavaScript.
    FSource->SetHighlightParser(std::shared_ptr<const editor::THighlightParser>(editor::CreateHighlightParser(
        kind == dkQKPascal ? editor::THighlightLanguage::Delphi : editor::THighlightLanguage::JavaScript)));
    inner->addWidget(FMemo);
    layout->addWidget(holder);
  }

  int ImageIndex() override { return FImage; }
  // The code editor's commands (Switch to Source among them).
  std::string CommandModule() override { return "Module"; }
  std::string ViewActionID() override { return FViewAction; }
  QWidget *GetMainControlToFocus() override { return FMemo; }
  uint8_t Kind() const { return FKind; }
  const std::string &File() const { return FFile; }

  // Loads the file when it is another one; false when it cannot be read.
  bool Load(const std::string &file) {
    if (file == FFile)
      return true;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
      return false;
    std::ostringstream text;
    text << stream.rdbuf();
    // Reached only once the stream has opened, so a file that cannot be read leaves the former
    // text, path and mark as they were.
    FFile = file;
    // The remembered line number belonged to the replaced text. With -1 the next Show has no old
    // mark to take off, because ClearMark ignores negative lines.
    FMark = -1;
    FMemo->setReadOnly(false);
    FSource->SetText(text.str());
    FMemo->setReadOnly(true);
    return true;
  }

  // Lines count from 0: with 10 lines, 0 to 9 are accepted and anything else is ignored, leaving
  // caret and marks alone. Each accepted line gets the caret, but only slExecutionPoint moves the
  // lasting mark and only slHighlight adds the temporary style.
  void Show(int32_t line, int mode) {
    if (line < 0 || line >= FSource->LineCount())
      return;
    if (mode == slExecutionPoint) {
      ClearMark(FMark);
      FSource->SetLineMark(line, editor::gui::MarkExecutionPoint, true);
      FSource->SetLineStyle(line, editor::gui::LineStyleExecutionPoint, true);
      FMark = line;
    } else if (mode == slHighlight) {
      FSource->SetTemporaryLineStyle(line, editor::gui::LineStyleSearchMatch);
    }
    FMemo->GotoPosition(line, 0, true);
  }

  // Takes both the margin mark and the line style off, as Show sets them as a pair. FMark is
  // forgotten only when it names this very line, so clearing some other line does not lose track
  // of the current mark.
  void ClearMark(int32_t line) {
    if (line < 0 || line >= FSource->LineCount())
      return;
    FSource->SetLineMark(line, editor::gui::MarkExecutionPoint, false);
    FSource->SetLineStyle(line, editor::gui::LineStyleExecutionPoint, false);
    if (line == FMark)
      FMark = -1;
  }

  int32_t CaretLine() const {
    int line = 0, column = 0;
    FMemo->getCursorPosition(&line, &column);
    return line;
  }

private:
  uint8_t FKind;
  std::string FViewAction;
  int FImage;
  // Path of the loaded text; empty until the first successful Load, which CaretPosition takes to
  // mean that there is nothing to report.
  std::string FFile;
  // Line, from 0, that carries the execution mark, or -1 when there is none.
  int32_t FMark = -1;
  editor::gui::TBRMemoSource *FSource;
  editor::gui::TBRMemo *FMemo;
};

// Indexed directly by kind, so both kinds need values below 2. The main window owns the forms;
// QPointer turns null when one is destroyed, and ViewOf can then make a new one instead of using a
// dangling pointer.
QPointer<TdbgSourceViewForm> GViews[2];

// With make false this is a pure lookup that may return nullptr, which callers must check. The
// test of the kind comes first because it also guards the array index: dkNone or any other kind
// gets nullptr, even with make true.
TdbgSourceViewForm *ViewOf(uint8_t kind, bool make) {
  if (kind != dkQKPascal && kind != dkScript)
    return nullptr;
  QPointer<TdbgSourceViewForm> &view = GViews[kind];
  if (!view && make) {
    view = kind == dkQKPascal
               ? new TdbgSourceViewForm(shell::TMainForm::Instance(), "Debug Source", kind, "ACT_ViewIntermediateSource", 46)
               : new TdbgSourceViewForm(shell::TMainForm::Instance(), "Debug Scripts", kind, "ACT_ViewJavaScriptSource", 47);
    // A child widget that was hidden explicitly stays hidden when its parent is shown, so a newly
    // made view does not appear until ShowLine opens its tab.
    view->hide();
  }
  return view;
}

class TViews : public shell::TGeneratedSourceViews {
public:
  // Passing activate as make means that only an activating call creates the view. A view that
  // already exists is loaded and positioned even without activate, but its tab is not opened and
  // the focus stays where it is. The result tells whether the file could be read; a line out of
  // range still gives true.
  bool ShowLine(uint8_t kind, const std::string &file, int32_t line, int mode, bool activate) override {
    TdbgSourceViewForm *view = ViewOf(kind, activate);
    if (!view) {
      // Nothing is opened for a stop the user does not look at; the file
      // is there to be shown later.
      std::ifstream stream(file, std::ios::binary);
      return bool(stream);
    }
    if (!view->Load(file))
      return false;
    view->Show(line, mode);
    // The panel of the generated documents selects the one shown.
    TDebugger *debugger = DebuggerIfMade();
    // Each link may be absent: no debugger made yet, no domain for the kind, or a file the domain
    // does not list. The panel's selection is then left alone, while the view still shows the
    // line.
    TDbgSourceDomain *domain = debugger ? debugger->Sources().GetDomain(kind) : nullptr;
    TDbgSourceDocument *document = domain ? domain->FindDocument(file) : nullptr;
    if (auto *panel = dynamic_cast<TSourcePanelForm *>(shell::FindDockPanel(kind == dkQKPascal ? "DbgIMC" : "DbgScripts"));
        panel && document)
      panel->SelectByName(document->DisplayName(), false);
    // Opened last, when the text and caret are already in place. The focus goes to the memo rather
    // than to the form, so the keyboard works in the text at once.
    if (activate) {
      view->OpenTab();
      view->GetMainControlToFocus()->setFocus();
    }
    return true;
  }
  // The file must match because the view holds one file at a time: once another is loaded, the
  // same line number would point into unrelated text. It never creates a view.
  void ClearMark(uint8_t kind, const std::string &file, int32_t line) override {
    if (TdbgSourceViewForm *view = ViewOf(kind, false); view && view->File() == file)
      view->ClearMark(line);
  }
  // An open tab may be covered by another, so visibility is tested as well. Pascal is tried first
  // and wins if both views are visible.
  uint8_t ActiveKind() override {
    for (uint8_t kind : {dkQKPascal, dkScript})
      if (TdbgSourceViewForm *view = ViewOf(kind, false); view && view->IsOpen() && view->isVisible())
        return kind;
    return dkNone;
  }
  // On false, file and line are left untouched. The line counts from 0, unlike the one in
  // DebugSourceViewRows.
  bool CaretPosition(uint8_t kind, std::string &file, int32_t &line) override {
    TdbgSourceViewForm *view = ViewOf(kind, false);
    if (!view || view->File().empty())
      return false;
    file = view->File();
    line = view->CaretLine();
    return true;
  }
};

TViews GSourceViews;

} // namespace

// ---- The trees of the generated documents ----

TSourcePanelForm::TSourcePanelForm(uint8_t kind, int order, int group, int image, int site, const std::string &caption,
                                   const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name), FKind(kind) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FTree = new QTreeWidget(this);
  FTree->setObjectName("SourceTree");
  FTree->setHeaderHidden(true);
  layout->addWidget(FTree);
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node, int) { Open(node); });
  // Filled at once, since the domain may have got its documents before this panel existed and the
  // listener only reports later changes.
  Rebuild();
}

QWidget *TSourcePanelForm::GetMainControl() { return FTree; }

// Starts from an empty tree every time, so the current node is lost and a missing debugger or
// domain leaves the panel empty. With a main document M and units A and B, M becomes the root with
// A and B below it; without a main document all of them are top-level nodes.
void TSourcePanelForm::Rebuild() {
  FTree->clear();
  TDebugger *debugger = DebuggerIfMade();
  const TDbgSourceDomain *domain = debugger ? debugger->Sources().GetDomain(FKind) : nullptr;
  if (!domain)
    return;
  auto nodeOf = [](const TDbgSourceDocument &document) {
    auto *node = new QTreeWidgetItem({QString::fromStdString(document.DisplayName())});
    // The node shows the display name but keeps the document's name in UserRole, which is what
    // Open passes on as the file name.
    node->setData(0, Qt::UserRole, QString::fromStdString(document.Name()));
    return node;
  };
  QTreeWidgetItem *root = nullptr;
  const TDbgSourceDocument *main = nullptr;
  if (FKind == dkScript) {
    // This root is only a heading. It gets no UserRole data, so Open reads an empty name from it
    // and does nothing on a double click.
    root = new QTreeWidgetItem({QStringLiteral("Browser Scripts")});
  } else if (const auto *server = dynamic_cast<const TQKDbgDomain *>(domain); server && server->MainDocument()) {
    main = server->MainDocument();
    root = nodeOf(*main);
  }
  if (root)
    FTree->addTopLevelItem(root);
  for (int i = 0; i < domain->DocumentCount(); ++i) {
    const TDbgSourceDocument &document = domain->Document(i);
    // The main document is already the root; comparing addresses keeps it from being listed a
    // second time as its own child. For scripts main stays nullptr and nothing is skipped.
    if (&document == main)
      continue;
    if (root)
      root->addChild(nodeOf(document));
    else
      FTree->addTopLevelItem(nodeOf(document));
  }
  // Expanding works only on an item that already belongs to a tree, so this has to follow
  // addTopLevelItem.
  if (root)
    root->setExpanded(true);
}

// Goes through the debugger's sources instead of calling the view directly. The slGoTo mode asks
// for the position without setting an execution mark.
void TSourcePanelForm::Open(QTreeWidgetItem *node) {
  TDebugger *debugger = DebuggerIfMade();
  if (!node || !debugger)
    return;
  const std::string name = node->data(0, Qt::UserRole).toString().toStdString();
  if (name.empty())
    return;
  TDebugTextCoord coord;
  coord.Kind = FKind;
  coord.FileName = name;
  coord.Line = 0;
  coord.Exact = 1;
  debugger->Sources().ShowSourceLine(coord, slGoTo, false, true);
}

bool TSourcePanelForm::SelectByName(const std::string &name, bool open) {
  QTreeWidgetItemIterator it(FTree);
  for (; *it; ++it)
    if (QString::compare((*it)->text(0), QString::fromStdString(name), Qt::CaseInsensitive) == 0)
      break;
  // The iterator stands on the match if the loop broke off, and yields nullptr if it ran past the
  // last node.
  QTreeWidgetItem *node = *it;
  if (!node)
    return false;
  // A node that is already current is not set again unless it is to be opened. The blocker lives
  // only in this block, so the tree's signals work again before Open runs.
  if (node != FTree->currentItem() || open) {
    const QSignalBlocker quiet(FTree);
    FTree->setCurrentItem(node);
  }
  if (open)
    Open(node);
  return true;
}

std::vector<std::string> TSourcePanelForm::Rows() const {
  std::vector<std::string> rows;
  // Rebuild makes trees of at most two levels, so having a parent is enough to decide on the
  // single indent.
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    rows.push_back(std::string((*it)->parent() ? "  " : "") + (*it)->text(0).toStdString() +
                   ((*it) == FTree->currentItem() ? " *" : ""));
  return rows;
}

namespace {

// The panel of a domain lists its documents again.
class TSourcePanelsListener final : public TDocumentListListener {
public:
  // Only the panel of the changed kind is rebuilt. When that panel does not exist, the cast yields
  // nullptr and nothing happens; the constructor fills it if it is made later.
  void DocumentListChanged(uint8_t kind) override {
    if (auto *panel = dynamic_cast<TSourcePanelForm *>(shell::FindDockPanel(kind == dkQKPascal ? "DbgIMC" : "DbgScripts")))
      panel->Rebuild();
  }
};

TSourcePanelsListener GPanelsListener;

} // namespace

foundation::TStartupStep DebugSourcePanelsStep() {
  return {"DebugSourcePanels",
          [] {
            for (const char *panel : {"DbgScripts", "DbgIMC"})
              shell::SetStandardPanelFactory(panel, [](int order, int group, int image, int site,
                                                       const std::string &caption,
                                                       const std::string &name) -> shell::TBRPanel * {
                // One factory serves both panels, so the kind is worked out from the name it is
                // called with.
                return new TSourcePanelForm(name == "DbgIMC" ? dkQKPascal : dkScript, order, group, image, site,
                                            caption, name);
              });
            foundation::RegisterService<TDocumentListListener>(&GPanelsListener);
          },
          [] {
            foundation::UnregisterService<TDocumentListListener>(&GPanelsListener);
            for (const char *panel : {"DbgScripts", "DbgIMC"})
              shell::SetStandardPanelFactory(panel, {});
          },
          {}};
}

static void InstallDebugSourceViews() { foundation::RegisterService<shell::TGeneratedSourceViews>(&GSourceViews); }

// The views themselves belong to the main window.
static void UninstallDebugSourceViews() { foundation::UnregisterService<shell::TGeneratedSourceViews>(); }

std::vector<std::string> DebugSourceViewRows(uint8_t kind) {
  TdbgSourceViewForm *view = ViewOf(kind, false);
  if (!view || !view->IsOpen())
    return {};
  // The caret line is turned from counting from 0 to counting from 1, so a caret on the first line
  // gives "1".
  return {view->windowTitle().toStdString(), view->File(), std::to_string(view->CaretLine() + 1)};
}

foundation::TStartupStep DebugSourceViewsStep() { return {"DebugSourceViews", InstallDebugSourceViews, UninstallDebugSourceViews, {}}; }

} // namespace bravel::debug::gui
