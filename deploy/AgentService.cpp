// The client of a node agent.
#include "deploy/AgentService.h"

namespace bravel::deploy {

// Turns a call into one named SOAP operation: a method hands over the operation's name, a lambda
// that writes its parameters and, where a value comes back, the name of that value. Run serves the
// operations without a result and RunForStrings those that answer with a string list; both end in
// RunOperation with FSessionKey. Record lists come through RunForResult instead. LogOn gives the
// new key to its caller and does not store it, so SetSessionKey must follow before the session
// operations are used.
TAgentServiceSoapIntf::TAgentServiceSoapIntf() : TServiceSoapClient(DefaultEndpoint, "pSessionKey") {}

// A null write stands for an operation without parameters, as NodeStart and its neighbours pass
// it.
void TAgentServiceSoapIntf::Run(std::string_view operation, const TWriteParameters &write) {
  RunOperation(operation, true, FSessionKey, write, nullptr);
}

std::unique_ptr<rtl::TStringList> TAgentServiceSoapIntf::RunForStrings(std::string_view operation,
                                                                       std::string_view resultName) {
  // The reader lambda fills the list through a reference, so the list has to exist before the
  // call. If the operation throws, the list is freed here; otherwise the caller gets a list,
  // perhaps empty, but not null.
  auto strings = std::make_unique<rtl::TStringList>();
  RunOperation(operation, true, FSessionKey, nullptr, [&](TWireReader &r) { r.Strings(resultName, *strings); });
  return strings;
}

void TAgentServiceSoapIntf::AddSecondaryDomainName(const std::string &domainName) {
  // The quoted names go into the request as they stand, so they are tied to the agent's interface
  // and must not follow a renaming of the C++ parameters.
  Run("AddSecondaryDomainName", [&](TWireWriter &p) { p.Text("pDomainName", domainName); });
}

TWireList<TTVappNodeState> *TAgentServiceSoapIntf::CheckNodesStatus(const rtl::TStrings &nodeIDs) {
  // Passes false where the session operations pass true: the nodes asked about are given by
  // pNodeIDs, not by the session key.
  return RunForResult<TWireList<TTVappNodeState>>(
      "CheckNodesStatus", false, FSessionKey, [&](TWireWriter &p) { p.Strings("pNodeIDs", nodeIDs); },
      "pNodeState");
}

std::unique_ptr<rtl::TStringList> TAgentServiceSoapIntf::GetBackupsList() {
  return RunForStrings("GetBackupsList", "pBackupsList");
}

std::unique_ptr<rtl::TStringList> TAgentServiceSoapIntf::GetLogFilesList() {
  return RunForStrings("GetLogFilesList", "pLogFilesList");
}

TWireList<TTFileAttributes> *TAgentServiceSoapIntf::GetNodeFileList(const std::string &folderName) {
  return RunForResult<TWireList<TTFileAttributes>>(
      "GetNodeFileList", true, FSessionKey, [&](TWireWriter &p) { p.Text("pFolderName", folderName); }, "pFiles");
}

std::unique_ptr<rtl::TStringList> TAgentServiceSoapIntf::GetRegisteredSecondaryDomainNames() {
  return RunForStrings("GetRegisteredSecondaryDomainNames", "pDomainNames");
}

void TAgentServiceSoapIntf::LoadNodeImage(const std::string &nodeImageAddress) {
  Run("LoadNodeImage", [&](TWireWriter &p) { p.Text("pNodeImageAddress", nodeImageAddress); });
}

void TAgentServiceSoapIntf::LogOn(const std::string &username, const std::string &password,
                                  const std::string &parameters, const std::string &nodeID,
                                  std::string &sessionKey) {
  // An output: a reply without the key gives an empty one.
  sessionKey.clear();
  // Passes false because the session only comes into being with this reply. FSessionKey stays as
  // it was, even after a successful log-on.
  RunOperation(
      "LogOn", false, FSessionKey,
      [&](TWireWriter &p) {
        p.Text("pUsername", username);
        p.Text("pPassword", password);
        p.Text("pParameters", parameters);
        p.Text("pNodeID", nodeID);
      },
      [&](TWireReader &r) { r.Text("pSessionKey", sessionKey); });
}

// These five operations name no node: the session key alone decides which one is committed,
// destroyed, restarted, started or stopped. Check that the right key is set before calling them.
void TAgentServiceSoapIntf::NodeCommit() { Run("NodeCommit", nullptr); }
void TAgentServiceSoapIntf::NodeDestroy() { Run("NodeDestroy", nullptr); }
void TAgentServiceSoapIntf::NodeRestart() { Run("NodeRestart", nullptr); }
void TAgentServiceSoapIntf::NodeStart() { Run("NodeStart", nullptr); }
void TAgentServiceSoapIntf::NodeStop() { Run("NodeStop", nullptr); }

void TAgentServiceSoapIntf::PrivateNodeCommit(const std::string &projectName, const std::string &domainName) {
  Run("PrivateNodeCommit", [&](TWireWriter &p) {
    p.Text("pProjectName", projectName);
    p.Text("pDomainName", domainName);
  });
}

void TAgentServiceSoapIntf::RemoveSecondaryDomainName(const std::string &domainName) {
  Run("RemoveSecondaryDomainName", [&](TWireWriter &p) { p.Text("pDomainName", domainName); });
}

void TAgentServiceSoapIntf::RestoreBackup(const std::string &primaryNodeID, const std::string &backupID) {
  Run("RestoreBackup", [&](TWireWriter &p) {
    p.Text("pPrimaryNodeID", primaryNodeID);
    p.Text("pBackupID", backupID);
  });
}

void TAgentServiceSoapIntf::SaveNodeImage(const std::string &nodeImageAddress) {
  Run("SaveNodeImage", [&](TWireWriter &p) { p.Text("pNodeImageAddress", nodeImageAddress); });
}

} // namespace bravel::deploy
