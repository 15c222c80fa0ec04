// The "Compiler" and "Server" pages of the open project, the path editor
// and the compiler configuration dialog.
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "compiler/build/PlatformCompiler.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/Processes.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/gui/NewProjectWizard.h"
#include "shell/MainForm.h"
#include "shell/options/CertificateRequest.h"
#include "shell/options/Messages.h"
#include "shell/options/OptionPages.h"
#include "shell/options/OptionSettings.h"

namespace fs = std::filesystem;

namespace bravel::shell::options {

// Cuts the text at each ';', trims the pieces and drops those left empty, so " a ;;b;" gives "a"
// and "b". Order and duplicates are kept. Empty text gives an empty list.
std::vector<std::string> SplitPaths(const std::string &text) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    // The last piece has no ';' after it, so it runs to the end of the text. The start then
    // becomes size + 1, which ends the loop.
    if (end == std::string::npos)
      end = text.size();
    const std::string piece = rtl::Trim(text.substr(start, end - start));
    if (!piece.empty())
      paths.push_back(piece);
    start = end + 1;
  }
  return paths;
}

// The counterpart of SplitPaths: the separator goes in front of a path once there is text before
// it, so skipped empty entries leave no stray ';'. {"a", "", "b"} gives "a;b".
std::string JoinPaths(const std::vector<std::string> &paths) {
  std::string text;
  for (const std::string &path : paths) {
    if (path.empty())
      continue;
    if (!text.empty())
      text += ";";
    text += path;
  }
  return text;
}

// Runs the compiler with its help switch, its output sent to a temporary file, and returns that
// text as trimmed lines. An empty executable or a run that reports an error gives an empty list,
// which ShowGuide takes as nothing to show. Blank lines inside the text are kept as empty strings.
std::vector<std::string> CompilerGuideLines(const std::string &executable, const std::string &compilerCode) {
  std::vector<std::string> lines;
  if (executable.empty())
    return lines;
  const std::string output = foundation::NewTempFileName(foundation::TempFolder());
  // The help switch depends on the compiler code: "-h" for FPC, "-?" for the others.
  const foundation::TProcessResult result = foundation::RunProcess(
      executable, std::vector<std::string>{rtl::SameText(compilerCode, "FPC") ? "-h" : "-?"}, "", false, output);
  std::string text;
  // An unreadable output file counts as empty output; the exception must not reach the button
  // handler that asked for the guide.
  try {
    text = rtl::ReadFileBytes(output);
  } catch (const std::exception &) {
  }
  // The file is removed before the result is looked at, so a failed run leaves no temporary file
  // behind either. The error_code overload keeps a failed removal from throwing.
  std::error_code error;
  fs::remove(output, error);
  if (result.Error != 0)
    return lines;
  size_t start = 0;
  // With '<' here, a final line break adds no empty last line: "a\nb\n" gives two lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(rtl::Trim(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// Returns the name of the first table that has no data loaded or names no service connector,
// meaning that it relies on the project's own database. An empty result means that no table stands
// in the way, or that no project is open. RefuseForTables uses it to block a choice that would
// take the database away.
std::string TableNeedingDatabase() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  if (!open)
    return {};
  const project::TBRItemList &tables = open->ItemList(project::ItemListIndex(project::ikTable));
  for (int i = 0; i < tables.Count(); ++i) {
    project::TBRProjectItem *table = tables.GetItem(i);
    // A table whose Data is null counts as needing the database, since its connector cannot be
    // asked for.
    if (table && (!table->Data || table->Data->GetServiceConnectorID().empty()))
      return table->GetName();
  }
  return {};
}

