// Tests of main-thread actions: hand-over, dropping, EnterLock and a stress run.
#include "foundation/MainThread.h"

#include "foundation/CriticalSection.h"
#include "foundation/Dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bravel::foundation {
namespace {

// The test program's main thread is the one that runs the tests.
class TRecordMainThread : public ::testing::Environment {
public:
  // Googletest calls this once, before the first test and on the thread that runs the tests, so
  // IsMainThread() has its answer by then.
  void SetUp() override { RecordMainThread(); }
};
// Registered while globals are initialized, before the tests can start. Googletest owns the
// environment from then on and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment *const GRecordMainThread =
    ::testing::AddGlobalTestEnvironment(new TRecordMainThread);

class TFlagAction : public TMainThreadAction {
public:
  // The members are plain, not atomic: the tests read them only after the call that ran the action
  // has returned, or after the worker was waited for.
  void Execute() override {
    ++FRuns;
    FOnMainThread = IsMainThread();
  }
  int FRuns = 0;
  bool FOnMainThread = false;
};

// A main window that exists and has its handle; gone again afterwards.
class MainThreadActions : public ::testing::Test {
protected:
  void SetUp() override { OpenWindow(); }
  // The window flags and the error handler are shared by the whole process, so each test has to
  // give them back or the next one would start with them.
  void TearDown() override {
    SetMainWindowExists(false);
    SetMainWindowClosing(false);
    SetMainWindowHasHandle(false);
    MainDispatcher().SetErrorHandler(nullptr);
  }
  // By the time the window exists it is already not closing and has its handle.
  static void OpenWindow() {
    SetMainWindowClosing(false);
    SetMainWindowHasHandle(true);
    SetMainWindowExists(true);
  }
  // Runs the action on a worker while the main thread serves; the action's
  // runs once the worker has returned.
  static int RunFromWorker(TFlagAction &action) {
    // The async policy forces a thread of its own. A deferred call would never report ready below,
    // and the loop would not end.
    auto done = std::async(std::launch::async, [&] { RunInMainThread(action); });
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      // The wait is limited to 10 ms so that the loop looks at the worker again even when no
      // further message comes, as happens once the action has run.
      MainDispatcher().WaitForMessage(MainThreadActionMessage, MainThreadActionMessage,
                                      std::chrono::milliseconds(10));
      ProcessPendingActions();
    }
    // get() rethrows what the worker threw, and it orders the worker's writes before the read of
    // FRuns.
    done.get();
    return action.FRuns;
  }
};

TEST_F(MainThreadActions, RunsOnTheMainThreadFromEveryThread) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_FALSE(std::async(std::launch::async, [] { return IsMainThread(); }).get());
  TFlagAction direct;
  // Called on the main thread itself, the action runs inside the call, with no message loop
  // needed.
  RunInMainThread(direct);
  EXPECT_EQ(direct.FRuns, 1);
  TFlagAction handed;
  EXPECT_EQ(RunFromWorker(handed), 1);
  EXPECT_TRUE(handed.FOnMainThread);
}

TEST_F(MainThreadActions, DropsActionsWhileTheWindowIsMissingOrClosing) {
  struct TCase {
    const char *Name;
    bool Exists, Closing, HasHandle;
  };
  // Each row breaks the state of an open window differently. In the second row the handle alone is
  // not enough, and in the last one closing wins over waiting for a handle.
  const TCase cases[] = {
      {"before the window exists", false, false, false},
      {"window destroyed, handle kept", false, false, true},
      {"closing", true, true, true},
      {"closing before a handle", true, true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    SetMainWindowExists(c.Exists);
    SetMainWindowClosing(c.Closing);
    SetMainWindowHasHandle(c.HasHandle);
    TFlagAction onMain;
    RunInMainThread(onMain);
    EXPECT_EQ(onMain.FRuns, 0);
    // The worker returns without the main thread serving anything.
    TFlagAction fromWorker;
    // get() blocks the main thread, so a worker that waited to be served would hang the test here.
    std::async(std::launch::async, [&] { RunInMainThread(fromWorker); }).get();
    EXPECT_EQ(fromWorker.FRuns, 0);
    // A dropped action must not leave a message in the queue either.
    EXPECT_FALSE(MainDispatcher().ProcessMessages());
  }
}

TEST_F(MainThreadActions, ClosingReleasesAWaitingWorkerWithoutRunningItsAction) {
  TFlagAction action;
  auto done = std::async(std::launch::async, [&] { RunInMainThread(action); });
  // Returns once the worker has posted its message but does not run the action, so the closing
  // below meets an action that is still pending.
  ASSERT_TRUE(MainDispatcher().WaitForMessage(MainThreadActionMessage, MainThreadActionMessage));
  SetMainWindowClosing(true);
  // The worker can return only because closing released it, since this thread has processed
  // nothing.
  done.get();
  EXPECT_FALSE(MainDispatcher().ProcessMessages());
  EXPECT_EQ(action.FRuns, 0);
}

TEST_F(MainThreadActions, AWorkerWaitsForTheHandleThenRuns) {
  // The handle is taken away before the worker starts. Whether it comes back before or after the
  // worker reaches its call depends on timing, and either way the action must run exactly once.
  SetMainWindowHasHandle(false);
  TFlagAction action;
  auto done = std::async(std::launch::async, [&] { RunInMainThread(action); });
  SetMainWindowHasHandle(true);
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    MainDispatcher().WaitForMessage(MainThreadActionMessage, MainThreadActionMessage,
                                    std::chrono::milliseconds(10));
    ProcessPendingActions();
  }
  EXPECT_EQ(action.FRuns, 1);
}

