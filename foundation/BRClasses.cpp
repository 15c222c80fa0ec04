// Root classes, lists, the memory stream, the stream cache, the object
// tracker and the compact pointer list.
#include "foundation/BRClasses.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <sys/stat.h>

#ifdef BRAVEL_TRACK_OBJECTS
#include <cxxabi.h>
#include <map>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#endif

namespace bravel::foundation {

// ---------------------------------------------------------------------------
// Object tracker

#ifdef BRAVEL_TRACK_OBJECTS
namespace {

// A base constructor cannot see the class being built, so an instance is
// recorded with a way to ask its dynamic type, and named when the counts are
// read (every recorded instance is complete by then).
using TTypeOf = const std::type_info &(*)(const void *instance);

// The cast must name the class whose constructor recorded the address, because the pointer
// travelled as void. typeid on a polymorphic object reads its dynamic type, so a subclass recorded
// by TBRObject's constructor is reported under its own name.
template <class T> const std::type_info &TypeOf(const void *instance) {
  return typeid(*static_cast<const T *>(instance));
}

struct TTrackedInstance {
  TTypeOf TypeOf;
  // Points at a key inside Counts. Map nodes do not move and no count is erased, so the pointer
  // stays valid and doubles as the mark that this instance is already counted.
  const std::string *ClassName; // nullptr until the counts are read
};

// Lock guards both containers. A class's number in Counts equals the number of Live entries whose
// ClassName points at it, so naming an instance and raising its count go together, as do lowering
// the count and erasing the entry.
struct TObjectTracker {
  std::mutex Lock;
  std::unordered_map<const void *, TTrackedInstance> Live;
  std::map<std::string, int> Counts;
};

// Made before the first tracked object and never freed, so that objects
// destroyed during program exit can still report.
TObjectTracker &ObjectTracker() {
  static TObjectTracker *tracker = new TObjectTracker;
  return *tracker;
}

std::string Demangle(const char *name) {
  int status = 0;
  char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A name that cannot be demangled is kept as it is. The demangled text comes from malloc, hence
  // the free below, which accepts a null pointer.
  std::string result = status == 0 && plain ? plain : name;
  std::free(plain);
  return result;
}

void TrackCreate(const void *instance, TTypeOf typeOf) {
  TObjectTracker &tracker = ObjectTracker();
  std::lock_guard<std::mutex> guard(tracker.Lock);
  tracker.Live[instance] = {typeOf, nullptr};
}

void TrackDestroy(const void *instance) {
  TObjectTracker &tracker = ObjectTracker();
  std::lock_guard<std::mutex> guard(tracker.Lock);
  auto it = tracker.Live.find(instance);
  if (it == tracker.Live.end())
    return;
  // An instance destroyed before any reading of the counts was not added to them, so there is
  // nothing to take off.
  if (it->second.ClassName)
    --tracker.Counts[*it->second.ClassName];
  tracker.Live.erase(it);
}

} // namespace

std::vector<std::pair<std::string, int>> TrackedObjectCounts() {
  TObjectTracker &tracker = ObjectTracker();
  std::lock_guard<std::mutex> guard(tracker.Lock);
  // Names the instances recorded since the last call. try_emplace leaves an existing count alone,
  // so three new instances of a class that stood at 2 bring it to 5.
  for (auto &[instance, entry] : tracker.Live) {
    if (entry.ClassName)
      continue;
    auto counted = tracker.Counts.try_emplace(Demangle(entry.TypeOf(instance).name()), 0).first;
    ++counted->second;
    entry.ClassName = &counted->first;
  }
  return {tracker.Counts.begin(), tracker.Counts.end()};
}

// Class must be the class whose constructor uses the macro, since TypeOf<Class> casts the recorded
// address back to that type.
#define BRAVEL_TRACK_CREATE(Class) TrackCreate(this, &TypeOf<Class>)
#define BRAVEL_TRACK_DESTROY() TrackDestroy(this)
#else
#define BRAVEL_TRACK_CREATE(Class) ((void)0)
#define BRAVEL_TRACK_DESTROY() ((void)0)
#endif

// ---------------------------------------------------------------------------
// TBRObject, TBRList, TBRStringList

TBRObject::TBRObject() { BRAVEL_TRACK_CREATE(TBRObject); }

TBRObject::~TBRObject() { BRAVEL_TRACK_DESTROY(); }

TBRList::TBRList(int initialCapacity) {
  BRAVEL_TRACK_CREATE(TBRList);
  if (initialCapacity != -1)
    SetCapacity(initialCapacity);
}

TBRList::~TBRList() {
  ReleaseArray();
  BRAVEL_TRACK_DESTROY();
}

TBRStringList::TBRStringList(int initialCapacity) {
  BRAVEL_TRACK_CREATE(TBRStringList);
  if (initialCapacity != -1)
    SetCapacity(initialCapacity);
}

TBRStringList::~TBRStringList() { BRAVEL_TRACK_DESTROY(); }

// ExactFind, not CaseSensitive, picks the comparison.
int TBRStringList::CompareStrings(std::string_view s1, std::string_view s2) const {
  return ExactFind ? rtl::CompareStr(s1, s2) : rtl::CompareText(s1, s2);
}

// ---------------------------------------------------------------------------
// TBRMemoryStream

namespace {

[[noreturn]] void RaiseOutOfMemory() { throw rtl::EStreamError(rtl::msg::MemoryStreamError); }

} // namespace

TBRMemoryStream::TBRMemoryStream(int32_t initialCapacity, int32_t growthStep) {
  BRAVEL_TRACK_CREATE(TBRMemoryStream);
  if (growthStep != -1) {
    // Realloc rounds with the mask growthStep - 1, which works for powers of two alone.
    assert(growthStep > 0 && (growthStep & (growthStep - 1)) == 0 &&
           "the growth step of a memory stream is a power of two");
    FGrowthStep = growthStep;
  }
  if (initialCapacity > 0)
    SetCapacity(initialCapacity);
}

TBRMemoryStream::~TBRMemoryStream() {
  Clear();
  BRAVEL_TRACK_DESTROY();
}

// Works out the block but leaves FMemory and FCapacity to SetCapacity, so an exception thrown here
// leaves the stream as it was. The rounded capacity goes back through the parameter: with a step
// of 8192, a request for 10000 becomes 16384.
void *TBRMemoryStream::Realloc(int32_t &newCapacity) {
  if (newCapacity > 0) {
    // Rounded in 64 bits: a request near the 32-bit limit cannot be had.
    const int64_t rounded = (int64_t(newCapacity) + FGrowthStep - 1) & ~int64_t(FGrowthStep - 1);
    // With a step of 8192 the largest capacity is 2147475456; a request above that rounds to 2^31,
    // which int32_t cannot hold.
    if (rounded > INT32_MAX)
      RaiseOutOfMemory();
    newCapacity = int32_t(rounded);
  }
  // Compared after rounding, so a request that falls within the present step keeps its block
  // without a call to the allocator.
  if (newCapacity == FCapacity)
    return FMemory;
  if (newCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  void *memory = std::realloc(FMemory, size_t(newCapacity));
  if (!memory)
    RaiseOutOfMemory(); // realloc keeps the old block
  return memory;
}

void TBRMemoryStream::SetCapacity(int64_t capacity) {
  assert(capacity >= 0 && "a memory stream's capacity is never negative");
  if (capacity == FCapacity)
    return;
  if (capacity > INT32_MAX)
    RaiseOutOfMemory();
  // Realloc changes this variable to the rounded size, and that is what FCapacity must record.
  // Both fields are set after Realloc has succeeded.
  int32_t rounded = int32_t(capacity);
  FMemory = Realloc(rounded);
  FCapacity = rounded;
}

void TBRMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TBRMemoryStream::SetSize(int64_t newSize) {
  assert(newSize >= 0 && "a memory stream's size is never negative");
  const int32_t oldPosition = FPosition;
  // The capacity follows the size both ways: going from 20000 to 5000 bytes with a step of 8192
  // takes it from 24576 to 8192. Bytes gained by growing are not cleared.
  SetCapacity(newSize);
  FSize = int32_t(newSize);
  if (newSize < oldPosition)
    FPosition = FSize;
}

int32_t TBRMemoryStream::Read(void *buffer, int32_t count) {
  if (FPosition < 0 || count < 0)
    return 0;
  // Neither value is negative here, so the subtraction cannot overflow. It is negative when the
  // position lies past the end: size 30 and position 50 give -20, and nothing is read.
  const int32_t available = FSize - FPosition;
  if (available <= 0)
    return 0;
  const int32_t n = std::min(count, available);
  if (n > 0)
    std::memcpy(buffer, static_cast<const char *>(FMemory) + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int32_t TBRMemoryStream::Write(const void *buffer, int32_t count) {
  if (FPosition < 0 || count < 0)
    return 0;
  // Added in 64 bits, so that a position and count near the 32-bit limit reach SetCapacity as a
  // true sum and are refused there.
  const int64_t end = int64_t(FPosition) + count;
  if (end <= 0)
    return 0;
  if (end > FSize) {
    // Capacity grows before the size and position change, so running out of memory leaves both as
    // they were. With 8192 bytes allocated, writing 10 bytes at 8190 ends at 8200 and raises the
    // capacity to 16384.
    if (end > FCapacity)
      SetCapacity(end);
    FSize = int32_t(end);
  }
  if (count > 0)
    std::memcpy(static_cast<char *>(FMemory) + FPosition, buffer, size_t(count));
  FPosition = int32_t(end);
  return count;
}

int64_t TBRMemoryStream::Seek(int64_t offset, rtl::TSeekOrigin origin) {
  int64_t position = offset;
  switch (origin) {
  case rtl::TSeekOrigin::soBeginning:
    break;
  case rtl::TSeekOrigin::soCurrent:
    position += FPosition;
    break;
  case rtl::TSeekOrigin::soEnd:
    position += FSize;
    break;
  }
  // Where asserts are compiled out, the clamp below keeps the position within range instead. A
  // negative position is accepted; Read and Write then return 0.
  assert(position >= INT32_MIN && position <= INT32_MAX &&
         "a memory stream's position stays within 32 bits");
  FPosition = int32_t(std::clamp<int64_t>(position, INT32_MIN, INT32_MAX));
  return FPosition;
}

void TBRMemoryStream::SaveToStream(rtl::TStream &target) const {
  if (FSize > 0)
    target.WriteBuffer(FMemory, FSize);
}

bool TBRMemoryStream::SameAsFile(const std::string &fileName) const {
  struct stat info {};
  // Settles the cheap cases first: a missing file, something other than a regular file, or a
  // different size needs no reading.
  if (stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != FSize)
    return false;
  try {
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    // Compared in pieces, so that a file that changes meanwhile is still
    // read no further than our own size.
    char chunk[65536];
    int32_t offset = 0;
    while (offset < FSize) {
      const int32_t want = std::min<int32_t>(sizeof chunk, FSize - offset);
      // A short read counts as a difference, which covers a file that shrank after the size check.
      if (file.Read(chunk, want) != want ||
          std::memcmp(chunk, static_cast<const char *>(FMemory) + offset, size_t(want)) != 0)
        return false;
      offset += want;
    }
    char extra;
    // One more byte would mean that the file grew after the size check, so the contents no longer
    // match.
    return file.Read(&extra, 1) == 0;
  } catch (const rtl::Exception &) {
    return false; // unreadable: write it anew, which reports its own failure
  }
}

void TBRMemoryStream::SaveToFile(const std::string &fileName) const {
  if (WriteOnlyIfChanged && SameAsFile(fileName))
    return;
  rtl::WriteFileBytes(fileName, Bytes());
}

void TBRMemoryStream::LoadFromStream(rtl::TStream &source) {
  assert(&source != this && "a memory stream cannot load itself");
  source.SetPosition(0);
  const int64_t size = source.Size();
  // Sizing comes before reading, so that the buffer can take the whole source in one call.
  SetSize(size);
  if (size > 0)
    source.ReadBuffer(FMemory, int32_t(size));
}

void TBRMemoryStream::LoadFromFile(const std::string &fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(file);
}

// ---------------------------------------------------------------------------
// TBRStreamCache

TBRMemoryStream *TBRStreamCache::AcquireStream() { return new TBRMemoryStream(); }

void TBRStreamCache::ReleaseStream(TBRMemoryStream *stream) { delete stream; }

TBRStreamCache &StreamCache() {
  static TBRStreamCache cache;
  return cache;
}

// ---------------------------------------------------------------------------
// TCompactPointerList

void TCompactPointerList::Init() {
  // Overwrites both words without freeing anything, so it is meant for raw memory. A list that may
  // hold an array is emptied with Clear instead.
  FCountWord = 0;
  FSlot = nullptr;
}

void TCompactPointerList::Finalize() { Clear(); }

int TCompactPointerList::Capacity() const {
  if (!HasArray())
    return 1;
  // Can exceed the capacity asked for, as malloc may hand out a larger block. Grow and SetCount
  // use that extra room before allocating again.
  return int(malloc_usable_size(FSlot) / sizeof(void *));
}

void *TCompactPointerList::Get(int index) const {
  if (index < 0 || index >= Count())
    rtl::ListIndexError(index);
  return HasArray() ? Items()[index] : FSlot;
}

void TCompactPointerList::Put(int index, void *item) {
  if (index < 0 || index >= Count())
    rtl::ListIndexError(index);
  if (HasArray())
    Items()[index] = item;
  else
    FSlot = item;
}

// Makes room for one more item. The first array asks for 4 places; after that a full list grows by
// 4 up to a capacity of 8, by 16 up to 64, and by a quarter beyond: 20 asks for 36, 100 for 125.
void TCompactPointerList::Grow() {
  const int capacity = Capacity();
  if (Count() < capacity)
    return;
  if (!HasArray()) {
    SetCapacity(4);
    return;
  }
  const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
  SetCapacity(int(std::min<int64_t>(int64_t(capacity) + delta, CountMask)));
}

int TCompactPointerList::Add(void *item) {
  const int index = Count();
  Insert(index, item);
  return index;
}

void TCompactPointerList::Insert(int index, void *item) {
  const int count = Count();
  if (index < 0 || index > count)
    rtl::ListIndexError(index);
  // Must come before the HasArray test, because adding a second item moves the list from the slot
  // to an array.
  Grow();
  if (HasArray()) {
    void **items = Items();
    std::memmove(items + index + 1, items + index, size_t(count - index) * sizeof(void *));
    items[index] = item;
  } else {
    FSlot = item;
  }
  SetCountBits(count + 1);
}

void TCompactPointerList::Delete(int index) {
  const int count = Count();
  if (index < 0 || index >= count)
    rtl::ListIndexError(index);
  const int newCount = count - 1;
  // The array is kept even when the last item goes. Deleting index 1 of 5 sets the count to 4 and
  // moves the 3 pointers behind it down by one.
  SetCountBits(newCount);
  if (HasArray() && index < newCount) {
    void **items = Items();
    std::memmove(items + index, items + index + 1, size_t(newCount - index) * sizeof(void *));
  }
}

int TCompactPointerList::IndexOf(const void *item) const {
  const int count = Count();
  // Tested before the slot, which still holds the old pointer after Delete has removed the only
  // item.
  if (count == 0)
    return -1;
  if (!HasArray())
    return FSlot == item ? 0 : -1;
  void **items = Items();
  for (int i = 0; i < count; ++i)
    if (items[i] == item)
      return i;
  return -1;
}

// Takes out the first occurrence and returns the index it had, or -1 when the item is not in the
// list.
int TCompactPointerList::Remove(const void *item) {
  const int index = IndexOf(item);
  if (index >= 0)
    Delete(index);
  return index;
}

void TCompactPointerList::Clear() {
  if (HasArray())
    std::free(FSlot);
  FCountWord = 0;
  FSlot = nullptr;
}

void TCompactPointerList::Assign(const TCompactPointerList &other) {
  // Clear below would otherwise free the very items about to be copied.
  if (&other == this)
    return;
  Clear();
  const int count = other.Count();
  if (count == 0)
    return;
  // A single item goes into the slot even if the other list keeps it in an array, so the copy
  // allocates nothing. Get reads either form.
  if (count == 1) {
    FSlot = other.Get(0);
    SetCountBits(1);
    return;
  }
  SetCapacity(count);
  std::memcpy(Items(), other.Items(), size_t(count) * sizeof(void *));
  SetCountBits(count);
}

void TCompactPointerList::SetCapacity(int capacity) {
  if (capacity == 0) {
    if (HasArray())
      std::free(FSlot);
    FSlot = nullptr;
    // Drops the array flag along with the freed block; a flag left set would make the null slot
    // pass for an array.
    FCountWord &= CountMask;
    return;
  }
  // A capacity below the count would leave items outside the array.
  if (capacity < 0 || capacity < Count())
    throw rtl::EListError(rtl::Format(rtl::msg::ListCapacityError, capacity));
  // The new block is obtained before the old one is touched, so a failed allocation leaves the
  // list unchanged.
  void **array = static_cast<void **>(std::malloc(size_t(capacity) * sizeof(void *)));
  if (!array)
    throw std::bad_alloc();
  if (HasArray()) {
    std::memcpy(array, Items(), size_t(Count()) * sizeof(void *));
    std::free(FSlot);
  } else {
    // The only item becomes element 0. For an empty list this copies a value that the count keeps
    // out of reach.
    array[0] = FSlot;
  }
  FSlot = array;
  FCountWord |= ArrayFlag;
}

void TCompactPointerList::SetCount(int count) {
  if (count < 0)
    throw rtl::EListError(rtl::Format(rtl::msg::ListCountError, count));
  // Setting the count to 1 on a list without an array needs no allocation, as the slot is its one
  // place. Lowering the count keeps the array.
  if (Capacity() < count)
    SetCapacity(count);
  SetCountBits(count);
}

void TCompactPointerList::Sort(TCompare compare) {
  // The platform list's quicksort, so that both kinds of list order alike.
  if (HasArray() && Count() > 1)
    rtl::QuickSortPointers(Items(), 0, Count() - 1, compare);
}

} // namespace bravel::foundation
