// The serializer methods and JSON conversions generated for published
// parameters and fields, by type.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/SerialiserFragments.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::compiler::model::test {
namespace {

// Runs one table of types through the serialiser queries. The helpers put named types into the
// main block, so the table can hold real entities. The test then fixes the naming switches and
// system names, and compares five results for each row: whether the type is serializable, its
// write and read method names, its JSON write expression and its JSON read statement.
class Serialiser : public ProgrammeFixture {
protected:
  template <class T> T *Type(const char *name) {
    // The main block is the parent and also lists the type, so each call leaves one more type in
    // the programme for the rest of the test.
    auto *type = new T(FMain->GetBlock());
    type->SetName(name);
    FMain->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  TPrimitiveType *Primitive(const char *name) { return Type<TPrimitiveType>(name); }
};

TEST_F(Serialiser, MethodsAndJSONByType) {
  auto *stringList = Type<TClassDeclaration>("TStringList");
  auto *derivedList = Type<TClassDeclaration>("TMyStrings");
  // The ancestor reference is bound straight to the TStringList declaration. The row for this
  // class still expects WriteObject and CreateJSONObject, so descending from TStringList does not
  // bring the strings treatment.
  derivedList->GetAncestors()->Add(Name(derivedList, "TStringList", TReference::TokenIdentifier, stringList));
  auto *colour = Type<TEnumeratedTypeDeclaration>("TColour");
  // Write and Read are empty strings in the rows that are not serializable. ReadJSON is complete
  // statement text, so its \r\n and the four spaces of indentation must match exactly.
  struct Case {
    TCodeEntity *Type;
    bool Serializable;
    const char *Write, *Read, *JSON, *ReadJSON;
  } cases[] = {
      {Primitive("TDateTime"), true, "WriteDateTime", "ReadDateTime", "DateTimeToJSONString(x)",
       "x := JSONObjectToDateTime(TJSONObject(v));"},
      {Primitive("Int64"), true, "WriteInt64", "ReadInt64", "x", "x := JSONObjectToInteger(TJSONObject(v));"},
      {Primitive("Cardinal"), true, "WriteInteger", "ReadInteger", "x", "x := JSONObjectToInteger(TJSONObject(v));"},
      {Primitive("Single"), true, "WriteFloat", "ReadFloat", "x", "x := JSONObjectToDouble(TJSONObject(v));"},
      {Primitive("Char"), true, "WriteString", "ReadString", "x", "x := JSONObjectToChar(TJSONObject(v));"},
      {SystemType("String"), true, "WriteString", "ReadString", "x", "x := JSONObjectToString(TJSONObject(v));"},
      {SystemType("Boolean"), true, "WriteBoolean", "ReadBoolean", "x", "x := JSONObjectToBoolean(TJSONObject(v));"},
      {stringList, true, "WriteStrings", "ReadStrings", "CreateJSONStrings(x)",
       "If v <> Nil Then\r\n    ReadJSONStrings(v As TJSONList, x);"},
      {derivedList, true, "WriteObject", "ReadObject", "CreateJSONObject(x)",
       "If v <> Nil Then\r\n    ReadJSONObject(v As TJSONObject, x);"},
      {colour, true, "WriteEnum", "ReadEnum", "Ord(x)", "If v <> Nil Then\r\n    x := TColour(v.Value);"},
      {Type<TDynaListTypeDeclaration>("TOrders"), true, "WriteEncodedArray", "ReadEncodedArray", "CreateJSONList(x)",
       "If v <> Nil Then\r\n    ReadJSONList(v As TJSONList, x);"},
      {Type<TRecordDeclaration>("TPoint"), false, "", "", "x", "If v <> Nil Then\r\n    x := v.Value;"},
      {nullptr, false, "", "", "x", "If v <> Nil Then\r\n    x := v.Value;"},
  };
  // Lives until the test ends, so every query in the loop runs under the same switches.
  TNamingSwitchesScope names({true, false});
  FProgramme->ConfigureOptions(false, false, false, false);
  FProgramme->SetSystemNames(0);
  for (const Case &c : cases) {
    // The cast is unchecked: a row added to the table must hold a declaration or null.
    SCOPED_TRACE(c.Type ? static_cast<TDeclaration *>(c.Type)->GetName() : "no type");
    EXPECT_EQ(IsSerializableType(c.Type), c.Serializable);
    EXPECT_EQ(GetSerializerWriteMethod(c.Type), c.Write);
    EXPECT_EQ(GetSerializerReadMethod(c.Type), c.Read);
    EXPECT_EQ(GetJSONWriteExpression(c.Type, "x"), c.JSON);
    // Without a type the result is the guarded v.Value assignment, the same text as for the
    // record.
    EXPECT_EQ(GetJSONReadStatement(c.Type, "x", "v"), c.ReadJSON);
  }
  // The query tells Boolean itself from other boolean-like names: ByteBool counts as not Boolean.
  EXPECT_FALSE(IsNotBooleanTypeName(SystemType("Boolean")));
  EXPECT_TRUE(IsNotBooleanTypeName(Primitive("ByteBool")));
}

} // namespace
} // namespace bravel::compiler::model::test
