// The record list of breakpoint subscribers.
#include "debug/DbgEventHandlerList.h"

#include "debug/Messages.h"

#include "platform/rtl/Format.h"

#include <cstring>

namespace bravel::debug {

// Keeps records back to back in one byte block, with FCount of its FCapacity slots in use. Add
// goes through Insert, which grows a full block; Remove and a shrinking SetCount go through the
// virtual RemoveAt, so an override sees those removals. Failed checks end in Error, which throws
// before the list is changed.
TDbgEventHandlerList::TDbgEventHandlerList(int32_t recordSize) : FRecordSize(recordSize) {
  if (recordSize <= 0)
    Error(msg::InvalidItemSize, recordSize);
}

// Padding bytes count too, so equal fields alone do not make two records equal.
int TDbgEventHandlerList::Compare(const void *a, const void *b) const {
  return std::memcmp(a, b, size_t(FRecordSize)) == 0 ? 0 : 2;
}

void TDbgEventHandlerList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= FCount)
    Error(msg::ListIndexOutOfBounds, index);
}

void *TDbgEventHandlerList::Get(int32_t index) {
  CheckIndex(index);
  return At(index);
}

void TDbgEventHandlerList::Delete(int32_t index) {
  std::memmove(At(index), At(index + 1), size_t(FCount - index - 1) * size_t(FRecordSize));
  --FCount;
}

void TDbgEventHandlerList::Read(int32_t index, void *destination) const {
  CheckIndex(index);
  std::memcpy(destination, At(index), size_t(FRecordSize));
}

void TDbgEventHandlerList::SetCapacity(int32_t capacity) {
  if (capacity < FCount)
    Error(msg::ListCapacityOutOfBounds, capacity);
  // Resizing can move the block: an address taken from Get must not be kept across it.
  FBlock.resize(size_t(capacity) * size_t(FRecordSize));
  FCapacity = capacity;
}

void TDbgEventHandlerList::SetCount(int32_t count) {
  if (count < 0)
    Error(msg::ListCountOutOfBounds, count);
  if (count > FCapacity)
    SetCapacity(count);
  if (count > FCount) {
    // These slots may still hold bytes of removed records, which Delete leaves behind.
    std::memset(At(FCount), 0, size_t(count - FCount) * size_t(FRecordSize));
    FCount = count;
    return;
  }
  while (FCount > count)
    RemoveAt(FCount - 1);
}

int32_t TDbgEventHandlerList::Add(const void *record) {
  Insert(FCount, record);
  return FCount - 1;
}

void TDbgEventHandlerList::Clear() {
  // The count drops first, as SetCapacity refuses less than FCount. RemoveAt is not called for the
  // dropped records.
  FCount = 0;
  SetCapacity(0);
}

void TDbgEventHandlerList::RemoveAt(int32_t index) {
  CheckIndex(index);
  Delete(index);
}

void TDbgEventHandlerList::Error(const char *format, int32_t value) const {
  throw ERecordListError(rtl::Format(format, value));
}

void TDbgEventHandlerList::Grow() {
  // From empty the capacity goes 4, 8, 12, 28, 44, 60, 76, then 95 (76 + 76 / 4).
  const int32_t delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  SetCapacity(FCapacity + delta);
}

int32_t TDbgEventHandlerList::IndexOf(const void *record) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (Compare(At(i), record) == 0)
      return i;
  return -1;
}

void TDbgEventHandlerList::Insert(int32_t index, const void *record) {
  if (index < 0 || index > FCount)
    Error(msg::ListIndexOutOfBounds, index);
  // The record may lie in this list's own block, which growing moves.
  std::vector<unsigned char> copy(static_cast<const unsigned char *>(record),
                                  static_cast<const unsigned char *>(record) + FRecordSize);
  if (FCount == FCapacity)
    Grow();
  // The ranges overlap, hence memmove; when appending it moves zero bytes.
  std::memmove(At(index + 1), At(index), size_t(FCount - index) * size_t(FRecordSize));
  std::memcpy(At(index), copy.data(), size_t(FRecordSize));
  ++FCount;
}

int32_t TDbgEventHandlerList::Remove(const void *record) {
  const int32_t index = IndexOf(record);
  if (index >= 0)
    RemoveAt(index);
  return index;
}

} // namespace bravel::debug
