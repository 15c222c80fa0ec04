// Message texts of the foundation, each written once. Arguments are filled in
// with rtl::Format.
#pragma once

namespace bravel::foundation::msg {

// System names and identifiers.
inline constexpr const char SystemNameTooLong[] =
    "Cannot create a system name for \"%s\" that will fit into %d charcters.";
inline constexpr const char EmptyIdentifier[] = "\"\" not a valid name.";
inline constexpr const char UnderscoreIdentifier[] = "\"_\" not a valid name.";
inline constexpr const char InvalidFirstCharacter[] =
    "\"%s\" is not a valid name.\r\n"
    "The first character of an identifier must be one of these A..Z, a..z, _ characters.";
inline constexpr const char CharacterNotAllowed[] = "%s not allowed. \"%s\" is not a valid name.";
inline constexpr const char InvalidLastCharacter[] =
    "\"%s\" is not a valid name.\r\n"
    "The last character of an identifier cannot be space character.";
inline constexpr const char BlankComponentName[] = "The name cannot be blank.";
inline constexpr const char DuplicateComponentName[] = "A component named \"%s\" already exists";
inline constexpr const char ComponentNameTooSimilar[] =
    "\"%s\":\r\n"
    "This name is too similar to the existing component \"%s\".\r\n"
    "Please choose another name.";

// Hooks and utilities.

// Serialiser and XML text.
inline constexpr const char XMLParseError[] = "XML Parse error ( %s ) in line : %d:";
inline constexpr const char XMLExpected[] = "Expected : ";
inline constexpr const char XMLStringTagNotFound[] = "Reached EOF - Unable to find string tag name \"";
inline constexpr const char XMLObjectTagNotFound[] = "Reached EOF - Unable to find object tag name \"";

// XML parser and documents.
inline constexpr const char XmlSourceMissing[] = "Strings can't be nil";
inline constexpr const char XmlIdentifierExpected[] = "Identifier expected.";
inline constexpr const char XmlIdentifierExpectedLower[] = "identifier expected.";
inline constexpr const char XmlEqualsExpected[] = "expected \"=\"";
inline constexpr const char XmlExpectingButFound[] = "expecting \"%s\" but found \"%s\"";
inline constexpr const char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"%s\"?>";

} // namespace bravel::foundation::msg
