// Packages: a package project packed into a package file, installed into
// another project and removed again; refusals that must leave the project
// as it was.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "project/FilePackager.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/PackageConnectors.h"
#include "project/Packages.h"
#include "project/ProjectItemData.h"
#include "project/ServiceConnectors.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"
#include "project/WidgetUpdater.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFixture;
using testing::TRecordingProjectServices;
using testing::TTestItem;
using testing::WriteFile;

// Stands in for the user as well as for the recorded project services: a question raised during an
// install, a removal or a settings dialog gets a preset answer, and its text is kept, so a test
// can check both what was asked and that nothing was asked.
class TAnsweringServices : public TRecordingProjectServices {
public:
  // The text is stored before the answer goes back, so a declined question is recorded just like
  // an accepted one. The second argument plays no part in the answer.
  int Ask(const std::string &text, bool) override {
    Questions.push_back(text);
    return Answer;
  }
  // Agreeing is the default, so tests that don't care about questions run straight through. A test
  // that declines has to set anNo first and set anYes again before it goes on.
  int Answer = anYes;
  // Grows over the whole test; a check for an empty list or for exact contents needs a clear()
  // beforehand if earlier steps may have asked something.
  std::vector<std::string> Questions;
};

// Gives each test a project and a package list of its own on top of it. This list is separate from
// the one behind Project->Packages(): what is installed through one shows up in the other only
// after that one runs LoadInstalled.
class PackagesTest : public ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    Packages = std::make_unique<TPackages>(Project.get());
    Packages->SetEnvironmentVersion("3.0.0.0");
  }
  // The list works on a raw project pointer, so it is destroyed before the base takes its turn.
  void TearDown() override {
    Packages.reset();
    ProjectFixture::TearDown();
  }

  // Creates the missing parent folders first, so callers can name a nested file directly.
  // Returning the path lets a call stand inside a larger expression, as in the list of damaged
  // packages.
  std::string Write(const std::string &path, const std::string &bytes) {
    fs::create_directories(fs::path(path).parent_path());
    rtl::WriteFileBytes(path, bytes);
    return path;
  }
  // Writes the information file that Package puts first into a package. InfoCount gives each call
  // a fresh file, so several can be built in one test without overwriting each other; the file's
  // own name does not matter, because Package stores it under the package's name.
  std::string Info(const std::string &prefix, const std::string &version,
                   const std::vector<TRequiredPackageInfo> &required = {}, const std::string &requiredIDE = "") {
    const std::string file = Folder + "work/info" + std::to_string(InfoCount++) + ".BRNInfo";
    fs::create_directories(Folder + "work");
    foundation::TXMLIniFile info(file, "Information");
    info.WriteString("General", "Prefix", prefix);
    info.WriteString("General", "Version", version);
    info.WriteString("General", "RequiredIDE", requiredIDE);
    // The count comes with keys numbered from 0. One requirement {"Base.Core", "2.0"} gives
    // UsedPackagesCount=1, UsedPackageID0=Base.Core and UsedPackageVersion0=2.0; with none, the
    // count is 0 and no numbered keys are written.
    info.WriteInteger("General", "UsedPackagesCount", int32_t(required.size()));
    for (size_t i = 0; i < required.size(); ++i) {
      info.WriteString("General", "UsedPackageID" + std::to_string(i), required[i].PackageID);
      info.WriteString("General", "UsedPackageVersion" + std::to_string(i), required[i].Version);
    }
    return file;
  }
  // A package file named name.BRPackage holding the given stored names (the
  // information file is added first).
  std::string Package(const std::string &name, const std::string &infoFile,
                      const std::vector<std::pair<std::string, std::string>> &entries) {
    // The two lists run in parallel: names[i] is the name under which the bytes of files[i] are
    // stored. Each later step must add to both.
    std::vector<std::string> files = {infoFile}, names = {name + ".BRNInfo"};
    int n = 0;
    for (const auto &[stored, bytes] : entries) {
      // The bytes go through scratch files such as work/data1_0 and work/data1_1. Two packages
      // built from the same information file reuse these names, which does no harm, as each
      // package is packed before the helper returns.
      files.push_back(Write(Folder + "work/data" + std::to_string(InfoCount) + "_" + std::to_string(n++), bytes));
      names.push_back(stored);
    }
    // The path depends on the name alone, so building a second package called "Charts" replaces
    // the first one's file. Install the first before building the next, or give them different
    // names.
    const std::string file = Folder + "work/" + name + ".BRPackage";
    CreatePackageFile(files, names, file);
    return file;
  }
  // The folder hangs on the prefix, not on the package: Acme.Charts and Acme.Maps both live in
  // _AppPackages/Acme/. That is why an uninstall must look at what other packages of the prefix
  // list.
  std::string PackageDir(const std::string &prefix) { return Folder + "_AppPackages/" + prefix + "/"; }
  // Gives each item as name@package, so one comparison shows both which items exist and who owns
  // them. An item of the project itself ends in a bare @, as in "AcmeMap@". Sorting makes the
  // result independent of the order of collection, and the project itself is skipped.
  std::vector<std::string> ItemNames() {
    std::vector<TBRProjectItem *> items;
    Project->CollectItems(items);
    std::vector<std::string> names;
    for (TBRProjectItem *item : items)
      if (item != Project.get())
        names.push_back(item->GetName() + "@" + item->PackageID);
    std::sort(names.begin(), names.end());
    return names;
  }
  // A form item's stored record, as the package project keeps it.
  std::string FormRecord(const std::string &name, uint8_t kind = ikForm) {
    // Builds a throwaway project in rec/, checks an item out and in there and reads back the file
    // this leaves in the source folder. The record thus has the real stored format instead of
    // handwritten bytes. The test project is not touched.
    const std::string dir = Folder + "rec/";
    fs::create_directories(dir);
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, dir + "Rec.bvp");
    WriteFile(dir + "Rec.bvp", "");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    TBRProject rec("Rec", dir + "Rec.bvp", "utf-8", std::move(store));
    TBRProjectItem &item = rec.AddItem(std::make_unique<TTestItem>(&rec, name, kind));
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    item.Data->CheckIn(false);
    // The record can be read only after the check-in above has written it. The storage key names
    // the file, with an extension that depends on the kind: .bfr for a form, .bwg for a widget.
    return rtl::ReadFileBytes(dir + "_Rec Source/" + item.GetStorageKey());
  }

  // Works like FormRecord but for a table, in tab/ with a project of its own, so both helpers can
  // be used in one test without sharing files.
  std::string TableRecord(const std::string &name) {
    const std::string dir = Folder + "tab/";
    fs::create_directories(dir);
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, dir + "Tab.bvp");
    WriteFile(dir + "Tab.bvp", "");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    TBRProject rec("Tab", dir + "Tab.bvp", "utf-8", std::move(store));
    TBRProjectItem &item = rec.AddItem(std::make_unique<TTestItem>(&rec, name, ikTable));
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    item.Data->CheckIn(false);
    return rtl::ReadFileBytes(dir + "_Tab Source/" + item.GetStorageKey());
  }

  TAnsweringServices Answers;
  std::unique_ptr<TPackages> Packages;
  int InfoCount = 0;
};

