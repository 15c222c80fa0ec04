// The Pascal loader's statements and expressions: the shapes the
// precedence levels build, designators, each statement form, statement
// lists with their recovery, and the nesting limit.
#include "LoaderFixture.h"

#include "compiler/loaders/Messages.h"
#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/StatementEntities.h"

#include <algorithm>
#include <cstring>

namespace bravel::compiler::loaders::test {

namespace {

// Puts statements into the routine of a small unit, loads it and compares the resulting tree,
// either entity by entity or as the short text that Shape makes of it.
class PascalLoaderStatementsTest : public LoaderFixture {
protected:
  // A unit with one routine P whose body is the statements.
  TUnit *LoadBody(const std::string &name, const std::string &statements, TProgramme *programme = nullptr,
                  const std::string &declarations = "var A, B, C: Integer;\n") {
    return LoadText(name,
                    "unit " + name + ";\ninterface\nimplementation\nprocedure P;\n" + declarations + "begin\n" +
                        statements + "\nend;\nend.\n",
                    programme);
  }
  // Relies on P being the first function of the unit and on its having a body, so it suits the
  // texts of this class and not any unit.
  static TCodeEntityList *Statements(TUnit *unit) {
    auto *header = unit->GetBlock()->GetFunctions()->Item<TFunctionHeader>(0);
    return header->GetBlock()->GetBody()->GetStatements();
  }
  // Gives a null pointer when the statement is of another kind, which the tests use to check the
  // kind.
  template <class T> static T *Statement(TUnit *unit, int32_t index) {
    return EntityAs<T>(Statements(unit)->Item<TCodeEntity>(index));
  }

