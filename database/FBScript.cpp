// The Firebird script runner: statement groups, the trial run on a copy of
// the application database, and the client-side statement splitting.
#include "database/FBScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/Processes.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Monitor.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace fs = std::filesystem;

namespace {

// Runs a script of SQL statements against the open Firebird database, after an optional rehearsal
// on a copy of its file. RunScript first hands the whole script to TrialRun, which copies the file
// under the engine's backup lock, opens the copy as a database of its own and calls RunScript
// there with the rehearsal off. Once that passes, the script is cut into groups at separator
// lines, each group's text is split into statements, and each statement is executed and committed
// in turn. LastErrorStatement carries the failing statement out to whoever reports the error.
bool MatchesAt(const std::string &text, size_t at, const std::string &word) {
  if (at + word.size() > text.size())
    return false;
  // Only the text is upper-cased, so the word has to be passed in capitals: "set" in the text
  // matches "SET", but a word given as "set" would match nothing.
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i])
      return false;
  return true;
}

// "SET TERM <new> <old>" at the start of the statement text: the new
// terminator, else empty.
std::string SetTermOf(const std::string &statement) {
  // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and gives "^"; later "SET TERM
  // ; ^" arrives as "SET TERM ;" and gives ";" back.
  std::string text = rtl::Trim(statement);
  if (!MatchesAt(text, 0, "SET"))
    return {};
  size_t i = 3;
  if (i >= text.size() || !std::isspace(static_cast<unsigned char>(text[i])))
    return {};
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  if (!MatchesAt(text, i, "TERM"))
    return {};
  i += 4;
  // The blank required after TERM keeps longer words starting with those letters from being taken
  // for the command.
  if (i >= text.size() || !std::isspace(static_cast<unsigned char>(text[i])))
    return {};
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  size_t end = i;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
    ++end;
  return text.substr(i, end - i);
}

// Both sides are upper-cased, so case does not matter, and the match is a plain substring search.
bool HasWord(const std::string &line, const std::string &word) {
  return rtl::UpperCase(line).find(rtl::UpperCase(word)) != std::string::npos;
}

// The lines of a report: without separators and catalog-maintenance lines.
std::vector<std::string> ReportLines(const TSQLScript &script, bool dropSeparators) {
  std::vector<std::string> lines;
  for (int i = 0; i < script.Count(); ++i) {
    const std::string &line = script[i];
    if ((dropSeparators && line == ScriptBatchSeparator) || HasWord(line, "//D"))
      continue;
    lines.push_back(line);
  }
  return lines;
}

} // namespace

// One pass over the text, where the order of the tests matters: quotes come first, so comment
// marks and terminators inside them are plain text, and comments come before the terminator, so a
// ";" in a comment ends nothing.
std::vector<std::string> SplitFirebirdScript(const std::string &text) {
  std::vector<std::string> statements;
  std::string terminator = ";";
  std::string current;
  auto finish = [&] {
    std::string statement = rtl::Trim(current);
    // Cleared before the early returns, so an empty statement or a SET TERM leaves nothing behind
    // for the next one.
    current.clear();
    if (statement.empty())
      return;
    std::string newTerminator = SetTermOf(statement);
    if (!newTerminator.empty()) {
      terminator = newTerminator;
      return;
    }
    statements.push_back(statement);
  };
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      size_t close = text.find(c, i + 1);
      // A doubled quote is an escaped one, so the search resumes behind the pair. In 'it''s' the
      // quote at index 3 is followed by another at 4, and the search from 5 finds the real end at
      // 6.
      while (close != std::string::npos && close + 1 < text.size() && text[close + 1] == c)
        close = text.find(c, close + 2);
      // A quote that is never closed takes the rest of the text.
      size_t end = close == std::string::npos ? text.size() : close + 1;
      current.append(text, i, end - i);
      i = end;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      size_t end = text.find('\n', i);
      // The scan stops on the line break itself, which is then copied and keeps the words on both
      // sides apart.
      i = end == std::string::npos ? text.size() : end;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      size_t end = text.find('\n', i);
      i = end == std::string::npos ? text.size() : end;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      current += ' ';
    } else if (text.compare(i, terminator.size(), terminator) == 0) {
      i += terminator.size();
      finish();
    } else {
      current += c;
      ++i;
    }
  }
  // The last statement counts even when no terminator follows it.
  finish();
  return statements;
}

