// "New Project Item" and the New Item command.
#include "project/gui/NewItemDialog.h"

#include <memory>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

namespace bravel::project::gui {

namespace {

// Asks for the name and the kind-specific choices of a new item and has the project manager create
// it. One record for the process, reached through NewItemInfo(), carries data both ways: the
// command puts project and kind in it before the form is built, the form fills its controls from
// it, and accepting copies the answers back for the command to read. The code language travels
// beside the record, in FLanguage. The module kind also outlives the process in the configuration
// file, written back once the dialog is accepted.
constexpr const char SettingsSection[] = "NewProjectItemDialog";
constexpr const char OverwriteQuestion[] =
    "File with specified name exists at specified location. Do you want to overwrite with the new file?";

std::unique_ptr<TNewItemInfo> GInfo;

} // namespace

// The project is taken only when the record is made, so later runs must set Project themselves, as
// RunNewItemCommand does; otherwise the pointer may be that of an earlier project.
TNewItemInfo &NewItemInfo() {
  if (!GInfo) {
    GInfo = std::make_unique<TNewItemInfo>();
    if (TProjectManager *manager = ProjectManager())
      GInfo->Project = manager->Project;
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    const int remembered = ini->ReadInteger(SettingsSection, "ModuleKind", 0);
    // A stored value outside 0 to 2 counts as 0, since it becomes an index into the three entries
    // of ModuleKindComboBox: 7 gives 0, 2 stays 2.
    GInfo->ModuleKind = remembered >= 0 && remembered <= 2 ? remembered : 0;
  }
  return *GInfo;
}

void SaveNewItemSettings() {
  if (!GInfo)
    return;
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
  ini->WriteInteger(SettingsSection, "ModuleKind", GInfo->ModuleKind);
  ini->UpdateFile();
}

std::string NewItemBaseName(int kind) {
  // The position is the item kind, so the order must not change: 4 gives "WebMethod", while 10,
  // the kind of a fresh record, gives an empty string.
  static const char *const names[] = {"Table", "Query",   "Form", "Report", "WebMethod", "Module",
                                      "Project", "Generic", "Page", "Widget"};
  return kind >= 0 && kind < 10 ? names[kind] : "";
}

TNewItemForm::TNewItemForm(QWidget *parent, int language) : QDialog(parent), FLanguage(language) {
  setObjectName(QStringLiteral("NewItemForm"));
  setWindowTitle(QStringLiteral("New Project Item"));
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  NameLabel = new QLabel(QStringLiteral("Name"), this);
  NameLabel->setObjectName(QStringLiteral("NameLabel"));
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  NameEdit->setMinimumWidth(220);
  grid->addWidget(NameLabel, 0, 0);
  grid->addWidget(NameEdit, 0, 1);
  ModuleKindComboBox = new QComboBox(this);
  ModuleKindComboBox->setObjectName(QStringLiteral("ModuleKindComboBox"));
  ModuleKindComboBox->addItems({QStringLiteral("Server"), QStringLiteral("Browser"), QStringLiteral("Dual")});
  LanguageComboBox = new QComboBox(this);
  LanguageComboBox->setObjectName(QStringLiteral("LanguageComboBox"));
  LanguageComboBox->addItems({QStringLiteral("Bravel Basic"), QStringLiteral("Bravel Pascal"),
                              QStringLiteral("Bravel C#"), QStringLiteral("Bravel Java")});
  QueryKindComboBox = new QComboBox(this);
  QueryKindComboBox->setObjectName(QStringLiteral("QueryKindComboBox"));
  QueryKindComboBox->addItems({QStringLiteral("Visual"), QStringLiteral("Pass-Through")});
  grid->addWidget(ModuleKindComboBox, 1, 1);
  grid->addWidget(LanguageComboBox, 2, 1);
  grid->addWidget(QueryKindComboBox, 3, 1);
  layout->addLayout(grid);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Text the user enters is remembered under the current kind and stops further proposals.
  // Clearing the box empties the slot, so the next change of a combo box brings a new proposal.
  connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    const int kind = NewItemInfo().Kind;
    if (!FProposing && kind >= 0 && kind < int(FTypedNames.size()))
      FTypedNames[size_t(kind)] = text.toStdString();
  });
  const auto changed = [this] {
    UpdateControls();
    ProposeName();
  };
  connect(ModuleKindComboBox, &QComboBox::currentIndexChanged, this, changed);
  connect(QueryKindComboBox, &QComboBox::currentIndexChanged, this, changed);
  FormShow();
}

