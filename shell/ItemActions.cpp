/*
 * Carries out ribbon commands by finding the open project through the project manager, or the
 * edited item through the document tabs, and handing the work on to them. Nothing is cached here,
 * so a command looks up its project, tab or service again when it runs, and a missing one ends it
 * with null, false or a default. Saving the project under another name takes two stages: a dialog
 * gathers the file name and language number, then SaveOpenProjectAs stores the open documents,
 * writes the copy and moves on to it if it is another file.
 */
#include "shell/ItemActions.h"

#include <filesystem>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Folders.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/ServiceRegistry.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectSaveAs.h"
#include "project/ServiceConnectors.h"
#include "shell/DocumentTabs.h"
#include "shell/ItemEditorForm.h"
#include "shell/Messages.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectMainFrame.h"
#include "shell/Splash.h"
#include "shell/ShellHost.h"

namespace bravel::shell {

namespace {

// A non-null result implies that the project manager exists too, which callers such as
// InsertProjectItem rely on when they use the manager without a test.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}


// The languages a project can be saved in, in the order of their numbers.
constexpr const char *SaveAsLanguages[] = {"Bravel Pascal", "Bravel Basic", "Bravel C#"};

} // namespace

// For a query moduleSide is ignored: the project needs a server side plus either the application
// database or a database connector. Other kinds are left to the project's own rule.
bool CanCreateItem(int kind, int moduleSide) {
  project::TBRProject *project = OpenProject();
  if (!project)
    return false;
  // A query may also live on a database connector of the project.
  if (kind == project::ikQuery)
    return project->HasServerSide() &&
           (project->UsesAppDatabase() || project::ServiceManager().HasDatabaseConnectors(*project));
  return project->CanHoldItemKind(kind, moduleSide);
}

int DualModuleSide() {
  project::TBRProject *project = OpenProject();
  if (!project)
    return 2;
  // The server side is tested first, so a project with neither side yields 1.
  if (!project->HasServerSide())
    return 1;
  if (!project->HasBrowserSide())
    return 0;
  return 2;
}

project::TBRProjectItem *InsertProjectItem(int kind, int moduleSide) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = OpenProject();
  if (!project)
    return nullptr;
  std::string name;
  // The empty name is filled in by this call, so it must come before NewProjectItem, which
  // receives it.
  project->MakeUniqueItemName(kind, "", name, 1);
  return manager->NewProjectItem(*project, kind, moduleSide, name, true, false, false, false,
                                 project->GetCodeLanguage());
}

project::TBRProjectItem *ActiveProjectItem() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  if (!tabs || tabs->TabIndex() < 0)
    return nullptr;
  // Other documents can occupy tabs as well, so the cast tells item editors apart and gives null
  // for the rest.
  auto *form = dynamic_cast<TItemEditorForm *>(GetTabForm(tabs->TabItem(tabs->TabIndex())));
  return form ? &form->Item() : nullptr;
}

bool CanSaveActiveItemAs() {
  project::TBRProjectItem *item = ActiveProjectItem();
  return item && item->Kind != project::ikProject && project::ProjectManager();
}

void SaveActiveItemAs() {
  if (!CanSaveActiveItemAs())
    return;
  // CanSaveActiveItemAs has just tested both the item and the manager, so neither pointer is
  // tested again.
  project::ProjectManager()->SaveItemAs(*ActiveProjectItem());
}

std::unique_ptr<project::TProjectConverter> MakeProjectConverter() {
  TCompilerCommands *commands = CompilerCommands();
  return commands ? commands->MakeProjectConverter() : nullptr;
}

bool RunProjectLanguageWizard() {
  TShellHost *host = ShellHost();
  return host && host->RunProjectLanguageWizard();
}

TPageDialogs *PageDialogs() { return foundation::FindService<TPageDialogs>(); }

bool SaveOpenProjectAs(const std::string &fileName, int language) {
  project::TBRProject *project = OpenProject();
  if (!project || fileName.empty())
    return false;
  // The copy is of the stored project: what the editors hold is saved first.
  SaveAllDocuments();
  const int projectLanguage = project->GetCodeLanguage();
  std::unique_ptr<project::TProjectConverter> converter;
  // A converter is made only when the languages differ: saving a project of language 0 as 2 asks
  // for one, while 0 as 0 passes null to Execute. Without compiler commands the pointer is null in
  // the first case too.
  if (language != projectLanguage)
    converter = MakeProjectConverter();
  try {
    project::TProjectSaveAs command(project->FileName, projectLanguage, fileName, language);
    command.Execute(converter.get());
    // Units left in their language are named, one line each.
    std::string kept;
    // The line break goes in front of every name but the first, so two names give two lines with
    // no empty line at the end.
    for (const std::string &name : command.NotConverted())
      kept += (kept.empty() ? "" : "\n") + (project::msg::ItemNotConvertedHead + name) +
              project::msg::ItemNotConvertedTail;
    if (!kept.empty())
      foundation::gui::ShowInformation(kept);
    // Saved under another name, the environment goes on with the new
    // project (the old one is left as it was on disk).
    std::error_code error;
    // Comparing through the file system makes two spellings of one path count as the same file.
    // With the error code overload a failed comparison gives false instead of throwing, and the
    // new project is then opened. The project pointer is not used after OpenProject, which puts
    // another project in its place.
    if (!command.NewFileName().empty() &&
        !std::filesystem::equivalent(command.NewFileName(), project->FileName, error))
      if (project::TProjectManager *manager = project::ProjectManager())
        manager->OpenProject(command.NewFileName());
  } catch (const project::EProjectSaveAs &failure) {
    // The try block also spans the reopening, so an EProjectSaveAs from there is reported in the
    // same way.
    foundation::gui::ShowError(failure.what());
    return false;
  }
  // Units that kept their language do not count as a failure; the user has been told their names
  // by now.
  return true;
}

