// The debugging native engine over gdb and the DWARF reader.
#include "debug/GdbDbgEngine.h"

#include "debug/BreakPoints.h"
#include "debug/DebugServices.h"
#include "debug/Debugger.h"
#include "debug/IdeCallbacksApi.h"
#include "debug/Messages.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Format.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

#include <csignal>

#include <unistd.h>

namespace bravel::debug {

// ---------------------------------------------------------------- session

bool TNativeDebugSession::Open(const std::string &programFile, const std::vector<std::string> &arguments,
                               const std::vector<std::pair<std::string, std::string>> &environment,
                               std::string &error, const std::string &gdbProgram) {
  FProgramFile = programFile;
  // Missing debug information leaves the reader empty: every answer is then
  // empty, the program still runs.
  FInfo.Load(programFile);
  return FGdb.Start(gdbProgram, error) && FGdb.Load(programFile, arguments, environment, error);
}

bool TNativeDebugSession::WaitForStop() {
  TGdbStop stop;
  if (!FGdb.WaitForStop(stop))
    return false;
  // The first stop tells where a position-independent program was loaded
  // (found with the registers); later stops read them only when asked.
  if (!FBiasSet) {
    uint64_t pc = 0;
    ReadRegister(16, pc);
  }
  return true;
}

// A position-independent program is mapped at an address of the system's
// choice: the first mapping of the program file (file offset 0) is where
// its addresses start.
void TNativeDebugSession::FindLoadBias() {
  if (!FInfo.IsPositionIndependent())
    return;
  TMiRecord result;
  if (!FGdb.Command("-list-thread-groups", &result))
    return;
  const TMiValue *groups = result.Results.Field("groups");
  if (groups == nullptr || groups->Items.empty())
    return;
  std::string pid = groups->Items[0].second.FieldText("pid");
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
    return;
  std::error_code ignored;
  std::string program = std::filesystem::canonical(FProgramFile, ignored).string();
  std::ifstream maps("/proc/" + pid + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode >> path;
    if (path == program && std::stoull(offset, nullptr, 16) == 0) {
      FInfo.SetLoadBias(std::stoull(range.substr(0, range.find('-')), nullptr, 16));
      return;
    }
  }
}

TNativeDebugSession::TFrame TNativeDebugSession::FrameAt(uint64_t address) {
  TFrame frame;
  frame.Address = address;
  FInfo.FindLine(address, frame.FileName, frame.Line);
  if (const TDwarfFunction *function = FInfo.FunctionAt(address))
    frame.Caption = function->OwnerName.empty() ? function->Name : function->OwnerName + "." + function->Name;
  return frame;
}

TNativeDebugSession::TFrame TNativeDebugSession::StopFrame() {
  // gdb's stop record names the innermost frame's address: a step costs no
  // further round trip to gdb.
  const TGdbStop stop = FGdb.LastStop();
  if (FBiasSet && !stop.Exited && stop.Address != 0 && FGdb.State() == rsPaused)
    return FrameAt(stop.Address);
  uint64_t pc = 0;
  if (!ReadRegister(16, pc))
    return TFrame();
  return FrameAt(pc);
}

uint8_t TNativeDebugSession::RunState() {
  uint8_t state = FGdb.State();
  if (state != rsPaused)
    return state;
  return StopFrame().Line > 0 ? rsPaused : rsPausedNoSource;
}

std::string TNativeDebugSession::Evaluate(const std::string &expression) {
  return EvaluateExpression(FInfo, *this, expression);
}

std::string TNativeDebugSession::Inspect(const std::string &expression) {
  return InspectExpression(FInfo, *this, expression);
}

std::vector<TNativeDebugSession::TFrame> TNativeDebugSession::CallStack() {
  std::vector<TFrame> frames;
  std::vector<uint64_t> addresses;
  if (!FGdb.StackAddresses(addresses))
    return frames;
  for (size_t i = 0; i < addresses.size() && frames.size() < 64; ++i)
    // A return address points after the call: its line is the one before.
    frames.push_back(FrameAt(i == 0 ? addresses[i] : addresses[i] - 1));
  return frames;
}

bool TNativeDebugSession::ReadMemory(uint64_t address, size_t size, void *buffer) {
  return FGdb.ReadMemory(address, size, buffer);
}

bool TNativeDebugSession::ReadRegister(int dwarfRegister, uint64_t &value) {
  // Read once per stop; the first stop also tells where a
  // position-independent program was loaded.
  long stop = FGdb.StopCount();
  if (stop != FRegistersStop) {
    FRegisters.clear();
    if (!FGdb.ReadRegisters(FRegisters))
      return false;
    FRegistersStop = stop;
    if (!FBiasSet) {
      FBiasSet = true;
      FindLoadBias();
    }
  }
  auto found = FRegisters.find(dwarfRegister);
  if (found == FRegisters.end())
    return false;
  value = found->second;
  return true;
}

// ---------------------------------------------------------------- engine

struct TGdbReporter {
  struct TChange {
    uint8_t Old, New;
    std::string Message; // shown before the change is told
  };
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<TChange> Queue;
  bool EngineAlive = true;
  // Run on the main thread before each change is told, while the engine
  // lives: the engine's report of where the program is.
  std::function<void(uint8_t newState)> BeforeChange;

