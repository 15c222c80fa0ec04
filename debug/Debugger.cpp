// The debugger controller and the debug session's start thread.
#include "debug/Debugger.h"

#include "debug/BrowserDebuggerLibrary.h"
#include "debug/DebugServices.h"
#include "debug/GdbDbgEngine.h"
#include "debug/MessageReceiver.h"
#include "debug/MonitorTexts.h"
#include "debug/Messages.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "debug/SourceAlignment.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/server/RuntimeApi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::debug {
namespace {

std::unique_ptr<TDebugger> GDebugger;

bool SameTextAscii(const std::string &a, const char *b) {
  const size_t length = std::strlen(b);
  if (a.size() != length)
    return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z')
      x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z')
      y = char(y - 'a' + 'A');
    if (x != y)
      return false;
  }
  return true;
}

void Drain(int fd) {
  char bytes[64];
  while (fd >= 0 && read(fd, bytes, sizeof bytes) > 0) {
  }
}

bool IsFile(const std::string &fileName) {
  struct stat info {};
  return !fileName.empty() && stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A main-thread action made of a function.
class TCallAction : public foundation::TMainThreadAction {
public:
  explicit TCallAction(std::function<void()> call) : FCall(std::move(call)) {}
  void Execute() override { FCall(); }

private:
  std::function<void()> FCall;
};

void RunOnMainThread(std::function<void()> call) {
  TCallAction action(std::move(call));
  foundation::RunInMainThread(action);
}

} // namespace

// --- waiting for the started program ---

std::string ProbeURL(int httpPort) {
  std::string url = "http://127.0.0.1";
  if (httpPort != 80)
    url += ":" + std::to_string(httpPort);
  return url + "/?cls=test";
}

TSessionWaits TSessionWaits::System() {
  TSessionWaits waits;
  waits.Wait = [](int readyEvent, int cancelEvent, int milliseconds) {
    const int handles[2] = {readyEvent, cancelEvent};
    const int which = brv_event_wait_any(handles, 2, milliseconds);
    return which == 0 || which == 1 ? which : -1;
  };
  waits.Sleep = [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
  waits.Probe = ProbeRunningVapp;
  return waits;
}

TDebuggeeWait WaitForDebuggee(const TSessionWaits &waits, int readyEvent, int cancelEvent, int httpPort,
                              std::string &error) {
  const std::string url = ProbeURL(httpPort);
  error.clear();
  switch (waits.Wait(readyEvent, cancelEvent, 10000)) {
  case 0:
    for (int probe = 0; probe < 20; ++probe) {
      if (waits.Probe(url, error))
        return dwReady;
      waits.Sleep(100);
    }
    return dwConnectionFailed;
  case 1:
    return dwCancelled;
  case -1:
    return waits.Probe(url, error) ? dwReady : dwNotDetected;
  default:
    return dwCancelled;
  }
}

bool ProbeRunningVapp(const std::string &url, std::string &error) {
  error.clear();
  // Only the loopback URLs of ProbeURL are probed: "http://127.0.0.1",
  // an optional port, then the path.
  constexpr std::string_view Prefix = "http://127.0.0.1";
  if (url.compare(0, Prefix.size(), Prefix) != 0)
    return false;
  size_t at = Prefix.size();
  int port = 80;
  if (at < url.size() && url[at] == ':') {
    port = 0;
    for (++at; at < url.size() && url[at] >= '0' && url[at] <= '9' && port < 65536; ++at)
      port = port * 10 + (url[at] - '0');
  }
  const std::string path = at < url.size() ? url.substr(at) : "/";
  if (port <= 0 || port > 65535 || path[0] != '/')
    return false;

  auto fail = [&error](int code) {
    error = code != 0 ? std::string(std::strerror(code)) : rtl::Format(msg::ProbeErrorCode, code);
    return false;
  };
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false; // no session: no text
  rtl::TScopeExit closer([fd] { close(fd); });
  // A program that takes the connection but never answers does not hold
  // the start thread for long.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
    return fail(errno);
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1" +
                              (port != 80 ? ":" + std::to_string(port) : std::string()) +
                              "\r\nUser-Agent: bravel\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return fail(errno);
    sent += size_t(n);
  }
  // The status line: "HTTP/" then a version, a blank and three digits.
  std::string head;
  char buffer[32];
  while (head.size() < 64 && head.find('\n') == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(errno);
    if (n == 0)
      break;
    head.append(buffer, size_t(n));
  }
  const size_t blank = head.find(' ');
  if (head.compare(0, 5, "HTTP/") == 0 && blank != std::string::npos && head.size() >= blank + 4 &&
      std::isdigit(static_cast<unsigned char>(head[blank + 1])) &&
      std::isdigit(static_cast<unsigned char>(head[blank + 2])) &&
      std::isdigit(static_cast<unsigned char>(head[blank + 3])))
    return true;
  return fail(head.empty() ? ECONNRESET : EPROTO);
}

