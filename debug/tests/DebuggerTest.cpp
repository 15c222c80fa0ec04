// The debugger controller: start rules, the wait for the started program
// and its probe, the combined run state, the idle throttle, the session's
// start thread with injected waits, the browser debugger binding over a
// recording library, and a real run of an fpc-built program under the
// run-only engine.
#include "debug/Debugger.h"

#include "FpcFixture.h"
#include "debug/GdbDbgEngine.h"

#include "debug/BrowserDebuggerLibrary.h"
#include "debug/Messages.h"
#include "foundation/Dispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/MainThread.h"
#include "foundation/XMLIniFile.h"
#include "foundation/tests/LoopbackSocket.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include "DebugTestServices.h"
#include "FpcFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace bravel::debug;
using namespace bravel::foundation;

namespace debuggertest {

// gtest sets up global environments once, on the thread that runs the tests and before the first
// of them. That makes this the place to call RecordMainThread, because the fixture's tests later
// serve the main dispatcher from that same thread.
class TMainThreadEnvironment : public ::testing::Environment {
public:
  void SetUp() override { RecordMainThread(); }
};
// The variable exists so that the registration runs during static initialization, before
// RUN_ALL_TESTS. gtest takes ownership of the environment and deletes it, so nothing here may
// delete the pointer. The attribute silences the warning about a variable that nobody reads.
[[maybe_unused]] ::testing::Environment *const GMainThreadEnvironment =
    ::testing::AddGlobalTestEnvironment(new TMainThreadEnvironment);

// Adds the services that the controller's tests need to the recording base, whose constructor
// registers the object and whose destructor takes it out again. Entries pile up over a whole test,
// so a test that loops over cases clears the list it is about to compare.
class TServices : public bravel::debug::testing::TRecordingServices {
public:
  void ShowError(const std::string &text) override { FErrors.push_back(text); }
  // Shares FQuestions and FAnswerYes with the base's AskYesNo: both kinds of question land in one
  // list in the order asked and get the same answer, which is No or Cancel until a test sets the
  // flag.
  bool AskOKCancel(const std::string &text) override {
    FQuestions.push_back(text);
    return FAnswerYes;
  }
  // Packs one call into one string so that a whole sequence compares as a list. ACT_RUN with
  // Play.Png gives "ACT_RUN Play.Png" when now is true, and the same text with " later" behind it
  // when now is false.
  void SetRunButton(const std::string &action, const std::string &glyph, bool now) override {
    FButtons.push_back(action + " " + glyph + (now ? "" : " later"));
  }
  // Answers with whatever SelectRibbonTab stored last, "Home" at first. A debugger that switches
  // the tab and later puts the old one back therefore leaves "Home" here again.
  std::string ActiveRibbonTab() override { return FTab; }
  void SelectRibbonTab(const std::string &name) override { FTab = name; }
  // Writes engine kind and new state as numbers, so "0:3" is engine kind 0 going to state 3.
  // std::to_string takes the uint8_t as an int; appending the raw value to the string would add a
  // character instead.
  void RunStateChanged(uint8_t engineKind, uint8_t state) override {
    FStates.push_back(std::to_string(engineKind) + ":" + std::to_string(state));
  }
  std::vector<std::string> FErrors, FButtons, FStates;
  std::string FTab = "Home";
};

// A project made of public fields. The debugger is given a pointer to it in SetUp and asks it
// again later, so a test can change a field between two sessions and the next one goes by the new
// value. By default it has a server side and no browser side.
class TProject : public TDebugProject {
public:
  bool HasServerSide() const override { return Server; }
  bool HasBrowserSide() const override { return Browser; }
  std::string TargetPlatform() const override { return Platform; }
  int VappType() const override { return Type; }
  // Stands for the choice of ports without choosing any: Port keeps the value the test gave it,
  // and with PortsBusy set the call fails the way a project without a free port would, by an
  // exception.
  void ChooseRunPorts() override {
    if (PortsBusy)
      throw bravel::rtl::Exception("ports busy");
  }
  int RunHTTPPort() const override { return Port; }
  int RunHTTPSPort() const override { return Port + 1; }
  std::string RunURL(TBRObject *) override { return URL; }
  std::string ProgramFile() const override { return Program; }
  std::string ProjectFolder() const override { return Folder; }
  std::string BuildFolder() const override { return Build; }
  std::string Name() const override { return ProjectName; }
  std::vector<std::pair<std::string, std::string>> ServerSources() const override { return Sources; }

