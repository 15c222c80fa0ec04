// Container declarations: declarations with a type (constants, variables,
// record and class fields, properties, parameters, list members).
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/OwnershipFieldKinds.h"

#include <cstdint>
#include <memory>

namespace bravel::compiler::model {

// The type reference; for a function header the result type. Owned, walked
// and released only while OwnsTypeReferenceFlag is set: the later names of
// a declaration list share the first name's reference with the flag clear.
#define BRAVEL_FIELDS_TContainerDeclaration(X) X(TypeReference, OwnedIf, TReference)

class TContainerDeclaration : public TDeclaration {
  BRAVEL_ABSTRACT_ENTITY(TContainerDeclaration, TDeclaration, BRAVEL_FIELDS_TContainerDeclaration)

public:
  // Owns its (still absent) type reference.
  explicit TContainerDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  bool OwnsTypeReference() const { return Self()->FFlags & OwnsTypeReferenceFlag; }
  void SetOwnsTypeReference(bool value);
};

// A constant; its value is released only while it owns its type reference.
#define BRAVEL_FIELDS_TConstant(X) X(Value, SharedChild, TConstantExpression)

BRAVEL_PLAIN_ENTITY_CLASS(TConstant, TContainerDeclaration)

// A constant of a "resourcestring" section.
#define BRAVEL_FIELDS_TLocalizableConstant(X)

BRAVEL_PLAIN_ENTITY_CLASS(TLocalizableConstant, TConstant)

// A variable. The later names of a declaration list share the initial
// value and the absolute reference: every name visits them, only the owner
// of the type reference releases them.
#define BRAVEL_FIELDS_TVariable(X)                                                                         \
  X(InitialValue, SharedChild, TConstantExpression)                                                        \
  X(AbsoluteReference, SharedChild, TReference)                                                            \
  X(ThreadVar, Flag, void)

BRAVEL_PLAIN_ENTITY_CLASS(TVariable, TContainerDeclaration)

// A field of a record.
#define BRAVEL_FIELDS_TRecordField(X)

BRAVEL_PLAIN_ENTITY_CLASS(TRecordField, TContainerDeclaration)

// A property of a class or interface. Access: bit 0 readable, bit 1
// writable. The reserved entity is set by nothing and always 0. The array
// property type (a TArrayPropertyType, whose header includes this one) is
// typed by its base here.
#define BRAVEL_FIELDS_TProperty(X)                                                                         \
  X(Default, Flag, void)                                                                                   \
  X(Access, Plain, uint8_t)                                                                                \
  X(Reader, Child, TReference)                                                                             \
  X(Writer, Child, TReference)                                                                             \
  X(Parameters, Items, TNamedEntityList)                                                                   \
  X(ReservedEntity, Child, TCodeEntity)                                                                    \
  X(ArrayPropertyType, Child, TDeclaration)

class TProperty : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TProperty, TContainerDeclaration, BRAVEL_FIELDS_TProperty)

public:
  static constexpr uint8_t AccessRead = 1;
  static constexpr uint8_t AccessWrite = 2;

  // Readable and writable, with an empty parameter list.
  explicit TProperty(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// What a field keeps of its web-method parameter once looked up; the
// lookup defines it.
class TCachedWebParameter {
public:
  virtual ~TCachedWebParameter() = default;
};

// A field of a class. Besides its record it keeps, per object, the cached
// web-method parameter: never streamed, never copied.
#define BRAVEL_FIELDS_TField(X)                                                                            \
  X(TableColumn, Flag, void)                                                                               \
  X(ReservedByte, Plain, uint8_t)

class TField : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TField, TContainerDeclaration, BRAVEL_FIELDS_TField)

public:
  explicit TField(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TContainerDeclaration(parent, implicit, isPublic) {
    FReservedByte = 1;
  }

  bool IsWebParameterLookedUp() const { return FWebParameterLookedUp; }
  TCachedWebParameter *CachedWebParameter() const { return FWebParameter.get(); }
  // Keeps the result of the lookup (nil: the field has none).
  void SetCachedWebParameter(std::unique_ptr<TCachedWebParameter> parameter) {
    FWebParameter = std::move(parameter);
    FWebParameterLookedUp = true;
  }

private:
  std::unique_ptr<TCachedWebParameter> FWebParameter;
  bool FWebParameterLookedUp = false;
};

// A parameter of a function header; its default value is released only
// while it owns its type reference.
#define BRAVEL_FIELDS_TFunctionParameter(X) X(DefaultValue, SharedChild, TExpression)

BRAVEL_PLAIN_ENTITY_CLASS(TFunctionParameter, TContainerDeclaration)

// An index parameter of a property.
#define BRAVEL_FIELDS_TPropertyParameter(X)

BRAVEL_PLAIN_ENTITY_CLASS(TPropertyParameter, TContainerDeclaration)

// The element member of a list type, named "Member"; its type reference is
// the element type.
#define BRAVEL_FIELDS_TListMember(X)

class TListMember : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TListMember, TContainerDeclaration, BRAVEL_FIELDS_TListMember)

public:
  explicit TListMember(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

} // namespace bravel::compiler::model
