// Message texts of the foundation, each written once. Arguments are filled in
// with rtl::Format.
#pragma once

namespace bravel::foundation::msg {

// System names and identifiers.

// Hooks and utilities.

// Folders, main thread, files and processes.
inline constexpr const char CreateFolderError[] = "Cannot create folder \"%s\". %s";
inline constexpr const char LogWriteError[] = "Cannot write the log file \"%s\". %s";
inline constexpr const char ProcessStartError[] = "Cannot start \"%s\". %s";
inline constexpr const char ZipError[] = "Cannot create the archive \"%s\": 7-Zip ended with exit code %d. %s";

} // namespace bravel::foundation::msg
