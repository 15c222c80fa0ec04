// The deployment's hooks in the running environment.
#include "apps/bravel/DeploymentWiring.h"

#include <QGuiApplication>

#include "compiler/build/Compiler.h"
#include "deploy/DeploymentThread.h"
#include "deploy/NodeImageBuilder.h"
#include "deploy/ProjectDeployment.h"
#include "deploy/gui/DeploymentWizard.h"
#include "foundation/MainThread.h"
#include "foundation/SoapHttpClient.h"
#include "foundation/SoapHttpTransport.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/CommonCommands.h"
#include "shell/MainForm.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::app {

namespace {

// The open project's full build, run on the main thread for the pipeline
// thread, which waits for it.
class TDeploymentBuild : public foundation::TMainThreadAction {
public:
  explicit TDeploymentBuild(const std::string &fileName) : FFileName(fileName) {}
  void Execute() override {
    project::TProjectManager *manager = project::ProjectManager();
    if (!manager || !manager->Project || manager->Project->FileName != FFileName)
      return;
    Built = compiler::build::GetCompiler().Compile(manager->Project, nullptr, false, compiler::build::twBuild);
  }
  bool Built = false;

private:
  const std::string &FFileName;
};

bool BuildForDeployment(deploy::TDeploymentProject &project, const deploy::TStatusReport &report,
                        const std::atomic<bool> &cancelled) {
  if (cancelled)
    return false;
  report("Compilation", "");
  const std::string fileName = project.FileName();
  TDeploymentBuild build(fileName);
  foundation::RunInMainThread(build);
  return build.Built && !cancelled;
}

class TControlKeyQuery : public foundation::TMainThreadAction {
public:
  void Execute() override { Held = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
  bool Held = false;
};

} // namespace

namespace {

// Deploy runs the deployment wizard on the project.
class TWizardDeployCommand final : public shell::TDeployCommand {
public:
  void Deploy(project::TBRProject &opened) override {
    deploy::TProjectDeployment project(opened);
    deploy::gui::RunDeploymentWizard(project);
  }
};

TWizardDeployCommand GDeployCommand;

} // namespace

static void InstallDeploymentWiring() {
  deploy::InstallDeploymentServices();
  // The hosting services are reached over the program's own https client,
  // which trusts the certificates the deployment settings name; other SOAP
  // calls go on as before.
  foundation::SetSoapHttpRequestHook(
      [other = foundation::SoapHttpRequestHook()](const std::string &url, const std::string &action,
                                                   const std::string &request, uint8_t tlsOption,
                                                   std::string &statusText, std::string &response) {
        if (const std::string *caFile = deploy::DeploymentThreadCAFile()) {
          foundation::TSoapHttpTransport transport;
          transport.CAFile = *caFile;
          return transport(url, action, request, tlsOption, statusText, response);
        }
        if (!other) {
          statusText = "no transport";
          return -1;
        }
        return other(url, action, request, tlsOption, statusText, response);
      });
  deploy::SetDeploymentCompiler(BuildForDeployment);
  deploy::SetControlKeyQuery([] {
    TControlKeyQuery query;
    foundation::RunInMainThread(query);
    return query.Held;
  });
  // A downloaded server log opens in an editor tab of the main window.
  deploy::gui::SetLogViewer([](const std::string &fileName) {
    if (auto *form = dynamic_cast<shell::TMainForm *>(foundation::gui::MainForm()))
      form->DropFiles({fileName});
  });
  foundation::RegisterService<shell::TDeployCommand>(&GDeployCommand);
}

static void UninstallDeploymentWiring() {
  foundation::UnregisterService<shell::TDeployCommand>(&GDeployCommand);
  deploy::gui::SetLogViewer({});
  deploy::WaitForDeploymentThreads();
  deploy::SetControlKeyQuery({});
  deploy::SetDeploymentCompiler({});
  deploy::RemoveDeploymentServices();
}

void GenerateNodeImageAfterBuild(project::TBRProject &opened) {
  if (!opened.GenerateBravelSpaceImage)
    return;
  deploy::TProjectDeployment project(opened);
  try {
    deploy::GenerateNodeImage(project, [](const std::string &status) {
      if (shell::TMainForm *form = shell::TMainForm::Instance())
        form->WriteOutput(status);
    });
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
  }
}

TStartupStep DeploymentStep() { return {"Deployment", InstallDeploymentWiring, {}, UninstallDeploymentWiring}; }

} // namespace bravel::app
