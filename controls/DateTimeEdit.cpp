// The date-time edit, the month calendar and their nodes.
#include "controls/DateTimeEdit.h"

#include "foundation/ServiceRegistry.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/DateTime.h"

#include <cmath>

namespace bravel::controls {

using namespace component;

namespace {

// Registration passes the addresses of these four descriptors to the control factory. Being
// constants at namespace scope, they stay valid however long those pointers are used.
const TDFMObjectClass DateTimeEditObject = DFMObjectClass<TDateTimeEditObject>("TDateTimeEditObject");
const TDFMObjectClass CalendarObject = DFMObjectClass<TCalendarObject>("TCalendarObject");
// Shared by the calendar's parts, the popup calendar and the inplace edit, which all get the same
// kind of node.
const TDFMObjectClass CalendarPartObject = DFMObjectClass<TCalendarPartObject>("TCalendarPartObject");
const TDFMObjectClass PartButtonObject = DFMObjectClass<TPartButtonObject>("TPartButtonObject");

// Built on the first call and then shared. The lists start at January and Sunday, so a month
// number from 1 to 12 needs 1 subtracted before it is used as an index.
TCalendarNames &Names() {
  static TCalendarNames names{{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
                              {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}};
  return names;
}

// Dates are doubles with whole days before the point and the time of day after it. Taking the
// floor drops the time, so 15 March 14:30 gives 1 March at midnight.
double FirstOfMonth(double today) {
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(std::floor(today), year, month, day);
  return rtl::EncodeDate(year, month, 1);
}

// 0 for Monday ... 6 for Sunday.
int MondayIndex(double date) { return (rtl::DayOfWeek(date) + 5) % 7; }

// Does not drop the time itself; PlaceDayTemplate passes it whole days.
int DayOfMonth(double date) {
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(date, year, month, day);
  return day;
}

// A stored border width counts for nothing when the style is bsNone or this side is switched off,
// so the layout code can add the result without testing either.
int BorderPixels(const TBRControl &control, THTMLBorderSides side) {
  if (control.BorderStyle() == THTMLBorderStyle::bsNone || !(control.BorderSides() & side))
    return 0;
  return UnitsToPixels(control.BorderWidth());
}

} // namespace

// The one source of the current time for the header caption, the day templates and the edit's
// sample text. A registered TCalendarClock replaces the system time for all three.
double CalendarNow() {
  TCalendarClock *clock = foundation::FindService<TCalendarClock>();
  return clock ? clock->Now() : rtl::Now();
}

const TCalendarNames &CalendarNames() { return Names(); }

// The text size is that of a single digit, and a cell has to hold two of them plus 8 pixels of
// room. A digit of 7 by 16 gives a cell of 22 by 24.
TCalendarCells MeasureCalendarCells(int textWidth, int textHeight) { return {2 * textWidth + 8, textHeight + 8}; }

// One column per weekday: cells of 22 pixels with 1-pixel borders left and right give 156.
int CalendarWidth(int cellWidth, int leftBorder, int rightBorder) { return 7 * cellWidth + leftBorder + rightBorder; }

// The grid begins on the Monday on or before the first of the month. 1 March 2024 is a Friday,
// index 4, so the grid starts on 26 February.
double CalendarGridStart(double today) {
  const double first = FirstOfMonth(today);
  return first - MondayIndex(first);
}

// Picks one sample day for a template and finds its cell in the current month's grid. The
// own-month sample is the 1st: for March 2024 that is row 0, column 4.
TDayTemplatePlace PlaceDayTemplate(double today, bool thisMonth) {
  const double first = FirstOfMonth(today);
  double d = first;
  if (!thisMonth) {
    // The day before the 1st is in the grid only if the month does not start on a Monday. For
    // March 2024 it is 29 February, in row 0, column 3.
    if (MondayIndex(first) != 0) {
      d = first - 1;
    } else {
      // A month that starts on a Monday shows no earlier days, so the first of the next month is
      // used. April 2024 gives 1 May, 30 days into the grid: row 4, column 2.
      int year = 0, month = 0, day = 0;
      rtl::DecodeDate(first, year, month, day);
      // December has to roll over into January of the next year, as month + 1 would be 13.
      d = month == 12 ? rtl::EncodeDate(year + 1, 1, 1) : rtl::EncodeDate(year, month + 1, 1);
    }
  }
  // Both dates are whole days and the chosen one is never before the grid start, so the difference
  // is an exact count from 0. Dividing by 7 gives the week row, the remainder the weekday column.
  const int n = int(d - CalendarGridStart(today));
  return {d, n / 7, n % 7, DayOfMonth(d)};
}

// A date in March 2024 gives "Mar 2024".
std::string CalendarHeaderCaption(double today) {
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(std::floor(today), year, month, day);
  return Names().ShortMonths[size_t(month - 1)] + " " + std::to_string(year);
}

// ---- sections and parts

CalendarSection::CalendarSection(TComponent *owner) : TPrettyContainer(owner) { SetHeight(PixelsToUnits(25)); }

// The section constructor has already set a height of 25 pixels; this replaces it with 24.
CalendarDayToday::CalendarDayToday(TComponent *owner) : CalendarSection(owner) {
  SetCaption("Today");
  SetHeight(PixelsToUnits(24));
}

CalendarHeaderButton::CalendarHeaderButton(TComponent *owner) : TPartButton(owner) {
  SetWidth(PixelsToUnits(13));
  SetHeight(PixelsToUnits(13));
}

// Defines the themed defaults of one arrow button. The base defaults run first, so the picture set
// afterwards is the one that stays.
#define BRAVEL_HEADER_ICON(Name, Picture)                                                                              \
  void Name::SetDefaultThemedValues() {                                                                                \
    CalendarHeaderButton::SetDefaultThemedValues();                                                                    \
    Icon()->SetPicture(Picture);                                                                                       \
  }
BRAVEL_HEADER_ICON(CalendarPrevYear, "dt_left.png")
BRAVEL_HEADER_ICON(CalendarPrevMonth, "arrow_left.png")
BRAVEL_HEADER_ICON(CalendarNextMonth, "arrow_right.png")
BRAVEL_HEADER_ICON(CalendarNextYear, "dt_right.png")
#undef BRAVEL_HEADER_ICON

CalendarHeader::CalendarHeader(TComponent *owner) : TCompositeControl(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  // Each name serves twice: as the part's name and, behind the prefix "Calendar", as its
  // registered class. Renaming one here means renaming its registration too.
  const std::pair<const char *, TBRControl **> parts[] = {{"PrevYear", &FPrevYear},
                                                          {"PrevMonth", &FPrevMonth},
                                                          {"NextMonth", &FNextMonth},
                                                          {"NextYear", &FNextYear}};
  // The button classes must be registered before a header is made, because the lookup result is
  // dereferenced straight away.
  for (const auto &[name, field] : parts) {
    TBRControl *part = CreatePart(*registry.FindClass(std::string("Calendar") + name), field, name);
    part->SetCaption({});
    part->SetVerticalPlacement(TVerticalPlacement::vpCentre);
  }
  // The caption is worked out once, from the date at construction.
  SetCaption(CalendarHeaderCaption(CalendarNow()));
  SetHeight(PixelsToUnits(24));
}

void CalendarHeader::SetDefaultThemedValues() {
  TCompositeControl::SetDefaultThemedValues();
  SetBorderWidth(PixelsToUnits(1));
  SetBorderStyle(THTMLBorderStyle::bsSingle);
}

// Works in pixels, hence the calls qualified with TBRControl::. The year buttons take the outer
// ends and the month buttons sit inside them, with gaps of 2 pixels.
void CalendarHeader::ArrangeParts() {
  const TRect r = DeflateByBorder(TRect{0, 0, TBRControl::Width(), TBRControl::Height()}, BorderStyle(),
                                  BorderSides(), UnitsToPixels(BorderWidth()));
  const int clientWidth = r.Right - r.Left;
  const int height = TBRControl::Height();
  // Centres the part vertically in the full header height: a 13-pixel button in 24 pixels gets a
  // top of 5. A missing part is skipped.
  const auto place = [height](TBRControl *part, int left) {
    if (part)
      part->SetBounds(left, (height - part->TBRControl::Height()) / 2, part->TBRControl::Width(),
                                  part->TBRControl::Height());
  };
  TBRControl *prevYear = LivePart(FPrevYear), *prevMonth = LivePart(FPrevMonth);
  TBRControl *nextMonth = LivePart(FNextMonth), *nextYear = LivePart(FNextYear);
  place(prevYear, 2);
  // The month button is placed from the year button's new position, so the order matters. With
  // 13-pixel buttons the lefts are 2 and 17. Without the year button the month button is not
  // moved.
  if (prevYear)
    place(prevMonth, prevYear->TBRControl::Left() + prevYear->TBRControl::Width() + 2);
  if (nextYear) {
    // The right side is filled from the edge inward. A client width of 152 puts the 13-pixel year
    // button at 137 and the month button at 122.
    place(nextYear, clientWidth - nextYear->TBRControl::Width() - 2);
    if (nextMonth)
      place(nextMonth, nextYear->TBRControl::Left() - nextMonth->TBRControl::Width() - 2);
  }
}

// Adds a state to those of the base button instead of replacing them.
std::vector<std::string> CalendarDay::GetRuntimeStates() const {
  std::vector<std::string> states = TSimpleButton::GetRuntimeStates();
  states.push_back("Selected");
  return states;
}

// ---- the calendar

TWebCalendar::TWebCalendar(TComponent *owner) : TCompositeControl(owner) {
  // The part classes are looked up by name and dereferenced, so they must be registered before a
  // calendar is made. The layout runs once, after the last part exists, since its height depends
  // on all the sections.
  const TClassRegistry &registry = TClassRegistry::Instance();
  CreatePart(*registry.FindClass("CalendarHeader"), &FHeader, "HeaderPanel");
  CreatePart(*registry.FindClass("CalendarDayNames"), &FDayNames, "DayNames");
  CreatePart(*registry.FindClass("CalendarDayToday"), &FDayToday, "DayToday");
  CreatePart(*registry.FindClass("CalendarDayThisMonth"), &FThisMonth, "DayThisMonth");
  CreatePart(*registry.FindClass("CalendarDayOtherMonth"), &FOtherMonth, "DayOtherMonth");
  ArrangePartsGuarded();
}

void TWebCalendar::MeasureCells() {
  // Fallback digit size for when there is no text measure, no template for the current month or no
  // font on it. It leads to cells of 22 by 24 pixels.
  TPoint size{7, 16};
  const CalendarDay *day = ThisMonthTemplate();
  // Both day templates share the cell size measured with the font of the current month's template.
  if (TTextMeasure *measure = GetTextMeasure(); measure && day && day->Font())
    size = measure->Measure(*day->Font(), "8");
  const TCalendarCells cells = MeasureCalendarCells(size.X, size.Y);
  FCellWidth = cells.Width;
  FCellHeight = cells.Height;
}

// Uses the stored cell width, so it reflects the latest MeasureCells call and not a font change
// made since.
int TWebCalendar::CalcWidth() const {
  return CalendarWidth(FCellWidth, BorderPixels(*this, bsLeft), BorderPixels(*this, bsRight));
}

// The rectangle's top must already lie below the header and the day names, because rows are
// counted from there. Template date, position and caption come from one PlaceDayTemplate result
// and so agree with one another.
void TWebCalendar::PlaceTemplate(CalendarDay &day, const TRect &r, bool thisMonth) {
  const TDayTemplatePlace place = PlaceDayTemplate(CalendarNow(), thisMonth);
  day.SetTemplateDate(place.Date);
  day.SetBounds(r.Left + place.Column * FCellWidth, r.Top + place.Row * FCellHeight, FCellWidth,
                            FCellHeight);
  day.SetCaption(std::to_string(place.Day));
}

// Stacks header, day names, day grid and today strip from top to bottom and records the resulting
// height. It does not resize the calendar itself; ArrangeParts does that afterwards.
void TWebCalendar::LayoutSections() {
  // While the counter is above 0, a nested ArrangeParts does not lay out the sections again and
  // AdjustSize leaves sizes alone. Moving the sections could otherwise start the layout anew.
  ++FArrangeCount;
  try {
    MeasureCells();
    TRect r{0, 0, CalcWidth(), TBRControl::Height()};
    r.Left += BorderPixels(*this, bsLeft);
    r.Top += BorderPixels(*this, bsTop);
    r.Right -= BorderPixels(*this, bsRight);
    r.Bottom -= BorderPixels(*this, bsBottom);
    int y = r.Top;
    // Gives a section the full inner width at the current y and moves y down by the section's own
    // height. A missing section takes no room.
    const auto strip = [&](TBRControl *section) {
      if (!section)
        return;
      section->SetBounds(r.Left, y, r.Right - r.Left, section->TBRControl::Height());
      y += section->TBRControl::Height();
    };
    strip(LivePart(FHeader));
    strip(DayNames());
    // The day grid starts where the strips above it end. PlaceTemplate reads this top, so it must
    // be set before the two templates are placed.
    r.Top = y;
    if (CalendarDay *day = ThisMonthTemplate())
      PlaceTemplate(*day, r, true);
    if (CalendarDay *day = OtherMonthTemplate())
      PlaceTemplate(*day, r, false);
    // Room is kept for six weeks whatever the month. A month of 31 days starting on a Sunday needs
    // 6 + 31 = 37 cells, more than five rows hold.
    y += 6 * FCellHeight;
    strip(DayToday());
    // y already includes the top border, so only the bottom one is added. Without borders, strips
    // of 24, 25 and 24 pixels and cells 24 high give 73 + 144 = 217.
    FCalendarHeight = y + BorderPixels(*this, bsBottom);
  } catch (...) {
    // The counter must drop on failure too, or the calendar would never lay out its sections
    // again.
    --FArrangeCount;
    throw;
  }
  --FArrangeCount;
}

void TWebCalendar::ArrangeParts() {
  // The sections come first because they determine the cell width and the total height used for
  // the bounds below. In a nested call the stored values are used as they are.
  if (FArrangeCount <= 0)
    LayoutSections();
  // Guards the calendar's own resize, so that AdjustSize and a nested ArrangeParts do not start a
  // new layout from inside SetBounds.
  ++FArrangeCount;
  try {
    SetBounds(TBRControl::Left(), TBRControl::Top(), CalcWidth(), FCalendarHeight);
  } catch (...) {
    --FArrangeCount;
    throw;
  }
  --FArrangeCount;
}

// Overrides any requested size with the computed one, so the calendar cannot be resized freely.
// While loading, or inside a layout step, the request passes through unchanged.
void TWebCalendar::AdjustSize(int &width, int &height) {
  if (Loading() || FArrangeCount > 0)
    return;
  width = CalcWidth();
  height = FCalendarHeight;
}

void TWebCalendar::Loaded() {
  TCompositeControl::Loaded();
  // Works on a copy of the child list, because deleting a control may change the list while it is
  // being walked.
  const std::vector<TBRControl *> children = Children();
  // The constructor makes no hover or selected day, so those found here arrived with the loaded
  // content. They are deleted before the layout runs again.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (dynamic_cast<CalendarDayHover *>(*it) || dynamic_cast<CalendarDaySelected *>(*it))
      delete *it;
  ArrangePartsGuarded();
}

PopupCalendar::PopupCalendar(TComponent *owner) : Calendar(owner) { SetIsPopupPart(true); }

// The base defaults run first so that they cannot replace this picture.
void DateTimeInplaceButton::SetDefaultThemedValues() {
  TPartButton::SetDefaultThemedValues();
  Icon()->SetPicture("dt_btn.gif");
}

// ---- the date-time edit

TWebDateTimeEdit::TWebDateTimeEdit(TComponent *owner) : TButtonEditor(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  // The edit and button classes, like the popup's, must already be registered, since the lookups
  // are dereferenced. The sample text is set once the editor parts exist.
  CreateEditorParts(*registry.FindClass("DateTimeInplaceEdit"), *registry.FindClass("DateTimeInplaceButton"));
  CreatePart(*registry.FindClass("PopupCalendar"), &FPopup, "PopupCalendar");
  UpdateSampleText();
  ArrangePartsGuarded();
}

// Like SetFormat, rewrites the shown text at once from the current time, replacing whatever text
// was there.
void TWebDateTimeEdit::SetMode(TDateTimeMode value) {
  FMode = value;
  UpdateSampleText();
}

void TWebDateTimeEdit::SetFormat(TDateTimeFormat value) {
  FFormat = value;
  UpdateSampleText();
}

// The text is only a sample of how the chosen format and mode look; the bound data plays no part
// in it.
void TWebDateTimeEdit::UpdateSampleText() { SetText(FormatDateTimeText(FFormat, FMode, CalendarNow())); }

// The default size is 140 by 24 pixels; the position is kept.
void TWebDateTimeEdit::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 140, 24); }

