// Serialisable objects and lists, the serializer's value forms, the class
// registry and the serializers' text helpers.
#include "foundation/Serializer.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/rtl/List.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::foundation {

namespace {

// The empty value of the floating kinds: -1.17e38 (as a single, bits
// FEB00AC3; as a double, every value whose text is that of -1.17e38).
constexpr float NilSingle = -1.17e38f;
constexpr double NilDouble = -1.17e38;

// Built once on first use. WriteDouble compares texts, not bits, so a double that differs only
// past the printed digits still counts as empty.
const std::string &NilDoubleText() {
  static const std::string text = rtl::FloatToStr(NilDouble);
  return text;
}

// CurrentToken and NextToken return references, so their empty result needs an object that
// outlives the call.
const std::string &EmptyText() {
  static const std::string empty;
  return empty;
}

// The value of a floating text: nilValue for the NIL marker, 0 for a text
// that is no number.
double FloatOfText(const std::string &text, double nilValue) {
  // The marker is tested first because it is no number and would otherwise end as 0.
  if (text == SerialNil)
    return nilValue;
  double number = 0;
  return rtl::TryStrToFloat(text, number) ? number : 0;
}

// Plain comparison keeps the test free of the locale, and bytes above 127, negative where char is
// signed, simply fail it.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the whole text as a decimal integer ("read as a decimal integer" of
// the ISO texts): no failure raises.
bool TextToInt(std::string_view text, int &value) {
  // The caller's variable is set only on success; a failed reading leaves it as it was.
  int32_t v = 0;
  if (!rtl::TryStrToInt(text, v))
    return false;
  value = v;
  return true;
}

// The values that stand for a day from 0001-01-01 to 9999-12-31; others
// have no ISO text.
bool IsISODateTime(rtl::TDateTime value) {
  // The upper bound is the day after 9999-12-31 and is excluded, so that any time of that last day
  // still passes. Infinities and NaN fail.
  return std::isfinite(value) && value >= -693594.0 && value < 2958466.0;
}

// A date and a time of day put together; dates before 1899-12-30 count back
// with the time as the absolute fraction.
rtl::TDateTime CombineDateTime(rtl::TDateTime date, rtl::TDateTime time) {
  // For example date -1 (1899-12-29) with time 0.75 must give -1.75, which is 18:00 of that day;
  // adding would give -0.25, another day.
  return date < 0 ? date - time : date + time;
}

// The currency text: up to four decimals, trailing zeros dropped.
std::string CurrencyToText(int64_t value) {
  const bool negative = value < 0;
  // Negated as unsigned, because the most negative int64_t has no positive counterpart and
  // negating it as signed would overflow.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  unsigned fraction = unsigned(magnitude % 10000);
  if (fraction != 0) {
    char digits[8];
    // Four digits with leading zeros keep the decimal places: 10050 has the fraction 50, printed
    // as "0050", cut to "005", giving "1.005".
    std::snprintf(digits, sizeof digits, "%04u", fraction);
    std::string decimals(digits);
    // The loop must end before the text is empty, since a fraction other than 0 has at least one
    // digit that is not '0'.
    while (decimals.back() == '0')
      decimals.pop_back();
    text += '.';
    text += decimals;
  }
  return text;
}

// Exact decimal reading of a currency text: blanks, sign, digits, "." and
// digits, blanks; a fifth decimal and beyond round half to even.
bool TryTextToCurrencyExact(std::string_view text, int64_t &value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  // Magnitude in ten-thousandths, kept below 2^63 + 1 so that the most
  // negative value still reads.
  using TWide = unsigned __int128;
  // One more is allowed on the negative side: 2^63 ten-thousandths for a minus sign, 2^63 - 1
  // otherwise.
  const TWide limit = TWide(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
  TWide magnitude = 0;
  bool anyDigit = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    anyDigit = true;
    magnitude = magnitude * 10 + unsigned(text[i] - '0');
    // Testing after each digit keeps the magnitude small enough for 128 bits however many digits
    // follow. The factor 10000 is counted already here because the whole part is scaled after the
    // loop.
    if (magnitude * 10000 > limit)
      return false;
  }
  magnitude *= 10000;
  if (i < text.size() && text[i] == '.') {
    ++i;
    // The weight of the next decimal: 1000, 100, 10, 1, then 0, which means that four decimals are
    // taken and the rest only decide the rounding.
    TWide scale = 1000;
    // Holds the fifth decimal; -1 until one is seen, so a missing fifth decimal never rounds up.
    int roundDigit = -1;
    bool beyondNonZero = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      anyDigit = true;
      const unsigned digit = unsigned(text[i] - '0');
      if (scale > 0) {
        magnitude += digit * scale;
        scale /= 10;
      } else if (roundDigit < 0) {
        roundDigit = int(digit);
      } else if (digit != 0) {
        beyondNonZero = true;
      }
    }
    // An exact half goes to the even neighbour: 1.00005 stays 10000, 1.00015 goes from 10001 to
    // 10002. With more behind the half, as in 1.000051, it goes up to 10001.
    if (roundDigit > 5 || (roundDigit == 5 && (beyondNonZero || (magnitude & 1) != 0)))
      ++magnitude;
  }
  while (i < text.size() && text[i] == ' ')
    ++i;
  // The limit is tested again because the decimals or the rounding may have passed it. Requiring a
  // digit refuses texts such as "-" or "."; "5." and ".5" are both accepted.
  if (!anyDigit || i != text.size() || magnitude > limit)
    return false;
  // The unsigned negation lets the magnitude 2^63 become the most negative value without signed
  // overflow.
  value = negative ? int64_t(uint64_t(0) - uint64_t(magnitude)) : int64_t(magnitude);
  return true;
}

