// The folders the embedded Firebird engine runs with: a root folder of our
// own (links to the installed engine plus our firebird.conf) and the lock
// and temporary folders.
#pragma once

#include <string>

namespace bravel::firebird {

// The installed engine's folder (Debian: /usr/lib/<arch>/firebird/3.0).
std::string InstalledEngineFolder();

// Makes the folder a Firebird root folder: links to the installed engine's
// "firebird.msg", "lib", "plugins", "UDF" and "plugins.conf", a folder
// "intl" with a copy of the character-set module and a link to its
// settings, and a "firebird.conf" of its own with ServerMode = SuperClassic, so that two
// processes can open one database through the embedded engine. Existing
// entries are kept. rtl::Exception when the folder cannot be made.
void PrepareRootFolder(const std::string &folder);

// Sets FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP (making the two folders).
// Must run before the first call of the client library in the process.
void UseEngineFolders(const std::string &rootFolder, const std::string &lockFolder, const std::string &tempFolder);

} // namespace bravel::firebird
