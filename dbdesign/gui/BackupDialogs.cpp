// The backup and restore dialogs and their commands.
#include "dbdesign/gui/BackupDialogs.h"

#include "database/DBAddress.h"
#include "database/Database.h"
#include "dbdesign/Messages.h"
#include "foundation/gui/GuiUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/RibbonActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bravel::dbdesign::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Fills columns 0 to 2 of the given grid row and returns the edit, from which the dialog later
// reads the file name.
QLineEdit *FileRow(QWidget *owner, QGridLayout *grid, int row, const char *caption, const char *editName,
                   const char *buttonName, const std::function<void(QLineEdit *)> &browse) {
  auto *edit = new QLineEdit(owner);
  edit->setObjectName(editName);
  auto *button = new QPushButton(QStringLiteral("..."), owner);
  button->setObjectName(buttonName);
  // Push buttons in a QDialog are auto-default, so without this Enter could open the file chooser
  // instead of pressing OK.
  button->setAutoDefault(false);
  button->setFixedWidth(32);
  // browse is captured by value because the click comes long after the reference parameter is
  // gone. With owner as context object, the connection ends when the owner is destroyed.
  QObject::connect(button, &QPushButton::clicked, owner, [edit, browse] { browse(edit); });
  grid->addWidget(new QLabel(QString::fromUtf8(caption), owner), row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(button, row, 2);
  return edit;
}

QCheckBox *Box(QWidget *owner, const char *caption, const char *name) {
  auto *box = new QCheckBox(QString::fromUtf8(caption), owner);
  box->setObjectName(name);
  return box;
}

// The dialogs read most of these boxes by index, so the order of the entries is part of their
// meaning: reordering them changes the options without any compile error.
QComboBox *Choice(QWidget *owner, const char *name, std::initializer_list<const char *> entries, int chosen) {
  auto *combo = new QComboBox(owner);
  combo->setObjectName(name);
  for (const char *entry : entries)
    combo->addItem(QString::fromUtf8(entry));
  combo->setCurrentIndex(chosen);
  return combo;
}

// The roles do the work: a button with AcceptRole raises accepted and one with RejectRole raises
// rejected, which close the dialog with the result that the callers of exec test.
QDialogButtonBox *OKCancel(QDialog *dialog) {
  auto *buttons = new QDialogButtonBox(dialog);
  QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKButton");
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("CancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Cancelling the chooser returns an empty string, and the name already in the edit is then kept. A
// save chooser also takes names of files that do not exist yet.
void PromptSaveDBFile(QLineEdit *edit, const std::string &filter) {
  const QString chosen = QFileDialog::getSaveFileName(edit->window(), QString(), edit->text(),
                                                      Q(foundation::gui::FileDialogFilter(filter)));
  if (!chosen.isEmpty())
    edit->setText(chosen);
}

// Unlike the save chooser, this one returns only existing files, as a backup to be restored must
// be there already.
void PromptOpenDBFile(QLineEdit *edit, const std::string &filter) {
  const QString chosen =
      QFileDialog::getOpenFileName(edit->window(), QString(), edit->text(), Q(foundation::gui::FileDialogFilter(filter)));
  if (!chosen.isEmpty())
    edit->setText(chosen);
}

// "On Screen Verbose": the lines a service printed, shown modally.
void ShowVerboseLines(const std::vector<std::string> &lines) {
  // The window lives on the stack and owns the controls created with new, so they are freed when
  // exec has returned and the function ends.
  foundation::gui::TDialogForm window;
  window.setWindowTitle(QStringLiteral("On Screen Verbose"));
  auto *layout = new QVBoxLayout(&window);
  auto *memo = new QPlainTextEdit(&window);
  memo->setObjectName("VerboseMemo");
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  for (const std::string &line : lines)
    memo->appendPlainText(Q(line));
  layout->addWidget(memo);
  auto *buttons = new QDialogButtonBox(&window);
  QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
  close->setObjectName("CloseButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
  layout->addWidget(buttons);
  window.resize(640, 420);
  window.exec();
}

// The fields are filled by position: user first, then password.
database::TServiceLogin LoginOf(const database::TDatabase &database) {
  return {database.Address().UserID, database.Address().Password};
}

// Runs a service with the wait cursor; its lines are collected for the
// verbose window, shown when asked for, also after a failure.
void RunWithVerbose(bool verbose, const std::function<void(const database::TServiceLine &)> &step) {
  // The lines are only gathered while the step runs and shown once it has returned, so the window
  // is no live progress display.
  std::vector<std::string> lines;
  std::string failure;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Both handlers just note the text, so control goes on to the restore call below. Override
  // cursors form a stack in Qt, and a push without its restore would leave the wait cursor on for
  // the whole application.
  try {
    step([&lines](const std::string &line) { lines.push_back(line); });
  } catch (const rtl::Exception &error) {
    failure = error.Message();
  } catch (const std::exception &error) {
    failure = error.what();
  }
  // Comes before the modal windows, which would otherwise show the wait cursor. The service's
  // lines are shown ahead of the error, so the user sees how far it got.
  QApplication::restoreOverrideCursor();
  if (verbose && !lines.empty())
    ShowVerboseLines(lines);
  if (!failure.empty())
    foundation::gui::ShowError(failure);
}

// The manager, the project and its database may each be missing, and a database of another driver
// counts as missing too. The commands ask again on every run and do not keep the pointer.
database::TDatabase *OpenFirebirdAppDatabase() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  database::TDatabase *database = project ? project->AppDatabase() : nullptr;
  if (!database || !rtl::SameText(database->Address().DriverID, database::FirebirdDriverID))
    return nullptr;
  return database;
}

} // namespace

// The full path is for display and for the preset restore target; BackupDatabase gives the service
// GetFileName instead.
std::string DatabaseFileText(const database::TDatabase &database) { return database.Address().GetFullPath(); }

TDBBackupDlg::TDBBackupDlg(database::TDatabase &database) : FDatabase(database) {
  setObjectName("TDBBackupDlg");
  setWindowTitle(QStringLiteral("Database Backup"));
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  FDatabaseEdit = new QLineEdit(Q(DatabaseFileText(database)), this);
  FDatabaseEdit->setObjectName("DatabaseEdit");
  // The source is fixed to the database passed in; the edit only shows it.
  FDatabaseEdit->setReadOnly(true);
  grid->addWidget(new QLabel(QStringLiteral("Database:"), this), 0, 0);
  grid->addWidget(FDatabaseEdit, 0, 1, 1, 2);
  // Copied into the browse function, which runs on a click after this constructor has returned and
  // its locals are gone.
  const std::string filter = database.GetBackupFilter();
  FBackupFileEdit = FileRow(this, grid, 1, "Backup File Name:", "BackupFileEdit", "BackupFileButton",
                            [filter](QLineEdit *edit) { PromptSaveDBFile(edit, filter); });
  layout->addLayout(grid);
  FIgnoreChecksums = Box(this, "Ignore Checksums", "IgnoreChecksums");
  FIgnoreLimbo = Box(this, "Ignore Transactions in Limbo", "IgnoreLimbo");
  FGarbageCollection = Box(this, "Garbage Collection", "GarbageCollection");
  FGarbageCollection->setChecked(true);
  for (QCheckBox *box : {FIgnoreChecksums, FIgnoreLimbo, FGarbageCollection})
    layout->addWidget(box);
  auto *choices = new QGridLayout;
  FFormatCombo = Choice(this, "FormatCombo", {"Transportable", "Non-Transportable"}, 0);
  FVerboseCombo = Choice(this, "VerboseCombo", {"None", "To Screen"}, 1);
  choices->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 0);
  choices->addWidget(FFormatCombo, 0, 1);
  choices->addWidget(new QLabel(QStringLiteral("Verbose Output:"), this), 1, 0);
  choices->addWidget(FVerboseCombo, 1, 1);
  layout->addLayout(choices);
  layout->addWidget(OKCancel(this));
  resize(520, sizeHint().height());
}

// Trimmed, so a name of blanks alone counts as empty and is refused by BackupDatabase.
std::string TDBBackupDlg::BackupFileName() const { return FBackupFileEdit->text().trimmed().toStdString(); }

// Index 0 stands for "Transportable" in one box and for "None" in the other, so the two
// comparisons run in opposite directions.
database::TFBBackupOptions TDBBackupDlg::Options() const {
  database::TFBBackupOptions options;
  options.IgnoreChecksums = FIgnoreChecksums->isChecked();
  options.IgnoreLimbo = FIgnoreLimbo->isChecked();
  options.GarbageCollection = FGarbageCollection->isChecked();
  options.Transportable = FFormatCombo->currentIndex() == 0;
  options.Verbose = FVerboseCombo->currentIndex() != 0;
  return options;
}

TDBRestoreDlg::TDBRestoreDlg(database::TDatabase &database) : FDatabase(database) {
  setObjectName("TDBRestoreDlg");
  setWindowTitle(QStringLiteral("Database Restore"));
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  const std::string backupFilter = database.GetBackupFilter();
  FBackupFileEdit = FileRow(this, grid, 0, "Backup File Name:", "BackupFileEdit", "BackupFileButton",
                            [backupFilter](QLineEdit *edit) { PromptOpenDBFile(edit, backupFilter); });
  // The engine's page sizes: it makes no smaller pages.
  FPageSizeCombo = Choice(this, "PageSizeCombo", {"4096", "8192", "16384"}, 0);
  grid->addWidget(new QLabel(QStringLiteral("Page Size:"), this), 1, 0);
  grid->addWidget(FPageSizeCombo, 1, 1, Qt::AlignLeft);
  layout->addLayout(grid);
  FDeactivateIndices = Box(this, "Deactivate Indices", "DeactivateIndices");
  FIgnoreValidity = Box(this, "Ignore Validity Conditions", "IgnoreValidity");
  FUseAllSpace = Box(this, "Use All Space", "UseAllSpace");
  for (QCheckBox *box : {FDeactivateIndices, FIgnoreValidity, FUseAllSpace})
    layout->addWidget(box);
  auto *verbose = new QHBoxLayout;
  FVerboseCombo = Choice(this, "VerboseCombo", {"None", "To Screen"}, 1);
  verbose->addWidget(new QLabel(QStringLiteral("Verbose Output:"), this));
  verbose->addWidget(FVerboseCombo);
  verbose->addStretch();
  layout->addLayout(verbose);
  auto *into = new QGroupBox(QStringLiteral("Restore Into "), this);
  auto *intoGrid = new QGridLayout(into);
  // The filter for opening databases is used with the save chooser, because the target may be a
  // new file.
  const std::string openFilter = database.GetOpenFilter();
  FDatabaseEdit = FileRow(into, intoGrid, 0, "Database:", "DatabaseEdit", "DatabaseButton",
                          [openFilter](QLineEdit *edit) { PromptSaveDBFile(edit, openFilter); });
  // Together with "Existing Database" checked below, this presets a restore over the project's
  // current database. Another target needs a different name here, and a new one the other button.
  FDatabaseEdit->setText(Q(DatabaseFileText(database)));
  FExistingDatabase = new QRadioButton(QStringLiteral("Existing Database"), into);
  FExistingDatabase->setObjectName("ExistingDatabase");
  FExistingDatabase->setChecked(true);
  // Radio buttons with the same parent exclude each other, so Options needs to read only this one.
  FNewDatabase = new QRadioButton(QStringLiteral("New Database"), into);
  FNewDatabase->setObjectName("NewDatabase");
  intoGrid->addWidget(FExistingDatabase, 1, 1);
  intoGrid->addWidget(FNewDatabase, 2, 1);
  layout->addWidget(into);
  layout->addWidget(OKCancel(this));
  resize(520, sizeHint().height());
}

std::string TDBRestoreDlg::BackupFileName() const { return FBackupFileEdit->text().trimmed().toStdString(); }
std::string TDBRestoreDlg::DatabaseFileName() const { return FDatabaseEdit->text().trimmed().toStdString(); }

database::TFBRestoreOptions TDBRestoreDlg::Options() const {
  database::TFBRestoreOptions options;
  // Taken from the text, not the index, so entries can be added or reordered freely as long as
  // they are plain digits: toInt gives 0 for other text.
  options.PageSize = FPageSizeCombo->currentText().toInt();
  options.DeactivateIndexes = FDeactivateIndices->isChecked();
  options.NoValidityCheck = FIgnoreValidity->isChecked();
  options.UseAllSpace = FUseAllSpace->isChecked();
  options.NewDatabase = FNewDatabase->isChecked();
  options.Verbose = FVerboseCombo->currentIndex() != 0;
  return options;
}

// The dialog has its own block, so it is destroyed before the service starts. What is needed later
// is copied out of it first.
void BackupDatabase(database::TDatabase &database) {
  std::string backupFile;
  database::TFBBackupOptions options;
  {
    TDBBackupDlg dialog(database);
    if (dialog.exec() != QDialog::Accepted)
      return;
    backupFile = dialog.BackupFileName();
    options = dialog.Options();
  }
  // Checked after the dialog has closed, so a missing name ends the command and the user has to
  // start it again.
  if (backupFile.empty()) {
    foundation::gui::ShowError(msg::InvalidBackupFileName);
    return;
  }
  const std::string source = database.GetFileName();
  const database::TServiceLogin login = LoginOf(database);
  // Capturing by reference is fine here, as RunWithVerbose runs the step before it returns and the
  // locals outlive it.
  RunWithVerbose(options.Verbose, [&](const database::TServiceLine &line) {
    database::RunFBBackup(login, source, backupFile, options, line);
  });
}

void RestoreDatabase(database::TDatabase &database) {
  std::string backupFile, target;
  database::TFBRestoreOptions options;
  {
    TDBRestoreDlg dialog(database);
    if (dialog.exec() != QDialog::Accepted)
      return;
    backupFile = dialog.BackupFileName();
    target = dialog.DatabaseFileName();
    options = dialog.Options();
  }
  // Both names are required: the target is preset, but the user can clear it.
  if (backupFile.empty() || target.empty()) {
    foundation::gui::ShowError(msg::RestoreNamesMissing);
    return;
  }
  const database::TServiceLogin login = LoginOf(database);
  RunWithVerbose(options.Verbose, [&](const database::TServiceLine &line) {
    // Passes the database object as well as the target name, where the backup needs only the file
    // name.
    database::RestoreProjectDatabase(database, login, backupFile, target, options, line);
  });
}

static void InstallBackupRestore() {
  // The same lookup decides whether the commands are enabled and what they work on. It is repeated
  // when a command runs, since the project may have been closed or changed in the meantime.
  const auto enabled = [] { return OpenFirebirdAppDatabase() != nullptr; };
  shell::SetDatabaseToolCommand("ACT_DBBackup", {[] {
                                                   if (database::TDatabase *database = OpenFirebirdAppDatabase())
                                                     BackupDatabase(*database);
                                                 },
                                                 enabled});
  shell::SetDatabaseToolCommand("ACT_DBRestore", {[] {
                                                    if (database::TDatabase *database = OpenFirebirdAppDatabase())
                                                      RestoreDatabase(*database);
                                                  },
                                                  enabled});
}

// Puts empty commands in place of the two installed ones, so the names must match those in
// InstallBackupRestore.
static void UninstallBackupRestore() {
  shell::SetDatabaseToolCommand("ACT_DBBackup", {});
  shell::SetDatabaseToolCommand("ACT_DBRestore", {});
}

// Only describes the step; no command is set until InstallBackupRestore is run through it.
foundation::TStartupStep BackupRestoreStep() { return {"BackupRestore", InstallBackupRestore, UninstallBackupRestore, {}}; }

} // namespace bravel::dbdesign::gui
