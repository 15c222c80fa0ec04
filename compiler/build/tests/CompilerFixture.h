// What the compilation driver's tests share: the main thread and window,
// recording services, fake tasks and a project in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/build/CompilationRun.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerServices.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "project/Project.h"
#include "project/compilation/ProjectProgrammes.h"

namespace bravel::compiler::build::testing {

// Records what the compiler writes; the cancel state is set by the test.
class TRecordingServices : public TCompilerServices {
public:
  void WriteOutput(const std::string &line) override { Output.push_back(line); }
  void ClearOutput() override { Output.clear(); }
  void FocusDockPanel(const std::string &name) override { Focused.push_back(name); }
  bool IsWaitWindowCancelled() override { return Cancelled; }
  // Counts exact matches of the whole line. A test that knows just the beginning of a line needs
  // HasOutputStarting instead.
  size_t CountOutput(const std::string &line) const { return size_t(std::count(Output.begin(), Output.end(), line)); }
  bool HasOutputStarting(const std::string &start) const {
    // With a start position of 0, rfind can match at the beginning of the line and nowhere else,
    // so this is a prefix test.
    return std::any_of(Output.begin(), Output.end(), [&](const std::string &l) { return l.rfind(start, 0) == 0; });
  }
  // No lock guards these lists, so a test should read them when no other thread can still be
  // writing.
  std::vector<std::string> Output, Focused;
  bool Cancelled = false;
};

// A task that runs the test's step.
class TFakeTask : public TCompilationTask {
public:
  explicit TFakeTask(std::function<void(TCompilationRun &)> step) : FStep(std::move(step)) {}
  void Execute(TCompilationRun &run) override { FStep(run); }

private:
  std::function<void(TCompilationRun &)> FStep;
};

// The factory keeps its own copy of the step and copies it into each task it makes, so one
// registration serves several runs. Whatever the step captures by reference has to outlive those
// runs.
inline void SetFakeTask(uint16_t bit, std::function<void(TCompilationRun &)> step) {
  SetCompilationTask(bit, [step] { return std::make_unique<TFakeTask>(step); });
}

inline void ClearTasks() {
  // The bit doubles from 1 to 0x100, which clears nine slots. A task bit above 0x100 would keep
  // its fake task into the next test unless this limit grows with it.
  for (uint16_t bit = 1; bit <= 0x100; bit <<= 1)
    SetCompilationTask(bit, nullptr);
}

// Serves main-thread actions until done answers true.
template <class F> void ServeUntil(F done) {
  // The condition is asked again after the actions are served, so a round that fulfils it does not
  // wait first. The 20 ms limit lets a flag set by another thread be noticed without a message.
  // There is no overall time limit: a condition that never comes true hangs the test.
  while (!done()) {
    foundation::ProcessPendingActions();
    if (!done())
      foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                  foundation::MainThreadActionMessage, std::chrono::milliseconds(20));
  }
}

class TCompilerTest : public ::testing::Test {
protected:
  void SetUp() override {
    foundation::RecordMainThread();
    foundation::SetMainWindowClosing(false);
    foundation::SetMainWindowExists(true);
    foundation::SetMainWindowHasHandle(true);
    foundation::RegisterService<compiler::build::TCompilerServices>(&Services);
    // The driver reaches the project manager's projects as in the program.
    foundation::RegisterService<TBuildProjects>(&ProjectBuilds());
    ErrorEntries().Clear();
    ClearTasks();
    Folder = (std::filesystem::temp_directory_path() /
              ("bravel-compiler-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    // The process id and test name keep parallel test processes apart; this removes what an
    // earlier process with the same id may have left.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Project = std::make_unique<project::TBRProject>("App", Folder + "/App.bvp", "utf-8", nullptr);
    Compiler = std::make_unique<TCompiler>(100000);
  }
  void TearDown() override {
    // The compiler goes before the project, because requests and runs are given a plain pointer to
    // it. The tasks and services are taken away after that, when no run can ask for them.
    Compiler->ShutDown();
    Compiler.reset();
    Project.reset();
    ClearTasks();
    ErrorEntries().Clear();
    foundation::UnregisterService<compiler::build::TCompilerServices>();
    foundation::UnregisterService<TBuildProjects>(&ProjectBuilds());
    foundation::SetMainWindowHasHandle(false);
    foundation::SetMainWindowExists(false);
    std::filesystem::remove_all(Folder);
  }

  TRecordingServices Services;
  std::string Folder;
  std::unique_ptr<project::TBRProject> Project;
  std::unique_ptr<TCompiler> Compiler;
};

} // namespace bravel::compiler::build::testing
