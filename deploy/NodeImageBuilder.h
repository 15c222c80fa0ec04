// The node image of a project: one zip archive ("<project>_<version>
// .BRImage" beside the project file) holding a copy of the project folder
// without its work folders and stores, a backup of the application
// database and the info file "_BRImage.Info".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "deploy/DeploymentData.h"

namespace bravel::deploy {

// Made for one project and one build; any thread, one at a time.
class TNodeImageBuilder {
public:
  // adminPassword: the database administrator's password (from the secret
  // store), for the backup.
  TNodeImageBuilder(TDeploymentProject &project, TDeploymentSettings settings, std::string adminPassword);
  ~TNodeImageBuilder();
  TNodeImageBuilder(const TNodeImageBuilder &) = delete;
  TNodeImageBuilder &operator=(const TNodeImageBuilder &) = delete;

  // Backs the database up, copies the project folder, writes the info file
  // and the archive, then removes older images; the work folder goes at the
  // end in every case. Every failure raises.
  void Build();

  std::string DatabaseFile() const;
  std::string DatabaseBackup() const { return FWorkFolder + "/" + FName + "._gbak"; }
  std::string ImageFile() const;
  std::string InfoFile() const { return FWorkFolder + "/_BRImage.Info"; }
  const std::string &WorkFolder() const { return FWorkFolder; }
  // Names left out of the copy at every level (compared ignoring case).
  std::vector<std::string> Exclusions() const;

private:
  void CopyFolder(const std::string &source, const std::string &target, const std::vector<std::string> &exclusions);
  void ZipWorkFolder(const std::string &archive);
  std::vector<std::string> OlderImages() const;

  TDeploymentProject &FProject;
  TDeploymentSettings FSettings;
  std::string FAdminPassword;
  std::string FName;
  std::string FProjectFolder;
  std::string FImageID;
  std::string FWorkFolder;
};

// What a build runs after a successful platform build of a project that
// asks for a node image: reports "Generating Node Image File..." and builds
// the image with the environment's deployment settings and the database
// administrator's password from the secret store. Raises the builder's
// failures.
void GenerateNodeImage(TDeploymentProject &project, const std::function<void(const std::string &status)> &reportStatus);

} // namespace bravel::deploy
