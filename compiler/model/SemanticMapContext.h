// A version of the semantic map's slot table, and the calling thread's
// current one.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace bravel::compiler::model {

class TAbstractCodeEntity;
class TPrimarySemanticMapContext;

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
  TSlotWord *Slots() const { return FSlots.get(); }
  bool IsFree(int32_t index) const { return (FFreeSlots[size_t(index) >> 6] >> (index & 63)) & 1; }

  // A fresh index for entity (all tags clear), or its index when it has one.
  int32_t AddEntity(TAbstractCodeEntity *entity);
  // In a replicated context the slot only gets the released tag. In a
  // primary the slot joins the free list at once and the object waits for
  // the collector, which frees it once no replicated context made from this
  // primary is left to share it. A free slot is left alone.
  void ReleaseSlot(int32_t index);
  // Ignored below Count, above the limit and at the present capacity.
  void SetCapacity(int32_t capacity);
  // Capacity, Count, FreeHead, the slot words and the free-slot set.
  void CopyFrom(const TSemanticMapContext &source);

  // The scratch arrays: one byte and one word per slot, while held.
  void AcquireScratchTables();
  void ReleaseScratchTables();
  uint8_t *ScratchBytes() const { return FScratchBytes.get(); }
  uint32_t *ScratchWords() const { return FScratchWords.get(); }

protected:
  TSemanticMapContext(bool isPrimary, int32_t capacity);

  // Destroys what this context must free (collector thread only); errors
  // of single entities are counted, not raised.
  int DestroyEntities();
  virtual bool MustFree(TSlotWord word) const = 0;
  void MarkFree(int32_t index, int32_t next);
  void MarkUsed(int32_t index) { FFreeSlots[size_t(index) >> 6] &= ~(uint64_t(1) << (index & 63)); }

private:
  friend class TSemanticMap;
  friend class TSemanticMapGarbageCollector;

  std::unique_ptr<TSlotWord[]> FSlots;
  std::unique_ptr<uint8_t[]> FScratchBytes;
  std::unique_ptr<uint32_t[]> FScratchWords;
  std::vector<uint64_t> FFreeSlots;
  bool FIsPrimary;
  bool FFreeAll = false;
  int32_t FCount = 1;
  int32_t FCapacity = 0;
  int32_t FFreeHead = -1;
  int32_t FScratchUsers = 0;
};

// The committed state of a map.
class TPrimarySemanticMapContext : public TSemanticMapContext {
public:
  explicit TPrimarySemanticMapContext(int32_t capacity = InitialContextCapacity)
      : TSemanticMapContext(true, capacity) {}
  ~TPrimarySemanticMapContext() override;
  int32_t ReplicaCount() const { return FReplicaCount; }

protected:
  bool MustFree(TSlotWord word) const override { return FreeAll() || (word & SlotReleased); }

private:
  friend class TSemanticMap;
  friend class TSemanticMapContext;
  friend class TSemanticMapGarbageCollector;
  friend class TReplicateSemanticMapContext;
  int32_t FReplicaCount = 0;
  // Replicas numbered up to this one were made while it could be shared.
  uint64_t FReleaseSequence = 0;
  // Objects released in place, with the replica number at their release,
  // waiting for the collector.
  std::vector<std::pair<TAbstractCodeEntity *, uint64_t>> FPendingFrees;
};

// The copy of a primary that a "Write" or "None" transaction works on.
class TReplicateSemanticMapContext : public TSemanticMapContext {
public:
  explicit TReplicateSemanticMapContext(TPrimarySemanticMapContext *primary);
  ~TReplicateSemanticMapContext() override;
  TPrimarySemanticMapContext *Primary() const { return FPrimary; }

protected:
  bool MustFree(TSlotWord word) const override { return !(word & SlotShared); }

private:
  TPrimarySemanticMapContext *FPrimary;
  uint64_t FSequence; // numbered in creation order across all maps
};

namespace detail {
// The context of the calling thread's transaction, nil without one.
extern constinit thread_local TSemanticMapContext *GThreadContext;
TSemanticMapContext *OpenMapPrimary();
} // namespace detail

// The calling thread's context: its transaction's, else (under the
// semantic-map lock) the open map's primary; nil when there is neither.
inline TSemanticMapContext *CurrentSemanticMapContext() {
  if (TSemanticMapContext *context = detail::GThreadContext)
    return context;
  return detail::OpenMapPrimary();
}

inline TSlotWord *CurrentSlots() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  return context ? context->Slots() : nullptr;
}

// The current context, raising ESemanticMapError without one.
TSemanticMapContext &RequireCurrentContext();

} // namespace bravel::compiler::model
