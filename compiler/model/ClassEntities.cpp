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
  // Exactly the forward class of the full declaration's kind.
  const TEntityKind forward = found->GetEntityKind();
  const TEntityKind kind = full->GetEntityKind();
  if (forward == TEntityKind::ForwardClassDeclaration && kind == TEntityKind::ClassDeclaration)
    static_cast<TForwardClassDeclaration *>(found)->SetClassDeclaration(static_cast<TClassDeclaration *>(full));
  else if (forward == TEntityKind::ForwardInterfaceDeclaration && kind == TEntityKind::InterfaceDeclaration)
    static_cast<TForwardInterfaceDeclaration *>(found)->SetInterfaceDeclaration(
        static_cast<TInterfaceDeclaration *>(full));
  else if (forward == TEntityKind::ForwardRecordDeclaration && kind == TEntityKind::RecordDeclaration)
    static_cast<TForwardRecordDeclaration *>(found)->SetRecordDeclaration(static_cast<TRecordDeclaration *>(full));
}

} // namespace bravel::compiler::model
