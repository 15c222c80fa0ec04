// Web controls and containers: internal-unit geometry, borders and
// composite controls.
#include "controls/WebControl.h"

#include "controls/ControlStyle.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "foundation/GlobalDrawingState.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::controls {

using namespace component;

// Keeps the geometry of web controls and containers in internal units beside the base classes'
// pixels, and moves the bounds when a border changes so that the border grows outward. Position,
// size and border changes outside loading run through SetBounds, which lets the base act, reads
// the units back and then tells the parent container once. Composite controls build on this: they
// create parts, track them through the entries in FParts, lay them out under a re-entry guard and,
// once loaded, swap in the parts that were stored. Registration comes before any lookup of these
// classes by name, ancestors first.
TRect BorderChangeBounds(const TRect &bounds, THTMLBorderSides oldSides, THTMLBorderSides sides, int32_t width,
                         int32_t widthDelta, bool clampNegative) {
  TRect r = bounds;
  int32_t w = widthDelta;
  // A zero delta means the sides changed: the old sides are taken off at the full width, then the
  // new ones put on. With width 10, left only becoming left and right, 0..1000 goes to 10..1000
  // and then 0..1010. With a nonzero delta oldSides is not used and each present side moves by the
  // delta: 10 becoming 30 on all sides turns 0..1000 into -20..1020.
  if (widthDelta == 0) {
    w = width;
    r.Left += oldSides & bsLeft ? w : 0;
    r.Top += oldSides & bsTop ? w : 0;
    r.Right -= oldSides & bsRight ? w : 0;
    r.Bottom -= oldSides & bsBottom ? w : 0;
  }
  r.Left -= sides & bsLeft ? w : 0;
  r.Top -= sides & bsTop ? w : 0;
  r.Right += sides & bsRight ? w : 0;
  r.Bottom += sides & bsBottom ? w : 0;
  // Taking a border away can turn a small rectangle inside out: a width of 30 whose two side
  // borders go from 30 to 10 ends at -10. Such a size becomes two pixels, measured from the left
  // or top edge; a size of exactly zero is left alone.
  if (clampNegative) {
    const int32_t twoPixels = PixelsToUnits(2);
    if (RectWidth(r) < 0)
      r.Right = r.Left + twoPixels;
    if (RectHeight(r) < 0)
      r.Bottom = r.Top + twoPixels;
  }
  return r;
}

// The smallest pixel size that still holds the border. The outputs are set to zero first, so style
// bsNone gives 0 by 0 whatever the width and sides say.
void BorderMinimumSize(THTMLBorderStyle style, int32_t widthUnits, THTMLBorderSides sides, int &width, int &height) {
  width = 0;
  height = 0;
  if (style == THTMLBorderStyle::bsNone)
    return;
  // Converted before adding, so two opposite sides take exactly twice the pixels of one.
  const int b = UnitsToPixels(widthUnits);
  width = (sides & bsLeft ? b : 0) + (sides & bsRight ? b : 0);
  height = (sides & bsTop ? b : 0) + (sides & bsBottom ? b : 0);
}

// ---- TUnitGeometry

template <class Base>
TUnitGeometry<Base>::TUnitGeometry(TComponent *owner, int widthPixels, int heightPixels) : Base(owner) {
  // During construction this runs TUnitGeometry's own SetBounds, not a descendant's override, so a
  // composite control does not try to arrange parts that do not exist yet.
  SetBounds(0, 0, widthPixels, heightPixels);
}

// Derives the unit fields from the pixel bounds the base really holds, so they follow whatever the
// base made of a request.
template <class Base> void TUnitGeometry<Base>::ReadBackUnits() {
  FUnitLeft = PixelsToUnits(Base::Left());
  FUnitTop = PixelsToUnits(Base::Top());
  FUnitWidth = PixelsToUnits(Base::Width());
  FUnitHeight = PixelsToUnits(Base::Height());
}

