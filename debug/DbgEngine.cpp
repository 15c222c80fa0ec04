// The engines of a debug session.
#include "debug/DbgEngine.h"

#include "debug/BreakPoints.h"
#include "debug/BrowserDebuggerLibrary.h"
#include "debug/DebugServices.h"
#include "debug/Debugger.h"
#include "debug/Messages.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace bravel::debug {

TDbgEngine::~TDbgEngine() {
  TBRBreakPointList &list = FDebugger.BreakPoints();
  for (int i = 0; i < list.Count(); ++i)
    list.SetValid(list.Items(i), true);
}

// --- the browser side ---

void TScriptDbgEngine::Continue() { BdAPI_StartDebug(); }
void TScriptDbgEngine::StepOver() { BdAPI_RunCommand(BdStepOver); }
void TScriptDbgEngine::TraceInto() { BdAPI_RunCommand(BdTraceInto); }
void TScriptDbgEngine::UntilReturn() { BdAPI_RunCommand(BdUntilReturn); }
void TScriptDbgEngine::ProgramReset() { BdAPI_EndDebug(); }

bool TScriptDbgEngine::CallEvaluate(const std::string &expression, std::string &text, int32_t timeOut,
                                    bool sideEffects, uint8_t mode, uint8_t flag) {
  char buffer[BdExpressionSize] = {};
  std::memcpy(buffer, expression.data(), std::min(expression.size(), size_t(BdExpressionSize - 1)));
  std::string result(size_t(BdEvaluateResultSize), '\0');
  const uint8_t answer = BdAPI_Evaluate(buffer, timeOut, sideEffects, result.data(), mode, flag);
  if (answer != 0) {
    // The library's text ends at its zero, or at the buffer's last byte.
    result.back() = '\0';
    text.assign(result.c_str());
  }
  return answer != 0;
}

bool TScriptDbgEngine::Evaluate(const std::string &expression, std::string &text) {
  const TDebuggerOptions &options = FDebugger.Options();
  return CallEvaluate(expression, text, options.EvaluateTimeOut, options.AllowSideEffects, 0, 0);
}

bool TScriptDbgEngine::Inspect(const std::string &expression, std::string &text, uint8_t flag) {
  text = msg::ProcessNotAccessible;
  return CallEvaluate(expression, text, 2000, true, 1, flag);
}

void TScriptDbgEngine::AddLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) {
  (void)kind;
  TDebugTextCoord coord;
  if (FDebugger.ScriptCoord(breakPoint, coord)) {
    BdAPI_AddLiveBreakPoint(breakPoint.Handle());
    return;
  }
  FDebugger.BreakPoints().SetValid(breakPoint, false);
  // Never dropped without a word.
  TDebugTextCoord own;
  breakPoint.GetOwnCoord(own);
  DebugServices().WriteToOutputPanel(rtl::Format(msg::BreakpointHasNoCode, own.FileName, own.Line + 1), false);
}

void TScriptDbgEngine::RemoveLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) {
  (void)kind;
  BdAPI_RemoveLiveBreakPoint(breakPoint.Handle());
}

uint8_t TScriptDbgEngine::GetDebuggerstate() { return BdAPI_GetDebuggerstate(); }
void TScriptDbgEngine::Idle() { BdAPI_Idle(); }

// --- state reports ---

namespace {

class TStateChangeAction : public foundation::TMainThreadAction {
public:
  TStateChangeAction(uint8_t kind, uint8_t oldState, uint8_t newState)
      : FKind(kind), FOld(oldState), FNew(newState) {}
  void Execute() override { Debugger().EngineStateChanged(FKind, FOld, FNew); }

private:
  uint8_t FKind, FOld, FNew;
};

// The end of a run-only program, told only while its engine still lives.
class TProgramEndedAction : public foundation::TMainThreadAction {
public:
  explicit TProgramEndedAction(std::shared_ptr<TProcessDbgEngine::TShared> shared) : FShared(std::move(shared)) {}
  void Execute() override {
    if (FShared->Alive)
      Debugger().EngineStateChanged(ekNative, rsRunning, rsStopped);
  }

private:
  std::shared_ptr<TProcessDbgEngine::TShared> FShared;
};

} // namespace

void ReportEngineState(uint8_t engineKind, uint8_t oldState, uint8_t newState) {
  TStateChangeAction action(engineKind, oldState, newState);
  foundation::RunInMainThread(action);
}

// --- the run-only native engine ---

TProcessDbgEngine::TProcessDbgEngine(TDebugger &debugger, std::string programFile,
                                     std::vector<std::string> arguments)
    : TNativeDbgEngine(debugger), FProgramFile(std::move(programFile)), FArguments(std::move(arguments)),
      FShared(std::make_shared<TShared>()) {}

TProcessDbgEngine::~TProcessDbgEngine() {
  FShared->Alive = false;
  if (const int pid = FShared->Pid; pid > 0 && FShared->State != rsStopped)
    kill(pid, SIGKILL);
}

void TProcessDbgEngine::StartProgram() {
  if (FShared->Pid > 0)
    return;
  std::vector<std::string> arguments{FProgramFile};
  arguments.insert(arguments.end(), FArguments.begin(), FArguments.end());
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The environment as it is, with this process as the program's
  // environment (under a debugger its parent would be the debugger).
  const std::string pidVariable = "BRAVEL_ENVIRONMENT_PID=" + std::to_string(getpid());
  std::vector<char *> envp;
  for (char **variable = environ; *variable; ++variable)
    if (std::strncmp(*variable, "BRAVEL_ENVIRONMENT_PID=", 23) != 0)
      envp.push_back(*variable);
  envp.push_back(const_cast<char *>(pidVariable.c_str()));
  envp.push_back(nullptr);

  // The program ends with the environment, also when the environment is
  // killed: it must not keep the run's ports. Only system calls run between
  // fork and exec.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    execve(FProgramFile.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) {
    ReportEngineState(ekNative, rsNone, rsStopped);
    return;
  }
  FShared->Pid = pid;
  FShared->State = rsStarted;
  ReportEngineState(ekNative, rsStopped, rsStarted);
  FShared->State = rsRunning;
  ReportEngineState(ekNative, rsStarted, rsRunning);
  // Waits for the program's end; holds only the shared part, so the engine
  // may go first.
  std::thread([shared = FShared, pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    shared->State = rsStopped;
    TProgramEndedAction action(shared);
    foundation::RunInMainThread(action);
  }).detach();
}

void TProcessDbgEngine::ProgramReset() {
  // The first reset asks the program to stop, a further one kills it.
  if (const int pid = FShared->Pid; pid > 0 && FShared->State != rsStopped)
    kill(pid, FResets++ == 0 ? SIGTERM : SIGKILL);
}

uint8_t TProcessDbgEngine::GetDebuggerstate() { return FShared->State; }

} // namespace bravel::debug
