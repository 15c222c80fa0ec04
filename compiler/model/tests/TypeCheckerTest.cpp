// Type compatibility over a small hand-made System unit and a unit of
// classes, interfaces and structured types built as entities.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/TypeChecker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// Checks type compatibility over types built as entities. SetUp puts primitives and IUnknown into
// FSystem and classes, interfaces, lists, aliases, pointers and procedural types into FMain, and
// files them by name in FTypes. The tests name types as strings, turn them into entities through
// Type, and compare the checker's answer with a table. Because the helpers also read FTypes while
// building, a type has to be registered before another one refers to it.
class TypeChecks : public ProgrammeFixture {
protected:
  // Order matters here: FTypes[...] on a name not yet registered yields null and inserts it, and
  // Ref would then quietly build a reference called "Missing" instead of failing.
  void SetUp() override {
    ProgrammeFixture::SetUp();
    for (const char *name : {"LongInt", "Byte", "ShortString", "AnsiString", "Char", "PChar", "Real", "Variant",
                             "EmptySet", "MetaType", "TGUID"})
      Primitive(name);
    // The attribute makes NativeInt answer to other names: the tests expect it to be the same type
    // as Integer and to pass the name test for "longint".
    Primitive("NativeInt")->GetAttributes()->Add("Compatibility=Integer,LongInt");
    // These five are taken from the fixture's SystemType, not created by Primitive, so FTypes
    // holds the fixture's own entities. The system lookup test relies on this when it compares
    // "STRING" with FTypes["String"].
    for (const char *name : {"Integer", "Double", "Boolean", "String", "Pointer"})
      FTypes[name] = SystemType(name);

    // IUnknown must be public, as FindSystemDeclaration is expected to find it, while Byte, which
    // is not made public here, must come back as null.
    auto *unknown = Interface(FSystem, "IUnknown", nullptr);
    unknown->SetPublic(true);
    Interface(FMain, "IFoo", unknown);
    // IBare has no ancestor, whereas IFoo and IBar lead back to IUnknown. That difference decides
    // the Variant rows: Variant := IFoo is allowed and Variant := IBare is not.
    Interface(FMain, "IBare", nullptr);
    Interface(FMain, "IBar", FTypes["IFoo"]);

    auto *object = Class("TObject", {});
    auto *base = Class("TBase", {object});
    // IFoo is listed on TDerived alone, so IFoo := TGrandChild holds through the parent class,
    // while IFoo := TBase must fail.
    Class("TDerived", {base, FTypes["IFoo"]});
    Class("TGrandChild", {FTypes["TDerived"]});
    Class("TOther", {object});
    ClassRef("TBaseClass", base);
    ClassRef("TDerivedClass", FTypes["TDerived"]);
    ClassRef("TOtherClass", FTypes["TOther"]);
    // A cycle of parent links, as broken source can give.
    auto *cycleA = Class("TCycleA", {});
    auto *cycleB = Class("TCycleB", {cycleA});
    // TCycleB does not exist when TCycleA is made, so the link that closes the cycle is added to
    // the ancestor list afterwards.
    static_cast<TClassDeclaration *>(cycleA)->GetAncestors()->Add(Ref(cycleA, cycleB));

    auto *colour = Add(FMain, new TEnumeratedTypeDeclaration(FMain->GetBlock()), "TColour");
    ListOf(new TSetTypeDeclaration(FMain->GetBlock()), "TColours", colour);
    ListOf(new TSetTypeDeclaration(FMain->GetBlock()), "TBytes", FTypes["Byte"]);
    // With no element type the member gets an unresolved reference. The cases expect such an array
    // to accept TBytes, TColours and EmptySet, while TCharArray refuses EmptySet.
    ListOf(new TArrayTypeDeclaration(FMain->GetBlock()), "TLooseArray", nullptr);
    ListOf(new TArrayTypeDeclaration(FMain->GetBlock()), "TCharArray", FTypes["Char"]);

    // The two aliases differ in the distinct flag: TMyInt is the same type as Integer,
    // TDistinctInt is not and cannot be assigned from it.
    Alias("TMyInt", FTypes["Integer"], false);
    Alias("TDistinctInt", FTypes["Integer"], true);
    // An alias whose target is unresolved. It must neither take part in an assignment nor be the
    // same type as itself.
    Alias("TBroken", nullptr, false);
    Pointer("PBase", base);
    Pointer("PDerived", FTypes["TDerived"]);
    Pointer("POther", FTypes["TOther"]);

    auto *range = Add(FMain, new TSubRangeType(FMain->GetBlock()), "TSmall");
    // The high bound stays unset, and TSmall must still count as an integer and an ordinal type.
    static_cast<TSubRangeType *>(range)->SetLowBound(
        Terms(range, [&](TCodeEntity *p) { return Name(p, "1", TReference::TokenNumber); }));
    // A range whose bound names the range itself, as broken source can give.
    auto *loop = Add(FMain, new TSubRangeType(FMain->GetBlock()), "TLoopRange");
    // IsOrdinal has to come back from this loop with false; following the bound without a stop
    // would never end.
    static_cast<TSubRangeType *>(loop)->SetLowBound(
        Terms(loop, [&](TCodeEntity *p) { return Name(p, "TLoopRange", TReference::TokenIdentifier, loop); }));

    // Procedural types: plain, "of object", a function, and the types that
    // a method header and a plain routine make for themselves.
    Procedural("TProc", false, TFunctionKind::Procedure, {"Integer"});
    Procedural("TMethodProc", true, TFunctionKind::Procedure, {"Integer"});
    Procedural("TTwoArgs", false, TFunctionKind::Procedure, {"Integer", "Integer"});
    Procedural("TStringArg", false, TFunctionKind::Procedure, {"String"});
    Procedural("TIntFunc", false, TFunctionKind::Function, {}, "Integer");
    Procedural("TBoolFunc", false, TFunctionKind::Function, {}, "Boolean");
    // This header hangs from the class and is also listed among its methods, which is what makes
    // its function type a method type.
    auto *method = new TFunctionHeader(base);
    method->SetName("Run");
    Signature(method, TFunctionKind::Procedure, {"Integer"}, nullptr);
    static_cast<TClassDeclaration *>(base)->GetMethods()->Add(method);
    // The entry is the header's function type, not the header, so it can be compared directly with
    // TMethodProc.
    FTypes["Base.Run"] = method->GetFunctionTypeField();
    // Kind and parameters equal those of Base.Run, but the header's parent is the unit's block.
    // TMethodProc must therefore take Base.Run and refuse Main.Run, while TProc takes Main.Run.
    auto *routine = new TFunctionHeader(FMain->GetBlock());
    routine->SetName("Run");
    Signature(routine, TFunctionKind::Procedure, {"Integer"}, nullptr);
    FTypes["Main.Run"] = routine->GetFunctionTypeField();
  }

