// The breakpoints panel and its properties dialog, the call stack and the
// Log panel, and the panel factories.
#include "debug/gui/DebugPanels.h"
#include "debug/gui/PanelText.h"

#include "debug/BreakPoints.h"
#include "debug/Debugger.h"
#include "debug/DebugTypes.h"
#include "debug/Messages.h"
#include "shell/DebugCommands.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace bravel::debug::gui {
namespace {

// Provides the breakpoint, call stack and log panels with the breakpoint dialog, and registers the
// factories that create them by dock name. The breakpoint panel subscribes to the debugger's list:
// its commands change the list, and the rows follow through the Changed callback. The call stack
// is filled between BeginUpdate and EndUpdate and keeps the frames beside the tree, so that a row
// can lead to its source. PanelRows and RunPanelCommand read and drive the panels by name, using
// the object names given to the actions. Most entry points do nothing when the debugger or the
// panel does not exist.
TCallStackPanel *GCallStack = nullptr;

// The position is the breakpoint's type number, as the dialog stores the combo's index. A change
// in the count also needs the bound 7 in the dialog's constructor changed.
const char *const BreakpointTypeNames[] = {"Execute",          "Byte write",  "Byte read/write", "Word write",
                                           "Word read/write",  "DWord write", "DWord read/write"};

// Asks for the debugger without making one, so callers must be ready for nullptr.
TBRBreakPointList *BreakPointList() {
  TDebugger *debugger = DebuggerIfMade();
  return debugger ? &debugger->BreakPoints() : nullptr;
}

// The object name is a key, not decoration: TBreakPointsPanel::Action and RunPanelCommand find the
// action by it. The owner deletes the action.
QAction *MakeAction(QWidget *owner, const char *name, const char *caption, const char *hint) {
  auto *action = new QAction(QString::fromUtf8(caption), owner);
  action->setObjectName(QString::fromUtf8(name));
  if (hint && *hint)
    action->setToolTip(QString::fromUtf8(hint));
  return action;
}

// The lines of a tree's nodes in tree order, four blanks per level.
void TreeLines(QTreeWidgetItem *node, int level, bool selectedOnly, std::vector<std::string> &lines) {
  // Children are visited even under an unselected node and keep their indent, so a selected child
  // of an unselected top row is still written with four blanks.
  if (!selectedOnly || node->isSelected())
    lines.push_back(std::string(size_t(level) * 4, ' ') + node->text(0).toStdString());
  for (int i = 0; i < node->childCount(); ++i)
    TreeLines(node->child(i), level + 1, selectedOnly, lines);
}

std::vector<std::string> TreeText(const QTreeWidget &tree, bool selectedOnly) {
  std::vector<std::string> lines;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    TreeLines(tree.topLevelItem(i), 0, selectedOnly, lines);
  return lines;
}

} // namespace

// ---- Breakpoints panel ----

