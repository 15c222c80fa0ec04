// The programme loader, which brings the units of one programme up to date
// for a compilation run, and the function replicator of the rewrite passes.
#pragma once

#include "foundation/ServiceRegistry.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/UnitEntities.h"

#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::frontend {
class TAbstractParser;
} // namespace bravel::compiler::frontend

namespace bravel::compiler::loaders {

// What a programme load asks of the compilation run and the environment.
// The compilation driver installs its own; without one a load reports no
// status, is never cancelled and tells nobody what it loaded.
class TProgrammeLoadServices {
public:
  virtual ~TProgrammeLoadServices() = default;
  // A status text with its detail ("#" and the unit's name).
  virtual void ReportStatus(const std::string &status, const std::string &detail) { (void)status, (void)detail; }
  // A line for the user unless the run is silent.
  virtual void ShowMessage(const std::string &text) { (void)text; }
  // Raises model::TCompilationTerminatedError when the run is cancelled.
  virtual void CheckTerminated() {}
  // Forgets the run's record of errors of the unit being parsed.
  virtual void ClearUnitErrorState() {}
  // The programme's step before a unit is parsed: the browser side
  // regenerates the source of its catalog units.
  virtual void PreLoadUnit(model::TProgramme *programme, model::TUnit *unit) { (void)programme, (void)unit; }
  // Drops the unit's entry of the project's compiler cache for the side.
  virtual void DropCacheEntry(model::TProgramme *programme, model::TUnit *unit) { (void)programme, (void)unit; }
  // Whether the calling thread's run was stopped by the user.
  virtual bool RunStopped() { return false; }
  // A unit a load with a programme has read, with its parser's tokens, for
  // the Errors panel and the open code editor; nothing is handed over
  // unless a service takes it.
  virtual void UnitRead(model::TUnit *unit, frontend::TAbstractParser &parser) { (void)unit, (void)parser; }
  // The units parsed by a run, in load order (for the smart-tag manager).
  virtual void UnitsLoaded(model::TProgramme *programme, const std::vector<model::TUnit *> &units) {
    (void)programme, (void)units;
  }
};
TProgrammeLoadServices *ProgrammeLoadServices();

// Loads the units of one programme (server or browser side) for a
// compilation run: parses what must be parsed again, follows the uses lists
// until every used unit is present or reported missing, and loads the
// browser side's catalog units. Runs on the thread of the compilation run
// inside its semantic-map transaction; the sources are not owned.
class TProgrammeLoader {
public:
  TProgrammeLoader(model::TProgramme *programme, const model::TSourceReferenceList *sources);

  // LoadListed when listedOnly, else LoadAll; then the loaded units are
  // handed on in load order.
  bool Run(bool listedOnly);
  bool LoadAll();
  // The listed sources of the programme's side, in order; the result is
  // that of the last one.
  bool LoadListed();
  // Breadth-first from the project unit over the uses entries not yet
  // resolved.
  void LoadUsedUnits(bool skipCatalog);
  void LoadCatalogUnit(std::string_view name);
  // LoadUnit with the programme's pre-load step, the clean flag, the cache
  // entry, the System unit and the load time.
  void ParseUnit(model::TUnit *unit);
  void LoadUnit(model::TUnit *unit);

  const std::vector<model::TUnit *> &Loaded() const { return FLoaded; }
  model::TProgramme *Programme() const { return FProgramme; }

private:
  model::TProgramme *FProgramme;
  uint8_t FPreLoad = 1;
  const model::TSourceReferenceList *FSources;
  std::vector<model::TUnit *> FLoaded;
};

// A deep copy of a routine header and the entities it owns, placed under
// the same parent as its source; nil for a class it does not copy. Without
// body, bodies are left out.
model::TCodeEntity *ReplicateFunction(model::TCodeEntity *entity, bool withoutBody);

} // namespace bravel::compiler::loaders
