// The application project on real stores: creating, saving and reopening
// both store kinds in a process of their own, conversion of a one-file
// store, the desktop, refusals and bad input, run ports, the server
// certificate and the server checks.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/tests/FirebirdStore.h"
#include "foundation/BRClasses.h"
#include "foundation/tests/LoopbackSocket.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "project/DatabaseServer.h"
#include "project/MiscProject.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectDescription.h"
#include "project/ProjectManager.h"
#include "project/ProjectSaveAs.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "database/StorageRecord.h"
#include "platform/rtl/SysUtils.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

// Plays the user for the code under test: messages and questions are stored as they arrive, and
// questions are answered from a queue the test fills beforehand. The lists keep growing during a
// test, so a test that checks an exact count after several calls either counts on from the earlier
// entries or clears the list first.
class TScriptedServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }
  // Answers are taken from the front in the order queued. With the queue empty the reply is anNo,
  // so an unexpected question ends in a refusal instead of hanging the test, and its text is still
  // found in Questions. withCancel has no effect: a queued anCancel is returned whether or not it
  // was offered.
  int Ask(const std::string &text, bool withCancel) override {
    (void)withCancel;
    Questions.push_back(text);
    if (Answers.empty())
      return anNo;
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  bool IsDebugging() override { return Debugging; }
  std::vector<std::string> Errors, Informations, Questions;
  std::deque<int> Answers;
  bool Debugging = false;
};

std::string EngineFolder() { return std::string(BRAVEL_BINARY_DIR) + "/temp/firebird"; }

// What the tool prints for a project opened in a process of its own.
std::string Tool(const std::string &arguments) {
  // The engine folder is quoted here, but arguments goes to the shell as it is, so callers put
  // their own quotes around paths. Standard error joins the output, so a complaint from the tool
  // shows up in the compared text.
  std::string command = std::string(BRAVEL_BINARY_DIR) + "/tools/projectdump/projectdump '" + EngineFolder() +
                        "' " + arguments + " 2>&1";
  FILE *tool = popen(command.c_str(), "r");
  if (!tool)
    return "<projectdump did not start>";
  std::string output;
  char buffer[4096];
  // fread returns 0 at the end of the output, which ends the loop. The pipe is read to its end
  // before pclose waits for the tool, and the exit status is dropped: tests judge the text alone.
  while (size_t read = fread(buffer, 1, sizeof buffer, tool))
    output.append(buffer, read);
  pclose(tool);
  return output;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string &folder) {
  // Two snapshots are equal only when the same paths hold the same bytes, so an added, removed or
  // changed file shows as a difference. Folders get a marker entry, otherwise a newly made empty
  // folder would go unnoticed. Times and permissions are not compared.
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().string()] = rtl::ReadFileBytes(entry.path().string());
    else
      files[entry.path().string()] = "<folder>";
  return files;
}

// Gives each test an engine prepared once for the suite, a fresh folder of its own below Work, and
// newly registered drivers and services. The registries hold pointers to the fixture's own
// members, so what SetUp registers has to be taken out again in TearDown before those members are
// destroyed.
class RealProjectTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("project"); }

  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // The folder is named after the test and outlives the run, so what an earlier run left has to
    // go first; otherwise a test that creates a store would meet an old one.
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Per-user data is directed into the test's folder. The variable is part of the environment,
    // so the processes started by Tool inherit it and look in the same place.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
  }
  void TearDown() override {
    // Closing comes first, while the services and the drivers it may need are still registered. It
    // also covers a test that left its project open or stopped at a failed assertion.
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }

  // A new project, opened in its editor; the manager's project from now on.
  TBRProject &Create(const std::string &fileName) {
    // Not deleted here, because the project passes to the manager. The reference returned is good
    // until CloseCurrentProject, and the tests stop using it from there on.
    auto *project = new TBRProject(Folder + fileName, "utf-8", 0, true);
    project->Open(false, 0);
    return *project;
  }
  TBRProjectItem &AddItem(TBRProject &project, const std::string &name, uint8_t kind, const std::string &code) {
    auto item = std::make_unique<TBRProjectItem>(&project, name);
    // The kind is set while the item is still held here, so the project receives an item whose
    // kind is already known. After the move below only the reference returned by the project may
    // be used.
    item->Kind = kind;
    TBRProjectItem &added = project.AddItem(std::move(item));
    // Writing takes three steps in this order: check the item out, write to its edit stream, check
    // it in. The length comes from code.size(), not from a terminator, so code with zero bytes
    // inside is stored whole.
    EXPECT_TRUE(added.Data->CheckOut(true, true));
    foundation::TBRMemoryStream *stream = added.Data->GetEditStream(ssServer);
    stream->Write(code.data(), int32_t(code.size()));
    added.Data->CheckIn(false);
    return added;
  }

  static inline std::string Work;
  std::string Folder;
  TScriptedServices Services;
  TProjectManager Manager;
};

