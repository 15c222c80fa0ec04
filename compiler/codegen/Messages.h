// The texts of the code generators' errors.
#pragma once

namespace bravel::compiler::codegen::messages {

// Holds the wording of the errors the code generators report, as compile-time constants without
// any state. A text with a %s is a template: the Pascal generator hands such a text and a
// declaration's name to FillIn, so the number and order of placeholders must stay in step with the
// values its callers pass.
inline constexpr const char *CannotFindExternalFile = "Cannot find external file \"%s.js\"";
inline constexpr const char *CannotLocateClass = "Cannot locate class \"%s\" in module %s";
inline constexpr const char *StartPageWithoutBody =
    "Cannot write the start page \"%s\": the root page could not be rendered";
inline constexpr const char *FormWithoutHtml =
    "Cannot write the HTML of form \"%s\": the form could not be rendered";
inline constexpr const char *CannotReadLocale = "Cannot read the locale file \"%s\"";
inline constexpr const char *GotoNotSupported = "Goto statements cannot be translated to JavaScript";
inline constexpr const char *ValueSelfAssigned =
    "Method \"%s\" assigns Self, which cannot be translated to JavaScript for a value type";
// A double carries 53 significant bits: 9007199254740992 is held exactly, while 9007199254740993
// becomes 9007199254740992.
inline constexpr const char *IntegerPastDoubles =
    "The integer %s is past 2^53: JavaScript holds it as the nearest double, not exactly";
inline constexpr const char *ProductPastDoubles =
    "A product of 64-bit integers can pass 2^53, past which JavaScript holds only the nearest double";
inline constexpr const char *GotoNotSupportedServer = "Goto statements are not supported in server code";
inline constexpr const char *ReceiverNotVariableServer =
    "The receiver of \"%s\" must be a variable in server code";
inline constexpr const char *InterfaceTypeServer = "Interface type \"%s\" cannot be used in server code";
inline constexpr const char *UnknownTypeServer = "Type \"%s\" cannot be written as server code";
inline constexpr const char *FileNotFound = "File '%s' not found";
// The limit is 16 * 1024 * 1024 = 16777216 bytes. It is part of the wording, so whoever changes
// the limit must change this text as well.
inline constexpr const char *LiteralTooLong =
    "String literal of %s bytes is too long for server code: the limit is 16777216 bytes (16 MB)";
inline constexpr const char *GenerationFailed = "Server code generation failed: %s";

} // namespace bravel::compiler::codegen::messages
