// The compilation driver's services on the main window.
#include "apps/bravel/CompilerServices.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "apps/bravel/DeploymentWiring.h"
#include "apps/bravel/HeadlessBuild.h"
#include "apps/bravel/DesignControls.h"
#include "apps/bravel/ItemSettings.h"
#include "apps/bravel/NavigationResources.h"
#include "apps/bravel/StyleDataBuild.h"

#include "controls/CustomControls.h"
#include "compiler/codegen/DesignTree.h"
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/PrintCodeGenerator.h"
#include "compiler/model/UnitEntities.h"
#include "compiler/binder/DeclarationBinder.h"
#include "project/compilation/BinderRunServices.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/build/CompilationRun.h"
#include "compiler/build/DBCache.h"
#include "project/compilation/ItemReferences.h"
#include "project/compilation/ProgrammeActions.h"
#include "project/compilation/ProjectProgrammes.h"
#include "project/compilation/ValidatorActions.h"
#include "compiler/build/WikiTask.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/ExpressionEntities.h"
#include "debug/Debugger.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "project/ServiceConnectors.h"
#include "project/ItemEditor.h"
#include "project/ProjectItemData.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "editor/CodeDesigner.h"
#include "editor/gui/Memo.h"
#include "apps/bravel/CompilerIntellisense.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/Vapp.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/DataTypeManager.h"
#include "dbdesign/SQLReaderServices.h"
#include "designers/DocumentBands.h"
#include "designers/SmartTagManager.h"
#include "designers/WebDocumentItem.h"
#include "foundation/WebParameterList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "shell/CommonCommands.h"
#include "shell/DatabaseServices.h"
#include "shell/DockPanels.h"
#include "shell/ErrorPanel.h"
#include "shell/ItemEditorForm.h"
#include "shell/MainForm.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectMainFrame.h"
#include "project/ProjectManager.h"
#include "project/ProjectSaveAs.h"
#include "shell/ItemActions.h"