// Every option away from its default, the kinds kept usable.
void SetEveryOption(TBRProject &project) {
// Uses just the key and the field of an option; the other macro parameters are ignored. As the
// option list itself drives the expansion, an option added there is changed here without further
// work.
#define BRAVEL_SET_OPTION(key, section, kind, field, def) Change(project.field, key);
  // The new value is chosen by the field's type at compile time: text becomes its key plus " set",
  // a flag is inverted, a number grows by 7, and the remaining type gets two entries.
  // CertificateFile thus becomes "CertificateFile set", the text the reopening test looks for.
  auto Change = [](auto &field, const char *key) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, std::string>)
      field = std::string(key) + " set";
    else if constexpr (std::is_same_v<T, bool>)
      field = !field;
    else if constexpr (std::is_same_v<T, int32_t>)
      field += 7;
    else
      field = {"DEBUG", "TRACE"};
  };
  BRAVEL_PROJECT_OPTIONS(BRAVEL_SET_OPTION)
#undef BRAVEL_SET_OPTION
  project.BrowserCharSet = "windows-1252";
  // These assignments have to follow the expansion above, since they replace generic values such
  // as a number raised by 7 with ones the project can work with.
  project.VappKind = 1;
  project.VappType = 1;
  project.PluginUsesSubdomain = true;
  project.MainFormName = "Main";
  project.UseFormAsDefaultPage = true;
  project.HiddenTables.clear();
  project.AddHiddenTable("Orders");
  project.AddHiddenTable("customers");
  // One entry goes and another comes in, so the list differs by a removal as well as by an
  // addition.
  project.MimeTypes.Remove(project.MimeTypes.FindByExt("zip"));
  project.MimeTypes.Add("bvx", "application/x-bravel");
}

TEST_F(RealProjectTest, EveryOptionSurvivesReopeningInANewProcess) {
  // The extension selects the store kind: bvs is the one-file store, bvp the folder store. Both go
  // through the same steps and must give the same result.
  for (const char *fileName : {"Options.bvs", "Options.bvp"}) {
    SCOPED_TRACE(fileName);
    TBRProject &project = Create(fileName);
    SetEveryOption(project);
    AddItem(project, "Orders", ikTable, "table code");
    AddItem(project, "Main", ikForm, "form code");
    ASSERT_TRUE(project.Save()) << ::testing::PrintToString(Services.Errors);
    // The description is taken from the project in memory; the tool later makes its own from the
    // disk in another process. An option that was not saved would therefore come back with its
    // default and make the two texts differ.
    std::string expected = DescribeProject(project);
    // Guards the comparison below: two descriptions that both left the options out would be equal
    // too.
    EXPECT_NE(expected.find("CertificateFile=CertificateFile set"), std::string::npos);
    ASSERT_TRUE(Manager.CloseCurrentProject());
    EXPECT_EQ(Manager.Project, nullptr);
    EXPECT_EQ(Tool("describe '" + Folder + fileName + "'"), expected);
    EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
  }
}

TEST_F(RealProjectTest, ConvertedOneFileProjectOpensWithTheSameRecords) {
  TBRProject &project = Create("App.bvs");
  AddItem(project, "Orders", ikTable, "table");
  // The explicit length of 11 keeps the zero byte in the middle: 4 letters, the zero, 5 letters
  // and the byte FF. Without it the string would end after "form" and the conversion would not be
  // tried on binary code.
  AddItem(project, "Main", ikForm, std::string("form\0bytes\xff", 11));
  AddItem(project, "Util", ikModule, "unit Util;");
  project.HiddenTables = {"Secret"};
  // Run before saving, so the form it picks is part of both the saved store and the expected
  // description.
  project.ResolveDefaultPage();
  EXPECT_EQ(project.MainFormName, "Main");
  ASSERT_TRUE(project.Save());
  std::string expected = DescribeProject(project);
  Manager.ConvertToMultiFileProject(Folder + "App.bvp");
  ASSERT_TRUE(fs::exists(Folder + "App.bvp"));
  // A target that exists already is left alone.
  std::string converted = rtl::ReadFileBytes(Folder + "App.bvp");
  Manager.ConvertToMultiFileProject(Folder + "App.bvp");
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "App.bvp"), converted);
  ASSERT_TRUE(Manager.CloseCurrentProject());
  EXPECT_EQ(Tool("describe '" + Folder + "App.bvp'"), expected);
}

