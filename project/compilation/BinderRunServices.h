// What binding asks of the compilation run: the calling thread's current
// run (termination, its error count and suppress-errors flag) and the
// main-thread actions that refresh the Errors panel and the code editors of
// the units bound.
#pragma once

#include "foundation/StartupStep.h"

#include "compiler/binder/BinderServices.h"

namespace bravel::compiler::build {

// Any compiling thread may call it; each call serves that thread's current
// run, and does nothing without one.
class TBinderRunServices final : public binder::TBinderServices {
public:
  void CheckTerminated() override;
  int64_t ErrorCount() const override;
  bool SuppressErrors() const override;
  // Removes the binder's, the validator's and the warnings' entries of the
  // units on the programme's side; a silent run only marks them stale.
  void ClearErrorOutputWindow(model::TProgramme *programme, const std::vector<model::TUnit *> &units,
                              bool silent) override;
  void UpdateEditors(model::TProgramme *programme, const std::vector<model::TUnit *> &units) override;
};

// Start-up installs these as the binder's services; Uninstall takes them
// back.
foundation::TStartupStep BinderRunServicesStep();

} // namespace bravel::compiler::build
