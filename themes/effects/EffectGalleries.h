// The image-effect galleries without a window: the presets of the gradient,
// glow, shadow, round-corners and reflection galleries (their groups, the
// parameters each preset writes) and the preset that matches a
// transformation. Pure functions; any thread.
#pragma once

#include "themes/GraphicTransforms.h"

#include <string>
#include <vector>

namespace bravel::themes::effects {

enum class TEffectGalleryKind { egGradient, egGlow, egShadow, egRoundCorners, egReflection };

// One preset: the parameters it writes into the gallery's transformation,
// by parameter index; Remove takes the transformation away instead.
struct TEffectPreset {
  std::string Caption;
  std::vector<int> Indexes;
  std::vector<TParamValue> Values;
  bool Remove = false;
};

struct TEffectPresetGroup {
  std::string Caption;
  bool Visible = true;
  std::vector<TEffectPreset> Items;
};

// What the groups depend on: a picture-like effect (images, rectangles),
// the effect options dialog running, and the first selected control's
// effect colour (brightness 0..255 of its HSB value; -1 without an effect).
struct TEffectGalleryContext {
  bool PictureMode = false;
  bool DialogMode = false;
  int ColorBrightness = -1;
  // The effect colour as a number (the single-colour gradients start there).
  int32_t EffectColor = 0xFFFFFF;
  // Whether the target effect supports outer shadows (group "Outer").
  bool OuterShadows = true;
};

// The registry name of the gallery's transform.
std::string GalleryTransformName(TEffectGalleryKind kind);

// The gallery's groups in order ("none" first), with the presets as applied
// by a click.
std::vector<TEffectPresetGroup> EffectGalleryGroups(TEffectGalleryKind kind, const TEffectGalleryContext &context);

// The preset that matches the transformation (nullptr: none), as group and
// item; false when the gallery's selection is cleared.
bool SelectCurrentPreset(TEffectGalleryKind kind, TGraphicTransformation *t, const TEffectGalleryContext &context,
                         const std::vector<TEffectPresetGroup> &groups, int &group, int &item);

} // namespace bravel::themes::effects
