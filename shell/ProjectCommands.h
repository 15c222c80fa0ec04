// The commands of the common actions that work on projects and documents:
// open, new project, save, save all, the project's MIME table.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace bravel::database {
class TDatabase;
}

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
class TProjectConverter;
} // namespace bravel::project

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

// What the program's compiler does for the shell's commands; the program
// registers it (foundation/ServiceRegistry.h). Without one the commands do
// nothing, Abort stays disabled, a change of language in Save Project As is
// refused with the save-as' own message and the databases the layer opens
// keep no shared table definitions. Main thread.
class TCompilerCommands {
public:
  virtual ~TCompilerCommands() = default;
  // Compile and Build (full) on the open project.
  virtual void Build(bool full) = 0;
  // Run (ProjectCommands: RunProjectCommand) and Preview of one form or
  // report: a build when needed, then the debug session.
  virtual void Run(project::TBRProject &project) = 0;
  virtual void Preview(project::TBRProject &project, project::TBRProjectItem &item) = 0;
  // "Clear Compiler Cache": the open project's cache cleared in a
  // foreground run.
  virtual void ClearCache() = 0;
  // "Abort": the background compilation stopped, possible while a run with
  // load and bind goes on.
  virtual void Stop() = 0;
  virtual bool CanStop() = 0;
  // Converts item code between languages for a project save-as; nullptr
  // when there is nothing to convert with.
  virtual std::unique_ptr<project::TProjectConverter> MakeProjectConverter() = 0;
  // The compiler's table-definition cache of a database the layer opens,
  // removed again as it closes.
  virtual void RegisterDatabaseCache(database::TDatabase &database) = 0;
  virtual void RemoveDatabaseCache(database::TDatabase &database) = 0;
};
// The registered commands; nullptr without.
TCompilerCommands *CompilerCommands();

// The Compile and Build commands (full: Build) on the open project.
void RunBuildCommand(bool full);
void ClearCompilerCacheCommand();
void StopCompilerCommand();
bool CanStopCompiler();

} // namespace bravel::shell