TBreakPointsPanel::TBreakPointsPanel(int order, int group, int image, int site, const std::string &caption,
                                     const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new QToolBar(this);
  bar->setObjectName("BreakPointsBar");
  FList = new QTreeWidget(this);
  FList->setObjectName("lvBreakPoints");
  FList->setColumnCount(3);
  FList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Condition")});
  FList->setRootIsDecorated(false);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Key presses go to the list, not to the panel, so the panel has to filter them there.
  FList->installEventFilter(this);
  layout->addWidget(bar);
  layout->addWidget(FList);

  struct TEntry {
    const char *Name, *Caption, *Hint;
  };
  // The order here is the order in both the tool bar and the popup menu. UpdateActions and
  // eventFilter use the names without testing for nullptr, so a renamed entry must be renamed
  // there too.
  const TEntry entries[] = {
      {"AddSourceBreakPoint", "&Add Breakpoint", "Add breakpoint"},
      {"Delete", "&Delete", "Delete breakpoint"},
      {"DeleteAll", "&Delete All", "Delete all breakpoints"},
      {"ViewSource", "&View Source", "View source"},
      {"Properties", "&Properties", ""},
      {"ChangeEnabled", "Enabled", ""},
      {"DisableAll", "D&isable All", "Disable all breakpoints"},
      {"EnableAll", "&Enable All", "Enable all breakpoints"},
  };
  for (const TEntry &entry : entries) {
    QAction *action = MakeAction(this, entry.Name, entry.Caption, entry.Hint);
    FActions.push_back(action);
    bar->addAction(action);
  }
  Action("ChangeEnabled")->setCheckable(true);
  // Mode 1 without a breakpoint makes the dialog add a new one; mode 0 below edits the selected
  // one.
  connect(Action("AddSourceBreakPoint"), &QAction::triggered, this,
          [this] { ShowBreakpointProperties(window(), nullptr, 1); });
  connect(Action("Delete"), &QAction::triggered, this, [this] {
    TBRBreakPointList *list = BreakPointList();
    if (TBRBreakPoint *point = Selected(); list && point)
      list->Remove(*point);
  });
  connect(Action("DeleteAll"), &QAction::triggered, this, [] {
    TBRBreakPointList *list = BreakPointList();
    if (!list)
      return;
    // Runs from the end so that a removal does not shift the indexes still to come: with three
    // points, 2, 1 and 0 go in turn.
    for (int i = list->Count() - 1; i >= 0; --i)
      list->Remove(list->Items(i));
  });
  connect(Action("ViewSource"), &QAction::triggered, this, [this] { ViewSource(); });
  connect(Action("Properties"), &QAction::triggered, this, [this] {
    if (TBRBreakPoint *point = Selected())
      ShowBreakpointProperties(window(), point, 0);
  });
  connect(Action("ChangeEnabled"), &QAction::triggered, this, [this] {
    TBRBreakPointList *list = BreakPointList();
    TBRBreakPoint *point = Selected();
    if (!list || !point)
      return;
    // The list takes new values as a second breakpoint, so the point is not altered here. Assign
    // copies from the object it is called on into its argument; the pass count is carried over by
    // a call of its own.
    TBRBreakPoint copy;
    point->Assign(copy);
    copy.SetPassCount(point->PassCount());
    // The new state comes from the breakpoint, not from the action's check mark, which the click
    // has already toggled. UpdateActions sets the mark again from the breakpoint.
    copy.SetEnabled(!point->Enabled());
    list->Update(*point, copy);
  });
  connect(Action("DisableAll"), &QAction::triggered, this, [this] { SetAllEnabled(false); });
  connect(Action("EnableAll"), &QAction::triggered, this, [this] { SetAllEnabled(true); });

  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    // The states are brought up to date before the menu opens. The menu borrows the panel's
    // actions, so its end does not delete them.
    UpdateActions();
    QMenu menu(FList);
    menu.setObjectName("PopupMenu");
    for (QAction *action : FActions)
      menu.addAction(action);
    menu.exec(FList->viewport()->mapToGlobal(at));
  });
  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
    FList->setCurrentItem(item);
    ViewSource();
  });
  if (TBRBreakPointList *list = BreakPointList()) {
    // The panel's address is the callback's data, which Changed casts back. FSubscribed records
    // that there is something to undo in the destructor.
    list->Subscribe(&TBreakPointsPanel::Changed, this);
    FSubscribed = true;
  }
  Refill();
}

TBreakPointsPanel::~TBreakPointsPanel() {
  // Without this the list would go on calling Changed with a destroyed panel. When the debugger is
  // already gone, there is no list to leave.
  if (TBRBreakPointList *list = BreakPointList(); list && FSubscribed)
    list->Unsubscribe(&TBreakPointsPanel::Changed, this);
}

QWidget *TBreakPointsPanel::GetMainControl() { return FList; }

QAction *TBreakPointsPanel::Action(const std::string &name) const {
  for (QAction *action : FActions)
    if (action->objectName().toStdString() == name)
      return action;
  return nullptr;
}

// Called by the breakpoint list; the rows are added, rewritten and deleted here, so the panel's
// commands need not touch them.
void TBreakPointsPanel::Changed(void *data, TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues,
                                TBreakPointChange change) {
  auto *panel = static_cast<TBreakPointsPanel *>(data);
  switch (change) {
  case bcAdded:
    panel->AddRow(breakPoint);
    break;
  case bcChanged:
    // Counted even when no row matches; PanelRows returns the number under "BreakPts.changes".
    ++panel->FChangesHeard;
    // The row is found by the breakpoint's handle, but shows the new values when they are passed
    // along.
    if (QTreeWidgetItem *row = panel->RowOf(breakPoint))
      panel->ShowRow(*row, newValues ? *newValues : breakPoint);
    break;
  case bcRemoved:
    // Deleting the item takes it out of the tree, and deleting nullptr does nothing when no row
    // matches. The row that is current afterwards is selected explicitly, because Selected ignores
    // a current row without selection.
    delete panel->RowOf(breakPoint);
    if (QTreeWidgetItem *current = panel->FList->currentItem())
      current->setSelected(true);
    break;
  }
  panel->UpdateActions();
}

