// Semantic map contexts, transactions, the collector and the map file.
#include "compiler/model/SemanticMap.h"

#include "compiler/model/CodeEntity.h"
#include "compiler/model/EntityFactory.h"
#include "compiler/model/Messages.h"
#include "foundation/CriticalSection.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bravel::compiler::model {

namespace detail {
constinit thread_local TSemanticMapContext *GThreadContext = nullptr;
}

// A thread's record. Since is 0 while the thread reads no primary outside
// a transaction, else one more than the collection stamp it saw when it
// began reading: what a later collection stamped may still be held by it.
// Its read transactions begun without the lock keep their numbers in
// Running, for the collector and for an exclusive transaction that must
// know whether one runs; the replicas of the ended ones that changed
// something wait in Released, under the record's own lock.
// A cache line or more of its own, since every transaction writes it.
struct alignas(64) detail::TThreadRecord {
  std::atomic<uint64_t> Since{0};
  bool InUse = false; // under ReadersMutex
  // While the thread makes a replica without the lock.
  std::atomic<bool> Making{false};
  // One more than the number of each running read transaction begun by the
  // thread, 0 in a free place. Only the record's thread fills a free place;
  // the end of the transaction, in whatever thread it ends (a transaction
  // may be handed on), frees it. More than one runs only while a thread has
  // handed one on; with every place taken the lock decides.
  static constexpr int RunningPlaces = 4;
  std::atomic<uint64_t> Running[RunningPlaces] = {};
  std::mutex Lock;
  std::vector<std::pair<TSemanticMapContext *, uint64_t>> Released;
};

namespace {

using TPrimaryReader = detail::TThreadRecord;

// Process-wide state of all maps, under one lock.
struct TMapState {
  foundation::TCriticalSection Lock;
  std::vector<TSemanticMapTransaction *> Active;
  std::vector<TSemanticMapContext *> Released;
  std::vector<TPrimarySemanticMapContext *> WithPendingFrees;
  // The numbers of the replicated contexts that still exist. An object
  // dropped from a primary may be shared by any replica made before the
  // drop, also by one made from an older primary (commits carry objects
  // over), so it is freed only once every replica numbered up to the drop
  // is gone.
  // Atomic: read transactions take their numbers without the lock. On a
  // line of its own, away from what readers only read.
  alignas(64) std::atomic<uint64_t> ReplicaSequence{0};
  alignas(64) std::multiset<uint64_t> LiveReplicas;
  // Exclusive transactions running or being admitted, and holds of the
  // lock; a read transaction that sees either takes the lock.
  alignas(64) std::atomic<int32_t> ExclusiveBlocks{0};
  std::atomic<int32_t> LockHolds{0};
  // Read without the lock.
  std::atomic<TSemanticMap *> OpenMap{nullptr};
  // Each collection takes the next stamp for what was released since the
  // one before.
  std::atomic<uint64_t> CollectionStamp{0};
  // One record per thread that has read a primary outside a transaction;
  // records are reused, never removed, so they never move.
  std::mutex ReadersMutex;
  std::deque<TPrimaryReader> Readers;
};

TMapState &State() {
  static TMapState state;
  return state;
}

constinit thread_local TSemanticMapTransaction *GCurrentTransaction = nullptr;
// How often the calling thread holds the lock now.
constinit thread_local int GLockDepth = 0;

// The calling thread's reader record, taken at its first read of a primary
// outside a transaction and given back when the thread ends, with the
// objects of the thread's last read transaction begun without the lock,
// kept for its next one.
class TReaderSlot {
public:
  TReaderSlot() = default;
  TReaderSlot(const TReaderSlot &) = delete;
  TReaderSlot &operator=(const TReaderSlot &) = delete;
  ~TReaderSlot() {
    if (!FReader)
      return;
    FReader->Since.store(0);
    std::lock_guard guard(State().ReadersMutex);
    FReader->InUse = false;
  }
  TPrimaryReader &Get() {
    if (!FReader) {
      TMapState &state = State();
      std::lock_guard guard(state.ReadersMutex);
      for (TPrimaryReader &reader : state.Readers)
        if (!reader.InUse) {
          FReader = &reader;
          break;
        }
      if (!FReader)
        FReader = &state.Readers.emplace_back();
      FReader->InUse = true;
    }
    return *FReader;
  }

  std::unique_ptr<TSemanticMapTransaction> SpareTransaction;
  std::unique_ptr<TReplicateSemanticMapContext> SpareReplica;

private:
  TPrimaryReader *FReader = nullptr;
};

thread_local TReaderSlot GReaderSlot;
// Whether this thread's record says that it is reading.
constinit thread_local bool GReading = false;

// Before a read of a primary outside a transaction; the primary is loaded
// after this (sequentially consistent), so a collection either sees the
// reader or stamped before the reader's stamp was read, in which case the
// reader loads the primary published before that collection.
void BeginPrimaryRead() {
  if (GReading)
    return;
  GReaderSlot.Get().Since.store(State().CollectionStamp.load() + 1);
  GReading = true;
}

// The newest collection stamp whose releases no reader of a primary can
// hold: the oldest stamp a reading thread saw, or the maximum without one.
uint64_t ReaderFloor() {
  TMapState &state = State();
  std::lock_guard guard(state.ReadersMutex);
  uint64_t floor = std::numeric_limits<uint64_t>::max();
  for (const TPrimaryReader &reader : state.Readers)
    if (const uint64_t since = reader.Since.load())
      floor = std::min(floor, since - 1);
  return floor;
}

class TMapLock {
public:
  TMapLock() { LockSemanticMaps(); }
  ~TMapLock() { UnlockSemanticMaps(); }
  TMapLock(const TMapLock &) = delete;
  TMapLock &operator=(const TMapLock &) = delete;
};

void SetThreadTransaction(TSemanticMapTransaction *transaction) {
  GCurrentTransaction = transaction;
  detail::GThreadContext = transaction ? transaction->Context() : nullptr;
}

bool Admitted(TTransactionKind kind) {
  const auto &active = State().Active;
  if (active.empty())
    return true;
  bool exclusive = false, write = false;
  for (TSemanticMapTransaction *t : active) {
    exclusive |= t->Kind() == TTransactionKind::Exclusive;
    write |= t->Kind() == TTransactionKind::Write;
  }
  switch (kind) {
  case TTransactionKind::Exclusive:
    return false;
  case TTransactionKind::Write:
    return !exclusive && !write;
  case TTransactionKind::None:
    return !exclusive;
  }
  return false;
}

// The number of the oldest replica that still exists, of any map and any
// thread (the maximum without one): what was dropped when the sequence
// stood below it can no longer be reached. Under the lock; it also takes
// the contexts the threads' read transactions ended, into ended.
uint64_t OldestLiveReplica(std::vector<TSemanticMapContext *> &ended) {
  TMapState &state = State();
  uint64_t oldest = state.LiveReplicas.empty() ? std::numeric_limits<uint64_t>::max() : *state.LiveReplicas.begin();
  std::lock_guard guard(state.ReadersMutex);
  // An ended replica counts until the collection that takes it has freed
  // it. A transaction that ends puts a changed replica in Released before
  // it frees its place, so the places are read first: a place read free
  // shows what was put there before.
  for (detail::TThreadRecord &record : state.Readers) {
    for (const std::atomic<uint64_t> &place : record.Running)
      if (const uint64_t running = place.load(std::memory_order_acquire))
        oldest = std::min(oldest, running - 1);
    std::lock_guard recordGuard(record.Lock);
    for (const auto &[context, sequence] : record.Released) {
      oldest = std::min(oldest, sequence);
      ended.push_back(context);
    }
    // Not clear(): a burst of transactions leaves no large array behind.
    std::vector<std::pair<TSemanticMapContext *, uint64_t>>().swap(record.Released);
  }
  return oldest;
}

// Whether a read transaction begun without the lock runs in any thread. A
// reader fills its place while Making is set, so Making is read first:
// read clear, it shows the place filled by then.
bool LockFreeReaderRuns() {
  TMapState &state = State();
  std::lock_guard guard(state.ReadersMutex);
  for (const detail::TThreadRecord &record : state.Readers) {
    if (record.Making.load())
      return true;
    for (const std::atomic<uint64_t> &place : record.Running)
      if (place.load())
        return true;
  }
  return false;
}

// Generations tell a context what it may change in place; versions tell a
// commit whether its base is still the primary. Both are never reused.
std::atomic<uint64_t> GNextGeneration{1};
std::atomic<uint64_t> GNextVersion{1};
// Taken by each thread in blocks, so that threads making replicas at once
// do not contend for the counter.
uint64_t NewGeneration() {
  constexpr uint64_t Block = 1024;
  constinit thread_local uint64_t next = 0, end = 0;
  if (next == end) {
    next = GNextGeneration.fetch_add(Block, std::memory_order_relaxed);
    end = next + Block;
  }
  return next++;
}
uint64_t NewVersion() { return GNextVersion.fetch_add(1, std::memory_order_relaxed); }

size_t PagesFor(int32_t capacity) { return (size_t(capacity) + SlotPageSize - 1) >> SlotPageBits; }

// The user counts of all pages, by page id: segments that never move, ids
// reused through a free list.
class TPageCounts {
public:
  static constexpr int SegmentBits = 14;
  static constexpr int32_t SegmentSize = 1 << SegmentBits;
  static constexpr int32_t Segments = (MaxContextCapacity / SlotPageSize + 1) * 4 / SegmentSize + 1;

