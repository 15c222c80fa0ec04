// The table designer's windows over its models.
#include "dbdesign/gui/TableDesignView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "database/Database.h"
#include "database/Definitions.h"
#include "dbdesign/DesignGrid.h"
#include "dbdesign/FieldDefinitionFrame.h"
#include "dbdesign/IndexEditor.h"
#include "dbdesign/TableDesignFrame.h"
#include "dbdesign/UDTEditor.h"
#include "foundation/gui/MessageDialogs.h"

namespace bravel::dbdesign::gui {

namespace {

// The models hold std::string and the widgets QString. fromStdString reads UTF-8 and toStdString,
// used on the way back, writes it, so text survives the round trip.
QString Q(const std::string &text) { return QString::fromStdString(text); }

// Turns a Qt key code into the grid's own key constant. gkOther tells eventFilter that the key is
// no grid command, so the edit control gets it unchanged.
int GridKeyOf(int key) {
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return gkEnter;
  case Qt::Key_Escape:
    return gkEscape;
  case Qt::Key_Left:
    return gkLeft;
  case Qt::Key_Right:
    return gkRight;
  case Qt::Key_Up:
    return gkUp;
  case Qt::Key_Down:
    return gkDown;
  case Qt::Key_Tab:
  // Qt reports Shift+Tab as Key_Backtab. Both become gkTab here, and the direction travels
  // separately as the gsShift bit that ShiftOf sets.
  case Qt::Key_Backtab:
    return gkTab;
  case Qt::Key_Home:
    return gkHome;
  case Qt::Key_End:
    return gkEnd;
  case Qt::Key_Space:
    return gkSpace;
  case Qt::Key_F2:
    return gkF2;
  case Qt::Key_Delete:
    return gkDelete;
  case Qt::Key_PageUp:
    return gkPageUp;
  case Qt::Key_PageDown:
    return gkPageDown;
  default:
    return gkOther;
  }
}

// The marker of a primary key field: a small gold key. Made when a row
// becomes a key row, so no picture outlives the application.
QIcon KeyIcon() {
  QPixmap picture(12, 12);
  // A new pixmap has undefined contents, so it is cleared before the key is drawn on it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(128, 96, 0), 1.5));
  painter.setBrush(QColor(230, 180, 40));
  painter.drawEllipse(QRectF(1, 1, 5, 5));
  painter.drawLine(QPointF(5.5, 5.5), QPointF(11, 11));
  painter.drawLine(QPointF(9, 9), QPointF(11, 7));
  // Ends the painting before the picture is copied into the icon; otherwise the painter would
  // still be active on it at that point.
  painter.end();
  return QIcon(picture);
}

// Collects the modifiers as gs bits that can be combined: Ctrl+Shift+Tab gives gsShift | gsCtrl.
unsigned ShiftOf(const QKeyEvent &event) {
  unsigned shift = 0;
  // Key_Backtab counts as shifted by itself, because GridKeyOf has already folded it into gkTab
  // and the direction would be lost without the bit.
  if (event.modifiers() & Qt::ShiftModifier || event.key() == Qt::Key_Backtab)
    shift |= gsShift;
  if (event.modifiers() & Qt::ControlModifier)
    shift |= gsCtrl;
  if (event.modifiers() & Qt::AltModifier)
    shift |= gsAlt;
  return shift;
}

// Builds the widget name from the caption without its spaces: "Validation Rule" gives
// "ValidationRuleEdit", or "ValidationRuleCombo" for a choice. The property view's constructor
// sets this name and its Refresh finds the widget by it, so Caption and Choice must not change in
// between, and two properties must not yield the same name.
std::string ObjectNameOf(const TFieldProperty &property) {
  std::string name;
  for (char c : property.Caption)
    if (c != ' ')
      name += c;
  return name + (property.Choice ? "Combo" : "Edit");
}

// Replaces the items only when they differ from those shown, since clearing also drops the current
// choice and the text. After a rebuild the current item is not meaningful: each caller sets the
// index or the text next. The change can emit signals, so callers hold FRefreshing meanwhile.
void SetItems(QComboBox &combo, const std::vector<std::string> &items) {
  QStringList list;
  for (const std::string &item : items)
    list << Q(item);
  QStringList current;
  for (int i = 0; i < combo.count(); ++i)
    current << combo.itemText(i);
  if (current == list)
    return;
  combo.clear();
  combo.addItems(list);
}

} // namespace

// ---- TDesignGridView

