// The program's real start-up, run offscreen in a user-data folder of its
// own, one test per service: what each does for the program once started,
// what the shut-down takes out again, and the step list's order.
#include "apps/bravel/Startup.h"
#include "apps/bravel/api/BravelIDE.h"
#include "apps/bravel/EnvironmentServices.h"
#include "apps/bravel/DebuggerWiring.h"
#include "compiler/binder/BinderServices.h"
#include "controls/CustomControls.h"
#include "controls/SubForm.h"
#include "compiler/binder/DeclarationBinder.h"
#include "project/compilation/BinderRunServices.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerActions.h"
#include "project/compilation/ItemReferences.h"
#include "project/compilation/ProjectProgrammes.h"
#include "project/compilation/ValidatorActions.h"
#include "compiler/frontend/BravelSyntax.h"

#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/ExtensionBlock.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "database/drivers/ODBCDialects.h"
#include "editor/TextSearch.h"
#include "editor/gui/Memo.h"
#include "editor/spelling/SpellChecker.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/BackgroundEffect.h"
#include "foundation/BRClasses.h"
#include "foundation/Dispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "platform/rtl/SysUtils.h"
#include "foundation/LocaleInfo.h"
#include "foundation/MainThread.h"
#include "foundation/SoapHttpClient.h"
#include "foundation/XMLIniFile.h"
#include "foundation/XMLVariantSchema.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/ConfigValues.h"
#include "foundation/gui/Cursors.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "platform/component/ClassRegistry.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/windowing/Cursors.h"
#include "project/ItemKinds.h"
#include "project/ItemSourceRename.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/Vapp.h"
#include "project/ProjectTheme.h"
#include "project/tests/ProjectFixture.h"
#include "project/ProjectServices.h"
#include "project/gui/GuiProjectServices.h"
#include "shell/DatabaseServices.h"
#include "shell/GlobalSearch.h"
#include "shell/MainForm.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonForms.h"
#include "shell/RobotEvents.h"
#include "shell/Splash.h"
#include "shell/StatusbarManager.h"
#include "themes/Themes.h"
#include "themes/effects/Transforms.h"
#include "designers/DesignedForm.h"
#include "designers/gui/BackgroundPainter.h"
#include "designers/gui/CompDesigner.h"
#include "foundation/ServiceRegistry.h"
#include "project/Packages.h"
#include "project/WidgetUpdater.h"
#include "project/Wizard.h"
#include "project/gui/ItemSnapshots.h"
#include "shell/CommonCommands.h"
#include "shell/EnvironmentOptions.h"
#include "shell/ItemActions.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectCommands.h"
#include "shell/ShellHost.h"

#include <QStatusBar>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <algorithm>
#include <vector>
#include <chrono>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <future>

extern "C" IBRIDE *IDEAPI_GetBravelIDE(void);

namespace bravel::app {
namespace {

namespace fs = std::filesystem;
namespace gui = foundation::gui;

// One HTTP exchange on a loopback port of the system's choice: the request
// as read (head and the body its length gives) and a fixed answer.
class TOneExchangeServer {
public:
  explicit TOneExchangeServer(std::string answer) {
    FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(FListener, 1) != 0 ||
        getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      return;
    Port = ntohs(address.sin_port);
    FRequest = std::async(std::launch::async, [this, answer = std::move(answer)] {
      const int client = accept(FListener, nullptr, nullptr);
      std::string request;
      char buffer[4096];
      for (;;) {
        const size_t headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          const size_t field = request.find("Content-Length: ");
          const size_t body = field == std::string::npos ? 0 : std::stoul(request.substr(field + 16));
          if (request.size() >= headEnd + 4 + body)
            break;
        }
        const ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0)
          break;
        request.append(buffer, size_t(got));
      }
      (void)!write(client, answer.data(), answer.size());
      close(client);
      return request;
    });
  }
  ~TOneExchangeServer() { close(FListener); }
  std::string Request() { return FRequest.valid() ? FRequest.get() : std::string(); }
  int Port = 0;

private:
  int FListener = -1;
  std::future<std::string> FRequest;
};

class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's own user-data folder starts empty, with a configuration
    // that differs from every default.
    const std::string home = std::string(BRAVEL_BINARY_DIR "/apps/bravel/startup-xdg-data-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::remove_all(home);
    fs::create_directories(foundation::UserDataFolder());
    {
      // Written when it goes, before the start-up reads it.
      auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
      config->WriteString("General", "ColorScheme3", "Teal");
      config->WriteString("General", "MDIMode", "2");
    }
    foundation::RecordMainThread();
    Startup = std::make_unique<TStartup>(Argc, Argv);
  }
  void TearDown() override { Startup.reset(); }

  // The main window made and its deferred start-up step run, as the
  // program's main loop does first.
  void ShowMainForm() {
    Startup->FinishStartup();
    shell::SetFadeStepDelay(std::chrono::milliseconds(0));
    Startup->CreateMainForm();
    while (shell::IsStarting())
      foundation::MainDispatcher().ProcessEvents();
  }

  std::unique_ptr<TStartup> Startup;
  static int Argc;
  static char *Argv[2];
};
int StartupTest::Argc = 1;
char GProgramName[] = "bravel";
char *StartupTest::Argv[2] = {GProgramName, nullptr};

