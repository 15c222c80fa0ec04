// A configuration reader that knows one key of the "General" section.
#pragma once

#include "foundation/ServiceRegistry.h"
#include "foundation/gui/ConfigValues.h"

#include <string>
#include <utility>

namespace bravel::foundation::gui::test {

class TOneConfigValue : public TConfigReader {
public:
  TOneConfigValue(std::string key, std::string value) : FKey(std::move(key)), FValue(std::move(value)) {}
  std::string ReadString(const std::string &section, const std::string &key, const std::string &def) override {
    return section == "General" && key == FKey ? FValue : def;
  }

private:
  std::string FKey;
  std::string FValue;
};

} // namespace bravel::foundation::gui::test