// The unit value set here is replaced at the end of SetBounds by the one read back from the
// pixels, so the position that stays is that of a whole pixel. The other three setters work the
// same way.
template <class Base> void TUnitGeometry<Base>::SetLeft(int32_t value) {
  FUnitLeft = value;
  SetBounds(UnitsToPixels(value), Base::Top(), Base::Width(), Base::Height());
}

template <class Base> void TUnitGeometry<Base>::SetTop(int32_t value) {
  FUnitTop = value;
  SetBounds(Base::Left(), UnitsToPixels(value), Base::Width(), Base::Height());
}

template <class Base> void TUnitGeometry<Base>::SetWidth(int32_t value) {
  FUnitWidth = value;
  SetBounds(Base::Left(), Base::Top(), UnitsToPixels(value), Base::Height());
}

template <class Base> void TUnitGeometry<Base>::SetHeight(int32_t value) {
  FUnitHeight = value;
  SetBounds(Base::Left(), Base::Top(), Base::Width(), UnitsToPixels(value));
}

template <class Base> void TUnitGeometry<Base>::SetBounds(int left, int top, int width, int height) {
  // Has to be worked out before the base call, which overwrites the old bounds.
  const bool differs =
      left != Base::Left() || top != Base::Top() || width != Base::Width() || height != Base::Height();
  // While the count is above zero NotifyParentContainer does nothing, so a notification raised
  // inside the base call cannot reach the parent while the unit fields are still old. The count is
  // lowered on the exception path too; otherwise this control would never notify its parent again.
  ++FBoundsUpdateCount;
  try {
    Base::SetBounds(left, top, width, height);
  } catch (...) {
    --FBoundsUpdateCount;
    throw;
  }
  // Units first, then the count, then the notification: the parent sees pixels and units that
  // agree. Inside an outer SetBounds the count is still positive here, and the outer call does the
  // notifying.
  ReadBackUnits();
  --FBoundsUpdateCount;
  if (differs)
    NotifyParentContainer();
}

// A notification held back by the count is dropped, not queued; SetBounds makes up for it with its
// own call at the end.
template <class Base> void TUnitGeometry<Base>::NotifyParentContainer() {
  if (FBoundsUpdateCount <= 0)
    Base::NotifyParentContainer();
}

// The early return also keeps a delta of zero away from AdjustForBorderChange, where zero stands
// for a change of sides. The base takes the new width before the bounds are adjusted.
template <class Base> void TUnitGeometry<Base>::SetBorderWidth(int value) {
  const int32_t old = Base::BorderWidth();
  if (value == old)
    return;
  Base::SetBorderWidth(value);
  AdjustForBorderChange(Base::BorderSides(), value - old);
  this->Invalidate();
}

// Bits outside the known sides are masked off before comparing, so they cannot count as a change.
// The old sides are saved first because the base holds only the new ones when the bounds are
// adjusted.
template <class Base> void TUnitGeometry<Base>::SetBorderSides(THTMLBorderSides value) {
  value &= AllBorderSides;
  const THTMLBorderSides old = Base::BorderSides();
  Base::SetBorderSides(value);
  if (value != old)
    AdjustForBorderChange(old, 0);
}

template <class Base> void TUnitGeometry<Base>::SetDefaultBorder(THTMLBorderStyle style, int32_t width) {
  // The bounds already hold the border: write the values past the geometry.
  Base::SetBorderStyle(style);
  Base::SetBorderWidth(width);
}

// Event names compare without regard to case; an event with no handler gives an empty string.
template <class Base> std::string TUnitGeometry<Base>::EventHandler(std::string_view event) const {
  for (const auto &[name, handler] : FEventHandlers)
    if (rtl::SameText(name, std::string(event)))
      return handler;
  return {};
}

template <class Base>
void TUnitGeometry<Base>::SetEventHandler(std::string_view event, const std::string &handler) {
  // An empty handler removes the entry, so the list never holds an event with an empty handler.
  // The return right after the erase matters, as the iterator is no longer valid. Replacing a
  // handler keeps the spelling the event was first added with.
  for (auto it = FEventHandlers.begin(); it != FEventHandlers.end(); ++it)
    if (rtl::SameText(it->first, std::string(event))) {
      if (handler.empty())
        FEventHandlers.erase(it);
      else
        it->second = handler;
      return;
    }
  if (!handler.empty())
    FEventHandlers.emplace_back(std::string(event), handler);
}

