// The web service import wizard on the wizard framework.
#include "dbdesign/gui/WebServiceImportWizard.h"

#include "project/compilation/WebServiceImport.h"
#include "compiler/codegen/WsdlClientGenerator.h"
#include "compiler/codegen/WsdlImport.h"
#include "dbdesign/WebServiceImport.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Wizard.h"
#include "project/gui/WizardForm.h"
#include "shell/RibbonActions.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace bravel::dbdesign::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

constexpr char LocationTitle[] = "Web Service File";
constexpr char ContentTitle[] = "Web Service Content";
constexpr char OptionsTitle[] = "Browser Code Generation";
constexpr char FinishedTitle[] = "Wizard Complete";

// The state the pages share. Each page copies its controls in and out of it, and DoFinish works
// from it alone, without asking the pages.
struct TImportWebServiceData : project::TWizardData {
  std::string Location;
  std::string ServiceName;
  // 0 opens the new module when the wizard ends.
  int ViewChoice = 0;
  TWebServiceChoices Choices;
  // The document the content page read, for its methods.
  std::unique_ptr<compiler::codegen::TWsdlImportDocument> Document;
};

class TImportWebServiceWizard;

// Common base of the wizard's pages. It casts the general wizard and its data to the import's own
// types without a check, so these pages can be registered only with TImportWebServiceWizard.
class TServicePage : public project::gui::TWizardPage {
public:
  explicit TServicePage(project::TWizard &wizard) : TWizardPage(wizard), FLayout(new QVBoxLayout(Widget())) {
    FLayout->setContentsMargins(0, 0, 0, 0);
  }
  TImportWebServiceData &Data() { return *static_cast<TImportWebServiceData *>(Wizard.Data); }
  project::TBRProject &Project();

protected:
  // Labels are appended to the page's layout in the order of the calls, so a call's place in a
  // constructor sets its place on the page.
  QLabel *Label(const char *name, const QString &text) {
    auto *label = new QLabel(text, Widget());
    label->setObjectName(name);
    label->setWordWrap(true);
    FLayout->addWidget(label);
    return label;
  }
  QVBoxLayout *FLayout;
};

// Runs from location to content, options and finish. The content page reads the document to show
// its methods and settle the module name, the options page picks browser or server code, and
// DoFinish reads the document once more to generate the module. Nothing in the project changes
// before DoFinish.
class TImportWebServiceWizard : public project::TWizard {
public:
  explicit TImportWebServiceWizard(project::TBRProject &project);
  void DataChanged() override { UpdatePages(); }
  void DoFinish() override;
  void UpdatePages() {
    // The options are for projects with a server side only.
    if (project::TRegisteredFrame *options = FindFrame("TFrame_WebServiceOptions"))
      options->Enabled = FProject.HasServerSide();
    // The index is below zero while no page is current, as the first half of the next test allows
    // for; that half must stay first, since it keeps a negative index out of Frames. Finish
    // otherwise shows only on the last enabled page.
    const int current = IndexOfFrame(CurrentFrame);
    ShowFinishButton(current < 0 || LastEnabledFrameClass() == Frames[size_t(current)].FrameClass);
  }
  project::TBRProject &Project() const { return FProject; }

private:
  project::TBRProject &FProject;
  TImportWebServiceData FData;
};

// Defined outside the class because the cast needs the complete wizard type, which is only
// declared when TServicePage is written.
project::TBRProject &TServicePage::Project() { return static_cast<TImportWebServiceWizard &>(Wizard).Project(); }

