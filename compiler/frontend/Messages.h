// Message texts of the compiler front end's parsers and tokenizer.
#pragma once

namespace bravel::compiler::frontend::msg {

// Parser base and expectations
inline constexpr const char EndOfFile[] = "Unexpected end of File";
// "Expected", the expected kinds or texts in double quotes, "but found" and
// the found text in double quotes.
inline constexpr const char Expected[] = "Expected";
inline constexpr const char ButFound[] = "but found";
// Text of the identifier that stands in for a missing one; errors holding it
// are dropped by the compilation run.
inline constexpr const char SyntaxErrorName[] = "_SyntaxError_";

// Tokenizer
inline constexpr const char UnterminatedString[] = "Unterminated string";
inline constexpr const char ConstantExpressionExpected[] = "Constant expression expected";
// Include files: the text, then the file name in double quotes.
inline constexpr const char IncludeNotFound[] = "Include file not found: ";
inline constexpr const char IncludeOutsideFolders[] =
    "Include file refused, it lies outside the project and search folders: ";
inline constexpr const char IncludeTooDeep[] = "Include files nested too deeply: ";
inline constexpr const char TooManyIncludes[] = "Too many include files: ";
inline constexpr const char IncludeUnreadable[] = "Include file cannot be read: ";

// Reserved identifiers: a double quote, the name, then this text.
inline constexpr const char ReservedForInternalUse[] = " is reserved for internal use. Please choose another name.";

// Code parser
inline constexpr const char UnknownLanguage[] = "Unknown source language code: ";

} // namespace bravel::compiler::frontend::msg
