// The Pascal loader's module frame, declaration sections and routines, where
// a check on the built entities says more than a dump.
#include "LoaderFixture.h"

#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/StatementEntities.h"

namespace bravel::compiler::loaders::test {

namespace {

// Loads short source texts and compares the entities that come out with what the text declares. A
// test usually looks at the messages gathered in FSink, then goes from the unit's block to one of
// its named lists and picks an entity by name. Passing FBrowser loads a text under the rules of
// the browser side. The sink keeps its messages from one load to the next, so the tests that check
// messages after several loads clear FSink.Errors in between.
class PascalLoaderTest : public LoaderFixture {
protected:
  // A null list gives a null result, so a section the loader never created shows up as a failed
  // ASSERT_NE in the test and not as a crash in here.
  template <class T> T *Find(TNamedEntityList *list, const char *name) {
    return list ? EntityAs<T>(list->FindByName(name)) : nullptr;
  }
};

} // namespace

// A typed constant of a simple type whose value starts with "(" is an
// expression; a structured type still takes an array or record constant.
TEST_F(PascalLoaderTest, TypedConstantInParenthesesIsAnExpressionForSimpleTypes) {
  // X and V hold the same text, "(1 + 2) * 3", so the constant and the variable path are both
  // covered. Z is the narrow case: "(4)" could be read as an array constant of one element, and
  // only its simple type Word decides against that.
  TUnit *unit = LoadText("Consts", "unit Consts;\ninterface\ntype TPair = array[0..1] of Integer;\nconst\n"
                                   "  X: Integer = (1 + 2) * 3;\n  Y: TPair = (1, 2);\n  Z: Word = (4);\n"
                                   "var V: Integer = (1 + 2) * 3;\nimplementation\nend.\n");
  // The streamed text is evaluated only when the check fails, so front() is not reached when there
  // are no messages.
  EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
  TBlock *block = unit->GetBlock();
  for (const char *name : {"X", "Z"}) {
    auto *constant = Find<TConstant>(block->GetConstants(), name);
    ASSERT_NE(constant, nullptr) << name;
    ASSERT_NE(constant->GetValue(), nullptr) << name;
    // The value holds either an expression or an array. Both sides are checked, so a loader that
    // filled in the two of them would fail here.
    EXPECT_NE(constant->GetValue()->GetExpression(), nullptr) << name;
    EXPECT_EQ(constant->GetValue()->GetArray(), nullptr) << name;
  }
  auto *pair = Find<TConstant>(block->GetConstants(), "Y");
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(pair->GetValue()->GetArray(), nullptr);
  // "(1, 2)" after the array type TPair is taken as a list and gives two elements, not one
  // expression in parentheses.
  EXPECT_EQ(EntityListCount(pair->GetValue()->GetArray()->GetElements()), 2);
  auto *variable = Find<TVariable>(block->GetVariables(), "V");
  ASSERT_NE(variable, nullptr);
  ASSERT_NE(variable->GetInitialValue(), nullptr);
  EXPECT_NE(variable->GetInitialValue()->GetExpression(), nullptr);
}

// "A, B: array of Integer" writes one type for two variables. The loader generates a single type
// declaration, and both variables refer to it through the same reference object.
TEST_F(PascalLoaderTest, VariablesOfOneListShareTheGeneratedType) {
  TUnit *unit = LoadText("Vars", "unit Vars;\ninterface\nvar A, B: array of Integer;\nimplementation\nend.\n");
  auto *a = Find<TVariable>(unit->GetBlock()->GetVariables(), "A");
  auto *b = Find<TVariable>(unit->GetBlock()->GetVariables(), "B");
  ASSERT_TRUE(a && b);
  ASSERT_NE(a->GetTypeReference(), nullptr);
  // Exactly one variable may own the shared reference. The first of the list does and the second
  // only borrows it; two owners would both claim the same object.
  EXPECT_TRUE(a->OwnsTypeReference());
  EXPECT_FALSE(b->OwnsTypeReference());
  EXPECT_EQ(a->GetTypeReference(), b->GetTypeReference());
  auto *type = a->GetTypeReference()->GetDeclaration<TDeclaration>();
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->Is<TArrayTypeDeclaration>());
  // The generated name is "_t" followed by the first name of the list, so A gives "_tA". The type
  // hangs on the reference alone and is not entered among the block's types, which is why that
  // count stays 0.
  EXPECT_EQ(type->GetName(), "_tA");
  EXPECT_EQ(EntityListCount(unit->GetBlock()->GetTypes()), 0);
}

