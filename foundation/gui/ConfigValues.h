// The few configuration-file values the GUI base reads ("General" section:
// "ColorScheme3", "MDIMode"), through a reader that the program registers at
// start-up (foundation/ServiceRegistry.h). Without one every value is its
// default.
#pragma once

#include <string>

namespace bravel::foundation::gui {

// Reads the text of a key of the configuration file (root "Configuration",
// read-only); def when the file, section or key is missing. Any thread.
class TConfigReader {
public:
  virtual ~TConfigReader() = default;
  virtual std::string ReadString(const std::string &section, const std::string &key, const std::string &def) = 0;
};

// Through the registered reader, else def.
std::string ReadConfigString(const std::string &section, const std::string &key, const std::string &def);
// A value that is not a decimal integer gives def.
int ReadConfigInteger(const std::string &section, const std::string &key, int def);

} // namespace bravel::foundation::gui
