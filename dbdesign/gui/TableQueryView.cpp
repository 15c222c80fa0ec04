/*
 * Shows the records of a table or query frame in a grid, with a navigator bar above it and a tab
 * per detail level below. The frame holds the records, the column order and the current record;
 * the table models here read through to it, and what the user does is passed to it. Its callbacks
 * then bring the widgets up to date, either wholly or just for a move to another record. While the
 * view changes its own widgets it sets a flag, so that the signals this raises are not taken for
 * the user's actions. Text cells are edited in line or in a popup memo, and fields with an editor
 * of their own through a dialog.
 */
#include "dbdesign/gui/TableQueryView.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QAction>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "dbdesign/DataGridUtils.h"
#include "dbdesign/FieldEditors.h"
#include "dbdesign/Messages.h"
#include "dbdesign/TableQueryViewFrame.h"
#include "dbdesign/gui/FieldEditorDialogs.h"
#include "foundation/Folders.h"
#include "foundation/gui/MessageDialogs.h"

#include <algorithm>
#include <functional>
#include <map>

namespace bravel::dbdesign::gui {

namespace {

// The popup memo of a text cell: the cell's text over several lines, OK
// (only where the cell may change) and Cancel ("&Close" where it may not).
// F4, Alt+Up and Alt+Down close it applying the text, so does Ctrl+Enter;
// Escape closes it discarding the edit.
class TPopupMemo : public foundation::gui::TDialogForm {
public:
  // A maxLength of 0 or less means no limit. Length and charset are checked when the text is
  // applied, not while it is typed.
  TPopupMemo(QWidget *owner, const QString &text, bool readOnly, int maxLength, std::string charset)
      : TDialogForm(owner), FMaxLength(maxLength), FCharset(std::move(charset)) {
    setObjectName("TTntPopupMemo");
    // Modal and frameless: it keeps the keys until it closes.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FMemo = new QPlainTextEdit(text, this);
    FMemo->setObjectName("PopupMemo");
    FMemo->setReadOnly(readOnly);
    FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Keys reach the memo before the dialog, so the closing keys have to be caught on the memo
    // itself.
    FMemo->installEventFilter(this);
    layout->addWidget(FMemo, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QString cancelText = readOnly ? QStringLiteral("&Close") : QStringLiteral("&Cancel");
    if (!readOnly) {
      FOK = new QPushButton(QStringLiteral("&OK"), this);
      FOK->setObjectName("OKButton");
      FOK->setEnabled(false);
      buttons->addWidget(FOK);
      connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
      // Connected after the memo got its text, so that loading the cell's text does not count as a
      // change.
      connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        FChanged = true;
        FOK->setEnabled(true);
        FOK->setDefault(true);
      });
    }
    auto *cancel = new QPushButton(cancelText, this);
    cancel->setObjectName("CancelButton");
    buttons->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both buttons as wide as the wider caption and "00".
    const int width = std::max(fontMetrics().horizontalAdvance(QStringLiteral("OK00")),
                               fontMetrics().horizontalAdvance(QString(cancelText).remove('&') + "00"));
    // Finds the buttons that exist by now, so a button created after this loop would not get the
    // common width. The caption is measured without its "&", for example as "Close00".
    for (QPushButton *button : findChildren<QPushButton *>())
      button->setMinimumWidth(width);
    layout->addLayout(buttons);
    setMinimumSize(160, 140);
  }

  // The text to store; modified only when the memo changed and OK applied.
  QString Text() const { return FMemo->toPlainText(); }
  // Tells only that the text changed since the memo opened, and can be true after Cancel too. The
  // caller has to look at the dialog's result as well.
  bool Modified() const { return FChanged; }

