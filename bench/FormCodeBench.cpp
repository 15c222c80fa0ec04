// The control-creation code of a 1,000-control design next to Qt's uic on a
// 1,000-widget form: the whole program run (read, write the code) timed and
// its peak memory taken, and our reading and writing alone in process.
#include "controls/Startup.h"
#include "designers/FormDescription.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// posix_spawn takes the child's environment as an argument; passing this one hands on our own.
// POSIX leaves its declaration to the program.
extern char **environ;

namespace {

using namespace bravel;

constexpr int Groups = 10;
constexpr int PerGroup = 99; // 10 groups + 990 controls = 1,000

// Created on the first call, together with its "out" subfolder, and the same path afterwards. The
// process id keeps runs going on at the same time apart.
std::filesystem::path WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("formcode-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "out");
    return path;
  }();
  return folder;
}

// Geometry in micrometres for the design, in pixels for the .ui file.
struct TPlace {
  int X, Y, W, H;
};
// Nine places to a row: index 10 lands at X 100, Y 44. The last of a group, index 98, ends at 810
// by 378 and so fits the 900 by 390 group.
TPlace Place(int index) { return {10 + (index % 9) * 90, 10 + (index / 9) * 34, 80, 28}; }
// 25,400 micrometres to the inch at 96 pixels to the inch. Multiplying first keeps the precision:
// 10 pixels give 254000 / 96 = 2645, rounded down. The largest value passed, 4000, stays well
// inside an int.
int Micrometres(int pixels) { return pixels * 25400 / 96; }

std::string DesignXml() {
  static const char *const Classes[] = {"Button", "TextLabel", "TextEdit"};
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<brn:object brn:name=\"BigForm\" brn:class=\"TBRWinContainer\" ContentWidth=\"" +
                    std::to_string(Micrometres(900)) + "\" ContentHeight=\"" + std::to_string(Micrometres(4000)) +
                    "\">\n";
  int control = 0;
  for (int g = 0; g < Groups; ++g) {
    xml += "  <brn:object brn:name=\"Group" + std::to_string(g) + "\" brn:class=\"Container\" Left=\"0\" Top=\"" +
           std::to_string(Micrometres(g * 400)) + "\" Width=\"" + std::to_string(Micrometres(900)) +
           "\" Height=\"" + std::to_string(Micrometres(390)) + "\" BorderStyle=\"bsSingle\">\n";
    // The control number runs on across the groups and keeps the names unique, while i starts
    // again in each group and gives the place and the tab order.
    for (int i = 0; i < PerGroup; ++i, ++control) {
      const TPlace p = Place(i);
      const char *cls = Classes[control % 3];
      const std::string name = std::string(cls) + std::to_string(control);
      // The classes take turns, so a control number divisible by 3 is a Button, and only those get
      // an OnClick handler.
      xml += "    <brn:object brn:name=\"" + name + "\" brn:class=\"" + cls + "\" Left=\"" +
             std::to_string(Micrometres(p.X)) + "\" Top=\"" + std::to_string(Micrometres(p.Y)) + "\" Width=\"" +
             std::to_string(Micrometres(p.W)) + "\" Height=\"" + std::to_string(Micrometres(p.H)) + "\" TabOrder=\"" +
             std::to_string(i) + "\"" + (control % 3 == 0 ? " OnClick=\"" + name + "Click\"" : std::string()) +
             ">\n      <Caption>'" + name + "'</Caption>\n    </brn:object>\n";
    }
    xml += "  </brn:object>\n";
  }
  return xml + "</brn:object>\n";
}

