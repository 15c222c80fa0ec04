// Type declarations: the constructors that create owned parts.
#include "compiler/model/TypeEntities.h"

#include "compiler/model/ContainerEntities.h"

namespace bravel::compiler::model {

TPrimitiveType::TPrimitiveType(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FReservedList1 = IndexOf(new TCodeEntityStrings(this));
  FReservedList2 = IndexOf(new TCodeEntityStrings(this));
  FReservedList3 = IndexOf(new TCodeEntityStrings(this));
}

TEnumeratedTypeDeclaration::TEnumeratedTypeDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FValues = IndexOf(new TNamedEntityList());
}

TListType::TListType(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FMember = IndexOf(new TListMember(this, implicit, isPublic));
}

TArrayTypeDeclaration::TArrayTypeDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TListType(parent, implicit, isPublic) {
  FDimensions = IndexOf(new TCodeEntityList());
}

} // namespace bravel::compiler::model
