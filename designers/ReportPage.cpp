// Report page settings.
#include "designers/ReportPage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

#include "foundation/XMLIniFile.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/Messages.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers {

namespace {

// Keeps a report's paper size, orientation and lengths in step and moves them to and from two
// stores: a section of a settings file and the properties of a design stream. Lengths are whole
// micrometres, so sizes given in millimetres or inches are converted and rounded here; 8.5 inches
// gives 215900. Both readers go through the setters in the order paper size, orientation, width,
// height and rely on Loading being set, because a paper size overwrites both lengths. Choices are
// stored by name, through tables indexed by the enumerator.
int32_t Millimetres(double value) { return int32_t(std::lround(value * 1000)); }
int32_t Inches(double value) { return int32_t(std::lround(value * 25400)); }

// The position of a name is the value of its enumerator in TReportPageType, so both lists must
// keep the same order and length. The same holds for the two tables below.
constexpr std::array<const char *, 18> PageTypeNames = {
    "psA2", "psA3", "psA4", "psA5", "psLetter", "psLedger", "psFolio", "psExecutive", "psLegal",
    "psB2", "psB3", "psB4", "psB5", "psC2", "psC3", "psC4", "psC5", "psCustom"};
constexpr std::array<const char *, 2> OrientationNames = {"poPortrait", "poLandscape"};
constexpr std::array<const char *, 4> OptionNames = {"poAllPages", "poNotWithReportHeader", "poNotWithReportFooter",
                                                     "poNotWithReportHeaderFooter"};
constexpr char PageSection[] = "ReportPage";

// Compares without regard to case and turns the index found into the enumerator. On a miss value
// stays untouched, which LoadReportPage relies on to keep the current setting.
template <typename T, size_t N>
bool FromName(const std::array<const char *, N> &names, const std::string &name, T &value) {
  for (size_t i = 0; i < N; ++i)
    if (rtl::SameText(names[i], name)) {
      value = T(i);
      return true;
    }
  return false;
}

} // namespace

// A value outside the table makes at() throw std::out_of_range instead of reading past its end;
// the next two functions do the same.
std::string PageTypeName(TReportPageType type) { return PageTypeNames.at(size_t(type)); }
std::string PageOrientationName(TReportPageOrientation value) { return OrientationNames.at(size_t(value)); }
std::string HeaderFooterOptionName(TPageHeaderFooterOption value) { return OptionNames.at(size_t(value)); }
bool PageTypeFromName(const std::string &name, TReportPageType &type) { return FromName(PageTypeNames, name, type); }
bool PageOrientationFromName(const std::string &name, TReportPageOrientation &value) {
  return FromName(OrientationNames, name, value);
}
bool HeaderFooterOptionFromName(const std::string &name, TPageHeaderFooterOption &value) {
  return FromName(OptionNames, name, value);
}

// Gives the upright size, the width being the shorter side: psA4 gives 210000 by 297000,
// psExecutive 184150 by 266700. When it returns false, width and height are left as they were.
bool PortraitPageSize(TReportPageType type, int32_t &width, int32_t &height) {
  switch (type) {
  case TReportPageType::psA2:
    width = Millimetres(420), height = Millimetres(594);
    return true;
  case TReportPageType::psA3:
    width = Millimetres(297), height = Millimetres(420);
    return true;
  case TReportPageType::psA4:
    width = Millimetres(210), height = Millimetres(297);
    return true;
  case TReportPageType::psA5:
    width = Millimetres(148), height = Millimetres(210);
    return true;
  case TReportPageType::psLetter:
    width = Inches(8.5), height = Inches(11);
    return true;
  case TReportPageType::psLedger:
    width = Inches(11), height = Inches(17);
    return true;
  case TReportPageType::psFolio:
    width = Inches(8.5), height = Inches(13);
    return true;
  case TReportPageType::psExecutive:
    width = Inches(7.25), height = Inches(10.5);
    return true;
  case TReportPageType::psLegal:
    width = Inches(8.5), height = Inches(14);
    return true;
  case TReportPageType::psB2:
    width = Millimetres(500), height = Millimetres(707);
    return true;
  case TReportPageType::psB3:
    width = Millimetres(353), height = Millimetres(500);
    return true;
  case TReportPageType::psB4:
    width = Millimetres(250), height = Millimetres(353);
    return true;
  case TReportPageType::psB5:
    width = Millimetres(176), height = Millimetres(250);
    return true;
  case TReportPageType::psC2:
    width = Millimetres(458), height = Millimetres(648);
    return true;
  case TReportPageType::psC3:
    width = Millimetres(324), height = Millimetres(458);
    return true;
  case TReportPageType::psC4:
    width = Millimetres(229), height = Millimetres(324);
    return true;
  case TReportPageType::psC5:
    width = Millimetres(162), height = Millimetres(229);
    return true;
  // A custom page has no size of its own. SetPageSize ignores the result, so choosing psCustom
  // keeps the current width and height.
  case TReportPageType::psCustom:
    return false;
  }
  return false;
}

