// What bound references answer: their types (constructor calls, "@"
// chains, Low and High), whether a bare routine name is a call, C-style
// casts, and their text in generated code.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::compiler::model::test {
namespace {

// Asks bound references for their type, their role as a call or cast, and their text in generated
// code. SetUp gives Main a class TFoo with a constructor Create and a statement body; Chain builds
// linked parts, and Statement places such a chain in that body as a call of its own. Since the
// tests hand each part its declaration, no parser or binder runs, and the answers rest on the
// links and parents made here. Null as a declaration leaves a part unbound.
class ReferenceQueries : public ProgrammeFixture {
protected:
  void SetUp() override {
    ProgrammeFixture::SetUp();
    for (const char *name : {"Pointer", "MetaType"})
      if (!SystemType(name)) {
        auto *type = new TPrimitiveType(FSystem->GetBlock());
        type->SetName(name);
        type->SetPublic(true);
        FSystem->GetBlock()->GetTypes()->Add(type);
      }
    // The base fixture does not make its types public, so this is done here for all three, whoever
    // created them.
    for (const char *name : {"Integer", "Pointer", "MetaType"})
      SystemType(name)->SetPublic(true);
    FFoo = new TClassDeclaration(FMain->GetBlock());
    FFoo->SetName("TFoo");
    FMain->GetBlock()->GetTypes()->Add(FFoo);
    FCreate = new TFunctionHeader(FFoo);
    FCreate->SetName("Create");
    FCreate->SetFunctionKind(TFunctionKind::Constructor);
    FFoo->GetMethods()->Add(FCreate);
    FStatements = new TCompoundStatement(FMain->GetBlock());
    FMain->GetBlock()->SetBody(FStatements);
  }
  // A chain of parts under parent; "(" parts get count arguments.
  TReference *Chain(TCodeEntity *parent, std::vector<std::pair<std::string, TCodeEntity *>> parts,
                    int arguments = 0) {
    // Stays null when the list of parts is empty, and that is then the result.
    TReference *first = nullptr, *last = nullptr;
    for (auto &[name, declaration] : parts) {
      // The first part hangs from parent, each later one from the part before it. The links to
      // next and previous are set in addition, because the parent alone does not form the chain.
      TReference *part = Name(last ? static_cast<TCodeEntity *>(last) : parent, name,
                              name == "(" ? TReference::TokenSymbol : TReference::TokenIdentifier, declaration);
      if (name == "(")
        for (int i = 0; i < arguments; ++i)
          part->EnsureArguments()->Add(Terms(part, [&](TCodeEntity *p) { return Name(p, "1", TReference::TokenNumber); }));
      if (last) {
        last->SetNext(part);
        part->SetPrevious(last);
      }
      first = first ? first : part;
      last = part;
    }
    return first;
  }
  // The chain as a statement of its own.
  TReference *Statement(std::vector<std::pair<std::string, TCodeEntity *>> parts, int arguments = 0) {
    auto *call = new TFunctionCall(FStatements);
    FStatements->GetStatements()->Add(call);
    TReference *first = nullptr;
    // Terms returns the expression, not the part inside it, so the lambda stores the part in first
    // on its way through.
    call->SetExpression(Terms(call, [&](TCodeEntity *p) { return first = Chain(p, parts, arguments); }));
    return first;
  }
  TClassDeclaration *FFoo = nullptr;
  TFunctionHeader *FCreate = nullptr;
  TCompoundStatement *FStatements = nullptr;
};

TEST_F(ReferenceQueries, ConstructorCallsHaveTheClassType) {
  TReference *qualified = Statement({{"TFoo", FFoo}, {"Create", FCreate}});
  EXPECT_TRUE(qualified->GetNext()->IsConstructorCall());
  // Asked of the first part, the answer covers the whole chain: TFoo.Create has the type of the
  // class and not of the constructor.
  EXPECT_EQ(qualified->GetResolvedType(true), FFoo);
  EXPECT_TRUE(qualified->IsClassTypeName());
  EXPECT_TRUE(qualified->IsConstructorCallOnClass());

  // Through a variable of a class-reference type.
  auto *classRef = new TClassRefType(FMain->GetBlock());
  classRef->SetName("TFooClass");
  classRef->SetClassReference(Name(classRef, "TFoo", TReference::TokenIdentifier, FFoo));
  FMain->GetBlock()->GetTypes()->Add(classRef);
  auto *kind = new TVariable(FMain->GetBlock());
  kind->SetName("Kind");
  kind->SetTypeReference(Name(kind, "TFooClass", TReference::TokenIdentifier, classRef));
  FMain->GetBlock()->GetVariables()->Add(kind);
  // The class is reached in steps: the variable Kind has the type TFooClass, and that type refers
  // to TFoo. The first part is a value here, not the name of a class.
  TReference *viaValue = Statement({{"Kind", kind}, {"Create", FCreate}});
  EXPECT_EQ(viaValue->GetResolvedType(true), FFoo);
  EXPECT_TRUE(viaValue->IsClassReferenceValue());

  // Unqualified inside a method of the class.
  auto *method = new TFunctionHeader(FMain->GetBlock());
  method->SetName("Clone");
  // The method's parent is the block and not the class, so this reference is what ties its body to
  // TFoo.
  method->SetOwnerReference(Name(method, "TFoo", TReference::TokenIdentifier, FFoo));
  TFunctionBody *body = method->CreateBody();
  auto *statements = new TCompoundStatement(body->GetBlock());
  body->GetBlock()->SetBody(statements);
  auto *call = new TFunctionCall(statements);
  TReference *bare = nullptr;
  // The chain holds only Create, so nothing written in it names the class.
  call->SetExpression(Terms(call, [&](TCodeEntity *p) { return bare = Chain(p, {{"Create", FCreate}}); }));
  EXPECT_EQ(bare->GetResolvedType(true), FFoo);
}

TEST_F(ReferenceQueries, AddressOfChainsArePointersAndLowOfAnArrayIsAnInteger) {
  auto *variable = new TVariable(FMain->GetBlock());
  variable->SetName("Total");
  variable->SetTypeReference(Name(variable, "Integer", TReference::TokenIdentifier, SystemType("Integer")));
  FMain->GetBlock()->GetVariables()->Add(variable);
  TReference *address = Statement({{"Total", variable}});
  // The flag sits on the first part but changes the type of the whole chain, from that of the
  // variable to Pointer.
  address->SetAddressOf(true);
  EXPECT_EQ(address->GetResolvedType(true), SystemType("Pointer"));
  EXPECT_TRUE(IsAddressTaken(address));

  auto *low = new TPrimitiveType(FSystem->GetBlock());
  low->SetName("Low");
  // This attribute marks the routine whose result type depends on its argument.
  low->GetAttributes()->Add("LowHigh");
  auto *numbers = new TArrayTypeDeclaration(FMain->GetBlock());
  auto *items = new TVariable(FMain->GetBlock());
  items->SetName("Items");
  // The array type has no name, so the reference has an empty one and is bound to the type
  // directly.
  items->SetTypeReference(Name(items, "", TReference::TokenIdentifier, numbers));
  TReference *call = Statement({{"Low", low}, {"(", low}});
  // Added by hand because Chain can only make number arguments, and this call needs the array as
  // its argument.
  call->GetNext()->EnsureArguments()->Add(
      Terms(call->GetNext(), [&](TCodeEntity *p) { return Name(p, "Items", TReference::TokenIdentifier, items); }));
  EXPECT_EQ(call->GetNext()->GetPartType(), SystemType("Integer"));
}

TEST_F(ReferenceQueries, BareRoutineNameIsACallUnlessAProceduralValueIsExpected) {
  auto *tick = new TFunctionHeader(FMain->GetBlock());
  tick->SetName("Tick");
  tick->SetFunctionKind(TFunctionKind::Procedure);
  FMain->GetBlock()->GetFunctions()->Add(tick);
  // Standing alone as a statement, the name has no procedural type expected of it, so it counts as
  // a call even without "(".
  EXPECT_TRUE(Statement({{"Tick", tick}})->IsInvocation(true));

  // Run(Tick) where Run takes a procedural parameter.
  auto *procedural = new TFunctionType(FMain->GetBlock());
  procedural->SetName("TProc");
  FMain->GetBlock()->GetTypes()->Add(procedural);
  auto *run = new TFunctionHeader(FMain->GetBlock());
  run->SetName("Run");
  auto *parameter = new TFunctionParameter(run);
  parameter->SetName("Action");
  parameter->SetTypeReference(Name(parameter, "TProc", TReference::TokenIdentifier, procedural));
  run->GetParametersField()->Add(parameter);
  // The "(" is left unbound, so the expected type of an argument has to come from the part before
  // it, Run, and its parameter.
  TReference *call = Statement({{"Run", run}, {"(", nullptr}});
  TReference *argument = nullptr;
  call->GetNext()->EnsureArguments()->Add(
      Terms(call->GetNext(), [&](TCodeEntity *p) { return argument = Name(p, "Tick", TReference::TokenIdentifier, tick); }));
  EXPECT_EQ(argument->GetExpectedTypes(), std::vector<TCodeEntity *>{procedural});
  // The same declaration gave true above. Only the place differs: here a value of type TProc is
  // expected, so Tick is passed and not called.
  EXPECT_FALSE(argument->IsInvocation(true));
  EXPECT_TRUE(call->GetNext()->IsInvocation(true));
}

TEST_F(ReferenceQueries, CStyleCastsOnlyInCAndJavaUnits) {
  for (auto [language, cast] : {std::pair{TUnitLanguage::CSharp, true}, std::pair{TUnitLanguage::Pascal, false}}) {
    TUnit *unit = AddUnit(language == TUnitLanguage::CSharp ? "CSharpUnit" : "PascalUnit", language);
    auto *statements = new TCompoundStatement(unit->GetBlock());
    unit->GetBlock()->SetBody(statements);
    // Both units get the same chain, two "(" parts with one argument each, so the language of the
    // unit is the only thing that can change the answer.
    TReference *first = Chain(statements, {{"(", nullptr}, {"(", nullptr}}, 1);
    EXPECT_EQ(first->IsCStyleCast(), cast);
  }
}

TEST_F(ReferenceQueries, TargetNamesInBrowserCode) {
  auto *browser = new TBrowserProgramme();
  browser->Reset("Demo");
  browser->ConfigureOptions(false, false, false, false);
  browser->SetSystemNames(0);
  auto *unit = new TUnit(browser, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Page");
  browser->GetUnits()->Add(unit, unit->GetNameSymbol());
  auto *remove = new TFunctionHeader(unit->GetBlock());
  remove->SetName("Delete");
  unit->GetBlock()->GetFunctions()->Add(remove);
  auto *statements = new TCompoundStatement(unit->GetBlock());
  unit->GetBlock()->SetBody(statements);
  TNamingSwitchesScope names({true, false});
  // "$FF" is a Pascal hexadecimal number and is rewritten as "0xff". "Delete" in lower case would
  // be a JavaScript keyword, so it gets an underscore. An unbound name is still written, in lower
  // case.
  struct Case {
    const char *Name;
    uint32_t Token;
    TCodeEntity *Declaration;
    const char *Target;
  } cases[] = {
      {"$FF", TReference::TokenNumber, nullptr, "0xff"},
      {"Delete", TReference::TokenIdentifier, remove, "delete_"},
      {"Missing", TReference::TokenIdentifier, nullptr, "missing"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Name(statements, c.Name, c.Token, c.Declaration)->GetTargetName(false, false), c.Target) << c.Name;

  // Static for the hook below, which captures nothing and reads the platform anew at each call.
  static std::string platform;
  SetTargetOptionsHook([](const TProgramme *) { return TTargetOptions{"FPC", platform, "x86_64"}; });
  TReference *literal = Name(statements, "$Application", TReference::TokenString);
  platform = "Linux";
  browser->SetProgram(false);
  // The file name depends on platform and program flag together: a library on Linux gives
  // "libdemo.so", a program on Windows "demo.exe". The bare name macro adds neither prefix nor
  // extension, and macro names are matched without regard to case.
  EXPECT_EQ(literal->ExpandApplicationMacros("$Application"), "libdemo.so");
  EXPECT_EQ(literal->ExpandApplicationMacros("$applicationname"), "demo");
  platform = "WIN32";
  browser->SetProgram(true);
  EXPECT_EQ(literal->ExpandApplicationMacros("$ApplicationFilename"), "demo.exe");
  // An unknown macro comes back unchanged and is neither emptied nor reported.
  EXPECT_EQ(literal->ExpandApplicationMacros("$Other"), "$Other");
  // Taken out again, since the hook would otherwise stay in force after this test.
  SetTargetOptionsHook(nullptr);
}

} // namespace
} // namespace bravel::compiler::model::test
