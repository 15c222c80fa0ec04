// The shell's eight ribbon tab forms as designed: their tabs, toolbars with
// tags, and the commands in them.
#pragma once

#include <memory>
#include <vector>

#include "shell/RibbonManager.h"

namespace bravel::shell {

// The common form (merged first by BuildRibbon).
std::unique_ptr<TRibbonTabForm> MakeCommonRibbonForm();
std::unique_ptr<TRibbonTabForm> MakeProjectDesignerRibbonForm();
std::unique_ptr<TRibbonTabForm> MakeExternalDataRibbonForm();
std::unique_ptr<TRibbonTabForm> MakeQueryDesignerRibbonForm();
std::unique_ptr<TRibbonTabForm> MakeDesignRibbonForm();
std::unique_ptr<TRibbonTabForm> MakeRelationshipRibbonForm();
std::unique_ptr<TRibbonTabForm> MakeNoProjectRibbonForm();
std::unique_ptr<TRibbonTabForm> MakePageDesignerRibbonForm();
// The form designer's controls: the insert actions by document context.
std::unique_ptr<TRibbonTabForm> MakeFormDesignerRibbonForm();

// The web method designer's ribbon: the tab "Home" with the group
// "Parameters" (its add and remove commands) and the check button "Hide",
// which no group shows.
struct TWebMethodDesignerRibbonForm : TRibbonTabForm {
  ~TWebMethodDesignerRibbonForm() override;
  struct TCheckButton {
    std::string Name, Caption;
    int ImageIndex = -1;
    bool Checked = false;
  };
  TCheckButton PublishWSDLButton;
};
// Makes the form and keeps it as the process-wide one.
std::unique_ptr<TRibbonTabForm> MakeWebMethodDesignerRibbonForm();
// The form last made, nullptr before and once it is freed.
TWebMethodDesignerRibbonForm *WebMethodDesignerRibbonForm();

// Registers the seven forms after the common one, in the start-up's order.
void RegisterShellRibbonForms(TRibbonManager &manager);

} // namespace bravel::shell
