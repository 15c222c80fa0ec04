// The compiler's main-thread actions.
#include "compiler/build/CompilerActions.h"

#include <cstdio>
#include <filesystem>

#include "compiler/build/CompilationRun.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/build/Messages.h"
#include "compiler/model/SemanticMap.h"
#include "foundation/Folders.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build {

namespace fs = std::filesystem;

namespace {

std::string Seconds(const char *format, uint32_t startTick) {
  char text[64];
  std::snprintf(text, sizeof text, format, double(uint32_t(TickCount() - startTick)) / 1000.0);
  return text;
}

// Hands the list's entries to the Errors panel; what the Output panel gets.
void ReportList(TCompilationRun &run, std::vector<std::unique_ptr<model::TBravelError>> &list, bool errors,
                bool failed) {
  TCompilerServices &services = CompilerServices();
  // A list holding nothing but the termination entry means the run was stopped, not that errors
  // were found. It gets its own message below and neither the panel focus nor the count.
  const bool onlyTermination = list.size() == 1 && list[0]->Is<model::TCompilationTerminatedError>();
  bool platform = false;
  // Editor marks and the platform check need the entries themselves, so this loop must come before
  // the one that moves them into the Errors panel.
  for (const auto &entry : list) {
    if (!entry->Is<model::TCompilationTerminatedError>())
      services.MarkEditorRange(*entry, entry->IsWarning());
    platform = platform || entry->Is<model::TPlatformCompilerError>();
  }
  // Count and message are taken now because the moves below leave null pointers in the list.
  const int32_t count = int32_t(list.size());
  const std::string terminationMessage = onlyTermination ? list[0]->Message() : std::string();
  for (auto &entry : list)
    if (!entry->Is<model::TCompilationTerminatedError>())
      ErrorEntries().Add(std::move(entry));
  // What is left are moved-out pointers and the termination entries, which never reach the panel.
  // Emptying the list also keeps a second report from handing over the same entries.
  list.clear();
  if (platform) {
    services.WriteOutput(messages::PlatformErrorFound + run.OutputLogFile + "]");
    services.WriteOutput(messages::PlatformErrorRebuild);
  }
  services.RepaintActiveEditors();
  if (count > 0 && !onlyTermination && !run.IsSilent() && !run.IsBackground())
    services.FocusDockPanel("ErrorList");
  // A silent run has still filled the Errors panel and marked the editors by now; it only goes
  // without the focus and the summary.
  if (run.IsSilent())
    return;
  if (onlyTermination) {
    services.WriteOutput(std::string());
    services.WriteOutput(terminationMessage);
    services.WriteOutput(messages::Separator);
    return;
  }
  // The warnings pass comes with errors false and ends here, so the summary is written at most
  // once for a run, by the errors pass.
  if (!errors || !(failed || count > 0))
    return;
  // A failed run never reads "0 errors": errors that are counted but not
  // listed stand in then.
  const int32_t shown = count > 0 ? count : std::max(run.ErrorCount(), 1);
  // With an empty list, a failed run whose ErrorCount() is 4 reads "4 errors.", and one whose
  // count is 0 is raised to 1 and takes the singular sentence.
  const std::string sentence = shown == 1 ? std::string(messages::ThereIsOne) + "error."
                                          : messages::ThereAre + std::to_string(shown) + " errors.";
  services.WriteOutput(sentence + Seconds(messages::Seconds, run.StartTick()));
  services.WriteOutput(messages::Separator);
}

} // namespace

// Both pointers are taken while the action is made, on the sender's thread; read later in Execute
// they would be the main thread's own. The action does not own them, so they must outlive its
// execution.
TCompilerForegroundAction::TCompilerForegroundAction()
    : FRun(TCompiler::CurrentRun()), FTransaction(model::TSemanticMap::GetCurrentTransaction()) {}

