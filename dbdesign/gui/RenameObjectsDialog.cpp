// The rename dialog of outside tables and fields.
#include "dbdesign/gui/RenameObjectsDialog.h"

#include "dbdesign/ServiceDefinitions.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace bravel::dbdesign::gui {

namespace {

// Lets the user select and rename the outside tables and fields of a TServiceProjectDef in a
// two-level tree, tables above fields. The list itself holds the state: edits go into its tables
// and fields, and Fill then rebuilds the tree from them. Bulk commands pass through Guarded, which
// shows an error and refills either way, while an edit in a cell arrives in Changed, which queues
// the refill. Tree items carry raw pointers into the list, so the list must outlive the dialog,
// and a step that replaces entries has to be followed by a Fill.
QString Q(const std::string &text) { return QString::fromStdString(text); }

// The type column exists only when the dialog is opened with types; the tree's column count, the
// headers and the cells built in Fill all depend on that same flag.
constexpr int SourceColumn = 0, NameColumn = 1, TypeColumn = 2;
// The node's table (roots) or field (children), by kind.
constexpr int ObjectRole = Qt::UserRole, IsFieldRole = Qt::UserRole + 1;

constexpr char ResetQuestion[] = "Reset all local names to original values?";
constexpr char StillInvalid[] = "There are still invalid names. Close dialog box?";

// Only the project name and the data type are edited; the type column
// picks from the outside database's type names.
class TObjectDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Supplied by the dialog, because the delegate sees only a model index and cannot reach the
  // field behind it. An empty answer means the cell has no type to pick.
  std::function<std::vector<std::string>(const QModelIndex &)> TypeNames;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    // Fill makes whole items editable, as Qt's item flags do not differ by column, so returning no
    // editor here is what keeps the source name read-only.
    if (index.column() == SourceColumn)
      return nullptr;
    if (index.column() == TypeColumn) {
      const std::vector<std::string> names = TypeNames ? TypeNames(index) : std::vector<std::string>();
      // Table rows end up here as well: the dialog's callback finds no field for them and answers
      // an empty list, so no combo opens.
      if (names.empty())
        return nullptr;
      auto *combo = new QComboBox(parent);
      combo->setObjectName("TypeCombo");
      for (const std::string &name : names)
        combo->addItem(Q(name));
      return combo;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
      // The combo is not editable, so this selects a matching entry; a type name missing from the
      // list leaves the first entry current.
      combo->setCurrentText(index.data().toString());
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
      // Writing to the model raises the tree's itemChanged signal, and through it Changed stores
      // the picked type in the field.
      model->setData(index, combo->currentText());
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }
};

// The modal dialog around the tree. It works directly on the caller's list and has no cancel path:
// a change made here stays in the list however the dialog is closed.
class TRenameObjectsDialog : public foundation::gui::TDialogForm {
public:
  TRenameObjectsDialog(QWidget *owner, TServiceProjectDef &outside, bool withTypes, bool showAll)
      : TDialogForm(owner), FOutside(outside), FWithTypes(withTypes) {
    setObjectName("TAdvancedWSDLObjectsDlg");
    setWindowTitle(QStringLiteral("Rename External Data Objects"));
    auto *layout = new QVBoxLayout(this);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName("ExplanationMemo");
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral(
        "Use the following tree grid to select or rename data objects. Renaming may be necessary when there is a "
        "clash between an external data object name and an existing name within the project. Object names that "
        "clash with Bravel reserved words are automatically renamed."));
    memo->setMaximumHeight(70);
    layout->addWidget(memo);

    FTree = new QTreeWidget(this);
    FTree->setObjectName("ObjectGrid");
    FTree->setColumnCount(withTypes ? 3 : 2);
    QStringList headers{QStringLiteral("Source name"), QStringLiteral("Project name")};
    if (withTypes)
      headers << QStringLiteral("Data type");
    FTree->setHeaderLabels(headers);
    FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    // With the type column the two name columns give it room.
    FTree->header()->resizeSection(SourceColumn, withTypes ? 200 : 250);
    FTree->header()->resizeSection(NameColumn, withTypes ? 200 : 250);
    auto *delegate = new TObjectDelegate(FTree);
    // The callback reads the tree at the moment an editor opens, so it follows each refill and
    // keeps no field pointer of its own.
    delegate->TypeNames = [this](const QModelIndex &index) {
      TServiceFieldDef *field = FieldOf(FTree->itemFromIndex(index));
      return field ? field->TypeNames() : std::vector<std::string>();
    };
    FTree->setItemDelegate(delegate);
    layout->addWidget(FTree, 1);

