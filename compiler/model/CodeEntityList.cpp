// Entity lists and named lists.
#include "compiler/model/CodeEntityList.h"

#include "platform/rtl/List.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace bravel::compiler::model {

// TEntityIndexList

TEntityIndexList &TEntityIndexList::operator=(const TEntityIndexList &other) {
  // Assign clears its target before it reads the source, so assigning a list to itself would lose
  // the items without this test.
  if (this != &other)
    Assign(other);
  return *this;
}

// Ensures an array with room for at least capacity items and leaves the count unchanged. An inline
// item moves into the array, so Add and SetCount can write to FArray directly after this call.
void TEntityIndexList::Grow(int32_t capacity) {
  if (HasArray() && FArray[0] >= capacity)
    return;
  int32_t count = Count();
  // One slot more than capacity, because slot 0 holds the capacity and item i lives in slot i + 1.
  auto *array = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * (size_t(capacity) + 1)));
  if (!array)
    throw std::bad_alloc();
  array[0] = capacity;
  if (HasArray()) {
    std::memcpy(array + 1, FArray + 1, sizeof(int32_t) * size_t(count));
    std::free(FArray);
  } else if (count == 1) {
    // FItem shares its storage with FArray, so it has to be read before FArray is set below.
    array[1] = FItem;
  }
  FArray = array;
  FCountWord = ArrayFlag | uint32_t(count);
}

void TEntityIndexList::Add(int32_t item) {
  int32_t count = Count();
  if (count == 0 && !HasArray()) {
    FItem = item;
    FCountWord = 1;
    return;
  }
  // An array is full when its capacity equals the count. Growing item by item gives capacities 4,
  // 7, 11: one inline item gives max(4, 1 + 0 + 1) = 4, four items give 4 + 2 + 1 = 7, seven give
  // 7 + 3 + 1 = 11.
  if (!HasArray() || FArray[0] == count)
    Grow(std::max(4, count + count / 2 + 1));
  FArray[count + 1] = item;
  FCountWord = ArrayFlag | uint32_t(count + 1);
}

void TEntityIndexList::Put(int32_t index, int32_t item) {
  assert(index >= 0 && index < Count() && "index list position out of range");
  if (HasArray())
    FArray[index + 1] = item;
  else
    FItem = item;
}

// An array stays allocated when its last item goes: the flag remains set with a count of 0, and
// the next Add reuses the array instead of storing inline.
void TEntityIndexList::Delete(int32_t index) {
  int32_t count = Count();
  assert(index >= 0 && index < count && "index list position out of range");
  if (!HasArray()) {
    FItem = 0;
    FCountWord = 0;
    return;
  }
  // Deleting index 1 of 5 items moves the 5 - 1 - 1 = 3 items behind it from slots 3..5 to slots
  // 2..4. The ranges overlap, which memmove allows and memcpy does not.
  std::memmove(FArray + index + 1, FArray + index + 2, sizeof(int32_t) * size_t(count - index - 1));
  FCountWord = ArrayFlag | uint32_t(count - 1);
}

int32_t TEntityIndexList::IndexOf(int32_t item) const {
  for (int32_t i = 0, n = Count(); i < n; ++i)
    if (Get(i) == item)
      return i;
  return -1;
}

// Shrinking lowers the count but keeps the array and its capacity, so the dropped values stay in
// memory behind the count.
void TEntityIndexList::SetCount(int32_t count) {
  int32_t old = Count();
  if (count <= old) {
    if (HasArray())
      FCountWord = ArrayFlag | uint32_t(count);
    else if (count == 0)
      Clear();
    return;
  }
  if (count == 1 && !HasArray()) {
    FItem = 0;
    FCountWord = 1;
    return;
  }
  Grow(count);
  // Slots past the old count hold uninitialised memory or values left by an earlier shrink, so
  // they are zeroed before the new count exposes them.
  std::memset(FArray + old + 1, 0, sizeof(int32_t) * size_t(count - old));
  FCountWord = ArrayFlag | uint32_t(count);
}

