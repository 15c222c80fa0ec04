// The symbol table: names interned as 32-bit handles with reference counts,
// and its binary image.
#pragma once

#include "foundation/CriticalSection.h"
#include "platform/rtl/Exception.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::rtl {
class TStream;
class TStringList;
} // namespace bravel::rtl

namespace bravel::foundation {

class THashStringList;

// A handle that names no live entry of the table, or a table that is full.
class ESymbolError : public rtl::Exception {
public:
  using Exception::Exception;
};

// A symbol handle:
// - 0 is the empty name;
// - bits 31 and 30 clear: a name of 1 to 3 characters packed inline (bytes 0
//   to 2 the characters, zero beyond the length; bits 24 and 25 the length);
// - HashedSymbolFlag + n: a name of 4 to 64 characters, record n of the hash;
// - LongSymbolFlag + n: a longer name, entry n of the long-name table.
// Handles are stored in images: the layout is fixed.
using TSymbol = uint32_t;
inline constexpr TSymbol HashedSymbolFlag = 0x40000000;
inline constexpr TSymbol LongSymbolFlag = 0x80000000;
inline constexpr TSymbol SymbolKindMask = 0xC0000000;
inline constexpr TSymbol SymbolIndexMask = 0x3FFFFFFF;
inline constexpr size_t MaxHashedSymbolLength = 64;

// The lock of the hashed names: held for a few instructions by every intern
// and release, so it spins briefly and then yields instead of sleeping in
// the kernel. Not re-entrant.
class TSymbolLock {
public:
  void Enter() {
    while (FLocked.exchange(true, std::memory_order_acquire))
      Wait();
  }
  void Leave() { FLocked.store(false, std::memory_order_release); }

private:
  void Wait();
  std::atomic<bool> FLocked{false};
};

// The interned names of 4 to 64 characters: fixed 84-byte records, reused
// through a free chain, in 8192 bucket chains. Names that differ in letter
// case are separate records; the live records of one name ignoring letter
// case share a fold id, so that comparing them ignoring case is comparing two
// numbers. Guarded by its own lock; a live record's name, length, hashes and
// fold id never change, so reading them needs no lock. Fold ids are not in
// the image: loading makes them again.
//
// Records are placed in lanes: the low six bits of a record's index are
// those of its name's case-insensitive hash. Names equal ignoring case hash
// alike, so two handles in different lanes name different names, and most
// comparisons of different names read nothing but the handles. Records are
// added a row at a time, one in each lane; each lane keeps its own free
// chain, which the image joins into one. An image whose live records are
// not in their lanes loads all the same and is compared by fold ids alone.
class TSymbolsHash {
public:
  static constexpr int32_t BucketCount = 8192;
  static constexpr int32_t RecordSize = 84; // in the image
  static constexpr int32_t LaneCount = 64;
  static constexpr uint32_t LaneMask = LaneCount - 1;

  TSymbolsHash();
  ~TSymbolsHash();
  TSymbolsHash(const TSymbolsHash &) = delete;
  TSymbolsHash &operator=(const TSymbolsHash &) = delete;

  // The record index of name (4 to 64 characters), one reference more.
  int32_t Intern(std::string_view name);
  void AddRef(int32_t index);
  // One reference less; the last one frees the record for reuse.
  void Release(int32_t index);

  // Of a record; an index past the records raises ESymbolError.
  std::string_view Name(int32_t index) const;
  int32_t CaseInsensitiveHash(int32_t index) const;

  // Equal names ignoring letter case, of two live records: equal fold ids.
  bool SameName(int32_t a, int32_t b) const { return FoldId(a) == FoldId(b); }
  // Of a live record: the same for every live record whose name is equal
  // ignoring letter case (a to z taken as A to Z), different for any other.
  int32_t FoldId(int32_t index) const {
    if (index < 0 || index >= FCount.load(std::memory_order_acquire))
      RaiseBadIndex(index);
    return FoldIdAt(index);
  }
  // The number of fold ids in use.
  int32_t FoldCount() const;
  // Whether index is a record in use.
  bool IsLive(int32_t index) const;

  int32_t RecordCount() const { return FCount.load(std::memory_order_acquire); }
  // The head of the free chain as the image writes it: the lanes' chains in
  // lane order.
  int32_t FreeHead() const;
  // Whether every live record is in its lane.
  bool LanesHold() const { return FLanesHold; }