  bool Server = true, Browser = false, PortsBusy = false;
  std::string Platform = "WIN32";
  int Type = 0;
  int Port = 9119;
  std::string URL = "http://127.0.0.1:9119/";
  std::string Program;
  std::string Folder;
  std::string Build;
  std::string ProjectName = "Shop";
  std::vector<std::pair<std::string, std::string>> Sources;
};

// An engine with a state set by the test, recording what it is asked.
class TStateEngine : public TNativeDbgEngine {
public:
  // Keeps a reference to the fixture's Log, the same list the injected waits write to, so engine
  // calls and waits appear in one sequence. The list must outlive the engine; the fixture sees to
  // that by freeing the debugger in TearDown, before its members go.
  TStateEngine(TDebugger &debugger, std::vector<std::string> &log) : TNativeDbgEngine(debugger), FLog(log) {}
  void StartProgram() override { FLog.push_back("start"); }
  void ProgramReset() override { FLog.push_back("reset"); }
  void Idle() override { FLog.push_back("idle"); }
  void Continue() override { FLog.push_back("continue"); }
  void StepOver() override { FLog.push_back("step"); }
  void AddLiveBreakpoint(uint8_t kind, TBRBreakPoint &breakPoint) override {
    TDebugTextCoord own;
    breakPoint.GetOwnCoord(own);
    FLog.push_back("add " + std::to_string(kind) + " " + own.FileName + ":" + std::to_string(own.Line));
  }
  // Nothing in this engine changes State, not even StartProgram or ProgramReset, which only log. A
  // test moves it by assigning the field, or tells the debugger about a change itself through
  // EngineStateChanged.
  uint8_t GetDebuggerstate() override { return State; }
  uint8_t State = rsStopped;
  std::vector<std::string> &FLog;
};

// Keeps a log of its own instead of the fixture's, so that a test can tell which of the two
// engines a command reached. Whatever is not overridden stays the real script engine's behaviour,
// including its calls into the browser library.
class TScriptStateEngine : public TScriptDbgEngine {
public:
  using TScriptDbgEngine::TScriptDbgEngine;
  uint8_t GetDebuggerstate() override { return State; }
  void Continue() override { Log.push_back("script continue"); }
  void StepOver() override { Log.push_back("script step"); }
  uint8_t State = rsStopped;
  std::vector<std::string> Log;
};

// The recording browser debugger library, opened a second time to read
// its log.
struct TFakeLibrary {
  // Must be built before the session starts, since it sets the path that the debugger loads from.
  // Opening the same file twice in one process gives the same loaded instance, so the log read
  // through Handle is the one that the debugger's calls wrote.
  TFakeLibrary() {
    SetBrowserDebuggerLibraryPath(BRAVEL_FAKE_BRDBG);
    Handle = dlopen(BRAVEL_FAKE_BRDBG, RTLD_NOW);
    Reset(3);
  }
  // The library path lives outside this object, so it is replaced here; otherwise the next test in
  // the process would still find the recording library.
  ~TFakeLibrary() {
    SetBrowserDebuggerLibraryPath("");
    if (Handle)
      dlclose(Handle);
  }
  // The casts must match the exported functions exactly, as neither compiler nor linker checks a
  // pointer from dlsym. The text is copied into a std::string on return, so a log fetched earlier
  // does not change with a later Reset.
  std::string Log() { return reinterpret_cast<const char *(*)()>(dlsym(Handle, "FakeBd_Log"))(); }
  void Reset(uint8_t state) { reinterpret_cast<void (*)(uint8_t)>(dlsym(Handle, "FakeBd_Reset"))(state); }
  void *Handle = nullptr;
};

// The usual order in a test is: set the project's fields, choose engines and waits, StartSession,
// then RunUntilStarted. The debugger is one object for the process, freed after each test, so
// engine factories, waits, breakpoints and project pointer do not carry over into the next test.
class DebuggerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    SetMainWindowClosing(false);
    SetMainWindowHasHandle(true);
    SetMainWindowExists(true);
    Project.Folder = CreateUniqueTempFolder();
    Debugger().SetProject(&Project);
    // The handler runs when the start thread's work is over, with a dw value or -1. It captures
    // the fixture, so the debugger must be freed before the fixture is; TearDown does that.
    Debugger().SetStartFinishedHandler([this](int result) {
      Finished = true;
      Result = result;
    });
  }
  void TearDown() override {
    // A session left open by a test, perhaps one ended early by a failed ASSERT, is stopped before
    // the debugger that owns its engines is freed. The project folder goes last because programs
    // and map files in it belong to that session.
    if (IsDebugging())
      Debugger().StopSession(true);
    FreeDebugger();
    SetMainWindowExists(false);
    SetMainWindowHasHandle(false);
    std::filesystem::remove_all(Project.Folder);
  }
  // Serves the main thread until the start thread has ended.
  void RunUntilStarted() {
    // WaitForMessage blocks until there is something to serve, and Finished is looked at only
    // between messages. A test that runs a second session must set Finished to false first, or the
    // loop returns at once with the result of the one before.
    while (!Finished) {
      MainDispatcher().WaitForMessage();
      MainDispatcher().ProcessMessages();
    }
  }
  // The factories run inside StartSession, so Native and Script are set when it returns, each only
  // if the project has that side. The debugger owns the engines; the raw pointers dangle as soon
  // as a session has ended and must be cleared or left alone until the next start.
  void UseStateEngines() {
    Debugger().SetNativeEngineFactory([this](TDebugger &debugger) {
      auto engine = std::make_unique<TStateEngine>(debugger, Log);
      Native = engine.get();
      return engine;
    });
    Debugger().SetScriptEngineFactory([this](TDebugger &debugger) {
      auto engine = std::make_unique<TScriptStateEngine>(debugger);
      Script = engine.get();
      return engine;
    });
  }
  // Waits that take no time: the wait answers `wait`, the probes answer in
  // turn from `probes` (false once they run out).
  void UseWaits(int wait, std::vector<bool> probes) {
    // The lambdas hold copies of the wait result and the probe list, since they run on after this
    // method has returned. With probes {true} the first probe succeeds; the second has index 1,
    // past the end, and fails with "Connection refused".
    TSessionWaits waits;
    waits.Wait = [this, wait](int, int, int milliseconds) {
      Log.push_back("wait " + std::to_string(milliseconds));
      return wait;
    };
    waits.Sleep = [this](int milliseconds) { Log.push_back("sleep " + std::to_string(milliseconds)); };
    waits.Probe = [this, probes](const std::string &url, std::string &error) {
      // The position in the probe list is kept in the fixture and not in the lambda. Calling
      // UseWaits again does not rewind it, so a loop over cases sets ProbeCount to 0 for each
      // case.
      const size_t index = ProbeCount++;
      Log.push_back("probe " + url);
      const bool ok = index < probes.size() && probes[index];
      error = ok ? "" : "Connection refused";
      return ok;
    };
    Debugger().SetSessionWaits(waits);
  }
  // Counts entries that equal the text as a whole: "start" does not match "wait 10000", nor would
  // "wait" do so without its number.
  size_t Count(const std::string &entry) const { return size_t(std::count(Log.begin(), Log.end(), entry)); }

  TServices Services;
  TProject Project;
  std::vector<std::string> Log;
  // Not owned: both point at engines that belong to the debugger, and are valid from StartSession
  // until it releases the engine.
  TStateEngine *Native = nullptr;
  TScriptStateEngine *Script = nullptr;
  size_t ProbeCount = 0;
  bool Finished = false;
  // Holds until the handler reports. The value differs from -1, which a session gives when its
  // server program is missing, so a handler that was never called cannot pass for that case.
  int Result = -2;
};

// Writes an executable file for sessions with a recording engine, which logs the start and runs
// nothing. The file must exist all the same, as a session without its server program ends with -1
// before the engine is asked to start. The stream is a temporary, so the file is complete and
// closed before its permissions are set.
std::string WriteProgramStandIn(const std::string &folder) {
  const std::string program = folder + "/app";
  std::ofstream(program) << "#!/bin/sh\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}

} // namespace debuggertest

using namespace debuggertest;

// The rows show which rule applies first. Without a server side neither platform nor type matters,
// so LINUX with type 5 is allowed. With one, type 0 passes on Win32 and Linux in any letter case,
// types 1 and 3 are refused as plug-ins, and MACOS is refused for its platform.
TEST_F(DebuggerFixture, StartRulesRefuseWithTheirTexts) {
  struct TCase {
    const char *Name;
    bool Server;
    const char *Platform;
    int Type;
    const char *Error; // nullptr: allowed
  } cases[] = {
      {"browser only", false, "LINUX", 5, nullptr},
      {"stand-alone Win32", true, "WIN32", 0, nullptr},
      {"platform in any case", true, "win32", 0, nullptr},
      {"plug-in", true, "Win32", 1, msg::PluginVappsCannotBeDebugged},
      {"stand-alone Linux", true, "Linux", 0, nullptr},
      {"Linux plug-in", true, "LINUX", 3, msg::PluginVappsCannotBeDebugged},
      {"other platform", true, "MACOS", 0, msg::OnlyWin32CanBeDebugged},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Services.FErrors.clear();
    Project.Server = c.Server;
    Project.Platform = c.Platform;
    Project.Type = c.Type;
    // CanStart reports a refusal itself through ShowError. Comparing the whole list also proves
    // that an allowed start shows nothing and a refused one shows a single message.
    EXPECT_EQ(Debugger().CanStart(), c.Error == nullptr);
    EXPECT_EQ(Services.FErrors, c.Error ? std::vector<std::string>{c.Error} : std::vector<std::string>{});
  }
}

