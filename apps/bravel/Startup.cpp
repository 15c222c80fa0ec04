// The environment's start-up and shut-down sequence.
#include "apps/bravel/Startup.h"

#include "apps/bravel/StartupSteps.h"

#include "apps/bravel/CodeViews.h"
#include "apps/bravel/Intellisense.h"
#include "apps/bravel/ItemWizardServices.h"
#include "apps/bravel/ItemCodeRenaming.h"
#include "apps/bravel/CompilerServices.h"
#include "apps/bravel/DebuggerWiring.h"
#include "apps/bravel/DeploymentWiring.h"
#include "apps/bravel/FlowLayoutService.h"
#include "apps/bravel/ThemeBuilderWiring.h"
#include "debug/gui/DebugPanels.h"
#include "apps/bravel/EnvironmentServices.h"
#include "apps/bravel/NavigationResources.h"
#include "apps/bravel/PackageStyles.h"
#include "apps/bravel/ProjectWidgets.h"
#include "apps/bravel/ScriptControls.h"
#include "apps/bravel/AutomationLibrary.h"
#include "apps/bravel/ResourceResolver.h"
#include "debug/IdeCallbacks.h"
#include "debug/SysVappBinding.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/ExternalComments.h"
#include "compiler/model/SemanticMap.h"
#include "controls/Startup.h"
#include "controls/SubForm.h"
#include "database/DBFireBird_IBO.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "database/drivers/CSVDataSource.h"
#include "database/drivers/ODBCImplementation.h"
#include "database/drivers/OLEDBImplementation.h"
#include "database/drivers/RemoteDBImplementation.h"
#include "database/drivers/XMLDataSource.h"
#include "dbdesign/SQLReaderServices.h"
#include "dbdesign/TableDesignFrame.h"
#include "dbdesign/gui/BackupDialogs.h"
#include "dbdesign/gui/ExternalTableWizard.h"
#include "dbdesign/gui/WebServiceImportWizard.h"
#include "dbdesign/gui/ServiceConnectorWizard.h"
#include "dbdesign/gui/PageDesignerFrame.h"
#include "dbdesign/gui/QueryDesignerView.h"
#include "dbdesign/gui/QuerySQLView.h"
#include "dbdesign/gui/TableQueryView.h"
#include "dbdesign/gui/RelationshipForm.h"
#include "dbdesign/gui/WebMethodDesignerView.h"
#include "dbdesign/gui/TableDesignView.h"
#include "designers/DesignedForm.h"
#include "designers/SmartTagManager.h"
#include "designers/WebDocument.h"
#include "designers/WebPage.h"
#include "designers/WebDocumentItem.h"
#include "foundation/WebParameterList.h"
#include "designers/WebMethod.h"
#include "designers/gui/BackgroundPainter.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/DesignerHooks.h"
#include "designers/gui/ThumbnailPainter.h"
#include "editor/gui/Memo.h"
#include "editor/gui/SearchDialogs.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/LocaleInfo.h"
#include "foundation/SoapHttpClient.h"
#include "foundation/XMLIniFile.h"
#include "foundation/XMLVariantSchema.h"
#include "foundation/gui/BackgroundPainter.h"
#include "foundation/gui/ColorSchemeResources.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/ConfigValues.h"
#include "foundation/gui/Cursors.h"
#include "foundation/gui/GuiUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "platform/component/ClassRegistry.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windowing/Application.h"
#include "project/ItemIterator.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/Vapp.h"
#include "project/Wizard.h"
#include "project/gui/GuiProjectServices.h"
#include "project/gui/ItemSnapshots.h"
#include "project/gui/ItemCommands.h"
#include "project/gui/WizardForm.h"
#include "shell/ItemActions.h"
#include "shell/dialogs/PageURLDialogs.h"
#include "shell/dialogs/ProjectLanguageWizard.h"
#include "shell/inspector/ObjectInspector.h"
#include "shell/ControlStatesPanel.h"
#include "shell/DatabaseServices.h"
#include "shell/DebugCommands.h"
#include "shell/DocumentTabs.h"
#include "shell/EnvironmentOptions.h"
#include "shell/options/OptionsCommand.h"
#include "shell/GlobalSearch.h"
#include "shell/ItemEditorForm.h"
#include "shell/Messages.h"
#include "shell/ModuleEditor.h"
#include "shell/CrashReport.h"
#include "shell/ExceptionDialog.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonForms.h"
#include "shell/RibbonHelpers.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "shell/ShellHost.h"
#include "shell/Splash.h"
#include "shell/StatusbarManager.h"
#include "shell/ThemedScrollBar.h"
#include "shell/ThumbnailsMgr.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"
#include "themes/gui/ControlStyleDialog.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <utility>

