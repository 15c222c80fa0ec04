// Tests of the Basic loader: programs written once in Pascal and once in
// Basic load to the same entities, and what the entity dumps of the corpus
// do not show (loop directions, handler kinds, flags of declarations), the
// chained-comparison warning, recovery from syntax errors and hostile
// nesting.
#include "LoaderFixture.h"

#include "compiler/loaders/BasicLoader.h"
#include "compiler/loaders/Messages.h"

#include <filesystem>
#include <sstream>

namespace bravel::compiler::loaders::test {
namespace {

namespace fs = std::filesystem;

// The path hangs on the BRAVEL_SOURCE_DIR macro and not on the directory the tests are started
// from, so the macro must name the root of the source tree.
const fs::path PairsFolder = fs::path(BRAVEL_SOURCE_DIR) / "compiler/loaders/tests/data/basic/pairs";

// A plain TEST is enough here: the comparison gets two folders and the extension of the Basic
// side, and touches no fixture member such as FServer or FSink.
TEST(TBravelBasicLoader, PairsOfPascalAndBasicLoadToTheSameEntities) { ExpectPairsLoadAlike(PairsFolder / "basic", PairsFolder / "pascal", ".bas"); }

class BasicLoaderTest : public LoaderFixture {
protected:
  // Fixes the language and hands the rest to LoadAs. A null programme leaves the choice of side to
  // the fixture; ImportsAcrossTheSides passes FBrowser to load on the browser side.
  TUnit *LoadBasic(const std::string &name, const std::string &text, TProgramme *programme = nullptr) {
    return LoadAs(TUnitLanguage::Basic, name, text, programme);
  }
  // The statements of the named routine's body, from the unit's functions.
  static TCodeEntityList *Statements(TUnit *unit, const char *routine) {
    // GetFunctions lists the routines that have an implementation, so a heading that was only
    // declared is not found here. A missing routine, block or body all give null, which is why
    // callers assert on the result before they count or index statements.
    auto *header = EntityAs<TFunctionHeader>(unit->GetBlock()->GetFunctions()->FindByName(routine));
    if (!header || !header->GetBlock() || !header->GetBlock()->GetBody())
      return nullptr;
    return header->GetBlock()->GetBody()->GetStatements();
  }

