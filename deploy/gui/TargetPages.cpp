// The deployment wizard's log-on, action, target site, target server and
// name pages.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "deploy/DeploymentThread.h"
#include "deploy/Messages.h"
#include "deploy/gui/Messages.h"
#include "deploy/gui/WizardPages.h"
#include "foundation/Processes.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::deploy::gui {

namespace {

// The wizard data holds std::string and the widgets hold QString; both helpers convert as UTF-8,
// so text outside ASCII survives the round trip.
QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

// The edit is created without a parent. Ownership passes to Qt once the form is part of a page's
// layout, so the returned pointer is only for access and must not be deleted.
QLineEdit *AddEdit(QFormLayout &form, const char *caption, const char *name, bool password = false) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QString::fromUtf8(name));
  if (password)
    edit->setEchoMode(QLineEdit::Password);
  form.addRow(QString::fromUtf8(caption), edit);
  return edit;
}

QComboBox *AddList(QFormLayout &form, const char *caption, const char *name) {
  auto *list = new QComboBox;
  list->setObjectName(QString::fromUtf8(name));
  form.addRow(QString::fromUtf8(caption), list);
  return list;
}

// Replaces the entries but keeps the user's choice where its text still exists, matched exactly
// and by case. Otherwise the first entry is selected, and an empty list stays without a selection.
// Clearing and adding both move the current index, so callers whose list has a change handler
// block its signals first.
void FillList(QComboBox &list, const std::vector<std::string> &entries) {
  const QString kept = list.currentText();
  list.clear();
  for (const std::string &entry : entries)
    list.addItem(Q(entry));
  const int at = list.findText(kept);
  list.setCurrentIndex(at >= 0 ? at : 0);
}

// The hosting service's account registration page: the account service's
// host with the path "/register".
std::string RegistrationAddress(const std::string &serviceURL) {
  // The search for the end of the host must start behind the scheme's own slashes. With a
  // five-letter scheme "://" is found at 5, so the search starts at 8. Without a scheme it starts
  // at 0, and without a path or query the whole text is kept.
  const size_t scheme = serviceURL.find("://");
  const size_t hostEnd = serviceURL.find_first_of("/?", scheme == std::string::npos ? 0 : scheme + 3);
  return serviceURL.substr(0, hostEnd) + "/register";
}

// ---------------------------------------------------------------------------
// Log-on pages

class TDirectLoginPage : public TDeploymentWizardFrame {
public:
  explicit TDirectLoginPage(project::TWizard &wizard)
      : TDeploymentWizardFrame(wizard, "Welcome to Auto-Deployment Wizard") {
    auto *layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QString::fromUtf8(messages::LogOnInformation)));
    auto *form = new QFormLayout;
    FUser = AddEdit(*form, "Username", "UsernameEdit");
    FPassword = AddEdit(*form, "Password", "PasswordEdit", true);
    FAgent = AddEdit(*form, "Agent Domain", "AgentDomainEdit");
    FNodeDomain = AddEdit(*form, "Node Domain", "edtNodeDomainName");
    FNode = AddEdit(*form, "Node ID", "edtNodeID");
    layout->addLayout(form);
    layout->addStretch(1);
  }
  // Only the credentials and the agent domain are emptied on entry. The node's domain and ID are
  // filled from the wizard data by SetState_Controls.
  void EnterFrame(bool) override {
    FUser->clear();
    FPassword->clear();
    FAgent->clear();
  }
  void SetState_Controls() override {
    FNodeDomain->setText(Q(Data().AppDomain));
    FNode->setText(Q(Data().NodeID));
  }
  void GetState_Controls() override {
    TDeploymentData &data = Data();
    data.Password = S(FPassword->text());
    data.UserName = S(FUser->text());
    data.NodeID = S(FNode->text());
    data.AppDomain = S(FNodeDomain->text());
    data.AgentDomain = S(FAgent->text());
  }
  // The comparison reads the wizard data, not the edits, so GetState_Controls must have stored the
  // current input before this runs. A session counts as current only while agent domain, node ID,
  // user name and password equal those it was opened with. The node domain is not compared, so
  // changing that alone does not start a new log-on.
  bool ExitFrame(bool back) override {
    TDeploymentData &data = Data();
    if (back || (!data.AgentSessionKey.empty() && data.AgentDomain == data.SessionAgentDomain &&
                 data.NodeID == data.SessionNodeID && data.UserName == data.SessionUserName &&
                 data.Password == data.SessionPassword))
      return true;
    // The answer is false because the page must stay while the log-on step runs; moving on is left
    // to the callback, which updates the page set before NextPage picks from it.
    RunSteps(Step(1), [this] {
      DeploymentWizard().UpdatePages();
      Wizard.NextPage();
    });
    return false;
  }