namespace bravel::app {

namespace foundation = bravel::foundation;
namespace gui = bravel::foundation::gui;

namespace {

// The GUI base's settings reader: the configuration file, read-only and
// quietly, opened for each value (the few values are read once at start-up).
std::string ReadConfigurationValue(const std::string &section, const std::string &key, const std::string &def) {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  return ini->ReadString(section, key, def);
}

// The main window's hooks: the project item of the current document tab and
// the active designer's refresh.
foundation::TBRObject *ActiveDocumentOfMainForm() {
  shell::TMainForm *form = shell::TMainForm::Instance();
  if (!form || !form->DocumentTabs())
    return nullptr;
  auto *editor = dynamic_cast<shell::TItemEditorForm *>(form->DocumentTabs()->Panel()->CurrentForm());
  return editor ? &editor->Item() : nullptr;
}

void RefreshActiveDesignerOfMainForm() {
  if (shell::TMainForm *form = shell::TMainForm::Instance())
    if (QWidget *page = form->DocumentTabs() ? form->DocumentTabs()->Panel()->CurrentForm() : nullptr)
      page->update();
}

class TConfigurationFileReader final : public gui::TConfigReader {
public:
  std::string ReadString(const std::string &section, const std::string &key, const std::string &def) override {
    return ReadConfigurationValue(section, key, def);
  }
};

TConfigurationFileReader GConfigReader;

// A broadcast scheme change reaches the robots.
class TRobotColorSchemeEvents final : public gui::TColorSchemeEvents {
public:
  void SchemeChanged() override {
    shell::TRobotEvent::Send(std::make_unique<shell::TRobotEvent>(shell::rk::ColorScheme, nullptr));
  }
};

TRobotColorSchemeEvents GColorSchemeEvents;

// The theme manager's announcements reach the robots as forced robot
// events, dispatched also while broadcasting is off.
void SendThemeEvent(const themes::TThemeEvent &event) {
  project::TBRProject *project = project::ProjectManager() ? project::ProjectManager()->Project : nullptr;
  std::unique_ptr<shell::TRobotEvent> robotEvent;
  switch (event.Kind) {
  case themes::TThemeEvent::StyleChanged:
    robotEvent = std::make_unique<shell::TStyleChangeEvent>(event.Kind, project, event.Name);
    break;
  case themes::TThemeEvent::StyleRenamed:
    robotEvent = std::make_unique<shell::TStyleRenameEvent>(event.Kind, project, event.Name, event.NewName);
    break;
  case themes::TThemeEvent::ThemeApplied:
    robotEvent = std::make_unique<shell::TRobotEvent>(event.Kind, project);
    break;
  default:
    robotEvent = std::make_unique<shell::TThemeChangeEvent>(event.Kind, project, event.Value);
    break;
  }
  shell::TRobotEvent::Send(std::move(robotEvent), true);
}

// What the style operations ask of the environment: its question box and
// its please-wait window. The message box has no "to all" buttons, so the
// deletion question offers Yes, No and Cancel for every style.
class TEnvironmentThemeStyles final : public themes::TThemeStyleServices {
public:
  int AskDeleteStyle(const std::string &text, bool) override {
    return gui::ShowMessageDialog(text, gui::mtWarning, gui::mbYes | gui::mbNo | gui::mbCancel);
  }
  bool ShowWaitMessage(const std::string &text) override { return gui::ShowWaitMessage(text, true, false); }
  // "Create Control Style"; the project model keeps no package identifier
  // yet, so no prefix is asked for.
  bool EditStyle(themes::TThemedControl &control, std::string &name, bool &system) override {
    return themes::gui::ShowControlStyleDialog(gui::MainForm(), control, name, system, "");
  }
  void HideWaitMessage(bool shown) override {
    if (shown)
      gui::HideWaitMessage(true, true);
  }
};

TEnvironmentThemeStyles GThemeStyles;

class TRobotThemeEnvironment final : public themes::TThemeEnvironment {
public:
  void Announce(const themes::TThemeEvent &event) override { SendThemeEvent(event); }
};

TRobotThemeEnvironment GThemeEnvironment;

// The item editor windows' views: the database designers' views of their
// items, else the designers' frames.
QWidget *MakeFrameView(project::TItemEditorFrame &frame, QWidget *parent) {
  if (QWidget *view = dbdesign::gui::CreateTableDesignerView(frame, parent))
    return view;
  // Web methods: their parameter grid, which keeps the source's parameter
  // fields in step.
  if (QWidget *view = dbdesign::gui::CreateWebMethodDesignerView(frame, parent))
    return view;
  // Queries: the diagram of their sources over the field grid.
  if (QWidget *view = dbdesign::gui::CreateQueryDesignerView(frame, parent))
    return view;
  // Their statement as text: the designer's, read-only, or the SQL query's
  // own.
  if (QWidget *view = dbdesign::gui::CreateQuerySQLView(frame, parent))
    return view;
  // The rows of tables and queries.
  if (QWidget *view = dbdesign::gui::CreateTableQueryView(frame, parent))
    return view;
  return designers::gui::CreateDesignerView(frame, parent);
}

// The design surface a designed item's snapshot is taken of.
class TDesignedFormSnapshots final : public project::gui::TSnapshotViewLookup {
public:
  project::gui::TSnapshotView SnapshotView(project::TItemEditorFrame &frame) override {
    project::gui::TSnapshotView view;
    if (auto *designer = dynamic_cast<designers::gui::TDesignedFormDesignerFrame *>(&frame)) {
      view.Widget = &designer->Surface();
      view.DesignSize = QSize(designers::gui::MicronsToPixels(designer->ContentWidth()),
                              designers::gui::MicronsToPixels(designer->ContentHeight()));
    }
    return view;
  }
  bool SetColorPlaceholders(bool placeholders) override {
    return std::exchange(themes::ThemeColorPlaceholders, placeholders);
  }
};

TDesignedFormSnapshots GDesignedFormSnapshots;

} // namespace

// The open project's form or report of that name.
static project::TBRProjectItem *FindDocumentItem(const std::string &name) {
  project::TBRProject *project = project::ProjectManager() ? project::ProjectManager()->Project : nullptr;
  project::TBRProjectItem *item = project && !name.empty() ? project->FindItem(name) : nullptr;
  return item && (item->Kind == project::ikForm || item->Kind == project::ikReport) ? item : nullptr;
}

// A stored fact of a document's record ("FastLookup" of its header).
static std::string DocumentFact(project::TBRProjectItem &item, const char *key) {
  foundation::TXMLIniFile *header = item.Data ? item.Data->GetHeader() : nullptr;
  return header ? header->ReadString("FastLookup", key, "") : std::string();
}

// A document's child forms or sub-form records: from its open surface while
// its editor lives, else its stored facts.
static std::string DocumentSubForms(project::TBRProjectItem &item, bool records) {
  if (auto *document = dynamic_cast<designers::TBRWebDocument *>(&item))
    return records ? document->GetSubForms() : document->GetChildForms();
  return DocumentFact(item, records ? "SubForms" : "ChildForms");
}

controls::TSubFormServices ProjectSubFormServices() {
  controls::TSubFormServices services;
  services.SubFormRecords = [](const std::string &form, std::vector<std::string> &records) {
    project::TBRProjectItem *item = FindDocumentItem(form);
    if (!item)
      return false;
    std::istringstream lines(DocumentSubForms(*item, true));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line != "\r")
        records.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return true;
  };
  services.FormContentSize = [](const std::string &form, int32_t &width, int32_t &height) {
    project::TBRProjectItem *item = FindDocumentItem(form);
    if (!item)
      return false;
    if (auto *designed = dynamic_cast<designers::TBRDesignedForm *>(item)) {
      designed->GetContentSize(width, height);
    } else {
      width = rtl::StrToIntDef(DocumentFact(*item, "ContentWidth"), 0);
      height = rtl::StrToIntDef(DocumentFact(*item, "ContentHeight"), 0);
    }
    return true;
  };
  services.FormParameters = [](const std::string &form, std::vector<std::string> &names) {
    auto *document = dynamic_cast<designers::TBRWebDocument *>(FindDocumentItem(form));
    if (!document)
      return false;
    foundation::TWebParameterList parameters;
    document->GetParameters(parameters);
    for (int i = 0; i < parameters.Count(); ++i)
      if (parameters[i]->ParamKind() == foundation::wpkMethod || parameters[i]->ParamKind() == foundation::wpkQuery)
        names.push_back(parameters[i]->Name());
    return true;
  };
  services.FormUsesSubForm = [](const std::string &form, const std::string &document) {
    std::vector<std::string> pending{form}, visited;
    while (!pending.empty()) {
      const std::string name = pending.back();
      pending.pop_back();
      project::TBRProjectItem *item = FindDocumentItem(name);
      if (!item || std::find_if(visited.begin(), visited.end(), [&](const std::string &v) {
                     return rtl::SameText(v, name);
                   }) != visited.end())
        continue;
      visited.push_back(name);
      rtl::TStringList children;
      children.SetCommaText(DocumentSubForms(*item, false));
      for (int i = 0; i < children.Count(); ++i) {
        const std::string child = rtl::Trim(children[i]);
        if (rtl::SameText(child, document))
          return true;
        pending.push_back(child);
      }
    }
    return false;
  };
  return services;
}