TDesignGridView::TDesignGridView(TDesignGrid &grid, QWidget *parent) : QWidget(parent), FGrid(grid) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Row 0 of the grid holds the headers, which the table shows in its header view. Table row r is
  // therefore grid row r + 1: a grid of 5 rows gives a table of 4. The max keeps a grid without
  // rows from asking for -1.
  FTable = new QTableWidget(std::max(grid.RowCount() - 1, 0), grid.ColCount(), this);
  FTable->setObjectName("DesignGrid");
  FTable->verticalHeader()->hide();
  FTable->verticalHeader()->setDefaultSectionSize(18);
  // Qt's own cell editing stays off. The grid's CellEditor decides what is edited, and FEdit or
  // FCombo is laid over the cell to show it.
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->setSelectionMode(QAbstractItemView::NoSelection);
  FTable->setFocusPolicy(Qt::ClickFocus);
  layout->addWidget(FTable);
  // The edit controls are children of the viewport because visualRect, which places them in
  // Refresh, answers in viewport coordinates.
  FEdit = new QLineEdit(FTable->viewport());
  FEdit->setObjectName("CellEdit");
  FEdit->hide();
  FEdit->installEventFilter(this);
  FCombo = new QComboBox(FTable->viewport());
  FCombo->setObjectName("CellCombo");
  FCombo->setEditable(true);
  FCombo->setInsertPolicy(QComboBox::NoInsert);
  FCombo->setMaxVisibleItems(12);
  FCombo->hide();
  FCombo->installEventFilter(this);
  // In an editable combo box the typing goes to its inner line edit, so that needs the filter as
  // well as the combo box itself.
  FCombo->lineEdit()->installEventFilter(this);
  // textEdited fires for typing but not for setText, so filling the control in Refresh does not
  // come back here.
  connect(FEdit, &QLineEdit::textEdited, this, [this] { SyncEditorState(); });
  connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { SyncEditorState(); });
  connect(FCombo, &QComboBox::activated, this, [this](int index) {
    if (FRefreshing)
      return;
    // The picked item goes to the cell editor first; Refresh then shows what the editor made of
    // it.
    FGrid.CellEditor->PickItem(index);
    Refresh();
  });
  connect(FTable, &QTableWidget::cellPressed, this, [this](int row, int col) {
    // Typed text and selection must reach the cell editor before the current cell moves, while the
    // editor still stands on the old cell. The row is shifted by one for the header row: a press
    // in table row 0 moves to grid row 1.
    SyncEditorState();
    FGrid.MoveCurrentCellTo(col, row + 1, false);
    Refresh();
  });
  // Changes made by the model itself reach the widgets through this handler. Those that arise
  // while a refresh runs are dropped, since that refresh is already reading the grid.
  FGrid.OnChanged = [this] {
    if (!FRefreshing)
      Refresh();
  };
  Refresh();
}

// The handler captured this view, so it is removed before the view goes. The grid must still be
// alive at that moment.
TDesignGridView::~TDesignGridView() { FGrid.OnChanged = nullptr; }

// Answers the control laid over the edited cell, or null when neither is shown. isVisible is also
// false while a parent window is hidden, so an edit in a hidden view yields null.
QWidget *TDesignGridView::EditorControl() const {
  if (FEdit->isVisible())
    return FEdit;
  return FCombo->isVisible() ? FCombo : nullptr;
}

// Carries text, cursor and selection from the shown control to the cell editor. It runs after
// typing and before each key or click the editor has to judge. During a refresh it does nothing,
// because the data then flows the other way and a half-filled control would overwrite the editor.
void TDesignGridView::SyncEditorState() {
  TCellEditor &editor = *FGrid.CellEditor;
  if (!editor.IsEditing() || FRefreshing)
    return;
  QLineEdit *line = editor.GetEditorKind() == ekComboBox ? FCombo->lineEdit() : FEdit;
  // Without a selection the cursor position is the start and the length is 0: a cursor after the
  // second letter of "Name" gives start 2, length 0.
  const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
  const int length = line->hasSelectedText() ? int(line->selectedText().toStdString().size()) : 0;
  editor.SetEditorState(line->text().toStdString(), start, length);
}

// Brings the whole table and the edit control in line with the grid. FRefreshing blocks nested
// calls and keeps the handlers from writing back what is only being displayed.
void TDesignGridView::Refresh() {
  if (FRefreshing)
    return;
  FRefreshing = true;
  const int rows = std::max(FGrid.RowCount() - 1, 0);
  if (FTable->rowCount() != rows)
    FTable->setRowCount(rows);
  QStringList headers;
  for (int col = 0; col < FGrid.ColCount(); ++col)
    headers << Q(FGrid.GetHeaderText(col));
  FTable->setHorizontalHeaderLabels(headers);
  // Row captions are optional. Without the callback the vertical header stays hidden, as the
  // constructor left it; with it, the callback gets grid row numbers, starting at 1.
  if (RowCaption) {
    QStringList captions;
    for (int row = 1; row <= rows; ++row)
      captions << Q(RowCaption(row));
    FTable->setVerticalHeaderLabels(captions);
    FTable->verticalHeader()->show();
  }
  for (int row = 1; row <= rows; ++row) {
    // Filtered rows are hidden and not removed, so the fixed offset of one between table rows and
    // grid rows holds for each row.
    FTable->setRowHidden(row - 1, !FGrid.IsRowVisible(row));
    for (int col = 0; col < FGrid.ColCount(); ++col) {
      std::string text = FGrid.GetCellText(col, row);
      // The marker is added only to the displayed copy of the first column's text; the grid's own
      // value stays as it is.
      if (MarkCurrentRow && col == 0 && row == FGrid.CurrentRow)
        text += ">";
      QTableWidgetItem *item = FTable->item(row - 1, col);
      // A table cell has no item until one is set. It is made on the first refresh that reaches
      // the cell and reused afterwards; the table owns it.
      if (!item) {
        item = new QTableWidgetItem;
        FTable->setItem(row - 1, col, item);
      }
      if (item->text() != Q(text))
        item->setText(Q(text));
      if (col == 0) {
        const bool key = FGrid.IsKeyRow(row);
        // An icon on the item means it was a key row at the last refresh. Only a difference sets
        // it anew: a key row without icon gets one, a former key row loses it, and otherwise no
        // picture is painted.
        if (key != !item->icon().isNull())
          item->setIcon(key ? KeyIcon() : QIcon());
        item->setToolTip(key ? QStringLiteral("Primary Key") : QString());
      }
      // Grey marks a cell the grid will not let be edited. The empty brush returns the item to the
      // table's normal colour when that changes.
      item->setForeground(FGrid.AllowEdit(col, row) ? QBrush() : QBrush(QColor(128, 128, 128)));
      if (ColumnSelected)
        item->setBackground(ColumnSelected(col) ? palette().highlight() : QBrush());
    }
  }
  TCellEditor &editor = *FGrid.CellEditor;
  // Both controls are hidden first, so that none stays behind when the edit has ended, moved, or
  // switched between plain text and combo box.
  FEdit->hide();
  FCombo->hide();
  // An edit on grid row 0 would have no table row to lie over, so only rows from 1 on are placed.
  if (editor.IsEditing() && editor.Row >= 1) {
    const bool combo = editor.GetEditorKind() == ekComboBox;
    QWidget *control = combo ? static_cast<QWidget *>(FCombo) : FEdit;
    QLineEdit *line = combo ? FCombo->lineEdit() : FEdit;
    if (combo)
      SetItems(*FCombo, editor.Items);
    // The control covers exactly the edited cell, made two pixels taller. Grid row 3 is looked up
    // as table row 2.
    const QRect rect = FTable->visualRect(FTable->model()->index(editor.Row - 1, editor.Col));
    control->setGeometry(rect.adjusted(0, 0, 0, 2));
    // setText moves the cursor to the end, so equal text is left alone. The selection is then set
    // from the editor, where a length of 0 merely places the cursor.
    if (line->text() != Q(editor.Text))
      line->setText(Q(editor.Text));
    line->setSelection(editor.SelStart, editor.SelLength);
    control->show();
    control->raise();
    // Hiding the control above took the keyboard focus from it, so it is handed back for typing to
    // go on.
    control->setFocus();
  }
  FRefreshing = false;
}