namespace {

// The engine's backup lock around a copy of the open database's file: while
// it holds, the engine writes every change (of any connection, of any
// process) to the lock's delta file and leaves the file itself as it is, so
// the copy is whole. The copy carries the lock's mark in its header, which
// the engine's own tool takes off again.
class TBackupLock {
public:
  // If this statement throws, the object was never constructed and the destructor does not try to
  // end a lock that was not taken.
  explicit TBackupLock(TDBFireBird_IBO &driver) : FDriver(driver) {
    FDriver.ExecuteStatement("ALTER DATABASE BEGIN BACKUP");
  }
  ~TBackupLock() {
    try {
      FDriver.ExecuteStatement("ALTER DATABASE END BACKUP");
    } catch (...) {
      // The engine ends the lock itself when the next connection finds it
      // left; a copy that was made stays valid either way.
    }
  }
  TBackupLock(const TBackupLock &) = delete;
  TBackupLock &operator=(const TBackupLock &) = delete;

private:
  TDBFireBird_IBO &FDriver;
};

void CopyUnderBackupLock(TDBFireBird_IBO &driver, const std::string &path, const std::string &copy) {
  {
    // The inner block ends the lock before nbackup works on the copy, and also when the copying
    // throws.
    TBackupLock lock(driver);
    std::error_code error;
    // Overwriting has to be allowed because MakeTrialCopy has already created an empty file under
    // this name.
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
    if (error)
      throw rtl::Exception(rtl::Format(msg::CannotMakeTrialCopy, copy, error.message()));
  }
  foundation::TProcessResult fixup = foundation::RunProcess("nbackup", {"-F", copy}, {}, false);
  if (fixup.Error != 0)
    throw rtl::Exception(
        rtl::Format(msg::CannotMakeTrialCopy, copy, "nbackup: " + std::string(std::strerror(fixup.Error))));
  if (fixup.ExitCode != 0)
    throw rtl::Exception(
        rtl::Format(msg::CannotMakeTrialCopy, copy, "nbackup -F ended with " + std::to_string(fixup.ExitCode)));
}

} // namespace

// Returns the path of a finished copy, which the caller must remove, or throws and leaves no new
// file. For /data/app.fdb the names tried are /data/app.db_, /data/app.1.db_ and so on up to
// /data/app.999.db_.
std::string TDBFireBird_IBO::MakeTrialCopy() {
  std::string path = GetConnectionText();
  // A file already at the copy's name is the user's and is never written
  // over.
  fs::path base = fs::path(path).replace_extension();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string copy = base.string() + (attempt == 0 ? std::string() : "." + std::to_string(attempt)) + ".db_";
    // The open database may itself carry the name being tried, and must not become its own target.
    if (foundation::IsSameText(copy, path))
      continue;
    // O_EXCL makes the test for an existing file and its creation one step, so no other process
    // can take the name in between.
    int target = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0) {
      // Only a taken name leads to the next attempt; any other error ends the search.
      if (errno == EEXIST)
        continue;
      throw rtl::Exception(rtl::Format(msg::CannotMakeTrialCopy, copy, std::strerror(errno)));
    }
    ::close(target);
    try {
      CopyUnderBackupLock(*this, path, copy);
    } catch (...) {
      // The error code keeps a failed removal from replacing the exception that is passed on.
      std::error_code ignored;
      fs::remove(copy, ignored);
      throw;
    }
    firebird::MonitorTrace(firebird::mgClientTrace, 0, "Trial copy made: " + copy);
    return copy;
  }
  throw rtl::Exception(rtl::Format(msg::CannotMakeTrialCopy, base.string() + ".db_", "no free name"));
}

void TDBFireBird_IBO::RemoveTrialCopy(const std::string &copy) {
  std::error_code ignored;
  fs::remove(copy, ignored);
  firebird::MonitorTrace(firebird::mgClientTrace, 0, "Trial copy removed: " + copy);
}