// Transparency is the color clNone. False changes nothing, because no earlier color is kept; a
// control becomes opaque by being given a color.
template <class Base> void TUnitGeometry<Base>::SetTransparent(bool value) {
  if (value)
    this->SetColor(clNone);
}

// Runs after the base has taken the new border, since the new sides and width are read from there.
// While loading it leaves the bounds alone, so stored bounds are not grown a second time by the
// stored border.
template <class Base> void TUnitGeometry<Base>::AdjustForBorderChange(THTMLBorderSides oldSides, int32_t widthDelta) {
  if (this->Loading())
    return;
  const TRect r = BorderChangeBounds(TRect{FUnitLeft, FUnitTop, FUnitLeft + FUnitWidth, FUnitTop + FUnitHeight},
                                     oldSides, Base::BorderSides(), Base::BorderWidth(), widthDelta,
                                     ClampsNegativeSize());
  // All four edges go in one call, so the parent container is notified at most once.
  SetBoundsInUnits(*this, r.Left, r.Top, RectWidth(r), RectHeight(r));
}

// Takes the larger of the base's minimum and the border's in each direction; the two are not
// added.
template <class Base> void TUnitGeometry<Base>::GetMinimumSize(int &width, int &height) const {
  Base::GetMinimumSize(width, height);
  int borderWidth = 0;
  int borderHeight = 0;
  BorderMinimumSize(Base::BorderStyle(), Base::BorderWidth(), Base::BorderSides(), borderWidth, borderHeight);
  width = std::max(width, borderWidth);
  height = std::max(height, borderHeight);
}

// The member definitions above are visible only in this source file, so a further base class needs
// its own instantiation here to link.
template class TUnitGeometry<TBRControl>;
template class TUnitGeometry<TBRContainer>;

// ---- controls and containers

TWebControl::TWebControl(TComponent *owner) : TUnitGeometry<TBRControl>(owner, 100, 100) {}

bool TWebControl::NeedsDesignFrame() const {
  return DesignFrameNeeded(*this, BorderStyle(), BorderWidth(), Color());
}

namespace {

// The border the published BorderStyle shows: none for a class that does
// not publish it.
bool PublishesVisibleBorder(const TBRControl &control) {
  // The style is read through the published property, not from the field, so a style set on a
  // class that does not publish it counts as no border. A value that is not held as an integer
  // counts as none too.
  const component::TClassInfo *cls = control.ClassInfo();
  const component::TPropertyInfo *style = cls ? cls->FindProperty("BorderStyle") : nullptr;
  if (!style || !style->Get)
    return false;
  const component::TValue value = style->Get(control);
  const auto *ordinal = std::get_if<int64_t>(&value);
  return ordinal && *ordinal != int64_t(THTMLBorderStyle::bsNone);
}

} // namespace

void TWebControl::PrepareInplaceEditor(TInplaceEditor &editor, bool showBoundingRect) const {
  const int32_t border = PublishesVisibleBorder(*this) && BorderWidth() != 0 ? BorderWidth() : 0;
  const bool frame =
      !foundation::GlobalDrawingState().IsMetafilePainting() && showBoundingRect && NeedsDesignFrame();
  editor.SetEditorBounds(InplaceEditorBounds(Width(), Height(), border, frame, GetDesignOffset()));
  // A transparent control takes its parent's color. When that is clNone as well, or the parent is
  // no TBRCoordContainer and the default comes back as clNone, the editor falls to clWindow, so it
  // is always given a real color.
  const TColor fill = Transparent() ? GetParentBackgroundColor(*this, Color()) : Color();
  editor.SetEditorColor(fill == clNone ? clWindow : fill);
  editor.SetEditorFont(*Font());
  editor.SetPlainText(Caption());
}

