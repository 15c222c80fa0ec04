// The inspector's rows over the reflection registry, without a window.
#include "shell/inspector/InspectorRows.h"

#include <gtest/gtest.h>

#include "controls/Container.h"
#include "controls/LengthUnits.h"
#include "controls/Startup.h"
#include "designers/WebForm.h"
#include "foundation/Hooks.h"
#include "platform/component/Component.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Exception.h"
#include "shell/inspector/Messages.h"
#include "shell/inspector/PropertyEditors.h"

namespace bravel::shell::inspector {
namespace {

using component::TClassRegistry;
using component::TComponent;
using component::TPersistent;
using component::TPropertyKind;

// Plays two parts: the sub-object behind a gadget's Font property, and in one test a document
// standing on its own.
class TGadgetFont : public TPersistent {
public:
  int Size() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  int Color() const { return FColor; }
  void SetColor(int v) { FColor = v; }

private:
  int FSize = 8;
  int FColor = 0;
};

// A component with a property of each kind the inspector treats apart.
class TGadget : public TComponent {
public:
  explicit TGadget(TComponent *owner) : TComponent(owner) {}
  const std::string &Caption() const { return FCaption; }
  void SetCaption(const std::string &v) { FCaption = v; }
  int Left() const { return FLeft; }
  void SetLeft(int v) { FLeft = v; }
  int Color() const { return FColor; }
  void SetColor(int v) { FColor = v; }
  // Enum and set properties are exchanged as int64_t: an enum as its ordinal, a set as a mask with
  // one bit per ordinal.
  int64_t Align() const { return FAlign; }
  void SetAlign(int64_t v) { FAlign = v; }
  int64_t Anchors() const { return FAnchors; }
  void SetAnchors(int64_t v) { FAnchors = v; }
  int64_t Format() const { return FFormat; }
  void SetFormat(int64_t v) { FFormat = v; }
  // Hands out a changeable pointer to the gadget's own member, so the font lives exactly as long
  // as the gadget. The property has no setter; its parts are written through this pointer.
  TGadgetFont *Font() const { return const_cast<TGadgetFont *>(&FFont); }
  const std::string &OnClick() const { return FOnClick; }
  void SetOnClick(const std::string &v) { FOnClick = v; }

private:
  std::string FCaption, FOnClick;
  int FLeft = 0, FColor = 0;
  int64_t FAlign = 0, FAnchors = 0, FFormat = 0;
  TGadgetFont FFont;
};

// Another class sharing only some of the properties, its caption kept at
// another place than TGadget's: each class's own accessors must be used.
class TOtherGadget : public TComponent {
public:
  explicit TOtherGadget(TComponent *owner) : TComponent(owner) {}
  const std::string &Caption() const { return FCaption; }
  void SetCaption(const std::string &v) { FCaption = v; }

private:
  int64_t FOther[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string FCaption;
};

// The registry outlives each test while SetUp calls this every time, so a second call must do
// nothing. Finding TGadget is enough of a sign, as everything is registered in one go.
void RegisterGadgets() {
  TClassRegistry &registry = TClassRegistry::Instance();
  if (registry.FindClass("TGadget"))
    return;
  // Has to come first: the classes below look up TPersistent and TComponent as their parents.
  component::RegisterComponentClasses();
  // The position of a name is its value: alClient is 2, and akTop is 1, which as a set member
  // means bit 1.
  const auto &align = registry.RegisterEnum("TGadgetAlign", {"alNone", "alTop", "alClient"});
  const auto &anchor = registry.RegisterEnum("TGadgetAnchor", {"akLeft", "akTop", "akRight"});
  const auto &format = registry.RegisterEnum("TGadgetFormat", {"dfLong", "dfMedium", "dfShort", "dfCompact"});
  auto &font = registry.Register<TGadgetFont>("TGadgetFont", registry.FindClass("TPersistent"), nullptr);
  component::AddProperty(font, "Size", TPropertyKind::pkInteger, &TGadgetFont::Size, &TGadgetFont::SetSize);
  component::AddProperty(font, "Color", TPropertyKind::pkInteger, &TGadgetFont::Color, &TGadgetFont::SetColor);
  // Name is not added here but comes with the parent class, which is why the rows show it. Only
  // TGadget gets a factory; the tests create the other objects themselves.
  auto &gadget = registry.Register<TGadget>("TGadget", registry.FindClass("TComponent"),
                                            [](TComponent *owner) { return new TGadget(owner); });
  component::AddProperty(gadget, "Caption", TPropertyKind::pkString, &TGadget::Caption, &TGadget::SetCaption);
  component::AddProperty(gadget, "Left", TPropertyKind::pkInteger, &TGadget::Left, &TGadget::SetLeft);
  component::AddProperty(gadget, "Color", TPropertyKind::pkInteger, &TGadget::Color, &TGadget::SetColor);
  component::AddProperty(gadget, "Align", TPropertyKind::pkEnum, &TGadget::Align, &TGadget::SetAlign, &align);
  component::AddProperty(gadget, "Anchors", TPropertyKind::pkSet, &TGadget::Anchors, &TGadget::SetAnchors, &anchor);
  component::AddProperty(gadget, "Format", TPropertyKind::pkEnum, &TGadget::Format, &TGadget::SetFormat, &format);
  component::AddObjectProperty(gadget, "Font", font, &TGadget::Font);
  // The method kind is what makes this an event, shown only by rows with EventsOnly set.
  component::AddProperty(gadget, "OnClick", TPropertyKind::pkMethod, &TGadget::OnClick, &TGadget::SetOnClick);
  auto &other = registry.Register<TOtherGadget>("TOtherGadget", registry.FindClass("TComponent"), nullptr);
  component::AddProperty(other, "Caption", TPropertyKind::pkString, &TOtherGadget::Caption, &TOtherGadget::SetCaption);
}

// Lists direct children only, in their shown order, so comparing the result checks order and
// nesting as well as presence.
std::vector<std::string> Names(const TInspectorRow &row) {
  std::vector<std::string> names;
  for (const auto &child : row.Children)
    names.push_back(child->Name);
  return names;
}

class InspectorRowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterGadgets();
    ClearPropertyEditors();
    RegisterEnvironmentEditors();
    One.SetName("Gadget1");
    Two.SetName("Gadget2");
    Other.SetName("Other1");
    controls::TInspectorEditHooks hooks;
    // Writes down property and number of objects, such as "Caption:2", so a test can tell one
    // change over two objects from two changes.
    hooks.BeginChange = [this](const std::vector<TComponent *> &components, bool, const std::string &name) {
      Changes.push_back(name + ":" + std::to_string(components.size()));
      return true;
    };
    hooks.EndChange = [this] { ++Ended; };
    controls::SetInspectorEditHooks(std::move(hooks));
  }
  // The hooks, services and charset function are global, and some capture this fixture or a test's
  // locals. A charset left behind would also make later tests refuse text.
  void TearDown() override {
    controls::SetInspectorEditHooks({});
    SetInspectorServices({});
    foundation::hooks::GetComponentCharset = nullptr;
    ClearPropertyEditors();
  }
  // Declared before the gadgets because members are initialized in this order and each gadget
  // takes Root as its owner. The tests never delete the gadgets themselves.
  TComponent Root{nullptr};
  TGadget &One = *new TGadget(&Root);
  TGadget &Two = *new TGadget(&Root);
  TOtherGadget &Other = *new TOtherGadget(&Root);
  std::vector<std::string> Changes;
  // Counts EndChange calls, to be compared with the changes begun.
  int Ended = 0;
};

TEST_F(InspectorRowsTest, ShowsPropertiesByNameWithSetMembersAndSubObjects) {
  TInspectorRows rows;
  rows.SetSelection({&One});
  EXPECT_EQ(Names(rows.Root()),
            (std::vector<std::string>{"Align", "Anchors", "Caption", "Color", "Font", "Format", "Left", "Name"}));
  TInspectorRow *anchors = rows.FindRow("Anchors");
  ASSERT_NE(anchors, nullptr);
  EXPECT_EQ(Names(*anchors), (std::vector<std::string>{"akLeft", "akTop", "akRight"}));
  EXPECT_NE(rows.FindRow("Font.Size"), nullptr);
  // A property left out of the rows cannot be found by path either.
  EXPECT_EQ(rows.FindRow("OnClick"), nullptr);

  TInspectorRows events;
  // Has to be set before the selection, which builds the rows by it.
  events.EventsOnly = true;
  events.SetSelection({&One});
  EXPECT_EQ(Names(events.Root()), std::vector<std::string>{"OnClick"});
}

TEST_F(InspectorRowsTest, SeveralObjectsShowTheirCommonPropertiesAndSharedValues) {
  One.SetCaption("Same");
  Other.SetCaption("Same");
  TInspectorRows rows;
  rows.SetSelection({&One, &Other});
  EXPECT_EQ(Names(rows.Root()), std::vector<std::string>{"Caption"});
  EXPECT_EQ(rows.FindRow("Caption")->Text, "Same");
  Other.SetCaption("Different");
  // The captions were set directly on the objects, so the rows only learn of it here. Once the
  // values differ, the shared row shows an empty text.
  rows.RefreshTexts();
  EXPECT_EQ(rows.FindRow("Caption")->Text, "");
  // Writing reaches every object, as one change.
  rows.SetValueText(*rows.FindRow("Caption"), "Both");
  EXPECT_EQ(One.Caption(), "Both");
  EXPECT_EQ(Other.Caption(), "Both");
  EXPECT_EQ(Changes, std::vector<std::string>{"Caption:2"});
  // Two objects were written, but the change was begun and ended once around both.
  EXPECT_EQ(Ended, 1);
  // "Name" is never shown for several objects.
  EXPECT_EQ(rows.FindRow("Name"), nullptr);
}

// The document a lone design root stands for: its rows join the root's in
// name order, a name the root shows keeps the root's row, a write goes to
// the document; beside several objects it shows nothing.
TEST_F(InspectorRowsTest, ADocumentsRowsJoinALoneRootsOwnRows) {
  TGadgetFont settings;
  TInspectorRows rows;
  // Given before the selection, so that the rows built by it already include the document's.
  rows.SetDocument(&settings);
  rows.SetSelection({&One});
  EXPECT_EQ(Names(rows.Root()), (std::vector<std::string>{"Align", "Anchors", "Caption", "Color", "Font", "Format",
                                                          "Left", "Name", "Size"}));
  ASSERT_NE(rows.FindRow("Color"), nullptr);
  // Both the gadget and the document have a Color. The row's Objects list holds what a write
  // reaches, and here it names the gadget alone.
  EXPECT_EQ(rows.FindRow("Color")->Objects, std::vector<TPersistent *>{&One});
  rows.SetValueText(*rows.FindRow("Size"), "14");
  EXPECT_EQ(settings.Size(), 14);
  // The path "Size" means the document's row; the gadget's own font would be "Font.Size" and keeps
  // its 8.
  EXPECT_EQ(One.Font()->Size(), 8);
  EXPECT_EQ(rows.FindRow("Size")->Text, "14");
  rows.SetSelection({&One, &Two});
  EXPECT_EQ(rows.FindRow("Size"), nullptr);
  rows.SetDocument(nullptr);
  rows.SetSelection({&One});
  EXPECT_EQ(rows.FindRow("Size"), nullptr);
}

TEST_F(InspectorRowsTest, ReBroadcastOfTheSameSelectionDoesNotRebuild) {
  TInspectorRows rows;
  EXPECT_TRUE(rows.SetSelection({&One, &Two}));
  // The result tells whether the rows were rebuilt. The comparison respects order, so the same two
  // objects the other way round count as a new selection.
  EXPECT_FALSE(rows.SetSelection({&One, &Two}));
  EXPECT_TRUE(rows.SetSelection({&Two, &One}));
}

TEST_F(InspectorRowsTest, TypedValuesAreReadByKindAndBadOnesChangeNothing) {
  TInspectorRows rows;
  rows.SetSelection({&One});
  // The cases run in sequence on one object. A refused text must leave what the case before it
  // wrote: after 42, "forty" is refused and the row still shows 42.
  struct TCase {
    const char *Path, *Text, *Shown;
    bool Refused;
  } cases[] = {
      {"Align", "alClient", "alClient", false},     {"Align", "alSideways", "alClient", true},
      {"Font.Size", "42", "42", false},            {"Font.Size", "forty", "42", true},
      {"Anchors.akTop", "True", "True", false},    {"Anchors.akTop", "maybe", "True", true},
      {"Font.Size", "12", "12", false},            {"Caption", "Hello", "Hello", false},
      {"Name", "Renamed", "Renamed", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Path) + " = " + c.Text);
    // Found again for each case, since a write may replace the rows.
    TInspectorRow *row = rows.FindRow(c.Path);
    ASSERT_NE(row, nullptr);
    if (c.Refused)
      EXPECT_THROW(rows.SetValueText(*row, c.Text), rtl::Exception);
    else
      rows.SetValueText(*row, c.Text);
    EXPECT_EQ(rows.FindRow(c.Path)->Text, c.Shown);
  }
  // akTop is ordinal 1, so setting only this member gives 1 << 1 = 2.
  EXPECT_EQ(One.Anchors(), 2);
  EXPECT_EQ(rows.FindRow("Anchors")->Text, "[akTop]");
  EXPECT_EQ(One.Font()->Size(), 12);
  EXPECT_EQ(One.Name(), "Renamed");
}

