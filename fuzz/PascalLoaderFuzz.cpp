// Fuzz target of the Pascal loader: the input is the source of one unit,
// loaded into a server or a browser programme (the first byte's low bit;
// bit 1 makes the unit a form's, whose class of the unit's name publishes
// its first fields; seeds start with a letter, "p" for a server module).
// A load lets out no exception but the end-of-file error that ends it by
// design, reports only located diagnostics that lie inside the source, and
// leaves a unit whose entities a walk visits and whose records can be
// written.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/ParserErrors.h"
#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

using namespace bravel;
using namespace bravel::compiler::model;
using namespace bravel::compiler::loaders;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "pascal loader fuzz: %s\n", what);
  std::abort();
}

TSemanticMap &Map() {
  static foundation::TSymbolTable symbols;
  static TSemanticMap *map = [] {
    foundation::RecordMainThread();
    compiler::frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) +
                                             "/compiler/frontend/System/ReservedWords.txt");
    StartSemanticMapCollector();
    auto *made = new TSemanticMap(ProgrammeHooks("Fuzz"), &symbols);
    SetOpenSemanticMap(made);
    return made;
  }();
  return *map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  TSemanticMap &map = Map();
  const uint8_t choice = data[0];
  const std::string source(reinterpret_cast<const char *>(data) + 1, size - 1);
  // Line breaks as the tokenizer counts them: LF, CR LF and a lone CR.
  long lines = 1;
  for (size_t i = 0; i < source.size(); ++i)
    if (source[i] == '\n' || (source[i] == '\r' && (i + 1 == source.size() || source[i + 1] != '\n')))
      ++lines;

  TTransactionGuard transaction(map, TTransactionKind::Write);
  Check(transaction.Held(), "no write transaction");
  auto *programme =
      static_cast<TProgramme *>((choice & 1) ? map.GetBrowserProgramme() : map.GetServerProgramme());
  TCollectingDiagnosticSink sink;
  {
    TDiagnosticSinkScope scope(&sink);
    const TUnitItemKind kind = (choice & 2) ? TUnitItemKind::Form : TUnitItemKind::Module;
    auto *unit = new TUnit(programme, kind, "", true, TUnitLanguage::Pascal, "fuzz");
    try {
      auto loader = std::make_unique<TPascalLoader>(programme, unit);
      loader->LoadFromText(unit, source);
    } catch (const compiler::frontend::EEndOfFileError &) {
      // Running past the end of the source ends a load by design.
    } catch (const std::exception &failure) {
      std::fprintf(stderr, "pascal loader fuzz: %s\n", failure.what());
      Check(false, "the load raised");
    } catch (...) {
      Check(false, "the load raised");
    }
    long entities = 0;
    unit->ForEach([&](TCodeEntity *entity) {
      ++entities;
      rtl::TMemoryStream record;
      entity->WriteToStream(record, true);
      (void)entity->GetKindName();
    });
    Check(entities > 0, "the walk missed the unit");
    ReleaseEntity(unit);
  }
  transaction.End();
  // The replaced versions are freed now rather than by the collector's
  // next round, so that memory stays flat over a long run.
  while (CollectSemanticMapsNow() > 0) {
  }

  // Directives may include other files, whose lines count apart.
  if (source.find('$') == std::string::npos)
    for (const auto &error : sink.Errors)
      Check(long(error->Location().Line) <= lines + 1, "a diagnostic past the end of the source");
  return 0;
}
