// deploy run PROJECT [options]   deploys the project to a node
// deploy image PROJECT [options] builds the project's node image
//
// Opens the project in a process of its own, as the environment does, and
// runs the deployment pipeline or the node image builder on it. Passwords
// never come from the command line: the hosting password from a file
// (--password-file) or the stored hosting credentials, the database
// administrator's from the secret store.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "database/DBFireBird_IBO.h"
#include "foundation/ServiceRegistry.h"
#include "database/FileSystemStorage.h"
#include "deploy/DeploymentThread.h"
#include "deploy/NodeImageBuilder.h"
#include "deploy/ProjectDeployment.h"
#include "foundation/Credentials.h"
#include "foundation/FileUtils.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "foundation/SoapHttpClient.h"
#include "foundation/SoapHttpTransport.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "themes/effects/ImageEffect.h"

using namespace bravel;

namespace {

constexpr char Usage[] =
    "usage: deploy run PROJECT [--update] [--account URL] [--user NAME] [--password-file FILE]\n"
    "                          [--direct] [--agent-domain NAME] [--app-domain NAME] [--node ID]\n"
    "                          [--mode MODE] [--agent-port N] [--allow-http] [--ca FILE] [--no-compile]\n"
    "                          [--drop-node-tables] [--engine DIR]\n"
    "       deploy image PROJECT [--engine DIR]\n";

// Questions of the project layer are answered Yes; the tool reads what is
// stored.
class TToolServices : public project::TProjectServices {
public:
  // Errors go to stderr, which leaves stdout to the results, such as the path of a built image.
  void ShowError(const std::string &text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  int Ask(const std::string &, bool) override { return project::anYes; }
};

// An empty text means the option was not given. Run then keeps the value the deployment data
// already has for the user, the password and the node; the two domains and the mode are copied as
// they stand.
struct TOptions {
  std::string Mode, Project, Engine, PasswordFile, User;
  bool Update = false, NoCompile = false, DropNodeTables = false, Direct = false;
  std::string AgentDomain, AppDomain, Node, DeploymentMode = "Demonstration";
  deploy::TDeploymentSettings Settings;
};

// Fills options from left to right and stops at the first argument it cannot use, so after a false
// result they may be partly filled. The caller must have read the stored settings before, because
// the options are written over them.
bool ParseOptions(int argc, char **argv, TOptions &options) {
  if (argc < 3)
    return false;
  options.Mode = argv[1];
  options.Project = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read it again
    // as an option. The next argument is taken whatever it looks like: "--user --direct" makes the
    // user "--direct". Without a next argument it returns false.
    const auto value = [&](std::string &target) {
      if (i + 1 >= argc)
        return false;
      target = argv[++i];
      return true;
    };
    std::string number;
    bool ok = true;
    if (name == "--update")
      options.Update = true;
    else if (name == "--no-compile")
      options.NoCompile = true;
    else if (name == "--drop-node-tables")
      options.DropNodeTables = true;
    else if (name == "--direct")
      options.Direct = true;
    else if (name == "--allow-http")
      options.Settings.AllowPlainHttp = true;
    else if (name == "--account")
      ok = value(options.Settings.AccountServiceURL);
    else if (name == "--ca")
      ok = value(options.Settings.CAFile);
    else if (name == "--user")
      ok = value(options.User);
    else if (name == "--password-file")
      ok = value(options.PasswordFile);
    else if (name == "--agent-domain")
      ok = value(options.AgentDomain);
    else if (name == "--app-domain")
      ok = value(options.AppDomain);
    else if (name == "--node")
      ok = value(options.Node);
    else if (name == "--mode")
      ok = value(options.DeploymentMode);
    else if (name == "--engine")
      ok = value(options.Engine);
    else if (name == "--agent-port" && (ok = value(number)))
      options.Settings.AgentPort = std::atoi(number.c_str());
    else
      ok = false;
    // Both an unknown option and an option lacking its value end here, and main answers with the
    // usage text.
    if (!ok)
      return false;
  }
  // The mode is checked last, so a wrong mode and a wrong option lead to the same usage text and
  // exit code 2.
  return options.Mode == "run" || options.Mode == "image";
}

// Step 3: the program's own headless build of the project.
bool BuildWithProgram(deploy::TDeploymentProject &project, const deploy::TStatusReport &report,
                      const std::atomic<bool> &) {
  report("Compilation", "");
  const std::string log = project.DeploymentDir() + "/build.log";
  const foundation::TProcessResult built =
      foundation::RunProcess(BRAVEL_PROGRAM, {"--build", project.FileName()}, project.ProjectDir(), false, log);
  // Two things can go wrong: the process could not be run, or it ran and ended with a code other
  // than 0. In both cases the log is shown if one was written; printing it through "%s" keeps
  // percent signs in it from being read as formats.
  if (built.Error != 0 || built.ExitCode != 0) {
    std::fprintf(stderr, "%s", foundation::AbsoluteFileExists(log) ? rtl::ReadFileBytes(log).c_str() : "");
    return false;
  }
  return true;
}

int Run(const TOptions &options, project::TBRProject &opened) {
  deploy::TProjectDeployment project(opened);
  // Building an image needs none of the deployment data, so this mode returns before any of it is
  // set up.
  if (options.Mode == "image") {
    deploy::TNodeImageBuilder builder(project, options.Settings, deploy::ReadDatabaseAdminPassword());
    builder.Build();
    std::printf("%s\n", builder.ImageFile().c_str());
    return 0;
  }
  opened.AutoDeployDirect = options.Direct;
  // The callback stands in for a dialog: every question gets the answer chosen by
  // --drop-node-tables, and question and answer are printed so that the log shows what was
  // decided.
  deploy::TDeploymentData data(project, options.Settings, false,
                               [&](const std::string &question) {
                                 std::printf("%s %s\n", question.c_str(), options.DropNodeTables ? "Yes" : "No");
                                 return options.DropNodeTables;
                               });
  if (!options.User.empty())
    data.UserName = options.User;
  // A text file usually ends with a newline; without the trim it would become part of the
  // password.
  if (!options.PasswordFile.empty())
    data.Password = rtl::TrimRight(rtl::ReadFileBytes(options.PasswordFile));
  data.DirectDeployment = options.Direct;
  data.AgentDomain = options.AgentDomain;
  data.AppDomain = options.AppDomain;
  data.DeploymentMode = options.DeploymentMode;
  if (!options.Node.empty())
    data.NodeID = options.Node;
  // Both sets share steps 1, 3, 5, 7, 8 and 12. An update adds 6 where a first deployment adds 4.
  deploy::TStepSet steps =
      options.Update ? deploy::Steps(1, 3, 5, 6, 7, 8, 12) : deploy::Steps(1, 3, 4, 5, 7, 8, 12);
  // Steps 9 and 10 join only when both hold: the run is an update and the project has feature 2.
  if (options.Update && data.HasProjectFeature(2))
    steps |= deploy::Steps(9, 10);
  // Taken out after the sets are put together, so it works for both. An update with feature 2 and
  // --no-compile runs 1, 5, 6, 7, 8, 9, 10 and 12.
  if (options.NoCompile)
    steps &= ~deploy::Step(3);
  data.Action = options.Update ? 1 : 0;
  data.RunSteps(steps);
  // A failed run is recognised by ErrorText, so it has to be looked at before the success lines
  // are printed.
  if (!data.ErrorText.empty()) {
    std::fprintf(stderr, "%s\n", data.ErrorText.c_str());
    return 1;
  }
  for (const auto &action : data.SyncActions)
    std::printf("%d %s\n", int(action->Action), action->DisplayName().c_str());
  std::printf("%s node %s on %s\n", deploy::DeploymentAction(data.Action).SuccessText, data.NodeID.c_str(),
              data.AgentDomain.c_str());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  TOptions options;
  // Read before the command line is parsed, so that options given there win over stored settings.
  options.Settings.Read();
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "%s", Usage);
    return 2;
  }
  foundation::RecordMainThread();
  foundation::SetMainWindowExists(true);
  foundation::SetMainWindowHasHandle(true);
  deploy::DeploymentServicesStep().Install();
  // The deployment layer finds its host through the service registry; this one passes the compile
  // step on to the program's own headless build.
  struct TProgramBuildHost : deploy::TDeploymentHost {
    bool Compile(deploy::TDeploymentProject &project, const deploy::TStatusReport &report,
                 const std::atomic<bool> &cancelled) override {
      return BuildWithProgram(project, report, cancelled);
    }
  } host;
  foundation::TScopedService<deploy::TDeploymentHost> hostRegistered(host);
  // The program's SOAP transport, trusting the certificates named.
  foundation::TSoapHttpTransport transport;
  // The CA file is set before the transport is hooked in, so that the first request already uses
  // it.
  transport.CAFile = options.Settings.CAFile;
  foundation::SetSoapHttpRequestHook(transport);
  // Without --engine the engine lives in a temporary folder of its own. The name "engine" has six
  // characters, which the clean-up at the end cuts off again to get the folder back.
  std::string engine = options.Engine.empty() ? foundation::CreateUniqueTempFolder() + "engine" : options.Engine;
  // The engine's folders are prepared and named before the driver is registered and before a
  // project can open a database.
  firebird::PrepareRootFolder(engine + "/root");
  firebird::UseEngineFolders(engine + "/root", engine + "/lock", engine + "/tmp");
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
  project::RegisterProjectClasses();
  themes::effects::RegisterImageEffectClasses();
  TToolServices services;
  foundation::RegisterService<project::TProjectServices>(&services);
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  int result = 0;
  try {
    // The services and classes registered above must be in place by now, since opening the project
    // may ask for them.
    manager.OpenProject(options.Project);
    result = manager.Project ? Run(options, *manager.Project) : 1;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    result = 1;
  }
  // Reached after success and after an exception alike. The threads are waited for before the
  // services are uninstalled and before the host and the transport, both locals of main, go away.
  manager.CloseCurrentProject();
  deploy::WaitForDeploymentThreads();
  deploy::DeploymentServicesStep().Uninstall();
  // Removes only the temporary folder made here; a folder named with --engine stays for the next
  // run.
  if (options.Engine.empty())
    foundation::DeleteFolder(engine.substr(0, engine.size() - 6));
  return result;
}
