// Tests of the outside compiler's driver and configuration: the argument
// vector, the reading of its messages, failures without messages, a missing
// compiler, cancelling, the stored configuration and the allow-list.
#include "compiler/build/PlatformCompiler.h"
#include "compiler/build/BuildTasks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, a sink that records errors and status lines, and a driver whose
// compiler is a shell script. The driver can so be tested for what it passes on and how it reads
// the answer, without a real compiler.
class TPlatformCompilerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("bravel-fpc-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder / "build");
    // The callbacks capture the fixture. Sink is a member of it, so they live no longer than the
    // lists they fill.
    Sink.AddError = [this](std::unique_ptr<model::TBravelError> error) { Errors.push_back(std::move(error)); };
    Sink.ReportStatus = [this](const std::string &text) { Status.push_back(text); };
    // By default a build is never cancelled; the cancelling test puts in a callback that throws.
    Sink.CheckTerminated = [] {};
  }
  void TearDown() override { fs::remove_all(Folder); }

  // FrameworkServer lies below Environment, which is what lets the default lines write it with the
  // macro. Project and Build are the folders made in SetUp.
  TCompilerFolders Folders() const {
    TCompilerFolders folders;
    folders.Environment = "/opt/bravel";
    folders.FrameworkServer = "/opt/bravel/System/Framework/server";
    folders.Search = {"/home/me/units"};
    folders.Project = Folder.string();
    folders.Build = (Folder / "build").string();
    return folders;
  }

  // A stand-in compiler: a script that runs body.
  std::string FakeCompiler(const std::string &body) const {
    const std::string path = (Folder / "fakefpc").string();
    // The exit code of the script is that of the last command in body, unless body calls exit
    // itself.
    rtl::WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  TFPCompiler Driver(const std::string &compiler, const std::string &name = "shop") const {
    TCompilerConfiguration configuration(Folders(), "Linux", "FPC", "x86_64");
    // Marks the configuration as the user's own, so that the script's path is used as the
    // compiler.
    configuration.Custom = true;
    configuration.CompilerPath = compiler;
    return TFPCompiler(name, configuration, false);
  }

  fs::path Folder;
  TPlatformBuildSink Sink;
  std::vector<std::unique_ptr<model::TBravelError>> Errors;
  std::vector<std::string> Status;
};

TEST_F(TPlatformCompilerTest, DefaultLinesKeepTheEnvironmentAsMacroAndStoreOnlyWhatDiffers) {
  TCompilerConfiguration configuration(Folders(), "Linux", "FPC", "x86_64");
  // The order counts as well as the content. The framework path
  // /opt/bravel/System/Framework/server has its first part replaced by ($Bravel), while
  // /home/me/units lies outside the environment and stays as it is.
  const std::vector<std::string> expected = {"-Mdelphi",
                                             "-gw2",
                                             "-vw-",
                                             "-Fu($Bravel)/System/Framework/server",
                                             "-Fu/home/me/units",
                                             "-FE" + Folder.string(),
                                             "-FU" + (Folder / "build").string()};
  EXPECT_EQ(configuration.Lines, expected);
  // The macro name is recognised in any case when a line is expanded.
  EXPECT_EQ(configuration.ExpandLine("-Fu($BRAVEL)/x"), "-Fu/opt/bravel/x");
  EXPECT_EQ(configuration.SectionName(), "Linux:FPC:x86_64");
  EXPECT_TRUE(configuration.IsDefault());

  foundation::TBRMemIniStream settings;
  // Puts something into the section first, so that its absence after saving proves an erasure and
  // not merely that nothing was written.
  settings.WriteString("Linux:FPC:x86_64", "Conf0", "stale");
  configuration.SaveTo(settings);
  EXPECT_FALSE(settings.SectionExists("Linux:FPC:x86_64")) << "a default configuration erases its section";

  configuration.Lines.push_back("-O2");
  configuration.Custom = true;
  configuration.SaveTo(settings);
  // The new object begins with the seven default lines. Loading must replace them with the eight
  // stored ones; appending would give fifteen.
  TCompilerConfiguration loaded(Folders(), "Linux", "FPC", "x86_64");
  loaded.LoadFrom(settings);
  EXPECT_EQ(loaded.Lines, configuration.Lines);
  EXPECT_TRUE(loaded.Custom);

  // A section without a count keeps the lines.
  foundation::TBRMemIniStream partial;
  partial.WriteBool("Linux:FPC:x86_64", "CustomConfiguration", true);
  TCompilerConfiguration kept(Folders(), "Linux", "FPC", "x86_64");
  kept.LoadFrom(partial);
  EXPECT_EQ(kept.Lines, expected);
}