TEngineFolders EngineFolders() {
  const std::string base = foundation::UserDataFolder() + "Firebird/";
  return {base + "root", base + "lock", base + "tmp"};
}

std::string UdfLibraryFile() {
  std::error_code error;
  const std::string besideProgram = foundation::InstallFolder() + "/" + firebird::UdfLibraryFileName;
  if (std::filesystem::is_regular_file(besideProgram, error))
    return besideProgram;
#ifdef BRAVEL_BRNUDF_LIBRARY
  if (std::filesystem::is_regular_file(BRAVEL_BRNUDF_LIBRARY, error))
    return BRAVEL_BRNUDF_LIBRARY;
#endif
  return "";
}

namespace {

// Without the local host (a build from the command line) the plug-in is
// loaded from its installed place.
void LoadSysVappPlugIn() {
  if (!debug::TSysVappModule::Acquire())
    debug::TSysVappModule::SetLibraryPath(foundation::SystemFolder() + "/PluginVapps/SysVapp/SysVapp.so");
}

// The plug-in's rendering keeps its theme and browser settings for the
// process: two builds render one after the other.
std::mutex RenderingLock;

// The start page of a browser-only application takes its body from the
// run-time library's page writer (the "SysVapp" plug-in), and its forms
// their HTML from the library's form generator, in the program and in its
// command-line build.
class TPlugInPageRenderers final : public compiler::build::TPageRenderers {
public:
  bool RenderStartPage(const compiler::build::TStartPageRendering &rendering, std::string &body) override {
    std::lock_guard<std::mutex> hold(RenderingLock);
    LoadSysVappPlugIn();
    body = debug::GenerateRootPageHtml("GK", 0, rendering.Background.data(), rendering.ThemeName,
                                       rendering.ThemeText, rendering.BackgroundImage,
                                       static_cast<uint8_t>(rendering.PageAlignment));
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
      body.pop_back();
    return !body.empty();
  }
  bool RenderForm(const compiler::build::TFormRendering &rendering, std::string &html) override {
    std::lock_guard<std::mutex> hold(RenderingLock);
    LoadSysVappPlugIn();
    html = debug::GenerateFormHtml(rendering.Browser, rendering.Version, rendering.Description, rendering.Bundle,
                                   rendering.ThemeName, rendering.ThemeText);
    return !html.empty();
  }
};

TPlugInPageRenderers GPageRenderers;

} // namespace

