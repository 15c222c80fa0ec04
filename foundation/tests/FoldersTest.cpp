// Tests of the environment's folders, the per-process folder clean-up and
// version texts.
#include "foundation/Folders.h"

#include "foundation/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the probe sees
// the scratch folders set by the fixture.
extern char **environ;

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::TScopedEnv;
using testing::TScratchFolder;
using testing::WriteTextFile;

// User data and documents under a scratch home.
class FoldersTest : public ::testing::Test {
protected:
  // Runs before each test, so the folder functions resolve to the scratch home and never touch the
  // real user's data. Neither data nor config exists yet; the tests rely on that.
  void SetUp() override {
    FEnv.Set("HOME", FHome.Path().c_str());
    FEnv.Set("XDG_DATA_HOME", (FHome / "data").c_str());
    FEnv.Set("XDG_CONFIG_HOME", (FHome / "config").c_str());
  }
  TScratchFolder FHome;
  // Declared after FHome and so destroyed before it, since the variables set here name paths below
  // that home.
  TScopedEnv FEnv;
};

TEST_F(FoldersTest, NamesEveryFolderAndCreatesThoseUnderTheUserData) {
  const std::string data = FHome / "data/Bravel WQ/";
  const std::string version = data + BravelVersionInfo::ProgramVersion() + "/";
  const std::string install = InstallFolder();
  const std::string system = install + "/System";
  // Filling the table calls the folder functions, so the folders marked Created must exist by the
  // time the loop runs. For the other rows false means only that existence is not checked.
  struct TCase {
    const char *Name;
    std::string Value, Expected;
    bool Created;
  };
  const TCase cases[] = {
      {"UserDataFolder", UserDataFolder(), data, true},
      {"VersionDataFolder", VersionDataFolder(), version, true},
      {"ProcessDataFolder", ProcessDataFolder(), version + "_PID" + std::to_string(getpid()) + "/", true},
      {"UserThemesFolder", UserThemesFolder(), data + "User Themes/", true},
      {"CustomControlsFolder", CustomControlsFolder(), data + "Custom Controls/", true},
      {"DefaultPathsFile", DefaultPathsFile(), data + "DefaultPaths.ini", false},
      {"ConfigFileName", ConfigFileName(), data + "Bravel WQ3.cfg", false},
      {"LayoutFileName", LayoutFileName(), data + "Bravel WQ3 Layout.cfg", false},
      {"SamplesFolder", SamplesFolder(), FHome / "Bravel WQ 3/Samples/", false},
      {"ProjectsFolder", ProjectsFolder(), FHome / "Bravel WQ 3/Projects/", false},
      {"InstallFolder", install, BRAVEL_BINARY_DIR "/foundation", false},
      {"SystemFolder", SystemFolder(), system, false},
      {"HelpFolder", HelpFolder(), install + "/Help", false},
      {"ButtonsFolder", ButtonsFolder(), system + "/Buttons/", false},
      {"ThemesFolder", ThemesFolder(), system + "/Themes/", false},
      {"TemplatesFolder", TemplatesFolder(), system + "/Templates/", false},
      {"GlaresFolder", GlaresFolder(), system + "/Backgrounds/Glares/", false},
      {"TexturesFolder", TexturesFolder(), system + "/Backgrounds/Textures/", false},
      {"AdaptersFolder", AdaptersFolder(), system + "/Adapters/", false},
      {"ColorSchemesFolder", ColorSchemesFolder(), system + "/ColorSchemes/", false},
      {"PluginVappsFolder", PluginVappsFolder(), system + "/PluginVapps/", false},
      {"FrameworkFolder", FrameworkFolder(), system + "/Framework", false},
      {"DocsFolder", DocsFolder(), system + "/Framework/Docs", false},
      {"LocalesFolder", LocalesFolder(), system + "/Framework/Locales", false},
      {"CommonLibraryFolder", CommonLibraryFolder(), system + "/PlatformCompilers/CommonLibrary", false},
      {"CodeSnippetsFile", CodeSnippetsFile(), system + "/CodeSnippets.cfg", false},
      {"RibbonTipsFile", RibbonTipsFile(), install + "/Help/RibbonTips.xml", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Value, c.Expected);
    if (c.Created) {
      EXPECT_TRUE(fs::is_directory(c.Value));
      // Private to the user, with the missing parents made on the way.
      EXPECT_EQ(fs::status(c.Value).permissions(), fs::perms::owner_all);
    }
  }
  // XDG_DATA_HOME itself was missing as well, and must be made with the same private permissions
  // as the folders below it.
  EXPECT_EQ(fs::status(FHome / "data").permissions(), fs::perms::owner_all);
}

