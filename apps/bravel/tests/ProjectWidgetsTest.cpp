// The open project's widgets in the custom controls manager: registered as
// their items are made, their designs read from the items for the placed
// widget controls and the widget updater, gone when the project closes; a
// package's widgets registered under it and gone with it.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/bravel/ProjectWidgets.h"
#include "controls/CustomControls.h"
#include "designers/DesignedForm.h"
#include "foundation/XMLIniFile.h"
#include "project/FilePackager.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/ProjectItemData.h"
#include "project/WidgetUpdater.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::app {
namespace {

// Checks that widget items enter the custom controls manager when ProjectItemMade is told of them,
// and leave when the project closes or their package is uninstalled. The design that Store writes
// into an item is what the manager and FindWidgetClass later give back, so an item is made first,
// then stored, then looked up. The package test builds a second project on disk, packs one stored
// record of it and installs that into the fixture's project.
class ProjectWidgetsTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    FSteps.Add(ProjectWidgetsStep());
  }
  void TearDown() override {
    // The step was added after the fixture's set-up, so it is undone before the fixture's
    // tear-down.
    FSteps.ShutDown();
    ProjectFixture::TearDown();
  }
  TStartupSequence FSteps;
  project::TBRProjectItem &Made(const std::string &name, uint8_t kind) {
    project::TBRProjectItem &item = Project->AddItem(designers::MakeDesignedItem(Project.get(), name, kind));
    // The item is made directly and not through an item factory, so the notice is given by hand.
    ProjectItemMade(item);
    return item;
  }
  void Store(project::TBRProjectItem &item, const std::string &design) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(item.Data->CheckOut(true, false));
    foundation::TBRMemoryStream *stream = item.Data->GetEditStream(designers::DesignStream);
    ASSERT_NE(stream, nullptr);
    // Emptied first, so a shorter design leaves no tail of a longer one.
    stream->Clear();
    stream->WriteBuffer(design.data(), int32_t(design.size()));
    item.Data->CheckIn(false);
  }
};

TEST_F(ProjectWidgetsTest, WidgetItemsRegisterAndServeTheirDesigns) {
  project::TBRProjectItem &gauge = Made("Gauge", project::ikWidget);
  Made("Home", project::ikPage);
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  ASSERT_NE(manager.FindByScriptFile("Gauge.BWG"), nullptr);
  EXPECT_EQ(manager.FindByClassName("Home"), nullptr) << "only widgets";

  const std::string design = R"(<brn:object brn:name="WidgetDesigner1" brn:class="TWidgetDesigner" _Revision="6"/>)";
  Store(gauge, design);
  std::string xml;
  ASSERT_TRUE(manager.ReadWidgetDesign("Gauge", xml));
  EXPECT_NE(xml.find(R"(_Revision="6")"), std::string::npos) << xml;
  // The updater sees the widget's current design and revision.
  project::TWidgetClassEntry entry;
  // The lookup ignores case, and the entry carries the item's own spelling, Gauge.
  ASSERT_TRUE(project::FindWidgetClass("gauge", entry));
  EXPECT_EQ(entry.ClassName, "Gauge");
  EXPECT_EQ(entry.Revision, 6);
  EXPECT_EQ(entry.Definition, xml);
  EXPECT_FALSE(project::FindWidgetClass("Home", entry));

  ProjectWidgetsClosed();
  EXPECT_EQ(manager.FindByScriptFile("Gauge.BWG"), nullptr);
  EXPECT_FALSE(project::FindWidgetClass("Gauge", entry));
}

TEST_F(ProjectWidgetsTest, APackagesWidgetsAreRegisteredUnderItAndLeaveWithIt) {
  // The program's item factory, as the start-up sets it.
  struct TMadeAndNoted : project::TItemFactory {
    std::unique_ptr<project::TBRProjectItem> MakeItem(project::TBRProject *project, const std::string &name,
                                                      uint8_t kind) override {
      auto item = designers::MakeDesignedItem(project, name, kind);
      // A null item is passed on to the caller without a notice.
      if (item)
        ProjectItemMade(*item);
      return item;
    }
  } factory;
  // Declared after the factory, so it goes first and the registry is not left with a pointer to a
  // destroyed object.
  foundation::TScopedService<project::TItemFactory> registered(factory);
  // The package "Acme.Badges" with the widget AcmeBadge at revision 3.
  const std::string packFolder = Folder + "pack/";
  std::filesystem::create_directories(packFolder);
  project::testing::WriteFile(packFolder + "Badges.bvp", "");
  std::string record;
  {
    auto address =
        std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, packFolder + "Badges.bvp");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    project::TBRProject pack("Badges", packFolder + "Badges.bvp", "utf-8", std::move(store));
    project::TBRProjectItem &badge =
        pack.AddItem(designers::MakeDesignedItem(&pack, "AcmeBadge", project::ikWidget));
    Store(badge, R"(<brn:object brn:name="WidgetDesigner1" brn:class="TWidgetDesigner" _Revision="3"/>)");
    // Read after Store has checked the design in, so that the record's bytes carry revision 3.
    record = project::testing::FileBytes(packFolder + "_Badges Source/" + badge.GetStorageKey());
  }
  ASSERT_FALSE(record.empty());
  {
    // The block closes the info file before the package is created, because the packager reads it
    // from disk.
    foundation::TXMLIniFile info(packFolder + "Badges.BRNInfo", "Information");
    info.WriteString("General", "Prefix", "Acme");
    info.WriteString("General", "Version", "1.0.0.0");
  }
  project::testing::WriteFile(packFolder + "record", record);
  // The two lists run in parallel: each file is packed under the name at the same position, so
  // record becomes Project\AcmeBadge.bwg.
  project::CreatePackageFile({packFolder + "Badges.BRNInfo", packFolder + "record"},
                             {"Badges.BRNInfo", "Project\\AcmeBadge.bwg"}, packFolder + "Badges.BRPackage");

  project::TPackages packages(Project.get());
  std::string id;
  ASSERT_TRUE(packages.Install(packFolder + "Badges.BRPackage", id)) << ::testing::PrintToString(Services.Errors);
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  const controls::TCustomControlInfo *info = manager.FindByScriptFile("AcmeBadge.BWG");
  ASSERT_NE(info, nullptr);
  // The id joins the info file's Prefix and the package's name: Acme and Badges give Acme.Badges.
  EXPECT_EQ(info->PackageID, "Acme.Badges");
  EXPECT_EQ(info->WidgetRevision, 3);
  packages.Uninstall(packages.FindPackage(id));
  EXPECT_EQ(manager.FindByScriptFile("AcmeBadge.BWG"), nullptr);
  EXPECT_EQ(manager.FindByClassName("AcmeBadge"), nullptr);
}

} // namespace
} // namespace bravel::app
