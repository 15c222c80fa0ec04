// The backup and restore dialogs of the open project's application database
// and the window that shows a service's verbose lines.
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <vector>

#include "database/FBService.h"
#include "foundation/gui/MessageDialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace bravel::database {
class TDatabase;
}

namespace bravel::dbdesign::gui {

// "Database Backup": the database's file, the backup file and the backup's
// options. Made, run and freed by BackupDatabase. Main thread.
class TDBBackupDlg : public foundation::gui::TDialogForm {
public:
  explicit TDBBackupDlg(database::TDatabase &database);

  std::string BackupFileName() const;
  database::TFBBackupOptions Options() const;

private:
  database::TDatabase &FDatabase;
  QLineEdit *FDatabaseEdit;
  QLineEdit *FBackupFileEdit;
  QCheckBox *FIgnoreChecksums;
  QCheckBox *FIgnoreLimbo;
  QCheckBox *FGarbageCollection;
  QComboBox *FFormatCombo;
  QComboBox *FVerboseCombo;
};

// "Database Restore": the backup file, the restore's options and the
// database restored into (the project's by default). Main thread.
class TDBRestoreDlg : public foundation::gui::TDialogForm {
public:
  explicit TDBRestoreDlg(database::TDatabase &database);

  std::string BackupFileName() const;
  std::string DatabaseFileName() const;
  database::TFBRestoreOptions Options() const;

private:
  database::TDatabase &FDatabase;
  QLineEdit *FBackupFileEdit;
  QLineEdit *FDatabaseEdit;
  QComboBox *FPageSizeCombo;
  QCheckBox *FDeactivateIndices;
  QCheckBox *FIgnoreValidity;
  QCheckBox *FUseAllSpace;
  QComboBox *FVerboseCombo;
  QRadioButton *FExistingDatabase;
  QRadioButton *FNewDatabase;
};

// The file of a database as the dialogs show it: its folder and its name.
std::string DatabaseFileText(const database::TDatabase &database);

// Each runs its dialog on the database and, after OK, the backup or the
// restore; the verbose lines show in "On Screen Verbose" when asked for.
// Errors are shown; nothing is raised.
void BackupDatabase(database::TDatabase &database);
void RestoreDatabase(database::TDatabase &database);

// The start-up installs the Backup and Restore Database commands on the
// open project's application database (a Firebird one).
foundation::TStartupStep BackupRestoreStep();

} // namespace bravel::dbdesign::gui
