// The environment's start-up and shut-down sequence.
#include "apps/bravel/Startup.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/ExternalComments.h"
#include "compiler/model/SemanticMap.h"
#include "database/DBFireBird_IBO.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/LocaleInfo.h"
#include "foundation/SoapHttpClient.h"
#include "foundation/SoapHttpTransport.h"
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
#include "project/ItemIterator.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/windowing/Application.h"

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

} // namespace

TEngineFolders EngineFolders() {
  const std::string base = foundation::UserDataFolder() + "Firebird/";
  return {base + "root", base + "lock", base + "tmp"};
}

TStartup::TStartup(int &argc, char **argv) {
  // Classes that streams, settings and scripts find by name.
  component::RegisterComponentClasses();
  foundation::RegisterXMLObjects();
  foundation::RegisterLocaleClasses();

  // Hooks of the foundation filled by this program.
  gui::SetConfigReader(ReadConfigurationValue);
  foundation::SetSoapHttpRequestHook(foundation::TSoapHttpTransport{});
  foundation::hooks::FileItemKind = project::ItemKindOfFile;

  // The embedded engine reads its environment at the first client call, so
  // this comes before any database is opened.
  const TEngineFolders engine = EngineFolders();
  firebird::PrepareRootFolder(engine.Root);
  firebird::UseEngineFolders(engine.Root, engine.Lock, engine.Temp);
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
  // Old stored component descriptions are turned into the XML form on reading.
  database::InstallComponentDescriptionConverter();

  // Nothing else frees the code model's released entities.
  compiler::model::StartSemanticMapCollector();
  FCollectorStarted = true;

  // The GUI: schemes before any window (the wait window paints with them).
  try {
    FApplication = std::make_unique<windowing::TApplication>(argc, argv);
    gui::RegisterColorSchemeResources();
    gui::InitColorSchemes(foundation::ColorSchemesFolder());
    gui::InitPaintingDefaults();
    gui::RegisterEnvironmentCursors();
    gui::InstallErrorDialog();
    gui::DisableWindowsGhosting();
    gui::StartWaitWindowWithStartingText();
    FWaitWindowStarted = true;
    FWaitTextShown = true;

    // Folders left behind by instances that no longer run.
    foundation::DeleteStaleProcessFolders();
  } catch (...) {
    // The threads started so far must not outlive a failed start-up.
    ShutDown();
    throw;
  }
}

TStartup::~TStartup() { ShutDown(); }

void TStartup::ShutDown() {
  FinishStartup();
  if (FWaitWindowStarted)
    gui::StopWaitWindow();
  FWaitWindowStarted = false;
  FApplication.reset();
  if (FCollectorStarted)
    compiler::model::StopSemanticMapCollector();
  FCollectorStarted = false;
  // The dialects' syntax descriptions and the framework documentation are
  // made on first use by whichever thread asks first.
  compiler::frontend::FreeSyntaxDescriptions();
  compiler::frontend::FreeExternalDocs();
}

void TStartup::FinishStartup() {
  if (!FWaitTextShown)
    return;
  FWaitTextShown = false;
  gui::HideWaitWindow(true, true);
}

} // namespace bravel::app