  // An expression's shape: a reference is its chain's names, an operator
  // its code, an expression its unary word and its terms in brackets.
  static std::string Shape(const TCodeEntity *entity) {
    if (!entity)
      return "nil";
    if (const auto *reference = EntityAs<TReference>(entity)) {
      std::string text;
      // Follows the chain from name to name. Calls, indexes and dereferences are links of their
      // own, named "(", "[" and "^", and the arguments belong to the bracket's link: F(A, B) gives
      // "F.({A,B}".
      for (; reference; reference = reference->GetNext()) {
        text += (text.empty() ? "" : ".") + reference->GetName();
        if (reference->GetArgumentCount() > 0) {
          text += "{";
          for (int32_t i = 0; i < reference->GetArgumentCount(); ++i)
            text += (i ? "," : "") + Shape(reference->GetArgument(i));
          text += "}";
        }
      }
      return text;
    }
    if (const auto *op = EntityAs<TOperator>(entity))
      return "#" + std::to_string(op->GetCode());
    if (const auto *expression = EntityAs<TExpression>(entity)) {
      const uint8_t unary = expression->GetUnaryOperator();
      std::string text = unary == TExpression::UnaryMinus ? "-" : unary == TExpression::UnaryNot ? "not " : "";
      // An expression with one term is written without brackets, so the brackets in a shape show
      // where terms are really grouped. Its unary word is still kept, which is how "not not A"
      // stays visible as two nested expressions.
      if (expression->GetTermCount() == 1)
        return text + Shape(expression->GetTerm(0));
      text += "(";
      for (int32_t i = 0; i < expression->GetTermCount(); ++i)
        text += (i ? " " : "") + Shape(expression->GetTerm(i));
      return text + ")";
    }
    if (const auto *set = EntityAs<TSetConstructor>(entity)) {
      std::string text = "[";
      for (int32_t i = 0; i < EntityListCount(set->GetElements()); ++i) {
        auto *element = set->GetElements()->Item<TSetElement>(i);
        text += (i ? "," : "") + Shape(element->GetLowValue());
        // A high value is present for a range only, so 3..5 prints both ends and a single element
        // just its low value.
        if (element->GetHighValue())
          text += ".." + Shape(element->GetHighValue());
      }
      return text + "]";
    }
    // Any other entity is shown by its class name, so that a wrong kind can be read straight from
    // the failed comparison.
    return entity->GetClassName();
  }
  // What an unnamed reference owns stands for it.
  static std::string ValueShape(const TCodeEntity *value) {
    // A set constructor is not a term itself: the term is a reference without a name whose
    // declaration is the constructor. Without this step [1, 3..5] would print as an empty name.
    const auto *expression = EntityAs<TExpression>(value);
    if (expression && expression->GetTermCount() == 1)
      if (const auto *reference = EntityAs<TReference>(expression->GetTerm(0)); reference && reference->HasNoName())
        return Shape(reference->GetDeclaration());
    return Shape(value);
  }
};

} // namespace

// Each value is loaded as the right side of an assignment and compared as a shape, which shows
// both the operator's code and the level it was read at.
TEST_F(PascalLoaderStatementsTest, OperatorsTakeTheirLevelAndCode) {
  struct TCase {
    const char *Value;
    const char *Shape;
  };
  // Operators of one level stay side by side in one expression, so A - B - C has five terms and is
  // not nested. A tighter operator makes an expression of its own: 1 + 2 * 3 becomes (1 #9 (2 #13
  // 3)). Brackets in the source group in the same way, and a unary plus leaves no trace, whereas
  // minus and not belong to their operand alone. In the string case #13 is read as the character
  // itself.
  const TCase cases[] = {
      {"A = B", "(A #0 B)"},        {"A > B", "(A #1 B)"},         {"A < B", "(A #2 B)"},
      {"A <= B", "(A #3 B)"},       {"A >= B", "(A #4 B)"},        {"A <> B", "(A #5 B)"},
      {"A in B", "(A #6 B)"},       {"A is B", "(A #7 B)"},        {"A as B", "(A #8 B)"},
      {"A + B", "(A #9 B)"},        {"A - B", "(A #10 B)"},        {"A or B", "(A #11 B)"},
      {"A xor B", "(A #12 B)"},     {"A * B", "(A #13 B)"},        {"A div B", "(A #15 B)"},
      {"A / B", "(A #16 B)"},       {"A mod B", "(A #17 B)"},      {"A and B", "(A #18 B)"},
      {"A shl B", "(A #19 B)"},     {"A shr B", "(A #20 B)"},
      {"1 + 2 * 3", "(1 #9 (2 #13 3))"},
      {"(1 + 2) * 3", "((1 #9 2) #13 3)"},
      {"A = B + C * 2", "(A #0 (B #9 (C #13 2)))"},
      {"A - B - C", "(A #10 B #10 C)"},
      {"A < B = C", "(A #2 B #0 C)"},
      {"not A and B", "(not A #18 B)"},
      {"not not A", "not not A"},
      {"-A * +B", "(-A #13 B)"},
      {"nil", "nil"},
      {"'text' + #13", "(text #9 \r)"},
      {"[1, 3..5]", "[1,3..5]"},
      {"[]", "[]"},
      {"F(A, B)[1].C^", "F.({A,B}.[{1}.C.^"},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Value);
    FSink.Errors.clear();
    const std::string name = "O" + std::to_string(++number);
    TUnit *unit = LoadBody(name, std::string("A := ") + test.Value + ";");
    EXPECT_EQ(Messages(), std::vector<std::string>());
    auto *assignment = Statement<TAssignment>(unit, 0);
    ASSERT_NE(assignment, nullptr);
    // Uses ValueShape because the set constructor cases hide their value behind an unnamed
    // reference; for the others it gives the same text as Shape.
    EXPECT_EQ(ValueShape(assignment->GetValue()), test.Shape);
  }
}

