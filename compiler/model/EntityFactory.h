// Turns a class tag into an empty entity of its class.
#pragma once

#include <cstdint>

namespace bravel::compiler::model {

class TAbstractCodeEntity;

// A new empty entity of the tag's class, made by its copy constructor with
// no source: no index, registered nowhere. Nil for 0, for the tags of the
// abstract classes and for unknown tags.
TAbstractCodeEntity *CreateEntityForTag(uint8_t tag);

} // namespace bravel::compiler::model