// --- exception options ---

bool TDbgExceptionOptions::StopOnOSException(uint32_t code) const {
  const int index = IndexOfOSException(code);
  return index >= 0 && OSExceptions[size_t(index)].second;
}

int TDbgExceptionOptions::IndexOfOSException(uint32_t code) const {
  for (size_t i = 0; i < OSExceptions.size(); ++i)
    if (OSExceptions[i].first == code)
      return int(i);
  return -1;
}

bool TDbgExceptionOptions::StopOnLanguageException(const std::string &className) const {
  for (const auto &[name, stop] : LanguageExceptions)
    if (SameTextAscii(className, name.c_str()))
      return stop;
  return true;
}

// --- the controller ---

TDebugger::TDebugger() : FWaits(TSessionWaits::System()) {
  FNativeFactory = [](TDebugger &debugger) -> std::unique_ptr<TNativeDbgEngine> {
    TDebugProject *project = debugger.Project();
    if (!project)
      return nullptr;
    // "-x": the program runs in its debug mode, which signals the ready
    // event, listens to the environment's events and sends the monitors'
    // records.
    return std::make_unique<TGdbDbgEngine>(
        debugger, project->ProgramFile(),
        std::vector<std::string>{"-x", "--port", std::to_string(project->RunHTTPPort()), "--https-port",
                                 std::to_string(project->RunHTTPSPort())});
  };
  FScriptFactory = [](TDebugger &debugger) { return std::make_unique<TScriptDbgEngine>(debugger); };
  // The SOAP, JSON and HTTP monitors take records as their options say;
  // the application's SQL monitor is filtered where the records are made.
  FMonitors.SetFilter([this](TMonitorKind kind) {
    switch (kind) {
    case mkHTTP:
      return FMonitorOptions.HTTPEnabled;
    case mkSOAP:
      return FMonitorOptions.SOAPEnabled;
    case mkJSON:
      return FMonitorOptions.JSONEnabled;
    case mkSQL:
      return true;
    }
    return true;
  });
  FTicks = [] {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  };
  FReadyEventName = GetDebugeeReadyEventName(uint32_t(getpid()));
  if (brv_event_create(FReadyEventName.data(), FReadyEventName.size(), &FReadyEvent) != BRV_OK)
    FReadyEvent = -1;
  // The events the application listens to: they exist before it starts
  // (its debug mode opens them, and runs without its debug channel when
  // they are missing), and a signal given before it listens waits for it.
  for (auto &[name, handle] : FAppEvents) {
    name = &name == &FAppEvents[0].first ? GetForceBreakEventName(uint32_t(getpid()))
                                         : GetMonitorSettingsEventName(uint32_t(getpid()));
    if (brv_event_create(name.data(), name.size(), &handle) != BRV_OK)
      handle = -1;
  }
  if (pipe2(FCancelPipe, O_NONBLOCK | O_CLOEXEC) != 0)
    FCancelPipe[0] = FCancelPipe[1] = -1;
  FBreakPoints.SetCrossRefTables({&FSources.Server().CrossRef(), &FSources.Browser().CrossRef()});
  FBreakPoints.SetLiveBreakPoints(this);
  FBreakPoints.Subscribe(BreakPointChanged, this);
}

void TDebugger::BreakPointChanged(void *data, TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues,
                                  TBreakPointChange change) {
  (void)breakPoint, (void)newValues;
  // Whether a breakpoint is valid depends on the session, not on the user.
  if (change == bcChanged && newValues && (BreakPointDifferences(breakPoint, *newValues) & ~uint32_t(bdValid)) == 0)
    return;
  static_cast<TDebugger *>(data)->FStateChanged = true;
}

