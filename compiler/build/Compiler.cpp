// The compiler's request queue, its two threads, foreground runs and the
// services of the calling thread's current run.
#include "compiler/build/Compiler.h"

#include <chrono>
#include <typeinfo>
#include <utility>

#include "compiler/build/BuildTasks.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/model/SemanticMap.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "foundation/ServiceRegistry.h"
#include "platform/rtl/ScopeExit.h"

namespace bravel::compiler::build {

namespace {

// The starting values differ on purpose: stamp 0 against last built -1, so IsCompiledUpToDate
// answers false until a build has been recorded.
std::atomic<uint32_t> GChangeStamp{0};
std::atomic<int32_t> GLastBuiltStamp{-1};
std::atomic<runtime::TVappType> GBuiltApplicationType{runtime::TVappType::wvStandAlone};
// One slot per thread, so the static services further down reach their own run without a lock, and
// runs on different threads never see each other's errors.
thread_local TCompilationRun *GCurrentRun = nullptr;
std::unique_ptr<TCompiler> GCompiler;
std::mutex GCompilerMutex;

// On the main thread, serves handed-over actions until done answers true, so
// that threads blocked in one can get on; elsewhere it only waits for done.
template <class F> void WaitServingActions(F done) {
  // Only the main thread serves the actions, so any other thread just polls every 5 ms.
  if (!foundation::IsMainThread()) {
    while (!done())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  while (!done()) {
    foundation::ProcessPendingActions();
    // Tested again because an action just served may have fulfilled the condition; without this
    // the loop could sit in the wait below for nothing. The 100 ms limit there matters too: not
    // every change that makes done true also wakes the dispatcher.
    if (done())
      break;
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(100));
  }
}

} // namespace

uint32_t TickCount() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the value wraps after about 49.7 days. Compare two ticks by
  // unsigned subtraction, not with a less-than.
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The kinds add up: a word with tbLoadAndBind and tbGenerateCode gives lkWrite | lkRead, which is
// 6. Picking the strongest one is left to the caller.
uint8_t LockKinds(uint16_t taskWord) {
  uint8_t kinds = 0;
  if (taskWord & (tbClearCache | tbValidateCache))
    kinds |= lkExclusive;
  if (taskWord & tbLoadAndBind)
    kinds |= lkWrite;
  if (taskWord & (tbCompletion | tbGenerateCode | tbPlatformBuild | tbPackage))
    kinds |= lkRead;
  return kinds;
}

// Both limits are strict. With delay 500, created 1000 and lastUpdate 5800, at 6001 the quiet time
// is only 201, but the age is 5001, so the request is due. The casts keep this right across the
// wrap: from 0xFFFFFF00 to 0x00000100 is 512 ms.
bool IsRequestDue(uint32_t now, uint32_t created, uint32_t lastUpdate, uint32_t delay) {
  return uint32_t(now - lastUpdate) > delay || uint32_t(now - created) > MaxRequestAge;
}

uint32_t ChangeStamp() { return GChangeStamp.load(); }
void IncrementChangeStamp() { GChangeStamp.fetch_add(1); }
int32_t LastBuiltStamp() { return GLastBuiltStamp.load(); }
runtime::TVappType BuiltApplicationType() { return GBuiltApplicationType.load(); }
// The type is stored before the stamp, and IsCompiledUpToDate reads them in the opposite order. A
// reader that sees the new stamp therefore cannot pair it with the type of the build before.
void SetLastBuilt(uint32_t stamp, runtime::TVappType vappType) {
  GBuiltApplicationType.store(vappType);
  GLastBuiltStamp.store(int32_t(stamp));
}

bool IsCompiledUpToDate() {
  TBuildProjects *projects = BuildProjects();
  TBuildProject *project = projects ? projects->OpenProject() : nullptr;
  if (!project)
    return false;
  return LastBuiltStamp() == int32_t(ChangeStamp()) &&
         BuiltApplicationType() == project->CurrentBuildConfiguration().VappType;
}

namespace {
// Per thread, so a digest scope on one thread leaves reads on the others unaffected.
thread_local bool GReadingForDigest = false;
} // namespace

// The outer value is kept and put back, so scopes can nest: leaving an inner one does not switch
// off the outer one.
TSourceDigestScope::TSourceDigestScope() : FOuter(GReadingForDigest) { GReadingForDigest = true; }
TSourceDigestScope::~TSourceDigestScope() { GReadingForDigest = FOuter; }
bool TSourceDigestScope::Active() { return GReadingForDigest; }

TBuildProjects *BuildProjects() { return foundation::FindService<TBuildProjects>(); }

// A null project or an unregistered projects service makes this a no-op.
void TCompiler::InvalidateProgrammes(TBuildProject *project, bool browser, bool server, bool vappUnit) {
  if (TBuildProjects *projects = project ? BuildProjects() : nullptr)
    projects->InvalidateProgrammes(*project, browser, server, vappUnit);
}

// Requests.

TCompilationRequest::TCompilationRequest(TBuildProject *project, uint16_t taskWord)
    : Project(project), TaskWord(taskWord), Created(TickCount()), LastUpdate(Created) {
  // Queueing work by itself makes IsCompiledUpToDate false until a build records the newer stamp.
  // A call merged into a waiting request constructs nothing and so does not move the stamp.
  IncrementChangeStamp();
}

// The strongest kind decides: a word needing both exclusive and write access is tested for
// exclusive only. Words that merely read are admitted without asking the map. The scheduler calls
// this with the compiler lock held, so it must not block.
bool TCompilationRequest::TryLockSemanticMap() const {
  const uint8_t kinds = LockKinds(TaskWord);
  if (kinds & lkExclusive)
    return model::TSemanticMap::TryLock(model::TTransactionKind::Exclusive);
  if (kinds & lkWrite)
    return model::TSemanticMap::TryLock(model::TTransactionKind::Write);
  return true;
}

namespace {

// A queued request builds the open project as a foreground run does: its
// target is read from the project on the main thread.
class TMakeBuildTarget : public foundation::TMainThreadAction {
public:
  explicit TMakeBuildTarget(TBuildProject *project) : FProject(project) {}
  void Execute() override {
    // Target stays null without a project or a projects service; RunOnce then executes the run
    // with no target set.
    if (TBuildProjects *projects = FProject ? BuildProjects() : nullptr)
      Target = projects->TargetOf(*FProject);
  }
  std::shared_ptr<TBuildTarget> Target;

private:
  TBuildProject *FProject;
};

} // namespace

// The shared body of the queued requests, called on their own threads. It must not be called with
// the compiler lock held, because it waits for the main thread, which may itself need that lock in
// an action.
bool TCompilationRequest::RunOnce(TCompiler &compiler, model::TSourceReferenceList *sources, bool trustCache) {
  TCompilationRun run(Project, Silent, TaskWord, sources, &compiler);
  run.Request = this;
  TMakeBuildTarget target(Project);
  foundation::RunInMainThread(target);
  if (target.Target) {
    // Set before the target is handed to the run, so that the run sees the right value from its
    // first step.
    target.Target->UnderDebugger = UnderDebugger();
    SetRunTarget(run, target.Target);
  }
  run.TrustCache = trustCache ? 1 : 0;
  const bool good = run.Execute();
  // Reached for failed builds too, with the result passed on; an exception out of Execute skips
  // it.
  if (target.Target)
    KeepBuildMap(*target.Target, TaskWord, good);
  return good;
}

void TCompilationRequest::Execute(TCompiler &compiler) { RunOnce(compiler, nullptr, false); }

// Unlike the other requests, this one runs with the cache trusted. A failed build ends here and
// the debugger is not started.
void TRunDebuggerRequest::Execute(TCompiler &compiler) {
  if (!RunOnce(compiler, nullptr, true))
    return;
  TMainThreadActionStartDebugger start;
  start.Item = Item;
  start.Run();
}

// The compiler.

TCompiler::TCompiler(uint32_t delay) : FDelay(delay) {
  // Started in the constructor's body, when every member is initialised, because both loops use
  // the lock, the flags and the signals at once.
  FScheduler = std::thread([this] { SchedulerLoop(); });
  FIntellisenseWorker = std::thread([this] { IntellisenseLoop(); });
}

TCompiler::~TCompiler() { ShutDown(); }

void TCompiler::ShutDown() {
  // The exchange lets just one caller through. FreeCompiler depends on this: it shuts down
  // explicitly, and the destructor then calls this again.
  if (FShutDownDone.exchange(true))
    return;
  {
    std::lock_guard lock(FLock);
    // The flags change under the lock that both loops hold while testing their wait conditions;
    // otherwise a loop could test, miss the change and go to sleep after the notification.
    FShutdown = true;
    // Running requests end at their next termination check.
    FStop = true;
    FSchedulerShutdown = true;
    FIntellisenseShutdown = true;
  }
  FSchedulerSignal.notify_all();
  FIntellisenseSignal.notify_all();
  // The completion worker may wait for the main thread in an action.
  std::atomic<bool> workersDone{false};
  const bool onMainThread = foundation::IsMainThread();
  // Joining blocks, and a worker may itself be blocked on the main thread. A helper thread
  // therefore does the joining while this thread serves actions; the wake saves it the rest of a
  // 100 ms wait.
  std::thread joiner([&] {
    FScheduler.join();
    FIntellisenseWorker.join();
    workersDone.store(true);
    if (onMainThread)
      foundation::MainDispatcher().Wake();
  });
  WaitServingActions([&] { return workersDone.load(); });
  joiner.join();
  std::vector<TRequestThread> threads;
  {
    // Taken only after the scheduler has been joined: it alone starts request threads, so none can
    // be added after the swap. The wait below runs without the lock because ending requests need
    // it in RequestFinished.
    std::lock_guard lock(FLock);
    threads.swap(FThreads);
  }
  WaitServingActions([&] {
    for (const auto &thread : threads)
      if (!thread.Done->load())
        return false;
    return true;
  });
  // Done is the last thing a request thread sets, so these joins return almost at once.
  for (auto &thread : threads)
    thread.Thread.join();
  std::lock_guard lock(FLock);
  // Requests still waiting are freed without having been executed.
  FPending.clear();
  FRunning.clear();
  FIntellisense.reset();
}

uint32_t TCompiler::GetDelay() {
  std::lock_guard lock(FLock);
  return FDelay;
}

void TCompiler::SetDelay(uint32_t delay) {
  std::lock_guard lock(FLock);
  FDelay = delay;
}

// While paused, both loops go round without starting anything; requests can still be queued, and
// those already running carry on.
void TCompiler::SetPaused(bool paused) {
  std::lock_guard lock(FLock);
  FPaused = paused;
}

bool TCompiler::IsPaused() {
  std::lock_guard lock(FLock);
  return FPaused;
}

bool TCompiler::IsStopping() {
  std::lock_guard lock(FLock);
  return FStopping;
}

bool TCompiler::IsShuttingDown() {
  std::lock_guard lock(FLock);
  return FShutdown;
}

bool TCompiler::StopFlag() {
  std::lock_guard lock(FLock);
  return FStop;
}

bool TCompiler::IsForegroundRunActive() {
  std::lock_guard lock(FLock);
  for (const TCompilationRun *run : FRuns)
    if (!run->IsBackground())
      return true;
  return false;
}

bool TCompiler::IsBackgroundRunActive() {
  std::lock_guard lock(FLock);
  for (const TCompilationRun *run : FRuns)
    if (run->IsBackground())
      return true;
  return false;
}

// The list does not own its runs, so a run must be unregistered before it is destroyed.
void TCompiler::RegisterRun(TCompilationRun &run) {
  std::lock_guard lock(FLock);
  FRuns.push_back(&run);
}

void TCompiler::UnregisterRun(TCompilationRun &run) {
  bool stopping;
  {
    // FStopping is read in the same hold of the lock as the removal, and the wake-ups follow once
    // the lock is free, since Wake takes it again.
    std::lock_guard lock(FLock);
    std::erase(FRuns, &run);
    stopping = FStopping;
  }
  // The main thread waits for the last background run to go.
  if (stopping && !foundation::IsMainThread())
    foundation::MainDispatcher().Wake();
  // Requests held back while a foreground run was active may start now.
  if (!run.IsBackground())
    Wake();
}

// Must not be called with the compiler lock held, as the mutex is not recursive. The flag is what
// counts: a notification sent while the scheduler is busy is lost, but the flag is seen at its
// next wait.
void TCompiler::Wake() {
  {
    std::lock_guard lock(FLock);
    FSchedulerWake = true;
  }
  FSchedulerSignal.notify_all();
}

void TCompiler::RequestLoadAndBind(TBuildProject *project, const model::TSourceReferenceList &sources,
                                   bool silent, bool immediate) {
  {
    std::lock_guard lock(FLock);
    TLoadAndBindRequest *request = nullptr;
    for (const auto &pending : FPending)
      if (pending->TaskWord == twLoadAndBind) {
        // A plain request made through Request can carry the same task word; the cast then gives
        // null and a request that has a source list is queued.
        request = dynamic_cast<TLoadAndBindRequest *>(pending.get());
        break;
      }
    if (!request) {
      auto made = std::make_unique<TLoadAndBindRequest>(project);
      request = made.get();
      FPending.push_back(std::move(made));
    }
    // The latest call decides both flags, while the sources accumulate without duplicates: A and
    // B, then B and C, leaves A, B and C. LastUpdate is untouched on a merge; TouchPendingSources
    // is what restarts the quiet period.
    request->Immediate = immediate;
    request->Silent = silent;
    for (int32_t i = 0; i < sources.Count(); ++i)
      if (!request->Sources.Contains(sources.GetKind(i), sources.GetName(i)))
        request->Sources.AddReference(sources.GetKind(i), sources.GetName(i));
  }
  if (immediate)
    Wake();
}

void TCompiler::Request(TBuildProject *project, uint16_t taskWord, bool silent, bool immediate) {
  {
    std::lock_guard lock(FLock);
    TCompilationRequest *request = nullptr;
    for (const auto &pending : FPending)
      if (pending->TaskWord == taskWord) {
        request = pending.get();
        // Asking again restarts the quiet period, so a burst of calls ends in one run, though no
        // later than MaxRequestAge allows.
        request->LastUpdate = TickCount();
        break;
      }
    if (!request) {
      FPending.push_back(std::make_unique<TCompilationRequest>(project, taskWord));
      request = FPending.back().get();
    }
    request->Immediate = immediate;
    request->Silent = silent;
  }
  if (immediate)
    Wake();
}

void TCompiler::RequestRunDebugger(TBuildProject *project, rtl::TObjectHandle item, bool silent,
                                   bool immediate) {
  {
    std::lock_guard lock(FLock);
    TRunDebuggerRequest *request = nullptr;
    // The exact type is compared rather than the task word, because a plain request may carry the
    // same word. The match is also what makes the static_cast valid.
    for (const auto &pending : FPending)
      if (const TCompilationRequest &held = *pending; typeid(held) == typeid(TRunDebuggerRequest)) {
        request = static_cast<TRunDebuggerRequest *>(pending.get());
        break;
      }
    if (!request) {
      auto made = std::make_unique<TRunDebuggerRequest>(project);
      request = made.get();
      FPending.push_back(std::move(made));
    }
    request->Item = item;
    request->Immediate = immediate;
    request->Silent = silent;
  }
  if (immediate)
    Wake();
}


bool TCompiler::IsIntellisenseBusy() {
  std::lock_guard lock(FLock);
  return FIntellisenseBusy;
}

// Only one query exists at a time, and it is kept apart from FPending. Busy is set here and stays
// set until the worker has finished with the query or a stop drops it. The signal sent for a
// refused query does no harm: a worker that finds nothing to take waits again.
bool TCompiler::RequestIntellisense(TBuildProject *project, const TIntellisenseQuery &query) {
  bool queued = false;
  {
    std::lock_guard lock(FLock);
    if (!FIntellisenseBusy) {
      FIntellisenseBusy = true;
      FIntellisense = std::make_unique<TIntellisenseRequest>(project);
      FIntellisense->Query = query;
      queued = true;
    }
    FIntellisenseWake = true;
  }
  FIntellisenseSignal.notify_all();
  return queued;
}

// Postpones the background check while its sources are still being edited. For each source only
// the first pending request that holds it is touched; the break leaves just the inner loop.
void TCompiler::TouchPendingSources(TBuildProject *project, const model::TSourceReferenceList &sources) {
  (void)project;
  std::lock_guard lock(FLock);
  const uint32_t now = TickCount();
  for (int32_t i = 0; i < sources.Count(); ++i)
    for (const auto &pending : FPending) {
      auto *request = dynamic_cast<TLoadAndBindRequest *>(pending.get());
      if (request && request->Sources.Contains(sources.GetKind(i), sources.GetName(i))) {
        request->LastUpdate = now;
        break;
      }
    }
}

bool TCompiler::IsSourcePending(const std::string &name, uint8_t kind) {
  std::lock_guard lock(FLock);
  // Both lists are searched in one hold of the lock. The scheduler moves a request between them
  // under the same lock, so a source cannot be missed on its way from pending to running.
  for (const auto *list : {&FPending, &FRunning})
    for (const auto &entry : *list) {
      auto *request = dynamic_cast<TLoadAndBindRequest *>(entry.get());
      if (request && request->Sources.Contains(kind, name))
        return true;
    }
  return false;
}

void TCompiler::DiscardPendingRequests() {
  std::lock_guard lock(FLock);
  while (!FPending.empty())
    FPending.pop_back();
}

void TCompiler::RequestFinished(TCompilationRequest *request) {
  // Declared before the lock guard, so it is destroyed after it: the request is freed once the
  // compiler lock has been released. A pointer found in neither list changes nothing.
  std::unique_ptr<TCompilationRequest> finished;
  std::lock_guard lock(FLock);
  for (auto *list : {&FPending, &FRunning})
    for (auto it = list->begin(); it != list->end(); ++it)
      if (it->get() == request) {
        finished = std::move(*it);
        list->erase(it);
        return;
      }
}

int32_t TCompiler::PendingCount() {
  std::lock_guard lock(FLock);
  return int32_t(FPending.size());
}

int32_t TCompiler::RunningCount() {
  std::lock_guard lock(FLock);
  return int32_t(FRunning.size());
}

std::vector<uint16_t> TCompiler::PendingTaskWords() {
  std::lock_guard lock(FLock);
  std::vector<uint16_t> words;
  for (const auto &request : FPending)
    words.push_back(request->TaskWord);
  return words;
}

std::vector<uint16_t> TCompiler::RunningTaskWords() {
  std::lock_guard lock(FLock);
  std::vector<uint16_t> words;
  for (const auto &request : FRunning)
    words.push_back(request->TaskWord);
  return words;
}

void TCompiler::SchedulerLoop() {
  std::unique_lock lock(FLock);
  while (!FShutdown) {
    // The wait releases the lock. It ends on a signal or after FDelay, and the timeout is what
    // lets requests become due without anyone waking the scheduler.
    const bool signalled = FSchedulerSignal.wait_for(lock, std::chrono::milliseconds(FDelay),
                                                     [this] { return FSchedulerWake || FSchedulerShutdown; });
    const bool byShutdown = FSchedulerShutdown;
    // Tells a real wake from a timeout, since only a wake starts immediate requests early.
    // Clearing the flag makes the event auto-reset; a wake that arrives during a pause is used up
    // as well, and its request then starts once it is due by age.
    const bool woken = signalled && !byShutdown && FSchedulerWake;
    FSchedulerShutdown = false;
    if (woken)
      FSchedulerWake = false;
    if (FShutdown || byShutdown || FPaused)
      continue;
    StartDueRequests(woken);
  }
}

// The compiler lock is held.
void TCompiler::StartDueRequests(bool woken) {
  // Comes before the early returns, so ended threads are joined even when nothing is pending.
  ReapThreads(false);
  if (FPending.empty())
    return;
  // A foreground run owns the build folder: a background run beside it
  // would validate the cache (perhaps clearing the folder) and write there
  // while the outside compiler reads it. The requests wait for its end.
  for (const TCompilationRun *run : FRuns)
    if (!run->IsBackground())
      return;
  const uint32_t now = TickCount();
  // Collected first because starting a request erases it from FPending. The pointers stay good:
  // the lock is held throughout, and moving a unique_ptr does not move its object.
  std::vector<TCompilationRequest *> due;
  // With a delay of 500, an immediate request that is 100 ms old starts on a wake but not on a
  // timeout.
  for (const auto &request : FPending)
    if ((woken && request->Immediate) || IsRequestDue(now, request->Created, request->LastUpdate, FDelay))
      due.push_back(request.get());
  for (TCompilationRequest *request : due) {
    // A request the map would not admit stays pending and is tried again on a later pass.
    if (!request->TryLockSemanticMap())
      continue;
    for (auto it = FPending.begin(); it != FPending.end(); ++it)
      if (it->get() == request) {
        // Moved before its thread starts, in the same hold of the lock, so IsBackgroundWorkActive
        // has no gap in which the request is in neither list.
        FRunning.push_back(std::move(*it));
        FPending.erase(it);
        break;
      }
    StartThread(request);
  }
}

// The compiler lock is held.
void TCompiler::StartThread(TCompilationRequest *request) {
  // Shared by the thread and its FThreads entry, so the flag outlives whichever lets go first.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, request, done] {
    // An exception leaving a thread's function would end the process.
    try {
      request->Execute(*this);
    } catch (...) {
      // The run has listed what went wrong.
    }
    // This frees the request, so it must not be used afterwards. Done follows only then:
    // ReapThreads joins with the compiler lock held, and a thread that still needed the lock here
    // would deadlock with it.
    RequestFinished(request);
    done->store(true);
  });
  FThreads.push_back({std::move(thread), std::move(done)});
}

