// Fuzz target of the C# and Java loader: the first byte chooses the dialect
// (even: C#, odd: Java; the seeds use "0" and "1"), the rest is the source of a unit of a server programme,
// loaded with the programme (errors reported into a sink) and again without
// one. A load never raises and never hangs; every entity
// it made can be dumped, and every diagnostic names a place inside the
// source or none.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/CSharpJavaLoader.h"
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
  std::fprintf(stderr, "csharp/java loader fuzz: %s\n", what);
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
  // A carriage return alone also ends a line for the tokenizer.
  for (char c : source)
    lines += (c == '\n' || c == '\r') ? 1 : 0;
  return lines;
}

void LoadOnce(const std::string &source, bool java, bool withProgramme) {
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
                           java ? TUnitLanguage::Java : TUnitLanguage::CSharp, "Fuzzed");
    if (withProgramme)
      programme->GetUnits()->Add(unit, unit->GetNameSymbol());
    TCollectingDiagnosticSink sink;
    {
      TDiagnosticSinkScope scope(&sink);
      loaders::TCSharpAndJavaLoader loader(withProgramme ? programme : nullptr, unit, java);
      try {
        loader.LoadFromText(unit, source);
      } catch (const std::exception &error) {
        std::fprintf(stderr, "csharp/java loader fuzz: raised %s\n", error.what());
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
  if (size == 0)
    return 0;
  const bool java = (data[0] & 1) != 0;
  const std::string source(reinterpret_cast<const char *>(data) + 1, size - 1);
  LoadOnce(source, java, true);
  LoadOnce(source, java, false);
  return 0;
}
