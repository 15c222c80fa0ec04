// The C# and Java loader's expressions: the operator tables of the three
// infix levels that the loader base reads them with, in the precedence of
// the shared code model rather than that of C ("&&" binds like a product,
// "||" like a sum, both tighter than comparisons), and the operands: prefix
// operators, literals, values in brackets, casts and designators, with the
// dialects' words mapped onto the model ("this" is Self, "base" and
// "super" inherited, "new" Create, "dispose" Destroy, "null" nil).
#include "compiler/loaders/CSharpJavaLoader.h"

#include "compiler/loaders/Messages.h"
#include "compiler/model/Diagnostics.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

constexpr TOperatorCode RelationalCodes[] = {{"==", 0}, {">", 1}, {"<", 2}, {"<=", 3}, {">=", 4}, {"!=", 5}, {"in", 6}};
constexpr TOperatorCode AdditiveCodes[] = {{"+", 9}, {"-", 10}, {"||", 11}, {"^", 12}};
constexpr TOperatorCode MultiplicativeCodes[] = {{"*", 13},  {"/", 14},  {"\\", 16}, {"%", 17}, {"&&", 18},
                                                 {"<<", 19}, {">>", 20}, {"is", 7},   {"as", 8}};

} // namespace

constinit const TExpressionSyntax TCSharpAndJavaLoader::Syntax{
    {RelationalCodes, AdditiveCodes, MultiplicativeCodes}, msg::CurlyChainedComparison, "[", "..", "]"};

TExpression *TCSharpAndJavaLoader::ParseOperand(TCodeEntity *parent) {
  return ParseOperandFrame(parent, [this, parent](TExpression *expression) -> TCodeEntity * {
    const TTokenKind kind = PeekKind(1);
    if (kind == TTokenKind::Symbol && IsNextOneOf({"!", "-", "+"})) {
      SkipToken();
      const std::string word = Parser().CurrentToken()->Text;
      expression->SetUnaryOperator(word == "-" ? TExpression::UnaryMinus
                                               : word == "!" ? TExpression::UnaryNot : TExpression::UnaryNone);
      return ParseOperand(expression);
    }
    if (IsNext("*") && IsAhead(2, "(")) {
      SkipToken();
      expression->SetUnaryOperator(TExpression::UnaryDereference);
      TExpression *operand = ParseOperand(expression);
      // The bracketed chain took the dereference as one of its parts: the
      // chain is this factor's term.
      if (expression->GetUnaryOperator() == TExpression::UnaryNone && operand->GetTermCount() == 1 &&
          operand->GetUnaryOperator() == TExpression::UnaryNone && EntityAs<TReference>(operand->GetTerm(0))) {
        auto *chain = EntityAs<TReference>(operand->GetTerm(0));
        operand->GetTerms()->Remove(chain);
        for (TReference *part = chain; part; part = part->GetNext())
          part->SetParent(expression);
        operand->Release();
        return chain;
      }
      return operand;
    }
    if (TCodeEntity *literal = ParseLiteralOperand(expression, "null"))
      return literal;
    if (IsNext("("))
      return ParseBracketed(expression, parent);
    if (IsNext("&")) {
      SkipToken();
      TReference *designator = ParseDesignator(expression);
      designator->SetAddressOf(true);
      return designator;
    }
    return ParseDesignator(expression);
  });
}

// A value in brackets. With a part after it, it is the first part of a
// designator: an unnamed part that holds the value as its only argument
// ("(Sender as TButton).Caption", "(Items)[2]"). Two forms read otherwise:
// a type name in brackets before an operand is a cast ("(int)B", "(int)(B)"),
// and under a "*" prefix a bracketed chain followed by "." is dereferenced at
// its end ("*(a.b).c" is a.b^.c; "*((a)).b", the chain's first part in
// brackets of its own, is (a)^.b).
TCodeEntity *TCSharpAndJavaLoader::ParseBracketed(TExpression *expression, TCodeEntity *parent) {
  Expect("(");
  const TSourcePosition open = CurrentPosition();
  TExpression *inner = ParseExpression(expression);
  Expect(")");
  TExpression *holder = nullptr;
  bool dereference = false;
  TReference *single = SingleReference(inner, holder, dereference);
  const bool direct = single && holder == inner;
  auto *outer = EntityAs<TExpression>(parent);
  const bool outerDereference = outer && outer->GetUnaryOperator() == TExpression::UnaryDereference;
  bool plainName = direct;
  for (TReference *part = single; plainName && part; part = part->GetNext())
    plainName = part->GetTokenKind() == TReference::TokenIdentifier && part->GetArgumentCount() == 0;
  const bool castForm = plainName && (PeekKind(1) == TTokenKind::Identifier || IsNext("("));
  if (single && IsNext(".") && ((direct && outerDereference) || dereference)) {
    // The bracketed chain goes on, dereferenced at its end.
    holder->GetTerms()->Remove(single);
    for (TReference *part = single; part; part = part->GetNext())
      part->SetParent(expression);
    inner->Release();
    TReference *last = NewReference(expression, "^", single->GetChainEnd());
    if (outerDereference && !dereference)
      outer->SetUnaryOperator(TExpression::UnaryNone);
    ParseSelectors(expression, last);
    return single;
  }
  if (castForm) {
    holder->GetTerms()->Remove(single);
    for (TReference *part = single; part; part = part->GetNext())
      part->SetParent(expression);
    inner->Release();
    TReference *last = single->GetChainEnd();
    ParseCastForm(expression, last);
    return single;
  }
  if (!IsNext(".") && !IsNext("[") && !IsNext("("))
    return inner;
  TExpression *value = inner;
  bool dereferenced = false;
  if (outerDereference && IsNext(".") && inner->GetUnaryOperator() == TExpression::UnaryNone &&
      inner->GetTermCount() == 1 && EntityAs<TExpression>(inner->GetTerm(0))) {
    // "*((a)).b": the first part is the value in the inner brackets.
    value = EntityAs<TExpression>(inner->GetTerm(0));
    inner->GetTerms()->Remove(value);
    inner->Release();
    dereferenced = true;
    outer->SetUnaryOperator(TExpression::UnaryNone);
  }
  TReference *first = HoldBracketedValue(expression, value, open);
  TReference *last = first;
  if (dereferenced)
    last = NewReference(expression, "^", last);
  ParseSelectors(expression, last);
  return first;
}