TEST_F(InspectorRowsTest, NameFilterKeepsMatchingRowsAndTheirParents) {
  TInspectorRows rows;
  rows.SetSelection({&One});
  // Matching ignores case. Font does not match itself but stays as the way to its Size, while its
  // Color goes.
  rows.SetNameFilter("size");
  EXPECT_EQ(Names(rows.Root()), std::vector<std::string>{"Font"});
  EXPECT_EQ(Names(*rows.FindRow("Font")), std::vector<std::string>{"Size"});
  rows.SetNameFilter("");
  EXPECT_GT(rows.Root().Children.size(), 5u);
}

TEST_F(InspectorRowsTest, TheMostSpecificEditorBindingWins) {
  // Shows the name of its own binding instead of a value, so a row's Text reveals which editor was
  // chosen.
  struct TNamed : TPropertyEditor {
    explicit TNamed(std::string text) : Text(std::move(text)) {}
    std::string ValueText(const TInspectorRow &) const override { return Text; }
    std::string Text;
  };
  // The factory keeps only the pointer to the text. That is enough here because it is given string
  // literals, which live as long as the program.
  const auto make = [](const char *text) {
    return [text] { return std::unique_ptr<TPropertyEditor>(new TNamed(text)); };
  };
  // Removes the environment's bindings that SetUp added, so that only the four below compete.
  ClearPropertyEditors();
  RegisterPropertyEditor(TPropertyKind::pkInteger, "", "", make("any"));
  RegisterPropertyEditor(TPropertyKind::pkInteger, "", "*Color", make("colour"));
  RegisterPropertyEditor(TPropertyKind::pkInteger, "TGadgetFont", "", make("font"));
  // Bound to the base class, yet it applies to the gadget, which inherits from TComponent.
  RegisterPropertyEditor(TPropertyKind::pkInteger, "TComponent", "Left", make("left"));
  TInspectorRows rows;
  rows.SetSelection({&One});
  EXPECT_EQ(rows.FindRow("Left")->Text, "left");
  EXPECT_EQ(rows.FindRow("Color")->Text, "colour");
  EXPECT_EQ(rows.FindRow("Font.Size")->Text, "font");
  // Two bindings fit: the one for the font's class and the one for names ending in Color. The name
  // pattern wins, even though the class binding was registered later.
  EXPECT_EQ(rows.FindRow("Font.Color")->Text, "colour");
}