// Streams, settings and scripts find the classes of every layer by name.
TEST_F(StartupTest, ClassesAreFoundByName) {
  // Classes found by name by the component streams.
  for (const char *name : {"TComponent", "TLocaleInfo", "TNumericLocale", "TDateTimeLocale", "TBRControl",
                           "TBRContainer", "TBRWinContainer", "AdaptedControl", "WebMethod"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(component::TClassRegistry::Instance().FindClass(name), nullptr);
  }

  // The XML layer's serialisable types are found by their type names.
  EXPECT_EQ(&foundation::FindSerializableClass("schema", foundation::TSerializable::StaticClass()),
            &foundation::TXMLVariantSchema::StaticClass());

  EXPECT_NE(component::TClassRegistry::Instance().FindClass("TControlStyleItem"), nullptr);
  // Effects are drawn with the six standard transform kinds, in their order.
  const auto &transforms = themes::effects::TransformationManager().Transforms();
  ASSERT_EQ(transforms.size(), 6u);
  EXPECT_EQ(transforms.front()->GetTransformName(), "GradientTransform");
  EXPECT_EQ(transforms.back()->GetTransformName(), "AntialiasTextTransform");
  EXPECT_NE(component::TClassRegistry::Instance().FindClass("TVapp"), nullptr);
  // The application object's background effect is the effects library's,
  // made for the object through the registry.
  project::TVapp vapp(nullptr);
  foundation::TBackgroundEffect *effect = vapp.GetEffect(true);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->EffectComponent().Owner(), &vapp);
  EXPECT_EQ(vapp.Effect(), effect);
}

// A designed item's snapshot is painted twice, with the theme's colours as
// placeholders and then as they are: the program's view lookup switches
// them and gives back the setting it replaced.
TEST_F(StartupTest, SnapshotViewsSwitchTheThemeColourPlaceholders) {
  ShowMainForm();
  auto *views = foundation::FindService<project::gui::TSnapshotViewLookup>();
  ASSERT_NE(views, nullptr);
  EXPECT_FALSE(views->SetColorPlaceholders(true));
  EXPECT_TRUE(themes::ThemeColorPlaceholders);
  EXPECT_TRUE(views->SetColorPlaceholders(false));
  EXPECT_FALSE(themes::ThemeColorPlaceholders);
}

// The GUI base: its settings, schemes, cursors and fonts.
TEST_F(StartupTest, ConfigurationSchemesAndCursorsComeFromTheProgram) {
  // The GUI base reads the configuration file through the installed reader.
  EXPECT_EQ(gui::ReadConfigString("General", "ColorScheme3", "none"), "Teal");
  EXPECT_EQ(gui::ReadConfigInteger("General", "MDIMode", 1), 2);
  EXPECT_EQ(gui::ReadConfigString("General", "Missing", "default"), "default");
  EXPECT_EQ(gui::ColorSchemeManager().GetCurrentSchemeName(), "Teal");


  // Every built-in scheme comes from the program's own images.
  for (const char *name : gui::BuiltInColorSchemes) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(foundation::ResourceExists(std::string("FORM") + name, "RCDATA"));
    ASSERT_NE(gui::ColorSchemeManager().FindScheme(name), nullptr);
    EXPECT_NE(gui::ColorSchemeManager().FindScheme(name)->GetPartColor(gui::SlotDocumentClientTop, 0),
              windowing::clNone);
  }

  // Cursors, painting defaults, the error dialog.
  for (const gui::TCursorResource &cursor : gui::EnvironmentCursors) {
    SCOPED_TRACE(cursor.Name);
    EXPECT_TRUE(windowing::HasScreenCursor(cursor.Id));
    EXPECT_FALSE(windowing::ScreenCursor(cursor.Id).pixmap().isNull());
  }
  EXPECT_EQ(QApplication::font().pixelSize(), 11);
  EXPECT_NE(foundation::hooks::ReportError, &foundation::hooks::WriteErrorToStandardError);
}

// A loaded library's picture with the current scheme's button highlight
// drawn into it: the state's border (or, for the active state, its face)
// on the rectangle's edge, cut at the picture's edges; the rest of the
// rows, their padding included, as they were; nothing drawn for the
// normal state, without a picture or rectangle, or on a picture whose
// rows are shorter than its width.
TEST_F(StartupTest, TheSchemeObjectDrawsTheButtonHighlightIntoTheLibrarysPicture) {
  IBRIDE *root = IDEAPI_GetBravelIDE();
  IBRColorScheme *scheme = root->Vtbl->GetCurrentColorScheme(root);
  root->Vtbl->Release(root);
  ASSERT_NE(scheme, nullptr);
  // Colours are 0x00BBGGRR, pixels 0xAARRGGBB.
  const auto pixel = [scheme](int32_t part, int32_t state) {
    const auto c = uint32_t(scheme->Vtbl->GetPartColor(scheme, part, state));
    return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  };
  constexpr uint32_t Untouched = 0x12345678u;
  constexpr int Width = 16, Height = 12, RowPixels = 20;
  const struct {
    BRRect Rect;
    int32_t State;
    int X, Y;  // on the rectangle's edge, inside the picture
    int32_t Part;  // whose colour (for State) is there; 0: untouched
  } cases[] = {
      {{2, 2, 10, 8}, 0, 2, 2, 0},
      {{2, 2, 10, 8}, 1, 2, 2, gui::SlotButtonBorder},
      {{2, 2, 10, 8}, 1, 9, 7, gui::SlotButtonBorder},
      {{2, 2, 10, 8}, 3, 5, 2, gui::SlotButtonFaceTop},
      {{2, 2, 10, 8}, 3, 5, 7, gui::SlotButtonFaceBottom},
      {{-4, -4, 6, 5}, 2, 5, 0, gui::SlotButtonBorder},
      {{10, 2, 30, 8}, 4, 15, 2, gui::SlotButtonBorder},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Rect.Left << "," << c.Rect.Top << " state " << c.State);
    std::vector<uint32_t> pixels(size_t(RowPixels * Height), Untouched);
    BRDeviceContext dc{pixels.data(), Width, Height, RowPixels * 4};
    scheme->Vtbl->DrawButtonHighLight(scheme, &dc, &c.Rect, c.State);
    EXPECT_EQ(pixels[size_t(c.Y * RowPixels + c.X)], c.Part ? pixel(c.Part, c.State) : Untouched);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < RowPixels; ++x)
        if (x >= Width || x < c.Rect.Left || x >= c.Rect.Right || y < c.Rect.Top || y >= c.Rect.Bottom) {
          ASSERT_EQ(pixels[size_t(y * RowPixels + x)], Untouched) << x << "," << y;
        }
  }
  std::vector<uint32_t> pixels(size_t(RowPixels * Height), Untouched);
  const BRRect rect{0, 0, Width, Height};
  BRDeviceContext dc{pixels.data(), Width, Height, RowPixels * 4};
  scheme->Vtbl->DrawButtonHighLight(scheme, nullptr, &rect, 4);
  scheme->Vtbl->DrawButtonHighLight(scheme, &dc, nullptr, 4);
  BRDeviceContext narrow{pixels.data(), Width, Height, Width * 4 - 4};
  scheme->Vtbl->DrawButtonHighLight(scheme, &narrow, &rect, 4);
  BRDeviceContext uneven{pixels.data(), Width, Height, RowPixels * 4 - 2};
  scheme->Vtbl->DrawButtonHighLight(scheme, &uneven, &rect, 4);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Untouched), RowPixels * Height);
  scheme->Vtbl->Release(scheme);
}

