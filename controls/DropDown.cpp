// The drop-down base, the drop-down control, its split button and nodes.
#include "controls/DropDown.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

using namespace component;

namespace {

// Builds drop-down controls from a button part, a popup part and, in TWebDropDown, a split button,
// and keeps their places in step with the open state. The dropped and floating flags steer most of
// it: a change of state gives the control a new display state name and arranges the parts again,
// and an in-place popup that opens makes other open drop-downs close. Placing works in the
// control's units and converts to pixels at the parts, while dragging and handles work on pixel
// rectangles. The image and text effects read their settings from the live control. Registration
// publishes the classes first and then gives the factory their nodes.
const TDFMObjectClass DropDownObject = DFMObjectClass<TDropDownObject>("TDropDownObject");
const TDFMObjectClass DropContainerObject = DFMObjectClass<TDropContainerObject>("TDropContainerObject");
const TDFMObjectClass DropButtonObject = DFMObjectClass<TPartButtonObject>("TDropButtonObject");
// The drop-down base writes no setup line of its own.
const TDFMObjectClass CompositeControlObject = DFMObjectClass<TDFMObject>("TCompositeControlObject");
constexpr const char *KeyEvents[] = {"OnKeyDown", "OnKeyUp"};
constexpr const char *DropEvents[] = {"OnAfterDrop", "OnCloseUp", "OnBeforeDrop"};

} // namespace

// ---- parts

TWebDropContainer::TWebDropContainer(TComponent *owner) : Container(owner) {}

// The inherited defaults go first, so that the border and color set here win over them.
void TWebDropContainer::SetDefaultThemedValues() {
  Container::SetDefaultThemedValues();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(clNone);
}

TWebDropButton::TWebDropButton(TComponent *owner) : TPartButton(owner) {}

void TWebDropButton::SetDefaultThemedValues() {
  TPartButton::SetDefaultThemedValues();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(clNone);
  Icon()->SetHorzAlign(TAlignment::taLeftJustify);
}

TWebSplitButton::TWebSplitButton(TComponent *owner) : TPartButton(owner) {}

void TWebSplitButton::SetDefaultThemedValues() {
  TPartButton::SetDefaultThemedValues();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(clNone);
  Icon()->SetPicture("combo_arrow.png");
}

// ---- TCustomDropDown

TCustomDropDown::TCustomDropDown(TComponent *owner) : TCompositeShapeControl(owner) { SetShadowCopyRequired(true); }

// CreatePart fills both fields through their addresses, and they are used straight afterwards, so
// this has to run before other code relies on the parts. An empty part name falls back to the name
// of its class.
void TCustomDropDown::CreateParts(const TClassInfo &buttonClass, const TClassInfo &popupClass,
                                  const std::string &buttonName, const std::string &popupName) {
  CreatePart(buttonClass, &FButtonPart, buttonName.empty() ? buttonClass.Name() : buttonName);
  CreatePart(popupClass, &FPopupPart, popupName.empty() ? popupClass.Name() : popupName);
  FPopupPart->SetIsPopupPart(true);
  FButtonPart->SetBorderStyle(THTMLBorderStyle::bsNone);
  FButtonPart->SetBorderWidth(0);
  FButtonPart->SetColor(clNone);
}

void TCustomDropDown::SetDropped(bool value) {
  if (value == FDropped)
    return;
  // The flag is set before the broadcast because ButtonPressed in the other drop-downs asks the
  // sender whether it is dropped, and ignores it if not.
  FDropped = value;
  // Just an in-place popup that opens makes the others close. Floating ones, shadow copies and
  // previews change their own state without a broadcast.
  if (value && !FFloating && !IsShadowCopy() && !IsPreview()) {
    // The others close while the container's layout waits.
    auto *container = dynamic_cast<TBRContainer *>(DesignParent());
    if (container)
      container->LockLayout();
    try {
      BroadcastButtonPressed(*this, 0);
    } catch (...) {
      // The lock has to be released on this path too, or the container's layout would stay locked
      // after a failed broadcast.
      if (container)
        container->UnlockLayout();
      throw;
    }
    if (container)
      container->UnlockLayout();
  }
  // In-place popups force the update, so the parts are arranged and the container is told even
  // when the state name stays the same. A floating one goes on only if its name changed.
  UpdateDropState(!FFloating);
}

