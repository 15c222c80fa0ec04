// The Pascal loader's type declarations: which form each text is taken for,
// forward declarations, default ancestors, class, interface and record
// bodies with their members.
#include "LoaderFixture.h"

#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/TypeEntities.h"

namespace bravel::compiler::loaders::test {

namespace {

// Loads type sections wrapped in a minimal unit and checks which kind of entity each text becomes
// and how its parts are linked. Full declarations are looked up in the block's types and forward
// ones in a list of their own. References are compared as dotted names, and a type written in
// place is reached through the reference that owns it. Much of what is checked is ownership: names
// of one list share a type reference, and only the first name owns it.
class PascalLoaderTypesTest : public LoaderFixture {
protected:
  // A unit whose interface declares the types.
  TUnit *LoadTypes(const std::string &name, const std::string &types, TProgramme *programme = nullptr) {
    return LoadText(name, "unit " + name + ";\ninterface\ntype\n" + types + "\nimplementation\nend.\n", programme);
  }
  static TTypeDeclaration *Type(TUnit *unit, const char *name) {
    return EntityAs<TTypeDeclaration>(unit->GetBlock()->GetTypes()->FindByName(name));
  }
  // A name declared forward and then in full stands in both lists, so the two lookups give
  // different entities for the same name.
  static TTypeDeclaration *Forward(TUnit *unit, const char *name) {
    return EntityAs<TTypeDeclaration>(unit->GetBlock()->GetForwardTypes()->FindByName(name));
  }
  // The names of a reference chain, joined with ".".
  static std::string ChainText(const TReference *reference) {
    std::string text;
    // A separator is added only once there is text before it: "System" followed by "TObject" gives
    // "System.TObject", and a single name has no dot. A null reference gives an empty text.
    for (; reference; reference = reference->GetNext())
      text += (text.empty() ? "" : ".") + reference->GetName();
    return text;
  }
  // The declaration a reference owns (a type written in place).
  template <class T> static T *Owned(const TReference *reference) {
    // Gives null for a missing reference and also for one that merely names a type declared
    // elsewhere. A result other than null therefore proves that the type was written in place and
    // belongs to this reference.
    return reference && reference->OwnsDeclaration() ? EntityAs<T>(reference->GetDeclaration()) : nullptr;
  }
};

} // namespace

// Many forms begin alike, and the loader has to read on before it can settle the kind. Each row is
// loaded as "TX = <form>;" in a unit of its own.
TEST_F(PascalLoaderTypesTest, EachFormIsTakenInTheOrderOfTheTests) {
  struct TCase {
    const char *Form;
    TEntityKind Kind;
    bool Forward;
  };
  // The rows matter most in groups. "class" alone is a forward declaration, but "class(TBase)" is
  // complete even without "end". "file" and "list" alone are aliases, and become file and list
  // types only with "of". An opening parenthesis starts a subrange in "(Low + 1)..High div 2" and
  // an enumeration in "(Red, Green)". "packed" must not hide the array, set, file or record behind
  // it.
  const TCase cases[] = {
      {"class", TEntityKind::ForwardClassDeclaration, true},
      {"class end", TEntityKind::ClassDeclaration, false},
      {"class(TBase)", TEntityKind::ClassDeclaration, false},
      {"object end", TEntityKind::ClassDeclaration, false},
      {"primitive", TEntityKind::PrimitiveType, false},
      {"interface end", TEntityKind::InterfaceDeclaration, false},
      {"dispinterface end", TEntityKind::InterfaceDeclaration, false},
      {"interface", TEntityKind::ForwardInterfaceDeclaration, true},
      {"dispinterface", TEntityKind::ForwardInterfaceDeclaration, true},
      {"class of TBase", TEntityKind::ClassRefType, false},
      {"procedure of object", TEntityKind::FunctionType, false},
      {"function(A: Integer): Boolean", TEntityKind::FunctionType, false},
      {"procedure(P: Pointer); stdcall", TEntityKind::FunctionType, false},
      {"array of Integer", TEntityKind::ArrayTypeDeclaration, false},
      {"packed array[1..2] of Byte", TEntityKind::ArrayTypeDeclaration, false},
      {"list of TBase", TEntityKind::DynaListTypeDeclaration, false},
      {"set of Byte", TEntityKind::SetTypeDeclaration, false},
      {"packed set of 0..7", TEntityKind::SetTypeDeclaration, false},
      {"file of Byte", TEntityKind::FileTypeDeclaration, false},
      {"packed file of Byte", TEntityKind::FileTypeDeclaration, false},
      {"file", TEntityKind::TypeAssignmentDeclaration, false},
      {"record", TEntityKind::ForwardRecordDeclaration, true},
      {"record end", TEntityKind::RecordDeclaration, false},
      {"packed record A: Byte end", TEntityKind::RecordDeclaration, false},
      {"Low..High", TEntityKind::SubRangeType, false},
      {"-1..N + 1", TEntityKind::SubRangeType, false},
      {"(Low + 1)..High div 2", TEntityKind::SubRangeType, false},
      {"'a'..'z'", TEntityKind::SubRangeType, false},
      {"not 0..1", TEntityKind::SubRangeType, false},
      {"(Red, Green)", TEntityKind::EnumeratedTypeDeclaration, false},
      {"^Integer", TEntityKind::PointerTypeDeclaration, false},
      {"Integer", TEntityKind::TypeAssignmentDeclaration, false},
      {"type Integer", TEntityKind::TypeAssignmentDeclaration, false},
      {"string[20]", TEntityKind::TypeAssignmentDeclaration, false},
      {"list", TEntityKind::TypeAssignmentDeclaration, false},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Form);
    FSink.Errors.clear();
    // A new unit name for each row, F1, F2 and so on, keeps a declaration of TX from meeting the
    // one of an earlier row.
    const std::string name = "F" + std::to_string(++number);
    TUnit *unit = LoadTypes(name, std::string("TX = ") + test.Form + ";");
    // Names such as TBase, Low and N are declared nowhere in these units. No message is expected
    // for them, so taking the form of a declaration does not depend on resolving its names.
    EXPECT_EQ(Messages(), std::vector<std::string>());
    // A forward form is looked for only in the list of forward types, so an entity of the right
    // kind in the wrong list fails as well.
    TTypeDeclaration *type = test.Forward ? Forward(unit, "TX") : Type(unit, "TX");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetEntityKind(), test.Kind);
    EXPECT_EQ(type->GetStartLine(), 3) << "the declaration starts at its name";
    EXPECT_EQ(type->GetStartColumn(), 0);
  }
}

