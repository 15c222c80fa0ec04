// The outside compiler that builds the server side: its configuration per
// target (the option lines and the compiler path), the per-machine list of
// what a project file may change of it, and the Free Pascal driver that runs
// it and turns its messages into diagnostics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/model/Diagnostics.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::compiler::build {

// What the default option lines are made of.
struct TCompilerFolders {
  // The environment's folder, stored as the macro "($Bravel)".
  std::string Environment;
  // The framework's server units.
  std::string FrameworkServer;
  // The folders of the project's compiler search path.
  std::vector<std::string> Search;
  // Where the program goes (the project's folder) and its units (the build
  // folder).
  std::string Project, Build;
  // The run-time library the program links with; empty: none.
  std::string Library;
};

// The options with which the outside compiler builds one target.
class TCompilerConfiguration {
public:
  static constexpr const char Macro[] = "($Bravel)";

  TCompilerConfiguration(TCompilerFolders folders, std::string platform, std::string compiler,
                         std::string processor);

  // The built-in lines of the target, with the environment's folder as the
  // macro; the compiler path and the custom flag cleared.
  void BuildDefault();
  // The line with every macro (any case) replaced by the environment's folder.
  std::string ExpandLine(const std::string &line) const;
  bool IsDefault() const;
  // platform + ":" + compiler + ":" + processor.
  std::string SectionName() const;
  // A configuration equal to the default erases its section.
  void SaveTo(foundation::TBRMemIniStream &settings) const;
  void LoadFrom(foundation::TBRMemIniStream &settings);

  const TCompilerFolders &Folders() const { return FFolders; }
  std::string TargetPlatform, PlatformCompiler, TargetProcessor;
  std::string CompilerPath;
  std::vector<std::string> Lines;
  bool Custom = false;

private:
  TCompilerFolders FFolders;
};

// The compiler paths and option lines a project file may set on this
// machine; anything else from a project file is refused. Read from
// "CompilerAllowList.ini" of the user's data folder: section "Compilers"
// and section "Options", one allowed value per key (keys free).
class TCompilerAllowList {
public:
  static TCompilerAllowList ReadFrom(const std::string &fileName);
  static std::string DefaultFileName();
  bool AllowsCompiler(const std::string &path) const;
  bool AllowsOption(const std::string &line) const;
  std::vector<std::string> Compilers, Options;
};

// What the driver reports to: the current run as the build task adapts it.
struct TPlatformBuildSink {
  std::function<void(std::unique_ptr<model::TBravelError>)> AddError;
  std::function<void(const std::string &)> ReportStatus;
  // Raises TCompilationTerminatedError once the build is to stop.
  std::function<void()> CheckTerminated;
};

// One build of the server program with fpc. The configuration's lines go to
// name.cfg of the build folder, fpc is started with an argument vector
// ("@name.cfg" and the main program) in its own process group, and its
// output goes to name.out. A cancelled build kills the group within 500 ms.
class TFPCompiler {
public:
  // The time between two looks at the cancel state.
  static constexpr int32_t PollMilliseconds = 50;

  // name: the project's name; every character that cannot stand in an
  // identifier becomes "_" (and a leading digit gets one in front).
  TFPCompiler(std::string name, TCompilerConfiguration configuration, bool library);

  static std::string SafeName(const std::string &name);
  std::string MainSourceName() const;
  std::string ConfigFileName() const;
  std::string OutputLogName() const;
  std::string ProgramFileName() const;
  // The compiler path in use: the custom one of a custom configuration, else
  // "fpc" on the search path.
  std::string CompilerExePath() const;
  // The program file is there and newer than every ".pas" of the build folder.
  bool IsUpToDate() const;

  // True when the build added no error. Raises TCompilationTerminatedError
  // when cancelled (the compiler's processes are gone by then).
  bool Build(const TPlatformBuildSink &sink);
  // Lists every line that reads as an error; true when there was one.
  bool ParseOutput(const std::vector<std::string> &lines, const TPlatformBuildSink &sink);
  // The pid of the running compiler's group; 0 when none (tests).
  int ProcessGroup() const { return FGroup; }

private:
  void WriteConfigFile() const;
  std::string FName;
  TCompilerConfiguration FConfiguration;
  bool FLibrary;
  int FGroup = 0;
};

// Whether the line reads as an error of the outside compiler.
bool IsPlatformErrorLine(const std::string &line);

} // namespace bravel::compiler::build
