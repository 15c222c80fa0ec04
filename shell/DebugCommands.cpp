// The debugger's commands on the code views, the "Evaluate" and "Threads"
// dialogs and the watch list.
#include "shell/DebugCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "debug/BreakPoints.h"
#include "debug/DbgEngine.h"
#include "debug/DebugTypes.h"
#include "debug/Debugger.h"
#include "debug/Messages.h"
#include "debug/MonitorTexts.h"
#include "debug/SourceDomains.h"
#include "debug/Watches.h"
#include "platform/rtl/Format.h"
#include "editor/gui/Memo.h"
#include "foundation/BRUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemEditor.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "shell/DockPanels.h"
#include "shell/ItemEditorForm.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectCommands.h"

namespace bravel::shell {

namespace {

// ---- the code views' breakpoint marks

std::vector<editor::gui::TBRMemoSource *> &BreakpointSources() {
  // The list holds plain pointers and owns nothing. A source has to be taken out with
  // UnregisterBreakpointSource before it is destroyed, because MarkBreakpoint dereferences
  // whatever is still in here.
  static std::vector<editor::gui::TBRMemoSource *> sources;
  return sources;
}

// The breakpoint's line in the source's own domain and file; -1 when it
// lies elsewhere.
int LineIn(const debug::TBRBreakPoint &breakPoint, editor::gui::TBRMemoSource &source,
           const debug::TCrossRefTables &tables) {
  // Values from dkNone upwards are no debug domain, so a source that carries one has no place for
  // breakpoints and gets -1 before any coordinate is worked out.
  const uint8_t kind = source.GetDebugDomain();
  if (kind >= debug::dkNone)
    return -1;
  debug::TDebugTextCoord coord;
  // The breakpoint is asked for its position in the source's own domain, not simply for the
  // position it was set at; the cross reference tables are passed along for that. The file name
  // then has to match as well, since one domain covers many files.
  if (!breakPoint.GetCoord(kind, coord, tables) || !foundation::IsSameText(coord.FileName, source.GetFileName()))
    return -1;
  return coord.Line;
}

// Brings the marks of one breakpoint up to date in the registered sources. Sources for which
// LineIn gives -1 are passed over, so the caller need not know which view shows the breakpoint, or
// whether one does.
void MarkBreakpoint(const debug::TBRBreakPoint &breakPoint, bool on, const debug::TCrossRefTables &tables) {
  for (editor::gui::TBRMemoSource *source : BreakpointSources()) {
    const int line = LineIn(breakPoint, *source, tables);
    if (line < 0)
      continue;
    if (on)
      source->AddBreakpointAt(line, breakPoint.Enabled(), breakPoint.Temporary());
    else
      source->RemoveBreakpointAt(line);
  }
}

// The list's listener, subscribed by MarkedBreakPoints. It only translates list changes into marks
// and never changes the list itself, so it can run in the middle of an Add, Remove or Update.
void BreakpointChanged(void *, debug::TBRBreakPoint &breakPoint, const debug::TBRBreakPoint *newValues,
                       debug::TBreakPointChange change) {
  const debug::TCrossRefTables &tables = debug::Debugger().BreakPoints().CrossRefTables();
  switch (change) {
  case debug::bcAdded:
    MarkBreakpoint(breakPoint, true, tables);
    break;
  case debug::bcRemoved:
    MarkBreakpoint(breakPoint, false, tables);
    break;
  case debug::bcChanged:
    // The breakpoint still holds its old values.
    MarkBreakpoint(breakPoint, false, tables);
    if (newValues)
      MarkBreakpoint(*newValues, true, tables);
    break;
  }
}

// The debugger's list with the marks following it.
debug::TBRBreakPointList &MarkedBreakPoints() {
  debug::TBRBreakPointList &list = debug::Debugger().BreakPoints();
  // The subscription is made on the way to the list. Code that adds, removes or updates
  // breakpoints therefore has to come through this function: a change made before the first call
  // would not reach the marks.
  list.Subscribe(BreakpointChanged, nullptr);
  return list;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }

} // namespace

// ---- positions at the caret

bool SourceCoordinateAtCursor(debug::TDebugTextCoord &coord) {
  // Lines are passed on as the editor counts them, from 0; only the dialogs and the row texts add
  // 1. On false the coordinate may already be filled in part, because the empty file name is found
  // out last, so callers must not use it then.
  editor::gui::TBRMemo *memo = ActiveCodeMemo();
  editor::gui::TBRMemoSource *source = memo ? memo->GetSource() : nullptr;
  if (!source || source->GetDebugDomain() >= debug::dkNone)
    return false;
  int line = 0, column = 0;
  memo->getCursorPosition(&line, &column);
  coord.Kind = source->GetDebugDomain();
  coord.FileName = source->GetFileName();
  coord.Line = line;
  coord.Exact = 1;
  return !coord.FileName.empty();
}

// A selection is taken exactly as it stands; only without one is the expression around the caret
// looked up.
std::string ExpressionAtCursor() {
  editor::gui::TBRMemo *memo = ActiveCodeMemo();
  if (!memo)
    return {};
  if (memo->hasSelectedText())
    return memo->selectedText().toStdString();
  int line = 0, column = 0;
  memo->getCursorPosition(&line, &column);
  int startColumn = -1, startLine = -1;
  std::string text;
  // The expression's columns count from 1.
  memo->GetExpressionAt(line, column + 1, startColumn, startLine, text);
  // A caret just behind a word is still meant for that word. With "Count" at the start of a line
  // and the caret after the "t", column is 5: the first call asks for position 6 and may find
  // nothing, this one asks for position 5, the "t".
  if (text.empty() && column > 0)
    memo->GetExpressionAt(line, column, startColumn, startLine, text);
  return text;
}

// ---- breakpoints

bool ToggleBreakpointAt(const debug::TDebugTextCoord &coord) {
  // The result tells the new state: true when a breakpoint now exists at the position, false when
  // the one found there was removed. The reference in found is dead after Remove.
  debug::TBRBreakPointList &list = MarkedBreakPoints();
  if (debug::TBRBreakPoint *found = list.FindAt(coord)) {
    list.Remove(*found);
    return false;
  }
  auto breakPoint = std::make_unique<debug::TBRBreakPoint>();
  breakPoint->SetCoord(coord);
  list.Add(std::move(breakPoint));
  return true;
}

void DeleteAllBreakpoints() {
  // Goes from the end and removes one at a time through the list, so that the listener gets its
  // turn to clear the mark of each breakpoint. Count is read again on every round.
  debug::TBRBreakPointList &list = MarkedBreakPoints();
  while (list.Count() > 0)
    list.Remove(list.Items(list.Count() - 1));
}

bool RunToPosition(const debug::TDebugTextCoord &coord) {
  if (!debug::IsDebugging())
    return false;
  // The temporary breakpoint has to be in the list before Continue, or the program could run past
  // the position. Without a session nothing is added, so no temporary breakpoint is left behind
  // for a later run.
  auto breakPoint = std::make_unique<debug::TBRBreakPoint>();
  breakPoint->SetCoord(coord);
  breakPoint->SetTemporary(true);
  MarkedBreakPoints().Add(std::move(breakPoint));
  debug::Debugger().Continue();
  return true;
}

void RegisterBreakpointSource(editor::gui::TBRMemoSource &source) {
  // Sources are told apart by address and entered once, so registering again does no harm.
  // Registering sets no marks for breakpoints that already exist; ApplyBreakpointMarks does that.
  auto &sources = BreakpointSources();
  if (std::find(sources.begin(), sources.end(), &source) == sources.end())
    sources.push_back(&source);
}

void UnregisterBreakpointSource(editor::gui::TBRMemoSource &source) { std::erase(BreakpointSources(), &source); }

void ApplyBreakpointMarks(editor::gui::TBRMemoSource &source) {
  // DebuggerIfMade is used so that merely showing a source does not create a debugger. Without one
  // there are no breakpoints to mark.
  debug::TDebugger *debugger = debug::DebuggerIfMade();
  if (!debugger)
    return;
  debug::TBRBreakPointList &list = MarkedBreakPoints();
  // This only adds marks and clears none, so it suits a source whose text has just been loaded.
  // Later changes arrive through BreakpointChanged, provided the source is registered.
  for (int i = 0; i < list.Count(); ++i) {
    const debug::TBRBreakPoint &breakPoint = list.Items(i);
    if (const int line = LineIn(breakPoint, source, list.CrossRefTables()); line >= 0)
      source.AddBreakpointAt(line, breakPoint.Enabled(), breakPoint.Temporary());
  }
}

// Carries a click in the margin over to the debugger's list. The memo is sender and context of the
// connection at once, so the connection ends with it and the captured reference cannot outlive it.
void FollowGutterBreakpoints(editor::gui::TBRMemo &memo) {
  // After the control's own handler, which has toggled the marks.
  QObject::connect(&memo, &QsciScintilla::marginClicked, &memo,
                   [&memo](int, int line, Qt::KeyboardModifiers state) {
                     // The source is read at each click instead of being captured, so a memo that
                     // was given another source since the connection was made still reports the
                     // right file.
                     editor::gui::TBRMemoSource *source = memo.GetSource();
                     // The click is judged by the same function, GutterActionFor, from button and
                     // modifier keys, so clicks that stand for another gutter action leave the
                     // breakpoint list alone.
                     if (!source || !debug::DebuggerIfMade() ||
                         editor::gui::GutterActionFor(editor::gui::ShiftAndButton(Qt::LeftButton, state)) !=
                             editor::gui::TGutterAction::ToggleBreakpoint)
                       return;
                     debug::TDebugTextCoord coord;
                     coord.Kind = source->GetDebugDomain();
                     coord.FileName = source->GetFileName();
                     coord.Line = line;
                     coord.Exact = 1;
                     if (coord.Kind < debug::dkNone && !coord.FileName.empty())
                       ToggleBreakpointAt(coord);
                   });
}

// ---- the source views

namespace {

// The code view's editor source of an item's side, opened when asked;
// nullptr when the item or that view is missing.
editor::gui::TBRMemoSource *CodeSourceOf(const std::string &itemName, const std::string &frameName, bool open,
                                         TModuleDesignerFrame **shownFrame = nullptr) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->Project : nullptr;
  project::TBRProjectItem *item = project ? project->FindItem(itemName, true) : nullptr;
  if (!item)
    return nullptr;
  // The frames belong to the item's editor, so that has to exist before FindFrame can be asked.
  // Opening may still leave no editor, which is why the pointer is tested again below.
  if (open && !item->Editor)
    item->Open(false, 0);
  if (!item->Editor)
    return nullptr;
  auto *frame = dynamic_cast<TModuleDesignerFrame *>(item->Editor->FindFrame(frameName));
  if (!frame)
    return nullptr;
  // With open false nothing is opened and no tab changes: callers that only clear or read marks
  // get nullptr for an item that is not open.
  if (open) {
    item->Open(false, 0); // brings its tab to the front
    ShowItemFrame(frameName);
  }
  // Written only on the way to success; on the earlier returns the caller's variable keeps its
  // value, so it should start as nullptr.
  if (shownFrame)
    *shownFrame = frame;
  editor::gui::TBRMemo *memo = frame->GetMemo();
  return memo ? memo->GetSource() : nullptr;
}

// Looked up on every use and possibly nullptr, since the generated views register themselves as a
// service elsewhere. Callers test the result before they go through it.
TGeneratedSourceViews *GGeneratedViews() { return foundation::FindService<TGeneratedSourceViews>(); }

// The two generated domains each belong to one side of the project: dkQKPascal to dkBravelSvr and
// dkScript to dkBravelBwr. SwitchSource relies on this pairing in both directions.
bool IsGeneratedKind(uint8_t kind) { return kind == debug::dkQKPascal || kind == debug::dkScript; }

// The debugger's way to the screen. Documents of generated kinds go to the generated views
// service, those of the two project domains to the code view of the item with the document's name.
// The object keeps no state: execution marks live in the editor sources, so whoever shows an
// execution point must later call ClearExecutionMark with the same document and line.
class TCodeSourceViews : public debug::TSourceViews {
public:
  bool ShowDocumentLine(debug::TDbgSourceDocument &document, int32_t line, int mode, bool keepSelection,
                        bool activate) override {
    (void)keepSelection;
    // Generated text belongs to no project item, so it must not reach CodeSourceOf, which looks
    // for an item by name. Without the service the answer is false, the same as for a line that
    // cannot be shown.
    if (IsGeneratedKind(document.Kind()))
      return GGeneratedViews() && GGeneratedViews()->ShowLine(document.Kind(), document.Name(), line, mode, activate);
    if (document.Kind() != debug::dkBravelSvr && document.Kind() != debug::dkBravelBwr)
      return false;
    TModuleDesignerFrame *frame = nullptr;
    editor::gui::TBRMemoSource *source =
        CodeSourceOf(document.Name(), document.Domain().GetFrameName(), true, &frame);
    // The debugger's line comes from a build while the text may have been edited since, so it is
    // checked against the present number of lines. Lines count from 0: a text of 10 lines accepts
    // 0 to 9.
    if (!source || !frame || line < 0 || line >= source->LineCount())
      return false;
    // An execution point gets a lasting mark and line style, a highlight only a temporary style.
    // Any other mode, such as slGoTo, leaves the text unmarked and just moves the caret.
    if (mode == debug::slExecutionPoint) {
      source->SetLineMark(line, editor::gui::MarkExecutionPoint, true);
      source->SetLineStyle(line, editor::gui::LineStyleExecutionPoint, true);
    } else if (mode == debug::slHighlight) {
      source->SetTemporaryLineStyle(line, editor::gui::LineStyleSearchMatch);
    }
    if (editor::gui::TBRMemo *memo = frame->GetMemo()) {
      memo->GotoPosition(line, 0, true);
      if (activate)
        memo->setFocus();
    }
    if (activate)
      BringToFront();
    return true;
  }

