// The date-time edit and the calendar: cell sizes, where the day templates
// stand for months starting on each weekday, the calendar's own size, the
// sample text and the setup line.
#include "controls/DateTimeEdit.h"

#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/rtl/DateTime.h"

#include "foundation/ServiceRegistry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// A fixed clock and "8" measuring 7 x 16 pixels.
struct TFixedCalendar : TCalendarClock, TTextMeasure {
  // The tests make this object before their design, so the controls are destroyed first and the
  // clock and measure outlive them.
  explicit TFixedCalendar(double now) : FNow(now) {}
  double Now() override { return FNow; }
  // Ignores the font, so cell sizes do not depend on the fonts installed where the test runs.
  TPoint Measure(const TBRFont &, const std::string &text) override { return TPoint{7 * int(text.size()), 16}; }

  double FNow;
  // Puts this object in place as the clock for as long as it lives; the next member does the same
  // for the text measure.
  foundation::TScopedService<TCalendarClock> RegisteredClock{*this};
  foundation::TScopedService<TTextMeasure> RegisteredMeasure{*this};
};

TEST(Calendar, CellsAndWidthFollowTheDayFont) {
  const TCalendarCells cells = MeasureCalendarCells(7, 16);
  EXPECT_EQ(cells.Width, 22);
  EXPECT_EQ(cells.Height, 24);
  EXPECT_EQ(CalendarWidth(cells.Width, 0, 0), 154);
  // Seven columns of 22 make 154, and the last two arguments are added once each: 154 + 1 + 2 =
  // 157.
  EXPECT_EQ(CalendarWidth(cells.Width, 1, 2), 157);
}

// Weeks run from Monday, column 0, to Sunday, column 6. The this-month template stands on the 1st.
// The other-month template stands on the day before it, or, when the 1st is a Monday and row 0 has
// no room before it, on the day after the month's last.
TEST(Calendar, DayTemplatesStandWhereTheMonthPutsThem) {
  struct TCase {
    const char *Name;
    int Year, Month, Day; // today
    // Picks which of the two templates is placed.
    bool ThisMonth;
    int Row, Column, ShownDay;
  };
  // February 2027 starts on a Monday and its 28 days fill rows 0 to 3, so 1 March opens row 4.
  // March 2027 also starts on a Monday, and its 31 days run three cells into row 4, so 1 April is
  // in column 3.
  const TCase cases[] = {
      {"month from a Sunday, this month", 2026, 2, 17, true, 0, 6, 1},
      {"month from a Sunday, the day before", 2026, 2, 17, false, 0, 5, 31},
      {"month from a Thursday", 2026, 1, 5, true, 0, 3, 1},
      {"28-day month from a Monday, next month", 2027, 2, 10, false, 4, 0, 1},
      {"31-day month from a Monday, next month", 2027, 3, 31, false, 4, 3, 1},
      {"month from a Monday, this month", 2027, 3, 1, true, 0, 0, 1},
      {"December from a Tuesday, previous day", 2026, 12, 15, false, 0, 0, 30},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Half a day is added to make it noon: the time of day must not shift the place.
    const TDayTemplatePlace place = PlaceDayTemplate(rtl::EncodeDate(c.Year, c.Month, c.Day) + 0.5, c.ThisMonth);
    EXPECT_EQ(place.Row, c.Row);
    EXPECT_EQ(place.Column, c.Column);
    EXPECT_EQ(place.Day, c.ShownDay);
  }
  EXPECT_EQ(CalendarHeaderCaption(rtl::EncodeDate(2026, 12, 15)), "Dec 2026");
}

TEST(Calendar, TakesTheSizeItsCellsGiveIt) {
  RegisterDateTimeEditClasses();
  TFixedCalendar fixed(rtl::EncodeDate(2026, 2, 17));
  test::TDesign design;
  auto *calendar = new Calendar(design.Root.get());
  calendar->SetName("Calendar1");
  calendar->SetParentControl(design.Root.get());
  // The 300 x 300 asked for is not kept; the cells decide the size, here 7 x 22 + 2 = 156 wide.
  calendar->SetBounds(10, 10, 300, 300);
  EXPECT_EQ(calendar->CellWidth(), 22);
  EXPECT_EQ(calendar->CellHeight(), 24);
  // Its one-pixel border comes on top of the cells.
  EXPECT_EQ(calendar->TBRControl::Width(), 156);
  EXPECT_EQ(calendar->TBRControl::Height(), 219);
  calendar->SetBorderStyle(THTMLBorderStyle::bsNone);
  // Asks for the same bounds again now that the border is gone, and gets two pixels less each way.
  calendar->SetBounds(10, 10, 300, 300);
  EXPECT_EQ(calendar->TBRControl::Width(), 154);
  // Header 24, day names 25, six weeks of 24, the Today strip 24.
  EXPECT_EQ(calendar->TBRControl::Height(), 24 + 25 + 144 + 24);
  const CalendarDay &thisMonth = *calendar->ThisMonthTemplate();
  // 1 February 2026 is a Sunday, so it stands in the last column of row 0, and 31 January takes
  // the cell before it.
  EXPECT_EQ(thisMonth.TBRControl::Left(), 6 * 22);
  EXPECT_EQ(thisMonth.TBRControl::Top(), 24 + 25);
  EXPECT_EQ(thisMonth.Caption(), "1");
  EXPECT_EQ(calendar->OtherMonthTemplate()->Caption(), "31");
  EXPECT_EQ(calendar->Header()->Caption(), "Feb 2026");
}

