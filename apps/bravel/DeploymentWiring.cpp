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
  // Keeps a reference to the name, not a copy, so the string passed in must outlive this object.
  explicit TDeploymentBuild(const std::string &fileName) : FFileName(fileName) {}
  void Execute() override {
    project::TProjectManager *manager = project::ProjectManager();
    // The open project can have been closed or replaced by the time the main thread gets here. The
    // file names are compared exactly, and on a mismatch nothing is compiled and Built stays
    // false, which the pipeline sees as a failed build.
    if (!manager || !manager->Project || manager->Project->FileName != FFileName)
      return;
    Built = compiler::build::GetCompiler().Compile(manager->Project, nullptr, false, compiler::build::twBuild);
  }
  bool Built = false;

private:
  const std::string &FFileName;
};

// Reports the compilation stage, then blocks the calling thread until the main thread has run the
// build. Cancelling does not interrupt a compile already running; it is looked at only before and
// after.
bool BuildForDeployment(deploy::TDeploymentProject &project, const deploy::TStatusReport &report,
                        const std::atomic<bool> &cancelled) {
  if (cancelled)
    return false;
  report("Compilation", "");
  // A named local because TDeploymentBuild refers to it while the main thread works; a temporary
  // would be gone by then.
  const std::string fileName = project.FileName();
  TDeploymentBuild build(fileName);
  foundation::RunInMainThread(build);
  // A build that succeeded still counts as false when the user cancelled during it, so the
  // pipeline does not go on with its result.
  return build.Built && !cancelled;
}

// Carries the key state back from the main thread, where Qt's GUI calls belong; Held is read after
// RunInMainThread returns.
class TControlKeyQuery : public foundation::TMainThreadAction {
public:
  void Execute() override { Held = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
  bool Held = false;
};

// The pipeline builds with the environment's own compiler and reads the
// keyboard on the main thread.
class TEnvironmentDeploymentHost final : public deploy::TDeploymentHost {
public:
  bool Compile(deploy::TDeploymentProject &project, const deploy::TStatusReport &report,
               const std::atomic<bool> &cancelled) override {
    return BuildForDeployment(project, report, cancelled);
  }
  bool ControlKeyHeld() override {
    TControlKeyQuery query;
    foundation::RunInMainThread(query);
    return query.Held;
  }
};

TEnvironmentDeploymentHost GDeploymentHost;

// A downloaded server log opens in an editor tab of the main window.
class TEditorTabLogViewer final : public deploy::gui::TLogViewer {
public:
  void OpenLog(const std::string &fileName) override {
    // Without a main window, or with one of another class, the cast gives null and the log is not
    // opened.
    if (auto *form = dynamic_cast<shell::TMainForm *>(foundation::gui::MainForm()))
      form->DropFiles({fileName});
  }
};

TEditorTabLogViewer GLogViewer;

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

// The deployment's own services go in first, then the SOAP hook, and the deploy command comes
// last, so that by the time a user can start a deployment the host and the log viewer it relies on
// are registered.
static void InstallDeploymentWiring() {
  deploy::DeploymentServicesStep().Install();
  // The hosting services are reached over the program's own https client,
  // which trusts the certificates the deployment settings name; other SOAP
  // calls go on as before.
  foundation::SetSoapHttpRequestHook(
      [other = foundation::SoapHttpRequestHook()](const std::string &url, const std::string &action,
                                                   const std::string &request, uint8_t tlsOption,
                                                   std::string &statusText, std::string &response) {
        // A non-null file name selects the deployment transport. It is made anew for each request,
        // so the certificate file set on it never carries over to another call. With null the
        // request goes to the hook that stood before, captured when this one was installed.
        if (const std::string *caFile = deploy::DeploymentThreadCAFile()) {
          foundation::TSoapHttpTransport transport;
          transport.CAFile = *caFile;
          return transport(url, action, request, tlsOption, statusText, response);
        }
        // No hook stood before this one: the caller gets -1 and a status text, as calling an empty
        // std::function would throw.
        if (!other) {
          statusText = "no transport";
          return -1;
        }
        return other(url, action, request, tlsOption, statusText, response);
      });
  foundation::RegisterService<deploy::TDeploymentHost>(&GDeploymentHost);
  foundation::RegisterService<deploy::gui::TLogViewer>(&GLogViewer);
  foundation::RegisterService<shell::TDeployCommand>(&GDeployCommand);
}

// The command goes first so that no new deployment starts. The threads are waited for before the
// host is unregistered, because a pipeline still running may ask it for a build or the Ctrl key.
static void UninstallDeploymentWiring() {
  foundation::UnregisterService<shell::TDeployCommand>(&GDeployCommand);
  foundation::UnregisterService<deploy::gui::TLogViewer>(&GLogViewer);
  deploy::WaitForDeploymentThreads();
  foundation::UnregisterService<deploy::TDeploymentHost>(&GDeploymentHost);
  deploy::DeploymentServicesStep().Uninstall();
}

void GenerateNodeImageAfterBuild(project::TBRProject &opened) {
  if (!opened.GenerateBravelSpaceImage)
    return;
  deploy::TProjectDeployment project(opened);
  try {
    deploy::GenerateNodeImage(project, [](const std::string &status) {
      // The window is looked up for each status, and a status that finds none is dropped.
      if (shell::TMainForm *form = shell::TMainForm::Instance())
        form->WriteOutput(status);
    });
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
  }
}

// The uninstall stands in the fourth place with the third left empty, unlike the debugger's and
// the design controls' steps, which use the third.
TStartupStep DeploymentStep() { return {"Deployment", InstallDeploymentWiring, {}, UninstallDeploymentWiring}; }

} // namespace bravel::app