  ~TPageCounts() {
    for (auto &segment : FSegments)
      delete[] segment.load(std::memory_order_relaxed);
  }

  // A new id whose count is one.
  int32_t Allocate() {
    std::lock_guard guard(FMutex);
    int32_t id;
    if (!FFree.empty()) {
      id = FFree.back();
      FFree.pop_back();
    } else {
      id = FNext++;
      auto &segment = FSegments[size_t(id >> SegmentBits)];
      if (id >= Segments * SegmentSize)
        throw ESemanticMapError(rtl::Format(msg::SemanticMapFull, MaxContextCapacity));
      if (!segment.load(std::memory_order_relaxed))
        segment.store(new std::atomic<int32_t>[SegmentSize](), std::memory_order_release);
    }
    Count(id).store(1, std::memory_order_relaxed);
    return id;
  }
  void Free(int32_t id) {
    std::lock_guard guard(FMutex);
    FFree.push_back(id);
  }
  std::atomic<int32_t> &Count(int32_t id) {
    return FSegments[size_t(id >> SegmentBits)].load(std::memory_order_acquire)[id & (SegmentSize - 1)];
  }

private:
  std::mutex FMutex;
  std::atomic<std::atomic<int32_t> *> FSegments[Segments] = {};
  std::vector<int32_t> FFree;
  int32_t FNext = 0;
};

TPageCounts &PageCounts() {
  static TPageCounts counts;
  return counts;
}

// A page of the generation: empty, or a copy of source.
TSlotPage *NewPage(uint64_t generation, const TSlotPage *source = nullptr) {
  std::unique_ptr<TSlotPage> page(new TSlotPage);
  page->Generation = generation;
  if (source) {
    std::memcpy(page->Words, source->Words, sizeof page->Words);
    std::memcpy(page->FreeBits, source->FreeBits, sizeof page->FreeBits);
  } else {
    std::memset(page->Words, 0, sizeof page->Words);
    std::memset(page->FreeBits, 0, sizeof page->FreeBits);
  }
  page->Id = PageCounts().Allocate();
  return page.release();
}

void ReleasePage(TSlotPage *page, int32_t id) {
  if (page && PageCounts().Count(id).fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete page;
    PageCounts().Free(id);
  }
}

void ReleaseDirectory(TSlotDirectory *directory) {
  if (!directory || directory->Users.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  for (size_t i = 0; i < directory->Pages.size(); ++i)
    ReleasePage(directory->Pages[i], directory->Ids[i]);
  delete directory;
}

} // namespace

// Contexts

TSemanticMapContext::TSemanticMapContext(bool isPrimary, int32_t capacity)
    : FDirectory(new TSlotDirectory), FGeneration(NewGeneration()), FIsPrimary(isPrimary) {
  FDirectory->Generation = FGeneration;
  FDirectory->Pages.assign(PagesFor(capacity), nullptr);
  FDirectory->Ids.assign(PagesFor(capacity), -1);
  FCapacity = capacity;
  WritablePage(0)->Words[0] = 0;
}

TSemanticMapContext::TSemanticMapContext(bool isPrimary, const TSemanticMapContext &source)
    : FDirectory(source.FDirectory), FGeneration(NewGeneration()), FVersion(source.FVersion),
      FIsPrimary(isPrimary), FCount(source.FCount), FCapacity(source.FCapacity), FFreeHead(source.FFreeHead) {
  FDirectory->Users.fetch_add(1, std::memory_order_relaxed);
}

TSemanticMapContext::TSemanticMapContext(TTakeOver, bool isPrimary, TSemanticMapContext &source)
    : FDirectory(source.FDirectory), FGeneration(source.FGeneration.load()), FIsPrimary(isPrimary),
      FCount(source.FCount), FCapacity(source.FCapacity), FFreeHead(source.FFreeHead) {
  source.FDirectory = nullptr;
  source.FOwnPages.clear();
}

TSemanticMapContext::TSemanticMapContext(TBorrow, const TSemanticMapContext &source)
    : FDirectory(source.FDirectory), FGeneration(NewGeneration()), FVersion(source.FVersion), FIsPrimary(false),
      FBorrowed(true), FCount(source.FCount), FCapacity(source.FCapacity), FFreeHead(source.FFreeHead) {}

void TSemanticMapContext::BorrowAgain(const TSemanticMapContext &source) {
  FDirectory = source.FDirectory;
  FGeneration.store(NewGeneration(), std::memory_order_relaxed);
  FVersion = source.FVersion;
  FBorrowed = true;
  FFreeAll = false;
  FCount = source.FCount;
  FCapacity = source.FCapacity;
  FFreeHead = source.FFreeHead;
}

TSemanticMapContext::~TSemanticMapContext() { DropDirectory(); }

void TSemanticMapContext::DropDirectory() {
  if (!FBorrowed)
    ReleaseDirectory(FDirectory);
  FBorrowed = false;
  FDirectory = nullptr;
}

// Before the first change in a shared directory: a copy of it, whose pages
// count one user more.
void TSemanticMapContext::OwnDirectory() {
  if (FDirectory->Generation == FGeneration)
    return;
  auto *copy = new TSlotDirectory;
  copy->Generation = FGeneration;
  FGenerationUsed.store(true, std::memory_order_relaxed);
  copy->Pages = FDirectory->Pages;
  copy->Ids = FDirectory->Ids;
  TPageCounts &counts = PageCounts();
  for (int32_t id : copy->Ids)
    if (id >= 0)
      counts.Count(id).fetch_add(1, std::memory_order_relaxed);
  TSlotDirectory *old = FDirectory;
  FDirectory = copy;
  if (FBorrowed) {
    FBorrowed = false;
    return;
  }
  if (!FIsPrimary) {
    ReleaseDirectory(old);
    return;
  }
  // Replicas made without the lock may read the old directory: it waits
  // for the collector like a released object.
  auto *primary = static_cast<TPrimarySemanticMapContext *>(this);
  TMapLock lock;
  if (primary->FPendingFrees.empty())
    State().WithPendingFrees.push_back(primary);
  primary->FPendingFrees.push_back({nullptr, State().ReplicaSequence.fetch_add(1), 0, old});
}

TSlotPage *TSemanticMapContext::WritablePage(int32_t index) {
  const size_t number = size_t(index) >> SlotPageBits;
  TSlotPage *page = FDirectory->Pages[number];
  if (page && page->Generation == FGeneration)
    return page; // only this context can reach a page of its generation
  OwnDirectory();
  FGenerationUsed.store(true, std::memory_order_relaxed);
  TSlotPage *&slot = FDirectory->Pages[number];
  int32_t &id = FDirectory->Ids[number];
  if (!page) {
    slot = NewPage(FGeneration);
    id = slot->Id;
    // A replica's commit and its drop visit the pages it owns: a page it
    // made is one of them (its releases free their slots, its objects go
    // with a dropped replica).
    if (!FIsPrimary)
      FOwnPages.push_back(int32_t(number));
    return slot;
  }
  TSlotPage *copy = NewPage(FGeneration, page);
  if (!FIsPrimary) {
    // What a replica reads of a shared page with the shared tag, written out.
    for (int32_t i = 0; i < SlotPageSize; ++i)
      if (!copy->IsFree(i) && copy->Words[i])
        copy->Words[i] |= SlotShared;
    FOwnPages.push_back(int32_t(number));
  }
  slot = copy;
  id = copy->Id;
  ReleasePage(page, page->Id);
  return copy;
}

void TSemanticMapContext::CheckChange() const {
  if (!FIsPrimary || detail::GThreadContext == this)
    return;
  if (static_cast<const TPrimarySemanticMapContext *>(this)->HasWriter())
    throw ESemanticMapError(msg::PrimaryChangedUnderWrite);
}

void TSemanticMapContext::MarkFree(int32_t index, int32_t next) {
  TSlotPage *page = WritablePage(index);
  const int32_t offset = index & SlotPageMask;
  page->Words[offset] = TSlotWord(intptr_t(next));
  page->FreeBits[offset >> 6] |= uint64_t(1) << (offset & 63);
}

void TSemanticMapContext::MarkUsed(int32_t index) {
  TSlotPage *page = WritablePage(index);
  const int32_t offset = index & SlotPageMask;
  page->FreeBits[offset >> 6] &= ~(uint64_t(1) << (offset & 63));
}

void TSemanticMapContext::SetWord(int32_t index, TSlotWord word) {
  CheckChange();
  WritablePage(index)->Words[index & SlotPageMask] = word;
}

int32_t TSemanticMapContext::AddEntity(TAbstractCodeEntity *entity) {
  if (int32_t index = entity->GetIndex())
    return index;
  CheckChange();
  int32_t index;
  if (FFreeHead != -1) {
    index = FFreeHead;
    FFreeHead = int32_t(intptr_t(FDirectory->Pages[size_t(index) >> SlotPageBits]->Words[index & SlotPageMask]));
  } else {
    if (FCount == FCapacity) {
      if (FCapacity >= MaxContextCapacity)
        throw ESemanticMapError(rtl::Format(msg::SemanticMapFull, MaxContextCapacity));
      // A quarter more; a small context loaded from a file grows by 16.
      SetCapacity(int32_t(std::min<int64_t>(MaxContextCapacity, int64_t(FCapacity) + std::max(FCapacity / 4, 16))));
    }
    index = FCount++;
  }
  TSlotPage *page = WritablePage(index);
  page->Words[index & SlotPageMask] = reinterpret_cast<TSlotWord>(entity);
  MarkUsed(index);
  return index;
}

void TSemanticMapContext::ReleaseSlot(int32_t index) {
  if (index <= 0 || index >= FCount || IsFree(index))
    return;
  CheckChange();
  if (!FIsPrimary) {
    SetWord(index, Word(index) | SlotReleased);
    return;
  }
  // Freed by the collector, never here: a replicated context made from this
  // primary may still share the object.
  auto *primary = static_cast<TPrimarySemanticMapContext *>(this);
  TAbstractCodeEntity *entity = SemanticMapSlotObject(Word(index));
  MarkFree(index, FFreeHead);
  FFreeHead = index;
  TMapLock lock;
  if (primary->FPendingFrees.empty())
    State().WithPendingFrees.push_back(primary);
  // Moved on: a read transaction numbered later then also sees the slot
  // marked free above.
  primary->FPendingFrees.push_back({entity, State().ReplicaSequence.fetch_add(1)});
}

void TSemanticMapContext::SetCapacity(int32_t capacity) {
  if (capacity < FCount || capacity > MaxContextCapacity || capacity == FCapacity)
    return;
  if (PagesFor(capacity) > FDirectory->Pages.size()) {
    OwnDirectory();
    FDirectory->Pages.resize(PagesFor(capacity), nullptr);
    FDirectory->Ids.resize(PagesFor(capacity), -1);
  }
  if (FScratchBytes) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(capacity)]());
    std::unique_ptr<uint32_t[]> words(new uint32_t[size_t(capacity)]());
    size_t keep = size_t(std::min(capacity, FCapacity));
    std::memcpy(bytes.get(), FScratchBytes.get(), keep);
    std::memcpy(words.get(), FScratchWords.get(), keep * sizeof(uint32_t));
    FScratchBytes = std::move(bytes);
    FScratchWords = std::move(words);
  }
  FCapacity = capacity;
}

