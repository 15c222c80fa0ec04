// The style debug text read back into a style list and its
// transformations, and the style keys of the debug style list.
#include "themes/gui/StyleDebug.h"

#include "platform/rtl/StringList.h"
#include "themes/ControlStyles.h"
#include "themes/GraphicTransforms.h"
#include "themes/Themes.h"
#include "themes/ThemedProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

// The fixture holds the three lists the debug text covers: style lines, transformations and
// removed names. gtest builds a new fixture for each test, so a test starts with empty lists and
// calls Fill itself when it needs content.
class StyleDebugTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterStyleClasses(); }

  // A list with a colour and a font size, and two transformations.
  void Fill() {
    Properties.AssignLines({"Color=255", "Width=3"});
    Properties.FontPart()->AssignLines({"Size=12"});
    // Passing true creates the transformation when the list lacks it, so the result can be used
    // directly. ParamsOf passes false and must check for null.
    Transformations.FindTransformation("Glow", true)->Parameters()->AddParam("Size", TParamValue::OfInteger(4));
    Transformations.FindTransformation("Shadow", true)->Parameters()->AddParam("Depth", TParamValue::OfInteger(2));
  }

  // A missing transformation gives an empty result, and so does one without parameters. Tests that
  // must tell the two apart also check Transformations.Count().
  std::vector<std::string> ParamsOf(const std::string &name) {
    std::vector<std::string> found;
    TGraphicTransformation *transformation = Transformations.FindTransformation(name, false);
    if (!transformation)
      return found;
    for (int i = 0; i < transformation->Parameters()->Count(); ++i)
      found.push_back(transformation->Parameters()->Param(i)->ParamName() + "=" +
                      transformation->Parameters()->Param(i)->ParamValue().AsText());
    return found;
  }

  // Returns the list's own lines in order. The font part is a list of its own and has to be passed
  // in separately through FontPart().
  static std::vector<std::string> LinesOf(const TThemedProperties &list) {
    std::vector<std::string> lines;
    for (const TThemedLine &line : list.Lines())
      lines.push_back(line.Text());
    return lines;
  }

  TStyleThemedProperties Properties{nullptr};
  TGraphicTransformations Transformations;
  rtl::TStringList Removed;
};

TEST_F(StyleDebugTest, WrittenTextIsAlignedInSectionsAndReadsBackUnchanged) {
  Fill();
  Removed.Add("Glare");
  const std::vector<std::string> text = WriteStyleText(Properties, &Transformations, &Removed);
  // The list's own lines come first without a heading, and each section follows a blank line.
  // "Color=255" gains spaces around the equals sign, and a removed name is written as a key with
  // nothing after it.
  EXPECT_EQ(text, (std::vector<std::string>{"Color = 255", "Width = 3", "", "[Font]", "Size = 12", "",
                                            "[Transformation.Glow]", "Size = 4", "", "[Transformation.Shadow]",
                                            "Depth = 2", "", "[RemovedTransforms]", "Glare = "}));
  // The text goes back into the same three objects it was written from, so parsing has to replace
  // their content. If it appended, a second Glare or a doubled parameter would show in the next
  // write.
  ParseStyleText(text, Properties, &Removed, Transformations);
  EXPECT_EQ(WriteStyleText(Properties, &Transformations, &Removed), text);
}

