// The configuration values the GUI base reads.
#include "foundation/gui/ConfigValues.h"

#include "platform/rtl/SysUtils.h"

#include <mutex>

namespace bravel::foundation::gui {

namespace {

std::mutex GMutex;
TConfigReader GReader;

} // namespace

void SetConfigReader(TConfigReader reader) {
  std::lock_guard lock(GMutex);
  GReader = std::move(reader);
}

std::string ReadConfigString(const std::string &section, const std::string &key, const std::string &def) {
  TConfigReader reader;
  {
    std::lock_guard lock(GMutex);
    reader = GReader;
  }
  return reader ? reader(section, key, def) : def;
}

int ReadConfigInteger(const std::string &section, const std::string &key, int def) {
  const std::string text = ReadConfigString(section, key, std::to_string(def));
  int value = 0;
  return rtl::TryStrToInt(text, value) ? value : def;
}

} // namespace bravel::foundation::gui
