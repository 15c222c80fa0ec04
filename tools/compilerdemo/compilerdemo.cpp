// The compilation driver with fake tasks: the quiet time of background
// requests, a failed run's summary, cancelling, the last-built stamp
// (--demo); and a stress run of many threads handing blocking actions to the
// main thread while background compilation is stopped (--stress).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compiler/build/CompilationRun.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/model/Diagnostics.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "project/Project.h"

using namespace bravel;
using namespace bravel::compiler::build;
namespace model = bravel::compiler::model;
using Clock = std::chrono::steady_clock;

namespace {

// Stands in for the compiler's user interface: it keeps the output lines so that Demo can count
// them, and lets a step play the user who presses cancel by setting a flag.
class TPrintingServices : public TCompilerServices {
public:
  void WriteOutput(const std::string &line) override {
    Lines.push_back(line);
    if (Echo)
      std::printf("  | %s\n", line.c_str());
  }
  bool IsWaitWindowCancelled() override { return Cancelled; }
  std::vector<std::string> Lines;
  bool Echo = true;
  bool Cancelled = false;
};

// Adapts a plain function to the task interface, so each scenario can give its fake work as a
// lambda.
class TStepTask : public TCompilationTask {
public:
  explicit TStepTask(std::function<void(TCompilationRun &)> step) : FStep(std::move(step)) {}
  void Execute(TCompilationRun &run) override { FStep(run); }

private:
  std::function<void(TCompilationRun &)> FStep;
};

void SetStep(uint16_t bit, std::function<void(TCompilationRun &)> step) {
  // What is registered is a factory that copies the step for each task it makes. Anything the step
  // captures by reference must outlive the registration, which is why QuietTime and StressRound
  // register nullptr before their locals go away.
  SetCompilationTask(bit, [step] { return std::make_unique<TStepTask>(step); });
}

// Serves main-thread actions until done, or until the deadline.
template <class F> void Serve(F done, Clock::time_point until = Clock::time_point::max()) {
  // The main thread must keep serving while it waits, because workers may be blocked on actions
  // that only it can run. The wait is limited to 10 ms so that the condition is tested again even
  // when no message comes. Reaching the deadline is not reported; callers that pass one test their
  // condition themselves.
  while (!done() && Clock::now() < until) {
    foundation::ProcessPendingActions();
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(10));
  }
}

long Ms(Clock::time_point from, Clock::time_point to) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// Warning and error differ only in class; both point at columns 1 to 4 of the given line in Unit1.
std::unique_ptr<model::TBravelError> Located(const std::string &message, uint16_t line, bool warning) {
  model::TSourcePosition at;
  at.Line = line;
  at.StartColumn = 1;
  at.EndColumn = 4;
  if (warning)
    return std::make_unique<model::TCompilerWarning>(message, model::TargetServer, "Unit1", at);
  return std::make_unique<model::TCompilerError>(message, model::TargetServer, "Unit1", at);
}

// A load-and-bind request touched every 300 ms for touchMs; the time its
// task starts, from the request.
void QuietTime(project::TBRProject &project, long touchMs) {
  TCompiler compiler(500);
  // The task stores the time first and then sets the flag. Since the flag is atomic, a main thread
  // that sees it set can also read the time, which is not atomic itself.
  std::atomic<bool> started{false};
  Clock::time_point startedAt;
  SetStep(tbLoadAndBind, [&](TCompilationRun &) {
    startedAt = Clock::now();
    started = true;
  });
  model::TSourceReferenceList sources;
  sources.AddReference(model::TargetServer, "Unit1");
  const Clock::time_point created = Clock::now();
  compiler.RequestLoadAndBind(&project, sources, true, false);
  Clock::time_point lastTouch = created;
  bool startedWhileTouched = false;
  while (Ms(created, Clock::now()) < touchMs) {
    // Waits up to 300 ms after the last touch, which is shorter than the 500 ms delay, so each
    // touch comes before the quiet time has run out. An early start ends the wait and then the
    // loop, leaving the last touch as it was.
    Serve([&] { return started.load(); }, lastTouch + std::chrono::milliseconds(300));
    startedWhileTouched = startedWhileTouched || started;
    if (started)
      break;
    compiler.TouchPendingSources(&project, sources);
    lastTouch = Clock::now();
  }
  // With 2000 ms of touching, the start is expected in this wait, about 500 ms after the last
  // touch. The condition also waits for the run to end, so the task no longer uses the locals it
  // captured.
  Serve([&] { return started.load() && !compiler.IsBackgroundRunActive(); });
  std::printf("touched every 300 ms for %ld ms, delay 500 ms: started %ld ms after the request, %ld ms after the "
              "last touch%s\n",
              touchMs, Ms(created, startedAt), Ms(lastTouch, startedAt),
              startedWhileTouched ? " (while still touched: the request was older than 5000 ms)" : "");
  // The compiler is shut down before the step is removed, and both happen before the captured
  // locals go out of scope.
  compiler.ShutDown();
  SetCompilationTask(tbLoadAndBind, nullptr);
}