TEST_F(InspectorRowsTest, EventCategoriesHideServerEventsOfBrowserOnlyProjects) {
  const auto &server = EventCategories(true);
  ASSERT_EQ(server.size(), 2u);
  EXPECT_EQ(server[0].Name, "Browser Events");
  EXPECT_EQ(server[1].Name, "Server Events");
  // An event may be shown under a name other than its property; the property name is the one to
  // look up and write.
  EXPECT_EQ(server[0].Entries[6].Property, "OnDblClick");
  EXPECT_EQ(server[0].Entries[6].ShownName, "OnDoubleClick");
  EXPECT_FALSE(server[1].Entries[0].NeverShow);
  const auto &browser = EventCategories(false);
  ASSERT_EQ(browser.size(), 2u);
  // For a browser-only project the server category is still there, but its entries are marked
  // instead of removed. Code that reads the tables has to honour the mark.
  for (const TCategoryEntry &entry : browser[1].Entries)
    EXPECT_TRUE(entry.NeverShow) << entry.Property;
  // The tables' lines less their category and closing lines.
  EXPECT_EQ(server[0].Entries.size() + server[1].Entries.size(), 76u - 3u);
  EXPECT_EQ(browser[0].Entries.size() + browser[1].Entries.size(), 72u - 3u);
  // The names are joined by commas without spaces, beginning with the browser events.
  EXPECT_EQ(CategoryPropertyNames(server).rfind("OnFocus,OnChange,", 0), 0u);

  // The gadget's click sits in the browser events.
  TInspectorRows rows;
  rows.EventsOnly = true;
  // Takes the address of the table, which therefore has to outlive the rows. Like EventsOnly, it
  // is set before the rows are built.
  rows.Categories = &server;
  rows.SetSelection({&One});
  // Categories become the top rows with the events below them. The server category has no event of
  // the gadget and is not shown.
  EXPECT_EQ(Names(rows.Root()), std::vector<std::string>{"Browser Events"});
  EXPECT_EQ(Names(*rows.Root().Children[0]), std::vector<std::string>{"OnClick"});
}

