// The form description: loading design XML, the nodes' answers and the
// control-creation code, with stored texts that try to leave their literal.
#include "designers/FormDescription.h"

#include "controls/CustomControls.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "controls/Widget.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace bravel::designers {
namespace {

// Loads small design documents from XML text into a tree of nodes and compares what the tree gives
// back. A document goes in through Load or Button, which build the tree against a snapshot of the
// known classes. A test then either asks single nodes for their texts or lets the root write
// generated statements into a TFormCode, where the statements collect in Lines and refusals in
// Messages. Nodes belong to their root, so a test keeps the root as long as it uses a node. The
// suite's setup has to run before the first snapshot is taken.
class FormDescriptionTest : public ::testing::Test {
protected:
  // Runs once, ahead of the first test. Badge is declared here because several designs use it as
  // the root's name and get different answers there than under Orders, such as fields in place of
  // locals.
  static void SetUpTestSuite() {
    controls::Initialize({});
    controls::DeclareWidgetClass("Badge");
  }

  // Takes a fresh class snapshot for each tree and hands the root to the caller. What
  // LoadFromString raises on malformed XML passes through, which BadInputRaises relies on. The
  // field infos are set at construction, before any node exists.
  std::unique_ptr<TFormObject> Load(std::string_view xml, std::vector<std::string> fieldInfos = {}) {
    auto root = std::make_unique<TFormObject>(TFormClasses::Take({"Badge"}), std::move(fieldInfos));
    root->LoadFromString(xml);
    return root;
  }

  // A form holding one button with the given attributes and child elements.
  std::unique_ptr<TFormObject> Button(std::string_view attributes, std::string_view elements = {}) {
    // Both arguments are spliced in as they are, without escaping, so the caller writes
    // well-formed XML with its own quotes and a blank between attributes. The stored texts carry
    // single quotes inside the XML's double ones.
    return Load("<brn:object brn:name=\"Orders\" brn:class=\"TBRWinContainer\">"
                "<brn:object brn:name=\"Button1\" brn:class=\"Button\" " +
                std::string(attributes) + ">" + std::string(elements) + "</brn:object></brn:object>");
  }

  // The reference points into the tree and dies with the root. With a temporary root it is good
  // only until the end of the full expression. A root whose child was dropped while loading makes
  // at(0) throw.
  static const TFormNode &First(const TFormObject &root) { return *root.Children().at(0); }

