// A design-time web control in the terms of the theme's style operations:
// its style class, its style items and the children of its design tree. The
// states panel's "Add"/"Update" and the system theme builder save controls
// as theme styles through it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "themes/ThemeStyles.h"

namespace bravel::controls {
class TBRControl;
}

namespace bravel::themes::gui {

class TWebThemedControl : public TThemedControl {
public:
  // styleClass, when given, replaces the control's own style class.
  explicit TWebThemedControl(controls::TBRControl &control, std::string styleClass = {});
  ~TWebThemedControl() override;

  controls::TBRControl &Control() const { return FControl; }

  std::string StyleClassName() const override;
  std::vector<std::string> ClassNames() const override;
  TControlStyles &Styles() override;
  // Preview copies and controls hidden at design time are not the design's.
  bool IsDesignTimeControl() const override;
  // The children of a container, in design order.
  std::vector<TThemedControl *> ChildControls() const override;
  std::string ShownState() const override;
  void SetShownState(const std::string &state) override;
  void AddThemeStateItems(TDesignTheme &theme) override;
  void AddStyleGeometry(TControlStyleItem &item) override;
  // The web control factory marks the class's styles as system styles.
  bool IsSystemControlClass() const override;

private:
  controls::TBRControl &FControl;
  std::string FStyleClass;
  mutable std::vector<std::unique_ptr<TWebThemedControl>> FChildren;
};

} // namespace bravel::themes::gui