TEST_F(InspectorRowsTest, LengthsShowInTheUnitAndAUnitWordOverridesIt) {
  TInspectorServices services;
  services.MeasurementUnit = [] { return controls::TMeasurementUnit::ucsMilimeters; };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.SetSelection({&One});
  rows.SetValueText(*rows.FindRow("Left"), "20px");
  EXPECT_EQ(One.Left(), controls::PixelsToUnits(20));
  // A bare number is read in the unit of the service, here millimetres. One millimetre is 1000
  // units, so 12.5 is stored as 12500 and shown again as "12.5mm".
  rows.SetValueText(*rows.FindRow("Left"), "12.5");
  EXPECT_EQ(One.Left(), 12500);
  EXPECT_EQ(rows.FindRow("Left")->Text, "12.5mm");
  // A text that is no length keeps the value.
  try {
    rows.SetValueText(*rows.FindRow("Left"), "wide");
    // Reached only if nothing was thrown; it makes a missing refusal fail the test instead of
    // passing silently.
    ADD_FAILURE() << "no refusal";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), "Invalid Property Value \"wide\"");
  }
  EXPECT_EQ(One.Left(), 12500);
}

TEST_F(InspectorRowsTest, ColoursByNameHtmlOrNumber) {
  TInspectorRows rows;
  rows.SetSelection({&One});
  // Used for the first write only. The later steps find the row again, since a write may replace
  // it.
  TInspectorRow &color = *rows.FindRow("Color");
  EXPECT_TRUE(color.Attributes & paValueList);
  rows.SetValueText(color, "clRed");
  // Red sits in the lowest byte of the stored number, the reverse of the order in an HTML colour.
  // The green used next is in the middle byte and reads the same either way.
  EXPECT_EQ(One.Color(), 0x0000FF);
  EXPECT_EQ(rows.FindRow("Color")->Text, "clRed");
  rows.SetValueText(*rows.FindRow("Color"), "#00FF00");
  EXPECT_EQ(One.Color(), 0x00FF00);
  EXPECT_THROW(rows.SetValueText(*rows.FindRow("Color"), "reddish"), rtl::Exception);
  EXPECT_EQ(One.Color(), 0x00FF00);
  const auto values = rows.FindRow("Color")->Editor->Values(*rows.FindRow("Color"));
  // The three groups of names add up to 193.
  EXPECT_EQ(values.size(), 23u + 30u + 140u);
}

