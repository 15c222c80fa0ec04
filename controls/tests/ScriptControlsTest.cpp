// Controls written as scripts: a folder's scripts registered through their
// registration routine, their classes built at run time with slots for
// the declared properties, instances with engines and script variables of
// their own, script errors in the output panel, and the setup line.
#include "controls/Button.h"
#include "controls/ControlFont.h"
#include "controls/CustomControl.h"
#include "controls/CustomControls.h"
#include "controls/DropDown.h"
#include "controls/DynamicClasses.h"
#include "controls/FormDescription.h"
#include "controls/ListControls.h"
#include "controls/Startup.h"
#include "controls/TabControl.h"
#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bravel::controls {
namespace {

namespace fs = std::filesystem;

// A copy of the fixture folder of its own (with its Control.info), the
// controls registered, the manager's output and change reports caught.
class ScriptControls : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    script::StartScriptCompiler(BRAVEL_SOURCE_DIR);
    script::SetScriptFolders(std::string(BRAVEL_SOURCE_DIR) + "/platform/script/library",
                             std::string(BRAVEL_SOURCE_DIR) + "/framework");
    Initialize({});
  }
  static void TearDownTestSuite() {
    CustomControlsManager().ReleaseAllScripters();
    script::StopScriptCompiler();
  }
  void SetUp() override {
    char name[] = "/tmp/bravel-scriptcontrols-XXXXXX";
    FFolder = mkdtemp(name);
    fs::copy(fs::path(BRAVEL_TEST_DATA) / "ScriptControls", FFolder, fs::copy_options::recursive);
    {
      foundation::TXMLIniFile info((fs::path(FFolder) / "Control.info").string(), "Information");
      info.WriteString("General", "PackageName", "Gauges");
      info.WriteString("General", "Publisher", "Bravel tests");
      info.UpdateFile();
    }
    TCustomControlsManager &manager = CustomControlsManager();
    manager.OnOutput = [this](const std::string &line) { Output.push_back(line); };
    manager.OnChanged = [this] { ++Changes; };
  }
  void TearDown() override {
    TCustomControlsManager &manager = CustomControlsManager();
    for (const TCustomControlInfo *info : manager.GetControls())
      manager.UnregisterClass(*info->ControlClass);
    manager.OnOutput = nullptr;
    manager.OnChanged = nullptr;
    // A test stopped early leaves no reader of its own texts, nor folders
    // scripts' files may lie in, behind.
    manager.SetCodeReader(nullptr);
    script::SetScriptFileRoots(nullptr);
    SetWidgetServices({});
    SetServerEventRegistration(nullptr);
    std::error_code error;
    fs::remove_all(FFolder, error);
  }
  std::string Script() const { return (fs::path(FFolder) / "Gauge.pas").string(); }
  // Registers the widget Badge, its code read from the text given (a test
  // may change it between reads) and its design the one given (none: no
  // design stream); nullptr when the registration fails.
  const component::TClassInfo *RegisterBadge(const std::string &code, const std::string &design = {},
                                             const std::string &widget = "Badge") {
    TCustomControlsManager &manager = CustomControlsManager();
    const std::string file = widget + ".BWG";
    manager.SetCodeReader([&code, file](const std::string &name, std::string &text) {
      text = code;
      return name == file;
    });
    if (!design.empty()) {
      TWidgetServices services;
      services.OpenWidgetStream = [design, widget](const std::string &className, std::string &xml) {
        xml = design;
        return className == widget;
      };
      SetWidgetServices(services);
    }
    if (!manager.RegisterWidgetFile(file))
      return nullptr;
    return manager.FindByScriptFile(file)->ControlClass;
  }
  // A control of the class placed as the designer places one: made in
  // ROOT, named, put into PARENT, given its defaults, then told it was made.
  static TWidgetControl *PlaceWidget(const component::TClassInfo &cls, TBRWinContainer &root, component::TComponent &parent,
                                     const std::string &name) {
    auto *control = dynamic_cast<TWidgetControl *>(cls.Create(&root));
    EXPECT_NE(control, nullptr);
    control->SetName(name);
    control->SetParentControl(&parent);
    control->LoadDefaults();
    control->AfterDesignerCreation();
    return control;
  }

  std::string FFolder;
  std::vector<std::string> Output;
  int Changes = 0;
};

TEST_F(ScriptControls, AFolderRegistersItsScriptsClassesButNotTheUploader) {
  TCustomControlsManager &manager = CustomControlsManager();
  EXPECT_FALSE(manager.LoadFromFolder(std::string(BRAVEL_TEST_DATA) + "/ScriptControlsEmpty", ""));
  EXPECT_EQ(Changes, 0);
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, "{PKG}"));
  EXPECT_EQ(Changes, 1) << "one report for the folder";
  EXPECT_TRUE(Output.empty()) << Output.front();
  ASSERT_EQ(manager.GetControls().size(), 2u);
  EXPECT_EQ(manager.FindByClassName("TUploaderScript"), nullptr);

  const TCustomControlInfo *gauge = manager.FindByClassName("tgauge");
  const TCustomControlInfo *meter = manager.FindByClassName("TMeter");
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(gauge->ScriptFile, Script());
  EXPECT_FALSE(gauge->Offered);
  EXPECT_TRUE(meter->Offered);
  EXPECT_EQ(gauge->PackageID, "{PKG}");
  EXPECT_EQ(gauge->PackageName, "Gauges");
  EXPECT_EQ(gauge->Publisher, "Bravel tests");
  EXPECT_NE(WebControlFactory().FindByClass(*gauge->ControlClass), nullptr);

  // Integer 4 bytes, Boolean 1, the colour in the themed values, the
  // script's enumeration 4; Single is no type of a script property.
  const TDynamicClassInfo *built = FindDynamicClassInfo(*meter->ControlClass);
  ASSERT_NE(built, nullptr);
  const struct {
    const char *Name;
    int32_t Code, Offset, Size;
  } slots[] = {{"Level", 1, 0, 4}, {"Lit", 4, 4, 1}, {"Tint", 5, 5, 0}, {"Mode", 11, 5, 4}};
  ASSERT_EQ(built->Properties.size(), std::size(slots));
  for (size_t i = 0; i < std::size(slots); ++i) {
    SCOPED_TRACE(slots[i].Name);
    EXPECT_TRUE(rtl::SameText(built->Properties[i].Name, slots[i].Name));
    EXPECT_EQ(built->Properties[i].TypeCode, slots[i].Code);
    EXPECT_EQ(built->Properties[i].Offset, slots[i].Offset);
    EXPECT_EQ(built->Properties[i].Size, slots[i].Size);
  }
  EXPECT_EQ(built->InstanceSize, 9);
  EXPECT_EQ(meter->ControlClass->FindProperty("Ratio"), nullptr);
  EXPECT_NE(meter->ControlClass->FindProperty("Lit"), nullptr);

  // The action the script names after registering TMeter is TMeter's.
  EXPECT_TRUE(gauge->ActionCaptions.empty());
  EXPECT_EQ(meter->ActionCaptions, std::vector<std::string>{"Reset Level"});
  test::TDesign d;
  auto *control = dynamic_cast<TBRCustomControl *>(meter->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetParentControl(d.Root.get());
  EXPECT_TRUE(control->OffersActions());
  meter->ControlClass->FindProperty("Level")->Set(*control, int64_t(5));
  EXPECT_TRUE(manager.RunAction(*control, 0));
  EXPECT_EQ(std::get<int64_t>(meter->ControlClass->FindProperty("Level")->Get(*control)), 0);
}

TEST_F(ScriptControls, InstancesKeepTheirOwnScriptVariablesAndSaveTheirPropertyCodes) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  auto *first = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  auto *second = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetName("Gauge1");
  second->SetName("Gauge2");
  first->SetParentControl(d.Root.get());
  second->SetParentControl(d.Root.get());
  // Each ran Initialize in an engine of its own: Count is 1 in both.
  const component::TPropertyInfo *width2 = gauge->ControlClass->FindProperty("Width2");
  ASSERT_NE(width2, nullptr);
  EXPECT_EQ(std::get<int64_t>(width2->Get(*first)), 1);
  EXPECT_EQ(std::get<int64_t>(width2->Get(*second)), 1);
  EXPECT_EQ(manager.ScripterCount(Script()), 3) << "the registration's engine and one per instance";
  EXPECT_EQ(first->ModuleName(), "Gauge");

  // A property write tells the script, which answers through Self.
  gauge->ControlClass->FindProperty("Title")->Set(*first, std::string("Dial"));
  EXPECT_EQ(first->GetCaption(), "Title changed");
  EXPECT_NE(second->GetCaption(), "Title changed");

  const std::string saved = test::Save(*d.Root);
  rtl::TStringStream binary(saved);
  rtl::TStringStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  EXPECT_NE(text.DataString().find("CustomPropsInfo = 'Width2:1,Title:2'"), std::string::npos) << text.DataString();
  EXPECT_NE(text.DataString().find("Title = 'Dial'"), std::string::npos);

  delete second;
  EXPECT_EQ(manager.ScripterCount(Script()), 2);
  EXPECT_FALSE(FreeDynamicClass(*gauge->ControlClass)) << "a class with a live instance stays";
}

