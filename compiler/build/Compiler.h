// The process-wide entry point of compilation: queued requests, the
// scheduler and completion threads that start them, foreground runs, the
// per-thread current run and the stamps that tell whether the last build
// is up to date.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compiler/build/CompilationRun.h"
#include "compiler/model/Diagnostics.h"
#include "platform/rtl/ObjectHandle.h"


namespace bravel::compiler::build {

// Milliseconds of a steady clock, wrapping at 32 bits.
uint32_t TickCount();

// The kinds of semantic-map access a task word needs.
inline constexpr uint8_t lkExclusive = 1;
inline constexpr uint8_t lkWrite = 2;
inline constexpr uint8_t lkRead = 4;
uint8_t LockKinds(uint16_t taskWord);

// A request touched again and again still starts this long after it was made.
inline constexpr uint32_t MaxRequestAge = 5000;
// Due once quiet for longer than delay, or older than MaxRequestAge;
// differences wrap around.
bool IsRequestDue(uint32_t now, uint32_t created, uint32_t lastUpdate, uint32_t delay);

// A queued piece of work; made and changed under the compiler lock, executed
// on a thread of its own. Making one moves the change stamp.
class TCompilationRequest {
public:
  TCompilationRequest(TBuildProject *project, uint16_t taskWord);
  virtual ~TCompilationRequest() = default;
  // Makes, executes and frees the request's run; what it raises leaves.
  virtual void Execute(TCompiler &compiler);
  // Whether the semantic map would admit the request's tasks now (a test
  // only: the tasks begin their own transactions).
  bool TryLockSemanticMap() const;

  TBuildProject *Project;
  uint16_t TaskWord;
  uint32_t Created;
  uint32_t LastUpdate;
  bool Immediate = false;
  bool Silent = false;

protected:
  bool RunOnce(TCompiler &compiler, model::TSourceReferenceList *sources, bool trustCache);
  // Whether the built program runs under the debugger once built.
  virtual bool UnderDebugger() const { return false; }
};

// Background checking while editing: the sources to load.
class TLoadAndBindRequest : public TCompilationRequest {
public:
  explicit TLoadAndBindRequest(TBuildProject *project) : TCompilationRequest(project, twLoadAndBind) {}
  void Execute(TCompiler &compiler) override { RunOnce(compiler, &Sources, false); }
  model::TSourceReferenceList Sources;
};

// A build that starts the debugger on the item when it succeeds.
class TRunDebuggerRequest : public TCompilationRequest {
public:
  explicit TRunDebuggerRequest(TBuildProject *project) : TCompilationRequest(project, twCompileAndRun) {}
  void Execute(TCompiler &compiler) override;
  // The item the debugger starts on (the program's project item).
  rtl::TObjectHandle Item;

protected:
  bool UnderDebugger() const override { return true; }
};

// The code editor's completion query, passed through unchanged.
struct TIntellisenseQuery {
  rtl::TObjectHandle Item;
  void *Editor = nullptr;
  int32_t CaretX = 0, CaretY = 0;
  uint8_t Query1 = 0, Query2 = 0;
  int32_t Value = 0;
  void *PopupWindow = nullptr;
  std::string Text;
};

class TIntellisenseRequest : public TCompilationRequest {
public:
  explicit TIntellisenseRequest(TBuildProject *project) : TCompilationRequest(project, twCompletion) {
    Immediate = true;
    Silent = true;
  }
  TIntellisenseQuery Query;
};

// One per process from GetCompiler (tests may make their own). Any thread
// unless said otherwise; the compiler lock guards the lists, the flags and
// the delay, and events are signalled after it is left.
class TCompiler {
public:
  explicit TCompiler(uint32_t delay = 500);
  // ShutDown.
  ~TCompiler();
  TCompiler(const TCompiler &) = delete;
  TCompiler &operator=(const TCompiler &) = delete;

  // Stops the scheduler and the completion worker and joins every request
  // thread. On the main thread it keeps serving main-thread actions while it
  // waits, so threads blocked in one can end; running requests see the stop
  // flag. Once; later calls do nothing.
  void ShutDown();

  uint32_t GetDelay();
  void SetDelay(uint32_t delay);
  void SetPaused(bool paused);
  bool IsPaused();
  bool IsStopping();
  bool IsShuttingDown();
  bool StopFlag();
  bool IsForegroundRunActive();
  bool IsBackgroundRunActive();
  // A background run, a started request or a taken completion query.
  bool IsBackgroundWorkActive();
  void RegisterRun(TCompilationRun &run);
  void UnregisterRun(TCompilationRun &run);