TEST_F(RealProjectTest, DesktopRestoresItemsOrderAndActiveItemInANewProcess) {
  TBRProject &project = Create("Desk.bvp");
  TBRProjectItem &form = AddItem(project, "Form1", ikForm, "f");
  TBRProjectItem &query = AddItem(project, "Query1", ikQuery, "q");
  TBRProjectItem &module = AddItem(project, "Module1", ikModule, "m");
  ASSERT_TRUE(project.Save());
  form.Open(false, 0);
  query.Open(false, 0);
  module.Open(false, 0);
  // Opening an item that is already open makes it the active one without moving it: the order
  // stays Form1, Query1, Module1 while Query1 becomes active. Without this second call the active
  // item would also be the last one, and the two could not be told apart.
  query.Open(false, 0);
  // The desktop is saved while the project and its items are still open, as closing takes away
  // what is to be recorded.
  Manager.SaveDesktop();
  ASSERT_TRUE(Manager.CloseCurrentProject());
  EXPECT_EQ(Tool("desktop"), "Form1\nQuery1\nModule1\nactive Query1\n");
}

TEST_F(RealProjectTest, NewerProjectRefusedWithNoIsFreedAndNothingIsWritten) {
  TBRProject &project = Create("Newer.bvp");
  AddItem(project, "Orders", ikTable, "t");
  ASSERT_TRUE(project.Save());
  // The version is raised in the store after the save, and the reopened project below still
  // reports 99, so no further save is needed for it.
  project.SetStoredVersion(0, 99);
  EXPECT_EQ(project.StoredVersion(0), 99);
  ASSERT_TRUE(Manager.CloseCurrentProject());
  // Taken after closing, so whatever closing writes is already included and a difference can come
  // only from the refused opening.
  auto before = Snapshot(Folder);
  Services.Answers = {anNo};
  Manager.OpenProject(Folder + "Newer.bvp");
  ASSERT_EQ(Services.Questions.size(), 1u);
  EXPECT_EQ(Services.Questions[0], msg::NewerProject);
  EXPECT_EQ(Manager.Project, nullptr);
  EXPECT_EQ(Snapshot(Folder), before);
  // Yes opens it.
  Services.Answers = {anYes};
  Manager.OpenProject(Folder + "Newer.bvp");
  ASSERT_NE(Manager.Project, nullptr);
  EXPECT_EQ(Manager.Project->StoredVersion(0), 99);
  EXPECT_NE(Manager.Project->FindTable("orders"), nullptr);
}

// Answers a fixed status and counts the update steps.
class TFixedUpgrader : public TProjectUpgrader {
public:
  int CheckProjectVersion(TBRProject &, std::string &message) override {
    message = "the reason";
    return Status;
  }
  void PrepareProjectUpdate(TBRProject &) override { Steps += "prepare;"; }
  // Steps is a log whose order matters. The step also records whether the project had its editor
  // at that moment, which shows that the update runs on a project that is already open.
  void UpdateProject(TBRProject &project) override { Steps += project.HasEditor() ? "update open;" : "update;"; }
  void RequestLoadAndBind(TBRProject &) override { Steps += "bind;"; }
  int Status = 0;
  std::string Steps;
};