TEST_F(PascalLoaderStatementsTest, LiteralsAndAddressesMarkTheirReferences) {
  // The assignments are read for their form alone: that a string, a number and nil go to the same
  // Integer variable brings no message here.
  TUnit *unit = LoadBody("L1", "A := 12;\nA := 'x';\nA := nil;\nA := @B.C;\nA := @@P;");
  EXPECT_TRUE(FSink.Errors.empty());
  auto single = [&](int32_t index) { return Statement<TAssignment>(unit, index)->GetValue()->GetSingleReference(); };
  EXPECT_EQ(single(0)->GetTokenKind(), TReference::TokenNumber);
  EXPECT_EQ(single(1)->GetTokenKind(), TReference::TokenString);
  EXPECT_EQ(single(2)->GetTokenKind(), TReference::TokenReservedWord);
  // The address mark sits on the first reference of the chain, so for @B.C it is found on B, and C
  // follows as an ordinary link. The doubled @@ sets the same mark.
  EXPECT_TRUE(single(3)->IsAddressOf());
  EXPECT_EQ(single(3)->GetNext()->GetName(), "C");
  EXPECT_TRUE(single(4)->IsAddressOf());
}

TEST_F(PascalLoaderStatementsTest, Designators) {
  struct TCase {
    const char *Statement;
    const char *Shape;
    std::vector<std::string> Messages;
  };
  const TCase cases[] = {
      {"Writeln(A:10:2, B:3);", "Writeln.({A,B}", {}},
      {"inherited Create(A);", "inherited.Create.({A}", {}},
      {"Helpers.Value := 1;", "Helpers.Value", {}},
      {"Items[1, 2].Next^.Data := Self.Owner;", "Items.[{1,2}.Next.^.Data", {}},
      {"Call()();", "Call.(.(", {}},
      // Without a method name: a statement of its own, before ";" or "end".
      {"inherited;", "inherited", {}},
      {"inherited", "inherited", {}},
      {"inherited {same call} ;", "inherited", {}},
      // An operand needs the method's name.
      {"A := inherited;", "A", {R"(7,15: Expected " "Identifier"" but found ";")"}},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Statement);
    FSink.Errors.clear();
    const std::string name = "D" + std::to_string(++number);
    // Supplies the unit that the uses clause names, so that Helpers.Value can be read with a known
    // unit in front. It must be there before the text is loaded.
    FProject.Add("Helpers", "unit Helpers;\ninterface\nvar Value: Integer;\nimplementation\nend.\n");
    TUnit *unit = LoadText(name, "unit " + name + ";\ninterface\nuses Helpers;\nimplementation\nprocedure P;\nbegin\n" +
                                     test.Statement + "\nend;\nend.\n");
    EXPECT_EQ(Messages(), test.Messages);
    TCodeEntity *statement = Statements(unit)->Item<TCodeEntity>(0);
    // An assignment is judged by its target and a call by the first term of its expression. If the
    // statement is neither, the pointer stays null, and its shape "nil" matches none of the cases.
    TCodeEntity *designator = nullptr;
    if (auto *assignment = EntityAs<TAssignment>(statement))
      designator = assignment->GetTarget();
    else if (auto *call = EntityAs<TFunctionCall>(statement))
      designator = call->GetExpression()->GetTerm(0);
    EXPECT_EQ(Shape(designator), test.Shape);
  }
}

TEST_F(PascalLoaderStatementsTest, CompoundStatementsAndEmptyStatements) {
  // Empty statements leave nothing in the tree. The semicolons inside the second block, the
  // doubled one in the third and the one after its end add no entry, so code that walks a list
  // need not expect null entries from them.
  TUnit *unit = LoadBody("C1", "begin end;\nbegin ; ; end;\nbegin A := 1; ; B := 2 end;;");
  EXPECT_TRUE(FSink.Errors.empty());
  ASSERT_EQ(Statements(unit)->GetCount(), 3);
  EXPECT_EQ(Statement<TCompoundStatement>(unit, 0)->GetStatements()->GetCount(), 0);
  EXPECT_EQ(Statement<TCompoundStatement>(unit, 1)->GetStatements()->GetCount(), 0);
  EXPECT_EQ(Statement<TCompoundStatement>(unit, 2)->GetStatements()->GetCount(), 2);
}