namespace bravel::app {

namespace {

namespace gui = foundation::gui;

// The Errors panel shows what the compiler keeps for it: a copy of each
// entry, as the panel owns its own.
void ShowErrorEntries() {
  shell::TErrorPanel *panel = shell::FindErrorPanel();
  if (!panel)
    return;
  const compiler::build::TErrorEntries &entries = compiler::build::ErrorEntries();
  std::vector<std::unique_ptr<compiler::model::TBravelError>> copies;
  auto copy = [&copies](const compiler::model::TBravelError &entry) {
    std::unique_ptr<compiler::model::TBravelError> made =
        entry.IsWarning() ? std::make_unique<compiler::model::TBravelWarning>(std::string())
                          : std::make_unique<compiler::model::TBravelError>(std::string());
    entry.AssignTo(*made);
    copies.push_back(std::move(made));
  };
  for (int32_t i = 0; i < entries.ErrorCount(); ++i)
    copy(entries.Error(i));
  for (int32_t i = 0; i < entries.WarningCount(); ++i)
    copy(entries.Warning(i));
  // Warnings show while the open project asks for them.
  project::TProjectManager *manager = project::ProjectManager();
  panel->Model().SetShowWarnings(manager && manager->Project && manager->Project->DisplayCompilerWarnings);
  panel->Model().BeginUpdate();
  panel->Model().Clear(std::string(), compiler::build::BothKinds, true);
  panel->Model().AddDiagnostics(std::move(copies));
  panel->Model().EndUpdate();
  panel->Refresh();
}

project::TBRProjectItem *ItemOfLocation(const compiler::model::TCodeLocation &location) {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager || !manager->Project || location.Source.Name.empty())
    return nullptr;
  return manager->Project->FindItem(location.Source.Name);
}

// The code editors showing the item's sources (none while it has no open
// editor).
std::vector<editor::gui::TBRMemoSource *> CodeSourcesOf(project::TBRProjectItem *item) {
  std::vector<editor::gui::TBRMemoSource *> sources;
  shell::TItemEditorForm *form = item ? shell::EditorFormOf(*item) : nullptr;
  if (!form)
    return sources;
  for (editor::gui::TBRMemo *memo : form->findChildren<editor::gui::TBRMemo *>())
    if (editor::gui::TBRMemoSource *source = memo->GetSource();
        source && std::find(sources.begin(), sources.end(), source) == sources.end())
      sources.push_back(source);
  return sources;
}

// A diagnostic's place: its item opens in the code view of the side the
// diagnostic names (a form's design, a web method's parameters give way to
// it), with the caret at the line and column.
class TItemNavigator final : public compiler::model::TCodeLocationNavigator {
public:
  rtl::TObjectHandle ResolveItem(const compiler::model::TCodeLocation &location) override {
    return ItemOfLocation(location);
  }
  rtl::TObjectHandle GetEditorFrame(const compiler::model::TCodeLocation &, const rtl::TObjectHandle &item) override {
    project::TBRProjectItem *resolved = item.As<project::TBRProjectItem>();
    return resolved ? shell::EditorFormOf(*resolved) : nullptr;
  }
  void GoTo(const compiler::model::TCodeLocation &location, int, int) override {
    project::TBRProjectItem *item = ItemOfLocation(location);
    if (!item)
      return;
    item->Open(false, 0);
    const char *side = location.Source.Kind == compiler::model::TargetBrowser ? "BrowserCode" : "Code";
    if (project::TProjectItemEditor *editor = item->Editor.get())
      if (project::TItemEditorFrame *frame = editor->FindFrame(side); frame && frame->IsAvailable())
        editor->ShowFrame(side, false);
    if (editor::gui::TBRMemo *memo = shell::ActiveCodeMemo()) {
      memo->GotoPosition(int(location.Line), int(location.Column), true);
      memo->setFocus();
    }
  }
};

TItemNavigator GNavigator;

class TMainWindowCompilerServices final : public compiler::build::TCompilerServices {
public:
  void WriteOutput(const std::string &line) override {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(line);
  }
  void ClearOutput() override {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->ClearOutput();
  }
  void FocusDockPanel(const std::string &name) override {
    if (name == "ErrorList")
      ShowErrorEntries();
    shell::TBRPanel *panel = shell::FindDockPanel(name);
    if (panel && panel->IsControlVisible())
      panel->ShowPanel();
  }
  bool ShowWaitWindow() override { return gui::ShowWaitWindow(std::string(), false, true); }
  void HideWaitWindow(bool newlyShown) override { gui::HideWaitWindow(newlyShown, true); }
  bool IsWaitWindowShown() override { return gui::IsWaitWindowShown(); }
  void SetWaitWindowText(const std::string &text) override { gui::SetWaitWindowText(text); }
  bool IsWaitWindowCancelled() override { return gui::IsWaitWindowCancelled(); }
  // After a run that succeeded: its errors are gone from the panel.
  void RepaintActiveEditors() override { ShowErrorEntries(); }
  // An error's line is marked in the editors of its item; warnings mark
  // nothing.
  void MarkEditorRange(const compiler::model::TBravelError &diagnostic, bool warning) override {
    if (warning || diagnostic.Location().HasNoLocation())
      return;
    for (editor::gui::TBRMemoSource *source : CodeSourcesOf(ItemOfLocation(diagnostic.Location())))
      source->SetLineStyle(diagnostic.Location().Line, editor::gui::LineStyleErrorLine, true);
  }
  void UnitLoaded(bool serverSide, compiler::model::TUnit &unit) override {
    designers::SmartTagManager().RegisterUnitActions(serverSide ? designers::mcServerCode : designers::mcBrowserCode,
                                                     unit);
  }
  // The open code view of the unit's side shows the web actions it calls.
  void UpdateCodeEditor(rtl::TObjectHandle handle, bool serverSide, compiler::model::TUnit *unit,
                        compiler::frontend::TAbstractParser *) override {
    project::TBRProjectItem *item = handle.As<project::TBRProjectItem>();
    if (auto *frame = item ? dynamic_cast<shell::TModuleDesignerFrame *>(item->GetCodeFrame(serverSide)) : nullptr;
        frame && unit)
      frame->ApplySmartTags(unit);
  }
  void ClearEditorErrorMarks() override {
    QWidget *form = shell::TMainForm::Instance();
    if (!form)
      return;
    for (editor::gui::TBRMemo *memo : form->findChildren<editor::gui::TBRMemo *>())
      if (editor::gui::TBRMemoSource *source = memo->GetSource())
        for (int line : source->LinesWithMark(editor::gui::LineStyleErrorLine))
          source->SetLineStyle(line, editor::gui::LineStyleErrorLine, false);
  }
};

TMainWindowCompilerServices GServices;

// What a programme load reports goes to the calling thread's compilation run.
class TRunLoadServices final : public compiler::loaders::TProgrammeLoadServices {
public:
  void ReportStatus(const std::string &status, const std::string &detail) override {
    compiler::build::TCompiler::ReportStatus(status, detail);
  }
  void ShowMessage(const std::string &text) override {
    compiler::build::TCompilationRun *run = compiler::build::TCompiler::CurrentRun();
    if (run && !run->IsSilent())
      compiler::build::TCompiler::DisplayMessage(text);
  }
  void CheckTerminated() override { compiler::build::TCompiler::CheckTerminated(); }
  void ClearUnitErrorState() override { compiler::build::TCompiler::ResetErrorState(); }
  bool RunStopped() override {
    compiler::build::TCompilationRun *run = compiler::build::TCompiler::CurrentRun();
    return run && run->Terminated();
  }
};

TRunLoadServices GLoadServices;

// What the inline generators read of an item besides its design: a web
// method's parameters as its header stores them, under the word of the
// item's flavour. Read on the main thread, where the project lives.
class TReadItemSettings final : public compiler::build::TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  uint8_t Kind = 0;
  compiler::codegen::TInlineItemData *Data = nullptr;
  // The application unit: the project's version and the handlers designed
  // on its application object.
  bool Application = false;

protected:
  // A table's or query's columns as the project's database defines them;
  // nothing (no SQL model) when the project has no database or the
  // database cannot describe the item.
  void ReadSQLModel(project::TBRProject &project) {
    const bool table = Kind == uint8_t(compiler::model::TUnitItemKind::Table);
    project::TBRProjectItem *item = table ? project.FindTable(Name) : project.FindQuery(Name);
    // A table or query of an outside source is described by its
    // connector's database.
    database::TDatabase *database = item ? project::GetItemDatabase(*item) : nullptr;
    if (!database)
      return;
    try {
      std::shared_ptr<database::TDBTableDefinition> definition;
      std::vector<database::TDBFieldDefinition *> sources;
      if (table) {
        definition = std::make_shared<database::TDBTableDefinition>(database, Name);
        // A foreground build reads each table once for all its units; the
        // result of a read only tells whether the database was changed.
        if (!compiler::build::CachedTableDefinition(database, definition, true,
                                                    compiler::build::DatabaseDefinitionLoader(true)))
          database->LoadTableDefinition(*definition, true, true);
        if (definition->Fields.empty())
          return;
        sources = definition->Fields;
      } else {
        auto query = std::make_unique<database::TDBQueryDefinition>(database, Name);
        database->LoadQueryDefinition(*query, true);
        if (!query->Query)
          return;
        sources = query->Query->ResultTableFields();
        definition = std::move(query);
      }
      for (size_t i = 0; i < definition->Fields.size(); ++i) {
        database::TDBFieldDefinition *field = definition->Fields[i];
        if (!field)
          continue;
        database::TDBFieldDefinition *source = i < sources.size() ? sources[i] : nullptr;
        compiler::codegen::TInlineColumn column;
        column.Name = field->Name;
        column.SQLName = field->GetDBName();
        column.Expression = source == nullptr;
        column.Lookup = field->LookupKind != 0;
        if (source) {
          column.SourceColumn = source->GetDBName();
          column.Kind = database->GetFieldKind(source);
          const database::TDBIndexDefinition *key = source->Table ? source->Table->GetPrimaryKeyIndex() : nullptr;
          column.PrimaryKey = key && std::find(key->Fields.begin(), key->Fields.end(), source) != key->Fields.end();
          if (source->Options && !source->Options->DefaultValue.empty()) {
            column.HasDefault = true;
            column.Default = source->Options->DefaultValue;
          }
          if (!table && source->Table && !source->Table->Name.empty() &&
              std::find(Data->SourceTables.begin(), Data->SourceTables.end(), source->Table->Name) ==
                  Data->SourceTables.end())
            Data->SourceTables.push_back(source->Table->Name);
        }
        Data->Columns.push_back(std::move(column));
      }
      Data->HasSQLModel = true;
      // The project's own database keeps the system columns; an outside
      // source only when its connector says so.
      Data->KeepsSystemColumns = (project::GetItemCapabilities(*item) & project::SystemColumnsCapability) != 0;
      // A query's key for Update and Delete.
      if (!table) {
        project::TBRProjectItem *item = project.FindQuery(Name);
        Data->KeyFields = QueryKeyFields(item && item->Data ? item->Data->GetHeader() : nullptr, Data->Columns);
      }
    } catch (const std::exception &) {
      Data->Columns.clear();
      Data->SourceTables.clear();
      Data->KeyFields.clear();
      Data->HasSQLModel = false;
    }
  }

