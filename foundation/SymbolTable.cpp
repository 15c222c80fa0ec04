// The symbol table: names interned as 32-bit handles with reference counts.
#include "foundation/SymbolTable.h"

#include "foundation/HashStringList.h"
#include "foundation/Messages.h"
#include "foundation/StreamHelpers.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <thread>

namespace bravel::foundation {

namespace {

// The sections here are held for a few instructions and entered directly,
// never through EnterLock.
template <class TSection> class TSectionGuard {
public:
  // The destructor leaves the section, so it is also given back when a guarded call throws, as
  // BadSymbol does.
  explicit TSectionGuard(TSection &section) : FSection(section) { FSection.Enter(); }
  ~TSectionGuard() { FSection.Leave(); }
  TSectionGuard(const TSectionGuard &) = delete;
  TSectionGuard &operator=(const TSectionGuard &) = delete;

private:
  TSection &FSection;
};

// Exact finds a name in its own spelling and picks its bucket. Folded is the same for all
// spellings that differ only in the case of a to z, and picks the lane and the fold.
struct THashes {
  uint32_t Exact;
  uint32_t Folded; // letters a to z taken as A to Z
};

// Both start at 5381 and take hash * 33 + byte; stored images depend on it.
inline uint32_t ExactHash(std::string_view name) {
  // "ab" gives 5381 * 33 + 97 = 177670, then 177670 * 33 + 98 = 5863208; longer names wrap at 32
  // bits. The bytes are taken as unsigned so that those above 127 add the same value on every
  // platform.
  uint32_t exact = 5381;
  for (const unsigned char c : name)
    exact = exact * 33 + c;
  return exact;
}

inline uint32_t FoldedHash(std::string_view name) {
  uint32_t folded = 5381;
  // One comparison tests both ends of the range, because a byte below 'a' wraps to a large number:
  // 'b' (98) becomes 66, while '_' (95) stays.
  for (const unsigned char c : name)
    folded = folded * 33 + (unsigned(c - 'a') < 26u ? c - 32u : c);
  return folded;
}

// Gives both hashes in one pass. The results must stay equal to those of ExactHash and FoldedHash,
// since Intern uses the single ones and LoadFromStream checks stored records with these.
inline THashes HashName(std::string_view name) {
  uint32_t exact = 5381;
  uint32_t folded = 5381;
  for (const unsigned char c : name) {
    exact = exact * 33 + c;
    folded = folded * 33 + (unsigned(c - 'a') < 26u ? c - 32u : c);
  }
  return {exact, folded};
}

// Keeps the low 13 bits of a hash, which gives bucket numbers 0 to 8191.
constexpr uint32_t BucketMask = 0x1FFF;
// Applies 0x5F to four bytes at once: 'a' (0x61) and 'A' (0x41) both give 0x41. This is looser
// than FoldedEqual, as '[' (0x5B) and '{' (0x7B) also fall together.
constexpr uint32_t CaseMask = 0x5F5F5F5F;

// Equal when every byte pair is equal with bits 5 and 7 cleared.
inline bool MaskedEqual(const char *a, const char *b, size_t length) {
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    // Copied with memcpy because the texts need not be aligned; an equality test does not depend
    // on the byte order.
    uint32_t x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if ((x & CaseMask) != (y & CaseMask))
      return false;
  }
  for (; i < length; ++i)
    if ((uint8_t(a[i]) & 0x5F) != (uint8_t(b[i]) & 0x5F))
      return false;
  return true;
}

// Equal when every byte pair is equal with letters a to z taken as A to Z.
inline bool FoldedEqual(const char *a, const char *b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const auto x = uint8_t(a[i]);
    const auto y = uint8_t(b[i]);
    if (x != y && (unsigned(x - 'a') < 26u ? x - 32u : x) != (unsigned(y - 'a') < 26u ? y - 32u : y))
      return false;
  }
  return true;
}

// Exact comparison of short texts without a library call.
inline bool EqualBytes(const char *a, const char *b, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y)
      return false;
  }
  for (; i < length; ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

// The length alone decides the kind: up to 3 bytes live in the handle itself, up to
// MaxHashedSymbolLength in TSymbolsHash, longer ones in the long-name list. Names whose lengths
// give different kinds can therefore be told apart by the handle's kind bits.
inline TSymbol KindOfLength(size_t length) {
  if (length <= 3)
    return 0;
  return length <= MaxHashedSymbolLength ? HashedSymbolFlag : LongSymbolFlag;
}

// The length goes into the top byte and the characters upward from the lowest: "Ab" gives
// 0x02006241. Takes at most 3 bytes; a longer name would run into the length.
inline uint32_t PackShort(std::string_view name) {
  uint32_t packed = uint32_t(name.size()) << 24;
  for (size_t i = 0; i < name.size(); ++i)
    packed |= uint32_t(uint8_t(name[i])) << (8 * i);
  return packed;
}

[[noreturn]] void Damaged() { throw rtl::EReadError(msg::SymbolImageDamaged); }
[[noreturn]] void BadSymbol(uint32_t symbol) { throw ESymbolError(rtl::Format(msg::SymbolOutOfRange, symbol)); }

// The table built last. Its constructor sets this and its destructor clears it.
std::atomic<TSymbolTable *> GCurrentTable{nullptr};

} // namespace

// ---------------------------------------------------------------------------
// TSymbolsHash

// The image is the records' first 84 bytes as laid out in memory.
static_assert(std::endian::native == std::endian::little, "the symbol image is written little-endian");

TSymbolsHash::TSymbolsHash() {
  static_assert(offsetof(TRecord, FullHash) == RecordSize, "a record's image fields come first");
  ClearAll();
}

