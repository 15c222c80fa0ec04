// Registrations, the flow service and the property filters.
#include "controls/Startup.h"

#include "controls/CustomControl.h"
#include "controls/CustomControls.h"
#include "controls/PageBreak.h"
#include "controls/FileUploader.h"
#include "controls/PopupWindow.h"
#include "controls/ContainerSet.h"
#include "controls/Menus.h"

#include "controls/AdaptedControl.h"
#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/Button.h"
#include "controls/CompositeShape.h"
#include "controls/Control.h"
#include "controls/ControlAdapters.h"
#include "controls/ControlFont.h"
#include "controls/CustomPanel.h"
#include "controls/DateTimeEdit.h"
#include "controls/DropDown.h"
#include "controls/FormSection.h"
#include "controls/GroupStyles.h"
#include "controls/LayoutManager.h"
#include "controls/ListControls.h"
#include "controls/Panel.h"
#include "controls/Registration.h"
#include "controls/SimpleControls.h"
#include "controls/SubForm.h"
#include "controls/SubReport.h"
#include "controls/TabControl.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"
#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemeStyles.h"

#include <algorithm>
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

// A control's own font shows its face and colour only: its size and style
// are the control's themed values. A font a script declares for its own
// use keeps them all.
constexpr std::array<std::string_view, 7> FontHidden = {"Size",    "Height",      "Scale", "Style",
                                                        "Charset", "Orientation", "Pitch"};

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

// The filters of control units: class name and the names it hides.
std::vector<std::pair<std::string, std::vector<std::string>>> &UnitFilters() {
  static std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  return filters;
}

std::vector<std::pair<std::string, TPropertyFilter>> &FilterFunctions() {
  static std::vector<std::pair<std::string, TPropertyFilter>> filters;
  return filters;
}

TInspectorEditHooks &EditHooks() {
  static TInspectorEditHooks hooks;
  return hooks;
}

} // namespace

void SetInspectorEditHooks(TInspectorEditHooks hooks) { EditHooks() = std::move(hooks); }

component::TComponent *EditedComponent(component::TPersistent *object) {
  // A section's edits change the sub-form that shows it.
  if (auto *inspect = dynamic_cast<TSubformInspectSection *>(object))
    return &inspect->SubForm();
  if (auto *component = dynamic_cast<component::TComponent *>(object))
    return component;
  if (auto *font = dynamic_cast<TBRFont *>(object))
    return font->Owner();
  if (auto *margins = dynamic_cast<TBRMargins *>(object))
    return margins->Control();
  if (auto *icon = dynamic_cast<TControlIcon *>(object))
    return icon->Control();
  return nullptr;
}

TInspectorEdit::TInspectorEdit(const std::vector<component::TPersistent *> &objects, uint8_t flags,
                               const std::string &propertyName) {
  const TInspectorEditHooks &hooks = EditHooks();
  if (!hooks.BeginChange || !hooks.EndChange)
    return;
  std::vector<component::TComponent *> components;
  for (component::TPersistent *object : objects) {
    component::TComponent *component = EditedComponent(object);
    if (component && std::find(components.begin(), components.end(), component) == components.end())
      components.push_back(component);
  }
  FStarted = hooks.BeginChange(components, (flags & 0x20) != 0, propertyName);
}

TInspectorEdit::~TInspectorEdit() {
  // The hooks may have been replaced meanwhile; the change still ends.
  if (FStarted && EditHooks().EndChange)
    EditHooks().EndChange();
}

void Initialize(const TControlsSetup &setup) {
  RegisterControlClasses();
  RegisterWebControlClasses();
  HideProperties("TWebControl", {"Transparent", "SpecialBinding"});
  HideProperties("TWebSubDocument", {"Cursor"});
  RegisterPanelClasses();
  RegisterAdaptedControl();
  RegisterCustomPanelClass();
  RegisterCompositeShapeClasses();
  RegisterButtonClasses();
  RegisterTextControlClasses();
  RegisterListControlClasses();
  RegisterDropDownClasses();
  RegisterSimpleControlClasses();
  themes::SetEffectThumbnailPainter(PaintEffectThemePreview);
  RegisterTabControlClasses();
  RegisterDateTimeEditClasses();
  RegisterBandClasses();
  RegisterBandPanelClasses();
  RegisterSubFormClasses();
  RegisterSubReportClasses();
  RegisterWidgetClasses();
  RegisterCustomControlClass();
  RegisterPageBreakClasses();
  RegisterFileUploaderClasses();
  RegisterPopupWindowClasses();
  RegisterContainerSetClasses();
  RegisterMenuClasses();
  LayoutManager().SetFlowService(setup.FlowService);
  CreateGroupSiblingsUpdater();
}

void Finalize() {
  themes::SetEffectThumbnailPainter(nullptr);
  CustomControlsManager().ReleaseAllScripters();
  FreeGroupSiblingsUpdater();
  FreeLayoutManager();
  FreeWebControlFactory();
  FreeControlAdapterManager();
}

void HideProperties(const std::string &className, std::vector<std::string> names) {
  for (auto &[cls, hidden] : UnitFilters())
    if (rtl::SameText(cls, className)) {
      hidden = std::move(names);
      return;
    }
  UnitFilters().emplace_back(className, std::move(names));
}

bool IsPropertyHidden(const component::TClassInfo &cls, std::string_view name) {
  for (const auto &[className, hidden] : UnitFilters())
    if (Inherits(cls, className.c_str()))
      for (const std::string &n : hidden)
        if (rtl::SameText(n, name))
          return true;
  if (Inherits(cls, "TBRSplitter") && Holds(SplitterHidden, name))
    return true;
  return Inherits(cls, "TBRControl") && Holds(ControlHidden, name);
}

void SetPropertyFilter(const std::string &className, TPropertyFilter filter) {
  for (auto &[cls, function] : FilterFunctions())
    if (rtl::SameText(cls, className)) {
      function = std::move(filter);
      return;
    }
  FilterFunctions().emplace_back(className, std::move(filter));
}

bool IsPropertyHidden(const component::TPersistent &object, std::string_view name) {
  const component::TClassInfo *cls = object.ClassInfo();
  if (!cls)
    return false;
  if (IsPropertyHidden(*cls, name))
    return true;
  if (const auto *font = dynamic_cast<const TBRFont *>(&object))
    return font->Owner() && font->Owner()->Font() == font && Holds(FontHidden, name);
  const auto *control = dynamic_cast<const TBRControl *>(&object);
  if (!control)
    return false;
  for (const auto &[className, filter] : FilterFunctions())
    if (filter && Inherits(*cls, className.c_str()) && filter(*control, name))
      return true;
  return false;
}

const component::TPropertyInfo *FindPublishedProperty(const TBRControl &control, std::string_view name) {
  const component::TClassInfo *cls = control.ClassInfo();
  if (!cls || IsPropertyHidden(control, name))
    return nullptr;
  return cls->FindProperty(name);
}

} // namespace bravel::controls
