// The hosting account service: its records and its SOAP client, which logs a
// hosting user on, reads the account's deployment options, allocates nodes
// on the hosting servers and manages their domain names and access.
#pragma once

#include <cstdint>
#include <string>

#include "deploy/ServiceSoapClient.h"
#include "deploy/WireRecord.h"
#include "foundation/Serializer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

namespace bravel::deploy {

// Records. Each writes and reads its fields, in the order listed, as child
// elements of the element that stands for it; the element names are the
// service's and differ in case between records where the service's do. A
// record is made empty (empty texts, zeros, false, zero date-times, empty
// lists), its owned sub-records and lists live as long as it does. One
// thread at a time.

class TADS_Asset : public TWireRecord<TADS_Asset> {
  // Names the class and its serialisable base, and stands first in each record here; both names
  // must follow if a class is renamed or copied.
  BRAVEL_SERIALIZABLE_CLASS(TADS_Asset, foundation::TSerializable)

public:
  // The type name given beside the element name when the record is a parameter or a list item. It
  // lacks the "T" of the class name, and it must match the service rather than the class.
  static constexpr char WireTypeName[] = "ADS_Asset";
  // The element names tell "Id" from "ID", and this record uses both endings. Making them uniform
  // would change what goes over the wire.
  std::string Id;
  std::string ProductID;
  std::string Name;
  std::string Family;
  // Zero stands for no date, so test for it before showing or comparing the value.
  rtl::TDateTime PurchaseDate = 0;
  rtl::TDateTime ExpireDate = 0;
  double Quantity = 0;
  std::string AccountID;

  // One list serves both directions: f is a writer when the record is sent and a reader when it is
  // received. A new field needs a member and a line here, at the place the service gives it; a
  // member without a line compiles but never travels.
  template <class TFields> void Fields(TFields &f) {
    f.Text("Id", Id);
    f.Text("ProductID", ProductID);
    f.Text("Name", Name);
    f.Text("Family", Family);
    f.DateTime("PurchaseDate", PurchaseDate);
    f.DateTime("ExpireDate", ExpireDate);
    f.Double("Quantity", Quantity);
    f.Text("AccountID", AccountID);
  }
};

// The shape shared by the list results: the records and a separate count.
// TADS_StoreSupplierProductList, TADS_PicklistEntries and TADS_NameValueList follow it too.
class TADS_AcctAssets : public TWireRecord<TADS_AcctAssets> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_AcctAssets, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_AcctAssets";
  TWireList<TADS_Asset> Records;
  // A field of its own on the wire, not derived from Records. Nothing here keeps the two equal, so
  // loop over the list itself rather than up to Size.
  int32_t Size = 0;

  template <class TFields> void Fields(TFields &f) {
    // A list needs two names: "Records" for the element that holds it and the item's type name for
    // what it contains.
    f.List("Records", TADS_Asset::WireTypeName, Records);
    f.Integer("Size", Size);
  }
};

// What ADSLogin, Login and GetSessionInfo return: the session, the user it belongs to and the
// account's assets in one reply.
class TADS_LoginResult : public TWireRecord<TADS_LoginResult> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_LoginResult, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_LoginResult";
  std::string ServerUrl;
  // The value to hand to the client's SetSessionID. The spelling differs from the client's
  // SessionID, and the element name follows this one.
  std::string SessionId;
  std::string SupplierId;
  std::string ContactId;
  std::string AccountID;
  std::string SupplierTitle;
  std::string Email;
  std::string SSUClass;
  std::string FirstName;
  std::string LastName;
  // A single text, the user's own choice. TADS_ZoneInfo has members of the same three key names,
  // but there each is a whole picklist.
  std::string TimeZoneSidKey;
  std::string LanguageLocaleKey;
  std::string LocaleSidKey;
  std::string Username;
  // Held by value, so it is present even when the reply brings no assets; it is then an empty list
  // with Size 0, and no null check is needed.
  TADS_AcctAssets Assets;
  rtl::TDateTime LastLoginDate = 0;
  std::string SpaceDomain;

  template <class TFields> void Fields(TFields &f) {
    f.Text("ServerUrl", ServerUrl);
    f.Text("SessionId", SessionId);
    f.Text("SupplierId", SupplierId);
    f.Text("ContactId", ContactId);
    f.Text("AccountID", AccountID);
    f.Text("SupplierTitle", SupplierTitle);
    f.Text("Email", Email);
    f.Text("SSUClass", SSUClass);
    f.Text("FirstName", FirstName);
    f.Text("LastName", LastName);
    f.Text("TimeZoneSidKey", TimeZoneSidKey);
    f.Text("LanguageLocaleKey", LanguageLocaleKey);
    f.Text("LocaleSidKey", LocaleSidKey);
    f.Text("Username", Username);
    // A nested record passes its type name as well as its element name, and its own Fields method
    // then covers what lies inside.
    f.Record("Assets", TADS_AcctAssets::WireTypeName, Assets);
    f.DateTime("LastLoginDate", LastLoginDate);
    f.Text("SpaceDomain", SpaceDomain);
  }
};

