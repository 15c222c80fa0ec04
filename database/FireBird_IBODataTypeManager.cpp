// The Firebird type table, conversions, property states and field kinds.
#include "database/FireBird_IBODataTypeManager.h"

#include <cstdint>

#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

namespace bravel::database {

namespace {

// Describes the Firebird column types and translates between them, the portable field kinds and
// the rows of a conversion matrix. The constructor feeds the static tables to the base manager,
// and Reload adds the database's domains to the built-in types. A type's base row, plus the
// subtype where it counts, gives its place in the matrix. GetFieldKind and SetFieldKind map a
// field to a portable kind and back, and the two relationship checks use the kind to judge a field
// of the related table.
struct TTypeRow {
  int Id;
  const char *Identifier;
  const char *Name;
  int BaseRow;
  uint32_t Mask;
};

// Base rows leave room for subtypes: text takes 0 to 3, date-time 4 to 8, number 9 to 14,
// auto-number 24 to 26. Moving one means moving its rows and columns in Conversions too. In the
// mask, bit p set means that the type has property p, as GetPropertyState reads it.
constexpr TTypeRow TypeRows[] = {
    {fbtText, "TEXT", "Text", 0, 0x6F3},
    {fbtMemo, "MEMO", "Memo", 15, 0x40},
    {fbtNumber, "NUMBER", "Number", 9, 0x6FD},
    {fbtDateTime, "DATETIME", "DateTime", 4, 0x6F1},
    {fbtCurrency, "CURRENCY", "Currency", 23, 0x6FC},
    {fbtAutoNumber, "AUTONUMBER", "AutoNumber", 24, 0x3201},
    {fbtYesNo, "YESNO", "Yes/No", 27, 0x6F0},
    {fbtPicture, "PICTURE", "Picture", 16, 0x3C841},
    {fbtDocument, "DOCUMENT", "Document", 18, 0x3C841},
    {fbtMultiMedia, "MULTIMEDIA", "MultiMedia", 20, 0x3C841},
    {fbtBlob, "BLOB", "Blob", 22, 0x40},
    {fbtHyperLink, "HYPERLINK", "HyperLink", 28, 0x6F0},
};

// Row a, column b: 3 same storage, 1 changes in place, 2 rebuilt, 0 both blobs.
constexpr const char *Conversions[29] = {
    "31122222222222222222222222221", "13122222222222222222222222222", "11322222222222222222222222222",
    "22232222222222222222222222222", "22223122222222222222222222222", "22221312222222222222222222222",
    "22222132222222222222222222222", "22222223122222222222222222222", "22222221322222222222222222222",
    "22222222231111122222222122222", "22222222223222222222222121232", "22222222222312222222222122222",
    "22222222222231122222222122222", "22222222222213122222222121222", "22222222222211322222222121222",
    "22222222222222230000000222222", "22222222222222203000000222222", "22222222222222200300000222222",
    "22222222222222200030000222222", "22222222222222200003000222222", "22222222222222200000300222222",
    "22222222222222200000030222222", "22222222222222200000003222222", "22222222211111122222222322222",
    "22222222222222222222222232222", "22222222223221122222222223222", "22222222222222222222222222322",
    "22222222223222222222222222232", "12222222222222222222222222223",
};

struct TSubType {
  const char *Caption;
  int Value;
};

// Value is the subtype stored in a field, and the order is only that of the list: "Variable Size"
// comes first but is 1. The values are added to base rows and index the kind tables, so they must
// not be renumbered. Types without subtypes give an empty list.
std::vector<TSubType> SubTypesOf(int typeId) {
  switch (typeId) {
  case fbtText:
    return {{"Variable Size", 1},
            {"Fixed Size", 0},
            {"Globally Unique Identifier(GUID) As String", 2},
            {"Globally Unique Identifier(GUID) As Octets", 3}};
  case fbtNumber:
    return {{"Integer", 1}, {"Small Integer", 0}, {"Big Integer", 4},
            {"Single", 2},  {"Double", 3},        {"Fixed Decimal", 5}};
  case fbtDateTime:
    return {{"Time Stamp", 1}, {"Time", 0}, {"Date", 2}, {"Float Time", 3}, {"Float Time Stamp", 4}};
  case fbtPicture:
  case fbtDocument:
  case fbtMultiMedia:
    return {{"Linked", 1}, {"Embedded", 0}};
  case fbtAutoNumber:
    return {{"Integer", 1},
            {"Globally Unique Identifier(GUID) As String", 0},
            {"Globally Unique Identifier(GUID) As Octets", 2}};
  }
  return {};
}

// Portable kind -> Firebird type and subtype value.
struct TKindRow {
  int Type;
  int SubType;
};
// The index is the portable kind, and GetFieldKind holds the way back, so the two must be edited
// together. Kind 12 gives date-time subtype 4, which GetFieldKind turns into 12 again. Both plain
// text subtypes read as kind 1, which writes subtype 1, so a fixed size does not survive the round
// trip.
constexpr TKindRow KindRows[28] = {
    {fbtYesNo, 1},    {fbtText, 1},     {fbtNumber, 1},     {fbtNumber, 0},     {fbtNumber, 4},     {fbtNumber, 2},
    {fbtNumber, 3},   {fbtNumber, 5},   {fbtCurrency, 1},   {fbtDateTime, 2},   {fbtDateTime, 1},   {fbtDateTime, 0},
    {fbtDateTime, 4}, {fbtDateTime, 3}, {fbtText, 1},       {fbtAutoNumber, 0}, {fbtAutoNumber, 1}, {fbtMemo, 1},
    {fbtBlob, 1},     {fbtPicture, 0},  {fbtPicture, 1},    {fbtMultiMedia, 0}, {fbtMultiMedia, 1}, {fbtDocument, 0},
    {fbtDocument, 1}, {fbtText, 2},     {fbtAutoNumber, 2}, {fbtText, 3},
};

const TTypeRow *RowOfType(int typeId) {
  for (const TTypeRow &row : TypeRows)
    if (row.Id == typeId)
      return &row;
  return nullptr;
}

// typeId must be one of TypeRows, since the row found is used without a test. The type reference
// is replaced by a new one, so pointers to the old one end here; existing options stay, apart from
// the subtype.
void SetType(TDBFieldDefinition &field, int typeId, int subType) {
  const TTypeRow *row = RowOfType(typeId);
  field.DataType = std::make_unique<TDBDataTypeReference>(row->Identifier, typeId);
  if (!field.Options)
    field.Options = std::make_unique<TDBFieldOptions>();
  field.Options->SubType = subType;
}

} // namespace

TFireBird_IBODataTypeManager::TFireBird_IBODataTypeManager(TDBImplementation *driver) : TDBDataTypeManager(driver) {
  for (const TTypeRow &row : TypeRows)
    AddType(row.Id, row.Identifier, row.Name, row.BaseRow, row.Mask).DefaultOptions.Size = -1;
  for (int a = 0; a < 29; ++a)
    for (int b = 0; b < 29; ++b)
      SetConversion(a, b, uint8_t(Conversions[a][b] - '0'));
}

void TFireBird_IBODataTypeManager::Reload() {
  auto &types = Types();
  // Old domains go before new ones are fetched; otherwise a second call would list them twice.
  // Their definitions are destroyed here, so no pointer to a domain may be kept across a reload.
  // Without a driver only the built-in types remain.
  std::erase_if(types, [](const std::unique_ptr<TDataTypeDefinition> &type) { return type->IsDomain(); });
  std::vector<std::unique_ptr<TDataTypeDefinition>> domains;
  if (Driver())
    Driver()->GetDomains(domains);
  for (auto &domain : domains)
    types.push_back(std::move(domain));
}

// Number with subtype 5 gives 9 + 5 = 14. The subtype is added unchecked and must lie in the
// type's range, or the result points into another type's rows. An unknown type gives 0, which is
// also the row of fixed-size text.
int TFireBird_IBODataTypeManager::RowOf(int typeId, int subType) const {
  const TTypeRow *row = RowOfType(typeId);
  if (!row)
    return 0;
  bool withSubType = typeId == fbtText || typeId == fbtNumber || typeId == fbtDateTime || typeId == fbtAutoNumber;
  return row->BaseRow + (withSubType ? subType : 0);
}

// Uses the subtype of the field itself, while GetDefinitionTypeIndex takes the one in the
// definition's default options. A field with no known type gives row 0.
int TFireBird_IBODataTypeManager::GetTypeIndex(TDBFieldDefinition &field) {
  TDataTypeDefinition *type = field.DataType ? FindType(*field.DataType) : nullptr;
  if (!type)
    return 0;
  return RowOf(type->Code, field.Options ? field.Options->SubType : 0);
}

int TFireBird_IBODataTypeManager::GetDefinitionTypeIndex(TDataTypeDefinition &definition) {
  return RowOf(definition.Code, definition.DefaultOptions.SubType);
}

int TFireBird_IBODataTypeManager::GetPropertyState(const TDBDataTypeReference &typeRef, int bit) {
  return GetPropertyState(typeRef, bit, 0);
}

// The tests on position fit a place in the list SubTypesOf returns, not the stored value: place 0
// is Integer for an auto-number and Linked for MultiMedia. A property missing from the type's mask
// answers 2; one that passes the tests below answers 0.
int TFireBird_IBODataTypeManager::GetPropertyState(const TDBDataTypeReference &typeRef, int property, int position) {
  TDataTypeDefinition *type = FindType(typeRef);
  int id = type ? type->Code : typeRef.Code;
  // GUID text skips the mask: only the field class and the required flag answer 0. This also holds
  // when the type was not found and just the reference's code is known.
  if (id == fbtText && (position == 2 || position == 3))
    return property == fpFieldClass || property == fpRequired ? 0 : 2;
  uint32_t mask = type ? type->Capabilities : 0;
  // The range is tested before the shift, because shifting a 32-bit value by a negative count or
  // by 32 and more is undefined.
  if (property < 0 || property > 31 || !((mask >> property) & 1u))
    return 2;
  // The position matters only for number, where place 5 is Fixed Decimal; another type with the
  // bit in its mask answers 0 at once.
  if (property == fpPrecision || property == fpDecimalPlaces)
    return id != fbtNumber || position == 5 ? 0 : 2;
  if (property == fpURLRoot)
    return id != fbtMultiMedia || position == 0 ? 0 : 1;
  if (property == fpStart || property == fpIncrement)
    return id != fbtAutoNumber || position == 0 ? 0 : 2;
  return 0;
}

// Kind 1, plain text, doubles as the answer for a missing type, an unknown one or a subtype out of
// range, so a caller that needs real text must check the type as well. Missing options count as
// subtype 0, which makes a number a small integer, kind 3.
int TFireBird_IBODataTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  TDataTypeDefinition *type = field.DataType ? FindType(*field.DataType) : nullptr;
  int id = type ? type->Code : -1;
  int sub = field.Options ? field.Options->SubType : 0;
  switch (id) {
  case fbtYesNo:
    return 0;
  case fbtText:
    return sub == 0 || sub == 1 ? 1 : sub == 2 ? 25 : sub == 3 ? 27 : 1;
  case fbtNumber: {
    // Indexed by the stored subtype: 4, Big Integer, gives kind 4, while 0 gives 3.
    static const int kinds[] = {3, 2, 5, 6, 4, 7};
    return sub >= 0 && sub <= 5 ? kinds[sub] : 1;
  }
  case fbtCurrency:
    return 8;
  case fbtDateTime: {
    static const int kinds[] = {11, 10, 9, 13, 12};
    return sub >= 0 && sub <= 4 ? kinds[sub] : 1;
  }
  case fbtHyperLink:
    return 14;
  case fbtAutoNumber:
    return sub == 0 ? 15 : sub == 1 ? 16 : sub == 2 ? 26 : 1;
  case fbtMemo:
    return 17;
  case fbtBlob:
    return 18;
  case fbtPicture:
    return sub == 0 ? 19 : sub == 1 ? 20 : 1;
  case fbtMultiMedia:
    return sub == 0 ? 21 : sub == 1 ? 22 : 1;
  case fbtDocument:
    return sub == 0 ? 23 : sub == 1 ? 24 : 1;
  }
  return 1;
}

