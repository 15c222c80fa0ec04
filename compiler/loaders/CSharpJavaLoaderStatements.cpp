// The C# and Java loader's statements: each C form mapped onto the Pascal
// statement kinds of the code model ("switch" a case statement, "for" a
// while loop after its initialisation, "throw" a raise, "catch" handlers,
// compound assignments and "++"/"--" plain assignments).
#include "compiler/loaders/CSharpJavaLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <limits>
#include <vector>

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

// Turns C-style statements into Pascal-shaped nodes by recursive descent: ParseStatement sorts a
// statement into structured or simple, and the specific parsers call it again for nested bodies.
// Nearly all choices are made by peeking at tokens ahead, with none consumed. A few places step
// the parser back and read tokens again, so the parser position is shared state that each method
// must leave just behind what it took. A null statement means nothing usable was read, and callers
// must cope with it.
struct TCompoundOperator {
  const char *Text;
  uint8_t Code;
};

constexpr TCompoundOperator CompoundOperators[] = {{"+", 9},   {"-", 10},  {"|", 11},  {"^", 12},  {"*", 13},
                                                   {"/", 14},  {"%", 17},  {"&", 18},  {"<<", 19}, {">>", 20}};

} // namespace

TStatement *TCSharpAndJavaLoader::ParseStatement(TCodeEntity *parent) {
  // The nesting depth is limited here, since every nested statement comes back through this
  // method. The level guard is made only after Enter succeeds, so a refused entry is not counted
  // down.
  if (!Enter()) {
    PassOverNested();
    return nullptr;
  }
  TNestingLevel level{this};
  if (IsStructuredStatementStart())
    return ParseStructuredStatement(parent);
  if (IsSimpleStatementStart())
    return ParseSimpleStatement(parent, true);
  // The token is skipped before it is reported, so a caller that tries again does not meet the
  // same token.
  SkipToken();
  const frontend::TToken *token = Parser().CurrentToken();
  ReportError(msg::UnexpectedTokenPrefix + (token ? token->Text : std::string()) + "\"", CurrentPosition());
  return nullptr;
}

TStatement *TCSharpAndJavaLoader::ParseStructuredStatement(TCodeEntity *parent) {
  if (IsNext("{"))
    return ParseCompoundStatement(parent);
  if (IsNext("return"))
    return ParseReturn(parent);
  if (IsNext("if"))
    return ParseIf(parent);
  if (IsCaseStart())
    return ParseSwitch(parent);
  if (IsNext("while"))
    return ParseWhileLoop(parent, {"(", ")"});
  if (IsNext("do"))
    return ParseDoWhile(parent);
  if (IsNext("for"))
    return ParseFor(parent);
  if (IsNext("try"))
    return ParseTry(parent);
  // The "with" form is what remains after all the tests above. A new structured start word needs
  // its own branch before this point, or it would be read as a "with".
  auto *statement = new TWith(parent, IsImplicitMode(), false);
  PlaceAtNext(statement);
  return ParseWithStatement(statement, {"(", ")"});
}

TCompoundStatement *TCSharpAndJavaLoader::ParseCompoundStatement(TCodeEntity *parent) {
  auto *compound = NewEntity<TCompoundStatement>(parent);
  Expect("{");
  ParseStatementList(compound, false);
  ExpectClosingBrace();
  SetEnd(compound);
  return compound;
}

