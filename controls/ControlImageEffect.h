// The image effect of a design-time control: it keeps no transformations
// of its own but shows those of the control's current style item, reads
// the themed values of that item, and paints faint while its control is a
// shadow copy being dragged.
#pragma once

#include "themes/effects/ImageEffect.h"

namespace bravel::controls {

class TBRControl;
class TBRControlStyle;

class TBRControlImageEffect : public themes::effects::TControlImageEffect {
public:
  // owner: the control (any other owner makes a free-standing effect that
  // keeps and stores its own values).
  explicit TBRControlImageEffect(component::TComponent *owner);
  ~TBRControlImageEffect() override;

  TBRControl *Control() const { return FControl; }
  // The current style item's values; the effect's own without a control or
  // before the control has any item.
  themes::TThemedProperties &GetThemedProperties() const override;
  // The state whose look the effect shows: the control's current state.
  std::string StateName() const;

  // Drawn as the faint image of a control being dragged.
  bool Ghost() const { return FGhost; }
  void SetGhost(bool ghost) { FGhost = ghost; }
  // Paints onto a straight-alpha target; a ghost at GhostAlpha / 255 of its
  // coverage.
  void PaintGhosted(themes::raster::TBitmap32 &target);
  static constexpr int GhostAlpha = 96;

  // Rebuilds the shown transformations from the theme's style and the
  // current item, and renders anew on the next paint.
  void Refresh();
  // Brings the values a control decides into the effect (and its text
  // part) before the effect is painted.
  virtual void FollowControl();
  // Called by the control's destruction: the effect then unlinks nothing.
  void OwnerDestroying() { FControl = nullptr; }

private:
  void MergeItemTransformations();
  // The theme style's own transformations for the shown state, when the
  // state's item keeps the normal state's style (a states reference, which
  // names the control's own item and so lends no theme effect); nullptr
  // when the style has no item of that state.
  const themes::TGraphicTransformations *ThemeStateTransformations(const TBRControlStyle &item) const;
  TBRControl *FControl;
  bool FGhost = false;
};

// Registers TBRControlImageEffect for streams: a stored effect read into a
// control replaces the control's effect. Part of the control classes'
// registration.
void RegisterControlImageEffectClass();

} // namespace bravel::controls
