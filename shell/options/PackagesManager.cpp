// The packages manager dialog.
#include "shell/options/PackagesManager.h"

#include <filesystem>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/CustomControls.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/RibbonHelpers.h"

namespace bravel::shell::options {

namespace {

namespace fs = std::filesystem;

// Lets the user see, add and remove the packages of the open project in a modal dialog. Fill
// rebuilds the list from the project and picks a row, and ShowPackage then fills the panel beside
// it from the package Selected finds. Add and Remove change the project at once and call Fill
// again, so closing the dialog has nothing left to apply. Rows carry the package's qualified name
// as their key, since the list sorts itself by title.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

// An empty name or a path that is not a regular file gives a null icon, and the row shows text
// only. The error_code overload reports a failed file check as false instead of throwing.
QIcon FileIcon(const std::string &fileName) {
  std::error_code error;
  if (fileName.empty() || !fs::is_regular_file(fileName, error))
    return {};
  return QIcon(QString::fromStdString(fileName));
}

class TPackagesManagerForm : public foundation::gui::TDialogForm {
public:
  TPackagesManagerForm(QWidget *parent, project::TBRProject &project) : TDialogForm(parent), FProject(project) {
    setObjectName(QStringLiteral("TPackagesManagerForm"));
    setWindowTitle(QStringLiteral("Used Packages"));
    auto *layout = new QVBoxLayout(this);
    auto *description = new QLabel(QStringLiteral("Packages used in this project"), this);
    description->setObjectName(QStringLiteral("DescriptionLabel"));
    layout->addWidget(description);
    auto *body = new QHBoxLayout();
    FPackages = new QListWidget(this);
    FPackages->setObjectName(QStringLiteral("ListBox_Packages"));
    FPackages->setSortingEnabled(true);
    body->addWidget(FPackages, 1);
    FInfo = new QWidget(this);
    FInfo->setObjectName(QStringLiteral("Panel_Info"));
    auto *info = new QVBoxLayout(FInfo);
    // Label parents the new label to FInfo, so FInfo must exist before the first call.
    FTitle = Label(info, "Label_PackageTitle");
    auto *publisher = new QHBoxLayout();
    publisher->addWidget(new QLabel(QStringLiteral("Publisher:"), FInfo));
    FPublisher = new QLabel(FInfo);
    FPublisher->setObjectName(QStringLiteral("Label_Publisher"));
    publisher->addWidget(FPublisher, 1);
    info->addLayout(publisher);
    auto *version = new QHBoxLayout();
    version->addWidget(new QLabel(QStringLiteral("Version:"), FInfo));
    FVersion = new QLabel(FInfo);
    FVersion->setObjectName(QStringLiteral("Label_Version"));
    version->addWidget(FVersion, 1);
    info->addLayout(version);
    FControlsLabel = Label(info, "Label_InstalledControls");
    FControls = new QListWidget(FInfo);
    FControls->setObjectName(QStringLiteral("ListBox_Controls"));
    FControls->setSortingEnabled(true);
    info->addWidget(FControls, 1);
    body->addWidget(FInfo, 1);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout();
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("Button_Add"));
    FRemove = new QPushButton(QStringLiteral("Remove"), this);
    FRemove->setObjectName(QStringLiteral("Button_Remove"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(add);
    buttons->addWidget(FRemove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] { Add(); });
    connect(FRemove, &QPushButton::clicked, this, [this] { Remove(); });
    connect(FPackages, &QListWidget::currentItemChanged, this, [this] { ShowPackage(); });
    resize(620, 420);
    // Last in the constructor: Fill and ShowPackage use the buttons, lists and labels, whose
    // pointers have no initial value until they are created above.
    Fill({});
  }

private:
  QLabel *Label(QVBoxLayout *layout, const char *name) {
    auto *label = new QLabel(FInfo);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
    return label;
  }

  // Looks the package up by name on each call, so no package pointer is kept across an install or
  // a removal. FEmpty rules out the placeholder row, which carries no name.
  project::TPackage *Selected() const {
    const QListWidgetItem *item = FPackages->currentItem();
    if (!item || FEmpty)
      return nullptr;
    return FProject.Packages().FindPackage(item->data(Qt::UserRole).toString().toStdString());
  }

