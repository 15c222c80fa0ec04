// Root classes of the environment: TBRObject, its list and string list, the
// growable memory stream with its scratch-stream cache, the optional tracker
// of live objects, and the two-word compact pointer list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/List.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace bravel::foundation {

// Root of the environment's own non-visual classes. Adds nothing but the
// virtual destructor through which lists free their objects, and the report
// to the object tracker when it is built in. Any thread, one at a time.
class TBRObject {
public:
  TBRObject();
  TBRObject(const TBRObject &) = delete;
  TBRObject &operator=(const TBRObject &) = delete;
  virtual ~TBRObject();
};

// The environment's list of untyped pointers. Destroying it releases the item
// array in one step: no Clear, no per-item Notify. A subclass that owns its
// items frees them in its own destructor.
class TBRList : public rtl::TList {
public:
  // initialCapacity -1 keeps the platform's default.
  explicit TBRList(int initialCapacity = -1);
  ~TBRList() override;
};

// The environment's string list. Find (the platform list's bisection, which
// sorted insertion and IndexOf use), sorting and IndexOf all go through
// CompareStrings: plain bytes when ExactFind is set, else ASCII letters
// without case (no locale rules), so that a sorted list's order and Find
// agree.
class TBRStringList : public rtl::TStringList {
public:
  // initialCapacity -1 keeps the platform's default.
  explicit TBRStringList(int initialCapacity = -1);
  ~TBRStringList() override;

  int CompareStrings(std::string_view s1, std::string_view s2) const override;

  bool ExactFind = false;
};

// Growable in-memory stream with 32-bit size, position and capacity. The
// capacity is a multiple of GrowthStep (8192 unless given), so small writes
// reallocate once per step. Positions outside 0..Size are allowed: reads
// there give 0 bytes and a write grows the stream (the gap is undefined).
// One thread at a time.
class TBRMemoryStream : public rtl::TStream {
public:
  // initialCapacity -1: no buffer yet; growthStep -1: 8192 (a power of two).
  explicit TBRMemoryStream(int32_t initialCapacity = -1, int32_t growthStep = -1);
  // Releases the buffer through this class's Realloc: a subclass that
  // overrides Realloc calls Clear in its own destructor.
  ~TBRMemoryStream() override;

  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t newSize) override;

  // Capacity 0 (buffer released), Size 0, Position 0.
  void Clear();
  // Rounds capacity up to the growth step and reallocates; Size stays.
  void SetCapacity(int64_t capacity);

  void SaveToStream(rtl::TStream &target) const;
  // With WriteOnlyIfChanged, an existing file holding the same bytes is left
  // alone (contents and time stamps). Otherwise the bytes are written aside,
  // flushed and renamed over the file; EFCreateError when that fails, the
  // old file intact.
  void SaveToFile(const std::string &fileName) const;
  // Loads the whole source from its start; Position stays unless it lay
  // beyond the new size.
  void LoadFromStream(rtl::TStream &source);
  void LoadFromFile(const std::string &fileName);

  void *Memory() const { return FMemory; }
  std::string_view Bytes() const { return {static_cast<const char *>(FMemory), size_t(FSize)}; }
  int32_t Capacity() const { return FCapacity; }
  int32_t GrowthStep() const { return FGrowthStep; }

  bool WriteOnlyIfChanged = false;

protected:
  // The buffer for capacity newCapacity, which it rounds up to the growth
  // step. Out of memory raises EStreamError "Out of memory while expanding
  // memory stream" and keeps the old buffer.
  virtual void *Realloc(int32_t &newCapacity);

private:
  bool SameAsFile(const std::string &fileName) const;

  void *FMemory = nullptr;
  int32_t FSize = 0;
  int32_t FPosition = 0;
  int32_t FCapacity = 0;
  int32_t FGrowthStep = 8192;
};

// Hands out scratch memory streams. Keeps no streams between calls; callers
// pair AcquireStream with ReleaseStream. Any thread.
class TBRStreamCache {
public:
  TBRMemoryStream *AcquireStream();
  void ReleaseStream(TBRMemoryStream *stream);
};

// The process-wide cache, made on first use and freed when the program ends.
TBRStreamCache &StreamCache();

#ifdef BRAVEL_TRACK_OBJECTS
// Live instances of the tracked classes (TBRObject, TBRList, TBRStringList,
// TBRMemoryStream and their subclasses), per class name, sorted by name.
// Instances are named when the counts are read; a class once listed stays
// listed, with 0 when none is left. Any thread.
std::vector<std::pair<std::string, int>> TrackedObjectCounts();
#endif

// A list of pointers in two words that owns no memory while it holds at most
// one item: the count word (bits 0-30 the count, bit 31 set when the items
// live in an allocated array) and the slot (the only item, or the array).
// The array's capacity is the usable size of its malloc block, as glibc's
// malloc_usable_size reports it. Embedded by value; zero-filled memory is an
// empty list. Its owner calls Finalize. Index errors raise EListError
// "List index out of bounds (%d)" and leave the list unchanged.
struct TCompactPointerList {
  using TCompare = rtl::TListSortCompare;

  TCompactPointerList() = default;
  TCompactPointerList(const TCompactPointerList &) = delete;
  TCompactPointerList &operator=(const TCompactPointerList &) = delete;

  void Init();
  void Finalize();

  int Count() const { return int(FCountWord & CountMask); }
  int Capacity() const;
  bool HasArray() const { return (FCountWord & ArrayFlag) != 0; }

  void *Get(int index) const;
  void Put(int index, void *item);
  void *operator[](int index) const { return Get(index); }
  int Add(void *item);
  void Insert(int index, void *item);
  void Delete(int index);
  int IndexOf(const void *item) const;
  int Remove(const void *item);
  void Clear();
  void Assign(const TCompactPointerList &other);
  // 0 releases the array and keeps the count bits: callers set the count
  // next or have none.
  void SetCapacity(int capacity);
  // New elements are not cleared.
  void SetCount(int count);
  void Sort(TCompare compare);

  static constexpr uint32_t ArrayFlag = 0x80000000u;
  static constexpr uint32_t CountMask = 0x7FFFFFFFu;

private:
  void **Items() const { return static_cast<void **>(FSlot); }
  void SetCountBits(int count) { FCountWord = (FCountWord & ArrayFlag) | uint32_t(count); }
  void Grow();

  uint32_t FCountWord = 0;
  void *FSlot = nullptr;
};

} // namespace bravel::foundation