TSymbolsHash::~TSymbolsHash() = default;

// Takes no lock. It serves the constructor and LoadFromStream, which TSymbolTable runs on a local
// object.
void TSymbolsHash::ClearAll() {
  for (auto &segment : FSegments)
    segment = {};
  FFoldBases = {};
  FCount = 0;
  FCapacity = 0;
  FLaneFree.fill(-1);
  SetLanesHold(true);
  // Chains end in -1 because 0 is a valid record index.
  FBuckets.assign(BucketCount, -1);
  FIndex.Reset(12);
  FFolds.clear();
  FFoldIndex.Reset(12);
  FFoldFree = -1;
}

// Segment k holds SegmentBase << k records and starts at (2^k - 1) * SegmentBase. Index 5 *
// SegmentBase + 7 gives t = 6, segment 2 and offset 2 * SegmentBase + 7. Growing adds segments and
// moves no record, so references and name views survive it.
void TSymbolsHash::Locate(int32_t index, int &segment, int32_t &offset) {
  const uint32_t t = (uint32_t(index) / SegmentBase) + 1;
  segment = std::bit_width(t) - 1;
  offset = index - int32_t((1u << segment) - 1) * SegmentBase;
}

TSymbolsHash::TRecord &TSymbolsHash::Record(int32_t index) const {
  // The acquire pairs with the release in AppendRecord: a thread that sees the count also sees the
  // segment behind it. Name relies on this, as it reads without the lock.
  if (index < 0 || index >= FCount.load(std::memory_order_acquire))
    BadSymbol(HashedSymbolFlag | uint32_t(index));
  int segment;
  int32_t offset;
  Locate(index, segment, offset);
  return FSegments[size_t(segment)].Records[size_t(offset)];
}

void TSymbolsHash::AllocateSegment(size_t k) {
  const int32_t size = SegmentBase << k;
  // Left uninitialised but for the fold ids, which say a record is free:
  // every record is filled before it is read.
  FSegments[k].Records.reset(new TRecord[size_t(size)]);
  FSegments[k].CaseHashes.reset(new uint16_t[size_t(size)]);
  FSegments[k].Prevs.reset(new int32_t[size_t(size)]);
  FSegments[k].FoldIds.reset(new int32_t[size_t(size)]);
  std::fill_n(FSegments[k].FoldIds.get(), size, -1);
  // The address is shifted back by the segment's first index, so that base + index * 4 reaches a
  // fold id without working out the offset. It is kept as an integer because it may point outside
  // the array.
  FFoldBases[k] = reinterpret_cast<uintptr_t>(FSegments[k].FoldIds.get()) - uintptr_t((1u << k) - 1) * SegmentBase * 4;
  FSegments[k].FoldNext.reset(new int32_t[size_t(size)]);
  FCapacity += size;
}

// Lanes hold while every live record sits at an index whose low bits equal those of its folded
// hash. Spellings of one name then agree in these bits, so the mask for hashed handles may include
// them; otherwise only the kind bits may be compared.
void TSymbolsHash::SetLanesHold(bool hold) {
  FLanesHold = hold;
  // By kind: short, hashed, long, no handle.
  FSameNameMasks = {SymbolKindMask | 0x5F5F5F5F, SymbolKindMask | (hold ? LaneMask : 0), SymbolKindMask,
                    SymbolKindMask};
}

// Hands out a free record whose index lies in the given lane. When the lane has none, a whole row
// is appended: consecutive indexes pass through each lane once, wherever the row begins, so the
// wanted lane is filled too.
int32_t TSymbolsHash::TakeRecord(uint32_t lane) {
  if (FLaneFree[lane] < 0) {
    // A row: one record in every lane, free and zero, so that the image
    // holds no stray bytes.
    for (int32_t i = 0; i < LaneCount; ++i) {
      const int32_t index = AppendRecord();
      TRecord &record = Record(index);
      std::memset(&record, 0, sizeof record);
      SetCaseHash(index, 0);
      Prev(index) = -1;
      PushFree(index);
    }
  }
  const int32_t index = FLaneFree[lane];
  FLaneFree[lane] = Record(index).Next;
  return index;
}

// The index itself names the lane, so a record returns to the only lane it can serve. A free
// record uses Next as its chain link, and the one freed last is taken first.
void TSymbolsHash::PushFree(int32_t index) {
  int32_t &head = FLaneFree[uint32_t(index) & LaneMask];
  Record(index).Next = head;
  head = index;
}

int32_t TSymbolsHash::FreeHead() const {
  TSectionGuard guard(FLock);
  for (const int32_t head : FLaneFree)
    if (head >= 0)
      return head;
  return -1;
}

int32_t TSymbolsHash::AppendRecord() {
  if (FCount == FCapacity) {
    size_t k = 0;
    // Segments are allocated in order, so the first one without records is the next to make.
    while (k < FSegments.size() && FSegments[k].Records)
      ++k;
    if (k >= FSegments.size())
      throw ESymbolError(msg::SymbolTableFull);
    AllocateSegment(k);
  }
  const int32_t index = FCount.load(std::memory_order_relaxed);
  if (uint32_t(index) > SymbolIndexMask)
    throw ESymbolError(msg::SymbolTableFull);
  // Published after the segment is in place, for readers without the lock. The record is still
  // unfilled at this moment; Intern gives out its index only when it is complete.
  FCount.store(index + 1, std::memory_order_release);
  return index;
}

// The table has 2^bits slots, and a slot of 0 is empty. Values are stored plus 1, so that no entry
// can look empty.
void TSymbolsHash::TProbeTable::Reset(int bits) {
  Bits = bits;
  Slots.assign(size_t(1) << Bits, 0);
  Used = 0;
}