  // Gives the statements alone and drops the messages; tests that check refusals call
  // WriteCreation with a TFormCode of their own.
  static std::vector<std::string> Creation(const TFormObject &root) {
    TFormCode code;
    root.WriteCreation(code, "    ");
    return code.Lines;
  }
};

// Each row loads one button and asks it one question, covering stored values, defaults for absent
// attributes and fallbacks for values that can't be read.
TEST_F(FormDescriptionTest, AnswersStoredValuesWithTheirDefaults) {
  struct TCase {
    const char *Attributes;
    const char *Elements;
    // A plain function pointer, so the lambdas in the table can't capture; all they know of the
    // case is the node passed in.
    std::string (*Answer)(const TFormNode &);
    const char *Expected;
  };
  // Geometry is stored in µm and answered in pixels at 96 dpi: 26458 gives 100. The value 133,
  // just over half a pixel, gives 0 as a left but 1 as a width, so the two must not share one
  // rounding. Font.Height -16 becomes 16 * 72 / 96 = 12 points. Of the border only the listed
  // sides count: 529 is 2 pixels, so the width is 100 - 2 = 98, and the absent height gives 0 - 2
  // = -2, with no clamp at zero. Enabled compares with exact case, TabStop does not.
  const TCase cases[] = {
      {"Left=\"133\"", "", [](const TFormNode &n) { return n.GetLeftText(); }, "0"},
      {"Width=\"133\"", "", [](const TFormNode &n) { return n.GetWidthText(); }, "1"},
      {"", "", [](const TFormNode &n) { return n.GetLeftText(); }, "0"},
      {"Top=\"26458\"", "", [](const TFormNode &n) { return n.GetTopText(); }, "100"},
      {"", "", [](const TFormNode &n) { return n.GetCaptionText(); }, "''"},
      {"", "<Caption brn:type=\"String\">'One'#13#10'Two'</Caption>",
       [](const TFormNode &n) { return n.GetCaptionText(); }, "'One\\r\\nTwo'"},
      {"Caption=\"'It's'\"", "", [](const TFormNode &n) { return n.GetCaptionText(); }, "'It''s'"},
      {"Enabled=\"false\"", "", [](const TFormNode &n) { return std::string(n.IsDisabled() ? "yes" : "no"); }, "no"},
      {"Enabled=\"False\"", "", [](const TFormNode &n) { return std::string(n.IsDisabled() ? "yes" : "no"); }, "yes"},
      {"TabStop=\"FALSE\" TabOrder=\"3\"", "", [](const TFormNode &n) { return std::to_string(n.GetTabOrder()); },
       "-1"},
      {"TabOrder=\"x\"", "", [](const TFormNode &n) { return std::to_string(n.GetTabOrder()); }, "-1"},
      {"TabOrder=\"4\"", "", [](const TFormNode &n) { return std::to_string(n.GetTabOrder()); }, "4"},
      {"Color=\"clNone\"", "", [](const TFormNode &n) { return n.GetColorText("Color"); }, "16777215"},
      {"Color=\"clRed\"", "", [](const TFormNode &n) { return n.GetColorText("Color"); }, "255"},
      {"", "", [](const TFormNode &n) { return n.GetFontColorText("Font.Color"); }, "0"},
      {"Cursor=\"crSize\"", "", [](const TFormNode &n) { return n.GetCursorText(); }, "all-scroll"},
      {"Cursor=\"crNothing\"", "", [](const TFormNode &n) { return n.GetCursorText(); }, "default"},
      {"Price=\"12345c\"", "", [](const TFormNode &n) { return n.GetAttributeValue("Price"); }, "1.2345"},
      {"", "<Font.Style brn:type=\"set\"><fsBold/><fsItalic/></Font.Style>",
       [](const TFormNode &n) { return n.GetSetText("Font.Style"); }, "[fsBold,fsItalic]"},
      {"Hint=\"'attribute'\"", "<Hint>'element'</Hint>", [](const TFormNode &n) { return n.GetAttributeValue("Hint"); },
       "'element'"},
      {"", "", [](const TFormNode &n) { return n.GetFontSizeText("Font.Height"); }, "8"},
      {"Font.Height=\"-16\"", "", [](const TFormNode &n) { return n.GetFontSizeText("Font.Height"); }, "12"},
      {"BorderStyle=\"bsSingle\" BorderWidth=\"529\" BorderSides=\"[Left,Top]\" Width=\"26458\"", "",
       [](const TFormNode &n) { return n.GetInnerWidthText(true) + "/" + n.GetInnerHeightText(true); }, "98/-2"},
      {"Visible=\"False\"", "", [](const TFormNode &n) { return n.GetVisibilityText(); }, "Hidden"},
      // Texts that would leave their place in the generated line.
      {"BorderStyle=\"bsNone);Halt;(\"", "", [](const TFormNode &n) { return n.GetBorderStyleText(); }, "bsNone"},
      {"Font.Style=\"[fsBold]);Halt;([\"", "", [](const TFormNode &n) { return n.GetSetText("Font.Style"); }, "[]"},
      {"Color=\"1);Halt;(\"", "", [](const TFormNode &n) { return n.GetColorText("Color"); }, "16777215"},
      {"Opacity=\"50);Halt;(\"", "", [](const TFormNode &n) { return n.GetOpacityText(); }, "100"},
      {"", "<Font.Name brn:type=\"String\">'Ari'#10'al'</Font.Name>",
       [](const TFormNode &n) { return n.GetFontNameText("Font.Name"); }, "Ari'#10'al"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Attributes) + c.Elements);
    // Held in a variable because First returns a reference into this tree.
    const std::unique_ptr<TFormObject> root = Button(c.Attributes, c.Elements);
    EXPECT_EQ(c.Answer(First(*root)), c.Expected);
  }
}

