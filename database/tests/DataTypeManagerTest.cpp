// Field kinds, field options and the base data type manager.
#include "database/DataTypeManager.h"

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/RecordingDriver.h"

namespace bravel::database {
namespace {

TEST(TFieldKinds, MapToServerTypesAndDataSetTypes) {
  struct TCase {
    int Kind;
    const char *Name, *Pascal;
    int DataSet;
  };
  // A data set type of -1 is the fallback passed in below, so it marks kinds without a type of
  // their own. Kinds out of range, 28 and -1, give an empty name and String.
  const TCase cases[] = {
      {gdtYesNo, "gdtYesNo", "Boolean", -1},         {gdtBigInt, "gdtBigInt", "Comp", -1},
      {gdtFixedDecimal, "gdtFixedDecimal", "Double", -1}, {gdtTimeFloat, "gdtTimeFloat", "TTime", -1},
      {gdtMemo, "gdtMemo", "String", 16},             {gdtBlob, "gdtBlob", "String", 15},
      {gdtLinkedPicture, "gdtLinkedPicture", "TPicture", 17}, {gdtMultiMedia, "gdtMultiMedia", "String", 19},
      {gdtLinkedDocument, "gdtLinkedDocument", "String", 21}, {gdtManualGUIDOctets, "gdtManualGUIDOctets", "String", -1},
      {28, "", "String", -1},                         {-1, "", "String", -1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    EXPECT_EQ(FieldKindName(c.Kind), c.Name);
    EXPECT_EQ(PascalTypeNameOfKind(c.Kind), c.Pascal);
    EXPECT_EQ(DataSetFieldTypeOfKind(c.Kind, -1), c.DataSet);
  }
}

TEST(TDBFieldOptions, TriggerDefaultsAreFoundInAnyCase) {
  TDBFieldOptions options;
  // TRIGGER:x is nine characters long, just like the prefix, so only its missing dollar sign rules
  // it out. $TRIGGER: is a trigger default with an empty expression, so an empty expression alone
  // does not tell whether there is a trigger.
  const std::pair<const char *, const char *> cases[] = {
      {"$trigger:NEW.X", "NEW.X"}, {"$TRIGGER:", ""}, {"TRIGGER:x", ""}, {"", ""}};
  for (const auto &[value, expression] : cases) {
    SCOPED_TRACE(value);
    options.DefaultValue = value;
    EXPECT_EQ(options.IsTriggerDefault(), std::string(value).size() >= 9 && value[0] == '$');
    EXPECT_EQ(options.GetTriggerExpression(), expression);
  }
}

class TDataTypeManagerTest : public ::testing::Test {
protected:
  // The order of these members matters: the driver must be registered before Db is constructed,
  // and both helpers outlive it because members are destroyed in reverse order.
  testing::TRecordingServices Services;
  testing::TRecordingDriverScope Drivers;
  TDatabase Db{testing::RecordingAddress(), false, "", "", false, false, false, ""};
};

TEST_F(TDataTypeManagerTest, FindsTypesByCodeAndNameIgnoringCase) {
  TDBDataTypeManager &manager = *Db.GetDataTypeManager();
  manager.AddType(1, "TEXT", "Text", 0, (1u << tcSize) | (1u << tcDefaultValue));
  // Shares code and name with the type before it and differs by its domain. A lookup without a
  // domain must still find the first one.
  TDataTypeDefinition &domain = manager.AddType(1, "TEXT", "Short text", 0, 0);
  domain.DomainName = "D_SHORT";

  EXPECT_EQ(manager.GetTypeName(TDBDataTypeReference("text", 1)), "Text");
  EXPECT_EQ(manager.GetTypeName(TDBDataTypeReference("TEXT", 2)), "Unknown");
  EXPECT_EQ(manager.GetTypeName(TDBDataTypeReference("TEXT", 1, "d_short")), "Short text");
  EXPECT_EQ(manager.GetTypeDomainName(TDBDataTypeReference("MEMO", 2)), "Unknown");
  EXPECT_EQ(manager.FindTypeByDomain("D_Short"), &domain);

  // A property bit that is set answers 0 and one that is not answers 2. Positions 40 and -1 lie
  // outside a 32-bit mask and must answer like an unset bit, as must a type that is not known.
  const std::pair<int, int> states[] = {{tcSize, 0}, {tcDefaultValue, 0}, {tcScale, 2}, {40, 2}, {-1, 2}};
  for (const auto &[bit, state] : states) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(manager.GetPropertyState(TDBDataTypeReference("TEXT", 1), bit), state);
  }
  EXPECT_EQ(manager.GetPropertyState(TDBDataTypeReference("NONE", 1), tcSize), 2);
}

TEST_F(TDataTypeManagerTest, TheBaseManagerCallsEveryFieldTextAndEveryTypeDifferent) {
  TDBTableDefinition table(&Db, "T");
  TDBFieldDefinition *a = Db.GetDataTypeManager()->CreateField(&table);
  TDBFieldDefinition *b = Db.GetDataTypeManager()->CreateField(&table);
  EXPECT_EQ(a->DataType->Name, "CHAR");
  EXPECT_EQ(Db.GetPascalTypeName(a), "String");
  EXPECT_EQ(Db.GetDataSetFieldType(a, 99), 99);
  // Both fields have the same type, yet its conversion to itself starts as class 0, so they count
  // as different until class 3 is set below.
  EXPECT_TRUE(Db.Driver()->TypeDiffers(*a, *b)) << "only conversion class 3 marks equal types";
  TDBDataTypeManager &manager = *Db.GetDataTypeManager();
  EXPECT_EQ(manager.GetConversion(0, 0), 0);
  EXPECT_EQ(manager.GetConversion(0, 1), 1);
  manager.SetConversion(0, 0, 3);
  EXPECT_FALSE(Db.Driver()->TypeDiffers(*a, *b));
  // A class of 7 is not accepted, and the earlier 3 stays in place.
  manager.SetConversion(0, 0, 7);
  EXPECT_EQ(manager.GetConversion(0, 0), 3);
  EXPECT_EQ(manager.GetEmptyValueText(gdtCurrency), "0");
  EXPECT_EQ(manager.GetEmptyValueText(gdtDate), "");
}

} // namespace
} // namespace bravel::database
