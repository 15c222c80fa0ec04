// The deployment wizard's files page with the synchronisation dialog, the
// site utility page, and the agreement and finish pages.
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "deploy/DeploymentThread.h"
#include "foundation/ServiceRegistry.h"
#include "deploy/gui/DeploymentSyncManager.h"
#include "deploy/gui/Messages.h"
#include "deploy/gui/WizardPages.h"
#include "foundation/BRUtils.h"
#include "foundation/LogFile.h"
#include "foundation/Processes.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "project/gui/WizardForm.h"

namespace bravel::deploy::gui {

namespace {

// Builds four wizard pages and runs the pipeline steps behind them. A page writes its input into
// the shared deployment data, starts a step set with RunSteps or StartThread, and reads results
// and ErrorText back in the completion, so input has to be set before the start and widgets
// refreshed after it. The page classes are local to this source, and the Make functions at its end
// hand them out as plain wizard frames. Q and S convert between the std::string of the data and
// the QString of the widgets.
QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

// ---------------------------------------------------------------------------
// Files page

class TExtraFilesPage : public TDeploymentWizardFrame {
public:
  explicit TExtraFilesPage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "Files") {
    auto *layout = new QVBoxLayout(Widget());
    FInformation = new QLabel;
    FInformation->setObjectName(QStringLiteral("Label_Information"));
    FInformation->setWordWrap(true);
    layout->addWidget(FInformation);
    layout->addWidget(MakeLink("To check the file synchronization actions that the wizard will perform, click here...",
                               [this] { OpenActions(); }, "SyncLink"));
    layout->addStretch(1);
  }
  // The text is put together on entry and not in the constructor, since it depends on the
  // project's features and resource folder.
  void EnterFrame(bool) override {
    TDeploymentProject &project = Data().Project;
    std::string text = "Any files that your Vapp uses at run time ";
    if (project.HasFeature(0))
      text += "(other than the .bvd, .bvr and .dll files) ";
    text += "should be placed in the following folder or one of its subfolders:\r\n\r\n" + project.ResourceDir() +
            "\r\n\r\nThis folder is automatically synchronized with the corresponding folder on the target server "
            "every time this wizard is run.";
    FInformation->setText(Q(text));
  }

private:
  // Results of step 7 that are already there are reused, without the question or another run.
  // Otherwise steps 6 and 7 run first and the dialog opens from their completion; opening it
  // straight after RunSteps would not wait for the list it shows.
  void OpenActions() {
    if (Data().IsDone(7)) {
      ShowDialog();
      return;
    }
    if (!foundation::gui::ConfirmYesNo(messages::CompileDelay))
      return;
    // The dialog shows what exists even after a failure.
    RunSteps(Steps(6, 7), [this] { ShowDialog(); }, false, false, false);
  }
  // The dialog is modal and hangs on the whole wizard window, so the wizard cannot be used until
  // it closes.
  void ShowDialog() {
    TDeploymentSyncManager dialog(Widget()->window(), Data());
    dialog.exec();
  }