// Tries the exact reading first, so that ordinary amounts never pass through a double, which
// cannot hold every 64-bit count. Text that is no number gives 0.
int64_t TextToCurrency(std::string_view text) {
  int64_t value = 0;
  if (TryTextToCurrencyExact(text, value))
    return value;
  // Exponent forms and the like go through the floating conversion.
  double number = 0;
  if (!rtl::TryStrToFloat(text, number))
    return 0;
  // The bounds lie just inside the int64_t range, so the rounded result fits. Written as a negated
  // test, the condition also sends NaN to 0.
  const double scaled = number * 10000;
  if (!(scaled > -9.2e18 && scaled < 9.2e18))
    return 0;
  return rtl::Round(scaled);
}

} // namespace

namespace {

// Shared by the three date and time readers. The conversion goes through the virtual
// TextToDateTime, so a descendant that overrides it changes all three. An empty text leaves value
// alone.
void ReadDateTimeKind(TSerializer &serializer, std::string_view name, rtl::TDateTime &value,
                      TDateTimeKind kind) {
  const std::string text = serializer.ReadText(name);
  if (!text.empty())
    value = serializer.TextToDateTime(text, kind);
}

} // namespace

// TSerializableClass --------------------------------------------------------

bool TSerializableClass::InheritsFrom(const TSerializableClass &ancestor) const {
  // Compares addresses, not names, which works because each class has one static instance. The
  // walk starts at the class itself and ends at the root, whose parent is null.
  for (const TSerializableClass *c = this; c; c = c->FParent)
    if (c == &ancestor)
      return true;
  return false;
}

// The smart pointer takes the object before Initialize runs, so an exception there still releases
// it through Free. Callers check CanCreate first, as AddNew does.
TSerializablePtr<TSerializable> TSerializableClass::Create() const {
  assert(FFactory && "this serialisable class has no default constructor");
  TSerializablePtr<TSerializable> object(FFactory());
  object->Initialize();
  return object;
}

// TSerializable -------------------------------------------------------------

void TSerializableDeleter::operator()(TSerializable *object) const { TSerializable::Free(object); }

// Serves a plain delete; after Free the handler is already cleared and is not called twice. Here
// the derived parts are already destroyed, so a handler may rely on no more than the base object.
TSerializable::~TSerializable() { NotifyDestroy(); }

// The root of the class chain: its null parent ends the walk in InheritsFrom. Being a local
// static, it is ready whenever a descendant's StaticClass first asks for it.
const TSerializableClass &TSerializable::StaticClass() {
  static const TSerializableClass info("TSerializable", nullptr,
                                       SerializableFactory<TSerializable>());
  return info;
}