  void ReadApplication(project::TBRProject &project) {
    Data->Version = project.VersionText();
    const project::TVapp *vapp = project.GetVapp();
    if (!vapp)
      return;
    for (const auto &[event, handler] : {std::pair{"OnStart", &vapp->OnStart()},
                                         {"OnShutdown", &vapp->OnShutdown()},
                                         {"OnPrintHTML", &vapp->OnPrintHTML()},
                                         {"OnPrintHTMLHeader", &vapp->OnPrintHTMLHeader()},
                                         {"OnPrintHTMLBodyStart", &vapp->OnPrintHTMLBodyStart()},
                                         {"OnPrintHTMLBodyEnd", &vapp->OnPrintHTMLBodyEnd()},
                                         {"OnPrintLoadingMessage", &vapp->OnPrintLoadingMessage()},
                                         {"OnBeforeUploadFinalize", &vapp->OnBeforeUploadFinalize()}})
      if (!handler->empty())
        Data->ApplicationEvents.emplace_back(event, *handler);
  }

  // A form's or report's parameters and group levels, as the document
  // answers them (its open design, else its record).
  void ReadDocumentSettings(project::TBRProject &project) {
    project::TBRProjectItem *item = Kind == uint8_t(compiler::model::TUnitItemKind::Report) ? project.FindReport(Name)
                                                                                           : project.FindForm(Name);
    auto *document = dynamic_cast<designers::TBRWebDocument *>(item);
    if (!document || !document->Data)
      return;
    foundation::TWebParameterList parameters;
    document->GetParameters(parameters);
    Data->Parameters = DocumentParameters(parameters);
    std::array<std::unique_ptr<designers::TDocumentGroup>, 10> groups;
    for (size_t n = 0; n < groups.size(); ++n)
      groups[n] = std::make_unique<designers::TDocumentGroup>(int32_t(n));
    document->GetGroups(groups);
    Data->Groups = DocumentGroups(groups);
  }