// Offers keys to the cell editor before the edit control sees them. Returning true swallows the
// key; returning false lets the control handle it, as with a letter typed into the plain edit.
bool TDesignGridView::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto &key = static_cast<QKeyEvent &>(*event);
  TCellEditor &editor = *FGrid.CellEditor;
  if (!editor.IsEditing())
    return false;
  // The editor judges the key by its text and cursor, so it first gets the control's present
  // state.
  SyncEditorState();
  const unsigned shift = ShiftOf(key);
  const bool inCombo = watched == FCombo || watched == FCombo->lineEdit();
  const QString typed = key.text();
  // In a combo box a single printable character without Ctrl or Alt goes to ComboKeyPress first.
  // If that declines, the key continues below like any other.
  if (inCombo && typed.size() == 1 && typed[0].isPrint() && !(shift & (gsCtrl | gsAlt)) &&
      editor.ComboKeyPress(char(typed[0].toLatin1()))) {
    Refresh();
    return true;
  }
  const int gridKey = GridKeyOf(key.key());
  // A refused key stays with the control: when EditorKeyDown answers false to Left, the cursor
  // moves one letter inside the text as usual.
  if (gridKey != gkOther && editor.EditorKeyDown(gridKey, shift)) {
    Refresh();
    return true;
  }
  return false;
}

// ---- TFieldPropertyView

TFieldPropertyView::TFieldPropertyView(TFieldDefinitionFrame &panel, QLabel *description, QWidget *parent)
    : QWidget(parent), FPanel(panel), FDescription(description) {
  setObjectName("FieldProperties");
  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(15, 8, 15, 8);
  layout->setVerticalSpacing(1);
  if (!FPanel.Controls.empty())
    BuildControls(*layout);
  int row = 0;
  for (const TFieldProperty &property : FPanel.Properties) {
    // The handlers below outlive the loop, so they keep the kind by value and hand it to the panel
    // to say which property was changed.
    const int kind = property.Kind;
    auto *caption = new QLabel(Q(property.Caption), this);
    caption->setObjectName(Q(ObjectNameOf(property) + "Caption"));
    caption->setFixedWidth(110);
    QWidget *control = nullptr;
    if (property.Choice) {
      auto *combo = new QComboBox(this);
      // activated comes only from a choice by the user, so setting the index in Refresh does not
      // write the value back.
      connect(combo, &QComboBox::activated, this, [this, kind, combo](int index) {
        if (!FRefreshing)
          FPanel.SetPropertyValue(kind, combo->itemText(index).toStdString());
      });
      control = combo;
    } else {
      auto *edit = new QLineEdit(this);
      connect(edit, &QLineEdit::textEdited, this,
              [this, kind](const QString &text) { FPanel.SetPropertyValue(kind, text.toStdString()); });
      control = edit;
    }
    control->setObjectName(Q(ObjectNameOf(property)));
    layout->addWidget(caption, row, 0);
    layout->addWidget(control, row, 1);
    ++row;
  }
  // The empty row after the last property takes the spare height, which keeps the rows together at
  // the top.
  layout->setRowStretch(row, 1);
  // The panel calls this after its properties change. The destructor of TTableDesignView clears
  // it, as the panel is reached through the frame there.
  FPanel.OnChanged = [this] { Refresh(); };
  Refresh();
}