  QLabel *FInformation;
};

// ---------------------------------------------------------------------------
// Site utility page

// "yyyy-mm-dd" style or "yymmdd" at a log name's end as the date shown.
std::string LogDate(const std::string &name, bool access) {
  // Cuts the extension; a name without a dot stays whole, because rfind then gives npos. Every way
  // out of this function that finds no date returns this base, so a log always has some caption.
  const std::string base = name.substr(0, name.rfind('.'));
  try {
    int year, month, day;
    if (access) {
      if (base.size() < 6)
        return base;
      // Access logs carry a two-digit year, taken as 20yy: "ex240131.log" gives the base
      // "ex240131", the digits "240131" and so 31 January 2024.
      const std::string digits = base.substr(base.size() - 6);
      if (digits.find_first_not_of("0123456789") != std::string::npos)
        return base;
      year = 2000 + std::stoi(digits.substr(0, 2));
      month = std::stoi(digits.substr(2, 2));
      day = std::stoi(digits.substr(4, 2));
    } else {
      if (base.size() < 10)
        return base;
      // The last ten characters are read by position: "app-2024-01-31.log" gives "2024-01-31",
      // with the year at 0, the month at 5 and the day at 8. The separators at 4 and 7 are skipped
      // unchecked, so "2024_01_31" reads the same.
      const std::string tail = base.substr(base.size() - 10);
      if (tail.substr(0, 4).find_first_not_of("0123456789") != std::string::npos)
        return base;
      year = std::stoi(tail.substr(0, 4));
      // Month and day are not tested for digits beforehand; std::stoi throws when it finds no
      // number, and the handler below falls back to the base name.
      month = std::stoi(tail.substr(5, 2));
      day = std::stoi(tail.substr(8, 2));
    }
    rtl::TDateTime date = 0;
    // Digits that form no real date, such as month 13, are refused here without an exception, and
    // the log keeps its base name as caption.
    if (!rtl::TryEncodeDate(year, month, day, date))
      return base;
    return foundation::FormatFriendlyDate(date, false);
  } catch (const std::exception &) {
    return base;
  }
}

// One page serves the four utility actions 3 to 6, with one sheet of the stack for each. All of
// the sheets are built at once; EnterFrame picks the one to show and starts the steps that fill
// it.
class TUtilityPage : public TDeploymentWizardFrame {
public:
  explicit TUtilityPage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "Deployment Utility") {
    auto *layout = new QVBoxLayout(Widget());
    // The sheets are added in the order of the actions: logs for 3, backup for 4, domains for 5,
    // sharing for 6. EnterFrame selects by index, so a sheet added in between would shift the
    // later ones.
    FTabs = new QStackedWidget;
    layout->addWidget(FTabs);
    // Log files.
    auto *logs = new QWidget;
    auto *logLayout = new QVBoxLayout(logs);
    logLayout->addWidget(new QLabel(QStringLiteral("View Vapp Debug and Access Log files:")));
    FLogList = new QListWidget;
    FLogList->setObjectName(QStringLiteral("ListBox_Logfiles"));
    logLayout->addWidget(FLogList);
    auto *logRow = new QHBoxLayout;
    FAppLogs = new QRadioButton(QStringLiteral("Vapp Logs"));
    FAppLogs->setObjectName(QStringLiteral("rbVappLogs"));
    // Set before the signals are connected further down, so building the page does not call
    // FillLogs.
    FAppLogs->setChecked(true);
    FAccessLogs = new QRadioButton(QStringLiteral("Access Logs"));
    FAccessLogs->setObjectName(QStringLiteral("rbAccessLogs"));
    FOpen = new QPushButton(QStringLiteral("Open"));
    FOpen->setObjectName(QStringLiteral("Button_OpenLogFile"));
    logRow->addWidget(FAppLogs);
    logRow->addWidget(FAccessLogs);
    logRow->addStretch(1);
    logRow->addWidget(FOpen);
    logLayout->addLayout(logRow);
    FTabs->addWidget(logs);
    // Local backup.
    auto *backup = new QWidget;
    auto *backupLayout = new QVBoxLayout(backup);
    backupLayout->addWidget(
        new QLabel(QStringLiteral("Make local backup by downloading a compressed copy of your site:")));
    FBackupStatus = new QLabel;
    FBackupStatus->setObjectName(QStringLiteral("lblLocalBackup_Status"));
    backupLayout->addWidget(FBackupStatus);
    FBackup = new QPushButton(QStringLiteral("Download Site Backup... "));
    FBackup->setObjectName(QStringLiteral("Button_BackupFolder"));
    backupLayout->addWidget(FBackup);
    backupLayout->addStretch(1);
    FTabs->addWidget(backup);
    // Domain names.
    auto *domains = new QWidget;
    auto *domainLayout = new QVBoxLayout(domains);
    domainLayout->addWidget(new QLabel(QStringLiteral("Manage domain names:")));
    FDomains = new QListWidget;
    FDomains->setObjectName(QStringLiteral("ListBox1"));
    domainLayout->addWidget(FDomains);
    FAddDomain = new QPushButton(QStringLiteral("Add"));
    FAddDomain->setObjectName(QStringLiteral("AddDomainButton"));
    FRemoveDomain = new QPushButton(QStringLiteral("Remove"));
    FRemoveDomain->setObjectName(QStringLiteral("DeleteDomainButton"));
    auto *domainRow = new QHBoxLayout;
    domainRow->addStretch(1);
    domainRow->addWidget(FAddDomain);
    domainRow->addWidget(FRemoveDomain);
    domainLayout->addLayout(domainRow);
    FTabs->addWidget(domains);
    // Sharing.
    auto *share = new QWidget;
    auto *shareLayout = new QVBoxLayout(share);
    shareLayout->addWidget(new QLabel(QStringLiteral("This Site is shared with:")));
    FShares = new QListWidget;
    FShares->setObjectName(QStringLiteral("ShareListBox"));
    shareLayout->addWidget(FShares);
    FAddShare = new QPushButton(QStringLiteral("Add..."));
    FAddShare->setObjectName(QStringLiteral("ButtonAddShare"));
    FRemoveShare = new QPushButton(QStringLiteral("Remove"));
    FRemoveShare->setObjectName(QStringLiteral("ButtonRemoveShare"));
    auto *shareRow = new QHBoxLayout;
    shareRow->addStretch(1);
    shareRow->addWidget(FAddShare);
    shareRow->addWidget(FRemoveShare);
    shareLayout->addLayout(shareRow);
    FTabs->addWidget(share);

    // Switching the kind toggles both buttons, so FillLogs runs twice; it clears the list first,
    // which makes the second call harmless. The button given as context ends the connection when
    // it is destroyed, so the lambda is not called through it afterwards.
    for (QRadioButton *kind : {FAppLogs, FAccessLogs})
      QObject::connect(kind, &QRadioButton::toggled, kind, [this] { FillLogs(); });
    QObject::connect(FOpen, &QPushButton::clicked, FOpen, [this] { OpenLog(); });
    QObject::connect(FLogList, &QListWidget::itemDoubleClicked, FLogList, [this] { OpenLog(); });
    QObject::connect(FBackup, &QPushButton::clicked, FBackup, [this] { DownloadBackup(); });
    QObject::connect(FAddDomain, &QPushButton::clicked, FAddDomain, [this] { AddDomain(); });
    QObject::connect(FRemoveDomain, &QPushButton::clicked, FRemoveDomain, [this] { RemoveDomain(); });
    QObject::connect(FAddShare, &QPushButton::clicked, FAddShare, [this] { AddShare(); });
    QObject::connect(FRemoveShare, &QPushButton::clicked, FRemoveShare, [this] { RemoveShare(); });
  }
  void EnterFrame(bool) override {
    const uint8_t action = Data().Action;
    // Action 3 shows sheet 0 and action 6 sheet 3; the clamp keeps the index inside the stack for
    // other actions.
    FTabs->setCurrentIndex(std::clamp(int(action) - 3, 0, 3));
    switch (action) {
    case 3:
      RunSteps(Steps(5, 22), [this] {
        // The page can be entered more than once, and without clearing the names of the last visit
        // would be listed again.
        FAppNames.clear();
        FAccessNames.clear();
        for (int i = 0; i < Data().LogFiles.Count(); ++i) {
          const std::string name = Data().LogFiles[i];
          // A leading "~" marks an access log. It is cut off here for the list and put back by
          // OpenLog when the log is requested.
          if (!name.empty() && name[0] == '~')
            FAccessNames.push_back(name.substr(1));
          else
            FAppNames.push_back(name);
        }
        FillLogs();
      }, true);
      break;
    case 4:
      if (Production())
        RunSteps(Step(5), {}, true);
      else
        foundation::gui::ShowInformation(messages::ProductionOnly);
      break;
    case 5:
      if (Production())
        RunSteps(Steps(5, 19), [this] { FillDomains(); }, true);
      else
        foundation::gui::ShowInformation(messages::ProductionOnly);
      break;
    case 6:
      // Runs no step on entry: the shares are read from the server options the data already holds.
      RefreshShares();
      break;
    default:
      break;
    }
  }
  // Backup and domain buttons depend on the deployment mode, the share buttons on FShareAllowed,
  // which RefreshShares decides. Code that changes that flag needs a call of this method before
  // the buttons follow.
  void GetState_Controls() override {
    const bool production = Production();
    FBackup->setEnabled(production);
    FAddDomain->setEnabled(production);
    FRemoveDomain->setEnabled(production);
    FAddShare->setEnabled(FShareAllowed);
    FRemoveShare->setEnabled(FShareAllowed);
  }
  // Ends the busy display whichever way the page is left, and never holds the user back.
  bool ExitFrame(bool) override {
    DeploymentWizard().EndBusy(false);
    return true;
  }

private:
  // Compared in lower case, so "Production" counts too; an empty mode does not.
  bool Production() { return rtl::LowerCase(Data().DeploymentMode) == "production"; }
  void FillLogs() {
    FLogList->clear();
    const bool access = FAccessLogs->isChecked();
    for (const std::string &name : access ? FAccessNames : FAppNames) {
      // Passing the list as parent adds the item and gives the list its ownership. The caption may
      // be only a date, so the log's name travels in the item's user data, where OpenLog finds it.
      auto *item = new QListWidgetItem(Q(LogDate(name, access)), FLogList);
      item->setData(Qt::UserRole, Q(name));
    }
    // Selects the first log so that Open has something to work on; with an empty list there is no
    // current item and OpenLog returns at once.
    if (FLogList->count())
      FLogList->setCurrentRow(0);
  }
  // Downloads the selected log with step 15 into the deployment folder and then hands it to the
  // registered viewer. The fields naming the log and its local file have to be set before the
  // thread starts.
  void OpenLog() {
    QListWidgetItem *item = FLogList->currentItem();
    if (!item)
      return;
    const bool access = FAccessLogs->isChecked();
    const std::string name = S(item->data(Qt::UserRole).toString());
    FOpen->setEnabled(false);
    Data().LogFileName = access ? "~" + name : name;
    // The caption names the local file, and " access" keeps an access log apart from an
    // application log of the same date. An access log "trace.log" is too short to hold a date, has
    // the caption "trace" and is saved as "trace access.log".
    Data().LocalLogName = SafeLocalName(S(item->text()) + (access ? " access" : "") + ".log");
    const std::string file = Data().Project.DeploymentDir() + "/" + Data().LocalLogName;
    DeploymentWizard().BeginBusy();
    // The path is captured by value, because this method has returned by the time the completion
    // uses it.
    Data().StartThread(Step(15), [this, file] {
      DeploymentWizard().EndBusy(true);
      FOpen->setEnabled(true);
      // An error is reported and nothing is opened. Without a registered viewer the completion
      // ends silently.
      if (!Data().ErrorText.empty())
        foundation::gui::ShowError(Data().ErrorText);
      else if (TLogViewer *viewer = foundation::FindService<TLogViewer>())
        viewer->OpenLog(file);
    });
  }
  // Asks for the target file first and starts step 16 only when one was chosen. The proposal joins
  // project name and today's date: "Shop" on 31 January 2024 gives "Shop_2024-01-31.BRImage" in
  // the project's folder.
  void DownloadBackup() {
    const std::string proposed = Data().Project.Name() + "_" + rtl::FormatDateTime("yyyy-mm-dd", rtl::Now()) +
                                 ".BRImage";
    QString chosen = QFileDialog::getSaveFileName(
        Widget(), QStringLiteral("Bravel Application Image File Name"),
        Q(Data().Project.ProjectDir() + "/" + proposed),
        QStringLiteral("Bravel Application Image Files (*.BRImage);;All Files (*)"));
    // An empty name means the dialog was cancelled; nothing has been changed up to here.
    if (chosen.isEmpty())
      return;
    if (!chosen.contains('.'))
      chosen += QStringLiteral(".BRImage");
    Data().PackageFileName = S(chosen);
    FBackupStatus->setText(QString::fromUtf8(messages::BackupRunning));
    FBackup->setEnabled(false);
    DeploymentWizard().BeginBusy();
    Data().StartThread(Step(16), [this] {
      // The busy state ends and the button comes back before the result is looked at, so a failed
      // download can be tried again.
      DeploymentWizard().EndBusy(true);
      FBackup->setEnabled(true);
      if (!Data().ErrorText.empty()) {
        foundation::gui::ShowInformation(Data().ErrorText);
        return;
      }
      FBackupStatus->setText(QString::fromUtf8(messages::BackupDone));
      foundation::gui::ShowInformation(messages::BackupCreated);
    });
  }
  // Rebuilds the list from the data instead of editing single rows, so it shows what the last run
  // left in SecondaryDomains.
  void FillDomains() {
    FDomains->clear();
    for (int i = 0; i < Data().SecondaryDomains.Count(); ++i)
      FDomains->addItem(Q(Data().SecondaryDomains[i]));
  }
  // The common path of adding and removing a domain: the caller sets the domain in the data and
  // passes the steps. After an error the list keeps its old rows; otherwise it is filled anew.
  void DomainRun(TStepSet steps) {
    DeploymentWizard().BeginBusy();
    Data().StartThread(steps, [this] {
      DeploymentWizard().EndBusy(true);
      if (!Data().ErrorText.empty())
        foundation::gui::ShowError(Data().ErrorText);
      else
        FillDomains();
    });
  }
  void AddDomain() {
    std::string domain;
    if (!foundation::gui::InputQueryBox("Add Secondary Domain Name", "Domain Name:", domain))
      return;
    Data().DomainToAdd = domain;
    // Adding and removing differ in the first step, 17 or 18; both include step 19, which also
    // runs on entry to fill the list.
    DomainRun(Steps(17, 19));
  }
  void RemoveDomain() {
    if (!FDomains->currentItem()) {
      foundation::gui::ShowInformation(messages::SelectDomainFirst);
      return;
    }
    Data().DomainToRemove = S(FDomains->currentItem()->text());
    DomainRun(Steps(18, 19));
  }
  // Leaves everything as it was when the input box is cancelled. Otherwise the name goes into the
  // data before steps 20 and 25 start, and the list is rebuilt from the completion.
  void AddShare() {
    std::string user;
    if (!foundation::gui::InputQueryBox("Share admin access to this site with another user", "Bravel Username:",
                                        user))
      return;
    // Withdraws the permission until RefreshShares has looked at the site again, so a
    // GetState_Controls call in between disables both share buttons.
    FShareAllowed = false;
    Data().ShareUser = user;
    RunSteps(Steps(20, 25), [this] { RefreshShares(); }, true);
  }
  void RemoveShare() {
    if (!FShares->currentItem()) {
      // Nothing to remove from an empty list, and nothing to say.
      if (FShares->count() > 0)
        foundation::gui::ShowInformation(messages::SelectUserFirst);
      return;
    }
    FShareAllowed = false;
    // The list shows the user names unchanged, so the row's text can serve as the name to remove.
    Data().UnshareUser = S(FShares->currentItem()->text());
    RunSteps(Steps(21, 25), [this] { RefreshShares(); }, true);
  }
  // Starts from an empty list and no permission, and grants it only for a site that is found,
  // owned by this account and not a demonstration. In the other cases the buttons end up disabled;
  // a site that is not found gives no message.
  void RefreshShares() {
    FShares->clear();
    FShareAllowed = false;
    // The options may be absent, and the lookup may find no node; both end as a null pointer,
    // which each branch below tests before using it.
    TADS_NodeAllocation *node = Data().ServerOptions ? Data().ServerOptions->FindNodeByID(Data().NodeID) : nullptr;
    if (node && !node->IsOwned)
      foundation::gui::ShowInformation(messages::ShareOwnerOnly);
    else if (node && rtl::LowerCase(node->DeploymentMode) == "demonstration")
      foundation::gui::ShowInformation(messages::ShareNotDemo);
    else if (node) {
      FShareAllowed = true;
      for (int i = 0; i < node->SharedWith.Count(); ++i)
        FShares->addItem(Q(node->SharedWith[i]));
    }
    // Has to come last, since the share buttons are set from the flag decided above.
    GetState_Controls();
  }