// Travels both ways: GetAccountInfo returns it and UpdateAccountInfo sends it, so a change to
// Fields affects reading and writing together.
class TADS_AccountDetails : public TWireRecord<TADS_AccountDetails> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_AccountDetails, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_AccountDetails";
  std::string Email;
  std::string FirstName;
  std::string LastName;
  std::string Phone;
  std::string Fax;
  std::string WebSite;
  std::string TimeZone;

  template <class TFields> void Fields(TFields &f) {
    f.Text("Email", Email);
    f.Text("FirstName", FirstName);
    f.Text("LastName", LastName);
    f.Text("Phone", Phone);
    f.Text("Fax", Fax);
    f.Text("WebSite", WebSite);
    f.Text("TimeZone", TimeZone);
  }
};

// One hosting server as the account sees it. It comes back in two places: from
// GetServerAllocationRecords, and in the Servers list of TADS_DeploymentOptions.
class TADS_ServerAllocation : public TWireRecord<TADS_ServerAllocation> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_ServerAllocation, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_ServerAllocation";
  // The identifier of this record. The server operations of the client send theirs under the
  // element name "ServerID", not "ID".
  std::string ID;
  bool IsDeallocated = false;
  bool IsOwned = false;
  std::string ServerRefNum;
  std::string DomainName;
  std::string IPAddress;
  std::string ServerName;
  std::string ServerGrade;
  std::string ServerUsage;
  std::string ServerType;
  std::string ServerCountry;
  std::string ServerCity;
  std::string ServerState;
  // Three separate flags, not one choice: the record itself allows several to be true at once, or
  // none.
  bool ForProduction = false;
  bool ForDevelopment = false;
  bool ForDemonstration = false;
  bool ServerIsDown = false;
  bool IsPartOfBravelFarm = false;
  // Plain texts rather than records, so Fields hands them to Strings, which takes no item type
  // name.
  rtl::TStringList SharedWith;
  std::string ServerReadyState;

  template <class TFields> void Fields(TFields &f) {
    f.Text("ID", ID);
    f.Boolean("IsDeallocated", IsDeallocated);
    f.Boolean("IsOwned", IsOwned);
    f.Text("ServerRefNum", ServerRefNum);
    f.Text("DomainName", DomainName);
    f.Text("IPAddress", IPAddress);
    f.Text("ServerName", ServerName);
    f.Text("ServerGrade", ServerGrade);
    f.Text("ServerUsage", ServerUsage);
    f.Text("ServerType", ServerType);
    f.Text("ServerCountry", ServerCountry);
    f.Text("ServerCity", ServerCity);
    f.Text("ServerState", ServerState);
    f.Boolean("ForProduction", ForProduction);
    f.Boolean("ForDevelopment", ForDevelopment);
    f.Boolean("ForDemonstration", ForDemonstration);
    f.Boolean("ServerIsDown", ServerIsDown);
    f.Boolean("IsPartOfBravelFarm", IsPartOfBravelFarm);
    f.Strings("SharedWith", SharedWith);
    f.Text("ServerReadyState", ServerReadyState);
  }
};