private:
  QLineEdit *FUser, *FPassword, *FAgent, *FNodeDomain, *FNode;
};

// Log-on with an account alone. Unlike the direct log-on page it shows the stored user name and
// password again on entry, and it needs no agent or node input.
class THostingLoginPage : public TDeploymentWizardFrame {
public:
  explicit THostingLoginPage(project::TWizard &wizard)
      : TDeploymentWizardFrame(wizard, "Welcome to Bravel Integrated Hosting") {
    auto *layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QString::fromUtf8(messages::LogOnInformation)));
    auto *form = new QFormLayout;
    FUser = AddEdit(*form, "Username", "UsernameEdit");
    FPassword = AddEdit(*form, "Password", "PasswordEdit", true);
    layout->addLayout(form);
    FRemember = new QCheckBox(QStringLiteral("Remember password"));
    FRemember->setObjectName(QStringLiteral("CheckBoxRememberPassword"));
    layout->addWidget(FRemember);
    auto *register_ = new QHBoxLayout;
    register_->addWidget(new QLabel(QStringLiteral("Don't have Bravel account?")));
    // The address is built when the link is clicked, so it follows the account service setting in
    // force at that moment.
    register_->addWidget(MakeLink("Register now", [this] {
      foundation::ShellOpen(RegistrationAddress(Data().Settings.AccountServiceURL));
    }, "RegisterLink"));
    register_->addStretch(1);
    layout->addLayout(register_);
    layout->addStretch(1);
    // Enter in the password field acts like the Next button. The field itself is the context
    // object, so the connection ends with it.
    QObject::connect(FPassword, &QLineEdit::returnPressed, FPassword, [this] { Wizard.NextPage(); });
  }
  void EnterFrame(bool) override {
    FUser->setText(Q(Data().UserName));
    FPassword->setText(Q(Data().Password));
    // The box starts ticked whenever a user name is already known, whatever RememberPassword
    // holds; GetState_Controls then writes the box's state back.
    FRemember->setChecked(!Data().UserName.empty());
  }
  void GetState_Controls() override {
    Data().Password = S(FPassword->text());
    Data().UserName = S(FUser->text());
    Data().RememberPassword = FRemember->isChecked();
  }
  bool ExitFrame(bool back) override {
    TDeploymentData &data = Data();
    // An existing account session is reused only if neither user name nor password has changed
    // since it was opened. Going back needs no session.
    if (back || (!data.AccountSessionID.empty() && data.UserName == data.SessionUserName &&
                 data.Password == data.SessionPassword))
      return true;
    // Step 25 is started from the callback of step 1, so the two run in that order, and the page
    // changes only from the inner callback.
    RunSteps(Step(1), [this] {
      RunSteps(Step(25), [this] {
        DeploymentWizard().UpdatePages();
        Wizard.NextPage();
      });
    });
    return false;
  }

private:
  QLineEdit *FUser, *FPassword;
  QCheckBox *FRemember;
};

// ---------------------------------------------------------------------------
// Action page

