// A control's image effect painted into the design: zoomed with the rest
// of the design, rounded where its transformations round it, faint for a
// shadow copy being dragged.
#include "controls/gui/DesignPainter.h"
#include "controls/Button.h"
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "controls/Registration.h"
#include "platform/component/ClassRegistry.h"
#include "themes/Themes.h"
#include "themes/effects/Transforms.h"
#include "platform/windowing/tests/OffscreenApplication.h"

#include <gtest/gtest.h>

namespace bravel::controls::gui {
namespace {

using windowing::RGBColor;

class TEffectBox : public TBRContainer {
public:
  using TBRContainer::TBRContainer;
  bool AllowImageEffects() const override { return true; }
};

TEST(EffectPaint, TheEffectPaintsTheControlAtEveryZoom) {
  RegisterControlClasses();
  themes::effects::RegisterStandardTransforms();
  TBRWinContainer root;
  root.SetBounds(300, 200);
  auto *box = new TEffectBox(&root);
  box->SetName("Box");
  box->SetParentControl(&root);
  box->SetBounds(100, 50, 100, 40);
  box->GetDefaultThemedProperties().SetValue("Color", "255"); // red
  box->GetDefaultStyleItem()->GetTransformations()->FindTransformation("RoundCornersTransform", true);
  ASSERT_TRUE(box->HasImageEffect());
  TPaintOptions options;
  options.ShowBoundingRect = false;
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    root.SetZoomFactor(zoom);
    const windowing::TBitmap image = RenderDesign(root, options);
    EXPECT_EQ(image.Pixel(int(150 * zoom), int(70 * zoom)), RGBColor(255, 0, 0));
    EXPECT_EQ(image.Pixel(int(100 * zoom) + 2, int(70 * zoom)), RGBColor(255, 0, 0));
    // The rounded corner leaves the page's white.
    EXPECT_EQ(image.Pixel(int(100 * zoom), int(50 * zoom)), RGBColor(255, 255, 255));
    EXPECT_EQ(image.Pixel(int(90 * zoom), int(70 * zoom)), RGBColor(255, 255, 255));
  }
  root.SetZoomFactor(1);
  box->SetIsShadowCopy(true);
  const windowing::TColor ghost = RenderDesign(root, options).Pixel(150, 70);
  EXPECT_EQ(windowing::RedOf(ghost), 255);
  EXPECT_EQ(windowing::GreenOf(ghost), 255 - TBRControlImageEffect::GhostAlpha);
}

// A button of the shipped theme's "Default" style shows the style's
// vertical gradient (its upper rows lighter than its lower ones) inside
// the style's border.
TEST(EffectPaint, AButtonOfTheShippedDefaultStyleShowsItsGradient) {
  RegisterControlClasses();
  RegisterButtonClasses();
  themes::effects::RegisterStandardTransforms();
  auto theme = std::make_unique<themes::TDesignTheme>(std::string(BRAVEL_SOURCE_DIR) +
                                                          "/themes/System/Themes/Default.BRTheme",
                                                      true);
  theme->SetHidden(true);
  themes::TDesignTheme *shipped = theme.get();
  themes::ThemeManager().AddTheme(std::move(theme));
  themes::ThemeManager().SetProjectTheme(shipped);
  {
    TBRWinContainer root;
    root.SetBounds(300, 200);
    const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass("Button");
    ASSERT_NE(cls, nullptr);
    auto *button = dynamic_cast<TBRControl *>(cls->Create(&root));
    ASSERT_NE(button, nullptr);
    button->SetName("Go");
    button->SetParentControl(&root);
    button->SetBounds(100, 50, 120, 30);
    button->ApplyStyleByName("Button.Default");
    ASSERT_TRUE(button->HasImageEffect());
    TPaintOptions options;
    options.ShowBoundingRect = false;
    const windowing::TBitmap image = RenderDesign(root, options);
    const windowing::TColor top = image.Pixel(130, 53), bottom = image.Pixel(130, 76);
    EXPECT_GT(windowing::GreenOf(top), windowing::GreenOf(bottom));
    EXPECT_GT(windowing::BlueOf(top), windowing::BlueOf(bottom));
    // The border the control paints under the effect stays in view.
    EXPECT_EQ(image.Pixel(100, 65), RGBColor(70, 110, 160));
  }
  themes::ThemeManager().SetProjectTheme(nullptr);
  themes::ThemeManager().RemoveHiddenThemes();
}

} // namespace
} // namespace bravel::controls::gui