// Covers what survives of the text a type refers to: qualified names keep their parts, and the
// bounds of a subrange stay expressions.
TEST_F(PascalLoaderTypesTest, AliasesAndSubrangesKeepWhatTheyName) {
  TUnit *unit = LoadTypes("A1", "TAlias = Integer;\nTDistinct = type Integer;\nTShort = string[20];\n"
                                "TQualified = System.TObject;\nTRange = -1..N + 1;\nTPointer = ^System.TObject;");
  EXPECT_TRUE(FSink.Errors.empty());
  auto *alias = EntityAs<TTypeAssignmentDeclaration>(Type(unit, "TAlias"));
  ASSERT_NE(alias, nullptr);
  EXPECT_FALSE(alias->IsDistinctType());
  EXPECT_EQ(ChainText(alias->GetTypeReference()), "Integer");
  // "type Integer" names the same type as the plain alias; the flag is the only thing that tells
  // the two apart.
  EXPECT_TRUE(EntityAs<TTypeAssignmentDeclaration>(Type(unit, "TDistinct"))->IsDistinctType());
  // The length in "string[20]" is not part of the name chain, which holds "string" alone.
  EXPECT_EQ(ChainText(EntityAs<TTypeAssignmentDeclaration>(Type(unit, "TShort"))->GetTypeReference()), "string");
  EXPECT_EQ(ChainText(EntityAs<TTypeAssignmentDeclaration>(Type(unit, "TQualified"))->GetTypeReference()),
            "System.TObject");
  EXPECT_EQ(ChainText(EntityAs<TPointerTypeDeclaration>(Type(unit, "TPointer"))->GetTargetType()), "System.TObject");
  auto *range = EntityAs<TSubRangeType>(Type(unit, "TRange"));
  ASSERT_NE(range, nullptr);
  // The text is split at "..": the minus belongs to the low bound as its unary operator, and "+ 1"
  // belongs to the high bound.
  EXPECT_EQ(range->GetLowBound()->GetUnaryOperator(), TExpression::UnaryMinus);
  EXPECT_EQ(range->GetHighBound()->GetTermCount(), 3) << "N + 1 is one additive expression";
}