class TModePage : public TDeploymentWizardFrame {
public:
  explicit TModePage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "Deployment Action") {
    auto *layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QStringLiteral("Please Select an Action:")));
    // The index of each of the first three captions is also its action number. The fourth button
    // has no caption because the list placed beside it serves as its label.
    const char *const captions[] = {"Launch a New Site", "&Update an Existing Site", "Close Down a Site", ""};
    const char *const names[] = {"rbLaunch", "rbUpdate", "rbClose", "rbOther"};
    for (int i = 0; i < 4; ++i) {
      FButtons[i] = new QRadioButton(QString::fromUtf8(captions[i]));
      FButtons[i]->setObjectName(QString::fromUtf8(names[i]));
      // The clicked signal comes from the user, not from setChecked, so SetState_Controls can tick
      // a button without calling Changed.
      QObject::connect(FButtons[i], &QRadioButton::clicked, FButtons[i], [this] { Changed(); });
    }
    FButtons[0]->setEnabled(false);
    for (int i = 0; i < 3; ++i)
      layout->addWidget(FButtons[i]);
    auto *row = new QHBoxLayout;
    // The fourth button sits in a nested row, but it ends up with the same parent widget as the
    // other three. Radio buttons exclude each other by parent, so moving it into a container of
    // its own would break the single choice.
    row->addWidget(FButtons[3]);
    FList = new QComboBox;
    FList->setObjectName(QStringLiteral("cmboDeploymentAction"));
    row->addWidget(FList, 1);
    layout->addLayout(row);
    layout->addStretch(1);
    QObject::connect(FList, &QComboBox::activated, FList, [this] { Changed(); });
  }
  // Actions 0 to 2 have their own buttons and higher numbers share the fourth. The list must be
  // enabled or disabled before FillList runs, since FillList reads that state to decide which
  // entries to build.
  void SetState_Controls() override {
    const uint8_t action = Data().Action;
    FButtons[action <= 2 ? action : 3]->setChecked(true);
    FList->setEnabled(FButtons[3]->isChecked());
    FillList();
  }
  void ButtonsUpdated() override {
    // The first radio button never takes the user anywhere.
    FButtons[0]->setEnabled(false);
    // The form may not be attached yet, hence the check. Next needs both a chosen action, with 7
    // standing for none chosen, and a page that follows.
    if (Wizard.Form)
      Wizard.Form->SetNextEnabled(Data().Action != 7 && Wizard.NextPageIndex() != -1);
  }
  bool ExitFrame(bool back) override {
    if (!back && Data().Action == 7) {
      foundation::gui::ShowInformation(messages::SelectAnAction);
      return false;
    }
    return true;
  }

private:
  // A disabled list carries an extra first entry, "Other", which labels the fourth button. An
  // enabled list drops it, so that index 0 means action 3 and index 2 means action 5. Adding or
  // reordering entries shifts the action numbers.
  void FillList() {
    const QSignalBlocker blocker(FList);
    FList->clear();
    if (!FList->isEnabled())
      FList->addItem(QStringLiteral("Other"));
    for (const char *entry : {"View Log Files", "Make Local Backup", "Add/Remove Domain Names",
                              "Share With Another Developer"})
      FList->addItem(QString::fromUtf8(entry));
    FList->setCurrentIndex(FList->isEnabled() && Data().Action > 2 ? Data().Action - 3 : 0);
  }
  // Handles clicks on the buttons and picks from the list. If action 1 is set and the user clicks
  // the fourth button, the list still shows "Other" at index 0, which gives action 3; FillList
  // then removes "Other" and selects index 0 again, now "View Log Files".
  void Changed() {
    FList->setEnabled(FButtons[3]->isChecked());
    int action = -1;
    for (int i = 0; i < 3; ++i)
      if (FButtons[i]->isChecked())
        action = i;
    if (FButtons[3]->isChecked())
      action = FList->currentIndex() + 3;
    // The frame is committed only on a real change, so clicking the chosen button again has no
    // effect on the data. The list is rebuilt either way, because its enabled state may have
    // changed.
    if (action >= 0 && action != Data().Action) {
      Data().Action = uint8_t(action);
      CommitFrame();
    }
    FillList();
  }

  QRadioButton *FButtons[4];
  QComboBox *FList;
};

// ---------------------------------------------------------------------------
// Target site page

