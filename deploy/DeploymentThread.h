// The deployment pipeline: one thread per run that carries out the numbered
// steps of a deployment (log-on, compilation, node allocation, file
// synchronisation, database upgrade, commit, start, stop, removal and the
// utility operations) in ascending order, and hands the page's completion
// to the main thread at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "deploy/DeploymentData.h"

namespace bravel::deploy {

class TActiveDirectoryServiceSoapIntf;
class TAgentServiceSoapIntf;

// The titles of the steps 0..25, as BeginStep puts them into StatusText.
const char *StepTitle(int step);

using TStatusReport = std::function<void(const std::string &text, const std::string &detail)>;

// What the pipeline asks of the program it runs in: the program and the
// tools register theirs (foundation/ServiceRegistry.h), tests their own.
// Without one step 3 fails with NoCompiler, Ctrl is not held and host names
// are looked up by foundation::ResolveHostAddress. Called on pipeline
// threads; it stays registered while they run.
class TDeploymentHost {
public:
  virtual ~TDeploymentHost() = default;
  // Compiles the project for deployment, reporting status texts (text,
  // detail) as it goes; false when the build failed. Stops early, failing,
  // when cancelled turns true.
  virtual bool Compile(TDeploymentProject &project, const TStatusReport &report,
                       const std::atomic<bool> &cancelled) = 0;
  // Whether the Ctrl key is held (holding it skips the compilation).
  virtual bool ControlKeyHeld() { return false; }
  // Looks a host name up; empty when the name is not found.
  virtual std::string ResolveHost(const std::string &hostName);
};

// The registered host's answer, else foundation::ResolveHostAddress.
std::string ResolveDeploymentHost(const std::string &hostName);

// On a pipeline thread: the certificates its https requests trust (the
// settings' CAFile, empty for the system's); null on any other thread. The
// program's SOAP transport sends a pipeline thread's requests itself.
const std::string *DeploymentThreadCAFile();

// A value as it travels in an address's query (percent-encoded).
std::string EncodeQueryValue(const std::string &value);

// Raises the pipeline's server error: "An error occurred on the server
// while:" with the action and the message.
[[noreturn]] void RaiseServerError(const std::string &action, const std::string &message);

// The checks of a direct deployment's two domains, before any network use:
// the IP address both resolve to, or false with the message.
bool ValidateDirectDomains(const std::string &agentDomain, const std::string &appDomain, std::string &ipAddress,
                           std::string &message);
// A name that may stand as a file of the deployment folder: not empty, not
// "." or "..", without "/", "\" or NUL.
bool IsPlainFileName(const std::string &name);

// The checks of a space name (step 2); empty when the name is fine.
std::string CheckSpaceName(const std::string &spaceDomain, const std::string &spaceName);

// Inside the library: the end of a thread wakes TDeploymentData::
// WaitForThread; a completion runs on the main thread as a synchronised call.
void NotifyThreadStarted();
void NotifyThreadEnded();
void RunCompletionOnMainThread(const std::function<void()> &completion);

// One run of the pipeline; made by TDeploymentData::StartThread, frees
// itself when it ends. Threads: its own, except the constructor.
class TDeploymentBackgroundThread {
public:
  TDeploymentBackgroundThread(TDeploymentData &data, TStepSet steps, TDeploymentCompletion completion);
  TDeploymentBackgroundThread(const TDeploymentBackgroundThread &) = delete;
  TDeploymentBackgroundThread &operator=(const TDeploymentBackgroundThread &) = delete;

  // Starts the thread, which frees this object when it ends.
  void Start();

  bool ShouldRunStep(int n) const;
  void RunStep(int n);

  std::unique_ptr<TActiveDirectoryServiceSoapIntf> CreateAccountClient() const;
  std::unique_ptr<TAgentServiceSoapIntf> CreateAgentClient() const;
  // Uploads a file to the node under the remote name (a leading ".\"
  // dropped); raises the server error of "uploading " + the name.
  void UploadFile(const std::string &localFile, const std::string &remoteName);
  // Downloads an agent address into the file; raises the transfer's error.
  void DownloadFile(const std::string &address, const std::string &targetFile);
  // The agent's address after its base for a query of the session and node.
  std::string AgentAddress(const std::string &page, const std::string &query) const;

  // The data while the link holds; the steps run with the link's mutex held.
  TDeploymentData &Data() const { return *FData; }
  bool Cancelled() const { return FLink->Terminated.load(); }

private:
  void Execute();
  void CompileProgress(const std::string &text, const std::string &detail);

  // The steps; 6 to 8 in FileSynchronization.cpp, 9 and 10 in
  // DatabaseUpgrade.cpp.
  void LogOn();
  void ClaimSpaceName();
  void Compile();
  void AllocateNode();
  void ConnectToNode();
  void ReadServerFiles();
  void CompareLocalFiles();
  void UploadPackage();
  void DownloadMetadata();
  void UpgradeDatabase();
  void Commit();
  void AgentCall(const char *action, void (TAgentServiceSoapIntf::*call)());
  void DownloadLog();
  void DownloadPackage();
  void RetrieveDeploymentOptions();

  std::shared_ptr<TDeploymentLink> FLink;
  TDeploymentData *FData;
  TStepSet FSteps;
  TDeploymentCompletion FCompletion;
  int FCompileCounter = 0;
  int64_t FUploadSize = 0;
};

} // namespace bravel::deploy
