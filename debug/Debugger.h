// The debugger controller: the one per process, its binding to the open
// project, the start rules, a debug session's start (ports, start URL,
// engines, start thread), the wait for the started program and its HTTP
// probe, the combined run state and the reaction to the engines' state
// changes, the debug commands and the session's end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "debug/BreakPoints.h"
#include "debug/DbgEngine.h"
#include "debug/MonitorOptions.h"
#include "debug/MonitorRouting.h"
#include "debug/SourceDomains.h"
#include "foundation/BRClasses.h"

namespace bravel::debug {

class TMessageReceiver;

// What the controller asks of the open project. The program adapts its
// project model; tests give their own.
// Main thread only, except the reads the start thread makes (sides, the
// program file and the run's HTTP port), which do not change during a
// session.
class TDebugProject {
public:
  virtual ~TDebugProject() = default;
  virtual bool HasServerSide() const = 0;
  virtual bool HasBrowserSide() const = 0;
  virtual std::string TargetPlatform() const = 0;
  virtual int VappType() const = 0;
  // Fixes the run's ports; raises rtl::Exception with the busy-port text
  // when a range holds no free port.
  virtual void ChooseRunPorts() = 0;
  // The run's program has answered on its ports, or will not: the
  // environment holds them for it no more.
  virtual void RunPortsTaken() {}
  virtual int RunHTTPPort() const = 0;
  virtual int RunHTTPSPort() const = 0;
  // The start URL of an item (nullptr: the project itself), with the run's
  // ports.
  virtual std::string RunURL(foundation::TBRObject *item) = 0;
  // The built server program (absolute).
  virtual std::string ProgramFile() const = 0;
  // Where "Monitor.txt" is written.
  virtual std::string ProjectFolder() const = 0;
  // What the native debugger library asks through the environment's
  // callbacks: the build folder (absolute), the project's name, its
  // compiler search path (";"-separated) and the browser character set.
  virtual std::string BuildFolder() const { return {}; }
  virtual std::string Name() const { return {}; }
  virtual std::string CompilerSearchPath() const { return {}; }
  virtual std::string BrowserCharSet() const { return "utf-8"; }
  // The server side's own sources as the code views name them (item name)
  // with their text, for the line map between them and the Pascal the
  // build generated from them into the build folder.
  virtual std::vector<std::pair<std::string, std::string>> ServerSources() const { return {}; }
};

// Where the debugger stops on exceptions: the operating system's codes (a
// table in order, each with its stop flag) and the language's exception
// classes (a class that is not listed stops). The shell's options page
// fills them. Main thread only.
struct TDbgExceptionOptions {
  std::vector<std::pair<uint32_t, bool>> OSExceptions;
  std::vector<std::pair<std::string, bool>> LanguageExceptions;
  // False for a code not in the table.
  bool StopOnOSException(uint32_t code) const;
  // -1 for a code not in the table.
  int IndexOfOSException(uint32_t code) const;
  // Class names compare ignoring case.
  bool StopOnLanguageException(const std::string &className) const;
};

// The debugger options that the core reads.
struct TDebuggerOptions {
  bool AutoSwitch = false;
  bool AllowSideEffects = false;
  int32_t EvaluateTimeOut = 5000;
  bool StopOnScriptErrors = true;
  bool StopOnServerExceptions = true;
};

// The waits of the start thread, replaceable so that tests take no real
// time. Called on the start thread.
struct TSessionWaits {
  // Waits for the ready or the cancel event at most milliseconds: 0 ready,
  // 1 cancel, -1 time-out, -2 a failed wait.
  std::function<int(int readyEvent, int cancelEvent, int milliseconds)> Wait;
  std::function<void(int milliseconds)> Sleep;
  // One HTTP probe of the running application; false with an error text
  // (possibly empty) when no status came back.
  std::function<bool(const std::string &url, std::string &error)> Probe;
  // The real ones.
  static TSessionWaits System();
};

// Results of WaitForDebuggee.
enum TDebuggeeWait : int { dwReady = 0, dwNotDetected = 1, dwCancelled = 2, dwConnectionFailed = 3 };

// "http://127.0.0.1", ":" and the port unless it is 80, "/?cls=test".
std::string ProbeURL(int httpPort);
// The ready event (or the cancel event) at most 10 s, then up to 20 probes
// 100 ms apart; after a time-out one probe.
TDebuggeeWait WaitForDebuggee(const TSessionWaits &waits, int readyEvent, int cancelEvent, int httpPort,
                              std::string &error);
// One GET of the URL over a plain TCP connection (no proxy, no redirects,
// no cookies); true when a status line came back, whatever the status.
bool ProbeRunningVapp(const std::string &url, std::string &error);

// The one controller of the process (Debugger()). Main thread only, except
// what the start thread reads (see TDebugProject).
class TDebugger : public foundation::TBRObject, private TLiveBreakPoints {
public:
  TDebugger();
  // Ends a start thread that still waits; frees neither engine (the close
  // query ends the session first).
  ~TDebugger() override;

