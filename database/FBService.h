// Backups and restores of Firebird databases through the engine's service
// manager, and the restore that replaces a database only once it succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bravel::database {

class TDatabase;

// What the backup dialog asks for. Transportable and with garbage
// collection unless told otherwise.
struct TFBBackupOptions {
  bool IgnoreChecksums = false;
  bool IgnoreLimbo = false;
  bool GarbageCollection = true;
  bool Transportable = true;
  bool Verbose = true;
};

// What the restore dialog asks for. NewDatabase restores into a file that
// must not exist yet; otherwise the target is replaced.
struct TFBRestoreOptions {
  int PageSize = 4096;
  bool DeactivateIndexes = false;
  bool NoValidityCheck = false;
  bool UseAllSpace = false;
  bool NewDatabase = false;
  bool Verbose = true;
};

// The user and password the service manager is attached with.
struct TServiceLogin {
  std::string UserID;
  std::string Password;
};

// One line the running service printed (verbose output).
using TServiceLine = std::function<void(const std::string &line)>;

// The option bits the service gets for the dialogs' choices.
uint32_t BackupOptionFlags(const TFBBackupOptions &options);
uint32_t RestoreOptionFlags(const TFBRestoreOptions &options);

// The page sizes a restore can give a database.
bool IsRestorePageSize(int pageSize);

// Backs the database up into backupFile through the service manager of the
// engine that serves it: "host:path" (or "host/port:path") names a server's
// service manager, a plain path the embedded engine's. A backup file on a
// server is a path on that server. Service errors raise EFirebirdError; the
// lines the service prints go to line (when verbose) as they come. Any
// thread; the call blocks until the service ends.
void RunFBBackup(const TServiceLogin &login, const std::string &database, const std::string &backupFile,
                 const TFBBackupOptions &options, const TServiceLine &line);
// Restores backupFile into database as the options say, as RunFBBackup.
void RunFBRestore(const TServiceLogin &login, const std::string &backupFile, const std::string &database,
                  const TFBRestoreOptions &options, const TServiceLine &line);

// The restore dialog's restore. Into an existing database the backup is
// first restored into a new file beside it (on a server: a new database
// beside it, which is dropped again); only when that worked is the target
// replaced (a local file by a rename over it; a server's database by a
// second restore). The project's database is disconnected only while its
// file changes and is connected again however the restore ends, so a
// failed restore leaves it open and as it was. Main thread.
void RestoreProjectDatabase(TDatabase &project, const TServiceLogin &login, const std::string &backupFile,
                            const std::string &database, const TFBRestoreOptions &options,
                            const TServiceLine &line);

// A free name beside path for a database being restored: path + ".restore",
// or path + "." + n + ".restore" when that name is taken.
std::string RestoreWorkName(const std::string &path);

} // namespace bravel::database
