// Operators and expressions: written forms, typing rules, queries, dumps
// and constant folding.
#include "compiler/model/ExpressionTyping.h"

#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Messages.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace bravel::compiler::model {

// Type tests

namespace {

// Types are matched by declared name, without regard to case, not by identity, so a declaration
// from any unit that carries one of these names passes. An entity that is no declaration yields
// false.
bool NamedOneOf(const TCodeEntity *type, std::initializer_list<std::string_view> names) {
  const auto *declaration = EntityAs<TDeclaration>(type);
  if (!declaration)
    return false;
  const std::string name = declaration->GetName();
  for (std::string_view candidate : names)
    if (rtl::SameText(name, candidate))
      return true;
  return false;
}

} // namespace

// Follows plain alias declarations to the type they stand for. A distinct type ends the walk
// because it counts as a type of its own, and an alias whose target is unresolved is returned as
// it is, so a non-null type does not turn into null here.
const TCodeEntity *TTypeChecker::Unalias(const TCodeEntity *type) {
  // The bound keeps aliases that name each other from looping forever; after 64 steps the type
  // reached so far is returned.
  for (int guard = 0; type && guard < 64; ++guard) {
    const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type);
    if (!alias || alias->IsDistinctType())
      return type;
    const TReference *target = alias->GetTypeReference();
    const TCodeEntity *next = target ? target->GetChainEnd()->GetDeclaration() : nullptr;
    if (!next)
      return type;
    type = next;
  }
  return type;
}

bool TTypeChecker::IsIntegerType(const TCodeEntity *type) {
  type = Unalias(type);
  // A sub-range takes its nature from its low bound: 1..10 is an integer type because 1 is, while
  // a range whose low bound is a character is not. Without a low bound the answer is false.
  if (const auto *range = EntityAs<TSubRangeType>(type)) {
    const TExpression *low = range->GetLowBound();
    return low && IsIntegerType(low->GetResultType());
  }
  return NamedOneOf(type, {"integer", "cardinal", "shortint", "smallint", "longint", "int64", "byte", "word",
                           "smallword", "longword"});
}

bool TTypeChecker::IsRealType(const TCodeEntity *type) {
  return NamedOneOf(Unalias(type), {"real", "real48", "single", "double", "extended", "comp", "currency"});
}

bool TTypeChecker::IsBooleanType(const TCodeEntity *type) {
  return NamedOneOf(Unalias(type), {"bool", "boolean", "bytebool", "wordbool", "longbool"});
}

// Character types named "char" count as strings here, so a caller that must tell the two apart
// needs IsNamedPrimitive.
bool TTypeChecker::IsStringType(const TCodeEntity *type) {
  return NamedOneOf(Unalias(type), {"tstring", "char", "string", "shortstring", "ansistring", "widestring"});
}

// Besides declared sets, this accepts the type of a set constructor and the type named "emptyset",
// which has no set declaration of its own to test for.
bool TTypeChecker::IsSetType(const TCodeEntity *type) {
  type = Unalias(type);
  return type && (type->Is<TSetTypeDeclaration>() || type->Is<TSetConstructorType>() || NamedOneOf(type, {"emptyset"}));
}

// Broader than declared pointers: classes, class references, interfaces, arrays, dynamic lists and
// function types also pass. Code that needs a target type must still check for
// TPointerTypeDeclaration, as TExpression::GetResultType does.
bool TTypeChecker::IsPointerType(const TCodeEntity *type) {
  type = Unalias(type);
  if (!type)
    return false;
  return type->Is<TPointerTypeDeclaration>() || type->Is<TClassDeclaration>() || type->Is<TClassRefType>() ||
         type->Is<TInterfaceDeclaration>() || type->Is<TArrayTypeDeclaration>() ||
         type->Is<TDynaListTypeDeclaration>() || type->Is<TFunctionType>() ||
         NamedOneOf(type, {"pointer", "pwidechar", "pansichar", "pchar"});
}

bool TTypeChecker::IsNamedPrimitive(const TCodeEntity *type, std::string_view name) {
  return NamedOneOf(Unalias(type), {name});
}

// Looks only among the types of the System unit's block. A null result means that the programme,
// the unit, its block, its type list or the name itself is absent, so callers have to allow for
// it.
TCodeEntity *FindSystemType(const TProgramme *programme, std::string_view name) {
  if (!programme)
    return nullptr;
  TUnit *system = programme->GetSystemUnit();
  TBlock *block = system ? system->GetBlock() : nullptr;
  TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  return types ? EntityAs<TCodeEntity>(types->FindByName(name)) : nullptr;
}

// Reference types