// Checks that a parent is created before its children, that children name it as their owner, and
// that siblings keep the order of the XML.
TEST_F(FormDescriptionTest, WritesCreationLinesInDocumentOrder) {
  // The design mixes controls to write with ones to leave out. TWebButton is written as Button,
  // and the stray quote in 'O'K' comes out doubled. Panel1's 2646, 2646, 52917 and 26458 become
  // 10, 10, 200 and 100 pixels. Label1 stores no geometry and so gets no SetAttrs call.
  const std::unique_ptr<TFormObject> root = Load(R"(<?xml version="1.0" encoding="utf-8"?>
<brn:object brn:name="Orders" brn:class="TBRWinContainer" Width="211667">
  <brn:object brn:name="Panel1" brn:class="Container" Left="2646" Top="2646" Width="52917" Height="26458">
    <brn:object brn:name="Button1" brn:class="TWebButton" Left="1" Top="1" Width="26458" Height="7938"
        BorderStyle="bsSingle" Tag="'7'">
      <Caption>'O'K'</Caption>
    </brn:object>
  </brn:object>
  <brn:object brn:name="Label1" brn:class="TextLabel"/>
  <brn:object brn:name="__NavigationPanel" brn:class="Container" Width="100">
    <brn:object brn:name="Hidden1" brn:class="Button" Width="100"/>
  </brn:object>
  <brn:object brn:name="Strange1" brn:class="NoSuchControl" Width="100">
    <brn:object brn:name="Below1" brn:class="Button" Width="100"/>
  </brn:object>
</brn:object>)");
  // Of the four children two remain: the navigation panel and the control of an unknown class are
  // dropped while loading, together with what lies under them.
  ASSERT_EQ(root->Children().size(), 2u);
  const std::vector<std::string> lines = Creation(*root);
  const std::vector<std::string> expected = {
      "    Panel1:=Container.Create('Panel1',Self);",
      "    Panel1.SetAttrs('',10,10,200,100,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'',"
      "'default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');",
      "    Button1:=Button.Create('Button1',Panel1);",
      "    Button1.SetAttrs('O''K',0,0,100,30,FALSE,bsSingle,[Left,Top,Right,Bottom],0,1,taLeftJustify,'',"
      "'default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');",
      "    Button1.Attrs.Tag := '7';",
      "    Label1:=TextLabel.Create('Label1',Self);",
  };
  ASSERT_GE(lines.size(), expected.size());
  // The classes' own setup lines follow their creation lines.
  std::vector<std::string> base;
  // Setup lines depend on the control classes, so they are filtered out here and the comparison
  // covers only creation, SetAttrs and Tag lines.
  for (const std::string &line : lines)
    if (line.find(".Setup") == std::string::npos)
      base.push_back(line);
  EXPECT_EQ(base, expected);
}

