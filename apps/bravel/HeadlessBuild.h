// `bravel --build PROJECT [--tasks N] [--cancel-after MSms]`: builds the
// project without windows, prints the Output lines and then one row per
// error ("Error", side, source, line, column, message, tab-separated), and
// ends with 0 when the build succeeded, 1 when it failed, 2 on a usage error.
#pragma once

#include <string>

namespace bravel::app {

// The framework's root a project that names none builds against (the
// installed one, else the source tree's) and the run-time library's folder.
std::string InstalledFrameworkRoot();
std::string RuntimeLibraryFolder();

bool IsHeadlessBuild(int argc, char **argv);
int RunHeadlessBuild(int argc, char **argv);

} // namespace bravel::app