  // A form's or report's data fields: the columns of the table or query
  // its lookup values name as its data source, under their database names.
  void ReadDocumentDataSource(project::TBRProject &project) {
    project::TBRProjectItem *item = Kind == uint8_t(compiler::model::TUnitItemKind::Report) ? project.FindReport(Name)
                                                                                           : project.FindForm(Name);
    foundation::TXMLIniFile *header = item && item->Data ? item->Data->GetHeader() : nullptr;
    const std::string source = header ? header->ReadString("FastLookup", "DataSource", "") : std::string();
    if (source.empty())
      return;
    compiler::codegen::TInlineItemData model;
    TReadItemSettings columns(&project, true);
    columns.Name = source;
    columns.Kind = uint8_t(project.FindTable(source) ? compiler::model::TUnitItemKind::Table
                                                     : compiler::model::TUnitItemKind::Query);
    columns.Data = &model;
    columns.ReadSQLModel(project);
    for (const compiler::codegen::TInlineColumn &column : model.Columns)
      if (!column.Expression)
        Data->DataFields.emplace_back(column.Name, column.SQLName);
  }

  // The script controls whose package ships a unit of the script's name
  // that the side's search path finds: their placed controls take their
  // run-time class from it. A package without one is left out, and its
  // controls stay the framework's plain custom control.
  void ReadPackagedControlUnits(const project::TBRProject &project) {
    for (const controls::TCustomControlInfo *info : controls::CustomControlsManager().GetControls()) {
      const std::string unit = info->UnitName();
      std::string fileName;
      if (info->ControlClass && !unit.empty() && compiler::build::sources::FindFile(project, unit, ServerSide, fileName))
        Data->PackagedControlUnits.emplace_back(info->ControlClass->Name(), unit);
    }
  }

