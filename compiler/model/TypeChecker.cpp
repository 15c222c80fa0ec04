// Type compatibility.
#include "compiler/model/TypeChecker.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace bravel::compiler::model {

namespace {

using TChecker = TTypeChecker;

// Decides what kind a type is and whether a value of one type may be assigned to another. The
// single-type tests first resolve aliases and then go by entity kind or by name; the two-type
// tests build on them, and IsAssignable joins them all into one answer. In the two-type tests the
// target comes first, and the order matters in many of them. Nothing is stored between calls, and
// a null or unresolved type normally leads to false. The free functions at the end forward to the
// class for callers that use plain functions.
bool NamedAny(const TCodeEntity *type, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (TChecker::IsTypeNamed(type, name))
      return true;
  return false;
}

// The alias resolved, or the type itself.
const TCodeEntity *Plain(const TCodeEntity *type) { return TChecker::ResolveAlias(type); }

// The element type of a list type; nil when it does not resolve.
const TCodeEntity *ElementTypeOf(const TListType *list) {
  // The element type is the type reference of the list's member declaration, not of the list
  // itself.
  const auto *member = EntityAs<TContainerDeclaration>(list->GetMember());
  return member ? ResolvedTypeOf(member->GetTypeReference()) : nullptr;
}

// Only these kinds may be cast to TListType; SetCompatible relies on this test before its
// unchecked casts.
bool IsListType(const TCodeEntity *type) {
  return type && (type->Is<TSetTypeDeclaration>() || type->Is<TSetConstructorType>() ||
                  type->Is<TArrayTypeDeclaration>() || type->Is<TDynaListTypeDeclaration>());
}

// A dynamic list stands for its generated class, a class reference for the
// class it names.
const TCodeEntity *AsClass(const TCodeEntity *type) {
  // Lets ClassCompatible treat a dynamic list as an ordinary class, including its place among
  // ancestors.
  if (const auto *list = EntityAs<TDynaListTypeDeclaration>(type))
    return list->GetListClass();
  if (const auto *reference = EntityAs<TClassRefType>(type))
    return ResolvedTypeOf(reference->GetClassReference());
  return type;
}

const TFunctionHeader *HeaderOf(const TFunctionType *type) { return EntityAs<TFunctionHeader>(type->GetHeader()); }

const TCodeEntity *ResultTypeOf(const TFunctionHeader *header) {
  return ResolvedTypeOf(header->GetTypeReference());
}

} // namespace

// Follows aliases to the type they stand for. Null comes back for a null type, for an alias whose
// reference does not resolve and for a chain that is too long or circular.
const TCodeEntity *TTypeChecker::ResolveAlias(const TCodeEntity *type) {
  // Alias chains are short; a bound keeps a cycle of aliases from looping.
  for (int depth = 0; type && depth < 64; ++depth) {
    const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type);
    // A distinct alias, as in type TId = type Integer, is a type of its own, so the walk stops
    // there and returns the alias itself.
    if (!alias || alias->IsDistinctType())
      return type;
    type = ResolvedTypeOf(alias->GetTypeReference());
  }
  // Reached after 64 steps or on an unresolved reference. A chain of exactly 64 aliases has just
  // arrived at its real type, which is returned; with 65 the walk still stands on an alias and
  // gives null.
  return type && type->Is<TTypeAssignmentDeclaration>() &&
                 !static_cast<const TTypeAssignmentDeclaration *>(type)->IsDistinctType()
             ? nullptr
             : type;
}

// Does not resolve aliases, so callers that want the underlying type pass the result of
// ResolveAlias.
bool TTypeChecker::IsTypeNamed(const TCodeEntity *type, std::string_view name) {
  const auto *declaration = EntityAs<TDeclaration>(type);
  if (!declaration)
    return false;
  if (rtl::SameText(declaration->GetName(), name))
    return true;
  const auto *primitive = EntityAs<TPrimitiveType>(type);
  // A primitive can answer to names other than its declared one, so comparing GetName alone would
  // miss some matches.
  return primitive && primitive->AnswersTo(name);
}

bool TTypeChecker::IsPointer(const TCodeEntity *type) { return IsTypeNamed(type, "pointer"); }