// Takes a package the whole way round: a real package project is packed, the stored names are
// checked, the file is installed into the fixture's project, read back by fresh lists and
// uninstalled. One file of each sort is put in, so each target folder is covered.
TEST_F(PackagesTest, PackageProjectInstallsIntoAnotherProjectAndUninstallsCleanly) {
  // The package project "Charts" with prefix Acme.
  const std::string packFolder = Folder + "pack/";
  fs::create_directories(packFolder);
  WriteFile(packFolder + "Charts.bvp", "");
  auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, packFolder + "Charts.bvp");
  auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
  TBRProject pack("Charts", packFolder + "Charts.bvp", "utf-8", std::move(store));
  // The prefix and the project's name together form the package's id: "Acme" and "Charts" give
  // "Acme.Charts", which Install reports back further down.
  pack.MakePackageProject("Acme");
  TBRProjectItem &chart = pack.AddItem(std::make_unique<TTestItem>(&pack, "AcmeChart", ikForm));
  ASSERT_TRUE(chart.Data->CheckOut(true, true));
  chart.Data->CheckIn(false);
  // The subfolder is there to show that the path below the units folder survives: sub/acmeutil.pas
  // is stored as Units\sub\acmeutil.pas and unpacked into Units/sub/.
  Write(packFolder + "_Charts Units/sub/acmeutil.pas", "unit acmeutil;");
  Write(pack.Files().PluginFolder(true) + "/libacme.so", "ELF");
  Write(pack.GetResourceFolder(true) + "/Acme/chart.png", "PNG");
  Write(pack.Files().LanguagesFolder(true) + "/Acme.de.txt", "Diagramm");
  TPackages(&pack).CreatePackageFile("Acme Ltd");

  const std::string packageFile = packFolder + "Charts.BRPackage";
  ASSERT_TRUE(IsPackageFile(packageFile));
  std::vector<std::string> stored;
  for (const TFilePackageEntry &entry : TFilePackager::ReadEntries(packageFile))
    stored.push_back(entry.Name);
  // The comparison covers the order as well: information file first, then the item's record,
  // units, libraries, resources and languages. Stored names use backslashes whatever the platform.
  EXPECT_EQ(stored, (std::vector<std::string>{"Charts.BRNInfo", "Project\\" + chart.GetStorageKey(),
                                              "Units\\sub\\acmeutil.pas", "Dll\\libacme.so",
                                              "Resources\\Acme\\chart.png", "Languages\\Acme.de.txt"}));

  std::string id;
  ASSERT_TRUE(Packages->Install(packageFile, id)) << ::testing::PrintToString(Answers.Errors);
  EXPECT_EQ(id, "Acme.Charts");
  // The streamed message is evaluated only when the check fails, so Errors[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(Answers.Errors.empty()) << Answers.Errors[0];
  ASSERT_EQ(Packages->Count(), 1);
  TPackage *package = Packages->GetPackage(0);
  EXPECT_EQ(package->GetPublisher(), "Acme Ltd");
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"AcmeChart@Acme.Charts"}));
  const std::string dir = PackageDir("Acme");
  for (const std::string &file : {dir + "Charts.BRNInfo", dir + "Source/" + chart.GetStorageKey(),
                                  dir + "Units/sub/acmeutil.pas", dir + "Dll/libacme.so",
                                  Folder + "_AppResources/Acme/chart.png", Folder + "_AppLanguages/Acme.de.txt"})
    EXPECT_TRUE(fs::exists(file)) << file;
  std::string message;
  EXPECT_TRUE(Packages->VerifyInstallation("Acme", package->GetFiles(), message)) << message;

  // The exact text pins down the order and the form: the subfolder comes before its parent, paths
  // are relative, and each one ends in a semicolon.
  EXPECT_EQ(Packages->GetFolders(2), "../_AppPackages/Acme/Units/sub/;../_AppPackages/Acme/Units/;");
  EXPECT_EQ(Packages->GetSearchPath(3), dir + ";" + dir + ";");

  // A new list reads the installed package back from its folder.
  TPackages again(Project.get());
  again.LoadInstalled();
  ASSERT_EQ(again.Count(), 1);
  EXPECT_EQ(again.GetPackage(0)->GetQualifiedName(), "Acme.Charts");
  // The project's own list, as its opening fills it, puts the package into
  // the search paths.
  Project->Packages().LoadInstalled();
  EXPECT_NE(Project->GetServerSearchPath().find(dir), std::string::npos) << Project->GetServerSearchPath();
  EXPECT_NE(Project->GetBrowserSearchPath().find(dir), std::string::npos) << Project->GetBrowserSearchPath();
  EXPECT_NE(Project->GetCompilerSearchPath().find("../_AppPackages/Acme/Units/sub/"), std::string::npos)
      << Project->GetCompilerSearchPath();

  // The package pointer came from the list and must not be used after this. No other package has
  // the prefix here, so the whole Acme folder goes, along with the files in the shared resource
  // and language folders.
  Packages->Uninstall(package);
  EXPECT_EQ(Packages->Count(), 0);
  EXPECT_TRUE(ItemNames().empty());
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_FALSE(fs::exists(Folder + "_AppResources/Acme"));
  EXPECT_FALSE(fs::exists(Folder + "_AppLanguages/Acme.de.txt"));
}

