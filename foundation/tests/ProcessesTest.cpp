// Tests of starting outside programs and of zipping folders with 7-Zip.
#include "foundation/Processes.h"

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "foundation/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::TScopedEnv;
using testing::ReadTextFile;
using testing::TScratchFolder;
using testing::WriteTextFile;

// Checks how command lines are split, how programs are started and waited for, and how a folder is
// packed with 7-Zip. The tests start real system programs and send their output to a file in a
// scratch folder, which is then read back. One test has the main thread wait for a program that
// can end only with the help of an action from a worker. The archive tests use the same RunProcess
// to list what was packed.
TEST(SplitArguments, FollowsTheQuotingRulesAndExpandsNothing) {
  // A doubled quote inside quotes stands for one quote, so "say ""hi""" becomes say "hi". A
  // backslash is an ordinary character and does not protect the quote after it. An empty pair of
  // quotes still gives an argument, and a quote left open runs to the end of the text.
  const std::pair<const char *, std::vector<std::string>> cases[] = {
      {"a  b\tc", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"-x@\"/tmp/my list\" *", {"-x@/tmp/my list", "*"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\" x", {"", "x"}},
      {"a\\b \"c\\\"", {"a\\b", "c\\"}},
      {"$HOME;rm -rf / `x` |y", {"$HOME;rm", "-rf", "/", "`x`", "|y"}},
      {"\"open", {"open"}},
      {"  ", {}},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(SplitArguments(text), expected) << text;
}

TEST(RunProcess, PassesEachArgumentAsItIsWithoutAShell) {
  TScratchFolder scratch;
  // printf turns the \n into a line break itself and repeats its format for each further argument,
  // so every argument shows up in brackets on its own line. A shell would have expanded $HOME and
  // * and cut the line at the semicolon.
  const TProcessResult result =
      RunProcess("printf", {"[%s]\\n", "a", "b c", "$HOME", "*", ";", "\"q\""}, "", false, scratch / "out");
  EXPECT_EQ(result.Error, 0);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadTextFile(scratch / "out"), "[a]\n[b c]\n[$HOME]\n[*]\n[;]\n[\"q\"]\n");
}

TEST(RunProcess, RunsInTheGivenFolderElseInTheProgramsFolder) {
  TScratchFolder scratch;
  fs::create_directories(scratch / "work");
  fs::create_directories(scratch / "tools");
  // A copy in a folder of its own tells the program's folder apart from the folder the test runs
  // in.
  fs::copy_file("/usr/bin/pwd", scratch / "tools/pwd");
  // With -P, pwd prints the path without symbolic links, which is why the expected path is made
  // canonical as well.
  EXPECT_EQ(RunProcess("pwd", std::vector<std::string>{"-P"}, scratch / "work/", false, scratch / "out").Error, 0);
  EXPECT_EQ(ReadTextFile(scratch / "out"), fs::canonical(scratch / "work").string() + "\n");
  EXPECT_EQ(RunProcess(scratch / "tools/pwd", std::vector<std::string>{"-P"}, "", false, scratch / "out").Error, 0);
  EXPECT_EQ(ReadTextFile(scratch / "out"), fs::canonical(scratch / "tools").string() + "\n");
}

TEST(RunProcess, ReportsExitCodesAndStartFailures) {
  TScratchFolder scratch;
  WriteTextFile(scratch / "plain", "not a program");
  EXPECT_EQ(RunProcess("false", "", "", false).ExitCode, 1);
  EXPECT_EQ(RunProcess("sh", "-c \"exit 3\"", "", false).ExitCode, 3);
  // With true as the last argument the call returns while the program still runs, and the caller
  // has to wait for the Pid itself.
  const TProcessResult running = RunProcess("sleep", "60", "", true);
  ASSERT_EQ(running.Error, 0);
  ASSERT_GT(running.Pid, 0);
  kill(running.Pid, SIGKILL);
  // A program ended by a signal reports 128 plus the signal number, as shells do: 128 + 9 = 137
  // for SIGKILL.
  EXPECT_EQ(WaitForProcess(running.Pid), 128 + SIGKILL);

  struct TCase {
    std::string Program, Folder;
    int Error;
  };
  // The third program exists but may not be executed. In the fourth row the program is fine and
  // the missing folder causes the error.
  const TCase cases[] = {
      {"/no/such/program", "", ENOENT},
      {"no-such-program-on-path", "", ENOENT},
      {scratch / "plain", "", EACCES},
      {"true", scratch / "missing", ENOENT},
      {"", "", ENOENT},
  };
  for (const TCase &c : cases) {
    const TProcessResult result = RunProcess(c.Program, "", c.Folder, false);
    EXPECT_EQ(result.Error, c.Error) << c.Program << " in " << c.Folder;
    EXPECT_EQ(result.Pid, 0);
  }
}

TEST(RunProcess, KeepsServingHandedOverActionsWhileTheMainThreadWaits) {
  ASSERT_TRUE(IsMainThread());
  // The action is accepted only with an open main window; if it were dropped, head would wait for
  // its byte forever.
  SetMainWindowClosing(false);
  SetMainWindowHasHandle(true);
  SetMainWindowExists(true);
  TScratchFolder scratch;
  const std::string fifo = scratch / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The program ends only after reading a byte that the handed-over action
  // writes, so the action must run while the main thread waits for it.
  class TFeedAction : public TMainThreadAction {
  public:
    explicit TFeedAction(std::string fifo) : FFifo(std::move(fifo)) {}
    void Execute() override {
      // The temporary stream is closed at the end of the statement, which pushes the byte into the
      // pipe.
      std::ofstream(FFifo) << "x";
      FRan = true;
    }
    std::string FFifo;
    bool FRan = false;
  } action(fifo);
  std::thread worker([&] { RunInMainThread(action); });
  const TProcessResult result = RunProcess("head", {"-c", "1", fifo}, "", false, scratch / "out");
  worker.join();
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_TRUE(action.FRan);
  EXPECT_EQ(ReadTextFile(scratch / "out"), "x");
  // There is no fixture to do this, and later tests in the process would see the window as open.
  SetMainWindowExists(false);
  SetMainWindowHasHandle(false);
}

// With -slt, 7-Zip prints a "Path = " line for each entry, but also one for the archive itself
// above the dashed line, so only lines after the dashes count. Cutting 7 characters removes "Path
// = ".
std::set<std::string> ArchiveEntries(const std::string &archive, const std::string &listing) {
  const TProcessResult listed = RunProcess("7z", {"l", "-slt", archive}, "", false, listing);
  EXPECT_EQ(listed.Error, 0);
  EXPECT_EQ(listed.ExitCode, 0);
  std::set<std::string> entries;
  std::istringstream text(ReadTextFile(listing));
  std::string line;
  bool pastHeader = false;
  while (std::getline(text, line)) {
    if (line == "----------")
      pastHeader = true;
    if (pastHeader && line.rfind("Path = ", 0) == 0)
      entries.insert(line.substr(7));
  }
  return entries;
}

TEST(ZipFolderWith7za, PacksTheFolderWithoutTheExcludedEntries) {
  TScratchFolder scratch, temp;
  TScopedEnv env;
  // Sends temporary files to an empty folder of the test, where a leftover can be noticed.
  env.Set("TMPDIR", temp.Path().c_str());
  const std::string folder = scratch / "site";
  for (const char *file : {"index.html", "draft.tmp", "img/logo.png", "img/old.tmp", "cache/page.html",
                           "img/cache/x.png", "my docs/read me.txt", ".hidden"})
    WriteTextFile(folder + "/" + file, file);
  // The patterns apply at every depth: "*.tmp" drops draft.tmp and img/old.tmp, and "cache" drops
  // both the top folder and img/cache with their contents. Hidden files and names with spaces stay
  // in.
  ZipFolderWith7za(folder, scratch / "site.zip", {"*.tmp", "cache"});
  EXPECT_EQ(ArchiveEntries(scratch / "site.zip", scratch / "listing"),
            (std::set<std::string>{"index.html", "img", "img/logo.png", "my docs", "my docs/read me.txt",
                                   ".hidden"}));
  // Nothing was written into the folder, and no temporary file remains.
  EXPECT_FALSE(fs::exists(folder + "/out.txt"));
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(ZipFolderWith7za, RaisesWhatSevenZipReports) {
  TScratchFolder scratch, temp;
  TScopedEnv env;
  env.Set("TMPDIR", temp.Path().c_str());
  WriteTextFile(scratch / "site/index.html", "x");
  // An archive name that holds something else than an archive.
  WriteTextFile(scratch / "site.zip", "not an archive");
  // A try block is used because the text of the error is checked as well; without an exception the
  // test fails at ADD_FAILURE.
  try {
    ZipFolderWith7za(scratch / "site", scratch / "site.zip", {"*.tmp"});
    ADD_FAILURE() << "no error";
  } catch (const EProcessError &e) {
    // The dot does not match a line break in this regex, so (.|\n)* is needed to get across the
    // several lines of 7-Zip's output.
    EXPECT_TRUE(std::regex_search(e.Message(), std::regex("^Cannot create the archive \".*/site\\.zip\": "
                                                          "7-Zip ended with exit code 2\\. (.|\n)*Is not archive")))
        << e.Message();
  }
  // The temporary files must be gone after a failure too.
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

} // namespace
} // namespace bravel::foundation
