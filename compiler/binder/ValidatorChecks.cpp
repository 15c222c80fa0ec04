// The validator's checks of calls, operands, headers, classes, assignments,
// statements, units and properties.
#include "compiler/binder/ValidatorChecks.h"

#include "compiler/binder/DeclarationBinder.h"
#include "compiler/binder/Validator.h"
#include "compiler/binder/ValidatorMessages.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::binder::checks {

using namespace model;

// Reporting

void ValidatorErrorAt(TCodeEntity *entity, const std::string &text, const TSourcePosition &location) {
  // The maker passed here decides the class of the diagnostic; the helpers below differ from this
  // one in the maker, in the place, or in calling Warning.
  entity->Error(text, location, &MakeDiagnostic<TValidatorError>);
}

void ValidatorError(TCodeEntity *at, const std::string &text) { ValidatorErrorAt(at, text, at->GetSourcePosition()); }

void CompilerError(TCodeEntity *at, const std::string &text) {
  at->Error(text, at->GetSourcePosition(), &MakeDiagnostic<TCompilerError>);
}

void CompilerWarning(TCodeEntity *at, const std::string &text) {
  at->Warning(text, at->GetSourcePosition(), &MakeDiagnostic<TCompilerWarning>);
}

// Replaces each %s by the next value, in order. A placeholder without a value becomes empty text
// and surplus values are ignored: "%s and %s" with the single value "A" gives "A and ". Other
// percent signs are copied as they are, and the length test keeps a percent sign at the very end
// from reading past the text.
std::string Fill(const std::string &format, const std::vector<std::string> &values) {
  std::string text;
  size_t next = 0;
  for (size_t at = 0; at < format.size(); ++at) {
    if (format[at] == '%' && at + 1 < format.size() && format[at + 1] == 's') {
      text += next < values.size() ? values[next++] : std::string();
      // Steps over the s as well; the loop's own increment covers the percent sign.
      ++at;
    } else {
      text += format[at];
    }
  }
  return text;
}

// The text for a type in messages. A null type gives empty text, and a type without a name of its
// own, or one that is no declaration, falls back on its entity class name so the message still
// says something.
std::string TypeName(const TCodeEntity *type) {
  if (!type)
    return {};
  if (const auto *declaration = EntityAs<TDeclaration>(type)) {
    std::string name = declaration->GetName();
    if (!name.empty())
      return name;
  }
  return type->GetClassName();
}