TEST_F(ScriptControls, AScriptErrorGoesToTheOutputPanelWithThePascalLine) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  auto *control = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  const component::TPropertyInfo *title = gauge->ControlClass->FindProperty("Title");
  // Lines of Gauge.pas: a raise, a part of a class nobody registered, a
  // part used after the script freed it.
  const struct {
    const char *Title;
    const char *Line;
  } cases[] = {{"boom", "[Gauge] Gauge broke at Line: 54, Char: 0"},
               {"ghost", "[Gauge] Class TNoSuchClass not found at Line: 58, Char: 0"},
               {"gone", "[Gauge] The control was freed at Line: 65, Char: 0"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Title);
    Output.clear();
    title->Set(*control, std::string(c.Title));
    ASSERT_EQ(Output.size(), 1u);
    EXPECT_EQ(Output[0], c.Line);
  }
  // A part the script makes is the control's child, and the script reads
  // it back.
  Output.clear();
  title->Set(*control, std::string("needle"));
  EXPECT_TRUE(Output.empty()) << Output.front();
  ASSERT_EQ(control->Children().size(), 1u);
  EXPECT_EQ(control->Children()[0]->ControlID(), "Needle");
  TBRControl &part = *control->Children()[0];
  const int64_t partLeft = std::get<int64_t>(part.ClassInfo()->FindProperty("Left")->Get(part));
  const component::TPropertyInfo *width2 = gauge->ControlClass->FindProperty("Width2");
  EXPECT_EQ(std::get<int64_t>(width2->Get(*control)), partLeft + 100);
}

// A script reaches the control its custom control lies in, reads its
// name and moves itself in the paint order there; the parent cannot be
// written, nor its count of children; the font and padding are objects the
// script writes through.
TEST_F(ScriptControls, AScriptReachesItsParentFontAndPaddingButCannotWriteTheParentOrItsCount) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  test::TTestPanel &panel = d.Panel(d.Root.get(), "Holder", {0, 0, 400, 300});
  d.Panel(&panel, "Before", {0, 0, 50, 50});
  auto *control = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetName("Gauge1");
  control->SetParentControl(&panel);
  ASSERT_EQ(panel.IndexOfChild(control), 1);
  const component::TPropertyInfo *title = gauge->ControlClass->FindProperty("Title");

  title->Set(*control, std::string("parent"));
  EXPECT_TRUE(Output.empty()) << Output.front();
  EXPECT_EQ(control->GetCaption(), "Holder");
  EXPECT_EQ(panel.IndexOfChild(control), 0) << "sent to the back of its parent's children";

  // Neither the parent nor the count of children can be written.
  const struct {
    const char *Title;
    const char *Line;
  } refused[] = {{"orphan", "[Gauge] Property ParentControl is read-only at Line: 73, Char: 0"},
                 {"count", "[Gauge] Property ChildCount is read-only at Line: 75, Char: 0"}};
  for (const auto &c : refused) {
    SCOPED_TRACE(c.Title);
    Output.clear();
    title->Set(*control, std::string(c.Title));
    ASSERT_EQ(Output.size(), 1u);
    EXPECT_EQ(Output[0], c.Line);
  }
  EXPECT_EQ(control->DesignParent(), &panel);

  // Its font and padding are objects of their own, written through.
  Output.clear();
  title->Set(*control, std::string("font"));
  EXPECT_TRUE(Output.empty()) << Output.front();
  EXPECT_EQ(control->GetCaption(), "14/3");
  EXPECT_EQ(control->GetFont()->Size(), 14);
  EXPECT_EQ(control->GetFont()->Style(), 1);
  EXPECT_EQ(control->Padding()->Left(), 3);
}

// A part with a gradient in its look: the script reads the colours and
// mode of its effect's transformation, gets nil for one it lacks, and
// clears the effect.
TEST_F(ScriptControls, AScriptReadsAPartsEffectAsAGradientAndClearsIt) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  auto *control = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetName("Gauge1");
  control->SetParentControl(d.Root.get());
  const component::TPropertyInfo *title = gauge->ControlClass->FindProperty("Title");
  title->Set(*control, std::string("knob"));
  TBRControl *knob = nullptr;
  for (TBRControl *child : control->Children())
    if (child->ControlID() == "Knob")
      knob = child;
  ASSERT_NE(knob, nullptr);
  ASSERT_TRUE(knob->AllowImageEffects());

  // Asking a control without an effect makes none.
  EXPECT_FALSE(EffectGradient(*knob, "GradientTransform"));
  EXPECT_FALSE(knob->HasImageEffect());

  // Colours whose bytes differ, so that one kept in the renderer's order
  // shows.
  using themes::TParamValue;
  themes::TTransformationParameters &parameters =
      *knob->GetStyleItem("")->GetTransformations()->FindTransformation("GradientTransform", true)->Parameters();
  parameters.SetValue(0, TParamValue::OfText("1193046")); // 0x123456
  parameters.SetValue(1, TParamValue::OfInteger(255));
  parameters.SetValue(2, TParamValue::OfText("6636321")); // 0x654321
  parameters.SetValue(3, TParamValue::OfInteger(255));
  parameters.SetValue(4, TParamValue::OfInteger(3));
  parameters.SetValue(5, TParamValue::OfInteger(0));
  knob->UpdateImageEffect(true);
  ASSERT_TRUE(knob->HasImageEffect());

  Output.clear();
  title->Set(*control, std::string("gradient"));
  EXPECT_TRUE(Output.empty()) << Output.front();
  EXPECT_EQ(control->GetCaption(), "1193046/6636321/3, no shadow, cleared");
  EXPECT_FALSE(knob->GetStyleItem("")->HasTransformations());
}

// The control's members beyond its published properties, its children as
// a container's, a part as a button, and the named values of
// GetPropertyValue and SetPropertyValue; wrong uses are the script's
// errors at their lines.
TEST_F(ScriptControls, AScriptReachesTheControlsMembersChildrenAndNamedValues) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  d.Panel(d.Root.get(), "Gauge1", {0, 0, 10, 10});
  auto *control = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetName("Gauge2");
  control->SetParentControl(d.Root.get());
  const component::TPropertyInfo *title = gauge->ControlClass->FindProperty("Title");
  const struct {
    const char *Title;
    const char *Caption; // or the error line
    bool Fails;
  } cases[] = {
      {"members", "T1/tip/http://example.test//_blank/True/4/False/True", false},
      {"names", "lFlow/1", false},
      // The gauge's only child is the label it made; Gauge1 and Gauge2 are taken.
      {"children", "1/1/made/made/Gauge3", false},
      {"button", "4/4", false},
      {"badname", "[Gauge] Invalid property value lNowhere for Layout at Line: 113, Char: 0", true},
      {"pastchildren", "[Gauge] List index out of bounds (2) at Line: 124, Char: 0", true},
      // A script control has Visible of its own.
      {"hide", "hidden", false},
      {"nocontrol", "[Gauge] Class TNoSuchClass not found at Line: 134, Char: 0", true},
      {"items", "green\r\nblue\r\n", false},
      {"dropdown", "6/star.png/the button/True/2,2,2,2/2", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Title);
    Output.clear();
    title->Set(*control, std::string(c.Title));
    if (c.Fails) {
      ASSERT_EQ(Output.size(), 1u);
      EXPECT_EQ(Output[0], c.Caption);
    } else {
      EXPECT_TRUE(Output.empty()) << Output.front();
      EXPECT_EQ(control->GetCaption(), c.Caption);
    }
  }
  // The writes reached the control itself.
  EXPECT_EQ(control->Tag(), "T1");
  EXPECT_EQ(control->Hint(), "tip");
  EXPECT_EQ(control->HyperlinkTarget(), "_blank");
  EXPECT_TRUE(control->IsPopupPart());
  EXPECT_EQ(control->HorizontalPlacement(), THorizontalPlacement::hpCentre);
  EXPECT_EQ(control->Layout(), TLayout::lFlow);
  EXPECT_TRUE(control->DisableMoving());
  EXPECT_FALSE(control->DisableSizing());
  // The items and the icon are the parts' own.
  auto *choices = dynamic_cast<TWebListBox *>(control->FindChildByControlID("Choices"));
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(choices->Items(), (std::vector<std::string>{"green", "blue"}));
  auto *drop = dynamic_cast<TWebDropDown *>(control->FindChildByControlID("Drop"));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(dynamic_cast<TWebButton &>(*drop->ButtonPart()).Icon()->HorzMargin(), 6);
}