// The three full declarations come later in the same type section, with TBar in between, so a link
// can only be made once the second declaration of a name is met.
TEST_F(PascalLoaderTypesTest, ForwardDeclarationsPointAtTheirFullDeclaration) {
  TUnit *unit = LoadTypes("W1", "TFoo = class;\nIFoo = interface;\nTRec = record;\nTBar = class end;\n"
                                "TFoo = class(TBar) end;\nIFoo = interface end;\nTRec = record A: Byte; end;");
  EXPECT_TRUE(FSink.Errors.empty());
  auto *forwardClass = EntityAs<TForwardClassDeclaration>(Forward(unit, "TFoo"));
  auto *forwardInterface = EntityAs<TForwardInterfaceDeclaration>(Forward(unit, "IFoo"));
  auto *forwardRecord = EntityAs<TForwardRecordDeclaration>(Forward(unit, "TRec"));
  ASSERT_TRUE(forwardClass && forwardInterface && forwardRecord);
  // The pointers are compared, not the names: the forward entity must lead to the same object that
  // the list of types holds.
  EXPECT_EQ(forwardClass->GetClassDeclaration(), Type(unit, "TFoo"));
  EXPECT_EQ(forwardInterface->GetInterfaceDeclaration(), Type(unit, "IFoo"));
  EXPECT_EQ(forwardRecord->GetRecordDeclaration(), Type(unit, "TRec"));
}

TEST_F(PascalLoaderTypesTest, ClassesWithoutAncestorDescendFromTObject) {
  // The System unit has to be loaded before T1, because the implicit ancestors of T1 are resolved
  // against its TObject and IUnknown.
  TUnit *system = LoadText("System", "unit System;\ninterface\ntype\nTObject = class end;\nIUnknown = interface end;\n"
                                     "implementation\nend.\n");
  ASSERT_EQ(FServer->GetSystemUnit(), system);
  TUnit *unit = LoadTypes("T1", "TBase = class end;\nTObject = class end;\nTRec = object end;\n"
                                "TChild = class(TBase, IFoo) end;\nIFoo = interface end;");
  EXPECT_TRUE(FSink.Errors.empty());
  auto ancestors = [&](const char *name) {
    std::vector<std::string> names;
    TNamedEntityList *list = EntityAs<TClassDeclaration>(Type(unit, name))->GetAncestors();
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      names.push_back(ChainText(list->Item<TReference>(i)));
    return names;
  };
  // The implicit reference carries the name in lower case, whereas a name taken from the source
  // keeps its spelling, as "TBase" does below. The difference shows that the loader supplied this
  // one.
  EXPECT_EQ(ancestors("TBase"), std::vector<std::string>{"tobject"});
  // A class called TObject gets no implicit ancestor, even here in T1 outside the System unit.
  // Otherwise it would descend from a class of its own name.
  EXPECT_EQ(ancestors("TObject"), std::vector<std::string>());
  // The "object" form builds a class declaration too, but it takes no default ancestor.
  EXPECT_EQ(ancestors("TRec"), std::vector<std::string>());
  // Ancestors that are written out replace the default one and keep their order. IFoo may be named
  // although it is declared only after TChild.
  EXPECT_EQ(ancestors("TChild"), (std::vector<std::string>{"TBase", "IFoo"}));
  TReference *implicit = EntityAs<TClassDeclaration>(Type(unit, "TBase"))->GetParentReference();
  EXPECT_EQ(implicit->GetDeclaration(), system->GetBlock()->GetTypes()->FindByName("TObject"))
      << "resolved at once to the System unit's class";
  EXPECT_EQ(implicit->GetTokenKind(), TReference::TokenIdentifier);
  // Interfaces follow the same rule with IUnknown as their default, and IUnknown itself is left
  // without an ancestor.
  EXPECT_EQ(ChainText(EntityAs<TInterfaceDeclaration>(Type(unit, "IFoo"))->GetAncestorReference()), "iunknown");
  EXPECT_EQ(EntityAs<TInterfaceDeclaration>(Type(system, "IUnknown"))->GetAncestorReference(), nullptr);
}

