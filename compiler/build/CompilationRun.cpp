// The compilation run: diagnostics with their caps, status reports, the task
// pipeline and the last-configuration file.
#include "compiler/build/CompilationRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "compiler/build/BuildTasks.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/build/Messages.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build {

namespace fs = std::filesystem;

namespace {

// Runs the tasks picked by a task word in a fixed order and gathers what they report. A run makes
// itself its thread's current one and the receiver of diagnostics when constructed; Execute then
// fetches a factory per bit from a registry shared between runs, and tasks report back into the
// run's lists. Counts and lists are kept apart, so a run can fail with nothing listed, and Finish
// settles what is shown. Factories must be registered before the run reaches their bit. The last
// functions keep a build's configuration in a small ini file.
std::mutex GTaskMutex;
// Built on first use, so a registration made during static initialization finds the map ready.
// Callers hold GTaskMutex for as long as they use the reference.
std::map<uint16_t, TCompilationTaskFactory> &TaskFactories() {
  static std::map<uint16_t, TCompilationTaskFactory> factories;
  return factories;
}

// Hands out a copy made under the lock, so the task is created and run without holding it. An
// unregistered bit gives an empty function, which RunTask tests for.
TCompilationTaskFactory TaskFactory(uint16_t bit) {
  std::lock_guard lock(GTaskMutex);
  auto found = TaskFactories().find(bit);
  return found == TaskFactories().end() ? TCompilationTaskFactory() : found->second;
}

bool ContainsSyntaxErrorMark(const std::string &message) {
  return rtl::LowerCase(message).find(rtl::LowerCase(messages::SyntaxErrorMark)) != std::string::npos;
}

// Counts the build number up when the project asks for it.
class TIncrementBuildNumber : public TMainThreadCompilerAction {
protected:
  void DoExecute() override {
    if (TBuildProject *project = Project())
      project->CountGoodBuild();
  }
};

// A value of the ini file on one line.
std::string OneLine(std::string value) {
  // Each break character becomes one space, so "a\r\nb" ends with two spaces between the letters.
  // Left in, a break would make the reader take the rest of the value for a line of its own.
  for (char &c : value)
    if (c == '\r' || c == '\n')
      c = ' ';
  return value;
}

} // namespace

void SetCompilationTask(uint16_t bit, TCompilationTaskFactory factory) {
  std::lock_guard lock(GTaskMutex);
  // A second registration for the same bit replaces the first.
  if (factory)
    TaskFactories()[bit] = std::move(factory);
  else
    TaskFactories().erase(bit);
}

TCompilationRun::TCompilationRun(TBuildProject *project, bool silent, uint16_t taskWord,
                                 model::TSourceReferenceList *sources, TCompiler *compiler)
    : FProject(project), FCompiler(compiler ? compiler : &GetCompiler()), FTaskWord(taskWord),
      FStartTick(TickCount()), FChangeStamp(ChangeStamp()) {
  // Compares the whole word, not the bit: twBuild (181 = 128 + 32 + 16 + 4 + 1) also clears the
  // cache but is not silenced by that.
  if (silent || taskWord == twClearCache)
    FFlags |= rfSilent;
  if (sources && sources->Count() > 0)
    FFlags |= rfPartial;
  // The constructing thread decides this once; CheckTerminated later relies on it to choose where
  // a stop request comes from.
  if (!foundation::IsMainThread())
    FFlags |= rfBackground;
  if (taskWord == twCompletion)
    FFlags |= rfCompletion;
  // FSources is thus never null, which Sources() needs because it dereferences it unchecked.
  if (!sources) {
    FOwnedSources = std::make_unique<model::TSourceReferenceList>();
    sources = FOwnedSources.get();
  }
  FSources = sources;
  if (FProject)
    FConfiguration = FProject->CurrentBuildConfiguration();
  // Kept so that a run made inside another one can give the thread back to it. Nested runs must
  // therefore end in the reverse order of their creation.
  FPreviousRun = TCompiler::CurrentRun();
  TCompiler::SetCurrentRun(this);
  FSinkScope = std::make_unique<model::TDiagnosticSinkScope>(this);
  FCompiler->RegisterRun(*this);
  TPrepareForCompile prepare;
  prepare.Run();
}