// A ControlID turns a control into a local variable of the generated code; without one it is a
// field of the form. Inside a widget's design the same ControlID leaves the control a field.
TEST_F(FormDescriptionTest, LocalVariablesAndDeclarations) {
  const std::unique_ptr<TFormObject> form = Load(R"(<brn:object brn:name="Orders" brn:class="TBRWinContainer">
  <brn:object brn:name="Edit1" brn:class="TextEdit" ControlID="'Edit1'"/>
  <brn:object brn:name="Edit2" brn:class="TextEdit"/>
</brn:object>)");
  EXPECT_TRUE(form->Children()[0]->IsLocalVariable());
  EXPECT_FALSE(form->Children()[0]->IsFormField());
  EXPECT_TRUE(form->Children()[1]->IsFormField());
  EXPECT_TRUE(HasLocalVariables(*form));
  TFormCode code;
  form->WriteDeclaration(code, "    ");
  // The declaration lists the locals only: Edit2, a form field, does not appear in it.
  EXPECT_EQ(code.Lines, std::vector<std::string>{"    Edit1: TextEdit;"});

  const std::unique_ptr<TFormObject> widget = Load(R"(<brn:object brn:name="Badge" brn:class="TBRWinContainer">
  <brn:object brn:name="Design" brn:class="TWidgetDesigner">
    <brn:object brn:name="Edit1" brn:class="TextEdit" ControlID="'Edit1'"/>
  </brn:object>
</brn:object>)");
  // The first step down is the TWidgetDesigner, the second the edit inside it.
  const TFormNode &inner = *widget->Children().at(0)->Children().at(0);
  EXPECT_FALSE(inner.IsLocalVariable());
  EXPECT_TRUE(inner.IsFormField());

  // Inside a widget, a composite's parts are still its locals.
  const std::unique_ptr<TFormObject> combo = Load(R"(<brn:object brn:name="Badge" brn:class="TBRWinContainer">
  <brn:object brn:name="Design" brn:class="TWidgetDesigner">
    <brn:object brn:name="Combo1" brn:class="ComboBox" Width="26458">
      <brn:object brn:name="Combo1Button" brn:class="ComboInplaceButton" ControlID="'Button'" Width="2646"/>
    </brn:object>
  </brn:object>
</brn:object>)");
  const TFormNode &box = *combo->Children().at(0)->Children().at(0);
  ASSERT_EQ(box.Kind(), TFormNodeKind::nkComposite);
  const TFormNode &part = *box.Children().at(0);
  EXPECT_TRUE(part.IsLocalVariable());
  TFormCode creation;
  box.WriteCreation(creation, "");
  // Guards the index below: with fewer than two lines, size() - 2 would wrap around to a huge
  // unsigned number.
  ASSERT_GE(creation.Lines.size(), 3u);
  // Counted from the end, since the combo box's own lines before it may vary in number. The part's
  // creation and its SetAttrs call must be the last two lines, which also shows that no setup line
  // follows them.
  EXPECT_EQ(creation.Lines[creation.Lines.size() - 2], "Combo1Button:=ComboInplaceButton.Create('Combo1Button',Combo1);");
  // The part writes no setup of its own.
  EXPECT_EQ(creation.Lines.back().find("Combo1Button.SetAttrs("), 0u);
}

