// `bravel --build PROJECT [--tasks N] [--cancel-after MSms]`: builds the
// project without windows, prints the Output lines and then one row per
// error ("Error", side, source, line, column, message, tab-separated), and
// ends with 0 when the build succeeded, 1 when it failed, 2 on a usage error.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::app {

// The framework's root a project that names none builds against (the
// installed one, else the source tree's) and the run-time library's folder.
std::string InstalledFrameworkRoot();
std::string RuntimeLibraryFolder();

// The item kinds whose inline code the program installs (bit k for item
// kind k): tables, queries, forms, reports, web methods, the code modules
// and project unit among which the application unit stands, and widgets.
inline constexpr uint32_t ProgramInlineItemKinds =
    1u << 0 | 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 9;
// The browser programme's: the same kinds.
inline constexpr uint32_t ProgramBrowserInlineItemKinds = ProgramInlineItemKinds;

bool IsHeadlessBuild(int argc, char **argv);
int RunHeadlessBuild(int argc, char **argv);

} // namespace bravel::app