// The location: a WSDL file or an address.
class TNamePage : public TServicePage {
public:
  explicit TNamePage(project::TWizard &wizard) : TServicePage(wizard) {
    Title = LocationTitle;
    Label("InfoLabel", QStringLiteral("This wizard imports a web service into your project as a code module.\n\n"
                                      "Enter the path of the WSDL file that describes the web service. A URL may "
                                      "be given instead, for example http://www.example.com/service?wsdl"));
    auto *row = new QHBoxLayout;
    FEdit = new QLineEdit(Widget());
    FEdit->setObjectName("LocationEdit");
    row->addWidget(FEdit, 1);
    auto *browse = new QPushButton(QStringLiteral("&Browse"), Widget());
    browse->setObjectName("BrowseButton");
    row->addWidget(browse);
    FLayout->addLayout(row);
    FLayout->addStretch();
    // A cancelled file dialog returns an empty string, and the typed location then stays.
    QObject::connect(browse, &QPushButton::clicked, Widget(), [this] {
      const QString chosen =
          QFileDialog::getOpenFileName(Widget(), QString(), FEdit->text(),
                                       QStringLiteral("Web Service Description Files (*.WSDL *.wsdl);;All Files (*)"));
      if (!chosen.isEmpty())
        FEdit->setText(chosen);
    });
  }
  void SetState_Controls() override { FEdit->setText(Q(Data().Location)); }
  // Trimmed, so blanks around a pasted path or address do not reach the location check or the
  // loader.
  void GetState_Controls() override { Data().Location = FEdit->text().trimmed().toStdString(); }
  // The direction is ignored: a location that fails the check holds the page either way and puts
  // the cursor back in the box.
  bool ExitFrame(bool) override {
    GetState_Controls();
    if (IsWebServiceLocation(Data().Location))
      return true;
    FEdit->setFocus();
    return false;
  }

private:
  QLineEdit *FEdit;
};