// On success the copy stays on disk and its name goes to the caller; on failure it is removed and
// the script's error passes on.
std::string TDBFireBird_IBO::TrialRun(TSQLScript &script) {
  std::string copy = MakeTrialCopy();
  try {
    auto address = std::make_unique<TDBAddress>(FirebirdDriverID, copy, Address().UserID, Address().Password);
    TBVDDatabase trial(std::move(address), false, false, "");
    auto *driver = dynamic_cast<TDBFireBird_IBO *>(trial.GetImplementation());
    firebird::MonitorTrace(firebird::mgClientTrace, 0, "Trial run on " + copy);
    try {
      // The last argument is false, so the run on the copy does not make a trial copy in turn.
      if (driver)
        driver->RunScript(script, false, false);
    } catch (...) {
      std::string report;
      for (const std::string &line : ReportLines(script, true))
        report += line + "\r\n";
      // The failing statement is kept by the trial's own driver, so it has to be read while the
      // trial database still exists.
      if (driver && !driver->LastErrorStatement.empty())
        report += "\r\nERROR SQL:\r\n" + driver->LastErrorStatement;
      DatabaseServices().WriteToOutputPanel(report);
      throw;
    }
  } catch (...) {
    // The trial database is already destroyed here, since its scope ended with the inner block, so
    // the file is removed after its user is gone.
    RemoveTrialCopy(copy);
    throw;
  }
  return copy;
}

// Returns true or throws. A failed trial throws before the real database has seen any statement of
// the script.
bool TDBFireBird_IBO::RunScript(TSQLScript &script, bool announce, bool tryOnCopy) {
  (void)announce;
  std::string trialCopy;
  if (tryOnCopy && !InternalScript && Database().Kind() == "BVD" && IsFileDatabase())
    trialCopy = TrialRun(script);
  // The copy goes once the real run has ended, whichever way.
  struct TCopyRemover {
    // Stays idle when no trial was made, because the name is then empty.
    TDBFireBird_IBO &Driver;
    std::string Copy;
    ~TCopyRemover() {
      if (!Copy.empty())
        Driver.RemoveTrialCopy(Copy);
    }
  } remover{*this, trialCopy};

  LastErrorStatement.clear();
  std::vector<std::unique_ptr<TSQLScript>> groups;
  // There is always a first group, so lines before any separator have a place. Lines A, separator,
  // B give two groups; two separators in a row give an empty group that runs nothing.
  groups.push_back(CreateScript(script.Title));
  for (int i = 0; i < script.Count(); ++i) {
    if (script[i] == ScriptBatchSeparator)
      groups.push_back(CreateScript(script.Title));
    else
      groups.back()->Add(script[i]);
  }

  auto reopen = [&] { Reconnect([] {}); };
  if (tryOnCopy)
    reopen();
  if (tryOnCopy)
    firebird::MonitorTrace(firebird::mgClientTrace, 0, "Script run on " + GetConnectionText());
  try {
    for (auto &group : groups) {
      std::string text;
      for (int i = 0; i < group->Count(); ++i)
        text += (*group)[i] + "\n";
      try {
        for (const std::string &statement : SplitFirebirdScript(text)) {
          // Set before the statement object is built, so an error raised there names the right
          // statement too.
          LastErrorStatement = statement;
          firebird::TStatement run(*Transaction(), statement);
          run.Execute();
          // Commits this statement's work but keeps the transaction open for the next one. If the
          // third statement fails, the first two stay in the database and the rollback below
          // undoes just the third.
          Transaction()->CommitRetaining();
        }
        LastErrorStatement.clear();
      } catch (...) {
        for (const std::string &line : ReportLines(*group, false))
          DatabaseServices().WriteToOutputPanel(line);
        if (Transaction() && Transaction()->IsActive())
          Transaction()->Rollback();
        throw;
      }
    }
  } catch (...) {
    // The connection is renewed after a failure as well, before the error passes on.
    if (tryOnCopy)
      reopen();
    throw;
  }
  if (tryOnCopy)
    reopen();
  return true;
}

} // namespace bravel::database
