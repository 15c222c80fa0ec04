// The form description of a design: one node per control, carrying the
// control's stored values as texts, and the creation code its emitters
// write.
#pragma once

#include "controls/DFMObject.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::controls {

class TBRControl;
class TControlList;

// The node of a control: its registry entry's emitter, its name, its
// run-time class name and the values a design stores for it (strings as
// quoted literals with doubled quotes, Booleans "True"/"False",
// enumerations by name, integers in decimal, sets as "[a,b]", handlers by
// name, lists of strings as lines), plus its ControlID. nullptr for a
// class the control registry does not know. Main thread.
std::unique_ptr<TDFMObject> DescribeControl(const TBRControl &control);

// The setup lines of every control under root (a design's window or a
// container), in design order; parts of composite controls write none.
std::vector<std::string> WriteSetupLines(const TControlList &root, std::string_view indentation);

} // namespace bravel::controls
