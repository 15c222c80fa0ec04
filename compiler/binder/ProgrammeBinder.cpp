#include "compiler/binder/ProgrammeBinder.h"

#include "compiler/binder/BinderServices.h"
#include "compiler/binder/DeclarationBinder.h"
#include "compiler/binder/Validator.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SideObjects.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace bravel::compiler::binder {

using namespace model;

namespace {

// Counts what reaches the calling thread's sink while it stands and passes
// it on to the sink it stands in front of. A unit's marks come from here, so
// that they hold with or without a run, and also for diagnostics a run
// counts without keeping.
class TMarkingSink final : public TDiagnosticSink {
public:
  TMarkingSink() : FNext(CurrentDiagnosticSink()), FScope(this) {}
  void AddError(std::unique_ptr<TBravelError> error) override {
    ++FErrors;
    if (FNext)
      FNext->AddError(std::move(error));
  }
  void AddWarning(std::unique_ptr<TBravelError> warning) override {
    ++FWarnings;
    if (FNext)
      FNext->AddWarning(std::move(warning));
  }
  int32_t Errors() const { return FErrors; }
  int32_t Warnings() const { return FWarnings; }

private:
  TDiagnosticSink *FNext;
  TDiagnosticSinkScope FScope;
  int32_t FErrors = 0, FWarnings = 0;
};

// The scratch arrays of the current context for the whole binding: the unit
// and class lookup tables built meanwhile are freed when it ends, however
// it ends.
class TSideTablesHold {
public:
  explicit TSideTablesHold(TProgramme *programme) : FProgramme(programme), FOuter(HasScratchTables()) {
    AcquireScratchTables();
  }
  ~TSideTablesHold() {
    FProgramme->ClearLookupTables();
    // Another holder of the arrays in this context keeps its own objects.
    if (!FOuter)
      FreeSideObjectsOfCurrentContext();
    ReleaseScratchTables();
  }
  TSideTablesHold(const TSideTablesHold &) = delete;
  TSideTablesHold &operator=(const TSideTablesHold &) = delete;

private:
  TProgramme *FProgramme;
  bool FOuter;
};

// The references of one unit that still need binding, in source order.
struct TPendingList {
  TUnit *Unit;
  std::vector<TReference *> References;
};

bool IsOn(const std::string &option) {
  return option == "1" || rtl::SameText(option, "true") || rtl::SameText(option, "yes");
}

// A reference of the list, brought up to the version of the current
// context (binding copies what it changes).
TReference *Current(TReference *&reference) {
  reference = static_cast<TReference *>(ResolveEntity(reference));
  return reference;
}

bool IsTypeNameToBindFirst(const TReference *reference) {
  return reference->GetEntityKind() == TEntityKind::Reference && reference->IsTypeReference() &&
         !reference->HasPrevious();
}

} // namespace

TProgrammeBinder::TProgrammeBinder(TProgramme *programme) : FProgramme(programme) {}

TProgrammeBinder::~TProgrammeBinder() = default;

void TProgrammeBinder::CollectUnits() {
  FUnits.clear();
  // A unit waits for binding, or for checking only: a unit whose last check
  // gave warnings is checked again without being bound again.
  auto add = [this](TUnit *unit) {
    if (unit && (unit->GetNeedsBinding() || unit->GetNeedsValidation()))
      FUnits.push_back(unit);
  };
  const TNamedEntityList *units = FProgramme->GetUnits();
  for (int32_t i = 0; i < EntityListCount(units); ++i)
    add(units->Item<TUnit>(i));
  add(FProgramme->GetProjectUnit());
}

void TProgrammeBinder::ResetCachedTypes() {
  FProgramme->SetStringType(nullptr);
  FProgramme->SetIntegerType(nullptr);
  FProgramme->SetRealType(nullptr);
}

