// Start-up and shut-down of the control model: registrations, the layout
// manager's flow service, and the object inspector's property filters.
#pragma once

#include "platform/component/ClassRegistry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// True when the inspector hides the property of this object: hidden for its
// class, or, for a control, hidden by a filter function of its class or of
// an ancestor class.
bool IsPropertyHidden(const component::TPersistent &object, std::string_view name);
// Hides the named properties from the object inspector for the class of
// that name and its descendants (a control unit's property filter, made at
// its registration). Main thread.
void HideProperties(const std::string &className, std::vector<std::string> names);
// A filter function decides per control: true hides the named property.
// One per class name (a later one replaces it); it applies to the class and
// its descendants. Main thread.
using TPropertyFilter = std::function<bool(const TBRControl &control, std::string_view name)>;
void SetPropertyFilter(const std::string &className, TPropertyFilter filter);

// The published property of the control's class by name; nullptr when the
// class has none or the inspector hides it.
const component::TPropertyInfo *FindPublishedProperty(const TBRControl &control, std::string_view name);

// The object inspector's edits as grouped changes of the form designer: the
// designer installs both; BeginChange answers whether it started a change
// (false when the edited property has no form designer). Main thread.
struct TInspectorEditHooks {
  std::function<bool(const std::vector<component::TComponent *> &components, bool merge,
                     const std::string &propertyName)>
      BeginChange;
  std::function<void()> EndChange;
};
void SetInspectorEditHooks(TInspectorEditHooks hooks);

// The component an edited object belongs to: a component itself; a
// control's font, margins, padding or icon its control; a sub-form's
// section (its inspector object) the sub-form; nullptr otherwise.
component::TComponent *EditedComponent(component::TPersistent *object);

// Brackets one property edit of the inspector: the edited objects, each
// replaced by its component and without duplicates, start one change; the
// change ends when the bracket goes, also when the edit raised. flags is the
// inspector's flag byte of the property; bit 5 merges with the previous
// change.
class TInspectorEdit {
public:
  TInspectorEdit(const std::vector<component::TPersistent *> &objects, uint8_t flags,
                 const std::string &propertyName);
  ~TInspectorEdit();
  TInspectorEdit(const TInspectorEdit &) = delete;
  TInspectorEdit &operator=(const TInspectorEdit &) = delete;

private:
  bool FStarted = false;
};

} // namespace bravel::controls
