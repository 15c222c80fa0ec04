// Message texts of the query model.
#pragma once

namespace bravel::database::query::msg {

inline constexpr const char UnknownExpressionKind[] = "Unknown Expression Kind";
inline constexpr const char OrderByWithoutExpression[] = "**ERROR**";

// Function and aggregate checks.
inline constexpr const char FunctionNotRecognised[] = "function not recognised";
inline constexpr const char InvalidFunctionCall[] = "Invalid function call";
inline constexpr const char ValidFunction[] = "Valid function";
inline constexpr const char NotAggregate[] = "Not aggregate";
inline constexpr const char InvalidAggregate[] = "Invalid aggregate";
inline constexpr const char ValidAggregate[] = "Valid aggregate";
inline constexpr const char NestedAggregate[] = "Aggregate funtion parameter contains nested aggregate funciton";

// Validation of a query's output columns.
inline constexpr const char NoDestinationField[] = "Query must have at least one destination field.";
// Then the 1-based column position, ", requires a unique name.", CR LF and
// the hint.
inline constexpr const char ColumnNeedsName[] = "The text you entered in column ";
inline constexpr const char RequiresUniqueName[] = ", requires a unique name.";
// A double quote, the name, then this text, CR LF, the advice, CR LF, the hint.
inline constexpr const char DuplicateIdentifier[] = " is a duplicate Identifier.";
inline constexpr const char DuplicateAdvice[] =
    "Please either provide a unique name for this column or remove the duplicate Identifier.";
inline constexpr const char UniqueNameHint[] =
    "You can specify a unique name for a query column by inserting the unique name at the start of the first row "
    "of the column followed by \":\".";
inline constexpr const char MismatchedFieldCounts[] =
    "The SELECT statements in this UNION query have mismatched field counts.";

} // namespace bravel::database::query::msg