void TSemanticMapContext::AcquireScratchTables() {
  if (FScratchUsers == 0) {
    FScratchBytes.reset(new uint8_t[size_t(FCapacity)]());
    FScratchWords.reset(new uint32_t[size_t(FCapacity)]());
  }
  ++FScratchUsers;
}

void TSemanticMapContext::ReleaseScratchTables() {
  assert(FScratchUsers > 0 && "scratch tables released more often than acquired");
  if (--FScratchUsers == 0) {
    FScratchBytes.reset();
    FScratchWords.reset();
  }
}

// A primary frees every object when released with FreeAll, else only its
// pending frees (in its destructor). A replica frees the objects it made or
// copied: after a commit the ones the commit dropped, else every object of
// its own pages that is not the primary's.
int TSemanticMapContext::DestroyEntities() {
  int errors = 0;
  auto dispose = [&](TAbstractCodeEntity *entity) {
    try {
      DisposeCodeEntity(entity);
    } catch (...) {
      ++errors;
    }
  };
  for (TAbstractCodeEntity *entity : FDropped)
    dispose(entity);
  FDropped.clear();
  if (FDirectory && FIsPrimary && FFreeAll) {
    for (int32_t i = 1; i < FCount; ++i)
      if (!IsFree(i))
        dispose(SemanticMapSlotObject(Word(i)));
  } else if (FDirectory && !FIsPrimary) {
    for (int32_t number : FOwnPages) {
      const TSlotPage *page = FDirectory->Pages[size_t(number)];
      for (int32_t i = 0; i < SlotPageSize; ++i) {
        const TSlotWord word = page->Words[i];
        if (!page->IsFree(i) && word && !(word & SlotShared))
          dispose(SemanticMapSlotObject(word));
      }
    }
  }
  FOwnPages.clear();
  FCount = 0;
  DropDirectory();
  FScratchBytes.reset();
  FScratchWords.reset();
  return errors;
}

