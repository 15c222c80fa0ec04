// The object inspector's grid on Qt.
#include "shell/inspector/InspectorModel.h"

#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "themes/gui/ColorCombo.h"
#include "themes/gui/ColorComboBox.h"
#include "themes/gui/GalleryColorCombo.h"
#include "themes/gui/GalleryComboBox.h"

#include <algorithm>
#include <exception>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace bravel::shell::inspector {

namespace {

QString ToQ(const std::string &text) { return QString::fromStdString(text); }

// The value editor of a dialog row: the text and an ellipsis that runs the
// row's dialog.
class TDialogValueEditor : public QWidget {
public:
  // Line and button are children of this widget, so Qt deletes them with it. Read-only applies to
  // the line alone: the ellipsis still works, which lets a value be set by dialog when it cannot
  // be typed.
  TDialogValueEditor(QWidget *parent, bool readOnly) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Line = new QLineEdit(this);
    Line->setObjectName("InspectorValue");
    Line->setFrame(false);
    Line->setReadOnly(readOnly);
    Button = new QToolButton(this);
    Button->setObjectName("InspectorEllipsis");
    Button->setText("...");
    layout->addWidget(Line, 1);
    layout->addWidget(Button);
    // Focus given to the editor passes to the line, so typing starts there at once.
    setFocusProxy(Line);
  }
  QLineEdit *Line;
  QToolButton *Button;
};

} // namespace

// ---- TInspectorModel ----

TInspectorModel::TInspectorModel(TInspectorRows &rows, QObject *parent) : QAbstractItemModel(parent), FRows(rows) {}

// A full reset makes views drop their indexes. It is needed whenever the rows are rebuilt, since
// indexes carry bare row pointers that would otherwise point to deleted rows.
void TInspectorModel::Reload() {
  beginResetModel();
  endResetModel();
}

void TInspectorModel::RefreshValues() {
  // Signals the value cell of just the rows that RefreshTexts returns. The tree keeps its shape,
  // so expanded branches and the selection survive, unlike after Reload.
  for (TInspectorRow *row : FRows.RefreshTexts()) {
    const QModelIndex at = IndexOf(row, 1);
    emit dataChanged(at, at);
  }
}

// The pointer was put into the index by index() or IndexOf(), so the row must still exist. An
// invalid index gives null, not the root.
TInspectorRow *TInspectorModel::RowOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<TInspectorRow *>(index.internalPointer()) : nullptr;
}

QModelIndex TInspectorModel::IndexOf(const TInspectorRow *row, int column) const {
  // Only a row with a parent has an index. The root is represented in Qt by the invalid index.
  if (!row || !row->Parent)
    return {};
  return createIndex(row->IndexInParent(), column, const_cast<TInspectorRow *>(row));
}

QModelIndex TInspectorModel::index(int row, int column, const QModelIndex &parent) const {
  // An invalid parent means the root, whose children are the top-level rows.
  TInspectorRow *parentRow = parent.isValid() ? RowOf(parent) : &FRows.Root();
  if (!parentRow || row < 0 || row >= int(parentRow->Children.size()) || column < 0 || column > 1)
    return {};
  return createIndex(row, column, parentRow->Children[size_t(row)].get());
}

QModelIndex TInspectorModel::parent(const QModelIndex &child) const {
  TInspectorRow *row = RowOf(child);
  // A top-level row's parent is the root, which the view knows only as an invalid index.
  if (!row || !row->Parent || row->Parent == &FRows.Root())
    return {};
  return IndexOf(row->Parent, 0);
}

int TInspectorModel::rowCount(const QModelIndex &parent) const {
  // Children hang from column 0 only, matching the index that parent() returns.
  if (parent.isValid() && parent.column() != 0)
    return 0;
  const TInspectorRow *row = parent.isValid() ? RowOf(parent) : &FRows.Root();
  return row ? int(row->Children.size()) : 0;
}

int TInspectorModel::columnCount(const QModelIndex &) const { return 2; }

