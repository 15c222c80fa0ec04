// The message dispatcher of a thread.
#include "foundation/Dispatcher.h"

#include <cassert>
#include <cstdio>

#include "platform/rtl/Exception.h"

namespace bravel::foundation {

// What a sender blocked in Send waits for; it lives on the sender's stack and
// is guarded by the dispatcher's mutex.
struct TDispatcher::TSendState {
  std::condition_variable Done;
  bool Finished = false;
  intptr_t Result = 0;
};

namespace {

// An exception_ptr cannot be inspected directly, so the error is thrown again and sorted by type,
// from rtl::Exception down to anything at all.
void WriteErrorToStderr(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const rtl::Exception &e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown error\n");
  }
}

} // namespace

TDispatcher::TDispatcher(std::thread::id owner) : FOwner(owner), FErrorHandler(WriteErrorToStderr) {}

TDispatcher::~TDispatcher() {
  std::lock_guard lock(FMutex);
  // Each sender still queued gets the result 0 its state began with; otherwise its wait in Send
  // would not end. Posted messages have nobody waiting and are just discarded.
  for (TEntry &entry : FQueue) {
    if (entry.Sender) {
      entry.Sender->Finished = true;
      entry.Sender->Done.notify_one();
    }
  }
  FQueue.clear();
}

void TDispatcher::Bind(uint32_t msg, TMessageHandler handler) {
  assert(handler && "a bound handler must be callable");
  std::lock_guard lock(FMutex);
  FHandlers[msg] = std::move(handler);
}

void TDispatcher::Unbind(uint32_t msg) {
  std::lock_guard lock(FMutex);
  FHandlers.erase(msg);
  // Posted messages of this number stay queued; Dispatch drops them when they are drained, unless
  // a handler has been bound again by then.
  for (auto it = FQueue.begin(); it != FQueue.end();) {
    if (it->Msg == msg && it->Sender) {
      it->Sender->Finished = true;
      it->Sender->Done.notify_one();
      it = FQueue.erase(it);
    } else {
      ++it;
    }
  }
}

bool TDispatcher::IsBound(uint32_t msg) const {
  std::lock_guard lock(FMutex);
  return FHandlers.count(msg) != 0;
}

void TDispatcher::Signal() {
  FArrived.notify_all();
  if (TDispatcherBackend *backend = FBackend.load())
    backend->Wake();
}

void TDispatcher::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard lock(FMutex);
    FQueue.push_back(TEntry{msg, wParam, lParam, nullptr});
  }
  Signal();
}

intptr_t TDispatcher::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // The owner thread would wait for itself if it queued the message, so the handler runs here,
  // ahead of whatever is already in the queue.
  if (IsOwnerThread())
    return Dispatch(TEntry{msg, wParam, lParam, nullptr});
  TSendState state;
  std::unique_lock lock(FMutex);
  // Checked under the same lock that Unbind takes, so a sender is either
  // queued before its handler goes (and released then) or not queued at all.
  if (FHandlers.count(msg) == 0)
    return 0;
  FQueue.push_back(TEntry{msg, wParam, lParam, &state});
  lock.unlock();
  Signal();
  lock.lock();
  // The owner thread may have completed the message before the lock was taken again; Finished is
  // then already true and the wait returns at once.
  state.Done.wait(lock, [&] { return state.Finished; });
  return state.Result;
}

intptr_t TDispatcher::Dispatch(const TEntry &entry) {
  TMessageHandler handler;
  {
    std::lock_guard lock(FMutex);
    auto it = FHandlers.find(entry.Msg);
    if (it == FHandlers.end())
      return 0;
    // The handler is copied and called without the mutex, so it may post, bind or send itself, and
    // even unbind its own number while it runs.
    handler = it->second;
  }
  try {
    return handler(entry.Msg, entry.WParam, entry.LParam);
  } catch (...) {
    // A failed handler counts as result 0, so ProcessMessages still goes on to Complete and a
    // blocked sender is let go.
    FErrorHandler(std::current_exception());
    return 0;
  }
}

void TDispatcher::Complete(TSendState *sender, intptr_t result) {
  std::lock_guard lock(FMutex);
  sender->Result = result;
  sender->Finished = true;
  // Notified while the mutex is held: the sender cannot leave Send, and so destroy the state on
  // its stack, before this call is done with it.
  sender->Done.notify_one();
}

bool TDispatcher::HasMessageLocked(uint32_t first, uint32_t last) const {
  for (const TEntry &entry : FQueue)
    if (entry.Msg >= first && entry.Msg <= last)
      return true;
  return false;
}

bool TDispatcher::ProcessMessages(uint32_t first, uint32_t last) {
  assert(IsOwnerThread() && "messages are processed on the dispatcher's owner thread");
  bool any = false;
  for (;;) {
    TEntry entry;
    {
      std::lock_guard lock(FMutex);
      // The search restarts at the front for each message, as a handler may have changed the queue
      // or drained it itself. With 5, 20, 7 queued and the range 1..10, 5 and 7 run and 20 stays.
      auto it = FQueue.begin();
      while (it != FQueue.end() && (it->Msg < first || it->Msg > last))
        ++it;
      if (it == FQueue.end())
        return any;
      entry = *it;
      FQueue.erase(it);
    }
    any = true;
    const intptr_t result = Dispatch(entry);
    if (entry.Sender)
      Complete(entry.Sender, result);
  }
}

bool TDispatcher::WaitForMessage(uint32_t first, uint32_t last, std::chrono::milliseconds timeout) {
  std::unique_lock lock(FMutex);
  FArrived.wait_for(lock, timeout, [&] { return FQuit || FWakePending || HasMessageLocked(first, last); });
  // The wake is used up even when a message ended the wait. FQuit is left set, because Run is what
  // consumes it.
  FWakePending = false;
  return HasMessageLocked(first, last);
}

bool TDispatcher::WaitForMessage(uint32_t first, uint32_t last) {
  std::unique_lock lock(FMutex);
  FArrived.wait(lock, [&] { return FQuit || FWakePending || HasMessageLocked(first, last); });
  FWakePending = false;
  return HasMessageLocked(first, last);
}

void TDispatcher::Run() {
  assert(IsOwnerThread() && "the loop runs on the dispatcher's owner thread");
  for (;;) {
    ProcessMessages();
    {
      std::unique_lock lock(FMutex);
      // Tested only after a drain, so messages queued before Quit still run. Clearing the flag
      // lets Run be called again.
      if (FQuit) {
        FQuit = false;
        return;
      }
    }
    WaitForMessage();
  }
}

void TDispatcher::Quit() {
  {
    std::lock_guard lock(FMutex);
    FQuit = true;
  }
  Signal();
}

void TDispatcher::Wake() {
  {
    std::lock_guard lock(FMutex);
    FWakePending = true;
  }
  Signal();
}

void TDispatcher::ProcessEvents() {
  if (TDispatcherBackend *backend = FBackend.load())
    backend->ProcessEvents();
  else
    ProcessMessages();
}

void TDispatcher::ProcessPaintEvents() {
  if (TDispatcherBackend *backend = FBackend.load())
    backend->ProcessPaintEvents();
}

void TDispatcher::SetErrorHandler(TDispatchErrorHandler handler) {
  FErrorHandler = handler ? std::move(handler) : TDispatchErrorHandler(WriteErrorToStderr);
}

} // namespace bravel::foundation
