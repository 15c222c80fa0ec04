// The "Style" panel over the control states view.
#include "shell/ControlStatesPanel.h"

#include "shell/EnvironmentOptions.h"
#include "shell/RibbonActions.h"

#include "designers/gui/DesignerFrame.h"
#include "designers/gui/FormDesigner.h"
#include "themes/gui/GalleryControllers.h"
#include "themes/gui/StatesPanel.h"

#include <QVBoxLayout>

namespace bravel::shell {

// Hosts the control states view in a dock panel and keeps it in step with the designers. A
// selection listener hands the view the new selection, and a designer listener tells it when
// controls may have changed. Both are registered in the constructor and removed in the destructor,
// since their lambdas hold the panel's address. The install step gives the docking a factory for
// "Style" and turns gallery changes into designer broadcasts, which come back to the panel through
// its own listener.
TBRControlStatesPanel::TBRControlStatesPanel(int order, int group, int image, int site, const std::string &caption,
                                             const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name),
      FView(new themes::gui::TControlStatesView(themes::gui::QtGalleryClock(), EnvironmentOptions().DeveloperMode,
                                                this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  FSelectionListener = designers::gui::AddSelectionListener([this](designers::gui::TDCFormDesigner &designer) {
    FView->SelectionChanged(designer.Selection());
  });
  FDesignerListener = designers::gui::AddDesignerListener([this](int message) {
    // Other messages are ignored; the second argument is true only for a ribbon property change.
    if (message == designers::gui::ComponentsModifiedMessage || message == designers::gui::RibbonPropertiesChangedMessage)
      FView->ControlsChanged(nullptr, message == designers::gui::RibbonPropertiesChangedMessage);
  });
}

TBRControlStatesPanel::~TBRControlStatesPanel() {
  designers::gui::RemoveSelectionListener(FSelectionListener);
  designers::gui::RemoveDesignerListener(FDesignerListener);
}

TBRControlStatesPanel *FindControlStatesPanel() {
  // The cast also gives nullptr when a panel of another class holds that name.
  return dynamic_cast<TBRControlStatesPanel *>(FindDockPanel("Style"));
}

static void InstallControlStatesPanel() {
  SetStandardPanelFactory("Style", [](int order, int group, int image, int site, const std::string &caption,
                                      const std::string &name) -> TBRPanel * {
    return new TBRControlStatesPanel(order, group, image, site, caption, name);
  });
  themes::gui::SetGalleryChangeHook(
      [] { designers::gui::BroadcastToDesignerListeners(designers::gui::RibbonPropertiesChangedMessage); });
}

static void UninstallControlStatesPanel() {
  SetStandardPanelFactory("Style", {});
  themes::gui::SetGalleryChangeHook({});
}

foundation::TStartupStep ControlStatesPanelStep() { return {"ControlStatesPanel", InstallControlStatesPanel, UninstallControlStatesPanel, {}}; }

} // namespace bravel::shell
