// The text part of a web control's image effect.
#include "controls/WebControlTextEffect.h"

#include "controls/Control.h"
#include "controls/ControlImageEffect.h"

namespace bravel::controls {

using themes::effects::TEffectFont;

TBRControl *TWebControlTextEffect::SourceControl() const {
  // The cast gives nullptr for a missing owner as well as for one of another type, so both end in
  // the stored values.
  const auto *effect = dynamic_cast<const TBRControlImageEffect *>(Owner());
  TBRControl *control = effect ? effect->Control() : nullptr;
  if (!control || control->Loading())
    return nullptr;
  return control;
}

std::string TWebControlTextEffect::GetText() const {
  const TBRControl *control = SourceControl();
  return control ? control->GetCaption() : TTextEffect::GetText();
}

TEffectFont TWebControlTextEffect::GetFont() const {
  const TBRControl *control = SourceControl();
  // The stored font is passed as the base, so whatever the control's font does not supply still
  // comes from the effect.
  return control ? EffectFontOf(*control, TTextEffect::GetFont()) : TTextEffect::GetFont();
}

// base is a by-value copy: overwriting its fields leaves the caller's font alone, and a control
// without a font returns it unchanged.
TEffectFont EffectFontOf(const TBRControl &control, TEffectFont base) {
  const TBRFont *font = control.GetFont();
  if (!font)
    return base;
  base.Name = font->Name();
  base.Size = font->Size();
  base.PixelsPerInch = font->Data().PixelsPerInch;
  base.Style = font->Style();
  base.Color = font->Color();
  return base;
}

} // namespace bravel::controls
