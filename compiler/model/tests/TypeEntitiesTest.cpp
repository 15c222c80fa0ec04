// Type declarations: record sizes and layouts, creation values, traversal
// order and the map file.
#include "compiler/model/TypeEntities.h"

#include "EntityRecords.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Types = MapFixture;
using TypeFile = MapFileFixture;

// Code level 20 bytes, declaration level 29, type level 4.
constexpr size_t TypeLevels = 1 + 20 + 29 + 4;

// Checks the byte layout of type records. A case builds an entity and the bytes expected at the
// record's end; the loop then compares size, tag, fixed levels and tail, and reads the record
// back. TypeLevels is 1 + 20 + 29 + 4 = 54, the leading 1 being the tag, so a type assignment with
// 5 bytes of its own takes 59.
TEST_F(Types, RecordsAddTheirOwnBytesAfterTheTypeLevel) {
  // Size is the length of the whole record, while ownBytes covers the part after the shared
  // levels. Make fills ownBytes last, once the parts whose indexes it holds have been attached.
  struct Case {
    const char *What;
    size_t Size;
    std::function<TDeclaration *(TCodeEntity *parent, std::string &ownBytes)> Make;
  };
  const std::vector<Case> cases = {
      {"type assignment: the distinct byte, then the reference", TypeLevels + 5,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TTypeAssignmentDeclaration(parent);
         type->SetDistinctType(true);
         type->SetTypeReference(Ref(type, "T"));
         // One byte for the distinct flag and four for the reference's index give the 5 bytes.
         own = "\x01" + Index(type->GetTypeReference());
         return type;
       }},
      {"primitive: three string lists, present from creation", TypeLevels + 12,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TPrimitiveType(parent);
         own = Index(type->GetReservedList1()) + Index(type->GetReservedList2()) + Index(type->GetReservedList3());
         // An unset reference is written as 0, as the file type case shows, so non-zero indexes
         // prove that the constructor really made the lists.
         EXPECT_NE(type->GetReservedList1Index(), 0);
         EXPECT_NE(type->GetReservedList3Index(), 0);
         return type;
       }},
      {"class reference", TypeLevels + 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TClassRefType(parent);
         type->SetClassReference(Ref(type, "C"));
         own = Index(type->GetClassReference());
         return type;
       }},
      {"subrange: low, high", TypeLevels + 8,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TSubRangeType(parent);
         // The bounds are two different expressions, so writing them in the wrong order would
         // change the bytes.
         type->SetLowBound(Expr(type, "lo"));
         type->SetHighBound(Expr(type, "hi"));
         own = Index(type->GetLowBound()) + Index(type->GetHighBound());
         return type;
       }},
      {"procedural type: header, then the sort-compare byte", TypeLevels + 5,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TFunctionType(parent);
         // The record holds just the header's index, so a label entity will do as the header.
         type->SetHeader(new TLabelEntity(type));
         type->SetListSortCompare(true);
         own = Index(type->GetHeader()) + "\x01";
         return type;
       }},
      {"set type: the member only", TypeLevels + 4,
       [](TCodeEntity *parent, std::string &own) {
         // The member exists from construction, so there is nothing to set before taking its
         // index.
         auto *type = new TSetTypeDeclaration(parent);
         own = Index(type->GetMember());
         return type;
       }},
      {"array: member, then dimensions", TypeLevels + 8,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TArrayTypeDeclaration(parent);
         own = Index(type->GetMember()) + Index(type->GetDimensions());
         return type;
       }},
      {"dynamic list: member, then list class", TypeLevels + 8,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TDynaListTypeDeclaration(parent);
         // Unlike the member, the list class is not made by the constructor here but set by hand.
         type->SetListClass(new TVariantType(type));
         own = Index(type->GetMember()) + Index(type->GetListClass());
         return type;
       }},
      {"file type", TypeLevels + 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TFileTypeDeclaration(parent);
         // The element type is left unset, and an unset reference is written as four zero bytes.
         own = Le32(0);
         return type;
       }},
      {"pointer type", TypeLevels + 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TPointerTypeDeclaration(parent);
         type->SetTargetType(Ref(type, "P"));
         own = Index(type->GetTargetType());
         return type;
       }},
      {"enumeration: the value list", TypeLevels + 4,
       [](TCodeEntity *parent, std::string &own) {
         auto *type = new TEnumeratedTypeDeclaration(parent);
         own = Index(type->GetValues());
         return type;
       }},
      {"variant type: nothing of its own", TypeLevels,
       [](TCodeEntity *parent, std::string &own) {
         // With no own bytes the tail comparison is empty against empty, so the size check is what
         // would catch an extra field.
         own.clear();
         return new TVariantType(parent);
       }},
      {"array property type: nothing of its own", TypeLevels,
       [](TCodeEntity *parent, std::string &own) {
         own.clear();
         return new TArrayPropertyType(parent);
       }},
      {"enumerated value: a declaration without a type level", TypeLevels - 4,
       [](TCodeEntity *parent, std::string &own) {
         // Without the 4-byte type level the record is 54 - 4 = 50 bytes long.
         own.clear();
         return new TEnumeratedTypeValue(parent);
       }},
      {"set constructor: set type, then elements", TypeLevels - 4 + 8,
       [](TCodeEntity *parent, std::string &own) {
         auto *constructor = new TSetConstructor(parent);
         // The size is 54 - 4 + 8 = 58: no type level, then two indexes of four bytes. Both parts
         // come from the constructor.
         own = Index(constructor->GetSetType()) + Index(constructor->GetElements());
         return constructor;
       }},
  };
  auto *parent = new TLabelEntity(nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    std::string own;
    TDeclaration *type = c.Make(parent, own);
    const std::string record = RecordBytes(*type, true);
    // This is an ASSERT because the fixed offsets and the tail arithmetic below need a record of
    // the right length. A failure ends the test, so later cases do not run.
    ASSERT_EQ(record.size(), c.Size);
    // The cast keeps a tag above 127 from turning negative where char is signed.
    EXPECT_EQ(uint8_t(record[0]), type->GetTag());
    // The declaration level ends with the usage byte; a type level with no
    // attached methods is 0.
    EXPECT_EQ(record[1 + 20 + 28], '\x02');
    // Enumerated values and set constructors have no type level. At offset 50 the former has
    // already ended and the latter has its set type's index.
    if (type->Is<TTypeDeclaration>()) {
      EXPECT_EQ(record.substr(1 + 20 + 29, 4), Le32(0));
    }
    // Taking the tail by the length of own checks that nothing follows the entity's own part.
    EXPECT_EQ(record.substr(record.size() - own.size()), own);
    // Writing the entity read back must give identical bytes, which catches a reader that drops a
    // field or takes fields in another order than the writer.
    EXPECT_EQ(RecordBytes(*ReadRecord(record), true), record);
  }
}