TEST_F(PascalLoaderStatementsTest, StructuredStatements) {
  // One statement of every form, each at a fixed index, so a form that is read too far or not far
  // enough also upsets the count of 7. The bodies mix filled and empty ones, which are the cases
  // that differ in the tree.
  TUnit *unit = LoadBody("S1",
                         "if A > B then A := B else if A = B then Exit else B := A;\n"
                         "case A of 0: B := 1; 1, 2: ; 3..5, 7: B := 2 else B := 0; A := 0; end;\n"
                         "repeat A := A + 1; until A > B;\n"
                         "while A < B do B := B - 1;\n"
                         "for A := 9 downto B do ;\n"
                         "for A := 0 to 9 do Break;\n"
                         "with A, B do C := 0;");
  EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
  ASSERT_EQ(Statements(unit)->GetCount(), 7);

  auto *branch = Statement<TIf>(unit, 0);
  EXPECT_EQ(Shape(branch->GetCondition()), "(A #1 B)");
  EXPECT_NE(EntityAs<TAssignment>(branch->GetStatement()), nullptr);
  auto *nested = EntityAs<TIf>(branch->GetElseStatement());
  ASSERT_NE(nested, nullptr);
  // Exit is kept as a return statement and not as a call.
  EXPECT_NE(EntityAs<TReturnStatement>(nested->GetStatement()), nullptr);

  auto *choice = Statement<TCase>(unit, 1);
  ASSERT_EQ(EntityListCount(choice->GetSelectors()), 3);
  auto *third = choice->GetSelectors()->Item<TCaseSelector>(2);
  ASSERT_EQ(EntityListCount(third->GetLabels()), 2);
  auto *range = third->GetLabels()->Item<TCaseLabel>(0);
  EXPECT_EQ(Shape(range->GetLowValue()) + ".." + Shape(range->GetHighValue()), "3..5");
  // The selector "1, 2: ;" is kept with its labels, but its statement is null. Whoever walks the
  // selectors has to allow for that.
  EXPECT_EQ(choice->GetSelectors()->Item<TCaseSelector>(1)->GetStatement(), nullptr);
  ASSERT_NE(choice->GetElseStatement(), nullptr);
  // The else part of a case is a list up to the closing end, so both assignments belong to it,
  // unlike the else of an if, which takes one statement.
  EXPECT_EQ(choice->GetElseStatement()->GetStatements()->GetCount(), 2);
  EXPECT_TRUE(choice->HasRangeLabels());

  auto *loop = Statement<TRepeat>(unit, 2);
  // The statements between repeat and until are wrapped in a compound statement, although the
  // source has no begin. The semicolon before until adds no entry.
  EXPECT_EQ(EntityAs<TCompoundStatement>(loop->GetStatement())->GetStatements()->GetCount(), 1);
  EXPECT_EQ(Shape(loop->GetCondition()), "(A #1 B)");
  EXPECT_NE(EntityAs<TAssignment>(Statement<TWhile>(unit, 3)->GetStatement()), nullptr);
  auto *down = Statement<TFor>(unit, 4);
  EXPECT_FALSE(down->IsAscending());
  EXPECT_EQ(Shape(down->GetVariable()), "A");
  // An empty loop body is a null pointer and not an empty compound statement.
  EXPECT_EQ(down->GetStatement(), nullptr);
  EXPECT_TRUE(Statement<TFor>(unit, 5)->IsAscending());
  EXPECT_NE(EntityAs<TBreakStatement>(Statement<TFor>(unit, 5)->GetStatement()), nullptr);
  auto *with = Statement<TWith>(unit, 6);
  // Both expressions belong to one with statement; it is not split into two nested ones.
  EXPECT_EQ(EntityListCount(with->GetExpressions()), 2);
  EXPECT_NE(EntityAs<TAssignment>(with->GetBody()), nullptr);
}