// The compiler lock is held: joins the request threads that have ended.
void TCompiler::ReapThreads(bool all) {
  // The join happens inside the predicate because destroying a std::thread that is still joinable
  // terminates the process.
  std::erase_if(FThreads, [all](TRequestThread &thread) {
    if (!all && !thread.Done->load())
      return false;
    thread.Thread.join();
    return true;
  });
}

void TCompiler::IntellisenseLoop() {
  std::unique_lock lock(FLock);
  while (!FShutdown) {
    // There is no timeout here, unlike in the scheduler: a query is taken only after a signal.
    FIntellisenseSignal.wait(lock, [this] { return FIntellisenseWake || FIntellisenseShutdown; });
    const bool byShutdown = FIntellisenseShutdown;
    FIntellisenseShutdown = false;
    FIntellisenseWake = false;
    if (FShutdown || byShutdown || FPaused || !FIntellisense)
      continue;
    // Taken out under the lock and executed without it. FIntellisenseBusy stays true meanwhile,
    // which refuses new queries and makes StopBackgroundCompilation wait.
    std::unique_ptr<TIntellisenseRequest> request = std::move(FIntellisense);
    lock.unlock();
    try {
      request->Execute(*this);
    } catch (...) {
      // The run has listed what went wrong.
    }
    // Asked even when the run above threw, so the editor's side gets its query in either case.
    if (TIntellisenseTask *task = foundation::FindService<TIntellisenseTask>())
      try {
        task->QueryBound(request->Query);
      } catch (...) {
        // Nothing crosses the hand-off: the editor falls back to the model.
      }
    // Freed before busy is cleared, so whoever waits for the worker to be idle knows that no query
    // still refers to the project.
    request.reset();
    lock.lock();
    FIntellisenseBusy = false;
  }
}

