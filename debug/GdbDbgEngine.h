// The debugging native engine: the built server program under gdb, its
// source positions, call stack and watches read through our DWARF reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "debug/DbgEngine.h"
#include "debug/DwarfInfo.h"
#include "debug/ExprParser.h"
#include "debug/GdbSession.h"

namespace bravel::debug {

// One debugged program: gdb, the program's debug information and the
// evaluator's view of the paused program. Used from one thread at a time
// (the state callback comes from gdb's reading thread).
class TNativeDebugSession : public TDebugTarget {
public:
  struct TFrame {
    std::string FileName;
    int32_t Line = 0;
    std::string Caption; // "TCOUNTER.ADD", "main"
    uint64_t Address = 0;
  };

  // Starts gdb and loads the program (not yet run). The gdb program is
  // "gdb" unless given.
  bool Open(const std::string &programFile, const std::vector<std::string> &arguments,
            const std::vector<std::pair<std::string, std::string>> &environment, std::string &error,
            const std::string &gdbProgram = "gdb");
  TGdbSession &Gdb() { return FGdb; }
  const TDwarfInfo &Info() const { return FInfo; }

  // Waits for the program to stop and reads its registers (the first stop
  // also sets the load bias of a position-independent program). False when
  // it ended.
  bool WaitForStop();
  // The source position of the last stop (line 0: none).
  TFrame StopFrame();
  // 4 paused at a source position or 5 paused without one, from the state
  // gdb reports.
  uint8_t RunState();
  std::string Evaluate(const std::string &expression);
  // The members of a record or object, "name~~value" lines.
  std::string Inspect(const std::string &expression);
  // Innermost first, at most 64 frames.
  std::vector<TFrame> CallStack();
  TFrame FrameAt(uint64_t address);

  bool ReadMemory(uint64_t address, size_t size, void *buffer) override;
  bool ReadRegister(int dwarfRegister, uint64_t &value) override;

private:
  TGdbSession FGdb;
  TDwarfInfo FInfo;
  std::string FProgramFile;
  bool FBiasSet = false;
  std::map<int, uint64_t> FRegisters; // of the stop counted FRegistersStop
  long FRegistersStop = -1;
  void FindLoadBias();
};

// Hands state changes from gdb's reading thread to the main thread in
// order, on a thread of its own, so that the reading thread never waits for
// the main thread (which may be waiting for gdb).
struct TGdbReporter;

// The engine the controller drives for the server side: the built program
// under gdb with the arguments it is given (the controller passes "-x",
// its debug mode, "--port" and "--https-port") and BRAVEL_ENVIRONMENT_PID.
// The controller's breakpoints in the generated Pascal source are taken when
// the engine is made. Main thread; state changes are reported from gdb's reading thread through
// ReportEngineState. A gdb that ends by itself reports "stopped" and shows
// the message.
class TGdbDbgEngine : public TNativeDbgEngine {
public:
  TGdbDbgEngine(TDebugger &debugger, std::string programFile, std::vector<std::string> arguments);
  ~TGdbDbgEngine() override;
  void StartProgram() override;
  void Continue() override;
  void PauseProgram() override;
  void StepOver() override;
  void TraceInto() override;
  void UntilReturn() override;
  void ProgramReset() override;
  void RestartProgram() override;
  bool Evaluate(const std::string &expression, std::string &text) override;
  // The members of the record or object, one "name~~value" line each (the
  // flag asks nothing more of it here).
  bool Inspect(const std::string &expression, std::string &text, uint8_t flag) override;
  // The threads while the program is paused, else none.
  int GetThreadCount() override;
  void GetThreadText(int index, std::string &text) override;
  void AddLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) override;
  void RemoveLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) override;
  bool AddDataBreakpoint(const std::string &variable, int size, std::string &error) override;
  uint8_t GetDebuggerstate() override;
  // The stops told to the controller so far (each after its execution
  // point was shown).
  long ReportedStops() const { return FReportedStops; }
  // gdb's process id while it runs, else 0.
  int GdbPid() const { return FSession->Gdb().GdbPid(); }

private:
  std::string FProgramFile;
  std::vector<std::string> FArguments;
  // Made with the engine; opened by StartProgram on the session's start
  // thread, after which FStarted is set.
  std::unique_ptr<TNativeDebugSession> FSession;
  std::atomic<bool> FStarted{false};
  // Its end is reported (a start that failed, a reset before the start).
  bool FEnded = false;
  long FReportedStops = 0;
  std::mutex FBreakLock; // FBreakPoints, shared with the start thread
  int FResets = 0;
  // The breakpoints placed or to be placed, as they were when given: the
  // start thread places them without reading the controller's list.
  struct TPlaced {
    uint32_t Handle = 0;
    std::string Location; // "file:line"
    std::string Condition;
    int32_t PassCount = 0;
    int Number = 0; // gdb's, 0 while not placed
  };
  std::vector<TPlaced> FBreakPoints;
  bool Remember(TBRBreakPoint &breakPoint);
  std::shared_ptr<struct TGdbReporter> FReporter;
  bool Place(TPlaced &placed);
  bool Paused();
  void ReportPosition(uint8_t state);
};

} // namespace bravel::debug