// Covers what constructors create by themselves: members, dimensions, set types and value lists,
// with the flags that are handed down to them.
TEST_F(Types, NewTypesCreateTheirParts) {
  // The second argument sets the implicit flag and the third the public flag, as the expected bits
  // below show.
  auto *array = new TArrayTypeDeclaration(nullptr, true, true);
  auto *set = new TSetTypeDeclaration(nullptr);
  auto *constructor = new TSetConstructor(nullptr, true, false);
  // The set type is made by the constructor entity, which is its parent, and takes over its flags:
  // implicit but not public.
  auto *setType = constructor->GetSetType<TListType>();
  ASSERT_NE(setType, nullptr);
  EXPECT_TRUE(SameEntity(setType->GetParent(), constructor));
  EXPECT_TRUE(setType->Is<TSetConstructorType>());
  EXPECT_EQ(setType->GetFlags() & (TCodeEntity::ImplicitFlag | TCodeEntity::PublicFlag), TCodeEntity::ImplicitFlag);
  ASSERT_NE(constructor->GetElements(), nullptr);
  EXPECT_EQ(constructor->GetElements()->GetCount(), 0);

  // Bits are the flags expected on the member, which must follow those of its list type. The mask
  // below leaves other flags out of the comparison.
  struct Case {
    const char *What;
    TListType *Type;
    uint32_t Bits;
  } cases[] = {
      {"implicit public array", array, TCodeEntity::ImplicitFlag | TCodeEntity::PublicFlag},
      {"plain set", set, 0},
      {"set type of an implicit constructor", setType, TCodeEntity::ImplicitFlag},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    TDeclaration *member = c.Type->GetMember();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetName(), "Member");
    EXPECT_TRUE(member->Is<TListMember>());
    EXPECT_TRUE(SameEntity(member->GetParent(), c.Type));
    EXPECT_EQ(member->GetFlags() & (TCodeEntity::ImplicitFlag | TCodeEntity::PublicFlag), c.Bits);
    // Extension methods are not created with the type; the list stays null until one is set.
    EXPECT_EQ(c.Type->GetExtensionMethods(), nullptr);
  }
  ASSERT_NE(array->GetDimensions(), nullptr);
  EXPECT_EQ(array->GetDimensions()->GetCount(), 0);

  // A new procedural type counts as owning its header even while it has none. A type made for an
  // existing header has to turn this off, as the traversal test does.
  auto *procedural = new TFunctionType(nullptr);
  EXPECT_TRUE(procedural->OwnsHeader());
  EXPECT_FALSE(procedural->IsOfObject());
  EXPECT_FALSE(procedural->IsListSortCompare());
  EXPECT_EQ(procedural->GetHeader(), nullptr);

  auto *enumeration = new TEnumeratedTypeDeclaration(nullptr);
  const char *names[] = {"red", "grn", "blu"};
  for (const char *name : names) {
    auto *value = new TEnumeratedTypeValue(enumeration);
    value->SetName(name);
    // The name is set before the value is added, because its symbol is what the list files it
    // under.
    enumeration->GetValues()->Add(value, value->GetNameSymbol());
  }
  // A value's position is the order in which it was added: red is 0, grn 1 and blu 2.
  for (int ordinal = 0; ordinal < 3; ++ordinal)
    EXPECT_EQ(enumeration->GetValues()->Item<TDeclaration>(ordinal)->GetName(), names[ordinal]);
  // Lookup by name ignores case and must return the same entity as the position does.
  EXPECT_EQ(enumeration->GetValues()->FindByName("GRN"), enumeration->GetValues()->GetItem(1));
}