// The form object and the designer's operations reach a script through
// the hooks the environment installs; without them Owner is nil and the
// designer's operations do nothing. A designer object of a part that was
// freed is an error, not a crash.
TEST_F(ScriptControls, AScriptReachesItsFormAndDesignerThroughTheDesignHooks) {
  class TFakeForm final : public script::TScriptObject {
  public:
    TMemberKind MemberKind(const std::string &name) const override {
      for (const char *known : {"Width", "Height", "ZoomFactor", "DataSource"})
        if (rtl::SameText(name, known))
          return TMemberKind::mkProperty;
      return TMemberKind::mkNone;
    }
    script::TScriptValue GetProperty(const std::string &name) override {
      if (rtl::SameText(name, "Width"))
        return 21000.0;
      if (rtl::SameText(name, "Height"))
        return 9000.0;
      if (rtl::SameText(name, "ZoomFactor"))
        return Zoom;
      return std::string("Orders");
    }
    void SetProperty(const std::string &name, const script::TScriptValue &value) override {
      if (rtl::SameText(name, "ZoomFactor"))
        Zoom = std::get<double>(value);
    }
    script::TScriptValue CallMethod(const std::string &, const std::vector<script::TScriptValue> &) override {
      return {};
    }
    double Zoom = 1.5;
  };

  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  auto *control = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetName("Gauge1");
  control->SetParentControl(d.Root.get());
  const component::TPropertyInfo *title = gauge->ControlClass->FindProperty("Title");

  auto form = std::make_shared<TFakeForm>();
  std::vector<std::string> selected;
  int modified = 0;
  TControlDesignHooks hooks;
  // Only a control of this design has a form.
  hooks.Form = [&](TBRControl &c) -> std::shared_ptr<script::TScriptObject> {
    component::TComponent *top = &c;
    while (top->IsControl() && static_cast<TBRControl *>(top)->DesignParent())
      top = static_cast<TBRControl *>(top)->DesignParent();
    return top == d.Root.get() ? form : nullptr;
  };
  hooks.Select = [&](TBRControl &c) { selected.push_back(c.ControlID().empty() ? c.Name() : c.ControlID()); };
  hooks.Modified = [&](TBRControl &c) {
    EXPECT_EQ(&c, control);
    ++modified;
  };

  const struct {
    const char *Title;
    bool Hooked;
    const char *Caption; // the caption the script leaves, or the start of its error line
    std::vector<std::string> Selected;
    int Modified;
  } cases[] = {
      {"owner", true, "21000/9000/150/Orders", {}, 0},
      {"owner", false, "no form", {}, 0},
      {"select", true, "", {"Needle", "Gauge1"}, 0},
      {"select", false, "", {}, 0},
      {"modified", true, "", {}, 1},
      {"modified", false, "", {}, 0},
      {"freed", true, "[Gauge] The control was freed at Line: ", {}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Title) + (c.Hooked ? " hooked" : " unhooked"));
    SetControlDesignHooks(c.Hooked ? hooks : TControlDesignHooks{});
    Output.clear();
    selected.clear();
    modified = 0;
    control->SetCaption("");
    title->Set(*control, std::string(""));
    control->SetCaption("");
    title->Set(*control, std::string(c.Title));
    if (std::strncmp(c.Caption, "[Gauge]", 7) == 0) {
      ASSERT_EQ(Output.size(), 1u);
      EXPECT_EQ(Output[0].rfind(c.Caption, 0), 0u) << Output[0];
    } else {
      EXPECT_TRUE(Output.empty()) << Output.front();
      if (*c.Caption) {
        EXPECT_EQ(control->GetCaption(), c.Caption);
      }
    }
    EXPECT_EQ(selected, c.Selected);
    EXPECT_EQ(modified, c.Modified);
  }
  EXPECT_EQ(form->Zoom, 2.0) << "the script's write reached the form object";

  // A control outside the design has no form.
  SetControlDesignHooks(hooks);
  test::TDesign other;
  auto *stray = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(other.Root.get()));
  ASSERT_NE(stray, nullptr);
  stray->SetName("Gauge9");
  stray->SetParentControl(other.Root.get());
  Output.clear();
  title->Set(*stray, std::string("owner"));
  EXPECT_TRUE(Output.empty()) << Output.front();
  EXPECT_EQ(stray->GetCaption(), "no form");
  SetControlDesignHooks({});
}

// Scripts see files and folders only inside the folders they may reach:
// anything else does not exist for them, a link leading out included.
TEST_F(ScriptControls, FilesOutsideTheAllowedFoldersDoNotExistForScripts) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  auto *control = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetParentControl(d.Root.get());
  const fs::path inside = fs::path(FFolder) / "Inside";
  fs::create_directories(inside);
  fs::create_directory_symlink("/etc", inside / "Away");
  script::SetScriptFileRoots([inside] { return std::vector<std::string>{inside.string()}; });
  const component::TPropertyInfo *title = gauge->ControlClass->FindProperty("Title");
  const std::pair<std::string, const char *> cases[] = {
      {(fs::path(FFolder) / "Inside" / ".." / "Inside" / "x.pas").string(), "True/True"},
      {(fs::path(FFolder) / "Gauge.pas").string(), "False/False"},
      {(inside / "Away" / "hostname").string(), "False/False"},
      {"/etc/hostname", "False/False"},
  };
  std::ofstream((inside / "x.pas").string()) << "x";
  for (const auto &[file, answer] : cases) {
    SCOPED_TRACE(file);
    title->Set(*control, "file:" + file);
    EXPECT_TRUE(Output.empty()) << Output.front();
    EXPECT_EQ(control->GetCaption(), answer);
  }
}

TEST_F(ScriptControls, ADefaultsFileBesideTheScriptPresetsANewControl) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  const TCustomControlInfo *gauge = manager.FindByClassName("TGauge");
  ASSERT_NE(gauge, nullptr);
  test::TDesign d;
  auto *plain = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->LoadDefaults()) << "no defaults file yet";
  std::ofstream((fs::path(FFolder) / "TGauge.default").string()) << "object Gauge1: TGauge\n  Title = 'preset'\nend\n";
  auto *preset = dynamic_cast<TBRCustomControl *>(gauge->ControlClass->Create(d.Root.get()));
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->LoadDefaults());
  EXPECT_TRUE(preset->HasDefaults());
  EXPECT_EQ(std::get<std::string>(gauge->ControlClass->FindProperty("Title")->Get(*preset)), "preset");
}

TEST_F(ScriptControls, TheSetupLineCarriesTheDeclaredPropertiesJoinedByGraveAccents) {
  ASSERT_TRUE(CustomControlsManager().LoadFromFolder(FFolder, ""));
  TCustomControlObject node;
  node.SetName("Gauge1");
  node.SetClassName("TGauge");
  node.SetAttribute("Title", "'it''s'");
  std::vector<std::string> lines;
  node.WriteSetupCode(lines, "  ");
  ASSERT_EQ(lines.size(), 1u);
  // An empty Integer is 0; a quote inside a value stays doubled.
  EXPECT_EQ(lines[0], "  Gauge1.SetupCustomControlProps('Width2`Title','0`it''s');");
}

// A script control that hides two inherited properties and one of its
// own, refuses sizing, and keeps the names of the changes it heard.
const char *const DialScript = R"(unit Dial;

interface

uses BravelScript;

type
  TDial = class(TBRCustomControl)
  published
    Level: Integer;
    Secret: String; ['Hidden'];
  public
    procedure Initialize;
    procedure HandlePropertyChange(const Name: String);
    procedure UpdateAfterPlacement;
  end; ['Hidden=Hint, Caption'];

procedure RegisterCustomControls;
function HeardNames: String;

var
  Heard: String;

implementation

procedure RegisterCustomControls;
begin
  RegisterCustomControl('TDial');
end;

function HeardNames: String;
begin
  Result := Heard;
end;

procedure TDial.Initialize;
begin
  DisableSizing := True;
end;

procedure TDial.HandlePropertyChange(const Name: String);
begin
  Heard := Heard + Name + ';';
end;

procedure TDial.UpdateAfterPlacement;
begin
  Level := 7;
end;

end.
)";

class DialControls : public ScriptControls {
protected:
  void SetUp() override {
    ScriptControls::SetUp();
    const fs::path folder = fs::path(FFolder) / "Dial";
    fs::create_directories(folder);
    std::ofstream((folder / "Dial.pas").string(), std::ios::binary) << DialScript;
    ASSERT_TRUE(CustomControlsManager().LoadFromFolder(folder.string(), ""));
    const TCustomControlInfo *info = CustomControlsManager().FindByClassName("TDial");
    ASSERT_NE(info, nullptr);
    Dial = info->ControlClass;
  }
  void TearDown() override {
    D.Root.reset();
    ScriptControls::TearDown();
  }
  TBRCustomControl *NewDial(component::TComponent *parent) {
    auto *control = dynamic_cast<TBRCustomControl *>(Dial->Create(D.Root.get()));
    control->SetName(MakeUniqueName(*control, "Dial1"));
    control->SetParentControl(parent);
    return control;
  }
  static std::string Heard(TBRCustomControl &control) {
    script::TScriptValue value;
    EXPECT_TRUE(control.Scripter()->Run("HeardNames", {}, &value));
    const auto *text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
  }
  const component::TClassInfo *Dial = nullptr;
  test::TDesign D;
};

