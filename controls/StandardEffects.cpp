// The image and text effects of the standard controls.
#include "controls/StandardEffects.h"

#include "controls/Button.h"
#include "controls/ListControls.h"
#include "controls/SimpleControls.h"
#include "controls/TextControls.h"
#include "platform/rtl/SysUtils.h"
#include "themes/GraphicTransforms.h"

namespace bravel::controls {

using PixelRect = themes::raster::TRect;
namespace fx = themes::effects;

namespace {

// Creates the image and text effects of the standard controls and keeps them in step with those
// controls. A control's CreateImageEffect makes its image effect; the NewTextEffect overrides here
// make the matching text effect and fill it through FollowControl before handing it over. Later
// FollowControl calls copy the control's properties again, so a change in the control shows only
// after the next one. This helper is the way back from a text effect: to the image effect that
// owns it, then to that effect's control, giving null when either is of another type.
// RegisterStandardEffectClasses makes the classes known by name.
template <class T> const T *OwnerOf(const fx::TTextEffect &text) {
  const auto *effect = dynamic_cast<const TBRControlImageEffect *>(text.Owner());
  return effect ? dynamic_cast<const T *>(effect->Control()) : nullptr;
}

bool IsTransform(const themes::TGraphicTransformation &t, const char *name) {
  // Stored names come with or without the class prefix.
  const std::string &given = t.Transform();
  // SameText ignores letter case, so both "antialiastexttransform" and "TAntialiasTextTransform"
  // match the name "AntialiasTextTransform".
  return rtl::SameText(given, name) || rtl::SameText(given, std::string("T") + name);
}

int EffectAlignment(TAlignment alignment) {
  // The two enumerations are matched name by name, so neither has to keep its values in the
  // other's order. A value outside the three cases ends up as left.
  switch (alignment) {
  case TAlignment::taLeftJustify:
    return fx::taLeftJustify;
  case TAlignment::taRightJustify:
    return fx::taRightJustify;
  case TAlignment::taCenter:
    return fx::taCenter;
  }
  return fx::taLeftJustify;
}

} // namespace

// ---- button

void TWebButtonTextEffect::FollowControl() {
  // Without a button behind the effect, the fields keep the values they already have.
  const TWebButton *button = OwnerOf<TWebButton>(*this);
  if (!button)
    return;
  TextAlignment = EffectAlignment(button->Alignment());
  VerticalAlign = fx::taVerticalCenter;
  // Only a carriage return counts; a caption broken by a bare line feed stays single-line. The
  // flag is worked out afresh on each call, so it also goes back to false when the return is
  // removed.
  Multiline = button->GetCaption().find('\r') != std::string::npos;
}

PixelRect TWebButtonTextEffect::GetTextRect(const PixelRect &rect) const {
  // The offsets are asked of the image effect, not of the button, so the owner itself is cast here
  // instead of going through OwnerOf.
  const auto *effect = dynamic_cast<const TWebButtonImageEffect *>(Owner());
  if (!effect)
    return rect;
  // A rectangle of 0, 0, 100, 30 with a left offset of 20 and no others becomes 20, 0, 100, 30.
  // Right and bottom are edges, not sizes, so their offsets are subtracted.
  return PixelRect{rect.Left + effect->OffsetLeft(), rect.Top + effect->OffsetTop(), rect.Right - effect->OffsetRight(),
                   rect.Bottom - effect->OffsetBottom()};
}

namespace {
TIconOffsets OffsetsOf(const TBRControlImageEffect &effect) {
  const auto *button = dynamic_cast<const TWebButton *>(effect.Control());
  // The offsets are read from the button at each request and not stored in the effect, so they
  // need no FollowControl to be current.
  return button ? button->IconOffsets() : TIconOffsets{};
}
} // namespace

int TWebButtonImageEffect::OffsetLeft() const { return OffsetsOf(*this).Left; }
int TWebButtonImageEffect::OffsetTop() const { return OffsetsOf(*this).Top; }
int TWebButtonImageEffect::OffsetRight() const { return OffsetsOf(*this).Right; }
int TWebButtonImageEffect::OffsetBottom() const { return OffsetsOf(*this).Bottom; }

std::unique_ptr<fx::TTextEffect> TWebButtonImageEffect::NewTextEffect() {
  auto text = std::make_unique<TWebButtonTextEffect>(this);
  // Filled before it is returned, so that the first reader already sees the button's alignment and
  // line mode and not the defaults.
  text->FollowControl();
  return text;
}

// ---- edit

void TWebEditTextEffect::FollowControl() {
  const TWebEdit *edit = OwnerOf<TWebEdit>(*this);
  if (!edit)
    return;
  WordWrap = edit->WordWrap();
  Multiline = edit->MultiLine();
}

bool TWebEditImageEffect::TransformationFilter(const themes::TGraphicTransformation &t) const {
  // The edit can only narrow the base class's choice: a transformation the base refuses stays
  // refused.
  return TWebControlImageEffect::TransformationFilter(t) && !IsTransform(t, "AntialiasTextTransform");
}

std::unique_ptr<fx::TTextEffect> TWebEditImageEffect::NewTextEffect() {
  auto text = std::make_unique<TWebEditTextEffect>(this);
  text->FollowControl();
  return text;
}

// ---- label

void TWebLabelTextEffect::FollowControl() {
  const TWebLabel *label = OwnerOf<TWebLabel>(*this);
  if (!label)
    return;
  WordWrap = label->WordWrap();
  // There is no default case: a value outside the four leaves TextAlignment as it was, unlike
  // EffectAlignment, which falls back to left.
  switch (label->Alignment()) {
  case TTextAlignment::taLeftJustify:
  case TTextAlignment::taJustify:
    TextAlignment = fx::taLeftJustify;
    break;
  case TTextAlignment::taRightJustify:
    TextAlignment = fx::taRightJustify;
    break;
  case TTextAlignment::taCenter:
    TextAlignment = fx::taCenter;
    break;
  }
  LetterSpacing = label->LetterSpacing();
  Multiline = label->GetCaption().find("#13") != std::string::npos;
}

PixelRect TWebLabelImageEffect::GetClientMargins() const {
  if (dynamic_cast<const TWebLabel *>(Control()))
    return PixelRect{1, 1, 1, 1};
  return TWebControlImageEffect::GetClientMargins();
}

bool TWebLabelImageEffect::TransformationFilter(const themes::TGraphicTransformation &t) const {
  // This list replaces the base class's filter instead of narrowing it, so a change to the base
  // rule does not reach labels.
  return IsTransform(t, "AntialiasTextTransform") || IsTransform(t, "ReflectionTransform");
}

std::unique_ptr<fx::TTextEffect> TWebLabelImageEffect::NewTextEffect() {
  auto text = std::make_unique<TWebLabelTextEffect>(this);
  text->FollowControl();
  return text;
}

// ---- image

void TWebImageEffect::FollowControl() {
  // The base runs first so that the image's own settings, written below, are the ones that remain.
  TWebControlImageEffect::FollowControl();
  const auto *image = dynamic_cast<const TWebImage *>(Control());
  if (!image)
    return;
  SetStretch(image->Stretch());
  // The mode crosses over as a plain number, so reordering the control's enumeration would change
  // what the effect receives.
  SetStretchMode(int(image->StretchMode()));
  SetBundled(image->IsBundled());
}

// ---- rectangle

bool TWebRectangleImageEffect::IsResizeable() const {
  // One justified axis is enough. For a rectangle the placement alone decides; the base class's
  // answer counts only for other controls.
  if (const auto *rectangle = dynamic_cast<const TWebRectangle *>(Control()))
    return rectangle->HorizontalPlacement() == THorizontalPlacement::hpJustify ||
           rectangle->VerticalPlacement() == TVerticalPlacement::vpJustify;
  return TWebControlImageEffect::IsResizeable();
}

PixelRect TWebRectangleImageEffect::GetClientMargins() const {
  // A rectangle justified on neither axis gets all-zero margins, which also makes
  // UsesClientMargins false.
  return IsResizeable() ? GetEffectMargins() : PixelRect{};
}

bool TWebRectangleImageEffect::UsesClientMargins() const {
  const PixelRect m = GetClientMargins();
  return m.Left > 0 || m.Top > 0 || m.Right > 0 || m.Bottom > 0;
}

void TWebRectangleImageEffect::FollowControl() {
  TWebControlImageEffect::FollowControl();
  if (dynamic_cast<const TWebRectangle *>(Control()))
    SetResizeable(IsResizeable());
}

// ---- progress bar

TProgressBarProgressImageEffect::TProgressBarProgressImageEffect(component::TComponent *owner)
    : TBRCustomContainerImageEffect(owner) {
  // Set at construction so that it already holds before the first FollowControl.
  SetResizeable(true);
}

void TProgressBarProgressImageEffect::FollowControl() {
  TBRCustomContainerImageEffect::FollowControl();
  // Set again after the base call, so the bar stays resizeable whatever that call did to the flag.
  SetResizeable(true);
}

// ---- the controls' factories

TBRControlImageEffect *TWebButton::CreateImageEffect() { return new TWebButtonImageEffect(this); }
TBRControlImageEffect *TWebEdit::CreateImageEffect() { return new TWebEditImageEffect(this); }
TBRControlImageEffect *TWebLabel::CreateImageEffect() { return new TWebLabelImageEffect(this); }
TBRControlImageEffect *TWebImage::CreateImageEffect() { return new TWebImageEffect(this); }
TBRControlImageEffect *TWebRectangle::CreateImageEffect() { return new TWebRectangleImageEffect(this); }
TBRControlImageEffect *TWebListBox::CreateImageEffect() { return new TWebListBoxImageEffect(this); }
TBRControlImageEffect *ProgressBarProgress::CreateImageEffect() { return new TProgressBarProgressImageEffect(this); }

void RegisterStandardEffectClasses() {
  // Goes first because the entries below refer to their parent classes by name.
  RegisterWebControlClasses();
  RegisterEffectClass<TWebButtonImageEffect>("TWebButtonImageEffect", "TWebControlImageEffect");
  RegisterEffectClass<TWebEditImageEffect>("TWebEditImageEffect", "TWebControlImageEffect");
  RegisterEffectClass<TWebLabelImageEffect>("TWebLabelImageEffect", "TWebControlImageEffect");
  RegisterEffectClass<TWebImageEffect>("TWebImageEffect", "TWebControlImageEffect");
  RegisterEffectClass<TWebRectangleImageEffect>("TWebRectangleImageEffect", "TWebControlImageEffect");
  RegisterEffectClass<TWebListBoxImageEffect>("TWebListBoxImageEffect", "TWebControlImageEffect");
  // The parent name follows the C++ base class, which differs from the others here; keep the two
  // in step when changing either.
  RegisterEffectClass<TProgressBarProgressImageEffect>("TProgressBarProgressImageEffect",
                                                       "TBRCustomContainerImageEffect");
}

} // namespace bravel::controls
