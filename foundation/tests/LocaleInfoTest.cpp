// Locale information: defaults, list queries, time zones, the installed
// locales and the system's locales.
#include "foundation/LocaleInfo.h"

#include "foundation/Folders.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <unistd.h>

using namespace bravel::foundation;

namespace {

// Checks locale data from three sources: the built-in defaults behind LocaleInfo(), the C
// library's locales and XML files. Each ends up in a TLocaleInfo, which holds a numeric and a
// date-time part, and TLocales gathers several of them sorted by name. Tests of the C library's
// locales first ask whether these are installed and are skipped or shortened if not. Tests that
// load XML files call RegisterLocaleClasses first, so each can run alone.
bool SystemHasLocale(const char *name) {
  // A null result means the name is unknown to this system; a locale that was made has to be freed
  // again.
  locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
  if (locale)
    freelocale(locale);
  return locale != nullptr;
}

// Sets TZ for a scope and restores it.
class TLocalTimeZone {
public:
  explicit TLocalTimeZone(const char *zone) {
    // The value is copied at once, because the pointer getenv returns may become invalid when
    // setenv changes the variable.
    if (const char *old = getenv("TZ"))
      FOld = old, FHadOld = true;
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; changing the variable alone need not reach its time
    // functions.
    tzset();
  }
  // An unset TZ and an empty one mean different zones, so the flag decides between restoring the
  // old text and removing the variable.
  ~TLocalTimeZone() {
    if (FHadOld)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string FOld;
  bool FHadOld = false;
};

} // namespace

TEST(TDateTimeLocale, DayAndMonthNamesOfTheDefaults) {
  const TDateTimeLocale &locale = LocaleInfo().DateTimeLocale();
  struct TCase {
    bool Month;
    int Index;
    bool Short;
    const char *Name;
  };
  // Indexes count from 0, with Sunday and January first. Just outside the range, at -1, 7 and 12,
  // the answer is the text "ERROR" and not an exception.
  const TCase cases[] = {
      {false, 0, false, "Sunday"}, {false, 6, true, "Sat"},   {false, 7, false, "ERROR"},
      {false, -1, true, "ERROR"},  {true, 11, true, "Dec"},   {true, 0, false, "January"},
      {true, 12, false, "ERROR"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Index) + (c.Month ? " month" : " day"));
    EXPECT_EQ(c.Month ? locale.MonthName(c.Index, c.Short) : locale.DayName(c.Index, c.Short), c.Name);
  }
  // Counted from 1, unlike the index of DayName: 1 is Sunday, and the 2 of the German locale below
  // is Monday.
  EXPECT_EQ(locale.FirstDayOfTheWeek(), 1);
  // Four backslashes in the literal are two in the text. They mark a comma that belongs to a
  // format; the unmarked ones separate the list, which here has four formats ending with M/d/yyyy.
  EXPECT_EQ(locale.DateFormats(), "dddd\\\\, MMMM dd\\\\, yyyy, MMMM d\\\\, yyyy, MMM d\\\\, yyyy, M/d/yyyy");
  // The part after the semicolon is for negative amounts, here in parentheses. U+00A4 is the
  // general currency sign, holding the place of the actual symbol.
  EXPECT_EQ(LocaleInfo().NumericLocale().CurrencyFormat(), "\u00a4#,##0.00;(\u00a4#,##0.00)");
  EXPECT_EQ(LocaleInfo().Name(), "");
}

TEST(TDateTimeLocale, TimeZoneTextIsTheOffsetFromUtc) {
  // TZ counts hours west of Greenwich as positive, so the sign turns round: "IST-5:30" is +0530
  // and "XYZ+11" is -1100. No zone here has a summer time rule, so the results do not depend on
  // the date.
  const std::pair<const char *, const char *> cases[] = {
      {"IST-5:30", "+0530"}, {"PST8", "-0800"}, {"UTC0", "+0000"}, {"NPT-5:45", "+0545"}, {"XYZ+11", "-1100"},
  };
  for (const auto &[zone, text] : cases) {
    SCOPED_TRACE(zone);
    TLocalTimeZone scope(zone);
    EXPECT_EQ(TDateTimeLocale::TimeZoneText(), text);
  }
}

