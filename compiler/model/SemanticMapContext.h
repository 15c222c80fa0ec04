// A version of the semantic map's slot table, and the calling thread's
// current one.
//
// Slots live in fixed pages of SlotPageSize words; a context reaches its
// pages through a directory. Contexts share directories and pages: a replica
// begins with its primary's directory, so beginning a transaction costs the
// same whatever the size of the map. Each context has a generation, and a
// page or directory records the generation that made it: a context changes
// in place only what its own generation made and copies anything else on
// its first change (copy on first write). The primary takes a new
// generation whenever a replica is made from it, so what a replica shares
// never changes under it. Pages and directories count their users and are
// freed by the last. A page's count lives in one dense table of all pages,
// under the page's number there, so that copying a directory counts its
// pages without touching them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace bravel::compiler::model {

class TAbstractCodeEntity;
class TPrimarySemanticMapContext;
class TSemanticMapContext;
namespace detail {
struct TThreadRecord;
}

// A used slot holds the entity's address with three tag bits in its low
// bits (entities are at least 8-byte aligned); a free slot holds the index
// of the next free slot, -1 at the end, and is marked in the free-slot set.
using TSlotWord = uintptr_t;
inline constexpr TSlotWord SlotShared = 1;   // still the primary's object: copy before changing
inline constexpr TSlotWord SlotReleased = 2; // released in this context
inline constexpr TSlotWord SlotCloned = 4;   // a copy made in this context
inline constexpr TSlotWord SlotTagMask = 7;

inline TAbstractCodeEntity *SemanticMapSlotObject(TSlotWord word) {
  return reinterpret_cast<TAbstractCodeEntity *>(word & ~SlotTagMask);
}

inline constexpr int32_t InitialContextCapacity = 1048576;
inline constexpr int32_t MaxContextCapacity = 0x7FFFFFF;
inline constexpr int SlotPageBits = 9;
inline constexpr int32_t SlotPageSize = 1 << SlotPageBits;
inline constexpr int32_t SlotPageMask = SlotPageSize - 1;

// One page of slots with its part of the free-slot set.
struct TSlotPage {
  int32_t Id = -1;         // its number in the table of page counts
  uint64_t Generation = 0; // the generation that may change it in place
  TSlotWord Words[SlotPageSize];
  uint64_t FreeBits[SlotPageSize / 64];
  bool IsFree(int32_t offset) const { return (FreeBits[offset >> 6] >> (offset & 63)) & 1; }
};

// The pages of a context, by page number, with their numbers in the table
// of page counts; nil and -1 for a page not made yet.
struct TSlotDirectory {
  // On a cache line of its own: replicas made and dropped in several
  // threads count it while every reader reads the pages.
  alignas(64) std::atomic<int32_t> Users{1};
  alignas(64) uint64_t Generation = 0;
  std::vector<TSlotPage *> Pages;
  std::vector<int32_t> Ids;
};

// A slot of a context: reads give the word (in a replica, a used slot of a
// page it shares reads with SlotShared set), writes go through the context.
class TSlotRef {
public:
  TSlotRef(TSemanticMapContext *context, int32_t index) : FContext(context), FIndex(index) {}
  inline operator TSlotWord() const;
  inline TSlotRef &operator=(TSlotWord word);
  TSlotRef &operator=(const TSlotRef &other) { return *this = TSlotWord(other); }
  TSlotRef &operator|=(TSlotWord bits) { return *this = TSlotWord(*this) | bits; }

private:
  TSemanticMapContext *FContext;
  int32_t FIndex;
};

// The slot table of a context, indexed like an array; false without one.
class TSlotTable {
public:
  TSlotTable(TSemanticMapContext *context = nullptr) : FContext(context) {}
  explicit operator bool() const { return FContext != nullptr; }
  TSlotRef operator[](int32_t index) const { return TSlotRef(FContext, index); }

private:
  TSemanticMapContext *FContext;
};

// Common base of the semantic map's own objects.
class TAbstractSMPObject {
public:
  virtual ~TAbstractSMPObject() = default;
};

// One version of the slot table. A context is worked on by one thread at a
// time: the thread of the transaction that owns it, or, for the primary, a
// thread holding the semantic-map lock. Contexts are destroyed only by the
// collector thread.
class TSemanticMapContext : public TAbstractSMPObject {
public:
  TSemanticMapContext(const TSemanticMapContext &) = delete;
  TSemanticMapContext &operator=(const TSemanticMapContext &) = delete;
  ~TSemanticMapContext() override;

