// A list of equal-sized records stored by value in one block: the subscriber
// list of breakpoints.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::debug {

// Raised by the record list with its formatted message.
class ERecordListError : public rtl::Exception {
public:
  using Exception::Exception;
};

// Records are plain bytes: copied in and out, compared byte for byte.
// Owned by its user; one thread at a time (the breakpoint list's is the
// main thread).
class TDbgEventHandlerList {
public:
  // A record size of 0 or less raises "Invalid item size (%d)".
  explicit TDbgEventHandlerList(int32_t recordSize);
  virtual ~TDbgEventHandlerList() = default;
  TDbgEventHandlerList(const TDbgEventHandlerList &) = delete;
  TDbgEventHandlerList &operator=(const TDbgEventHandlerList &) = delete;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  int32_t RecordSize() const { return FRecordSize; }

  // 0 when equal byte for byte, else 2.
  virtual int Compare(const void *a, const void *b) const;
  // The record's address; the index is checked.
  void *Get(int32_t index);
  // Removes the record, moving the later ones down; unchecked.
  void Delete(int32_t index);
  // Copies the record out; the index is checked.
  void Read(int32_t index, void *destination) const;
  void SetCapacity(int32_t capacity);
  // New records are zero-filled; shrinking removes the surplus one by one
  // from the end through RemoveAt.
  void SetCount(int32_t count);
  // Appends a copy; its index.
  int32_t Add(const void *record);
  void Clear();
  // Checked, then Delete.
  virtual void RemoveAt(int32_t index);
  [[noreturn]] void Error(const char *format, int32_t value) const;
  void Grow();
  // The first record Compare calls equal; -1 when none.
  int32_t IndexOf(const void *record) const;
  // Index 0 to Count.
  void Insert(int32_t index, const void *record);
  // IndexOf, then RemoveAt; the index or -1.
  int32_t Remove(const void *record);

private:
  void CheckIndex(int32_t index) const;
  unsigned char *At(int32_t index) { return FBlock.data() + size_t(index) * size_t(FRecordSize); }
  const unsigned char *At(int32_t index) const { return FBlock.data() + size_t(index) * size_t(FRecordSize); }

  int32_t FCapacity = 0;
  int32_t FCount = 0;
  int32_t FRecordSize;
  std::vector<unsigned char> FBlock;
};

} // namespace bravel::debug