  void DoExecute() override {
    project::TBRProject *project = SourceProject();
    if (project && Application) {
      ReadApplication(*project);
      return;
    }
    const bool design = Kind == uint8_t(compiler::model::TUnitItemKind::Form) ||
                        Kind == uint8_t(compiler::model::TUnitItemKind::Report) ||
                        Kind == uint8_t(compiler::model::TUnitItemKind::Widget);
    if (design) {
      // The server connects the events the code designer registered as its
      // own on the controls of designs.
      Data->RegisteredServerEvents = editor::RegisteredCodeDesignerEvents();
      if (project)
        ReadPackagedControlUnits(*project);
    }
    if (Kind == uint8_t(compiler::model::TUnitItemKind::Widget))
      return;
    if (project && (Kind == uint8_t(compiler::model::TUnitItemKind::Form) ||
                    Kind == uint8_t(compiler::model::TUnitItemKind::Report))) {
      ReadDocumentSettings(*project);
      ReadDocumentDataSource(*project);
      // The creation code is written with the classes registered now: a
      // widget the project registered since the last document is known.
      RefreshDesignClasses();
      return;
    }
    if (project && (Kind == uint8_t(compiler::model::TUnitItemKind::Table) ||
                    Kind == uint8_t(compiler::model::TUnitItemKind::Query))) {
      ReadSQLModel(*project);
      return;
    }
    project::TBRProjectItem *item =
        project && Kind == uint8_t(compiler::model::TUnitItemKind::WebMethod) ? project->FindWebMethod(Name) : nullptr;
    foundation::TXMLIniFile *header = item ? item->Data->GetHeader() : nullptr;
    if (!header)
      return;
    Data->Parameters = WebMethodParameters(*header);
  }
};

bool ReadProjectItemData(const compiler::model::TProgramme *programme, std::string_view unitName, uint8_t itemKind,
                         compiler::codegen::TInlineItemData &data);

class TProjectItemData final : public compiler::codegen::TInlineItemDataSource {
public:
  bool ReadItemData(const compiler::model::TProgramme *programme, std::string_view unitName, uint8_t itemKind,
                    compiler::codegen::TInlineItemData &data) override {
    return ReadProjectItemData(programme, unitName, itemKind, data);
  }
};

TProjectItemData GItemData;

// Boxes asked for by the compiler's threads go to the Output panel.
class TCompilerOffThreadMessages final : public gui::TOffThreadMessages {
public:
  void ShowOffThread(const std::string &text) override { compiler::build::WriteOffThreadMessage(text); }
};

TCompilerOffThreadMessages GOffThreadMessages;

// The query models read each table once, with its table units, from the
// compiler's cache.
class TCachedTableDefinitions final : public dbdesign::TTableDefinitionLookup {
public:
  bool LookUp(database::TDatabase &database, std::unique_ptr<database::TDBTableDefinition> &own,
              database::TDBTableDefinition *&shared) override {
    return compiler::build::LookUpCachedTableDefinition(database, own, shared);
  }
};

TCachedTableDefinitions GCachedTables;

