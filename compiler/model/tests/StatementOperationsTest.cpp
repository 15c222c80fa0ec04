// Statements: the parts their constructors make, their locations, and the
// assignment and case queries.
#include "ProgrammeFixture.h"

#include <gtest/gtest.h>

namespace bravel::compiler::model::test {
namespace {

using StatementQueries = ProgrammeFixture;

TEST_F(StatementQueries, ConstructorsMakeTheirParts) {
  // A new try is not a finally, yet it already has a compound statement in that place, with a
  // statement list that exists and is empty.
  auto *attempt = new TTryStatement(FMain->GetBlock());
  EXPECT_FALSE(attempt->IsFinally());
  TCompoundStatement *handlers = attempt->GetFinallyStatement();
  ASSERT_NE(handlers, nullptr);
  EXPECT_EQ(EntityListCount(handlers->GetStatements()), 0);
  // Set from outside, to check that releasing the try also releases a part its constructor did not
  // make.
  attempt->SetBody(new TCompoundStatement(attempt));
  // The indexes are copied while the entities still exist; after the release the pointers can no
  // longer be followed to ask for them.
  const int32_t parts[] = {handlers->GetIndex(), attempt->GetBody()->GetIndex(),
                           handlers->GetStatements()->GetIndex()};
  // Releasing the try has to free the whole tree: the handlers, their statement list and the body.
  ReleaseEntity(attempt);
  for (int32_t index : parts)
    EXPECT_TRUE(CurrentSemanticMapContext()->IsFree(index)) << index;

  auto *handler = new TOnException(FMain->GetBlock());
  // The constructor makes this variable and becomes its parent, so code that handles an exception
  // block can count on finding one.
  auto *variable = EntityAs<TVariable>(handler->GetExceptionVariable());
  ASSERT_NE(variable, nullptr) << "also when the source names no variable";
  EXPECT_TRUE(SameEntity(variable->GetParent(), handler));

  EXPECT_TRUE((new TFor(FMain->GetBlock()))->IsAscending());
  // These lists exist from construction on, so selectors can be added straight to GetSelectors(),
  // as RangeLabels does.
  EXPECT_NE((new TWith(FMain->GetBlock()))->GetExpressions(), nullptr);
  EXPECT_NE((new TCase(FMain->GetBlock()))->GetSelectors(), nullptr);
  EXPECT_FALSE((new TCompoundStatement(FMain->GetBlock()))->IsSuppressed());
}

TEST_F(StatementQueries, AnAssignmentIsWhereItsTargetIs) {
  auto *assignment = new TAssignment(FMain->GetBlock());
  // The first two numbers are the line and the start column, as the checks below show with 7 and
  // 4.
  assignment->SetLocation({1, 1, 1, 1, 0});
  EXPECT_EQ(assignment->GetSourcePosition().Line, 1) << "its own without target";
  TReference *target = Name(assignment, "x");
  target->SetLocation({7, 4, 5, 70, 0});
  assignment->SetTarget(target);
  EXPECT_EQ(assignment->GetSourcePosition().Line, 7);
  EXPECT_EQ(assignment->GetSourcePosition().StartColumn, 4);

  auto *call = new TFunctionCall(FMain->GetBlock());
  call->SetExpression(Terms(call, [&](TCodeEntity *p) {
    TReference *name = Name(p, "Run");
    name->SetLocation({9, 2, 5, 90, 0});
    return name;
  }));
  EXPECT_EQ(call->GetSourcePosition().Line, 9);
}

// OnClick := Handler: a method pointer assigned to an event property, as
// the generators tell it from a plain procedural value.
TEST_F(StatementQueries, EventAssignmentsAndCallTargets) {
  auto *form = new TClassDeclaration(FMain->GetBlock());
  form->SetName("TForm1");
  FMain->GetBlock()->GetTypes()->Add(form);
  // The class is the parent of this header, which makes ButtonClick a member of TForm1.
  auto *handler = new TFunctionHeader(form);
  handler->SetName("ButtonClick");
  // This header sits in the main block and is tied to the class only by its owner reference. The
  // assignments are built in its body, so the query has to get from that body to TForm1 to know
  // which members count.
  auto *method = new TFunctionHeader(FMain->GetBlock());
  method->SetName("TForm1_Load");
  method->SetOwnerReferenceField(Name(method, "TForm1", TReference::TokenIdentifier, form));
  TFunctionBody *body = method->CreateBody();
  auto *methodType = new TFunctionType(FMain->GetBlock());
  // The one difference between the two function types. It is why assigning nil to OnClick is an
  // event assignment and assigning nil to Callback is not.
  methodType->SetOfObject(true);
  auto *plainType = new TFunctionType(FMain->GetBlock());
  auto variableOf = [&](const char *name, TFunctionType *type) {
    auto *variable = new TVariable(FMain->GetBlock());
    variable->SetName(name);
    auto *reference = new TReference(variable);
    reference->SetName("T");
    // The type is found through the bound declaration; the name "T" is just a label.
    reference->SetDeclaration(type);
    variable->SetTypeReference(reference);
    return variable;
  };
  TVariable *onClick = variableOf("OnClick", methodType);
  TVariable *callback = variableOf("Callback", plainType);
  TVariable *other = Variable(FMain, "Other", "Integer");

  // The pairs are the parts of a single term, linked through next and previous. The terms argument
  // repeats that whole chain, so {"nil"} with 2 gives an expression of two nil terms.
  auto assignment = [&](TVariable *target, std::vector<std::pair<const char *, TCodeEntity *>> value, int terms = 1) {
    auto *statement = new TAssignment(body->GetBlock());
    statement->SetTarget(Name(statement, target->GetName(), TReference::TokenIdentifier, target));
    auto *expression = new TExpression(statement);
    for (int term = 0; term < terms; ++term) {
      // Starts afresh for each term, so a new term is never linked to the end of the one before.
      TReference *previous = nullptr;
      for (auto [name, declaration] : value) {
        TReference *part = Name(expression, name, TReference::TokenIdentifier, declaration);
        if (previous) {
          previous->SetNext(part);
          part->SetPrevious(previous);
        } else {
          // Only the first part of a chain enters the term list; the others are reached through
          // its next links.
          expression->GetTerms()->Add(part);
        }
        previous = part;
      }
    }
    statement->SetValue(expression);
    return statement;
  };
  EXPECT_TRUE(assignment(onClick, {{"ButtonClick", handler}})->IsEventAssignment()) << "a member of its own class";
  // Self has no declaration here and is accepted as a qualifier; the member after it decides.
  EXPECT_TRUE(assignment(onClick, {{"Self", nullptr}, {"ButtonClick", handler}})->IsEventAssignment());
  EXPECT_TRUE(assignment(onClick, {{"nil", nullptr}})->IsEventAssignment());
  EXPECT_FALSE(assignment(onClick, {{"Other", other}})->IsEventAssignment()) << "not a member of the class";
  EXPECT_FALSE(assignment(onClick, {{"nil", nullptr}}, 2)->IsEventAssignment()) << "two terms";
  EXPECT_FALSE(assignment(callback, {{"nil", nullptr}})->IsEventAssignment()) << "not of object";

  // Run( ... ) := x: the last part is the call's argument part.
  auto *call = new TAssignment(FMain->GetBlock());
  TReference *run = Name(call, "Run", TReference::TokenIdentifier, handler);
  TReference *arguments = Name(call, "(", TReference::TokenSymbol);
  run->SetNext(arguments);
  arguments->SetPrevious(run);
  // The target is the head of the chain. The argument part is reached from it through the next
  // link.
  call->SetTarget(run);
  EXPECT_TRUE(call->TargetIsCall());
  auto *plain = new TAssignment(FMain->GetBlock());
  plain->SetTarget(Name(plain, "Other", TReference::TokenIdentifier, other));
  EXPECT_FALSE(plain->TargetIsCall());
}

TEST_F(StatementQueries, AssignmentQueries) {
  // Text[2] := 'x' on a string; Count := 1 on an untyped constant; P := 1 on
  // a parameter; Items[1] := x where the index part is bound to a default
  // property.
  TVariable *text = Variable(FMain, "Text", "String");
  TVariable *number = Variable(FMain, "Number", "Integer");
  // No type reference is set, which is what makes this constant untyped for the query below.
  auto *count = new TConstant(FMain->GetBlock());
  count->SetName("Count");
  auto *header = new TFunctionHeader(FMain->GetBlock());
  auto *parameter = new TFunctionParameter(header);
  parameter->SetName("P");
  auto *items = new TProperty(FMain->GetBlock());
  items->SetName("Items");
  auto *setter = new TFunctionHeader(FMain->GetBlock());
  setter->SetName("SetItems");

  // Builds an assignment whose target is the chain of the given parts. No value is set, so the
  // queries below are answered from the target alone.
  auto assign = [&](std::initializer_list<std::pair<const char *, TCodeEntity *>> parts) {
    auto *assignment = new TAssignment(FMain->GetBlock());
    TReference *previous = nullptr;
    for (auto [name, declaration] : parts) {
      // A name that starts with a bracket becomes a symbol, the others identifiers. {"Text", "["}
      // therefore stands for an indexed target.
      TReference *part = Name(assignment, name, name[0] == '[' ? TReference::TokenSymbol : TReference::TokenIdentifier,
                              declaration);
      if (previous) {
        previous->SetNext(part);
        part->SetPrevious(previous);
      } else {
        assignment->SetTarget(part);
      }
      previous = part;
    }
    return assignment;
  };
  EXPECT_TRUE(assign({{"Text", text}, {"[", nullptr}})->AssignsStringCharacter());
  // The same shape on an Integer variable fails, so the bracket alone is not enough: the type of
  // the indexed variable counts.
  EXPECT_FALSE(assign({{"Number", number}, {"[", nullptr}})->AssignsStringCharacter());
  EXPECT_TRUE(assign({{"Count", count}})->AssignsUntypedConstant());
  // Receives the parameter that was found. After the failing query further down its value is not
  // checked.
  TFunctionParameter *assigned = nullptr;
  EXPECT_TRUE(assign({{"P", parameter}})->AssignsParameter(assigned));
  EXPECT_EQ(assigned, parameter);
  EXPECT_FALSE(assign({{"Text", text}})->AssignsParameter(assigned));

  TProperty *property = nullptr;
  // List is bound to nothing, so the property can only come from the declaration on the index
  // part.
  EXPECT_TRUE(assign({{"List", nullptr}, {"[", items}})->AssignsProperty(property));
  EXPECT_EQ(property, items) << "the default property of the indexed class";
  // Cleared so that the next comparison cannot pass on the result of the previous query.
  property = nullptr;
  EXPECT_TRUE(assign({{"Items", items}, {"[", nullptr}})->AssignsProperty(property));
  EXPECT_EQ(property, items) << "the part before the index";
  // Must run before the writer is set below, since both checks use the same property.
  EXPECT_FALSE(assign({{"Items", items}})->AssignsPropertyWithSetter(property));
  items->SetWriter(Name(items, "SetItems", TReference::TokenIdentifier, setter));
  EXPECT_TRUE(assign({{"Items", items}})->AssignsPropertyWithSetter(property));
  EXPECT_FALSE(assign({{"Number", number}})->AssignsProperty(property));
}

TEST_F(StatementQueries, RangeLabels) {
  auto *selection = new TCase(FMain->GetBlock());
  auto *selector = new TCaseSelector(selection);
  // The selector goes into the list made by the constructor of the case; its own label list is
  // filled the same way below.
  selection->GetSelectors()->Add(selector);
  for (const char *value : {"1", "2", "3"}) {
    auto *label = new TCaseLabel(selector);
    // Only the low value is set. Labels 1, 2 and 3 follow one another, yet they do not count as a
    // range.
    label->SetLowValue(Terms(label, [&](TCodeEntity *p) { return Name(p, value, TReference::TokenNumber); }));
    selector->GetLabels()->Add(label);
  }
  EXPECT_FALSE(selection->HasRangeLabels());
  auto *range = new TCaseLabel(selector);
  range->SetLowValue(Terms(range, [&](TCodeEntity *p) { return Name(p, "4", TReference::TokenNumber); }));
  // The high value turns the label into 4..6. One such label among the four of this selector is
  // enough for the whole case to report ranges.
  range->SetHighValue(Terms(range, [&](TCodeEntity *p) { return Name(p, "6", TReference::TokenNumber); }));
  selector->GetLabels()->Add(range);
  EXPECT_TRUE(selection->HasRangeLabels());
}

} // namespace
} // namespace bravel::compiler::model::test