  // Every way of applying ends here: the OK button and the closing keys. The length is checked
  // first, then the charset, and either check can leave the memo open with its text selected.
  // Without an OK button the memo is read only, and applying becomes a plain close.
  void accept() override {
    if (!FOK)
      return reject();
    std::string text = FMemo->toPlainText().toStdString();
    // Counts the characters of the QString, not the bytes of the UTF-8 string, which would be more
    // for accented letters. With a limit of 10, a text of 12 is selected and the memo stays open.
    if (FMaxLength > 0 && FMemo->toPlainText().size() > FMaxLength) {
      FMemo->selectAll();
      return;
    }
    if (!TextFitsCharset(text, FCharset)) {
      // A No keeps the memo open for correction; a Yes accepts the text as it comes out of the
      // conversion.
      if (!foundation::gui::ConfirmYesNo(CharsetQuestion(FCharset))) {
        FMemo->selectAll();
        return;
      }
      text = ThroughCharset(text, FCharset);
      // Text() reads the memo, so the converted text must be put back there or the caller would
      // store the unconverted one.
      FMemo->setPlainText(QString::fromStdString(text));
    }
    QDialog::accept();
  }

protected:
  // Handles key presses of the memo only; everything else goes to the base class.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != FMemo || event->type() != QEvent::KeyPress)
      return TDialogForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    // F4 counts only without Alt, so Alt+F4 is not taken here and goes on to the base class.
    if ((key->key() == Qt::Key_F4 && !alt) || (alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) ||
        ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier))) {
      // The key is used up even when accept() refuses and the memo stays open, so the memo does
      // not handle it as well.
      accept();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
    return TDialogForm::eventFilter(watched, event);
  }

private:
  QPlainTextEdit *FMemo;
  // Stays null in a read-only memo, which is how accept() knows that there is nothing to apply.
  QPushButton *FOK = nullptr;
  bool FChanged = false;
  int FMaxLength;
  std::string FCharset;
};

// A text cell's in-place editor: typed on one line, or in the popup memo
// (F4, Alt+Down, Alt+Up or its button).
class TDropDownEdit : public QLineEdit {
public:
  // The popup function receives this editor, so one function can read its text and place the memo
  // below it.
  TDropDownEdit(QWidget *parent, std::function<void(TDropDownEdit &)> popup)
      : QLineEdit(parent), FPopup(std::move(popup)) {
    setObjectName("DropDownEdit");
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName("PopupButton");
    connect(open, &QAction::triggered, this, [this] { FPopup(*this); });
  }

protected:
  // The popup keys are taken before QLineEdit sees them; other keys are typed as usual.
  void keyPressEvent(QKeyEvent *event) override {
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((event->key() == Qt::Key_F4 && !alt) ||
        (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))) {
      // Accepted before the call, because the popup runs its own event loop and asks for this
      // editor to be closed before it returns. Nothing of the editor is used afterwards.
      event->accept();
      FPopup(*this);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

private:
  std::function<void(TDropDownEdit &)> FPopup;
};

// The navigator's pictures of a button, normal and disabled, read once
// from the buttons folder; a file that is missing gives an empty picture.
// The mask colour shows the button's face.
const QIcon &NavigatorIcon(const std::string &name) {
  // Kept for the life of the program, so a picture changed on disk after its first use is not read
  // again.
  static std::map<std::string, QIcon> icons;
  if (const auto found = icons.find(name); found != icons.end())
    return found->second;
  const auto picture = [](const std::string &file) {
    QImage image(QString::fromStdString(foundation::ButtonsFolder() + file));
    if (image.isNull()) {
      // The same size as the icon size set on the navigator buttons.
      QPixmap blank(18, 18);
      blank.fill(Qt::transparent);
      return blank;
    }
    // A format with an alpha channel is needed, or the mask pixels could not be made transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, y);
        if (IsNavigatorMaskColour(colour.red(), colour.green(), colour.blue()))
          image.setPixelColor(x, y, Qt::transparent);
      }
    return QPixmap::fromImage(image);
  };
  QIcon icon;
  // "FirstRecord", for instance, is read from DG_FirstRecord.bmp and, for the disabled state,
  // DGD_FirstRecord.bmp.
  icon.addPixmap(picture("DG_" + name + ".bmp"), QIcon::Normal);
  icon.addPixmap(picture("DGD_" + name + ".bmp"), QIcon::Disabled);
  // The reference stays valid when more icons are added, since std::map does not move its
  // elements.
  return icons.emplace(name, icon).first->second;
}