// Closes this drop-down when another one reports that it has opened. The sender itself, controls
// that are not drop-downs and closed senders are ignored. Closing passes false to SetDropped,
// which does not broadcast, so two drop-downs cannot keep answering each other.
void TCustomDropDown::ButtonPressed(int, TBRControl &sender) {
  auto *other = dynamic_cast<TCustomDropDown *>(&sender);
  if (!other || other == this || !other->Dropped() || !FDropped)
    return;
  SetDropped(false);
  SetPopupDropped(false);
}

bool TCustomDropDown::ArePopupPartsShown(const TBRControl *part) const {
  // The test for a null part matters before the popup exists: without it a null argument would
  // equal the null popup field and count as shown.
  return TCompositeShapeControl::ArePopupPartsShown(part) || (FDropped && part && part == FPopupPart);
}

TRect TCustomDropDown::ApplyDragRect(const TRect &rect, int mode) {
  TBRControl *popupPart = PopupPart();
  // The special dragging is for an open floating popup. An in-place popup is sized with the
  // control, so it takes the inherited path, as does mode 2.
  if (!IsPopupOpen() || !FFloating || mode == 2 || !popupPart)
    return TCompositeShapeControl::ApplyDragRect(rect, mode);
  // Both rectangles in the parent's pixels, as the dragged one.
  TRect control, popup;
  GetShapeRects(control, popup, false, false);
  TRect newPopup, newControl;
  // An empty result rectangle means that its frame stays where it is, so one drag can move the
  // popup, the control, both or neither.
  ComputeDropDragRects(GetPopupPosition(), GetPopupAlignment(), HotHandle(), rect, popup, control, newPopup,
                       newControl);
  const bool popupMoves = !IsRectEmpty(newPopup), controlMoves = !IsRectEmpty(newControl);
  switch (mode) {
  case 0:
    // Mode 0 changes nothing: it answers the popup's present rectangle if the drag would move the
    // popup, otherwise an empty one.
    return popupMoves ? popup : TRect{};
  case 1:
  case 3: {
    if (!popupMoves && !controlMoves)
      return TCompositeShapeControl::ApplyDragRect(rect, mode);
    Invalidate();
    // Copied before the control moves, so when the popup stays put the caller gets the control's
    // former bounds.
    TRect result = TBRControl::BoundsRect();
    TBRControl &self = *this; // the web control's pixel SetBounds
    // The control moves first because the popup's local place is measured from the control's new
    // corner. With the control now at 100, 50 and the popup wanted at 100, 82 in the parent, the
    // popup lands at 0, 32.
    if (controlMoves)
      self.SetBounds(newControl.Left, newControl.Top, RectWidth(newControl), RectHeight(newControl));
    if (popupMoves) {
      // The popup part lies inside the control's coordinates.
      const TRect local = OffsetRect(newPopup, -TBRControl::Left(), -TBRControl::Top());
      popupPart->SetBounds(local.Left, local.Top, RectWidth(local), RectHeight(local));
      result = newPopup;
    }
    return result;
  }
  default:
    return TBRControl::BoundsRect();
  }
}

std::vector<TDesignerVerb> TWebDropDown::DesignerVerbs() {
  // The verbs hold a pointer to this control and must not outlive it. Both are offered for
  // floating popups alone; an in-place popup opens through SetHandles instead.
  return {{"Open", [this] { return Floating() && !IsPopupOpen(); },
           [this] {
             Invalidate();
             SetDropped(true);
           }},
          {"Close", [this] { return Floating() && IsPopupOpen(); },
           [this] {
             // Closing also ends the editing of the popup's parts.
             Invalidate();
             SetDropped(false);
             SetPopupDropped(false);
             SetPartEditing(false);
           }}};
}