// Returns 1 when the scenarios went as expected and 0 otherwise; main turns this into the usual
// exit code.
int Demo() {
  TPrintingServices services;
  // The service is registered by address, so it is unregistered at the end while the object still
  // exists.
  foundation::RegisterService<compiler::build::TCompilerServices>(&services);
  const std::string folder = (std::filesystem::temp_directory_path() / "bravel-compilerdemo").string();
  std::filesystem::create_directories(folder);
  project::TBRProject project("Demo", folder + "/Demo.bvp", "utf-8", nullptr);

  std::printf("== Quiet time\n");
  QuietTime(project, 2000);
  QuietTime(project, 7000);

  TCompiler compiler(500);
  std::printf("== A run with 2 located errors, 1 syntax follow-up and 1,200 warnings\n");
  SetStep(tbLoadAndBind, [](TCompilationRun &) {
    TCompiler::AddError(Located("Undeclared identifier: \"Total\"", 12, false));
    TCompiler::AddError(Located("Expected \";\" but found _SyntaxError_", 13, false));
    TCompiler::AddError(Located("Incompatible types: \"Integer\" and \"String\"", 20, false));
    for (int i = 0; i < 1200; ++i)
      TCompiler::AddWarning(Located("Variable declared but never used", uint16_t(100 + i), true));
  });
  // Despite its name, this holds the result of Compile, which should be false because the step
  // adds errors. A true value makes Demo report failure.
  const bool failed = compiler.Compile(&project, nullptr, false, twLoadAndBind);
  std::printf("result %s; Errors panel: %d errors, %d warnings kept\n", failed ? "true" : "false",
              ErrorEntries().ErrorCount(), ErrorEntries().WarningCount());
  // Clears the entries of this run so that they do not carry over into the next scenarios.
  ErrorEntries().Clear();

  std::printf("== Cancelling a foreground run\n");
  SetStep(tbLoadAndBind, [&services](TCompilationRun &) {
    // The loop has no exit of its own: it ends only when CheckTerminated throws. The flag is set
    // on the fourth pass, after three checks made without a cancel.
    for (int i = 0;; ++i) {
      if (i == 3)
        services.Cancelled = true;
      TCompiler::CheckTerminated();
    }
  });
  services.Lines.clear();
  const bool cancelled = compiler.Compile(&project, nullptr, false, twLoadAndBind);
  long terminations = 0;
  // Each comparison adds 0 or 1. The final check wants exactly one such line, so both a missing
  // and a repeated message count as failures.
  for (const std::string &line : services.Lines)
    terminations += line == "Compilation terminated by user";
  std::printf("result %s; \"Compilation terminated by user\" written %ld time(s)\n", cancelled ? "true" : "false",
              terminations);
  // The same services object serves the next runs, which would otherwise find the cancel flag
  // still set.
  services.Cancelled = false;

  std::printf("== The last-built stamp\n");
  SetStep(tbLoadAndBind, [](TCompilationRun &) {});
  services.Echo = false;
  // Puts the stamp at a known value first, so the printed numbers show whether each of the two
  // runs changed it.
  SetLastBuilt(uint32_t(-1), runtime::TVappType::wvStandAlone);
  const bool checked = compiler.Compile(&project, nullptr, false, twLoadAndBind);
  std::printf("task word 6 (no build bit): result %s, last built stamp %d\n", checked ? "true" : "false",
              LastBuiltStamp());
  const bool built = compiler.Compile(&project, nullptr, false, twCompileAndRun);
  std::printf("task word 182 (build bit): result %s, last built stamp %d, change stamp %u\n",
              built ? "true" : "false", LastBuiltStamp(), ChangeStamp());
  compiler.ShutDown();
  foundation::UnregisterService<compiler::build::TCompilerServices>();
  std::filesystem::remove_all(folder);
  // The first run must give false, while the cancelled run and both stamp runs must give true. The
  // stamps and the number of warnings kept are only printed, not checked.
  return failed || !cancelled || terminations != 1 || !checked || !built ? 0 : 1;
}

// Counts on the main thread and checks that the sender's run came along.
class TCountAction : public TMainThreadCompilerAction {
public:
  // Plain counters are enough: the actions are meant to run on the main thread, and that thread
  // also resets and reads them.
  static inline long Count = 0;
  static inline long Misplaced = 0;
  TCompilationRun *Expected = nullptr;

protected:
  void DoExecute() override {
    ++Count;
    // Expected is the run that created the action on its worker thread. The main thread must see
    // that same run as current while the action executes, or the action counts as misplaced.
    if (!foundation::IsMainThread() || TCompiler::CurrentRun() != Expected)
      ++Misplaced;
  }
};

