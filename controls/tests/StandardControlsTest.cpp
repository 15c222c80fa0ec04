// The standard controls: their setup lines, defaults, groups, part layouts
// and the edge cases of their geometry rules, and loading older designs.
#include "controls/Button.h"
#include "controls/DropDown.h"
#include "controls/FormDescription.h"
#include "controls/LengthUnits.h"
#include "controls/ListControls.h"
#include "controls/SimpleControls.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/TextControls.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Runs again for each TStandardDesign and in several tests directly, so the register functions
// must tolerate repeated calls within one process.
void RegisterAll() {
  RegisterButtonClasses();
  RegisterTextControlClasses();
  RegisterListControlClasses();
  RegisterDropDownClasses();
  RegisterSimpleControlClasses();
}

// A design whose classes are registered before a control is added, so that saving and loading can
// find them by name. Add passes Root to the constructor and parents the control to Root unless
// another parent is given. The tests do not delete what Add returns, and the references must not
// outlive the design.
struct TStandardDesign : test::TDesign {
  TStandardDesign() { RegisterAll(); }
  template <class T> T &Add(const std::string &name, component::TComponent *parent = nullptr) {
    auto *control = new T(Root.get());
    control->SetName(name);
    control->SetParentControl(parent ? parent : Root.get());
    return *control;
  }
};

struct TSetupCase {
  const char *ClassName;
  const char *Name;
  // The values are the raw text of a stored design: strings bring their own quotes and double an
  // inner one, as in 'It''s empty', while numbers and booleans stand bare.
  std::vector<std::pair<std::string, std::string>> Attributes;
  std::vector<std::string> Items;
  const char *Expected;
};

TEST(StandardControls, EmittersWriteTheirSetupLines) {
  RegisterAll();
  // The hook is a global, so the old one is kept here and put back after the loop; other tests
  // would otherwise resolve file names through the stub.
  const auto resolver = foundation::hooks::ResolveProjectFileName;
  foundation::hooks::ResolveProjectFileName = [](const std::string &name) -> std::string {
    // An empty result means the file was not found. The Flash cases need both answers: the known
    // file is written with ?cls=Res after its name, the missing one as an empty string.
    return name == "intro.swf" ? "/project/Resources/intro.swf" : std::string();
  };
  // The expected lines also fix how odd input is read: a GroupIndex of x1 is no number and gives
  // 0, and true and TRUE mean the same. List items are joined by a backquote into one literal in
  // which the doubled quote stays, so 'Red' and 'Bob's' become 'Red`Bob''s'. Attributes that are
  // left out show the emitter's own defaults.
  const std::vector<TSetupCase> cases = {
      {"Button", "Button1", {}, {}, "Button1.SetupButtonAttrs(FALSE,FALSE,0);"},
      {"Button", "Button2", {{"Default", "true"}, {"Down", "TRUE"}, {"GroupIndex", "3"}}, {},
       "Button2.SetupButtonAttrs(TRUE,TRUE,3);"},
      {"Button", "Button3", {{"GroupIndex", "x1"}}, {}, "Button3.SetupButtonAttrs(FALSE,FALSE,0);"},
      {"TextEdit", "Edit1", {}, {}, "Edit1.SetupTextEditAttrs(false,-1,false,true,'','','',ccNoChange,' ','_');"},
      {"MaskEdit", "Edit2", {{"Mask", "'00/00'"}, {"EmptyText", "'It''s empty'"}}, {},
       "Edit2.SetupTextEditAttrs(false,-1,false,true,'','00/00','It''s empty',ccNoChange,' ','_');"},
      {"TextLabel", "Label1", {}, {}, "Label1.SetupTextLabelAttrs(No,False);"},
      {"TextLabel", "Label2", {{"CanGrow", "Yes"}, {"CanShrink", "TRUE"}}, {},
       "Label2.SetupTextLabelAttrs(Yes,True);"},
      {"CheckBox", "CheckBox1", {{"Checked", "True"}}, {}, "CheckBox1.SetupCheckBoxAttrs(True,No,False);"},
      {"OptionButton", "Option1", {}, {}, "Option1.SetupOptionButtonAttrs(false,No,False);"},
      {"ListBox", "ListBox1", {}, {"'Red'", "'Bob's'"}, "ListBox1.SetupListBoxAttrs('Red`Bob''s',False);"},
      {"ComboBox", "ComboBox1", {{"LookupDataSource", "'Colours'"}}, {},
       "ComboBox1.SetupComboBoxAttrs(False,False,False,100,csDropDown,'Colours','','');"},
      {"DropDown", "DropDown1", {}, {}, "DropDown1.SetupDropDownAttrs(bsDropDown,True,True,ppBottom,paPopupNear);"},
      {"Image", "Image1", {{"Picture", "'logo.png'"}}, {}, "Image1.SetupImageAttrs('logo.png',true,false,smFitXY);"},
      {"Image", "Image2", {}, {}, "Image2.SetupImageAttrs('',true,false,smFitXY);"},
      {"ProgressBar", "ProgressBar1", {{"MinPosition", "0"}, {"MaxPosition", "100"}, {"Position", "50"}}, {},
       "ProgressBar1.SetupProgressBarAttrs(0,100,50);"},
      {"Timer", "Timer1", {{"ControlID", "'Timer1'"}}, {}, "Timer1.SetupTimerAttrs(True,1000,'Timer1');"},
      {"Flash", "Flash1", {{"Source", "'intro.swf'"}}, {}, "Flash1.SetupFlashAttrs('intro.swf?cls=Res');"},
      {"Flash", "Flash2", {{"Source", "'missing.swf'"}}, {}, "Flash2.SetupFlashAttrs('');"},
  };
  for (const TSetupCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string className = c.ClassName;
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    ASSERT_NE(node, nullptr);
    node->SetName(c.Name);
    for (const auto &[name, text] : c.Attributes)
      node->SetAttribute(name, text);
    // Set only when a case has items, so that the other cases run the emitter with no such
    // attribute at all instead of an empty list.
    if (!c.Items.empty())
      node->SetStringsAttribute("ITEMS.WIDESTRINGS", c.Items);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "");
    // Must stop the test here, because the next line reads the first element. Without an event
    // attribute there is exactly one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Expected);
  }
  foundation::hooks::ResolveProjectFileName = resolver;
}

TEST(StandardControls, PartsWriteNoSetupLineAndTheTimerBindsItsHandler) {
  RegisterAll();
  for (const char *part : {"ListBoxItem", "PopupListbox", "ComboInplaceButton", "ComboInplaceEdit", "DropButton",
                           "SplitButton", "DropContainer", "ProgressBarProgress", "ProgressBarStatusLabel"}) {
    SCOPED_TRACE(part);
    std::string name = part;
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
    ASSERT_NE(node, nullptr);
    // The parts are checked through this answer alone; no setup code is written for them here.
    EXPECT_TRUE(node->IsCompositePart());
  }
  std::string name = "Timer";
  std::unique_ptr<TDFMObject> timer = WebControlFactory().CreateEmitter(name);
  timer->SetName("Timer1");
  timer->SetAttribute("OnTimer", "Tick");
  std::vector<std::string> lines;
  timer->WriteSetupCode(lines, "  ");
  // The handler's name turns into a second line, @Tick, after the setup line, and both carry the
  // indent that was passed in. Without a ControlID attribute the last argument is an empty string,
  // not the timer's name.
  EXPECT_EQ(lines, (std::vector<std::string>{"  Timer1.SetupTimerAttrs(True,1000,'');", "  Timer1.OnTimer := @Tick;"}));
}

