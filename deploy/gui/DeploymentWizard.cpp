// The deployment wizard: which pages are on the path, the busy state, and
// the lists and texts its pages compute.
#include "deploy/gui/DeploymentWizard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <cctype>

#include "deploy/gui/Messages.h"
#include "deploy/gui/WizardPages.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "platform/rtl/SysUtils.h"
#include "project/gui/WizardForm.h"

namespace bravel::deploy::gui {

namespace {

// "Europe|Standard,Plus" gives "Europe". Without a bar, find returns npos and the whole text is
// the region.
std::string RegionOf(const std::string &location) { return location.substr(0, location.find('|')); }

bool StartsWithText(const std::string &text, const std::string &head) {
  return text.size() >= head.size() && rtl::SameText(text.substr(0, head.size()), head);
}

// The deployment's questions in a Yes/No box; the pipeline thread's are
// handed to the main thread.
class TQuestionAction : public foundation::TMainThreadAction {
public:
  // Question is a reference, so the caller's text must outlive the action. Answer starts as false,
  // which counts as No.
  explicit TQuestionAction(const std::string &question) : Question(question) {}
  void Execute() override { Answer = foundation::gui::ConfirmYesNo(Question); }
  const std::string &Question;
  bool Answer = false;
};

bool AskOnMainThread(const std::string &question) {
  TQuestionAction action(question);
  // The handover has to wait until Execute has run: Answer is read right after it, and the action
  // lives on this stack.
  if (foundation::IsMainThread())
    action.Execute();
  else
    foundation::RunInMainThread(action);
  return action.Answer;
}

} // namespace

// One region per location in the same order, duplicates included, so an index in the result is
// also an index in locations.
std::vector<std::string> LocationRegions(const rtl::TStringList &locations) {
  std::vector<std::string> regions;
  for (int i = 0; i < locations.Count(); ++i)
    regions.push_back(RegionOf(locations[i]));
  return regions;
}

bool RegionOffersGrade(const rtl::TStringList &locations, const std::string &region, const std::string &grade) {
  for (int i = 0; i < locations.Count(); ++i) {
    const std::string location = locations[i];
    const size_t bar = location.find('|');
    // An entry without a bar names no grades and cannot match.
    if (bar == std::string::npos || !StartsWithText(location, region))
      continue;
    rtl::TStringList grades;
    grades.SetCommaText(location.substr(bar + 1));
    // The search does not stop at the first entry of the region: if that one lacks the grade,
    // later matching entries are tried too.
    for (int g = 0; g < grades.Count(); ++g)
      if (rtl::SameText(rtl::Trim(grades[g]), grade))
        return true;
  }
  return false;
}

// Grades "Standard,Demonstration" give all three modes, "Plus" alone gives Production, and
// "Demonstration" alone gives only the Unavailable text, since that mode needs Standard as well.
std::vector<std::string> RegionModes(const rtl::TStringList &locations, const std::string &region) {
  const auto offers = [&](const char *grade) { return RegionOffersGrade(locations, region, grade); };
  std::vector<std::string> modes;
  if (offers("Standard"))
    modes.push_back("Development");
  if (offers("Standard") || offers("Business") || offers("Plus"))
    modes.push_back("Production");
  if (offers("Demonstration") && offers("Standard"))
    modes.push_back("Demonstration");
  if (modes.empty())
    modes.push_back(messages::Unavailable);
  return modes;
}

std::vector<std::string> RegionGrades(const rtl::TStringList &locations, const std::string &region,
                                      const std::string &mode) {
  std::vector<std::string> grades;
  // The order here is the order of the result, so Business comes first when it is offered.
  const char *const production[] = {"Business", "Plus", "Standard"};
  // Compared exactly, so the mode must be spelled as RegionModes returns it. Any other mode, the
  // Unavailable text included, can only get Standard.
  if (mode == "Production") {
    for (const char *grade : production)
      if (RegionOffersGrade(locations, region, grade))
        grades.push_back(grade);
  } else if (RegionOffersGrade(locations, region, "Standard"))
    grades.push_back("Standard");
  // The result is never empty, so a caller can rely on a first entry, but it must recognise the
  // Unavailable text as no real grade.
  if (grades.empty())
    grades.push_back(messages::Unavailable);
  return grades;
}

// With no nodes of the project yet, "Shop" on "Host" reads "Shop on Host"; with two it reads "Shop
// (2) on Host". Null options count as no nodes.
std::string ProposedDescription(const TDeploymentServerOptions *options, const std::string &projectName,
                                const std::string &serverName) {
  const int n = options ? options->CountProjectNodes(projectName, "") : 0;
  return projectName + (n > 0 ? " (" + std::to_string(n) + ")" : "") + " on " + serverName;
}

std::string ProposedSubdomain(const TDeploymentServerOptions *options, const std::string &projectName) {
  const int n = options ? options->CountProjectNodes(projectName, "") : 0;
  // The count itself is the suffix: two existing nodes give "Shop-2".
  return n > 0 ? projectName + "-" + std::to_string(n) : projectName;
}

// Pairs the ticks to show with the steps to run. The tick numbers are the ones CurrentTickAt and
// TickDoneAt use, so the three functions must be changed together.
TFinishTicks FinishTicksOf(uint8_t action, bool usesDatabase) {
  switch (action) {
  case 0:
    return {{0, 1, 3, 5}, Steps(3, 4, 5, 7, 8, 12)};
  case 1:
    // A database adds tick 4 and the steps 9 and 10; the other ticks and steps are the same in
    // both cases.
    if (usesDatabase)
      return {{0, 1, 3, 4, 5}, Steps(3, 5, 6, 7, 8, 9, 10, 12)};
    return {{0, 1, 3, 5}, Steps(3, 5, 6, 7, 8, 12)};
  case 2:
    return {{2}, Steps(5, 14)};
  default:
    return {};
  }
}

// Maps the running step to the tick it belongs to. For action 1, step 5 is tick 1, steps 6 to 8
// are tick 3, 9 to 11 are tick 4 and later ones tick 5. Without a database steps 9 and 10 are not
// in the set, so the hidden tick 4 is not reached.
int CurrentTickAt(uint8_t action, int step) {
  if (action == 0)
    return step <= 3 ? 0 : step <= 6 ? 1 : step <= 11 ? 3 : 5;
  if (action == 1)
    return step <= 4 ? 0 : step == 5 ? 1 : step <= 8 ? 3 : step <= 11 ? 4 : 5;
  return 2;
}

// The thresholds differ by action: tick 1 is done from step 5 for action 0 but from step 6 for
// action 1. Tick 5 needs step 13, one past the highest step FinishTicksOf gives these actions. For
// other actions no tick is reported as done.
bool TickDoneAt(uint8_t action, int tick, int step) {
  if (action == 0)
    switch (tick) {
    case 0: return step > 3;
    case 1: return step > 4;
    case 3: return step >= 8;
    case 5: return step >= 13;
    default: return false;
    }
  if (action == 1)
    switch (tick) {
    case 0: return step > 3;
    case 1: return step > 5;
    case 3: return step > 6;
    case 4: return step > 9;
    case 5: return step > 12;
    default: return false;
    }
  return false;
}

std::string TickSuffix(int step, const std::string &statusText) {
  // Step 8 shows its text only when it holds a percentage: "45%" gives " (45%)", other texts give
  // nothing.
  if (step == 8)
    return statusText.find('%') != std::string::npos ? " (" + statusText + ")" : std::string();
  std::string suffix = statusText.empty() ? std::string() : ", " + statusText;
  // "copying" becomes ", copying...", and an empty text gives just "...". A text that already has
  // two dots in a row gets no more.
  if (suffix.find("..") == std::string::npos)
    suffix += "...";
  return suffix;
}

std::string FailureSummary(const std::string &errorText, const std::string &startErrorText) {
  // A start error means the program was launched but did not start, so it takes precedence over
  // errorText.
  return startErrorText.empty() ? messages::NotLaunched + errorText : messages::LaunchedNotStarted + startErrorText;
}

std::string FailureLogLine(const std::string &errorText, const std::string &startErrorText) {
  std::string line = messages::LogLineHead;
  const std::string text = startErrorText.empty() ? errorText : startErrorText;
  size_t start = 0;
  // Folds a text of several lines into one log line: "a\r\nb" adds " a b". The empty piece between
  // "\r" and "\n" is dropped by the end > start test. After the last piece start is size + 1,
  // which ends the loop; an empty text leaves only the head.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start)
      line += " " + text.substr(start, end - start);
    start = end + 1;
  }
  return line;
}

