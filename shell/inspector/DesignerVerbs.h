// The designer verbs of the web controls: the context menu entries a
// control's class offers (toggles of its boolean properties, shortcuts to
// its property editors, the "Layout" and "Alignment" choices), without a
// window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bravel::controls {
class TBRControl;
}

namespace bravel::shell::inspector {

// A verb's state: bit 0 shown, bit 1 enabled, bit 2 ticked.
enum TVerbState : uint8_t { vsShown = 1, vsEnabled = 2, vsTicked = 4 };

// One entry of a control's menu: "-" is a separator; Group names the
// sub-menu it sits in (empty: the menu itself).
struct TVerbItem {
  std::string Caption;
  std::string Group;
  uint8_t State = vsShown | vsEnabled;
  std::function<void()> Run;
};

// The verbs of a control, in registration order (the class's and its
// ancestors' verbs); inReport: the control's document is a report (no
// "Layout" choices, no hyperlink). Verbs not shown are left out.
std::vector<TVerbItem> VerbsOfControl(controls::TBRControl &control, bool inReport);

} // namespace bravel::shell::inspector