  // The package list; select names the package to select (else the first).
  void Fill(const std::string &select) {
    FPackages->clear();
    project::TPackages &packages = FProject.Packages();
    FEmpty = packages.Count() == 0;
    FPackages->setEnabled(!FEmpty);
    if (FEmpty) {
      FPackages->addItem(QStringLiteral("<No packages installed>"));
      // Leaves the placeholder unselected. ShowPackage is called directly because the current item
      // may not have changed, in which case no signal comes; it then hides the panel and disables
      // Remove.
      FPackages->setCurrentRow(-1);
      ShowPackage();
      return;
    }
    QListWidgetItem *chosen = nullptr;
    for (int i = 0; i < packages.Count(); ++i) {
      project::TPackage *package = packages.GetPackage(i);
      auto *item = new QListWidgetItem(FileIcon(package->GetIconFileName()), QString::fromStdString(package->GetTitle()));
      // The key is needed because a sorted list gives a row number that differs from the package's
      // index: titles "B" and "A" at indexes 0 and 1 land in rows 1 and 0.
      item->setData(Qt::UserRole, QString::fromStdString(package->GetQualifiedName()));
      FPackages->addItem(item);
      if (package->GetQualifiedName() == select)
        chosen = item;
    }
    // Without a match, as with an empty select, the first row in title order is taken, not the
    // package at index 0.
    FPackages->setCurrentItem(chosen ? chosen : FPackages->item(0));
    ShowPackage();
  }

  void ShowPackage() {
    project::TPackage *package = Selected();
    FRemove->setEnabled(package != nullptr);
    FInfo->setVisible(package != nullptr);
    if (!package)
      return;
    FTitle->setText(QString::fromStdString(package->GetTitle()));
    FPublisher->setText(QString::fromStdString(package->GetPublisher()));
    FVersion->setText(QString::fromStdString(package->GetVersion()));
    FControls->clear();
    for (const controls::TCustomControlInfo *control : controls::CustomControlsManager().GetControls()) {
      // Lists only controls that belong to this package and are marked as offered. A package whose
      // controls are all filtered out here gets the "does not install any controls" text and no
      // list.
      if (control->PackageID != package->GetQualifiedName() || !control->Offered)
        continue;
      QPixmap icon16;
      // The condition runs first and fills icon16, so the icon is built from the loaded picture. A
      // control without one gets a null icon.
      const QIcon picture = LoadControlIcon(*control, icon16) ? QIcon(icon16) : QIcon();
      FControls->addItem(new QListWidgetItem(picture, QString::fromStdString(control->GetDisplayName())));
    }
    const bool none = FControls->count() == 0;
    FControlsLabel->setText(none ? QStringLiteral("Package does not install any controls") : QStringLiteral("Controls:"));
    FControls->setVisible(!none);
  }

  void Add() {
    QFileDialog dialog(this, QStringLiteral("Install Package"), QString(),
                       QStringLiteral("Bravel Packages (*.BRPackage);;All Files (*.*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    const std::string file = dialog.selectedFiles().front().toStdString();
    // The count tells whether the install added an entry. Going from 3 to 4, the package at index
    // 3 is taken as the new one and selected; with the count unchanged, installed stays empty and
    // Fill selects the first row.
    const int before = FProject.Packages().Count();
    if (!project::InstallPackageFile(FProject, file))
      return;
    std::string installed;
    if (FProject.Packages().Count() > before)
      installed = FProject.Packages().GetPackage(FProject.Packages().Count() - 1)->GetQualifiedName();
    Fill(installed);
  }

  void Remove() {
    if (project::TPackage *package = Selected())
      FProject.RemovePackages({package->GetQualifiedName()});
    // Rebuilds the list so that no row names the removed package, and moves the selection to the
    // first row or to the placeholder when none is left.
    Fill({});
  }

  // A reference, not owned: the project has to outlive the dialog.
  project::TBRProject &FProject;
  QListWidget *FPackages, *FControls;
  QWidget *FInfo;
  QLabel *FTitle, *FPublisher, *FVersion, *FControlsLabel;
  QPushButton *FRemove;
  // True while the list holds just the placeholder row. Fill sets it before it adds rows or
  // selects one, because Selected relies on it.
  bool FEmpty = false;
};

} // namespace

// Without an open project it returns at once and shows nothing. The result of exec is not needed,
// since Close merely ends the dialog.
void ShowPackagesManager(QWidget *parent) {
  project::TBRProject *project = OpenProject();
  if (!project)
    return;
  TPackagesManagerForm dialog(parent, *project);
  dialog.exec();
}

} // namespace bravel::shell::options
