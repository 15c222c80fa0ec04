// The semantic map of an open project: its contexts, the three transaction
// kinds, the collector thread that frees released contexts, and the map
// file.
#pragma once

#include "compiler/model/SemanticMapContext.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace bravel::foundation {
class TSymbolTable;
}

namespace bravel::compiler::model {

class TAbstractCodeEntity;
class TSemanticMap;
class TMapReader;

// Kinds are written into the compiler's requests: append, never reorder.
enum class TTransactionKind : uint8_t {
  Exclusive = 0, // works on the primary itself; admitted when nothing runs
  Write = 1,     // works on a replica that becomes the primary at its end
  None = 2,      // reads a replica whose changes are dropped at its end
};
const char *TransactionKindName(TTransactionKind kind);

// One thread's transaction; the thread (or a main-thread action that borrows
// it) is the only user of its context.
class TSemanticMapTransaction : public TAbstractSMPObject {
public:
  TTransactionKind Kind() const { return FKind; }
  TSemanticMap *Map() const { return FMap; }
  TSemanticMapContext *Context() const { return FContext; }
  std::thread::id ThreadId() const { return FThreadId; }

private:
  friend class TSemanticMap;
  TSemanticMapTransaction(TTransactionKind kind, TSemanticMap *map) : FKind(kind), FMap(map) {}
  TTransactionKind FKind;
  TSemanticMap *FMap;
  TSemanticMapContext *FContext = nullptr;
  std::thread::id FThreadId = std::this_thread::get_id();
  // A read transaction begun without the lock.
  bool FLockFree = false;
};

// What the map asks of the layers above it, which it may not see.
struct TSemanticMapHooks {
  // Creates the empty server and browser programmes in the calling thread's
  // current context (the new primary) and answers them.
  std::function<void(TAbstractCodeEntity *&server, TAbstractCodeEntity *&browser)> CreateProgrammes;
  // After a map file was read: drops the units whose project items are gone.
  std::function<void(TSemanticMap &)> Loaded;
  // After every load that found a file: gives both programmes their project.
  std::function<void(TSemanticMap &)> AttachProject;
};

// The map of one project, owned by the project. Any thread; the lock of all
// maps guards the transaction lists, the released contexts and changes of
// the primary. The primary is published by one atomic pointer store and read
// without the lock (see EndPrimaryReads); a "None" transaction normally
// begins and ends without it (see BeginReadTransaction).
class TSemanticMap : public TAbstractSMPObject {
public:
  static constexpr int32_t FileVersion = 18;

  explicit TSemanticMap(TSemanticMapHooks hooks = {}, foundation::TSymbolTable *symbols = nullptr);
  // Hands the primary to the collector with FreeAll.
  ~TSemanticMap() override;
  TSemanticMap(const TSemanticMap &) = delete;
  TSemanticMap &operator=(const TSemanticMap &) = delete;

  // Replaces the primary by an empty one with new programmes.
  void Reset();
  // A read of the primary outside a transaction (see EndPrimaryReads).
  TPrimarySemanticMapContext *Primary() const;

  // Both read the calling thread's context of this map: its transaction's,
  // else the primary.
  TAbstractCodeEntity *GetServerProgramme() const;
  TAbstractCodeEntity *GetBrowserProgramme() const;
  void SetServerProgramme(const TAbstractCodeEntity *programme);
  void SetBrowserProgramme(const TAbstractCodeEntity *programme);
  int32_t ServerProgrammeIndex() const { return FServerProgrammeIndex; }
  int32_t BrowserProgrammeIndex() const { return FBrowserProgrammeIndex; }

  // Whether a transaction of the kind would be admitted now.
  static bool TryLock(TTransactionKind kind);
  // True when the transaction was admitted and is now the thread's; false
  // when refused (nothing is queued). A thread holds one transaction: a
  // second begin raises ESemanticMapError.
  bool BeginTransaction(TTransactionKind kind);
  // Ends the thread's transaction: a "Write" commits, a "None" drops its
  // replica. Without a transaction nothing happens. A "Write" whose base is
  // no longer the primary (the map was reset or loaded meanwhile) drops its
  // changes and raises ESemanticMapError; the transaction is ended either
  // way.
  static void EndTransaction();
  static TSemanticMapTransaction *GetCurrentTransaction();
  static void SetCurrentTransaction(TSemanticMapTransaction *transaction);

  // The primary with the symbol table; written aside and renamed.
  void SaveToFile(const std::string &fileName);
  // Reads a map file and deletes it. No file: the map stays as it is. A
  // file of another version, a damaged or a hostile one: an empty map.
  void LoadFromFile(const std::string &fileName);

private:
  friend TSemanticMapContext *detail::OpenMapPrimary();
  friend class TMapReader;
  // Under the lock: hands a context to the collector.
  static void ReleaseContext(TSemanticMapContext *context, bool freeAll);
  // A "None" transaction begun without the lock: begun, or not while
  // another thread holds the lock (wait for it and try again), or the lock
  // must decide.
  enum class TReadBegin { Begun, LockHeld, Locked };
  TReadBegin BeginReadTransaction();
  TSemanticMapContext *ContextForThread() const;
  TAbstractCodeEntity *ProgrammeAt(int32_t index) const;
  void ResetLocked();
  bool ReadMap(TMapReader &reader);
  // Under the lock: makes primary the committed state with one pointer
  // store, which readers outside a transaction load without the lock.
  void Publish(TPrimarySemanticMapContext *primary);
  void Commit(TReplicateSemanticMapContext &replica);

  TSemanticMapHooks FHooks;
  foundation::TSymbolTable *FSymbols;
  std::atomic<TPrimarySemanticMapContext *> FPrimary{nullptr};
  int32_t FServerProgrammeIndex = 0;
  int32_t FBrowserProgrammeIndex = 0;
};

// The map file of a project: its build folder, the project's name, ".Smp".
std::string SemanticMapFileName(const std::string &buildDir, const std::string &projectName);

// The map whose primary a thread without a transaction reads: the open
// project's. The project layer sets it on open and clears it on close.
void SetOpenSemanticMap(TSemanticMap *map);
TSemanticMap *OpenSemanticMap();
// Resets the open map inside an "Exclusive" transaction; nothing when no map
// is open or the transaction is not admitted.
void ResetActiveProjectMap();

void LockSemanticMaps();
void UnlockSemanticMaps();

// The scratch arrays of the current context.
void AcquireScratchTables();
void ReleaseScratchTables();
bool HasScratchTables();
uint8_t *CurrentScratchBytes();
uint32_t *CurrentScratchWords();

// A thread without a transaction reads the open map's primary without a
// lock, and may keep what it read (the context, entity pointers) until it
// calls this: contexts and objects replaced or released after its first
// read since its last call are not freed before. The main thread calls it
// when its event loop goes idle; the end of a thread counts as a call.
void EndPrimaryReads();

// The collector: started at start-up, stopped at shut-down. Every 1000 ms
// it destroys the released contexts and objects nobody can reach any more
// (no transaction's replica, no reader of a primary outside a transaction),
// outside the lock. Stopping ends the calling thread's primary reads and
// collects until nothing more can go; what a transaction or another
// thread's primary reads still hold then stays.
void StartSemanticMapCollector();
void StopSemanticMapCollector();
bool IsCollectorThread();
// Ends the calling thread's primary reads, wakes the collector for one
// collection and waits for it; answers how many contexts and released
// objects it freed. 0 when the collector is stopped.
int CollectSemanticMapsNow();

} // namespace bravel::compiler::model
