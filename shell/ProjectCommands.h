// The commands of the common actions that work on projects and documents:
// open, new project, save, save all, the project's MIME table.
#pragma once

#include <functional>
#include <string>

namespace bravel::shell {

// Opens a project or files: the name given, else those chosen in the open
// dialog.
void OpenProjectCommand(const std::string &fileName);
// Creates an empty folder project, at the name given or one chosen in the
// save dialog (the first free default name offered), and opens it. The
// open project closes first (its questions may refuse).
void NewProjectCommand(const std::string &fileName);
// Saves the current document tab's document.
void SaveCurrentDocument();
// Saves every modified item and document.
void SaveAllDocuments();
// Edits the open project's MIME table in its dialog; a confirmed table is
// written into the project's record at once.
void EditMIMETypesCommand();
// Edits the open project's target platform and kinds in their dialog; a
// confirmed change is written into the project's record at once.
void EditProjectKindsCommand();
// Imports the web service of a WSDL document (a file or an http/https
// address; asked for when empty) into a new module of the open project,
// named moduleName (the service's name when empty); the document's problems
// are shown.
void ImportWebServiceCommand(const std::string &location, const std::string &moduleName);
// Whether a project is open (not just loose files).
bool ProjectIsOpen();
// Shows the open project's resource folder (the published folder of a
// project without a server side) in the user's file manager, making it
// first when the project has none yet.
void OpenProjectResourcesCommand();
// The caption of that command for the open project: "Project Resources"
// for a project with both sides (and without a project), else "Published
// Folder".
std::string ProjectResourcesCaption();

// The Compile and Build commands (full: Build) on the open project; the
// program installs what runs them (nullptr: they do nothing).
using TBuildCommand = std::function<void(bool full)>;
void SetBuildCommand(TBuildCommand command);
void RunBuildCommand(bool full);

// What the program's compiler does for "Clear Compiler Cache" (the open
// project's cache cleared in a foreground run) and "Abort" (the background
// compilation stopped, possible while a run with load and bind goes on).
// Missing members do nothing and Abort stays disabled.
struct TCompilerControl {
  std::function<void()> ClearCache;
  std::function<void()> Stop;
  std::function<bool()> CanStop;
};
void SetCompilerControl(TCompilerControl control);
void ClearCompilerCacheCommand();
void StopCompilerCommand();
bool CanStopCompiler();

} // namespace bravel::shell
