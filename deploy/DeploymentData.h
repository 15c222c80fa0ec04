// The state of one deployment: the project seen from the deployment, the
// deployment settings, the hosting account's servers and nodes with the
// space check, the records of file synchronisation, and the data that the
// wizard's pages fill and the pipeline thread reads and writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "deploy/ActiveDirectoryService.h"
#include "foundation/StartupStep.h"
#include "foundation/Serializer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "project/ProjectOptions.h"
#include "project/Wizard.h"

namespace bravel::deploy {

class TDeploymentBackgroundThread;

// Settings of the environment that the deployment reads (section
// "Deployment Settings" of the configuration file). Secrets are not here:
// they come from the per-user secret store.
struct TDeploymentSettings {
  // The account service's SOAP endpoint (path "/" and query "?cls=soap").
  std::string AccountServiceURL = "https://hosting.bravel.dev/?cls=soap";
  // The domain under which the hosting service publishes sites.
  std::string HostingDomain = "bravelspace.net";
  // The node agent's port; 0 for the scheme's own (443 for https, 80 for
  // plain http).
  int AgentPort = 0;
  // Agents and the account service are reached over https; plain http only
  // when this is set.
  bool AllowPlainHttp = false;
  // Certificates trusted for https (PEM) in place of the system's.
  std::string CAFile;
  // The delta tool, by name on PATH or as a full path.
  std::string XDeltaProgram = "xdelta3";
  // The backup tool of the database server.
  std::string GbakProgram = "gbak";
  // How long a database backup or restore may run, in 100 ms polls.
  int ServicePollLimit = 301;
  // The database administrator's user name; the password is in the secret
  // store (DatabaseAdminPassword).
  std::string DatabaseAdminUser = "SYSDBA";
  // The environment's product and version, for the error log.
  std::string ProductVersion = "Bravel";

  // Reads the settings from the environment's configuration file; missing
  // keys keep the defaults.
  void Read();
};

// The settings section and the key of the administrator password in the
// secret store (its stored form is foundation::ProtectPassword's).
inline constexpr char DeploymentSettingsSection[] = "Deployment Settings";
inline constexpr char DatabaseAdminPasswordKey[] = "DatabaseAdminPassword";
// The stored administrator password; empty when none is stored.
std::string ReadDatabaseAdminPassword();
void WriteDatabaseAdminPassword(const std::string &password);

// The project as the deployment sees it. The program wraps its open
// project; tools and tests give a project file and its options.
class TDeploymentProject {
public:
  virtual ~TDeploymentProject() = default;

  // The project file's full name.
  virtual std::string FileName() const = 0;
  virtual project::TProjectOptions &Options() = 0;
  // Writes the options back; false when that failed.
  virtual bool Save() = 0;
  // Tables, queries, forms, reports, web methods, modules and widgets.
  virtual int ItemCount() const { return 0; }
  // The stored metadata statements of the project's table item of that name,
  // "<TABLENAME>" replaced by the name; false when there is no such item.
  virtual bool TableMetadataStatements(const std::string &table, std::vector<std::string> &statements) {
    (void)table;
    (void)statements;
    return false;
  }
  // The user name and password of the application database's connection.
  virtual void AppDatabaseLogin(std::string &userName, std::string &password) {
    userName.clear();
    password.clear();
  }
  // Lets go of the environment's own connection to the application
  // database while a step needs the file alone, and takes it again.
  virtual void DisconnectAppDatabase() {}
  virtual void ReconnectAppDatabase() {}

  // Up to the file name's first ".".
  std::string Name() const;
  std::string ProjectDir() const;
  std::string BuildDir() const;
  std::string DeploymentDir() const;
  std::string ResourceDir() const;
  std::string LanguagesDir() const;
  // The project file's name with another extension.
  std::string WithExtension(const std::string &extension) const;
  bool HasFeature(int feature) { return Options().HasFeature(feature); }
};

// A project file and options held in memory (tools and tests); Save does
// nothing and succeeds.
class TPlainDeploymentProject : public TDeploymentProject {
public:
  explicit TPlainDeploymentProject(std::string fileName) : FFileName(std::move(fileName)) {}
  std::string FileName() const override { return FFileName; }
  project::TProjectOptions &Options() override { return FOptions; }
  bool Save() override {
    ++SaveCount;
    return true;
  }
  void AppDatabaseLogin(std::string &userName, std::string &password) override {
    userName = AppUserName;
    password = AppPassword;
  }