  // Of a handle: the bits in which a handle of the same name ignoring
  // letter case cannot differ from it. The kind always; of a short handle
  // the bytes with bits 5 and 7 cleared and the length; of a hashed one the
  // lane while lanes hold.
  uint32_t SameNameMask(TSymbol symbol) const { return FSameNameMasks[symbol >> 30]; }

  // Records, free head and bucket heads as in the image.
  void SaveToStream(rtl::TStream &stream);
  // Reads the image into a new hash; the caller swaps it in when the whole
  // image has been read. Raises rtl::EReadError for a short or damaged image.
  void LoadFromStream(rtl::TStream &stream);
  void Swap(TSymbolsHash &other);

private:
  // The image's 84 bytes first, then what only memory needs.
  struct TRecord {
    int32_t Next;
    int32_t RefCount;
    int32_t Length;
    int32_t Hash;
    int32_t CaseHash;
    char Name[MaxHashedSymbolLength];
    uint32_t FullHash; // the exact hash before masking; the lookup key
  };
  // Records live in segments that never move (segment k holds
  // SegmentBase << k records), so readers of live records need no lock.
  // Beside each segment, packed: the records' case-insensitive hashes, so
  // that comparisons of different names rarely touch a record, and their
  // predecessors in the bucket chains, so that linking and unlinking touch
  // no neighbouring record.
  static constexpr int32_t SegmentBase = 1024;
  static constexpr int SegmentSlots = 21;
  struct TSegment {
    std::unique_ptr<TRecord[]> Records;
    std::unique_ptr<uint16_t[]> CaseHashes;
    std::unique_ptr<int32_t[]> Prevs;    // -1 at the head of a chain
    std::unique_ptr<int32_t[]> FoldIds;  // -1 for a free record
    std::unique_ptr<int32_t[]> FoldNext; // the ring of the records of one fold id
  };
  // Open addressing over (hash << 32 | value + 1), linear probing, at most
  // half full; values are record indexes or fold ids.
  struct TProbeTable {
    std::vector<uint64_t> Slots;
    size_t Used = 0;
    int Bits = 0;
    void Reset(int bits);
    size_t Home(uint32_t hash) const;
    void Insert(uint32_t hash, int32_t value);
    void Remove(uint32_t hash, int32_t value);
    void Grow();
  };
  // A fold id's entry: its folded hash, its live records and one of them,
  // whose name stands for the others. Free entries chain through Sample.
  struct TFold {
    uint32_t Hash;
    int32_t Members;
    int32_t Sample;
  };

  static void Locate(int32_t index, int &segment, int32_t &offset);
  int32_t FoldIdAt(int32_t index) const {
    const int segment = std::bit_width(uint32_t(index) / SegmentBase + 1) - 1;
    return *reinterpret_cast<const int32_t *>(FFoldBases[size_t(segment)] + uintptr_t(index) * 4);
  }
  void AllocateSegment(size_t k);
  [[noreturn]] static void RaiseBadIndex(int32_t index);
  TRecord &Record(int32_t index) const;
  void SetCaseHash(int32_t index, uint16_t caseHash);
  int32_t &Prev(int32_t index);
  int32_t &FoldIdSlot(int32_t index) const;
  int32_t &FoldNext(int32_t index);
  int32_t AppendRecord();
  // A free record of the lane, a new row added when the lane has none.
  int32_t TakeRecord(uint32_t lane);
  void PushFree(int32_t index);
  void SetLanesHold(bool hold);
  void ClearAll();
  // The lookup index, beside the bucket chains, which the image needs but
  // which grow long.
  int32_t IndexFind(uint32_t fullHash, std::string_view name) const; // -1 when absent
  // Gives a new live record its fold id; takes it back at its release.
  void JoinFold(int32_t index, uint32_t foldedHash);
  void LeaveFold(int32_t index);

