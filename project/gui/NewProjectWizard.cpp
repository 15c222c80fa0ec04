// The new project wizard's pages, its data and its work.
#include "project/gui/NewProjectWizard.h"

#include <filesystem>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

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

// The label is a child of the page, so Qt deletes it with the page. Word wrap is on because some
// of the texts are whole paragraphs. The returned pointer is needed only where the text changes
// later, as for PathLabel.
QLabel *AddLabel(QVBoxLayout &layout, QWidget &page, const char *name, const char *text) {
  auto *label = new QLabel(QString::fromUtf8(text), &page);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  layout.addWidget(label);
  return label;
}

// The pages reach the wizard's data through this base.
class TNewProjectWizardFrame : public TWizardPage {
public:
  // The page base is built before FLayout, so Widget() is ready to take the layout. Derived
  // constructors append their controls to it, and the order of their calls is the order on screen.
  explicit TNewProjectWizardFrame(TWizard &wizard) : TWizardPage(wizard), FLayout(new QVBoxLayout(Widget())) {
    FLayout->setContentsMargins(0, 0, 0, 0);
  }
  // The cast is unchecked: a page of this family may only be registered with a TNewProjectWizard,
  // as that class's constructor does.
  TNewProjectData &Data() { return static_cast<TNewProjectWizard &>(Wizard).ProjectData(); }

protected:
  QVBoxLayout *FLayout;
};

// Row 0 of the list is the blank project and stands for an empty Template; a later row stands for
// the template whose name it carries.
class TFrame_ProjectTemplate : public TNewProjectWizardFrame {
public:
  explicit TFrame_ProjectTemplate(TWizard &wizard) : TNewProjectWizardFrame(wizard) {
    Title = "Project Templates";
    AddLabel(*FLayout, *Widget(), "TemplatePromptLabel", "Please select a template for your new Project:");
    PlatformListBox = new QListWidget(Widget());
    PlatformListBox->setObjectName(QStringLiteral("PlatformListBox"));
    FLayout->addWidget(PlatformListBox);
    // DataChanged decides by Template whether the character set page is enabled, so a new row is
    // committed when it is picked.
    QObject::connect(PlatformListBox, &QListWidget::currentRowChanged, Widget(), [this] { CommitFrame(); });
  }
  void SetState_Controls() override {
    // clear() and setCurrentRow() can emit currentRowChanged as a click does, and that signal
    // reaches CommitFrame. NotifyChanges is off for the whole refill because Data().Template must
    // still hold the earlier choice when the loop below compares names with it.
    NotifyChanges = false;
    PlatformListBox->clear();
    PlatformListBox->addItem(QString::fromLatin1(BlankProjectEntry));
    int selected = -1;
    for (const auto &entry : TemplateManager().Templates()) {
      if (entry->GetProjectKind() != Data().ProjectKind)
        continue;
      const std::string name = entry->GetName();
      // The default application template is the wizard's proposal, not a
      // choice of its own.
      if (entry->GetProjectKind() == 1 && name == "Default")
        continue;
      // Giving the list as parent appends the row at once, which is why count() - 1 below is this
      // row's index: the first listed template follows the blank entry and gets row 1.
      // GetState_Controls reads the name back from Qt::UserRole.
      auto *row = new QListWidgetItem(QString::fromStdString(name), PlatformListBox);
      row->setData(Qt::UserRole, QString::fromStdString(name));
      if (rtl::SameText(name, Data().Template))
        selected = PlatformListBox->count() - 1;
    }
    // No listed name matched. That is the case at first, since Template starts as "Default" and
    // the loop leaves that name out for project kind 1. The first real template, row 1, is then
    // proposed, or the blank entry, row 0, when it stands alone.
    if (selected < 0)
      selected = PlatformListBox->count() > 1 ? 1 : 0;
    PlatformListBox->setCurrentRow(selected);
    NotifyChanges = true;
  }
  // The reverse of SetState_Controls, with three outcomes: no current row gives "Default", row 0
  // gives the empty name that means a blank project, and any other row gives its stored template
  // name. The test for row 0 must come before the item is read, because the blank entry has no
  // name under Qt::UserRole.
  void GetState_Controls() override {
    const int row = PlatformListBox->currentRow();
    if (row < 0)
      Data().Template = "Default";
    else if (row == 0)
      Data().Template.clear();
    else
      Data().Template = PlatformListBox->item(row)->data(Qt::UserRole).toString().toStdString();
  }

