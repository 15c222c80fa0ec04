// Data types of a driver.
#include "database/DataTypeManager.h"

#include "database/Database.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// Maps field kinds to their names, server-code types and data-set types through one table, copies
// type references and field settings member by member, and keeps one driver's list of type
// definitions. Most queries of the manager go through FindType: a reference's code, name and
// domain lead to a definition, whose index, capabilities or names are then read, with a neutral
// answer when nothing matches. AddType fills the list. The conversion matrix is separate state,
// filled by the constructor, changed by SetConversion and read by GetConversion.
struct TKindRow {
  const char *Name;
  const char *PascalType;
  int DataSetType; // 0: the caller's default
};

// Indexed by TFieldKind.
constexpr TKindRow KindTable[] = {
    {"gdtYesNo", "Boolean", 0},
    {"gdtText", "String", 0},
    {"gdtInteger", "Integer", 0},
    {"gdtSmallInt", "SmallInt", 0},
    {"gdtBigInt", "Comp", 0},
    {"gdtSingle", "Single", 0},
    {"gdtDouble", "Double", 0},
    {"gdtFixedDecimal", "Double", 0},
    {"gdtCurrency", "Currency", 0},
    {"gdtDate", "TDate", 0},
    {"gdtTimeStamp", "TDateTime", 0},
    {"gdtTime", "TTime", 0},
    {"gdtTimeStampFloat", "TDateTime", 0},
    {"gdtTimeFloat", "TTime", 0},
    {"gdtHyperLink", "String", 0},
    {"gdtAutoNumberGUIDString", "String", 0},
    {"gdtAutoNumberInt", "Integer", 0},
    {"gdtMemo", "String", ftMemo},
    {"gdtBlob", "String", ftBlob},
    {"gdtPicture", "TPicture", ftGraphic},
    {"gdtLinkedPicture", "TPicture", ftGraphic},
    {"gdtMultiMedia", "String", ftParadoxOle},
    {"gdtLinkedMultiMedia", "String", ftParadoxOle},
    {"gdtDocument", "String", ftTypedBinary},
    {"gdtLinkedDocument", "String", ftTypedBinary},
    {"gdtManualGUIDString", "String", 0},
    {"gdtAutoNumberGUIDOctets", "String", 0},
    {"gdtManualGUIDOctets", "String", 0},
};
// Catches a kind added without a row, or the reverse. Two swapped rows still compile, so their
// order must be kept by hand.
static_assert(std::size(KindTable) == LastFieldKind + 1);

// Kinds arrive as plain integers, so both ends are tested before indexing: 27, the last kind,
// passes and 28 does not.
bool InTable(int kind) { return kind >= 0 && kind <= LastFieldKind; }

} // namespace

std::string_view FieldKindName(int kind) { return InTable(kind) ? KindTable[kind].Name : ""; }

std::string_view PascalTypeNameOfKind(int kind) { return InTable(kind) ? KindTable[kind].PascalType : "String"; }

int DataSetFieldTypeOfKind(int kind, int defaultType) {
  // A zero entry means the kind has no type of its own: gdtMemo gives 16 whatever the default,
  // gdtInteger hands defaultType back.
  if (!InTable(kind) || KindTable[kind].DataSetType == 0)
    return defaultType;
  return KindTable[kind].DataSetType;
}

void TDBDataTypeReference::AssignTo(TDBDataTypeReference &target) const {
  target.Name = Name;
  target.Code = Code;
  target.Domain = Domain;
  target.Extra = Extra;
  target.StorageType = StorageType;
}