  int SaveCount = 0;
  std::string AppUserName;
  std::string AppPassword;

private:
  std::string FFileName;
  project::TProjectOptions FOptions;
};

// One file of a synchronisation: its name relative to the project or node
// folder (".\" first, "\" between folders), the MD5 digest of its contents
// (from a node it may read "unknown") and whether it is the application
// database.
class TResourceFileAttributes {
public:
  TResourceFileAttributes(std::string fileName, bool isDatabase, std::string checksum)
      : FileName(std::move(fileName)), Checksum(std::move(checksum)), IsDatabase(isDatabase) {}
  std::string FileName;
  std::string Checksum;
  bool IsDatabase = false;
};

// Stored actions of the synchronisation; the codes of the update package
// are fixed by TUpdatePackageWriter.
enum TSyncAction : uint8_t { saNone = 0, saUpload = 1, saDelete = 2, saDelta = 3 };

// One synchronisation action. Local and Server point into the local and the
// server file lists (not owned); either may be null.
class TResourceFileMacro {
public:
  TResourceFileMacro(uint8_t action, std::string cacheFile, TResourceFileAttributes *server,
                     TResourceFileAttributes *local)
      : Action(action), Local(local), Server(server), CacheFile(std::move(cacheFile)) {}
  std::string DisplayName() const;

  uint8_t Action = saNone;
  TResourceFileAttributes *Local = nullptr;
  TResourceFileAttributes *Server = nullptr;
  // The cached copy of the version on the node, the base of a delta.
  std::string CacheFile;
};

// The hosting account's servers, nodes, locations and space counts, taken
// over from the account service's deployment options.
class TDeploymentServerOptions {
public:
  // Takes the records of the source's lists over; the source lists are left
  // empty.
  explicit TDeploymentServerOptions(TADS_DeploymentOptions &source, std::string hostingDomain);

  static bool IsUsableNode(const TADS_NodeAllocation &node);
  TADS_ServerAllocation *FindServerByDomain(const std::string &domain) const;
  TADS_NodeAllocation *FindNodeByDomain(const std::string &domain) const;
  TADS_NodeAllocation *FindNodeByID(const std::string &nodeID) const;
  bool HasProjectNode(const std::string &projectName) const;
  bool HasUsableNode() const;
  int CountProjectNodes(const std::string &projectName, const std::string &ipAddress) const;
  static std::string NodeDisplayName(const TADS_NodeAllocation &node);
  std::string NodeSubdomain(const TADS_NodeAllocation &node) const;
  static std::string ServerDisplayName(const TADS_ServerAllocation &server);
  // True when the account has room for one more site of the mode and grade;
  // otherwise false with the text to show.
  bool CheckSpace(const std::string &mode, const std::string &grade, const std::string &region,
                  std::string &refusal) const;

  std::vector<foundation::TSerializablePtr<TADS_ServerAllocation>> Servers;
  std::vector<foundation::TSerializablePtr<TADS_NodeAllocation>> Nodes;
  rtl::TStringList Locations;
  std::string NodesAssetCount;
  std::string NodesInUseCount;

private:
  std::string FHostingDomain;
};

// A set of step numbers 0..31.
using TStepSet = uint32_t;
constexpr TStepSet Step(int n) { return TStepSet(1) << n; }
template <class... TSteps> constexpr TStepSet Steps(TSteps... n) { return (Step(n) | ...); }

// The wizard actions, indexed by TDeploymentData::Action.
struct TDeploymentActionInfo {
  const char *Name;
  const char *ProgressTitle;
  const char *SuccessText;
};
const TDeploymentActionInfo &DeploymentAction(uint8_t action);

// The link between a data object and its running thread: the thread does a
// step only while it holds the mutex and Data is set; the data cuts the
// link when it goes.
struct TDeploymentLink {
  std::mutex Mutex;
  class TDeploymentData *Data = nullptr;
  std::atomic<bool> Terminated{false};
};

// Answers the deployment's questions (Yes/No); the wizard's pages install
// one, tools answer from their command line. True for Yes. Asked on the
// main thread as the data is made (direct deployment) and on the pipeline
// thread by the database upgrade (dropping tables only the node has): an
// answer that needs a window hands itself to the main thread.
using TDeploymentQuestion = std::function<bool(const std::string &question)>;

// Runs a page's completion method on the main thread after a run ended,
// handed over as a synchronised call; installed by DeploymentServicesStep.
using TDeploymentCompletion = std::function<void()>;

// The state of one deployment. Created and freed on the main thread; the
// pipeline thread writes progress, status, session and list fields while it
// runs, the pages read CurrentStep, Progress, StatusText and Action from a
// timer and everything else only in the completion method.
class TDeploymentData : public project::TWizardData {
public:
  // ctrlShiftHeld: both keys held as the wizard starts (asks whether to
  // deploy directly, through question).
  TDeploymentData(TDeploymentProject &project, TDeploymentSettings settings, bool ctrlShiftHeld = false,
                  TDeploymentQuestion question = {});
  ~TDeploymentData() override;
  TDeploymentData(const TDeploymentData &) = delete;
  TDeploymentData &operator=(const TDeploymentData &) = delete;