// Shows the panel's present values, states and description. Widgets are looked up by the names
// given in the constructor; a property without its widgets is skipped.
void TFieldPropertyView::Refresh() {
  if (FRefreshing)
    return;
  FRefreshing = true;
  for (const TFieldProperty &property : FPanel.Properties) {
    const QString name = Q(ObjectNameOf(property));
    auto *caption = findChild<QLabel *>(name + "Caption");
    QWidget *control = findChild<QWidget *>(name);
    if (!caption || !control)
      continue;
    // Three outcomes come from the state: psHidden removes caption and control from view,
    // psEditable enables them, and any other state shows them greyed.
    const bool shown = property.State != psHidden;
    caption->setVisible(shown);
    control->setVisible(shown);
    caption->setEnabled(property.State == psEditable);
    control->setEnabled(property.State == psEditable);
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
      // The items come before the index, since the value is searched among them. A value that is
      // not in the list gives -1 and leaves the combo box without a choice.
      SetItems(*combo, property.Items);
      combo->setCurrentIndex(combo->findText(Q(property.Value)));
    } else if (auto *edit = qobject_cast<QLineEdit *>(control); edit && edit->text() != Q(property.Value)) {
      // Reached only when the text differs, so a refresh caused by typing in this edit does not
      // throw the cursor to the end.
      edit->setText(Q(property.Value));
    }
  }
  RefreshControls();
  if (FDescription) {
    FDescription->setText(Q(FPanel.Description));
    // A notice is centred and red. Both the alignment and the style are set each time, so the next
    // ordinary description does not inherit them.
    FDescription->setAlignment(FPanel.DescriptionIsNotice ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    FDescription->setStyleSheet(FPanel.DescriptionIsNotice ? "color: red" : "");
  }
  FRefreshing = false;
}

// Builds the widgets for a panel that describes its own controls. Each control goes to the grid of
// its page, or to a common container when it has no valid page. Handlers pass changes on by
// control name, and RefreshControls finds the widgets by the same name.
void TFieldPropertyView::BuildControls(QGridLayout &layout) {
  // The controls go on the panel or on their pages; a label opens a row
  // that the edits and combo boxes after it continue, any other control
  // has a row of its own.
  std::vector<QWidget *> containers;
  if (!FPanel.Pages.empty()) {
    FPages = new QTabWidget(this);
    FPages->setObjectName("PageControl");
    for (const auto &[name, caption] : FPanel.Pages) {
      auto *page = new QWidget(FPages);
      page->setObjectName(Q(name));
      // A layout constructed with a widget installs itself there, so it needs no variable and is
      // fetched back through layout() below.
      new QGridLayout(page);
      FPages->addTab(page, Q(caption));
      containers.push_back(page);
    }
    layout.addWidget(FPages, 0, 0, 1, 2);
  }
  auto *own = new QWidget(this);
  own->setObjectName("FieldControls");
  new QGridLayout(own);
  layout.addWidget(own, 1, 0, 1, 2);
  // One row and column position for each page, plus a last one for the common container. Rows
  // start at -1 because the first control steps forward before it is placed, landing in row 0.
  std::vector<std::pair<int, int>> cursors(containers.size() + 1, {-1, 0});
  // Tells for each container whether its latest row was opened by a label and can still take edits
  // and combo boxes.
  std::vector<bool> open(containers.size() + 1, false);
  for (const TFrameControl &control : FPanel.Controls) {
    // With two pages, Page 1 gives slot 1, while Page -1 or 5 gives slot 2, the common container.
    // The sign is tested before the conversion to size_t, which would turn -1 into a huge number.
    const size_t slot = control.Page >= 0 && size_t(control.Page) < containers.size() ? size_t(control.Page)
                                                                                       : containers.size();
    QWidget *container = slot < containers.size() ? containers[slot] : own;
    auto *grid = static_cast<QGridLayout *>(container->layout());
    // A copy for the handlers to keep, so they depend on neither the loop's reference nor the
    // position of the control in the list.
    const std::string name = control.Name;
    QWidget *widget = nullptr;
    switch (control.Kind) {
    case fcLabel:
      widget = new QLabel(Q(control.Caption), container);
      break;
    case fcEdit: {
      auto *edit = new QLineEdit(container);
      connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) {
        if (!FRefreshing)
          FPanel.SetControlText(name, text.toStdString());
      });
      widget = edit;
      break;
    }
    case fcComboBox: {
      auto *combo = new QComboBox(container);
      // A combo box without items shows a text of its own.
      combo->setEditable(control.Items.empty());
      // Unlike activated, currentTextChanged also fires when code changes the combo box. The
      // FRefreshing test is what keeps a refresh from writing an interim text into the panel.
      connect(combo, &QComboBox::currentTextChanged, this, [this, name](const QString &text) {
        if (!FRefreshing)
          FPanel.SetControlText(name, text.toStdString());
      });
      widget = combo;
      break;
    }
    case fcCheckBox:
    case fcRadioButton:
    case fcButton: {
      QAbstractButton *button = nullptr;
      if (control.Kind == fcCheckBox)
        button = new QCheckBox(container);
      else if (control.Kind == fcRadioButton)
        button = new QRadioButton(container);
      else
        button = new QPushButton(container);
      button->setText(Q(control.Caption));
      // The panel decides which radio button of a group is checked.
      if (auto *radio = qobject_cast<QRadioButton *>(button))
        radio->setAutoExclusive(false);
      // The new check state is stored in the panel's control before ControlClicked runs, so the
      // panel's reaction sees it. Clicking a checked radio button again arrives with checked
      // false, yet it is stored as true; Refresh then puts the mark back.
      connect(button, &QAbstractButton::clicked, this, [this, name](bool checked) {
        if (FRefreshing)
          return;
        // A radio button clicked is the checked one of its group.
        if (TFrameControl *clicked = FPanel.FindControl(name); clicked && clicked->Kind != fcButton)
          clicked->Checked = clicked->Kind == fcRadioButton || checked;
        FPanel.ControlClicked(name);
        Refresh();
      });
      widget = button;
      break;
    }
    }
    widget->setObjectName(Q(name));
    // Label, edit, combo box, check box, edit land at (0,0), (0,1), (0,2), (1,1) and (2,1). The
    // check box closes the row, so the last edit starts a new one.
    auto &[row, column] = cursors[slot];
    const bool continues = open[slot] && (control.Kind == fcEdit || control.Kind == fcComboBox);
    if (continues) {
      ++column;
    } else {
      ++row;
      column = control.Kind == fcLabel ? 0 : 1;
    }
    open[slot] = control.Kind == fcLabel || continues;
    // A check box or radio button is as wide as its caption: a click beside
    // it is no click on it.
    const bool button = control.Kind == fcCheckBox || control.Kind == fcRadioButton;
    grid->addWidget(widget, row, column, button ? Qt::AlignLeft : Qt::Alignment());
  }
  // Gives the spare height to the row below the last control in each container. A page without
  // controls still has row -1, so its row 0 stretches.
  for (size_t slot = 0; slot < cursors.size(); ++slot) {
    QWidget *container = slot < containers.size() ? containers[slot] : own;
    static_cast<QGridLayout *>(container->layout())->setRowStretch(cursors[slot].first + 1, 1);
  }
}