namespace {

using TC = TTypeChecker;

std::string IncompatibleTypes(const TCodeEntity *a, const TCodeEntity *b) {
  return Fill(msg::IncompatibleTypesFormat, {TypeName(a), TypeName(b)});
}

// Keeps the type itself when unaliasing yields nothing, so a non-null argument gives a non-null
// result. Callers such as the equality rule in OperandsFit rely on this and use the result without
// a test.
const TCodeEntity *Plain(const TCodeEntity *type) {
  const TCodeEntity *plain = TC::Unalias(type);
  return plain ? plain : type;
}

// The type a reference chain stands for: its last part's by the reference
// rules (calls give their result, Low and High of an array an integer),
// else by the literal and declared-type rules.
TCodeEntity *ReferenceType(const TReference *reference) {
  // A function's own name standing for its result types as the result.
  if (reference->GetChainEnd()->IsResultReference())
    return GetReferenceType(reference);
  if (TCodeEntity *type = reference->GetResolvedType(true))
    return type;
  return GetReferenceType(reference);
}

// The type an operand of an expression stands for.
TCodeEntity *TermType(TCodeEntity *term) {
  if (auto *expression = EntityAs<TExpression>(term))
    return expression->GetResultType();
  if (auto *reference = EntityAs<TReference>(term))
    return ReferenceType(reference);
  // Any other kind of term has no known type. ValidateOperands takes null as unknown and doesn't
  // judge the pair.
  return nullptr;
}

// The type of a value. A constructor called through a class makes an object
// of that class, whichever ancestor declares the constructor: the argument
// part of such a call is bound to the declaring class.
const TCodeEntity *ValueType(const TExpression *expression) {
  if (!expression)
    return nullptr;
  // Just a lone reference without a unary operator can be a constructor call that needs the
  // special rule; everything else takes the expression's own result type.
  if (expression->IsSingleTerm() && expression->GetUnaryOperator() == TExpression::UnaryNone)
    if (const TReference *single = expression->GetSingleReference()) {
      const TReference *last = single->GetChainEnd();
      // In a call such as TChild.Create(5) the chain ends in the argument part, so the search
      // steps back to Create, whose part type is then asked for. Without this step the type would
      // come from the argument part, which is bound to the class that declares the constructor.
      if (last->IsSymbolChar('(') && last->HasPrevious() && last->GetPrevious()->IsConstructorCall())
        last = last->GetPrevious();
      // Needs a part in front: a constructor named without a class before it takes the ordinary
      // reference rules below.
      if (last->IsConstructorCall() && last->HasPrevious())
        if (const TCodeEntity *type = last->GetPartType())
          return type;
      return ReferenceType(single);
    }
  return expression->GetResultType();
}

// The base type of a sub-range: the type of its bounds.
const TCodeEntity *SubRangeBase(const TCodeEntity *type) {
  const auto *range = EntityAs<TSubRangeType>(Plain(type));
  if (!range)
    return nullptr;
  // The low bound alone decides: for a range 1..10 the result is the type of 1. A range without a
  // low bound gives null, which SubRangeOfOther takes as no match.
  const TExpression *bound = range->GetLowBound();
  return bound ? bound->GetResultType() : nullptr;
}

// True when one side is a sub-range whose base type agrees with the other side, tried in both
// directions. Two integer types agree even when they are different types, and so do two character
// types; for example, the range 1..10 fits any type that counts as an integer.
bool SubRangeOfOther(const TCodeEntity *a, const TCodeEntity *b) {
  auto baseFits = [](const TCodeEntity *range, const TCodeEntity *other) {
    const TCodeEntity *base = SubRangeBase(range);
    if (!base)
      return false;
    return TC::SameType(base, other) || (TC::IsInteger(base) && TC::IsInteger(other)) ||
           (TC::IsChar(base) && TC::IsChar(other));
  };
  return baseFits(a, b) || baseFits(b, a);
}

// Null stands both for a type that is no list and for an unknown element type; the set rules below
// let such operands pass.
const TCodeEntity *SetElementType(const TCodeEntity *set) {
  if (const auto *list = EntityAs<TListType>(Plain(set)))
    return list->GetElementType();
  return nullptr;
}

// Recognised by the type's name alone. The operator rules therefore test it beside TC::IsSet
// wherever a set may stand.
bool IsEmptySet(const TCodeEntity *type) { return TC::IsTypeNamed(type, "emptyset"); }

// Lets a rule for a mixed pair be written once: with IsInteger and IsPCharLike it accepts the
// integer on the left or on the right.
bool EitherWay(const TCodeEntity *a, const TCodeEntity *b, bool (*first)(const TCodeEntity *),
               bool (*second)(const TCodeEntity *)) {
  return (first(a) && second(b)) || (second(a) && first(b));
}

// Integers and reals may be mixed freely, but both sides have to be numbers.
bool Numeric(const TCodeEntity *left, const TCodeEntity *right) {
  return (TC::IsInteger(left) || TC::IsReal(left)) && (TC::IsInteger(right) || TC::IsReal(right));
}

// Plain gives null for an unknown type, so it is tested before its class is asked for.
bool IsInterfaceType(const TCodeEntity *type) { return Plain(type) && Plain(type)->Is<TInterfaceDeclaration>(); }
bool IsClassRefType(const TCodeEntity *type) { return Plain(type) && Plain(type)->Is<TClassRefType>(); }

// Whether the operator can combine the two types; codes outside the table
// combine anything.
bool OperandsFit(uint8_t code, const TCodeEntity *left, const TCodeEntity *right) {
  switch (code) {
  case 6: // In
    // Anything may be looked for in an empty set, since it has no element type to compare with.
    if (IsEmptySet(right))
      return true;
    if (!TC::IsSet(right))
      return false;
    {
      const TCodeEntity *element = SetElementType(right);
      // The left operand has to be assignable to the element type, the direction in which a value
      // would be put into the set. An unknown element type is accepted.
      return !element || TC::IsAssignable(element, left);
    }
  case 0: // =
  case 5: // <>
  case 1: // >
  case 2: // <
  case 3: // <=
  case 4: // >=
  {
    // Marks > and <, which sets don't support. The codes for <= and >= are left out of it, so two
    // sets may be compared with them as well as with = and <>.
    const bool ordered = code == 1 || code == 2;
    if (Numeric(left, right) || EitherWay(left, right, TC::IsInteger, TC::IsPCharLike) ||
        (TC::IsChar(left) && TC::IsChar(right)) || EitherWay(left, right, TC::IsChar, TC::IsPCharLike) ||
        (TC::IsString(left) && TC::IsString(right)) || (TC::IsPointerLike(left) && TC::IsPointerLike(right)) ||
        (TC::IsBoolean(left) && TC::IsBoolean(right)) || EitherWay(left, right, TC::IsVariant, TC::IsSimple) ||
        (TC::IsEnumeration(left) && TC::IsEnumeration(right)) || SubRangeOfOther(left, right))
      return true;
    if (!ordered && (TC::IsSet(left) || IsEmptySet(left)) && (TC::IsSet(right) || IsEmptySet(right)))
      return true;
    // The last resort for = and <> alone: two types of the same entity kind may be compared, such
    // as two records whatever their names. Primitive types share one kind, so they need the same
    // name too, compared without regard to case.
    if (code == 0 || code == 5) {
      const TCodeEntity *a = Plain(left), *b = Plain(right);
      if (a->GetEntityKind() == b->GetEntityKind())
        return !a->Is<TPrimitiveType>() ||
               rtl::SameText(static_cast<const TDeclaration *>(a)->GetName(), static_cast<const TDeclaration *>(b)->GetName());
    }
    return false;
  }
  case 9:  // +
  case 10: // -
    // The enumeration rule is one-sided: an enumeration on the left takes an integer on the right.
    // The integer and character pointer pair is accepted in either order.
    if (Numeric(left, right) || (TC::IsString(left) && TC::IsString(right)) ||
        (TC::IsEnumeration(left) && TC::IsInteger(right)) || EitherWay(left, right, TC::IsInteger, TC::IsPCharLike) ||
        (TC::IsPCharLike(left) && TC::IsPCharLike(right)))
      return true;
    if ((TC::IsSet(left) || IsEmptySet(left)) && (TC::IsSet(right) || IsEmptySet(right))) {
      const TCodeEntity *a = SetElementType(left), *b = SetElementType(right);
      // Both sets need the same element type. Where either is unknown, as it can be for an empty
      // set, the pair is accepted.
      return !a || !b || TC::SameType(a, b);
    }
    return false;
  case 11: // Or
  case 12: // Xor
  case 18: // and
    // Either both sides are logical or both are integers; a boolean with an integer is refused.
    return (TC::IsBoolean(left) && TC::IsBoolean(right)) || (TC::IsInteger(left) && TC::IsInteger(right));
  case 13: // *
  case 14: // /
  case 16: // division
    // Code 13 doubles as the set operator, so sets pass for * but not for the two divisions that
    // share this case.
    return Numeric(left, right) ||
           (code == 13 && (TC::IsSet(left) || IsEmptySet(left)) && (TC::IsSet(right) || IsEmptySet(right)));
  case 15: // DIV
  case 17: // MOD
  case 19: // SHL
  case 20: // SHR
    return TC::IsInteger(left) && TC::IsInteger(right);
  case 8: // As
    // The left side may be any pointer-like value, while the right side has to name a class or an
    // interface.
    return TC::IsPointerLike(left) && (TC::IsClass(right) || IsInterfaceType(right));
  case 7: // Is
    return (TC::IsClass(left) && TC::IsClass(right)) || (TC::IsPointerLike(left) && TC::IsClass(right)) ||
           (TC::IsClass(left) && IsClassRefType(right));
  default:
    return true;
  }
}

// The operator in the notation of the unit's language, so that a message shows the operator as
// that language writes it. An operator without a unit is shown in Pascal notation.
std::string OperatorText(const TOperator *op) {
  const TUnit *unit = op->GetUnit();
  const uint8_t language = unit ? unit->GetLanguage() : uint8_t(TUnitLanguage::Pascal);
  if (language == uint8_t(TUnitLanguage::Basic))
    return op->GetBasicText();
  if (language == uint8_t(TUnitLanguage::CSharp) || language == uint8_t(TUnitLanguage::Java))
    return op->GetCText();
  return op->GetPascalText();
}

bool SameName(const TDeclaration *a, const TDeclaration *b) {
  // Equal name symbols settle it at once. Otherwise the texts are compared without regard to case,
  // so Count and COUNT are the same name.
  return a->GetNameSymbol() == b->GetNameSymbol() || rtl::SameText(a->GetName(), b->GetName());
}

// Null means no container or a type that isn't known. The type comparisons below skip on null
// instead of reporting, so an unresolved type name doesn't bring further errors with it.
TTypeDeclaration *DeclaredType(const TContainerDeclaration *container) {
  return container ? ResolvedTypeOf(container->GetTypeReference()) : nullptr;
}

TFunctionParameter *ParameterAt(const TNamedEntityList *list, int32_t index) {
  return EntityAs<TFunctionParameter>(list->GetItem(index));
}

bool IsAbsent(const TCodeEntity *entity) { return entity == nullptr; }

// Calls

enum class TMismatch { None, Silent, TooMany, Types, NotEnough };

// Carries the latest recorded failure out of the trials, for the one message ValidateCall writes
// when no header fits. The argument and the two types are filled in for a Types failure and are
// null for the other reasons. It owns none of what it points to.
struct TCallTrial {
  TMismatch Reason = TMismatch::None;
  const TFunctionHeader *Header = nullptr;
  TExpression *Argument = nullptr;
  const TCodeEntity *ArgumentType = nullptr;
  const TCodeEntity *ParameterType = nullptr;
};

// Tries the arguments of the call on one header; a reason other than
// Silent is kept in last.
bool ArgumentsFit(const TFunctionHeader *header, const TReference *call, TCallTrial &last) {
  const TNamedEntityList *parameters = header->GetParameters();
  const int32_t parameterCount = EntityListCount(parameters);
  // A null call is a routine named without parentheses. It counts as zero arguments, so it fits
  // when every parameter has a default value or when there are none.
  const int32_t argumentCount = call ? call->GetArgumentCount() : 0;
  if (argumentCount > parameterCount) {
    // The short initialiser resets the remaining members to null, so nothing of an earlier Types
    // failure is left in the record.
    last = {TMismatch::TooMany, header};
    return false;
  }
  // An intrinsic marked "Ordinal" takes a value of any ordinal type.
  const bool ordinal = header->HasAttribute("Ordinal");
  for (int32_t at = 0; at < argumentCount; ++at) {
    TExpression *argument = call->GetArgument(at);
    const TFunctionParameter *parameter = ParameterAt(parameters, at);
    if (!argument || !parameter)
      continue;
    const TCodeEntity *parameterType = DeclaredType(parameter);
    // A parameter without a known type takes any argument.
    if (!parameterType)
      continue;
    // Refuses nil for a variant parameter without recording a reason. The record keeps what an
    // earlier header left there, or None, and with None ValidateCall reports nothing.
    if (argument->IsNilLiteral() && TC::IsVariant(parameterType))
      return false;
    const TCodeEntity *argumentType = ValueType(argument);
    // For a routine marked ordinal the first argument is tested for being ordinal, in place of the
    // match against the declared parameter type. The later arguments follow the usual assignment
    // rule.
    const bool fits = ordinal && at == 0 ? TC::IsOrdinal(argumentType) : TC::IsAssignable(parameterType, argumentType);
    // An argument of unknown type is let through. Its own cause is a matter for other checks, and
    // a type message here would have no type to show.
    if (argumentType && !fits) {
      last = {TMismatch::Types, header, argument, argumentType, parameterType};
      return false;
    }
  }
  // The parameters the call leaves out must have defaults. With the parameters a, b = 2 and c and
  // one argument, the loop starts at b, which passes, and stops at c with NotEnough.
  for (int32_t at = argumentCount; at < parameterCount; ++at) {
    const TFunctionParameter *parameter = ParameterAt(parameters, at);
    if (parameter && IsAbsent(parameter->GetDefaultValue())) {
      last = {TMismatch::NotEnough, header};
      return false;
    }
  }
  return true;
}

// The group's head, then each header of its overload list.
std::vector<TFunctionHeader *> OverloadGroup(TFunctionHeader *header) {
  // Moves from the given header to its primary header, and from there to the primary of the first
  // overload where one is set, because the overload list is read from that head. A routine without
  // overloads gives a group of one.
  TFunctionHeader *head = header->GetPrimaryHeader();
  if (TFunctionHeader *first = head->GetFirstOverload())
    head = first->GetPrimaryHeader();
  std::vector<TFunctionHeader *> group{head};
  const TCodeEntityList *overloads = head->GetOverloads();
  // Headers already in the group are left out by entity identity, so a head that is also listed
  // among its own overloads is tried once.
  for (int32_t at = 0; at < EntityListCount(overloads); ++at)
    if (auto *overload = EntityAs<TFunctionHeader>(overloads->GetItem(at)))
      if (std::find_if(group.begin(), group.end(), [&](auto *seen) { return SameEntity(seen, overload); }) ==
          group.end())
        group.push_back(overload);
  return group;
}

TFunctionHeader *FirstFitting(const std::vector<TFunctionHeader *> &headers, const TReference *call,
                              TCallTrial &last) {
  // The order of the group decides. When two headers both accept the arguments the earlier one is
  // taken; the fits are not ranked by closeness.
  for (TFunctionHeader *header : headers)
    if (ArgumentsFit(header, call, last))
      return header;
  return nullptr;
}

// The header that describes what a called declaration calls.
TFunctionHeader *CalledHeader(TCodeEntity *declaration) {
  if (auto *header = EntityAs<TFunctionHeader>(declaration))
    return header;
  // A declaration that is no routine may still be callable through its type: it is a function type
  // itself, or something declared with one, possibly through an alias. A property is excluded, so
  // an invocation bound to a property has no header here and ValidateCall leaves it alone.
  TCodeEntity *type = EntityAs<TFunctionType>(declaration);
  if (!type)
    if (const auto *container = EntityAs<TContainerDeclaration>(declaration);
        container && !container->Is<TProperty>() && !container->Is<TFunctionHeader>())
      type = const_cast<TCodeEntity *>(Plain(DeclaredType(container)));
  if (auto *procedural = EntityAs<TFunctionType>(type))
    return procedural->GetHeader<TFunctionHeader>();
  return nullptr;
}

// The result type of a routine, nil for a procedure or an unknown type.
TTypeDeclaration *ResultType(const TFunctionHeader *header) {
  return header && header->GetFunctionKind() == TFunctionKind::Function ? DeclaredType(header) : nullptr;
}

// After rebinding a call, its argument part and the parts after it were
// bound against the old routine's result: they are bound again when that
// result differs.
void RebindFollowingParts(TReference *callee, TReference *call, const TFunctionHeader *previous,
                          const TFunctionHeader *matched) {
  const TTypeDeclaration *before = ResultType(previous), *after = ResultType(matched);
  // With the same result type the later parts are still bound correctly, so they keep their
  // declarations.
  if (SameEntity(before, after))
    return;
  // Without an argument part the call and the callee are the same part, and work starts at the one
  // after it, so that the callee keeps the header just chosen. In F(1).Name the callee is F, so
  // the argument part is bound again first and Name second. Left to right is needed because a
  // member is searched in the type of what stands before its dot.
  for (TReference *part = SameEntity(call, callee) ? callee->GetNext() : call; part; part = part->GetNext()) {
    // The old declaration is cleared and the part marked before it is bound again, so a part that
    // now fails doesn't go on pointing into the former result type. Failures are reported here.
    part->SetDeclaration(nullptr);
    part->SetNeedsBinding(true);
    BindReference(part, bmAll, true);
  }
}

void Rebind(TReference *callee, TReference *call, TFunctionHeader *matched) {
  // Read before SetDeclaration replaces it: the former header is needed afterwards to compare the
  // two result types.
  auto *previous = EntityAs<TFunctionHeader>(callee->GetDeclaration());
  const TUnit *unit = callee->GetUnit();
  // The chosen overload may belong to another unit than the one bound before, so the link kind is
  // worked out anew. A callee whose own unit is unknown is treated as linking to another unit.
  callee->SetLinkKind(unit && SameEntity(matched->GetUnit(), unit) ? TReference::LinkInUnit
                                                                   : TReference::LinkToOtherUnit);
  callee->SetDeclaration(matched);
  RebindFollowingParts(callee, call, previous, matched);
}

// Serialisable types

bool IsSerializableType(const TCodeEntity *type, std::vector<const TCodeEntity *> &chain,
                        std::vector<std::string> &names);

// Shows a list by its element type, for example "List Of TOrder" for a list whose elements are of
// a class TOrder; used for the message and for the path in it.
std::string SerializableTypeName(const TCodeEntity *type) {
  if (const auto *list = EntityAs<TDynaListTypeDeclaration>(Plain(type)))
    return "List Of " + TypeName(list->GetElementType());
  return TypeName(type);
}

bool ClassIsSerializable(const TClassDeclaration *declaration, std::vector<const TCodeEntity *> &chain,
                         std::vector<std::string> &names) {
  // The inherited part counts as well: a class fails as soon as its parent does, before its own
  // fields are looked at.
  if (const TClassDeclaration *parent = declaration->GetParentClass())
    if (!IsSerializableType(parent, chain, names))
      return false;
  const TNamedEntityList *fields = declaration->GetFields();
  for (int32_t at = 0; at < EntityListCount(fields); ++at) {
    const auto *field = EntityAs<TField>(fields->GetItem(at));
    if (!field || field->GetVisibility() == 1 || field->GetVisibility() == 3)
      continue;
    const TCodeEntity *type = DeclaredType(field);
    // A field of unknown type doesn't make the class fail. The first field that fails ends the
    // search, which leaves its path in names.
    if (type && !IsSerializableType(type, chain, names))
      return false;
  }
  return true;
}

// Searches depth first, with chain holding the types being examined and names their texts. A type
// that passes takes itself off both lists again; one that fails stays on. After a failure names
// therefore runs from the outermost type to the offending one: if TA has a field of TB and TB has
// a field of a pointer type P, it holds TA, TB and P.
bool IsSerializableType(const TCodeEntity *type, std::vector<const TCodeEntity *> &chain,
                        std::vector<std::string> &names) {
  const TCodeEntity *plain = Plain(type);
  // A type already being examined further out is taken as passing. This ends the recursion for a
  // class with a field of its own type; the outer examination still decides about it.
  for (const TCodeEntity *seen : chain)
    if (SameEntity(seen, plain))
      return true;
  chain.push_back(plain);
  names.push_back(SerializableTypeName(type));
  bool passes = false;
  if (TC::IsTypeNamed(type, "tserializable") || TC::IsString(type) || TC::IsBoolean(type) || TC::IsReal(type) ||
      TC::IsInteger(type) || TC::IsTypeNamed(type, "tdatetime") || TC::IsTypeNamed(type, "tdate") ||
      TC::IsTypeNamed(type, "ttime") || TC::IsEnumeration(type)) {
    passes = true;
  } else if (const auto *list = EntityAs<TDynaListTypeDeclaration>(plain)) {
    const TCodeEntity *element = list->GetElementType();
    // A list passes with class or string elements alone. A list of integers fails here although an
    // integer by itself passes, and since the element is not examined the path ends at the list.
    passes = element && (TC::IsClass(element) || TC::IsString(element)) && IsSerializableType(element, chain, names);
  } else if (const auto *declaration = EntityAs<TClassDeclaration>(plain); declaration && declaration->IsSerializable()) {
    passes = ClassIsSerializable(declaration, chain, names);
  }
  if (passes) {
    // Both lists shrink together so that their entries keep matching.
    chain.pop_back();
    names.pop_back();
  }
  return passes;
}

void ValidatePublishedMembers(TClassDeclaration *declaration) {
  if (!declaration->IsWebMethod() || !declaration->IsWSPublished())
    return;
  const int32_t count = declaration->GetWebMethodParameterCount();
  for (int32_t at = 0; at < count; ++at) {
    TField *field = declaration->GetWebMethodParameter(at);
    const TCodeEntity *type = field ? DeclaredType(field) : nullptr;
    if (!type)
      continue;
    // Made anew for each parameter, because a failure leaves its path in both lists.
    std::vector<const TCodeEntity *> chain;
    std::vector<std::string> names;
    if (IsSerializableType(type, chain, names))
      continue;
    std::string path;
    // Joins the path with arrows, as in TA->TB->P, so the message leads from the parameter's type
    // to the type that can't be serialised.
    for (const std::string &name : names)
      path += (path.empty() ? "" : "->") + name;
    ValidatorError(field, Fill(msg::CannotBePublished, {field->GetName(), SerializableTypeName(type), path}));
  }
}

// Headers

enum class TDifference { None, Kind, ReturnType, Name, ParameterCount, ParameterName, ParameterType };

const char *DifferenceText(TDifference difference) {
  switch (difference) {
  case TDifference::None:
  case TDifference::Kind:
    return msg::MismatchingDeclarations;
  case TDifference::ReturnType:
    return msg::IncompatibleReturnTypes;
  case TDifference::Name:
    return msg::MismatchedNames;
  case TDifference::ParameterCount:
    return msg::MismatchedParameterCount;
  case TDifference::ParameterName:
    return msg::MismatchedParameterNames;
  case TDifference::ParameterType:
    return msg::MismatchedParameterTypes;
  }
  // Reached by a value outside the enumeration, as the switch covers all its members.
  return msg::MismatchingDeclarations;
}

// The first difference of an implementation from a declaration; at is the
// parameter for a parameter difference.
TDifference Compare(const TFunctionHeader *implementation, const TFunctionHeader *declaration,
                    TFunctionParameter *&at) {
  at = nullptr;
  if (implementation->GetFunctionKind() != declaration->GetFunctionKind())
    return TDifference::Kind;
  // Result types are compared for functions alone, and just when both are known. An implementation
  // that leaves out its result type therefore agrees with the declaration.
  if (implementation->GetFunctionKind() == TFunctionKind::Function) {
    const TCodeEntity *mine = DeclaredType(implementation), *theirs = DeclaredType(declaration);
    if (mine && theirs && !TC::SameType(mine, theirs))
      return TDifference::ReturnType;
  }
  if (!SameName(implementation, declaration))
    return TDifference::Name;
  // The implementation's own list: GetParameters answers the declaration's
  // for an implementation that lists fewer.
  const TNamedEntityList *own = implementation->GetParametersField();
  const TNamedEntityList *declared = declaration->GetParametersField();
  const int32_t count = EntityListCount(own);
  // An implementation may list fewer parameters than its declaration, but not more. With two
  // declared, none or one passes this test and the loop compares the ones listed; three is a
  // difference.
  if (count > EntityListCount(declared))
    return TDifference::ParameterCount;
  for (int32_t index = 0; index < count; ++index) {
    TFunctionParameter *mine = ParameterAt(own, index);
    const TFunctionParameter *theirs = ParameterAt(declared, index);
    if (!mine || !theirs)
      continue;
    // Set before the comparisons so that each return below names the parameter concerned; it is
    // cleared again when all of them agree.
    at = mine;
    if (!SameName(mine, theirs))
      return TDifference::ParameterName;
    // Having a type on one side alone is a difference even if that type is not resolved. The types
    // themselves are compared just when both are known.
    const bool mineTyped = mine->GetTypeReference() != nullptr, theirsTyped = theirs->GetTypeReference() != nullptr;
    if (mineTyped != theirsTyped)
      return TDifference::ParameterType;
    const TCodeEntity *mineType = DeclaredType(mine), *theirType = DeclaredType(theirs);
    if (mineType && theirType && !TC::SameType(mineType, theirType))
      return TDifference::ParameterType;
  }
  at = nullptr;
  return TDifference::None;
}

void ValidateDeclarationConsistency(TFunctionHeader *header) {
  if (!header->IsSeparateImplementation())
    return;
  TFunctionHeader *declaring = header->GetDeclaringHeader();
  if (!declaring || SameEntity(declaring, header))
    return;
  // The implementation may belong to any overload of the declared name, so one candidate that
  // agrees is enough. The declaring header is moved to the front and thus compared first.
  std::vector<TFunctionHeader *> candidates = OverloadGroup(declaring);
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [&](auto *candidate) { return SameEntity(candidate, declaring); }),
                   candidates.end());
  candidates.insert(candidates.begin(), declaring);
  TDifference last = TDifference::None;
  TFunctionParameter *lastAt = nullptr;
  for (TFunctionHeader *candidate : candidates) {
    // The group can contain the implementation itself. Comparing it with itself would find no
    // difference and end the check with success.
    if (SameEntity(candidate, header))
      continue;
    TFunctionParameter *at = nullptr;
    const TDifference difference = Compare(header, candidate, at);
    if (difference == TDifference::None)
      return;
    // Each failing candidate overwrites the one before, so the message describes the difference
    // from the last candidate compared.
    last = difference;
    lastAt = at;
  }
  // Still None when there was no candidate to compare with; then there is nothing to report.
  if (last == TDifference::None)
    return;
  const std::string text = msg::DeclarationOf + header->GetName() + DifferenceText(last);
  ValidatorError(lastAt ? static_cast<TCodeEntity *>(lastAt) : header, text);
}

