// The program's wiring of the debugger core: the open project as the
// controller sees it, the environment's debug services, and what happens to
// the controller when a project opens or closes.
#pragma once

#include <string>
#include <vector>

#include "debug/DebugServices.h"
#include "foundation/StartupStep.h"
#include "debug/Debugger.h"

namespace bravel::project {
class TBRProject;
}

namespace bravel::app {

// The project model seen by the debugger controller. The built server
// program is the project file's name without its extension, in the project
// folder. Main thread.
class TProjectDebugAdapter : public debug::TDebugProject {
public:
  explicit TProjectDebugAdapter(project::TBRProject &project) : FProject(project) {}
  project::TBRProject &Project() const { return FProject; }
  bool HasServerSide() const override;
  bool HasBrowserSide() const override;
  std::string TargetPlatform() const override;
  int VappType() const override;
  void ChooseRunPorts() override;
  void RunPortsTaken() override;
  int RunHTTPPort() const override;
  int RunHTTPSPort() const override;
  // The item's run URL, on the port the run was given.
  std::string RunURL(foundation::TBRObject *item) override;
  std::string ProgramFile() const override;
  std::string ProjectFolder() const override;
  std::string BuildFolder() const override;
  // The generated program's name (the project file's, made an identifier).
  std::string Name() const override;
  // The server code of the project and each of its items, as the code
  // views hold it (else as stored).
  std::vector<std::pair<std::string, std::string>> ServerSources() const override;

private:
  project::TBRProject &FProject;
};

// The environment's answers: message boxes, the Output panel and the
// status of the main window's run button. Main thread.
class TEnvironmentDebugServices : public debug::TDebugServices {
public:
  void ShowInformation(const std::string &text) override;
  void WriteToOutputPanel(const std::string &text, bool replaceLast) override;
  bool AskYesNo(const std::string &text) override;
  bool AskOKCancel(const std::string &text) override;
  std::string ColorSchemeName() override;
  // The glyph of the main window's run button.
  void SetRunButton(const std::string &action, const std::string &glyph, bool now) override;
  void ClearSessionPanels() override;
  // A pause evaluates the watches again.
  void RunStateChanged(uint8_t engineKind, uint8_t state) override;
  // The Call Stack and Log panels.
  void StackFramesBeginUpdate() override;
  void AddStackFrame(uint8_t kind, const std::string &fileName, int32_t line, const std::string &caption) override;
  void StackFramesEndUpdate() override;
  void AddToLogPanel(const std::string &text) override;
  void ShowOutputPanel() override;
};

// Installs the services (kept by the caller while the step is installed)
// and the browser debugger library's place beside the program; its
// uninstall ends a session without waiting, frees the controller and takes
// the services out.
foundation::TStartupStep DebuggerStep(debug::TDebugServices &services);
// The local application host on loopback (its port switches among args);
// the debugger step's uninstall stops it.
void StartLocalHost(const std::vector<std::string> &args);
// The local host's HTTP port as a page address carries it (":8119"); empty
// for port 80 or while no host runs.
std::string LocalHostPortText();
// The controller follows the open project: its breakpoints are read from
// the project's settings when it opens, and cleared when it closes.
void DebuggerProjectOpened(project::TBRProject &project);
void DebuggerProjectClosed(project::TBRProject &project);

} // namespace bravel::app
