// What the environment's Firebird data access adds to the access layer's
// columns: GUIDs in any column, GUID text and the GUID defaults of text
// columns, the data-set field types and classes of blob kinds, and the
// bytes a fixed-size text column receives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/BRUtils.h"

namespace bravel::firebird {
class TStatement;
struct TColumnDescription;
} // namespace bravel::firebird

namespace bravel::database {

class TDBTableDefinition;

// CHAR(16) CHARACTER SET OCTETS: a GUID's 16 bytes in memory order.
bool IsGUIDColumn(const firebird::TColumnDescription &column);

// A text column's first 16 bytes; 16 zero bytes for any other column.
foundation::TGUID ColumnAsGUID(const firebird::TStatement &row, int index);
// A GUID column as braced upper-case text (the get-text event is not
// called); any other column as its text, then through the event.
using TGetTextEvent = std::function<void(std::string &text)>;
std::string ColumnAsString(const firebird::TStatement &row, int index, const TGetTextEvent &getText = {});

// Kinds of the data type manager that mark GUID fields.
inline constexpr int KindAutoGUIDText = 15;
inline constexpr int KindGUIDText = 25;
inline constexpr int KindAutoGUIDOctets = 26;
inline constexpr int KindGUIDOctets = 27;

// Sets a text parameter (value V): the set-text event runs first; then,
// only for a GUID field (by its kind, or a GUID column when the kind is not
// known, -1), "GenerateGUID()" stores a new GUID's 36-character text and
// "GenerateGUIDEx()" a new GUID's bytes (any letter case); a GUID column
// reads V as GUID text, braced or not (EConvertError when it is none).
// Every other value is stored as it is.
using TSetTextEvent = std::function<void(std::string &text)>;
void SetParameterText(firebird::TStatement &statement, int index, std::string value, int fieldKind = -1,
                      const TSetTextEvent &setText = {});
// A text parameter gets the 16 bytes; any other kind of parameter is left
// alone.
void SetParameterGUID(firebird::TStatement &statement, int index, const foundation::TGUID &guid);

// A GUID as an import writes it into a GUID text field: the 32 hexadecimal
// digits of its braced form, with "-" after the 12th, 16th and 20th.
std::string ImportGUIDText(const foundation::TGUID &guid);

// The bytes a fixed-size text column of that length receives from a value:
// blanks to the length, then the value's bytes up to its first zero byte
// (all 16 for a GUID-as-octets field), at most the length.
std::string FixedTextBytes(const std::string &value, int length, bool guidOctets);

// The data-set field type of a result column: a definition of a database
// that is not outside decides by the kind of its field of that database
// name; else the proposed type stays.
int DataSetFieldType(TDBTableDefinition *definition, const std::string &columnName, int proposedType);

// A data-set field of the picture, multimedia or document kind: the text
// a grid shows in its cell.
class TBRNBlobField {
public:
  virtual ~TBRNBlobField() = default;
  virtual std::string GetClassDesc() const = 0;
  bool IsNull = true;
};
class TBRNPictureField : public TBRNBlobField {
public:
  std::string GetClassDesc() const override;
};
class TBRNMultiMediaField : public TBRNBlobField {
public:
  std::string GetClassDesc() const override;
};
class TBRNDocumentField : public TBRNBlobField {
public:
  std::string GetClassDesc() const override;
};

// Names a data-set field type's class (empty: no class of its own), for
// field classes beyond the built-in ones; registered through
// foundation/ServiceRegistry.h. Any thread.
class TFieldClassNames {
public:
  virtual ~TFieldClassNames() = default;
  virtual std::string FieldClass(int fieldType) = 0;
};
// The class name of a data-set field type: the registered names' answer
// first, then the float and the three blob kinds' classes, else empty (the
// data set's own class).
std::string DataSetFieldClass(int fieldType);
// A field of the blob kinds' classes; null for other types.
std::unique_ptr<TBRNBlobField> CreateBlobField(int fieldType);

} // namespace bravel::database