bool ReadProjectItemData(const compiler::model::TProgramme *programme, std::string_view unitName, uint8_t itemKind,
                         compiler::codegen::TInlineItemData &data) {
  const compiler::model::TProgrammeProject *info = programme->GetProjectInfo();
  const bool application = info && (itemKind == uint8_t(compiler::model::TUnitItemKind::Module) ||
                                     itemKind == uint8_t(compiler::model::TUnitItemKind::Project)) &&
                           rtl::SameText(unitName, info->GetName() + "Vapp");
  const bool document = itemKind == uint8_t(compiler::model::TUnitItemKind::Form) ||
                        itemKind == uint8_t(compiler::model::TUnitItemKind::Report);
  if (itemKind == uint8_t(compiler::model::TUnitItemKind::WebMethod) ||
      itemKind == uint8_t(compiler::model::TUnitItemKind::Widget) ||
      itemKind == uint8_t(compiler::model::TUnitItemKind::Table) ||
      itemKind == uint8_t(compiler::model::TUnitItemKind::Query) || application || document) {
    TReadItemSettings action(const_cast<compiler::model::TProgramme *>(programme));
    action.Name = std::string(unitName);
    action.Kind = itemKind;
    action.Data = &data;
    action.Application = application;
    action.Run();
  }
  // Other code modules have no item data and no design.
  if (!application && (itemKind == uint8_t(compiler::model::TUnitItemKind::Module) ||
                       itemKind == uint8_t(compiler::model::TUnitItemKind::Project)))
    return true;
  // The design as the programme's project gives it.
  if (const compiler::model::TProgrammeProject *project = programme->GetProjectInfo()) {
    std::vector<std::string> lines;
    project->GetComponentData(unitName, programme->IsServerSide(), data.Design, lines);
  }
  // A document's bound controls: the controls of its design with a data
  // field.
  if (document)
    data.BoundControls = BoundControlsOfDesign(data.Design, unitName);
  return true;
}

} // namespace

namespace {

// Clear Compiler Cache: a foreground run of the clear-cache task alone.
void ClearCompilerCache(project::TBRProject &project) {
  compiler::build::TCompiler &compiler = compiler::build::GetCompiler();
  if (compiler.IsForegroundRunActive() ||
      (compiler.IsBackgroundWorkActive() && !compiler.StopBackgroundCompilation()))
    return;
  compiler.Compile(&project, nullptr, false, compiler::build::twClearCache);
}

// A project saved into another language: the open project loaded and
// bound in the foreground, its units printed from the bound map. Save-as
// saves the open documents first, so the bound code is the copied code.
class TOpenProjectConverter final : public project::TProjectConverter {
public:
  explicit TOpenProjectConverter(project::TBRProject &project) : FProject(project) {}

  bool Compile(const std::vector<project::TSaveAsItem> &) override {
    return compiler::build::GetCompiler().Compile(&FProject, nullptr, true, compiler::build::twLoadAndBind);
  }

  bool PrintUnit(const std::string &name, bool serverSide, int targetLanguage, std::string &text) override {
    compiler::build::TProjectProgrammes *programmes = compiler::build::GetProjectProgrammes(&FProject);
    if (!programmes || targetLanguage < 1 || targetLanguage > 3)
      return false;
    compiler::model::LockSemanticMaps();
    rtl::TScopeExit unlock([] { compiler::model::UnlockSemanticMaps(); });
    auto *programme = compiler::model::EntityAs<compiler::model::TProgramme>(
        serverSide ? programmes->Map().GetServerProgramme() : programmes->Map().GetBrowserProgramme());
    if (!programme)
      return false;
    compiler::model::TUnit *unit =
        rtl::SameText(name, FProject.GetName()) ? programme->GetProjectUnit() : programme->FindUnit(name);
    if (!unit)
      return false;
    try {
      compiler::codegen::PrintUnit(programme, unit, name, text,
                                   compiler::codegen::TPrinterLanguage(targetLanguage));
      return true;
    } catch (const std::exception &failure) {
      if (shell::TMainForm *form = shell::TMainForm::Instance())
        form->WriteOutput("Save As: " + name + ": " + failure.what());
      return false;
    }
  }

private:
  project::TBRProject &FProject;
};

} // namespace

