// A member-access completion list in the generated project of 100,000 lines
// in 200 Pascal units (GeneratedProject.h), from the key to the filled list
// on the program's own path (a worker binds the editor's text and hands the
// list back through the main thread's dispatcher), alone and while another
// thread binds units of the same map again and commits
// (`BM_MemberList_Bravel`); beside it clangd completing a member access in
// a generated C++ project of the same shape and size, over its language
// server protocol on stdin and stdout (`BM_MemberList_Clangd`, skipped
// without clangd).
#include "compiler/binder/BinderServices.h"
#include "compiler/build/CompletionBind.h"
#include "compiler/binder/DeclarationBinder.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SideObjects.h"
#include "compiler/model/UnitEntities.h"
#include "editor/intellisense/EditedWork.h"
#include "editor/intellisense/IntellisenseRepository.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "tools/complete/CompleteSession.h"
#include "CompilerBench.h"
#include "GeneratedProject.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

using namespace bravel;
using namespace bravel::compiler::model;
using namespace bravel::editor::intellisense;
namespace fs = std::filesystem;

namespace {

// The line and column just after "Rec." in the first method of the last
// unit: the member list of a record variable.
TTextPosition MemberAccessIn(const std::string &text, const std::string &access) {
  const std::vector<std::string> lines = TTextIntellisenseEditor::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i)
    if (const size_t at = lines[i].find(access); at != std::string::npos)
      return {int32_t(at + access.size()), int32_t(i)};
  return {};
}

// The generated project loaded and bound into a map that stays the open
// one, committed.
class TBoundProject {
public:
  TBoundProject()
      : FMap(ProgrammeHooks("BindProject"), &FSymbols), FProject(bench::Project().Folder.string(), "BindProject"),
        FServices(FSink) {
    FProject.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
    SetOpenSemanticMap(&FMap);
    foundation::RegisterService<compiler::binder::TBinderServices>(&FServices);
    FMap.BeginTransaction(TTransactionKind::Write);
    {
      TDiagnosticSinkScope scope(&FSink);
      auto *programme = static_cast<TProgramme *>(FMap.GetServerProgramme());
      programme->SetProject(&FProject);
      bench::LoadProgramme(programme);
      bench::BindProgramme(programme);
      programme->SetProject(nullptr);
    }
    TSemanticMap::EndTransaction();
  }
  ~TBoundProject() {
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    SetOpenSemanticMap(nullptr);
  }
  TSemanticMap &Map() { return FMap; }
  int64_t Errors() const { return FSink.Errors; }

private:
  foundation::TSymbolTable FSymbols;
  TSemanticMap FMap;
  compiler::loaders::TFolderProject FProject;
  bench::TCountingSink FSink;
  bench::TBenchServices FServices;
};

// The background compiler's part: units bound again in write transactions
// of the same map, each committed, until stopped.
class TBackgroundBinder {
public:
  explicit TBackgroundBinder(TSemanticMap &map) : FMap(map) {
    FThread = std::thread([this] { Run(); });
  }
  ~TBackgroundBinder() {
    FStop = true;
    FThread.join();
    CollectSemanticMapsNow();
  }
  int64_t Commits() const { return FCommits; }

private:
  void Run() {
    int unit = 0;
    while (!FStop) {
      if (!FMap.BeginTransaction(TTransactionKind::Write))
        continue;
      try {
        auto *programme = static_cast<TProgramme *>(FMap.GetServerProgramme());
        auto *target = programme->FindUnit("Unit" + bench::Num(unit));
        unit = (unit + 1) % (bench::UnitCount - 1);
        std::vector<TReference *> references;
        if (target)
          target->CollectReferences(references);
        for (TReference *reference : references) {
          auto *current = static_cast<TReference *>(const_cast<TAbstractCodeEntity *>(reference->GetCurrent()));
          current->SetNeedsBinding(true);
          compiler::binder::BindReference(current, compiler::binder::bmAll, false);
        }
        TSemanticMap::EndTransaction();
        ++FCommits;
      } catch (...) {
        TSemanticMap::EndTransaction();
      }
      EndPrimaryReads();
    }
  }
  TSemanticMap &FMap;
  std::atomic<bool> FStop{false};
  std::atomic<int64_t> FCommits{0};
  std::thread FThread;
};

