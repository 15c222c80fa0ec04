/*
 * Adapts one web control to the interface the theme style operations work on, forwarding nearly
 * every call to the control. The adapter holds only a reference, so the control must outlive it. A
 * walk down the tree wraps each child in an adapter owned by its parent's adapter.
 */
#include "themes/gui/WebThemedControl.h"

#include "controls/Control.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"

namespace bravel::themes::gui {

using controls::TBRControl;

TWebThemedControl::TWebThemedControl(TBRControl &control, std::string styleClass)
    : FControl(control), FStyleClass(std::move(styleClass)) {}
TWebThemedControl::~TWebThemedControl() = default;

std::string TWebThemedControl::StyleClassName() const {
  return FStyleClass.empty() ? FControl.QualifiedControlName() : FStyleClass;
}

// Runs from the control's own class up to the root of its ancestors, so the most specific name
// comes first. One leading "T" is dropped: "TTrackbar" gives "Trackbar".
std::vector<std::string> TWebThemedControl::ClassNames() const {
  std::vector<std::string> names;
  for (const component::TClassInfo *cls = FControl.ClassInfo(); cls; cls = cls->Parent()) {
    const std::string &name = cls->Name();
    names.push_back(!name.empty() && name[0] == 'T' ? name.substr(1) : name);
  }
  return names;
}

TControlStyles &TWebThemedControl::Styles() { return *FControl.GetControlStyles(); }

bool TWebThemedControl::IsDesignTimeControl() const { return !FControl.IsPreview() && !FControl.DesignTimeOnly(); }

std::vector<TThemedControl *> TWebThemedControl::ChildControls() const {
  // Destroys the adapters of the previous call, with those below them, so pointers returned
  // earlier dangle after a second call.
  FChildren.clear();
  std::vector<TThemedControl *> children;
  if (const auto *list = dynamic_cast<const controls::TControlList *>(&FControl))
    for (TBRControl *child : list->Children())
      if (child) {
        FChildren.push_back(std::make_unique<TWebThemedControl>(*child));
        children.push_back(FChildren.back().get());
      }
  return children;
}

std::string TWebThemedControl::ShownState() const { return FControl.DisplayState(); }
void TWebThemedControl::SetShownState(const std::string &state) { FControl.SetDisplayState(state); }

void TWebThemedControl::AddThemeStateItems(TDesignTheme &) { FControl.AddThemeStateStylesRecursive(); }

void TWebThemedControl::AddStyleGeometry(TControlStyleItem &item) {
  static const char *const names[4] = {"Left", "Top", "Width", "Height"};
  const uint8_t kept = FControl.GetStyleStoredBounds();
  const int values[4] = {FControl.Left(), FControl.Top(), FControl.Width(), FControl.Height()};
  // The shift binds before the mask: bit i stands for names[i]. With kept = 5 (bits 0 and 2), Left
  // and Width are written.
  for (int i = 0; i < 4; ++i)
    if (kept >> i & 1)
      item.Properties().SetValue(names[i], std::to_string(values[i]));
}

bool TWebThemedControl::IsSystemControlClass() const {
  const component::TClassInfo *cls = FControl.ClassInfo();
  // A control without class information, or whose class the factory doesn't find, counts as not a
  // system control.
  const controls::TWebControlInfo *info = cls ? controls::WebControlFactory().FindByClass(*cls) : nullptr;
  return info && info->SystemStyles;
}

} // namespace bravel::themes::gui
