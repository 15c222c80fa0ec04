// The relationship editor and its small dialogs.
#include "dbdesign/gui/RelationshipEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "database/Definitions.h"
#include "dbdesign/Messages.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign::gui {

namespace {

// Stores the address as a plain integer, which lets findData compare entries by identity. The type
// is not kept, so Attached must be called with the same T that was attached, and the object must
// outlive the combo's use of it.
template <typename T> QVariant Attach(T *object) { return QVariant::fromValue(quintptr(object)); }
template <typename T> T *Attached(const QComboBox *combo) {
  return combo->currentIndex() < 0 ? nullptr : reinterpret_cast<T *>(combo->currentData().value<quintptr>());
}

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The key grid's cells pick a field of their column's box.
class TForeignKeyCellEditor : public QStyledItemDelegate {
public:
  // The items function is called each time a cell editor opens, not once here, so the list follows
  // the relation shown at that moment.
  TForeignKeyCellEditor(std::function<std::vector<std::string>(int column)> items, QObject *parent)
      : QStyledItemDelegate(parent), FItems(std::move(items)) {}
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    auto *combo = new QComboBox(parent);
    combo->setObjectName("CellCombo");
    // The empty first entry lets the user clear a cell.
    combo->addItem(QString());
    for (const std::string &name : FItems(index.column()))
      combo->addItem(Q(name));
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    auto *combo = static_cast<QComboBox *>(editor);
    // A cell without an item gives empty text, which matches entry 0. findText returns -1 for an
    // unknown name, and max turns that into the same empty entry.
    combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    model->setData(index, static_cast<QComboBox *>(editor)->currentText());
  }

private:
  std::function<std::vector<std::string>(int)> FItems;
};

// Fixed height of the key grid. FillGrid stops at this count, so a row index always stays within 0
// to 19.
constexpr int GridRows = 20;

} // namespace