std::string SafeLocalName(const std::string &name) {
  // Both kinds of slash count as separators, whatever the platform, because the name may come from
  // another system.
  std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  // The cast matters: isalnum is undefined for negative values, which a plain char can have for
  // bytes above 127.
  for (char &c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_' && c != ',' && c != '.')
      c = '_';
  // Runs after the directories are cut off, so a name like "logs/.." shrinks to nothing and falls
  // back to "server.log".
  while (!base.empty() && base.front() == '.')
    base.erase(0, 1);
  return base.empty() ? std::string("server.log") : base;
}

// ---------------------------------------------------------------------------
// The wizard

TDeploymentWizard::TDeploymentWizard(TDeploymentProject &project, bool ctrlShiftHeld) : FProject(project) {
  TDeploymentSettings settings;
  settings.Read();
  // Held Ctrl and Shift ask whether to deploy directly to an agent of the
  // user's own (stored with the project).
  FData = std::make_unique<TDeploymentData>(project, std::move(settings), ctrlShiftHeld,
                                            AskOnMainThread);
  // A plain pointer to the same object; FData stays the owner, and the destructor clears this one
  // first.
  Data = FData.get();
  const uint8_t all = project::WizardModes({0, 1, 2});
  // Just one of the two login pages is registered. UpdatePages may still name both, since it skips
  // frames it cannot find.
  if (FData->DirectDeployment)
    RegisterFrame("TFrame_DeploymentLogin", MakeDirectLoginPage, all);
  else
    RegisterFrame("TFrame_DeploymentADSLogin", MakeHostingLoginPage, all);
  RegisterFrame("TFrame_DeploymentMode", MakeModePage, all);
  if (!FData->DirectDeployment) {
    RegisterFrame("TFrame_DeploymentSelectTargetNode", MakeSiteSelectionPage, all);
    RegisterFrame("TFrame_DeploymentSelectTargetserver", MakeServerSelectionPage, all);
  }
  RegisterFrame("TFrame_DeploymentName", MakeNamePage, all);
  RegisterFrame("TFrame_DeploymentUtility", MakeUtilityPage, all);
  RegisterFrame("TFrame_DeploymentExtraFiles", MakeExtraFilesPage, all);
  RegisterFrame("TFrame_DeploymentAgreement", MakeAgreementPage, all);
  RegisterFrame("TFrame_DeploymentFinish", MakeFinishPage, all);
  UpdatePages();
}

TDeploymentWizard::~TDeploymentWizard() {
  // A wizard closed while it worked leaves no hourglass behind.
  if (FWaitCursor)
    QApplication::restoreOverrideCursor();
  // The pages go first (their completions are never called once the data
  // is gone), then the data, which cuts a running thread loose.
  for (project::TRegisteredFrame &frame : Frames)
    frame.Frame.reset();
  Data = nullptr;
  FData.reset();
}

void TDeploymentWizard::UpdatePages() {
  TDeploymentData &data = *FData;
  // Frames that were not registered, such as the server pages of a direct deployment, are skipped
  // silently.
  const auto set = [this](const char *frameClass, bool on) {
    if (project::TRegisteredFrame *frame = FindFrame(frameClass))
      frame->Enabled = on;
  };
  set("TFrame_DeploymentLogin", true);
  set("TFrame_DeploymentADSLogin", true);
  // Without server options yet, the page stays on the path; it goes only once the options show no
  // usable node.
  const bool modeOn = !data.ServerOptions || data.ServerOptions->HasUsableNode();
  set("TFrame_DeploymentMode", modeOn);
  // Without the mode page the user cannot choose, so the action falls back to 0. This must happen
  // before the action is read below, or the pages would follow the old choice.
  if (!modeOn)
    data.Action = 0;
  const uint8_t action = data.Action;
  set("TFrame_DeploymentSelectTargetNode", action != 0);
  set("TFrame_DeploymentSelectTargetserver", action == 0);
  // Actions above 2 swap the name, extra files and finish pages for the utility page. Actions 0 to
  // 2 do the reverse, with the name page only for action 0 of a deployment that is not direct, and
  // the extra files page not for action 2.
  if (action > 2) {
    set("TFrame_DeploymentName", false);
    set("TFrame_DeploymentExtraFiles", false);
    set("TFrame_DeploymentFinish", false);
    set("TFrame_DeploymentUtility", true);
  } else {
    set("TFrame_DeploymentName", !data.DirectDeployment && action == 0);
    set("TFrame_DeploymentUtility", false);
    set("TFrame_DeploymentExtraFiles",
        action <= 1 && !(FProject.HasFeature(0) && FProject.Options().PackageResources));
    set("TFrame_DeploymentFinish", true);
  }
  set("TFrame_DeploymentAgreement", !ReadUserHasAgreed());
  // Comes last because the next page depends on the flags set above. The button shows when no page
  // is open yet or none follows.
  ShowFinishButton(!CurrentFrame || NextPageIndex() == -1);
}

namespace {

// Null when the wizard has no form or one of another class; the busy methods then do nothing.
project::gui::TWizardForm *FormOf(project::TWizard &wizard) {
  return dynamic_cast<project::gui::TWizardForm *>(wizard.Form);
}

} // namespace

void TDeploymentWizard::SetTitle(const std::string &title) {
  // The title is kept in the page as well as shown in the form, so the page still has it when the
  // form is not there.
  if (CurrentFrame)
    CurrentFrame->Title = title;
  if (Form)
    Form->SetFrameTitle(title);
}

void TDeploymentWizard::BeginBusy() {
  project::gui::TWizardForm *form = FormOf(*this);
  if (!form)
    return;
  // The shell driver and the tests wait while the wizard says it is busy.
  form->setProperty("busy", true);
  form->PreviousButton->setEnabled(false);
  form->NextButton->setEnabled(false);
  form->FinishButton->setEnabled(false);
  form->CancelButton->setText(QStringLiteral("&Abort"));
  // Must be read before the working text replaces it. A second BeginBusy without an EndBusy would
  // keep the working text as the title; RunSteps prevents this with its busy check.
  FKeptTitle = form->FrameTitleLabel->text().toStdString();
  form->FrameTitleLabel->setText(QString::fromUtf8(messages::Working));
  if (!FWaitCursor)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  FWaitCursor = true;
}

void TDeploymentWizard::EndBusy(bool closing) {
  project::gui::TWizardForm *form = FormOf(*this);
  if (!form)
    return;
  // This and the title come first, so a title set through SetTitle during the work is overwritten
  // here. Pages should change titles in their next step, after EndBusy.
  if (FWaitCursor)
    QApplication::restoreOverrideCursor();
  FWaitCursor = false;
  form->FrameTitleLabel->setText(QString::fromStdString(FKeptTitle));
  UpdateButtons();
  // Has to follow UpdateButtons, since it overrides the state of the Finish button. With closing
  // set, Finish stays disabled and the Cancel button reads "Close".
  form->FinishButton->setEnabled(!closing);
  form->CancelButton->setText(closing ? QStringLiteral("&Close") : QStringLiteral("&Cancel"));
  form->setProperty("busy", false);
}

// Answering Yes lets the wizard close although the thread still runs; the destructor then deals
// with the thread and the cursor.
bool TDeploymentWizard::CanCancel() {
  if (!FData->IsBusy())
    return true;
  return foundation::gui::ConfirmYesNo(messages::StillWorking);
}

void TDeploymentWizard::FinishButtonClicked() {
  project::TRegisteredFrame *finish = FindFrame("TFrame_DeploymentFinish");
  // Acts only while the finish page is the current one; the button can also show on other last
  // pages, such as the utility page.
  if (!finish || !finish->Frame || CurrentFrame != finish->Frame.get())
    return;
  auto *page = dynamic_cast<project::gui::TWizardPage *>(CurrentFrame);
  // The check box is found by its object name, so renaming it in the page would silently stop the
  // browser from opening.
  QWidget *view = page ? page->Widget()->findChild<QWidget *>(QStringLiteral("ViewInBrowser")) : nullptr;
  auto *box = qobject_cast<QAbstractButton *>(view);
  // Both error texts must be empty: a program that was launched but failed to start has no page
  // worth opening.
  if (FData->Action <= 1 && box && box->isVisible() && box->isChecked() && FData->ErrorText.empty() &&
      FData->StartErrorText.empty())
    foundation::ShellOpen(FData->AppURL());
}


bool RunDeploymentWizard(TDeploymentProject &project) {
  // Asks for the keys held at this moment, not those of the last event Qt handled.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  const bool ctrlShift = (held & Qt::ControlModifier) && (held & Qt::ShiftModifier);
  TDeploymentWizard wizard(project, ctrlShift);
  return wizard.Execute();
}

// ---------------------------------------------------------------------------
// The pages' base

TDeploymentWizardFrame::TDeploymentWizardFrame(project::TWizard &wizard, const char *title)
    : project::gui::TWizardPage(wizard) {
  Title = title;
}

void TDeploymentWizardFrame::RunSteps(TStepSet steps, std::function<void()> next, bool closing, bool plain,
                                      bool checked) {
  // A call during a running job is dropped entirely: next is not kept for later.
  if (Data().IsBusy())
    return;
  // The busy state is set before the thread starts, so the completion cannot arrive ahead of it.
  DeploymentWizard().BeginBusy();
  Data().StartThread(steps, [this, next = std::move(next), closing, plain, checked] {
    // Ends the busy state before a message or next, so the box appears without the hourglass and
    // next finds the title and buttons restored.
    DeploymentWizard().EndBusy(closing);
    // With checked set, an error is shown and the chain stops. Without it next runs even after a
    // failure and has to look at ErrorText itself.
    if (checked && !Data().ErrorText.empty()) {
      if (plain)
        foundation::gui::ShowPlainMessage(Data().ErrorText);
      else
        foundation::gui::ShowInformation(Data().ErrorText);
      return;
    }
    if (next)
      next();
  });
}

QWidget *MakeLink(const std::string &text, std::function<void()> clicked, const char *name) {
  // The text is escaped, so a "<" or "&" in it is displayed and not read as markup. The label has
  // no parent yet; the caller must put it into a layout or widget that owns it.
  auto *link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromStdString(text).toHtmlEscaped()));
  if (name)
    link->setObjectName(QString::fromUtf8(name));
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // The label is also the connection's context, so the handler goes away with it. An empty clicked
  // would throw when the link is used, so callers must pass a real function.
  QObject::connect(link, &QLabel::linkActivated, link, [clicked = std::move(clicked)] { clicked(); });
  return link;
}

} // namespace bravel::deploy::gui
