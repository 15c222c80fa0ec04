// The format painter's copied format: a fixed set of published properties
// as text with their type names, and the themed values of the control it
// was copied from.
#pragma once

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace bravel::component {
class TClassInfo;
}
namespace bravel::controls {
class TBRControl;
}

namespace bravel::designers::gui {

// One per process, made on first use. Main thread only.
class TFormatObject {
public:
  TFormatObject();
  ~TFormatObject();
  // The 32 property names the painter copies, sorted.
  static const std::vector<std::string> &PropertyNames();
  // Entries "Name=value:TypeName" of the source's stored properties among
  // PropertyNames, then its themed values.
  void CopyFrom(const controls::TBRControl &source);
  // Each entry whose name and type the target publishes, "Style" only
  // when the target is of the source's class; then the themed values.
  void ApplyTo(controls::TBRControl &target) const;
  const std::vector<std::string> &Values() const { return FValues; }
  std::vector<std::string> &Values() { return FValues; }

private:
  std::vector<std::string> FValues;
  const component::TClassInfo *FSourceClass = nullptr;
  // The themed values (name, stored value) of the source's shown item,
  // its font part's after "Font.".
  std::vector<std::pair<std::string, std::string>> FThemed;
};
TFormatObject &FormatObject();

} // namespace bravel::designers::gui
