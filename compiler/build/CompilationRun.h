// One execution of the compiler for a project: its diagnostics, its status
// reports and the fixed order of the tasks its task word selects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/build/BuildProject.h"
#include "compiler/model/Diagnostics.h"

namespace bravel::compiler::build {

class TCompiler;
class TCompilationRequest;
class TCompilationRun;
struct TBuildTarget;

// The task bits of a task word.
inline constexpr uint16_t tbClearCache = 0x01;
inline constexpr uint16_t tbValidateCache = 0x02;
inline constexpr uint16_t tbLoadAndBind = 0x04;
inline constexpr uint16_t tbCompletion = 0x08;
inline constexpr uint16_t tbGenerateCode = 0x10;
inline constexpr uint16_t tbPlatformBuild = 0x20;
inline constexpr uint16_t tbWiki = 0x40;
inline constexpr uint16_t tbPackage = 0x80;
inline constexpr uint16_t tbImages = 0x100;

// The fixed task words of the callers.
inline constexpr uint16_t twClearCache = 1;
inline constexpr uint16_t twLoadAndBind = 6;
inline constexpr uint16_t twCompletion = 8;
inline constexpr uint16_t twBuild = 181;
inline constexpr uint16_t twCompileAndRun = 182;
inline constexpr uint16_t twBuildWithWiki = 245;

// One step of a run, made afresh for each run from the factory registered
// for its bit. A task reports through TCompiler; what it lets out ends the
// run.
class TCompilationTask {
public:
  virtual ~TCompilationTask() = default;
  virtual void Execute(TCompilationRun &run) = 0;
};
using TCompilationTaskFactory = std::function<std::unique_ptr<TCompilationTask>()>;
// Registers the task of one bit; an empty factory removes it. A bit without
// a task is passed over. Main thread, while no run exists.
void SetCompilationTask(uint16_t bit, TCompilationTaskFactory factory);

// Created and used by one thread, whose current run it is while it lives.
// The project is read through main-thread actions; it may be nullptr for a
// run that touches no project (nothing is then written to disk).
class TCompilationRun : public model::TDiagnosticSink {
public:
  static constexpr uint8_t rfSilent = 1;
  static constexpr uint8_t rfPartial = 2;
  static constexpr uint8_t rfBackground = 4;
  static constexpr uint8_t rfCompletion = 8;

  // A run caps its lists: located errors and warnings past these are dropped.
  // Warnings without a location are not listed; errors without one are.
  static constexpr int32_t MaxListedErrors = 500000;
  static constexpr int32_t MaxErrorCount = 100000;
  static constexpr int32_t MaxListedWarnings = 1000;

  // sources: not owned; nullptr for an empty list of the run's own. compiler:
  // nullptr for GetCompiler().
  TCompilationRun(TBuildProject *project, bool silent, uint16_t taskWord,
                  model::TSourceReferenceList *sources, TCompiler *compiler = nullptr);
  ~TCompilationRun() override;
  TCompilationRun(const TCompilationRun &) = delete;
  TCompilationRun &operator=(const TCompilationRun &) = delete;

  // Runs the tasks in their order and reports; true when nothing failed.
  // An exception a task lets out is reported, then leaves.
  bool Execute();

  void AddError(std::unique_ptr<model::TBravelError> error) override;
  void AddWarning(std::unique_ptr<model::TBravelError> warning) override;
  void ReportStatus(const std::string &text, const std::string &detail);
  void DisplayMessage(const std::string &text);
  void DisplayMessages(const std::vector<std::string> &lines);
  void SetCurrentCompiler(const std::string &text);
  // Raises TCompilationTerminatedError (after listing one) once the user
  // cancelled a foreground run or background compilation is being stopped.
  void CheckTerminated();
  // The outside compiler failed without a message of its own.
  void MarkFailed();
  // The side and source a task works on: what escapes the task is listed
  // there (the server side, unnamed, until a task says otherwise).
  void SetTaskSource(uint8_t kind, std::string name) {
    FTaskSourceKind = kind;
    FTaskSourceName = std::move(name);
  }
  // The platform-build task had nothing to build (no target): the run then
  // leaves the build number and the last-built stamp.
  void MarkNothingBuilt() { FNothingBuilt = true; }
  void ResetErrorState();
  // No error listed, counted, or hidden (syntax follow-ups, located errors
  // past the cap).
  bool HasNoErrors() const;