  TBRBreakPointList &BreakPoints() { return FBreakPoints; }
  TDebugSources &Sources() { return FSources; }
  TMonitorRouter &Monitors() { return FMonitors; }
  TMonitorOptions &MonitorOptions() { return FMonitorOptions; }
  TDebuggerOptions &Options() { return FOptions; }
  TDbgExceptionOptions &ExceptionOptions() { return FExceptionOptions; }
  TDebugProject *Project() const { return FProject; }
  TNativeDbgEngine *NativeEngine() const { return FNativeEngine.get(); }
  TScriptDbgEngine *ScriptEngine() const { return FScriptEngine.get(); }
  bool Browsing() const { return FBrowsing; }

  // Engine factories; nullptr means "no engine of that side". Defaults: the
  // browser library's engine and the run-only native engine.
  using TNativeFactory = std::function<std::unique_ptr<TNativeDbgEngine>(TDebugger &)>;
  using TScriptFactory = std::function<std::unique_ptr<TScriptDbgEngine>(TDebugger &)>;
  void SetNativeEngineFactory(TNativeFactory factory) { FNativeFactory = std::move(factory); }
  void SetScriptEngineFactory(TScriptFactory factory) { FScriptFactory = std::move(factory); }
  void SetSessionWaits(TSessionWaits waits) { FWaits = std::move(waits); }
  // Told on the main thread when a start thread has ended, with its wait
  // result (dwReady also when nothing was waited for, -1 when nothing was
  // started). For the command-line run and tests.
  void SetStartFinishedHandler(std::function<void(int)> handler) { FStartFinished = std::move(handler); }

  // Project binding: each clears the breakpoints and the domains'
  // documents; a running session is not touched.
  void SetProject(TDebugProject *project);
  void ClearProject(TDebugProject *project);
  void ResetLists();

  bool CanStart();
  bool ConfirmStop();
  // Ports, start URL, StartSession. The busy-port exception leaves it.
  void RunProject(foundation::TBRObject *item);
  bool StartSession(const std::string &url);
  void StopSession(bool noWait);
  void IdleTick();
  uint8_t GetRunState(bool refresh);
  void EngineStateChanged(uint8_t engineKind, uint8_t oldState, uint8_t newState);

  // Commands; each is nothing for a missing engine, the native engine asked
  // first.
  void Continue();
  void PauseProgram();
  void StepOver();
  void TraceInto();
  void UntilReturn();
  void RestartProgram();
  bool Evaluate(const std::string &expression, std::string &text);
  bool Modify(const std::string &expression, const std::string &value);
  bool Inspect(const std::string &expression, std::string &text, uint8_t flag);
  // A data breakpoint of the breakpoint type (byte, word or double word
  // written) on a global variable of the paused server program; a refusal
  // is shown with its reason and answers false.
  bool AddDataBreakpoint(const std::string &variable, uint8_t type);
  int ThreadCount();
  void GetThreadText(int index, std::string &text);
  void ToggleThread(int index);
  void CheckBreakpoints();
  // A breakpoint's place in the generated server code: its own, mapped,
  // else, for a line of the project's server source without code of its
  // own, that of the next line (at most MaxLinesToNextCode below) that has
  // some. False when there is none.
  static constexpr int32_t MaxLinesToNextCode = 20;
  bool ServerCoord(const TBRBreakPoint &breakPoint, TDebugTextCoord &coord) const;
  // The same in the browser's scripts, for a line of the project's browser
  // source through the browser's line map.
  bool ScriptCoord(const TBRBreakPoint &breakPoint, TDebugTextCoord &coord) const;

