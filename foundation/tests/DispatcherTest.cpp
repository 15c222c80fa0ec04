// Tests of the message dispatcher: cross-thread sends, ranges, release and errors.
#include "foundation/Dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bravel::foundation {
namespace {

// The worker's Send waits until the owner thread has run the handler inside Run, so the second
// post of message 1 can't be queued before message 2 is done. The value sent back is what the
// handler returns: 21 * 2 gives 42.
TEST(TDispatcher, DeliversPostsAndSendsInArrivalOrderOnTheOwnerThread) {
  TDispatcher dispatcher;
  std::vector<std::string> seen;
  const std::thread::id owner = std::this_thread::get_id();
  for (uint32_t msg : {1u, 2u, 3u})
    dispatcher.Bind(msg, [&](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
      EXPECT_EQ(std::this_thread::get_id(), owner);
      seen.push_back(std::to_string(m) + ":" + std::to_string(w));
      // Message 3 is posted last, so Run ends only after the three messages before it have been
      // handled.
      if (m == 3)
        dispatcher.Quit();
      return l * 2;
    });
  intptr_t sent = 0;
  std::thread worker([&] {
    dispatcher.Post(1, 10);
    sent = dispatcher.Send(2, 20, 21);
    dispatcher.Post(1, 11);
    dispatcher.Post(3, 30);
  });
  dispatcher.Run();
  // The worker writes the plain variable sent, so it may be read only after the join.
  worker.join();
  EXPECT_EQ(sent, 42);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:10", "2:20", "1:11", "3:30"}));
  // On the owner thread a send runs the handler at once.
  EXPECT_EQ(dispatcher.Send(2, 0, 5), 10);
}

TEST(TDispatcher, ProcessesOnlyTheRangeAskedFor) {
  TDispatcher dispatcher;
  std::vector<uint32_t> seen;
  for (uint32_t msg : {0x2402u, 0x2408u, 0x2409u})
    dispatcher.Bind(msg, [&](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
      seen.push_back(m);
      return 0;
    });
  dispatcher.Post(0x2402);
  dispatcher.Post(0x2408);
  dispatcher.Post(0x2409);
  dispatcher.Post(0x2408);
  // Both bounds are inclusive. The call runs both 0x2408 messages, passing over the 0x2402 queued
  // before them, and leaves 0x2409 in the queue.
  EXPECT_TRUE(dispatcher.ProcessMessages(0x2408, 0x2408));
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x2408, 0x2408}));
  EXPECT_FALSE(dispatcher.ProcessMessages(0x2408, 0x2408));
  // With a zero timeout this is a poll; the two messages still queued lie outside the range and
  // don't count.
  EXPECT_FALSE(dispatcher.WaitForMessage(0x2408, 0x2408, std::chrono::milliseconds(0)));
  EXPECT_TRUE(dispatcher.ProcessMessages());
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x2408, 0x2408, 0x2402, 0x2409}));
}

TEST(TDispatcher, UnbindingReleasesWaitingSendersWithoutRunningThem) {
  TDispatcher dispatcher;
  int runs = 0;
  dispatcher.Bind(7, [&](uint32_t, uintptr_t, intptr_t) -> intptr_t { return ++runs; });
  auto result = std::async(std::launch::async, [&] { return dispatcher.Send(7, 0, 0); });
  // Waiting sees the queued send without running it. Unbinding any earlier could make Send find no
  // handler and return at once, and no waiting sender would be covered.
  ASSERT_TRUE(dispatcher.WaitForMessage(7, 7));
  dispatcher.Unbind(7);
  EXPECT_EQ(result.get(), 0);
  // Nothing is left to run, and a send to an unbound number does not wait.
  EXPECT_FALSE(dispatcher.ProcessMessages());
  // The owner thread blocks in get() and processes nothing here, so a send that waited would hang
  // the test.
  EXPECT_EQ(std::async(std::launch::async, [&] { return dispatcher.Send(7, 0, 0); }).get(), 0);
  dispatcher.Post(7);
  // A post to an unbound number is still queued and counts as processed, though no handler runs.
  EXPECT_TRUE(dispatcher.ProcessMessages());
  EXPECT_EQ(runs, 0);
}

TEST(TDispatcher, HandlerErrorsGoToTheErrorHandlerAndTheSenderResumes) {
  TDispatcher dispatcher;
  std::vector<std::string> errors;
  dispatcher.SetErrorHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception &e) {
      errors.push_back(e.what());
    }
  });
  dispatcher.Bind(5, [](uint32_t, uintptr_t, intptr_t) -> intptr_t { throw std::runtime_error("boom"); });
  auto result = std::async(std::launch::async, [&] { return dispatcher.Send(5, 0, 0); });
  ASSERT_TRUE(dispatcher.WaitForMessage(5, 5));
  EXPECT_TRUE(dispatcher.ProcessMessages());
  // The exception stays on the owner thread; had Send thrown, get() would rethrow it here instead
  // of giving 0.
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(errors, std::vector<std::string>{"boom"});
}

class TCountingBackend : public TDispatcherBackend {
public:
  void Wake() override { ++FWakes; }
  void ProcessEvents() override { ++FProcessed; }
  void ProcessPaintEvents() override {}
  // Atomic because Wake also runs on the posting thread, while FProcessed is touched only by the
  // test's own thread.
  std::atomic<int> FWakes{0};
  int FProcessed = 0;
};

TEST(TDispatcher, WakesItsBackendForEveryArrivalAndLetsItProcessEvents) {
  TDispatcher dispatcher;
  TCountingBackend backend;
  dispatcher.SetBackend(&backend);
  dispatcher.Bind(1, [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
  std::thread([&] { dispatcher.Post(1); }).join();
  dispatcher.Post(1);
  EXPECT_EQ(backend.FWakes.load(), 2);
  dispatcher.ProcessEvents();
  EXPECT_EQ(backend.FProcessed, 1);
  // The backend is declared after the dispatcher and so destroyed first; detaching it keeps the
  // dispatcher from holding a dangling pointer.
  dispatcher.SetBackend(nullptr);
}

} // namespace
} // namespace bravel::foundation
