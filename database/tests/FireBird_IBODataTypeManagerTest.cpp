// The Firebird field types: property states, conversions, field kinds,
// subtypes and the relationship checks.
#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "database/tests/RecordingDriver.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

namespace bravel::database {
namespace {

// A driver whose tables all have the same fields.
class TFixedTablesDriver : public TDBFireBird_IBO {
public:
  using TDBFireBird_IBO::TDBFireBird_IBO;
  // Gives every table the same eight fields without opening a file, so a lookup in "CUSTOMERS" or
  // under some other table name finds these keys. The flag and the extension block are ignored.
  void LoadTableFields(TDBTableDefinition &definition, bool, TTableExtensionBlock &) override {
    struct TField {
      const char *Name;
      int Type;
      int SubType;
    } fields[] = {{"ID", fbtAutoNumber, 1}, {"CODE", fbtNumber, 1}, {"GUID", fbtAutoNumber, 0}, {"OCTETS", fbtText, 3},
                  {"BORN", fbtDateTime, 2}, {"NAME", fbtText, 1},   {"INITIALS", fbtText, 0},   {"NOTES", fbtMemo, 1}};
    for (const TField &f : fields) {
      auto *field = new TDBFieldDefinition(&definition, &Database());
      field->Name = f.Name;
      field->DataType = std::make_unique<TDBDataTypeReference>("", f.Type);
      field->Options->SubType = f.SubType;
      // The reference was made with an empty name, so the name is looked up by code in the
      // manager. A code that no type has would leave it empty.
      for (const auto &type : GetDataTypeManager().Types())
        if (type->Code == f.Type)
          field->DataType->Name = type->TypeName;
    }
  }
};

class FireBirdTypesTest : public ::testing::Test {
protected:
  // The order matters: the registry is emptied and the fixed-tables driver put in before the
  // database is made, because the address names the driver only by its id.
  void SetUp() override {
    ClearDriverRegistry();
    RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TFixedTablesDriver>(db); });
    Database = std::make_unique<TBVDDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, "/nowhere/x.Bvd"), false,
                                              true, "");
    // Types is borrowed from Database and is valid only until TearDown. The cast gives null for
    // another kind of manager, and the assertion then stops the set-up.
    Types = dynamic_cast<TFireBird_IBODataTypeManager *>(Database->GetDataTypeManager());
    ASSERT_TRUE(Types);
    Table = std::make_unique<TDBTableDefinition>(Database.get(), "ORDERS");
  }
  // Table was built with a pointer to Database, so it goes first, and the registry is cleared once
  // no database is left.
  void TearDown() override {
    Table.reset();
    Database.reset();
    ClearDriverRegistry();
  }

  // Adds a field to Table and returns it with the wanted type and subtype. SetFieldKind fills it
  // in first; a code missing from Types() therefore leaves the data type of kind 1 in place, while
  // the subtype is overwritten in either case.
  TDBFieldDefinition &NewField(int type, int subType) {
    auto *field = new TDBFieldDefinition(Table.get(), Database.get());
    Types->SetFieldKind(*field, 1);
    for (const auto &definition : Types->Types())
      if (definition->Code == type)
        field->DataType = std::make_unique<TDBDataTypeReference>(definition->TypeName, type);
    field->Options->SubType = subType;
    return *field;
  }

  // Declared first, so the services are registered before the other members exist and outlive
  // them.
  testing::TRecordingServices Services;
  std::unique_ptr<TBVDDatabase> Database;
  std::unique_ptr<TDBTableDefinition> Table;
  TFireBird_IBODataTypeManager *Types = nullptr;
};