// The counterpart of BuildControls, called by Refresh while FRefreshing is set. That matters
// because setting items or text in a combo box emits the signal its handler listens to.
void TFieldPropertyView::RefreshControls() {
  if (FPages)
    FPages->setVisible(FPanel.PagesVisible);
  for (const TFrameControl &control : FPanel.Controls) {
    QWidget *widget = findChild<QWidget *>(Q(control.Name));
    if (!widget)
      continue;
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->text() != Q(control.Text)) {
      edit->setText(Q(control.Text));
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
      SetItems(*combo, control.Items);
      // An editable combo box, built for a control without items, can show free text. The other
      // kind can only select an entry, and a text not among its items leaves it without a choice.
      if (combo->isEditable())
        combo->setEditText(Q(control.Text));
      else
        combo->setCurrentIndex(combo->findText(Q(control.Text)));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable()) {
      // Push buttons are not checkable and never get here; check boxes and radio buttons take the
      // state the panel holds. Setting it emits no clicked signal, so ControlClicked is not
      // triggered.
      button->setChecked(control.Checked);
    }
  }
}

// ---- TTableDesignView

TTableDesignView::TTableDesignView(TTableDesignFrame &frame, QWidget *parent) : QWidget(parent), FFrame(frame) {
  setObjectName(Q(frame.Name));
  auto *layout = new QVBoxLayout(this);
  FGridView = new TDesignGridView(frame.Grid(), this);
  layout->addWidget(FGridView, 3);
  auto *caption = new QLabel("Field Properties", this);
  layout->addWidget(caption);
  // Created before the property view, which needs it for its messages, but added to the layout
  // after it so that it appears below.
  auto *description = new QLabel(this);
  description->setObjectName("DescriptionLabel");
  description->setWordWrap(true);
  // A frame may have no field panel. The grid then stands without a property view, and OnLoaded
  // tests for that.
  if (TFieldDefinitionFrame *panel = frame.FieldDefFrame()) {
    FProperties = new TFieldPropertyView(*panel, description, this);
    layout->addWidget(FProperties, 2);
  }
  layout->addWidget(description);
  QHeaderView *header = FGridView->Table()->horizontalHeader();
  // The stored widths are applied before the handler is connected, so this first pass does not
  // write them back to the frame.
  for (size_t col = 0; col < frame.ColumnWidths.size(); ++col)
    header->resizeSection(int(col), frame.ColumnWidths[col]);
  // Widths changed by dragging are kept in the frame. Columns beyond its stored list are ignored
  // instead of enlarging the list.
  connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int width) {
    if (col >= 0 && size_t(col) < FFrame.ColumnWidths.size())
      FFrame.ColumnWidths[size_t(col)] = width;
  });
  // The item's editor frees its frames before its window: the view, whose
  // grid and property views hold the frame's grid and panel, goes first.
  frame.OnFreed = [this] { delete this; };
  // After the frame has loaded, its widths may have changed along with the design, so the header
  // follows them first and the grid and properties are then read afresh. Only sections that differ
  // are resized.
  frame.OnLoaded = [this] {
    QHeaderView *loaded = FGridView->Table()->horizontalHeader();
    for (size_t col = 0; col < FFrame.ColumnWidths.size(); ++col)
      if (loaded->sectionSize(int(col)) != FFrame.ColumnWidths[col])
        loaded->resizeSection(int(col), FFrame.ColumnWidths[col]);
    FGridView->Refresh();
    if (FProperties)
      FProperties->Refresh();
  };
}

// Detaches the handlers that lead into this view. The body runs before Qt deletes the child
// widgets, so the panel's handler is gone before the property view it points to.
TTableDesignView::~TTableDesignView() {
  FFrame.OnLoaded = nullptr;
  FFrame.OnFreed = nullptr;
  if (TFieldDefinitionFrame *panel = FFrame.FieldDefFrame())
    panel->OnChanged = nullptr;
}

// ---- TIndexEditorDialog