// The script hears which of the control's values changed, by name: the
// base's font, image effect, colour, padding and caption, and its own
// properties.
TEST_F(DialControls, TheScriptHearsTheNameOfEachValueThatChanged) {
  TBRCustomControl &dial = *NewDial(D.Root.get());
  dial.SetBounds(0, 0, 120, 40);
  ASSERT_TRUE(Output.empty()) << Output.front();
  const struct {
    const char *Name;
    std::function<void()> Change;
  } cases[] = {
      {"Font", [&] { dial.Font()->SetName("Courier New"); }},
      {"Font", [&] { SetSizeStored(*dial.Font(), 17); }},
      {"Effects",
       [&] {
         themes::TTransformationParameters &parameters =
             *dial.GetStyleItem("")->GetTransformations()->FindTransformation("GradientTransform", true)->Parameters();
         parameters.SetValue(4, themes::TParamValue::OfInteger(3));
         dial.UpdateImageEffect(true);
       }},
      {"Color", [&] { dial.SetColor(255); }},
      {"Padding", [&] { dial.Padding()->SetMargin(0, 4); }},
      {"Caption", [&] { dial.SetCaption("Dial"); }},
      {"Level", [&] { Dial->FindProperty("Level")->Set(dial, int64_t(3)); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string before = Heard(dial);
    c.Change();
    const std::string heard = Heard(dial).substr(before.size());
    EXPECT_NE(heard.find(std::string(c.Name) + ";"), std::string::npos) << heard;
    // A font change is no caption change.
    if (std::string(c.Name) == "Font") {
      EXPECT_EQ(heard.find("Caption;"), std::string::npos) << heard;
    }
  }
  EXPECT_TRUE(Output.empty()) << Output.front();
}

// The class's hidden declaration and the inherited properties it hides
// are not shown by the inspector, but stay properties of the class; the
// base hides its bookkeeping ones. A control that refuses sizing says so.
TEST_F(DialControls, TheInspectorHidesWhatTheScriptHides) {
  const struct {
    const char *Name;
    bool Hidden;
  } cases[] = {{"Secret", true}, {"Hint", true}, {"Caption", true}, {"Level", false}, {"Color", false},
               {"HTMLHeader", true}, {"DisableSizing", true}, {"HorizontalPlacement", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsPropertyHidden(*Dial, c.Name), c.Hidden);
  }
  EXPECT_NE(Dial->FindProperty("Secret"), nullptr);
  EXPECT_FALSE(IsPropertyHidden(*component::TClassRegistry::Instance().FindClass("TBRCustomControl"), "Caption"))
      << "the base shows what the script's class hides";
  TBRCustomControl &dial = *NewDial(D.Root.get());
  EXPECT_TRUE(dial.DisableSizing()) << "set by the script's Initialize";
  EXPECT_FALSE(dial.CanResizeAtDesignTime());
  EXPECT_TRUE(dial.CanMoveAtDesignTime());

  // Unregistered, the class hides its own names no more.
  CustomControlsManager().UnregisterClass(*Dial);
  EXPECT_FALSE(IsPropertyHidden(*Dial, "Secret"));
}

// A script control inside another answers the outer one as its owner
// control, as do the parts of both; one in a plain container answers
// itself. Its parts' qualified names start with the class of each script
// control around them.
TEST_F(DialControls, NestedScriptControlsAnswerTheOutermostAsOwner) {
  test::TTestPanel &panel = D.Panel(D.Root.get(), "Holder", {0, 0, 400, 300});
  TBRCustomControl &outer = *NewDial(&panel);
  TBRCustomControl &inner = *NewDial(&outer);
  TBRControl *needle = inner.FindOrCreatePart("TextLabel", "Needle");
  ASSERT_NE(needle, nullptr);
  EXPECT_EQ(outer.GetOwnerControl(), &outer);
  EXPECT_EQ(inner.GetOwnerControl(), &outer);
  EXPECT_EQ(needle->GetOwnerControl(), &outer);
  EXPECT_EQ(needle->QualifiedControlName(), "TDial:TDial:TextLabel-Needle");
  EXPECT_EQ(panel.QualifiedControlName().find(':'), std::string::npos);
}

// Stored values of its own the control keeps through a save and a load;
// the placements and the header the base keeps as well, the defaults not
// written.
TEST_F(DialControls, APlacedControlRunsItsPlacementRoutineAndKeepsItsValues) {
  TBRCustomControl &dial = *NewDial(D.Root.get());
  dial.AfterPlacement();
  EXPECT_EQ(std::get<int64_t>(Dial->FindProperty("Level")->Get(dial)), 7);
  EXPECT_EQ(dial.HorizontalPlacement(), THorizontalPlacement::hpNone);
  EXPECT_EQ(dial.VerticalPlacement(), TVerticalPlacement::vpNone);
  rtl::TStringStream binary(test::Save(*D.Root));
  rtl::TStringStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  EXPECT_EQ(text.DataString().find("HorizontalPlacement"), std::string::npos) << text.DataString();
  EXPECT_EQ(text.DataString().find(" Visible = "), std::string::npos);

  dial.SetHorizontalPlacement(THorizontalPlacement::hpRightJustify);
  dial.SetHTMLHeader("<meta name=\"dial\">");
  dial.SetVisible(false);
  rtl::TStringStream again(test::Save(*D.Root));
  rtl::TStringStream shown;
  foundation::ObjectBinaryToTextEx(again, shown);
  for (const char *line : {"HorizontalPlacement = hpRightJustify", "HTMLHeader = '<meta name=\"dial\">'",
                           "Visible = False", "Level = 7"})
    EXPECT_NE(shown.DataString().find(line), std::string::npos) << line << "\n" << shown.DataString();
}

// A project widget's design-time code, in the form a new widget item gets
// it (no uses clause unless one is given), with Register's lines from
// line 21.
std::string WidgetCode(const std::string &registerLines, const std::string &uses = "") {
  return "Unit Badge;\r\n\r\nInterface\r\n" + uses + "\r\nType\r\nBadge = Class(Widget)\r\nPublic\r\n"
         "    Procedure Loaded;\r\nPublished\r\nEnd;\r\n\r\nImplementation\r\n\r\n"
         "Procedure Badge.Loaded;\r\nBegin\r\n\r\nEnd;\r\n\r\n"
         "Procedure Register;\r\nBegin\r\n" +
         registerLines + "End;\r\n\r\nEnd.";
}

// A script's class has a run-time class of its own only when the program
// finds a unit named like the script (Gauge.pas: "Gauge"); a widget, a
// class nobody registered and a manager without the lookup have none.
TEST_F(ScriptControls, AScriptsClassIsItsOwnAtRunTimeWhenItsUnitIsFound) {
  TCustomControlsManager &manager = CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  ASSERT_NE(RegisterBadge(WidgetCode("")), nullptr);
  const struct {
    const char *Class;
    std::vector<std::string> Found;
    bool Own;
  } cases[] = {
      {"TGauge", {"Gauge"}, true}, {"tmeter", {"Gauge"}, true}, {"TGauge", {"Meter", "Badge"}, false},
      {"Badge", {"Badge"}, false}, {"TNoSuchClass", {"TNoSuchClass"}, false},
  };
  for (const auto &entry : cases) {
    manager.UnitFound = [&](const std::string &unit) {
      return std::find(entry.Found.begin(), entry.Found.end(), unit) != entry.Found.end();
    };
    EXPECT_EQ(manager.HasRunTimeClass(entry.Class), entry.Own) << entry.Class;
  }
  manager.UnitFound = nullptr;
  EXPECT_FALSE(manager.HasRunTimeClass("TGauge"));
}

// The widget's code compiles only once the widget is placed, not as the
// project registers it; its Register routine names the widget and its
// actions, runs again only when the code changed, and a failing script is
// reported with its line and leaves the registration as it was.
TEST_F(ScriptControls, AWidgetsRegisterRoutineRunsWhenTheWidgetIsPlaced) {
  TCustomControlsManager &manager = CustomControlsManager();
  std::string code;
  int reads = 0;
  manager.SetCodeReader([&](const std::string &file, std::string &text) {
    ++reads;
    text = code;
    return file == "Badge.BWG" && !code.empty();
  });
  code = WidgetCode("    RegisterWidget('Shiny Badge');\r\n    RegisterWidgetAction('Refresh', 'Badge.Loaded');\r\n");
  ASSERT_TRUE(manager.RegisterWidgetFile("Badge.BWG"));
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(manager.ScripterCount("Badge.BWG"), 0);
  const TCustomControlInfo *info = manager.FindByScriptFile("Badge.BWG");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetDisplayName(), "Badge");

  test::TDesign d;
  const auto place = [&] {
    auto *control = dynamic_cast<TWidgetControl *>(info->ControlClass->Create(d.Root.get()));
    ASSERT_NE(control, nullptr);
    control->AfterDesignerCreation();
  };
  const struct {
    const char *What;
    std::string Code;
    const char *DisplayName;
    bool Offered;
    std::vector<std::string> Actions;
    const char *Output;
  } cases[] = {
      {"first placement", code, "Shiny Badge", true, {"Refresh"}, ""},
      {"the same code again", code, "Shiny Badge", true, {"Refresh"}, ""},
      {"changed code", WidgetCode("    RegisterInternalWidget('Inner');\r\n"), "Inner", false, {}, ""},
      {"a code that does not compile", WidgetCode("    RegisterWidget('Broken')\r\n    Oops;\r\n"), "Inner", false,
       {}, "[Badge] "},
      {"a raise in Register, the library added to the code's own uses clause",
       WidgetCode("    RegisterWidget('Half');\r\n    raise Exception.Create('no badge');\r\n", "Uses SysUtils;"),
       "Inner", false, {}, "[Badge] no badge at Line: 22"},
      {"a uses clause that names the library", WidgetCode("    RegisterWidget('Whole');\r\n", "uses BravelScript;"),
       "Whole", true, {}, ""},
      {"a custom control class the widget's code registers",
       WidgetCode("    RegisterWidget('Sneaky');\r\n    RegisterCustomDesignControl('Extra');\r\n",
                  "Type Extra = Class(TBRCustomControl) End;"),
       "Sneaky", true, {}, ""},
  };
  int64_t stamp = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    code = c.Code;
    Output.clear();
    place();
    EXPECT_EQ(info->GetDisplayName(), c.DisplayName);
    EXPECT_EQ(info->Offered, c.Offered);
    EXPECT_EQ(info->ActionCaptions, c.Actions);
    if (*c.Output) {
      ASSERT_FALSE(Output.empty());
      EXPECT_EQ(Output[0].rfind(c.Output, 0), 0u) << Output[0];
    } else {
      EXPECT_TRUE(Output.empty()) << Output.front();
    }
    // The widget's code registers nothing but the widget.
    EXPECT_EQ(manager.GetControls().size(), 1u);
    // The registration's engine and one per placed control; the same code
    // keeps the program it has.
    EXPECT_EQ(manager.ScripterCount("Badge.BWG"), 1 + int(d.Root->ComponentCount()));
    const int64_t now = manager.GetScripter("Badge.BWG")->Stamp();
    if (std::string_view(c.What) == "the same code again") {
      EXPECT_EQ(now, stamp);
    }
    stamp = now;
  }
  manager.SetCodeReader(nullptr);
}

