// The generated layout of new forms and reports on a recording builder:
// the per-field choice, columns, label and value pairs and band captions.
#include "project/DocumentLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/DataTypeManager.h"

namespace bravel::project {
namespace {

// A document of bands holding controls; labels auto-size to 6 pixels a
// character and 13 high, other controls start 20 high.
class TRecordingBuilder : public TDocumentBuilder {
public:
  // The starting size of 75 by 20 shows up in the expected results: a control that the layout does
  // not make higher stays 20 high.
  struct TItem {
    TLayoutBand Band;
    std::string Class, Name;
    int Left = 0, Top = 0, Width = 75, Height = 20;
    std::map<std::string, std::string> Properties;
    bool ColumnLook = false;
    std::string Style;
  };
  // The bands given here are the ones the document has. Each test picks them to steer which
  // controls the layout makes.
  explicit TRecordingBuilder(std::vector<TLayoutBand> bands) : FBands(std::move(bands)) {}

  bool HasBand(TLayoutBand band) override {
    for (TLayoutBand b : FBands)
      if (b == band)
        return true;
    return false;
  }
  // Returns null for the class "Unknown", so a test can see how the layout deals with a control
  // that cannot be made.
  TControl CreateControl(TLayoutBand band, const std::string &className, const std::string &name) override {
    if (className == "Unknown")
      return nullptr;
    Items.push_back(std::make_unique<TItem>());
    TItem &item = *Items.back();
    item.Band = band, item.Class = className, item.Name = name;
    return &item;
  }
  static TItem &I(TControl control) { return *static_cast<TItem *>(control); }
  void SetBounds(TControl control, int left, int top, int width, int height) override {
    TItem &item = I(control);
    item.Left = left, item.Top = top, item.Width = width, item.Height = height;
  }
  void GetBounds(TControl control, int &left, int &top, int &width, int &height) override {
    TItem &item = I(control);
    left = item.Left, top = item.Top, width = item.Width, height = item.Height;
  }
  // The caption must be set before this call, as the width comes from it: "ID" gives 12 pixels,
  // and no caption gives 0.
  void AutoSizeControl(TControl control) override {
    TItem &item = I(control);
    item.Width = 6 * int(item.Properties["Caption"].size());
    item.Height = 13;
  }
  // Text is the one property that depends on the class: only a TextEdit has it. Any other name is
  // accepted for every control.
  bool HasProperty(TControl control, const std::string &name) override {
    return name != "Text" || I(control).Class == "TextEdit";
  }
  void SetProperty(TControl control, const std::string &name, const std::string &value) override {
    I(control).Properties[name] = value;
  }
  bool IsLabel(TControl control) override { return I(control).Class == "TextLabel"; }
  void SetColumnLook(TControl control) override { I(control).ColumnLook = true; }
  void ApplyStyle(TControl control, const std::string &style) override { I(control).Style = style; }
  void SetBorderSides(TControl control, int sides) override { I(control).Properties["BorderSides"] = std::to_string(sides); }
  // Kept as letters: "B" for bold, "I" for italic, "BI" for both and an empty string for neither.
  void SetFontStyle(TControl control, bool bold, bool italic) override {
    I(control).Properties["Font.Style"] = std::string(bold ? "B" : "") + (italic ? "I" : "");
  }
  void SetBandHeight(TLayoutBand band, int height) override { Heights[band] = height; }
  // A band whose height was never set reads as 0.
  int BandHeight(TLayoutBand band) override { return Heights[band]; }
  void SetBandLayout(TLayoutBand band, int layout) override { Layouts[band] = layout; }
  void SetNavigationBar(TLayoutBand band, const std::string &description) override { Bars[band] = description; }
  void SetContentWidth(int width) override { ContentWidth = width; }

  // Returns the first control with that name, or null, which the tests use to show that a control
  // was not made.
  TItem *Find(const std::string &name) {
    for (auto &item : Items)
      if (item->Name == name)
        return item.get();
    return nullptr;
  }
  // Gives "left,top,width,height", or "none" for a missing control, so that a failed comparison
  // shows the whole position at once.
  std::string Bounds(const std::string &name) {
    TItem *item = Find(name);
    if (!item)
      return "none";
    return std::to_string(item->Left) + "," + std::to_string(item->Top) + "," + std::to_string(item->Width) + "," +
           std::to_string(item->Height);
  }