TEST(StandardControls, TheInspectorHidesWhatEachUnitFilters) {
  RegisterAll();
  const component::TClassRegistry &registry = component::TClassRegistry::Instance();
  struct TCase {
    const char *ClassName, *Property;
    bool Hidden;
  };
  // Hiding depends on the class as well as the property: GroupIndex is hidden on DropButton but
  // shown on Button, and Image hides Center while it shows Bundled.
  for (const TCase &c : {TCase{"DropButton", "GroupIndex", true}, TCase{"SplitButton", "TABORDER", true},
                         TCase{"Button", "GroupIndex", false}, TCase{"TextEdit", "RichTextFormat", true},
                         TCase{"TextLabel", "IsHyperlink", true}, TCase{"Image", "Center", true},
                         TCase{"Image", "Bundled", false}, TCase{"Timer", "Width", true},
                         TCase{"DropDown", "Floating", true}, TCase{"ListBoxItem", "Caption", true}}) {
    SCOPED_TRACE(std::string(c.ClassName) + "." + c.Property);
    // The class found is dereferenced at once, so the registration above has to come first.
    EXPECT_EQ(IsPropertyHidden(*registry.FindClass(c.ClassName), c.Property), c.Hidden);
  }
}

TEST(StandardControls, LegacyNamesFindTheirClasses) {
  RegisterAll();
  for (const auto &[old, current] : std::vector<std::pair<std::string, std::string>>{
           {"TWebRadioButton", "OptionButton"}, {"Memo", "TextEdit"}, {"TWebLabel", "TextLabel"},
           {"Box", "Rectangle"}, {"TFlash", "Flash"}, {"TWebButton", "Button"}}) {
    // FindControlClass writes the current name back into its argument, so it gets a copy.
    // TWebRadioButton goes in and OptionButton comes out, together with the class.
    std::string name = old;
    EXPECT_NE(WebControlFactory().FindControlClass(name), nullptr) << old;
    EXPECT_EQ(name, current);
  }
}

TEST(TWebButton, DownButtonsOfOneGroupReleaseEachOther) {
  TStandardDesign d;
  Button &alone = d.Add<Button>("Alone");
  // No group index has been set yet, and the request to stay down is dropped without an error.
  alone.SetDown(true);
  EXPECT_FALSE(alone.Down()) << "a button outside a group cannot stay down";

  Button &a = d.Add<Button>("A");
  Button &b = d.Add<Button>("B");
  Button &other = d.Add<Button>("Other");
  // A sibling that is not a button, so that releasing a group also meets a control it has to pass
  // over.
  TextLabel &label = d.Add<TextLabel>("Label");
  (void)label;
  // The groups are set before the down states, since a button without a group refuses to stay
  // down.
  a.SetGroupIndex(1);
  b.SetGroupIndex(1);
  other.SetGroupIndex(2);
  a.SetDown(true);
  other.SetDown(true);
  b.SetDown(true);
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(b.Down());
  EXPECT_TRUE(other.Down()) << "another group is left alone";
  a.SetDown(true);
  EXPECT_FALSE(b.Down());

  // Width of the control itself is in units, while the TBRControl version gives pixels. The
  // qualified calls throughout these tests pick the pixel version on purpose; mixing the two would
  // compare different scales.
  EXPECT_EQ(a.Width(), PixelsToUnits(93));
  EXPECT_EQ(a.TBRControl::Height(), 32);
  // Button a is down and has a group, so its last state combines both words. The button outside a
  // group has no Down state to combine and ends with MouseDown alone.
  const auto states = a.GetRuntimeStates();
  EXPECT_EQ(states.back(), "Down MouseDown");
  EXPECT_EQ(alone.GetRuntimeStates().back(), "MouseDown");
}

TEST(TWebButton, IconOffsetsFollowTheIconsAlignment) {
  struct TCase {
    TAlignment Horz;
    TVerticalAlignment Vert;
    bool Picture;
    TIconOffsets Expected;
  };
  const TCase cases[] = {
      {TAlignment::taLeftJustify, TVerticalAlignment::taVerticalCenter, true, {20, 0, 0, 0}},
      {TAlignment::taRightJustify, TVerticalAlignment::taVerticalCenter, true, {0, 0, 20, 0}},
      {TAlignment::taCenter, TVerticalAlignment::taAlignTop, true, {0, 18, 0, 0}},
      {TAlignment::taCenter, TVerticalAlignment::taAlignBottom, true, {0, 0, 0, 18}},
      {TAlignment::taCenter, TVerticalAlignment::taVerticalCenter, true, {0, 0, 0, 0}},
      {TAlignment::taLeftJustify, TVerticalAlignment::taAlignTop, false, {0, 0, 0, 0}},
  };
  for (const TCase &c : cases) {
    // The offset is the icon's size plus the spacing of that axis, 4 across and 2 down: 16 + 4 =
    // 20 on the left or right, 16 + 2 = 18 at the top or bottom. Centred both ways, or with no
    // picture, nothing is reserved.
    const TIconOffsets o = ComputeIconOffsets(c.Picture, c.Horz, c.Vert, 4, 2, 16, 16);
    EXPECT_EQ(o.Left, c.Expected.Left);
    EXPECT_EQ(o.Top, c.Expected.Top);
    EXPECT_EQ(o.Right, c.Expected.Right);
    EXPECT_EQ(o.Bottom, c.Expected.Bottom);
  }
  EXPECT_EQ(ComputeIconOffsets(true, TAlignment::taLeftJustify, TVerticalAlignment::taAlignTop, 4, 2, 0, 0).Left, 0)
      << "a picture without size takes no room";
}

