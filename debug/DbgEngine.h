// Debugger engines: the interface the controller drives one side of the
// application through, the browser-side engine over the browser debugger
// library, and the run-only native engine that starts the built server
// program without debugging it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::debug {

class TBRBreakPoint;
class TDebugger;

// Run states as the engines report them. Reported to the environment by
// number: keep the values.
enum TDbgRunState : uint8_t {
  rsNone = 0, // no engine
  rsStopped = 1,
  rsStarted = 2, // debugger attached, program not yet running
  rsRunning = 3,
  rsPaused = 4,         // at a source position
  rsPausedNoSource = 5, // where no source position was found
};

// Engine kinds, as passed with a state change.
enum TDbgEngineKind : uint8_t { ekNative = 0, ekScript = 1 };

// One side of the application under the debugger. Created and freed by the
// controller on the main thread; every operation is called there. The base
// does nothing and reports "stopped".
class TDbgEngine : public foundation::TBRObject {
public:
  explicit TDbgEngine(TDebugger &debugger) : FDebugger(debugger) {}
  // Every breakpoint of the controller becomes valid again.
  ~TDbgEngine() override;

  virtual void Continue() {}
  virtual void PauseProgram() {}
  virtual void StepOver() {}
  virtual void TraceInto() {}
  virtual void UntilReturn() {}
  virtual void ProgramReset() {}
  virtual void RestartProgram() {}
  virtual bool Evaluate(const std::string &expression, std::string &text) { (void)expression, (void)text; return false; }
  virtual bool Modify(const std::string &expression, const std::string &value) { (void)expression, (void)value; return false; }
  virtual bool Inspect(const std::string &expression, std::string &text, uint8_t flag) {
    (void)expression, (void)text, (void)flag;
    return false;
  }
  virtual void AddLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) { (void)kind, (void)breakPoint; }
  virtual void RemoveLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) { (void)kind, (void)breakPoint; }
  // A data breakpoint on a global variable of the paused program, stopping
  // where its first size bytes (1, 2 or 4) are written; false with the
  // reason when it cannot be placed.
  virtual bool AddDataBreakpoint(const std::string &variable, int size, std::string &error) {
    (void)variable, (void)size;
    error = "Data breakpoints are not available for this program.";
    return false;
  }
  virtual uint8_t GetDebuggerstate() { return rsStopped; }
  virtual int GetThreadCount() { return 0; }
  virtual void GetThreadText(int index, std::string &text) { (void)index, (void)text; }
  virtual void ToggleThreadState(int index) { (void)index; }
  virtual void Idle() {}

protected:
  TDebugger &FDebugger;
};

// The server side. StartProgram is the native library's run command: it
// starts the built program (named by the controller's project) under the
// engine. Called on the session's start thread; the engine reports its
// states through ReportEngineState.
class TNativeDbgEngine : public TDbgEngine {
public:
  using TDbgEngine::TDbgEngine;
  virtual void StartProgram() = 0;
};

// The browser side, over the browser debugger library. Main thread only.
class TScriptDbgEngine : public TDbgEngine {
public:
  using TDbgEngine::TDbgEngine;
  void Continue() override;
  void StepOver() override;
  void TraceInto() override;
  void UntilReturn() override;
  void ProgramReset() override;
  // Expressions longer than 1023 characters are cut to fit the library's
  // buffer.
  bool Evaluate(const std::string &expression, std::string &text) override;
  bool Inspect(const std::string &expression, std::string &text, uint8_t flag) override;
  // Only a breakpoint with a coordinate in the "Script" domain reaches the
  // library; any other is marked invalid.
  void AddLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) override;
  void RemoveLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) override;
  uint8_t GetDebuggerstate() override;
  void Idle() override;

private:
  bool CallEvaluate(const std::string &expression, std::string &text, int32_t timeOut, bool sideEffects,
                    uint8_t mode, uint8_t flag);
};

// Runs the built program as a child process, without a debugger: "started"
// and "running" once it runs, "stopped" when it ends (also when it could not
// be started). ProgramReset asks the program to end (SIGTERM), a second one
// kills it; it is killed when the engine goes while it runs, and when the
// environment's process ends. The program learns the
// environment's process id from BRAVEL_ENVIRONMENT_PID and its ports from
// "--port" and "--https-port".
class TProcessDbgEngine : public TNativeDbgEngine {
public:
  TProcessDbgEngine(TDebugger &debugger, std::string programFile, std::vector<std::string> arguments);
  // Kills a program that still runs.
  ~TProcessDbgEngine() override;
  void StartProgram() override;
  void ProgramReset() override;
  uint8_t GetDebuggerstate() override;

  // Shared with the thread that waits for the program's end.
  struct TShared {
    std::atomic<int> Pid{0};
    std::atomic<uint8_t> State{rsStopped};
    std::atomic<bool> Alive{true};
  };

private:
  std::string FProgramFile;
  std::vector<std::string> FArguments;
  std::shared_ptr<TShared> FShared;
  int FResets = 0;
};

// The export IDEAPI_DebuggerStateChange does this: runs the controller's
// EngineStateChanged on the main thread, from any thread.
void ReportEngineState(uint8_t engineKind, uint8_t oldState, uint8_t newState);

} // namespace bravel::debug
