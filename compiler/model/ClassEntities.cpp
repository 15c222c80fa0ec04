// Records, interfaces, classes and forward declarations.
#include "compiler/model/ClassEntities.h"

#include "compiler/model/BlockEntities.h"

namespace bravel::compiler::model {

TRecordVariant::TRecordVariant(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FCaseValues = IndexOf(new TCodeEntityList());
}

TRecordFieldSection::TRecordFieldSection(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FFields = IndexOf(new TNamedEntityList());
  FVariants = IndexOf(new TCodeEntityList());
}

TInterfaceDeclaration::TInterfaceDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FMethods = IndexOf(new TNamedEntityList());
  FProperties = IndexOf(new TNamedEntityList());
}

TClassDeclaration::TClassDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FFields = IndexOf(new TNamedEntityList());
  FMethods = IndexOf(new TNamedEntityList());
  FProperties = IndexOf(new TNamedEntityList());
  FAncestors = IndexOf(new TNamedEntityList());
}

void ResolveForwardDeclaration(TBlock *block, TTypeDeclaration *full) {
  if (!block || !full || full->GetNameSymbol() == 0)
    return;
  TAbstractCodeEntity *found = block->GetForwardTypes()->FindBySymbol(full->GetNameSymbol());
  if (!found)
    return;
  const uint8_t tag = found->GetTag();
  if (tag == TForwardClassDeclaration::ClassTag && full->GetTag() == TClassDeclaration::ClassTag)
    static_cast<TForwardClassDeclaration *>(found)->SetClassDeclaration(static_cast<TClassDeclaration *>(full));
  else if (tag == TForwardInterfaceDeclaration::ClassTag && full->GetTag() == TInterfaceDeclaration::ClassTag)
    static_cast<TForwardInterfaceDeclaration *>(found)->SetInterfaceDeclaration(
        static_cast<TInterfaceDeclaration *>(full));
  else if (tag == TForwardRecordDeclaration::ClassTag && full->GetTag() == TRecordDeclaration::ClassTag)
    static_cast<TForwardRecordDeclaration *>(found)->SetRecordDeclaration(static_cast<TRecordDeclaration *>(full));
}

} // namespace bravel::compiler::model
