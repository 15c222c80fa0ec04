/*
 * Turns a resource name into a file for the whole environment through one global hook. The
 * start-up step puts a plain function into the hook, and each call gathers the open project's
 * folders, its package names, two finders and the built-in images into a lookup for the code
 * generator's FindResourceFile. Only the built-in images are kept between calls, so a project
 * change needs no notice here.
 */
#include "apps/bravel/ResourceResolver.h"

#include <memory>

#include "compiler/codegen/ResourceGenerator.h"
#include "controls/ControlAdapters.h"
#include "controls/CustomControls.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

namespace bravel::app {

namespace {

namespace codegen = compiler::codegen;

// The built-in images, registered on first use; a missing one is left out
// silently here (the build reports it).
const codegen::TMiscellaneousResources &Miscellaneous() {
  // Built once, at the first lookup, and kept until the program ends; lookup.Miscellaneous points
  // to it.
  static const std::unique_ptr<codegen::TMiscellaneousResources> images =
      std::make_unique<codegen::TMiscellaneousResources>(foundation::InstallFolder(), [](const std::string &) {});
  return *images;
}

std::string Resolve(const std::string &name) { return ResolveProjectResource(name); }

} // namespace

static void InstallResourceResolver() { foundation::hooks::ResolveProjectFileName = Resolve; }

static void UninstallResourceResolver() {
  // Clears the hook only while it still holds this resolver, so one that another part has put
  // there since stays in place.
  if (foundation::hooks::ResolveProjectFileName == Resolve)
    foundation::hooks::ResolveProjectFileName = nullptr;
}

std::string ResolveProjectResource(const std::string &name) {
  codegen::TResourceLookup lookup;
  const project::TProjectManager *manager = project::ProjectManager();
  // With no project open, the folders and packages stay empty, and the finders and built-in images
  // still take part in the lookup.
  if (const project::TBRProject *project = manager ? manager->GetProject() : nullptr) {
    lookup.ResourceFolder = project->GetResourceFolder(true);
    lookup.ThemeFolder = project->GetThemeFolder(true);
    const project::TPackages &packages = project->Packages();
    for (int i = 0; i < packages.Count(); ++i)
      lookup.Packages.push_back(packages.GetPackage(i)->GetQualifiedName());
  }
  // The adapters' finder goes into the list ahead of the custom controls' finder. Both make a
  // string of their own from the view before they call a manager.
  lookup.Finders.push_back(
      [](std::string_view file) { return controls::ControlAdapterManager().FindAdapterResource(std::string(file)); });
  lookup.Finders.push_back(
      [](std::string_view file) { return controls::CustomControlsManager().FindResourceFile(std::string(file)); });
  lookup.Miscellaneous = &Miscellaneous();
  return codegen::FindResourceFile(lookup, name);
}

TStartupStep ResourceResolverStep() { return {"ResourceResolver", InstallResourceResolver, UninstallResourceResolver, {}}; }

} // namespace bravel::app