// Takes the top bits of the product, into which all bits of the hash have been mixed.
size_t TSymbolsHash::TProbeTable::Home(uint32_t hash) const {
  return size_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> (64 - Bits));
}

void TSymbolsHash::TProbeTable::Insert(uint32_t hash, int32_t value) {
  // At most half the slots are used, which ends every probe at an empty slot: 4096 slots take 2048
  // entries and the next one doubles them. Equal entries are not looked for, so callers must
  // search first.
  if ((Used + 1) * 2 > Slots.size())
    Grow();
  const size_t mask = Slots.size() - 1;
  size_t slot = Home(hash);
  while (Slots[slot] != 0)
    slot = (slot + 1) & mask;
  Slots[slot] = uint64_t(hash) << 32 | uint32_t(value + 1);
  ++Used;
}

// The entry must be present with exactly this hash and value, otherwise the search has nothing to
// stop at.
void TSymbolsHash::TProbeTable::Remove(uint32_t hash, int32_t value) {
  const size_t mask = Slots.size() - 1;
  const uint64_t entry = uint64_t(hash) << 32 | uint32_t(value + 1);
  size_t hole = Home(hash);
  while (Slots[hole] != entry) {
    assert(Slots[hole] != 0 && "entry missing from a probe table");
    hole = (hole + 1) & mask;
  }
  // Backward shift: entries after the hole whose home is not between the
  // hole and themselves move into it.
  for (size_t j = (hole + 1) & mask; Slots[j] != 0; j = (j + 1) & mask) {
    const size_t home = Home(uint32_t(Slots[j] >> 32));
    // The two cases handle wrapping. In 8 slots with the hole at 6, an entry at 7 with home 5
    // moves back, while one with home 7 stays. With the hole at 7, an entry at 0 stays if its home
    // is 0 and moves if it is 6. Without the shift, a search would stop at the hole and miss later
    // entries.
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!stays) {
      Slots[hole] = Slots[j];
      hole = j;
    }
  }
  Slots[hole] = 0;
  --Used;
}

// Entries are placed again from their stored hash, so no name is read, and Used does not change.
void TSymbolsHash::TProbeTable::Grow() {
  std::vector<uint64_t> old(size_t(1) << (Bits + 1), 0);
  old.swap(Slots);
  ++Bits;
  const size_t mask = Slots.size() - 1;
  for (const uint64_t entry : old) {
    if (entry == 0)
      continue;
    size_t slot = Home(uint32_t(entry >> 32));
    while (Slots[slot] != 0)
      slot = (slot + 1) & mask;
    Slots[slot] = entry;
  }
}

// Returns the live record with exactly this spelling, or -1. The hash in the upper half of the
// slot rules out most entries before a record is touched. The caller must hold the lock or own the
// table alone.
int32_t TSymbolsHash::IndexFind(uint32_t fullHash, std::string_view name) const {
  const uint64_t key = uint64_t(fullHash) << 32;
  const size_t mask = FIndex.Slots.size() - 1;
  for (size_t slot = FIndex.Home(fullHash); FIndex.Slots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t entry = FIndex.Slots[slot];
    if ((entry & 0xFFFFFFFF00000000ull) != key)
      continue;
    const int32_t index = int32_t(uint32_t(entry) - 1);
    const TRecord &record = Record(index);
    if (size_t(record.Length) == name.size() && EqualBytes(record.Name, name.data(), name.size()))
      return index;
  }
  return -1;
}

int32_t TSymbolsHash::Intern(std::string_view name) {
  assert(name.size() >= 4 && name.size() <= MaxHashedSymbolLength);
  // Computed before the lock is taken, as it depends on the name alone. The folded hash waits
  // until the name proves to be new, so a repeated name does not pay for it.
  const uint32_t exact = ExactHash(name);
  TSectionGuard guard(FLock);
  if (const int32_t found = IndexFind(exact, name); found >= 0) {
    ++Record(found).RefCount;
    return found;
  }
  const THashes hashes{exact, FoldedHash(name)};
  // The lane comes from the folded hash, which keeps the rule stated at SetLanesHold.
  const int32_t index = TakeRecord(hashes.Folded & LaneMask);
  TRecord &record = Record(index);
  record.RefCount = 1;
  record.Length = int32_t(name.size());
  record.Hash = int32_t(hashes.Exact & BucketMask);
  record.CaseHash = int32_t(hashes.Folded & BucketMask);
  SetCaseHash(index, uint16_t(record.CaseHash));
  record.FullHash = hashes.Exact;
  // Bytes beyond the length are zero so that images are deterministic.
  std::memset(record.Name, 0, sizeof record.Name);
  std::memcpy(record.Name, name.data(), name.size());
  // The new record becomes the head of its bucket's chain. Prev lives outside the record and is
  // not part of the image; it lets Release unlink without walking the chain.
  Prev(index) = -1;
  record.Next = FBuckets[size_t(record.Hash)];
  if (record.Next >= 0)
    Prev(record.Next) = index;
  FBuckets[size_t(record.Hash)] = index;
  FIndex.Insert(hashes.Exact, index);
  // Must come after the name and length are filled in, because JoinFold reads them back through
  // Name.
  JoinFold(index, hashes.Folded);
  return index;
}

