// The debugger's commands that work on the code views: breakpoints at the
// caret, running to the caret, the "Evaluate" dialog, the watch list of the
// "Watches" panel and the "Threads" dialog.
#pragma once

#include "foundation/StartupStep.h"

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "debug/Watches.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QListWidget;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace bravel::debug {
struct TDebugTextCoord;
struct TWatchSetting;
}

namespace bravel::editor::gui {
class TBRMemo;
class TBRMemoSource;
}

namespace bravel::shell {

// The position under the active code view's caret: the view's debug domain,
// its item's name and the 0-based caret line (exact). False without a code
// view, or for a view outside the debug domains.
bool SourceCoordinateAtCursor(debug::TDebugTextCoord &coord);
// The selected text of the active code view, else the expression under its
// caret; empty without a code view.
std::string ExpressionAtCursor();

// Removes the breakpoint at the position, else adds an enabled one there;
// true when one was added.
bool ToggleBreakpointAt(const debug::TDebugTextCoord &coord);
// Removes every breakpoint of the list, the last first, each announced.
void DeleteAllBreakpoints();
// With an engine of a session: a temporary breakpoint at the position (it
// goes at the next pause), then the program runs on. False without an
// engine.
bool RunToPosition(const debug::TDebugTextCoord &coord);

// The breakpoint marks of the code views follow the debugger's list: a
// code view's source registers while it lives, and takes the marks of the
// breakpoints already there when its text is loaded.
void RegisterBreakpointSource(editor::gui::TBRMemoSource &source);
void UnregisterBreakpointSource(editor::gui::TBRMemoSource &source);
void ApplyBreakpointMarks(editor::gui::TBRMemoSource &source);
// A breakpoint toggled by a click in the code view's gutter is toggled in
// the debugger's list too (once the debugger exists), so that the marks
// and the list agree.
void FollowGutterBreakpoints(editor::gui::TBRMemo &memo);

// The code views as the debugger's source views: an execution point or a
// line to show in the project's source opens the item's code view of that
// side at the line; the execution point is marked there until the program
// runs on. Installed by the start-up; Uninstall puts the default back.
foundation::TStartupStep CodeSourceViewsStep();
// The views of the generated code (0 the server's Pascal, 1 the scripts),
// which the debugger's panels install; the code views' source views hand
// those domains to them. Main thread.
class TGeneratedSourceViews {
public:
  virtual ~TGeneratedSourceViews() = default;
  // Shows the file at the 0-based line in the view of its kind (modes as
  // the source views'): a view that is not open opens only when activate
  // asks for it. False when the file cannot be read.
  virtual bool ShowLine(uint8_t kind, const std::string &file, int32_t line, int mode, bool activate) = 0;
  virtual void ClearMark(uint8_t kind, const std::string &file, int32_t line) = 0;
  // The kind of the generated view in front (the active tab), else 4.
  virtual uint8_t ActiveKind() = 0;
  // The file and 0-based caret line of the view of that kind; false when
  // it is not open.
  virtual bool CaretPosition(uint8_t kind, std::string &file, int32_t &line) = 0;
};
// Whether a generated view is the active tab.
bool GeneratedViewInFront();
// "Intermediate Source" (0) and "JavaScript" (1): the generated code of the
// session at the domain's execution point, else its first document. False
// when the session has none.
bool ViewGeneratedSource(uint8_t kind);
// Switch to the generated code (0 or 1) from the code view's caret line,
// or (dkNone) back from the generated view in front to the project's
// source; false when the line maps to nothing.
bool SwitchSource(uint8_t kind);

// The code views' lines marked as the execution point, "item:line" each
// (1-based), for the checks of the program.
std::vector<std::string> ExecutionPointRows();

// "Add Breakpoint": the file (an item name) and line (from 1) preset from
// the position, a condition and a pass count. OK with a file and a line of
// 1 or more adds the breakpoint to the list; a position that has one
// already gets its new condition and pass count.
class TAddBreakpointDialog : public QDialog {
public:
  TAddBreakpointDialog(QWidget *parent, const debug::TDebugTextCoord &preset);
  // Adds or updates the breakpoint from the edits; false when the file is
  // empty or the line is not a number of 1 or more (nothing changes).
  bool Apply();

private:
  uint8_t FKind;
  QLineEdit *FileNameEdit, *LineEdit, *ConditionEdit, *PassCountEdit;
};

// Evaluates (expression, result text) and modifies (expression, new value)
// in the paused program; false when no engine answered.
using TEvaluator = std::function<bool(const std::string &, std::string &)>;
using TModifier = std::function<bool(const std::string &, const std::string &)>;
// The debugger singleton's evaluate and modify.
TEvaluator DebuggerEvaluator();
TModifier DebuggerModifier();

// "Evaluate": an expression, its result, and a new value to give it. The
// result is preset "Error" before each evaluation; opening it with an
// expression evaluates that at once.
class TEvaluateDialog : public QDialog {
public:
  TEvaluateDialog(QWidget *parent, const std::string &expression, TEvaluator evaluate, TModifier modify);
  void Evaluate();
  // Gives the expression the new value, then evaluates it again; a refused
  // change shows "Error" as the result.
  void Modify();
  std::string Result() const;

private:
  TEvaluator FEvaluate;
  TModifier FModify;
  QLineEdit *ExpressionEdit, *NewValueEdit;
  QLabel *ResultLabel;
  QPushButton *EvaluateButton, *ModifyButton;
};

// The watches evaluated by the debugger singleton (idle without a session).
class TDebuggerWatchEvaluator : public debug::TWatchEvaluator {
public:
  bool Idle() override;
  bool Evaluate(const std::string &expression, std::string &text) override;
  bool Inspect(const std::string &expression, std::string &text) override;
};

// The expression the "Watch Properties" dialog gives: a format suffix typed
// into the expression wins over the format chosen (0 default, 1
// hexadecimal, 2 floating point with the digits, "0" or none for the
// default); false with the reason for an empty expression or digits that
// are not a whole number.
bool WatchExpressionFromDialog(const std::string &expressionText, const std::string &digitsText, int radioFormat,
                               std::string &expression, std::string &error);

// "Watch Properties": the expression without its format suffix, the
// digits (only for floating point), the format and the enabled flag.
class TWatchPropertiesDialog : public QDialog {
public:
  TWatchPropertiesDialog(QWidget *parent, const std::string &expression, bool enabled);
  bool Result(std::string &expression, std::string &error) const;
  bool EnabledChecked() const;
  int Format() const;

private:
  void FollowFormat();
  QComboBox *txtExpr;
  QLineEdit *txtDigits;
  QRadioButton *FormatButtons[3];
  QCheckBox *chkEnabled;
};

// The process's watch list, shown in the "Watches" panel (made there on
// first use: the tree "WatchTreeGrid" with the columns Name, Value and
// Type, its bar and pop-up menu with Add Watch, Delete, Delete All,
// Properties, Enabled, Disable All and Enable All); a structured value's
// row expands into its members.
debug::TDbgWatchItems &Watches();
// Adds a watch and shows the panel; an empty expression is refused with a
// word.
void AddWatch(const std::string &expression);
// Evaluates the list again and redraws it. A call while one runs does
// nothing.
void RefreshWatches();
// The watches, "expression = value" each.
std::vector<std::string> WatchRows();
// The panel's rows with the expanded members, two blanks deeper per level.
std::vector<std::string> WatchTreeRows();
// The watches kept with the project: read when it opens (the list is
// replaced), written when it closes after a change.
void LoadWatches(const std::vector<debug::TWatchSetting> &watches);
std::vector<debug::TWatchSetting> WatchSettings();
bool WatchesChanged();

// "Threads": the debugged program's threads as the engines list them; a
// double click (or "Toggle") on a row freezes or thaws that thread, then
// the list is read again.
class TThreadsDialog : public QDialog {
public:
  explicit TThreadsDialog(QWidget *parent);
  void Refresh();
  void ToggleCurrent();

private:
  QTreeWidget *ThreadList;
};

// The command handlers of the ribbon's debugger actions.
void ToggleBreakpointCommand();
void AddBreakpointCommand();
void GoToCursorCommand();
void EvaluateCommand();
void AddWatchCommand();
void ThreadsCommand();
// Whether the open project's platform compiler is fpc (the threads view).
bool ProjectUsesFpc();

} // namespace bravel::shell