void TBreakPointsPanel::ShowRow(QTreeWidgetItem &row, const TBRBreakPoint &values) {
  TDebugTextCoord coord;
  values.GetOwnCoord(coord);
  row.setText(0, QString::fromStdString(coord.FileName));
  // Lines count from 0 inside and from 1 on screen: 9 is shown as "10".
  row.setText(1, QString::number(coord.Line + 1));
  row.setText(2, QString::fromStdString(values.Condition()));
  // Image 0 enabled, 1 disabled.
  row.setData(0, Qt::UserRole + 1, values.Enabled() ? 0 : 1);
  row.setIcon(0, style()->standardIcon(values.Enabled() ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogNoButton));
}

void TBreakPointsPanel::AddRow(TBRBreakPoint &breakPoint) {
  auto *row = new QTreeWidgetItem(FList);
  // The row keeps the handle instead of a pointer, so a row cannot hold a dangling breakpoint. It
  // must be stored before the row becomes current, since the selection change runs UpdateActions,
  // which looks the breakpoint up by it.
  row->setData(0, Qt::UserRole, QVariant::fromValue<quint32>(breakPoint.Handle()));
  ShowRow(*row, breakPoint);
  FList->setCurrentItem(row);
  FList->scrollToItem(row);
}

QTreeWidgetItem *TBreakPointsPanel::RowOf(const TBRBreakPoint &breakPoint) const {
  for (int i = 0; i < FList->topLevelItemCount(); ++i)
    if (FList->topLevelItem(i)->data(0, Qt::UserRole).toUInt() == breakPoint.Handle())
      return FList->topLevelItem(i);
  return nullptr;
}

// The row must be current and selected as well; a current row that lost its selection gives
// nullptr, and the commands for one breakpoint are disabled.
TBRBreakPoint *TBreakPointsPanel::Selected() const {
  TBRBreakPointList *list = BreakPointList();
  QTreeWidgetItem *row = FList->currentItem();
  if (!list || !row || !row->isSelected())
    return nullptr;
  return list->FindByHandle(row->data(0, Qt::UserRole).toUInt());
}

void TBreakPointsPanel::Refill() {
  FList->clear();
  if (TBRBreakPointList *list = BreakPointList())
    for (int i = 0; i < list->Count(); ++i)
      AddRow(list->Items(i));
  // AddRow makes its row current, which would leave the last one chosen; the first is wanted after
  // a refill.
  if (FList->topLevelItemCount() > 0)
    FList->setCurrentItem(FList->topLevelItem(0));
  UpdateActions();
}

// Empties the view alone; the breakpoints stay in the debugger's list and Refill brings them back.
void TBreakPointsPanel::Clear() {
  FList->clear();
  UpdateActions();
}

void TBreakPointsPanel::UpdateActions() {
  const bool selected = Selected() != nullptr;
  const bool any = FList->topLevelItemCount() > 0;
  for (const char *name : {"Delete", "ViewSource", "Properties", "ChangeEnabled"})
    Action(name)->setEnabled(selected);
  for (const char *name : {"DeleteAll", "DisableAll", "EnableAll"})
    Action(name)->setEnabled(any);
  // The second Selected call is reached only when the first found a breakpoint. setChecked does
  // not emit triggered, so setting the mark does not run the command and flip the breakpoint.
  Action("ChangeEnabled")->setChecked(selected && Selected()->Enabled());
}

// Takes the same way as the single toggle, a changed copy handed to Update, so the rows follow
// through Changed. Update is called even for a point that already has the wanted state.
void TBreakPointsPanel::SetAllEnabled(bool enabled) {
  TBRBreakPointList *list = BreakPointList();
  if (!list)
    return;
  for (int i = 0; i < list->Count(); ++i) {
    TBRBreakPoint &point = list->Items(i);
    TBRBreakPoint copy;
    point.Assign(copy);
    copy.SetPassCount(point.PassCount());
    copy.SetEnabled(enabled);
    list->Update(point, copy);
  }
}

void TBreakPointsPanel::ViewSource() {
  TDebugger *debugger = DebuggerIfMade();
  TBRBreakPoint *point = Selected();
  if (!debugger || !point)
    return;
  TDebugTextCoord own;
  point->GetOwnCoord(own);
  // The other source kinds into which the breakpoint's position translates are shown first,
  // without focus. Its own source comes last and takes the focus, so that the user ends there.
  for (uint8_t kind = dkQKPascal; kind <= dkNone; ++kind) {
    TDebugTextCoord coord;
    if (kind != own.Kind && point->GetCoord(kind, coord, debugger->BreakPoints().CrossRefTables()))
      debugger->Sources().ShowSourceLine(coord, 2, false, false);
  }
  own.Exact = 1;
  debugger->Sources().ShowSourceLine(own, 2, false, true);
}

