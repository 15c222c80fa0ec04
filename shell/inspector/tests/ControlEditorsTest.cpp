// The environment's editors on the real control classes: a date-time
// edit's formats, a label's colour, an edit's mask and a sub-form's
// section.
#include "shell/inspector/InspectorRows.h"

#include <gtest/gtest.h>

#include "controls/Container.h"
#include "controls/DateTimeEdit.h"
#include "controls/FormSection.h"
#include "controls/LengthUnits.h"
#include "controls/Startup.h"
#include "controls/SubForm.h"
#include "controls/TextControls.h"
#include "shell/inspector/PropertyEditors.h"

namespace bravel::shell::inspector {
namespace {

// Runs the real control classes with the environment's own editors. The editor table is shared by
// the whole process, so it is emptied before it is filled: a binding left by another test could
// otherwise decide which editor a row gets.
class ControlEditorsTest : public ::testing::Test {
protected:
  void SetUp() override {
    controls::Initialize({});
    ClearPropertyEditors();
    RegisterEnvironmentEditors();
  }
  // The services go first, since they may hold lambdas that refer to locals of the test that has
  // just ended. The controls are finalized last, mirroring SetUp.
  void TearDown() override {
    SetInspectorServices({});
    ClearPropertyEditors();
    controls::Finalize();
  }
};

TEST_F(ControlEditorsTest, DateTimeEditFormatsShowTheirSamplesAndTakeTheirWords) {
  controls::TBRWinContainer root;
  auto *edit = new controls::DateTimeEdit(&root);
  edit->SetName("DateTimeEdit1");
  edit->SetFormat(controls::TDateTimeFormat::dfShort);
  TInspectorRows rows;
  rows.SetSelection({edit});
  TInspectorRow *format = rows.FindRow("Format");
  ASSERT_NE(format, nullptr);
  // Only the label and the closing parenthesis are compared, so the test does not depend on what
  // the sample between them says. rfind with position 0 is a starts-with check.
  EXPECT_EQ(format->Text.rfind("Short   (", 0), 0u) << format->Text;
  EXPECT_EQ(format->Text.back(), ')');
  const std::vector<std::string> values = format->Editor->Values(*format);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[3].rfind("Compact (", 0), 0u);
  // The bare word is enough, without its sample. "Compact" is the fourth value, index 3, and 3 is
  // what the edit then holds; "x" matches no word and leaves the 3 in place without an exception.
  rows.SetValueText(*format, "Compact");
  EXPECT_EQ(int(edit->Format()), 3);
  rows.SetValueText(*rows.FindRow("Format"), "x");
  EXPECT_EQ(int(edit->Format()), 3);
}

TEST_F(ControlEditorsTest, ALabelGivenAColourStopsBeingTransparent) {
  controls::TBRWinContainer root;
  auto *label = new controls::TextLabel(&root);
  label->SetName("Label1");
  TInspectorRows rows;
  rows.SetSelection({label});
  // One write changes two properties: the Transparent row is read below without having been
  // written itself.
  rows.SetValueText(*rows.FindRow("Color"), "clRed");
  EXPECT_EQ(rows.FindRow("Color")->Text, "clRed");
  EXPECT_EQ(rows.FindRow("Transparent")->Text, "False");
  // Read again, the label keeps its colour.
  label->Loaded();
  // Loaded runs behind the rows' back and a row's Text is a stored string, so it must be read
  // again before it can prove anything.
  rows.RefreshTexts();
  EXPECT_EQ(rows.FindRow("Color")->Text, "clRed");
}

TEST_F(ControlEditorsTest, LengthsOfControlsAndTheEditsMaskDialog) {
  controls::TBRWinContainer root;
  auto *edit = new controls::TextEdit(&root);
  edit->SetName("Edit1");
  int asked = 0;
  TInspectorServices services;
  services.MeasurementUnit = [] { return controls::TMeasurementUnit::ucsMilimeters; };
  // Counts the calls and answers true, as a confirmed dialog would; EditRow hands that answer on.
  services.EditMask = [&asked](component::TPersistent &) { return ++asked > 0; };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.SetSelection({edit});
  // The "px" suffix wins over the millimetres that the service names as the unit, so 20 is
  // converted as pixels.
  rows.SetValueText(*rows.FindRow("Left"), "20px");
  EXPECT_EQ(edit->Left(), controls::PixelsToUnits(20));
  TInspectorRow *mask = rows.FindRow("Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->Attributes & paDialog);
  EXPECT_TRUE(rows.EditRow(*mask));
  EXPECT_EQ(asked, 1);
}

TEST_F(ControlEditorsTest, ASubFormsSectionShowsItsFormsParametersAndWritesThemIntoItsContainerForm) {
  // Orders embeds Lines in Lines1; Lines is called with id and mode.
  std::vector<std::string> embedded;
  controls::TSubFormServices services;
  // A true answer with no records, as for Lines, means a known form that embeds nothing. The id=3
  // at the end of the Orders record is the value the Parameters.id row shows later.
  services.SubFormRecords = [](const std::string &form, std::vector<std::string> &records) {
    if (form == "Orders")
      records = {"Lines1,Lines,0,0,100,50,Yes,True,id=3"};
    return form == "Orders" || form == "Lines";
  };
  services.FormParameters = [](const std::string &form, std::vector<std::string> &names) {
    if (form == "Lines")
      names = {"id", "mode"};
    return form == "Lines";
  };
  services.SetEmbeddedProperty = [&embedded](const std::string &form, const std::string &control,
                                             const std::string &property, const std::string &value) {
    embedded.push_back(form + "." + control + "." + property + "=" + value);
  };
  controls::SetSubFormServices(services);
  controls::TBRWinContainer root;
  auto *sub = new controls::SubForm(&root);
  sub->SetName("SubForm1");
  sub->AssignForm("Orders");
  ASSERT_EQ(sub->RootSection()->Sections().size(), 1u);
  controls::TFormSection &section = *sub->RootSection()->Sections().front();
  sub->SelectSection(&section);

  TInspectorRows rows;
  // Must be set before SetSelection, which builds the rows through it.
  rows.Filter = [](const component::TPersistent &object, const component::TPropertyInfo &property) {
    return !controls::IsPropertyHidden(object, property.Name);
  };
  rows.SetSelection({sub->InspectSection()});
  std::vector<std::string> names;
  for (const auto &row : rows.Root().Children)
    names.push_back(row->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Form", "Parameters"})) << "Name and Tag are hidden";
  EXPECT_EQ(rows.FindRow("Form")->Text, "Lines");
  TInspectorRow *parameters = rows.FindRow("Parameters");
  ASSERT_NE(parameters, nullptr);
  EXPECT_TRUE(parameters->Attributes & paSubProperties);
  ASSERT_EQ(parameters->Children.size(), 2u);
  EXPECT_EQ(parameters->Children[0]->Name, "id");
  EXPECT_EQ(parameters->Children[1]->Name, "mode");
  EXPECT_EQ(rows.FindRow("Parameters.id")->Text, "3");
  EXPECT_EQ(rows.FindRow("Parameters.mode")->Text, "") << "not given yet";

  // Each write reaches the section and its sub-form control in Orders;
  // the rows read the values again.
  struct TCase {
    const char *Path, *Text, *Params, *Id, *Mode;
  };
  // The cases build on each other. Starting from id=3, writing mode adds to the list and writing
  // id replaces only its own entry, while writing the whole Parameters text replaces everything:
  // after "mode=grid" the id row still exists but is empty.
  for (const TCase &c : {TCase{"Parameters.mode", "list", R"("id=3","mode=list")", "3", "list"},
                         TCase{"Parameters.id", "7", R"("id=7","mode=list")", "7", "list"},
                         TCase{"Parameters", "mode=grid", R"("mode=grid")", "", "grid"}}) {
    SCOPED_TRACE(c.Path);
    // Looked up anew in each round, because a write may build the rows again and leave an older
    // pointer dangling.
    TInspectorRow *row = rows.FindRow(c.Path);
    ASSERT_NE(row, nullptr);
    rows.SetValueText(*row, c.Text);
    EXPECT_EQ(section.FormParams(), c.Params);
    ASSERT_FALSE(embedded.empty());
    EXPECT_EQ(embedded.back(), std::string("Orders.Lines1.Parameters=") + c.Params);
    EXPECT_EQ(rows.FindRow("Parameters")->Text, c.Params);
    EXPECT_EQ(rows.FindRow("Parameters.id")->Text, c.Id);
    EXPECT_EQ(rows.FindRow("Parameters.mode")->Text, c.Mode);
  }

  // Without a picked section there is nothing to write into.
  sub->ClearSelectedSection();
  // The second argument forces a rebuild even if the selected object is the same as before.
  rows.SetSelection({sub->InspectSection()}, true);
  EXPECT_TRUE(rows.FindRow("Parameters")->Children.empty());
  const size_t writes = embedded.size();
  rows.SetValueText(*rows.FindRow("Parameters"), "id=1");
  EXPECT_EQ(embedded.size(), writes);
  EXPECT_EQ(section.FormParams(), R"("mode=grid")");
  // TearDown resets only the inspector's services. These hold a reference to the local list of
  // writes, so the test takes them out itself.
  controls::SetSubFormServices({});
}

} // namespace
} // namespace bravel::shell::inspector