// The list is kept by hand: a member added to the class but not here would leave the target's old
// value standing.
void TDBFieldOptions::AssignTo(TDBFieldOptions &target) const {
  target.SubType = SubType;
  target.Size = Size;
  target.Scale = Scale;
  target.Precision = Precision;
  target.Format = Format;
  target.DefaultValue = DefaultValue;
  target.Nullable = Nullable;
  target.AutoIncrement = AutoIncrement;
  target.ValidationSource = ValidationSource;
  target.PrimaryKey = PrimaryKey;
  target.Description = Description;
  target.Position = Position;
  target.Path = Path;
  target.Generator = Generator;
  target.Start = Start;
  target.Increment = Increment;
  target.BrowserCache = BrowserCache;
  target.PublicProxy = PublicProxy;
  target.ServerCache = ServerCache;
  target.Frequency = Frequency;
}

bool TDBFieldOptions::IsTriggerDefault() const { return foundation::StartsWithText(DefaultValue, TriggerDefaultPrefix); }

std::string TDBFieldOptions::GetTriggerExpression() const {
  // std::size counts the terminating null, so 10 - 1 skips the nine characters of the prefix:
  // "$TRIGGER:abc" gives "abc".
  return IsTriggerDefault() ? DefaultValue.substr(std::size(TriggerDefaultPrefix) - 1) : std::string();
}

bool TDataTypeDefinition::Matches(TDBMatchableObject &other) {
  auto *type = dynamic_cast<TDataTypeDefinition *>(&other);
  // DomainName only tells whether each side is a domain; the stored names decide the match.
  return type && IsDomain() && type->IsDomain() && foundation::IsSameText(StoredDomainName, type->StoredDomainName);
}

bool TDataTypeDefinition::Differences(TDBMatchableObject &other) {
  auto *type = dynamic_cast<TDataTypeDefinition *>(&other);
  // False also stands for "not comparable", so a caller has to pair the definitions with Matches
  // first.
  if (!type || !IsDomain() || !type->IsDomain())
    return false;
  // Of the default options, just the six compared below count as a difference; a changed
  // description, for one, does not.
  const TDBFieldOptions &a = DefaultOptions, &b = type->DefaultOptions;
  return DisplayName != type->DisplayName || a.DefaultValue != b.DefaultValue ||
         a.ValidationSource != b.ValidationSource || a.Size != b.Size || a.Scale != b.Scale ||
         a.Precision != b.Precision || a.SubType != b.SubType;
}

TDBDataTypeManager::TDBDataTypeManager(TDBImplementation *driver) : FDriver(driver) {
  // FMatrix has no initializer, so every cell is set here: 0 for an index paired with itself, 1
  // for two different ones.
  for (int row = 0; row < MatrixSize; ++row)
    for (int column = 0; column < MatrixSize; ++column)
      FMatrix[size_t(row)][size_t(column)] = row == column ? 0 : 1;
}

TDBDataTypeManager::~TDBDataTypeManager() = default;

TDataTypeDefinition *TDBDataTypeManager::FindType(const TDBDataTypeReference &typeRef) {
  // Code, type name and domain must all agree, so a reference with a domain does not fall back to
  // the plain type beneath it. The first match wins.
  for (auto &type : FTypes)
    if (type->Code == typeRef.Code && foundation::IsSameText(type->TypeName, typeRef.Name) &&
        foundation::IsSameText(type->DomainName, typeRef.Domain))
      return type.get();
  return nullptr;
}

int TDBDataTypeManager::GetTypeIndex(TDBFieldDefinition &field) {
  TDataTypeDefinition *type = field.DataType ? FindType(*field.DataType) : nullptr;
  return type ? type->TypeIndex : 0;
}

int TDBDataTypeManager::GetPropertyState(const TDBDataTypeReference &typeRef, int bit) {
  TDataTypeDefinition *type = FindType(typeRef);
  // The range test comes before the shift, which is undefined for a negative count or one above
  // 31. With capabilities 6, bits 1 and 2 give 0 and the others 2.
  if (!type || bit < 0 || bit > 31)
    return 2;
  return (type->Capabilities >> bit) & 1u ? 0 : 2;
}

int TDBDataTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  (void)field;
  return gdtText;
}

int TDBDataTypeManager::GetTextSubKind(TDBFieldDefinition &field) {
  (void)field;
  return 0;
}