TEST_F(RealProjectTest, OlderProjectIsUpdatedOpenedOrRefusedAsAnswered) {
  Create("Old.bvp").Save();
  ASSERT_TRUE(Manager.CloseCurrentProject());
  TFixedUpgrader upgrader;
  foundation::RegisterService<project::TProjectUpgrader>(&upgrader);
  struct TCase {
    int Status, Answer;
    bool Opened;
    const char *Steps;
    const char *Information;
  };
  // Status 3 needs an update: Yes runs the steps and opens, No explains that the update is
  // required, Cancel just stops. Status 2 may be opened as it is, so No opens without any step.
  // Status 4 is refused with the upgrader's reason and asks nothing, so its queued answer stays
  // unused.
  const TCase cases[] = {
      {3, anYes, true, "prepare;update open;bind;", ""},
      {3, anNo, false, "", msg::UpdateRequired},
      {3, anCancel, false, "", ""},
      {2, anNo, true, "", ""},
      {2, anCancel, false, "", ""},
      {4, anYes, false, "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Status << " " << c.Answer);
    upgrader.Status = c.Status;
    upgrader.Steps.clear();
    // Assigning replaces the whole queue, so an answer left over from one case cannot reach the
    // next. The lists are emptied for the same reason, as the checks below look at one case at a
    // time.
    Services.Answers = {c.Answer};
    Services.Questions.clear();
    Services.Informations.clear();
    Services.Errors.clear();
    Manager.OpenProject(Folder + "Old.bvp");
    EXPECT_EQ(Manager.Project != nullptr, c.Opened);
    EXPECT_EQ(upgrader.Steps, c.Steps);
    EXPECT_EQ(Services.Informations.empty() ? "" : Services.Informations.back(), std::string(c.Information));
    if (c.Status == 4) {
      EXPECT_TRUE(Services.Questions.empty());
      ASSERT_EQ(Services.Errors.size(), 1u);
      EXPECT_EQ(Services.Errors[0], "The project \"" + Folder + "Old.bvp\"\r\ncannot be opened for the following "
                                    "reason:\r\n\r\nthe reason");
    } else {
      EXPECT_EQ(Services.Questions, std::vector<std::string>{msg::OlderProject});
    }
    // Runs after refused cases too, where no project is open; closing nothing also counts as
    // success.
    ASSERT_TRUE(Manager.CloseCurrentProject());
  }
  foundation::UnregisterService<project::TProjectUpgrader>();
}

// The open dialog's choice: a project among other files opens only the
// project.
class TChoosingServices : public TScriptedServices {
public:
  // An empty choice stands for a cancelled dialog. The first OpenProject("") in the test below
  // relies on this: the dialog is shown because no name is given, and nothing opens.
  bool ShowOpenProjectDialog(std::vector<std::string> &fileNames) override {
    fileNames = Chosen;
    return !Chosen.empty();
  }
  std::vector<std::string> Chosen;
};

TEST_F(RealProjectTest, ProjectChosenWithOtherFilesOpensAlone) {
  Create("Chosen.bvp").Save();
  ASSERT_TRUE(Manager.CloseCurrentProject());
  rtl::WriteFileBytes(Folder + "notes.txt", "text\n");
  TChoosingServices chooser;
  foundation::RegisterService<project::TProjectServices>(&chooser);
  Manager.OpenProject("");
  EXPECT_EQ(Manager.Project, nullptr);
  // The project comes second on purpose, so it has to be found among the chosen files and not just
  // taken from the front.
  chooser.Chosen = {Folder + "notes.txt", Folder + "Chosen.bvp"};
  Manager.OpenProject("");
  ASSERT_NE(Manager.Project, nullptr);
  EXPECT_EQ(Manager.Project->GetName(), "Chosen");
  // Either there is no project for loose files at all or it holds no module; both mean that
  // notes.txt was not opened.
  EXPECT_TRUE(Manager.MiscProject() == nullptr || Manager.MiscProject()->ItemList(ItemListIndex(ikModule)).Count() == 0);
  ASSERT_TRUE(Manager.CloseCurrentProject());
  // The fixture's services are put back while chooser still exists, so the registry does not keep
  // a pointer to a local object that is about to go.
  foundation::RegisterService<project::TProjectServices>(&Services);
}

TEST_F(RealProjectTest, BadInputGivesItsTextAndOpensNothing) {
  // Errors is not cleared between the three bad files, so the expected count rises from 1 to 3 and
  // each message is checked at its own index.
  rtl::WriteFileBytes(Folder + "Broken.bvs", "not a database");
  Manager.OpenProject(Folder + "Broken.bvs");
  EXPECT_EQ(Manager.Project, nullptr);
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_EQ(Services.Errors[0], FormatMessage(msg::UnableToConnect, {Folder + "Broken.bvs"}));

  rtl::WriteFileBytes(Folder + "picture.dat", "\x89PNG" + std::string(200, '\0'));
  Manager.OpenProject(Folder + "picture.dat");
  ASSERT_EQ(Services.Errors.size(), 2u) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(Services.Errors[1], "Cannot open file " + Folder + "picture.dat.");

  // Other bytes under a folder project's extension: no update is offered,
  // nothing is made beside the file and it stays as it was.
  const std::string bytes("\x89PNG\r\n\x1a\n\x00\xc3\xff\x13\x37 random", 19);
  // The file gets a folder to itself, so the final count of one entry proves that nothing was
  // created next to it.
  fs::create_directories(Folder + "Bad");
  rtl::WriteFileBytes(Folder + "Bad/Bad.bvp", bytes);
  Services.Questions.clear();
  Manager.OpenProject(Folder + "Bad/Bad.bvp");
  EXPECT_EQ(Manager.Project, nullptr);
  ASSERT_EQ(Services.Errors.size(), 3u) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(Services.Errors[2], FormatMessage(msg::NotAProjectFile, {Folder + "Bad/Bad.bvp"}));
  EXPECT_TRUE(Services.Questions.empty()) << ::testing::PrintToString(Services.Questions);
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "Bad/Bad.bvp"), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder + "Bad"), fs::directory_iterator()), 1);

  // While debugging, a request to open another file is turned down with an information text and
  // the project already open stays the current one.
  Create("Busy.bvp");
  Services.Debugging = true;
  Manager.OpenProject(Folder + "Broken.bvs");
  EXPECT_EQ(Services.Informations.back(), msg::DebugOpenRefused);
  ASSERT_NE(Manager.Project, nullptr);
  EXPECT_EQ(Manager.Project->GetName(), "Busy");
}

