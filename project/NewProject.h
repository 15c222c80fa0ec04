// Making a new project: from a template or blank, opened and handed to the
// compiler for a first load-and-bind run.
#pragma once

#include <string>

namespace bravel::project {

class TBRProject;
class TTemplateManager;

// What a new project is made from. ProjectKind: 1 application, 2 package;
// Language: 0 Pascal, 1 Basic, 2 C#, 3 Java; an empty Template is a blank
// project. The target and the application's kinds hold for a template's
// project too. The defaults build and run on this platform: a Linux
// program that is its own web server (VappType 0, stand-alone) with both
// sides (VappKind 0).
struct TNewProjectChoices {
  int ProjectKind = 1;
  std::string FileName;
  int Language = 1;
  bool CreateFolder = true;
  std::string TargetPlatform = "Linux";
  std::string PlatformCompiler = "FPC";
  std::string TargetProcessor = "x86";
  int VappType = 0;
  int VappKind = 0;
  std::string Template;
  std::string Charset = "utf-8";
  bool KeepSamples = false;
};

// Makes, opens and answers the new project (the project manager's from then
// on), or nullptr when the user refused to close the open project. Every
// check (a missing template or dialect, a project folder that cannot be
// made) comes before the open project is closed; failures raise with their
// text. templates: the manager's templates (the environment's by default).
TBRProject *CreateNewProject(const TNewProjectChoices &choices, TTemplateManager *templates = nullptr);

} // namespace bravel::project