namespace {

// Null when there is no manager or no open project. Both pages keep this result from construction
// on and stay blank when it is null.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

// Writes the project's options (and what more the caller adds) into its
// record.
void StoreProjectOptions(project::TBRProject &project,
                         const std::function<void(foundation::TXMLIniFile &)> &more = nullptr) {
  // The options and the caller's additions go into the same config within one writable copy, the
  // additions last. Without a config nothing is written. The callback holds references to both
  // parameters, so it has to run before this function returns. The project's Data must be set.
  project.Data->WithWritableCopy([&project, &more](database::TStorageRecord *) {
    if (foundation::TXMLIniFile *config = project.Data->GetConfig()) {
      project.WriteOptions(*config);
      if (more)
        more(*config);
    }
  });
}

// The folder that holds the project file. The dialogs start browsing there, and certificate paths
// are stored relative to it.
std::string ProjectFolder(const project::TBRProject &project) {
  return fs::path(project.FileName).parent_path().string();
}

// Push buttons in a QDialog are auto-default unless told otherwise, and then Enter presses the one
// that has the focus. Turning this off leaves Enter to the button marked with setDefault. The
// parent owns the button.
QPushButton *Button(QWidget *parent, const char *name, const char *caption) {
  auto *button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// "Path Editor": one folder a line.
class TPathEditorForm : public foundation::gui::TDialogForm {
public:
  // The list widget holds the whole state of the dialog: it is filled from the ';' text here, and
  // Paths() turns it back into such text. The caller reads Paths() after an accepted dialog, so
  // Cancel needs no undoing.
  TPathEditorForm(QWidget *parent, const QString &caption, const std::string &paths, std::string startFolder)
      : TDialogForm(parent), FStart(std::move(startFolder)) {
    setObjectName(QStringLiteral("TPathEditorForm"));
    setWindowTitle(caption);
    auto *layout = new QHBoxLayout(this);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("PathsListBox"));
    for (const std::string &path : SplitPaths(paths))
      FList->addItem(QString::fromStdString(path));
    // This gives the row buttons something to work on from the start. In an empty list the current
    // row stays -1, and the handlers below check for that.
    FList->setCurrentRow(0);
    layout->addWidget(FList, 1);
    auto *buttons = new QVBoxLayout();
    auto *ok = Button(this, "OkButton", "&Ok");
    ok->setDefault(true);
    auto *cancel = Button(this, "CancelButton", "&Cancel");
    auto *add = Button(this, "AddButton", "&Add");
    auto *edit = Button(this, "EditButton", "&Edit");
    auto *promote = Button(this, "PromoteButton", "&Promote");
    auto *demote = Button(this, "DemoteButton", "&Demote");
    auto *remove = Button(this, "RemoveButton", "&Remove");
    auto *browse = Button(this, "BrowseButton", "&Browse...");
    for (QPushButton *b : {ok, cancel, add, edit, promote, demote, remove, browse})
      buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text is trimmed before it is tested, so a path of blanks is refused like a cancelled
    // box. The new row becomes the current one, ready to be promoted.
    connect(add, &QPushButton::clicked, this, [this] {
      std::string path;
      if (foundation::gui::InputQueryBox(msg::EditPath, msg::PathPrompt, path) && !rtl::Trim(path).empty()) {
        FList->addItem(QString::fromStdString(rtl::Trim(path)));
        FList->setCurrentRow(FList->count() - 1);
      }
    });
    // Shared by the Edit button and the double click. It takes the current item rather than a
    // signal argument, as the two signals pass different ones. Text left blank keeps the old path.
    const auto editItem = [this] {
      QListWidgetItem *item = FList->currentItem();
      if (!item)
        return;
      std::string path = item->text().toStdString();
      if (foundation::gui::InputQueryBox(msg::EditPath, msg::PathPrompt, path) && !rtl::Trim(path).empty())
        item->setText(QString::fromStdString(rtl::Trim(path)));
    };
    connect(edit, &QPushButton::clicked, this, editItem);
    connect(FList, &QListWidget::itemDoubleClicked, this, editItem);
    connect(remove, &QPushButton::clicked, this, [this] {
      const int row = FList->currentRow();
      if (row < 0)
        return;
      // takeItem hands the item's ownership to the caller, so it has to be deleted here.
      delete FList->takeItem(row);
      // Selects the row that moved up into the gap, or the new last row. Removing row 2 of three
      // gives min(2, 1) = 1; removing the sole row gives min(0, -1) = -1, which is no selection.
      FList->setCurrentRow(std::min(row, FList->count() - 1));
    });
    // Moves the current path one step and keeps it selected, so repeated clicks carry it along. At
    // either end, or with no selection, nothing happens.
    const auto move = [this](int step) {
      const int row = FList->currentRow();
      const int to = row + step;
      if (row < 0 || to < 0 || to >= FList->count())
        return;
      // Taking the item first shifts the rows behind it, so the target index is right in both
      // directions: in A, B, C, moving A by +1 leaves B, C, and inserting at 1 gives B, A, C.
      QListWidgetItem *item = FList->takeItem(row);
      FList->insertItem(to, item);
      FList->setCurrentRow(to);
    };
    // The lambda is captured by value because the local variable is gone once the constructor
    // returns, long before a click.
    connect(promote, &QPushButton::clicked, this, [move] { move(-1); });
    connect(demote, &QPushButton::clicked, this, [move] { move(1); });
    // Picked folders are added as new rows; the current row is not replaced. Each browse starts in
    // the folder given to the constructor.
    connect(browse, &QPushButton::clicked, this, [this] {
      const QString folder = QFileDialog::getExistingDirectory(this, QString(), QString::fromStdString(FStart),
                                                               QFileDialog::DontUseNativeDialog);
      if (!folder.isEmpty()) {
        FList->addItem(folder);
        FList->setCurrentRow(FList->count() - 1);
      }
    });
  }

  // The rows in their present order as ';' text, with empty rows left out by JoinPaths.
  std::string Paths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < FList->count(); ++i)
      paths.push_back(FList->item(i)->text().toStdString());
    return JoinPaths(paths);
  }

private:
  QListWidget *FList;
  std::string FStart;
};

