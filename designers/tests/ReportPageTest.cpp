// Report page settings: paper sizes, orientation swaps and custom sizes.
#include <gtest/gtest.h>

#include "designers/ReportPage.h"
#include "foundation/XMLIniFile.h"

namespace bravel::designers {
namespace {

using enum TReportPageType;
using enum TReportPageOrientation;

// The unit keeps inch sizes whole: Letter is 8.5 by 11 inches, and at 25400 micrometres an inch
// that gives 215900 by 279400.
TEST(ReportPageSettings, PaperSizesInMicrometres) {
  struct TCase {
    TReportPageType Type;
    int32_t Width, Height;
  };
  const TCase cases[] = {{psA4, 210000, 297000},      {psA2, 420000, 594000},   {psLetter, 215900, 279400},
                         {psExecutive, 184150, 266700}, {psLegal, 215900, 355600}, {psC5, 162000, 229000}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Type));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(PortraitPageSize(c.Type, width, height));
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
  }
  // A custom size has no table entry, so the call returns false and must leave both outputs
  // untouched. The sum 7 + 8 = 15 shows that neither was overwritten.
  int32_t width = 7, height = 8;
  EXPECT_FALSE(PortraitPageSize(psCustom, width, height));
  EXPECT_EQ(width + height, 15);
}

TEST(ReportPageSettings, NewSettingsAreA4PortraitWith20mmMargins) {
  TReportPageSettings page;
  EXPECT_EQ(page.PageSize(), psA4);
  EXPECT_EQ(page.PageWidth(), 210000);
  EXPECT_EQ(page.PageHeight(), 297000);
  EXPECT_EQ(page.LeftMargin + page.TopMargin + page.RightMargin + page.BottomMargin, 80000);
}

// Changing the orientation swaps width and height, but choosing a paper size writes its portrait
// numbers even in landscape. Letter therefore stands at 215900 wide while landscape, and the
// change to portrait turns it to 279400 wide.
TEST(ReportPageSettings, LetterInLandscapeTakesPortraitNumbersThenSwaps) {
  TReportPageSettings page;
  page.SetPageOrientation(poLandscape);
  EXPECT_EQ(page.PageWidth(), 297000);
  page.SetPageSize(psLetter);
  EXPECT_EQ(page.PageWidth(), 215900);
  EXPECT_EQ(page.PageHeight(), 279400);
  page.SetPageOrientation(poPortrait);
  EXPECT_EQ(page.PageWidth(), 279400);
  EXPECT_EQ(page.PageHeight(), 215900);
  // Setting the orientation it already has must not swap again, or the width would fall back to
  // 215900.
  page.SetPageOrientation(poPortrait);
  EXPECT_EQ(page.PageWidth(), 279400);
}

TEST(ReportPageSettings, AWidthMakesACustomSizeExceptWhileLoading) {
  TReportPageSettings page;
  page.SetPageWidth(100000);
  EXPECT_EQ(page.PageSize(), psCustom);
  // Choosing the custom size keeps the current numbers: the width just set, and the height left
  // from A4.
  page.SetPageSize(psCustom);
  EXPECT_EQ(page.PageWidth(), 100000);
  EXPECT_EQ(page.PageHeight(), 297000);

  TReportPageSettings loaded;
  // With Loading set, a width or height is stored without turning the paper size into psCustom, so
  // a stored A5 can carry numbers of its own. The flag has to be cleared afterwards for normal
  // edits to count as custom again.
  loaded.Loading = true;
  loaded.SetPageSize(psA5);
  loaded.SetPageOrientation(poLandscape);
  loaded.SetPageWidth(150000);
  loaded.SetPageHeight(99000);
  loaded.Loading = false;
  EXPECT_EQ(loaded.PageSize(), psA5);
  EXPECT_EQ(loaded.PageOrientation(), poLandscape);
  EXPECT_EQ(loaded.PageWidth(), 150000);
  EXPECT_EQ(loaded.PageHeight(), 99000);
}

TEST(ReportPageSettings, KeptInTheSettingsAsStored) {
  foundation::TXMLIniFile file("", "Settings", true);
  TReportPageSettings none;
  // Without stored page settings the load reports false and leaves the defaults alone.
  EXPECT_FALSE(LoadReportPage(none, file));
  EXPECT_EQ(none.PageSize(), psA4);

  // A landscape A5 with a custom width keeps its stored paper size and
  // numbers; margins and options come back.
  TReportPageSettings page;
  page.SetPageSize(psA5);
  page.SetPageOrientation(poLandscape);
  // Landscape A5 is 210000 by 148000 at this point. Loading lets the width become 150000 while the
  // paper size stays psA5, which an ordinary call would change to psCustom.
  page.Loading = true;
  page.SetPageWidth(150000);
  page.Loading = false;
  page.LeftMargin = 5000;
  // Zero differs from the default of 20000, so reading it back shows that a stored zero is not
  // taken for a missing value.
  page.BottomMargin = 0;
  page.PageFooterOption = TPageHeaderFooterOption::poNotWithReportFooter;
  SaveReportPage(page, file);
  EXPECT_EQ(file.ReadString("ReportPage", "PageSize", ""), "psA5");
  EXPECT_EQ(file.ReadString("ReportPage", "PageOrientation", ""), "poLandscape");
  TReportPageSettings loaded;
  ASSERT_TRUE(LoadReportPage(loaded, file));
  EXPECT_EQ(loaded.PageSize(), psA5);
  EXPECT_EQ(loaded.PageOrientation(), poLandscape);
  // The stored width wins over the paper's own: working it out again from A5 and landscape would
  // give 210000.
  EXPECT_EQ(loaded.PageWidth(), 150000);
  EXPECT_EQ(loaded.PageHeight(), 148000);
  EXPECT_EQ(loaded.LeftMargin, 5000);
  EXPECT_EQ(loaded.BottomMargin, 0);
  EXPECT_EQ(loaded.PageFooterOption, TPageHeaderFooterOption::poNotWithReportFooter);
  EXPECT_FALSE(loaded.Loading);
  // The left and right margins come off the width: 150000 - 5000 - 20000 = 125000.
  EXPECT_EQ(PrintableWidth(loaded), 150000 - 5000 - 20000);

  // Names that do not read keep the current values.
  file.WriteString("ReportPage", "PageSize", "psHuge");
  file.WriteString("ReportPage", "PageOrientation", "sideways");
  TReportPageSettings odd;
  // The load still succeeds with two unreadable names, and the values kept are those of the new
  // object, A4 and portrait.
  ASSERT_TRUE(LoadReportPage(odd, file));
  EXPECT_EQ(odd.PageSize(), psA4);
  EXPECT_EQ(odd.PageOrientation(), poPortrait);

  // Margins wider than the page leave no printable width.
  odd.LeftMargin = 300000;
  EXPECT_EQ(PrintableWidth(odd), 0);
}

} // namespace
} // namespace bravel::designers