// Tells an assignment from a call by peeking only. "a[i, j] = 3" passes the comma at depth 1 and
// finds "=" at depth 0, so it is an assignment; "Foo(x, y);" reaches ";" first and is a call.
bool TCSharpAndJavaLoader::IsAssignmentAhead() {
  int depth = 0;
  for (int at = 1;; ++at) {
    const TTokenKind kind = PeekKind(at);
    if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None)
      return false;
    if (kind == TTokenKind::ReservedWord) {
      // These reserved words can occur inside a target, as "as" does in "(Sender as
      // TButton).Caption". Any other reserved word means this is no assignment.
      if (!IsAhead(at, InheritedWord()) && !IsAhead(at, "null") && !IsAhead(at, "as"))
        return false;
      continue;
    }
    if (kind != TTokenKind::Symbol)
      continue;
    // A comma inside an argument list or an index list ("a[i, j] = ...")
    // does not end the target.
    if (IsAhead(at, "(") || IsAhead(at, "[")) {
      ++depth;
    } else if (IsAhead(at, ")") || IsAhead(at, "]")) {
      --depth;
    } else if (depth <= 0) {
      if (IsAhead(at, "=") || IsAhead(at, "++") || IsAhead(at, "--"))
        return true;
      // Tested before the stop list, because "^" and "%" alone end the search. "+" needs no such
      // test: it is not a stop, so in "x += 1" the scan simply goes on to the "=".
      if ((IsAhead(at, "^") || IsAhead(at, "%")) && IsAhead(at + 1, "="))
        return true;
      for (std::string_view stop : {";", "||", "&&", "^", "!", ",", "%"})
        if (IsAhead(at, stop))
          return false;
    }
  }
}

TStatement *TCSharpAndJavaLoader::ParseSimpleStatement(TCodeEntity *parent, bool withSemicolon) {
  TStatement *result = nullptr;
  if (IsNext("throw")) {
    auto *statement = NewEntity<TRaiseStatement>(parent);
    Expect("throw");
    // A bare "throw;" leaves the exception unset.
    if (PeekKind(1) == TTokenKind::Identifier)
      statement->SetException(ParseExpression(statement));
    SetEnd(statement);
    result = statement;
  } else if (TStatement *control = ParseLoopControl(parent)) {
    result = control;
  } else if (IsAssignmentAhead()) {
    auto *assignment = NewEntity<TAssignment>(parent);
    // Remembered before the target is read, so that targetCopy knows how far to step back.
    const int targetStart = Parser().Current();
    TReference *target = ParseAssignmentTarget(assignment);
    assignment->SetTarget(target);
    // The target's whole chain again, as the first operand of the value:
    // its tokens are read a second time.
    auto targetCopy = [this, targetStart](TExpression *value) {
      // With targetStart 10 and now 13, three steps back lead to the start of the target. The
      // second reading builds new nodes, so target and value do not share any.
      const int now = Parser().Current();
      for (int i = targetStart; i < now; ++i)
        Parser().StepBack();
      auto *operand = NewEntity<TExpression>(value);
      operand->GetTerms()->Add(ParseAssignmentTarget(operand));
      SetEnd(operand);
      // Brings the parser back to exactly where it was, even if the second reading stopped
      // earlier. Operator tokens already consumed are passed over again here.
      while (Parser().Current() < now && !AtEndOfSource())
        SkipToken();
      return operand;
    };
    uint8_t code = 0;
    bool compound = false;
    // "i++" becomes "i = i + 1" and "i--" becomes "i = i - 1"; both are plain assignments with no
    // value of their own.
    if (IsNext("++") || IsNext("--")) {
      SkipToken();
      auto *value = NewEntity<TExpression>(assignment);
      value->GetTerms()->Add(targetCopy(value));
      auto *op = NewEntity<TOperator>(value);
      // targetCopy stepped back over the operator too and then skipped forward past it, so the
      // current token is "++" or "--" again. The 10 is the code that "-" has in CompoundOperators.
      op->SetOperatorKind(rtl::SameText(Parser().CurrentToken()->Text, "++") ? TOperator::Plus : uint8_t(10));
      op->SetLocation(CurrentPosition());
      value->GetTerms()->Add(op);
      TExpression *one = NumberExpression(value, "1");
      // The "1" is not in the source, so it takes the operator's location.
      one->SetLocation(CurrentPosition());
      value->GetTerms()->Add(one);
      value->SetRange(target->GetStartPosition(), CurrentPosition().PackedEnd());
      assignment->SetValue(value);
    } else {
      // A compound operator arrives as two tokens, the sign and then "=", so both are checked.
      for (const TCompoundOperator &entry : CompoundOperators)
        if (IsNext(entry.Text) && IsAhead(2, "=")) {
          code = entry.Code;
          compound = true;
        }
      if (compound) {
        SkipToken();
        // Read between the two skips, so the location is that of the sign and not of the "=".
        const TSourcePosition opAt = CurrentPosition();
        SkipToken();
        auto *value = NewEntity<TExpression>(assignment);
        value->GetTerms()->Add(targetCopy(value));
        auto *op = NewEntity<TOperator>(value);
        op->SetOperatorKind(code);
        op->SetLocation(opAt);
        value->GetTerms()->Add(op);
        // The right side goes in as one nested expression. "x *= a + b" therefore means x * (a +
        // b), not (x * a) + b.
        value->GetTerms()->Add(ParseExpression(value));
        value->SetRange(target->GetStartPosition(), CurrentPosition().PackedEnd());
        assignment->SetValue(value);
      } else {
        Expect("=");
        assignment->SetValue(ParseExpression(assignment));
      }
    }
    SetEnd(assignment);
    result = assignment;
  } else {
    auto *call = NewEntity<TFunctionCall>(parent);
    // If no value can start here, the call stays without an expression and no token is consumed;
    // the check for ";" below then deals with what is there.
    if (IsFactorStart())
      call->SetExpression(ParseExpression(call));
    SetEnd(call);
    result = call;
  }
  // ParseFor passes false, because there "," or ")" can end the statement and ParseFor reads the
  // separator itself.
  if (withSemicolon)
    Expect(";");
  return result;
}

