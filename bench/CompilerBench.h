// What the compiler benchmarks share: a diagnostic sink that counts, the
// binder services that answer its count, a semantic map open for one
// compilation, the load and bind steps, and a stopwatch.
#pragma once

#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace bravel::bench {

// Counts errors and warnings and keeps the first error.
class TCountingSink final : public compiler::model::TDiagnosticSink {
public:
  void AddError(std::unique_ptr<compiler::model::TBravelError> error) override {
    if (Errors++ == 0)
      FirstError = std::move(error);
  }
  void AddWarning(std::unique_ptr<compiler::model::TBravelError>) override { ++Warnings; }
  int64_t Errors = 0, Warnings = 0;
  std::unique_ptr<compiler::model::TBravelError> FirstError;
};

class TBenchServices final : public compiler::binder::TBinderServices {
public:
  explicit TBenchServices(const TCountingSink &sink) : FSink(sink) {}
  int64_t ErrorCount() const override { return FSink.Errors; }

private:
  const TCountingSink &FSink;
};

// A semantic map of its own, open with a write transaction for one
// compilation, with the counting sink and the bench services installed;
// all taken down again at the end of the scope. Programme() is null when
// the transaction does not start.
class TCompilationScope {
public:
  TCompilationScope(const std::string &projectName, bool browser)
      : FMap(compiler::model::ProgrammeHooks(projectName), &FSymbols), FServices(Sink) {
    compiler::model::SetOpenSemanticMap(&FMap);
    foundation::RegisterService<compiler::binder::TBinderServices>(&FServices);
    if (!FMap.BeginTransaction(compiler::model::TTransactionKind::Write))
      return;
    FSinkScope.emplace(&Sink);
    FProgramme = static_cast<compiler::model::TProgramme *>(browser ? FMap.GetBrowserProgramme()
                                                                    : FMap.GetServerProgramme());
  }
  ~TCompilationScope() {
    if (FProgramme) {
      FProgramme->SetProject(nullptr);
      compiler::model::TSemanticMap::EndTransaction();
    }
    FSinkScope.reset();
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    compiler::model::SetOpenSemanticMap(nullptr);
  }
  TCompilationScope(const TCompilationScope &) = delete;
  TCompilationScope &operator=(const TCompilationScope &) = delete;

  compiler::model::TProgramme *Programme() const { return FProgramme; }
  TCountingSink Sink;

private:
  foundation::TSymbolTable FSymbols;
  compiler::model::TSemanticMap FMap;
  TBenchServices FServices;
  std::optional<compiler::model::TDiagnosticSinkScope> FSinkScope;
  compiler::model::TProgramme *FProgramme = nullptr;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Parses the programme's project unit and loads the units it uses, as a
// compilation does.
inline void LoadProgramme(compiler::model::TProgramme *programme) {
  compiler::loaders::TProgrammeLoader loader(programme, nullptr);
  compiler::model::TUnit *projectUnit = programme->GetProjectUnit();
  projectUnit->SetItemKind(uint8_t(compiler::model::TUnitItemKind::Module));
  loader.ParseUnit(projectUnit);
  loader.LoadUsedUnits(true);
}

// Binds the loaded programme with its validation.
inline void BindProgramme(compiler::model::TProgramme *programme) {
  compiler::binder::TProgrammeBinder binder(programme);
  binder.Bind(true);
}

} // namespace bravel::bench