void TSerializable::Free(TSerializable *object) {
  if (!object)
    return;
  // Finalize and the notification come before the delete so that both still see the complete
  // object with its virtual methods.
  object->Finalize();
  object->NotifyDestroy();
  delete object;
}

void TSerializable::NotifyDestroy() {
  if (!FOnDestroy)
    return;
  // The handler is taken out before it is called, so a nested notification finds none and the
  // handler runs at most once.
  TDestroyNotify notify = std::move(FOnDestroy);
  // A moved-from std::function may still hold something, so it is emptied explicitly.
  FOnDestroy = nullptr;
  notify(this);
}

void TSerializable::SaveTo(TSerializer &) {}
void TSerializable::LoadFrom(TSerializer &) {}

// Uses the virtual ClassType, so the name is that of the object's real class: a TSerializableList
// gives "XMLTSerializableList".
std::string TSerializable::TypeName() const {
  return std::string("XML") + ClassType().ClassName();
}

// TSerializableList ---------------------------------------------------------

TSerializableList::TSerializableList() : TSerializableList(&TSerializable::StaticClass(), false) {}

TSerializableList::TSerializableList(const TSerializableClass *itemClass, bool ownsItems)
    : FItemClass(itemClass), FOwnsItems(ownsItems) {}

// Within a destructor a descendant's Clear can no longer run, and the qualified call says so. A
// descendant with its own clean-up must do it in its own destructor.
TSerializableList::~TSerializableList() { TSerializableList::Clear(); }

void TSerializableList::Clear() {
  if (FOwnsItems)
    ClearOwned();
  else
    FItems.clear();
}

TSerializable *TSerializableList::AddNew() {
  if (!FItemClass || !FItemClass->CanCreate())
    return nullptr;
  // The smart pointer keeps the item until the vector has stored it, so a failing push_back frees
  // it. In a list that does not own its items the caller must free the new object.
  TSerializablePtr<TSerializable> item = FItemClass->Create();
  FItems.push_back(item.get());
  return item.release();
}

// The address points into the vector and is valid only until items are added or removed. Storing
// another pointer through it does not free the item that was there.
TSerializable **TSerializableList::ItemAddress(int index) {
  if (index < 0 || index >= Count())
    return nullptr;
  return &FItems[size_t(index)];
}

void TSerializableList::Delete(int index) {
  if (index < 0 || index >= Count())
    rtl::ListIndexError(index);
  // Reached only for a valid index, as ListIndexError raises. Ownership of the removed item passes
  // to the caller, even for an owning list.
  FItems.erase(FItems.begin() + index);
}

void TSerializableList::SaveItem(std::string_view, int index, TSerializer &serializer) {
  if (TSerializable **place = ItemAddress(index); place && *place)
    (*place)->SaveTo(serializer);
}

// Loads into an item that is already there; it makes none, so the caller adds the item first. A
// null entry is passed over.
void TSerializableList::LoadItem(std::string_view, int index, TSerializer &serializer) {
  if (TSerializable **place = ItemAddress(index); place && *place)
    (*place)->LoadFrom(serializer);
}

TSerializable *TSerializableList::Items(int index) const {
  if (index < 0 || index >= Count())
    rtl::ListIndexError(index);
  return FItems[size_t(index)];
}

// Neither the class nor null is checked. An owning list frees every stored pointer, so the same
// object must not be added twice.
int TSerializableList::Add(TSerializable *item) {
  FItems.push_back(item);
  return Count() - 1;
}

void TSerializableList::ClearOwned() {
  // Taken out first: an item's destroy notification may look at the list.
  std::vector<TSerializable *> items;
  items.swap(FItems);
  // Freed in list order; Free ignores null entries. An item that a handler adds meanwhile lands in
  // the new list and is not freed here.
  for (TSerializable *item : items)
    TSerializable::Free(item);
}

// TSerializer: text operations ----------------------------------------------