// The SOAP transport.
TEST_F(StartupTest, SoapCallsGoThroughTheRuntimeLibrary) {
  // SOAP calls go out through the run-time library, the local host's
  // "SysVapp" plug-in beside the program: a closed loopback port fails in
  // the library.
  const foundation::TSoapHttpRequestHook &soap = foundation::SoapHttpRequestHook();
  ASSERT_TRUE(bool(soap));
  std::string statusText, response = "old";
  EXPECT_EQ(soap("http://127.0.0.1:1/soap", "urn:x", "<x/>", 2, statusText, response), -1);
  EXPECT_EQ(statusText, "Internal Error");
  EXPECT_EQ(response, "");
  {
    const std::string envelope = "<?xml version=\"1.0\"?><Envelope/>";
    TOneExchangeServer server("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                              std::to_string(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope);
    ASSERT_NE(server.Port, 0);
    EXPECT_EQ(soap("http://127.0.0.1:" + std::to_string(server.Port) + "/soap", "urn:x#Do", "<x/>", 2, statusText,
                   response),
              200);
    EXPECT_EQ(response, envelope);
    const std::string request = server.Request();
    EXPECT_EQ(request.rfind("POST /soap HTTP/1.", 0), 0u) << request;
    EXPECT_NE(request.find("SOAPAction: \"urn:x#Do\"\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.substr(request.size() - 4), "<x/>");
  }

}

// The database layer: the engine, its functions, drivers and readers.
TEST_F(StartupTest, DatabaseLayerRunsTheEmbeddedEngineWithItsFunctions) {
  // Old component descriptions in stored records read through the converter.
  EXPECT_NE(database::VisualPropertiesConverter(), nullptr);

  // The item iterator tells what kind of item a file holds.
  EXPECT_EQ(foundation::FileItemKind("Orders.BFR", true), 2);
  EXPECT_EQ(foundation::FileItemKind("notes.txt", false), 10);

  // The engine runs from the program's own root folder, shared through its
  // lock folder; the database layer's driver opens a database there.
  const TEngineFolders engine = EngineFolders();
  ASSERT_NE(std::getenv("FIREBIRD"), nullptr);
  EXPECT_EQ(std::string(std::getenv("FIREBIRD")), engine.Root);
  EXPECT_EQ(std::string(std::getenv("FIREBIRD_LOCK")), engine.Lock);
  EXPECT_TRUE(fs::is_regular_file(fs::path(engine.Root) / "firebird.conf"));
  const std::string file = foundation::UserDataFolder() + "startup.Bvd";
  firebird::TConnection({file, "SYSDBA", "", "UTF8"}).Create();
  {
    database::TDatabase handle(std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, "SYSDBA", ""),
                               false, "", "", false, true, false, "");
    EXPECT_TRUE(handle.IsConnected());
  }
  EXPECT_FALSE(fs::is_empty(engine.Lock));
  // The engine loads the user-defined function library from the root
  // folder's own UDF folder: a database declares and calls its functions.
  ASSERT_FALSE(UdfLibraryFile().empty());
  EXPECT_TRUE(fs::is_regular_file(fs::path(engine.Root) / "UDF" / "BRNUDF.so"));
  {
    firebird::TConnection connection({file, "SYSDBA", "", "UTF8"});
    connection.Open();
    connection.ExecuteImmediate("DECLARE EXTERNAL FUNCTION UPCASE CSTRING(100) RETURNS CSTRING(100) "
                                "ENTRY_POINT 'UpCase' MODULE_NAME 'BRNUDF'");
    firebird::TTransaction transaction(connection);
    firebird::TStatement select(transaction, "SELECT UPCASE('started') FROM RDB$DATABASE");
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.AsString(0), "STARTED");
  }

  // Outside data sources get the ODBC dialect of their DBMS name, the
  // generic one for a name without a dialect.
  for (const auto &[dbmsName, expectSQLServer] : {std::pair{"Microsoft SQL Server", true}, std::pair{"SQLite", false}}) {
    auto address = std::make_unique<database::TDBAddress>("ODBC", "", "", "", "DSN=none");
    address->DBMSName = dbmsName;
    database::TDatabase outside(std::move(address), false, "", "", false, false, true, "");
    EXPECT_EQ(dynamic_cast<database::TDBMSSQL *>(outside.GetImplementation()) != nullptr, expectSQLServer);
    EXPECT_NE(dynamic_cast<database::TODBCImplementation *>(outside.GetImplementation()), nullptr);
  }

}

// The debugger core and the local host.
TEST_F(StartupTest, DebuggerAnswersThroughTheEnvironment) {
  // The debugger core answers through the environment's services; the
  // project model asks the controller whether a session runs.
  EXPECT_NE(dynamic_cast<TEnvironmentDebugServices *>(&debug::DebugServices()), nullptr);
  EXPECT_EQ(debug::DebugServices().ColorSchemeName(), "Teal");
  EXPECT_FALSE(project::ProjectServices().IsDebugging());
  // Page addresses carry the local application host's port.
  EXPECT_EQ(project::ProjectServices().LocalHostPortText().rfind(':', 0), 0u);

}

// The code model's collector thread.
TEST_F(StartupTest, CodeModelCollectorFreesReleasedMaps) {
  // The code model's collector runs: a map's released context is freed.
  { compiler::model::TSemanticMap map; }
  EXPECT_GT(compiler::model::CollectSemanticMapsNow(), 0);

}

// The project layer's services, upgrader, manager, theme and items.
TEST_F(StartupTest, ProjectSideAnswersThroughTheEnvironment) {
  // The project side: its classes, the environment's services, the manager.
  EXPECT_NE(dynamic_cast<TEnvironmentProjectServices *>(&project::ProjectServices()), nullptr);
  EXPECT_NE(dynamic_cast<TEnvironmentProjectUpgrader *>(&project::ProjectUpgrader()), nullptr);
  EXPECT_EQ(project::ProjectManager(), &Startup->ProjectManager());
  // Item names are checked against the code model's reserved words.
  std::string reason;
  EXPECT_TRUE(project::ProjectServices().IsReservedWord("begin", 0, reason));
  EXPECT_EQ(reason, "\"begin is reserved for internal use. Please choose another name.");
  EXPECT_FALSE(project::ProjectServices().IsReservedWord("Orders", 2, reason));
  // The project theme finds the installed themes and takes "Default" when
  // a project has none; new items start with their kind's source text.
  ASSERT_TRUE(bool(project::ThemeManager().FindInstalledTheme));
  EXPECT_TRUE(project::ThemeManager().WatchThemeUpdates);
  ASSERT_NE(project::ThemeManager().DefaultTheme, nullptr);
  EXPECT_EQ(project::ThemeManager().DefaultTheme->SourceName, "Default");
  EXPECT_FALSE(project::ThemeManager().DefaultTheme->SubThemes[0].Settings.empty());
  EXPECT_EQ(project::ThemeManager().FindInstalledTheme("No Such Theme"), nullptr);
  EXPECT_TRUE(bravel::editor::EditorSearchSettings().ShowNotFound);

  // Sub-forms ask the project for forms' records and embeddings.
  EXPECT_TRUE(bool(controls::SubFormServices().SubFormRecords));
  EXPECT_TRUE(bool(controls::SubFormServices().FormUsesSubForm));
  // A renamed item's references in other units are found in the compiler's
  // bound map.
  EXPECT_EQ(project::ItemReferencesHook(), &compiler::build::CompilerItemReferences());
  // A build adds the navigation buttons' pictures to its resources.
  EXPECT_NE(foundation::FindService<compiler::build::TBuildResources>(), nullptr);
  // A widget item made by the project's item factory registers its class.
  {
    std::unique_ptr<project::TBRProjectItem> widget = project::MakeProjectItem(nullptr, "Gauge", project::ikWidget);
    EXPECT_NE(controls::CustomControlsManager().FindByScriptFile("Gauge.BWG"), nullptr);
    controls::CustomControlsManager().Clear();
  }

}

// The wait window, the splash, the status bar, the robots and the ribbon.
TEST_F(StartupTest, WaitWindowSplashAndMainWindowFollowTheStartUp) {
  // The wait window shows its start-up text until the deferred start-up step.
  EXPECT_TRUE(gui::WaitWindowStarted());
  EXPECT_TRUE(gui::IsWaitWindowShown());
  EXPECT_EQ(gui::GetWaitWindowText(), "Starting Bravel...");
  Startup->FinishStartup();
  EXPECT_FALSE(gui::IsWaitWindowShown());

  // The shell's services: the splash, the status bar manager, the main
  // window's hooks, the robots in their order, the project manager.
  EXPECT_NE(shell::SplashScreen(), nullptr);
  EXPECT_NE(shell::StatusbarManager(), nullptr);
  EXPECT_NE(foundation::hooks::ActiveDocument, nullptr);
  EXPECT_NE(foundation::hooks::RefreshActiveDesigner, nullptr);
  ASSERT_EQ(shell::RobotEventManager().Robots().size(), 5u);
  EXPECT_STREQ(shell::RobotEventManager().Robots()[0]->Name(), "TEnvironmentRobot");
  EXPECT_STREQ(shell::RobotEventManager().Robots()[4]->Name(), "TDependencyUpdaterRobot");
  EXPECT_FALSE(shell::RobotEventManager().Broadcasting());
  EXPECT_NE(project::ProjectManager(), nullptr);
  EXPECT_TRUE(shell::IsStarting());

  // The main window's deferred start-up message closes the splash.
  shell::SetFadeStepDelay(std::chrono::milliseconds(0));
  Startup->CreateMainForm();
  while (shell::IsStarting())
    foundation::MainDispatcher().ProcessEvents();
  EXPECT_EQ(shell::SplashScreen(), nullptr);
  EXPECT_EQ(shell::StatusbarManager()->StatusBar(), Startup->MainForm()->statusBar());
  EXPECT_NE(shell::RibbonActionsIfMade(), nullptr);
  // The web method designer's ribbon form is merged, its group shown with
  // web methods.
  ASSERT_NE(shell::WebMethodDesignerRibbonForm(), nullptr);
  const shell::TRibbonToolbar *parameters = shell::RibbonManager().FindBar("Bar_WebMethod_Home_Parameters");
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(parameters->Caption, "Parameters");
  ASSERT_NE(shell::RibbonManager().ContextBars("WebMethod"), nullptr);
  EXPECT_EQ(shell::RibbonManager().ContextBars("WebMethod")->front(), parameters);
  EXPECT_EQ(shell::WebMethodDesignerRibbonForm()->PublishWSDLButton.Caption, "Hide");

}

// What the database layer and the compiler show in the window.
TEST_F(StartupTest, OutputPanelAndDialogsServeTheDatabaseAndCompiler) {
  ShowMainForm();
  // The database layer writes to the Output panel and asks through the
  // environment's dialogs; no open project.
  database::TDatabaseServices &services = database::DatabaseServices();
  EXPECT_NE(dynamic_cast<shell::TShellDatabaseServices *>(&services), nullptr);
  services.WriteToOutputPanel("table update aborted by user to protect data.");
  EXPECT_EQ(Startup->MainForm()->OutputLines().back(), "table update aborted by user to protect data.");
  // A message box asked for by a compiler thread becomes an Output line, and
  // compiler runs write to the same panel.
  auto box = std::async(std::launch::async, [] {
    return gui::ShowMessageDialog("Cannot write the build folder", gui::mtError, gui::mbOK);
  });
  while (box.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    foundation::MainDispatcher().ProcessEvents();
  EXPECT_EQ(box.get(), gui::mrNone);
  EXPECT_EQ(Startup->MainForm()->OutputLines().back(), "Cannot write the build folder");
  compiler::build::WriteOffThreadMessage("from the compiler");
  EXPECT_EQ(Startup->MainForm()->OutputLines().back(), "from the compiler");
  // A spell checker without a dictionary says so once in the Output panel.
  {
    editor::spelling::TSpellingSettings settings = editor::spelling::DefaultSpellingSettings();
    settings.DictionaryFolders = {foundation::UserDataFolder() + "NoDictionaries"};
    const size_t before = Startup->MainForm()->OutputLines().size();
    editor::spelling::TSpellChecker checker(settings);
    EXPECT_FALSE(checker.Enabled());
    ASSERT_EQ(Startup->MainForm()->OutputLines().size(), before + 1);
    EXPECT_EQ(Startup->MainForm()->OutputLines().back(),
              "No spelling dictionary \"en_US\" was found: spell checking is off.");
  }
  // A pending request and the compiler's threads do not keep shut-down waiting.
  compiler::build::GetCompiler().Request(nullptr, compiler::build::tbWiki, true, false);
  std::string asked;
  for (const int answer : {gui::mrYes, gui::mrNo}) {
    gui::SetDialogScript([&](gui::TDialogRequest &request) {
      asked = request.Text;
      return answer;
    });
    EXPECT_EQ(services.AskYesNo("Rebuild the table?"), answer == gui::mrYes);
    EXPECT_EQ(asked, "Rebuild the table?");
  }
  gui::SetDialogScript(nullptr);
  EXPECT_FALSE(services.ProjectIsOpen());

}

// The compiler follows the open project.
TEST_F(StartupTest, OpenedProjectGetsItsProgrammes) {
  ShowMainForm();
  // An opened project gets its programmes, which read it through the
  // compiler's adapter; closing it frees them. The code model asks the
  // project for web-method parameters and documentation imports.
  ASSERT_NE(project::ProjectObserver(), nullptr);
  {
    const fs::path folder = fs::temp_directory_path() / ("bravel-startup-app-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    project::TBRProject app("App", (folder / "App.bvp").string(), "utf-8", nullptr);
    project::ProjectObserver()->ProjectOpened(app);
    compiler::model::TSemanticMap *map = compiler::build::GetProjectSemanticMap(&app);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(compiler::model::OpenSemanticMap(), map);
    auto *server = static_cast<compiler::model::TProgramme *>(map->GetServerProgramme());
    std::string text;
    EXPECT_TRUE(server->GetSourceCode("App", text));
    EXPECT_EQ(text.substr(0, 13), "Program App;\n");
    // Attribute values per target read the project's target.
    app.TargetProcessor = "aarch64";
    EXPECT_EQ(compiler::model::TargetOptionsOf(server).TargetProcessor, "aarch64");
    compiler::model::EndPrimaryReads();
    project::ProjectObserver()->ProjectClosing(app);
    EXPECT_EQ(compiler::build::GetProjectSemanticMap(&app), nullptr);
    EXPECT_EQ(compiler::model::OpenSemanticMap(), nullptr);
    fs::remove_all(folder);
  }
  EXPECT_EQ(compiler::model::GetWebParameterLookup(), &compiler::build::LookUpWebParameter);
  EXPECT_NE(foundation::FindService<compiler::model::TImportBinder>(), nullptr);
  // Programme binding asks the calling thread's compilation run; a thread
  // without one is never stopped and holds no errors.
  auto *binding = dynamic_cast<compiler::build::TBinderRunServices *>(&compiler::binder::BinderServices());
  ASSERT_NE(binding, nullptr);
  EXPECT_NO_THROW(binding->CheckTerminated());
  EXPECT_EQ(binding->ErrorCount(), 0);
  // The validator checks units against the project's data on the main
  // thread.
  EXPECT_NE(dynamic_cast<compiler::build::TValidatorProjectChecks *>(&compiler::binder::ProjectDataChecks()), nullptr);

}

// The code editors' project-wide search.
TEST_F(StartupTest, GlobalSearchFillsTheSearchPanel) {
  ShowMainForm();
  // A code editor's search over the global scope is the project-wide
  // search: the matches in the project's code fill the "SearchResult" panel.
  {
    shell::TSearchResultPanel *panel = shell::SearchResultPanel();
    ASSERT_NE(panel, nullptr);
    const std::string folder = foundation::CreateUniqueTempFolder();
    std::ofstream(folder + "App.bvp").close();
    auto address =
        std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, folder + "App.bvp");
    project::TBRProject project("App", folder + "App.bvp", "utf-8",
                                std::make_unique<database::TBVSDatabase>(std::move(address), false, false));
    project::TBRProjectItem &module =
        project.AddItem(std::make_unique<project::testing::TTestItem>(&project, "Module1", project::ikModule));
    ASSERT_TRUE(module.Data->CheckOut(true, true));
    const std::string code = "unit Module1;\n  needle := 1;";
    module.Data->GetEditStream(database::sdServerCode)->WriteBuffer(code.data(), int32_t(code.size()));
    module.Data->CheckIn(false);
    Startup->ProjectManager().Project = &project;
    editor::TEditorSearchSettings settings;
    settings.TextToFind = "needle";
    settings.Scope = 2;
    editor::gui::TBRMemo memo;
    memo.Search(settings, false);
    Startup->ProjectManager().Project = nullptr;
    ASSERT_EQ(panel->Count(), 1);
    EXPECT_EQ(shell::SearchResultLine(panel->Result(0)), "Module1(Server 2,3):   needle := 1;");
    EXPECT_EQ(panel->Caption(), "Search (1)");
    fs::remove_all(folder);
  }

}

// The database layer on the open project.
TEST_F(StartupTest, DatabaseLayerReadsTheProjectsExtensionBlocks) {
  ShowMainForm();
  database::TDatabaseServices &services = database::DatabaseServices();
  // The database layer reads and writes the extension blocks kept in the
  // open project's query and table items, and its table events reach the
  // robots with their table and column names.
  {
    const std::string folder = foundation::CreateUniqueTempFolder();
    std::ofstream(folder + "Shop.bvp").close();
    auto address =
        std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, folder + "Shop.bvp");
    project::TBRProject project("Shop", folder + "Shop.bvp", "utf-8",
                                std::make_unique<database::TBVSDatabase>(std::move(address), false, false));
    project.AddItem(std::make_unique<project::testing::TTestItem>(&project, "BigOrders", project::ikQuery));
    project.AddItem(std::make_unique<project::testing::TTestItem>(&project, "Orders", project::ikTable));
    Startup->ProjectManager().Project = &project;
    std::string text = "unchanged";
    EXPECT_FALSE(services.GetItemExtensionText(true, "NoSuchQuery", text));
    EXPECT_EQ(text, "unchanged");
    database::TQueryExtensionBlock written;
    written.SetFullSQL("select Name from Orders where Amount > :Least");
    services.SetItemExtensionText(true, "BigOrders", written.GetBlockText());
    ASSERT_TRUE(services.GetItemExtensionText(true, "BigOrders", text));
    database::TQueryExtensionBlock read;
    read.SetBlockText(text);
    EXPECT_EQ(read.GetFullSQL(), "select Name from Orders where Amount > :Least");
    // A table's block is its own: the query's sections stay out of it.
    ASSERT_TRUE(services.GetItemExtensionText(false, "Orders", text));
    EXPECT_EQ(text, "");

    std::vector<std::string> events;
    shell::RobotEventManager().SetObserver([&](const shell::TRobot &, const shell::TRobotEvent &event) {
      std::string line = std::to_string(event.Kind);
      if (auto *column = dynamic_cast<const shell::TColumnChangeEvent *>(&event))
        line += " " + column->TableName + " " + column->ColumnName + " " + column->OldColumnName;
      else if (auto *table = dynamic_cast<const shell::TTableChangeEvent *>(&event))
        line += " " + table->TableName;
      if (events.empty() || events.back() != line)
        events.push_back(line);
    });
    // Broadcasting is on while a project is open: the project announces it
    // through the program's project services, as opening one does.
    project::ProjectServices().SendRobotEvent(project::reBroadcastOn, &project);
    services.SendTableEvent(shell::rk::ColumnRenamed, "ORDERS", "TOTAL", "AMOUNT");
    services.SendTableEvent(shell::rk::TableDefinitionChanged, "ORDERS", "", "");
    project::ProjectServices().SendRobotEvent(project::reBroadcastOff, &project);
    shell::RobotEventManager().SetObserver(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"5234 ORDERS TOTAL AMOUNT", "5231 ORDERS"}));
    Startup->ProjectManager().Project = nullptr;
    fs::remove_all(folder);
  }
}

