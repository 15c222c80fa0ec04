// Named lists: the name an entity is listed under, insertion with the
// redeclaration check, and the lookups of public entries.
#include "compiler/model/CodeEntityList.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/Messages.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/List.h"

namespace bravel::compiler::model {

// Derives the name an entity is listed under and keeps a list's items and its name index in step.
// InsertNamed and NameChanged both take the text from EntityListName, turn it into a symbol with
// ListNameSymbol and index it with its hash and the entity's index. An entity without a name is
// listed but not indexed. The public lookups run the ordinary find and then filter its result.
std::string EntityListName(const TAbstractCodeEntity *entity) {
  if (!entity)
    return {};
  // Tested before TDeclaration, which a header also is and which would lose the owner prefix.
  if (const auto *header = EntityAs<TFunctionHeader>(entity)) {
    // A header Bar with owner TFoo is listed as TFoo_Bar, so equal method names of two classes do
    // not collide.
    if (const TReference *owner = header->GetOwnerReferenceField())
      return owner->GetName() + "_" + header->GetName();
    return header->GetName();
  }
  if (const auto *reference = EntityAs<TReference>(entity))
    return reference->GetName();
  if (const auto *declaration = EntityAs<TDeclaration>(entity))
    return declaration->GetName();
  if (const auto *entry = EntityAs<TExportsClauseEntry>(entity)) {
    const TReference *routine = entry->GetRoutine();
    return routine ? routine->GetName() : std::string();
  }
  if (const auto *uses = EntityAs<TUsedUnitReference>(entity))
    return uses->GetUnitName();
  return {};
}

namespace {

// The symbol of the entity's list name: its own name symbol where it holds
// one, else the interned text.
foundation::TSymbol ListNameSymbol(const TAbstractCodeEntity *entity, const std::string &name) {
  if (const auto *header = EntityAs<TFunctionHeader>(entity); header && !header->GetOwnerReferenceField())
    return header->GetNameSymbol();
  // Headers with an owner are kept out here: their own symbol covers only the bare name, so the
  // joined text is interned below.
  if (const auto *declaration = EntityAs<TDeclaration>(entity); declaration && !declaration->Is<TFunctionHeader>())
    return declaration->GetNameSymbol();
  if (const auto *reference = EntityAs<TReference>(entity))
    return reference->GetNameSymbol();
  return foundation::SymbolTable()->Intern(name);
}

} // namespace

bool TNamedEntityList::InsertNamed(int32_t index, const TAbstractCodeEntity *entity) {
  const std::string name = EntityListName(entity);
  const foundation::TSymbol symbol = name.empty() ? 0 : ListNameSymbol(entity, name);
  // Checked before anything is written, so a rejected duplicate leaves the list unchanged.
  if (symbol != 0 && FindBySymbol(symbol)) {
    if (auto *code = EntityAs<TCodeEntity>(const_cast<TAbstractCodeEntity *>(entity))) {
      TSourcePosition at = code->GetSourcePosition();
      if (code->GetStartLine() == 0 && code->GetStartColumn() == 0)
        at = code->GetParserLocation();
      code->Error(msg::IdentifierRedeclared + name, at);
    }
    return false;
  }
  // A negative index means append, and an index equal to the count is accepted as the end.
  if (index >= 0 && index > Items().Count())
    rtl::ListIndexError(index);
  auto *self = static_cast<TNamedEntityList *>(Writable());
  const int32_t item = TAbstractCodeEntity::IndexOf(entity);
  if (index < 0 || index == self->FItems.Count()) {
    self->FItems.Add(item);
  } else {
    const int32_t count = self->FItems.Count();
    // Makes room with a placeholder, then shifts from the end so that no item is overwritten
    // before it is copied. With three items and index 1, slot 2 moves to 3, slot 1 to 2, and slot
    // 1 takes the new item.
    self->FItems.Add(0);
    for (int32_t i = count; i > index; --i)
      self->FItems.Put(i, self->FItems.Get(i - 1));
    self->FItems.Put(index, item);
  }
  if (symbol == 0)
    return true;
  if (!self->FNameIndex)
    self->FNameIndex = std::make_unique<TSortedEntityList>();
  self->FNameIndex->Add({foundation::SymbolTable()->CaseInsensitiveHash(symbol), symbol, item});
  return true;
}

void TNamedEntityList::NameChanged(const TAbstractCodeEntity *entity) {
  const int32_t item = TAbstractCodeEntity::IndexOf(entity);
  if (!NameIndex() || Items().IndexOf(item) < 0)
    return;
  const std::string name = EntityListName(entity);
  const foundation::TSymbol symbol = name.empty() ? 0 : ListNameSymbol(entity, name);
  auto *self = static_cast<TNamedEntityList *>(Writable());
  // Removed by entity index, since the entity already answers to its new name.
  self->FNameIndex->RemoveIndex(item);
  if (symbol != 0)
    self->FNameIndex->Add({foundation::SymbolTable()->CaseInsensitiveHash(symbol), symbol, item});
}

namespace {
TAbstractCodeEntity *IfPublic(TAbstractCodeEntity *entity) {
  // An entity that is not a TCodeEntity counts as not public.
  const auto *code = EntityAs<TCodeEntity>(entity);
  return code && code->IsPublic() ? entity : nullptr;
}
} // namespace

// A hit that is not public gives nil; the search does not go on to another entry.
TAbstractCodeEntity *TNamedEntityList::FindPublicBySymbol(foundation::TSymbol symbol) const {
  return IfPublic(FindBySymbol(symbol));
}

TAbstractCodeEntity *TNamedEntityList::FindPublicByName(std::string_view name) const {
  return IfPublic(FindByName(name));
}

} // namespace bravel::compiler::model