// The build's form: the framework's controls take their geometry from the
// served description and a composite makes its parts, so neither SetAttrs
// calls nor statements for the parts; a container's children still name it.
TEST_F(FormDescriptionTest, FrameworkCreationLeavesAttrsAndPartsToTheFramework) {
  const std::unique_ptr<TFormObject> form = Load(R"(<brn:object brn:name="Orders" brn:class="TBRWinContainer">
  <brn:object brn:name="Frame" brn:class="Panel" Width="26458">
    <brn:object brn:name="Ok" brn:class="Button" Width="2646"/>
  </brn:object>
  <brn:object brn:name="Combo1" brn:class="ComboBox" Width="26458">
    <brn:object brn:name="Combo1Button" brn:class="ComboInplaceButton" ControlID="'Button'" Width="2646"/>
  </brn:object>
  <brn:object brn:name="Set1" brn:class="ContainerSet">
    <brn:object brn:name="Ribbon1" brn:class="ContainerSetRibbon">
      <brn:object brn:name="Page1" brn:class="ContainerSetPage">
        <brn:object brn:name="Inside" brn:class="Button"/>
      </brn:object>
    </brn:object>
  </brn:object>
  <brn:object brn:name="Old" brn:class="TBRContainer">
    <brn:object brn:name="Mark" brn:class="TextLabel"/>
  </brn:object>
</brn:object>)");
  // The ribbon is a plain node, the kind whose contents are left out of the full form but written
  // for the framework, as the counts further down show.
  ASSERT_EQ(form->Children().at(2)->Children().at(0)->Kind(), TFormNodeKind::nkPlain);
  // The full form is written before the switch, because SetForFramework changes the tree itself
  // and both results come from the same one.
  const std::vector<std::string> full = Creation(*form);
  form->SetForFramework(true);
  const std::vector<std::string> framework = Creation(*form);
  // Counts lines that contain the text, not occurrences, so a short text such as Combo1Button also
  // catches setup lines and calls that only mention the name.
  const auto count = [](const std::vector<std::string> &lines, std::string_view text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string &line) { return line.find(text) != std::string::npos; });
  };
  // The four are Frame, Ok, Combo1 and Combo1Button, the controls that store a width.
  EXPECT_EQ(count(full, ".SetAttrs("), 4);
  EXPECT_EQ(count(full, "Combo1Button:="), 1);
  EXPECT_EQ(count(framework, ".SetAttrs("), 0);
  EXPECT_EQ(count(framework, "Combo1Button"), 0);
  ASSERT_GE(framework.size(), 4u);
  // The design's class Panel is written under the name Container.
  EXPECT_EQ(framework[0], "    Frame:=Container.Create('Frame',Self);");
  EXPECT_EQ(count(framework, "    Ok:=Button.Create('Ok',Frame);"), 1);
  EXPECT_EQ(count(framework, "    Combo1:=ComboBox.Create('Combo1',Self);"), 1);
  // Each control's own setup stays.
  EXPECT_EQ(count(framework, "Ok.SetupButtonAttrs("), 1);
  // A control registered without setup lines is made, and what it holds.
  EXPECT_EQ(count(full, "Page1:="), 0);
  // The chain must be unbroken: Set1 owns Ribbon1, Ribbon1 owns Page1 and Page1 owns Inside. If
  // one link were left out, the next line would name a variable that was not created.
  EXPECT_EQ(count(framework, "    Ribbon1:=ContainerSetRibbon.Create('Ribbon1',Set1);"), 1);
  EXPECT_EQ(count(framework, "    Page1:=ContainerSetPage.Create('Page1',Ribbon1);"), 1);
  EXPECT_EQ(count(framework, "    Inside:=Button.Create('Inside',Page1);"), 1);
  // So is an older widget design's frame, and the parts it holds.
  EXPECT_EQ(count(full, "Mark:="), 0);
  EXPECT_EQ(count(framework, "    Old:=TBRContainer.Create('Old',Self);"), 1);
  EXPECT_EQ(count(framework, "    Mark:=TextLabel.Create('Mark',Old);"), 1);
}

// AssignedEvents narrows the browser events to those it lists, and OnBeforePrint falls away
// because it is not a browser event. Without the attribute the control answers with the whole set
// of 43.
TEST_F(FormDescriptionTest, BrowserEventsAndBindings) {
  const std::unique_ptr<TFormObject> picked = Button("AssignedEvents=\"'OnClick,OnBeforePrint'\"");
  EXPECT_EQ(First(*picked).GetBrowserEvents(), std::vector<std::string>{"OnClick"});
  EXPECT_EQ(First(*Button("")).GetBrowserEvents().size(), 43u);

  // A template whose %s is replaced by the root's name, not a printf format. OnBeforePrint is
  // stored but gets no binding line, and OnDblClick holds a text that can't be a method name.
  const char *design = R"(<brn:object brn:name="%s" brn:class="TBRWinContainer" OnReady="FormReady">
  <brn:object brn:name="Button1" brn:class="Button" OnClick="Button1Click" OnResize="Button1Resize"
      OnBeforePrint="Button1Print" OnDblClick="'X);Halt;(X'"/>
</brn:object>)";
  struct TCase {
    const char *Root;
    std::vector<std::string> Lines;
  };
  // Under the root Badge, AddDOMEventHandler gets Self as an extra argument. The root's own event
  // and OnResize, which are plain assignments, read the same in both cases.
  const TCase cases[] = {
      {"Orders",
       {"    OnReady:=FormReady;", "    Button1.Attrs.AddDOMEventHandler('click',Button1Click);",
        "    Button1.OnResize:=Button1Resize;"}},
      {"Badge",
       {"    OnReady:=FormReady;", "    Button1.Attrs.AddDOMEventHandler('click',Button1Click,Self);",
        "    Button1.OnResize:=Button1Resize;"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Root);
    std::string xml = design;
    // Replaces the two characters of the placeholder; without one in the text, replace would throw
    // for a position past the end.
    xml.replace(xml.find("%s"), 2, c.Root);
    const std::unique_ptr<TFormObject> root = Load(xml);
    TFormCode code;
    root->WriteEventBindings(code, "    ");
    EXPECT_EQ(code.Lines, c.Lines);
    ASSERT_EQ(code.Messages.size(), 1u);
    // The message shows the handler without its stored quotes, and the other bindings are still
    // written.
    EXPECT_EQ(code.Messages[0], "The handler \"X);Halt;(X\" of Button1.OnDblClick is not a method name; it is not bound");
  }
}