void TCustomDropDown::SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) {
  // The popup opens before the inherited call, so the handles are set on the opened layout. A kind
  // of 0 does not close it again; that happens when another drop-down opens and its broadcast
  // reaches ButtonPressed.
  if (kind != 0 && !FFloating && !IsPreview())
    SetDropped(true);
  TCompositeShapeControl::SetHandles(kind, positions, style);
}

// A floating popup is normally closed and an in-place one normally open, and both of these give
// the empty name. The two other cases are named: floating and open is "Dropped", in place and
// closed is "Inactive".
std::string TCustomDropDown::GetDropStateName() const {
  if (FFloating && IsPopupOpen())
    return "Dropped";
  if (!FFloating && !IsPopupOpen())
    return "Inactive";
  return {};
}

void TCustomDropDown::UpdateDropState(bool force) {
  if (IsPreview())
    return;
  const std::string name = GetDropStateName();
  if (!force && name == DisplayState())
    return;
  // Repainting is asked for before and after the change, since the control and its popup may cover
  // different areas in the two states.
  Invalidate();
  SetDisplayState(name);
  ArrangePartsGuarded();
  // An in-place popup takes room in the layout, so the container has to hear about the change; a
  // floating one lies over its surroundings.
  if (!FFloating)
    NotifyParentContainer();
  Invalidate();
}

TPositionSet TCustomDropDown::GetResizeHandles(bool restricted) const {
  // While the popup is open, a restricted request gets the handles that suit the popup's side and
  // alignment. Closed or unrestricted, the inherited set stands.
  if (!restricted || !IsPopupOpen())
    return TCompositeShapeControl::GetResizeHandles(restricted);
  return OfferedDropHandles(GetPopupPosition(), GetPopupAlignment());
}

// Bit n of the PopupDropHandles mask stands for handle n, so a mask with bits 1 and 3 set gives
// positions 1 and 3 to the popup. The limit of 16 keeps the shift count in range.
bool TCustomDropDown::IsHandleInPopup(uint8_t position) const {
  // An in-place popup takes room in the layout: its handles are the
  // control's, sized as the control is.
  return TCompositeShapeControl::IsHandleInPopup(position) ||
         (FFloating && IsPopupOpen() && position < 16 && (PopupDropHandles(GetPopupPosition()) >> position & 1));
}

TRect TCustomDropDown::GetHandleRectAt(bool local, uint8_t position) const {
  // Positions outside 1 to 8, a missing popup and popups that are closed or in place use the
  // inherited rectangle.
  if (!FFloating || !IsPopupOpen() || !PopupPart() || position < 1 || position > 8)
    return TCompositeShapeControl::GetHandleRectAt(local, position);
  // Both frames in the parent's pixels, then in the host window's.
  TRect control, popup;
  GetShapeRects(control, popup, false, false);
  if (!local) {
    const TPoint offset = GetDesignOffset();
    // One shift serves both frames, which keeps the popup's place relative to the control. With
    // the control at 10, 20 and the design offset at 110, 70, both move by 100, 50, so a popup at
    // 10, 52 goes to 110, 102.
    const int dx = offset.X - control.Left, dy = offset.Y - control.Top;
    control = OffsetRect(control, dx, dy);
    popup = OffsetRect(popup, dx, dy);
  }
  // Zooming follows the shift, so that the shift is scaled along with the frames.
  if (UsesZoom()) {
    const double zoom = GetDesignZoom();
    control = ZoomRect(control, zoom);
    popup = ZoomRect(popup, zoom);
  }
  // A popup handle can be drawn at another spot than its number says, hence the mapping; the
  // control's own handles stand at their own positions.
  if (IsHandleInPopup(position))
    return HandleRectAround(popup, PopupHandleDrawnAt(GetPopupPosition(), position));
  return HandleRectAround(control, position);
}

void TCustomDropDown::PlaceButton() {
  TBRControl *button = ButtonPart();
  if (!button)
    return;
  const TRect r = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  SetBoundsInUnits(*button, r.Left, r.Top, RectWidth(r), RectHeight(r));
}

