// The command-line debug run.
#include "apps/bravel/DebugRun.h"

#include "apps/bravel/DebuggerWiring.h"
#include "apps/bravel/Startup.h"
#include "database/DBFireBird_IBO.h"
#include "database/FileSystemStorage.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "platform/component/ClassRegistry.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/rtl/Exception.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "themes/effects/ImageEffect.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace bravel::app {
namespace {

// Every text of the session goes to standard output, one line each.
void PrintLine(const std::string &text) {
  // Carriage returns are normalised while copying. One before a line feed, or at the very end, is
  // dropped; any other becomes a line feed. So "a\r\nb\rc\r" prints as three lines, a, b and c,
  // with the last line feed coming from printf.
  std::string line;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r')
      line += text[i];
    else if (i + 1 < text.size() && text[i + 1] != '\n')
      line += '\n';
  std::printf("%s\n", line.c_str());
  // Flushed at once, since standard output is block-buffered when it goes to a pipe or a file and
  // a reader would otherwise see the states late.
  std::fflush(stdout);
}

const char *StateName(uint8_t state) {
  switch (state) {
  case debug::rsStopped: return "stopped";
  case debug::rsStarted: return "started";
  case debug::rsRunning: return "running";
  case debug::rsPaused: return "paused";
  case debug::rsPausedNoSource: return "paused without source";
  default: return "none";
  }
}

// Turns the debugger's callbacks into printed lines, with no dialog to answer, so a session can
// run unattended.
class TCommandLineDebugServices : public debug::TDebugServices {
public:
  void ShowInformation(const std::string &text) override { PrintLine(text); }
  void ShowError(const std::string &text) override { PrintLine(text); }
  void WriteToOutputPanel(const std::string &text, bool) override { PrintLine("Output: " + text); }
  void RunStateChanged(uint8_t engineKind, uint8_t state) override {
    // Any engine kind other than ekNative is labelled as the browser side.
    PrintLine(std::string("State: ") + StateName(state) + (engineKind == debug::ekNative ? " (server)" : " (browser)"));
  }
};

// The project model's questions are refused (no upgrade without a user);
// its errors are printed; an opened project reaches the debugger.
class TCommandLineProjectServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { PrintLine(text); }
  void ShowInformation(const std::string &text) override { PrintLine(text); }
  bool IsDebugging() override { return debug::IsDebugging(); }
  void ProjectOpened(project::TBRProject &project) override { DebuggerProjectOpened(project); }
  void ProjectClosed(project::TBRProject &project) override {
    // The debugger is told first, before the base class does its own part of the closing.
    DebuggerProjectClosed(project);
    project::TProjectServices::ProjectClosed(project);
  }
};

// Returns 2, which keeps a wrong command line apart from a run that failed, which gives 1.
int Usage() {
  std::fprintf(stderr, "usage: bravel --debug-run <project file> [--no-browser] [--native=fake]\n");
  return 2;
}

// SIGTERM and SIGINT end the run: the waits below look at the flag, and the
// signal wakes the main thread's loop. Installed before a database opens, so
// that the embedded engine's own handlers hand the signals on.
std::atomic<bool> GStopRequested{false};
// Read end first, write end second. Filled before the handlers are installed, so StopSignal finds
// a valid descriptor.
int GStopPipe[2] = {-1, -1};

// Only writes a byte, because write is async-signal-safe; setting the flag and waking the
// dispatcher are left to the thread that reads the pipe.
void StopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(GStopPipe[1], &byte, 1);
}

void HandleStopSignals() {
  // Without a pipe no handler is installed, and the signals keep the effect they had. O_CLOEXEC
  // keeps both ends out of programs started by exec.
  if (pipe2(GStopPipe, O_CLOEXEC) != 0)
    return;
  struct sigaction action {};
  action.sa_handler = StopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets restartable system calls resume after the signal instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Detached and never joined: it blocks in read until the process ends, as neither end of the
  // pipe is closed here.
  std::thread([] {
    char byte = 0;
    while (read(GStopPipe[0], &byte, 1) > 0) {
      // Set before the wake, so that the main loop finds the flag when it looks again.
      GStopRequested = true;
      foundation::MainDispatcher().Wake();
    }
  }).detach();
}

} // namespace

