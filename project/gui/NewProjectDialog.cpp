// The new project dialog.
#include "project/gui/NewProjectDialog.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Folders.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/NewProject.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Templates.h"

namespace bravel::project::gui {

namespace fs = std::filesystem;

namespace {

// Lets the user choose a file name, a template and two options for a new project, previews the
// template on its devices, and then creates the project. The selected list row sets FTemplate,
// which drives the device links, the preview and whether OK is enabled; a clicked link changes
// only FDevice and the preview. On OK the name is checked while the dialog is still open, and
// RunNewProjectDialog then hands the answers to CreateNewProject. Folder and name are joined in
// one helper, so browsing, checking and the final result agree.
constexpr char Separator[] = "-";
// The screen of the phone frame picture.
const QRect PhoneScreen(24, 104, 220, 285);

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The exact comparison suffices because the list texts come from the same GetName(). The answer
// points at an entry the manager's list holds.
const TTemplate *FindListed(const TTemplateManager &templates, const std::string &name) {
  for (const auto &entry : templates.Templates())
    if (entry->GetProjectKind() == 1 && entry->GetName() == name)
      return entry.get();
  return nullptr;
}

// A picture scaled to fit within a size, keeping its aspect ratio.
QPixmap Fitted(const QPixmap &picture, const QSize &size) {
  if (picture.width() <= size.width() && picture.height() <= size.height())
    return picture;
  return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::vector<std::string> NewProjectTemplateNames(const TTemplateManager &templates) {
  std::vector<std::string> names;
  for (const auto &entry : templates.Templates())
    if (entry->GetProjectKind() == 1 && !rtl::SameText(entry->GetName(), "Default"))
      names.push_back(entry->GetName());
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return rtl::CompareText(a, b) < 0; });
  // Blank moves to the end only when it sorts first and is not alone: Blank, CRM, Store becomes
  // CRM, Store, "-", Blank. With Blank alone no separator is added, so the first row is still a
  // template.
  if (names.size() > 1 && rtl::SameText(names.front(), "Blank")) {
    // Copied first, because erase destroys the element that front() refers to.
    std::string blank = names.front();
    names.erase(names.begin());
    names.push_back(Separator);
    names.push_back(blank);
  }
  return names;
}

std::string NewProjectDialogFileName(const std::string &folder, const std::string &typed) {
  std::string result = folder;
  if (!result.empty() && result.back() != '/')
    result += '/';
  // A typed extension is replaced, not added to: "Shop" and "Shop.bvs" in "/work" both give
  // "/work/Shop.bvp". Text without a file name part gets no extension, so an empty name yields
  // just the folder with its slash.
  fs::path name(typed);
  if (!name.filename().empty())
    name.replace_extension(".bvp");
  return result + name.string();
}

TNewProjectDialog::TNewProjectDialog(QWidget *owner, const TTemplateManager *templates)
    : QDialog(owner), FTemplates(templates ? *templates : TemplateManager()) {
  setObjectName(QStringLiteral("NewProjectDialog"));
  setWindowTitle(QStringLiteral("New Project"));
  resize(777, 712);
  setMinimumSize(640, 634);
  auto *layout = new QVBoxLayout(this);
  auto *nameRow = new QGridLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("File Name"), this), 0, 0);
  FFileName = new QLineEdit(this);
  FFileName->setObjectName(QStringLiteral("FileNameEdit"));
  nameRow->addWidget(FFileName, 0, 1);
  FBrowse = new QPushButton(QStringLiteral("Browse"), this);
  FBrowse->setObjectName(QStringLiteral("BrowseButton"));
  nameRow->addWidget(FBrowse, 0, 2);
  nameRow->addWidget(new QLabel(QStringLiteral("Path"), this), 1, 0);
  FPath = new QLabel(this);
  FPath->setObjectName(QStringLiteral("PathLabel"));
  nameRow->addWidget(FPath, 1, 1, 1, 2);
  layout->addLayout(nameRow);
  auto *options = new QHBoxLayout;
  FCreateFolder = new QCheckBox(QStringLiteral("Create new folder "), this);
  FCreateFolder->setObjectName(QStringLiteral("CreateFolderCheckBox"));
  FCreateFolder->setChecked(true);
  FSamples = new QCheckBox(QStringLiteral("Create sample pages"), this);
  FSamples->setObjectName(QStringLiteral("SamplePagesCheckBox"));
  options->addWidget(FCreateFolder);
  options->addWidget(FSamples);
  options->addStretch(1);
  layout->addLayout(options);
  auto *panel = new QGroupBox(QStringLiteral(" Available Project Templates"), this);
  auto *panelLayout = new QHBoxLayout(panel);
  FList = new QListWidget(panel);
  FList->setObjectName(QStringLiteral("TemplateListBox"));
  FList->setMinimumSize(240, 194);
  panelLayout->addWidget(FList);
  auto *previewSide = new QVBoxLayout;
  auto *deviceRow = new QHBoxLayout;
  deviceRow->addWidget(new QLabel(QStringLiteral("Supported devices:"), panel));
  FDevices = new QWidget(panel);
  FDevices->setObjectName(QStringLiteral("DeviceLinks"));
  // BuildDeviceLinks casts the layout of FDevices to QHBoxLayout without a check, so it must stay
  // of this type.
  new QHBoxLayout(FDevices);
  FDevices->layout()->setContentsMargins(0, 0, 0, 0);
  deviceRow->addWidget(FDevices, 1);
  previewSide->addLayout(deviceRow);
  FPreview = new QLabel(panel);
  FPreview->setObjectName(QStringLiteral("PreviewImage"));
  FPreview->setAlignment(Qt::AlignCenter);
  // UpdatePreview paints on a canvas of exactly this minimum size, whatever size the label has on
  // screen.
  FPreview->setMinimumSize(300, 420);
  previewSide->addWidget(FPreview, 1);
  panelLayout->addLayout(previewSide, 1);
  layout->addWidget(panel, 1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOK = buttons->button(QDialogButtonBox::Ok);
  FOK->setObjectName(QStringLiteral("OKButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  layout->addWidget(buttons);
  // accept is virtual, so this reaches the override below with its checks, not QDialog's own.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FBrowse, &QPushButton::clicked, this, [this] { Browse(); });
  // The default new project file: the remembered folder's first free name.
  std::string fileName = "Project1.bvp";
  if (TProjectManager *manager = ProjectManager())
    fileName = manager->NewProjectFileName();
  const fs::path start(fileName);
  FFileName->setText(Q(start.filename().string()));
  FPath->setText(Q(start.parent_path().string()));
  for (const std::string &name : NewProjectTemplateNames(FTemplates)) {
    auto *item = new QListWidgetItem(Q(name), FList);
    if (name == Separator)
      item->setFlags(Qt::NoItemFlags);
  }
  connect(FList, &QListWidget::currentRowChanged, this, [this](int row) { SelectTemplate(row); });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    if (FTemplate)
      accept();
  });
  FList->setCurrentRow(FList->count() > 0 && FList->item(0)->text() != Separator ? 0 : -1);
  // Called directly as well, since a list that stays at row -1 sends no currentRowChanged, and OK
  // must still be disabled then.
  SelectTemplate(FList->currentRow());
  FFileName->setFocus();
}