// Two forms that differ only in their published flag go into the package project, and only the
// published one may turn up in the package file.
TEST_F(PackagesTest, UnpublishedItemsStayOutOfThePackageFile) {
  const std::string packFolder = Folder + "pack/";
  fs::create_directories(packFolder);
  WriteFile(packFolder + "Charts.bvp", "");
  auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, packFolder + "Charts.bvp");
  auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
  TBRProject pack("Charts", packFolder + "Charts.bvp", "utf-8", std::move(store));
  pack.MakePackageProject("Acme");
  for (const char *name : {"AcmeChart", "AcmeDraft"}) {
    TBRProjectItem &item = pack.AddItem(std::make_unique<TTestItem>(&pack, name, ikForm));
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    // The flag is set between check-out and check-in, so that it becomes part of the stored item.
    // For "AcmeChart" the comparison gives true, for "AcmeDraft" false.
    item.Data->SetPublished(std::string(name) == "AcmeChart");
    item.Data->CheckIn(false);
  }
  TPackages(&pack).CreatePackageFile();
  std::vector<std::string> stored;
  for (const TFilePackageEntry &entry : TFilePackager::ReadEntries(packFolder + "Charts.BRPackage"))
    stored.push_back(entry.Name);
  EXPECT_EQ(stored, (std::vector<std::string>{"Charts.BRNInfo", "Project\\AcmeChart.bfr"}));
}

// The package's Ini file has two sections, and only the entries of [Default Settings] are to reach
// the project's header, in a section named after the package id.
TEST_F(PackagesTest, DefaultSettingsGoIntoTheProjectUnderThePackage) {
  const std::string file =
      Package("Charts", Info("Acme", "1.0.0.0"),
              {{"Charts.Ini", "[SettingsDialog]\r\nDialogFunction=\r\n[Default Settings]\r\nColor=Blue\r\nSize=3\r\n"}});
  std::string id;
  ASSERT_TRUE(Packages->Install(file, id)) << ::testing::PrintToString(Answers.Errors);
  foundation::TXMLIniFile *header = Project->Data->GetHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->ReadString("Acme.Charts", "Color", ""), "Blue");
  EXPECT_EQ(header->ReadString("Acme.Charts", "Size", ""), "3");
  // The fallback comes back, which shows that the key from [SettingsDialog] was not copied along
  // with the defaults.
  EXPECT_EQ(header->ReadString("Acme.Charts", "DialogFunction", "none"), "none");
}

// Replaces the styles service by a recorder and follows one style through packing, installing, a
// cancelled uninstall and a completed one.
TEST_F(PackagesTest, StylesTravelWithThePackageAndLeaveWithIt) {
  // The theme's side, recorded: the styles file holds the prefix's names.
  struct TRecordedStyles : TPackageStyleServices {
    std::vector<std::vector<std::string>> Deleted;
    bool Cancel = false;
    bool WriteStylesFile(const std::string &file, const std::string &prefix) override {
      // For the prefix Acme this writes "AcmeButton.AcmeBig" on the first line and "Acme" on the
      // second. The reader below takes only the first line, so the package ends up with exactly
      // one style name.
      rtl::WriteFileBytes(file, prefix + "Button.AcmeBig\n" + prefix);
      return true;
    }
    void ReadStylesFile(const std::string &file, std::vector<std::string> &names) override {
      const std::string text = rtl::ReadFileBytes(file);
      names.push_back(text.substr(0, text.find('\n')));
    }
    bool DeleteStyles(const std::vector<std::string> &names) override {
      // The names are recorded before the cancel is looked at, so a cancelled attempt counts too.
      // That is why the final check expects the same list twice.
      Deleted.push_back(names);
      return !Cancel;
    }
  } services;
  // Declared after the service object, so it is destroyed before it: the registration ends while
  // the object it refers to still exists.
  foundation::TScopedService<TPackageStyleServices> registered(services);
  // References into the registered object, not copies: setting cancel later in the test changes
  // what DeleteStyles answers.
  std::vector<std::vector<std::string>> &deleted = services.Deleted;
  bool &cancel = services.Cancel;

  const std::string packFolder = Folder + "pack/";
  fs::create_directories(packFolder);
  WriteFile(packFolder + "Charts.bvp", "");
  auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, packFolder + "Charts.bvp");
  auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
  TBRProject pack("Charts", packFolder + "Charts.bvp", "utf-8", std::move(store));
  pack.MakePackageProject("Acme");
  TPackages(&pack).CreatePackageFile();
  const std::string packageFile = packFolder + "Charts.BRPackage";
  std::vector<std::string> stored;
  for (const TFilePackageEntry &entry : TFilePackager::ReadEntries(packageFile))
    stored.push_back(entry.Name);
  // The package project has no items or other files, so the information file and the styles file
  // are the complete contents.
  EXPECT_EQ(stored, (std::vector<std::string>{"Charts.BRNInfo", "Charts.BRStyles"}));

  std::string id;
  ASSERT_TRUE(Packages->Install(packageFile, id)) << ::testing::PrintToString(Answers.Errors);
  TPackage *package = Packages->FindPackage(id);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->GetStyles(), (std::vector<std::string>{"AcmeButton.AcmeBig"}));
  std::string message;
  EXPECT_TRUE(Packages->VerifyInstallation("Acme", package->GetFiles(), message)) << message;

  // A cancel while its styles go keeps the package installed.
  cancel = true;
  Packages->Uninstall(package);
  EXPECT_EQ(Packages->Count(), 1);
  cancel = false;
  Packages->Uninstall(package);
  EXPECT_EQ(Packages->Count(), 0);
  EXPECT_EQ(deleted, (std::vector<std::vector<std::string>>{{"AcmeButton.AcmeBig"}, {"AcmeButton.AcmeBig"}}));
}