// The wait's answer picks the path: 0 goes on to as many as 20 probes, -1 (time-out) allows one
// last probe without a pause, and any other value in the table cancels without probing. The pause
// follows each failed probe, even the last: success at index 4 means 5 probes and 4 sleeps, while
// no success means 20 of each.
TEST(WaitForDebuggee, ReadyEventThenProbesElseOneProbeAfterTheTimeOut) {
  struct TCase {
    const char *Name;
    int Wait;
    int ProbeOkAt; // -1 never
    TDebuggeeWait Result;
    int Probes;
    int Sleeps;
  } cases[] = {
      {"ready, answers at once", 0, 0, dwReady, 1, 0},
      {"ready, answers at the fifth probe", 0, 4, dwReady, 5, 4},
      {"ready, never answers", 0, -1, dwConnectionFailed, 20, 20},
      {"cancelled", 1, 0, dwCancelled, 0, 0},
      {"no signal, answers", -1, 0, dwReady, 1, 0},
      {"no signal, no answer", -1, -1, dwNotDetected, 1, 0},
      {"failed wait", -2, 0, dwCancelled, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    int probes = 0, sleeps = 0, waited = 0;
    std::string url;
    TSessionWaits waits;
    waits.Wait = [&](int, int, int milliseconds) {
      waited = milliseconds;
      return c.Wait;
    };
    waits.Sleep = [&](int milliseconds) {
      EXPECT_EQ(milliseconds, 100);
      ++sleeps;
    };
    waits.Probe = [&](const std::string &probeURL, std::string &error) {
      url = probeURL;
      error = "refused";
      // Compares before it counts: with ProbeOkAt 4 the fifth call succeeds and leaves probes at
      // 5. A value of -1 is never reached, as the count starts at 0 and rises.
      return probes++ == c.ProbeOkAt;
    };
    std::string error;
    // 3 and 4 stand for the two descriptors to wait on and are ignored by the injected wait, so no
    // real ones are needed. 9120 must turn up in the probed address, and the whole wait is a
    // single call of 10000 milliseconds.
    EXPECT_EQ(WaitForDebuggee(waits, 3, 4, 9120, error), c.Result);
    EXPECT_EQ(waited, 10000);
    EXPECT_EQ(probes, c.Probes);
    EXPECT_EQ(sleeps, c.Sleeps);
    if (c.Probes > 0) {
      EXPECT_EQ(url, "http://127.0.0.1:9120/?cls=test");
    }
  }
  // The default HTTP port is left out of the address, unlike 9120 above.
  EXPECT_EQ(ProbeURL(80), "http://127.0.0.1/?cls=test");
}

// Runs the real probe against a loopback listener. The answer is a bare 500 status, which still
// counts as running: the probe asks whether somebody answers, not whether the request succeeded.
TEST(ProbeRunningVapp, AnyStatusCountsAndAClosedPortGivesTheSystemText) {
  bravel::foundation::testing::TLoopbackSocket listener(true);
  const int port = listener.FPort;
  std::string request;
  // The listener needs a thread of its own because ProbeRunningVapp blocks until it has its
  // answer. It serves exactly one connection, and a failed or empty recv leaves the request empty
  // instead of turning a negative length into a huge size.
  std::thread server([&] {
    const int client = accept(listener.FFd, nullptr, nullptr);
    char buffer[1024];
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    request.assign(buffer, got > 0 ? size_t(got) : 0);
    const std::string answer = "HTTP/1.1 500 Internal Server Error\r\n\r\n";
    send(client, answer.data(), answer.size(), 0);
    close(client);
  });
  std::string error;
  EXPECT_TRUE(ProbeRunningVapp(ProbeURL(port), error)) << error;
  // The join comes before request is read: the other thread writes that string, and it may still
  // be busy when the probe has returned.
  server.join();
  // 26 characters are the request line (23), its line end (2) and the first letter of the header
  // that follows. The rest of the headers may change without breaking the test.
  EXPECT_EQ(request.substr(0, 26), "GET /?cls=test HTTP/1.0\r\nH");
  listener.Close();
  // The port is free now: nobody answers.
  EXPECT_FALSE(ProbeRunningVapp(ProbeURL(port), error));
  EXPECT_EQ(error, "Connection refused");
  EXPECT_FALSE(ProbeRunningVapp("http://example.com/", error));
}

// The numbers are run states as the engines report them: 1 stopped, 2 started, 3 running, 4
// paused, 5 paused without source. A pause wins over running or started, and 4 wins over 5.
// Commands go to the paused engine when just one is paused, and to both when both are paused or
// both stopped. With one engine stopped and the other absent, the state from before stays.
TEST_F(DebuggerFixture, CombinedRunStateFollowsBothEngines) {
  struct TCase {
    const char *Name;
    int Native; // -1: no engine
    int Script;
    uint8_t Before;
    uint8_t After;
    // Which engines Continue and Step Over reach: "native", "script", "both".
    const char *Steered;
  } cases[] = {
      {"both stopped", 1, 1, 3, 1, "both"},
      {"one stopped, other absent", 1, -1, 3, 3, "native"},
      // A paused engine is steered while the other runs on.
      {"paused and running", 4, 3, 1, 4, "native"},
      {"running and paused browser", 3, 4, 1, 4, "script"},
      {"running and paused without source", 3, 5, 1, 5, "script"},
      {"paused without source and started", 5, 2, 1, 5, "native"},
      {"started alone", -1, 2, 1, 2, "script"},
      {"paused beats no source", 5, 4, 1, 4, "both"},
  };
  UseStateEngines();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Server = c.Native >= 0;
    Project.Browser = c.Script >= 0;
    Project.Program = "/nonexistent";
    Project.URL = "";
    // The engines of the previous case are gone, so the old pointers must not be used. After
    // StartSession a null pointer means that the project lacks this side and its factory was not
    // called.
    Native = nullptr;
    Script = nullptr;
    UseWaits(0, {true});
    // Engines made by a session that ends at once (empty URL without a
    // browser side, or no program): the state is asked meanwhile.
    Debugger().SetScriptEngineFactory([this](TDebugger &debugger) {
      auto engine = std::make_unique<TScriptStateEngine>(debugger);
      Script = engine.get();
      return engine;
    });
    // Gives the debugger the state it remembers before the engines exist. It matters in the second
    // row, where a lone stopped native engine leaves the remembered 3 in place instead of giving
    // 1.
    Debugger().EngineStateChanged(ekNative, 0, c.Before);
    ASSERT_TRUE(Debugger().StartSession("x"));
    if (Native)
      Native->State = uint8_t(c.Native);
    if (Script)
      Script->State = uint8_t(c.Script);
    EXPECT_EQ(Debugger().GetRunState(true), c.After);
    EXPECT_EQ(Debugger().GetRunState(false), c.After);
    const size_t logged = Log.size();
    Debugger().Continue();
    Debugger().StepOver();
    // Takes only what the two commands added: Log runs on through all the cases and also holds
    // entries of the waits. The script engine's log needs no such cut, as each session makes a new
    // engine with an empty one.
    const std::vector<std::string> native(Log.begin() + std::ptrdiff_t(logged), Log.end());
    const std::vector<std::string> script = Script ? Script->Log : std::vector<std::string>{};
    const std::string steered = std::string(c.Steered);
    EXPECT_EQ(native, (Native && steered != "script" ? std::vector<std::string>{"continue", "step"}
                                                     : std::vector<std::string>{}));
    EXPECT_EQ(script, (Script && steered != "native" ? std::vector<std::string>{"script continue", "script step"}
                                                     : std::vector<std::string>{}));
    // Finished is still true from the case before, so without this line the loop below would not
    // serve the end of this session.
    Finished = false;
    RunUntilStarted();
    Debugger().SetStartFinishedHandler([this](int result) {
      Finished = true;
      Result = result;
    });
    // Reports both sides as stopped so that no engine is left over; the next case's StartSession
    // would be refused while one exists.
    Debugger().EngineStateChanged(ekScript, 3, 1);
    Debugger().EngineStateChanged(ekNative, 3, 1);
    ASSERT_FALSE(IsDebugging());
  }
}

// The limit is strict. The first tick at 1000 reaches the engine, the one at 1100 does not because
// exactly 100 have passed, and the one at 1101 does, which makes two calls. The waits answer
// "cancelled", so the start thread ends quickly and the engine stays to be ticked.
TEST_F(DebuggerFixture, IdleCallsTheEnginesAtMostEveryHundredMilliseconds) {
  UseStateEngines();
  UseWaits(1, {});
  Project.Program = WriteProgramStandIn(Project.Folder);
  uint32_t now = 1000;
  // The clock is the local variable, read by reference, so the test moves time by adding to now
  // and needs no real pause.
  Debugger().SetTickSource([&now] { return now; });
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  Debugger().IdleTick();
  now += 100;
  Debugger().IdleTick();
  now += 1;
  Debugger().IdleTick();
  EXPECT_EQ(Count("idle"), 2u);
}

