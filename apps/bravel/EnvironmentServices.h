// The program's answers to what the project model asks of the environment:
// the project services of the running environment with the shell's robot
// events, document tabs and command modules; the project upgrader's
// request to the compiler; the project theme's installed themes; and the
// source texts new items start with.
#pragma once

#include "apps/bravel/StartupSteps.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "project/ProjectManager.h"
#include "project/gui/GuiProjectServices.h"

namespace bravel::project {
class TDesignTheme;
}

namespace bravel::app {

// The environment's project services. Main thread.
class TEnvironmentProjectServices : public project::gui::TGuiProjectServices {
public:
  // Robot events go to the robots (broadcasting on and off included).
  void SendRobotEvent(int kind, project::TBRProject *project) override;
  // Item names may not be reserved words of the code model's languages.
  bool IsReservedWord(const std::string &name, int language, std::string &message) override;
  // Lines go to the Output panel (through the database layer's services).
  void WriteOutput(const std::string &text) override;
  // The action group of the item's kind becomes the active one.
  void ActivateRibbonGroup(const std::string &group) override;
  // The item's editor window becomes the document panel's current form.
  void ShowItemEditor(project::TBRProjectItem &item) override;
  // The items of the main window's tabs, in tab order (each once), and
  // the item of the current tab; without a main window, the plain list.
  std::vector<project::TBRProjectItem *> Documents() override;
  project::TBRProjectItem *ActiveDocument() override;
  // A project is not opened while a debug session runs; the debugger
  // follows the project that opens and closes.
  bool IsDebugging() override;
  // The local application host's port, as page addresses carry it.
  std::string LocalHostPortText() override;
  // The shell's recent-files lists.
  void AddRecent(const std::string &name, int kind, bool mustExist, const TRecentPlace &place) override;
  bool TakeRecent(const std::string &name, TRecentPlace &place) override;
  void ProjectOpened(project::TBRProject &project) override;
  void ProjectClosed(project::TBRProject &project) override;
};

// The upgrader of the running environment: after an update, the compiler
// loads and binds the project's application object sides.
class TEnvironmentProjectUpgrader : public project::TProjectUpgrader {
public:
  void RequestLoadAndBind(project::TBRProject &project) override;
  void RequestFirstLoadAndBind(project::TBRProject &project, const std::vector<TReference> &references) override;
};

// The project theme's view of the installed themes (the theme manager's
// files, read once per name and kept).
class TInstalledThemes {
public:
  TInstalledThemes();
  ~TInstalledThemes();
  const project::TDesignTheme *Find(const std::string &name);

private:
  std::map<std::string, std::unique_ptr<project::TDesignTheme>> FThemes;
};

// The first text of a new item's source: (language 0-3, item kind, side);
// "%1" and "%2" stand for the item's name. Empty for kinds without one.
std::string NewItemSourceTemplate(int language, int kind, int side);
// Registers NewItemSourceTemplate as the project's source templates (the
// window's start-up and the command-line build).
TStartupStep SourceTemplatesStep();

// Installs the above (start-up) and removes them
// (shut-down). Main thread.
TStartupStep EnvironmentServicesStep();

} // namespace bravel::app
