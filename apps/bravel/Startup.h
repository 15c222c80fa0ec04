// The environment's start-up and shut-down sequence, in its fixed order. The
// program runs it, and so does its start-up test, so that every hook the
// program relies on is installed by the same code in both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/bravel/StartupSteps.h"
#include "shell/MainForm.h"

namespace bravel::windowing {
class TApplication;
}
namespace bravel::debug {
class TDebugServices;
}
namespace bravel::project {
class TBRProject;
class TBRProjectItem;
class TProjectManager;
}
namespace bravel::shell {
class TMainForm;
}

namespace bravel::controls {
struct TSubFormServices;
}

namespace bravel::app {

// What sub-forms ask of the open project: whether a name is a form or
// report and its sub-form records (the stored "FastLookup" fact
// "SubForms", a record a line), and whether a form embeds another (through
// the forms' stored "ChildForms", each form visited once).
controls::TSubFormServices ProjectSubFormServices();

// The embedded Firebird engine's folders of this user: the root folder
// (links to the installed engine, our own firebird.conf and UDF folder), the lock and
// the temporary folder. A running application is given the same root and
// lock folder so that both can open one database.
struct TEngineFolders {
  std::string Root, Lock, Temp;
};
TEngineFolders EngineFolders();

// The user-defined function library the engine's root folder gets a copy of:
// "BRNUDF.so" beside the program, else the one of the build tree the program
// was built in; empty when there is none (the functions then fail to load).
std::string UdfLibraryFile();

// The steps of the start-up that need no window, which the command-line
// build runs too. The classes streams, settings and scripts find by name.
void RegisterNamedClasses();
// The database layer: the item kind of a file, the embedded engine's
// folders, the database drivers, the converter of old component
// descriptions and the SQL reader; StopDatabaseLayer removes the reader.
void StartDatabaseLayer();
void StopDatabaseLayer();
// The design-time controls, the document and web-method classes and what
// sub-forms ask of the open project; StopDesignLayer undoes it.
void StartDesignLayer();
void StopDesignLayer();
// The items a project loads: designed items (a widget registering its
// class), code modules, else the project's own kind of item (nullptr).
std::unique_ptr<project::TBRProjectItem> MakeProjectItem(project::TBRProject *project, const std::string &name,
                                                         uint8_t kind);

// The environment's start-up: a list of steps (TStartup::Steps in
// Startup.cpp, in their order: the classes found by name, the foundation's
// hooks, the database layer, the code model's collector, the GUI
// application, schemes, splash, status bar, wait window, robots, ribbon,
// themes, the design layer, the environment's services, the debugger, the
// compiler, the designers, panels and dialogs, the project manager and the
// command line's files), each installed as it comes. Run makes the main
// window, runs the main loop until it closes and removes stale process
// folders again. Destruction stops the steps' threads (the deployment
// pipeline's, then the compiler's, joined before the project goes) and
// uninstalls every step in reverse. One per process, main thread, after
// RecordMainThread. Failures raise rtl::Exception; what was installed by
// then is undone.
class TStartup {
public:
  TStartup(int &argc, char **argv);
  ~TStartup();
  TStartup(const TStartup &) = delete;
  TStartup &operator=(const TStartup &) = delete;

  windowing::TApplication &Application() { return *FApplication; }

  // The main window's deferred start-up step: opens the project named on the
  // command line or the last desktop, then hides the wait window. Once.
  void FinishStartup();
  project::TProjectManager &ProjectManager() { return *FProjectManager; }

  // Makes and shows the main window (its deferred start-up message is then
  // queued); the main loop runs it.
  shell::TMainForm &CreateMainForm();
  shell::TMainForm *MainForm() const { return FMainForm.get(); }
  // The main loop until the main window has closed; then the main window is
  // freed and stale process folders removed again. The program's exit code.
  int Run();
  // Frees the main window (after the loop, or for a driver that closed it).
  void FinishRun();

  // The names of the steps installed, in their order.
  std::vector<std::string> InstalledSteps() const { return FSequence.Installed(); }

private:
  // The window's start-up steps, in their order; shut-down runs them
  // backwards.
  std::vector<TStartupStep> Steps(int &argc, char **argv);
  void ReadArguments(int argc, char **argv);
  void ShutDown();

  std::unique_ptr<windowing::TApplication> FApplication;
  std::unique_ptr<project::TProjectManager> FProjectManager;
  std::unique_ptr<shell::TMainForm> FMainForm;
  std::unique_ptr<debug::TDebugServices> FDebugServices;
  class TStartupShellHost;
  std::unique_ptr<TStartupShellHost> FShellHost;
  std::vector<std::string> FArguments;
  // The library of --automation-library, loaded once the start-up is done.
  std::string FAutomationLibrary;
  bool FWaitTextShown = false;
  TStartupSequence FSequence;
};

} // namespace bravel::app
