// The open project's table of navigation button sets and the pictures a
// build adds to its resources.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/bravel/NavigationResources.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/build/CompilationRun.h"
#include "compiler/codegen/ResourceGenerator.h"
#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/NavigationButtons.h"
#include "designers/DesignedForm.h"
#include "foundation/MainThread.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::app {
namespace {

// Runs the navigation button step against a fixture project. A test writes stored settings, opens
// the project for navigation, calls the build hook through Build and looks at the picture names
// and the project's table. The step must be installed before the project is opened, and each test
// closes the project again itself before TearDown uninstalls the step.
class NavigationResourcesTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    foundation::RecordMainThread();
    foundation::SetMainWindowExists(true);
    // The pictures come from the build directory, so System/Buttons has to be there before these
    // tests can find any names.
    controls::SetNavigationButtonsFolder(std::string(BRAVEL_BINARY_DIR) + "/apps/bravel/System/Buttons");
    NavigationResourcesStep().Install();
  }
  // Undoes SetUp in reverse: the step goes first, while the folder and the main window flag it was
  // installed under still hold, and the project fixture last.
  void TearDown() override {
    NavigationResourcesStep().Uninstall();
    controls::SetNavigationButtonsFolder({});
    foundation::SetMainWindowExists(false);
    ProjectFixture::TearDown();
  }
  // Writes to the item's config or its header between a check-out and a check-in. The assertion
  // returns from this helper only, so after a failed check-out the test is marked failed but runs
  // on without the settings.
  void Settings(const std::function<void(foundation::TXMLIniFile &)> &write, project::TBRProjectItem &item,
                bool config) {
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    write(config ? *item.Data->GetConfig() : *item.Data->GetHeader());
    item.Data->CheckIn(false);
  }
  // The names the build hook adds for the project.
  std::vector<std::string> Build() {
    // Calls the hook directly with a run that has no real project behind it, so no code is
    // generated or compiled. The service is used without a null check and therefore has to be
    // registered by then.
    compiler::build::TBuildTarget target;
    target.ProjectFile = Folder + "App.bvp";
    compiler::codegen::TResourceGenerator resources({});
    compiler::build::TCompilationRun run(nullptr, false, compiler::build::tbGenerateCode, nullptr);
    foundation::FindService<compiler::build::TBuildResources>()->AddBuildResources(run, target, resources);
    std::vector<std::string> names;
    for (const auto &[name, resource] : resources.Resources())
      names.push_back(name);
    return names;
  }
};

TEST_F(NavigationResourcesTest, OpenProjectKeepsItsTableAndABuildAddsTheUsedSets) {
  // Two sets stored from an earlier session: a red one no form uses any
  // more, and the white large one.
  Settings(
      [](foundation::TXMLIniFile &config) {
        // Sets are stored under numbered keys from 0 up to Count - 1. The second one names no
        // ButtonStyle, yet its pictures are expected below as Round.
        config.WriteInteger("NavigationButtons", "Count", 2);
        config.WriteInteger("NavigationButtons", "Color0", 0x0000FF);
        config.WriteString("NavigationButtons", "ButtonStyle0", "Round");
        config.WriteInteger("NavigationButtons", "Color1", 0xFFFFFF);
        config.WriteBool("NavigationButtons", "SmallImages1", false);
      },
      *Project, true);
  project::TBRProjectItem &orders = Add("Orders", project::ikForm);
  Settings(
      [](foundation::TXMLIniFile &header) {
        // 14737663 is 0xE0E0FF. Colors keep red in the lowest byte while picture names put red
        // first, so this bar's pictures end in FFE0E0. It says nothing about image size and gets
        // the small ones.
        header.WriteString("NavigationBars", "FooterNavigationBar", "visible:true;Color:14737663;");
        // 16777215 is 0xFFFFFF, and with SmallImages false this bar matches the stored white set,
        // so it must not add a third one.
        header.WriteString("NavigationBars", "HeaderNavigationBar", "visible:true;Color:16777215;SmallImages:false;");
      },
      orders, false);
  // A page's bars count for nothing.
  project::TBRProjectItem &page = Add("Home", project::ikPage);
  Settings([](foundation::TXMLIniFile &header) {
    // 255 is 0x0000FF, the same red as the stored set 0, so the single search for FF0000 below
    // covers both the page and the unused set.
    header.WriteString("NavigationBars", "FooterNavigationBar", "visible:true;Color:255;");
  }, page, false);

  NavigationProjectOpened(*Project);
  // Opening shows a wait message and has to take it away again.
  EXPECT_EQ(Services.Waits, (std::vector<std::string>{"Loading navigation buttons...", "<hide>"}));
  controls::TNavigationButtonTable *table = controls::ProjectNavigationButtons();
  ASSERT_NE(table, nullptr);
  // Opening only loads what was stored: the red set is still at index 0, although no form uses it.
  // Unused sets go at the build.
  ASSERT_EQ(table->Count(), 2);
  EXPECT_EQ(table->Items(0).Color(), 0x0000FFu);

  const std::vector<std::string> names = Build();
  // A name is made of L or S for large or small images, the button, the style, the color with red
  // first and, for some pictures, a state such as mouseover.
  for (const char *name : {"LFirstRecord_Round_FFFFFF.png", "SFirstRecord_Round_FFE0E0_mouseover.png",
                           "SRecordCount_Round_FFE0E0.png"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
  }
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string &name) { return name.find("_Round_FF0000") != std::string::npos; }),
            0)
      << "neither the page's bar nor the stored set no form uses";

  // The table now holds the sets the form uses, the stored one first, and
  // the project's settings say so.
  ASSERT_EQ(table->Count(), 2);
  // The footer's new color is now at index 0, where the red set was, and the white set is still at
  // index 1 with its large images.
  EXPECT_EQ(table->Items(0).Color(), 0xE0E0FFu);
  EXPECT_EQ(table->Items(1).Color(), 0xFFFFFFu);
  EXPECT_FALSE(table->Items(1).SmallImages());
  ASSERT_TRUE(Project->Data->CheckOut(false, true));
  foundation::TXMLIniFile *config = Project->Data->GetConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->ReadInteger("NavigationButtons", "Count", 0), 2);
  // Count was 2 before the build as well, so it is Color0, changed from 0x0000FF to 0xE0E0FF, that
  // proves the table was written back to the settings.
  EXPECT_EQ(config->ReadInteger("NavigationButtons", "Color0", 0), 0xE0E0FF);
  Project->Data->CheckIn(true);

  NavigationProjectClosed(*Project);
  EXPECT_EQ(controls::ProjectNavigationButtons(), nullptr);
}