bool TBreakPointsPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FList && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (FList->currentItem())
        Action("ViewSource")->trigger();
      // The key is consumed even when there is no current row, so the tree's own handling of it
      // does not run. The same holds for Insert and Delete; other keys go on to the base class.
      return true;
    }
    if (key == Qt::Key_Insert) {
      if (Action("AddSourceBreakPoint")->isEnabled())
        Action("AddSourceBreakPoint")->trigger();
      return true;
    }
    if (key == Qt::Key_Delete) {
      if (FList->currentItem())
        Action("Delete")->trigger();
      return true;
    }
  }
  return TBRPanel::eventFilter(watched, event);
}

std::vector<std::string> TBreakPointsPanel::Rows() const {
  std::vector<std::string> rows;
  for (int i = 0; i < FList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *row = FList->topLevelItem(i);
    rows.push_back(row->text(0).toStdString() + ":" + row->text(1).toStdString() + ":" +
                   row->text(2).toStdString() + ":" +
                   (row->data(0, Qt::UserRole + 1).toInt() == 0 ? "enabled" : "disabled"));
  }
  return rows;
}

// Gives nullptr when no panel is docked under the name or when it is of another class; the two
// functions below then do nothing.
TBreakPointsPanel *BreakPointsPanel() {
  return dynamic_cast<TBreakPointsPanel *>(shell::FindDockPanel("BreakPts"));
}

void RefillBreakpointsPanel() {
  if (TBreakPointsPanel *panel = BreakPointsPanel())
    panel->Refill();
}

void ClearBreakpointsPanel() {
  if (TBreakPointsPanel *panel = BreakPointsPanel())
    panel->Clear();
}

// ---- Properties dialog ----

TBreakPointPropertiesDialog::TBreakPointPropertiesDialog(QWidget *parent, TBRBreakPoint *edited, int mode)
    : QDialog(parent), FEdited(edited), FMode(mode), FWorking(std::make_unique<TBRBreakPoint>()) {
  setObjectName("frmBreakPointProp");
  // FWorking starts as a new, enabled breakpoint. Mode 0 with a breakpoint copies that one into
  // it, so the fields edit a copy and Cancel leaves the original as it was.
  FWorking->SetEnabled(true);
  if (FMode == 0 && FEdited) {
    FEdited->Assign(*FWorking);
    FWorking->SetPassCount(FEdited->PassCount());
  }
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  const auto edit = [this, form](const char *name, const char *label) {
    auto *line = new QLineEdit(this);
    line->setObjectName(name);
    form->addRow(QString::fromUtf8(label), line);
    return line;
  };
  FileNameEdit = edit("FileNameEdit", "&File name:");
  LineEdit = edit("LineEdit", "&Line number:");
  ConditionEdit = edit("ConditionEdit", "&Condition:");
  PassCountEdit = edit("PassCountEdit", "&Pass count:");
  ThreadIDEdit = edit("ThreadIDEdit", "Thread ID:");
  LogExpressionEdit = edit("LogExpressionEdit", "Log Expression:");
  TypeCombo = new QComboBox(this);
  TypeCombo->setObjectName("TypeCombo");
  for (const char *type : BreakpointTypeNames)
    TypeCombo->addItem(QString::fromUtf8(type));
  form->addRow(QStringLiteral("Type:"), TypeCombo);
  form->addRow(QStringLiteral("Address:"), new QLabel(this));
  form->addRow(QStringLiteral("Action:"), new QLabel(this));
  EnabledCheck = new QCheckBox(QStringLiteral("&Enabled:"), this);
  EnabledCheck->setObjectName("EnabledCheck");
  LogCheck = new QCheckBox(QStringLiteral("Log"), this);
  LogCheck->setObjectName("LogCheck");
  BreakCheck = new QCheckBox(QStringLiteral("Break"), this);
  BreakCheck->setObjectName("BreakCheck");
  form->addRow(EnabledCheck);
  form->addRow(LogCheck);
  form->addRow(BreakCheck);
  layout->addLayout(form);
  ErrorLabel = new QLabel(this);
  ErrorLabel->setObjectName("ErrorLabel");
  layout->addWidget(ErrorLabel);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  TDebugTextCoord coord;
  FWorking->GetOwnCoord(coord);
  FileNameEdit->setText(QString::fromStdString(coord.FileName));
  LineEdit->setText(coord.Line >= 0 ? QString::number(coord.Line + 1) : QString());
  ConditionEdit->setText(QString::fromStdString(FWorking->Condition()));
  PassCountEdit->setText(QString::number(FWorking->PassCount()));
  EnabledCheck->setChecked(FWorking->Enabled());
  ThreadIDEdit->setText(QString::number(FWorking->ThreadID()));
  BreakCheck->setChecked(FWorking->Break());
  LogCheck->setChecked(FWorking->Log());
  // A type outside 0 to 6 has no entry in the combo and is shown as the first one, "Execute".
  TypeCombo->setCurrentIndex(FWorking->BkptType() < 7 ? FWorking->BkptType() : 0);
  LogExpressionEdit->setText(QString::fromStdString(FWorking->LogExpression()));
  setWindowTitle(QString::fromStdString("Breakpoint Properties - " + DomainKindName(coord.Kind)));
  if (FMode == 0)
    ConditionEdit->setFocus();
}

