/*
 * Builds a popup window from nested parts: the window creates a header and a content container,
 * and the header creates a label and a close button. Parts are made through the class registry by
 * name, so RegisterPopupWindowClasses must have run before a window or header is constructed. A
 * caption set on the window passes to the header and on to its label, and is read back the same
 * way. ArrangeParts places the parts inside the border at each level. The image effect stretches
 * only while the container's size is not fixed.
 */
#include "controls/PopupWindow.h"

#include "controls/Button.h"
#include "controls/ColorTexts.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/TextControls.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"

#include <tuple>

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;
using component::TPropertyInfo;
using component::TPropertyKind;

namespace {

// The control registry is given the addresses of these two, so they must last as long as the
// program.
const TDFMObjectClass WindowObject = DFMObjectClass<TPopupWindowObject>("TPopupWindowObject");
const TDFMObjectClass PartObject = DFMObjectClass<TPopupPartObject>("TPopupPartObject");

class PopupButton : public TPartButton {
public:
  explicit PopupButton(TComponent *owner) : TPartButton(owner) {
    SetBounds(TBRControl::Left(), TBRControl::Top(), 13, 13);
    SetTabOrder(0);
    // The button may have no icon object; it then simply has no picture.
    if (TWebIcon *icon = Icon())
      icon->SetPicture("popup_close.png");
  }
};
class PopupLabel : public TPartLabel {
public:
  using TPartLabel::TPartLabel;
  void SetDefaultThemedValues() override {
    TPartLabel::SetDefaultThemedValues();
    // The base call sets its own defaults, so the colour is cleared after it.
    SetColor(int(clNone));
  }
};

// No border: the bounds stay as they are.
template <class T> void TakeNoBorder(T &control) {
  // Taken before the border is touched and put back at the end, so whatever the border setters do
  // to the size or position is undone.
  const TRect bounds = control.BoundsRect();
  control.SetBorderStyle(THTMLBorderStyle::bsNone);
  control.SetBorderWidth(0);
  control.SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

// A part's top by its vertical placement inside the inner rectangle.
int PlacedTop(const TBRControl &part, const TRect &inner) {
  const int height = part.TBRControl::Height();
  switch (part.VerticalPlacement()) {
  case TVerticalPlacement::vpCentre:
    return inner.Top + (inner.Bottom - inner.Top - height) / 2;
  case TVerticalPlacement::vpBottomJustify:
    return inner.Bottom - height;
  case TVerticalPlacement::vpNone:
  case TVerticalPlacement::vpTopJustify:
  case TVerticalPlacement::vpJustify:
  case TVerticalPlacement::vpRelative:
    break;
  }
  return part.TBRControl::Top();
}

constexpr const char *KeyEvents[] = {"OnKeyDown", "OnKeyUp"};

// The window's and the header's placements, none by default; the
// horizontal one is stored as "Horizontalplacement".
void PublishPlacements(TClassInfo &cls) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  AddProperty(cls, "Horizontalplacement", TPropertyKind::pkEnum, &TBRControl::HorizontalPlacement,
              &TBRControl::SetHorizontalPlacement, registry.FindEnum("THorizontalPlacement"))
      .HasDefault = true;
  AddProperty(cls, "VerticalPlacement", TPropertyKind::pkEnum, &TBRControl::VerticalPlacement,
              &TBRControl::SetVerticalPlacement, registry.FindEnum("TVerticalPlacement"))
      .HasDefault = true;
}

} // namespace

bool TPopupContainerImageEffect::IsResizeable() const {
  // FixedSize is read from the control on each call; an effect on any other control follows the
  // base rule.
  if (const auto *popup = dynamic_cast<const TPopupContainer *>(Control()))
    return !popup->FixedSize();
  return TPrettyContainerImageEffect::IsResizeable();
}

// A container of fixed size has no margins, which also makes UsesClientMargins false for it.
themes::raster::TRect TPopupContainerImageEffect::GetClientMargins() const {
  return IsResizeable() ? GetEffectMargins() : themes::raster::TRect{};
}

bool TPopupContainerImageEffect::UsesClientMargins() const {
  const themes::raster::TRect m = GetClientMargins();
  return m.Left > 0 || m.Top > 0 || m.Right > 0 || m.Bottom > 0;
}

void TPopupContainerImageEffect::FollowControl() {
  TPrettyContainerImageEffect::FollowControl();
  // The stored flag is refreshed after the base has followed the control, so the popup's rule has
  // the last word.
  if (dynamic_cast<const TPopupContainer *>(Control()))
    SetResizeable(IsResizeable());
}

