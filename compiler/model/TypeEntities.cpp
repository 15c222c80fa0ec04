// Type declarations: the constructors that create owned parts, and the
// names a primitive type answers to.
#include "compiler/model/TypeEntities.h"

#include "compiler/model/ContainerEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::model {

TPrimitiveType::TPrimitiveType(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FReservedList1 = IndexOf(new TCodeEntityStrings(this));
  FReservedList2 = IndexOf(new TCodeEntityStrings(this));
  FReservedList3 = IndexOf(new TCodeEntityStrings(this));
}

std::string TPrimitiveType::GetMappedName() const {
  std::string mapped;
  if (GetAttribute("MappedTo", mapped) && !mapped.empty())
    return mapped;
  return GetName();
}

bool TPrimitiveType::IsCompatibleWith(std::string_view typeName) const {
  if (AttributeValueContains("Compatibility", typeName))
    return true;
  return rtl::SameText(GetMappedName(), typeName);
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