void TWebDateTimeEdit::ArrangeParts() {
  TButtonEditor::ArrangeParts();
  // Puts the popup's top at the edit's pixel height, directly below it, and keeps the popup's own
  // left and size. The popup may be missing, so it is checked first.
  if (TBRControl *popup = LivePart(FPopup))
    popup->SetBounds(popup->TBRControl::Left(), TBRControl::Height(), popup->TBRControl::Width(),
                                 popup->TBRControl::Height());
}

// ---- nodes

void TDateTimeEditObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The order of the three values is fixed: mode, format, read-only. The fallbacks match the
  // published defaults, giving (eDate,dfMedium,False) as the argument list.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "Mode", "eDate"), AttributeOr(*this, "Format", "dfMedium"),
                                          AttributeOr(*this, "ReadOnly", "False")}));
}

// ---- registration

void RegisterDateTimeEditClasses() {
  // Must come first, because the base classes are looked up by name below.
  RegisterTextControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // Kept apart from the class registration because two paths need it: the first run, and a later
  // run that finds the classes registered but the factory without them.
  const auto registerControls = [&registry] {
    TWebControlFactory &factory = WebControlFactory();
    factory.RegisterControl(*registry.FindClass("DateTimeEdit"), &DateTimeEditObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("DateTimeInplaceButton"), &PartButtonObject, false, false, dkForms);
    factory.RegisterControl(*registry.FindClass("DateTimeInplaceEdit"), &CalendarPartObject, false, false, dkForms);
    factory.RegisterControl(*registry.FindClass("Calendar"), &CalendarObject, true, false, dkForms);
    // Every name listed here must be in the class registry by the time this runs, as the lookup is
    // dereferenced.
    for (const char *part : {"PopupCalendar", "CalendarHeader", "CalendarPrevYear", "CalendarNextYear",
                             "CalendarPrevMonth", "CalendarNextMonth", "CalendarDayThisMonth", "CalendarDayOtherMonth",
                             "CalendarDayNames", "CalendarDayToday"})
      factory.RegisterControl(*registry.FindClass(part), &CalendarPartObject, false, false, dkForms);
  };
  // On a repeated call the classes must not be registered twice. The control factory is checked
  // separately and filled if DateTimeEdit is not in it.
  if (const TClassInfo *published = registry.FindClass("DateTimeEdit")) {
    if (!WebControlFactory().FindByClass(*published))
      registerControls();
    return;
  }
  // Static because the properties below are given their addresses, which must outlive this call.
  static const TEnumInfo modes{"TDateTimeMode", {"eTimeStamp", "eTime", "eDate"}};
  static const TEnumInfo formats{"TDateTimeFormat", {"dfLong", "dfMedium", "dfShort", "dfShortMMDDYYYY"}};
  const TClassInfo *pretty = registry.FindClass("TPrettyContainer");
  const TClassInfo *composite = registry.FindClass("TCompositeControl");
  // Base classes are registered before their descendants, which take the returned class
  // information as their parent.
  TClassInfo &section = registry.Register<CalendarSection>("CalendarSection", pretty, ControlFactory<CalendarSection>());
  registry.Register<CalendarDayNames>("CalendarDayNames", &section, ControlFactory<CalendarDayNames>());
  registry.Register<CalendarDayToday>("CalendarDayToday", &section, ControlFactory<CalendarDayToday>());
  TClassInfo &headerButton = registry.Register<CalendarHeaderButton>(
      "CalendarHeaderButton", registry.FindClass("TPartButton"), ControlFactory<CalendarHeaderButton>());
  registry.Register<CalendarPrevYear>("CalendarPrevYear", &headerButton, ControlFactory<CalendarPrevYear>());
  registry.Register<CalendarPrevMonth>("CalendarPrevMonth", &headerButton, ControlFactory<CalendarPrevMonth>());
  registry.Register<CalendarNextMonth>("CalendarNextMonth", &headerButton, ControlFactory<CalendarNextMonth>());
  registry.Register<CalendarNextYear>("CalendarNextYear", &headerButton, ControlFactory<CalendarNextYear>());
  registry.Register<CalendarHeader>("CalendarHeader", composite, ControlFactory<CalendarHeader>());
  // Registered without a factory function, so it serves as a base only; the four day classes below
  // bring their own. TemplateDate is published here once for all of them.
  TClassInfo &day = registry.Register<CalendarDay>("CalendarDay", registry.FindClass("TSimpleButton"), nullptr);
  AddProperty(day, "TemplateDate", TPropertyKind::pkDateTime, &CalendarDay::TemplateDate, &CalendarDay::SetTemplateDate);
  registry.Register<CalendarDayThisMonth>("CalendarDayThisMonth", &day, ControlFactory<CalendarDayThisMonth>());
  registry.Register<CalendarDayOtherMonth>("CalendarDayOtherMonth", &day, ControlFactory<CalendarDayOtherMonth>());
  registry.Register<CalendarDayHover>("CalendarDayHover", &day, ControlFactory<CalendarDayHover>());
  registry.Register<CalendarDaySelected>("CalendarDaySelected", &day, ControlFactory<CalendarDaySelected>());

  // Carries the events and has no factory function. Calendar is the class that can be made, and
  // PopupCalendar is registered beneath it.
  TClassInfo &calendar = registry.Register<TWebCalendar>("TWebCalendar", composite, nullptr);
  PublishEvents<TWebCalendar>(calendar, DOMEvents);
  PublishEvents<TWebCalendar>(calendar, PushEvents);
  PublishEvents<TWebCalendar>(calendar, GrowEvents);
  PublishEvents<TWebCalendar>(calendar, PrintEvents);
  TClassInfo &published = registry.Register<Calendar>("Calendar", &calendar, ControlFactory<Calendar>());
  registry.Register<PopupCalendar>("PopupCalendar", &published, ControlFactory<PopupCalendar>());

  registry.Register<DateTimeInplaceEdit>("DateTimeInplaceEdit", registry.FindClass("TPartEdit"),
                                         ControlFactory<DateTimeInplaceEdit>());
  registry.Register<DateTimeInplaceButton>("DateTimeInplaceButton", registry.FindClass("TPartButton"),
                                           ControlFactory<DateTimeInplaceButton>());
  TClassInfo &edit = registry.Register<TWebDateTimeEdit>("TWebDateTimeEdit", registry.FindClass("TButtonEditor"), nullptr);
  TPropertyInfo &mode =
      AddProperty(edit, "Mode", TPropertyKind::pkEnum, &TWebDateTimeEdit::Mode, &TWebDateTimeEdit::SetMode, &modes);
  mode.HasDefault = true;
  // Set explicitly because eDate is not the first mode in the list; the same goes for dfMedium
  // among the formats. ReadOnly below only switches its default on.
  mode.Default = int64_t(TDateTimeMode::eDate);
  TPropertyInfo &format = AddProperty(edit, "Format", TPropertyKind::pkEnum, &TWebDateTimeEdit::Format,
                                      &TWebDateTimeEdit::SetFormat, &formats);
  format.HasDefault = true;
  format.Default = int64_t(TDateTimeFormat::dfMedium);
  AddProperty(edit, "DataField", TPropertyKind::pkString, &TWebDateTimeEdit::DataField, &TWebDateTimeEdit::SetDataField);
  AddProperty(edit, "ReadOnly", TPropertyKind::pkBoolean, &TWebDateTimeEdit::ReadOnly, &TWebDateTimeEdit::SetReadOnly)
      .HasDefault = true;
  PublishBorderProperties(edit);
  PublishEvents<TWebDateTimeEdit>(edit, DOMEvents);
  PublishEvents<TWebDateTimeEdit>(edit, PushEvents);
  PublishEvents<TWebDateTimeEdit>(edit, PrintEvents);
  registry.Register<DateTimeEdit>("DateTimeEdit", &edit, ControlFactory<DateTimeEdit>());

  HideProperties("DateTimeEdit", {"Layout"});
  // The calendar computes its own width and height in AdjustSize, so a value entered for either
  // would be replaced.
  HideProperties("Calendar", {"Width", "Height", "Layout"});
  // The layout sets a day template's position, size and caption from the current date, so editing
  // them would have no lasting effect.
  HideProperties("CalendarDay", {"Caption", "Left", "Top", "Width", "Height", "TabOrder", "Visible", "Default", "Down",
                                 "Enabled", "GroupIndex", "HorizontalPlacement", "VerticalPlacement", "Icon",
                                 "Opacity"});
  // Height is left off this list on purpose of the layout: each strip keeps its own height, while
  // its left, top and width are assigned.
  for (const char *name : {"CalendarSection", "CalendarDayNames", "CalendarHeader"})
    HideProperties(name, {"Hint", "Left", "Top", "Width", "Layout"});
  HideProperties("CalendarHeaderButton", {"Alignment", "Caption", "Font", "Opacity", "Visible"});
  HideProperties("DateTimeInplaceButton", {"Alignment", "Caption", "Font", "Opacity", "Left", "Height", "Top",
                                           "Visible"});
  // Comes last, since it looks up the classes registered above.
  registerControls();
}

} // namespace bravel::controls