// A fold groups the live names that differ only in the case of a to z, such as "Name" and "NAME";
// two records are the same name ignoring case when their fold ids are equal. The members form a
// ring through FoldNext, and one of them, the sample, stands for all in comparisons.
void TSymbolsHash::JoinFold(int32_t index, uint32_t foldedHash) {
  const std::string_view name = Name(index);
  const uint64_t key = uint64_t(foldedHash) << 32;
  const size_t mask = FFoldIndex.Slots.size() - 1;
  for (size_t slot = FFoldIndex.Home(foldedHash); FFoldIndex.Slots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t entry = FFoldIndex.Slots[slot];
    if ((entry & 0xFFFFFFFF00000000ull) != key)
      continue;
    const int32_t fold = int32_t(uint32_t(entry) - 1);
    TFold &f = FFolds[size_t(fold)];
    const std::string_view sample = Name(f.Sample);
    if (sample.size() != name.size() || !FoldedEqual(sample.data(), name.data(), name.size()))
      continue;
    // Put right after the sample: sample -> x becomes sample -> index -> x.
    FoldNext(index) = FoldNext(f.Sample);
    FoldNext(f.Sample) = index;
    ++f.Members;
    FoldIdSlot(index) = fold;
    return;
  }
  int32_t fold;
  if (FFoldFree >= 0) {
    fold = FFoldFree;
    // A free fold keeps the number of the next free one in Sample, so it must be read before the
    // entry is overwritten.
    FFoldFree = FFolds[size_t(fold)].Sample;
    FFolds[size_t(fold)] = {foldedHash, 1, index};
  } else {
    fold = int32_t(FFolds.size());
    FFolds.push_back({foldedHash, 1, index});
  }
  FFoldIndex.Insert(foldedHash, fold);
  FoldNext(index) = index;
  FoldIdSlot(index) = fold;
}

void TSymbolsHash::LeaveFold(int32_t index) {
  const int32_t fold = FoldIdSlot(index);
  TFold &f = FFolds[size_t(fold)];
  // -1 marks the record as free, the value it also has in a new segment.
  FoldIdSlot(index) = -1;
  if (--f.Members == 0) {
    FFoldIndex.Remove(f.Hash, fold);
    f.Sample = FFoldFree;
    FFoldFree = fold;
    return;
  }
  // The ring has one direction, so the member before this one is found by going round; the cost
  // grows with the number of live spellings.
  int32_t before = index;
  while (FoldNext(before) != index)
    before = FoldNext(before);
  FoldNext(before) = FoldNext(index);
  // The sample must stay a live member, since this record's name will be overwritten when it is
  // taken again.
  if (f.Sample == index)
    f.Sample = FoldNext(index);
}

void TSymbolsHash::AddRef(int32_t index) {
  TSectionGuard guard(FLock);
  TRecord &record = Record(index);
  // A free record cannot be brought back by counting up: it already stands in a free chain and is
  // no longer in the index.
  if (record.RefCount <= 0)
    BadSymbol(HashedSymbolFlag | uint32_t(index));
  ++record.RefCount;
}

// Drops one reference; the last one takes the record out of its bucket, the exact index and its
// fold, and hands it to its lane for reuse. A handle kept beyond that may later name something
// else.
void TSymbolsHash::Release(int32_t index) {
  TSectionGuard guard(FLock);
  TRecord &record = Record(index);
  if (record.RefCount <= 0)
    BadSymbol(HashedSymbolFlag | uint32_t(index));
  if (--record.RefCount > 0)
    return;
  const int32_t prev = Prev(index);
  if (prev >= 0)
    Record(prev).Next = record.Next;
  else
    FBuckets[size_t(record.Hash)] = record.Next;
  if (record.Next >= 0)
    Prev(record.Next) = prev;
  FIndex.Remove(record.FullHash, index);
  LeaveFold(index);
  Prev(index) = -1;
  // Comes last because it overwrites Next, which the unlinking above still needs.
  PushFree(index);
}

// Takes no lock and checks only the range. The view points into the record, so it is good only
// while the caller holds a reference.
std::string_view TSymbolsHash::Name(int32_t index) const {
  const TRecord &record = Record(index);
  return {record.Name, size_t(record.Length)};
}

bool TSymbolsHash::IsLive(int32_t index) const {
  TSectionGuard guard(FLock);
  // The range is tested here because Record would throw, and this call has to answer false
  // instead.
  return index >= 0 && index < FCount.load(std::memory_order_relaxed) && Record(index).RefCount > 0;
}

int32_t TSymbolsHash::CaseInsensitiveHash(int32_t index) const {
  Record(index); // the range check
  int segment;
  int32_t offset;
  Locate(index, segment, offset);
  return FSegments[size_t(segment)].CaseHashes[size_t(offset)];
}

// This accessor and the ones for fold ids, fold links and case hashes do not check the index;
// callers pass one that is already known to be in range.
int32_t &TSymbolsHash::Prev(int32_t index) {
  int segment;
  int32_t offset;
  Locate(index, segment, offset);
  return FSegments[size_t(segment)].Prevs[size_t(offset)];
}

int32_t &TSymbolsHash::FoldIdSlot(int32_t index) const {
  int segment;
  int32_t offset;
  Locate(index, segment, offset);
  return FSegments[size_t(segment)].FoldIds[size_t(offset)];
}

int32_t &TSymbolsHash::FoldNext(int32_t index) {
  int segment;
  int32_t offset;
  Locate(index, segment, offset);
  return FSegments[size_t(segment)].FoldNext[size_t(offset)];
}

void TSymbolsHash::RaiseBadIndex(int32_t index) { BadSymbol(HashedSymbolFlag | uint32_t(index)); }

int32_t TSymbolsHash::FoldCount() const {
  TSectionGuard guard(FLock);
  // FFolds also contains freed entries, so the live folds are counted by the index.
  return int32_t(FFoldIndex.Used);
}