  // Returns the concrete type, not the TDeclaration that Add gives back, so that callers can reach
  // its attributes.
  TPrimitiveType *Primitive(const char *name) {
    auto *type = new TPrimitiveType(FSystem->GetBlock());
    Add(FSystem, type, name);
    return type;
  }
  // Registers the type in both the unit's type list and FTypes. If a name is used twice, FTypes
  // keeps the later entity.
  TDeclaration *Add(TUnit *unit, TDeclaration *type, const std::string &name) {
    type->SetName(name);
    unit->GetBlock()->GetTypes()->Add(type);
    FTypes[name] = type;
    return type;
  }
  // The reference takes the declaration's own name; the name argument counts when there is no
  // declaration to ask. A null declaration thus gives an unresolved reference named "Missing".
  TReference *Ref(TCodeEntity *parent, TCodeEntity *declaration, const std::string &name = "Missing") {
    const auto *named = EntityAs<TDeclaration>(declaration);
    return Name(parent, named ? named->GetName() : name, TReference::TokenIdentifier, declaration);
  }
  // A null ancestor leaves the ancestor reference unset, unlike Alias and ListOf, where null still
  // sets an unresolved reference.
  TDeclaration *Interface(TUnit *unit, const char *name, TCodeEntity *ancestor) {
    auto *type = new TInterfaceDeclaration(unit->GetBlock());
    if (ancestor)
      type->SetAncestorReference(Ref(type, ancestor));
    return Add(unit, type, name);
  }
  // Ancestors keep the order given, with the parent class before the interfaces, as in {TBase,
  // IFoo} for TDerived.
  TDeclaration *Class(const char *name, std::initializer_list<TCodeEntity *> ancestors) {
    auto *type = new TClassDeclaration(FMain->GetBlock());
    for (TCodeEntity *ancestor : ancestors)
      type->GetAncestors()->Add(Ref(type, ancestor));
    return Add(FMain, type, name);
  }
  void ClassRef(const char *name, TCodeEntity *target) {
    auto *type = new TClassRefType(FMain->GetBlock());
    type->SetClassReference(Ref(type, target));
    Add(FMain, type, name);
  }
  // The list type makes its member itself, so the element type is set on that member and not on
  // the list. The member has to be a TContainerDeclaration for this to work.
  void ListOf(TListType *type, const char *name, TCodeEntity *element) {
    auto *member = EntityAs<TContainerDeclaration>(type->GetMember());
    member->SetTypeReference(Ref(member, element));
    Add(FMain, type, name);
  }
  // The type reference is set even for a null target, which is how TBroken comes about.
  void Alias(const char *name, TCodeEntity *target, bool distinct) {
    auto *type = new TTypeAssignmentDeclaration(FMain->GetBlock());
    type->SetTypeReference(Ref(type, target));
    type->SetDistinctType(distinct);
    Add(FMain, type, name);
  }
  void Pointer(const char *name, TCodeEntity *target) {
    auto *type = new TPointerTypeDeclaration(FMain->GetBlock());
    type->SetTargetType(Ref(type, target));
    Add(FMain, type, name);
  }
  // Fills a header from type names, which must already be in FTypes. A null result leaves the type
  // reference unset, as for a procedure.
  void Signature(TFunctionHeader *header, TFunctionKind kind, const std::vector<const char *> &parameters,
                 const char *result) {
    header->SetFunctionKind(kind);
    for (const char *typeName : parameters) {
      auto *parameter = new TFunctionParameter(header);
      // The count is read before the parameter is added, so names start at P0; TTwoArgs gets P0
      // and P1.
      parameter->SetName("P" + std::to_string(header->GetParametersField()->GetCount()));
      parameter->SetTypeReference(Ref(parameter, FTypes[typeName]));
      header->GetParametersField()->Add(parameter);
    }
    if (result)
      header->SetTypeReference(Ref(header, FTypes[result]));
  }
  // Here the type is made first and the header is its child, the reverse of Base.Run, where the
  // header comes first and supplies its function type.
  void Procedural(const char *name, bool ofObject, TFunctionKind kind, const std::vector<const char *> &parameters,
                  const char *result = nullptr) {
    auto *type = new TFunctionType(FMain->GetBlock());
    auto *header = new TFunctionHeader(type);
    Signature(header, kind, parameters, result);
    type->SetHeader(header);
    type->SetOfObject(ofObject);
    Add(FMain, type, name);
  }
  // "-" stands for a null type, so tables can test null operands. An unknown name fails the test
  // and yields null; find is used because operator[] would insert the misspelt name.
  const TCodeEntity *Type(const std::string &name) {
    if (name == "-")
      return nullptr;
    auto found = FTypes.find(name);
    EXPECT_NE(found, FTypes.end()) << name;
    return found == FTypes.end() ? nullptr : found->second;
  }