  // The server's line map between the project's sources and the generated
  // Pascal in the build folder ("_x.pas", else "x.pas", letter case
  // ignored), matched line by line; a unit whose generated file is missing
  // keeps no lines. Made at each session's start.
  void RefreshServerLineMap();
  // The browser's line map between the project's browser sources and the
  // scripts, from the line maps the script generator wrote beside them in
  // the build folder ("*.js.lines": script, unit, source line, script line,
  // tab-separated, lines from 0). Made at each session's start; without a
  // file the table stays empty.
  void RefreshBrowserLineMap();
  // Empties the server's and the browser's line maps and deletes their
  // files from the project's build folder: a cleared compiler cache leaves
  // no line of the old generated code behind.
  void ClearCrossReferences();

  // The debug state kept in the project's settings: the breakpoints and the
  // debug domains' document lists. SaveState erases what was there first.
  void SaveState(foundation::TBRMemIniStream &settings);
  void LoadState(foundation::TBRMemIniStream &settings);
  // Whether a breakpoint was added, changed or removed since the last
  // LoadState or SaveState (or since the project was set).
  bool StateChanged() const { return FStateChanged; }

  // The process-wide start URL of the current (or last) session.
  std::string StartURL() const;

  // The clock of IdleTick, replaceable for tests (milliseconds).
  void SetTickSource(std::function<uint32_t()> ticks) { FTicks = std::move(ticks); }

private:
  void AddLiveBreakpoint(TBRBreakPoint &breakPoint) override;
  void RemoveLiveBreakpoint(TBRBreakPoint &breakPoint) override;
  void StartThread();
  void ReleaseEngines();
  void OpenMessageWindow();
  void CloseMessageWindow();
  void JoinStartThread();
  template <typename TCommand> void SteerPaused(TCommand command);

  static void BreakPointChanged(void *data, TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues,
                                TBreakPointChange change);

  TDebugProject *FProject = nullptr;
  TBRBreakPointList FBreakPoints;
  bool FStateChanged = false;
  TDebugSources FSources;
  TMonitorRouter FMonitors;
  TMonitorOptions FMonitorOptions;
  TDebuggerOptions FOptions;
  TDbgExceptionOptions FExceptionOptions;
  std::unique_ptr<TNativeDbgEngine> FNativeEngine;
  std::unique_ptr<TScriptDbgEngine> FScriptEngine;
  std::unique_ptr<TMessageReceiver> FMessageWindow;
  TNativeFactory FNativeFactory;
  TScriptFactory FScriptFactory;
  TSessionWaits FWaits;
  std::function<void(int)> FStartFinished;
  std::function<uint32_t()> FTicks;
  uint8_t FRunState = rsNone;
  uint32_t FLastIdleTick = 0;
  bool FDebugTabRaised = false;
  bool FBrowsing = false;
  // The events: the ready event is named after this process, the cancel
  // event is a pipe of our own.
  int FReadyEvent = -1;
  int FCancelPipe[2] = {-1, -1};
  std::string FReadyEventName;
  // The force-break and monitor-settings events, made for the application.
  std::pair<std::string, int> FAppEvents[2] = {{std::string(), -1}, {std::string(), -1}};
  mutable std::mutex FURLLock;
  std::string FStartURL;
  std::thread FStartThread;
  std::atomic<bool> FThreadEnded{true};
};

// The singleton, made on first use; FreeDebugger frees it (finalisation,
// tests). IsDebugging never makes it.
TDebugger &Debugger();
void FreeDebugger();
bool IsDebugging();
// The singleton when it was made; never makes it.
TDebugger *DebuggerIfMade();

} // namespace bravel::debug