TEST(TButtonEditor, PlacesASquareButtonRightOfTheEdit) {
  struct TCase {
    int Width, Height, Border;
    TRect Edit, Button;
  };
  // The button is as wide as the inner height, so 20 less two borders gives 18, from 281 to 299.
  // In the 40-pixel case the inner height is 38 but the button stops at 24, from 275 to 299. The
  // edit takes the rest and ends where the button starts.
  const TCase cases[] = {
      {300, 20, 1, {1, 1, 281, 19}, {281, 1, 299, 19}},
      {300, 40, 1, {1, 1, 275, 39}, {275, 1, 299, 39}},
      {100, 20, 0, {0, 0, 80, 20}, {80, 0, 100, 20}},
  };
  for (const TCase &c : cases) {
    const TButtonEditorLayout layout = LayoutButtonEditor(
        c.Width, c.Height, c.Border ? THTMLBorderStyle::bsSingle : THTMLBorderStyle::bsNone, AllBorderSides, c.Border);
    EXPECT_EQ(layout.Edit, c.Edit);
    EXPECT_EQ(layout.Button, c.Button);
  }
  TStandardDesign d;
  ComboBox &combo = d.Add<ComboBox>("ComboBox1");
  // The width is given in units and only the width is set. The results below match the bordered
  // case above, so a new combo box has its border on already.
  combo.SetBorderWidth(PixelsToUnits(1));
  combo.SetBounds(0, 0, 300, 20);
  EXPECT_EQ(combo.ButtonPart()->TBRControl::Left(), 281);
  EXPECT_EQ(combo.ButtonPart()->TBRControl::Width(), 18);
  // From the inner left edge at 1 to the button at 281.
  EXPECT_EQ(combo.EditPart()->TBRControl::Width(), 280);
}

