// The programmes of an opened project read it through the adapter: item and
// module-file sources per side, the main programs, module kinds with their
// cache, time stamps, and the defaults while the environment closes.
#include "CompilerFixture.h"

#include <atomic>
#include <fstream>
#include <thread>

#include "compiler/build/CompilerCache.h"
#include "project/compilation/ProgrammeActions.h"
#include "project/compilation/ProjectProgrammes.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "foundation/FileUtils.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/DateTime.h"
#include "project/ItemKinds.h"
#include "project/ProjectManager.h"
#include "project/ProjectItemData.h"

namespace bravel::compiler::build::testing {
namespace {

namespace fs = std::filesystem;

// The constructor sets Kind in its body because the field belongs to the base class and cannot
// stand in this class's initialiser list. The item therefore has its kind before Project->AddItem
// receives it.
class TKindItem : public project::TBRProjectItem {
public:
  TKindItem(project::TBRProject *owner, std::string name, uint8_t kind) : TBRProjectItem(owner, std::move(name)) {
    Kind = kind;
  }
};

// Runs work on a thread of its own while the main thread serves its actions.
template <class F> void OffMainThread(F work) {
  // Atomic because the worker writes it while the main thread polls it. The worker's lambda may
  // capture by reference, since the join below keeps this frame alive until the thread has ended.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // An exception that leaves a thread's function ends the process, so work has to catch what it
    // expects to be thrown and carry it out in a captured variable.
    work();
    done = true;
  });
  // Serving has to come before the join. With the order reversed the main thread would block in
  // join while the worker waits for an action that only the main thread runs.
  ServeUntil([&] { return done.load(); });
  worker.join();
}

// A folder project "App" with a form, a table, two code modules (server
// only and both sides) and module files in its search folder "lib".
class TProjectProgrammesTest : public TCompilerTest {
protected:
  // Manager is registered here but not told of the project. Tests whose actions find the project
  // through the manager set Manager.Project themselves and reset it at their end.
  void SetUp() override {
    TCompilerTest::SetUp();
    foundation::RegisterService<project::TProjectManager>(&Manager);
    database::ClearDriverRegistry();
    database::RegisterFileSystemDrivers();
    // The temporary stream creates an empty file and closes it at the end of the statement, so the
    // project file exists before the database address names it.
    std::ofstream(Folder + "/App.bvp");
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, Folder + "/App.bvp");
    Project = std::make_unique<project::TBRProject>(
        "App", Folder + "/App.bvp", "utf-8", std::make_unique<database::TBVSDatabase>(std::move(address), false, false));
    Project->Search = "lib";
    // WriteModuleFile saves into this folder and does not create it, so it has to exist before the
    // first module file is written.
    fs::create_directories(Folder + "/lib");
    AddItem("Orders", project::ikForm, "", "server orders", "browser orders", "<form/>");
    AddItem("Customers", project::ikTable, "", "server customers", "browser customers", "");
    AddItem("ServerTools", project::ikModule, "0", "server tools", "", "");
    AddItem("Shared", project::ikModule, "2", "shared server", "shared browser", "");
    WriteModuleFile("Helpers", "Browser", "server helpers", "browser helpers");
    // As at start-up: the collector frees what the project's map releases.
    compiler::model::StartSemanticMapCollector();
    // The companion is opened last, when items and module files are in place. The pointer is only
    // borrowed: it ends with CloseProjectProgrammes, so a test that closes and reopens has to take
    // the new one.
    Companion = &OpenProjectProgrammes(*Project);
  }
  void TearDown() override {
    // The companion closes while the collector still runs, because the collector frees the map
    // released here. Stopping the collector first would leave nobody to free it.
    CloseProjectProgrammes(*Project);
    compiler::model::StopSemanticMapCollector();
    Manager.Project = nullptr;
    foundation::UnregisterService<project::TProjectManager>();
    TCompilerTest::TearDown();
    database::ClearDriverRegistry();
  }

  // Fills one item through a check-out and check-in pair, the edit streams being written in
  // between. moduleKind is the stored digit, "0" for server only and "2" for both sides, or empty
  // for items that carry none. A failed ASSERT leaves only this helper, not the test that called
  // it.
  void AddItem(const std::string &name, uint8_t kind, const std::string &moduleKind, const std::string &server,
               const std::string &browser, const std::string &design) {
    project::TBRProjectItem &item = Project->AddItem(std::make_unique<TKindItem>(Project.get(), name, kind));
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    item.Data->SetField(project::ifModuleKind, moduleKind);
    item.Data->GetEditStream(database::sdServerCode)->WriteText(server);
    item.Data->GetEditStream(database::sdBrowserCode)->WriteText(browser);
    item.Data->GetEditStream(database::sdProperties)->WriteText(design);
    item.Data->CheckIn(false);
  }
  // Builds a record in memory, without a store behind it, and saves it as a .bkd file in the
  // search folder. Here the module kind is given by name, "Browser" or "Dual", where AddItem takes
  // a digit. The path is returned so that a test can change the file's date.
  std::string WriteModuleFile(const std::string &name, const std::string &moduleKind, const std::string &server,
                              const std::string &browser) {
    database::TStorageRecord record("", "", nullptr, "utf-8", true, database::smReadWrite);
    record.SetField(project::ifModuleKind, moduleKind);
    record.SetField(project::ifLanguage, "1");
    record.Data(database::sdServerCode)->WriteText(server);
    record.Data(database::sdBrowserCode)->WriteText(browser);
    const std::string file = Folder + "/lib/" + name + ".bkd";
    record.SaveToFile(file, false);
    return file;
  }

  // Registered by address, so TearDown has to unregister it before the fixture and this member are
  // destroyed.
  project::TProjectManager Manager;
  TProjectProgrammes *Companion = nullptr;
};

