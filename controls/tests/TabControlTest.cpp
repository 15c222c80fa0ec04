// The tab control: the tab row's rectangles, adding and removing sheets,
// hidden tabs, the setup lines and a stored control read back.
#include "controls/TabControl.h"

#include "controls/FormDescription.h"
#include "controls/LengthUnits.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"

#include "foundation/ServiceRegistry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Every character 5 pixels wide, 10 high.
struct TFixedMeasure : TTextMeasure {
  // The font is ignored, so the expected positions don't depend on the fonts installed. A text of
  // 6 characters measures 30 by 10.
  TPoint Measure(const TBRFont &, const std::string &text) override { return TPoint{int(text.size()) * 5, 10}; }
  // Offers this object as the text measuring service for as long as it lives.
  foundation::TScopedService<TTextMeasure> Registered{*this};
};

// Measure is a member, so the service is in place before any test can create a tab control and
// have its captions measured.
struct TTabDesign : test::TDesign {
  TFixedMeasure Measure;
  TTabDesign() { RegisterTabControlClasses(); }
  // Gives a control with the requested number of sheets, from 1 up. The loop starts at 1 to allow
  // for the sheet that comes with placing, so asking for 0 would still give one.
  TabControl &AddTabControl(int sheets) {
    auto *control = new TabControl(Root.get());
    control->SetName("TabControl1");
    control->SetParentControl(Root.get());
    // Placing it made the first sheet.
    for (int i = 1; i < sheets; ++i)
      control->AddNewSheet();
    return *control;
  }
};

