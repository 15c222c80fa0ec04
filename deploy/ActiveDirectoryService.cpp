// The client of the hosting account service.
#include "deploy/ActiveDirectoryService.h"

#include "foundation/Serializer.h"

namespace bravel::deploy {

// The base gets the default endpoint and the text "SessionID" once, here. The identifier itself
// starts empty and is handed over anew with each operation, so a change through SetSessionID
// counts from the next call on.
TActiveDirectoryServiceSoapIntf::TActiveDirectoryServiceSoapIntf()
    : TServiceSoapClient(DefaultEndpoint, "SessionID") {}

// The common path of the operations that return nothing: it adds the session identifier and passes
// null in place of a reply reader. write may itself be null for an operation without parameters,
// as Logout shows.
void TActiveDirectoryServiceSoapIntf::Run(std::string_view operation, bool sessionBound,
                                          const TWriteParameters &write) {
  RunOperation(operation, sessionBound, FSessionID, write, nullptr);
}

// The lambda refers to the arguments instead of copying them, so it is good only while this call
// lasts. The texts go out in argument order: name1 with value1, then name2 with value2.
void TActiveDirectoryServiceSoapIntf::RunTexts(std::string_view operation, std::string_view name1,
                                               const std::string &value1, std::string_view name2,
                                               const std::string &value2) {
  Run(operation, true, [&](TWireWriter &p) {
    p.Text(name1, value1);
    p.Text(name2, value2);
  });
}

// With nodeID "n1" and domainName "shop" the parameters are NodeID = "n1", then DomainName =
// "shop". Both are plain strings, so swapped arguments would compile and go out under the wrong
// names.
void TActiveDirectoryServiceSoapIntf::AddDomainName(const std::string &nodeID, const std::string &domainName) {
  RunTexts("AddDomainName", "NodeID", nodeID, "DomainName", domainName);
}

// The record is taken by non-const reference because its Fields method, which serves writing and
// reading alike, is not const.
void TActiveDirectoryServiceSoapIntf::AddNotification(TADS_Notification &notification) {
  Run("AddNotification", true,
      [&](TWireWriter &p) { p.Record("Notification", TADS_Notification::WireTypeName, notification); });
}

// Not bound to a session, so it can run before an identifier is set. The SessionId in the result
// is not stored in the client: the caller passes it to SetSessionID before the operations that are
// bound to one.
TADS_LoginResult *TActiveDirectoryServiceSoapIntf::ADSLogin(const std::string &username,
                                                            const std::string &password) {
  return RunForResult<TADS_LoginResult>(
      "ADSLogin", false, FSessionID,
      [&](TWireWriter &p) {
        p.Text("Username", username);
        p.Text("Password", password);
      },
      "LoginResult");
}

// The record goes first and the flag second. The NodeID of the result is the identifier that the
// node operations, such as UpdateNodeDescription, take.
TADS_NewNodeResult *TActiveDirectoryServiceSoapIntf::AllocateNode(TADS_NewNodeDetails &newNodeDetails,
                                                                  bool registerDomain) {
  return RunForResult<TADS_NewNodeResult>(
      "AllocateNode", true, FSessionID,
      [&](TWireWriter &p) {
        p.Record("NewNodeDetails", TADS_NewNodeDetails::WireTypeName, newNodeDetails);
        p.Boolean("RegisterDomain", registerDomain);
      },
      "NewNodeResult");
}

void TActiveDirectoryServiceSoapIntf::CreateNewAccount(foundation::TSerializable &newAccount,
                                                       std::string &newAccountID) {
  // An output: a reply without the identifier gives an empty one.
  newAccountID.clear();
  // The identifier was emptied before the request, so a call that fails before the reply is read
  // leaves no earlier value behind. The reader then fills the caller's string directly by
  // reference.
  RunOperation(
      "CreateNewAccount", false, FSessionID,
      [&](TWireWriter &p) { p.Record("NewAccount", NewAccountDetailsType, newAccount); },
      [&](TWireReader &r) { r.Text("NewAccountID", newAccountID); });
}

// Sends the same single parameter as DeleteNode; the operation name alone tells the service which
// of the two is meant.
void TActiveDirectoryServiceSoapIntf::DeallocateNode(const std::string &nodeID) {
  Run("DeallocateNode", true, [&](TWireWriter &p) { p.Text("NodeID", nodeID); });
}

void TActiveDirectoryServiceSoapIntf::DeleteNode(const std::string &nodeID) {
  Run("DeleteNode", true, [&](TWireWriter &p) { p.Text("NodeID", nodeID); });
}

// "Assets" names the reply element that the result is read from, while the result's own type name
// is "ADS_AcctAssets". The two are separate and must both match the service.
TADS_AcctAssets *TActiveDirectoryServiceSoapIntf::GetAccountAssets(const std::string &accountID) {
  return RunForResult<TADS_AcctAssets>(
      "GetAccountAssets", true, FSessionID, [&](TWireWriter &p) { p.Text("AccountID", accountID); }, "Assets");
}

// Null stands for no parameters: the account is not named by an argument, so the session
// identifier is all this call supplies to tell it.
TADS_AccountDetails *TActiveDirectoryServiceSoapIntf::GetAccountInfo() {
  return RunForResult<TADS_AccountDetails>("GetAccountInfo", true, FSessionID, nullptr, "AccountDetails");
}

TADS_DeploymentOptions *TActiveDirectoryServiceSoapIntf::GetDeploymentOptions() {
  return RunForResult<TADS_DeploymentOptions>("GetDeploymentOptions", true, FSessionID, nullptr,
                                              "DeploymentOptions");
}

// Makes one request and returns one batch. Offset and size go out unchecked, negative or zero
// included, and a caller that wants more calls again with another offset.
TWireList<TADS_Event> *TActiveDirectoryServiceSoapIntf::GetEvents(int32_t startingOffset, int32_t batchSize) {
  return RunForResult<TWireList<TADS_Event>>(
      "GetEvents", true, FSessionID,
      [&](TWireWriter &p) {
        p.Integer("StartingOffset", startingOffset);
        p.Integer("BatchSize", batchSize);
      },
      "Events");
}

// serverIds travels as one text, not as a list of strings, so several identifiers must already be
// joined in the form the service reads. The filter is passed on without a check.
TWireList<TADS_NodeAllocation> *
TActiveDirectoryServiceSoapIntf::GetNodeAllocationRecords(const std::string &serverIds, int32_t filter) {
  return RunForResult<TWireList<TADS_NodeAllocation>>(
      "GetNodeAllocationRecords", true, FSessionID,
      [&](TWireWriter &p) {
        p.Text("ServerIds", serverIds);
        p.Integer("Filter", filter);
      },
      "Nodes");
}

TWireList<TADS_Notification> *TActiveDirectoryServiceSoapIntf::GetNotifications(int32_t startingOffset,
                                                                                int32_t batchSize) {
  return RunForResult<TWireList<TADS_Notification>>(
      "GetNotifications", true, FSessionID,
      [&](TWireWriter &p) {
        p.Integer("StartingOffset", startingOffset);
        p.Integer("BatchSize", batchSize);
      },
      "Notifications");
}

void TActiveDirectoryServiceSoapIntf::GetRegisteredDomainNames(const std::string &nodeID,
                                                               const rtl::TStrings &domainNames,
                                                               int32_t startingOffset, int32_t batchSize) {
  Run("GetRegisteredDomainNames", true, [&](TWireWriter &p) {
    p.Text("NodeID", nodeID);
    p.Strings("DomainNames", domainNames);
    p.Integer("StartingOffset", startingOffset);
    p.Integer("BatchSize", batchSize);
  });
}

TWireList<TADS_ServerAllocation> *TActiveDirectoryServiceSoapIntf::GetServerAllocationRecords() {
  return RunForResult<TWireList<TADS_ServerAllocation>>("GetServerAllocationRecords", true, FSessionID, nullptr,
                                                        "Servers");
}

// Returns the same record type as the two log-on operations, but for the session already held.
// FSessionID stays as it is, whatever SessionId the result carries.
TADS_LoginResult *TActiveDirectoryServiceSoapIntf::GetSessionInfo() {
  return RunForResult<TADS_LoginResult>("GetSessionInfo", true, FSessionID, nullptr, "LoginResult");
}

TADS_StoreSupplierProductList *TActiveDirectoryServiceSoapIntf::GetStoreSupplierItems(const std::string &supplierID) {
  return RunForResult<TADS_StoreSupplierProductList>(
      "GetStoreSupplierItems", true, FSessionID, [&](TWireWriter &p) { p.Text("SupplierID", supplierID); },
      "Products");
}

// Not bound to a session, so the picklists can be read before anyone has logged on.
TADS_ZoneInfo *TActiveDirectoryServiceSoapIntf::GetTimeZoneInfo() {
  return RunForResult<TADS_ZoneInfo>("GetTimeZoneInfo", false, FSessionID, nullptr, "ZoneInfo");
}

// The identifiers go out as a list of strings in one request, and the answers come back as name
// and value pairs. Match them by name rather than by position, since nothing here ties the two
// orders together.
TADS_NameValueList *TActiveDirectoryServiceSoapIntf::GetUserEmailByID(const rtl::TStrings &userIDs) {
  return RunForResult<TADS_NameValueList>(
      "GetUserEmailByID", true, FSessionID, [&](TWireWriter &p) { p.Strings("UserIDs", userIDs); }, "Results");
}

// Sends the same parameters and reads the same result as ADSLogin under another operation name. As
// there, the caller must store the returned SessionId itself.
TADS_LoginResult *TActiveDirectoryServiceSoapIntf::Login(const std::string &username, const std::string &password) {
  return RunForResult<TADS_LoginResult>(
      "Login", false, FSessionID,
      [&](TWireWriter &p) {
        p.Text("Username", username);
        p.Text("Password", password);
      },
      "LoginResult");
}

// FSessionID keeps its value afterwards, so later bound operations still pass the old identifier
// until SetSessionID replaces it.
void TActiveDirectoryServiceSoapIntf::Logout() { Run("Logout", true, nullptr); }

void TActiveDirectoryServiceSoapIntf::ProvideAccessToNode(const std::string &nodeID, const std::string &username) {
  RunTexts("ProvideAccessToNode", "NodeID", nodeID, "Username", username);
}

void TActiveDirectoryServiceSoapIntf::ProvideAccessToServer(const std::string &serverID,
                                                            const std::string &username) {
  RunTexts("ProvideAccessToServer", "ServerID", serverID, "Username", username);
}

void TActiveDirectoryServiceSoapIntf::RegisterEvent(TADS_Event &event) {
  Run("RegisterEvent", true, [&](TWireWriter &p) { p.Record("Event", TADS_Event::WireTypeName, event); });
}

void TActiveDirectoryServiceSoapIntf::RemoveAccessToNode(const std::string &nodeID, const std::string &username) {
  RunTexts("RemoveAccessToNode", "NodeID", nodeID, "Username", username);
}

void TActiveDirectoryServiceSoapIntf::RemoveAccessToServer(const std::string &serverID,
                                                           const std::string &username) {
  RunTexts("RemoveAccessToServer", "ServerID", serverID, "Username", username);
}

void TActiveDirectoryServiceSoapIntf::RemoveDomainName(const std::string &nodeID, const std::string &domainName) {
  RunTexts("RemoveDomainName", "NodeID", nodeID, "DomainName", domainName);
}

void TActiveDirectoryServiceSoapIntf::RenameServer(const std::string &serverID, const std::string &serverName) {
  RunTexts("RenameServer", "ServerID", serverID, "ServerName", serverName);
}

// Not bound to a session: the user is named by the parameter alone, and no new password comes back
// through this call.
void TActiveDirectoryServiceSoapIntf::ResetPassword(const std::string &username) {
  Run("ResetPassword", false, [&](TWireWriter &p) { p.Text("Username", username); });
}

void TActiveDirectoryServiceSoapIntf::SetBravelSpaceDomainName(const std::string &domainName) {
  Run("SetBravelSpaceDomainName", true, [&](TWireWriter &p) { p.Text("DomainName", domainName); });
}

// The state is free text here; a misspelt one is not caught before it reaches the service.
void TActiveDirectoryServiceSoapIntf::SetNodeDeploymentState(const std::string &nodeID,
                                                             const std::string &deploymentState) {
  RunTexts("SetNodeDeploymentState", "NodeID", nodeID, "DeploymentState", deploymentState);
}

// Fields visits the whole record, not just what the caller altered. To change one value, start
// from a filled record, such as the one GetAccountInfo returns.
void TActiveDirectoryServiceSoapIntf::UpdateAccountInfo(TADS_AccountDetails &accountDetails) {
  Run("UpdateAccountInfo", true, [&](TWireWriter &p) {
    p.Record("AccountDetails", TADS_AccountDetails::WireTypeName, accountDetails);
  });
}

void TActiveDirectoryServiceSoapIntf::UpdateNodeDescription(const std::string &nodeID,
                                                            const std::string &description) {
  RunTexts("UpdateNodeDescription", "NodeID", nodeID, "Description", description);
}

// The type name comes from the constant, not from the object, so any class may be passed as long
// as its fields are those the service expects under that name.
void TActiveDirectoryServiceSoapIntf::UpdateUsernamePassword(foundation::TSerializable &details) {
  Run("UpdateUsernamePassword", true,
      [&](TWireWriter &p) { p.Record("Details", UpdateUsernamePasswordDetailsType, details); });
}

// The session to be checked is the one in sfSessionID, a parameter. The client's own FSessionID is
// a different identifier, and the operation is not bound to it.
bool TActiveDirectoryServiceSoapIntf::ValidateSFAdminSession(const std::string &sfSessionID,
                                                             const std::string &sfUrl,
                                                             const std::string &sfUserID) {
  // Must have a value before the request, since the reply reader sets it by reference and may find
  // nothing to set.
  bool valid = false;
  RunOperation(
      "ValidateSFAdminSession", false, FSessionID,
      [&](TWireWriter &p) {
        p.Text("SFSessionID", sfSessionID);
        p.Text("SFUrl", sfUrl);
        p.Text("SFUserID", sfUserID);
      },
      [&](TWireReader &r) { r.Boolean("IsValid", valid); });
  return valid;
}

} // namespace bravel::deploy