TBreakPointPropertiesDialog::~TBreakPointPropertiesDialog() = default;

// Reads the fields into FWorking and hands it to the list; false keeps the dialog open. After an
// addition FWorking is empty, so this must not run a second time, which holds because accept
// closes the dialog on success.
bool TBreakPointPropertiesDialog::Apply() {
  TBRBreakPointList *list = BreakPointList();
  if (!list)
    return false;
  int32_t line = 0, passCount = 0, threadID = 0;
  // The numbers are read first: one that is not a whole number changes
  // nothing.
  for (const auto &[edit, value] : {std::pair{LineEdit, &line}, std::pair{PassCountEdit, &passCount},
                                   std::pair{ThreadIDEdit, &threadID}})
    if (!rtl::TryStrToInt(rtl::Trim(edit->text().toStdString()), *value)) {
      ErrorLabel->setText(QString::fromStdString(rtl::Format(msg::NotAnInteger, edit->text().toStdString())));
      return false;
    }
  TDebugTextCoord coord;
  // The position is read first and written back with a new file and line, so that its kind and
  // other fields are kept.
  FWorking->GetOwnCoord(coord);
  coord.FileName = rtl::Trim(FileNameEdit->text().toStdString());
  // Back to lines counted from 0: "10" in the box is stored as 9.
  coord.Line = line - 1;
  FWorking->SetCoord(coord);
  FWorking->SetEnabled(EnabledCheck->isChecked());
  FWorking->SetCondition(ConditionEdit->text().toStdString());
  FWorking->SetPassCount(passCount);
  FWorking->SetThreadID(threadID);
  FWorking->SetBreak(BreakCheck->isChecked());
  FWorking->SetLog(LogCheck->isChecked());
  // The combo's index is -1 when nothing is chosen; it becomes 0 instead of wrapping to 255 in the
  // cast.
  FWorking->SetBkptType(uint8_t(std::max(0, TypeCombo->currentIndex())));
  FWorking->SetLogExpression(LogExpressionEdit->text().toStdString());
  // An edit leaves the original object in the list and passes the new values; otherwise the list
  // takes over ownership of FWorking.
  if (FMode == 0 && FEdited)
    list->Update(*FEdited, *FWorking);
  else
    list->Add(std::move(FWorking));
  return true;
}

// Closes the dialog only when Apply succeeded, so after a bad number the error text stays visible
// and the entries can be corrected.
void TBreakPointPropertiesDialog::accept() {
  if (Apply())
    QDialog::accept();
}

// Blocks until the dialog closes. The dialog keeps the plain pointer, so the breakpoint must live
// that long.
bool ShowBreakpointProperties(QWidget *owner, TBRBreakPoint *breakPoint, int mode) {
  TBreakPointPropertiesDialog dialog(owner, breakPoint, mode);
  return dialog.exec() == QDialog::Accepted;
}

// ---- Call stack ----