void SaveProjectAsCommand() {
  project::TBRProject *project = OpenProject();
  if (!project)
    return;
  QDialog dialog(foundation::gui::MainForm());
  dialog.setObjectName("ProjectSaveAsDialog");
  dialog.setWindowTitle(QStringLiteral("Save Project As"));
  auto *fileEdit = new QLineEdit(QString::fromStdString(project->FileName), &dialog);
  fileEdit->setObjectName("FileNameEdit");
  auto *browse = new QPushButton(QStringLiteral("..."), &dialog);
  auto *language = new QComboBox(&dialog);
  language->setObjectName("LanguageComboBox");
  // The position in the list doubles as the language number passed on at the end, so the order of
  // SaveAsLanguages must not change.
  for (const char *name : SaveAsLanguages)
    language->addItem(QString::fromUtf8(name));
  const int projectLanguage = project->GetCodeLanguage();
  // With a language number outside the list, such as 3, the combo box stays on its first entry.
  if (projectLanguage >= 0 && projectLanguage < int(std::size(SaveAsLanguages)))
    language->setCurrentIndex(projectLanguage);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, fileEdit] {
    const QString chosen = QFileDialog::getSaveFileName(&dialog, QStringLiteral("Save Project As"), fileEdit->text(),
                                                        QStringLiteral("Bravel Projects (*.bvp)"));
    // A cancelled file dialog returns an empty string, and the name typed so far is kept.
    if (!chosen.isEmpty())
      fileEdit->setText(chosen);
  });
  auto *fileRow = new QHBoxLayout;
  fileRow->addWidget(fileEdit, 1);
  fileRow->addWidget(browse);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("File name:"), fileRow);
  form->addRow(QStringLiteral("Code language:"), language);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // A name of blanks becomes empty after trimming, and SaveOpenProjectAs then returns false before
  // it saves anything and without a message.
  SaveOpenProjectAs(fileEdit->text().trimmed().toStdString(), language->currentIndex());
}

void ShowProjectViewTab() {
  project::TBRProject *project = OpenProject();
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  if (!project || !tabs)
    return;
  // The project view sits somewhere inside its editor form, so the parents are climbed to the
  // nearest TItemEditorForm. If that form has no tab, or there is no active view, the project is
  // opened with ooShowTab instead.
  if (TProjectMainFrame *frame = TProjectMainFrame::Active())
    for (QWidget *parent = frame->parentWidget(); parent; parent = parent->parentWidget())
      if (auto *form = dynamic_cast<TItemEditorForm *>(parent)) {
        if (tabs->IndexOfForm(form) >= 0) {
          tabs->SelectForm(form);
          return;
        }
        break;
      }
  project->Open(false, project::ooShowTab);
}

void PopupProjectMenu() {
  TProjectMainFrame *frame = TProjectMainFrame::Active();
  QWidget *main = foundation::gui::MainForm();
  if (!OpenProject() || !frame || !frame->PopupMenu() || !main)
    return;
  // The offset of 100 pixels both ways is taken from the window frame, title bar included.
  frame->ShowPopupMenu(main->frameGeometry().topLeft() + QPoint(100, 100));
}

std::unique_ptr<QDialog> MakeAboutBox(QWidget *parent) {
  // The returned pointer owns the dialog although it may also have a Qt parent, so it has to be
  // released before that parent is destroyed. The labels and buttons go with the dialog.
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setObjectName("AboutBox");
  dialog->setWindowTitle(QStringLiteral("About"));
  auto *picture = new QLabel(dialog.get());
  picture->setObjectName("AboutPicture");
  picture->setPixmap(QPixmap::fromImage(MakeSplashBitmap()));
  auto *product = new QLabel(QString::fromUtf8(messages::ProductName), dialog.get());
  product->setObjectName("AboutProduct");
  auto *version = new QLabel(
      QString::fromStdString(std::string("Version ") + foundation::BravelVersionInfo::ProgramVersion()), dialog.get());
  version->setObjectName("AboutVersion");
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  auto *layout = new QVBoxLayout(dialog.get());
  layout->addWidget(picture);
  layout->addWidget(product);
  layout->addWidget(version);
  layout->addWidget(buttons);
  return dialog;
}

void ShowAboutBox() {
  std::unique_ptr<QDialog> dialog = MakeAboutBox(foundation::gui::MainForm());
  dialog->exec();
}

} // namespace bravel::shell