TEST_F(RealProjectTest, ReadOnlyFolderOpensReadOnlyAndWritesNothing) {
  fs::create_directories(Folder + "ro");
  TBRProject &project = *new TBRProject(Folder + "ro/Locked.bvp", "utf-8", 0, true);
  project.Open(false, 0);
  ASSERT_TRUE(project.Save());
  ASSERT_TRUE(Manager.CloseCurrentProject());
  chmod((Folder + "ro").c_str(), 0555);
  // Taken after the permissions change and compared after closing, so it covers opening, the
  // refused save and closing together.
  auto before = Snapshot(Folder + "ro");
  Manager.OpenProject(Folder + "ro/Locked.bvp");
  ASSERT_NE(Manager.Project, nullptr) << ::testing::PrintToString(Services.Errors);
  EXPECT_TRUE(Manager.Project->ReadOnly);
  ASSERT_FALSE(Services.Informations.empty());
  EXPECT_EQ(Services.Informations.back(), FormatMessage(msg::ProjectReadOnly, {Folder + "ro"}));
  EXPECT_FALSE(Manager.Project->Save());
  EXPECT_EQ(Services.Errors.back(), FormatMessage(msg::ProjectIsReadOnly, {Folder + "ro/Locked.bvp"}));
  ASSERT_TRUE(Manager.CloseCurrentProject());
  EXPECT_EQ(Snapshot(Folder + "ro"), before);
  // Write permission is given back because entries cannot be deleted from a folder without it, and
  // SetUp of the next run has to remove this one.
  chmod((Folder + "ro").c_str(), 0755);
}

// Binds and listens on a port of 127.0.0.1 while it lives.
class THeldPort {
public:
  // Held becomes true only if both bind and listen succeed. A port that is already taken leaves it
  // false without an exception, and the object can still be kept and destroyed.
  explicit THeldPort(int port) : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    Held = bind(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(FSocket, 1) == 0;
  }
  ~THeldPort() { close(FSocket); }
  bool Held = false;

private:
  int FSocket;
};