TDebugger::~TDebugger() {
  if (FCancelPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(FCancelPipe[1], &byte, 1);
  }
  JoinStartThread();
  CloseMessageWindow();
  FBreakPoints.SetLiveBreakPoints(nullptr);
  if (FReadyEvent >= 0) {
    brv_event_close(FReadyEvent);
    brv_event_remove(FReadyEventName.data(), FReadyEventName.size());
  }
  for (const auto &[name, handle] : FAppEvents)
    if (handle >= 0) {
      brv_event_close(handle);
      brv_event_remove(name.data(), name.size());
    }
  for (int fd : FCancelPipe)
    if (fd >= 0)
      close(fd);
}

void TDebugger::ResetLists() {
  FBreakPoints.Clear();
  for (uint8_t kind : {dkQKPascal, dkScript, dkBravelBwr, dkBravelSvr})
    if (TDbgSourceDomain *domain = FSources.GetDomain(kind))
      domain->ClearDocuments();
}

void TDebugger::SetProject(TDebugProject *project) {
  ResetLists();
  FProject = project;
  FStateChanged = false;
}

void TDebugger::ClearProject(TDebugProject *project) {
  if (project != FProject)
    return;
  ResetLists();
  FProject = nullptr;
}

bool TDebugger::CanStart() {
  if (FNativeEngine || FScriptEngine) {
    DebugServices().ShowError(msg::DebuggerAlreadyRunning);
    return false;
  }
  if (!FProject || !FProject->HasServerSide())
    return true;
  // The stand-alone server is what runs here. A project still naming the
  // Windows platform is built as the Linux program, which the Output panel
  // says.
  const std::string platform = FProject->TargetPlatform();
  const bool windows = SameTextAscii(platform, "WIN32");
  if (!windows && !SameTextAscii(platform, "LINUX")) {
    DebugServices().ShowError(msg::OnlyWin32CanBeDebugged);
    return false;
  }
  if (FProject->VappType() != 0) {
    DebugServices().ShowError(msg::PluginVappsCannotBeDebugged);
    return false;
  }
  if (windows)
    DebugServices().WriteToOutputPanel(msg::WindowsKindRunsAsLinuxServer, false);
  return true;
}

bool TDebugger::ConfirmStop() {
  if (!FNativeEngine && !FScriptEngine)
    return true;
  if (!DebugServices().AskOKCancel(msg::ConfirmTerminateSession))
    return false;
  StopSession(true);
  return true;
}

void TDebugger::RunProject(foundation::TBRObject *item) {
  if (!FProject)
    return;
  if (FProject->HasServerSide())
    FProject->ChooseRunPorts();
  StartSession(FProject->RunURL(item));
}

std::string TDebugger::StartURL() const {
  std::lock_guard<std::mutex> lock(FURLLock);
  return FStartURL;
}

bool TDebugger::StartSession(const std::string &url) {
  if (!CanStart() || !ConfirmStop())
    return false;
  const bool server = FProject && FProject->HasServerSide();
  const bool browser = FProject && FProject->HasBrowserSide();
  if (server)
    OpenMessageWindow();
  for (TMonitorKind kind : {mkSOAP, mkJSON, mkHTTP})
    FMonitors.Monitor(kind).Clear();
  DebugServices().ClearSessionPanels();
  if (FProject)
    FMonitorOptions.Apply(FProject->ProjectFolder(), uint32_t(getpid()));
  FBrowsing = false;
  // The engines take the breakpoints' places in the generated code when
  // they are made.
  if (server)
    RefreshServerLineMap();
  if (browser)
    RefreshBrowserLineMap();
  if (browser && FScriptFactory)
    FScriptEngine = FScriptFactory(*this);
  if (FScriptEngine)
    // The browser's library reads the breakpoints' script lines itself: one
    // that has none is never dropped without a word.
    for (int i = 0; i < FBreakPoints.Count(); ++i) {
      TDebugTextCoord own, coord;
      FBreakPoints.Items(i).GetOwnCoord(own);
      if (own.Kind == dkBravelBwr && !ScriptCoord(FBreakPoints.Items(i), coord))
        DebugServices().WriteToOutputPanel(rtl::Format(msg::BreakpointHasNoCode, own.FileName, own.Line + 1), false);
    }
  if (server && FNativeFactory)
    FNativeEngine = FNativeFactory(*this);
  try {
    CheckBreakpoints();
    {
      std::lock_guard<std::mutex> lock(FURLLock);
      FStartURL = url;
    }
    JoinStartThread();
    FThreadEnded = false;
    FStartThread = std::thread([this] { StartThread(); });
    return true;
  } catch (...) {
    FNativeEngine.reset();
    FScriptEngine.reset();
    return false;
  }
}