// A widget design: the designer root holding a panel with a button in it.
std::string BadgeDesign() {
  RegisterWidgetClasses();
  RegisterButtonClasses();
  test::RegisterTestControls();
  TWidgetDesigner designer(nullptr);
  designer.SetName("WidgetDesigner1");
  auto *panel = new test::TTestPanel(&designer);
  panel->SetName("Panel1");
  panel->SetParentControl(&designer);
  auto *button = new Button(&designer);
  button->SetName("Button1");
  button->SetParentControl(panel);
  return test::SaveAsXml(designer);
}

// A widget's design-time code whose class refers to an inner control (in
// a panel of the design) and to one the design lacks, counts its loads in
// a field of its own and answers placement.
std::string BadgeCode(const std::string &version) {
  return "Unit Badge;\r\n\r\nInterface\r\n\r\nUses SysUtils;\r\n\r\nType\r\nBadge = Class(Widget)\r\n"
         "    Button1: IBRControl;\r\n    Knob1: IBRControl;\r\nPrivate\r\n    Loads: Integer;\r\nPublic\r\n"
         "    Procedure Loaded;\r\n    Procedure UpdateAfterPlacement;\r\nEnd;\r\n\r\nImplementation\r\n\r\n"
         "Procedure Badge.Loaded;\r\nBegin\r\n    Loads := Loads + 1;\r\n"
         "    Button1.Caption := '" + version + " load ' + IntToStr(Loads);\r\n"
         "    If Knob1 = Nil Then\r\n        Caption := 'no knob';\r\nEnd;\r\n\r\n"
         "Procedure Badge.UpdateAfterPlacement;\r\nBegin\r\n    Button1.Caption := '" + version + " placed';\r\nEnd;\r\n\r\n"
         "Procedure Register;\r\nBegin\r\n    RegisterWidget('Badge');\r\nEnd;\r\n\r\nEnd.";
}

// A placed widget runs its class's routines in an engine of its own, its
// class's fields named like inner controls refer to them wherever they lie
// in the design, a field without such a control stays unassigned, and a
// document read again runs them again. New code reaches the placed
// controls; code that does not compile leaves them with the old.
// A package's widget takes its native library from the package's Dll
// folder only: a missing file leaves it without one, a name with a folder
// or a link leading out is refused with a message, and so is every library
// of a widget that belongs to no package (the project's own).
TEST_F(ScriptControls, AWidgetTakesANativeLibraryOnlyFromItsPackagesDllFolder) {
  TCustomControlsManager &manager = CustomControlsManager();
  const fs::path package = fs::path(FFolder) / "Packages" / "Acme.Badges", dll = package / "Dll";
  fs::create_directories(dll);
  std::ofstream(dll / "libbadge.so") << "library";
  std::ofstream(fs::path(FFolder) / "libproject.so") << "library";
  fs::create_symlink(fs::path(FFolder) / "libproject.so", dll / "liblink.so");
  manager.PackageFolder = [&package](const std::string &id) {
    return id == "Acme.Badges" ? package.string() : std::string();
  };
  std::string code;
  manager.SetCurrentPackage("Acme.Badges");
  ASSERT_NE(RegisterBadge(code), nullptr);
  manager.ClearCurrentPackage();
  const struct {
    const char *Library;
    bool Packaged;
    std::string Driver;
    const char *Output;
  } cases[] = {
      {"libbadge.so", true, (dll / "libbadge.so").string(), ""},
      {"libmissing.so", true, "", ""},
      {"../../../libproject.so", true, "", "without a folder"},
      {"liblink.so", true, "", "outside the package's Dll folder"},
      {"libbadge.so", false, "", "only a widget of a package"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Library) + (c.Packaged ? " of the package" : " of the project"));
    if (!c.Packaged && !manager.FindByScriptFile("Badge.BWG")->PackageID.empty()) {
      manager.UnregisterScriptFile("Badge.BWG");
      ASSERT_NE(RegisterBadge(code), nullptr);
    }
    Output.clear();
    code = WidgetCode("    RegisterWidget('Badge');\r\n    RegisterWidgetDll('" + std::string(c.Library) + "');\r\n");
    manager.PrepareWidgetScript("Badge");
    const TCustomControlInfo *info = manager.FindByScriptFile("Badge.BWG");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->DisplayName, "Badge") << "the Register routine ran";
    EXPECT_EQ(info->DriverLibrary, c.Driver);
    if (*c.Output) {
      ASSERT_EQ(Output.size(), 1u);
      EXPECT_EQ(Output[0].rfind("[Badge] RegisterWidgetDll('" + std::string(c.Library) + "'): ", 0), 0u) << Output[0];
      EXPECT_NE(Output[0].find(c.Output), std::string::npos) << Output[0];
    } else {
      EXPECT_EQ(Output, std::vector<std::string>{});
    }
  }
  manager.PackageFolder = nullptr;
}

// A package's widget code calls the routines of the library it took:
// Register in the registration's engine, Loaded in each placed control's
// (the library's state is one for them all). Code whose Register names no
// library reaches none: its call is a script error in the output panel.
TEST_F(ScriptControls, APackagesWidgetCodeCallsTheRoutinesOfItsLibrary) {
  TCustomControlsManager &manager = CustomControlsManager();
  const fs::path package = fs::path(FFolder) / "Packages" / "Acme.Badges", dll = package / "Dll";
  fs::create_directories(dll);
  fs::copy_file(BRAVEL_SCRIPT_NATIVE_LIBRARY, dll / "libbadge.so");
  manager.PackageFolder = [&package](const std::string &id) {
    return id == "Acme.Badges" ? package.string() : std::string();
  };
  const auto codeNaming = [](const std::string &library) {
    return "Unit Badge;\r\n\r\nInterface\r\n\r\nUses SysUtils;\r\n\r\nType\r\nBadge = Class(Widget)\r\nPublic\r\n"
           "    Procedure Loaded;\r\nEnd;\r\n\r\nImplementation\r\n\r\n"
           "Function Greeting(Const Name: String): String; External;\r\n"
           "Procedure Remember(Value: Integer); External;\r\nFunction Remembered: Integer; External;\r\n\r\n"
           "Procedure Badge.Loaded;\r\nBegin\r\n    Remember(Remembered + 1);\r\n"
           "    Caption := Greeting(IntToStr(Remembered));\r\nEnd;\r\n\r\n"
           "Procedure Register;\r\nBegin\r\n" +
           (library.empty() ? std::string("    RegisterWidget('Badge');\r\n")
                            : "    RegisterWidgetDll('" + library + "');\r\n    RegisterWidget(Greeting('Badge'));\r\n") +
           "End;\r\n\r\nEnd.";
  };
  std::string code = codeNaming("libbadge.so");
  manager.SetCurrentPackage("Acme.Badges");
  const component::TClassInfo *cls = RegisterBadge(code, BadgeDesign());
  manager.ClearCurrentPackage();
  ASSERT_NE(cls, nullptr);
  test::TDesign d;
  const auto place = [&](const std::string &name) { return PlaceWidget(*cls, *d.Root, *d.Root, name); };
  TWidgetControl *first = place("Badge1");
  const TCustomControlInfo *info = manager.FindByScriptFile("Badge.BWG");
  EXPECT_EQ(info->DisplayName, "Hello, Badge!");
  EXPECT_EQ(info->DriverLibrary, (dll / "libbadge.so").string());
  EXPECT_EQ(manager.GetScripterFor(*first)->LibraryPath(), info->DriverLibrary);
  TWidgetControl *second = place("Badge2");
  EXPECT_EQ(first->Caption(), "Hello, 1!");
  EXPECT_EQ(second->Caption(), "Hello, 2!");
  EXPECT_TRUE(Output.empty()) << Output.front();

  code = codeNaming("");
  Output.clear();
  TWidgetControl *third = place("Badge3");
  EXPECT_EQ(info->DriverLibrary, "");
  EXPECT_EQ(info->DisplayName, "Badge");
  EXPECT_NE(third->Caption(), "Hello, 3!");
  EXPECT_EQ(Output, std::vector<std::string>{
                        "[Badge] External routine Remembered: the script has no library registered at Line: 21, Char: 0"});
  manager.PackageFolder = nullptr;
}

