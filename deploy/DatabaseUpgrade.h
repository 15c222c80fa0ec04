// The database upgrade of a deployed site: the node's metadata backup is
// restored into a scratch database, compared table by table with the local
// application database, and the statements that bring the node's structure
// in line go into an upgrade script that the node runs at commit.
#pragma once

#include <string>
#include <vector>

#include "deploy/DeploymentData.h"

namespace bravel::deploy {

// The agent's message when the metadata file is an error report ("####",
// then code + "##" + message or the message alone, further lines appended
// after single spaces); false when the file is a backup.
bool ReadMetadataErrorReport(const std::string &metadataFile, std::string &message);

// Writes the upgrade script that turns the database restored from backupFile
// into the structure of localDatabase. Tables only the node has are listed
// in nodeOnlyTables and dropped only when ask answers Yes for them.
void BuildUpgradeScript(TDeploymentData &data, const std::string &backupFile, const std::string &localDatabase,
                        const std::string &scriptFile);

// A description as an SQL string literal's body: every "'" doubled.
std::string DescriptionLiteral(const std::string &description);

} // namespace bravel::deploy