QVariant TInspectorModel::data(const QModelIndex &index, int role) const {
  const TInspectorRow *row = RowOf(index);
  if (!row)
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    if (index.column() == 0)
      return ToQ(row->Name);
    return row->IsCategory ? QVariant() : QVariant(ToQ(row->Text));
  case Qt::FontRole:
    // An event row's value is bold too when its text starts with '['. The empty test must precede
    // front(), which is undefined on an empty string.
    if (row->IsCategory || (index.column() == 1 && !row->Text.empty() && row->Text.front() == '[' &&
                            row->Property && row->Property->Kind == component::TPropertyKind::pkMethod)) {
      QFont font;
      font.setBold(true);
      return font;
    }
    return {};
  case Qt::ForegroundRole:
    if (row->IsCategory)
      return {};
    return index.column() == 0 ? QColor(20, 20, 20) : QColor(Qt::darkBlue);
  case Qt::BackgroundRole:
    // The row number counts within its parent, so the striping starts afresh in each branch: row 0
    // is tinted, row 1 white.
    return index.row() % 2 ? QColor(Qt::white) : QColor(250, 250, 255);
  default:
    return {};
  }
}

// Turns an exception from the property into a call of OnError and a false result, so none passes
// through Qt's event handling. The values are refreshed in both cases, and before OnError runs, so
// the grid already shows what the property holds when the message appears.
bool TInspectorModel::WriteText(TInspectorRow &row, const std::string &text) {
  try {
    FRows.SetValueText(row, text);
  } catch (const std::exception &error) {
    RefreshValues();
    if (OnError)
      OnError(error.what());
    return false;
  }
  RefreshValues();
  return true;
}

bool TInspectorModel::RunEditor(TInspectorRow &row) {
  bool changed = false;
  try {
    changed = FRows.EditRow(row);
  } catch (const std::exception &error) {
    if (OnError)
      OnError(error.what());
  }
  // Refreshed even after an exception, since the editor may have written something before it
  // failed. The result is then still false.
  RefreshValues();
  return changed;
}

bool TInspectorModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  TInspectorRow *row = RowOf(index);
  if (!row || role != Qt::EditRole || index.column() != 1 || !row->HasValue())
    return false;
  const std::string text = value.toString().toStdString();
  // An editor closed without a change ends here, so merely visiting a cell writes nothing.
  if (text == row->Text)
    return false;
  return WriteText(*row, text);
}

Qt::ItemFlags TInspectorModel::flags(const QModelIndex &index) const {
  const TInspectorRow *row = RowOf(index);
  if (!row)
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A read-only row still opens an editor when it has a dialog, for its ellipsis, or when it
  // stands for a member of a set (SetMember of 0 or more).
  const bool editable = row->HasValue() && (!(row->Attributes & paReadOnly) || (row->Attributes & paDialog) ||
                                            row->SetMember >= 0);
  if (index.column() == 1 && editable)
    flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TInspectorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return section == 0 ? QString("Property") : QString("Value");
}

// ---- TInspectorDelegate ----

namespace {

template <class T> bool AllOf(const TInspectorRow &row) {
  // The empty test is needed because all_of is true for an empty range, which would pass a row
  // without objects as one of fonts or controls.
  return !row.Objects.empty() &&
         std::all_of(row.Objects.begin(), row.Objects.end(), [](component::TPersistent *object) {
           return dynamic_cast<T *>(object) != nullptr;
         });
}

// The ribbon's colour gallery a colour row of web controls drops down: the
// text colour for their fonts' "Color", the border colour for
// "BorderColor", the body colour (writing the row's property) for the
// others; none for rows of other objects (they get the colour list).
void ChooseDesignGallery(themes::gui::TGalleryColorComboBox &combo, const TInspectorRow &row) {
  if (!row.Property)
    return;
  const std::string &name = row.Property->Name;
  if (AllOf<controls::TBRFont>(row) && name == "Color")
    combo.SetDesignPicker(&themes::gui::GetGalleryController<themes::gui::TFontColorPickerController>());
  else if (!AllOf<controls::TBRControl>(row))
    return;
  else if (name == "BorderColor")
    combo.SetDesignPicker(&themes::gui::GetGalleryController<themes::gui::TBorderColorPickerController>());
  else
    combo.SetDesignPicker(&themes::gui::GetGalleryController<themes::gui::TBackColorPickerController>(), name);
}

} // namespace

