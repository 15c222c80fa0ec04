// The hashed lookup table of declarations by name.
#include "compiler/model/GlobalDeclarations.h"

#include "foundation/SymbolTable.h"

namespace bravel::compiler::model {

namespace {

bool SameName(foundation::TSymbol a, foundation::TSymbol b) {
  if (a == b)
    return true;
  foundation::TSymbolTable *symbols = foundation::SymbolTable();
  return symbols && symbols->SameSymbol(a, b);
}

} // namespace

int32_t TGlobalDeclarationsList::KeyOf(foundation::TSymbol name) {
  foundation::TSymbolTable *symbols = foundation::SymbolTable();
  return symbols ? symbols->CaseInsensitiveHash(name) & (BucketCount - 1) : 0;
}

void TGlobalDeclarationsList::Add(const TSortedEntityItem &item) {
  std::vector<TSortedEntityItem> &bucket = FBuckets[size_t(KeyOf(item.NameSymbol))];
  for (TSortedEntityItem &held : bucket)
    if (SameName(held.NameSymbol, item.NameSymbol)) {
      held = item;
      return;
    }
  bucket.push_back(item);
  ++FCount;
}

void TGlobalDeclarationsList::AddList(const TNamedEntityList *list) {
  const TSortedEntityList *index = list ? list->NameIndex() : nullptr;
  if (!index)
    return;
  for (int32_t at = 0; at < index->Count(); ++at)
    Add(index->Item(at));
}

TAbstractCodeEntity *TGlobalDeclarationsList::Find(foundation::TSymbol name) const {
  if (name == 0)
    return nullptr;
  for (const TSortedEntityItem &held : FBuckets[size_t(KeyOf(name))])
    if (SameName(held.NameSymbol, name))
      return CurrentSemanticMapContext()->Object(held.Index);
  return nullptr;
}

} // namespace bravel::compiler::model