    FShowAll = new QCheckBox(QStringLiteral("Show all objects"), this);
    FShowAll->setObjectName("ShowAllCheckBox");
    // Set before the toggled signal is connected below, so presetting the box does not trigger a
    // Fill in the middle of construction.
    FShowAll->setChecked(showAll);
    layout->addWidget(FShowAll);

    auto *modifier = new QGroupBox(QStringLiteral(" Modifier"), this);
    modifier->setObjectName("ModifierGroup");
    auto *modifierRow = new QHBoxLayout(modifier);
    modifierRow->addWidget(new QLabel(QStringLiteral("Text"), modifier));
    FText = new QLineEdit(modifier);
    FText->setObjectName("TextEdit");
    modifierRow->addWidget(FText);
    FMode = new QComboBox(modifier);
    FMode->setObjectName("ModeCombo");
    // The order of these entries must match the values of TNameModifier, because Modify casts the
    // combo's index straight to that type.
    FMode->addItems({QStringLiteral("Add Prefix"), QStringLiteral("Remove Prefix"), QStringLiteral("Add Postfix"),
                     QStringLiteral("Remov Postfix")});
    FMode->setCurrentIndex(nmAddPrefix);
    modifierRow->addWidget(FMode);
    FUpdateTables = Button(modifierRow, "UpdateTablesButton", "Update &Tables", [this] { Modify(false); });
    FUpdateFields = Button(modifierRow, "UpdateFieldsButton", "Update &Fields", [this] { Modify(true); });
    layout->addWidget(modifier);

    auto *row = new QHBoxLayout;
    Button(row, "SelectAllButton", "&Select all", [this] { SelectAll(true); });
    Button(row, "DeselectAllButton", "&Deselect all", [this] { SelectAll(false); });
    Button(row, "ExpandAllButton", "&Expand all", [this] { FTree->expandAll(); });
    Button(row, "CollapseAllButton", "C&ollapse all", [this] { FTree->collapseAll(); });
    row->addStretch();
    layout->addLayout(row);
    auto *names = new QHBoxLayout;
    Button(names, "ResetNamesButton", "Reset Names", [this] {
      // The question comes before Guarded, so any answer other than yes leaves both the names and
      // the grid untouched.
      if (project::ProjectServices().Ask(ResetQuestion, false) != project::anYes)
        return;
      Guarded([this] {
        // Validation follows the reset because the restored names may be invalid themselves;
        // Guarded then refills the grid, where the errors are shown.
        FOutside.ResetNames(true, false);
        FOutside.ValidateAll(true);
      });
    });
    Button(names, "AutoRenameButton", "Auto-Rename", [this] {
      Guarded([this] {
        FOutside.AutoRename(true);
        FOutside.ValidateAll(true);
      });
    });
    Button(names, "ValidateButton", "Validate", [this] { Guarded([this] { FOutside.ValidateAll(true); }); });
    names->addStretch();
    // The only default button, so Enter in the modifier's text box presses it.
    Button(names, "CloseButton", "&Close", [this] { TryClose(); })->setDefault(true);
    layout->addLayout(names);

    // Connected only after every widget exists, since the handlers use the tree, the check box and
    // both update buttons. The first Fill and UpdateButtons are therefore called by hand below.
    QObject::connect(FShowAll, &QCheckBox::toggled, this, [this] { Fill(); });
    QObject::connect(FText, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    QObject::connect(FTree, &QTreeWidget::itemChanged, this,
                     [this](QTreeWidgetItem *node, int column) { Changed(node, column); });
    resize(withTypes ? 720 : 620, 560);
    Fill();
    UpdateButtons();
  }

  bool ShowAll() const { return FShowAll->isChecked(); }

protected:
  // Escape and the window's close button are "&Close" too.
  void reject() override { TryClose(); }

private:
  QPushButton *Button(QHBoxLayout *row, const char *name, const char *text, std::function<void()> clicked) {
    auto *button = new QPushButton(QString::fromUtf8(text), this);
    button->setObjectName(name);
    // In a dialog a push button would otherwise become the default as soon as it gets the focus,
    // taking Enter away from the Close button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, this, [clicked = std::move(clicked)] { clicked(); });
    row->addWidget(button);
    return button;
  }

