// The date-time edit and the month calendar: the calendar's cell and
// template geometry (pure functions over an injectable clock), the
// controls with their parts, and their form-description nodes.
#pragma once

#include "controls/Button.h"
#include "controls/DFMObject.h"
#include "controls/DateTimeText.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace bravel::controls {

// The moment the calendar and the edit's sample text show: local now
// unless a clock is registered (foundation/ServiceRegistry.h; tests and
// tools fix one). Main thread.
class TCalendarClock {
public:
  virtual ~TCalendarClock() = default;
  virtual double Now() = 0;
};
double CalendarNow();

// The short month names (January first) and weekday names (Sunday first)
// the calendar shows: English.
struct TCalendarNames {
  std::array<std::string, 12> ShortMonths;
  std::array<std::string, 7> ShortDays;
};
const TCalendarNames &CalendarNames();

// Cells from the pixel size of "8" in the day font: 2 w + 8 by h + 8.
struct TCalendarCells {
  int Width = 0, Height = 0;
};
TCalendarCells MeasureCalendarCells(int textWidth, int textHeight);
// Seven cells plus the left and right border widths (0 for no border on
// that side).
int CalendarWidth(int cellWidth, int leftBorder, int rightBorder);

// Where a day template stands in the six-week grid of today's month (the
// week starts on Monday): the this-month template on the first of the
// month, the other-month one on the day before it, or on the first of the
// next month when the month starts on a Monday.
struct TDayTemplatePlace {
  double Date = 0;
  int Row = 0, Column = 0, Day = 0;
};
TDayTemplatePlace PlaceDayTemplate(double today, bool thisMonth);
// The Monday on or before the first of today's month.
double CalendarGridStart(double today);
// "Dec 2026": the short month name of today's month and the year.
std::string CalendarHeaderCaption(double today);

// A full-width strip of a calendar. Main thread.
class CalendarSection : public TPrettyContainer {
public:
  explicit CalendarSection(component::TComponent *owner);
};
class CalendarDayNames : public CalendarSection {
public:
  using CalendarSection::CalendarSection;
};
// The strip whose caption is "Today".
class CalendarDayToday : public CalendarSection {
public:
  explicit CalendarDayToday(component::TComponent *owner);
};

class CalendarHeaderButton : public TPartButton {
public:
  explicit CalendarHeaderButton(component::TComponent *owner);
};
#define BRAVEL_HEADER_BUTTON(Name)                                                                                     \
  class Name : public CalendarHeaderButton {                                                                           \
  public:                                                                                                              \
    using CalendarHeaderButton::CalendarHeaderButton;                                                                  \
    void SetDefaultThemedValues() override;                                                                            \
  };
BRAVEL_HEADER_BUTTON(CalendarPrevYear)
BRAVEL_HEADER_BUTTON(CalendarPrevMonth)
BRAVEL_HEADER_BUTTON(CalendarNextMonth)
BRAVEL_HEADER_BUTTON(CalendarNextYear)
#undef BRAVEL_HEADER_BUTTON

// The month caption and the four navigation buttons. Main thread.
class CalendarHeader : public TCompositeControl {
public:
  explicit CalendarHeader(component::TComponent *owner);
  void SetDefaultThemedValues() override;

protected:
  // The year buttons 2 pixels in from the edges, the month buttons 2
  // pixels inside them.
  void ArrangeParts() override;

private:
  TBRControl *FPrevYear = nullptr, *FPrevMonth = nullptr, *FNextMonth = nullptr, *FNextYear = nullptr;
};

// A day cell template: the date it stands for at its own position.
class CalendarDay : public TSimpleButton {
public:
  using TSimpleButton::TSimpleButton;
  double TemplateDate() const { return FTemplateDate; }
  void SetTemplateDate(double value) { FTemplateDate = value; }
  std::vector<std::string> GetRuntimeStates() const override;

private:
  double FTemplateDate = 0;
};
#define BRAVEL_CALENDAR_DAY(Name)                                                                                      \
  class Name : public CalendarDay {                                                                                    \
  public:                                                                                                              \
    using CalendarDay::CalendarDay;                                                                                    \
  };
