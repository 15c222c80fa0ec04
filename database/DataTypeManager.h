// Data types of a driver: type references, type definitions, the settings of
// one field, the driver-independent field kinds and the data type manager
// with its conversion matrix.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/Definitions.h"
#include "foundation/BRClasses.h"

namespace bravel::rtl {
class TStrings;
}

namespace bravel::database {

class TDBImplementation;
class TDBFieldDefinition;
class TDBTableDefinition;

// Field kinds are written into generated code and the run time's catalog:
// append, never reorder.
enum TFieldKind : uint8_t {
  gdtYesNo = 0,
  gdtText,
  gdtInteger,
  gdtSmallInt,
  gdtBigInt,
  gdtSingle,
  gdtDouble,
  gdtFixedDecimal,
  gdtCurrency,
  gdtDate,
  gdtTimeStamp,
  gdtTime,
  gdtTimeStampFloat,
  gdtTimeFloat,
  gdtHyperLink,
  gdtAutoNumberGUIDString,
  gdtAutoNumberInt,
  gdtMemo,
  gdtBlob,
  gdtPicture,
  gdtLinkedPicture,
  gdtMultiMedia,
  gdtLinkedMultiMedia,
  gdtDocument,
  gdtLinkedDocument,
  gdtManualGUIDString,
  gdtAutoNumberGUIDOctets,
  gdtManualGUIDOctets,
  LastFieldKind = gdtManualGUIDOctets
};

// The enumeration name of a kind as generated code spells it; empty outside
// the table.
std::string_view FieldKindName(int kind);
// The server-code type name of a kind; "String" outside the table.
std::string_view PascalTypeNameOfKind(int kind);
// The data-set field type of a kind; defaultType for the kinds without one.
int DataSetFieldTypeOfKind(int kind, int defaultType);

// Data-set field types of the data-set layer: floats and the blob-like kinds.
inline constexpr int ftFloat = 6;
inline constexpr int ftBlob = 15;
inline constexpr int ftMemo = 16;
inline constexpr int ftGraphic = 17;
inline constexpr int ftParadoxOle = 19;
inline constexpr int ftTypedBinary = 21;

// Lookup kinds of a field.
enum TFieldLookupKind : uint8_t { frkNone = 0, frkRelationship = 1, frkLookup = 2 };

// Capability bits of a type: which field properties apply.
enum TTypeCapability : uint8_t {
  tcSubType = 0,
  tcSize = 1,
  tcPrecision = 2,
  tcScale = 3,
  tcFormat = 4,
  tcDefaultValue = 5,
  tcRequired = 6,
  tcValidationRule = 7,
  tcIndexed = 9,
  tcValidationText = 10,
  tcPath = 11,
  tcStart = 12,
  tcIncrement = 13,
  tcBrowserCache = 14,
  tcPublicProxy = 15,
  tcServerCache = 16,
  tcFrequency = 17
};

inline constexpr char TriggerDefaultPrefix[] = "$TRIGGER:";

// The data type of a field: type name, the driver's code and the domain.
// A plain record; one thread at a time.
class TDBDataTypeReference : public foundation::TBRObject {
public:
  TDBDataTypeReference() = default;
  TDBDataTypeReference(std::string name, int code, std::string domain = {})
      : Name(std::move(name)), Code(code), Domain(std::move(domain)) {}

  bool HasDomain() const { return !Domain.empty(); }
  void AssignTo(TDBDataTypeReference &target) const;

  std::string Name;
  int Code = 0;
  std::string Domain;
  std::string Extra;
  // The column's storage as the database holds it where the field's kind
  // alone would write another: "BOOLEAN" for a yes/no field, "OCTETS" for
  // a text field of that character set. Empty for the kind's own storage.
  std::string StorageType;
};

// Every setting of one field, or a domain's defaults. A plain record.
class TDBFieldOptions : public foundation::TBRObject {
public:
  TDBFieldOptions() = default;

  void AssignTo(TDBFieldOptions &target) const;
  bool IsTriggerDefault() const;
  // The text after "$TRIGGER:" when the default is one; else empty.
  std::string GetTriggerExpression() const;