std::string_view TSerializer::Indent() {
  // One shared run of 256 blanks serves every call, so indenting allocates nothing: level 3 gives
  // 12 blanks, level 100 all 256, a negative level none.
  static const std::string blanks(size_t(MaxIndentLevel) * 4, ' ');
  const int level = std::clamp(FIndentLevel, 0, MaxIndentLevel);
  return std::string_view(blanks).substr(0, size_t(level) * 4);
}

const std::string &TSerializer::CurrentToken() { return EmptyText(); }
void TSerializer::Write(std::string_view) {}
void TSerializer::WriteLine(std::string_view) {}
const std::string &TSerializer::NextToken() { return EmptyText(); }
std::string TSerializer::ReadSourceLine() { return {}; }
std::string TSerializer::TokenText() { return {}; }
// True means the source is used up, so a loop reading lines from this base class ends at once.
bool TSerializer::SourceLine(std::string &) { return true; }
void TSerializer::OutputLine(std::string_view) {}
void TSerializer::OutputText(std::string_view) {}
void TSerializer::Error(const std::string &) {}
void TSerializer::Flush() {}

std::string TSerializer::DateTimeToText(TDateTimeKind kind, rtl::TDateTime value) {
  // Zero is the empty value for all three kinds, so midnight as a time is also written as the
  // marker. A value outside the ISO range gives an empty text instead.
  if (value == 0)
    return std::string(SerialNil);
  switch (kind) {
  case TDateTimeKind::dtkDateTime:
    return DateTimeToISOText(value);
  case TDateTimeKind::dtkDate:
    return DateToISOText(value);
  case TDateTimeKind::dtkTime:
    return TimeToISOText(value);
  }
  return {};
}

rtl::TDateTime TSerializer::TextToDateTime(std::string_view text, TDateTimeKind kind) {
  if (text == SerialNil)
    return 0;
  switch (kind) {
  case TDateTimeKind::dtkDateTime:
    return ISOTextToDateTime(text);
  case TDateTimeKind::dtkDate:
    return ISOTextToDate(text);
  case TDateTimeKind::dtkTime:
    return ISOTextToTime(text);
  }
  return 0;
}

// TSerializer: value operations ---------------------------------------------

bool TSerializer::HasValue(std::string_view) { return true; }
// The empty result makes each value reader below leave its variable unchanged.
std::string TSerializer::ReadText(std::string_view) { return {}; }
void TSerializer::WriteText(std::string_view, std::string_view) {}

void TSerializer::ReadInteger(std::string_view name, int32_t &value) {
  const std::string text = ReadText(name);
  if (text.empty())
    return;
  if (text == SerialNil) {
    // The smallest int32_t stands for the empty value; WriteInteger turns it back into the marker.
    value = std::numeric_limits<int32_t>::min();
    return;
  }
  int32_t number = 0;
  value = rtl::TryStrToInt(text, number) ? number : 0;
}

void TSerializer::WriteInteger(std::string_view name, int32_t value) {
  if (value == std::numeric_limits<int32_t>::min())
    WriteText(name, SerialNil);
  else
    WriteText(name, rtl::IntToStr(value));
}

void TSerializer::ReadBoolean(std::string_view name, uint8_t &value) {
  const std::string text = ReadText(name);
  if (text.empty())
    return;
  if (text == SerialNil)
    value = 255;
  else
    value = TextToBoolean(text) ? 1 : 0;
}

// Any other byte than 0 and 255 is written as true, so a 2 comes back from ReadBoolean as 1.
void TSerializer::WriteBoolean(std::string_view name, uint8_t value) {
  if (value == 255)
    WriteText(name, SerialNil);
  else
    WriteText(name, BooleanToText(value != 0));
}

void TSerializer::ReadSingle(std::string_view name, float &value) {
  const std::string text = ReadText(name);
  if (text.empty())
    return;
  // NilSingle passes through double and back without change, so the exact comparison in
  // WriteSingle recognises it again.
  const double number = FloatOfText(text, NilSingle);
  // Converting a double beyond the float range would be undefined, so such values, and NaN, give
  // 0.
  value = number >= -FLT_MAX && number <= FLT_MAX ? float(number) : 0.0f;
}

