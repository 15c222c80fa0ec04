// The OLE DB driver ("OLEDB"). OLE DB providers and the components that
// reach them exist only on Windows, so on this platform the driver stays
// registered for stored addresses to load and describe themselves, keeps
// its type tables, and refuses every connection with
// OLEDBNotAvailable. Nothing is listed or opened without a connection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"

namespace bravel::database {

inline constexpr char OLEDBNotAvailable[] = "OLE DB data sources are not available on this platform.";

// The provider data types by their codes.
enum TADODataType : int {
  adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6, adDate = 7, adBSTR = 8,
  adIDispatch = 9, adBoolean = 11, adVariant = 12, adIUnknown = 13, adDecimal = 14, adTinyInt = 16,
  adUnsignedTinyInt = 17, adUnsignedSmallInt = 18, adUnsignedInt = 19, adBigInt = 20, adUnsignedBigInt = 21,
  adFileTime = 64, adGUID = 72, adBinary = 128, adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133,
  adDBTime = 134, adDBTimeStamp = 135, adChapter = 136, adDBFileTime = 137, adPropVariant = 138,
  adVarNumeric = 139, adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203,
  adVarBinary = 204, adLongVarBinary = 205
};

// The type name of a provider data type, "Unknown" for any other code.
std::string OLEDBTypeName(int adoType);
// The field kind of a provider data type; numerics by their scale and
// precision, integers by whether the column numbers itself.
int OLEDBFieldKind(int adoType, bool autoIncrement, int precision, int scale);
// The connection string's parts, name and value (names kept as written,
// values unquoted).
std::vector<std::pair<std::string, std::string>> SplitOLEDBConnectionString(const std::string &text);

class TOLEDBTypeManager : public TDBDataTypeManager {
public:
  using TDBDataTypeManager::TDBDataTypeManager;
  // Of the field's native code (its provider data type).
  int GetFieldKind(TDBFieldDefinition &field) override;
};

class TOLEDBImplementation : public TDBImplementation {
public:
  using TDBImplementation::TDBImplementation;

  std::string GetScriptTerminator() override { return {}; }
  // Always raises OLEDBNotAvailable.
  void DoConnect() override;
  void DoDisconnect() override {}
  // True for the Jet and ACE file providers (named exactly so).
  bool IsFileDatabase() override;
  std::string GetOpenFilter() override;
  // The connection string's "Data Source".
  std::string GetConnectionText() override;
  // "[name]" with "]" doubled for a file provider; otherwise unchanged.
  std::string QuoteIdentifier(const std::string &name) override;
  std::string GetParameterName(const std::string &name) override;
  // The type name; texts with the smaller of the size and 255.
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  // The value of a connection-string part, case ignored in the name.
  std::string ConnectionValue(const std::string &name) const;
};

void RegisterOLEDBDriver();

} // namespace bravel::database
