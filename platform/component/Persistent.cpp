// TPersistent's value store and collections.
#include "platform/component/Persistent.h"

#include <cassert>

namespace bravel::component {

// Looks up stored values by exact name, falling back to the caller's default, and makes collection
// items that the collection owns.
TValue TPersistent::StoredValue(const std::string &name, const TValue &defaultValue) const {
  const auto found = FStoredValues.find(name);
  return found == FStoredValues.end() ? defaultValue : found->second;
}

int TCollectionItem::Index() const {
  for (int i = 0; i < FCollection->Count(); ++i)
    if (FCollection->Items(i) == this)
      return i;
  return -1;
}

TCollectionItem *TCollection::Add() {
  TPersistent *made = FItemClass.Create(nullptr);
  auto *item = dynamic_cast<TCollectionItem *>(made);
  assert(item && "a collection's item class makes collection items");
  // Index searches through this back pointer, so it is set before the item is handed out.
  item->FCollection = this;
  FItems.emplace_back(item);
  return item;
}

} // namespace bravel::component