// An open designer's surface: its bands' bars count, not the stored ones.
class TOpenSurface final : public designers::TDesignSurfaceLink {
public:
  // Builds a root with two bands, a header with a visible bar and a footer with a hidden one.
  // 65280 is 0x00FF00, so the header should yield names with 00FF00; the footer's 255 would yield
  // FF0000.
  TOpenSurface() {
    controls::RegisterBandClasses();
    Root = std::make_unique<controls::TBRWinContainer>();
    for (const auto &[name, kind] : {std::pair<const char *, controls::TBandType>{"DocumentHeader",
                                                                                  controls::btDocumentHeader},
                                     {"DocumentFooter", controls::btDocumentFooter}}) {
      auto *band = new controls::Band(Root.get());
      band->SetName(name);
      band->SetParentControl(Root.get());
      band->SetBandTypeValue(kind);
      band->SetNavigationBar(kind == controls::btDocumentHeader ? "visible:true;ParentColor:false;Color:65280;"
                                                                : "visible:false;Color:255;");
    }
  }
  // The surface keeps ownership of the root, so the pointer is good only as long as the surface
  // lives.
  controls::TBRWinContainer *DesignRoot() override { return Root.get(); }
  int32_t ContentWidth() override { return 0; }
  int32_t ContentHeight() override { return 0; }
  std::unique_ptr<controls::TBRWinContainer> Root;
};

TEST_F(NavigationResourcesTest, AnOpenFormGivesTheBarsOfItsDesign) {
  // Made as a designed item, since SetSurface belongs to TBRDesignedForm and the cast below relies
  // on the item being one.
  auto item = designers::MakeDesignedItem(Project.get(), "Orders", project::ikForm);
  auto &orders = static_cast<designers::TBRDesignedForm &>(Project->AddItem(std::move(item)));
  Settings(
      [](foundation::TXMLIniFile &header) {
        // This stored bar would give names with FFE0E0. It is there to be ignored while the form
        // has a surface.
        header.WriteString("NavigationBars", "FooterNavigationBar", "visible:true;Color:14737663;");
      },
      orders, false);
  NavigationProjectOpened(*Project);
  TOpenSurface surface;
  // The project's item outlives this local surface, so the link is set just for the build and
  // cleared right after it, before any check.
  orders.SetSurface(&surface);
  const std::vector<std::string> names = Build();
  orders.SetSurface(nullptr);
  EXPECT_NE(std::find(names.begin(), names.end(), "SFirstRecord_Round_00FF00.png"), names.end())
      << "the open header's bar";
  // FF0000 would come from the hidden footer of the design and FFE0E0 from the stored header; one
  // count rules out both.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string &name) {
                            return name.find("_FF0000") != std::string::npos ||
                                   name.find("_FFE0E0") != std::string::npos;
                          }),
            0)
      << "neither the hidden footer nor the stored bar";
  NavigationProjectClosed(*Project);
}

} // namespace
} // namespace bravel::app
