// Declarations: the common base, labels and set constructors.
#include "compiler/model/DeclarationEntities.h"

#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::compiler::model {

// Sets up the common part of a declaration and cuts its ties to the references that resolve to it.
// Construction climbs from the parent until one owner hands out the sequence and short-name
// numbers, so the parent chain must already stand. Entities are held by slot index, and
// UnresolveReferrers compares these indexes to find the references to clear.
TDeclaration::TDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FUsageMark = Used;
  FAttributes = IndexOf(new TCodeEntityStrings(this));
  // The nearest programme above hands out the numbers.
  for (TCodeEntity *owner = parent; owner; owner = owner->GetParent()) {
    if (owner->Is<TDeclaration>() &&
        static_cast<TDeclaration *>(owner)->NextDeclarationNumbers(FSequenceNumber, FShortNameNumber))
      break;
  }
}

std::string TDeclaration::GetKindName() const { return std::string(GetClassName()) + " Identifier=" + GetName(); }

uint8_t TDeclaration::GetUsage() const {
  const TProgramme *programme = ProgrammeOf(this);
  // The stored mark counts only under an optimising programme; elsewhere even a mark of 0 reads as
  // used.
  if (!programme || !programme->GetOptimize())
    return Used;
  return GetUsageMark();
}

void TDeclaration::UnresolveReferrers(int32_t listIndex) const {
  const auto *list = static_cast<const TCodeEntityList *>(SlotEntity(listIndex));
  if (!list)
    return;
  const int32_t index = GetIndex();
  // A copy: clearing a reference must not depend on the list staying put.
  const TEntityIndexList items = list->Items();
  for (int32_t i = 0; i < items.Count(); ++i) {
    auto *reference = EntityAs<TReference>(SlotEntity(items.Get(i)));
    // The index test spares listed references that are now bound to another declaration or to
    // none.
    if (reference && reference->GetDeclarationIndex() == index)
      reference->StoreDeclaration(nullptr);
  }
}

void TDeclaration::MarkExternal(bool) {}

bool TDeclaration::NextDeclarationNumbers(int32_t &, int32_t &) { return false; }

TSetConstructor::TSetConstructor(TCodeEntity *parent, bool implicit, bool isPublic)
    : TDeclaration(parent, implicit, isPublic) {
  FSetType = IndexOf(new TSetConstructorType(this, implicit, isPublic));
  FElements = IndexOf(new TCodeEntityList());
}

} // namespace bravel::compiler::model