// Wider than IsPointer: classes, interfaces, class references, arrays, dynamic lists and function
// types count too. IsAssignable uses this to let them exchange values with an untyped pointer in
// both directions.
bool TTypeChecker::IsPointerLike(const TCodeEntity *type) {
  type = Plain(type);
  if (!type)
    return false;
  return IsPointer(type) || type->Is<TPointerTypeDeclaration>() || type->Is<TClassDeclaration>() ||
         type->Is<TClassRefType>() || type->Is<TInterfaceDeclaration>() || type->Is<TArrayTypeDeclaration>() ||
         type->Is<TDynaListTypeDeclaration>() || type->Is<TFunctionType>() || IsPCharLike(type);
}

bool TTypeChecker::IsChar(const TCodeEntity *type) { return NamedAny(Plain(type), {"char", "widechar"}); }

bool TTypeChecker::IsPCharLike(const TCodeEntity *type) {
  type = Plain(type);
  if (NamedAny(type, {"pwidechar", "pansichar", "pchar"}))
    return true;
  const auto *array = EntityAs<TArrayTypeDeclaration>(type);
  // An array of Char counts as a character pointer, unless the array's own name makes it a string
  // type.
  return array && !IsString(array) && IsChar(ElementTypeOf(array));
}

bool TTypeChecker::IsInteger(const TCodeEntity *type) {
  type = Plain(type);
  if (const auto *range = EntityAs<TSubRangeType>(type)) {
    // A sub-range is judged by its low bound alone: 1..10 is an integer type, 'a'..'z' is not.
    // Without a low bound the answer is false.
    const TExpression *low = range->GetLowBound();
    return low && IsInteger(low->GetResultType());
  }
  return NamedAny(type, {"integer", "cardinal", "shortint", "smallint", "longint", "int64", "byte", "word",
                         "smallword", "longword"});
}

bool TTypeChecker::IsReal(const TCodeEntity *type) {
  return NamedAny(Plain(type), {"real", "real48", "single", "double", "extended", "comp", "currency"});
}

bool TTypeChecker::IsBoolean(const TCodeEntity *type) {
  return NamedAny(Plain(type), {"bool", "boolean", "bytebool", "wordbool", "longbool"});
}

// "char" is among the names, so a character is accepted where a string is expected, and IsSimple
// covers characters without a test of its own.
bool TTypeChecker::IsString(const TCodeEntity *type) {
  return NamedAny(Plain(type), {"tstring", "char", "string", "shortstring", "ansistring", "widestring"});
}

// The type named emptyset stands for [] and has no element type to compare, so it is recognised by
// name.
bool TTypeChecker::IsSet(const TCodeEntity *type) {
  type = Plain(type);
  return type && (type->Is<TSetTypeDeclaration>() || type->Is<TSetConstructorType>() || IsTypeNamed(type, "emptyset"));
}

bool TTypeChecker::IsEnumeration(const TCodeEntity *type) {
  type = Plain(type);
  return type && type->Is<TEnumeratedTypeDeclaration>();
}

bool TTypeChecker::IsOrdinal(const TCodeEntity *type) {
  type = Plain(type);
  // A sub-range is of its bounds' type; the guard stops a range whose
  // bound names the range itself.
  for (int guard = 0; guard < 64; ++guard) {
    const auto *range = EntityAs<TSubRangeType>(type);
    if (!range)
      break;
    const TExpression *low = range->GetLowBound();
    // A range over another range is peeled one level per pass, until a type that is not a range
    // remains. A missing low bound gives null and ends the loop.
    type = low ? Plain(low->GetResultType()) : nullptr;
  }
  // The sub-range test must stay ahead of IsInteger. A range still left after 64 passes may be
  // circular, and IsInteger would follow its bounds again by recursion.
  return type && !type->Is<TSubRangeType>() && (IsInteger(type) || IsChar(type) || IsBoolean(type) || IsEnumeration(type));
}

bool TTypeChecker::IsFile(const TCodeEntity *type) {
  type = Plain(type);
  return type && (type->Is<TFileTypeDeclaration>() || NamedAny(type, {"file", "text", "textfile"}));
}

bool TTypeChecker::IsMetaType(const TCodeEntity *type) { return IsTypeNamed(Plain(type), "metatype"); }

bool TTypeChecker::IsVariant(const TCodeEntity *type) { return IsTypeNamed(Plain(type), "variant"); }