// Themes and their announcements.
TEST_F(StartupTest, ThemeAnnouncementsReachTheRobots) {
  // Themes: the shipped ones are found in the System folder beside the
  // program, and the manager's announcements reach the robots.
  ASSERT_NE(themes::ThemeManager().GetDefaultTheme(), nullptr);
  EXPECT_EQ(themes::ThemeManager().GetDefaultTheme()->Colors().GetColor(0), 0x333333);
  std::vector<uint16_t> kinds;
  shell::RobotEventManager().SetObserver([&](const shell::TRobot &robot, const shell::TRobotEvent &event) {
    if (std::string(robot.Name()) == "TEnvironmentRobot")
      kinds.push_back(event.Kind);
  });
  themes::ThemeManager().StyleRenamed("Button.Big", "Button.Huge");
  themes::NotifyThemeApplied();
  shell::RobotEventManager().SetObserver(nullptr);
  EXPECT_EQ(kinds, (std::vector<uint16_t>{shell::rk::StyleRenamed, shell::rk::ThemeFonts}));
}

// The dialects' reserved words.
TEST_F(StartupTest, ReservedWordsComeFromTheSystemFolder) {
  // The reserved-word file lies in the System folder beside the program.
  std::string message;
  EXPECT_TRUE(compiler::frontend::IsReservedIdentifier("Begin", message, 1));
  const compiler::frontend::TBravelSyntax *pascal = compiler::frontend::GetPascalSyntax();
  EXPECT_GT(pascal->GetReservedWords().Count(), 0);
}