void TSerializer::WriteSingle(std::string_view name, float value) {
  if (value == NilSingle)
    WriteText(name, SerialNil);
  else
    WriteText(name, rtl::FloatToStr(double(value)));
}

void TSerializer::ReadDouble(std::string_view name, double &value) {
  const std::string text = ReadText(name);
  if (!text.empty())
    value = FloatOfText(text, NilDouble);
}

void TSerializer::WriteDouble(std::string_view name, double value) {
  std::string text = rtl::FloatToStr(value);
  if (text == NilDoubleText())
    WriteText(name, SerialNil);
  else
    WriteText(name, text);
}

void TSerializer::ReadDateTime(std::string_view name, rtl::TDateTime &value) {
  ReadDateTimeKind(*this, name, value, TDateTimeKind::dtkDateTime);
}

void TSerializer::WriteDateTime(std::string_view name, rtl::TDateTime value) {
  WriteText(name, DateTimeToText(TDateTimeKind::dtkDateTime, value));
}

void TSerializer::ReadDate(std::string_view name, rtl::TDateTime &value) {
  ReadDateTimeKind(*this, name, value, TDateTimeKind::dtkDate);
}

void TSerializer::WriteDate(std::string_view name, rtl::TDateTime value) {
  WriteText(name, DateTimeToText(TDateTimeKind::dtkDate, value));
}

void TSerializer::ReadTime(std::string_view name, rtl::TDateTime &value) {
  ReadDateTimeKind(*this, name, value, TDateTimeKind::dtkTime);
}

void TSerializer::WriteTime(std::string_view name, rtl::TDateTime value) {
  WriteText(name, DateTimeToText(TDateTimeKind::dtkTime, value));
}

// Walks the names and counts the bars passed: with "red|green|blue" the text "green" fails at
// place 0, matches at place 1 and gives ordinal 1. An unknown name gives 0. The place must fit the
// byte, so names may hold at most 256 entries.
void TSerializer::ReadEnumeration(std::string_view name, uint8_t &ordinal,
                                  std::string_view names) {
  const std::string text = ReadText(name);
  if (text.empty())
    return;
  unsigned place = 0;
  while (true) {
    const size_t bar = names.find('|');
    // Without a further bar the position is npos, and substr then takes the whole remainder, which
    // is the last name.
    if (names.substr(0, bar) == text) {
      ordinal = uint8_t(place);
      return;
    }
    if (bar == std::string_view::npos)
      break;
    names.remove_prefix(bar + 1);
    ++place;
  }
  ordinal = 0;
}

// Drops one name per ordinal step and writes the name then in front. With "red|green|blue" ordinal
// 5 writes "blue", which reads back as 2.
void TSerializer::WriteEnumeration(std::string_view name, uint8_t ordinal,
                                   std::string_view names) {
  // An ordinal past the end names the last value.
  for (unsigned place = 0; place < ordinal; ++place) {
    const size_t bar = names.find('|');
    if (bar == std::string_view::npos)
      break;
    names.remove_prefix(bar + 1);
  }
  WriteText(name, TextBefore(names, '|'));
}

void TSerializer::ReadInt64(std::string_view name, int64_t &value) {
  const std::string text = ReadText(name);
  if (!text.empty())
    value = TextToInt64(text);
}

// Unlike the 32-bit integer, this kind has no empty value; the smallest number is written as
// digits.
void TSerializer::WriteInt64(std::string_view name, int64_t value) {
  WriteText(name, Int64ToText(value));
}

void TSerializer::ReadCurrency(std::string_view name, int64_t &value) {
  const std::string text = ReadText(name);
  if (!text.empty())
    value = TextToCurrency(text);
}

void TSerializer::WriteCurrency(std::string_view name, int64_t value) {
  WriteText(name, CurrencyToText(value));
}

// TSerializer: objects and lists (nothing here) -----------------------------