void TCompilerForegroundAction::Execute() {
  TCompilationRun *previousRun = TCompiler::CurrentRun();
  model::TSemanticMapTransaction *previousTransaction = model::TSemanticMap::GetCurrentTransaction();
  // A destructor does the restoring, so the main thread gets back its own run and transaction even
  // when DoExecute throws.
  struct TRestore {
    TCompilationRun *Run;
    model::TSemanticMapTransaction *Transaction;
    ~TRestore() {
      TCompiler::SetCurrentRun(Run);
      model::TSemanticMap::SetCurrentTransaction(Transaction);
    }
  } restore{previousRun, previousTransaction};
  TCompiler::SetCurrentRun(FRun);
  model::TSemanticMap::SetCurrentTransaction(FTransaction);
  // Declared after the restorer, the sink scope ends before the previous run is put back. Without
  // a run, diagnostics keep going to the present sink.
  model::TDiagnosticSinkScope sink(FRun ? FRun : model::CurrentDiagnosticSink());
  DoExecute();
}

void TCompilerForegroundAction::Run() { foundation::RunInMainThread(*this); }

TBuildProject *TCompilerForegroundAction::Project() const {
  if (FRun && FRun->Project())
    return FRun->Project();
  // Null when neither a run's project nor an open one exists; callers have to check.
  TBuildProjects *projects = BuildProjects();
  return projects ? projects->OpenProject() : nullptr;
}

void TPrepareForCompile::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run)
    return;
  const std::string folder = run->BuildFolder();
  std::error_code error;
  // The error-code overloads keep a file system failure from throwing out of the action.
  if (!folder.empty() && !fs::is_directory(folder, error))
    fs::create_directories(folder, error);
  if (!run->IsSilent())
    CompilerServices().ClearOutput();
  // Only a Build starts with an empty Errors panel; other tasks keep the entries listed before.
  if (run->TaskWord() == twBuild) {
    ErrorEntries().Remove(std::string(), BothKinds, {});
    CompilerServices().ClearEditorErrorMarks();
  }
}

void TReportStatus::DoExecute() {
  if (Text == "#")
    return;
  TCompilerServices &services = CompilerServices();
  // The wait window shows the text in addition to the Output panel, not in its place.
  if (services.IsWaitWindowShown())
    services.SetWaitWindowText(Text);
  services.WriteOutput(Text);
}

void TDisplayMessage::DoExecute() { CompilerServices().WriteOutput(Text); }

void TDisplayMessages::DoExecute() {
  for (const std::string &line : Lines)
    CompilerServices().WriteOutput(line);
}

void TCompilerStatus_Show::DoExecute() {
  if (CompilationRun() && CompilationRun()->IsBackground())
    CompilerServices().FocusDockPanel("Output");
}

void TCompilerStatus_SetCurrentCompiler::DoExecute() { CompilerServices().WriteOutput(Text); }

void TShowErrors::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run)
    return;
  // Warnings go first so that the error summary and its separator end the output.
  ReportList(*run, run->Warnings(), false, Failed);
  ReportList(*run, run->Errors(), true, Failed);
}

void TShowSuccess::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run)
    return;
  CompilerServices().WriteOutput(Seconds(messages::Successful, run->StartTick()));
  CompilerServices().WriteOutput(messages::Separator);
  // A partial run stops here, so errors already listed stay in the panel.
  if (run->IsPartial())
    return;
  ErrorEntries().RemoveErrors();
  CompilerServices().RepaintActiveEditors();
}

void TClearErrors::DoExecute() {
  ErrorEntries().Remove(Name, Kinds, Classes);
  // The marks are cleared without regard to Name, Kinds or Classes, which narrow only the panel's
  // entries.
  if (Refresh)
    CompilerServices().ClearEditorErrorMarks();
}

// Saving and comparing the last configuration both take the version from here, so the two texts
// stay comparable.
std::string TClearCompilerCachedFiles::VersionText() { return foundation::BravelVersionInfo::ProgramVersion(); }