TInspectorDelegate::TInspectorDelegate(TInspectorModel &model, QObject *parent)
    : QStyledItemDelegate(parent), FModel(model) {}

// Picks the editor from the row's attributes, and the first match wins: a row with both a dialog
// and a value list gets the text with the ellipsis. Null means the cell is not edited. Each editor
// made here must be one that setEditorData and setModelData recognise.
QWidget *TInspectorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const {
  TInspectorRow *row = FModel.RowOf(index);
  if (!row || !row->HasValue() || !row->Editor)
    return nullptr;
  // A set member counts as writable even if its attributes say read-only.
  const bool readOnly = (row->Attributes & paReadOnly) && row->SetMember < 0;
  if (row->Attributes & paDialog) {
    auto *editor = new TDialogValueEditor(parent, readOnly);
    TInspectorModel *model = &FModel;
    // The editor is the connection's context, so the connection ends with it. The row is captured
    // by pointer and must live as long as the editor is open.
    QObject::connect(editor->Button, &QToolButton::clicked, editor, [model, row, editor] {
      // The dialog writes the value itself; the typed text is dropped.
      model->RunEditor(*row);
      editor->Line->setText(QString::fromStdString(row->Text));
      editor->Line->setModified(false);
    });
    return editor;
  }
  // The font name of controls: the ribbon's font-name gallery drops down
  // (previewing on the selected controls); a typed name is written on
  // leaving, Enter writes it and closes the editor.
  if (!readOnly && row->Property && row->Property->Name == "Name" && AllOf<controls::TBRFont>(*row) &&
      std::all_of(row->Objects.begin(), row->Objects.end(), [](component::TPersistent *object) {
        // The static_cast holds because AllOf, evaluated before it, has shown that each object is
        // a TBRFont.
        return static_cast<controls::TBRFont *>(object)->Owner() != nullptr;
      })) {
    auto *combo = new themes::gui::TFontNameGalleryComboBox(parent);
    combo->setObjectName("InspectorFontNameCombo");
    combo->Edit()->setObjectName("InspectorValue");
    // createEditor is const, but the delegate's signals are not, hence the cast before they are
    // emitted.
    auto *self = const_cast<TInspectorDelegate *>(this);
    combo->OnChange = [self, combo] { emit self->commitData(combo); };
    combo->OnCommit = [self, combo] {
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    };
    return combo;
  }
  if ((row->Attributes & paValueList) && row->Editor->ColorValues() && !readOnly) {
    auto *combo = new themes::gui::TGalleryColorComboBox(parent);
    combo->setObjectName("InspectorColorCombo");
    combo->Edit()->setObjectName("InspectorValue");
    ChooseDesignGallery(*combo, *row);
    // A colour typed and left, or picked from the list, is written at once;
    // Enter writes it and closes the editor.
    auto *self = const_cast<TInspectorDelegate *>(this);
    combo->OnChange = [self, combo] { emit self->commitData(combo); };
    combo->OnCommit = [self, combo] {
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    };
    return combo;
  }
  // Writable colour rows have returned above, so this is the read-only case: a list that cannot be
  // typed in.
  if ((row->Attributes & paValueList) && row->Editor->ColorValues()) {
    auto *combo = new themes::gui::TColorComboBox(parent);
    combo->setObjectName("InspectorValueList");
    combo->setEditable(false);
    combo->SetColorSets(themes::gui::csCustomColor | themes::gui::csSystemColor | themes::gui::csWebColor);
    return combo;
  }
  if (row->Attributes & paValueList) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName("InspectorValueList");
    combo->setEditable(!readOnly);
    // Otherwise Enter would add the typed text to the list as a new choice.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string &value : row->Editor->Values(*row))
      combo->addItem(QString::fromStdString(value));
    // A choice from the list is written at once.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, combo](int) {
      // Qt sends activated for a user's choice only, so setting the current index in setEditorData
      // does not write the value back.
      auto *self = const_cast<TInspectorDelegate *>(this);
      emit self->commitData(combo);
      // The same choice is not written again when the editor closes (a
      // "<New Form>" would make a second form).
      combo->setProperty("inspectorCommitted", combo->currentText());
    });
    return combo;
  }
  // A read-only row without dialog or list has nothing to offer, so no editor opens.
  if (readOnly)
    return nullptr;
  QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (editor)
    editor->setObjectName("InspectorValue");
  return editor;
}

void TInspectorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  TInspectorRow *row = FModel.RowOf(index);
  const QString text = row ? QString::fromStdString(row->Text) : QString();
  if (auto *dialog = dynamic_cast<TDialogValueEditor *>(editor)) {
    dialog->Line->setText(text);
    // From here on only the user's typing marks the line as modified, which is what setModelData
    // tests before it writes.
    dialog->Line->setModified(false);
    return;
  }
  if (auto *colors = dynamic_cast<themes::gui::TGalleryColorComboBox *>(editor)) {
    colors->SetText(text.toStdString());
    return;
  }
  if (auto *fonts = dynamic_cast<themes::gui::TFontNameGalleryComboBox *>(editor)) {
    fonts->SetText(text.toStdString());
    return;
  }
  if (auto *colors = dynamic_cast<themes::gui::TColorComboBox *>(editor)) {
    colors->SetText(text.toStdString());
    return;
  }
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // findText gives -1 for a text not in the list. The combo then has no current entry, and an
    // editable one still shows the text through setEditText.
    const int at = combo->findText(text);
    combo->setCurrentIndex(at);
    if (combo->isEditable())
      combo->setEditText(text);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TInspectorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
  if (auto *dialog = dynamic_cast<TDialogValueEditor *>(editor)) {
    // Text that was not typed is not written, so closing the editor after its dialog ran does not
    // write the value a second time.
    if (!dialog->Line->isReadOnly() && dialog->Line->isModified())
      model->setData(index, dialog->Line->text());
    return;
  }
  if (auto *colors = dynamic_cast<themes::gui::TGalleryColorComboBox *>(editor)) {
    // What the edit holds, once, whatever the drop-down or the typing did.
    TInspectorRow *row = FModel.RowOf(index);
    // The row's text is put in the combo's colour format before comparing, so a value that differs
    // only in spelling is not written back.
    if (row && colors->Text() != themes::gui::FormatColorValue(row->Text))
      model->setData(index, QString::fromStdString(colors->Text()));
    return;
  }
  if (auto *fonts = dynamic_cast<themes::gui::TFontNameGalleryComboBox *>(editor)) {
    // A name typed; a gallery click changed the controls itself.
    TInspectorRow *row = FModel.RowOf(index);
    // An emptied edit is ignored, so leaving it blank keeps the present font name.
    if (row && fonts->Edit()->isModified() && !fonts->Text().empty() && fonts->Text() != row->Text)
      model->setData(index, QString::fromStdString(fonts->Text()));
    return;
  }
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // The property is invalid until a list entry has been chosen, and the first commit runs before
    // it is set. If "<New Form>" is chosen, it is written once and skipped on closing, while a
    // different text typed afterwards is still written.
    const QVariant committed = combo->property("inspectorCommitted");
    if (!committed.isValid() || committed.toString() != combo->currentText())
      model->setData(index, combo->currentText());
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

void TInspectorDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const {
  editor->setGeometry(option.rect);
}

void TInspectorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // The cell is painted first, so its background does not cover the lines.
  QStyledItemDelegate::paint(painter, option, index);
  // The grid's lines in the button-face colour.
  painter->save();
  painter->setPen(QColor(0xF0, 0xF0, 0xF0));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  // Only the name column draws a right edge, which forms the divider between names and values.
  if (index.column() == 0)
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  painter->restore();
}

} // namespace bravel::shell::inspector