TEST(TabControl, TabRectanglesStartAfterEachEarlierTab) {
  struct TCase {
    const char *Name;
    int Index, FirstShown, ControlTop, SheetTop;
    TRect Expected;
  };
  const std::vector<int> widths = {40, 50, 60};
  // The row starts at 5 and tabs are 4 apart. The second tab begins at 5 + 40 + 4 = 49 and ends at
  // 49 + 50 = 99, and the third begins at 103. With the first tab hidden, the second takes 5 to 55
  // and the third 59 to 119. A control border of 2 moves the top and the bottom, whereas a sheet
  // border of 3 lengthens the tab downwards to 27. An index before the first shown tab or past the
  // last gives an empty rectangle.
  const TCase cases[] = {
      {"first", 0, 0, 0, 0, {5, 0, 45, 24}},
      {"second", 1, 0, 0, 0, {49, 0, 99, 24}},
      {"third", 2, 0, 0, 0, {103, 0, 163, 24}},
      {"under a top border", 1, 0, 2, 0, {49, 2, 99, 26}},
      {"over a sheet border", 0, 0, 0, 3, {5, 0, 45, 27}},
      {"before the first shown", 0, 1, 0, 0, {}},
      {"after a hidden first", 2, 1, 0, 0, {59, 0, 119, 24}},
      {"out of range", 3, 0, 0, 0, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TRect r = ComputeTabRect(widths, c.Index, c.FirstShown, 24, c.ControlTop, c.SheetTop);
    EXPECT_EQ(r.Left, c.Expected.Left);
    EXPECT_EQ(r.Top, c.Expected.Top);
    EXPECT_EQ(r.Right, c.Expected.Right);
    EXPECT_EQ(r.Bottom, c.Expected.Bottom);
  }
}

TEST(TabControl, NewSheetsAreNamedCaptionedAndLaidOut) {
  TTabDesign design;
  auto *placed = new TabControl(design.Root.get());
  placed->SetParentControl(design.Root.get());
  EXPECT_EQ(placed->Sheets().size(), 1u);
  delete placed;
  auto *made = new TabControl(design.Root.get());
  made->SetName("TabControl1");
  TabControl &control = *made;
  // Called before placing, this leads to two sheets, where placing alone gave the control above
  // one.
  control.ResetSizeFromStyle();
  control.SetParentControl(design.Root.get());
  ASSERT_EQ(control.Sheets().size(), 2u);
  EXPECT_EQ(control.Sheets()[0]->Name(), "TabSheet1");
  EXPECT_EQ(control.Sheets()[1]->Name(), "TabSheet2");
  EXPECT_EQ(control.Sheets()[0]->SheetCaption(), " Tab1 ");
  EXPECT_EQ(control.Sheets()[1]->SheetCaption(), " Tab2 ");
  EXPECT_EQ(control.Sheets()[1]->TabButton()->Name(), "TabButton2");
  // The sheet added last becomes the active one; tests that begin with AddTabControl build on
  // this.
  EXPECT_EQ(control.ActivePage(), control.Sheets()[1]);
  // " Tab1 " is 6 characters: 30 pixels plus 6 padding on each side.
  const TWebTabButton &second = *control.Sheets()[1]->TabButton();
  // The row's start of 5, the first tab's width of 42 and the gap of 4 put the second tab at 51,
  // so it ends at 93.
  EXPECT_EQ(second.TBRControl::Left(), 5 + 42 + 4);
  EXPECT_EQ(second.TBRControl::Width(), 42);
  // The sheet's top border joins the tab to it.
  EXPECT_EQ(second.TBRControl::Height(), 25);
  // The sheet spans the control's width of 150 and takes what the tab row leaves of its height: 50
  // - 24 = 26.
  const TWebTabSheet &sheet = *control.Sheets()[0];
  EXPECT_EQ(sheet.TBRControl::Top(), 24);
  EXPECT_EQ(sheet.TBRControl::Width(), 150);
  EXPECT_EQ(sheet.TBRControl::Height(), 50 - 24);
  // The first tab covers 5 to 47 and the second 51 to 93, so x = 10 and x = 60 fall inside them.
  // At y = 30 the point is below the row and hits no tab.
  EXPECT_EQ(control.TabAtPoint({10, 5}), 0);
  EXPECT_EQ(control.TabAtPoint({60, 5}), 1);
  EXPECT_EQ(control.TabAtPoint({10, 30}), -1);
}

TEST(TabControl, RemovingASheetActivatesItsNeighbour) {
  struct TCase {
    const char *Name;
    int Removed;
    int Active; // index in the remaining sheets, -1 for none
  };
  // The sheet after the removed one takes over, and the one before it if there is none after.
  // Removing index 1 of three leaves index 1 active, which is the former third sheet; removing
  // index 2 falls back to index 1.
  const TCase cases[] = {{"last of three", 2, 1}, {"middle of three", 1, 1}, {"first of three", 0, 0}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TTabDesign design;
    TabControl &control = design.AddTabControl(3);
    TWebTabSheet *removed = control.Sheets()[size_t(c.Removed)];
    // Made active first, since it is the loss of the active sheet that forces a new choice.
    control.SetActivePage(removed);
    const std::vector<TWebTabSheet *> before = control.Sheets();
    delete removed;
    ASSERT_EQ(control.Sheets().size(), 2u);
    EXPECT_EQ(control.ActivePage(), control.Sheets()[size_t(c.Active)]);
    // Its button went with it.
    EXPECT_EQ(design.Root->FindComponent("TabButton" + std::to_string(c.Removed + 1)), nullptr);
  }
}

TEST(TabControl, DeletingATabButtonDeletesItsSheet) {
  TTabDesign design;
  TabControl &control = design.AddTabControl(2);
  // The counterpart of the test above: there the sheet took its button along, here the button
  // takes its sheet. Deletion can begin at either end, so neither may delete the other a second
  // time.
  delete control.Sheets()[0]->TabButton();
  ASSERT_EQ(control.Sheets().size(), 1u);
  EXPECT_EQ(design.Root->FindComponent("TabSheet1"), nullptr);
  EXPECT_EQ(control.ActivePage(), control.Sheets()[0]);
}

TEST(TabControl, HiddenTabsLetTheSheetsFillTheControl) {
  TTabDesign design;
  TabControl &control = design.AddTabControl(1);
  control.SetHideTabs(true);
  EXPECT_EQ(control.TabHeight(), 0);
  const TWebTabSheet &sheet = *control.Sheets()[0];
  EXPECT_EQ(sheet.TBRControl::Top(), 0);
  // With no tab row the sheet gets the control's full height of 100.
  EXPECT_EQ(sheet.TBRControl::Height(), 100);
  control.SetHideTabs(false);
  // Hiding reports a height of 0 but must not lose the real one, which returns when the tabs are
  // shown again.
  EXPECT_EQ(control.TabHeight(), DefaultTabHeight);
  EXPECT_EQ(sheet.TBRControl::Top(), 24);
}

TEST(TabControl, NextAndPreviousWrapAround) {
  TTabDesign design;
  TabControl &control = design.AddTabControl(3);
  // The third sheet is active after set-up, so the next tab wraps round to the first, and the
  // previous one from there wraps back to the third.
  control.NextTab();
  EXPECT_EQ(control.ActivePage(), control.Sheets()[0]);
  control.PreviousTab();
  EXPECT_EQ(control.ActivePage(), control.Sheets()[2]);
  control.SelectTab(1);
  EXPECT_EQ(control.ActivePage(), control.Sheets()[1]);
  // An inactive tab reports a state by name, the active one an empty string.
  EXPECT_EQ(control.Sheets()[0]->TabButton()->DisplayState(), "Inactive");
  EXPECT_EQ(control.Sheets()[1]->TabButton()->DisplayState(), "");
  // An index past the last sheet is ignored and leaves the active page as it was.
  control.SelectTab(7);
  EXPECT_EQ(control.ActivePage(), control.Sheets()[1]);
}

TEST(TabControl, EmittersWriteTheirSetupLines) {
  RegisterTabControlClasses();
  struct TCase {
    const char *ClassName;
    std::vector<std::pair<std::string, std::string>> Attributes;
    const char *Expected; // empty: no line
  };
  // The arguments are ActivePage, CanGrow, CanShrink, HideTabs and TabHeight, with No, False,
  // False and 24 for absent ones. A TabHeight of 0 is written as 0 and not taken for absent.
  // CanShrink is False for FALSE in any case shown and True for other text such as x. Without an
  // ActivePage the control writes no line, nor does a button without a TabSheet, and the sheet row
  // expects none either.
  const TCase cases[] = {
      {"TabControl", {}, ""},
      {"TabControl", {{"ActivePage", "TabSheet1"}}, "Node1.SetupTabControlAttrs('TabSheet1',No,False,False,24);"},
      {"TabControl",
       {{"ActivePage", "TabSheet2"}, {"CanGrow", "Yes"}, {"CanShrink", "FALSE"}, {"HideTabs", "true"},
        {"TabHeight", "0"}},
       "Node1.SetupTabControlAttrs('TabSheet2',Yes,False,True,0);"},
      {"TabControl", {{"ActivePage", "TabSheet1"}, {"CanShrink", "x"}},
       "Node1.SetupTabControlAttrs('TabSheet1',No,True,False,24);"},
      {"TabSheet", {{"Color", "clRed"}}, ""},
      {"TabButton", {{"TabSheet", "TabSheet1"}}, "Node1.SetupTabButtonAttrs('TabSheet1');"},
      {"TabButton", {}, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    std::string className = c.ClassName;
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    ASSERT_NE(node, nullptr);
    node->SetName("Node1");
    for (const auto &[name, text] : c.Attributes)
      node->SetAttribute(name, text);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "");
    if (*c.Expected == '\0') {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.Expected);
    }
  }
}