// These are the types that IsAssignable lets convert to and from a variant. Enumerations, sets and
// classes are not among them.
bool TTypeChecker::IsSimple(const TCodeEntity *type) {
  return IsString(type) || IsBoolean(type) || IsInteger(type) || IsReal(type);
}

bool TTypeChecker::IsClass(const TCodeEntity *type) {
  type = Plain(type);
  return type && type->Is<TClassDeclaration>();
}

// Looser than identity: after aliases are resolved, two declarations are the same if they are one
// entity, if a primitive answers to the other's name, if the table below pairs them, or if kind
// and name agree.
bool TTypeChecker::SameType(const TCodeEntity *a, const TCodeEntity *b) {
  a = Plain(a);
  b = Plain(b);
  const auto *left = EntityAs<TDeclaration>(a);
  const auto *right = EntityAs<TDeclaration>(b);
  // Types that are not declarations have no name to compare, so only the same entity matches. Two
  // null types are not the same.
  if (!left || !right)
    return a && a == b;
  if (left == right)
    return true;
  const std::string leftName = left->GetName();
  const std::string rightName = right->GetName();
  // Asked in both directions, since either side may be the primitive that knows the other's name.
  if (const auto *primitive = EntityAs<TPrimitiveType>(right); primitive && primitive->AnswersTo(leftName))
    return true;
  if (const auto *primitive = EntityAs<TPrimitiveType>(left); primitive && primitive->AnswersTo(rightName))
    return true;
  // Pairs match in either order but are not chained: string matches both ansistring and
  // shortstring, while the table does not match those two with each other.
  static constexpr std::pair<std::string_view, std::string_view> SameNames[] = {
      {"integer", "longint"}, {"string", "ansistring"}, {"string", "shortstring"}};
  for (const auto &[first, second] : SameNames)
    if ((rtl::SameText(leftName, first) && rtl::SameText(rightName, second)) ||
        (rtl::SameText(leftName, second) && rtl::SameText(rightName, first)))
      return true;
  // Needed before the name test, or an enumeration and a class that share a name would be taken
  // for one type. Past this point equal names are enough, even for separate declarations.
  if (left->GetEntityKind() != right->GetEntityKind())
    return false;
  // Nameless types (a set constructor's, an inline array) are only the same
  // as themselves.
  return !leftName.empty() && rtl::SameText(leftName, rightName);
}

// Applies only when at least one side is a sub-range. Each side is reduced to the type of its low
// bound, so 1..10 and Integer meet as the type of the 1 and Integer.
bool TTypeChecker::SubrangeCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  target = Plain(target);
  source = Plain(source);
  if (!target || !source)
    return false;
  if (!target->Is<TSubRangeType>() && !source->Is<TSubRangeType>())
    return false;
  auto base = [](const TCodeEntity *type) -> const TCodeEntity * {
    const auto *range = EntityAs<TSubRangeType>(type);
    if (!range)
      return type;
    const TExpression *low = range->GetLowBound();
    // A missing bound gives null, which SameType refuses even when both sides are null.
    return low ? low->GetResultType() : nullptr;
  };
  return SameType(base(target), base(source));
}

// Not symmetric: an integer target takes a character pointer and a character pointer takes a
// character, but neither holds the other way round.
bool TTypeChecker::PCharCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  if (!target || !source)
    return false;
  return (IsPCharLike(target) && IsPCharLike(source)) || (IsInteger(target) && IsPCharLike(source)) ||
         (IsPCharLike(target) && IsChar(source));
}

// Width plays no part, so a byte target accepts an int64 source. Enumerations are not listed;
// equal ones have already passed through SameType in IsAssignable.
bool TTypeChecker::OrdinalCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  if (!target || !source)
    return false;
  return (IsInteger(target) && IsInteger(source)) || (IsBoolean(target) && IsBoolean(source)) ||
         (IsChar(target) && IsChar(source)) || SubrangeCompatible(target, source);
}