// A script control's files lie in "Resources" beside its script: a name
// is looked up there in registration order, and a build carries the
// folders of the used script controls (each once; no widget, no missing
// folder, nothing unused or with nobody to ask).
TEST_F(ScriptControls, ResourcesAreFoundBesideTheScriptsAndCarriedForUsedControls) {
  TCustomControlsManager &manager = CustomControlsManager();
  const fs::path gauges = fs::path(FFolder) / "Resources", dials = fs::path(FFolder) / "Dial" / "Resources";
  fs::create_directories(gauges / "img");
  fs::create_directories(dials);
  std::ofstream(gauges / "gauge.js") << "gauge";
  std::ofstream(gauges / "img" / "needle.png") << "png";
  std::ofstream(dials / "gauge.js") << "dial's";
  std::ofstream(dials / "dial.css") << "css";
  ASSERT_TRUE(manager.LoadFromFolder(FFolder, ""));
  std::ofstream((fs::path(FFolder) / "Dial" / "Dial.pas").string(), std::ios::binary) << DialScript;
  ASSERT_TRUE(manager.LoadFromFolder((fs::path(FFolder) / "Dial").string(), ""));
  std::string code = WidgetCode("    RegisterWidget('Badge');\r\n");
  ASSERT_NE(RegisterBadge(code), nullptr);
  ASSERT_EQ(manager.FindByClassName("TDial")->ResourceFolder(), dials.string());
  EXPECT_EQ(manager.FindByScriptFile("Badge.BWG")->ResourceFolder(), "");

  const struct {
    const char *Name;
    std::string File;
  } lookups[] = {
      {"gauge.js", (gauges / "gauge.js").string()},
      {"dial.css", (dials / "dial.css").string()},
      {"img/needle.png", (gauges / "img" / "needle.png").string()},
      {"img", ""},
      {"missing.js", ""},
      {"../Gauge.pas", ""},
      {"", ""},
  };
  for (const auto &c : lookups)
    EXPECT_EQ(manager.FindResourceFile(c.Name), c.File) << c.Name;

  EXPECT_EQ(manager.UsedResourceFolders(), std::vector<std::string>{}) << "nobody to ask";
  std::vector<std::string> used;
  manager.ClassUsed = [&used](const std::string &name) {
    return std::any_of(used.begin(), used.end(), [&name](const std::string &u) { return rtl::SameText(u, name); });
  };
  const struct {
    std::vector<std::string> Used;
    std::vector<std::string> Folders;
  } builds[] = {
      {{}, {}},
      {{"tgauge", "TMeter"}, {gauges.string()}},
      {{"TDial", "Badge"}, {dials.string()}},
      {{"Badge"}, {}},
      {{"TDial", "TMeter"}, {gauges.string(), dials.string()}},
  };
  for (const auto &c : builds) {
    used = c.Used;
    EXPECT_EQ(manager.UsedResourceFolders(), c.Folders) << testing::PrintToString(c.Used);
  }
  // A "Resources" that is no folder carries nothing.
  fs::remove_all(dials);
  std::ofstream(dials.string()) << "file";
  used = {"TDial"};
  EXPECT_EQ(manager.UsedResourceFolders(), std::vector<std::string>{});
  EXPECT_EQ(manager.FindResourceFile("dial.css"), "");
  manager.ClassUsed = nullptr;
  manager.SetCodeReader(nullptr);
}

TEST_F(ScriptControls, APlacedWidgetRunsItsRoutinesOverItsInnerControls) {
  TCustomControlsManager &manager = CustomControlsManager();
  std::string code = BadgeCode("v1");
  const component::TClassInfo *cls = RegisterBadge(code, BadgeDesign());
  ASSERT_NE(cls, nullptr);

  test::TDesign d;
  const auto place = [&](const std::string &name) { return PlaceWidget(*cls, *d.Root, *d.Root, name); };
  const auto inner = [](component::TComponent &root, TWidgetControl &widget) {
    for (TBRControl *child : widget.Children())
      if (auto *list = dynamic_cast<TControlList *>(child); list && !list->Children().empty())
        return list->Children()[0]->Caption();
    ADD_FAILURE() << "no button in " << widget.Name() << " of " << root.Name();
    return std::string();
  };
  TWidgetControl *first = place("Badge1");
  EXPECT_NE(first->Scripter(), nullptr);
  EXPECT_EQ(inner(*d.Root, *first), "v1 load 1");
  EXPECT_EQ(first->Caption(), "no knob");
  // Its fields are its own: the second control (whose button the document
  // names Button11) counts from the start, the first goes on counting
  // (the widget's code was compiled before the first control was made).
  TWidgetControl *second = place("Badge2");
  EXPECT_EQ(inner(*d.Root, *second), "v1 load 1");
  ASSERT_TRUE(first->LoadDefaults());
  ASSERT_TRUE(first->LoadDefaults());
  EXPECT_EQ(inner(*d.Root, *first), "v1 load 3");
  EXPECT_TRUE(Output.empty()) << Output.front();

  // Read again, the document's controls load their design and run Loaded.
  const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*d.Root));
  auto *read = dynamic_cast<TWidgetControl *>(copy->FindComponent("Badge2"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(inner(*copy, *read), "v1 load 1");

  // Pasted after the code changed: every placed control runs the new code.
  code = BadgeCode("v2");
  second->AfterPlacement();
  EXPECT_EQ(inner(*d.Root, *second), "v2 placed");
  ASSERT_TRUE(first->LoadDefaults());
  EXPECT_EQ(inner(*d.Root, *first), "v2 load 1") << "a new program starts its fields again";
  ASSERT_TRUE(read->LoadDefaults());
  EXPECT_EQ(inner(*copy, *read), "v2 load 1");

  code = "Unit Badge;\r\nInterface\r\nType\r\nBadge = Class(Widget)\r\nEnd;\r\nImplementation\r\nOops\r\nEnd.";
  second->AfterPlacement();
  EXPECT_FALSE(Output.empty());
  ASSERT_TRUE(first->LoadDefaults());
  EXPECT_EQ(inner(*d.Root, *first), "v2 load 2") << "the old program goes on";

  SetWidgetServices({});
  manager.SetCodeReader(nullptr);
}

// A widget's code with actions, a Show routine and a PartDeleting that
// names the part it is given.
std::string ActionsCode() {
  return "Unit Badge;\r\n\r\nInterface\r\n\r\nUses SysUtils;\r\n\r\nType\r\nBadge = Class(Widget)\r\n"
         "    Button1: IBRControl;\r\nPrivate\r\n    Shows: Integer;\r\nPublic\r\n"
         "    Procedure Show;\r\n    Procedure Tint;\r\n    Procedure PartDeleting(Part: IBRControl);\r\nEnd;\r\n\r\n"
         "Implementation\r\n\r\n"
         "Procedure Badge.Show;\r\nBegin\r\n    Shows := Shows + 1;\r\n"
         "    Caption := 'shown ' + IntToStr(Shows);\r\nEnd;\r\n\r\n"
         "Procedure Badge.Tint;\r\nBegin\r\n    Button1.Caption := 'tinted';\r\nEnd;\r\n\r\n"
         "Procedure Badge.PartDeleting(Part: IBRControl);\r\nBegin\r\n    Caption := 'losing ' + Part.GetName;\r\nEnd;\r\n\r\n"
         "Procedure Register;\r\nBegin\r\n    RegisterWidget('Badge');\r\n"
         "    RegisterWidgetAction('Tint It', 'Badge.Tint');\r\n    RegisterWidgetAction('Vanish', 'Vanish');\r\n"
         "End;\r\n\r\nEnd.";
}

// The actions a widget's code registers are offered on its placed
// controls (not on a preview copy, nor on a control without a
// registration) and run on the one they are chosen for; its Show runs
// after the control base's show operation, which brings the sheet holding
// the control to the front; PartDeleting gets the part's control object.
TEST_F(ScriptControls, AWidgetsActionsShowAndPartDeletingRunOnThePlacedControl) {
  TCustomControlsManager &manager = CustomControlsManager();
  const std::string code = ActionsCode();
  const component::TClassInfo *cls = RegisterBadge(code, BadgeDesign());
  ASSERT_NE(cls, nullptr);

  test::TDesign d;
  RegisterTabControlClasses();
  auto *pages = new TabControl(d.Root.get());
  pages->SetName("TabControl1");
  pages->SetParentControl(d.Root.get());
  pages->AddNewSheet();
  ASSERT_EQ(pages->ActivePage(), pages->Sheets()[1]);
  const auto place = [&](const std::string &name) {
    return PlaceWidget(*cls, *d.Root, *pages->Sheets()[0], name);
  };
  const auto button = [](TWidgetControl &widget) -> TBRControl * {
    for (TBRControl *child : widget.Children())
      if (auto *list = dynamic_cast<TControlList *>(child); list && !list->Children().empty())
        return list->Children()[0];
    return nullptr;
  };
  TWidgetControl *first = place("Badge1");
  TWidgetControl *second = place("Badge2");
  ASSERT_NE(button(*first), nullptr);
  ASSERT_NE(button(*second), nullptr);

  EXPECT_TRUE(first->OffersActions());
  EXPECT_EQ(manager.GetActionNames(*first), (std::vector<std::string>{"Tint It", "Vanish"}));
  first->SetIsPreview(true);
  EXPECT_FALSE(first->OffersActions()) << "a preview copy";
  first->SetIsPreview(false);
  TBRCustomControl plain(d.Root.get(), nullptr);
  EXPECT_FALSE(plain.OffersActions());
  EXPECT_TRUE(manager.GetActionNames(plain).empty());

  // Each action runs on the control it is chosen for.
  EXPECT_TRUE(manager.RunAction(*second, 0));
  EXPECT_EQ(button(*second)->Caption(), "tinted");
  EXPECT_NE(button(*first)->Caption(), "tinted");
  EXPECT_TRUE(Output.empty()) << Output.front();
  const struct {
    int Index;
    bool Reported;
  } refused[] = {{1, true}, {2, false}, {-1, false}};
  for (const auto &c : refused) {
    SCOPED_TRACE(c.Index);
    Output.clear();
    EXPECT_FALSE(manager.RunAction(*first, c.Index));
    if (c.Reported) {
      ASSERT_EQ(Output.size(), 1u);
      EXPECT_EQ(Output[0].rfind("[Badge] Routine Badge.Vanish not found", 0), 0u) << Output[0];
    } else {
      EXPECT_TRUE(Output.empty()) << Output.front();
    }
  }
  EXPECT_FALSE(manager.RunAction(plain, 0));

  // Shown: its sheet comes to the front, then its own Show runs (its
  // count is its own).
  first->ShowInDesigner();
  EXPECT_EQ(pages->ActivePage(), pages->Sheets()[0]);
  EXPECT_EQ(first->Caption(), "shown 1");
  first->ShowInDesigner();
  second->ShowInDesigner();
  EXPECT_EQ(first->Caption(), "shown 2");
  EXPECT_EQ(second->Caption(), "shown 1");

  first->PartDeleting(*first->Children()[0]);
  EXPECT_EQ(first->Caption(), "losing " + first->Children()[0]->Name());
  EXPECT_TRUE(Output.empty()) << Output.front();

  SetWidgetServices({});
  manager.SetCodeReader(nullptr);
}

// A widget's code with published fields and a HandlePropertyChange.
std::string PublishedCode(const std::string &published) {
  return "Unit Badge;\r\n\r\nInterface\r\n\r\nType\r\nBadge = Class(Widget)\r\nPublished\r\n" + published +
         "Public\r\n    Procedure HandlePropertyChange(const Name: String);\r\nEnd;\r\n\r\nImplementation\r\n\r\n"
         "Procedure Badge.HandlePropertyChange(const Name: String);\r\nBegin\r\n    If Name <> 'Caption' Then\r\n        Caption := Name + ' changed';\r\n"
         "End;\r\n\r\nProcedure Register;\r\nBegin\r\n    RegisterWidget('Badge');\r\nEnd;\r\n\r\nEnd.";
}

// A widget's declared events: published as events with their type's
// signature, a handler's name stored and read back without telling the
// script, no script property (CustomPropsInfo); an event marked ServerSide is handed to the registration once,
// also when the code is built again.
TEST_F(ScriptControls, AWidgetsDeclaredEventsArePublishedWithTheirSignatures) {
  std::vector<std::string> registered;
  SetServerEventRegistration([&registered](const std::string &className, const std::string &eventName) {
    registered.push_back(className + "." + eventName);
  });
  std::string code =
      "Unit Meter;\r\nInterface\r\nType\r\n"
      "TLevelChangedEvent = Procedure(Sender: TObject; Var Level: Integer);\r\n"
      "TPrintedEvent = Procedure(Sender: TObject); ['ServerSide'];\r\n"
      "Meter = Class(Widget)\r\nPublished\r\n    Level: Integer;\r\n"
      "    OnLevelChanged: TLevelChangedEvent;\r\n    OnPrinted: TPrintedEvent;\r\n"
      "Public\r\n"
      "    Procedure HandlePropertyChange(const Name: String);\r\nEnd;\r\nImplementation\r\n"
      "Procedure Meter.HandlePropertyChange(const Name: String);\r\nBegin\r\n    Caption := Name + ' changed';\r\n"
      "End;\r\nProcedure Register;\r\nBegin\r\n    RegisterWidget('Meter');\r\nEnd;\r\nEnd.";
  const component::TClassInfo *cls = RegisterBadge(code, {}, "Meter");
  ASSERT_NE(cls, nullptr);
  test::TDesign d;
  auto *badge = dynamic_cast<TWidgetControl *>(cls->Create(d.Root.get()));
  ASSERT_NE(badge, nullptr);
  badge->SetName("Badge1");
  badge->SetParentControl(d.Root.get());
  ASSERT_TRUE(Output.empty()) << Output.front();

  const component::TPropertyInfo *changed = FindPublishedProperty(*badge, "OnLevelChanged");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->Kind, component::TPropertyKind::pkMethod);
  const TDynamicProperty *event = FindDynamicEvent(*cls, "onlevelchanged");
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(event->ServerSide);
  ASSERT_EQ(event->Event.Parameters.size(), 2u);
  EXPECT_TRUE(rtl::SameText(event->Event.Parameters[1].Name, "Level"));
  EXPECT_TRUE(rtl::SameText(event->Event.Parameters[1].TypeName, "Integer"));
  EXPECT_EQ(event->Event.Parameters[1].Mode, 1);
  ASSERT_NE(FindDynamicEvent(*cls, "OnPrinted"), nullptr);
  EXPECT_TRUE(FindDynamicEvent(*cls, "OnPrinted")->ServerSide);
  EXPECT_EQ(FindDynamicEvent(*cls, "Level"), nullptr) << "a property, no event";
  EXPECT_EQ(registered, std::vector<std::string>{"Meter.OnPrinted"});

  const std::string caption = badge->Caption();
  changed->Set(*badge, std::string("Badge1LevelChanged"));
  EXPECT_EQ(badge->Caption(), caption) << "an event's write tells the script nothing";
  {
    rtl::TStringStream binary(test::Save(*d.Root));
    rtl::TStringStream out;
    foundation::ObjectBinaryToTextEx(binary, out);
    EXPECT_NE(out.DataString().find("CustomPropsInfo = 'Level:1'"), std::string::npos)
        << "events are no script properties\n" << out.DataString();
    EXPECT_NE(out.DataString().find("OnLevelChanged = Badge1LevelChanged"), std::string::npos) << out.DataString();
  }
  {
    const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*d.Root));
    component::TComponent *read = copy->FindComponent("Badge1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::get<std::string>(changed->Get(*read)), "Badge1LevelChanged");
  }

  code.replace(code.find("    Level: Integer;"), 19, "    Level: Double;");
  badge->AfterPlacement();
  ASSERT_TRUE(Output.empty()) << Output.front();
  EXPECT_EQ(registered.size(), 1u) << "registered once";
  EXPECT_NE(FindDynamicEvent(*cls, "OnLevelChanged"), nullptr);
  EXPECT_EQ(std::get<std::string>(changed->Get(*badge)), "Badge1LevelChanged");
  SetServerEventRegistration(nullptr);
  CustomControlsManager().SetCodeReader(nullptr);
}