// "Compiler Configuration": the outside compiler's option lines of one
// target, and its own help text as the guide.
class TCompilerConfigurationDlg : public foundation::gui::TDialogForm {
public:
  // The dialog keeps a reference to the caller's configuration, which must outlive it. Load fills
  // the widgets from it; Store writes them back and is called by the caller after an accepted
  // dialog, not by the OK button itself.
  TCompilerConfigurationDlg(QWidget *parent, compiler::build::TCompilerConfiguration &configuration,
                            const QString &caption)
      : TDialogForm(parent), FConfiguration(configuration) {
    setObjectName(QStringLiteral("TCompilerConfigurationDlg"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    FCustom = new QCheckBox(QStringLiteral("Custom Configuration"), this);
    FCustom->setObjectName(QStringLiteral("UseCustomConfigurationCheckBox"));
    layout->addWidget(FCustom);
    auto *exe = new QHBoxLayout();
    FExeLabel = new QLabel(QStringLiteral("Compiler Executable "), this);
    exe->addWidget(FExeLabel);
    FExecutable = new QLineEdit(this);
    FExecutable->setObjectName(QStringLiteral("CompilerExecutableEdit"));
    exe->addWidget(FExecutable, 1);
    FBrowse = Button(this, "BrowseButton", "Browse...");
    exe->addWidget(FBrowse);
    layout->addLayout(exe);
    FMemoLabel = new QLabel(QStringLiteral("Configuration"), this);
    layout->addWidget(FMemoLabel);
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("ConfigurationMemo"));
    layout->addWidget(FMemo, 1);
    FGuide = new QPlainTextEdit(this);
    FGuide->setObjectName(QStringLiteral("ConfigurationGuide"));
    FGuide->setReadOnly(true);
    FGuide->setStyleSheet(QStringLiteral("background: #FFFFC0;"));
    // The guide starts hidden. It shares the place of the option lines, and ShowGuide swaps the
    // two.
    FGuide->hide();
    layout->addWidget(FGuide, 1);
    auto *buttons = new QHBoxLayout();
    FGuideButton = Button(this, "ConfigGuideButton", "Show Configuration Guide");
    FGuideButton->setCheckable(true);
    FDefault = Button(this, "DefaultButton", "Default");
    auto *ok = Button(this, "OkButton", "OK");
    ok->setDefault(true);
    auto *cancel = Button(this, "CancelButton", "Cancel");
    buttons->addWidget(FGuideButton);
    buttons->addWidget(FDefault);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FCustom, &QCheckBox::toggled, this, [this] { ApplyCustomState(); });
    connect(FBrowse, &QPushButton::clicked, this, [this] {
      QFileDialog dialog(this, QStringLiteral("Compiler Executable"), FExecutable->text());
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setFileMode(QFileDialog::ExistingFile);
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FExecutable->setText(dialog.selectedFiles().front());
    });
    connect(FDefault, &QPushButton::clicked, this, [this] {
      FConfiguration.BuildDefault();
      // Load copies this flag into the check box, so it is set first to leave the fields editable
      // once the default lines are shown.
      FConfiguration.Custom = true;
      Load();
    });
    connect(FGuideButton, &QPushButton::toggled, this, [this](bool shown) { ShowGuide(shown); });
    resize(640, 480);
    // Comes last, as it needs all the widgets to exist.
    Load();
  }

  // Replaces the configuration's lines with the trimmed, non-blank lines of the memo: " -a ", an
  // empty line and "-b" become "-a" and "-b". The lines are stored whether or not the custom box
  // is ticked; EditConfiguration rebuilds those of a configuration that is not custom when it is
  // opened again.
  void Store() {
    FConfiguration.Lines.clear();
    for (const QString &line : FMemo->toPlainText().split('\n'))
      if (!line.trimmed().isEmpty())
        FConfiguration.Lines.push_back(line.trimmed().toStdString());
    FConfiguration.CompilerPath = rtl::Trim(FExecutable->text().toStdString());
    FConfiguration.Custom = FCustom->isChecked();
  }

private:
  // Copies the configuration into the widgets, at construction and again after the defaults were
  // built.
  void Load() {
    QStringList lines;
    for (const std::string &line : FConfiguration.Lines)
      lines << QString::fromStdString(line);
    FMemo->setPlainText(lines.join('\n'));
    FExecutable->setText(QString::fromStdString(FConfiguration.CompilerPath));
    FCustom->setChecked(FConfiguration.Custom);
    // setChecked emits toggled only when the state changes, so an unticked box that stays unticked
    // would leave the fields enabled without this call.
    ApplyCustomState();
  }

  // Without a custom configuration the option lines can be seen but not edited, and the
  // executable, default and guide controls are disabled with them.
  void ApplyCustomState() {
    const bool custom = FCustom->isChecked();
    FMemo->setReadOnly(!custom);
    FMemo->setEnabled(custom);
    // The list type is spelled out because the pointers are of different widget classes, from
    // which no common element type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{FExecutable, FBrowse, FDefault, FGuideButton, FExeLabel,
                                                       FMemoLabel})
      w->setEnabled(custom);
  }

  // The compiler's own help, run by argument vector: never through a shell.
  void ShowGuide(bool shown) {
    FGuideButton->setText(shown ? QStringLiteral("Close Configuration Guide")
                                : QStringLiteral("Show Configuration Guide"));
    FMemo->setVisible(!shown);
    FGuide->setVisible(shown);
    if (!shown)
      return;
    // The executable is taken from the edit field, not from the stored configuration, so a path
    // just typed is used before OK.
    std::string exe = rtl::Trim(FExecutable->text().toStdString());
    std::error_code error;
    // When the field names no existing file, FPC falls back to the plain command "fpc". For other
    // compilers the name becomes empty, and CompilerGuideLines then returns no lines without
    // starting anything.
    if (exe.empty() || !fs::is_regular_file(exe, error))
      exe = rtl::SameText(FConfiguration.PlatformCompiler, "FPC") ? "fpc" : "";
    const std::vector<std::string> lines = CompilerGuideLines(exe, FConfiguration.PlatformCompiler);
    // Without lines the guide keeps the text it had, which is blank the first time.
    if (lines.empty())
      return;
    QStringList text;
    for (const std::string &line : lines)
      text << QString::fromStdString(line);
    FGuide->setPlainText(text.join('\n'));
  }

  compiler::build::TCompilerConfiguration &FConfiguration;
  QCheckBox *FCustom;
  QLabel *FExeLabel, *FMemoLabel;
  QLineEdit *FExecutable;
  QPushButton *FBrowse, *FDefault, *FGuideButton;
  QPlainTextEdit *FMemo, *FGuide;
};

// Ties a check box to one boolean of the project's options through a member pointer, so loading
// and storing can be loops over the table instead of code for each box.
struct TBoxBinding {
  const char *Name;
  const char *Caption;
  bool project::TProjectOptions::*Option;
};