TEST_F(TProjectProgrammesTest, SourcesOfEachSideComeFromItemsModuleFilesAndTheMainPrograms) {
  // Names in other letter case have to find the same source, and a name with a path in it finds
  // none. The order of the rows matters: answers[8] below is the browser row of "App", so a row
  // inserted above it shifts that index.
  const struct {
    const char *Name;
    bool Server;
    bool Exists;
    const char *Text; // the source's beginning
  } cases[] = {
      {"orders", true, true, "server orders"},
      {"Orders", false, true, "browser orders"},
      {"ServerTools", true, true, "server tools"},
      {"ServerTools", false, false, ""},
      {"Shared", false, true, "shared browser"},
      {"Helpers", true, true, "server helpers"},
      {"helpers", false, true, "browser helpers"},
      {"App", true, true, "Program App;"},
      {"App", false, true, "Program App;"},
      {"AppVapp", true, true, ""},
      {"Missing", true, false, ""},
      {"../App", true, false, ""},
  };
  TProjectProgrammeAdapter &adapter = Companion->Adapter();
  struct TAnswer {
    bool Exists = false, Found = false;
    std::string Text;
  };
  // The worker only collects answers, one per row at the same index. The checks follow on the main
  // thread, where SCOPED_TRACE can name the row that failed.
  std::vector<TAnswer> answers(std::size(cases));
  OffMainThread([&] {
    for (size_t at = 0; at < std::size(cases); ++at) {
      answers[at].Exists = adapter.SourceExists(cases[at].Name, cases[at].Server);
      answers[at].Found = adapter.GetSourceCode(cases[at].Name, cases[at].Server, answers[at].Text);
    }
  });
  for (size_t at = 0; at < std::size(cases); ++at) {
    SCOPED_TRACE(std::string(cases[at].Name) + (cases[at].Server ? " server" : " browser"));
    EXPECT_EQ(answers[at].Exists, cases[at].Exists);
    // Both queries have to agree: a source that is said to exist can also be read, and one that
    // does not exist yields no text.
    EXPECT_EQ(answers[at].Found, cases[at].Exists);
    // Only as many characters as the row gives are compared. For "Program App;" that is the first
    // 12, and for an empty text it is none, so the "AppVapp" row checks that the source exists but
    // not what it says.
    EXPECT_EQ(answers[at].Text.substr(0, std::string(cases[at].Text).size()), cases[at].Text);
  }
  // The browser program lists the form; nothing of the main programs is
  // left in the project folder.
  EXPECT_NE(answers[8].Text.find("     ,Orders\n"), std::string::npos);
  // The main programs are written to temporary files on the way to their text, so both names have
  // to be gone once the sources were read.
  EXPECT_FALSE(fs::exists(Folder + "/ServerMain.bkd"));
  EXPECT_FALSE(fs::exists(Folder + "/BrowserMain.bkd"));
}

TEST_F(TProjectProgrammesTest, ProgrammesAskTheirProjectThroughTheAdapter) {
  model::TSemanticMap &map = Companion->Map();
  EXPECT_EQ(model::OpenSemanticMap(), &map);
  // The units below are created under this write transaction. ASSERT ends the test if it is
  // refused, as nothing after it would make sense without the map.
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  auto *server = static_cast<model::TProgramme *>(map.GetServerProgramme());
  EXPECT_EQ(server->GetProjectInfo(), &Companion->Adapter());
  std::string text;
  EXPECT_TRUE(server->GetSourceCode("Orders", text));
  EXPECT_EQ(text, "server orders");
  // Starts at 9, a value that is no module kind here, so the check for 2 proves that the call
  // wrote it. The form was stored with an empty module kind and still answers 2, both sides.
  uint8_t kind = 9;
  EXPECT_TRUE(server->GetModuleKind("Orders", kind));
  EXPECT_EQ(kind, 2);
  // CreateUnit already takes kind, language and origin from the adapter. Helpers is a file in the
  // search folder and not an item, hence a loose file, and its language 1 is the "1" that
  // WriteModuleFile stored.
  model::TUnit *unit = server->CreateUnit("Helpers");
  EXPECT_EQ(unit->GetItemKind(), project::ikModule);
  EXPECT_EQ(unit->GetLanguage(), 1);
  EXPECT_TRUE(unit->IsLooseFile());
  // The "Vapp" unit is written in the project's own language.
  ASSERT_TRUE(Project->Data->CheckOut(true, true));
  // The value 2 differs from the 1 of the module file, so the unit's language can only have come
  // from the project.
  Project->Data->SetCodeLanguage(2);
  Project->Data->CheckIn(false);
  model::TUnit *vapp = server->CreateUnit("AppVapp");
  EXPECT_EQ(vapp->GetLanguage(), 2);
  EXPECT_EQ(vapp->GetItemKind(), project::ikProject);
  EXPECT_EQ(server->GetCatalogBrowserFile(), Project->GetBuildFolder(true) + "/SystemCatalogBrowser.bkd");
  std::string data;
  EXPECT_TRUE(server->GetFormSource(server->CreateUnit("Orders"), data));
  // The design was stored as "<form/>" and comes back as "<form />": the form source is written
  // anew from the parsed XML and not copied byte for byte. The test looks for the element because
  // more text may stand around it.
  EXPECT_NE(data.find("<form />"), std::string::npos) << data;
  model::TSemanticMap::EndTransaction();
}

