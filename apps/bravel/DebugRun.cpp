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

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace bravel::app {
namespace {

// Every text of the session goes to standard output, one line each.
void PrintLine(const std::string &text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r')
      line += text[i];
    else if (i + 1 < text.size() && text[i + 1] != '\n')
      line += '\n';
  std::printf("%s\n", line.c_str());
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

class TCommandLineDebugServices : public debug::TDebugServices {
public:
  void ShowInformation(const std::string &text) override { PrintLine(text); }
  void ShowError(const std::string &text) override { PrintLine(text); }
  void WriteToOutputPanel(const std::string &text, bool) override { PrintLine("Output: " + text); }
  void RunStateChanged(uint8_t engineKind, uint8_t state) override {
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
    DebuggerProjectClosed(project);
    project::TProjectServices::ProjectClosed(project);
  }
};

int Usage() {
  std::fprintf(stderr, "usage: bravel --debug-run <project file> [--no-browser] [--native=fake]\n");
  return 2;
}

} // namespace

int RunDebugCommand(int argc, char **argv) {
  std::string fileName;
  bool browser = true;
  bool runOnly = false;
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
  if (fileName.empty())
    return Usage();
  std::error_code error;
  fileName = std::filesystem::absolute(fileName, error).lexically_normal().string();

  const TEngineFolders engine = EngineFolders();
  firebird::PrepareRootFolder(engine.Root, UdfLibraryFile());
  firebird::UseEngineFolders(engine.Root, engine.Lock, engine.Temp);
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
  component::RegisterComponentClasses();
  project::RegisterProjectClasses();
  TCommandLineProjectServices projectServices;
  project::SetProjectServices(&projectServices);
  project::TProjectManager manager;
  project::SetProjectManager(&manager);
  TCommandLineDebugServices debugServices;
  InstallDebugger(debugServices);
  // Work handed to the main thread runs in the loop below.
  foundation::SetMainWindowClosing(false);
  foundation::SetMainWindowHasHandle(true);
  foundation::SetMainWindowExists(true);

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
          return std::make_unique<debug::TProcessDbgEngine>(
              owner, project->ProgramFile(),
              std::vector<std::string>{"--port", std::to_string(project->RunHTTPPort()), "--https-port",
                                       std::to_string(project->RunHTTPSPort())});
        });
      debug::TSessionWaits waits = debug::TSessionWaits::System();
      waits.Probe = [](const std::string &url, std::string &probeError) {
        const bool answered = debug::ProbeRunningVapp(url, probeError);
        PrintLine("Probe " + url + ": " + (answered ? std::string("answered") : probeError));
        return answered;
      };
      debugger.SetSessionWaits(waits);
      bool started = false;
      int waitResult = -1;
      debugger.SetStartFinishedHandler([&](int value) {
        started = true;
        waitResult = value;
      });
      debugger.RunProject(nullptr);
      if (debug::IsDebugging()) {
        while (!started) {
          foundation::MainDispatcher().WaitForMessage();
          foundation::MainDispatcher().ProcessMessages();
        }
        result = waitResult == debug::dwReady ? 0 : 1;
        debugger.StopSession(false);
      }
    }
  } catch (const rtl::Exception &e) {
    PrintLine(e.Message());
  } catch (const std::exception &e) {
    PrintLine(e.what());
  }
  manager.CloseCurrentProject();
  UninstallDebugger();
  foundation::SetMainWindowExists(false);
  project::SetProjectManager(nullptr);
  project::SetProjectServices(nullptr);
  return result;
}

} // namespace bravel::app