  void RequestLoadAndBind(TBuildProject *project, const model::TSourceReferenceList &sources, bool silent,
                          bool immediate);
  void Request(TBuildProject *project, uint16_t taskWord, bool silent, bool immediate);
  void RequestRunDebugger(TBuildProject *project, rtl::TObjectHandle item, bool silent, bool immediate);
  // False, queueing nothing, while a query is being served.
  bool RequestIntellisense(TBuildProject *project, const TIntellisenseQuery &query);
  // Whether a query is pending or being served.
  bool IsIntellisenseBusy();
  void TouchPendingSources(TBuildProject *project, const model::TSourceReferenceList &sources);
  bool IsSourcePending(const std::string &name, uint8_t kind);
  void DiscardPendingRequests();
  void RequestFinished(TCompilationRequest *request);
  int32_t PendingCount();
  int32_t RunningCount();
  // The task words of the pending requests, in order.
  std::vector<uint16_t> PendingTaskWords();
  // The task words of the requests that run now.
  std::vector<uint16_t> RunningTaskWords();
  // Runs fn on the pending requests under the lock (tests and tools).
  template <class F> void InspectPending(F fn) {
    std::lock_guard lock(FLock);
    for (const auto &request : FPending)
      fn(*request);
  }

  // Main thread only: drops the queued requests and stops the background
  // runs, returning once no request thread or completion query runs; false
  // off the main thread or while another stop is in progress.
  bool StopBackgroundCompilation();
  // Main thread only: a run executed at once; false off the main thread,
  // while another foreground run is active, when background work cannot be
  // stopped, or when the run fails. Never raises.
  // underDebugger: the build is run under the debugger next (its scripts
  // are never obfuscated).
  bool Compile(TBuildProject *project, model::TSourceReferenceList *sources, bool silent, uint16_t taskWord,
               bool underDebugger = false);

  // The calling thread's current run (nullptr when none), and the services
  // that report to it (nothing happens without one).
  static TCompilationRun *CurrentRun();
  static void SetCurrentRun(TCompilationRun *run);
  static void AddError(std::unique_ptr<model::TBravelError> error);
  static void AddWarning(std::unique_ptr<model::TBravelError> warning);
  static void ReportStatus(const std::string &text, const std::string &detail);
  static void DisplayMessage(const std::string &text);
  static void CheckTerminated();
  static void ResetErrorState();
  static bool HasErrors();
  static int32_t GetRunCounter();
  static void SetRunCounter(int32_t value);
  // Marks the main unit of the project's browser and/or server programme
  // changed, so that the next load parses it again. Main thread. The change
  // is recorded in the project's compiler cache, which outdates the unit
  // until a load reads its source again, even when the map is held by a
  // background load that read the main program before; and, when a write
  // can begin (inside the calling thread's write transaction of the map,
  // else in one of its own), marked on the unit as well. Nothing when the
  // project has no programmes. Also the unit named after the project
  // followed by "Vapp" when vappUnit is set.
  static void InvalidateProgrammes(TBuildProject *project, bool browser, bool server, bool vappUnit = false);
  static void ClearErrorsOfClasses(const std::vector<model::TDiagnosticKind> &classes, uint8_t kinds, bool refresh);

private:
  void SchedulerLoop();
  void IntellisenseLoop();
  void StartDueRequests(bool woken);
  void StartThread(TCompilationRequest *request);
  void ReapThreads(bool all);
  void Wake();

  struct TRequestThread {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };

  std::mutex FLock;
  std::vector<std::unique_ptr<TCompilationRequest>> FPending;
  std::vector<std::unique_ptr<TCompilationRequest>> FRunning;
  std::vector<TCompilationRun *> FRuns;
  std::vector<TRequestThread> FThreads;
  bool FShutdown = false, FStop = false, FPaused = false, FStopping = false;
  uint32_t FDelay;
  // The two threads' events: shutdown and wake, auto-reset.
  std::condition_variable FSchedulerSignal, FIntellisenseSignal;
  bool FSchedulerWake = false, FSchedulerShutdown = false;
  bool FIntellisenseWake = false, FIntellisenseShutdown = false;
  bool FIntellisenseBusy = false;
  std::unique_ptr<TIntellisenseRequest> FIntellisense;
  std::thread FScheduler, FIntellisenseWorker;
  std::atomic<bool> FShutDownDone{false};
};

// What the completion worker does with a query once its run has loaded and
// bound the sources: the editor's side, which start-up registers (none:
// nothing). Runs on the worker; what it raises is dropped.
class TIntellisenseTask {
public:
  virtual ~TIntellisenseTask() = default;
  virtual void QueryBound(const TIntellisenseQuery &query) = 0;
};

// The process's compiler, made (and its threads started) by the first call.
TCompiler &GetCompiler();
// The process's compiler when one was made, else nil (nothing is started).
TCompiler *CompilerIfMade();
// Shuts the process's compiler down and frees it (program shut-down, main
// thread). Nothing when none was made.
void FreeCompiler();

// The change stamp: moved by every new request and by project changes.
uint32_t ChangeStamp();
void IncrementChangeStamp();
// The change stamp of the last successful platform build (-1 before one),
// with the application type it was built for.
int32_t LastBuiltStamp();
runtime::TVappType BuiltApplicationType();
void SetLastBuilt(uint32_t stamp, runtime::TVappType vappType);
// A project is open, nothing changed since the last build and the
// application type is the one built.
bool IsCompiledUpToDate();

} // namespace bravel::compiler::build