// The lengths start at 0 in the class and get their first real values here, from the default paper
// size: 210000 by 297000 for psA4.
TReportPageSettings::TReportPageSettings() { PortraitPageSize(FPageSize, FPageWidth, FPageHeight); }

void TReportPageSettings::SetPageSize(TReportPageType value) {
  FPageSize = value;
  PortraitPageSize(value, FPageWidth, FPageHeight);
}

// Outside loading even an unchanged width makes the paper custom, since the new value is not
// compared with the old one.
void TReportPageSettings::SetPageWidth(int32_t value) {
  FPageWidth = value;
  if (!Loading)
    FPageSize = TReportPageType::psCustom;
}

void TReportPageSettings::SetPageHeight(int32_t value) {
  FPageHeight = value;
  if (!Loading)
    FPageSize = TReportPageType::psCustom;
}

void TReportPageSettings::SetPageOrientation(TReportPageOrientation value) {
  // Without this test, setting the same orientation twice would swap the lengths twice and turn
  // the page back while the orientation stayed.
  if (value == FOrientation)
    return;
  FOrientation = value;
  // Swaps the fields directly; going through SetPageWidth and SetPageHeight would turn the paper
  // size into psCustom. A portrait psA4 becomes 297000 by 210000 and remains psA4.
  if (!Loading)
    std::swap(FPageWidth, FPageHeight);
}

// With psA4 upright and the default margins this is 210000 - 20000 - 20000 = 170000.
int32_t PrintableWidth(const TReportPageSettings &settings) {
  return std::max<int32_t>(0, settings.PageWidth() - settings.LeftMargin - settings.RightMargin);
}

// Width and height are written as they stand, already swapped for a landscape page, so loading
// must not swap them again.
void SaveReportPage(const TReportPageSettings &settings, foundation::TXMLIniFile &file) {
  file.WriteString(PageSection, "PageSize", PageTypeName(settings.PageSize()));
  file.WriteString(PageSection, "PageOrientation", PageOrientationName(settings.PageOrientation()));
  file.WriteInteger(PageSection, "PageWidth", settings.PageWidth());
  file.WriteInteger(PageSection, "PageHeight", settings.PageHeight());
  file.WriteInteger(PageSection, "LeftMargin", settings.LeftMargin);
  file.WriteInteger(PageSection, "TopMargin", settings.TopMargin);
  file.WriteInteger(PageSection, "RightMargin", settings.RightMargin);
  file.WriteInteger(PageSection, "BottomMargin", settings.BottomMargin);
  file.WriteString(PageSection, "PageHeaderOption", HeaderFooterOptionName(settings.PageHeaderOption));
  file.WriteString(PageSection, "PageFooterOption", HeaderFooterOptionName(settings.PageFooterOption));
}

bool LoadReportPage(TReportPageSettings &settings, foundation::TXMLIniFile &file) {
  if (!file.SectionExists(PageSection))
    return false;
  // Set before the first setter: otherwise the orientation would swap the lengths, and the stored
  // width and height would turn the paper size into psCustom.
  settings.Loading = true;
  // Starts from the current value, because a missing or unknown name leaves the variable alone;
  // setting it again then changes no paper size.
  TReportPageType type = settings.PageSize();
  PageTypeFromName(file.ReadString(PageSection, "PageSize", ""), type);
  // Must come before the lengths, which it overwrites. The width and height read below use its
  // portrait lengths as their defaults when the file has none.
  settings.SetPageSize(type);
  TReportPageOrientation orientation = settings.PageOrientation();
  PageOrientationFromName(file.ReadString(PageSection, "PageOrientation", ""), orientation);
  settings.SetPageOrientation(orientation);
  settings.SetPageWidth(file.ReadInteger(PageSection, "PageWidth", settings.PageWidth()));
  settings.SetPageHeight(file.ReadInteger(PageSection, "PageHeight", settings.PageHeight()));
  settings.LeftMargin = file.ReadInteger(PageSection, "LeftMargin", settings.LeftMargin);
  settings.TopMargin = file.ReadInteger(PageSection, "TopMargin", settings.TopMargin);
  settings.RightMargin = file.ReadInteger(PageSection, "RightMargin", settings.RightMargin);
  settings.BottomMargin = file.ReadInteger(PageSection, "BottomMargin", settings.BottomMargin);
  // Reads straight into the member: an empty or unknown name leaves it as it is.
  HeaderFooterOptionFromName(file.ReadString(PageSection, "PageHeaderOption", ""), settings.PageHeaderOption);
  HeaderFooterOptionFromName(file.ReadString(PageSection, "PageFooterOption", ""), settings.PageFooterOption);
  settings.Loading = false;
  return true;
}