// Installs the same table twice into a project without the embedded database: first bare, which is
// refused, then with a connectors file that assigns the table to a connector.
TEST_F(PackagesTest, TablesWithoutTheirOwnDatabaseNeedTheEmbeddedOne) {
  // A project without the application database takes a table only with a
  // connector of its own.
  Project->UseBVD = false;
  const std::string table = TableRecord("AcmeRates");
  const std::string bare = Package("Rates", Info("Acme", "1.0.0.0"), {{"Project\\AcmeRates.btb", table}});
  std::string id;
  EXPECT_FALSE(Packages->Install(bare, id));
  EXPECT_EQ(Answers.Errors, (std::vector<std::string>{msg::PackageNeedsEmbeddedDatabase}));
  // The refusal comes before unpacking, so not even the prefix's folder has been created.
  EXPECT_FALSE(fs::exists(PackageDir("Acme")));

  const std::string connectors = Folder + "work/Rates.BRConnectors";
  const TPackageConnector odbc{"Warehouse", "DB", database::TDBAddress("ODBC", "/data/w.db")};
  // The file maps item names to connectors, here AcmeRates to Warehouse. The map holds pointers,
  // so the connector has to outlive the call.
  WriteConnectorsFile(connectors, {{"AcmeRates", &odbc}});
  // Has the same name as the bare package and so replaces its file, which has already been tried
  // by then.
  const std::string connected = Package("Rates", Info("Acme", "1.0.0.0"),
                                        {{"Project\\AcmeRates.btb", table}, {"Rates.BRConnectors", rtl::ReadFileBytes(connectors)}});
  Answers.Errors.clear();
  ASSERT_TRUE(Packages->Install(connected, id)) << ::testing::PrintToString(Answers.Errors);
  TBRProjectItem *item = Project->FindItem("AcmeRates");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Data->GetServiceConnectorID(), "Warehouse");
}