// What the loaders take from the project besides sources: the target the
// programmes build for (installed at start-up as the code model's hook),
// and the folders a unit's includes may come from.
TEST_F(TProjectProgrammesTest, ProgrammesKnowTheirTargetAndTheirUnitsFolders) {
  const TProjectProgrammeAdapter &adapter = Companion->Adapter();
  const std::string folder = Project->Files().ProjectFolder();
  EXPECT_EQ(adapter.GetSourceFolder("Orders", true), folder);
  // Both sides are normalised so that different spellings of one folder compare equal. Normalising
  // keeps a final separator, so the adapter's answer has to end in one as well: "lib" and "lib/"
  // would still differ.
  EXPECT_EQ(fs::path(adapter.GetSourceFolder("Helpers", true)).lexically_normal(),
            fs::path(Folder + "/lib/").lexically_normal());
  const std::vector<std::string> folders = adapter.GetIncludeFolders(true);
  // ASSERT rather than EXPECT, because the next lines index the first two entries. The project
  // folder comes first and the search folder after it.
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders[0], folder);
  EXPECT_EQ(fs::path(folders[1]).lexically_normal(), fs::path(Folder + "/lib/").lexically_normal());
  for (const std::string &entry : folders)
    EXPECT_TRUE(fs::path(entry).is_absolute()) << entry;

  Project->TargetPlatform = "Linux";
  Project->PlatformCompiler = "FPC";
  Project->TargetProcessor = "aarch64";
  model::TSemanticMap &map = Companion->Map();
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  auto *server = static_cast<model::TProgramme *>(map.GetServerProgramme());
  // The project already has "aarch64" at this point, yet the code model answers an empty
  // processor. Only the hook set by Install connects the two.
  EXPECT_EQ(model::TargetOptionsOf(server).TargetProcessor, "");
  ProjectProgrammesStep().Install();
  // Copied into a value while the programme is alive, because Uninstall closes the companion and
  // the server programme goes with it. The checks therefore run on the copy, after shut-down.
  const model::TTargetOptions target = model::TargetOptionsOf(server);
  model::TSemanticMap::EndTransaction();
  // Shut-down also closes the companion.
  ProjectProgrammesStep().Uninstall();
  EXPECT_EQ(target.PlatformCompiler, "FPC");
  EXPECT_EQ(target.TargetPlatform, "Linux");
  EXPECT_EQ(target.TargetProcessor, "aarch64");
}

