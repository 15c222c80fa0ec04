// A lookup table of declarations by name, keyed by the 13-bit
// case-insensitive hash of the name. A later item of a name replaces the
// earlier one. The buckets grow with the entries (a power of two, at least
// twice the entries, at most one per hash value), so a class with three
// members costs a few hundred bytes rather than a table for every hash.
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/SideObjects.h"

#include <cstdint>
#include <vector>

namespace bravel::compiler::model {

class TGlobalDeclarationsList : public TSideObject {
public:
  // The side-object group the units' global tables and the classes' member
  // tables are kept under, so that they are freed together.
  static const void *LookupTableGroup();

  // The hash values a name can have, and so the most buckets worth having.
  static constexpr int32_t HashRange = 8192;
  static constexpr int32_t MinBucketCount = 8;

  // Replaces the item of the same name (same symbol or same text ignoring
  // case) in the item's bucket, else appends it.
  void Add(const TSortedEntityItem &item);
  // Every item of the list's name index, in index order; nothing for a
  // list without one.
  void AddList(const TNamedEntityList *list);
  // The entity of the item with that name; nil when none.
  TAbstractCodeEntity *Find(foundation::TSymbol name) const;
  size_t Count() const { return FItems.size(); }
  // Buckets enough for that many entries without growing again.
  void Reserve(size_t entries);
  size_t BucketCount() const { return FHeads.size(); }

  // The case-insensitive hash of a name (below HashRange).
  static int32_t KeyOf(foundation::TSymbol name);

private:
  void Rehash(size_t buckets);
  size_t BucketOf(int32_t key) const { return size_t(key) & (FHeads.size() - 1); }

  // The items in the order they were first added, each with its hash in
  // Key; a bucket is a chain through FNext from FHeads, in that order.
  std::vector<TSortedEntityItem> FItems;
  std::vector<int32_t> FNext;
  std::vector<int32_t> FHeads;
};

} // namespace bravel::compiler::model