TPrimarySemanticMapContext::TPrimarySemanticMapContext(int32_t capacity) : TSemanticMapContext(true, capacity) {
  FVersion = NewVersion();
}

TPrimarySemanticMapContext::~TPrimarySemanticMapContext() {
  {
    TMapLock lock;
    std::erase(State().WithPendingFrees, this);
  }
  for (const TPendingFree &pending : FPendingFrees)
    try {
      if (pending.Directory)
        ReleaseDirectory(pending.Directory);
      else
        DisposeCodeEntity(pending.Entity);
    } catch (...) {
    }
}

// Under the lock. The primary takes a new generation, so that from now on
// it copies what it shares with the replica before changing it.
TReplicateSemanticMapContext::TReplicateSemanticMapContext(TPrimarySemanticMapContext *primary)
    : TSemanticMapContext(false, *primary), FPrimary(primary) {
  primary->FGeneration = NewGeneration();
  FSequence = ++State().ReplicaSequence;
  State().LiveReplicas.insert(FSequence);
}

// The primary is not changed meanwhile (no exclusive transaction runs, see
// BeginReadTransaction), and outlives the replica: it is released with a
// sequence at least the replica's.
TReplicateSemanticMapContext::TReplicateSemanticMapContext(TPrimarySemanticMapContext *primary, uint64_t sequence,
                                                           detail::TThreadRecord *record, int place)
    : TSemanticMapContext(TBorrow{}, *primary), FPrimary(primary), FSequence(sequence), FRecord(record),
      FPlace(place) {
  LeaveGeneration(*primary);
}

void TReplicateSemanticMapContext::Reborrow(TPrimarySemanticMapContext *primary, uint64_t sequence,
                                            detail::TThreadRecord *record, int place) {
  BorrowAgain(*primary);
  FPrimary = primary;
  FSequence = sequence;
  FRecord = record;
  FPlace = place;
  LeaveGeneration(*primary);
}

// Only a generation something already has must be left: checked first, so
// that readers do not write the primary's line each time.
void TReplicateSemanticMapContext::LeaveGeneration(TPrimarySemanticMapContext &primary) {
  if (primary.FGenerationUsed.load(std::memory_order_relaxed)) {
    primary.FGeneration.store(NewGeneration());
    primary.FGenerationUsed.store(false, std::memory_order_relaxed);
  }
}

TReplicateSemanticMapContext::~TReplicateSemanticMapContext() {
  if (FRecord)
    return;
  TMapLock lock;
  State().LiveReplicas.erase(State().LiveReplicas.find(FSequence));
}

TSemanticMapContext *detail::OpenMapPrimary() {
  TSemanticMap *map = State().OpenMap.load(std::memory_order_acquire);
  if (!map)
    return nullptr;
  BeginPrimaryRead();
  return map->FPrimary.load();
}

void EndPrimaryReads() {
  if (!GReading)
    return;
  GReaderSlot.Get().Since.store(0);
  GReading = false;
}

TSemanticMapContext &RequireCurrentContext() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  if (!context)
    throw ESemanticMapError(msg::NoSemanticMapContext);
  return *context;
}

// The collector

class TSemanticMapGarbageCollector {
public:
  // At the process's end other static objects may be gone: no collection.
  ~TSemanticMapGarbageCollector() { Stop(false); }

  void Start() {
    std::lock_guard guard(FMutex);
    if (FThread.joinable())
      return;
    FStop = false;
    FThread = std::thread([this] { Run(); });
    FThreadId.store(FThread.get_id());
  }

  // With collect, the thread collects until nothing more can go before it
  // ends.
  void Stop(bool collect) {
    {
      std::lock_guard guard(FMutex);
      if (!FThread.joinable())
        return;
      FStop = true;
      FCollectAtStop = collect;
    }
    FWake.notify_all();
    FDone.notify_all();
    FThread.join();
    std::lock_guard guard(FMutex);
    FThread = std::thread();
    FThreadId.store(std::thread::id());
  }

  bool IsCollectorThread() const { return FThreadId.load() == std::this_thread::get_id(); }

  int CollectNow() {
    std::unique_lock lock(FMutex);
    if (!FThread.joinable() || FStop)
      return 0;
    uint64_t ticket = ++FRequested;
    FWake.notify_all();
    FDone.wait(lock, [&] { return FCompleted >= ticket || FStop; });
    return FLastFreed;
  }

private:
  void Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait_for(lock, std::chrono::milliseconds(1000), [&] { return FStop || FRequested > FCompleted; });
      if (FStop) {
        if (FCollectAtStop) {
          lock.unlock();
          while (Collect() > 0) {
          }
        }
        return;
      }
      uint64_t target = FRequested;
      lock.unlock();
      int freed = Collect();
      lock.lock();
      FCompleted = target;
      FLastFreed = freed;
      FDone.notify_all();
    }
  }

  // Takes what nobody can reach under the lock, frees it outside. A
  // replica reaches what its primary held when it was made; a reader of a
  // primary outside a transaction what was released after it began reading,
  // which the stamp of the first collection after the release tells.
  static int Collect() {
    std::vector<TSemanticMapContext *> contexts;
    std::vector<TAbstractCodeEntity *> entities;
    std::vector<TSlotDirectory *> directories;
    {
      TMapLock lock;
      TMapState &state = State();
      // Everything released so far was unpublished before this stamp.
      const uint64_t stamp = state.CollectionStamp.fetch_add(1) + 1;
      auto &released = state.Released;
      for (TSemanticMapContext *context : released)
        if (context->IsPrimary() && !static_cast<TPrimarySemanticMapContext *>(context)->FReleaseStamp)
          static_cast<TPrimarySemanticMapContext *>(context)->FReleaseStamp = stamp;
      auto &pending = state.WithPendingFrees;
      for (TPrimarySemanticMapContext *primary : pending)
        for (auto &free : primary->FPendingFrees)
          if (!free.Stamp)
            free.Stamp = stamp;
      const uint64_t floor = ReaderFloor();
      const uint64_t oldestLive = OldestLiveReplica(contexts);
      auto unreachable = [oldestLive](uint64_t sequence) { return oldestLive > sequence; };

      for (size_t i = released.size(); i-- > 0;) {
        TSemanticMapContext *context = released[i];
        if (context->IsPrimary()) {
          const auto *primary = static_cast<TPrimarySemanticMapContext *>(context);
          if (!unreachable(primary->FReleaseSequence) || primary->FReleaseStamp > floor)
            continue;
        }
        contexts.push_back(context);
        released.erase(released.begin() + ptrdiff_t(i));
      }
      for (size_t i = pending.size(); i-- > 0;) {
        TPrimarySemanticMapContext *primary = pending[i];
        auto &frees = primary->FPendingFrees;
        // Released in order, so the ones free to go are a prefix.
        auto end = frees.begin();
        for (; end != frees.end() && unreachable(end->Sequence) && end->Stamp <= floor; ++end)
          if (end->Directory)
            directories.push_back(end->Directory);
          else
            entities.push_back(end->Entity);
        frees.erase(frees.begin(), end);
        if (frees.empty())
          pending.erase(pending.begin() + ptrdiff_t(i));
      }
    }
    for (TAbstractCodeEntity *entity : entities)
      try {
        DisposeCodeEntity(entity);
      } catch (...) {
      }
    for (TSlotDirectory *directory : directories)
      ReleaseDirectory(directory);
    for (TSemanticMapContext *context : contexts)
      try {
        context->DestroyEntities();
        delete context;
      } catch (...) {
      }
    // Whatever freeing an object read of a primary is not kept.
    EndPrimaryReads();
    return int(contexts.size() + entities.size() + directories.size());
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::thread FThread;
  std::atomic<std::thread::id> FThreadId{};
  bool FStop = false;
  bool FCollectAtStop = false;
  uint64_t FRequested = 0;
  uint64_t FCompleted = 0;
  int FLastFreed = 0;
};