// Items answer their kind from their data, module files from a cache that holds as long as the
// file's date does. ModuleFileReads counts how often a file was really opened.
TEST_F(TProjectProgrammesTest, ModuleKindsOfItemsAndOfFilesReadOnceWhileTheFileDateStands) {
  const struct {
    const char *Name;
    bool Found;
    uint8_t Kind;
  } cases[] = {
      {"Orders", true, 2}, {"App", true, 2},      {"AppVapp", true, 2},  {"Customers", true, 0},
      {"Shared", true, 2}, {"ServerTools", true, 0}, {"Helpers", true, 1}, {"Missing", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // No row expects 7, so a call that reports success without writing the kind fails the check.
    // For a name that is not found the kind is not looked at.
    uint8_t kind = 7;
    EXPECT_EQ(Companion->Adapter().GetSourceModuleKind(c.Name, true, kind), c.Found);
    if (c.Found) {
      EXPECT_EQ(kind, c.Kind);
    }
  }
  // Of the eight names only Helpers is a module file, so the whole loop costs one read. Asking for
  // it once more below leaves the count at 1.
  EXPECT_EQ(Companion->ModuleFileReads(), 1);
  uint8_t kind = 7;
  ASSERT_TRUE(Companion->Adapter().GetSourceModuleKind("Helpers", true, kind));
  EXPECT_EQ(Companion->ModuleFileReads(), 1);

  // Rewritten with a new date: read again.
  const std::string file = WriteModuleFile("Helpers", "Dual", "x", "y");
  // The date is moved on by five seconds because a file rewritten at once may get the same time
  // stamp as before, and the cached kind would then stand. With the new date the kind goes from 1
  // to 2 and the reads from 1 to 2.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  ASSERT_TRUE(Companion->Adapter().GetSourceModuleKind("Helpers", true, kind));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(Companion->ModuleFileReads(), 2);
}

TEST_F(TProjectProgrammesTest, TimeStampsOfTheProjectUnitItemsAndModuleFiles) {
  TProjectProgrammeAdapter &adapter = Companion->Adapter();
  double time = -1;
  EXPECT_TRUE(adapter.GetSourceTimeStamp("AppVapp", true, time));
  // The "Vapp" unit is no item of its own and answers the time of the whole project.
  EXPECT_EQ(time, Project->GetModifiedTime());
  // An item answers its record's time, so that a record changed outside
  // the environment (between two builds) has its unit loaded again.
  time = -1;
  EXPECT_TRUE(adapter.GetSourceTimeStamp("Orders", true, time));
  EXPECT_EQ(time, Project->FindItem("Orders")->Data->GetModifiedTime());
  // Runs the action directly, here on the main thread, to show that it gives the same time as the
  // adapter. Name is set before Run, and Found and Time are read after it.
  TGetItemModifiedDate item(Project.get(), true);
  item.Name = "Orders";
  item.Run();
  EXPECT_TRUE(item.Found);
  EXPECT_EQ(item.Time, time);
  rtl::TDateTime created = 0, written = 0;
  ASSERT_TRUE(foundation::GetFileTimes(Folder + "/lib/Helpers.bkd", created, written));
  EXPECT_TRUE(adapter.GetSourceTimeStamp("Helpers", true, time));
  // A module file counts with the time it was last written, not the time it was created. The exact
  // comparison holds because neither value is calculated with on the way.
  EXPECT_EQ(time, written);
  EXPECT_FALSE(adapter.GetSourceTimeStamp("Missing", true, time));
}

TEST_F(TProjectProgrammesTest, QueriesAnswerTheirDefaultsAtOnceWhileTheEnvironmentCloses) {
  // This flag is shared by the whole process and has to be set back at the end of the test, or the
  // tests that follow would get default answers too. The checks in between are EXPECTs, which do
  // not leave the test early.
  foundation::SetMainWindowClosing(true);
  TProjectProgrammeAdapter &adapter = Companion->Adapter();
  // Each result starts as the opposite of its default, and items starts with one entry, so a query
  // that writes nothing cannot pass by accident. Only text is expected to keep its starting value.
  bool exists = true, found = true, kindFound = true, stamp = true;
  std::string text = "untouched", name = "untouched";
  std::vector<model::TProgrammeItem> items(1);
  // No serving: each query must come back without the main thread.
  std::thread worker([&] {
    exists = adapter.SourceExists("Orders", true);
    found = adapter.GetSourceCode("Orders", true, text);
    uint8_t kind = 0;
    kindFound = adapter.GetSourceModuleKind("Orders", true, kind);
    double time = 0;
    stamp = adapter.GetSourceTimeStamp("AppVapp", true, time);
    name = adapter.GetName();
    items = adapter.GetItems();
  });
  // A plain join without ServeUntil: a query that still waited for the main thread would hang the
  // test here.
  worker.join();
  EXPECT_FALSE(exists);
  EXPECT_FALSE(found);
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(kindFound);
  EXPECT_FALSE(stamp);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(items.empty());
  foundation::SetMainWindowClosing(false);
}

TEST_F(TProjectProgrammesTest, AFailedMainProgramWriteReachesTheCallerAndLeavesNoFile) {
  // A folder stands where the temporary file would be written.
  fs::create_directories(Folder + "/ServerMain.bkd");
  std::string error;
  bool found = true;
  OffMainThread([&] {
    std::string text;
    // Caught on the worker itself, since an exception may not leave a thread. Only its message is
    // handed to the main thread, in error.
    try {
      found = Companion->Adapter().GetSourceCode("App", true, text);
    } catch (const std::exception &e) {
      error = e.what();
    }
  });
  EXPECT_NE(error.find("ServerMain.bkd"), std::string::npos) << error;
  // The path was a folder before the call. That it is gone shows that the clean-up also runs when
  // the write fails, and that it removes whatever stands under the temporary name.
  EXPECT_FALSE(fs::exists(Folder + "/ServerMain.bkd"));
  // The browser side writes its own file and is not hurt.
  std::string text;
  // Called on the main thread itself, without a worker, which the adapter has to allow as well.
  EXPECT_TRUE(Companion->Adapter().GetSourceCode("App", false, text));
}

TEST_F(TProjectProgrammesTest, AChangedApplicationTypeMarksTheServerMainUnitsChanged) {
  model::TSemanticMap &map = Companion->Map();
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  auto *server = static_cast<model::TProgramme *>(map.GetServerProgramme());
  server->CreateUnit("AppVapp");
  server->CreateUnit("Orders");
  model::TSemanticMap::EndTransaction();

  const std::string build = Project->GetBuildFolder(true);
  {
    // This run ends at the closing brace, before the application type changes, so the second run
    // meets a project that differs from the one the first run saw.
    TCompilationRun write(Project.get(), true, twBuild, nullptr, Compiler.get());
  }
  Project->VappType = 1;
  TCompilationRun run(Project.get(), true, twLoadAndBind, nullptr, Compiler.get());
  TClearCompilerCachedFiles check;
  check.Mode = TClearCompilerCachedFiles::cmValidate;
  check.Run();
  // The changed type does not empty the cached files. It only marks units, as the checks below
  // show: the server's project unit and "AppVapp" are changed, while Orders and the browser's
  // project unit are not.
  EXPECT_FALSE(check.Cleared);

  // Fetched again for the state after the two runs, rather than using the pointer from the write
  // transaction that has ended.
  server = static_cast<model::TProgramme *>(map.GetServerProgramme());
  auto *browser = static_cast<model::TProgramme *>(map.GetBrowserProgramme());
  EXPECT_TRUE(server->GetProjectUnit()->IsChanged());
  EXPECT_TRUE(server->FindUnit("AppVapp")->IsChanged());
  EXPECT_FALSE(server->FindUnit("Orders")->IsChanged());
  EXPECT_FALSE(browser->GetProjectUnit()->IsChanged());
  model::EndPrimaryReads();
}

// An item added while a background load holds the map, after that load read
// the main programs (which list the items), leaves both main units out of
// date once the load commits: the next load reads them again and sees the
// item. Reading them for a digest keeps them out of date; reading them to be
// loaded takes the mark away.
TEST_F(TProjectProgrammesTest, AnItemAddedWhileABackgroundLoadHoldsTheMapOutdatesTheMainUnits) {
  model::TSemanticMap &map = Companion->Map();
  TProjectProgrammeAdapter &adapter = Companion->Adapter();
  // The three flags fix the order of the two threads: the load reads and sets read, the main
  // thread adds the item and sets added, then the load commits and sets done.
  std::atomic<bool> read{false}, added{false}, done{false};
  std::string serverText, browserText;
  std::thread load([&] {
    if (!map.BeginTransaction(model::TTransactionKind::Write)) {
      ADD_FAILURE() << "the load's write was refused";
      // Both flags are set even on failure, because the main thread waits for each of them in turn
      // and would otherwise serve for ever.
      read = done = true;
      return;
    }
    for (auto [entity, text] : {std::pair{map.GetServerProgramme(), &serverText},
                                std::pair{map.GetBrowserProgramme(), &browserText}}) {
      auto *programme = static_cast<model::TProgramme *>(entity);
      // The new project unit has to be in place before GetProjectUnit, so that the load marks are
      // put on the unit that stays.
      programme->ReplaceProjectUnit();
      model::TUnit *main = programme->GetProjectUnit();
      adapter.GetSourceCode("App", programme->IsServerSide(), *text);
      // The unit now looks freshly and correctly loaded. Without the invalidation from the main
      // thread it would count as current after the commit, and the new item would stay unseen.
      main->SetLoadedWithoutErrors(1);
      main->SetLoadTime(rtl::Now());
    }
    read = true;
    // Blocks as long as added is false, with the write transaction still open. If the main thread
    // was faster, the wait returns at once, so a notification that came early is not lost.
    added.wait(false);
    model::TSemanticMap::EndTransaction();
    done = true;
  });
  // The main thread has to serve here and not just wait, as the worker's GetSourceCode needs it to
  // write the main program.
  ServeUntil([&] { return read.load(); });
  // As the project view does for a new item, with the map held.
  AddItem("Invoice", project::ikForm, "", "server invoice", "browser invoice", "<form/>");
  // The other thread holds the map for writing at this moment, so this call must not wait for it:
  // that thread goes on only after added is set below.
  TCompiler::InvalidateProgrammes(Project.get(), true, true);
  added = true;
  added.notify_one();
  ServeUntil([&] { return done.load(); });
  load.join();
  EXPECT_EQ(serverText.find("Invoice"), std::string::npos) << "the load read the main program before the item";

  for (bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "browser");
    auto *programme = static_cast<model::TProgramme *>(server ? map.GetServerProgramme() : map.GetBrowserProgramme());
    ASSERT_NE(programme->GetProjectUnit(), nullptr);
    EXPECT_FALSE(programme->IsUnitCurrent(programme->GetProjectUnit()));
    std::string text;
    {
      // The scope ends at the brace. The first read is therefore made for a digest and leaves the
      // mark, while the same call after the brace counts as a load and clears it.
      TSourceDigestScope digest;
      ASSERT_TRUE(adapter.GetSourceCode("App", server, text));
    }
    EXPECT_TRUE(adapter.IsMarkedOutOfDate("App", server));
    ASSERT_TRUE(adapter.GetSourceCode("App", server, text));
    EXPECT_NE(text.find("Invoice"), std::string::npos) << text;
    EXPECT_FALSE(adapter.IsMarkedOutOfDate("App", server));
  }
  model::EndPrimaryReads();
}

