// "Join Properties", the query designer's join dialog: the diagram's joins
// browsed by their boxes and fields, the join kind of one link set, and
// "&New" for a join made from two chosen fields.
#pragma once

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace bravel::dbdesign {
class TSchemaDesigner;
class TSchemaRelation;
struct TSchemaLink;
} // namespace bravel::dbdesign

namespace bravel::dbdesign::gui {

// Modal; main thread. The designer outlives it.
class TJoinPropertyForm : public QDialog {
public:
  TJoinPropertyForm(TSchemaDesigner &designer, QWidget *owner);

  void ShowRelation(TSchemaRelation *relation);
  void ShowLink(TSchemaLink *link);
  TSchemaLink *Link() const { return FLink; }
  // The kind of the checked radio button (0 inner, 1 left, 2 right).
  uint8_t CheckedKind() const;
  // "&New": asks for two fields; confirmed, the dialog closes (Cancel) and
  // the fields are joined.
  void NewJoin();

private:
  TSchemaDesigner &FDesigner;
  TSchemaRelation *FRelation = nullptr;
  TSchemaLink *FLink = nullptr;
  bool FFilling = false;
  QComboBox *FLeftTable, *FRightTable, *FLeftField, *FRightField;
  QRadioButton *FKinds[3];
};

// Shows the link; on OK it takes the checked kind (the diagram is
// modified and repainted). True on OK.
bool EditJoin(TSchemaDesigner &designer, TSchemaLink *link, QWidget *owner);

} // namespace bravel::dbdesign::gui
