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

// Gives the constructors of different classes one function signature, so that they fit in one
// table. The caller receives a raw pointer to a new entity.
template <class T> TAbstractCodeEntity *CreateEmpty() { return new T(FromSource, nullptr); }

constexpr std::array<TEntityFactory, 256> MakeFactories() {
  std::array<TEntityFactory, 256> factories{};
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)
// Abstract classes expand to nothing, so their tags keep the null entry that the empty initializer
// gave them, as do tags no class uses.
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) factories[Tag] = &CreateEmpty<T##Name>;
#include "compiler/model/EntityClasses.def"
  return factories;
}

constexpr std::array<TEntityFactory, 256> Factories = MakeFactories();

} // namespace

TAbstractCodeEntity *CreateEntityForTag(uint8_t tag) {
  // The table has 256 entries, one for each uint8_t value, so the index needs no range check.
  if (!Factories[tag])
    return nullptr;
  return Factories[tag]();
}

} // namespace bravel::compiler::model
