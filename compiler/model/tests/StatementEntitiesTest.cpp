// Statements: records with their base levels first, traversal order, and
// the map file.
#include "compiler/model/StatementEntities.h"

#include "EntityRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Statements = MapFixture;
using StatementFile = MapFileFixture;

// A statement standing for a branch in the dumps: a call of name.
TFunctionCall *Call(TCodeEntity *parent, const char *name) {
  auto *call = new TFunctionCall(parent);
  // The expression is a child of the call, so Call(s, "a") shows up in a dump as "a FunctionCall"
  // once the expression nodes are left out.
  call->SetExpression(Expr(call, name));
  return call;
}

TCompoundStatement *Block(TCodeEntity *parent, const char *name) {
  auto *block = new TCompoundStatement(parent);
  auto *statements = new TCodeEntityList();
  // The inner call has the block as its parent, not the list. In a dump Block(s, "body") reads
  // "body FunctionCall CompoundStatement", without an entry for the list.
  statements->Add(Call(block, name));
  block->SetStatements(statements);
  return block;
}

TEST_F(Statements, RecordsCarryTheBaseLevelsFirstUnpadded) {
  // Each case builds its statement and the expected bytes in one function, because the indexes in
  // the record are known only once the entities exist. A statement record is a leading kind byte,
  // the code level, the label index and the suppressed byte. Control statements add the index of
  // their statement next, and the fields of the concrete class come last.
  const std::vector<TRecordCase> cases = {
      {"if: label, suppressed, then-branch, condition, else",
       [](TCodeEntity *parent, std::string &expected) {
         auto *s = new TIf(parent);
         auto *label = Ref(s, "L1");
         s->SetLabel(label);
         // A value other than 0 or 1 shows that the byte is written as it stands and not reduced
         // to a flag.
         s->SetSuppressed(7);
         s->SetStatement(Call(s, "a"));
         s->SetCondition(Expr(s, "c"));
         s->SetElseStatement(Call(s, "b"));
         // The then-branch comes before the condition because it belongs to the control level,
         // which is written before the fields of the if itself.
         expected = "\x1D" + CodeLevel(parent) + Index(label) + "\x07" + Index(s->GetStatement()) +
                    Index(s->GetCondition()) + Index(s->GetElseStatement());
         return s;
       }},
      {"for: the ascending byte right before the control variable",
       [](TCodeEntity *parent, std::string &expected) {
         auto *s = new TFor(parent);
         s->SetAscending(1);
         s->SetVariable(Ref(s, "i"));
         s->SetStart(Expr(s, "lo"));
         s->SetFinish(Expr(s, "hi"));
         // Label, suppressed byte and body are unset here, hence Le32(0), a zero byte and Le32(0)
         // ahead of the ascending byte. The zero byte is built with std::string(1, '\0') because a
         // "\0" literal would be taken as an empty C string and the byte would be lost.
         expected = "\x1C" + CodeLevel(parent) + Le32(0) + std::string(1, '\0') + Le32(0) + "\x01" +
                    Index(s->GetVariable()) + Index(s->GetStart()) + Index(s->GetFinish());
         return s;
       }},
      {"try: the finally byte between two indexes",
       [](TCodeEntity *parent, std::string &expected) {
         auto *s = new TTryStatement(parent);
         s->SetBody(Block(s, "body"));
         s->SetIsFinally(1);
         s->SetFinallyStatement(Block(s, "cleanup"));
         // A try has no control level: the body index follows the suppressed byte directly. The
         // last index is that of the block set above as the finally statement.
         expected = "\x22" + CodeLevel(parent) + Le32(0) + std::string(1, '\0') + Index(s->GetBody()) + "\x01" +
                    Index(s->GetFinallyStatement());
         return s;
       }},
      {"case label of a single value writes the upper value 0",
       [](TCodeEntity *parent, std::string &expected) {
         auto *s = new TCaseLabel(parent);
         s->SetLowValue(Expr(s, "v"));
         // A case label has neither a label index nor a suppressed byte, so its low value follows
         // the code level at once.
         expected = "\x1E" + CodeLevel(parent) + Index(s->GetLowValue()) + Le32(0);
         return s;
       }},
      {"break: the statement level only",
       [](TCodeEntity *parent, std::string &expected) {
         // The expected bytes hold no index of a child, so they can be set before the statement is
         // made.
         expected = "\x11" + CodeLevel(parent) + Le32(0) + std::string(1, '\0');
         return new TBreakStatement(parent);
       }},
      {"continue: the statement level only",
       [](TCodeEntity *parent, std::string &expected) {
         expected = "\x12" + CodeLevel(parent) + Le32(0) + std::string(1, '\0');
         return new TContinueStatement(parent);
       }},
      {"goto: the statement level only",
       [](TCodeEntity *parent, std::string &expected) {
         expected = "\x10" + CodeLevel(parent) + Le32(0) + std::string(1, '\0');
         return new TGotoStatement(parent);
       }},
      {"asm: the control level only",
       [](TCodeEntity *parent, std::string &expected) {
         // One more Le32(0) than break, goto and continue have: the unset statement of the control
         // level.
         expected = "\x23" + CodeLevel(parent) + Le32(0) + std::string(1, '\0') + Le32(0);
         return new TASMStatement(parent);
       }},
      {"while: condition, then increment",
       [](TCodeEntity *parent, std::string &expected) {
         auto *s = new TWhile(parent);
         s->SetCondition(Expr(s, "c"));
         s->SetIncrement(Block(s, "next"));
         // The third zero group is the loop body, which this case leaves unset. The condition and
         // the increment are the fields of the while itself.
         expected = "\x18" + CodeLevel(parent) + Le32(0) + std::string(1, '\0') + Le32(0) +
                    Index(s->GetCondition()) + Index(s->GetIncrement());
         return s;
       }},
  };
  // All cases share this parent, since the code level of each expected record is computed from it.
  auto *parent = new TCompoundStatement(nullptr);
  ExpectRecords(cases, parent);
}