TEST_F(PascalLoaderTypesTest, DocumentClassFieldsArePublishedUntilASection) {
  struct TCase {
    const char *Unit;
    const char *Class;
    TUnitItemKind Kind;
    std::vector<uint8_t> Fields;
    std::vector<uint8_t> Methods;
  };
  // The numbers are visibilities in the order of declaration; 2 is published and 1 is private. The
  // class must bear the unit's name and the unit must be a Form or a Widget: Other fails on its
  // kind, Third on its class name. In Main, Early comes before the first field and keeps 0.
  // Button1 and Label1 get 2, Click after them gets 2 as well, and the private section gives
  // FValue 1.
  const TCase cases[] = {
      {"Main", "Main", TUnitItemKind::Form, {2, 2, 1}, {0, 2}},
      {"Panel", "Panel", TUnitItemKind::Widget, {2, 2, 1}, {0, 2}},
      {"Other", "Other", TUnitItemKind::Module, {0, 0, 1}, {0, 0}},
      {"Third", "TThird", TUnitItemKind::Form, {0, 0, 1}, {0, 0}},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Unit);
    // The item must be in the project before the unit is loaded, as the unit takes its kind from
    // there. The assertion on GetItemKind() makes sure the case really tests the kind it names.
    TProgrammeItem item;
    item.Name = test.Unit;
    item.Kind = uint8_t(test.Kind);
    FProject.Items.push_back(item);
    const std::string unitName = test.Unit;
    TUnit *unit = LoadTypes(unitName, std::string(test.Class) +
                                          " = class(TForm)\nprocedure Early;\nButton1: TButton;\nLabel1: TLabel;\n"
                                          "procedure Click;\nprivate\nFValue: Integer;\nend;");
    ASSERT_EQ(unit->GetItemKind(), uint8_t(test.Kind));
    EXPECT_TRUE(FSink.Errors.empty());
    auto *declaration = EntityAs<TClassDeclaration>(Type(unit, test.Class));
    ASSERT_NE(declaration, nullptr);
    std::vector<uint8_t> fields, methods;
    for (int32_t i = 0; i < EntityListCount(declaration->GetFields()); ++i)
      fields.push_back(declaration->GetFields()->Item<TField>(i)->GetVisibility());
    for (int32_t i = 0; i < EntityListCount(declaration->GetMethods()); ++i)
      methods.push_back(declaration->GetMethods()->Item<TFunctionHeader>(i)->GetVisibility());
    EXPECT_EQ(fields, test.Fields);
    EXPECT_EQ(methods, test.Methods);
  }
}

// A list of names has one type and one set of attributes written after it, and each name becomes a
// field of its own.
TEST_F(PascalLoaderTypesTest, FieldListsShareTheirTypeAndAttributes) {
  TUnit *unit = LoadTypes("L1", "TFoo = class\nA, B: array of Integer;\nC, D: string; ['Stored', 'Hint = Tip'];\nend;\n"
                                "TRec = record\nX, Y: set of (One, Two);\nend;");
  EXPECT_TRUE(FSink.Errors.empty());
  TNamedEntityList *fields = EntityAs<TClassDeclaration>(Type(unit, "TFoo"))->GetFields();
  ASSERT_EQ(EntityListCount(fields), 4);
  auto *a = fields->Item<TField>(0);
  auto *b = fields->Item<TField>(1);
  // As with variables, the first field owns the type reference and the second borrows the same
  // object.
  EXPECT_TRUE(a->OwnsTypeReference());
  EXPECT_FALSE(b->OwnsTypeReference());
  EXPECT_EQ(a->GetTypeReference(), b->GetTypeReference());
  auto *array = Owned<TArrayTypeDeclaration>(a->GetTypeReference());
  ASSERT_NE(array, nullptr) << "an array in place is a generated type";
  EXPECT_EQ(array->GetName(), "_tA");
  EXPECT_EQ(a->GetStartColumn(), b->GetStartColumn()) << "the names stand at the start of the list";
  // Item 3 is D, the last name of "C, D: string", so the attributes after the list reach beyond
  // its first field.
  auto *d = fields->Item<TField>(3);
  EXPECT_EQ(ChainText(d->GetTypeReference()), "string");
  ASSERT_NE(d->GetAttributes(), nullptr);
  EXPECT_EQ(d->GetAttributes()->GetCount(), 2);
  // The blanks around "=" are dropped: 'Hint = Tip' is stored as "Hint=Tip".
  EXPECT_EQ(d->GetAttributes()->GetLine(1), "Hint=Tip");

  TRecordFieldSection *section = EntityAs<TRecordDeclaration>(Type(unit, "TRec"))->GetFieldSection();
  ASSERT_NE(section, nullptr);
  auto *x = section->GetFields()->Item<TRecordField>(0);
  auto *set = Owned<TSetTypeDeclaration>(x->GetTypeReference());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetName(), "_tX");
  // Types written in place can be nested, and each level owns the next: the field's reference owns
  // the set, and the set's member reference owns the enumeration.
  auto *members = Owned<TEnumeratedTypeDeclaration>(set->GetMember<TListMember>()->GetTypeReference());
  ASSERT_NE(members, nullptr);
  // The prefix is added once for each level. Field X names the set "_tX", and the set in turn
  // names its enumeration "_t_tX".
  EXPECT_EQ(members->GetName(), "_t_tX");
  EXPECT_EQ(members->GetCardinality(), 2);
}