// Whether the bracket at offset closes before a "." or "[": the bracketed
// value is the first part of a designator.
bool TCSharpAndJavaLoader::IsBracketedDesignatorAhead(int offset) {
  const int close = GroupCloseAhead(offset, {"([", ")]", ";", true, std::numeric_limits<int>::max()});
  // Zero means that no matching bracket was found. Otherwise the token just behind the closing one
  // decides.
  return close != 0 && (IsAhead(close + 1, ".") || IsAhead(close + 1, "["));
}

TReference *TCSharpAndJavaLoader::ParseAssignmentTarget(TCodeEntity *parent) {
  // A leading "*" moves the bracket from offset 1 to offset 2.
  const int open = IsNext("*") ? 2 : 1;
  if (IsAhead(open, "(") && IsBracketedDesignatorAhead(open)) {
    // "(Sender as TButton).Caption = ...", "*((Cursor)).Next = ...": the
    // target is read as a value, and it must come out as one designator.
    return TargetOfValue(parent, ParseOperand(parent));
  }
  bool dereference = false;
  // The "*" is taken here only in front of a bracket. Before anything else it is left for
  // ParseDesignator.
  if (IsNext("*") && IsAhead(2, "(")) {
    SkipToken();
    dereference = true;
  }
  if (!IsNext("("))
    return ParseDesignator(parent);
  SkipToken();
  // The bracket becomes a reference of its own, named "(", with its contents as arguments. Later
  // parts are chained behind it.
  TReference *first = NewReference(parent, "(");
  first->SetTokenKind(TReference::TokenSymbol);
  ParseArgumentList(first, first->EnsureArguments());
  Expect(")");
  TReference *last = first;
  // A name or a second bracket straight after ")" continues the chain, as "p" does in "(PFoo)p".
  if (PeekKind(1) == TTokenKind::Identifier)
    last = NewReference(parent, MappedName(ExpectIdentifier()), last);
  else if (IsNext("("))
    last = ParseArgumentPart(parent, last);
  // The prefix "*" becomes a Pascal "^" behind the part it applies to. "*(PFoo)p" gives the chain
  // "(", "p", "^", and selectors come after that.
  if (dereference)
    last = NewReference(parent, "^", last);
  ParseSelectors(parent, last);
  // The head of the chain is returned, while the selectors were added to its tail.
  return first;
}

TStatement *TCSharpAndJavaLoader::ParseReturn(TCodeEntity *parent) {
  TReturnStatement *statement = ParseReturnHead(parent);
  Expect(";");
  SetEnd(statement);
  return statement;
}