// Builds the controls only. The combos and the grid stay empty until SetRelation is called, which
// EditRelationship does before running the dialog.
TRelationPropertyForm::TRelationPropertyForm(TSchemaDesigner &designer, bool createMode, QWidget *parent)
    : QDialog(parent), FDesigner(designer), FCreateMode(createMode) {
  setObjectName("RelationPropertyForm");
  setWindowTitle("Edit Relationships");
  resize(408, 358);
  auto *layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Primary Table/Query:"), 0, 0);
  layout->addWidget(new QLabel("Related Table/Query:"), 0, 1);
  FPrimaryCombo = new QComboBox;
  FPrimaryCombo->setObjectName("PrimaryTableQueryCombo");
  FRelatedCombo = new QComboBox;
  FRelatedCombo->setObjectName("RelatedTableQueryCombo");
  layout->addWidget(FPrimaryCombo, 1, 0);
  layout->addWidget(FRelatedCombo, 1, 1);
  FGrid = new QTableWidget(GridRows, 2);
  FGrid->setObjectName("Grid");
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->verticalHeader()->setDefaultSectionSize(18);
  FGrid->setColumnWidth(0, 135);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // The delegate reads FRelation when a cell is opened, so switching relations needs no new
  // delegate. A view does not take ownership of its delegate, so the grid is passed as its parent.
  FGrid->setItemDelegate(new TForeignKeyCellEditor(
      [this](int column) {
        TSchemaTable *box = !FRelation ? nullptr : column == 0 ? FRelation->PrimaryTable : FRelation->RelatedTable;
        return FieldNames(box);
      },
      FGrid));
  layout->addWidget(FGrid, 2, 0, 1, 2);
  auto *checks = new QGroupBox;
  auto *checksLayout = new QVBoxLayout(checks);
  FEnforce = new QCheckBox("Enforce Referential Integrity");
  FEnforce->setObjectName("EnforceRefIntegrity");
  FCascadeUpdate = new QCheckBox("Cascade Update Related Fields");
  FCascadeUpdate->setObjectName("CascadeUpdate");
  FCascadeDelete = new QCheckBox("Cascade Delete Related Records");
  FCascadeDelete->setObjectName("CascadeDelete");
  FCascadeUpdate->setEnabled(false);
  FCascadeDelete->setEnabled(false);
  checksLayout->addWidget(FEnforce);
  checksLayout->addWidget(FCascadeUpdate);
  checksLayout->addWidget(FCascadeDelete);
  layout->addWidget(checks, 3, 0, 1, 2);
  auto *typeRow = new QHBoxLayout;
  typeRow->addWidget(new QLabel("Relationship Type:"));
  FRelationType = new QLabel("Relationship Type");
  FRelationType->setObjectName("RelationType");
  FRelationType->setAlignment(Qt::AlignCenter);
  typeRow->addWidget(FRelationType, 1);
  layout->addLayout(typeRow, 4, 0, 1, 2);
  auto *buttons = new QVBoxLayout;
  FOk = new QPushButton("OK");
  FOk->setObjectName("OkButton");
  FOk->setDefault(true);
  auto *cancel = new QPushButton("Cancel");
  cancel->setObjectName("CancelButton");
  auto *joinType = new QPushButton("Join Type...");
  joinType->setObjectName("JoinTypeButton");
  auto *createNew = new QPushButton("Create New...");
  createNew->setObjectName("NewButton1");
  for (QPushButton *button : {FOk, cancel, joinType, createNew})
    buttons->addWidget(button);
  buttons->addStretch();
  layout->addLayout(buttons, 0, 2, 5, 1);

  connect(FOk, &QPushButton::clicked, this, &TRelationPropertyForm::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FEnforce, &QCheckBox::toggled, this, [this] { UpdateChecks(); });
  // FJoinKind is changed only when that dialog is confirmed; it reaches the relation later,
  // through EditOf.
  connect(joinType, &QPushButton::clicked, this, [this] { EditJoinKind(this, FJoinKind); });
  // The choice is kept in the New... members and the dialog closes as rejected, so the edits made
  // here are not applied. EditRelationship then finds CreateNewChosen set and starts the new link.
  connect(createNew, &QPushButton::clicked, this, [this] {
    if (!AskNewRelationship(this, FDesigner, NewLeft, NewLeftField, NewRight, NewRightField))
      return;
    CreateNewChosen = true;
    reject();
  });
  // activated fires only for a choice by the user. SetRelation refills these same combos, and with
  // currentIndexChanged it would call itself again.
  connect(FPrimaryCombo, &QComboBox::activated, this,
          [this] { SetRelation(Attached<TSchemaRelation>(FPrimaryCombo)); });
  connect(FRelatedCombo, &QComboBox::activated, this,
          [this] { SetRelation(Attached<TSchemaRelation>(FRelatedCombo)); });
}

std::vector<std::string> TRelationPropertyForm::FieldNames(TSchemaTable *table) const {
  std::vector<std::string> names;
  if (table)
    for (const auto &row : table->Fields)
      names.push_back(row->Name);
  return names;
}

// Cascading needs a foreign key, so both boxes follow Enforce being ticked and also available.
// Their ticks are left alone; only the enabled state changes.
void TRelationPropertyForm::UpdateChecks() {
  FCascadeUpdate->setEnabled(FEnforce->isChecked() && FEnforce->isEnabled());
  FCascadeDelete->setEnabled(FEnforce->isChecked() && FEnforce->isEnabled());
}