// The order here is the order on the page. FBoxes is filled in the same order, and ApplyChanges
// pairs box i with row i, so a row must not be skipped when the boxes are made.
const TBoxBinding CompilerBoxes[] = {
    {"CompleteObfuscateCheckBox", "Obfuscate JavaScript", &project::TProjectOptions::Encrypt},
    {"OptimizationCheckBox", "Optimize JavaScript", &project::TProjectOptions::ScriptOptimization},
    {"chkBravelspaceImage", "Generate BravelSpace Image File", &project::TProjectOptions::GenerateBravelSpaceImage},
    {"LogStartupStepsCheckBox", "Startup Log", &project::TProjectOptions::LogStartupSteps},
    {"PackageResourcesCheckBox", "Package Resources", &project::TProjectOptions::PackageResources},
    {"Ie6CheckBox", "IE 6 support", &project::TProjectOptions::IE6Support},
    {"AnimationsCheckBox", "Enable Animations", &project::TProjectOptions::EnableAnimations},
    {"DimmingCheckBox", "Enable Screen Dimming", &project::TProjectOptions::EnableScreenDimming},
    {"ShowWarningsCheckBox", "Display Compiler Warnings", &project::TProjectOptions::DisplayCompilerWarnings},
    {"GenerateLanguageDataCheckBox", "Generate Language Data", &project::TProjectOptions::GenerateLanguageData},
    {"GenerateWikiHelpCheckBox", "Generate Wiki Help", &project::TProjectOptions::GenerateWikiHelp},
};

// Joins with ',' and no blanks, as the edit field shows them: {"A", "B"} gives "A,B".
std::string JoinDefines(const std::vector<std::string> &defines) {
  std::string text;
  for (const std::string &define : defines)
    text += (text.empty() ? "" : ",") + define;
  return text;
}

// Works like SplitPaths but with ',' as the separator: "A, ,B" gives "A" and "B".
std::vector<std::string> SplitDefines(const std::string &text) {
  std::vector<std::string> defines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    if (const std::string define = rtl::Trim(text.substr(start, end - start)); !define.empty())
      defines.push_back(define);
    start = end + 1;
  }
  return defines;
}

// False when there is no main form. It is asked both when the page is loaded and when it is
// applied, not remembered in between.
bool AdvancedMode() {
  TMainForm *form = TMainForm::Instance();
  return form && form->AdvancedMode();
}

// Builds the configuration of one target with the install folder, the project folder and the
// search paths it is given. The search paths are those stored in the project, not text still being
// edited on the page.
compiler::build::TCompilerConfiguration MakeConfiguration(const project::TBRProject &project,
                                                          const project::gui::TCompilerTarget &target) {
  compiler::build::TCompilerFolders folders;
  folders.Environment = foundation::InstallFolder();
  folders.Project = ProjectFolder(project);
  folders.Search = SplitPaths(project.Search);
  return compiler::build::TCompilerConfiguration(folders, target.Platform, target.Compiler, target.Processor);
}

// "Compiler": the open project's build options; the configurations edited
// under "Advanced..." are kept on the page until OK.
class TCompilerOptionsPage : public TTabForm {
public:
  // The project is looked up once, here, and kept as a plain pointer, so it has to stay open as
  // long as the page is in use.
  explicit TCompilerOptionsPage(QWidget *parent) : TTabForm(parent), FProject(OpenProject()) {}