TEST(TLocaleInfo, ClearEmptiesAndSettingPartsCopies) {
  TLocaleInfo info;
  // A new object is empty and does not start with the built-in defaults; 0 as the first day stands
  // for none set.
  EXPECT_EQ(info.NumericLocale().Percent(), "");
  EXPECT_EQ(info.DateTimeLocale().FirstDayOfTheWeek(), 0);
  info.SetNumericLocale(LocaleInfo().NumericLocale());
  info.SetDateTimeLocale(LocaleInfo().DateTimeLocale());
  EXPECT_EQ(info.NumericLocale().PerMill(), "\u2030");
  EXPECT_EQ(info.DateTimeLocale().TodayName(), "Today");
  // Clear must empty the part in place: a reference taken earlier stays valid and then shows empty
  // texts.
  const TNumericLocale *owned = &info.NumericLocale();
  info.Clear();
  EXPECT_EQ(&info.NumericLocale(), owned);
  EXPECT_EQ(info.NumericLocale().CurrencyCode(), "");
  EXPECT_EQ(info.DateTimeLocale().MonthNames(), "");
  EXPECT_EQ(info.DateTimeLocale().FirstDayOfTheWeek(), 0);
  // The shared defaults are untouched by clearing info, so the setters copied the values.
  EXPECT_EQ(LocaleInfo().NumericLocale().CurrencyCode(), "USD");
}

TEST(TLocales, AddsTheLoadableFilesOfAFolderSortedByName) {
  const auto folder = std::filesystem::temp_directory_path() / ("bravel-locales-" + std::to_string(getpid()));
  // A folder whose name ends like a locale file; it must not be taken for one.
  std::filesystem::create_directories(folder / "folder.xml");
  for (const char *file : {"b.xml", "a.XML", "damaged.xml", "notes.txt", "c.xml"})
    std::ofstream(folder / file) << file;
  // The reader names each locale after the file's first letter; "damaged"
  // fails as a broken file would.
  const TLocales::TLocaleReader reader = [](const std::string &fileName, TLocaleInfo &locale) {
    const std::string base = std::filesystem::path(fileName).filename().string();
    // The exception must stay inside AddFromFolder and cost only this one file.
    if (base == "damaged.xml")
      throw std::runtime_error("damaged");
    locale.SetName(base == "c.xml" ? "english" : base == "b.xml" ? "German" : "English");
  };
  TLocales locales;
  locales.AddFromFolder(folder.string(), reader);
  // a.XML, b.xml and c.xml remain: the extension is matched without case, while the text file, the
  // folder and the damaged file are left out.
  ASSERT_EQ(locales.Count(), 3);
  // Two locales of one name both stay.
  EXPECT_EQ(bravel::rtl::UpperCase(locales.Get(0)), "ENGLISH");
  EXPECT_EQ(bravel::rtl::UpperCase(locales.Get(1)), "ENGLISH");
  EXPECT_EQ(locales.Get(2), "German");
  EXPECT_EQ(FindLocale(locales, "GERMAN"), locales.Locale(2));
  EXPECT_EQ(FindLocale(locales, "French"), nullptr);

  TLocales none;
  // A folder that does not exist gives an empty list, not an error.
  none.AddFromFolder((folder / "missing").string(), reader);
  EXPECT_EQ(none.Count(), 0);
  std::filesystem::remove_all(folder);
}

