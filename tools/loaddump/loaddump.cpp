// Loads source files in one dialect and prints the entity dump and the
// diagnostics; golden-file check and update; the map file round trip.
//
//   loaddump [--language L] [--stats] [--quiet] PATH...
//   loaddump [--language L] --project FOLDER NAME
//   loaddump [--language L] --check FOLDER [--update]
//   loaddump [--language L] --smp WORK PATH...
//   loaddump [--language L] --tree FOLDER...
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::loaders;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;

namespace {

// What ctest reads as a skipped test.
constexpr int SkippedExitCode = 77;

// Runs source files through the loaders into a semantic map and prints, compares or counts what
// came out. main sorts the arguments into these options, a mode and a path list, then calls one
// function per mode. The modes share TLoadSession, which registers its map as the open one, so
// sessions must follow each other and not overlap. Within a session the order is write
// transaction, load, dump; LoadFiles does the last two for all modes but --project, which runs the
// programme loader over a whole project.
struct TOptions {
  // A code from LanguageCode; pascal applies when no --language is given.
  int Language = 0;
  bool Stats = false;
  // Read by Load only: drops the dump and diagnostics but forces the totals line, so a quiet run
  // still prints something.
  bool Quiet = false;
  bool Update = false;
};

// Binary mode keeps line ends as stored, which matters for the byte comparison in Check. A file
// that cannot be opened reads as empty text.
std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The dialect's source files: the file itself, or a folder's files sorted.
std::vector<fs::path> SourcesOf(const fs::path &path, int language) {
  std::vector<fs::path> files;
  std::error_code error;
  // A file named directly is taken whatever its extension; the dialect filter applies to folder
  // entries only. A path that does not exist gives an empty list, because the error code overload
  // yields an end iterator instead of throwing.
  if (fs::is_regular_file(path, error)) {
    files.push_back(path);
    return files;
  }
  for (const auto &entry : fs::directory_iterator(path, error))
    if (entry.is_regular_file(error) && LanguageOfFile(entry.path().string()) == language)
      files.push_back(entry.path());
  // Directory order is unspecified, so sorting is what makes dumps repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// A map with its programmes for one load, and the sink of its diagnostics.
class TLoadSession {
public:
  explicit TLoadSession(const std::string &projectName)
      : FMap(ProgrammeHooks(projectName), &FSymbols) {
    SetOpenSemanticMap(&FMap);
  }
  // Ends the transaction the session's user began, so early returns and exceptions need no cleanup
  // of their own. The map is unregistered before its memory goes away.
  ~TLoadSession() {
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
  }
  TSemanticMap &Map() { return FMap; }
  // The cast is unchecked and relies on the map's hooks having made a TProgramme.
  TProgramme *Server() { return static_cast<TProgramme *>(FMap.GetServerProgramme()); }

  // Every unit of the server programme, the project unit first.
  std::vector<TUnit *> Units() {
    std::vector<TUnit *> units;
    TProgramme *programme = Server();
    for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
      units.push_back(programme->GetUnits()->Item<TUnit>(i));
    return units;
  }

private:
  // Declared before FMap, which is given its address: members are destroyed in reverse order, so
  // the symbols outlive the map.
  foundation::TSymbolTable FSymbols;
  TSemanticMap FMap;
};

// Errors come first and warnings after them, so the text does not follow source order across the
// two groups.
std::string Diagnostics(const TCollectingDiagnosticSink &sink) {
  std::string text;
  for (const auto &error : sink.Errors)
    text += DiagnosticLine(*error) + "\n";
  for (const auto &warning : sink.Warnings)
    text += DiagnosticLine(*warning) + "\n";
  return text;
}

// Units counts the files parsed, and DiagnosticCount adds errors and warnings together. LoadTree
// also uses this type to sum its per-file results.
struct TLoadResult {
  std::string Dump;
  std::string DiagnosticText;
  int Units = 0;
  int64_t Lines = 0;
  int DiagnosticCount = 0;
};

// Loads every file as a unit of the server programme of a project over its
// folder; the units' dumps in file order.
TLoadResult LoadFiles(TLoadSession &session, const std::vector<fs::path> &files, bool dump = true) {
  TLoadResult result;
  TCollectingDiagnosticSink sink;
  TDiagnosticSinkScope scope(&sink);
  // Owns the folder projects, of which the programme gets only raw pointers. They have to live
  // until the programme is detached at the end.
  std::vector<std::unique_ptr<TFolderProject>> projects;
  int64_t lines = 0;
  // Hands out the address of a local variable, so the counter must be reset before this function
  // returns.
  frontend::SetRunLineCounter(&lines);
  TProgramme *programme = session.Server();
  for (const fs::path &file : files) {
    // The path is made absolute first because a bare "a.pas" has an empty parent path; this way
    // its project covers the current folder.
    projects.push_back(std::make_unique<TFolderProject>(fs::absolute(file).parent_path().string(), "_loaddump_project_"));
    programme->SetProject(projects.back().get());
    // The unit is named after the file without folder and extension: "src/Main.pas" becomes
    // "Main".
    TUnit *unit = programme->CreateUnit(file.stem().string());
    TProgrammeLoader loader(programme, nullptr);
    loader.ParseUnit(unit);
    ++result.Units;
  }
  frontend::SetRunLineCounter(nullptr);
  // Dumping waits until all files are parsed, and comes before the project is detached.
  if (dump)
    for (TUnit *unit : session.Units())
      result.Dump += DumpUnit(unit);
  // The projects vector is destroyed on return while the programme lives on in the session, so its
  // pointer must be cleared here.
  programme->SetProject(nullptr);
  result.Lines = lines;
  result.DiagnosticText = Diagnostics(sink);
  result.DiagnosticCount = int(sink.Errors.size() + sink.Warnings.size());
  return result;
}

// Puts the files of all paths into one map, in the order the paths were given, so the units are
// loaded side by side in one programme.
int Load(const TOptions &options, const std::vector<std::string> &paths) {
  std::vector<fs::path> files;
  for (const std::string &path : paths) {
    auto found = SourcesOf(path, options.Language);
    files.insert(files.end(), found.begin(), found.end());
  }
  TLoadSession session("_loaddump_project_");
  if (!session.Map().BeginTransaction(TTransactionKind::Write)) {
    std::cerr << "no write transaction\n";
    return 2;
  }
  // The measured time covers parsing and building the dump text, but neither collecting the files
  // nor printing.
  const auto start = std::chrono::steady_clock::now();
  TLoadResult result = LoadFiles(session, files);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!options.Quiet)
    std::cout << result.Dump << result.DiagnosticText;
  if (options.Stats || options.Quiet) {
    char text[160];
    std::snprintf(text, sizeof text, "units %d, lines %lld, diagnostics %d, seconds %.3f\n", result.Units,
                  static_cast<long long>(result.Lines), result.DiagnosticCount, seconds);
    std::cout << text;
  }
  return 0;
}

// Leaves the choice of units to the programme loader, started from the project's name, where
// LoadFiles creates one unit for each file it is handed.
int LoadProject(const std::string &folder, const std::string &name) {
  TLoadSession session(name);
  if (!session.Map().BeginTransaction(TTransactionKind::Write)) {
    std::cerr << "no write transaction\n";
    return 2;
  }
  // Declared after the session and so destroyed before it, which is why the programme is detached
  // from it at the end.
  TFolderProject project(folder, name);
  TProgramme *programme = session.Server();
  programme->SetProject(&project);
  TCollectingDiagnosticSink sink;
  {
    // The inner block limits collecting to the loader's run; the sink itself lives on to be
    // printed after the dumps.
    TDiagnosticSinkScope scope(&sink);
    TProgrammeLoader loader(programme, nullptr);
    loader.Run(false);
  }
  std::cout << DumpUnit(programme->GetProjectUnit());
  for (TUnit *unit : session.Units())
    std::cout << DumpUnit(unit);
  std::cout << Diagnostics(sink);
  programme->SetProject(nullptr);
  return 0;
}

// The text a golden file holds for one source.
std::string GoldenText(const fs::path &file) {
  // A session per source keeps units of other sources out of the golden text, so the result does
  // not depend on which files were checked before.
  TLoadSession session("_loaddump_project_");
  if (!session.Map().BeginTransaction(TTransactionKind::Write))
    return "no write transaction\n";
  TLoadResult result = LoadFiles(session, {file});
  return result.Dump + "--- diagnostics\n" + result.DiagnosticText;
}

// Pairs each source with a text file of the same stem: "Main.pas" is compared with
// "expected/Main.txt".
int Check(const TOptions &options, const fs::path &folder) {
  int failures = 0;
  const fs::path expected = folder / "expected";
  const auto files = SourcesOf(folder, options.Language);
  for (const fs::path &file : files) {
    const std::string text = GoldenText(file);
    const fs::path golden = expected / (file.stem().string() + ".txt");
    // Updating writes the new text without comparing, so the failure count stays 0 and the exit
    // code is 0.
    if (options.Update) {
      fs::create_directories(expected);
      rtl::WriteFileBytes(golden.string(), text);
      continue;
    }
    // A missing golden file reads as empty and counts as a difference, since GoldenText does not
    // return empty text.
    const std::string want = ReadFile(golden);
    if (want != text) {
      std::cerr << file.filename().string() << " differs from " << golden.string() << ":\n" << text;
      ++failures;
    }
  }
  std::cout << (failures ? "FAILED" : "ok") << ": " << files.size() << " sources, " << failures << " differ"
            << (options.Update ? " (updated)" : "") << '\n';
  return failures ? 1 : 0;
}

// Opens and ends a transaction of its own, so the caller must have ended its write transaction
// first.
std::string DumpAll(TLoadSession &session) {
  if (!session.Map().BeginTransaction(TTransactionKind::None))
    return "no read transaction\n";
  std::string dump;
  for (TUnit *unit : session.Units())
    dump += DumpUnit(unit);
  TSemanticMap::EndTransaction();
  return dump;
}

// Dumps the map, saves it, reads it back into the same session and dumps again; equal texts show
// that the file kept everything the dump covers.
int RoundTrip(const TOptions &options, const fs::path &work, const std::vector<std::string> &paths) {
  std::vector<fs::path> files;
  for (const std::string &path : paths) {
    auto found = SourcesOf(path, options.Language);
    files.insert(files.end(), found.begin(), found.end());
  }
  fs::create_directories(work);
  const std::string mapFile = fs::absolute(SemanticMapFileName(work.string(), "_loaddump_project_")).string();
  TLoadSession session("_loaddump_project_");
  if (!session.Map().BeginTransaction(TTransactionKind::Write)) {
    std::cerr << "no write transaction\n";
    return 2;
  }
  LoadFiles(session, files);
  // The write transaction has to end here, before DumpAll begins its own.
  TSemanticMap::EndTransaction();
  const std::string before = DumpAll(session);
  session.Map().SaveToFile(mapFile);
  session.Map().LoadFromFile(mapFile);
  const std::string after = DumpAll(session);
  // Two empty dumps would compare equal and prove nothing, so an empty first dump fails as well.
  if (before != after || before.empty()) {
    std::cerr << "the dump changed after the map was saved and read:\n--- before\n" << before << "--- after\n"
              << after;
    return 1;
  }
  std::cout << "ok: " << files.size() << " sources, " << std::count(before.begin(), before.end(), '\n')
            << " entities dump the same\n";
  return 0;
}

// Every unit of the dialect under the folders (include files are read
// through the units), each in a map of its own so that units of one name in
// different folders all load; prints the totals.
int LoadTree(const TOptions &options, const std::vector<std::string> &paths) {
  std::vector<fs::path> files;
  for (const std::string &path : paths) {
    std::error_code error;
    // One absent folder skips the whole run, even if others exist; nothing has been loaded yet at
    // this point.
    if (!fs::is_directory(path, error)) {
      std::cout << "skipped: no folder " << path << '\n';
      return SkippedExitCode;
    }
    for (const auto &entry : fs::recursive_directory_iterator(path, error))
      if (entry.is_regular_file(error) && LanguageOfFile(entry.path().string()) == options.Language &&
          rtl::LowerCase(entry.path().extension().string()) != ".inc")
        files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  TLoadResult total;
  const auto start = std::chrono::steady_clock::now();
  for (const fs::path &file : files) {
    // Built inside the loop so that its destructor unregisters the map before the next file's
    // session registers another.
    TLoadSession session("_loaddump_project_");
    if (!session.Map().BeginTransaction(TTransactionKind::Write)) {
      std::cerr << "no write transaction\n";
      return 2;
    }
    // Only the totals are printed, so building the dump text is left out.
    const TLoadResult result = LoadFiles(session, {file}, false);
    total.Units += result.Units;
    total.Lines += result.Lines;
    total.DiagnosticCount += result.DiagnosticCount;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char text[160];
  std::snprintf(text, sizeof text, "units %d, lines %lld, diagnostics %d, seconds %.3f\n", total.Units,
                static_cast<long long>(total.Lines), total.DiagnosticCount, seconds);
  std::cout << text;
  return 0;
}

// Names match exactly: "Pascal" gives -1, which main answers with the usage text.
int LanguageCode(const std::string &name) {
  if (name == "pascal")
    return 0;
  if (name == "basic")
    return 1;
  if (name == "csharp")
    return 2;
  if (name == "java")
    return 3;
  return -1;
}

// Returns the usage exit code so that callers can print and leave in one statement.
int Usage() {
  std::cerr << "usage: loaddump [--language pascal|basic|csharp|java] [--stats] [--quiet] PATH...\n"
               "       loaddump [--language L] --project FOLDER NAME\n"
               "       loaddump [--language L] --check FOLDER [--update]\n"
               "       loaddump [--language L] --smp WORK PATH...\n"
               "       loaddump [--language L] --tree FOLDER...\n";
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  TOptions options;
  std::string mode;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--language" && i + 1 < argc) {
      options.Language = LanguageCode(argv[++i]);
      if (options.Language < 0)
        return Usage();
    } else if (argument == "--stats") {
      options.Stats = true;
    } else if (argument == "--quiet") {
      options.Quiet = true;
    } else if (argument == "--update") {
      options.Update = true;
    } else if (argument == "--check" || argument == "--smp" || argument == "--project" || argument == "--tree") {
      // The flag takes no value itself; its folder or name lands in arguments by position. With
      // "--smp work a.pas" the list is {work, a.pas}. If several modes are given, the last one
      // wins.
      mode = argument;
    } else {
      arguments.push_back(argument);
    }
  }
  if (arguments.empty())
    return Usage();
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  // Stays 2 when an exception cuts a mode short, which keeps such a run apart from the 1 that
  // Check and RoundTrip return for differences.
  int result = 2;
  try {
    // A mode that needs two arguments but got one falls through to the usage text at the end of
    // the chain.
    if (mode == "--check")
      result = Check(options, arguments[0]);
    else if (mode == "--smp" && arguments.size() > 1)
      result = RoundTrip(options, arguments[0], {arguments.begin() + 1, arguments.end()});
    else if (mode == "--tree")
      result = LoadTree(options, arguments);
    else if (mode == "--project" && arguments.size() > 1)
      result = LoadProject(arguments[0], arguments[1]);
    else if (mode.empty())
      result = Load(options, arguments);
    else
      result = Usage();
  } catch (const std::exception &failure) {
    std::cerr << "error: " << failure.what() << '\n';
  }
  // Reached after an exception too, because the handler only prints, so the collector started
  // above is stopped before main returns.
  StopSemanticMapCollector();
  return result;
}