// The method of the same name and signature in the class's methods that is
// not an override.
TFunctionHeader *FindNonOverride(const TClassDeclaration *declaration, const TFunctionHeader *header) {
  const TNamedEntityList *methods = declaration->GetMethods();
  for (int32_t at = 0; at < EntityListCount(methods); ++at) {
    auto *method = EntityAs<TFunctionHeader>(methods->GetItem(at));
    // Overrides are passed over so that the search goes on to the ancestor that introduced the
    // method. It is that declaration whose directives tell whether overriding is allowed.
    if (method && SameName(method, header) && method->SameParameters(header) && !(method->GetDirectives() & fdOverride))
      return method;
  }
  return nullptr;
}

void ValidateOverride(TFunctionHeader *header) {
  // The declaration in the class carries this check, so a separate implementation is not reported
  // a second time.
  if (!(header->GetDirectives() & fdOverride) || header->IsSeparateImplementation())
    return;
  auto *owner = EntityAs<TClassDeclaration>(header->GetParent());
  if (!owner)
    owner = header->FindOwner<TClassDeclaration>();
  // An override in a class whose ancestry is unknown follows from the
  // error of its unresolved ancestor.
  if (!owner || owner->IsExternal() || owner->HasUnresolvedAncestor())
    return;
  std::vector<const TClassDeclaration *> ancestors;
  owner->CollectAncestors(ancestors);
  for (const TClassDeclaration *ancestor : ancestors) {
    if (SameEntity(ancestor, owner))
      continue;
    if (TFunctionHeader *inherited = FindNonOverride(ancestor, header)) {
      // The first ancestor with a matching method that isn't an override settles the question,
      // whether or not it gives an error; later ancestors are not looked at.
      if (!(inherited->GetDirectives() & (fdVirtual | fdDynamic)))
        ValidatorError(header, msg::CannotOverrideStatic);
      return;
    }
  }
  // Reached when no ancestor has a method of this name and these parameters, a different parameter
  // list included.
  ValidatorError(header, Fill(msg::MethodNotFoundInBase, {header->GetName()}));
}