// The configuration is saved first, while this run is still registered and current; the rest
// undoes the constructor's steps in reverse. Exceptions from saving are swallowed because one
// leaving a destructor would end the program.
TCompilationRun::~TCompilationRun() {
  try {
    TSaveLastConfiguration save;
    save.Run();
  } catch (...) {
    // Writing the file is a courtesy to the next run.
  }
  FCompiler->UnregisterRun(*this);
  FSinkScope.reset();
  TCompiler::SetCurrentRun(FPreviousRun);
}

std::string TCompilationRun::BuildFolder() const { return FProject ? FProject->BuildOutputFolder() : std::string(); }
std::string TCompilationRun::ProjectFileName() const {
  if (FProject)
    return FProject->BuildProjectFile();
  return Target ? Target->ProjectFile : std::string();
}

// The order of these calls is the task order, not the value of the bits: tbCompletion (8) comes
// before tbLoadAndBind (4). For twBuild the selected steps are clear cache, load and bind,
// generate code, platform build and package. Reported errors hold back only the wiki and the
// build-number step; to stop the remaining tasks, a task has to throw.
bool TCompilationRun::Execute() {
  bool result = false;
  try {
    if (!IsSilent()) {
      TCompilerStatus_Show show;
      show.Run();
    }
    ReportStatus(std::string(IsBackground() ? messages::StartBackground : messages::StartForeground) +
                     fs::path(ProjectFileName()).filename().string() + "\"",
                 std::string());
    RunTask(tbClearCache);
    RunTask(tbValidateCache);
    RunTask(tbCompletion);
    RunTask(tbLoadAndBind);
    RunTask(tbImages);
    if (HasNoErrors())
      RunTask(tbWiki);
    RunTask(tbGenerateCode);
    if (!FProject || FProject->BuildsServerSide())
      RunTask(tbPlatformBuild);
    if (FProject && FProject->BuildsPackage())
      RunTask(tbPackage);
    // Only a platform build that ran counts as built: a run that had
    // nothing to do leaves the build number and the last-built stamp.
    if ((FTasksRun & tbPlatformBuild) && !FNothingBuilt && HasNoErrors()) {
      TIncrementBuildNumber increment;
      increment.Run();
      // Uses the stamp taken at construction, not the present one, so a change stamped while the
      // run was working is not recorded as built.
      SetLastBuilt(FChangeStamp, FConfiguration.VappType);
    }
  } catch (...) {
    Finish();
    throw;
  }
  // Read before Finish, which filters the error list and passes its entries on.
  result = HasNoErrors();
  Finish();
  return result;
}

void TCompilationRun::RunTask(uint16_t bit) {
  if (!(FTaskWord & bit))
    return;
  TCompilationTaskFactory factory = TaskFactory(bit);
  if (!factory)
    return;
  std::unique_ptr<TCompilationTask> task = factory();
  FTasksRun |= bit;
  // Clears what the previous task set, so an escaping exception is not listed under that task's
  // source.
  SetTaskSource(model::TargetServer, std::string());
  try {
    task->Execute(*this);
  } catch (const model::TCompilationTerminatedError &) {
    // CheckTerminated adds its error before throwing, so adding one here would list the
    // cancellation twice.
    throw;
  } catch (const std::exception &error) {
    AddError(std::make_unique<model::TUnknownError>(&error, FTaskSourceKind, FTaskSourceName));
    throw;
  } catch (...) {
    AddError(std::make_unique<model::TUnknownError>(nullptr, FTaskSourceKind, FTaskSourceName));
    throw;
  }
}