  QListWidget *PlatformListBox;
};

// Shows Data().FileName in two parts, the folder as a label and the name as an edit field. The
// folder changes only through Browse; FullName() joins the parts again.
class TFrame_ProjectName : public TNewProjectWizardFrame {
public:
  explicit TFrame_ProjectName(TWizard &wizard) : TNewProjectWizardFrame(wizard) {
    Title = "Project File Name";
    AddLabel(*FLayout, *Widget(), "Label2", "Project location:");
    PathLabel = AddLabel(*FLayout, *Widget(), "PathLabel", "");
    AddLabel(*FLayout, *Widget(), "Label1", "Please specify a name for your project:");
    auto *row = new QHBoxLayout;
    ProjectMainFileEdit = new QLineEdit(Widget());
    ProjectMainFileEdit->setObjectName(QStringLiteral("ProjectMainFileEdit"));
    BrowseButton = new QPushButton(QStringLiteral("&Browse"), Widget());
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    row->addWidget(ProjectMainFileEdit, 1);
    row->addWidget(BrowseButton);
    FLayout->addLayout(row);
    FLayout->addStretch(1);
    QObject::connect(BrowseButton, &QPushButton::clicked, Widget(), [this] { BrowseButtonClick(); });
  }
  // Joins folder and name with exactly one added slash where it is needed: "/home/u" and
  // "Shop.bvp" give "/home/u/Shop.bvp", while the root folder "/" already ends in one. With an
  // empty folder the name is returned alone and stays relative.
  std::string FullName() const {
    std::string folder = PathLabel->text().toStdString();
    if (!folder.empty() && folder.back() != '/')
      folder += '/';
    return folder + ProjectMainFileEdit->text().toStdString();
  }
  void SetState_Controls() override {
    // For "/home/u/Shop.bvp" the label gets "/home/u" and the edit field "Shop.bvp". parent_path()
    // drops the slash between them, so FullName() has to put it back.
    const fs::path name(Data().FileName);
    PathLabel->setText(QString::fromStdString(name.parent_path().string()));
    ProjectMainFileEdit->setText(QString::fromStdString(name.filename().string()));
  }
  void GetState_Controls() override { Data().FileName = FullName(); }
  // Checked whichever way the user leaves.
  bool ExitFrame(bool) override {
    std::string message;
    // An empty edit field is checked as an empty name. FullName() would give the bare folder, such
    // as "/home/u/", and hide from the check that nothing was typed.
    if (CheckNewProjectFileName(ProjectMainFileEdit->text().isEmpty() ? std::string() : FullName(), message))
      return true;
    ProjectServices().ShowError(message);
    ProjectMainFileEdit->setFocus();
    return false;
  }
  void BrowseButtonClick() {
    const QString chosen = QFileDialog::getSaveFileName(Widget(), QStringLiteral("New Project File Name"),
                                                        QString::fromStdString(FullName()),
                                                        QStringLiteral("Bravel Projects (*.bvp)"));
    // An empty result means that the file dialog was cancelled; folder and name then stay as they
    // were.
    if (chosen.isEmpty())
      return;
    // Only the controls are changed here. Data().FileName follows when GetState_Controls runs,
    // just as for a typed name.
    const fs::path name(chosen.toStdString());
    PathLabel->setText(QString::fromStdString(name.parent_path().string()));
    ProjectMainFileEdit->setText(QString::fromStdString(name.filename().string()));
  }

  QLabel *PathLabel;
  QLineEdit *ProjectMainFileEdit;
  QPushButton *BrowseButton;
};