// One node together with a flat copy of details of its server, such as grade, country and IP
// address. The copy is not linked to a TADS_ServerAllocation: changing one record leaves the other
// as it was.
class TADS_NodeAllocation : public TWireRecord<TADS_NodeAllocation> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_NodeAllocation, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_NodeAllocation";
  // Distinct from NodeID below. The client's node operations send a parameter named "NodeID", so
  // do not pass this one by mistake.
  std::string ID;
  std::string NodeID;
  std::string Description;
  std::string DomainName;
  std::string NodeRefNum;
  std::string AgentDomainName;
  std::string ProjectName;
  // Text, as in the client's SetNodeDeploymentState. Calling that operation does not touch records
  // already read; read them again to see the new state.
  std::string DeploymentState;
  std::string DeploymentMode;
  bool IsDeallocated = false;
  bool IsOwned = false;
  bool RunOnBravelFarm = false;
  rtl::TDateTime LastModifiedDate = 0;
  rtl::TDateTime CreatedDate = 0;
  std::string ServerGrade;
  std::string ServerUsage;
  std::string ServerType;
  std::string ServerCountry;
  std::string ServerState;
  std::string ServerCity;
  bool ServerIsDown = false;
  std::string ServerReadyState;
  std::string IPAddress;
  rtl::TStringList SharedWith;

  template <class TFields> void Fields(TFields &f) {
    f.Text("ID", ID);
    f.Text("NodeID", NodeID);
    f.Text("Description", Description);
    f.Text("DomainName", DomainName);
    f.Text("NodeRefNum", NodeRefNum);
    f.Text("AgentDomainName", AgentDomainName);
    f.Text("ProjectName", ProjectName);
    f.Text("DeploymentState", DeploymentState);
    f.Text("DeploymentMode", DeploymentMode);
    f.Boolean("IsDeallocated", IsDeallocated);
    f.Boolean("IsOwned", IsOwned);
    f.Boolean("RunOnBravelFarm", RunOnBravelFarm);
    f.DateTime("LastModifiedDate", LastModifiedDate);
    f.DateTime("CreatedDate", CreatedDate);
    f.Text("ServerGrade", ServerGrade);
    f.Text("ServerUsage", ServerUsage);
    f.Text("ServerType", ServerType);
    f.Text("ServerCountry", ServerCountry);
    // State before city here; the server allocation has them the other way.
    f.Text("ServerState", ServerState);
    f.Text("ServerCity", ServerCity);
    f.Boolean("ServerIsDown", ServerIsDown);
    f.Text("ServerReadyState", ServerReadyState);
    f.Text("IPAddress", IPAddress);
    f.Strings("SharedWith", SharedWith);
  }
};

// Gathers in one reply what a deployment can choose from: servers, existing nodes, locations and
// the two node counts.
class TADS_DeploymentOptions : public TWireRecord<TADS_DeploymentOptions> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_DeploymentOptions, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_DeploymentOptions";
  // The lists are members held by value. A pointer to an item must not outlive this record, which
  // the client owns when it came from GetDeploymentOptions.
  TWireList<TADS_ServerAllocation> Servers;
  TWireList<TADS_NodeAllocation> Nodes;
  rtl::TStringList Locations;
  // Texts on the wire, not integers.
  std::string NodesAssetCount;
  // May be empty, as in a new record, so a caller that compares it with NodesAssetCount must
  // convert both and settle what an empty text means. Compared as texts, "9" would come after
  // "10".
  std::string NodesInUseCount;

  template <class TFields> void Fields(TFields &f) {
    f.List("Servers", TADS_ServerAllocation::WireTypeName, Servers);
    f.List("Nodes", TADS_NodeAllocation::WireTypeName, Nodes);
    // Items without a type name, unlike the two lists above, because they are bare strings.
    f.Strings("Locations", Locations);
    f.Text("NodesAssetCount", NodesAssetCount);
    f.Text("NodesInUseCount", NodesInUseCount);
  }
};

// The request record of AllocateNode, filled by the caller. Whether the domain is registered is
// not part of it: that flag is a separate parameter of the operation.
class TADS_NewNodeDetails : public TWireRecord<TADS_NewNodeDetails> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_NewNodeDetails, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_NewNodeDetails";
  std::string ServerDomainName;
  std::string DomainName;
  std::string DeploymentMode;
  std::string ServerLocation;
  std::string ServerClass;
  std::string ProjectName;
  std::string Description;
  // Left empty in a new record. Set it just when an earlier node is meant, since the text goes out
  // as it stands.
  std::string ReallocatedNodeID;

  template <class TFields> void Fields(TFields &f) {
    f.Text("ServerDomainName", ServerDomainName);
    f.Text("DomainName", DomainName);
    f.Text("DeploymentMode", DeploymentMode);
    f.Text("ServerLocation", ServerLocation);
    f.Text("ServerClass", ServerClass);
    f.Text("ProjectName", ProjectName);
    f.Text("Description", Description);
    f.Text("ReallocatedNodeID", ReallocatedNodeID);
  }
};

