// The browser side's optimizer before its scripts are written: "if"
// statements whose condition is the constant True or False lose the branch
// that can never run.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::compiler::model {
class TExpression;
class TProgramme;
} // namespace bravel::compiler::model

namespace bravel::compiler::build {

// The name a condition stands for when it is one plain reference to an
// enumerated value (its own name) or to a constant whose value is one
// reference (that reference's name); empty otherwise.
std::string ConstantConditionText(const model::TExpression *condition);

// Folds every "if" of the programme's units: "False" cuts off the
// then-statement (the condition stays), "True" the else-statement. Returns
// how many statements were cut off. Inside a write transaction of the map.
int32_t FoldConstantConditions(model::TProgramme &programme);

} // namespace bravel::compiler::build
