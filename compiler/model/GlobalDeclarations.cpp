// The hashed lookup table of declarations by name.
#include "compiler/model/GlobalDeclarations.h"

#include "foundation/SymbolTable.h"

namespace bravel::compiler::model {

namespace {

// Keeps declarations in a chained hash table spread over item, next-link and head vectors. Add and
// Find reach a chain through KeyOf and BucketOf, then settle a match with SameName, since
// different names can share a hash. Chains hold item indexes ending in -1, so growing the vectors
// does not break them. Reserve calls Rehash when more buckets are needed, which rebuilds the links
// from the stored keys.
bool SameName(foundation::TSymbol a, foundation::TSymbol b) {
  if (a == b)
    return true;
  foundation::TSymbolTable *symbols = foundation::SymbolTable();
  return symbols && symbols->SameSymbol(a, b);
}

} // namespace

const void *TGlobalDeclarationsList::LookupTableGroup() {
  static const char group = 0;
  return &group;
}

int32_t TGlobalDeclarationsList::KeyOf(foundation::TSymbol name) {
  foundation::TSymbolTable *symbols = foundation::SymbolTable();
  return symbols ? symbols->CaseInsensitiveHash(name) & (HashRange - 1) : 0;
}

void TGlobalDeclarationsList::Reserve(size_t entries) {
  if (entries == 0)
    return;
  size_t buckets = MinBucketCount;
  // Three entries fit the minimum of 8 buckets; five need 10 and so get 16.
  while (buckets < entries * 2 && buckets < size_t(HashRange))
    buckets *= 2;
  if (buckets > FHeads.size())
    Rehash(buckets);
}

void TGlobalDeclarationsList::Rehash(size_t buckets) {
  FHeads.assign(buckets, -1);
  // Threaded from the last item to the first, so each chain keeps the
  // items' order.
  for (size_t at = FItems.size(); at-- > 0;) {
    int32_t &head = FHeads[BucketOf(FItems[at].Key)];
    FNext[at] = head;
    head = int32_t(at);
  }
}

void TGlobalDeclarationsList::Add(const TSortedEntityItem &item) {
  const int32_t key = KeyOf(item.NameSymbol);
  if (!FHeads.empty())
    for (int32_t at = FHeads[BucketOf(key)]; at >= 0; at = FNext[size_t(at)])
      if (SameName(FItems[size_t(at)].NameSymbol, item.NameSymbol)) {
        // Overwritten in place, so the item keeps its position and chain link.
        FItems[size_t(at)] = {key, item.NameSymbol, item.Index};
        return;
      }
  // Must come before link is taken: a rehash rewrites both vectors, and BucketOf needs at least
  // one bucket.
  Reserve(FItems.size() + 1);
  int32_t *link = &FHeads[BucketOf(key)];
  while (*link >= 0)
    link = &FNext[size_t(*link)];
  *link = int32_t(FItems.size());
  FItems.push_back({key, item.NameSymbol, item.Index});
  // Grows only after the link is stored, as push_back may move the storage link points into.
  FNext.push_back(-1);
}

void TGlobalDeclarationsList::AddList(const TNamedEntityList *list) {
  const TSortedEntityList *index = list ? list->NameIndex() : nullptr;
  if (!index)
    return;
  for (int32_t at = 0; at < index->Count(); ++at)
    Add(index->Item(at));
}

TAbstractCodeEntity *TGlobalDeclarationsList::Find(foundation::TSymbol name) const {
  if (name == 0 || FHeads.empty())
    return nullptr;
  for (int32_t at = FHeads[BucketOf(KeyOf(name))]; at >= 0; at = FNext[size_t(at)])
    if (SameName(FItems[size_t(at)].NameSymbol, name))
      return CurrentSemanticMapContext()->Object(FItems[size_t(at)].Index);
  return nullptr;
}

} // namespace bravel::compiler::model
