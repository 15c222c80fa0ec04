// Locale information: numeric and date-time conventions of a locale, the
// built-in default, the list of installed locales and the system's locales.
#pragma once

#include "platform/component/Component.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStream;
}

namespace bravel::foundation {

// Property tables: name, then default. Texts are UTF-8. Written into locale
// files by name and in this order: append, never reorder.
#define BRAVEL_NUMERIC_LOCALE_PROPERTIES(X)                                                                  \
  X(Percent, "%")                                                                                            \
  X(PerMill, "\u2030")                                                                                       \
  X(PlusSign, "+")                                                                                           \
  X(MinusSign, "-")                                                                                          \
  X(ZeroDigit, "0")                                                                                          \
  X(ExponentialSymbol, "E")                                                                                  \
  X(DecimalSeparator, ".")                                                                                   \
  X(GroupingSeparator, ",")                                                                                  \
  X(MonetarySeparator, ".")                                                                                  \
  X(MonetaryGroupingSeparator, ",")                                                                          \
  X(NotNumber, "NaN")                                                                                        \
  X(Infinity, "\u221E")                                                                                      \
  X(CurrencyCode, "USD")                                                                                     \
  X(DecimalFormat, "#,##0.###")                                                                              \
  X(ScientificFormat, "0.###E0")                                                                             \
  X(PercentFormat, "#,##0%")                                                                                 \
  X(CurrencyFormat, "\u00A4#,##0.00;(\u00A4#,##0.00)")                                                       \
  X(GeneralFormat, "0.#######")

// Lists of items separated by "," and a blank; in DateFormats the commas
// inside a pattern carry two backslashes.
#define BRAVEL_DATETIME_LOCALE_PROPERTIES(X)                                                                 \
  X(MonthNames, "January, February, March, April, May, June, July, August, September, October, November, "   \
                "December")                                                                                  \
  X(ShortMonthNames, "Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec")                            \
  X(AbbreviatedMonthNames, "J, F, M, A, M, J, J, A, S, O, N, D")                                             \
  X(DayNames, "Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday")                               \
  X(ShortDayNames, "Sun, Mon, Tue, Wed, Thu, Fri, Sat")                                                      \
  X(AbbreviatedDayNames, "S, M, T, W, T, F, S")                                                              \
  X(AMPMDesignators, "AM, PM")                                                                               \
  X(EraNames, "Before Christ, Anno Domini")                                                                  \
  X(ShortEraNames, "BC, AD")                                                                                 \
  X(DateFormats, "dddd\\\\, MMMM dd\\\\, yyyy, MMMM d\\\\, yyyy, MMM d\\\\, yyyy, M/d/yyyy")                 \
  X(TimeFormats, "h:mm:ss a zz, h:mm:ss a z, h:mm:ss a, h:mm a")                                             \
  X(TodayName, "Today")

#define BRAVEL_LOCALE_TEXT_PROPERTY(Name, Default)                                                           \
public:                                                                                                      \
  const std::string &Name() const { return F##Name; }                                                        \
  void Set##Name(std::string value) { F##Name = std::move(value); }                                          \
                                                                                                             \
private:                                                                                                     \
  std::string F##Name;

// Separators, symbols and number patterns of a locale; streamed as the
// published properties of the tables above (CurrencyCode an 8-bit text, the
// others wide texts). Built once and only read afterwards, so any thread may
// read it.
class TNumericLocale : public component::TPersistent {
  BRAVEL_NUMERIC_LOCALE_PROPERTIES(BRAVEL_LOCALE_TEXT_PROPERTY)
public:
  // Copies every property.
  void Assign(const TNumericLocale &source);
  void SetDefaults();
  void Clear();
};

// Month and day names, designators, eras and date and time patterns; the
// texts are published wide texts, FirstDayOfTheWeek an integer.
class TDateTimeLocale : public component::TPersistent {
  BRAVEL_DATETIME_LOCALE_PROPERTIES(BRAVEL_LOCALE_TEXT_PROPERTY)
public:
  int32_t FirstDayOfTheWeek() const { return FFirstDayOfTheWeek; }
  void SetFirstDayOfTheWeek(int32_t value) { FFirstDayOfTheWeek = value; }

  // Copies every property.
  void Assign(const TDateTimeLocale &source);
  void SetDefaults();
  void Clear();

  // Item index (0 = Sunday) of ShortDayNames or DayNames; "ERROR" outside.
  std::string DayName(int index, bool shortName) const;
  // Item index (0 = January) of ShortMonthNames or MonthNames; "ERROR" outside.
  std::string MonthName(int index, bool shortName) const;
  // The system's current offset from UTC: a sign and four digits, +0530.
  static std::string TimeZoneText();

private:
  int32_t FFirstDayOfTheWeek = 0;
};

#undef BRAVEL_LOCALE_TEXT_PROPERTY

// A locale: its display name (the component's name, also published as the
// property "Name") and its two owned parts, which are never replaced
// (setting them copies). Streamed in the component XML form.
class TLocaleInfo : public component::TComponent {
public:
  // Empty texts and FirstDayOfTheWeek 0; the defaults come only with
  // LocaleInfo().
  explicit TLocaleInfo(component::TComponent *owner = nullptr) : TComponent(owner) {}
  TNumericLocale &NumericLocale() { return FNumericLocale; }
  const TNumericLocale &NumericLocale() const { return FNumericLocale; }
  void SetNumericLocale(const TNumericLocale &value) { FNumericLocale.Assign(value); }
  TDateTimeLocale &DateTimeLocale() { return FDateTimeLocale; }
  const TDateTimeLocale &DateTimeLocale() const { return FDateTimeLocale; }
  void SetDateTimeLocale(const TDateTimeLocale &value) { FDateTimeLocale.Assign(value); }

  // The published "Name": the component's name.
  const std::string &LocaleName() const { return Name(); }
  void SetLocaleName(const std::string &name) { SetName(name); }

  // The owned parts as published sub-objects.
  TNumericLocale *NumericLocaleObject() const { return const_cast<TNumericLocale *>(&FNumericLocale); }
  TDateTimeLocale *DateTimeLocaleObject() const { return const_cast<TDateTimeLocale *>(&FDateTimeLocale); }

  // Empties every text of both parts and sets FirstDayOfTheWeek to 0.
  void Clear();

  // Clear, then the component XML form of the file read into this locale.
  // Raises what the reader raises (file, XML or stream errors). Main thread
  // or under the caller's lock: the class registry is read.
  void LoadFromFile(const std::string &fileName);

  // Fills the locale from the system's locale of that name ("de_DE.UTF-8"):
  // names, separators, symbols and patterns; the display name is the
  // locale's own name for itself. False, and nothing changed, when the
  // system does not have the locale.
  bool LoadFromSystemLocale(const std::string &localeName);

private:
  TNumericLocale FNumericLocale;
  TDateTimeLocale FDateTimeLocale;
};

// The installed locales: names with their owned TLocaleInfo, sorted by name
// ignoring case; two locales of one name both stay.
class TLocales : public rtl::TStringList {
public:
  TLocales();
  TLocaleInfo *Locale(int index) const { return static_cast<TLocaleInfo *>(GetObject(index)); }

  // Reads one locale from a file into the given object; raises on failure.
  using TLocaleReader = std::function<void(const std::string &fileName, TLocaleInfo &locale)>;
  // Adds every file (not folder) matching "*.xml" in folder, in the order
  // the file system lists them, read by reader; a file that fails to load is
  // skipped silently. Then sorts. A missing folder adds nothing.
  void AddFromFolder(const std::string &folder, const TLocaleReader &reader);
};

// The locale of that name ignoring case, or nullptr.
TLocaleInfo *FindLocale(const TLocales &locales, std::string_view name);

// The built-in default (United States English, empty name), made on first
// use and freed when the program ends. Any thread.
const TLocaleInfo &LocaleInfo();

// The installed locales: every "*.xml" of LocalesFolder read with
// TLocaleInfo::LoadFromFile, built once on first use (first callers wait for
// it) and freed when the program ends. Needs RegisterLocaleClasses.
const TLocales &Locales();

// The locale in the component XML form, encoding "utf-8".
void SaveLocaleToStream(TLocaleInfo &locale, rtl::TStream &stream);

// Registers TNumericLocale, TDateTimeLocale and TLocaleInfo with their
// published properties for component streaming (and the component model's
// own classes first). Start-up, main thread; repeating it does nothing.
void RegisterLocaleClasses();

} // namespace bravel::foundation