void TProgrammeBinder::Bind(bool silent) {
  CollectUnits();
  ResetCachedTypes();
  FPending.clear();
  FBound.clear();
  TBinderServices &services = BinderServices();
  {
    TSideTablesHold sideTables(FProgramme);
    std::vector<TPendingList> lists;
    for (TUnit *unit : FUnits) {
      std::vector<TReference *> all;
      all.reserve(1024);
      unit->CollectReferences(all);
      TPendingList list{unit, {}};
      for (TReference *reference : all)
        if (reference->NeedsBinding())
          list.References.push_back(reference);
      if (list.References.empty()) {
        // Nothing of it is left to bind.
        unit->SetNeedsBinding(0);
        continue;
      }
      FPending.push_back(unit);
      lists.push_back(std::move(list));
    }

    auto overCap = [&services] { return services.ErrorCount() > MaxBindingErrors; };
    // Type names first, so that the member lookups of the later passes find
    // their types whatever order the units came in; only the last pass
    // reports.
    for (TPendingList &list : lists) {
      for (TReference *&reference : list.References)
        if (Current(reference)->NeedsBinding() && IsTypeNameToBindFirst(reference) && !overCap())
          BindReference(reference, bmAll, false);
      services.CheckTerminated();
    }
    for (TPendingList &list : lists) {
      for (TReference *&reference : list.References)
        if (Current(reference)->NeedsBinding() && !overCap())
          BindReference(reference, bmAll, false);
      services.CheckTerminated();
    }
    for (TPendingList &list : lists) {
      const int64_t errorsBefore = services.ErrorCount();
      bool skipped = false;
      int32_t reported = 0;
      {
        TMarkingSink marks;
        // A routine's declaring and implementing headers (a Basic "Public"
        // routine, a C# or Java method written in place) hold copies of the
        // same references: a failing place and name is reported once.
        std::set<std::tuple<uint32_t, uint16_t, uint16_t, std::string>> failed;
        for (TReference *&reference : list.References) {
          if (!Current(reference)->NeedsBinding())
            continue;
          if (overCap()) {
            skipped = true;
            continue;
          }
          const TSourcePosition at = reference->GetSourcePosition();
          auto key = std::make_tuple(at.Position, at.Line, at.StartColumn, rtl::LowerCase(reference->GetName()));
          const bool reportedThere = failed.count(key) != 0;
          if (!BindReference(reference, bmAll, !reportedThere))
            failed.insert(std::move(key));
        }
        reported = marks.Errors();
      }
      if (!skipped && reported == 0 && services.ErrorCount() == errorsBefore) {
        list.Unit->SetNeedsBinding(0);
        FBound.push_back(list.Unit);
      }
      services.CheckTerminated();
    }

    // A run that only counts its errors shows none of them: the entries of
    // units with errors stay as they were.
    const std::vector<TUnit *> &refreshed = services.SuppressErrors() ? FBound : FPending;
    if (!refreshed.empty()) {
      services.ClearErrorOutputWindow(FProgramme, refreshed, silent);
      UpdateEditors(refreshed);
    }
  }
  ValidateUnits();
}

void TProgrammeBinder::BindUnitQuietly(TUnit *unit) {
  if (!unit)
    return;
  ResetCachedTypes();
  TSideTablesHold sideTables(FProgramme);
  std::vector<TReference *> references;
  unit->CollectReferences(references);
  std::erase_if(references, [](TReference *reference) { return !reference->NeedsBinding(); });
  for (TReference *&reference : references)
    if (Current(reference)->NeedsBinding() && IsTypeNameToBindFirst(reference))
      BindReference(reference, bmAll, false);
  for (TReference *&reference : references)
    if (Current(reference)->NeedsBinding())
      BindReference(reference, bmAll, false);
}

void TProgrammeBinder::ValidateUnits() {
  const TProgrammeProject *project = FProgramme->GetProjectInfo();
  SetWarningsEnabled(project && IsOn(project->GetOption("DisplayCompilerWarnings")));
  TBinderServices &services = BinderServices();
  for (TUnit *unit : FUnits) {
    if (!unit->GetNeedsValidation())
      continue;
    auto settle = [&](const TMarkingSink &marks) {
      const bool errors = marks.Errors() > 0;
      const bool warnings = marks.Warnings() > 0;
      if (errors)
        unit->SetNeedsBinding(1);
      unit->SetNeedsValidation(errors || warnings ? 1 : 0);
    };
    {
      TMarkingSink marks;
      try {
        unit->ForEach(ValidateEntity);
      } catch (...) {
        settle(marks);
        throw;
      }
      settle(marks);
    }
    services.CheckTerminated();
  }
}

void TProgrammeBinder::UpdateEditors(const std::vector<TUnit *> &units) {
  BinderServices().UpdateEditors(FProgramme, units);
}

} // namespace bravel::compiler::binder