// An effect the base made while it was being built goes: the next one is
// the popup container's.
TPopupContainer::TPopupContainer(TComponent *owner) : TCompositeControl(owner) { FreeImageEffect(); }

void TPopupContainer::SetDefaultThemedValues() {
  TCompositeControl::SetDefaultThemedValues();
  TakeNoBorder(*this);
}

// In the container's own coordinates, starting at 0, 0. The border width is stored in units and
// has to be turned into pixels before it is taken off.
TRect TPopupContainer::InnerRect() const {
  return DeflateByBorder(TRect{0, 0, TBRControl::Width(), TBRControl::Height()}, BorderStyle(), BorderSides(),
                         UnitsToPixels(BorderWidth()));
}

TInplaceHeader::TInplaceHeader(TComponent *owner) : TPopupContainer(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  // FindClass is dereferenced unchecked, so PopupButton and PopupLabel must be registered by now.
  TBRControl *button = CreatePart(*registry.FindClass("PopupButton"), &FButton, "HeaderButton");
  TBRControl *label = CreatePart(*registry.FindClass("PopupLabel"), &FLabel, "HeaderLabel");
  // Set only after the label exists, so that the text reaches the label as well as the header
  // itself.
  SetCaption("Popup Window");
  label->SetVerticalPlacement(TVerticalPlacement::vpCentre);
  label->SetHorizontalPlacement(THorizontalPlacement::hpLeftJustify);
  button->SetCaption({});
  button->SetVerticalPlacement(TVerticalPlacement::vpCentre);
  button->SetHorizontalPlacement(THorizontalPlacement::hpRightJustify);
  SetVerticalPlacement(TVerticalPlacement::vpTopJustify);
  SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  SetBounds(TBRControl::Left(), TBRControl::Top(), 140, 25);
}

// The label's text is the one that counts; the header's own copy answers only when there is no
// label.
std::string TInplaceHeader::GetCaption() const {
  TBRControl *label = LabelPart();
  return label ? label->GetCaption() : TPopupContainer::GetCaption();
}

// The control keeps the text too, so that the caption does not follow the
// name as an empty one would.
void TInplaceHeader::SetCaption(const std::string &value) {
  if (TBRControl *label = LabelPart())
    label->SetCaption(value);
  TPopupContainer::SetCaption(value);
}

// The label keeps a left of 4, and the button ends 2 pixels before the right side. In a borderless
// header of 140 by 25, a button of 13 by 13 that is centred vertically goes to left 140 - 13 - 2 =
// 125 and top 6. Both keep their own sizes.
void TInplaceHeader::ArrangeParts() {
  const TRect inner = InnerRect();
  if (TBRControl *label = LabelPart())
    label->SetBounds(4, PlacedTop(*label, inner), label->TBRControl::Width(), label->TBRControl::Height());
  if (TBRControl *button = ButtonPart())
    button->SetBounds(inner.Right - inner.Left - button->TBRControl::Width() - 2, PlacedTop(*button, inner),
                      button->TBRControl::Width(), button->TBRControl::Height());
}

TInplacePopupWindow::TInplacePopupWindow(TComponent *owner) : TPopupContainer(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  CreatePart(*registry.FindClass("PopupHeader"), &FHeader, "Header");
  // Copies the header's starting caption into the window's own text. The qualified call goes past
  // the override below, which would write the text back to the header.
  if (TInplaceHeader *header = Header())
    TPopupContainer::SetCaption(header->GetCaption());
  TBRControl *content = CreatePart(*registry.FindClass("PopupWindowContainer"), &FContent, "ContentContainer");
  content->SetVerticalPlacement(TVerticalPlacement::vpJustify);
  content->SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  SetVerticalPlacement(TVerticalPlacement::vpJustify);
  SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  SetBounds(TBRControl::Left(), TBRControl::Top(), 140, 140);
}

std::string TInplacePopupWindow::GetCaption() const {
  TInplaceHeader *header = Header();
  return header ? header->GetCaption() : TPopupContainer::GetCaption();
}

void TInplacePopupWindow::SetCaption(const std::string &value) {
  if (TInplaceHeader *header = Header())
    header->SetCaption(value);
  // The window keeps a copy too, which GetCaption returns when there is no header.
  TPopupContainer::SetCaption(value);
}

// The header keeps its height and takes the full inner width; the content gets what is left below.
// A borderless window of 140 by 140 with a header of 25 leaves the content 140 by 115 at top 25.
// Without a header the content fills the whole inner rectangle.
void TInplacePopupWindow::ArrangeParts() {
  const TRect inner = InnerRect();
  int headerHeight = 0;
  if (TInplaceHeader *header = Header()) {
    headerHeight = header->TBRControl::Height();
    header->SetBounds(inner.Left, inner.Top, inner.Right - inner.Left, headerHeight);
  }
  if (TBRControl *content = Content())
    content->SetBounds(inner.Left, inner.Top + headerHeight, inner.Right - inner.Left,
                       inner.Bottom - inner.Top - headerHeight);
}