TEST_F(RealProjectTest, RunPortsSkipAPortHeldByAnotherProcess) {
  TBRProject &project = Create("Ports.bvp");
  EXPECT_EQ(project.HTTPPort, 9119);
  EXPECT_EQ(project.HTTPSPort, 9443);
  // The configured port one the system found free, outside the ranges
  // other environments on this machine (the suite's other tests among
  // them) choose from.
  const int first = foundation::testing::TLoopbackSocket(false).FPort;
  ASSERT_NE(first, 0);
  {
    THeldPort held(first);
    ASSERT_TRUE(held.Held);
    project.HTTPPort = first;
    // The configured port is taken, so the choice falls back to the range 9119 to 9218. If 9120
    // were chosen, the suffix would be ":9120".
    project.ChooseRunPorts();
    EXPECT_NE(project.RunHTTPPort, first);
    EXPECT_GE(project.RunHTTPPort, 9119);
    EXPECT_LE(project.RunHTTPPort, 9218);
    EXPECT_GE(project.RunHTTPSPort, 9443);
    EXPECT_EQ(project.GetPortSuffix(), ":" + std::to_string(project.RunHTTPPort));
  }
  // The block above has ended and released the port, so the configured port is preferred again
  // over the fallback range.
  project.ChooseRunPorts();
  EXPECT_EQ(project.RunHTTPPort, first);

  // Every port of the range held: the busy-port text.
  std::vector<std::unique_ptr<THeldPort>> all;
  all.push_back(std::make_unique<THeldPort>(first));
  // The configured port plus the 100 ports of the range. Held is not checked here: a port that
  // cannot be bound because something else has it is just as busy for the project.
  for (int port = 9119; port <= 9218; ++port)
    all.push_back(std::make_unique<THeldPort>(port));
  try {
    project.ChooseRunPorts();
    ADD_FAILURE() << "no port was free";
  } catch (const rtl::Exception &error) {
    // The message names the configured port, not the last one tried.
    EXPECT_EQ(error.Message(), FormatMessage(msg::PortBusy, {std::to_string(first)}));
  }
  // 80 is the default port of HTTP and may be left out of an address, so the suffix is empty.
  project.RunHTTPPort = 80;
  EXPECT_EQ(project.GetPortSuffix(), "");
}

TEST_F(RealProjectTest, CertificateIsMadePerProjectWhenFirstNeeded) {
  TBRProject &project = Create("Tls.bvp");
  std::string certificate, key;
  project.EnsureCertificateFiles(certificate, key);
  EXPECT_EQ(certificate, Folder + "BravelDefaultCert.Pem");
  EXPECT_EQ(key, Folder + "BravelDefaultKey.Pem");
  std::string keyBytes = rtl::ReadFileBytes(key);
  EXPECT_NE(keyBytes.find("PRIVATE KEY"), std::string::npos);
  EXPECT_NE(rtl::ReadFileBytes(certificate).find("BEGIN CERTIFICATE"), std::string::npos);
  // The private key may be read and written by its owner alone, mode 0600; a further permission
  // bit for group or others fails the comparison.
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Lets openssl read the key, which shows that the file is a usable RSA key and not merely text
  // with the right heading. The first line of its output states the key size.
  FILE *bits = popen(("openssl rsa -in '" + key + "' -noout -text 2>&1 | head -1").c_str(), "r");
  char line[256] = {};
  ASSERT_TRUE(fgets(line, sizeof line, bits));
  pclose(bits);
  EXPECT_NE(std::string(line).find("2048 bit"), std::string::npos) << line;
  // Present files are kept; another project gets a key of its own.
  project.EnsureCertificateFiles(certificate, key);
  EXPECT_EQ(rtl::ReadFileBytes(key), keyBytes);
  // The same project is now pointed at other file names. The call replaces the paths in
  // certificate and key, while keyBytes still holds the first key, so equal bytes would mean that
  // no new key was made.
  project.CertificateFile = "other/cert.pem";
  project.CertificateKeyFile = "other/key.pem";
  fs::create_directories(Folder + "other");
  project.EnsureCertificateFiles(certificate, key);
  EXPECT_NE(rtl::ReadFileBytes(key), keyBytes);
}

TEST_F(RealProjectTest, EmbeddedServerIsAcceptedWithoutAnyPassword) {
  database::TDBAddress address(database::FirebirdDriverID, Folder + "Any.bvs");
  EXPECT_EQ(address.Password, "");
  EXPECT_EQ(ProbeDatabaseServer(address), prSupported);
  EXPECT_TRUE(ConnectDatabaseServer(address));
  // Asked every time: cancelling the login refuses the database.
  DatabaseOptions().AlwaysPromptForLogin = true;
  EXPECT_FALSE(ConnectDatabaseServer(address));
  // The option is shared by the whole process, so it is put back before the next probe and for the
  // tests that follow.
  DatabaseOptions().AlwaysPromptForLogin = false;
  // Nothing answers at an address of no server.
  database::TDBAddress nowhere(database::FirebirdDriverID, "127.0.0.1/1:" + Folder + "Any.bvs");
  EXPECT_EQ(ProbeDatabaseServer(nowhere), prNoServer);
  EXPECT_FALSE(EnsureDatabaseServer(nowhere));
}