// Works out the popup's corner in units, first the offset along the chosen side and then the point
// itself, from the sizes of the control and the popup. It needs the popup's current size, so set
// that before arranging.
void TCustomDropDown::PlacePopup() {
  TBRControl *popup = PopupPart();
  if (!popup)
    return;
  const int popupWidth = PixelsToUnits(popup->Width());
  const int popupHeight = PixelsToUnits(popup->Height());
  const TPopupPosition side = GetPopupPosition();
  const int offset = PopupOffset(side, GetPopupAlignment(), Width(), Height(), popupWidth, popupHeight,
                                 DropRectIncludesBorder(), BorderSides(), BorderWidth());
  const TPoint at = PopupTopLeft(side, offset, Width(), Height(), popupWidth, popupHeight);
  // The corner is converted back to pixels, but the size is passed on as read, so repeated
  // arranging cannot make it drift through rounding.
  popup->SetBounds(UnitsToPixels(at.X), UnitsToPixels(at.Y), popup->Width(), popup->Height());
}

// Button and popup get their bounds before the inherited arranging runs, so that it finds them in
// their final places.
void TCustomDropDown::ArrangeParts() {
  Invalidate();
  PlaceButton();
  PlacePopup();
  TCompositeShapeControl::ArrangeParts();
}

void TCustomDropDown::SetDefaultThemedValues() {
  TCompositeShapeControl::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  list.SetValue("Color", "Colors.Color3");
  list.SetValue("BorderColor", "Colors.Color2");
  list.EndUpdate();
}

bool TCustomDropDown::ShowsRibbonGroup(const std::string &name) const { return rtl::SameText(name, "Orientation"); }

std::vector<std::string> TCustomDropDown::GetRuntimeStates() const {
  std::vector<std::string> states = TCompositeShapeControl::GetRuntimeStates();
  states.push_back("MouseDown");
  // Offers the one drop state that GetDropStateName can return for the present kind of popup; keep
  // the names in both methods the same.
  states.push_back(FFloating ? "Dropped" : "Inactive");
  return states;
}

void TCustomDropDown::Loaded() {
  TCompositeShapeControl::Loaded();
  // The property setters skip arranging while a design loads, so a forced update catches up here
  // once all values are in.
  UpdateDropState(true);
}

// ---- TWebDropDown

TWebDropDown::TWebDropDown(TComponent *owner)
    : TWebDropDown(owner, {"DropButton", "DropButton", "DropContainer", "DropContainer", "SplitButton", "SplitButton"}) {}

// The part classes are looked up by name and dereferenced unchecked, so RegisterDropDownClasses
// must have run before a drop-down is created.
TWebDropDown::TWebDropDown(TComponent *owner, const TPartClasses &parts) : TCustomDropDown(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  CreateParts(*registry.FindClass(parts.ButtonClass), *registry.FindClass(parts.PopupClass), parts.ButtonName,
              parts.PopupName);
  CreatePart(*registry.FindClass(parts.SplitClass), &FSplitButton, parts.SplitName);
  FSplitButton->SetCaption({});
  SetWidth(PixelsToUnits(120));
  SetHeight(PixelsToUnits(32));
}

void TWebDropDown::SetCaption(const std::string &value) {
  TCustomDropDown::SetCaption(value);
  // The button part is missing until the constructor has created it, and during loading its
  // caption is left alone.
  if (ButtonPart() && !Loading())
    ButtonPart()->SetCaption(value);
}

void TWebDropDown::SetPopupPosition(TPopupPosition value) {
  // Asks for a repaint while the popup is still at its old place; arranging then moves it. During
  // loading the move waits for Loaded.
  Invalidate();
  FPopupPosition = value;
  if (!Loading())
    ArrangePartsGuarded();
}

void TWebDropDown::SetPopupAlignment(TDropAlignment value) {
  Invalidate();
  FPopupAlignment = value;
  if (!Loading())
    ArrangePartsGuarded();
}

void TWebDropDown::SetButtonStyle(TButtonStyle value) {
  FButtonStyle = value;
  // Arranging again lets the split button take or give up its room beside the button.
  if (!Loading())
    ArrangePartsGuarded();
}

