// Message texts of the database design tools.
#pragma once

namespace bravel::dbdesign::msg {

// The SQL reader.
inline constexpr const char IncompleteSQL[] = "Invalid or incomplete SQL syntax";
inline constexpr const char AndExpected[] = "Syntax error (AND expected)";
inline constexpr const char LikeExpected[] = "Syntax error (LIKE, CONTAINING or STARTING WITH expected)";
inline constexpr const char OperandWithoutOperator[] =
    "The expression you entered contains invalid syntax.\r\nYou may have entered an operand without an operator";
inline constexpr const char NestedTooDeeply[] = "The SQL text is nested too deeply";
// Then the query's name and "'".
inline constexpr const char CircularQuery[] = "Circular Query '";
// Then the token's text.
inline constexpr const char UnknownToken[] = "Unknown token:";
inline constexpr const char UnnamedParameter[] =
    "Unnamed parameters (?) cannot be used: name the parameter, as in :NAME";
// Warnings: the name as written, then as the database reads it unquoted.
inline constexpr const char UnquotedNameKeepsCase[] =
    "The unquoted name %s is used as written, with its case; the database would read it as %s";

} // namespace bravel::dbdesign::msg
