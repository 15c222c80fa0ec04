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
} // namespace bravel::compiler::model

namespace bravel::compiler::build {

// In a "None" transaction of the calling thread on map: the unit of that
// name (which the last load and bind must have made) is replaced by one
// parsed from text, the used units it names are resolved (a unit no load
// read yet is loaded), and only the new unit's references are bound,
// nothing reported (with expected, the words the parse of the text tests
// for or expects at the token that begins at (line, column) are collected
// there meanwhile: those beginning with a letter, and an empty entry where
// it takes an identifier); use then runs while the transaction is held, so
// that it and the main-thread actions it waits for read the bound text.
// Nothing of it reaches the map's primary. False, use not called, when the
// transaction is not admitted or the map holds no such unit. Any thread but
// the main one, outside a transaction.
bool BindEditedUnit(model::TSemanticMap &map, bool serverSide, const std::string &unitName, const std::string &text,
                    int32_t line, int32_t column, std::vector<std::string> *expected,
                    const std::function<void()> &use);

} // namespace bravel::compiler::build
