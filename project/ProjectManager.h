// The least project manager: the open application project and the
// miscellaneous-files project, made on demand.
#pragma once

#include <memory>
#include <string>

namespace bravel::project {

class TBRProject;
class TBRMiscProject;

class TProjectManager {
public:
  TProjectManager();
  ~TProjectManager();
  TProjectManager(const TProjectManager &) = delete;
  TProjectManager &operator=(const TProjectManager &) = delete;

  // The open application project (not owned here), nullptr when none.
  TBRProject *Project = nullptr;
  // nullptr until GetMiscProject made it.
  TBRMiscProject *MiscProject() const { return FMiscProject ? FMiscProject.get() : FMaking; }
  TBRMiscProject &GetMiscProject();
  // Called by the miscellaneous-files project while it is made.
  void RegisterMiscProject(TBRMiscProject *project);

  // Extension ".bvs" or ".bvp", ignoring case.
  static bool IsProjectFileName(const std::string &fileName);

private:
  std::unique_ptr<TBRMiscProject> FMiscProject;
  TBRMiscProject *FMaking = nullptr;
};

// The manager of the running environment; nullptr when there is none.
TProjectManager *ProjectManager();
// Main thread; the manager stays the caller's.
void SetProjectManager(TProjectManager *manager);

} // namespace bravel::project
