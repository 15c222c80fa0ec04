// Composite controls whose outline follows their dropped popup part
// (drop-downs, menus, popup containers), and the image effect that paints
// the joined shape.
#pragma once

#include "controls/ControlImageEffect.h"
#include "controls/PolygonPath.h"
#include "controls/WebControl.h"

#include <string>

namespace bravel::controls {

// A composite control with a popup part: while the part is dropped, its
// image effect outlines both as one shape. Main thread only.
class TCompositeShapeControl : public TCompositeControl {
public:
  using TCompositeControl::TCompositeControl;
  bool AllowImageEffects() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  // controlRect: the control's pixel bounds; dropRect: the popup part's
  // pixel bounds inside the control, all zero without one. Unless
  // relative, dropRect moves by controlRect's top-left and, withBorder and
  // a border style, grows by the border width on every side, moved back on
  // the sides without border.
  void GetShapeRects(TRect &controlRect, TRect &dropRect, bool relative, bool withBorder) const;
  // Whether the drop rectangle counts the control's border; the drop-down
  // base says yes.
  virtual bool DropRectIncludesBorder() const { return false; }

protected:
  // The outline is rebuilt whenever the parts move.
  void ArrangeParts() override { UpdateImageEffect(true); }
};

// The image effect of a TCompositeShapeControl, or a free-standing one
// that keeps its drop values. Owned by its control.
class TCompositeShapeImageEffect : public TPrettyContainerImageEffect {
public:
  using TRect = themes::effects::TRect;
  explicit TCompositeShapeImageEffect(component::TComponent *owner);

  TDropOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TDropOrientation value) { FOrientation = value; }
  // Read: whether the joined shape is shown now (the owner's popup is
  // dropped, or a preview shows the "Dropped" state, or the painted state
  // is "Dropped"). Writing sets only the flag that keeps the drop values
  // still while a state style is applied.
  bool Shaped() const { return GetShaped(); }
  void SetShaped(bool value) { FShapedFlag = value; }
  bool ShapedFlag() const { return FShapedFlag; }
  TRoundCorners DropCorners() const { return FDropCorners; }
  void SetDropCorners(TRoundCorners value) { FDropCorners = value & AllRoundCorners; }
  // Index 0 left, 1 top, 2 right, 3 bottom: the side of GetDropRect.
  int DropValue(int index) const;
  void SetDropValue(int index, int value);

  bool GetShaped() const;
  static bool IsShapedState(const std::string &name);
  // The owner's popup part inside the control, else the stored values.
  TRect GetDropRect() const;
  // The state being painted (empty outside painting), for an effect that
  // no composite owns.
  void SetPaintingState(const std::string &state) { FPaintingState = state; }

  // The effect always paints.
  bool IsEmpty() const override { return false; }
  std::unique_ptr<themes::effects::TBorderPath> CreateShapePath(const TRect &rect) const override;
  // The key of a cached rendering: the base key alone while not shaped,
  // else with the client margins, the drop rectangle and the orientation,
  // so that renderings of other drop geometry never share an image.
  std::string GetCacheKey(const std::string &baseKey) const;

  // Around a state style's application: the drop values are saved, and a
  // state (not the default item) that changes the right (doRight) or
  // bottom (doBottom) border width moves them by the difference, unless the
  // Shaped flag is set. EndStateStyle restores them.
  void BeginStateStyle(const themes::TStyleItem &item);
  void EndStateStyle();

private:
  const TCompositeShapeControl *ShapeOwner() const;
  TDropOrientation FOrientation = TDropOrientation::doBottom;
  bool FShapedFlag = false;
  TRoundCorners FDropCorners = AllRoundCorners;
  std::array<int, 4> FDrop{0, 0, 0, 0};
  std::array<int, 4> FSavedDrop{0, 0, 0, 0};
  std::string FPaintingState;
};

// Registers TCompositeShapeControl and TCompositeShapeImageEffect with the
// drop orientation. Part of start-up; repeating it does nothing.
void RegisterCompositeShapeClasses();

} // namespace bravel::controls
