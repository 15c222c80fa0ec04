// What the common command module's editing, Close All and location
// commands do.
#pragma once

#include <functional>

namespace bravel::project {
class TBRProject;
}

namespace bravel::shell {

// The focused edit (a line edit, a text edit or an editable combo box):
// cut, copy, paste, clear the selection, select all.
enum class TFocusedEditCommand { Cut, Copy, Paste, Delete, SelectAll };
void RunFocusedEditCommand(TFocusedEditCommand command);
// Cut, Copy and Delete need a selection, Paste text on the clipboard,
// Select All only the edit.
bool CanRunFocusedEditCommand(TFocusedEditCommand command);

// Every tab but the project's own is asked whether it may close (one
// refusal stops everything), then all of them close, the last first.
void CloseAllDocuments();
// More than one tab is open.
bool CanCloseAllDocuments();

// Back (or forward) through the open project's code location history;
// an empty list says "Location Stack Empty".
void GoToLastLocation(bool back);
bool HasLastLocation(bool back);

// The open project's default page before a run: passes when its default
// page form is found or it has neither pages nor forms; otherwise asks
// whether to set it now. The application options page is not there yet,
// so a Yes says so and stops too.
bool CheckDefaultPage(project::TBRProject &project);
// Runs the open project: the default page check, then the compiler's
// commands (ProjectCommands.h: build when needed, then the debug session).
void RunProjectCommand();
// Deploy on a project: the deployment wizard, which the program registers
// (foundation/ServiceRegistry.h). Main thread.
class TDeployCommand {
public:
  virtual ~TDeployCommand() = default;
  virtual void Deploy(project::TBRProject &project) = 0;
};
// Deploys the open project through the registered command; nothing without
// one.
void DeployProjectCommand();

} // namespace bravel::shell
