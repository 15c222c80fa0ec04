// The placed widget control: the widget's design loaded into it (name and
// bounds kept, inner event handlers cleared, not stored with the document
// but loaded again after reading), the copy in the document's item data,
// and the resize rule of its effect.
#include "controls/Widget.h"

#include "controls/Button.h"
#include "controls/LengthUnits.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// A widget design: the designer root with a button that handles OnClick.
std::string WidgetDesignXml(int revision) {
  // Registered here rather than in the fixture's constructor, because the Design member is
  // initialised by this function before that constructor's body runs.
  RegisterWidgetClasses();
  RegisterButtonClasses();
  TWidgetDesigner designer(nullptr);
  designer.SetName("WidgetDesigner1");
  designer.SetRevision(revision);
  auto *button = new Button(&designer);
  button->SetName("Button1");
  button->SetParentControl(&designer);
  // Gives the design an inner handler, so that the loading test can see it cleared.
  button->SetEventHandler("OnClick", "Button1Click");
  return test::SaveAsXml(designer);
}

// The design with its button's class renamed to one nobody registered.
std::string UnknownClassDesign(std::string design) {
  const std::string known = "brn:class=\"Button\"";
  const size_t at = design.find(known);
  EXPECT_NE(at, std::string::npos);
  // The check above does not stop the function, and ASSERT_NE cannot be used in one that returns a
  // value, so the position is tested again before replacing.
  if (at != std::string::npos)
    design.replace(at, known.size(), "brn:class=\"NoSuchClass\"");
  return design;
}

// Stands in for the project around a widget: it supplies the design of WidgetX and records what is
// stored into the document.
struct TWidgetProject : test::TDesign {
  TWidgetProject() {
    // Must come before Place, which finds the class by this name and creates the control from it.
    DeclareWidgetClass("WidgetX");
    TWidgetServices services;
    services.OpenWidgetStream = [this](const std::string &className, std::string &xml) {
      // Design is read at each call, so a test can change or empty it between two loads. Returning
      // false means that there is no design.
      if (className != "WidgetX" || Design.empty())
        return false;
      xml = Design;
      return true;
    };
    services.StoreDesign = [this](const component::TComponent &, const std::string &element, const std::string &xml) {
      // Records the element name and the length of the text, which is enough to tell what was
      // stored and how often.
      Stored.push_back(element + ":" + std::to_string(xml.size()));
    };
    SetWidgetServices(services);
  }
  // The services hold lambdas that point to this object, so they are cleared before it goes away.
  ~TWidgetProject() { SetWidgetServices({}); }
  TWidgetControl &Place(const std::string &name) {
    auto *control = dynamic_cast<TWidgetControl *>(
        component::TClassRegistry::Instance().FindClass("WidgetX")->Create(Root.get()));
    control->SetName(name);
    control->SetParentControl(Root.get());
    // Pixel bounds. The rectangle checked by the tests, 10, 20, 210, 100, is this position with
    // the width of 200 and height of 80 added.
    control->TBRControl::SetBounds(10, 20, 200, 80);
    return *control;
  }
  std::string Design = WidgetDesignXml(3);
  std::vector<std::string> Stored;
};

TEST(WidgetControl, LoadsTheWidgetsDesignIntoItself) {
  TWidgetProject project;
  TWidgetControl &control = project.Place("WidgetX1");
  EXPECT_EQ(control.WidgetClassName(), "WidgetX");
  // The design's root is named WidgetDesigner1 and has its own bounds; the checks below make sure
  // that neither replaces those of the placed control, while the revision and the children are
  // taken over.
  ASSERT_TRUE(control.LoadDefaults());
  EXPECT_EQ(control.Name(), "WidgetX1");
  EXPECT_EQ(control.TBRControl::BoundsRect(), (TRect{10, 20, 210, 100}));
  test::ExpectStoredBoundsAsShown(*project.Root);
  EXPECT_EQ(control.Revision(), 3);
  ASSERT_EQ(control.Children().size(), 1u);
  auto *button = dynamic_cast<TWebButton *>(control.Children()[0]);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Name(), "Button1");
  EXPECT_EQ(button->EventHandler("OnClick"), ""); // bound to no document
  // Loading again replaces the inner controls.
  ASSERT_TRUE(control.LoadDefaults());
  EXPECT_EQ(control.Children().size(), 1u);
}