  // Builds the widgets and fills them from the project. It must run before ApplyChanges, which
  // reads widgets that are null until then. Without a project the page stays empty.
  void LoadPageState() override {
    auto *layout = new QVBoxLayout(this);
    if (!FProject) {
      layout->addStretch(1);
      return;
    }
    project::TBRProject &p = *FProject;
    auto *options = new QGroupBox(QStringLiteral("  Compiler Options"), this);
    auto *boxes = new QVBoxLayout(options);
    for (const TBoxBinding &binding : CompilerBoxes) {
      auto *box = new QCheckBox(QString::fromLatin1(binding.Caption), options);
      box->setObjectName(QString::fromLatin1(binding.Name));
      box->setChecked(p.*binding.Option);
      boxes->addWidget(box);
      // Every box is added, even one hidden just below, to keep the indexes equal to those of
      // CompilerBoxes.
      FBoxes.push_back(box);
      // Shown, and written, only in the advanced mode.
      if (binding.Option == &project::TProjectOptions::GenerateWikiHelp)
        box->setVisible(AdvancedMode());
      if (binding.Option == &project::TProjectOptions::PackageResources && !p.HasServerSide())
        box->setText(QStringLiteral("Package Script Files"));
      // A hidden box still holds the project's value, so ApplyChanges writes the same value back.
      if (binding.Option == &project::TProjectOptions::LogStartupSteps)
        box->setVisible(p.HasServerSide());
    }
    layout->addWidget(options);
    auto *framework = new QGroupBox(QStringLiteral("  Framework Options"), this);
    auto *form = new QFormLayout(framework);
    // The browse action reads FSearch when clicked, not now: the field is assigned only after
    // PathRow has returned.
    FSearch = PathRow(form, "SearchEdit", "Search Paths", p.Search, [this] {
      TPathEditorForm editor(this, QStringLiteral("Search Paths"), FSearch->text().toStdString(),
                             ProjectFolder(*FProject));
      if (editor.exec() == QDialog::Accepted)
        FSearch->setText(QString::fromStdString(editor.Paths()));
    });
    FRoot = PathRow(form, "RTLRootEdit", "Framework Path", p.QKLRoot, [this] {
      const QString folder = QFileDialog::getExistingDirectory(
          this, QString(), QString::fromStdString(ProjectFolder(*FProject)), QFileDialog::DontUseNativeDialog);
      if (!folder.isEmpty())
        FRoot->setText(folder);
    });
    FDefines = new QLineEdit(QString::fromStdString(JoinDefines(p.CompilerDefines)), framework);
    FDefines->setObjectName(QStringLiteral("CompilerDefinesEdit"));
    form->addRow(QStringLiteral("Compiler Defines"), FDefines);
    layout->addWidget(framework);
    auto *platform = new QGroupBox(QStringLiteral("  Platform Compiler Options"), this);
    platform->setObjectName(QStringLiteral("PlatformPanel"));
    auto *row = new QHBoxLayout(platform);
    row->addWidget(new QLabel(QStringLiteral("Target Platform"), platform));
    FTarget = new QComboBox(platform);
    FTarget->setObjectName(QStringLiteral("TargetPlatformComboBox"));
    const auto &targets = project::gui::CompilerTargets();
    // The target is matched on platform, compiler and processor together. When none matches, the
    // first one is selected, and ApplyChanges then stores that one.
    int selected = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
      FTarget->addItem(QString::fromLatin1(targets[i].DisplayName));
      if (rtl::SameText(targets[i].Platform, p.TargetPlatform) &&
          rtl::SameText(targets[i].Compiler, p.PlatformCompiler) &&
          rtl::SameText(targets[i].Processor, p.TargetProcessor))
        selected = int(i);
    }
    FTarget->setCurrentIndex(selected);
    row->addWidget(FTarget, 1);
    auto *advanced = Button(platform, "AdvancedButton", "Advanced...");
    row->addWidget(advanced);
    // Without a server side the panel is hidden but still built, so ApplyChanges finds the combo
    // box in either case.
    platform->setVisible(p.HasServerSide());
    layout->addWidget(platform);
    layout->addStretch(1);
    connect(advanced, &QPushButton::clicked, this, [this] { EditConfiguration(); });
  }

  // Copies the widgets into the project object first and then stores its options, since
  // WriteOptions works from the object. The configurations edited on this page go into the same
  // write.
  void ApplyChanges() override {
    if (!FProject)
      return;
    project::TBRProject &p = *FProject;
    for (size_t i = 0; i < FBoxes.size(); ++i) {
      // Outside the advanced mode the box is not shown, so the project's value is left as it is.
      if (CompilerBoxes[i].Option == &project::TProjectOptions::GenerateWikiHelp && !AdvancedMode())
        continue;
      p.*CompilerBoxes[i].Option = FBoxes[i]->isChecked();
    }
    const auto &targets = project::gui::CompilerTargets();
    if (const int index = FTarget->currentIndex(); index >= 0 && size_t(index) < targets.size()) {
      p.TargetPlatform = targets[size_t(index)].Platform;
      p.PlatformCompiler = targets[size_t(index)].Compiler;
      p.TargetProcessor = targets[size_t(index)].Processor;
    }
    // Splitting and joining again normalises what was typed: " a ;; b" is stored as "a;b".
    p.Search = JoinPaths(SplitPaths(FSearch->text().toStdString()));
    p.QKLRoot = rtl::Trim(FRoot->text().toStdString());
    p.CompilerDefines.clear();
    for (const std::string &define : SplitDefines(FDefines->text().toStdString()))
      p.CompilerDefines.push_back(define);
    StoreProjectOptions(p, [this](foundation::TXMLIniFile &config) {
      // The list holds just the targets opened under "Advanced..."; sections of other targets are
      // not written here.
      for (const compiler::build::TCompilerConfiguration &configuration : FConfigurations)
        configuration.SaveTo(config);
    });
  }

private:
  // Adds a row of an edit field and a "..." button that runs the given action. The form must
  // already belong to a widget, which becomes the parent of both. The button is named after the
  // field: "SearchEdit" gets "SearchEditButton".
  QLineEdit *PathRow(QFormLayout *form, const char *name, const char *caption, const std::string &value,
                     std::function<void()> browse) {
    auto *row = new QHBoxLayout();
    auto *edit = new QLineEdit(QString::fromStdString(value), form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    auto *button = Button(form->parentWidget(), (std::string(name) + "Button").c_str(), "...");
    button->setFixedWidth(32);
    row->addWidget(edit, 1);
    row->addWidget(button);
    form->addRow(QString::fromLatin1(caption), row);
    connect(button, &QPushButton::clicked, this, std::move(browse));
    return edit;
  }

  // Opens the configuration of the target now selected in the combo box, which need not be the one
  // stored in the project.
  void EditConfiguration() {
    const auto &targets = project::gui::CompilerTargets();
    const int index = FTarget->currentIndex();
    if (index < 0 || size_t(index) >= targets.size())
      return;
    const project::gui::TCompilerTarget &target = targets[size_t(index)];
    compiler::build::TCompilerConfiguration *configuration = nullptr;
    // Looks first among the configurations already opened on this page, so changes accepted
    // earlier are shown again instead of the stored ones.
    for (compiler::build::TCompilerConfiguration &c : FConfigurations)
      if (rtl::SameText(c.TargetPlatform, target.Platform) && rtl::SameText(c.PlatformCompiler, target.Compiler) &&
          rtl::SameText(c.TargetProcessor, target.Processor))
        configuration = &c;
    if (!configuration) {
      FConfigurations.push_back(MakeConfiguration(*FProject, target));
      // The pointer leads into the vector and would dangle after another push_back. The dialog is
      // modal and nothing is added while it is open.
      configuration = &FConfigurations.back();
      // The project's record is read just once for each target, when its entry is made, and only
      // if it has a section for it.
      if (foundation::TXMLIniFile *config = FProject->Data ? FProject->Data->GetConfig() : nullptr)
        if (config->SectionExists(configuration->SectionName()))
          configuration->LoadFrom(*config);
    }
    // A configuration that is not custom is rebuilt at each opening, so its lines come from the
    // present defaults and not from what was stored.
    if (!configuration->Custom)
      configuration->BuildDefault();
    TCompilerConfigurationDlg dialog(
        this, *configuration,
        QStringLiteral("Compiler Configuration (") + QString::fromLatin1(target.DisplayName) + QStringLiteral(")"));
    if (dialog.exec() == QDialog::Accepted)
      dialog.Store();
  }

  project::TBRProject *FProject;
  std::vector<QCheckBox *> FBoxes;
  QLineEdit *FSearch = nullptr, *FRoot = nullptr, *FDefines = nullptr;
  QComboBox *FTarget = nullptr;
  // Filled by EditConfiguration and written by ApplyChanges; leaving the page without applying
  // drops it.
  std::vector<compiler::build::TCompilerConfiguration> FConfigurations;
};