TIndexEditorDialog::TIndexEditorDialog(TIndexEditor &editor, QWidget *parent) : QDialog(parent), FEditor(editor) {
  setWindowTitle("Table Indices");
  setObjectName("IndexEditor");
  auto *layout = new QGridLayout(this);
  // Names a widget and hands it back as a plain QWidget, which is why the buttons are cast to
  // QPushButton when their signals are connected. The casts hold because each was created as a
  // push button.
  auto named = [](QWidget *widget, const char *name) {
    widget->setObjectName(name);
    return widget;
  };
  FIndices = new QListWidget(this);
  FIndices->setObjectName("IndicesListBox");
  FName = new QLineEdit(this);
  FName->setObjectName("IndexNameEdit");
  FIndexFields = new QListWidget(this);
  FIndexFields->setObjectName("IndexColumnsListBox");
  FTableFields = new QListWidget(this);
  FTableFields->setObjectName("ColumnsListBox");
  FUnique = new QCheckBox("Unique", this);
  FUnique->setObjectName("UniqueCheckBox");
  FAscending = new QRadioButton("Ascending", this);
  FAscending->setObjectName("AscendingRadio");
  FDescending = new QRadioButton("Descending", this);
  FDescending->setObjectName("DescendingRadio");
  auto *newIndex = named(new QPushButton("New Index", this), "NewIndexButton");
  auto *deleteIndex = named(new QPushButton("Delete Index", this), "DeleteIndexButton");
  FAdd = named(new QPushButton(">", this), "AddFieldButton");
  FRemove = named(new QPushButton("<", this), "RemoveFieldButton");
  FPromote = named(new QPushButton("Promote", this), "PromoteButton");
  FDemote = named(new QPushButton("Demote", this), "DemoteButton");
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(new QLabel("Indices", this), 0, 0);
  layout->addWidget(FIndices, 1, 0, 6, 1);
  layout->addWidget(new QLabel("Index Name", this), 0, 1);
  layout->addWidget(FName, 1, 1);
  layout->addWidget(new QLabel(" Indexed Fields", this), 2, 1);
  layout->addWidget(FIndexFields, 3, 1, 4, 1);
  layout->addWidget(FAdd, 3, 2);
  layout->addWidget(FRemove, 4, 2);
  layout->addWidget(FPromote, 5, 2);
  layout->addWidget(FDemote, 6, 2);
  layout->addWidget(new QLabel("Table Fields", this), 2, 3);
  layout->addWidget(FTableFields, 3, 3, 4, 1);
  layout->addWidget(FUnique, 7, 1);
  layout->addWidget(FAscending, 7, 2);
  layout->addWidget(FDescending, 7, 3);
  layout->addWidget(newIndex, 8, 0);
  layout->addWidget(deleteIndex, 8, 1);
  layout->addWidget(buttons, 8, 3);
  // Choosing another index loads its values into the editor, so all controls are refilled. Rows
  // changed by Refresh itself are ignored.
  connect(FIndices, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FRefreshing) {
      FEditor.SelectIndex(row);
      Refresh();
    }
  });
  // textChanged also fires when Refresh fills the name, hence the flag.
  connect(FName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!FRefreshing)
      FEditor.Name = text.toStdString();
  });
  connect(FUnique, &QCheckBox::toggled, this, [this](bool on) {
    if (!FRefreshing)
      FEditor.Unique = on;
  });
  // One handler serves both radio buttons: they share a parent and exclude each other, so checking
  // Descending unchecks Ascending and arrives here as false.
  connect(FAscending, &QRadioButton::toggled, this, [this](bool on) {
    if (!FRefreshing)
      FEditor.Ascending = on;
  });
  connect(FIndexFields, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FRefreshing)
      FEditor.SelectedField = row;
  });
  // Wraps an editor command so that each button refreshes the dialog after its work. Rows are read
  // inside the work, at the click and not when connected; without a current row the editor
  // receives -1.
  auto command = [this](auto work) {
    return [this, work] {
      work();
      Refresh();
    };
  };
  connect(static_cast<QPushButton *>(newIndex), &QPushButton::clicked, this, command([this] { FEditor.NewIndex(); }));
  connect(static_cast<QPushButton *>(deleteIndex), &QPushButton::clicked, this,
          command([this] { FEditor.DeleteIndex(); }));
  connect(static_cast<QPushButton *>(FAdd), &QPushButton::clicked, this,
          command([this] { FEditor.AddField(FTableFields->currentRow()); }));
  connect(FTableFields, &QListWidget::itemDoubleClicked, this,
          command([this] { FEditor.AddField(FTableFields->currentRow()); }));
  connect(static_cast<QPushButton *>(FRemove), &QPushButton::clicked, this,
          command([this] { FEditor.RemoveField(FIndexFields->currentRow()); }));
  connect(FIndexFields, &QListWidget::itemDoubleClicked, this,
          command([this] { FEditor.RemoveField(FIndexFields->currentRow()); }));
  connect(static_cast<QPushButton *>(FPromote), &QPushButton::clicked, this,
          command([this] { FEditor.Promote(FIndexFields->currentRow()); }));
  connect(static_cast<QPushButton *>(FDemote), &QPushButton::clicked, this,
          command([this] { FEditor.Demote(FIndexFields->currentRow()); }));
  // OK only closes the dialog as accepted. The changes reach the table when EditIndexes in
  // InstallTableDesigner calls Apply on the editor afterwards.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The table's fields do not change while the dialog is open, so they are listed once here.
  // Refresh leaves this list alone, and its current row survives each command.
  for (database::TDBFieldDefinition *field : FEditor.TableFields)
    FTableFields->addItem(Q(field->Name));
  FTableFields->setCurrentRow(0);
  Refresh();
}