class TSiteSelectionPage : public TDeploymentWizardFrame {
public:
  explicit TSiteSelectionPage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "Select Target Site") {
    auto *layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QStringLiteral("Please Select a Target Site:")));
    FList = new QComboBox;
    FList->setObjectName(QStringLiteral("cmboTargetNodes"));
    layout->addWidget(FList);
    auto *row = new QHBoxLayout;
    FShowAll = new QCheckBox(QStringLiteral("Show All Sites"));
    FShowAll->setObjectName(QStringLiteral("cbxShowAllSites"));
    row->addWidget(FShowAll);
    row->addStretch(1);
    // The entries point into the node list, so they are rebuilt after step 25 has run. Clearing
    // first also drops the remembered text, which leaves the choice to the stored node ID or the
    // first entry.
    row->addWidget(MakeLink("Refresh", [this] {
      RunSteps(Step(25), [this] {
        FList->clear();
        Fill();
      });
    }, "RefreshLink"));
    layout->addLayout(row);
    for (QLabel **label : {&FUrl, &FMode, &FGrade, &FShared}) {
      *label = new QLabel;
      layout->addWidget(*label);
    }
    FUrl->setObjectName(QStringLiteral("lblUrl"));
    FMode->setObjectName(QStringLiteral("lblDeploymentMode"));
    FGrade->setObjectName(QStringLiteral("lblServerGrade"));
    FShared->setObjectName(QStringLiteral("lblSharedWith"));
    // Links react to the mouse, but the label does not open them itself; linkActivated hands the
    // address to ShellOpen.
    FUrl->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(FUrl, &QLabel::linkActivated, FUrl, [](const QString &url) { foundation::ShellOpen(S(url)); });
    layout->addStretch(1);
    // Fill ticks this box itself when it falls back to all sites. Listening to clicked rather than
    // toggled keeps that from starting another Fill.
    QObject::connect(FShowAll, &QCheckBox::clicked, FShowAll, [this] { Fill(); });
    QObject::connect(FList, &QComboBox::currentIndexChanged, FList, [this] { ShowDetails(); });
  }
  // A list that already has entries is left alone, so returning to the page keeps the selection.
  void EnterFrame(bool) override {
    if (FList->count() == 0)
      Fill();
  }
  // Copies the selected site's identity into the wizard data for the following pages. With no
  // selection or no server options the data stays as it was; ServerOptions is needed to derive the
  // subdomain.
  void GetState_Controls() override {
    TADS_NodeAllocation *node = Selected();
    if (!node || !Data().ServerOptions)
      return;
    TDeploymentData &data = Data();
    data.AgentDomain = node->AgentDomainName;
    data.NodeID = node->NodeID;
    data.Description = node->Description;
    data.DeploymentMode = node->DeploymentMode;
    data.AppDomain = data.ServerOptions->NodeSubdomain(*node);
  }
  bool ExitFrame(bool back) override {
    if (back)
      return true;
    TADS_NodeAllocation *node = Selected();
    if (!node) {
      foundation::gui::ShowInformation(messages::SelectTargetSite);
      return false;
    }
    if (node->ServerIsDown) {
      foundation::gui::ShowInformation(messages::SiteServerDown);
      return false;
    }
    return true;
  }

