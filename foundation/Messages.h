// Message texts of the foundation, each written once. Arguments are filled in
// with rtl::Format.
#pragma once

namespace bravel::foundation::msg {

// System names and identifiers.
inline constexpr const char SystemNameTooLong[] =
    "Cannot create a system name for \"%s\" that will fit into %d charcters.";
// Has no placeholder: the pair of quotes stands for the empty name itself, so the text is complete
// without rtl::Format.
inline constexpr const char EmptyIdentifier[] = "\"\" not a valid name.";
inline constexpr const char UnderscoreIdentifier[] = "\"_\" not a valid name.";
// Takes one argument, the rejected name. The CR LF splits the text into two lines, the name above
// and the rule below.
inline constexpr const char InvalidFirstCharacter[] =
    "\"%s\" is not a valid name.\r\n"
    "The first character of an identifier must be one of these A..Z, a..z, _ characters.";
// Takes the character first and the whole name second. Both are %s, so swapped arguments would
// still format and only the sense would be wrong.
inline constexpr const char CharacterNotAllowed[] = "%s not allowed. \"%s\" is not a valid name.";
inline constexpr const char InvalidLastCharacter[] =
    "\"%s\" is not a valid name.\r\n"
    "The last character of an identifier cannot be space character.";
inline constexpr const char BlankComponentName[] = "The name cannot be blank.";
inline constexpr const char DuplicateComponentName[] = "A component named \"%s\" already exists";
// Takes the new name first and the existing component's name second. Both are %s, so only the
// order tells them apart.
inline constexpr const char ComponentNameTooSimilar[] =
    "\"%s\":\r\n"
    "This name is too similar to the existing component \"%s\".\r\n"
    "Please choose another name.";

// Hooks and utilities.
// Raised by settings files that cannot be saved; IsWriteErrorMessage knows it.
inline constexpr const char UnableToWrite[] = "Unable to write to %s";
inline constexpr const char InvalidGUID[] = "'%s' is not a valid GUID value";

// Character sets, streams, symbol table, locales.
inline constexpr const char SeekNotSupported[] = "Seeking is not supported by a sequential file stream";
inline constexpr const char SymbolImageDamaged[] = "The symbol table image is damaged";
// The precision in %.8x pads the handle with zeros to eight hexadecimal digits: handle 255 shows
// as six zeros and two digits.
inline constexpr const char SymbolOutOfRange[] = "Symbol handle %.8x names no entry of the symbol table";
inline constexpr const char SymbolTableFull[] = "The symbol table is full";
inline constexpr const char LocaleListIndexError[] = "ERROR";

// Folders, main thread, files and processes.
inline constexpr const char CreateFolderError[] = "Cannot create folder \"%s\". %s";
inline constexpr const char LogWriteError[] = "Cannot write the log file \"%s\". %s";
// Takes the program and the system's reason. ZipFolderWith7za uses it only when the program could
// not be started; a program that ran and ended badly gets ZipError.
inline constexpr const char ProcessStartError[] = "Cannot start \"%s\". %s";
// Takes the archive's full path, the exit code and the trimmed output of the program. The code
// comes from RunProcess, so a 7-Zip ended by signal 9 is reported as 137.
inline constexpr const char ZipError[] = "Cannot create the archive \"%s\": 7-Zip ended with exit code %d. %s";

// Serialiser and XML text.
inline constexpr const char XMLParseError[] = "XML Parse error ( %s ) in line : %d:";
// Takes the reason first and the line number second.
inline constexpr const char XMLExpected[] = "Expected : ";
// Has no placeholder and ends in an opening quote, so rtl::Format cannot put the tag name in: the
// name and a closing quote have to be appended. The object tag's text is built the same way.
inline constexpr const char XMLStringTagNotFound[] = "Reached EOF - Unable to find string tag name \"";
inline constexpr const char XMLObjectTagNotFound[] = "Reached EOF - Unable to find object tag name \"";

// XML parser and documents.
inline constexpr const char XmlSourceMissing[] = "Strings can't be nil";
inline constexpr const char XmlIdentifierExpected[] = "Identifier expected.";
// Differs from XmlIdentifierExpected only in its small first letter. Merging the two would change
// a text that is shown.
inline constexpr const char XmlIdentifierExpectedLower[] = "identifier expected.";
inline constexpr const char XmlEqualsExpected[] = "expected \"=\"";
// Takes the expected text first and the text met in the source second.
inline constexpr const char XmlExpectingButFound[] = "expecting \"%s\" but found \"%s\"";
inline constexpr const char XmlNestedTooDeep[] = "Elements are nested more than %d deep";
// Output rather than an error: the first line of an XML document, with the encoding's name filled
// in.
inline constexpr const char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"%s\"?>";

// SOAP client.
inline constexpr const char SoapUnableToConnect[] = "SOAP error : unable to connect to server.";
// To the debugger output: the status code and the status text.
inline constexpr const char SoapErrorLine[] = "SOAP: Error (%d %s).";
// A fault the server answered with: its fault string and fault code.
inline constexpr const char SoapFault[] = "SOAP error : %s (%s).";
inline constexpr const char SoapNoEnvelope[] = "SOAP error : the response is not a SOAP envelope.";
// Status texts of the HTTP transport when no request is made.
inline constexpr const char SoapActionLineBreak[] = "The SOAP action holds a line break";
// The limit is given in whole megabytes here, while DownloadTooLarge gives its limit in bytes.
inline constexpr const char SoapResponseTooLarge[] = "The response is larger than %d MB";

// Downloads.
inline constexpr const char DownloadFailed[] = "The download from \"%s\" failed: %s";
// The number is the limit, TDownloadOptions::MaxBytes, not the size met; with the default options
// it reads 1073741824.
inline constexpr const char DownloadTooLarge[] = "The download from \"%s\" is larger than %d bytes";
// Names the address first asked for, not the last one reached, and the limit MaxRedirects.
inline constexpr const char DownloadTooManyRedirects[] = "The download from \"%s\" was redirected more than %d times";
// The first address is the one the caller asked for, the second the refused target. After several
// redirects the https address that sent the download there appears in neither.
inline constexpr const char DownloadInsecureRedirect[] =
    "The download from \"%s\" was refused: it was redirected from https to \"%s\"";

// Settings files, parameter lists and credentials.
inline constexpr const char SettingsFileKept[] =
    "The settings file \"%s\" could not be read, so it was left as it was and the changes were not saved. %s";
inline constexpr const char SettingsNameNotStorable[] =
    "A settings name cannot hold both a double quote and an apostrophe: %s";
inline constexpr const char StoredPasswordNotHex[] = "The stored password is not valid hexadecimal text";
inline constexpr const char StoredPasswordDamaged[] = "The stored password cannot be decompressed (%s)";
inline constexpr const char StoredPasswordOtherKey[] = "The stored password cannot be read with this key";
// The two literals join into one string; the space at the end of the first keeps "its" and "owner"
// apart. The only argument is the path.
inline constexpr const char CredentialKeyUnsafe[] =
    "The key file \"%s\" is not a private file of this user: it must be a file of 32 bytes that only its "
    "owner can read and write";
inline constexpr const char CredentialKeyCreateError[] = "Cannot create the key file \"%s\". %s";
inline constexpr const char CredentialEncryptError[] = "Cannot encrypt the password";

// Component streaming.
inline constexpr const char InvalidBinaryValue[] = "Invalid binary value";
inline constexpr const char ParseErrorOnLine[] = "%s on line %d";
inline constexpr const char IdentifierExpected[] = "Identifier expected";
inline constexpr const char StringExpected[] = "String expected";
inline constexpr const char NumberExpected[] = "Number expected";
inline constexpr const char CharExpected[] = "''%s'' expected";
inline constexpr const char SymbolExpected[] = "%s expected";
inline constexpr const char InvalidStringConstant[] = "Invalid string constant";
inline constexpr const char LineTooLong[] = "Line too long";

} // namespace bravel::foundation::msg