class TThrowingAction : public TFlagAction {
public:
  // The run is counted before the throw, so FRuns is 1 for an action that failed.
  void Execute() override {
    TFlagAction::Execute();
    throw std::runtime_error("action failed");
  }
};

TEST_F(MainThreadActions, ErrorsPropagateOnTheMainThreadAndAreShownOnceForAWorker) {
  std::vector<std::string> shown;
  // The handler refers to a local of this test, so it must not stay set for later tests; TearDown
  // resets it.
  MainDispatcher().SetErrorHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception &e) {
      shown.push_back(e.what());
    }
  });
  TThrowingAction direct;
  // On the main thread the caller gets the exception itself, and the handler is not called.
  EXPECT_THROW(RunInMainThread(direct), std::runtime_error);
  EXPECT_TRUE(shown.empty());
  TThrowingAction handed;
  // The worker's call returns normally although the action threw; otherwise get() in RunFromWorker
  // would rethrow the error here.
  EXPECT_EQ(RunFromWorker(handed), 1);
  EXPECT_EQ(shown, std::vector<std::string>{"action failed"});
}

TEST_F(MainThreadActions, AnActionMayRunAnotherOneDirectly) {
  class TOuter : public TFlagAction {
  public:
    // Execute already runs on the main thread, so the inner action has to run at once. If it were
    // queued and waited for, the thread would wait for itself.
    void Execute() override {
      TFlagAction::Execute();
      RunInMainThread(FInner);
    }
    TFlagAction FInner;
  } outer;
  EXPECT_EQ(RunFromWorker(outer), 1);
  EXPECT_EQ(outer.FInner.FRuns, 1);
}

// The worker holds the section and needs the main thread, while the main thread wants the section.
// A plain Enter would block both for good; EnterLock runs the pending action while it waits.
TEST_F(MainThreadActions, EnterLockServesTheWorkerThatHoldsTheLock) {
  TCriticalSection section;
  TFlagAction action;
  std::promise<void> holding;
  std::thread worker([&] {
    section.Enter();
    holding.set_value();
    RunInMainThread(action);
    section.Leave();
  });
  // Makes sure the worker has the section first. Otherwise EnterLock could get it at once and
  // there would be nothing to serve.
  holding.get_future().wait();
  EnterLock(section);
  // The section became free only after the worker's call had returned, so the run is already
  // counted.
  EXPECT_EQ(action.FRuns, 1);
  LeaveLock(section);
  worker.join();
}

// Run with ./test.sh --tsan as well.
TEST(MainThreadStress, WorkersHandOverWhileTheMainThreadWaitsInEnterLock) {
  // 8 workers with 10000 calls each make 80000 actions. The window closes after at least 40000
  // have run, so there are calls on both sides of the closing.
  constexpr int Workers = 8;
  constexpr int Calls = 10000;
  SetMainWindowClosing(false);
  SetMainWindowHasHandle(true);
  SetMainWindowExists(true);

  class TCountAction : public TMainThreadAction {
  public:
    explicit TCountAction(std::atomic<int> &executed) : FExecuted(executed) {}
    // Only FExecuted is shared by all the workers' actions and needs to be atomic; FRuns belongs
    // to one action.
    void Execute() override {
      ++FRuns;
      ++FExecuted;
    }
    std::atomic<int> &FExecuted;
    int FRuns = 0;
  };

  TCriticalSection section;
  std::atomic<int> executed{0};
  std::atomic<int> faults{0};
  std::vector<int> ran(Workers, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < Workers; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < Calls; ++i) {
        TCountAction action(executed);
        // Even rounds hold the section, so the main thread must serve them from inside EnterLock;
        // odd rounds leave it free.
        const bool holdLock = i % 2 == 0;
        // The flag is read on both sides of the call because the closing can fall in between. With
        // false before and true after, zero runs and one run are both correct.
        const bool closedBefore = MainWindowClosing();
        if (holdLock)
          section.Enter();
        RunInMainThread(action);
        if (holdLock)
          section.Leave();
        const bool closedAfter = MainWindowClosing();
        // Before the closing flag every action runs exactly once; after it
        // none runs.
        if (action.FRuns > 1 || (!closedAfter && action.FRuns != 1) || (closedBefore && action.FRuns != 0))
          ++faults;
        // Each worker writes only its own element, so the vector needs no lock.
        ran[w] += action.FRuns;
      }
    });

  while (executed.load() < Workers * Calls / 2) {
    EnterLock(section);
    LeaveLock(section);
    ProcessPendingActions();
    MainDispatcher().WaitForMessage(MainThreadActionMessage, MainThreadActionMessage,
                                    std::chrono::milliseconds(10));
  }
  SetMainWindowClosing(true);
  // Actions run only on this thread, and from here on it serves none, so the count is final
  // although workers are still calling.
  const int executedAtClose = executed.load();
  // Nothing serves the workers any more: they finish only because their
  // actions are dropped.
  for (std::thread &worker : workers)
    worker.join();

  int total = 0;
  for (int r : ran)
    total += r;
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(executed.load(), executedAtClose);
  // Two independent counts must agree: what the workers saw of their own actions, and what the
  // actions counted themselves.
  EXPECT_EQ(total, executed.load());
  EXPECT_GE(total, Workers * Calls / 2);
  EXPECT_FALSE(MainDispatcher().ProcessMessages());

  // This test has no fixture, so it has to reset the shared window flags itself.
  SetMainWindowExists(false);
  SetMainWindowClosing(false);
  SetMainWindowHasHandle(false);
}

} // namespace
} // namespace bravel::foundation
