// The edited unit bound from the editor's text for completion.
#include "compiler/build/CompletionBind.h"

#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"

#include <exception>
#include <memory>

namespace bravel::compiler::build {

namespace {

// Takes what is reported while it stands, so that the unsaved text's
// faults reach no run and no panel.
class TDroppingSink final : public model::TDiagnosticSink {
public:
  void AddError(std::unique_ptr<model::TBravelError>) override {}
  void AddWarning(std::unique_ptr<model::TBravelError>) override {}
};

} // namespace

bool BindEditedUnit(model::TSemanticMap &map, bool serverSide, const std::string &unitName, const std::string &text,
                    int32_t line, int32_t column, std::vector<std::string> *expected,
                    const std::function<void()> &use) {
  if (model::TSemanticMap::GetCurrentTransaction())
    return false;
  const model::TTransactionGuard transaction(map, model::TTransactionKind::None);
  if (!transaction.Held())
    return false;
  auto *programme =
      model::EntityAs<model::TProgramme>(serverSide ? map.GetServerProgramme() : map.GetBrowserProgramme());
  model::TUnit *old = programme ? programme->FindUnit(unitName) : nullptr;
  if (!old || model::SameEntity(old, programme->GetProjectUnit()))
    return false;
  model::TUnit *unit = nullptr;
  {
    TDroppingSink dropping;
    model::TDiagnosticSinkScope scope(&dropping);
    // The dependants keep their references: nothing binds them here.
    const uint8_t language = old->GetLanguage();
    programme->RemoveUnit(old, true);
    unit = programme->CreateUnit(unitName);
    unit->SetLanguage(language);
    try {
      if (std::unique_ptr<loaders::TModuleLoader> loader =
              loaders::CreateLoader(int(unit->GetLanguage()), programme, unit)) {
        if (expected)
          loader->SetExpectationProbe(line, column, expected);
        loader->LoadFromText(unit, text);
      }
    } catch (const std::exception &) {
      // Text being typed may end early or break off anywhere: what was
      // read stands.
    }
    loaders::TProgrammeLoader(programme, nullptr).LoadUsedUnits(true);
    binder::TProgrammeBinder(programme).BindUnitQuietly(model::EntityAs<model::TUnit>(model::ResolveEntity(unit)));
  }
  use();
  return true;
}

} // namespace bravel::compiler::build