// The reply to AllocateNode: where the new node lives and the identifier to use for it from then
// on.
class TADS_NewNodeResult : public TWireRecord<TADS_NewNodeResult> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_NewNodeResult, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_NewNodeResult";
  std::string TargetIPAddress;
  std::string TargetDomainName;
  // Ends in "Id" while NodeID below ends in "ID"; keep each as it is, since these spellings are
  // also the element names.
  std::string TargetServerId;
  std::string NodeID;

  template <class TFields> void Fields(TFields &f) {
    f.Text("TargetIPAddress", TargetIPAddress);
    f.Text("TargetDomainName", TargetDomainName);
    f.Text("TargetServerId", TargetServerId);
    f.Text("NodeID", NodeID);
  }
};

// Sent by AddNotification and returned in the list of GetNotifications, so both operations depend
// on this one field list.
class TADS_Notification : public TWireRecord<TADS_Notification> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_Notification, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_Notification";
  // No default to the present time: a caller that leaves it alone sends the zero date.
  rtl::TDateTime NotificationDate = 0;
  std::string NotificationMsg;
  std::string Title;
  std::string NotificationType;
  bool IsRead = false;

  template <class TFields> void Fields(TFields &f) {
    f.DateTime("NotificationDate", NotificationDate);
    f.Text("NotificationMsg", NotificationMsg);
    f.Text("Title", Title);
    f.Text("NotificationType", NotificationType);
    f.Boolean("IsRead", IsRead);
  }
};

// Sent by RegisterEvent and returned by GetEvents. As with a notification, the date starts at zero
// and is the caller's to set.
class TADS_Event : public TWireRecord<TADS_Event> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_Event, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_Event";
  std::string EventName;
  std::string Description;
  rtl::TDateTime EventDateTime = 0;
  // A text, so the class accepts any level; nothing here limits it to a known set or gives it an
  // order.
  std::string EventLevel;
  std::string Source;

  template <class TFields> void Fields(TFields &f) {
    f.Text("EventName", EventName);
    f.Text("Description", Description);
    f.DateTime("EventDateTime", EventDateTime);
    f.Text("EventLevel", EventLevel);
    f.Text("Source", Source);
  }
};

class TADS_StoreSupplierProduct : public TWireRecord<TADS_StoreSupplierProduct> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_StoreSupplierProduct, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_StoreSupplierProduct";
  std::string Id;
  // "ProductId" here but "ProductID" in TADS_Asset. Code copied from one record to the other must
  // take on the spelling of its own element.
  std::string ProductId;
  std::string Title;
  std::string Description;
  // A binary floating-point value: 0.1 has no exact form in it, so round sums before comparing or
  // showing them. The record carries no currency.
  double UnitPrice = 0;
  bool AvailableFree = false;

  template <class TFields> void Fields(TFields &f) {
    f.Text("Id", Id);
    f.Text("ProductId", ProductId);
    f.Text("Title", Title);
    f.Text("Description", Description);
    f.Double("UnitPrice", UnitPrice);
    f.Boolean("AvailableFree", AvailableFree);
  }
};

class TADS_StoreSupplierProductList : public TWireRecord<TADS_StoreSupplierProductList> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_StoreSupplierProductList, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_StoreSupplierProductList";
  TWireList<TADS_StoreSupplierProduct> Records;
  int32_t Size = 0;

  template <class TFields> void Fields(TFields &f) {
    f.List("Records", TADS_StoreSupplierProduct::WireTypeName, Records);
    f.Integer("Size", Size);
  }
};

// One choice of a picklist: DisplayLabel is the text to show and Value the one to store or send
// back.
class TADS_PicklistValue : public TWireRecord<TADS_PicklistValue> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_PicklistValue, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_PicklistValue";
  std::string DisplayLabel;
  std::string Value;

  template <class TFields> void Fields(TFields &f) {
    f.Text("DisplayLabel", DisplayLabel);
    f.Text("Value", Value);
  }
};