// A generator that records what it was asked.
class TRecordingGenerator : public TInlineCodeGenerator {
public:
  // Has to be the name of an item made in SetUp, as the action finds the item for SetProjectItem
  // by the generator's unit name and side.
  std::string UnitName() const override { return "Orders"; }
  bool IsServerSide() const override { return true; }
  void SetProjectItem(project::TBRProjectItem &item) override { Item = &item; }
  void WriteInterfaceCode() override { Steps.push_back("interface"); }
  void WriteImplementationUses() override { Steps.push_back("implementation uses"); }
  void WriteTypedList(const std::string &listType) override { Steps.push_back("list " + listType); }
  project::TBRProjectItem *Item = nullptr;
  // Keeps the calls in their order, so that one comparison shows both which writers ran and in
  // what sequence.
  std::vector<std::string> Steps;
};

TEST_F(TProjectProgrammesTest, InlineGeneratorsGetTheirItemAndRunTheirWriters) {
  // The actions below are given only the generator, so they have to reach the project through the
  // manager.
  Manager.Project = Project.get();
  TRecordingGenerator generator;
  OffMainThread([&] {
    TGeneratorGetProjectItemData item(&generator);
    item.Run();
    // Each step picks one writer: 0 the interface code, 5 the uses of the implementation and 6 the
    // typed list. ListType is set for all three, but only the writer of step 6 takes it, which
    // gives "list TOrder".
    for (uint8_t step : {0, 5, 6}) {
      TGetProjectDataForInlineCodeGenerator data(&generator);
      data.Step = step;
      data.ListType = "TOrder";
      data.Run();
    }
  });
  EXPECT_EQ(generator.Item, Project->FindItem("Orders"));
  EXPECT_EQ(generator.Steps, (std::vector<std::string>{"interface", "implementation uses", "list TOrder"}));
  Manager.Project = nullptr;
}

