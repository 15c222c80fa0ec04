// Container declarations.
#include "compiler/model/ContainerEntities.h"

namespace bravel::compiler::model {

TContainerDeclaration::TContainerDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TDeclaration(parent, implicit, isPublic) {
  FFlags |= OwnsTypeReferenceFlag;
}

void TContainerDeclaration::SetOwnsTypeReference(bool value) {
  uint32_t flags = GetFlags();
  SetFlags(value ? flags | OwnsTypeReferenceFlag : flags & ~OwnsTypeReferenceFlag);
}

TProperty::TProperty(TCodeEntity *parent, bool implicit, bool isPublic)
    : TContainerDeclaration(parent, implicit, isPublic) {
  FAccess = AccessRead | AccessWrite;
  FParameters = IndexOf(new TNamedEntityList());
}

TListMember::TListMember(TCodeEntity *parent, bool implicit, bool isPublic)
    : TContainerDeclaration(parent, implicit, isPublic) {
  SetName("Member");
}

} // namespace bravel::compiler::model