// Walks run from the children up: an entity is dumped after its parts, so the type's own name
// comes last. The order of names in Dump is therefore the order of the traversal.
TEST_F(Types, TraversalsVisitDescriptionMemberOwnChildrenThenTheType) {
  struct Case {
    const char *What;
    std::function<TCodeEntity *()> Make;
    const char *Dump; // expressions left out
  };
  const std::vector<Case> cases = {
      {"array: description, member, dimensions, type",
       [] {
         auto *type = new TArrayTypeDeclaration(nullptr);
         type->SetName("A");
         type->SetDescription(new TDescription(type));
         auto *range = new TSubRangeType(type);
         range->SetName("_tA");
         range->SetLowBound(Expr(range, "lo"));
         range->SetHighBound(Expr(range, "hi"));
         // One dimension is a declared subrange and the other a reference. The subrange brings its
         // bounds before itself, giving "lo hi _tA", and then Idx follows.
         type->GetDimensions()->Add(range);
         type->GetDimensions()->Add(Ref(type, "Idx"));
         return type;
       },
       "Description Member lo hi _tA Idx A"},
      {"dynamic list: member, then list class",
       [] {
         auto *type = new TDynaListTypeDeclaration(nullptr);
         type->SetName("L");
         auto *listClass = new TVariantType(type);
         listClass->SetName("LC");
         type->SetListClass(listClass);
         return type;
       },
       "Member LC L"},
      {"procedural type owning its header enters it",
       [] {
         auto *type = new TFunctionType(nullptr);
         type->SetName("F");
         auto *header = new TLabelEntity(type);
         header->SetName("H");
         type->SetHeader(header);
         return type;
       },
       "H F"},
      {"procedural type of a header does not enter the header",
       [] {
         auto *header = new TLabelEntity(nullptr);
         header->SetName("H");
         auto *type = new TFunctionType(header);
         type->SetName("F");
         // The header is this type's parent, so entering it from here would walk back up the tree.
         // With ownership off the dump is F alone, without H.
         type->SetOwnsHeader(false);
         type->SetHeader(header);
         return type;
       },
       "F"},
      {"type assignment, class reference, file and pointer types: their reference",
       [] {
         // A constant array holds the four types so that a single walk covers them. It has no
         // name, so it appears by its kind at the end.
         auto *holder = new TConstantArray(nullptr);
         auto *items = new TCodeEntityList();
         auto *alias = new TTypeAssignmentDeclaration(holder);
         alias->SetTypeReference(Ref(alias, "T"));
         auto *classRef = new TClassRefType(holder);
         classRef->SetClassReference(Ref(classRef, "C"));
         auto *file = new TFileTypeDeclaration(holder);
         file->SetElementType(Ref(file, "E"));
         auto *pointer = new TPointerTypeDeclaration(holder);
         pointer->SetTargetType(Ref(pointer, "P"));
         const char *names[] = {"AT", "CR", "FT", "PT"};
         int i = 0;
         // The element type is spelt out because the four pointers have different types and a
         // plain braced list could not be deduced.
         for (TDeclaration *type : std::initializer_list<TDeclaration *>{alias, classRef, file, pointer}) {
           type->SetName(names[i++]);
           items->Add(type);
         }
         holder->SetElements(items);
         return holder;
       },
       "T AT C CR E FT P PT ConstantArray"},
      {"set constructor: set type with its member, each element, constructor",
       [] {
         auto *constructor = new TSetConstructor(nullptr);
         constructor->SetName("S");
         constructor->SetDescription(new TDescription(constructor));
         // The constructor has already made the set type; naming it shows that it is walked after
         // its own member, as "Member ST".
         constructor->GetSetType<TDeclaration>()->SetName("ST");
         for (const char *value : {"a", "b"}) {
           auto *element = new TSetElement(constructor);
           // The low value comes before its element, and the unnamed element shows as its kind: "a
           // SetElement".
           element->SetLowValue(Expr(element, value));
           constructor->GetElements()->Add(element);
         }
         return constructor;
       },
       "Description Member ST a SetElement b SetElement S"},
      {"extension methods are not walked",
       [] {
         auto *type = new TVariantType(nullptr);
         type->SetName("V");
         auto *methods = new TNamedEntityList();
         auto *method = new TLabelEntity(nullptr);
         method->SetName("M");
         methods->Add(method, method->GetNameSymbol());
         // The method is attached to the type, yet M must not show up in the dump.
         type->SetExtensionMethods(methods);
         return type;
       },
       "V"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    // The filter drops the expression nodes, while the references inside them, such as lo and hi,
    // stay in the dump.
    EXPECT_EQ(WalkDump(c.Make(), "TExpression"), c.Dump);
  }
}

// Builds a small tree of types under one primitive, sends it through the map file and checks that
// the primitive's lists are still found at their old index.
TEST_F(TypeFile, TypesSurviveTheMapFile) {
  auto *primitive = new TPrimitiveType(nullptr);
  primitive->SetName("Integer");
  auto *array = new TArrayTypeDeclaration(primitive);
  array->SetName("TIntegers");
  array->GetMember<TDeclaration>()->SetName("Member");
  array->GetDimensions()->Add(Ref(array, "Byte"));
  auto *alias = new TTypeAssignmentDeclaration(primitive);
  alias->SetDistinctType(true);
  alias->SetTypeReference(Ref(alias, "Integer"));
  auto *procedural = new TFunctionType(primitive);
  // The procedural type gets a header, so that reference is part of the round trip too.
  procedural->SetHeader(new TLabelEntity(procedural));
  auto *constructor = new TSetConstructor(primitive);
  auto *element = new TSetElement(constructor);
  element->SetLowValue(Expr(element, "a"));
  constructor->GetElements()->Add(element);
  auto *enumeration = new TEnumeratedTypeDeclaration(primitive);
  auto *value = new TEnumeratedTypeValue(enumeration);
  value->SetName("one");
  enumeration->GetValues()->Add(value, value->GetNameSymbol());
  // The indexes are noted as numbers beforehand, so that the checks after the round trip find the
  // entities by slot and do not use the old pointers.
  const int32_t primitiveIndex = primitive->GetIndex();
  const int32_t listsIndex = primitive->GetReservedList2Index();
  ExpectRoundTrip();
  // The saved index still leads to the primitive, because slot positions are kept across the file.
  auto *loaded = static_cast<TPrimitiveType *>(SemanticMapSlotObject(FMap->Primary()->Slots()[primitiveIndex]));
  EXPECT_EQ(loaded->GetReservedList2Index(), listsIndex);
  // An empty list must come back as an empty list and not as null.
  ASSERT_NE(loaded->GetReservedList2(), nullptr);
  EXPECT_EQ(loaded->GetReservedList2()->GetCount(), 0);
}

} // namespace
} // namespace bravel::compiler::model::test
