/*
 * Answers the binder from the calling thread's current run and turns its requests for the Errors
 * panel and editors into foreground actions. The shared object registered here holds no state:
 * error count and suppression are looked up at each call, so a thread without a run gets 0 and
 * false. The step at the end registers the object at start-up.
 */
#include "project/compilation/BinderRunServices.h"

#include "compiler/build/CompilationRun.h"
#include "compiler/build/Compiler.h"
#include "project/compilation/ProgrammeActions.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::compiler::build {

namespace {

TBinderRunServices GRunServices;

} // namespace

void TBinderRunServices::CheckTerminated() { TCompiler::CheckTerminated(); }

int64_t TBinderRunServices::ErrorCount() const {
  const TCompilationRun *run = TCompiler::CurrentRun();
  return run ? run->ErrorCount() : 0;
}

bool TBinderRunServices::SuppressErrors() const {
  const TCompilationRun *run = TCompiler::CurrentRun();
  return run && run->SuppressErrors;
}

void TBinderRunServices::ClearErrorOutputWindow(model::TProgramme *programme, const std::vector<model::TUnit *> &units,
                                                bool silent) {
  if (units.empty())
    return;
  TClearErrorOutputWindow clear(programme);
  clear.Classes = {model::TDiagnosticKind::BinderError, model::TDiagnosticKind::ValidatorError,
                   model::TDiagnosticKind::BravelWarning};
  // Error entries number the sides 2 for server and 1 for browser. The programme must not be null
  // once units has an entry.
  clear.Kinds = programme->IsServerSide() ? 2 : 1;
  clear.Deferred = silent;
  for (const model::TUnit *unit : units)
    clear.Units.push_back(unit->GetName());
  clear.Run();
}

void TBinderRunServices::UpdateEditors(model::TProgramme *programme, const std::vector<model::TUnit *> &units) {
  if (units.empty())
    return;
  TUpdateEditors update(programme);
  update.Units = units;
  update.Run();
}

static void InstallBinderRunServices() { foundation::RegisterService<compiler::binder::TBinderServices>(&GRunServices); }

static void UninstallBinderRunServices() {
  // Another implementation registered in the meantime stays in place.
  if (&binder::BinderServices() == &GRunServices)
    foundation::UnregisterService<compiler::binder::TBinderServices>();
}

foundation::TStartupStep BinderRunServicesStep() { return {"BinderRunServices", InstallBinderRunServices, UninstallBinderRunServices, {}}; }

} // namespace bravel::compiler::build
