// The "Style" panel: the control states view of the active design's
// selection, following the designers' selection and change notices.
#pragma once

#include "foundation/StartupStep.h"

#include "shell/DockPanels.h"

namespace bravel::themes::gui {
class TControlStatesView;
}

namespace bravel::shell {

// Main thread; made by the docking as the standard panel "Style".
class TBRControlStatesPanel : public TBRPanel {
public:
  TBRControlStatesPanel(int order, int group, int image, int site, const std::string &caption,
                        const std::string &name);
  ~TBRControlStatesPanel() override;
  themes::gui::TControlStatesView &View() const { return *FView; }

private:
  themes::gui::TControlStatesView *FView;
  int FSelectionListener = 0, FDesignerListener = 0;
};

// The panel found among the dock panels, nullptr when none.
TBRControlStatesPanel *FindControlStatesPanel();

// The "Style" panel's class, its toggle command and the ribbon's change
// notice; the program installs them before the main window is built.
foundation::TStartupStep ControlStatesPanelStep();

} // namespace bravel::shell