// Follows connector types and connectors through install, reopening and uninstall, once with the
// connector used by the package alone and once with an item of the project using it too.
TEST_F(PackagesTest, ConnectorTypesAndConnectorsComeAndGoWithThePackage) {
  // The package brings a type of its own with its driver library, names
  // the built-in Firebird type again and a type whose library lies
  // elsewhere; its table lives on its "Warehouse" connector.
  const std::string settings = "[Connectors]\r\nConnectorCount=3\r\n"
                               "[Connector1]\r\nConnectorTypeID=AcmeODBC\r\nDisplayName=Warehouse ODBC\r\n"
                               "MultiInstance=0\r\nDllName=libodbcdrv.so\r\n"
                               "[Connector2]\r\nConnectorTypeID=IBO-FireBird\r\nDisplayName=Other\r\n"
                               "[Connector3]\r\nConnectorTypeID=Evil\r\nDllName=../../../lib/libevil.so\r\n";
  fs::create_directories(Folder + "work");
  const std::string connectors = Folder + "work/Rates.BRConnectors";
  const TPackageConnector odbc{"Warehouse", "DB", database::TDBAddress("AcmeODBC", "/data/w.db", "reader", "")};
  WriteConnectorsFile(connectors, {{"AcmeRates", &odbc}});
  const std::string file = Package("Rates", Info("Acme", "1.0.0.0"),
                                   {{"Project\\AcmeRates.btb", TableRecord("AcmeRates")},
                                    {"Rates.BRConnectors", rtl::ReadFileBytes(connectors)},
                                    {"Rates.Ini", settings},
                                    {"Dll\\libodbcdrv.so", "driver"}});
  TServiceManager &manager = ServiceManager();
  // Taken before the first install, so later counts measure only what the package adds. Of its
  // three types just one joins, AcmeODBC: the Firebird type exists already, and the third names a
  // library outside the package's Dll folder.
  const size_t builtIn = manager.ConnectorTypes().size();
  // The first connector section of the stored project record.
  const auto stored = [&](const std::string &key) {
    EXPECT_TRUE(Project->Data->CheckOut(false, true));
    const std::string value = Project->Data->GetConfig()->ReadString("Service Connector 0", key, "");
    Project->Data->CheckIn(true);
    return value;
  };

  // The order of the passes matters. The first must leave no trace, since the second installs the
  // same file into the same project and expects the same counts; the second leaves its connector
  // behind and so has to come last.
  for (const bool usedByTheProject : {false, true}) {
    SCOPED_TRACE(usedByTheProject ? "a project item uses the connector" : "only the package uses it");
    std::string id;
    ASSERT_TRUE(Packages->Install(file, id)) << ::testing::PrintToString(Answers.Errors);
    const TServiceConnectorType *type = manager.FindConnectorType("AcmeODBC");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->PackageName, "Acme.Rates");
    EXPECT_EQ(type->DisplayName, "Warehouse ODBC");
    EXPECT_FALSE(type->MultiInstance);
    EXPECT_TRUE(type->IsDatabase);
    EXPECT_EQ(type->DriverLibrary, PackageDir("Acme") + "Dll/libodbcdrv.so");
    EXPECT_EQ(manager.FindConnectorType("Evil"), nullptr);
    EXPECT_EQ(manager.FindConnectorType("IBO-FireBird")->PackageName, "");
    EXPECT_EQ(manager.ConnectorTypes().size(), builtIn + 1);

    // The table's connector joins the project, stored with its record.
    TServiceConnector *connector = manager.FindConnectorDef(*Project, "Warehouse");
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->Type, type);
    EXPECT_EQ(connector->ReadableID, "Warehouse");
    // A static_cast is not checked at run time; it fits here because AcmeODBC is a database type,
    // as the IsDatabase check above shows.
    EXPECT_EQ(static_cast<TDatabaseServiceConnector *>(connector)->Address.GetFullPath(), "/data/w.db");
    EXPECT_EQ(stored("ConnectorID"), "Warehouse");
    EXPECT_EQ(Project->FindItem("AcmeRates")->Data->GetServiceConnectorID(), "Warehouse");

    // A project opened again registers its packages' types.
    manager.UnregisterPackageConnectorTypes(Project.get(), "Acme.Rates");
    EXPECT_EQ(manager.FindConnectorType("AcmeODBC"), nullptr);
    TPackages reopened(Project.get());
    reopened.LoadInstalled();
    ASSERT_NE(manager.FindConnectorType("AcmeODBC"), nullptr);

    if (usedByTheProject) {
      // Adds a table that belongs to the project, not to the package, and ties it to Warehouse.
      // Uninstalling must then not take the connector away from it.
      TBRProjectItem &own = Project->AddItem(std::make_unique<TTestItem>(Project.get(), "MyRates", ikTable));
      ASSERT_TRUE(own.Data->CheckOut(true, true));
      own.Data->SetServiceConnectorID("Warehouse");
      own.Data->CheckIn(false);
    }
    Packages->Uninstall(Packages->FindPackage(id));
    EXPECT_EQ(Project->FindItem("AcmeRates"), nullptr);
    EXPECT_EQ(manager.FindConnectorType("AcmeODBC"), nullptr);
    EXPECT_EQ(manager.ConnectorTypes().size(), builtIn);
    // Looked up again instead of reusing the earlier pointer, because in the first pass the
    // uninstall has removed the connector.
    connector = manager.FindConnectorDef(*Project, "Warehouse");
    if (!usedByTheProject) {
      EXPECT_EQ(connector, nullptr);
      EXPECT_EQ(stored("ConnectorID"), "");
      continue;
    }
    // Still used: kept with its settings under a type no longer known.
    ASSERT_NE(connector, nullptr);
    EXPECT_FALSE(connector->Type->Known);
    // Written to memory to see what would be stored for the orphaned connector. The type's id is
    // kept although the type is gone, and the path /data/w.db comes out split into the name w.db
    // and a location containing /data.
    foundation::TBRMemIniStream written;
    manager.WriteConnectors(*Project, written);
    EXPECT_EQ(written.ReadString("Service Connector 0", "ConnectorTypeID", ""), "AcmeODBC");
    EXPECT_EQ(written.ReadString("Service Connector 0", "DBName", ""), "w.db");
    EXPECT_NE(written.ReadString("Service Connector 0", "DBLocation", "").find("/data"), std::string::npos);
  }
  // The second pass ends with Warehouse still in the project, so the list is emptied here before
  // the teardown.
  Project->ServiceConnectors.clear();
}

// The recorder notes each call with package id and widget name in one list, so the checks cover
// the order of registering and unregistering too. The package also holds a plain form, which must
// not show up in it.
TEST_F(PackagesTest, WidgetsAreRegisteredUnderThePackageAndLeaveWithIt) {
  struct TRecordedRegistry : TWidgetRegistryServices {
    std::vector<std::string> Calls;
    // Reports each class as not found, so the install meets no widget that is registered already.
    bool FindWidgetClass(const std::string &, TWidgetClassEntry &) override { return false; }
    void RegisterPackageWidgets(const std::string &id, const std::vector<std::string> &widgets) override {
      for (const std::string &name : widgets)
        Calls.push_back("register " + id + " " + name);
    }
    void UnregisterPackageWidgets(const std::string &id, const std::vector<std::string> &widgets) override {
      for (const std::string &name : widgets)
        Calls.push_back("unregister " + id + " " + name);
    }
  } services;
  foundation::TScopedService<TWidgetRegistryServices> registered(services);
  const std::vector<std::string> &calls = services.Calls;
  // Same helper, different kinds: the widget's record is stored with the extension .bwg, the
  // form's with .bfr.
  const std::string badge = FormRecord("AcmeBadge", ikWidget), chart = FormRecord("AcmeChart");
  const std::string file = Package("Badges", Info("Acme", "1.0.0.0"),
                                   {{"Project\\AcmeBadge.bwg", badge}, {"Project\\AcmeChart.bfr", chart}});
  std::string id;
  ASSERT_TRUE(Packages->Install(file, id)) << ::testing::PrintToString(Answers.Errors);
  EXPECT_EQ(calls, (std::vector<std::string>{"register Acme.Badges AcmeBadge"}));
  Packages->Uninstall(Packages->FindPackage(id));
  EXPECT_EQ(calls, (std::vector<std::string>{"register Acme.Badges AcmeBadge", "unregister Acme.Badges AcmeBadge"}));
}