// "Server": how the open project's application is served, whether it has
// its own database, and the environment's database login defaults.
class TServerOptionsPage : public TTabForm {
public:
  // As on the compiler page, the project is looked up once and must stay open while the page is in
  // use.
  explicit TServerOptionsPage(QWidget *parent) : TTabForm(parent), FProject(OpenProject()) {}

  // Builds both panels, sets the choices from the project and connects the handlers last.
  // ApplyChanges depends on the widgets made here.
  void LoadPageState() override {
    auto *layout = new QVBoxLayout(this);
    if (!FProject) {
      layout->addStretch(1);
      return;
    }
    project::TBRProject &p = *FProject;
    FServer = Radio(layout, "rbServer", "Use Web Server");
    FNoServer = Radio(layout, "rbNoServer", "No Web Server");
    // All four radio buttons have the page as their parent, and Qt makes such siblings exclusive
    // as one set. The two groups keep the server choice apart from the database choice.
    auto *serverGroup = new QButtonGroup(this);
    serverGroup->addButton(FServer);
    serverGroup->addButton(FNoServer);
    FServerPanel = new QGroupBox(this);
    FServerPanel->setObjectName(QStringLiteral("Panel_Server"));
    auto *server = new QFormLayout(FServerPanel);
    FHTTPPort = Line(server, "HTTPPortEdit", "HTTP Port", std::to_string(p.HTTPPort));
    FHTTPSPort = Line(server, "HTTPSPortEdit", "HTTPS Port", std::to_string(p.HTTPSPort));
    FCompression = new QCheckBox(QStringLiteral("Compress HTTP data using gzip"), FServerPanel);
    FCompression->setObjectName(QStringLiteral("CompressionCheckBox"));
    FCompression->setChecked(p.UseCompression);
    server->addRow(FCompression);
    FCertificate = FileRow(server, "CertificateFIleEdit", "SSL Certificate", p.CertificateFile, "Certificate File");
    FCertificateKey =
        FileRow(server, "CertificateKeyFIleEdit", "SSL Private key", p.CertificateKeyFile, "Certificate Key File");
    auto *link = new QPushButton(QStringLiteral("click here..."), FServerPanel);
    link->setObjectName(QStringLiteral("CertificateRequestLink"));
    link->setFlat(true);
    link->setAutoDefault(false);
    server->addRow(QStringLiteral("To begin the process of obtaining a certificate , "), link);
    connect(link, &QPushButton::clicked, this, [this] { ShowCertificateRequestTool(this); });
    FServerMode = new QComboBox(FServerPanel);
    FServerMode->setObjectName(QStringLiteral("ServerModeComboBox"));
    FServerMode->addItems({QStringLiteral("Stand-alone Vapp"), QStringLiteral("Bravel Plug-in Vapp"),
                           QStringLiteral("IIS Plug-in Vapp"), QStringLiteral("Apache Plug-in Vapp")});
    // The index in the list is the stored type, so the order of the entries must not change. A
    // value outside 1 to 3, such as 5, shows the first entry.
    FServerMode->setCurrentIndex(p.VappType >= 1 && p.VappType <= 3 ? p.VappType : 0);
    server->addRow(QStringLiteral("Binary Kind"), FServerMode);
    FServerOnly = new QCheckBox(QStringLiteral("Server only Vapp"), FServerPanel);
    FServerOnly->setObjectName(QStringLiteral("CheckBox_ServerOnly"));
    // VappKind holds two choices of this page: 2 is no web server, 1 is server only, and 0 is
    // neither.
    FServerOnly->setChecked(p.VappKind == 1);
    server->addRow(FServerOnly);
    FSubdomain = new QCheckBox(QStringLiteral("Use Subdomain"), FServerPanel);
    FSubdomain->setObjectName(QStringLiteral("CheckBox_Subdomain"));
    FSubdomain->setChecked(p.VappType == 1 && p.PluginUsesSubdomain);
    server->addRow(FSubdomain);
    layout->addWidget(FServerPanel);
    FUseDatabase = Radio(layout, "rbUseDatabase", "Use Embedded Database. Firebird installation is required to run this Vapp");
    FNoDatabase = Radio(layout, "rbNoDatabase", "No Embedded Database");
    auto *databaseGroup = new QButtonGroup(this);
    databaseGroup->addButton(FUseDatabase);
    databaseGroup->addButton(FNoDatabase);
    FDatabasePanel = new QGroupBox(this);
    FDatabasePanel->setObjectName(QStringLiteral("Panel_DBOptions"));
    auto *database = new QFormLayout(FDatabasePanel);
    FCharset = new QLabel(FDatabasePanel);
    FCharset->setObjectName(QStringLiteral("lblCharset"));
    database->addRow(QStringLiteral("Charset:"), FCharset);
    // Needs the label made just above; it is called again when OpenDatabase has opened the
    // database.
    ShowDatabaseInfo();
    // These defaults belong to the environment and not to the project, so they are read and stored
    // apart from its options.
    const TDatabaseOptionValues login = ReadDatabaseOptions();
    FLogin = Line(database, "LoginEdit", "User Name", login.DefaultLogin);
    FPassword = Line(database, "PasswordEdit", "Password", login.DefaultPassword);
    FPassword->setEchoMode(QLineEdit::Password);
    FAlwaysPrompt = new QCheckBox(QStringLiteral("Always prompt for login at start up"), FDatabasePanel);
    FAlwaysPrompt->setObjectName(QStringLiteral("AlwaysPromptCheckBox"));
    FAlwaysPrompt->setChecked(login.AlwaysPromptForLogin);
    database->addRow(FAlwaysPrompt);
    layout->addWidget(FDatabasePanel);
    layout->addStretch(1);

    // Remembers the user's own choice apart from the radio button, because "No Web Server" moves
    // that button to "No Embedded Database" by force.
    FUseDatabaseChoice = p.UseBVD;
    (p.UseBVD ? FUseDatabase : FNoDatabase)->setChecked(true);
    (p.VappKind == 2 ? FNoServer : FServer)->setChecked(true);
    if (p.VappKind == 2) {
      FNoDatabase->setChecked(true);
      FUseDatabase->setEnabled(false);
    }
    // Sets the first visibility by hand, as no signal is connected yet.
    UpdatePanels();
    // Connected only now: loading does not run the choices' checks.
    connect(FServerMode, &QComboBox::currentIndexChanged, this, [this] { UpdatePanels(); });
    // The radio buttons use clicked, which setChecked does not emit. The handlers can therefore
    // move the buttons themselves without starting one another.
    connect(FNoServer, &QRadioButton::clicked, this, [this] { ChooseNoServer(); });
    // Going back to the web server undoes what ChooseNoServer forced: the database choice is
    // enabled again and the remembered one restored.
    connect(FServer, &QRadioButton::clicked, this, [this] {
      FUseDatabase->setEnabled(true);
      if (FUseDatabaseChoice)
        FUseDatabase->setChecked(true);
      UpdatePanels();
    });
    connect(FNoDatabase, &QRadioButton::clicked, this, [this] { ChooseNoDatabase(); });
    connect(FUseDatabase, &QRadioButton::clicked, this, [this] {
      FUseDatabaseChoice = true;
      OpenDatabase();
      UpdatePanels();
    });
  }

