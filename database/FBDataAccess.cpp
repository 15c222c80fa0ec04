// GUID columns and blob fields of the Firebird data access.
#include "database/FBDataAccess.h"

#include <cctype>
#include <cstring>
#include <mutex>

#include "foundation/ServiceRegistry.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "platform/firebird/Statement.h"

namespace bravel::database {

namespace {

constexpr int OctetsCharacterSet = 1;

// Firebird keeps the nullable flag in the lowest bit of the type code, so it is masked off first:
// 453, a nullable 452, still counts as text.
bool IsText(int sqlType) {
  int type = sqlType & ~1;
  return type == 452 || type == 448; // SQL_TEXT, SQL_VARYING
}

// Copies each field in the machine's own byte order, so on a little-endian host a D1 of 0x00112233
// is stored as 33 22 11 00. BytesGUID must mirror these offsets, or stored keys no longer read
// back as the same GUID.
std::string GUIDBytes(const foundation::TGUID &guid) {
  std::string bytes(16, '\0');
  std::memcpy(bytes.data(), &guid.D1, 4);
  std::memcpy(bytes.data() + 4, &guid.D2, 2);
  std::memcpy(bytes.data() + 6, &guid.D3, 2);
  std::memcpy(bytes.data() + 8, guid.D4, 8);
  return bytes;
}

foundation::TGUID BytesGUID(const std::string &raw) {
  // Cutting to 16 and then padding with zeros guarantees that the copies below stay in bounds,
  // whatever length the column delivered.
  std::string bytes = raw.substr(0, 16);
  bytes.resize(16, '\0');
  foundation::TGUID guid;
  std::memcpy(&guid.D1, bytes.data(), 4);
  std::memcpy(&guid.D2, bytes.data() + 4, 2);
  std::memcpy(&guid.D3, bytes.data() + 6, 2);
  std::memcpy(guid.D4, bytes.data() + 8, 8);
  return guid;
}

// The 36-character form of a GUID's text, without braces.
std::string PlainGUIDText(const foundation::TGUID &guid) {
  std::string text = foundation::GUIDToText(guid);
  return text.substr(1, text.size() - 2);
}

} // namespace

bool IsGUIDColumn(const firebird::TColumnDescription &column) {
  return IsText(column.SQLType) && column.CharacterSet == OctetsCharacterSet && column.Length == 16;
}

// A null or non-text column gives a default TGUID, so callers that must tell null apart have to
// ask the row themselves. Character set and length are not checked here.
foundation::TGUID ColumnAsGUID(const firebird::TStatement &row, int index) {
  if (!IsText(row.ColumnDescription(index).SQLType) || row.IsNull(index))
    return {};
  return BytesGUID(row.AsRaw(index));
}

std::string ColumnAsString(const firebird::TStatement &row, int index, const TGetTextEvent &getText) {
  // GUID columns return before getText is reached, so the handler sees ordinary text only.
  if (IsGUIDColumn(row.ColumnDescription(index)))
    return row.IsNull(index) ? std::string() : foundation::GUIDToText(ColumnAsGUID(row, index));
  std::string text = row.AsString(index);
  if (getText)
    getText(text);
  return text;
}

void SetParameterGUID(firebird::TStatement &statement, int index, const foundation::TGUID &guid) {
  if (!IsText(statement.ParamDescription(index).SQLType))
    return;
  statement.SetString(index, GUIDBytes(guid));
}

// A fieldKind of -1 means the kind is deduced from the parameter's description; any other value
// decides alone. The handler runs first, so the text it leaves behind is what gets tested for the
// generator keywords.
void SetParameterText(firebird::TStatement &statement, int index, std::string value, int fieldKind,
                      const TSetTextEvent &setText) {
  if (setText)
    setText(value);
  const firebird::TColumnDescription &column = statement.ParamDescription(index);
  bool octets = fieldKind == -1 ? IsGUIDColumn(column)
                                : fieldKind == KindAutoGUIDOctets || fieldKind == KindGUIDOctets;
  bool guidText = fieldKind == -1 ? IsText(column.SQLType) && column.Length == 36 && !octets
                                  : fieldKind == KindAutoGUIDText || fieldKind == KindGUIDText;
  if (guidText && foundation::StartsWithText(value, "GENERATEGUID()")) {
    statement.SetString(index, PlainGUIDText(foundation::NewGUID()));
    return;
  }
  // Must come before the TextToGUID branch, which would otherwise try to parse the keyword as a
  // GUID. Only the start of the value is compared, so trailing text is ignored.
  if (octets && foundation::StartsWithText(value, "GENERATEGUIDEX()")) {
    SetParameterGUID(statement, index, foundation::NewGUID());
    return;
  }
  if (octets) {
    SetParameterGUID(statement, index, foundation::TextToGUID(value));
    return;
  }
  statement.SetString(index, value);
}

// Regroups the 32 hex digits as 12-4-4-12: {00112233-4455-6677-8899-AABBCCDDEEFF} becomes
// 001122334455-6677-8899-AABBCCDDEEFF.
std::string ImportGUIDText(const foundation::TGUID &guid) {
  std::string digits;
  for (char c : foundation::GUIDToText(guid))
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits += c;
  return digits.substr(0, 12) + "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) + "-" + digits.substr(20);
}

std::string FixedTextBytes(const std::string &value, int length, bool guidOctets) {
  std::string buffer(size_t(std::max(length, 0)), ' ');
  // GUID octets may contain zero bytes, so up to 16 are taken by count, while text ends at its
  // first NUL. With length 4, the text "AB" fills the buffer as "AB" plus two spaces; longer
  // values are cut to the buffer.
  size_t size = guidOctets ? std::min<size_t>(16, value.size()) : std::min(value.find('\0'), value.size());
  std::memcpy(buffer.data(), value.data(), std::min(size, buffer.size()));
  return buffer;
}

// The proposed type stands when there is no definition or database, or when the database is
// external. Otherwise one pair of enclosing quotes is removed before the lookup.
int DataSetFieldType(TDBTableDefinition *definition, const std::string &columnName, int proposedType) {
  if (!definition || !definition->Database || definition->Database->External())
    return proposedType;
  std::string name = columnName;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  return definition->GetFieldDataSetType(name, proposedType);
}

// The capitals tell a filled field from a null one, as in the two classes below.
std::string TBRNPictureField::GetClassDesc() const { return IsNull ? "(Picture)" : "(PICTURE)"; }

std::string TBRNMultiMediaField::GetClassDesc() const { return IsNull ? "(MultiMedia)" : "(MULTIMEDIA)"; }

std::string TBRNDocumentField::GetClassDesc() const { return IsNull ? "(Document)" : "(DOCUMENT)"; }

std::string DataSetFieldClass(int fieldType) {
  // A registered service takes precedence, but an empty answer from it falls through to the
  // built-in names.
  if (TFieldClassNames *names = foundation::FindService<TFieldClassNames>()) {
    std::string supplied = names->FieldClass(fieldType);
    if (!supplied.empty())
      return supplied;
  }
  switch (fieldType) {
  case ftFloat:
    return "TIBOFloatField";
  case ftGraphic:
    return "TBRNPictureField";
  case ftParadoxOle:
    return "TBRNMultiMediaField";
  case ftTypedBinary:
    return "TBRNDocumentField";
  default:
    return {};
  }
}

// Uses the built-in blob mapping without consulting TFieldClassNames. The caller owns the result
// and must handle nullptr for other types.
std::unique_ptr<TBRNBlobField> CreateBlobField(int fieldType) {
  switch (fieldType) {
  case ftGraphic:
    return std::make_unique<TBRNPictureField>();
  case ftParadoxOle:
    return std::make_unique<TBRNMultiMediaField>();
  case ftTypedBinary:
    return std::make_unique<TBRNDocumentField>();
  default:
    return nullptr;
  }
}

} // namespace bravel::database