namespace {
TSemanticMapGarbageCollector &Collector() {
  State(); // made first, so it outlives a collector stopped at exit
  static TSemanticMapGarbageCollector collector;
  return collector;
}
} // namespace

void StartSemanticMapCollector() { Collector().Start(); }
void StopSemanticMapCollector() {
  EndPrimaryReads();
  Collector().Stop(true);
}
bool IsCollectorThread() { return Collector().IsCollectorThread(); }
int CollectSemanticMapsNow() {
  EndPrimaryReads();
  return Collector().CollectNow();
}

// Whoever holds the lock may change a primary, which a replica made at the
// same time without the lock would take half changed: the holder says that
// it holds the lock, then waits for the replicas being made to be done (a
// few reads and counts; their threads look for holders after they said
// that they make one, both sequentially consistent).
void LockSemanticMaps() {
  TMapState &state = State();
  foundation::EnterLock(state.Lock);
  ++GLockDepth;
  state.LockHolds.fetch_add(1);
  for (;;) {
    bool making = false;
    {
      std::lock_guard guard(state.ReadersMutex);
      for (const detail::TThreadRecord &record : state.Readers)
        making = making || record.Making.load();
    }
    if (!making)
      return;
    std::this_thread::yield();
  }
}

void UnlockSemanticMaps() {
  State().LockHolds.fetch_sub(1);
  --GLockDepth;
  foundation::LeaveLock(State().Lock);
}

const char *TransactionKindName(TTransactionKind kind) {
  switch (kind) {
  case TTransactionKind::Exclusive:
    return "Exclusive";
  case TTransactionKind::Write:
    return "Write";
  case TTransactionKind::None:
    return "None";
  }
  return "";
}

// The map

TSemanticMap::TSemanticMap(TSemanticMapHooks hooks, foundation::TSymbolTable *symbols)
    : FHooks(std::move(hooks)), FSymbols(symbols ? symbols : foundation::SymbolTable()) {
  Reset();
}

TSemanticMap::~TSemanticMap() {
  TMapLock lock;
  TSemanticMap *self = this;
  State().OpenMap.compare_exchange_strong(self, nullptr);
  ReleaseContext(FPrimary.load(std::memory_order_relaxed), true);
  FPrimary.store(nullptr, std::memory_order_release);
}

void TSemanticMap::ReleaseContext(TSemanticMapContext *context, bool freeAll) {
  context->FFreeAll = freeAll;
  if (context->IsPrimary()) {
    auto *primary = static_cast<TPrimarySemanticMapContext *>(context);
    // Flagged before the sequence is read: a read transaction numbered
    // later sees the flag.
    primary->FRetiring.store(true);
    primary->FReleaseSequence = State().ReplicaSequence.fetch_add(1);
  }
  State().Released.push_back(context);
}

void TSemanticMap::Publish(TPrimarySemanticMapContext *primary) {
  FPrimary.store(primary); // sequentially consistent: see BeginPrimaryRead
  if (GCurrentTransaction && GCurrentTransaction->FMap == this &&
      GCurrentTransaction->FKind == TTransactionKind::Exclusive) {
    GCurrentTransaction->FContext = primary;
    detail::GThreadContext = primary;
  }
}

void TSemanticMap::Reset() {
  TMapLock lock;
  ResetLocked();
}

void TSemanticMap::ResetLocked() {
  if (TPrimarySemanticMapContext *old = FPrimary.load(std::memory_order_relaxed))
    ReleaseContext(old, true);
  auto *primary = new TPrimarySemanticMapContext();
  FServerProgrammeIndex = 0;
  FBrowserProgrammeIndex = 0;
  if (FHooks.CreateProgrammes) {
    // The programmes register in the new primary whatever the thread's
    // context is.
    TSemanticMapContext *saved = detail::GThreadContext;
    detail::GThreadContext = primary;
    TAbstractCodeEntity *server = nullptr;
    TAbstractCodeEntity *browser = nullptr;
    try {
      FHooks.CreateProgrammes(server, browser);
    } catch (...) {
      detail::GThreadContext = saved;
      Publish(primary);
      throw;
    }
    detail::GThreadContext = saved;
    FServerProgrammeIndex = server ? server->GetIndex() : 0;
    FBrowserProgrammeIndex = browser ? browser->GetIndex() : 0;
  }
  Publish(primary);
}

TPrimarySemanticMapContext *TSemanticMap::Primary() const {
  BeginPrimaryRead();
  return FPrimary.load();
}

TSemanticMapContext *TSemanticMap::ContextForThread() const {
  if (GCurrentTransaction && GCurrentTransaction->FMap == this)
    return GCurrentTransaction->FContext;
  return Primary();
}

TAbstractCodeEntity *TSemanticMap::ProgrammeAt(int32_t index) const {
  if (index == 0)
    return nullptr;
  return SemanticMapSlotObject(ContextForThread()->Word(index));
}

TAbstractCodeEntity *TSemanticMap::GetServerProgramme() const { return ProgrammeAt(FServerProgrammeIndex); }
TAbstractCodeEntity *TSemanticMap::GetBrowserProgramme() const { return ProgrammeAt(FBrowserProgrammeIndex); }

void TSemanticMap::SetServerProgramme(const TAbstractCodeEntity *programme) {
  FServerProgrammeIndex = programme ? programme->GetIndex() : 0;
}