// Makes a relation the one being edited and rebuilds both combos around it. It is called once
// before the dialog runs and again whenever the user picks an entry.
void TRelationPropertyForm::SetRelation(TSchemaRelation *relation) {
  UpdateChecks();
  // FRelation starts as nullptr, so a first call with nullptr would look like no change. FShown
  // lets that call through, and the primary list still gets filled.
  if (FShown && relation == FRelation)
    return;
  FShown = true;
  FRelation = relation;
  FPrimaryCombo->clear();
  // Each primary alias is listed once, carrying one of its relations. If Orders has relations to
  // Lines and Notes and Notes is being shown, the first adds "Orders" with the Lines relation, and
  // the second finds it at index 0 and swaps in the Notes relation. Without the swap, the findData
  // below would miss the relation shown.
  for (const auto &entry : FDesigner.Relations) {
    if (!entry->PrimaryTable)
      continue;
    const int at = FPrimaryCombo->findText(Q(entry->PrimaryTable->Alias));
    if (at < 0)
      FPrimaryCombo->addItem(Q(entry->PrimaryTable->Alias), Attach(entry.get()));
    else if (entry.get() == relation)
      FPrimaryCombo->setItemData(at, Attach(entry.get()));
  }
  // With no relation the grid and the related combo stay empty until the user picks a primary
  // table.
  if (!relation)
    return;
  FPrimaryCombo->setCurrentIndex(std::max(0, FPrimaryCombo->findData(Attach(relation))));
  FRelatedCombo->clear();
  // Lists the relations that share this primary table, one entry for each relation, so two
  // relations to the same table appear as two entries.
  for (const auto &entry : FDesigner.Relations)
    if (entry->PrimaryTable == relation->PrimaryTable)
      FRelatedCombo->addItem(Q(entry->RelatedTable->Alias), Attach(entry.get()));
  FRelatedCombo->setCurrentIndex(std::max(0, FRelatedCombo->findData(Attach(relation))));
  // A relation being created has its two tables fixed, so neither combo may switch to another one.
  if (FCreateMode) {
    FPrimaryCombo->setEnabled(false);
    FRelatedCombo->setEnabled(false);
    FOk->setText("Create");
  }
  FillGrid();
}

// Loads the grid and check boxes from FRelation, which must not be null here; SetRelation returns
// before this call when it is.
void TRelationPropertyForm::FillGrid() {
  FGrid->clearContents();
  auto put = [&](int row, int column, const std::string &text) {
    FGrid->setItem(row, column, new QTableWidgetItem(Q(text)));
  };
  // The boxes are reset first, because the relation shown before may have left ticks that the code
  // below sets but never clears.
  FEnforce->setChecked(false);
  FEnforce->setEnabled(CanEnforce(*FRelation));
  FCascadeUpdate->setChecked(false);
  FCascadeDelete->setChecked(false);
  if (FCreateMode) {
    const std::vector<TSchemaField *> primary = FRelation->PrimaryTable->SelectedRows();
    for (size_t i = 0; i < primary.size() && i < GridRows; ++i)
      put(int(i), 0, primary[i]->Name);
    // The pairing is filled in only when it is plain from the selection. With one primary row
    // chosen, the related table's selected rows go into column 1; with several, that column is
    // left for the user to complete.
    if (primary.size() == 1) {
      const std::vector<TSchemaField *> related = FRelation->RelatedTable->SelectedRows();
      for (size_t i = 0; i < related.size() && i < GridRows; ++i)
        put(int(i), 1, related[i]->Name);
    }
  } else {
    for (size_t i = 0; i < FRelation->Links.size() && i < GridRows; ++i) {
      put(int(i), 0, FRelation->Links[i]->PrimaryField->Name);
      put(int(i), 1, FRelation->Links[i]->RelatedField->Name);
    }
    // An existing foreign key is what makes the relation enforced. The cascade boxes are ticked
    // only for the rule CASCADE, compared without regard to case; any other rule leaves them
    // clear.
    if (database::TDBForeignKeyConstraint *key = FRelation->FindForeignKey()) {
      FEnforce->setChecked(true);
      FCascadeUpdate->setChecked(rtl::SameText(key->UpdateRule, "CASCADE"));
      FCascadeDelete->setChecked(rtl::SameText(key->DeleteRule, "CASCADE"));
    }
    FRelationType->setText(RelationKindText(FRelation->GetRelationKind()));
  }
  // The first link speaks for the whole relation. A relation without links leaves FJoinKind
  // unchanged.
  if (!FRelation->Links.empty())
    FJoinKind = FRelation->Links.front()->JoinKind;
  // Called again because toggled fires only when the tick changes. If Enforce merely became
  // enabled or disabled, the cascade boxes would otherwise keep the state of the previous
  // relation.
  UpdateChecks();
}