TStartupStep StartPageRendererStep() {
  return {"StartPageRenderer", [] { foundation::RegisterService<compiler::build::TPageRenderers>(&GPageRenderers); },
          [] { foundation::UnregisterService<compiler::build::TPageRenderers>(&GPageRenderers); }, {}};
}

void RegisterNamedClasses() {
  component::RegisterComponentClasses();
  foundation::RegisterXMLObjects();
  foundation::RegisterLocaleClasses();
  project::RegisterProjectClasses();
  themes::RegisterThemeClasses();
  // The transform kinds effects are drawn with, in their registry order.
  themes::effects::RegisterStandardTransforms();
  themes::effects::RegisterImageEffectClasses();
}

void StartDatabaseLayer() {
  foundation::hooks::FileItemKind = project::ItemKindOfFile;
  // The embedded engine reads its environment at the first client call, so
  // this comes before any database is opened.
  const TEngineFolders engine = EngineFolders();
  firebird::PrepareRootFolder(engine.Root, UdfLibraryFile());
  firebird::UseEngineFolders(engine.Root, engine.Lock, engine.Temp);
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
  database::RegisterCSVDataSourceDriver();
  database::RegisterXMLDataSourceDriver();
  // Outside data sources through the ODBC driver manager, with the dialects
  // of the DBMS names their drivers report.
  database::RegisterODBCDrivers();
  // Stored OLE DB addresses load; connecting them gives the platform's
  // message.
  database::RegisterOLEDBDriver();
  // Service-connector types that installed packages serve through driver
  // libraries in their "Dll" folders.
  database::RegisterRemoteDBDriver();
  // Old stored component descriptions are turned into the XML form on reading.
  database::ComponentDescriptionConverterStep().Install();
  // The query model reads SQL through the reader, and the project's stored
  // queries through the open project; the function library lives as long.
  dbdesign::SQLReaderStep().Install();
}

void StopDatabaseLayer() {
  dbdesign::SQLReaderStep().Uninstall();
  database::ComponentDescriptionConverterStep().Uninstall();
}

void StartDesignLayer() {
  // Free flows are laid out by the browser host's hidden page.
  controls::Initialize({BrowserFlowLayoutService()});
  designers::RegisterWebDocumentClass();
  designers::RegisterWebPageClass();
  designers::RegisterWebMethodClasses();
  controls::SetSubFormServices(ProjectSubFormServices());
}

void StopDesignLayer() {
  controls::SetSubFormServices({});
  controls::Finalize();
}

std::unique_ptr<project::TBRProjectItem> MakeProjectItem(project::TBRProject *project, const std::string &name,
                                                         uint8_t kind) {
  if (auto item = designers::MakeDesignedItem(project, name, kind)) {
    ProjectItemMade(*item);
    return item;
  }
  if (auto item = dbdesign::MakeDatabaseItem(project, name, kind))
    return item;
  return shell::MakeEnvironmentItem(project, name, kind);
}