void TNewProjectDialog::SelectTemplate(int row) {
  QListWidgetItem *item = row >= 0 ? FList->item(row) : nullptr;
  FTemplate = item && item->text() != Separator ? FindListed(FTemplates, item->text().toStdString()) : nullptr;
  // The chosen device is kept from template to template where it exists: with device 2 chosen, a
  // template with two platforms goes back to 0. This must precede UpdatePreview, which passes
  // FDevice to GetPlatform.
  if (FTemplate && FDevice >= FTemplate->GetPlatformCount())
    FDevice = 0;
  FOK->setEnabled(FTemplate != nullptr);
  BuildDeviceLinks();
  UpdatePreview();
}

// Leaves the links in place: rebuilding them here would delete the label whose linkActivated
// signal is still being handled.
void TNewProjectDialog::SelectDevice(int index) {
  if (!FTemplate || index < 0 || index >= FTemplate->GetPlatformCount())
    return;
  FDevice = index;
  UpdatePreview();
}

void TNewProjectDialog::BuildDeviceLinks() {
  auto *links = static_cast<QHBoxLayout *>(FDevices->layout());
  // A layout item does not own its widget, so both are deleted; the trailing stretch has no
  // widget, and deleting null does nothing.
  while (QLayoutItem *item = links->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const int count = FTemplate ? FTemplate->GetPlatformCount() : 0;
  for (int i = 0; i < count; ++i) {
    std::string name, picture;
    FTemplate->GetPlatform(i, name, picture);
    if (i > 0)
      links->addWidget(new QLabel(QStringLiteral(", "), FDevices));
    // The device index travels as the link's target and comes back as text through linkActivated.
    // The name is escaped because the label reads it as HTML.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(i).arg(Q(name).toHtmlEscaped()), FDevices);
    link->setObjectName(QStringLiteral("DeviceLink%1").arg(i));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QLabel::linkActivated, this, [this](const QString &index) { SelectDevice(index.toInt()); });
    links->addWidget(link);
  }
  links->addStretch(1);
}