TEST(TLocaleInfo, LoadsTheSystemsLocales) {
  TLocaleInfo info;
  // Marks the object so that the failed load below can be seen to change nothing.
  info.SetName("unchanged");
  EXPECT_FALSE(info.LoadFromSystemLocale("xx_NOWHERE.UTF-8"));
  EXPECT_EQ(info.Name(), "unchanged");

  if (!SystemHasLocale("de_DE.UTF-8") || !SystemHasLocale("en_US.UTF-8"))
    GTEST_SKIP() << "locales-all is not installed";
  ASSERT_TRUE(info.LoadFromSystemLocale("de_DE.UTF-8"));
  EXPECT_EQ(info.Name(), "Deutsch (Deutschland)");
  const TNumericLocale &de = info.NumericLocale();
  EXPECT_EQ(de.DecimalSeparator(), ",");
  EXPECT_EQ(de.GroupingSeparator(), ".");
  EXPECT_EQ(de.CurrencyCode(), "EUR");
  // The comma and point in a pattern are placeholders, so German shows the same pattern as an
  // English locale would although its separators are the other way round.
  EXPECT_EQ(de.DecimalFormat(), "#,##0.###");
  EXPECT_EQ(de.CurrencyFormat(), "#,##0.00 \u00a4;-#,##0.00 \u00a4");
  const TDateTimeLocale &deTime = info.DateTimeLocale();
  EXPECT_EQ(deTime.MonthName(2, false), "M\u00e4rz");
  EXPECT_EQ(deTime.DayName(1, false), "Montag");
  EXPECT_EQ(deTime.FirstDayOfTheWeek(), 2);
  // The last ", " starts the last format, and adding 2 steps over the comma and blank.
  EXPECT_EQ(deTime.DateFormats().substr(deTime.DateFormats().rfind(", ") + 2), "dd.MM.yyyy");
  EXPECT_EQ(deTime.TimeFormats(), "HH:mm:ss zz, HH:mm:ss z, HH:mm:ss, HH:mm");

  // Loads over the German data in the same object, so any value not replaced would show up in the
  // checks below.
  ASSERT_TRUE(info.LoadFromSystemLocale("en_US.UTF-8"));
  EXPECT_EQ(info.NumericLocale().CurrencyCode(), "USD");
  EXPECT_EQ(info.DateTimeLocale().DayNames(), LocaleInfo().DateTimeLocale().DayNames());
  EXPECT_EQ(info.DateTimeLocale().ShortMonthNames(), LocaleInfo().DateTimeLocale().ShortMonthNames());
  EXPECT_EQ(info.DateTimeLocale().FirstDayOfTheWeek(), 1);
  EXPECT_EQ(info.DateTimeLocale().TimeFormats(), "hh:mm:ss a zz, hh:mm:ss a z, hh:mm:ss a, hh:mm a");

  // Indian grouping: threes, then twos.
  if (SystemHasLocale("en_IN.UTF-8")) {
    ASSERT_TRUE(info.LoadFromSystemLocale("en_IN.UTF-8"));
    // The last group has three digits and those before it two, so 1234567 is written 12,34,567.
    EXPECT_EQ(info.NumericLocale().DecimalFormat(), "#,##,##0.###");
  }
}

// ---------------------------------------------------------------------------
// Locale files: the committed fixtures in the component XML form

namespace {

// The macro has to expand to a string literal, since it is joined with the one after it at compile
// time.
const std::string LocaleData = BRAVEL_TEST_DATA "/locales";

// Saves to memory and returns a copy of the bytes, because the stream ends with this function.
std::string SavedBytes(TLocaleInfo &locale) {
  bravel::rtl::TMemoryStream stream;
  SaveLocaleToStream(locale, stream);
  return std::string(stream.Bytes());
}

} // namespace

