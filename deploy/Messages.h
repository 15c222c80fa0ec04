// The deployment's message texts, each written once.
#pragma once

namespace bravel::deploy::messages {

// Space check of the hosting account.
inline constexpr char NoMoreSpace[] =
    "No more space available! You have already used all your allocated spaces for the deployment type %s.\r\n"
    "Please close down a (comparable) site before trying again, or acquire additional space.";
// For a type with no space at all, where NoMoreSpace speaks of space that is used up. The
// placeholder takes the deployment type.
inline constexpr char NoSpaceForType[] =
    "You have currently no space available for the deployment type %s.\r\n"
    "Please choose a different option or contact Bravel to acquire the required space.";
// Concerns the whole account and not one type, hence no placeholder.
inline constexpr char NoSpaceAllocated[] =
    "There is currently no space allocated to your account!\r\n\r\n"
    "If you wish to evaluate Bravel Integrated Hosting please select the demonstration mode for deployment.\r\n"
    "Visit Bravel web site for details on how to use this service for production and development purposes.";
inline constexpr char ConfirmDirectDeployment[] = "Please confirm direct deployment";

// The pipeline.
inline constexpr char FollowingError[] = "The following error occurred:\r\n\r\n";
// A lead-in that ends with a blank line; a lower-case phrase such as DownloadingMetadata fits
// after it.
inline constexpr char ServerErrorWhile[] = "An error occurred on the server while:\r\n\r\n";
inline constexpr char NoVappDomain[] = "Please specify a domain name for Vapp.";
inline constexpr char NoAgentDomain[] = "Please specify a domain name for Agent.";
inline constexpr char NoIPAddress[] = "Bravel cannot deploy to an IP address, you must specify a domain name.";
inline constexpr char BadVappDomain[] = "Vapp domain name does not appear to be valid";
inline constexpr char BadAgentDomain[] = "Agent domain name does not appear to be valid";
inline constexpr char DomainsMismatch[] = "The IP address for Agent does not match the IP address for the Vapp";
inline constexpr char LogOnUnknownError[] = "LogOn: unknown error";
inline constexpr char InvalidSessionID[] =
    "Unexpected Error! Invalid Session ID is returned by the Active Directory server.";
inline constexpr char SpaceNameAlreadySet[] = "You have already set your Bravel Space Name.";
inline constexpr char SpaceNameEmpty[] = "Please enter a value for your Bravel Space Name.";
inline constexpr char SpaceNameHyphen[] = "BravelSpace Name may not begin with a hyphen.";
// "Character " + c + NotPermittedInSpaceName.
inline constexpr char NotPermittedInSpaceName[] = " is not permitted in Bravel Space Name.";
inline constexpr char NotCompiled[] = "The project could not be compiled.\r\nSee the Errors panel for details.";
inline constexpr char NoCompiler[] = "No compiler is available to build the project for deployment.";
inline constexpr char Cancelled[] = "The deployment was cancelled.";

// Files, packages and transfers.
inline constexpr char BadServerChecksum[] = "The server reported a malformed checksum for \"%s\".";
// The form a node name must have is described at IsNodeRelativeName: ".\..\a.txt" fails it because
// of the ".." part.
inline constexpr char BadServerFileName[] = "The server reported a file name outside the node folder: \"%s\".";
// Takes the file name first and the exit status, an integer, second; the order must match the
// placeholders.
inline constexpr char XDeltaFailed[] = "The delta of \"%s\" could not be made (xdelta3 ended with %d).";
// Kept apart from XDeltaFailed because a tool that never started has no exit status to report.
inline constexpr char XDeltaMissing[] = "The delta tool xdelta3 could not be started.";
inline constexpr char PlainHttpRefused[] =
    "The address \"%s\" is not https; plain http is allowed only when the deployment settings allow it.";
inline constexpr char TransferCancelled[] = "The transfer was cancelled.";

// Server logs.
inline constexpr char BadLogFileName[] = "The log file name \"%s\" is not a plain file name.";
// Ends at the colon without a line break, unlike FollowingError, so a reason appended to it needs
// its own separator.
inline constexpr char LogNotDownloaded[] = "This file could not be downloaded for the following reason:";

// Database upgrade.
inline constexpr char DownloadingMetadata[] = "downloading metadata";
inline constexpr char NoMetadataFile[] = "Cannot find server's DB metadata file.";
inline constexpr char UnableToDelete[] = "Unable to delete file \"%s\".";
// Worded as a yes or no question that names the loss, since the table's rows go with it.
inline constexpr char DropNodeTable[] =
    "The table \"%s\" exists only on the server. Drop it and the data it holds from the server's database?";

// Node image.
inline constexpr char GeneratingNodeImage[] = "Generating Node Image File...";
// TNodeImageBuilder::Build fills in the full path of the database file.
inline constexpr char FileNotFound[] = "file \"%s\" not found!";
// RunGbak fills in its source argument, whichever options it ran with.
inline constexpr char BackupStillRunning[] = "The backup of \"%s\" did not end in time.";
// Source first, then the reason: gbak's trimmed output, or a fixed text when it could not be
// started. With no output the message ends after the colon.
inline constexpr char BackupFailed[] = "The backup of \"%s\" failed: %s";
// Names the source path, also when it was the target folder that could not be made.
inline constexpr char CopyFailed[] = "The file \"%s\" could not be copied into the node image.";
// Names the final archive, not the ".part" file being written; the reason comes from libzip, the
// folder walk or the file save.
inline constexpr char ZipFailed[] = "The node image \"%s\" could not be written: %s";

} // namespace bravel::deploy::messages
