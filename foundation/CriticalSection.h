// The environment's locks: a re-entrant critical section, entered through
// EnterLock so that the main thread keeps running handed-over actions while
// it waits.
#pragma once

#include <mutex>

namespace bravel::foundation {

// Re-entrant: the owning thread may enter again; each Enter needs its Leave.
class TCriticalSection {
public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection &) = delete;
  TCriticalSection &operator=(const TCriticalSection &) = delete;

  void Enter() { FMutex.lock(); }
  bool TryEnter() { return FMutex.try_lock(); }
  void Leave() { FMutex.unlock(); }

private:
  std::recursive_mutex FMutex;
};

// On the main thread: polls the section every 1 ms and runs pending
// main-thread actions meanwhile. Elsewhere: a plain blocking enter.
void EnterLock(TCriticalSection &section);
void LeaveLock(TCriticalSection &section);

// Holds a section for a scope, entered through EnterLock.
class TLockGuard {
public:
  explicit TLockGuard(TCriticalSection &section) : FSection(section) { EnterLock(FSection); }
  ~TLockGuard() { LeaveLock(FSection); }
  TLockGuard(const TLockGuard &) = delete;
  TLockGuard &operator=(const TLockGuard &) = delete;

private:
  TCriticalSection &FSection;
};

} // namespace bravel::foundation