class TFrame_ProjectFolder : public TNewProjectWizardFrame {
public:
  explicit TFrame_ProjectFolder(TWizard &wizard) : TNewProjectWizardFrame(wizard) {
    Title = "New Project Folder";
    AddLabel(*FLayout, *Widget(), "Label2",
             "It is highly recommended that new projects are created within a new folder. Although not necessary, "
             "it will make project management tasks much easier.");
    AddLabel(*FLayout, *Widget(), "Label1", "Do you want to create the project in a new folder?");
    YesRadioButton = new QRadioButton(QStringLiteral("&Yes"), Widget());
    YesRadioButton->setObjectName(QStringLiteral("YesRadioButton"));
    NoRadioButton = new QRadioButton(QStringLiteral("N&o"), Widget());
    NoRadioButton->setObjectName(QStringLiteral("NoRadioButton"));
    FLayout->addWidget(YesRadioButton);
    FLayout->addWidget(NoRadioButton);
    FLayout->addStretch(1);
  }
  void SetState_Controls() override {
    // Both buttons are set so that one of them is checked from the start, whatever the stored
    // value.
    YesRadioButton->setChecked(Data().CreateFolder);
    NoRadioButton->setChecked(!Data().CreateFolder);
  }
  // Radio buttons with the same parent exclude each other in Qt, so the state of Yes alone tells
  // the answer.
  void GetState_Controls() override { Data().CreateFolder = YesRadioButton->isChecked(); }

  QRadioButton *YesRadioButton;
  QRadioButton *NoRadioButton;
};

// The rows are filled once in the constructor, as the offered sets don't change; SetState_Controls
// only moves the selection.
class TFrame_ProjectCharacterSet : public TNewProjectWizardFrame {
public:
  explicit TFrame_ProjectCharacterSet(TWizard &wizard) : TNewProjectWizardFrame(wizard) {
    Title = "Character Set";
    AddLabel(*FLayout, *Widget(), "Label3",
             "Please specify the character set that you wish to use in your application.\r\n\r\nNote: if your "
             "application will use characters from any non-western-European languages, you must choose utf-8.");
    CharSetListBox = new QListWidget(Widget());
    CharSetListBox->setObjectName(QStringLiteral("CharSetListBox"));
    for (const std::string &charset : NewProjectCharsets())
      CharSetListBox->addItem(QString::fromStdString(charset));
    FLayout->addWidget(CharSetListBox);
  }
  void SetState_Controls() override {
    // Row 0 remains selected when the stored set isn't in the list. The initial "utf-8" is found
    // at row 4; letter case doesn't matter.
    int selected = 0;
    for (int i = 0; i < CharSetListBox->count(); ++i)
      if (rtl::SameText(CharSetListBox->item(i)->text().toStdString(), Data().Charset))
        selected = i;
    CharSetListBox->setCurrentRow(selected);
  }
  void GetState_Controls() override {
    if (QListWidgetItem *row = CharSetListBox->currentItem())
      Data().Charset = row->text().toStdString();
  }

  QListWidget *CharSetListBox;
};