// Sizes come in internal units, the offset and the result in pixels. One pixel is left free above
// and below in every case; the design frame costs one more at the left and right only. In pixels,
// a 100 by 30 control with a border of 2 and a frame gives left 3, top 3, width 100-2-4=94 and
// height 30-2-4=24, plus the offset.
TRect InplaceEditorBounds(int32_t width, int32_t height, int32_t borderWidth, bool designFrame, TPoint offset) {
  const int32_t one = PixelsToUnits(1);
  const int32_t frame = designFrame ? one : 0;
  width -= 2 * frame;
  return BoundsRect(offset.X + UnitsToPixels(borderWidth + frame), offset.Y + UnitsToPixels(borderWidth + one),
                    UnitsToPixels(width - 2 * borderWidth), UnitsToPixels(height - 2 * one - 2 * borderWidth));
}

TBRCoordContainer::TBRCoordContainer(TComponent *owner) : TUnitGeometry<TBRContainer>(owner, 150, 100) {}

TPrettyContainer::TPrettyContainer(TComponent *owner) : THTMLBorderContainer(owner) {
  // Goes past the border geometry, so the size set by the base constructor is not enlarged by this
  // border.
  SetDefaultBorder(THTMLBorderStyle::bsSingle, PixelsToUnits(1));
}

void TPrettyContainer::SetDefaultThemedValues() {
  THTMLBorderContainer::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  // Themed values are text, and the width is in internal units. They name the same border as the
  // constructor sets, and they come after the inherited defaults so that they win.
  list.SetValue("BorderWidth", std::to_string(PixelsToUnits(1)));
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsSingle));
  list.EndUpdate();
}

TBRCustomContainer::TBRCustomContainer(TComponent *owner) : THTMLBorderContainer(owner) {
  SetShadowCopyRequired(false);
}

void TBRCustomContainer::SetBackgndImage(const std::string &value) {
  if (value == FBackgndImage)
    return;
  // Must be stored before the effect is synchronized, because the effect reads its image back from
  // this container.
  FBackgndImage = value;
  if (AllowImageEffects())
    if (auto *effect = dynamic_cast<TBRCustomContainerImageEffect *>(GetImageEffect()))
      effect->SyncImage();
  Invalidate();
}

// ---- image effects and icons

std::string TBRCustomContainerImageEffect::Image() const {
  // The container's background image takes precedence over the effect's own; the own one serves
  // only when the effect belongs to some other control.
  if (const auto *container = dynamic_cast<const TBRCustomContainer *>(Control()))
    return container->BackgndImage();
  return TBRControlImageEffect::Image();
}

bool TBRCustomContainerImageEffect::UsesCropMargins() const {
  for (int i = 0; i < 4; ++i)
    if (CropValue(i) > 0)
      return true;
  return false;
}

// Compares the container's image with the copy the effect holds. A different one is taken over,
// while an equal one is loaded again, so a call is never without effect.
void TBRCustomContainerImageEffect::SyncImage() {
  const std::string image = Image();
  if (image != TBRControlImageEffect::Image())
    SetImage(image);
  else
    ReloadImage();
}

void TWebIcon::Changed() {
  // The icon's own OnChange is left out on purpose.
  if (TBRControl *control = Control()) {
    // An empty icon on a control without an image effect leaves the effect alone. With an effect
    // present, clearing the picture still reloads it, so the old picture does not stay.
    if (control->HasImageEffect() || !GetPicture().empty())
      control->GetImageEffect()->ReloadImage();
    NotifyControl();
  }
}

void TWebIcon::NotifyControl() {
  if (TBRControl *control = Control())
    control->Invalidate();
}

// A class whose IsBand is true has to override this: GetEnclosingBandType starts at the control
// itself and asks the first band for its type, so the two would otherwise call each other without
// end.
TBandType TBRCustomContainer::GetBandType() const { return GetEnclosingBandType(*this); }