  void Push(TChange change) {
    std::lock_guard<std::mutex> lock(Lock);
    Queue.push_back(change);
    Changed.notify_all();
  }
};

namespace {

// Runs one state change on the main thread, while the engine still lives.
class TReportAction : public foundation::TMainThreadAction {
public:
  TReportAction(std::shared_ptr<TGdbReporter> reporter, TGdbReporter::TChange change)
      : FReporter(std::move(reporter)), FChange(std::move(change)) {}
  void Execute() override;

private:
  std::shared_ptr<TGdbReporter> FReporter;
  TGdbReporter::TChange FChange;
};

} // namespace

void TReportAction::Execute() {
  {
    std::lock_guard<std::mutex> lock(FReporter->Lock);
    if (!FReporter->EngineAlive)
      return;
  }
  if (!FChange.Message.empty())
    DebugServices().ShowInformation(FChange.Message);
  if (FReporter->BeforeChange)
    FReporter->BeforeChange(FChange.New);
  Debugger().EngineStateChanged(ekNative, FChange.Old, FChange.New);
}

TGdbDbgEngine::TGdbDbgEngine(TDebugger &debugger, std::string programFile, std::vector<std::string> arguments)
    : TNativeDbgEngine(debugger), FProgramFile(std::move(programFile)), FArguments(std::move(arguments)),
      FSession(std::make_unique<TNativeDebugSession>()), FReporter(std::make_shared<TGdbReporter>()) {
  // The browser side's breakpoints are the browser debugger's.
  TBRBreakPointList &list = debugger.BreakPoints();
  for (int i = 0; i < list.Count(); ++i) {
    TDebugTextCoord own;
    list.Items(i).GetOwnCoord(own);
    if (own.Kind == dkBravelBwr || own.Kind == dkScript)
      continue;
    if (list.Items(i).Enabled() && !Remember(list.Items(i)))
      list.SetValid(list.Items(i), false);
  }
  FReporter->BeforeChange = [this](uint8_t state) { ReportPosition(state); };
  // Never joined: it may be waiting for the main thread when the engine goes.
  std::thread([reporter = FReporter] {
    std::unique_lock<std::mutex> lock(reporter->Lock);
    for (;;) {
      reporter->Changed.wait(lock, [&] { return !reporter->Queue.empty() || !reporter->EngineAlive; });
      if (!reporter->EngineAlive)
        return;
      TGdbReporter::TChange change = reporter->Queue.front();
      reporter->Queue.pop_front();
      lock.unlock();
      TReportAction action(reporter, change);
      foundation::RunInMainThread(action);
      lock.lock();
    }
  }).detach();
}

TGdbDbgEngine::~TGdbDbgEngine() {
  {
    std::lock_guard<std::mutex> lock(FReporter->Lock);
    FReporter->EngineAlive = false;
    FReporter->Changed.notify_all();
  }
  FSession.reset();
}

void TGdbDbgEngine::StartProgram() {
  if (FStarted || FEnded)
    return;
  TNativeDebugSession *session = FSession.get();
  session->Gdb().SetStateCallback([session, reporter = FReporter](uint8_t oldState, uint8_t newState) {
    // The end of gdb itself also shows why the session ended.
    bool ended = newState == rsStopped && session->Gdb().LastStop().Reason == "debugger-ended";
    reporter->Push({oldState, newState, ended ? msg::DebuggerEnded : ""});
  });
  std::string error;
  const std::vector<std::pair<std::string, std::string>> environment{
      {"BRAVEL_ENVIRONMENT_PID", std::to_string(::getpid())}};
  if (!session->Open(FProgramFile, FArguments, environment, error)) {
    FEnded = true;
    FReporter->Push({rsNone, rsStopped, error});
    return;
  }
  FReporter->Push({rsStopped, rsStarted, ""});
  {
    std::lock_guard<std::mutex> lock(FBreakLock);
    for (TPlaced &placed : FBreakPoints)
      Place(placed);
  }
  FStarted = true;
  session->Gdb().Run();
}

bool TGdbDbgEngine::Paused() { return FStarted && FSession->Gdb().State() == rsPaused; }

void TGdbDbgEngine::Continue() {
  if (Paused())
    FSession->Gdb().Continue();
}

void TGdbDbgEngine::PauseProgram() {
  if (FStarted && FSession->Gdb().State() == rsRunning)
    FSession->Gdb().Interrupt();
}

void TGdbDbgEngine::StepOver() {
  if (Paused())
    FSession->Gdb().StepOver();
}

void TGdbDbgEngine::TraceInto() {
  if (Paused())
    FSession->Gdb().StepInto();
}

void TGdbDbgEngine::UntilReturn() {
  if (Paused())
    FSession->Gdb().Finish();
}

void TGdbDbgEngine::ProgramReset() {
  if (!FStarted) {
    // Never started (or its start failed): nothing runs that could report
    // its end, so the engine reports it itself, once.
    if (!FEnded) {
      FEnded = true;
      FReporter->Push({rsNone, rsStopped, ""});
    }
    return;
  }
  // A running program is asked to end (SIGTERM), as without the debugger; a
  // further reset, or one while paused, ends it at once.
  if (FSession->Gdb().State() == rsRunning) {
    if (int pid = FSession->Gdb().ProgramPid(); pid > 0) {
      ::kill(pid, FResets++ == 0 ? SIGTERM : SIGKILL);
      return;
    }
  }
  FSession->Gdb().Kill();
}

void TGdbDbgEngine::RestartProgram() {
  if (!FStarted)
    return;
  FSession->Gdb().Kill();
  FResets = 0;
  std::lock_guard<std::mutex> lock(FBreakLock);
  for (TPlaced &placed : FBreakPoints)
    if (placed.Number == 0)
      Place(placed);
  FSession->Gdb().Run();
}

bool TGdbDbgEngine::Evaluate(const std::string &expression, std::string &text) {
  if (GetDebuggerstate() != rsPaused)
    return false;
  text = FSession->Evaluate(expression.substr(0, MaxExpressionLength));
  return true;
}

bool TGdbDbgEngine::Inspect(const std::string &expression, std::string &text, uint8_t flag) {
  (void)flag;
  if (GetDebuggerstate() != rsPaused)
    return false;
  text = FSession->Inspect(expression.substr(0, MaxExpressionLength));
  return true;
}

int TGdbDbgEngine::GetThreadCount() {
  std::vector<std::string> threads;
  if (!Paused() || !FSession->Gdb().Threads(threads))
    return 0;
  return static_cast<int>(threads.size());
}

void TGdbDbgEngine::GetThreadText(int index, std::string &text) {
  std::vector<std::string> threads;
  if (!Paused() || !FSession->Gdb().Threads(threads) || index < 0 || index >= static_cast<int>(threads.size()))
    return;
  text = threads[static_cast<size_t>(index)];
}

bool TGdbDbgEngine::Remember(TBRBreakPoint &breakPoint) {
  TDebugTextCoord coord;
  if (!FDebugger.ServerCoord(breakPoint, coord)) {
    // Never dropped without a word.
    TDebugTextCoord own;
    breakPoint.GetOwnCoord(own);
    DebugServices().WriteToOutputPanel(rtl::Format(msg::BreakpointHasNoCode, own.FileName, own.Line + 1), false);
    return false;
  }
  TPlaced placed;
  placed.Handle = breakPoint.Handle();
  placed.Location = coord.FileName + ":" + std::to_string(coord.Line + 1);
  placed.Condition = breakPoint.Condition();
  placed.PassCount = breakPoint.PassCount();
  std::lock_guard<std::mutex> lock(FBreakLock);
  FBreakPoints.push_back(std::move(placed));
  return true;
}

bool TGdbDbgEngine::Place(TPlaced &placed) {
  std::string error;
  placed.Number = FSession->Gdb().InsertBreakpoint(placed.Location, placed.Condition, placed.PassCount, error);
  return placed.Number > 0;
}

void TGdbDbgEngine::AddLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) {
  (void)kind;
  if (!Remember(breakPoint)) {
    FDebugger.BreakPoints().SetValid(breakPoint, false);
    return;
  }
  // gdb (asynchronous) places it while the program runs too; before the
  // start the start places it.
  if (!FStarted || !FSession->Gdb().Alive())
    return;
  bool placed;
  {
    std::lock_guard<std::mutex> lock(FBreakLock);
    placed = Place(FBreakPoints.back());
  }
  FDebugger.BreakPoints().SetValid(breakPoint, placed);
}