TEST_F(InspectorRowsTest, DateTimeFormatsShowLabelsAndTakeTheirWords) {
  EXPECT_EQ(DateTimeFormatText(2, 0, 46000.5).rfind("Short   (", 0), 0u);
  EXPECT_EQ(DateTimeFormatText(2, 0, 46000.5).back(), ')');
  // The formats run from 0 to 3; a number outside them gives this text, not an exception.
  EXPECT_EQ(DateTimeFormatText(7, 0, 46000.5), "ERROR");
  // Case does not matter, a sample in parentheses after the word is ignored, and the shortened
  // "shor" is still taken as Short. A text that fits no word gives -1, which leaves the caller to
  // decide.
  struct TCase {
    const char *Text;
    int Format;
  } cases[] = {{"Compact", 3}, {"long (x)", 0}, {"MEDIUM", 1}, {"short", 2}, {"shor", 2}, {"x", -1}, {"", -1}};
  for (const TCase &c : cases)
    EXPECT_EQ(DateTimeFormatOfText(c.Text), c.Format) << c.Text;
}

TEST_F(InspectorRowsTest, TextOutsideTheDocumentCharsetIsRefused) {
  // Answers for every component, so the gadget's document counts as WIN1252. The first text below
  // is two Greek letters in UTF-8, which that charset lacks; the accented letter in the second one
  // it has.
  foundation::hooks::GetComponentCharset = [](const TComponent *) { return std::string("WIN1252"); };
  TInspectorRows rows;
  rows.SetSelection({&One});
  // Set directly on the object, so this text does not go through the rows' check.
  One.SetCaption("Plain");
  try {
    rows.SetValueText(*rows.FindRow("Caption"), "\xCE\xB1\xCE\xB2");
    ADD_FAILURE() << "no refusal";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(std::string(error.what()), CharsetRefusal("WIN1252"));
  }
  EXPECT_EQ(One.Caption(), "Plain");
  rows.SetValueText(*rows.FindRow("Caption"), "Caf\xC3\xA9");
  EXPECT_EQ(One.Caption(), "Caf\xC3\xA9");
}