// Used three times over in TADS_ZoneInfo, so a change here alters all three of its picklists.
class TADS_PicklistEntries : public TWireRecord<TADS_PicklistEntries> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_PicklistEntries, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_PicklistEntries";
  TWireList<TADS_PicklistValue> Records;
  int32_t Size = 0;

  template <class TFields> void Fields(TFields &f) {
    f.List("Records", TADS_PicklistValue::WireTypeName, Records);
    f.Integer("Size", Size);
  }
};

// The choices for language, time zone and locale, each a complete picklist. The client can fetch
// it without a session, through GetTimeZoneInfo.
class TADS_ZoneInfo : public TWireRecord<TADS_ZoneInfo> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_ZoneInfo, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_ZoneInfo";
  TADS_PicklistEntries LanguageLocaleKey;
  TADS_PicklistEntries TimeZoneSidKey;
  TADS_PicklistEntries LocaleSidKey;

  template <class TFields> void Fields(TFields &f) {
    // The three members have the same type, so the element name alone tells them apart. A name
    // paired with the wrong member would still compile and would put, say, the time zones in the
    // language list.
    f.Record("LanguageLocaleKey", TADS_PicklistEntries::WireTypeName, LanguageLocaleKey);
    f.Record("TimeZoneSidKey", TADS_PicklistEntries::WireTypeName, TimeZoneSidKey);
    f.Record("LocaleSidKey", TADS_PicklistEntries::WireTypeName, LocaleSidKey);
  }
};

// A name and value pair, the item type of TADS_NameValueList. The record does not keep names
// unique within a list.
class TADS_Option : public TWireRecord<TADS_Option> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_Option, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_Option";
  std::string Name;
  std::string Value;

  template <class TFields> void Fields(TFields &f) {
    f.Text("Name", Name);
    f.Text("Value", Value);
  }
};

// The result of GetUserEmailByID. Looking up one name means walking through Records, as there is
// no index.
class TADS_NameValueList : public TWireRecord<TADS_NameValueList> {
  BRAVEL_SERIALIZABLE_CLASS(TADS_NameValueList, foundation::TSerializable)

public:
  static constexpr char WireTypeName[] = "ADS_NameValueList";
  TWireList<TADS_Option> Records;
  int32_t Size = 0;

  template <class TFields> void Fields(TFields &f) {
    f.List("Records", TADS_Option::WireTypeName, Records);
    f.Integer("Size", Size);
  }
};

// The wire type names of the two records that the client sends without a
// class of its own: the caller passes any serialisable object.
inline constexpr char NewAccountDetailsType[] = "ADS_NewAcctDetails";
// This type name and the one above are the caller's contract: the object passed must write the
// fields that the service knows under that name, which the compiler cannot check.
inline constexpr char UpdateUsernamePasswordDetailsType[] = "ADS_UpdateUsernamePasswordDetails";

// The client of the hosting account service. The creator sets URL (the
// service's account endpoint) and, for the operations bound to a session,
// SessionID (the identifier a log-on returned); no operation changes
// either. Every operation is one HTTP request; results are owned by the
// client (see TServiceSoapClient). Passwords are sent as given: the caller
// prepares the form the service expects.
class TActiveDirectoryServiceSoapIntf : public TServiceSoapClient {
public:
  // Used when URL is empty.
  static constexpr char DefaultEndpoint[] = "http://localhost/?cls=soap";

  // Leaves the session identifier empty. For a bound operation the order is to construct, set URL,
  // log on, pass the result's SessionId to SetSessionID, and then call.
  TActiveDirectoryServiceSoapIntf();

  // A reference to the client's own string: it shows a later SetSessionID and must not outlive the
  // client. Copy it to keep the old value.
  const std::string &SessionID() const { return FSessionID; }
  // Takes the text by value and moves it in, so the argument may even be a field of a result this
  // client owns. An empty text is accepted and clears the identifier.
  void SetSessionID(std::string sessionID) { FSessionID = std::move(sessionID); }