// The controls work by position: a list row is an index into CompilerTargets(), and a combo box
// index is itself the value stored in VappType or VappKind. Lists and tables must therefore keep
// the same order.
class TFrame_TargetPlatformCompiler : public TNewProjectWizardFrame {
public:
  explicit TFrame_TargetPlatformCompiler(TWizard &wizard) : TNewProjectWizardFrame(wizard) {
    Title = "Target Platform and Compiler";
    AddLabel(*FLayout, *Widget(), "DatabaseDriverLabel", "Please indicate the target platform and prefered compiler:");
    PlatformListBox = new QListWidget(Widget());
    PlatformListBox->setObjectName(QStringLiteral("PlatformListBox"));
    for (const TCompilerTarget &target : CompilerTargets())
      PlatformListBox->addItem(QString::fromLatin1(target.DisplayName));
    FLayout->addWidget(PlatformListBox);
    AddLabel(*FLayout, *Widget(), "BinaryKindLabel", "Binary Kind");
    ServerModeComboBox = AddCombo("ServerModeComboBox", BinaryKindNames());
    AddLabel(*FLayout, *Widget(), "ApplicationKindLabel", "Application Kind");
    ApplicationKindComboBox = AddCombo("ApplicationKindComboBox", ApplicationKindNames());
  }
  void SetState_Controls() override {
    int selected = 0;
    const auto &targets = CompilerTargets();
    // All three parts must match, because the rows overlap: the first two differ only in the
    // compiler, the last two only in the platform. The initial Linux, FPC, x86 gives row 2; a
    // combination outside the table leaves row 0.
    for (size_t i = 0; i < targets.size(); ++i)
      if (rtl::SameText(targets[i].Platform, Data().TargetPlatform) && rtl::SameText(targets[i].Compiler, Data().PlatformCompiler) &&
          rtl::SameText(targets[i].Processor, Data().TargetProcessor)) {
        selected = int(i);
        break;
      }
    PlatformListBox->setCurrentRow(selected);
    // A value out of range shows the first entry, as the server options do.
    const auto entry = [](int value, size_t count) { return value >= 0 && size_t(value) < count ? value : 0; };
    // Each value is checked against its own table: VappType 3 is the last of four entries and is
    // shown, while VappKind 3 lies past its three entries and shows entry 0.
    ServerModeComboBox->setCurrentIndex(entry(Data().VappType, BinaryKindNames().size()));
    ApplicationKindComboBox->setCurrentIndex(entry(Data().VappKind, ApplicationKindNames().size()));
  }
  void GetState_Controls() override {
    // An index of -1 means that nothing is selected, and the stored value is then kept. The combo
    // boxes are read before the list, so the early return for a missing row doesn't skip them.
    if (ServerModeComboBox->currentIndex() >= 0)
      Data().VappType = ServerModeComboBox->currentIndex();
    if (ApplicationKindComboBox->currentIndex() >= 0)
      Data().VappKind = ApplicationKindComboBox->currentIndex();
    const int row = PlatformListBox->currentRow();
    if (row < 0 || row >= int(CompilerTargets().size()))
      return;
    // The three fields are taken from one row together, so they always form a combination that the
    // table offers.
    const TCompilerTarget &target = CompilerTargets()[size_t(row)];
    Data().TargetPlatform = target.Platform;
    Data().PlatformCompiler = target.Compiler;
    Data().TargetProcessor = target.Processor;
  }

  QListWidget *PlatformListBox;
  QComboBox *ServerModeComboBox;
  QComboBox *ApplicationKindComboBox;

private:
  // Adds the entries in table order, which makes the combo box index equal to the value that
  // GetState_Controls stores.
  QComboBox *AddCombo(const char *name, const std::vector<std::string> &entries) {
    auto *combo = new QComboBox(Widget());
    combo->setObjectName(QString::fromLatin1(name));
    for (const std::string &text : entries)
      combo->addItem(QString::fromStdString(text));
    FLayout->addWidget(combo);
    return combo;
  }
};

class TFrame_ProjectFinished : public TNewProjectWizardFrame {
public:
  explicit TFrame_ProjectFinished(TWizard &wizard) : TNewProjectWizardFrame(wizard) {
    Title = "Wizard Complete";
    AddLabel(*FLayout, *Widget(), "Label1",
             "That's it - the wizard now has enough information to create your project.\r\n\r\n\r\nClick Finish "
             "to create your project.");
    FLayout->addStretch(1);
  }
};

} // namespace