TEST_F(InspectorRowsTest, EventsGetTheirHandlersFromTheCodeModule) {
  std::vector<std::string> created;
  TInspectorServices services;
  // An empty handler asks for a new name, a filled one is kept. substr(2) drops the "On", so
  // Gadget1 and OnClick give "Gadget1Click".
  services.CreateEventHandler = [&](TComponent &component, const std::string &event, std::string &handler) {
    if (handler.empty())
      handler = component.Name() + event.substr(2);
    created.push_back(handler);
    return true;
  };
  services.HandlerNames = [](TComponent &, const std::string &) { return std::vector<std::string>{"Zed", "Alpha", "Zed"}; };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.EventsOnly = true;
  rows.SetSelection({&One});
  TInspectorRow &click = *rows.FindRow("OnClick");
  // The service returns Zed, Alpha, Zed; the editor sorts the names and drops the repeated one.
  EXPECT_EQ(click.Editor->Values(click), (std::vector<std::string>{"Alpha", "Zed"}));
  EXPECT_TRUE(rows.EditRow(click));
  EXPECT_EQ(One.OnClick(), "Gadget1Click");
  rows.SetValueText(*rows.FindRow("OnClick"), "Alpha");
  EXPECT_EQ(One.OnClick(), "Alpha");
  // Both ways of setting an event, the dialog and typing, have asked the service for the handler.
  EXPECT_EQ(created, (std::vector<std::string>{"Gadget1Click", "Alpha"}));

  // A component without a name gets no new handler.
  TGadget &unnamed = *new TGadget(&Root);
  // A new handler's name starts with the component's, so editing is refused before anything is
  // written to the event.
  rows.SetSelection({&unnamed});
  try {
    rows.EditRow(*rows.FindRow("OnClick"));
    ADD_FAILURE() << "no refusal";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), UnnamedComponentMessage);
  }
  EXPECT_EQ(unnamed.OnClick(), "");
}

TEST_F(InspectorRowsTest, AHandlerWrittenWhileTheRowsAreBuiltAgainReachesItsEvent) {
  // Writing a handler shows the code, which may make the panel build its
  // rows again: the edited row is gone by the time the value is written.
  TInspectorRows rows;
  rows.EventsOnly = true;
  TInspectorServices services;
  services.CreateEventHandler = [&rows, this](TComponent &component, const std::string &, std::string &handler) {
    // Forces a rebuild in the middle of a write, although the selection is the same. The row being
    // edited is destroyed here.
    rows.SetSelection({&One}, true);
    handler = component.Name() + "Click";
    return true;
  };
  SetInspectorServices(services);
  int written = 0;
  rows.OnWritten = [&written](TInspectorRow &) { ++written; };
  // The dialog and the typed text take different ways to the same write, so both have to survive
  // the rebuild.
  for (const bool byDialog : {true, false}) {
    SCOPED_TRACE(byDialog);
    One.SetOnClick("");
    rows.SetSelection({&One}, true);
    const unsigned built = rows.Generation();
    // Dangles as soon as the service has run. After the write only the object and newly found rows
    // may be used.
    TInspectorRow &click = *rows.FindRow("OnClick");
    if (byDialog)
      EXPECT_TRUE(rows.EditRow(click));
    else
      rows.SetValueText(click, "Gadget1Click");
    EXPECT_EQ(One.OnClick(), "Gadget1Click");
    // Proves that the rebuild really took place, without which the case would test nothing.
    EXPECT_NE(rows.Generation(), built);
    EXPECT_EQ(rows.FindRow("OnClick")->Text, "Gadget1Click");
  }
  // OnWritten is given the row that was written. After a rebuild that row is gone, so no call is
  // made for either write.
  EXPECT_EQ(written, 0);
  // Without a rebuild the write is announced with its row.
  services.CreateEventHandler = [](TComponent &, const std::string &, std::string &) { return true; };
  SetInspectorServices(services);
  rows.SetValueText(*rows.FindRow("OnClick"), "Other");
  EXPECT_EQ(written, 1);
}