  QStackedWidget *FTabs;
  QListWidget *FLogList, *FDomains, *FShares;
  QRadioButton *FAppLogs, *FAccessLogs;
  QPushButton *FOpen, *FBackup, *FAddDomain, *FRemoveDomain, *FAddShare, *FRemoveShare;
  QLabel *FBackupStatus;
  // Names as listed by the last run for action 3, those of access logs without their "~". FillLogs
  // reads one of the two by the chosen radio button.
  std::vector<std::string> FAppNames, FAccessNames;
  bool FShareAllowed = false;
};

// ---------------------------------------------------------------------------
// Agreement dialog and page

class TAgreementForm : public QDialog {
public:
  explicit TAgreementForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAgreementForm"));
    setWindowTitle(QStringLiteral("Bravel Integrated Hosting Terms and Conditions of Use"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Terms and Conditions Of Use"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Please read the following important information before continuing.")));
    auto *text = new QLabel(QStringLiteral("Please read the following Conditions of Use. You must accept the terms "
                                           "of this agreement before continuing with the deployment."));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *memo = new QPlainTextEdit(QString::fromUtf8(messages::ConditionsOfUse));
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo, 1);
    FAgree = new QRadioButton(QStringLiteral("I accept the agreement"));
    FAgree->setObjectName(QStringLiteral("rbAgree"));
    auto *disagree = new QRadioButton(QStringLiteral("I do not accespt the agreement"));
    disagree->setObjectName(QStringLiteral("rbDisagree"));
    layout->addWidget(FAgree);
    layout->addWidget(disagree);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("btnContinue"));
    // Neither answer is preselected, so OK stays disabled until one of them is chosen; either
    // choice enables it, and Accepted tells them apart.
    ok->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    resize(520, 420);
    for (QRadioButton *choice : {FAgree, disagree})
      QObject::connect(choice, &QRadioButton::toggled, ok, [ok] { ok->setEnabled(true); });
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  // True only for OK together with the accepting answer. Choosing it and then cancelling counts as
  // no, and so does OK with the refusal.
  bool Accepted() { return exec() == QDialog::Accepted && FAgree->isChecked(); }

