// The code editor's completion binds the text being typed: the edited unit
// parsed from the editor's text and bound against the other units as the
// last load and bind left them, in a transaction whose changes are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model {
class TSemanticMap;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::build {

// Where completion is asked for: the words the parse of the text tests for
// or expects at the token that begins at (Line, Column), those beginning
// with a letter, and an empty entry where it takes an identifier.
struct TCompletionProbe {
  int32_t Line = -1;
  int32_t Column = -1;
  std::vector<std::string> Expected;
};

// In a "None" transaction of the calling thread on map: the unit of that
// name (which the last load and bind must have made) is replaced by one
// parsed from text, the used units it names are resolved (a unit no load
// read yet is loaded), and only the new unit's references are bound,
// nothing reported (with a probe, the words expected at its place are
// collected meanwhile); use then runs while the transaction is held, so that
// it and the main-thread actions it waits for read the bound text. Nothing
// of it reaches the map's primary. False, use not called, when the
// transaction is not admitted or the map holds no such unit. Any thread but
// the main one, outside a transaction.
bool BindEditedUnit(model::TSemanticMap &map, bool serverSide, const std::string &unitName, const std::string &text,
                    TCompletionProbe *probe, const std::function<void(model::TUnit *unit)> &use);

} // namespace bravel::compiler::build