// The design as the widget's designer stores it: the document's root
// holding the widget designer 16 pixels in, the controls inside it.
TEST(WidgetControl, AWidgetDocumentStandsForItsDesignerRoot) {
  TWidgetProject project;
  const std::string designer = WidgetDesignXml(4);
  // Finds the designer's own element, past any XML declaration, because a declaration may not
  // stand inside another element.
  const size_t start = designer.find("<brn:object");
  ASSERT_NE(start, std::string::npos);
  project.Design = R"(<?xml version="1.0" encoding="utf-8"?><brn:object brn:class="TBRWinContainer" )"
                   R"(brn:name="WidgetX" Width="432" Height="282">)" +
                   designer.substr(start) + "</brn:object>";
  TWidgetControl &control = project.Place("WidgetX1");
  ASSERT_TRUE(control.LoadDefaults());
  EXPECT_EQ(control.Revision(), 4);
  // One child named Button1 means that the wrapping root was passed over; otherwise the designer
  // itself would appear as the child.
  ASSERT_EQ(control.Children().size(), 1u);
  EXPECT_EQ(control.Children()[0]->Name(), "Button1");
  EXPECT_EQ(control.TBRControl::BoundsRect(), (TRect{10, 20, 210, 100}));
  // The revision is found in the nested designer too, as the outer element has none.
  EXPECT_EQ(GetWidgetRevision(project.Design), 4);
  // The definition is the designer element without the document's root, with its inner controls
  // kept.
  const std::string definition = WidgetDefinitionXml(project.Design);
  EXPECT_EQ(definition.find("TBRWinContainer"), std::string::npos) << definition;
  EXPECT_NE(definition.find(R"(brn:class="TWidgetDesigner")"), std::string::npos) << definition;
  EXPECT_NE(definition.find("Button1"), std::string::npos) << definition;
}

TEST(WidgetControl, DocumentsStoreTheControlWithoutItsInnerControls) {
  TWidgetProject project;
  // The inner controls are loaded before saving, so their absence from the bytes is a decision of
  // the writer and not an empty control.
  project.Place("WidgetX1").LoadDefaults();
  const std::string bytes = test::Save(*project.Root);
  EXPECT_EQ(bytes.find("Button1"), std::string::npos);
  // The project's services are still set while this loads, which is where the inner controls come
  // from.
  const std::unique_ptr<TBRWinContainer> copy = test::Load(bytes);
  auto *read = dynamic_cast<TWidgetControl *>(copy->FindComponent("WidgetX1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Children().size(), 1u); // loaded again from the widget
  EXPECT_EQ(read->Children()[0]->Name(), "Button1");
  EXPECT_EQ(test::Save(*copy), bytes);
}

// A placed widget is a control written as a script: it says so in the
// document, and is moved as an outline even where a design stored before
// asks for a copy of it.
TEST(WidgetControl, ItIsStoredAsAScriptControlMovedAsAnOutline) {
  TWidgetProject project;
  TWidgetControl &control = project.Place("WidgetX1");
  EXPECT_TRUE(control.IsCustomControl());
  EXPECT_FALSE(control.ShadowCopyRequired());
  // Plays the part of an older design that asks for the copy; the value must be False after
  // reading.
  control.SetShadowCopyRequired(true);
  const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*project.Root));
  auto *read = dynamic_cast<TWidgetControl *>(copy->FindComponent("WidgetX1"));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->ShadowCopyRequired());
  // The saved form is binary, so it is turned into text to look for the properties by name.
  rtl::TStringStream binary(test::Save(*copy));
  rtl::TStringStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  EXPECT_NE(text.DataString().find("IsCustomControl = True"), std::string::npos) << text.DataString();
  EXPECT_NE(text.DataString().find("ShadowCopyRequired = False"), std::string::npos) << text.DataString();
}

TEST(WidgetControl, WithoutADesignNothingLoadsOrIsStored) {
  TWidgetProject project;
  // An empty design makes the service return false, so LoadDefaults fails without throwing and
  // placing the control stores nothing.
  project.Design.clear();
  TWidgetControl &control = project.Place("WidgetX1");
  EXPECT_FALSE(control.LoadDefaults());
  control.AfterPlacement();
  EXPECT_TRUE(project.Stored.empty());
  EXPECT_TRUE(control.Children().empty());

  project.Design = WidgetDesignXml(1);
  // Now that a design exists, this call stores it once, under the class name with Widget_ in
  // front.
  control.AfterDesignerCreation();
  ASSERT_EQ(project.Stored.size(), 1u);
  EXPECT_EQ(project.Stored[0], "Widget_WidgetX:" + std::to_string(project.Design.size()));

  // Not XML: the reader's error, the control as it was.
  project.Design = "no design";
  // A direct load lets the parse error through to the caller. Reading a whole document, tested
  // next, catches it instead.
  EXPECT_THROW(control.LoadDefaults(), foundation::EXMLParseError);
  EXPECT_TRUE(control.Children().empty());
  EXPECT_EQ(control.Name(), "WidgetX1");
}