  // Each pair of Pascal and Basic texts loads to the same entities.
  void ExpectAsPascal(const std::vector<TTwinTexts> &cases, bool inRoutine) {
    // The number makes each unit name unique within a run: case number 3 becomes the unit B3 in
    // the namespace B3. The flag inRoutine goes to the twin check as well as to Wrapped, so it
    // must describe both texts of every case in the list.
    ExpectTwinsLoadAlike(cases, inRoutine, {[&](const std::string &number, const char *text) {
                           return LoadBasic("B" + number, "Namespace B" + number + "\n" + Wrapped(text, inRoutine) +
                                                              "\nEnd Namespace\n");
                         }});
  }
  // Each text gives at least one message.
  void ExpectErrors(const std::vector<const char *> &cases, bool inRoutine) {
    // The name given by the check serves as unit name and as namespace, so the only thing wrong in
    // the source is meant to be the text under test.
    ExpectEachGivesMessages(cases, [&](const std::string &name, const char *text) {
      LoadBasic(name, "Namespace " + name + "\n" + Wrapped(text, inRoutine) + "\nEnd Namespace\n");
    });
  }
  // With inRoutine the text "X = 1" becomes the body of a private Sub named Run; without it the
  // text is passed on unchanged and stands at namespace level. The result has no line break at its
  // end, so both callers start their tail with one; otherwise "End Namespace" would join the last
  // line.
  static std::string Wrapped(const char *text, bool inRoutine) {
    return inRoutine ? "  Private Sub Run\n    " + std::string(text) + "\n  End Sub" : std::string(text);
  }
};

// The factory hands back a base class pointer, so the concrete loader class can be seen only
// through a dynamic_cast.
TEST_F(BasicLoaderTest, TheLoaderOfLanguageOneIsTheBasicLoader) {
  TUnit *unit = FServer->CreateUnit("Anything");
  auto loader = CreateLoader(LanguageBasic, FServer, unit);
  ASSERT_NE(loader, nullptr);
  EXPECT_NE(dynamic_cast<TBravelBasicLoader *>(loader.get()), nullptr);
}

TEST_F(BasicLoaderTest, ReservedWordsFollowTheLexicalRules) {
  frontend::TBravelSyntax *syntax = frontend::GetBasicSyntax();
  int index = 0;
  // Find wants an index argument beside the word, but the tests look only at its answer.
  // SCOPED_TRACE names the word in a failure, since the loop runs one assertion for all of them.
  for (const char *word : {"sub", "function", "shared", "const", "resourcestring", "dim", "property", "catch", "to",
                           "as", "nothing", "ref", "deref", "mybase", "new"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(syntax->GetReservedWords().Find(word, index));
  }
  // Modifiers, Me and the two truth values must stay out of the table. Moving one of them into it
  // would fail here even if the programs in the other tests still loaded.
  for (const char *word : {"public", "private", "protected", "published", "readonly", "writeonly", "default",
                           "overrides", "overloads", "mustoverride", "overridable", "me", "true", "false"}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(syntax->GetReservedWords().Find(word, index));
  }
}

TEST_F(BasicLoaderTest, LoopDirectionsHandlerKindsAndDeclarationFlags) {
  // The statements of Run are read back by position below: the two For loops at 0 and 1, the two
  // Try blocks at 2 and 3 and the Do loop at 4. A statement added to this text shifts those
  // indexes or at least breaks the count of 5.
  TUnit *unit = LoadBasic("Flags", "Namespace Flags\n"
                                   "Packed Structure TPair\n  A As Integer\nEnd Structure\n"
                                   "Type TCount Type Integer\n"
                                   "Thread Dim Worker As Integer\n"
                                   "Class TList\n"
                                   "  Default ReadOnly Property Items(I As Integer) As Integer\n"
                                   "    Get\n      Return I\n    End Get\n  End Property\n"
                                   "End Class\n"
                                   "Sub Run()\n"
                                   "  For I = 1 To 3\n  Next\n"
                                   "  For I = 3 To 1 Step -1\n  Next\n"
                                   "  Try\n    X = 1\n  Finally\n    X = 2\n  End Try\n"
                                   "  Try\n    X = 1\n  Catch\n    X = 2\n  End Try\n"
                                   "  Do\n    Break\n  Loop While X\n"
                                   "End Sub\n"
                                   "End Namespace\n");
  // Messages are checked before the entities, and printed on failure, because a construct the
  // loader refused would otherwise show only as a missing entity further down.
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  TBlock *block = unit->GetBlock();
  // The kind is tested first and && stops there on a mismatch, so the static_cast runs only on a
  // record.
  EXPECT_TRUE(block->GetTypes()->FindByName("TPair")->Is<TRecordDeclaration>() &&
              static_cast<TRecordDeclaration *>(block->GetTypes()->FindByName("TPair"))->IsPacked());
  // The second "Type" in "Type TCount Type Integer" is what makes the type distinct from Integer
  // instead of another name for it, as "type TCount = type Integer" does in Pascal.
  EXPECT_TRUE(static_cast<TTypeAssignmentDeclaration *>(block->GetTypes()->FindByName("TCount"))->IsDistinctType());
  EXPECT_TRUE(static_cast<TVariable *>(block->GetVariables()->FindByName("Worker"))->IsThreadVar());
  auto *list = static_cast<TClassDeclaration *>(block->GetTypes()->FindByName("TList"));
  auto *items = EntityAs<TProperty>(list->GetProperties()->FindByName("Items"));
  ASSERT_NE(items, nullptr);
  EXPECT_TRUE(items->IsDefault());
  EXPECT_EQ(items->GetAccess(), TProperty::AccessRead);
  EXPECT_NE(items->GetArrayPropertyType(), nullptr);
  EXPECT_EQ(items->GetReader()->GetName(), "I");

  TCodeEntityList *statements = Statements(unit, "Run");
  ASSERT_NE(statements, nullptr);
  ASSERT_EQ(statements->GetCount(), 5);
  EXPECT_TRUE(statements->Item<TFor>(0)->IsAscending());
  // The direction is taken from "Step -1", not from the bounds, which the loader could compare
  // here only because they are literals.
  EXPECT_FALSE(statements->Item<TFor>(1)->IsAscending());
  EXPECT_TRUE(statements->Item<TTryStatement>(2)->IsFinally());
  auto *handled = statements->Item<TTryStatement>(3);
  // Both kinds of Try keep their second part in GetFinallyStatement, and only IsFinally tells them
  // apart. Here the part is the Catch block with its one statement "X = 2".
  EXPECT_FALSE(handled->IsFinally());
  ASSERT_EQ(EntityListCount(handled->GetFinallyStatement()->GetStatements()), 1);
  // The item is fetched without a type and then narrowed, so a different kind of statement at this
  // position fails the assertion below.
  auto *loop = EntityAs<TDoWhile>(statements->GetItem(4));
  ASSERT_NE(loop, nullptr);
  ASSERT_NE(loop->GetStatement(), nullptr);
  // The loop's body must point back to the loop as its parent; a body built before its loop and
  // never attached would fail here.
  EXPECT_TRUE(SameEntity(loop->GetStatement()->GetParent(), loop));
}

TEST_F(BasicLoaderTest, DeclaredHeadingsHaveNoBody) {
  // Declare ends a heading at its own line, so Planned and Measured have no End Sub or End
  // Function. Area and Later do have one, and each stands right after a declared heading, so a
  // loader that looked for a body after Declare would swallow them.
  TUnit *unit = LoadBasic("Headings", "Namespace Headings\n"
                                      "Class TShape\n"
                                      "  Public Overloads Declare Sub Planned(A As Integer)\n"
                                      "  Public Function Area As Integer\n    Return 0\n  End Function\n"
                                      "End Class\n"
                                      "Public Declare Function Measured(S As String) As Integer\n"
                                      "Public Sub Later\nEnd Sub\n"
                                      "End Namespace\n");
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  TBlock *block = unit->GetBlock();
  auto *shape = static_cast<TClassDeclaration *>(block->GetTypes()->FindByName("TShape"));
  auto *planned = EntityAs<TFunctionHeader>(shape->GetMethods()->FindByName("Planned"));
  ASSERT_NE(planned, nullptr);
  EXPECT_FALSE(planned->HasBody());
  // The directives are bits in one field, hence the mask: other directives may be set beside
  // fdOverload without breaking the check.
  EXPECT_TRUE(planned->GetDirectivesField() & fdOverload);
  EXPECT_TRUE(EntityAs<TFunctionHeader>(shape->GetMethods()->FindByName("Area"))->HasBody());
  // Declared headings are listed in GetFunctionDeclarations, while GetFunctions holds
  // implementations. The two lookups of Measured, here and below, check both sides of that split.
  auto *measured = EntityAs<TFunctionHeader>(block->GetFunctionDeclarations()->FindByName("Measured"));
  ASSERT_NE(measured, nullptr);
  EXPECT_FALSE(measured->HasBody());
  EXPECT_EQ(measured->GetFunctionKind(), TFunctionKind::Function);
  // Neither heading has an implementation; the routine after them does.
  EXPECT_EQ(block->GetFunctions()->FindByName("Planned"), nullptr);
  EXPECT_EQ(block->GetFunctions()->FindByName("Measured"), nullptr);
  EXPECT_NE(Statements(unit, "Later"), nullptr);
}

TEST_F(BasicLoaderTest, ABracketStartsAnArrayOnlyWhereAnArrayIsDeclared) {
  // Elements is compared only when Array is true; for a plain expression it is 0 and not read.
  struct TCase {
    const char *Declaration;
    bool Array;
    int Elements;
  };
  // Three things decide the outcome. A single bracketed value for an Integer stays an expression,
  // and so does "(1 + 2) * 3", where an operator follows the bracket. "(5)" is an array of one
  // because TRow is declared as an array, and "(1, 2, 3)" is an array of three although TUnknown
  // is declared nowhere, because it lists several values.
  const TCase cases[] = {
      {"Const A As Integer = (1 + 2) * 3", false, 0},
      {"Const B As Integer = (Limit)", false, 0},
      {"Const C = (4)", false, 0},
      {"Dim D As Integer = (2)", false, 0},
      {"Const E As Integer(0 To 1) = (1, 2)", true, 2},
      {"Const F As TRow = (5)", true, 1},
      {"Const G As TUnknown = (1, 2, 3)", true, 3},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Declaration);
    // The sink is shared by all passes of the loop, so errors left from one case would be charged
    // to the next.
    FSink.Errors.clear();
    // Every case gets the same two declarations before it: Limit, which case B refers to, and
    // TRow, whose bounds 0 To 0 leave room for exactly one element.
    TUnit *unit = LoadBasic("Values", std::string("Namespace Values\nConst Limit = 3\nType TRow Integer(0 To 0)\n") +
                                          test.Declaration + "\nEnd Namespace\n");
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    // Takes the one character after the first blank: in "Const A As Integer" the blank is at 5, so
    // the name is the character at 6, "A". A new case must therefore start with one keyword, one
    // blank and a name of a single letter.
    const std::string name(1, test.Declaration[std::string_view(test.Declaration).find(' ') + 1]);
    TBlock *block = unit->GetBlock();
    TConstantExpression *value = nullptr;
    // The case that starts with Dim lands among the variables and keeps its value as an initial
    // value; the others are constants. Trying both lists lets one loop serve both.
    if (auto *constant = EntityAs<TConstant>(block->GetConstants()->FindByName(name)))
      value = constant->GetValue();
    else if (auto *variable = EntityAs<TVariable>(block->GetVariables()->FindByName(name)))
      value = variable->GetInitialValue();
    ASSERT_NE(value, nullptr);
    // A value holds either an array or an expression, never both and never neither; the two checks
    // together demand that.
    EXPECT_EQ(value->GetArray() != nullptr, test.Array);
    EXPECT_EQ(value->GetExpression() != nullptr, !test.Array);
    if (test.Array) {
      EXPECT_EQ(EntityListCount(value->GetArray()->GetElements()), test.Elements);
    }
  }
}

TEST_F(BasicLoaderTest, ChainedComparisonIsOneChainWithAWarning) {
  // And binds tighter than the comparisons, as in Pascal, so the first condition is read as one
  // chain. The second is split by its brackets, and in "z = a = b" the first sign assigns, which
  // leaves a single comparison. Only the first may therefore warn.
  TUnit *unit = LoadBasic("Chain", "Namespace Chain\n"
                                   "Sub Run()\n"
                                   "  If x > 0 And y > 0 Then Go()\n"
                                   "  If (x > 0) And (y > 0) Then Go()\n"
                                   "  z = a = b\n"
                                   "End Sub\n"
                                   "End Namespace\n");
  ASSERT_EQ(Warnings().size(), 1u) << ::testing::PrintToString(Warnings());
  EXPECT_EQ(Warnings()[0], std::string("3,6: ") + msg::ChainedComparison);
  TCodeEntityList *statements = Statements(unit, "Run");
  ASSERT_NE(statements, nullptr);
  // x > (0 And y) > 0: five terms, the middle one the And.
  TExpression *condition = statements->Item<TIf>(0)->GetCondition();
  ASSERT_EQ(condition->GetTermCount(), 5);
  // Operands sit at the even terms and operators at the odd ones. Terms 1 and 3 are both ">", so
  // they must carry the same code, and the code in the next check belongs to the And inside the
  // middle operand.
  EXPECT_EQ(EntityAs<TOperator>(condition->GetTerm(1))->GetCode(), 1);
  EXPECT_EQ(EntityAs<TOperator>(condition->GetTerm(3))->GetCode(), 1);
  EXPECT_EQ(EntityAs<TOperator>(EntityAs<TExpression>(condition->GetTerm(2))->GetTerm(1))->GetCode(), 18);
}

// Each broken routine reports at its line, and the routine after it is
// built with its statement.
TEST_F(BasicLoaderTest, SyntaxErrorsAreLocatedAndTheNextRoutineIsBuilt) {
  // Name is also the namespace, so it has to be a valid identifier. Expected is a fragment, and it
  // is looked for in the first message only.
  struct TCase {
    const char *Name;
    const char *Routine;
    const char *Expected;
  };
  // In the messages the end of a line appears as ":", the sign that also separates statements: "(1
  // +" is reported as finding ":" where an operand is due. In the same way "Return 5" inside a Sub
  // expects the statement to end after Return, and "Step 2" is refused at the 2 because only a
  // step of size 1 is accepted.
  const TCase cases[] = {
      {"Unclosed", "Sub Broken()\n  x = (1 +\n", "Expected \" \"Identifier\"\" but found \":\""},
      {"LateDim", "Sub Broken()\n  x = 1\n  Dim y As Integer\nEnd Sub\n", "Unexpected token: \"Dim\""},
      {"NoEndIf", "Sub Broken()\n  If x Then\n    y = 1\nEnd Sub\n", "Expected \"end if\""},
      {"BadStep", "Sub Broken()\n  For i = 1 To 9 Step 2\n  Next\nEnd Sub\n", "Expected \"1\" but found \"2\""},
      {"ReturnInSub", "Sub Broken()\n  Return 5\nEnd Sub\n", "Expected \":\" but found \"5\""},
      {"Garbage", ") ) Sub Broken()\nEnd Sub\n", "Unexpected token: \")\""},
      {"BadParameters", "Sub Broken(ByRef)\nEnd Sub\n", "Expected \" \"Identifier\"\" but found \")\""},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    FSink.Errors.clear();
    // Next1 is appended directly, so each Routine text must end with a line break. Unclosed lacks
    // its End Sub and NoEndIf its End If, which makes the heading of Next1 the point where the
    // loader has to find its footing again.
    TUnit *unit = LoadBasic(test.Name, std::string("Namespace ") + test.Name + "\n" + test.Routine +
                                           "Sub Next1()\n  z = 3\nEnd Sub\nEnd Namespace\n");
    const auto messages = Messages();
    ASSERT_FALSE(messages.empty());
    // Later messages are not checked, since one mistake may bring others after it; what counts is
    // that the first names the real cause.
    EXPECT_NE(messages.front().find(test.Expected), std::string::npos) << ::testing::PrintToString(messages);
    EXPECT_GE(FSink.Errors.front()->Location().Line, 1u);
    TCodeEntityList *statements = Statements(unit, "Next1");
    ASSERT_NE(statements, nullptr);
    // Exactly one assignment shows that nothing of the broken routine leaked into this one and
    // that its own statement was not skipped during recovery.
    ASSERT_EQ(statements->GetCount(), 1);
    EXPECT_TRUE(statements->GetItem(0)->Is<TAssignment>());
  }
}

// Imports across the sides are reported and still recorded; the unit's
// public flag follows the last clause.
TEST_F(BasicLoaderTest, ImportsAcrossTheSides) {
  // The project keeps its module kinds under lower-case names. This entry is what sets BrowserOnly
  // apart from ServerOnly, which gets none, and the first message below depends on it.
  FProject.ModuleKinds["browseronly"] = 1;
  FProject.Add("BrowserOnly", "Namespace BrowserOnly\nEnd Namespace\n");
  FProject.Add("ServerOnly", "Namespace ServerOnly\nEnd Namespace\n");
  // Using comes last, so the unit must end up not public although Imports came before it. Plain is
  // not added to the project, and still neither of the two messages expected below is about it.
  TUnit *server = LoadBasic("OnServer", "Imports BrowserOnly\nUsing Plain\nNamespace OnServer\nEnd Namespace\n");
  // ServerOnly now exists as a unit of the server programme, and erasing its source leaves the
  // browser side no text to load it from. Both steps must come before the next load, which is to
  // report the server module.
  FServer->CreateUnit("ServerOnly");
  FProject.Sources.erase("serveronly");
  LoadBasic("OnBrowser", "Imports ServerOnly\nNamespace OnBrowser\nEnd Namespace\n", FBrowser);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  // Column 9 is where the name starts after "Imports ". The expected text opens the quotes and
  // writes the name, so the message constant has to supply everything after the name.
  EXPECT_EQ(messages[0], std::string("1,9: \"BrowserOnly") + msg::BrowserModuleInServer);
  EXPECT_EQ(messages[1], std::string("1,9: \"ServerOnly") + msg::ServerModuleInBrowser);
  // The import is recorded in spite of its error, and it is found by its lower-case name although
  // the source writes BrowserOnly.
  EXPECT_NE(server->GetUsedUnits()->FindByName("browseronly"), nullptr);
  EXPECT_FALSE(server->IsPublic());
}

TEST_F(BasicLoaderTest, StandaloneLoadBuildsAndReportsNothing) {
  TUnit *unit = FServer->CreateUnit("Alone");
  // Without a programme the loader has nowhere to report to. The text holds an unfinished bracket
  // and a chained comparison on purpose, so that an error and a warning would both be due if there
  // were one.
  TBravelBasicLoader loader(nullptr, unit);
  loader.LoadFromText(unit, "Namespace Alone\nSub Run()\n  x = (\n  If a > 0 And b > 0 Then y = 1\nEnd Sub\n"
                            "End Namespace\n");
  EXPECT_TRUE(FSink.Errors.empty());
  EXPECT_TRUE(FSink.Warnings.empty());
  EXPECT_NE(unit->GetBlock()->GetFunctions()->FindByName("Run"), nullptr);
}

TEST_F(BasicLoaderTest, MainUnitInitializationIsTheProgrammeBody) {
  TUnit *unit = FServer->GetProjectUnit();
  // The loader is run directly on the programme's existing project unit, because only there does
  // the Initialization part become the body of the unit's block.
  TBravelBasicLoader loader(FServer, unit);
  loader.LoadFromText(unit, "Namespace Demo\nDim Count As Integer\nInitialization\n  Count = 1\n  Run()\n"
                            "End Initialization\nEnd Namespace\n");
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  TCompoundStatement *body = unit->GetBlock()->GetBody();
  ASSERT_NE(body, nullptr);
  // The two statements are "Count = 1" and "Run()". Run is declared nowhere in the text and brings
  // no message, so loading does not check that a called name exists.
  EXPECT_EQ(EntityListCount(body->GetStatements()), 2);
  EXPECT_NE(unit->GetBlock()->GetVariables()->FindByName("Count"), nullptr);
}

// Nesting far deeper than any program is reported once and the rest of its
// line passed over; a source cut short inside open blocks ends the load
// without raising.
TEST_F(BasicLoaderTest, HostileNestingAndEndsNeverRaise) {
  // The 20000 brackets are never closed, and "End Sub" stands on the line after them. Passing over
  // the rest of the line is thus enough for Run to end normally and for Next1 to follow.
  const std::string deep = "Namespace Deep\nSub Run()\n  x = " + std::string(20000, '(') + "1\nEnd Sub\n"
                           "Sub Next1()\n  z = 3\nEnd Sub\nEnd Namespace\n";
  TUnit *unit = nullptr;
  EXPECT_NO_THROW(unit = LoadBasic("Deep", deep));
  const auto messages = Messages();
  // Counts only the nesting message and expects it once; one report for each bracket passed over
  // would make thousands.
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string &m) { return m.find(msg::NestedTooDeeply) != std::string::npos; }),
            1);
  EXPECT_NE(unit->GetBlock()->GetFunctionDeclarations()->FindByName("Run"), nullptr);

  // Sixty blocks are opened and the text stops without End If, End Sub or End Namespace. Only the
  // absence of an exception is checked here, not which messages come.
  std::string open = "Namespace Open\nSub Run()\n";
  for (int i = 0; i < 60; ++i)
    open += "If x Then\n";
  EXPECT_NO_THROW(LoadBasic("Open", open));
}

