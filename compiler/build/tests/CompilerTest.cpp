// Tests of the compiler's requests, its scheduler and completion worker,
// stopping background work, and the main-thread actions.
#include "compiler/build/Compiler.h"

#include "CompilerFixture.h"

#include <atomic>
#include <future>
#include <thread>

#include "compiler/build/CompilerActions.h"
#include "project/compilation/ProjectItemActions.h"
#include "platform/rtl/Exception.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"

namespace bravel::compiler::build::testing {
namespace {

// A word made of several tasks needs the locks of all of them together: twBuild collects all three
// kinds, while tbWiki and tbImages need none.
TEST(TCompilerRules, LockKindsFollowTheTaskWord) {
  const struct {
    uint16_t Word;
    uint8_t Kinds;
  } cases[] = {
      {twClearCache, lkExclusive},
      {twLoadAndBind, lkExclusive | lkWrite},
      {twCompletion, lkRead},
      {tbGenerateCode, lkRead},
      {twBuild, lkExclusive | lkWrite | lkRead},
      {tbWiki, 0},
      {tbImages, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LockKinds(c.Word), c.Kinds) << c.Word;
}

// A request is due once it has been left alone for Delay, or once it is older than 5000 ms, so
// steady editing cannot put it off for ever. Times are unsigned 32-bit milliseconds and the
// differences wrap with them: 0xFFFFFF00 lies 256 before the wrap, so at 100 the elapsed time is
// 256 + 100 = 356, still below 500.
TEST(TCompilerRules, RequestIsDueWhenQuietOrOld) {
  const struct {
    uint32_t Now, Created, LastUpdate, Delay;
    bool Due;
  } cases[] = {
      {1000, 0, 600, 500, false},         // touched 400 ms ago
      {1200, 0, 600, 500, true},          // quiet for 600 ms
      {4900, 0, 4800, 500, false},        // young and busy
      {5100, 0, 4800, 500, true},         // busy but older than 5000 ms
      {100, 0xFFFFFF00u, 0xFFFFFF00u, 500, false}, // across the wrap: 356 ms
      {400, 0xFFFFFF00u, 0xFFFFFF00u, 500, true},  // across the wrap: 656 ms
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsRequestDue(c.Now, c.Created, c.LastUpdate, c.Delay), c.Due) << c.Now << " " << c.LastUpdate;
}

using TRequestTest = TCompilerTest;

TEST_F(TRequestTest, LoadAndBindRequestsMergeTheirSources) {
  // While paused the compiler starts nothing, so the queue can be inspected without racing a run.
  Compiler->SetPaused(true);
  model::TSourceReferenceList first, second;
  first.AddReference(model::TargetServer, "Unit1");
  first.AddReference(model::TargetBrowser, "Form1");
  // Names are compared without case, so UNIT1 for the server is already in the list. Form1 is
  // there for the browser alone, so the server's Form1 is a new entry and lands at index 2.
  second.AddReference(model::TargetServer, "UNIT1");
  second.AddReference(model::TargetServer, "Form1");
  Compiler->RequestLoadAndBind(Project.get(), first, true, false);
  Compiler->RequestLoadAndBind(Project.get(), second, false, false);
  ASSERT_EQ(Compiler->PendingCount(), 1);
  Compiler->InspectPending([](TCompilationRequest &request) {
    auto &sources = dynamic_cast<TLoadAndBindRequest &>(request).Sources;
    ASSERT_EQ(sources.Count(), 3);
    EXPECT_EQ(sources.GetName(2), "Form1");
    EXPECT_EQ(sources.GetKind(2), model::TargetServer);
    // The first request was silent and the second was not: the merged request takes the flag of
    // the later call.
    EXPECT_FALSE(request.Silent);
  });
  // The look-up ignores the case of the name but not the target: Unit1 was asked for on the
  // server, so the browser's Unit1 is not pending.
  EXPECT_TRUE(Compiler->IsSourcePending("unit1", model::TargetServer));
  EXPECT_FALSE(Compiler->IsSourcePending("Unit1", model::TargetBrowser));
}

TEST_F(TRequestTest, EqualRequestsAreMergedAndOthersKeepTheirOrder) {
  Compiler->SetPaused(true);
  project::TBRProjectItem first(Project.get(), "Page1"), second(Project.get(), "Page2");
  // The first three requests queue as build, run, generate. The fourth merges into the build and
  // the fifth into the run, each at its old place, so three entries remain in the order of their
  // first arrival.
  Compiler->Request(Project.get(), twBuild, false, false);
  Compiler->RequestRunDebugger(Project.get(), &first, false, false);
  Compiler->Request(Project.get(), tbGenerateCode, false, false);
  Compiler->Request(Project.get(), twBuild, true, false);
  Compiler->RequestRunDebugger(Project.get(), &second, false, false);
  // A plain request with the run's word is not a run request.
  EXPECT_EQ(Compiler->PendingTaskWords(), (std::vector<uint16_t>{twBuild, twCompileAndRun, tbGenerateCode}));
  Compiler->InspectPending([&](TCompilationRequest &request) {
    if (auto *run = dynamic_cast<TRunDebuggerRequest *>(&request)) {
      // Run requests merge even when their items differ, and the item asked for last wins.
      EXPECT_EQ(run->Item.As<project::TBRProjectItem>(), &second);
    }
    if (request.TaskWord == twBuild) {
      EXPECT_TRUE(request.Silent);
    }
  });
  Compiler->DiscardPendingRequests();
  EXPECT_EQ(Compiler->PendingCount(), 0);
}

TEST_F(TRequestTest, NewRequestsMakeTheBuildStale) {
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  manager.Project = Project.get();
  // The build counts as current while both the change stamp and the application type match what is
  // recorded here. The test then upsets one at a time.
  SetLastBuilt(ChangeStamp(), runtime::VappTypeOf(Project->VappType));
  EXPECT_TRUE(IsCompiledUpToDate());
  Project->VappType = 1;
  EXPECT_FALSE(IsCompiledUpToDate());
  // Back to the recorded type, so the last expectation depends on the request alone. The compiler
  // is paused, which shows that queuing is enough to make the build stale.
  Project->VappType = 0;
  Compiler->SetPaused(true);
  Compiler->Request(Project.get(), tbGenerateCode, true, false);
  EXPECT_FALSE(IsCompiledUpToDate());
  manager.Project = nullptr;
  foundation::UnregisterService<project::TProjectManager>();
}

TEST_F(TRequestTest, ImmediateReadOnlyRequestRunsInTheBackgroundAndReportsThroughTheMainThread) {
  // The step runs on a background thread while the test reads these flags, hence the atomics.
  std::atomic<bool> ran{false};
  std::atomic<bool> background{false};
  SetFakeTask(tbGenerateCode, [&](TCompilationRun &run) {
    background = run.IsBackground() && !foundation::IsMainThread();
    run.DisplayMessage("generated");
    ran = true;
  });
  Compiler->Request(Project.get(), tbGenerateCode, false, true);
  // The step sets ran before its run has ended. Waiting for the run as well keeps the captured
  // locals alive for as long as the step may use them, and lets the closing work reach the main
  // thread.
  ServeUntil([&] { return ran.load() && Compiler->RunningCount() == 0 && !Compiler->IsBackgroundRunActive(); });
  EXPECT_TRUE(background.load());
  EXPECT_EQ(Services.CountOutput("generated"), 1u);
  EXPECT_EQ(Services.CountOutput("Start Background Compilation: \"App.bvp\""), 1u);
}

TEST_F(TRequestTest, SecondCompletionQueryWhileOneIsServedIsRefused) {
  std::atomic<bool> entered{false};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  SetFakeTask(tbCompletion, [&](TCompilationRun &run) {
    EXPECT_TRUE(run.IsCompletionQuery());
    EXPECT_TRUE(run.IsSilent());
    entered = true;
    // Keeps the first query in service until the test releases it. Without this the first run
    // could end before the second query arrives, and that query would be accepted.
    released.wait();
  });
  TIntellisenseQuery query;
  query.Text = "Sel";
  EXPECT_TRUE(Compiler->RequestIntellisense(Project.get(), query));
  // The run's start hands work to the main thread.
  ServeUntil([&] { return entered.load(); });
  EXPECT_FALSE(Compiler->RequestIntellisense(Project.get(), query));
  // The release has to come before the wait below, since the run cannot end while its step is
  // blocked and ServeUntil would never return.
  release.set_value();
  ServeUntil([&] { return !Compiler->IsBackgroundRunActive(); });
  // The refused query was dropped, not queued for later.
  EXPECT_EQ(Compiler->PendingCount(), 0);
}

// After its run the worker hands the query to the registered task, and the
// compiler stays busy until the task is done.
TEST_F(TRequestTest, CompletionTaskGetsTheQueryAfterTheRun) {
  struct TTask final : TIntellisenseTask {
    explicit TTask(TCompiler &compiler) : Compiler(compiler) {}
    void QueryBound(const TIntellisenseQuery &query) override {
      // The fake completion step sets Order to 1, so this proves that the run's tasks came first.
      EXPECT_EQ(Order.load(), 1);
      EXPECT_TRUE(Compiler.IsIntellisenseBusy());
      // Seen is a plain string. It is written before the atomic Ran is set, and the test reads it
      // after seeing Ran true, which orders the two threads.
      Seen = query.Text;
      Ran = true;
    }
    TCompiler &Compiler;
    std::atomic<bool> Ran{false};
    std::atomic<int> Order{0};
    std::string Seen;
  } task(*Compiler);
  SetFakeTask(tbCompletion, [&](TCompilationRun &) { task.Order = 1; });
  TIntellisenseQuery query;
  query.Text = "Sel";
  {
    foundation::TScopedService<TIntellisenseTask> registered(task);
    EXPECT_TRUE(Compiler->RequestIntellisense(Project.get(), query));
    // Waits for the busy state to end as well as for Ran, so the task is not unregistered and
    // destroyed while the worker is still using it.
    ServeUntil([&] { return task.Ran.load() && !Compiler->IsIntellisenseBusy(); });
  }
  EXPECT_EQ(task.Seen, "Sel");
}

TEST_F(TRequestTest, StopBackgroundCompilationEndsARunBlockedInTheLoop) {
  std::atomic<bool> started{false};
  std::atomic<int> actions{0};
  SetFakeTask(tbGenerateCode, [&](TCompilationRun &run) {
    started = true;
    // The loop has no exit of its own: the step ends when CheckTerminated throws. Each round also
    // sends a message, so the stop has to cope with a run that is in the middle of reporting.
    for (;;) {
      run.DisplayMessage("step");
      ++actions;
      TCompiler::CheckTerminated();
    }
  });
  Compiler->Request(Project.get(), tbGenerateCode, false, true);
  // Not immediate, so it is there for the stop to discard along with the active run.
  Compiler->Request(Project.get(), twBuild, false, false);
  ServeUntil([&] { return started.load(); });
  EXPECT_TRUE(Compiler->StopBackgroundCompilation());
  EXPECT_FALSE(Compiler->IsBackgroundRunActive());
  EXPECT_EQ(Compiler->PendingCount(), 0);
  // The stop leaves no pause behind; otherwise requests made afterwards would stay in the queue.
  EXPECT_FALSE(Compiler->IsPaused());
  EXPECT_FALSE(Compiler->StopFlag());
  EXPECT_EQ(Services.CountOutput("Compilation terminated by user"), 1u);
}

// The project that is being closed is freed right after the stop: a request
// still queued for it must not start later, even when nothing ran at the stop.
TEST_F(TRequestTest, StopBackgroundCompilationDropsQueuedRequestsWhenNothingRuns) {
  std::atomic<int> ran{0};
  SetFakeTask(tbGenerateCode, [&](TCompilationRun &) { ++ran; });
  Compiler->Request(Project.get(), twBuild, true, false);
  Compiler->RequestLoadAndBind(Project.get(), {}, true, false);
  // Both conditions must hold for the test to mean anything: something is queued, and no run is
  // active that the stop could end instead.
  ASSERT_GT(Compiler->PendingCount(), 0);
  ASSERT_FALSE(Compiler->IsBackgroundRunActive());
  EXPECT_TRUE(Compiler->StopBackgroundCompilation());
  EXPECT_EQ(Compiler->PendingCount(), 0);
  EXPECT_FALSE(Compiler->IsBackgroundWorkActive());
  // The compiler still accepts work after a stop. If a dropped request containing this task bit
  // came back, the count would pass 1.
  Compiler->Request(Project.get(), tbGenerateCode, true, true);
  ServeUntil([&] { return ran.load() == 1 && !Compiler->IsBackgroundWorkActive(); });
  EXPECT_EQ(ran.load(), 1);
}

TEST_F(TRequestTest, MainThreadOnlyOperationsRefuseOtherThreads) {
  auto other = std::async(std::launch::async, [&] {
    // Off the main thread these two answer false, while GetProjectItem throws. An exception of
    // another type would leave the lambda and be thrown again by other.get().
    EXPECT_FALSE(Compiler->Compile(Project.get(), nullptr, false, twCompileAndRun));
    EXPECT_FALSE(Compiler->StopBackgroundCompilation());
    try {
      GetProjectItem(model::TargetServer, "App");
      ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), "This function can only be used from the main thread");
    }
  });
  // Polls the future instead of blocking on it: if the other thread sends an action to the main
  // thread, a plain get() here would leave both waiting for each other.
  ServeUntil([&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  other.get();
}

TEST_F(TRequestTest, ActionsCarryTheSendersRunToTheMainThread) {
  struct TProbe : TMainThreadCompilerAction {
    void DoExecute() override {
      OnMain = foundation::IsMainThread();
      // This executes on the main thread, yet the current run is the sender's. The error added
      // next therefore lands in the sender's error list, which the other thread checks after Run
      // returns.
      Seen = TCompiler::CurrentRun();
      TCompiler::AddError(std::make_unique<model::TPackageError>("from the main thread"));
    }
    bool OnMain = false;
    TCompilationRun *Seen = nullptr;
  };
  TCompilationRun *sender = nullptr;
  TProbe probe;
  auto other = std::async(std::launch::async, [&] {
    // Constructing a run makes it the current run of the constructing thread, and that is what the
    // action picks up when it is sent.
    TCompilationRun run(Project.get(), true, tbGenerateCode, nullptr, Compiler.get());
    sender = &run;
    TProbe inRun;
    inRun.Run();
    // The inner probe lives on the other thread's stack, so its results are copied out before the
    // thread ends.
    probe.OnMain = inRun.OnMain;
    probe.Seen = inRun.Seen;
    EXPECT_EQ(run.Errors().size(), 1u);
  });
  ServeUntil([&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  other.get();
  EXPECT_TRUE(probe.OnMain);
  // The run is already destroyed here, so the two addresses may be compared but not followed.
  EXPECT_EQ(probe.Seen, sender);
  // Serving the action changed the main thread's current run for its duration only.
  EXPECT_EQ(TCompiler::CurrentRun(), nullptr);
}

TEST_F(TRequestTest, ActionsSentWhileClosingKeepTheirDefaults) {
  foundation::SetMainWindowClosing(true);
  auto other = std::async(std::launch::async, [] {
    TGetProjectItem get(model::TargetServer);
    get.Name = "App";
    get.Run();
    return get.Item;
  });
  // Nothing serves the main thread in this test. If Run waited for it during closing, get() would
  // block for ever; instead Run returns at once and Item keeps its initial null.
  EXPECT_EQ(other.get(), nullptr);
  foundation::SetMainWindowClosing(false);
}

TEST_F(TRequestTest, ProjectItemLookUpKnowsTheProjectByBothNames) {
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  manager.Project = Project.get();
  // The project answers to its own name and to that name followed by vapp, and the second spelling
  // shows that case does not matter.
  for (const char *name : {"App", "appvapp"})
    EXPECT_EQ(GetProjectItem(model::TargetServer, name), Project.get()) << name;
  EXPECT_EQ(GetProjectItem(model::TargetServer, "Missing"), nullptr);
  project::TBRProjectItemInfo info;
  EXPECT_TRUE(GetProjectItemInfo(model::TargetServer, "App", info));
  EXPECT_FALSE(GetProjectItemInfo(model::TargetServer, "Missing", info));
  manager.Project = nullptr;
  foundation::UnregisterService<project::TProjectManager>();
}

TEST_F(TRequestTest, SourceReferencesListTheItemsOfTheMask) {
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  manager.Project = Project.get();
  // Sets the kind at construction, so one class can play a form, a report and a table.
  struct TKindItem : project::TBRProjectItem {
    TKindItem(project::TBRProject *owner, std::string name, uint8_t kind) : TBRProjectItem(owner, std::move(name)) {
      Kind = kind;
    }
  };
  Project->AddItem(std::make_unique<TKindItem>(Project.get(), "Orders", project::ikForm));
  Project->AddItem(std::make_unique<TKindItem>(Project.get(), "Summary", project::ikReport));
  Project->AddItem(std::make_unique<TKindItem>(Project.get(), "Customers", project::ikTable));
  model::TSourceReferenceList list;
  // Run replaces the contents of the list: if it appended, the count below would be 4.
  list.AddReference(model::TargetServer, "stale");
  TGetSourceReferences get;
  get.List = &list;
  get.Kind = model::TargetBrowser;
  // The mask has one bit per item kind. The form and the report match, the project bit adds the
  // project itself as App, and the widget bit matches nothing here. Tables are not in the mask, so
  // Customers is left out.
  get.ItemKinds = (1u << project::ikForm) | (1u << project::ikReport) | (1u << project::ikProject) |
                  (1u << project::ikWidget);
  get.Run();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.Contains(model::TargetBrowser, "Orders"));
  EXPECT_TRUE(list.Contains(model::TargetBrowser, "Summary"));
  EXPECT_TRUE(list.Contains(model::TargetBrowser, "App"));
  manager.Project = nullptr;
  foundation::UnregisterService<project::TProjectManager>();
}

TEST_F(TRequestTest, OffThreadMessagesBecomeOutputLines) {
  auto other = std::async(std::launch::async, [] { WriteOffThreadMessage("Cannot open file"); });
  // The line is written through the main thread, which has to keep serving until the other thread
  // is done.
  ServeUntil([&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_EQ(Services.CountOutput("Cannot open file"), 1u);
}

} // namespace
} // namespace bravel::compiler::build::testing