private:
  QRadioButton *FAgree;
};

// Keeps the user from going on without accepting the conditions. FAgreed starts from the stored
// answer, changes with each reading of the form and is stored again only when the page is left
// forwards.
class TAgreementPage : public TDeploymentWizardFrame {
public:
  explicit TAgreementPage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "Conditions of Use") {
    // A user who accepted in an earlier run can go on at once, without opening the form.
    FAgreed = ReadUserHasAgreed();
    auto *layout = new QVBoxLayout(Widget());
    auto *heading = new QLabel(QStringLiteral("Bravel Integrated Hosting Terms and Conditions Of Use"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *text = new QLabel(QStringLiteral(
        "Bravel Integrated Hosting is a service for running Bravel applications on the web. In order to use this "
        "service you must read this document carefully and accept and comply with its terms and conditions."));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *read = new QPushButton(QStringLiteral("Read Terms and Conditions of Use"));
    read->setObjectName(QStringLiteral("ReadTermsButton"));
    layout->addWidget(read);
    layout->addStretch(1);
    QObject::connect(read, &QPushButton::clicked, read, [this] {
      TAgreementForm form(Widget()->window());
      // The new answer replaces the old one, so opening the form again and cancelling it withdraws
      // an earlier acceptance for this page. ButtonsUpdated then has to run for the Next button to
      // follow.
      FAgreed = form.Accepted();
      ButtonsUpdated();
    });
  }
  void ButtonsUpdated() override {
    // The form may be absent. Next also needs a following page, as an index of -1 means there is
    // none.
    if (Wizard.Form)
      Wizard.Form->SetNextEnabled(FAgreed && Wizard.NextPageIndex() != -1);
  }
  // Going back is free and stores nothing. Going forward is checked here as well as at the button,
  // because ButtonsUpdated does nothing without a form.
  bool ExitFrame(bool back) override {
    if (back)
      return true;
    if (!FAgreed) {
      foundation::gui::ShowInformation(messages::MustAgree);
      return false;
    }
    WriteUserHasAgreed(true);
    return true;
  }

private:
  bool FAgreed = false;
};

// ---------------------------------------------------------------------------
// Finish page

constexpr const char *const TickRunning[] = {"Compiling Project", "Preparing Space",      "Closing Down",
                                             "Uploading Files",   "Updating Database",    "Finalizing Deployment"};
// Indexed by the same tick number as the running captions, so both tables keep the same order.
// Their six entries also match the label arrays and the loops of the finish page.
constexpr const char *const TickDone[] = {"Project Compiled", "Space Prepared",   "Closed Down",
                                          "Files Uploaded",   "Database Updated", "Deployment Finalized"};

// Shows what is about to happen, runs the action and reports on it. Start locks the buttons and
// launches the thread, a timer calls Tick to poll the progress while it runs, and Completed stops
// the timer and shows success or the error with a way to try again.
class TFinishPage : public TDeploymentWizardFrame {
public:
  explicit TFinishPage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "") {
    auto *layout = new QVBoxLayout(Widget());
    FSummary = new QLabel;
    FSummary->setObjectName(QStringLiteral("Label_Summary"));
    FSummary->setWordWrap(true);
    FSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FSummary);
    FClickStart = new QLabel(QStringLiteral("Click Start to begin the process."));
    FClickStart->setObjectName(QStringLiteral("ClickStartLabel"));
    layout->addWidget(FClickStart);
    FTicks = new QWidget;
    FTicks->setObjectName(QStringLiteral("TickPanel"));
    auto *tickLayout = new QVBoxLayout(FTicks);
    tickLayout->setContentsMargins(0, 0, 0, 0);
    // Creates a row for all six ticks once; Start shows only those the chosen action needs.
    for (int i = 0; i < 6; ++i) {
      auto *row = new QHBoxLayout;
      FTickImages[i] = new QLabel(QString(QChar(0x2714)));
      FTickImages[i]->setObjectName(QStringLiteral("TickImage%1").arg(i));
      FTickImages[i]->setFixedWidth(18);
      FTickImages[i]->hide();
      FTickLabels[i] = new QLabel(QStringLiteral("-"));
      FTickLabels[i]->setObjectName(QStringLiteral("TickLabel%1").arg(i));
      row->addWidget(FTickImages[i]);
      row->addWidget(FTickLabels[i], 1);
      tickLayout->addLayout(row);
    }
    FDot = new QLabel(QString(QChar(0x25CF)));
    FDot->setObjectName(QStringLiteral("Dot"));
    FDot->hide();
    tickLayout->addWidget(FDot);
    FProgress = new QProgressBar;
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, 100);
    FProgress->hide();
    tickLayout->addWidget(FProgress);
    FTicks->hide();
    layout->addWidget(FTicks);
    FDetails = new QWidget;
    auto *details = new QFormLayout(FDetails);
    FUrl = new QLabel;
    FUrl->setObjectName(QStringLiteral("lblUrl"));
    // With this flag alone the label does not open links itself but emits linkActivated, which the
    // connection below passes to the system.
    FUrl->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(FUrl, &QLabel::linkActivated, FUrl, [](const QString &url) { foundation::ShellOpen(S(url)); });
    FServer = new QLabel;
    FServer->setObjectName(QStringLiteral("lblServer"));
    FSite = new QLabel;
    FSite->setObjectName(QStringLiteral("lblSiteName"));
    FProject = new QLabel;
    FProject->setObjectName(QStringLiteral("lblProject"));
    details->addRow(QStringLiteral("Url:"), FUrl);
    details->addRow(QStringLiteral("Server:"), FServer);
    details->addRow(QStringLiteral("Site Name:"), FSite);
    details->addRow(QStringLiteral("Project:"), FProject);
    layout->addWidget(FDetails);
    layout->addStretch(1);
    auto *row = new QHBoxLayout;
    FView = new QCheckBox(QStringLiteral("&View Vapp in the browser"));
    FView->setObjectName(QStringLiteral("ViewInBrowser"));
    FView->setChecked(true);
    FView->hide();
    row->addWidget(FView);
    row->addStretch(1);
    FStart = new QPushButton(QStringLiteral("&Start"));
    FStart->setObjectName(QStringLiteral("Button_Deploy"));
    row->addWidget(FStart);
    layout->addLayout(row);
    // Owned by the Start button and so destroyed with it. At 500 ms the dot changes twice a
    // second; the timer runs only between Start and Completed.
    FTimer = new QTimer(FStart);
    FTimer->setInterval(500);
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Tick(); });
    QObject::connect(FStart, &QPushButton::clicked, FStart, [this] { Start(); });
  }
  // Fills the summary and details anew when the page is shown, since the choices on earlier pages
  // may have changed. Finish stays disabled until Completed has run.
  void FrameShown() override {
    TDeploymentData &data = Data();
    DeploymentWizard().SetTitle("Ready");
    if (auto *form = dynamic_cast<project::gui::TWizardForm *>(Wizard.Form))
      form->FinishButton->setEnabled(false);
    const uint8_t action = data.Action;
    const char *verb = action == 0   ? "LAUNCH this application on"
                       : action == 1 ? "UPDATE the selected site on"
                                     : "CLOSE DOWN the selected site from";
    FSummary->setText(Q(rtl::Format(messages::ReadyTo, std::string(verb))));
    FSite->setText(Q(data.Description));
    FProject->setText(Q(data.Project.Name()));
    // A direct deployment shows the agent's domain. Otherwise the account's server with that
    // domain gives its name, and the general name for the hosting servers is used when there are
    // no options or no match.
    std::string server = data.AgentDomain;
    if (!data.DirectDeployment) {
      TADS_ServerAllocation *own = data.ServerOptions ? data.ServerOptions->FindServerByDomain(data.AgentDomain)
                                                      : nullptr;
      server = own ? own->ServerName : std::string(messages::BravelSpaceServers);
    }
    FServer->setText(Q(server));
    const QString url = Q(data.AppURL());
    // The address appears in the markup both as target and as text. Escaping keeps characters such
    // as "&" or a quote in it from being read as markup.
    FUrl->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
  }
  void ButtonsUpdated() override {
    // Puts the lock back whenever the wizard updates its buttons during a run; otherwise the user
    // could leave the page while the thread is working.
    if (auto *form = dynamic_cast<project::gui::TWizardForm *>(Wizard.Form); form && FRunning) {
      form->PreviousButton->setEnabled(false);
      form->NextButton->setEnabled(false);
    }
  }

