// The project a compilation runs for, as the driver sees it, and the
// service that reaches the program's projects. The driver knows no project
// model: the project implements TBuildProject, and the program registers
// the TBuildProjects service (the project side of the driver,
// project/compilation).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/catalog/VappType.h"

namespace bravel::compiler::build {

struct TBuildTarget;

// The project's build settings as a run records them at its start, and as
// the last-configuration file keeps them.
struct TBuildConfiguration {
  std::string TargetPlatform, PlatformCompiler, TargetProcessor, Framework, Search;
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  bool PackageResources = true;
};

// Main thread, unless said otherwise.
class TBuildProject {
public:
  virtual ~TBuildProject() = default;
  // The project file, and the folder a build writes to (made when missing).
  // Any thread.
  virtual std::string BuildProjectFile() const = 0;
  virtual std::string BuildOutputFolder() const = 0;
  // The settings a build uses now. Any thread.
  virtual TBuildConfiguration CurrentBuildConfiguration() const = 0;
  // Whether a build runs the platform build (a server side) and makes a
  // package (a package project). Any thread.
  virtual bool BuildsServerSide() const = 0;
  virtual bool BuildsPackage() const = 0;
  // After a good platform build: the build number counts up when the
  // project asks for it.
  virtual void CountGoodBuild() = 0;
  // Writes the package file of a package project; raises what stops it.
  virtual void WritePackageFile() = 0;
};

// The program's projects as the driver reaches them. Registered in the
// service registry by the program's start-up; without it the driver knows
// no open project and a request builds nothing.
class TBuildProjects {
public:
  virtual ~TBuildProjects() = default;
  // The project open in the environment (nullptr: none).
  virtual TBuildProject *OpenProject() const = 0;
  // What a build of the project builds (nullptr: nothing, a project without
  // programmes).
  virtual std::shared_ptr<TBuildTarget> TargetOf(TBuildProject &project) = 0;
  // The main units of the chosen sides (and their "Vapp" unit) are out of
  // date. Any thread.
  virtual void InvalidateProgrammes(TBuildProject &project, bool browser, bool server, bool vappUnit) = 0;
};

// While one lives on a thread, the sources that thread reads through the
// project's programmes are read for a digest, not to be loaded: the unit in
// the map is still the one loaded before, so the changes recorded of it
// stay.
class TSourceDigestScope {
public:
  TSourceDigestScope();
  ~TSourceDigestScope();
  TSourceDigestScope(const TSourceDigestScope &) = delete;
  TSourceDigestScope &operator=(const TSourceDigestScope &) = delete;
  static bool Active();

private:
  bool FOuter;
};

// The registered service, or nullptr.
TBuildProjects *BuildProjects();

} // namespace bravel::compiler::build