  void ClearExecutionMark(debug::TDbgSourceDocument &document, int32_t line) override {
    if (IsGeneratedKind(document.Kind())) {
      if (GGeneratedViews())
        GGeneratedViews()->ClearMark(document.Kind(), document.Name(), line);
      return;
    }
    // Opening is not asked for here: clearing a mark must not bring tabs to the front, and a view
    // that is not open has no mark to lose.
    editor::gui::TBRMemoSource *source = CodeSourceOf(document.Name(), document.Domain().GetFrameName(), false);
    if (!source || line < 0 || line >= source->LineCount())
      return;
    // Mark and style are set as a pair in ShowDocumentLine and have to be cleared as a pair, or
    // the line would keep half of its execution look.
    source->SetLineMark(line, editor::gui::MarkExecutionPoint, false);
    source->SetLineStyle(line, editor::gui::LineStyleExecutionPoint, false);
  }

  bool IsKnownSource(uint8_t kind, const std::string &name) override {
    (void)kind;
    // The kind plays no part: any name that belongs to an item of the open project counts as
    // known, and without a project nothing does.
    project::TProjectManager *manager = project::ProjectManager();
    return manager && manager->Project && manager->Project->FindItem(name, true);
  }

  uint8_t ActiveDomain() override {
    // A generated view in front takes precedence over the code view, whose memo may still be the
    // active one behind it. dkNone from the service means that no generated view is in front.
    if (GGeneratedViews())
      if (const uint8_t kind = GGeneratedViews()->ActiveKind(); kind != debug::dkNone)
        return kind;
    editor::gui::TBRMemo *memo = ActiveCodeMemo();
    editor::gui::TBRMemoSource *source = memo ? memo->GetSource() : nullptr;
    return source ? source->GetDebugDomain() : uint8_t(debug::dkNone);
  }