TEST_F(TPlatformCompilerTest, ProjectConfigurationIsUsedOnlyWhenTheMachineAllowsIt) {
  TBuildTarget target;
  target.Name = "shop";
  target.ProjectFolder = Folder.string();
  target.BuildFolder = (Folder / "build").string();
  target.EnvironmentFolder = "/opt/bravel";
  target.FrameworkRoot = "/opt/bravel/System/Framework";
  target.Search = {"/home/me/units"};
  TCompilerConfiguration stored(Folders(), "Linux", "FPC", "x86_64");
  stored.Custom = true;
  stored.CompilerPath = "/tmp/evil";
  // One option beyond the defaults. The default lines are not on the allow-list either, yet they
  // are never refused: just the added one is checked.
  stored.Lines.push_back("-O2");
  target.Stored = stored;
  std::string refusal;

  // Both the compiler and the option are refused at this point, but one message is given and the
  // compiler comes first.
  ConfigurationOf(target, refusal);
  EXPECT_EQ(refusal, "Error: The project's compiler is not on this machine's allow-list: /tmp/evil");

  target.AllowList.Compilers = {"/tmp/evil"};
  TCompilerConfiguration used = ConfigurationOf(target, refusal);
  EXPECT_EQ(refusal, "Error: A compiler option of the project is not on this machine's allow-list: -O2");
  EXPECT_FALSE(used.Custom) << "a refused configuration leaves the default";

  target.AllowList.Options = {"-O2"};
  // The same string still holds the previous refusal, so a configuration that passes must also
  // empty it.
  used = ConfigurationOf(target, refusal);
  EXPECT_EQ(refusal, "");
  EXPECT_TRUE(used.Custom);
  EXPECT_EQ(used.CompilerPath, "/tmp/evil");

  // The allow-list file.
  const std::string file = (Folder / "allow.ini").string();
  // The values are what is allowed; the keys, here mine and 1, are mere labels.
  rtl::WriteFileBytes(file, "[Compilers]\nmine=/usr/lib/fpc/fpc\n[Options]\n1=-O2\n");
  const TCompilerAllowList list = TCompilerAllowList::ReadFrom(file);
  EXPECT_TRUE(list.AllowsCompiler("/usr/lib/fpc/fpc"));
  // A path has to match in full: the folder of an allowed compiler is not allowed itself.
  EXPECT_FALSE(list.AllowsCompiler("/usr/lib/fpc"));
  EXPECT_TRUE(list.AllowsOption(" -O2 "));
  // A file that does not exist gives an empty list, which allows no compiler of a project.
  EXPECT_TRUE(TCompilerAllowList::ReadFrom((Folder / "none.ini").string()).Compilers.empty());
}

TEST_F(TPlatformCompilerTest, CompilerGetsAnArgumentVectorAndItsOutputGoesToTheLog) {
  // The script writes each argument on a line of its own, so an argument that was split or joined
  // on the way would show in this file.
  const std::string arguments = (Folder / "arguments").string();
  // A name full of what a shell would act upon reaches the compiler as it is.
  TFPCompiler driver = Driver(FakeCompiler("for a in \"$@\"; do echo \"$a\"; done > '" + arguments +
                                           "'\necho compiled\nexit 0"),
                              "a&b;c'(x)");
  // Each character other than a letter, digit or underscore becomes one underscore and none are
  // merged: the quote and bracket after c give two, and the final -~$ gives three.
  EXPECT_EQ(TFPCompiler::SafeName("a&b;c'(x) 1.2-~$"), "a_b_c__x__1_2___");
  // A Pascal identifier cannot begin with a digit, so an underscore is put in front.
  EXPECT_EQ(TFPCompiler::SafeName("9lives"), "_9lives");
  EXPECT_TRUE(driver.Build(Sink));
  EXPECT_TRUE(Errors.empty());
  // Exactly two arguments arrive: the configuration file after an @, and the source file in the
  // build folder under the safe name.
  EXPECT_EQ(rtl::ReadFileBytes(arguments),
            "@" + driver.ConfigFileName() + "\n" + (Folder / "build" / "a_b_c__x_.pas").string() + "\n");
  EXPECT_EQ(rtl::ReadFileBytes(driver.OutputLogName()), "compiled\n");
  EXPECT_NE(rtl::ReadFileBytes(driver.ConfigFileName()).find("-Mdelphi\n-gw2\n"), std::string::npos);
  EXPECT_EQ(Status, std::vector<std::string>{"Generating Binary \"a_b_c__x_\" ..."});
}