// Properties

void ValidateAccessor(TProperty *property, TReference *accessor, bool writer, const TCodeEntity *propertyType) {
  if (!accessor)
    return;
  // The accessor may be a chain such as FData.Count; its last part is what is read or written.
  TReference *last = accessor->GetChainEnd();
  TCodeEntity *declaration = last->GetDeclaration();
  // An accessor that isn't resolved has nothing to compare.
  if (!declaration)
    return;
  const TCodeEntity *accessorType = nullptr;
  if (auto *header = EntityAs<TFunctionHeader>(declaration)) {
    const TNamedEntityList *indexes = property->GetParameters();
    const TNamedEntityList *parameters = header->GetParameters();
    const int32_t indexCount = EntityListCount(indexes), parameterCount = EntityListCount(parameters);
    // A reader has to be a function with one parameter for each index, a writer a procedure with
    // one more for the value. A property with one index thus needs a reader with one parameter and
    // a writer with two.
    bool fits = header->GetFunctionKind() == (writer ? TFunctionKind::Procedure : TFunctionKind::Function) &&
                parameterCount == indexCount + (writer ? 1 : 0);
    for (int32_t at = 0; fits && at < indexCount; ++at) {
      const auto *index = EntityAs<TContainerDeclaration>(indexes->GetItem(at));
      const TFunctionParameter *parameter = ParameterAt(parameters, at);
      if (!index || !parameter || !index->GetTypeReference() || !parameter->GetTypeReference())
        continue;
      const TCodeEntity *indexType = DeclaredType(index), *parameterType = DeclaredType(parameter);
      if (indexType && parameterType && !TC::SameType(indexType, parameterType))
        fits = false;
    }
    if (fits && writer) {
      // The value is the writer's last parameter. It exists here because a fitting writer has at
      // least one parameter. It may not be var or out, as the property passes a value to it.
      const uint8_t mode = ParameterAt(parameters, parameterCount - 1)->GetParameterMode();
      fits = mode != TFunctionParameter::ModeVar && mode != TFunctionParameter::ModeOut;
    }
    if (!fits) {
      ValidatorError(accessor, msg::IncompatibleParameterList);
      return;
    }
    // For a writer the type to match is that of the value parameter, for a reader that of the
    // result.
    accessorType = writer ? DeclaredType(ParameterAt(parameters, parameterCount - 1)) : DeclaredType(header);
  } else if (auto *container = EntityAs<TContainerDeclaration>(declaration)) {
    accessorType = DeclaredType(container);
  }
  // The types have to be the same; being assignable is not enough for an accessor.
  if (accessorType && !TC::SameType(propertyType, accessorType))
    ValidatorError(accessor, IncompatibleTypes(propertyType, accessorType));
}