TEST_F(Statements, TraversalsVisitBaseChildrenFirstAndTheStatementLast) {
  struct Case {
    const char *What;
    // Runs only when the loop below reaches the case. The functions return pointers to different
    // statement classes, which std::function converts to TCodeEntity.
    std::function<TCodeEntity *()> Make;
    const char *Dump; // expressions left out
  };
  const std::vector<Case> cases = {
      {"if: label, then-branch before the condition, else",
       [] {
         auto *s = new TIf(nullptr);
         s->SetLabel(Ref(s, "L1"));
         // The branch is dumped as "a FunctionCall" ahead of "c", although the condition comes
         // first in the source text.
         s->SetStatement(Call(s, "a"));
         s->SetCondition(Expr(s, "c"));
         s->SetElseStatement(Call(s, "b"));
         return s;
       },
       "L1 a FunctionCall c b FunctionCall If"},
      {"for: body, variable, start, finish",
       [] {
         auto *s = new TFor(nullptr);
         // The body belongs to the base level, so it is visited before the control variable and
         // the bounds.
         s->SetStatement(Call(s, "body"));
         s->SetVariable(Ref(s, "i"));
         s->SetStart(Expr(s, "lo"));
         s->SetFinish(Expr(s, "hi"));
         return s;
       },
       "body FunctionCall i lo hi For"},
      {"while: body, condition, increment",
       [] {
         auto *s = new TWhile(nullptr);
         s->SetStatement(Call(s, "body"));
         s->SetCondition(Expr(s, "c"));
         s->SetIncrement(Block(s, "step"));
         return s;
       },
       "body FunctionCall c step FunctionCall CompoundStatement While"},
      {"repeat: body, then the until condition",
       [] {
         auto *s = new TRepeat(nullptr);
         s->SetStatement(Call(s, "body"));
         s->SetCondition(Expr(s, "done"));
         return s;
       },
       "body FunctionCall done Repeat"},
      {"case: branch statement of the base, selector, each selector's labels then statement, else",
       [] {
         auto *s = new TCase(nullptr);
         s->SetExpression(Expr(s, "sel"));
         // The parents follow the nesting, label in selector in case. Each level is dumped after
         // its children: "lo hi CaseLabel", then "branch FunctionCall", then "CaseSelector".
         auto *selector = new TCaseSelector(s);
         auto *label = new TCaseLabel(selector);
         label->SetLowValue(Expr(label, "lo"));
         label->SetHighValue(Expr(label, "hi"));
         auto *labels = new TCodeEntityList();
         labels->Add(label);
         selector->SetLabels(labels);
         selector->SetStatement(Call(selector, "branch"));
         auto *selectors = new TCodeEntityList();
         selectors->Add(selector);
         s->SetSelectors(selectors);
         // The else part is visited after all the selectors, just before the case itself.
         s->SetElseStatement(Block(s, "other"));
         return s;
       },
       "sel lo hi CaseLabel branch FunctionCall CaseSelector other FunctionCall CompoundStatement Case"},
      {"with: body before the object expressions",
       [] {
         auto *s = new TWith(nullptr);
         s->SetBody(Call(s, "body"));
         auto *objects = new TCodeEntityList();
         // The objects are visited in list order, so o1 has to be added before o2 to match the
         // dump.
         objects->Add(Expr(s, "o1"));
         objects->Add(Expr(s, "o2"));
         s->SetExpressions(objects);
         return s;
       },
       "body FunctionCall o1 o2 With"},
      {"try: body, then the finally part",
       [] {
         auto *s = new TTryStatement(nullptr);
         s->SetBody(Block(s, "body"));
         // IsFinally is not set here, and the part is visited all the same.
         s->SetFinallyStatement(Block(s, "cleanup"));
         return s;
       },
       "body FunctionCall CompoundStatement cleanup FunctionCall CompoundStatement TryStatement"},
      {"on: handler, then the exception variable",
       [] {
         auto *s = new TOnException(nullptr);
         s->SetHandler(Call(s, "handle"));
         auto *variable = new TLabelEntity(s); // any declaration stands in
         variable->SetName("E");
         s->SetExceptionVariable(variable);
         return s;
       },
       "handle FunctionCall E OnException"},
      {"assignment and raise",
       [] {
         auto *block = new TCompoundStatement(nullptr);
         auto *assignment = new TAssignment(block);
         assignment->SetTarget(Ref(assignment, "x"));
         assignment->SetValue(Expr(assignment, "y"));
         auto *raise = new TRaiseStatement(block);
         raise->SetExpression(Expr(raise, "err"));
         auto *statements = new TCodeEntityList();
         statements->Add(assignment);
         statements->Add(raise);
         // A return without a value adds nothing but its own name to the dump.
         statements->Add(new TReturnStatement(block));
         block->SetStatements(statements);
         return block;
       },
       "x y Assignment err RaiseStatement ReturnStatement CompoundStatement"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    // Leaving out TExpression drops only the expression nodes; the names inside them, such as c or
    // lo, stay in the dump.
    EXPECT_EQ(WalkDump(c.Make(), "TExpression"), c.Dump);
  }
}

TEST_F(StatementFile, StatementsSurviveTheMapFile) {
  auto *block = new TCompoundStatement(nullptr);
  auto *statements = new TCodeEntityList();
  // The if has no else and the loop below has neither a finish nor a body, so the round trip also
  // covers links that are unset.
  auto *branch = new TIf(block);
  branch->SetStatement(Call(branch, "a"));
  branch->SetCondition(Expr(branch, "c"));
  statements->Add(branch);
  auto *loop = new TFor(block);
  loop->SetAscending(1);
  loop->SetVariable(Ref(loop, "i"));
  loop->SetStart(Expr(loop, "lo"));
  statements->Add(loop);
  auto *handler = new TTryStatement(block);
  handler->SetBody(Block(handler, "body"));
  handler->SetFinallyStatement(Block(handler, "cleanup"));
  statements->Add(handler);
  statements->Add(new TBreakStatement(block));
  block->SetStatements(statements);
  // Taken before the round trip and without leaving anything out, so the expression nodes are
  // compared as well.
  const std::string before = WalkDump(block);
  // The index is what identifies the block after the round trip, so it must be read beforehand.
  const int32_t index = block->GetIndex();
  ExpectRoundTrip();
  // Fetches the block from its slot and not through the old pointer, so the comparison is with
  // what the map holds after the round trip.
  EXPECT_EQ(WalkDump(static_cast<TCodeEntity *>(SemanticMapSlotObject(FMap->Primary()->Slots()[index]))), before);
}

} // namespace
} // namespace bravel::compiler::model::test