// Older packages describe pages in the information file instead of storing them as items. One of
// the two pages here points to a form the package brings, the other to a form that does not exist;
// only the first becomes an item.
TEST_F(PackagesTest, PagesOfTheOlderFormatBecomePageItemsOfThePackage) {
  const std::string info = Info("Acme", "1.0.0.0");
  {
    // Opens the file that Info has written and adds to it. The block ends the object's life, after
    // saving, before Package reads the file.
    foundation::TXMLIniFile pages(info, "Information");
    pages.WriteInteger("Pages", "PagesCount", 2);
    pages.WriteString("Pages", "Page0", "AcmeHome");
    pages.WriteString("Pages", "PageURL0", "I(AcmeChart!!)I(");
    pages.WriteString("Pages", "Page1", "AcmeLost");
    pages.WriteString("Pages", "PageURL1", "I(NoSuchForm!!)");
    pages.UpdateFile();
  }
  const std::string file = Package("Charts", info, {{"Project\\AcmeChart.bfr", FormRecord("AcmeChart")}});
  std::string id;
  ASSERT_TRUE(Packages->Install(file, id)) << ::testing::PrintToString(Answers.Errors);
  TBRProjectItem *page = Project->FindItem("AcmeHome");
  ASSERT_NE(page, nullptr) << ::testing::PrintToString(Answers.Errors);
  EXPECT_EQ(page->Kind, ikPage);
  EXPECT_EQ(page->PackageID, "Acme.Charts");
  EXPECT_EQ(Project->FindItem("AcmeLost"), nullptr);
  const std::vector<std::string> files = Packages->GetPackage(0)->GetFiles();
  // The page has no record in the package file, yet it is entered in the package's file list, so
  // that the uninstall below finds and removes it.
  EXPECT_NE(std::find(files.begin(), files.end(), "Project\\AcmeHome"), files.end());
  // The page goes with the package.
  Packages->Uninstall(Packages->GetPackage(0));
  EXPECT_TRUE(ItemNames().empty());
}

// Builds all the bad packages first and then tries each against the same project. Each must give
// exactly one error and leave neither a package in the list nor a folder on disk.
TEST_F(PackagesTest, UnsafeOrDamagedPackagesAreRefusedAndWriteNothing) {
  const std::string info = Info("Acme", "1.0.0.0");
  struct TCase {
    const char *Name;
    std::string File;
    std::string Error;
  };
  std::vector<TCase> cases;
  // Names that leave the package's folder in different ways: climbing at once, an absolute path,
  // and climbing after a valid start. From _AppPackages/Acme/, both ..\..\x and Units\..\..\..\x
  // would end at x in the project's folder, which is why that file is looked for below.
  for (const char *bad : {"..\\..\\x", "/etc/x", "Units\\..\\..\\..\\x"}) {
    // The number of cases so far keeps the names apart, Bad0 to Bad2, since the files must all
    // exist until the loop below. The valid unit comes before the bad entry, so a package unpacked
    // entry by entry would leave it behind and be noticed.
    const std::string file = Package("Bad" + std::to_string(cases.size()), info, {{"Units\\ok.pas", "unit ok;"}, {bad, "bad"}});
    cases.push_back({bad, file, FormatMessage(msg::PackageUnsafeName, {file, bad})});
  }
  // The entry of 4000 bytes makes the file long enough that cutting 20 bytes off the end leaves
  // most of it intact. The shortened copy is then written over the whole one under the same path.
  const std::string whole = rtl::ReadFileBytes(Package("Cut", info, {{"Units\\ok.pas", std::string(4000, 'u')}}));
  cases.push_back({"truncated", Write(Folder + "work/Cut.BRPackage", whole.substr(0, whole.size() - 20)),
                   msg::InvalidPackageFile});
  cases.push_back({"plain file", Write(Folder + "work/Plain.BRPackage", "not a package"), msg::InvalidPackageFile});
  cases.push_back({"no prefix", Package("NoPrefix", Info("", "1.0.0.0"), {}), msg::InvalidPackageFile});
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Answers.Errors.clear();
    std::string id;
    EXPECT_FALSE(Packages->Install(c.File, id));
    EXPECT_EQ(Answers.Errors, std::vector<std::string>{c.Error});
    EXPECT_EQ(Packages->Count(), 0);
    // Not even the common root of the packages may appear, so the names have to be checked before
    // the first folder is made.
    EXPECT_FALSE(fs::exists(Folder + "_AppPackages"));
    EXPECT_FALSE(fs::exists(Folder + "x"));
  }
}

// Tries a package for a newer environment, one whose requirement is absent, and the same one once
// the requirement is installed but too old. The errors are not cleared in between, so the final
// list shows all three in order.
TEST_F(PackagesTest, RequirementsAreCheckedBeforeUnpacking) {
  std::string id;
  EXPECT_FALSE(Packages->Install(Package("New", Info("Acme", "1.0.0.0", {}, "3.1"), {}), id));
  EXPECT_FALSE(Packages->Install(Package("Needs", Info("Acme", "1.0.0.0", {{"Base.Core", "2.0"}}), {}), id));
  ASSERT_TRUE(Packages->Install(Package("Core", Info("Base", "1.5.0.0"), {}), id));
  EXPECT_FALSE(Packages->Install(Package("Needs", Info("Acme", "1.0.0.0", {{"Base.Core", "2.0"}}), {}), id));
  EXPECT_EQ(Answers.Errors, (std::vector<std::string>{
                                "This package can only be installed in Bravel 3.1 or later.",
                                "Required package Base.Core has to be installed first",
                                "Required package Base.Core is outdated.\r\n\r\nVersion required: 2.0.0.0\r\n"
                                "Version found: 1.5.0.0"}));
  EXPECT_EQ(Packages->Count(), 1);
}