// The shut-down takes out what the start-up installed, last first, with
// the main window open.
TEST_F(StartupTest, ShutDownTakesOutTheServices) {
  ShowMainForm();
  const std::vector<std::string> steps = Startup->InstalledSteps();
  // Every step has a name of its own; the project manager comes after the
  // services it asks.
  for (const std::string &name : steps) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), name), 1);
  }
  const auto position = [&](const char *name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
  EXPECT_LT(position("EnvironmentServices"), position("ProjectManager"));
  EXPECT_LT(position("CompilerServices"), position("ProjectManager"));
  EXPECT_LT(position("Application"), position("Splash"));
  // The services the shell, the designers and the project ask the program
  // for: registered while it runs, none left behind at shut-down.
  using TRegistered = bool (*)();
  const std::vector<std::pair<const char *, TRegistered>> services = {
      {"shell host", [] { return foundation::FindService<shell::TShellHost>() != nullptr; }},
      {"compiler commands", [] { return foundation::FindService<shell::TCompilerCommands>() != nullptr; }},
      {"deploy command", [] { return foundation::FindService<shell::TDeployCommand>() != nullptr; }},
      {"options", [] { return foundation::FindService<shell::TOptionsServices>() != nullptr; }},
      {"page dialogs", [] { return foundation::FindService<shell::TPageDialogs>() != nullptr; }},
      {"code views", [] { return foundation::FindService<shell::TCodeViewServices>() != nullptr; }},
      {"project panels", [] { return foundation::FindService<shell::TProjectPanels>() != nullptr; }},
      {"designed item views", [] { return foundation::FindService<designers::TDesignedItemViews>() != nullptr; }},
      {"verbs", [] { return foundation::FindService<designers::gui::TVerbProvider>() != nullptr; }},
      {"background option", [] { return foundation::FindService<designers::gui::TBackgroundOption>() != nullptr; }},
      {"item factory", [] { return foundation::FindService<project::TItemFactory>() != nullptr; }},
      {"source templates", [] { return foundation::FindService<project::TSourceTemplates>() != nullptr; }},
      {"package styles", [] { return foundation::FindService<project::TPackageStyleServices>() != nullptr; }},
      {"package notices", [] { return foundation::FindService<project::TPackageNotices>() != nullptr; }},
      {"widget registry", [] { return foundation::FindService<project::TWidgetRegistryServices>() != nullptr; }},
      {"wizard windows", [] { return foundation::FindService<project::TWizardWindowFactory>() != nullptr; }},
      {"snapshot views", [] { return foundation::FindService<project::gui::TSnapshotViewLookup>() != nullptr; }},
  };
  for (const auto &[name, registered] : services)
    EXPECT_TRUE(registered()) << name;

  Startup.reset();
  for (const auto &[name, registered] : services)
    EXPECT_FALSE(registered()) << name << " is left registered";
  EXPECT_FALSE(gui::WaitWindowStarted());
  EXPECT_EQ(shell::StatusbarManager(), nullptr);
  EXPECT_EQ(shell::RibbonActionsIfMade(), nullptr);
  EXPECT_EQ(project::ProjectManager(), nullptr);
  EXPECT_EQ(dynamic_cast<shell::TShellDatabaseServices *>(&database::DatabaseServices()), nullptr);
  EXPECT_FALSE(themes::ThemeManagerExists());
  EXPECT_EQ(dynamic_cast<compiler::build::TBinderRunServices *>(&compiler::binder::BinderServices()), nullptr);
  EXPECT_EQ(dynamic_cast<compiler::build::TValidatorProjectChecks *>(&compiler::binder::ProjectDataChecks()), nullptr);
  EXPECT_EQ(dynamic_cast<TEnvironmentProjectServices *>(&project::ProjectServices()), nullptr);
  EXPECT_EQ(project::ProjectObserver(), nullptr);
  // The closed window leaves the main thread's hand-over as the program
  // started with it: what a later window (or a headless build in the same
  // process) asks of the main thread runs.
  struct TCount final : foundation::TMainThreadAction {
    int Runs = 0;
    void Execute() override { ++Runs; }
  } action;
  foundation::SetMainWindowExists(true);
  foundation::RunInMainThread(action);
  foundation::SetMainWindowExists(false);
  EXPECT_EQ(action.Runs, 1);
}