void TDebugger::JoinStartThread() {
  if (!FStartThread.joinable())
    return;
  // The thread's last steps may wait for this thread: serve them.
  while (!FThreadEnded) {
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(50));
    foundation::ProcessPendingActions();
  }
  FStartThread.join();
}

void TDebugger::StartThread() {
  int result = -1;
  const auto finish = [this, &result] {
    RunOnMainThread([this, result] {
      if (FStartFinished)
        FStartFinished(result);
    });
    FThreadEnded = true;
    foundation::MainDispatcher().Wake();
  };
  TDebugProject *project = FProject;
  if (!project) {
    finish();
    return;
  }
  const std::string url = StartURL();
  if (project->HasBrowserSide() && url.empty()) {
    // The engines are the main thread's: its idle handler calls them.
    RunOnMainThread([this] { ReleaseEngines(); });
    finish();
    return;
  }
  result = dwReady;
  if (project->HasServerSide() && !IsFile(project->ProgramFile())) {
    // Nothing to start: the session ends at once, and says why.
    const std::string text = rtl::Format(msg::ServerProgramMissing, project->ProgramFile());
    RunOnMainThread([this, text] {
      DebugServices().ShowError(text);
      CloseMessageWindow();
      ReleaseEngines();
      EngineStateChanged(ekNative, rsRunning, rsStopped);
    });
    result = -1;
    finish();
    return;
  }
  if (project->HasServerSide()) {
    Drain(FReadyEvent);
    Drain(FCancelPipe[0]);
    RunOnMainThread([this] {
      if (FNativeEngine)
        FNativeEngine->StartProgram();
    });
    std::string error;
    result = WaitForDebuggee(FWaits, FReadyEvent, FCancelPipe[0], project->RunHTTPPort(), error);
    project->RunPortsTaken();
    switch (result) {
    case dwNotDetected:
      RunOnMainThread([this] {
        if (FNativeEngine)
          DebugServices().ShowInformation(msg::ErrorDetectingVapp);
      });
      finish();
      return;
    case dwCancelled:
      finish();
      return;
    case dwConnectionFailed: {
      const std::string text =
          std::string(msg::ErrorConnectingToVapp) + (error.empty() ? std::string() : " - " + error);
      RunOnMainThread([this, text] {
        if (FNativeEngine)
          DebugServices().ShowInformation(text);
      });
      finish();
      return;
    }
    default:
      break;
    }
    // The program listens to the monitor-settings event only once it
    // runs: the options written before its start are signalled again, so
    // that it reads them.
    RunOnMainThread([this] {
      if (FProject && FNativeEngine)
        FMonitorOptions.Apply(FProject->ProjectFolder(), uint32_t(getpid()));
    });
  }
  if (project->HasBrowserSide())
    RunOnMainThread([this, url] {
      if (!FScriptEngine)
        return;
      BdAPI_StartDebug();
      // Only a browser that came up can end the session later.
      FBrowsing = BdAPI_LaunchBrowser(url) != 0;
    });
  finish();
}

void TDebugger::ReleaseEngines() {
  FNativeEngine.reset();
  FScriptEngine.reset();
}

void TDebugger::OpenMessageWindow() {
  if (FMessageWindow)
    return;
  FMessageWindow = std::make_unique<TMessageReceiver>(uint32_t(getpid()), FMonitors);
  if (!FMessageWindow->Start())
    FMessageWindow.reset();
}

void TDebugger::CloseMessageWindow() {
  // Stopping serves the main thread's actions, which may end the session
  // and come here again: the window is taken out first.
  const std::unique_ptr<TMessageReceiver> window = std::move(FMessageWindow);
  if (window)
    window->Stop();
}

