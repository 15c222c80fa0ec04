// Control adapters: the scan of the adapters folder, descriptions, event
// signatures, libraries confined to their adapter's folder, and drawing
// through the adapter library.
#include "controls/AdaptedControl.h"
#include "controls/ControlAdapters.h"
#include "controls/LengthUnits.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bravel::controls {
namespace {

namespace fs = std::filesystem;

// Runs control adapters from their description files to drawing and emitted code. The description
// below defines one control, Box, with a plain and a design-only property and two events. A
// fixture lays such files out in a temporary folder, and a TControlAdapterManager made over that
// folder offers the adapters found there. The first tests check the scan, the resources, the event
// signatures and the limits on library paths. The later ones register the manager as a service,
// through which adapted controls and their emitter nodes find their definition.
constexpr const char RedBoxDescription[] = R"([Adapter]
ID=RedBox
Publisher=Tests
AdapterDLL=RedBox.so
[Controls]
1=Box
[Box]
ClassName=TRedBox
ModuleName=RedBoxes
DrawProc=DrawRedBox
EditorProc=NoSuchExport
DisplayName=Red box
Grouped=0
[Box.Properties]
1=Fill
2=Secret
[Box.Fill]
Type=Color
DefaultValue=00FF00
[Box.Secret]
Type=String
DesignOnly=1
InspectorTab=3
[Box.Events]
1=OnChange
2=OnCheck
[Box.OnChange]
Params=(Sender: TObject; var Value: string)
Type=Procedure
[Box.OnCheck]
Type=function
ReturnType=Boolean
Params=const Items: array of Integer; out Count: Integer
)";

// A fresh adapters folder with the red-box library copied in where a test
// puts it.
class ControlAdapters : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/bravel-adapters-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    // The scan gets this inner folder, which leaves Root itself for files that must lie outside
    // the adapters folder.
    Folder = Root / "Adapters";
    fs::create_directories(Folder);
  }
  // Symbolic links are removed as links; remove_all does not follow them to their targets.
  void TearDown() override { fs::remove_all(Root); }
  void Write(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // manager reads it. Binary mode leaves the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
  }
  void CopyLibrary(const fs::path &to) {
    fs::create_directories(to.parent_path());
    // copy_file throws when the target already exists, so a test can copy the library to a given
    // place only once.
    fs::copy_file(BRAVEL_TEST_ADAPTER_LIBRARY, to);
  }
  fs::path Root, Folder;
};

