// Declaration targets of names in code views.
#include "editor/intellisense/DeclarationLinks.h"

#include "editor/intellisense/IntellisenseRepository.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::editor::intellisense {

namespace {

using namespace compiler::model;

// Token kinds of references whose text is no name to follow: a string and
// a name inside a directive's text.
constexpr uint32_t StringToken = 1;
constexpr uint32_t DirectiveToken = 5;

// The place a declaration is best shown at.
TCodeEntity *PreferredTarget(TCodeEntity *declaration) {
  // A header without a linked implementation falls through to the end and is its own target, as
  // does a forward declaration that has not been completed.
  if (auto *header = EntityAs<TFunctionHeader>(declaration))
    if (TFunctionHeader *implementation = header->GetImplementationHeader())
      return implementation;
  if (auto *forward = EntityAs<TForwardClassDeclaration>(declaration))
    if (TCodeEntity *full = forward->GetClassDeclaration())
      return full;
  if (auto *forward = EntityAs<TForwardRecordDeclaration>(declaration))
    if (TCodeEntity *full = forward->GetRecordDeclaration())
      return full;
  return declaration;
}

// Null means that the entity leads nowhere. The enumeration value is handled before
// PreferredTarget, and when no owning enumeration is found the value itself becomes the target.
TCodeEntity *TargetOf(TCodeEntity *entity) {
  if (auto *reference = EntityAs<TReference>(entity)) {
    const uint32_t token = reference->GetTokenKind();
    if (token == StringToken || token == DirectiveToken)
      return nullptr;
    TCodeEntity *declaration = reference->GetDeclaration();
    if (EntityAs<TEnumeratedTypeValue>(declaration))
      if (auto *type = declaration->FindOwner<TEnumeratedTypeDeclaration>())
        return type;
    return declaration ? PreferredTarget(declaration) : nullptr;
  }
  if (auto *used = EntityAs<TUsedUnitReference>(entity))
    return used->GetUnit();
  // A declaration under the cursor is a link only if PreferredTarget moves away from it. A
  // variable, or a routine header with no implementation to go to, would lead to itself and gives
  // null.
  if (EntityAs<TDeclaration>(entity)) {
    TCodeEntity *target = PreferredTarget(entity);
    return target == entity ? nullptr : target;
  }
  return nullptr;
}

// Fails for an entity without a unit, for an implicit one and for a unit without a name. In the
// last case place has already been filled, so its contents count only when the result is true.
bool PlaceOf(const TCodeEntity &entity, TDeclarationPlace &place) {
  TUnit *unit = entity.GetUnit();
  if (!unit || entity.IsImplicit())
    return false;
  const TSourceRange range = entity.GetRange();
  place.Unit = unit->GetName();
  place.ServerSide = unit->IsServerSide();
  place.Line = range.StartLine;
  place.Column = range.StartColumn;
  place.EndLine = range.EndLine;
  place.EndColumn = range.EndColumn;
  return !place.Unit.empty();
}

} // namespace

bool FindDeclarationLink(const rtl::TObjectHandle &item, bool serverSide, const TIntellisenseEditor *editor, TTextPosition position,
                         TDeclarationPlace &origin, TDeclarationPlace &target) {
  TIntellisenseRepository &repository = IntellisenseRepository();
  // Checked before the lookup, so no entity is searched for while no project is open.
  if (!repository.Services().ProjectOpen())
    return false;
  TCodeEntity *entity =
      repository.FindEntityInItem(item, serverSide, true, editor, TIntellisenseKind::DeclarationHint, position);
  TCodeEntity *to = entity ? TargetOf(entity) : nullptr;
  // The order matters: origin is written before target is tried, so a failed call can leave origin
  // changed. Callers may use both places only after a true result.
  if (!to || to == entity || !PlaceOf(*entity, origin) || !PlaceOf(*to, target))
    return false;
  // Two different entities can begin at the same spot of the same unit; a jump there would not
  // move the cursor, so it is no link.
  return !(origin.Unit == target.Unit && origin.Line == target.Line && origin.Column == target.Column);
}

} // namespace bravel::editor::intellisense
