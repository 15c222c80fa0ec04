// The Pascal loader's statements, statement lists with their recovery,
// expressions with their precedence levels, and designators.
#include "compiler/loaders/PascalLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <string>
#include <vector>

namespace bravel::compiler::loaders {

using namespace model;

namespace {

// Operator codes of the Pascal words and symbols; 0xFF for none.
uint8_t OperatorCode(std::string_view text) {
  static constexpr struct {
    std::string_view Text;
    uint8_t Code;
  } Codes[] = {{"=", 0},    {">", 1},    {"<", 2},    {"<=", 3},   {">=", 4},  {"<>", 5},   {"in", 6},
               {"is", 7},   {"as", 8},   {"+", 9},    {"-", 10},   {"or", 11}, {"xor", 12}, {"*", 13},
               {"div", 15}, {"/", 16},   {"mod", 17}, {"and", 18}, {"shl", 19}, {"shr", 20}};
  // The comparison ignores case, so "DIV" and "div" both give 15. ParseLevel stores the result as
  // the kind of its operator, so a word that one of the level tests accepts needs an entry here;
  // without one the operator is kept as 0xFF.
  for (const auto &entry : Codes)
    if (rtl::SameText(text, entry.Text))
      return entry.Code;
  return 0xFF;
}

// Reserved words that a designator or an expression may hold: a scan for
// ":=" passes over them.
bool MayStandInDesignator(std::string_view word) {
  // A reserved word outside this list ends the scan with the answer "no assignment". In "Foo else
  // X := 1" the scan from Foo stops at "else", so Foo is read as a call and does not claim the
  // ":=" of the next branch.
  for (std::string_view allowed : {"inherited", "nil", "div", "or", "xor", "and", "mod", "as", "not"})
    if (rtl::SameText(word, allowed))
      return true;
  return false;
}

// Entities whose parent is moved once the entity that holds them exists.
void Adopt(TCodeEntity *child, TCodeEntity *parent) {
  if (child)
    child->SetParent(parent);
}

} // namespace

// The callers pair a true result with one LeaveNesting. After false they call PassOverNested and
// return without LeaveNesting. A new early return between the two calls would upset the depth for
// everything read afterwards.
bool TPascalLoader::EnterNesting() { return Enter(msg::NestingTooDeep); }

// Statements

TStatement *TPascalLoader::ParseStatement(TCodeEntity *parent) {
  // Null is also the result for an empty statement, so callers must accept it: ParseStatementList
  // drops it, the others hand it to a setter.
  if (!EnterNesting()) {
    PassOverNested();
    return nullptr;
  }
  // The label is read before its statement exists, so it is created under the surrounding parent
  // and moved further down.
  TReference *label = nullptr;
  if (IsLabelPrefix()) {
    const std::string name = ExpectIdentifier();
    // An undeclared label is reported but still kept, so the statement behind it is parsed and
    // labelled as usual.
    if (!IsLabelDeclared(parent, name))
      ReportError(msg::LabelNotDeclared, CurrentPosition());
    label = NewReference(parent, name);
    Expect(":");
  }
  TStatement *statement = nullptr;
  if (IsStructuredStatementStart())
    statement = ParseStructuredStatement(parent);
  else if (IsSimpleStatementStart())
    statement = ParseSimpleStatement(parent);
  // The label ends up owned by the statement it marks. Where none follows, as in "Done: end",
  // nothing can hold the label and it is released here.
  if (label) {
    if (statement) {
      label->SetParent(statement);
      statement->SetLabel(label);
    } else {
      ReleaseEntity(label);
    }
  }
  LeaveNesting();
  return statement;
}

bool TPascalLoader::IsLabelDeclared(TCodeEntity *parent, std::string_view name) {
  // The labels come from the nearest owning block, or from the unit's block when there is no such
  // owner. Blocks further out are not searched, and a missing block or label list counts as "not
  // declared".
  TBlock *block = parent ? parent->FindOwner<TBlock>() : nullptr;
  if (!block && Unit())
    block = Unit()->GetBlock();
  TNamedEntityList *labels = block ? block->GetLabels() : nullptr;
  return labels && labels->FindByName(name);
}

// ParseStatement calls this after IsStructuredStatementStart has said yes. The tests peek without
// reading, and the last return relies on that check: whatever matched no earlier test is parsed as
// a "with" statement.
TStatement *TPascalLoader::ParseStructuredStatement(TCodeEntity *parent) {
  if (IsNext("begin"))
    return ParseCompoundStatement(parent);
  if (IsIfStart())
    return ParseIf(parent);
  if (IsCaseStart())
    return ParseCase(parent);
  if (IsNext("repeat"))
    return ParseRepeat(parent);
  if (IsWhileStart())
    return ParseWhileLoop(parent, {"", "do"});
  if (IsForStart())
    return ParseFor(parent);
  if (IsTryStart())
    return ParseTry(parent);
  if (IsNext("asm"))
    return ParseAsm(parent);
  return ParseWithStatement(NewEntity<TWith>(parent), {"", "do"});
}

// The order of the tests matters. An assignment and a call can begin with the same designator, so
// the scan for ":=" has to come before the call, which is the fallback for whatever is left.
TStatement *TPascalLoader::ParseSimpleStatement(TCodeEntity *parent) {
  if (IsNext("raise"))
    return ParseRaise(parent);
  if (IsNext("exit")) {
    auto *statement = NewEntity<TReturnStatement>(parent);
    SkipToken();
    // "Exit(value)" returns the value, as the framework's own units write
    // it; the other dialects' return statements carry theirs the same way.
    if (Accept("(")) {
      // "Exit()" is accepted and leaves the value unset, just as a plain "Exit" does.
      if (!IsNext(")"))
        statement->SetValue(ParseExpression(statement));
      Expect(")");
    }
    SetEnd(statement);
    return statement;
  }
  if (TStatement *control = ParseLoopControl(parent))
    return control;
  if (IsAssignmentAhead())
    return ParseAssignment(parent, ":=");
  auto *call = NewEntity<TFunctionCall>(parent);
  // When neither test holds, the call is returned without an expression, so readers of the tree
  // must allow for that.
  if (IsDesignatorStart() || IsNext("(")) {
    auto *expression = NewEntity<TExpression>(call);
    // "inherited" without a method name calls the inherited method of the
    // enclosing method's name with the same arguments: the part stands alone
    // and whoever reads the call takes the rest from the enclosing method.
    if (IsNext("inherited") && PeekKind(2) != TTokenKind::Identifier) {
      SkipToken();
      expression->GetTerms()->Add(NewReference(expression, "inherited"));
    } else {
      // "inherited Create(x)" comes this way, because an identifier follows the word;
      // ParseDesignator then makes "inherited" the first part of the chain.
      expression->GetTerms()->Add(ParseStatementDesignator(expression));
    }
    SetEnd(expression);
    call->SetExpression(expression);
  }
  SetEnd(call);
  return call;
}

bool TPascalLoader::IsSymbolAhead(std::string_view found, std::initializer_list<std::string_view> stops,
                                  bool (*mayStand)(std::string_view word)) {
  // The scan only peeks, so the caller can still parse from the same token. For "a[i] := 1" it
  // passes a, [, i and ] and answers true at ":="; for "Foo(x); y := 1" it answers false at ";".
  // Brackets are not matched up: a stop symbol ends the scan at whatever depth it is found.
  for (int offset = 1;; ++offset) {
    std::string text;
    const TTokenKind kind = Parser().PeekTokenKind(offset, text);
    switch (kind) {
    case TTokenKind::EndOfFile:
    case TTokenKind::None:
      return false;
    case TTokenKind::Symbol:
      // The wanted symbol is compared before the stops, so it wins if a caller lists it in both.
      if (text == found)
        return true;
      for (std::string_view stop : stops)
        if (text == stop)
          return false;
      break;
    case TTokenKind::ReservedWord:
      // Keywords bound the scan as well. Without this it could run out of the current statement or
      // type and find the symbol in later code.
      if (!mayStand(text))
        return false;
      break;
    case TTokenKind::Comment:
    case TTokenKind::String:
    case TTokenKind::Identifier:
    case TTokenKind::Number:
    case TTokenKind::WhiteSpace:
      break;
    }
  }
}

bool TPascalLoader::IsAssignmentAhead() { return IsSymbolAhead(":=", {";"}, MayStandInDesignator); }

TCompoundStatement *TPascalLoader::ParseCompoundStatement(TCodeEntity *parent) {
  auto *compound = NewEntity<TCompoundStatement>(parent);
  const auto *block = EntityAs<TBlock>(parent);
  // In such a block the word "initialization" takes the place of "begin"; the list after it is
  // read in the same way and also closes with "end".
  if (block && IsNext("initialization") && block->IsMainUnitBlock())
    SkipToken();
  else
    Expect("begin");
  ParseStatementList(compound, "end", false);
  Expect("end");
  SetEnd(compound);
  return compound;
}

// Reads statements up to the closing word and leaves that word unread, so the caller must expect
// it. A caller with two possible closing words, such as ParseTry, finds out afterwards which one
// came.
void TPascalLoader::ParseStatementList(TCompoundStatement *compound, std::string_view endWord, bool endOfFileAllowed,
                                       std::string_view secondEndWord) {
  if (endOfFileAllowed && AtEndOfSource())
    return;
  TCodeEntityList *statements = compound->GetStatements();
  // The first statement has no separator before it, so it is read outside the loop. Empty
  // statements come back as null and are not added: "begin ; end" gives an empty list.
  if (TStatement *statement = ParseStatement(compound))
    statements->Add(statement);
  for (;;) {
    if (AtEndOfSource()) {
      // Nested lists all meet the end of the source one after another as they unwind. The flag
      // lets the innermost one report, with its own closing word, and keeps the outer ones quiet.
      if (!endOfFileAllowed && !FEndOfFileReported) {
        FEndOfFileReported = true;
        std::string message = msg::ExpectedPrefix + std::string(endWord) + "\"";
        if (!secondEndWord.empty())
          message += " or \"" + std::string(secondEndWord) + "\"";
        message += msg::ButEndOfFile;
        TSourcePosition at;
        for (int index = Parser().Current(); index >= 0; --index)
          if (const frontend::TToken *token = Parser().TokenAt(index); token->Kind != TTokenKind::EndOfFile) {
            at.Line = uint16_t(token->Position.Line + 1);
            at.Position = token->Position.Position;
            break;
          }
        ReportError(message, at);
        // Every construct still open now expects its closing word at the
        // end of the source: the one fault is reported.
        Parser().OnError = [](std::unique_ptr<frontend::TParserError>) {};
      }
      return;
    }
    if (IsNext(endWord) || (!secondEndWord.empty() && IsNext(secondEndWord)))
      return;
    // A routine keyword cannot begin a statement here, so it is taken as the start of the next
    // routine and as proof that the closing word is missing. Stopping at it keeps that routine
    // from being consumed as part of this body.
    if (IsNextOneOf({"procedure", "function"})) {
      const TSourcePosition at = NextPosition();
      // Several open lists can stop at the same keyword. Comparing its position with the last one
      // reported gives one message for the place, while each list still gets its own closing word
      // inserted.
      if (FMissingEndAt != int64_t(at.Position)) {
        FMissingEndAt = int64_t(at.Position);
        ReportError(msg::ExpectedPrefix + std::string(endWord) + "\"", at);
      }
      // With two open "begin" lists before "procedure", the inner one inserts "end ;" and its
      // compound reads the "end". The outer one reads the ";", finds "procedure" again and inserts
      // its own "end ;", so both close normally.
      InsertMissingEnd(endWord);
      return;
    }
    Expect(";");
    if (TStatement *statement = ParseStatement(compound))
      statements->Add(statement);
  }
}

void TPascalLoader::InsertMissingEnd(std::string_view endWord) {
  // The two are inserted in reverse, because each goes directly before the next token: first ";
  // procedure", then "end ; procedure". The semicolon serves as the separator for the enclosing
  // construct.
  Parser().InsertBeforeNext(";", TTokenKind::Symbol);
  Parser().InsertBeforeNext(std::string(endWord), TTokenKind::ReservedWord);
}

// Reads just the head and stops after "then"; the branches are left to the caller.
void TPascalLoader::ParseIfHead(TIf *arm) {
  Expect("if");
  arm->SetCondition(ParseExpression(arm));
  Expect("then");
}

TStatement *TPascalLoader::ParseCase(TCodeEntity *parent) {
  auto *statement = NewEntity<TCase>(parent);
  Expect("case");
  statement->SetExpression(ParseExpression(statement));
  Expect("of");
  // One branch is a list of labels, a colon and one statement. The statement may be empty, in
  // which case the selector is still added, with a null statement.
  auto parseBranch = [&] {
    auto *selector = NewEntity<TCaseSelector>(statement);
    do {
      auto *label = NewEntity<TCaseLabel>(selector);
      label->SetLowValue(ParseExpression(label));
      // A high value is set only for a range: "1, 5..8:" gives one label with low value 1 and no
      // high value, and one with 5 and 8.
      if (Accept(".."))
        label->SetHighValue(ParseExpression(label));
      SetEnd(label);
      selector->GetLabels()->Add(label);
    } while (Accept(","));
    Expect(":");
    selector->SetStatement(ParseStatement(selector));
    SetEnd(selector);
    statement->GetSelectors()->Add(selector);
  };
  parseBranch();
  while (IsNext(";")) {
    // The semicolon is read before it is known whether another branch follows. In "1: A; else B;
    // end" the loop leaves after the ";", and the "else" is then next for the test below.
    SkipToken();
    if (!IsCaseBranchStart())
      break;
    parseBranch();
  }
  if (Accept("else")) {
    // The part after "else" may hold several statements without "begin", so it is wrapped in a
    // compound of its own, even for a single statement.
    auto *otherwise = NewEntity<TCompoundStatement>(statement);
    ParseStatementList(otherwise, "end", false);
    SetEnd(otherwise);
    statement->SetElseStatement(otherwise);
  }
  Accept(";");
  Expect("end");
  SetEnd(statement);
  return statement;
}

TStatement *TPascalLoader::ParseRepeat(TCodeEntity *parent) {
  auto *statement = NewEntity<TRepeat>(parent);
  Expect("repeat");
  auto *body = NewEntity<TCompoundStatement>(statement);
  // "until" is the closing word of this list, so the recovery for a missing end inserts "until"
  // here as well, and the Expect below finds it.
  ParseStatementList(body, "until", false);
  SetEnd(body);
  statement->SetStatement(body);
  Expect("until");
  statement->SetCondition(ParseExpression(statement));
  SetEnd(statement);
  return statement;
}

TStatement *TPascalLoader::ParseFor(TCodeEntity *parent) {
  auto *statement = NewEntity<TFor>(parent);
  Expect("for");
  TReference *variable = IsUnitQualifiedName() ? ParseUnitQualifiedReference(statement)
                                                : NewReference(statement, ExpectIdentifier());
  statement->SetVariable(variable);
  Expect(":=");
  statement->SetStart(ParseExpression(statement));
  // ExpectOneOf hands back the word it read. Any text other than "to" is stored as 0, descending.
  statement->SetAscending(rtl::SameText(ExpectOneOf({"to", "downto"}), "to") ? 1 : 0);
  statement->SetFinish(ParseExpression(statement));
  Expect("do");
  statement->SetStatement(ParseStatement(statement));
  SetEnd(statement);
  return statement;
}

TStatement *TPascalLoader::ParseTry(TCodeEntity *parent) {
  auto *statement = NewEntity<TTryStatement>(parent);
  Expect("try");
  auto *body = NewEntity<TCompoundStatement>(statement);
  // Both closing words are passed, since it is not yet known which part follows. The word read
  // next decides how the second part is parsed.
  ParseStatementList(body, "finally", false, "except");
  SetEnd(body);
  statement->SetBody(body);
  const bool finally = rtl::SameText(ExpectOneOf({"finally", "except"}), "finally");
  auto *second = NewEntity<TCompoundStatement>(statement);
  // The second part goes into the same field for both forms, and only the flag set here tells them
  // apart. An "except" part without "on" is a plain statement list.
  if (finally) {
    statement->SetIsFinally(1);
    ParseStatementList(second, "end", false);
  } else if (IsExceptionHandlerStart()) {
    while (IsNext("on")) {
      // The handlers are stored as statements of the second compound, in source order, and the
      // semicolon after each is optional.
      second->GetStatements()->Add(ParseOnException(second));
      Accept(";");
    }
    if (Accept("else")) {
      auto *otherwise = NewEntity<TCompoundStatement>(second);
      ParseStatementList(otherwise, "end", false);
      SetEnd(otherwise);
      // The "else" part becomes one compound placed after the handlers, so its position and type
      // are what mark it as the default.
      second->GetStatements()->Add(otherwise);
    }
    Accept(";");
  } else {
    ParseStatementList(second, "end", false);
  }
  SetEnd(second);
  statement->SetFinallyStatement(second);
  Expect("end");
  SetEnd(statement);
  return statement;
}

TStatement *TPascalLoader::ParseOnException(TCodeEntity *parent) {
  auto *handler = NewEntity<TOnException>(parent);
  Expect("on");
  // The variable is made for both "on E: EError do" and "on EError do"; in the second form it
  // carries the type without a name.
  auto *variable = NewEntity<TVariable>(handler);
  ParseOptionallyNamedType(variable);
  handler->SetExceptionVariable(variable);
  Expect("do");
  handler->SetHandler(ParseStatement(handler));
  SetEnd(handler);
  return handler;
}

TStatement *TPascalLoader::ParseRaise(TCodeEntity *parent) {
  auto *statement = NewEntity<TRaiseStatement>(parent);
  Expect("raise");
  // A bare "raise", which in Pascal raises the current exception again, leaves the exception
  // unset. Numbers and strings are taken as a start only when the loader is not server-side.
  if (IsIdentifierNext() || (!IsServerSide() && (IsNumberNext() || IsStringNext())))
    statement->SetException(ParseExpression(statement));
  // The identifier after "at" is read past and not kept in the tree.
  if (Accept("at"))
    ExpectIdentifier();
  SetEnd(statement);
  return statement;
}

TStatement *TPascalLoader::ParseAsm(TCodeEntity *parent) {
  auto *statement = NewEntity<TASMStatement>(parent);
  Expect("asm");
  // The block ends at an "end" directly followed by ";", which stays for
  // the enclosing list; at the end of the source the enclosing list
  // reports what is missing.
  while (!AtEndOfSource()) {
    // This has to be worked out before SkipToken, which moves the tokens that IsNext and IsAhead
    // look at. The closing "end" itself is still read by the SkipToken below.
    const bool last = IsNext("end") && IsAhead(2, ";");
    SkipToken();
    if (last)
      break;
  }
  SetEnd(statement);
  return statement;
}

// Expressions

namespace {

// Joins operands of one precedence level: the first operand, then operator
// and operand while an operator of the level follows. Without an operator
// the first operand is the result.
template <class TIsOperator, class TOperand>
TExpression *ParseLevel(TPascalLoader &loader, TCodeEntity *parent, TIsOperator isOperator, TOperand operand) {
  // The operand is created under the outer parent because it is not yet known whether an operator
  // follows. If one does, Adopt moves it under the joined expression.
  TExpression *first = operand(parent);
  if (!isOperator())
    return first;
  auto *expression = new TExpression(parent, loader.IsImplicitMode(), loader.IsPublicContext(parent));
  // The joined expression starts where its first operand does, also when
  // that operand begins with a parenthesis or a unary operator.
  const TSourceRange range = first->GetRange();
  expression->SetRange(TSourcePosition::Pack(range.StartLine, range.StartColumn),
                       TSourcePosition::Pack(range.EndLine, range.EndColumn));
  expression->SetPosition(first->GetPosition());
  expression->SetImplicit(first->IsImplicit());
  Adopt(first, expression);
  TCodeEntityList *terms = expression->GetTerms();
  terms->Add(first);
  // Operands and operators of one level stay in a flat list in source order: "a - b + c" gives the
  // five terms a, -, b, +, c. Readers must work from left to right to get (a - b) + c.
  while (isOperator()) {
    auto *op = loader.NewEntity<TOperator>(expression);
    loader.SkipToken();
    // SkipToken has just made the operator the current token, so its text is read here, before the
    // next operand moves on.
    op->SetOperatorKind(OperatorCode(loader.Parser().CurrentToken()->Text));
    loader.SetEnd(op);
    terms->Add(op);
    terms->Add(operand(expression));
  }
  loader.SetEnd(expression);
  return expression;
}

} // namespace

// The weakest level. Each level takes its operands from the next stronger one: in "a + b * c = d",
// "=" joins two operands here, "+" joins a with the product one level down, and "*" joins b and c
// in ParseTerm.
TExpression *TPascalLoader::ParseExpression(TCodeEntity *parent) {
  return ParseLevel(
      *this, parent, [this] { return IsRelationalOperator(); },
      [this](TCodeEntity *owner) { return ParseSimpleExpression(owner); });
}

TExpression *TPascalLoader::ParseSimpleExpression(TCodeEntity *parent) {
  return ParseLevel(
      *this, parent, [this] { return IsAdditiveOperator(); }, [this](TCodeEntity *owner) { return ParseTerm(owner); });
}

TExpression *TPascalLoader::ParseTerm(TCodeEntity *parent) {
  return ParseLevel(
      *this, parent, [this] { return IsMultiplicativeOperator(); },
      [this](TCodeEntity *owner) { return ParseFactor(owner); });
}

TExpression *TPascalLoader::ParseFactor(TCodeEntity *parent) {
  auto *factor = NewEntity<TExpression>(parent);
  // Parentheses, unary operators, set elements and arguments all come back through this method, so
  // counting here limits the recursion of expressions. Past the limit the factor is returned
  // without terms, not as null.
  if (!EnterNesting()) {
    PassOverNested(true);
    return factor;
  }
  TCodeEntityList *terms = factor->GetTerms();
  // The operator takes a single factor, so "-a * b" is read as (-a) * b and "not a = b" as (not a)
  // = b. A leading "+" is recorded as no operator, but its operand is still nested one factor
  // deeper.
  if (IsNextOneOf({"not", "-", "+"})) {
    SkipToken();
    const std::string word = Parser().CurrentToken()->Text;
    factor->SetUnaryOperator(rtl::SameText(word, "not") ? TExpression::UnaryNot
                             : word == "-"              ? TExpression::UnaryMinus
                                                        : TExpression::UnaryNone);
    terms->Add(ParseFactor(factor));
  } else if (IsNext("nil") || PeekKind(1) == TTokenKind::Number || PeekKind(1) == TTokenKind::String) {
    SkipToken();
    // Literals and "nil" are kept as references whose name is the token's text.
    terms->Add(NewReference(factor, Parser().CurrentToken()->Text));
  } else if (IsNext("[")) {
    terms->Add(ParseSetConstructor(factor));
  } else if (IsNext("(")) {
    SkipToken();
    const TSourcePosition open = Parser().CurrentToken()->Position;
    TExpression *inner = ParseExpression(factor);
    Expect(")");
    // A selector after ")" means the value goes on as a designator, as in "(Sender as
    // TButton).Caption". In "(a + b) * c" none follows, so the inner expression is added as it is.
    if (IsNextOneOf({".", "[", "(", "^"}))
      terms->Add(HoldParenthesised(factor, inner, open));
    else
      terms->Add(inner);
  } else if (IsNextOneOf({"@", "@@"})) {
    SkipToken();
    TReference *designator = ParseDesignator(factor);
    // ParseDesignator returns the first part of the chain, so for "@a.b" the mark is set on a.
    designator->SetAddressOf(true);
    terms->Add(designator);
  } else {
    terms->Add(ParseDesignator(factor));
  }
  SetEnd(factor);
  LeaveNesting();
  return factor;
}

TCodeEntity *TPascalLoader::ParseSetConstructor(TCodeEntity *parent) {
  auto *constructor = NewEntity<TSetConstructor>(parent);
  Expect("[");
  TCodeEntityList *elements = constructor->GetElements();
  // "[]" is allowed and leaves the list empty; the set then gets no member type below.
  if (!IsNext("]")) {
    do {
      auto *element = NewEntity<TSetElement>(constructor);
      element->SetLowValue(ParseExpression(element));
      if (Accept(".."))
        element->SetHighValue(ParseExpression(element));
      SetEnd(element);
      elements->Add(element);
    } while (Accept(","));
  }
  Expect("]");
  SetEnd(constructor);
  // The member type is taken from the low value of the first element alone, and only if its result
  // type is already known at this point. Otherwise the set type is left without a reference.
  if (elements->GetCount() > 0) {
    auto *first = elements->Item<TSetElement>(0);
    auto *type = EntityAs<TDeclaration>(first->GetLowValue() ? first->GetLowValue()->GetResultType() : nullptr);
    auto *setType = constructor->GetSetType<TListType>();
    if (type && setType) {
      auto *member = setType->GetMember<TContainerDeclaration>();
      auto *reference = new TReference(member, IsImplicitMode(), IsPublicContext(member));
      reference->SetLocation(first->GetSourcePosition());
      reference->SetName(type->GetName());
      reference->SetLinkKind(type->GetUnit() == Unit() ? TReference::LinkInUnit : TReference::LinkToOtherUnit);
      reference->SetDeclaration(type);
      // The declaration is already set, so the later binding must not search for the name again.
      reference->SetNeedsBinding(false);
      member->SetTypeReference(reference);
    }
  }
  return WrapInReference(constructor);
}

// Designators

TReference *TPascalLoader::ParseDesignator(TCodeEntity *parent) {
  TReference *part = nullptr;
  if (IsNext("inherited")) {
    SkipToken();
    part = NewReference(parent, "inherited");
  } else if (IsUnitQualifiedName()) {
    part = NewReference(parent, ExpectIdentifier());
    Expect(".");
  }
  TReference *first = part;
  part = NewReference(parent, ExpectIdentifier(), part);
  if (!first)
    first = part;
  ParseSelectors(parent, part);
  return first;
}

// A value in parentheses that goes on as a designator: an unnamed part
// holds the value as its only argument, and the selectors follow it.
TReference *TPascalLoader::HoldParenthesised(TCodeEntity *parent, TExpression *inner, const TSourcePosition &open) {
  TReference *holder = NewReference(parent, std::string_view());
  holder->SetTokenKind(TReference::TokenNone);
  holder->SetLocation(open);
  // The value was parsed under the caller's entity, before it was known that a holder was needed,
  // so its parent is corrected here.
  Adopt(inner, holder);
  holder->EnsureArguments()->Add(inner);
  // The end is set before the selectors are read, so the holder's own range covers just the
  // parentheses.
  SetEnd(holder);
  ParseSelectors(parent, holder);
  return holder;
}

// A designator, or at the start of a statement a value in parentheses with
// its selectors ("(Sender as TButton).Caption := ...").
TReference *TPascalLoader::ParseStatementDesignator(TCodeEntity *parent) {
  if (!IsNext("("))
    return ParseDesignator(parent);
  SkipToken();
  const TSourcePosition open = Parser().CurrentToken()->Position;
  TExpression *inner = ParseExpression(parent);
  Expect(")");
  return HoldParenthesised(parent, inner, open);
}

void TPascalLoader::ParseSelectors(TCodeEntity *parent, TReference *part) {
  // Indexing, calls and dereferences become parts named after their symbol: "A.B[1]^" adds B, "["
  // and "^" to A. Nothing is returned, as the caller already holds the first part.
  while (PeekKind(1) == TTokenKind::Symbol) {
    if (Accept(".")) {
      part = NewReference(parent, ExpectIdentifier(), part);
    } else if (Accept("[")) {
      part = NewReference(parent, "[", part);
      ParseArguments(part, "]");
    } else if (Accept("(")) {
      part = NewReference(parent, "(", part);
      ParseArguments(part, ")");
    } else if (Accept("^")) {
      part = NewReference(parent, "^", part);
    } else {
      break;
    }
  }
}

void TPascalLoader::ParseArguments(TReference *part, std::string_view close) {
  // The list is created before the test for the closing symbol, so "F()" has an empty argument
  // list where a plain "F" has not been given one here.
  TCodeEntityList *arguments = part->EnsureArguments();
  if (!IsNext(close)) {
    do {
      arguments->Add(ParseExpression(part));
      // Format specifiers such as those in "Write(x:8:2)" are read and dropped, leaving x as the
      // only argument. They are accepted between parentheses, not in an index.
      if (close == ")")
        while (Accept(":"))
          SkipConstantExpression(part);
    } while (Accept(","));
  }
  Expect(close);
  SetEnd(part);
}

} // namespace bravel::compiler::loaders