  // The layout holds plain pointers to the items, so each one is allocated by itself. Stored
  // directly in the vector, they would move when it grows.
  std::vector<std::unique_ptr<TItem>> Items;
  std::map<TLayoutBand, int> Heights, Layouts;
  std::map<TLayoutBand, std::string> Bars;
  int ContentWidth = 0;

private:
  std::vector<TLayoutBand> FBands;
};

TEST(WizardControlInfo, DefaultChoiceFollowsTheFieldKind) {
  // Labels changes the detail control only: a text field turns from TextEdit to TextLabel, while
  // its edit control stays TextEdit. Yes/no fields, links and pictures ignore it. An empty Edit
  // means that the field gets no edit control.
  struct TCase {
    int Kind;
    bool Labels;
    const char *Detail, *Edit;
    bool Narrow;
  } cases[] = {
      {database::gdtYesNo, true, "CheckBox", "CheckBox", false},
      {database::gdtInteger, false, "TextEdit", "TextEdit", true},
      {database::gdtCurrency, true, "TextLabel", "TextEdit", true},
      {database::gdtDate, false, "DateTimeEdit", "DateTimeEdit", false},
      {database::gdtTimeStamp, true, "TextLabel", "DateTimeEdit", false},
      {database::gdtHyperLink, false, "Hyperlink", "", false},
      {database::gdtLinkedDocument, true, "Hyperlink", "", false},
      {database::gdtMemo, false, "TextEdit (Multiline)", "TextEdit (Multiline)", false},
      {database::gdtPicture, false, "Image", "", false},
      {database::gdtText, false, "TextEdit", "TextEdit", false},
      {database::gdtText, true, "TextLabel", "TextEdit", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    const TWizardControlInfo info = TWizardControlInfo::Default("F", c.Kind, c.Labels);
    EXPECT_EQ(info.DetailChoice(), c.Detail);
    EXPECT_EQ(info.EditChoice(), c.Edit);
    EXPECT_EQ(info.Narrow, c.Narrow);
  }
}

TEST(WizardControlInfo, ChoiceTextsSetTypeAndFlags) {
  TWizardControlInfo info = TWizardControlInfo::Default("F", database::gdtText, true);
  // A hyperlink is no control type of its own in the detail choice: it becomes a TextLabel with a
  // flag. The text is matched in any letter case.
  info.SetDetailChoice("hyperlink");
  EXPECT_EQ(info.ControlType, "TextLabel");
  EXPECT_TRUE(info.IsHyperlink);
  // The suffix is cut off and becomes the Multiline flag, whatever its case. A new choice also
  // replaces the flags of the one before, so the hyperlink is gone.
  info.SetDetailChoice("TextLabel (MultiLine)");
  EXPECT_EQ(info.ControlType, "TextLabel");
  EXPECT_TRUE(info.Multiline);
  EXPECT_FALSE(info.IsHyperlink);
  // Reads back without a suffix, so the multiline setting of the choice before is not carried
  // over.
  info.SetDetailChoice("ComboBox");
  EXPECT_EQ(info.DetailChoice(), "ComboBox");
  info.SetEditChoice("TextEdit (Multiline)");
  EXPECT_EQ(info.EditType, "TextEdit");
  EXPECT_TRUE(info.EditMultiline);
  // The hyperlink rule is the detail choice's only.
  info.SetEditChoice("Hyperlink");
  EXPECT_EQ(info.EditType, "Hyperlink");
  EXPECT_FALSE(info.EditMultiline);
}

// One narrow field, one wide field and a picture without an edit control: together they cover the
// column widths and the missing control.
std::vector<TWizardControlInfo> Entries(bool labels) {
  return {TWizardControlInfo::Default("ID", database::gdtInteger, labels),
          TWizardControlInfo::Default("Description", database::gdtText, labels),
          TWizardControlInfo::Default("Photo", database::gdtPicture, labels)};
}

TEST(DocumentLayout, ContinuousColumnsTakeTheirWidestControl) {
  TRecordingBuilder builder({lbDocumentHeader, lbDetail, lbEditable});
  GenerateDocumentControls(builder, Entries(true), true, true);
  // The expected widths go through the same conversion as the layout's, so the test does not
  // depend on how many pixels a micrometre gives.
  const int narrow = MicrometresToPixels(30000), wide = MicrometresToPixels(50000);
  // From x = 2, each column 4 pixels in.
  EXPECT_EQ(builder.Bounds("Column_ID"), "6,1," + std::to_string(narrow) + ",13");
  EXPECT_EQ(builder.Bounds("Cell_ID"), "6,1," + std::to_string(narrow) + ",20");
  EXPECT_EQ(builder.Bounds("Edit_ID"), "6,1," + std::to_string(narrow) + ",20");
  // The second column starts where the first one ends: the offset of 6 plus the narrow width.
  const int second = 6 + narrow;
  EXPECT_EQ(builder.Bounds("Column_Description"), std::to_string(second) + ",1," + std::to_string(wide) + ",13");
  // An image has no edit control, and is as high as 50000 µm.
  EXPECT_EQ(builder.Find("Edit_Photo"), nullptr);
  // The picture is the tallest control of the detail band and so sets the band's height, checked
  // further down.
  EXPECT_EQ(builder.Find("Cell_Photo")->Height, MicrometresToPixels(50000));
  EXPECT_TRUE(builder.Find("Column_ID")->ColumnLook);
  EXPECT_TRUE(builder.Find("Cell_Description")->ColumnLook);
  // A value control that is no label is shown disabled.
  EXPECT_EQ(builder.Find("Cell_Photo")->Properties["Enabled"], "False");
  EXPECT_EQ(builder.Find("Edit_ID")->Style, "Simple");
  EXPECT_EQ(builder.Find("Edit_ID")->Properties["BorderSides"], "4");
  EXPECT_EQ(builder.Find("Cell_ID")->Properties["DataField"], "ID");
  // The header band is as high as its labels, which auto-size to 13.
  EXPECT_EQ(builder.Heights[lbDocumentHeader], 13);
  EXPECT_EQ(builder.Heights[lbDetail], MicrometresToPixels(50000));
  // One narrow and two wide columns, with 2 pixels added at either end.
  EXPECT_EQ(builder.ContentWidth, 2 + narrow + wide + wide + 2);
  EXPECT_EQ(builder.Layouts[lbDetail], 2);
}

TEST(DocumentLayout, WithoutHeaderEachColumnIsItsOwnControlsWidth) {
  TRecordingBuilder builder({lbDetail});
  std::vector<TWizardControlInfo> entries = Entries(true);
  entries[0].ControlType = "Unknown";
  GenerateDocumentControls(builder, entries, true, false);
  // The unknown class is skipped, and takes no room.
  EXPECT_EQ(builder.Find("Cell_ID"), nullptr);
  // Without a document header there is no band for column captions, so none are made.
  EXPECT_EQ(builder.Find("Column_Description"), nullptr);
  EXPECT_EQ(builder.Bounds("Cell_Description"), "6,1," + std::to_string(MicrometresToPixels(50000)) + ",20");
  // Photo follows directly on Description, which shows that the skipped ID left no gap before
  // either of them.
  EXPECT_EQ(builder.Find("Cell_Photo")->Left, 6 + MicrometresToPixels(50000));
}

TEST(DocumentLayout, SinglePairsMoveRightOfTheWidestLabel) {
  TRecordingBuilder builder({lbDetail});
  std::vector<TWizardControlInfo> entries = Entries(true);
  // A second control for a field gets the name with 2 appended.
  entries.push_back(entries[0]);
  GenerateDocumentControls(builder, entries, false, false);
  // The widest label sets one left edge for all value controls. "Description" has 11 characters,
  // so 66 pixels, then 20 pixels of space, all moved right by the margin of 5000 µm.
  const int left = 6 * int(std::string("Description").size()) + 20 + MicrometresToPixels(5000);
  const int label = MicrometresToPixels(5000), gap = MicrometresToPixels(3000);
  // The label keeps its own width of 12, for two characters. Only the value controls are lined up.
  EXPECT_EQ(builder.Bounds("Label_ID"), std::to_string(label) + "," + std::to_string(label) + ",12,13");
  EXPECT_EQ(builder.Find("Control_ID")->Left, left);
  // A row is as high as its value control, 20 pixels, and not as its label, which has 13. The gap
  // comes on top.
  EXPECT_EQ(builder.Find("Control_Description")->Top, label + 20 + gap);
  // The image is 50000 µm high: the next pair starts 3000 µm below it.
  const int photoTop = label + 2 * (20 + gap);
  EXPECT_EQ(builder.Find("Control_Photo")->Top, photoTop);
  EXPECT_EQ(builder.Find("Label_ID2")->Top, photoTop + MicrometresToPixels(50000) + gap);
  EXPECT_EQ(builder.Find("Control_ID2")->Left, left);
  // The band ends one gap below the last pair, whose control is 20 high.
  EXPECT_EQ(builder.Heights[lbDetail], photoTop + MicrometresToPixels(50000) + gap + 20 + gap);
}

TEST(DocumentLayout, BandCaptionsStackABarAndALabel) {
  TRecordingBuilder builder({lbDocumentHeader, lbDocumentFooter, lbDetail});
  AddBandCaption(builder, lbDocumentFooter, true, "Buttons:Refresh;", "click here", true);
  // The bar takes 10000 µm and the label 15000 µm. They are converted one by one and then added,
  // since converting the sum could round differently.
  const int height = MicrometresToPixels(10000) + MicrometresToPixels(15000);
  EXPECT_EQ(builder.Heights[lbDocumentFooter], height);
  EXPECT_EQ(builder.Bars[lbDocumentFooter], "Buttons:Refresh;");
  // The label is 5000 µm high and ends 5000 µm above the bottom of the band, so its top is the
  // height less both. It starts 5000 µm from the left and is 100000 µm wide.
  EXPECT_EQ(builder.Bounds("TextLabel_DocumentFooter"),
            std::to_string(MicrometresToPixels(5000)) + "," +
                std::to_string(height - MicrometresToPixels(5000) - MicrometresToPixels(5000)) + "," +
                std::to_string(MicrometresToPixels(100000)) + "," + std::to_string(MicrometresToPixels(5000)));
  EXPECT_EQ(builder.Find("TextLabel_DocumentFooter")->Properties["Font.Style"], "I");
  // With neither a bar nor a label asked for, the text "title" is ignored and the band adds up to
  // no height at all.
  AddBandCaption(builder, lbDocumentHeader, false, "", "title", false);
  EXPECT_EQ(builder.Heights[lbDocumentHeader], 0);
  // A band the document does not have gets nothing.
  AddBandCaption(builder, lbPageHeader, false, "", "page", true);
  EXPECT_EQ(builder.Find("TextLabel_PageHeader"), nullptr);
}

} // namespace
} // namespace bravel::project