TCallStackPanel::TCallStackPanel(int order, int group, int image, int site, const std::string &caption,
                                 const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FTree = new QTreeWidget(this);
  FTree->setObjectName("tvBrwFrames");
  FTree->setHeaderHidden(true);
  FTree->setRootIsDecorated(false);
  FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(FTree);
  FViewSource = MakeAction(this, "ViewSource", "&View Source", "View source");
  connect(FViewSource, &QAction::triggered, this, [this] { GoToFrame(FTree->currentItem()); });
  // Save takes the whole tree, Copy only the selected rows. Clear is an update without frames,
  // which empties the tree and FFrames together. The last function sets the state of "View
  // Source".
  const TListCommands commands = AddListCommands(
      *FTree, [this] { SaveLinesWithDialog(this, TreeText(*FTree, false)); },
      [this] { CopyLines(TreeText(*FTree, true)); }, [this] { BeginUpdate(), EndUpdate(); },
      [this] { FViewSource->setEnabled(FTree->currentItem() != nullptr); });
  (void)commands;
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
    FTree->setCurrentItem(item);
    GoToFrame(item);
  });
  // The panel made last is the one CallStackPanel returns.
  GCallStack = this;
}

TCallStackPanel::~TCallStackPanel() {
  // A panel made later may have taken the pointer over; it must survive the end of this one.
  if (GCallStack == this)
    GCallStack = nullptr;
}

QWidget *TCallStackPanel::GetMainControl() { return FTree; }

// Starts a new stack and stops repainting; EndUpdate must follow or the tree stays unpainted. Both
// lists are emptied here, as the rows hold indexes into FFrames.
void TCallStackPanel::BeginUpdate() {
  FFrames.clear();
  FTree->setUpdatesEnabled(false);
  FTree->clear();
}

void TCallStackPanel::AddFrame(uint8_t kind, const std::string &fileName, const std::string &text, int32_t line) {
  // Returns before FFrames grows, so a frame without text has neither a row nor an entry.
  if (text.empty())
    return;
  FFrames.push_back({kind, line, fileName});
  auto *node = new QTreeWidgetItem;
  node->setText(0, QString::fromStdString(text));
  // Rows are inserted at the top, so a row's position is not its frame's index: frames 0, 1, 2
  // stand as 2, 1, 0. The index is therefore stored in the row.
  node->setData(0, Qt::UserRole, int(FFrames.size() - 1));
  FTree->insertTopLevelItem(0, node);
  // The first frame finds no selection and becomes current; later ones go above it and leave the
  // selection alone.
  if (FTree->selectedItems().isEmpty()) {
    FTree->setCurrentItem(node);
    node->setSelected(true);
  }
}

void TCallStackPanel::EndUpdate() { FTree->setUpdatesEnabled(true); }

// Shows the frame in its own source and in the kinds that can be mapped from it. The execution
// point is asked for only to decide which of these views gets the focus.
void TCallStackPanel::GoToFrame(QTreeWidgetItem *node) {
  TDebugger *debugger = DebuggerIfMade();
  if (!node || !debugger)
    return;
  const int index = node->data(0, Qt::UserRole).toInt();
  if (index < 0 || index >= int(FFrames.size()))
    return;
  const TStackFrame &frame = FFrames[size_t(index)];
  TDebugSources &sources = debugger->Sources();
  uint8_t activeKind = dkNone;
  int32_t activeLine = -1;
  std::string activeFile;
  sources.GetExecutionPoint(activeKind, activeLine, activeFile);
  for (uint8_t kind = dkQKPascal; kind < dkNone; ++kind) {
    // The frame's own kind keeps its line as exact (the last field 1). A translated position
    // replaces it below with 0.
    TDebugTextCoord coord{kind, frame.FileName, frame.Line, 1};
    if (kind != frame.Kind) {
      // Only the pairs the source managers translate: generated server code
      // and the server source, the script and the browser source.
      TDebugSourceManager *manager = sources.ManagerOf(kind);
      if (!manager || manager != sources.ManagerOf(frame.Kind))
        continue;
      std::string file;
      int32_t line = -1;
      // A kind into which the line cannot be translated is left out; the loop goes on with the
      // others.
      if (!manager->MapLine(frame.FileName, frame.Line, false, line, file) || file.empty())
        continue;
      coord = {kind, file, line, 0};
    }
    // While execution stands in browser or server source (dkBravelBwr, dkBravelSvr), only the view
    // of that kind takes the focus. With any other active kind, each view shown asks for it, so
    // the last one keeps it.
    const bool focus = kind == activeKind || (activeKind != dkBravelBwr && activeKind != dkBravelSvr);
    sources.ShowSourceLine(coord, 2, false, focus);
  }
}

std::vector<std::string> TCallStackPanel::Rows() const { return TreeText(*FTree, false); }

TCallStackPanel *CallStackPanel() { return GCallStack; }

// ---- Log ----