// The third argument is a position in the subtype list, not a subtype code. For fbtNumber,
// position 5 is "Fixed Decimal", where precision answers 0, while position 0, "Integer", answers
// 2.
TEST_F(FireBirdTypesTest, PropertyStatesFollowTypeAndSubtypePosition) {
  struct TCase {
    int Type, Property, Position, State;
  } cases[] = {
      {fbtNumber, fpPrecision, 5, 0},   {fbtNumber, fpDecimalPlaces, 5, 0},
      {fbtNumber, fpPrecision, 0, 2},   {fbtCurrency, fpPrecision, 0, 0},
      {fbtText, fpFieldClass, 2, 0},    {fbtText, fpRequired, 3, 0},
      {fbtText, fpFieldSize, 2, 2},     {fbtText, fpFieldSize, 0, 0},
      {fbtAutoNumber, fpStart, 0, 0},   {fbtAutoNumber, fpIncrement, 1, 2},
      {fbtMultiMedia, fpURLRoot, 0, 0}, {fbtMultiMedia, fpURLRoot, 1, 1},
      {fbtPicture, fpURLRoot, 1, 0},    {fbtDocument, fpURLRoot, 0, 0},
      {fbtMemo, fpFieldSize, 0, 2},     {fbtYesNo, 32, 0, 2},
      {99, fpRequired, 0, 2},
  };
  for (const TCase &c : cases) {
    TDBDataTypeReference type("", c.Type);
    // The type's name is filled in by its code. If none matches, the name stays empty, and the row
    // with code 99 expects state 2 for such a reference.
    for (const auto &definition : Types->Types())
      if (definition->Code == c.Type)
        type.Name = definition->TypeName;
    EXPECT_EQ(Types->GetPropertyState(type, c.Property, c.Position), c.State)
        << c.Type << " property " << c.Property << " position " << c.Position;
  }
}

// GetConversion works on type indexes, not on type codes, so each pair goes through GetTypeIndex
// first. That index is taken from a whole field, which lets the subtype count: text 0 to text 1 is
// a conversion of its own and answers 1.
TEST_F(FireBirdTypesTest, ConversionsByRow) {
  struct TCase {
    int FromType, FromSub, ToType, ToSub, Conversion;
  } cases[] = {
      {fbtNumber, 1, fbtYesNo, 0, 3},   {fbtYesNo, 0, fbtNumber, 1, 3},    {fbtMemo, 0, fbtBlob, 0, 0},
      {fbtText, 1, fbtNumber, 1, 2},    {fbtText, 0, fbtText, 1, 1},       {fbtAutoNumber, 1, fbtNumber, 1, 3},
      {fbtHyperLink, 0, fbtText, 0, 1}, {fbtPicture, 1, fbtPicture, 0, 3}, {fbtCurrency, 0, fbtNumber, 5, 1},
  };
  for (const TCase &c : cases) {
    int from = Types->GetTypeIndex(NewField(c.FromType, c.FromSub));
    int to = Types->GetTypeIndex(NewField(c.ToType, c.ToSub));
    EXPECT_EQ(Types->GetConversion(from, to), c.Conversion) << c.FromType << "/" << c.FromSub << " -> " << c.ToType;
  }
}

// Setting a kind and reading it back gives the same number for 0 to 27, except that 14 reads back
// as 1.
TEST_F(FireBirdTypesTest, FieldKindsGoAndComeBack) {
  for (int kind = 0; kind <= 27; ++kind) {
    TDBFieldDefinition &field = NewField(fbtText, 1);
    Types->SetFieldKind(field, kind);
    EXPECT_EQ(Types->GetFieldKind(field), kind == 14 ? 1 : kind) << kind;
  }
  // This shows why 14 is the exception. A hyperlink field reads as kind 14, but setting 14
  // produces fbtText with subtype 1, which is kind 1. Reading a field's kind and setting it again
  // can therefore change its type.
  TDBFieldDefinition &link = NewField(fbtHyperLink, 0);
  EXPECT_EQ(Types->GetFieldKind(link), 14);
  Types->SetFieldKind(link, Types->GetFieldKind(link));
  EXPECT_EQ(link.DataType->Code, fbtText);
  EXPECT_EQ(link.Options->SubType, 1);
  // Combinations outside the known kinds, such as text with subtype 4, fall back to kind 1 instead
  // of raising an error.
  struct TCase {
    int Type, SubType, Kind;
  } odd[] = {{fbtText, 4, 1}, {fbtAutoNumber, 3, 1}, {fbtPicture, 2, 1}, {42, 0, 1}};
  for (const TCase &c : odd)
    EXPECT_EQ(Types->GetFieldKind(NewField(c.Type, c.SubType)), c.Kind) << c.Type << "/" << c.SubType;
  TDBFieldDefinition &wild = NewField(fbtNumber, 1);
  Types->SetFieldKind(wild, 99);
  EXPECT_EQ(Types->GetFieldKind(wild), 1);
  // The text kind is not the subtype itself: kind 1 stores subtype 0.
  Types->SetTextKind(wild, 1);
  EXPECT_EQ(wild.Options->SubType, 0);
}

