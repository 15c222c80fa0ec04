// Member tables and the class-level lookups over ancestors: hiding, default
// properties, virtual ancestor methods, serializable fields, web-method
// parameters, and the side objects that keep the tables.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/GlobalDeclarations.h"
#include "compiler/model/SideObjects.h"
#include "foundation/WebParameterList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace bravel::compiler::model::test {
namespace {

// Builds small class trees through the helpers below and checks what the lookups over ancestors
// answer, both by walking the classes and from a kept table. While the scratch arrays are held, a
// lookup leaves its table as a side object of the class or unit, and that table keeps answering
// until it is cleared, even when declarations were added since. Tests that keep tables therefore
// acquire the arrays first, and drop the tables before they release the arrays.
class MemberTables : public ProgrammeFixture {
protected:
  TClassDeclaration *Class(const char *name, TClassDeclaration *parent = nullptr, TUnit *unit = nullptr) {
    // Without a unit the class goes into the fixture's main unit.
    unit = unit ? unit : FMain;
    auto *type = new TClassDeclaration(unit->GetBlock());
    type->SetName(name);
    // The ancestor entry carries the parent declaration itself beside its name, so the parent must
    // be created before the child.
    if (parent)
      type->GetAncestors()->Add(Name(type, parent->GetName(), TReference::TokenIdentifier, parent));
    unit->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  TFunctionHeader *Method(TClassDeclaration *type, const char *name, int32_t directives = 0,
                          std::initializer_list<const char *> parameters = {}) {
    auto *header = new TFunctionHeader(type);
    header->SetName(name);
    header->SetDirectives(directives);
    for (const char *typeName : parameters) {
      auto *parameter = new TFunctionParameter(header);
      // The count is read before the Add below, so the parameters of a fresh header are named P0,
      // P1 and so on.
      parameter->SetName("P" + std::to_string(header->GetParametersField()->GetCount()));
      parameter->SetTypeReference(Name(parameter, typeName));
      header->GetParametersField()->Add(parameter);
    }
    type->GetMethods()->InsertNamed(-1, header);
    return header;
  }
  TField *Field(TClassDeclaration *type, const char *name, std::initializer_list<const char *> attributes = {}) {
    auto *field = new TField(type);
    field->SetName(name);
    // Attributes are stored as raw text such as "WSPublished=True", the form that the web-method
    // test relies on.
    for (const char *attribute : attributes)
      field->GetAttributes()->Add(attribute);
    type->GetFields()->Add(field);
    return field;
  }
  TProperty *Property(TClassDeclaration *type, const char *name, bool isDefault = false) {
    auto *property = new TProperty(type);
    property->SetName(name);
    property->SetDefault(isDefault);
    type->GetProperties()->Add(property);
    return property;
  }
  foundation::TSymbol Symbol(const char *name) { return FSymbols->Intern(name); }
};

TEST_F(MemberTables, NearestClassWinsAndPropertiesHideFieldsHideMethods) {
  auto *base = Class("TBase");
  auto *baseFoo = Method(base, "Foo");
  auto *baseCount = Field(base, "Count");
  auto *baseSize = Method(base, "Size");
  auto *derived = Class("TDerived", base);
  auto *derivedFoo = Property(derived, "Foo");
  auto *derivedCount = Field(derived, "count");
  auto *mixMethod = Method(derived, "Mix");
  auto *mixField = Field(derived, "Mix");
  auto *mixProperty = Property(derived, "MIX");
  auto *pairMethod = Method(derived, "Pair");
  auto *pairField = Field(derived, "Pair");
  const std::map<std::string, TDeclaration *> expected = {
      {"foo", derivedFoo},    // a property of the class hides a method of its parent
      {"Count", derivedCount}, // a redeclared field finds the class's own
      {"Size", baseSize},      // what the class does not redeclare comes from the parent
      {"mix", mixProperty},    // within a class: property over field over method
      {"Pair", pairField},     // field over method
      {"Missing", nullptr},
  };
  (void)baseFoo, (void)baseCount, (void)mixMethod, (void)mixField, (void)pairMethod;
  // The first round runs without scratch arrays, so nothing is kept and the classes are searched
  // directly; the second builds a table. The expectations are shared because both ways must agree.
  for (bool withTable : {false, true}) {
    if (withTable)
      AcquireScratchTables();
    for (const auto &[name, declaration] : expected)
      EXPECT_EQ(derived->FindMember(Symbol(name.c_str())), declaration) << name << (withTable ? " (table)" : "");
    if (withTable) {
      EXPECT_NE(GetSideObject(derived), nullptr) << "the table is kept while the scratch arrays are held";
      // The arrays are still held here, so the null that follows comes from the clearing and not
      // from the release.
      derived->ClearMemberTable();
      EXPECT_EQ(GetSideObject(derived), nullptr);
      ReleaseScratchTables();
    }
  }
}

TEST_F(MemberTables, KeptTableIsUsedUntilCleared) {
  auto *type = Class("TThing");
  AcquireScratchTables();
  // A miss builds the table too, and it is this table, without the new field, that answers the
  // second lookup.
  EXPECT_EQ(type->FindMember(Symbol("Later")), nullptr);
  auto *later = Field(type, "Later");
  EXPECT_EQ(type->FindMember(Symbol("Later")), nullptr) << "the table built before the change answers";
  type->ClearMemberTable();
  EXPECT_EQ(type->FindMember(Symbol("Later")), later);
  // The lookup after the clearing built a second table, which has to go before the arrays do.
  FreeSideObjectsOfCurrentContext();
  ReleaseScratchTables();
}

TEST_F(MemberTables, SideObjectsAnswerOnlyForTheirEntityAndContext) {
  auto *first = Class("TFirst");
  auto *second = Class("TSecond");
  EXPECT_FALSE(SetSideObject(first, std::make_unique<TGlobalDeclarationsList>())) << "no scratch arrays";
  AcquireScratchTables();
  // Counts are compared with this starting value and not with zero, so objects that were there
  // before do not disturb the test.
  const size_t before = SideObjectCount();
  ASSERT_TRUE(SetSideObject(first, std::make_unique<TGlobalDeclarationsList>()));
  TSideObject *kept = GetSideObject(first);
  ASSERT_NE(kept, nullptr);
  // A scratch word copied to another entity, or overwritten by a pass's
  // line numbers, finds nothing.
  second->SetScratchWord(first->ScratchWord());
  EXPECT_EQ(GetSideObject(second), nullptr);
  // The generated line shares its storage with the scratch word, so setting it cuts the link from
  // the class to its object. The object itself still exists.
  first->SetGeneratedLine(12);
  EXPECT_EQ(GetSideObject(first), nullptr);
  // No entity leads to the object any more, so it can only be freed through the context; the count
  // shows that it was not lost.
  FreeSideObjectsOfCurrentContext();
  EXPECT_EQ(SideObjectCount(), before);
  ReleaseScratchTables();
}

// Clearing the lookup tables frees every unit's and class's table the
// context built, in any unit, so that the next lookup sees later changes,
// and leaves the side objects of other passes alone.
TEST_F(MemberTables, ClearedLookupTablesAreRebuiltAndOtherSideObjectsStay) {
  TUnit *other = AddUnit("Other");
  auto *here = Class("THere");
  auto *there = Class("TThere", nullptr, other);
  auto *optimised = Class("TOptimised");
  // Only the address matters: it is the key that marks the side objects of one pass. Being static,
  // the variable keeps that address to itself.
  static const char passGroup = 0;
  AcquireScratchTables();
  const size_t before = SideObjectCount();
  // These three misses build a table for each of the two classes and for the main unit, none of
  // which knows the names added later.
  EXPECT_EQ(here->FindMember(Symbol("Later")), nullptr);
  EXPECT_EQ(there->FindMember(Symbol("Later")), nullptr);
  EXPECT_EQ(FMain->FindGlobal(Symbol("TLater")), nullptr);
  ASSERT_TRUE(SetSideObject(optimised, std::make_unique<TGlobalDeclarationsList>(), &passGroup));
  // No group is passed here, so neither clearing the lookup tables nor freeing passGroup may touch
  // this object.
  ASSERT_TRUE(SetSideObject(other, std::make_unique<TGlobalDeclarationsList>()));
  TSideObject *passObject = GetSideObject(optimised);
  TSideObject *ungrouped = GetSideObject(other);
  // Declared after the tables were built, so the old tables would still answer null for all three.
  auto *hereLater = Field(here, "Later");
  auto *thereLater = Field(there, "Later");
  auto *typeLater = Class("TLater");
  FProgramme->ClearLookupTables();
  const std::vector<const TAbstractCodeEntity *> cleared{here, there, FMain};
  for (const TAbstractCodeEntity *entity : cleared)
    EXPECT_EQ(GetSideObject(entity), nullptr);
  EXPECT_EQ(GetSideObject(optimised), passObject) << "another pass's object is kept";
  EXPECT_EQ(GetSideObject(other), ungrouped) << "an object of no group is kept";
  // Each of these lookups builds its table anew, which is why the context is freed once more at
  // the end.
  EXPECT_EQ(here->FindMember(Symbol("Later")), hereLater);
  EXPECT_EQ(there->FindMember(Symbol("Later")), thereLater);
  EXPECT_EQ(FMain->FindGlobal(Symbol("TLater")), typeLater);
  // Freeing by group takes the pass's object alone; the ungrouped one needs the call for the whole
  // context.
  FreeSideObjectsOfGroup(&passGroup);
  EXPECT_EQ(GetSideObject(optimised), nullptr);
  EXPECT_EQ(GetSideObject(other), ungrouped);
  FreeSideObjectsOfCurrentContext();
  EXPECT_EQ(SideObjectCount(), before);
  ReleaseScratchTables();
}

TEST_F(MemberTables, AncestorCycleEndsTheLookups) {
  auto *a = Class("TCycleA");
  auto *b = Class("TCycleB", a);
  // Class can only name a parent that exists already, so the ring is closed by hand: TCycleB
  // descends from TCycleA, and now the reverse holds too.
  a->GetAncestors()->Add(Name(a, "TCycleB", TReference::TokenIdentifier, b));
  auto *onB = Field(b, "OnB");
  std::vector<const TClassDeclaration *> ancestors;
  // A walk that did not remember the classes it had visited would never return from here.
  a->CollectAncestors(ancestors);
  EXPECT_EQ(ancestors.size(), 2u) << "each class once";
  EXPECT_EQ(a->FindMember(Symbol("OnB")), onB);
  EXPECT_EQ(a->FindMember(Symbol("Nowhere")), nullptr);
  // The same ring once more with a kept table, since building the table also has to walk the
  // ancestors and stop.
  AcquireScratchTables();
  EXPECT_EQ(a->FindMember(Symbol("OnB")), onB);
  FreeSideObjectsOfCurrentContext();
  ReleaseScratchTables();
  EXPECT_EQ(a->FindDefaultProperty(), nullptr);
  TFunctionHeader *found = nullptr;
  // The argument adds a plain Run to TCycleA, which the ring makes an ancestor of itself. The
  // search may come round to that very method and must still answer false, as it is not virtual.
  EXPECT_FALSE(a->FindVirtualAncestorMethod(Method(a, "Run"), found));
  EXPECT_EQ(a->GetWebMethodParameterCount(), 0);
}

TEST_F(MemberTables, DefaultPropertyOfTheClassThenOfItsAncestors) {
  auto *base = Class("TBase");
  // A property that is not marked default must be passed over, although it was declared first.
  Property(base, "Plain");
  auto *items = Property(base, "Items", true);
  auto *derived = Class("TDerived", base);
  auto *leaf = Class("TLeaf", derived);
  auto *lines = Property(leaf, "Lines", true);
  EXPECT_EQ(base->FindDefaultProperty(), items);
  // TDerived declares no property, so the answer comes from TBase, while TLeaf below stops at its
  // own Lines.
  EXPECT_EQ(derived->FindDefaultProperty(), items);
  EXPECT_EQ(leaf->FindDefaultProperty(), lines);
  EXPECT_EQ(Class("TNone")->FindDefaultProperty(), nullptr);
}

TEST_F(MemberTables, VirtualAncestorMethodMatchesNameAndParameters) {
  auto *root = Class("TRoot");
  auto *rootRun = Method(root, "Run", fdVirtual, {"Integer"});
  auto *rootStop = Method(root, "Stop");
  auto *rootDraw = Method(root, "Draw", 0, {"Integer"});
  // Built by hand because Method would insert it into the class's method list. This header is
  // reached through the overload group of rootDraw instead.
  auto *drawText = new TFunctionHeader(root);
  drawText->SetName("Draw");
  drawText->SetDirectives(fdVirtual);
  auto *text = new TFunctionParameter(drawText);
  text->SetName("S");
  text->SetTypeReference(Name(text, "string"));
  drawText->GetParametersField()->Add(text);
  rootDraw->AddOverload(drawText);
  auto *middle = Class("TMiddle", root);
  // The type is spelled "integer" here and "Integer" in the case below, so the parameter match has
  // to ignore case.
  auto *middleRun = Method(middle, "Run", fdOverride, {"integer"});
  auto *leaf = Class("TLeaf", middle);

  // The initialisers add every header to TLeaf before the first lookup runs, so the class then
  // holds several methods named Run and Draw. The results must still come from its ancestors. For
  // Draw with "String", rootDraw takes an Integer and does not fit; the next in its group,
  // drawText, fits and is virtual, so the answer is true.
  struct Case {
    const char *What;
    TFunctionHeader *Header;
    bool Virtual;
    TFunctionHeader *Found;
  } cases[] = {
      {"the nearest ancestor's override", Method(leaf, "Run", 0, {"Integer"}), true, middleRun},
      {"other parameters: not settled there, nor further up", Method(leaf, "Run", 0, {"String"}), false, nullptr},
      {"a plain method", Method(leaf, "Stop"), false, nullptr},
      {"a later overload of the group", Method(leaf, "Draw", 0, {"String"}), true, drawText},
      {"the group's first, not virtual", Method(leaf, "Draw", 0, {"Integer"}), false, nullptr},
      {"no such method", Method(leaf, "Jump"), false, nullptr},
  };
  (void)rootRun, (void)rootStop;
  for (const Case &c : cases) {
    // A pointer that is neither null nor a real header, and is never followed. The cases that
    // expect null thus prove that a failed search resets the output as well.
    TFunctionHeader *found = reinterpret_cast<TFunctionHeader *>(1);
    EXPECT_EQ(leaf->FindVirtualAncestorMethod(c.Header, found), c.Virtual) << c.What;
    EXPECT_EQ(found, c.Found) << c.What;
  }
  TFunctionHeader *found = nullptr;
  EXPECT_FALSE(leaf->FindVirtualAncestorMethod(nullptr, found));
}

TEST_F(MemberTables, SerializableClassesWithPublicFields) {
  auto *serializable = Class("TSerializable");
  auto *order = Class("TOrder", serializable);
  Field(order, "FSecret")->SetVisibility(1);
  EXPECT_FALSE(order->HasPublicSerializableFields()) << "only a private field";
  // Visibility 3 counts as public where 1 did not, and the answer for the same class turns to true
  // as soon as the field is there.
  Field(order, "Total")->SetVisibility(3);
  EXPECT_TRUE(order->HasPublicSerializableFields());
  auto *plain = Class("TPlain");
  Field(plain, "Total");
  EXPECT_FALSE(plain->HasPublicSerializableFields()) << "not serializable";
}

// The project layer's stand-in: parameters of the web method "service".
std::unique_ptr<foundation::TWebParameter> ServiceParameter(const TProgramme *, std::string_view method,
                                                            std::string_view name) {
  // The unit below is created as "Service", so this comparison relies on the method name arriving
  // in lower case.
  if (method != "service")
    return nullptr;
  auto parameter = std::make_unique<foundation::TWebParameter>();
  parameter->SetName(std::string(name));
  // The published flag sits in brackets within the description text. Names other than these two
  // get no parameter at all, which leaves a field such as Loose unpublished.
  if (name == "Hidden")
    parameter->SetDescription("Not shown ['WSPublished=false'] to clients");
  else if (name == "Visible")
    parameter->SetDescription("");
  else
    return nullptr;
  return parameter;
}

TEST_F(MemberTables, WebMethodParametersTakeTheDerivedClassFirst) {
  auto *unit = new TUnit(FProgramme, TUnitItemKind::WebMethod, "", false, TUnitLanguage::Pascal, "Service");
  FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
  auto *webMethod = Class("WebMethod", nullptr, unit);
  auto *base = Class("TBaseCall", webMethod, unit);
  auto *token = Field(base, "Token", {"WSPublished=True"});
  Field(base, "Internal", {"WSPublished=False"});
  auto *call = Class("TCall", base, unit);
  auto *first = Field(call, "First", {"WSPublished=true"});
  auto *second = Field(call, "Second", {"WSPublished=true"});
  Field(call, "Loose");

  // First and Second come from TCall, then Token from its parent. Internal is switched off by its
  // attribute and Loose has none, so neither takes an index.
  ASSERT_EQ(call->GetWebMethodParameterCount(), 3);
  EXPECT_EQ(call->GetWebMethodParameter(0), first);
  EXPECT_EQ(call->GetWebMethodParameter(1), second);
  EXPECT_EQ(call->GetWebMethodParameter(2), token);
  // An index past either end gives null, so callers can probe without checking the count.
  EXPECT_EQ(call->GetWebMethodParameter(3), nullptr);
  EXPECT_EQ(call->GetWebMethodParameter(-1), nullptr);
  EXPECT_EQ(base->GetWebMethodParameterCount(), 1);
  EXPECT_EQ(webMethod->GetWebMethodParameterCount(), 0) << "WebMethod itself has no parent";

  // Without attribute the web-method item's parameters decide.
  SetWebParameterLookup(&ServiceParameter);
  auto *hidden = Field(call, "Hidden");
  auto *visible = Field(call, "Visible");
  EXPECT_FALSE(hidden->IsWSPublished());
  EXPECT_TRUE(visible->IsWSPublished());
  // Index 2 is Loose, the third field added to TCall after First and Second.
  EXPECT_FALSE(call->GetFields()->Item<TField>(2)->IsWSPublished()) << "Loose has no parameter";
  // First, Second, Visible and Token; Hidden and Loose stay out.
  EXPECT_EQ(call->GetWebMethodParameterCount(), 4);
  // The lookup is set through a free function and not on the fixture, so it has to be taken back
  // before other tests run. The checks since it was set are all EXPECT, which do not leave the
  // test early.
  SetWebParameterLookup(nullptr);
}

// The kept table sizes itself to its entries and answers as the lookup
// without it does, across growth, hash collisions (many names share a
// bucket while the table is small, and some share a hash) and names that
// differ only in case.
TEST_F(MemberTables, TableSizeFollowsTheEntries) {
  // The bucket counts up to 100 names are the smallest power of two, from 8 up, with room for
  // twice the entries: 4 names need 8, 5 need 10 and get 16, 100 need 200 and get 256. An empty
  // table has no buckets, and the largest row expects HashRange itself.
  const struct {
    int Names;
    size_t Buckets;
  } cases[] = {
      {0, 0}, {1, 8}, {4, 8}, {5, 16}, {100, 256}, {5000, size_t(TGlobalDeclarationsList::HashRange)},
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE(std::to_string(entry.Names) + " names");
    // The classes of all rows stay in the same unit, so the prefix keeps their names apart, as in
    // T5_Base and T100_Base.
    const std::string prefix = "T" + std::to_string(entry.Names) + "_";
    auto *base = Class((prefix + "Base").c_str());
    auto *derived = Class((prefix + "Derived").c_str(), base);
    std::map<std::string, TDeclaration *> expected;
    for (int at = 0; at < entry.Names; ++at) {
      const std::string name = "Member" + std::to_string(at);
      expected[name] = Field(base, name.c_str());
      // Every seventh is redeclared by the derived class in another case.
      if (at % 7 == 3) {
        // This happens for 3, 10, 17 and so on. In the row of 5 names only Member3 is affected:
        // the property member3 replaces the field in the expectations, and the number of entries
        // remains 5.
        std::string lower = name;
        lower[0] = 'm';
        expected[name] = Property(derived, lower.c_str());
      }
    }
    AcquireScratchTables();
    for (const auto &[name, declaration] : expected) {
      ASSERT_EQ(derived->FindMember(Symbol(name.c_str())), declaration) << name;
      // A third spelling, which neither class declares. The cast to unsigned char is needed
      // because toupper is undefined for negative values other than EOF.
      std::string upper = name;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      ASSERT_EQ(derived->FindMember(Symbol(upper.c_str())), declaration) << upper;
    }
    // "Member" is the common start of all the names, and the next probe is the first number not
    // used, such as Member5 for 5 names. Neither may match.
    EXPECT_EQ(derived->FindMember(Symbol("Member")), nullptr);
    EXPECT_EQ(derived->FindMember(Symbol(("Member" + std::to_string(entry.Names)).c_str())), nullptr);
    // The lookups above left this table behind, in the row without names too, where both of them
    // missed. The side objects own it, so it is read before they are freed.
    const auto *table = dynamic_cast<const TGlobalDeclarationsList *>(GetSideObject(derived));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Count(), expected.size()) << "a redeclared name is one entry";
    EXPECT_EQ(table->BucketCount(), entry.Buckets);
    FreeSideObjectsOfCurrentContext();
    ReleaseScratchTables();
  }
}

// Items added one by one grow the table and keep the later item of a name.
TEST_F(MemberTables, TableGrowsWhileItemsAreAdded) {
  auto *type = Class("TGrowing");
  std::vector<TField *> fields;
  for (int at = 0; at < 40; ++at)
    fields.push_back(Field(type, ("Grown" + std::to_string(at)).c_str()));
  // This table is a local object and not attached to the class, so the test needs no scratch
  // arrays and nothing to free.
  TGlobalDeclarationsList table;
  EXPECT_EQ(table.Find(Symbol("Grown0")), nullptr) << "an empty table finds nothing";
  for (int at = 0; at < 40; ++at) {
    // An item holds the declaration's index and not a pointer; Find turns that index back into the
    // declaration.
    table.Add({TGlobalDeclarationsList::KeyOf(Symbol(("Grown" + std::to_string(at)).c_str())),
               Symbol(("Grown" + std::to_string(at)).c_str()), fields[size_t(at)]->GetIndex()});
    EXPECT_GE(table.BucketCount(), table.Count() * 2);
  }
  // 40 entries need at least 80 buckets, and the next power of two is 128.
  EXPECT_EQ(table.BucketCount(), 128u);
  // The same name in another case replaces the item.
  table.Add({0, Symbol("GROWN5"), fields[7]->GetIndex()});
  // GROWN5 took over the entry of Grown5, so the count stays the same, and both grown5 and grown7
  // now lead to fields[7].
  EXPECT_EQ(table.Count(), 40u);
  for (int at = 0; at < 40; ++at)
    EXPECT_EQ(table.Find(Symbol(("grown" + std::to_string(at)).c_str())), fields[size_t(at == 5 ? 7 : at)]) << at;
}

} // namespace
} // namespace bravel::compiler::model::test