namespace {

// Maps what a name is bound to onto a type: a type stands for itself, a value or container for the
// type it was declared with. Declarations of other kinds give null.
TCodeEntity *DeclaredTypeOf(TCodeEntity *declaration) {
  if (!declaration)
    return nullptr;
  if (auto *setConstructor = EntityAs<TSetConstructor>(declaration))
    return setConstructor->GetSetType();
  // A forward class, interface or record stands for its full declaration.
  if (declaration->Is<TTypeDeclaration>())
    return FullDeclarationOf(static_cast<TTypeDeclaration *>(declaration));
  // An enumerated value is of its enumerated type.
  if (declaration->Is<TEnumeratedTypeValue>()) {
    TCodeEntity *parent = declaration->GetParent();
    return parent && parent->Is<TEnumeratedTypeDeclaration>() ? parent : nullptr;
  }
  if (auto *container = EntityAs<TContainerDeclaration>(declaration)) {
    TReference *type = container->GetTypeReference();
    if (!type)
      return nullptr;
    // For a qualified type reference the last part names the type, hence the chain end. A target
    // that is not a type declaration is passed on unchanged, since it has no forward form to
    // complete.
    TCodeEntity *declared = type->GetChainEnd()->GetDeclaration();
    auto *typeDeclaration = EntityAs<TTypeDeclaration>(declared);
    return typeDeclaration ? FullDeclarationOf(typeDeclaration) : declared;
  }
  return nullptr;
}

bool IsRealLiteral(const std::string &text) {
  // The "$" test comes first because E is also a hexadecimal digit: "$1E" is an integer, while
  // "1E5" and "2.5" are real.
  return !text.empty() && text[0] != '$' && text.find_first_of(".eE") != std::string::npos;
}

} // namespace

// The type of a chain is the type of its last part, so A.B.C has the type of C.
TCodeEntity *LiteralAndDeclaredType(const TReference *reference) {
  return reference ? GetPartType(reference->GetChainEnd()) : nullptr;
}

TCodeEntity *GetPartType(const TReference *part) {
  if (!part)
    return nullptr;
  const TProgramme *programme = part->GetProgramme();
  switch (part->GetTokenKind()) {
  case TReference::TokenNumber:
  case TReference::TokenString:
    // A bound literal has the System type the binder gave it ("char" for a
    // character literal); an unbound one the System type of its kind.
    if (part->IsResolved())
      return DeclaredTypeOf(part->GetDeclaration());
    if (!programme)
      return nullptr;
    if (part->GetTokenKind() == TReference::TokenString)
      return programme->FindSystemDeclaration("string");
    return programme->FindSystemDeclaration(IsRealLiteral(part->GetName()) ? "real" : "integer");
  default:
    break;
  }
  if (!part->IsResolved()) {
    const std::string name = part->GetName();
    // The two Boolean names keep their type even when the binder has left them unresolved; other
    // unresolved names have none.
    if (rtl::SameText(name, "true") || rtl::SameText(name, "false"))
      return FindSystemType(programme, "boolean");
    return nullptr;
  }
  // This must precede the declared type, since such a call takes its type from its argument. A
  // recognised call whose argument has no type returns null here and does not fall back to the
  // function's declaration.
  if (TCodeEntity *type = nullptr; OrdinalCallType(part, type))
    return type;
  return DeclaredTypeOf(part->GetDeclaration());
}

namespace {

// An ordinal type with a sub-range replaced by its bounds' type.
TCodeEntity *OrdinalBase(TCodeEntity *type) {
  // The low bound may itself have a sub-range type, so the step is repeated, with a limit against
  // circular bounds. For 1..10 the literal 1 leads to integer. A type that is no sub-range comes
  // back with its alias intact.
  for (int guard = 0; type && guard < 64; ++guard) {
    const auto *range = EntityAs<TSubRangeType>(TTypeChecker::Unalias(type));
    const TExpression *low = range ? range->GetLowBound() : nullptr;
    if (!low)
      return type;
    type = low->GetResultType();
  }
  return type;
}

// An ordinal type answers with its own base type and an array with that of its first index, so an
// array indexed by an enumeration gives the enumeration. Whatever has no resolvable index type
// falls back to integer.
TCodeEntity *LowHighType(TCodeEntity *type, const TProgramme *programme) {
  if (TTypeChecker::IsOrdinal(type))
    return OrdinalBase(type);
  const auto *array = EntityAs<TArrayTypeDeclaration>(TTypeChecker::Unalias(type));
  const TCodeEntityList *dimensions = array ? array->GetDimensions() : nullptr;
  if (EntityListCount(dimensions) > 0)
    if (TCodeEntity *index = ResolvedTypeOf(EntityAs<TReference>(dimensions->GetItem(0))))
      return OrdinalBase(index);
  return FindSystemType(programme, "integer");
}

} // namespace

