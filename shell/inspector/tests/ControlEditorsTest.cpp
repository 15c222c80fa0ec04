// The environment's editors on the real control classes: a date-time
// edit's formats, a label's colour and an edit's mask.
#include "shell/inspector/InspectorRows.h"

#include <gtest/gtest.h>

#include "controls/Container.h"
#include "controls/DateTimeEdit.h"
#include "controls/LengthUnits.h"
#include "controls/Startup.h"
#include "controls/TextControls.h"
#include "shell/inspector/PropertyEditors.h"

namespace bravel::shell::inspector {
namespace {

class ControlEditorsTest : public ::testing::Test {
protected:
  void SetUp() override {
    controls::Initialize({});
    ClearPropertyEditors();
    RegisterEnvironmentEditors();
  }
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
  EXPECT_EQ(format->Text.rfind("Short   (", 0), 0u) << format->Text;
  EXPECT_EQ(format->Text.back(), ')');
  const std::vector<std::string> values = format->Editor->Values(*format);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[3].rfind("Compact (", 0), 0u);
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
  rows.SetValueText(*rows.FindRow("Color"), "clRed");
  EXPECT_EQ(rows.FindRow("Color")->Text, "clRed");
  EXPECT_EQ(rows.FindRow("Transparent")->Text, "False");
  // Read again, the label keeps its colour.
  label->Loaded();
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
  services.EditMask = [&asked](component::TPersistent &) { return ++asked > 0; };
  SetInspectorServices(services);
  TInspectorRows rows;
  rows.SetSelection({edit});
  rows.SetValueText(*rows.FindRow("Left"), "20px");
  EXPECT_EQ(edit->Left(), controls::PixelsToUnits(20));
  TInspectorRow *mask = rows.FindRow("Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->Attributes & paDialog);
  EXPECT_TRUE(rows.EditRow(*mask));
  EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace bravel::shell::inspector