private:
  // Serves the first start and "Try Again" alike, so it resets all that an earlier run may have
  // left: ticks, captions, progress and visibility.
  void Start() {
    TDeploymentData &data = Data();
    // A click while the pipeline is still at work is ignored, so no second run is started on the
    // same data.
    if (data.IsBusy())
      return;
    const uint8_t action = data.Action;
    // Feature 2 tells whether the project uses a database, which affects the ticks shown and the
    // steps run. The result is kept because Tick and Completed go through the same ticks.
    FShownTicks = FinishTicksOf(action, data.HasProjectFeature(2));
    // Hides all six rows first, since an earlier run may have shown ticks that this one does not
    // include.
    for (int i = 0; i < 6; ++i) {
      FTickImages[i]->hide();
      FTickLabels[i]->hide();
    }
    for (int tick : FShownTicks.Shown) {
      FTickLabels[tick]->setText(QString::fromUtf8(TickRunning[tick]));
      FTickLabels[tick]->show();
      FTickImages[tick]->setVisible(false);
    }
    FDot->show();
    // Set before the thread starts, so that a button update during the run already finds the page
    // locked.
    FRunning = true;
    auto *form = dynamic_cast<project::gui::TWizardForm *>(Wizard.Form);
    if (form) {
      form->PreviousButton->setEnabled(false);
      form->NextButton->setEnabled(false);
      form->FinishButton->setEnabled(false);
      form->setProperty("busy", true);
    }
    FSummary->hide();
    FStart->hide();
    FTimer->start();
    FProgress->setValue(FProgress->minimum());
    FTicks->show();
    FDetails->hide();
    FClickStart->hide();
    DeploymentWizard().SetTitle(DeploymentAction(action).ProgressTitle);
    // Comes last, when the display is ready; the completion brings control back to Completed.
    data.StartThread(FShownTicks.Steps, [this] { Completed(); });
  }
  // Polls the pipeline's state on the main thread, so the worker does not have to touch widgets.
  // The step is read once and used throughout, which keeps caption, ticks and progress bar
  // consistent within one call.
  void Tick() {
    TDeploymentData &data = Data();
    const uint8_t action = data.Action;
    const int step = data.CurrentStep;
    const int current = CurrentTickAt(action, step);
    FDot->setVisible(!FDot->isVisible());
    // The bar belongs to step 8 alone and is hidden during the others, though its value is still
    // updated below.
    FProgress->setVisible(step == 8);
    const std::string status = data.CurrentStatusText();
    FTickLabels[current]->setText(Q(TickRunning[current] + TickSuffix(step, status)));
    for (int tick : FShownTicks.Shown)
      if (tick != current && TickDoneAt(action, tick, step)) {
        FTickLabels[tick]->setText(QString::fromUtf8(TickDone[tick]));
        FTickImages[tick]->show();
      }
    // Maps the fraction to the bar's range: with 0 to 100, a progress of 0.37 gives 0 +
    // lround(37.0) = 37.
    FProgress->setValue(FProgress->minimum() +
                        int(std::lround((FProgress->maximum() - FProgress->minimum()) * data.Progress.load())));
  }
  // Unlocks the page, stops the polling and then takes one of two ways: all ticks done and Finish
  // offered, or the ticks hidden and the error shown with "Try Again".
  void Completed() {
    TDeploymentData &data = Data();
    FRunning = false;
    FProgress->hide();
    // Stopped before the captions are set, so no later Tick can put a running caption back over a
    // finished one.
    FTimer->stop();
    FSummary->show();
    auto *form = dynamic_cast<project::gui::TWizardForm *>(Wizard.Form);
    if (form) {
      form->setProperty("busy", false);
      form->CancelButton->setEnabled(false);
      form->FinishButton->setEnabled(true);
    }
    // Both texts must be empty: a site that was deployed but could not be started is also reported
    // as a failure.
    if (data.ErrorText.empty() && data.StartErrorText.empty()) {
      // Marks every shown tick as done, because the last steps may have ended between two timer
      // calls and never been seen by Tick.
      for (int tick : FShownTicks.Shown) {
        FTickLabels[tick]->setText(QString::fromUtf8(TickDone[tick]));
        FTickImages[tick]->show();
      }
      FDot->hide();
      DeploymentWizard().SetTitle("Done");
      FSummary->setText(QString::fromUtf8(DeploymentAction(data.Action).SuccessText));
      // Looking at the site makes sense after launching or updating only, actions 0 and 1, and for
      // projects with feature 1. Otherwise the box is cleared as well as hidden, since a hidden
      // box would still read as checked.
      const bool view = data.Action <= 1 && data.Project.HasFeature(1);
      FView->setVisible(view);
      if (!view)
        FView->setChecked(false);
      if (form)
        form->FinishButton->setText(QStringLiteral("&Finish"));
      return;
    }
    FTicks->hide();
    FSummary->setText(Q(FailureSummary(data.ErrorText, data.StartErrorText)));
    try {
      foundation::LogFile().WriteLine(FailureLogLine(data.ErrorText, data.StartErrorText));
    } catch (const std::exception &) {
      // The summary has said it; a log that cannot be written is no reason
      // to hide it.
    }
    DeploymentWizard().SetTitle("Error");
    if (form)
      form->FinishButton->setText(QStringLiteral("C&lose"));
    // The button keeps its connection to Start, so the new caption is all that a second attempt
    // needs.
    FStart->setText(QStringLiteral("&Try Again"));
    FStart->show();
  }

  QLabel *FSummary, *FClickStart, *FDot, *FUrl, *FServer, *FSite, *FProject;
  QLabel *FTickImages[6], *FTickLabels[6];
  QWidget *FTicks, *FDetails;
  QProgressBar *FProgress;
  QCheckBox *FView;
  QPushButton *FStart;
  QTimer *FTimer;
  // Set by Start and read by Tick and Completed; it has to stay unchanged during a run, or the
  // ticks shown would not match the steps running.
  TFinishTicks FShownTicks;
  // True from Start until Completed; ButtonsUpdated uses it to keep Previous and Next disabled.
  bool FRunning = false;
};

} // namespace

// The page classes cannot be named outside this source, so the wizard gets its pages through these
// functions. The caller owns the page, which keeps a reference to the wizard and must not outlive
// it.
std::unique_ptr<project::TWizardFrame> MakeUtilityPage(project::TWizard &wizard) {
  return std::make_unique<TUtilityPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeExtraFilesPage(project::TWizard &wizard) {
  return std::make_unique<TExtraFilesPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeAgreementPage(project::TWizard &wizard) {
  return std::make_unique<TAgreementPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeFinishPage(project::TWizard &wizard) {
  return std::make_unique<TFinishPage>(wizard);
}

} // namespace bravel::deploy::gui