  // Keys are case-sensitive and as spelt in SetUp. Besides declared types it holds two function
  // types under the dotted keys Base.Run and Main.Run.
  std::map<std::string, TCodeEntity *> FTypes;
};

// A row reads Target := Source, and a verdict holds for that direction alone: Double := Integer is
// allowed, Integer := Double is not. Null on either side must give false.
TEST_F(TypeChecks, AssignmentVerdicts) {
  struct Case {
    const char *Target;
    const char *Source;
    bool Assignable;
  } cases[] = {
      {"Integer", "LongInt", true},        {"LongInt", "Integer", true},
      {"Integer", "Byte", true},           {"Integer", "NativeInt", true},
      {"ShortString", "AnsiString", true}, {"String", "ShortString", true},
      {"Double", "Integer", true},         {"Integer", "Double", false},
      {"Real", "Double", true},            {"String", "Char", true},
      {"Integer", "String", false},        {"Boolean", "Integer", false},
      {"TBase", "TDerived", true},         {"TBase", "TGrandChild", true},
      {"TDerived", "TBase", false},        {"TBase", "TOther", false},
      {"TBaseClass", "TDerivedClass", true}, {"TDerivedClass", "TBaseClass", false},
      {"TBaseClass", "TOtherClass", false}, {"TBase", "TDerivedClass", true},
      {"PBase", "PDerived", true},         {"PDerived", "PBase", false},
      {"PBase", "POther", false},          {"PBase", "Pointer", true},
      {"Pointer", "TBase", true},          {"Integer", "Pointer", false},
      {"TColours", "EmptySet", true},      {"EmptySet", "TColours", true},
      {"TColours", "TBytes", false},       {"TLooseArray", "TBytes", true},
      {"TLooseArray", "TColours", true},   {"TColours", "Integer", false},
      // [] passed for an open array; a character array is a string.
      {"TLooseArray", "EmptySet", true},   {"TCharArray", "EmptySet", false},
      {"EmptySet", "TLooseArray", false},
      {"TMethodProc", "Base.Run", true},   {"TMethodProc", "TProc", false},
      {"TMethodProc", "Main.Run", false},  {"TProc", "Main.Run", true},
      {"TProc", "TTwoArgs", false},        {"TProc", "TStringArg", false},
      {"TIntFunc", "TBoolFunc", false},    {"TProc", "TIntFunc", false},
      {"Variant", "Integer", true},        {"String", "Variant", true},
      {"Variant", "TBase", false},         {"Variant", "IFoo", true},
      {"IBar", "Variant", true},           {"Variant", "IBare", false},
      {"IFoo", "TDerived", true},          {"IFoo", "TGrandChild", true},
      {"IFoo", "TBase", false},            {"IUnknown", "IBar", true},
      {"IBar", "IFoo", false},             {"TGUID", "IFoo", true},
      {"MetaType", "TBase", true},         {"TMyInt", "LongInt", true},
      {"TDistinctInt", "Integer", false},  {"TSmall", "Integer", true},
      {"PChar", "TCharArray", true},       {"Integer", "PChar", true},
      {"PChar", "Char", true},             {"TBase", "TCycleA", false},
      {"TCycleA", "TCycleB", true},        {"TBroken", "Integer", false},
      {"Integer", "TBroken", false},       {"Integer", "-", false},
      {"-", "Integer", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TTypeChecker::IsAssignable(Type(c.Target), Type(c.Source)), c.Assignable)
        << c.Target << " := " << c.Source;
}

// Sameness is expected to be symmetric for Integer and LongInt but is not transitive: String
// matches both AnsiString and ShortString, yet those two do not match each other.
TEST_F(TypeChecks, SameTypeByNameAndClass) {
  struct Case {
    const char *A;
    const char *B;
    bool Same;
  } cases[] = {
      {"Integer", "LongInt", true},      {"LongInt", "Integer", true},
      {"String", "AnsiString", true},    {"ShortString", "String", true},
      {"ShortString", "AnsiString", false}, {"Integer", "NativeInt", true},
      {"TMyInt", "Integer", true},       {"TDistinctInt", "Integer", false},
      {"TBase", "TDerived", false},      {"TBase", "TBase", true},
      {"TBroken", "TBroken", false},     {"-", "-", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TTypeChecker::SameType(Type(c.A), Type(c.B)), c.Same) << c.A << " / " << c.B;

  // A declaration of the same class and name in another unit is the same
  // type; the distinct copy is compared by its own class and name.
  auto *unit = AddUnit("Other");
  auto *twin = new TClassDeclaration(unit->GetBlock());
  // The lower-case spelling checks that names are compared without regard to case.
  twin->SetName("tbase");
  EXPECT_TRUE(TTypeChecker::SameType(Type("TBase"), twin));
  // No type reference is set on this copy, so the match cannot come from the target type.
  auto *distinct = new TTypeAssignmentDeclaration(unit->GetBlock());
  distinct->SetName("TDistinctInt");
  distinct->SetDistinctType(true);
  EXPECT_TRUE(TTypeChecker::SameType(Type("TDistinctInt"), distinct));
}

// Families overlap, so a type may stand in several rows: Char is both string and char, and PChar
// is both pchar and pointer-like. Aliases and subranges are judged by what they lead to, as TMyInt
// and TSmall show.
TEST_F(TypeChecks, Families) {
  using TTest = bool (*)(const TCodeEntity *);
  // Test is a plain function pointer, so the free functions and the static TTypeChecker::IsOrdinal
  // fit in one column.
  struct Case {
    const char *Family;
    TTest Test;
    std::vector<const char *> Members;
    std::vector<const char *> Others;
  } cases[] = {
      {"integer", TypeIsInteger, {"Integer", "Byte", "TMyInt", "TSmall", "NativeInt"}, {"Double", "TBroken", "-"}},
      {"real", TypeIsReal, {"Double", "Real"}, {"Integer"}},
      {"string", IsStringType, {"String", "Char", "ShortString"}, {"PChar", "TCharArray"}},
      {"char", TypeIsChar, {"Char"}, {"String"}},
      {"pchar", IsPCharType, {"PChar", "TCharArray"}, {"TLooseArray", "Char"}},
      {"pointer-like",
       TypeIsPointerLike,
       {"Pointer", "PBase", "TBase", "TBaseClass", "IFoo", "TLooseArray", "TProc", "PChar"},
       {"Integer", "TColours"}},
      {"set", IsSetType, {"TColours", "EmptySet"}, {"TLooseArray"}},
      {"enumeration", IsEnumeratedType, {"TColour"}, {"TColours"}},
      {"ordinal",
       TTypeChecker::IsOrdinal,
       {"Integer", "Byte", "TMyInt", "TSmall", "Char", "Boolean", "TColour"},
       {"Double", "String", "Pointer", "TColours", "TBroken", "TLoopRange", "-"}},
      {"simple", TypeIsSimple, {"String", "Boolean", "Integer", "Double"}, {"Variant", "TBase"}},
      {"variant", IsVariantType, {"Variant"}, {"IFoo"}},
      {"metatype", TypeIsMetaType, {"MetaType"}, {"TBase"}},
      {"class", TypeIsClass, {"TBase", "TCycleA"}, {"TBaseClass", "IFoo"}},
  };
  for (const Case &c : cases) {
    for (const char *name : c.Members)
      EXPECT_TRUE(c.Test(Type(name))) << name << " is " << c.Family;
    for (const char *name : c.Others)
      EXPECT_FALSE(c.Test(Type(name))) << name << " is not " << c.Family;
  }
  // NativeInt passes through its Compatibility attribute, whatever the letter case. TMyInt fails
  // although TypeIsInteger accepts it, as an alias is not followed here.
  EXPECT_TRUE(TypeIsNamed(Type("NativeInt"), "longint"));
  EXPECT_FALSE(TypeIsNamed(Type("TMyInt"), "integer")) << "the name test looks at the declaration itself";
}

TEST_F(TypeChecks, AncestorWalksEndOnCycles) {
  std::vector<const TClassDeclaration *> ancestors;
  // From TCycleA the walk reaches TCycleB, then TCycleA again, and stops there. The starting class
  // is in the result because the cycle leads back to it.
  EntityAs<TClassDeclaration>(FTypes["TCycleA"])->CollectAncestors(ancestors);
  ASSERT_EQ(ancestors.size(), 2u);
  EXPECT_EQ(ancestors[0]->GetName(), "TCycleB");
  EXPECT_EQ(ancestors[1]->GetName(), "TCycleA");

  // Emptied so that the two entries from the cycle cannot mix with the next result.
  ancestors.clear();
  const auto *grandChild = EntityAs<TClassDeclaration>(FTypes["TGrandChild"]);
  grandChild->CollectAncestors(ancestors);
  std::vector<std::string> names;
  for (const TClassDeclaration *ancestor : ancestors)
    names.push_back(ancestor->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"TDerived", "TBase", "TObject"})) << "interfaces are passed over";
  // Entities are compared here, not names: the parent must be the very declaration that the
  // reference was built on.
  EXPECT_EQ(grandChild->GetParentClass(), FTypes["TDerived"]);
  EXPECT_EQ(EntityAs<TClassDeclaration>(FTypes["TObject"])->GetParentClass(), nullptr);
  EXPECT_EQ(EntityAs<TInterfaceDeclaration>(FTypes["IBar"])->GetAncestor(), FTypes["IFoo"]);
}

TEST_F(TypeChecks, SystemDeclarationsAndPrimitiveNames) {
  // The lookup ignores case: "iunknown" must find IUnknown.
  EXPECT_EQ(FProgramme->FindSystemDeclaration("iunknown"), FTypes["IUnknown"]);
  EXPECT_EQ(FProgramme->FindSystemDeclaration("STRING"), FTypes["String"]) << "the cached type answers";
  EXPECT_EQ(FProgramme->FindSystemDeclaration("Byte"), nullptr) << "only public declarations";

  // A MappedTo attribute replaces the declared name: the type answers to int32 in any case and no
  // longer to TMapped. Without the attribute the mapped name is the declared one, as for Plain.
  auto *mapped = Primitive("TMapped");
  mapped->GetAttributes()->Add("MappedTo=Int32");
  EXPECT_EQ(mapped->GetMappedName(), "Int32");
  EXPECT_TRUE(mapped->AnswersTo("int32"));
  EXPECT_FALSE(mapped->AnswersTo("TMapped"));
  EXPECT_EQ(Primitive("Plain")->GetMappedName(), "Plain");
}

} // namespace
} // namespace bravel::compiler::model::test
