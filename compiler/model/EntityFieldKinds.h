// More field kinds for the field tables, for entities that a class owns
// without their being syntax children, or enters conditionally or late:
//
//   Owned    an entity released with the entity and never walked (the
//            attribute lines and the reference lists of a declaration, the
//            lines of a comment). On a list entity only the list is
//            released: its items belong elsewhere.
//   OwnedIf  an entity that belongs to the subtree only while the class's
//            Owns<Name>() answers true (a procedural type's header, a
//            reference's own declaration); otherwise a link that is neither
//            walked nor released.
//   After    an entity that the traversal enters after offering the entity
//            itself (the next part of a dotted name): the class's Walk does
//            that; the table gives the release and the cycle check.
//
// BRAVEL_PLAIN_ENTITY_CLASS declares a concrete class whose constructor
// under a parent needs nothing beyond its base's: its field table is
// BRAVEL_FIELDS_<class>.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/EntityFields.h"

#define BRAVEL_ENTITY_STORAGE_Owned(Name, Type) BRAVEL_ENTITY_STORAGE_Child(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_Owned(Name, Type) BRAVEL_ENTITY_ACCESSORS_Child(Name, Type)
#define BRAVEL_ENTITY_COPY_Owned(Name) BRAVEL_ENTITY_COPY_Child(Name)
#define BRAVEL_ENTITY_WRITE_Owned(Name, Type) BRAVEL_ENTITY_WRITE_Child(Name, Type)
#define BRAVEL_ENTITY_READ_Owned(Name, Type) BRAVEL_ENTITY_READ_Child(Name, Type)
#define BRAVEL_ENTITY_CHECK_Owned(Name, Type) BRAVEL_ENTITY_CHECK_Child(Name, Type)
#define BRAVEL_ENTITY_WALK_Owned(Name)
#define BRAVEL_ENTITY_RELEASE_Owned(Name) BRAVEL_ENTITY_RELEASE_Child(Name)
#define BRAVEL_ENTITY_CHILDREN_Owned(Name)

#define BRAVEL_ENTITY_STORAGE_OwnedIf(Name, Type) BRAVEL_ENTITY_STORAGE_Child(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_OwnedIf(Name, Type) BRAVEL_ENTITY_ACCESSORS_Child(Name, Type)
#define BRAVEL_ENTITY_COPY_OwnedIf(Name) BRAVEL_ENTITY_COPY_Child(Name)
#define BRAVEL_ENTITY_WRITE_OwnedIf(Name, Type) BRAVEL_ENTITY_WRITE_Child(Name, Type)
#define BRAVEL_ENTITY_READ_OwnedIf(Name, Type) BRAVEL_ENTITY_READ_Child(Name, Type)
#define BRAVEL_ENTITY_CHECK_OwnedIf(Name, Type) BRAVEL_ENTITY_CHECK_Child(Name, Type)
#define BRAVEL_ENTITY_WALK_OwnedIf(Name)                                                                   \
  if (Owns##Name() && WalkIndex(walk, F##Name))                                                            \
    return true;
#define BRAVEL_ENTITY_RELEASE_OwnedIf(Name)                                                                \
  if (self->Owns##Name())                                                                                  \
    ReleaseIndex(self->F##Name);
#define BRAVEL_ENTITY_CHILDREN_OwnedIf(Name)                                                               \
  if (Owns##Name())                                                                                        \
    children.push_back(F##Name);

#define BRAVEL_ENTITY_STORAGE_After(Name, Type) BRAVEL_ENTITY_STORAGE_Child(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_After(Name, Type) BRAVEL_ENTITY_ACCESSORS_Child(Name, Type)
#define BRAVEL_ENTITY_COPY_After(Name) BRAVEL_ENTITY_COPY_Child(Name)
#define BRAVEL_ENTITY_WRITE_After(Name, Type) BRAVEL_ENTITY_WRITE_Child(Name, Type)
#define BRAVEL_ENTITY_READ_After(Name, Type) BRAVEL_ENTITY_READ_Child(Name, Type)
#define BRAVEL_ENTITY_CHECK_After(Name, Type) BRAVEL_ENTITY_CHECK_Child(Name, Type)
#define BRAVEL_ENTITY_WALK_After(Name)
#define BRAVEL_ENTITY_RELEASE_After(Name) BRAVEL_ENTITY_RELEASE_Child(Name)
#define BRAVEL_ENTITY_CHILDREN_After(Name) BRAVEL_ENTITY_CHILDREN_Child(Name)

#define BRAVEL_PLAIN_ENTITY_CLASS(TClass, TBase)                                                           \
  class TClass : public TBase {                                                                            \
    BRAVEL_CONCRETE_ENTITY(TClass, TBase, BRAVEL_FIELDS_##TClass)                                          \
                                                                                                           \
  public:                                                                                                  \
    explicit TClass(TCodeEntity *parent, bool implicit = false, bool isPublic = false)                     \
        : TBase(parent, implicit, isPublic) {}                                                             \
  };
