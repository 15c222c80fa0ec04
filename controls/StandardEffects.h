// The image and text effects of the standard controls: where a button's
// caption goes beside its icon, which transformations an edit or a label
// takes, how an image shows its picture and when a rectangle is resized
// by nine slices. The text parts keep the values the renderer reads
// (alignment, wrapping, spacing) in step with their control; the control
// asks for that before each paint (FollowControl).
#pragma once

#include "controls/WebControl.h"
#include "controls/WebControlTextEffect.h"

namespace bravel::controls {

// ---- button

// The caption follows the button's alignment, is centred vertically, runs
// over several lines when it holds a carriage return, and keeps out of the
// room the icon takes.
class TWebButtonTextEffect : public TWebControlTextEffect {
public:
  using TWebControlTextEffect::TWebControlTextEffect;
  void FollowControl() override;
  // The given rectangle less the four icon offsets (pixels).
  themes::raster::TRect GetTextRect(const themes::raster::TRect &rect) const override;
};

class TWebButtonImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
  // The room the icon takes from the caption area on each side (pixels):
  // 0 without a picture name or for a centred side.
  int OffsetLeft() const;
  int OffsetTop() const;
  int OffsetRight() const;
  int OffsetBottom() const;
  std::unique_ptr<themes::effects::TTextEffect> NewTextEffect() override;
};

// ---- edit

// Wrapping and lines are the edit's (wrapping only while multi-line).
class TWebEditTextEffect : public TWebControlTextEffect {
public:
  using TWebControlTextEffect::TWebControlTextEffect;
  void FollowControl() override;
};

// Takes every transformation but the antialiased text: an edit draws its
// text itself.
class TWebEditImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
  bool TransformationFilter(const themes::TGraphicTransformation &t) const override;
  std::unique_ptr<themes::effects::TTextEffect> NewTextEffect() override;
};

// ---- label

// Wrapping, alignment (justified text as left) and letter spacing are the
// label's; several lines when the text holds "#13".
class TWebLabelTextEffect : public TWebControlTextEffect {
public:
  using TWebControlTextEffect::TWebControlTextEffect;
  void FollowControl() override;
};

// One pixel of margin on every side of a label's text; only the
// antialiased-text and reflection transformations are taken.
class TWebLabelImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
  themes::raster::TRect GetClientMargins() const override;
  bool TransformationFilter(const themes::TGraphicTransformation &t) const override;
  std::unique_ptr<themes::effects::TTextEffect> NewTextEffect() override;
};

// ---- image

// Shows the image's picture: stretch and its mode are the image's, it is
// bundled only when the image is and has no data field (a picture file
// never repeats).
class TWebImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
  void FollowControl() override;
  bool DrawsOwnShape() const override { return true; }
};

// ---- rectangle

// Resized by nine slices while the rectangle is justified along either
// axis; then, and only then, it keeps its effect's margins for the content.
class TWebRectangleImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
  bool IsResizeable() const;
  themes::raster::TRect GetClientMargins() const override;
  // Whether any client margin is above 0.
  bool UsesClientMargins() const;
  void FollowControl() override;
  bool DrawsOwnShape() const override { return true; }
};

// ---- list box (the web control's effect under its own name)

class TWebListBoxImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
};

// ---- progress bar

// The bar part's effect: always resized by nine slices, its content kept
// inside the effect's own margins; its picture goes into the image bundle
// exactly when it does not repeat.
class TProgressBarProgressImageEffect : public TBRCustomContainerImageEffect {
public:
  explicit TProgressBarProgressImageEffect(component::TComponent *owner);
  themes::raster::TRect GetClientMargins() const override { return GetEffectMargins(); }
  bool BundlesImage() const { return BackgroundRepeat().empty(); }
  void FollowControl() override;
};

// Registers the classes above for streams. Part of the controls'
// registration; repeating it does nothing.
void RegisterStandardEffectClasses();

} // namespace bravel::controls