TEST_F(TProjectProgrammesTest, ErrorsPanelEntriesOfUnitsAreRemovedOrMarkedStale) {
  // Each entry carries the unit name and the side as its source, the two things by which
  // TClearErrorOutputWindow picks entries.
  auto add = [](const char *source, uint8_t kind) {
    auto error = std::make_unique<model::TBravelError>(std::string("error in ") + source);
    error->Location().Source = {source, kind};
    ErrorEntries().Add(std::move(error));
  };
  add("Orders", model::TargetServer);
  add("Orders", model::TargetBrowser);
  add("Shared", model::TargetServer);
  TClearErrorOutputWindow stale(Project.get(), true);
  stale.Units = {"orders"};
  stale.Kinds = 2;
  // Deferred marks entries instead of removing them, so all three stay. Two of them name Orders,
  // but Kinds narrows the choice to one side, and exactly one becomes stale.
  stale.Deferred = true;
  stale.Run();
  ASSERT_EQ(ErrorEntries().ErrorCount(), 3);
  int staleCount = 0;
  for (int32_t at = 0; at < 3; ++at)
    staleCount += ErrorEntries().Error(at).Stale ? 1 : 0;
  EXPECT_EQ(staleCount, 1);
  // Without Deferred the entries are removed, and with Kinds left alone both sides are taken: 3
  // entries less 2 for Orders leaves the one for Shared. Upper and lower case names match alike.
  TClearErrorOutputWindow remove(Project.get(), true);
  remove.Units = {"ORDERS"};
  remove.Run();
  ASSERT_EQ(ErrorEntries().ErrorCount(), 1);
  EXPECT_EQ(ErrorEntries().Error(0).Location().Source.Name, "Shared");
}

TEST_F(TProjectProgrammesTest, WebMethodParametersComeFromTheItemsStoredHeader) {
  Manager.Project = Project.get();
  project::TBRProjectItem &item = Project->AddItem(std::make_unique<TKindItem>(Project.get(), "Lookup", project::ikWebMethod));
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  foundation::TXMLIniFile *header = item.Data->GetHeader();
  ASSERT_NE(header, nullptr);
  // The count and the parameters lie in separate sections: a count of 2 goes with WebMethodParam0
  // and WebMethodParam1, numbered from zero. Both have to be written before the check-in.
  header->WriteInteger("WebMethods", "WSParameterCount", 2);
  for (int at : {0, 1}) {
    foundation::TWebParameter parameter;
    parameter.SetName(at == 0 ? "Code" : "Count");
    parameter.SetDataType(at == 0 ? "String" : "Integer");
    parameter.SetDescription(at == 0 ? "[WSHeader]" : "");
    parameter.SaveToIni(*header, "WebMethodParam" + std::to_string(at));
  }
  item.Data->CheckIn(false);
  // Loaded again after the check-in, so that the look-up works on the header as it was stored and
  // not on the state left by editing.
  item.Data->Load(false);

  std::unique_ptr<foundation::TWebParameter> count, missing, elsewhere;
  OffMainThread([&] {
    // Method and parameter names are matched without regard to case, but the parameter found keeps
    // its stored spelling, "Count".
    count = LookUpWebParameter(nullptr, "lookup", "COUNT");
    missing = LookUpWebParameter(nullptr, "Lookup", "Missing");
    elsewhere = LookUpWebParameter(nullptr, "Orders", "Code");
  });
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Name(), "Count");
  EXPECT_EQ(count->DataType(), "Integer");
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(elsewhere, nullptr);
  Manager.Project = nullptr;
}

TEST_F(TProjectProgrammesTest, ALoadedUnitMarksItsEntriesStaleAndReachesTheOpenEditor) {
  struct TEditorServices : TRecordingServices {
    void UpdateCodeEditor(rtl::TObjectHandle item, bool serverSide, model::TUnit *unit,
                          frontend::TAbstractParser *parser) override {
      project::TBRProjectItem *updated = item.As<project::TBRProjectItem>();
      ASSERT_NE(updated, nullptr);
      Updated.push_back(updated->GetName() + (serverSide ? " server" : " browser"));
      (void)unit, (void)parser;
    }
    std::vector<std::string> Updated;
  } services;
  // Takes the place of the fixture's services for this test. The object lives on the stack, so the
  // last line registers the fixture's own again before it goes out of scope.
  foundation::RegisterService<compiler::build::TCompilerServices>(&services);
  auto error = std::make_unique<model::TBravelError>("old error");
  error->Location().Source = {"Orders", model::TargetServer};
  ErrorEntries().Add(std::move(error));
  project::TBRProjectItem *orders = Project->FindItem("Orders");
  // Only Orders gets an open editor. Customers is passed to the update as well but has none, so
  // the services must hear of Orders alone.
  orders->Editor = std::make_unique<project::TProjectItemEditor>(*orders);

  model::TSemanticMap &map = Companion->Map();
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  auto *server = static_cast<model::TProgramme *>(map.GetServerProgramme());
  model::TUnit *unit = server->CreateUnit("Orders");
  model::TUnit *closed = server->CreateUnit("Customers");
  // The main thread keeps the write transaction open while the worker runs the update, so the
  // action is served with the map held.
  OffMainThread([&] {
    TUpdateEditors update(server);
    update.Units = {unit, closed};
    update.Run();
  });
  model::TSemanticMap::EndTransaction();
  EXPECT_TRUE(ErrorEntries().Error(0).Stale);
  EXPECT_EQ(services.Updated, (std::vector<std::string>{"Orders server"}));
  orders->Editor.reset();
  foundation::RegisterService<compiler::build::TCompilerServices>(&Services);
}