TEST(TLocaleInfo, LocaleFilesLoadAndSaveByteIdentically) {
  RegisterLocaleClasses();
  for (const char *file : {"en-US.xml", "de-DE.xml"}) {
    SCOPED_TRACE(file);
    const std::string path = LocaleData + "/" + file;
    TLocaleInfo locale;
    locale.LoadFromFile(path);
    // Comparing whole files also catches changes in property order, line ends or encoding that a
    // comparison of values would miss.
    EXPECT_EQ(SavedBytes(locale), bravel::foundation::testing::ReadTextFile(path));
  }

  // The United States file holds the built-in defaults.
  TLocaleInfo english;
  english.LoadFromFile(LocaleData + "/en-US.xml");
  EXPECT_EQ(english.Name(), "English (United States)");
  TLocaleInfo defaults;
  defaults.SetNumericLocale(LocaleInfo().NumericLocale());
  defaults.SetDateTimeLocale(LocaleInfo().DateTimeLocale());
  // The built-in defaults have an empty name, so without this the saved bytes would differ.
  defaults.SetLocaleName(english.Name());
  EXPECT_EQ(SavedBytes(defaults), SavedBytes(english));

  // Loading clears first: nothing of the earlier locale stays, and the
  // German texts (wide, with umlauts) and first day come in.
  TLocaleInfo german;
  german.LoadFromFile(LocaleData + "/en-US.xml");
  german.LoadFromFile(LocaleData + "/de-DE.xml");
  EXPECT_EQ(german.Name(), "Deutsch (Deutschland)");
  EXPECT_EQ(german.NumericLocale().CurrencyCode(), "EUR");
  EXPECT_EQ(german.NumericLocale().DecimalSeparator(), ",");
  EXPECT_EQ(german.DateTimeLocale().DayName(0, false), "Sonntag");
  EXPECT_EQ(german.DateTimeLocale().MonthName(2, false), "M\u00E4rz");
  EXPECT_EQ(german.DateTimeLocale().FirstDayOfTheWeek(), 2);
}

TEST(TLocaleInfo, ADamagedFileRaisesAndTheClassesStreamByName) {
  RegisterLocaleClasses();
  const auto &registry = bravel::component::TClassRegistry::Instance();
  const auto *info = registry.FindClass("TLocaleInfo");
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->FindProperty("Name"), nullptr);
  EXPECT_EQ(info->FindProperty("NumericLocale")->Class, registry.FindClass("TNumericLocale"));
  EXPECT_EQ(info->FindProperty("DateTimeLocale")->Class, registry.FindClass("TDateTimeLocale"));
  // The currency code is a plain string property, while the per mille sign, U+2030, needs the wide
  // kind.
  EXPECT_EQ(registry.FindClass("TNumericLocale")->FindProperty("CurrencyCode")->Kind,
            bravel::component::TPropertyKind::pkString);
  EXPECT_EQ(registry.FindClass("TNumericLocale")->FindProperty("PerMill")->Kind,
            bravel::component::TPropertyKind::pkWideString);

  TLocaleInfo locale;
  // A direct load passes its error on to the caller, unlike a folder scan, which leaves the bad
  // file out.
  EXPECT_ANY_THROW(locale.LoadFromFile(LocaleData + "/damaged.xml"));
  EXPECT_ANY_THROW(locale.LoadFromFile(LocaleData + "/missing.xml"));
}

TEST(TLocales, TheInstalledLocalesComeFromTheLocalesFolder) {
  RegisterLocaleClasses();
  // The framework folder named in DefaultPaths.ini holds the fixture files
  // (with a damaged one and a text file beside them).
  bravel::foundation::testing::TScratchFolder home;
  bravel::foundation::testing::TScopedEnv env;
  // Set before any folder is asked for, so that the paths below lead into the scratch folder.
  env.Set("XDG_DATA_HOME", home.Path().c_str());
  std::filesystem::create_directories(UserDataFolder());
  bravel::foundation::testing::WriteTextFile(DefaultPathsFile(),
                                             "[Framework]\r\nDir=" + home.Path() + "/framework\r\n");
  // Stops the test if the ini file was not followed; otherwise the fixtures would be copied into
  // some other folder.
  ASSERT_EQ(LocalesFolder(), home.Path() + "/framework/Locales");
  std::filesystem::create_directories(LocalesFolder());
  for (const auto &entry : std::filesystem::directory_iterator(LocaleData))
    std::filesystem::copy_file(entry.path(), LocalesFolder() + "/" + entry.path().filename().string());

  // The files must be in place by now: a second call gives the same list object, so later copies
  // are not sure to be seen.
  const TLocales &locales = Locales();
  ASSERT_EQ(locales.Count(), 2);
  EXPECT_EQ(locales.Get(0), "Deutsch (Deutschland)");
  EXPECT_EQ(locales.Get(1), "English (United States)");
  EXPECT_EQ(&Locales(), &locales);
  const TLocaleInfo *english = FindLocale(locales, "ENGLISH (united states)");
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->DateTimeLocale().MonthName(11, true), "Dec");
}