BRAVEL_CALENDAR_DAY(CalendarDayThisMonth)
BRAVEL_CALENDAR_DAY(CalendarDayOtherMonth)
BRAVEL_CALENDAR_DAY(CalendarDayHover)
BRAVEL_CALENDAR_DAY(CalendarDaySelected)
#undef BRAVEL_CALENDAR_DAY

// A month calendar: header, weekday strip, six weeks of day cells drawn
// from two templates, and the Today strip. Its size follows its cells.
// Main thread.
class TWebCalendar : public TCompositeControl {
public:
  explicit TWebCalendar(component::TComponent *owner);
  int CellWidth() const { return FCellWidth; }
  int CellHeight() const { return FCellHeight; }
  int CalendarHeight() const { return FCalendarHeight; }
  CalendarHeader *Header() const { return dynamic_cast<CalendarHeader *>(LivePart(FHeader)); }
  CalendarDay *ThisMonthTemplate() const { return dynamic_cast<CalendarDay *>(LivePart(FThisMonth)); }
  CalendarDay *OtherMonthTemplate() const { return dynamic_cast<CalendarDay *>(LivePart(FOtherMonth)); }
  TBRControl *DayNames() const { return LivePart(FDayNames); }
  TBRControl *DayToday() const { return LivePart(FDayToday); }

  void MeasureCells();
  int CalcWidth() const;
  void LayoutSections();
  void AdjustSize(int &width, int &height) override;
  void Loaded() override;
  bool AllowImageEffects() const override { return true; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }

protected:
  void ArrangeParts() override;

private:
  void PlaceTemplate(CalendarDay &day, const TRect &r, bool thisMonth);
  TBRControl *FHeader = nullptr, *FDayNames = nullptr, *FDayToday = nullptr, *FThisMonth = nullptr,
             *FOtherMonth = nullptr;
  int FCellWidth = 0, FCellHeight = 0, FCalendarHeight = 0, FArrangeCount = 0;
};
class Calendar : public TWebCalendar {
public:
  using TWebCalendar::TWebCalendar;
};
// The drop-down calendar of a date-time edit.
class PopupCalendar : public Calendar {
public:
  explicit PopupCalendar(component::TComponent *owner);
};

class DateTimeInplaceEdit : public TPartEdit {
public:
  using TPartEdit::TPartEdit;
};
class DateTimeInplaceButton : public TPartButton {
public:
  using TPartButton::TPartButton;
  void SetDefaultThemedValues() override;
};

// An input box for a date, a time or both, with a calendar button and a
// drop-down calendar; it shows the current moment as the run time formats
// it. Main thread.
class TWebDateTimeEdit : public TButtonEditor {
public:
  explicit TWebDateTimeEdit(component::TComponent *owner);
  TDateTimeMode Mode() const { return FMode; }
  void SetMode(TDateTimeMode value);
  TDateTimeFormat Format() const { return FFormat; }
  void SetFormat(TDateTimeFormat value);
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  TWebCalendar *Popup() const { return dynamic_cast<TWebCalendar *>(LivePart(FPopup)); }
  void UpdateSampleText();
  void ResetSizeFromStyle() override;

protected:
  void ArrangeParts() override;

private:
  TBRControl *FPopup = nullptr;
  TDateTimeMode FMode = TDateTimeMode::eDate;
  TDateTimeFormat FFormat = TDateTimeFormat::dfMedium;
  std::string FDataField;
  bool FReadOnly = false;
};
class DateTimeEdit : public TWebDateTimeEdit {
public:
  using TWebDateTimeEdit::TWebDateTimeEdit;
};

// SetupDateTimeEditAttrs(Mode,Format,ReadOnly).
class TDateTimeEditObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
// The calendar writes no setup line; its parts are parts.
class TCalendarObject : public TDFMObject {};
class TCalendarPartObject : public TDFMObject {
public:
  bool IsCompositePart() const override { return true; }
};

// Registers the date-time edit, the calendar and their parts. Part of
// start-up; repeating it does nothing.
void RegisterDateTimeEditClasses();

} // namespace bravel::controls
