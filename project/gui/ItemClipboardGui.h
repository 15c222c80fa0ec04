// The item clipboard on the system clipboard: the entries' text travels as
// data of the private type "application/x-bravel-clipboard", so other
// instances of the environment read it and plain-text readers do not.
#pragma once

#include "foundation/StartupStep.h"

#include <string>

#include "project/ItemClipboard.h"

namespace bravel::project::gui {

inline constexpr const char ItemClipboardMimeType[] = "application/x-bravel-clipboard";

// Main thread (QClipboard).
class TQtClipboardBackend : public TClipboardBackend {
public:
  bool GetText(std::string &text) override;
  bool SetText(const std::string &text) override;
};

// Installs the backend for the rest of the program run (start-up);
// UninstallGuiClipboard removes it (shut-down).
foundation::TStartupStep GuiClipboardStep();

} // namespace bravel::project::gui