TRect TWebDropDown::GetContentRect() const {
  const TRect r = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  const TBRPadding &padding = *Padding();
  return TRect{r.Left + PixelsToUnits(padding.Left()), r.Top + PixelsToUnits(padding.Top()),
               r.Right - PixelsToUnits(padding.Right()), r.Bottom - PixelsToUnits(padding.Bottom())};
}

// The width is the split button's left and right padding plus 16 pixels, so padding of 4 on each
// side gives 24. The height is that of the content area. Either both results are in pixels or both
// in units, as the flag says.
void TWebDropDown::GetSplitButtonSize(bool inPixels, int &width, int &height) const {
  const TBRControl *split = SplitButton();
  const int padding = split ? split->Padding()->Left() + split->Padding()->Right() : 0;
  const int contentHeight = RectHeight(GetContentRect());
  height = inPixels ? UnitsToPixels(contentHeight) : contentHeight;
  width = inPixels ? padding + 16 : PixelsToUnits(padding + 16);
}

void TWebDropDown::PlaceButton() {
  if (!ButtonPart())
    return;
  TRect r = GetContentRect();
  if (ShowsSplitButton()) {
    int w = 0, h = 0;
    GetSplitButtonSize(false, w, h);
    // Keeps the right end of the content free for the split button. With content from 0 to 120 and
    // a split width of 24 units, the button ends at 96, where ArrangeParts starts the split
    // button.
    r.Right -= w;
  }
  SetBoundsInUnits(*ButtonPart(), r.Left, r.Top, RectWidth(r), RectHeight(r));
}

void TWebDropDown::ArrangeParts() {
  TCustomDropDown::ArrangeParts();
  TBRControl *split = SplitButton();
  if (!split)
    return;
  if (!ShowsSplitButton()) {
    // The split button still exists in the other styles; empty bounds take it out of the layout
    // until the style changes back.
    split->SetBounds(0, 0, 0, 0);
    return;
  }
  int w = 0, h = 0;
  GetSplitButtonSize(false, w, h);
  const TRect content = GetContentRect();
  SetBoundsInUnits(*split, content.Right - w, content.Top, w, h);
}

void TWebDropDown::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 120, 32); }

// ---- nodes

void TDropDownObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The values are positional, so their order must stay as it is. The fallbacks for style,
  // mouse-over, floating and position repeat the defaults declared in RegisterDropDownClasses;
  // change them together.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "ButtonStyle", "bsDropDown"),
                                          AttributeOr(*this, "DropOnMouseOver", "True"),
                                          AttributeOr(*this, "Floating", "True"),
                                          AttributeOr(*this, "PopupPosition", "ppBottom"),
                                          AttributeOr(*this, "PopupAlignment", "paPopupNear")}));
}

// ---- registration

// ---- the image and text effects

void TDropDownTextEffect::FollowControl() {
  // The alignment comes from the drop-down behind the owning effect. Without one, the text effect
  // keeps the values it has.
  const auto *effect = dynamic_cast<const TBRControlImageEffect *>(Owner());
  const auto *dropDown = effect ? dynamic_cast<const TCustomDropDown *>(effect->Control()) : nullptr;
  if (!dropDown)
    return;
  // The control and the effects library each have their own alignment type with the same names, so
  // the values are matched by name and not cast.
  switch (dropDown->Alignment()) {
  case TAlignment::taLeftJustify:
    TextAlignment = themes::effects::taLeftJustify;
    break;
  case TAlignment::taRightJustify:
    TextAlignment = themes::effects::taRightJustify;
    break;
  case TAlignment::taCenter:
    TextAlignment = themes::effects::taCenter;
    break;
  }
  VerticalAlign = themes::effects::taVerticalCenter;
}

TDropDownImageEffect::TDropDownImageEffect(TComponent *owner) : TCompositeShapeImageEffect(owner) {}