TLogPanel::TLogPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FMemo = new QListWidget(this);
  FMemo->setObjectName("Memo1");
  FMemo->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(FMemo);
  const TListCommands commands = AddListCommands(
      *FMemo, [this] { SaveLinesWithDialog(this, Rows()); },
      [this] {
        std::vector<std::string> lines;
        for (int i = 0; i < FMemo->count(); ++i)
          if (FMemo->item(i)->isSelected())
            lines.push_back(FMemo->item(i)->text().toStdString());
        // With nothing selected, Copy takes the whole log instead of an empty text.
        CopyLines(lines.empty() ? Rows() : lines);
      },
      [this] { Clear(); }, [] {});
  (void)commands;
}

QWidget *TLogPanel::GetMainControl() { return FMemo; }

void TLogPanel::Add(const std::string &text) {
  FMemo->addItem(QString::fromStdString(text));
  FMemo->scrollToBottom();
  // Paints at once instead of waiting for the event loop, so a line is visible while the code that
  // logged it is still running.
  FMemo->repaint();
}

void TLogPanel::Clear() { FMemo->clear(); }

std::vector<std::string> TLogPanel::Rows() const {
  std::vector<std::string> rows;
  for (int i = 0; i < FMemo->count(); ++i)
    rows.push_back(FMemo->item(i)->text().toStdString());
  return rows;
}

// A text is dropped when no Log panel is docked; nothing is kept for a panel made later.
void AddToLogPanel(const std::string &text) {
  if (auto *panel = dynamic_cast<TLogPanel *>(shell::FindDockPanel("Log")))
    panel->Add(text);
}

void ClearLogPanel() {
  if (auto *panel = dynamic_cast<TLogPanel *>(shell::FindDockPanel("Log")))
    panel->Clear();
}

// ---- Factories and checks ----

static void InstallDebugPanels() {
  shell::SetStandardPanelFactory("BreakPts", [](int order, int group, int image, int site, const std::string &caption,
                                                const std::string &name) -> shell::TBRPanel * {
    return new TBreakPointsPanel(order, group, image, site, caption, name);
  });
  shell::SetStandardPanelFactory("CallStack", [](int order, int group, int image, int site,
                                                 const std::string &caption,
                                                 const std::string &name) -> shell::TBRPanel * {
    return new TCallStackPanel(order, group, image, site, caption, name);
  });
  shell::SetStandardPanelFactory("Log", [](int order, int group, int image, int site, const std::string &caption,
                                           const std::string &name) -> shell::TBRPanel * {
    return new TLogPanel(order, group, image, site, caption, name);
  });
  DebugSourcePanelsStep().Install();
  // One factory serves the four monitors: it captures nothing and passes on the name it is called
  // with, by which MakeMonitorPanel can tell them apart.
  for (const char *monitor : {"HTTPMonitor", "XMLMonitor", "JSONMonitor", "SQLMonitor"})
    shell::SetStandardPanelFactory(monitor, [](int order, int group, int image, int site, const std::string &caption,
                                               const std::string &name) {
      return MakeMonitorPanel(name, order, group, image, site, caption);
    });
}

static void UninstallDebugPanels() {
  DebugSourcePanelsStep().Uninstall();
  // An empty factory takes the registration back. A panel added to InstallDebugPanels needs its
  // name in this list too.
  for (const char *name : {"BreakPts", "CallStack", "Log", "HTTPMonitor", "XMLMonitor", "JSONMonitor", "SQLMonitor"})
    shell::SetStandardPanelFactory(name, {});
}

// The rows of a panel as text. The names tested first are answered by functions of their own,
// before the dock is searched. An unknown name gives an empty list, the same as a panel without
// rows.
std::vector<std::string> PanelRows(const std::string &name) {
  if (name == "TextView")
    return TextViewerRows();
  if (name == "Watches")
    return shell::WatchTreeRows();
  if (name == "DebugSource" || name == "DebugScripts")
    return DebugSourceViewRows(name == "DebugSource" ? dkQKPascal : dkScript);
  if (name == "BreakPts.changes") {
    TBreakPointsPanel *panel = BreakPointsPanel();
    return {panel ? std::to_string(panel->ChangesHeard()) : std::string()};
  }
  shell::TBRPanel *panel = shell::FindDockPanel(name);
  if (auto *points = dynamic_cast<TBreakPointsPanel *>(panel))
    return points->Rows();
  if (auto *stack = dynamic_cast<TCallStackPanel *>(panel))
    return stack->Rows();
  if (auto *log = dynamic_cast<TLogPanel *>(panel))
    return log->Rows();
  if (auto *sources = dynamic_cast<TSourcePanelForm *>(panel))
    return sources->Rows();
  if (auto *monitor = dynamic_cast<TMonitorPanel *>(panel)) {
    // The monitor must take in what is pending first, or its rows would lag behind.
    // RunPanelCommand does the same before it looks for a row.
    monitor->CatchUp();
    return monitor->Rows();
  }
  return {};
}