// A value in brackets with a part after it starts a designator, as in
// Pascal: both load to the same entities. A dereferenced chain in brackets
// keeps its reading: "(Deref A.B).C" is A.B^.C, "(Deref (A)).B" is (A)^.B.
TEST_F(BasicLoaderTest, BracketedValuesStartDesignatorsAsInPascal) {
  // Deref applies to the whole chain after it. In "(Deref (Deref (Cursor)).[Next]).Data" the inner
  // part gives (Cursor)^, ".[Next]" extends it, the outer Deref gives (Cursor)^.Next^ and ".Data"
  // ends it. Next is written in square brackets because the bare word closes a For loop.
  ExpectAsPascal({
      {"X := (A as TDog).Sound;", "X = (A As TDog).Sound"},
      {"X := (Items)(2) + 1;", "X = (Items)(2) + 1"},
      {"X := (Handlers(1))(Sender, 0);", "X = (Handlers(1))(Sender, 0)"},
      {"X := (Pick(1)).Lines.Count;", "X = (Pick(1)).Lines.Count"},
      {"X := (A + B).Count;", "X = (A + B).Count"},
      {"X := (Cursor)^.Next^.Data;", "X = (Deref (Deref (Cursor)).[Next]).Data"},
      {"X := A.B^.C;", "X = (Deref A.B).C"},
      {"(Sender as TButton).Caption := 'Done';", "(Sender As TButton).Caption = \"Done\""},
      {"(Cursor)^.Next := nil;", "(Deref (Cursor)).[Next] = Nothing"},
      {"(Items).Count := 3;", "(Items).Count = 3"},
      {"(Sender as TButton).Click;", "(Sender As TButton).Click"},
  }, true);
}