// Statements

bool IsFunctionResult(const TReference *variable, const TCodeEntity *declaration) {
  // The result is recognised in three ways: a reference marked as such, a routine's own name, and
  // the word result in any case inside a function body. ValidateFor lets it serve as a control
  // variable wherever it is declared.
  if (variable->IsResultReference())
    return true;
  if (declaration->Is<TFunctionHeader>())
    return true;
  return rtl::SameText(variable->GetName(), "result") && variable->FindOwner<TFunctionBody>() != nullptr;
}

// The block a for loop's control variable must be declared in: the loop's
// own; the parameters of the loop's routine count as its own.
bool DeclaredInBlock(const TCodeEntity *declaration, const TBlock *block) {
  if (const auto *parameter = EntityAs<TFunctionParameter>(declaration)) {
    const auto *header = parameter->FindOwner<TFunctionHeader>();
    const TBlock *own = header ? header->GetBlock() : nullptr;
    return own && SameEntity(own, block);
  }
  return SameEntity(declaration->FindOwner<TBlock>(), block);
}

} // namespace

// Checks a call against all overloads of the routine the name was bound to, and binds the name to
// the first one that fits. If none fits, the recorded failure becomes the error and the binding
// stays as it was.
void ValidateCall(TReference *reference) {
  if (!reference->IsInvocation(true))
    return;
  TReference *callee = reference;
  TReference *call = nullptr;
  // A call with parentheses arrives as its argument part, and the routine is the part before it. A
  // call without them arrives as the routine's name, and call stays null.
  if (reference->IsSymbolChar('(') && reference->HasPrevious()) {
    callee = reference->GetPrevious();
    call = reference;
  }
  if (!callee->IsResolved())
    return;
  TFunctionHeader *called = CalledHeader(callee->GetDeclaration());
  // Routines with the open parameter directive are not checked against their parameter list at
  // all.
  if (!called || (called->GetDirectives() & fdOpenParameter))
    return;
  TCallTrial last;
  TFunctionHeader *matched = FirstFitting(OverloadGroup(called), call, last);
  // An override may hide overloads that exist just in an ancestor. The ancestors are searched in
  // the order given, each method of the same name with its whole group, until one accepts the
  // arguments.
  if (!matched && (called->GetDirectives() & fdOverride))
    if (const TClassDeclaration *owner = called->GetOwnerClass()) {
      std::vector<const TClassDeclaration *> ancestors;
      owner->CollectAncestors(ancestors);
      for (const TClassDeclaration *ancestor : ancestors) {
        if (SameEntity(ancestor, owner))
          continue;
        const TNamedEntityList *methods = ancestor->GetMethods();
        for (int32_t at = 0; !matched && at < EntityListCount(methods); ++at)
          if (auto *method = EntityAs<TFunctionHeader>(methods->GetItem(at)); method && SameName(method, called))
            matched = FirstFitting(OverloadGroup(method), call, last);
        if (matched)
          break;
      }
    }
  if (!matched) {
    // Named after the header the failure was recorded for, which during the ancestor search may be
    // another than the one called.
    const std::string name = last.Header ? last.Header->GetName() : called->GetName();
    switch (last.Reason) {
    // Without a recorded reason nothing is reported; this happens when a nil passed to a variant
    // parameter was the sole obstacle.
    case TMismatch::None:
    case TMismatch::Silent:
      break;
    case TMismatch::NotEnough:
      // A method named without arguments may be the handler set to an
      // event its class inherits from an ancestor nobody declares.
      if (const TClassDeclaration *owner = called->GetOwnerClass(); owner && owner->HasUnresolvedAncestor())
        break;
      ValidatorError(reference, msg::NotEnoughParameters + name + "\"");
      break;
    case TMismatch::TooMany:
      ValidatorError(reference, msg::TooManyParameters + name + "\"");
      break;
    case TMismatch::Types:
      // A class whose ancestry is unknown may well fit: its unresolved
      // ancestor is the error.
      if (const auto *argument = EntityAs<TClassDeclaration>(last.ArgumentType);
          argument && argument->HasUnresolvedAncestor())
        break;
      ValidatorError(last.Argument, std::string(msg::IncompatibleCallParameterTypes) + " \"" +
                                        TypeName(last.ArgumentType) + "\" and \"" + TypeName(last.ParameterType) +
                                        "\"");
      break;
    }
    return;
  }
  // Only a call of a routine is rebound: a procedural variable stays what
  // it is.
  if (callee->GetDeclaration()->Is<TFunctionHeader>() && !SameEntity(matched, callee->GetDeclaration()))
    Rebind(callee, call ? call : callee, matched);
}

