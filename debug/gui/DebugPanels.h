// The debugger's dock panels: the breakpoints with their properties dialog,
// the call stack, the Log, and the HTTP, SOAP, JSON and SQL monitors of the
// application under test. Each panel is one of the main window's standard
// panels, made through the docking's panel factories that DebugPanelsStep
// sets. Main thread only.
#pragma once

#include "foundation/StartupStep.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "shell/DockPanels.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace bravel::debug {
class TBRBreakPoint;
class TMonitorModel;
enum TBreakPointChange : uint8_t;
} // namespace bravel::debug

namespace bravel::debug::gui {

// The panel factories of the docking ("BreakPts", "CallStack", "Log",
// "HTTPMonitor", "XMLMonitor", "JSONMonitor", "SQLMonitor", "DbgIMC",
// "DbgScripts"); set before the
// main window is built. Uninstall puts the empty panels back.
foundation::TStartupStep DebugPanelsStep();

// ---- Breakpoints ----

// "BreakPts": one row per breakpoint of the controller's list (file, line
// from 1, condition; image 0 enabled, 1 disabled), following the list's
// announcements.
class TBreakPointsPanel : public shell::TBRPanel {
public:
  TBreakPointsPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name);
  ~TBreakPointsPanel() override;
  QWidget *GetMainControl() override;

  // Empties the list and adds a row per breakpoint; the first is selected.
  void Refill();
  void Clear();
  // Changes the panel heard (announcements of kind "changed").
  int ChangesHeard() const { return FChangesHeard; }
  // "file:line:condition:enabled|disabled" per row.
  std::vector<std::string> Rows() const;
  QAction *Action(const std::string &name) const;
  QTreeWidget &List() const { return *FList; }

private:
  static void Changed(void *data, TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues,
                      TBreakPointChange change);
  void AddRow(TBRBreakPoint &breakPoint);
  void ShowRow(QTreeWidgetItem &row, const TBRBreakPoint &values);
  QTreeWidgetItem *RowOf(const TBRBreakPoint &breakPoint) const;
  TBRBreakPoint *Selected() const;
  void UpdateActions();
  void ViewSource();
  void SetAllEnabled(bool enabled);
  bool eventFilter(QObject *watched, QEvent *event) override;

  QTreeWidget *FList;
  std::vector<QAction *> FActions;
  int FChangesHeard = 0;
  bool FSubscribed = false;
};

// "Breakpoint Properties": the file, line (from 1), condition, pass count,
// thread id, log expression, type, enabled, log and break of a breakpoint
// being edited (mode 0) or added (mode 1, a new breakpoint of the
// browser-side source).
class TBreakPointPropertiesDialog : public QDialog {
public:
  TBreakPointPropertiesDialog(QWidget *parent, TBRBreakPoint *edited, int mode);
  ~TBreakPointPropertiesDialog() override;
  // Applies the controls to the list: false (nothing changed, the reason
  // shown in the dialog) when the line, pass count or thread id is not a
  // whole number.
  bool Apply();
  void accept() override;

private:
  TBRBreakPoint *FEdited;
  int FMode;
  std::unique_ptr<TBRBreakPoint> FWorking;
  QLineEdit *FileNameEdit, *LineEdit, *ConditionEdit, *PassCountEdit, *ThreadIDEdit, *LogExpressionEdit;
  QComboBox *TypeCombo;
  QCheckBox *EnabledCheck, *LogCheck, *BreakCheck;
  QLabel *ErrorLabel;
};

// Runs the dialog; true when it was closed with OK (the change applied).
bool ShowBreakpointProperties(QWidget *owner, TBRBreakPoint *breakPoint, int mode);
// The "BreakPts" panel filled again from the list (after a project's debug
// state was read); its list emptied (the project closed).
void RefillBreakpointsPanel();
void ClearBreakpointsPanel();

// ---- Call stack and Log ----

// "CallStack": the paused program's frames, innermost on top; a double
// click or View Source shows a frame's position in every view that has it.
class TCallStackPanel : public shell::TBRPanel {
public:
  TCallStackPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name);
  ~TCallStackPanel() override;
  QWidget *GetMainControl() override;

  void BeginUpdate();
  // A frame in front of the others; an empty text adds nothing.
  void AddFrame(uint8_t kind, const std::string &fileName, const std::string &text, int32_t line);
  void EndUpdate();
  void GoToFrame(QTreeWidgetItem *node);
  std::vector<std::string> Rows() const;
  QTreeWidget &Tree() const { return *FTree; }