bool TCompiler::StopBackgroundCompilation() {
  if (!foundation::IsMainThread())
    return false;
  {
    std::lock_guard lock(FLock);
    // The wait below serves actions on this same thread, and one of them may call this again; the
    // nested call is turned away.
    if (FStopping)
      return false;
    FStopping = true;
  }
  // Runs on each way out from here on, the early return included. During a shutdown the stop flag
  // must stay set, or requests still running would no longer see it.
  rtl::TScopeExit clear([this] {
    std::lock_guard lock(FLock);
    FStopping = false;
    if (!FShutdown) {
      FPaused = false;
      FStop = false;
    }
  });
  // Queued requests hold their project: none may start once the caller
  // goes on (it may be about to free the project), not even when nothing
  // runs now. A completion query not yet taken goes the same way.
  {
    std::lock_guard lock(FLock);
    FPending.clear();
    if (FIntellisense) {
      // The worker clears busy only for a query it has taken, so it has to be cleared here for one
      // that is dropped.
      FIntellisense.reset();
      FIntellisenseBusy = false;
    }
  }
  if (!IsBackgroundWorkActive())
    return true;
  {
    std::lock_guard lock(FLock);
    // Pausing keeps the scheduler from starting anything during the wait, and the stop flag asks
    // the runs already going to end.
    FPaused = true;
    FStop = true;
  }
  // Catches requests queued between the first clearing and the pause.
  DiscardPendingRequests();
  // Actions must be served meanwhile: a request thread may be waiting for this thread to read its
  // build target.
  WaitServingActions([this] { return !IsBackgroundWorkActive(); });
  return true;
}