namespace {

// The environment's "Display Background" option for the designers' bands.
class TEnvironmentBackgroundOption final : public designers::gui::TBackgroundOption {
public:
  bool DrawBackground() override { return shell::EnvironmentOptions().DrawBackground; }
};

TEnvironmentBackgroundOption GBackgroundOption;

// The design views' bars and corner drawn in the colour scheme.
class TThemedDesignScrollBars final : public designers::gui::TDesignScrollBars {
public:
  QScrollBar *MakeBar(Qt::Orientation kind, QWidget *owner) override { return new shell::TThemedScrollBar(kind, owner); }
  QWidget *MakeCorner(QWidget *owner) override { return new shell::TScrollbarCornerPanel(owner); }
};

TThemedDesignScrollBars GDesignScrollBars;

// A step that only sets a hook and puts the hook's empty value back.
template <class TSetter, class TValue>
TStartupStep HookStep(std::string name, TSetter set, TValue value) {
  return {std::move(name), [set, value] { set(value); }, [set] { set({}); }, {}};
}

} // namespace

// What the shell's windows ask of the program (shell/ShellHost.h).
class TStartup::TStartupShellHost final : public shell::TShellHost {
public:
  explicit TStartupShellHost(TStartup &startup) : FStartup(startup) {}
  void OpenProject(const std::string &fileName) override { FStartup.ProjectManager().OpenProject(fileName); }
  void OpenStartup() override { FStartup.FinishStartup(); }
  void Settings(foundation::TXMLIniFile &file, bool write) override { IntellisenseSettings(file, write); }
  bool LiveSpelling() override { return app::LiveSpelling(); }
  void SetLiveSpelling(bool on) override { app::SetLiveSpelling(on); }
  QWidget *MakeFrameView(project::TItemEditorFrame &frame, QWidget *parent) override {
    return app::MakeFrameView(frame, parent);
  }
  bool RunProjectLanguageWizard() override { return shell::dialogs::ShowExportProjectLangWizard(); }

private:
  TStartup &FStartup;
};