// A new project's application database declares the function library, so the
// system triggers of its first table compile (checked by isql-fb).
TEST_F(RealProjectTest, NewApplicationDatabaseDeclaresTheFunctionLibrary) {
  TBRProject &project = Create("Fresh.bvp");
  ASSERT_NE(project.AppDatabase(), nullptr);
  std::string file = Folder + "Fresh.Bvd";
  ASSERT_TRUE(fs::exists(file));
  std::string declared = database::testing::IsqlScript(
      file, "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'GETTIME';");
  EXPECT_NE(declared.find("GETTIME"), std::string::npos) << declared;
  // SET TERM changes the statement end to ^ so that the semicolon inside the trigger does not cut
  // it short. The row is inserted without MADE, so it reads 'stamped' only if the trigger compiled
  // and GETTIME gave a value.
  std::string output = database::testing::IsqlScript(
      file, "CREATE TABLE STAMPED (ID INTEGER, MADE TIMESTAMP);\n"
            "SET TERM ^ ;\n"
            "CREATE TRIGGER STAMPED_BI FOR STAMPED BEFORE INSERT AS BEGIN NEW.MADE = GETTIME(); END^\n"
            "SET TERM ; ^\n"
            "INSERT INTO STAMPED (ID) VALUES (1);\n"
            "SELECT IIF(MADE IS NULL, 'unstamped', 'stamped') AS S FROM STAMPED;\n");
  // "unstamped" contains "stamped", so this check alone would pass for a row without a time; the
  // next one rules that out.
  EXPECT_NE(output.find("stamped"), std::string::npos) << output;
  EXPECT_EQ(output.find("unstamped"), std::string::npos) << output;
  EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
}

// A converter that "prints" every unit but one, after a compilation that
// succeeds or fails as told.
class TFakeConverter final : public TProjectConverter {
public:
  explicit TFakeConverter(bool compiles) : FCompiles(compiles) {}
  bool Compile(const std::vector<TSaveAsItem> &) override { return FCompiles; }
  // For "Odd" it returns false and leaves text untouched. Other units get text built from their
  // name, so a test can tell which unit a stored result came from.
  bool PrintUnit(const std::string &name, bool, int, std::string &text) override {
    if (name == "Odd")
      return false;
    text = "public class " + name + " { }";
    return true;
  }

private:
  bool FCompiles;
};

// The server code and language of a record of the one-file store.
std::pair<std::string, std::string> StoredModule(TBRProject &project, const std::string &name) {
  database::TDatabase &store = *project.Store();
  // The storage is closed again only if this call opened it, so a storage the project already had
  // open stays open. The result is copied into strings before that.
  const bool opened = store.OpenStorage();
  database::TStorageRecord record("", MakeStorageKey(ikModule, name), &store, "utf-8", true, database::smReadOnly);
  record.Load();
  std::pair<std::string, std::string> result{std::string(record.Data(database::sdServerCode)->Bytes()),
                                             record.Field(ifLanguage)};
  if (opened)
    store.CloseStorage();
  return result;
}

TEST_F(RealProjectTest, OneFileProjectSavedAsAnotherLanguageBecomesAConvertedFolderStore) {
  TBRProject &project = Create("App.bvs");
  AddItem(project, "Util", ikModule, "unit Util;");
  AddItem(project, "Odd", ikModule, "unit Odd;");
  ASSERT_TRUE(project.Save());
  TFakeConverter converter(true);
  // The arguments are the source file, its language, the target file and the target language. The
  // target is given with the one-file extension on purpose, to show that NewFileName replaces it.
  TProjectSaveAs command(Folder + "App.bvs", 0, Folder + "Copy/Copy.bvs", 2);
  ASSERT_NO_THROW(command.Execute(&converter));
  // The copy is a folder store: its file has the folder store's extension.
  EXPECT_EQ(command.NewFileName(), Folder + "Copy/Copy.bvp");
  ASSERT_TRUE(fs::is_regular_file(Folder + "Copy/Copy.bvp"));
  std::map<std::string, TSaveAsItem> items;
  // The items lie in a folder beside the project file, named from it: Copy gives "_Copy Source".
  // Indexing by name makes the checks independent of the order read; a missing item would appear
  // as an empty one and fail its code check.
  for (TSaveAsItem &item : ReadStoredItems(Folder + "Copy/_Copy Source", -1))
    items[item.Name] = item;
  ASSERT_EQ(items.count("Util"), 1u);
  EXPECT_EQ(items["Util"].ServerCode, "public class Util { }");
  EXPECT_EQ(items["Util"].Language, 2);
  // A unit that cannot be printed keeps its code and language.
  EXPECT_EQ(items["Odd"].ServerCode, "unit Odd;");
  EXPECT_NE(items["Odd"].Language, 2);
  EXPECT_EQ(command.NotConverted(), std::vector<std::string>{"Odd"});
  // The project's own record is named after the copy and takes its language.
  ASSERT_EQ(items.count("Copy"), 1u);
  EXPECT_EQ(items["Copy"].Language, 2);
  // The one-file project keeps its code.
  EXPECT_EQ(StoredModule(project, "Util").first, "unit Util;");
}