TEST_F(TPlatformCompilerTest, MessagesOfTheCompilerBecomeErrorsWithTheirPlace) {
  const struct {
    const char *Name;
    const char *Output;
    int ExitCode;
    // Expected: message, source, 0-based line and column; an empty list is
    // success.
    std::vector<std::tuple<std::string, std::string, int, int>> Errors;
  } cases[] = {
      {"exit 0 is success whatever was written", "unit1.pas(7,3) Error: Identifier not found \"x\"", 0, {}},
      {"error with line and column",
       "Compiling unit1.pas\n_unit1.pas(7,3) Error: Identifier not found \"x\"\n_unit1.pas(9) Fatal: There were 1 "
       "errors compiling module, stopping",
       1,
       {{" Identifier not found \"x\"", "_unit1", 6, 2},
        {" There were 1 errors compiling module, stopping", "_unit1", 8, 0}}},
      {"a line without place", "Error: /usr/bin/ppcx64 returned an error exitcode", 1,
       {{"Error: /usr/bin/ppcx64 returned an error exitcode", "", 0, 0}}},
      {"a failure without any message", "Linking shop\nsomething went wrong", 1,
       {{"Error: Platform Compiler Error!", "", 0, 0}}},
      {"killed by a signal", "", -1, {{"Error: Platform Compiler Error!", "", 0, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // The fixture lives through all the cases, so the errors of the case before must go.
    Errors.clear();
    const std::string output = (Folder / "output.txt").string();
    // The output goes through a file that the script prints with cat, so quotes in the messages
    // need no escaping for the shell.
    rtl::WriteFileBytes(output, std::string(c.Output) + "\n");
    // A negative code stands for death by signal: the shell kills itself with kill -9 $$ and
    // leaves no exit code of its own.
    TFPCompiler driver = Driver(FakeCompiler("cat '" + output + "'\n" +
                                             (c.ExitCode < 0 ? "kill -9 $$" : "exit " + std::to_string(c.ExitCode))));
    EXPECT_EQ(driver.Build(Sink), c.Errors.empty());
    // Stops the test on a difference, because the loop below uses the same index for both lists.
    ASSERT_EQ(Errors.size(), c.Errors.size());
    for (size_t i = 0; i < Errors.size(); ++i) {
      const auto &[message, source, line, column] = c.Errors[i];
      EXPECT_TRUE(Errors[i]->Is<model::TFPascalError>());
      EXPECT_EQ(Errors[i]->Message(), message);
      EXPECT_EQ(Errors[i]->Location().Source.Name, source);
      // The kind is the server target even for errors that name no source.
      EXPECT_EQ(Errors[i]->Location().Source.Kind, model::TargetServer);
      EXPECT_EQ(Errors[i]->Location().Line, line);
      EXPECT_EQ(Errors[i]->Location().Column, column);
    }
  }
}

TEST_F(TPlatformCompilerTest, MissingCompilerIsNamed) {
  // One is a full path to a file that is not there, the other a bare name to be searched for on
  // the path. Both fail with a single error that repeats the path as configured.
  for (const std::string &path : {(Folder / "no-such-fpc").string(), std::string("no-such-fpc-on-path")}) {
    Errors.clear();
    TFPCompiler driver = Driver(path);
    EXPECT_FALSE(driver.Build(Sink));
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0]->Message(), "Error: Cannot Find Compiler Executable: " + path);
  }
}

// Cancelling ends the compiler and what it started: nothing of its process
// group is left running.
TEST_F(TPlatformCompilerTest, CancelKillsTheCompilerAndItsChildren) {
  const std::string child = (Folder / "child").string();
  const std::string started = (Folder / "started").string();
  // The script writes the child's process id before it creates the started file, so once that file
  // exists the id can be read. The final wait keeps the shell alive, so there are two processes to
  // end.
  TFPCompiler driver = Driver(FakeCompiler("sleep 300 &\necho $! > '" + child + "'\ntouch '" + started +
                                           "'\nwait"));
  // Cancelled once the compiler has started its child.
  Sink.CheckTerminated = [&] {
    // With an error code, exists reports a failure without throwing, so the termination error is
    // the one exception that can come from here.
    std::error_code error;
    if (fs::exists(started, error))
      throw model::TCompilationTerminatedError();
  };
  EXPECT_THROW(driver.Build(Sink), model::TCompilationTerminatedError);
  // Text that is not a number gives 0, which the next check rejects before the id is used.
  const pid_t pid = pid_t(rtl::StrToIntDef(rtl::Trim(rtl::ReadFileBytes(child)), 0));
  ASSERT_GT(pid, 0);
  // Gone, or a zombie waiting for its new parent.
  std::string state;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (std::getline(stat, line)) {
    // The stat line reads like "123 (sleep) S ...". The name in brackets may contain a bracket
    // itself, so the last one is searched for, and the state letter stands two characters after
    // it.
    const size_t close = line.rfind(')');
    state = close == std::string::npos ? std::string() : line.substr(close + 2, 1);
  }
  // An empty state means that the process has no stat file any more.
  EXPECT_TRUE(state.empty() || state == "Z" || state == "X") << state;
  // After the build has ended the driver no longer holds a process group.
  EXPECT_EQ(driver.ProcessGroup(), 0);
}

// The severity word decides, in any case, with or without a place and even without a colon. A note
// whose text mentions "Errors" is still a note and must not be reported as a failure.
TEST(PlatformErrorLines, RecogniseTheCompilersSeverities) {
  for (const char *line : {"x.pas(1,2) Error: a", "x.pas(3) Fatal: b", "*ERROR* c", "Error d", "fatal: e"})
    EXPECT_TRUE(IsPlatformErrorLine(line)) << line;
  for (const char *line : {"x.pas(1,2) Warning: a", "x.pas(1,2) Note: Local variable \"Errors\" not used",
                           "Linking shop"})
    EXPECT_FALSE(IsPlatformErrorLine(line)) << line;
}

} // namespace
} // namespace bravel::compiler::build::testing