private:
  // Entries carry plain pointers to nodes owned by ServerOptions, so a result may be used only
  // while those nodes exist. Null means that nothing is selected.
  TADS_NodeAllocation *Selected() const {
    return FList->currentIndex() < 0 ? nullptr
                                     : static_cast<TADS_NodeAllocation *>(FList->currentData().value<void *>());
  }
  // Lists the usable nodes, limited to this project unless all sites are shown; project names are
  // compared without regard to case. The selection goes to the node with the stored ID, then to a
  // sole entry, then to the previously shown text, and last to the first entry.
  void Fill() {
    const QString kept = FList->currentText();
    {
      // The first item added to an empty list becomes current by itself and would run ShowDetails
      // on a half-built list. The inner scope ends the blocking before the details are shown.
      const QSignalBlocker blocker(FList);
      FList->clear();
      TDeploymentServerOptions *options = Data().ServerOptions.get();
      const std::string project = rtl::LowerCase(Data().Project.Name());
      int selected = -1;
      if (options)
        for (const auto &node : options->Nodes) {
          if (!TDeploymentServerOptions::IsUsableNode(*node))
            continue;
          if (!FShowAll->isChecked() && rtl::LowerCase(node->ProjectName) != project)
            continue;
          FList->addItem(Q(TDeploymentServerOptions::NodeDisplayName(*node)),
                         QVariant::fromValue<void *>(node.get()));
          if (node->NodeID == Data().NodeID)
            selected = FList->count() - 1;
        }
      // If the earlier text is gone, findText gives -1 and max turns that into 0. On an empty list
      // this also yields 0, which is why the next statement passes -1 there.
      if (selected < 0)
        selected = FList->count() == 1 ? 0 : std::max(0, FList->findText(kept));
      FList->setCurrentIndex(FList->count() ? selected : -1);
    }
    // If the project has no site, the page switches to all sites and fills once more. The box is
    // then ticked, so this condition fails in the second pass and the recursion ends, even if the
    // list is still empty.
    if (FList->count() == 0 && !FShowAll->isChecked()) {
      FShowAll->setChecked(true);
      Fill();
      return;
    }
    // Signals were blocked while filling, so the labels have to be refreshed by hand.
    ShowDetails();
  }
  void ShowDetails() {
    TADS_NodeAllocation *node = Selected();
    if (!node) {
      FUrl->setText(QStringLiteral("Unknown"));
      FMode->clear();
      FGrade->clear();
      FShared->clear();
      return;
    }
    const QString url = Q("http://" + node->DomainName);
    // The label renders HTML, so the address is escaped before it goes into both the link target
    // and the visible text.
    FUrl->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
    FMode->setText(Q(node->DeploymentMode + " mode"));
    FGrade->setText(Q(node->ServerGrade + " grade"));
    const int shared = node->SharedWith.Count();
    // Ownership is tested first, so a site of another owner shows "Not Owned" whatever its sharing
    // list holds. An owned site shared with one developer names that developer; with three it
    // reads "Shared with 3 other developers".
    FShared->setText(!node->IsOwned    ? QStringLiteral("Not Owned")
                     : shared == 0     ? QString()
                     : shared == 1     ? Q("Shared with: " + node->SharedWith[0])
                                       : Q("Shared with " + std::to_string(shared) + " other developers"));
  }

  QComboBox *FList;
  QCheckBox *FShowAll;
  QLabel *FUrl, *FMode, *FGrade, *FShared;
};

// ---------------------------------------------------------------------------
// Target server page

