// Container declarations: declarations with a type (constants, variables,
// record and class fields, properties, parameters, list members).
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/OwnershipFieldKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::foundation {
class TWebParameter;
}

namespace bravel::compiler::model {

class TFormObject;
class TProgramme;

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
  bool SharesTypeReference() const { return !OwnsTypeReference(); }
  void SetOwnsTypeReference(bool value);

  // Whether generated code must keep the declaration where it can be
  // passed by reference: a var parameter always; else some reference to it
  // is an argument of a var parameter or has its address taken. Never for
  // headers, properties and external declarations.
  virtual bool IsAliased() const;
};

// The formal parameter that the argument holding reference is passed to:
// the parameter of the called routine at the argument's position. Nil
// outside an argument, for an unknown routine, past its parameter list and
// for a routine with open parameters (open is then set).
class TFunctionParameter;
TFunctionParameter *FormalParameterOf(const TReference *reference, bool &open);
// The last part of a chain whose first part is taken with "@", or whose
// nearest enclosing entity other than an expression is a one-part
// reference taken with "@".
bool IsAddressTaken(const TReference *reference);

// A constant; its value is released only while it owns its type reference.
#define BRAVEL_FIELDS_TConstant(X) X(Value, SharedChild, TConstantExpression)

BRAVEL_PLAIN_ENTITY_CLASS(TConstant, TContainerDeclaration)

// The constant's position in the constant list of its unit's block; -1 when
// it is not listed there.
int32_t GetUnitConstantIndex(const TConstant *constant);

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

class TVariable : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TVariable, TContainerDeclaration, BRAVEL_FIELDS_TVariable)

public:
  explicit TVariable(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TContainerDeclaration(parent, implicit, isPublic) {}

  // Declared in a block other than its unit's.
  bool IsLocal() const;
  // The position in its block's variables plus the variables of every
  // enclosing block out to the unit's: nested routines never share a
  // number with the routines around them or the unit's globals.
  int32_t GetLocalIndex() const;
  // The "publicname" attribute; false (and empty) when absent.
  bool GetPublicName(std::string &name) const;
  // Reported with the end column just past the variable's name.
  void Warning(const std::string &text, const TSourcePosition &location,
               TDiagnosticFactory warningClass = nullptr) override;
};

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

  bool HasParameters() const { return EntityListCount(GetParameters()) > 0; }
  // 0 public, 1 private, 2 published, 3 protected.
  uint8_t GetVisibility() const { return uint8_t((GetFlags() >> VisibilityShift) & 3u); }
  void SetVisibility(uint8_t visibility);
  // The property whose accessors and type this one uses: itself when it
  // has a type or parameters; for one that only redeclares an inherited
  // property, the nearest ancestor's property of that name with a type
  // (in classes and in interfaces); nil when none is found.
  const TProperty *GetAccessorSource() const;
  TReference *GetEffectiveReader() const;
  TReference *GetEffectiveWriter() const;
  // The array property type for a source with parameters, else the
  // source's type reference; nil without source.
  TCodeEntity *GetEffectiveType() const;
  // Declared in a dispinterface.
  bool IsInDispInterface() const;
  bool IsAliased() const override { return false; }
};

// What a field keeps of its web-method parameter once looked up.
class TCachedWebParameter {
public:
  TCachedWebParameter();
  explicit TCachedWebParameter(std::unique_ptr<foundation::TWebParameter> parameter);
  virtual ~TCachedWebParameter();
  const foundation::TWebParameter *Parameter() const { return FParameter.get(); }

private:
  std::unique_ptr<foundation::TWebParameter> FParameter;
};

// The designed form of a document unit, as the designers describe it to
// the compiler: a tree of named objects.
class TFormObject {
public:
  virtual ~TFormObject() = default;
  // The object of that name (ignoring case) anywhere below; nil when none.
  virtual const TFormObject *FindObject(std::string_view name) const = 0;
  // The object's class: for the root, the document class of the unit.
  virtual std::string GetClassName() const { return {}; }
  // A stored attribute of the object ("AssignedEvents", an event's
  // handler); false when the object has none of that name.
  virtual bool GetAttribute(std::string_view name, std::string &value) const {
    (void)name, (void)value;
    return false;
  }
  // The objects directly below, in design order.
  virtual int32_t GetChildCount() const { return 0; }
  virtual const TFormObject *GetChild(int32_t index) const {
    (void)index;
    return nullptr;
  }
  // The server-side event names the object's control class registers;
  // false when the class registers none of its own.
  virtual bool GetServerEventNames(std::vector<std::string> &names) const {
    (void)names;
    return false;
  }
};

// Finds the parameter of a web-method item (the item named as the unit)
// whose name is the field's, and answers a copy; nil when there is none.
// The project layer installs it; without it no field has a web parameter.
using TWebParameterLookup = std::unique_ptr<foundation::TWebParameter> (*)(const TProgramme *programme,
                                                                           std::string_view webMethodName,
                                                                           std::string_view parameterName);
void SetWebParameterLookup(TWebParameterLookup lookup);
TWebParameterLookup GetWebParameterLookup();

// A field of a class. KnownFormControl keeps whether the unit's form last
// named the field. Besides its record it keeps, per object, the cached
// web-method parameter: never streamed, never copied.
#define BRAVEL_FIELDS_TField(X)                                                                            \
  X(KnownFormControl, Flag, void)                                                                             \
  X(ReservedByte, Plain, uint8_t)

class TField : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TField, TContainerDeclaration, BRAVEL_FIELDS_TField)

public:
  explicit TField(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TContainerDeclaration(parent, implicit, isPublic) {
    FReservedByte = 1;
  }

  // 0 public, 1 private, 2 published, 3 protected.
  uint8_t GetVisibility() const { return uint8_t((GetFlags() >> VisibilityShift) & 3u); }
  void SetVisibility(uint8_t visibility);

  // Form controls of document units: the object of the unit's form named
  // as the field, when the field belongs to the unit's document class.
  const TFormObject *FindFormControl() const;
  // With a form attached, whether it names the field (and the answer is
  // kept); without one, the answer kept last.
  bool IsFormControl();
  bool IsImplicitFormControl() { return IsImplicit() && IsFormControl(); }

  // Web-method classes.
  bool IsWebMethodField() const;
  // Looked up once per object; nil when the field has none.
  const foundation::TWebParameter *GetWebParameter();
  bool HasWebParameter() { return GetWebParameter() != nullptr; }
  // An entry name=value, in the unit's string quotes, inside the unit's
  // brackets in the web parameter's description.
  bool GetWebParameterAttribute(std::string_view name, std::string &value);
  bool IsWSPublished();
  // 0 in, 1 in/out, 3 out.
  uint8_t GetWSFieldKind();
  bool IsWSHeader();

  // Fields of script wrapper classes are never aliased.
  bool IsAliased() const override;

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

class TFunctionParameter : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TFunctionParameter, TContainerDeclaration, BRAVEL_FIELDS_TFunctionParameter)

public:
  static constexpr uint8_t ModeValue = 0;
  static constexpr uint8_t ModeVar = 1;
  static constexpr uint8_t ModeConst = 2;
  static constexpr uint8_t ModeOut = 3;

  explicit TFunctionParameter(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TContainerDeclaration(parent, implicit, isPublic) {}

  uint8_t GetParameterMode() const { return uint8_t((GetFlags() >> PassingModeShift) & 3u); }
  void SetPassingMode(uint8_t mode);
  // For a routine's parameter, its position plus the parameters of every
  // enclosing routine; otherwise the name serial.
  int32_t GetParameterIndex() const;
  // The source name for a routine with an inline script body.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
};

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
