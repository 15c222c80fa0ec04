// What types answer of themselves: cardinalities, default values in server
// and script code, the languages of primitive types, the names of dynamic
// list types, open arrays and forward declarations.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::compiler::model::test {
namespace {

// Small programmes are built here out of type declarations, and each type is then asked for its
// cardinality, default values, names or language. The set-up adds three primitive types to the
// system unit and turns the programme's options off; the tests then turn on single switches where
// an answer depends on them. The helper methods all create their type through one template, which
// hangs it in a unit's block and enters it in that block's type list. References are either bound
// to a declaration or left with a bare name, which is how the unresolved cases arise.
class TypeSemantics : public ProgrammeFixture {
protected:
  // The base set-up has to run first, because the lines after it already use the system unit and
  // the programme.
  void SetUp() override {
    ProgrammeFixture::SetUp();
    for (const char *name : {"Char", "Real", "Byte"}) {
      auto *type = new TPrimitiveType(FSystem->GetBlock());
      type->SetName(name);
      FSystem->GetBlock()->GetTypes()->Add(type);
    }
    // Server switches: names as written, no lower case.
    FProgramme->ConfigureOptions(false, false, false, false);
  }
  // Without a unit the type goes to the main unit. It becomes a child of the unit's block and also
  // an entry of the block's type list, so a later FindByName on that list can find it.
  template <class T> T *Type(const char *name, TUnit *unit = nullptr) {
    unit = unit ? unit : FMain;
    auto *type = new T(unit->GetBlock());
    type->SetName(name);
    unit->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  // Builds a reference already bound to its declaration. The written name is the declaration's own
  // unless another is given.
  TReference *To(TCodeEntity *parent, TDeclaration *declaration, const char *name = nullptr) {
    return Name(parent, name ? name : declaration->GetName(), TReference::TokenIdentifier, declaration);
  }
  // Serves sets, arrays and dynamic lists alike, since the element type of each hangs on the
  // container member. With a null element the reference carries only a written name, "Missing" by
  // default, and stays unresolved.
  template <class T> T *ListOf(const char *name, TDeclaration *element, const char *written = nullptr) {
    auto *type = Type<T>(name);
    auto *member = EntityAs<TContainerDeclaration>(type->GetMember());
    member->SetTypeReference(element ? To(member, element) : Name(member, written ? written : "Missing"));
    return type;
  }
  // Values are owned by the type and appended in the order given, so three names make a
  // cardinality of 3.
  TEnumeratedTypeDeclaration *Enumeration(const char *name, std::initializer_list<const char *> values) {
    auto *type = Type<TEnumeratedTypeDeclaration>(name);
    for (const char *value : values) {
      auto *entry = new TEnumeratedTypeValue(type);
      entry->SetName(value);
      type->GetValues()->Add(entry);
    }
    return type;
  }
  // The bounds are the number tokens 1 and 9, with no type named anywhere. What the range answers
  // must therefore come from the type of a bound.
  TSubRangeType *IntegerRange(const char *name) {
    auto *range = Type<TSubRangeType>(name);
    range->SetLowBound(Terms(range, [&](TCodeEntity *p) { return Name(p, "1", TReference::TokenNumber); }));
    range->SetHighBound(Terms(range, [&](TCodeEntity *p) { return Name(p, "9", TReference::TokenNumber); }));
    return range;
  }
  // An ancestor is entered as a bound reference, so the parent class has to be created before its
  // descendant.
  TClassDeclaration *Class(const char *name, TClassDeclaration *parent = nullptr) {
    auto *type = Type<TClassDeclaration>(name);
    if (parent)
      type->GetAncestors()->Add(To(type, parent));
    return type;
  }
};

// A set answers with its element's count, 3 for TColours, and 0 when the element does not resolve.
// The range 1 to 9 answers 256 as Integer does, not 9, and types that are not ordinal answer 0.
TEST_F(TypeSemantics, CardinalityCountsTheValuesOfOrdinalTypes) {
  auto *colour = Enumeration("TColour", {"Red", "Green", "Blue"});
  struct Case {
    const char *What;
    TTypeDeclaration *Type;
    int64_t Cardinality;
  } cases[] = {
      {"enumeration", colour, 3},
      {"primitive", EntityAs<TTypeDeclaration>(SystemType("Integer")), 256},
      {"integer subrange: its bound's type", IntegerRange("TSmall"), 256},
      {"set of an enumeration", ListOf<TSetTypeDeclaration>("TColours", colour), 3},
      {"set of an unresolved type", ListOf<TSetTypeDeclaration>("TLoose", nullptr), 0},
      {"record", Type<TRecordDeclaration>("TPoint"), 0},
      {"class", Class("TThing"), 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.Type->GetCardinality(), c.Cardinality) << c.What;
}

TEST_F(TypeSemantics, DefaultValuesInServerAndScriptCode) {
  // An ordinary class that only bears the name TArray. TNumbers reaches it through its ancestor
  // reference and so defaults to [] in script, while TThing has no ancestor and defaults to null.
  auto *array = Class("TArray");
  auto *record = Type<TRecordDeclaration>("TPair");
  auto *section = new TRecordFieldSection(record);
  record->SetFieldSection(section);
  // Each field adds its name, a colon and the server default of its type: Integer gives A:-1,
  // String gives B:'', and "; " joins them inside the parentheses.
  for (auto [field, type] : {std::pair{"A", "Integer"}, std::pair{"B", "String"}}) {
    auto *entry = new TRecordField(section);
    entry->SetName(field);
    entry->SetTypeReference(To(entry, SystemType(type)));
    section->GetFields()->Add(entry);
  }
  // Rows are initialised from top to bottom. The set row looks up TMode by name, so it has to stay
  // below the enumeration row that creates that type.
  struct Case {
    const char *What;
    TTypeDeclaration *Type;
    const char *Server, *Script;
  } cases[] = {
      {"integer", EntityAs<TTypeDeclaration>(SystemType("Integer")), "-1", "0"},
      {"integer subrange", IntegerRange("TDigit"), "-1", "0"},
      {"string", EntityAs<TTypeDeclaration>(SystemType("String")), "''", "\"\""},
      {"boolean", EntityAs<TTypeDeclaration>(SystemType("Boolean")), "False", "false"},
      {"real", EntityAs<TTypeDeclaration>(SystemType("Double")), "Nil", "0.0"},
      {"enumeration", Enumeration("TMode", {"Off", "On"}), "Nil", "0"},
      {"set", ListOf<TSetTypeDeclaration>("TModes", EntityAs<TDeclaration>(FMain->GetBlock()->GetTypes()->FindByName("TMode"))), "Nil", "{}"},
      {"class", Class("TThing"), "Nil", "null"},
      {"class descended from TArray", Class("TNumbers", array), "Nil", "[]"},
      {"TArray itself", array, "Nil", "[]"},
      {"record: its fields' target names and defaults", record, "(A:-1; B:'')", "null"},
      {"record without field section", Type<TRecordDeclaration>("TEmpty"), "()", "null"},
  };
  // Must be alive while the defaults are asked for, because a record's default contains the target
  // names of its fields.
  TNamingSwitchesScope names({true, false});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Type->GetServerDefault(false), c.Server);
    EXPECT_EQ(c.Type->GetScriptDefault(), c.Script);
  }
}

// With sequence numbers 2 for First and 1 for Second Field, the second list entry is written
// first. Passing true asks for quoted names, and only the name with a blank gets quotes.
TEST_F(TypeSemantics, RecordDefaultFollowsSequenceNumbersAndQuotesNames) {
  auto *record = Type<TRecordDeclaration>("TPair");
  auto *section = new TRecordFieldSection(record);
  record->SetFieldSection(section);
  auto *second = new TRecordField(section);
  auto *first = new TRecordField(section);
  second->SetName("Second Field");
  first->SetName("First");
  first->SetTypeReference(To(first, SystemType("Boolean")));
  // Bound to nothing: the field is still written, with Nil as its value.
  second->SetTypeReference(Name(second, "Unknown"));
  // Listed in the other order: the sequence numbers decide.
  section->GetFields()->Add(first);
  section->GetFields()->Add(second);
  first->SetSequenceNumber(2);
  second->SetSequenceNumber(1);
  FProgramme->SetSystemNames(0);
  TNamingSwitchesScope names({true, false});
  EXPECT_EQ(record->GetServerDefault(true), "(\"Second Field\":Nil; First:False)");
}

// A type without a Language attribute is offered for every code tried here. With "Pascal,Basic"
// the codes 0 and 1 are accepted and 2 and 3 refused; 0x81, which is 0x80 plus 1, answers like 1.
TEST_F(TypeSemantics, PrimitiveTypesAreOfferedInTheirLanguages) {
  auto *everywhere = Type<TPrimitiveType>("Word", FSystem);
  auto *some = Type<TPrimitiveType>("Currency", FSystem);
  some->GetAttributes()->Add("Language=Pascal,Basic");
  struct Case {
    uint8_t Code;
    bool Everywhere, Some;
  } cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {3, true, false}, {0x81, true, true}};
  for (const Case &c : cases) {
    EXPECT_EQ(everywhere->IsForLanguage(c.Code), c.Everywhere) << int(c.Code);
    EXPECT_EQ(some->IsForLanguage(c.Code), c.Some) << int(c.Code);
  }
  // Asking by language name ignores case: "basic" finds the Basic of the attribute.
  EXPECT_TRUE(some->IsAvailableIn("basic"));
  EXPECT_FALSE(some->IsAvailableIn("Java"));
}