// Takes in every grid row, empty ones included, so an index into Rows is also the row number in
// the grid. The cascade ticks are copied as they stand, even when Enforce is off.
TRelationEdit TRelationPropertyForm::EditOf() const {
  TRelationEdit edit;
  for (int row = 0; row < FGrid->rowCount(); ++row) {
    auto text = [&](int column) {
      QTableWidgetItem *item = FGrid->item(row, column);
      return item ? item->text().trimmed().toStdString() : std::string();
    };
    edit.Rows.push_back({text(0), text(1)});
  }
  edit.JoinKind = FJoinKind;
  edit.Enforce = FEnforce->isChecked();
  edit.CascadeUpdate = FCascadeUpdate->isChecked();
  edit.CascadeDelete = FCascadeDelete->isChecked();
  return edit;
}

void TRelationPropertyForm::accept() {
  // An open cell editor commits as the grid leaves its cell.
  FGrid->setCurrentIndex(QModelIndex());
  // The test depends on whether the relation could be enforced, not on whether Enforce is ticked.
  // A result of 0 or more is the first row to complain about; a negative one means that the rows
  // are complete.
  if (FRelation && CanEnforce(*FRelation)) {
    const int row = FindIncompleteKeyRow(*FRelation, EditOf().Rows);
    if (row >= 0) {
      foundation::gui::ShowInformation(IncompleteKeyRowText(row));
      return;
    }
  }
  QDialog::accept();
}

// Runs modally and applies the result while the form still exists, since EditOf reads its widgets.
// The relation applied is the one the form ended on, which may differ from the argument because
// the combos can switch it.
bool EditRelationship(TSchemaDesigner &designer, TSchemaRelation *relation, bool createMode) {
  TRelationPropertyForm form(designer, createMode, foundation::gui::MainForm());
  form.SetRelation(relation);
  if (form.exec() == QDialog::Accepted) {
    ApplyRelationship(designer, form.Relation(), form.EditOf());
    return true;
  }
  if (form.CreateNewChosen) {
    // The new link goes on in an editor of its own, its grid filled from
    // the rows chosen.
    form.NewLeft->ClearRowSelection();
    // The selection is how the create-mode grid learns the key. Exactly one row must be selected
    // on the primary side, or FillGrid leaves the related column blank, so older selections are
    // cleared first.
    form.NewLeftField->Selected = true;
    form.NewRight->ClearRowSelection();
    form.NewRightField->Selected = true;
    designer.CreateLink(form.NewLeft, form.NewRight);
  }
  // A new link started from here also ends in false, because the relation passed in was not
  // confirmed.
  return false;
}

bool EditJoinKind(QWidget *owner, uint8_t &kind) {
  QDialog dialog(owner);
  dialog.setObjectName("RelationJoinPropertiesDlg");
  dialog.setWindowTitle("Join Properties");
  auto *layout = new QVBoxLayout(&dialog);
  const char *texts[] = {"Only include rows where the joined fields from both tables are equal.",
                         "Include All records from the left table and only those from the right table where the "
                         "joined fields are equal.",
                         "Include All records from the right table and only those from the left table where the "
                         "joined fields are equal."};
  QRadioButton *buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new QRadioButton(QString("&%1: %2").arg(i + 1).arg(texts[i]));
    buttons[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    // The kind is the button's index, 0 to 2, while the captions count from 1: kind 1 ticks the
    // button labelled 2. A kind above 2 ticks none, and confirming without a choice then leaves it
    // unchanged.
    buttons[i]->setChecked(i == kind);
    layout->addWidget(buttons[i]);
  }
  auto *row = new QHBoxLayout;
  auto *ok = new QPushButton("OK");
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel");
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  for (int i = 0; i < 3; ++i)
    if (buttons[i]->isChecked())
      kind = uint8_t(i);
  return true;
}

