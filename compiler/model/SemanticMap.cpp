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
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bravel::compiler::model {

namespace detail {
constinit thread_local TSemanticMapContext *GThreadContext = nullptr;
}

namespace {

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
  uint64_t ReplicaSequence = 0;
  std::multiset<uint64_t> LiveReplicas;
  TSemanticMap *OpenMap = nullptr;
};

TMapState &State() {
  static TMapState state;
  return state;
}

constinit thread_local TSemanticMapTransaction *GCurrentTransaction = nullptr;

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

// Whether something dropped when the replica sequence stood at sequence can
// no longer be reached by any replica.
bool Unreachable(uint64_t sequence) {
  const auto &live = State().LiveReplicas;
  return live.empty() || *live.begin() > sequence;
}

size_t FreeWords(int32_t capacity) { return (size_t(capacity) + 63) / 64; }

} // namespace

// Contexts

TSemanticMapContext::TSemanticMapContext(bool isPrimary, int32_t capacity) : FIsPrimary(isPrimary) {
  FSlots.reset(new TSlotWord[size_t(capacity)]);
  FFreeSlots.assign(FreeWords(capacity), 0);
  FCapacity = capacity;
  FSlots[0] = 0;
}

TSemanticMapContext::~TSemanticMapContext() = default;

void TSemanticMapContext::MarkFree(int32_t index, int32_t next) {
  FSlots[index] = TSlotWord(intptr_t(next));
  FFreeSlots[size_t(index) >> 6] |= uint64_t(1) << (index & 63);
}

int32_t TSemanticMapContext::AddEntity(TAbstractCodeEntity *entity) {
  if (int32_t index = entity->GetIndex())
    return index;
  int32_t index;
  if (FFreeHead != -1) {
    index = FFreeHead;
    FFreeHead = int32_t(intptr_t(FSlots[index]));
  } else {
    if (FCount == FCapacity) {
      if (FCapacity >= MaxContextCapacity)
        throw ESemanticMapError(rtl::Format(msg::SemanticMapFull, MaxContextCapacity));
      // A quarter more; a small context loaded from a file grows by 16.
      SetCapacity(int32_t(std::min<int64_t>(MaxContextCapacity, int64_t(FCapacity) + std::max(FCapacity / 4, 16))));
    }
    index = FCount++;
  }
  FSlots[index] = reinterpret_cast<TSlotWord>(entity);
  MarkUsed(index);
  return index;
}

void TSemanticMapContext::ReleaseSlot(int32_t index) {
  if (index <= 0 || index >= FCount || IsFree(index))
    return;
  if (!FIsPrimary) {
    FSlots[index] |= SlotReleased;
    return;
  }
  // Freed by the collector, never here: a replicated context made from this
  // primary may still share the object.
  auto *primary = static_cast<TPrimarySemanticMapContext *>(this);
  TAbstractCodeEntity *entity = SemanticMapSlotObject(FSlots[index]);
  MarkFree(index, FFreeHead);
  FFreeHead = index;
  TMapLock lock;
  if (primary->FPendingFrees.empty())
    State().WithPendingFrees.push_back(primary);
  primary->FPendingFrees.emplace_back(entity, State().ReplicaSequence);
}

