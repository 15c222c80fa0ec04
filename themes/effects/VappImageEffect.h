// The application object's background effect: a gradient over the
// application background's colour, drawn as the pages' band. Only gradients
// are kept and painted.
#pragma once

#include <string>

#include "foundation/BackgroundEffect.h"
#include "themes/effects/ImageEffect.h"

namespace bravel::themes::effects {

class TVappImageEffect : public TControlImageEffect, public foundation::TBackgroundEffect {
public:
  explicit TVappImageEffect(component::TComponent *owner);
  bool TransformationFilter(const TGraphicTransformation &t) const override;

  component::TComponent &EffectComponent() override { return *this; }
  bool IsEmpty() const override { return TControlImageEffect::IsEmpty(); }
  void Changed() override { TControlImageEffect::Changed(); }
  void AssignEffect(const foundation::TBackgroundEffect &source) override;
  std::string GetNamePath() const override;
  // The colour NoColor draws over white.
  const foundation::TEffectPixels &RenderBand(int width, int height, int64_t color) override;
  const std::string &ExportPng() override { return TControlImageEffect::ExportPng(); }

private:
  foundation::TEffectPixels FPixels;
};

// Registers the class under foundation::BackgroundEffectClassName: one
// made for a background effect holder (or read as its child) becomes the
// holder's effect. RegisterImageEffectClasses runs it.
void RegisterVappImageEffect();

} // namespace bravel::themes::effects
