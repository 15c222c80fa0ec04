// The image effect of a design-time control.
#include "controls/ControlImageEffect.h"

#include "controls/Control.h"
#include "controls/ControlStyle.h"
#include "controls/WebControlTextEffect.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemeReferences.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"
#include "themes/raster/Bitmap32.h"

#include <algorithm>

namespace bravel::controls {

using themes::raster::TBitmap32;
using themes::raster::TColor32;

// Shows the look of a control's current style item as an image effect. A change first rebuilds the
// effective transformations from the theme style and the item, then tells the control through
// EffectsChanged(). Themed values are read from the control's list unless the effect is bound to a
// style item. The link to the control can be cut from either side, so the callbacks test FControl
// each time they run. Without a control the constructor installs no callbacks, and the base class
// behaviour remains.
TBRControlImageEffect::TBRControlImageEffect(component::TComponent *owner)
    : TControlImageEffect(owner), FControl(dynamic_cast<TBRControl *>(owner)) {
  if (!FControl)
    return;
  OwnerName = [this] { return FControl ? FControl->Name() : std::string(); };
  OwnerClientRect = [this] { return FControl ? themes::raster::TRect{0, 0, FControl->Width(), FControl->Height()}
                                                : themes::raster::TRect{}; };
  OnChange = [this] {
    MergeItemTransformations();
    if (FControl && !FControl->FDestroying)
      FControl->EffectsChanged();
  };
}

TBRControlImageEffect::~TBRControlImageEffect() {
  // Cleared first, so that nothing in the base class's destruction can call back into this
  // half-destroyed object.
  OnChange = nullptr;
  // The control may already hold a replacement effect, whose pointer must stay.
  if (FControl && FControl->FImageEffect == this)
    FControl->FImageEffect = nullptr;
}

themes::TThemedProperties &TBRControlImageEffect::GetThemedProperties() const {
  if (FControl && !BoundStyleItem())
    if (const TWebControlThemedProperties *properties = FControl->FindThemedProperties())
      return const_cast<TWebControlThemedProperties &>(*properties);
  return TControlImageEffect::GetThemedProperties();
}

std::string TBRControlImageEffect::StateName() const { return FControl ? FControl->GetCurrentState() : std::string(); }

const themes::TGraphicTransformations *
TBRControlImageEffect::ThemeStateTransformations(const TBRControlStyle &item) const {
  const std::string state = FControl->GetCurrentState();
  // The normal state has an empty name and adds nothing here. The item must belong to the shown
  // state itself; when MergeItemTransformations fell back to the default item, the states differ
  // and no theme transformations are added.
  if (state.empty() || item.RuntimeState() != state || !themes::IsStatesReference(item.Properties().RawValue("Style")))
    return nullptr;
  themes::TDesignTheme *theme = themes::ThemeManager().GetCurrentTheme();
  std::string reference = item.Properties().GetValue("Style");
  if (!theme || reference.empty())
    return nullptr;
  const themes::TControlStyleItem *style = theme->Styles().FindStyleByReference(reference, state, true);
  return style ? style->GetTransformations() : nullptr;
}

void TBRControlImageEffect::MergeItemTransformations() {
  if (!FControl || BoundStyleItem())
    return;
  const TBRControlStyle *item = FControl->FindStyleItem(FControl->GetCurrentState());
  // A state without its own item is shown with the default item.
  if (!item)
    item = FControl->FindStyleItem({});
  if (!item)
    return;
  themes::TGraphicTransformations &effective = EffectiveTransformations();
  // Closed on every exit, also when a transformation fails to copy.
  struct TTransformationsUpdate {
    themes::TGraphicTransformations &List;
    explicit TTransformationsUpdate(themes::TGraphicTransformations &list) : List(list) { List.BeginUpdate(); }
    ~TTransformationsUpdate() { List.EndUpdate(); }
  } update(effective);
  const auto merge = [&](const themes::TGraphicTransformations &list) {
    for (int i = 0; i < list.Count(); ++i) {
      const themes::TGraphicTransformation &t = *list.Item(i);
      const themes::effects::TGraphicTransform *kind =
          themes::effects::TransformationManager().FindTransformClass(t.Transform());
      // In draft mode a transformation is left out unless its class is known and allows drafts.
      if (DraftMode() && !(kind && kind->AllowDraftMode()))
        continue;
      // Looked up by transform name, so a later list overwrites the settings of an earlier one.
      effective.FindTransformation(t.Transform(), true)->Assign(t);
    }
  };
  // The order sets the precedence: the theme's transformations first, the item's own over them,
  // and the removals last so that they also take out what the theme brought in.
  if (const themes::TGraphicTransformations *state = ThemeStateTransformations(*item))
    merge(*state);
  if (const themes::TGraphicTransformations *own = item->GetTransformations())
    merge(*own);
  if (const rtl::TStringList *removed = item->GetRemovedTransforms())
    for (int i = effective.Count() - 1; i >= 0; --i)
      for (int j = 0; j < removed->Count(); ++j)
        if (rtl::SameText(effective.Item(i)->Transform(), removed->Strings(j))) {
          effective.Delete(i);
          break;
        }
  themes::effects::SortByOrder(effective);
}

void TBRControlImageEffect::Refresh() { Changed(); }

void TBRControlImageEffect::FollowControl() {
  if (auto *text = dynamic_cast<TWebControlTextEffect *>(GetTextEffect()))
    text->FollowControl();
}

void TBRControlImageEffect::PaintGhosted(TBitmap32 &target) {
  if (!FGhost) {
    Paint(target);
    return;
  }
  // The effect is composed at full strength on a clear layer and faded once as a whole; fading
  // each part would let overlapping parts show through one another.
  TBitmap32 layer(target.Width(), target.Height());
  layer.Clear(0);
  Paint(layer);
  // The faint copy goes over the target with the ghost's share of alpha.
  const TColor32 *from = layer.Bits();
  TColor32 *to = target.Bits();
  const size_t count = size_t(target.Width()) * size_t(target.Height());
  for (size_t i = 0; i < count; ++i) {
    // An opaque pixel comes out at 96. A source alpha of 2 gives 192 / 255 = 0 and leaves the
    // target pixel untouched.
    const int alpha = themes::raster::AlphaOf(from[i]) * GhostAlpha / 255;
    if (alpha == 0)
      continue;
    const int back = themes::raster::AlphaOf(to[i]);
    const int outAlpha = alpha + back * (255 - alpha) / 255;
    auto channel = [&](int shift) {
      const int f = int(from[i] >> shift & 255);
      const int b = int(to[i] >> shift & 255);
      // Straight-alpha blending, divided by the resulting alpha. With an opaque source of 200 over
      // an opaque 100: (200 * 96 + 100 * 159) / 255 = 137.
      return (f * alpha + b * back * (255 - alpha) / 255) / std::max(outAlpha, 1);
    };
    to[i] = TColor32(outAlpha) << 24 | TColor32(channel(16)) << 16 | TColor32(channel(8)) << 8 |
            TColor32(channel(0));
  }
}

void RegisterControlImageEffectClass() {
  // The base classes go first, because the registration below looks up "TImageEffect" as its
  // parent class.
  themes::effects::RegisterImageEffectClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // Makes repeated calls harmless.
  if (registry.FindClass("TBRControlImageEffect"))
    return;
  // A stored effect read into a control replaces the control's effect.
  registry.Register<TBRControlImageEffect>(
      "TBRControlImageEffect", registry.FindClass("TImageEffect"),
      [](component::TComponent *owner) -> component::TPersistent * {
        if (auto *control = dynamic_cast<TBRControl *>(owner))
          return control->CreateComponentForReading();
        return new TBRControlImageEffect(owner);
      });
}

} // namespace bravel::controls
