// Start-up and shut-down of the control model: registrations, the layout
// manager's flow service, and the object inspector's property filters.
#pragma once

#include "platform/component/ClassRegistry.h"

#include <string_view>

namespace bravel::controls {

class TBRControl;
class TFlowLayoutService;

struct TControlsSetup {
  // The browser host's flow-layout service; nullptr lays flows out as
  // floating blocks here.
  TFlowLayoutService *FlowService = nullptr;
};

// Registers the control classes and installs the flow service. The
// program's start-up calls it once, before any design is read. Main thread.
void Initialize(const TControlsSetup &setup);
// Frees the layout manager. Main thread.
void Finalize();

// True when the object inspector hides the property of this name for the
// class (TBRControl and its descendants, TBRSplitter and its descendants).
bool IsPropertyHidden(const component::TClassInfo &cls, std::string_view name);
// The published property of the control's class by name; nullptr when the
// class has none or the inspector hides it.
const component::TPropertyInfo *FindPublishedProperty(const TBRControl &control, std::string_view name);

} // namespace bravel::controls