TEST_F(FoldersTest, DefaultPathsFileOverridesFrameworkAndCommonLibrary) {
  // The reader has to cope with Windows line ends, comments, section and key names in any case,
  // blanks around the equals sign and quotes around the value. The second section tests these
  // together and must give /opt/common lib.
  WriteTextFile(DefaultPathsFile(), "; installation paths\r\n"
                                "[Framework]\r\n"
                                "Dir=/opt/fw\r\n"
                                "[commonlibrary]\r\n"
                                "  DIR = \"/opt/common lib\"  \r\n");
  EXPECT_EQ(FrameworkFolder(), "/opt/fw");
  // Docs and Locales are built from FrameworkFolder, so overriding that one moves them too.
  EXPECT_EQ(DocsFolder(), "/opt/fw/Docs");
  EXPECT_EQ(LocalesFolder(), "/opt/fw/Locales");
  EXPECT_EQ(CommonLibraryFolder(), "/opt/common lib");
  // The file is replaced while the program runs and the default must return at once, so
  // FrameworkFolder may not hold on to the value read earlier.
  WriteTextFile(DefaultPathsFile(), "[Other]\nDir=/x\n");
  EXPECT_EQ(FrameworkFolder(), SystemFolder() + "/Framework");
}

TEST_F(FoldersTest, BaseFoldersFollowTheXdgSettings) {
  fs::create_directories(FHome / "config");
  WriteTextFile(FHome / "config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                             "XDG_DOCUMENTS_DIR=\"$HOME/My Documents\"\n");
  // $HOME inside the quoted value is replaced by the scratch home. Without this settings file the
  // documents folder is the home itself, as the table in the first test expects.
  EXPECT_EQ(ProjectsFolder(), FHome / "My Documents/Bravel WQ 3/Projects/");
  // A relative XDG_DATA_HOME is not valid and falls back to the default.
  FEnv.Set("XDG_DATA_HOME", "relative");
  EXPECT_EQ(SpecialFolder(TSpecialFolder::LocalAppData), FHome / ".local/share/");
  // Without a home, names begin at the product folder word.
  FEnv.Set("XDG_DATA_HOME", nullptr);
  FEnv.Set("HOME", nullptr);
  FEnv.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(SpecialFolder(TSpecialFolder::LocalAppData), "");
  // With no base folder the name is relative, so it leads into the current folder.
  EXPECT_EQ(ConfigFileName(), "Bravel WQ/Bravel WQ3.cfg");
  std::error_code ignored;
  // Asking for the name may have created that folder in the current one. The error_code form keeps
  // a failed clean-up from throwing.
  fs::remove_all("Bravel WQ", ignored);
}

// A running copy of the probe tool, which creates its own per-process folder.
class TProbe {
public:
  // Starts the probe with one pipe as its standard input and another as its standard output, then
  // waits for its first line. Once the constructor returns, the probe's folder can be tested
  // without any delay loop.
  TProbe() {
    int input[2], output[2];
    EXPECT_EQ(pipe(input), 0);
    EXPECT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The child must not keep the write end of its own input, or it would never see the end of
    // input when Kill closes the parent's end.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string program = BRAVEL_BINARY_DIR "/tools/bravel_process_folder_probe";
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the ends the child uses. If it kept the write end of the output, fgets
    // would wait forever for a probe that ended without printing.
    close(input[0]);
    close(output[1]);
    FInput = input[1];
    // The probe prints its folder once it has created it.
    char buffer[4096];
    FILE *out = fdopen(output[0], "r");
    if (out && fgets(buffer, sizeof buffer, out)) {
      FFolder = buffer;
      if (!FFolder.empty() && FFolder.back() == '\n')
        FFolder.pop_back();
    }
    if (out)
      fclose(out);
  }
  ~TProbe() { Kill(false); }

  // A hard kill uses SIGKILL, which the probe can't catch, so it has no chance to remove its
  // folder. Otherwise closing its input is the signal to finish, and waitpid relies on the probe
  // ending then. Waiting also reaps it, so no zombie remains. FPid becomes 0, which makes a later
  // call, such as the destructor's, do nothing.
  void Kill(bool hard) {
    if (FPid <= 0)
      return;
    if (hard)
      kill(FPid, SIGKILL);
    close(FInput);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
  }
  const std::string &Folder() const { return FFolder; }

private:
  pid_t FPid = 0;
  int FInput = -1;
  std::string FFolder;
};

TEST_F(FoldersTest, DeleteStaleProcessFoldersRemovesOnlyTheFoldersOfEndedProcesses) {
  TProbe first, second, third;
  for (const TProbe *probe : {&first, &second, &third})
    ASSERT_TRUE(fs::is_directory(probe->Folder())) << probe->Folder();
  const std::string own = ProcessDataFolder();
  // The name has the right prefix but no number after it, so it belongs to no process and has to
  // survive the clean-up.
  const std::string letters = VersionDataFolder() + "_PIDabc/";
  fs::create_directories(letters);
  // The first and third probes are killed and the second keeps running, so the clean-up meets a
  // live process between two ended ones.
  first.Kill(true);
  third.Kill(true);

  DeleteStaleProcessFolders();

  EXPECT_FALSE(fs::exists(first.Folder()));
  EXPECT_TRUE(fs::is_directory(second.Folder()));
  EXPECT_FALSE(fs::exists(third.Folder()));
  EXPECT_TRUE(fs::is_directory(own));
  EXPECT_TRUE(fs::is_directory(letters));
}