// With a form's background chosen the events panel shows the form's own
// events (its document's) beside the root's: the handlers are listed,
// written and named for the design's root, and the form keeps them. The
// properties panel shows none of them.
TEST_F(InspectorRowsTest, AFormsOwnEventsWriteTheHandlersOfItsDesignsRoot) {
  // Needed before the rows can list the form's properties, as they read them from the class
  // registry.
  designers::RegisterWebFormClass();
  controls::TBRWinContainer root;
  root.SetName("ShopForm");
  designers::TWebForm form;
  form.SetRoot(&root);
  std::vector<std::string> created;
  TInspectorServices services;
  services.CreateEventHandler = [&](TComponent &component, const std::string &event, std::string &handler) {
    created.push_back(component.Name() + "." + event);
    if (handler.empty())
      handler = component.Name() + event.substr(2);
    return true;
  };
  // Offers a name for the root only. Seeing it in the form's event row proves that the service was
  // asked about the root and not about the form.
  services.HandlerNames = [&root](TComponent &component, const std::string &) {
    return &component == &root ? std::vector<std::string>{"ShopFormShow"} : std::vector<std::string>{};
  };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.EventsOnly = true;
  rows.SetDocument(&form);
  rows.SetSelection({&root});
  for (const char *event : {"OnReady", "OnClose", "OnBeforeExecute"})
    EXPECT_NE(rows.FindRow(event), nullptr) << event;
  TInspectorRow *ready = rows.FindRow("OnReady");
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->Editor->Values(*ready), std::vector<std::string>{"ShopFormShow"});
  EXPECT_TRUE(rows.EditRow(*ready));
  EXPECT_EQ(form.EventHandler("OnReady"), "ShopFormReady");
  EXPECT_EQ(rows.FindRow("OnReady")->Text, "ShopFormReady");
  rows.SetValueText(*rows.FindRow("OnBeforeExecute"), "ShopFormShow");
  EXPECT_EQ(form.EventHandler("OnBeforeExecute"), "ShopFormShow");
  // The first part of each entry is the component the service received: the root, though the
  // handlers are stored in the form.
  EXPECT_EQ(created, (std::vector<std::string>{"ShopForm.OnReady", "ShopForm.OnBeforeExecute"}));
  // An emptied event has no handler left.
  rows.SetValueText(*rows.FindRow("OnReady"), "");
  // Clearing an event removes its entry; the list does not keep it with an empty name.
  EXPECT_EQ(form.EventHandlers(), (designers::TDocumentEventHandlers{{"OnBeforeExecute", "ShopFormShow"}}));

  TInspectorRows properties;
  properties.SetDocument(&form);
  properties.SetSelection({&root});
  // A property of the form still appears, so the missing event below is not due to a missing
  // document.
  EXPECT_NE(properties.FindRow("ViewMode"), nullptr);
  EXPECT_EQ(properties.FindRow("OnReady"), nullptr);
}

