// Entity identity, made from the class list in EntityClasses.def: the kind
// enumeration in class-tree order with its ranges, the class tags stored in
// map files, and the class of each kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bravel::compiler::model {

#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag) class T##Name;
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) class T##Name;
#include "compiler/model/EntityClasses.def"

// The entity classes in class-tree pre-order: every class's subclasses
// follow it without a gap, so an is-a test is a range test (TEntityKinds
// holds the ranges). Kinds live in memory only; files store TEntityTag.
enum class TEntityKind : uint8_t {
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag) Name,
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) Name,
#include "compiler/model/EntityClasses.def"
};

// The class tags that lead the records of a map file. Written into stored
// files: never renumber. The abstract classes own a tag that is never
// written; a reader rejects it like an unknown one. 0 marks a free slot.
enum class TEntityTag : uint8_t {
  FreeSlot = 0,
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag) Name = Tag,
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) Name = Tag,
#include "compiler/model/EntityClasses.def"
};

// One row of the class list.
struct TEntityClassInfo {
  TEntityKind Kind;
  TEntityKind Base; // the root names itself
  uint8_t Tag;
  bool Abstract;
  std::string_view Name;
};

inline constexpr TEntityClassInfo EntityClassTable[] = {
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag) {TEntityKind::Name, TEntityKind::Base, Tag, true, "T" #Name},
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) {TEntityKind::Name, TEntityKind::Base, Tag, false, "T" #Name},
#include "compiler/model/EntityClasses.def"
};

inline constexpr size_t EntityKindCount = std::size(EntityClassTable);

constexpr const TEntityClassInfo &EntityClassOf(TEntityKind kind) { return EntityClassTable[size_t(kind)]; }

// The last kind of the subtree of kind (the kind itself for a leaf).
constexpr TEntityKind LastKindOf(TEntityKind kind) {
  size_t last = size_t(kind);
  for (size_t i = last + 1; i < EntityKindCount; ++i) {
    // Descends from kind when kind is on its base chain.
    size_t at = i;
    while (at > size_t(kind) && size_t(EntityClassTable[at].Base) != at)
      at = size_t(EntityClassTable[at].Base);
    if (at != size_t(kind))
      break;
    last = i;
  }
  return TEntityKind(last);
}

namespace detail {

inline constexpr std::array<TEntityKind, EntityKindCount> LastKinds = [] {
  std::array<TEntityKind, EntityKindCount> last{};
  for (size_t i = 0; i < EntityKindCount; ++i)
    last[i] = LastKindOf(TEntityKind(i));
  return last;
}();

} // namespace detail

// True when kind is base or one of its subclasses: two comparisons.
constexpr bool EntityKindIs(TEntityKind kind, TEntityKind base) {
  return kind >= base && kind <= detail::LastKinds[size_t(base)];
}

constexpr uint8_t EntityClassTag(TEntityKind kind) { return EntityClassOf(kind).Tag; }
constexpr std::string_view EntityClassName(TEntityKind kind) { return EntityClassOf(kind).Name; }

// The highest tag of the list.
inline constexpr uint8_t LastEntityTag = [] {
  uint8_t last = 0;
  for (const TEntityClassInfo &info : EntityClassTable)
    last = info.Tag > last ? info.Tag : last;
  return last;
}();

// The kind of a concrete class's stored tag; false for 0, the tags of the
// abstract classes and unknown tags.
constexpr bool EntityKindOfTag(uint8_t tag, TEntityKind &kind) {
  for (const TEntityClassInfo &info : EntityClassTable)
    if (info.Tag == tag && !info.Abstract) {
      kind = info.Kind;
      return true;
    }
  return false;
}

// The kind of any listed tag, abstract ones included; for stand-in
// classes, which borrow a listed class's row.
constexpr TEntityKind EntityKindOfStoredTag(uint8_t tag) {
  for (const TEntityClassInfo &info : EntityClassTable)
    if (info.Tag == tag)
      return info.Kind;
  throw "no class of the list has that tag"; // not a constant: fails the build
}

namespace detail {

// The list is a class tree written in pre-order: the root first, every
// base before its classes, every subtree without a gap, tags unique and
// nonzero.
constexpr bool EntityClassListWellFormed() {
  if (EntityKindCount == 0 || size_t(EntityClassTable[0].Base) != 0)
    return false;
  std::array<bool, 256> tags{};
  for (size_t i = 0; i < EntityKindCount; ++i) {
    const TEntityClassInfo &info = EntityClassTable[i];
    if (size_t(info.Kind) != i || info.Tag == 0 || tags[info.Tag])
      return false;
    tags[info.Tag] = true;
    if (i == 0)
      continue;
    size_t base = size_t(info.Base);
    if (base >= i)
      return false;
    if (size_t(LastKindOf(info.Base)) < i)
      return false; // a gap between the base and this class
  }
  return true;
}

} // namespace detail

static_assert(detail::EntityClassListWellFormed(), "EntityClasses.def is not a class tree in pre-order");

// The range markers: TEntityKinds::FirstDeclaration to
// TEntityKinds::LastDeclaration are the declarations.
struct TEntityKinds {
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)                                                            \
  static constexpr TEntityKind First##Name = TEntityKind::Name;                                            \
  static constexpr TEntityKind Last##Name = LastKindOf(TEntityKind::Name);
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)
#include "compiler/model/EntityClasses.def"
};

// The kind and base of each entity class, for the class declarations'
// checks and the is-a tests.
template <class T> struct TEntityClassTraits;
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)                                                            \
  template <> struct TEntityClassTraits<T##Name> {                                                         \
    static constexpr TEntityKind Kind = TEntityKind::Name;                                                 \
    using TBaseClass = T##Base;                                                                            \
  };
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)
#include "compiler/model/EntityClasses.def"

template <class T> inline constexpr TEntityKind EntityKindOf = TEntityClassTraits<T>::Kind;

} // namespace bravel::compiler::model