  bool AutoSwitch() override { return debug::Debugger().Options().AutoSwitch; }

  void PostContinue() override {
    // Queued, so the call returns first and the program continues only once the event loop gets
    // its turn. The session may have ended by then, hence the test inside the function and not
    // before posting it.
    QMetaObject::invokeMethod(
        qApp, [] { if (debug::IsDebugging()) debug::Debugger().Continue(); }, Qt::QueuedConnection);
  }

  void BringToFront() override {
    if (QWidget *window = foundation::gui::MainForm()) {
      // Raising only changes the stacking order; activating asks for the keyboard focus too. The
      // window system may still refuse the second.
      window->raise();
      window->activateWindow();
    }
  }
};

// Registered by address as the debug::TSourceViews service. Being a static object it outlives the
// time between the start-up step's install and uninstall, and nobody has to delete it.
TCodeSourceViews GCodeSourceViews;

} // namespace

static void InstallCodeSourceViews() { foundation::RegisterService<debug::TSourceViews>(&GCodeSourceViews); }

bool GeneratedViewInFront() { return GGeneratedViews() && IsGeneratedKind(GGeneratedViews()->ActiveKind()); }

bool ViewGeneratedSource(uint8_t kind) {
  debug::TDebugger *debugger = debug::DebuggerIfMade();
  debug::TDbgSourceDomain *domain = debugger ? debugger->Sources().GetDomain(kind) : nullptr;
  if (!GGeneratedViews() || !domain || !IsGeneratedKind(kind) || !debug::IsDebugging())
    return false;
  // While the program stands at a line of this domain, that line is shown as the execution point.
  // Otherwise the first document is opened at its top with slGoTo, which sets no mark; a domain
  // without documents gives false.
  if (const debug::TDbgSourceDocument *current = domain->CurrentDocument(); current && domain->CurrentLine() >= 0)
    return GGeneratedViews()->ShowLine(kind, current->Name(), domain->CurrentLine(), debug::slExecutionPoint, true);
  return domain->DocumentCount() > 0 &&
         GGeneratedViews()->ShowLine(kind, domain->Document(0).Name(), 0, debug::slGoTo, true);
}

// The kind asked for decides the direction. A generated kind maps the code view's caret forward to
// the generated text; any other kind maps the caret of the generated view in front back to the
// project, and the side then follows from that view, not from the argument.
bool SwitchSource(uint8_t kind) {
  debug::TDebugger *debugger = debug::DebuggerIfMade();
  if (!GGeneratedViews() || !debugger || !debug::IsDebugging())
    return false;
  debug::TDebugSources &sources = debugger->Sources();
  if (IsGeneratedKind(kind)) {
    // From the code view's caret to the generated line of its side.
    debug::TDebugTextCoord coord;
    // The caret must stand in the side that the generated text was made from. Asking for dkScript
    // with the caret in a server source ends here with false, as there is nothing to map.
    const uint8_t side = kind == debug::dkQKPascal ? debug::dkBravelSvr : debug::dkBravelBwr;
    if (!SourceCoordinateAtCursor(coord) || coord.Kind != side)
      return false;
    int32_t line = 0;
    std::string file;
    if (!sources.ManagerOf(kind)->MapLine(coord.FileName, coord.Line, false, line, file) || file.empty())
      return false;
    // The map may name the file relative to the build folder while the view needs a full path. An
    // absolute name is left as it is, and without a project in the debugger the name goes on
    // unchanged.
    if (!std::filesystem::path(file).is_absolute() && debugger->Project())
      file = debugger->Project()->BuildFolder() + "/" + file;
    return GGeneratedViews()->ShowLine(kind, file, line, debug::slGoTo, true);
  }
  // Back from the generated view in front to the project's source.
  const uint8_t active = GGeneratedViews()->ActiveKind();
  std::string file;
  int32_t line = 0;
  // The answer starts from the caret of the generated view, so one has to be in front and able to
  // tell file and line.
  if (!IsGeneratedKind(active) || !GGeneratedViews()->CaretPosition(active, file, line))
    return false;
  int32_t sourceLine = 0;
  std::string item;
  // The browser's line maps name a script by its file name alone.
  const auto mapped = [&](const std::string &name) {
    return sources.ManagerOf(active)->MapLine(name, line, false, sourceLine, item) && !item.empty();
  };
  // The full name is tried first and the bare file name second: for "out/js/main.js" the second
  // attempt asks for "main.js". A successful attempt leaves the project's item and line in the
  // captured variables.
  if (!mapped(file) && !mapped(std::filesystem::path(file).filename().string()))
    return false;
  const uint8_t side = active == debug::dkQKPascal ? debug::dkBravelSvr : debug::dkBravelBwr;
  // The coordinate is built in the order kind, file name, line, exact, with the item's name as the
  // file name. Going through the debugger's sources, not straight to the view, keeps its domains
  // in charge of showing the line.
  return sources.ShowSourceLine({side, item, sourceLine, 1}, debug::slGoTo, false, true);
}

static void UninstallCodeSourceViews() { foundation::UnregisterService<debug::TSourceViews>(); }

