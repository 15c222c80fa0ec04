// Where a name in a code view is declared: the target of Find Declaration,
// of a Ctrl+click and of a Ctrl-hover link, read from the code model.
#pragma once

#include <string>

#include "editor/intellisense/IntellisensePopup.h"

namespace bravel::editor::intellisense {

class TIntellisenseEditor;

// A range in a unit's source text (lines and columns from 0) and the side
// of the programme the unit belongs to.
struct TDeclarationPlace {
  std::string Unit;
  bool ServerSide = true;
  int32_t Line = 0, Column = 0, EndLine = 0, EndColumn = 0;
};

// The entity at the position of the item's unit (as the last load and bind
// left it) and the place it leads to: a reference's declaration (a routine's
// implementation when it has one, a forward class or record's full
// declaration, an enumeration value's type), a used unit's unit, a routine
// declaration's implementation. False when there is no entity, no target,
// or the target is the entity itself; references in strings lead nowhere.
// Main thread.
bool FindDeclarationLink(const rtl::TObjectHandle &item, bool serverSide, const TIntellisenseEditor *editor, TTextPosition position,
                         TDeclarationPlace &origin, TDeclarationPlace &target);

} // namespace bravel::editor::intellisense