// MappedTo counts only while native type names are on. Once they are off the type answers its own
// name, which the lower-case switch then turns into "integer".
TEST_F(TypeSemantics, PrimitiveTargetNameOnTheServerIsTheMappedName) {
  auto *type = EntityAs<TPrimitiveType>(SystemType("Integer"));
  type->GetAttributes()->Add("MappedTo=LongInt");
  TNamingSwitchesScope names({true, false});
  FProgramme->SetNativeTypeNames(1);
  EXPECT_EQ(type->GetTargetName(false, false), "LongInt");
  FProgramme->SetNativeTypeNames(0);
  EXPECT_EQ(type->GetTargetName(false, false), "Integer");
  FProgramme->SetLowerCaseNames(1);
  EXPECT_EQ(type->GetTargetName(false, false), "integer");
}

// All names derive from the element type, not from the list's own name: TCustomers over TCustomer
// gives "_" + "TCustomer" + "List", and the unit and sort-compare names append to that.
TEST_F(TypeSemantics, DynamicListNames) {
  auto *customer = Class("TCustomer");
  auto *list = ListOf<TDynaListTypeDeclaration>("TCustomers", customer);
  EXPECT_EQ(list->GetListClassName(false), "_TCustomerList");
  EXPECT_EQ(list->GetListClassName(true), "_TCustomerList") << "quoted only when it must be";
  EXPECT_EQ(list->GetListUnitName(), "_TCustomerListUnit");
  EXPECT_EQ(list->GetListSortCompareName(false, false), "_TCustomerListSortCompare");
  EXPECT_EQ(list->GetIdentifierName(), "_TCustomerList");
  // A blank in the element name shows what the flags do. With quoting, the quotes enclose the
  // whole name, prefix and suffix included; without it the class name gets an underscore for the
  // blank. The sort-compare name has a second flag, which keeps the blank even when nothing is
  // quoted.
  auto *spaced = ListOf<TDynaListTypeDeclaration>("TLines", Class("Order Line"));
  EXPECT_EQ(spaced->GetListClassName(true), "\"_Order LineList\"");
  EXPECT_EQ(spaced->GetListClassName(false), "_Order_LineList");
  EXPECT_EQ(spaced->GetListSortCompareName(true, true), "\"_Order LineListSortCompare\"");
  EXPECT_EQ(spaced->GetListSortCompareName(false, true), "_Order LineListSortCompare");

  // An element type that does not resolve names no class and no unit; the
  // sort-compare name takes the reference as written.
  auto *loose = ListOf<TDynaListTypeDeclaration>("TLooseList", nullptr, "TNo.Where");
  EXPECT_EQ(loose->GetListClassName(false), "");
  EXPECT_EQ(loose->GetListUnitName(), "");
  EXPECT_EQ(loose->GetListSortCompareName(false, true), "_TNo.WhereListSortCompare");
  // With both flags off the dot of the written reference becomes an underscore too.
  EXPECT_EQ(loose->GetListSortCompareName(false, false), "_TNo_WhereListSortCompare");
}