void TSerializer::ReadObject(std::string_view, TSerializable &) {}
void TSerializer::WriteObject(std::string_view, TSerializable *) {}
// Returns null, so callers must be ready to get no object.
TSerializablePtr<TSerializable> TSerializer::ReadNewObject(std::string_view,
                                                           const TSerializableClass &) {
  return nullptr;
}
void TSerializer::WriteTypedObject(std::string_view, TSerializable *) {}
void TSerializer::WriteList(std::string_view, TSerializableList &) {}
void TSerializer::ReadList(std::string_view, TSerializableList &) {}
void TSerializer::ReadSerializableList(std::string_view, TSerializableList &) {}
void TSerializer::WriteSerializableList(std::string_view, TSerializableList &) {}
void TSerializer::ReadTypedList(std::string_view, TSerializableList &) {}
void TSerializer::WriteTypedList(std::string_view, TSerializableList &) {}
void TSerializer::ReadStrings(std::string_view, rtl::TStrings &) {}
void TSerializer::WriteStrings(std::string_view, const rtl::TStrings &) {}
void TSerializer::WriteNestedStrings(std::string_view, const rtl::TStrings &) {}
void TSerializer::ReadNestedStrings(std::string_view, rtl::TStrings &) {}

// Registry ------------------------------------------------------------------

namespace {

struct TSerializableRegistration {
  std::string FTypeName;
  const TSerializableClass *FClass;
};

// A local static is built on the first call, so registrations made by static initialisers of other
// source files find it ready.
std::vector<TSerializableRegistration> &Registry() {
  static std::vector<TSerializableRegistration> registry;
  return registry;
}

} // namespace

// Duplicates are not refused: a second entry with the same name is stored but never found by name.
// The class is kept by address and must outlive the registry, as the static instances do.
void RegisterSerializable(std::string_view typeName, const TSerializableClass &serializableClass) {
  Registry().push_back({std::string(typeName), &serializableClass});
}

const TSerializableClass &FindSerializableClass(std::string_view typeName,
                                                const TSerializableClass &defaultClass) {
  for (const TSerializableRegistration &entry : Registry()) {
    if (entry.FTypeName != typeName)
      continue;
    // The first entry with the name decides, even if its class does not fit. The result is thus
    // always defaultClass or a descendant, and an object made from it can be treated as a
    // defaultClass object.
    return entry.FClass->InheritsFrom(defaultClass) ? *entry.FClass : defaultClass;
  }
  return defaultClass;
}

std::string SerializableClassName(const TSerializable *object) {
  if (!object)
    return {};
  const TSerializableClass &objectClass = object->ClassType();
  // Only the exact class counts; a registered base is not used for an unregistered descendant. Of
  // several names for one class the first registered wins.
  for (const TSerializableRegistration &entry : Registry())
    if (entry.FClass == &objectClass)
      return entry.FTypeName;
  return {};
}

// Text helpers --------------------------------------------------------------

std::string SplitAt(std::string &text, char c) {
  const size_t at = text.find(c);
  std::string before;
  if (at == std::string::npos) {
    before.swap(text);
    return before;
  }
  before = text.substr(0, at);
  // The separator goes too: "2024-05-06" split at '-' returns "2024" and leaves "05-06".
  text.erase(0, at + 1);
  return before;
}

// When c is missing, find gives npos and substr returns the whole text. The view points into the
// caller's text, which must stay alive.
std::string_view TextBefore(std::string_view text, char c) { return text.substr(0, text.find(c)); }

std::string SplitAtBlank(std::string &text) { return SplitAt(text, ' '); }

std::string_view TextBeforeBlank(std::string_view text) { return TextBefore(text, ' '); }

bool TextToBoolean(std::string_view text) { return text == "true" || text == "1"; }

std::string BooleanToText(bool value) { return value ? "true" : "false"; }

std::string Int64ToText(int64_t value) { return rtl::IntToStr(value); }

int64_t TextToInt64(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  unsigned base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The largest magnitude allowed, one higher for negative numbers, so that -9223372036854775808
  // can be read.
  const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? rtl::HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0)
      break;
    // The test divides instead of multiplying so that it cannot overflow itself. For
    // "9223372036854775808" it stops before the last 8 and gives 922337203685477580; with a minus
    // sign the last digit still fits.
    if (magnitude > (limit - uint64_t(digit)) / base)
      break; // the next digit would overflow: the value so far stands
    magnitude = magnitude * base + uint64_t(digit);
  }
  return negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
}

