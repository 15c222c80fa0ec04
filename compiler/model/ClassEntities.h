// Records with their field sections and variants, interfaces, classes and
// the forward declarations of all three.
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/TypeEntities.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {

class TBlock;
class TField;
class TFunctionHeader;
class TGlobalDeclarationsList;
class TProperty;

// The fields of a record or variant and, for a case part, its selector field
// and variants.
#define BRAVEL_FIELDS_TRecordFieldSection(X)                                                               \
  X(Fields, Items, TNamedEntityList)                                                                       \
  X(SelectorField, Child, TRecordField)                                                                    \
  X(Variants, Items, TCodeEntityList)

class TRecordFieldSection : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TRecordFieldSection, TCodeEntity, BRAVEL_FIELDS_TRecordFieldSection)

public:
  // Empty field and variant lists, no selector.
  explicit TRecordFieldSection(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// One variant of a record's case part: its case-label expressions and its
// own field section.
#define BRAVEL_FIELDS_TRecordVariant(X)                                                                    \
  X(CaseValues, Items, TCodeEntityList)                                                                    \
  X(FieldSection, Child, TRecordFieldSection)

class TRecordVariant : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TRecordVariant, TCodeEntity, BRAVEL_FIELDS_TRecordVariant)

public:
  // An empty case-value list, no section.
  explicit TRecordVariant(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// A record type: its top field section (made by the loader) and the packed
// byte, written after the section index.
#define BRAVEL_FIELDS_TRecordDeclaration(X)                                                                \
  X(FieldSection, Child, TRecordFieldSection)                                                              \
  X(Packed, Flag, void)

class TRecordDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TRecordDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TRecordDeclaration)

public:
  explicit TRecordDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TTypeDeclaration(parent, implicit, isPublic) {}
  // "(" + "Field:default" for each field of the top section in sequence
  // order, joined by "; ", + ")"; a field whose type does not resolve
  // gives "Nil".
  std::string GetServerDefault(bool quote) const override;
};

class TClassDeclaration;
class TInterfaceDeclaration;

// Forward declarations: a link to the full declaration, set once the loader
// has finished it; never walked nor released.
#define BRAVEL_FIELDS_TForwardRecordDeclaration(X) X(RecordDeclaration, Link, TRecordDeclaration)

class TForwardRecordDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TForwardRecordDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TForwardRecordDeclaration)

public:
  explicit TForwardRecordDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TTypeDeclaration(parent, implicit, isPublic) {}
  // The full declaration's once linked.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
};

// An interface: its GUID expression and ancestor reference, then its
// methods and properties; the dispinterface byte comes last.
#define BRAVEL_FIELDS_TInterfaceDeclaration(X)                                                             \
  X(Guid, Child, TExpression)                                                                              \
  X(AncestorReference, Child, TReference)                                                                  \
  X(Methods, Items, TNamedEntityList)                                                                      \
  X(Properties, Items, TNamedEntityList)                                                                    \
  X(DispInterface, Flag, void)

class TInterfaceDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TInterfaceDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TInterfaceDeclaration)

public:
  // No GUID, no ancestor, empty method and property lists.
  explicit TInterfaceDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  // The resolved ancestor interface; nil without one or when it does not
  // resolve to an interface.
  TInterfaceDeclaration *GetAncestor() const;
};

// A class: the object-type byte first, then its fields, methods, properties
// and ancestor references (the parent class first, then the interfaces).
#define BRAVEL_FIELDS_TClassDeclaration(X)                                                                 \
  X(ObjectType, Flag, void)                                                                                \
  X(Fields, Items, TNamedEntityList)                                                                       \
  X(Methods, Items, TNamedEntityList)                                                                      \
  X(Properties, Items, TNamedEntityList)                                                                    \
  X(Ancestors, Items, TNamedEntityList)

class TClassDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TClassDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TClassDeclaration)

