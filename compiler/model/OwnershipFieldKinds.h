// Field kinds of the container, block, unit and programme tables beyond
// those of EntityFields.h and EntityFieldKinds.h:
//
//   String       a text; a 32-bit length and the bytes up to the first zero
//                byte; GetName / SetName (exact comparison).
//   DateTime     an 8-byte IEEE real of days since 1899-12-30.
//   SharedChild  walked always, released only while the declaration's
//                OwnsTypeReferenceFlag (bit 20) is set: the values that the
//                later names of a declaration list share with the first.
//   LinkItems    an owned list of links: the items are walked, the list is
//                released without them.
//   KeptItems    a list released with its items, never walked.
//   Shared       an object pointer, copied, not streamed.
//   Transient    an object pointer, neither copied nor streamed.
//   ProgrammeLink, HeaderLink  links typed by a base, checked on load as
//                a TProgramme or a TFunctionHeader.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/EntityFieldKinds.h"
#include "compiler/model/EntityFields.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::compiler::model {

// Texts of entity records: the length counts the bytes up to the first
// zero byte.
void WriteEntityText(rtl::TStream &stream, const std::string &text);
// Raises EReadError for a length that the stream cannot hold.
std::string ReadEntityText(rtl::TStream &stream);

inline void WriteEntityDateTime(rtl::TStream &stream, double value) {
  WriteLE<uint64_t>(stream, std::bit_cast<uint64_t>(value));
}
inline double ReadEntityDateTime(rtl::TStream &stream) { return std::bit_cast<double>(ReadLE<uint64_t>(stream)); }

} // namespace bravel::compiler::model

// String
#define BRAVEL_ENTITY_STORAGE_String(Name, Type) std::string F##Name;
#define BRAVEL_ENTITY_ACCESSORS_String(Name, Type)                                                           \
  const std::string &Get##Name() const { return Self()->F##Name; }                                         \
  void Set##Name(std::string_view value) {                                                                 \
    if (Self()->F##Name == value)                                                                          \
      return;                                                                                              \
    static_cast<TSelf *>(Writable())->F##Name = std::string(value);                                        \
  }
#define BRAVEL_ENTITY_COPY_String(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_WRITE_String(Name, Type) ::bravel::compiler::model::WriteEntityText(stream, F##Name);
#define BRAVEL_ENTITY_READ_String(Name, Type) F##Name = ::bravel::compiler::model::ReadEntityText(stream);
#define BRAVEL_ENTITY_WALK_String(Name)
#define BRAVEL_ENTITY_RELEASE_String(Name)
#define BRAVEL_ENTITY_CHILDREN_String(Name)
#define BRAVEL_ENTITY_CHECK_String(Name, Type)

// DateTime
#define BRAVEL_ENTITY_STORAGE_DateTime(Name, Type) double F##Name{};
#define BRAVEL_ENTITY_ACCESSORS_DateTime(Name, Type)                                                       \
  double Get##Name() const { return Self()->F##Name; }                                                     \
  void Set##Name(double value) { StoreField(&TSelf::F##Name, value); }
#define BRAVEL_ENTITY_COPY_DateTime(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_WRITE_DateTime(Name, Type) ::bravel::compiler::model::WriteEntityDateTime(stream, F##Name);
#define BRAVEL_ENTITY_READ_DateTime(Name, Type) F##Name = ::bravel::compiler::model::ReadEntityDateTime(stream);
#define BRAVEL_ENTITY_WALK_DateTime(Name)
#define BRAVEL_ENTITY_RELEASE_DateTime(Name)
#define BRAVEL_ENTITY_CHILDREN_DateTime(Name)
#define BRAVEL_ENTITY_CHECK_DateTime(Name, Type)