  mutable TSymbolLock FLock;
  std::array<TSegment, SegmentSlots> FSegments;
  // Of each segment: the address its fold ids would have if the segment
  // began at record 0, so that a record's fold id is one load away.
  std::array<uintptr_t, SegmentSlots> FFoldBases{};
  // Read without the lock by the range checks.
  std::atomic<int32_t> FCount{0};
  int32_t FCapacity = 0;
  std::array<int32_t, LaneCount> FLaneFree{}; // -1 for an empty chain
  bool FLanesHold = true;
  std::array<uint32_t, 4> FSameNameMasks{};
  std::vector<int32_t> FBuckets;
  TProbeTable FIndex;
  // Fold ids: entries, their lookup by folded hash, the free chain's head.
  std::vector<TFold> FFolds;
  TProbeTable FFoldIndex;
  int32_t FFoldFree = -1;
};

// Interns names into handles: one table per open project, made before its
// semantic map and freed after it. Compiler threads and the main thread
// intern and compare at the same time; short names need no lock, hashed and
// long names each have their own, and no operation holds both.
class TSymbolTable {
public:
  // Becomes the table that SymbolTable() answers.
  TSymbolTable();
  ~TSymbolTable();
  TSymbolTable(const TSymbolTable &) = delete;
  TSymbolTable &operator=(const TSymbolTable &) = delete;

  // 0 for the empty name; a short handle needs no table and no reference;
  // hashed and long names get one reference more.
  TSymbol Intern(std::string_view name);
  void AddRef(TSymbol symbol);
  void ReleaseSymbol(TSymbol symbol);
  // A hashed or long handle past the table or of a released entry, and a
  // value that is no handle, raise ESymbolError.
  std::string GetName(TSymbol symbol) const;
  // Whether symbol is 0, a well-formed short name or a live entry: what a
  // reader of stored handles checks before using them.
  bool IsValidSymbol(TSymbol symbol) const;

  // Comparisons ignoring letter case. SymbolIs compares bytes with bits 5
  // and 7 cleared, which for letters, digits and "_" ignores case.
  // SameSymbol compares ids: the handles themselves, short handles with
  // those bits cleared, hashed and long names their fold ids.
  bool SymbolIs(TSymbol symbol, std::string_view name) const;
  bool SameSymbol(TSymbol a, TSymbol b) const {
    const TSymbol differ = a ^ b;
    if (differ == 0)
      return true;
    // Most different names differ in a bit that equal names share, which
    // the handles show without a look at the table.
    if ((differ & FHash->SameNameMask(a)) != 0)
      return false;
    return SameSymbolSlow(a, b);
  }
  int32_t CaseInsensitiveHash(TSymbol symbol) const;
  static bool IsSingleChar(TSymbol symbol, char c) { return symbol == ((1u << 24) | uint8_t(c)); }

  // The image: long names, then the hash's records, free head and buckets.
  void SaveToStream(rtl::TStream &stream);
  // A short or damaged image (a negative long-name count among others)
  // raises rtl::EReadError and leaves the table as it was.
  void LoadFromStream(rtl::TStream &stream);

  TSymbolsHash &Hash() { return *FHash; }

private:
  bool SameSymbolSlow(TSymbol a, TSymbol b) const;
  bool SameLongSymbol(TSymbol a, TSymbol b) const;
  int32_t InternLong(std::string_view name);
  void ReleaseLong(int32_t index);
  int32_t JoinLongFold(std::string_view name);
  void LeaveLongFold(int32_t index);
  std::string LongName(int32_t index) const;
  intptr_t LiveLongCount(int32_t index, TSymbol symbol) const;

  std::unique_ptr<TSymbolsHash> FHash;
  mutable TCriticalSection FLock; // the long-name part
  std::unique_ptr<THashStringList> FLongIndex;
  std::unique_ptr<rtl::TStringList> FLongNames;
  int32_t FFreeHead = -1;
  // Fold ids of the long names, by entry (-1 for a free one): the ids of a
  // case-insensitive list of the names in use, whose counts of live entries
  // are in FLongFoldMembers; free ids are reused.
  std::vector<int32_t> FLongFoldIds;
  std::unique_ptr<THashStringList> FLongFoldIndex;
  std::vector<int32_t> FLongFoldMembers;
  std::vector<int32_t> FLongFoldFree;
};

// The most recently created table that still exists (the open project's).
TSymbolTable *SymbolTable();

// The case-insensitive hash of a name as the table computes it.
int32_t SymbolCaseInsensitiveHash(std::string_view name);

} // namespace bravel::foundation