  // Answers the table of a table row or, through the parent, that of a field row. An error row has
  // no ObjectRole data, so its value reads as zero and the result is nullptr, as it is for a null
  // node.
  TServiceTableDef *TableOf(QTreeWidgetItem *node) const {
    if (!node || node->data(0, IsFieldRole).toBool())
      node = node ? node->parent() : nullptr;
    return node ? reinterpret_cast<TServiceTableDef *>(node->data(0, ObjectRole).value<quintptr>()) : nullptr;
  }
  // Answers nullptr for table rows, error rows and a null node, so callers can use it as the test
  // for a field row.
  TServiceFieldDef *FieldOf(QTreeWidgetItem *node) const {
    return node && node->data(0, IsFieldRole).toBool()
               ? reinterpret_cast<TServiceFieldDef *>(node->data(0, ObjectRole).value<quintptr>())
               : nullptr;
  }

  // A step on the list, then the grid again; an error of the outside
  // database is shown and loses nothing.
  void Guarded(const std::function<void()> &step) {
    // The refill stands after the catch on purpose: a step that fails halfway may already have
    // changed some names, and the grid has to show them.
    try {
      step();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(project::ErrorText(error));
    }
    Fill();
  }

  // Rebuilds the whole tree from the list. The current table and field are remembered as pointers
  // before the clear and are only compared afterwards, never dereferenced. The tree ends up fully
  // expanded, so branches the user had collapsed open again.
  void Fill() {
    // Building items sets texts, ticks and colours, and each of these would raise itemChanged.
    // Unblocked, Changed would treat them as user edits and queue yet another Fill.
    const QSignalBlocker quiet(FTree);
    TServiceTableDef *currentTable = TableOf(FTree->currentItem());
    TServiceFieldDef *currentField = FieldOf(FTree->currentItem());
    FTree->clear();
    std::vector<TServiceTableDef *> tables;
    for (const auto &table : FOutside.Tables)
      if (table->Selected || FShowAll->isChecked())
        tables.push_back(table.get());
    // A sorted copy of pointers is used, so the order of the list itself stays as it was; names
    // that compare equal keep their order from the list.
    std::stable_sort(tables.begin(), tables.end(), [](auto *a, auto *b) {
      return rtl::CompareText(a->GetSourceName(), b->GetSourceName()) < 0;
    });
    const auto invalid = [](QTreeWidgetItem *node, const std::string &error) {
      for (int c = 0; c < node->columnCount(); ++c)
        node->setForeground(c, Qt::red);
      // The message becomes a child row with its text in the name column. It is enabled but
      // neither selectable, editable nor checkable, and it carries no pointer, so TableOf and
      // FieldOf answer nullptr for it.
      auto *text = new QTreeWidgetItem(node, QStringList{QString(), Q(error)});
      text->setFlags(Qt::ItemIsEnabled);
      text->setForeground(NameColumn, Qt::red);
    };
    for (TServiceTableDef *table : tables) {
      auto *node = new QTreeWidgetItem(FTree, QStringList{Q(table->GetSourceName()), Q(table->GetName())});
      node->setData(0, ObjectRole, QVariant::fromValue<quintptr>(quintptr(table)));
      node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      node->setCheckState(0, table->Selected ? Qt::Checked : Qt::Unchecked);
      // Errors are shown only for selected tables, as an unselected one is not taken. The message
      // is added before the fields, so it is the first child of the table.
      if (table->Selected && !table->GetError().empty())
        invalid(node, table->GetError());
      for (const auto &field : table->Fields) {
        // Hidden fields get no row, so the grid offers no way to rename or tick them one by one.
        if (!field->IsVisible())
          continue;
        QStringList cells{Q(field->GetSourceName()), Q(field->GetName())};
        if (FWithTypes)
          cells << Q(field->GetTypeName());
        auto *child = new QTreeWidgetItem(node, cells);
        child->setData(0, ObjectRole, QVariant::fromValue<quintptr>(quintptr(field.get())));
        child->setData(0, IsFieldRole, true);
        // A forced field is always taken: ticked and greyed.
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
        if (!field->Forced())
          flags |= Qt::ItemIsUserCheckable;
        child->setFlags(flags);
        child->setCheckState(0, field->Selected || field->Forced() ? Qt::Checked : Qt::Unchecked);
        // Both the table and the field must be selected. A forced field whose own Selected flag is
        // off appears ticked but shows no error row.
        if (table->Selected && field->Selected && !field->GetError().empty())
          invalid(child, field->GetError());
        if (field.get() == currentField)
          FTree->setCurrentItem(child);
      }
      // The table row becomes current again only if it was current itself. Had a field been
      // current, its table would match too, hence the second test.
      if (table == currentTable && !currentField)
        FTree->setCurrentItem(node);
    }
    FTree->expandAll();
  }

