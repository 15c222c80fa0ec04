// Container declarations: records of the container level and each subclass,
// creation values, shared type references of declaration lists and the
// cached web parameter of fields.
#include "compiler/model/ContainerEntities.h"

#include "StructureRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Containers = MapFixture;

// Each row builds one kind of container and states the bytes its class adds. A record is one tag
// byte, the fields of the declaration level, the four-byte index of the type reference and then
// those bytes. Reading the record back and writing it again must give the same bytes, so a field
// missing on either side shows up.
TEST_F(Containers, RecordsAddTheirFieldsAfterTheTypeReference) {
  struct Case {
    const char *What;
    uint8_t Tag;
    size_t OwnBytes;
    // The expected bytes come out through own because they contain entity indexes, which are known
    // only once Make has created the entities.
    std::function<TContainerDeclaration *(TCodeEntity *parent, std::string &own)> Make;
  };
  const std::vector<Case> cases = {
      {"constant: value", 67, 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *constant = new TConstant(parent);
         auto *value = new TConstantExpression(constant);
         constant->SetValue(value);
         own = Index(value);
         return constant;
       }},
      {"localizable constant: the constant's value, nothing more", 68, 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *constant = new TLocalizableConstant(parent);
         // An entity field that is not set is written as index 0.
         own = Le32(0);
         return constant;
       }},
      {"variable: initial value, absolute reference, threadvar byte", 69, 9,
       [](TCodeEntity *parent, std::string &own) {
         auto *variable = new TVariable(parent);
         auto *value = new TConstantExpression(variable);
         auto *absolute = new TReference(variable);
         variable->SetInitialValue(value);
         variable->SetAbsoluteReference(absolute);
         variable->SetThreadVar(true);
         // Two indexes of four bytes and one byte for the threadvar mark make the 9 bytes of the
         // row.
         own = Index(value) + Index(absolute) + "\x01";
         return variable;
       }},
      {"record field: nothing", 70, 0,
       [](TCodeEntity *parent, std::string &own) {
         own.clear();
         return new TRecordField(parent);
       }},
      {"property: default, access, then five indexes, the reserved one 0", 71, 22,
       [](TCodeEntity *parent, std::string &own) {
         auto *property = new TProperty(parent);
         auto *reader = new TReference(property);
         auto *writer = new TReference(property);
         auto *arrayType = new TLabelEntity(property);
         property->SetDefault(true);
         property->SetAccess(TProperty::AccessRead);
         property->SetReader(reader);
         property->SetWriter(writer);
         property->SetArrayPropertyType(arrayType);
         // Two single bytes and five indexes of four bytes give 2 + 20 = 22. The Le32(0) holds the
         // reserved place between the parameter list and the array type, so later indexes keep
         // their offsets.
         own = std::string("\x01\x01") + Index(reader) + Index(writer) + Index(property->GetParameters()) + Le32(0) +
               Index(arrayType);
         return property;
       }},
      {"new property: access 3, an empty parameter list", 71, 22,
       [](TCodeEntity *parent, std::string &own) {
         auto *property = new TProperty(parent);
         // The parameter list exists from the start, though empty, which is why its index appears
         // in the record below instead of 0.
         EXPECT_EQ(EntityListCount(property->GetParameters()), 0);
         // The explicit length is needed: the literal begins with a zero byte and would otherwise
         // make an empty string.
         own = std::string("\x00\x03", 2) + Le32(0) + Le32(0) + Index(property->GetParameters()) + Le32(0) + Le32(0);
         return property;
       }},
      {"field: table-column byte, reserved byte 1", 72, 2,
       [](TCodeEntity *parent, std::string &own) {
         auto *field = new TField(parent);
         field->SetKnownFormControl(true);
         own = "\x01\x01";
         return field;
       }},
      {"new field: reserved byte alone", 72, 2,
       [](TCodeEntity *parent, std::string &own) {
         // The length of 2 keeps the leading zero byte, which would end the literal at once.
         own = std::string("\x00\x01", 2);
         return new TField(parent);
       }},
      {"parameter: default value", 73, 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *parameter = new TFunctionParameter(parent);
         auto *value = new TExpression(parameter);
         parameter->SetDefaultValue(value);
         own = Index(value);
         return parameter;
       }},
      {"property parameter: nothing", 74, 0,
       [](TCodeEntity *parent, std::string &own) {
         own.clear();
         return new TPropertyParameter(parent);
       }},
      {"list member: nothing", 75, 0,
       [](TCodeEntity *parent, std::string &own) {
         own.clear();
         return new TListMember(parent);
       }},
  };
  auto *parent = new TLabelEntity(nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    std::string own;
    TContainerDeclaration *container = c.Make(parent, own);
    auto *type = new TReference(container);
    // The reference is set after Make returns and must still land before the bytes of the
    // subclass, since its place in the record does not depend on the order of the calls.
    container->SetTypeReference(type);
    const std::string record = RecordBytes(*container, true);
    // This check has to stop the case, because the substr calls below throw when the record is
    // shorter than their start.
    ASSERT_EQ(record.size(), 1 + DeclarationLevel + 4 + c.OwnBytes);
    EXPECT_EQ(uint8_t(record[0]), c.Tag);
    EXPECT_EQ(record.substr(1 + DeclarationLevel, 4), Index(type));
    EXPECT_EQ(record.substr(1 + DeclarationLevel + 4), own);
    // The three bytes after the tag are the flags, low byte first. Comparing the whole value also
    // proves that no other flag is set on a new container, whichever setters Make has called.
    EXPECT_EQ(uint32_t(uint8_t(record[1]) | uint8_t(record[2]) << 8 | uint8_t(record[3]) << 16),
              TDeclaration::OwnsTypeReferenceFlag)
        << "a new container owns its type reference";
    EXPECT_EQ(RecordBytes(*ReadRecord(record), true), record);
  }
}