TWebSubDocument::TWebSubDocument(TComponent *owner) : TBRCustomContainer(owner) { SetColor(0xC0C0C0); }

void TWebSubDocument::SetName(const std::string &newName) {
  TBRCustomContainer::SetName(newName);
  Invalidate(); // the name is painted
}

// The test is made when the value is set; only Scroll is changed, Yes and No pass through.
void TWebSubDocument::SetCanGrow(TCanGrow value) {
  FCanGrow = value == TCanGrow::Scroll && foundation::IsReportControl(this) ? TCanGrow::Yes : value;
}

// A sub-document named Sub1 shows "Sub1 (Orders)" for the document Orders and "Sub1 (Empty)"
// without one.
std::string TWebSubDocument::PlaceholderText() const {
  const std::string document = GetDocumentName();
  return Name() + (document.empty() ? " (Empty)" : " (" + document + ")");
}

bool IsBandContainer(const TBRControl &control) {
  const auto *container = dynamic_cast<const TBRCustomContainer *>(&control);
  return container && container->IsBand();
}

// Climbs the design parents from the control itself, so a band gives its own type and the nearest
// band wins over outer ones. The climb ends at a parent that is not a TBRControl, and without a
// band the answer is btDetail. The static cast holds because IsBandContainer has just checked the
// type.
TBandType GetEnclosingBandType(const TBRControl &control) {
  for (const TBRControl *c = &control; c; c = dynamic_cast<const TBRControl *>(c->DesignParent()))
    if (IsBandContainer(*c))
      return static_cast<const TBRCustomContainer *>(c)->GetBandType();
  return btDetail;
}

// Each value is converted by itself, so the pixel right edge is the converted left plus the
// converted width, which may differ from the converted right edge.
void SetBoundsInUnits(TBRControl &control, int32_t left, int32_t top, int32_t width, int32_t height) {
  control.SetBounds(UnitsToPixels(left), UnitsToPixels(top), UnitsToPixels(width), UnitsToPixels(height));
}

// Looks at the direct design parent only, and its color may itself be clNone; callers have to
// handle that.
TColor GetParentBackgroundColor(const TBRControl &control, TColor defaultColor) {
  if (const auto *parent = dynamic_cast<const TBRCoordContainer *>(control.DesignParent()))
    return parent->Color();
  return defaultColor;
}

// ---- composite controls

TCompositeControl::TCompositeControl(TComponent *owner) : TPrettyContainer(owner) {
  SetShadowCopyRequired(false);
  SetAcceptsControls(false);
}

// A part counts only while it is still a child of this control. After it has been removed the
// field may still hold its address, so lookups go through here instead of using the field
// directly.
TBRControl *TCompositeControl::PartOf(const TPartControlInfo &info) const {
  TBRControl *part = info.PartField ? *info.PartField : nullptr;
  return part && IndexOfChild(part) >= 0 ? part : nullptr;
}

// With a field, the part is recorded in FParts together with the field's address, so the field
// must live as long as this control, as a member does. Without one, the part can be found again
// only among the children.
TBRControl *TCompositeControl::CreatePart(const TClassInfo &partClass, TBRControl **field,
                                          const std::string &partName) {
  // The pointer owns the new object until it has a parent, so a wrong class or an exception while
  // attaching it destroys it. After release the control tree holds it.
  std::unique_ptr<TPersistent> made(partClass.Create(Owner()));
  auto *part = dynamic_cast<TBRControl *>(made.get());
  if (!part)
    throw rtl::EComponentError(rtl::Format(component::msg::ClassNotFound, partClass.Name().c_str()));
  part->SetControlID(partName);
  part->SetParentControl(this);
  made.release();
  part->SetIsCreatedPart(true);
  if (field) {
    FParts.push_back(std::make_unique<TPartControlInfo>(TPartControlInfo{&partClass, field, partName}));
    *field = part;
  }
  // While the owner is loading no name is given; NameParts can name the part later.
  if (Owner() && !Owner()->Loading())
    part->SetName(foundation::UniqueComponentName(part, partClass.Name()));
  return part;
}