// A name has to be an identifier because it stands bare in the code, so a bad one means the
// control is refused. A text stands in a literal, so it is kept with its quotes doubled.
TEST_F(FormDescriptionTest, HostileNamesAndTextsStayInTheirLiterals) {
  const std::unique_ptr<TFormObject> root = Load(R"(<brn:object brn:name="Orders" brn:class="TBRWinContainer">
  <brn:object brn:name="B');Halt;('" brn:class="Button" Width="100">
    <brn:object brn:name="Inner1" brn:class="Button" Width="100"/>
  </brn:object>
  <brn:object brn:name="Label1" brn:class="TextLabel" Width="100" ControlID="'a');Halt;('" DataField="'F'">
    <Caption brn:type="String">'x'#0'y'''</Caption>
  </brn:object>
</brn:object>)",
                                                 {"Label1|F|btDetail|Str');Halt;('"});
  TFormCode code;
  root->WriteCreation(code, "");
  // One message only: Inner1, under the refused control, is neither reported nor written.
  ASSERT_EQ(code.Messages.size(), 1u);
  EXPECT_EQ(code.Messages[0], "The control name \"B');Halt;('\" is not an identifier; the control is not created");
  ASSERT_GE(code.Lines.size(), 2u);
  EXPECT_EQ(code.Lines[0], "Label1:=TextLabel.Create('Label1',Self);");
  // Every stored quote is doubled. The field type, which comes from the last part of the field
  // info, ends in a quote and therefore closes with three: two for the quote itself and one for
  // the literal. The width of 100 µm rounds to 0 pixels, yet the call is still written.
  EXPECT_EQ(code.Lines[1], "Label1.SetAttrs('x'#0'y''',0,0,0,0,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,"
                           "taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'F',"
                           "'Str'');Halt;(''',hpNone,vpNone,100,'a'');Halt;(');");
}

// Parameters mix text with expressions between ![ and ]!. A name such as Edit1.Text is joined in
// as code; anything else is trimmed and merged into the text around it, so the second expression
// ends up inside the literal that begins with "; b=".
TEST_F(FormDescriptionTest, SubformParametersInEveryLanguage) {
  const std::unique_ptr<TFormObject> root = Load(R"(<brn:object brn:name="Orders" brn:class="TBRWinContainer">
  <brn:object brn:name="Sub1" brn:class="SubForm" Parameters="'a=![Edit1.Text]!; b='![ 1);Halt;( ]!'"/>
  <brn:object brn:name="Panel1" brn:class="Container">
    <brn:object brn:name="Sub2" brn:class="SubForm"/>
  </brn:object>
</brn:object>)");
  // The expected lines stand inside the loop unchanged: the function must come out the same for
  // each language number from 0 to 3. Sub2 has no parameters and gets no branch.
  for (int language = 0; language < 4; ++language) {
    SCOPED_TRACE(language);
    TFormCode code;
    WriteSubformParameterFunction(*root, code, "  ", language);
    const std::vector<std::string> expected = {
        "  If aSubform = Nil Then",
        "  Begin",
        "      Result := '';",
        "      Exit;",
        "  End;",
        "  ",
        "  If aSubform.Name.Equals('Sub1') Then",
        "  Result := 'a=' + Edit1.Text + '; b=''1);Halt;('",
        "  Else",
        "      Result := '';",
    };
    EXPECT_EQ(code.Lines, expected);
    ASSERT_EQ(code.Messages.size(), 1u);
    EXPECT_EQ(code.Messages[0],
              "The parameter expression \"1);Halt;(\" of sub-form Sub1 is not a name; it is written as text");
  }
}

