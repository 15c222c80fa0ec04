// The registry of custom controls: the project's widgets registered with a
// class each, their revisions read from their designs, found by class,
// name and file, one change report per burst, and the widget's setup line.
#include "controls/CustomControls.h"

#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "foundation/XMLTextSerializer.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace bravel::controls {
namespace {

struct TWidgetFiles {
  TWidgetFiles() {
    RegisterWidgetClasses();
    TCustomControlsManager &manager = CustomControlsManager();
    manager.SetDesignReader([this](const std::string &file, std::string &xml) {
      const auto found = Designs.find(file);
      if (found == Designs.end())
        return false;
      xml = found->second;
      return true;
    });
    manager.OnChanged = [this] { ++Changes; };
  }
  ~TWidgetFiles() {
    TCustomControlsManager &manager = CustomControlsManager();
    manager.Clear();
    manager.OnChanged = nullptr;
    manager.SetDesignReader(nullptr);
  }
  static std::string Design(int revision) {
    return R"(<brn:object brn:name="WidgetDesigner1" brn:class="TWidgetDesigner" _Revision=")" +
           std::to_string(revision) + R"("/>)";
  }
  std::map<std::string, std::string> Designs;
  int Changes = 0;
};

// A script control's icon: its installed package's "Icons" file, else the
// ".ico" beside the script; then the ".png" beside the script. The
// script's name is a full path already.
TEST(CustomControls, AControlsIconIsItsPackagesOrTheOneBesideItsScript) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("bravel-control-icons-" + std::to_string(::getpid()));
  const fs::path package = root / "Acme.Gauges", scripts = package / "Controls";
  const struct {
    const char *Case;
    std::vector<fs::path> Files;
    bool Installed;
    fs::path Icon;
  } cases[] = {
      {"the package's icon first", {package / "Icons" / "Gauge.ico", scripts / "Gauge.ico", scripts / "Gauge.png"}, true,
       package / "Icons" / "Gauge.ico"},
      {"an installed package's script icon is not looked for", {scripts / "Gauge.ico", scripts / "Gauge.png"}, true,
       scripts / "Gauge.png"},
      {"no package: the script's icon", {package / "Icons" / "Gauge.ico", scripts / "Gauge.ico", scripts / "Gauge.png"},
       false, scripts / "Gauge.ico"},
      {"no package: the script's picture", {scripts / "Gauge.png"}, false, scripts / "Gauge.png"},
      {"nothing", {}, true, {}},
  };
  TCustomControlInfo info;
  info.ScriptFile = (scripts / "Gauge.pas").string();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    fs::remove_all(root);
    for (const fs::path &file : c.Files) {
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "icon";
    }
    EXPECT_EQ(info.FindIconFile(c.Installed ? package.string() : std::string()), c.Icon.string());
  }
  // A widget's file is no path: only its package's folder holds its icon.
  TCustomControlInfo widget;
  widget.ScriptFile = "Badge.BWG";
  EXPECT_EQ(widget.IconFiles({}), std::vector<std::string>{});
  EXPECT_EQ(widget.IconFiles(package.string()), std::vector<std::string>{(package / "Icons" / "Badge.ico").string()});
  fs::remove_all(root);
}