void TDebugger::StopSession(bool noWait) {
  if (!FNativeEngine && !FScriptEngine) {
    EngineStateChanged(ekNative, rsRunning, rsStopped);
    return;
  }
  if (FCancelPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(FCancelPipe[1], &byte, 1);
  }
  if (FNativeEngine)
    FNativeEngine->ProgramReset();
  if (FScriptEngine)
    FScriptEngine->ProgramReset();
  // Without its library the browser side can never report its stop.
  if (FScriptEngine && !BrowserDebuggerLibraryLoaded())
    FScriptEngine.reset();
  CloseMessageWindow();
  if (noWait)
    return;
  // The engines report their stop as main-thread actions. A program that
  // has not ended after about 5 s is reset again (the run-only engine then
  // kills it).
  // One that never reports its end is let go after about 15 s: freeing the
  // engines ends gdb and the program it runs.
  for (int turn = 1; FNativeEngine || FScriptEngine; ++turn) {
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(100));
    foundation::ProcessPendingActions();
    if (turn % 50 == 0 && FNativeEngine)
      FNativeEngine->ProgramReset();
    if (turn >= 150 && (FNativeEngine || FScriptEngine)) {
      ReleaseEngines();
      EngineStateChanged(ekNative, rsRunning, rsStopped);
    }
  }
}

void TDebugger::IdleTick() {
  const uint32_t now = FTicks();
  if (uint32_t(now - FLastIdleTick) <= 100)
    return;
  if (FNativeEngine)
    FNativeEngine->Idle();
  if (FScriptEngine)
    FScriptEngine->Idle();
  FLastIdleTick = FTicks();
}

uint8_t TDebugger::GetRunState(bool refresh) {
  if (!refresh)
    return FRunState;
  const uint8_t s = FNativeEngine ? FNativeEngine->GetDebuggerstate() : uint8_t(rsNone);
  const uint8_t b = FScriptEngine ? FScriptEngine->GetDebuggerstate() : uint8_t(rsNone);
  const auto either = [s, b](uint8_t state) { return s == state || b == state; };
  // A paused engine wins over a running one: while the server runs on
  // (it serves other requests), a paused browser side is what the user
  // steers, and Continue and the steps go to the paused engine.
  if (s == rsStopped && b == rsStopped)
    FRunState = rsStopped;
  else if (either(rsPaused))
    FRunState = rsPaused;
  else if (either(rsPausedNoSource))
    FRunState = rsPausedNoSource;
  else if (either(rsRunning))
    FRunState = rsRunning;
  else if (either(rsStarted))
    FRunState = rsStarted;
  return FRunState;
}

void TDebugger::EngineStateChanged(uint8_t engineKind, uint8_t oldState, uint8_t newState) {
  (void)oldState;
  TDebugServices &services = DebugServices();
  FRunState = newState;
  switch (newState) {
  case rsStopped:
    services.SetRunButton("ACT_RUN", "Play.Png", true);
    if (engineKind == ekNative) {
      if (FBrowsing && FScriptEngine)
        FScriptEngine->ProgramReset();
      else
        FScriptEngine.reset();
      FBrowsing = false;
      FNativeEngine.reset();
      CloseMessageWindow();
    } else if (engineKind == ekScript) {
      FScriptEngine.reset();
      if (FNativeEngine)
        FNativeEngine->ProgramReset();
    }
    if (FDebugTabRaised && services.ActiveRibbonTab() == "Debug")
      services.SelectRibbonTab("Home");
    break;
  case rsStarted:
    FDebugTabRaised = false;
    services.SetRunButton("ACT_ProgramReset", "Stop.Png", true);
    break;
  case rsRunning:
    services.SetRunButton("ACT_ProgramReset", "Stop.Png", false);
    break;
  case rsPaused:
    services.SetRunButton("ACT_Continue", "Continue.Png", true);
    FBreakPoints.RemoveTemporary();
    services.HideWaitWindow();
    if (!FDebugTabRaised) {
      services.SelectRibbonTab("Debug");
      FDebugTabRaised = true;
    }
    break;
  default:
    break;
  }
  services.RunStateChanged(engineKind, newState);
}

// --- the line map and the kept state ---