// Refills the controls from the editor. Clearing a list and setting its row emit
// currentRowChanged; without the flag, clearing the field list would store -1 as SelectedField
// just before it is read.
void TIndexEditorDialog::Refresh() {
  FRefreshing = true;
  FIndices->clear();
  for (const std::string &name : FEditor.IndexNames())
    FIndices->addItem(Q(name));
  FIndices->setCurrentRow(FEditor.CurrentIndexPosition());
  FName->setText(Q(FEditor.Name));
  FIndexFields->clear();
  for (database::TDBFieldDefinition *field : FEditor.Fields)
    FIndexFields->addItem(Q(field->Name));
  FIndexFields->setCurrentRow(FEditor.SelectedField);
  FUnique->setChecked(FEditor.Unique);
  // Both calls are needed. A checked button of an exclusive group ignores setChecked(false), so
  // for a descending index it is the second call that moves the mark.
  FAscending->setChecked(FEditor.Ascending);
  FDescending->setChecked(!FEditor.Ascending);
  const bool enabled = FEditor.ControlsEnabled();
  for (QWidget *control : {static_cast<QWidget *>(FName), static_cast<QWidget *>(FIndexFields),
                           static_cast<QWidget *>(FUnique), static_cast<QWidget *>(FAscending),
                           static_cast<QWidget *>(FDescending)})
    control->setEnabled(enabled);
  FAdd->setEnabled(FEditor.CanAddField());
  // Removing, promoting and demoting all act on the current indexed field, so they share one
  // condition.
  FRemove->setEnabled(FEditor.CanRemoveField());
  FPromote->setEnabled(FEditor.CanRemoveField());
  FDemote->setEnabled(FEditor.CanRemoveField());
  FRefreshing = false;
}

// ---- TUDTEditorDialog

TUDTEditorDialog::TUDTEditorDialog(TUDTEditor &editor, QWidget *parent) : QDialog(parent), FEditor(editor) {
  setWindowTitle("User Defined Type Editor");
  setObjectName("UDTEditor");
  auto *layout = new QGridLayout(this);
  FList = new QListWidget(this);
  FList->setObjectName("UDTListBox");
  auto edit = [this](const char *name) {
    auto *line = new QLineEdit(this);
    line->setObjectName(name);
    return line;
  };
  FName = edit("UDTNameEdit");
  FSize = edit("SizeEdit");
  FScale = edit("ScaleEdit");
  FDefault = edit("DefaultEdit");
  FRule = edit("ValidationRuleEdit");
  FDataType = new QComboBox(this);
  FDataType->setObjectName("DataTypeCombo");
  // The names are added before the handler is connected, so the first entry becoming current does
  // not set a base type in the editor.
  for (const std::string &name : FEditor.BaseTypeNames)
    FDataType->addItem(Q(name));
  FSubType = new QComboBox(this);
  FSubType->setObjectName("SubtypeComboBox");
  FHelp = new QLabel(this);
  FHelp->setObjectName("DescriptionLabel");
  FHelp->setWordWrap(true);
  auto *newButton = new QPushButton("New", this);
  newButton->setObjectName("NewButton");
  auto *deleteButton = new QPushButton("Delete", this);
  deleteButton->setObjectName("DeleteButton");
  auto *applyButton = new QPushButton("&Apply", this);
  applyButton->setObjectName("ApplyButton");
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(new QLabel("User-defined Types:", this), 0, 0);
  layout->addWidget(FList, 1, 0, 7, 1);
  const std::pair<const char *, QWidget *> rows[] = {{"Name", FName},         {"DataType", FDataType},
                                                     {"Field Cass", FSubType}, {"Size", FSize},
                                                     {"Scale", FScale},       {"Default", FDefault},
                                                     {"Validation Rule", FRule}};
  int row = 1;
  for (const auto &[caption, control] : rows) {
    auto *label = new QLabel(caption, this);
    // Each caption is named after its control, so the size edit's label becomes "SizeEditCaption".
    label->setObjectName(control->objectName() + "Caption");
    layout->addWidget(label, row, 1);
    layout->addWidget(control, row++, 2);
  }
  layout->addWidget(FHelp, row++, 1, 1, 2);
  layout->addWidget(newButton, row, 0);
  layout->addWidget(deleteButton, row, 1);
  layout->addWidget(applyButton, row + 1, 0);
  layout->addWidget(buttons, row + 1, 2);
  connect(FList, &QListWidget::currentRowChanged, this, [this](int position) {
    if (FRefreshing)
      return;
    // Store comes first because the edits have no handlers of their own: typed values live only in
    // the widgets until then. SelectType would otherwise leave them behind, and Refresh would
    // overwrite them.
    Store();
    FEditor.SelectType(position);
    Refresh();
  });
  connect(FDataType, &QComboBox::currentTextChanged, this, [this](const QString &text) {
    if (FRefreshing)
      return;
    Store();
    FEditor.SetBaseType(text.toStdString());
    Refresh();
  });
  connect(newButton, &QPushButton::clicked, this, [this] {
    Store();
    FEditor.NewType();
    Refresh();
  });
  connect(deleteButton, &QPushButton::clicked, this, [this] {
    Store();
    FEditor.DeleteType();
    Refresh();
  });
  connect(applyButton, &QPushButton::clicked, this, [this] {
    Store();
    FEditor.Apply();
    Refresh();
  });
  // OK closes the dialog only when Apply answers true. On false, or after an exception whose text
  // is shown, the dialog stays open with the input in place.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Store();
    try {
      if (FEditor.Apply())
        accept();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(error.what());
    }
  });
  // Cancel closes without Store, so values typed since the last store never reach the editor.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Refresh();
}