// Checks the pairs of a flat list in which operands and operators alternate. The type so far is
// the left side of the next pair: in a + b = c the terms 0 to 2 are checked first, then the type
// of a + b is compared with c.
void ValidateOperands(TExpression *expression) {
  const int32_t count = expression->GetTermCount();
  if (count == 0)
    return;
  TCodeEntity *left = TermType(expression->GetTerm(0));
  // The index stands on the operator and at + 1 on its right operand; an operator at the end
  // without an operand is not looked at.
  for (int32_t at = 1; at + 1 < count; at += 2) {
    auto *op = EntityAs<TOperator>(expression->GetTerm(at));
    TCodeEntity *rightTerm = expression->GetTerm(at + 1);
    TCodeEntity *right = TermType(rightTerm);
    if (left && right && op && !OperandsFit(op->GetCode(), left, right)) {
      const std::string text = std::string(msg::IncompatibleTypes) + " \"" + TypeName(left) + "\" and \"" +
                               TypeName(right) + "\" (" + OperatorText(op) + ")";
      ValidatorErrorAt(op, text, op->GetSourcePosition());
    } else if (left && right && !op) {
      const std::string text = std::string(msg::IncompatibleTypes) + " \"" + TypeName(left) + "\" and \"" +
                               TypeName(right) + "\" (" + msg::NoOperatorSpecified + ")";
      // With no operator present there is no operator to mark, so the error goes to the second of
      // the two neighbouring operands.
      ValidatorErrorAt(rightTerm, text, rightTerm->GetSourcePosition());
    }
    // An unknown type on either side, or a missing operator, makes the running type null, and it
    // stays null to the end of the expression. One unknown operand therefore doesn't cause further
    // errors.
    left = op && left && right ? op->GetResultType(left, right) : nullptr;
  }
}