void TDebugger::RefreshServerLineMap() {
  TCrossRefTable &table = FSources.Server().CrossRef();
  table.Clear();
  if (!FProject)
    return;
  const std::string folder = FProject->BuildFolder();
  std::error_code error;
  std::vector<std::filesystem::path> generated;
  if (!folder.empty())
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file(error))
        generated.push_back(entry.path());
  const auto find = [&generated](const std::string &fileName) -> std::string {
    for (const auto &path : generated)
      if (rtl::SameText(path.filename().string(), fileName)) {
        std::error_code ignored;
        const auto canonical = std::filesystem::weakly_canonical(path, ignored);
        return ignored ? path.string() : canonical.string();
      }
    return {};
  };
  for (const auto &[name, text] : FProject->ServerSources()) {
    std::string file = find("_" + name + ".pas");
    if (file.empty())
      file = find(name + ".pas");
    std::ifstream stream(file, std::ios::binary);
    if (file.empty() || !stream)
      continue;
    std::ostringstream content;
    content << stream.rdbuf();
    TUnitLineMap alignment;
    alignment.Build(text, content.str());
    TCrossRefUnit unit{name, file, {}};
    const int32_t lines = int32_t(std::count(text.begin(), text.end(), '\n')) + 1;
    for (int32_t line = 1; line <= lines; ++line)
      if (const int32_t to = alignment.GeneratedLine(line); to > 0) {
        TCrossRefUnitLine entry;
        entry.SourceLine = line - 1;
        entry.GeneratedLine = to - 1;
        unit.Lines.push_back(entry);
      }
    table.RebuildUnit(unit);
  }
  // The generated Pascal of the build folder is the intermediate source
  // domain's documents (what its source view shows).
  std::vector<std::string> units;
  for (const auto &path : generated)
    if (rtl::SameText(path.extension().string(), ".pas")) {
      std::error_code ignored;
      const auto canonical = std::filesystem::weakly_canonical(path, ignored);
      units.push_back(ignored ? path.string() : canonical.string());
    }
  if (auto *domain = dynamic_cast<TQKDbgDomain *>(FSources.GetDomain(dkQKPascal)))
    domain->RefreshFromUnitFiles(units);
}

void TDebugger::RefreshBrowserLineMap() {
  TCrossRefTable &table = FSources.Browser().CrossRef();
  table.Clear();
  const std::string folder = FProject ? FProject->BuildFolder() : std::string();
  if (folder.empty())
    return;
  // Each unit's lines, by unit name, in the order the generator wrote them.
  std::map<std::string, TCrossRefUnit> units;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || name.size() <= 9 || !rtl::SameText(name.substr(name.size() - 9), ".js.lines"))
      continue;
    std::ifstream stream(entry.path(), std::ios::binary);
    for (std::string line; std::getline(stream, line);) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      std::vector<std::string> fields;
      for (size_t from = 0;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
          break;
        from = tab + 1;
      }
      if (fields.size() != 4 || fields[0].empty() || fields[1].empty())
        continue;
      char *end = nullptr;
      const long source = std::strtol(fields[2].c_str(), &end, 10);
      if (fields[2].empty() || *end || source < 0 || source > INT32_MAX)
        continue;
      const long script = std::strtol(fields[3].c_str(), &end, 10);
      if (fields[3].empty() || *end || script < 0 || script > INT32_MAX)
        continue;
      TCrossRefUnit &unit = units[rtl::LowerCase(fields[1])];
      if (unit.Name.empty())
        unit = {fields[1], fields[0], {}};
      // A unit is written into one script; lines naming another are not its.
      if (!rtl::SameText(unit.FileName, fields[0]))
        continue;
      TCrossRefUnitLine mapped;
      mapped.SourceLine = int32_t(source);
      mapped.GeneratedLine = int32_t(script);
      unit.Lines.push_back(mapped);
    }
  }
  for (const auto &[key, unit] : units)
    table.RebuildUnit(unit);
  // The scripts of the build folder are the script domain's documents.
  std::vector<std::string> scripts;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && rtl::SameText(entry.path().extension().string(), ".js"))
      scripts.push_back(entry.path().string());
  if (auto *domain = dynamic_cast<TScriptDbgDomain *>(FSources.GetDomain(dkScript)))
    domain->RefreshFromResources(scripts);
}

void TDebugger::ClearCrossReferences() {
  for (TCrossRefTable *table : {&FSources.Server().CrossRef(), &FSources.Browser().CrossRef()}) {
    table->Clear();
    if (!FProject || FProject->BuildFolder().empty() || FProject->Name().empty())
      continue;
    const std::string file = table->GetFileName(FProject->BuildFolder(), FProject->Name() + ".bvp");
    std::error_code error;
    std::filesystem::remove(file, error);
  }
}

