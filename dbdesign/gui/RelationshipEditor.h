// The relationship editor "Edit Relationships" with its key grid, the
// "Join Properties" choice of a join kind and the "Create New" dialog that
// starts a new relationship from two tables and fields.
#pragma once

#include <QDialog>

#include "dbdesign/SchemaDesigner.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace bravel::dbdesign::gui {

// Runs the editor on relation (nullptr: the user picks one) and applies it
// on OK; "Create New..." goes on in a new editor. True when confirmed.
bool EditRelationship(TSchemaDesigner &designer, TSchemaRelation *relation, bool createMode);
// The join kind dialog; true with the kind chosen on OK.
bool EditJoinKind(QWidget *owner, uint8_t &kind);
// "Create New": two boxes and a row of each; false when cancelled.
bool AskNewRelationship(QWidget *owner, TSchemaDesigner &designer, TSchemaTable *&leftTable, TSchemaField *&leftField,
                        TSchemaTable *&rightTable, TSchemaField *&rightField);

class TRelationPropertyForm : public QDialog {
public:
  TRelationPropertyForm(TSchemaDesigner &designer, bool createMode, QWidget *parent);
  void SetRelation(TSchemaRelation *relation);
  TSchemaRelation *Relation() const { return FRelation; }
  // What the dialog applies: the grid's rows and the check boxes.
  TRelationEdit EditOf() const;
  // OK's checks; the dialog stays open when a row is incomplete.
  void accept() override;
  // "Create New..." was confirmed: the boxes and rows to link.
  bool CreateNewChosen = false;
  TSchemaTable *NewLeft = nullptr, *NewRight = nullptr;
  TSchemaField *NewLeftField = nullptr, *NewRightField = nullptr;

private:
  void FillGrid();
  void UpdateChecks();
  std::vector<std::string> FieldNames(TSchemaTable *table) const;

  TSchemaDesigner &FDesigner;
  bool FCreateMode;
  TSchemaRelation *FRelation = nullptr;
  bool FShown = false;
  uint8_t FJoinKind = 0;
  QComboBox *FPrimaryCombo, *FRelatedCombo;
  QTableWidget *FGrid;
  QCheckBox *FEnforce, *FCascadeUpdate, *FCascadeDelete;
  QLabel *FRelationType;
  QPushButton *FOk;
};

} // namespace bravel::dbdesign::gui
