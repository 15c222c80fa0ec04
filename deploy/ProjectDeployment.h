// The environment's open project as the deployment sees it.
#pragma once

#include "deploy/DeploymentData.h"

namespace bravel::project {
class TBRProject;
}

namespace bravel::deploy {

// Wraps the open project; the pipeline thread saves it through the main
// thread. The project outlives this object.
class TProjectDeployment : public TDeploymentProject {
public:
  explicit TProjectDeployment(project::TBRProject &project) : FProject(project) {}

  std::string FileName() const override;
  project::TProjectOptions &Options() override;
  bool Save() override;
  int ItemCount() const override;
  void AppDatabaseLogin(std::string &userName, std::string &password) override;
  void DisconnectAppDatabase() override;
  void ReconnectAppDatabase() override;

private:
  project::TBRProject &FProject;
};

} // namespace bravel::deploy
