// A lookup table of declarations by name: 8192 buckets keyed by the 13-bit
// case-insensitive hash of the name, each the named-list items of its key in
// order. A later item of a name replaces the earlier one.
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/SideObjects.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bravel::compiler::model {

class TGlobalDeclarationsList : public TSideObject {
public:
  static constexpr int32_t BucketCount = 8192;

  // Replaces the item of the same name (same symbol or same text ignoring
  // case) in the item's bucket, else appends it.
  void Add(const TSortedEntityItem &item);
  // Every item of the list's name index, in index order; nothing for a
  // list without one.
  void AddList(const TNamedEntityList *list);
  // The entity of the first item of the bucket with that name; nil when
  // none.
  TAbstractCodeEntity *Find(foundation::TSymbol name) const;
  size_t Count() const { return FCount; }

  // The bucket of a name.
  static int32_t KeyOf(foundation::TSymbol name);

private:
  std::array<std::vector<TSortedEntityItem>, BucketCount> FBuckets;
  size_t FCount = 0;
};

} // namespace bravel::compiler::model
