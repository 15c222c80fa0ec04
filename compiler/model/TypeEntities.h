// Type declarations other than records, classes and interfaces: primitive,
// class-reference, subrange, alias, enumerated, list-like, file, pointer,
// procedural, variant and array-property types.
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/EntityFieldKinds.h"
#include "compiler/model/ExpressionEntities.h"

#include <cstdint>

namespace bravel::compiler::model {

// Base of every type. ExtensionMethods lists the method headers attached to
// the type from outside its declaration; they belong to the blocks that
// declare them, so the list is neither walked nor released with its items.
#define BRAVEL_FIELDS_TTypeDeclaration(X) X(ExtensionMethods, Owned, TNamedEntityList)

class TTypeDeclaration : public TDeclaration {
  BRAVEL_ABSTRACT_ENTITY(TTypeDeclaration, TDeclaration, BRAVEL_FIELDS_TTypeDeclaration)

public:
  explicit TTypeDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TDeclaration(parent, implicit, isPublic) {}
};

// A built-in scalar type. Its three string lists are filled by nothing but
// exist, empty, from creation on.
#define BRAVEL_FIELDS_TPrimitiveType(X)                                                                    \
  X(ReservedList1, Owned, TCodeEntityStrings)                                                              \
  X(ReservedList2, Owned, TCodeEntityStrings)                                                              \
  X(ReservedList3, Owned, TCodeEntityStrings)

class TPrimitiveType : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TPrimitiveType, TTypeDeclaration, BRAVEL_FIELDS_TPrimitiveType)

public:
  explicit TPrimitiveType(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// "class of" a class.
#define BRAVEL_FIELDS_TClassRefType(X) X(ClassReference, Child, TReference)
BRAVEL_PLAIN_ENTITY_CLASS(TClassRefType, TTypeDeclaration)

#define BRAVEL_FIELDS_TSubRangeType(X)                                                                     \
  X(LowBound, Child, TExpression)                                                                          \
  X(HighBound, Child, TExpression)
BRAVEL_PLAIN_ENTITY_CLASS(TSubRangeType, TTypeDeclaration)

// A type declared as another named type: a distinct new type when the
// source wrote "type" in front, else an alias.
#define BRAVEL_FIELDS_TTypeAssignmentDeclaration(X)                                                        \
  X(DistinctType, Flag, void)                                                                              \
  X(TypeReference, Child, TReference)
BRAVEL_PLAIN_ENTITY_CLASS(TTypeAssignmentDeclaration, TTypeDeclaration)

// One value of an enumeration; its position in the type's Values is its
// ordinal.
#define BRAVEL_FIELDS_TEnumeratedTypeValue(X)
// One value of an enumerated type; external as its type is.
class TEnumeratedTypeValue : public TDeclaration {
  BRAVEL_CONCRETE_ENTITY(TEnumeratedTypeValue, TDeclaration, BRAVEL_FIELDS_TEnumeratedTypeValue)

public:
  explicit TEnumeratedTypeValue(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TDeclaration(parent, implicit, isPublic) {}
  bool IsExternal() const override;
  std::string GetExternalName() const override;
};

#define BRAVEL_FIELDS_TEnumeratedTypeDeclaration(X) X(Values, Items, TNamedEntityList)

class TEnumeratedTypeDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TEnumeratedTypeDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TEnumeratedTypeDeclaration)

public:
  // With an empty value list.
  explicit TEnumeratedTypeDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// Base of the types with an element type: the member (a TListMember named
// "Member", made with the type) carries the element type's reference.
#define BRAVEL_FIELDS_TListType(X) X(Member, Child, TDeclaration)

class TListType : public TTypeDeclaration {
  BRAVEL_ABSTRACT_ENTITY(TListType, TTypeDeclaration, BRAVEL_FIELDS_TListType)

public:
  explicit TListType(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// The set type of a set constructor, whose parent is the constructor.
#define BRAVEL_FIELDS_TSetConstructorType(X)
BRAVEL_PLAIN_ENTITY_CLASS(TSetConstructorType, TListType)

#define BRAVEL_FIELDS_TSetTypeDeclaration(X)
BRAVEL_PLAIN_ENTITY_CLASS(TSetTypeDeclaration, TListType)

// One dimension per index range: a reference to an index type or an inline
// enumeration or subrange.
#define BRAVEL_FIELDS_TArrayTypeDeclaration(X) X(Dimensions, Items, TCodeEntityList)

class TArrayTypeDeclaration : public TListType {
  BRAVEL_CONCRETE_ENTITY(TArrayTypeDeclaration, TListType, BRAVEL_FIELDS_TArrayTypeDeclaration)

public:
  // With an empty dimension list.
  explicit TArrayTypeDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// "List of" a type; ListClass is the class declaration generated for it.
#define BRAVEL_FIELDS_TDynaListTypeDeclaration(X) X(ListClass, Child, TTypeDeclaration)
BRAVEL_PLAIN_ENTITY_CLASS(TDynaListTypeDeclaration, TListType)

#define BRAVEL_FIELDS_TFileTypeDeclaration(X) X(ElementType, Child, TReference)
BRAVEL_PLAIN_ENTITY_CLASS(TFileTypeDeclaration, TTypeDeclaration)

#define BRAVEL_FIELDS_TPointerTypeDeclaration(X) X(TargetType, Child, TReference)
BRAVEL_PLAIN_ENTITY_CLASS(TPointerTypeDeclaration, TTypeDeclaration)

// A procedural type. Header gives the signature (a function header); it
// belongs to the type only while OwnsHeaderFlag is set, as for a declared
// procedural type. The type that a function header makes for itself points
// back at that header without owning it.
#define BRAVEL_FIELDS_TFunctionType(X)                                                                     \
  X(Header, OwnedIf, TDeclaration)                                                                         \
  X(ListSortCompare, Flag, void)

class TFunctionType : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TFunctionType, TTypeDeclaration, BRAVEL_FIELDS_TFunctionType)

public:
  // Owns its header (none yet); not "of object".
  explicit TFunctionType(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TTypeDeclaration(parent, implicit, isPublic) {
    FFlags |= OwnsHeaderFlag;
  }
  bool IsOfObject() const { return GetFlags() & OfObjectFlag; }
  void SetOfObject(bool value) { SetFlags(value ? GetFlags() | OfObjectFlag : GetFlags() & ~OfObjectFlag); }
  // 3 for the sort-compare type of a dynamic list, whatever its mark.
  uint8_t GetUsage() const override { return IsListSortCompare() ? 3 : TTypeDeclaration::GetUsage(); }
  bool OwnsHeader() const { return Self()->FFlags & OwnsHeaderFlag; }
  void SetOwnsHeader(bool value) { SetFlags(value ? GetFlags() | OwnsHeaderFlag : GetFlags() & ~OwnsHeaderFlag); }
};

#define BRAVEL_FIELDS_TVariantType(X)
BRAVEL_PLAIN_ENTITY_CLASS(TVariantType, TTypeDeclaration)

// The type made for a property with index parameters; its parent is the
// property.
#define BRAVEL_FIELDS_TArrayPropertyType(X)
BRAVEL_PLAIN_ENTITY_CLASS(TArrayPropertyType, TTypeDeclaration)

} // namespace bravel::compiler::model
