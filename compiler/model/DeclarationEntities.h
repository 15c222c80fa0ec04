// Declarations: the common base of every named thing of a source unit, with
// labels and the elements of set constructors.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/EntityFieldKinds.h"
#include "compiler/model/ExpressionEntities.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::compiler::model {

// A list of the references that resolve to the declaration: an owned list
// whose items belong to the code that holds them. Releasing the declaration
// leaves each of those references unresolved, then releases the list alone.
#define BRAVEL_ENTITY_STORAGE_Referrers(Name, Type) BRAVEL_ENTITY_STORAGE_Owned(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_Referrers(Name, Type) BRAVEL_ENTITY_ACCESSORS_Owned(Name, Type)
#define BRAVEL_ENTITY_COPY_Referrers(Name) BRAVEL_ENTITY_COPY_Owned(Name)
#define BRAVEL_ENTITY_WRITE_Referrers(Name, Type) BRAVEL_ENTITY_WRITE_Owned(Name, Type)
#define BRAVEL_ENTITY_READ_Referrers(Name, Type) BRAVEL_ENTITY_READ_Owned(Name, Type)
#define BRAVEL_ENTITY_CHECK_Referrers(Name, Type) BRAVEL_ENTITY_CHECK_Owned(Name, Type)
#define BRAVEL_ENTITY_WALK_Referrers(Name) BRAVEL_ENTITY_WALK_Owned(Name)
#define BRAVEL_ENTITY_RELEASE_Referrers(Name)                                                              \
  UnresolveReferrers(self->F##Name);                                                                       \
  BRAVEL_ENTITY_RELEASE_Owned(Name)
#define BRAVEL_ENTITY_CHILDREN_Referrers(Name) BRAVEL_ENTITY_CHILDREN_Owned(Name)

// Field table of TDeclaration: 29 bytes, the usage byte last.
#define BRAVEL_FIELDS_TDeclaration(X)                                                                      \
  X(Name, Symbol, void)                                                                                    \
  X(SequenceNumber, Plain, int32_t)                                                                        \
  X(Attributes, Owned, TCodeEntityStrings)                                                                 \
  X(References, Referrers, TCodeEntityList)                                                                \
  X(Description, Child, TDescription)                                                                      \
  X(ExternalReferences, Referrers, TCodeEntityList)                                                        \
  X(ShortNameNumber, Plain, int32_t)                                                                       \
  X(UsageMark, Plain, uint8_t)

// Base of every declaration. A new declaration has an empty attribute list,
// no reference lists, no description and the usage mark 2; made under a
// programme it takes the programme's next sequence and short-name numbers.
class TDeclaration : public TCodeEntity {
  BRAVEL_ABSTRACT_ENTITY(TDeclaration, TCodeEntity, BRAVEL_FIELDS_TDeclaration)

public:
  // Flag bits of the flag word that declarations use.
  static constexpr uint32_t OfObjectFlag = 1u << 18;          // procedural types
  static constexpr uint32_t OwnsHeaderFlag = 1u << 19;        // procedural types
  static constexpr uint32_t OwnsTypeReferenceFlag = 1u << 20; // containers
  static constexpr int PassingModeShift = 21;                 // parameters, 2 bits
  static constexpr uint32_t OwnsBodyFlag = 1u << 23;          // function headers
  static constexpr int FunctionKindShift = 24;                // function headers, 2 bits
  static constexpr int VisibilityShift = 26;                  // fields, properties, headers, 2 bits

  static constexpr uint8_t Used = 2;
  static constexpr uint8_t Unused = 0;

  TDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  // The class name, " Identifier=" and the name.
  std::string GetKindName() const override;

  // The usage mark while the programme optimises (2 used, 0 unused); 2
  // when it does not, and outside a programme.
  virtual uint8_t GetUsage() const;
  // The dead-code optimiser's entry: sets the usage mark.
  void SetUsage(uint8_t mark) { SetUsageMark(mark); }

  // Marks the declaration as external; plain declarations ignore it.
  virtual void MarkExternal(bool value);

  // Clears the declaration of every reference in the list that resolves
  // to this declaration.
  void UnresolveReferrers(int32_t listIndex) const;

  // A programme answers true and hands out its next sequence and short-name
  // numbers, raising its counters; every other declaration answers false.
  virtual bool NextDeclarationNumbers(int32_t &sequenceNumber, int32_t &shortNameNumber);

  // Attributes: name=value lines or bare names, names ignoring case.
  // Present: a non-empty value, or an entry that is the name alone or the
  // name and "=".
  bool HasAttribute(std::string_view name) const;
  // The value for the current target (a "Target:value;..." list picks the
  // entry of the project's compiler, platform and processor); true when the
  // value is not empty or the attribute is present.
  bool GetAttribute(std::string_view name, std::string &value) const;
  // The attribute's value, split as a comma text, holds item (ignoring case).
  bool AttributeValueContains(std::string_view name, std::string_view item) const;
  std::string GetCallingConvention() const;

  // The name in generated code: MapTo, compact names, the script's reserved
  // names, system names and quoting, by the naming switches of the calling
  // thread and the switches of the programme.
  virtual std::string GetTargetName(bool quote, bool dbFieldPrefix) const;
  // The same rules for the declaration as if its source name were source.
  std::string TargetNameFor(std::string_view source, bool quote, bool dbFieldPrefix) const;
  // The target name unquoted and without prefix, made an identifier.
  virtual std::string GetIdentifierName() const;
  // The number the compact name is made from.
  virtual int32_t GetNameSerial() const { return GetShortNameNumber(); }
  // The first entry of the External attribute's value, or the whole value.
  virtual std::string GetExternalName() const;
  // Has the External attribute, or lies in a class that is external.
  virtual bool IsExternal() const;
  // Keeps its source name under compact names: Obfuscate holds "False", or
  // it lies in a class that keeps names or is named "TJObject".
  virtual bool KeepsName() const;
  // Unit.Owner.Name as the outside documentation store names it.
  std::string GetQualifiedName() const;

  bool IsContainer() const;
  bool IsTObjectClass() const;
  bool IsBandIndexField() const;
  // The name begins with "_t" (any case).
  bool HasInternalPrefix() const;
};

// A label of a goto statement.
#define BRAVEL_FIELDS_TLabelEntity(X)

class TLabelEntity : public TDeclaration {
  BRAVEL_CONCRETE_ENTITY(TLabelEntity, TDeclaration, BRAVEL_FIELDS_TLabelEntity)

public:
  explicit TLabelEntity(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TDeclaration(parent, implicit, isPublic) {}
};

// One element of a set constructor: a value, or a range of two bounds.
#define BRAVEL_FIELDS_TSetElement(X)                                                                       \
  X(LowValue, Child, TExpression)                                                                          \
  X(HighValue, Child, TExpression)

class TSetElement : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TSetElement, TCodeEntity, BRAVEL_FIELDS_TSetElement)

public:
  explicit TSetElement(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}
};

// A set constructor expression. It owns its set type (a
// TSetConstructorType whose parent is the constructor) and its elements.
#define BRAVEL_FIELDS_TSetConstructor(X)                                                                   \
  X(SetType, Child, TDeclaration)                                                                          \
  X(Elements, Items, TCodeEntityList)

class TSetConstructor : public TDeclaration {
  BRAVEL_CONCRETE_ENTITY(TSetConstructor, TDeclaration, BRAVEL_FIELDS_TSetConstructor)

public:
  // With its set type and an empty element list.
  explicit TSetConstructor(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

} // namespace bravel::compiler::model
