// Type compatibility: the families of built-in types, type identity and
// whether a value of one type may be given to a place of another. Shared
// by the validator, the generators and intellisense.
#pragma once

#include <string_view>

namespace bravel::compiler::model {

class TCodeEntity;

// Stateless: every test reads through the calling thread's semantic-map
// context, so any thread may ask at any time. Every test answers false for
// no type, and a plain alias stands for the type it names (false when that
// type does not resolve). A type "named" N has N as its name ignoring case,
// or is a primitive type that answers to N.
class TTypeChecker {
public:
  // Families.
  static bool IsPointer(const TCodeEntity *type);
  static bool IsPointerLike(const TCodeEntity *type);
  static bool IsChar(const TCodeEntity *type);
  static bool IsPCharLike(const TCodeEntity *type);
  static bool IsInteger(const TCodeEntity *type);
  static bool IsReal(const TCodeEntity *type);
  static bool IsBoolean(const TCodeEntity *type);
  // Characters count as strings too.
  static bool IsString(const TCodeEntity *type);
  static bool IsSet(const TCodeEntity *type);
  static bool IsEnumeration(const TCodeEntity *type);
  // Integers, characters, booleans, enumerations and sub-ranges of them.
  static bool IsOrdinal(const TCodeEntity *type);
  static bool IsFile(const TCodeEntity *type);
  static bool IsMetaType(const TCodeEntity *type);
  static bool IsVariant(const TCodeEntity *type);
  static bool IsSimple(const TCodeEntity *type);
  static bool IsClass(const TCodeEntity *type);
  static bool IsTypeNamed(const TCodeEntity *type, std::string_view name);

  static bool SameType(const TCodeEntity *a, const TCodeEntity *b);
  // A value of source may be given to a place of target.
  static bool IsAssignable(const TCodeEntity *target, const TCodeEntity *source);

  // The rules IsAssignable tries; each false when a type is missing.
  static bool SubrangeCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool PCharCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool OrdinalCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool SetCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool ClassCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool InterfaceCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool ClassRefCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool ProceduralCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool PointerCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool ClassInterfaceCompatible(const TCodeEntity *target, const TCodeEntity *source);
  static bool VariantInterfaceCompatible(const TCodeEntity *target, const TCodeEntity *source);

  // The type behind a plain alias; nil when the alias does not resolve.
  static const TCodeEntity *ResolveAlias(const TCodeEntity *type);

  // The narrower tests the expression typing rules use: by name alone, a
  // plain alias followed while it resolves.
  static bool IsIntegerType(const TCodeEntity *type);
  static bool IsRealType(const TCodeEntity *type);
  static bool IsBooleanType(const TCodeEntity *type);
  static bool IsStringType(const TCodeEntity *type);
  static bool IsSetType(const TCodeEntity *type);
  static bool IsPointerType(const TCodeEntity *type);
  static bool IsNamedPrimitive(const TCodeEntity *type, std::string_view name);
  // The type behind a chain of plain aliases.
  static const TCodeEntity *Unalias(const TCodeEntity *type);
};

// The process-wide checker's tests as free functions.
bool TypeIsPointerLike(const TCodeEntity *type);
bool TypeIsChar(const TCodeEntity *type);
bool IsPCharType(const TCodeEntity *type);
bool TypeIsInteger(const TCodeEntity *type);
bool TypeIsReal(const TCodeEntity *type);
bool TypeIsBoolean(const TCodeEntity *type);
bool IsStringType(const TCodeEntity *type);
bool IsSetType(const TCodeEntity *type);
bool IsEnumeratedType(const TCodeEntity *type);
bool TypeIsMetaType(const TCodeEntity *type);
bool IsVariantType(const TCodeEntity *type);
bool TypeIsSimple(const TCodeEntity *type);
bool TypeIsClass(const TCodeEntity *type);
bool TypesAreSame(const TCodeEntity *a, const TCodeEntity *b);
bool TypeIsAssignable(const TCodeEntity *target, const TCodeEntity *source);
bool TypeIsNamed(const TCodeEntity *type, std::string_view name);

} // namespace bravel::compiler::model