void TNewProjectDialog::UpdatePreview() {
  std::string name, pictureFile;
  if (FTemplate && FTemplate->GetPlatformCount() > 0)
    FTemplate->GetPlatform(FDevice, name, pictureFile);
  const QPixmap picture = pictureFile.empty() ? QPixmap() : QPixmap(Q(pictureFile));
  if (picture.isNull()) {
    // A missing picture leaves the preview empty.
    FPreview->clear();
    return;
  }
  const QSize area = FPreview->minimumSize();
  QPixmap shown(area);
  shown.fill(Qt::white);
  QPainter painter(&shown);
  const QPixmap frame(Q(foundation::ButtonsFolder() + "/IPhonePage.png"));
  if (FDevice == 0 || frame.isNull()) {
    // The 24 pixels leave 12 on each side, enough for the shadow's offset of 10. In the 300 by 420
    // area a 600 by 400 picture shrinks to 276 by 184 and lands at 12, 118.
    const QPixmap fitted = Fitted(picture, area - QSize(24, 24));
    const QPoint at((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2);
    painter.fillRect(QRect(at + QPoint(10, 10), fitted.size()), QColor(0, 0, 0, 60));
    painter.drawPixmap(at, fitted);
  } else {
    const QPoint at((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
    painter.drawPixmap(at, frame);
    // PhoneScreen is measured from the frame's corner, so it moves with the frame. The picture is
    // not scaled here; the clip cuts off what exceeds 220 by 285.
    painter.setClipRect(PhoneScreen.translated(at));
    painter.drawPixmap(at + PhoneScreen.topLeft(), picture);
  }
  painter.end();
  FPreview->setPixmap(shown);
}

void TNewProjectDialog::Browse() {
  const std::string current = NewProjectDialogFileName(FPath->text().toStdString(), FFileName->text().toStdString());
  const QString chosen =
      QFileDialog::getSaveFileName(this, QStringLiteral("New Project File Name"), Q(current),
                                   QStringLiteral("Bravel QSV Project Files (*.bvs *.bvp);;All Files (*)"));
  if (chosen.isEmpty())
    return;
  // The name is shown as chosen, even with another extension such as .bvs; Result() turns that
  // into .bvp.
  const fs::path name(chosen.toStdString());
  FPath->setText(Q(name.parent_path().string()));
  FFileName->setText(Q(name.filename().string()));
}

TNewProjectDialogResult TNewProjectDialog::Result() const {
  TNewProjectDialogResult result;
  result.FileName = NewProjectDialogFileName(FPath->text().toStdString(), FFileName->text().toStdString());
  result.CreateFolder = FCreateFolder->isChecked();
  // accept refuses to close without a template, so "Default" comes up only when Result() is called
  // on a dialog that was not accepted.
  result.Template = FTemplate ? FTemplate->GetName() : "Default";
  result.CreateSamplePages = FSamples->isChecked();
  return result;
}

void TNewProjectDialog::accept() {
  if (!FTemplate)
    return;
  // The name's own checks (empty, reserved, no identifier) before closing.
  std::string message;
  // An empty box is passed as an empty name, since Result() would turn it into the folder with its
  // slash and hide that nothing was typed.
  if (!CheckNewProjectFileName(FFileName->text().trimmed().isEmpty() ? std::string() : Result().FileName, message)) {
    ProjectServices().ShowError(message);
    FFileName->setFocus();
    return;
  }
  QDialog::accept();
}

// On Cancel the caller's result stays untouched.
bool ShowNewProjectDialog(TNewProjectDialogResult &result) {
  TNewProjectDialog dialog(foundation::gui::MainForm());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  result = dialog.Result();
  return true;
}

bool RunNewProjectDialog() {
  TNewProjectDialogResult result;
  if (!ShowNewProjectDialog(result))
    return false;
  TWaitMessage wait("Creating new project...");
  TNewProjectChoices choices;
  choices.FileName = result.FileName;
  choices.CreateFolder = result.CreateFolder;
  choices.Template = result.Template;
  choices.KeepSamples = result.CreateSamplePages;
  // An exception is shown to the user and becomes false; a null project also gives false, but with
  // no message from here.
  try {
    return CreateNewProject(choices) != nullptr;
  } catch (const std::exception &e) {
    ProjectServices().ShowError(ErrorText(e));
    return false;
  }
}

} // namespace bravel::project::gui