// The program's side of a request as apps/bravel runs it: one worker
// thread standing for the compiler's completion worker, woken per request,
// binds the editor's text (RunEditedWork: BindEditedUnit, then the
// repository's RunWork inside that binding) and hands the list back as a
// main-thread action that the waiting main thread serves.
class TWorkerServices : public tools::complete::TSessionServices {
public:
  explicit TWorkerServices(TSemanticMap *map) : TSessionServices(map), FThread([this] { Run(); }) {}
  ~TWorkerServices() override {
    {
      std::lock_guard lock(FLock);
      FStop = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  bool StartWork(const TIntellisenseWork &work) override {
    {
      std::lock_guard lock(FLock);
      if (FBusy)
        return false;
      FWork = work;
      FBusy = FHasWork = true;
    }
    FWake.notify_all();
    return true;
  }
  bool WorkBusy() override {
    std::lock_guard lock(FLock);
    return FBusy;
  }
  // As the program's services serve the worker's action.
  void ServeActions() override {
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(1));
    foundation::ProcessPendingActions();
  }

private:
  void Run() {
    std::unique_lock lock(FLock);
    for (;;) {
      FWake.wait(lock, [this] { return FStop || FHasWork; });
      if (FStop)
        return;
      TIntellisenseWork work = FWork;
      FHasWork = false;
      lock.unlock();
      try {
        RunEditedWork(work, &compiler::build::BindEditedUnit);
      } catch (...) {
      }
      lock.lock();
      FBusy = false;
    }
  }
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStop = false, FHasWork = false, FBusy = false;
  TIntellisenseWork FWork;
  std::thread FThread;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// From the key to the filled list of "Rec." in the last unit, on the
// program's services; with range(0) set, while another thread binds units
// of the same map and commits. The median and 95th percentile of the
// requests, and the medians of the first and last fifth, which stay level
// when nothing builds up from one request to the next.
void BM_MemberList_Bravel(benchmark::State &state) {
  TBoundProject bound;
  TWorkerServices services(&bound.Map());
  IntellisenseRepository().SetServices(&services);
  IntellisenseRepository().SetWaitLimit(60000);
  const std::string unit = "Unit" + bench::Num(bench::UnitCount - 1);
  const std::string text = bench::UnitText(bench::UnitCount - 1);
  const TTextPosition position = MemberAccessIn(text, "  Rec.");
  TTextIntellisenseEditor editor(TTextIntellisenseEditor::SplitLines(text), LanguagePascal, position);
  size_t items = 0;
  std::vector<double> times;
  int64_t commits = 0;
  {
    std::optional<TBackgroundBinder> background;
    if (state.range(0)) {
      background.emplace(bound.Map());
      // Measured only once the other thread binds and commits.
      while (background->Commits() == 0)
        std::this_thread::yield();
    }
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      TIntellisensePopup popup;
      popup.Item = &unit;
      popup.StartPos = position;
      IntellisenseRepository().Request(LanguagePascal, popup, true, TIntellisenseKind::MemberList, &editor, "UTF-8");
      times.push_back(bench::SecondsSince(start) * 1000.0);
      items = popup.Items.size();
      benchmark::DoNotOptimize(popup.Items.data());
    }
    if (background)
      commits = background->Commits();
  }
  IntellisenseRepository().SetServices(nullptr);
  const size_t fifth = std::max<size_t>(1, times.size() / 5);
  state.counters["median_ms"] = Percentile(times, 0.5);
  state.counters["p95_ms"] = Percentile(times, 0.95);
  state.counters["worst_ms"] = Percentile(times, 1.0);
  state.counters["first_fifth_ms"] = Percentile({times.begin(), times.begin() + ptrdiff_t(fifth)}, 0.5);
  state.counters["last_fifth_ms"] = Percentile({times.end() - ptrdiff_t(fifth), times.end()}, 0.5);
  state.counters["background_commits"] = double(commits);
  // Side objects left behind by the requests' bindings.
  state.counters["side_objects"] = double(SideObjectCount());
  state.counters["items"] = double(items);
  state.counters["lines"] = double(bench::Project().Lines);
  state.counters["load_errors"] = double(bound.Errors());
}
BENCHMARK(BM_MemberList_Bravel)->ArgName("background")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// The C++ project of the same shape: per unit a header with a record and
// four classes derived from the previous unit's, five virtual methods each,
// and a source with their bodies.
struct TCppProject {
  fs::path Folder;
  int64_t Lines = 0;
  TCppProject() {
    Folder = fs::temp_directory_path() / ("bravel-generated-cpp-" + std::to_string(getpid()));
    fs::create_directories(Folder);
    std::string commands = "[\n";
    for (int k = 0; k < bench::UnitCount; ++k) {
      const std::string u = bench::Num(k);
      std::string h = "#pragma once\n";
      if (k >= 1)
        h += "#include \"unit" + bench::Num(k - 1) + ".h\"\n";
      h += "struct Record" + u + " {\n  int Count;\n  int Total;\n  const char *Caption;\n};\n";
      for (int c = 0; c < bench::ClassesPerUnit; ++c) {
        const bool derived = k % bench::HierarchyDepth != 0;
        const std::string cls = "Item" + u + "_" + std::to_string(c);
        h += "class " + cls + (derived ? " : public Item" + bench::Num(k - 1) + "_" + std::to_string(c) : "") +
             " {\nprivate:\n  int FValue" + u + " = 0;\n  const char *FName" + u + " = nullptr;\nprotected:\n  int Scale" +
             u + "(int x);\npublic:\n  explicit " + cls + "(int value);\n";
        for (int m = 0; m < bench::MethodsPerClass; ++m)
          h += "  virtual int Step" + u + "_" + std::to_string(m) + "(int a, int b);\n";
        h += "  int Value" + u + "() const {\n    return FValue" + u + ";\n  }\n};\n";
      }
      h += "int Compute" + u + "(int x);\n";
      std::string s = "#include \"unit" + u + ".h\"\n";
      s += "int Compute" + u + "(int x) {\n  int sum = 0;\n  for (int i = 1; i <= x; ++i)\n    sum += i * 2;\n";
      if (k >= 2)
        s += "  sum += Compute" + bench::Num(k - 1) + "(x / 2) + Compute" + bench::Num(k - 2) + "(x / 3);\n";
      s += "  return sum;\n}\n";
      for (int c = 0; c < bench::ClassesPerUnit; ++c) {
        const bool derived = k % bench::HierarchyDepth != 0;
        const std::string cls = "Item" + u + "_" + std::to_string(c);
        s += cls + "::" + cls + "(int value)" +
             (derived ? " : Item" + bench::Num(k - 1) + "_" + std::to_string(c) + "(value)" : "") + " {\n  FValue" + u +
             " = value;\n  FName" + u + " = \"item\";\n}\n";
        s += "int " + cls + "::Scale" + u + "(int x) {\n  return x * FValue" + u + ";\n}\n";
        for (int m = 0; m < bench::MethodsPerClass; ++m) {
          s += "int " + cls + "::Step" + u + "_" + std::to_string(m) + "(int a, int b) {\n  Record" + u +
               " rec;\n  int local = Scale" + u + "(a) + b;\n  rec.Count = local;\n  rec.Total = 0;\n"
               "  rec.Caption = FName" + u + ";\n  for (int index = 0; index <= b; ++index)\n"
               "    if (index % 2 == 0)\n      rec.Total += index;\n";
          if (k >= 1)
            s += "  local += Compute" + bench::Num(k - 1) + "(3);\n";
          s += "  if (local > 100)\n    local -= 100;\n  else\n    local += 1;\n  rec.Count += local;\n"
               "  rec.Total -= rec.Count;\n  return local + rec.Total;\n}\n";
        }
      }
      Write("unit" + u + ".h", h);
      Write("unit" + u + ".cpp", s);
      commands += std::string(k ? ",\n" : "") + "{\"directory\": \"" + Folder.string() + "\", \"file\": \"unit" + u +
                  ".cpp\", \"arguments\": [\"c++\", \"-std=c++17\", \"-c\", \"unit" + u + ".cpp\"]}";
    }
    std::ofstream(Folder / "compile_commands.json") << commands << "\n]\n";
  }
  ~TCppProject() {
    std::error_code error;
    fs::remove_all(Folder, error);
  }
  void Write(const std::string &name, const std::string &text) {
    std::ofstream(Folder / name, std::ios::binary) << text;
    for (const char c : text)
      Lines += c == '\n';
  }
};

// clangd on pipes, started with an argument vector.
class TClangd {
public:
  explicit TClangd(const std::string &folder) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string compileDirectory = "--compile-commands-dir=" + folder;
    std::vector<std::string> arguments{"clangd", "--background-index=false", compileDirectory, "-j=1"};
    std::vector<char *> argv;
    for (std::string &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&FPid, "clangd", &actions, nullptr, argv.data(), environ) != 0)
      FPid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~TClangd() {
    if (FIn >= 0)
      close(FIn);
    if (FOut >= 0)
      close(FOut);
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  bool Started() const { return FPid > 0; }
  void Send(const std::string &json) {
    const std::string message = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
    size_t written = 0;
    while (written < message.size()) {
      const ssize_t n = write(FIn, message.data() + written, message.size() - written);
      if (n <= 0)
        return;
      written += size_t(n);
    }
  }
  // Reads messages until the response with the id; its body, or empty.
  std::string WaitFor(int id) {
    const std::string key = "\"id\":" + std::to_string(id) + ",";
    const std::string keyEnd = "\"id\":" + std::to_string(id) + "}";
    for (;;) {
      std::string body = ReadMessage();
      if (body.empty())
        return {};
      if (body.find(key) != std::string::npos || body.find(keyEnd) != std::string::npos)
        return body;
    }
  }

private:
  std::string ReadMessage() {
    std::string header;
    while (header.find("\r\n\r\n") == std::string::npos) {
      char c;
      if (read(FOut, &c, 1) != 1)
        return {};
      header += c;
    }
    const size_t at = header.find("Content-Length: ");
    if (at == std::string::npos)
      return {};
    size_t length = std::stoul(header.substr(at + 16));
    std::string body(length, '\0');
    size_t done = 0;
    while (done < length) {
      const ssize_t n = read(FOut, body.data() + done, length - done);
      if (n <= 0)
        return {};
      done += size_t(n);
    }
    return body;
  }
  pid_t FPid = 0;
  int FIn = -1, FOut = -1;
};

std::string JsonString(const std::string &text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

void BM_MemberList_Clangd(benchmark::State &state) {
  TCppProject project;
  TClangd clangd(project.Folder.string());
  if (!clangd.Started()) {
    state.SkipWithError("clangd not installed");
    return;
  }
  const std::string name = "unit" + bench::Num(bench::UnitCount - 1) + ".cpp";
  std::ifstream in(project.Folder / name);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const TTextPosition position = MemberAccessIn(text, "  rec.");
  const std::string uri = "file://" + (project.Folder / name).string();
  clangd.Send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"rootUri":null,"capabilities":{}}})");
  clangd.WaitFor(1);
  clangd.Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  clangd.Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
              R"(","languageId":"cpp","version":1,"text":)" + JsonString(text) + "}}}");
  auto request = [&](int id) {
    clangd.Send(R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","method":"textDocument/completion","params":{"textDocument":{"uri":")" +
                uri + R"("},"position":{"line":)" + std::to_string(position.Line) + R"(,"character":)" +
                std::to_string(position.Column) + "}}}");
    return clangd.WaitFor(id);
  };
  // The first completion builds the preamble of the file's includes.
  const auto first = std::chrono::steady_clock::now();
  const std::string firstAnswer = request(2);
  const double preamble = bench::SecondsSince(first);
  int id = 3;
  std::vector<double> times;
  bool answered = !firstAnswer.empty();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = request(id++);
    times.push_back(bench::SecondsSince(start) * 1000.0);
    answered = answered && answer.find("\"Count\"") != std::string::npos;
  }
  state.counters["first_request_s"] = preamble;
  state.counters["median_ms"] = Percentile(times, 0.5);
  state.counters["p95_ms"] = Percentile(times, 0.95);
  state.counters["worst_ms"] = Percentile(times, 1.0);
  state.counters["lines"] = double(project.Lines);
  if (!answered)
    state.SkipWithError("clangd gave no member list");
}
BENCHMARK(BM_MemberList_Clangd)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv) {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  compiler::frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopSemanticMapCollector();
  return 0;
}
