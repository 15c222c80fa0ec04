// The programme binder: binds every unbound reference of the units of one
// programme in three passes, then validates the units that need it.
#pragma once

#include <cstdint>
#include <vector>

namespace bravel::compiler::model {
class TProgramme;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

// Made for one load-and-bind step: created, Bind once, freed. Runs on the
// compiling thread inside its write transaction on the semantic map; what
// it asks of the run and of the windows goes through BinderServices().
class TProgrammeBinder {
public:
  // Past this many errors in the run, the remaining references are left
  // unbound.
  static constexpr int64_t MaxBindingErrors = 99999;

  explicit TProgrammeBinder(model::TProgramme *programme);
  virtual ~TProgrammeBinder();
  TProgrammeBinder(const TProgrammeBinder &) = delete;
  TProgrammeBinder &operator=(const TProgrammeBinder &) = delete;

  // The programme's units that need binding or checking, in the
  // programme's order, then the project unit.
  virtual void CollectUnits();
  // The programme's cached "string", "integer" and "real" types are looked
  // up again.
  void ResetCachedTypes();
  // The three passes over the collected units' unbound references, the
  // Errors panel and editors of the units bound, then ValidateUnits.
  // silent: the run's silent flag. The run's termination error passes
  // through (nothing is validated then); everything held is let go.
  void Bind(bool silent);
  void ValidateUnits();
  // Binds the references of one unit in the same passes as Bind, reporting
  // nothing, touching no panel or editor and validating nothing: how the
  // code editor's completion binds the unsaved text of the unit it edits.
  void BindUnitQuietly(model::TUnit *unit);
  void UpdateEditors(const std::vector<model::TUnit *> &units);

  const std::vector<model::TUnit *> &Units() const { return FUnits; }
  // What the last Bind did: the units that had references to bind, and
  // those of them whose last pass was clean.
  const std::vector<model::TUnit *> &PendingUnits() const { return FPending; }
  const std::vector<model::TUnit *> &BoundUnits() const { return FBound; }

private:
  model::TProgramme *FProgramme;
  std::vector<model::TUnit *> FUnits;
  std::vector<model::TUnit *> FPending;
  std::vector<model::TUnit *> FBound;
};

} // namespace bravel::compiler::binder