TEST(CustomControls, ProjectWidgetsRegisterWithAClassAndTheirRevision) {
  TWidgetFiles files;
  files.Designs = {{"Gauge.BWG", TWidgetFiles::Design(4)}, {"Clock.BWG", "<brn:object/>"}};
  TCustomControlsManager &manager = CustomControlsManager();
  manager.BeginUpdate();
  manager.SetCurrentPackage("{PKG}");
  ASSERT_TRUE(manager.RegisterWidgetFile("Gauge.BWG"));
  manager.ClearCurrentPackage();
  ASSERT_TRUE(manager.RegisterWidgetFile("Clock.BWG"));
  EXPECT_TRUE(manager.RegisterWidgetFile("Missing.BWG")) << "no design yet: revision 0";
  EXPECT_EQ(files.Changes, 0) << "inside an update";
  manager.EndUpdate();
  EXPECT_EQ(files.Changes, 1) << "one report for the burst";

  const TCustomControlInfo *gauge = manager.FindByClassName("gauge");
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(gauge->ControlClass, nullptr);
  EXPECT_EQ(gauge->ControlClass->Name(), "Gauge");
  EXPECT_EQ(gauge->WidgetRevision, 4);
  EXPECT_EQ(gauge->PackageID, "{PKG}");
  EXPECT_EQ(gauge->GetDisplayName(), "Gauge");
  EXPECT_EQ(manager.FindByClass(*gauge->ControlClass), gauge);
  EXPECT_EQ(manager.FindByScriptFile("Gauge.BWG"), gauge);
  EXPECT_EQ(manager.FindByScriptFile("gauge.bwg"), nullptr) << "file names compare exactly";
  EXPECT_EQ(manager.FindByClassName("Clock")->WidgetRevision, 0);
  EXPECT_EQ(manager.GetWidgetControls().size(), 3u);
  // The class places widget controls and writes the widget's setup line.
  const TWebControlInfo *entry = WebControlFactory().FindByClass(*gauge->ControlClass);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->EmitterClass, nullptr);
  EXPECT_STREQ(entry->EmitterClass->Name, "TWidgetObject");
  std::unique_ptr<component::TPersistent> made(gauge->ControlClass->Create(nullptr));
  EXPECT_NE(dynamic_cast<TWidgetControl *>(made.get()), nullptr);
  std::string xml;
  ASSERT_TRUE(manager.ReadWidgetDesign("GAUGE", xml));
  EXPECT_EQ(xml, TWidgetFiles::Design(4));

  // Refused: a file again, a name that is no identifier; nothing reported.
  EXPECT_FALSE(manager.RegisterWidgetFile("Gauge.BWG"));
  EXPECT_FALSE(manager.RegisterWidgetFile("My Gauge.BWG"));
  EXPECT_EQ(files.Changes, 1);

  // A saved widget: its revision follows the design.
  files.Designs["Gauge.BWG"] = TWidgetFiles::Design(5);
  manager.ReloadWidget("Gauge.BWG");
  EXPECT_EQ(manager.FindByClassName("Gauge")->WidgetRevision, 5);
  EXPECT_EQ(files.Changes, 2);

  // Unregistered: gone from both registries.
  const component::TClassInfo *cls = gauge->ControlClass;
  manager.UnregisterScriptFile("Gauge.BWG");
  EXPECT_EQ(manager.FindByClassName("Gauge"), nullptr);
  EXPECT_EQ(WebControlFactory().FindByClass(*cls), nullptr);
  EXPECT_FALSE(manager.ReadWidgetDesign("Gauge", xml));
  // A widget registered again takes its class back.
  EXPECT_TRUE(manager.RegisterWidgetFile("Gauge.BWG"));
  EXPECT_EQ(manager.FindByClassName("Gauge")->ControlClass, cls);
}

TEST(CustomControls, ADesignThatIsNotXmlRegistersNothing) {
  TWidgetFiles files;
  files.Designs = {{"Broken.BWG", "this is no design"}};
  EXPECT_THROW(CustomControlsManager().RegisterWidgetFile("Broken.BWG"), foundation::EXMLParseError);
  EXPECT_EQ(CustomControlsManager().FindByScriptFile("Broken.BWG"), nullptr);
  EXPECT_EQ(files.Changes, 0);
}

// A widget not built in this process writes the declarations stored with
// it: a list's lines joined by backslash n, an empty number 0, a quote
// doubled; without declarations only its attributes' line.
TEST(CustomControls, WidgetSetupLines) {
  struct TCase {
    std::vector<std::pair<const char *, const char *>> Attributes;
    std::vector<std::string> Lines;
  };
  const std::string plain = "  Gauge1.SetupWidgetAttrs(Yes,True,True,lAbsolute);";
  const TCase cases[] = {
      {{}, {plain}},
      {{{"CanGrow", "No"}, {"CanShrink", "False"}, {"ShrinkOnHide", "False"}, {"Layout", "lFlow"}},
       {"  Gauge1.SetupWidgetAttrs(No,False,False,lFlow);"}},
      {{{"CustomPropsInfo", "'Lines:9,Level:1,Title:2,Shade:5'"}, {"Title", "'it''s'"}},
       {"  Gauge1.SetupCustomControlProps('Lines`Level`Title`Shade','a\\nb`0`it''s`0');", plain}},
      {{{"CustomPropsInfo", "''"}}, {plain}},
  };
  for (const TCase &c : cases) {
    TWidgetObject node;
    node.SetName("Gauge1");
    node.SetClassName("NotBuilt");
    node.SetStringsAttribute("Lines.Strings", {"a", "b"});
    for (const auto &[name, value] : c.Attributes)
      node.SetAttribute(name, value);
    std::vector<std::string> lines;
    node.WriteSetupCode(lines, "  ");
    EXPECT_EQ(lines, c.Lines);
  }
}

} // namespace
} // namespace bravel::controls