// A request thread counts from the moment it is started, before its run
// registers, and a completion query from the moment the worker takes it.
bool TCompiler::IsBackgroundWorkActive() {
  std::lock_guard lock(FLock);
  if (!FRunning.empty() || FIntellisenseBusy)
    return true;
  for (const TCompilationRun *run : FRuns)
    if (run->IsBackground())
      return true;
  return false;
}

bool TCompiler::Compile(TBuildProject *project, model::TSourceReferenceList *sources, bool silent,
                        uint16_t taskWord, bool underDebugger) {
  if (!foundation::IsMainThread())
    return false;
  try {
    // Turns away a nested call made from inside a foreground run on this thread, before it
    // disturbs background work.
    if (IsForegroundRunActive())
      return false;
    if (IsBackgroundWorkActive() && !StopBackgroundCompilation())
      return false;
    TCompilerServices &services = CompilerServices();
    services.FocusDockPanel("Output");
    // Declared before the run, hence executed after the run is destroyed, on a normal return and
    // on an exception alike.
    rtl::TScopeExit hide([shown = services.ShowWaitWindow()] { CompilerServices().HideWaitWindow(shown); });
    TCompilationRun run(project, silent, taskWord, sources, this);
    TBuildProjects *projects = project ? BuildProjects() : nullptr;
    // Read directly, without the action RunOnce needs, because this is already the main thread.
    std::shared_ptr<TBuildTarget> target = projects ? projects->TargetOf(*project) : nullptr;
    if (target) {
      target->UnderDebugger = underDebugger;
      SetRunTarget(run, target);
    }
    const bool good = run.Execute();
    if (target)
      KeepBuildMap(*target, taskWord, good);
    return good;
  } catch (...) {
    // Exceptions become a plain false; callers learn no more than that the build did not succeed.
    return false;
  }
}