  void EnsureDeploymentFolder();
  // Runs the steps of the set that are not done on a new thread; nothing
  // while a thread runs. The completion runs on the main thread at the end,
  // unless the data was freed meanwhile.
  void StartThread(TStepSet steps, TDeploymentCompletion completion);
  bool IsBusy() const { return Thread != nullptr; }
  // Tools and tests, on the main thread: runs the steps and serves the
  // main dispatcher until the run's completion has run.
  void RunSteps(TStepSet steps);

  void BeginStep(uint8_t step);
  void EndStep(uint8_t step);
  void SetProgress(const std::string &text, double value);
  // StatusText, for readers on other threads than the pipeline's.
  std::string CurrentStatusText();
  void ReportError(const std::string &message);
  void WriteErrorLog();

  std::string AgentBaseURL() const;
  std::string AppDomainName() const;
  std::string AppURL() const;
  // The server module's file name in the project folder: "lib<name>.so",
  // or "<name>" when only the program is there (names in lower case).
  std::string ModuleFileName() const;
  std::string MetadataFileName() const;
  std::string ProposedSpaceName() const { return SpaceDomain.empty() ? SpaceName : SpaceDomain; }
  bool HasProjectFeature(int n);
  bool IsDone(int step) const { return (DoneSteps & Step(step)) != 0; }

  TDeploymentProject &Project;
  TDeploymentSettings Settings;
  TDeploymentQuestion Question;

  TDeploymentBackgroundThread *Thread = nullptr;
  std::atomic<uint8_t> CurrentStep{0};
  rtl::TDateTime StepStarted = 0;
  std::atomic<TStepSet> DoneSteps{0};
  std::atomic<double> Progress{0};
  std::string StatusText;
  std::string ErrorText;
  std::string StartErrorText;
  std::vector<std::unique_ptr<TResourceFileAttributes>> ServerFiles;
  // The local files step 7 found, in the order found. Kept with the data
  // (not with the thread that found them) because SyncActions point into
  // them for the rest of the session.
  std::vector<std::unique_ptr<TResourceFileAttributes>> LocalFiles;
  std::string AccountSessionID;
  std::string AgentSessionKey;
  std::string SessionAgentDomain, SessionNodeID, SessionUserName, SessionPassword;
  std::string SpaceDomain;
  std::atomic<uint8_t> Action{1};
  std::vector<std::unique_ptr<TResourceFileMacro>> SyncActions;
  std::string AgentVersion;
  std::unique_ptr<TDeploymentServerOptions> ServerOptions;
  bool RememberPassword = false;
  std::string UserName, Password;
  bool DirectDeployment = false;
  std::string AgentDomain;
  std::string NodeID;
  std::string Description;
  std::string AppDomain;
  std::string DeploymentMode;
  std::string ServerLocation, ServerClass;
  std::string LogFileName, LocalLogName;
  rtl::TStringList LogFiles, SecondaryDomains, Backups;
  std::string PackageFileName;
  std::string DomainToAdd, DomainToRemove, ShareUser, UnshareUser, BackupID;
  std::string SpaceName;
  // Tables only the node has, listed by the upgrade; dropped only when the
  // question about them is answered Yes.
  std::vector<std::string> NodeOnlyTables;

  // The thread's side of the link (TDeploymentBackgroundThread).
  std::shared_ptr<TDeploymentLink> Link() const { return FLink; }

private:
  std::shared_ptr<TDeploymentLink> FLink;
  std::mutex FStatusMutex;
};

// The "UserHasAgreed" flag of section "Deployment Conditions".
bool ReadUserHasAgreed();
void WriteUserHasAgreed(bool agreed);

// The number of pipeline threads still running, and a wait until none is
// (tools and tests, after cancelling a run).
int RunningDeploymentThreads();
void WaitForDeploymentThreads();

// Binds the main-thread hand-over of completion methods to the main
// dispatcher and unbinds it again; the program's start-up and the tools
// run it.
foundation::TStartupStep DeploymentServicesStep();

} // namespace bravel::deploy
