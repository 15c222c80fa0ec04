// The texts the declaration binder reports.
#pragma once

namespace bravel::compiler::binder::messages {

// Followed by the name.
inline constexpr const char *UndeclaredIdentifier = "Undeclared Identifier: ";
// The name a failed expectation of a name stands in.
inline constexpr const char *SyntaxErrorName = "_SyntaxError_";
// After the symbol enclosed in double quotes.
inline constexpr const char *IsNotExpected = " is not expected";
inline constexpr const char *AncestorClassNotFound = "Ancestor class not found";
// printf-style, with the variable's name.
inline constexpr const char *VariableUsedBeforeDeclaration = "Variable %s is used before declaration";

} // namespace bravel::compiler::binder::messages