public:
  // Four empty lists.
  explicit TClassDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  // The first ancestor entry; nil when there is none.
  TReference *GetParentReference() const;
  // The class the parent reference resolves to; nil when none or when it
  // is this class.
  TClassDeclaration *GetParentClass() const;
  // Appends the ancestor classes depth first, nearest first, skipping
  // interfaces and unresolved entries. A class already in the list ends
  // the walk over the ancestors of the class being looked at, so a cycle of
  // parent links stops at the first class met twice.
  void CollectAncestors(std::vector<const TClassDeclaration *> &list) const;
  // The class or one of its ancestor classes names a parent that resolves
  // to nothing (a class nobody declares): what it inherits is unknown, so
  // a member not found in it is no error of its own.
  bool HasUnresolvedAncestor() const;

  // The first method of that name (ignoring case) that is a constructor.
  TFunctionHeader *FindConstructor(std::string_view name) const;
  // Names compare ignoring case; unresolved ancestors do not count.
  bool InheritsFromName(std::string_view name) const;
  bool IsOrDescendsFrom(std::string_view name) const;
  bool IsSerializable() const { return InheritsFromName("tserializable"); }
  // Serializable, with a field that is not private.
  bool HasPublicSerializableFields() const;
  // Wraps a native script object; its members keep their names.
  bool IsJObject() const { return IsOrDescendsFrom("TJObject"); }
  // Neither the class nor an ancestor is TComponent or TPersistent.
  bool IsNonPersistent() const;
  // The class generated for a dynamic list type.
  bool IsListClass() const;

  // The first default property of the class, else of its ancestors
  // nearest first; nil when none.
  TProperty *FindDefaultProperty() const;
  // Whether the nearest ancestor method with the header's name and
  // parameters (itself or one of its overloads) is virtual or an override;
  // found is that method when it is.
  bool FindVirtualAncestorMethod(const TFunctionHeader *header, TFunctionHeader *&found) const;
  // The member of that name as the member table has it: the nearest class
  // declaring the name wins, and within one class a property hides a field
  // and a field a method. While the scratch arrays are held the table is
  // built on first use and kept until ClearMemberTable; without them each
  // call looks the name up afresh.
  TDeclaration *FindMember(foundation::TSymbol name) const;
  // A new member table of the class (ancestors farthest first, then the
  // class; methods, fields, properties).
  std::unique_ptr<TGlobalDeclarationsList> BuildMemberTable() const;
  void ClearMemberTable() const;

  // "[]" for a class that is or descends from "TArray", else "null".
  std::string GetScriptDefault() const override;

  // Web services. A web-method class has a parent reference and an
  // ancestor named "WebMethod", or a parent reference of that name even
  // when it does not resolve. A data provider is a class of a table unit
  // derived from "TableProvider", or of a query unit derived from
  // "QueryProvider".
  bool IsWebMethod() const;
  bool IsDataProvider() const;
  // A data provider whose "WSRead" ("WSWrite") attribute does not hold
  // false.
  bool IsProviderReadable() const;
  bool IsProviderWritable() const;
  // A web-method class or data provider whose "WSAbstract" holds true.
  bool IsWSAbstract() const;
  // A web-method class whose "WSPublished" holds true and that is not
  // abstract; a data provider that is readable or writable.
  bool IsWSPublished() const;
  // The published fields of the class and then of its parents, while they
  // are web-method classes: the class's own fields come first.
  int32_t GetWebMethodParameterCount() const;
  // The n-th of them from 0; nil past the end.
  TField *GetWebMethodParameter(int32_t n) const;
};

#define BRAVEL_FIELDS_TForwardClassDeclaration(X) X(ClassDeclaration, Link, TClassDeclaration)

class TForwardClassDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TForwardClassDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TForwardClassDeclaration)

public:
  explicit TForwardClassDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TTypeDeclaration(parent, implicit, isPublic) {}
  // The full declaration's answers once linked.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
  bool IsExternal() const override;
};

#define BRAVEL_FIELDS_TForwardInterfaceDeclaration(X) X(InterfaceDeclaration, Link, TInterfaceDeclaration)

class TForwardInterfaceDeclaration : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TForwardInterfaceDeclaration, TTypeDeclaration, BRAVEL_FIELDS_TForwardInterfaceDeclaration)

public:
  explicit TForwardInterfaceDeclaration(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TTypeDeclaration(parent, implicit, isPublic) {}
  // The full declaration's once linked.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
};

// Sets the link of the forward declaration of the same name and kind in
// the block's forward-type list; a forward of another kind is left alone.
void ResolveForwardDeclaration(TBlock *block, TTypeDeclaration *full);

// The type a reference chain names: the declaration of its last part, a
// forward declaration replaced by its full declaration once linked; nil
// when unresolved.
TTypeDeclaration *ResolvedTypeOf(const TReference *reference);
// A linked forward class, interface or record: its full declaration; any
// other type (or nil) itself.
TTypeDeclaration *FullDeclarationOf(TTypeDeclaration *type);

} // namespace bravel::compiler::model
