// The program's wiring of the debugger core.
#include "apps/bravel/DebuggerWiring.h"

#include "debug/BrowserDebuggerLibrary.h"
#include "debug/DwarfDebugInfoReader.h"
#include "debug/MonitorTexts.h"
#include "debug/gui/DebugPanels.h"
#include "debug/VappHost.h"
#include "compiler/build/BuildTasks.h"
#include "database/DBFireBird_IBO.h"
#include "database/StorageRecord.h"
#include "foundation/Folders.h"
#include "project/ProjectOptions.h"
#include "foundation/MainThread.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/Vapp.h"
#include "shell/DebugCommands.h"
#include "shell/MainForm.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace bravel::app {
namespace {

namespace gui = foundation::gui;

std::unique_ptr<TProjectDebugAdapter> GAdapter;
bool GInstalled = false;
bool GHostStarted = false;

// The local host's SOAP proxy relays to the project's own services: those
// under its application's base URL and the ports its program serves on
// this computer. Read when the project opens and again at each run, as the
// URL and the ports may change.
void UpdateHostServiceUrls(const project::TBRProject *project) {
  if (!GHostStarted)
    return;
  std::vector<std::string> urls;
  if (const project::TVapp *vapp = project ? project->GetVapp() : nullptr; vapp && !vapp->BaseURL().empty())
    urls.push_back(vapp->BaseURL());
  if (project && project->HasServerSide())
    for (const auto &[scheme, port] : {std::pair{"http", project->HTTPPort}, std::pair{"https", project->HTTPSPort},
                                       std::pair{"http", project->RunHTTPPort}, std::pair{"https", project->RunHTTPSPort}})
      urls.push_back(std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/");
  debug::VappHost().SetServiceUrls(std::move(urls));
}

// The folder the local host serves a project without server side from;
// none for a project with one, or without a project.
void UpdateHostPublicFolder(const project::TBRProject *project) {
  if (GHostStarted)
    debug::VappHost().SetPublicFolder(project && !project->HasServerSide() ? project->GetPublicFolder(true)
                                                                          : std::string());
}

} // namespace

bool TProjectDebugAdapter::HasServerSide() const { return FProject.HasServerSide(); }
bool TProjectDebugAdapter::HasBrowserSide() const { return FProject.HasBrowserSide(); }
std::string TProjectDebugAdapter::TargetPlatform() const { return FProject.TargetPlatform; }
int TProjectDebugAdapter::VappType() const { return FProject.VappType; }
void TProjectDebugAdapter::ChooseRunPorts() { FProject.ChooseRunPorts(); }
void TProjectDebugAdapter::RunPortsTaken() { project::ReleaseRunPorts(); }
int TProjectDebugAdapter::RunHTTPPort() const { return FProject.RunHTTPPort; }
int TProjectDebugAdapter::RunHTTPSPort() const { return FProject.RunHTTPSPort; }

std::string TProjectDebugAdapter::RunURL(foundation::TBRObject *item) {
  UpdateHostServiceUrls(&FProject);
  // The project's kind may have changed since it opened: a project without
  // server side runs from its public folder.
  UpdateHostPublicFolder(&FProject);
  auto *projectItem = dynamic_cast<project::TBRProjectItem *>(item);
  std::string url = project::GetRunURL(projectItem ? *projectItem : FProject);
  // The item's URL names the configured port; the run may have another.
  if (!FProject.HasServerSide() || FProject.HTTPPort == FProject.RunHTTPPort)
    return url;
  const auto base = [](int port) { return "http://127.0.0.1" + (port != 80 ? ":" + std::to_string(port) : "") + "/"; };
  const std::string configured = base(FProject.HTTPPort);
  if (url.compare(0, configured.size(), configured) == 0)
    url = base(FProject.RunHTTPPort) + url.substr(configured.size());
  return url;
}

std::string TProjectDebugAdapter::ProgramFile() const {
  const project::TProjectFiles files = FProject.Files();
  const std::string program = files.ProjectFolder() + "/" + files.BaseName();
  // fpc writes the program's name in lower case.
  const std::string lower = files.ProjectFolder() + "/" + rtl::LowerCase(files.BaseName());
  std::error_code error;
  return std::filesystem::is_regular_file(program, error) || !std::filesystem::is_regular_file(lower, error)
             ? program
             : lower;
}

std::string TProjectDebugAdapter::ProjectFolder() const { return FProject.Files().ProjectFolder(); }

std::string TProjectDebugAdapter::BuildFolder() const { return FProject.GetBuildFolder(true); }

std::string TProjectDebugAdapter::Name() const {
  return foundation::MakeIdentifierName(std::filesystem::path(FProject.FileName).stem().string());
}

std::vector<std::pair<std::string, std::string>> TProjectDebugAdapter::ServerSources() const {
  std::vector<project::TBRProjectItem *> items{&FProject};
  FProject.CollectItems(items);
  std::vector<std::pair<std::string, std::string>> sources;
  for (project::TBRProjectItem *item : items) {
    if (!item->HasServerCode())
      continue;
    foundation::TBRMemoryStream code;
    item->SaveSourceToStream(&code, int(database::sdServerCode));
    if (!code.Bytes().empty())
      sources.emplace_back(item->GetName(), std::string(code.Bytes()));
  }
  return sources;
}

void TEnvironmentDebugServices::ShowInformation(const std::string &text) {
  gui::ShowMessageDialog(text, gui::mtInformation, gui::mbOK);
}

void TEnvironmentDebugServices::WriteToOutputPanel(const std::string &text, bool replaceLast) {
  if (shell::TMainForm *form = shell::TMainForm::Instance())
    form->WriteOutputText(text, replaceLast);
}

bool TEnvironmentDebugServices::AskYesNo(const std::string &text) {
  return gui::ShowMessageDialog(text, gui::mtConfirmation, gui::mbYes | gui::mbNo) == gui::mrYes;
}

bool TEnvironmentDebugServices::AskOKCancel(const std::string &text) {
  return gui::ShowMessageDialog(text, gui::mtConfirmation, gui::mbOK | gui::mbCancel) == gui::mrOk;
}

std::string TEnvironmentDebugServices::ColorSchemeName() { return gui::ColorSchemeManager().GetCurrentSchemeName(); }

void TEnvironmentDebugServices::SetRunButton(const std::string &action, const std::string &glyph, bool now) {
  (void)action;
  if (shell::TMainForm *form = shell::TMainForm::Instance())
    form->SetApplication2Glyph(glyph, now);
}

void TEnvironmentDebugServices::RunStateChanged(uint8_t, uint8_t state) {
  if (state == debug::rsPaused || state == debug::rsPausedNoSource)
    shell::RefreshWatches();
}

void TEnvironmentDebugServices::StackFramesBeginUpdate() {
  if (debug::gui::TCallStackPanel *panel = debug::gui::CallStackPanel())
    panel->BeginUpdate();
}

void TEnvironmentDebugServices::AddStackFrame(uint8_t kind, const std::string &fileName, int32_t line,
                                              const std::string &caption) {
  if (debug::gui::TCallStackPanel *panel = debug::gui::CallStackPanel())
    panel->AddFrame(kind, fileName, caption, line);
}

void TEnvironmentDebugServices::StackFramesEndUpdate() {
  if (debug::gui::TCallStackPanel *panel = debug::gui::CallStackPanel())
    panel->EndUpdate();
}

void TEnvironmentDebugServices::AddToLogPanel(const std::string &text) { debug::gui::AddToLogPanel(text); }

void TEnvironmentDebugServices::ShowOutputPanel() { shell::ShowDockPanel("Output"); }

void TEnvironmentDebugServices::ClearSessionPanels() {
  if (shell::TMainForm *form = shell::TMainForm::Instance())
    form->ClearOutput();
  // The frames of the last session's stop are gone with it.
  if (debug::gui::TCallStackPanel *panel = debug::gui::CallStackPanel()) {
    panel->BeginUpdate();
    panel->EndUpdate();
  }
}

namespace {

class TDwarfReaders final : public debug::TDebugInfoReaderFactory {
public:
  std::unique_ptr<debug::TDebugInfoReader> MakeReader() override { return debug::MakeDwarfDebugInfoReader(); }
};

TDwarfReaders GDwarfReaders;

// The environment's own database connections' SQL, as the options say.
class TEnvironmentSQLMonitor final : public database::TSQLMonitor {
public:
  void Write(const std::string &text) override {
    // Any thread: the record joins the SQL monitor on the main thread,
    // marked as the environment's own.
    if (QCoreApplication *application = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          application,
          [text] {
            if (debug::TDebugger *debugger = debug::DebuggerIfMade())
              debugger->Monitors().Monitor(debug::mkSQL).Add(std::string(), text, 1);
          },
          Qt::QueuedConnection);
  }
  bool TraceSettings(const std::string &, std::string &options, bool &enabled) override {
    options = Filter;
    enabled = Designer;
    return true;
  }
  // Taken once at start-up: drivers are made on any thread.
  bool Designer = false;
  std::string Filter;
};

TEnvironmentSQLMonitor GSQLMonitor;

void InstallDebugger(debug::TDebugServices &services) {
  foundation::RegisterService<debug::TDebugServices>(&services);
  debug::SetBrowserDebuggerLibraryPath(foundation::InstallFolder() + "/libbrdbg.so");
  foundation::RegisterService<debug::TDebugInfoReaderFactory>(&GDwarfReaders);
  debug::Debugger();
  // The monitors' switches and SQL filter of the configuration file, which
  // each session writes into the project's "Monitor.txt".
  try {
    const auto settings = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    debug::Debugger().MonitorOptions().Load(*settings);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "The monitor options were not read: %s\n", error.what());
  }
  // The environment's own database connections are traced into the SQL
  // monitor when "Monitor Designer SQL" is on, with the options' filter
  // (taken once here: drivers are made on any thread).
  bool designer = false;
  std::string filter;
  debug::Debugger().MonitorOptions().InitSQLMonitorFilter(database::TDBFireBird_IBO::DefaultTraceOptions(), designer,
                                                          filter);
  GSQLMonitor.Designer = designer;
  GSQLMonitor.Filter = filter;
  foundation::RegisterService<database::TSQLMonitor>(&GSQLMonitor);
  // A cleared compiler cache takes the line maps of the old generated code
  // with it (on the main thread, which owns the debugger).
  static struct TLineMapsClearing final : compiler::build::TBuildCacheObserver {
    void BuildCacheCleared() override {
      struct TClear final : foundation::TMainThreadAction {
        void Execute() override {
          if (debug::TDebugger *debugger = debug::DebuggerIfMade())
            debugger->ClearCrossReferences();
        }
      } clear;
      foundation::RunInMainThread(clear);
    }
  } clearing;
  foundation::RegisterService<compiler::build::TBuildCacheObserver>(&clearing);
  GInstalled = true;
}

} // namespace

