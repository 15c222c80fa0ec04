// Locale information: defaults, list queries, the installed locales and the
// system's locales.
#include "foundation/LocaleInfo.h"

#include "foundation/ComponentStreaming.h"
#include "foundation/Folders.h"
#include "foundation/Messages.h"
#include "platform/component/ClassRegistry.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>
#include <filesystem>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <vector>

namespace bravel::foundation {

// ---------------------------------------------------------------------------
// Defaults and lists

void TNumericLocale::SetDefaults() {
// Expands to one assignment for each property in the list macro. Clear, Assign and the class
// registration run over the same list, so a property added there is covered by all of them.
#define BRAVEL_SET_DEFAULT(Name, Default) F##Name = Default;
  BRAVEL_NUMERIC_LOCALE_PROPERTIES(BRAVEL_SET_DEFAULT)
#undef BRAVEL_SET_DEFAULT
}

void TNumericLocale::Clear() {
#define BRAVEL_CLEAR(Name, Default) F##Name.clear();
  BRAVEL_NUMERIC_LOCALE_PROPERTIES(BRAVEL_CLEAR)
#undef BRAVEL_CLEAR
}

void TNumericLocale::Assign(const TNumericLocale &source) {
#define BRAVEL_COPY(Name, Default) F##Name = source.F##Name;
  BRAVEL_NUMERIC_LOCALE_PROPERTIES(BRAVEL_COPY)
#undef BRAVEL_COPY
}

void TDateTimeLocale::SetDefaults() {
// The first weekday is a number and not part of the property list, so SetDefaults, Clear and
// Assign each handle it on their own line. The value 0 left by Clear lies outside the weekdays 1
// to 7.
#define BRAVEL_SET_DEFAULT(Name, Default) F##Name = Default;
  BRAVEL_DATETIME_LOCALE_PROPERTIES(BRAVEL_SET_DEFAULT)
#undef BRAVEL_SET_DEFAULT
  FFirstDayOfTheWeek = 1;
}

void TDateTimeLocale::Clear() {
#define BRAVEL_CLEAR(Name, Default) F##Name.clear();
  BRAVEL_DATETIME_LOCALE_PROPERTIES(BRAVEL_CLEAR)
#undef BRAVEL_CLEAR
  FFirstDayOfTheWeek = 0;
}

void TDateTimeLocale::Assign(const TDateTimeLocale &source) {
#define BRAVEL_COPY(Name, Default) F##Name = source.F##Name;
  BRAVEL_DATETIME_LOCALE_PROPERTIES(BRAVEL_COPY)
#undef BRAVEL_COPY
  FFirstDayOfTheWeek = source.FFirstDayOfTheWeek;
}

namespace {

// Parses the comma text anew on each call. A bad index does not throw; the caller gets the error
// text in place of a name.
std::string ListItem(const std::string &list, int index) {
  rtl::TStringList items;
  items.SetCommaText(list);
  if (index < 0 || index >= items.Count())
    return msg::LocaleListIndexError;
  return items.Get(index);
}

} // namespace

std::string TDateTimeLocale::DayName(int index, bool shortName) const {
  return ListItem(shortName ? FShortDayNames : FDayNames, index);
}

std::string TDateTimeLocale::MonthName(int index, bool shortName) const {
  return ListItem(shortName ? FShortMonthNames : FMonthNames, index);
}

std::string TDateTimeLocale::TimeZoneText() {
  const time_t now = time(nullptr);
  tm local{};
  int offset = 0; // minutes east of UTC
  // If the local time cannot be had, the offset stays 0 and the text is "+0000".
  if (localtime_r(&now, &local))
    offset = int(local.tm_gmtoff / 60);
  std::string text = offset < 0 ? "-" : "+";
  // The sign is already in the text, so the digits can be taken from the absolute value.
  if (offset < 0)
    offset = -offset;
  // For 330 minutes the digits are 330 / 600 = 0, 330 / 60 = 5, 30 / 10 = 3 and 330 % 10 = 0,
  // giving "+0530". The last one needs no % 60, as 60 is a multiple of 10.
  text += char('0' + offset / 600 % 10);
  text += char('0' + offset / 60 % 10);
  text += char('0' + offset % 60 / 10);
  text += char('0' + offset % 10);
  return text;
}

void TLocaleInfo::Clear() {
  FNumericLocale.Clear();
  FDateTimeLocale.Clear();
}

void TLocaleInfo::LoadFromFile(const std::string &fileName) {
  // Without this, values of a locale loaded earlier could remain where the file gives none.
  Clear();
  LoadComponentFromXMLFile(*this, fileName);
}

void SaveLocaleToStream(TLocaleInfo &locale, rtl::TStream &stream) { ComponentToXMLStream(locale, stream, "utf-8"); }

void RegisterLocaleClasses() {
  using component::TPropertyKind;
  // The base classes must be registered first, because their lookups below are dereferenced
  // without a test.
  component::RegisterComponentClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // Makes repeated calls harmless. TLocaleInfo is registered after its two parts, so finding it
  // means they are registered too.
  if (registry.FindClass("TLocaleInfo"))
    return;
  const component::TClassInfo &persistent = *registry.FindClass("TPersistent");
  const component::TClassInfo &componentClass = *registry.FindClass("TComponent");

  // The two parts are registered without a creator function, since each TLocaleInfo already holds
  // them as members.
  component::TClassInfo &numeric = registry.Register<TNumericLocale>("TNumericLocale", &persistent, nullptr);
// CurrencyCode is published as a plain string, the other numeric properties as wide strings.
#define BRAVEL_PUBLISH(Name, Default)                                                                        \
  component::AddProperty(numeric, #Name,                                                                    \
                         std::string_view(#Name) == "CurrencyCode" ? TPropertyKind::pkString                 \
                                                                   : TPropertyKind::pkWideString,            \
                         &TNumericLocale::Name, &TNumericLocale::Set##Name);
  BRAVEL_NUMERIC_LOCALE_PROPERTIES(BRAVEL_PUBLISH)
#undef BRAVEL_PUBLISH

  component::TClassInfo &dateTime = registry.Register<TDateTimeLocale>("TDateTimeLocale", &persistent, nullptr);
#define BRAVEL_PUBLISH(Name, Default)                                                                        \
  component::AddProperty(dateTime, #Name, TPropertyKind::pkWideString, &TDateTimeLocale::Name,              \
                         &TDateTimeLocale::Set##Name);
  BRAVEL_DATETIME_LOCALE_PROPERTIES(BRAVEL_PUBLISH)
#undef BRAVEL_PUBLISH
  component::AddProperty(dateTime, "FirstDayOfTheWeek", TPropertyKind::pkInteger,
                         &TDateTimeLocale::FirstDayOfTheWeek, &TDateTimeLocale::SetFirstDayOfTheWeek);

  component::TClassInfo &info =
      registry.Register<TLocaleInfo>("TLocaleInfo", &componentClass, [](component::TComponent *owner) {
        return static_cast<component::TPersistent *>(new TLocaleInfo(owner));
      });
  component::AddProperty(info, "Name", TPropertyKind::pkWideString, &TLocaleInfo::LocaleName,
                         &TLocaleInfo::SetLocaleName);
  // Both parts must be registered by now, as their class descriptions are passed here.
  component::AddObjectProperty(info, "NumericLocale", numeric, &TLocaleInfo::NumericLocaleObject);
  component::AddObjectProperty(info, "DateTimeLocale", dateTime, &TLocaleInfo::DateTimeLocaleObject);
}

// The folder is read on the first call only; locale files added later are not seen until the
// program restarts. The language makes this initialization run once even when threads race for it.
const TLocales &Locales() {
  static const std::unique_ptr<TLocales> locales = [] {
    auto made = std::make_unique<TLocales>();
    made->AddFromFolder(LocalesFolder(), [](const std::string &fileName, TLocaleInfo &locale) {
      locale.LoadFromFile(fileName);
    });
    return made;
  }();
  return *locales;
}

// Holds the built-in defaults alone, independent of the installed files and the system's locale.
const TLocaleInfo &LocaleInfo() {
  static const std::unique_ptr<TLocaleInfo> info = [] {
    auto made = std::make_unique<TLocaleInfo>();
    made->NumericLocale().SetDefaults();
    made->DateTimeLocale().SetDefaults();
    return made;
  }();
  return *info;
}

// ---------------------------------------------------------------------------
// Installed locales

TLocales::TLocales() {
  SetCaseSensitive(false);
  // Two files may carry the same locale name; both stay in the list.
  Duplicates = rtl::TDuplicates::dupAccept;
  SetOwnsObjects(true);
  // The list holds untyped pointers, so it needs a function that knows the real type to run the
  // destructor.
  SetObjectDeleter([](void *object) { delete static_cast<TLocaleInfo *>(object); });
}

void TLocales::AddFromFolder(const std::string &folder, const TLocaleReader &reader) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The error-code overloads do not throw: a missing or unreadable folder ends the loop at once
  // and adds nothing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path &path = it->path();
    if (!rtl::SameText(path.extension().string(), ".xml") || !it->is_regular_file(error))
      continue;
    auto locale = std::make_unique<TLocaleInfo>();
    try {
      // Drops the initial values before the reader runs, so properties it does not set stay blank
      // whichever reader is passed.
      locale->Clear();
      reader(path.string(), *locale);
    } catch (const std::exception &) {
      // A locale that does not load is left out; the others stay usable.
      continue;
    }
    // Taken in its own statement, because the order of evaluating arguments is unspecified and
    // release could otherwise empty the pointer before the name is read.
    const std::string name = locale->Name();
    AddObject(name, locale.release());
  }
  // Directory order is unspecified, so the list is sorted once after the last file.
  Sort();
}

// Walks the list in order, so the first of several equal names wins. The result still belongs to
// the list and must not be deleted or outlive it.
TLocaleInfo *FindLocale(const TLocales &locales, std::string_view name) {
  for (int i = 0; i < locales.Count(); ++i)
    if (rtl::SameText(locales.Get(i), name))
      return locales.Locale(i);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The system's locales

namespace {

// Owns a C library locale opened by name, leaving the process's current locale alone, and a
// converter when its codeset is not UTF-8. The reading methods need a valid locale, so Valid must
// be asked first.
class TSystemLocale {
public:
  explicit TSystemLocale(const std::string &name) : FLocale(newlocale(LC_ALL_MASK, name.c_str(), nullptr)) {
    if (!FLocale)
      return;
    const std::string codeset = nl_langinfo_l(CODESET, FLocale);
    if (codeset != "UTF-8") {
      FConverter = iconv_open("UTF-8", codeset.c_str());
      if (FConverter == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter the texts could not be turned into UTF-8, so the whole locale is
        // treated as invalid.
        freelocale(FLocale);
        FLocale = nullptr;
      }
    }
  }
  ~TSystemLocale() {
    // A failed iconv_open returns -1 and not null, so -1 also marks that no converter is held.
    if (FConverter != reinterpret_cast<iconv_t>(-1))
      iconv_close(FConverter);
    if (FLocale)
      freelocale(FLocale);
  }
  // A copy would release the same handles a second time.
  TSystemLocale(const TSystemLocale &) = delete;
  TSystemLocale &operator=(const TSystemLocale &) = delete;

  bool Valid() const { return FLocale != nullptr; }
  const char *Raw(nl_item item) const { return nl_langinfo_l(item, FLocale); }
  // Numeric items come as a pointer to a byte holding the number itself, not to its digits.
  char Byte(nl_item item) const { return Raw(item)[0]; }

  // A text item in UTF-8.
  std::string Text(nl_item item) const {
    const std::string raw = Raw(item);
    if (FConverter == reinterpret_cast<iconv_t>(-1) || raw.empty())
      return raw;
    // A UTF-8 character takes at most four bytes, so this suffices where an input byte yields at
    // most one character.
    std::string out(raw.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(raw.data());
    size_t inLeft = raw.size();
    char *outPtr = out.data();
    size_t outLeft = out.size();
    // The converter is reused for every item, so any shift state left by the previous one is reset
    // first.
    iconv(FConverter, nullptr, nullptr, nullptr, nullptr);
    // A text that does not convert counts as empty, which lets callers fall back to a default
    // instead of showing half a text.
    if (iconv(FConverter, &in, &inLeft, &outPtr, &outLeft) == size_t(-1))
      return {};
    out.resize(out.size() - outLeft);
    return out;
  }

private:
  locale_t FLocale;
  iconv_t FConverter = reinterpret_cast<iconv_t>(-1);
};

// Items joined by "," and a blank; an item holding a blank, a comma or a
// quote is quoted so that the list reads back as a comma text.
std::string JoinItems(const std::vector<std::string> &items) {
  std::string list;
  for (const std::string &item : items) {
    if (!list.empty())
      list += ", ";
    // An empty item is quoted as well, so that it keeps its place and the later items keep their
    // index.
    if (item.empty() || item.find_first_of(" ,\"") != std::string::npos)
      list += rtl::AnsiQuotedStr(item, '"');
    else
      list += item;
  }
  return list;
}

// The first character of a UTF-8 text.
std::string FirstCharacter(const std::string &text) {
  if (text.empty())
    return {};
  size_t length = 1;
  // Bytes of the form 10xxxxxx continue a character: for "é" (C3 A9) the length grows to 2, so the
  // character is not cut in half.
  while (length < text.size() && (uint8_t(text[length]) & 0xC0) == 0x80)
    ++length;
  return text.substr(0, length);
}

// "#,##0" with the locale's digit grouping ("\3\3" western, "\3\2" Indian).
std::string GroupedInteger(const char *grouping) {
  std::vector<int> groups;
  // Each byte is a group size, counted from the decimal point to the left. A zero ends the list,
  // and CHAR_MAX means no further grouping.
  for (const char *g = grouping; *g && *g != CHAR_MAX && groups.size() < 4; ++g)
    groups.push_back(*g);
  if (groups.empty() || groups[0] <= 0)
    return "0";
  const std::string last = std::string(size_t(groups[0] - 1), '#') + "0";
  // Only the first two sizes shape the pattern. Sizes 3 and 3 give "#,##0"; sizes 3 and 2 give
  // "#," + "##" + "," + "##0", that is "#,##,##0".
  if (groups.size() < 2 || groups[1] == groups[0] || groups[1] <= 0)
    return "#," + last;
  return "#," + std::string(size_t(groups[1]), '#') + "," + last;
}

// Converts a date or time pattern of strftime into the locale pattern
// language (d, dd, ddd, dddd, M to MMMM, yy, yyyy, h, hh, H, HH, mm, ss, a,
// z). Literal letters are quoted; commas get two backslashes, as inside the
// pattern lists.
std::string ConvertStrftimePattern(std::string_view format) {
  std::string pattern;
  std::string literal;
  // Writes out the literal text gathered so far, and must run before a pattern piece is added or
  // the order would change. Only text with a letter needs quotes: "%d de %B" becomes "dd' de
  // 'MMMM", while the slashes of "%m/%d" stay bare.
  const auto flushLiteral = [&] {
    if (literal.empty())
      return;
    bool letters = false;
    for (const char c : literal)
      letters = letters || std::isalpha(uint8_t(c));
    pattern += letters ? "'" + literal + "'" : literal;
    literal.clear();
  };
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A "%" that ends the format has no code after it and is kept as a literal.
    if (c != '%' || i + 1 == format.size()) {
      if (c == ',') {
        // Flushed first so that the escaped comma never lands inside quotes.
        flushLiteral();
        pattern += "\\\\,";
      } else if (c == '\'') {
        // The apostrophe is the pattern's own quote mark, so a literal one is doubled.
        literal += "''";
      } else {
        literal += c;
      }
      continue;
    }
    char code = format[++i];
    // Skips the modifiers and flags before the code, so "%Ey" reads as "%y" and "%-d" as "%d". The
    // length test keeps a format ending in a flag from being read past its end.
    while ((code == 'E' || code == 'O' || code == '-' || code == '_' || code == '0' || code == '^') &&
           i + 1 < format.size())
      code = format[++i];
    const char *piece = nullptr;
    switch (code) {
    case 'd': piece = "dd"; break;
    case 'e': piece = "d"; break;
    case 'm': piece = "MM"; break;
    case 'b': case 'h': piece = "MMM"; break;
    case 'B': piece = "MMMM"; break;
    case 'a': piece = "ddd"; break;
    case 'A': piece = "dddd"; break;
    case 'y': piece = "yy"; break;
    case 'Y': case 'C': piece = "yyyy"; break;
    case 'H': piece = "HH"; break;
    case 'k': piece = "H"; break;
    case 'I': piece = "hh"; break;
    case 'l': piece = "h"; break;
    case 'M': piece = "mm"; break;
    case 'S': piece = "ss"; break;
    case 'p': case 'P': piece = "a"; break;
    case 'Z': case 'z': piece = "z"; break;
    case 'T': piece = "HH:mm:ss"; break;
    case 'R': piece = "HH:mm"; break;
    case 'D': piece = "MM/dd/yy"; break;
    case 'F': piece = "yyyy-MM-dd"; break;
    // This continues the outer loop and passes the flush below, so the blank joins the literal
    // text around it.
    case 'n': case 't': literal += ' '; continue;
    case '%': literal += '%'; continue;
    // A code without a counterpart adds nothing, and the text on both sides of it runs together.
    default: continue;
    }
    flushLiteral();
    pattern += piece;
  }
  flushLiteral();
  return pattern;
}

// Day, month and year order of the short date pattern.
std::string DateOrder(std::string_view pattern) {
  std::string order;
  // Each letter counts once, at its first place: "MM/dd/yy" gives "Mdy" and "dd.MM.yyyy" gives
  // "dMy".
  for (const char c : pattern)
    if ((c == 'd' || c == 'M' || c == 'y') && order.find(c) == std::string::npos)
      order += c;
  return order;
}

// Returns the positive and the negative pattern joined by ";". With the symbol first, no gap and
// the sign in front, "#,##0.00" gives "¤#,##0.00;-¤#,##0.00".
std::string CurrencyPattern(const TSystemLocale &locale, const std::string &number) {
  // Only the value 1 counts as yes, so a locale that leaves these items unspecified gets the
  // symbol after the number without a gap.
  const bool before = locale.Byte(P_CS_PRECEDES) == 1;
  const bool spaced = locale.Byte(P_SEP_BY_SPACE) == 1;
  const auto withSymbol = [&](bool symbolFirst, bool space) {
    const std::string gap = space ? " " : "";
    return symbolFirst ? "\u00A4" + gap + number : number + gap + "\u00A4";
  };
  const std::string positive = withSymbol(before, spaced);
  const bool negBefore = locale.Byte(N_CS_PRECEDES) == 1;
  const bool negSpaced = locale.Byte(N_SEP_BY_SPACE) == 1;
  std::string negative;
  switch (locale.Byte(N_SIGN_POSN)) {
  case 0:
    negative = "(" + withSymbol(negBefore, negSpaced) + ")";
    break;
  case 2:
    negative = withSymbol(negBefore, negSpaced) + "-";
    break;
  // Here the sign sticks to the symbol, wherever that stands, so withSymbol cannot be used: a
  // symbol after the number with a gap gives number, blank, "-¤".
  case 3: {
    const std::string gap = negSpaced ? " " : "";
    negative = negBefore ? "-\u00A4" + gap + number : number + gap + "-\u00A4";
    break;
  }
  case 4: {
    const std::string gap = negSpaced ? " " : "";
    negative = negBefore ? "\u00A4-" + gap + number : number + gap + "\u00A4-";
    break;
  }
  // Covers the sign in front of everything and also an unspecified position.
  default:
    negative = "-" + withSymbol(negBefore, negSpaced);
    break;
  }
  return positive + ";" + negative;
}

} // namespace

// Collects everything in two local parts and copies them into this object at the end, so an
// unknown locale name returns false with the object unchanged.
bool TLocaleInfo::LoadFromSystemLocale(const std::string &localeName) {
  const TSystemLocale system(localeName);
  if (!system.Valid())
    return false;

  // What the system does not describe keeps the built-in default.
  TNumericLocale numeric;
  numeric.SetDefaults();
  const auto textOr = [&](nl_item item, const std::string &fallback) {
    const std::string text = system.Text(item);
    return text.empty() ? fallback : text;
  };
  numeric.SetDecimalSeparator(textOr(RADIXCHAR, "."));
  // No fallback here: an empty separator is a real answer, from a locale that does not group
  // digits.
  numeric.SetGroupingSeparator(system.Text(THOUSEP));
  // Falls back to the decimal separator just set, so that one has to come first.
  numeric.SetMonetarySeparator(textOr(MON_DECIMAL_POINT, numeric.DecimalSeparator()));
  numeric.SetMonetaryGroupingSeparator(system.Text(MON_THOUSANDS_SEP));
  numeric.SetPlusSign(textOr(POSITIVE_SIGN, "+"));
  numeric.SetMinusSign(textOr(NEGATIVE_SIGN, "-"));
  // The international symbol carries a separator after its three letters, as in "EUR ", which Trim
  // removes.
  const std::string currency = rtl::Trim(system.Text(INT_CURR_SYMBOL));
  if (!currency.empty())
    numeric.SetCurrencyCode(currency);
  // Read raw because the bytes are group sizes and not text to convert.
  const std::string integer = GroupedInteger(system.Raw(GROUPING));
  numeric.SetDecimalFormat(integer + ".###");
  numeric.SetPercentFormat(integer + "%");
  int fraction = system.Byte(FRAC_DIGITS);
  // An unspecified digit count becomes 2. A real 0 is kept and leaves out the decimal point as
  // well, giving "#,##0" instead of "#,##0.00".
  if (fraction < 0 || fraction == CHAR_MAX)
    fraction = 2;
  const std::string money =
      GroupedInteger(system.Raw(MON_GROUPING)) + (fraction > 0 ? "." + std::string(size_t(fraction), '0') : "");
  numeric.SetCurrencyFormat(CurrencyPattern(system, money));

  TDateTimeLocale dateTime;
  dateTime.SetDefaults();
  std::vector<std::string> months, shortMonths, firstMonths, days, shortDays, firstDays;
  for (int i = 0; i < 12; ++i) {
    months.push_back(system.Text(nl_item(MON_1 + i)));
    shortMonths.push_back(system.Text(nl_item(ABMON_1 + i)));
    firstMonths.push_back(FirstCharacter(months.back()));
  }
  for (int i = 0; i < 7; ++i) {
    // DAY_1 is Sunday, so the lists start there, in step with the weekday numbers, where 1 is
    // Sunday.
    days.push_back(system.Text(nl_item(DAY_1 + i)));
    shortDays.push_back(system.Text(nl_item(ABDAY_1 + i)));
    firstDays.push_back(FirstCharacter(days.back()));
  }
  dateTime.SetMonthNames(JoinItems(months));
  dateTime.SetShortMonthNames(JoinItems(shortMonths));
  dateTime.SetAbbreviatedMonthNames(JoinItems(firstMonths));
  dateTime.SetDayNames(JoinItems(days));
  dateTime.SetShortDayNames(JoinItems(shortDays));
  dateTime.SetAbbreviatedDayNames(JoinItems(firstDays));
  const std::string am = system.Text(AM_STR);
  const std::string pm = system.Text(PM_STR);
  // When just one designator is empty, JoinItems quotes it and the list still has two items; when
  // both are, the default stays.
  if (!am.empty() || !pm.empty())
    dateTime.SetAMPMDesignators(JoinItems({am, pm}));

  const std::string shortDate = ConvertStrftimePattern(system.Raw(D_FMT));
  const std::string order = DateOrder(shortDate);
  // Escaped as in ConvertStrftimePattern, because a bare comma would split one pattern into two
  // list items.
  const char *comma = "\\\\,";
  std::vector<std::string> dates;
  // The system gives only a short date, so the longer forms are chosen by its order: "%m/%d/%y"
  // becomes "MM/dd/yy", then "Mdy", and takes the month-first set. An order not named here falls
  // to the day-first set.
  if (order == "Mdy")
    dates = {std::string("dddd") + comma + " MMMM dd" + comma + " yyyy", std::string("MMMM d") + comma + " yyyy",
             std::string("MMM d") + comma + " yyyy"};
  else if (order == "yMd")
    dates = {std::string("yyyy MMMM d") + comma + " dddd", "yyyy MMMM d", "yyyy MMM d"};
  else
    dates = {std::string("dddd") + comma + " d MMMM yyyy", "d MMMM yyyy", "d MMM yyyy"};
  // The system's own short date goes last, after the forms from long to short.
  dates.push_back(shortDate);
  std::string dateList;
  for (const std::string &d : dates)
    dateList += (dateList.empty() ? "" : ", ") + d;
  dateTime.SetDateFormats(dateList);

  // "%r" is the locale's 12-hour time.
  std::string timeFormat = system.Raw(T_FMT);
  // Replaced before the conversion, since ConvertStrftimePattern has no case for "%r" and would
  // drop it.
  if (const size_t r = timeFormat.find("%r"); r != std::string::npos)
    timeFormat.replace(r, 2, system.Raw(T_FMT_AMPM));
  const std::string time = ConvertStrftimePattern(timeFormat);
  std::string shortTime = time;
  // Removes the seconds with the one character before them: in "HH:mm:ss" the "ss" is at 6, so
  // three characters go from 5 and "HH:mm" is left. The test for a position above 0 guarantees
  // that there is a character before.
  if (const size_t seconds = shortTime.find("ss"); seconds != std::string::npos && seconds > 0)
    shortTime.erase(seconds - 1, 3);
  // Runs from the fullest form to the shortest, for example "HH:mm:ss zz, HH:mm:ss z, HH:mm:ss,
  // HH:mm".
  dateTime.SetTimeFormats(time + " zz, " + time + " z, " + time + ", " + shortTime);

  // The first weekday counts from the day that begins the locale's week
  // list (a Sunday or a Monday); 1 here is Sunday.
  const auto weekStart = uint32_t(reinterpret_cast<uintptr_t>(system.Raw(_NL_TIME_WEEK_1STDAY)));
  const int listStart = weekStart == 19971201 ? 1 : 0;
  const int first = system.Byte(_NL_TIME_FIRST_WEEKDAY);
  // A Monday list with first day 1 gives (1 + 1 - 1) % 7 + 1 = 2, Monday; with first day 7 it
  // gives 7 % 7 + 1 = 1, Sunday. Values outside 1 to 7 leave the default in place.
  if (first >= 1 && first <= 7)
    dateTime.SetFirstDayOfTheWeek((listStart + first - 1) % 7 + 1);

  std::string name = system.Text(_NL_ADDRESS_LANG_NAME);
  const std::string country = system.Text(_NL_ADDRESS_COUNTRY_NAME);
  // Without a language name the requested locale name serves, and the country is not added to it.
  if (name.empty())
    name = localeName;
  else if (!country.empty())
    name += " (" + country + ")";

  SetName(name);
  FNumericLocale.Assign(numeric);
  FDateTimeLocale.Assign(dateTime);
  return true;
}

} // namespace bravel::foundation