// Looks for the normal picture only: a button without it shows its caption, while one that lacks
// just the disabled picture gets a blank for that state.
bool HasNavigatorPicture(const std::string &name) {
  return QFileInfo::exists(QString::fromStdString(foundation::ButtonsFolder() + "DG_" + name + ".bmp"));
}

} // namespace

// Text and memo cells edit through the drop-down edit and its popup memo;
// a text the popup applies goes to the cell at once, whole (lines kept).
class TMemoCellDelegate : public QStyledItemDelegate {
public:
  TMemoCellDelegate(TTableQueryViewFrame &frame, QObject *parent) : QStyledItemDelegate(parent), FFrame(frame) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const int field = FieldOf(index);
    if (field < 0 || !IsMemoCellKind(FFrame.FieldKind(field)))
      return QStyledItemDelegate::createEditor(parent, option, index);
    // A persistent index follows its cell when rows are inserted while the editor is open, and
    // becomes invalid when the model is reset.
    const QPersistentModelIndex cell(index);
    auto *edit = new TDropDownEdit(parent, [this, cell](TDropDownEdit &editor) { Popup(editor, cell); });
    // Without a length of its own the field keeps QLineEdit's default limit of 32767 characters.
    if (const int length = MemoMaxLength(FFrame.FieldKind(field)); length > 0)
      edit->setMaxLength(length);
    return edit;
  }

protected:
  // While the popup memo is up the editor keeps its cell: its focus went
  // to the popup, not elsewhere.
  bool eventFilter(QObject *object, QEvent *event) override {
    // Returning false lets the editor have the event but skips the base class, which would commit
    // the text and close the editor.
    if (FInPopup && event->type() == QEvent::FocusOut)
      return false;
    return QStyledItemDelegate::eventFilter(object, event);
  }

private:
  // Turns a grid column into the frame's field number; the two differ once columns are moved.
  // Gives -1 for an invalid index or a column beyond the frame's.
  int FieldOf(const QModelIndex &index) const {
    return index.isValid() && index.column() < int(FFrame.Columns().size())
               ? FFrame.Columns()[size_t(index.column())].Field
               : -1;
  }

  // Runs the popup memo for the open editor, stores an applied text through the model and closes
  // the editor. It does nothing when the cell is gone by now.
  void Popup(TDropDownEdit &editor, const QPersistentModelIndex &cell) const {
    const int field = FieldOf(cell);
    if (field < 0)
      return;
    const bool readOnly = !(cell.flags() & Qt::ItemIsEditable);
    // Starts from the editor's text, not the stored value, so what was typed on the line is
    // carried into the memo.
    TPopupMemo popup(editor.window(), editor.text(), readOnly, MemoMaxLength(FFrame.FieldKind(field)),
                     FFrame.Charset());
    popup.move(editor.mapToGlobal(QPoint(0, editor.height())));
    popup.resize(std::max(editor.width(), 240), 180);
    // createEditor() is const and so is the pointer its function captures, but setting the flag
    // and emitting the signal need a non-const object.
    auto *self = const_cast<TMemoCellDelegate *>(this);
    self->FInPopup = true;
    // Closing with OK or a key but without a change writes nothing to the cell.
    const bool applied = popup.exec() == QDialog::Accepted && popup.Modified();
    self->FInPopup = false;
    if (applied)
      const_cast<QAbstractItemModel *>(cell.model())->setData(cell, popup.Text(), Qt::EditRole);
    // The cell's editor closes; its own text is not written again.
    emit self->closeEditor(&editor, QAbstractItemDelegate::NoHint);
  }

  TTableQueryViewFrame &FFrame;
  // True only while the popup's exec() runs; eventFilter() goes by it.
  bool FInPopup = false;
};

// The frame's rows and shown columns as a table model. Rows come from the
// frame as the view asks for more.
class TDataViewModel : public QAbstractTableModel {
public:
  explicit TDataViewModel(TTableQueryViewFrame &frame, QObject *parent) : QAbstractTableModel(parent), FFrame(frame) {}

