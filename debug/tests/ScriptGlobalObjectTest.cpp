// The control scripts' global object as plain calls.
#include "debug/ScriptGlobalObject.h"

#include "platform/component/Component.h"
#include "platform/rtl/Exception.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace bravel::debug {
namespace {

// Stands in for the host behind the global object. Calls that register something append to Log,
// each entry ended by a semicolon, so one string comparison checks both the arguments and the
// order of calls. Package, Folder and Trusted are answers that a test sets before it calls.
class TRecordingHost : public TScriptControlHost {
public:
  int32_t RegisterControl(const std::string &className, bool designControl) override {
    Log += (designControl ? "design " : "control ") + className + ";";
    // An arbitrary fixed result that lets a test see the host's return value come back through the
    // global object.
    return 7;
  }
  void AddWidgetActions(const std::string &first, const std::string &second) override {
    Log += "actions " + first + "," + second + ";";
  }
  void SetWidget(const std::string &name, bool isPublic) override {
    Log += std::string(isPublic ? "widget " : "internal ") + name + ";";
  }
  std::string PackageID() const override { return Package; }
  // Derived from Folder, so a test sets one directory and gets distinct project and package
  // folders.
  std::string PackageFolder() const override { return Folder + "/package"; }
  std::string ProjectFolder() const override { return Folder; }
  bool PackageTrusted(const std::string &) const override { return Trusted; }
  void SetWidgetLibrary(const std::string &path) override { Library = path; }
  std::string Log, Package, Folder, Library;
  bool Trusted = false;
};

TEST(ScriptGlobalObject, UniqueNameSkipsTheNamesOfTheComponentAndItsOwners) {
  component::TComponent form;
  auto *panel = new component::TComponent(&form);
  (new component::TComponent(&form))->SetName("Button1");
  (new component::TComponent(panel))->SetName("button2");
  // The panel owns button2 and its owner, the form, owns Button1. Both names count and letter case
  // is ignored, so the first free number is 3.
  EXPECT_EQ(TScriptGlobalObject::UniqueName(panel, "Button"), "Button3");
  // The search goes up to owners but not down: button2 belongs to the panel, so from the form only
  // Button1 is taken.
  EXPECT_EQ(TScriptGlobalObject::UniqueName(&form, "Button"), "Button2");
  EXPECT_EQ(TScriptGlobalObject::UniqueName(nullptr, "Label"), "Label1");
}

TEST(ScriptGlobalObject, StringHelpers) {
  EXPECT_EQ(TScriptGlobalObject::StringReplace("aba", "a", "aa"), "aabaa");
  // Matches are taken from the left without overlap: the first two letters become b and the third
  // is left over. In the check above, inserted text is not searched again, or "aa" would grow
  // without end.
  EXPECT_EQ(TScriptGlobalObject::StringReplace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(TScriptGlobalObject::StringReplace("abc", "", "x"), "abc");
  EXPECT_EQ(TScriptGlobalObject::Trim("\t x y \r\n"), "x y");
  EXPECT_EQ(TScriptGlobalObject::IntToHex(255, 4), "00FF");
  EXPECT_EQ(TScriptGlobalObject::StrToIntDef("x", 5), 5);
  EXPECT_THROW(TScriptGlobalObject::StrToInt("x"), rtl::Exception);
  // The scale is 96 pixels to 25400 units, rounded to the nearest: 132 * 96 / 25400 is about 0.499
  // and gives 0, while 133 gives about 0.503 and so 1.
  EXPECT_EQ(TScriptGlobalObject::MicsToPixels(25400), 96);
  EXPECT_EQ(TScriptGlobalObject::MicsToPixels(132), 0);
  EXPECT_EQ(TScriptGlobalObject::MicsToPixels(133), 1);
  EXPECT_EQ(TScriptGlobalObject::ChangeFileExt("/a.b/c.pas", ".js"), "/a.b/c.js");
  // The dot in the folder name a.b does not start an extension, so the new one is appended.
  EXPECT_EQ(TScriptGlobalObject::ChangeFileExt("/a.b/c", ".js"), "/a.b/c.js");
  EXPECT_EQ(TScriptGlobalObject::ExtractFilePath("/p/q.txt"), "/p/");
  EXPECT_EQ(TScriptGlobalObject::ExtractFileName("/p/q.txt"), "q.txt");
  EXPECT_EQ(TScriptGlobalObject::ExtractFileExt("/p.d/q"), "");
}

TEST(ScriptGlobalObject, RegistrationsGoToTheManager) {
  TRecordingHost host;
  TScriptGlobalObject global(host);
  EXPECT_EQ(global.RegisterCustomControl("TGauge"), 7);
  global.RegisterCustomDesignControl("TDesignGauge");
  global.RegisterWidget("Gauge");
  global.RegisterInternalWidget("Needle");
  global.RegisterWidgetAction("Spin", "Stop");
  EXPECT_EQ(host.Log, "control TGauge;design TDesignGauge;widget Gauge;internal Needle;actions Spin,Stop;");
}

TEST(ScriptGlobalObject, AWidgetLibraryLoadsFromATrustedPackageOnly) {
  TRecordingHost host;
  host.Folder = ::testing::TempDir() + "/ScriptGlobalObject";
  std::filesystem::create_directories(host.Folder + "/package/Dll");
  std::ofstream(host.Folder + "/package/Dll/gauge.so") << "x";
  std::ofstream(host.Folder + "/own.so") << "x";
  TScriptGlobalObject global(host);
  // The project's own control.
  EXPECT_FALSE(global.RegisterWidgetDll("missing.so"));
  EXPECT_TRUE(global.RegisterWidgetDll("own.so"));
  EXPECT_EQ(host.Library, host.Folder + "/own.so");
  // Emptied so that the check after the refused call shows that no library was set by it.
  host.Library.clear();
  host.Package = "Gauges";
  // The file exists in the package's Dll folder, so only the Trusted flag can be the reason for
  // this refusal.
  EXPECT_FALSE(global.RegisterWidgetDll("gauge.so"));
  EXPECT_EQ(host.Library, "");
  host.Trusted = true;
  // From package/Dll this path leads to the project's own.so, which exists. The refusal therefore
  // comes from leaving the package's folder, not from a missing file.
  EXPECT_FALSE(global.RegisterWidgetDll("../../own.so"));
  EXPECT_TRUE(global.RegisterWidgetDll("gauge.so"));
  EXPECT_EQ(host.Library, host.Folder + "/package/Dll/gauge.so");
}

} // namespace
} // namespace bravel::debug