TEST(IsProcessRunning, IsFalseForEndedAndInvalidProcesses) {
  EXPECT_TRUE(IsProcessRunning(getpid()));
  // For kill() 0 means the caller's process group and -1 every process it may signal, so passing
  // these on would make them look like running processes.
  EXPECT_FALSE(IsProcessRunning(0));
  EXPECT_FALSE(IsProcessRunning(-1));
  const pid_t child = fork();
  // _exit skips the exit handlers and output buffers the child copied from the test program; a
  // normal exit could run or print them twice.
  if (child == 0)
    _exit(0);
  // Ended but not yet awaited: a zombie.
  siginfo_t info{};
  // WNOWAIT waits for the end of the child but leaves it unreaped, so its process number still
  // exists in the next check.
  ASSERT_EQ(waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(IsProcessRunning(child));
  // This reaps the child, and the last check then asks about a number that is gone altogether.
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(IsProcessRunning(child));
}

TEST(DeleteFilesSilently, DeletesFilesFoldersAndWildcardMatchesButNeverFollowsLinks) {
  TScratchFolder scratch;
  fs::create_directories(scratch / "tree/sub");
  WriteTextFile(scratch / "tree/sub/a.txt", "a");
  WriteTextFile(scratch / "keep.txt", "keep");
  // The link lies inside the tree and points out of it. Deleting the tree must remove the link and
  // leave keep.txt alone.
  fs::create_symlink(scratch / "keep.txt", scratch / "tree/link");
  WriteTextFile(scratch / "one.tmp", "");
  WriteTextFile(scratch / "two.tmp", "");
  WriteTextFile(scratch / "three.txt", "");
  // This folder matches *.tmp, but a wildcard deletes files only; a folder goes only when it is
  // named itself, like tree.
  fs::create_directories(scratch / "folder.tmp");

  EXPECT_TRUE(DeleteFilesSilently(scratch / "tree"));
  EXPECT_FALSE(fs::exists(scratch / "tree"));
  EXPECT_TRUE(fs::exists(scratch / "keep.txt"));

  EXPECT_TRUE(DeleteFilesSilently(scratch / "*.tmp"));
  EXPECT_FALSE(fs::exists(scratch / "one.tmp"));
  EXPECT_FALSE(fs::exists(scratch / "two.tmp"));
  EXPECT_TRUE(fs::exists(scratch / "three.txt"));
  EXPECT_TRUE(fs::is_directory(scratch / "folder.tmp"));

  EXPECT_TRUE(DeleteFilesSilently(scratch / "three.txt"));
  EXPECT_FALSE(fs::exists(scratch / "three.txt"));
  EXPECT_FALSE(DeleteFilesSilently(scratch / "missing"));
  EXPECT_FALSE(DeleteFilesSilently(""));
  // The root is refused like the empty name, as in DeleteFolder.
  EXPECT_FALSE(DeleteFilesSilently("/"));
}

TEST(ExtractBaseName, DropsTheFolderAndEverythingFromTheFirstDot) {
  // The cut is at the first dot of the name, so Report.backup.bfr gives Report and .hidden gives
  // nothing. Both kinds of slash end the folder part, and a dot in a folder name, as in
  // /x.y/Report, is ignored.
  const std::pair<const char *, const char *> cases[] = {
      {"/x/Report.backup.bfr", "Report"},
      {"C:\\x\\Report.backup.bfr", "Report"},
      {"Report", "Report"},
      {"/x.y/Report", "Report"},
      {"/x/.hidden", ""},
  };
  for (const auto &[path, expected] : cases)
    EXPECT_EQ(ExtractBaseName(path), expected) << path;
}

TEST(VersionInfo, ReadsTheVersionNoteOfAProgramFile) {
  // /proc/self/exe is a link to the running test program, so the version read from the file must
  // equal the one built into the code.
  EXPECT_EQ(VersionInfo::FileVersion("/proc/self/exe"), BravelVersionInfo::ProgramVersion());
  EXPECT_EQ(VersionInfo::FileVersionShort("/proc/self/exe"), BravelVersionInfo::ProgramVersionShort());
  EXPECT_EQ(BravelVersionInfo::ProductTitle(), "Bravel WQ " + BravelVersionInfo::ProgramVersion());
  // A program without the note, a text file and a missing file give zeros.
  for (const char *file : {"/bin/true", BRAVEL_SOURCE_DIR "/CMakeLists.txt", "/no/such/file"}) {
    EXPECT_EQ(VersionInfo::FileVersion(file), "0.0.0.0") << file;
    EXPECT_EQ(VersionInfo::FileVersionShort(file), "0.0") << file;
  }
}

} // namespace
} // namespace bravel::foundation