void TSymbolsHash::SetCaseHash(int32_t index, uint16_t caseHash) {
  int segment;
  int32_t offset;
  Locate(index, segment, offset);
  FSegments[size_t(segment)].CaseHashes[size_t(offset)] = caseHash;
}

// Returns when the lock was seen free but does not take it, so the caller has to try again. It
// spins 100 rounds for a short hold, then yields so that a preempted holder can run.
void TSymbolLock::Wait() {
  for (int spins = 0; FLocked.load(std::memory_order_relaxed); ++spins) {
    if (spins < 100)
      __builtin_ia32_pause();
    else
      std::this_thread::yield();
  }
}

// Writes the record count, the records, the head of the free chain and the buckets. Fold ids, full
// hashes and back links are left out, as LoadFromStream works them out again.
void TSymbolsHash::SaveToStream(rtl::TStream &stream) {
  TSectionGuard guard(FLock);
  // One free chain: each lane's chain, its last record leading on to the
  // next lane's first.
  int32_t freeHead = -1;
  std::vector<std::pair<int32_t, int32_t>> joins; // last record of a chain, the next chain's head
  int32_t last = -1;
  for (const int32_t head : FLaneFree) {
    if (head < 0)
      continue;
    if (last < 0)
      freeHead = head;
    else
      joins.emplace_back(last, head);
    // If one lane's chain is 8 -> 0 and the next is 9 -> 1, the head is 8 and the join (0, 9)
    // makes the written chain 8 -> 0 -> 9 -> 1.
    for (last = head; Record(last).Next >= 0;)
      last = Record(last).Next;
  }
  // Sorted by record, so that one pass over the chunks meets each join in turn.
  std::sort(joins.begin(), joins.end());
  WriteInt32ToStream(stream, FCount);
  constexpr int32_t PerChunk = 1024;
  std::vector<char> chunk(size_t(PerChunk) * RecordSize);
  auto join = joins.begin();
  for (int32_t first = 0; first < FCount; first += PerChunk) {
    const int32_t n = std::min(PerChunk, FCount - first);
    for (int32_t i = 0; i < n; ++i)
      std::memcpy(chunk.data() + size_t(i) * RecordSize, &Record(first + i), RecordSize);
    // Patches the copy in the chunk only; the table's own chains stay separate by lane.
    for (; join != joins.end() && join->first < first + n; ++join) // Next is the record's first field
      std::memcpy(chunk.data() + size_t(join->first - first) * RecordSize, &join->second, 4);
    stream.WriteBuffer(chunk.data(), n * RecordSize);
  }
  WriteInt32ToStream(stream, freeHead);
  stream.WriteBuffer(FBuckets.data(), BucketCount * 4);
}

// Rebuilds the table from an image and throws on the first inconsistency, leaving this object half
// filled. That is why TSymbolTable loads into a local one and swaps it in afterwards.
void TSymbolsHash::LoadFromStream(rtl::TStream &stream) {
  ClearAll();
  const int32_t count = ReadInt32FromStream(stream);
  if (count < 0)
    Damaged();
  // Records are read in steps, so a damaged count fails on the short stream
  // before memory grows.
  constexpr int32_t PerChunk = 1024;
  std::vector<char> chunk(size_t(PerChunk) * RecordSize);
  for (int32_t first = 0; first < count; first += PerChunk) {
    const int32_t n = std::min(PerChunk, count - first);
    stream.ReadBuffer(chunk.data(), n * RecordSize);
    for (int32_t i = 0; i < n; ++i) {
      TRecord &record = Record(AppendRecord());
      std::memcpy(&record, chunk.data() + size_t(i) * RecordSize, RecordSize);
      Prev(FCount - 1) = -1;
      FoldIdSlot(FCount - 1) = -1;
      // Not in the image; the walk over the buckets below sets it for live records.
      record.FullHash = 0;
      SetCaseHash(FCount - 1, uint16_t(record.CaseHash & int32_t(BucketMask)));
      if (record.Length < 0 || size_t(record.Length) > MaxHashedSymbolLength)
        Damaged();
    }
  }
  const int32_t freeHead = ReadInt32FromStream(stream);
  stream.ReadBuffer(FBuckets.data(), BucketCount * 4);

  // Every record is either live in the chain of its bucket or in the free
  // chain, exactly once; anything else would corrupt the table later.
  const auto inRange = [count](int32_t index) { return index >= -1 && index < count; };
  std::vector<bool> seen(size_t(count), false);
  // Grown beforehand to twice the count, so the inserts below need no rehash: 3000 records take
  // the index from 4096 to 8192 slots.
  while (FIndex.Slots.size() < size_t(count) * 2)
    FIndex.Grow();
  for (int32_t bucket = 0; bucket < BucketCount; ++bucket) {
    int32_t prev = -1;
    for (int32_t index = FBuckets[size_t(bucket)]; index != -1;) {
      // The seen test also catches a chain that runs in a circle or into another one, which would
      // otherwise never end or be counted twice.
      if (!inRange(index) || seen[size_t(index)])
        Damaged();
      seen[size_t(index)] = true;
      TRecord &record = Record(index);
      if (record.RefCount <= 0 || record.Length < 4)
        Damaged();
      const std::string_view name(record.Name, size_t(record.Length));
      const THashes hashes = HashName(name);
      // The hashes are recomputed from the name. A record in the wrong bucket would be unlinked
      // from the wrong chain when it is released.
      if (int32_t(hashes.Exact & BucketMask) != bucket || record.Hash != bucket ||
          record.CaseHash != int32_t(hashes.Folded & BucketMask))
        Damaged();
      // Two live records of one name would make lookups depend on order.
      if (IndexFind(hashes.Exact, name) >= 0)
        Damaged();
      Prev(index) = prev;
      record.FullHash = hashes.Exact;
      FIndex.Insert(hashes.Exact, index);
      JoinFold(index, hashes.Folded);
      // One live record outside its lane is enough: two spellings of a name could then differ in
      // the lane bits, so the comparison by these bits is switched off for the whole table.
      if (((uint32_t(index) ^ hashes.Folded) & LaneMask) != 0)
        SetLanesHold(false);
      prev = index;
      index = record.Next;
    }
  }
  std::vector<int32_t> freeRecords;
  for (int32_t index = freeHead; index != -1;) {
    if (!inRange(index) || seen[size_t(index)])
      Damaged();
    seen[size_t(index)] = true;
    TRecord &record = Record(index);
    if (record.RefCount != 0)
      Damaged();
    freeRecords.push_back(index);
    index = record.Next;
  }
  // A record in neither chain could be neither found nor reused.
  for (const bool s : seen)
    if (!s)
      Damaged();
  // Into the lanes' chains, in the image's order, so that the image writes
  // back as it was read.
  for (auto it = freeRecords.rbegin(); it != freeRecords.rend(); ++it)
    PushFree(*it);
}

