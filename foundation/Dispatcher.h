// The message dispatcher of a thread: posted and sent messages by number, a
// blocking cross-thread send, and drains limited to a range of numbers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace bravel::foundation {

using TMessageHandler = std::function<intptr_t(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;
using TDispatchErrorHandler = std::function<void(std::exception_ptr error)>;

inline constexpr uint32_t FirstMessage = 0;
inline constexpr uint32_t LastMessage = UINT32_MAX;

// What binds a dispatcher to an outside event loop (the GUI's). Without a
// backend the owner thread drives the dispatcher itself with Run,
// WaitForMessage and ProcessMessages.
class TDispatcherBackend {
public:
  virtual ~TDispatcherBackend() = default;
  // Any thread: a message has arrived; have the owner thread's loop call
  // ProcessMessages soon. Must not block.
  virtual void Wake() = 0;
  // Owner thread: run every pending event of the loop once, the dispatcher's
  // messages among them.
  virtual void ProcessEvents() = 0;
  // Owner thread: repaint what waits to be repainted, delivering no input.
  virtual void ProcessPaintEvents() = 0;
};

// The message queue of one owner thread. Handlers are bound per message
// number and always run on the owner thread, one at a time.
//
// Threads: Post, Send, Wake and Quit from any thread; everything else on the
// owner thread.
class TDispatcher {
public:
  explicit TDispatcher(std::thread::id owner = std::this_thread::get_id());
  ~TDispatcher();
  TDispatcher(const TDispatcher &) = delete;
  TDispatcher &operator=(const TDispatcher &) = delete;

  std::thread::id Owner() const { return FOwner; }
  bool IsOwnerThread() const { return std::this_thread::get_id() == FOwner; }

  // Binding replaces an earlier handler of the number. Unbinding releases the
  // senders that wait for that number with result 0, without running them.
  void Bind(uint32_t msg, TMessageHandler handler);
  void Unbind(uint32_t msg);
  bool IsBound(uint32_t msg) const;

  // Queues the message and returns at once. A message whose number has no
  // handler when it is drained is dropped.
  void Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  // On the owner thread: runs the handler at once. Elsewhere: queues the
  // message and blocks until the owner thread has run it. The handler's
  // result, or 0 when the number has no handler (then nothing waits) or its
  // senders were released.
  intptr_t Send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);

  // Runs the queued messages numbered first..last in arrival order, also those
  // that arrive meanwhile; true when at least one was taken.
  bool ProcessMessages(uint32_t first = FirstMessage, uint32_t last = LastMessage);
  // Blocks until a message numbered first..last is queued, Wake or Quit is
  // called, or the timeout passes; true when such a message is queued.
  bool WaitForMessage(uint32_t first, uint32_t last, std::chrono::milliseconds timeout);
  bool WaitForMessage(uint32_t first = FirstMessage, uint32_t last = LastMessage);

  // The plain loop: processes and waits until Quit is called.
  void Run();
  void Quit();
  // Ends the owner thread's current wait without a message, or its next one
  // when it is not waiting.
  void Wake();

  // Every pending event once: the backend's loop when bound, else this
  // dispatcher's messages.
  void ProcessEvents();
  void ProcessPaintEvents();

  // Set during start-up, before other threads use the dispatcher.
  void SetBackend(TDispatcherBackend *backend) { FBackend.store(backend); }
  // Errors raised by handlers go here (the owner thread's ordinary error
  // display); by default their text is written to standard error.
  void SetErrorHandler(TDispatchErrorHandler handler);

private:
  struct TSendState;
  struct TEntry {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    // Sent messages: the sender waits on Done; null for posted ones.
    TSendState *Sender = nullptr;
  };

  bool HasMessageLocked(uint32_t first, uint32_t last) const;
  intptr_t Dispatch(const TEntry &entry);
  void Complete(TSendState *sender, intptr_t result);
  void Signal();

  const std::thread::id FOwner;
  mutable std::mutex FMutex;
  std::condition_variable FArrived;
  std::deque<TEntry> FQueue;
  std::map<uint32_t, TMessageHandler> FHandlers;
  // Set by Wake until the next wait has seen it, so no wake is lost.
  bool FWakePending = false;
  bool FQuit = false;
  std::atomic<TDispatcherBackend *> FBackend{nullptr};
  TDispatchErrorHandler FErrorHandler;
};

} // namespace bravel::foundation
