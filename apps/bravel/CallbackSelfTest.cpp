// The self-test of the exported callbacks.
#include "apps/bravel/CallbackSelfTest.h"

#include "foundation/ServiceRegistry.h"
#include "apps/bravel/DebuggerWiring.h"
#include "debug/DebugInfoReader.h"
#include "debug/IdeCallbacks.h"
#include "foundation/Dispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/MainThread.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace bravel::app {
namespace {

namespace fs = std::filesystem;

// Gives the debugger controller fixed answers and a known scene, then has a helper library
// exercise the callbacks while the main thread keeps serving messages. RunCallbackSelfTest
// installs the debugger step, sets project, breakpoints and exception options, and only then
// starts the worker. The service class prints what reaches the panels, flushed line by line, and
// the reader class answers from constants. Services, project and reader factory are locals of that
// function, so they are unhooked before it returns.
void Print(const std::string &text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

class TSelfTestServices : public debug::TDebugServices {
public:
  void ShowInformation(const std::string &text) override { Print("Information: " + text); }
  void ShowError(const std::string &text) override { Print("Message: " + text); }
  void WriteToOutputPanel(const std::string &text, bool) override { Print("Output: " + text); }
  void RunStateChanged(uint8_t engineKind, uint8_t state) override {
    // std::to_string promotes the uint8_t values to int, so state 3 prints as "3" and not as a
    // control character.
    Print("State: " + std::to_string(engineKind) + " " + std::to_string(state));
  }
  void StackFramesBeginUpdate() override { Print("Stack: begin"); }
  void AddStackFrame(uint8_t kind, const std::string &fileName, int32_t line, const std::string &caption) override {
    Print("Stack: " + std::to_string(kind) + " " + fileName + " " + std::to_string(line) + " " + caption);
  }
  void StackFramesEndUpdate() override { Print("Stack: end"); }
  void AddToLogPanel(const std::string &text) override { Print("Log: " + text); }
  void ShowOutputPanel() override { Print("Output panel shown"); }
  std::string ColorSchemeName() override { return "SelfTest"; }
};

class TSelfTestProject : public debug::TDebugProject {
public:
  bool HasServerSide() const override { return true; }
  bool HasBrowserSide() const override { return true; }
  std::string TargetPlatform() const override { return "WIN32"; }
  int VappType() const override { return 0; }
  void ChooseRunPorts() override {}
  int RunHTTPPort() const override { return 9119; }
  int RunHTTPSPort() const override { return 9443; }
  std::string RunURL(foundation::TBRObject *) override { return {}; }
  std::string ProgramFile() const override { return Folder + "/App"; }
  std::string ProjectFolder() const override { return Folder; }
  std::string BuildFolder() const override { return Folder + "/build"; }
  std::string Name() const override { return "App"; }
  // A relative folder with a space in its name, which the self-test creates under the build
  // folder, and a second one that it does not create.
  std::string CompilerSearchPath() const override { return "lib two;missing"; }
  std::string Folder;
};

// A reader with two files and one line.
class TSelfTestReader : public debug::TDebugInfoReader {
public:
  // Files are known only between Read and Clear; the line and address lookups below answer
  // regardless.
  void Clear() override { FFiles.clear(); }
  void Read(const std::string &) override { FFiles = {"a.pas", "b.pas"}; }
  int FileCount() override { return int(FFiles.size()); }
  std::string FileName(int index) override {
    return index >= 0 && index < int(FFiles.size()) ? FFiles[size_t(index)] : std::string();
  }
  int GetLineInfo(uint64_t address, std::string &routine, std::string &fileName, int32_t &line) override {
    if (address != 0x401000)
      return 0;
    routine = "Main";
    fileName = "a.pas";
    line = 12;
    return 1;
  }
  int GetAddrInfo(uint64_t &address, const std::string &fileName, int32_t line) override {
    if (fileName != "a.pas" || line != 12)
      return 0;
    address = 0x401000;
    return 1;
  }
  std::string Evaluate(const std::string &expression) override { return expression + " = 42"; }
  std::vector<TFrame> CallStack() override { return {{"a.pas", 12, "Main"}, {"b.pas", 3, "Start"}}; }

private:
  std::vector<std::string> FFiles;
};

} // namespace

int RunCallbackSelfTest(int argc, char **argv) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const std::string helper =
      argc > 2 ? std::string(argv[2]) : (program.parent_path() / "libbravel_callback_selftest.so").string();