// The names come in display order and each carries its subtype code as the list object. "Big
// Integer" stands at position 2 but has code 4, so a position must be translated through Objects
// before it is stored as a subtype.
TEST_F(FireBirdTypesTest, SubtypesListInEditorOrder) {
  rtl::TStringList list;
  Types->GetSubTypeNames(fbtNumber, list);
  EXPECT_EQ(list.CommaText(), "Integer,\"Small Integer\",\"Big Integer\",Single,Double,\"Fixed Decimal\"");
  EXPECT_EQ(intptr_t(list.Objects(2)), 4);
  // Emptied first, so that a count of 0 can only mean that memo adds no subtypes.
  list.Clear();
  Types->GetSubTypeNames(fbtMemo, list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Types->GetDefaultType()->Name, "TEXT");
}

// The referring field takes a type that can hold the key's values, not always the key's own type.
// An automatic number "ID" gives fbtNumber with subtype 1, and the automatic "GUID" gives fbtText
// with subtype 2, while "CODE" and "OCTETS" are taken over as they are.
TEST_F(FireBirdTypesTest, RelationshipsTakeTheKeysType) {
  struct TCase {
    const char *Key;
    int Type, SubType;
  } cases[] = {{"ID", fbtNumber, 1}, {"CODE", fbtNumber, 1}, {"GUID", fbtText, 2}, {"OCTETS", fbtText, 3}};
  for (const TCase &c : cases) {
    TDBFieldDefinition &field = NewField(fbtText, 1);
    // The key is looked up in RelatedTable, so that has to be set before the change is announced.
    field.RelatedTable = "CUSTOMERS";
    Types->RelatedFieldChanging(field, c.Key);
    EXPECT_EQ(field.DataType->Code, c.Type) << c.Key;
    EXPECT_EQ(field.Options->SubType, c.SubType) << c.Key;
  }
  TDBFieldDefinition &field = NewField(fbtText, 1);
  field.RelatedTable = "CUSTOMERS";
  // Caught by hand rather than with EXPECT_THROW because the message, with the field's name in it,
  // is checked too.
  try {
    Types->RelatedFieldChanging(field, "BORN");
    FAIL();
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), "Data type of field \"BORN\" is not suitable for a relationship.");
  }
  // A key that the related table lacks is no error, and the field keeps the subtype 1 it started
  // with.
  EXPECT_NO_THROW(Types->RelatedFieldChanging(field, "MISSING"));
  EXPECT_EQ(field.Options->SubType, 1);
  // Display fields follow a rule of their own: text with subtypes 1 and 0 passes, while a memo and
  // text with subtype 3 are refused.
  EXPECT_NO_THROW(Types->DisplayFieldChanging(field, "NAME"));
  EXPECT_NO_THROW(Types->DisplayFieldChanging(field, "INITIALS"));
  EXPECT_THROW(Types->DisplayFieldChanging(field, "NOTES"), rtl::Exception);
  EXPECT_THROW(Types->DisplayFieldChanging(field, "OCTETS"), rtl::Exception);
}

} // namespace
} // namespace bravel::database
