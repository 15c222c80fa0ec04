// Objects a pass keeps per entity beside the map (lookup tables, optimiser
// data): reached through the entity's scratch word while the current
// context's scratch arrays are held, and never copied with the entity.
#pragma once

#include <memory>

namespace bravel::compiler::model {

class TAbstractCodeEntity;

class TSideObject {
public:
  virtual ~TSideObject() = default;
};

// The entity's object in the current context; nil without scratch arrays,
// when none was set, or when the entity's scratch word was given another
// use since.
TSideObject *GetSideObject(const TAbstractCodeEntity *entity);
// Keeps object as the entity's, freeing the one it replaces. Without
// scratch arrays the object is freed at once and false answered. The group
// (any address, or nil) lets FreeSideObjectsOfGroup free the objects kept
// under it without visiting the entities.
bool SetSideObject(const TAbstractCodeEntity *entity, std::unique_ptr<TSideObject> object,
                   const void *group = nullptr);
// Frees the entity's object, if any.
void FreeSideObject(const TAbstractCodeEntity *entity);
// Frees every object kept for the current context (a pass calls it before
// it gives the scratch arrays back).
void FreeSideObjectsOfCurrentContext();
// Frees the objects kept for the current context under group (not nil);
// the time it takes follows the number of objects kept, not the entities.
void FreeSideObjectsOfGroup(const void *group);
// How many objects are kept, over every context.
size_t SideObjectCount();

} // namespace bravel::compiler::model
