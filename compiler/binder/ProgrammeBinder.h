// The programme binder: binds every unbound reference of the units of one
// programme in three passes, then validates the units that need it.
#pragma once

#include <vector>

namespace bravel::compiler::model {
class TProgramme;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

class TProgrammeBinder {
public:
  explicit TProgrammeBinder(model::TProgramme *programme);
  virtual ~TProgrammeBinder();
  TProgrammeBinder(const TProgrammeBinder &) = delete;
  TProgrammeBinder &operator=(const TProgrammeBinder &) = delete;

  // The programme's units that need binding, in the programme's order, then
  // the project unit.
  virtual void CollectUnits();
  void ResetCachedTypes();
  void Bind(bool silent);
  void ValidateUnits();
  void UpdateEditors(const std::vector<model::TUnit *> &units);

  const std::vector<model::TUnit *> &Units() const { return FUnits; }

private:
  model::TProgramme *FProgramme;
  std::vector<model::TUnit *> FUnits;
};

} // namespace bravel::compiler::binder
