// The new project wizard: a template or a blank project, the project file's
// name, a folder of its own, the character set (blank projects only) and
// the target platform; Finish creates and opens the project.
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
  std::string TargetPlatform = "WIN32";
  std::string PlatformCompiler = "FPC";
  std::string TargetProcessor = "x86";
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