TEST(DateTimeEdit, SampleTextFollowsModeAndFormat) {
  RegisterDateTimeEditClasses();
  const double now = rtl::EncodeDateTime(2026, 12, 15, 14, 30, 0, 0);
  TFixedCalendar fixed(now);
  test::TDesign design;
  auto *edit = new DateTimeEdit(design.Root.get());
  // A new edit starts with dfMedium and eDate. The expected texts come from the formatter itself
  // because time texts can end in the machine's own zone, which a literal could not match.
  EXPECT_EQ(edit->Text(), FormatDateTimeText(TDateTimeFormat::dfMedium, TDateTimeMode::eDate, now));
  edit->SetMode(TDateTimeMode::eTime);
  EXPECT_EQ(edit->Text(), FormatDateTimeText(TDateTimeFormat::dfMedium, TDateTimeMode::eTime, now));
  edit->SetFormat(TDateTimeFormat::dfLong);
  EXPECT_EQ(edit->Text(), FormatDateTimeText(TDateTimeFormat::dfLong, TDateTimeMode::eTime, now));
  // The popup exists as soon as the edit is made, without a name, a parent or bounds.
  ASSERT_NE(edit->Popup(), nullptr);
  EXPECT_TRUE(edit->Popup()->IsPopupPart());
}

TEST(DateTimeEdit, WritesItsSetupLine) {
  RegisterDateTimeEditClasses();
  struct TCase {
    std::vector<std::pair<std::string, std::string>> Attributes;
    const char *Expected;
  };
  // The first row shows the defaults written when an attribute is absent; the others change one
  // argument or two and leave the rest at those defaults.
  const TCase cases[] = {
      {{}, "DateTimeEdit1.SetupDateTimeEditAttrs(eDate,dfMedium,False);"},
      {{{"ReadOnly", "True"}}, "DateTimeEdit1.SetupDateTimeEditAttrs(eDate,dfMedium,True);"},
      {{{"Mode", "eTime"}, {"Format", "dfShort"}}, "DateTimeEdit1.SetupDateTimeEditAttrs(eTime,dfShort,False);"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    std::string className = "DateTimeEdit";
    // The line is written from the stored attributes alone; no DateTimeEdit control is made here.
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    ASSERT_NE(node, nullptr);
    node->SetName("DateTimeEdit1");
    for (const auto &[name, text] : c.Attributes)
      node->SetAttribute(name, text);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Expected);
  }
  // These classes occur only inside a larger control, and their emitters have to say so.
  for (const char *part : {"PopupCalendar", "CalendarHeader", "CalendarDayThisMonth", "DateTimeInplaceButton"}) {
    std::string name = part;
    EXPECT_TRUE(WebControlFactory().CreateEmitter(name)->IsCompositePart()) << part;
  }
}

TEST(DateTimeEdit, StoresItsPartsWhereTheyShow) {
  RegisterDateTimeEditClasses();
  // The same fixed day holds for saving and loading, so the day templates land in the same cells
  // both times.
  TFixedCalendar fixed(rtl::EncodeDate(2026, 2, 17));
  test::TDesign design;
  auto *edit = new DateTimeEdit(design.Root.get());
  edit->SetName("DateTimeEdit1");
  edit->SetParentControl(design.Root.get());
  edit->SetBounds(10, 10, 160, 24);
  auto *calendar = new Calendar(design.Root.get());
  calendar->SetName("Calendar1");
  calendar->SetParentControl(design.Root.get());
  calendar->SetBounds(10, 60, 300, 300);
  // Checked on the original here and on the loaded copy below, so a shift made by either saving or
  // loading shows.
  test::ExpectStoredBoundsAsShown(*design.Root);

  const std::string stored = test::Save(*design.Root);
  const std::unique_ptr<TBRWinContainer> copy = test::Load(stored);
  auto *read = dynamic_cast<TWebCalendar *>(copy->FindComponent("Calendar1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->TBRControl::BoundsRect(), calendar->TBRControl::BoundsRect());
  EXPECT_EQ(read->Header()->TBRControl::BoundsRect(), calendar->Header()->TBRControl::BoundsRect());
  test::ExpectStoredBoundsAsShown(*copy);
  // Saving the copy must give the same text, so repeated saves do not drift.
  EXPECT_EQ(test::Save(*copy), stored);
}

} // namespace
} // namespace bravel::controls