// A dimension or an element is either a reference to a named type or one that owns a type written
// in place. The four arrays cover both, and the array without an element type.
TEST_F(PascalLoaderTypesTest, ArrayDimensionsAndElements) {
  TUnit *unit = LoadTypes("R1", "TArr = array[0..9, Boolean, (Low, High)] of Integer;\nTDyn = array of ^TRec;\n"
                                "TConsts = array of const;\nTNested = array of array of Byte;");
  EXPECT_TRUE(FSink.Errors.empty());
  auto *array = EntityAs<TArrayTypeDeclaration>(Type(unit, "TArr"));
  ASSERT_NE(array, nullptr);
  TCodeEntityList *dimensions = array->GetDimensions();
  ASSERT_EQ(EntityListCount(dimensions), 3);
  // "0..9" has no name of its own, so the loader generates a subrange called "_tTArr" after the
  // array. Boolean, the second dimension, stays a plain reference by name.
  auto *range = Owned<TSubRangeType>(dimensions->Item<TReference>(0));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->GetName(), "_tTArr");
  EXPECT_EQ(ChainText(dimensions->Item<TReference>(1)), "Boolean");
  EXPECT_NE(Owned<TEnumeratedTypeDeclaration>(dimensions->Item<TReference>(2)), nullptr);
  EXPECT_EQ(ChainText(array->GetMember<TListMember>()->GetTypeReference()), "Integer");
  EXPECT_FALSE(array->IsDynamic());

  auto *dynamic = EntityAs<TArrayTypeDeclaration>(Type(unit, "TDyn"));
  // An array without bounds is recorded by having no dimensions; the pointer "^TRec" is then its
  // element type and not a part of the array.
  EXPECT_EQ(EntityListCount(dynamic->GetDimensions()), 0);
  auto *pointer = Owned<TPointerTypeDeclaration>(dynamic->GetMember<TListMember>()->GetTypeReference());
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(ChainText(pointer->GetTargetType()), "TRec");
  EXPECT_EQ(EntityAs<TArrayTypeDeclaration>(Type(unit, "TConsts"))->GetMember<TListMember>()->GetTypeReference(),
            nullptr)
      << "an array of const has no element type";
  // "array of array of Byte" is not flattened into one array of two dimensions. The outer element
  // reference owns a second array type.
  auto *nested = EntityAs<TArrayTypeDeclaration>(Type(unit, "TNested"));
  EXPECT_NE(Owned<TArrayTypeDeclaration>(nested->GetMember<TListMember>()->GetTypeReference()), nullptr);
}