// A navigation bar counts only on a band and only with visible:true. Detail fails on the value,
// Button1 on not being a band. Bands are no form fields either.
TEST_F(FormDescriptionTest, BandsAnswerFromTheirNavigationBar) {
  const std::unique_ptr<TFormObject> root = Load(R"(<brn:object brn:name="Invoice" brn:class="TBRWinContainer">
  <brn:object brn:name="DocumentHeader" brn:class="Band" NavigationBar="'visible:true;'"/>
  <brn:object brn:name="Detail" brn:class="Band" NavigationBar="'visible:false;'"/>
  <brn:object brn:name="Button1" brn:class="Button" NavigationBar="'visible:true;'"/>
</brn:object>)");
  ASSERT_EQ(root->Children().size(), 3u);
  EXPECT_TRUE(root->Children()[0]->IsBand());
  EXPECT_TRUE(root->Children()[0]->HasNavigationBar());
  EXPECT_FALSE(root->Children()[1]->HasNavigationBar());
  EXPECT_FALSE(root->Children()[2]->HasNavigationBar());
  EXPECT_FALSE(root->Children()[0]->IsFormField());
}

TEST_F(FormDescriptionTest, BadInputRaises) {
  // Unclosed elements already raise while loading.
  EXPECT_ANY_THROW(Load("<brn:object brn:name=\"Orders\"><brn:object brn:name=\"B\" brn:class=\"Button\">"));
  // A value that is no number loads without complaint; it is converted, and raises, only when the
  // creation code is written.
  const std::unique_ptr<TFormObject> root = Button("Width=\"100\" Left=\"abc\"");
  try {
    Creation(*root);
    // FAIL returns from the test and throws nothing, so the handler below sees only what Creation
    // raised. An exception of another type would leave the test and fail it.
    FAIL() << "no conversion error";
  } catch (const rtl::EConvertError &error) {
    EXPECT_STREQ(error.what(), "\"abc\" is not a valid Left of Button1");
  }
}

// The root answers for the window, not for a control. Its width is the content plus 8 pixels:
// 211667 is 800, giving 808. Its height is 400 + 30 = 430, or 460 when the argument is true. With
// nothing stored, 400 by 200 is assumed, hence 408 and 230.
TEST_F(FormDescriptionTest, WindowGeometryOfTheRoot) {
  const std::unique_ptr<TFormObject> sized =
      Load("<brn:object brn:name=\"F\" brn:class=\"TBRWinContainer\" ContentWidth=\"211667\" Height=\"105833\" "
           "Left=\"2646\" BrowserHistory=\"false\"/>");
  EXPECT_EQ(sized->GetWindowWidthText(), "808");
  EXPECT_EQ(sized->GetWindowHeightText(false), "430");
  EXPECT_EQ(sized->GetWindowHeightText(true), "460");
  EXPECT_EQ(sized->GetFormLeftText(), "10");
  EXPECT_EQ(sized->GetFormTopText(), "");
  // The control-style question gives -1 on the root although a left is stored; the form's position
  // comes from GetFormLeftText.
  EXPECT_EQ(sized->GetLeftText(), "-1");
  EXPECT_EQ(sized->GetBrowserHistoryText(), "false");
  const std::unique_ptr<TFormObject> bare = Load("<brn:object brn:name=\"F\" brn:class=\"TBRWinContainer\"/>");
  EXPECT_EQ(bare->GetWindowWidthText(), "408");
  EXPECT_EQ(bare->GetWindowHeightText(false), "230");
  EXPECT_EQ(bare->GetWidthText(), "");
  EXPECT_EQ(bare->GetBrowserHistoryText(), "True");
}

