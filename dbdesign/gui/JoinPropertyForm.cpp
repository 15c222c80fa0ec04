/*
 * Runs the modal dialog in which the joins of a schema diagram are browsed and one link's join
 * kind is set. The combo items hold untyped pointers into the diagram, relations in the table
 * boxes and links in the field boxes, so picking an item leads straight to ShowRelation or
 * ShowLink, which refill the boxes. These two call each other, and FFilling keeps the signals
 * raised by a refill from starting another. The diagram is written to only after the dialog has
 * ended its run: by EditJoin when it was accepted, or by NewJoin, which rejects it first.
 */
#include "dbdesign/gui/JoinPropertyForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dbdesign/SchemaDesigner.h"
#include "dbdesign/gui/RelationshipEditor.h"

namespace bravel::dbdesign::gui {

namespace {

// The cast back from void* is unchecked, so T must be the type that was attached: TSchemaRelation
// in the table boxes, TSchemaLink in the field boxes. Index -1, which Qt reports for a box without
// a current item, gives nullptr.
template <typename T> T *Attached(QComboBox *combo, int index) {
  return index < 0 ? nullptr : static_cast<T *>(combo->itemData(index).value<void *>());
}

void Attach(QComboBox *combo, const std::string &text, void *object) {
  combo->addItem(QString::fromStdString(text), QVariant::fromValue(object));
}

int IndexOf(QComboBox *combo, const void *object) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).value<void *>() == object)
      return i;
  return -1;
}

} // namespace

TJoinPropertyForm::TJoinPropertyForm(TSchemaDesigner &designer, QWidget *owner) : QDialog(owner), FDesigner(designer) {
  setObjectName("JoinPropertyForm");
  setWindowTitle("Join Properties");
  setFixedSize(336, 308);
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  const auto combo = [this](const char *name, bool editable) {
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(editable);
    return box;
  };
  FLeftTable = combo("LeftTableCombo", true);
  FRightTable = combo("RightTableCombo", false);
  FLeftField = combo("LeftFieldCombo", false);
  FRightField = combo("RightFieldCombo", false);
  grid->addWidget(new QLabel("Left Table Name"), 0, 0);
  grid->addWidget(new QLabel("Right Table Name"), 0, 1);
  grid->addWidget(FLeftTable, 1, 0);
  grid->addWidget(FRightTable, 1, 1);
  grid->addWidget(new QLabel("Left Column Name"), 2, 0);
  grid->addWidget(new QLabel("Right Column Name"), 2, 1);
  grid->addWidget(FLeftField, 3, 0);
  grid->addWidget(FRightField, 3, 1);
  layout->addLayout(grid);
  const char *texts[] = {"Only include rows where the joined fields from both tables are equal",
                         "Include All records from the left table and only those from the right table where the "
                         "joined fields are equal.",
                         "Include All records from the right table and only those from the left table where the "
                         "joined fields are equal."};
  for (int i = 0; i < 3; ++i) {
    auto *row = new QHBoxLayout;
    // The buttons share the dialog as parent, which is what makes Qt treat them as one exclusive
    // group. The array index doubles as the join kind, so the button labelled 1 is kind 0.
    FKinds[i] = new QRadioButton(QString("&%1:").arg(i + 1), this);
    FKinds[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    auto *text = new QLabel(QString::fromUtf8(texts[i]), this);
    text->setWordWrap(true);
    row->addWidget(FKinds[i]);
    row->addWidget(text, 1);
    layout->addLayout(row);
  }
  auto *buttons = new QHBoxLayout;
  auto *ok = new QPushButton("OK", this);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Button2");
  auto *add = new QPushButton("&New", this);
  add->setObjectName("Button3");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, [this] { NewJoin(); });
  connect(FLeftTable, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FFilling)
      ShowRelation(Attached<TSchemaRelation>(FLeftTable, index));
  });
  connect(FRightTable, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FFilling)
      ShowRelation(Attached<TSchemaRelation>(FRightTable, index));
  });
  for (QComboBox *field : {FLeftField, FRightField})
    connect(field, &QComboBox::currentIndexChanged, this, [this, field](int index) {
      if (!FFilling)
        ShowLink(Attached<TSchemaLink>(field, index));
    });
}