// Shows what the run found; the entries go to the Errors panel.
void TCompilationRun::Finish() {
  if (IsCompletionQuery())
    return;
  // Settled before the filter below, so dropping entries cannot turn a failure into a success.
  const bool succeeded = HasNoErrors();
  // The catalog units are written from the project's items: an error in
  // one beside an error elsewhere follows from that one (a form whose class
  // could not be bound cannot be made by the catalog's factory), so it is
  // listed only when nothing else is. It still counts.
  const auto inCatalog = [](const std::unique_ptr<model::TBravelError> &error) {
    return model::IsCatalogUnitName(error->Location().Source.Name);
  };
  // One catalog error and one form error leave just the form error; two catalog errors both stay.
  // An empty list passes the test and is left alone.
  if (!std::all_of(FErrors.begin(), FErrors.end(), inCatalog))
    std::erase_if(FErrors, inCatalog);
  // A failed run always lists something: when every failure was counted
  // but none listed (a platform build that failed without a line we can
  // read, follow-ups of a syntax error only), one entry says so.
  if (!succeeded && FErrors.empty() && !SuppressErrors)
    FErrors.push_back(std::make_unique<model::TBravelError>(
        FPlatformFailed ? messages::PlatformErrorFound + OutputLogFile + "]" : std::string(messages::FailedUnlisted)));
  TShowErrors show;
  show.Failed = !succeeded;
  show.Run();
  if (succeeded) {
    TClearErrors hidden;
    hidden.Kinds = 0;
    hidden.Run();
    if (!IsSilent()) {
      TShowSuccess success;
      success.Run();
    }
  }
  if (!IsSilent() && !IsBackground()) {
    TCompilerStatus_Close close;
    close.Run();
  }
}

// Takes ownership; an error that is not listed is destroyed on return. Syntax follow-ups and
// suppressed errors are counted without reaching ErrorCallback, while an error dropped by the caps
// has already been passed to it.
void TCompilationRun::AddError(std::unique_ptr<model::TBravelError> error) {
  FHasErrors = true;
  // The follow-ups of a syntax error are not shown, but the run failed.
  if (ContainsSyntaxErrorMark(error->Message())) {
    ++FErrorCount;
    ++FTotalErrorCount;
    return;
  }
  if (SuppressErrors) {
    ++FErrorCount;
    ++FTotalErrorCount;
    return;
  }
  if (ErrorCallback)
    ErrorCallback(*error);
  // An error that lost its place (generated code, a unit without source) is
  // listed all the same, with the unit or item name it still has.
  if (error->Is<model::TLocatableError>() &&
      (int32_t(FErrors.size()) >= MaxListedErrors || FErrorCount >= MaxErrorCount)) {
    // Dropped errors are not counted, so this flag is what keeps HasNoErrors false, even after
    // ResetErrorState has zeroed the count.
    FHiddenFailure = true;
    return;
  }
  ++FErrorCount;
  ++FTotalErrorCount;
  FErrors.push_back(std::move(error));
}

void TCompilationRun::AddWarning(std::unique_ptr<model::TBravelError> warning) {
  FHasWarnings = true;
  if (SuppressWarnings)
    return;
  if (WarningCallback)
    WarningCallback(*warning);
  // WarningCallback has already seen the warning, so the cap and the location test limit the list
  // only. Warnings of other kinds are listed regardless of both.
  if (warning->Is<model::TLocatableWarning>() &&
      (warning->Location().HasNoLocation() || int32_t(FWarnings.size()) >= MaxListedWarnings))
    return;
  FWarnings.push_back(std::move(warning));
}

void TCompilationRun::ReportStatus(const std::string &text, const std::string &detail) {
  // The callback hears of the status even in a silent run; silence stops just the visible report.
  if (StatusCallback)
    StatusCallback(text, detail);
  if (IsSilent())
    return;
  TReportStatus report;
  report.Text = text;
  report.Detail = detail;
  report.Run();
}

void TCompilationRun::DisplayMessage(const std::string &text) {
  if (IsSilent())
    return;
  TDisplayMessage display;
  display.Text = text;
  display.Run();
}

void TCompilationRun::DisplayMessages(const std::vector<std::string> &lines) {
  if (IsSilent())
    return;
  TDisplayMessages display;
  display.Lines = lines;
  display.Run();
}

void TCompilationRun::SetCurrentCompiler(const std::string &text) {
  if (IsSilent())
    return;
  TCompilerStatus_SetCurrentCompiler heading;
  heading.Text = text;
  heading.Run();
}

// Throws at most once per run: after that FTerminated makes it return at once, so code unwinding
// from the cancellation can call it again.
void TCompilationRun::CheckTerminated() {
  if (FTerminated)
    return;
  if (!IsBackground()) {
    if (foundation::IsMainThread()) {
      // The window is asked before pending actions are processed, so a cancel that arrives during
      // the processing is noticed at the next call. Off the main thread a foreground run does
      // neither.
      FTerminated = CompilerServices().IsWaitWindowCancelled();
      foundation::ProcessPendingActions();
    }
    if (!FTerminated)
      return;
  } else {
    if (!FCompiler->StopFlag())
      return;
    FTerminated = true;
  }
  AddError(std::make_unique<model::TCompilationTerminatedError>());
  throw model::TCompilationTerminatedError();
}