TEST_F(PascalLoaderStatementsTest, TryStatementsAndHandlers) {
  // The three statements cover the forms of the second part: finally, except with handlers and an
  // else, and except with plain statements.
  TUnit *unit = LoadBody("T1",
                         "try A := 1 finally B := 2; C := 3 end;\n"
                         "try A := 1 except on E: EConvertError do Log(E.Message); on EAbort do ; else raise; end;\n"
                         "try A := 1 except Log('failed'); raise Exception.Create('again') at ReturnAddress end;",
                         nullptr, "");
  EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
  auto *finally = Statement<TTryStatement>(unit, 0);
  EXPECT_TRUE(finally->IsFinally());
  EXPECT_EQ(finally->GetBody()->GetStatements()->GetCount(), 1);
  // The same field holds the second part for finally and for except, so IsFinally has to be asked
  // before its content is read.
  EXPECT_EQ(finally->GetFinallyStatement()->GetStatements()->GetCount(), 2);

  auto *handled = Statement<TTryStatement>(unit, 1);
  EXPECT_FALSE(handled->IsFinally());
  TCodeEntityList *handlers = handled->GetFinallyStatement()->GetStatements();
  // The else of the except part is the third entry of the handler list, as a compound statement
  // after the two handlers. Code that walks the list must not take every entry for an on clause.
  ASSERT_EQ(handlers->GetCount(), 3);
  auto *named = handlers->Item<TOnException>(0);
  EXPECT_EQ(named->GetExceptionVariable<TVariable>()->GetName(), "E");
  EXPECT_EQ(Shape(named->GetExceptionVariable<TVariable>()->GetTypeReference()), "EConvertError");
  EXPECT_NE(EntityAs<TFunctionCall>(named->GetHandler()), nullptr);
  auto *unnamed = handlers->Item<TOnException>(1);
  // A handler without a name still has its variable, with an empty name, so the two forms differ
  // in the name and not in a missing entity.
  EXPECT_EQ(unnamed->GetExceptionVariable<TVariable>()->GetName(), "");
  EXPECT_EQ(unnamed->GetHandler(), nullptr);
  auto *otherwise = handlers->Item<TCompoundStatement>(2);
  ASSERT_EQ(otherwise->GetStatements()->GetCount(), 1);
  // A raise without an operand has a null exception; here it stands in the else part, where it
  // passes on the exception being handled.
  EXPECT_EQ(otherwise->GetStatements()->Item<TRaiseStatement>(0)->GetException(), nullptr);

  auto *plain = Statement<TTryStatement>(unit, 2);
  ASSERT_EQ(plain->GetFinallyStatement()->GetStatements()->GetCount(), 2);
  auto *raise = plain->GetFinallyStatement()->GetStatements()->Item<TRaiseStatement>(1);
  // The exception's expression ends before the word at. The address that follows is read without a
  // message and does not become part of the expression.
  EXPECT_EQ(Shape(raise->GetException()), "Exception.Create.({again}");
}

// Exit with empty brackets is the same as a bare Exit: both have a null value, and neither is
// reported.
TEST_F(PascalLoaderStatementsTest, ExitReturnsTheValueInItsParentheses) {
  TUnit *unit = LoadBody("X1", "Exit;\nExit(A + 1);\nExit();");
  EXPECT_TRUE(FSink.Errors.empty());
  ASSERT_EQ(Statements(unit)->GetCount(), 3);
  EXPECT_EQ(Statement<TReturnStatement>(unit, 0)->GetValue(), nullptr);
  EXPECT_EQ(Shape(Statement<TReturnStatement>(unit, 1)->GetValue()), "(A #9 1)");
  EXPECT_EQ(Statement<TReturnStatement>(unit, 2)->GetValue(), nullptr);
}

TEST_F(PascalLoaderStatementsTest, RaiseReadsLiteralsOnTheBrowserSideOnly) {
  TUnit *browser = LoadBody("R1", "raise 'text';", FBrowser, "");
  EXPECT_TRUE(FSink.Errors.empty());
  EXPECT_EQ(Shape(Statement<TRaiseStatement>(browser, 0)->GetException()), "text");
  TUnit *server = LoadBody("R2", "raise 'text';", FServer, "");
  EXPECT_EQ(Messages(), std::vector<std::string>{R"(6,7: Expected ";" but found "text")"});
  // On the server side the raise ends before the literal. It is still in the tree, without an
  // exception, and the literal is what the message complains about.
  EXPECT_EQ(Statement<TRaiseStatement>(server, 0)->GetException(), nullptr);
}

