// The field panel of Access tables: a field's settings as Access names
// them, enabled by what the field's type allows.
#pragma once

#include "dbdesign/FieldDefinitionFrame.h"

namespace bravel::dbdesign {

// Shows a field of an Access table; the designer does not change outside
// tables, so it always writes ExternalTableNotice into the description.
// Showing a field does not make it the current one: settings are read back
// only into the field the base already holds. Main thread.
class TFieldDefinitionAccessFrame : public TFieldDefinitionFrame {
public:
  explicit TFieldDefinitionAccessFrame(database::TDatabase *database);

  void SetState_FieldDef(database::TDBFieldDefinition *field) override;
  bool GetState_FieldDef(database::TDBFieldDefinition *field) override;
  void UpdateControlStates(database::TDBFieldDefinition *field) override;
};

} // namespace bravel::dbdesign