// Locks only this object, so the other one must be private to the caller. The new count is stored
// with release after the segments are exchanged. The old records go away with the other object,
// which ends all name views taken before.
void TSymbolsHash::Swap(TSymbolsHash &other) {
  TSectionGuard guard(FLock);
  FSegments.swap(other.FSegments);
  FFoldBases.swap(other.FFoldBases);
  const int32_t count = FCount.load(std::memory_order_relaxed);
  FCount.store(other.FCount.load(std::memory_order_relaxed), std::memory_order_release);
  other.FCount.store(count, std::memory_order_relaxed);
  std::swap(FCapacity, other.FCapacity);
  std::swap(FLaneFree, other.FLaneFree);
  std::swap(FLanesHold, other.FLanesHold);
  std::swap(FSameNameMasks, other.FSameNameMasks);
  FBuckets.swap(other.FBuckets);
  std::swap(FIndex, other.FIndex);
  FFolds.swap(other.FFolds);
  std::swap(FFoldIndex, other.FFoldIndex);
  std::swap(FFoldFree, other.FFoldFree);
}

// ---------------------------------------------------------------------------
// TSymbolTable

TSymbolTable::TSymbolTable()
    : FHash(std::make_unique<TSymbolsHash>()), FLongIndex(std::make_unique<THashStringList>(true)),
      FLongNames(std::make_unique<rtl::TStringList>()), FLongFoldIndex(std::make_unique<THashStringList>(false)) {
  GCurrentTable.store(this);
}

TSymbolTable::~TSymbolTable() {
  // compare_exchange writes to its first argument on failure, hence the copy. A table built later
  // stays current when this one is destroyed.
  TSymbolTable *self = this;
  GCurrentTable.compare_exchange_strong(self, nullptr);
}

TSymbolTable *SymbolTable() { return GCurrentTable.load(); }

int32_t SymbolCaseInsensitiveHash(std::string_view name) {
  // The empty name gives 0, where the hash loop would give its start value 5381.
  return name.empty() ? 0 : int32_t(HashName(name).Folded & BucketMask);
}

// Each call adds one reference, to be given back through ReleaseSymbol. The empty name is handle
// 0; short names are packed into the handle and touch no table or lock.
TSymbol TSymbolTable::Intern(std::string_view name) {
  switch (KindOfLength(name.size())) {
  case 0:
    return name.empty() ? 0 : PackShort(name);
  case HashedSymbolFlag:
    return HashedSymbolFlag | uint32_t(FHash->Intern(name));
  default:
    return LongSymbolFlag | uint32_t(InternLong(name));
  }
}

// Zero and short handles carry their name and have no count, so they pass through without effect.
// Values with both kind bits set are refused.
void TSymbolTable::AddRef(TSymbol symbol) {
  const auto index = int32_t(symbol & SymbolIndexMask);
  if ((symbol & SymbolKindMask) == HashedSymbolFlag) {
    FHash->AddRef(index);
  } else if ((symbol & SymbolKindMask) == LongSymbolFlag) {
    TSectionGuard guard(FLock);
    const intptr_t count = LiveLongCount(index, symbol);
    FLongNames->PutObject(index, reinterpret_cast<void *>(count + 1));
  } else if ((symbol & SymbolKindMask) == SymbolKindMask) {
    BadSymbol(symbol);
  }
}

void TSymbolTable::ReleaseSymbol(TSymbol symbol) {
  const auto index = int32_t(symbol & SymbolIndexMask);
  if ((symbol & SymbolKindMask) == HashedSymbolFlag)
    FHash->Release(index);
  else if ((symbol & SymbolKindMask) == LongSymbolFlag)
    ReleaseLong(index);
  else if ((symbol & SymbolKindMask) == SymbolKindMask)
    BadSymbol(symbol);
}