// Covers arrays and dynamic lists as well as sets, so that a bracketed list can be given to any of
// them.
bool TTypeChecker::SetCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  target = Plain(target);
  source = Plain(source);
  if (!target || !source)
    return false;
  // [] fits every set type, whichever side it is on, and has to be settled before element types
  // are asked for.
  if ((IsTypeNamed(target, "emptyset") && IsSet(source)) || (IsTypeNamed(source, "emptyset") && IsSet(target)))
    return true;
  // [] is also the empty open array: Format('...', []).
  if (const auto *array = EntityAs<TArrayTypeDeclaration>(target);
      array && array->IsDynamic() && IsTypeNamed(source, "emptyset"))
    return true;
  if (!IsListType(target) || !IsListType(source))
    return false;
  const TCodeEntity *targetElement = ElementTypeOf(static_cast<const TListType *>(target));
  const TCodeEntity *sourceElement = ElementTypeOf(static_cast<const TListType *>(source));
  // An element type that does not resolve counts as a match.
  if (!targetElement || !sourceElement)
    return true;
  // Elements follow the full assignment rules, in the same direction. An array of Double therefore
  // accepts a list of Integer, because a real accepts an integer, but not the reverse.
  return IsAssignable(targetElement, sourceElement);
}

// Compares two typed pointers by what they point at. A pointer to a base class accepts a pointer
// to a descendant, through ClassCompatible. Untyped pointers do not come here for an answer;
// IsAssignable has accepted them earlier.
bool TTypeChecker::PointerCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  const auto *left = EntityAs<TPointerTypeDeclaration>(Plain(target));
  const auto *right = EntityAs<TPointerTypeDeclaration>(Plain(source));
  if (!left || !right)
    return false;
  const TCodeEntity *leftTarget = ResolvedTypeOf(left->GetTargetType());
  const TCodeEntity *rightTarget = ResolvedTypeOf(right->GetTargetType());
  // Unlike set elements, a pointer target that does not resolve is refused.
  if (!leftTarget || !rightTarget)
    return false;
  return SameType(leftTarget, rightTarget) || ClassCompatible(leftTarget, rightTarget);
}

// True when the target is the source's class or one of its ancestors, so a base variable takes a
// descendant but a descendant variable does not take a base.
bool TTypeChecker::ClassCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  const auto *left = EntityAs<TClassDeclaration>(AsClass(Plain(target)));
  const auto *right = EntityAs<TClassDeclaration>(AsClass(Plain(source)));
  if (!left || !right)
    return false;
  if (SameType(left, right))
    return true;
  std::vector<const TClassDeclaration *> ancestors;
  right->CollectAncestors(ancestors);
  for (const TClassDeclaration *ancestor : ancestors)
    if (SameType(left, ancestor))
      return true;
  return false;
}

bool TTypeChecker::InterfaceCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  target = Plain(target);
  source = Plain(source);
  if (!target || !source)
    return false;
  // An interface may stand for its identifier, so tguid and an interface match in either
  // direction. This comes before the next test, which would refuse a tguid target.
  if ((IsTypeNamed(target, "tguid") && source->Is<TInterfaceDeclaration>()) ||
      (IsTypeNamed(source, "tguid") && target->Is<TInterfaceDeclaration>()))
    return true;
  if (!target->Is<TInterfaceDeclaration>())
    return false;
  // Ancestor links can form a cycle in broken code: each interface is
  // visited once.
  std::vector<const TInterfaceDeclaration *> seen;
  // The walk starts at the source itself and goes up, so equal interfaces match on the first pass.
  // A source that is not an interface makes the start null and gives false.
  for (const auto *at = EntityAs<TInterfaceDeclaration>(source); at; at = at->GetAncestor()) {
    for (const TInterfaceDeclaration *visited : seen)
      if (visited == at)
        return false;
    seen.push_back(at);
    if (SameType(target, at))
      return true;
  }
  return false;
}

bool TTypeChecker::ClassRefCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  const auto *left = EntityAs<TClassRefType>(Plain(target));
  const auto *right = EntityAs<TClassRefType>(Plain(source));
  if (!left || !right)
    return false;
  const TCodeEntity *leftClass = ResolvedTypeOf(left->GetClassReference());
  const TCodeEntity *rightClass = ResolvedTypeOf(right->GetClassReference());
  // Both references must name the same kind: a reference to a class never accepts a reference to
  // an interface.
  if (!leftClass || !rightClass || leftClass->GetEntityKind() != rightClass->GetEntityKind())
    return false;
  // From here the rule is that of the named types, so a reference to a base class accepts a
  // reference to its descendant.
  if (leftClass->Is<TClassDeclaration>())
    return ClassCompatible(leftClass, rightClass);
  if (leftClass->Is<TInterfaceDeclaration>())
    return InterfaceCompatible(leftClass, rightClass);
  return false;
}

