// The deployment data, its settings and the hosting account's options.
#include "deploy/DeploymentData.h"
#include "deploy/DeploymentThread.h"
#include "deploy/Messages.h"

#include "foundation/Credentials.h"
#include "foundation/Dispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <thread>

namespace bravel::deploy {

namespace {

// Holds what a deployment works with: settings from the configuration file, the hosting account's
// nodes and servers, and TDeploymentData, the state shared by the main thread and a background
// thread. StartThread launches the thread, which marks its work through BeginStep, SetProgress and
// EndStep, while RunSteps keeps the main thread serving messages until the completion has run. The
// shared link lets the destructor part from a running thread, and a global counter lets
// WaitForDeploymentThreads wait for the last one. DeploymentServicesStep must have bound the
// completion message before a thread hands a completion over.
constexpr char ConfigurationRoot[] = "Configuration";

// The main dispatcher's message that runs a finished run's completion: the
// long parameter carries the completion.
constexpr uint32_t DeploymentCompletionMessage = 0x2461;

std::unique_ptr<foundation::TXMLIniFile> OpenConfiguration(bool readOnly) {
  return foundation::OpenXMLIniFile(foundation::ConfigFileName(), ConfigurationRoot, readOnly, false, true);
}

// The five counts of "a|b|c|d|e"; a missing or non-numeric part is 0.
std::array<int64_t, 5> SpaceCounts(const std::string &text) {
  std::array<int64_t, 5> counts{};
  size_t start = 0;
  for (size_t i = 0; i < counts.size() && start <= text.size(); ++i) {
    // Traced with "10|x|3": the counts become 10, 0, 3, 0 and 0, the loop ending at the part
    // without a bar. Parts after the fifth are ignored.
    const size_t bar = text.find('|', start);
    const std::string part = rtl::Trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    try {
      size_t used = 0;
      const long long value = part.empty() ? 0 : std::stoll(part, &used);
      // The number must use up the whole part, so "12a" counts as 0 and not as 12. A number too
      // large for the type throws in stoll and becomes 0 as well.
      counts[i] = used == part.size() ? value : 0;
    } catch (const std::exception &) {
      counts[i] = 0;
    }
    if (bar == std::string::npos)
      break;
    start = bar + 1;
  }
  return counts;
}

// Position of the first occurrence of needle in text, ignoring ASCII case.
size_t FindText(const std::string &text, const std::string &needle) {
  // Lowering ASCII letters does not change the length, so the position found also holds in the
  // original text.
  return rtl::LowerCase(text).find(rtl::LowerCase(needle));
}

std::mutex WaitMutex;
std::condition_variable WaitCondition;
std::atomic<int> RunningThreads{0};

} // namespace

// Each field is passed as its own default, so a key absent from the file leaves the value it had
// before the call.
void TDeploymentSettings::Read() {
  std::unique_ptr<foundation::TXMLIniFile> config = OpenConfiguration(true);
  const char *section = DeploymentSettingsSection;
  AccountServiceURL = config->ReadString(section, "AccountServiceURL", AccountServiceURL);
  HostingDomain = config->ReadString(section, "HostingDomain", HostingDomain);
  AgentPort = config->ReadInteger(section, "AgentPort", AgentPort);
  AllowPlainHttp = config->ReadBool(section, "AllowPlainHttp", AllowPlainHttp);
  CAFile = config->ReadString(section, "CAFile", CAFile);
  XDeltaProgram = config->ReadString(section, "XDeltaProgram", XDeltaProgram);
  GbakProgram = config->ReadString(section, "GbakProgram", GbakProgram);
  ServicePollLimit = config->ReadInteger(section, "ServicePollLimit", ServicePollLimit);
  DatabaseAdminUser = config->ReadString(section, "DatabaseAdminUser", DatabaseAdminUser);
}

std::string ReadDatabaseAdminPassword() {
  std::unique_ptr<foundation::TXMLIniFile> config = OpenConfiguration(true);
  // The password is stored in protected form only, so it must be read and written through this
  // pair of functions and not directly from the configuration.
  return foundation::UnprotectPassword(config->ReadString(DeploymentSettingsSection, DatabaseAdminPasswordKey, ""));
}

void WriteDatabaseAdminPassword(const std::string &password) {
  std::unique_ptr<foundation::TXMLIniFile> config = OpenConfiguration(false);
  config->WriteString(DeploymentSettingsSection, DatabaseAdminPasswordKey, foundation::ProtectPassword(password));
}

// These names and folders are worked out from FileName at each call and not stored, so they follow
// the project when its file name changes.
std::string TDeploymentProject::Name() const { return project::TProjectFiles(FileName()).BaseName(); }
std::string TDeploymentProject::ProjectDir() const { return project::TProjectFiles(FileName()).ProjectFolder(); }
std::string TDeploymentProject::BuildDir() const { return project::TProjectFiles(FileName()).BuildFolder(true); }
std::string TDeploymentProject::DeploymentDir() const {
  return project::TProjectFiles(FileName()).DeploymentFolder(true);
}
std::string TDeploymentProject::ResourceDir() const {
  TDeploymentProject &self = const_cast<TDeploymentProject &>(*this);
  return project::TProjectFiles(FileName()).ResourceFolder(true, self.HasFeature(0));
}
std::string TDeploymentProject::LanguagesDir() const {
  return project::TProjectFiles(FileName()).LanguagesFolder(true);
}
std::string TDeploymentProject::WithExtension(const std::string &extension) const {
  return project::TProjectFiles(FileName()).WithExtension(extension);
}

std::string TResourceFileMacro::DisplayName() const {
  if (Local)
    return Local->FileName;
  return Server ? Server->FileName : std::string();
}

// ---------------------------------------------------------------------------
// Server options

TDeploymentServerOptions::TDeploymentServerOptions(TADS_DeploymentOptions &source, std::string hostingDomain)
    : FHostingDomain(std::move(hostingDomain)) {
  // All pointers are taken into this object's lists before any entry leaves the source, which is
  // empty afterwards; the caller must not expect to find its nodes there.
  for (int i = 0; i < source.Nodes.Count(); ++i)
    Nodes.emplace_back(source.Nodes.Item(i));
  // Deleting from the end keeps the remaining indexes valid, as no entry moves up.
  for (int i = source.Nodes.Count() - 1; i >= 0; --i)
    source.Nodes.Delete(i);
  // Ordered by the name shown to the user; a stable sort leaves nodes with equal names in the
  // order in which the source listed them.
  std::stable_sort(Nodes.begin(), Nodes.end(),
                   [](const auto &a, const auto &b) { return NodeDisplayName(*a) < NodeDisplayName(*b); });
  for (int i = 0; i < source.Servers.Count(); ++i)
    Servers.emplace_back(source.Servers.Item(i));
  for (int i = source.Servers.Count() - 1; i >= 0; --i)
    source.Servers.Delete(i);
  std::stable_sort(Servers.begin(), Servers.end(),
                   [](const auto &a, const auto &b) { return ServerDisplayName(*a) < ServerDisplayName(*b); });
  Locations.Assign(source.Locations);
  NodesAssetCount = source.NodesAssetCount;
  NodesInUseCount = source.NodesInUseCount;
}

// The node searches and counts in this class go through this test, so a node without a project or
// already deallocated stays in Nodes but is not found.
bool TDeploymentServerOptions::IsUsableNode(const TADS_NodeAllocation &node) {
  return !node.ProjectName.empty() && !node.IsDeallocated;
}

// The pointer returned here and by the node searches still belongs to this object and must not be
// deleted or kept beyond it. Null means that nothing matched.
TADS_ServerAllocation *TDeploymentServerOptions::FindServerByDomain(const std::string &domain) const {
  for (const auto &server : Servers)
    if (rtl::SameText(server->DomainName, domain))
      return server.get();
  return nullptr;
}

TADS_NodeAllocation *TDeploymentServerOptions::FindNodeByDomain(const std::string &domain) const {
  for (const auto &node : Nodes)
    if (IsUsableNode(*node) && rtl::SameText(node->DomainName, domain))
      return node.get();
  return nullptr;
}

TADS_NodeAllocation *TDeploymentServerOptions::FindNodeByID(const std::string &nodeID) const {
  for (const auto &node : Nodes)
    if (IsUsableNode(*node) && rtl::SameText(node->NodeID, nodeID))
      return node.get();
  return nullptr;
}

bool TDeploymentServerOptions::HasProjectNode(const std::string &projectName) const {
  return std::any_of(Nodes.begin(), Nodes.end(), [&](const auto &node) {
    return IsUsableNode(*node) && rtl::SameText(node->ProjectName, projectName);
  });
}

bool TDeploymentServerOptions::HasUsableNode() const {
  return std::any_of(Nodes.begin(), Nodes.end(), [](const auto &node) { return IsUsableNode(*node); });
}

// An empty address counts the project's nodes on all servers.
int TDeploymentServerOptions::CountProjectNodes(const std::string &projectName, const std::string &ipAddress) const {
  return int(std::count_if(Nodes.begin(), Nodes.end(), [&](const auto &node) {
    return IsUsableNode(*node) && rtl::SameText(node->ProjectName, projectName) &&
           (ipAddress.empty() || rtl::SameText(node->IPAddress, ipAddress));
  }));
}

std::string TDeploymentServerOptions::NodeDisplayName(const TADS_NodeAllocation &node) {
  return node.Description.empty() ? node.DomainName : node.Description;
}

// With the hosting domain "host", "Shop.Host" is cut at position 5 to "Shop." and then loses its
// dot, giving "Shop". A domain that does not contain the hosting domain is kept whole.
std::string TDeploymentServerOptions::NodeSubdomain(const TADS_NodeAllocation &node) const {
  std::string subdomain = node.DomainName;
  const size_t at = FHostingDomain.empty() ? std::string::npos : FindText(subdomain, FHostingDomain);
  if (at != std::string::npos)
    subdomain.resize(at);
  if (!subdomain.empty() && subdomain.back() == '.')
    subdomain.pop_back();
  return subdomain;
}

std::string TDeploymentServerOptions::ServerDisplayName(const TADS_ServerAllocation &server) {
  return server.ServerName.empty() ? server.IPAddress : server.ServerName;
}

// Suppose 2|0|1|0|0 is allocated and 2|0|0|0|0 in use. Standard has 0 of 1 used and is accepted;
// Business has 2 of 2 used and gets NoMoreSpace; Plus has no allocation while other types do, and
// gets NoSpaceForType. On success refusal is left untouched.
bool TDeploymentServerOptions::CheckSpace(const std::string &mode, const std::string &grade, const std::string &,
                                          std::string &refusal) const {
  const std::string type = mode + ", " + grade;
  int index = -1;
  // The mode is tested before the grade, so a demonstration counts against the fifth number
  // whatever its grade. An unknown combination keeps -1 and is refused below.
  if (mode == "Demonstration")
    index = 4;
  else if (mode == "Development")
    index = 3;
  else if (grade == "Business")
    index = 0;
  else if (grade == "Plus")
    index = 1;
  else if (grade == "Standard")
    index = 2;
  const std::array<int64_t, 5> allocated = SpaceCounts(NodesAssetCount);
  const std::array<int64_t, 5> inUse = SpaceCounts(NodesInUseCount);
  if (index >= 0 && allocated[size_t(index)] > 0) {
    if (inUse[size_t(index)] < allocated[size_t(index)])
      return true;
    refusal = rtl::Format(messages::NoMoreSpace, type);
    return false;
  }
  // The fifth count is left out of the sum, so an account with demonstration space alone is told
  // that it has no space allocated.
  if (index >= 0 && allocated[0] + allocated[1] + allocated[2] + allocated[3] > 0) {
    refusal = rtl::Format(messages::NoSpaceForType, type);
    return false;
  }
  refusal = messages::NoSpaceAllocated;
  return false;
}

// ---------------------------------------------------------------------------
// Actions

const TDeploymentActionInfo &DeploymentAction(uint8_t action) {
  static const TDeploymentActionInfo actions[] = {
      {"Launch a New Site", "New Site...", "Your Site was Successfully Launched."},
      {"Update an Existing Site", "Updating Site...", "Your Site was Successfully Updated."},
      {"Close Down a Site", "Closing Site...", "Your Site was Successfully Closed Down."},
      {"View Log Files", "", ""},
      {"Make Local Backup", "", ""},
      {"Add/Remove Domain Names", "", ""},
      {"Share With Another Developer", "", ""},
      {"", "", ""},
  };
  // Any number from 7 up selects the empty last entry, so callers always get a valid reference.
  // New actions must go before that entry, with the 7 raised to match.
  return actions[action < 7 ? action : 7];
}

// ---------------------------------------------------------------------------
// Deployment data

TDeploymentData::TDeploymentData(TDeploymentProject &project, TDeploymentSettings settings, bool ctrlShiftHeld,
                                 TDeploymentQuestion question)
    : Project(project), Settings(std::move(settings)), Question(std::move(question)),
      FLink(std::make_shared<TDeploymentLink>()) {
  FLink->Data = this;
  EnsureDeploymentFolder();
  // Asked before the options are copied below, so the answer takes effect in this run and, through
  // the save, in later ones.
  if (ctrlShiftHeld && Question) {
    Project.Options().AutoDeployDirect = Question(messages::ConfirmDirectDeployment);
    Project.Save();
  }
  DirectDeployment = Project.Options().AutoDeployDirect;
  NodeID = Project.Options().AutoDeployNodeID;
  // A direct deployment does not use the hosting account, so its credentials are not read.
  if (!DirectDeployment)
    foundation::ReadHostingCredentials(UserName, Password);
}

TDeploymentData::~TDeploymentData() {
  // The thread finishes the step it is in (its transfers and the build stop
  // early), then touches nothing of ours again.
  FLink->Terminated = true;
  // Wakes a thread that is sleeping on the flag; the flag is set first, so the sleeper finds it
  // true.
  FLink->Terminated.notify_all();
  // A step may wait for the main thread (a project save) while it holds
  // the link: serve the handed-over actions until the step lets go.
  while (!FLink->Mutex.try_lock()) {
    // Locking outright here would deadlock: the step would wait for the main thread, and the main
    // thread for the step.
    foundation::ProcessPendingActions();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Cleared while the mutex is held, so the thread sees either the whole object or none. The mutex
  // is released before the members are destroyed, and the link outlives this object for as long as
  // someone else shares it.
  FLink->Data = nullptr;
  FLink->Mutex.unlock();
}

void TDeploymentData::EnsureDeploymentFolder() {
  const std::string folder = Project.DeploymentDir();
  if (!foundation::DirectoryAccessible(folder))
    foundation::EnsureFolder(folder);
}

void TDeploymentData::StartThread(TStepSet steps, TDeploymentCompletion completion) {
  // One run at a time: a call during a run is ignored, and its completion is not called.
  if (IsBusy())
    return;
  // The bits are cleared before the thread exists, so a step counted as done afterwards was done
  // by this run.
  DoneSteps = DoneSteps & ~steps;
  // The field is set before the start, because the thread clears it when it ends and might
  // otherwise do so too early.
  Thread = new TDeploymentBackgroundThread(*this, steps, std::move(completion));
  Thread->Start();
}

void TDeploymentData::RunSteps(TStepSet steps) {
  bool completed = false;
  // The completion writes to a local variable, which works because this function does not return
  // before the flag is set.
  StartThread(steps, [&completed] { completed = true; });
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  // The wait is limited to one second, so the flag is looked at again even when no message
  // arrives.
  while (!completed) {
    // The thread's main-thread actions (project saves) are served too.
    dispatcher.WaitForMessage(foundation::FirstMessage, foundation::LastMessage,
                              std::chrono::seconds(1));
    dispatcher.ProcessMessages();
  }
}

int RunningDeploymentThreads() { return RunningThreads.load(); }

void WaitForDeploymentThreads() {
  std::unique_lock<std::mutex> lock(WaitMutex);
  // The count is tested under the mutex, so an end reported between the test and the sleep is not
  // missed. No dispatcher messages are served while waiting.
  WaitCondition.wait(lock, [] { return RunningThreads.load() == 0; });
}

void TDeploymentData::BeginStep(uint8_t step) {
  CurrentStep = step;
  StepStarted = rtl::Now();
  Progress = 0;
  // The mutex guards the text alone: a string cannot be read while another thread replaces it,
  // hence the copy returned by CurrentStatusText.
  std::lock_guard<std::mutex> lock(FStatusMutex);
  StatusText = StepTitle(step);
}

void TDeploymentData::EndStep(uint8_t step) {
  // Zero means that no step is running; the step's bit is added to those already done.
  CurrentStep = 0;
  DoneSteps = DoneSteps | Step(step);
}

void TDeploymentData::SetProgress(const std::string &text, double value) {
  // NaN needs its own test because every comparison with it is false, so it would pass both
  // limits. Thus NaN and -0.1 become 0, and 1.2 becomes 1.
  if (std::isnan(value) || value < 0)
    value = 0;
  if (value > 1)
    value = 1;
  {
    std::lock_guard<std::mutex> lock(FStatusMutex);
    StatusText = text;
  }
  Progress = value;
}

std::string TDeploymentData::CurrentStatusText() {
  std::lock_guard<std::mutex> lock(FStatusMutex);
  return StatusText;
}

void TDeploymentData::ReportError(const std::string &message) {
  // Depends on the step still being current, so an error has to be reported before EndStep resets
  // the number. A start error is kept apart and does not overwrite ErrorText.
  if (CurrentStep == 13)
    StartErrorText = message;
  else
    ErrorText = message;
  WriteErrorLog();
  // Taking step 1 out of the done steps makes it count as not yet run after any error.
  DoneSteps = DoneSteps & ~Step(1);
}

void TDeploymentData::WriteErrorLog() {
  EnsureDeploymentFolder();
  const std::string fileName = Project.DeploymentDir() + "/error.log";
  // Appends, so reports of earlier failures are kept. Binary mode leaves the written "\r\n" as it
  // is on every platform.
  std::ofstream log(fileName, std::ios::app | std::ios::binary);
  if (!log)
    throw rtl::EFCreateError(rtl::Format("Cannot create file \"%s\".", fileName));
  const rtl::TFormatSettings &format = rtl::TFormatSettings::Invariant();
  const int kind = Project.Options().VappKind;
  const char *kindName = kind == 0 ? "Palvo Vapp" : kind == 1 ? "Server Vapp" : kind == 2 ? "Browser Vapp" : "";
  const std::string rule(62, '-');
  log << "Time:\t\t" << rtl::FormatDateTime(format.ShortDateFormat + " " + format.LongTimeFormat, rtl::Now(), format)
      << "\r\n"
      << "IDE Version:\t" << Settings.ProductVersion << "\r\n"
      << "Wizard Action:\t" << DeploymentAction(Action).Name << ", multi-page\r\n"
      << "Project Name:\t" << Project.Name() << "\r\n"
      << "Project Kind:\t" << kindName << "\r\n"
      << "Agent Domain:\t" << SessionAgentDomain << "\r\n"
      << "Agent Version:\t" << AgentVersion << "\r\n"
      << "\r\n"
      << rule << "\r\n"
      << StartErrorText << "\r\n"
      << ErrorText << "\r\n"
      << rule << "\r\n"
      << "\r\n\r\n\r\n\r\n\r\n\r\n";
  // Writing is buffered, so a full disk may show only when the stream is flushed.
  if (!log.flush())
    throw rtl::EWriteError(rtl::Format("Cannot write file \"%s\".", fileName));
}

std::string TDeploymentData::AgentBaseURL() const {
  std::string url = std::string(Settings.AllowPlainHttp ? "http://" : "https://") + AgentDomain;
  // Port 0 means the scheme's default and is left out, while 8443 adds ":8443". The result ends
  // with a slash, ready for a page name.
  if (Settings.AgentPort != 0)
    url += ":" + std::to_string(Settings.AgentPort);
  return url + "/Agent.Dll/";
}

std::string TDeploymentData::AppDomainName() const {
  // For a direct deployment AppDomain is already the complete name; otherwise it is only the part
  // in front of the hosting domain.
  return DirectDeployment ? AppDomain : AppDomain + "." + Settings.HostingDomain;
}

std::string TDeploymentData::AppURL() const {
  return std::string(Settings.AllowPlainHttp ? "http://" : "https://") + AppDomainName();
}

std::string TDeploymentData::ModuleFileName() const {
  // The server module as the platform build names it: the library of a
  // server run by an outside web server, else the program; the library
  // when neither is there yet.
  const std::string name = rtl::LowerCase(Project.Name());
  // For a project "Shop" the candidates are "libshop.so" and "shop"; the program is chosen only
  // when it exists and the library does not.
  const std::string library = "lib" + name + ".so";
  if (!foundation::AbsoluteFileExists(Project.ProjectDir() + "/" + library) &&
      foundation::AbsoluteFileExists(Project.ProjectDir() + "/" + name))
    return name;
  return library;
}

std::string TDeploymentData::MetadataFileName() const { return Project.DeploymentDir() + "/" + Project.Name() + "._gb"; }

bool TDeploymentData::HasProjectFeature(int n) {
  // Feature 2 counts only together with feature 0, so ask here and not the project directly.
  if (n == 2)
    return Project.HasFeature(2) && Project.HasFeature(0);
  return Project.HasFeature(n);
}

bool ReadUserHasAgreed() {
  // A missing entry reads as not agreed.
  return OpenConfiguration(true)->ReadBool("Deployment Conditions", "UserHasAgreed", false);
}

void WriteUserHasAgreed(bool agreed) {
  OpenConfiguration(false)->WriteBool("Deployment Conditions", "UserHasAgreed", agreed);
}

// The thread's end: the data's Thread is cleared under the link's mutex and
// every waiter is woken.
void NotifyThreadStarted() { ++RunningThreads; }

void NotifyThreadEnded() {
  // Lowering the count under the mutex keeps a waiter from testing the old value and then sleeping
  // through the notification.
  std::lock_guard<std::mutex> lock(WaitMutex);
  --RunningThreads;
  WaitCondition.notify_all();
}

foundation::TStartupStep DeploymentServicesStep() {
  return {"DeploymentServices",
          [] {
            // The parameter is the address of the sender's function object, not a copy. The
            // handler neither keeps nor frees it, since it is valid only while the sender waits.
            foundation::MainDispatcher().Bind(DeploymentCompletionMessage,
                                              [](uint32_t, uintptr_t, intptr_t lParam) -> intptr_t {
                                                (*reinterpret_cast<const std::function<void()> *>(lParam))();
                                                return 1;
                                              });
          },
          [] { foundation::MainDispatcher().Unbind(DeploymentCompletionMessage); }, {}};
}

// Hands the completion to the main thread and waits until it has run; runs
// it directly on the main thread.
void RunCompletionOnMainThread(const std::function<void()> &completion) {
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  // Calls directly on the owner thread, which could not serve a message while waiting for its own
  // answer.
  if (dispatcher.IsOwnerThread()) {
    completion();
    return;
  }
  // The address stays valid because Send returns only after the handler has run; a posted message
  // would leave it pointing to an object that may be gone.
  dispatcher.Send(DeploymentCompletionMessage, 0, reinterpret_cast<intptr_t>(&completion));
}

} // namespace bravel::deploy