void TEntityIndexList::Clear() {
  if (HasArray())
    std::free(FArray);
  FCountWord = 0;
  FArray = nullptr;
  FItem = 0;
}

// Copies the items into storage of its own; spare capacity of the source is not carried over.
// Clear runs first, so other must be a different list.
void TEntityIndexList::Assign(const TEntityIndexList &other) {
  Clear();
  int32_t count = other.Count();
  if (!other.HasArray()) {
    FCountWord = other.FCountWord;
    FItem = other.FItem;
    return;
  }
  // A source that was emptied but kept its array has count 0. The minimum of 1 still allocates an
  // array here, as the ArrayFlag set below requires.
  Grow(std::max(count, 1));
  std::memcpy(FArray + 1, other.FArray + 1, sizeof(int32_t) * size_t(count));
  FCountWord = ArrayFlag | uint32_t(count);
}

// TAbstractCodeEntityList

TAbstractCodeEntityList::TAbstractCodeEntityList(TFromSource, const TAbstractCodeEntityList *source)
    : TAbstractCodeEntity(FromSource, source) {
  // Copies the map indexes, not the entities, so both lists refer to the same entities.
  if (source)
    FItems = source->FItems;
}

// Writes an optional tag byte, the count and one int32 per item: three items with a tag take 1 + 4
// + 12 = 17 bytes. The items come from this object's own FItems, without going through Resolved().
void TAbstractCodeEntityList::WriteToStream(rtl::TStream &stream, bool withTag) const {
  if (withTag)
    WriteLE<uint8_t>(stream, GetTag());
  int32_t count = FItems.Count();
  WriteLE<int32_t>(stream, count);
  for (int32_t i = 0; i < count; ++i)
    WriteLE<int32_t>(stream, FItems.Get(i));
}

// Does not read the tag byte, so the stream must already stand at the count. A zero or negative
// count leaves the list empty.
void TAbstractCodeEntityList::ReadFromStream(rtl::TStream &stream) {
  FItems.Clear();
  int32_t count = ReadLE<int32_t>(stream);
  if (count <= 0)
    return;
  // Every item is four bytes: a count beyond the stream is damage, not a
  // reason to allocate.
  if (int64_t(count) * 4 > stream.Size() - stream.Position())
    throw rtl::EReadError(rtl::msg::ReadError);
  // Put asserts that its position exists, so the count is set before the items are read.
  FItems.SetCount(count);
  for (int32_t i = 0; i < count; ++i)
    FItems.Put(i, ReadLE<int32_t>(stream));
}

// Positions added by SetCount hold 0 until they are filled, and a list with such a position fails
// this check.
bool TAbstractCodeEntityList::IndexesValid(const TIndexCheck &check) const {
  for (int32_t i = 0; i < FItems.Count(); ++i)
    if (FItems.Get(i) == 0 || !check.Refers(FItems.Get(i), TEntityKind::AbstractCodeEntity))
      return false;
  return true;
}

void TAbstractCodeEntityList::ChildIndexes(std::vector<int32_t> &children) const {
  for (int32_t i = 0; i < FItems.Count(); ++i)
    children.push_back(FItems.Get(i));
}

int32_t TAbstractCodeEntityList::GetCount() const { return Items().Count(); }

int32_t EntityListCount(const TAbstractCodeEntityList *list) { return list ? list->GetCount() : 0; }

// Lookups read the items of the object Resolved() returns, while changes go to the FItems of the
// object Writable() returns. A new method should follow the same split rather than use FItems of
// this directly.
const TEntityIndexList &TAbstractCodeEntityList::Items() const {
  return static_cast<const TAbstractCodeEntityList *>(Resolved())->FItems;
}