  // An empty prefix or postfix would change nothing, so both update buttons wait for some text.
  void UpdateButtons() {
    const bool text = !FText->text().isEmpty();
    FUpdateTables->setEnabled(text);
    FUpdateFields->setEnabled(text);
  }

  // Applies the text to table names or to field names in one pass; the combo's index gives the
  // mode, for example index 0 for the first entry.
  void Modify(bool fields) {
    const std::string text = FText->text().toStdString();
    Guarded([&] { ModifyNames(FOutside, fields, TNameModifier(FMode->currentIndex()), text); });
  }

  // The level depends on the current row. On a field, that field's table is passed; on a table
  // row, or with no current row, nullptr is passed. The table is looked up before Guarded, whose
  // refill deletes the tree items.
  void SelectAll(bool value) {
    TServiceTableDef *table = FieldOf(FTree->currentItem()) ? TableOf(FTree->currentItem()) : nullptr;
    Guarded([&] { SelectLevel(FOutside, table, value); });
  }

  // Takes a user's edit of one cell into the list. The column tells what changed: the tick in the
  // source column, the project name, or the data type.
  void Changed(QTreeWidgetItem *node, int column) {
    if (TServiceFieldDef *field = FieldOf(node)) {
      if (column == SourceColumn) {
        if (field->Forced())
          return;
        field->Selected = node->checkState(0) == Qt::Checked;
      } else if (column == NameColumn) {
        const std::string name = node->text(NameColumn).trimmed().toStdString();
        // A blank name is not stored; the refill at the end puts the old project name back into
        // the cell.
        if (!name.empty())
          field->SetName(name);
      } else if (column == TypeColumn) {
        // An unknown name leaves the field's type.
        field->SetTypeName(node->text(TypeColumn).toStdString());
      }
    } else if (TServiceTableDef *table = TableOf(node)) {
      if (column == SourceColumn) {
        const bool selected = node->checkState(0) == Qt::Checked;
        // A change in this column that leaves the tick as it was needs neither a load nor a
        // refill.
        if (selected == table->Selected)
          return;
        try {
          table->Selected = selected;
          // Metadata is loaded when a table is first ticked, so tables nobody selects cost
          // nothing. The wait message lives in this block only and is destroyed before an error
          // from Load is shown.
          if (selected && !table->IsLoaded()) {
            project::TWaitMessage wait("Loading metadata, please wait ...");
            table->Load();
          }
        } catch (const std::exception &error) {
          foundation::gui::ShowError(project::ErrorText(error));
        }
      } else if (column == NameColumn) {
        const std::string name = node->text(NameColumn).trimmed().toStdString();
        if (!name.empty())
          table->SetName(name);
      }
    }
    // The grid shows what the list holds now, once the tree is done with
    // the node that changed.
    QMetaObject::invokeMethod(this, [this] { Fill(); }, Qt::QueuedConnection);
  }

  // Closes at once when all names are valid, otherwise only after the user confirms. A validation
  // that throws counts as not valid, so it leads to the same question. Staying open refills the
  // grid, so that it shows the errors just found.
  void TryClose() {
    bool valid = false;
    try {
      valid = FOutside.ValidateAll(true);
    } catch (const std::exception &error) {
      foundation::gui::ShowError(project::ErrorText(error));
    }
    if (valid || project::ProjectServices().Ask(StillInvalid, false) == project::anYes) {
      done(QDialog::Accepted);
      return;
    }
    Fill();
  }

  TServiceProjectDef &FOutside;
  bool FWithTypes;
  QTreeWidget *FTree;
  QCheckBox *FShowAll;
  QLineEdit *FText;
  QComboBox *FMode;
  QPushButton *FUpdateTables, *FUpdateFields;
};

} // namespace

// The result code of exec is not used, since both ways of closing end as accepted. The check box
// can still be read after exec because the dialog is a local object and lives until the return.
bool ShowRenameObjectsDialog(QWidget *owner, TServiceProjectDef &outside, bool withTypes, bool showAll) {
  TRenameObjectsDialog dialog(owner, outside, withTypes, showAll);
  dialog.exec();
  return dialog.ShowAll();
}

} // namespace bravel::dbdesign::gui
