// Function headers: what a separate implementation takes from its
// declaration, overload groups and their script names, owners, inherited
// methods, Java directives, calling conventions, inline script bodies.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::compiler::model::test {
namespace {

// Builds headers, classes and methods directly as entities, without parsing source.
class Headers : public ProgrammeFixture {
protected:
  TFunctionHeader *Header(TCodeEntity *parent, const char *name, std::initializer_list<const char *> parameters = {},
                          int32_t directives = 0) {
    auto *header = new TFunctionHeader(parent);
    header->SetName(name);
    header->SetDirectives(directives);
    for (const char *typeName : parameters) {
      auto *parameter = new TFunctionParameter(header);
      // The name is taken from the count before the parameter is added, so the parameters are P0,
      // P1 and so on.
      parameter->SetName("P" + std::to_string(header->GetParametersField()->GetCount()));
      parameter->SetTypeReference(Name(parameter, typeName));
      header->GetParametersField()->Add(parameter);
    }
    return header;
  }
  // A declaration in the block's declarations and its implementation with
  // implementationParameters of them.
  std::pair<TFunctionHeader *, TFunctionHeader *> Declared(TUnit *unit, const char *name,
                                                           std::initializer_list<const char *> parameters,
                                                           std::initializer_list<const char *> implementationParameters) {
    TBlock *block = unit->GetBlock();
    // The declaration alone gets fdStdcall. When the implementation later reports that directive,
    // it can have come only from the declaration.
    TFunctionHeader *declaration = Header(block, name, parameters, fdStdcall);
    block->GetFunctionDeclarations()->Add(declaration);
    TFunctionHeader *implementation = Header(block, name, implementationParameters);
    // The body is what sets the implementation apart from the declaration; both have the same name
    // and parent.
    implementation->CreateBody();
    TFunctionHeader::LinkDeclaration(implementation, declaration);
    block->GetFunctions()->Add(implementation);
    return {declaration, implementation};
  }
  TClassDeclaration *Class(TUnit *unit, const char *name, TClassDeclaration *parent = nullptr) {
    auto *type = new TClassDeclaration(unit->GetBlock());
    type->SetName(name);
    if (parent)
      type->GetAncestors()->Add(Name(type, parent->GetName(), TReference::TokenIdentifier, parent));
    unit->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  // Unlike Header, this also enters the header into the class's list of methods, where a search
  // from a derived class can find it.
  TFunctionHeader *Method(TClassDeclaration *type, const char *name, int32_t directives = 0,
                          std::initializer_list<const char *> parameters = {}) {
    TFunctionHeader *header = Header(type, name, parameters, directives);
    type->GetMethods()->InsertNamed(-1, header);
    return header;
  }
};

// Links an implementation to its declaration and asks each side. Directives and function type come
// from the declaration in each case, while the parameters depend on the language and on whether
// the implementation repeats them.
TEST_F(Headers, SeparateImplementationAnswersFromItsDeclaration) {
  TUnit *csharp = AddUnit("Shapes", TUnitLanguage::CSharp);
  struct Case {
    const char *What;
    TUnit *Unit;
    std::initializer_list<const char *> Declared, Implemented;
    bool DeclarationsParameters;
  } cases[] = {
      {"Pascal without parameter list", FMain, {"Integer", "String"}, {}, true},
      {"Pascal repeating the list", FMain, {"Integer"}, {"Integer"}, false},
      {"C# always", csharp, {"Integer"}, {"Integer"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    auto [declaration, implementation] = Declared(c.Unit, "Scale", c.Declared, c.Implemented);
    EXPECT_TRUE(implementation->IsSeparateImplementation());
    EXPECT_FALSE(declaration->IsSeparateImplementation());
    EXPECT_EQ(implementation->GetPrimaryHeader(), declaration);
    // Compares the lists by address. Both can have equal contents, so this is what shows whose
    // list was returned.
    EXPECT_EQ(implementation->GetParameters() == declaration->GetParametersField(), c.DeclarationsParameters);
    EXPECT_EQ(implementation->GetDirectives(), fdStdcall);
    EXPECT_EQ(implementation->GetFunctionType(), declaration->GetFunctionTypeField());
    // The declaration has no body of its own and answers through its implementation, yet it still
    // counts as a declaration.
    EXPECT_TRUE(declaration->HasBody());
    EXPECT_TRUE(declaration->IsDeclarationOnly());
    EXPECT_FALSE(implementation->IsDeclarationOnly());
    EXPECT_EQ(declaration->GetDeclaringHeader(), declaration);
    EXPECT_EQ(declaration->GetImplementationHeader(), implementation);
    EXPECT_TRUE(implementation->HasOutermostBody());
  }
  // Usage, externals and export come from the declaration too.
  auto [declaration, implementation] = Declared(FMain, "Hidden", {}, {});
  FProgramme->SetOptimize(1);
  declaration->SetUsage(TDeclaration::Used);
  // The two sides get opposite values, so the answer shows which one was read.
  implementation->SetUsage(TDeclaration::Unused);
  EXPECT_EQ(implementation->GetUsage(), TDeclaration::Used);
  declaration->GetAttributes()->Add("Export=True");
  EXPECT_TRUE(implementation->IsExported());
  // Marking works in the other direction too: the call on the implementation sets the bit in the
  // declaration's own directives.
  implementation->MarkExternal(true);
  EXPECT_TRUE(declaration->GetDirectivesField() & fdExternal);
  declaration->GetAttributes()->Add("External=lib");
  EXPECT_TRUE(implementation->IsExternal());
}

// Runs the same three overloads through both kinds of programme. On the server they share the name
// Foo; in the browser the first keeps it and the others become Foo0 and Foo1.
TEST_F(Headers, OverloadsAreNumberedInBrowserNamesOnly) {
  for (bool server : {false, true}) {
    SCOPED_TRACE(server ? "server" : "browser");
    // The casts give both branches of the conditional one common pointer type.
    auto *programme = server ? static_cast<TProgramme *>(new TServerProgramme())
                             : static_cast<TProgramme *>(new TBrowserProgramme());
    programme->Reset("Demo");
    programme->SetSystemNames(0);
    programme->SetLowerCaseNames(0);
    auto *unit = new TUnit(programme, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Lib");
    programme->GetUnits()->Add(unit, unit->GetNameSymbol());
    TBlock *block = unit->GetBlock();
    TFunctionHeader *first = Header(block, "Foo");
    TFunctionHeader *second = Header(block, "Foo", {"Integer"});
    TFunctionHeader *third = Header(block, "Foo", {"Integer", "Integer"});
    // Only the first header is entered into the block. The other two belong to the group through
    // AddOverload.
    block->GetFunctionDeclarations()->Add(first);
    first->AddOverload(second);
    // The result counts the added overloads from 0, while the overload index gives the first
    // header's place as well. The third header thus returns 1 but has index 2, and its browser
    // name ends in 1.
    EXPECT_EQ(first->AddOverload(third), 1);
    EXPECT_EQ(third->GetOverloadIndex(), 2);
    // The naming switches hold for the lifetime of this object, so it has to exist before the
    // names are asked for.
    TNamingSwitchesScope names({true, false});
    EXPECT_EQ(first->GetTargetName(false, false), "Foo");
    EXPECT_EQ(second->GetTargetName(false, false), server ? "Foo" : "Foo0");
    EXPECT_EQ(third->GetTargetName(false, false), server ? "Foo" : "Foo1");
  }
}

// An override has to have the script name of the method it replaces, or a call through the base
// class would reach the wrong function.
TEST_F(Headers, OverrideIsNamedByTheMethodItOverrides) {
  auto *browser = new TBrowserProgramme();
  browser->Reset("Demo");
  browser->SetSystemNames(0);
  browser->SetLowerCaseNames(0);
  auto *unit = new TUnit(browser, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Lib");
  browser->GetUnits()->Add(unit, unit->GetNameSymbol());
  auto *base = Class(unit, "TBase");
  auto *draw = Method(base, "Draw", fdVirtual);
  // Built with Header and joined to draw as an overload, so the class's method list holds the
  // group under its first member.
  auto *drawAt = Header(base, "Draw", {"Integer"}, fdVirtual);
  draw->AddOverload(drawAt);
  auto *derived = Class(unit, "TDerived", base);
  // The Integer parameter has to select drawAt from the group; a match by name alone would find
  // draw.
  auto *override = Method(derived, "Draw", fdOverride, {"Integer"});
  EXPECT_EQ(override->GetIntroducingDeclaration(), drawAt);
  EXPECT_EQ(override->FindInherited(false, true), drawAt);
  EXPECT_EQ(draw->GetIntroducingDeclaration(), draw) << "no override: itself";
  TNamingSwitchesScope names({true, false});
  EXPECT_EQ(drawAt->GetTargetName(false, false), "Draw0");
  // TDerived has a single Draw, which by itself would need no number. The 0 comes from the
  // introducing method.
  EXPECT_EQ(override->GetTargetName(false, false), "Draw0");
}

// The same owner reference is read in two ways. In the class's own unit the header is a method;
// from another unit it is a routine attached to the class, which then is its owner value type.
TEST_F(Headers, MethodsAndForeignOwners) {
  auto *shape = Class(FMain, "TShape");
  TUnit *other = AddUnit("Other");
  struct Case {
    const char *What;
    TUnit *Unit;
    bool Method;
  } cases[] = {{"same unit", FMain, true}, {"another unit", other, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    TFunctionHeader *implementation = Header(c.Unit->GetBlock(), "Area");
    implementation->SetOwnerReference(Name(implementation, "TShape", TReference::TokenIdentifier, shape));
    implementation->CreateBody();
    // No declaring header is passed, so the answers below rest on the owner reference.
    implementation->AttachDeclaringHeader(nullptr);
    EXPECT_EQ(implementation->IsMethod(), c.Method);
    EXPECT_EQ(implementation->HasForeignOwnerReference(), !c.Method);
    EXPECT_EQ(implementation->GetOwnerClass(), shape);
    EXPECT_EQ(implementation->GetOwnerValueType(), c.Method ? nullptr : shape);
    // The list key includes the owner's name, so Area of two classes would not meet under one key.
    EXPECT_EQ(implementation->GetListKey(), "TShape_Area");
    // A routine nested in it finds the class through the body.
    TFunctionHeader *nested = Header(implementation->GetBlock(), "Helper");
    // The parent is the block of the outer body, and the way up from there leads to the outer
    // header and its owner.
    nested->CreateBody();
    EXPECT_EQ(nested->GetOwnerClass(), shape);
    EXPECT_FALSE(nested->HasOutermostBody());
  }
  auto *record = new TRecordDeclaration(FMain->GetBlock());
  record->SetName("TPoint");
  TFunctionHeader *attached = Header(FMain->GetBlock(), "Len");
  attached->SetOwnerReference(Name(attached, "TPoint", TReference::TokenIdentifier, record));
  attached->CreateBody();
  // A record is an owner value type even in its own unit, and it does not count as an owner class.
  EXPECT_EQ(attached->GetOwnerValueType(), record);
  EXPECT_EQ(attached->GetOwnerClass(), nullptr);
}

// For Java the directive is derived from the ancestors and not from the bits given: speak in Dog
// was made fdVirtual but answers override, and fetch was made fdOverride but answers virtual, as
// Animal has no such method.
TEST_F(Headers, JavaMethodsAreVirtualOrOverride) {
  TUnit *java = AddUnit("Animals", TUnitLanguage::Java);
  auto *animal = Class(java, "Animal");
  auto *speak = Method(animal, "speak", 0, {"int"});
  auto *dog = Class(java, "Dog", animal);
  auto *bark = Method(dog, "speak", fdVirtual, {"int"});
  auto *fetch = Method(dog, "fetch", fdOverride);
  // It shares the name with Animal's speak, but String against int makes it another method, so it
  // starts anew as virtual.
  auto *loud = Method(dog, "speak", 0, {"String"});
  EXPECT_EQ(speak->GetDirectives() & (fdVirtual | fdOverride), fdVirtual);
  EXPECT_EQ(bark->GetDirectives() & (fdVirtual | fdOverride), fdOverride);
  EXPECT_EQ(fetch->GetDirectives() & (fdVirtual | fdOverride), fdVirtual);
  EXPECT_EQ(loud->GetDirectives() & (fdVirtual | fdOverride), fdVirtual) << "other parameters";
  // A Pascal method keeps its word.
  auto *pascalClass = Class(FMain, "TAnimal");
  EXPECT_EQ(Method(pascalClass, "Speak")->GetDirectives(), 0);
  // Broken source with a cycle of Java classes still answers.
  auto *a = Class(java, "A");
  auto *b = Class(java, "B", a);
  // Closes the cycle: B already has A as its ancestor. A search up the ancestors that did not
  // notice this would not return.
  a->GetAncestors()->Add(Name(a, "B", TReference::TokenIdentifier, b));
  auto *runA = Method(a, "run");
  Method(b, "run");
  // Which of the two bits is set is left open; the test asks for an end of the search and for one
  // of them.
  EXPECT_NE(runA->GetDirectives() & (fdVirtual | fdOverride), 0);
}

// Applies the attribute and then takes it back. The value is matched without regard to case, and
// fastcall, which has no bit here, changes nothing. fdOverload has to survive both calls.
TEST_F(Headers, CallingConventionAttribute) {
  struct Case {
    const char *Value;
    int32_t Bit;
  } cases[] = {{"stdcall", fdStdcall}, {"SafeCall", fdSafecall}, {"CDECL", fdCdecl}, {"fastcall", 0}};
  for (const Case &c : cases) {
    TFunctionHeader *header = Header(FMain->GetBlock(), "Call", {}, fdOverload);
    header->GetAttributes()->Add(std::string("CallingConvention=") + c.Value);
    header->ApplyCallingConventionAttribute(false);
    EXPECT_EQ(header->GetDirectives(), fdOverload | c.Bit) << c.Value;
    // With true the convention's bit is removed again, leaving the directives the header started
    // with.
    header->ApplyCallingConventionAttribute(true);
    EXPECT_EQ(header->GetDirectives(), fdOverload) << c.Value;
  }
}

// HasRequiredParameter looks at one header, NeedsArguments at its whole group. Group has a
// required Integer, but its overload can be called without arguments, so the group does not need
// any.
TEST_F(Headers, ArgumentsNeededWhenEveryOverloadRequiresOne) {
  // Gives the first parameter the default 0 and returns the header, so it can wrap a Header call.
  // The header must have at least one parameter.
  auto withDefault = [&](TFunctionHeader *header) {
    auto *parameter = header->GetParametersField()->Item<TFunctionParameter>(0);
    parameter->SetDefaultValue(Terms(parameter, [&](TCodeEntity *p) { return Name(p, "0", TReference::TokenNumber); }));
    return header;
  };
  TBlock *block = FMain->GetBlock();
  TFunctionHeader *none = Header(block, "None");
  TFunctionHeader *one = Header(block, "One", {"Integer"});
  TFunctionHeader *optional = withDefault(Header(block, "Optional", {"Integer"}));
  TFunctionHeader *group = Header(block, "Group", {"Integer"});
  TFunctionHeader *member = withDefault(Header(block, "Group", {"String"}));
  group->AddOverload(member);
  TFunctionHeader *strict = Header(block, "Strict", {"Integer"});
  // Both overloads require a parameter, so here the group as a whole does too.
  strict->AddOverload(Header(block, "Strict", {"String"}));
  struct Case {
    TFunctionHeader *Header;
    bool Required, Needs;
  } cases[] = {{none, false, false}, {one, true, true},     {optional, false, false},
               {group, true, false}, {member, false, false}, {strict, true, true}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.Header->HasRequiredParameter(), c.Required) << c.Header->GetName();
    EXPECT_EQ(c.Header->NeedsArguments(), c.Needs) << c.Header->GetName();
  }
}

TEST_F(Headers, InlineScriptBodyTakesTheCommentWithoutItsMarkers) {
  TFunctionHeader *header = Header(FMain->GetBlock(), "Alert", {}, fdJavaScript);
  header->SetStartLine(10);
  const TScriptBlockMarkers markers{"(*!", "!*)", "*)"};
  const std::vector<TLoaderComment> comments = {
      {LoaderCommentScript, 11, {"(*! window.alert(1);", "  return 2; !*) trailing"}},
      {1, 11, {"(** documentation *)"}},
      {LoaderCommentScript, 30, {"(*! far away !*)"}},
  };
  header->AttachJavaScriptCode(comments, markers);
  ASSERT_NE(header->GetJavaScriptCode(), nullptr);
  ASSERT_EQ(header->GetJavaScriptCode()->GetCount(), 2);
  // Just the marker is cut off, so the space behind it stays at the start of the line.
  EXPECT_EQ(header->GetJavaScriptCode()->GetLine(0), " window.alert(1);");
  // The closing marker and the text after it are dropped; the space in front of the marker stays.
  EXPECT_EQ(header->GetJavaScriptCode()->GetLine(1), "  return 2; ");
  EXPECT_TRUE(header->IsJavaScript());
  // A second call keeps the lines it has.
  header->AttachJavaScriptCode({{LoaderCommentScript, 10, {"(*! other !*)"}}}, markers);
  EXPECT_EQ(header->GetJavaScriptCode()->GetCount(), 2);
  // No block on the header's line or the next: nothing.
  TFunctionHeader *far = Header(FMain->GetBlock(), "Far");
  far->SetStartLine(20);
  far->AttachJavaScriptCode(comments, markers);
  EXPECT_EQ(far->GetJavaScriptCode(), nullptr);
}

TEST_F(Headers, BlocksAndWarnings) {
  TFunctionHeader *header = Header(FMain->GetBlock(), "Run");
  TFunctionBody *body = header->CreateBody();
  EXPECT_TRUE(body->GetBlock()->IsEmpty());
  // The block still has no declarations, so the statement part alone has to make it count as
  // filled.
  body->GetBlock()->SetBody(new TCompoundStatement(body->GetBlock()));
  EXPECT_FALSE(body->GetBlock()->IsEmpty()) << "a statement part alone";
  EXPECT_TRUE(FMain->GetBlock()->IsUnitBlock());
  EXPECT_FALSE(body->GetBlock()->IsUnitBlock());
  EXPECT_FALSE(FMain->GetBlock()->IsMainUnitBlock());
  // Being a unit's block is not enough to be the main one; only the project unit's block answers
  // yes here.
  EXPECT_TRUE(FProgramme->GetProjectUnit()->GetBlock()->IsMainUnitBlock());
  header->SetLocation(TSourcePosition{7, 3, 6, 40, 0});
  EXPECT_EQ(body->GetSourcePosition().Line, 7) << "a body stands where its header does";

  header->Warning("Return value might be undefined", TSourcePosition{7, 3, 6, 40, 0});
  ASSERT_EQ(FSink.Warnings.size(), 1u);
  // The position passed in holds no 0xFFFF, so it is Warning that extends the end column.
  EXPECT_EQ(FSink.Warnings[0]->Location().EndColumn, 0xFFFF);
}

} // namespace
} // namespace bravel::compiler::model::test