std::unique_ptr<TDBDataTypeReference> TDBDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("CHAR", 0);
}

TDBFieldDefinition *TDBDataTypeManager::CreateField(TDBTableDefinition *table) {
  auto *field = new TDBFieldDefinition(table, table ? table->Database : nullptr);
  // GetDefaultType is virtual, so a derived manager decides the type of new fields. The temporary
  // reference dies after the copy.
  GetDefaultType()->AssignTo(*field->DataType);
  return field;
}

int TDBDataTypeManager::GetConversion(int rowIndex, int columnIndex) {
  if (rowIndex < 0 || columnIndex < 0 || rowIndex >= MatrixSize || columnIndex >= MatrixSize)
    return 1;
  uint8_t value = FMatrix[size_t(rowIndex)][size_t(columnIndex)];
  // Stored values 0, 1 and 2 pass through; 3 to 255 all read as 3.
  return value <= 2 ? value : 3;
}

void TDBDataTypeManager::SetConversion(int rowIndex, int columnIndex, uint8_t value) {
  FMatrix[size_t(rowIndex)][size_t(columnIndex)] = value;
}

std::string TDBDataTypeManager::GetEmptyValueText(int kind) {
  // The range relies on the order of the enumeration: gdtInteger (2) to gdtCurrency (8) give "0",
  // while gdtAutoNumberInt (16) gives an empty text.
  return kind == gdtYesNo || (kind >= gdtInteger && kind <= gdtCurrency) ? "0" : "";
}

TDataTypeDefinition &TDBDataTypeManager::AddType(int code, std::string typeName, std::string displayName,
                                                 int typeIndex, uint32_t capabilities, int nativeCode) {
  auto type = std::make_unique<TDataTypeDefinition>();
  type->Code = code;
  type->TypeName = std::move(typeName);
  type->DisplayName = std::move(displayName);
  type->TypeIndex = typeIndex;
  type->Capabilities = capabilities;
  type->NativeCode = nativeCode;
  FTypes.push_back(std::move(type));
  // The vector holds pointers, so this reference survives later growth of FTypes. DomainName is
  // still empty, and a caller makes the type a domain by setting it.
  return *FTypes.back();
}

std::string TDBDataTypeManager::GetTypeName(const TDBDataTypeReference &typeRef) {
  TDataTypeDefinition *type = FindType(typeRef);
  return type ? type->DisplayName : msg::UnknownType;
}

std::string TDBDataTypeManager::GetTypeDomainName(const TDBDataTypeReference &typeRef) {
  TDataTypeDefinition *type = FindType(typeRef);
  // A plain type gives an empty text, an unknown one the message.
  return type ? type->DomainName : msg::UnknownType;
}

std::string TDBDataTypeManager::GetDefinitionDisplayName(const TDataTypeDefinition &definition) const {
  // Domains are skipped, so a definition that is a domain gets the display name of its underlying
  // type.
  for (auto &type : FTypes)
    if (!type->IsDomain() && type->Code == definition.Code &&
        foundation::IsSameText(type->TypeName, definition.TypeName))
      return type->DisplayName;
  return msg::UnknownType;
}

uint32_t TDBDataTypeManager::GetCapabilities(const TDBDataTypeReference &typeRef) {
  TDataTypeDefinition *type = FindType(typeRef);
  return type ? type->Capabilities : 0;
}

void TDBDataTypeManager::ListTypes(std::vector<std::unique_ptr<TDBDataTypeReference>> &list) const {
  for (auto &type : FTypes)
    list.push_back(std::make_unique<TDBDataTypeReference>(type->TypeName, type->Code, type->DomainName));
}

TDataTypeDefinition *TDBDataTypeManager::FindTypeByDomain(std::string_view name) const {
  for (auto &type : FTypes)
    if (foundation::IsSameText(type->DomainName, name))
      return type.get();
  return nullptr;
}

} // namespace bravel::database