TEST_F(BasicLoaderTest, BracketedDesignatorsWithoutANameAfterTheDotAreErrors) {
  // In three of the texts the dot is the last sign on its line, and in "(A As T). = 1" the equals
  // sign follows it. None may take a word from the next line as the missing name.
  ExpectErrors({"X = (A).", "X = (A + B).", "(A As T). = 1", "X = (Deref (A))."}, true);
}

// Types written in place (an enumeration as a variable's type or an array's
// index, an array's element) and several variables with one initial value
// load as their Pascal form.
TEST_F(BasicLoaderTest, InPlaceTypesAndSharedInitialValuesAsInPascal) {
  // Lists of dimensions are read from the inside out: in "Integer()(Boolean)" the first pair makes
  // an array of Integer and the second an array over Boolean of those arrays, which Pascal writes
  // the other way round as "array[Boolean] of array of Integer". For a Structure or a Delegate the
  // dimensions follow the end of the whole type.
  ExpectAsPascal({
      {"var Kind: (kOne, kTwo);", "Public Dim Kind As Enum :\n  kOne\n  kTwo\nEnd Enum"},
      {"type TByEnum = array[(aOne, aTwo)] of Integer;", "Public Type TByEnum Integer(Enum :\n  aOne\n  aTwo\nEnd Enum)"},
      {"var Count, Total: Integer = 0;", "Public Dim Count, Total As Integer = 0"},
      // Elements written in place; each further list of dimensions an array
      // of the one before.
      {"type TP = array of ^TRec;", "Public Type TP Ref TRec()"},
      {"type TR = array[Boolean] of record A, B: Byte; end;",
       "Public Type TR Structure\n  A, B As Byte\nEnd Structure(Boolean)"},
      {"type TN = array[Boolean] of array of Integer;", "Public Type TN Integer()(Boolean)"},
      {"type TH = array of procedure(Sender: TObject) of object;",
       "Public Type TH Delegate Sub(Sender As TObject) Of Object()"},
  }, false);
}