void TSemanticMap::SetBrowserProgramme(const TAbstractCodeEntity *programme) {
  FBrowserProgrammeIndex = programme ? programme->GetIndex() : 0;
}

bool TSemanticMap::TryLock(TTransactionKind kind) {
  TMapLock lock;
  return Admitted(kind) && (kind != TTransactionKind::Exclusive || !LockFreeReaderRuns());
}

// A read transaction without the lock: nothing but the thread's record,
// the objects it keeps for its next transaction and a few atomic counters
// is written, and the one sequentially consistent store is Making's (and
// the primary's new generation after a change, see LeaveGeneration).
//
// Why it is sound. Every commit, reset, load, release and collection
// happens under the lock, and a change of the primary in place in an
// exclusive transaction. The thread sets Making before it looks for either
// (both sequentially consistent); an exclusive transaction looks for
// readers after it said that it runs, and a holder of the lock waits for
// Making to clear after it said that it holds the lock (sequentially
// consistent too). So either the reader sees them and gives way, or they
// come after the reader's store in the single order of such operations and
// then see Making set (or the clear that follows it, which shows them what
// the reader wrote before). While Making is set nothing can change, release
// or collect the primary; what the last holder of the lock or exclusive
// transaction did is seen, since the reader read their counts after their
// last release of them. Hence the primary loaded is whole and current and
// needs no primary read's stamp. The replica's number is entered before
// Making clears: a holder of the lock that comes later moves the sequence
// on past it before it releases anything, a collector keeps what any
// entered number may reach, and an exclusive transaction refuses while a
// number is entered. A primary flagged as retiring (not seen here unless
// the rules above are broken) sends the reader to the lock. False when the
// lock must decide.
TSemanticMap::TReadBegin TSemanticMap::BeginReadTransaction() {
  TMapState &state = State();
  TReaderSlot &slot = GReaderSlot;
  detail::TThreadRecord &record = slot.Get();
  int place = 0;
  while (place < detail::TThreadRecord::RunningPlaces && record.Running[place].load(std::memory_order_relaxed))
    ++place;
  if (place == detail::TThreadRecord::RunningPlaces)
    return TReadBegin::Locked;
  record.Making.store(true);
  const bool exclusive = state.ExclusiveBlocks.load() != 0;
  if (exclusive || state.LockHolds.load() != 0) {
    record.Making.store(false, std::memory_order_release);
    return exclusive || GLockDepth > 0 ? TReadBegin::Locked : TReadBegin::LockHeld;
  }
  // The number as it stands, not a new one: every release and drop moves
  // it on, so a reader numbered after one sees the primary flagged.
  const uint64_t sequence = state.ReplicaSequence.load();
  std::atomic<uint64_t> &running = record.Running[place];
  running.store(sequence + 1, std::memory_order_release);
  TPrimarySemanticMapContext *primary = FPrimary.load(std::memory_order_acquire);
  auto giveUp = [&] {
    running.store(0, std::memory_order_release);
    record.Making.store(false, std::memory_order_release);
    return TReadBegin::Locked;
  };
  if (primary->FRetiring.load())
    return giveUp();
  TSemanticMapTransaction *transaction = slot.SpareTransaction.release();
  TReplicateSemanticMapContext *replica = slot.SpareReplica.release();
  try {
    if (transaction) {
      transaction->FMap = this;
      transaction->FThreadId = std::this_thread::get_id();
    } else {
      transaction = new TSemanticMapTransaction(TTransactionKind::None, this);
    }
    if (replica)
      replica->Reborrow(primary, sequence, &record, place);
    else
      replica = new TReplicateSemanticMapContext(primary, sequence, &record, place);
  } catch (...) {
    delete transaction;
    delete replica;
    giveUp();
    throw;
  }
  transaction->FContext = replica;
  transaction->FLockFree = true;
  record.Making.store(false, std::memory_order_release);
  SetThreadTransaction(transaction);
  return TReadBegin::Begun;
}

// The lock is held for a fixed amount of work whatever the map's size: a
// replica shares the primary's directory.
bool TSemanticMap::BeginTransaction(TTransactionKind kind) {
  // Reporting success here would let the inner end close the outer
  // transaction early.
  if (GCurrentTransaction)
    throw ESemanticMapError(msg::TransactionPerThread);
  if (kind == TTransactionKind::None)
    for (;;) {
      const TReadBegin begun = BeginReadTransaction();
      if (begun == TReadBegin::Begun)
        return true;
      if (begun == TReadBegin::Locked)
        break;
      // Waits for the holder without counting as one.
      foundation::EnterLock(State().Lock);
      foundation::LeaveLock(State().Lock);
    }
  TMapLock lock;
  if (!Admitted(kind))
    return false;
  if (kind == TTransactionKind::Exclusive) {
    State().ExclusiveBlocks.fetch_add(1);
    if (LockFreeReaderRuns()) {
      State().ExclusiveBlocks.fetch_sub(1);
      return false;
    }
  }
  auto transaction = std::unique_ptr<TSemanticMapTransaction>(new TSemanticMapTransaction(kind, this));
  TPrimarySemanticMapContext *primary = FPrimary.load(std::memory_order_relaxed);
  if (kind == TTransactionKind::Exclusive) {
    transaction->FContext = primary;
  } else {
    transaction->FContext = new TReplicateSemanticMapContext(primary);
    if (kind == TTransactionKind::Write)
      primary->FWriters.fetch_add(1, std::memory_order_release);
  }
  State().Active.push_back(transaction.get());
  SetThreadTransaction(transaction.release());
  return true;
}

void TSemanticMap::EndTransaction() {
  TSemanticMapTransaction *transaction = GCurrentTransaction;
  if (transaction && transaction->FLockFree) {
    // No lock. A replica that changed nothing holds nothing of its own and
    // goes at once (kept for the thread's next read transaction); one that
    // did goes to its record for the collector. Either before its number's
    // place is freed: the number keeps its primary.
    SetThreadTransaction(nullptr);
    auto *replica = static_cast<TReplicateSemanticMapContext *>(transaction->FContext);
    replica->FFreeAll = false;
    detail::TThreadRecord &record = *replica->Record();
    std::atomic<uint64_t> &running = record.Running[replica->FPlace];
    TReaderSlot &slot = GReaderSlot;
    if (replica->FOwnPages.empty() && replica->FDropped.empty()) {
      replica->DestroyEntities();
      if (!slot.SpareReplica && !replica->ScratchBytes() && !replica->ScratchWords()) {
        replica->DropDirectory();
        slot.SpareReplica.reset(replica);
      } else {
        delete replica;
      }
    } else {
      std::lock_guard guard(record.Lock);
      record.Released.emplace_back(replica, replica->Sequence());
    }
    running.store(0, std::memory_order_release);
    transaction->FContext = nullptr;
    if (!slot.SpareTransaction)
      slot.SpareTransaction.reset(transaction);
    else
      delete transaction;
    return;
  }
  TMapLock lock;
  if (!transaction)
    return; // the compiler log, where this would be noted, writes nothing
  std::erase(State().Active, transaction);
  SetThreadTransaction(nullptr);
  std::unique_ptr<TSemanticMapTransaction> ended(transaction);
  switch (transaction->FKind) {
  case TTransactionKind::Exclusive:
    State().ExclusiveBlocks.fetch_sub(1);
    break;
  case TTransactionKind::Write: {
    auto *replica = static_cast<TReplicateSemanticMapContext *>(transaction->FContext);
    replica->Primary()->FWriters.fetch_sub(1, std::memory_order_release);
    transaction->FMap->Commit(*replica);
    break;
  }
  case TTransactionKind::None:
    ReleaseContext(transaction->FContext, false);
    break;
  }
}