void TCSharpAndJavaLoader::ParseIfHead(TIf *arm) {
  Expect("if");
  Expect("(");
  arm->SetCondition(ParseExpression(arm));
  Expect(")");
}

// Collects statements until a "break" at this level; one inside a nested loop is consumed with
// that loop. The closing "break" is required and is not stored, since a Pascal case branch ends by
// itself.
void TCSharpAndJavaLoader::ParseBranchStatements(TCompoundStatement *compound) {
  while (!IsNext("break") && !AtEndOfSource()) {
    TStatement *statement = ParseStatement(compound);
    // Without this stop, a statement that could not be read would be tried again and again.
    if (!statement)
      break;
    compound->GetStatements()->Add(statement);
  }
  Expect("break");
  Expect(";");
  SetEnd(compound);
}

TStatement *TCSharpAndJavaLoader::ParseSwitch(TCodeEntity *parent) {
  auto *statement = NewEntity<TCase>(parent);
  Expect("switch");
  Expect("(");
  statement->SetExpression(ParseExpression(statement));
  Expect(")");
  Expect("{");
  // The first round runs without a test, so a switch must hold at least one "case" and a missing
  // one is noticed by Expect.
  bool first = true;
  while (first || IsCaseBranchStart()) {
    first = false;
    auto *selector = NewEntity<TCaseSelector>(statement);
    Expect("case");
    // The ".." lets a label be a range, as in "case 1..5:".
    ParseCaseLabels(selector, "..");
    Expect(":");
    auto *body = NewEntity<TCompoundStatement>(selector);
    selector->SetStatement(body);
    ParseBranchStatements(body);
    SetEnd(selector);
    statement->GetSelectors()->Add(selector);
    if (AtEndOfSource())
      break;
  }
  // "default" is looked for only after the last case, so it has to be the final branch.
  if (IsNext("default")) {
    Expect("default");
    Expect(":");
    auto *otherwise = NewEntity<TCompoundStatement>(statement);
    statement->SetElseStatement(otherwise);
    ParseBranchStatements(otherwise);
  }
  ExpectClosingBrace();
  SetEnd(statement);
  return statement;
}

TStatement *TCSharpAndJavaLoader::ParseDoWhile(TCodeEntity *parent) {
  auto *statement = NewEntity<TDoWhile>(parent);
  Expect("do");
  statement->SetStatement(ParseStatement(statement));
  Expect("while");
  Expect("(");
  statement->SetCondition(ParseExpression(statement));
  Expect(")");
  Expect(";");
  SetEnd(statement);
  return statement;
}

// "for (i = 0; i < 3; i++) F();" becomes a compound holding "i = 0" and then a while loop with the
// condition "i < 3", the body "F()" and "i++" stored apart as the loop's increment. The compound
// is returned, not the loop.
TStatement *TCSharpAndJavaLoader::ParseFor(TCodeEntity *parent) {
  Expect("for");
  Expect("(");
  auto *compound = NewEntity<TCompoundStatement>(parent);
  if (!Accept(";")) {
    while (!AtEndOfSource()) {
      frontend::TToken *before = Parser().NextTokenOrCurrent();
      compound->GetStatements()->Add(ParseSimpleStatement(compound, false));
      // Several initial statements may be separated by commas. The token comparison ends the loop
      // when a round consumed nothing.
      if (ExpectOneOf({",", ";"}) != "," || Parser().NextTokenOrCurrent() == before)
        break;
    }
  }
  auto *loop = NewEntity<TWhile>(compound);
  // An empty condition means an endless loop in C. The while node gets the name "True", so it
  // still has a condition.
  if (IsNext(";")) {
    auto *condition = NewEntity<TExpression>(loop);
    condition->GetTerms()->Add(NewNameReference(condition, "True"));
    SetEnd(condition);
    loop->SetCondition(condition);
  } else {
    loop->SetCondition(ParseExpression(loop));
  }
  Expect(";");
  // Without an increment part the loop's increment is never set, so readers of the node have to
  // allow for that.
  if (!Accept(")")) {
    auto *increment = NewEntity<TCompoundStatement>(loop);
    loop->SetIncrement(increment);
    while (!AtEndOfSource()) {
      frontend::TToken *before = Parser().NextTokenOrCurrent();
      increment->GetStatements()->Add(ParseSimpleStatement(increment, false));
      if (ExpectOneOf({",", ")"}) != "," || Parser().NextTokenOrCurrent() == before)
        break;
    }
    SetEnd(increment);
  }
  auto *body = NewEntity<TCompoundStatement>(loop);
  loop->SetStatement(body);
  // "for (...);" has no statement; the body is then an empty compound, not null.
  if (!Accept(";"))
    if (TStatement *statement = ParseStatement(body))
      body->GetStatements()->Add(statement);
  SetEnd(body);
  SetEnd(loop);
  compound->GetStatements()->Add(loop);
  SetEnd(compound);
  return compound;
}