  TBuildProject *Project() const { return FProject; }
  TCompiler &Compiler() const { return *FCompiler; }
  uint16_t TaskWord() const { return FTaskWord; }
  uint8_t Flags() const { return FFlags; }
  bool IsSilent() const { return (FFlags & rfSilent) != 0; }
  bool IsPartial() const { return (FFlags & rfPartial) != 0; }
  bool IsBackground() const { return (FFlags & rfBackground) != 0; }
  bool IsCompletionQuery() const { return (FFlags & rfCompletion) != 0; }
  model::TSourceReferenceList &Sources() const { return *FSources; }
  uint32_t StartTick() const { return FStartTick; }
  uint32_t ChangeStampAtStart() const { return FChangeStamp; }
  const TBuildConfiguration &Configuration() const { return FConfiguration; }
  std::string BuildFolder() const;
  std::string ProjectFileName() const;
  bool Terminated() const { return FTerminated; }
  bool HasErrors() const { return FHasErrors; }
  bool HasWarnings() const { return FHasWarnings; }
  int32_t ErrorCount() const { return FErrorCount; }
  int32_t TotalErrorCount() const { return FTotalErrorCount; }
  int32_t WarningCount() const { return int32_t(FWarnings.size()); }

  // The lists; TShowErrors hands their entries to the Errors panel.
  std::vector<std::unique_ptr<model::TBravelError>> &Errors() { return FErrors; }
  std::vector<std::unique_ptr<model::TBravelError>> &Warnings() { return FWarnings; }

  TCompilationRequest *Request = nullptr;
  int32_t RunCounter = 0;
  bool SuppressErrors = false;
  bool SuppressWarnings = false;
  uint8_t Deploy = 0;
  uint8_t TrustCache = 0;
  // The output log of the platform build, named when its errors are shown.
  std::string OutputLogFile;
  std::function<void(const model::TBravelError &)> ErrorCallback, WarningCallback;
  std::function<void(const std::string &text, const std::string &detail)> StatusCallback;
  // What the build tasks build; nullptr: they do nothing.
  std::shared_ptr<TBuildTarget> Target;

private:
  void RunTask(uint16_t bit);
  void Finish();

  TBuildProject *FProject;
  TCompiler *FCompiler;
  uint16_t FTaskWord;
  // The tasks of the word that had a task to run.
  uint16_t FTasksRun = 0;
  bool FNothingBuilt = false;
  uint8_t FFlags = 0;
  uint32_t FStartTick;
  uint32_t FChangeStamp;
  std::unique_ptr<model::TSourceReferenceList> FOwnedSources;
  model::TSourceReferenceList *FSources;
  TBuildConfiguration FConfiguration;
  std::vector<std::unique_ptr<model::TBravelError>> FErrors, FWarnings;
  bool FTerminated = false, FHasErrors = false, FHasWarnings = false, FHiddenFailure = false;
  bool FPlatformFailed = false;
  uint8_t FTaskSourceKind = model::TargetServer;
  std::string FTaskSourceName;
  int32_t FErrorCount = 0, FTotalErrorCount = 0;
  TCompilationRun *FPreviousRun;
  std::unique_ptr<model::TDiagnosticSinkScope> FSinkScope;
};

// A project file's name without its folder, up to its first dot: the name
// the project's own files and folders are made from.
std::string ProjectBaseName(const std::string &projectFileName);

// The last-configuration file of a build folder: its name, and reading and
// writing it (section "Configuration"). Reading an absent file gives false.
std::string LastConfigurationFile(const std::string &buildFolder, const std::string &projectFileName);
void WriteLastConfiguration(const std::string &fileName, const TBuildConfiguration &configuration,
                            const std::string &version);
// Only the keys the file holds are set; the others keep their values.
bool ReadLastConfiguration(const std::string &fileName, TBuildConfiguration &configuration, std::string &version,
                           std::vector<std::string> &keys);

} // namespace bravel::compiler::build