// The return value says whether the part is a call to a function marked "LowHigh" or "Ordinal";
// the type is delivered separately and may be null even when the result is true. On false it is
// always null.
bool OrdinalCallType(const TReference *part, TCodeEntity *&type) {
  type = nullptr;
  if (!part || part->GetArgumentCount() == 0)
    return false;
  // The arguments may hang on a separate "(" part, in which case the function's name is the part
  // before it.
  const TReference *callee = part->IsSymbolChar('(') && part->HasPrevious() ? part->GetPrevious() : part;
  const auto *called = EntityAs<TDeclaration>(callee->GetDeclaration());
  if (!called)
    return false;
  const bool lowHigh = called->HasAttribute("LowHigh");
  if (!lowHigh && !called->HasAttribute("Ordinal"))
    return false;
  const TExpression *argument = part->GetArgument(0);
  type = argument ? argument->GetResultType() : nullptr;
  // An "Ordinal" function keeps the argument's type as it stands; a "LowHigh" one may be given an
  // array or a type, which has to be reduced to the type of its bounds.
  if (type && lowHigh)
    type = LowHighType(type, part->GetProgramme());
  return true;
}

TCodeEntity *GetReferenceType(const TReference *reference) { return LiteralAndDeclaredType(reference); }

// TOperator

namespace {

// One operator's spelling in each language. A row's position in the table is the operator code
// that the switches in this file compare against (0 is "=", 9 is "+", 18 is "and"), so rows must
// not be reordered or inserted in the middle.
struct TOperatorRow {
  const char *Pascal;
  const char *Basic;
  const char *C;
};

// Kinds 11, 12, 14 and 18 depend on the context (below).
constexpr std::array<TOperatorRow, 21> Operators = {{
    {"=", "=", "=="},     {">", ">", ">"},       {"<", "<", "<"},     {"<=", "<=", "<="}, {">=", ">=", ">="},
    {"<>", "<>", "!="},   {"In", "In", "In"},    {"Is", "Is", "Is"},  {"As", "As", "As"}, {"+", "+", "+"},
    {"-", "-", "-"},      {"Or", "Or", "||"},    {"Xor", "Xor", "!="}, {"*", "*", "*"},   {"/", "/", "/"},
    {"DIV", "\\", "/"},   {"/", "/", "/"},       {"MOD", "MOD", "%"}, {"and", "and", "&&"}, {"SHL", "<<", "<<"},
    {"SHR", ">>", ">>"},
}};

// Tells whether "/" may mean integer division in the source: in C# and Java it does between
// integers, in Pascal it does not. An entity outside a unit counts as not C-style.
bool InCStyleUnit(const TCodeEntity *entity) {
  const TUnit *unit = entity->GetUnit();
  if (!unit)
    return false;
  const auto language = TUnitLanguage(unit->GetLanguage());
  return language == TUnitLanguage::CSharp || language == TUnitLanguage::Java;
}

// Typing for one operand, whether nested expression or reference.
TCodeEntity *TermType(const TCodeEntity *term) {
  if (const auto *expression = EntityAs<TExpression>(term))
    return expression->GetResultType();
  const auto *reference = EntityAs<TReference>(term);
  // An operand taken with "@" is an address.
  if (reference && reference->GetChainStart()->IsAddressOf())
    return FindSystemType(reference->GetProgramme(), "pointer");
  return GetReferenceType(reference);
}

} // namespace

// The context is the result type of the whole enclosing expression, not of the two neighbouring
// operands. TOperator::GetResultType does not ask for the context in turn, so the two cannot
// recurse into each other.
bool TOperator::IsIntegerContext() const {
  const auto *expression = EntityAs<TExpression>(GetParent());
  return expression && TTypeChecker::IsIntegerType(expression->GetResultType());
}

std::string TOperator::GetPascalText() const {
  const uint8_t code = GetCode();
  if (code >= Operators.size())
    return "unknown";
  // In Pascal "/" yields a real, so 7 / 2 from a C-style unit has to be written 7 DIV 2 to keep
  // the result 3.
  if (code == 14 && InCStyleUnit(this) && IsIntegerContext())
    return "DIV";
  return Operators[code].Pascal;
}

std::string TOperator::GetBasicText() const {
  const uint8_t code = GetCode();
  if (code >= Operators.size())
    return GetPascalText();
  // Basic writes integer division as a backslash, so the same case as in GetPascalText needs its
  // own spelling here.
  if (code == 14 && InCStyleUnit(this) && IsIntegerContext())
    return "\\";
  return Operators[code].Basic;
}

