// File synchronisation with a node: the names the node and the project
// compare, the delta tool, and the update package "_BRNAgent.Update".
//
// The package, all integers 32-bit little-endian, strings a 32-bit byte
// count and the bytes: entries (code 2 write, 1 delete, 3 patch with a
// delta; the name; for 2 and 3 a byte count and the bytes), the end marker
// 0, then the count of local files and for each "name*checksum".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "deploy/DeploymentData.h"

namespace bravel::deploy {

// 32 hexadecimal digits: the only checksum from a node that may become part
// of a file name.
bool IsDigestText(const std::string &checksum);
// A node file name: ".\" then parts separated by "\", none empty, "." or
// "..", and no "/" or NUL anywhere.
bool IsNodeRelativeName(const std::string &name);

// The file of that name in the folder, found ignoring case when the exact
// name is missing; the exact name when there is none.
std::string FindIgnoringCase(const std::string &folder, const std::string &name);

// The delta of newFile against oldFile (the source) into deltaFile, by the
// delta tool started with an argument vector ("-e -f -s old new delta");
// raises when it cannot start or ends with a failure.
void RunXDelta(const std::string &program, const std::string &oldFile, const std::string &newFile,
               const std::string &deltaFile);

// Writes the update package of the actions (names relative to projectDir)
// and the list of local files.
void WriteUpdatePackage(const std::string &packageFile, const std::vector<std::unique_ptr<TResourceFileMacro>> &actions,
                        const std::vector<std::unique_ptr<TResourceFileAttributes>> &localFiles,
                        const std::string &projectDir, const std::string &xdeltaProgram);

// The relative names (".\..." ) of the project's synchronised files that
// exist: resource file and module, database, resource and language folders.
std::vector<std::string> SynchronisedLocalNames(TDeploymentData &data);

} // namespace bravel::deploy