void ValidateFunctionHeader(TFunctionHeader *header) {
  ValidateDeclarationConsistency(header);
  ValidateOverride(header);
  if (header->IsJavaScript()) {
    // A header marked as JavaScript carries its body as lines of text; no list and an empty list
    // both count as an incomplete body.
    const TCodeEntityStrings *lines = header->GetJavaScriptCode();
    if (!lines || lines->GetCount() == 0)
      ValidatorError(header, msg::IncompleteInlineJavaScript);
  }
}

void ValidateSetElement(TSetElement *element) {
  TExpression *value = element->GetLowValue();
  // A value whose type is known is fine, and an element without a low value has nothing to
  // examine. What follows looks for the reason a type is missing.
  if (!value || value->GetResultType())
    return;
  // A name the binder could not resolve was reported by the binder.
  std::vector<TReference *> references;
  value->CollectReferences(references);
  for (TReference *reference : references)
    if (!reference->IsResolved() && reference->GetTokenKind() == TReference::TokenIdentifier)
      return;
  ValidatorError(element, msg::CannotDetermineSetType);
}

void ValidateClass(TClassDeclaration *declaration) {
  const TNamedEntityList *ancestors = declaration->GetAncestors();
  const int32_t ancestorCount = EntityListCount(ancestors);
  if (ancestorCount > 0) {
    // A parent that isn't resolved ends all checks of the class, those of constructors and
    // published members included, as they would rest on an unknown ancestry. Past this point the
    // parent reference is known to exist, so the code below uses it without a test.
    TReference *parent = declaration->GetParentReference();
    if (!parent || !parent->GetChainEnd()->IsResolved())
      return;
  }
  const TUnit *unit = declaration->GetUnit();
  if (ancestorCount == 1) {
    TReference *parent = declaration->GetParentReference();
    const TCodeEntity *ancestor = parent->GetChainEnd()->GetDeclaration();
    const std::string name = parent->GetChainEnd()->GetName();
    if (const auto *forward = EntityAs<TForwardClassDeclaration>(ancestor)) {
      // Declared ahead and completed before this class: complete here.
      const TClassDeclaration *full = forward->GetClassDeclaration();
      // The full declaration must be in the same unit and start before this class. One that comes
      // later leaves the ancestor incomplete at this point and is reported.
      if (full && full->GetUnit() == unit && full->GetStartPosition() < declaration->GetStartPosition())
        ancestor = full;
      else
        ValidatorError(parent, Fill(msg::TypeNotCompletelyDefined, {name}));
    }
    // Looks through aliases, so an alias of a class is accepted as ancestor. After a completed
    // forward declaration it is the full class that is tested.
    if (!Plain(ancestor)->Is<TClassDeclaration>())
      ValidatorError(parent, Fill(msg::ClassTypeRequired, {name}));
  } else if (ancestorCount > 1) {
    auto *second = EntityAs<TCodeEntity>(ancestors->GetItem(1));
    // Server-side units allow one ancestor; a class whose unit is unknown is treated like them.
    // The error is placed at the second ancestor, the first one too many.
    if (!unit || unit->IsServerSide()) {
      ValidatorError(second, msg::MultipleInheritanceServer);
    } else if (declaration->IsExternal()) {
      // In browser units an external class may list several ancestors, provided that each resolves
      // to a class; each one that doesn't gets its own error.
      for (int32_t at = 0; at < ancestorCount; ++at) {
        auto *ancestor = EntityAs<TReference>(ancestors->GetItem(at));
        const TCodeEntity *target = ancestor ? ancestor->GetChainEnd()->GetDeclaration() : nullptr;
        if (ancestor && (!target || !Plain(target)->Is<TClassDeclaration>()))
          ValidatorError(ancestor, msg::AncestorMustBeClass);
      }
    } else {
      ValidatorError(second, msg::MultipleInheritanceBrowser);
    }
  }
  // The constructors of an external class are those of the outside object
  // it describes.
  if (!declaration->IsExternal()) {
    const TNamedEntityList *methods = declaration->GetMethods();
    for (int32_t at = 0; at < EntityListCount(methods); ++at) {
      auto *method = EntityAs<TFunctionHeader>(methods->GetItem(at));
      // Case doesn't matter, so Create and CREATE are both accepted; any other constructor name is
      // an error at that method.
      if (method && method->GetFunctionKind() == TFunctionKind::Constructor &&
          !rtl::SameText(method->GetName(), "create"))
        ValidatorError(method, Fill(msg::InvalidConstructorName, {method->GetName()}));
    }
  }
  ValidatePublishedMembers(declaration);
}

// The checks are independent of each other, so one assignment can give several errors. They cover
// the types first, then targets that can't be written.
void ValidateAssignment(TAssignment *assignment) {
  TReference *target = assignment->GetTarget();
  TExpression *value = assignment->GetValue();
  if (!target)
    return;
  const TCodeEntity *targetType = GetReferenceType(target);
  const TCodeEntity *valueType = ValueType(value);
  // Nil may be assigned to a variant, whereas ArgumentsFit refuses it for a variant parameter. The
  // value can be used without a test because a missing one has no type and fails the condition
  // earlier.
  if (targetType && valueType && !TC::IsAssignable(targetType, valueType) &&
      !(TC::IsVariant(targetType) && value->IsNilLiteral()))
    ValidatorError(target, std::string(msg::IncompatibleTypes) + " \"" + TypeName(targetType) + "\" and \"" +
                               TypeName(valueType) + "\"");
  TProperty *property = nullptr;
  // External properties are exempt. For the others the effective writer is asked for, and the
  // target is read-only when there is none.
  if (assignment->AssignsProperty(property) && property && !property->GetEffectiveWriter() && !property->IsExternal())
    ValidatorError(target, msg::ReadOnlyProperty);
  TReference *last = target->GetChainEnd();
  // A target ending in a call has no place to store the value.
  if (last->IsInvocation(true))
    ValidatorError(last, msg::InvalidProcedureReference);
  if (assignment->AssignsUntypedConstant())
    ValidatorError(target, msg::CannotAssignConstant);
  TFunctionParameter *parameter = nullptr;
  if (assignment->AssignsParameter(parameter) && parameter &&
      parameter->GetParameterMode() == TFunctionParameter::ModeConst)
    ValidatorError(target, msg::CannotAssignConstantParameter);
  const TUnit *unit = assignment->GetUnit();
  // A string-typed indexed property is written through its writer, not as
  // a character of a string.
  const TReference *indexed = last->IsSymbolChar('[') ? last->GetPrevious() : nullptr;
  // Applies to browser units: there s[1] := 'x' is refused for a string s, while server-side units
  // may write single characters.
  if (unit && !unit->IsServerSide() && assignment->AssignsStringCharacter() &&
      !(indexed && indexed->IsIndexedProperty()))
    ValidatorError(target, msg::StringIndexReadOnly);
}