TEST_F(BasicLoaderTest, BrokenInPlaceTypesAreErrors) {
  // The texts break off at different depths: a number as a member, an enumeration without End Enum
  // both alone and inside index brackets, dimension lists left open, and a field without a type
  // after As.
  ExpectErrors({"Public Dim Kind As Enum :\n  1\nEnd Enum", "Public Dim Kind As Enum :\n  kOne\n",
                         "Public Type T string(Enum :\n  aOne\n)", "Public Type TN Integer()(Boolean",
                         "Public Type TP Ref TRec(", "Public Type TR Structure\n  A As\nEnd Structure()"}, false);
}

// Exception handlers load as their Pascal form: several typed handlers,
// one without a variable, each handler's statements a block, and the
// handling part without typed handlers.
TEST_F(BasicLoaderTest, HandlersAsInPascal) {
  // "Catch E As EConvertError" names a variable and a type, and "Catch EAbort" only a type. A bare
  // Catch after typed handlers is Pascal's else part; without typed handlers it is the whole
  // except part. The Pascal texts write begin and end around typed handlers because the statements
  // of a Basic handler always form a block.
  ExpectAsPascal({
      {"try Run; except on E: EConvertError do begin Log(E.Message) end; on EAbort do begin end; else raise; end;",
       "Try\n  Run\nCatch E As EConvertError\n  Log(E.Message)\nCatch EAbort\nCatch\n  Throw\nEnd Try"},
      {"try Run; except on EAbort do begin Log(1); Log(2); end; end;",
       "Try\n  Run\nCatch EAbort\n  Log(1)\n  Log(2)\nEnd Try"},
      {"try Run; except Log('failed'); raise; end;", "Try\n  Run\nCatch\n  Log(\"failed\")\n  Throw\nEnd Try"},
  }, true);
}

