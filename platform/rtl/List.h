// The platform's list of untyped pointers.
#pragma once

#include <cstdint>

namespace bravel::rtl {

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

using TListSortCompare = int (*)(void *item1, void *item2);

// Growable array of pointers with the classic growth rule (4, 16, then a
// quarter). Index errors raise EListError "List index out of bounds (%d)"
// and leave the list unchanged. One thread at a time.
class TList {
public:
  TList() = default;
  TList(const TList &) = delete;
  TList &operator=(const TList &) = delete;
  virtual ~TList();

  int Add(void *item);
  void Insert(int index, void *item);
  void Delete(int index);
  int Remove(void *item);        // index it had, or -1
  void *Extract(void *item);     // removes without lnDeleted; nullptr when absent
  int IndexOf(const void *item) const;
  void *Get(int index) const;
  void Put(int index, void *item);
  void *operator[](int index) const { return Get(index); }
  void *First() const { return Get(0); }
  void *Last() const { return Get(FCount - 1); }
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Pack();                   // drops nil items
  void Sort(TListSortCompare compare);
  void Assign(const TList &source);
  virtual void Clear();

  int Count() const { return FCount; }
  void SetCount(int count);      // new items are nil
  int Capacity() const { return FCapacity; }
  void SetCapacity(int capacity);
  void **List() const { return FList; }

protected:
  virtual void Grow();
  virtual void Notify(void *item, TListNotification action);
  // Releases the item array without Clear or notifications.
  void ReleaseArray();

private:
  void **FList = nullptr;
  int FCount = 0;
  int FCapacity = 0;
};

[[noreturn]] void ListIndexError(int index);

// The list's quicksort of items[low..high], with the middle item as pivot;
// for other pointer lists that must order their items as TList does. A
// comparison that is no consistent order gives some order, but never reads
// outside the range.
void QuickSortPointers(void **items, int low, int high, TListSortCompare compare);

} // namespace bravel::rtl
