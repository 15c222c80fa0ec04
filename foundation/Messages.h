// Message texts of the foundation, each written once. Arguments are filled in
// with rtl::Format.
#pragma once

namespace bravel::foundation::msg {

// System names and identifiers.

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
