// What the inline generators read of an item's stored header besides its
// design: shared by the main window's build and the build mode.
#pragma once

#include <vector>

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::compiler::codegen {
struct TInlineParameter;
}

namespace bravel::app {

// A web method's parameters as its header stores them, under the word of
// the item's flavour ("WebService", "WebMacro", else "WebMethod").
std::vector<compiler::codegen::TInlineParameter> WebMethodParameters(foundation::TXMLIniFile &header);

} // namespace bravel::app