// Takes the wait results through a whole session: the start thread starts the program once, waits,
// and reports its result to the handler. A refused connection shows the system's text behind the
// prefix, a silent program its own message, and success and cancelling show nothing.
TEST_F(DebuggerFixture, StartThreadStartsTheProgramAndEndsByTheWaitResult) {
  struct TCase {
    const char *Name;
    int Wait;
    std::vector<bool> Probes;
    int Result;
    std::vector<std::string> Information;
  } cases[] = {
      {"ready and answering", 0, {true}, dwReady, {}},
      {"ready, refusing", 0, {}, dwConnectionFailed, {"Error connecting to Vapp - Connection refused"}},
      {"never ready, answering after the time-out", -1, {true}, dwReady, {}},
      {"never ready, silent", -1, {}, dwNotDetected, {"Error detecting Vapp!"}},
      {"cancelled", 1, {}, dwCancelled, {}},
  };
  UseStateEngines();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // All of this is fixture state that outlives a session. A leftover "start" entry, probe index
    // or Finished flag would make the following case pass or fail for the wrong reason.
    Log.clear();
    ProbeCount = 0;
    Finished = false;
    Services.FInformation.clear();
    Project.Program = WriteProgramStandIn(Project.Folder);
    UseWaits(c.Wait, c.Probes);
    ASSERT_TRUE(Debugger().StartSession(Project.URL));
    RunUntilStarted();
    EXPECT_EQ(Result, c.Result);
    EXPECT_EQ(Count("start"), 1u);
    EXPECT_EQ(Services.FInformation, c.Information);
    // The engine stays until the user resets.
    EXPECT_TRUE(IsDebugging());
    // The recording engine logs the reset but reports no stop, so the session stays open after
    // this call. The test plays the engine's part with EngineStateChanged from 3 to 1, and that is
    // what releases the engine.
    Debugger().StopSession(true);
    EXPECT_EQ(Count("reset"), 1u);
    Debugger().EngineStateChanged(ekNative, 3, 1);
    EXPECT_FALSE(IsDebugging());
  }
}

// Uses the real script engine, as no factory is set, over the recording library. With no server
// side there is no native engine, and the empty Log proves that neither the wait nor the probe ran
// before the browser was launched.
TEST_F(DebuggerFixture, BrowserSideIsLaunchedThroughTheLibrary) {
  TFakeLibrary library;
  ASSERT_NE(library.Handle, nullptr);
  Project.Server = false;
  Project.Browser = true;
  UseWaits(0, {true});
  ASSERT_TRUE(Debugger().StartSession("http://127.0.0.1:8080/App.html"));
  ASSERT_NE(Debugger().ScriptEngine(), nullptr);
  EXPECT_EQ(Debugger().NativeEngine(), nullptr);
  RunUntilStarted();
  // No port choice, no program, no wait: the browser at once.
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(library.Log(), "StartDebug;Launch http://127.0.0.1:8080/App.html;");
  EXPECT_TRUE(Debugger().Browsing());
  EXPECT_EQ(Debugger().GetRunState(true), rsRunning);

  // The wrappers reach the library; Idle is not exported and does nothing.
  library.Reset(3);
  Debugger().StepOver();
  Debugger().TraceInto();
  Debugger().UntilReturn();
  Debugger().IdleTick();
  std::string text;
  EXPECT_TRUE(Debugger().Evaluate("x", text));
  EXPECT_EQ(text, "value of x");
  EXPECT_FALSE(Debugger().Evaluate("unknown", text));
  EXPECT_EQ(text, msg::ProcessNotAccessible);
  // In the log the first number follows the length of the expression: 1 for "x", 7 for "unknown".
  // The 2000 characters given here arrive as 1023, so a long expression is cut before it is passed
  // on. The last number is the 7 given to Inspect.
  EXPECT_TRUE(Debugger().Inspect(std::string(2000, 'a'), text, 7));
  EXPECT_EQ(library.Log(), "RunCommand 1;RunCommand 2;RunCommand 3;Evaluate 1 5000 0 0 0;Evaluate 7 5000 0 0 0;"
                           "Evaluate 1023 2000 1 1 7;");

  // A breakpoint without a script coordinate is marked invalid, never sent.
  library.Reset(3);
  auto breakPoint = std::make_unique<TBRBreakPoint>();
  breakPoint->SetCoord({dkBravelSvr, "Unit1", 4, 0});
  TBRBreakPoint &added = Debugger().BreakPoints().Add(std::move(breakPoint));
  EXPECT_TRUE(added.Valid());
  // Calls the engine directly, because adding the breakpoint to the list did not offer it to the
  // browser: it is on the server's side and was still valid after Add. Here no script position can
  // be found for it, which is what clears its validity.
  Debugger().ScriptEngine()->AddLiveBreakpoint(dkScript, added);
  EXPECT_FALSE(added.Valid());
  EXPECT_EQ(library.Log(), "");
  auto scriptPoint = std::make_unique<TBRBreakPoint>();
  scriptPoint->SetCoord({dkScript, "app.js", 4, 0});
  TBRBreakPoint &live = Debugger().BreakPoints().Add(std::move(scriptPoint));
  // A breakpoint that already has a script coordinate needs no map and goes to the library as soon
  // as it joins the list, identified there by its handle.
  EXPECT_EQ(library.Log(), "Add " + std::to_string(live.Handle()) + ";");

  // The browser ends: the engine goes, and every breakpoint is valid again.
  Debugger().EngineStateChanged(ekScript, 3, 1);
  EXPECT_FALSE(IsDebugging());
  EXPECT_TRUE(added.Valid());
}

// Both engines are made before the start thread finds that there is no address, so IsDebugging is
// true until the main thread has been served. The empty Log shows that the program was not
// started, waited for or reset, although its file exists.
TEST_F(DebuggerFixture, EmptyStartURLReleasesTheEnginesOnTheMainThread) {
  UseStateEngines();
  UseWaits(0, {true});
  Project.Browser = true;
  Project.Program = WriteProgramStandIn(Project.Folder);
  ASSERT_TRUE(Debugger().StartSession(""));
  EXPECT_TRUE(IsDebugging());
  RunUntilStarted();
  EXPECT_FALSE(IsDebugging());
  EXPECT_TRUE(Log.empty());
}

// A library that cannot be loaded is no error for a project with a server side: the session runs
// on without a browser and shows no message. As nothing is being browsed, the server's stop ends
// the whole session at once, without a stop reported for the script engine.
TEST_F(DebuggerFixture, MissingLibraryLaunchesNothingAndTheServerStopEndsTheSession) {
  SetBrowserDebuggerLibraryPath("/nonexistent/libbrdbg.so");
  UseStateEngines();
  UseWaits(0, {true});
  Project.Browser = true;
  Project.Program = WriteProgramStandIn(Project.Folder);
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  EXPECT_FALSE(Debugger().Browsing());
  EXPECT_TRUE(Services.FInformation.empty());
  Debugger().EngineStateChanged(ekNative, 3, 1);
  EXPECT_FALSE(IsDebugging());
  SetBrowserDebuggerLibraryPath("");
}

// The recording script engine inherits the real one's link to the library, which is how EndDebug
// reaches the log. The native engine goes at once, but the script engine stays until the browser
// reports its own end, so the session closes in two steps.
TEST_F(DebuggerFixture, ServerStopWhileBrowsingEndsTheBrowserFirst) {
  TFakeLibrary library;
  UseStateEngines();
  UseWaits(0, {true});
  Project.Browser = true;
  Project.Program = WriteProgramStandIn(Project.Folder);
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  ASSERT_TRUE(Debugger().Browsing());
  library.Reset(3);
  Debugger().EngineStateChanged(ekNative, 3, 1);
  EXPECT_EQ(Debugger().NativeEngine(), nullptr);
  EXPECT_NE(Debugger().ScriptEngine(), nullptr);
  EXPECT_EQ(library.Log(), "EndDebug;");
  Debugger().EngineStateChanged(ekScript, 3, 1);
  EXPECT_FALSE(IsDebugging());
}

