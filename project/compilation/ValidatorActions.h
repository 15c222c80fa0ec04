// The validator's checks against project data, each a main-thread action
// that reads the project's items and the application database for a unit
// the validator examines on a compiling thread.
#pragma once

#include "foundation/StartupStep.h"

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/binder/BinderServices.h"
#include "project/compilation/ProjectItemActions.h"

namespace bravel::compiler::binder {
class TValidator;
}
namespace bravel::compiler::model {
class TUnit;
}

namespace bravel::compiler::build {

// What a web document item says of itself: the name of its data source,
// its view mode and its child forms as comma text.
inline constexpr uint8_t vmSingle = 0;
inline constexpr uint8_t vmContinuous = 1;
inline constexpr uint8_t vmContinuousEditable = 2;
struct TWebDocumentData {
  std::string DataSource;
  uint8_t ViewMode = vmSingle;
  std::string ChildForms;
};
// Answers the data of a web document item, from its open designer, else
// from its stored data; false for an item that is no web document. A
// registered service; without it no item is a web document. Main thread.
class TWebDocumentDataLookup {
public:
  virtual ~TWebDocumentDataLookup() = default;
  virtual bool LookUpWebDocument(project::TBRProjectItem &item, TWebDocumentData &data) = 0;
};

// Base of the three: the validator and the unit it examines.
class TValidatorAction : public TCompilerForegroundAction {
public:
  TValidatorAction(binder::TValidator *validator, model::TUnit *unit) : Validator(validator), Unit(unit) {}
  binder::TValidator *Validator;
  model::TUnit *Unit;

protected:
  // The unit's item of its programme's side; nil outside a programme.
  project::TBRProjectItem *UnitItem() const;
};

// A missing or unpublished data source of a web document.
class TValidateDatasource : public TValidatorAction {
public:
  using TValidatorAction::TValidatorAction;
  std::string Message;

protected:
  void DoExecute() override;
};

// The child forms and reports of a web document that the project lacks.
class TValidateSubDocuments : public TValidatorAction {
public:
  TValidateSubDocuments(binder::TValidator *validator, model::TUnit *unit, std::vector<std::string> *messages)
      : TValidatorAction(validator, unit), Messages(messages) {}
  std::vector<std::string> *Messages;

protected:
  void DoExecute() override;
};

// The first relationship field of a table whose related table is missing.
class TValidateRelationshipFields : public TValidatorAction {
public:
  using TValidatorAction::TValidatorAction;
  std::string Message;

protected:
  void DoExecute() override;
};

// The validator's project-data checks through the actions above; start-up
// installs them (InstallValidatorChecks) and takes them away at shut-down.
class TValidatorProjectChecks final : public binder::TProjectDataChecks {
public:
  std::string ValidateDatasource(model::TUnit *unit) override;
  std::vector<std::string> ValidateSubDocuments(model::TUnit *unit) override;
  std::string ValidateRelationshipFields(model::TUnit *unit) override;
};
foundation::TStartupStep ValidatorChecksStep();

} // namespace bravel::compiler::build