  // Moves the widgets into the project, stores its options, and then stores the login defaults,
  // which are kept elsewhere.
  void ApplyChanges() override {
    if (!FProject)
      return;
    project::TBRProject &p = *FProject;
    p.CertificateFile = rtl::Trim(FCertificate->text().toStdString());
    p.CertificateKeyFile = rtl::Trim(FCertificateKey->text().toStdString());
    // A port that is not valid keeps the project's present value, without a message.
    p.HTTPPort = Port(FHTTPPort->text().toStdString(), p.HTTPPort);
    p.HTTPSPort = Port(FHTTPSPort->text().toStdString(), p.HTTPSPort);
    p.UseCompression = FCompression->isChecked();
    p.VappType = FServerMode->currentIndex();
    // The subdomain box is hidden for other kinds but may still be ticked, so the kind is tested
    // again here.
    p.PluginUsesSubdomain = FServerMode->currentIndex() == 1 && FSubdomain->isChecked();
    // "No Web Server" wins over "Server only", whose box can stay ticked in the hidden panel.
    p.VappKind = FNoServer->isChecked() ? 2 : FServerOnly->isChecked() ? 1 : 0;
    // Takes the remembered choice, not the radio button, and combines it with the server choice:
    // without a web server, false is stored even when the database had been chosen before.
    p.UseBVD = FUseDatabaseChoice && FServer->isChecked();
    StoreProjectOptions(p);
    // The login defaults are left alone when the project has no database of its own. A failure
    // here is shown, and the project's options have been handed over for storing by then.
    if (p.UseBVD) {
      TDatabaseOptionValues values;
      values.DefaultLogin = rtl::Trim(FLogin->text().toStdString());
      // Not trimmed, unlike the user name, as blanks can be part of a password.
      values.DefaultPassword = FPassword->text().toStdString();
      values.AlwaysPromptForLogin = FAlwaysPrompt->isChecked();
      try {
        StoreDatabaseOptions(values);
      } catch (const std::exception &e) {
        foundation::gui::ShowError(e.what());
      }
    }
  }

private:
  QRadioButton *Radio(QVBoxLayout *layout, const char *name, const char *caption) {
    auto *button = new QRadioButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
  }