std::string TOperator::GetCText() const {
  const uint8_t code = GetCode();
  if (code >= Operators.size())
    return "unknown";
  // Pascal uses one word for the logical and the bitwise form, where C has two symbols. An integer
  // result selects "|", "^" and "&". Otherwise Xor becomes "!=", which gives the same answer for
  // Booleans: true xor false and true != false are both true.
  const bool integerContext = (code == 11 || code == 12 || code == 18) && IsIntegerContext();
  if (code == 11)
    return integerContext ? "|" : "||";
  if (code == 12)
    return integerContext ? "^" : "!=";
  if (code == 18)
    return integerContext ? "&" : "&&";
  return Operators[code].C;
}

TCodeEntity *TOperator::GetResultType(TCodeEntity *left, TCodeEntity *right) const {
  const uint8_t code = GetCode();
  // Code 8 is "As", whose right operand names the type wanted. It is settled before the programme
  // check because it needs no System type.
  if (code == 8)
    return right;
  const TProgramme *programme = GetProgramme();
  if (!programme)
    return left;
  auto boolean = [&] { return FindSystemType(programme, "boolean"); };
  // The programme's own integer type is preferred; the System type of that name stands in when
  // there is none.
  auto integer = [&] {
    TCodeEntity *type = programme->GetIntegerType<TCodeEntity>();
    return type ? type : FindSystemType(programme, "integer");
  };
  const bool leftReal = TTypeChecker::IsRealType(left);
  const bool rightReal = TTypeChecker::IsRealType(right);
  switch (code) {
  case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    return boolean();
  case 9: case 10:
    // A real operand makes the sum real, on either side.
    return rightReal && !leftReal ? right : left;
  // These are logical only if both sides are Boolean. One operand that is not Boolean, or has no
  // type, makes the operation bitwise and the result integer.
  case 11: case 12: case 18:
    return TTypeChecker::IsBooleanType(left) && TTypeChecker::IsBooleanType(right) ? boolean() : integer();
  // As with sums, 3 * 2.5 is real although the left side is an integer. If neither side or the
  // left side is real, the left type stands.
  case 13: case 14: case 16:
    return rightReal && !leftReal ? right : left;
  case 15: case 17: case 19: case 20:
    return integer();
  default:
    return left;
  }
}

// TExpression

TExpression::TExpression(TCodeEntity *parent, bool implicit, bool isPublic) : TCodeEntity(parent, implicit, isPublic) {
  // The prefix has to be set explicitly: bits left at zero would read as a dereference, whereas 2
  // is the stored form of "no prefix".
  FFlags = (FFlags & ~PrefixMask) | (uint32_t(2) << PrefixShift);
  FTerms = IndexOf(new TCodeEntityList());
}

// Stored bits 14-13: 01 minus, 10 none, 11 not, 00 dereference.
uint8_t TExpression::GetUnaryOperator() const {
  const uint32_t stored = (GetFlags() & PrefixMask) >> PrefixShift;
  return stored == 0 ? UnaryDereference : uint8_t(stored - 1);
}

void TExpression::SetUnaryOperator(uint8_t value) {
  // Reverse of the mapping in GetUnaryOperator: minus (0) is stored as 1, none (1) as 2 and not
  // (2) as 3. Values from UnaryDereference upwards are stored as 0, so they cannot spill into
  // neighbouring flags.
  const uint32_t stored = value >= UnaryDereference ? 0 : uint32_t(value) + 1;
  SetFlags((GetFlags() & ~PrefixMask) | (stored << PrefixShift));
}

// Terms alternate between operand and operator, and the type is built strictly from left to right
// without precedence, so tighter binding must already be expressed by nested expressions. For 1 +
// 2.5 - 3 the type goes from integer to real and stays real. The result is not cached; each call
// walks the terms again and raises its errors again.
TCodeEntity *TExpression::GetResultType() const {
  const TCodeEntityList *terms = GetTerms();
  const int32_t count = EntityListCount(terms);
  if (count == 0)
    return nullptr;
  auto operand = [&](int32_t at) -> TCodeEntity * {
    auto *term = terms->Item<TCodeEntity>(at);
    if (term && (term->Is<TExpression>() || term->Is<TReference>()))
      return TermType(term);
    if (term)
      term->Error(msg::InvalidExpressionTerm, term->GetSourcePosition());
    return nullptr;
  };
  TCodeEntity *type = operand(0);
  for (int32_t at = 1; at < count; at += 2) {
    auto *op = EntityAs<TOperator>(terms->Item<TCodeEntity>(at));
    if (!op) {
      auto *term = terms->Item<TCodeEntity>(at);
      if (term)
        term->Error(msg::OperatorExpected, term->GetSourcePosition());
      return nullptr;
    }
    // A trailing operator without a right operand passes null on, which the operator's typing
    // accepts: a comparison is still Boolean.
    TCodeEntity *right = at + 1 < count ? operand(at + 1) : nullptr;
    type = op->GetResultType(type, right);
  }
  // The prefix applies to the finished type of all terms. A declared pointer yields its target, or
  // null if the target is not known; an untyped pointer or another pointer-like type has no target
  // to give and stays as it is.
  if (GetUnaryOperator() == UnaryDereference && TTypeChecker::IsPointerType(type))
    if (const auto *pointer = EntityAs<TPointerTypeDeclaration>(TTypeChecker::Unalias(type))) {
      const TReference *target = pointer->GetTargetType();
      return target ? DeclaredTypeOf(target->GetChainEnd()->GetDeclaration()) : nullptr;
    }
  return type;
}