std::vector<TStartupStep> TStartup::Steps(int &argc, char **argv) {
  return {
      // The dialects' syntax descriptions and the framework documentation
      // are made on first use by whichever thread asks first; they go last.
      {"SyntaxDescriptions", {},
       [] {
         compiler::frontend::FreeSyntaxDescriptions();
         compiler::frontend::FreeExternalDocs();
       },
       {}},
      NamedClassesStep(),
      // Hooks of the foundation filled by this program.
      foundation::ServiceStep<gui::TConfigReader>("ConfigReader", GConfigReader),
      // Every SOAP call of the environment goes out through the run-time
      // library, the local host's "SysVapp" plug-in.
      HookStep("SoapTransport", foundation::SetSoapHttpRequestHook, debug::SendSoapRequest),
      StartPageRendererStep(),
      DatabaseLayerStep(),
      // Nothing else frees the code model's released entities.
      SemanticMapCollectorStep(),
      // The GUI: schemes before any window (the wait window paints with them).
      {"Application",
       [this, &argc, argv] {
         FApplication = std::make_unique<windowing::TApplication>(argc, argv);
         // What the main thread read of the code model outside a transaction
         // is held until its event loop waits again; a nested loop (a modal
         // dialog) may run inside a handler that still holds it.
         FApplication->AddIdleHandler([] {
           if (QThread::currentThread()->loopLevel() <= 1)
             compiler::model::EndPrimaryReads();
           // The engines of a debug session are called at most every 100 ms.
           if (debug::IsDebugging())
             debug::Debugger().IdleTick();
           // The compiler, once made, waits as long as the options say
           // before a background compilation.
           static compiler::build::TCompiler *delayed = nullptr;
           if (compiler::build::TCompiler *compiler = compiler::build::CompilerIfMade();
               compiler && compiler != delayed) {
             compiler->SetDelay(uint32_t(shell::EnvironmentOptions().BackgndCompilationMinDelay));
             delayed = compiler;
           }
           return false;
         });
         shell::SetStarting(true);
       },
       [this] { FApplication.reset(); }, {}},
      // A crash from here on leaves a report that the next start offers.
      shell::CrashReportsStep(),
      {"ColorSchemes",
       [] {
         gui::RegisterColorSchemeResources();
         gui::InitColorSchemes(foundation::ColorSchemesFolder());
         gui::InitPaintingDefaults();
       },
       {}, {}},
      // The splash paints with the schemes' fonts; it closes at the first
      // idle turn or the deferred start-up step.
      {"Splash", shell::CreateSplashScreen, shell::CloseSplashScreen, {}},
      {"StatusbarManager", shell::CreateStatusbarManager, shell::FreeStatusbarManager, {}},
      {"CursorsAndErrorDialog",
       [] {
         gui::RegisterEnvironmentCursors();
         gui::DisableWindowsGhosting();
       },
       {}, {}},
      gui::ErrorDialogStep(),
      // Every edit and editable combo box without a menu of its own gets
      // the default one on a right click.
      shell::DefaultPopupMenuStep(),
      {"WaitWindow",
       [this] {
         gui::StartWaitWindowWithStartingText();
         FWaitTextShown = true;
       },
       [this] {
         if (FWaitTextShown)
           gui::HideWaitWindow(true, true);
         FWaitTextShown = false;
         gui::StopWaitWindow();
       },
       {}},
      {"MainWindowHooks",
       [] {
         foundation::hooks::ActiveDocument = ActiveDocumentOfMainForm;
         foundation::hooks::RefreshActiveDesigner = RefreshActiveDesignerOfMainForm;
       },
       [] {
         foundation::hooks::ActiveDocument = nullptr;
         foundation::hooks::RefreshActiveDesigner = nullptr;
       },
       {}},
      foundation::ServiceStep<gui::TColorSchemeEvents>("ColorSchemeEvents", GColorSchemeEvents),
      // Every robot event reaches the robots in this order.
      {"Robots", shell::CreateRobots, shell::FreeRobotEventManager, {}},
      // The shell's ribbon tab forms, merged after the common form in this
      // order when the main window builds its ribbon.
      // Not the system's documented order (web-method and form designers,
      // query designer, code editor, data view, external data, table
      // designer, design, project designer, relationships, no project, page
      // designer): the shell's own forms come first, then the two
      // designers' forms the designers' libraries make, and the code
      // editor's with the code views (CodeViewsStep); the data view and
      // table designer have no forms yet. The merged ribbon takes the forms
      // in the order they register here (TRibbonManager::BuildRibbon).
      {"Ribbon",
       [] {
         shell::RegisterShellRibbonForms(shell::RibbonManager());
         shell::RibbonManager().RegisterRibbonFactory(shell::MakeFormDesignerRibbonForm);
         shell::RibbonManager().RegisterRibbonFactory(shell::MakeWebMethodDesignerRibbonForm);
       },
       [] {
         shell::FreeRibbonManager();
         // Stores the changed shortcuts.
         shell::FreeRibbonActions();
       },
       {}},
      // Theme changes reach the robots; the manager itself is made, and the
      // installed themes read, on first use.
      {"Themes",
       [] {
         foundation::RegisterService<themes::TThemeEnvironment>(&GThemeEnvironment);
         foundation::RegisterService<themes::TThemeStyleServices>(&GThemeStyles);
       },
       [] {
         themes::FreeThemeManager();
         foundation::UnregisterService<themes::TThemeStyleServices>(&GThemeStyles);
         foundation::UnregisterService<themes::TThemeEnvironment>(&GThemeEnvironment);
       },
       {}},
      // The design-time control classes, their reader hooks and the layout
      // manager, before any design is read.
      DesignLayerStep(),
      // The project side: its services show the environment's boxes and the
      // login dialog, tell the main window of opened and closed projects,
      // and reach the robots, the document tabs and the command modules;
      // the upgrader asks the compiler to bind an updated project; new
      // items start with their kind's source text; the project theme finds
      // the installed themes. The manager opens the start-up project or
      // desktop in the main window's deferred start-up step, and dropped or
      // recent project files.
      EnvironmentServicesStep(),
      // A renamed item's unit and class follow its name in its sources.
      ItemCodeRenamingStep(),
      // The debugger controller with the environment's boxes and Output
      // panel; it follows the project that opens (its breakpoints are read
      // then).
      {"Debugger",
       [this] {
         FDebugServices = std::make_unique<TEnvironmentDebugServices>();
         DebuggerStep(*FDebugServices).Install();
       },
       [this] {
         DebuggerStep(*FDebugServices).Uninstall();
         FDebugServices.reset();
       },
       {}},
      // Stops and shown lines of the project's source open its code views.
      shell::CodeSourceViewsStep(),
      // The local application host serves browser-only projects, the SOAP
      // proxy and the console from here on (the debugger's removal stops
      // it).
      {"LocalHost", [&argc, argv] { StartLocalHost(std::vector<std::string>(argv + 1, argv + argc)); }, {}, {}},
      // The database layer's Output lines, errors, questions and wait
      // window.
      shell::DatabaseServicesStep(),
      // The compiler's Output lines, dock panels and wait window, and
      // message boxes asked for by its threads. Its threads end and are
      // joined before the project goes.
      CompilerServicesStep(),
      // The code editors' find and replace dialogs say when nothing is
      // found; a search over the global scope is the project-wide search.
      {"SearchDialogs",
       [] {
         editor::EditorSearchSettings().ShowNotFound = true;
         editor::gui::TBRMemo::SetGlobalSearchHandler(shell::FindInProject);
       },
       [] { editor::gui::TBRMemo::SetGlobalSearchHandler(nullptr); }, {}},
      // Wizards run in the environment's wizard window.
      project::gui::WizardFormsStep(),
      // Packages carry and install the styles of the current theme.
      PackageStylesStep(),
      // A package's report engine, with its fonts for this process only.
      ReportEngineNoticesStep(),
      // Deploy runs the deployment wizard on the open project; its pipeline
      // hands its completions to the main thread and builds the project
      // with the environment's own compiler. A pipeline thread that a
      // closed wizard cut loose ends before the compiler's.
      DeploymentStep(),
      // The system theme builder reads its template forms from the open
      // project.
      ThemeBuilderStep(),
      // The new-item wizards fill their items through the designers.
      ItemWizardServicesStep(),
      // Items of the kinds that have their own class (code modules with
      // their code editors, designed items with their designers) are made as
      // such while a project loads; the item editor windows show the
      // designer frames.
      designers::gui::DesignersStep(),
      // One application event filter keeps the clipboard and undo keys for
      // edit boxes; the "Designer." verbs act on the designer in front.
      designers::gui::DesignerHooksStep(),
      // Bands show the application's background as the environment's
      // "Display Background" option says.
      {"BackgroundOption", [] { foundation::RegisterService<designers::gui::TBackgroundOption>(&GBackgroundOption); },
       [] { foundation::UnregisterService<designers::gui::TBackgroundOption>(&GBackgroundOption); }, {}},
      // The design views scroll with the colour scheme's bars.
      foundation::ServiceStep<designers::gui::TDesignScrollBars>("DesignScrollBars", GDesignScrollBars),
      // Tables open in the table designer; pages show their form with the
      // page's choices for its sections.
      dbdesign::gui::TableDesignerStep(),
      dbdesign::gui::PageDesignerStep(),
      // The "Relationships" document and its "Model" commands: foreign keys
      // drawn between the application database's tables.
      dbdesign::gui::RelationshipDesignerStep(),
      // The SQL view's syntax error box and the new SQL query it offers; the
      // data view's questions and parameter values.
      dbdesign::gui::QueryViewsStep(),
      // Backup and Restore Database on the application database, through
      // the engine's service manager.
      dbdesign::gui::BackupRestoreStep(),
      // The Data tab's Import and Export wizards of outside tables.
      dbdesign::gui::ExternalTableWizardsStep(),
      // Web Services: the import wizard of a WSDL document.
      dbdesign::gui::WebServiceImportWizardStep(),
      // The Data Connectors commands: the service connector wizard.
      dbdesign::gui::ServiceConnectorWizardStep(),
      // Designed items show their code beside their design; a double click
      // on a control writes its handler.
      CodeViewsStep(),
      // Web actions declared by the compiled units: the code views' action
      // smart tags and the designs' web actions take their definitions from
      // here; the parameter editors offer the open project's items.
      designers::SmartTagManagerStep(),
      // The Properties and Events panels edit the active design's selection.
      shell::inspector::ObjectInspectorStep(),
      // The "Style" panel shows the selected control in each of its states.
      shell::ControlStatesPanelStep(),
      // The debugger's panels: breakpoints, call stack, Log and the monitors
      // of the application's HTTP, SOAP, JSON and SQL traffic, which follow
      // the controller's monitors (the message window's records).
      debug::gui::DebugPanelsStep(),
      debug::gui::DebugSourceViewsStep(),
      InspectorServicesStep(),
      // New Page offers the project's page templates; Manage URLs and a
      // page's Edit URL, URL Parameters and Page SEO.
      shell::dialogs::PageDialogsStep(),
      // The options commands and F1; the designers, the debugger and the
      // database layer take the stored options.
      shell::options::OptionsStep(),
      // Saved designed items keep pictures of their design surface, which
      // the project view's thumbnails show.
      {"Thumbnails",
       [] {
         shell::ThumbnailsManager().SetSource(designers::gui::ProjectViewThumbnail);
         foundation::RegisterService<project::gui::TSnapshotViewLookup>(&GDesignedFormSnapshots);
       },
       [] {
         foundation::UnregisterService<project::gui::TSnapshotViewLookup>(&GDesignedFormSnapshots);
         shell::ThumbnailsManager().SetSource(nullptr);
       },
       {}},
      // A widget registers its class with the custom controls manager as its
      // item is made.
      ProjectWidgetsStep(),
      // Controls written as scripts: the user's custom-controls folder now,
      // the project's packages as it opens.
      ScriptControlsStep(),
      // Completion, hints and live spelling in the code views.
      IntellisenseStep(),
      ItemFactoryStep(),
      {"ProjectManager",
       [this] {
         FProjectManager = std::make_unique<project::TProjectManager>();
         foundation::RegisterService<project::TProjectManager>(FProjectManager.get());
       },
       [this] {
         // The close handler has asked and saved; what is still open goes.
         project::ProjectServices().ProcessMessages();
         delete FProjectManager->Project;
         FProjectManager->Project = nullptr;
         foundation::UnregisterService<project::TProjectManager>();
         FProjectManager.reset();
       },
       {}},
      // Resource names (designers' pictures, theme styles) stand for the
      // open project's files.
      ResourceResolverStep(),
      {"Arguments", [this, &argc, argv] { ReadArguments(argc, argv); }, {}, {}},
      // The main window opens projects through the project manager and the
      // command line's files through FinishStartup; it keeps the completion
      // history in its settings; the "General" options page switches the
      // code views' live spelling; the item editor windows show the
      // database and designer frames; Convert Language converts the open
      // project in place.
      {"ShellHost",
       [this] {
         FShellHost = std::make_unique<TStartupShellHost>(*this);
         foundation::RegisterService<shell::TShellHost>(FShellHost.get());
       },
       [this] {
         foundation::UnregisterService<shell::TShellHost>(FShellHost.get());
         FShellHost.reset();
       },
       {}},
      // Folders left behind by instances that no longer run.
      {"StaleProcessFolders", foundation::DeleteStaleProcessFolders, {}, {}},
  };
}