// The service's methods and the module's name.
class TContentPage : public TServicePage {
public:
  explicit TContentPage(project::TWizard &wizard) : TServicePage(wizard) {
    Title = ContentTitle;
    FDescription = Label("DescriptionLabel", QString());
    FTree = new QTreeWidget(Widget());
    FTree->setObjectName("MethodTree");
    FTree->setHeaderHidden(true);
    FLayout->addWidget(FTree, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Module name:"), Widget()));
    FName = new QLineEdit(Widget());
    FName->setObjectName("ServiceNameEdit");
    row->addWidget(FName, 1);
    FLayout->addLayout(row);
  }
  // Coming back keeps the tree, the document and the name the user typed. Going forward reads the
  // location anew, even an unchanged one, and replaces the name with the document's.
  void EnterFrame(bool back) override {
    if (back)
      return;
    // Cleared before the location is tested, so the early return below leaves an empty page and
    // not the methods of an earlier document.
    FName->clear();
    FDescription->clear();
    FTree->clear();
    TImportWebServiceData &data = Data();
    if (!IsWebServiceLocation(data.Location))
      return;
    data.Document = std::make_unique<compiler::codegen::TWsdlImportDocument>(true);
    {
      // The inner block ends the wait message's life right after the load, before an error box can
      // open.
      project::TWaitMessage wait("Analyzing the WSDL file, please wait...");
      data.Document->LoadFromLocation(data.Location);
    }
    // Errors are shown but do not stop the filling: whatever was read still appears, and ExitFrame
    // refuses to go forward while the list is not empty.
    if (!data.Document->Errors.empty()) {
      std::string text;
      for (const std::string &error : data.Document->Errors)
        text += (text.empty() ? "" : "\n") + error;
      foundation::gui::ShowError(text);
    }
    // Only a suggestion; the user can edit it, and GetState_Controls stores the edited text back.
    data.ServiceName = data.Document->ServiceName;
    FDescription->setText(Q(data.Document->Description));
    for (const auto &method : data.Document->WebMethods) {
      auto *node = new QTreeWidgetItem(FTree, QStringList(Q(method->Name)));
      if (!method->Documentation.empty()) {
        auto *note = new QTreeWidgetItem(node, QStringList(Q(method->Documentation)));
        note->setForeground(0, QBrush(Qt::blue));
      }
      // A function's one output is its result, not a parameter.
      int outputs = 0;
      // Points at the last output found. It is compared by address below, so the loops must go on
      // using references and not copies of the parameters.
      const compiler::codegen::TWsdlField *output = nullptr;
      for (const compiler::codegen::TWsdlField &parameter : method->Parameters)
        if (parameter.Direction & compiler::codegen::DirectionOutput) {
          ++outputs;
          output = &parameter;
        }
      // One pure output is the result and is left out of the tree. A single parameter that is both
      // input and output stays listed, and with two outputs both are listed. The count is tested
      // first, so output is not null when it is read.
      const bool result = outputs == 1 && !(output->Direction & compiler::codegen::DirectionInput);
      for (const compiler::codegen::TWsdlField &parameter : method->Parameters) {
        if (result && &parameter == output)
          continue;
        // A parameter without a type is shown as a string: an untyped output called Total reads
        // "Total: string (output)".
        std::string text = parameter.Name + ": " + (parameter.Type ? parameter.Type->Name : std::string("string"));
        if (parameter.Direction & compiler::codegen::DirectionOutput)
          text += " (output)";
        new QTreeWidgetItem(node, QStringList(Q(text)));
      }
    }
    FTree->expandAll();
    SetState_Controls();
  }
  void SetState_Controls() override { FName->setText(Q(Data().ServiceName)); }
  void GetState_Controls() override { Data().ServiceName = FName->text().trimmed().toStdString(); }
  // Going back only stores the name. Going forward needs a document read without errors, and then
  // either the user's consent to replace an item of that name or a name the project accepts.
  bool ExitFrame(bool back) override {
    GetState_Controls();
    if (back)
      return true;
    TImportWebServiceData &data = Data();
    if (!data.Document || !data.Document->Errors.empty()) {
      FName->setFocus();
      return false;
    }
    project::TBRProject &project = Project();
    // The item's name is derived from the service name and the package prefix. The options page
    // and DoFinish derive it the same way, and all three must agree or the item replaced would not
    // be the one the user was asked about.
    const std::string name = WebServiceModuleName(data.ServiceName, project.Data->GetPackagePrefix());
    // A name already in the project skips ValidateItemName and asks about replacing instead. Yes
    // only lets the user go on; the old item is removed in DoFinish. No falls through to the name
    // box.
    if (project::TBRProjectItem *item = project.FindItem(name)) {
      if (foundation::gui::ConfirmYesNo(ReplaceItemQuestion(item->Kind)))
        return true;
    } else {
      std::string message;
      if (project.ValidateItemName(name, project.Data->GetCodeLanguage(), nullptr, message))
        return true;
      foundation::gui::ShowError(message);
    }
    FName->setFocus();
    return false;
  }

private:
  QLabel *FDescription;
  QTreeWidget *FTree;
  QLineEdit *FName;
};

// Browser or server code (projects with a server side).
class TOptionsPage : public TServicePage {
public:
  explicit TOptionsPage(project::TWizard &wizard) : TServicePage(wizard) {
    Title = OptionsTitle;
    Label("QuestionLabel", QStringLiteral("Do you want to call external Web Services directly from the browser?"));
    FYes = new QRadioButton(QStringLiteral("Yes"), Widget());
    FYes->setObjectName("YesButton");
    FNo = new QRadioButton(QStringLiteral("No"), Widget());
    FNo->setObjectName("NoButton");
    FNoServer = new QCheckBox(QStringLiteral("Do not generate server-side  code"), Widget());
    FNoServer->setObjectName("NoServerCodeCheck");
    FProxy = new QCheckBox(QStringLiteral("Use server-side proxy"), Widget());
    FProxy->setObjectName("ProxyCheck");
    // The casts give the list one element type; without them the mixed button and check box
    // pointers would not deduce.
    for (QWidget *control : {static_cast<QWidget *>(FYes), static_cast<QWidget *>(FNo),
                             static_cast<QWidget *>(FNoServer), static_cast<QWidget *>(FProxy)})
      FLayout->addWidget(control);
    FLayout->addStretch();
    // Watching Yes is enough: radio buttons with one parent exclude each other, so choosing No
    // also toggles Yes.
    QObject::connect(FYes, &QRadioButton::toggled, Widget(), [this] { ShowChoices(); });
  }
  void EnterFrame(bool back) override {
    if (back)
      return;
    // Re-importing into a code module starts from its sides.
    TImportWebServiceData &data = Data();
    project::TBRProject &project = Project();
    // Only an existing module with data overrides the choices; for a new name or another kind of
    // item they stay as they were.
    if (project::TBRProjectItem *item =
            project.FindItem(WebServiceModuleName(data.ServiceName, project.Data->GetPackagePrefix()));
        item && item->Kind == project::ikModule && item->Data)
      ChoicesOfModuleKind(item->Data->GetModuleKind(), data.Choices);
    SetState_Controls();
  }
  // ShowChoices is called outright because toggled does not fire when Yes already has the wanted
  // state. The server box is worded as a negative, so it shows the opposite of Server.
  void SetState_Controls() override {
    const TWebServiceChoices &choices = Data().Choices;
    (choices.Browser ? FYes : FNo)->setChecked(true);
    FNoServer->setChecked(!choices.Server);
    FProxy->setChecked(choices.Proxy);
    ShowChoices();
  }
  // Read this way, at least one of Browser and Server is true. With Yes, "no server code"
  // unchecked and the proxy checked, all three are true; with No the result is server only and no
  // proxy, whatever the two boxes hold.
  void GetState_Controls() override {
    TWebServiceChoices &choices = Data().Choices;
    choices.Browser = FYes->isChecked();
    // Without browser code the module is the server's.
    choices.Server = !choices.Browser || !FNoServer->isChecked();
    choices.Proxy = choices.Browser && FProxy->isChecked();
  }

private:
  // Hiding a box does not clear its check, so switching to No and back to Yes keeps the user's
  // settings. GetState_Controls therefore has to ignore both boxes under No.
  void ShowChoices() {
    FNoServer->setVisible(FYes->isChecked());
    FProxy->setVisible(FYes->isChecked());
  }
  QRadioButton *FYes, *FNo;
  QCheckBox *FNoServer, *FProxy;
};

class TFinishedPage : public TServicePage {
public:
  explicit TFinishedPage(project::TWizard &wizard) : TServicePage(wizard) {
    Title = FinishedTitle;
    Label("FinishLabel", QStringLiteral("Click Finish to create your web service.\n\n\nAfter the wizard creates the "
                                        "web service, what would you like to do?"));
    FView = new QCheckBox(QStringLiteral("View the generated code for the Web Service"), Widget());
    FView->setObjectName("ViewCodeCheck");
    FLayout->addWidget(FView);
    FLayout->addStretch();
  }
  void SetState_Controls() override { FView->setChecked(Data().ViewChoice == 0); }
  // DoFinish tests only for 0, so an unchecked box just has to give some other number.
  void GetState_Controls() override { Data().ViewChoice = FView->isChecked() ? 0 : 3; }

private:
  QCheckBox *FView;
};

// Data must be a TImportWebServiceData, as the pages cast it back to that type. It points at a
// member, so it lives exactly as long as the wizard.
TImportWebServiceWizard::TImportWebServiceWizard(project::TBRProject &project) : FProject(project) {
  Data = &FData;
  FData.Choices = InitialWebServiceChoices(project.HasServerSide(), project.HasBrowserSide());
  const uint8_t all = project::WizardModes({0, 1, 2});
  RegisterFrame<TNamePage>("TFrame_WebServiceName", all);
  RegisterFrame<TContentPage>("TFrame_WebServiceContent", all);
  // UpdatePages looks this page up by the same string; with a different one it would find nothing
  // and the page would not be switched off for projects without a server side.
  RegisterFrame<TOptionsPage>("TFrame_WebServiceOptions", all);
  RegisterFrame<TFinishedPage>("TFrame_WebServiceFinished", all);
  // Has to follow the registrations, since it sets Enabled on a page already registered.
  UpdatePages();
}

// Works in three stages: read the document and generate its code in memory, replace the item in
// the project, then build the module from the document. A failure in any stage shows a message and
// returns.
void TImportWebServiceWizard::DoFinish() {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    return;
  const std::string name = WebServiceModuleName(FData.ServiceName, FProject.Data->GetPackagePrefix());
  const TWebServiceChoices &choices = FData.Choices;
  const bool server = choices.Server, browser = choices.Browser;
  const std::string failure = "Cannot create module for WSDL file \"" + FData.Location + "\".\r\n";
  project::TWaitMessage wait("The wizard is working, please wait...");
  // The document is read again and its code made before anything of the
  // project changes: a failure leaves an item of that name as it was.
  compiler::codegen::TWsdlImportDocument document(true);
  document.LoadFromLocation(FData.Location);
  // Set after the load, which fills in the document's own service name; the user's choice would
  // otherwise be lost.
  document.ServiceName = FData.ServiceName;
  document.ModuleName = name;
  std::string problem;
  for (const std::string &error : document.Errors)
    problem += (problem.empty() ? "" : "\n") + error;
  // Generation is skipped when the load reported errors. An exception from a generator becomes
  // text as well, so both kinds of failure end in the one message below.
  if (problem.empty())
    try {
      if (server)
        compiler::codegen::GenerateWsdlServerCode(document);
      if (browser)
        compiler::codegen::GenerateWsdlBrowserCode(document);
    } catch (const std::exception &error) {
      problem = error.what();
    }
  if (!problem.empty()) {
    foundation::gui::ShowInformation(failure + problem);
    return;
  }
  // The first change to the project. The old item goes before the new one is made because both
  // have the same name; the user agreed to this on the content page.
  if (project::TBRProjectItem *old = FProject.FindItem(name))
    manager->RemoveProjectItem(old, true, false, true);
  // The client units are Pascal whatever the project's language.
  project::TBRProjectItem *item =
      manager->NewProjectItem(FProject, project::ikModule, WebServiceModuleKind(choices), name, false, false, false,
                              false, 0);
  if (!item) {
    foundation::gui::ShowInformation(failure + "The module cannot be made.");
    return;
  }
  std::string error;
  // The error text comes from GenerateModule and is shown as it is, without the common prefix used
  // above.
  if (!compiler::build::GenerateModule(document, *item, server, browser, error)) {
    foundation::gui::ShowInformation(error);
    return;
  }
  if (FData.ViewChoice == 0)
    item->ShowEditor();
}

} // namespace

