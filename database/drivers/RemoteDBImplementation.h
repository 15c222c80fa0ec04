// The remote driver: an outside data source served by a driver library
// written to database/remote_driver_abi.h. The library is loaded from the
// "Dll" folder of the installed package that brought its service-connector
// type; it makes one connection object through its export, and the driver
// forwards connecting, listings, definitions, data types, delimiters and
// data sets to it. Schema changes, scripts and storage keep the driver
// interface's do-nothing defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/remote_driver_abi.h"
#include "platform/rtl/Exception.h"

namespace bravel::database {

// Every failure a driver library reports, or a refusal of what it handed
// over, with the message as its text.
class RemoteException : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

inline constexpr char RemoteConnectionFailed[] = "Connection to remote datasource failed.";

namespace remote {

// One reference to a library object; released when it goes.
template <class T> class TRef {
public:
  TRef() = default;
  explicit TRef(T *object) : FObject(object) {}
  ~TRef() { Reset(); }
  TRef(const TRef &) = delete;
  TRef &operator=(const TRef &) = delete;
  TRef(TRef &&other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  TRef &operator=(TRef &&other) noexcept {
    if (this != &other) {
      Reset();
      FObject = std::exchange(other.FObject, nullptr);
    }
    return *this;
  }
  void Reset() {
    if (FObject && FObject->vtbl && FObject->vtbl->release)
      FObject->vtbl->release(FObject);
    FObject = nullptr;
  }
  T *Get() const { return FObject; }
  T **Out() {
    Reset();
    return &FObject;
  }
  explicit operator bool() const { return FObject != nullptr && FObject->vtbl != nullptr; }
  const auto &V() const { return *FObject->vtbl; }

private:
  T *FObject = nullptr;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUTF8(std::string_view bytes);
// The text a library handed out, freed through its own free function.
// Raises RemoteException for a text over the limit or not UTF-8; bytes
// takes any bytes within the limit.
std::string TakeText(brv_text &text, bool bytes = false);

// A library value as the host keeps it; the library's text is freed.
struct TValue {
  int32_t Kind = BRV_VT_NULL;
  bool Boolean = false;
  int64_t Integer = 0;
  double Real = 0;
  std::string Text; // BRV_VT_TEXT and BRV_VT_BYTES

  static TValue Null() { return {}; }
  static TValue OfText(std::string text) {
    TValue value;
    value.Kind = BRV_VT_TEXT;
    value.Text = std::move(text);
    return value;
  }
  static TValue OfInteger(int64_t integer) {
    TValue value;
    value.Kind = BRV_VT_INT;
    value.Integer = integer;
    return value;
  }
  bool IsNull() const { return Kind == BRV_VT_NULL; }
  // The value as text: numbers in their shortest exact form, yes/no as 1/0.
  std::string AsString() const;
  bool operator==(const TValue &other) const = default;
};
// Takes a library's variant (freeing its text); an array or an unknown
// kind from a library is refused.
TValue TakeValue(brv_variant &variant);
// A variant that borrows value's text for one call.
brv_variant LendValue(const TValue &value);

// The connection text the export is given: every value between double
// quotes with inner double quotes doubled, in the order DriverID, DBName,
// DBLocation, UserID, Password, DBMSName, Params.
std::string BuildConnectionText(const TDBAddress &address);

// Empty when a driver library may be loaded from path: an absolute path
// without "." or ".." parts whose file sits directly in a folder named
// "Dll", also once links are followed. Otherwise the refusal's message.
std::string CheckLibraryPath(const std::string &path);

} // namespace remote

class TRemoteDBImplementation;

// The library's type list: filled once, when the manager is made while the
// driver has a connection object that gives a type list.
class TRemoteDBTypeManager : public TDBDataTypeManager {
public:
  explicit TRemoteDBTypeManager(TRemoteDBImplementation *driver);
  int GetFieldKind(TDBFieldDefinition &field) override;

private:
  TRemoteDBImplementation *FRemote;
};

class TRemoteDBImplementation : public TDBImplementation {
public:
  // Loads the library when libraryPath is not empty and may be loaded.
  TRemoteDBImplementation(TDatabase &database, std::string libraryPath);
  // Releases the connection object without disconnecting it; the library
  // is unloaded once no data set of it is left.
  ~TRemoteDBImplementation() override;

  // Makes the connection object through the export when there is none; a
  // missing library or export leaves it nil. The reason is LastLoadError.
  virtual void EnsureConnectionObject();

  std::string GetScriptTerminator() override { return {}; }
  std::string GetIdentifierQuotes() override;
  std::string GetDBMSName() override;
  void DoConnect() override;
  void DoDisconnect() override;
  // True when the address's DBName has a file extension.
  bool IsFileDatabase() override;
  std::string GetConnectionText() override;
  void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) override;
  void DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                     std::vector<std::unique_ptr<TSQLReference>> &parameters) override;
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) override;
  void GetQueryNames(rtl::TStrings &list, bool option, bool databaseOnly) override;
  std::string QuoteIdentifier(const std::string &name) override;
  std::string GetParameterName(const std::string &name) override;
  void GetSQLSyntax(TSQLSyntax &syntax) override;
  // A TRemoteDataset, opened; nil without a connection object or when the
  // library gives none.
  std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind, int option,
                                        const std::string &orderBy, bool prepareFields,
                                        foundation::TWebParameterList *parameters) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  brv_remote_connection *Connection() const { return FConnection.Get(); }
  const std::string &LibraryPath() const { return FLibraryPath; }
  bool LibraryLoaded() const { return FLibraryHandle != nullptr; }
  // The loaded library; unloaded when the driver and every data set that
  // holds this have gone.
  const std::shared_ptr<void> &Library() const { return FLibrary; }
  // Why the library or its connection object is missing; empty when it is
  // there.
  const std::string &LastLoadError() const { return FLoadError; }
  // The library's delimiters, read once; false without a connection object.
  bool FetchSyntax();

private:
  void LoadLibrary();
  std::string ObjectNames(bool tables, bool userObjects, bool systemObjects, bool flag4);

  remote::TRef<brv_remote_connection> FConnection;
  std::string FLibraryPath;
  void *FLibraryHandle = nullptr;
  std::shared_ptr<void> FLibrary;
  std::string FLoadError;
  std::string FIdentifierOpen, FIdentifierClose, FAltIdentifierOpen, FAltIdentifierClose;
  uint16_t FStringQuote1 = 0, FStringQuote2 = 0, FStringQuote3 = 0;
  bool FSyntaxFetched = false;
};

// Registers the driver TDatabase chooses for service-connector types served
// by driver libraries.
void RegisterRemoteDBDriver();

} // namespace bravel::database