std::vector<std::string> ExecutionPointRows() {
  std::vector<std::string> rows;
  debug::TDebugger *debugger = debug::DebuggerIfMade();
  if (!debugger)
    return rows;
  for (uint8_t kind : {debug::dkBravelSvr, debug::dkBravelBwr}) {
    const debug::TDbgSourceDomain *domain = debugger->Sources().GetDomain(kind);
    if (!domain)
      continue;
    for (int i = 0; i < domain->DocumentCount(); ++i) {
      const std::string &name = domain->Document(i).Name();
      editor::gui::TBRMemoSource *source = CodeSourceOf(name, domain->GetFrameName(), false);
      if (!source)
        continue;
      for (int line : source->LinesWithMark(editor::gui::MarkExecutionPoint))
        rows.push_back(name + ":" + std::to_string(line + 1));
    }
  }
  return rows;
}

// ---- "Add Breakpoint"

TAddBreakpointDialog::TAddBreakpointDialog(QWidget *parent, const debug::TDebugTextCoord &preset)
    : QDialog(parent), FKind(preset.Kind < debug::dkNone ? preset.Kind : uint8_t(debug::dkBravelSvr)) {
  setObjectName("AddBreakpointForm");
  setWindowTitle("Add Breakpoint");
  auto *form = new QFormLayout;
  FileNameEdit = new QLineEdit(Q(preset.FileName), this);
  FileNameEdit->setObjectName("FileNameEdit");
  LineEdit = new QLineEdit(preset.Line >= 0 ? QString::number(preset.Line + 1) : QString(), this);
  LineEdit->setObjectName("LineEdit");
  ConditionEdit = new QLineEdit(this);
  ConditionEdit->setObjectName("ConditionEdit");
  PassCountEdit = new QLineEdit("0", this);
  PassCountEdit->setObjectName("PassCountEdit");
  form->addRow("&File name:", FileNameEdit);
  form->addRow("&Line number:", LineEdit);
  form->addRow("&Condition:", ConditionEdit);
  form->addRow("&Pass count:", PassCountEdit);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // The dialog closes only when Apply took the input. With a missing file name or a bad line
  // number it stays open and keeps what was typed.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Apply())
      accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// File name and line are required and make the call fail; a pass count that is no number or is
// negative just becomes 0. The domain is not editable and comes from the preset, with the server
// side as the default.
bool TAddBreakpointDialog::Apply() {
  const std::string fileName = rtl::Trim(FileNameEdit->text().toStdString());
  bool lineOk = false, passOk = false;
  const int line = LineEdit->text().trimmed().toInt(&lineOk);
  int passCount = PassCountEdit->text().trimmed().toInt(&passOk);
  if (fileName.empty() || !lineOk || line < 1)
    return false;
  if (!passOk || passCount < 0)
    passCount = 0;
  debug::TDebugTextCoord coord;
  coord.Kind = FKind;
  coord.FileName = fileName;
  coord.Line = line - 1;
  coord.Exact = 1;
  debug::TBRBreakPointList &list = MarkedBreakPoints();
  debug::TBRBreakPoint values;
  values.SetCoord(coord);
  values.SetCondition(rtl::Trim(ConditionEdit->text().toStdString()));
  values.SetPassCount(passCount);
  // A breakpoint already at this position is updated, not doubled. The dialog has no field for the
  // enabled state, so it is copied over first; otherwise the state of the fresh values object
  // would replace a disabled one.
  if (debug::TBRBreakPoint *found = list.FindAt(coord)) {
    values.SetEnabled(found->Enabled());
    list.Update(*found, values);
    found->SetPassCount(passCount);
    return true;
  }
  auto breakPoint = std::make_unique<debug::TBRBreakPoint>();
  // Assign copies from the object it is called on into its argument, so here the dialog's values
  // go into the new breakpoint. The list takes ownership of that one, while values ends with this
  // function.
  values.Assign(*breakPoint);
  breakPoint->SetPassCount(passCount);
  list.Add(std::move(breakPoint));
  return true;
}

// ---- "Evaluate"

TEvaluator DebuggerEvaluator() {
  // The function captures nothing and asks for the debugger at each call, so it can be kept by a
  // dialog without tying it to one debugger object. The dialog itself knows only the two functions
  // and works with any other pair.
  return [](const std::string &expression, std::string &text) {
    return debug::Debugger().Evaluate(expression, text);
  };
}

TModifier DebuggerModifier() {
  return [](const std::string &expression, const std::string &value) {
    return debug::Debugger().Modify(expression, value);
  };
}

TEvaluateDialog::TEvaluateDialog(QWidget *parent, const std::string &expression, TEvaluator evaluate,
                                 TModifier modify)
    : QDialog(parent), FEvaluate(std::move(evaluate)), FModify(std::move(modify)) {
  setObjectName("EvaluateForm");
  setWindowTitle("Evaluate");
  ExpressionEdit = new QLineEdit(Q(expression), this);
  ExpressionEdit->setObjectName("ExpressionEdit");
  ResultLabel = new QLabel(this);
  ResultLabel->setObjectName("ResultLabel");
  ResultLabel->setWordWrap(true);
  ResultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Values come from the debugged program and may contain something like "<b>". A label left to
  // detect the format could render that as markup instead of showing the characters.
  ResultLabel->setTextFormat(Qt::PlainText);
  ResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ResultLabel->setFrameShape(QFrame::StyledPanel);
  ResultLabel->setMinimumHeight(80);
  NewValueEdit = new QLineEdit(this);
  NewValueEdit->setObjectName("NewValueEdit");
  EvaluateButton = new QPushButton("&Evaluate", this);
  EvaluateButton->setObjectName("EvaluateButton");
  // Makes Enter in the expression or new value field evaluate. It does not modify, so a value
  // changes only on a deliberate press of the Modify button.
  EvaluateButton->setDefault(true);
  ModifyButton = new QPushButton("&Modify", this);
  ModifyButton->setObjectName("ModifyButton");
  auto *closeButton = new QPushButton("&Close", this);
  closeButton->setObjectName("CloseButton");
  connect(EvaluateButton, &QPushButton::clicked, this, [this] { Evaluate(); });
  connect(ModifyButton, &QPushButton::clicked, this, [this] { Modify(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  auto *resultCaption = new QLabel("Result:", this);
  auto *form = new QFormLayout;
  form->addRow("E&xpression:", ExpressionEdit);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(EvaluateButton);
  buttons->addWidget(ModifyButton);
  buttons->addWidget(closeButton);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(resultCaption);
  layout->addWidget(ResultLabel, 1);
  auto *valueForm = new QFormLayout;
  valueForm->addRow("&New value:", NewValueEdit);
  layout->addLayout(valueForm);
  layout->addLayout(buttons);
  resize(420, 300);
  // An expression taken from the caret is evaluated at once. This comes last because Evaluate
  // reads the edit field and writes the label, which both have to exist.
  if (!rtl::Trim(expression).empty())
    Evaluate();
}

void TEvaluateDialog::Evaluate() {
  const std::string expression = rtl::Trim(ExpressionEdit->text().toStdString());
  // The text starts as "Error" and the evaluator's return value is not looked at: whatever text it
  // leaves, a message of its own included, is shown. An empty expression or a missing evaluator
  // leaves "Error" standing.
  std::string text = "Error";
  if (!expression.empty() && FEvaluate)
    FEvaluate(expression, text);
  ResultLabel->setText(Q(text));
}

void TEvaluateDialog::Modify() {
  const std::string expression = rtl::Trim(ExpressionEdit->text().toStdString());
  if (expression.empty())
    return;
  // The new value is passed on untrimmed, since blanks can matter in it, and it may be empty.
  // After a failure the result is replaced by "Error" and nothing is evaluated.
  if (!FModify || !FModify(expression, NewValueEdit->text().toStdString())) {
    ResultLabel->setText("Error");
    return;
  }
  // Reads the value back, so the label shows what the program now holds and not what was typed.
  Evaluate();
}

std::string TEvaluateDialog::Result() const { return ResultLabel->text().toStdString(); }

// ---- watches

bool TDebuggerWatchEvaluator::Idle() {
  // No session counts as idle too. The test for a session comes first, so that the run state is
  // asked for only while there is one; run states up to rsStopped count as not running.
  return !debug::IsDebugging() || debug::Debugger().GetRunState(false) <= debug::rsStopped;
}

bool TDebuggerWatchEvaluator::Evaluate(const std::string &expression, std::string &text) {
  return debug::IsDebugging() && debug::Debugger().Evaluate(expression, text);
}

bool TDebuggerWatchEvaluator::Inspect(const std::string &expression, std::string &text) {
  // Without a session the answer is false and text stays as the caller had it, as in Evaluate.
  return debug::IsDebugging() && debug::Debugger().Inspect(expression, text, 0);
}

bool WatchExpressionFromDialog(const std::string &expressionText, const std::string &digitsText, int radioFormat,
                               std::string &expression, std::string &error) {
  const std::string trimmed = rtl::Trim(expressionText);
  // The three failures or successes here are told by the return value: on false only error is
  // filled in and expression is left alone, so a caller can keep the old one.
  if (trimmed.empty()) {
    error = debug::msg::NoExpressionEntered;
    return false;
  }
  // A suffix typed into the expression wins over the radio group.
  debug::TWatchFormat format = debug::TakeWatchFormat(trimmed);
  // Only without a typed suffix do the radio group and the digits field count. With radioFormat 2
  // and digits " 3 " the format becomes wfFloat with 3 digits; with radioFormat 1 the digits field
  // is not even read.
  if (format.Format == debug::wfDefault) {
    format.Format = radioFormat == 1   ? debug::wfHexadecimal
                    : radioFormat == 2 ? debug::wfFloat
                                       : debug::wfDefault;
    format.Digits = 0;
    const std::string digits = rtl::Trim(digitsText);
    // An empty field and "0" both mean no given number of digits and keep the 0 set above.
    // Anything else has to be a whole number from 0 up: "x" or "-1" ends with the message and no
    // expression.
    if (format.Format == debug::wfFloat && !digits.empty() && digits != "0") {
      int32_t value = 0;
      if (!rtl::TryStrToInt(digits, value) || value < 0) {
        error = rtl::Format(debug::msg::NotAnInteger, digits);
        return false;
      }
      format.Digits = value;
    }
  }
  // Expression and format are joined into one text again, because a watch keeps its format inside
  // its expression. The constructor of TWatchPropertiesDialog takes the same text apart.
  expression = debug::WatchExpressionWithFormat(format);
  return true;
}

TWatchPropertiesDialog::TWatchPropertiesDialog(QWidget *parent, const std::string &expression, bool enabled)
    : QDialog(parent) {
  setObjectName("WatchItemPropForm");
  setWindowTitle("Watch Properties");
  // Static, so all dialogs of one program run share the list, newest entry first. It is not stored
  // anywhere and starts empty with the next run.
  static QStringList history;
  txtExpr = new QComboBox(this);
  txtExpr->setObjectName("txtExpr");
  txtExpr->setEditable(true);
  txtExpr->setInsertPolicy(QComboBox::NoInsert);
  txtExpr->addItems(history);
  txtDigits = new QLineEdit(this);
  txtDigits->setObjectName("txtDigits");
  auto *group = new QGroupBox(this);
  group->setObjectName("rgFormat");
  auto *groupLayout = new QVBoxLayout(group);
  const char *const names[] = {"rgFormatDefault", "rgFormatHexadecimal", "rgFormatFloat"};
  const char *const captions[] = {"Defau&lt", "He&xadecimal", "&Floating point"};
  for (int i = 0; i < 3; ++i) {
    FormatButtons[i] = new QRadioButton(captions[i], group);
    FormatButtons[i]->setObjectName(names[i]);
    groupLayout->addWidget(FormatButtons[i]);
    // Switching from one format to another fires this twice, for the button going off and for the
    // one coming on. FollowFormat only looks at the present state, so the extra run does no harm.
    connect(FormatButtons[i], &QRadioButton::toggled, this, [this] { FollowFormat(); });
  }
  chkEnabled = new QCheckBox("E&nabled:", this);
  chkEnabled->setObjectName("chkEnabled");
  auto *form = new QFormLayout;
  form->addRow("&Expression:", txtExpr);
  form->addRow("&Digits:", txtDigits);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The text enters the history before it has been checked; the check of digits and format
    // happens later in Result, after the dialog has closed.
    const QString text = txtExpr->currentText().trimmed();
    if (!text.isEmpty() && !history.contains(text))
      history.prepend(text);
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(chkEnabled);
  layout->addWidget(buttons);

  const debug::TWatchFormat format = debug::TakeWatchFormat(expression);
  txtExpr->setEditText(Q(format.Expression));
  // The digits are set before the button is chosen: for a format other than floating point
  // FollowFormat then clears the field again, while for floating point they stay.
  txtDigits->setText(QString::number(format.Digits));
  // The format value serves directly as an index, so the order of the buttons has to match the
  // values: wfDefault 0, wfHexadecimal 1, wfFloat 2. FollowFormat and WatchExpressionFromDialog
  // count on the same numbers.
  FormatButtons[format.Format]->setChecked(true);
  chkEnabled->setChecked(enabled);
  FollowFormat();
}

void TWatchPropertiesDialog::FollowFormat() {
  const bool floating = FormatButtons[2]->isChecked();
  txtDigits->setEnabled(floating);
  if (!floating)
    txtDigits->clear();
}

int TWatchPropertiesDialog::Format() const {
  for (int i = 0; i < 3; ++i)
    if (FormatButtons[i]->isChecked())
      return i;
  return 0;
}

bool TWatchPropertiesDialog::Result(std::string &expression, std::string &error) const {
  return WatchExpressionFromDialog(txtExpr->currentText().toStdString(), txtDigits->text().toStdString(), Format(),
                                   expression, error);
}

bool TWatchPropertiesDialog::EnabledChecked() const { return chkEnabled->isChecked(); }

namespace {

// The list owns the watches, and the rows of the tree keep plain pointers into it. After anything
// that adds or removes items ShowWatches has to run, before a row is used again.
debug::TDbgWatchItems GWatches;
TDebuggerWatchEvaluator GEvaluator;
// Set while RefreshWatches runs, so that a call made in the middle of evaluating returns at once
// instead of starting a second round over the same list.
bool GWatchesBusy = false;
// Tells whether the watches differ from those last loaded. Edits by the user set it and
// LoadWatches clears it; new values or expanded rows do not count as a change.
bool GWatchesChanged = false;
// True while the code itself fills the tree. The tree reports such changes with the same signals
// as the user's, and the handlers use this flag to tell them apart.
bool GShowing = false;

debug::TDbgWatchItem *ItemOf(QTreeWidgetItem *row) {
  // The pointer travels as an integer in the row's user data. A row that has not been filled yet
  // holds none, which reads as 0 and so gives nullptr.
  return row ? reinterpret_cast<debug::TDbgWatchItem *>(row->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void ShowWatches();

// Runs the properties dialog for the watch; true when it changed.
bool EditWatch(debug::TDbgWatchItem &item) {
  TWatchPropertiesDialog dialog(foundation::gui::MainForm(), item.Expression(), item.Enabled());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  std::string expression, error;
  // The input is checked only now, after the dialog has closed. A bad number of digits is reported
  // and the watch keeps both its old expression and its old enabled state.
  if (!dialog.Result(expression, error)) {
    foundation::gui::ShowInformation(error);
    return false;
  }
  item.SetExpression(expression, GEvaluator);
  item.SetEnabled(dialog.EnabledChecked(), GEvaluator);
  GWatchesChanged = true;
  return true;
}

// The panel's keys.
class TWatchKeys : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override;
};

QAction *WatchAction(const char *name) {
  // Looked up by name on each use, so no pointer can outlive the panel. The result is nullptr
  // while the panel or its actions do not exist.
  TBRPanel *panel = FindDockPanel("Watches");
  return panel ? panel->findChild<QAction *>(name) : nullptr;
}

void UpdateWatchActions(QTreeWidget &view) {
  debug::TDbgWatchItem *item = ItemOf(view.currentItem());
  // Rows below a watch show parts of its value and are no watches themselves, so they cannot be
  // deleted, edited or switched off on their own.
  const bool watch = item && item->IsWatch();
  const bool any = GWatches.Count() > 0;
  auto set = [](const char *name, bool enabled) {
    if (QAction *action = WatchAction(name))
      action->setEnabled(enabled);
  };
  set("Delete", watch);
  set("Properties", watch);
  set("ChangeEnabled", watch);
  set("DeleteAll", any);
  set("DisableAll", any);
  set("EnableAll", any);
  // setChecked does not raise triggered, so bringing the check mark in line with the current row
  // does not run the command that flips the watch.
  if (QAction *action = WatchAction("ChangeEnabled"))
    action->setChecked(watch && item->Enabled());
}

QTreeWidget *WatchView();

void AddWatchActions(TBRPanel &panel, QTreeWidget &view, QVBoxLayout &layout) {
  auto *bar = new QToolBar(&panel);
  bar->setObjectName("WatchesBar");
  layout.addWidget(bar);
  struct TEntry {
    const char *Name, *Caption, *Shortcut;
  };
  const TEntry entries[] = {{"AddSourceWatch", "&Add Watch", "Ctrl+A"}, {"Delete", "&Delete", "Ctrl+D"},
                            {"DeleteAll", "&Delete All", ""},           {"Properties", "&Properties", ""},
                            {"ChangeEnabled", "Enabled", ""},           {"DisableAll", "D&isable All", ""},
                            {"EnableAll", "&Enable All", ""}};
  std::vector<QAction *> actions;
  for (const TEntry &entry : entries) {
    auto *action = new QAction(entry.Caption, &panel);
    action->setObjectName(entry.Name);
    if (*entry.Shortcut) {
      action->setShortcut(QKeySequence(entry.Shortcut));
      // Limits the shortcut to the panel and its children. Ctrl+A would otherwise be taken away
      // from the editor, too.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    bar->addAction(action);
    // A shortcut with this context works through the widget the action was added to, so the
    // toolbar alone would not cover the tree.
    panel.addAction(action);
    actions.push_back(action);
  }
  WatchAction("ChangeEnabled")->setCheckable(true);
  QTreeWidget *tree = &view;
  QObject::connect(WatchAction("AddSourceWatch"), &QAction::triggered, tree, [tree] {
    // Adds an empty watch first and lets the user type its expression in the row. The row must
    // exist before it can be edited, so ShowWatches comes in between; its position equals the
    // watch's index because the top-level rows follow the list in order.
    debug::TDbgWatchItem &item = GWatches.Add(std::make_unique<debug::TDbgWatchItem>(), GEvaluator);
    GWatchesChanged = true;
    ShowWatches();
    QTreeWidgetItem *row = tree->topLevelItem(GWatches.IndexOf(&item));
    tree->setCurrentItem(row);
    tree->editItem(row, 0);
  });
  QObject::connect(WatchAction("Delete"), &QAction::triggered, tree, [tree] {
    debug::TDbgWatchItem *item = ItemOf(tree->currentItem());
    // Remove destroys the item the current row points at, so the rows are brought in line right
    // after it, before anything reads that pointer.
    if (item && item->IsWatch() && GWatches.Remove(item)) {
      GWatchesChanged = true;
      ShowWatches();
    }
  });
  QObject::connect(WatchAction("DeleteAll"), &QAction::triggered, tree, [] {
    GWatches.Clear();
    GWatchesChanged = true;
    ShowWatches();
  });
  QObject::connect(WatchAction("Properties"), &QAction::triggered, tree, [tree] {
    debug::TDbgWatchItem *item = ItemOf(tree->currentItem());
    if (item && item->IsWatch() && EditWatch(*item))
      ShowWatches();
  });
  QObject::connect(WatchAction("ChangeEnabled"), &QAction::triggered, tree, [tree] {
    if (debug::TDbgWatchItem *item = ItemOf(tree->currentItem()); item && item->IsWatch()) {
      item->SetEnabled(!item->Enabled(), GEvaluator);
      GWatchesChanged = true;
      ShowWatches();
    }
  });
  for (const bool enabled : {false, true})
    QObject::connect(WatchAction(enabled ? "EnableAll" : "DisableAll"), &QAction::triggered, tree, [enabled] {
      for (int i = 0; i < GWatches.Count(); ++i)
        GWatches.Items(i).SetEnabled(enabled, GEvaluator);
      GWatchesChanged = true;
      ShowWatches();
    });
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu offers the same actions as the toolbar, so their state is refreshed just before it
  // opens. The list of pointers is copied into the handler because the local vector ends with this
  // function.
  QObject::connect(tree, &QWidget::customContextMenuRequested, tree, [tree, actions](const QPoint &at) {
    UpdateWatchActions(*tree);
    QMenu menu(tree);
    menu.setObjectName("PopupMenu");
    for (QAction *action : actions)
      menu.addAction(action);
    menu.exec(tree->viewport()->mapToGlobal(at));
  });
}

// The watch tree inside the "Watches" panel, made on first use.
QTreeWidget *WatchView() {
  TBRPanel *panel = FindDockPanel("Watches");
  if (!panel)
    return nullptr;
  if (auto *view = panel->findChild<QTreeWidget *>("WatchTreeGrid"))
    return view;
  auto *layout = qobject_cast<QVBoxLayout *>(panel->layout());
  if (!layout && !panel->layout()) {
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  auto *view = new QTreeWidget(panel);
  view->setObjectName("WatchTreeGrid");
  view->setHeaderLabels({"Name", "Value", "Type"});
  view->setColumnWidth(0, 200);
  view->setColumnWidth(1, 200);
  view->header()->setStretchLastSection(true);
  // A double click is left out of the edit triggers because it opens the properties dialog
  // instead.
  view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // The bar is added ahead of the tree and so stands above it. The actions are then found through
  // the panel's name, which is why the panel must already be known to FindDockPanel.
  if (layout)
    AddWatchActions(*panel, *view, *layout);
  if (layout)
    layout->addWidget(view);
  view->installEventFilter(new TWatchKeys(view));
  // Expanding may give the item children it did not have before, so the rows are built again.
  // Without the GShowing test, the setExpanded call in ShowRows would lead back in here.
  QObject::connect(view, &QTreeWidget::itemExpanded, view, [](QTreeWidgetItem *row) {
    if (debug::TDbgWatchItem *item = ItemOf(row); item && !GShowing) {
      item->SetExpanded(true, GEvaluator);
      ShowWatches();
    }
  });
  // Collapsing only has to be remembered in the item; the tree has already hidden the rows.
  QObject::connect(view, &QTreeWidget::itemCollapsed, view, [](QTreeWidgetItem *row) {
    if (debug::TDbgWatchItem *item = ItemOf(row); item && !GShowing)
      item->SetExpanded(false, GEvaluator);
  });
  // This signal comes for every change of a row's text or data, not just for typing. Only a new
  // text in the first column of a watch passes the tests; an edit that leaves the expression as it
  // was is not a change.
  QObject::connect(view, &QTreeWidget::itemChanged, view, [](QTreeWidgetItem *row, int column) {
    debug::TDbgWatchItem *item = ItemOf(row);
    if (GShowing || column != 0 || !item || !item->IsWatch())
      return;
    const std::string text = row->text(0).toStdString();
    if (text == item->Expression())
      return;
    item->SetExpression(text, GEvaluator);
    GWatchesChanged = true;
    // The tree is still in the middle of reporting this row, so filling the rows again waits until
    // control is back in the event loop.
    QTimer::singleShot(0, [] { ShowWatches(); });
  });
  QObject::connect(view, &QTreeWidget::itemDoubleClicked, view, [view](QTreeWidgetItem *row, int) {
    // The Properties command works on the current row, so the clicked one is made current first.
    view->setCurrentItem(row);
    if (QAction *properties = WatchAction("Properties"); properties && ItemOf(row) && ItemOf(row)->IsWatch())
      properties->trigger();
  });
  // While the rows follow the items, a row may still point at an item that
  // went: the actions are brought up to date once they all follow.
  QObject::connect(view, &QTreeWidget::currentItemChanged, view, [view] {
    if (!GShowing)
      UpdateWatchActions(*view);
  });
  return view;
}

bool TWatchKeys::eventFilter(QObject *watched, QEvent *event) {
  auto *view = qobject_cast<QTreeWidget *>(watched);
  if (view && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    const char *name = key == Qt::Key_Return || key == Qt::Key_Enter ? "Properties"
                       : key == Qt::Key_Insert                       ? "AddSourceWatch"
                       : key == Qt::Key_Delete                       ? "Delete"
                                                                     : nullptr;
    if (name) {
      // The state of the actions is refreshed before it is tested, so that Delete on a row that is
      // no watch does nothing. The key counts as handled even then and does not go on to the tree.
      UpdateWatchActions(*view);
      if (QAction *action = WatchAction(name); action && action->isEnabled())
        action->trigger();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// The rows under parent follow the items (rows are kept by position, so
// that selection and expansion stay).
void ShowRows(QTreeWidget &view, QTreeWidgetItem *parent, const std::vector<debug::TDbgWatchItem *> &items) {
  auto count = [&] { return parent ? parent->childCount() : view.topLevelItemCount(); };
  auto rowAt = [&](int i) { return parent ? parent->child(i) : view.topLevelItem(i); };
  // Works from the end, so the remaining rows keep their places. With watches A, B and C and B
  // removed, the third row goes and the second is filled with C below. Deleting a row item also
  // takes it out of the tree.
  while (count() > int(items.size()))
    delete rowAt(count() - 1);
  while (count() < int(items.size())) {
    if (parent)
      new QTreeWidgetItem(parent);
    else
      view.addTopLevelItem(new QTreeWidgetItem);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    QTreeWidgetItem *row = rowAt(int(i));
    debug::TDbgWatchItem *item = items[i];
    // The pointer is renewed for each row at every pass, since a row that stayed in place may now
    // stand for another item.
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    row->setText(0, Q(item->Expression()));
    row->setText(1, Q(item->Value()));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (item->IsWatch())
      flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
    std::vector<debug::TDbgWatchItem *> children;
    for (const auto &child : item->Children())
      children.push_back(child.get());
    ShowRows(view, row, children);
    // Comes after the children were filled in, as a row can only be open with rows below it. An
    // item that is expanded but has no children at the moment stays closed on screen and keeps its
    // own flag.
    row->setExpanded(item->Expanded() && !children.empty());
  }
}

void ShowWatches() {
  QTreeWidget *view = WatchView();
  if (!view)
    return;
  // Covers the whole filling, so the handlers ignore the signals it causes. The actions are
  // updated only after the flag is off, when no row points at a removed item any more.
  GShowing = true;
  std::vector<debug::TDbgWatchItem *> items;
  for (int i = 0; i < GWatches.Count(); ++i)
    items.push_back(&GWatches.Items(i));
  ShowRows(*view, nullptr, items);
  GShowing = false;
  UpdateWatchActions(*view);
}

// Gives the rows as they are visible, two blanks for each level: a child at level 1 reads "  Count
// = 3". Rows below a closed one are left out.
void TreeRows(QTreeWidgetItem *row, int level, std::vector<std::string> &rows) {
  rows.push_back(std::string(size_t(level) * 2, ' ') + row->text(0).toStdString() + " = " +
                 row->text(1).toStdString());
  if (row->isExpanded())
    for (int i = 0; i < row->childCount(); ++i)
      TreeRows(row->child(i), level + 1, rows);
}

} // namespace

// Hands out the panel's own list. Changes made through it neither redraw the tree nor set the
// changed flag; AddWatch and the commands do both.
debug::TDbgWatchItems &Watches() { return GWatches; }

void AddWatch(const std::string &expression) {
  if (rtl::Trim(expression).empty()) {
    foundation::gui::ShowInformation(debug::msg::NoExpressionEntered);
    return;
  }
  GWatches.Add(std::make_unique<debug::TDbgWatchItem>(rtl::Trim(expression)), GEvaluator);
  GWatchesChanged = true;
  ShowWatches();
  if (TBRPanel *panel = FindDockPanel("Watches"))
    panel->ShowPanel();
}

void RefreshWatches() {
  if (GWatchesBusy)
    return;
  GWatchesBusy = true;
  // The busy flag has to be reset on an exception too, or no later refresh would ever run.
  try {
    GWatches.RefreshAll(GEvaluator);
    ShowWatches();
  } catch (...) {
    GWatchesBusy = false;
    throw;
  }
  GWatchesBusy = false;
}

std::vector<std::string> WatchRows() {
  std::vector<std::string> rows;
  // Reads the watches themselves, without their children and without needing the panel;
  // WatchTreeRows reads the tree instead.
  for (int i = 0; i < GWatches.Count(); ++i)
    rows.push_back(GWatches.Items(i).Expression() + " = " + GWatches.Items(i).Value());
  return rows;
}

std::vector<std::string> WatchTreeRows() {
  std::vector<std::string> rows;
  if (QTreeWidget *view = WatchView())
    for (int i = 0; i < view->topLevelItemCount(); ++i)
      TreeRows(view->topLevelItem(i), 0, rows);
  return rows;
}

void LoadWatches(const std::vector<debug::TWatchSetting> &watches) {
  GWatches.Load(watches, GEvaluator);
  // Loading replaces the list but is no edit, so the flag is cleared after Load. Filling the tree
  // afterwards cannot set it again, because the handlers are held off by GShowing.
  GWatchesChanged = false;
  ShowWatches();
}

std::vector<debug::TWatchSetting> WatchSettings() { return GWatches.Settings(); }

bool WatchesChanged() { return GWatchesChanged; }

// ---- "Threads"

TThreadsDialog::TThreadsDialog(QWidget *parent) : QDialog(parent) {
  setObjectName("ThreadsForm");
  setWindowTitle("Threads");
  ThreadList = new QTreeWidget(this);
  ThreadList->setObjectName("ThreadListView");
  ThreadList->setRootIsDecorated(false);
  ThreadList->setHeaderLabels({"Id", "Name", "State", "File", "Line", "Address"});
  auto *toggleButton = new QPushButton("&Toggle", this);
  toggleButton->setObjectName("ToggleButton");
  auto *closeButton = new QPushButton("&Close", this);
  closeButton->setObjectName("CloseButton");
  connect(ThreadList, &QTreeWidget::itemDoubleClicked, this, [this] { ToggleCurrent(); });
  connect(toggleButton, &QPushButton::clicked, this, [this] { ToggleCurrent(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(toggleButton);
  buttons->addWidget(closeButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ThreadList, 1);
  layout->addLayout(buttons);
  resize(420, 260);
  Refresh();
}

void TThreadsDialog::Refresh() {
  // The selection is kept by position, since clear deletes the row items. Without a current row
  // the first one is chosen.
  const int current = ThreadList->currentItem() ? ThreadList->indexOfTopLevelItem(ThreadList->currentItem()) : 0;
  ThreadList->clear();
  if (!debug::IsDebugging())
    return;
  debug::TDebugger &debugger = debug::Debugger();
  const int count = debugger.ThreadCount();
  // Row i has to show thread i, because ToggleCurrent passes the row number on as the thread's
  // index. Sorting the list or leaving threads out would toggle the wrong one.
  for (int i = 0; i < count; ++i) {
    std::string text;
    debugger.GetThreadText(i, text);
    // The first word is the caption, the next five the columns.
    QStringList cells;
    for (const std::string &column : debug::SplitThreadText(text))
      cells << Q(column);
    ThreadList->addTopLevelItem(new QTreeWidgetItem(cells));
  }
  // There may be fewer threads than before, in which case the old position no longer exists and no
  // row is chosen.
  if (current >= 0 && current < ThreadList->topLevelItemCount())
    ThreadList->setCurrentItem(ThreadList->topLevelItem(current));
}

void TThreadsDialog::ToggleCurrent() {
  const int row = ThreadList->currentItem() ? ThreadList->indexOfTopLevelItem(ThreadList->currentItem()) : -1;
  // The dialog can stay open after the session has ended, so this is tested at each use. Refresh
  // then shows the state the debugger reports, not an assumed one.
  if (row < 0 || !debug::IsDebugging())
    return;
  debug::Debugger().ToggleThread(row);
  Refresh();
}

// ---- the commands

void ToggleBreakpointCommand() {
  debug::TDebugTextCoord coord;
  if (SourceCoordinateAtCursor(coord))
    ToggleBreakpointAt(coord);
}

void AddBreakpointCommand() {
  debug::TDebugTextCoord coord;
  // A failed call may have left parts of a position behind, so the coordinate is reset and the
  // dialog opens with empty defaults. Adding a breakpoint is still possible, with the file name
  // typed by hand.
  if (!SourceCoordinateAtCursor(coord))
    coord = {};
  TAddBreakpointDialog dialog(foundation::gui::MainForm(), coord);
  dialog.exec();
}

void GoToCursorCommand() {
  debug::TDebugTextCoord coord;
  // Tested for a session first, so the caret is not looked at when there is nothing to run.
  if (debug::IsDebugging() && SourceCoordinateAtCursor(coord))
    RunToPosition(coord);
}

void EvaluateCommand() {
  TEvaluateDialog dialog(foundation::gui::MainForm(), ExpressionAtCursor(), DebuggerEvaluator(),
                         DebuggerModifier());
  dialog.exec();
}

void AddWatchCommand() {
  if (!ProjectIsOpen())
    return;
  // A new watch, added only when its properties are confirmed.
  TWatchPropertiesDialog dialog(foundation::gui::MainForm(), ExpressionAtCursor(), true);
  if (dialog.exec() != QDialog::Accepted)
    return;
  std::string expression, error;
  if (!dialog.Result(expression, error)) {
    foundation::gui::ShowInformation(error);
    return;
  }
  // The watch joins the list first and gets its enabled state from the dialog afterwards, through
  // the reference Add returns to the item now owned by the list.
  debug::TDbgWatchItem &item = GWatches.Add(std::make_unique<debug::TDbgWatchItem>(expression), GEvaluator);
  item.SetEnabled(dialog.EnabledChecked(), GEvaluator);
  GWatchesChanged = true;
  ShowWatches();
  if (TBRPanel *panel = FindDockPanel("Watches"))
    panel->ShowPanel();
}

void ThreadsCommand() {
  if (!ProjectIsOpen())
    return;
  TThreadsDialog dialog(foundation::gui::MainForm());
  dialog.exec();
}

bool ProjectUsesFpc() {
  project::TProjectManager *manager = project::ProjectManager();
  // Without a manager or an open project the answer is false, so callers need no test of their
  // own.
  return manager && manager->Project && foundation::IsSameText(manager->Project->PlatformCompiler, "FPC");
}

// Ties registering and unregistering of the source views to start-up and shut-down, so the
// debugger finds them only in between.
foundation::TStartupStep CodeSourceViewsStep() { return {"CodeSourceViews", InstallCodeSourceViews, UninstallCodeSourceViews, {}}; }

} // namespace bravel::shell