namespace {

void InstallBuildServices(compiler::build::TCompilerServices &services) {
  foundation::RegisterService<compiler::build::TCompilerServices>(&services);
  // The parsers' reserved words: the installed list, else the source tree's.
#ifdef BRAVEL_SOURCE_DIR
  compiler::loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
#else
  compiler::loaders::UseToolReservedWords(foundation::InstallFolder());
#endif
  // An opened project gets its programmes, which read it through the
  // compiler's adapter; the code model asks the project for web-method
  // parameters and documentation imports.
  compiler::build::ProjectProgrammesStep().Install();
  // A renamed item's class and unit names follow it in the other items'
  // code, found in the bound map; the dependency manager reads uses lists
  // there.
  compiler::build::ItemReferencesStep().Install();
  // Documentation imports resolve their names by the binder's rules.
  compiler::binder::ImportBinderStep().Install();
  // Programme loads report to the calling thread's run; the code model asks
  // the loaders where a unit's loader stands.
  compiler::loaders::ParserLocationsStep().Install();
  // Tables, queries, forms, reports, widgets, web methods and the
  // application unit get their code while they load.
  foundation::RegisterService<compiler::codegen::TInlineItemDataSource>(&GItemData);
  DesignControlsStep().Install();
  compiler::codegen::InstallInlineCodeGenerators(ProgramInlineItemKinds, ProgramBrowserInlineItemKinds);
  foundation::RegisterService<compiler::loaders::TProgrammeLoadServices>(&GLoadServices);
  // Programme binding asks the calling thread's run, and refreshes the
  // Errors panel and the editors through main-thread actions.
  compiler::build::BinderRunServicesStep().Install();
  // The validator checks data sources, sub-documents and relationship
  // fields against the project on the main thread.
  compiler::build::ValidatorChecksStep().Install();
  compiler::build::SetBuildFolders({InstalledFrameworkRoot(), RuntimeLibraryFolder(), foundation::InstallFolder()});
  compiler::build::RegisterBuildTasks();
  compiler::build::RegisterWikiTask();
  // A build adds the pictures of the navigation buttons the project's
  // forms use.
  NavigationResourcesStep().Install();
  // And the style data and image bundles of its documents' control styles.
  StyleDataWriterStep().Install();
}

void UninstallBuildServices() {
  // Request threads may be waiting for the main thread: they are served
  // while they end.
  compiler::build::FreeCompiler();
  NavigationResourcesStep().Uninstall();
  StyleDataWriterStep().Uninstall();
  compiler::build::FreeAllDBCaches();
  for (uint16_t bit : {compiler::build::tbClearCache, compiler::build::tbValidateCache, compiler::build::tbLoadAndBind,
                       compiler::build::tbGenerateCode, compiler::build::tbPlatformBuild, compiler::build::tbPackage,
                       compiler::build::tbWiki})
    compiler::build::SetCompilationTask(bit, nullptr);
  compiler::build::ValidatorChecksStep().Uninstall();
  compiler::build::ItemReferencesStep().Uninstall();
  compiler::build::ProjectProgrammesStep().Uninstall();
  compiler::build::BinderRunServicesStep().Uninstall();
  foundation::UnregisterService<compiler::codegen::TInlineItemDataSource>(&GItemData);
  foundation::UnregisterService<compiler::loaders::TInlineGeneratorFactory>();
  compiler::loaders::ParserLocationsStep().Uninstall();
  compiler::binder::ImportBinderStep().Uninstall();
  foundation::UnregisterService<compiler::loaders::TProgrammeLoadServices>();
  foundation::UnregisterService<compiler::build::TCompilerServices>();
}

} // namespace

TStartupStep BuildServicesStep(compiler::build::TCompilerServices &services) {
  return {"BuildServices", [&services] { InstallBuildServices(services); }, UninstallBuildServices, {}};
}