// Puts version 1 in place and then lets three replacements fail at different stages: a name clash,
// a declined question and a failed verification. After each, version 1 must still be the installed
// one.
TEST_F(PackagesTest, RefusedReinstallKeepsTheOldCopyInstalled) {
  const std::string form = FormRecord("AcmeChart");
  const std::string mapForm = FormRecord("AcmeMap");
  std::string id;
  ASSERT_TRUE(Packages->Install(
      Package("Charts", Info("Acme", "1.0.0.0"), {{"Project\\AcmeChart.bfr", form}, {"Units\\old.pas", "unit old;"}}),
      id));
  // An item of the project itself, without a package. That is what makes the clash below an error.
  Add("AcmeMap", ikForm);

  // Version 2 brings an item whose name the project holds already.
  Answers.Errors.clear();
  EXPECT_FALSE(Packages->Install(Package("Charts", Info("Acme", "2.0.0.0"),
                                         {{"Project\\AcmeChart.bfr", form}, {"Project\\AcmeMap.bfr", mapForm}}),
                                 id));
  EXPECT_EQ(Answers.Errors, std::vector<std::string>{"Cannot install package: project already contains item \"AcmeMap\""});
  // The clash is found before the user is asked about replacing the old version, so no question
  // may have been recorded.
  EXPECT_TRUE(Answers.Questions.empty());
  ASSERT_EQ(Packages->Count(), 1);
  EXPECT_EQ(Packages->GetPackage(0)->GetVersion(), "1.0.0.0");
  EXPECT_TRUE(fs::exists(PackageDir("Acme") + "Units/old.pas"));
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"AcmeChart@Acme.Charts", "AcmeMap@"}));

  // Declined replacement, then one that fails its verification: both leave
  // version 1 installed.
  Answers.Answer = anNo;
  EXPECT_FALSE(Packages->Install(Package("Charts", Info("Acme", "2.0.0.0"), {}), id));
  EXPECT_EQ(Answers.Questions.back(), msg::PackageOlderInstalled);
  Answers.Answer = anYes;
  // A replacement whose files do not all arrive is taken out again.
  Answers.Errors.clear();
  EXPECT_FALSE(Packages->Install(
      Package("Charts", Info("Acme", "3.0.0.0"), {{"Project\\AcmeChart.bfr", form}, {"Extra\\x.txt", "x"}}), id));
  EXPECT_EQ(Answers.Errors, std::vector<std::string>{"Package has not been installed correctly. The following files "
                                                     "are missing:\r\nExtra\\x.txt"});
  ASSERT_EQ(Packages->Count(), 1);
  EXPECT_EQ(Packages->GetPackage(0)->GetVersion(), "1.0.0.0");
  EXPECT_TRUE(fs::exists(PackageDir("Acme") + "Units/old.pas"));
  EXPECT_TRUE(fs::exists(PackageDir("Acme") + "Source/AcmeChart.bfr"));
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"AcmeChart@Acme.Charts", "AcmeMap@"}));
}

// Nothing is installed here, so the files named are all absent from disk. The message still lists
// only units, which shows that the information file, the styles file and item records are not
// looked for.
TEST_F(PackagesTest, VerificationListsTenMissingFilesThenDots) {
  std::vector<std::string> names = {"Charts.BRNInfo", "Charts.BRStyles", "Project\\AcmeChart.bfr"};
  // Eleven missing units, one more than the message lists: Units\0.pas to Units\9.pas are named,
  // and Units\10.pas is covered by the dots.
  for (int i = 0; i < 11; ++i)
    names.push_back("Units\\" + std::to_string(i) + ".pas");
  std::string message;
  EXPECT_FALSE(Packages->VerifyInstallation("Acme", names, message));
  std::string expected = "Package has not been installed correctly. The following files are missing:\r\n";
  for (int i = 0; i < 10; ++i)
    expected += (i ? "\r\n" : "") + std::string("Units\\") + std::to_string(i) + ".pas";
  EXPECT_EQ(message, expected + "\r\n...");
  // With no other sort of file in the list there is nothing to miss, so the check passes although
  // the folder is empty.
  EXPECT_TRUE(Packages->VerifyInstallation("Acme", {"Charts.BRNInfo", "Project\\AcmeChart.bfr"}, message));
}

// Charts and Maps share the prefix, the folder, one form and one unit; a second unit belongs to
// Charts alone. Removing Charts may take only what Maps does not list.
TEST_F(PackagesTest, UninstallSparesWhatAnotherPackageOfThePrefixLists) {
  const std::string form = FormRecord("AcmeChart");
  std::string id;
  ASSERT_TRUE(Packages->Install(Package("Charts", Info("Acme", "1.0.0.0"),
                                        {{"Project\\AcmeChart.bfr", form}, {"Units\\common.pas", "unit common;"},
                                         {"Units\\charts.pas", "unit charts;"}}),
                                id));
  // The form exists already, but as an item of a package with the same prefix, so this install
  // goes through, unlike the clash with an item of the project itself.
  ASSERT_TRUE(Packages->Install(
      Package("Maps", Info("Acme", "1.0.0.0"), {{"Project\\AcmeChart.bfr", form}, {"Units\\common.pas", "unit common;"}}),
      id));
  EXPECT_EQ(PackageDir("Acme"), Packages->FindPackage("Acme.Maps")->GetDir());
  // Acme.Charts is installed at this point, so -1 shows that ids are compared with regard to case.
  EXPECT_EQ(Packages->IndexOfPackage("acme.charts"), -1);

  Packages->Uninstall(Packages->FindPackage("Acme.Charts"));
  EXPECT_FALSE(fs::exists(PackageDir("Acme") + "Units/charts.pas"));
  EXPECT_TRUE(fs::exists(PackageDir("Acme") + "Units/common.pas"));
  EXPECT_TRUE(fs::exists(PackageDir("Acme") + "Source/AcmeChart.bfr"));
  // The shared form is still in the project and now counts as an item of Maps, so that a later
  // uninstall of Maps would find it.
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"AcmeChart@Acme.Maps"}));
}

