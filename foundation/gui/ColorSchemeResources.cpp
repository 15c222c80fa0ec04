// Registration of the built-in colour schemes' images.
#include "foundation/gui/ColorSchemeResources.h"

#include "foundation/Hooks.h"

#include <string_view>

namespace bravel::foundation::gui {

// Registers each entry of the embedded image table as raw resource data under its own name,
// passing an explicit size so zero bytes inside an image do not cut it short.
void RegisterColorSchemeResources() {
  for (size_t i = 0; i < ColorSchemeResourceTableCount; ++i) {
    const TEmbeddedResource &resource = ColorSchemeResourceTable[i];
    RegisterResource(resource.Name, "RCDATA",
                     std::string_view(reinterpret_cast<const char *>(resource.Data), resource.Size));
  }
}

} // namespace bravel::foundation::gui