  TSelfTestProject project;
  project.Folder = foundation::CreateUniqueTempFolder();
  // Paths are joined as Folder + "/App", so a trailing slash would be doubled.
  if (!project.Folder.empty() && project.Folder.back() == '/')
    project.Folder.pop_back();
  fs::create_directories(project.BuildFolder() + "/lib two", error);

  TSelfTestServices services;
  const foundation::TStartupStep debuggerStep = DebuggerStep(services);
  debuggerStep.Install();
  debug::BindDebuggerMessages();
  foundation::SetMainWindowClosing(false);
  foundation::SetMainWindowHasHandle(true);
  foundation::SetMainWindowExists(true);
  debug::TDebugger &debugger = debug::Debugger();
  debugger.SetProject(&project);
  // The order of adding counts: this becomes item 0 and the script breakpoint item 1, which is the
  // one examined at the end.
  auto serverPoint = std::make_unique<debug::TBRBreakPoint>();
  serverPoint->SetCoord({debug::dkBravelSvr, "Unit1", 4, 0});
  serverPoint->SetCondition("i > 3");
  debugger.BreakPoints().Add(std::move(serverPoint));
  auto scriptPoint = std::make_unique<debug::TBRBreakPoint>();
  scriptPoint->SetCoord({debug::dkScript, "app.js", 7, 0});
  debugger.BreakPoints().Add(std::move(scriptPoint));
  debugger.ExceptionOptions().LanguageExceptions = {{"EIgnored", false}};
  debugger.ExceptionOptions().OSExceptions = {{0xC0000005u, true}, {0x80000003u, false}};
  struct TSelfTestReaders : debug::TDebugInfoReaderFactory {
    std::unique_ptr<debug::TDebugInfoReader> MakeReader() override { return std::make_unique<TSelfTestReader>(); }
  } readers;
  // Declared after the factory, so it is also destroyed before it.
  foundation::TServiceRegistry registeredReaders;
  registeredReaders.Register<debug::TDebugInfoReaderFactory>(readers);

  int result = 1;
  Print("Exported callbacks: " + std::to_string(debug::IdeCallbacks().size()));
  // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of the test.
  void *library = dlopen(helper.c_str(), RTLD_NOW | RTLD_LOCAL);
  using TSelfTest = int32_t (*)(const char *, const char *, char *, int32_t);
  // dlsym is skipped for a null library, since a null handle would search the program's own global
  // symbols.
  auto selfTest = library ? reinterpret_cast<TSelfTest>(dlsym(library, "BravelCallbackSelfTest")) : nullptr;
  if (!selfTest) {
    Print("Cannot load the helper library " + helper);
  } else {
    // The 65536 bytes start as zeros, so printing gives an empty text if the helper writes
    // nothing.
    std::vector<char> report(1 << 16);
    std::atomic<bool> done{false};
    int32_t failures = -1;
    const std::string buildFolder = project.BuildFolder();
    // The flag is set before the wake-up; the other way round the main thread could test it too
    // early and go back to waiting.
    std::thread worker([&] {
      failures = selfTest(project.Folder.c_str(), buildFolder.c_str(), report.data(), int32_t(report.size()));
      done = true;
      foundation::MainDispatcher().Wake();
    });
    while (!done) {
      foundation::MainDispatcher().WaitForMessage();
      foundation::MainDispatcher().ProcessMessages();
    }
    worker.join();
    // Serves what was still queued when the loop ended, before the results are read.
    foundation::MainDispatcher().ProcessMessages();
    std::printf("%s", report.data());
    const bool invalid = !debugger.BreakPoints().Items(1).Valid();
    Print(std::string("Second breakpoint invalid: ") + (invalid ? "yes" : "no"));
    Print("SQL monitor records: " + std::to_string(debugger.Monitors().Monitor(debug::mkSQL).Count()));
    Print("Failures: " + std::to_string(failures));
    // Passing takes both: zero failures and a second breakpoint that has become invalid.
    result = failures == 0 && invalid ? 0 : 1;
  }
  // Closed only after the join, because the worker runs code of this library.
  if (library)
    dlclose(library);
  registeredReaders.Clear();
  debugger.ClearProject(&project);
  debuggerStep.Uninstall();
  foundation::SetMainWindowExists(false);
  fs::remove_all(project.Folder, error);
  return result;
}

} // namespace bravel::app