void TClearCompilerCachedFiles::DoExecute() {
  // Reset first, so that an early return, or a second use of the same action, never shows an old
  // result.
  Cleared = false;
  TCompilationRun *run = CompilationRun();
  TBuildProject *project = Project();
  if (!run || !project)
    return;
  const std::string buildFolder = run->BuildFolder();
  const std::string projectFile = project->BuildProjectFile();
  bool changed = Mode == cmClear;
  if (!changed) {
    TBuildConfiguration last;
    std::string version;
    std::vector<std::string> keys;
    const std::string file = LastConfigurationFile(buildFolder, projectFile);
    // Without a readable last configuration there is nothing to compare, and validate mode leaves
    // the cache alone.
    if (ReadLastConfiguration(file, last, version, keys)) {
      auto has = [&](const char *key) {
        for (const std::string &k : keys)
          if (rtl::SameText(k, key))
            return true;
        return false;
      };
      // A key absent from the stored file never counts as a difference, so a file that lacks
      // "Framework" does not force a clearing.
      auto differs = [&](const char *key, const std::string &stored, const std::string &current) {
        return has(key) && !rtl::SameText(stored, current);
      };
      const TBuildConfiguration now = project->CurrentBuildConfiguration();
      changed = differs("Version", version, VersionText()) ||
                differs("TargetPlatform", last.TargetPlatform, now.TargetPlatform) ||
                differs("PlatformCompiler", last.PlatformCompiler, now.PlatformCompiler) ||
                differs("TargetProcessor", last.TargetProcessor, now.TargetProcessor) ||
                differs("Framework", last.Framework, now.Framework) ||
                differs("Search", last.Search, now.Search) ||
                (has("PackageResources") && last.PackageResources != now.PackageResources);
      // A changed application type alone does not clear the whole folder: changed stays false, the
      // action returns below and Cleared remains false.
      if (!changed && has("VappType") && last.VappType != now.VappType) {
        // Only the server's main units and the framework units depend on
        // the application type.
        TCompiler::InvalidateProgrammes(project, false, true, true);
        std::error_code error;
        // The dot is part of the compared prefix: "SystemExt.js" is cut to "SystemExt." and
        // matches, while "SystemExtra.js" is cut to "SystemExtr" and stays.
        for (const auto &entry : fs::directory_iterator(buildFolder, error)) {
          const std::string name = entry.path().filename().string();
          if (rtl::SameText(name.substr(0, 10), "SystemExt.") || rtl::SameText(name.substr(0, 13), "SystemServer."))
            fs::remove(entry.path(), error);
        }
      }
    }
  }
  if (!changed)
    return;
  run->ReportStatus(messages::ClearingCache, std::string());
  // The build folder, and the older one beside the project file.
  const size_t slash = projectFile.find_last_of("/\\");
  const std::string projectFolder = slash == std::string::npos ? std::string(".") : projectFile.substr(0, slash);
  std::error_code error;
  bool removed = true;
  for (const std::string &folder : {projectFolder + "/_" + ProjectBaseName(projectFile) + " Build", buildFolder}) {
    // A folder that does not exist is no error for remove_all, so a project without the older
    // folder passes.
    fs::remove_all(folder, error);
    if (error || fs::exists(folder))
      removed = false;
    error.clear();
  }
  if (!removed)
    run->AddError(std::make_unique<model::TBravelError>(messages::CannotRemoveBuildFolder));
  // The build folder is made again at once, because the run goes on to use it.
  fs::create_directories(buildFolder, error);
  if (!fs::is_directory(buildFolder))
    run->AddError(std::make_unique<model::TBravelError>(messages::CannotPrepareBuildFolder));
  // Tells that clearing was carried out; trouble with the folders is told by the errors added to
  // the run.
  Cleared = true;
}

void TSaveLastConfiguration::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run || !run->Project())
    return;
  const std::string folder = run->BuildFolder();
  std::error_code error;
  // The configuration is stored only beside existing build output; the folder is not created for
  // it.
  if (!fs::is_directory(folder, error))
    return;
  WriteLastConfiguration(LastConfigurationFile(folder, run->ProjectFileName()), run->Configuration(),
                         TClearCompilerCachedFiles::VersionText());
}

void TAddOutputPanelMessage::DoExecute() { CompilerServices().WriteOutput(Text); }

void TMainThreadActionStartDebugger::DoExecute() { CompilerServices().StartDebugger(Item); }

void TRebuildDebugSource::DoExecute() { CompilerServices().RebuildDebugSources(Browser, Server); }

void WriteOffThreadMessage(const std::string &text) {
  TAddOutputPanelMessage message;
  message.Text = text;
  // The action lives on this stack frame, which works because Run waits until the main thread is
  // done with it.
  message.Run();
}

} // namespace bravel::compiler::build