void TStartup::ReadArguments(int argc, char **argv) {
  // A file named relative to the working folder is passed on by its full
  // name: the project manager opens only absolute names.
  for (int i = 1; i < argc; ++i) {
    // A library to load once the start-up is done (AutomationLibrary.h).
    if (std::strcmp(argv[i], "--automation-library") == 0 && i + 1 < argc) {
      FAutomationLibrary = argv[++i];
      continue;
    }
    std::error_code error;
    const std::filesystem::path argument(argv[i]);
    if (argument.is_relative() && std::filesystem::is_regular_file(argument, error))
      FArguments.push_back(std::filesystem::absolute(argument, error).lexically_normal().string());
    else
      FArguments.emplace_back(argv[i]);
  }
}

TStartup::TStartup(int &argc, char **argv) {
  try {
    for (TStartupStep &step : Steps(argc, argv))
      FSequence.Add(std::move(step));
  } catch (...) {
    // The threads started so far must not outlive a failed start-up.
    ShutDown();
    throw;
  }
}

TStartup::~TStartup() { ShutDown(); }

shell::TMainForm &TStartup::CreateMainForm() {
  if (!FMainForm) {
    // Ctrl and Shift held down as the main window is made: the
    // theme-authoring mode.
    NoteThemeAuthoringMode();
    // The main window's deferred start-up step runs FinishStartup.
    FMainForm = std::make_unique<shell::TMainForm>(*FProjectManager);
    // The main window's step-over and continue messages reach the debugger
    // controller.
    debug::BindDebuggerMessages();
    // The project window's item list answers its own keys (F2, copy,
    // paste) before the main window's shortcuts see them.
    project::gui::ProjectItemCommandsStep().Install();
    FMainForm->show();
  }
  return *FMainForm;
}

