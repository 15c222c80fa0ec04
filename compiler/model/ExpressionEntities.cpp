// Expressions and their terms.
#include "compiler/model/ExpressionEntities.h"

#include "compiler/model/DeclarationEntities.h"

namespace bravel::compiler::model {

bool TReference::Walk(TEntityWalk &walk) {
  // The arguments and an owned declaration, then the part, then the rest of
  // the chain; never the parts before.
  if (WalkChildren(walk) || walk.Offer(this))
    return true;
  return WalkIndex(walk, Self()->FNext);
}


TConstantArray::TConstantArray(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FElements = IndexOf(new TCodeEntityList());
}

TConstantRecord::TConstantRecord(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FValues = IndexOf(new TCodeEntityList());
  FFields = IndexOf(new TNamedEntityList());
}

TDescription::TDescription(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FText = IndexOf(new TCodeEntityStrings(this));
}

} // namespace bravel::compiler::model
