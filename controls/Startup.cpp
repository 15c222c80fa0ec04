// Registrations, the flow service and the property filters.
#include "controls/Startup.h"

#include "controls/AdaptedControl.h"
#include "controls/Control.h"
#include "controls/ControlAdapters.h"
#include "controls/GroupStyles.h"
#include "controls/LayoutManager.h"
#include "controls/Registration.h"
#include "controls/WebControl.h"
#include "controls/WebControlFactory.h"
#include "platform/rtl/SysUtils.h"

#include <array>

namespace bravel::controls {

namespace {

// The properties the object inspector hides, by the class they are
// registered for (that class and its descendants).
constexpr std::array<std::string_view, 29> ControlHidden = {
    "Align", "GroupStyle", "IsInplaceComponent", "IsPopupPart", "Locked", "ShowRuntimeStates", "AssignedEvents",
    "CanBeSelectedAtDesignTime", "IsDesignVisible", "DesignTimeOnly", "ControlID", "OriginalOwnerID",
    "IsPartComponent", "UseDefaultStyle", "DisplayState", "HelpType", "HelpKeyWord", "HelpContext",
    "AlignWithMargins", "ModuleName", "AlwaysSelectable", "ShadowCopyRequired", "AllowedTransforms",
    "PartCanBeMovedByUser", "PartCanBeDeleted", "PartHasEvents", "NeedsMovingHandle", "HyperLinkTarget",
    "HyperLinkTitle"};
constexpr std::array<std::string_view, 8> SplitterHidden = {"Cursor", "Height", "Hint", "Left",
                                                            "Name",   "Top",    "Width", "Opacity"};

template <size_t N> bool Holds(const std::array<std::string_view, N> &names, std::string_view name) {
  for (std::string_view n : names)
    if (rtl::SameText(n, name))
      return true;
  return false;
}

bool Inherits(const component::TClassInfo &cls, const char *ancestor) {
  const component::TClassInfo *base = component::TClassRegistry::Instance().FindClass(ancestor);
  return base && cls.InheritsFrom(*base);
}

} // namespace

void Initialize(const TControlsSetup &setup) {
  RegisterControlClasses();
  RegisterWebControlClasses();
  RegisterAdaptedControl();
  LayoutManager().SetFlowService(setup.FlowService);
  CreateGroupSiblingsUpdater();
}

void Finalize() {
  FreeGroupSiblingsUpdater();
  FreeLayoutManager();
  FreeWebControlFactory();
  FreeControlAdapterManager();
}

bool IsPropertyHidden(const component::TClassInfo &cls, std::string_view name) {
  if (Inherits(cls, "TBRSplitter") && Holds(SplitterHidden, name))
    return true;
  return Inherits(cls, "TBRControl") && Holds(ControlHidden, name);
}

const component::TPropertyInfo *FindPublishedProperty(const TBRControl &control, std::string_view name) {
  const component::TClassInfo *cls = control.ClassInfo();
  if (!cls || IsPropertyHidden(*cls, name))
    return nullptr;
  return cls->FindProperty(name);
}

} // namespace bravel::controls