  // The rows and columns the view knows of: the frame may have fetched
  // more, which are announced before they are shown.
  int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : FColumns; }
  // Display and editing use the same text. A field without a value gives an empty variant, so its
  // cell stays blank.
  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
      return {};
    const int field = FFrame.Columns()[size_t(index.column())].Field;
    if (!FFrame.Value(index.row(), field))
      return {};
    return QString::fromStdString(FFrame.DisplayText(index.row(), field));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    if (orientation == Qt::Vertical)
      return section + 1;
    if (section < 0 || section >= int(FFrame.Columns().size()))
      return {};
    return QString::fromStdString(FFrame.FieldNames()[size_t(FFrame.Columns()[size_t(section)].Field)]);
  }
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Blobs, files and hyperlinks are edited in their own editors.
    if (!FFrame.CanEdit() || !index.isValid() || InEditor(index.column()))
      return flags;
    return flags | Qt::ItemIsEditable;
  }
  // On success the change is announced so that the views repaint; on refusal nothing is announced.
  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (!index.isValid() || role != Qt::EditRole)
      return false;
    // A refusal is shown by the frame; the row stays to be corrected.
    if (!FFrame.SetValue(index.row(), FFrame.Columns()[size_t(index.column())].Field, value.toString().toStdString()))
      return false;
    emit dataChanged(index, index);
    return true;
  }
  // Only the root has rows to fetch, and only while the frame is open and has not read them all.
  bool canFetchMore(const QModelIndex &parent) const override {
    return !parent.isValid() && FFrame.IsOpen() && !FFrame.AllFetched();
  }
  void fetchMore(const QModelIndex &parent) override {
    if (parent.isValid())
      return;
    // The step grows with the rows read, so that scrolling through a large
    // table asks the database a few times, not once per screen.
    FFrame.FetchMore(std::max(200, FFrame.RecordCount()));
    // Compares with the rows announced so far, not with the count before fetching, so rows the
    // frame read by itself are announced too. With 200 known and 400 in the frame, rows 200 to 399
    // are inserted.
    const int after = FFrame.RecordCount();
    if (after > FRows) {
      beginInsertRows(QModelIndex(), FRows, after - 1);
      // Must change between the begin and end calls: Qt expects the old count before and the new
      // one after.
      FRows = after;
      endInsertRows();
    }
  }
  // Tells whether a column's field has its own editor. flags() and EditCell() both ask this, so
  // such a cell is edited by dialog and not in line.
  bool InEditor(int column) const {
    return column >= 0 && column < int(FFrame.Columns().size()) &&
           FieldEditorKindOf(FFrame.FieldKind(FFrame.Columns()[size_t(column)].Field)) != TFieldEditorKind::None;
  }
  // Takes over the frame's present counts. A reset also clears the grid's current cell, which
  // ShowCurrent() then sets again.
  void Reset() {
    beginResetModel();
    FRows = FFrame.IsOpen() ? FFrame.RecordCount() : 0;
    FColumns = FFrame.IsOpen() ? int(FFrame.Columns().size()) : 0;
    endResetModel();
  }

private:
  TTableQueryViewFrame &FFrame;
  // The counts last announced to the view, which can lag behind the frame's.
  int FRows = 0, FColumns = 0;
};

// A detail level's rows: those of its table matching the current row of
// the level above; read only.
class TDetailModel : public QAbstractTableModel {
public:
  TDetailModel(TTableQueryViewFrame &frame, int level, QObject *parent)
      : QAbstractTableModel(parent), FFrame(frame), FLevel(level) {}