// The name is given by the constructor, not by the caller, and there is no type until one is set.
TEST_F(Containers, ListMemberIsNamedMember) {
  auto *member = new TListMember(nullptr);
  EXPECT_EQ(member->GetName(), "Member");
  EXPECT_EQ(member->GetTypeReference(), nullptr);
}

// Two names of one declaration list: the first owns the type reference and
// the initial value; the second shares them with its flag clear.
TEST_F(Containers, DeclarationListSharesTypeAndValue) {
  // The expression serves only as a common root, so that a single walk covers both variables.
  auto *holder = new TExpression(nullptr);
  auto *first = new TVariable(holder);
  first->SetName("a");
  auto *second = new TVariable(holder);
  second->SetName("b");
  auto *type = new TReference(first);
  type->SetName("Integer");
  auto *value = new TConstantExpression(first);
  first->SetTypeReference(type);
  first->SetInitialValue(value);
  second->SetTypeReference(type);
  second->SetInitialValue(value);
  // Without this call both names would claim the reference, as a new container owns its type
  // reference by default.
  second->SetOwnsTypeReference(false);
  auto *terms = new TCodeEntityList();
  terms->Add(first);
  terms->Add(second);
  holder->SetTerms(terms);

  EXPECT_TRUE(first->OwnsTypeReference());
  EXPECT_FALSE(second->OwnsTypeReference());
  EXPECT_TRUE(SameEntity(second->GetTypeReference(), type)) << "a sharing name still answers the reference";
  // The type appears once, before a, because b does not own it. The flag does not cover the
  // initial value, so the walk meets that one below both names.
  EXPECT_EQ(WalkDump(holder), "Integer ConstantExpression a ConstantExpression b Expression");

  // Releasing the second name leaves the shared entities alive.
  const int32_t typeIndex = type->GetIndex();
  const int32_t valueIndex = value->GetIndex();
  // The sharing name goes first: only then can the test tell "kept because not owned" from
  // "already gone".
  ReleaseEntity(second);
  EXPECT_FALSE(CurrentSemanticMapContext()->IsFree(typeIndex));
  EXPECT_FALSE(CurrentSemanticMapContext()->IsFree(valueIndex));
  ReleaseEntity(first);
  EXPECT_TRUE(CurrentSemanticMapContext()->IsFree(typeIndex));
  EXPECT_TRUE(CurrentSemanticMapContext()->IsFree(valueIndex));
}

// It has no content of its own, as the test asks only whether a parameter is present.
class TProbeWebParameter : public TCachedWebParameter {};

// The cached parameter is handed over as a unique_ptr and so has one owner. A copy made by the
// first change therefore starts with an empty cache and with its lookup not yet done, while the
// original keeps both.
TEST_F(Containers, CopiedFieldStartsWithoutCachedWebParameter) {
  auto *field = new TField(nullptr);
  field->SetCachedWebParameter(std::make_unique<TProbeWebParameter>());
  ASSERT_TRUE(field->IsWebParameterLookedUp());
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  field->SetKnownFormControl(true); // copies the field into the replica
  // The old pointer would forward its calls, so the copy itself has to be fetched to inspect its
  // own fields.
  auto *copy = static_cast<TField *>(ResolveEntity(static_cast<TAbstractCodeEntity *>(field)));
  ASSERT_NE(copy, field);
  EXPECT_FALSE(copy->IsWebParameterLookedUp());
  EXPECT_EQ(copy->CachedWebParameter(), nullptr);
  // Ordinary fields are copied along; only the cache starts anew.
  EXPECT_EQ(copy->GetReservedByte(), 1);
  TSemanticMap::EndTransaction();
  EXPECT_NE(field->CachedWebParameter(), nullptr);
}

} // namespace
} // namespace bravel::compiler::model::test