namespace {

// Finds a row by its whole text or by a path of indexes from 0. The text goes first, so a row
// labelled "1" wins over the second row.
QTreeWidgetItem *NodeAt(QTreeWidget &tree, const std::string &path) {
  // A top-level row by its whole text (which may hold dots).
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    if (tree.topLevelItem(i)->text(0).toStdString() == path)
      return tree.topLevelItem(i);
  QTreeWidgetItem *node = nullptr;
  size_t start = 0;
  // For "0.2" the first pass reads "0" and takes the first top row, the second reads "2", takes
  // its third child and stops, as no dot follows. With "<=", a dot at the end still leaves an
  // empty piece to read instead of being ignored.
  while (start <= path.size()) {
    const size_t dot = path.find('.', start);
    int32_t index = -1;
    if (!rtl::TryStrToInt(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start), index))
      return nullptr;
    // No node yet means the index counts top-level rows, afterwards the children of the node
    // reached. An index out of range ends the search with nullptr.
    QTreeWidgetItem *next = node ? (index >= 0 && index < node->childCount() ? node->child(index) : nullptr)
                                 : (index >= 0 && index < tree.topLevelItemCount() ? tree.topLevelItem(index) : nullptr);
    if (!next)
      return nullptr;
    node = next;
    if (dot == std::string::npos)
      break;
    start = dot + 1;
  }
  return node;
}

} // namespace

// Runs one command, words[0], with its argument, words[1]; further words are ignored. On false,
// error holds the reason; on success it is left untouched.
bool RunPanelCommand(const std::string &name, const std::vector<std::string> &words, std::string &error) {
  shell::TBRPanel *panel = shell::FindDockPanel(name);
  if (!panel) {
    error = "no panel " + name;
    return false;
  }
  if (auto *monitor = dynamic_cast<TMonitorPanel *>(panel))
    monitor->CatchUp();
  if (words.size() < 2) {
    error = "a panel command and its argument";
    return false;
  }
  const std::string &command = words[0];
  if (command == "action") {
    QAction *action = panel->findChild<QAction *>(QString::fromStdString(words[1]));
    if (!action) {
      error = "the panel has no action " + words[1];
      return false;
    }
    // trigger does nothing on a disabled action, so this case is reported instead of passing for a
    // success.
    if (!action->isEnabled()) {
      error = "the action " + words[1] + " is disabled";
      return false;
    }
    action->trigger();
    return true;
  }
  // Commands from here on need a tree; the Log panel has a plain list and fails here.
  auto *tree = panel->findChild<QTreeWidget *>();
  if (!tree) {
    error = "the panel has no tree";
    return false;
  }
  // Handled before the row search because its argument names a key, not a row. Any word other than
  // "Return" and "Insert" stands for Delete.
  if (command == "key") {
    const int key = words[1] == "Return" ? Qt::Key_Return : words[1] == "Insert" ? Qt::Key_Insert : Qt::Key_Delete;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Delivered at once and through the event filters, so it reaches
    // TBreakPointsPanel::eventFilter like a real key press. The result does not tell whether the
    // key had an effect.
    QApplication::sendEvent(tree, &press);
    return true;
  }
  QTreeWidgetItem *node = NodeAt(*tree, words[1]);
  if (!node) {
    error = "the panel has no row " + words[1];
    return false;
  }
  if (command == "select") {
    // Trees with extended selection may hold several selected rows; clearing first leaves just
    // this one.
    tree->clearSelection();
    tree->setCurrentItem(node);
    node->setSelected(true);
  } else if (command == "doubleclick") {
    tree->setCurrentItem(node);
    // Emitting the signal runs the handlers connected to a double click without any mouse event.
    emit tree->itemDoubleClicked(node, 0);
  } else if (command == "expand") {
    node->setExpanded(true);
  } else {
    error = "unknown panel command " + command;
    return false;
  }
  return true;
}

foundation::TStartupStep DebugPanelsStep() { return {"DebugPanels", InstallDebugPanels, UninstallDebugPanels, {}}; }

} // namespace bravel::debug::gui
