// Generates an entity class's fields, accessors, copy step, stream order,
// traversal, release and load check from one field table.
//
// A class lists its fields once, in stream order:
//
//   #define BRAVEL_FIELDS_TIf(X)  (each line but the last ends in a backslash)
//     X(Condition, Child, TExpression)
//     X(ElseStatement, Child, TStatement)
//
// and names the table in its body:
//
//   class TIf : public TControlStatement {
//     BRAVEL_CONCRETE_ENTITY(TIf, TControlStatement, BRAVEL_FIELDS_TIf)
//   };
//
// The class's kind, stored tag and base come from EntityClasses.def; the
// declaration names its base again so that the compiler can check the two
// agree.
//
// Field kinds, each X(Name, Kind, Type):
//   Plain  a number of Type (uint8_t, uint16_t, uint32_t, int32_t); written
//          in sizeof(Type) little-endian bytes; GetName / SetName.
//   Flag   a byte flag (Type ignored); 1 byte; IsName / SetName.
//   Symbol a name as a symbol id (Type ignored); int32; GetName / SetName
//          take text, GetNameSymbol / SetNameSymbol the id.
//   Link   an entity of class Type that the traversals never follow.
//   Child  an entity of class Type that belongs to the subtree.
//   Items  a list entity of class Type whose items belong to the subtree.
// Entity fields hold map indexes (int32, 0 for none); their getters return
// the object of the current context, GetNameIndex the plain index.
#pragma once

#include "compiler/model/EntityTags.h"

#include <type_traits>

// Storage
#define BRAVEL_ENTITY_STORAGE(Name, Kind, Type) BRAVEL_ENTITY_STORAGE_##Kind(Name, Type)
#define BRAVEL_ENTITY_STORAGE_Plain(Name, Type) Type F##Name{};
#define BRAVEL_ENTITY_STORAGE_Flag(Name, Type) uint8_t F##Name{};
#define BRAVEL_ENTITY_STORAGE_Symbol(Name, Type) ::bravel::foundation::TSymbol F##Name{};
#define BRAVEL_ENTITY_STORAGE_Link(Name, Type) int32_t F##Name{};
#define BRAVEL_ENTITY_STORAGE_Child(Name, Type) int32_t F##Name{};
#define BRAVEL_ENTITY_STORAGE_Items(Name, Type) int32_t F##Name{};

// Accessors: read through the resolved entity; setters go through the
// copy-on-write stores of TAbstractCodeEntity.
#define BRAVEL_ENTITY_ACCESSORS(Name, Kind, Type) BRAVEL_ENTITY_ACCESSORS_##Kind(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_Plain(Name, Type)                                                          \
  Type Get##Name() const { return Self()->F##Name; }                                                       \
  void Set##Name(Type value) { StoreField(&TSelf::F##Name, value); }
#define BRAVEL_ENTITY_ACCESSORS_Flag(Name, Type)                                                           \
  bool Is##Name() const { return Self()->F##Name != 0; }                                                   \
  void Set##Name(bool value) { StoreField(&TSelf::F##Name, uint8_t(value ? 1 : 0)); }
#define BRAVEL_ENTITY_ACCESSORS_Symbol(Name, Type)                                                         \
  std::string Get##Name() const { return SymbolText(Self()->F##Name); }                                    \
  ::bravel::foundation::TSymbol Get##Name##Symbol() const { return Self()->F##Name; }                      \
  void Set##Name(std::string_view text) { StoreSymbolText(&TSelf::F##Name, text); }                        \
  void Set##Name##Symbol(::bravel::foundation::TSymbol symbol) { StoreSymbol(&TSelf::F##Name, symbol); }
// Templates, so that Type may still be incomplete where the table is used.
#define BRAVEL_ENTITY_ACCESSORS_ENTITY(Name, Type)                                                         \
  template <class T = Type> T *Get##Name() const { return static_cast<T *>(SlotEntity(Self()->F##Name)); } \
  int32_t Get##Name##Index() const { return Self()->F##Name; }                                             \
  template <class T> void Set##Name(const T *value) {                                                      \
    StoreField(&TSelf::F##Name, IndexOf(static_cast<const Type *>(value)));                                \
  }                                                                                                        \
  void Set##Name(std::nullptr_t) { StoreField(&TSelf::F##Name, int32_t(0)); }
