// The database server's backup tool as the deployment runs it: an argument
// vector, the password handed over in a private file (never on the command
// line), a limit on how long it may run and its exit status checked.
#pragma once

#include <string>
#include <vector>

#include "deploy/DeploymentData.h"

namespace bravel::deploy {

// Runs gbak with the options ("-b" back up, "-c" restore into a new
// database) from source to target. Raises BackupStillRunning when it still
// runs after settings.ServicePollLimit polls 100 ms apart (it is stopped
// then), and BackupFailed with the tool's output when it fails.
void RunGbak(const TDeploymentSettings &settings, const std::vector<std::string> &options, const std::string &user,
             const std::string &password, const std::string &source, const std::string &target);

} // namespace bravel::deploy