// Looks through nesting: ((X)) is a single term, while (A + B) is not, although the outer
// expression holds one term. The prefix operator is not considered.
bool TExpression::IsSingleTerm() const {
  if (GetTermCount() != 1)
    return false;
  const auto *inner = EntityAs<TExpression>(GetTerm(0));
  return !inner || inner->IsSingleTerm();
}

// Unwraps nested single terms down to the reference. Prefixes on the way are dropped, so -X also
// returns X, and a caller to whom that matters must look at GetUnaryOperator.
TReference *TExpression::GetSingleReference() const {
  if (!IsSingleTerm())
    return nullptr;
  TCodeEntity *term = GetTerm(0);
  if (const auto *inner = EntityAs<TExpression>(term))
    return inner->GetSingleReference();
  return EntityAs<TReference>(term);
}

// The token kind is checked as well as the name, so an identifier spelled "nil" does not count. A
// nested expression around nil is not unwrapped.
bool TExpression::IsNilLiteral() const {
  if (GetTermCount() != 1)
    return false;
  const auto *reference = EntityAs<TReference>(GetTerm(0));
  return reference && reference->GetTokenKind() == TReference::TokenReservedWord &&
         rtl::SameText(reference->GetName(), "nil");
}

namespace {
// Returns the operator code for the plain form "left operator right" and -1 for anything else,
// which lets callers compare against a code without checking the shape first.
int MiddleOperator(const TExpression &expression) {
  if (expression.GetTermCount() != 3)
    return -1;
  const auto *op = EntityAs<TOperator>(expression.GetTerm(1));
  return op ? op->GetCode() : -1;
}

// Terms that are neither expressions nor references are not held against the operation and count
// as set typed.
bool SetTyped(const TCodeEntity *term) {
  if (const auto *expression = EntityAs<TExpression>(term))
    return TTypeChecker::IsSetType(expression->GetResultType());
  if (const auto *reference = EntityAs<TReference>(term))
    return TTypeChecker::IsSetType(GetReferenceType(reference));
  return true;
}

TReference *SingleReferenceOf(TCodeEntity *term) {
  if (const auto *expression = EntityAs<TExpression>(term))
    return expression->GetSingleReference();
  return EntityAs<TReference>(term);
}
} // namespace

// Codes 6 and 7 are the "In" and "Is" rows of the operator table.
bool TExpression::IsInTest() const { return MiddleOperator(*this) == 6; }
bool TExpression::IsTypeTest() const { return MiddleOperator(*this) == 7; }

// The listed operators also exist for other types, so both operands must be sets before the
// expression counts. Longer chains such as A + B + C held in one expression are not recognised,
// because MiddleOperator requires three terms.
bool TExpression::IsSetOperation() const {
  switch (MiddleOperator(*this)) {
  case 0: case 1: case 2: case 5: case 9: case 10: case 13:
    return SetTyped(GetTerm(0)) && SetTyped(GetTerm(2));
  default:
    return false;
  }
}

// Recognises an event compared with nil by "=" or "<>". The reference is written only on success,
// but operatorKind is already set for any three-term expression with an operator, so it means
// nothing by itself when the result is false.
bool TExpression::GetEventNilComparison(TReference *&reference, uint8_t &operatorKind) const {
  const int code = MiddleOperator(*this);
  if (code < 0)
    return false;
  operatorKind = uint8_t(code);
  if (code != 0 && code != 5)
    return false;
  TReference *left = SingleReferenceOf(GetTerm(0));
  TReference *right = SingleReferenceOf(GetTerm(2));
  if (!left || !right)
    return false;
  // Nil may stand on either side; the other side becomes the candidate for the event.
  TReference *other = rtl::SameText(left->GetName(), "nil") ? right : rtl::SameText(right->GetName(), "nil") ? left : nullptr;
  if (!other)
    return false;
  const auto *type = EntityAs<TFunctionType>(GetReferenceType(other));
  // The function type must be an "of object" one, that is, a method pointer; a plain function type
  // does not qualify.
  if (!type || type->GetEntityKind() != TEntityKind::FunctionType || !(type->GetFlags() & TDeclaration::OfObjectFlag))
    return false;
  reference = other;
  return true;
}