// Follows one session through start, run, pause, run and stop as an engine would report it. The
// pause brings up the Debug tab and removes the temporary breakpoint; the end brings the former
// tab back.
TEST_F(DebuggerFixture, StateChangesDriveTheRunButtonAndTheDebugTab) {
  UseStateEngines();
  UseWaits(1, {});
  // Without a session, a stop only resets the button.
  Debugger().StopSession(false);
  EXPECT_EQ(Services.FButtons, (std::vector<std::string>{"ACT_RUN Play.Png"}));
  Project.Program = WriteProgramStandIn(Project.Folder);
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  // A second start is refused while the engines exist.
  EXPECT_FALSE(Debugger().StartSession(Project.URL));
  EXPECT_EQ(Services.FErrors, std::vector<std::string>{msg::DebuggerAlreadyRunning});
  auto temporary = std::make_unique<TBRBreakPoint>();
  temporary->SetTemporary(true);
  Debugger().BreakPoints().Add(std::move(temporary));
  Services.FButtons.clear();
  Debugger().EngineStateChanged(ekNative, 1, 2);
  Debugger().EngineStateChanged(ekNative, 2, 3);
  Debugger().EngineStateChanged(ekNative, 3, 4);
  EXPECT_EQ(Services.FTab, "Debug");
  EXPECT_EQ(Debugger().BreakPoints().Count(), 0);
  Debugger().EngineStateChanged(ekNative, 4, 3);
  Debugger().EngineStateChanged(ekNative, 3, 1);
  EXPECT_EQ(Services.FTab, "Home");
  // One entry for each of the five changes. The two changes to running are marked "later", so the
  // button is not switched at once, while start, pause and stop switch it immediately.
  EXPECT_EQ(Services.FButtons, (std::vector<std::string>{"ACT_ProgramReset Stop.Png", "ACT_ProgramReset Stop.Png later",
                                                         "ACT_Continue Continue.Png", "ACT_ProgramReset Stop.Png later",
                                                         "ACT_RUN Play.Png"}));
  // FStates was not cleared, so the list has six entries for five reported changes: the first
  // "0:1" comes from the stop without a session at the top of the test.
  EXPECT_EQ(Services.FStates, (std::vector<std::string>{"0:1", "0:2", "0:3", "0:4", "0:3", "0:1"}));
  EXPECT_FALSE(IsDebugging());
}

// Without a session the answer is yes and nobody is asked. With one, a No leaves the program alone
// and a Yes resets it once; the question is asked anew each time, which gives the two equal texts.
TEST_F(DebuggerFixture, ConfirmStopAsksWhileASessionRuns) {
  UseStateEngines();
  UseWaits(1, {});
  EXPECT_TRUE(Debugger().ConfirmStop());
  EXPECT_TRUE(Services.FQuestions.empty());
  Project.Program = WriteProgramStandIn(Project.Folder);
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  EXPECT_FALSE(Debugger().ConfirmStop());
  EXPECT_EQ(Count("reset"), 0u);
  Services.FAnswerYes = true;
  EXPECT_TRUE(Debugger().ConfirmStop());
  EXPECT_EQ(Services.FQuestions, (std::vector<std::string>(2, msg::ConfirmTerminateSession)));
  EXPECT_EQ(Count("reset"), 1u);
}

TEST_F(DebuggerFixture, RunProjectLetsTheBusyPortTextThrough) {
  UseStateEngines();
  Project.PortsBusy = true;
  // The exception thrown by ChooseRunPorts passes through RunProject unchanged, so the caller must
  // be ready to catch it and show its text. It comes before any engine is made, and no session is
  // left behind.
  EXPECT_THROW(Debugger().RunProject(nullptr), bravel::rtl::Exception);
  EXPECT_FALSE(IsDebugging());
}