TEST(TWebComboBox, ItemIndexAndTextFollowEachOther) {
  TStandardDesign d;
  ComboBox &combo = d.Add<ComboBox>("ComboBox1");
  combo.SetItems({"Red", "Green", "Blue"});
  // The index and the text are kept in step both ways. Setting the index fetches the text from the
  // list, and setting the text searches the list, with -1 when the text is not found.
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.Text(), "Green");
  combo.SetItemIndex(5);
  EXPECT_EQ(combo.Text(), "") << "an index out of range clears the text";
  combo.SetText("Blue");
  EXPECT_EQ(combo.ItemIndex(), 2);
  combo.SetText("Mauve");
  EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(TWebComboBox, KeepsFollowingItsListAfterLoadingAndLosingParts) {
  TStandardDesign d;
  ComboBox &combo = d.Add<ComboBox>("ComboBox1");
  // The list is still empty, so this text matches no item. It must survive the round trip even so,
  // and gets its index when the items arrive.
  combo.SetText("Two");
  const auto loaded = test::Load(test::Save(*d.Root));
  auto *read = dynamic_cast<ComboBox *>(loaded->FindComponent("ComboBox1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Text(), "Two");
  // Goes to the popup list that was read from the stream. The index changes to 1 only if loading
  // has tied that list to the combo box again.
  read->SetItems({"One", "Two"});
  EXPECT_EQ(read->ItemIndex(), 1) << "the stored popup list tells the combo box";

  // The part is deleted behind the combo box's back. The combo box has to forget its pointer, or
  // the bounds change below would use freed memory.
  delete read->ButtonPart();
  EXPECT_EQ(read->ButtonPart(), nullptr);
  read->SetBounds(0, 0, 200, 30); // a deleted part is not placed
  delete read->PopupList();
  // With the popup list gone there is no item to fetch, so the text is cleared instead of staying
  // Two.
  read->SetItemIndex(0);
  EXPECT_EQ(read->Text(), "");
}

TEST(TWebListBox, TheFirstRowShowsTheFirstItem) {
  TStandardDesign d;
  ListBox &list = d.Add<ListBox>("ListBox1");
  // The row part is a sample of the first row and shows this placeholder while the list is empty.
  EXPECT_EQ(list.RowPart()->Caption(), "List Item");
  list.SetItems({"Red", "Blue"});
  EXPECT_EQ(list.RowPart()->Caption(), "Red");
  // Sorting changes which item comes first, so the row has to be refreshed here as well: Blue
  // comes before Red.
  list.SetSorted(true);
  EXPECT_EQ(list.RowPart()->Caption(), "Blue");
}

TEST(TWebEdit, WordWrapNeedsMultiLineAndSingleLinesShowBreaksAsHashes) {
  TStandardDesign d;
  TextEdit &edit = d.Add<TextEdit>("Edit1");
  EXPECT_EQ(edit.Caption(), "") << "the text does not follow the name";
  // The wish is remembered although it reads back as false in a single-line edit. It takes effect
  // once MultiLine is set below, without a second call.
  edit.SetWordWrap(true);
  EXPECT_FALSE(edit.WordWrap());
  edit.SetCaption("a\r\nb");
  // Both characters of the line break are replaced, hence two hashes. This concerns the display
  // alone: the stored text still has its break, as the multi-line check shows.
  EXPECT_EQ(edit.DisplayText(), "a##b");
  edit.SetMultiLine(true);
  EXPECT_TRUE(edit.WordWrap());
  EXPECT_EQ(edit.DisplayText(), "a\r\nb");

  // The format ends in the hash of the text it was made for. It is accepted because that text is
  // the current caption, and the next change of the caption drops it.
  edit.SetRichTextFormat("S0,#" + foundation::NameHashHex("a\r\nb"));
  EXPECT_FALSE(edit.RichTextFormat().empty());
  edit.SetCaption("changed");
  EXPECT_EQ(edit.RichTextFormat(), "") << "a format is valid only for its text";
}

TEST(TWebLabel, LoadsLegacyHyperlinksAndTransparency) {
  TStandardDesign d;
  struct TCase {
    const char *Caption;
    const char *ExpectedCaption;
    const char *ExpectedLink;
  };
  // On loading, an old hyperlink label is split at the hash sign: Home#page2 leaves Home as the
  // caption and page2 as the link. Without a hash sign the whole caption serves as the link too,
  // and an empty caption gives an empty link.
  for (const TCase &c : {TCase{"Home#page2", "Home", "page2"}, TCase{"Home", "Home", "Home"}, TCase{"", "", ""}}) {
    SCOPED_TRACE(c.Caption);
    test::TDesign source;
    RegisterAll();
    auto *label = new TextLabel(source.Root.get());
    label->SetName("Label1");
    label->SetParentControl(source.Root.get());
    label->SetCaption(c.Caption);
    // The old flag is what triggers the conversion. Loading clears it again, so that a design
    // saved afterwards is not converted twice.
    label->SetIsHyperlink(true);
    label->SetColor(0xFFFFFF);
    const auto loaded = test::Load(test::Save(*source.Root));
    auto *read = dynamic_cast<TextLabel *>(loaded->FindComponent("Label1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Caption(), c.ExpectedCaption);
    EXPECT_EQ(read->HyperLink(), c.ExpectedLink);
    EXPECT_FALSE(read->IsHyperlink());
    EXPECT_TRUE(read->Transparent()) << "a label stored without Transparent loads transparent";
  }
}

TEST(TWebLabel, AutoSizeAddsTwoPixelsTheBorderAndThePadding) {
  TStandardDesign d;
  TextLabel &label = d.Add<TextLabel>("Label1");
  label.SetCaption("Hi");
  label.SetBorderStyle(THTMLBorderStyle::bsSingle);
  label.SetBorderSides(AllBorderSides);
  label.SetBorderWidth(PixelsToUnits(1));
  for (int side = 0; side < 4; ++side)
    label.Padding()->SetMargin(side, 2);
  // Stands in for real text measuring with 7 pixels for a character and 15 for the height, so that
  // the sums below do not depend on a font.
  const auto measure = [](const std::string &text, bool, int, int &width, int &height) {
    width = int(text.size()) * 7;
    height = 15;
  };
  int width = 10, height = 10;
  label.MeasureWith(measure, true, true, width, height);
  // Text 14, the fixed 2, a border of 1 on both sides and a padding of 2 on both sides make 22.
  // The height, 21, has the border and the padding but not the fixed extra.
  EXPECT_EQ(width, 14 + 2 + 2 + 4);
  EXPECT_EQ(height, 15 + 2 + 4);
  width = height = 10;
  // The two flags choose the sides to measure, width first. The width keeps the 10 it came in
  // with, so callers must fill both variables beforehand.
  label.MeasureWith(measure, false, true, width, height);
  EXPECT_EQ(width, 10) << "only the wanted side changes";
}

TEST(TWebCheckBox, CheckingAnOptionUnchecksTheOthers) {
  TStandardDesign d;
  OptionButton &a = d.Add<OptionButton>("A");
  OptionButton &b = d.Add<OptionButton>("B");
  CheckBox &box = d.Add<CheckBox>("Box");
  box.SetChecked(true);
  // Options under one parent form a group by themselves, with no group index: checking b clears a.
  // The check box is a sibling too and must keep its state.
  a.SetChecked(true);
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  EXPECT_TRUE(b.Checked());
  EXPECT_TRUE(box.Checked()) << "check boxes are left alone";
  EXPECT_EQ(box.CanGrow(), TCanGrow::Yes);

  box.SetBorderStyle(THTMLBorderStyle::bsSingle);
  box.SetBorderWidth(PixelsToUnits(2));
  // GlyphRect answers in units and is converted before comparing. With a border of 2 pixels the
  // glyph starts 4 pixels in.
  EXPECT_EQ(UnitsToPixels(box.GlyphRect().Left), 4);
  EXPECT_EQ(UnitsToPixels(box.GlyphRect().Top), 4);

  const auto saved = foundation::hooks::IsReportControl;
  // Makes each control count as a report control, for which Scroll is refused and the old value
  // stays. The hook is global and is put back before the check.
  foundation::hooks::IsReportControl = [](const component::TComponent *) { return true; };
  box.SetCanGrow(TCanGrow::Scroll);
  foundation::hooks::IsReportControl = saved;
  EXPECT_EQ(box.CanGrow(), TCanGrow::Yes);
}

// What the user left in the in-place editor.
class TTypedEditor : public TInplaceEditor {
public:
  TTypedEditor(std::string text, std::string format) : FText(std::move(text)), FFormat(std::move(format)) {}
  // Finishing an edit is tested through the two getters; the setters are there to satisfy the
  // interface.
  void SetEditorBounds(const TRect &) override {}
  void SetEditorColor(TColor) override {}
  void SetEditorFont(const TBRFont &) override {}
  void SetPlainText(const std::string &) override {}
  void SetEditorAlignment(int) override {}
  void SetWordWrap(bool) override {}
  void SetRichTextFormat(std::string_view) override {}
  std::string PlainText() const override { return FText; }
  std::string RichTextFormat() const override { return FFormat; }

private:
  std::string FText, FFormat;
};

TEST(StandardControls, FinishingAnInplaceEditTakesTextAndFormat) {
  struct TCase {
    const char *Name;
    const char *Text, *Format;
    bool Changed;
    const char *Shown; // the control's text or caption afterwards
  };
  // A line break is accepted but another control character rejects the whole edit, so the old text
  // stays and the call returns false. A different format with the same text counts as a change for
  // the controls that keep a format.
  const TCase cases[] = {
      {"nothing changed", "Hello", "S0", false, "Hello"},
      {"new text", "Hi\r\nthere", "S0", true, "Hi\r\nthere"},
      {"only the formatting", "Hello", "S1", true, "Hello"},
      {"a control character is refused", "Bad\x01", "S0", false, "Hello"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TStandardDesign d;
    TextEdit &edit = d.Add<TextEdit>("Edit1");
    TextLabel &label = d.Add<TextLabel>("Label1");
    Button &button = d.Add<Button>("Button1");
    // The first round brings the three controls to the same known text and format, so that the
    // second round's result depends on the case alone.
    const TTypedEditor start("Hello", "S0");
    FinishInplaceEdit(edit, start);
    FinishInplaceEdit(label, start);
    FinishInplaceEdit(button, start);
    const TTypedEditor typed(c.Text, c.Format);
    EXPECT_EQ(FinishInplaceEdit(edit, typed), c.Changed);
    EXPECT_EQ(FinishInplaceEdit(label, typed), c.Changed);
    EXPECT_EQ(edit.Text(), c.Shown);
    EXPECT_EQ(label.Caption(), c.Shown);
    if (c.Changed) {
      // The stored format is not the editor's raw text: EditorRichTextFormat derives it from the
      // editor, and the control must hold that same value.
      EXPECT_EQ(edit.RichTextFormat(), EditorRichTextFormat(typed));
      EXPECT_EQ(label.RichTextFormat(), EditorRichTextFormat(typed));
    }
    // Other controls take the text as their caption; no format.
    EXPECT_EQ(FinishInplaceEdit(button, typed), c.Changed && std::string(c.Text) != "Hello");
    // Holds for the format case too, where the button reports no change and its caption is Hello
    // before and after.
    EXPECT_EQ(button.Caption(), c.Shown);
  }
  // A format the rich edit wrote ends in its text's hash already: kept as
  // it is, it reads back.
  {
    TStandardDesign d;
    TextLabel &label = d.Add<TextLabel>("Label1");
    const std::string written = "\"S(0:5:t=B)\",\"P(0:11:f:n)\",#" + foundation::NameHashHex("Hello world");
    EXPECT_TRUE(FinishInplaceEdit(label, TTypedEditor("Hello world", written)));
    EXPECT_EQ(label.RichTextFormat(), written);
    // Finishing again with the same text and format finds nothing to change. A second hash added
    // to the stored format would show up here as a difference.
    EXPECT_FALSE(FinishInplaceEdit(label, TTypedEditor("Hello world", written)));
  }
  // The format belongs to its text: changed elsewhere, the text drops it.
  TStandardDesign d;
  TextEdit &edit = d.Add<TextEdit>("Edit1");
  FinishInplaceEdit(edit, TTypedEditor("Hello", "S1"));
  EXPECT_FALSE(edit.RichTextFormat().empty());
  edit.SetText("Other");
  EXPECT_EQ(edit.RichTextFormat(), "");
}

TEST(TWebProgressBar, BarWithoutAThemedColourIsKnown) {
  TStandardDesign d;
  ProgressBar &bar = d.Add<ProgressBar>("ProgressBar1");
  ASSERT_NE(bar.BarPart(), nullptr);
  // No theme gives "Colors.Color4": the painter fills the bar itself.
  EXPECT_FALSE(bar.BarPart()->HasThemedColor());
  bar.BarPart()->SetColor(0x0000FF);
  // A colour set directly counts as well; the answer is false just while the colour still waits
  // for a theme to supply it.
  EXPECT_TRUE(bar.BarPart()->HasThemedColor());
}

TEST(TWebProgressBar, BarWidthAndPercentage) {
  struct TCase {
    int Width, Border, Min, Max, Position;
    int Bar;
    const char *Text;
  };
  // The bar is the inner width times the percentage: 202 less two borders is 200, and 25 percent
  // of that is 50. Positions outside the range are not clamped, so 150 gives 300 pixels and -10
  // gives -20. An empty range, 10 to 10, counts as half whatever the position, and with no inner
  // width both results are zero.
  const TCase cases[] = {
      {202, 1, 0, 100, 25, 50, "25%"},  {200, 0, 10, 10, 3, 100, "50%"},  {200, 0, 0, 100, 150, 300, "150%"},
      {0, 0, 0, 100, 50, 0, "0%"},      {2, 1, 0, 100, 50, 0, "0%"},      {200, 0, 0, 100, -10, -20, "-10%"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Width);
    const TProgressLayout layout = LayoutProgressBar(c.Width, 20, THTMLBorderStyle::bsSingle, AllBorderSides,
                                                     c.Border, c.Min, c.Max, c.Position);
    EXPECT_EQ(RectWidth(layout.Bar), c.Bar);
    EXPECT_EQ(layout.Text, c.Text);
  }
  TStandardDesign d;
  ProgressBar &bar = d.Add<ProgressBar>("ProgressBar1");
  // A new bar stands at 50 in a range of 0 to 100, and its label shows that before a position is
  // set.
  EXPECT_EQ(bar.StatusLabel()->Caption(), "50%");
  bar.SetBounds(0, 0, 200, 20);
  bar.SetPosition(25);
  // A quarter of the full 200: a new bar loses nothing to a border. One call updates both the bar
  // and the label.
  EXPECT_EQ(bar.BarPart()->TBRControl::Width(), 50);
  EXPECT_EQ(bar.StatusLabel()->Caption(), "25%");
}

TEST(TWebImage, StretchModesKeepThePicturesProportions) {
  struct TCase {
    bool Stretch;
    TStretchMode Mode;
    int ProposedWidth, ProposedHeight;
    int Width, Height;
  };
  // A 200 x 100 picture in an image of 200 x 100.
  const TCase cases[] = {
      {true, TStretchMode::smFitX, 300, 100, 300, 150}, {true, TStretchMode::smFitX, 200, 50, 100, 50},
      {true, TStretchMode::smFitY, 200, 50, 100, 50},   {true, TStretchMode::smFitXY, 333, 44, 333, 44},
      {false, TStretchMode::smFitXY, 10, 10, 200, 100},
  };
  for (const TCase &c : cases) {
    // FitPicture reads the proposed size from these variables and writes the result back, so the
    // case's values are copied.
    int w = c.ProposedWidth, h = c.ProposedHeight;
    FitPicture(200, 100, 0, 0, c.Stretch, c.Mode, 200, 100, w, h);
    EXPECT_EQ(w, c.Width);
    EXPECT_EQ(h, c.Height);
  }
  TStandardDesign d;
  Image &image = d.Add<Image>("Image1");
  image.StampOriginalOwner();
  EXPECT_FALSE(image.Stretch());
  EXPECT_TRUE(image.AutoSize());
  image.SetPicture("logo.png");
  // While the image sizes itself, learning the picture's size resizes the control at once.
  image.SetPictureSize(200, 100);
  EXPECT_EQ(image.TBRControl::Width(), 200);
  EXPECT_EQ(image.TBRControl::Height(), 100);
  image.SetStretch(true);
  EXPECT_FALSE(image.AutoSize()) << "smFitXY stretches to any size";
  image.SetStretchMode(TStretchMode::smFitX);
  EXPECT_TRUE(image.AutoSize());
  image.SetBounds(image.TBRControl::Left(), image.TBRControl::Top(), 300, 100);
  EXPECT_EQ(image.TBRControl::Height(), 150) << "the height follows the width";
  // Set first and then overruled: an image with a data field does not count as bundled.
  image.SetBundled(true);
  image.SetDataField("Photo");
  EXPECT_FALSE(image.IsBundled());
}

// Only an image that shows nothing of its own asks the designer for a
// design frame; other controls never do.
TEST(TWebImage, AsksForADesignFrameOnlyWithoutPictureOrColour) {
  TStandardDesign d;
  Image &image = d.Add<Image>("Image1");
  image.SetColor(clNone);
  EXPECT_TRUE(image.NeedsDesignFrame());
  image.SetColor(TColor(0xFF0000));
  EXPECT_FALSE(image.NeedsDesignFrame());
  // Back to no colour before the picture is set, so that the picture alone has to switch the frame
  // off.
  image.SetColor(clNone);
  image.SetPicture("logo.png");
  EXPECT_FALSE(image.NeedsDesignFrame());
  EXPECT_FALSE(d.Add<TextLabel>("Label1").NeedsDesignFrame());
}

TEST(TCustomDropDown, HandlesAndDraggingOfAnOpenPopup) {
  // Handle p is bit p of the set, with the positions numbered as in HandlePoint below. A near
  // popup loses 4 and 6, the handles on the left, which leaves the right edge and the bottom.
  EXPECT_EQ(OfferedDropHandles(TPopupPosition::ppBottom, TDropAlignment::paPopupCenter), 0x1F0) << "4 to 8";
  EXPECT_EQ(OfferedDropHandles(TPopupPosition::ppBottom, TDropAlignment::paPopupNear), 0x1A0) << "5, 7, 8";
  // The second argument is the handle's number and the result is the place on the popup where it
  // is drawn. Handle 4 moves to the popup's top left corner, 8 keeps its place, and 0 means the
  // handle is not drawn on the popup.
  EXPECT_EQ(PopupHandleDrawnAt(TPopupPosition::ppBottom, 4), 1);
  EXPECT_EQ(PopupHandleDrawnAt(TPopupPosition::ppBottom, 8), 8);
  EXPECT_EQ(PopupHandleDrawnAt(TPopupPosition::ppBottom, 2), 0);

  const TRect control{0, 0, 100, 30}, popup{0, 30, 120, 130}, dragged{0, 30, 150, 160};
  TRect newPopup, newControl;
  // Both rectangles are outputs, and an empty one means that this part is left alone. Dragging
  // handle 8 changes the popup for both alignments, while handle 2 belongs to the control and
  // leaves the popup's rectangle empty.
  ComputeDropDragRects(TPopupPosition::ppBottom, TDropAlignment::paPopupCenter, 8, dragged, popup, control, newPopup,
                       newControl);
  EXPECT_EQ(newPopup, (TRect{0, 30, 150, 160}));
  EXPECT_EQ(newControl, TRect{}) << "the control stays";
  ComputeDropDragRects(TPopupPosition::ppBottom, TDropAlignment::paPopupFar, 8, dragged, popup, control, newPopup,
                       newControl);
  EXPECT_EQ(newControl, (TRect{0, 0, 150, 30})) << "far alignment moves the control's right edge";
  ComputeDropDragRects(TPopupPosition::ppBottom, TDropAlignment::paPopupCenter, 2, dragged, popup, control, newPopup,
                       newControl);
  EXPECT_EQ(newPopup, TRect{});

  // Far alignment lines up the right edges: 100 - 60 = 40, less the border of 2 gives 38. The
  // centred popup on the left works along the height instead: (30 - 50) / 2 = -10.
  EXPECT_EQ(PopupOffset(TPopupPosition::ppBottom, TDropAlignment::paPopupFar, 100, 30, 60, 50, true, AllBorderSides,
                        2),
            38);
  EXPECT_EQ(PopupOffset(TPopupPosition::ppLeft, TDropAlignment::paPopupCenter, 100, 30, 60, 50, true, 0, 2), -10);
  // Above the control the popup starts at minus its own height, and the offset of 5 is used
  // across.
  EXPECT_EQ(PopupTopLeft(TPopupPosition::ppTop, 5, 100, 30, 60, 50), (TPoint{5, -50}));
}

TEST(StandardControls, EnabledAndVisibleAreKeptWhenOff) {
  struct TCase {
    const char *Class;
    bool HasEnabled;
  };
  for (const TCase &c : {TCase{"Image", true}, TCase{"Rectangle", true}, TCase{"Flash", true},
                         TCase{"ProgressBar", false}}) {
    SCOPED_TRACE(c.Class);
    TStandardDesign d;
    const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(c.Class);
    ASSERT_NE(cls, nullptr);
    auto *control = dynamic_cast<TBRControl *>(cls->Create(d.Root.get()));
    ASSERT_NE(control, nullptr);
    control->SetName("Control1");
    control->SetParentControl(d.Root.get());
    const std::string defaults = test::Save(*d.Root);
    // Property names are stored after their length byte.
    EXPECT_EQ(defaults.find("\x07Visible"), std::string::npos) << "true is not stored";
    EXPECT_EQ(defaults.find("\x07Enabled"), std::string::npos);
    const component::TPropertyInfo *visible = cls->FindProperty("Visible");
    const component::TPropertyInfo *enabled = cls->FindProperty("Enabled");
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(enabled != nullptr, c.HasEnabled);
    // Switched off through the class's property table, not a setter, so that the same path is
    // tested as the one the stream uses. False is passed as an integer 0.
    visible->Set(*control, component::TValue(int64_t(0)));
    if (enabled)
      enabled->Set(*control, component::TValue(int64_t(0)));
    const auto loaded = test::Load(test::Save(*d.Root));
    auto *read = dynamic_cast<TBRControl *>(loaded->FindComponent("Control1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::get<int64_t>(visible->Get(*read)), 0);
    if (enabled) {
      EXPECT_EQ(std::get<int64_t>(enabled->Get(*read)), 0);
    }
    EXPECT_TRUE(read->IsShownAtDesignTime()) << "the designer shows a hidden control";
  }
}

TEST(TCustomDropDown, DraggingAnOpenPopupsHandles) {
  struct TCase {
    const char *Name;
    TDropAlignment Alignment;
    uint8_t Handle;
    int Widen;      // pixels the dragged rectangle is wider than the popup
    // Compared with 0 alone: 0 marks a drag that belongs to the control, and -1 one that widens
    // the popup by Widen.
    int PopupWidth; // afterwards
    int ControlWidth;
  };
  const TCase cases[] = {
      {"centred: the popup widens alone", TDropAlignment::paPopupCenter, 8, 30, -1, 0},
      {"far: the control's right edge follows", TDropAlignment::paPopupFar, 8, 30, -1, 30},
      {"a handle of the control alone: the base drag", TDropAlignment::paPopupCenter, 2, 30, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TStandardDesign d;
    DropDown &drop = d.Add<DropDown>("DropDown1");
    drop.SetPopupPosition(TPopupPosition::ppBottom);
    drop.SetPopupAlignment(c.Alignment);
    drop.SetDropped(true);
    TRect control, popup;
    drop.GetShapeRects(control, popup, false, false);
    const int popupWidth = RectWidth(popup), controlWidth = RectWidth(control);
    // The drag rectangle does not say which edge was grabbed. The hot handle decides whether the
    // popup or the control is meant, so it has to be set before ApplyDragRect.
    drop.SetHotHandle(c.Handle);
    const TRect dragged{popup.Left, popup.Top, popup.Right + c.Widen, popup.Bottom};
    // Mode 0 asks only whether the popup would move.
    EXPECT_EQ(drop.ApplyDragRect(dragged, 0), c.PopupWidth == 0 ? TRect{} : popup);
    // Mode 1 carries the drag out, so the rectangles are read again afterwards and compared with
    // the widths taken before.
    drop.ApplyDragRect(dragged, 1);
    drop.GetShapeRects(control, popup, false, false);
    if (c.PopupWidth == 0) {
      EXPECT_EQ(RectWidth(control), RectWidth(dragged)) << "the control takes the dragged rectangle";
      continue;
    }
    EXPECT_EQ(RectWidth(popup), popupWidth + c.Widen);
    // The control's right edge lands on the dragged edge, which lies inside the
    // border for a far popup: a pixel short of the full widening.
    EXPECT_NEAR(RectWidth(control), controlWidth + c.ControlWidth, 1);
  }
}

// Where handle position p sits on a frame: its corner or edge middle.
TPoint HandlePoint(const TRect &r, uint8_t p) {
  // The positions run row by row: 1 to 3 along the top, 4 and 5 at the left and right middle, 6 to
  // 8 along the bottom. On a frame of 0, 0, 100, 30 position 5 is (100, 15).
  const int x = (p == 1 || p == 4 || p == 6) ? r.Left : (p == 2 || p == 7) ? (r.Left + r.Right) / 2 : r.Right;
  const int y = p <= 3 ? r.Top : (p == 4 || p == 5) ? (r.Top + r.Bottom) / 2 : r.Bottom;
  return TPoint{x, y};
}

TEST(TCustomDropDown, HandlesOfAnOpenPopupSitOnItsFrame) {
  struct TCase {
    TPopupPosition Side;
    TPositionSet Offered; // centred popup
    // A handle drawn on the popup at another position, and one on the
    // control's frame (0: none offered there).
    uint8_t Moved, DrawnAt, OnControl;
  };
  const auto bits = [](std::initializer_list<unsigned> positions) {
    TPositionSet set = 0;
    for (unsigned p : positions)
      set |= PositionBit(p);
    return set;
  };
  // Below the control, the popup offers 4 to 8, and its handle 5 is drawn at the popup's top right
  // corner, position 3. Popups on the left and above leave one handle on the control's far side, 5
  // and 7, which the OnControl column checks.
  const TCase cases[] = {
      {TPopupPosition::ppLeft, bits({1, 2, 4, 5, 6, 7, 8}), 7, 8, 5},
      {TPopupPosition::ppTop, bits({1, 2, 3, 4, 5, 7, 8}), 4, 6, 7},
      {TPopupPosition::ppRight, bits({2, 3, 5, 7, 8}), 2, 1, 0},
      {TPopupPosition::ppBottom, bits({4, 5, 6, 7, 8}), 5, 3, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Side));
    TStandardDesign d;
    DropDown &drop = d.Add<DropDown>("DropDown1");
    drop.SetBounds(200, 200, 120, 32);
    drop.SetPopupPosition(c.Side);
    drop.SetPopupAlignment(TDropAlignment::paPopupCenter);
    // Bits 1 to 8 are set; bit 0 stands for no handle.
    EXPECT_EQ(drop.GetResizeHandles(true), 0x1FE) << "closed: every handle";
    drop.SetDropped(true);
    EXPECT_EQ(drop.GetResizeHandles(true), c.Offered);
    EXPECT_EQ(drop.GetResizeHandles(false), 0x1FE) << "unrestricted: the base set";
    // Selects the control with the handles just offered, since the rectangles and the hit test
    // below are about a selected control.
    drop.SetHandles(1, c.Offered, 0);
    TRect control, popup;
    drop.GetShapeRects(control, popup, false, false);
    const TRect moved = drop.GetHandleRectAt(true, c.Moved);
    const TPoint expected = HandlePoint(popup, c.DrawnAt);
    const TPoint centre{(moved.Left + moved.Right) / 2, (moved.Top + moved.Bottom) / 2};
    // The middle of the handle's box is compared, with 2 pixels allowed because the box need not
    // be centred exactly on the frame.
    EXPECT_NEAR(centre.X, expected.X, 2);
    EXPECT_NEAR(centre.Y, expected.Y, 2);
    if (c.OnControl) {
      const TRect own = drop.GetHandleRectAt(true, c.OnControl);
      EXPECT_TRUE(RectContains(own, HandlePoint(control, c.OnControl))) << "a control handle stays on its frame";
      EXPECT_FALSE(drop.IsHandleInPopup(c.OnControl));
    }
    // The hit test finds the handle where it is drawn, not on the control.
    const TRect hit = drop.GetHandleRectAt(false, c.Moved);
    EXPECT_EQ(drop.HandleAt(TPoint{(hit.Left + hit.Right) / 2, (hit.Top + hit.Bottom) / 2}), c.Moved);
    EXPECT_TRUE(drop.IsHandleInPopup(c.Moved));
    drop.SetDropped(false);
    EXPECT_FALSE(drop.IsHandleInPopup(c.Moved)) << "closed: no popup handles";
    EXPECT_TRUE(RectContains(drop.GetHandleRectAt(true, c.Moved), HandlePoint(drop.BoundsRect(), c.Moved)));
    // An open in-place popup keeps its handles on the control.
    drop.SetFloating(false);
    drop.SetDropped(true);
    EXPECT_FALSE(drop.IsHandleInPopup(c.Moved));
    EXPECT_TRUE(RectContains(drop.GetHandleRectAt(true, c.Moved), HandlePoint(drop.BoundsRect(), c.Moved)));
  }
}

TEST(TWebDropDown, OpenAndCloseVerbs) {
  TStandardDesign d;
  DropDown &drop = d.Add<DropDown>("DropDown1");
  std::vector<TDesignerVerb> verbs = drop.DesignerVerbs();
  ASSERT_EQ(verbs.size(), 2u);
  EXPECT_EQ(verbs[0].Caption, "Open");
  EXPECT_EQ(verbs[1].Caption, "Close");
  // Enabled is asked anew at each call, so the verbs fetched once above follow the popup as it
  // opens and closes.
  EXPECT_TRUE(verbs[0].Enabled());
  EXPECT_FALSE(verbs[1].Enabled());
  verbs[0].Run();
  EXPECT_TRUE(drop.IsPopupOpen());
  EXPECT_FALSE(verbs[0].Enabled());
  EXPECT_TRUE(verbs[1].Enabled());
  verbs[1].Run();
  EXPECT_FALSE(drop.IsPopupOpen());
  drop.SetFloating(false);
  EXPECT_FALSE(verbs[0].Enabled()) << "an in-place drop-down opens by selection";
  EXPECT_FALSE(verbs[1].Enabled());
}

TEST(TCustomDropDown, OpeningAnInPlaceDropDownClosesTheOthers) {
  TStandardDesign d;
  DropDown &a = d.Add<DropDown>("A");
  DropDown &b = d.Add<DropDown>("B");
  DropDown &f = d.Add<DropDown>("F");
  DropDown &g = d.Add<DropDown>("G");
  EXPECT_EQ(f.GetDropStateName(), "");
  f.SetDropped(true);
  g.SetDropped(true);
  EXPECT_EQ(f.DisplayState(), "Dropped");
  EXPECT_TRUE(f.Dropped()) << "floating drop-downs do not close each other";
  a.SetFloating(false);
  b.SetFloating(false);
  a.UpdateDropState(true);
  EXPECT_EQ(a.DisplayState(), "Inactive");
  // Handing over a non-empty handle set is how the control learns that it is selected. For an
  // in-place drop-down this opens the popup, with no call to SetDropped.
  a.SetHandles(1, 0x1FE, 0);
  EXPECT_TRUE(a.Dropped()) << "selecting an in-place drop-down opens it";
  // The rule is one-sided: opening a floating drop-down left the other floating one open, but
  // opening an in-place one closes the in-place a and the floating f alike.
  b.SetDropped(true);
  EXPECT_FALSE(a.Dropped());
  EXPECT_TRUE(b.Dropped());
  EXPECT_FALSE(f.Dropped()) << "an in-place one closes every other open one";
}

TEST(TWebDropDown, SplitButtonTakesItsPaddingAndSixteenPixels) {
  TStandardDesign d;
  DropDown &drop = d.Add<DropDown>("DropDown1");
  drop.SplitButton()->Padding()->SetLeft(2);
  drop.SplitButton()->Padding()->SetRight(3);
  int w = 0, h = 0;
  drop.GetSplitButtonSize(true, w, h);
  // Left padding 2, right padding 3 and 16 for the button itself.
  EXPECT_EQ(w, 21);
  drop.SetBounds(0, 0, 120, 32);
  EXPECT_EQ(drop.SplitButton()->TBRControl::Width(), 21);
  EXPECT_EQ(drop.ButtonPart()->TBRControl::Width(), 97) << "120 less the border and the split button";
  // Without the split style the split button shrinks to nothing and the main button takes its
  // place: 120 less the two borders is 118.
  drop.SetButtonStyle(TButtonStyle::bsButton);
  EXPECT_EQ(drop.SplitButton()->TBRControl::Width(), 0);
  EXPECT_EQ(drop.ButtonPart()->TBRControl::Width(), 118);
}

// A band for the timer: a custom container that says it is one.
class TTimerBand : public TBRCustomContainer {
public:
  using TBRCustomContainer::TBRCustomContainer;
  bool IsBand() const override { return true; }
};

TEST(TWebTimer, LoadsIntoTheBandHoldingItsTop) {
  RegisterAll();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // The registry outlives the test, so a repeated run would find the class registered already.
  // Loading creates the bands by this name, which is why registration comes before it.
  if (!registry.FindClass("TTimerBand"))
    registry.Register<TTimerBand>("TTimerBand", registry.FindClass("TBRCustomContainer"), ControlFactory<TTimerBand>());
  test::TDesign source;
  for (const auto &[name, top, height] : {std::tuple{"Band1", 0, 100}, std::tuple{"Band2", 100, 200}}) {
    auto *band = new TTimerBand(source.Root.get());
    band->SetName(name);
    band->SetParentControl(source.Root.get());
    band->SetBounds(0, top, 400, height);
  }
  auto *timer = new Timer(source.Root.get());
  timer->SetName("Timer1");
  timer->SetParentControl(source.Root.get());
  // Parented to the root, so its top of 120 counts from the root. Band2 spans 100 to 300 and holds
  // it; loading moves the timer there and makes the top relative, 120 - 100 = 20.
  timer->SetBounds(10, 120, 28, 28);
  timer->SetName("1 bad");
  EXPECT_EQ(timer->Name(), "Timer1") << "an invalid name leaves the old one";

  const auto loaded = test::Load(test::Save(*source.Root));
  auto *read = dynamic_cast<Timer *>(loaded->FindComponent("Timer1"));
  ASSERT_NE(read, nullptr);
  auto *band = dynamic_cast<TBRControl *>(read->DesignParent());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->Name(), "Band2");
  EXPECT_EQ(read->Top(), 20);
}

TEST(TFlash, StartsWithoutPlayerAddressesUnlessSet) {
  TStandardDesign d;
  Flash &plain = d.Add<Flash>("Flash1");
  EXPECT_EQ(plain.CodeBase(), "");
  EXPECT_EQ(plain.PlugInPage(), "");
  EXPECT_EQ(plain.Quality(), TFlashMovieQuality::fmHigh);
  EXPECT_TRUE(plain.Loop());
  // The player settings are global and are read when a Flash control is made. The first control
  // came before them and stays empty, and the second keeps its address although the settings are
  // cleared right after.
  SetFlashPlayerSettings({"https://player.example/cab", "https://player.example/"});
  Flash &configured = d.Add<Flash>("Flash2");
  SetFlashPlayerSettings({});
  EXPECT_EQ(configured.CodeBase(), "https://player.example/cab");
  configured.SetRenderInDesigner(true);
  const auto loaded = test::Load(test::Save(*d.Root));
  auto *read = dynamic_cast<Flash *>(loaded->FindComponent("Flash2"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->RenderInDesigner()) << "the switch is kept";
}

TEST(StandardControls, HintIsStoredOnlyWhenGivenAndLeavesTheSetupLineAlone) {
  struct TCase {
    const char *Class;
    bool Shown; // the inspector offers it
  };
  for (const TCase &c : {TCase{"Button", true}, TCase{"TextLabel", true}, TCase{"CheckBox", true},
                         TCase{"Image", true}, TCase{"Rectangle", true}, TCase{"Flash", true},
                         TCase{"ProgressBar", true}, TCase{"DropDown", true}, TCase{"Timer", false}}) {
    SCOPED_TRACE(c.Class);
    TStandardDesign d;
    const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(c.Class);
    ASSERT_NE(cls, nullptr);
    auto *control = dynamic_cast<TBRControl *>(cls->Create(d.Root.get()));
    ASSERT_NE(control, nullptr);
    control->SetName("Control1");
    control->SetParentControl(d.Root.get());
    // Taken before the hint is set, as the reference for the comparison at the end.
    const std::vector<std::string> lines = WriteSetupLines(*d.Root, "");
    EXPECT_EQ(test::Save(*d.Root).find("\x04Hint"), std::string::npos) << "an empty hint is not stored";
    const component::TPropertyInfo *hint = cls->FindProperty("Hint");
    ASSERT_NE(hint, nullptr);
    // The property exists on each of these classes, but the timer's is kept out of the published
    // ones, so the inspector does not offer it while the stream still stores it.
    EXPECT_EQ(FindPublishedProperty(*control, "Hint") != nullptr, c.Shown);
    // The text has a quote and a character of three UTF-8 bytes, so both quoting and encoding are
    // exercised by the round trip.
    hint->Set(*control, component::TValue(std::string("It's \xE2\x82\xAC 5")));
    const auto loaded = test::Load(test::Save(*d.Root));
    auto *read = dynamic_cast<TBRControl *>(loaded->FindComponent("Control1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Hint(), "It's \xE2\x82\xAC 5");
    EXPECT_EQ(WriteSetupLines(*loaded, ""), lines) << "no setup line carries the hint";
  }
}

TEST(StandardControls, DesignsRoundTripAndEmitFromTheirStoredValues) {
  TStandardDesign d;
  d.Add<Button>("Button1");
  CheckBox &box = d.Add<CheckBox>("CheckBox1");
  box.SetChecked(true);
  ListBox &list = d.Add<ListBox>("ListBox1");
  list.SetItems({"Red", "It's"});
  d.Add<ComboBox>("ComboBox1");
  d.Add<ProgressBar>("ProgressBar1");
  d.Add<DropDown>("DropDown1");
  d.Add<Timer>("Timer1");
  const std::string bytes = test::Save(*d.Root);
  const auto loaded = test::Load(bytes);
  // Saving what was loaded must give the same bytes, which catches a property that changes on
  // loading or is stored differently the second time.
  EXPECT_EQ(test::Save(*loaded), bytes);
  // These values come from real controls, not from the emitter's defaults. The check box says Yes
  // where a bare emitter writes No, and the timer's last argument is its own name where a bare
  // emitter writes an empty string.
  EXPECT_EQ(WriteSetupLines(*loaded, ""),
            (std::vector<std::string>{
                "Button1.SetupButtonAttrs(FALSE,FALSE,0);", "CheckBox1.SetupCheckBoxAttrs(True,Yes,False);",
                "ListBox1.SetupListBoxAttrs('Red`It''s',False);",
                "ComboBox1.SetupComboBoxAttrs(False,False,False,100,csDropDown,'','','');",
                "ProgressBar1.SetupProgressBarAttrs(0,100,50);",
                "DropDown1.SetupDropDownAttrs(bsDropDown,True,True,ppBottom,paPopupNear);",
                "Timer1.SetupTimerAttrs(True,1000,'Timer1');"}));
}

} // namespace
} // namespace bravel::controls
