// What binding and validation need of the compilation run and of the
// environment, without reaching up into the compilation driver. Start-up
// installs the real services; without them binding runs alone (no run to
// stop, no panel or editors to refresh, no project data to check).
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::compiler::model {
class TProgramme;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

// The compilation run as the programme binder sees it. Called on the
// compiling thread.
class TBinderServices {
public:
  virtual ~TBinderServices() = default;
  // Raises the run's termination error when the run was stopped.
  virtual void CheckTerminated() {}
  // The errors the run holds, kept and counted.
  virtual int64_t ErrorCount() const { return 0; }
  // The run counts errors instead of keeping them.
  virtual bool SuppressErrors() const { return false; }
  // Main-thread actions: remove the binder's and validator's entries of
  // those units from the Errors panel; refresh their code editors.
  virtual void ClearErrorOutputWindow(model::TProgramme *programme, const std::vector<model::TUnit *> &units,
                                      bool silent) {
    (void)programme, (void)units, (void)silent;
  }
  virtual void UpdateEditors(model::TProgramme *programme, const std::vector<model::TUnit *> &units) {
    (void)programme, (void)units;
  }
};

// The services registered (foundation/ServiceRegistry.h), or ones that do
// nothing.
TBinderServices &BinderServices();

// The validator's checks against project data, each run on the main thread
// by the environment. Each answers the messages found (none when all is
// well).
class TProjectDataChecks {
public:
  virtual ~TProjectDataChecks() = default;
  virtual std::string ValidateDatasource(model::TUnit *unit) { (void)unit; return {}; }
  virtual std::vector<std::string> ValidateSubDocuments(model::TUnit *unit) { (void)unit; return {}; }
  virtual std::string ValidateRelationshipFields(model::TUnit *unit) { (void)unit; return {}; }
};

// The checks registered, or ones that find nothing.
TProjectDataChecks &ProjectDataChecks();

} // namespace bravel::compiler::binder