void TNewItemForm::FormShow() {
  TNewItemInfo &info = NewItemInfo();
  TBRProject *project = info.Project;
  if (project) {
    // A server side alone forces 0 and a missing server side forces 1, whatever was remembered;
    // the remembered kind stands only with both sides.
    if (project->HasServerSide() && !project->HasBrowserSide())
      info.ModuleKind = 0;
    else if (!project->HasServerSide())
      info.ModuleKind = 1;
  }
  // Keeps the selections below from running the changed handler halfway through; UpdateControls
  // and ProposeName are called once at the end instead.
  const QSignalBlocker moduleQuiet(ModuleKindComboBox), queryQuiet(QueryKindComboBox);
  ModuleKindComboBox->setCurrentIndex(info.ModuleKind);
  if (info.Kind == ikTable) {
    QueryKindComboBox->clear();
    QueryKindComboBox->addItems({QStringLiteral("Standard"), QStringLiteral("Custom")});
    const bool appDatabase = project && project->UsesAppDatabase();
    // QueryKind may still hold the value of an earlier item: a 2 left by a pass-through query
    // shows as Standard here. Where UsesAppDatabase() does not hold, the choice is Custom and
    // UpdateControls locks it.
    QueryKindComboBox->setCurrentIndex(appDatabase ? (info.QueryKind == 1 ? 1 : 0) : 1);
  } else if (info.Kind == ikQuery) {
    QueryKindComboBox->setCurrentIndex(info.QueryKind == 2 ? 1 : 0);
  }
  const char *language = FLanguage == 0   ? "Bravel Pascal"
                         : FLanguage == 2 ? "Bravel C#"
                         : FLanguage == 3 ? "Bravel Java"
                                          : "Bravel Basic";
  // Picked by text because the list order differs from the language codes: code 0 is Pascal, which
  // stands second in the list. CopyToInfo maps the text back to the code.
  LanguageComboBox->setCurrentText(QString::fromLatin1(language));
  // The language is carried, not chosen here.
  LanguageComboBox->hide();
  UpdateControls();
  ProposeName();
  NameEdit->setFocus();
  NameEdit->selectAll();
}

// CopyToInfo reads the boxes even when they are hidden or disabled, so the index FormShow gave
// them then counts as the answer.
void TNewItemForm::UpdateControls() {
  const TNewItemInfo &info = NewItemInfo();
  const TBRProject *project = info.Project;
  const bool both = project && project->HasAllFeatures({0, 1});
  ModuleKindComboBox->setVisible(info.Kind == ikModule && both);
  QueryKindComboBox->setVisible(info.Kind == ikTable || (info.Kind == ikQuery && project && project->HasServerSide()));
  QueryKindComboBox->setEnabled(!(info.Kind == ikTable && !(project && project->UsesAppDatabase())));
}

void TNewItemForm::ProposeName() {
  TNewItemInfo &info = NewItemInfo();
  if (!info.Project || info.Kind < 0 || info.Kind >= int(FTypedNames.size()) ||
      !FTypedNames[size_t(info.Kind)].empty())
    return;
  std::string name;
  info.Project->MakeUniqueItemName(info.Kind, NewItemBaseName(info.Kind), name, 1);
  // Tells the textChanged handler that this text is a proposal. Without the flag it would be
  // stored as typed and block later proposals for the kind.
  FProposing = true;
  NameEdit->setText(QString::fromStdString(name));
  FProposing = false;
}

void TNewItemForm::CopyToInfo() {
  TNewItemInfo &info = NewItemInfo();
  info.Name = rtl::Trim(NameEdit->text().toStdString());
  info.ModuleKind = ModuleKindComboBox->currentIndex();
  const QString query = QueryKindComboBox->currentText();
  // Other kinds get 0, so that a value left by an earlier table or query does not reach
  // CreateProjectItem.
  if (info.Kind == ikTable)
    info.QueryKind = query == QStringLiteral("Custom") ? 1 : 0;
  else if (info.Kind == ikQuery)
    info.QueryKind = query == QStringLiteral("Pass-Through") ? 2 : 0;
  else
    info.QueryKind = 0;
  const QString language = LanguageComboBox->currentText();
  FLanguage = language == QStringLiteral("Bravel C#")       ? 2
              : language == QStringLiteral("Bravel Java")   ? 3
              : language == QStringLiteral("Bravel Pascal") ? 0
                                                            : 1;
}

// Qt sends both accept and reject through here, so returning before QDialog::done keeps the dialog
// open.
void TNewItemForm::done(int result) {
  if (result == QDialog::Accepted) {
    NameEdit->setText(QString::fromStdString(rtl::Trim(NameEdit->text().toStdString())));
    // Copied before the checks, which read info.Name and FLanguage; a refused OK therefore leaves
    // the record already changed.
    CopyToInfo();
    TNewItemInfo &info = NewItemInfo();
    std::string message;
    if (info.Project && !info.Project->ValidateItemName(info.Name, FLanguage, nullptr, message)) {
      ProjectServices().ShowError(message);
      return;
    }
    if (info.Project && info.Project->FindItem(info.Name) && ProjectServices().Ask(OverwriteQuestion, false) != anYes)
      return;
  }
  QDialog::done(result);
}

bool ShowNewItemDialog(int &language) {
  TNewItemForm form(foundation::gui::MainForm(), language);
  if (form.exec() != QDialog::Accepted)
    return false;
  language = form.Language();
  SaveNewItemSettings();
  return true;
}

TBRProjectItem *RunNewItemCommand(int kind) {
  TProjectManager *manager = ProjectManager();
  TBRProject *project = manager ? manager->Project : nullptr;
  if (kind == ikProject || !project)
    return nullptr;
  // Project and kind go in before the dialog starts, since the form's constructor already reads
  // them to fill and show its controls.
  TNewItemInfo &info = NewItemInfo();
  info.Project = project;
  info.Kind = kind;
  int language = project->GetCodeLanguage();
  if (!ShowNewItemDialog(language))
    return nullptr;
  // "#": a query of a project with database connectors asks which
  // database it lives in.
  return manager->CreateProjectItem(*project, info.Kind, info.ModuleKind, info.Name, true, false, false, false,
                                    language, 0, info.QueryKind, false, "#", "");
}

} // namespace bravel::project::gui