// The step list: forward at start, every Stop and then every Uninstall
// backward at shut-down, once; a failing step leaves the ones before it to
// be undone.
TEST(StartupSequence, RunsForwardAndUndoesBackward) {
  std::vector<std::string> log;
  const auto step = [&](const std::string &name, bool stops, bool fails) {
    TStartupStep made{name, [&log, name, fails] {
                        if (fails)
                          throw std::runtime_error(name + " failed");
                        log.push_back("+" + name);
                      },
                      [&log, name] { log.push_back("-" + name); }, {}};
    if (stops)
      made.Stop = [&log, name] { log.push_back("stop " + name); };
    return made;
  };
  {
    TStartupSequence sequence;
    sequence.Add({step("A", false, false), step("B", true, false), step("C", true, false)});
    EXPECT_TRUE(sequence.IsInstalled("B"));
    EXPECT_EQ(sequence.Installed(), (std::vector<std::string>{"A", "B", "C"}));
    sequence.ShutDown();
    sequence.ShutDown();
    EXPECT_FALSE(sequence.IsInstalled("B"));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "+B", "+C", "stop C", "stop B", "-C", "-B", "-A"}));

  log.clear();
  {
    TStartupSequence sequence;
    EXPECT_THROW(sequence.Add({step("A", false, false), step("B", false, true), step("C", false, false)}),
                 std::runtime_error);
    EXPECT_EQ(sequence.Installed(), (std::vector<std::string>{"A"}));
  }
  // The destructor undoes what was installed when nobody shut down.
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "-A"}));

  // An uninstall that fails is told and the steps before it still go.
  log.clear();
  {
    TStartupSequence sequence;
    sequence.Add(step("A", false, false));
    sequence.Add({"B", [] {}, [] { throw std::runtime_error("B stuck"); }, {}});
    testing::internal::CaptureStderr();
    sequence.ShutDown();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bravel: shut-down of B: B stuck\n");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"+A", "-A"}));
}