TEST_F(PascalLoaderTest, MainUnitOfTheProgramme) {
  FProject.Add("U1", "unit U1;\ninterface\nimplementation\nend.\n");
  // These units are given as empty modules before the programme is loaded, so that the run finds a
  // source for them and the list of errors can stay empty.
  for (const char *name : {"System", "SystemHelperMethods", "SystemConnectorsIBO"})
    FProject.Add(name, std::string("unit ") + name + ";\ninterface\nimplementation\nend.\n");
  // The same body is loaded under both header words, and only IsProgram() may differ: true for
  // "program", false for "library".
  for (const auto &[word, program] : {std::pair{"program", true}, std::pair{"library", false}}) {
    SCOPED_TRACE(word);
    FSink.Errors.clear();
    FProject.Add("Demo", std::string(word) + " Demo(Input, Output);\nuses U1;\nvar Count: Integer;\nbegin\n"
                                             "  Count := 1;\nend.\n");
    // Both passes work on one server. The project unit is replaced after the new text of Demo is
    // in place and before the loader runs, so the second pass does not build on the unit of the
    // first.
    FServer->ReplaceProjectUnit();
    TProgrammeLoader loader(FServer, nullptr);
    loader.Run(false);
    EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
    EXPECT_EQ(FServer->IsProgram(), program);
    TUnit *main = FServer->GetProjectUnit();
    // The lookup spells the name "u1" although the uses clause writes U1, so the entry has to be
    // found whatever the letter case.
    auto *used = Find<TUsedUnitReference>(main->GetUsedUnits(), "u1");
    ASSERT_NE(used, nullptr);
    // The reference in the uses clause must lead to the very unit the server lists, not to a
    // second copy of it.
    EXPECT_EQ(used->GetUnit(), FServer->FindUnit("U1"));
    ASSERT_NE(main->GetBlock()->GetBody(), nullptr);
    EXPECT_EQ(EntityListCount(main->GetBlock()->GetBody()->GetStatements()), 1);
  }
}

// A unit takes the name its header spells (a "_" prefix of the item's name
// dropped, letter case as written); the programme's list of units must find
// it under that name and hold no name the rename let go.
TEST_F(PascalLoaderTest, ARenamedUnitIsListedUnderItsHeaderName) {
  struct TCase {
    TUnitLanguage Language;
    const char *Item, *Text, *Listed;
  };
  const TCase cases[] = {
      {TUnitLanguage::Pascal, "_Prefixed", "unit Prefixed;\ninterface\nimplementation\nend.\n", "Prefixed"},
      {TUnitLanguage::Pascal, "lowercase", "unit LowerCase;\ninterface\nimplementation\nend.\n", "LowerCase"},
      {TUnitLanguage::Basic, "basiccase", "Namespace BasicCase\nEnd Namespace\n", "BasicCase"},
      {TUnitLanguage::Java, "javacase", "package JavaCase;\n", "JavaCase"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Item);
    TUnit *unit = LoadAs(c.Language, c.Item, c.Text);
    EXPECT_EQ(unit->GetName(), c.Listed);
    EXPECT_EQ(FServer->GetUnits()->FindByName(c.Listed), unit);
    // Only "_Prefixed" differs from its header in more than letter case. For the other items a
    // lookup that ignores case would still find the unit under the item's name, so a null result
    // can't be asked for.
    if (c.Item[0] == '_') {
      EXPECT_EQ(FServer->GetUnits()->FindByName(c.Item), nullptr);
    }
  }
  // The units of the four loads are still listed here. Walking the name index itself finds an
  // entry that a lookup by name would miss: one whose symbol was released when its unit was
  // renamed.
  const TSortedEntityList *index = FServer->GetUnits()->NameIndex();
  ASSERT_NE(index, nullptr);
  for (int32_t i = 0; i < index->Count(); ++i)
    EXPECT_TRUE(foundation::SymbolTable()->IsValidSymbol(index->Item(i).NameSymbol)) << i;
}