TEST_F(ControlAdapters, ScansSubFoldersAndReadsDescriptions) {
  Write(Folder / "Vendor" / "Deep" / "RedBox.CTA", RedBoxDescription);
  CopyLibrary(Folder / "Vendor" / "Deep" / "RedBox.so");
  Write(Folder / "Vendor" / "Deep" / "_Resources" / "js" / "redbox.js", "//");
  Write(Folder / "Broken.cta", "<?xml version=\"1.0\"?><Adapter><unclosed");
  Write(Folder / "notes.txt", "not a description");
  Write(Folder / "ZZ" / "redbox.cta", "[Adapter]\nID=Second\n");

  TControlAdapterManager manager(Folder.string());
  // The three are Broken, RedBox and the second redbox in ZZ. The extension's case does not matter
  // and notes.txt is passed over. An unreadable description still gives an adapter, named after
  // its file, but without definitions.
  ASSERT_EQ(manager.Adapters().size(), 3u);
  EXPECT_EQ(manager.Adapters()[0]->GetAdapterName(), "Broken");
  EXPECT_TRUE(manager.Adapters()[0]->Definitions().empty());
  TControlAdapter *adapter = manager.FindAdapter("REDBOX");
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->ID, "RedBox") << "the first of two adapters of one name";
  EXPECT_EQ(adapter->Publisher, "Tests");
  // The description names no resources folder, so this is the default, as is the bitmap name
  // checked further down.
  EXPECT_EQ(adapter->Resources, "_Resources");
  EXPECT_TRUE(adapter->LibraryLoaded());

  TControlDefinition *box = adapter->FindControlDefinition("box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ClassName, "TRedBox");
  EXPECT_EQ(box->DisplayName, "Red box");
  EXPECT_EQ(box->BitmapName, "TWebButton.bmp");
  EXPECT_FALSE(box->Grouped);
  EXPECT_NE(box->DrawProcAddress, nullptr);
  EXPECT_EQ(box->EditorProcAddress, nullptr) << "an export the library lacks stays empty";
  ASSERT_EQ(box->Properties.size(), 2u);
  EXPECT_EQ(box->Properties[0]->DefaultValue, "00FF00");
  EXPECT_EQ(box->Properties[1]->InspectorTab, 3);
  EXPECT_TRUE(box->IsDesignOnlyProperty("SECRET"));
  EXPECT_FALSE(box->IsDesignOnlyProperty("Fill"));
  // A property the definition does not have counts as not design-only, and asking for it is no
  // error.
  EXPECT_FALSE(box->IsDesignOnlyProperty("Nothing"));

  // Only folders that hold a description are listed, in the scan's order: the adapters folder for
  // Broken.cta, then Deep and ZZ. Vendor merely leads to Deep and is left out.
  EXPECT_EQ(manager.GetAdapterFolders(),
            Folder.string() + ";" + (Folder / "Vendor" / "Deep").string() + ";" + (Folder / "ZZ").string());
  // The search goes down into the resources folder, here into js, and ignores case.
  EXPECT_EQ(manager.FindAdapterResource("REDBOX.JS"),
            (Folder / "Vendor" / "Deep" / "_Resources" / "js" / "redbox.js").string());
  EXPECT_EQ(manager.FindAdapterResource("missing.js"), "");
  EXPECT_EQ(manager.FindFileInAdapterFolders("RedBox.so"), (Folder / "Vendor" / "Deep" / "RedBox.so").string());
  // From the adapters folder this path leads to notes.txt, which does exist. The empty answer
  // therefore comes from the ".." in the path, not from a missing file.
  EXPECT_EQ(manager.FindFileInAdapterFolders("../Adapters/notes.txt"), "");
}