  // The operations, in the service's order.
  virtual void AddDomainName(const std::string &nodeID, const std::string &domainName);
  virtual void AddNotification(TADS_Notification &notification);
  // Hands back a pointer owned by the client, as the other operations with a result do; do not
  // delete it, and copy what must outlive the client.
  virtual TADS_LoginResult *ADSLogin(const std::string &username, const std::string &password);
  virtual TADS_NewNodeResult *AllocateNode(TADS_NewNodeDetails &newNodeDetails, bool registerDomain);
  // newAccount is written under the type "ADS_NewAcctDetails".
  virtual void CreateNewAccount(foundation::TSerializable &newAccount, std::string &newAccountID);
  virtual void DeallocateNode(const std::string &nodeID);
  virtual void DeleteNode(const std::string &nodeID);
  virtual TADS_AcctAssets *GetAccountAssets(const std::string &accountID);
  virtual TADS_AccountDetails *GetAccountInfo();
  virtual TADS_DeploymentOptions *GetDeploymentOptions();
  virtual TWireList<TADS_Event> *GetEvents(int32_t startingOffset, int32_t batchSize);
  virtual TWireList<TADS_NodeAllocation> *GetNodeAllocationRecords(const std::string &serverIds, int32_t filter);
  // Offset first, then batch size. Both are int32_t, so swapped arguments go unnoticed by the
  // compiler; GetEvents has the same order.
  virtual TWireList<TADS_Notification> *GetNotifications(int32_t startingOffset, int32_t batchSize);
  // Sends the list; the reply is not read and the list stays as it was.
  virtual void GetRegisteredDomainNames(const std::string &nodeID, const rtl::TStrings &domainNames,
                                        int32_t startingOffset, int32_t batchSize);
  virtual TWireList<TADS_ServerAllocation> *GetServerAllocationRecords();
  virtual TADS_LoginResult *GetSessionInfo();
  virtual TADS_StoreSupplierProductList *GetStoreSupplierItems(const std::string &supplierID);
  virtual TADS_ZoneInfo *GetTimeZoneInfo();
  virtual TADS_NameValueList *GetUserEmailByID(const rtl::TStrings &userIDs);
  virtual TADS_LoginResult *Login(const std::string &username, const std::string &password);
  // Tells the service alone. To drop the identifier here as well, follow it with SetSessionID and
  // an empty text.
  virtual void Logout();
  virtual void ProvideAccessToNode(const std::string &nodeID, const std::string &username);
  virtual void ProvideAccessToServer(const std::string &serverID, const std::string &username);
  virtual void RegisterEvent(TADS_Event &event);
  // Takes its arguments in the same order as ProvideAccessToNode, the node first and the user
  // second. Both are strings, so the order is the caller's to keep.
  virtual void RemoveAccessToNode(const std::string &nodeID, const std::string &username);
  virtual void RemoveAccessToServer(const std::string &serverID, const std::string &username);
  virtual void RemoveDomainName(const std::string &nodeID, const std::string &domainName);
  virtual void RenameServer(const std::string &serverID, const std::string &serverName);
  virtual void ResetPassword(const std::string &username);
  virtual void SetBravelSpaceDomainName(const std::string &domainName);
  virtual void SetNodeDeploymentState(const std::string &nodeID, const std::string &deploymentState);
  virtual void UpdateAccountInfo(TADS_AccountDetails &accountDetails);
  virtual void UpdateNodeDescription(const std::string &nodeID, const std::string &description);
  // details is written under the type "ADS_UpdateUsernamePasswordDetails".
  virtual void UpdateUsernamePassword(foundation::TSerializable &details);
  // False when the reply has no IsValid element or its text is neither
  // "true" nor "1".
  virtual bool ValidateSFAdminSession(const std::string &sfSessionID, const std::string &sfUrl,
                                      const std::string &sfUserID);

private:
  // An operation without result.
  void Run(std::string_view operation, bool sessionBound, const TWriteParameters &write);
  // Two text parameters, bound to the session, no result.
  void RunTexts(std::string_view operation, std::string_view name1, const std::string &value1,
                std::string_view name2, const std::string &value2);

  // Passed along with every operation, together with a flag that says whether it is bound to the
  // session. The flag is false for ADSLogin, CreateNewAccount, GetTimeZoneInfo, Login,
  // ResetPassword and ValidateSFAdminSession, and true for the rest.
  std::string FSessionID;
};

} // namespace bravel::deploy
