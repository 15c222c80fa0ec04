// The folders the embedded Firebird engine runs with: a root folder of our
// own (links to the installed engine plus our firebird.conf) and the lock
// and temporary folders.
#pragma once

#include <string>

namespace bravel::firebird {

// The installed engine's folder (Debian: /usr/lib/<arch>/firebird/3.0).
std::string InstalledEngineFolder();

// The file name the user-defined function library has in the root folder's
// "UDF" folder; declarations name it MODULE_NAME 'BRNUDF'.
inline constexpr const char *UdfLibraryFileName = "BRNUDF.so";

// Makes the folder a Firebird root folder: links to the installed engine's
// "firebird.msg", "lib", "plugins" and "plugins.conf", a folder "intl" with a
// copy of the character-set module and a link to its settings, a folder
// "UDF" of its own, and a "firebird.conf" of its own with ServerMode =
// SuperClassic, so that two processes can open one database through the
// embedded engine, and UdfAccess = Restrict <absolute folder>/UDF, so that
// the engine loads user-defined functions from that folder alone. When
// udfLibrary names a file, "UDF" gets a copy of it as "BRNUDF.so" (replaced
// when it differs). Existing entries are kept, except that a folder of an
// older version is brought up to date: a "UDF" link becomes the folder and
// the settings get the UdfAccess line in place of any other. rtl::Exception
// when the folder cannot be made.
void PrepareRootFolder(const std::string &folder, const std::string &udfLibrary = {});

// Sets FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP (making the two folders).
// Must run before the first call of the client library in the process.
void UseEngineFolders(const std::string &rootFolder, const std::string &lockFolder, const std::string &tempFolder);

} // namespace bravel::firebird