// A build carries the resources folder of each adapter the project's forms
// place, in the scan's order, when it can be entered.
TEST_F(ControlAdapters, UsedAdaptersGiveTheirResourcesFolders) {
  Write(Folder / "Alpha" / "Alpha.cta", "[Adapter]\nID=Alpha\n");
  Write(Folder / "Alpha" / "_Resources" / "alpha.js", "//");
  Write(Folder / "Beta" / "Beta.cta", "[Adapter]\nResources=Files\n");
  Write(Folder / "Beta" / "Files" / "beta.css", "/**/");
  Write(Folder / "Bare" / "Bare.cta", "[Adapter]\nID=Bare\n");
  Write(Folder / "Gamma" / "Gamma.cta", "[Adapter]\nResources=../Alpha/_Resources\n");
  TControlAdapterManager manager(Folder.string());
  const std::string alpha = (Folder / "Alpha" / "_Resources").string() + "/";
  const std::string beta = (Folder / "Beta" / "Files").string() + "/";
  // An entry counts by the text before its first bar, compared whole and without regard to case.
  // "BETA|Grid|Extra" finds Beta, while "Alphabet|Chart" does not match Alpha and "|Alpha" names
  // no adapter. The second row is given in reverse and still comes back in the scan's order. Bare
  // has no resources folder, and Gamma's lies outside its own folder, so neither contributes.
  struct Case {
    std::vector<std::string> Used;
    std::vector<std::string> Folders;
  } cases[] = {
      {{}, {}},
      {{"Beta|Grid", "alpha|Chart"}, {alpha, beta}},
      {{"BETA|Grid|Extra"}, {beta}},
      {{"Alphabet|Chart", "Grid|Beta", "|Alpha"}, {}},
      {{"Alpha"}, {alpha}},
      {{"Bare|Box", "Gamma|Box"}, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(manager.UsedResourceFolders(c.Used), c.Folders) << testing::PrintToString(c.Used);
  // The manager is kept and only the disk changes, so the folder has to be looked up at the time
  // of the call.
  fs::remove_all(Folder / "Alpha" / "_Resources");
  EXPECT_EQ(manager.UsedResourceFolders({"Alpha|Chart", "Beta|Grid"}), std::vector<std::string>{beta})
      << "a folder gone since the scan";
}

TEST_F(ControlAdapters, BuildsEventSignatures) {
  Write(Folder / "RedBox.cta", RedBoxDescription);
  TControlAdapterManager manager(Folder.string());
  TControlDefinition *box = manager.FindAdapter("RedBox")->FindControlDefinition("Box");
  ASSERT_EQ(box->Events.size(), 2u);
  const auto &change = box->Events[0]->MethodTypeData;
  // The bytes are 0 for a procedure, the parameter count, then for each parameter a flag byte, its
  // name and its type, both led by their length. Sender has flag 0, length 6, its letters, length
  // 7 and "TObject"; Value has flag 1 for var.
  const uint8_t expectedChange[] = {0, 2, 0, 6, 'S', 'e', 'n', 'd', 'e', 'r', 7, 'T', 'O', 'b', 'j', 'e', 'c', 't',
                                    1, 5, 'V', 'a', 'l', 'u', 'e', 6, 's', 't', 'r', 'i', 'n', 'g', 0};
  // Compares only as many bytes as are expected; what follows in the buffer is not looked at here.
  EXPECT_TRUE(std::equal(std::begin(expectedChange), std::end(expectedChange), change.begin()));
  const auto &check = box->Events[1]->MethodTypeData;
  // A function starts with 1 and ends with its result type. Const and array add up to flag 2 + 4,
  // and only the element type Integer is written for the array; out has flag 32. The list may come
  // without parentheses, and the word "function" in lower case.
  const uint8_t expectedCheck[] = {1, 2, 2 + 4, 5, 'I', 't', 'e', 'm', 's', 7, 'I', 'n', 't', 'e', 'g', 'e', 'r',
                                   32, 5, 'C', 'o', 'u', 'n', 't', 7, 'I', 'n', 't', 'e', 'g', 'e', 'r',
                                   7, 'B', 'o', 'o', 'l', 'e', 'a', 'n', 0};
  EXPECT_TRUE(std::equal(std::begin(expectedCheck), std::end(expectedCheck), check.begin()));
  // The description gives this event no inspector tab, so 2 is the default.
  EXPECT_EQ(box->Events[1]->InspectorTab, 2);

  EXPECT_EQ(ParseParameterList("A, B: Integer").size(), 0u) << "each parameter carries its own type";
  // The parameter before the untyped one is kept, so the list is cut short rather than refused as
  // a whole.
  EXPECT_EQ(ParseParameterList("A: Integer; B").size(), 1u);
}

TEST_F(ControlAdapters, SignaturesThatDoNotFitReadAsEmpty) {
  TEventDefinition event;
  event.Type = "Function";
  std::string params;
  // Each parameter takes 45 or 46 bytes: a flag, a length, a name of 22 or 23 letters, another
  // length and a type of 20. Forty of them need 1830 bytes, more than the signature buffer takes.
  for (int i = 0; i < 40; ++i)
    params += "P" + std::to_string(i) + std::string(20, 'x') + ": " + std::string(20, 'T') + ";";
  event.Params = params;
  event.ReturnType = "Boolean";
  event.BuildMethodTypeData();
  // The kind of method survives, while the parameter count and all later bytes are 0. The
  // signature thus reads as a function without parameters and is not cut off in the middle of one.
  EXPECT_EQ(event.MethodTypeData[0], 1);
  EXPECT_TRUE(
      std::all_of(event.MethodTypeData.begin() + 1, event.MethodTypeData.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ControlAdapters, LibrariesStayInsideTheirAdaptersFolder) {
  // A real library is put outside, so that a refusal below is due to where it lies and not to a
  // missing file.
  CopyLibrary(Root / "Outside.so");
  fs::create_directories(Folder / "Linked");
  // The link's own name lies inside the adapter's folder; only following it shows that the file
  // does not.
  fs::create_symlink(Root / "Outside.so", Folder / "Linked" / "Linked.so");
  struct Row {
    const char *name;
    const char *adapterDLL;
  } rows[] = {{"Up", "../Outside.so"},          {"Absolute", ""},
              {"Backslash", "..\\Outside.so"}, {"Linked", "Linked.so"},
              {"Empty", ""}};
  for (const Row &row : rows) {
    std::string dll = row.adapterDLL;
    // The absolute path contains the temporary folder's name and is known only at run time, so the
    // table leaves it empty and it is filled in here.
    if (std::string(row.name) == "Absolute")
      dll = (Root / "Outside.so").string();
    Write(Folder / row.name / (std::string(row.name) + ".cta"),
          "[Adapter]\nAdapterDLL=" + dll + "\n[Controls]\n1=Box\n[Box]\nDrawProc=DrawRedBox\n");
  }
  Write(Folder / "Up" / "_Resources" / "inside.js", "//");
  // The resources named here exist, but belong to the neighbouring adapter Up. Both the search and
  // the folder query have to come back empty.
  Write(Folder / "Outside" / "Outside.cta", "[Adapter]\nResources=../Up/_Resources\n");
  TControlAdapterManager manager(Folder.string());
  // One adapter for each row, and one more for Outside.
  ASSERT_EQ(manager.Adapters().size(), std::size(rows) + 1);
  EXPECT_EQ(manager.FindAdapter("Outside")->LocateResource("inside.js"), "") << "resources outside the folder";
  EXPECT_EQ(manager.FindAdapter("Outside")->GetResourcesFolder(), "");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const TControlAdapter *adapter = manager.FindAdapter(row.name);
    EXPECT_EQ(adapter->GetLibraryPath(), "");
    EXPECT_FALSE(adapter->LibraryLoaded());
    // A refused library does not cost the adapter its description: the definition is there, and
    // only its drawing procedure is null.
    EXPECT_EQ(adapter->Definitions().at(0)->DrawProcAddress, nullptr);
  }
}

TEST_F(ControlAdapters, TheLibraryDrawsTheControl) {
  Write(Folder / "RedBox" / "RedBox.cta", RedBoxDescription);
  CopyLibrary(Folder / "RedBox" / "RedBox.so");
  TControlAdapterManager manager(Folder.string());
  const TControlDefinition *box = manager.FindAdapter("RedBox")->FindControlDefinition("Box");
  // Ten by eight pixels of 32 bits each. A row takes 10 * 4 = 40 bytes, the stride passed to Draw;
  // the 20 passed in the last call is too short for it.
  std::vector<uint32_t> pixels(10 * 8, 0);
  ASSERT_TRUE(box->Draw(pixels.data(), 10, 8, 40, "Fill:Color=0000FF\r\n"));
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  // Row 4, column 5, inside the box. The fill 0000FF arrives as a pixel with FF in its top byte.
  EXPECT_EQ(pixels[4 * 10 + 5], 0xFF0000FFu);
  // Size and stride are the same as in the call that succeeded, so the false answer comes from the
  // settings text.
  EXPECT_FALSE(box->Draw(pixels.data(), 10, 8, 40, "Refuse:Boolean=True\r\n"));
  EXPECT_FALSE(box->Draw(pixels.data(), 10, 8, 20, "")) << "a stride shorter than a row";
}

TEST_F(ControlAdapters, EventBindingsTravelWithTheDesign) {
  TControlAdapterManager manager(Folder.string());
  // The adapters folder is empty here, because event bindings need no adapter. The control finds
  // this manager through the service registry for as long as the test runs.
  foundation::TScopedService<TControlAdapterManager> registered(manager);
  RegisterAdaptedControl();
  test::TDesign d;
  auto *control = dynamic_cast<TAdaptedControl *>(
      component::TClassRegistry::Instance().FindClass("AdaptedControl")->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetName("Adapted1");
  control->SetParentControl(d.Root.get());
  const component::TClassInfo &cls = *control->ClassInfo();
  for (const char *event : {"OnClick", "OnMouseUp", "OnHyperlinkClick", "OnPrintStyle", "ConfigurationEvent"}) {
    SCOPED_TRACE(event);
    const component::TPropertyInfo *property = cls.FindProperty(event);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Kind, component::TPropertyKind::pkMethod);
  }
  EXPECT_EQ(cls.FindProperty("OnBeforeGrowOrShrink"), nullptr) << "an adapted control does not grow";
  // The event is bound in lower case and read back below as "OnClick", so names are matched
  // without regard to case.
  control->SetEventHandler("onclick", "Adapted1Click");
  control->SetConfigurationEvent("Adapted1Configure");
  control->FindOrAddConfigurationEvent("Changed").GenericEvent = "Adapted1Changed";
  control->FindOrAddConfigurationEvent("Unbound");
  // Finding ignores case too. The same address means that the first entry was returned and no
  // third one added.
  EXPECT_EQ(&control->FindOrAddConfigurationEvent("CHANGED"), &control->ConfigurationEvents()[0]);

  const std::string bytes = test::Save(*d.Root);
  auto loaded = test::Load(bytes);
  auto *copy = dynamic_cast<TAdaptedControl *>(loaded->FindComponent("Adapted1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->EventHandler("OnClick"), "Adapted1Click");
  EXPECT_EQ(copy->ConfigurationEvent(), "Adapted1Configure");
  // The list opens and closes with an empty string, which reads as an
  // event without a name; an unbound event is not written.
  ASSERT_EQ(copy->ConfigurationEvents().size(), 2u);
  EXPECT_EQ(copy->ConfigurationEvents()[0].Name, "");
  EXPECT_EQ(copy->ConfigurationEvents()[1].Name, "Changed");
  EXPECT_EQ(copy->ConfigurationEvents()[1].GenericEvent, "Adapted1Changed");
  // Saving the loaded design gives the same bytes, so the nameless event gained in loading is not
  // written as one more entry.
  EXPECT_EQ(test::Save(*loaded), bytes);
}

TEST_F(ControlAdapters, AdaptedControlsKeepTheirConfigurationAndEmitIt) {
  Write(Folder / "RedBox" / "RedBox.cta", RedBoxDescription);
  // The second manager is given a folder that does not exist and so finds no adapters. It stands
  // in later for an installation that lacks this one.
  TControlAdapterManager manager(Folder.string()), without((Root / "None").string()), again(Folder.string());
  foundation::TServiceRegistry registered;
  registered.Register(manager);
  RegisterAdaptedControl();
  test::TDesign d;
  auto *control = dynamic_cast<TAdaptedControl *>(
      component::TClassRegistry::Instance().FindClass("AdaptedControl")->Create(d.Root.get()));
  ASSERT_NE(control, nullptr);
  control->SetName("Adapted1");
  control->SetParentControl(d.Root.get());
  EXPECT_EQ(control->Width(), PixelsToUnits(105));
  control->SetAdapterName("RedBox");
  control->SetAdaptedControlName("Box");
  // Naming adapter and control fills the configuration with one name:type=value line for each
  // property. Fill brings its default, and Secret, which has none, ends at the equals sign.
  EXPECT_EQ(control->Configuration(), (std::vector<std::string>{"Fill:Color=00FF00", "Secret:String="}));
  EXPECT_EQ(control->CodeClassName(), "TRedBox");
  control->SetModuleName("Own");
  EXPECT_EQ(control->GetModuleName(), "RedBoxes") << "the definition's unit";
  control->SetConfiguration({"Fill:Color=0000FF", "Secret:String=x"});
  // Every line ends in a carriage return and line feed, also the last one. The library's Draw
  // takes its settings in this same form.
  EXPECT_EQ(control->ConfigurationText(), "Fill:Color=0000FF\r\nSecret:String=x\r\n");

  // Saved and loaded with its adapter gone, the control keeps its lines.
  const std::string bytes = test::Save(*d.Root);
  // The other manager takes over before loading, so the copy finds no definition when it is read.
  registered.Register(without);
  auto loaded = test::Load(bytes);
  auto *copy = dynamic_cast<TAdaptedControl *>(loaded->FindComponent("Adapted1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Adapter(), nullptr);
  EXPECT_EQ(copy->Configuration(), control->Configuration());
  EXPECT_EQ(copy->CodeClassName(), "AdaptedControl");
  EXPECT_EQ(copy->GetModuleName(), "Own") << "without adapter, its own";
  // Saving without the adapter changes nothing in the stream, so a design can pass through such an
  // installation and keep its settings.
  EXPECT_EQ(test::Save(*loaded), bytes);

  // The emitter below needs the definition for its class name and its setup line, so a manager
  // that has the adapter is registered again.
  registered.Register(again);
  std::string name = "AdaptedControl";
  std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
  ASSERT_NE(dynamic_cast<TAdaptedControlObject *>(node.get()), nullptr);
  node->SetName("Adapted1");
  EXPECT_EQ(node->CodeClassName(), "AdaptedControl") << "no adapter named yet";
  // Attribute values carry the quotes of their stored form, which are taken off before the adapter
  // is looked up.
  node->SetAttribute("AdapterName", "'RedBox'");
  node->SetAttribute("AdaptedControlName", "'Box'");
  // The creation code makes the control as the class the adapter's unit
  // declares, as the form's code declares its field.
  EXPECT_EQ(node->CodeClassName(), "TRedBox");
  std::vector<std::string> lines;
  node->WriteSetupCode(lines, "  ");
  EXPECT_TRUE(lines.empty()) << "no configuration, no setup line";
  // With the definition at hand, the type is dropped from each line and the design-only Secret is
  // left out. The rest is joined by backquotes into one literal, in which the apostrophe of "It's"
  // is doubled. Caption and Size are not properties of the definition and are written all the
  // same.
  node->SetStringsAttribute("CONFIGURATION.STRINGS", {"Caption:String=It's", "Secret:String=hidden", "Size:Integer=3"});
  node->WriteSetupCode(lines, "  ");
  EXPECT_EQ(lines, std::vector<std::string>{"  Adapted1.SetupAdaptedControlSpecificAttrs('Caption:It''s`Size:3');"});
  // As the control's own stream stores them, quoted.
  std::unique_ptr<TDFMObject> stored = WebControlFactory().CreateEmitter(name);
  stored->SetName("Adapted2");
  stored->SetAttribute("AdapterName", "'RedBox'");
  stored->SetAttribute("AdaptedControlName", "'Box'");
  // Here the list comes under the plain property name with each line in quotes. Both forms are
  // accepted, and the outer quotes do not reach the setup line.
  stored->SetStringsAttribute("Configuration", {"'Fill:Color=FF0000'", "'Secret:String=hidden'"});
  lines.clear();
  stored->WriteSetupCode(lines, "");
  EXPECT_EQ(lines, std::vector<std::string>{"Adapted2.SetupAdaptedControlSpecificAttrs('Fill:FF0000');"});
  // Its adapter not installed: the lines as stored, still a valid literal.
  stored->SetAttribute("AdapterName", "'Gone'");
  // Without a definition the types stay in the text. The outer quotes of the first line are
  // removed and the inner one is doubled, giving Note:String=It''s; the second line has no quotes
  // to remove.
  stored->SetStringsAttribute("Configuration", {"'Note:String=It's'", "Size:Integer=3"});
  lines.clear();
  stored->WriteSetupCode(lines, "");
  EXPECT_EQ(lines,
            std::vector<std::string>{"Adapted2.SetupAdaptedControlSpecificAttrs('Note:String=It''s`Size:Integer=3');"});
  // The reference cast relies on the dynamic_cast checked when the node was made. CodeClassName
  // only answers with the definition's class, whereas this call writes it into the node's own
  // class name.
  static_cast<TAdaptedControlObject &>(*node).ApplyDefinitionClassName();
  EXPECT_EQ(node->ClassName(), "TRedBox");
}

} // namespace
} // namespace bravel::controls