TDropAlignment TDropDownImageEffect::DropAlignment() const {
  // The live control decides; the stored value answers when the effect has no drop-down. Floating
  // and ButtonOffset follow the same pattern.
  if (const auto *dropDown = dynamic_cast<const TCustomDropDown *>(Control()))
    return dropDown->GetPopupAlignment();
  return FDropAlignment;
}

bool TDropDownImageEffect::Floating() const {
  if (const auto *dropDown = dynamic_cast<const TCustomDropDown *>(Control()))
    return dropDown->Floating();
  return FFloating;
}

int TDropDownImageEffect::ButtonOffset() const {
  if (const auto *dropDown = dynamic_cast<const TWebDropDown *>(Control())) {
    const auto *split = dynamic_cast<const TWebControl *>(dropDown->SplitButton());
    // No room is reserved if the split button is missing, hidden or not part of the current style.
    // Otherwise the offset is its width in pixels, the unit requested below.
    if (!split || !split->Visible() || !dropDown->ShowsSplitButton())
      return 0;
    int width = 0, height = 0;
    dropDown->GetSplitButtonSize(true, width, height);
    return width;
  }
  return FButtonOffset;
}

// Drops the text antialiasing transformation under either spelling, with or without the leading T
// and in any letter case, and lets the others through.
bool TDropDownImageEffect::TransformationFilter(const themes::TGraphicTransformation &t) const {
  const std::string &name = t.Transform();
  return !rtl::SameText(name, "AntialiasTextTransform") && !rtl::SameText(name, "TAntialiasTextTransform");
}

themes::effects::TRect TDropDownImageEffect::GetClientMargins() const {
  // Margins apply when the effect is both shaped and resizeable; otherwise they are empty.
  if (Shaped() && IsResizeable())
    return GetEffectMargins();
  return {};
}

std::unique_ptr<themes::effects::TTextEffect> TDropDownImageEffect::NewTextEffect() {
  auto text = std::make_unique<TDropDownTextEffect>(this);
  // The alignment is copied before the effect is handed out, so a later change on the control
  // needs another FollowControl or a new text effect.
  text->FollowControl();
  return text;
}

TBRControlImageEffect *TWebDropDown::CreateImageEffect() { return new TDropDownImageEffect(this); }