  bool IsPrimary() const { return FIsPrimary; }
  bool FreeAll() const { return FFreeAll; }
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  int32_t FreeHead() const { return FFreeHead; }
  // A primary's version is new with every commit, reset and load; a
  // replica's is the version of the primary it was made from.
  uint64_t Version() const { return FVersion; }
  TSlotTable Slots() const { return TSlotTable(const_cast<TSemanticMapContext *>(this)); }
  bool IsFree(int32_t index) const {
    return FDirectory->Pages[size_t(index) >> SlotPageBits]->IsFree(index & SlotPageMask);
  }

  // The word of slot index (below Count).
  TSlotWord Word(int32_t index) const {
    const TSlotPage *page = FDirectory->Pages[size_t(index) >> SlotPageBits];
    TSlotWord word = page->Words[index & SlotPageMask];
    if (!FIsPrimary && page->Generation != FGeneration && !page->IsFree(index & SlotPageMask))
      word |= SlotShared;
    return word;
  }
  // The object of used slot index, without its tags.
  TAbstractCodeEntity *Object(int32_t index) const {
    return SemanticMapSlotObject(FDirectory->Pages[size_t(index) >> SlotPageBits]->Words[index & SlotPageMask]);
  }
  // Sets the word of a used slot; in a primary, raises ESemanticMapError
  // while a write transaction runs on it and the caller is not in an
  // exclusive transaction.
  void SetWord(int32_t index, TSlotWord word);

  // A fresh index for entity (all tags clear), or its index when it has one.
  int32_t AddEntity(TAbstractCodeEntity *entity);
  // In a replicated context the slot only gets the released tag. In a
  // primary the slot joins the free list at once and the object waits for
  // the collector, which frees it once no replicated context made from this
  // primary is left to share it. A free slot is left alone.
  void ReleaseSlot(int32_t index);
  // Ignored below Count, above the limit and at the present capacity.
  void SetCapacity(int32_t capacity);

  // The scratch arrays: one byte and one word per slot, while held.
  void AcquireScratchTables();
  void ReleaseScratchTables();
  uint8_t *ScratchBytes() const { return FScratchBytes.get(); }
  uint32_t *ScratchWords() const { return FScratchWords.get(); }

protected:
  // A context with an empty directory of its own.
  TSemanticMapContext(bool isPrimary, int32_t capacity);
  // A context sharing source's directory and slot state.
  TSemanticMapContext(bool isPrimary, const TSemanticMapContext &source);
  // A context taking over source's directory, generation and slot state.
  struct TTakeOver {};
  TSemanticMapContext(TTakeOver, bool isPrimary, TSemanticMapContext &source);
  // A replica reading the primary source's directory without counting
  // itself among its users (see TPrimarySemanticMapContext's pending frees).
  struct TBorrow {};
  TSemanticMapContext(TBorrow, const TSemanticMapContext &source);
  // A replica without a directory borrows source's again, as the TBorrow
  // constructor would.
  void BorrowAgain(const TSemanticMapContext &source);

  // Destroys what this context must free (collector thread only); errors
  // of single entities are counted, not raised.
  int DestroyEntities();
  // The page holding index, which this context may change, copied or made
  // on first need.
  TSlotPage *WritablePage(int32_t index);
  void MarkFree(int32_t index, int32_t next);
  void MarkUsed(int32_t index);
  // Raises when the primary may not be changed by the calling thread now.
  void CheckChange() const;

  TSlotDirectory *FDirectory = nullptr;
  // Atomic: a read transaction begun without the lock gives its primary a
  // new generation, when a page or directory has the present one
  // (FGenerationUsed, set whenever one is given it; true from the start).
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<bool> FGenerationUsed{true};
  uint64_t FVersion = 0;

private:
  friend class TSemanticMap;
  friend class TSemanticMapGarbageCollector;

  void OwnDirectory();
  void DropDirectory();

  std::unique_ptr<uint8_t[]> FScratchBytes;
  std::unique_ptr<uint32_t[]> FScratchWords;
  bool FIsPrimary;
  bool FFreeAll = false;
  // The directory is the primary's, borrowed: never released from here.
  bool FBorrowed = false;
  int32_t FCount = 1;
  int32_t FCapacity = 0;
  int32_t FFreeHead = -1;
  int32_t FScratchUsers = 0;
  // The page numbers this context copied or made, in order (replicas).
  std::vector<int32_t> FOwnPages;
  // Objects a committed replica leaves to the collector.
  std::vector<TAbstractCodeEntity *> FDropped;
};