private:
  struct TStackFrame {
    uint8_t Kind;
    int32_t Line;
    std::string FileName;
  };
  QTreeWidget *FTree;
  QAction *FViewSource;
  std::vector<TStackFrame> FFrames; // by the node's index, outermost first
};

// The panel while it exists, else nullptr.
TCallStackPanel *CallStackPanel();

// "Log": lines the debugged application and the debuggers write.
class TLogPanel : public shell::TBRPanel {
public:
  TLogPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name);
  QWidget *GetMainControl() override;
  void Add(const std::string &text);
  void Clear();
  std::vector<std::string> Rows() const;

private:
  QListWidget *FMemo;
};
// Each does nothing while the panel does not exist.
void AddToLogPanel(const std::string &text);
void ClearLogPanel();

// ---- Monitors ----

// What the four monitor panels share: they follow one monitor model of the
// controller, taking the records that arrived once per event-loop turn (at
// most a batch each turn), and show a "records dropped" row when the model
// dropped some.
class TMonitorPanel : public shell::TBRPanel {
public:
  TMonitorPanel(uint8_t kind, int order, int group, int image, int site, const std::string &caption,
                const std::string &name);
  ~TMonitorPanel() override;
  // The panel's rows as text, for the checks of the program.
  virtual std::vector<std::string> Rows() const = 0;
  // Takes the records that arrived since the last turn.
  void CatchUp();

protected:
  virtual void Reset() = 0;
  virtual void AddRecord(const std::string &head, const std::string &body, int32_t flags) = 0;
  virtual void ShowDropped(int64_t dropped) = 0;
  TMonitorModel *Model() const;
  // The list's Save, Copy and Clear commands; Clear empties the monitor's
  // records.
  void AddMonitorCommands(QAbstractItemView &list, std::function<void()> save, std::function<void()> copy);
  static constexpr int BatchSize = 500;

private:
  uint8_t FKind;
  int FShown = 0;
  uint32_t FGeneration = 0;
  bool FPending = false;
};

// The window that View HTTP and View SQL Trace show their file in: its
// title (the file) and lines; none while it is closed.
std::vector<std::string> TextViewerRows();
// Makes the monitor panel of that name.
shell::TBRPanel *MakeMonitorPanel(const std::string &name, int order, int group, int image, int site,
                                  const std::string &caption);

// ---- Debug source views ----

// The read-only document tabs of the generated code, "Debug Source" (the
// server's Pascal) and "Debug Scripts", made on first use and handed the
// generated domains by the code views' source views.
foundation::TStartupStep DebugSourceViewsStep();
// "DbgIMC" (the server's generated units, the main one as the root) and
// "DbgScripts" (the scripts under "Browser Scripts"): the documents of the
// generated domain, rebuilt when the domain's list changes; a double click
// opens a document in its view.
class TSourcePanelForm : public shell::TBRPanel {
public:
  TSourcePanelForm(uint8_t kind, int order, int group, int image, int site, const std::string &caption,
                   const std::string &name);
  QWidget *GetMainControl() override;
  void Rebuild();
  // Selects the first node of that text (ignoring case) without the tree's
  // change signals; with open the document is opened as a double click
  // does. False when no node has the text.
  bool SelectByName(const std::string &name, bool open);
  // Each node's text, children indented by two blanks, the current one
  // followed by " *".
  std::vector<std::string> Rows() const;
  QTreeWidget &Tree() const { return *FTree; }

private:
  void Open(QTreeWidgetItem *node);
  uint8_t FKind;
  QTreeWidget *FTree;
};
// The panels' factories and their domains' listener.
foundation::TStartupStep DebugSourcePanelsStep();
// The view's caption, file and caret line (from 1) while its tab is open.
std::vector<std::string> DebugSourceViewRows(uint8_t kind);

// ---- For the program's checks ----

// The rows of a debug panel by its name ("" entries for none); the
// "BreakPts" panel's changes heard as "BreakPts.changes"; the text viewer's
// as "TextView".
std::vector<std::string> PanelRows(const std::string &name);
// Runs a panel command: "action NAME" (the panel's action of that object
// name), "select ROW", "doubleclick ROW", "expand PATH" (row indexes joined
// by "."), "key NAME" (Return, Insert, Delete). False with the reason.
bool RunPanelCommand(const std::string &panel, const std::vector<std::string> &words, std::string &error);

} // namespace bravel::debug::gui