void TFireBird_IBODataTypeManager::SetFieldKind(TDBFieldDefinition &field, int kind) {
  // The upper bound is the last index of KindRows and must move with it. Kinds outside the range
  // become variable-size text, the same as kind 1.
  if (kind < 0 || kind > 27) {
    SetType(field, fbtText, 1);
    return;
  }
  SetType(field, KindRows[kind].Type, KindRows[kind].SubType);
}

void TFireBird_IBODataTypeManager::SetTextKind(TDBFieldDefinition &field, int subKind) {
  // Only 1 means fixed size; other values give variable size.
  SetType(field, fbtText, subKind == 1 ? 0 : 1);
}

void TFireBird_IBODataTypeManager::GetSubTypeNames(int code, rtl::TStrings &list) {
  for (const TSubType &subType : SubTypesOf(code))
    list.AddObject(subType.Caption, reinterpret_cast<void *>(intptr_t(subType.Value)));
}

std::unique_ptr<TDBDataTypeReference> TFireBird_IBODataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("TEXT", fbtText);
}

namespace {

// The field of the related table, read through the field's database; null
// when the table has no such field.
std::unique_ptr<TDBTableDefinition> RelatedTable(TDBFieldDefinition &field) {
  // The table object is made even when the field has no database; it is then handed back as
  // constructed, with nothing loaded into it.
  auto table = std::make_unique<TDBTableDefinition>(field.Database, field.RelatedTable);
  if (field.Database)
    field.Database->LoadTableDefinition(*table, false, false);
  return table;
}

} // namespace