namespace {

// The shell's commands on the compiler: Compile and Build load, bind,
// generate and run the outside compiler on the open project, in the
// foreground; Run and Preview build, then run the debug session; clearing
// the cache runs in the foreground whatever the background option, and
// Abort stops the background runs while one loads and binds; Save Project
// As into another language prints the open project's units; the databases
// the database layer opens share their table definitions with the compiler
// while they are open.
class TProgramCompilerCommands final : public shell::TCompilerCommands {
public:
  void Build(bool full) override {
    project::TProjectManager *manager = project::ProjectManager();
    if (!manager || !manager->Project)
      return;
    // Build writes the wiki pages too when the project asks for them.
    const uint16_t word = !full                                  ? compiler::build::twCompileAndRun
                          : manager->Project->GenerateWikiHelp ? compiler::build::twBuildWithWiki
                                                               : compiler::build::twBuild;
    if (compiler::build::GetCompiler().Compile(manager->Project, nullptr, false, word) && full)
      GenerateNodeImageAfterBuild(*manager->Project);
  }
  // The scripts of a build run under the debugger are never obfuscated.
  void Run(project::TBRProject &project) override { BuildAndDebug(project, &project); }
  void Preview(project::TBRProject &project, project::TBRProjectItem &item) override { BuildAndDebug(project, &item); }
  void ClearCache() override {
    project::TProjectManager *manager = project::ProjectManager();
    if (FControl && manager && manager->Project)
      ClearCompilerCache(*manager->Project);
  }
  void Stop() override {
    if (FControl)
      compiler::build::GetCompiler().StopBackgroundCompilation();
  }
  bool CanStop() override {
    if (!FControl)
      return false;
    const std::vector<uint16_t> running = compiler::build::GetCompiler().RunningTaskWords();
    return std::any_of(running.begin(), running.end(),
                       [](uint16_t word) { return (word & compiler::build::tbLoadAndBind) != 0; });
  }
  std::unique_ptr<project::TProjectConverter> MakeProjectConverter() override {
    project::TProjectManager *manager = project::ProjectManager();
    if (!manager || !manager->Project)
      return nullptr;
    return std::make_unique<TOpenProjectConverter>(*manager->Project);
  }
  void RegisterDatabaseCache(database::TDatabase &database) override { compiler::build::RegisterDBCache(&database); }
  void RemoveDatabaseCache(database::TDatabase &database) override { compiler::build::UnregisterDBCache(&database); }

  // Clear, Abort and its state reach the compiler (false from the start of
  // the shut-down on: the compiler is freed).
  bool FControl = true;

private:
  static void BuildAndDebug(project::TBRProject &project, foundation::TBRObject *shown) {
    if (!compiler::build::GetCompiler().Compile(&project, nullptr, false, compiler::build::twCompileAndRun, true))
      return;
    try {
      debug::Debugger().RunProject(shown);
    } catch (const std::exception &error) {
      foundation::gui::ShowError(error.what());
    }
  }
};

TProgramCompilerCommands GCompilerCommands;

void InstallCompilerServices() {
  BuildServicesStep(GServices).Install();
  foundation::RegisterService<gui::TOffThreadMessages>(&GOffThreadMessages);
  GCompilerCommands.FControl = true;
  foundation::RegisterService<shell::TCompilerCommands>(&GCompilerCommands);
  foundation::RegisterService<compiler::model::TCodeLocationNavigator>(&GNavigator);
  // A foreground build's query models read each table once, with its table
  // units.
  foundation::RegisterService<dbdesign::TTableDefinitionLookup>(&GCachedTables);
  // The code editor's completion and hints: the open project's code model,
  // fresh lists through the compiler's completion worker.
  CompilerIntellisenseStep().Install();
}

void UninstallCompilerServices() {
  GCompilerCommands.FControl = false;
  // The compiler's threads end before the services they call go.
  compiler::build::FreeCompiler();
  CompilerIntellisenseStep().Uninstall();
  foundation::UnregisterService<compiler::model::TCodeLocationNavigator>();
  foundation::UnregisterService<shell::TCompilerCommands>(&GCompilerCommands);
  foundation::UnregisterService<dbdesign::TTableDefinitionLookup>(&GCachedTables);
  foundation::UnregisterService<gui::TOffThreadMessages>(&GOffThreadMessages);
  BuildServicesStep(GServices).Uninstall();
}

} // namespace

TStartupStep CompilerServicesStep() { return {"CompilerServices", InstallCompilerServices, {}, UninstallCompilerServices}; }

} // namespace bravel::app
