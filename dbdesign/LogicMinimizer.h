// The boolean expression minimizer: a condition of the query model
// rewritten as a minimal OR of AND-terms over its comparisons
// (Quine-McCluskey over the full truth table, then a greedy cover).
#pragma once

#include <memory>

namespace bravel::database::query {
class TSQLExpression;
}

namespace bravel::dbdesign {

// Conditions with more distinct comparisons than this are returned as
// written: the truth table doubles with each one.
inline constexpr int MaxMinimizedVariables = 16;

// A new expression (the caller owns it) with the condition's owner; nullptr
// for nullptr. A negated condition or comparison inside it is first turned
// into its positive form in place. Raises "Invlid operator ..." when
// sub-conditions are combined by an operator other than AND or OR.
std::unique_ptr<database::query::TSQLExpression> MinimizeExpression(database::query::TSQLExpression *condition);

} // namespace bravel::dbdesign