namespace {
// Here count is the number of permitted positions: Insert passes the item count plus one, so that
// the position just past the last item is accepted.
void CheckPosition(int32_t index, int32_t count) {
  if (index < 0 || index >= count)
    rtl::ListIndexError(index);
}
} // namespace

int32_t TAbstractCodeEntityList::GetItemIndex(int32_t index) const {
  const TEntityIndexList &items = Items();
  CheckPosition(index, items.Count());
  return items.Get(index);
}

TAbstractCodeEntity *TAbstractCodeEntityList::GetItem(int32_t index) const { return SlotEntity(GetItemIndex(index)); }

void TAbstractCodeEntityList::SetItem(int32_t index, const TAbstractCodeEntity *entity) {
  CheckPosition(index, Items().Count());
  // Storing the index that is already there returns before Writable() is called; SetCount treats
  // an unchanged count the same way.
  int32_t item = TAbstractCodeEntity::IndexOf(entity);
  if (Items().Get(index) == item)
    return;
  static_cast<TAbstractCodeEntityList *>(Writable())->FItems.Put(index, item);
}

void TAbstractCodeEntityList::SetCount(int32_t count) {
  if (count < 0)
    rtl::ListIndexError(count);
  if (Items().Count() == count)
    return;
  static_cast<TAbstractCodeEntityList *>(Writable())->FItems.SetCount(count);
}

int32_t TAbstractCodeEntityList::IndexOf(const TAbstractCodeEntity *entity) const {
  return Items().IndexOf(TAbstractCodeEntity::IndexOf(entity));
}

// compare receives map indexes, not list positions. Items it finds equal keep their relative
// order, and compare(a, b) < 0 must be a strict weak ordering, as std::stable_sort demands.
void TAbstractCodeEntityList::Sort(const std::function<int(int32_t, int32_t)> &compare) {
  if (Items().Count() < 2)
    return;
  auto *self = static_cast<TAbstractCodeEntityList *>(Writable());
  std::vector<int32_t> items(size_t(self->FItems.Count()));
  for (size_t i = 0; i < items.size(); ++i)
    items[i] = self->FItems.Get(int32_t(i));
  std::stable_sort(items.begin(), items.end(), [&](int32_t a, int32_t b) { return compare(a, b) < 0; });
  for (size_t i = 0; i < items.size(); ++i)
    self->FItems.Put(int32_t(i), items[i]);
}

void TAbstractCodeEntityList::ReleaseItems(bool andSelf) {
  // A copy: releasing the items must not depend on the list staying put.
  TEntityIndexList items = Items();
  for (int32_t i = items.Count() - 1; i >= 0; --i)
    ReleaseIndex(items.Get(i));
  if (andSelf)
    ReleaseEntity(this);
}

void TAbstractCodeEntityList::Clear() {
  auto *self = static_cast<TAbstractCodeEntityList *>(Resolved());
  if (self->FItems.Count() == 0)
    return;
  static_cast<TAbstractCodeEntityList *>(self->Writable())->FItems.Clear();
}

// TCodeEntityList

int32_t TCodeEntityList::Add(const TAbstractCodeEntity *entity) {
  auto *self = static_cast<TCodeEntityList *>(Writable());
  self->FItems.Add(TAbstractCodeEntity::IndexOf(entity));
  return self->FItems.Count() - 1;
}

void TCodeEntityList::Insert(int32_t index, const TAbstractCodeEntity *entity) {
  CheckPosition(index, Items().Count() + 1);
  auto *self = static_cast<TCodeEntityList *>(Writable());
  int32_t count = self->FItems.Count();
  // The added 0 makes room at the end, then items shift up from the back so none is overwritten
  // before it is moved. Inserting 8 at position 1 of 5, 7, 9 goes through 5, 7, 9, 0 and 5, 7, 7,
  // 9 to 5, 8, 7, 9.
  self->FItems.Add(0);
  for (int32_t i = count; i > index; --i)
    self->FItems.Put(i, self->FItems.Get(i - 1));
  self->FItems.Put(index, TAbstractCodeEntity::IndexOf(entity));
}