void TDebugger::SaveState(foundation::TBRMemIniStream &settings) {
  FBreakPoints.SaveToSettings(settings);
  FSources.Server().SaveDocuments(settings);
  FSources.Browser().SaveDocuments(settings);
  FStateChanged = false;
}

void TDebugger::LoadState(foundation::TBRMemIniStream &settings) {
  FBreakPoints.Clear();
  FBreakPoints.LoadFromSettings(settings);
  FSources.Server().LoadDocuments(settings);
  FSources.Browser().LoadDocuments(settings);
  FStateChanged = false;
}

// --- commands ---

namespace {
bool EnginePaused(TDbgEngine *engine) {
  if (!engine)
    return false;
  const uint8_t state = engine->GetDebuggerstate();
  return state == rsPaused || state == rsPausedNoSource;
}
} // namespace

template <typename TCommand> void TDebugger::SteerPaused(TCommand command) {
  // Continue and the steps act on the engines that are paused; only when
  // neither is do they go to both (an engine ignores what it cannot do).
  const bool native = EnginePaused(FNativeEngine.get()), script = EnginePaused(FScriptEngine.get());
  if (FNativeEngine && (native || !script))
    command(*FNativeEngine);
  if (FScriptEngine && (script || !native))
    command(*FScriptEngine);
}

void TDebugger::Continue() {
  SteerPaused([](TDbgEngine &engine) { engine.Continue(); });
}

void TDebugger::PauseProgram() {
  if (FNativeEngine)
    FNativeEngine->PauseProgram();
  if (FScriptEngine)
    FScriptEngine->PauseProgram();
}

void TDebugger::StepOver() {
  SteerPaused([](TDbgEngine &engine) { engine.StepOver(); });
}

void TDebugger::TraceInto() {
  SteerPaused([](TDbgEngine &engine) { engine.TraceInto(); });
}

void TDebugger::UntilReturn() {
  SteerPaused([](TDbgEngine &engine) { engine.UntilReturn(); });
}

void TDebugger::RestartProgram() {
  if (FNativeEngine)
    FNativeEngine->RestartProgram();
  if (FScriptEngine)
    FScriptEngine->RestartProgram();
}

bool TDebugger::Evaluate(const std::string &expression, std::string &text) {
  text = msg::ProcessNotAccessible;
  // A format suffix (",h", ",f4") is the watch's display format: the
  // engines evaluate the expression before it.
  const TWatchFormat format = TakeWatchFormat(expression);
  const bool done = (FNativeEngine && FNativeEngine->Evaluate(format.Expression, text)) ||
                    (FScriptEngine && FScriptEngine->Evaluate(format.Expression, text));
  if (done)
    text = FormatWatchValue(text, format);
  return done;
}

bool TDebugger::Modify(const std::string &expression, const std::string &value) {
  bool result = FNativeEngine && FNativeEngine->Modify(expression, value);
  if (FScriptEngine)
    result = FScriptEngine->Modify(expression, value);
  return result;
}

bool TDebugger::Inspect(const std::string &expression, std::string &text, uint8_t flag) {
  text = "Error";
  // The engine that answers: a browser side that is not paused must not
  // take the server's answer away (nor the other way round).
  return (FNativeEngine && FNativeEngine->Inspect(expression, text, flag)) ||
         (FScriptEngine && FScriptEngine->Inspect(expression, text, flag));
}

bool TDebugger::AddDataBreakpoint(const std::string &variable, uint8_t type) {
  std::string error = msg::ProcessNotAccessible;
  int size = 0;
  switch (type) {
  case btByteWrite: size = 1; break;
  case btWordWrite: size = 2; break;
  case btDWordWrite: size = 4; break;
  default: error = msg::DataBreakpointWritesOnly; break;
  }
  if (size > 0 && FNativeEngine && FNativeEngine->AddDataBreakpoint(variable, size, error))
    return true;
  DebugServices().ShowError(error);
  return false;
}

int TDebugger::ThreadCount() { return FNativeEngine ? FNativeEngine->GetThreadCount() : 0; }

void TDebugger::GetThreadText(int index, std::string &text) {
  if (FNativeEngine)
    FNativeEngine->GetThreadText(index, text);
}

