// The project as the compilation driver builds it.
#include "project/Packages.h"
#include "project/Project.h"

namespace bravel::project {

// Answers the compilation driver's questions from the project's options and files, and carries out
// its two requests, counting a good build and writing the package file, through the project's own
// methods.
std::string TBRProject::BuildProjectFile() const { return FileName; }

std::string TBRProject::BuildOutputFolder() const { return GetBuildFolder(true); }

// The configuration is filled afresh at each call, so options changed between two calls show in
// the second.
compiler::build::TBuildConfiguration TBRProject::CurrentBuildConfiguration() const {
  compiler::build::TBuildConfiguration configuration;
  configuration.TargetPlatform = TargetPlatform;
  configuration.PlatformCompiler = PlatformCompiler;
  configuration.TargetProcessor = TargetProcessor;
  configuration.Framework = QKLRoot;
  configuration.Search = Search;
  configuration.VappType = runtime::VappTypeOf(VappType);
  configuration.PackageResources = PackageResources;
  return configuration;
}

bool TBRProject::BuildsServerSide() const { return HasServerSide(); }

bool TBRProject::BuildsPackage() const { return IsPackageProject(); }

// Without AutoIncVersionInfo the build number stays as it is.
void TBRProject::CountGoodBuild() {
  if (AutoIncVersionInfo)
    IncrementBuildNumber();
}

void TBRProject::WritePackageFile() { Packages().CreatePackageFile(); }

} // namespace bravel::project