int TStartup::Run() {
  CreateMainForm();
  const int result = FApplication->Run();
  FinishRun();
  return result;
}

void TStartup::FinishRun() {
  if (!FMainForm)
    return;
  if (FMainForm->isVisible())
    FMainForm->close();
  FMainForm.reset();
  foundation::DeleteStaleProcessFolders();
}

void TStartup::ShutDown() {
  FinishRun();
  FSequence.ShutDown();
}

void TStartup::FinishStartup() {
  if (!FWaitTextShown)
    return;
  FWaitTextShown = false;
  // A project or file named on the command line that is not there is told,
  // then the desktop the last session left opens as without a name.
  if (std::error_code error; !FArguments.empty() && !std::filesystem::exists(FArguments.front(), error)) {
    const std::string &name = FArguments.front();
    gui::ShowInformation(project::TProjectManager::IsProjectFileName(name)
                             ? std::string(shell::messages::ProjectFileMissingHead) + name +
                                   shell::messages::ProjectFileMissingTail
                             : std::string(shell::messages::CannotOpenFileHead) + name + ".");
  }
  try {
    if (FProjectManager)
      FProjectManager->StartUp(FArguments);
  } catch (const std::exception &error) {
    project::ProjectServices().ShowError(project::ErrorText(error));
  }
  gui::HideWaitWindow(true, true);
  if (!FAutomationLibrary.empty())
    LoadAutomationLibrary(FAutomationLibrary);
  // What a crash left behind, offered once the window is up.
  shell::OfferCrashReports(FMainForm.get(), [this](const std::string &note) {
    if (FMainForm)
      FMainForm->WriteOutput(note);
  });
}

} // namespace bravel::app