void TJoinPropertyForm::ShowRelation(TSchemaRelation *relation) {
  // Both Show methods store their argument before calling the other, so this test ends the mutual
  // calls. Null is let through: it lists the left tables and empties the right box.
  if (relation && relation == FRelation)
    return;
  FRelation = relation;
  FFilling = true;
  FLeftTable->clear();
  for (const auto &each : FDesigner.Relations) {
    if (!each->PrimaryTable)
      continue;
    // A primary table is listed once however many relations it has, and its item must carry the
    // relation shown so that IndexOf finds it below. With relations A-B and A-C and A-C shown, "A"
    // is added for A-B, then its data is switched to A-C; the right box lists B and C with C
    // current.
    const int listed = FLeftTable->findText(QString::fromStdString(each->PrimaryTable->Alias));
    if (listed < 0)
      Attach(FLeftTable, each->PrimaryTable->Alias, each.get());
    else if (each.get() == relation)
      FLeftTable->setItemData(listed, QVariant::fromValue(static_cast<void *>(each.get())));
  }
  FRightTable->clear();
  if (relation) {
    FLeftTable->setCurrentIndex(std::max(0, IndexOf(FLeftTable, relation)));
    for (const auto &each : FDesigner.Relations)
      if (each->PrimaryTable == relation->PrimaryTable && each->RelatedTable)
        Attach(FRightTable, each->RelatedTable->Alias, each.get());
    FRightTable->setCurrentIndex(std::max(0, IndexOf(FRightTable, relation)));
  }
  FFilling = false;
  if (relation && !relation->Links.empty())
    ShowLink(relation->Links.front().get());
}

void TJoinPropertyForm::ShowLink(TSchemaLink *link) {
  if (link && link == FLink)
    return;
  FLink = link;
  ShowRelation(link ? link->Relation : nullptr);
  // ShowRelation can leave the flag false when it returns, so it is raised here, after that call
  // and before the field boxes are touched.
  FFilling = true;
  FLeftField->clear();
  FRightField->clear();
  if (FRelation && link) {
    for (const auto &each : FRelation->Links) {
      // A link drawn the other way names its related row on the left.
      TSchemaField *left =
          each->PrimaryField && each->PrimaryField->Table == FRelation->PrimaryTable ? each->PrimaryField
                                                                                       : each->RelatedField;
      if (left)
        Attach(FLeftField, left->Name, each.get());
    }
    FLeftField->setCurrentIndex(std::max(0, IndexOf(FLeftField, link)));
    for (const auto &each : FRelation->Links)
      if (each->PrimaryField == link->PrimaryField && each->RelatedField)
        Attach(FRightField, each->RelatedField->Name, each.get());
    FRightField->setCurrentIndex(std::max(0, IndexOf(FRightField, link)));
    for (int i = 0; i < 3; ++i) {
      // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
      // while the state is set. A JoinKind above 2 therefore leaves all three unchecked, and
      // CheckedKind reports that as 0.
      FKinds[i]->setAutoExclusive(false);
      FKinds[i]->setChecked(i == link->JoinKind);
      FKinds[i]->setAutoExclusive(true);
    }
  }
  FFilling = false;
}

uint8_t TJoinPropertyForm::CheckedKind() const {
  for (int i = 0; i < 3; ++i)
    if (FKinds[i]->isChecked())
      return uint8_t(i);
  return 0;
}

void TJoinPropertyForm::NewJoin() {
  TSchemaTable *leftTable = nullptr, *rightTable = nullptr;
  TSchemaField *leftField = nullptr, *rightField = nullptr;
  if (!AskNewRelationship(this, FDesigner, leftTable, leftField, rightTable, rightField))
    return;
  // Rejecting first makes the exec call in EditJoin end as cancelled, so the kind checked here is
  // not written to the link that was being shown. The form stays alive until this handler returns.
  reject();
  leftTable->ClearRowSelection();
  rightTable->ClearRowSelection();
  if (FDesigner.CreateLinkByNames(leftTable, rightTable, 0, rightField->Name, leftField->Name))
    FDesigner.Host().SetModified(true);
  // Repainted even when no link was created, because the row selections have been cleared by then.
  FDesigner.Host().Invalidate();
}

bool EditJoin(TSchemaDesigner &designer, TSchemaLink *link, QWidget *owner) {
  TJoinPropertyForm form(designer, owner);
  form.ShowLink(link);
  // Opened with a null link, the form has no link unless the user picks a table, so OK can still
  // end in false with nothing changed.
  if (form.exec() != QDialog::Accepted || !form.Link())
    return false;
  form.Link()->JoinKind = form.CheckedKind();
  designer.Host().SetModified(true);
  designer.Host().Invalidate();
  return true;
}

} // namespace bravel::dbdesign::gui
