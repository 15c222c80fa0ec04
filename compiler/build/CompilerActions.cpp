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
#include "project/MiscProject.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"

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
  const bool onlyTermination = list.size() == 1 && list[0]->Is<model::TCompilationTerminatedError>();
  bool platform = false;
  for (const auto &entry : list) {
    if (!entry->Is<model::TCompilationTerminatedError>())
      services.MarkEditorRange(*entry, entry->IsWarning());
    platform = platform || entry->Is<model::TPlatformCompilerError>();
  }
  const int32_t count = int32_t(list.size());
  const std::string terminationMessage = onlyTermination ? list[0]->Message() : std::string();
  for (auto &entry : list)
    if (!entry->Is<model::TCompilationTerminatedError>())
      ErrorEntries().Add(std::move(entry));
  list.clear();
  if (platform) {
    services.WriteOutput(messages::PlatformErrorFound + run.OutputLogFile + "]");
    services.WriteOutput(messages::PlatformErrorRebuild);
  }
  services.RepaintActiveEditors();
  if (count > 0 && !onlyTermination && !run.IsSilent() && !run.IsBackground())
    services.FocusDockPanel("ErrorList");
  if (run.IsSilent())
    return;
  if (onlyTermination) {
    services.WriteOutput(std::string());
    services.WriteOutput(terminationMessage);
    services.WriteOutput(messages::Separator);
    return;
  }
  if (!errors || !(failed || count > 0))
    return;
  // A failed run never reads "0 errors": errors that are counted but not
  // listed stand in then.
  const int32_t shown = count > 0 ? count : std::max(run.ErrorCount(), 1);
  const std::string sentence = shown == 1 ? std::string(messages::ThereIsOne) + "error."
                                          : messages::ThereAre + std::to_string(shown) + " errors.";
  services.WriteOutput(sentence + Seconds(messages::Seconds, run.StartTick()));
  services.WriteOutput(messages::Separator);
}

} // namespace

TCompilerForegroundAction::TCompilerForegroundAction()
    : FRun(TCompiler::CurrentRun()), FTransaction(model::TSemanticMap::GetCurrentTransaction()) {}

void TCompilerForegroundAction::Execute() {
  TCompilationRun *previousRun = TCompiler::CurrentRun();
  model::TSemanticMapTransaction *previousTransaction = model::TSemanticMap::GetCurrentTransaction();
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
  model::TDiagnosticSinkScope sink(FRun ? FRun : model::CurrentDiagnosticSink());
  DoExecute();
}

void TCompilerForegroundAction::Run() { foundation::RunInMainThread(*this); }

project::TBRProject *TCompilerForegroundAction::Project() const {
  if (FRun && FRun->Project())
    return FRun->Project();
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

void TPrepareForCompile::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run)
    return;
  const std::string folder = run->BuildFolder();
  std::error_code error;
  if (!folder.empty() && !fs::is_directory(folder, error))
    fs::create_directories(folder, error);
  if (!run->IsSilent())
    CompilerServices().ClearOutput();
  if (run->TaskWord() == twBuild) {
    ErrorEntries().Remove(std::string(), BothKinds, {});
    CompilerServices().ClearEditorErrorMarks();
  }
}

void TReportStatus::DoExecute() {
  if (Text == "#")
    return;
  TCompilerServices &services = CompilerServices();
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
  ReportList(*run, run->Warnings(), false, Failed);
  ReportList(*run, run->Errors(), true, Failed);
}

void TShowSuccess::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run)
    return;
  CompilerServices().WriteOutput(Seconds(messages::Successful, run->StartTick()));
  CompilerServices().WriteOutput(messages::Separator);
  if (run->IsPartial())
    return;
  ErrorEntries().RemoveErrors();
  CompilerServices().RepaintActiveEditors();
}

void TClearErrors::DoExecute() {
  ErrorEntries().Remove(Name, Kinds, Classes);
  if (Refresh)
    CompilerServices().ClearEditorErrorMarks();
}

std::string TClearCompilerCachedFiles::VersionText() { return foundation::BravelVersionInfo::ProgramVersion(); }

