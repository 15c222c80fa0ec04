// The text part of a web control's image effect: it draws its control's
// caption in its control's font.
#pragma once

#include "themes/effects/TextEffect.h"

namespace bravel::controls {

class TBRControl;

// Text and font come from the control the effect belongs to (its
// GetCaption and GetFont); while that control is loading, and for an
// effect without a control, the stored values of the text part are used.
// Owned by its image effect; main thread only.
class TWebControlTextEffect : public themes::effects::TTextEffect {
public:
  using TTextEffect::TTextEffect;
  std::string GetText() const override;
  themes::effects::TEffectFont GetFont() const override;
  // The control whose caption and font are shown; nullptr when none does.
  TBRControl *SourceControl() const;
  // Takes the values the renderer reads (alignment, wrapping ...) from the
  // control where a control decides them; nothing here.
  virtual void FollowControl() {}
};

// The effect font of a control's font: its name, size, pixels per inch,
// styles and colour; charset and pitch stay those of the base font.
themes::effects::TEffectFont EffectFontOf(const TBRControl &control, themes::effects::TEffectFont base);

} // namespace bravel::controls