void StartLocalHost(const std::vector<std::string> &args) {
  try {
    debug::VappHost().Start(args);
    GHostStarted = true;
  } catch (const std::exception &error) {
    // The environment works without its host; browser-only projects then
    // cannot run.
    std::fprintf(stderr, "The local application host did not start: %s\n", error.what());
    debug::FreeVappHost();
  }
}

std::string LocalHostPortText() {
  if (!GHostStarted)
    return {};
  const int32_t port = debug::VappHost().HttpPort();
  return port == 80 ? std::string() : ":" + std::to_string(port);
}

namespace {

void UninstallDebugger() {
  if (GHostStarted)
    debug::FreeVappHost();
  GHostStarted = false;
  if (!GInstalled)
    return;
  GInstalled = false;
  foundation::UnregisterService<compiler::build::TBuildCacheObserver>();
  foundation::UnregisterService<database::TSQLMonitor>(&GSQLMonitor);
  if (debug::IsDebugging())
    debug::Debugger().StopSession(true);
  debug::FreeDebugger();
  debug::UnloadBrowserDebuggerLibrary();
  foundation::UnregisterService<debug::TDebugInfoReaderFactory>(&GDwarfReaders);
  GAdapter.reset();
  foundation::UnregisterService<debug::TDebugServices>();
}

} // namespace

