// Main-thread actions and the environment's way of entering locks.
#include "foundation/MainThread.h"

#include "foundation/CriticalSection.h"
#include "foundation/Dispatcher.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bravel::foundation {

namespace {

std::atomic<std::thread::id> GMainThreadId{};

// The main window's state. The action handler is bound on the main
// dispatcher exactly while the window exists, is not closing and has its
// handle; binding and unbinding happen under FMutex, so a worker's hand-over
// either reaches a bound handler or is dropped, and unbinding releases every
// worker that waits.
struct TMainWindowState {
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FExists = false;
  bool FClosing = false;
  bool FHasHandle = false;
  bool FBound = false;

  bool Dropping() const { return !FExists || FClosing; }

  void UpdateBinding() {
    const bool bind = !Dropping() && FHasHandle;
    if (bind == FBound)
      return;
    TDispatcher &dispatcher = MainDispatcher();
    if (bind)
      dispatcher.Bind(MainThreadActionMessage, [](uint32_t, uintptr_t, intptr_t lParam) -> intptr_t {
        reinterpret_cast<TMainThreadAction *>(lParam)->Execute();
        return 0;
      });
    else
      dispatcher.Unbind(MainThreadActionMessage);
    FBound = bind;
  }
};

TMainWindowState &MainWindow() {
  static TMainWindowState *state = new TMainWindowState;
  return *state;
}

// Sets one of the window's flags and binds or unbinds the action handler to
// match, then wakes the workers that wait for a change.
void SetMainWindowFlag(bool TMainWindowState::*flag, bool value) {
  TMainWindowState &window = MainWindow();
  {
    std::lock_guard lock(window.FMutex);
    window.*flag = value;
    window.UpdateBinding();
  }
  window.FChanged.notify_all();
}

bool MainWindowFlag(bool TMainWindowState::*flag) {
  TMainWindowState &window = MainWindow();
  std::lock_guard lock(window.FMutex);
  return window.*flag;
}

} // namespace

void RecordMainThread() { GMainThreadId.store(std::this_thread::get_id()); }

bool IsMainThread() { return std::this_thread::get_id() == GMainThreadId.load(); }

TDispatcher &MainDispatcher() {
  assert(GMainThreadId.load() != std::thread::id() && "RecordMainThread runs first");
  static TDispatcher *dispatcher = new TDispatcher(GMainThreadId.load());
  return *dispatcher;
}

void RunInMainThread(TMainThreadAction &action) {
  TMainWindowState &window = MainWindow();
  if (IsMainThread()) {
    {
      std::lock_guard lock(window.FMutex);
      if (window.Dropping())
        return;
    }
    action.Execute();
    return;
  }
  {
    std::unique_lock lock(window.FMutex);
    window.FChanged.wait(lock, [&] { return window.Dropping() || window.FHasHandle; });
    if (window.Dropping())
      return;
  }
  // Should the window lose its handle or start closing right now, the send
  // finds no handler and returns at once.
  MainDispatcher().Send(MainThreadActionMessage, 0, reinterpret_cast<intptr_t>(&action));
}

void ProcessPendingActions() {
  if (!IsMainThread())
    return;
  MainDispatcher().ProcessMessages(MainThreadActionMessage, MainThreadActionMessage);
}

void ProcessPaintMessages() {
  if (!IsMainThread())
    return;
  MainDispatcher().ProcessPaintEvents();
}

void EnterLock(TCriticalSection &section) {
  if (!IsMainThread()) {
    section.Enter();
    return;
  }
  // A worker that holds the section may be waiting for the main thread: keep
  // running handed-over actions until the section is free.
  while (!section.TryEnter()) {
    MainDispatcher().WaitForMessage(MainThreadActionMessage, MainThreadActionMessage,
                                    std::chrono::milliseconds(1));
    ProcessPendingActions();
  }
}

void LeaveLock(TCriticalSection &section) { section.Leave(); }

void SetMainWindowExists(bool exists) { SetMainWindowFlag(&TMainWindowState::FExists, exists); }
bool MainWindowExists() { return MainWindowFlag(&TMainWindowState::FExists); }
void SetMainWindowClosing(bool closing) { SetMainWindowFlag(&TMainWindowState::FClosing, closing); }
bool MainWindowClosing() { return MainWindowFlag(&TMainWindowState::FClosing); }
void SetMainWindowHasHandle(bool hasHandle) { SetMainWindowFlag(&TMainWindowState::FHasHandle, hasHandle); }
bool MainWindowHasHandle() { return MainWindowFlag(&TMainWindowState::FHasHandle); }

} // namespace bravel::foundation