// The object slot of a list entry holds the reference count while the name is live, and the next
// free index once it is released. The list, the exact index and the fold ids change together under
// one lock.
int32_t TSymbolTable::InternLong(std::string_view name) {
  TSectionGuard guard(FLock);
  int32_t index = 0;
  if (FLongIndex->Find(name, index)) {
    const auto count = reinterpret_cast<intptr_t>(FLongNames->GetObject(index));
    FLongNames->PutObject(index, reinterpret_cast<void *>(count + 1));
    return index;
  }
  const auto one = reinterpret_cast<void *>(intptr_t(1));
  if (FFreeHead >= 0) {
    index = FFreeHead;
    // The link is read before the slot is overwritten with the count.
    FFreeHead = int32_t(reinterpret_cast<intptr_t>(FLongNames->GetObject(index)));
    FLongNames->Put(index, std::string(name));
    FLongNames->PutObject(index, one);
  } else {
    if (uint32_t(FLongNames->Count()) > SymbolIndexMask)
      throw ESymbolError(msg::SymbolTableFull);
    index = FLongNames->AddObject(std::string(name), one);
    // FLongFoldIds runs parallel to the name list and must grow with it.
    FLongFoldIds.push_back(-1);
  }
  FLongIndex->Add(name, index);
  FLongFoldIds[size_t(index)] = JoinLongFold(name);
  return index;
}

// Under the long-name lock: the fold id of a new live long name.
int32_t TSymbolTable::JoinLongFold(std::string_view name) {
  // Long names are grouped like hashed ones, but with a member count per fold and no ring: the
  // index holds one entry for the whole group.
  int32_t fold = -1;
  if (FLongFoldIndex->Find(name, fold)) {
    ++FLongFoldMembers[size_t(fold)];
    return fold;
  }
  if (!FLongFoldFree.empty()) {
    fold = FLongFoldFree.back();
    FLongFoldFree.pop_back();
    FLongFoldMembers[size_t(fold)] = 1;
  } else {
    fold = int32_t(FLongFoldMembers.size());
    FLongFoldMembers.push_back(1);
  }
  FLongFoldIndex->Add(name, fold);
  return fold;
}

void TSymbolTable::LeaveLongFold(int32_t index) {
  const int32_t fold = FLongFoldIds[size_t(index)];
  FLongFoldIds[size_t(index)] = -1;
  if (--FLongFoldMembers[size_t(fold)] > 0)
    return;
  void *object = nullptr;
  // The index entry may have been added under another spelling of the group. It is removed with
  // the last member, and the fold number is then kept for reuse.
  FLongFoldIndex->Extract(FLongNames->Get(index), object);
  FLongFoldFree.push_back(fold);
}

void TSymbolTable::ReleaseLong(int32_t index) {
  TSectionGuard guard(FLock);
  const intptr_t count = LiveLongCount(index, LongSymbolFlag | uint32_t(index));
  if (count > 1) {
    FLongNames->PutObject(index, reinterpret_cast<void *>(count - 1));
    return;
  }
  void *object = nullptr;
  FLongIndex->Extract(FLongNames->Get(index), object);
  // The fold and the index are left while the text is still there, since both look the name up by
  // it.
  LeaveLongFold(index);
  // The empty text marks the entry as free in a saved image; a live long name is never empty.
  FLongNames->Put(index, std::string());
  FLongNames->PutObject(index, reinterpret_cast<void *>(intptr_t(FFreeHead)));
  FFreeHead = index;
}

// Under the long-name lock: the reference count of a live entry.
intptr_t TSymbolTable::LiveLongCount(int32_t index, TSymbol symbol) const {
  const intptr_t count =
      index < FLongNames->Count() ? reinterpret_cast<intptr_t>(FLongNames->GetObject(index)) : 0;
  if (count <= 0)
    BadSymbol(symbol);
  return count;
}

// Returns a copy made under the lock, because the list entry can change as soon as the lock is
// given back.
std::string TSymbolTable::LongName(int32_t index) const {
  TSectionGuard guard(FLock);
  LiveLongCount(index, LongSymbolFlag | uint32_t(index));
  return FLongNames->Get(index);
}

bool TSymbolTable::IsValidSymbol(TSymbol symbol) const {
  const auto index = int32_t(symbol & SymbolIndexMask);
  switch (symbol & SymbolKindMask) {
  case 0: {
    if (symbol == 0)
      return true;
    // 0x02006241 ("Ab") has length 2 and nothing above its two characters. 0x02016241 has a stray
    // third byte and is refused, as it would be a second handle for the same name.
    const uint32_t length = (symbol >> 24) & 3;
    // Bits 26 to 29 are never set; bytes past the length are zero.
    return length > 0 && (symbol & 0x3C000000) == 0 && (symbol & 0xFFFFFF) >> (8 * length) == 0;
  }
  case HashedSymbolFlag:
    return FHash->IsLive(index);
  case LongSymbolFlag: {
    TSectionGuard guard(FLock);
    return index < FLongNames->Count() && reinterpret_cast<intptr_t>(FLongNames->GetObject(index)) > 0;
  }
  default:
    return false;
  }
}

std::string TSymbolTable::GetName(TSymbol symbol) const {
  const auto index = int32_t(symbol & SymbolIndexMask);
  switch (symbol & SymbolKindMask) {
  case 0: {
    const size_t length = (symbol >> 24) & 3;
    std::string name(length, '\0');
    for (size_t i = 0; i < length; ++i)
      name[i] = char(symbol >> (8 * i));
    return name;
  }
  case HashedSymbolFlag:
    return std::string(FHash->Name(index));
  case LongSymbolFlag:
    return LongName(index);
  default:
    BadSymbol(symbol);
  }
}

