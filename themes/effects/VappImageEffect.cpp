// The application object's background effect and its registration.
#include "themes/effects/VappImageEffect.h"

#include <algorithm>

#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::themes::effects {

// Renders a gradient band for the application's background and makes the effect known to the class
// registry. A registered factory builds the effect and gives it to its owner when that owner is a
// background effect holder. RenderBand then writes colour and size into the effect, renders, and
// hands out FPixels, which the next call overwrites.
TVappImageEffect::TVappImageEffect(component::TComponent *owner) : TControlImageEffect(owner) {
  OwnerName = [this] { return GetNamePath(); };
}

std::string TVappImageEffect::GetNamePath() const {
  return Owner() ? Owner()->Name() + "_Background" : std::string();
}

bool TVappImageEffect::TransformationFilter(const TGraphicTransformation &t) const {
  return rtl::SameText(t.Transform(), "GradientTransform");
}

void TVappImageEffect::AssignEffect(const foundation::TBackgroundEffect &source) {
  if (const auto *effect = dynamic_cast<const TImageEffect *>(&source))
    Assign(*effect);
}

const foundation::TEffectPixels &TVappImageEffect::RenderBand(int width, int height, int64_t color) {
  const std::string text = std::to_string(color == NoColor ? 0xFFFFFF : color);
  // Colours compare as decimal text, so 0xFFFFFF and NoColor both give 16777215, and an unchanged
  // colour is not written again.
  if (OwnProperties().RawValue("Color") != text)
    OwnProperties().SetValue("Color", text);
  SetClientRect({0, 0, width, std::min(height, MaxEffectSide)});
  TControlImageEffect::Changed();
  Render();
  const raster::TBitmap32 &bitmap = RenderBitmap();
  FPixels = foundation::TEffectPixels(bitmap.Width(), bitmap.Height(), bitmap.ScanLine(0));
  return FPixels;
}

void RegisterVappImageEffect() {
  using namespace component;
  TClassRegistry &registry = TClassRegistry::Instance();
  // A second call finds the name taken and returns, so registration can be repeated.
  if (registry.FindClass(foundation::BackgroundEffectClassName))
    return;
  registry.Register<TVappImageEffect>(
      foundation::BackgroundEffectClassName, registry.FindClass("TImageEffect"),
      [](TComponent *owner) -> TPersistent * {
        auto *effect = new TVappImageEffect(owner);
        if (auto *holder = dynamic_cast<foundation::TBackgroundEffectHolder *>(owner))
          holder->AdoptEffect(*effect);
        return effect;
      });
}

} // namespace bravel::themes::effects
