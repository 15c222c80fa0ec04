// The deployment pipeline's thread and its steps other than file
// synchronisation and the database upgrade.
#include "deploy/DeploymentThread.h"

#include "foundation/ServiceRegistry.h"
#include "deploy/StackTraceAnnotation.h"
#include "deploy/ActiveDirectoryService.h"
#include "deploy/AgentService.h"
#include "deploy/AgentTransfer.h"
#include "deploy/Messages.h"

#include "foundation/Credentials.h"
#include "foundation/FileUtils.h"
#include "foundation/MD5.h"
#include "foundation/Network.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cctype>
#include <mutex>
#include <utility>

namespace bravel::deploy {

namespace {


// The fault rule: a reply with a fault raises its detail.
void CheckFault(const TServiceSoapClient &client) {
  // A refused call returns normally and leaves its fault in the client, so the steps here run this
  // check straight after the call and before they use its result.
  if (!client.FaultCode().empty())
    throw rtl::Exception(client.FaultDetail());
}

// Runs a service call; any failure comes out as the server error of action.
template <class TCall> void AsServerError(const std::string &action, TCall &&call) {
  // Callers put CheckFault inside the call as well, so a fault in the reply gets the same wording
  // as a failed transfer. Only rtl::Exception is reworded; another std::exception travels on
  // unchanged to the handler in Execute.
  try {
    call();
  } catch (const rtl::Exception &e) {
    RaiseServerError(action, e.Message());
  }
}

// Judges by characters, not by form: a lone number such as "42" counts just as a dotted quad does,
// while one letter anywhere makes the text a host name. Empty text is not an address.
bool IsIPAddress(const std::string &text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789.") == std::string::npos;
}

} // namespace

// Percent-encodes a value byte by byte, so that "&", "=" or "#" in a file name or session key
// cannot end or split a query parameter. For example, "a b&c" becomes "a%20b%26c", and a UTF-8
// letter becomes one escape for each of its bytes.
std::string EncodeQueryValue(const std::string &value) {
  std::string out;
  // The bytes are taken as unsigned because isalnum is undefined for negative values, and because
  // a byte such as C3 must print as two hex digits.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
      out += char(c);
    else
      out += rtl::Format("%%%.2X", int(c));
  }
  return out;
}

// The table is indexed by step number, so a new step needs its title at its own index. Steps 15 to
// 24 have no title and give "", as does a number outside 0 to 25.
const char *StepTitle(int step) {
  static const char *const titles[] = {"",
                                       "Logging On",
                                       "Checking sub-domain availability",
                                       "Compilation",
                                       "Allocating Space",
                                       "Connecting to Server",
                                       "Checking Files (Server)",
                                       "Checking Files (Local)",
                                       "Uploading",
                                       "Checking Database",
                                       "Upgrading Database",
                                       "Stopping Vapp",
                                       "Committing Changes",
                                       "Restarting Vapp",
                                       "Removing Files",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "Retrieving Deployment Options"};
  return step >= 0 && step <= 25 ? titles[step] : "";
}

std::string TDeploymentHost::ResolveHost(const std::string &hostName) { return foundation::ResolveHostAddress(hostName); }

// Asks the registered host service first, so that a program or tool can supply its own lookup;
// without such a service the name is resolved directly. ValidateDirectDomains reads an empty
// result as a name that does not resolve.
std::string ResolveDeploymentHost(const std::string &hostName) {
  TDeploymentHost *host = foundation::FindService<TDeploymentHost>();
  return host ? host->ResolveHost(hostName) : foundation::ResolveHostAddress(hostName);
}

// Does not return. The text is the fixed opening, the action, a blank line and the cause, so an
// action must read on from the opening, as "downloading package file" does.
void RaiseServerError(const std::string &action, const std::string &message) {
  throw rtl::Exception(std::string(messages::ServerErrorWhile) + action + "\r\n\r\n" + message);
}

