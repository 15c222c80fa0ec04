// Declarations: the common base, labels and set constructors.
#include "compiler/model/DeclarationEntities.h"

#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::compiler::model {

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
  if (!programme || !programme->GetOptimize())
    return Used;
  return GetUsageMark();
}

void TDeclaration::MarkExternal(bool) {}

bool TDeclaration::NextDeclarationNumbers(int32_t &, int32_t &) { return false; }

TSetConstructor::TSetConstructor(TCodeEntity *parent, bool implicit, bool isPublic)
    : TDeclaration(parent, implicit, isPublic) {
  FSetType = IndexOf(new TSetConstructorType(this, implicit, isPublic));
  FElements = IndexOf(new TCodeEntityList());
}

} // namespace bravel::compiler::model