TEST_F(BasicLoaderTest, BrokenHandlersAreErrors) {
  // The three mistakes are a missing type after As, a second name after the type, and a Try that
  // is still open when the routine ends.
  ExpectErrors({"Try\nCatch E As\nEnd Try", "Try\nCatch E As EAbort EFoo\nEnd Try", "Try\nCatch EAbort\n"}, true);
}

// A range's bounds may be any constant expressions, calls among them; a
// "To" inside brackets still belongs to an array's bounds.
TEST_F(BasicLoaderTest, RangesWithExpressionBoundsAsInPascal) {
  // "Ord(Low) To 9" and "Double(1 To 3)" both begin with a name and a bracket. The first is a call
  // used as a bound, with To outside the brackets; the second is an array, with To inside them.
  // The doubled backslash is a single one in the source text, Basic's integer division, which
  // stands for div.
  ExpectAsPascal({
      {"type T = Ord(Low) + 1..High div 2;", "Public Type T Ord(Low) + 1 To High \\ 2"},
      {"var V: Ord(Low)..9;", "Public Dim V As Ord(Low) To 9"},
      {"type T = array[1..3, Boolean] of Double;", "Public Type T Double(1 To 3, Boolean)"},
      {"var V: array[1..3] of Double;", "Public Dim V As Double(1 To 3)"},
  }, false);
}