// Uses the project's own list instead of the fixture's, because RemovePackages works on that one.
// The environment version therefore has to be set here again.
TEST_F(PackagesTest, RemovingAPackageThatAnotherRequiresIsRefusedUnlessBothGo) {
  TPackages &installed = Project->Packages();
  installed.SetEnvironmentVersion("3.0.0.0");
  std::string id;
  ASSERT_TRUE(installed.Install(Package("Core", Info("Base", "1.0.0.0"), {}), id));
  ASSERT_TRUE(installed.Install(Package("Needs", Info("Acme", "1.0.0.0", {{"Base.Core", "1.0"}}), {}), id));
  Answers.Questions.clear();
  Answers.Errors.clear();

  // The requirement is checked before the user is asked: there is an error but no question.
  EXPECT_FALSE(Project->RemovePackages({"Base.Core"}));
  EXPECT_EQ(Answers.Errors,
            std::vector<std::string>{"Cannot remove package \"Core\". It is required for package \"Needs\""});
  EXPECT_TRUE(Answers.Questions.empty());
  Answers.Answer = anNo;
  // With the dependent package in the same selection the requirement no longer stands in the way,
  // so the question comes up; the answer no then leaves both installed.
  EXPECT_FALSE(Project->RemovePackages({"Base.Core", "Acme.Needs"}));
  EXPECT_EQ(Answers.Questions, std::vector<std::string>{"Do you want to remove 2 selected packages?"});
  EXPECT_EQ(installed.Count(), 2);

  Answers.Answer = anYes;
  // Copied before the removal, because the package object goes with it and the title is needed for
  // the comparison afterwards.
  const std::string title = installed.FindPackage("Acme.Needs")->GetTitle();
  // The dependent package goes first; after that nothing requires Base.Core any more and it can be
  // removed on its own.
  EXPECT_TRUE(Project->RemovePackages({"Acme.Needs"}));
  EXPECT_EQ(Answers.Questions.back(), "Do you want to remove \"" + title + "\" package?");
  EXPECT_TRUE(Project->RemovePackages({"Base.Core"}));
  EXPECT_EQ(installed.Count(), 0);
  EXPECT_FALSE(fs::exists(PackageDir("Acme") + "Needs.BRNInfo"));
}

// Linux lists the files mapped into the process in /proc/self/maps, so a loaded library shows up
// there by its path. The search is for a plain substring, so the name must be distinctive. A
// library loaded through a symbolic link appears under the link's target.
bool LibraryMapped(const std::string &name) {
  return rtl::ReadFileBytes("/proc/self/maps").find(name) != std::string::npos;
}

TEST_F(PackagesTest, SettingsDialogLibraryLoadsOnlyWhenConfirmedAndFromDll) {
  TPackage &package = Packages->Add("Acme", "Charts");
  const std::string dir = package.GetDir();
  fs::create_directories(dir + "Dll");
  // The same library is copied under two names, one inside the package's Dll folder and one
  // outside, so the process map can tell which copy was loaded. The link lies inside the folder
  // but points to the copy outside.
  fs::copy_file(PACKAGE_DIALOG_LIBRARY, dir + "Dll/libchartdialog.so");
  fs::copy_file(PACKAGE_DIALOG_LIBRARY, Folder + "libelsewhere.so");
  fs::create_symlink(Folder + "libelsewhere.so", dir + "Dll/liblink.so");
  int result = 0;
  // Without a settings file there is no dialog to offer.
  EXPECT_FALSE(package.HasSettingsDialog());

  // The entry has the form library:function, with the library's name taken relative to the
  // package's Dll folder.
  Write(package.GetSettingsFileName(), "[SettingsDialog]\nDialogFunction=libchartdialog.so:ShowChartSettings\n");
  EXPECT_TRUE(package.HasSettingsDialog());
  // Declining has to be tried before accepting: once the library has been loaded it may stay
  // mapped, and the check that it is absent would prove nothing.
  Answers.Answer = anNo;
  EXPECT_FALSE(package.ShowSettingsDialog(result));
  ASSERT_EQ(Answers.Questions.size(), 1u);
  EXPECT_EQ(Answers.Questions[0], "The package \"Acme.Charts\" shows its settings with the library "
                                  "\"libchartdialog.so\", which runs with your rights.\r\nLoad it?");
  EXPECT_FALSE(LibraryMapped("libchartdialog.so"));
  Answers.Answer = anYes;
  EXPECT_TRUE(package.ShowSettingsDialog(result));
  EXPECT_EQ(result, 42);

  // Libraries outside the folder are neither offered nor loaded.
  for (const char *named : {"../../../libelsewhere.so:ShowChartSettings", "liblink.so:ShowChartSettings",
                            "/tmp/libelsewhere.so:ShowChartSettings", "libmissing.so:ShowChartSettings"}) {
    SCOPED_TRACE(named);
    Answers.Questions.clear();
    Write(package.GetSettingsFileName(), std::string("[SettingsDialog]\nDialogFunction=") + named + "\n");
    EXPECT_FALSE(package.ShowSettingsDialog(result));
    // The answer is still anYes, so a question would have led on to loading. The name has to be
    // rejected before the user is asked.
    EXPECT_TRUE(Answers.Questions.empty());
    EXPECT_FALSE(LibraryMapped("libelsewhere.so"));
  }
}

} // namespace
} // namespace bravel::project
