// The packages' styles files on the environment's current theme, and the
// report engine packages bring.
#pragma once

#include "apps/bravel/StartupSteps.h"

#include <string>
#include <vector>

namespace bravel::app {

// The styles file (".BRStyles"): the effects, then the control styles, of
// the current theme whose style names begin with the package prefix, each
// as a list of its properties in the component stream's encoding, each
// list of them closed by an end marker. Installs the package services that
// write, read and remove them.
TStartupStep PackageStylesStep();
// What the services run: false without a current theme.
bool WritePackageStylesFile(const std::string &fileName, const std::string &prefix);
void ReadPackageStylesFile(const std::string &fileName, std::vector<std::string> &styleNames);

// A package installed into the open project may bring the report engine
// (with its fonts); one being uninstalled takes its engine away.
TStartupStep ReportEngineNoticesStep();

} // namespace bravel::app