// Many trees may read one class snapshot at the same time. Only the snapshot is shared: each call
// builds its own tree and its own TFormCode.
TEST_F(FormDescriptionTest, ThreadsShareOneSnapshot) {
  const std::shared_ptr<const TFormClasses> classes = TFormClasses::Take({"Badge"});
  const std::string xml = R"(<brn:object brn:name="Orders" brn:class="TBRWinContainer" OnReady="Ready">
  <brn:object brn:name="Panel1" brn:class="TWebPanel" Width="52917" Color="clWebSnow" Cursor="crHelp">
    <brn:object brn:name="Edit1" brn:class="TWebEdit" Width="26458" ControlID="'E'" OnClick="EditClick"/>
    <brn:object brn:name="Sub1" brn:class="SubForm" Parameters="'x=![Panel1.Caption]!'"/>
  </brn:object>
</brn:object>)";
  const auto write = [&] {
    TFormObject root(classes);
    root.LoadFromString(xml);
    TFormCode code;
    root.WriteDeclaration(code, "");
    root.WriteCreation(code, "");
    root.WriteEventBindings(code, "");
    WriteSubformParameterFunction(root, code, "", 0);
    return code.Lines;
  };
  // Written once on this thread before the others start, as the measure for them.
  const std::vector<std::string> expected = write();
  ASSERT_GT(expected.size(), 10u);
  // Sized before the threads start and not resized afterwards, so each thread's reference to its
  // own element stays good and no two write to the same one.
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto &result : results)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        result = write();
    });
  // The results may be read only after every join; an unjoined std::thread would also end the
  // programme in its destructor.
  for (std::thread &thread : threads)
    thread.join();
  for (const auto &result : results)
    EXPECT_EQ(result, expected);
}

// A script control is made of the class script controls share, unless the
// programme declares its own class (its package ships a unit for it): then
// of that class, whatever the letter case it is named in. Its setup line
// is the same either way.
TEST_F(FormDescriptionTest, AScriptControlIsMadeOfItsOwnClassWhenThePackageDeclaresIt) {
  // Static because its address is handed to the factory: it stays valid even if the test is left
  // before the control is unregistered.
  static const controls::TDFMObjectClass lampObject =
      controls::DFMObjectClass<controls::TCustomControlObject>("TCustomControlObject");
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // Looked up first because the test never takes TLamp out of the registry again, so a repeated
  // run in the same process finds it already declared.
  const component::TClassInfo *lamp = registry.FindClass("TLamp");
  if (!lamp)
    lamp = &registry.Declare("TLamp", *registry.FindClass("TBRCustomControl"));
  controls::WebControlFactory().RegisterControl(*lamp, &lampObject, false, false, controls::dkForms);
  const char *const design = R"(<brn:object brn:name="Orders" brn:class="TBRWinContainer">
  <brn:object brn:name="Lamp1" brn:class="TLamp" Width="2646"/>
  <brn:object brn:name="Ok" brn:class="Button" Width="2646"/>
</brn:object>)";
  // The own classes are matched without regard to case, while the line keeps the class's declared
  // spelling: tlamp in the list gives TLamp.Create. Naming Button in the list changes nothing.
  const struct {
    std::vector<std::string> Own;
    const char *Lamp, *Ok;
  } cases[] = {
      {{}, "    Lamp1:=CustomControl.Create('Lamp1',Self);", "    Ok:=Button.Create('Ok',Self);"},
      {{"tlamp"}, "    Lamp1:=TLamp.Create('Lamp1',Self);", "    Ok:=Button.Create('Ok',Self);"},
      // Only a script control's class is taken from the package.
      {{"Button", "TDial"}, "    Lamp1:=CustomControl.Create('Lamp1',Self);", "    Ok:=Button.Create('Ok',Self);"},
  };
  for (const auto &entry : cases) {
    const std::unique_ptr<TFormObject> form = Load(design);
    form->SetForFramework(true);
    // Has to be set before the code is written, since the class is chosen as each creation line is
    // made.
    form->SetOwnScriptClasses(entry.Own);
    const std::vector<std::string> lines = Creation(*form);
    // Compares whole lines, indentation included, and wants exactly one, so a control created
    // twice fails too.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), entry.Lamp), 1) << entry.Lamp;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), entry.Ok), 1) << entry.Ok;
  }
  // The factory is shared by the whole process; left registered, the control would still be there
  // for the tests that follow.
  controls::WebControlFactory().UnregisterControl(*lamp);
}

} // namespace
} // namespace bravel::designers