  // Valid() has to come before View(), which asks the frame for a level that may no longer exist.
  int rowCount(const QModelIndex &parent) const override {
    return parent.isValid() || !Valid() ? 0 : int(View().Shown.size());
  }
  int columnCount(const QModelIndex &parent) const override {
    return parent.isValid() || !Valid() ? 0 : int(View().Data.Fields.size());
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole || !Valid() || size_t(index.row()) >= View().Shown.size())
      return {};
    // Shown holds row numbers into Data.Rows: if it is {4, 7}, the grid's row 1 shows
    // Data.Rows[7].
    const auto &value = View().Data.Rows[size_t(View().Shown[size_t(index.row())])][size_t(index.column())];
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || !Valid())
      return {};
    if (orientation == Qt::Vertical)
      return section + 1;
    return section >= 0 && size_t(section) < View().Data.Fields.size()
               ? QVariant(QString::fromStdString(View().Data.Fields[size_t(section)]))
               : QVariant();
  }
  // The model keeps no counts, so a reset is enough to make the grid read everything anew.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int Level() const { return FLevel; }

private:
  // The frame may have fewer levels than when this model was made, until the pages are rebuilt.
  bool Valid() const { return FLevel < FFrame.DetailCount(); }
  const TTableQueryViewFrame::TDetailView &View() const { return FFrame.Detail(FLevel); }

  TTableQueryViewFrame &FFrame;
  int FLevel;
};

TTableQueryView::TTableQueryView(TTableQueryViewFrame &frame, QWidget *parent) : QWidget(parent), FFrame(frame) {
  setObjectName("DataView");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  auto *panel = new QWidget(this);
  panel->setObjectName("BorderEffectPanel");
  auto *inner = new QVBoxLayout(panel);
  inner->setContentsMargins(0, 0, 0, 0);
  FNoData = new QLabel(QString::fromUtf8(msg::NoDataset), panel);
  FNoData->setObjectName("Label1");
  FNoData->setAlignment(Qt::AlignCenter);
  inner->addWidget(FNoData);
  FNavigator = new QWidget(panel);
  FNavigator->setObjectName("Panel1");
  auto *bar = new QHBoxLayout(FNavigator);
  bar->setContentsMargins(0, 0, 0, 0);
  // The navigator's own pictures where the buttons folder has them, else
  // the captions.
  const auto button = [this, bar](const char *name, const char *caption, const char *picture) {
    auto *pressed = new QPushButton(FNavigator);
    pressed->setObjectName(name);
    if (HasNavigatorPicture(picture)) {
      pressed->setIcon(NavigatorIcon(picture));
      pressed->setIconSize(QSize(18, 18));
      pressed->setToolTip(QString::fromUtf8(picture));
    } else {
      pressed->setText(QString::fromUtf8(caption));
    }
    bar->addWidget(pressed);
    return pressed;
  };
  QPushButton *first = button("FirstButton", "|<", "FirstRecord");
  QPushButton *prior = button("PrevButton", "<", "PriorRecord");
  FRecNumEdit = new QLineEdit(FNavigator);
  FRecNumEdit->setObjectName("RecNumEdit");
  FRecNumEdit->setMaximumWidth(90);
  bar->addWidget(FRecNumEdit);
  FCountLabel = new QLabel(FNavigator);
  FCountLabel->setObjectName("CountLabel");
  bar->addWidget(FCountLabel);
  QPushButton *next = button("NextButton", ">", "NextRecord");
  QPushButton *last = button("LastButton", ">|", "LastRecord");
  FFilterLabel = new QLabel(FNavigator);
  FFilterLabel->setObjectName("FilterLabel");
  bar->addWidget(FFilterLabel);
  bar->addStretch();
  inner->addWidget(FNavigator);
  FGrid = new QTableView(panel);
  FGrid->setObjectName("DataGrid");
  FModel = new TDataViewModel(frame, FGrid);
  FGrid->setModel(FModel);
  FGrid->setItemDelegate(new TMemoCellDelegate(frame, FGrid));
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->horizontalHeader()->setSectionsMovable(true);
  FGrid->horizontalHeader()->setSectionsClickable(true);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
  inner->addWidget(FGrid, 2);
  FDetails = new QTabWidget(panel);
  FDetails->setObjectName("DetailLevels");
  FDetails->setVisible(false);
  inner->addWidget(FDetails, 1);
  layout->addWidget(panel);

  // The buttons only tell the frame; the grid follows in ShowCurrent(), which the frame's OnMoved
  // runs.
  connect(first, &QPushButton::clicked, this, [this] { FFrame.First(); });
  connect(prior, &QPushButton::clicked, this, [this] { FFrame.MoveBy(-1); });
  connect(next, &QPushButton::clicked, this, [this] { FFrame.MoveBy(1); });
  connect(last, &QPushButton::clicked, this, [this] { FFrame.Last(); });
  connect(FRecNumEdit, &QLineEdit::returnPressed, this,
          [this] { FFrame.GotoTypedRecord(FRecNumEdit->text().toStdString()); });
  QHeaderView *header = FGrid->horizontalHeader();
  // Qt reports the old and new visual positions. They are also the frame's column positions,
  // because Refresh() puts the sections back in order after each move.
  connect(header, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    if (FUpdating)
      return;
    FFrame.MoveColumn(from, to);
    Refresh();
  });
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!FUpdating)
      FFrame.SizeColumn(column, width);
  });
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    if (!FUpdating)
      FFrame.SortByColumn(FGrid->horizontalHeader()->visualIndex(column));
  });
  // Serves the fields with their own editor; for other cells EditCell() does nothing and the grid
  // edits in line.
  connect(FGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { EditCell(index); });
  // Has to follow setModel(), which gives the grid the selection model connected here.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (!FUpdating && current.isValid())
              FFrame.MoveTo(current.row());
          });
  // Set last, as the functions use all the widgets created above. They hold this view, so the
  // destructor must take them back.
  frame.OnChanged = [this] { Refresh(); };
  frame.OnMoved = [this] { ShowCurrent(); };
  frame.OnFreed = [this] { FFrameFreed = true; };
  Refresh();
}