TEST_F(InspectorRowsTest, AHandlerThatIsOneWebActionShowsTheActionAndItsParameters) {
  std::vector<std::string> written;
  TInspectorServices services;
  // True means that the handler consists of one action, described in call. For other handlers the
  // row falls back to the plain name.
  services.HandlerWebAction = [](TComponent &, const std::string &handler, TInspectorServices::TWebActionCall &call) {
    if (handler != "Go")
      return false;
    call.Name = "OpenForm";
    call.Params = {{"FormName", "'Orders'"}, {"Target", "'Top'"}};
    return true;
  };
  // The handler goes both ways: if it is empty the service has to choose a name, which is then
  // stored in the event. False means that no such action exists and nothing is written.
  services.WriteWebAction = [&](TComponent &component, const std::string &, const std::string &action,
                                std::string &handler) {
    if (action != "OpenForm")
      return false;
    if (handler.empty())
      handler = component.Name() + "Click";
    written.push_back(action + ":" + handler);
    return true;
  };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.EventsOnly = true;
  One.SetOnClick("Go");
  rows.SetSelection({&One});
  TInspectorRow &click = *rows.FindRow("OnClick");
  EXPECT_EQ(click.Text, "[OpenForm]");
  EXPECT_TRUE(click.Attributes & paSubProperties);
  ASSERT_EQ(click.Children.size(), 2u);
  EXPECT_EQ(click.Children[0]->Name, "FormName");
  EXPECT_EQ(click.Children[0]->Text, "'Orders'");
  // The parameters can be seen here but not typed over.
  EXPECT_TRUE(click.Children[1]->Attributes & paReadOnly);
  // Another handler shows its name; typing the shown action changes nothing.
  rows.SetValueText(click, "[OpenForm]");
  EXPECT_TRUE(written.empty());
  One.SetOnClick("Other");
  // The selection is the same object, so without true the rows would keep the action's children.
  rows.SetSelection({&One}, true);
  EXPECT_EQ(rows.FindRow("OnClick")->Text, "Other");
  EXPECT_TRUE(rows.FindRow("OnClick")->Children.empty());
  // An action typed into an event without a handler makes one with its call;
  // a name no action has writes nothing.
  One.SetOnClick("");
  rows.SetSelection({&One}, true);
  // The brackets mark the text as an action's name. Since the service refuses this one, the event
  // stays empty instead of taking the text as a handler name.
  rows.SetValueText(*rows.FindRow("OnClick"), "[Nothing]");
  EXPECT_EQ(One.OnClick(), "");
  rows.SetValueText(*rows.FindRow("OnClick"), "[OpenForm]");
  EXPECT_EQ(One.OnClick(), "Gadget1Click");
  EXPECT_EQ(written, std::vector<std::string>{"OpenForm:Gadget1Click"});
}

TEST_F(InspectorRowsTest, EventsOfAWidgetsOwnDesignAreNotEdited) {
  int created = 0;
  TInspectorServices services;
  services.CreateEventHandler = [&](TComponent &, const std::string &, std::string &handler) {
    handler = "Made";
    ++created;
    return true;
  };
  services.IsWidgetDesign = [](TComponent &) { return true; };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.EventsOnly = true;
  rows.SetSelection({&One});
  TInspectorRow &click = *rows.FindRow("OnClick");
  EXPECT_TRUE(click.Attributes & paReadOnly);
  EXPECT_FALSE(click.Attributes & paDialog);
  EXPECT_FALSE(rows.EditRow(click));
  // Goes straight to the editor, past the rows and the read-only mark they show. The editor has to
  // refuse by itself, and it does so without an exception.
  click.Editor->SetValueText(click, "Typed");
  EXPECT_EQ(created, 0);
  EXPECT_EQ(One.OnClick(), "");
}

TEST(DefaultSubDocumentName, RootThenObjectThenSuffix) {
  EXPECT_EQ(DefaultSubDocumentName("Form1", "SubForm1", false, "SubForm"), "Form1SubForm1SubForm");
  // Dots and brackets cannot stay in the name, so "Band.Items[2]" becomes "BandItems2" between
  // root and suffix.
  EXPECT_EQ(DefaultSubDocumentName("Form1", "Band.Items[2]", false, "SubReport"), "Form1BandItems2SubReport");
  // With the third argument true the object's name may be empty and is simply left out; with
  // false, as below, the same empty name is refused.
  EXPECT_EQ(DefaultSubDocumentName("Report1", "", true, "SubReport"), "Report1SubReport");
  try {
    DefaultSubDocumentName("Form1", "", false, "SubForm");
    ADD_FAILURE() << "no refusal";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), UnnamedComponentMessage);
  }
}

} // namespace
} // namespace bravel::shell::inspector
