// Operations of every code entity: positions, owners, loops, references
// below it, and the diagnostics it reports.
#include "compiler/model/CodeEntity.h"

#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/ServiceRegistry.h"

#include <algorithm>
#include <atomic>

namespace bravel::compiler::model {


void TCodeEntity::SetLocation(const TSourcePosition &location) {
  SetStartLine(location.Line);
  SetEndLine(location.Line);
  SetStartColumn(location.StartColumn);
  SetEndColumn(location.EndColumn);
  SetPosition(int32_t(location.Position));
}

void TCodeEntity::SetRange(uint32_t start, uint32_t end) {
  SetStartLine(uint16_t(start & 0xFFFF));
  SetStartColumn(uint16_t(start >> 16));
  SetEndLine(uint16_t(end & 0xFFFF));
  SetEndColumn(uint16_t(end >> 16));
}

// The walk starts at the entity itself, so a unit answers itself.
TUnit *TCodeEntity::GetUnit() const {
  for (auto *at = const_cast<TCodeEntity *>(this); at; at = at->GetParent())
    if (at->Is<TUnit>())
      return static_cast<TUnit *>(at);
  return nullptr;
}

std::string TCodeEntity::GetSourceFileName() const {
  const TUnit *unit = GetUnit();
  return unit ? unit->GetOutputName() : std::string();
}

// Owners are compared by their exact kind, while FindOwner accepts those for which IsKindOf holds.
// In both, the entity itself can be the answer just for kind Unit; for other kinds the search
// starts at the parent.
TCodeEntity *TCodeEntity::FindOwnerExact(TEntityKind kind) const {
  if (kind == TEntityKind::Unit && GetEntityKind() == kind)
    return const_cast<TCodeEntity *>(this);
  for (TCodeEntity *at = GetParent(); at; at = at->GetParent())
    if (at->GetEntityKind() == kind)
      return at;
  return nullptr;
}

TCodeEntity *TCodeEntity::FindOwner(TEntityKind kind) const {
  if (kind == TEntityKind::Unit && GetEntityKind() == kind)
    return const_cast<TCodeEntity *>(this);
  for (TCodeEntity *at = GetParent(); at; at = at->GetParent())
    if (at->IsKindOf(kind))
      return at;
  return nullptr;
}

// Starts at the parent, so the walk does not count an entity as inside itself. Owners are compared
// with SameEntity, not by pointer.
bool TCodeEntity::IsInside(const TCodeEntity *entity) const {
  if (!entity)
    return false;
  for (TCodeEntity *at = GetParent(); at; at = at->GetParent())
    if (SameEntity(at, entity))
      return true;
  return false;
}

// A loop answers itself, because the walk starts at this entity.
TCodeEntity *TCodeEntity::FindEnclosingLoop() const {
  for (auto *at = const_cast<TCodeEntity *>(this); at; at = at->GetParent())
    if (at->Is<TFor>() || at->Is<TWhile>() || at->Is<TRepeat>() || at->Is<TDoWhile>() || at->Is<TDoUntil>())
      return at;
  return nullptr;
}

// Appends to list and then sorts all of it by position, including entries the caller had put
// there. References at the same position keep their order.
void TCodeEntity::CollectReferences(std::vector<TReference *> &list) {
  // The exact kind test in the second function is what makes the static_cast to TReference valid.
  ForEach([&](TCodeEntity *entity) { list.push_back(static_cast<TReference *>(entity)); },
          [](TCodeEntity *entity) { return entity->GetEntityKind() == TEntityKind::Reference; });
  std::stable_sort(list.begin(), list.end(),
                   [](TReference *a, TReference *b) { return a->GetPosition() < b->GetPosition(); });
}

TSourcePosition TCodeEntity::GetParserLocation() const {
  TParserLocations *locations = foundation::FindService<TParserLocations>();
  TUnit *unit = GetUnit();
  // Without a parser location service or an owning unit the answer is a default-constructed
  // position.
  if (!locations || !unit)
    return {};
  return locations->CurrentPosition(unit);
}

namespace {

// Shared path of Error and Warning: the factory builds the diagnostic from the text, the
// programme's target side and the unit name, and ownership then passes to ReportWarning or
// ReportError. An entity without a programme reports nothing; one without a unit reports an empty
// unit name.
void Report(const TCodeEntity &entity, const std::string &text, const TSourcePosition &location,
            TDiagnosticFactory factory, bool warning) {
  TProgramme *programme = entity.GetProgramme();
  if (!programme)
    return;
  TUnit *unit = entity.GetUnit();
  uint8_t side = programme->IsServerSide() ? TargetServer : TargetBrowser;
  std::string unitName = unit ? unit->GetName() : std::string();
  std::unique_ptr<TBravelError> diagnostic = factory(text, side, unitName, location);
  if (warning)
    ReportWarning(std::move(diagnostic));
  else
    ReportError(std::move(diagnostic));
}

} // namespace

// A null errorClass selects TCompilerError; Warning falls back to TCompilerWarning in the same
// way.
void TCodeEntity::Error(const std::string &text, const TSourcePosition &location, TDiagnosticFactory errorClass) {
  Report(*this, text, location, errorClass ? errorClass : &MakeDiagnostic<TCompilerError>, false);
}

void TCodeEntity::Warning(const std::string &text, const TSourcePosition &location,
                          TDiagnosticFactory warningClass) {
  Report(*this, text, location, warningClass ? warningClass : &MakeDiagnostic<TCompilerWarning>, true);
}

} // namespace bravel::compiler::model