// An existing child with this control ID is returned whatever its class is. A new part is made
// without a field, so FindPartByClass, NameParts and AdoptStoredParts pass it over.
TBRControl *TCompositeControl::FindOrCreatePart(const std::string &className, const std::string &partName) {
  if (TBRControl *existing = FindChildByControlID(partName))
    return existing;
  const TClassRegistry &registry = TClassRegistry::Instance();
  const TClassInfo *cls = registry.FindClass(className);
  const TClassInfo *base = registry.FindClass("TBRControl");
  if (!cls || !base || !cls->InheritsFrom(*base))
    throw rtl::EComponentError(rtl::Format(component::msg::ClassNotFound, className.c_str()));
  return CreatePart(*cls, nullptr, partName);
}

// Matches the exact class, not descendants; of several parts the one created first wins.
TBRControl *TCompositeControl::FindPartByClass(const TClassInfo &partClass) const {
  for (const auto &info : FParts)
    if (info->PartClass == &partClass)
      if (TBRControl *part = PartOf(*info))
        return part;
  return nullptr;
}

TBRControl *TCompositeControl::GetPopupPart() const {
  for (const auto &info : FParts)
    if (TBRControl *part = PartOf(*info); part && part->IsPopupPart())
      return part;
  return nullptr;
}

TBRControl *TCompositeControl::GetFirstSelectablePart() const {
  for (const auto &info : FParts)
    if (TBRControl *part = PartOf(*info); part && part->IsSelectableAtDesignTime())
      return part;
  return nullptr;
}

// Gives names only to parts without one, so stored names survive and repeated calls change nothing
// more. Nested composites are handled by recursion, even when the nested control had a name
// already.
void TCompositeControl::NameParts() {
  for (const auto &info : FParts) {
    TBRControl *part = PartOf(*info);
    if (!part)
      continue;
    if (part->Name().empty())
      part->SetName(foundation::UniqueComponentName(part, info->PartClass->Name()));
    if (auto *composite = dynamic_cast<TCompositeControl *>(part))
      composite->NameParts();
  }
}

bool TCompositeControl::IsPopupShown() const {
  const TBRControl *popup = GetPopupPart();
  return popup && ArePopupPartsShown(popup);
}

// Differs from IsPopupShown when there is no popup part: the handle is then drawn, although no
// popup counts as shown.
bool TCompositeControl::DrawsMoveHandle() const {
  const TBRControl *popup = GetPopupPart();
  return !popup || ArePopupPartsShown(popup);
}

// Arranging moves the parts, and that can come back through ChildChanged or SetBounds; the flag
// turns the nested call into nothing instead of a recursion. It is cleared after an exception too,
// or the parts would never be arranged again.
void TCompositeControl::ArrangePartsGuarded() {
  if (FArrangingParts)
    return;
  FArrangingParts = true;
  try {
    ArrangeParts();
  } catch (...) {
    FArrangingParts = false;
    throw;
  }
  FArrangingParts = false;
}

// During loading, destruction or arranging the change is dropped before the base hears of it.
// Otherwise the base always reacts, but the parts are arranged anew only with FAutoArrangeParts
// and a design parent.
void TCompositeControl::ChildChanged(TBRControl &child) {
  if (Loading() || FDestroying || FArrangingParts)
    return;
  TPrettyContainer::ChildChanged(child);
  if (FAutoArrangeParts && DesignParent())
    ArrangePartsGuarded();
}

void TCompositeControl::SetBounds(int left, int top, int width, int height) {
  TPrettyContainer::SetBounds(left, top, width, height);
  // Stored bounds arrive before the stored parts are adopted, so arranging waits for Loaded.
  if (!Loading())
    ArrangePartsGuarded();
}

void TCompositeControl::Loaded() {
  TPrettyContainer::Loaded();
  // Adoption comes before arranging, so that the layout is applied to the parts that stay.
  AdoptStoredParts();
  ArrangePartsGuarded();
}