// A negative count must not reach size_t, where it would become huge; it gives an empty text.
std::string Blanks(int count) { return std::string(count > 0 ? size_t(count) : 0, ' '); }

std::string_view TypeLocalName(std::string_view typeText) {
  // The blank is cut first so that a colon in the attribute text is not taken for the prefix:
  // "xsd:string a:b" gives "string".
  const std::string_view type = TextBeforeBlank(typeText);
  const size_t colon = type.find(':');
  return colon == std::string_view::npos ? type : type.substr(colon + 1);
}

std::string_view TypePrefix(std::string_view typeText) { return TextBefore(typeText, ':'); }

std::string_view NameAfterColon(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return text;
  const std::string_view after = text.substr(colon + 1);
  // For "a:" the part after is empty, so "a" is returned; ":b" gives "b".
  return after.empty() ? text.substr(0, colon) : after;
}

// ISO texts -----------------------------------------------------------------

std::string DateTimeToISOText(rtl::TDateTime value) {
  if (value == 0 || !IsISODateTime(value))
    return {};
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day, hour,
                minute, second, msec);
  return text;
}

std::string DateToISOText(rtl::TDateTime value) {
  if (value == 0 || !IsISODateTime(value))
    return {};
  int year, month, day;
  rtl::DecodeDate(value, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// Zero is not left out here as in the date texts, because midnight is a proper time: it gives
// "00:00:00.000Z".
std::string TimeToISOText(rtl::TDateTime value) {
  if (!IsISODateTime(value))
    return {};
  int hour, minute, second, msec;
  rtl::DecodeTime(value, hour, minute, second, msec);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03dZ", hour, minute, second, msec);
  return text;
}

rtl::TDateTime ISOTextToDate(std::string_view text) {
  if (text.empty())
    return 0;
  std::string rest(text);
  const std::string yearText = SplitAt(rest, '-');
  const std::string monthText = SplitAt(rest, '-');
  int year = 0, month = 0, day = 0;
  rtl::TDateTime date = 0;
  // After two splits rest holds only the day, so anything behind the day makes the number reading
  // fail and the result 0. TryEncodeDate refuses days that do not exist, such as 30 February.
  if (!TextToInt(yearText, year) || !TextToInt(monthText, month) || !TextToInt(rest, day) ||
      !rtl::TryEncodeDate(year, month, day, date))
    return 0;
  return date;
}

rtl::TDateTime ISOTextToTime(std::string_view text) {
  if (text.empty())
    return 0;
  std::string rest(text);
  const std::string hourText = SplitAt(rest, ':');
  const std::string minuteText = SplitAt(rest, ':');
  const std::string secondText = SplitAt(rest, '.');
  // Milliseconds: the leading digits of the fraction, cut or filled to three.
  int msec = 0;
  // Counts the digits after the point, so a closing "Z" is ignored: "5Z" gives 500 milliseconds,
  // "98765" is cut to 987, and no fraction gives 0.
  size_t digits = 0;
  while (digits < rest.size() && IsDigit(rest[digits]))
    ++digits;
  for (size_t i = 0; i < 3; ++i)
    msec = msec * 10 + (i < digits ? rest[i] - '0' : 0);
  int hour = 0, minute = 0, second = 0;
  rtl::TDateTime time = 0;
  if (!TextToInt(hourText, hour) || !TextToInt(minuteText, minute) ||
      !TextToInt(secondText, second) || !rtl::TryEncodeTime(hour, minute, second, msec, time))
    return 0;
  return time;
}

rtl::TDateTime ISOTextToDateTime(std::string_view text) {
  std::string rest(text);
  const std::string head = SplitAt(rest, 'T');
  // The head is the part before "T", or the whole text without one. With no "-" in it, it cannot
  // be a date and is read as a time alone.
  if (head.find('-') == std::string::npos)
    return ISOTextToTime(head);
  if (rest.empty())
    return ISOTextToDate(head);
  return CombineDateTime(ISOTextToDate(head), ISOTextToTime(rest));
}

} // namespace bravel::foundation