#define BRAVEL_ENTITY_ACCESSORS_Link(Name, Type) BRAVEL_ENTITY_ACCESSORS_ENTITY(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_Child(Name, Type) BRAVEL_ENTITY_ACCESSORS_ENTITY(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_Items(Name, Type) BRAVEL_ENTITY_ACCESSORS_ENTITY(Name, Type)

// Copy step: children are not copied, only their indexes; names add a
// reference.
#define BRAVEL_ENTITY_COPY(Name, Kind, Type) BRAVEL_ENTITY_COPY_##Kind(Name)
#define BRAVEL_ENTITY_COPY_Plain(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_COPY_Flag(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_COPY_Symbol(Name)                                                                    \
  F##Name = source.F##Name;                                                                                \
  AddSymbolReference(F##Name);
#define BRAVEL_ENTITY_COPY_Link(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_COPY_Child(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_COPY_Items(Name) F##Name = source.F##Name;

// Stream order is table order; every field in its own width, unpadded.
#define BRAVEL_ENTITY_WRITE(Name, Kind, Type) BRAVEL_ENTITY_WRITE_##Kind(Name, Type)
#define BRAVEL_ENTITY_WRITE_Plain(Name, Type) WriteLE<Type>(stream, F##Name);
#define BRAVEL_ENTITY_WRITE_Flag(Name, Type) WriteLE<uint8_t>(stream, F##Name);
#define BRAVEL_ENTITY_WRITE_Symbol(Name, Type) WriteLE<uint32_t>(stream, F##Name);
#define BRAVEL_ENTITY_WRITE_Link(Name, Type) WriteLE<int32_t>(stream, F##Name);
#define BRAVEL_ENTITY_WRITE_Child(Name, Type) WriteLE<int32_t>(stream, F##Name);
#define BRAVEL_ENTITY_WRITE_Items(Name, Type) WriteLE<int32_t>(stream, F##Name);

#define BRAVEL_ENTITY_READ(Name, Kind, Type) BRAVEL_ENTITY_READ_##Kind(Name, Type)
#define BRAVEL_ENTITY_READ_Plain(Name, Type) F##Name = ReadLE<Type>(stream);
#define BRAVEL_ENTITY_READ_Flag(Name, Type) F##Name = ReadLE<uint8_t>(stream);
#define BRAVEL_ENTITY_READ_Symbol(Name, Type) F##Name = ReadLE<uint32_t>(stream);
#define BRAVEL_ENTITY_READ_Link(Name, Type) F##Name = ReadLE<int32_t>(stream);
#define BRAVEL_ENTITY_READ_Child(Name, Type) F##Name = ReadLE<int32_t>(stream);
#define BRAVEL_ENTITY_READ_Items(Name, Type) F##Name = ReadLE<int32_t>(stream);

// Traversal of the subtree, in field order.
#define BRAVEL_ENTITY_WALK(Name, Kind, Type) BRAVEL_ENTITY_WALK_##Kind(Name)
#define BRAVEL_ENTITY_WALK_Plain(Name)
#define BRAVEL_ENTITY_WALK_Flag(Name)
#define BRAVEL_ENTITY_WALK_Symbol(Name)
#define BRAVEL_ENTITY_WALK_Link(Name)
#define BRAVEL_ENTITY_WALK_Child(Name)                                                                     \
  if (WalkIndex(walk, F##Name))                                                                            \
    return true;
#define BRAVEL_ENTITY_WALK_Items(Name)                                                                     \
  if (WalkListItems(walk, F##Name))                                                                        \
    return true;

// Release of the owned children and of the names' symbol references, in
// field order, before the entity.
#define BRAVEL_ENTITY_RELEASE(Name, Kind, Type) BRAVEL_ENTITY_RELEASE_##Kind(Name)
#define BRAVEL_ENTITY_RELEASE_Plain(Name)
#define BRAVEL_ENTITY_RELEASE_Flag(Name)
#define BRAVEL_ENTITY_RELEASE_Symbol(Name) ReleaseOwnSymbol(&TSelf::F##Name);
#define BRAVEL_ENTITY_RELEASE_Link(Name)
#define BRAVEL_ENTITY_RELEASE_Child(Name) ReleaseIndex(self->F##Name);
#define BRAVEL_ENTITY_RELEASE_Items(Name) ReleaseListWithItems(self->F##Name);

// The indexes of the subtree's direct children, for the map reader's
// check that the child links hold no cycle.
#define BRAVEL_ENTITY_CHILDREN(Name, Kind, Type) BRAVEL_ENTITY_CHILDREN_##Kind(Name)
#define BRAVEL_ENTITY_CHILDREN_Plain(Name)
#define BRAVEL_ENTITY_CHILDREN_Flag(Name)
#define BRAVEL_ENTITY_CHILDREN_Symbol(Name)
#define BRAVEL_ENTITY_CHILDREN_Link(Name)
#define BRAVEL_ENTITY_CHILDREN_Child(Name) children.push_back(F##Name);
#define BRAVEL_ENTITY_CHILDREN_Items(Name) children.push_back(F##Name);

// Load check: every index names a used slot holding an entity of the
// field's class (a list for Items); every symbol names a live entry of the
// symbol table.
#define BRAVEL_ENTITY_CHECK(Name, Kind, Type) BRAVEL_ENTITY_CHECK_##Kind(Name, Type)
#define BRAVEL_ENTITY_CHECK_Plain(Name, Type)
#define BRAVEL_ENTITY_CHECK_Flag(Name, Type)
#define BRAVEL_ENTITY_CHECK_Symbol(Name, Type)                                                             \
  if (!check.HasSymbol(F##Name))                                                                           \
    return false;
#define BRAVEL_ENTITY_CHECK_Link(Name, Type)                                                               \
  if (!check.Refers(F##Name, ::bravel::compiler::model::EntityKindOf<Type>))                               \
    return false;
#define BRAVEL_ENTITY_CHECK_Child(Name, Type) BRAVEL_ENTITY_CHECK_Link(Name, Type)
#define BRAVEL_ENTITY_CHECK_Items(Name, Type) BRAVEL_ENTITY_CHECK_Link(Name, Type)

// Members shared by abstract and concrete entity classes.
#define BRAVEL_ENTITY_COMMON(TClass, TBase, FIELDS, KIND)                                                  \
public:                                                                                                    \
  using TSelf = TClass;                                                                                    \
  using TInherited = TBase;                                                                                \
  static constexpr ::bravel::compiler::model::TEntityKind ClassKind = KIND;                                \
  [[maybe_unused]] static constexpr ::bravel::compiler::model::TEntityKind LastKind =                      \
      ::bravel::compiler::model::LastKindOf(ClassKind);                                                    \
  /* The copy constructor; with no source, the map reader's empty entity. */                               \
  TClass(::bravel::compiler::model::TFromSource, const TClass *source)                                     \
      : TBase(::bravel::compiler::model::FromSource, source) {                                             \
    if (source)                                                                                            \
      CopyOwnFields(*source);                                                                              \
  }                                                                                                        \
  void ReadFromStream([[maybe_unused]] ::bravel::rtl::TStream &stream) override {                          \
    TBase::ReadFromStream(stream);                                                                         \
    FIELDS(BRAVEL_ENTITY_READ)                                                                             \
  }                                                                                                        \
  bool WalkChildren([[maybe_unused]] ::bravel::compiler::model::TEntityWalk &walk) const override {        \
    if (TBase::WalkChildren(walk))                                                                         \
      return true;                                                                                         \
    FIELDS(BRAVEL_ENTITY_WALK)                                                                             \
    return false;                                                                                          \
  }                                                                                                        \
  void Release() override {                                                                                \
    [[maybe_unused]] const TClass *self = Self();                                                          \
    FIELDS(BRAVEL_ENTITY_RELEASE)                                                                          \
    TBase::Release();                                                                                      \
  }                                                                                                        \
  bool IndexesValid([[maybe_unused]] const ::bravel::compiler::model::TIndexCheck &check) const override { \
    if (!TBase::IndexesValid(check))                                                                       \
      return false;                                                                                        \
    FIELDS(BRAVEL_ENTITY_CHECK)                                                                            \
    return true;                                                                                           \
  }                                                                                                        \
  void ChildIndexes([[maybe_unused]] std::vector<int32_t> &children) const override {                        \
    TBase::ChildIndexes(children);                                                                         \
    FIELDS(BRAVEL_ENTITY_CHILDREN)                                                                         \
  }                                                                                                        \
  FIELDS(BRAVEL_ENTITY_ACCESSORS)                                                                          \
                                                                                                           \
protected:                                                                                                 \
  const TClass *Self() const { return static_cast<const TClass *>(ResolveEntity(this)); }                  \
  void WriteOwnFields([[maybe_unused]] ::bravel::rtl::TStream &stream) const { FIELDS(BRAVEL_ENTITY_WRITE) } \
  FIELDS(BRAVEL_ENTITY_STORAGE)                                                                            \
                                                                                                           \
private:                                                                                                   \
  void CopyOwnFields([[maybe_unused]] const TClass &source) { FIELDS(BRAVEL_ENTITY_COPY) }                 \
                                                                                                           \
public:

// The class's row of EntityClasses.def gives its kind; the base named here
// must be the row's.
#define BRAVEL_ENTITY_LISTED(TClass, TBase, FIELDS)                                                        \
  BRAVEL_ENTITY_COMMON(TClass, TBase, FIELDS, ::bravel::compiler::model::EntityKindOf<TClass>)             \
  static_assert(std::is_same_v<TBase, typename ::bravel::compiler::model::TEntityClassTraits<TClass>::TBaseClass>, \
                #TClass " names another base than EntityClasses.def");

// An abstract level: writes its fields after its base's, never a tag.
#define BRAVEL_ABSTRACT_ENTITY(TClass, TBase, FIELDS)                                                      \
  BRAVEL_ENTITY_LISTED(TClass, TBase, FIELDS)                                                              \
  static_assert(::bravel::compiler::model::EntityClassOf(ClassKind).Abstract,                              \
                #TClass " is concrete in EntityClasses.def");                                              \
  /* What the entity answers while this level's constructor runs. */                                       \
  ::bravel::compiler::model::TEntityKind GetEntityKind() const override { return ClassKind; }              \
  void WriteToStream(::bravel::rtl::TStream &stream, bool) const override {                                \
    TBase::WriteToStream(stream, false);                                                                   \
    WriteOwnFields(stream);                                                                                \
  }

// A concrete class: BRAVEL_CONCRETE_ENTITY(TClass, TBase, FIELDS) for a
// class of EntityClasses.def. A stand-in that tests and tools build to
// exercise the storage, and that no map file holds, is not in the list:
// BRAVEL_CONCRETE_ENTITY(TClass, TBase, Tag, FIELDS) gives it the kind and
// records of the listed class of that tag.
#define BRAVEL_CONCRETE_ENTITY(...)                                                                        \
  BRAVEL_ENTITY_PICK(__VA_ARGS__, BRAVEL_STAND_IN_ENTITY, BRAVEL_LISTED_CONCRETE_ENTITY, )(__VA_ARGS__)
#define BRAVEL_ENTITY_PICK(A1, A2, A3, A4, NAME, ...) NAME
#define BRAVEL_LISTED_CONCRETE_ENTITY(TClass, TBase, FIELDS)                                               \
  BRAVEL_ENTITY_LISTED(TClass, TBase, FIELDS)                                                              \
  static_assert(!::bravel::compiler::model::EntityClassOf(ClassKind).Abstract,                             \
                #TClass " is abstract in EntityClasses.def");                                              \
  BRAVEL_ENTITY_CONCRETE_MEMBERS(TClass, TBase)
#define BRAVEL_STAND_IN_ENTITY(TClass, TBase, Tag, FIELDS)                                                 \
  BRAVEL_ENTITY_COMMON(TClass, TBase, FIELDS, ::bravel::compiler::model::EntityKindOfStoredTag(Tag))       \
  BRAVEL_ENTITY_CONCRETE_MEMBERS(TClass, TBase)
#define BRAVEL_ENTITY_CONCRETE_MEMBERS(TClass, TBase)                                                      \
  static constexpr uint8_t ClassTag = ::bravel::compiler::model::EntityClassTag(ClassKind);                \
  ::bravel::compiler::model::TEntityKind GetEntityKind() const override { return ClassKind; }              \
  void WriteToStream(::bravel::rtl::TStream &stream, bool withTag) const override {                        \
    if (withTag)                                                                                           \
      WriteLE<uint8_t>(stream, ClassTag);                                                                  \
    TBase::WriteToStream(stream, false);                                                                   \
    WriteOwnFields(stream);                                                                                \
  }                                                                                                        \
  ::bravel::compiler::model::TAbstractCodeEntity *Clone() const override {                                 \
    return new TClass(::bravel::compiler::model::FromSource, this);                                        \
  }
