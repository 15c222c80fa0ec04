// Backups and restores through the Firebird service manager.
#include "database/FBService.h"

#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Messages.h"
#include "foundation/CriticalSection.h"
#include "platform/firebird/ClientApi.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

namespace bravel::database {

namespace {

// Parameter blocks of the service manager: one-byte lengths in the attach
// block, two-byte (little-endian) lengths for strings and four-byte
// integers in a start request.
void AddAttachString(std::string &block, char tag, const std::string &value) {
  if (value.empty())
    return;
  block += tag;
  block += char(value.size() > 255 ? 255 : value.size());
  block.append(value, 0, 255);
}

void AddStartString(std::string &block, char tag, const std::string &value) {
  if (value.size() > 0xFFFF)
    throw rtl::Exception(rtl::Format(msg::ServicePathTooLong, value.substr(0, 80)));
  block += tag;
  block += char(value.size() & 0xFF);
  block += char((value.size() >> 8) & 0xFF);
  block += value;
}

void AddStartInteger(std::string &block, char tag, uint32_t value) {
  block += tag;
  for (int i = 0; i < 4; ++i)
    block += char((value >> (8 * i)) & 0xFF);
}

// The service manager's name and the database's path as that manager sees
// it: a server's for "host:path", the embedded engine's for a plain path.
struct TServiceTarget {
  std::string Manager;
  std::string Path;
};

TServiceTarget ServiceTargetOf(const std::string &database) {
  std::string server, path;
  TDBFireBird_IBO::SplitServerPath(database, server, path);
  return {server.empty() ? std::string("service_mgr") : server + ":service_mgr", path};
}

const unsigned char *Bytes(const std::string &block) { return reinterpret_cast<const unsigned char *>(block.data()); }

// One attached service manager, detached when it goes.
class TServiceSession {
public:
  TServiceSession(const TServiceLogin &login, const std::string &manager) {
    std::string block;
    block += char(isc_spb_version);
    block += char(isc_spb_current_version);
    AddAttachString(block, isc_spb_user_name, login.UserID);
    AddAttachString(block, isc_spb_password, login.Password);
    Firebird::IProvider *dispatcher = firebird::Master()->getDispatcher();
    firebird::TStatus status;
    FService = dispatcher->attachServiceManager(status(), manager.c_str(), unsigned(block.size()), Bytes(block));
    dispatcher->release();
    status.Check();
  }
  ~TServiceSession() {
    firebird::EndObject(FService, [](Firebird::IService *service, auto *status) { service->detach(status); }, true);
  }
  TServiceSession(const TServiceSession &) = delete;
  TServiceSession &operator=(const TServiceSession &) = delete;

  void Start(const std::string &request) {
    firebird::TStatus status;
    FService->start(status(), unsigned(request.size()), Bytes(request));
    status.Check();
  }