void RegisterDropDownClasses() {
  // These calls come first because the classes below look up their bases, such as Container and
  // TPartButton, by name.
  RegisterButtonClasses();
  RegisterPanelClasses();
  RegisterCompositeShapeClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // Kept as a lambda because two paths need it. It dereferences the classes it looks up, so it may
  // run only once they are registered.
  const auto registerEntries = [&registry] {
    TWebControlFactory &factory = WebControlFactory();
    factory.RegisterControl(*registry.FindClass("TCustomDropDown"), &CompositeControlObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("DropDown"), &DropDownObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("DropContainer"), &DropContainerObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("DropButton"), &DropButtonObject, false, false, dkForms);
    factory.RegisterControl(*registry.FindClass("SplitButton"), &DropButtonObject, false, false, dkForms);
  };
  // A published DropDown means the classes exist already, so registering them again is skipped.
  // The factory is checked separately and gets its entries if it lacks them, which makes repeated
  // calls harmless.
  if (const TClassInfo *published = registry.FindClass("DropDown")) {
    if (!WebControlFactory().FindByClass(*published))
      registerEntries();
    return;
  }
  // Defaults below are stored as the enumerators' numbers, so the names must be listed in the
  // order of the C++ enumerators.
  const TEnumInfo &position = registry.RegisterEnum("TPopupPosition", {"ppLeft", "ppTop", "ppRight", "ppBottom"});
  const TEnumInfo &alignment =
      registry.RegisterEnum("TDropAlignment", {"paPopupNear", "paPopupCenter", "paPopupFar"});
  const TEnumInfo &buttonStyle = registry.RegisterEnum("TButtonStyle", {"bsButton", "bsDropDown", "bsSplitButton"});

  if (TClassInfo *effect =
          RegisterEffectClass<TDropDownImageEffect>("TDropDownImageEffect", "TCompositeShapeImageEffect")) {
    TPropertyInfo &drop =
        AddProperty(*effect, "DropAlignment", TPropertyKind::pkEnum, &TDropDownImageEffect::DropAlignment,
                    &TDropDownImageEffect::SetDropAlignment, &alignment);
    drop.HasDefault = true;
    drop.Default = int64_t(TDropAlignment::paPopupCenter);
    AddProperty(*effect, "Floating", TPropertyKind::pkBoolean, &TDropDownImageEffect::Floating,
                &TDropDownImageEffect::SetFloating);
    AddProperty(*effect, "ButtonOffset", TPropertyKind::pkInteger, &TDropDownImageEffect::ButtonOffset,
                &TDropDownImageEffect::SetButtonOffset);
  }

  // Each base is registered before the class derived from it, which needs its class info. The
  // bases get no factory here, while the concrete classes get one.
  TClassInfo &container =
      registry.Register<TWebDropContainer>("TWebDropContainer", registry.FindClass("Container"), nullptr);
  registry.Register<DropContainer>("DropContainer", &container, ControlFactory<DropContainer>());
  TClassInfo &dropButton =
      registry.Register<TWebDropButton>("TWebDropButton", registry.FindClass("TPartButton"), nullptr);
  registry.Register<DropButton>("DropButton", &dropButton, ControlFactory<DropButton>());
  TClassInfo &split = registry.Register<TWebSplitButton>("TWebSplitButton", registry.FindClass("TPartButton"), nullptr);
  registry.Register<SplitButton>("SplitButton", &split, ControlFactory<SplitButton>());

  TClassInfo &custom =
      registry.Register<TCustomDropDown>("TCustomDropDown", registry.FindClass("TCompositeShapeControl"), nullptr);
  AddProperty(custom, "Hint", TPropertyKind::pkWideString, &TBRControl::Hint, &TBRControl::SetHint);
  PublishEvents<TCustomDropDown>(custom, DOMEvents);
  PublishEvents<TCustomDropDown>(custom, KeyEvents);
  PublishEvents<TCustomDropDown>(custom, PushEvents);
  PublishEvents<TCustomDropDown>(custom, PrintEvents);
  TClassInfo &drop = registry.Register<TWebDropDown>("TWebDropDown", &custom, nullptr);
  TPropertyInfo &pos = AddProperty(drop, "PopupPosition", TPropertyKind::pkEnum, &TWebDropDown::PopupPosition,
                                   &TWebDropDown::SetPopupPosition, &position);
  pos.HasDefault = true;
  pos.Default = int64_t(TPopupPosition::ppBottom);
  AddProperty(drop, "PopupAlignment", TPropertyKind::pkEnum, &TWebDropDown::PopupAlignment,
              &TWebDropDown::SetPopupAlignment, &alignment)
      .HasDefault = true;
  TPropertyInfo &style = AddProperty(drop, "ButtonStyle", TPropertyKind::pkEnum, &TWebDropDown::ButtonStyle,
                                     &TWebDropDown::SetButtonStyle, &buttonStyle);
  style.HasDefault = true;
  style.Default = int64_t(TButtonStyle::bsDropDown);
  TPropertyInfo &mouseOver = AddProperty(drop, "DropOnMouseOver", TPropertyKind::pkBoolean,
                                         &TWebDropDown::DropOnMouseOver, &TWebDropDown::SetDropOnMouseOver);
  mouseOver.HasDefault = true;
  mouseOver.Default = 1;
  TPropertyInfo &floating =
      AddProperty(drop, "Floating", TPropertyKind::pkBoolean, &TWebDropDown::Floating, &TWebDropDown::SetFloating);
  floating.HasDefault = true;
  floating.Default = 1;
  AddProperty(drop, "HyperLink", TPropertyKind::pkString, &TBRControl::HyperLink, &TBRControl::SetHyperLink);
  PublishEvents<TWebDropDown>(drop, DropEvents);
  registry.Register<DropDown>("DropDown", &drop, ControlFactory<DropDown>());
  HideProperties("TWebDropDown", {"Floating"});
  // Runs last, since the factory entries look up the classes registered above.
  registerEntries();
}

} // namespace bravel::controls
