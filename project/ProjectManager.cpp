// The least project manager.
#include "project/ProjectManager.h"

#include "foundation/BRUtils.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "project/MiscProject.h"

namespace bravel::project {

namespace {
TProjectManager *Current = nullptr;

std::string Extension(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  return fileName.substr(dot);
}
} // namespace

TProjectManager::TProjectManager() = default;
TProjectManager::~TProjectManager() = default;

TBRMiscProject &TProjectManager::GetMiscProject() {
  if (!FMiscProject) {
    try {
      auto made = std::make_unique<TBRMiscProject>(*this);
      FMiscProject = std::move(made);
    } catch (...) {
      FMaking = nullptr;
      throw;
    }
    FMaking = nullptr;
  }
  return *FMiscProject;
}

void TProjectManager::RegisterMiscProject(TBRMiscProject *project) { FMaking = project; }

bool TProjectManager::IsProjectFileName(const std::string &fileName) {
  std::string extension = Extension(fileName);
  return rtl::SameText(extension, ".bvs") || rtl::SameText(extension, ".bvp");
}

TProjectManager *ProjectManager() { return Current; }
void SetProjectManager(TProjectManager *manager) { Current = manager; }

} // namespace bravel::project
