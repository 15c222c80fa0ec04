// The browser side's optimizer before its scripts are written: "if"
// statements whose condition is the constant True or False lose the branch
// that can never run, and declarations that nothing reaches are marked
// unused so that the script generator leaves them out.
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

// Marks every declaration of the programme's units and project unit that
// the programme can reach as used, the others unused (their usage marks).
// Roots: the references of the units' statement parts, initializations and
// finalizations, every declaration whose "Optimize" attribute holds False,
// and everything in "SystemInternalServices". A used declaration keeps its
// type, its enclosing declarations, the declarations its body or value
// refers to; a used class keeps its parent classes, its default property
// and its overrides of used methods; a used virtual method keeps its
// overrides in used descendants. Returns how many declarations are used.
// Inside a write transaction of the map; the marks count only while the
// programme's optimize switch is on.
int32_t MarkUsedDeclarations(model::TProgramme &programme);

} // namespace bravel::compiler::build
