// The configuration values the GUI base reads.
#include "foundation/gui/ConfigValues.h"

#include "foundation/ServiceRegistry.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::foundation::gui {

std::string ReadConfigString(const std::string &section, const std::string &key, const std::string &def) {
  TConfigReader *reader = FindService<TConfigReader>();
  return reader ? reader->ReadString(section, key, def) : def;
}

int ReadConfigInteger(const std::string &section, const std::string &key, int def) {
  // The default travels as text: when the reader, section or key is missing, it parses straight
  // back to def. Only text that is present but no integer, such as "abc", reaches the fallback
  // below.
  const std::string text = ReadConfigString(section, key, std::to_string(def));
  int value = 0;
  return rtl::TryStrToInt(text, value) ? value : def;
}

} // namespace bravel::foundation::gui