// Carries the controls' values into the editor, the reverse of Refresh. Every handler that acts on
// the editor calls it first. The subtype is kept as its position in the list, -1 when nothing is
// chosen.
void TUDTEditorDialog::Store() {
  FEditor.Name = FName->text().toStdString();
  FEditor.Size = FSize->text().toStdString();
  FEditor.Scale = FScale->text().toStdString();
  FEditor.Default = FDefault->text().toStdString();
  FEditor.ValidationRule = FRule->text().toStdString();
  FEditor.SubType = FSubType->currentIndex();
  // A base type picked by a script without the list's signal.
  if (FDataType->currentText().toStdString() != FEditor.BaseType && FDataType->currentIndex() >= 0) {
    // The typed size and scale are kept across the change of base type and put back, so they win
    // over whatever SetBaseType leaves in those two.
    const std::string size = FEditor.Size, scale = FEditor.Scale;
    FEditor.SetBaseType(FDataType->currentText().toStdString());
    FEditor.Size = size;
    FEditor.Scale = scale;
  }
}

// Refills the dialog from the editor and discards anything typed but not stored. The flag is
// essential: clearing the list would otherwise run its handler, which stores half-filled controls
// and selects another type.
void TUDTEditorDialog::Refresh() {
  FRefreshing = true;
  FList->clear();
  for (const std::string &name : FEditor.TypeNames())
    FList->addItem(Q(name));
  FList->setCurrentRow(FEditor.CurrentPosition());
  FName->setText(Q(FEditor.Name));
  FDataType->setCurrentIndex(FDataType->findText(Q(FEditor.BaseType)));
  // The subtypes depend on the current type, so the list is rebuilt before the stored position is
  // applied to it.
  FSubType->clear();
  for (const std::string &name : FEditor.SubTypes)
    FSubType->addItem(Q(name));
  FSubType->setCurrentIndex(FEditor.SubType);
  FSize->setText(Q(FEditor.Size));
  FScale->setText(Q(FEditor.Scale));
  FDefault->setText(Q(FEditor.Default));
  FRule->setText(Q(FEditor.ValidationRule));
  FHelp->setText(Q(FEditor.Help));
  // With no type selected there is nothing to edit, so the controls for its values are disabled.
  const bool current = FEditor.CurrentPosition() >= 0;
  for (QWidget *control : {static_cast<QWidget *>(FName), static_cast<QWidget *>(FDataType),
                           static_cast<QWidget *>(FSubType), static_cast<QWidget *>(FSize),
                           static_cast<QWidget *>(FScale), static_cast<QWidget *>(FDefault),
                           static_cast<QWidget *>(FRule)})
    control->setEnabled(current);
  // Which controls appear is the editor's decision and can change with each refresh, so visibility
  // is set in both directions every time.
  FSize->setVisible(FEditor.SizeShown());
  FScale->setVisible(FEditor.ScaleShown());
  for (QWidget *control : {static_cast<QWidget *>(FDefault), static_cast<QWidget *>(FRule),
                           static_cast<QWidget *>(FSubType)})
    control->setVisible(FEditor.DetailsShown());
  FRefreshing = false;
}

// ---- installation

QWidget *CreateTableDesignerView(project::TItemEditorFrame &frame, QWidget *parent) {
  // Other kinds of frame fail the cast and yield null, so the caller can tell that this designer
  // does not serve them. A view that is made belongs to the parent, and also deletes itself when
  // the frame reports that it is freed.
  auto *table = dynamic_cast<TTableDesignFrame *>(&frame);
  return table ? new TTableDesignView(*table, parent) : nullptr;
}

// Connects the designer's models to real dialogs: they ask for messages, confirmations and editors
// through these callbacks and need no widgets themselves.
static void InstallTableDesigner() {
  TTableDesignServices services;
  services.ShowError = [](const std::string &text) { foundation::gui::ShowError(text); };
  services.ShowInformation = [](const std::string &text) { foundation::gui::ShowInformation(text); };
  services.ConfirmYesNo = [](const std::string &text) { return foundation::gui::ConfirmYesNo(text); };
  // The editor is declared before the dialog that refers to it, so it is destroyed after it. Only
  // an accepted dialog applies the changes; on Cancel the editor is dropped and false is returned.
  services.EditIndexes = [](database::TDBTableDefinition &table) {
    TIndexEditor editor(table);
    editor.ShowInformation = [](const std::string &text) { foundation::gui::ShowInformation(text); };
    TIndexEditorDialog dialog(editor, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
      return false;
    editor.Apply();
    return true;
  };
  services.EditUserTypes = [](database::TDatabase &database, std::string &name) {
    TUDTEditor editor(database);
    editor.Confirm = [](const std::string &text) { return foundation::gui::ConfirmYesNo(text); };
    editor.ShowError = [](const std::string &text) { foundation::gui::ShowError(text); };
    // The list must be filled before the dialog is constructed, because its constructor already
    // reads the editor. The name passed in goes along to FillList.
    editor.FillList(name);
    TUDTEditorDialog dialog(editor, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
      return false;
    // The caller's name changes only after OK. No Apply is needed here, unlike with the indexes,
    // since the dialog's OK handler has already run it successfully.
    name = editor.Name;
    return true;
  };
  SetTableDesignServices(std::move(services));
}

// Puts an empty set of services in place of the installed callbacks.
static void UninstallTableDesigner() { SetTableDesignServices({}); }

// Pairs the installation with its removal under one name for the start-up sequence; the last
// member is left empty.
foundation::TStartupStep TableDesignerStep() { return {"TableDesigner", InstallTableDesigner, UninstallTableDesigner, {}}; }

} // namespace bravel::dbdesign::gui