TEST_F(PascalLoaderTest, MethodImplementationsFindTheirDeclarations) {
  TUnit *unit = LoadText("Methods", "unit Methods;\ninterface\ntype TFoo = class\n"
                                    "  function GetCount: Integer;\n  procedure Show(A: Integer); overload;\n"
                                    "  procedure Show(S: string); overload;\nend;\nimplementation\n"
                                    "function TFoo.GetCount;\nbegin\nend;\n"
                                    "procedure TFoo.Show(S: string);\nbegin\nend;\n"
                                    "procedure TFoo.Gone;\nbegin\nend;\nend.\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{"15,1: Undeclared Identifier: Gone"});
  auto *foo = Find<TClassDeclaration>(unit->GetBlock()->GetTypes(), "TFoo");
  ASSERT_NE(foo, nullptr);
  TNamedEntityList *functions = unit->GetBlock()->GetFunctions();
  // Class and method name are joined with "_" for the block's list, while the class keeps the
  // plain name "GetCount".
  auto *getCount = Find<TFunctionHeader>(functions, "TFoo_GetCount");
  ASSERT_NE(getCount, nullptr);
  // The implementation "function TFoo.GetCount;" leaves out its result type. Its header is then of
  // kind Procedure with type index 0, and the link to the declaration must be found all the same.
  EXPECT_EQ(getCount->GetFunctionKind(), TFunctionKind::Procedure);
  EXPECT_EQ(getCount->GetTypeReferenceIndex(), 0);
  auto *declared = Find<TFunctionHeader>(foo->GetMethods(), "GetCount");
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(getCount->GetDeclaringHeader(), declared);
  // Declaration and implementation share one body, so the code can be reached from either header.
  EXPECT_EQ(declared->GetBody(), getCount->GetBody());

  // The implementation of the second overload links to the second.
  auto *show = Find<TFunctionHeader>(functions, "TFoo_Show");
  ASSERT_NE(show, nullptr);
  TFunctionHeader *declaring = show->GetDeclaringHeader();
  ASSERT_NE(declaring, nullptr);
  // FindByName gives one overload of Show, and the link must lead to the other. The parameter name
  // S then confirms that the signature picked it.
  EXPECT_NE(declaring, Find<TFunctionHeader>(foo->GetMethods(), "Show"));
  EXPECT_EQ(declaring->GetParametersField()->Item<TFunctionParameter>(0)->GetName(), "S");
}

// cdecl is not among the directive words accepted on the browser side, while javascript is. The
// message counts columns from 1: "procedure P; " takes 13 characters, so cdecl stands at 14.
TEST_F(PascalLoaderTest, DirectiveWordsOfTheBrowserSide) {
  TUnit *unit = LoadText("Side", "unit Side;\ninterface\nprocedure P; cdecl;\nprocedure Q; javascript;\n"
                                 "implementation\nend.\n",
                         FBrowser);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "3,14: Expected \"dynamic, virtual, external, forward, message, override, overload, "
                           "reintroduce, abstract, openparameter, inline, javascript, rpc\" but found \"cdecl\"");
  auto *p = Find<TFunctionHeader>(unit->GetBlock()->GetFunctionDeclarations(), "P");
  ASSERT_NE(p, nullptr);
  // The rejected word costs neither the header of P nor the routine after it. P is left with
  // fdDynamic, whose word leads the expected list in the message.
  EXPECT_EQ(p->GetDirectivesField(), fdDynamic);
  auto *q = Find<TFunctionHeader>(unit->GetBlock()->GetFunctionDeclarations(), "Q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetDirectivesField(), fdJavaScript);
}

// A javascript routine has no begin and end. Its code is the "(*! ... *)" comment after the
// directive, kept as lines of text without the comment marks; Trim removes the blanks left inside
// them.
TEST_F(PascalLoaderTest, JavaScriptRoutineTakesItsScriptComment) {
  TUnit *unit = LoadText("Script", "unit Script;\ninterface\nimplementation\n"
                                   "procedure Alert(Text: string); javascript;\n(*! window.alert(Text); *)\n"
                                   "end.\n",
                         FBrowser);
  EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
  auto *alert = Find<TFunctionHeader>(unit->GetBlock()->GetFunctions(), "Alert");
  ASSERT_NE(alert, nullptr);
  TCodeEntityStrings *code = alert->GetJavaScriptCode();
  ASSERT_NE(code, nullptr);
  ASSERT_EQ(code->GetCount(), 1);
  EXPECT_EQ(rtl::Trim(code->GetLine(0)), "window.alert(Text);");
}

TEST_F(PascalLoaderTest, UsesAcrossSides) {
  // The kind has to be set before the load, since it is what makes WebUI a browser module for the
  // uses clause. The key is written in lower case although the unit is called WebUI.
  FProject.ModuleKinds["webui"] = 1;
  FProject.Add("WebUI", "unit WebUI;\ninterface\nimplementation\nend.\n");
  LoadText("ServerSide", "unit ServerSide;\ninterface\nuses WebUI;\nimplementation\nend.\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "3,6: \"WebUI\" is a browser module and cannot be used within a server module"});
  // The second half checks the opposite direction and expects exactly one message, so the one from
  // the first half has to go.
  FSink.Errors.clear();
  // ServerOnly has no source text in the project. It exists only as a unit of FServer, and that is
  // enough for the browser side to name it as a server module.
  FServer->CreateUnit("ServerOnly");
  LoadText("BrowserSide", "unit BrowserSide;\ninterface\nuses ServerOnly;\nimplementation\nend.\n", FBrowser);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "3,6: \"ServerOnly\" is a server module and cannot be used within a browser module"});
}

} // namespace bravel::compiler::loaders::test