foundation::TStartupStep DebuggerStep(debug::TDebugServices &services) {
  return {"Debugger", [&services] { InstallDebugger(services); }, UninstallDebugger, {}};
}

void DebuggerProjectOpened(project::TBRProject &project) {
  if (!GInstalled)
    return;
  // A project without server side runs on the local host from its public folder.
  UpdateHostPublicFolder(&project);
  UpdateHostServiceUrls(&project);
  auto adapter = std::make_unique<TProjectDebugAdapter>(project);
  debug::Debugger().SetProject(adapter.get());
  GAdapter = std::move(adapter);
  // The breakpoints of the project's settings, read from its own record.
  if (!project.Data)
    return;
  const bool checkedOut = project.Data->CheckOut(false, true);
  if (foundation::TXMLIniFile *settings = project.Data->GetConfig()) {
    debug::Debugger().LoadState(*settings);
    shell::LoadWatches(debug::LoadWatchSettings(*settings));
  }
  if (checkedOut)
    project.Data->CheckIn(false);
  debug::gui::RefillBreakpointsPanel();
}

void DebuggerProjectClosed(project::TBRProject &project) {
  if (!GInstalled || !GAdapter || &GAdapter->Project() != &project)
    return;
  UpdateHostPublicFolder(nullptr);
  UpdateHostServiceUrls(nullptr);
  // The breakpoints go into the project's settings when the user changed
  // them; an unchanged project's record is not written.
  if ((debug::Debugger().StateChanged() || shell::WatchesChanged()) && project.Data)
    try {
      project.Data->WithWritableCopy([&project](database::TStorageRecord *) {
        if (foundation::TXMLIniFile *settings = project.Data->GetConfig()) {
          debug::Debugger().SaveState(*settings);
          debug::SaveWatchSettings(*settings, shell::WatchSettings());
        }
      });
    } catch (const std::exception &error) {
      std::fprintf(stderr, "The breakpoints were not saved: %s\n", error.what());
    }
  debug::Debugger().ClearProject(GAdapter.get());
  GAdapter.reset();
  shell::LoadWatches({});
  debug::gui::ClearBreakpointsPanel();
  debug::gui::ClearLogPanel();
}

} // namespace bravel::app
