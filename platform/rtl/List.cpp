// The platform's list of untyped pointers.
#include "platform/rtl/List.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace bravel::rtl {

namespace {

// Largest item count, so that the array's byte size stays within 31 bits.
constexpr int MaxListSize = 0x7FFFFFFF / 16;

// The text must have exactly one integer directive, which takes the value.
[[noreturn]] void ListError(const char *text, int value) {
  throw EListError(Format(text, value));
}

} // namespace

void ListIndexError(int index) { ListError(msg::ListIndexError, index); }

// Partitions around the pivot, recurses into the left part and loops on the right one. Equal items
// may change their order. With 3 1 2 the pivot is 1: the first pass swaps 3 and 1, leaving 1 3 2
// with i = 1 and j = 0, and the next round orders 3 and 2.
void QuickSortPointers(void **items, int low, int high, TListSortCompare compare) {
  for (;;) {
    int i = low;
    int j = high;
    // The pointer is copied, as the swaps may move the pivot to another slot.
    void *pivot = items[low + (high - low) / 2];
    do {
      // The range tests on i and j keep the scans inside the range even when the comparison is
      // inconsistent.
      while (i < high && compare(items[i], pivot) < 0)
        ++i;
      while (j > low && compare(items[j], pivot) > 0)
        --j;
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j)
      QuickSortPointers(items, low, j, compare);
    low = i;
    if (low >= high)
      break;
  }
}

// Virtual calls from here reach TList's own Clear and Notify only: a subclass
// that must see its items go clears the list in its own destructor.
TList::~TList() { Clear(); }

// Growing comes first, so a failed allocation leaves the list as it was. Nil items are stored
// without a notification.
int TList::Add(void *item) {
  int result = FCount;
  if (result == FCapacity)
    Grow();
  FList[result] = item;
  ++FCount;
  if (item)
    Notify(item, TListNotification::lnAdded);
  return result;
}

void TList::Insert(int index, void *item) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > FCount)
    ListIndexError(index);
  if (FCount == FCapacity)
    Grow();
  if (index < FCount)
    std::memmove(FList + index + 1, FList + index, size_t(FCount - index) * sizeof(void *));
  FList[index] = item;
  ++FCount;
  if (item)
    Notify(item, TListNotification::lnAdded);
}

// The gap is closed before Notify runs, so an override sees the list without the item.
void TList::Delete(int index) {
  if (index < 0 || index >= FCount)
    ListIndexError(index);
  void *item = FList[index];
  --FCount;
  if (index < FCount)
    std::memmove(FList + index, FList + index + 1, size_t(FCount - index) * sizeof(void *));
  if (item)
    Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void *item) {
  int index = IndexOf(item);
  if (index >= 0)
    Delete(index);
  return index;
}

void *TList::Extract(void *item) {
  int index = IndexOf(item);
  if (index < 0)
    return nullptr;
  // A nil slot makes Delete send no lnDeleted.
  FList[index] = nullptr;
  // The slot goes first, so the lnExtracted notification also finds the item gone.
  Delete(index);
  Notify(item, TListNotification::lnExtracted);
  return item;
}

int TList::IndexOf(const void *item) const {
  for (int i = 0; i < FCount; ++i)
    if (FList[i] == item)
      return i;
  return -1;
}

void *TList::Get(int index) const {
  if (index < 0 || index >= FCount)
    ListIndexError(index);
  return FList[index];
}

// The new item is in its slot before the old one is reported deleted. Putting the same pointer
// again notifies nothing.
void TList::Put(int index, void *item) {
  if (index < 0 || index >= FCount)
    ListIndexError(index);
  void *old = FList[index];
  if (item == old)
    return;
  FList[index] = item;
  if (old)
    Notify(old, TListNotification::lnDeleted);
  if (item)
    Notify(item, TListNotification::lnAdded);
}

void TList::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= FCount)
    ListIndexError(index1);
  if (index2 < 0 || index2 >= FCount)
    ListIndexError(index2);
  std::swap(FList[index1], FList[index2]);
}

// The new index is the item's final position: moving 0 to 2 in A B C D gives B C A D. Nothing is
// notified, as no item enters or leaves.
void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex)
    return;
  if (curIndex < 0 || curIndex >= FCount)
    ListIndexError(curIndex);
  if (newIndex < 0 || newIndex >= FCount)
    ListIndexError(newIndex);
  void *item = FList[curIndex];
  if (curIndex < newIndex)
    std::memmove(FList + curIndex, FList + curIndex + 1,
                 size_t(newIndex - curIndex) * sizeof(void *));
  else
    std::memmove(FList + newIndex + 1, FList + newIndex,
                 size_t(curIndex - newIndex) * sizeof(void *));
  FList[newIndex] = item;
}

// Keeps the order of the remaining items and leaves the capacity alone.
void TList::Pack() {
  int packed = 0;
  for (int i = 0; i < FCount; ++i)
    if (FList[i])
      FList[packed++] = FList[i];
  FCount = packed;
}

void TList::Sort(TListSortCompare compare) {
  // The comparison receives the stored pointers themselves, not the addresses of their slots as
  // with qsort.
  if (FCount > 1)
    QuickSortPointers(FList, 0, FCount - 1, compare);
}

void TList::Assign(const TList &source) {
  // Without this test, Clear would empty the source before it is copied.
  if (&source == this)
    return;
  Clear();
  // Reserved once, so the Add calls below need not grow the array.
  SetCapacity(source.FCapacity);
  for (int i = 0; i < source.FCount; ++i)
    Add(source.FList[i]);
}

void TList::Clear() {
  // The count must drop first, because SetCapacity refuses a capacity below it.
  SetCount(0);
  SetCapacity(0);
}

void TList::SetCount(int count) {
  if (count < 0 || count > MaxListSize)
    ListError(msg::ListCountError, count);
  if (count > FCapacity)
    SetCapacity(count);
  if (count > FCount) {
    // Fresh slots from realloc hold arbitrary bytes and must be made nil.
    std::memset(FList + FCount, 0, size_t(count - FCount) * sizeof(void *));
    FCount = count;
    return;
  }
  // Deleted from the end one by one, so that each item is notified.
  while (FCount > count)
    Delete(FCount - 1);
}

void TList::SetCapacity(int capacity) {
  if (capacity < FCount || capacity > MaxListSize)
    ListError(msg::ListCapacityError, capacity);
  if (capacity == FCapacity)
    return;
  if (capacity == 0) {
    ReleaseArray();
    return;
  }
  void *list = std::realloc(FList, size_t(capacity) * sizeof(void *));
  if (!list)
    throw std::bad_alloc();
  // Stored only after the test: when realloc fails, the old array is still valid and owned by the
  // list.
  FList = static_cast<void **>(list);
  FCapacity = capacity;
}

void TList::Grow() {
  // From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95.
  int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  SetCapacity(FCapacity + delta);
}

// Does nothing here; subclasses override it to react to items coming and going.
void TList::Notify(void *, TListNotification) {}

void TList::ReleaseArray() {
  std::free(FList);
  // All three fields are reset, so that a later Clear, as in the destructor, finds an empty list.
  FList = nullptr;
  FCount = 0;
  FCapacity = 0;
}

} // namespace bravel::rtl