class TServerSelectionPage : public TDeploymentWizardFrame {
public:
  explicit TServerSelectionPage(project::TWizard &wizard)
      : TDeploymentWizardFrame(wizard, "Select Target Server") {
    auto *layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QStringLiteral("Please Select a Target Server:")));
    auto *form = new QFormLayout;
    FServers = AddList(*form, "Server", "cmboServers");
    FRegions = AddList(*form, "Server Location", "comboRegion");
    FModes = AddList(*form, "Deployment Mode", "cmboDeploymentMode");
    FGrades = AddList(*form, "Server Grade", "cmboServerGrades");
    FInfo = new QLabel;
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);
    FInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps room for four lines, so that switching between shorter and longer info texts up to
    // that height does not move the controls below.
    FInfo->setMinimumHeight(4 * FInfo->fontMetrics().lineSpacing());
    form->addRow(QStringLiteral("Info:"), FInfo);
    layout->addLayout(form);
    layout->addWidget(MakeLink("Refresh", [this] {
      RunSteps(Step(25), [this] {
        FServers->clear();
        FillAll();
      });
    }, "RefreshLink"));
    layout->addStretch(1);
    // The order follows the dependencies: modes are looked up by region, and grades by region and
    // mode. The fill methods block their own list's signals, so each dependent list has to be
    // refilled explicitly here.
    QObject::connect(FServers, &QComboBox::currentIndexChanged, FServers, [this] {
      FillRegions();
      FillModes();
      FillGrades();
      Finish();
    });
    QObject::connect(FModes, &QComboBox::currentIndexChanged, FModes, [this] {
      FillGrades();
      Finish();
    });
    QObject::connect(FRegions, &QComboBox::currentIndexChanged, FRegions, [this] {
      FillGrades();
      FillModes();
      Finish();
    });
  }
  void EnterFrame(bool) override { FillAll(); }
  // Stores either an own server or the shared space, never both: an own server sets the agent
  // domain and leaves the location empty, while the shared space does the reverse. The description
  // is proposed anew on each call, using the server's name or "BravelSpace".
  void GetState_Controls() override {
    Finish();
    TDeploymentData &data = Data();
    TADS_ServerAllocation *server = Server();
    data.AgentDomain = server ? server->DomainName : std::string();
    data.ServerLocation = server ? std::string() : S(FRegions->currentText());
    data.ServerClass = S(FGrades->currentText());
    data.DeploymentMode = S(FModes->currentText());
    data.Description = ProposedDescription(data.ServerOptions.get(), data.Project.Name(),
                                           server ? server->ServerName : std::string("BravelSpace"));
  }
  bool ExitFrame(bool back) override {
    if (back)
      return true;
    const std::string mode = S(FModes->currentText()), grade = S(FGrades->currentText());
    // This comes first because "unavailable" is a placeholder entry in the lists, not a mode or
    // grade that CheckSpace could look up.
    if (mode == messages::Unavailable || grade == messages::Unavailable) {
      foundation::gui::ShowInformation(Refusal());
      return false;
    }
    TADS_ServerAllocation *server = Server();
    if (!server) {
      // CheckSpace may supply its own reason. If it gives none, or there are no server options to
      // ask, the general message about unallocated space is shown.
      std::string refusal;
      if (!Data().ServerOptions ||
          !Data().ServerOptions->CheckSpace(mode, grade, S(FRegions->currentText()), refusal)) {
        foundation::gui::ShowInformation(refusal.empty() ? std::string(deploy::messages::NoSpaceAllocated) : refusal);
        return false;
      }
      return true;
    }
    if (server->ServerIsDown) {
      foundation::gui::ShowInformation(messages::OwnServerDown);
      return false;
    }
    return true;
  }