TEST_F(PascalLoaderStatementsTest, LabelsAndLoopControl) {
  TUnit *unit = LoadBody("B1", "Again: A := 1;\nMissing: A := 2;\nBreak;\nwhile True do begin Continue end;",
                         nullptr, "label Again;\n");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"8,1: ':=' expected but ':' found", "9,1: Break outside of loop"}));
  auto *declared = Statement<TAssignment>(unit, 0);
  ASSERT_NE(declared->GetLabel(), nullptr);
  EXPECT_EQ(declared->GetLabel()->GetName(), "Again");
  // The label belongs to the statement it marks, so it is a child of the assignment and not an
  // entry of the list.
  EXPECT_EQ(declared->GetLabel()->GetParent(), declared);
  EXPECT_EQ(Statement<TAssignment>(unit, 1)->GetLabel()->GetName(), "Missing") << "the assignment is still built";
  EXPECT_NE(Statement<TBreakStatement>(unit, 2), nullptr);
}

TEST_F(PascalLoaderStatementsTest, AsmBlocksAreSkippedToEndAndSemicolon) {
  // The block ends at the word end followed by a semicolon, not at the first end. In "jmp @end"
  // the word is followed by another end, so the skipping goes on and stops at the "end;" after it.
  TUnit *unit = LoadBody("M1", "asm\n  mov eax, 1\n  jmp @end\nend;\nA := 1;", nullptr, "");
  EXPECT_TRUE(FSink.Errors.empty());
  ASSERT_EQ(Statements(unit)->GetCount(), 2);
  EXPECT_NE(Statement<TASMStatement>(unit, 0), nullptr);
  EXPECT_NE(Statement<TAssignment>(unit, 1), nullptr);

  FSink.Errors.clear();
  // Here end is followed by the end of the file and not by a semicolon, so it does not close the
  // block. The routine's own end is missing too, yet a single message is expected.
  LoadText("M2", "unit M2;\ninterface\nimplementation\nprocedure P;\nbegin\nasm nop end\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{R"(7,1: Expected "end" but end of file found)"});
}

// A routine's heading inside a statement list is taken as the sign that an end was forgotten. The
// open lists are closed there and the heading is left for the declarations, so Next becomes a
// function of its own.
TEST_F(PascalLoaderStatementsTest, MissingEndBeforeTheNextRoutine) {
  struct TCase {
    const char *Name;
    const char *Body;
  };
  const TCase cases[] = {
      {"One list", "A := 1;\n"},
      {"Nested lists miss theirs at one word", "while A do begin\nA := 1;\n"},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    FSink.Errors.clear();
    const std::string name = "E" + std::to_string(++number);
    TUnit *unit = LoadText(name, "unit " + name + ";\ninterface\nimplementation\nprocedure First;\nbegin\n" +
                                     test.Body + "procedure Next;\nbegin\nA := 2;\nend;\nend.\n");
    const int line = 6 + int(std::count(test.Body, test.Body + std::strlen(test.Body), '\n'));
    // The second case lacks two ends, the loop's and the routine's, but both are noticed at the
    // same word and reported once.
    EXPECT_EQ(Messages(), std::vector<std::string>{std::to_string(line) + R"(,1: Expected "end")"});
    TNamedEntityList *functions = unit->GetBlock()->GetFunctions();
    ASSERT_EQ(EntityListCount(functions), 2);
    auto *next = functions->Item<TFunctionHeader>(1);
    EXPECT_EQ(next->GetName(), "Next");
    // Next keeps its own single statement, which shows that reading has found its place again
    // after the error.
    EXPECT_EQ(next->GetBlock()->GetBody()->GetStatements()->GetCount(), 1);
  }
}

TEST_F(PascalLoaderStatementsTest, EndOfFileInsideNestedListsIsOneMessage) {
  LoadText("F1", "unit F1;\ninterface\nimplementation\nprocedure P;\nbegin\n  while A do\n  begin\n    repeat\n"
                 "      try\n        case A of 1: begin\n          A := 1;");
  EXPECT_EQ(Messages(), std::vector<std::string>{R"(12,1: Expected "end" but end of file found)"});
}

TEST_F(PascalLoaderStatementsTest, NestingBeyondTheLimitIsOneMessage) {
  // Taken from the loader's own limit, so the test stays beyond it when the limit is changed.
  const int depth = TPascalLoader::MaxNesting + 100;
  struct TCase {
    const char *Name;
    std::string Statement;
  };
  const TCase cases[] = {
      {"Parentheses", "A := " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";"},
      {"Statements", [&] {
         // Each "if A then " nests one statement deeper without needing a closing word, so this
         // case reaches the limit through statements, as the first does through expressions.
         std::string text;
         for (int i = 0; i < depth; ++i)
           text += "if A then ";
         return text + "A := 1;";
       }()},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    FSink.Errors.clear();
    const std::string name = "N" + std::to_string(++number);
    TUnit *unit = LoadBody(name, test.Statement + "\nB := 2;", nullptr, "");
    const std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find(msg::NestingTooDeep), std::string::npos);
    // Counts just the nesting message, as the text that is left over may bring others. It has to
    // come first and may not be repeated on the way back out of the levels.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string &text) { return text.find(msg::NestingTooDeep) != std::string::npos; }),
              1);
    EXPECT_EQ(unit->GetLoadState(), lsInterfaceRead | lsImplementationRead) << "the unit is read to its end";
  }
}

