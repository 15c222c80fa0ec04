// The few configuration-file values the GUI base reads ("General" section:
// "ColorScheme3", "MDIMode"), through a reader that the settings layer
// installs at start-up. Without one every value is its default.
#pragma once

#include <functional>
#include <string>

namespace bravel::foundation::gui {

// Reads the text of a key of the configuration file (root "Configuration",
// read-only); def when the file, section or key is missing.
using TConfigReader =
    std::function<std::string(const std::string &section, const std::string &key, const std::string &def)>;

// Main thread, during start-up (tests: before the code under test reads).
void SetConfigReader(TConfigReader reader);
std::string ReadConfigString(const std::string &section, const std::string &key, const std::string &def);
// A value that is not a decimal integer gives def.
int ReadConfigInteger(const std::string &section, const std::string &key, int def);

} // namespace bravel::foundation::gui
