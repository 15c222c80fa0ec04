// The field panel of SQL Server tables: four pages of a field's settings
// (main, indexes and keys, check constraints, relationships).
#pragma once

#include "dbdesign/FieldDefinitionFrame.h"

namespace bravel::dbdesign {

// Shows a field of a SQL Server table; like the Access panel it writes
// ExternalTableNotice and reads settings back only into the field the base
// already holds as current. A read-back of a length, precision or scale
// that is no integer raises the conversion error. Main thread.
class TFieldDefinitionMSSQLFrame : public TFieldDefinitionFrame {
public:
  explicit TFieldDefinitionMSSQLFrame(database::TDatabase *database);

  void SetState_FieldDef(database::TDBFieldDefinition *field) override;
  bool GetState_FieldDef(database::TDBFieldDefinition *field) override;
  void UpdateControlStates(database::TDBFieldDefinition *field) override;
  void ControlClicked(const std::string &name) override;

  void UniqueCheckBoxClick();
  void IndexedCheckboxClick();
  void IsPrimaryCBClick();

private:
  TFrameControl &C(const char *name) { return *FindControl(name); }
};

} // namespace bravel::dbdesign