namespace {

// Ties one enumeration setting to a named property of the filer. The reader closure refers to
// stored, so the flag must live as long as the filer may call it; the accessors are copied. The
// last argument passes the flag's value at the time of definition, which decides whether the
// property is written.
template <typename T>
void DefineChoice(component::TFiler &filer, const char *name, bool &stored, bool (*fromName)(const std::string &, T &),
                  std::string (*toName)(T), std::function<T()> get, std::function<void(T)> set) {
  filer.DefineProperty(
      name,
      [&stored, fromName, set](component::TBinaryReader &reader) {
        T value{};
        // An unknown name throws before set runs, so neither the setting nor stored changes.
        // LoadReportPage differs: there an unknown name is passed over.
        if (!fromName(reader.ReadIdentOrString(), value))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        set(value);
        stored = true;
      },
      [toName, get](component::TBinaryWriter &writer) { writer.WriteIdent(toName(get())); }, stored);
}

// The counterpart of DefineChoice for whole numbers; the range of the value is not checked here.
void DefineLength(component::TFiler &filer, const char *name, bool &stored, std::function<int32_t()> get,
                  std::function<void(int32_t)> set) {
  filer.DefineProperty(
      name,
      [&stored, set](component::TBinaryReader &reader) {
        set(int32_t(reader.ReadInteger()));
        stored = true;
      },
      [get](component::TBinaryWriter &writer) { writer.WriteInteger(get()); }, stored);
}

} // namespace

void DefineReportPageProperties(component::TFiler &filer, TReportPageSettings &settings, bool &stored) {
  // The closures below hold this reference, not a copy, so they read and write the caller's object
  // when the filer calls them; it must outlive that use.
  TReportPageSettings &s = settings;
  // The paper size before the lengths and the orientation: while loading,
  // a paper size sets the portrait lengths that the stored ones replace.
  DefineChoice<TReportPageType>(
      filer, "PageSize", stored, PageTypeFromName, PageTypeName, [&s] { return s.PageSize(); },
      [&s](TReportPageType v) { s.SetPageSize(v); });
  DefineChoice<TReportPageOrientation>(
      filer, "PageOrientation", stored, PageOrientationFromName, PageOrientationName,
      [&s] { return s.PageOrientation(); }, [&s](TReportPageOrientation v) { s.SetPageOrientation(v); });
  // Width and height go through their setters, which leave the paper size alone only while Loading
  // is set.
  DefineLength(filer, "PageWidth", stored, [&s] { return s.PageWidth(); }, [&s](int32_t v) { s.SetPageWidth(v); });
  DefineLength(filer, "PageHeight", stored, [&s] { return s.PageHeight(); }, [&s](int32_t v) { s.SetPageHeight(v); });
  // The margins have no setter and depend on no other setting, so their place in the order does
  // not matter for the result.
  DefineLength(filer, "LeftMargin", stored, [&s] { return s.LeftMargin; }, [&s](int32_t v) { s.LeftMargin = v; });
  DefineLength(filer, "TopMargin", stored, [&s] { return s.TopMargin; }, [&s](int32_t v) { s.TopMargin = v; });
  DefineLength(filer, "RightMargin", stored, [&s] { return s.RightMargin; }, [&s](int32_t v) { s.RightMargin = v; });
  DefineLength(filer, "BottomMargin", stored, [&s] { return s.BottomMargin; },
               [&s](int32_t v) { s.BottomMargin = v; });
  DefineChoice<TPageHeaderFooterOption>(
      filer, "PageHeaderOption", stored, HeaderFooterOptionFromName, HeaderFooterOptionName,
      [&s] { return s.PageHeaderOption; }, [&s](TPageHeaderFooterOption v) { s.PageHeaderOption = v; });
  DefineChoice<TPageHeaderFooterOption>(
      filer, "PageFooterOption", stored, HeaderFooterOptionFromName, HeaderFooterOptionName,
      [&s] { return s.PageFooterOption; }, [&s](TPageHeaderFooterOption v) { s.PageFooterOption = v; });
}

} // namespace bravel::designers