TEST_F(PascalLoaderStatementsTest, SetConstructorTakesItsMemberTypeFromTheFirstElement) {
  // The set's member type is looked up among the programme's known types, so the test first loads
  // a small System unit that declares Integer. The assertion after it makes sure that the server
  // has taken this unit as its system unit.
  TUnit *system = LoadText("System", "unit System;\ninterface\ntype\nInteger = primitive;\nTObject = class end;\n"
                                     "implementation\nend.\n");
  ASSERT_EQ(FServer->GetSystemUnit(), system);
  // The System types the programme keeps once its System unit is bound.
  FServer->SetIntegerType(system->GetBlock()->GetTypes()->FindByName("Integer"));
  TUnit *unit = LoadBody("Z1", "A := [1, 3..5];\nA := [];");
  EXPECT_TRUE(FSink.Errors.empty());
  // Takes the same way as ValueShape: the assigned value is one unnamed reference, and its
  // declaration is the set constructor.
  auto constructorOf = [&](int32_t index) {
    TReference *holder = Statement<TAssignment>(unit, index)->GetValue()->GetSingleReference();
    return EntityAs<TSetConstructor>(holder->GetDeclaration());
  };
  TSetConstructor *filled = constructorOf(0);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(EntityListCount(filled->GetElements()), 2);
  EXPECT_NE(filled->GetElements()->Item<TSetElement>(1)->GetHighValue(), nullptr);
  // The constructor has a set type of its own, whose member carries a reference to the element
  // type. It comes from the first element, 1, and has to lead to the very Integer entity that was
  // declared in System.
  TReference *member = filled->GetSetType<TListType>()->GetMember<TListMember>()->GetTypeReference();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->GetDeclaration(), system->GetBlock()->GetTypes()->FindByName("Integer"));
  // An empty set has no element to take a type from. Its set type and member still exist, and only
  // the reference is null, so code that reads it has to check for that.
  EXPECT_EQ(constructorOf(1)->GetSetType<TListType>()->GetMember<TListMember>()->GetTypeReference(), nullptr);
}

} // namespace bravel::compiler::loaders::test