// If the frame went first, FFrame refers to a destroyed object and must not be touched. Otherwise
// the callbacks are cleared, or the frame would call into a deleted view.
TTableQueryView::~TTableQueryView() {
  if (FFrameFreed)
    return;
  FFrame.OnChanged = nullptr;
  FFrame.OnMoved = nullptr;
  FFrame.OnFreed = nullptr;
}

// Brings everything in line with the frame. The model is reset first, since the header takes its
// sections from it, and the current record is shown last.
void TTableQueryView::Refresh() {
  FUpdating = true;
  const bool open = FFrame.IsOpen();
  FNoData->setVisible(!open);
  FNavigator->setVisible(open);
  FGrid->setVisible(open);
  FModel->Reset();
  RebuildDetails();
  FFilterLabel->setText(FFrame.Filter().empty()
                            ? QString()
                            : QStringLiteral("Filter: ") +
                                  QString::fromStdString(FilterText(FFrame.Filter(), FFrame.FieldNames())));
  // The columns stand in the frame's order: the header's own moves are
  // undone once the frame has taken them.
  QHeaderView *header = FGrid->horizontalHeader();
  // Works from left to right, so the positions before i are already right. If column 0 was dragged
  // to the third place, the order is 1, 2, 0; moving it from position 2 to 0 gives 0, 1, 2 at
  // once.
  for (int i = 0; i < header->count(); ++i)
    if (header->visualIndex(i) != i)
      header->moveSection(header->visualIndex(i), i);
  for (int i = 0; i < int(FFrame.Columns().size()); ++i)
    header->resizeSection(i, FFrame.Columns()[size_t(i)].Width);
  // Cleared before ShowCurrent(), which sets and clears the flag itself.
  FUpdating = false;
  ShowCurrent();
}

// Moves the grid, the navigator and the details to the frame's current record. It ends by clearing
// FUpdating outright, so a caller must not rely on the flag still being set afterwards.
void TTableQueryView::ShowCurrent() {
  FUpdating = true;
  // Rows the frame fetched to reach the record are the model's too.
  if (FModel->rowCount(QModelIndex()) != FFrame.RecordCount())
    FModel->Reset();
  if (FFrame.IsOpen() && FFrame.RecordCount() > 0) {
    const QModelIndex current = FGrid->currentIndex();
    // When the row is already current nothing is moved, which leaves the scroll position alone.
    if (!current.isValid() || current.row() != FFrame.CurrentRecord()) {
      // Keeps the user's column; after a model reset there is none, and column 0 is taken.
      const QModelIndex index = FModel->index(FFrame.CurrentRecord(), current.isValid() ? current.column() : 0);
      FGrid->setCurrentIndex(index);
      FGrid->scrollTo(index);
    }
  }
  FRecNumEdit->setText(QString::fromStdString(FFrame.RecordNumberText()));
  FCountLabel->setText(QString::fromStdString(FFrame.CountLabelText()));
  ShowDetails();
  FUpdating = false;
}