TEST_F(StyleDebugTest, ReadsSectionsWhateverTheSpacingAndCase) {
  struct TCase {
    const char *Name;
    std::vector<std::string> Text;
    std::vector<std::string> Own, Font, Glow, RemovedNames;
    int TransformCount;
  };
  // In the third case no section names Glow or Shadow, so both go and the count is 0, while Glare
  // stays because the removed list has no section either. In the last case the font keeps Size=12
  // from Fill, A=1 and B=2 vanish with their sections, and Shadow alone remains.
  const std::vector<TCase> cases = {
      {"spaces around =",
       {"Color = 100", "  Width   =  7 ", "", "[Font]", "Size = 9", "[Transformation.Glow]", "Size = 6",
        "Color = red", "[removedtransforms]", "Shadow"},
       {"Color=100", "Width=7"}, {"Size=9"}, {"Size=6", "Color=red"}, {"Shadow"}, 1},
      {"no spaces, upper-case prefix",
       {"Color=100", "Width=7", "[Font]", "Size=9", "[TRANSFORMATION.Glow]", "Size=6", "Color=red",
        "[RemovedTransforms]", "Shadow"},
       {"Color=100", "Width=7"}, {"Size=9"}, {"Size=6", "Color=red"}, {"Shadow"}, 1},
      {"no transformation section removes them all",
       {"Color=1", "[Font]", "Size=10"}, {"Color=1"}, {"Size=10"}, {}, {"Glare"}, 0},
      {"unknown and unnamed sections are ignored",
       {"Color=1", "[Nothing]", "A=1", "[", "B=2", "[Transformation.Shadow]", "Depth=5"},
       {"Color=1"}, {"Size=12"}, {}, {"Glare"}, 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Properties.Clear();
    Transformations.Clear();
    Removed.Clear();
    // With Glare present beforehand, a case that has a removed section must end with Shadow alone,
    // and a case without one must still hold Glare.
    Removed.Add("Glare");
    Fill();
    ParseStyleText(c.Text, Properties, &Removed, Transformations);
    EXPECT_EQ(LinesOf(Properties), c.Own);
    EXPECT_EQ(LinesOf(*Properties.FontPart()), c.Font);
    EXPECT_EQ(ParamsOf("Glow"), c.Glow);
    EXPECT_EQ(Transformations.Count(), c.TransformCount);
    std::vector<std::string> removed;
    for (int i = 0; i < Removed.Count(); ++i)
      removed.push_back(Removed.Get(i));
    EXPECT_EQ(removed, c.RemovedNames);
  }
}

TEST_F(StyleDebugTest, EmptyTextChangesNothingAndAMissingRemovedListIsSkipped) {
  Fill();
  // Empty text is a special case: text that has lines but no transformation section would remove
  // both transformations.
  ParseStyleText({}, Properties, &Removed, Transformations);
  EXPECT_EQ(Transformations.Count(), 2);
  EXPECT_EQ(LinesOf(Properties), (std::vector<std::string>{"Color=255", "Width=3"}));
  // A theme style has no removed list: its section is read over.
  ParseStyleText({"Color=2", "[RemovedTransforms]", "Glow", "[Transformation.Glow]", "Size=1"}, Properties, nullptr,
                 Transformations);
  // Width=3 is not in the new text, so it is dropped and not merged with the new colour.
  EXPECT_EQ(LinesOf(Properties), (std::vector<std::string>{"Color=2"}));
  EXPECT_EQ(ParamsOf("Glow"), (std::vector<std::string>{"Size=1"}));
  // Shadow has no section in the text and is removed. Glow stays, with its size changed from 4 to
  // 1.
  EXPECT_EQ(Transformations.Count(), 1);
}

TEST(StyleKeyTest, KeysSplitIntoClassStyleAndState) {
  struct TCase {
    std::string Key;
    bool Splits;
    std::string Class, Style, State;
  };
  // Dots and commas both separate the parts, and the state may be left out. A class alone is not a
  // full key: the split returns false and the three results stay empty.
  const std::vector<TCase> cases = {
      {"TWebButton.Default", true, "TWebButton", "Default", ""},
      {"TWebButton.Default.MouseOver", true, "TWebButton", "Default", "MouseOver"},
      {"TWebButton,Big,Disabled", true, "TWebButton", "Big", "Disabled"},
      {"TWebButton", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    std::string cls, style, state;
    EXPECT_EQ(SplitStyleKey(c.Key, cls, style, state), c.Splits);
    EXPECT_EQ(cls + "|" + style + "|" + state, c.Class + "|" + c.Style + "|" + c.State);
    // StyleKey joins with dots, so the key written with commas would come back as
    // "TWebButton.Big.Disabled" and cannot be compared with its source.
    if (c.Splits && c.Key.find(',') == std::string::npos) {
      EXPECT_EQ(StyleKey(cls, style, state), c.Key);
    }
  }
  EXPECT_EQ(StyleKey("TWebLabel", "Title", ""), "TWebLabel.Title");
  EXPECT_EQ(StyleKey("TWebLabel", "Title", "MouseOver"), "TWebLabel.Title.MouseOver");
}

} // namespace
} // namespace bravel::themes::gui
