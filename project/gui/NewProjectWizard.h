// The new project wizard: a template or a blank project, the project file's
// name, a folder of its own, the character set (blank projects only), the
// target platform and the application's kinds; Finish creates and opens the
// project.
#pragma once

#include <string>
#include <vector>

#include "project/gui/WizardForm.h"

namespace bravel::project::gui {

// The wizard's answers. Mode 2: every page is shown.
class TNewProjectData : public TWizardData {
public:
  TNewProjectData();
  int ProjectKind = 1;
  std::string FileName;
  int Language = 0;
  bool CreateFolder = true;
  // This platform's target and a stand-alone program with both sides: a
  // new project builds and runs here unless the user picks otherwise.
  std::string TargetPlatform = "Linux";
  std::string PlatformCompiler = "FPC";
  std::string TargetProcessor = "x86";
  int VappType = 0;
  int VappKind = 0;
  std::string Template = "Default";
  std::string Charset = "utf-8";
};

// One row of the target platform page.
struct TCompilerTarget {
  const char *DisplayName;
  const char *Platform;
  const char *Compiler;
  const char *Processor;
};
const std::vector<TCompilerTarget> &CompilerTargets();
// The entries of the platform page's kind choices, by value: the server
// program's kind (VappType: 0 stand-alone, 1 plug-in of the environment's
// host, 2 IIS plug-in, 3 Apache plug-in) and the application's sides
// (VappKind: 0 both, 1 server only, 2 browser only).
const std::vector<std::string> &BinaryKindNames();
const std::vector<std::string> &ApplicationKindNames();
// The character sets the character-set page offers, in order.
const std::vector<std::string> &NewProjectCharsets();
// The first entry of the template list, the blank project.
inline constexpr const char BlankProjectEntry[] = "[Blank New Project]";

class TNewProjectWizard : public TWizard {
public:
  TNewProjectWizard();
  ~TNewProjectWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewProjectData &ProjectData() { return FData; }

private:
  TNewProjectData FData;
};

// Runs the wizard once; true when it was finished.
bool RunNewProjectWizard();

} // namespace bravel::project::gui