void TCompositeControl::AdoptStoredParts() {
  for (const auto &info : FParts) {
    if (!info->PartField)
      continue;
    TBRControl *made = PartOf(*info);
    TBRControl *stored = nullptr;
    // Looks for a second child beside the constructor's part with the same control ID and exactly
    // the same class. The search ends before anything is deleted, so the list of children does not
    // change under the loop.
    for (TBRControl *child : Children())
      if (child != made && child->ControlID() == info->PartName &&
          (!info->PartClass || child->ClassInfo() == info->PartClass)) {
        stored = child;
        break;
      }
    if (!stored)
      continue;
    *info->PartField = stored;
    // The field points to the stored part before the old one is deleted, so a lookup during the
    // deletion already finds the right one. Deleting is harmless when the constructor's part was
    // gone, as the pointer is then null.
    stored->SetIsCreatedPart(true);
    // The part made by the constructor gives way to the stored one.
    delete made;
  }
}

// ---- registration

void PublishBorderProperties(TClassInfo &cls) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  // The Stored test says no for every control, so these five properties can be read and set by
  // name but are not written out as properties.
  const auto inStyles = [](const TPersistent &) { return false; };
  AddProperty(cls, "BorderStyle", TPropertyKind::pkEnum, &TBRControl::BorderStyle, &TBRControl::SetBorderStyle,
              registry.FindEnum("THTMLBorderStyle"))
      .Stored = inStyles;
  AddProperty(cls, "BorderWidth", TPropertyKind::pkInteger, &TBRControl::BorderWidth, &TBRControl::SetBorderWidth)
      .Stored = inStyles;
  AddProperty(cls, "BorderColor", TPropertyKind::pkInteger, &TBRControl::BorderColor, &TBRControl::SetBorderColor)
      .Stored = inStyles;
  AddProperty(cls, "BorderSides", TPropertyKind::pkSet, &TBRControl::BorderSides, &TBRControl::SetBorderSides,
              registry.FindEnum("THTMLBorderSide"))
      .Stored = inStyles;
  AddProperty(cls, "Color", TPropertyKind::pkInteger, &TBRControl::Color, &TBRControl::SetColor).Stored = inStyles;
}

