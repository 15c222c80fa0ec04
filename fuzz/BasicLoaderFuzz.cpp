// Fuzz target of the Basic loader: the input is the source of a unit of a
// server programme, loaded with the programme (errors reported into a sink)
// and again without one. A load never raises and never hangs; every entity
// it made can be dumped, and every diagnostic names a place inside the
// source or none.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/BasicLoader.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "basic loader fuzz: %s\n", what);
  std::abort();
}

void Prepare() {
  static const bool prepared = [] {
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
    return true;
  }();
  (void)prepared;
}

int LineCount(const std::string &source) {
  int lines = 1;
  for (char c : source)
    lines += c == '\n' ? 1 : 0;
  return lines;
}

void LoadOnce(const std::string &source, bool withProgramme) {
  foundation::TSymbolTable symbols;
  {
    TSemanticMap map(ProgrammeHooks("Fuzz"), &symbols);
    SetOpenSemanticMap(&map);
    TTransactionGuard transaction(map, TTransactionKind::Write);
    Check(transaction.Held(), "no write transaction");
    auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
    // A standalone load reads a unit outside every programme, as the form
    // designer's smart tags do.
    auto *unit = new TUnit(withProgramme ? programme : nullptr, TUnitItemKind::Module, "", true,
                           TUnitLanguage::Basic, "Fuzzed");
    if (withProgramme)
      programme->GetUnits()->Add(unit, unit->GetNameSymbol());
    TCollectingDiagnosticSink sink;
    {
      TDiagnosticSinkScope scope(&sink);
      loaders::TBravelBasicLoader loader(withProgramme ? programme : nullptr, unit);
      try {
        loader.LoadFromText(unit, source);
      } catch (const std::exception &error) {
        std::fprintf(stderr, "basic loader fuzz: raised %s\n", error.what());
        std::abort();
      }
    }
    (void)loaders::DumpUnit(unit);
    const int lines = LineCount(source);
    for (const auto &error : sink.Errors)
      Check(int(error->Location().Line) <= lines + 1, "an error placed after the source");
    for (const auto &warning : sink.Warnings)
      Check(int(warning->Location().Line) <= lines + 1, "a warning placed after the source");
    if (!withProgramme)
      Check(sink.Errors.empty() && sink.Warnings.empty(), "a standalone load reported");
    transaction.End();
    SetOpenSemanticMap(nullptr);
  }
  while (CollectSemanticMapsNow() > 0) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Prepare();
  const std::string source(reinterpret_cast<const char *>(data), size);
  LoadOnce(source, true);
  LoadOnce(source, false);
  return 0;
}