TEST_F(BasicLoaderTest, BrokenRangesAreErrors) {
  // The brackets of the call are once left open and once closed twice, and in the last text the
  // upper bound is missing.
  ExpectErrors({"Public Type T Ord(Low To 9", "Public Type T Ord(Low)) To 9", "Public Type T 1 To"}, false);
}

// A value in brackets is an array's elements only when it lists several or
// a structure; one that an operator follows, or a single value, is an
// expression, as Pascal reads them.
TEST_F(BasicLoaderTest, BracketedConstantValuesAsInPascal) {
  // The last case repeats the first with Dim, so that initial values of variables follow the same
  // rule as constants.
  ExpectAsPascal({
      {"const Typed: Integer = (1 + 2) * 3;", "Public Const Typed As Integer = (1 + 2) * 3"},
      {"const Grouped: Integer = (Plain);", "Public Const Grouped As Integer = (Plain)"},
      {"const Row: array[Boolean] of Integer = (1, 2);", "Public Const Row As Integer(Boolean) = (1, 2)"},
      {"var Start: Integer = (1 + 2) * 3;", "Public Dim Start As Integer = (1 + 2) * 3"},
  }, false);
}

TEST_F(BasicLoaderTest, BrokenBracketedConstantValuesAreErrors) {
  // The second text has already shown by its comma that it is a list when it breaks off, the first
  // has not, and the third fails only after its bracket was closed.
  ExpectErrors({"Public Const X As Integer = (1 + 2", "Public Const X As Integer = (1, 2",
                         "Public Const X As Integer = (1 + 2) *"}, false);
}

} // namespace
} // namespace bravel::compiler::loaders::test