// A widget's class publishes what its code declares once a control of it
// is made (not when the project registers it): the inspector sees the
// properties, a write tells the script, the document stores them. New code
// builds the class again with the live control in it: a property no
// longer declared is hidden and written no more, one of a new type reads
// empty; code that does not compile keeps the class. A stored value of a
// property the class never had (the code changed before the document was
// opened) is skipped.
TEST_F(ScriptControls, AWidgetsPublishedFieldsBecomeItsPropertiesAndFollowItsCode) {
  TCustomControlsManager &manager = CustomControlsManager();
  std::string code = PublishedCode("    Level: Integer;\r\n    Title: String;\r\n    Ratio: Single;\r\n");
  const component::TClassInfo *cls = RegisterBadge(code);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->FindProperty("Level"), nullptr) << "nothing compiled yet";

  test::TDesign d;
  auto *badge = dynamic_cast<TWidgetControl *>(cls->Create(d.Root.get()));
  ASSERT_NE(badge, nullptr);
  badge->SetName("Badge1");
  badge->SetParentControl(d.Root.get());
  const auto published = [&badge](const char *name) { return FindPublishedProperty(*badge, name); };
  ASSERT_NE(published("Level"), nullptr);
  ASSERT_NE(published("Title"), nullptr);
  EXPECT_EQ(published("Ratio"), nullptr) << "no type of a script property";
  published("Level")->Set(*badge, int64_t(7));
  EXPECT_EQ(badge->Caption(), "Level changed");
  published("Title")->Set(*badge, std::string("Dial"));
  EXPECT_TRUE(Output.empty()) << Output.front();
  {
    // The built class's declarations win over stale stored ones.
    TWidgetObject node;
    node.SetName("Badge1");
    node.SetClassName("Badge");
    node.SetAttribute("CustomPropsInfo", "'Gone:1'");
    node.SetAttribute("Level", "7");
    node.SetAttribute("Title", "'Dial'");
    std::vector<std::string> lines;
    node.WriteSetupCode(lines, "");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Badge1.SetupCustomControlProps('Level`Title','7`Dial');");
  }
  const auto text = [&d] {
    rtl::TStringStream binary(test::Save(*d.Root));
    rtl::TStringStream out;
    foundation::ObjectBinaryToTextEx(binary, out);
    return out.DataString();
  };
  const std::string first = text();
  EXPECT_NE(first.find("CustomPropsInfo = 'Level:1,Title:2'"), std::string::npos) << first;
  EXPECT_NE(first.find("Level = 7"), std::string::npos) << first;
  {
    const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*d.Root));
    component::TComponent *read = copy->FindComponent("Badge1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::get<int64_t>(cls->FindProperty("Level")->Get(*read)), 7);
    EXPECT_EQ(std::get<std::string>(cls->FindProperty("Title")->Get(*read)), "Dial");
  }

  code = PublishedCode("    Title: Integer;\r\n    Size: Double;\r\n");
  badge->AfterPlacement();
  EXPECT_EQ(published("Level"), nullptr);
  ASSERT_NE(published("Size"), nullptr);
  EXPECT_EQ(std::get<int64_t>(published("Title")->Get(*badge)), 0) << "the text read under the new type";
  const std::string second = text();
  EXPECT_EQ(second.find("Level ="), std::string::npos) << second;
  EXPECT_NE(second.find("CustomPropsInfo = 'Title:1,Size:3'"), std::string::npos) << second;
  EXPECT_EQ(FindDynamicClassInfo(*cls)->LiveInstances, 1);
  EXPECT_FALSE(FreeDynamicClass(*cls)) << "its control lives";

  code = "Unit Badge;\r\nInterface\r\nType\r\nBadge = Class(Widget)\r\nEnd;\r\nImplementation\r\nOops\r\nEnd.";
  badge->AfterPlacement();
  EXPECT_FALSE(Output.empty());
  EXPECT_NE(published("Size"), nullptr) << "the class stays as it was";

  // The first document as a later process reads it, the property renamed
  // to one the class never had.
  std::string stale = first;
  for (size_t at = stale.find("Level"); at != std::string::npos; at = stale.find("Level", at))
    stale.replace(at, 5, "Gone1");
  rtl::TStringStream staleText(stale);
  rtl::TStringStream staleBinary;
  foundation::ObjectTextToBinaryEx(staleText, staleBinary);
  std::unique_ptr<TBRWinContainer> read;
  ASSERT_NO_THROW(read = test::Load(staleBinary.DataString()));
  ASSERT_NE(read->FindComponent("Badge1"), nullptr);

  manager.SetCodeReader(nullptr);
}