// The committed state of a map.
class TPrimarySemanticMapContext : public TSemanticMapContext {
public:
  explicit TPrimarySemanticMapContext(int32_t capacity = InitialContextCapacity);
  ~TPrimarySemanticMapContext() override;
  // Whether a write transaction made from this primary is running.
  bool HasWriter() const { return FWriters.load(std::memory_order_acquire) > 0; }

private:
  friend class TSemanticMap;
  friend class TSemanticMapContext;
  friend class TSemanticMapGarbageCollector;
  friend class TReplicateSemanticMapContext;
  // A committed replica's slots, directory and generation become the new
  // primary's.
  explicit TPrimarySemanticMapContext(TSemanticMapContext &committed)
      : TSemanticMapContext(TTakeOver{}, true, committed) {}
  std::atomic<int32_t> FWriters{0};
  // Set before the primary is released or a commit drops its objects: a
  // read transaction begun without the lock that finds it set gives up its
  // replica and takes the lock.
  std::atomic<bool> FRetiring{false};
  // Replicas numbered up to this one were made while it could be shared.
  uint64_t FReleaseSequence = 0;
  // The collector's stamp for its release, given by the first collection
  // after it (0 until then): readers of the primary outside a transaction
  // that began before that stamp may still hold it.
  uint64_t FReleaseStamp = 0;
  // An object released in place or replaced by a commit, waiting for the
  // collector: the replica number at its release and its collection stamp.
  // A directory the primary left for a copy waits the same way: replicas
  // made without the lock read it without counting themselves.
  struct TPendingFree {
    TAbstractCodeEntity *Entity;
    uint64_t Sequence;
    uint64_t Stamp = 0;
    TSlotDirectory *Directory = nullptr;
  };
  std::vector<TPendingFree> FPendingFrees;
};

// The copy of a primary that a "Write" or "None" transaction works on.
class TReplicateSemanticMapContext : public TSemanticMapContext {
public:
  // Under the lock: numbered and counted among the live replicas of all
  // maps.
  explicit TReplicateSemanticMapContext(TPrimarySemanticMapContext *primary);
  // Without the lock, for a read transaction: the number was taken and
  // entered in place of the thread's record, which holds it while the
  // replica lives.
  TReplicateSemanticMapContext(TPrimarySemanticMapContext *primary, uint64_t sequence, detail::TThreadRecord *record,
                               int place);
  ~TReplicateSemanticMapContext() override;
  TPrimarySemanticMapContext *Primary() const { return FPrimary; }
  detail::TThreadRecord *Record() const { return FRecord; }
  uint64_t Sequence() const { return FSequence; }

private:
  friend class TSemanticMap;
  // A replica of a read transaction that ended untouched (its directory
  // dropped), made ready for the next one of its record's thread.
  void Reborrow(TPrimarySemanticMapContext *primary, uint64_t sequence, detail::TThreadRecord *record, int place);
  static void LeaveGeneration(TPrimarySemanticMapContext &primary);

  TPrimarySemanticMapContext *FPrimary;
  uint64_t FSequence; // numbered in creation order across all maps
  detail::TThreadRecord *FRecord = nullptr;
  int FPlace = -1; // its number's place in the record
};

inline TSlotRef::operator TSlotWord() const { return FContext->Word(FIndex); }
inline TSlotRef &TSlotRef::operator=(TSlotWord word) {
  FContext->SetWord(FIndex, word);
  return *this;
}

namespace detail {
// The context of the calling thread's transaction, nil without one.
extern constinit thread_local TSemanticMapContext *GThreadContext;
TSemanticMapContext *OpenMapPrimary();
} // namespace detail

// The calling thread's context: its transaction's, else the open map's
// primary (read without a lock, see EndPrimaryReads); nil when there is
// neither.
inline TSemanticMapContext *CurrentSemanticMapContext() {
  if (TSemanticMapContext *context = detail::GThreadContext)
    return context;
  return detail::OpenMapPrimary();
}

inline TSlotTable CurrentSlots() { return TSlotTable(CurrentSemanticMapContext()); }

// The current context, raising ESemanticMapError without one.
TSemanticMapContext &RequireCurrentContext();

} // namespace bravel::compiler::model