// The wizard and the data its pages share live on the stack for this one run, so each run starts
// with fresh choices.
bool RunWebServiceImportWizard(project::TBRProject &project) {
  TImportWebServiceWizard wizard(project);
  return wizard.Execute();
}

static void InstallWebServiceImportWizard() {
  // The first function runs the wizard, the second tells whether a project is open. Both ask for
  // the manager on every call, because the open project can change after the command is installed,
  // and both allow for there being no manager.
  shell::SetDatabaseToolCommand("ACT_ImportWebService", {[] {
                                  project::TProjectManager *manager = project::ProjectManager();
                                  if (project::TBRProject *open = manager ? manager->GetProject() : nullptr)
                                    RunWebServiceImportWizard(*open);
                                }, [] {
                                  project::TProjectManager *manager = project::ProjectManager();
                                  return manager && manager->GetProject();
                                }});
}

// Puts an empty command under the same name, so the name must match the one used on installing.
static void UninstallWebServiceImportWizard() { shell::SetDatabaseToolCommand("ACT_ImportWebService", {}); }

foundation::TStartupStep WebServiceImportWizardStep() { return {"WebServiceImportWizard", InstallWebServiceImportWizard, UninstallWebServiceImportWizard, {}}; }

} // namespace bravel::dbdesign::gui