// Without a project manager FileName stays empty, and the name page then opens with both its parts
// empty.
TNewProjectData::TNewProjectData() {
  Mode = 2;
  if (TProjectManager *manager = ProjectManager())
    FileName = manager->NewProjectFileName();
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// project kind dialog uses the same table, and both find a target by its row.
const std::vector<TCompilerTarget> &CompilerTargets() {
  static const std::vector<TCompilerTarget> targets = {
      {"Windows, Intel x86 (Delphi)", "WIN32", "BPC", "x86"},
      {"Windows, Intel x86", "WIN32", "FPC", "x86"},
      {"Linux, Intel x86", "Linux", "FPC", "x86"},
  };
  return targets;
}

// The position of a name is the number stored in a project, so "Apache Plug-in Vapp" is 3. New
// names belong at the end; one put in between would change what stored numbers mean. The same
// holds for ApplicationKindNames().
const std::vector<std::string> &BinaryKindNames() {
  static const std::vector<std::string> names = {"Stand-alone Vapp", "Bravel Plug-in Vapp", "IIS Plug-in Vapp",
                                                 "Apache Plug-in Vapp"};
  return names;
}

const std::vector<std::string> &ApplicationKindNames() {
  static const std::vector<std::string> names = {"Palvo Vapp", "Server Vapp", "Browser Vapp"};
  return names;
}

// "iso-latin-1" is offered as a choice of its own, but DoFinish turns it into "iso-8859-1" before
// the project is made.
const std::vector<std::string> &NewProjectCharsets() {
  static const std::vector<std::string> charsets = {"iso-8859-1", "iso-latin-1", "windows-1251", "windows-1252",
                                                    "utf-8"};
  return charsets;
}

// The base class reaches the answers through Data, so it is pointed at FData before any page is
// registered. Language is raised here from its initial 0 to 1.
TNewProjectWizard::TNewProjectWizard() {
  Data = &FData;
  FData.ProjectKind = 1;
  FData.Language = 1;
  // The numbers are the modes in which a page takes part. Mode 0 has only template, name and final
  // page, mode 1 adds folder and character set, and mode 2, which TNewProjectData sets, adds the
  // target platform.
  RegisterFrame<TFrame_ProjectTemplate>("TFrame_ProjectTemplate", WizardModes({0, 1, 2}));
  RegisterFrame<TFrame_ProjectName>("TFrame_ProjectName", WizardModes({0, 1, 2}));
  RegisterFrame<TFrame_ProjectFolder>("TFrame_ProjectFolder", WizardModes({1, 2}));
  RegisterFrame<TFrame_ProjectCharacterSet>("TFrame_ProjectCharacterSet", WizardModes({1, 2}));
  RegisterFrame<TFrame_TargetPlatformCompiler>("TFrame_TargetPlatformCompiler", WizardModes({2}));
  RegisterFrame<TFrame_ProjectFinished>("TFrame_ProjectFinished", WizardModes({0, 1, 2}));
}

TNewProjectWizard::~TNewProjectWizard() = default;

// The character set page is enabled only while Template is empty, that is for a blank project;
// "Default" or a template's name disables it. Each frame's flag is set anew, so going back and
// choosing differently takes effect both ways.
void TNewProjectWizard::DataChanged() {
  for (TRegisteredFrame &frame : Frames)
    frame.Enabled = frame.FrameClass != "TFrame_ProjectCharacterSet" || FData.Template.empty();
  // This must follow the loop, since the last enabled page depends on the flags just set. A
  // negative index, when no current page is found, shows the Finish button too.
  const int current = IndexOfFrame(CurrentFrame);
  ShowFinishButton(current < 0 || Frames[size_t(current)].FrameClass == LastEnabledFrameClass());
}

void TNewProjectWizard::DoFinish() {
  TWaitMessage wait("The wizard is working, please wait...");
  TNewProjectChoices choices;
  choices.ProjectKind = FData.ProjectKind;
  choices.FileName = FData.FileName;
  // A name typed without the project file's extension gets it; the text
  // file extension a save dialog may have proposed is replaced.
  if (!TProjectManager::IsProjectFileName(choices.FileName)) {
    // Only ".txt" is replaced; another ending is taken as part of the name and kept. "Shop"
    // becomes "Shop.bvp", "Shop.txt" also "Shop.bvp", and "Shop.v2" becomes "Shop.v2.bvp".
    const std::filesystem::path typed(choices.FileName);
    choices.FileName = rtl::SameText(typed.extension().string(), ".txt")
                           ? std::filesystem::path(typed).replace_extension(".bvp").string()
                           : choices.FileName + ".bvp";
  }
  choices.Language = FData.Language;
  choices.CreateFolder = FData.CreateFolder;
  choices.TargetPlatform = FData.TargetPlatform;
  choices.PlatformCompiler = FData.PlatformCompiler;
  choices.TargetProcessor = FData.TargetProcessor;
  choices.VappType = FData.VappType;
  choices.VappKind = FData.VappKind;
  choices.Template = FData.Template;
  // Both names mean the same character set, so the project gets a single spelling of it.
  choices.Charset = rtl::SameText(FData.Charset, "iso-latin-1") ? "iso-8859-1" : FData.Charset;
  choices.KeepSamples = false;
  // An error derived from std::exception ends here as a message to the user and doesn't travel on
  // into the wizard's own code.
  try {
    CreateNewProject(choices);
  } catch (const std::exception &e) {
    ProjectServices().ShowError(ErrorText(e));
  }
}

bool RunNewProjectWizard() {
  TNewProjectWizard wizard;
  return wizard.Execute(0);
}

} // namespace bravel::project::gui
