// The images of the built-in colour schemes, compiled into the program: the
// palette, ribbon, form and scroll-bar images of each built-in scheme and the
// common ribbon textures.
#pragma once

#include <cstddef>

namespace bravel::foundation::gui {

struct TEmbeddedResource {
  const char *Name;
  const unsigned char *Data;
  size_t Size;
};

// "PALETTE", "RIBBON", "FORM" and "SCROLL" followed by each built-in
// scheme's name, and "RIBBONCOMMON" (generated from resources/).
extern const TEmbeddedResource ColorSchemeResourceTable[];
extern const size_t ColorSchemeResourceTableCount;

// Start-up, before the schemes are installed: registers the images as raw
// data resources of the program. Repeating it does nothing new.
void RegisterColorSchemeResources();

} // namespace bravel::foundation::gui
