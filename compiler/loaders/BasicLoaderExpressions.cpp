// The Basic loader's expressions: the operator tables of the three infix
// levels (the Pascal precedence) that the loader base reads them with, and
// the operands: prefix operators, literals, values in brackets and
// designators, with the dialect's words mapped onto the shared model ("Me"
// is self, "MyBase" inherited, "New" create, "Nothing" nil).
#include "compiler/loaders/BasicLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

constexpr TOperatorCode RelationalCodes[] = {{"=", 0}, {">", 1}, {"<", 2}, {"<=", 3}, {">=", 4}, {"<>", 5}, {"in", 6}};
constexpr TOperatorCode AdditiveCodes[] = {{"+", 9}, {"&", 9}, {"-", 10}, {"or", 11}, {"xor", 12}};
constexpr TOperatorCode MultiplicativeCodes[] = {{"*", 13}, {"\\", 15}, {"/", 16}, {"mod", 17}, {"and", 18},
                                                 {"<<", 19}, {">>", 20}, {"is", 7},  {"as", 8}};

} // namespace

constinit const TExpressionSyntax TBravelBasicLoader::Syntax{
    {RelationalCodes, AdditiveCodes, MultiplicativeCodes}, msg::ChainedComparison, "{", "to", "}"};

TExpression *TBravelBasicLoader::ParseOperand(TCodeEntity *parent) {
  return ParseOperandFrame(parent, [this](TExpression *expression) -> TCodeEntity * {
    if (IsNextOneOf({"not", "-", "+", "deref"})) {
      SkipToken();
      const std::string word = Parser().CurrentToken()->Text;
      uint8_t code = TExpression::UnaryNone;
      if (rtl::SameText(word, "-"))
        code = TExpression::UnaryMinus;
      else if (rtl::SameText(word, "not"))
        code = TExpression::UnaryNot;
      else if (rtl::SameText(word, "deref"))
        code = TExpression::UnaryDereference;
      expression->SetUnaryOperator(code);
      return ParseOperand(expression);
    }
    const TTokenKind kind = PeekKind(1);
    if (TCodeEntity *literal = ParseLiteralOperand(expression, "nothing"))
      return literal;
    if (IsNext("("))
      return ParseBracketed(expression);
    if (kind == TTokenKind::ReservedWord && IsNext("ref")) {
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
// ("(Sender As TButton).Caption", "(Items)(2)"). A dereferenced chain in
// brackets goes on with the dereference as a part: "(Deref a.b).c" is a.b^.c,
// and "(Deref (a)).b", the value in brackets of its own, is (a)^.b.
TCodeEntity *TBravelBasicLoader::ParseBracketed(TExpression *expression) {
  Expect("(");
  const TSourcePosition open = CurrentPosition();
  TExpression *inner = ParseExpression(expression);
  Expect(")");
  if (!IsNext(".") && !IsNext("(") && !IsNext("["))
    return inner;
  TExpression *value = inner;
  TReference *first = nullptr;
  auto *operand = inner->GetUnaryOperator() == TExpression::UnaryDereference && inner->GetTermCount() == 1
                      ? EntityAs<TExpression>(inner->GetTerm(0))
                      : nullptr;
  if (operand && operand->GetUnaryOperator() == TExpression::UnaryNone && operand->GetTermCount() == 1) {
    if (auto *chain = EntityAs<TReference>(operand->GetTerm(0))) {
      operand->GetTerms()->Remove(chain);
      for (TReference *part = chain; part; part = part->GetNext())
        part->SetParent(expression);
      inner->Release();
      TReference *last = NewReference(expression, "^", chain->GetChainEnd());
      ParseSelectors(expression, last);
      return chain;
    }
    if (auto *bracketed = EntityAs<TExpression>(operand->GetTerm(0))) {
      operand->GetTerms()->Remove(bracketed);
      inner->Release();
      value = bracketed;
      first = NewReference(expression, std::string_view());
    }
  }
  first = HoldBracketedValue(expression, value, open, first);
  TReference *last = first;
  if (value != inner)
    last = NewReference(expression, "^", last);
  ParseSelectors(expression, last);
  return first;
}

TReference *TBravelBasicLoader::ParseNamePart(TCodeEntity *parent, TReference *previous) {
  Accept(".");
  std::string name = ExpectIdentifier();
  // "New" and "Dispose" name the constructor and destructor, identifiers
  // as the methods' names are.
  const bool method = rtl::SameText(name, "new") || rtl::SameText(name, "dispose");
  if (rtl::SameText(name, "new"))
    name = "create";
  else if (rtl::SameText(name, "dispose"))
    name = "destroy";
  else if (rtl::SameText(name, "me"))
    name = "self";
  TReference *part = NewReference(parent, name, previous);
  if (method)
    part->SetTokenKind(TReference::TokenIdentifier);
  return part;
}

TReference *TBravelBasicLoader::ParseArgumentPart(TCodeEntity *parent, TReference *previous, std::string_view open,
                                                  std::string_view close) {
  Expect(open);
  TReference *part = NewReference(parent, open, previous);
  if (open == "[" || !IsNext(close))
    ParseExpressionList(part, part->EnsureArguments());
  Expect(close);
  return part;
}

void TBravelBasicLoader::ParseSelectors(TCodeEntity *parent, TReference *&last) {
  while (true) {
    if (IsNext(".")) {
      SkipToken();
      last = ParseNamePart(parent, last);
    } else if (IsNext("[")) {
      last = ParseArgumentPart(parent, last, "[", "]");
    } else if (IsNext("(")) {
      last = ParseArgumentPart(parent, last, "(", ")");
    } else {
      return;
    }
  }
}

TReference *TBravelBasicLoader::ParseDesignator(TCodeEntity *parent, bool dereference) {
  const bool reserved = PeekKind(1) == TTokenKind::ReservedWord;
  TReference *first = nullptr;
  TReference *last = nullptr;
  if (reserved && IsNext("mybase")) {
    SkipToken();
    first = NewReference(parent, "inherited");
    Expect(".");
    last = ParseNamePart(parent, first);
  } else if (reserved && IsNext("new")) {
    SkipToken();
    first = NewReference(parent, ExpectIdentifier());
    last = first;
    while (IsNext(".")) {
      SkipToken();
      last = NewReference(parent, ExpectIdentifier(), last);
    }
    last = NewReference(parent, "create", last);
    if (IsNext("(")) {
      ParseArgumentPart(parent, last, "(", ")");
    } else {
      TReference *arguments = NewReference(parent, "(", last);
      arguments->SetTokenKind(TReference::TokenSymbol);
    }
    return first;
  } else if (reserved && IsNext("ref")) {
    SkipToken();
    first = ParseDesignator(parent);
    first->SetAddressOf(true);
    return first;
  } else if (reserved && IsNext("deref")) {
    SkipToken();
    if (!IsNext("("))
      return ParseDesignator(parent, true);
    SkipToken();
    first = ParseDesignator(parent, true);
    Expect(")");
    last = first->GetChainEnd();
  } else if (reserved && IsNext("ctype")) {
    SkipToken();
    Expect("(");
    TExpression *value = ParseExpression(parent);
    Expect(",");
    TReference *type = ParseTypeReference(parent);
    Expect(")");
    first = NewNameReference(parent, type->GetChainEnd()->GetName());
    last = NewReference(parent, "(", first);
    value->SetParent(last);
    last->EnsureArguments()->Add(value);
    // The type named in between goes with the parts after it.
    type->Release();
  } else if (IsUnitQualifiedName()) {
    first = NewReference(parent, ExpectIdentifier());
    Expect(".");
    last = ParseNamePart(parent, first);
  } else {
    first = ParseNamePart(parent, nullptr);
    last = first;
  }
  ParseSelectors(parent, last);
  if (dereference)
    NewReference(parent, "^", last);
  return first;
}

} // namespace bravel::compiler::loaders