// Checks that both names are given, are host names and resolve to the same address, since a direct
// deployment talks to the agent and publishes the application on one machine. The cheap text
// checks come first, so no lookup is made for input that is refused anyway. ipAddress is filled
// only on success.
bool ValidateDirectDomains(const std::string &agentDomain, const std::string &appDomain, std::string &ipAddress,
                           std::string &message) {
  ipAddress.clear();
  if (appDomain.empty())
    message = messages::NoVappDomain;
  else if (agentDomain.empty())
    message = messages::NoAgentDomain;
  else if (IsIPAddress(agentDomain) || IsIPAddress(appDomain))
    message = messages::NoIPAddress;
  // A text already in message counts as a refusal here, so the caller must pass it in empty, as
  // LogOn does.
  if (!message.empty())
    return false;
  const std::string appAddress = ResolveDeploymentHost(appDomain);
  if (appAddress.empty()) {
    message = messages::BadVappDomain;
    return false;
  }
  const std::string agentAddress = ResolveDeploymentHost(agentDomain);
  if (agentAddress.empty()) {
    message = messages::BadAgentDomain;
    return false;
  }
  if (agentAddress != appAddress) {
    message = messages::DomainsMismatch;
    return false;
  }
  ipAddress = appAddress;
  return true;
}

// Accepts a name only if it stays inside the folder it is appended to: "app.log" passes, while
// "..", "a/b" and "a\b" do not. The explicit length 3 keeps the zero byte in the set of refused
// characters; without it the string would end before that byte.
bool IsPlainFileName(const std::string &name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Returns the text of the refusal, or "" when the name may be claimed. "my-app1" passes, "-app" is
// refused for its first character, and "my app" is refused with the space named in the message.
std::string CheckSpaceName(const std::string &spaceDomain, const std::string &spaceName) {
  if (!spaceDomain.empty())
    return messages::SpaceNameAlreadySet;
  if (spaceName.empty())
    return messages::SpaceNameEmpty;
  if (spaceName[0] == '-')
    return messages::SpaceNameHyphen;
  // The ranges are spelled out so that only ASCII letters and digits pass whatever the locale; the
  // bytes of an accented letter are refused.
  for (char c : spaceName)
    if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return std::string("Character ") + c + messages::NotPermittedInSpaceName;
  return "";
}

// ---------------------------------------------------------------------------
// The thread

TDeploymentBackgroundThread::TDeploymentBackgroundThread(TDeploymentData &data, TStepSet steps,
                                                         TDeploymentCompletion completion)
    : FLink(data.Link()), FData(&data), FSteps(steps), FCompletion(std::move(completion)) {
  // The text of an earlier run must not be taken for a failure of this one. The constructor runs
  // before the new thread exists, so no lock is needed.
  data.ErrorText.clear();
}

// The start is announced before the thread is created, so that a wait for running threads cannot
// miss one that has not yet been scheduled. The thread is detached and nobody joins it: the object
// owns itself and is deleted at the end of Execute, so it must be created with new.
void TDeploymentBackgroundThread::Start() {
  NotifyThreadStarted();
  std::thread([this] { Execute(); }).detach();
}

// A step runs when it was asked for and is not yet done in this deployment, so a second run over
// the same set takes up where a failed one stopped.
bool TDeploymentBackgroundThread::ShouldRunStep(int n) const {
  if (!(FSteps & Step(n)) || FData->IsDone(n))
    return false;
  if (n != 3)
    return true;
  // Holding the control key skips the compilation, and the steps after it work with the build that
  // is already there. Without a host service the step does run, and Compile then reports that
  // there is no compiler.
  TDeploymentHost *host = foundation::FindService<TDeploymentHost>();
  return !(host && host->ControlKeyHeld());
}

// Runs one step between BeginStep and EndStep. A step reports failure by throwing; EndStep is then
// not reached and the exception goes to Execute, which ends the run.
void TDeploymentBackgroundThread::RunStep(int n) {
  TDeploymentData &data = *FData;
  data.BeginStep(uint8_t(n));
  switch (n) {
  case 1: LogOn(); break;
  case 2: ClaimSpaceName(); break;
  case 3: Compile(); break;
  case 4: AllocateNode(); break;
  case 5: ConnectToNode(); break;
  case 6: ReadServerFiles(); break;
  case 7: CompareLocalFiles(); break;
  case 8: UploadPackage(); break;
  case 9: DownloadMetadata(); break;
  case 10: UpgradeDatabase(); break;
  case 11: AgentCall("NodeStop", &TAgentServiceSoapIntf::NodeStop); break;
  case 12: Commit(); break;
  case 13: AgentCall("NodeStart", &TAgentServiceSoapIntf::NodeStart); break;
  case 14: AgentCall("NodeDestroy", &TAgentServiceSoapIntf::NodeDestroy); break;
  case 15: DownloadLog(); break;
  case 16: DownloadPackage(); break;
  case 17: {
    auto agent = CreateAgentClient();
    agent->AddSecondaryDomainName(data.DomainToAdd);
    CheckFault(*agent);
    break;
  }
  case 18: {
    auto agent = CreateAgentClient();
    agent->RemoveSecondaryDomainName(data.DomainToRemove);
    CheckFault(*agent);
    break;
  }
  case 19:
  case 22:
  case 23: {
    rtl::TStringList &target = n == 19 ? data.SecondaryDomains : n == 22 ? data.LogFiles : data.Backups;
    // The list is emptied before the request, so after a fault the page shows no names rather than
    // those of an earlier call. Only the backup list drops empty entries.
    target.Clear();
    auto agent = CreateAgentClient();
    std::unique_ptr<rtl::TStringList> names = n == 19   ? agent->GetRegisteredSecondaryDomainNames()
                                              : n == 22 ? agent->GetLogFilesList()
                                                        : agent->GetBackupsList();
    CheckFault(*agent);
    for (int i = 0; names && i < names->Count(); ++i)
      if (n != 23 || !(*names)[i].empty())
        target.Add((*names)[i]);
    break;
  }
  case 20:
  case 21: {
    auto account = CreateAccountClient();
    if (n == 20)
      account->ProvideAccessToNode(data.NodeID, data.ShareUser);
    else
      account->RemoveAccessToNode(data.NodeID, data.UnshareUser);
    CheckFault(*account);
    break;
  }
  case 24: {
    auto agent = CreateAgentClient();
    agent->RestoreBackup("", data.BackupID);
    CheckFault(*agent);
    break;
  }
  case 25: RetrieveDeploymentOptions(); break;
  default: break;
  }
  data.EndStep(uint8_t(n));
}

namespace {
// The trusted certificates of the run on this thread; null on any other
// thread.
thread_local const std::string *GThreadCAFile = nullptr;
} // namespace

// Lets code deeper in a call find the run's certificates without being handed the settings. The
// pointer is valid only on the pipeline thread and while Execute runs, because it points to a
// local variable there.
const std::string *DeploymentThreadCAFile() { return GThreadCAFile; }

// Runs the chosen steps in turn, stops at the first failure, then detaches from the data and hands
// the completion to the main thread. The completion runs after a failed run too and can tell from
// ErrorText; it does not run once the run is terminated or the data is gone.
void TDeploymentBackgroundThread::Execute() {
  // The thread's own copy: the data may go while a request is out.
  const std::string caFile = FData->Settings.CAFile;
  GThreadCAFile = &caFile;
  // Steps run in the order of their numbers, however the set was put together. The pipeline relies
  // on this: log on (1) before connecting (5), upload (8) before commit (12), and stop (11) and
  // start (13) around the commit.
  for (int n = 0; n <= 25; ++n) {
    // The lock is held for a whole step and released between steps, so the data cannot be cut off
    // while a step uses FData. The link is checked anew under each lock.
    std::unique_lock<std::mutex> lock(FLink->Mutex);
    if (!FLink->Data || FLink->Terminated)
      break;
    if (!ShouldRunStep(n))
      continue;
    std::string failure;
    bool failed = false;
    try {
      RunStep(n);
    } catch (const rtl::Exception &e) {
      failure = e.Message();
      failed = true;
    } catch (const std::exception &e) {
      failure = e.what();
      failed = true;
    }
    if (failed) {
      // After a cancellation the failure is usually just the broken-off transfer, which is nothing
      // to report.
      if (!FLink->Terminated) {
        try {
          FData->ReportError(messages::FollowingError + failure);
        } catch (const std::exception &) {
          // The error log could not be written; the message stays in the data.
        }
      }
      // Later steps build on earlier ones, so none is tried after a failure; committing after a
      // failed upload, for instance, would publish an incomplete package.
      break;
    }
  }
  bool linked = false;
  {
    std::lock_guard<std::mutex> lock(FLink->Mutex);
    if (FLink->Data && !FLink->Terminated) {
      // IsBusy turns false before the completion is called, so the completion may itself start the
      // next run.
      FLink->Data->Thread = nullptr;
      linked = true;
    }
  }
  if (linked && FCompletion) {
    const std::shared_ptr<TDeploymentLink> link = FLink;
    TDeploymentCompletion completion = std::move(FCompletion);
    // The data may go while the call waits for the main thread.
    RunCompletionOnMainThread([&] {
      // Checked again because time has passed since the lock was released. The data is freed on
      // the main thread, where this runs, so it cannot go between the check and the call.
      if (link->Data && !link->Terminated)
        completion();
    });
  }
  // The object ends here, so nothing below may touch a member. The end is announced last, so that
  // a waiting tool does not go on while the object still exists.
  delete this;
  NotifyThreadEnded();
}

std::unique_ptr<TActiveDirectoryServiceSoapIntf> TDeploymentBackgroundThread::CreateAccountClient() const {
  // The log-on's password digest and the session travel over TLS unless
  // the settings allow plain http.
  const std::string &url = FData->Settings.AccountServiceURL;
  if (rtl::LowerCase(url.substr(0, 8)) != "https://" && !FData->Settings.AllowPlainHttp)
    throw rtl::Exception(rtl::Format(messages::PlainHttpRefused, url));
  auto client = std::make_unique<TActiveDirectoryServiceSoapIntf>();
  client->SetURL(FData->Settings.AccountServiceURL);
  client->SetSessionID(FData->AccountSessionID);
  return client;
}

// Makes a client for one use, carrying the session key as it stands now. During log-on the key has
// just been cleared, so that call goes out without one.
std::unique_ptr<TAgentServiceSoapIntf> TDeploymentBackgroundThread::CreateAgentClient() const {
  auto client = std::make_unique<TAgentServiceSoapIntf>();
  client->SetURL(FData->AgentBaseURL() + "?cls=soap");
  client->SetSessionKey(FData->AgentSessionKey);
  return client;
}

std::string TDeploymentBackgroundThread::AgentAddress(const std::string &page, const std::string &query) const {
  return FData->AgentBaseURL() + page + query;
}

// Sends one file to the node, compressed when CompressFile succeeds and as it is otherwise. The
// compressed copy lies beside the original and is removed after success and after a transfer
// error.
void TDeploymentBackgroundThread::UploadFile(const std::string &localFile, const std::string &remoteName) {
  TDeploymentData &data = *FData;
  std::string name = remoteName;
  // The names of a synchronisation start with ".\", which is dropped here: ".\res\a.png" is sent
  // as "res\a.png", with the backslash encoded as %5C.
  if (name.compare(0, 2, ".\\") == 0)
    name.erase(0, 2);
  std::string address = AgentAddress("filetransfer.htm", "?cls=filetransfer&pSessionKey=" +
                                                             EncodeQueryValue(data.AgentSessionKey) + "&pNodeName=" +
                                                             EncodeQueryValue(data.Project.Name()) + "&pFilename=" +
                                                             EncodeQueryValue(name));
  const std::string compressed = localFile + ".compressed";
  std::string body = localFile;
  if (CompressFile(localFile, compressed)) {
    // The uncompressed size is added only when the body is compressed, and it is the size of the
    // original file, not of the body sent.
    address += "&pUncompressedSize=" + std::to_string(foundation::FileSizeOf(localFile));
    body = compressed;
  }
  TTransferOptions options;
  options.CAFile = data.Settings.CAFile;
  options.AllowPlainHttp = data.Settings.AllowPlainHttp;
  // The transfer watches the link's flag directly, so a cancellation takes effect in the middle of
  // a large file and not only at the next step.
  options.Cancelled = &FLink->Terminated;
  try {
    PostFile(address, body, options, [&](int64_t done, int64_t total) {
      FUploadSize = total;
      data.SetProgress(ProgressText(done, total), double(done) / double(total));
    });
  } catch (const rtl::Exception &e) {
    if (body != localFile)
      foundation::DeleteFolder(compressed);
    RaiseServerError("uploading " + name, e.Message());
  }
  if (body != localFile)
    foundation::DeleteFolder(compressed);
}

void TDeploymentBackgroundThread::DownloadFile(const std::string &address, const std::string &targetFile) {
  TTransferOptions options;
  options.CAFile = FData->Settings.CAFile;
  options.AllowPlainHttp = FData->Settings.AllowPlainHttp;
  options.Cancelled = &FLink->Terminated;
  GetToFile(address, targetFile, options);
}

// ---------------------------------------------------------------------------
// Steps

void TDeploymentBackgroundThread::LogOn() {
  TDeploymentData &data = *FData;
  // A direct deployment does not use the account service: the agent itself checks the user name
  // and password and issues the session key, so ConnectToNode has nothing left to do.
  if (data.DirectDeployment) {
    std::string address, message;
    if (!ValidateDirectDomains(data.AgentDomain, data.AppDomainName(), address, message))
      throw rtl::Exception(message);
    // The old session is cleared before the attempt, so a failed log-on cannot leave a key that
    // belongs to another user, node or agent.
    data.SessionUserName.clear();
    data.SessionPassword.clear();
    data.SpaceDomain.clear();
    data.AgentSessionKey.clear();
    data.SessionAgentDomain.clear();
    data.SessionNodeID.clear();
    std::string key;
    {
      auto agent = CreateAgentClient();
      agent->LogOn(data.UserName, data.Password, "", data.NodeID, key);
      CheckFault(*agent);
    }
    if (key.empty())
      throw rtl::Exception(messages::LogOnUnknownError);
    data.SessionUserName = data.UserName;
    data.SessionPassword = data.Password;
    data.AgentSessionKey = key;
    data.SessionNodeID = data.NodeID;
    data.SessionAgentDomain = data.AgentDomain;
    // The project is written only when the node has changed, so repeated deployments to the same
    // node leave the project file alone.
    if (data.Project.Options().AutoDeployNodeID != data.NodeID) {
      data.Project.Options().AutoDeployNodeID = data.NodeID;
      data.Project.Save();
    }
    return;
  }
  auto account = CreateAccountClient();
  TADS_LoginResult *result = account->ADSLogin(data.UserName, foundation::MD5OfString(data.Password));
  CheckFault(*account);
  if (!result || result->SessionId.empty())
    throw rtl::Exception(messages::InvalidSessionID);
  data.AccountSessionID = result->SessionId;
  data.SessionUserName = data.UserName;
  data.SessionPassword = data.Password;
  data.SpaceDomain = result->SpaceDomain;
  // An account without a space name gets a proposal from the user's name: "Ann" and "Lee" give
  // "ann-lee". ClaimSpaceName checks it before it is claimed.
  if (result->SpaceDomain.empty())
    data.SpaceName = rtl::LowerCase(result->FirstName + "-" + result->LastName);
  // The server options belong to the previous log-on; step 25 fetches them anew with this session.
  data.ServerOptions.reset();
  if (data.RememberPassword)
    foundation::WriteHostingCredentials(data.UserName, data.Password);
}

void TDeploymentBackgroundThread::ClaimSpaceName() {
  TDeploymentData &data = *FData;
  const std::string refusal = CheckSpaceName(data.SpaceDomain, data.SpaceName);
  if (!refusal.empty())
    throw rtl::Exception(refusal);
  auto account = CreateAccountClient();
  account->SetBravelSpaceDomainName(data.SpaceName);
  CheckFault(*account);
  // Set only after the service has accepted the name. From then on CheckSpaceName refuses a
  // further claim.
  data.SpaceDomain = data.SpaceName;
}

void TDeploymentBackgroundThread::CompileProgress(const std::string &text, const std::string &detail) {
  TDeploymentData &data = *FData;
  // The total is an estimate of two reports for each project item plus 150. With 25 items the
  // divisor is 200, so the first report shows 0.01 and the one at counter 100 shows 0.51. A text
  // of "#" means that the detail is to be shown instead.
  const double value = double(FCompileCounter) / double(2 * data.Project.ItemCount() + 150) + 0.01;
  data.SetProgress(text == "#" ? detail : text, value);
  ++FCompileCounter;
}

void TDeploymentBackgroundThread::Compile() {
  TDeploymentData &data = *FData;
  data.SetProgress("", 0.01);
  TDeploymentHost *host = foundation::FindService<TDeploymentHost>();
  if (!host)
    throw rtl::Exception(messages::NoCompiler);
  // The node runs the build this platform makes; a server side logs its
  // start-up steps there.
  project::TProjectOptions &options = data.Project.Options();
  const bool serverSide = data.Project.HasFeature(0);
  // The option is switched on only for this build. The project's own value is put back on success,
  // on failure and when the compiler throws; otherwise a later save would write the changed value.
  const bool logSteps = options.LogStartupSteps;
  if (serverSide)
    options.LogStartupSteps = true;
  bool built = false;
  try {
    built = host->Compile(
        data.Project, [this](const std::string &text, const std::string &detail) { CompileProgress(text, detail); },
        FLink->Terminated);
  } catch (...) {
    options.LogStartupSteps = logSteps;
    throw;
  }
  options.LogStartupSteps = logSteps;
  if (!built)
    throw rtl::Exception(messages::NotCompiled);
  data.SetProgress("", 1);
}

// Asks the account service for a node and takes over the agent domain and node ID that
// ConnectToNode uses next. A direct deployment already has both from the user, and without a
// result the present values stay.
void TDeploymentBackgroundThread::AllocateNode() {
  TDeploymentData &data = *FData;
  if (data.DirectDeployment)
    return;
  foundation::TSerializablePtr<TADS_NewNodeDetails> details =
      foundation::TSerializable::Create<TADS_NewNodeDetails>();
  details->ServerDomainName = data.AgentDomain;
  details->DomainName = data.AppDomain;
  details->DeploymentMode = data.DeploymentMode;
  details->ServerLocation = data.ServerLocation;
  details->ServerClass = data.ServerClass;
  details->ProjectName = data.Project.Name();
  details->Description = data.Description;
  auto account = CreateAccountClient();
  TADS_NewNodeResult *result = account->AllocateNode(*details, true);
  CheckFault(*account);
  if (!result)
    return;
  data.AgentDomain = result->TargetDomainName;
  data.NodeID = result->NodeID;
  if (data.RememberPassword)
    data.Project.Options().AutoDeployNodeID = data.NodeID;
}

void TDeploymentBackgroundThread::ConnectToNode() {
  TDeploymentData &data = *FData;
  if (data.DirectDeployment)
    return;
  data.AgentSessionKey.clear();
  data.SessionAgentDomain.clear();
  std::string key;
  {
    auto agent = CreateAgentClient();
    // The account session stands in for user name and password: the agent exchanges it for its own
    // session key, which the later steps send.
    agent->LogOn("", "", data.AccountSessionID, data.NodeID, key);
    CheckFault(*agent);
  }
  if (key.empty())
    throw rtl::Exception(messages::LogOnUnknownError);
  data.AgentSessionKey = key;
  data.SessionNodeID = data.NodeID;
  data.SessionAgentDomain = data.AgentDomain;
  if (data.RememberPassword && data.Project.Options().AutoDeployNodeID != data.NodeID) {
    data.Project.Options().AutoDeployNodeID = data.NodeID;
    data.Project.Save();
  }
}

void TDeploymentBackgroundThread::Commit() {
  TDeploymentData &data = *FData;
  AsServerError("NodeCommit", [&] {
    auto agent = CreateAgentClient();
    // A direct deployment has no account service that knows the node, so the project and domain
    // names go along with the commit.
    if (data.DirectDeployment)
      agent->PrivateNodeCommit(data.Project.Name(), data.AppDomainName());
    else
      agent->NodeCommit();
    CheckFault(*agent);
  });
  // The debug information of the deployed build, for annotating the
  // server's logs later.
  // The server module carries its own DWARF when the build left no
  // separate ".Debug" file.
  for (const char *extension : {".Debug", ".KWF"}) {
    const std::string name = project::TProjectFiles(data.Project.FileName()).BaseName() + extension;
    std::string built = data.Project.BuildDir() + "/" + name;
    // Only ".Debug" falls back to the server module, and the copy keeps the ".Debug" name because
    // DownloadLog looks for it there. A missing ".KWF" is simply left out.
    if (!foundation::AbsoluteFileExists(built) && std::string(extension) == ".Debug")
      built = data.Project.ProjectDir() + "/" + data.ModuleFileName();
    if (foundation::AbsoluteFileExists(built))
      foundation::CopyFiles(built, data.Project.DeploymentDir() + "/" + name, false);
  }
}

// Serves the steps that are a single agent call without arguments (11, 13 and 14); action names
// the call in the error text.
void TDeploymentBackgroundThread::AgentCall(const char *action, void (TAgentServiceSoapIntf::*call)()) {
  AsServerError(action, [&] {
    auto agent = CreateAgentClient();
    ((*agent).*call)();
    CheckFault(*agent);
  });
}

void TDeploymentBackgroundThread::DownloadLog() {
  TDeploymentData &data = *FData;
  // Both names come from outside the deployment folder's owner: the local
  // copy stays a file of that folder.
  for (const std::string *name : {&data.LogFileName, &data.LocalLogName})
    if (!IsPlainFileName(*name))
      throw rtl::Exception(rtl::Format(messages::BadLogFileName, *name));
  data.EnsureDeploymentFolder();
  const std::string target = data.Project.DeploymentDir() + "/" + data.LocalLogName;
  // The old copy goes first, so an earlier log cannot be mistaken for the one asked for now.
  if (foundation::AbsoluteFileExists(target))
    foundation::DeleteFolder(target);
  try {
    DownloadFile(AgentAddress("vapplog.htm", "?pSessionKey=" + EncodeQueryValue(data.AgentSessionKey) +
                                                 "&cls=vapplog&pNodeName=" + EncodeQueryValue(data.Project.Name()) +
                                                 "&pLogFileName=" + EncodeQueryValue(data.LogFileName)),
                 target);
  } catch (const rtl::Exception &e) {
    // The failure becomes the file's content; the step goes on.
    rtl::WriteFileBytes(target, std::string(messages::LogNotDownloaded) + "\r\n\r\n" + e.Message() + "\r\n");
    // The file now holds only the error text, so there are no stack traces to annotate.
    return;
  }
  const std::string base =
      data.Project.DeploymentDir() + "/" + project::TProjectFiles(data.Project.FileName()).BaseName();
  AnnotateStackTraces(target, base + ".Debug", base + ".KWF");
}

void TDeploymentBackgroundThread::DownloadPackage() {
  TDeploymentData &data = *FData;
  AsServerError("downloading package file", [&] {
    // Removed before the request, so that after a failed download no earlier package stands under
    // this name.
    if (foundation::AbsoluteFileExists(data.PackageFileName))
      foundation::DeleteFolder(data.PackageFileName);
    DownloadFile(AgentAddress("/", "?pSessionKey=" + EncodeQueryValue(data.AgentSessionKey) + "&cls=downloadpackage" +
                                       "&pNodeName=" + EncodeQueryValue(data.Project.Name())),
                 data.PackageFileName);
  });
}

void TDeploymentBackgroundThread::RetrieveDeploymentOptions() {
  TDeploymentData &data = *FData;
  if (data.DirectDeployment)
    return;
  auto account = CreateAccountClient();
  TADS_DeploymentOptions *options = account->GetDeploymentOptions();
  CheckFault(*account);
  // The old options go even when the reply holds none. The new object takes the records out of the
  // reply, so options must not be read after this.
  data.ServerOptions.reset();
  if (options)
    data.ServerOptions = std::make_unique<TDeploymentServerOptions>(*options, data.Settings.HostingDomain);
  // Without a node of this project the action chosen so far cannot apply, so it falls back to 0;
  // otherwise the choice is kept.
  if (!data.ServerOptions || !data.ServerOptions->HasProjectNode(data.Project.Name()))
    data.Action = 0;
}

} // namespace bravel::deploy