// The current run's services.

TCompilationRun *TCompiler::CurrentRun() { return GCurrentRun; }
void TCompiler::SetCurrentRun(TCompilationRun *run) { GCurrentRun = run; }

// Ownership is taken in any case: on a thread without a current run the error is simply freed. The
// services below ignore calls in the same way.
void TCompiler::AddError(std::unique_ptr<model::TBravelError> error) {
  if (GCurrentRun)
    GCurrentRun->AddError(std::move(error));
}

void TCompiler::AddWarning(std::unique_ptr<model::TBravelError> warning) {
  if (GCurrentRun)
    GCurrentRun->AddWarning(std::move(warning));
}

void TCompiler::ReportStatus(const std::string &text, const std::string &detail) {
  if (GCurrentRun)
    GCurrentRun->ReportStatus(text, detail);
}

void TCompiler::DisplayMessage(const std::string &text) {
  if (GCurrentRun)
    GCurrentRun->DisplayMessage(text);
}

void TCompiler::CheckTerminated() {
  if (GCurrentRun)
    GCurrentRun->CheckTerminated();
}

void TCompiler::ResetErrorState() {
  if (GCurrentRun)
    GCurrentRun->ResetErrorState();
}

bool TCompiler::HasErrors() { return GCurrentRun && GCurrentRun->HasErrors(); }
int32_t TCompiler::GetRunCounter() { return GCurrentRun ? GCurrentRun->RunCounter : 0; }

