// The code model headers and the small queries over them that the
// repository's files share.
#pragma once

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::editor::intellisense {

// The type a declaration's type reference denotes, aliases followed; nil
// when there is none.
const compiler::model::TCodeEntity *DeclaredType(const compiler::model::TCodeEntity *declaration);
// An alias followed to the type it stands for.
const compiler::model::TCodeEntity *UnaliasType(const compiler::model::TCodeEntity *type);
// A property or field whose type is a function type.
bool IsEvent(const compiler::model::TCodeEntity *declaration);
// A class member's visibility code: 0 public, 1 private, 2 published, 3
// protected; public for anything else.
int32_t VisibilityOf(const compiler::model::TCodeEntity *declaration);

} // namespace bravel::editor::intellisense