void TGdbDbgEngine::RemoveLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) {
  (void)kind;
  std::lock_guard<std::mutex> lock(FBreakLock);
  for (auto entry = FBreakPoints.begin(); entry != FBreakPoints.end(); ++entry)
    if (entry->Handle == breakPoint.Handle()) {
      if (FStarted && entry->Number > 0)
        FSession->Gdb().DeleteBreakpoint(entry->Number);
      FBreakPoints.erase(entry);
      return;
    }
}

bool TGdbDbgEngine::AddDataBreakpoint(const std::string &variable, int size, std::string &error) {
  if (!Paused()) {
    error = msg::DataBreakpointNeedsPause;
    return false;
  }
  const TDwarfVariable *global = FSession->Info().FindGlobal(variable);
  if (!global || global->Location != dlAddress) {
    error = rtl::Format(msg::DataBreakpointNoGlobal, variable);
    return false;
  }
  const uint64_t address = static_cast<uint64_t>(global->Offset) + FSession->Info().LoadBias();
  return FSession->Gdb().InsertDataBreakpoint(address, size, error) > 0;
}

void TGdbDbgEngine::ReportPosition(uint8_t state) {
  // The environment hears where the program stopped through the same
  // callbacks a debugger library calls.
  if (state != rsPaused) {
    IDEAPI_ResetExecutionLine(ekNative);
    return;
  }
  if (!FStarted)
    return;
  ++FReportedStops;
  const TNativeDebugSession::TFrame frame = FSession->StopFrame();
  if (frame.Line <= 0 || frame.FileName.empty())
    return;
  const auto canonicalName = [](const std::string &name) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(name, error);
    return error ? name : canonical.string();
  };
  const std::string file = canonicalName(frame.FileName);
  IDEAPI_SetExecutionLine(dkQKPascal, file.c_str(), frame.Line - 1, 0, 0);
  // The call stack panel: each frame goes in front of the ones before, so
  // the outermost comes first and the innermost ends on top.
  const std::vector<TNativeDebugSession::TFrame> frames = FSession->CallStack();
  IDEAPI_StackFramesBeginUpdate();
  for (auto at = frames.rbegin(); at != frames.rend(); ++at) {
    // Frames of code without debug information (the C library's) say
    // nothing the user can open.
    if (at->Caption.empty() && at->Line <= 0)
      continue;
    const std::string name = at->FileName.empty() ? std::string() : canonicalName(at->FileName);
    std::string caption = at->Caption.empty() ? "???" : at->Caption;
    if (at->Line > 0 && !name.empty())
      caption += " - " + std::filesystem::path(name).filename().string() + "(" + std::to_string(at->Line) + ")";
    IDEAPI_AddStackFrame(dkQKPascal, name.c_str(), at->Line - 1, caption.c_str());
  }
  IDEAPI_StackFramesEndUpdate();
}

uint8_t TGdbDbgEngine::GetDebuggerstate() {
  if (!FStarted)
    return rsStopped;
  return FSession->RunState();
}

} // namespace bravel::debug
