// The open project behind the deployment.
#include "deploy/ProjectDeployment.h"

#include "database/DBAddress.h"
#include "database/Database.h"
#include "foundation/MainThread.h"
#include "project/Project.h"

namespace bravel::deploy {

namespace {

// Adapts the open project to what the deployment needs, mostly by forwarding calls to it. Saving
// is the exception: it is wrapped in an action that the main thread executes, with the result
// carried back in the action. The database calls allow for a project without an application
// database.
class TSaveProject : public foundation::TMainThreadAction {
public:
  explicit TSaveProject(project::TBRProject &project) : FProject(project) {}
  void Execute() override { Saved = FProject.Save(); }
  bool Saved = false;

private:
  project::TBRProject &FProject;
};

} // namespace

std::string TProjectDeployment::FileName() const { return FProject.FileName; }
project::TProjectOptions &TProjectDeployment::Options() { return FProject; }

// The action lives on this stack frame and is read right after the call, so RunInMainThread must
// not return before Execute has run.
bool TProjectDeployment::Save() {
  TSaveProject save(FProject);
  foundation::RunInMainThread(save);
  return save.Saved;
}

int TProjectDeployment::ItemCount() const { return FProject.ItemCount(); }

void TProjectDeployment::AppDatabaseLogin(std::string &userName, std::string &password) {
  if (database::TDatabase *database = FProject.AppDatabase()) {
    userName = database->Address().UserID;
    password = database->Address().Password;
    return;
  }
  // Without an application database the default login is given.
  const database::TDefaultLogin login = database::DefaultLogin();
  userName = login.UserID;
  password = login.Password;
}

void TProjectDeployment::DisconnectAppDatabase() {
  if (database::TDatabase *database = FProject.AppDatabase())
    database->Disconnect(false);
}

void TProjectDeployment::ReconnectAppDatabase() {
  if (database::TDatabase *database = FProject.AppDatabase())
    database->Connect(false);
}

} // namespace bravel::deploy