void ValidateCallStatement(TFunctionCall *call) {
  const TExpression *expression = call->GetExpression();
  // A statement has to be one term, such as a call; F(1) + 2 standing alone is reported.
  if (expression && !expression->IsSingleTerm())
    ValidatorError(call, msg::InvalidStatement);
}

void ValidateCondition(TExpression *condition, const char *message) {
  if (!condition)
    return;
  const TCodeEntity *type = condition->GetResultType();
  // A variant is accepted, as its value is known at run time alone. A condition of unknown type is
  // not reported here.
  if (type && !TC::IsBoolean(type) && !TC::IsVariant(type))
    ValidatorError(condition, message);
}

void ValidateFor(TFor *loop) {
  TReference *variable = loop->GetVariable();
  if (!variable)
    return;
  TReference *last = variable->GetChainEnd();
  TCodeEntity *declaration = last->GetDeclaration();
  if (!declaration)
    return;
  // Statements of a unit's initialisation and finalisation belong to the
  // unit's block.
  const TBlock *block = loop->FindOwner<TBlock>();
  // Stays null when the unit has no block either; the comparison below is then made with null.
  if (!block && loop->GetUnit())
    block = loop->GetUnit()->GetBlock();
  // The result of a function may control a loop without being declared in its block.
  if (!IsFunctionResult(last, declaration) && !DeclaredInBlock(declaration, block))
    CompilerError(variable, Fill(msg::ForVariableNotLocal, {last->GetName()}));
  const TCodeEntity *controlType = GetReferenceType(variable);
  if (!controlType)
    return;
  // Both bounds are tested separately against the control variable's type, so each can get its own
  // error. A missing bound has no type and is skipped.
  for (TExpression *bound : {loop->GetStart(), loop->GetFinish()}) {
    const TCodeEntity *type = ValueType(bound);
    if (type && !TC::IsAssignable(controlType, type))
      ValidatorError(bound, IncompatibleTypes(controlType, type));
  }
}

void ValidateCase(TCase *statement) {
  const TExpression *selector = statement->GetExpression();
  const TCodeEntity *selectorType = selector ? selector->GetResultType() : nullptr;
  if (!selectorType)
    return;
  const TUnit *unit = statement->GetUnit();
  // A statement without a known unit gets the stricter, server-side treatment.
  const bool serverSide = !unit || unit->IsServerSide();
  const TCodeEntityList *selectors = statement->GetSelectors();
  for (int32_t at = 0; at < EntityListCount(selectors); ++at) {
    const auto *branch = EntityAs<TCaseSelector>(selectors->GetItem(at));
    const TCodeEntityList *labels = branch ? branch->GetLabels() : nullptr;
    for (int32_t index = 0; index < EntityListCount(labels); ++index) {
      const auto *label = EntityAs<TCaseLabel>(labels->GetItem(index));
      if (!label)
        continue;
      // A range label such as 1..5 has both ends tested; a missing value is skipped.
      for (TExpression *value : {label->GetLowValue(), label->GetHighValue()}) {
        const TCodeEntity *type = value ? value->GetResultType() : nullptr;
        // Code 0 is equality: a label fits when its type could be compared with the selector by =,
        // which is wider than being assignable.
        if (!type || OperandsFit(0, selectorType, type))
          continue;
        const std::string text = IncompatibleTypes(selectorType, type);
        // The same mismatch is an error on the server side and a warning in browser units.
        if (serverSide)
          ValidatorError(value, text);
        else
          CompilerWarning(value, text);
      }
    }
  }
}

void ValidateReturn(TReturnStatement *statement) {
  TExpression *value = statement->GetValue();
  if (!value)
    return;
  const TFunctionHeader *function = nullptr;
  // Goes outwards from the innermost body to the first one that belongs to a function, passing
  // over procedures and other kinds on the way. If none is found there is no result type and the
  // value isn't checked.
  for (const TFunctionBody *body = statement->FindOwner<TFunctionBody>(); body;
       body = body->FindOwner<TFunctionBody>()) {
    const TFunctionHeader *header = body->GetImplementingHeader<TFunctionHeader>();
    if (header && header->GetFunctionKind() == TFunctionKind::Function) {
      function = header;
      break;
    }
  }
  const TCodeEntity *resultType = ResultType(function);
  const TCodeEntity *valueType = ValueType(value);
  if (resultType && valueType && !TC::IsAssignable(resultType, valueType))
    ValidatorError(value, msg::IncompatibleReturnType + TypeName(valueType) + "\"");
}

// Looks for methods and routines without a body and calls the validator's header hook for class
// methods and for the routines in the block's function list. The hook is called through the object
// passed in, so the header warnings depend on its class.
void ValidateUnit(TUnit *unit, TValidator &validator) {
  TBlock *block = unit->GetBlock();
  if (block) {
    // A body isn't expected of external routines or of those written in JavaScript; the latter
    // have their own check in ValidateFunctionHeader.
    auto unsatisfied = [](TFunctionHeader *header) {
      return !header->HasBody() && !header->IsExternal() && !header->IsJavaScript();
    };
    const TNamedEntityList *types = block->GetTypes();
    for (int32_t at = 0; at < EntityListCount(types); ++at) {
      auto *declaration = EntityAs<TClassDeclaration>(types->GetItem(at));
      if (!declaration || declaration->IsExternal())
        continue;
      const TNamedEntityList *methods = declaration->GetMethods();
      for (int32_t index = 0; index < EntityListCount(methods); ++index) {
        auto *method = EntityAs<TFunctionHeader>(methods->GetItem(index));
        if (!method)
          continue;
        validator.ValidateHeader(method);
        // An abstract method is meant to have no body, so it is exempt; for plain routines below
        // there is no such exemption.
        if (unsatisfied(method) && !(method->GetDirectives() & fdAbstract))
          ValidatorError(method, msg::UnsatisfiedForward + method->GetName() + "\"");
      }
    }
    const TNamedEntityList *declared = block->GetFunctionDeclarations();
    for (int32_t at = 0; at < EntityListCount(declared); ++at)
      if (auto *header = EntityAs<TFunctionHeader>(declared->GetItem(at)); header && unsatisfied(header))
        ValidatorError(header, msg::UnsatisfiedForward + header->GetName() + "\"");
    const TNamedEntityList *functions = block->GetFunctions();
    for (int32_t at = 0; at < EntityListCount(functions); ++at)
      if (auto *header = EntityAs<TFunctionHeader>(functions->GetItem(at)))
        validator.ValidateHeader(header);
  }
  // Stands outside the block test, so it also runs for a unit without a block.
  ValidateProjectData(unit);
}

void ValidateProperty(TProperty *property) {
  if (property->IsExternal())
    return;
  const TCodeEntity *type = DeclaredType(property);
  // Both accessors are compared with the property's type, so nothing can be said while that is
  // unknown.
  if (!type)
    return;
  ValidateAccessor(property, property->GetReader(), false, type);
  ValidateAccessor(property, property->GetWriter(), true, type);
}

} // namespace bravel::compiler::binder::checks