// Starts the project under the debugger, waits until the start has finished, then ends the session
// instead of leaving it running. Returns 0 when the start reached dwReady without a stop signal, 1
// when it did not, and 2 for a wrong command line.
int RunDebugCommand(int argc, char **argv) {
  std::string fileName;
  bool browser = true;
  bool runOnly = false;
  // Begins at 2, past the program name and the --debug-run switch. An unknown option or a second
  // file name ends in the usage text.
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--no-browser")
      browser = false;
    else if (argument == "--native=fake")
      runOnly = true; // the run-only engine in place of the debugger
    else if (argument.compare(0, 2, "--") == 0 || !fileName.empty())
      return Usage();
    else
      fileName = argument;
  }
  // Checked before anything is installed or registered, so this return has nothing to undo.
  if (fileName.empty())
    return Usage();
  std::error_code error;
  // A relative name is resolved against the current folder and its dots are folded: "a/../b" in
  // /work becomes /work/b.
  fileName = std::filesystem::absolute(fileName, error).lexically_normal().string();

  HandleStopSignals();
  const TEngineFolders engine = EngineFolders();
  firebird::PrepareRootFolder(engine.Root, UdfLibraryFile());
  firebird::UseEngineFolders(engine.Root, engine.Lock, engine.Temp);
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
  component::RegisterComponentClasses();
  project::RegisterProjectClasses();
  themes::effects::RegisterImageEffectClasses();
  // This object, the manager and the debug services are locals registered or passed by address, so
  // the teardown at the end must come before they leave scope.
  TCommandLineProjectServices projectServices;
  foundation::RegisterService<project::TProjectServices>(&projectServices);
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  TCommandLineDebugServices debugServices;
  const foundation::TStartupStep debuggerStep = DebuggerStep(debugServices);
  debuggerStep.Install();
  // Work handed to the main thread runs in the loop below.
  foundation::SetMainWindowClosing(false);
  foundation::SetMainWindowHasHandle(true);
  foundation::SetMainWindowExists(true);

  // Stays 1 if no project opens, an exception comes before the start is judged, or debugging does
  // not begin.
  int result = 1;
  try {
    manager.OpenProject(fileName);
    if (manager.Project) {
      debug::TDebugger &debugger = debug::Debugger();
      PrintLine("Breakpoints: " + std::to_string(debugger.BreakPoints().Count()));
      if (!browser)
        debugger.SetScriptEngineFactory(nullptr);
      if (runOnly)
        debugger.SetNativeEngineFactory([](debug::TDebugger &owner) -> std::unique_ptr<debug::TNativeDbgEngine> {
          debug::TDebugProject *project = owner.Project();
          if (!project)
            return nullptr;
          // Both ports travel as separate arguments; with 8080 and 8443 the program gets --port
          // 8080 --https-port 8443.
          return std::make_unique<debug::TProcessDbgEngine>(
              owner, project->ProgramFile(),
              std::vector<std::string>{"--port", std::to_string(project->RunHTTPPort()), "--https-port",
                                       std::to_string(project->RunHTTPSPort())});
        });
      // The system's waits are kept except for the probe, which is wrapped to print each attempt
      // with its outcome.
      debug::TSessionWaits waits = debug::TSessionWaits::System();
      waits.Probe = [](const std::string &url, std::string &probeError) {
        const bool answered = debug::ProbeRunningVapp(url, probeError);
        PrintLine("Probe " + url + ": " + (answered ? std::string("answered") : probeError));
        return answered;
      };
      debugger.SetSessionWaits(waits);
      bool started = false;
      int waitResult = -1;
      // Set before RunProject: if the start finishes inside that call, started is already true and
      // the loop below is not entered.
      debugger.SetStartFinishedHandler([&](int value) {
        started = true;
        waitResult = value;
      });
      debugger.RunProject(nullptr);
      // If the run did not begin, waiting is skipped, as the start handler might never be called.
      if (debug::IsDebugging()) {
        while (!started && !GStopRequested) {
          foundation::MainDispatcher().WaitForMessage();
          foundation::MainDispatcher().ProcessMessages();
        }
        // A signal that comes as the start finishes still ends the run as
        // stopped, not as started.
        result = started && waitResult == debug::dwReady && !GStopRequested ? 0 : 1;
        if (GStopRequested)
          PrintLine("Stopped by a signal");
        // After a signal the engines go without waiting: freeing them ends
        // gdb and the program.
        if (debug::IsDebugging())
          debugger.StopSession(GStopRequested);
      }
    }
  } catch (const rtl::Exception &e) {
    // Both handlers fall through to the teardown below, so a failed opening still closes and
    // unregisters everything.
    PrintLine(e.Message());
  } catch (const std::exception &e) {
    PrintLine(e.what());
  }
  // Closed while the debugger step and the project services are still in place, because
  // ProjectClosed passes the closing on to the debugger.
  manager.CloseCurrentProject();
  debuggerStep.Uninstall();
  foundation::SetMainWindowExists(false);
  foundation::UnregisterService<project::TProjectManager>();
  foundation::UnregisterService<project::TProjectServices>();
  return result;
}

} // namespace bravel::app