bool TSymbolTable::SymbolIs(TSymbol symbol, std::string_view name) const {
  if (symbol == 0)
    return name.empty();
  // The kind follows from the length, so a name of another kind is ruled out without a table
  // access.
  if (name.empty() || (symbol & SymbolKindMask) != KindOfLength(name.size()))
    return false;
  const auto index = int32_t(symbol & SymbolIndexMask);
  switch (symbol & SymbolKindMask) {
  case 0:
    // "if" packs to 0x02006669 and "IF" to 0x02004649; both leave 0x4649 under the mask, and the
    // lengths are compared separately.
    return ((symbol >> 24) & 3) == name.size() && (symbol & 0x5F5F5F) == (PackShort(name) & 0x5F5F5F);
  case HashedSymbolFlag: {
    const std::string_view stored = FHash->Name(index);
    return stored.size() == name.size() && MaskedEqual(stored.data(), name.data(), name.size());
  }
  default:
    return rtl::SameText(LongName(index), name);
  }
}

// Two different handles of one kind that is neither short nor hashed: long
// handles compare the fold ids of their live entries; values with both kind
// bits are no handles.
bool TSymbolTable::SameSymbolSlow(TSymbol a, TSymbol b) const {
  const TSymbol kind = a & SymbolKindMask;
  if (kind != (b & SymbolKindMask))
    return false;
  // All spellings of a name share one fold id, so two numbers are compared instead of two texts.
  if (kind == HashedSymbolFlag)
    return FHash->FoldId(int32_t(a & SymbolIndexMask)) == FHash->FoldId(int32_t(b & SymbolIndexMask));
  if (kind == 0) // 0 and short names: the length bits stay
    return (a & 0x5F5F5F5F) == (b & 0x5F5F5F5F);
  return SameLongSymbol(a, b);
}

bool TSymbolTable::SameLongSymbol(TSymbol a, TSymbol b) const {
  if ((a & SymbolKindMask) != LongSymbolFlag)
    BadSymbol(a);
  const auto ia = int32_t(a & SymbolIndexMask);
  const auto ib = int32_t(b & SymbolIndexMask);
  // One hold covers both entries, so neither can be released between the checks and the
  // comparison.
  TSectionGuard guard(FLock);
  LiveLongCount(ia, a);
  LiveLongCount(ib, b);
  return FLongFoldIds[size_t(ia)] == FLongFoldIds[size_t(ib)];
}

// Hashed symbols read the value stored when the name was interned; the others work it out from
// their text. Both are the folded hash cut to 13 bits.
int32_t TSymbolTable::CaseInsensitiveHash(TSymbol symbol) const {
  if ((symbol & SymbolKindMask) == HashedSymbolFlag)
    return FHash->CaseInsensitiveHash(int32_t(symbol & SymbolIndexMask));
  return SymbolCaseInsensitiveHash(GetName(symbol));
}

void TSymbolTable::SaveToStream(rtl::TStream &stream) {
  {
    TSectionGuard guard(FLock);
    // Each name with its whole length: a name holding a NUL byte reads back
    // as it was (the plain string writer would end it at the NUL).
    const int count = FLongNames->Count();
    WriteInt32ToStream(stream, count);
    for (int i = 0; i < count; ++i) {
      const std::string name = FLongNames->Get(i);
      WriteBlockToStream(stream, name.data(), int32_t(name.size()));
      WriteInt32ToStream(stream, int32_t(reinterpret_cast<intptr_t>(FLongNames->GetObject(i))));
    }
  }
  // Called after the long-name lock is given back, so the two locks are not held together.
  FHash->SaveToStream(stream);
}

// Reads and checks everything into local objects and exchanges them at the end, so an image that
// fails leaves this table as it was. Handles from before a successful load refer to the old
// contents.
void TSymbolTable::LoadFromStream(rtl::TStream &stream) {
  auto longNames = std::make_unique<rtl::TStringList>();
  // A short image fails on its first missing entry, before memory grows.
  const int32_t longCount = ReadInt32FromStream(stream);
  if (longCount < 0)
    Damaged();
  std::string text;
  for (int32_t i = 0; i < longCount; ++i) {
    ReadStrFromStream(stream, text);
    const int32_t references = ReadInt32FromStream(stream);
    longNames->AddObject(text, reinterpret_cast<void *>(intptr_t(references)));
  }
  auto longIndex = std::make_unique<THashStringList>(true);
  int32_t freeHead = -1;
  for (int32_t i = 0; i < longNames->Count(); ++i) {
    const std::string name = longNames->Get(i);
    // The free chain is built anew instead of trusting the stored links. With entries 2 and 5
    // empty, 2 gets -1, 5 gets 2, and the head is 5.
    if (name.empty()) {
      longNames->PutObject(i, reinterpret_cast<void *>(intptr_t(freeHead)));
      freeHead = i;
      continue;
    }
    // A shorter name belongs to another kind, a live name needs a positive count, and a name
    // listed twice would have two handles.
    if (name.size() <= MaxHashedSymbolLength || reinterpret_cast<intptr_t>(longNames->GetObject(i)) <= 0 ||
        longIndex->Contains(name))
      Damaged();
    longIndex->Add(name, i);
  }
  TSymbolsHash hash;
  hash.LoadFromStream(stream);
  {
    TSectionGuard guard(FLock);
    FLongNames.swap(longNames);
    FLongIndex.swap(longIndex);
    FFreeHead = freeHead;
    // Fold numbers are not part of the image; they are given out afresh from the loaded names.
    FLongFoldIds.assign(size_t(FLongNames->Count()), -1);
    FLongFoldIndex = std::make_unique<THashStringList>(false);
    FLongFoldMembers.clear();
    FLongFoldFree.clear();
    for (int32_t i = 0; i < FLongNames->Count(); ++i)
      if (reinterpret_cast<intptr_t>(FLongNames->GetObject(i)) > 0)
        FLongFoldIds[size_t(i)] = JoinLongFold(FLongNames->Get(i));
  }
  FHash->Swap(hash);
}

} // namespace bravel::foundation