void TSemanticMapContext::SetCapacity(int32_t capacity) {
  if (capacity < FCount || capacity > MaxContextCapacity || capacity == FCapacity)
    return;
  std::unique_ptr<TSlotWord[]> slots(new TSlotWord[size_t(capacity)]);
  std::memcpy(slots.get(), FSlots.get(), sizeof(TSlotWord) * size_t(FCount));
  FSlots = std::move(slots);
  FFreeSlots.resize(FreeWords(capacity), 0);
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

void TSemanticMapContext::CopyFrom(const TSemanticMapContext &source) {
  FCount = 1;
  SetCapacity(source.FCapacity);
  FCount = source.FCount;
  FFreeHead = source.FFreeHead;
  std::memcpy(FSlots.get(), source.FSlots.get(), sizeof(TSlotWord) * size_t(FCount));
  size_t words = FreeWords(FCount);
  std::memcpy(FFreeSlots.data(), source.FFreeSlots.data(), words * sizeof(uint64_t));
  // Bits past Count in the last word belong to no slot yet.
  if (FCount & 63)
    FFreeSlots[words - 1] &= (uint64_t(1) << (FCount & 63)) - 1;
  std::fill(FFreeSlots.begin() + ptrdiff_t(words), FFreeSlots.end(), 0);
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

int TSemanticMapContext::DestroyEntities() {
  int errors = 0;
  for (int32_t i = 1; i < FCount; ++i) {
    if (IsFree(i) || !MustFree(FSlots[i]))
      continue;
    try {
      DisposeCodeEntity(SemanticMapSlotObject(FSlots[i]));
      MarkFree(i, -1);
    } catch (...) {
      ++errors;
    }
  }
  FCount = 0;
  FSlots.reset();
  FFreeSlots.clear();
  FScratchBytes.reset();
  FScratchWords.reset();
  return errors;
}

TPrimarySemanticMapContext::~TPrimarySemanticMapContext() {
  {
    TMapLock lock;
    std::erase(State().WithPendingFrees, this);
  }
  for (auto [entity, sequence] : FPendingFrees)
    try {
      DisposeCodeEntity(entity);
    } catch (...) {
    }
}

TReplicateSemanticMapContext::TReplicateSemanticMapContext(TPrimarySemanticMapContext *primary)
    : TSemanticMapContext(false, primary->Capacity()), FPrimary(primary) {
  TMapLock lock;
  ++primary->FReplicaCount;
  FSequence = ++State().ReplicaSequence;
  State().LiveReplicas.insert(FSequence);
}

TReplicateSemanticMapContext::~TReplicateSemanticMapContext() {
  TMapLock lock;
  --FPrimary->FReplicaCount;
  State().LiveReplicas.erase(State().LiveReplicas.find(FSequence));
}

TSemanticMapContext *detail::OpenMapPrimary() {
  TMapLock lock;
  TSemanticMap *map = State().OpenMap;
  return map ? map->FPrimary : nullptr;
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
  ~TSemanticMapGarbageCollector() { Stop(); }

  void Start() {
    std::lock_guard guard(FMutex);
    if (FThread.joinable())
      return;
    FStop = false;
    FThread = std::thread([this] { Run(); });
    FThreadId.store(FThread.get_id());
  }

  void Stop() {
    {
      std::lock_guard guard(FMutex);
      if (!FThread.joinable())
        return;
      FStop = true;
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
      if (FStop)
        return;
      uint64_t target = FRequested;
      lock.unlock();
      int freed = Collect();
      lock.lock();
      FCompleted = target;
      FLastFreed = freed;
      FDone.notify_all();
    }
  }

  // Takes what nobody can reach under the lock, frees it outside.
  static int Collect() {
    std::vector<TSemanticMapContext *> contexts;
    std::vector<TAbstractCodeEntity *> entities;
    {
      TMapLock lock;
      auto &released = State().Released;
      for (size_t i = released.size(); i-- > 0;) {
        TSemanticMapContext *context = released[i];
        if (context->IsPrimary() && !Unreachable(static_cast<TPrimarySemanticMapContext *>(context)->FReleaseSequence))
          continue;
        contexts.push_back(context);
        released.erase(released.begin() + ptrdiff_t(i));
      }
      auto &pending = State().WithPendingFrees;
      for (size_t i = pending.size(); i-- > 0;) {
        TPrimarySemanticMapContext *primary = pending[i];
        auto &frees = primary->FPendingFrees;
        // Released in order, so the ones free to go are a prefix.
        auto end = frees.begin();
        while (end != frees.end() && Unreachable(end->second))
          entities.push_back((end++)->first);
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
    for (TSemanticMapContext *context : contexts)
      try {
        context->DestroyEntities();
        delete context;
      } catch (...) {
      }
    return int(contexts.size() + entities.size());
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::thread FThread;
  std::atomic<std::thread::id> FThreadId{};
  bool FStop = false;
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
void StopSemanticMapCollector() { Collector().Stop(); }
bool IsCollectorThread() { return Collector().IsCollectorThread(); }
int CollectSemanticMapsNow() { return Collector().CollectNow(); }

void LockSemanticMaps() { foundation::EnterLock(State().Lock); }
void UnlockSemanticMaps() { foundation::LeaveLock(State().Lock); }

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
  if (State().OpenMap == this)
    State().OpenMap = nullptr;
  ReleaseContext(FPrimary, true);
  FPrimary = nullptr;
}

void TSemanticMap::ReleaseContext(TSemanticMapContext *context, bool freeAll) {
  context->FFreeAll = freeAll;
  if (context->IsPrimary())
    static_cast<TPrimarySemanticMapContext *>(context)->FReleaseSequence = State().ReplicaSequence;
  State().Released.push_back(context);
}

void TSemanticMap::Reset() {
  TMapLock lock;
  ResetLocked();
}

void TSemanticMap::ResetLocked() {
  if (FPrimary)
    ReleaseContext(FPrimary, true);
  FPrimary = new TPrimarySemanticMapContext();
  if (GCurrentTransaction && GCurrentTransaction->FMap == this) {
    GCurrentTransaction->FContext = FPrimary;
    detail::GThreadContext = FPrimary;
  }
  FServerProgrammeIndex = 0;
  FBrowserProgrammeIndex = 0;
  if (!FHooks.CreateProgrammes)
    return;
  // The programmes register in the new primary whatever the thread's
  // context is.
  TSemanticMapContext *saved = detail::GThreadContext;
  detail::GThreadContext = FPrimary;
  TAbstractCodeEntity *server = nullptr;
  TAbstractCodeEntity *browser = nullptr;
  try {
    FHooks.CreateProgrammes(server, browser);
  } catch (...) {
    detail::GThreadContext = saved;
    throw;
  }
  detail::GThreadContext = saved;
  FServerProgrammeIndex = server ? server->GetIndex() : 0;
  FBrowserProgrammeIndex = browser ? browser->GetIndex() : 0;
}

TPrimarySemanticMapContext *TSemanticMap::Primary() const {
  TMapLock lock;
  return FPrimary;
}

TSemanticMapContext *TSemanticMap::ContextForThread() const {
  if (GCurrentTransaction && GCurrentTransaction->FMap == this)
    return GCurrentTransaction->FContext;
  TMapLock lock;
  return FPrimary;
}

TAbstractCodeEntity *TSemanticMap::ProgrammeAt(int32_t index) const {
  if (index == 0)
    return nullptr;
  return SemanticMapSlotObject(ContextForThread()->Slots()[index]);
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
  return Admitted(kind);
}

bool TSemanticMap::BeginTransaction(TTransactionKind kind) {
  TMapLock lock;
  // Reporting success here would let the inner end close the outer
  // transaction early.
  if (GCurrentTransaction)
    throw ESemanticMapError(msg::TransactionPerThread);
  if (!Admitted(kind))
    return false;
  auto *transaction = new TSemanticMapTransaction(kind, this);
  if (kind == TTransactionKind::Exclusive) {
    transaction->FContext = FPrimary;
  } else {
    auto *replica = new TReplicateSemanticMapContext(FPrimary);
    replica->CopyFrom(*FPrimary);
    TSlotWord *slots = replica->FSlots.get();
    for (int32_t i = 1; i < replica->FCount; ++i)
      if (!replica->IsFree(i))
        slots[i] |= SlotShared;
    transaction->FContext = replica;
  }
  State().Active.push_back(transaction);
  SetThreadTransaction(transaction);
  return true;
}

void TSemanticMap::EndTransaction() {
  TMapLock lock;
  TSemanticMapTransaction *transaction = GCurrentTransaction;
  if (!transaction)
    return; // the compiler log, where this would be noted, writes nothing
  switch (transaction->FKind) {
  case TTransactionKind::Exclusive:
    break;
  case TTransactionKind::Write:
    transaction->FMap->Commit(*transaction);
    break;
  case TTransactionKind::None:
    ReleaseContext(transaction->FContext, false);
    break;
  }
  transaction->FContext = nullptr;
  std::erase(State().Active, transaction);
  delete transaction;
  SetThreadTransaction(nullptr);
}

// Under the lock. The replica becomes the new primary. Beyond the plain
// rule, a slot that the old primary changed outside the transaction (freed
// or reused by a thread without one) is never carried over, so no object
// ends up owned by two primaries.
void TSemanticMap::Commit(TSemanticMapTransaction &transaction) {
  auto *replica = static_cast<TReplicateSemanticMapContext *>(transaction.FContext);
  TPrimarySemanticMapContext *old = FPrimary;
  assert(replica->Primary() == old && "the map was reset under a write transaction");
  TSlotWord *oldSlots = old->FSlots.get();
  TSlotWord *replicaSlots = replica->FSlots.get();
  const int32_t oldCount = old->FCount;

  // 1. The old primary's objects that the transaction replaced or dropped.
  for (int32_t i = 1; i < oldCount; ++i) {
    if (old->IsFree(i))
      continue;
    TSlotWord word = replicaSlots[i];
    bool carried = !replica->IsFree(i) && !(word & SlotReleased) &&
                   SemanticMapSlotObject(word) == SemanticMapSlotObject(oldSlots[i]);
    if (!carried)
      oldSlots[i] |= SlotReleased;
  }
  // 2.
  ReleaseContext(old, false);
  // 3.
  auto *primary = new TPrimarySemanticMapContext(replica->FCapacity);
  primary->CopyFrom(*replica);
  FPrimary = primary;
  // 4. Adopt, rebuilding the free list so the highest free index comes first.
  TSlotWord *slots = primary->FSlots.get();
  int32_t head = -1;
  for (int32_t i = 1; i < primary->FCount; ++i) {
    TSlotWord word = replicaSlots[i];
    bool drop = replica->IsFree(i) || (word & SlotReleased);
    if (!drop && (word & SlotShared))
      drop = i >= oldCount || old->IsFree(i) || SemanticMapSlotObject(oldSlots[i]) != SemanticMapSlotObject(word);
    if (drop) {
      primary->MarkFree(i, head);
      head = i;
      continue;
    }
    TSlotWord object = word & ~SlotTagMask;
    slots[i] = object;
    primary->MarkUsed(i);
    replicaSlots[i] = object | SlotShared;
  }
  primary->FFreeHead = head;
  // 5.
  ReleaseContext(replica, false);
}

TSemanticMapTransaction *TSemanticMap::GetCurrentTransaction() { return GCurrentTransaction; }

void TSemanticMap::SetCurrentTransaction(TSemanticMapTransaction *transaction) { SetThreadTransaction(transaction); }

// The map file

void TSemanticMap::SaveToFile(const std::string &fileName) {
  rtl::TMemoryStream stream;
  {
    TMapLock lock;
    const TPrimarySemanticMapContext &primary = *FPrimary;
    WriteLE<int32_t>(stream, FileVersion);
    WriteLE<int32_t>(stream, FServerProgrammeIndex);
    WriteLE<int32_t>(stream, FBrowserProgrammeIndex);
    FSymbols->SaveToStream(stream);
    WriteLE<int32_t>(stream, primary.FFreeHead);
    WriteLE<int32_t>(stream, primary.FCount);
    for (int32_t i = 1; i < primary.FCount; ++i) {
      if (primary.IsFree(i)) {
        WriteLE<uint8_t>(stream, 0);
        WriteLE<int32_t>(stream, int32_t(intptr_t(primary.FSlots[i])));
      } else {
        SemanticMapSlotObject(primary.FSlots[i])->WriteToStream(stream, true);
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
    return SemanticMapSlotObject(FContext->Slots()[index])->IsKindOf(kind);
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
      SemanticMapSlotObject(context.Slots()[index])->ChildIndexes(children);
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
    context->FSlots[i] = reinterpret_cast<TSlotWord>(entity);
    context->MarkUsed(i);
    context->FCount = i + 1; // from here on the collector frees it
    entity->ReadFromStream(stream);
  }
  // The free list must reach every free slot once and nothing else.
  int32_t steps = 0;
  for (int32_t at = freeHead; at != -1; at = int32_t(intptr_t(context->FSlots[at]))) {
    if (!context->IsFree(at) || ++steps > freeSlots)
      return false;
  }
  if (steps != freeSlots)
    return false;
  if (!reader.Refers(server, TEntityKind::AbstractCodeEntity) ||
      !reader.Refers(browser, TEntityKind::AbstractCodeEntity))
    return false;
  for (int32_t i = 1; i < count; ++i)
    if (!context->IsFree(i) && !SemanticMapSlotObject(context->FSlots[i])->IndexesValid(reader))
      return false;
  if (!ChildLinksAcyclic(*context))
    return false;
  context->FFreeHead = freeHead;

  ReleaseContext(FPrimary, true);
  FPrimary = context;
  reader.FContext = nullptr;
  if (GCurrentTransaction && GCurrentTransaction->FMap == this) {
    GCurrentTransaction->FContext = FPrimary;
    detail::GThreadContext = FPrimary;
  }
  FServerProgrammeIndex = server;
  FBrowserProgrammeIndex = browser;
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
      rtl::TFileStream stream(fileName, rtl::fmOpenRead);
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

void SetOpenSemanticMap(TSemanticMap *map) {
  TMapLock lock;
  State().OpenMap = map;
}

TSemanticMap *OpenSemanticMap() {
  TMapLock lock;
  return State().OpenMap;
}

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
