// The class-tag factory.
#include "compiler/model/EntityFactory.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/EntityTags.h"

#include <array>

namespace bravel::compiler::model {

namespace {

using TEntityFactory = TAbstractCodeEntity *(*)();

template <class T> TAbstractCodeEntity *CreateEmpty() { return new T(FromSource, nullptr); }

// The concrete classes by tag; each entity class joins with its own line.
#define BRAVEL_CONCRETE_ENTITY_CLASSES(X)                                                                  \
  X(TCodeEntityStrings)                                                                                    \
  X(TCodeEntityList)                                                                                       \
  X(TNamedEntityList)                                                                                      \
  X(TOperator)                                                                                             \
  X(TReference)                                                                                            \
  X(TExpression)                                                                                           \
  X(TConstantArray)                                                                                        \
  X(TConstantRecord)                                                                                       \
  X(TConstantExpression)                                                                                   \
  X(TDescription)                                                                                          \
  X(TSetElement)                                                                                           \
  X(TLabelEntity)                                                                                          \
  X(TCompoundStatement)                                                                                    \
  X(TRaiseStatement)                                                                                       \
  X(TGotoStatement)                                                                                        \
  X(TBreakStatement)                                                                                       \
  X(TContinueStatement)                                                                                    \
  X(TAssignment)                                                                                           \
  X(TReturnStatement)                                                                                      \
  X(TFunctionCall)                                                                                         \
  X(TWith)                                                                                                 \
  X(TWhile)                                                                                                \
  X(TDoUntil)                                                                                              \
  X(TDoWhile)                                                                                              \
  X(TRepeat)                                                                                               \
  X(TFor)                                                                                                  \
  X(TIf)                                                                                                   \
  X(TCaseLabel)                                                                                            \
  X(TCaseSelector)                                                                                         \
  X(TCase)                                                                                                 \
  X(TOnException)                                                                                          \
  X(TTryStatement)                                                                                         \
  X(TASMStatement)                                                                                         \
  X(TSetConstructor)                                                                                       \
  X(TPrimitiveType)                                                                                        \
  X(TClassRefType)                                                                                         \
  X(TSubRangeType)                                                                                         \
  X(TTypeAssignmentDeclaration)                                                                            \
  X(TEnumeratedTypeValue)                                                                                  \
  X(TEnumeratedTypeDeclaration)                                                                            \
  X(TSetConstructorType)                                                                                   \
  X(TSetTypeDeclaration)                                                                                   \
  X(TArrayTypeDeclaration)                                                                                 \
  X(TDynaListTypeDeclaration)                                                                              \
  X(TFileTypeDeclaration)                                                                                  \
  X(TPointerTypeDeclaration)                                                                               \
  X(TFunctionType)                                                                                         \
  X(TVariantType)                                                                                          \
  X(TArrayPropertyType)                                                                                    \
  X(TConstant)                                                                                             \
  X(TLocalizableConstant)                                                                                  \
  X(TVariable)                                                                                             \
  X(TRecordField)                                                                                          \
  X(TProperty)                                                                                             \
  X(TField)                                                                                                \
  X(TFunctionParameter)                                                                                    \
  X(TPropertyParameter)                                                                                    \
  X(TListMember)                                                                                           \
  X(TRecordVariant)                                                                                        \
  X(TRecordFieldSection)                                                                                   \
  X(TRecordDeclaration)                                                                                    \
  X(TForwardRecordDeclaration)                                                                             \
  X(TInterfaceDeclaration)                                                                                 \
  X(TClassDeclaration)                                                                                     \
  X(TForwardClassDeclaration)                                                                              \
  X(TForwardInterfaceDeclaration)                                                                          \
  X(TBlock)                                                                                                \
  X(TFunctionBody)                                                                                         \
  X(TFunctionHeader)                                                                                       \
  X(TExportsClauseEntry)                                                                                   \
  X(TUsedUnitReference)                                                                                    \
  X(TUnit)                                                                                                 \
  X(TServerProgramme)                                                                                      \
  X(TBrowserProgramme)

constexpr std::array<TEntityFactory, 256> MakeFactories() {
  std::array<TEntityFactory, 256> factories{};
#define BRAVEL_ENTITY_FACTORY(TClass) factories[TClass::ClassTag] = &CreateEmpty<TClass>;
  BRAVEL_CONCRETE_ENTITY_CLASSES(BRAVEL_ENTITY_FACTORY)
#undef BRAVEL_ENTITY_FACTORY
  return factories;
}

constexpr std::array<TEntityFactory, 256> Factories = MakeFactories();

} // namespace

TAbstractCodeEntity *CreateEntityForTag(uint8_t tag) {
  if (tag > uint8_t(TEntityTag::LastTag) || !Factories[tag])
    return nullptr;
  return Factories[tag]();
}

} // namespace bravel::compiler::model