// Under the lock. The replica's directory becomes the new primary's; only
// the pages the transaction copied or made are visited, so the cost follows
// the size of the change, not of the map. Nothing else changes the primary
// while a write transaction runs (a change outside a transaction raises),
// but a reset or a load replaces it: then the transaction's base is gone
// and its changes are dropped with an error.
void TSemanticMap::Commit(TReplicateSemanticMapContext &replica) {
  TPrimarySemanticMapContext *old = FPrimary.load(std::memory_order_relaxed);
  if (replica.Version() != old->Version()) {
    ReleaseContext(&replica, false);
    throw ESemanticMapError(msg::CommitBaseNotCurrent);
  }
  // The old primary's replaced objects are dropped with the sequence as it
  // stands now: read transactions numbered later must not take it.
  old->FRetiring.store(true);
  std::vector<int32_t> pages = std::move(replica.FOwnPages);
  auto *primary = new TPrimarySemanticMapContext(replica);
  primary->FVersion = NewVersion();
  std::sort(pages.begin(), pages.end());
  const TSlotDirectory &oldPages = *old->FDirectory;
  std::vector<int32_t> freed;
  const uint64_t sequence = State().ReplicaSequence.fetch_add(1);

  for (int32_t number : pages) {
    TSlotPage *page = primary->FDirectory->Pages[size_t(number)];
    const TSlotPage *before =
        size_t(number) < oldPages.Pages.size() ? oldPages.Pages[size_t(number)] : nullptr;
    for (int32_t offset = 0; offset < SlotPageSize; ++offset) {
      const int32_t index = number * SlotPageSize + offset;
      if (index == 0 || index >= primary->FCount)
        continue;
      // The old primary's object in the slot, if any.
      TAbstractCodeEntity *was = nullptr;
      if (before && index < old->FCount && !before->IsFree(offset))
        was = SemanticMapSlotObject(before->Words[offset]);
      const TSlotWord word = page->Words[offset];
      TAbstractCodeEntity *object = page->IsFree(offset) ? nullptr : SemanticMapSlotObject(word);
      if (object && (word & SlotReleased)) {
        // Released in the transaction: the slot becomes free; an object the
        // transaction made or copied goes with the replica.
        if (!(word & SlotShared))
          replica.FDropped.push_back(object);
        object = nullptr;
        freed.push_back(index);
      } else if (object) {
        page->Words[offset] = reinterpret_cast<TSlotWord>(object);
      }
      // A version of the old primary that the new one no longer holds
      // waits until no replica made before now can reach it.
      if (was && was != object)
        old->FPendingFrees.push_back({was, sequence});
    }
  }
  // Released slots join the free list, the highest first.
  for (int32_t index : freed) {
    primary->MarkFree(index, primary->FFreeHead);
    primary->FFreeHead = index;
  }
  if (!old->FPendingFrees.empty() && std::find(State().WithPendingFrees.begin(), State().WithPendingFrees.end(),
                                                old) == State().WithPendingFrees.end())
    State().WithPendingFrees.push_back(old);
  ReleaseContext(old, false);
  ReleaseContext(&replica, false);
  Publish(primary);
}

TSemanticMapTransaction *TSemanticMap::GetCurrentTransaction() { return GCurrentTransaction; }

void TSemanticMap::SetCurrentTransaction(TSemanticMapTransaction *transaction) { SetThreadTransaction(transaction); }

// The map file

namespace {

// The entities a file must not hold: those whose parent is gone, with what
// they own. A loader can make an entity under a parent and then replace it;
// the parent keeps no link to it, so when the parent's unit is loaded again
// it stays behind, naming a free slot as its parent, and a file holding it
// would not load.
std::vector<bool> OrphanedSlots(const TPrimarySemanticMapContext &primary) {
  const int32_t count = primary.Count();
  std::vector<bool> dropped(size_t(std::max(count, int32_t(1))), false);
  std::vector<int32_t> pending;
  auto drop = [&](int32_t index) {
    if (index <= 0 || index >= count || primary.IsFree(index) || dropped[size_t(index)])
      return;
    dropped[size_t(index)] = true;
    pending.push_back(index);
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t i = 1; i < count; ++i) {
      if (primary.IsFree(i) || dropped[size_t(i)])
        continue;
      auto *entity = static_cast<TAbstractCodeEntity *>(SemanticMapSlotObject(primary.Word(i)));
      if (!entity->IsKindOf(TEntityKind::CodeEntity))
        continue;
      const int32_t parent = static_cast<TCodeEntity *>(entity)->GetParentIndex();
      if (parent <= 0 || parent >= count || (!primary.IsFree(parent) && !dropped[size_t(parent)]))
        continue;
      drop(i);
      while (!pending.empty()) {
        const int32_t at = pending.back();
        pending.pop_back();
        std::vector<int32_t> children;
        SemanticMapSlotObject(primary.Word(at))->ChildIndexes(children);
        for (int32_t child : children)
          drop(child);
      }
      changed = true;
    }
  }
  return dropped;
}

} // namespace

void TSemanticMap::SaveToFile(const std::string &fileName) {
  rtl::TMemoryStream stream;
  {
    TMapLock lock;
    const TPrimarySemanticMapContext &primary = *FPrimary.load(std::memory_order_relaxed);
    WriteLE<int32_t>(stream, FileVersion);
    WriteLE<int32_t>(stream, FServerProgrammeIndex);
    WriteLE<int32_t>(stream, FBrowserProgrammeIndex);
    FSymbols->SaveToStream(stream);
    const std::vector<bool> dropped = OrphanedSlots(primary);
    const bool any = std::find(dropped.begin(), dropped.end(), true) != dropped.end();
    // With slots dropped, the free list is written anew in index order.
    auto isFree = [&](int32_t i) { return primary.IsFree(i) || dropped[size_t(i)]; };
    // nextFree[i]: the first free slot after i, -1 when none.
    std::vector<int32_t> nextFree;
    if (any) {
      nextFree.assign(size_t(primary.FCount) + 1, -1);
      for (int32_t i = primary.FCount - 1; i >= 0; --i)
        nextFree[size_t(i)] = i + 1 < primary.FCount && isFree(i + 1) ? i + 1 : nextFree[size_t(i) + 1];
    }
    WriteLE<int32_t>(stream, any ? nextFree[0] : primary.FFreeHead);
    WriteLE<int32_t>(stream, primary.FCount);
    for (int32_t i = 1; i < primary.FCount; ++i) {
      if (isFree(i)) {
        WriteLE<uint8_t>(stream, 0);
        WriteLE<int32_t>(stream, any ? nextFree[size_t(i)] : int32_t(intptr_t(primary.Word(i))));
      } else {
        SemanticMapSlotObject(primary.Word(i))->WriteToStream(stream, true);
      }
    }
  }
  rtl::WriteFileBytes(fileName, stream.Bytes());
}