TEST(WidgetControl, DamagedDesignOpensTheDocumentWithTheControlBroken) {
  struct TCase {
    const char *Name;
    std::string Design;
  };
  const std::string whole = WidgetDesignXml(2);
  // Three stages of damage: text that is no XML, XML broken off halfway, and well-formed XML
  // naming a class that cannot be created.
  const TCase cases[] = {
      {"not xml", "this is not xml"},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"unknown control class", UnknownClassDesign(whole)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TWidgetProject project;
    TWidgetControl &control = project.Place("WidgetX1");
    // A setting made on the placed control, to show that it survives when the design cannot be
    // loaded.
    control.SetCanGrow(TCanGrow::Scroll);
    // A second control beside the widget, to show that a broken widget does not end the reading of
    // the document.
    auto *label = new test::TTestPanel(project.Root.get());
    label->SetName("Panel1");
    label->SetParentControl(project.Root.get());
    label->SetBounds(5, 150, 60, 30);
    // Saved while the design is still whole, so the document itself is sound and the damage lies
    // in the widget alone.
    const std::string bytes = test::Save(*project.Root);

    project.Design = c.Design;
    std::unique_ptr<TBRWinContainer> copy;
    ASSERT_NO_THROW(copy = test::Load(bytes));
    auto *read = dynamic_cast<TWidgetControl *>(copy->FindComponent("WidgetX1"));
    ASSERT_NE(read, nullptr);
    // The failure is kept on the control as a message, with no inner controls left from a partial
    // load.
    EXPECT_FALSE(read->BrokenMessage().empty());
    EXPECT_TRUE(read->Children().empty());
    EXPECT_EQ(read->TBRControl::BoundsRect(), (TRect{10, 20, 210, 100}));
    EXPECT_EQ(read->CanGrow(), TCanGrow::Scroll);
    ASSERT_NE(copy->FindComponent("Panel1"), nullptr);
    // Saving the document with the broken control must write the same bytes, so opening it at a
    // bad moment costs nothing.
    EXPECT_EQ(test::Save(*copy), bytes) << "nothing of the document is lost";

    project.Design = whole;
    // The same bytes with the design restored load normally: the broken state is not part of what
    // is stored.
    const std::unique_ptr<TBRWinContainer> mended = test::Load(bytes);
    auto *again = dynamic_cast<TWidgetControl *>(mended->FindComponent("WidgetX1"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->BrokenMessage().empty());
    EXPECT_EQ(again->Children().size(), 1u);
  }
}

TEST(WidgetControl, CopiesInADocumentsXmlReadBackAsWritten) {
  TWidgetProject project;
  TWidgetControl &control = project.Place("WidgetX1");
  // Differs from the design's revision 3, so the 4 read back below comes from the XML and is not
  // overwritten when the inner controls are loaded.
  control.SetRevision(4);
  control.SetCanGrow(TCanGrow::Scroll);
  foundation::TXMLDocument document("brn:object");
  WriteWidgetControlToXml(control, document);
  EXPECT_EQ(document.GetAttribute("brn:class"), "WidgetX");
  // The class is passed in by the caller, and the XML supplies the control's own settings.
  TWidgetControl *copy = CreateWidgetControlFromXml(*control.ClassInfo(), project.Root.get(), document);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Revision(), 4);
  EXPECT_EQ(copy->CanGrow(), TCanGrow::Scroll);
  EXPECT_EQ(copy->WidgetClassName(), "WidgetX");
  EXPECT_EQ(copy->Children().size(), 1u) << "its inner controls come from the widget";
  delete copy;
}

TEST(WidgetControl, EffectIsResizableUnlessFixedEveryWay) {
  using H = THorizontalPlacement;
  using V = TVerticalPlacement;
  struct TCase {
    TCanGrow Grow;
    bool Shrink;
    H Horizontal;
    V Vertical;
    bool Resizable;
  };
  // Any single way of changing size is enough: growing, shrinking, or being justified in either
  // direction. Centring moves the control without stretching it, so the last row stays fixed.
  const TCase cases[] = {{TCanGrow::No, false, H::hpNone, V::vpNone, false},
                         {TCanGrow::Yes, false, H::hpNone, V::vpNone, true},
                         {TCanGrow::No, true, H::hpNone, V::vpNone, true},
                         {TCanGrow::No, false, H::hpJustify, V::vpNone, true},
                         {TCanGrow::No, false, H::hpNone, V::vpJustify, true},
                         {TCanGrow::No, false, H::hpCentre, V::vpCentre, false}};
  for (const TCase &c : cases)
    EXPECT_EQ(WidgetIsResizable(c.Grow, c.Shrink, c.Horizontal, c.Vertical), c.Resizable);
}

} // namespace
} // namespace bravel::controls
