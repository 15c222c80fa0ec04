// The deployment wizard: deploys the open project to the hosting service or
// to an agent of the user's own, updates or closes down a site, or runs one
// of the site utilities. Its pages never talk to a server themselves: a page
// that needs one starts the pipeline with a step set, shows the wizard as
// busy and carries on in its completion, which runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "deploy/DeploymentData.h"
#include "project/Wizard.h"

namespace bravel::deploy::gui {

// The server page's lists for "BravelSpace Servers", from the account's
// locations ("<region>|<grade>,<grade>..."): the regions, whether a grade
// is offered in a region (any location whose text begins with the region,
// names compared without regard to case), the modes a region offers and
// the grades of a mode; an empty list reads "Unavailable".
std::vector<std::string> LocationRegions(const rtl::TStringList &locations);
bool RegionOffersGrade(const rtl::TStringList &locations, const std::string &region, const std::string &grade);
std::vector<std::string> RegionModes(const rtl::TStringList &locations, const std::string &region);
std::vector<std::string> RegionGrades(const rtl::TStringList &locations, const std::string &region,
                                      const std::string &mode);
// The description proposed for a new site: the project's name, " (n)" when
// the account has n > 0 sites of it, " on " and the server's name.
std::string ProposedDescription(const TDeploymentServerOptions *options, const std::string &projectName,
                                const std::string &serverName);
// The sub-domain proposed for a new site: the project's name, "-n" after it
// when the account has n > 0 sites of it.
std::string ProposedSubdomain(const TDeploymentServerOptions *options, const std::string &projectName);

// The finish page's progress of an action: the ticks shown, the step set,
// the tick of the current step and the ticks done at it.
struct TFinishTicks {
  std::vector<int> Shown;
  TStepSet Steps = 0;
};
TFinishTicks FinishTicksOf(uint8_t action, bool usesDatabase);
int CurrentTickAt(uint8_t action, int step);
bool TickDoneAt(uint8_t action, int tick, int step);
// The text after a running tick's caption for the status of that step.
std::string TickSuffix(int step, const std::string &statusText);
// The summary of a failed run and the environment log's line about it.
std::string FailureSummary(const std::string &errorText, const std::string &startErrorText);
std::string FailureLogLine(const std::string &errorText, const std::string &startErrorText);

// The local name of a downloaded server log: a plain file of the
// deployment folder (its last part, anything but letters, digits, blanks,
// "-", "_", "," and "." made "_", no leading dots; "server.log" when
// nothing is left).
std::string SafeLocalName(const std::string &name);

class TDeploymentWizardFrame;

// The wizard of one modal run: the project (not owned) and its deployment
// data (owned). Main thread.
class TDeploymentWizard : public project::TWizard {
public:
  TDeploymentWizard(TDeploymentProject &project, bool ctrlShiftHeld);
  ~TDeploymentWizard() override;

  TDeploymentData &DeploymentData() { return *FData; }
  TDeploymentProject &Project() { return FProject; }
  // Decides which registered pages are on the path.
  void UpdatePages();
  void DataChanged() override { UpdatePages(); }
  void BeginBusy();
  void EndBusy(bool closing);
  bool CanCancel() override;
  void FinishButtonClicked() override;
  // The title the current page shows; BeginBusy keeps it for EndBusy.
  void SetTitle(const std::string &title);

private:
  TDeploymentProject &FProject;
  std::unique_ptr<TDeploymentData> FData;
  std::string FKeptTitle;
  bool FWaitCursor = false;
};

// Opens a downloaded server log; the program registers one
// (foundation/ServiceRegistry.h) that opens it in one of its own editor
// tabs. Without a viewer the log stays in the deployment folder. Main
// thread.
class TLogViewer {
public:
  virtual ~TLogViewer() = default;
  virtual void OpenLog(const std::string &fileName) = 0;
};

// Runs the wizard for the project modally; true when it was finished.
bool RunDeploymentWizard(TDeploymentProject &project);

} // namespace bravel::deploy::gui