// Reads the slots into a context of its own, which the map takes only when
// everything in the file holds together.
class TMapReader final : public TIndexCheck {
public:
  explicit TMapReader(rtl::TStream &stream) : FStream(stream) {}
  ~TMapReader() override {
    if (FContext) // not taken: the collector frees what was read
      TSemanticMap::ReleaseContext(FContext, true);
  }

  bool Refers(int32_t index, TEntityKind kind) const override {
    if (index == 0)
      return true;
    if (index < 0 || index >= FContext->Count() || FContext->IsFree(index))
      return false;
    return SemanticMapSlotObject(FContext->Word(index))->IsKindOf(kind);
  }
  bool HasSymbol(foundation::TSymbol symbol) const override { return FSymbols->IsValidSymbol(symbol); }

  rtl::TStream &FStream;
  foundation::TSymbolTable *FSymbols = nullptr;
  TPrimarySemanticMapContext *FContext = nullptr;
};

namespace {

// A traversal follows child links recursively: a loop among them (only a
// crafted file can hold one) would never end. Depth first without
// recursion, three colours per slot.
bool ChildLinksAcyclic(const TSemanticMapContext &context) {
  const int32_t count = context.Count();
  std::vector<uint8_t> colour(size_t(count), 0); // 0 unseen, 1 on the path, 2 done
  std::vector<std::pair<int32_t, std::vector<int32_t>>> path;
  for (int32_t root = 1; root < count; ++root) {
    if (colour[size_t(root)] || context.IsFree(root))
      continue;
    auto enter = [&](int32_t index) {
      colour[size_t(index)] = 1;
      std::vector<int32_t> children;
      SemanticMapSlotObject(context.Word(index))->ChildIndexes(children);
      path.emplace_back(index, std::move(children));
    };
    enter(root);
    while (!path.empty()) {
      auto &[index, children] = path.back();
      if (children.empty()) {
        colour[size_t(index)] = 2;
        path.pop_back();
        continue;
      }
      int32_t child = children.back();
      children.pop_back();
      if (child == 0 || colour[size_t(child)] == 2)
        continue;
      if (colour[size_t(child)] == 1)
        return false;
      enter(child);
    }
  }
  return true;
}

} // namespace

bool TSemanticMap::ReadMap(TMapReader &reader) {
  rtl::TStream &stream = reader.FStream;
  int32_t server = ReadLE<int32_t>(stream);
  int32_t browser = ReadLE<int32_t>(stream);
  FSymbols->LoadFromStream(stream);
  reader.FSymbols = FSymbols;
  int32_t freeHead = ReadLE<int32_t>(stream);
  int32_t count = ReadLE<int32_t>(stream);
  // Every slot takes at least one byte: a count beyond the file is damage.
  if (count < 1 || count > MaxContextCapacity || count - 1 > stream.Size() - stream.Position())
    return false;
  auto inRange = [&](int32_t index) { return index >= 1 && index < count; };
  if ((freeHead != -1 && !inRange(freeHead)) || server < 0 || server >= count || browser < 0 || browser >= count)
    return false;

  auto *context = new TPrimarySemanticMapContext(count);
  reader.FContext = context;
  int32_t freeSlots = 0;
  for (int32_t i = 1; i < count; ++i) {
    uint8_t tag = ReadLE<uint8_t>(stream);
    if (tag == 0) {
      int32_t next = ReadLE<int32_t>(stream);
      if (next != -1 && !inRange(next))
        return false;
      context->MarkFree(i, next);
      context->FCount = i + 1;
      ++freeSlots;
      continue;
    }
    TAbstractCodeEntity *entity = CreateEntityForTag(tag);
    if (!entity)
      return false;
    entity->SetIndex(i);
    context->WritablePage(i)->Words[i & SlotPageMask] = reinterpret_cast<TSlotWord>(entity);
    context->MarkUsed(i);
    context->FCount = i + 1; // from here on the collector frees it
    entity->ReadFromStream(stream);
  }
  // The free list must reach every free slot once and nothing else.
  int32_t steps = 0;
  for (int32_t at = freeHead; at != -1; at = int32_t(intptr_t(context->Word(at)))) {
    if (!context->IsFree(at) || ++steps > freeSlots)
      return false;
  }
  if (steps != freeSlots)
    return false;
  if (!reader.Refers(server, TEntityKind::AbstractCodeEntity) ||
      !reader.Refers(browser, TEntityKind::AbstractCodeEntity))
    return false;
  for (int32_t i = 1; i < count; ++i)
    if (!context->IsFree(i) && !SemanticMapSlotObject(context->Word(i))->IndexesValid(reader))
      return false;
  if (!ChildLinksAcyclic(*context))
    return false;
  context->FFreeHead = freeHead;

  ReleaseContext(FPrimary.load(std::memory_order_relaxed), true);
  reader.FContext = nullptr;
  FServerProgrammeIndex = server;
  FBrowserProgrammeIndex = browser;
  Publish(context);
  return true;
}

void TSemanticMap::LoadFromFile(const std::string &fileName) {
  struct stat info;
  if (fileName.empty() || fileName[0] != '/' || ::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return;
  Reset();
  bool read = false;
  bool loaded = false;
  {
    TMapLock lock;
    try {
      // Read whole: the reader takes the file field by field.
      rtl::TMemoryStream stream;
      stream.LoadFromFile(fileName);
      if (ReadLE<int32_t>(stream) != FileVersion) {
        read = true; // another version: the map stays empty
      } else {
        TMapReader reader(stream);
        loaded = read = ReadMap(reader);
      }
    } catch (const std::exception &) {
      read = false;
    }
    if (!read)
      ResetLocked();
  }
  if (loaded && FHooks.Loaded)
    FHooks.Loaded(*this);
  if (FHooks.AttachProject)
    FHooks.AttachProject(*this);
  ::unlink(fileName.c_str());
}

std::string SemanticMapFileName(const std::string &buildDir, const std::string &projectName) {
  std::string path = buildDir;
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path + projectName + ".Smp";
}

// Open map and scratch tables

void SetOpenSemanticMap(TSemanticMap *map) { State().OpenMap.store(map, std::memory_order_release); }

TSemanticMap *OpenSemanticMap() { return State().OpenMap.load(std::memory_order_acquire); }

void ResetActiveProjectMap() {
  TSemanticMap *map = OpenSemanticMap();
  if (!map || !map->BeginTransaction(TTransactionKind::Exclusive))
    return;
  try {
    map->Reset();
  } catch (...) {
    TSemanticMap::EndTransaction();
    throw;
  }
  TSemanticMap::EndTransaction();
}

void AcquireScratchTables() { RequireCurrentContext().AcquireScratchTables(); }
void ReleaseScratchTables() { RequireCurrentContext().ReleaseScratchTables(); }

bool HasScratchTables() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  return context && context->ScratchBytes();
}

uint8_t *CurrentScratchBytes() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  return context ? context->ScratchBytes() : nullptr;
}

uint32_t *CurrentScratchWords() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  return context ? context->ScratchWords() : nullptr;
}

} // namespace bravel::compiler::model
