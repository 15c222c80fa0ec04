// A project over a folder of source files loaded and bound into a semantic
// map, with the intellisense services over it: what tools/complete, the
// intellisense tests and the benchmark ask the repository against.
#pragma once

#include "compiler/binder/DeclarationBinder.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SideObjects.h"
#include "compiler/model/UnitEntities.h"
#include "editor/intellisense/IntellisenseRepository.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bravel::tools::complete {

// Items are the unit names themselves (a std::string each).
class TSessionServices : public editor::intellisense::TIntellisenseServices {
public:
  // The map is borrowed, not owned: the session passes the address of its own FMap, so the
  // services must not be used once the session is gone. A null map makes ProjectOpen answer false.
  explicit TSessionServices(compiler::model::TSemanticMap *map) : FMap(map) {}
  bool ProjectOpen() override { return FMap != nullptr; }
  compiler::model::TSemanticMap *SemanticMap() override { return FMap; }
  // The handle has to lead to the std::string itself. When As finds none, the name is empty and
  // nothing is dereferenced.
  std::string UnitName(const rtl::TObjectHandle &item) override {
    const std::string *name = item.As<const std::string>();
    return name ? *name : "";
  }

private:
  compiler::model::TSemanticMap *FMap;
};

// Loads the named units (a folder's files: base name = unit, extension =
// dialect) and everything they use, binds them in the programme binding's
// three passes and commits. The map stays the open map while the session
// lives.
class TCompleteSession {
public:
  TCompleteSession(const std::string &folder, const std::vector<std::string> &units)
      : FMap(compiler::model::ProgrammeHooks("Demo"), &FSymbols), FProject(folder, "Demo"), FServices(&FMap) {
    using namespace compiler::model;
    // The destructor resets this to null, so two sessions must not overlap: the second would take
    // the first one's place, and whichever ended first would leave no map open.
    SetOpenSemanticMap(&FMap);
    FMap.BeginTransaction(TTransactionKind::Write);
    TDiagnosticSinkScope scope(&FSink);
    auto *programme = static_cast<TProgramme *>(FMap.GetServerProgramme());
    programme->SetProject(&FProject);
    compiler::loaders::TProgrammeLoader loader(programme, nullptr);
    // System is parsed first, whether or not the caller names it. LoadUsedUnits then adds what the
    // named units use, so BindAll walks the full list.
    loader.ParseUnit(programme->CreateUnit("System"));
    for (const std::string &name : units)
      loader.ParseUnit(programme->CreateUnit(name));
    loader.LoadUsedUnits(true);
    BindAll(programme);
    // FProject is declared after FMap and therefore destroyed before it. Clearing the pointer
    // keeps the programme from holding a project that no longer exists.
    programme->SetProject(nullptr);
    TSemanticMap::EndTransaction();
  }
  ~TCompleteSession() { compiler::model::SetOpenSemanticMap(nullptr); }
  TCompleteSession(const TCompleteSession &) = delete;
  TCompleteSession &operator=(const TCompleteSession &) = delete;

  compiler::model::TSemanticMap &Map() { return FMap; }
  TSessionServices &Services() { return FServices; }
  const compiler::model::TCollectingDiagnosticSink &Sink() const { return FSink; }
  std::string Diagnostics() const {
    std::string text;
    for (const auto *list : {&FSink.Errors, &FSink.Warnings})
      for (const auto &diagnostic : *list)
        text += compiler::loaders::DiagnosticLine(*diagnostic) + "\n";
    return text;
  }
  std::string FileOf(const std::string &unit) const { return FProject.FileOf(unit); }

  // Binary mode leaves CR LF pairs as they are, which a byte comparison of outputs depends on. A
  // file that cannot be opened gives an empty string, not an exception.
  static std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

private:
  static void BindAll(compiler::model::TProgramme *programme) {
    using namespace compiler::model;
    AcquireScratchTables();
    std::vector<std::vector<TReference *>> lists;
    // The references of all units are collected before any is bound, so each pass covers every
    // unit before the next begins.
    for (int32_t at = 0; at < EntityListCount(programme->GetUnits()); ++at) {
      std::vector<TReference *> references;
      programme->GetUnits()->Item<TUnit>(at)->CollectReferences(references);
      lists.push_back(std::move(references));
    }
    for (int pass = 1; pass <= 3; ++pass)
      for (const std::vector<TReference *> &references : lists)
        for (TReference *reference : references) {
          // Each pass asks again for the current reference and drops one that needs no more
          // binding, so the same lists can be walked three times.
          auto *current = static_cast<TReference *>(const_cast<TAbstractCodeEntity *>(reference->GetCurrent()));
          if (!current->NeedsBinding())
            continue;
          // Pass 1 takes type references with nothing before them; a member reference, for
          // instance, first gets its turn in pass 2.
          if (pass == 1 && (current->GetEntityKind() != TEntityKind::Reference || !current->IsTypeReference() ||
                            current->HasPrevious()))
            continue;
          compiler::binder::BindReference(current, compiler::binder::bmAll, pass == 3);
        }
    programme->ClearLookupTables();
    FreeSideObjectsOfCurrentContext();
    ReleaseScratchTables();
  }

  // The order of the members matters: FMap is constructed with the address of FSymbols, so the
  // symbol table has to come first and be destroyed after the map.
  foundation::TSymbolTable FSymbols;
  compiler::model::TSemanticMap FMap;
  compiler::loaders::TFolderProject FProject;
  TSessionServices FServices;
  compiler::model::TCollectingDiagnosticSink FSink;
};

} // namespace bravel::tools::complete
