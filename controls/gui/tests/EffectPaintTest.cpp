// A control's image effect painted into the design: zoomed with the rest
// of the design, rounded where its transformations round it, faint for a
// shadow copy being dragged.
#include "controls/gui/DesignPainter.h"
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "controls/Registration.h"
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

} // namespace
} // namespace bravel::controls::gui