// Every language, kind and stream against the golden table, for an item
// named Orders.
TEST(SourceTemplates, EveryLanguageKindAndStreamEqualsTheGoldenTable) {
  std::ifstream golden(std::string(BRAVEL_TEST_DATA) + "/SourceTemplates.txt");
  ASSERT_TRUE(golden.good());
  std::string line;
  int rows = 0;
  while (std::getline(golden, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    int language = -1, kind = -1, stream = -1;
    fields >> language >> kind >> stream;
    std::string expected = line.substr(std::min(line.size(), size_t(fields.tellg()) + 1));
    expected = rtl::StringReplace(expected, "\\r", "\r", rtl::rfReplaceAll);
    expected = rtl::StringReplace(expected, "\\n", "\n", rtl::rfReplaceAll);
    SCOPED_TRACE(line.substr(0, 6));
    std::string text = NewItemSourceTemplate(language, kind, stream);
    text = rtl::StringReplace(text, "%1", "Orders", rtl::rfReplaceAll);
    text = rtl::StringReplace(text, "%2", "Orders", rtl::rfReplaceAll);
    EXPECT_EQ(text, expected);
    ++rows;
  }
  EXPECT_EQ(rows, 4 * 11 * 2 + 4);
}

TEST(SourceTemplates, EachKindStartsWithItsOwnTextInEachLanguage) {
  struct TCase {
    int Language, Kind, Side;
    const char *Contains, *Lacks;
  };
  const TCase cases[] = {
      {0, project::ikTable, project::ssServer, "%2Provider = Class(TableProvider)", "QueryProvider"},
      {0, project::ikQuery, project::ssServer, "%2Provider = Class(QueryProvider)", "TableProvider"},
      {1, project::ikReport, project::ssServer, "Inherits Report", "Form"},
      {2, project::ikWidget, project::ssServer, "public class %2 : Widget", "Form"},
      {0, project::ikWebMethod, project::ssServer, "Procedure %2.Execute;", "HandleResponse"},
      {0, project::ikWebMethod, project::ssBrowser, "Procedure %2.HandleResponse;", "Execute"},
      {1, project::ikWebMethod, project::ssBrowser, "Public Overrides Sub HandleResponse\r\n", "Execute"},
      {2, project::ikWebMethod, project::ssBrowser, "    }\r\n\r\n}", "Execute"},
      {3, project::ikModule, project::ssServer, "package %1;", "class"},
      {0, project::ikProject, project::ssServer, "%2Vapp = Class(TVapp)", "%2 ="},
      {2, project::ikWidget, project::ssDesign, "RegisterWidget('%2');", "namespace"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Language) + "/" + std::to_string(c.Kind) + "/" + std::to_string(c.Side));
    const std::string text = NewItemSourceTemplate(c.Language, c.Kind, c.Side);
    EXPECT_NE(text.find(c.Contains), std::string::npos) << text;
    EXPECT_EQ(text.find(c.Lacks), std::string::npos) << text;
  }
  // Pages and generic items start empty; the module's Pascal text whole.
  EXPECT_EQ(NewItemSourceTemplate(0, project::ikPage, project::ssServer), "");
  EXPECT_EQ(NewItemSourceTemplate(0, project::ikGeneric, project::ssServer), "");
  EXPECT_EQ(NewItemSourceTemplate(0, project::ikModule, project::ssBrowser),
            "Unit %1;\r\n\r\nInterface\r\n\r\nImplementation\r\n\r\nEnd.");
}