void RegisterWebControlClasses() {
  RegisterControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // TWebControl serves as the mark that all of this has run, so a repeated call registers nothing
  // twice.
  if (registry.FindClass("TWebControl"))
    return;
  RegisterControlImageEffectClass();
  RegisterEffectClass<TWebControlImageEffect>("TWebControlImageEffect", "TBRControlImageEffect");
  RegisterEffectClass<TPrettyContainerImageEffect>("TPrettyContainerImageEffect", "TBRControlImageEffect");
  RegisterEffectClass<TBRCustomContainerImageEffect>("TBRCustomContainerImageEffect", "TBRControlImageEffect");
  // The names carry no numbers, so their order stands for the ordinals and must follow the enum
  // declarations. They are registered ahead of PublishBorderProperties, which looks them up by
  // name.
  registry.RegisterEnum("THTMLBorderStyle", {"bsNone", "bsSingle", "bsInSet", "bsOutSet", "bsDotted", "bsDashed"});
  registry.RegisterEnum("THTMLBorderSide", {"bsLeft", "bsTop", "bsRight", "bsBottom"});

  TClassInfo &web = registry.Register<TWebControl>("TWebControl", registry.FindClass("TBRControl"), nullptr);
  AddProperty(web, "ModuleName", TPropertyKind::pkString, &TWebControl::ModuleName, &TWebControl::SetModuleName);
  // These setters are the ones from TUnitGeometry, so the published position and size are in
  // internal units, and each assignment makes a full SetBounds call.
  AddProperty(web, "Left", TPropertyKind::pkInteger, &TWebControl::Left, &TWebControl::SetLeft);
  AddProperty(web, "Top", TPropertyKind::pkInteger, &TWebControl::Top, &TWebControl::SetTop);
  AddProperty(web, "Width", TPropertyKind::pkInteger, &TWebControl::Width, &TWebControl::SetWidth);
  AddProperty(web, "Height", TPropertyKind::pkInteger, &TWebControl::Height, &TWebControl::SetHeight);
  AddProperty(web, "HorizontalPlacement", TPropertyKind::pkEnum, &TBRControl::HorizontalPlacement,
              &TBRControl::SetHorizontalPlacement, registry.FindEnum("THorizontalPlacement"))
      .HasDefault = true;
  AddProperty(web, "VerticalPlacement", TPropertyKind::pkEnum, &TBRControl::VerticalPlacement,
              &TBRControl::SetVerticalPlacement, registry.FindEnum("TVerticalPlacement"))
      .HasDefault = true;
  AddProperty(web, "Locked", TPropertyKind::pkBoolean, &TWebControl::Locked, &TWebControl::SetLocked).HasDefault =
      true;

  TClassInfo &coord =
      registry.Register<TBRCoordContainer>("TBRCoordContainer", registry.FindClass("TBRContainer"), nullptr);
  AddProperty(coord, "Left", TPropertyKind::pkInteger, &TBRCoordContainer::Left, &TBRCoordContainer::SetLeft);
  AddProperty(coord, "Top", TPropertyKind::pkInteger, &TBRCoordContainer::Top, &TBRCoordContainer::SetTop);
  AddProperty(coord, "Width", TPropertyKind::pkInteger, &TBRCoordContainer::Width, &TBRCoordContainer::SetWidth);
  AddProperty(coord, "Height", TPropertyKind::pkInteger, &TBRCoordContainer::Height, &TBRCoordContainer::SetHeight);
  AddProperty(coord, "Locked", TPropertyKind::pkBoolean, &TBRCoordContainer::Locked, &TBRCoordContainer::SetLocked)
      .HasDefault = true;
  AddProperty(coord, "ModuleName", TPropertyKind::pkString, &TBRCoordContainer::ModuleName,
              &TBRCoordContainer::SetModuleName);
  AddProperty(coord, "Layout", TPropertyKind::pkEnum, &TBRContainer::Layout, &TBRContainer::SetLayout,
              registry.FindEnum("TLayout"))
      .HasDefault = true;

  // Published here once for the container branch. TWebControl gets no border properties, so a
  // control class needs them published for itself before PublishesVisibleBorder can see its
  // border.
  TClassInfo &border = registry.Register<THTMLBorderContainer>("THTMLBorderContainer", &coord, nullptr);
  PublishBorderProperties(border);
  TClassInfo &custom = registry.Register<TBRCustomContainer>("TBRCustomContainer", &border, nullptr);
  AddProperty(custom, "HorizontalPlacement", TPropertyKind::pkEnum, &TBRControl::HorizontalPlacement,
              &TBRControl::SetHorizontalPlacement, registry.FindEnum("THorizontalPlacement"))
      .HasDefault = true;
  AddProperty(custom, "VerticalPlacement", TPropertyKind::pkEnum, &TBRControl::VerticalPlacement,
              &TBRControl::SetVerticalPlacement, registry.FindEnum("TVerticalPlacement"))
      .HasDefault = true;
  TClassInfo &subDocument = registry.Register<TWebSubDocument>("TWebSubDocument", &custom, nullptr);
  const TEnumInfo &canGrow = registry.RegisterEnum("TCanGrow", {"Yes", "No", "Scroll"});
  AddProperty(subDocument, "CanGrow", TPropertyKind::pkEnum, &TWebSubDocument::CanGrow, &TWebSubDocument::SetCanGrow,
              &canGrow)
      .HasDefault = true;
  AddProperty(subDocument, "CanShrink", TPropertyKind::pkBoolean, &TWebSubDocument::CanShrink,
              &TWebSubDocument::SetCanShrink);
  TClassInfo &pretty = registry.Register<TPrettyContainer>("TPrettyContainer", &border, nullptr);
  registry.Register<TCompositeControl>("TCompositeControl", &pretty, nullptr);
}

} // namespace bravel::controls