TEST_F(TProjectProgrammesTest, GeneratedSourcesAreKeptAsModuleRecordsOfTheirSide) {
  model::TSemanticMap &map = Companion->Map();
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  auto *browser = static_cast<model::TProgramme *>(map.GetBrowserProgramme());
  // The two calls differ in their first and last arguments besides the name. Only this source is
  // kept, and the check below finds an empty record for the second.
  browser->StoreGeneratedSource(1, "SystemInternalServices", "unit SystemInternalServices;", 3);
  browser->StoreGeneratedSource(2, "SystemNothing", "unit SystemNothing;", 4);
  model::TSemanticMap::EndTransaction();
  for (const char *name : {"SystemInternalServices", "SystemNothing"}) {
    SCOPED_TRACE(name);
    // A fresh read-only record reads back from the project's store, so the check sees what was
    // saved and nothing held in memory. The key is that of a module item with the unit's name.
    database::TStorageRecord record("", project::MakeStorageKey(project::ikModule, name), Project->Store(), "utf-8",
                                    true, database::smReadOnly);
    record.Load();
    const bool kept = std::string(name) == "SystemInternalServices";
    EXPECT_EQ(std::string(record.Data(database::sdBrowserCode)->Bytes()), kept ? "unit SystemInternalServices;" : "");
  }
}

// Plain Pascal sources of the framework folder are the units of their side:
// read whole, code modules in Pascal, behind the project's own sources.
TEST_F(TProjectProgrammesTest, FrameworkSourcesAreTheUnitsOfTheirSide) {
  const std::string root = Folder + "/framework";
  fs::create_directories(root + "/server");
  fs::create_directories(root + "/browser");
  std::ofstream(root + "/server/SystemTools.pas") << "unit SystemTools; // server";
  std::ofstream(root + "/browser/SystemTools.pas") << "unit SystemTools; // browser";
  std::ofstream(root + "/server/SystemOnlyServer.pas") << "unit SystemOnlyServer;";
  // Has the same name as the module file in "lib". The project's own file has to win, which the
  // "Helpers" row shows by its text and by language 1 instead of 0.
  std::ofstream(root + "/server/Helpers.pas") << "unit Helpers; // shadowed";
  fs::create_directories(root + "/server/fpc");
  fs::create_directories(root + "/browser/fpc");
  std::ofstream(root + "/server/fpc/SysUtils.pas") << "unit SysUtils;";
  // A second SystemTools one folder deeper: the file directly in the server folder goes first, so
  // its text ends in "server" and not in "fpc".
  std::ofstream(root + "/server/fpc/SystemTools.pas") << "unit SystemTools; // fpc";
  std::ofstream(root + "/browser/fpc/Classes.pas") << "unit Classes;";
  std::ofstream(Folder + "/lib/LooseTool.pas") << "unit LooseTool;";
  // The framework folder becomes known only through this setting, made once the files are there
  // and before the first query.
  Project->QKLRoot = root;
  const struct {
    const char *Name;
    bool Server;
    bool Exists;
    const char *Text;
    uint8_t Side; // module kind read from the file
    uint8_t Language;
  } cases[] = {
      {"SystemTools", true, true, "unit SystemTools; // server", 0, 0},
      {"systemtools", false, true, "unit SystemTools; // browser", 1, 0},
      {"SystemOnlyServer", true, true, "unit SystemOnlyServer;", 0, 0},
      {"SystemOnlyServer", false, false, "", 0, 0},
      {"Helpers", true, true, "server helpers", 1, 1}, // the project's module file comes first
      {"LooseTool", true, false, "", 0, 0},            // a .pas only counts in the framework folder
      {"sysutils", true, true, "unit SysUtils;", 0, 0}, // Free Pascal's unit names, server side only
      {"Classes", false, false, "", 0, 0},
      {"../framework/server/SystemTools", true, false, "", 0, 0},
  };
  TProjectProgrammeAdapter &adapter = Companion->Adapter();
  struct TAnswer {
    bool Exists = false, Found = false, FileFound = false, KindFound = false;
    std::string Text;
    // Kind is the item kind and Side the module kind, two different numbers from two calls. All
    // start at 9, a value that no row expects.
    uint8_t Kind = 9, Language = 9, Side = 9;
  };
  std::vector<TAnswer> answers(std::size(cases));
  OffMainThread([&] {
    for (size_t at = 0; at < std::size(cases); ++at) {
      TAnswer &answer = answers[at];
      answer.Exists = adapter.SourceExists(cases[at].Name, cases[at].Server);
      answer.Found = adapter.GetSourceCode(cases[at].Name, cases[at].Server, answer.Text);
      answer.FileFound = adapter.FindModuleFile(cases[at].Name, cases[at].Server, answer.Kind, answer.Language);
      answer.KindFound = adapter.GetSourceModuleKind(cases[at].Name, cases[at].Server, answer.Side);
    }
  });
  for (size_t at = 0; at < std::size(cases); ++at) {
    SCOPED_TRACE(std::string(cases[at].Name) + (cases[at].Server ? " server" : " browser"));
    const TAnswer &answer = answers[at];
    EXPECT_EQ(answer.Exists, cases[at].Exists);
    EXPECT_EQ(answer.Found, cases[at].Exists);
    EXPECT_EQ(answer.FileFound, cases[at].Exists);
    EXPECT_EQ(answer.KindFound, cases[at].Exists);
    // Compared whole, unlike the prefix check of the first sources test. A source that is not
    // found has to leave the text empty, and a framework file has to arrive without additions.
    EXPECT_EQ(answer.Text, cases[at].Text);
    // For a name that is not found, the kind, language and side are left unchecked, so the zeros
    // in those rows mean nothing.
    if (cases[at].Exists) {
      EXPECT_EQ(answer.Kind, uint8_t(project::ikModule));
      EXPECT_EQ(answer.Language, cases[at].Language);
      EXPECT_EQ(answer.Side, cases[at].Side);
    }
  }
}