TEST_F(PascalLoaderTypesTest, VariantRecordsKeepTagAndVariantsButNoLabels) {
  // TUntagged names only the type of its selector and TTagged also gives it a name. The last
  // variant of TTagged has empty parentheses.
  TUnit *unit = LoadTypes("V1", "TUntagged = record case Integer of 0: (A: Integer); 1: (B: Byte) end;\n"
                                "TTagged = record Kind: Byte; case Tag: Byte of 0, 1: (I, J: Integer); 2..4: (); end;");
  EXPECT_TRUE(FSink.Errors.empty());
  TRecordFieldSection *untagged = EntityAs<TRecordDeclaration>(Type(unit, "TUntagged"))->GetFieldSection();
  ASSERT_NE(untagged, nullptr);
  // A selector field is built even without a tag, because it is where the selector's type is kept.
  ASSERT_NE(untagged->GetSelectorField(), nullptr);
  EXPECT_EQ(untagged->GetSelectorField()->GetName(), "");
  EXPECT_EQ(ChainText(untagged->GetSelectorField()->GetTypeReference()), "Integer");
  ASSERT_EQ(EntityListCount(untagged->GetVariants()), 2);
  for (int32_t i = 0; i < 2; ++i) {
    auto *variant = untagged->GetVariants()->Item<TRecordVariant>(i);
    // The labels 0 and 1 are read but not stored, so no case values are found on a variant. Its
    // field section is what remains.
    EXPECT_EQ(EntityListCount(variant->GetCaseValues()), 0);
    ASSERT_NE(variant->GetFieldSection(), nullptr);
    EXPECT_EQ(EntityListCount(variant->GetFieldSection()->GetFields()), 1);
  }
  TRecordFieldSection *tagged = EntityAs<TRecordDeclaration>(Type(unit, "TTagged"))->GetFieldSection();
  // Kind is the only ordinary field. Tag is held as the selector field and must not be counted
  // here as well.
  EXPECT_EQ(EntityListCount(tagged->GetFields()), 1);
  EXPECT_EQ(tagged->GetSelectorField()->GetName(), "Tag");
  // The label list "0, 1:" makes one variant, not two, and "2..4:" makes the other.
  ASSERT_EQ(EntityListCount(tagged->GetVariants()), 2);
  EXPECT_EQ(EntityListCount(tagged->GetVariants()->Item<TRecordVariant>(0)->GetFieldSection()->GetFields()), 2);
  // A variant with "()" still counts as a variant but has a null field section, so code that walks
  // the variants has to test for it.
  EXPECT_EQ(tagged->GetVariants()->Item<TRecordVariant>(1)->GetFieldSection(), nullptr);
}

TEST_F(PascalLoaderTypesTest, Properties) {
  // The specifiers are spread over the properties so that each shows a different mix: index
  // parameters, a missing writer, a qualified reader, and words such as "index", "stored" and
  // "implements" that must be read past without a message.
  TUnit *unit = LoadTypes("P1", "TFoo = class\n"
                                "property Items[I: Integer]: string read GetItem write SetItem; default;\n"
                                "property Cells[const X, Y: Integer]: Double read GetCell;\n"
                                "property Count: Integer index 2 read FCount.Value write FCount stored False default 0;\n"
                                "property Intf: IFoo read FIntf implements IFoo, IBar;\n"
                                "end;\n"
                                "IDisp = dispinterface\nproperty Value: Integer readonly dispid 1;\nend;");
  EXPECT_TRUE(FSink.Errors.empty());
  TNamedEntityList *properties = EntityAs<TClassDeclaration>(Type(unit, "TFoo"))->GetProperties();
  ASSERT_EQ(EntityListCount(properties), 4);
  auto *items = properties->Item<TProperty>(0);
  EXPECT_TRUE(items->IsDefault());
  EXPECT_EQ(EntityListCount(items->GetParameters()), 1);
  // The property has index parameters, so it gets an array property type besides its own type.
  // Count below has none and gives null.
  EXPECT_NE(EntityAs<TArrayPropertyType>(items->GetArrayPropertyType()), nullptr);
  EXPECT_EQ(ChainText(items->GetReader()), "GetItem");
  EXPECT_EQ(ChainText(items->GetWriter()), "SetItem");
  auto *cells = properties->Item<TProperty>(1);
  EXPECT_FALSE(cells->IsDefault());
  ASSERT_EQ(EntityListCount(cells->GetParameters()), 2);
  auto *x = cells->GetParameters()->Item<TPropertyParameter>(0);
  auto *y = cells->GetParameters()->Item<TPropertyParameter>(1);
  // "const X, Y: Integer" follows the rule for lists of names: one reference object, not owned by
  // the second parameter.
  EXPECT_EQ(x->GetTypeReference(), y->GetTypeReference());
  EXPECT_FALSE(y->OwnsTypeReference());
  // Without a "write" clause the writer is null.
  EXPECT_EQ(cells->GetWriter(), nullptr);
  auto *count = properties->Item<TProperty>(2);
  // "index 2" is a specifier and not a parameter in brackets, so Count remains a simple property.
  EXPECT_FALSE(count->HasParameters());
  EXPECT_EQ(count->GetArrayPropertyType(), nullptr);
  EXPECT_EQ(ChainText(count->GetReader()), "FCount.Value");
  // The names after "implements" leave the property's type alone; it is still the IFoo written
  // after the colon.
  EXPECT_EQ(ChainText(properties->Item<TProperty>(3)->GetTypeReference()), "IFoo");
  auto *value = EntityAs<TInterfaceDeclaration>(Type(unit, "IDisp"))->GetProperties()->Item<TProperty>(0);
  // The property knows that it stands in a dispinterface. Its type must come through intact
  // although "readonly" and "dispid" follow it directly.
  EXPECT_TRUE(value->IsInDispInterface());
  EXPECT_EQ(ChainText(value->GetTypeReference()), "Integer");
}

