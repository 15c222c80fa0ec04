// The new project dialog of "New Web Application": a project template with
// its supported devices and preview, the project file's name and folder, a
// folder of its own and the sample pages.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace bravel::project {
class TTemplate;
class TTemplateManager;
} // namespace bravel::project

namespace bravel::project::gui {

// The dialog's template list: the names of the application templates but
// "Default", sorted; a leading "Blank" goes last behind a "-" separator
// when other templates are listed.
std::vector<std::string> NewProjectTemplateNames(const TTemplateManager &templates);

// The project file a folder and a typed name give: the folder, "/" when it
// has none at its end, and the name with the project file's extension
// ".bvp" in place of its own.
std::string NewProjectDialogFileName(const std::string &folder, const std::string &typed);

// The choices the dialog closes with.
struct TNewProjectDialogResult {
  std::string FileName;
  bool CreateFolder = true;
  std::string Template = "Default";
  bool CreateSamplePages = false;
};

class TNewProjectDialog : public QDialog {
public:
  // templates: the environment's (TemplateManager()) by default.
  explicit TNewProjectDialog(QWidget *owner, const TTemplateManager *templates = nullptr);
  TNewProjectDialogResult Result() const;
  // The current template, nullptr when none; its device.
  const TTemplate *CurrentTemplate() const { return FTemplate; }
  int CurrentDevice() const { return FDevice; }
  void SelectTemplate(int row);
  void SelectDevice(int index);
  void accept() override;

private:
  void BuildDeviceLinks();
  void UpdatePreview();
  void Browse();

  const TTemplateManager &FTemplates;
  const TTemplate *FTemplate = nullptr;
  int FDevice = 0;
  QLineEdit *FFileName;
  QLabel *FPath;
  QPushButton *FBrowse;
  QCheckBox *FCreateFolder, *FSamples;
  QListWidget *FList;
  QWidget *FDevices;
  QLabel *FPreview;
  QPushButton *FOK;
};

// Shows the dialog; true on OK with the choices.
bool ShowNewProjectDialog(TNewProjectDialogResult &result);

// "New Web Application": the dialog, then the project made from the chosen
// template (a failure shown); true when a project was made.
bool RunNewProjectDialog();

} // namespace bravel::project::gui