void TCompiler::SetRunCounter(int32_t value) {
  if (GCurrentRun)
    GCurrentRun->RunCounter = value;
}

void TCompiler::ClearErrorsOfClasses(const std::vector<model::TDiagnosticKind> &classes, uint8_t kinds,
                                     bool refresh) {
  if (!GCurrentRun)
    return;
  TClearErrors clear;
  clear.Classes = classes;
  clear.Kinds = kinds;
  clear.Refresh = refresh;
  clear.Run();
}

// Creation happens under the mutex, so simultaneous first calls get the same compiler. The
// reference is good only until FreeCompiler.
TCompiler &GetCompiler() {
  std::lock_guard lock(GCompilerMutex);
  if (!GCompiler)
    GCompiler = std::make_unique<TCompiler>();
  return *GCompiler;
}

TCompiler *CompilerIfMade() {
  std::lock_guard lock(GCompilerMutex);
  return GCompiler.get();
}

void FreeCompiler() {
  std::unique_ptr<TCompiler> compiler;
  {
    std::lock_guard lock(GCompilerMutex);
    // Moved out first so that the shut-down runs without the mutex. It serves main-thread actions,
    // and one that called CompilerIfMade would otherwise lock the mutex twice on one thread; as it
    // is, it gets null.
    compiler = std::move(GCompiler);
  }
  if (compiler)
    compiler->ShutDown();
}

} // namespace bravel::compiler::build