void TDebugger::ToggleThread(int index) {
  if (FNativeEngine)
    FNativeEngine->ToggleThreadState(index);
}

void TDebugger::CheckBreakpoints() {
  for (int i = 0; i < FBreakPoints.Count(); ++i) {
    TBRBreakPoint &breakPoint = FBreakPoints.Items(i);
    TDebugTextCoord coord;
    const bool valid = ScriptCoord(breakPoint, coord) || ServerCoord(breakPoint, coord);
    FBreakPoints.SetValid(breakPoint, valid);
  }
}

bool TDebugger::ServerCoord(const TBRBreakPoint &breakPoint, TDebugTextCoord &coord) const {
  const TCrossRefTables &tables = FBreakPoints.CrossRefTables();
  if (breakPoint.GetCoord(dkQKPascal, coord, tables))
    return coord.Line >= 0 && !coord.FileName.empty();
  TDebugTextCoord own;
  breakPoint.GetOwnCoord(own);
  if (own.Kind != dkBravelSvr || !tables.Server)
    return false;
  // A line without code of its own (a blank or a comment) stops at the
  // next line that has some.
  for (int32_t line = own.Line + 1; line >= 1 && line <= own.Line + MaxLinesToNextCode; ++line) {
    int32_t to = 0;
    std::string file;
    if (tables.Server->MapSourceLine(own.FileName, line, true, to, file) && !file.empty()) {
      coord = {dkQKPascal, file, to, 0};
      return true;
    }
  }
  return false;
}

bool TDebugger::ScriptCoord(const TBRBreakPoint &breakPoint, TDebugTextCoord &coord) const {
  const TCrossRefTables &tables = FBreakPoints.CrossRefTables();
  if (breakPoint.GetCoord(dkScript, coord, tables))
    return coord.Line >= 0 && !coord.FileName.empty();
  TDebugTextCoord own;
  breakPoint.GetOwnCoord(own);
  if (own.Kind != dkBravelBwr || !tables.Browser)
    return false;
  // As on the server's side: a line without a statement stops at the next
  // line that has one.
  for (int32_t line = own.Line + 1; line >= 1 && line <= own.Line + MaxLinesToNextCode; ++line) {
    int32_t to = 0;
    std::string file;
    if (tables.Browser->MapSourceLine(own.FileName, line, true, to, file) && !file.empty()) {
      coord = {dkScript, file, to, 0};
      return true;
    }
  }
  return false;
}

void TDebugger::AddLiveBreakpoint(TBRBreakPoint &breakPoint) {
  const TCrossRefTables &tables = FBreakPoints.CrossRefTables();
  TDebugTextCoord coord;
  // A breakpoint of the server's side goes to its engine even when the
  // line has no code of its own: the engine places it at the next line
  // with code, or refuses it saying so.
  TDebugTextCoord own;
  breakPoint.GetOwnCoord(own);
  const bool serverSide = own.Kind == dkBravelSvr || own.Kind == dkQKPascal;
  if (FNativeEngine && (serverSide || breakPoint.GetCoord(dkQKPascal, coord, tables)))
    FNativeEngine->AddLiveBreakpoint(dkQKPascal, breakPoint);
  // A breakpoint of the browser's side goes to the browser's engine, which
  // places it at the next line with a statement or refuses it saying so.
  const bool browserSide = own.Kind == dkBravelBwr || own.Kind == dkScript;
  if (FScriptEngine && (browserSide || breakPoint.GetCoord(dkScript, coord, tables)))
    FScriptEngine->AddLiveBreakpoint(dkScript, breakPoint);
}

void TDebugger::RemoveLiveBreakpoint(TBRBreakPoint &breakPoint) {
  if (FNativeEngine)
    FNativeEngine->RemoveLiveBreakpoint(dkQKPascal, breakPoint);
  if (FScriptEngine)
    FScriptEngine->RemoveLiveBreakpoint(dkScript, breakPoint);
}

TDebugger &Debugger() {
  if (!GDebugger)
    GDebugger = std::make_unique<TDebugger>();
  return *GDebugger;
}

void FreeDebugger() { GDebugger.reset(); }

TDebugger *DebuggerIfMade() { return GDebugger.get(); }

bool IsDebugging() { return GDebugger && (GDebugger->NativeEngine() || GDebugger->ScriptEngine()); }

} // namespace bravel::debug