  // The form must already be set on a widget, since that widget becomes the field's parent.
  QLineEdit *Line(QFormLayout *form, const char *name, const char *caption, const std::string &value) {
    auto *edit = new QLineEdit(QString::fromStdString(value), form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(QString::fromLatin1(caption), edit);
    return edit;
  }

  // A row for a file path with its own file dialog. The title is kept as a pointer for later
  // clicks, so it has to be a literal or live as long as the page.
  QLineEdit *FileRow(QFormLayout *form, const char *name, const char *caption, const std::string &value,
                     const char *title) {
    auto *row = new QHBoxLayout();
    auto *edit = new QLineEdit(QString::fromStdString(value), form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    auto *button = Button(form->parentWidget(), (std::string(name) + "Button").c_str(), "...");
    button->setFixedWidth(32);
    row->addWidget(edit, 1);
    row->addWidget(button);
    form->addRow(QString::fromLatin1(caption), row);
    connect(button, &QPushButton::clicked, this, [this, edit, title] {
      const fs::path folder = ProjectFolder(*FProject);
      // Joining with '/' keeps an absolute path as it is and puts a relative one under the project
      // folder. For an empty field the parent of the result is the project folder itself, where
      // the dialog then opens.
      const fs::path current = folder / edit->text().toStdString();
      QFileDialog dialog(this, QString::fromLatin1(title), QString::fromStdString(current.parent_path().string()),
                         QStringLiteral("Certificate Files (*.pem)"));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setFileMode(QFileDialog::ExistingFile);
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
      const fs::path chosen = dialog.selectedFiles().front().toStdString();
      // The chosen file is written relative to the project folder with forward slashes: with the
      // project in /work/app, /work/certs/a.pem becomes "../certs/a.pem".
      edit->setText(QString::fromStdString(chosen.lexically_relative(folder).generic_string()));
    });
    return edit;
  }

  // The fallback -1 lies outside the range, so text that is no number is treated like a port out
  // of range: "abc" and "70000" both return the old value, while "0" is accepted.
  static int Port(const std::string &text, int old) {
    const int value = NumberOr(text, -1);
    return value >= 0 && value <= 65535 ? value : old;
  }

  // The one place that decides what is visible, worked out from the present state of the buttons.
  // Handlers call it after they have changed them.
  void UpdatePanels() {
    FServerPanel->setVisible(FServer->isChecked());
    // The database panel needs both choices, as a project without a web server has no embedded
    // database on this page.
    FDatabasePanel->setVisible(FUseDatabase->isChecked() && FServer->isChecked());
    FSubdomain->setVisible(FServerMode->currentIndex() == 1);
  }

  // Refused while a table needs the project's own database.
  bool RefuseForTables(QRadioButton *restore) {
    // By the time this runs, the click has already moved the radio button. On refusal the given
    // button is checked again, which unchecks its partner in the group, and true tells the caller
    // to change nothing more.
    const std::string table = TableNeedingDatabase();
    if (table.empty())
      return false;
    foundation::gui::ShowError(rtl::Format(msg::TableNeedsDatabase, table));
    restore->setChecked(true);
    return true;
  }

  // Gives up the database along with the server, so the tables are checked first.
  // FUseDatabaseChoice is left untouched, which lets a return to the web server bring the choice
  // back.
  void ChooseNoServer() {
    if (RefuseForTables(FServer))
      return;
    FNoDatabase->setChecked(true);
    FUseDatabase->setEnabled(false);
    UpdatePanels();
  }

  // "Use Embedded Database" on a project without its database open: the
  // project's database file is opened, or made when there is none.
  void OpenDatabase() {
    // An open database is used as it is; choosing the option again does no work.
    if (!FProject || FProject->AppDatabase())
      return;
    std::error_code error;
    const bool exists = fs::exists(FProject->Files().WithExtension(".Bvd"), error);
    // The wait window is for making a new database; opening an existing one goes without it. The
    // result is kept because HideWaitWindow is given it on both ways out.
    const bool shown = !exists && foundation::gui::ShowWaitWindow("Recreating database", true, false);
    try {
      FProject->OpenAppDatabase(!exists, true);
    } catch (const std::exception &e) {
      // Hidden before the error is shown, so the wait window is not up together with the message.
      foundation::gui::HideWaitWindow(shown, true);
      foundation::gui::ShowError(e.what());
      return;
    }
    foundation::gui::HideWaitWindow(shown, true);
    ShowDatabaseInfo();
  }

  // Shows the character set of the open database. With no database open, or when asking for it
  // fails, the label is blank and the page stays usable.
  void ShowDatabaseInfo() {
    database::TDatabase *data = FProject ? FProject->AppDatabase() : nullptr;
    std::string charset;
    try {
      if (data)
        charset = data->GetCharacterSet();
    } catch (const std::exception &) {
      charset.clear();
    }
    FCharset->setText(QString::fromStdString(charset));
  }

  // The remembered choice is cleared only after the tables have been checked, so a refusal leaves
  // both the button and the choice as they were.
  void ChooseNoDatabase() {
    if (RefuseForTables(FUseDatabase))
      return;
    FUseDatabaseChoice = false;
    UpdatePanels();
  }

  project::TBRProject *FProject;
  // Replaced by the project's UseBVD in LoadPageState; from then on it follows the clicks on the
  // two database buttons.
  bool FUseDatabaseChoice = true;
  QRadioButton *FServer = nullptr, *FNoServer = nullptr, *FUseDatabase = nullptr, *FNoDatabase = nullptr;
  QGroupBox *FServerPanel = nullptr, *FDatabasePanel = nullptr;
  QLineEdit *FHTTPPort = nullptr, *FHTTPSPort = nullptr, *FCertificate = nullptr, *FCertificateKey = nullptr;
  QLineEdit *FLogin = nullptr, *FPassword = nullptr;
  QLabel *FCharset = nullptr;
  QCheckBox *FCompression = nullptr, *FServerOnly = nullptr, *FSubdomain = nullptr, *FAlwaysPrompt = nullptr;
  QComboBox *FServerMode = nullptr;
};

} // namespace

// The description is built on the first call and lives until the program ends, so the reference
// can be kept. The page itself is made by the function stored in it, once per call, with the given
// owner as its parent.
const TPageClass &CompilerOptionsForm() {
  static const TPageClass page{"TCompilerOptionsForm", "Compiler", "Options related to compiler", 54,
                               [](QWidget *owner) -> TTabForm * { return new TCompilerOptionsPage(owner); }};
  return page;
}

// Built and kept in the same way as the compiler page's description; its function creates the
// server page.
const TPageClass &ServerOptionsForm() {
  static const TPageClass page{"TServerOptionsForm", "Server", "Options related to application's server-side behaviour",
                               53, [](QWidget *owner) -> TTabForm * { return new TServerOptionsPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