  int SubType = 1;
  int Size = 32;
  int Scale = 2;
  int Precision = 10;
  std::string Format;
  std::string DefaultValue;
  bool Nullable = true;
  bool AutoIncrement = false;
  std::string ValidationSource;
  bool PrimaryKey = false;
  std::string Description;
  int Position = -1;
  std::string Path;
  std::string Generator;
  int Start = 1;
  int Increment = 1;
  uint8_t BrowserCache = 1;
  bool PublicProxy = false;
  bool ServerCache = false;
  uint8_t Frequency = 0;
};

// One type of a driver, built in or a domain. Owned by its manager.
class TDataTypeDefinition : public TDBMatchableObject {
public:
  TDataTypeDefinition() = default;

  bool IsDomain() const { return !DomainName.empty(); }
  // Both are domains with the same stored name, ignoring case.
  bool Matches(TDBMatchableObject &other) override;
  // Domains only: the display name (case counted) or a default differs.
  bool Differences(TDBMatchableObject &other) override;

  std::string TypeName;
  int Code = 0;
  std::string DomainName;
  std::string StoredDomainName;
  std::string DisplayName;
  int TypeIndex = 0;
  int NativeCode = -1;
  uint32_t Capabilities = 0;
  TDBFieldOptions DefaultOptions;
};

// The types of one driver, their conversion classes and field kinds. Made
// by the driver on first use and owned by it; called under the database
// lock.
class TDBDataTypeManager : public foundation::TBRObject {
public:
  static constexpr int MatrixSize = 51;

  explicit TDBDataTypeManager(TDBImplementation *driver);
  ~TDBDataTypeManager() override;

  virtual void Reload() {}
  virtual TDataTypeDefinition *FindType(const TDBDataTypeReference &typeRef);
  virtual int GetTypeIndex(TDBFieldDefinition &field);
  virtual int GetDefinitionTypeIndex(TDataTypeDefinition &definition) { return definition.TypeIndex; }
  // 0 when the bit is set in the type's capabilities, else 2.
  virtual int GetPropertyState(const TDBDataTypeReference &typeRef, int bit);
  virtual int GetFieldKind(TDBFieldDefinition &field);
  virtual int GetTextSubKind(TDBFieldDefinition &field);
  virtual void SetFieldKind(TDBFieldDefinition &field, int kind) { (void)field, (void)kind; }
  virtual void SetTextKind(TDBFieldDefinition &field, int subKind) { (void)field, (void)subKind; }
  // Adds (name, sub-type) pairs: the sub-type in the line's object.
  virtual void GetSubTypeNames(int code, rtl::TStrings &list) { (void)code, (void)list; }
  virtual std::unique_ptr<TDBDataTypeReference> GetDefaultType();
  // A new field of the default type, listed in table, on table's database.
  virtual TDBFieldDefinition *CreateField(TDBTableDefinition *table);
  virtual bool SupportsDomains() { return false; }
  // 0 to 3; other matrix values read as 3.
  virtual int GetConversion(int rowIndex, int columnIndex);
  virtual void RelatedFieldChanging(TDBFieldDefinition &field, const std::string &name) { (void)field, (void)name; }
  virtual void DisplayFieldChanging(TDBFieldDefinition &field, const std::string &name) { (void)field, (void)name; }
  virtual std::string GetEmptyValueText(int kind);

  TDataTypeDefinition &AddType(int code, std::string typeName, std::string displayName, int typeIndex,
                               uint32_t capabilities, int nativeCode = -1);
  std::string GetTypeName(const TDBDataTypeReference &typeRef);
  std::string GetTypeDomainName(const TDBDataTypeReference &typeRef);
  std::string GetDefinitionDisplayName(const TDataTypeDefinition &definition) const;
  uint32_t GetCapabilities(const TDBDataTypeReference &typeRef);
  // Appends a new reference per definition; the caller owns them.
  void ListTypes(std::vector<std::unique_ptr<TDBDataTypeReference>> &list) const;
  TDataTypeDefinition *FindTypeByDomain(std::string_view name) const;

  TDBImplementation *Driver() const { return FDriver; }
  const std::vector<std::unique_ptr<TDataTypeDefinition>> &Types() const { return FTypes; }
  std::vector<std::unique_ptr<TDataTypeDefinition>> &Types() { return FTypes; }
  void SetConversion(int rowIndex, int columnIndex, uint8_t value);

private:
  std::vector<std::unique_ptr<TDataTypeDefinition>> FTypes;
  TDBImplementation *FDriver;
  std::array<std::array<uint8_t, MatrixSize>, MatrixSize> FMatrix;
};

} // namespace bravel::database