bool TExpression::IsOperandOfLargerExpression() const {
  const auto *parent = EntityAs<TExpression>(GetParent());
  return parent && parent->GetTermCount() > 1;
}

// Follows from the tree, not from the source text: the inner part of (A + B) * C and of -(A + B)
// needs parentheses, while an outermost expression or one merely wrapped in a prefix-free
// single-term parent does not.
bool TExpression::NeedsParentheses() const {
  if (IsSingleTerm())
    return false;
  if (IsOperandOfLargerExpression())
    return true;
  const auto *parent = EntityAs<TExpression>(GetParent());
  return parent && parent->GetUnaryOperator() != UnaryNone;
}

// The first term's position is used, which for a nested expression leads down to its first token;
// an empty expression falls back to its own.
TSourcePosition TExpression::GetSourcePosition() const {
  if (GetTermCount() > 0)
    if (TCodeEntity *first = GetTerm(0))
      return first->GetSourcePosition();
  return TCodeEntity::GetSourcePosition();
}

void TExpression::Dump(rtl::TStrings &lines) const { DumpIndented(lines, std::string()); }

void TExpression::DumpIndented(rtl::TStrings &lines, const std::string &indent) const {
  // Indexed by the value of GetUnaryOperator, so the order has to follow those values.
  static constexpr const char *UnaryNames[] = {"MINUS", "", "NOT", "DEREF"};
  const std::string unary = UnaryNames[GetUnaryOperator()];
  const bool parentheses = NeedsParentheses();
  // A negated operand in parentheses reads "EXPRESSION [NOT,()]"; the comma appears only if both
  // parts are present.
  lines.Add(indent + "EXPRESSION [" + unary + (!unary.empty() && parentheses ? "," : "") + (parentheses ? "()" : "") +
            "]");
  for (int32_t i = 0, n = GetTermCount(); i < n; ++i) {
    TCodeEntity *term = GetTerm(i);
    if (const auto *expression = EntityAs<TExpression>(term)) {
      expression->DumpIndented(lines, indent + "    ");
    } else if (const auto *reference = EntityAs<TReference>(term)) {
      std::string names;
      // The parts of a chain share one line, joined by bars: A.B.C is dumped as A|B|C.
      for (const TReference *part = reference; part; part = part->GetNext())
        names += (names.empty() ? "" : "|") + part->GetName();
      lines.Add(indent + "    " + names);
    } else if (const auto *op = EntityAs<TOperator>(term)) {
      lines.Add(indent + "    " + op->GetPascalText());
    }
  }
  lines.Add(indent + "}");
}

// Constant folding

