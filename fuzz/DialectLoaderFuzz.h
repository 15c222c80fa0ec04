// What the Basic and the C#/Java fuzz targets share: one load of a unit of
// a server programme, with the programme (errors reported into a sink) or
// without one. A load never raises and never hangs; every entity it made
// can be dumped, and every diagnostic names a place inside the source or
// none; a standalone load reports nothing.
#pragma once

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace bravel::fuzz {

// Aborts with what failed, prefixed by the target's name.
inline void Check(bool condition, const char *target, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

inline void PrepareLoaderFuzz() {
  static const bool prepared = [] {
    foundation::RecordMainThread();
    compiler::model::StartSemanticMapCollector();
    compiler::frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) +
                                             "/compiler/frontend/System/ReservedWords.txt");
    return true;
  }();
  (void)prepared;
}

// The lines of the source as the tokenizer counts them: a line feed, a
// carriage return and the two together each end one.
inline int LineCount(const std::string &source) {
  int lines = 1;
  for (size_t i = 0; i < source.size(); ++i)
    if (source[i] == '\n' || (source[i] == '\r' && (i + 1 == source.size() || source[i + 1] != '\n')))
      ++lines;
  return lines;
}

// Loads source as a unit of the language, with the loader that
// makeLoader(programme or nil, unit) answers.
template <class TMakeLoader>
void LoadDialectUnit(const char *target, const std::string &source, compiler::model::TUnitLanguage language,
                     bool withProgramme, TMakeLoader makeLoader) {
  using namespace compiler::model;
  foundation::TSymbolTable symbols;
  {
    TSemanticMap map(ProgrammeHooks("Fuzz"), &symbols);
    SetOpenSemanticMap(&map);
    TTransactionGuard transaction(map, TTransactionKind::Write);
    Check(transaction.Held(), target, "no write transaction");
    auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
    // A standalone load reads a unit outside every programme, as the form
    // designer's smart tags do.
    auto *unit = new TUnit(withProgramme ? programme : nullptr, TUnitItemKind::Module, "", true, language, "Fuzzed");
    if (withProgramme)
      programme->GetUnits()->Add(unit, unit->GetNameSymbol());
    TCollectingDiagnosticSink sink;
    {
      TDiagnosticSinkScope scope(&sink);
      auto loader = makeLoader(withProgramme ? programme : nullptr, unit);
      try {
        loader.LoadFromText(unit, source);
      } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: raised %s\n", target, error.what());
        std::abort();
      }
    }
    (void)compiler::loaders::DumpUnit(unit);
    const int lines = LineCount(source);
    for (const auto &error : sink.Errors)
      Check(int(error->Location().Line) <= lines + 1, target, "an error placed after the source");
    for (const auto &warning : sink.Warnings)
      Check(int(warning->Location().Line) <= lines + 1, target, "a warning placed after the source");
    if (!withProgramme)
      Check(sink.Errors.empty() && sink.Warnings.empty(), target, "a standalone load reported");
    transaction.End();
    SetOpenSemanticMap(nullptr);
  }
  while (CollectSemanticMapsNow() > 0) {
  }
}

} // namespace bravel::fuzz