// Looks for the target interface in the ancestor list of the source's class, then of each parent
// class in turn, so an interface listed by a base class also serves its descendants. Only listed
// entries are compared; the ancestors of a listed interface are not followed.
bool TTypeChecker::ClassInterfaceCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  target = Plain(target);
  const auto *owner = EntityAs<TClassDeclaration>(Plain(source));
  if (!target || !target->Is<TInterfaceDeclaration>() || !owner)
    return false;
  std::vector<const TClassDeclaration *> seen;
  for (const TClassDeclaration *at = owner; at; at = at->GetParentClass()) {
    // Stops on a class already seen, since parent links that form a cycle would never reach null.
    for (const TClassDeclaration *visited : seen)
      if (visited == at)
        return false;
    seen.push_back(at);
    const TNamedEntityList *ancestors = at->GetAncestors();
    const int32_t count = ancestors ? ancestors->GetCount() : 0;
    for (int32_t index = 0; index < count; ++index)
      if (SameType(target, ResolvedTypeOf(EntityAs<TReference>(ancestors->GetItem(index)))))
        return true;
  }
  return false;
}

// Signatures must agree exactly: same kind of function, same number of parameters, and the same
// type at each position. An assignable but different type, such as Integer for Double, is not
// enough.
bool TTypeChecker::ProceduralCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  const auto *left = EntityAs<TFunctionType>(Plain(target));
  const auto *right = EntityAs<TFunctionType>(Plain(source));
  if (!left || !right)
    return false;
  const TFunctionHeader *leftHeader = HeaderOf(left);
  const TFunctionHeader *rightHeader = HeaderOf(right);
  if (!leftHeader || !rightHeader)
    return false;
  // When only one side is "of object", the other side's header must belong to a method. With the
  // left side of object, the header to check is the right one.
  if (left->IsOfObject() != right->IsOfObject()) {
    const TFunctionHeader *plain = left->IsOfObject() ? rightHeader : leftHeader;
    if (!plain->IsMethod())
      return false;
  }
  if (leftHeader->GetFunctionKind() != rightHeader->GetFunctionKind())
    return false;
  const TNamedEntityList *leftParameters = leftHeader->GetParametersField();
  const TNamedEntityList *rightParameters = rightHeader->GetParametersField();
  // A header without a parameter list counts as having none, so it matches one whose list is
  // empty.
  const int32_t count = leftParameters ? leftParameters->GetCount() : 0;
  if (count != (rightParameters ? rightParameters->GetCount() : 0))
    return false;
  // The result type is compared for functions only; for other kinds there is none to compare.
  if (leftHeader->GetFunctionKind() == TFunctionKind::Function &&
      !SameType(ResultTypeOf(leftHeader), ResultTypeOf(rightHeader)))
    return false;
  for (int32_t index = 0; index < count; ++index) {
    const auto *leftParameter = EntityAs<TContainerDeclaration>(leftParameters->GetItem(index));
    const auto *rightParameter = EntityAs<TContainerDeclaration>(rightParameters->GetItem(index));
    const TCodeEntity *leftType = leftParameter ? ResolvedTypeOf(leftParameter->GetTypeReference()) : nullptr;
    const TCodeEntity *rightType = rightParameter ? ResolvedTypeOf(rightParameter->GetTypeReference()) : nullptr;
    // The first position whose type is unresolved or different refuses the whole pair.
    if (!leftType || !rightType || !SameType(leftType, rightType))
      return false;
  }
  return true;
}

// A variant and an interface match in either direction, provided the interface is, or descends
// from, one of the two root interfaces below.
bool TTypeChecker::VariantInterfaceCompatible(const TCodeEntity *target, const TCodeEntity *source) {
  const TCodeEntity *left = Plain(target);
  const TCodeEntity *right = Plain(source);
  if (!left || !right)
    return false;
  // Sorts the sides by kind, so that the rest need not care which one was the target.
  const TCodeEntity *interface = nullptr;
  const TCodeEntity *variant = nullptr;
  if (left->Is<TInterfaceDeclaration>()) {
    interface = left;
    variant = right;
  } else if (right->Is<TInterfaceDeclaration>()) {
    interface = right;
    variant = left;
  } else {
    return false;
  }
  if (!IsTypeNamed(variant, "variant"))
    return false;
  // The root interfaces are looked up in the programme the target belongs to, so a target without
  // a programme cannot match.
  const TProgramme *programme = target->GetProgramme();
  if (!programme)
    return false;
  for (std::string_view root : {"iunknown", "idispatch"}) {
    const TCodeEntity *base = programme->FindSystemDeclaration(root);
    // The root is passed as target and the interface as source, so the ancestor walk climbs from
    // the interface toward the root. A root the programme does not declare is passed over.
    if (base && InterfaceCompatible(base, interface))
      return true;
  }
  return false;
}