void TCSharpAndJavaLoader::ParseCastForm(TCodeEntity *parent, TReference *&last) {
  // The type's part holds the type as its only argument and is named "(";
  // a second "(" part holds the operand.
  auto *typeExpression = new TExpression(last, IsImplicitMode(), IsPublicContext(last));
  typeExpression->SetLocation(last->GetSourcePosition());
  TReference *typeName = NewNameReference(typeExpression, last->GetName());
  typeName->SetLocation(last->GetSourcePosition());
  typeExpression->GetTerms()->Add(typeName);
  last->SetName("(");
  last->SetTokenKind(TReference::TokenSymbol);
  last->EnsureArguments()->Add(typeExpression);
  TReference *operand = NewReference(parent, "(", last);
  operand->SetTokenKind(TReference::TokenSymbol);
  if (Accept("(")) {
    ParseArgumentList(operand, operand->EnsureArguments());
    Expect(")");
  } else {
    ParseExpressionList(operand, operand->EnsureArguments());
  }
  last = operand;
  ParseSelectors(parent, last);
}


TReference *TCSharpAndJavaLoader::ParseNamePart(TCodeEntity *parent, TReference *previous) {
  return NewReference(parent, MappedName(ExpectIdentifier()), previous);
}

void TCSharpAndJavaLoader::ParseArgumentList(TCodeEntity *owner, TCodeEntityList *list) {
  if (!IsNext(")"))
    ParseExpressionList(owner, list);
}

TReference *TCSharpAndJavaLoader::ParseArgumentPart(TCodeEntity *parent, TReference *previous) {
  Expect("(");
  TReference *part = NewReference(parent, "(", previous);
  part->SetTokenKind(TReference::TokenSymbol);
  ParseArgumentList(part, part->EnsureArguments());
  Expect(")");
  return part;
}

void TCSharpAndJavaLoader::ParseSelectors(TCodeEntity *parent, TReference *&last) {
  while (true) {
    if (IsNext(".")) {
      SkipToken();
      last = ParseNamePart(parent, last);
    } else if (IsNext("[")) {
      SkipToken();
      TReference *part = NewReference(parent, "[", last);
      part->SetTokenKind(TReference::TokenSymbol);
      ParseExpressionList(part, part->EnsureArguments());
      Expect("]");
      last = part;
    } else if (IsNext("(")) {
      last = ParseArgumentPart(parent, last);
    } else {
      return;
    }
  }
}

TReference *TCSharpAndJavaLoader::ParseDesignator(TCodeEntity *parent) {
  TReference *first = nullptr;
  TReference *last = nullptr;
  if (IsReservedAhead(1, InheritedWord())) {
    SkipToken();
    // The reference takes the reserved word's token, as Pascal's does.
    first = NewReference(parent, "inherited");
    Expect(".");
    last = ParseNamePart(parent, first);
  } else if (IsIdentifierAhead(1, {"new"})) {
    return ParseNew(parent);
  } else if (IsUnitQualifiedName()) {
    first = NewReference(parent, ExpectIdentifier());
    Expect(".");
    last = ParseNamePart(parent, first);
  } else if (IsNext("*")) {
    SkipToken();
    first = ParseNamePart(parent, nullptr);
    last = NewReference(parent, "^", first);
    last->SetTokenKind(TReference::TokenSymbol);
  } else {
    first = ParseNamePart(parent, nullptr);
    last = first;
  }
  ParseSelectors(parent, last);
  return first;
}

TReference *TCSharpAndJavaLoader::ParseNew(TCodeEntity *parent) {
  Expect("new");
  TReference *first = NewReference(parent, ExpectIdentifier());
  TReference *last = first;
  std::vector<TExpression *> pending;
  auto readArguments = [this, parent, &pending] {
    Expect("(");
    if (!IsNext(")"))
      do
        pending.push_back(ParseExpression(parent));
      while (Accept(","));
    Expect(")");
  };
  auto chainPending = [this, parent, &pending, &last] {
    TReference *part = NewReference(parent, "(", last);
    part->SetTokenKind(TReference::TokenSymbol);
    for (TExpression *argument : pending) {
      argument->SetParent(part);
      part->EnsureArguments()->Add(argument);
    }
    pending.clear();
    last = part;
  };
  if (IsNext("("))
    readArguments();
  while (IsNext(".")) {
    if (!pending.empty())
      chainPending();
    SkipToken();
    last = NewReference(parent, ExpectIdentifier(), last);
    if (IsNext("("))
      readArguments();
  }
  // The constructor's name is made up here: a name, whatever token stands
  // before it.
  if (IsNext("(")) {
    if (!pending.empty())
      chainPending();
    last = NewReference(parent, "Create", last);
    last->SetTokenKind(TReference::TokenIdentifier);
    readArguments();
    chainPending();
    return first;
  }
  last = NewReference(parent, "Create", last);
  last->SetTokenKind(TReference::TokenIdentifier);
  if (!pending.empty())
    chainPending();
  return first;
}

} // namespace bravel::compiler::loaders