void TCodeEntityList::Delete(int32_t index) {
  CheckPosition(index, Items().Count());
  static_cast<TCodeEntityList *>(Writable())->FItems.Delete(index);
}

void TCodeEntityList::Remove(const TAbstractCodeEntity *entity) {
  int32_t at = IndexOf(entity);
  if (at >= 0)
    Delete(at);
}

void TCodeEntityList::AssignFrom(const TAbstractCodeEntityList *other) {
  Clear();
  if (!other)
    return;
  // Held by value, so the loop does not read the other list's storage while this one grows.
  const TEntityIndexList items = other->Items();
  if (items.Count() == 0)
    return;
  auto *self = static_cast<TCodeEntityList *>(Writable());
  for (int32_t i = 0; i < items.Count(); ++i)
    self->FItems.Add(items.Get(i));
}

// TSortedEntityList

void TSortedEntityList::Add(const TSortedEntityItem &item) {
  // upper_bound finds the place behind all equal keys: with keys 3, 5, 5, 9 a new 5 goes to
  // position 3. The search relies on the entries being sorted already.
  auto at = std::upper_bound(FItems.begin(), FItems.end(), item.Key,
                             [](int32_t key, const TSortedEntityItem &e) { return key < e.Key; });
  FItems.insert(at, item);
}

// Has to run after a series of Append calls, since Add and Find both use binary search. Equal keys
// keep the order in which they were appended.
void TSortedEntityList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TSortedEntityItem &a, const TSortedEntityItem &b) { return a.Key < b.Key; });
}

// The order is by Key, not by Index, so the whole vector is scanned and each entry with this map
// index goes.
void TSortedEntityList::RemoveIndex(int32_t mapIndex) {
  std::erase_if(FItems, [&](const TSortedEntityItem &e) { return e.Index == mapIndex; });
}

// Binary search finds the first entry with the name's hash, then the run of equal keys is walked.
// Different names can share a hash, so an entry counts only if its symbol is the same or its text
// matches.
int32_t TSortedEntityList::Find(foundation::TSymbol symbol, std::string_view name) const {
  int32_t key = foundation::SymbolCaseInsensitiveHash(name);
  auto at = std::lower_bound(FItems.begin(), FItems.end(), key,
                             [](const TSortedEntityItem &e, int32_t k) { return e.Key < k; });
  foundation::TSymbolTable *table = foundation::SymbolTable();
  for (; at != FItems.end() && at->Key == key; ++at)
    if (at->NameSymbol == symbol || table->SymbolIs(at->NameSymbol, name))
      return at->Index;
  return 0;
}

// TNamedEntityList

TNamedEntityList::TNamedEntityList(TFromSource, const TNamedEntityList *source)
    : TAbstractCodeEntityList(FromSource, source) {
  // The clone gets its own copy of the name index, so later changes to one list's index leave the
  // other's alone.
  if (source && source->FNameIndex)
    FNameIndex = std::make_unique<TSortedEntityList>(*source->FNameIndex);
}

void TNamedEntityList::BeforeDestroy() { FNameIndex.reset(); }

void TNamedEntityList::WriteToStream(rtl::TStream &stream, bool withTag) const {
  TAbstractCodeEntityList::WriteToStream(stream, withTag);
  // A missing index is written as count 0, which the reader turns back into no index.
  int32_t count = FNameIndex ? FNameIndex->Count() : 0;
  WriteLE<int32_t>(stream, count);
  for (int32_t i = 0; i < count; ++i) {
    const TSortedEntityItem &item = FNameIndex->Item(i);
    WriteLE<int32_t>(stream, item.Key);
    WriteLE<uint32_t>(stream, item.NameSymbol);
    WriteLE<int32_t>(stream, item.Index);
  }
}