// A widget's code with a list and a font property and routines that read
// and write them.
std::string ObjectPropertiesCode() {
  return "Unit Badge;\r\n\r\nInterface\r\n\r\nUses SysUtils;\r\n\r\nType\r\nBadge = Class(Widget)\r\nPublished\r\n"
         "    Lines: TStrings;\r\n    TitleFont: TFont;\r\n"
         "Public\r\n    Procedure HandlePropertyChange(const Name: String);\r\n    Procedure Fill;\r\n"
         "    Procedure Replace;\r\n    Procedure Report;\r\n    Procedure ClearLines;\r\n    Procedure PastTheEnd;\r\n"
         "End;\r\n\r\nImplementation\r\n\r\n"
         "Procedure Badge.HandlePropertyChange(const Name: String);\r\nBegin\r\n"
         "    If Name <> 'Caption' Then\r\n        Caption := Name + ' changed';\r\nEnd;\r\n\r\n"
         "Procedure Badge.Fill;\r\nBegin\r\n    Lines.Add('from script');\r\n    TitleFont.Size := 15;\r\n"
         "    TitleFont.Name := 'Serif';\r\nEnd;\r\n\r\n"
         "Procedure Badge.Replace;\r\nVar\r\n    L: IBRStrings;\r\nBegin\r\n    L := TStringList.Create;\r\n"
         "    L.Add('x');\r\n    L.Add('y`z');\r\n    Lines := L;\r\n    L.Add('later');\r\n    TitleFont := Font;\r\nEnd;\r\n\r\n"
         "Procedure Badge.Report;\r\nBegin\r\n"
         "    Caption := IntToStr(Lines.Count) + ':' + Lines[0] + '/' + TitleFont.Name + IntToStr(TitleFont.Size);\r\n"
         "End;\r\n\r\n"
         "Procedure Badge.ClearLines;\r\nBegin\r\n    Lines := Nil;\r\nEnd;\r\n\r\n"
         "Procedure Badge.PastTheEnd;\r\nBegin\r\n    Caption := Lines[7];\r\nEnd;\r\n\r\n"
         "Procedure Register;\r\nBegin\r\n    RegisterWidget('Badge');\r\nEnd;\r\n\r\nEnd.";
}

// A widget's list and font properties are objects of each control: the
// class keeps a slot for each, the inspector's edits of them tell the
// script, the script reads them, writes into them (without hearing of
// it) and assigns them copies (and hears of it), the document stores and
// reads them back, and the setup line carries the lines.
TEST_F(ScriptControls, AWidgetsFontAndListPropertiesAreObjectsOfEachControl) {
  std::string code = ObjectPropertiesCode();
  const component::TClassInfo *cls = RegisterBadge(code);
  ASSERT_NE(cls, nullptr);
  test::TDesign d;
  const auto place = [&](const char *name) {
    auto *badge = dynamic_cast<TWidgetControl *>(cls->Create(d.Root.get()));
    EXPECT_NE(badge, nullptr);
    badge->SetName(name);
    badge->SetParentControl(d.Root.get());
    return badge;
  };
  TWidgetControl *badge = place("Badge1");
  TWidgetControl *other = place("Badge2");
  ASSERT_TRUE(badge && other);
  ASSERT_TRUE(Output.empty()) << Output.front();

  const component::TPropertyInfo *lines = FindPublishedProperty(*badge, "Lines");
  const component::TPropertyInfo *font = FindPublishedProperty(*badge, "TitleFont");
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(lines->Kind, component::TPropertyKind::pkClass);
  const auto object = [](const component::TPropertyInfo &property, component::TPersistent &control) {
    return std::get<component::TPersistent *>(property.Get(control));
  };
  const auto listOf = [&](component::TPersistent &control) {
    return dynamic_cast<TWideStringList *>(object(*lines, control));
  };
  const auto fontOf = [&](component::TPersistent &control) { return dynamic_cast<TBRFont *>(object(*font, control)); };
  ASSERT_NE(listOf(*badge), nullptr);
  ASSERT_NE(fontOf(*badge), nullptr);
  EXPECT_NE(listOf(*badge), listOf(*other)) << "each control has its own";
  EXPECT_NE(fontOf(*badge), badge->GetFont()) << "not the control's themed font";
  std::vector<std::pair<std::string, int32_t>> slots;
  for (const TDynamicProperty &property : FindDynamicClassInfo(*cls)->Properties)
    slots.emplace_back(property.Name, property.Size);
  EXPECT_EQ(slots, (std::vector<std::pair<std::string, int32_t>>{{"Lines", 4}, {"TitleFont", 4}}));

  // Edited as the inspector edits them: the script hears of each.
  listOf(*badge)->SetLines({"one", "two"});
  EXPECT_EQ(badge->Caption(), "Lines changed");
  font->Class->FindProperty("Size")->Set(*fontOf(*badge), int64_t(11));
  EXPECT_EQ(badge->Caption(), "TitleFont changed");

  // What the script does, and what the control then shows.
  struct TCase {
    const char *Routine;
    std::vector<std::string> Lines;
    int Size;
    std::string Caption;
    std::string Error;
  };
  badge->GetFont()->SetName("Mono");
  SetSizeStored(*badge->GetFont(), 9);
  const TCase cases[] = {
      {"Report", {"one", "two"}, 11, "2:one/Tahoma11", ""},
      // Changes inside the objects are the script's own: not told back.
      {"Fill", {"one", "two", "from script"}, 15, "2:one/Tahoma11", ""},
      {"Report", {"one", "two", "from script"}, 15, "3:one/Serif15", ""},
      // Assigned copies: later changes of the source stay out.
      {"Replace", {"x", "y`z"}, 9, "TitleFont changed", ""},
      {"Report", {"x", "y`z"}, 9, "2:x/Mono9", ""},
      {"ClearLines", {"x", "y`z"}, 9, "2:x/Mono9", "Invalid property value"},
      {"PastTheEnd", {"x", "y`z"}, 9, "2:x/Mono9", "List index out of bounds (7)"},
  };
  for (const TCase &c : cases) {
    Output.clear();
    badge->RunScript(c.Routine);
    EXPECT_EQ(listOf(*badge)->Lines(), c.Lines) << c.Routine;
    EXPECT_EQ(fontOf(*badge)->Size(), c.Size) << c.Routine;
    EXPECT_EQ(badge->Caption(), c.Caption) << c.Routine;
    if (c.Error.empty())
      EXPECT_TRUE(Output.empty()) << c.Routine << ": " << Output.front();
    else
      EXPECT_TRUE(!Output.empty() && Output.front().find(c.Error) != std::string::npos)
          << c.Routine << ": " << (Output.empty() ? "no error" : Output.front());
  }
  EXPECT_TRUE(listOf(*other)->Lines().empty());
  Output.clear();

  // Stored with the document and read back; the script of the copy reads
  // them; the setup line carries the lines joined by backslash n.
  rtl::TStringStream binary(test::Save(*d.Root));
  rtl::TStringStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  EXPECT_NE(text.DataString().find("CustomPropsInfo = 'Lines:9,TitleFont:8'"), std::string::npos) << text.DataString();
  EXPECT_NE(text.DataString().find("Lines.Strings = ("), std::string::npos) << text.DataString();
  const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*d.Root));
  auto *read = dynamic_cast<TWidgetControl *>(copy->FindComponent("Badge1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(listOf(*read)->Lines(), (std::vector<std::string>{"x", "y`z"}));
  EXPECT_EQ(fontOf(*read)->Name(), "Mono");
  read->RunScript("Report");
  EXPECT_EQ(read->Caption(), "2:x/Mono9");
  const std::unique_ptr<TDFMObject> node = DescribeControl(*read);
  ASSERT_NE(node, nullptr);
  std::vector<std::string> setup;
  node->WriteSetupCode(setup, "");
  ASSERT_FALSE(setup.empty());
  EXPECT_EQ(setup[0], "Badge1.SetupCustomControlProps('Lines`TitleFont','x\\ny\\nz`');");
  EXPECT_TRUE(Output.empty()) << Output.front();

  // New code adds a list: the live control gets its object, and keeps the
  // others with their values.
  code.insert(code.find("    TitleFont"), "    Notes: TStrings;\r\n");
  badge->AfterPlacement();
  ASSERT_NE(FindPublishedProperty(*badge, "Notes"), nullptr);
  EXPECT_NE(dynamic_cast<TWideStringList *>(object(*FindPublishedProperty(*badge, "Notes"), *badge)), nullptr);
  EXPECT_EQ(listOf(*badge)->Lines(), (std::vector<std::string>{"x", "y`z"}));
  EXPECT_TRUE(Output.empty()) << Output.front();

  // The document as a later process reads it, its values stored under a
  // property the class never had, or one of the other type: skipped.
  const struct {
    const char *From;
    const char *To;
  } renames[] = {{"Lines", "Gone1"}, {"TitleFont", "Notes"}, {"Lines", "TitleFont"}};
  for (const auto &rename : renames) {
    std::string stale = text.DataString();
    for (size_t at = stale.find(rename.From); at != std::string::npos; at = stale.find(rename.From, at))
      stale.replace(at, std::strlen(rename.From), rename.To);
    rtl::TStringStream staleText(stale);
    rtl::TStringStream staleBinary;
    foundation::ObjectTextToBinaryEx(staleText, staleBinary);
    std::unique_ptr<TBRWinContainer> reread;
    ASSERT_NO_THROW(reread = test::Load(staleBinary.DataString())) << rename.To;
    ASSERT_NE(reread->FindComponent("Badge1"), nullptr) << rename.To;
  }
}

} // namespace
} // namespace bravel::controls