// The program's answers to sub-forms come from the forms' stored facts.
class ProjectSubFormsTest : public project::testing::ProjectFixture {
protected:
  void Form(const std::string &name, uint8_t kind, const std::string &records, const std::string &children) {
    project::TBRProjectItem &item = Add(name, kind);
    ASSERT_TRUE(item.Data->CheckOut(true, false));
    item.Data->GetHeader()->WriteString("FastLookup", "SubForms", records);
    item.Data->GetHeader()->WriteString("FastLookup", "ChildForms", children);
    item.Data->CheckIn(false);
  }
};

TEST_F(ProjectSubFormsTest, RecordsAndEmbeddingComeFromTheForms) {
  Form("Orders", project::ikForm, "Lines1,Lines,0,0,100,50\r\nNotes1,Notes,0,60,100,20", "Lines,Notes");
  Form("Lines", project::ikForm, "", "Customer");
  Form("Customer", project::ikReport, "", "");
  Form("Cycle", project::ikForm, "", "Cycle");
  Add("Page1", project::ikPage);
  const controls::TSubFormServices services = ProjectSubFormServices();
  std::vector<std::string> records;
  ASSERT_TRUE(services.SubFormRecords("orders", records));
  EXPECT_EQ(records, (std::vector<std::string>{"Lines1,Lines,0,0,100,50", "Notes1,Notes,0,60,100,20"}));
  records.clear();
  EXPECT_TRUE(services.SubFormRecords("Customer", records)) << "a report shows too";
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(services.SubFormRecords("Page1", records)) << "a page is no form";
  EXPECT_FALSE(services.SubFormRecords("Missing", records));

  EXPECT_TRUE(services.FormUsesSubForm("Orders", "Lines"));
  EXPECT_TRUE(services.FormUsesSubForm("Orders", "customer")) << "through Lines";
  EXPECT_FALSE(services.FormUsesSubForm("Lines", "Orders"));
  EXPECT_FALSE(services.FormUsesSubForm("Cycle", "Orders")) << "a cycle ends";
  EXPECT_FALSE(services.FormUsesSubForm("Missing", "Orders"));

  // A dropped sub-form takes the content size the form was saved with.
  project::TBRProjectItem &lines = *Project->FindItem("Lines");
  ASSERT_TRUE(lines.Data->CheckOut(true, false));
  lines.Data->GetHeader()->WriteString("FastLookup", "ContentWidth", "169333");
  lines.Data->GetHeader()->WriteString("FastLookup", "ContentHeight", "74083");
  lines.Data->CheckIn(false);
  int32_t width = -1, height = -1;
  ASSERT_TRUE(services.FormContentSize("Lines", width, height));
  EXPECT_EQ(width, 169333);
  EXPECT_EQ(height, 74083);
  ASSERT_TRUE(services.FormContentSize("Orders", width, height));
  EXPECT_EQ(width, 0) << "never saved open";
  EXPECT_FALSE(services.FormContentSize("Page1", width, height));
}

} // namespace
} // namespace bravel::app
