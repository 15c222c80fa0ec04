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
#include <string>
#include <string_view>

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

  // The number of values of an ordinal type (what a set of it needs); 0
  // for every other type.
  virtual int64_t GetCardinality() const { return 0; }
  // The value a variable of the type starts with in server code: "-1" for
  // integers, "''" for strings, "False" for booleans, else "Nil".
  virtual std::string GetServerDefault(bool quote) const;
  // The same in script code: "0" for integers and enumerations, "0.0" for
  // reals, two double quotes for strings, "false", "{}" for sets, else
  // "null".
  virtual std::string GetScriptDefault() const;
};

// Exactly a forward class, interface or record declaration.
bool IsForwardTypeDeclaration(const TAbstractCodeEntity *entity);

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

  // The "MappedTo" attribute's value, else the source name.
  std::string GetMappedName() const;
  // The "Compatibility" attribute lists the name, or the mapped name is
  // the name (ignoring case).
  bool IsCompatibleWith(std::string_view typeName) const;
  bool AnswersTo(std::string_view typeName) const { return IsCompatibleWith(typeName); }
  // Offered in the language of that code (0 Pascal, 1 Basic, 2 CSharp, 3
  // Java; the low seven bits count): a type without "Language" attribute
  // in every language, else in those the attribute lists.
  bool IsForLanguage(uint8_t code) const;
  bool IsAvailableIn(std::string_view languageName) const;

  int64_t GetCardinality() const override { return 256; }
  // On the server side, without compact names and unless the type is
  // external or keeps its name: the mapped name when the programme maps
  // primitive names, the unit number appended when it numbers units,
  // lower case when it lower-cases names.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
};

// "class of" a class.
#define BRAVEL_FIELDS_TClassRefType(X) X(ClassReference, Child, TReference)
BRAVEL_PLAIN_ENTITY_CLASS(TClassRefType, TTypeDeclaration)

#define BRAVEL_FIELDS_TSubRangeType(X)                                                                     \
  X(LowBound, Child, TExpression)                                                                          \
  X(HighBound, Child, TExpression)

class TSubRangeType : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TSubRangeType, TTypeDeclaration, BRAVEL_FIELDS_TSubRangeType)

public:
  explicit TSubRangeType(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TTypeDeclaration(parent, implicit, isPublic) {}
  // That of the low bound's type; 0 when it has none.
  int64_t GetCardinality() const override;
};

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
  int64_t GetCardinality() const override { return EntityListCount(GetValues()); }
};

// The enumeration a set or array type declares in place for its elements,
// or the type itself when it is an enumeration; nil otherwise.
const TEnumeratedTypeDeclaration *EmbeddedEnumeration(const TAbstractCodeEntity *type);

// Base of the types with an element type: the member (a TListMember named
// "Member", made with the type) carries the element type's reference.
#define BRAVEL_FIELDS_TListType(X) X(Member, Child, TDeclaration)

class TListType : public TTypeDeclaration {
  BRAVEL_ABSTRACT_ENTITY(TListType, TTypeDeclaration, BRAVEL_FIELDS_TListType)

public:
  explicit TListType(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
  // The element type: the member's type reference, resolved; nil when
  // there is none or it does not resolve.
  TTypeDeclaration *GetElementType() const;
  // That of the element type; 0 without one.
  int64_t GetCardinality() const override;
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
  // Without index ranges (an open array), unless the type checker takes
  // the type for a string or character pointer.
  bool IsDynamic() const;
};

// "List of" a type; ListClass is the class declaration generated for it.
#define BRAVEL_FIELDS_TDynaListTypeDeclaration(X) X(ListClass, Child, TTypeDeclaration)

class TDynaListTypeDeclaration : public TListType {
  BRAVEL_CONCRETE_ENTITY(TDynaListTypeDeclaration, TListType, BRAVEL_FIELDS_TDynaListTypeDeclaration)

public:
  explicit TDynaListTypeDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TListType(parent, implicit, isPublic) {}

  // The generated list class: "_" + element type name + "List", quoted or
  // made a system name; empty when the element type does not resolve.
  std::string GetListClassName(bool quote) const;
  // "_" + element type name + "ListUnit" as a system name; empty when the
  // element type does not resolve.
  std::string GetListUnitName() const;
  // "_" + the element reference as written + "ListSortCompare": a system
  // name, or with raw set the text itself (quoted with quote).
  std::string GetListSortCompareName(bool quote, bool raw) const;
  // The list class name unquoted, made an identifier.
  std::string GetIdentifierName() const override;
};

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
  bool SharesHeader() const { return !OwnsHeader(); }
  void SetOwnsHeader(bool value) { SetFlags(value ? GetFlags() | OwnsHeaderFlag : GetFlags() & ~OwnsHeaderFlag); }
};

#define BRAVEL_FIELDS_TVariantType(X)
BRAVEL_PLAIN_ENTITY_CLASS(TVariantType, TTypeDeclaration)

// The type made for a property with index parameters; its parent is the
// property.
#define BRAVEL_FIELDS_TArrayPropertyType(X)
BRAVEL_PLAIN_ENTITY_CLASS(TArrayPropertyType, TTypeDeclaration)

} // namespace bravel::compiler::model