// The compiler cache goes with the project: kept in the build folder when
// the project closes, read back when it opens; a project never built
// writes nothing, and a damaged file opens as an empty cache.
TEST_F(TProjectProgrammesTest, CompilerCacheIsKeptInTheBuildFolderBetweenSessions) {
  const std::string file = Companion->CacheFileName();
  EXPECT_EQ(file, Project->GetBuildFolder(true) + "/App.Cache");
  Companion->Cache().SetUnitUsedNames("Helpers", "System,Orders");
  // Closing is what writes the cache. The build folder does not exist yet and is not created just
  // for this file.
  CloseProjectProgrammes(*Project);
  EXPECT_FALSE(fs::exists(file)) << "no build folder, no file";

  // Closing ended the old companion, so the pointer is taken anew. The names have to be set again
  // as well, since nothing was kept from the session before.
  Companion = &OpenProjectProgrammes(*Project);
  Companion->Cache().SetUnitUsedNames("Helpers", "System,Orders");
  // Stands in for a build: with the folder there, the same close now leaves a file.
  fs::create_directories(Project->GetBuildFolder(true));
  CloseProjectProgrammes(*Project);
  ASSERT_TRUE(fs::exists(file));
  Companion = &OpenProjectProgrammes(*Project);
  std::string names;
  EXPECT_TRUE(Companion->Cache().GetUnitUsedNames("Helpers", names));
  EXPECT_EQ(names, "System,Orders");

  CloseProjectProgrammes(*Project);
  // Damaged only after the close, because closing with the build folder in place writes the cache
  // and would replace this text with a good file.
  std::ofstream(file, std::ios::binary) << "not a cache";
  Companion = &OpenProjectProgrammes(*Project);
  EXPECT_FALSE(Companion->Cache().GetUnitUsedNames("Helpers", names));
}

// A project that closes for another one is freed with its items and its
// companion (semantic map, compiler cache): nothing of it keeps the others.
class ProjectSwitching : public TCompilerTest {};

TEST_F(ProjectSwitching, TheProjectClosedForAnotherIsFreedWithItsItemsAndCompanion) {
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  database::ClearDriverRegistry();
  database::RegisterFileSystemDrivers();
  compiler::model::StartSemanticMapCollector();
  ProjectProgrammesStep().Install();
  // Static because the destructor of the local class below cannot use automatic variables of the
  // function around it.
  static std::vector<std::string> freed;
  struct TCountedItem : TKindItem {
    using TKindItem::TKindItem;
    // Runs before the base class is destroyed, so the name can still be read. It leaves a trace of
    // each item that is freed.
    ~TCountedItem() override { freed.push_back(GetName()); }
  };
  auto open = [&](const std::string &name) {
    std::ofstream(Folder + "/" + name + ".bvp");
    auto address =
        std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, Folder + "/" + name + ".bvp");
    // A bare pointer, as the manager takes the project over below and frees it in
    // CloseCurrentProject. The new project is made before the old one is freed, so the two cannot
    // share an address, and the later look-up by the first pointer cannot hit the second project.
    auto *made = new project::TBRProject(name, Folder + "/" + name + ".bvp", "utf-8",
                                         std::make_unique<database::TBVSDatabase>(std::move(address), false, false));
    made->AddItem(std::make_unique<TCountedItem>(made, name + "Tools", project::ikModule));
    // As the manager does for a project it opens once the one before closed.
    if (!manager.CloseCurrentProject())
      ADD_FAILURE() << "the open project stays";
    // Set only after the close above, which would otherwise free the project just made.
    manager.Project = made;
    TProjectProgrammes &companion = OpenProjectProgrammes(*made);
    // Puts something into the cache, so that the companion has content to give up when its project
    // closes.
    companion.Cache().SetUnitUsedNames(name + "Tools", "System");
    return made;
  };
  project::TBRProject *first = open("First");
  EXPECT_NE(GetProjectProgrammes(first), nullptr);
  project::TBRProject *second = open("Second");
  // Only the first project's item may be gone here. "SecondTools" follows once the second project
  // closes, which gives the list of two further down.
  EXPECT_EQ(freed, std::vector<std::string>{"FirstTools"});
  // The first project is already freed, so the pointer serves only as a key for the look-up and
  // must not be followed.
  EXPECT_EQ(GetProjectProgrammes(first), nullptr) << "the first project's companion went with it";
  ASSERT_NE(GetProjectProgrammes(second), nullptr);

  EXPECT_TRUE(manager.CloseCurrentProject());
  EXPECT_EQ(freed, (std::vector<std::string>{"FirstTools", "SecondTools"}));
  EXPECT_EQ(GetProjectProgrammes(second), nullptr);
  // The step is uninstalled and the collector stopped only after both projects have closed, so
  // that the maps they release are still collected.
  ProjectProgrammesStep().Uninstall();
  compiler::model::StopSemanticMapCollector();
  foundation::UnregisterService<project::TProjectManager>();
  database::ClearDriverRegistry();
}

} // namespace
} // namespace bravel::compiler::build::testing