TInplaceContainer::TInplaceContainer(TComponent *owner) : Container(owner) {}

void TInplaceContainer::SetDefaultThemedValues() {
  Container::SetDefaultThemedValues();
  // The panel's defaults ask for a single border of one pixel, so the border can only be removed
  // after the base call.
  TakeNoBorder(*this);
  SetColor(int(clNone));
}

void RegisterPopupWindowClasses() {
  // The classes PopupButton and PopupLabel derive from are looked up by name below, so the text
  // controls and their bases are registered first.
  RegisterTextControlClasses();
  RegisterEffectClass<TPopupContainerImageEffect>("TPopupContainerImageEffect", "TPrettyContainerImageEffect");
  TClassRegistry &registry = TClassRegistry::Instance();
  // All popup classes are registered together in this block, so finding PopupWindow stands for the
  // whole set and a repeated call skips it.
  if (!registry.FindClass("PopupWindow")) {
    registry.Register<PopupButton>("PopupButton", registry.FindClass("TPartButton"), ControlFactory<PopupButton>());
    registry.Register<PopupLabel>("PopupLabel", registry.FindClass("TPartLabel"), ControlFactory<PopupLabel>());
    // The classes registered with nullptr only carry what the published ones inherit; those the
    // constructors create by name have a factory.
    TClassInfo &base =
        registry.Register<TPopupContainer>("TPopupContainer", registry.FindClass("TCompositeControl"), nullptr);
    TClassInfo &header = registry.Register<TInplaceHeader>("TInplaceHeader", &base, nullptr);
    TClassInfo &publishedHeader = registry.Register<PopupHeader>("PopupHeader", &header, ControlFactory<PopupHeader>());
    PublishPlacements(publishedHeader);
    TClassInfo &window = registry.Register<TInplacePopupWindow>("TInplacePopupWindow", &base, nullptr);
    AddProperty(window, "Hint", TPropertyKind::pkWideString, &TBRControl::Hint, &TBRControl::SetHint);
    for (auto [name, get, set] : {std::tuple{"Visible", &TInplacePopupWindow::Visible, &TInplacePopupWindow::SetVisible},
                                  std::tuple{"Enabled", &TInplacePopupWindow::Enabled, &TInplacePopupWindow::SetEnabled}}) {
      TPropertyInfo &flag = AddProperty(window, name, TPropertyKind::pkBoolean, get, set);
      flag.HasDefault = true;
      // Visible and Enabled count as true by default, hence 1.
      flag.Default = 1;
    }
    PublishPlacements(window);
    PublishEvents<TInplacePopupWindow>(window, DOMEvents);
    PublishEvents<TInplacePopupWindow>(window, KeyEvents);
    PublishEvents<TInplacePopupWindow>(window, PushEvents);
    PublishEvents<TInplacePopupWindow>(window, PrintEvents);
    registry.Register<PopupWindow>("PopupWindow", &window, ControlFactory<PopupWindow>());
    // Registered after the window class but before any window is built, since the window's
    // constructor looks up PopupWindowContainer by name.
    TClassInfo &container = registry.Register<TInplaceContainer>("TInplaceContainer", registry.FindClass("Container"),
                                                                 nullptr);
    registry.Register<PopupWindowContainer>("PopupWindowContainer", &container,
                                            ControlFactory<PopupWindowContainer>());
  }
  TWebControlFactory &factory = WebControlFactory();
  const struct {
    const char *Name;
    const TDFMObjectClass *Node;
  } entries[] = {{"PopupWindow", &WindowObject},
                 {"PopupHeader", &PartObject},
                 {"PopupWindowContainer", &PartObject},
                 {"PopupButton", &PartObject},
                 {"PopupLabel", &PartObject}};
  // Runs on every call: a control registry without these entries is filled again, while classes
  // already entered are passed over. Only PopupWindow passes true for the first flag; its parts
  // pass false.
  for (const auto &entry : entries)
    if (const TClassInfo *cls = registry.FindClass(entry.Name); cls && !factory.FindByClass(*cls))
      factory.RegisterControl(*cls, entry.Node, std::string(entry.Name) == "PopupWindow", true, dkForms);
  // The window's constructor sets both placements of its content to justify, and ArrangeParts
  // gives the content its bounds, so the two are not offered as properties.
  HideProperties("PopupWindowContainer", {"HorizontalPlacement", "VerticalPlacement"});
}

} // namespace bravel::controls