void TClearCompilerCachedFiles::DoExecute() {
  Cleared = false;
  TCompilationRun *run = CompilationRun();
  project::TBRProject *project = Project();
  if (!run || !project)
    return;
  const std::string buildFolder = run->BuildFolder();
  bool changed = Mode == cmClear;
  if (!changed) {
    TBuildConfiguration last;
    std::string version;
    std::vector<std::string> keys;
    const std::string file = LastConfigurationFile(buildFolder, project->FileName);
    if (ReadLastConfiguration(file, last, version, keys)) {
      auto has = [&](const char *key) {
        for (const std::string &k : keys)
          if (rtl::SameText(k, key))
            return true;
        return false;
      };
      auto differs = [&](const char *key, const std::string &stored, const std::string &current) {
        return has(key) && !rtl::SameText(stored, current);
      };
      changed = differs("Version", version, VersionText()) ||
                differs("TargetPlatform", last.TargetPlatform, project->TargetPlatform) ||
                differs("PlatformCompiler", last.PlatformCompiler, project->PlatformCompiler) ||
                differs("TargetProcessor", last.TargetProcessor, project->TargetProcessor) ||
                differs("Framework", last.Framework, project->QKLRoot) ||
                differs("Search", last.Search, project->Search) ||
                (has("PackageResources") && last.PackageResources != project->PackageResources);
      if (!changed && has("VappType") && last.VappType != runtime::VappTypeOf(project->VappType)) {
        // Only the server's main units and the framework units depend on
        // the application type.
        TCompiler::InvalidateProgrammes(project, false, true, true);
        std::error_code error;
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
  const project::TProjectFiles files(project->FileName);
  std::error_code error;
  bool removed = true;
  for (const std::string &folder : {files.ProjectFolder() + "/_" + files.BaseName() + " Build", buildFolder}) {
    fs::remove_all(folder, error);
    if (error || fs::exists(folder))
      removed = false;
    error.clear();
  }
  if (!removed)
    run->AddError(std::make_unique<model::TBravelError>(messages::CannotRemoveBuildFolder));
  fs::create_directories(buildFolder, error);
  if (!fs::is_directory(buildFolder))
    run->AddError(std::make_unique<model::TBravelError>(messages::CannotPrepareBuildFolder));
  Cleared = true;
}

void TSaveLastConfiguration::DoExecute() {
  TCompilationRun *run = CompilationRun();
  if (!run || !run->Project())
    return;
  const std::string folder = run->BuildFolder();
  std::error_code error;
  if (!fs::is_directory(folder, error))
    return;
  WriteLastConfiguration(LastConfigurationFile(folder, run->ProjectFileName()), run->Configuration(),
                         TClearCompilerCachedFiles::VersionText());
}

void TAddOutputPanelMessage::DoExecute() { CompilerServices().WriteOutput(Text); }

void TMainThreadActionStartDebugger::DoExecute() { CompilerServices().StartDebugger(Item); }

void TRebuildDebugSource::DoExecute() { CompilerServices().RebuildDebugSources(Browser, Server); }

void TGetSourceReferences::DoExecute() {
  if (!List)
    return;
  List->Clear();
  project::TBRProject *project = Project();
  if (!project)
    return;
  for (int kind = 0; kind < project::ItemKindCount; ++kind) {
    if (!project::KindInSet(kind, project::TItemKinds(ItemKinds)))
      continue;
    if (kind == project::ikProject) {
      List->AddReference(Kind, project->GetProgramName());
      continue;
    }
    const int list = project::ItemListIndex(kind);
    if (list < 0)
      continue;
    const project::TBRItemList &items = project->ItemList(list);
    for (int i = 0; i < items.Count(); ++i)
      List->AddReference(Kind, items.GetItem(i)->GetName());
  }
}

void TGetProjectItem::DoExecute() {
  project::TBRProject *project = Project();
  if (!project)
    return;
  if (rtl::SameText(Name, project->GetName()) || rtl::SameText(Name, project->GetProgramName()) ||
      rtl::SameText(Name, project->GetProgramName() + "Vapp")) {
    Item = project;
    return;
  }
  Item = project->FindItem(Name);
  if (Item)
    return;
  if (project::TProjectManager *manager = project::ProjectManager())
    if (project::TBRMiscProject *misc = manager->MiscProject())
      Item = misc->FindItem(Name, Kind != model::TargetBrowser);
}

void TGetProjectItemInfo::DoExecute() {
  TGetProjectItem get(Kind);
  get.Name = Name;
  get.Run();
  Found = get.Item != nullptr;
  if (Found && Info)
    project::FillProjectItemInfo(*Info, *get.Item);
}

project::TBRProjectItem *GetProjectItem(uint8_t kind, const std::string &name) {
  if (!foundation::IsMainThread())
    throw rtl::Exception(messages::MainThreadOnly);
  TGetProjectItem get(kind);
  get.Name = name;
  get.Run();
  return get.Item;
}

bool GetProjectItemInfo(uint8_t kind, const std::string &name, project::TBRProjectItemInfo &info) {
  TGetProjectItemInfo get;
  get.Kind = kind;
  get.Name = name;
  get.Info = &info;
  get.Run();
  return get.Found;
}

void WriteOffThreadMessage(const std::string &text) {
  TAddOutputPanelMessage message;
  message.Text = text;
  message.Run();
}

} // namespace bravel::compiler::build