namespace {

using TValue = TFoldedValue;
using TKind = TFoldedValue::TKind;

// Declared ahead because folding is mutually recursive: terms lead to expressions and literals,
// and both lead back to terms. An empty result anywhere means "not a constant" and is handed up
// unchanged.
std::optional<TValue> FoldTerm(const TCodeEntity *term, int depth);

std::optional<TValue> FoldLiteral(const TReference *reference, int depth) {
  // Just single-part references are folded; a qualified name or a member access is treated as not
  // constant.
  if (reference->GetNext())
    return std::nullopt;
  const std::string text = reference->GetName();
  TValue value;
  switch (reference->GetTokenKind()) {
  case TReference::TokenNumber: {
    if (!text.empty() && text[0] == '$') {
      char *end = nullptr;
      // Read as unsigned so that all 64 bits can be used: $FFFFFFFFFFFFFFFF becomes -1. Kind is
      // not set for integers here, so the default kind of TFoldedValue must remain Integer.
      value.Integer = int64_t(std::strtoull(text.c_str() + 1, &end, 16));
      // A lone "$" needs its own test, since the parser would stop at the end of the text and look
      // successful.
      if (text.size() == 1 || *end != '\0')
        return std::nullopt;
      return value;
    }
    char *end = nullptr;
    if (IsRealLiteral(text)) {
      value.Kind = TKind::Real;
      value.Real = std::strtod(text.c_str(), &end);
    } else {
      value.Integer = std::strtoll(text.c_str(), &end, 10);
    }
    // Text left over after the number, as in "12abc", rejects the literal instead of folding its
    // leading digits.
    if (text.empty() || *end != '\0')
      return std::nullopt;
    return value;
  }
  case TReference::TokenString:
    value.Kind = TKind::String;
    value.String = text;
    return value;
  default:
    break;
  }
  // A named constant is replaced by the value of its expression. This comes before the test for
  // "true" and "false", so a constant declared under such a name folds to its declared value.
  if (const auto *constant = EntityAs<TConstant>(reference->GetDeclaration())) {
    const TConstantExpression *holder = constant->GetValue();
    const TExpression *expression = holder ? holder->GetExpression() : nullptr;
    return expression ? FoldTerm(expression, depth + 1) : std::nullopt;
  }
  if (const auto *setConstructor = EntityAs<TSetConstructor>(reference->GetDeclaration())) {
    value.Kind = TKind::Set;
    const TCodeEntityList *elements = setConstructor->GetElements();
    for (int32_t i = 0, n = EntityListCount(elements); i < n; ++i) {
      const auto *element = elements->Item<TSetElement>(i);
      std::optional<TValue> low = element ? FoldTerm(element->GetLowValue(), depth + 1) : std::nullopt;
      // An element without a high value is a range of one, so [1, 3..5] becomes 1, 3, 4, 5.
      std::optional<TValue> high = element && element->GetHighValue() ? FoldTerm(element->GetHighValue(), depth + 1) : low;
      // The limit bounds the loop below to 256 values per element. Both ends must be integers, so
      // a range of character literals, which fold to strings, is not folded. A reversed range such
      // as 5..3 passes and adds nothing.
      if (!low || !high || low->Kind != TKind::Integer || high->Kind != TKind::Integer || high->Integer - low->Integer > 255)
        return std::nullopt;
      for (int64_t v = low->Integer; v <= high->Integer; ++v)
        value.Set.insert(v);
    }
    return value;
  }
  if (rtl::SameText(text, "true") || rtl::SameText(text, "false")) {
    value.Kind = TKind::Boolean;
    value.Boolean = rtl::SameText(text, "true");
    return value;
  }
  return std::nullopt;
}

// Meant for numeric values only; Apply calls it after ruling out the other kinds.
double AsReal(const TValue &v) { return v.Kind == TKind::Real ? v.Real : double(v.Integer); }

// Turns a three-way order (negative, zero, positive) into the answer for operator codes 0 to 5.
// Other codes give no value, which lets callers pass on whatever they have not handled.
std::optional<TValue> Compare(uint8_t code, int order) {
  TValue result;
  result.Kind = TKind::Boolean;
  switch (code) {
  case 0: result.Boolean = order == 0; break;
  case 1: result.Boolean = order > 0; break;
  case 2: result.Boolean = order < 0; break;
  case 3: result.Boolean = order <= 0; break;
  case 4: result.Boolean = order >= 0; break;
  case 5: result.Boolean = order != 0; break;
  default: return std::nullopt;
  }
  return result;
}

// Chooses the operation by the kinds of both operands, then by operator code. Apart from an
// integer tested against a set, and integers mixed with reals, differing kinds do not fold.
std::optional<TValue> Apply(uint8_t code, const TValue &a, const TValue &b) {
  TValue result;
  const bool numbers = (a.Kind == TKind::Integer || a.Kind == TKind::Real) && (b.Kind == TKind::Integer || b.Kind == TKind::Real);
  const bool integers = a.Kind == TKind::Integer && b.Kind == TKind::Integer;
  if (code == 6 && a.Kind == TKind::Integer && b.Kind == TKind::Set) {
    result.Kind = TKind::Boolean;
    result.Boolean = b.Set.count(a.Integer) > 0;
    return result;
  }
  if (a.Kind == TKind::Set && b.Kind == TKind::Set) {
    result.Kind = TKind::Set;
    switch (code) {
    case 9: result.Set = a.Set; result.Set.insert(b.Set.begin(), b.Set.end()); return result;
    case 10: for (int64_t v : a.Set) if (!b.Set.count(v)) result.Set.insert(v); return result;
    case 13: for (int64_t v : a.Set) if (b.Set.count(v)) result.Set.insert(v); return result;
    // Sets are only tested for equality here, so the 1 just means "different" and implies no
    // order.
    case 0: case 5: return Compare(code, a.Set == b.Set ? 0 : 1);
    default: return std::nullopt;
    }
  }
  if (a.Kind == TKind::String && b.Kind == TKind::String) {
    if (code == 9) {
      result.Kind = TKind::String;
      result.String = a.String + b.String;
      return result;
    }
    // The comparison is by character code and respects case. Operators other than "+" and the
    // comparisons are turned away by Compare.
    return Compare(code, a.String.compare(b.String));
  }
  if (a.Kind == TKind::Boolean && b.Kind == TKind::Boolean) {
    result.Kind = TKind::Boolean;
    switch (code) {
    case 11: result.Boolean = a.Boolean || b.Boolean; return result;
    case 12: result.Boolean = a.Boolean != b.Boolean; return result;
    case 18: result.Boolean = a.Boolean && b.Boolean; return result;
    // False orders before True: 0 - 1 gives a negative order, so False < True folds to true.
    default: return Compare(code, int(a.Boolean) - int(b.Boolean));
    }
  }
  if (!numbers)
    return std::nullopt;
  if (code <= 5) {
    const double x = AsReal(a), y = AsReal(b);
    return Compare(code, x < y ? -1 : x > y ? 1 : 0);
  }
  // Integer division in a C-style unit is kind 14 between integers.
  if (integers) {
    result.Kind = TKind::Integer;
    const int64_t x = a.Integer, y = b.Integer;
    switch (code) {
    case 9: result.Integer = x + y; return result;
    case 10: result.Integer = x - y; return result;
    case 13: result.Integer = x * y; return result;
    case 11: result.Integer = x | y; return result;
    case 12: result.Integer = x ^ y; return result;
    case 18: result.Integer = x & y; return result;
    // A shift count outside 0 to 63 is undefined in C++, so it is answered with 0 directly.
    // Working on unsigned values makes the right shift fill with zeros: -1 SHR 63 is 1.
    case 19: result.Integer = (y < 0 || y > 63) ? 0 : int64_t(uint64_t(x) << y); return result;
    case 20: result.Integer = (y < 0 || y > 63) ? 0 : int64_t(uint64_t(x) >> y); return result;
    case 14: case 15: case 17:
      // Both cases would be undefined in C++: division by zero, and the smallest integer divided
      // by -1, whose quotient does not fit. Otherwise the quotient is cut towards zero, so -7 and
      // 2 give -3 with remainder -1.
      if (y == 0 || (x == INT64_MIN && y == -1))
        return std::nullopt;
      result.Integer = code == 17 ? x % y : x / y;
      return result;
    default: break;
    }
  }
  // Reached by mixed or real operands, and by integers whose operator has no integer result: 7 and
  // 2 under code 16 give 3.5. Kind is therefore set again, replacing the Integer set above.
  const double x = AsReal(a), y = AsReal(b);
  result.Kind = TKind::Real;
  switch (code) {
  case 9: result.Real = x + y; return result;
  case 10: result.Real = x - y; return result;
  case 13: result.Real = x * y; return result;
  case 14: case 16:
    if (y == 0)
      return std::nullopt;
    result.Real = x / y;
    return result;
  default: return std::nullopt;
  }
}

std::optional<TValue> FoldExpression(const TExpression *expression, int depth) {
  const int32_t count = expression->GetTermCount();
  // Operands and operators alternate, so a complete expression has an odd number of terms.
  if (count == 0 || count % 2 == 0)
    return std::nullopt;
  std::optional<TValue> value = FoldTerm(expression->GetTerm(0), depth + 1);
  // Evaluates from left to right in the same order as TExpression::GetResultType, relying on
  // nesting for precedence. The loop also ends as soon as Apply finds no value.
  for (int32_t at = 1; value && at < count; at += 2) {
    const auto *op = EntityAs<TOperator>(expression->GetTerm(at));
    std::optional<TValue> right = FoldTerm(expression->GetTerm(at + 1), depth + 1);
    if (!op || !right)
      return std::nullopt;
    value = Apply(op->GetCode(), *value, *right);
  }
  if (!value)
    return std::nullopt;
  // The prefix acts on the finished value, not on the first term: minus on 2 + 3 gives -5. For
  // integers "not" inverts the bits, so not 5 is -6. A dereference needs memory at run time and
  // cannot be folded.
  switch (expression->GetUnaryOperator()) {
  case TExpression::UnaryMinus:
    if (value->Kind == TKind::Integer)
      value->Integer = -value->Integer;
    else if (value->Kind == TKind::Real)
      value->Real = -value->Real;
    else
      return std::nullopt;
    break;
  case TExpression::UnaryNot:
    if (value->Kind == TKind::Boolean)
      value->Boolean = !value->Boolean;
    else if (value->Kind == TKind::Integer)
      value->Integer = ~value->Integer;
    else
      return std::nullopt;
    break;
  case TExpression::UnaryDereference:
    return std::nullopt;
  default:
    break;
  }
  return value;
}

// Depth grows both on entering an expression's terms and on following a constant to its value, so
// one constant that names another uses two levels and chains of somewhat over a hundred still
// fold.
std::optional<TValue> FoldTerm(const TCodeEntity *term, int depth) {
  // Constants that name each other in a cycle end here.
  if (!term || depth > 256)
    return std::nullopt;
  if (const auto *expression = EntityAs<TExpression>(term))
    return FoldExpression(expression, depth);
  if (const auto *reference = EntityAs<TReference>(term))
    return FoldLiteral(reference, depth);
  return std::nullopt;
}

} // namespace

// A null expression or one that is not constant gives an empty result; no error is reported here,
// so that is left to the caller.
std::optional<TFoldedValue> FoldConstant(const TExpression *expression) { return FoldTerm(expression, 0); }

} // namespace bravel::compiler::model