// The run-only engine with a program built by fpc: signals ready and
// answers, or signals and refuses. The program is given the environment's
// process id and its port.
TEST_F(DebuggerFixture, RunsAnFpcBuiltProgramUntilReset) {
  const std::string folder = Project.Folder + "/build";
  std::filesystem::create_directories(folder);
  const std::string source = std::string(BRAVEL_SOURCE_DIR) + "/tests/data/dbg/vapp.pas";
  {
    std::vector<std::string> arguments{"fpc", "-Mobjfpc", "-FE" + folder, "-FU" + folder, "-o" + folder + "/app",
                                       source};
    std::vector<char *> argv;
    // argv points into the strings of arguments, so that vector must not change or go away until
    // the spawn call is done. The list has to end with a null pointer, which is how the new
    // process finds its end.
    for (std::string &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Drops the compiler's normal output by opening descriptor 1 on /dev/null in the child; its
    // error output still reaches the test's log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks for fpc on the PATH and returns an error number, 0 for success. A success
    // here does not prove that the compiler ran well, hence the check of the exit status after
    // waitpid.
    ASSERT_EQ(posix_spawnp(&pid, "fpc", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "fpc failed";
  }
  // The same binary under a second name. Both cases start it with the same port and project, so
  // its name is what tells the program whether to answer or to refuse.
  std::filesystem::copy_file(folder + "/app", folder + "/app-refuse");
  // A free port for the program.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in address is 0, so the system picks a free one, which getsockname then reads back.
  // The socket has to be closed before the session starts, or the program could not bind to that
  // port itself.
  bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
  close(probe);
  Project.Port = ntohs(address.sin_port);

  struct TCase {
    const char *Program;
    int Result;
    std::vector<std::string> Information;
  } cases[] = {
      {"app", dwReady, {}},
      {"app-refuse", dwConnectionFailed, {"Error connecting to Vapp - Connection refused"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Program);
    Finished = false;
    Services.FStates.clear();
    Services.FInformation.clear();
    Project.Program = folder + "/" + c.Program;
    // Real waits, but no real pause between probes.
    TSessionWaits waits = TSessionWaits::System();
    waits.Sleep = [](int) {};
    Debugger().SetSessionWaits(waits);
    ASSERT_TRUE(Debugger().StartSession(Project.URL));
    RunUntilStarted();
    EXPECT_EQ(Result, c.Result);
    EXPECT_EQ(Services.FInformation, c.Information);
    // Holds for both cases: a failed connection is reported to the user, but the program goes on
    // running under the engine until it is reset.
    EXPECT_EQ(Debugger().GetRunState(true), rsRunning);
    // With false the call returns only when the session is over, which the next line relies on.
    // The states then read started, running, stopped, and nothing else in between.
    Debugger().StopSession(false);
    EXPECT_FALSE(IsDebugging());
    EXPECT_EQ(Services.FStates, (std::vector<std::string>{"0:2", "0:3", "0:1"}));
  }
}

TEST_F(DebuggerFixture, NewSessionEmptiesTheTrafficMonitorsButNotTheSQLMonitor) {
  UseStateEngines();
  UseWaits(1, {});
  Project.Program = WriteProgramStandIn(Project.Folder);
  // Fills the monitors before the session exists, so the counts below show what the start itself
  // removed. mkSQL is the control case: its one entry must survive.
  for (TMonitorKind kind : {mkHTTP, mkSOAP, mkJSON, mkSQL})
    Debugger().Monitors().Monitor(kind).Add("head", "body");
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  EXPECT_EQ(Debugger().Monitors().Monitor(mkHTTP).Count(), 0);
  EXPECT_EQ(Debugger().Monitors().Monitor(mkSOAP).Count(), 0);
  EXPECT_EQ(Debugger().Monitors().Monitor(mkJSON).Count(), 0);
  EXPECT_EQ(Debugger().Monitors().Monitor(mkSQL).Count(), 1);
  // "Monitor.txt" was written into the project folder for the program.
  EXPECT_TRUE(std::filesystem::exists(Project.Folder + "/Monitor.txt"));
}

// Uses the real script engine without a library to talk to. No browser will ever report its end
// here, so StopSession(false), which otherwise waits for that report, has to finish the session on
// its own.
TEST_F(DebuggerFixture, ResetWithoutTheBrowserLibraryDoesNotWaitForever) {
  SetBrowserDebuggerLibraryPath("/nonexistent/libbrdbg.so");
  Project.Server = false;
  Project.Browser = true;
  UseWaits(0, {true});
  ASSERT_TRUE(Debugger().StartSession("http://127.0.0.1:8080/App.html"));
  RunUntilStarted();
  ASSERT_TRUE(IsDebugging());
  Debugger().StopSession(false);
  EXPECT_FALSE(IsDebugging());
  SetBrowserDebuggerLibraryPath("");
}

// The program's own native engine: the fpc fixture under gdb stops at a
// breakpoint of the project, answers a watch, steps and runs to its end;
// a gdb that dies ends the session with the message. A breakpoint of the
// browser's side is none of its business: it says nothing about it.
TEST_F(DebuggerFixture, DebugsAnFpcProgramUnderGdb) {
  ASSERT_FALSE(bravel::debug::testing::HelloProgram().empty());
  Project.Program = bravel::debug::testing::HelloProgram();
  auto breakPoint = std::make_unique<TBRBreakPoint>();
  // Lines count from 0, so 12 is the thirteenth line of hello.pas. The coordinate already names
  // the Pascal file that gdb knows, and no line map is needed to place it.
  breakPoint->SetCoord({dkQKPascal, "hello.pas", 12, 0});
  Debugger().BreakPoints().Add(std::move(breakPoint));
  auto browserPoint = std::make_unique<TBRBreakPoint>();
  browserPoint->SetCoord({dkBravelBwr, "Main", 18, 0});
  Debugger().BreakPoints().Add(std::move(browserPoint));
  TSessionWaits waits = TSessionWaits::System();
  waits.Wait = [](int, int, int) { return 0; }; // the fixture is no web server
  waits.Probe = [](const std::string &, std::string &) { return true; };
  Debugger().SetSessionWaits(waits);
  // The run state changes as messages are served, so the loop has to serve them. It returns at
  // once if the state is already the wanted one: after StepOver it works only because the step has
  // left the paused state before the call returns.
  auto serveUntil = [&](uint8_t state) {
    while (Debugger().GetRunState(true) != state) {
      MainDispatcher().WaitForMessage();
      MainDispatcher().ProcessMessages();
    }
  };

  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  serveUntil(rsPaused);
  for (const auto &[line, replace] : Services.FOutput)
    EXPECT_EQ(line.find("Main:19"), std::string::npos) << line;
  std::string text;
  ASSERT_TRUE(Debugger().Evaluate("adelta", text));
  EXPECT_EQ(text, "5");
  ASSERT_TRUE(Debugger().Inspect("self.fcount", text, 0));
  EXPECT_EQ(text, "0");
  ASSERT_EQ(Debugger().ThreadCount(), 1);
  Debugger().GetThreadText(0, text);
  // rfind with position 0 tests for a prefix, so whatever follows the thread's place in the list
  // may vary.
  EXPECT_EQ(text.rfind("*1 hello stopped", 0), 0u) << text;
  Debugger().StepOver();
  serveUntil(rsPaused);
  ASSERT_TRUE(Debugger().Evaluate("note", text));
  // A Pascal string literal: the apostrophe inside is written as character 39 between two quoted
  // parts, so the variable holds it's.
  EXPECT_EQ(text, "'it'#39's'");
  Debugger().Continue();
  while (IsDebugging()) {
    MainDispatcher().WaitForMessage();
    MainDispatcher().ProcessMessages();
  }
  EXPECT_EQ(Services.FStates.back(), "0:1");

  // gdb killed while the program is paused.
  Services.FInformation.clear();
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  // Still true from the first session. Clearing it after StartSession works because the handler is
  // served by the main thread, which has not processed messages since the start.
  Finished = false;
  RunUntilStarted();
  serveUntil(rsPaused);
  // The pointer is needed to find gdb's process and is good only while the session lives; after
  // the loop below the engine has been released. The breakpoint from the first run is still in the
  // list, so this session pauses at it too.
  auto *engine = dynamic_cast<TGdbDbgEngine *>(Debugger().NativeEngine());
  ASSERT_NE(engine, nullptr);
  ASSERT_GT(engine->GdbPid(), 0);
  ::kill(engine->GdbPid(), SIGKILL);
  while (IsDebugging()) {
    MainDispatcher().WaitForMessage();
    MainDispatcher().ProcessMessages();
  }
  EXPECT_EQ(Services.FInformation, (std::vector<std::string>{"The debugger ended unexpectedly."}));
  EXPECT_EQ(Services.FStates.back(), "0:1");
}

// A project whose server program was never built is not started: the
// session ends at once with the reason, and a stop waits for nothing.
TEST_F(DebuggerFixture, MissingServerProgramEndsTheSessionWithItsReason) {
  UseStateEngines();
  // The waits would report a program that is ready and answers, so the missing file alone can be
  // what ends this session. The engine is made but gets no "start".
  UseWaits(0, {true});
  Project.Program = Project.Folder + "/missing";
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  EXPECT_EQ(Result, -1);
  EXPECT_EQ(Count("start"), 0u);
  EXPECT_EQ(Services.FErrors, std::vector<std::string>{bravel::rtl::Format(msg::ServerProgramMissing, Project.Program)});
  EXPECT_FALSE(IsDebugging());
  Debugger().StopSession(false);
}

// The server's line map made at a session's start from the project's
// sources and the Pascal generated from them: a breakpoint on a statement
// goes on its generated line, one on a blank line on the next line with
// code, one past the last code is refused; a stop in the generated file is
// shown at the source line.
TEST_F(DebuggerFixture, ServerLineMapPlacesBreakpointsAndShowsStopsInTheSource) {
  const std::string source = "unit Calc;\n"
                             "interface\n"
                             "function Twice(A: Integer): Integer;\n"
                             "implementation\n"
                             "function Twice(A: Integer): Integer;\n"
                             "begin\n"
                             "\n"
                             "  Result := A * 2; { doubled }\n"
                             "end;\n"
                             "end.\n"
                             "\n";
  const std::string generated = "{ generated }\n"
                                "unit calc;\n"
                                "{$mode delphi}\n"
                                "interface\n"
                                "uses SysUtils;\n"
                                "function Twice(A: Integer): Integer;\n"
                                "implementation\n"
                                "function Twice(A: Integer): Integer;\n"
                                "begin\n"
                                "  Result := A * 2;\n"
                                "end;\n"
                                "end.\n";
  Project.Build = Project.Folder + "/build";
  std::filesystem::create_directories(Project.Build);
  std::ofstream(Project.Build + "/calc.pas") << generated;
  // The second unit has no generated file in the build folder. It must be passed over without
  // spoiling the map of the first.
  Project.Sources = {{"Calc", source}, {"Gone", "unit Gone;\nend.\n"}};
  Debugger().RefreshServerLineMap();
  // Coordinates in generated files carry the canonical path. The temporary folder may be reached
  // through a symbolic link, and then the plain path would not compare equal.
  const std::string file = std::filesystem::weakly_canonical(Project.Build + "/calc.pas").string();

  struct TCase {
    const char *Name;
    int32_t Line; // 0-based, of the source
    int32_t Generated; // 0-based; -1: refused
  } cases[] = {
      {"a statement", 7, 9},
      {"a blank line: the next with code", 6, 9},
      {"the unit's end", 9, 11},
      {"past the last code", 10, -1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TBRBreakPoint breakPoint;
    breakPoint.SetCoord({dkBravelSvr, "Calc", c.Line, 1});
    TDebugTextCoord coord;
    ASSERT_EQ(Debugger().ServerCoord(breakPoint, coord), c.Generated >= 0);
    if (c.Generated >= 0) {
      EXPECT_EQ(coord.FileName, file);
      EXPECT_EQ(coord.Line, c.Generated);
    }
  }

  // Records each request as name, line and mode, with ":shown" behind it when the view is to be
  // brought to the front. Answering true in both methods lets the debugger take the line as shown
  // and the source as known.
  struct TViews : TSourceViews {
    bool ShowDocumentLine(TDbgSourceDocument &document, int32_t line, int mode, bool, bool activate) override {
      Shown.push_back(document.Name() + ":" + std::to_string(line) + ":" + std::to_string(mode) +
                      (activate ? ":shown" : ""));
      return true;
    }
    bool IsKnownSource(uint8_t, const std::string &) override { return true; }
    std::vector<std::string> Shown;
  } views;
  // The service is registered for just this one call because views is a local object; a
  // registration left in place would point at a dead one after the test.
  bravel::foundation::RegisterService<bravel::debug::TSourceViews>(&views);
  EXPECT_TRUE(Debugger().Sources().SetExecutionLine({dkQKPascal, file, 9, 0}, 1));
  bravel::foundation::UnregisterService<bravel::debug::TSourceViews>();
  // The stop is shown in the project's source, and marked without being
  // shown in the generated unit, which the session made a document of the
  // intermediate domain.
  EXPECT_EQ(views.Shown, (std::vector<std::string>{"Calc:7:0:shown", file + ":9:0"}));
}

// The browser's line map read from the script generator's file in the
// build folder: a breakpoint on a statement line of the browser source goes
// to the script line written for it (lines from 0, as the browser debugger
// library sets them), a line without a statement to none; a pause on that
// script line is shown at the source line. Damaged lines are skipped.
TEST_F(DebuggerFixture, BrowserLineMapTakesBreakpointsToScriptLinesAndPausesBack) {
  Project.Build = Project.Folder + "/build";
  std::filesystem::create_directories(Project.Build);
  std::ofstream(Project.Build + "/shop.js.lines", std::ios::binary) << "shop.js\tShop\t17\t40\n"
                                                                       "shop.js\tShop\t21\t52\r\n"
                                                                       "shop.js\tStock\t6\t24\n"
                                                                       "shop.js\tShop\tx\t9\n"
                                                                       "shop.js\tShop\t30\n"
                                                                       "other.js\tShop\t25\t3\n";
  Debugger().RefreshBrowserLineMap();
  // A reference, used again after the second refresh at the end of the test, where the same tables
  // must show that the map is empty.
  const TCrossRefTables &tables = Debugger().BreakPoints().CrossRefTables();
  struct TCase {
    const char *Unit;
    int32_t Line;
    const char *Script; // nullptr: no place
    int32_t ScriptLine;
  } cases[] = {
      {"Shop", 17, "shop.js", 40}, {"shop", 21, "shop.js", 52}, {"Stock", 6, "shop.js", 24},
      {"Shop", 18, nullptr, 0},    {"Shop", 25, nullptr, 0},    {"Shop", 30, nullptr, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Unit) + ":" + std::to_string(c.Line));
    TBRBreakPoint breakPoint;
    breakPoint.SetCoord({dkBravelBwr, c.Unit, c.Line, 1});
    TDebugTextCoord coord;
    ASSERT_EQ(breakPoint.GetCoord(dkScript, coord, tables), c.Script != nullptr);
    if (c.Script) {
      EXPECT_EQ(coord.FileName, c.Script);
      EXPECT_EQ(coord.Line, c.ScriptLine);
    }
  }
  // A line without a statement takes the next line's place (as far as the
  // server's side looks); a line that none follows has none.
  const TCase moved[] = {{"Shop", 18, "shop.js", 52}, {"Shop", 16, "shop.js", 40}, {"Shop", 22, nullptr, 0},
                         {"Stock", 6, "shop.js", 24}, {"Nowhere", 1, nullptr, 0}};
  for (const TCase &c : moved) {
    SCOPED_TRACE(std::string("moved ") + c.Unit + ":" + std::to_string(c.Line));
    TBRBreakPoint breakPoint;
    breakPoint.SetCoord({dkBravelBwr, c.Unit, c.Line, 1});
    TDebugTextCoord coord;
    ASSERT_EQ(Debugger().ScriptCoord(breakPoint, coord), c.Script != nullptr);
    if (c.Script) {
      EXPECT_EQ(coord.FileName, c.Script);
      EXPECT_EQ(coord.Line, c.ScriptLine);
    }
  }

  struct TViews : TSourceViews {
    bool ShowDocumentLine(TDbgSourceDocument &document, int32_t line, int mode, bool, bool) override {
      Shown.push_back(document.Name() + ":" + std::to_string(line) + ":" + std::to_string(mode));
      return true;
    }
    bool IsKnownSource(uint8_t, const std::string &) override { return true; }
    std::vector<std::string> Shown;
  } views;
  bravel::foundation::RegisterService<bravel::debug::TSourceViews>(&views);
  EXPECT_TRUE(Debugger().Sources().SetExecutionLine({dkScript, "shop.js", 52, 0}, 1));
  bravel::foundation::UnregisterService<bravel::debug::TSourceViews>();
  EXPECT_EQ(views.Shown, std::vector<std::string>{"Shop:21:0"});

  // No file: no map.
  std::filesystem::remove(Project.Build + "/shop.js.lines");
  // A refresh without a file must empty the map and not keep the old one, or breakpoints would go
  // to places of a script that is no longer there.
  Debugger().RefreshBrowserLineMap();
  TBRBreakPoint breakPoint;
  breakPoint.SetCoord({dkBravelBwr, "Shop", 17, 1});
  TDebugTextCoord coord;
  EXPECT_FALSE(breakPoint.GetCoord(dkScript, coord, tables));
}

// Clearing the compiler cache clears both line maps and deletes their
// files from the build folder; other files there stay.
TEST_F(DebuggerFixture, ClearCrossReferencesEmptiesBothLineMapsAndDeletesTheirFiles) {
  Project.Build = Project.Folder + "/build";
  std::filesystem::create_directories(Project.Build);
  // The generated file has the same text as the source given below, so the two match line for line
  // and the server's map is sure to get entries.
  std::ofstream(Project.Build + "/calc.pas") << "unit calc;\nbegin\n  X := 1;\nend.\n";
  std::ofstream(Project.Build + "/shop.js.lines", std::ios::binary) << "shop.js\tShop\t17\t40\n";
  Project.Sources = {{"Calc", "unit Calc;\nbegin\n  X := 1;\nend.\n"}};
  Debugger().RefreshServerLineMap();
  Debugger().RefreshBrowserLineMap();
  // References to the debugger's own two tables: the calls below fill the files from them, and
  // after the clearing the same objects must be empty.
  TCrossRefTable &server = Debugger().Sources().Server().CrossRef();
  TCrossRefTable &browser = Debugger().Sources().Browser().CrossRef();
  ASSERT_FALSE(server.Empty());
  ASSERT_FALSE(browser.Empty());
  // Saving puts a file into the build folder that takes the project's name with another extension:
  // Shop.bvp gives Shop.KWF and Shop.KVF for the two tables. The checks that they exist come
  // first, since their absence later would otherwise prove nothing.
  ASSERT_TRUE(server.SaveToProject(Project.Build, "Shop.bvp"));
  ASSERT_TRUE(browser.SaveToProject(Project.Build, "Shop.bvp"));
  ASSERT_TRUE(std::filesystem::exists(Project.Build + "/Shop.KWF"));
  ASSERT_TRUE(std::filesystem::exists(Project.Build + "/Shop.KVF"));

  Debugger().ClearCrossReferences();
  EXPECT_TRUE(server.Empty());
  EXPECT_TRUE(browser.Empty());
  EXPECT_FALSE(std::filesystem::exists(Project.Build + "/Shop.KWF"));
  EXPECT_FALSE(std::filesystem::exists(Project.Build + "/Shop.KVF"));
  EXPECT_TRUE(std::filesystem::exists(Project.Build + "/calc.pas"));
  TBRBreakPoint breakPoint;
  breakPoint.SetCoord({dkBravelBwr, "Shop", 17, 1});
  TDebugTextCoord coord;
  EXPECT_FALSE(breakPoint.GetCoord(dkScript, coord, Debugger().BreakPoints().CrossRefTables()));
}

// A breakpoint added while the session runs reaches the server's engine
// when it is on the server's side, even on a line that maps to nothing
// (the engine places it at the next line with code or refuses it saying
// so); one of the browser's side does not.
TEST_F(DebuggerFixture, BreakpointsAddedDuringASessionReachTheServerEngineByTheirSide) {
  UseStateEngines();
  UseWaits(0, {true});
  Project.Program = WriteProgramStandIn(Project.Folder);
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  // Drops the entries of the session's start, so that the list compared below holds just what the
  // two additions caused.
  Log.clear();
  for (const TDebugTextCoord &coord : {TDebugTextCoord{dkBravelSvr, "Calc", 6, 1},
                                       TDebugTextCoord{dkBravelBwr, "Page", 3, 1}}) {
    auto breakPoint = std::make_unique<TBRBreakPoint>();
    breakPoint->SetCoord(coord);
    Debugger().BreakPoints().Add(std::move(breakPoint));
  }
  // Comparing the whole list proves both halves: the server's breakpoint arrives with its own line
  // although no map knows Calc, and the one on Page leaves no entry at all.
  EXPECT_EQ(Log, std::vector<std::string>{"add 0 Calc:6"});
}

// The breakpoints kept in the project's settings come back; reading them
// or saving them leaves nothing to save, a user's change does.
TEST_F(DebuggerFixture, DebugStateRoundTripsThroughTheProjectSettings) {
  // The list belongs to the debugger and is emptied, not replaced, when a project is set, so this
  // reference stays good through the whole test.
  TBRBreakPointList &list = Debugger().BreakPoints();
  EXPECT_FALSE(Debugger().StateChanged());
  auto first = std::make_unique<TBRBreakPoint>();
  first->SetCoord({dkBravelSvr, "Pricing", 31, 1});
  first->SetCondition("Amount > 5");
  list.Add(std::move(first));
  auto second = std::make_unique<TBRBreakPoint>();
  second->SetCoord({dkBravelBwr, "Main", 3, 1});
  second->SetEnabled(false);
  list.Add(std::move(second));
  EXPECT_TRUE(Debugger().StateChanged());
  TBRMemIniStream settings;
  Debugger().SaveState(settings);
  EXPECT_FALSE(Debugger().StateChanged());

  // Setting the project again drops the breakpoints, so what is in the list afterwards can come
  // from nowhere but the saved settings.
  Debugger().SetProject(&Project);
  ASSERT_EQ(list.Count(), 0);
  Debugger().LoadState(settings);
  EXPECT_FALSE(Debugger().StateChanged());
  ASSERT_EQ(list.Count(), 2);
  TDebugTextCoord coord;
  list.Items(0).GetOwnCoord(coord);
  // The breakpoint went in with 1 as its fourth value and comes back with 0, so that value does
  // not survive the round trip; kind, unit and line do.
  EXPECT_EQ(coord, (TDebugTextCoord{dkBravelSvr, "Pricing", 31, 0}));
  EXPECT_EQ(list.Items(0).Condition(), "Amount > 5");
  EXPECT_FALSE(list.Items(1).Enabled());
  // Whether a session could place one is no change of the user's.
  list.SetValid(list.Items(0), false);
  EXPECT_FALSE(Debugger().StateChanged());
  list.Remove(list.Items(1));
  EXPECT_TRUE(Debugger().StateChanged());
}

// A data breakpoint is refused with its reason where it cannot stop:
// without a session, on reads, and, from the gdb engine, on a name that is
// no global variable; on a global it stops where the value is written.
TEST_F(DebuggerFixture, DataBreakpointsStopOrAreRefusedWithTheirReason) {
  EXPECT_FALSE(Debugger().AddDataBreakpoint("Total", btDWordWrite));
  EXPECT_FALSE(Debugger().AddDataBreakpoint("Total", btDWordReadWrite));
  // Both calls were made without a session, yet they give different reasons: the kind of access is
  // checked before the process, so a read is refused for what it is in either case.
  EXPECT_EQ(Services.FErrors, (std::vector<std::string>{msg::ProcessNotAccessible, msg::DataBreakpointWritesOnly}));

  ASSERT_FALSE(bravel::debug::testing::HelloProgram().empty());
  Project.Program = bravel::debug::testing::HelloProgram();
  auto breakPoint = std::make_unique<TBRBreakPoint>();
  breakPoint->SetCoord({dkQKPascal, "hello.pas", 30, 0});
  Debugger().BreakPoints().Add(std::move(breakPoint));
  TSessionWaits waits = TSessionWaits::System();
  waits.Wait = [](int, int, int) { return 0; };
  waits.Probe = [](const std::string &, std::string &) { return true; };
  Debugger().SetSessionWaits(waits);
  ASSERT_TRUE(Debugger().StartSession(Project.URL));
  RunUntilStarted();
  auto *engine = dynamic_cast<TGdbDbgEngine *>(Debugger().NativeEngine());
  ASSERT_NE(engine, nullptr);
  // Waits for a stop beyond the given count instead of for the paused state, which would also be
  // true for the stop already reached. IsDebugging is tested first because the engine is released
  // with the session, and its counter must not be read after that. A session that ends instead
  // gives false.
  const auto serveUntilStop = [&](long after) {
    while (IsDebugging() && engine->ReportedStops() <= after) {
      MainDispatcher().WaitForMessage();
      MainDispatcher().ProcessMessages();
    }
    return IsDebugging();
  };
  ASSERT_TRUE(serveUntilStop(0));
  // Removes the two refusals from the start of the test, so the next comparison sees only the
  // engine's own.
  Services.FErrors.clear();
  EXPECT_FALSE(Debugger().AddDataBreakpoint("Nothing", btDWordWrite));
  EXPECT_EQ(Services.FErrors, std::vector<std::string>{bravel::rtl::Format(msg::DataBreakpointNoGlobal, "Nothing")});
  ASSERT_TRUE(Debugger().AddDataBreakpoint("Total", btDWordWrite));
  // The count has to be taken before Continue: a stop that came in between would be counted as
  // old, and the loop would wait for another one.
  const long stops = engine->ReportedStops();
  Debugger().Continue();
  ASSERT_TRUE(serveUntilStop(stops));
  std::string text;
  ASSERT_TRUE(Debugger().Evaluate("Total", text));
  // The program is stopped by the write itself, and the new value can already be read there.
  EXPECT_EQ(text, "6");
  Debugger().StopSession(false);
  EXPECT_FALSE(IsDebugging());
}