TEST_F(PascalLoaderTypesTest, InterfaceGuidsAndMembers) {
  // The bracket after the heading may hold a quoted text or an identifier, and it may follow
  // directly when no ancestor is given, as in IBar.
  TUnit *unit = LoadTypes("I1", "IFoo = interface(IBase)\n['{6C8B3C80-2F4F-4A6B-9C6E-5E6E1E4B1A11}']\n"
                                "function GetName: string;\nproperty Name: string read GetName;\nend;\n"
                                "IBar = interface [SomeGuid] end;");
  EXPECT_TRUE(FSink.Errors.empty());
  auto *foo = EntityAs<TInterfaceDeclaration>(Type(unit, "IFoo"));
  ASSERT_NE(foo->GetGuid(), nullptr);
  auto *guid = foo->GetGuid()->GetSingleReference();
  ASSERT_NE(guid, nullptr);
  EXPECT_EQ(guid->GetName(), "{6C8B3C80-2F4F-4A6B-9C6E-5E6E1E4B1A11}");
  // The token kind tells the two spellings apart: a quoted GUID is kept as a string without its
  // quotes but with its braces, while SomeGuid is an identifier still to be looked up.
  EXPECT_EQ(guid->GetTokenKind(), TReference::TokenString);
  EXPECT_EQ(ChainText(foo->GetAncestorReference()), "IBase");
  EXPECT_EQ(EntityListCount(foo->GetMethods()), 1);
  EXPECT_EQ(EntityListCount(foo->GetProperties()), 1);
  auto *bar = EntityAs<TInterfaceDeclaration>(Type(unit, "IBar"));
  EXPECT_EQ(bar->GetGuid()->GetSingleReference()->GetTokenKind(), TReference::TokenIdentifier);
}

TEST_F(PascalLoaderTypesTest, BadBodiesReportAndTheNextDeclarationIsBuilt) {
  struct TCase {
    const char *Name;
    const char *Types;
    std::vector<std::string> Messages;
  };
  const TCase cases[] = {
      {"A class meets a constant section", "TBad = class\nFValue: Integer;\nconst Limit = 3;\nend;",
       {R"(6,1: Expected "end" but found "const")", R"(6,15: Expected " "Identifier"" but found "3")"}},
      {"Two types of one name", "TOne = Integer;\nTOne = Byte;\nTTwo = Byte;", {"5,1: Identifier redeclared: TOne"}},
      {"An enumeration without its parenthesis", "TEnum = (A, B;\nTNext = Byte;",
       {R"x(4,14: Expected ")" but found ";")x"}},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    FSink.Errors.clear();
    const std::string name = "B" + std::to_string(++number);
    TUnit *unit = LoadText(name, "unit " + name + ";\ninterface\ntype\n" + test.Types + "\nimplementation\nend.\n");
    std::vector<std::string> messages = Messages();
    // Only the leading messages are compared, since one mistake may lead to further ones. Taking
    // the smaller size avoids padding a short list with empty texts; too few messages then still
    // fail by their count.
    messages.resize(std::min(messages.size(), test.Messages.size()));
    EXPECT_EQ(messages, test.Messages);
    (void)unit;
  }
  // The broken enumeration is loaded again under a unit name the loop has not used. TNext must
  // exist, which shows that the loader finds its way back to the next declaration after the error.
  TUnit *unit = LoadTypes("B9", "TEnum = (A, B;\nTNext = Byte;");
  EXPECT_NE(Type(unit, "TNext"), nullptr);
}

} // namespace bravel::compiler::loaders::test
