// The texts of the option pages, the certificate request tool and the help.
#pragma once

namespace bravel::shell::options::msg {

// The certificate request tool.
inline constexpr char CountryCode[] = "The country code must be exactly two characters in length.";
// These arrays are inline, so several sources can include the header and share one definition of
// each text.
inline constexpr char DomainName[] = "Please specify a domain name.";
inline constexpr char ChallengePassword[] = "The challenge password, if specified, must be at least four characters.";
// Covers both text that is no number and a number of zero or less; a valid number that is too low
// has its own text below.
inline constexpr char KeySize[] =
    "The private key size must be an integer greater than zero (1024 is the minimum recommended value).";
inline constexpr char KeySizeTooSmall[] = "The private key size must be at least 2048 bits.";
inline constexpr char KeyFileName[] = "Please choose a name for the key file.";
// Takes one string, the path. The quotes are part of the text, so the caller passes the path bare.
inline constexpr char PathNotValid[] = "The path \"%s\" is not valid.";
inline constexpr char PathNotWritable[] = "The folder \"%s\" cannot be written to.";
inline constexpr char CSRFileName[] = "Please choose a name for the certificate request file.";
inline constexpr char LineBreak[] = "The field may not hold a line break or other control character.";
// The "\r" is the line break between the statement and the question, so whatever shows this text
// has to treat it as one.
inline constexpr char FilesCreated[] =
    "\"Certificate Request\" and \"Private Key\" files were successfully created.\rWould you like to view them?";
// The placeholder takes the reason of the failure, as in the text for the request below.
inline constexpr char KeyFailed[] = "The private key could not be made: %s";
inline constexpr char RequestFailed[] = "The certificate request could not be made: %s";
// Takes two strings, and their order counts: first the tool, then the reason.
inline constexpr char ToolMissing[] = "The certificate tool \"%s\" cannot be started: %s";
inline constexpr char ToolCancelled[] = "Cancelled.";
inline constexpr char Generating[] = "Generating the private key and the certificate request...";

// The server page.
inline constexpr char TableNeedsDatabase[] = "Project contains table (%s) which requires embedded database";

// The exceptions page.
inline constexpr char AddLanguageException[] = "Add Language Exception";
inline constexpr char ExceptionType[] = "Exception Type";

// The path editor.
inline constexpr char EditPath[] = "Edit Path";
// The label of the input field; the text above it names the edit.
inline constexpr char PathPrompt[] = "Path:";

} // namespace bravel::shell::options::msg