// threads background requests, each handing actions blocking actions to
// the main thread; with stop, background compilation is stopped midway.
bool StressRound(int threads, long actions, bool stop) {
  // The step captures the locals and parameters of this round by reference, so the round ends with
  // a shutdown and removes the step before it returns.
  TCompiler compiler(50);
  std::atomic<long> sent{0};
  std::atomic<int> finished{0};
  SetStep(tbGenerateCode, [&](TCompilationRun &run) {
    for (long i = 0; i < actions; ++i) {
      // The action lives on the worker's stack, which works because Run blocks until the main
      // thread has dealt with it. The sent count rises only after Run has returned.
      TCountAction action;
      action.Expected = &run;
      action.Run();
      ++sent;
      TCompiler::CheckTerminated();
    }
    ++finished;
  });
  TCountAction::Count = 0;
  TCountAction::Misplaced = 0;
  // Distinct words, so that no request is merged into another.
  for (int i = 0; i < threads; ++i)
    compiler.Request(nullptr, uint16_t(tbGenerateCode | (i == 0 ? 0 : 0x100 << i)), true, true);
  // The extra bit for request i is 0x100 << i: 0x200 for the second request and 0x8000 for the
  // eighth. A ninth would need 0x10000, which is lost in 16 bits and would repeat the first word,
  // so main limits the threads to 8.
  const long total = long(threads) * actions;
  bool ok = true;
  if (stop) {
    // With the defaults of 8 threads and 10000 actions the total is 80000, so the stop comes once
    // at least 20000 have been sent, while workers are still handing over actions.
    Serve([&] { return sent.load() >= total / 4; });
    ok = compiler.StopBackgroundCompilation() && !compiler.IsBackgroundRunActive() && compiler.PendingCount() == 0;
    std::printf("stopped after %ld of %ld actions; %d run(s) had finished\n", sent.load(), total, finished.load());
  } else {
    // A step raises the finished count just before it returns, so the running count is awaited as
    // well.
    Serve([&] { return finished.load() == threads && compiler.RunningCount() == 0; });
    ok = TCountAction::Count == total;
    std::printf("%d threads x %ld actions: %ld ran on the main thread\n", threads, actions, TCountAction::Count);
  }
  compiler.ShutDown();
  SetCompilationTask(tbGenerateCode, nullptr);
  // Compared after the shutdown, when no worker can still be between running an action and
  // counting it as sent. The two counts must agree even in a stopped round, whatever number was
  // reached.
  ok = ok && TCountAction::Misplaced == 0 && TCountAction::Count == sent.load();
  return ok;
}

// Both rounds run even if the first one fails, so one call shows the results of both.
int Stress(int threads, long actions) {
  const bool full = StressRound(threads, actions, false);
  const bool stopped = StressRound(threads, actions, true);
  std::printf("%s\n", full && stopped ? "stress run passed" : "stress run FAILED");
  return full && stopped ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  // Comes before any compiler exists, because the actions later ask whether they are on the main
  // thread.
  foundation::RecordMainThread();
  foundation::SetMainWindowExists(true);
  foundation::SetMainWindowHasHandle(true);
  int threads = 8;
  long actions = 10000;
  bool stress = false, demo = false;
  for (int i = 1; i < argc; ++i) {
    // Numbers are clamped and not rejected: 20 threads become 8, and text that is not a number
    // reads as 0 and becomes 1. An option that lacks its value falls through to the usage message.
    if (std::strcmp(argv[i], "--stress") == 0)
      stress = true;
    else if (std::strcmp(argv[i], "--demo") == 0)
      demo = true;
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = std::max(1, std::min(8, std::atoi(argv[++i])));
    else if (std::strcmp(argv[i], "--actions") == 0 && i + 1 < argc)
      actions = std::max(1L, std::atol(argv[++i]));
    else {
      std::fprintf(stderr, "usage: %s --demo | --stress [--threads N (1-8)] [--actions N]\n", argv[0]);
      return 2;
    }
  }
  // Stays 2 when neither mode was asked for; with both given, the demo runs and the stress run
  // does not.
  int result = 2;
  if (demo)
    result = Demo() == 1 ? 0 : 1;
  else if (stress)
    result = Stress(threads, actions);
  else
    std::fprintf(stderr, "usage: %s --demo | --stress [--threads N (1-8)] [--actions N]\n", argv[0]);
  foundation::SetMainWindowHasHandle(false);
  foundation::SetMainWindowExists(false);
  return result;
}