// Raises the count without listing anything; if the list is still empty at the end, Finish adds an
// entry that names OutputLogFile.
void TCompilationRun::MarkFailed() {
  FHasErrors = true;
  FPlatformFailed = true;
  ++FErrorCount;
}

// The lists, the total count and FHiddenFailure stay, so a run that has already listed an error
// still counts as failed.
void TCompilationRun::ResetErrorState() {
  FHasErrors = false;
  FHasWarnings = false;
  FErrorCount = 0;
}

bool TCompilationRun::HasNoErrors() const { return FErrors.empty() && FErrorCount == 0 && !FHiddenFailure; }

// Accepts both kinds of slash: "src/Shop.v2.proj" gives "Shop". A name without a dot is returned
// whole, and one that starts with a dot gives an empty string.
std::string ProjectBaseName(const std::string &projectFileName) {
  const size_t slash = projectFileName.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? projectFileName : projectFileName.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

std::string LastConfigurationFile(const std::string &buildFolder, const std::string &projectFileName) {
  return buildFolder + "/" + ProjectBaseName(projectFileName) + ".lco";
}

void WriteLastConfiguration(const std::string &fileName, const TBuildConfiguration &configuration,
                            const std::string &version) {
  // Composed in memory first, so that it can be compared byte for byte with the existing file.
  std::ostringstream out;
  out << "[Configuration]\n"
      << "Version=" << OneLine(version) << "\n"
      << "TargetPlatform=" << OneLine(configuration.TargetPlatform) << "\n"
      << "PlatformCompiler=" << OneLine(configuration.PlatformCompiler) << "\n"
      << "TargetProcessor=" << OneLine(configuration.TargetProcessor) << "\n"
      << "Framework=" << OneLine(configuration.Framework) << "\n"
      << "Search=" << OneLine(configuration.Search) << "\n"
      << "VappType=" << int32_t(configuration.VappType) << "\n"
      << "PackageResources=" << (configuration.PackageResources ? 1 : 0) << "\n";
  // A build with the configuration of the last one leaves its file as it
  // was.
  std::error_code error;
  if (std::filesystem::is_regular_file(fileName, error))
    try {
      if (rtl::ReadFileBytes(fileName) == out.str())
        return;
    } catch (const rtl::Exception &) {
      // Written again below.
    }
  rtl::WriteFileBytes(fileName, out.str());
}

// Recognized keys are appended to the caller's list, which is not cleared first. A repeated key is
// appended again and its last value wins.
bool ReadLastConfiguration(const std::string &fileName, TBuildConfiguration &configuration, std::string &version,
                           std::vector<std::string> &keys) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in)
    return false;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a carriage return before the line feed has to be
    // removed here.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inSection = rtl::SameText(line, "[Configuration]");
      continue;
    }
    // Splits at the first equals sign, so "Search=a=b" gives the value "a=b".
    const size_t equals = line.find('=');
    if (!inSection || equals == std::string::npos)
      continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    std::string *text = nullptr;
    if (rtl::SameText(key, "Version"))
      text = &version;
    else if (rtl::SameText(key, "TargetPlatform"))
      text = &configuration.TargetPlatform;
    else if (rtl::SameText(key, "PlatformCompiler"))
      text = &configuration.PlatformCompiler;
    else if (rtl::SameText(key, "TargetProcessor"))
      text = &configuration.TargetProcessor;
    else if (rtl::SameText(key, "Framework"))
      text = &configuration.Framework;
    else if (rtl::SameText(key, "Search"))
      text = &configuration.Search;
    // Text keys were resolved to a target above; the two typed keys are converted here. Unknown
    // keys skip the append below, so the list names just what was applied.
    if (text)
      *text = value;
    else if (rtl::SameText(key, "VappType"))
      configuration.VappType = runtime::VappTypeOf(std::atoi(value.c_str()));
    else if (rtl::SameText(key, "PackageResources"))
      configuration.PackageResources = value == "1" || rtl::SameText(value, "true");
    else
      continue;
    keys.push_back(key);
  }
  return true;
}

} // namespace bravel::compiler::build