// Mirrors DesignXml with the same counts, places and order of classes, so that both programs get a
// form of the same shape. Changing one of the two without the other would make the times
// incomparable. Unlike the design, it names no event handlers.
std::string UiFile() {
  static const char *const Classes[] = {"QPushButton", "QLabel", "QLineEdit"};
  std::string ui = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>BigForm</class>\n"
                   " <widget class=\"QWidget\" name=\"BigForm\">\n"
                   "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>900</width><height>4000</height></rect>"
                   "</property>\n";
  auto rect = [](int x, int y, int w, int h) {
    return "<property name=\"geometry\"><rect><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) +
           "</y><width>" + std::to_string(w) + "</width><height>" + std::to_string(h) + "</height></rect></property>";
  };
  int control = 0;
  for (int g = 0; g < Groups; ++g) {
    ui += "  <widget class=\"QFrame\" name=\"Group" + std::to_string(g) + "\">" + rect(0, g * 400, 900, 390) +
          "<property name=\"frameShape\"><enum>QFrame::Box</enum></property>\n";
    for (int i = 0; i < PerGroup; ++i, ++control) {
      const TPlace p = Place(i);
      const char *cls = Classes[control % 3];
      // Skips the leading Q of the class name: control 1 is a QLabel named Label1.
      const std::string name = std::string(cls + 1) + std::to_string(control);
      ui += "   <widget class=\"" + std::string(cls) + "\" name=\"" + name + "\">" + rect(p.X, p.Y, p.W, p.H) +
            "<property name=\"text\"><string>" + name + "</string></property></widget>\n";
    }
    ui += "  </widget>\n";
  }
  return ui + " </widget>\n <resources/>\n <connections/>\n</ui>\n";
}

std::string WriteInput(const char *name, const std::string &text) {
  const std::filesystem::path path = WorkFolder() / name;
  // The library may call a benchmark function several times while it settles the iteration count;
  // the file is written once and then reused, whatever text a later call passes under that name.
  if (!std::filesystem::exists(path))
    std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// Runs the program to its end; answers its peak resident set in kilobytes.
long RunProgram(const std::vector<std::string> &arguments) {
  // The pointers borrow from the caller's strings, which outlive the call, and the list must end
  // in a null pointer.
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output and error streams are discarded, so they can't mix with the benchmark's
  // report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // No search through PATH takes place, so the first argument must be a path to the program.
  // Errors come back as the return value, not in errno.
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed)
    throw std::runtime_error("cannot start " + arguments[0]);
  int status = 0;
  rusage usage{};
  // wait4 reaps this one child and reports its usage alone, so earlier children don't affect the
  // peak. Death by a signal and a non-zero exit code both count as failure.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments[0] + " failed");
  return usage.ru_maxrss;
}

// Keeps the highest peak of the iterations. A failed run ends the loop by its exception and is
// reported as a skipped benchmark, without a memory figure.
void RunProgramBenchmark(benchmark::State &state, const std::vector<std::string> &arguments) {
  long peak = 0;
  try {
    for (auto _ : state)
      peak = std::max(peak, RunProgram(arguments));
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
    return;
  }
  state.counters["peak_kb"] = double(peak);
}

void BM_FormCode_Program(benchmark::State &state) {
  // The input is generated and written while the arguments are evaluated, before the timed loop
  // starts.
  RunProgramBenchmark(state, {BRAVEL_FORMCODE, "unit", WriteInput("BigForm.xml", DesignXml()),
                              (WorkFolder() / "out").string()});
}

void BM_Uic_Program(benchmark::State &state) {
  RunProgramBenchmark(state, {BRAVEL_UIC, WriteInput("bigform.ui", UiFile()), "-o",
                              (WorkFolder() / "out" / "ui_bigform.h").string()});
}

// Our reading and writing without the program's start-up.
void BM_FormCode_InProcess(benchmark::State &state) {
  // A static, so that the start-up happens once per process even when the library calls this
  // function again.
  static const bool initialized = [] {
    controls::Initialize({});
    return true;
  }();
  (void)initialized;
  const std::string xml = DesignXml();
  const std::shared_ptr<const designers::TFormClasses> classes = designers::TFormClasses::Take();
  size_t lines = 0;
  for (auto _ : state) {
    // A new tree and a new code buffer per iteration, so lines don't pile up from one to the next.
    // Freeing both falls within the measured time.
    designers::TFormObject root(classes);
    root.LoadFromString(xml);
    designers::TFormCode code;
    root.WriteDeclaration(code, "    ");
    root.WriteCreation(code, "    ");
    root.WriteEventBindings(code, "    ");
    designers::WriteSubformParameterFunction(root, code, "    ", 0);
    lines = code.Lines.size();
    benchmark::DoNotOptimize(code.Lines.data());
  }
  state.counters["lines"] = double(lines);
}

// The work happens in a child process, whose processor time isn't counted as ours, so wall-clock
// time is what gets measured and what sets the iteration count.
BENCHMARK(BM_FormCode_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Uic_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FormCode_InProcess)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN so that the work folder can be deleted after the last
// benchmark. Deletion errors are ignored and don't change the exit code.
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(WorkFolder(), ignored);
  return 0;
}
