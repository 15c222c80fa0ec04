// The field types of Firebird tables: the twelve types with their
// subtypes, which field properties each shows, how types convert into each
// other and the driver-independent field kinds.
#pragma once

#include "database/DataTypeManager.h"

namespace bravel::database {

// Type ids of the Firebird field types.
enum TFireBirdType : int {
  fbtText = 1,
  fbtMemo = 2,
  fbtNumber = 3,
  fbtDateTime = 4,
  fbtCurrency = 5,
  fbtPicture = 6,
  fbtBlob = 7,
  fbtDocument = 8,
  fbtMultiMedia = 9,
  fbtAutoNumber = 10,
  fbtYesNo = 11,
  fbtHyperLink = 12,
};

// Field properties of the field-definition editor, by number.
enum TFireBirdFieldProperty : int {
  fpFieldClass = 0,
  fpFieldSize = 1,
  fpPrecision = 2,
  fpDecimalPlaces = 3,
  fpRequired = 6,
  fpURLRoot = 11,
  fpStart = 12,
  fpIncrement = 13,
};

// The Firebird driver's type manager. Rows of the conversion table are a
// type's base row plus, for Text, Number, DateTime and AutoNumber, the
// field's subtype value. Made by the driver on first use.
class TFireBird_IBODataTypeManager : public TDBDataTypeManager {
public:
  explicit TFireBird_IBODataTypeManager(TDBImplementation *driver);

  // Drops the user types (domains) and appends the database's current ones.
  void Reload() override;
  int GetTypeIndex(TDBFieldDefinition &field) override;
  int GetDefinitionTypeIndex(TDataTypeDefinition &definition) override;
  // With the subtype at position 0 of the type's subtype list.
  int GetPropertyState(const TDBDataTypeReference &typeRef, int bit) override;
  // 0 shown and editable, 1 shown read-only, 2 hidden; position is the
  // index of the field's subtype in GetSubTypeNames' order.
  int GetPropertyState(const TDBDataTypeReference &typeRef, int property, int position);
  int GetFieldKind(TDBFieldDefinition &field) override;
  void SetFieldKind(TDBFieldDefinition &field, int kind) override;
  // subKind 1: fixed-size text; otherwise variable size.
  void SetTextKind(TDBFieldDefinition &field, int subKind) override;
  void GetSubTypeNames(int code, rtl::TStrings &list) override;
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
  bool SupportsDomains() override { return true; }
  // The relating field takes the type that matches the related table's key
  // field; raises when the key's type cannot relate.
  void RelatedFieldChanging(TDBFieldDefinition &field, const std::string &name) override;
  // Raises when the related table's label field is not plain text.
  void DisplayFieldChanging(TDBFieldDefinition &field, const std::string &name) override;

private:
  int RowOf(int typeId, int subType) const;
};

} // namespace bravel::database