// Builds the pages anew only when the number of levels or a caption differs, so the chosen tab
// survives an ordinary refresh.
void TTableQueryView::RebuildDetails() {
  const int count = FFrame.IsOpen() ? FFrame.DetailCount() : 0;
  bool same = count == FDetails->count();
  for (int i = 0; same && i < count; ++i)
    same = FDetails->tabText(i) == QString::fromStdString(FFrame.Detail(i).Caption);
  if (!same) {
    while (FDetails->count() > 0) {
      QWidget *page = FDetails->widget(0);
      // removeTab() does not delete the page, so that is done here; the page's model is its child
      // and goes with it.
      FDetails->removeTab(0);
      delete page;
    }
    // The pointers refer to models deleted with their pages and must go before ShowDetails() walks
    // the list.
    FDetailModels.clear();
    for (int i = 0; i < count; ++i) {
      auto *grid = new QTableView(FDetails);
      grid->setObjectName("DetailGrid" + QString::number(i));
      auto *model = new TDetailModel(FFrame, i, grid);
      grid->setModel(model);
      grid->setSelectionBehavior(QAbstractItemView::SelectRows);
      grid->setSelectionMode(QAbstractItemView::SingleSelection);
      grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
      grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
      FDetailModels.push_back(model);
      FDetails->addTab(grid, QString::fromStdString(FFrame.Detail(i).Caption));
    }
  }
  FDetails->setVisible(count > 0);
  ShowDetails();
}

// Resets each level's grid and selects its current row. The flag is put back to its earlier value,
// not cleared, because callers may have set it.
void TTableQueryView::ShowDetails() {
  const bool updating = FUpdating;
  FUpdating = true;
  for (TDetailModel *model : FDetailModels) {
    model->Reset();
    // Pages are added in level order, so a level's number is also its tab index.
    auto *grid = static_cast<QTableView *>(FDetails->widget(model->Level()));
    if (model->rowCount(QModelIndex()) > 0)
      grid->setCurrentIndex(model->index(FFrame.Detail(model->Level()).Current, 0));
    // A row chosen in a level shows its own details in the levels below.
    QObject::disconnect(grid->selectionModel(), nullptr, this, nullptr);
    // This runs at every refresh, which is why the old connection is dropped first; otherwise one
    // row change would reach the frame several times.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, level = model->Level()](const QModelIndex &current) {
              if (!FUpdating && current.isValid())
                FFrame.SetDetailCurrent(level, current.row());
            });
  }
  FUpdating = updating;
}

// Opens the field's own editor for the cell. Returns true only when the editor reports a change; a
// frame that cannot be edited or a cell edited in line gives false.
bool TTableQueryView::EditCell(const QModelIndex &index) {
  if (!index.isValid() || !FFrame.CanEdit() || !FModel->InEditor(index.column()))
    return false;
  const int field = FFrame.Columns()[size_t(index.column())].Field;
  if (!EditFieldValue(window(), FFrame, index.row(), field))
    return false;
  // The dialog works on the frame and not through setData(), so the change has to be announced
  // here.
  emit FModel->dataChanged(index, index);
  return true;
}

// Gives nullptr for a frame of another type, so a caller can go on to try other views.
QWidget *CreateTableQueryView(project::TItemEditorFrame &frame, QWidget *parent) {
  auto *data = dynamic_cast<TTableQueryViewFrame *>(&frame);
  return data ? new TTableQueryView(*data, parent) : nullptr;
}

} // namespace bravel::dbdesign::gui
