// The open project's widgets in the custom controls manager: registered as
// their items are made, their designs read from the items for the placed
// widget controls and the widget updater, gone when the project closes.
#include <string>

#include <gtest/gtest.h>

#include "apps/bravel/ProjectWidgets.h"
#include "controls/CustomControls.h"
#include "designers/DesignedForm.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/WidgetUpdater.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::app {
namespace {

class ProjectWidgetsTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    InstallProjectWidgets();
  }
  void TearDown() override {
    UninstallProjectWidgets();
    ProjectFixture::TearDown();
  }
  project::TBRProjectItem &Made(const std::string &name, uint8_t kind) {
    project::TBRProjectItem &item = Project->AddItem(designers::MakeDesignedItem(Project.get(), name, kind));
    ProjectItemMade(item);
    return item;
  }
  void Store(project::TBRProjectItem &item, const std::string &design) {
    ASSERT_TRUE(item.Data->CheckOut(true, false));
    foundation::TBRMemoryStream *stream = item.Data->GetEditStream(designers::DesignStream);
    ASSERT_NE(stream, nullptr);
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
  ASSERT_TRUE(project::FindWidgetClass("gauge", entry));
  EXPECT_EQ(entry.ClassName, "Gauge");
  EXPECT_EQ(entry.Revision, 6);
  EXPECT_EQ(entry.Definition, xml);
  EXPECT_FALSE(project::FindWidgetClass("Home", entry));

  ProjectWidgetsClosed();
  EXPECT_EQ(manager.FindByScriptFile("Gauge.BWG"), nullptr);
  EXPECT_FALSE(project::FindWidgetClass("Gauge", entry));
}

} // namespace
} // namespace bravel::app