private:
  // Index 0 is the fixed entry for the shared servers, and it carries no pointer. Null therefore
  // means shared space throughout this page, and also covers an empty list.
  TADS_ServerAllocation *Server() const {
    return FServers->currentIndex() <= 0
               ? nullptr
               : static_cast<TADS_ServerAllocation *>(FServers->currentData().value<void *>());
  }
  // The static empty list lets callers hold a reference even without server options. Otherwise the
  // reference points into ServerOptions and lasts no longer than that object.
  const rtl::TStringList &Locations() {
    static const rtl::TStringList none;
    return Data().ServerOptions ? Data().ServerOptions->Locations : none;
  }
  // Rebuilds the server list with its signals blocked, then runs the same chain as a change of
  // server. The earlier choice is found again by its display name; if it is gone, index 0 selects
  // the shared servers.
  void FillAll() {
    {
      const QSignalBlocker blocker(FServers);
      const QString kept = FServers->currentText();
      FServers->clear();
      FServers->addItem(QString::fromUtf8(messages::BravelSpaceServers));
      if (Data().ServerOptions)
        for (const auto &server : Data().ServerOptions->Servers)
          FServers->addItem(Q(TDeploymentServerOptions::ServerDisplayName(*server)),
                            QVariant::fromValue<void *>(server.get()));
      FServers->setCurrentIndex(std::max(0, FServers->findText(kept)));
    }
    FillRegions();
    FillModes();
    FillGrades();
    Finish();
  }
  // An own server has one fixed location, shown as "country, state", so the list gets a single
  // entry and Finish disables it.
  void FillRegions() {
    const QSignalBlocker blocker(FRegions);
    TADS_ServerAllocation *server = Server();
    FillList(*FRegions, server ? std::vector<std::string>{server->ServerCountry + ", " + server->ServerState}
                               : LocationRegions(Locations()));
  }
  void FillModes() {
    const QSignalBlocker blocker(FModes);
    TADS_ServerAllocation *server = Server();
    std::vector<std::string> modes;
    if (server) {
      if (server->ForDevelopment)
        modes.push_back("Development");
      if (server->ForProduction)
        modes.push_back("Production");
      if (modes.empty())
        modes.push_back(messages::Unavailable);
    } else
      modes = RegionModes(Locations(), S(FRegions->currentText()));
    // Must be read before the list is refilled, since FillList selects an entry itself. It is true
    // on the first fill, when the user has not had a mode to choose from.
    const bool none = FModes->currentIndex() < 0 || FModes->findText(FModes->currentText()) < 0;
    FillList(*FModes, modes);
    // On the first fill "Development" is preferred over the first entry: with "Production" and
    // "Development" offered, FillList picks 0 and this moves to 1. Later fills keep what FillList
    // chose.
    if (none || FModes->findText(FModes->currentText()) < 0)
      FModes->setCurrentIndex(std::max(0, FModes->findText(QStringLiteral("Development"))));
  }
  // Own servers offer the single grade "Business". For shared space the grades depend on region
  // and mode, so those two lists must be filled before this is called.
  void FillGrades() {
    const QSignalBlocker blocker(FGrades);
    FillList(*FGrades, Server() ? std::vector<std::string>{"Business"}
                                : RegionGrades(Locations(), S(FRegions->currentText()), S(FModes->currentText())));
  }
  // Gives the info text and the message in ExitFrame the same wording: it names the server if one
  // is selected, otherwise the region.
  std::string Refusal() {
    if (TADS_ServerAllocation *server = Server())
      return rtl::Format(messages::ServerUnable, TDeploymentServerOptions::ServerDisplayName(*server));
    return rtl::Format(messages::NoServerInRegion, S(FRegions->currentText()));
  }
  // Enabling and the info text.
  void Finish() {
    // Works from the four lists alone and changes no selection, so it can be called after each
    // refill. A list with a single entry is disabled, as there is nothing to choose. For an own
    // server that allows production only, regions, modes and grades all end up disabled and the
    // production text is shown.
    const bool bravelSpace = Server() == nullptr;
    const std::string mode = S(FModes->currentText()), grade = S(FGrades->currentText());
    FRegions->setEnabled(bravelSpace && FRegions->count() > 1);
    FGrades->setEnabled(bravelSpace && mode != "Demonstration" && FGrades->count() > 1);
    FModes->setEnabled(FModes->count() > 1);
    if (mode != messages::Unavailable && grade != messages::Unavailable)
      FInfo->setText(QString::fromUtf8(mode == "Demonstration" ? messages::DemonstrationInfo
                                       : mode == "Development" ? messages::DevelopmentInfo
                                                               : messages::ProductionInfo));
    else
      FInfo->setText(Q(Refusal()));
  }

  QComboBox *FServers, *FRegions, *FModes, *FGrades;
  QLabel *FInfo;
};

// ---------------------------------------------------------------------------
// Name page

