// The node agent of an application server: its records and its SOAP client,
// which logs on to a node and lists, commits, starts, stops, removes, backs
// up and images it. File contents go through the agent's transfer pages,
// not through this client.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "deploy/ServiceSoapClient.h"
#include "deploy/WireRecord.h"
#include "foundation/Serializer.h"
#include "platform/rtl/StringList.h"

namespace bravel::deploy {

// One file of a node.
class TTFileAttributes : public TWireRecord<TTFileAttributes> {
  BRAVEL_SERIALIZABLE_CLASS(TTFileAttributes, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "TFileAttributes";
  // The path relative to the node folder, beginning with ".\".
  std::string Filename;
  // The MD5 digest of the contents as 32 hexadecimal digits, or "unknown".
  std::string Checksum;

  template <class TFields> void Fields(TFields &f) {
    f.Text("Filename", Filename);
    f.Text("Checksum", Checksum);
  }
};

// Written and read by name: append, never reorder.
enum class TVappStatus : uint8_t { vsUnknown, vsInvalid, vsPaused, vsRunning };
inline constexpr char VappStatusNames[] = "vsUnknown|vsInvalid|vsPaused|vsRunning";
enum class TVappLevel : uint8_t { vwWarning, vwError };
inline constexpr char VappLevelNames[] = "vwWarning|vwError";

class TTVappWarning : public TWireRecord<TTVappWarning> {
  BRAVEL_SERIALIZABLE_CLASS(TTVappWarning, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "TVappWarning";
  TVappLevel Level = TVappLevel::vwWarning;
  std::string Text;

  template <class TFields> void Fields(TFields &f) {
    f.Enumeration("Level", "TVappLevel", Level, VappLevelNames);
    f.Text("Text", Text);
  }
};

// The state of one node. A status name the client does not know reads as
// vsUnknown.
class TTVappNodeState : public TWireRecord<TTVappNodeState> {
  BRAVEL_SERIALIZABLE_CLASS(TTVappNodeState, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "TVappNodeState";
  TVappStatus Status = TVappStatus::vsUnknown;
  TWireList<TTVappWarning> Warnings;

  template <class TFields> void Fields(TFields &f) {
    f.Enumeration("Status", "TVappStatus", Status, VappStatusNames);
    f.List("Warnings", TTVappWarning::WireTypeName, Warnings);
  }
};

// The client of a node agent. The creator sets URL (the agent's address
// followed by "?cls=soap") and, for the operations bound to a session,
// SessionKey (the key LogOn returned, which names the node); no operation
// changes either. Record lists returned are owned by the client (see
// TServiceSoapClient); string lists returned belong to the caller.
class TAgentServiceSoapIntf : public TServiceSoapClient {
public:
  // Used when URL is empty.
  static constexpr char DefaultEndpoint[] = "http://127.0.0.1:9229/?cls=soap";

  TAgentServiceSoapIntf();

  const std::string &SessionKey() const { return FSessionKey; }
  void SetSessionKey(std::string sessionKey) { FSessionKey = std::move(sessionKey); }

  // The operations, in the agent's order.
  virtual void AddSecondaryDomainName(const std::string &domainName);
  virtual TWireList<TTVappNodeState> *CheckNodesStatus(const rtl::TStrings &nodeIDs);
  virtual std::unique_ptr<rtl::TStringList> GetBackupsList();
  virtual std::unique_ptr<rtl::TStringList> GetLogFilesList();
  // An empty folder name lists every file of the node, sub-folders included.
  virtual TWireList<TTFileAttributes> *GetNodeFileList(const std::string &folderName);
  virtual std::unique_ptr<rtl::TStringList> GetRegisteredSecondaryDomainNames();
  virtual void LoadNodeImage(const std::string &nodeImageAddress);
  // An empty key in a reply without fault means the log-on failed.
  virtual void LogOn(const std::string &username, const std::string &password, const std::string &parameters,
                     const std::string &nodeID, std::string &sessionKey);
  virtual void NodeCommit();
  virtual void NodeDestroy();
  virtual void NodeRestart();
  virtual void NodeStart();
  virtual void NodeStop();
  virtual void PrivateNodeCommit(const std::string &projectName, const std::string &domainName);
  virtual void RemoveSecondaryDomainName(const std::string &domainName);
  virtual void RestoreBackup(const std::string &primaryNodeID, const std::string &backupID);
  virtual void SaveNodeImage(const std::string &nodeImageAddress);

private:
  // An operation bound to the session, without result.
  void Run(std::string_view operation, const TWriteParameters &write);
  std::unique_ptr<rtl::TStringList> RunForStrings(std::string_view operation, std::string_view resultName);

  std::string FSessionKey;
};

} // namespace bravel::deploy