  // Reads the service's lines until it reports its end; a failed service
  // raises its errors from the last query.
  void ReadToEnd(const TServiceLine &line) {
    const unsigned char items[] = {isc_info_svc_line};
    std::string buffer(32768, '\0');
    for (;;) {
      firebird::TStatus status;
      FService->query(status(), 0, nullptr, sizeof items, items, unsigned(buffer.size()),
                      reinterpret_cast<unsigned char *>(buffer.data()));
      status.Check();
      const auto *p = reinterpret_cast<const unsigned char *>(buffer.data());
      const unsigned char *end = p + buffer.size();
      bool gotLine = false;
      while (p < end && *p != isc_info_end) {
        const unsigned char tag = *p++;
        if (end - p < 2)
          break;
        const size_t length = size_t(p[0]) | (size_t(p[1]) << 8);
        p += 2;
        if (size_t(end - p) < length)
          break;
        if (tag == isc_info_svc_line && length > 0) {
          gotLine = true;
          if (line)
            line(std::string(reinterpret_cast<const char *>(p), length));
        }
        p += length;
      }
      if (!gotLine)
        return;
    }
  }

private:
  Firebird::IService *FService = nullptr;
};

// The embedded engine's restore asks on the process's standard input for
// the next volume when a backup file ends early, and waits there for an
// answer (a program started from a terminal would hang). While an embedded
// service runs, standard input reads as empty, so the service ends at once.
class TNoStandardInput {
public:
  explicit TNoStandardInput(bool active) {
    if (!active)
      return;
    FLock = std::unique_lock<std::mutex>(Mutex());
    FSaved = ::dup(STDIN_FILENO);
    const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (empty >= 0) {
      ::dup2(empty, STDIN_FILENO);
      ::close(empty);
    }
  }
  ~TNoStandardInput() {
    if (FSaved < 0)
      return;
    ::dup2(FSaved, STDIN_FILENO);
    ::close(FSaved);
  }
  TNoStandardInput(const TNoStandardInput &) = delete;
  TNoStandardInput &operator=(const TNoStandardInput &) = delete;

private:
  static std::mutex &Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  std::unique_lock<std::mutex> FLock;
  int FSaved = -1;
};

// Verbose output is asked for even when nobody reads it: reading the lines
// is how the end of the service is awaited.
void RunService(const TServiceLogin &login, const std::string &manager, const std::string &request,
                const TServiceLine &line, bool verbose) {
  TNoStandardInput noInput(manager == "service_mgr");
  TServiceSession session(login, manager);
  session.Start(request);
  session.ReadToEnd(verbose ? line : TServiceLine());
}

bool SameLocalFile(const std::string &a, const std::string &b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error))
    return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// Whether a restored database came back online. The engine's restore keeps
// a new database shut down until its last step, and an embedded service
// whose backup file ends early (a truncated file) ends without an error:
// a database still shut down is what is left of such a restore.
bool RestoredOnline(const TServiceLogin &login, const std::string &database) {
  try {
    firebird::TConnection connection({database, login.UserID, login.Password, ""});
    connection.Open();
    bool online = false;
    {
      firebird::TTransaction transaction(connection, false);
      firebird::TStatement statement(transaction, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE");
      statement.Execute();
      online = statement.Fetch() && statement.AsInt64(0) == 0;
    }
    connection.Close();
    return online;
  } catch (const rtl::Exception &) {
    return false;
  }
}

// A trial restore into a new database: refused unless it came back online.
void TrialRestore(const TServiceLogin &login, const std::string &backupFile, const std::string &work,
                  const TFBRestoreOptions &options, const TServiceLine &line) {
  TFBRestoreOptions trial = options;
  trial.NewDatabase = true;
  RunFBRestore(login, backupFile, work, trial, line);
  if (!RestoredOnline(login, work))
    throw rtl::Exception(rtl::Format(msg::RestoreIncomplete, backupFile));
}

bool DatabaseAttaches(const TServiceLogin &login, const std::string &database) {
  try {
    firebird::TConnection connection({database, login.UserID, login.Password, ""});
    connection.Open();
    connection.Close();
    return true;
  } catch (const rtl::Exception &) {
    return false;
  }
}

void DropDatabase(const TServiceLogin &login, const std::string &database) {
  std::string block(1, char(isc_dpb_version1));
  AddAttachString(block, isc_dpb_user_name, login.UserID);
  AddAttachString(block, isc_dpb_password, login.Password);
  Firebird::IProvider *dispatcher = firebird::Master()->getDispatcher();
  firebird::TStatus status;
  Firebird::IAttachment *attachment =
      dispatcher->attachDatabase(status(), database.c_str(), unsigned(block.size()), Bytes(block));
  dispatcher->release();
  if (status.Failed())
    return;
  firebird::EndObject(attachment, [](Firebird::IAttachment *a, auto *s) { a->dropDatabase(s); }, true);
}

// Disconnects the project's database while step runs and connects it again
// however step ends, under the database lock, so that no other thread opens
// it meanwhile.
void WhileDisconnected(TDatabase &project, const std::function<void()> &step) {
  foundation::TLockGuard lock(DatabaseLock());
  const bool wasConnected = project.IsConnected();
  project.Disconnect(false);
  try {
    step();
  } catch (...) {
    if (wasConnected)
      project.Connect(false);
    throw;
  }
  if (wasConnected)
    project.Connect(false);
}

} // namespace

uint32_t BackupOptionFlags(const TFBBackupOptions &options) {
  uint32_t flags = 0;
  if (options.IgnoreChecksums)
    flags |= isc_spb_bkp_ignore_checksums;
  if (options.IgnoreLimbo)
    flags |= isc_spb_bkp_ignore_limbo;
  if (!options.GarbageCollection)
    flags |= isc_spb_bkp_no_garbage_collect;
  if (!options.Transportable)
    flags |= isc_spb_bkp_non_transportable;
  return flags;
}

uint32_t RestoreOptionFlags(const TFBRestoreOptions &options) {
  uint32_t flags = isc_spb_res_no_shadow;
  if (options.DeactivateIndexes)
    flags |= isc_spb_res_deactivate_idx;
  if (options.NoValidityCheck)
    flags |= isc_spb_res_no_validity;
  if (options.UseAllSpace)
    flags |= isc_spb_res_use_all_space;
  flags |= options.NewDatabase ? isc_spb_res_create : isc_spb_res_replace;
  return flags;
}

bool IsRestorePageSize(int pageSize) { return pageSize == 4096 || pageSize == 8192 || pageSize == 16384; }

void RunFBBackup(const TServiceLogin &login, const std::string &database, const std::string &backupFile,
                 const TFBBackupOptions &options, const TServiceLine &line) {
  const TServiceTarget target = ServiceTargetOf(database);
  std::string request(1, char(isc_action_svc_backup));
  AddStartString(request, isc_spb_dbname, target.Path);
  AddStartString(request, isc_spb_bkp_file, backupFile);
  AddStartInteger(request, isc_spb_options, BackupOptionFlags(options));
  request += char(isc_spb_verbose);
  RunService(login, target.Manager, request, line, options.Verbose);
}

void RunFBRestore(const TServiceLogin &login, const std::string &backupFile, const std::string &database,
                  const TFBRestoreOptions &options, const TServiceLine &line) {
  if (!IsRestorePageSize(options.PageSize))
    throw rtl::Exception(rtl::Format(msg::InvalidRestorePageSize, std::to_string(options.PageSize)));
  const TServiceTarget target = ServiceTargetOf(database);
  std::string request(1, char(isc_action_svc_restore));
  AddStartString(request, isc_spb_bkp_file, backupFile);
  AddStartString(request, isc_spb_dbname, target.Path);
  AddStartInteger(request, isc_spb_res_page_size, uint32_t(options.PageSize));
  AddStartInteger(request, isc_spb_options, RestoreOptionFlags(options));
  request += char(isc_spb_verbose);
  RunService(login, target.Manager, request, line, options.Verbose);
}

std::string RestoreWorkName(const std::string &path) {
  std::error_code error;
  std::string name = path + ".restore";
  for (int n = 1; std::filesystem::exists(name, error) || error; ++n) {
    if (n > 1000)
      throw rtl::Exception(rtl::Format(msg::NoRestoreWorkName, path));
    name = path + "." + std::to_string(n) + ".restore";
  }
  return name;
}

void RestoreProjectDatabase(TDatabase &project, const TServiceLogin &login, const std::string &backupFile,
                            const std::string &database, const TFBRestoreOptions &options,
                            const TServiceLine &line) {
  if (!IsRestorePageSize(options.PageSize))
    throw rtl::Exception(rtl::Format(msg::InvalidRestorePageSize, std::to_string(options.PageSize)));
  std::string server, path;
  TDBFireBird_IBO::SplitServerPath(database, server, path);
  std::string projectServer, projectPath;
  TDBFireBird_IBO::SplitServerPath(project.GetFileName(), projectServer, projectPath);
  const bool isProjects =
      server == projectServer && (server.empty() ? SameLocalFile(path, projectPath) : path == projectPath);
  const auto duringSwap = [&](const std::function<void()> &step) {
    if (isProjects)
      WhileDisconnected(project, step);
    else
      step();
  };

  if (server.empty()) {
    std::error_code error;
    if (options.NewDatabase && std::filesystem::exists(path, error))
      throw rtl::Exception(rtl::Format(msg::DatabaseFileExists, path));
    const std::string work = RestoreWorkName(path);
    try {
      TrialRestore(login, backupFile, work, options, line);
    } catch (...) {
      std::error_code ignored;
      std::filesystem::remove(work, ignored);
      throw;
    }
    duringSwap([&] {
      std::error_code renameError;
      if (options.NewDatabase && std::filesystem::exists(path, renameError))
        renameError = std::make_error_code(std::errc::file_exists);
      else
        // The engine wrote the restored file; it only takes the old one's place.
        rtl::RenameFile(work, path, renameError);
      if (renameError) {
        std::error_code ignored;
        std::filesystem::remove(work, ignored);
        throw rtl::Exception(rtl::Format(msg::CannotReplaceDatabase, path, renameError.message()));
      }
    });
    return;
  }

  // A server's files are out of reach. A new database is made where it
  // goes (the service refuses a name that is taken; what a failed restore
  // left there goes again). An existing one is replaced only after the
  // backup was proved on a new database beside it, which goes again.
  if (options.NewDatabase) {
    if (DatabaseAttaches(login, database))
      throw rtl::Exception(rtl::Format(msg::DatabaseFileExists, database));
    try {
      TrialRestore(login, backupFile, database, options, line);
    } catch (...) {
      DropDatabase(login, database);
      throw;
    }
    return;
  }
  const std::string work = server + ":" + path + ".restore";
  try {
    TrialRestore(login, backupFile, work, options, TServiceLine());
  } catch (...) {
    DropDatabase(login, work);
    throw;
  }
  DropDatabase(login, work);
  duringSwap([&] { RunFBRestore(login, backupFile, database, options, line); });
}

} // namespace bravel::database
