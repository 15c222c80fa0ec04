// Tests of a compilation run: the order of its tasks, its diagnostics and
// their caps, the summary, the last-built stamp and cancelling.
#include "compiler/build/CompilationRun.h"

#include "CompilerFixture.h"

#include <fstream>
#include <regex>
#include <stdexcept>

#include "compiler/build/BuildTasks.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/Messages.h"
#include "platform/rtl/Exception.h"
#include "project/ProjectOptions.h"

namespace bravel::compiler::build::testing {
namespace {

using model::TSourcePosition;

// The position given here makes this a located error in Unit1 on the server side. It comes back as
// a pointer to the base class, so a fake task can hand it straight to TCompiler::AddError, which
// takes ownership.
std::unique_ptr<model::TBravelError> Located(const std::string &message, uint16_t line) {
  TSourcePosition at;
  at.Line = line;
  at.StartColumn = 2;
  at.EndColumn = 5;
  return std::make_unique<model::TCompilerError>(message, model::TargetServer, "Unit1", at);
}

// Warnings from here share one text and differ only in their line, so a test that adds many of
// them in a loop gives each its own place.
std::unique_ptr<model::TBravelError> LocatedWarning(uint16_t line) {
  TSourcePosition at;
  at.Line = line;
  return std::make_unique<model::TCompilerWarning>("Variable declared but never used", model::TargetServer, "Unit1",
                                                   at);
}

using TCompilationRunTest = TCompilerTest;

// Each fake task records its own bit, so the vector shows both which tasks ran and in what order.
// The expected order is not numeric: 0x08 comes before 0x04, and 0x100 comes before 0x40.
TEST_F(TCompilationRunTest, RunsTheTasksOfItsWordInTheFixedOrder) {
  std::vector<uint16_t> order;
  // The loop covers the nine bits from 0x01 to 0x100. The bit is captured by value because the
  // loop variable goes on changing, while order is captured by reference so that the fakes fill
  // one vector.
  for (uint16_t bit = 1; bit <= 0x100; bit <<= 1)
    SetFakeTask(bit, [&order, bit](TCompilationRun &) { order.push_back(bit); });
  // 0x1FF has all nine bits set, yet eight tasks are expected: 0x80 is left out because this is
  // not a package project.
  TCompilationRun run(Project.get(), false, 0x1FF, nullptr, Compiler.get());
  EXPECT_TRUE(run.Execute());
  // The package needs a package project.
  EXPECT_EQ(order, (std::vector<uint16_t>{0x01, 0x02, 0x08, 0x04, 0x100, 0x40, 0x10, 0x20}));
  // The fakes stay registered and append to the same vector, so the entries of the first run have
  // to go before the second.
  order.clear();
  // With this kind the same word gives seven tasks: 0x20, which came last in the first run, is no
  // longer run.
  Project->VappKind = 2; // browser side only
  TCompilationRun browserOnly(Project.get(), false, 0x1FF, nullptr, Compiler.get());
  EXPECT_TRUE(browserOnly.Execute());
  EXPECT_EQ(order, (std::vector<uint16_t>{0x01, 0x02, 0x08, 0x04, 0x100, 0x40, 0x10}));
}

// Three errors are raised and two are listed, because a message that contains _SyntaxError_ is
// taken as a follow-up of another error. The warnings are cut at the cap, and the summary counts
// the listed errors, not the raised ones.
TEST_F(TCompilationRunTest, FailedRunListsErrorsCapsWarningsAndWritesTheSummary) {
  SetFakeTask(tbLoadAndBind, [](TCompilationRun &) {
    TCompiler::AddError(Located("Undeclared identifier: \"x\"", 3));
    TCompiler::AddError(Located("Expected \";\" but found _SyntaxError_", 4));
    TCompiler::AddError(Located("Undeclared identifier: \"y\"", 5));
    for (uint16_t i = 0; i < 1200; ++i)
      TCompiler::AddWarning(LocatedWarning(uint16_t(10 + i)));
  });
  TCompilationRun run(Project.get(), false, twLoadAndBind, nullptr, Compiler.get());
  EXPECT_FALSE(run.Execute());
  EXPECT_EQ(ErrorEntries().ErrorCount(), 2);
  EXPECT_EQ(ErrorEntries().WarningCount(), TCompilationRun::MaxListedWarnings);
  for (int32_t i = 0; i < ErrorEntries().ErrorCount(); ++i)
    EXPECT_EQ(ErrorEntries().Error(i).Message().find("_SyntaxError_"), std::string::npos);
  // The pattern must match a whole output line, with the time given to exactly three decimals. The
  // count below also makes sure that the summary is written once.
  const std::regex summary(R"(There are 2 errors\. [0-9]+\.[0-9]{3} Seconds\.)");
  EXPECT_EQ(std::count_if(Services.Output.begin(), Services.Output.end(),
                          [&](const std::string &l) { return std::regex_match(l, summary); }),
            1);
  // The marker line closes the output, so the summary has to be written before it.
  EXPECT_EQ(Services.Output.back(), "++++");
  EXPECT_FALSE(Services.HasOutputStarting("Successful"));
  EXPECT_NE(std::find(Services.Focused.begin(), Services.Focused.end(), "ErrorList"), Services.Focused.end());
}

// Every failure leaves the run failed: never "Successful", never a moved
// last-built stamp, and always one listed entry that says what failed.
TEST_F(TCompilationRunTest, FailuresWithoutAPlaceAreListedNeverReadAsSuccess) {
  // Each step makes the run fail in a different way, and Listed is the full text of the one entry
  // that must result. In the last case the only error is a syntax follow-up, this time in lower
  // case; once it is dropped nothing is left to list, so the run has to supply an entry of its
  // own.
  const struct {
    const char *Name;
    std::function<void(TCompilationRun &)> Step;
    std::string Listed;
  } cases[] = {
      {"located error without location",
       [](TCompilationRun &) {
         TCompiler::AddError(std::make_unique<model::TCompilerError>("Lost", model::TargetServer, "",
                                                                     TSourcePosition{}));
       },
       "Lost"},
      {"error in implicit code of a named unit",
       [](TCompilationRun &) {
         auto error = std::make_unique<model::TCompilerError>("Undeclared identifier: \"Forms\"",
                                                             model::TargetBrowser, "Home", TSourcePosition{});
         // The mark is set before the move below, since afterwards error no longer owns the
         // object. The error names a unit but has a default position, and it must still be listed
         // with its own message.
         error->Location().Implicit = 1;
         TCompiler::AddError(std::move(error));
       },
       "Undeclared identifier: \"Forms\""},
      {"platform build failed without a parsable line",
       [](TCompilationRun &run) {
         // No error is added here. The run is only marked failed, and the path set on this line
         // has to turn up in the text of the entry that the run makes itself.
         run.OutputLogFile = "/tmp/x/out.log";
         run.MarkFailed();
       },
       "Platform compiler error found! Refer to complete output log at [/tmp/x/out.log]"},
      {"syntax error follow-up only",
       [](TCompilationRun &) { TCompiler::AddError(Located("Expected identifier: _syntaxerror_", 1)); },
       "Error: The build failed without an error message of its own"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // The output, the error list and the stamp outlive a single run, so each case starts by
    // resetting them. Otherwise an entry of the case before could satisfy or break the checks of
    // this one.
    Services.Output.clear();
    ErrorEntries().RemoveErrors();
    // The stamp is set as an unsigned -1 and read back as a signed -1 below, so any value stored
    // by the run would show.
    SetLastBuilt(uint32_t(-1), runtime::TVappType::wvStandAlone);
    // The failure is placed in the platform build because that is the task whose success would
    // move the last-built stamp.
    SetFakeTask(tbPlatformBuild, c.Step);
    TCompilationRun run(Project.get(), false, twCompileAndRun, nullptr, Compiler.get());
    EXPECT_FALSE(run.Execute());
    EXPECT_FALSE(Services.HasOutputStarting("Successful"));
    // For a single error the summary uses the singular form, unlike "There are 2 errors." for two.
    EXPECT_TRUE(Services.HasOutputStarting("There is 1 error."));
    EXPECT_EQ(LastBuiltStamp(), -1);
    // This is an ASSERT because the next line reads entry 0, which must exist.
    ASSERT_EQ(ErrorEntries().ErrorCount(), 1);
    EXPECT_EQ(ErrorEntries().Error(0).Message(), c.Listed);
  }
}

// What escapes a task is its internal error, listed under the side and
// the unit the task said it was working on (a browser step's failure is
// the browser's), and the run stops failed.
TEST_F(TCompilationRunTest, WhatEscapesATaskIsListedUnderTheSideItWasOn) {
  // Kind and Unit are what the listed entry must carry. When the task names no source, the entry
  // falls back to the server side and an empty unit name.
  const struct {
    const char *Name;
    bool SetsBrowser;
    uint8_t Kind;
    const char *Unit;
  } cases[] = {
      {"browser step", true, model::TargetBrowser, "Shop"},
      {"no source said", false, model::TargetServer, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    Services.Output.clear();
    ErrorEntries().RemoveErrors();
    SetFakeTask(tbGenerateCode, [&c](TCompilationRun &run) {
      if (c.SetsBrowser)
        run.SetTaskSource(model::TargetBrowser, "Shop");
      // A standard exception is thrown here, while another test throws rtl::Exception. Both have
      // to end up as "Internal Error: " followed by the text of the exception.
      throw std::runtime_error("bad cast");
    });
    TCompilationRun run(Project.get(), false, twCompileAndRun, nullptr, Compiler.get());
    // Execute lists the error and then lets the exception out, so the entry can be checked after
    // the throw.
    EXPECT_ANY_THROW(run.Execute());
    EXPECT_FALSE(Services.HasOutputStarting("Successful"));
    ASSERT_EQ(ErrorEntries().ErrorCount(), 1);
    const model::TBravelError &listed = ErrorEntries().Error(0);
    EXPECT_EQ(listed.Message(), "Internal Error: bad cast");
    EXPECT_EQ(listed.Location().Source.Kind, c.Kind);
    EXPECT_EQ(listed.Location().Source.Name, c.Unit);
  }
}

// An error in the browser catalog unit beside an error of an item follows
// from that one and is not listed; alone it is.
TEST_F(TCompilationRunTest, ACatalogUnitErrorBesideAnItemsErrorIsNotListed) {
  // Both errors get the same side and line, so the unit name is what tells the catalog error from
  // the item's error.
  const auto error = [](const char *unit, const char *message) {
    TSourcePosition at;
    at.Line = 8;
    return std::make_unique<model::TCompilerError>(message, model::TargetBrowser, unit, at);
  };
  const struct {
    const char *Name;
    bool WithItemError;
    // The whole list is compared, so an extra entry fails the case just as a missing one does.
    std::vector<std::string> Listed;
  } cases[] = {
      {"beside an item's error", true, {"Undeclared Identifier: NoSuchForm"}},
      {"alone", false, {"Undeclared Identifier: Create"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    Services.Output.clear();
    ErrorEntries().RemoveErrors();
    SetFakeTask(tbLoadAndBind, [&](TCompilationRun &) {
      // With the item's error two errors are raised and one is listed. Without it the catalog
      // error is the only reason for the failure, and dropping it would leave the user without the
      // cause.
      if (c.WithItemError)
        TCompiler::AddError(error("Main", "Undeclared Identifier: NoSuchForm"));
      TCompiler::AddError(error("SystemCatalogBrowser", "Undeclared Identifier: Create"));
    });
    TCompilationRun run(Project.get(), false, twCompileAndRun, nullptr, Compiler.get());
    EXPECT_FALSE(run.Execute());
    std::vector<std::string> listed;
    for (int32_t i = 0; i < ErrorEntries().ErrorCount(); ++i)
      listed.push_back(ErrorEntries().Error(i).Message());
    EXPECT_EQ(listed, c.Listed);
  }
}

// A run can succeed without building anything for the platform. Such a run reports success like
// the others but must leave the stamp at -1.
TEST_F(TCompilationRunTest, OnlyASuccessfulPlatformBuildMovesTheLastBuiltStamp) {
  // The fake does nothing and does not call MarkNothingBuilt, so it counts as a completed platform
  // build whenever the word includes that task.
  SetFakeTask(tbPlatformBuild, [](TCompilationRun &) {});
  const struct {
    uint16_t Word;
    bool Moves;
  } cases[] = {{twLoadAndBind, false}, {tbGenerateCode, false}, {twCompileAndRun, true}, {twBuild, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Word);
    SetLastBuilt(uint32_t(-1), runtime::TVappType::wvStandAlone);
    TCompilationRun run(Project.get(), false, c.Word, nullptr, Compiler.get());
    // The stamp is read before Execute because a good build must record the value the run took at
    // its start. The cast below brings it to the signed type that is compared with -1.
    const uint32_t stamp = run.ChangeStampAtStart();
    EXPECT_TRUE(run.Execute());
    EXPECT_EQ(LastBuiltStamp(), c.Moves ? int32_t(stamp) : -1);
    EXPECT_TRUE(Services.HasOutputStarting("Successful, "));
  }
}

// With no platform-build task to run, nothing was built: the build number
// and the last-built stamp stay.
TEST_F(TCompilationRunTest, RunWithoutItsTasksBuildsNothing) {
  // With automatic counting on and the number at 7, a run that wrongly counted as a build would
  // show as 8.
  Project->AutoIncVersionInfo = true;
  Project->VersionBuild = 7;
  SetLastBuilt(uint32_t(-1), runtime::TVappType::wvStandAlone);
  TCompilationRun run(Project.get(), false, twBuild, nullptr, Compiler.get());
  // The result is not checked here; what matters is that the run leaves the build number and the
  // stamp alone.
  run.Execute();
  EXPECT_EQ(Project->VersionBuild, 7);
  EXPECT_EQ(LastBuiltStamp(), -1);
  // A platform-build task with nothing to build (no target) says so.
  SetFakeTask(tbPlatformBuild, [](TCompilationRun &run) { run.MarkNothingBuilt(); });
  // MarkNothingBuilt is not a failure: Execute still answers true, but the build number stays at 7
  // and the stamp at -1.
  TCompilationRun nothing(Project.get(), false, twBuild, nullptr, Compiler.get());
  EXPECT_TRUE(nothing.Execute());
  EXPECT_EQ(Project->VersionBuild, 7);
  EXPECT_EQ(LastBuiltStamp(), -1);
  // The counterpart to the two runs above: with the same word and a task that does count as a
  // build, the number goes from 7 to 8 and the stamp moves. This shows that the settings above
  // would have let a wrong count through to the checks.
  SetFakeTask(tbPlatformBuild, [](TCompilationRun &) {});
  TCompilationRun built(Project.get(), false, twBuild, nullptr, Compiler.get());
  EXPECT_TRUE(built.Execute());
  EXPECT_EQ(Project->VersionBuild, 8);
  EXPECT_EQ(LastBuiltStamp(), int32_t(built.ChangeStampAtStart()));
}

// Cancelling leaves Execute as an exception. The run then has errors in the sense of HasNoErrors,
// although the error list stays empty, and the output holds one termination line and no summary.
TEST_F(TCompilationRunTest, CancellingAForegroundRunGivesOneTerminationEntry) {
  int checks = 0;
  SetFakeTask(tbLoadAndBind, [&](TCompilationRun &) {
    // With no cancel request pending this call has to return. The first call after the flag is set
    // must throw, which is why checks ends at 1.
    TCompiler::CheckTerminated();
    Services.Cancelled = true;
    // The exception is the only way out of this loop, so if CheckTerminated stopped throwing, the
    // test would hang instead of failing.
    for (;;) {
      ++checks;
      TCompiler::CheckTerminated();
    }
  });
  // Starting from true shows that Execute never returned: had it answered false, the assignment
  // would have changed the value.
  bool result = true;
  {
    // The block ends the life of the run before the output is checked, so anything written while
    // it is destroyed is counted too.
    TCompilationRun run(Project.get(), false, twCompileAndRun, nullptr, Compiler.get());
    EXPECT_THROW(result = run.Execute(), model::TCompilationTerminatedError);
    EXPECT_FALSE(run.HasNoErrors());
  }
  EXPECT_TRUE(result);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(Services.CountOutput("Compilation terminated by user"), 1u);
  EXPECT_EQ(ErrorEntries().ErrorCount(), 0);
  EXPECT_FALSE(Services.HasOutputStarting("There "));
}

// Execute lets the cancellation through, but Compile catches it and answers false. It must still
// report the termination once and leave no foreground run marked as active.
TEST_F(TCompilationRunTest, ForegroundCompileSwallowsCancellationAndAnswersFalse) {
  SetFakeTask(tbLoadAndBind, [&](TCompilationRun &) {
    Services.Cancelled = true;
    TCompiler::CheckTerminated();
  });
  EXPECT_FALSE(Compiler->Compile(Project.get(), nullptr, false, twCompileAndRun));
  EXPECT_EQ(Services.CountOutput("Compilation terminated by user"), 1u);
  EXPECT_FALSE(Compiler->IsForegroundRunActive());
}

// Execute lists the exception and raises it again with its type intact, so its caller can still
// catch rtl::Exception. Compile, called with the same failing task, turns it into a plain false.
TEST_F(TCompilationRunTest, TaskExceptionIsListedAsInternalErrorAndRaisedAgain) {
  SetFakeTask(tbGenerateCode, [](TCompilationRun &) { throw rtl::Exception("disk full"); });
  {
    TCompilationRun run(Project.get(), false, tbGenerateCode, nullptr, Compiler.get());
    EXPECT_THROW(run.Execute(), rtl::Exception);
  }
  // The entries are checked before Compile is called below, because the fake is still registered
  // and fails a second time there.
  ASSERT_EQ(ErrorEntries().ErrorCount(), 1);
  EXPECT_EQ(ErrorEntries().Error(0).Message(), "Internal Error: disk full");
  EXPECT_TRUE(Services.HasOutputStarting("There is 1 error."));
  EXPECT_FALSE(Compiler->Compile(Project.get(), nullptr, false, tbGenerateCode));
}

// The task reports a status and a message, and neither may reach the output when the run is
// silent.
TEST_F(TCompilationRunTest, ClearCacheWordIsSilent) {
  SetFakeTask(tbClearCache, [](TCompilationRun &run) {
    run.ReportStatus("Clearing", "");
    run.DisplayMessage("line");
  });
  // The output starts with one known line. Comparing the whole list afterwards shows that the run
  // neither added to it nor cleared it.
  Services.Output = {"kept"};
  TCompilationRun run(Project.get(), false, twClearCache, nullptr, Compiler.get());
  EXPECT_TRUE(run.IsSilent());
  EXPECT_TRUE(run.Execute());
  EXPECT_EQ(Services.Output, std::vector<std::string>{"kept"});
}

// These errors and warnings are not of the classes that carry a unit and a position. The filters
// and the cap that apply to located entries must leave them alone, so all 3 errors and all 1005
// warnings are expected in the list.
TEST_F(TCompilationRunTest, ErrorsWithoutLocationClassAreNeverDropped) {
  SetFakeTask(tbLoadAndBind, [](TCompilationRun &run) {
    run.SuppressErrors = false;
    for (int i = 0; i < 3; ++i)
      TCompiler::AddError(std::make_unique<model::TPackageError>("Package error " + std::to_string(i)));
    for (int i = 0; i < 1005; ++i)
      TCompiler::AddWarning(std::make_unique<model::TBravelWarning>("Plain warning " + std::to_string(i)));
  });
  TCompilationRun run(Project.get(), false, twLoadAndBind, nullptr, Compiler.get());
  SetFakeTask(tbGenerateCode, nullptr);
  EXPECT_FALSE(run.Execute());
  EXPECT_EQ(ErrorEntries().ErrorCount(), 3);
  EXPECT_EQ(ErrorEntries().WarningCount(), 1005);
}

// The settings of a run are kept in the build folder, and the validation compares them with those
// of the current run. A changed setting may clear everything, only the framework files, or
// nothing.
TEST_F(TCompilationRunTest, BuildWritesTheLastConfigurationAndValidationClearsOnlyWhenItChanged) {
  Project->Search = "lib";
  const std::string build = Project->GetBuildFolder(true);
  {
    // Execute is not called. Creating the run is enough to make the build folder, and the
    // configuration file is expected once the run has gone out of scope.
    TCompilationRun run(Project.get(), true, twBuild, nullptr, Compiler.get());
    EXPECT_TRUE(std::filesystem::is_directory(build));
  }
  ASSERT_TRUE(std::filesystem::exists(LastConfigurationFile(build, Project->FileName)));

  // Cleared tells whether the units of the project are thrown away. The application type is the
  // case in between: Unit1.pas stays, but the framework file SystemExt.pas has to go.
  const struct {
    const char *Name;
    std::function<void(project::TBRProject &)> Change;
    bool Cleared;
  } cases[] = {
      {"nothing changed", [](project::TBRProject &) {}, false},
      {"search path changed", [](project::TBRProject &p) { p.Search = "lib2"; }, true},
      {"application type changed", [](project::TBRProject &p) { p.VappType = 1; }, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Change alters the shared project, so the values of the case before are put back first. The
    // short-lived run below then keeps "lib" and type 0 as the last configuration.
    Project->Search = "lib";
    Project->VappType = 0;
    {
      TCompilationRun write(Project.get(), true, twLoadAndBind, nullptr, Compiler.get());
    }
    for (const char *file : {"/Unit1.pas", "/SystemExt.pas", "/SystemServer.ppu"})
      std::ofstream(build + file) << "x";
    // The change comes after the old settings were kept and before the next run is created, so the
    // two configurations differ when the validation compares them.
    c.Change(*Project);
    // The check is handed neither a run nor a project, so this run is kept alive around it to
    // supply the current settings.
    TCompilationRun run(Project.get(), true, twLoadAndBind, nullptr, Compiler.get());
    TClearCompilerCachedFiles check;
    check.Mode = TClearCompilerCachedFiles::cmValidate;
    check.Run();
    EXPECT_EQ(check.Cleared, c.Cleared);
    EXPECT_EQ(std::filesystem::exists(build + "/Unit1.pas"), !c.Cleared);
    EXPECT_TRUE(std::filesystem::is_directory(build));
    // When everything is cleared the framework file goes too. When it is not, only the unchanged
    // case keeps it: for the changed application type Cleared is false and the name differs, so
    // false is expected although Unit1.pas is still there.
    const bool frameworkKept = c.Cleared ? false : std::string(c.Name) == "nothing changed";
    EXPECT_EQ(std::filesystem::exists(build + "/SystemExt.pas"), frameworkKept);
  }
}

// A project the driver builds without the project model: what it asks of
// the project comes through the interface alone.
class TOwnProject : public TBuildProject {
public:
  // The test sets these fields directly, and the overrides pass them on to the driver.
  std::string File, Output;
  TBuildConfiguration Configuration;
  bool ServerSide = true, Package = false;
  std::string PackageFailure;
  // The counters go up only through the two calls the driver makes, so they show how often it
  // reported a good build or had the package written.
  int GoodBuilds = 0, PackagesWritten = 0;

  std::string BuildProjectFile() const override { return File; }
  std::string BuildOutputFolder() const override { return Output; }
  TBuildConfiguration CurrentBuildConfiguration() const override { return Configuration; }
  bool BuildsServerSide() const override { return ServerSide; }
  bool BuildsPackage() const override { return Package; }
  void CountGoodBuild() override { ++GoodBuilds; }
  // The exception comes before the count, so a package that could not be written leaves
  // PackagesWritten at 0.
  void WritePackageFile() override {
    if (!PackageFailure.empty())
      throw std::runtime_error(PackageFailure);
    ++PackagesWritten;
  }
};

TEST_F(TCompilationRunTest, AProjectOfTheDriversOwnIsBuiltThroughItsInterface) {
  // The real tasks are registered first and five of them are then replaced by fakes. The package
  // task stays real, which is how WritePackageFile comes to be called.
  RegisterBuildTasks();
  // GoodBuilds depends on the whole run. A browser-only project has no platform build and counts
  // 0, and a package that cannot be written also counts 0, although all three recorded tasks ran
  // before it failed.
  const struct {
    const char *Name;
    bool ServerSide, Package;
    std::string Failure;
    std::vector<uint16_t> Tasks;
    int GoodBuilds, Packages;
    bool Good;
  } cases[] = {
      {"server side", true, false, "", {tbLoadAndBind, tbGenerateCode, tbPlatformBuild}, 1, 0, true},
      {"browser only", false, false, "", {tbLoadAndBind, tbGenerateCode}, 0, 0, true},
      {"package", true, true, "", {tbLoadAndBind, tbGenerateCode, tbPlatformBuild}, 1, 1, true},
      {"package that cannot be written", true, true, "disk full", {tbLoadAndBind, tbGenerateCode, tbPlatformBuild},
       0, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ErrorEntries().Clear();
    std::vector<uint16_t> order;
    for (uint16_t bit : {tbClearCache, tbValidateCache, tbLoadAndBind, tbGenerateCode, tbPlatformBuild})
      SetFakeTask(bit, [&order, bit](TCompilationRun &) {
        // The two cache tasks are replaced as well, but they are not recorded, so the expected
        // lists hold only the three tasks that follow them.
        if (bit != tbClearCache && bit != tbValidateCache)
          order.push_back(bit);
      });
    TOwnProject own;
    // Both parts after the name are dropped to get the base name: Own.Project.bvp gives Own, and
    // the kept configuration is read from Own.lco below.
    own.File = Folder + "/Own.Project.bvp";
    own.Output = Folder + "/out";
    std::filesystem::create_directories(own.Output);
    own.Configuration.TargetPlatform = "Plan9";
    own.Configuration.Search = "units";
    own.ServerSide = c.ServerSide;
    own.Package = c.Package;
    own.PackageFailure = c.Failure;
    {
      TCompilationRun run(&own, true, twBuild, nullptr, Compiler.get());
      EXPECT_EQ(run.Configuration().TargetPlatform, "Plan9");
      EXPECT_EQ(run.BuildFolder(), own.Output);
      EXPECT_EQ(run.Execute(), c.Good);
    }
    // The listed message joins the fixed package text and the text of the exception, so the user
    // sees why the file could not be written.
    if (!c.Good) {
      ASSERT_EQ(ErrorEntries().ErrorCount(), 1);
      EXPECT_EQ(ErrorEntries().Error(0).Message(), std::string(messages::CannotCreatePackage) + ": disk full");
    }
    EXPECT_EQ(order, c.Tasks);
    EXPECT_EQ(own.GoodBuilds, c.GoodBuilds);
    EXPECT_EQ(own.PackagesWritten, c.Packages);
    // The run's settings are kept beside the build under the project's
    // base name.
    TBuildConfiguration kept;
    std::string version;
    std::vector<std::string> keys;
    // The settings are expected for the failed package too, so keeping them does not depend on a
    // good result. The file is read only after the run has been destroyed.
    ASSERT_TRUE(ReadLastConfiguration(own.Output + "/Own.lco", kept, version, keys));
    EXPECT_EQ(kept.TargetPlatform, "Plan9");
    EXPECT_EQ(kept.Search, "units");
  }
}

// The driver names a project's files as the project model does.
TEST(ProjectBaseName, IsTheNameTheProjectModelMakesItsFilesFrom) {
  // The names cover several dots, a dot in the folder but none in the file, backslashes, a leading
  // dot and an empty name. The result is compared with that of the project model instead of fixed
  // texts, so the two have to be changed together.
  for (const char *file : {"/work/App.bvp", "App.bvp", "/work/My.App.bvp", "/work.d/App", "C:\\Projects\\App.bvp",
                           "/work/dir/.hidden.bvp", ""}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ProjectBaseName(file), project::TProjectFiles(file).BaseName());
  }
}

} // namespace
} // namespace bravel::compiler::build::testing