// Reads either one "finally" block or a list of typed handlers with an optional plain "catch" at
// the end. Both results go into the same field, and SetIsFinally tells them apart.
TStatement *TCSharpAndJavaLoader::ParseTry(TCodeEntity *parent) {
  auto *statement = NewEntity<TTryStatement>(parent);
  Expect("try");
  statement->SetBody(ParseCompoundStatement(statement));
  const std::string word = ExpectOneOf({"finally", "catch"});
  if (rtl::SameText(word, "finally")) {
    statement->SetIsFinally(1);
    statement->SetFinallyStatement(ParseCompoundStatement(statement));
  } else {
    // ExpectOneOf has consumed the word. Its token is examined to be sure it is the real keyword
    // and not an escaped name, then given back for the handler loop to read.
    const frontend::TToken *token = Parser().CurrentToken();
    const bool keyword = token && !token->IsEscaped() && token->Kind == TTokenKind::ReservedWord;
    Parser().StepBack();
    if (!keyword || !IsNext("catch"))
      ReportError(msg::TryWithoutHandler, statement->GetSourcePosition());
    auto *handlers = NewEntity<TCompoundStatement>(statement);
    statement->SetFinallyStatement(handlers);
    // Only "catch" with a bracket is a typed handler. A plain "catch" ends the loop and is dealt
    // with below.
    while (IsReservedAhead(1, "catch") && IsAhead(2, "(")) {
      auto *handler = NewEntity<TOnException>(handlers);
      Expect("catch");
      Expect("(");
      auto *variable = NewEntity<TVariable>(handler);
      variable->SetTypeReference(ParseTypeReference(variable));
      // "catch (EAbort)": a handler of the class without a variable.
      if (!IsNext(")"))
        variable->SetName(ExpectIdentifier());
      SetEnd(variable);
      handler->SetExceptionVariable(variable);
      Expect(")");
      TStatement *body = ParseStatement(handler);
      // An empty block handles the exception with no statement, as Pascal's
      // "on E do ;".
      if (auto *block = EntityAs<TCompoundStatement>(body); block && EntityListCount(block->GetStatements()) == 0) {
        block->Release();
        body = nullptr;
      }
      handler->SetHandler(body);
      SetEnd(handler);
      handlers->GetStatements()->Add(handler);
    }
    if (IsReservedAhead(1, "catch")) {
      Expect("catch");
      // After typed handlers, the plain "catch" block is added as the last entry of the list,
      // behind every handler. With none, the empty list is released first and the block takes its
      // place.
      if (EntityListCount(handlers->GetStatements()) == 0) {
        // Without typed handlers the block is the handling part itself.
        handlers->Release();
        handlers = ParseCompoundStatement(statement);
        statement->SetFinallyStatement(handlers);
      } else {
        handlers->GetStatements()->Add(ParseCompoundStatement(handlers));
      }
    }
    // The token given back must not be read twice when nothing took it.
    if (!keyword && IsNext(word))
      SkipToken();
    SetEnd(handlers);
  }
  SetEnd(statement);
  return statement;
}

} // namespace bravel::compiler::loaders