// Gives the field a type that can hold the values of the chosen key. An auto-number key becomes a
// plain number or GUID text, because the referring field must store a value and not generate its
// own. A name the table does not have leaves the field alone, and an unsuitable kind raises before
// anything is changed. The key belongs to the local table object, which must live until its kind
// has been read.
void TFireBird_IBODataTypeManager::RelatedFieldChanging(TDBFieldDefinition &field, const std::string &name) {
  std::unique_ptr<TDBTableDefinition> table = RelatedTable(field);
  TDBFieldDefinition *key = table->FindField(name);
  if (!key)
    return;
  int kind = GetFieldKind(*key);
  switch (kind) {
  case 2:  // integer
  case 16: // auto-number integer
    SetType(field, fbtNumber, 1);
    break;
  case 25: // GUID as string
  case 15:
    SetType(field, fbtText, 2);
    break;
  case 27: // GUID as octets
  case 26:
    SetType(field, fbtText, 3);
    break;
  default:
    throw rtl::Exception(rtl::Format(msg::FieldUnsuitableForRelationship, name));
  }
}

// Only checks the choice; the field itself is not changed. An unknown name passes without a word.
void TFireBird_IBODataTypeManager::DisplayFieldChanging(TDBFieldDefinition &field, const std::string &name) {
  std::unique_ptr<TDBTableDefinition> table = RelatedTable(field);
  TDBFieldDefinition *label = table->FindField(name);
  if (!label)
    return;
  int kind = GetFieldKind(*label);
  TDataTypeDefinition *type = label->DataType ? FindType(*label->DataType) : nullptr;
  // Kind 1 alone proves nothing, since GetFieldKind also gives it for types it does not know;
  // hence the tests of the type code and the stored subtype. GUID text, with subtypes 2 and 3, is
  // refused.
  bool plainText = type && type->Code == fbtText && kind == 1 && label->Options &&
                   (label->Options->SubType == 0 || label->Options->SubType == 1);
  if (!plainText)
    throw rtl::Exception(rtl::Format(msg::FieldUnsuitableForRelationship, name));
}

} // namespace bravel::database