TEST_F(RealProjectTest, OneFileProjectSaveAsRefusals) {
  TBRProject &project = Create("App.bvs");
  AddItem(project, "Util", ikModule, "unit Util;");
  ASSERT_TRUE(project.Save());
  fs::create_directories(Folder + "Taken");
  rtl::WriteFileBytes(Folder + "Taken/Taken.bvp", "someone's");
  fs::create_directories(Folder + "Busy/_Busy Source");
  struct TCase {
    std::string Target;
    int Language;
    bool Compiles;
    std::string Message;
  };
  // One reason to refuse per case: a failed compilation, a target language without conversion, an
  // existing project file and an existing source folder. An empty Message stands for the text
  // about Pascal, filled in at the comparison.
  const TCase cases[] = {
      {"Bad/Bad.bvp", 2, false, msg::ConversionFailed},
      {"Pascal/Pascal.bvp", 0, true, ""},
      {"Taken/Taken.bvp", 2, true, "already exists"},
      {"Busy/Busy.bvp", 1, true, std::string(msg::DirectoryHead) + Folder + "Busy/_Busy Source"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Target);
    TFakeConverter converter(c.Compiles);
    // A C# project saved as Pascal: no conversion to Pascal.
    TProjectSaveAs command(Folder + "App.bvs", c.Language == 0 ? 2 : 0, Folder + c.Target, c.Language);
    try {
      command.Execute(&converter);
      ADD_FAILURE() << "not refused";
    } catch (const EProjectSaveAs &failure) {
      const std::string expected = c.Message.empty() ? std::string(msg::NoConversionToPascal) : c.Message;
      // Searched for as a part of the message, since an entry such as "already exists" is just a
      // piece of the full text.
      EXPECT_NE(std::string(failure.what()).find(expected), std::string::npos) << failure.what();
    }
  }
  // The first two refusals come before anything is made on disk, so not even the target folder
  // exists. The other two leave what was already there as it was.
  EXPECT_FALSE(fs::exists(Folder + "Bad"));
  EXPECT_FALSE(fs::exists(Folder + "Pascal"));
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "Taken/Taken.bvp"), "someone's");
  EXPECT_FALSE(fs::exists(Folder + "Busy/Busy.bvp"));
  EXPECT_EQ(StoredModule(project, "Util").first, "unit Util;");
}

TEST_F(RealProjectTest, OneFileProjectSavedAsItselfInAnotherLanguageIsConvertedInPlace) {
  TBRProject &project = Create("App.bvs");
  AddItem(project, "Util", ikModule, "unit Util;");
  AddItem(project, "Odd", ikModule, "unit Odd;");
  ASSERT_TRUE(project.Save());
  TFakeConverter converter(true);
  // Source and target are the same file, so the records are rewritten inside the one-file store
  // and no folder store is made.
  TProjectSaveAs command(Folder + "App.bvs", 0, Folder + "App.bvs", 2);
  ASSERT_NO_THROW(command.Execute(&converter));
  // The one-file store keeps the language as text, hence "2" here where the folder store's items
  // gave the number 2. The unit that could not be printed keeps both its code and its old
  // language.
  EXPECT_EQ(StoredModule(project, "Util"), std::make_pair(std::string("public class Util { }"), std::string("2")));
  EXPECT_EQ(StoredModule(project, "Odd").first, "unit Odd;");
  EXPECT_NE(StoredModule(project, "Odd").second, "2");
  // Nothing is made beside the project.
  EXPECT_FALSE(fs::exists(Folder + "_App Source"));
}

} // namespace
} // namespace bravel::project
