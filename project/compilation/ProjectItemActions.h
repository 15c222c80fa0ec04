// The compiler's main-thread actions that read the project's items.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/build/CompilerActions.h"

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
class TBRProjectItemInfo;
} // namespace bravel::project

namespace bravel::compiler::build {

// The project model's project behind the driver's (nullptr: none, or not
// one of the model's).
project::TBRProject *ProjectOf(TBuildProject *project);

// Fills the list with a reference of the kind byte for every project item
// whose kind is in the mask (bit k for item kind k, the project itself
// included when its kind's bit is set).
class TGetSourceReferences : public TMainThreadCompilerAction {
public:
  model::TSourceReferenceList *List = nullptr;
  uint8_t Kind = model::TargetServer;
  uint32_t ItemKinds = 0;

protected:
  void DoExecute() override;
};

class TGetProjectItem : public TMainThreadCodeClassAction {
public:
  using TMainThreadCodeClassAction::TMainThreadCodeClassAction;
  std::string Name;
  project::TBRProjectItem *Item = nullptr;

protected:
  void DoExecute() override;
};

class TGetProjectItemInfo : public TCompilerForegroundAction {
public:
  uint8_t Kind = 0;
  std::string Name;
  project::TBRProjectItemInfo *Info = nullptr;
  bool Found = false;

protected:
  void DoExecute() override;
};

// Main thread only: raises "This function can only be used from the main
// thread" elsewhere.
project::TBRProjectItem *GetProjectItem(uint8_t kind, const std::string &name);
bool GetProjectItemInfo(uint8_t kind, const std::string &name, project::TBRProjectItemInfo &info);

} // namespace bravel::compiler::build