TEST(TabControl, StoredControlReadsBackWithItsSheetsAndActivePage) {
  TTabDesign design;
  TabControl &control = design.AddTabControl(3);
  control.SelectTab(1);
  // The control's line comes first, then the buttons, with the active page's button last: the
  // second sheet is selected, so the order is 1, 3, 2. Sheets add no lines of their own.
  const std::vector<std::string> lines = WriteSetupLines(*design.Root, "");
  const std::vector<std::string> expected = {"TabControl1.SetupTabControlAttrs('TabSheet2',No,False,False,24);",
                                             "TabButton1.SetupTabButtonAttrs('TabSheet1');",
                                             "TabButton3.SetupTabButtonAttrs('TabSheet3');",
                                             "TabButton2.SetupTabButtonAttrs('TabSheet2');"};
  EXPECT_EQ(lines, expected);

  const std::string stored = test::Save(*design.Root);
  const std::unique_ptr<TBRWinContainer> copy = test::Load(stored);
  auto *read = dynamic_cast<TWebPageControl *>(copy->FindComponent("TabControl1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Sheets().size(), 3u);
  // The active page has to be one of the copy's own sheets, found again from what was stored, and
  // not a pointer into the original design.
  EXPECT_EQ(read->ActivePage(), read->Sheets()[1]);
  EXPECT_EQ(read->Sheets()[2]->SheetCaption(), " Tab3 ");
  EXPECT_EQ(read->Sheets()[0]->TabButton()->Name(), "TabButton1");
  EXPECT_EQ(test::Save(*copy), stored);
}

TEST(TabControl, StoresItsTabsWhereTheyShow) {
  TTabDesign design;
  TabControl &control = design.AddTabControl(2);
  const TWebTabButton &tab = *control.Sheets()[1]->TabButton();
  // Copied by value, so it can still be compared after the design has been saved and loaded.
  const TRect shown = tab.TBRControl::BoundsRect();
  EXPECT_EQ(shown.Left, 5 + control.Sheets()[0]->TabButton()->TBRControl::Width() + 4);
  test::ExpectStoredBoundsAsShown(*design.Root);

  const std::string stored = test::Save(*design.Root);
  const std::unique_ptr<TBRWinContainer> copy = test::Load(stored);
  auto *read = dynamic_cast<TWebPageControl *>(copy->FindComponent("TabControl1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->TBRControl::BoundsRect(), control.TBRControl::BoundsRect());
  // The tab must come back at the place where it was shown, so its position in the row has to
  // survive loading without being shifted a second time. The final save would reveal such a drift
  // as differing bytes.
  EXPECT_EQ(read->Sheets()[1]->TabButton()->TBRControl::BoundsRect(), shown);
  test::ExpectStoredBoundsAsShown(*copy);
  EXPECT_EQ(test::Save(*copy), stored);
}

} // namespace
} // namespace bravel::controls