TEST_F(TypeSemantics, OpenArraysAreDynamicUnlessTheyAreStrings) {
  auto *open = ListOf<TArrayTypeDeclaration>("TOpen", EntityAs<TDeclaration>(SystemType("Integer")));
  auto *fixed = ListOf<TArrayTypeDeclaration>("TFixed", EntityAs<TDeclaration>(SystemType("Integer")));
  // One entry in the dimension list is enough to make the array fixed.
  fixed->GetDimensions()->Add(Name(fixed, "Byte"));
  auto *chars = ListOf<TArrayTypeDeclaration>("TChars", EntityAs<TDeclaration>(SystemType("Char")));
  EXPECT_TRUE(open->IsDynamic());
  EXPECT_FALSE(fixed->IsDynamic());
  EXPECT_FALSE(chars->IsDynamic()) << "a character array is taken for a character pointer";
}

// The full class has a different name from the forward one, so each answer shows which of the two
// declarations gave it.
TEST_F(TypeSemantics, ForwardDeclarationsAnswerForTheirFullDeclaration) {
  auto *forward = Type<TForwardClassDeclaration>("TLater");
  auto *record = Type<TForwardRecordDeclaration>("TLaterRecord");
  EXPECT_TRUE(IsForwardTypeDeclaration(forward));
  EXPECT_TRUE(IsForwardTypeDeclaration(record));
  EXPECT_FALSE(IsForwardTypeDeclaration(Class("TNow")));
  // Null is a permitted argument and simply is no forward declaration.
  EXPECT_FALSE(IsForwardTypeDeclaration(nullptr));

  TNamingSwitchesScope names({true, false});
  FProgramme->SetSystemNames(0);
  // Until a full declaration is linked, the forward declaration answers with its own name and is
  // not external.
  EXPECT_EQ(forward->GetTargetName(false, false), "TLater");
  EXPECT_FALSE(forward->IsExternal());
  auto *full = Class("TLaterFull");
  full->GetAttributes()->Add("External=jQuery");
  // From here on both the target name and the External attribute are read through the link,
  // although the forward declaration itself has neither changed.
  forward->SetClassDeclaration(full);
  EXPECT_EQ(forward->GetTargetName(false, false), "TLaterFull");
  EXPECT_TRUE(forward->IsExternal());
}

} // namespace
} // namespace bravel::compiler::model::test
