// The text part of a web control's effect: the control's caption and font
// while the control is there and not loading, the stored values otherwise.
#include "controls/WebControl.h"
#include "controls/WebControlTextEffect.h"
#include "controls/tests/ControlTestSupport.h"

#include "themes/effects/Transforms.h"
#include "themes/raster/Bitmap32.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

using themes::effects::TEffectFont;
using themes::effects::TTextEffect;

// Image effect whose text part is a TWebControlTextEffect. The text part gets the effect as its
// owner and reaches the control through it.
class TCaptionEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
  std::unique_ptr<TTextEffect> NewTextEffect() override { return std::make_unique<TWebControlTextEffect>(this); }
};

// A web control whose caption is part of its look.
class TCaptionControl : public TWebControl {
public:
  using TWebControl::TWebControl;
  bool AllowImageEffects() const override { return true; }
  // Called when the control first needs an effect; together with AllowImageEffects this leads
  // every test below to TCaptionEffect.
  TBRControlImageEffect *CreateImageEffect() override { return new TCaptionEffect(this); }
};

// A control with a caption and font, and a text effect whose stored values all differ from them
// except the charset, so a result shows which source it came from.
struct TCaptionDesign : test::TDesign {
  TCaptionDesign() {
    RegisterWebControlClasses();
    themes::effects::RegisterStandardTransforms();
    Control = new TCaptionControl(Root.get());
    Control->SetName("Caption1");
    Control->SetParentControl(Root.get());
    Control->SetCaption("Hello");
    Control->Font()->SetName("Verdana");
    Control->Font()->SetSize(12);
    Control->Font()->SetStyle(1);
    Control->Font()->SetColor(0x0000FF);
    // The cast holds because this control creates a TCaptionEffect, whose NewTextEffect makes
    // exactly this type.
    Text = static_cast<TWebControlTextEffect *>(&Control->GetImageEffect()->CreateTextEffect());
    Text->Text = "Stored";
    Text->Font.Name = "Courier New";
    Text->Font.Charset = 0;
  }
  TCaptionControl *Control;
  TWebControlTextEffect *Text;
};

TEST(TWebControlTextEffect, ShowsItsControlsCaptionAndFont) {
  TCaptionDesign d;
  EXPECT_EQ(d.Text->SourceControl(), d.Control);
  EXPECT_EQ(d.Text->GetText(), "Hello");
  const TEffectFont font = d.Text->GetFont();
  EXPECT_EQ(font.Name, "Verdana");
  EXPECT_EQ(font.Size, 12);
  EXPECT_EQ(font.Style, 1);
  EXPECT_EQ(font.Color, 0x0000FF);
  EXPECT_EQ(font.Charset, 0); // the control's font has none: the stored one
  // The signature must be built from the values shown, not the stored ones, or a changed caption
  // would leave it as it was.
  EXPECT_NE(d.Text->GetSignature().find("FontName:Verdana;"), std::string::npos);
  EXPECT_NE(d.Text->GetSignature().find("Text:Hello;"), std::string::npos);

  d.Control->SetCaption("Changed");
  EXPECT_EQ(d.Text->GetText(), "Changed");
  // Reading the caption does not overwrite the stored text, which is needed again when the control
  // is not available.
  EXPECT_EQ(d.Text->Text, "Stored");
  d.Control->SetCaption("");
  // An empty caption counts as no text; the stored text does not step in for it while the control
  // is there.
  EXPECT_FALSE(d.Control->ImageEffect()->HasText());
}

TEST(TWebControlTextEffect, StoredValuesWhileLoadingOrWithoutAControl) {
  TCaptionDesign d;
  d.Control->SetLoading(true);
  EXPECT_EQ(d.Text->SourceControl(), nullptr);
  EXPECT_EQ(d.Text->GetText(), "Stored");
  EXPECT_EQ(d.Text->GetFont().Name, "Courier New");
  d.Control->SetLoading(false);
  EXPECT_EQ(d.Text->GetText(), "Hello");

  // Two ways of having no control: an effect made without one, and below it a text effect without
  // any effect.
  TCaptionEffect freeStanding(nullptr);
  TTextEffect &text = freeStanding.CreateTextEffect();
  text.Text = "Own";
  EXPECT_EQ(text.GetText(), "Own");
  EXPECT_EQ(text.GetFont(), text.Font);
  TWebControlTextEffect ownerless;
  ownerless.Text = "Alone";
  EXPECT_EQ(ownerless.GetText(), "Alone");
}

TEST(TWebControlTextEffect, TheEffectDrawsTheCaptionInTheControlsFontColour) {
  TCaptionDesign d;
  d.Control->SetTransparent(true); // only the text has ink
  d.Control->GetDefaultStyleItem()->GetTransformations()->FindTransformation("AntialiasTextTransform", true);
  d.Control->UpdateImageEffect(true);
  ASSERT_TRUE(d.Control->HasImageEffect());
  TBRControlImageEffect &effect = *d.Control->ImageEffect();
  ASSERT_TRUE(effect.UseEffectText());
  // Renders afresh and counts the pixels that are not fully transparent. The refresh comes first
  // so that a caption changed since the last call is drawn.
  auto inkOf = [&effect] {
    effect.Refresh();
    effect.EnsureRendered();
    const themes::raster::TBitmap32 &b = effect.RenderBitmap();
    int ink = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (themes::raster::AlphaOf(b.Pixel(x, y)) > 0) {
          ++ink;
          // The font colour 0x0000FF has red in its low byte, so every inked pixel must be full
          // red, including the partly transparent ones at the edges.
          EXPECT_EQ(themes::raster::RedOf(b.Pixel(x, y)), 255);
        }
    return ink;
  };
  EXPECT_GT(inkOf(), 20);
  d.Control->SetCaption("");
  // With the caption gone nothing is drawn, which also shows that the ink counted before came from
  // the text.
  EXPECT_EQ(inkOf(), 0);
}

} // namespace
} // namespace bravel::controls
