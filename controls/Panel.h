// The panel: the general bordered container of pages, forms and reports
// (run-time class Container), its image effect and its form-description
// node.
#pragma once

#include "controls/ControlImageEffect.h"
#include "controls/DFMObject.h"
#include "controls/WebControl.h"

namespace bravel::controls {

// A container that holds other controls, absolutely or in a flow, grows
// and shrinks with its content in reports and can be split into panes.
// Its border and a transparent colour never come from a theme style. Main
// thread only.
class TWebPanel : public TBRCustomContainer {
public:
  explicit TWebPanel(component::TComponent *owner);

  TCanGrow CanGrow() const { return FCanGrow; }
  // Inside a report Scroll is stored as Yes.
  void SetCanGrow(TCanGrow value);
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value);
  bool ShrinkOnHide() const { return FShrinkOnHide; }
  void SetShrinkOnHide(bool value) { FShrinkOnHide = value; }
  // The panel's size follows its content or its parent: CanGrow other than
  // No, CanShrink, or a justified placement.
  bool IsResizeable() const;

  bool AllowImageEffects() const override { return true; }
  bool CanBeSplit() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  // A panel keeps its effect and its style and effect values.
  void ResetEffect() override {}
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  bool IsThemedValue(const std::vector<std::pair<std::string, std::string>> &values,
                     std::string_view name) const override;
  bool ShowsRibbonGroup(const std::string &name) const override;

private:
  void ResizeableChanged();
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = false;
  bool FShrinkOnHide = true;
};

// The published run-time class of the panel.
class Container : public TWebPanel {
public:
  using TWebPanel::TWebPanel;
};

// The image effect of a panel: a panel whose size follows its content or
// its parent paints a nine-part stretched picture (the crop margins count),
// a fixed one a plain picture; the picture is the panel's background image.
class TWebPanelImageEffect : public TBRCustomContainerImageEffect {
public:
  using TBRCustomContainerImageEffect::TBRCustomContainerImageEffect;
  bool IsResizeable() const;
  // The crop margins the paint uses: none unless resizeable.
  themes::raster::TRect GetCropMargins() const;
  std::string Image() const;
  bool HasOwnImage() const { return !Image().empty(); }
  // Brings the picture and the resizeable flag in step with the panel.
  void SyncWithPanel();
};

// The form-description node of panels, repeaters and page containers: one
// setup line with CanGrow, CanShrink, ShrinkOnHide and Layout.
class TPanelObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers TWebPanel and Container (with the control registry, emitter
// TPanelObject). Part of start-up; repeating it does nothing.
void RegisterPanelClasses();

} // namespace bravel::controls
