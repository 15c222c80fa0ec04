// Inside the library: the base of the deployment wizard's pages and the
// makers of the pages, in the order the wizard registers them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "deploy/gui/DeploymentWizard.h"
#include "project/gui/WizardForm.h"

class QWidget;

namespace bravel::deploy::gui {

// The base of every deployment page: the page's wizard and its data, and
// the page pattern of server work. Main thread.
class TDeploymentWizardFrame : public project::gui::TWizardPage {
public:
  TDeploymentWizardFrame(project::TWizard &wizard, const char *title);
  TDeploymentWizard &DeploymentWizard() { return static_cast<TDeploymentWizard &>(Wizard); }
  TDeploymentData &Data() { return DeploymentWizard().DeploymentData(); }
  // Busy, the steps run; the completion ends the busy state (closing: the
  // Cancel button then reads "&Close"), shows ErrorText in an information
  // box (plain: a plain message box; without checked, the error is left to
  // carry on) and otherwise calls next.
  void RunSteps(TStepSet steps, std::function<void()> next, bool closing = false, bool plain = false,
                bool checked = true);
};

std::unique_ptr<project::TWizardFrame> MakeDirectLoginPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeHostingLoginPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeModePage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeSiteSelectionPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeServerSelectionPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeNamePage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeUtilityPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeExtraFilesPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeAgreementPage(project::TWizard &wizard);
std::unique_ptr<project::TWizardFrame> MakeFinishPage(project::TWizard &wizard);

// A label that reads like a link and runs clicked when pressed.
QWidget *MakeLink(const std::string &text, std::function<void()> clicked, const char *name = nullptr);

} // namespace bravel::deploy::gui