// The main question of the checker: any single rule that accepts is enough. SetCompatible calls
// back into it for element types.
bool TTypeChecker::IsAssignable(const TCodeEntity *target, const TCodeEntity *source) {
  if (!target || !source)
    return false;
  // A metatype on either side accepts anything, and reals mix freely whatever their size.
  if (SameType(target, source) || IsMetaType(target) || IsMetaType(source) || (IsReal(target) && IsReal(source)))
    return true;
  // An integer widens to a real, but a real is not accepted by an integer. An untyped pointer must
  // be on one side for the pointer-like rule; two different typed pointers are left to
  // PointerCompatible.
  if ((IsReal(target) && IsInteger(source)) || (IsString(target) && IsString(source)) ||
      (IsPointerLike(target) && IsPointer(Plain(source))) || (IsPointer(Plain(target)) && IsPointerLike(source)))
    return true;
  // The variant rule for simple types works both ways; interfaces reach variants through the last
  // relation below instead.
  if ((IsVariant(target) && IsVariant(source)) || (IsVariant(target) && IsSimple(source)) ||
      (IsSimple(target) && IsVariant(source)) || (IsFile(target) && IsFile(source)))
    return true;
  // These relations refuse pairs of kinds they do not handle, so they can be tried one after
  // another, and the first match ends the search.
  return PCharCompatible(target, source) || OrdinalCompatible(target, source) || SetCompatible(target, source) ||
         PointerCompatible(target, source) || ClassCompatible(target, source) ||
         InterfaceCompatible(target, source) || ClassRefCompatible(target, source) ||
         ClassInterfaceCompatible(target, source) || ProceduralCompatible(target, source) ||
         VariantInterfaceCompatible(target, source);
}

// Plain function forms of the checker's tests; they add no rules, so a change to a rule belongs in
// the class.
bool TypeIsPointerLike(const TCodeEntity *type) { return TTypeChecker::IsPointerLike(type); }
bool TypeIsChar(const TCodeEntity *type) { return TTypeChecker::IsChar(type); }
bool IsPCharType(const TCodeEntity *type) { return TTypeChecker::IsPCharLike(type); }
bool TypeIsInteger(const TCodeEntity *type) { return TTypeChecker::IsInteger(type); }
bool TypeIsReal(const TCodeEntity *type) { return TTypeChecker::IsReal(type); }
bool TypeIsBoolean(const TCodeEntity *type) { return TTypeChecker::IsBoolean(type); }
bool IsStringType(const TCodeEntity *type) { return TTypeChecker::IsString(type); }
bool IsSetType(const TCodeEntity *type) { return TTypeChecker::IsSet(type); }
bool IsEnumeratedType(const TCodeEntity *type) { return TTypeChecker::IsEnumeration(type); }
bool TypeIsMetaType(const TCodeEntity *type) { return TTypeChecker::IsMetaType(type); }
bool IsVariantType(const TCodeEntity *type) { return TTypeChecker::IsVariant(type); }
bool TypeIsSimple(const TCodeEntity *type) { return TTypeChecker::IsSimple(type); }
bool TypeIsClass(const TCodeEntity *type) { return TTypeChecker::IsClass(type); }
bool TypesAreSame(const TCodeEntity *a, const TCodeEntity *b) { return TTypeChecker::SameType(a, b); }
bool TypeIsAssignable(const TCodeEntity *target, const TCodeEntity *source) {
  return TTypeChecker::IsAssignable(target, source);
}
bool TypeIsNamed(const TCodeEntity *type, std::string_view name) { return TTypeChecker::IsTypeNamed(type, name); }

} // namespace bravel::compiler::model