void TNamedEntityList::ReadFromStream(rtl::TStream &stream) {
  TAbstractCodeEntityList::ReadFromStream(stream);
  FNameIndex.reset();
  int32_t count = ReadLE<int32_t>(stream);
  if (count <= 0)
    return;
  // An entry takes 12 bytes in the stream: Key, NameSymbol and Index at four bytes each. A change
  // to the entry layout in WriteToStream must change this factor too.
  if (int64_t(count) * 12 > stream.Size() - stream.Position())
    throw rtl::EReadError(rtl::msg::ReadError);
  auto index = std::make_unique<TSortedEntityList>();
  for (int32_t i = 0; i < count; ++i) {
    TSortedEntityItem item;
    item.Key = ReadLE<int32_t>(stream);
    item.NameSymbol = ReadLE<uint32_t>(stream);
    item.Index = ReadLE<int32_t>(stream);
    index->Append(item);
  }
  index->Sort();
  // Set after all entries are read and sorted, so a read that throws leaves no half-filled index
  // behind.
  FNameIndex = std::move(index);
}

bool TNamedEntityList::IndexesValid(const TIndexCheck &check) const {
  if (!TAbstractCodeEntityList::IndexesValid(check))
    return false;
  if (FNameIndex)
    for (int32_t i = 0; i < FNameIndex->Count(); ++i)
      if (FNameIndex->Item(i).Index == 0 ||
          !check.Refers(FNameIndex->Item(i).Index, TEntityKind::AbstractCodeEntity) ||
          !check.HasSymbol(FNameIndex->Item(i).NameSymbol))
        return false;
  return true;
}

void TNamedEntityList::Clear() {
  auto *self = static_cast<TNamedEntityList *>(Resolved());
  // The name index is tested as well, because a list without items can still own one.
  if (self->FItems.Count() == 0 && !self->FNameIndex)
    return;
  self = static_cast<TNamedEntityList *>(self->Writable());
  self->FItems.Clear();
  self->FNameIndex.reset();
}

void TNamedEntityList::Add(const TAbstractCodeEntity *entity, foundation::TSymbol name) {
  auto *self = static_cast<TNamedEntityList *>(Writable());
  int32_t index = TAbstractCodeEntity::IndexOf(entity);
  self->FItems.Add(index);
  if (name == 0)
    return;
  if (!self->FNameIndex)
    self->FNameIndex = std::make_unique<TSortedEntityList>();
  // The key must equal the hash Find computes from the name's text, or the entry cannot be found.
  self->FNameIndex->Add({foundation::SymbolTable()->CaseInsensitiveHash(name), name, index});
}

void TNamedEntityList::Remove(const TAbstractCodeEntity *entity) {
  int32_t index = TAbstractCodeEntity::IndexOf(entity);
  // The search comes before Writable(), so an entity that is not listed causes no change.
  int32_t at = Items().IndexOf(index);
  if (at < 0)
    return;
  auto *self = static_cast<TNamedEntityList *>(Writable());
  self->FItems.Delete(at);
  if (self->FNameIndex)
    self->FNameIndex->RemoveIndex(index);
}

TAbstractCodeEntity *TNamedEntityList::FindBySymbol(foundation::TSymbol symbol) const {
  if (symbol == 0)
    return nullptr;
  const TSortedEntityList *index = NameIndex();
  if (!index)
    return nullptr;
  return SlotEntity(index->Find(symbol, foundation::SymbolTable()->GetName(symbol)));
}

TAbstractCodeEntity *TNamedEntityList::FindByName(std::string_view name) const {
  const TSortedEntityList *index = NameIndex();
  if (!index || name.empty())
    return nullptr;
  // Symbol 0 stands for no known symbol, and Add stores no entry under 0, so the comparison of the
  // text decides.
  return SlotEntity(index->Find(0, name));
}

const TSortedEntityList *TNamedEntityList::NameIndex() const {
  return static_cast<const TNamedEntityList *>(Resolved())->FNameIndex.get();
}

} // namespace bravel::compiler::model