// Entity fields stored like Child; only the walk, the release and the
// child indexes differ.
#define BRAVEL_ENTITY_STORAGE_SharedChild(Name, Type) BRAVEL_ENTITY_STORAGE_Child(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_SharedChild(Name, Type) BRAVEL_ENTITY_ACCESSORS_Child(Name, Type)
#define BRAVEL_ENTITY_COPY_SharedChild(Name) BRAVEL_ENTITY_COPY_Child(Name)
#define BRAVEL_ENTITY_WRITE_SharedChild(Name, Type) BRAVEL_ENTITY_WRITE_Child(Name, Type)
#define BRAVEL_ENTITY_READ_SharedChild(Name, Type) BRAVEL_ENTITY_READ_Child(Name, Type)
#define BRAVEL_ENTITY_CHECK_SharedChild(Name, Type) BRAVEL_ENTITY_CHECK_Child(Name, Type)
#define BRAVEL_ENTITY_WALK_SharedChild(Name) BRAVEL_ENTITY_WALK_Child(Name)
#define BRAVEL_ENTITY_RELEASE_SharedChild(Name)                                                            \
  if (self->FFlags & OwnsTypeReferenceFlag)                                                                \
    ReleaseIndex(self->F##Name);
#define BRAVEL_ENTITY_CHILDREN_SharedChild(Name) BRAVEL_ENTITY_CHILDREN_Child(Name)

#define BRAVEL_ENTITY_STORAGE_LinkItems(Name, Type) BRAVEL_ENTITY_STORAGE_Items(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_LinkItems(Name, Type) BRAVEL_ENTITY_ACCESSORS_Items(Name, Type)
#define BRAVEL_ENTITY_COPY_LinkItems(Name) BRAVEL_ENTITY_COPY_Items(Name)
#define BRAVEL_ENTITY_WRITE_LinkItems(Name, Type) BRAVEL_ENTITY_WRITE_Items(Name, Type)
#define BRAVEL_ENTITY_READ_LinkItems(Name, Type) BRAVEL_ENTITY_READ_Items(Name, Type)
#define BRAVEL_ENTITY_CHECK_LinkItems(Name, Type) BRAVEL_ENTITY_CHECK_Items(Name, Type)
#define BRAVEL_ENTITY_WALK_LinkItems(Name) BRAVEL_ENTITY_WALK_Items(Name)
#define BRAVEL_ENTITY_RELEASE_LinkItems(Name) BRAVEL_ENTITY_RELEASE_Child(Name)
#define BRAVEL_ENTITY_CHILDREN_LinkItems(Name) BRAVEL_ENTITY_CHILDREN_Items(Name)

#define BRAVEL_ENTITY_STORAGE_KeptItems(Name, Type) BRAVEL_ENTITY_STORAGE_Items(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_KeptItems(Name, Type) BRAVEL_ENTITY_ACCESSORS_Items(Name, Type)
#define BRAVEL_ENTITY_COPY_KeptItems(Name) BRAVEL_ENTITY_COPY_Items(Name)
#define BRAVEL_ENTITY_WRITE_KeptItems(Name, Type) BRAVEL_ENTITY_WRITE_Items(Name, Type)
#define BRAVEL_ENTITY_READ_KeptItems(Name, Type) BRAVEL_ENTITY_READ_Items(Name, Type)
#define BRAVEL_ENTITY_CHECK_KeptItems(Name, Type) BRAVEL_ENTITY_CHECK_Items(Name, Type)
#define BRAVEL_ENTITY_WALK_KeptItems(Name)
#define BRAVEL_ENTITY_RELEASE_KeptItems(Name) BRAVEL_ENTITY_RELEASE_Items(Name)
#define BRAVEL_ENTITY_CHILDREN_KeptItems(Name)

// Objects that the map does not version, held by pointer: Shared is copied
// with the entity (compared by identity), Transient starts empty in a copy.
// Neither is streamed.
#define BRAVEL_ENTITY_STORAGE_Shared(Name, Type) Type *F##Name = nullptr;
#define BRAVEL_ENTITY_ACCESSORS_Shared(Name, Type)                                                         \
  Type *Get##Name() const { return Self()->F##Name; }                                                      \
  void Set##Name(Type *value) { StoreField(&TSelf::F##Name, value); }
#define BRAVEL_ENTITY_COPY_Shared(Name) F##Name = source.F##Name;
#define BRAVEL_ENTITY_WRITE_Shared(Name, Type)
#define BRAVEL_ENTITY_READ_Shared(Name, Type)
#define BRAVEL_ENTITY_WALK_Shared(Name)
#define BRAVEL_ENTITY_RELEASE_Shared(Name)
#define BRAVEL_ENTITY_CHILDREN_Shared(Name)
#define BRAVEL_ENTITY_CHECK_Shared(Name, Type)

#define BRAVEL_ENTITY_STORAGE_Transient(Name, Type) Type *F##Name = nullptr;
#define BRAVEL_ENTITY_ACCESSORS_Transient(Name, Type) BRAVEL_ENTITY_ACCESSORS_Shared(Name, Type)
#define BRAVEL_ENTITY_COPY_Transient(Name)
#define BRAVEL_ENTITY_WRITE_Transient(Name, Type)
#define BRAVEL_ENTITY_READ_Transient(Name, Type)
#define BRAVEL_ENTITY_WALK_Transient(Name)
#define BRAVEL_ENTITY_RELEASE_Transient(Name)
#define BRAVEL_ENTITY_CHILDREN_Transient(Name)
#define BRAVEL_ENTITY_CHECK_Transient(Name, Type)

// Links typed by a base class where the real class cannot be complete yet
// (the two classes name each other); the map reader still checks the real
// class: ProgrammeLink a TProgramme, HeaderLink a TFunctionHeader.
#define BRAVEL_ENTITY_LINK_CHECKED_AS(Name, Kind)                                                          \
  if (!check.Refers(F##Name, ::bravel::compiler::model::TEntityKind::Kind))                                \
    return false;
#define BRAVEL_ENTITY_STORAGE_ProgrammeLink(Name, Type) BRAVEL_ENTITY_STORAGE_Link(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_ProgrammeLink(Name, Type) BRAVEL_ENTITY_ACCESSORS_Link(Name, Type)
#define BRAVEL_ENTITY_COPY_ProgrammeLink(Name) BRAVEL_ENTITY_COPY_Link(Name)
#define BRAVEL_ENTITY_WRITE_ProgrammeLink(Name, Type) BRAVEL_ENTITY_WRITE_Link(Name, Type)
#define BRAVEL_ENTITY_READ_ProgrammeLink(Name, Type) BRAVEL_ENTITY_READ_Link(Name, Type)
#define BRAVEL_ENTITY_WALK_ProgrammeLink(Name)
#define BRAVEL_ENTITY_RELEASE_ProgrammeLink(Name)
#define BRAVEL_ENTITY_CHILDREN_ProgrammeLink(Name)
#define BRAVEL_ENTITY_CHECK_ProgrammeLink(Name, Type) BRAVEL_ENTITY_LINK_CHECKED_AS(Name, Programme)

#define BRAVEL_ENTITY_STORAGE_HeaderLink(Name, Type) BRAVEL_ENTITY_STORAGE_Link(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_HeaderLink(Name, Type) BRAVEL_ENTITY_ACCESSORS_Link(Name, Type)
#define BRAVEL_ENTITY_COPY_HeaderLink(Name) BRAVEL_ENTITY_COPY_Link(Name)
#define BRAVEL_ENTITY_WRITE_HeaderLink(Name, Type) BRAVEL_ENTITY_WRITE_Link(Name, Type)
#define BRAVEL_ENTITY_READ_HeaderLink(Name, Type) BRAVEL_ENTITY_READ_Link(Name, Type)
#define BRAVEL_ENTITY_WALK_HeaderLink(Name)
#define BRAVEL_ENTITY_RELEASE_HeaderLink(Name)
#define BRAVEL_ENTITY_CHILDREN_HeaderLink(Name)
#define BRAVEL_ENTITY_CHECK_HeaderLink(Name, Type) BRAVEL_ENTITY_LINK_CHECKED_AS(Name, FunctionHeader)