class TNamePage : public TDeploymentWizardFrame {
public:
  explicit TNamePage(project::TWizard &wizard) : TDeploymentWizardFrame(wizard, "BravelSpace Domain Name") {
    auto *layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QStringLiteral("BravelSpace domain name for your Site:")));
    auto *form = new QFormLayout;
    FSpace = AddEdit(*form, "Your Unique BravelSpace Name:", "edtSpaceName");
    FSubdomain = AddEdit(*form, "Application Sub-domain:", "edtAppSubdomain");
    FDescription = AddEdit(*form, "Description:", "memDescription");
    FDescription->setMaxLength(250);
    layout->addLayout(form);
    FFull = new QLineEdit;
    FFull->setObjectName(QStringLiteral("edtFullDomainName"));
    FFull->setReadOnly(true);
    FFull->setFrame(false);
    layout->addWidget(FFull);
    auto *note = new QLabel(QStringLiteral("Please note that BravelSpace names cannot be changed once set."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    // textChanged also fires when code sets the text, so the full name follows both typing and the
    // values set on entry.
    for (QLineEdit *edit : {FSpace, FSubdomain})
      QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { ShowFullDomain(); });
  }
  void EnterFrame(bool) override {
    TDeploymentData &data = Data();
    FSpace->setText(Q(data.ProposedSpaceName()));
    // A subdomain is proposed only while the field is empty, so one the user has typed survives
    // leaving and re-entering the page. Space name and description are reloaded each time.
    if (FSubdomain->text().isEmpty())
      FSubdomain->setText(Q(ProposedSubdomain(data.ServerOptions.get(), data.Project.Name())));
    FDescription->setText(Q(data.Description));
    // Setting an unchanged text sends no signal, so the full name is also built here directly.
    ShowFullDomain();
  }
  // SpaceName is written only while it may still be chosen; otherwise AppDomain uses the proposed
  // space name. Subdomain "shop" in space "acme" gives AppDomain "shop.acme", without the hosting
  // domain that ShowFullDomain appends.
  void GetState_Controls() override {
    TDeploymentData &data = Data();
    const bool editable = SpaceEditable();
    FSpace->setEnabled(editable);
    const std::string subdomain = S(FSubdomain->text());
    if (editable) {
      data.SpaceName = S(FSpace->text());
      data.AppDomain = subdomain + "." + data.SpaceName;
    } else
      data.AppDomain = subdomain + "." + data.ProposedSpaceName();
    std::string description = S(FDescription->text());
    // The description is stored as a single line. Line breaks are removed, not replaced by spaces,
    // so "a\r\nb" becomes "ab".
    description.erase(std::remove_if(description.begin(), description.end(),
                                     [](char c) { return c == '\r' || c == '\n'; }),
                      description.end());
    data.Description = description;
  }
  bool ExitFrame(bool back) override {
    // Back always works: a taken domain only stops the way forward.
    if (back)
      return true;
    // A changed space name has to pass through step 2 before the page can be left. The callback
    // stores the copy taken here, not the field's text at that later time, so FClaimed matches the
    // name the step was started for and the step is not repeated for it.
    if (SpaceEditable() && FClaimed != S(FSpace->text())) {
      const std::string name = S(FSpace->text());
      RunSteps(Step(2), [this, name] {
        FClaimed = name;
        Wizard.NextPage();
      }, false, true);
      return false;
    }
    // The duplicate check uses the full name including the hosting domain, as shown in the
    // read-only field.
    const std::string domain = S(FFull->text());
    if (Data().ServerOptions && Data().ServerOptions->FindNodeByDomain(domain)) {
      foundation::gui::ShowInformation(rtl::Format(messages::DomainUsed, domain));
      return false;
    }
    return true;
  }

private:
  // A space name can be chosen only while no space domain exists yet and the deployment is not a
  // direct one.
  bool SpaceEditable() { return Data().SpaceDomain.empty() && !Data().DirectDeployment; }
  void ShowFullDomain() {
    FFull->setText(FSubdomain->text() + "." + FSpace->text() + "." + Q(Data().Settings.HostingDomain));
  }

  QLineEdit *FSpace, *FSubdomain, *FDescription, *FFull;
  // The space name last handled by step 2; it starts empty and lives as long as the page.
  std::string FClaimed;
};

} // namespace

// The page classes are local to this unit, so these functions are the way to create them. The
// caller owns the returned page, which keeps using the wizard it was given; the wizard must
// therefore outlive it.
std::unique_ptr<project::TWizardFrame> MakeDirectLoginPage(project::TWizard &wizard) {
  return std::make_unique<TDirectLoginPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeHostingLoginPage(project::TWizard &wizard) {
  return std::make_unique<THostingLoginPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeModePage(project::TWizard &wizard) {
  return std::make_unique<TModePage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeSiteSelectionPage(project::TWizard &wizard) {
  return std::make_unique<TSiteSelectionPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeServerSelectionPage(project::TWizard &wizard) {
  return std::make_unique<TServerSelectionPage>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeNamePage(project::TWizard &wizard) {
  return std::make_unique<TNamePage>(wizard);
}

} // namespace bravel::deploy::gui