bool AskNewRelationship(QWidget *owner, TSchemaDesigner &designer, TSchemaTable *&leftTable, TSchemaField *&leftField,
                        TSchemaTable *&rightTable, TSchemaField *&rightField) {
  // The outputs are cleared before anything else, so a cancelled dialog leaves four null pointers
  // rather than old values.
  leftTable = rightTable = nullptr;
  leftField = rightField = nullptr;
  QDialog dialog(owner);
  dialog.setObjectName("NewRelationshipDlg");
  dialog.setWindowTitle("Create New");
  dialog.resize(296, 170);
  auto *layout = new QGridLayout(&dialog);
  auto combo = [](const char *name) {
    auto *box = new QComboBox;
    box->setObjectName(name);
    return box;
  };
  QComboBox *leftTables = combo("LeftTableComboBox"), *rightTables = combo("RightTableComboBox");
  QComboBox *leftFields = combo("LeftFieldComboBox"), *rightFields = combo("RightFieldComboBox");
  layout->addWidget(new QLabel("Left Table Name"), 0, 0);
  layout->addWidget(new QLabel("Right Table Name"), 0, 1);
  layout->addWidget(leftTables, 1, 0);
  layout->addWidget(rightTables, 1, 1);
  layout->addWidget(new QLabel("Left Column Name"), 2, 0);
  layout->addWidget(new QLabel("Right Column Name"), 2, 1);
  layout->addWidget(leftFields, 3, 0);
  layout->addWidget(rightFields, 3, 1);
  for (const auto &table : designer.Tables) {
    leftTables->addItem(Q(table->Alias), Attach(table.get()));
    rightTables->addItem(Q(table->Alias), Attach(table.get()));
  }
  // A combo selects its first entry as soon as one is added. Index -1 undoes this so that the user
  // has to choose, and it is done before the signals are connected.
  leftTables->setCurrentIndex(-1);
  rightTables->setCurrentIndex(-1);
  // Changing a table rebuilds its field list and drops the chosen field, so a field can never
  // belong to a table picked earlier. With no table selected the list stays empty.
  auto refill = [](QComboBox *tables, QComboBox *fields) {
    fields->clear();
    if (TSchemaTable *table = Attached<TSchemaTable>(tables))
      for (const auto &row : table->Fields)
        fields->addItem(Q(row->Name), Attach(row.get()));
    fields->setCurrentIndex(-1);
  };
  QObject::connect(leftTables, &QComboBox::currentIndexChanged, &dialog, [=] { refill(leftTables, leftFields); });
  QObject::connect(rightTables, &QComboBox::currentIndexChanged, &dialog, [=] { refill(rightTables, rightFields); });
  auto *ok = new QPushButton("OK");
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel");
  cancel->setObjectName("Button2");
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 4, 0, 1, 2);
  // The dialog closes only when all four combos hold a choice; the first empty one brings up the
  // message and keeps it open. Capturing locals by reference works because exec returns before
  // they go out of scope.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    for (QComboBox *box : {leftTables, rightTables, leftFields, rightFields})
      if (box->currentIndex() < 0) {
        foundation::gui::ShowInformation(msg::NewRelationshipNotInList);
        return;
      }
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The results point into the designer's own tables and fields. They are not owned by the caller
  // and last only as long as those objects.
  leftTable = Attached<TSchemaTable>(leftTables);
  rightTable = Attached<TSchemaTable>(rightTables);
  leftField = Attached<TSchemaField>(leftFields);
  rightField = Attached<TSchemaField>(rightFields);
  return leftTable && rightTable && leftField && rightField;
}

} // namespace bravel::dbdesign::gui
