// Tests of serialisable objects and lists, the class registry, the text form
// of every value kind and the serializers' text helpers.
#include "foundation/Serializer.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace bravel::foundation;
using bravel::rtl::EncodeDate;
using bravel::rtl::EncodeDateTime;
using bravel::rtl::EncodeTime;
using bravel::rtl::TDateTime;

namespace {

// Keeps the texts the value operations hand over, by name.
class TTextStore : public TSerializer {
public:
  // The transparent std::less<> lets find take a string_view without first building a std::string.
  std::map<std::string, std::string, std::less<>> Texts;

  // A name that was never written reads as an empty text, which the typed reads take as "leave the
  // variable as it is".
  std::string ReadText(std::string_view name) override {
    auto found = Texts.find(name);
    return found == Texts.end() ? std::string() : found->second;
  }
  void WriteText(std::string_view name, std::string_view text) override {
    Texts[std::string(name)] = std::string(text);
  }
};

// Used in both directions by the tables below: as the text expected for an empty value and as the
// input that must read back as one.
const std::string Nil(SerialNil);

// What a written value became, and what a text reads back as, shown as text
// so that one table can hold every kind.
struct TKindCase {
  const char *Name;
  // Writes under the name "v", which is the name the test reads afterwards.
  std::function<void(TSerializer &)> Write;
  std::string Text;
};

// Shows the bits instead of a decimal number, so that comparing two texts is exact; 1.5f gives
// 3FC00000. Eight digits and the terminator fit the buffer.
std::string Hex(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", std::bit_cast<uint32_t>(value));
  return text;
}

// The same for a double: 2.5 gives 4004000000000000. The cast is there because %llX wants an
// unsigned long long, and uint64_t may be another type of the same size.
std::string Hex(double value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", (unsigned long long)std::bit_cast<uint64_t>(value));
  return text;
}

// Each row goes through a typed write of the base class into a store and is compared as raw text.
// The empty values are INT32_MIN for integers, 255 for booleans, -1.17e38 for floating values and
// 0 for dates and times. The neighbour of -1.17e38 also becomes Nil, because it has the same text
// once printed. Currency is an integer of ten-thousandths: 12345 gives 1.2345, and -5000 gives
// -0.5.
TEST(TSerializer, WritesTheTextOfEachValueKind) {
  // All seven parts differ, and the month, minute, second and millisecond have one digit, so
  // swapped parts or lost zero padding would show: 9 seconds must become 09 and 7 milliseconds
  // .007.
  const TDateTime moment = EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  const std::vector<TKindCase> cases = {
      {"integer", [](TSerializer &s) { s.WriteInteger("v", 42); }, "42"},
      {"negative integer", [](TSerializer &s) { s.WriteInteger("v", -7); }, "-7"},
      {"empty integer", [](TSerializer &s) { s.WriteInteger("v", std::numeric_limits<int32_t>::min()); }, Nil},
      {"false", [](TSerializer &s) { s.WriteBoolean("v", 0); }, "false"},
      {"true", [](TSerializer &s) { s.WriteBoolean("v", 1); }, "true"},
      {"any other byte", [](TSerializer &s) { s.WriteBoolean("v", 7); }, "true"},
      {"empty boolean", [](TSerializer &s) { s.WriteBoolean("v", 255); }, Nil},
      {"single widened", [](TSerializer &s) { s.WriteSingle("v", 0.1f); }, "0.100000001490116"},
      {"empty single", [](TSerializer &s) { s.WriteSingle("v", -1.17e38f); }, Nil},
      {"double", [](TSerializer &s) { s.WriteDouble("v", 2.5); }, "2.5"},
      {"double exponent", [](TSerializer &s) { s.WriteDouble("v", 1e20); }, "1E20"},
      {"empty double", [](TSerializer &s) { s.WriteDouble("v", -1.17e38); }, Nil},
      {"double with the empty double's text",
       [](TSerializer &s) { s.WriteDouble("v", std::nextafter(-1.17e38, 0.0)); }, Nil},
      {"date-time", [moment](TSerializer &s) { s.WriteDateTime("v", moment); }, "2024-02-29T13:05:09.007Z"},
      {"date", [moment](TSerializer &s) { s.WriteDate("v", moment); }, "2024-02-29"},
      {"time", [](TSerializer &s) { s.WriteTime("v", EncodeTime(7, 8, 9, 10)); }, "07:08:09.010Z"},
      {"empty date-time", [](TSerializer &s) { s.WriteDateTime("v", 0); }, Nil},
      {"empty date", [](TSerializer &s) { s.WriteDate("v", 0); }, Nil},
      {"empty time", [](TSerializer &s) { s.WriteTime("v", 0); }, Nil},
      {"enumeration", [](TSerializer &s) { s.WriteEnumeration("v", 1, "red|green|blue"); }, "green"},
      {"enumeration past the end", [](TSerializer &s) { s.WriteEnumeration("v", 9, "red|green|blue"); }, "blue"},
      {"64-bit integer has no empty value",
       [](TSerializer &s) { s.WriteInt64("v", std::numeric_limits<int32_t>::min()); }, "-2147483648"},
      {"64-bit integer", [](TSerializer &s) { s.WriteInt64("v", std::numeric_limits<int64_t>::min()); },
       "-9223372036854775808"},
      {"currency", [](TSerializer &s) { s.WriteCurrency("v", 12345); }, "1.2345"},
      {"whole currency", [](TSerializer &s) { s.WriteCurrency("v", 10000); }, "1"},
      {"negative currency", [](TSerializer &s) { s.WriteCurrency("v", -5000); }, "-0.5"},
      {"text", [](TSerializer &s) { s.WriteText("v", "a<b"); }, "a<b"},
  };
  for (const TKindCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // A new store for each case; otherwise a write that stored nothing would be compared with the
    // text of the case before.
    TTextStore store;
    c.Write(store);
    EXPECT_EQ(store.ReadText("v"), c.Text);
  }
}

// The reverse of TKindCase: a raw text, the typed read to run on it and the result turned into
// text, so that integers and floating values share one table.
struct TReadCase {
  const char *Name;
  std::string Text;
  std::function<std::string(TSerializer &)> Read;
  std::string Expected;
};

// Runs one typed read through a member pointer. The variable starts as initial, so a read that
// assigns nothing shows up as that value in the result.
template <class T> std::string ReadAs(TSerializer &s, void (TSerializer::*read)(std::string_view, T &), T initial) {
  T value = initial;
  (s.*read)("v", value);
  // Floating results are compared by their bits, the others as decimal numbers. A uint8_t is
  // promoted to int by std::to_string, so 255 gives "255" and not a character.
  if constexpr (std::is_floating_point_v<T>)
    return Hex(value);
  else
    return std::to_string(value);
}

// The start value 99 is expected by no row, so each read has to assign. Text that does not fit
// gives zero instead of raising. ReadInteger wants the whole text to be a number, so "12ab" gives
// 0, while ReadInt64 takes the leading digits and gives 12. ReadCurrency scales by 10000 and
// rounds halves to even: 0.00025 is 2.5 units and gives 2, and 1.23456 is 12345.6 units and gives
// 12346.
TEST(TSerializer, ReadsTextsIntoEachValueKindWithoutRaising) {
  auto integer = [](TSerializer &s) { return ReadAs<int32_t>(s, &TSerializer::ReadInteger, 99); };
  auto boolean = [](TSerializer &s) { return ReadAs<uint8_t>(s, &TSerializer::ReadBoolean, 99); };
  auto single = [](TSerializer &s) { return ReadAs<float>(s, &TSerializer::ReadSingle, 99.0f); };
  auto dbl = [](TSerializer &s) { return ReadAs<double>(s, &TSerializer::ReadDouble, 99.0); };
  auto int64 = [](TSerializer &s) { return ReadAs<int64_t>(s, &TSerializer::ReadInt64, 99); };
  auto currency = [](TSerializer &s) { return ReadAs<int64_t>(s, &TSerializer::ReadCurrency, 99); };
  auto dateTime = [](TSerializer &s) { return ReadAs<double>(s, &TSerializer::ReadDateTime, 99.0); };
  // ReadEnumeration takes the list of names as a third argument, so it does not fit the pointer
  // type of ReadAs and is called directly.
  auto enumeration = [](TSerializer &s) {
    uint8_t value = 99;
    s.ReadEnumeration("v", value, "red|green|blue");
    return std::to_string(value);
  };
  // The empty single and double are given as exact bits, since a rounded decimal text would also
  // accept a neighbouring value.
  const std::vector<TReadCase> cases = {
      {"integer", "-12", integer, "-12"},
      {"hexadecimal integer", "$1F", integer, "31"},
      {"0x integer", "0x10", integer, "16"},
      {"digits then letters as integer", "12ab", integer, "0"},
      {"integer too large", "99999999999", integer, "0"},
      {"empty integer", Nil, integer, "-2147483648"},
      {"true", "true", boolean, "1"},
      {"one", "1", boolean, "1"},
      {"capital True", "True", boolean, "0"},
      {"empty boolean", Nil, boolean, "255"},
      {"single", "1.5", single, Hex(1.5f)},
      {"single not a number", "abc", single, Hex(0.0f)},
      {"single out of range", "1E300", single, Hex(0.0f)},
      {"empty single", Nil, single, "FEB00AC3"},
      {"double", "-2.5E-3", dbl, Hex(-2.5e-3)},
      {"double not a number", "1,5", dbl, Hex(0.0)},
      {"empty double", Nil, dbl, "C7D6015857A4B80F"},
      {"date-time not a date", "yesterday", dateTime, Hex(0.0)},
      {"empty date-time", Nil, dateTime, Hex(0.0)},
      {"enumeration", "blue", enumeration, "2"},
      {"enumeration of another case", "Blue", enumeration, "0"},
      {"digits then letters as 64-bit integer", "12ab", int64, "12"},
      {"64-bit integer not a number", "ab", int64, "0"},
      {"NIL text as 64-bit integer", Nil, int64, "0"},
      {"currency", "1.2345", currency, "12345"},
      {"currency rounds the fifth decimal half to even", "0.00025", currency, "2"},
      {"currency rounds up", "1.23456", currency, "12346"},
      {"currency with an exponent", "1E2", currency, "1000000"},
      {"most negative currency", "-922337203685477.5808", currency, "-9223372036854775808"},
      {"currency not a number", "ab", currency, "0"},
  };
  for (const TReadCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TTextStore store;
    // Put in directly, so that a read also meets texts that none of the writes would produce.
    store.Texts["v"] = c.Text;
    EXPECT_EQ(c.Read(store), c.Expected);
  }
}

// Checks only that nothing is raised; the values read and the texts written are not looked at.
TEST(TSerializer, NoTextMakesAReadRaiseAndNoValueMakesAWriteRaise) {
  // Texts at the edges of the parsers: lone signs and prefixes, exponents beyond a double, names
  // of non-finite numbers, a byte that is not UTF-8, separators without digits, and dates and
  // times with parts out of range. The text with a NUL inside is given its length, 3, or it would
  // end at the NUL. Its literal is in two pieces so that the 2 does not join the \0 as an octal
  // digit.
  const std::string texts[] = {
      "-", "+", "$", "0x", "x", ".", "E5", "1e999999", "-1e999999", "nan", "inf", "\xFF", Nil + "x",
      std::string(400, '9'), "  ", "T", "-T-", "::", ":.:", "9999-99-99T99:99:99.999Z",
      "2024-01-01T25:61:61.5Z", "-5-1-1", "0000-00-00", std::string("1\0" "2", 3), "\x1A",
  };
  // As day numbers, 3e6 lies after 9999-12-31 (2958465) and -7e5 before 0001-01-01 (-693593), so
  // the date writes also meet days that have no four-digit year.
  const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300,
                           3e6, -7e5, std::numeric_limits<double>::denorm_min()};
  for (const std::string &text : texts) {
    SCOPED_TRACE(text);
    TTextStore store;
    store.Texts["v"] = text;
    int32_t integer = 1;
    uint8_t byte = 1;
    float single = 1;
    double dbl = 1;
    int64_t int64 = 1;
    // One block holds all the reads, so the first that raises hides those after it for the same
    // text; the trace tells which text it was.
    EXPECT_NO_THROW({
      store.ReadInteger("v", integer);
      store.ReadBoolean("v", byte);
      store.ReadSingle("v", single);
      store.ReadDouble("v", dbl);
      store.ReadDateTime("v", dbl);
      store.ReadDate("v", dbl);
      store.ReadTime("v", dbl);
      store.ReadEnumeration("v", byte, "a|b");
      store.ReadInt64("v", int64);
      store.ReadCurrency("v", int64);
    });
  }
  for (double value : values) {
    SCOPED_TRACE(value);
    TTextStore store;
    EXPECT_NO_THROW({
      store.WriteSingle("v", float(value));
      store.WriteDouble("v", value);
      store.WriteDateTime("v", value);
      store.WriteDate("v", value);
      store.WriteTime("v", value);
    });
  }
}

// A missing value keeps what the variable held, so defaults set before loading survive. That
// differs from an unreadable text, which gives zero. No start value below is zero, so a read that
// cleared its variable would be noticed.
TEST(TSerializer, AnEmptyTextLeavesEveryKindAsItWas) {
  TTextStore store; // holds nothing: every ReadText gives ""
  int32_t integer = 5;
  uint8_t boolean = 1, ordinal = 2;
  float single = 1.5f;
  double dbl = 2.5;
  TDateTime dateTime = 3.25, date = 4, time = 0.5;
  int64_t int64 = 6, currency = 70000;
  store.ReadInteger("v", integer);
  store.ReadBoolean("v", boolean);
  store.ReadSingle("v", single);
  store.ReadDouble("v", dbl);
  store.ReadDateTime("v", dateTime);
  store.ReadDate("v", date);
  store.ReadTime("v", time);
  store.ReadEnumeration("v", ordinal, "a|b|c");
  store.ReadInt64("v", int64);
  store.ReadCurrency("v", currency);
  EXPECT_EQ(integer, 5);
  EXPECT_EQ(boolean, 1);
  EXPECT_EQ(single, 1.5f);
  EXPECT_EQ(dbl, 2.5);
  EXPECT_EQ(dateTime, 3.25);
  EXPECT_EQ(date, 4);
  EXPECT_EQ(time, 0.5);
  EXPECT_EQ(ordinal, 2);
  EXPECT_EQ(int64, 6);
  EXPECT_EQ(currency, 70000);
}

TEST(TSerializer, DatesAndTimesComeBackAsWritten) {
  // The last millisecond of a leap day, the first millisecond of year 1, a negative value with a
  // time of day, and a date without a time at the upper end.
  const TDateTime values[] = {
      EncodeDateTime(2024, 2, 29, 23, 59, 59, 999),
      EncodeDateTime(1, 1, 1, 0, 0, 0, 1),
      EncodeDateTime(1850, 6, 1, 6, 0, 0, 0), // before 1899-12-30: a negative value
      EncodeDate(9999, 12, 31),
  };
  for (TDateTime value : values) {
    SCOPED_TRACE(value);
    TTextStore store;
    store.WriteDateTime("v", value);
    // None of the values is zero, so a read that left this untouched would fail the comparison.
    TDateTime back = 0;
    store.ReadDateTime("v", back);
    // A billionth of a day is about 0.09 milliseconds: wide enough for the rounding of a double of
    // this size, yet narrower than one millisecond (about 1.16e-8), so losing a millisecond fails.
    EXPECT_NEAR(back, value, 1e-9);
  }
}

// ISO texts --------------------------------------------------------------

TEST(ISOText, ReadsTheFormsWrittenAndTheirShortForms) {
  const TDateTime date = EncodeDate(2024, 2, 29);
  struct TCase {
    const char *Text;
    // The three readers share one signature, so a plain function pointer is enough.
    TDateTime (*Read)(std::string_view);
    // Zero stands for text that cannot be read, such as 30 February or a date without its day. A
    // fraction counts as decimals of a second: .5 is 500 milliseconds, and .12345 is cut to 123.
    // Before 1899-12-30 the time of day is taken away from the negative day: day -1 at 06:00 is
    // -1.25, not -0.75.
    TDateTime Expected;
  } cases[] = {
      {"2024-02-29T13:05:09.007Z", ISOTextToDateTime, date + EncodeTime(13, 5, 9, 7)},
      {"2024-02-29", ISOTextToDateTime, date},
      {"2024-02-29T", ISOTextToDateTime, date},
      {"13:05:09.007Z", ISOTextToDateTime, EncodeTime(13, 5, 9, 7)},
      {"1899-12-29T06:00:00.000Z", ISOTextToDateTime, -1.25},
      {"13:05:09.5Z", ISOTextToTime, EncodeTime(13, 5, 9, 500)},
      {"13:05:09.12345Z", ISOTextToTime, EncodeTime(13, 5, 9, 123)},
      {"13:05:09", ISOTextToTime, EncodeTime(13, 5, 9, 0)},
      {"13:05:09Z", ISOTextToTime, 0},
      {"25:00:00.000Z", ISOTextToTime, 0},
      {"", ISOTextToTime, 0},
      {"2024-02-30", ISOTextToDate, 0},
      {"2024-02", ISOTextToDate, 0},
      {"", ISOTextToDate, 0},
      {"garbage", ISOTextToDateTime, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NEAR(c.Read(c.Text), c.Expected, 1e-9);
  }
}

// Zero means both "no date" and midnight. The date functions give no text for it, while
// TimeToISOText writes midnight; WriteTime still stores Nil for zero, as the table of writes
// shows. The year is padded to four digits.
TEST(ISOText, ZeroGivesNoDateButAMidnightTime) {
  EXPECT_EQ(DateTimeToISOText(0), "");
  EXPECT_EQ(DateToISOText(0), "");
  EXPECT_EQ(TimeToISOText(0), "00:00:00.000Z");
  EXPECT_EQ(DateTimeToISOText(EncodeDateTime(987, 1, 2, 3, 4, 5, 6)), "0987-01-02T03:04:05.006Z");
}

// Text helpers -----------------------------------------------------------

TEST(SerializerText, TextToInt64ReadsTheLeadingNumber) {
  // Blanks and a sign may come first, and $, x and 0x start a hexadecimal number. A digit that
  // would overflow ends the number and what was read before it is kept: the maximum followed by
  // another 9 stays the maximum, and a long run of nines stops after eighteen, because nineteen
  // exceed 9223372036854775807.
  struct TCase {
    const char *Text;
    int64_t Expected;
  } cases[] = {
      {"12ab", 12},
      {"  -34", -34},
      {"+5", 5},
      {"$ff", 255},
      {"x1A", 26},
      {"0X10g", 16},
      {"0x", 0},
      {"-", 0},
      {"", 0},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"92233720368547758079", std::numeric_limits<int64_t>::max()},
      {"99999999999999999999", 999999999999999999},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToInt64(c.Text), c.Expected);
  }
}

// SplitAt returns the part before the first separator and cuts it, with the separator, off its
// argument, so repeated calls walk through a text. Without a separator it returns everything and
// leaves the argument empty, which ends such a walk.
TEST(SerializerText, SplitsAtTheFirstCharacter) {
  std::string text = "ns1:type:x";
  EXPECT_EQ(SplitAt(text, ':'), "ns1");
  EXPECT_EQ(text, "type:x");
  std::string none = "plain";
  EXPECT_EQ(SplitAt(none, ':'), "plain");
  EXPECT_EQ(none, "");
  EXPECT_EQ(TextBeforeBlank("name xsi:type=\"a\""), "name");

  // Without a colon all three functions give the name itself. TypeLocalName stops at a blank,
  // whereas NameAfterColon keeps what follows it. With nothing after the colon, NameAfterColon
  // falls back to the prefix and TypeLocalName gives an empty text.
  struct TCase {
    const char *Text, *LocalName, *Prefix, *AfterColon;
  } cases[] = {
      {"ns1:Record", "Record", "ns1", "Record"},
      {"Record", "Record", "Record", "Record"},
      {"ns1:Record extra:x", "Record", "ns1", "Record extra:x"},
      {"ns1:", "", "ns1", "ns1"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TypeLocalName(c.Text), c.LocalName);
    EXPECT_EQ(TypePrefix(c.Text), c.Prefix);
    EXPECT_EQ(NameAfterColon(c.Text), c.AfterColon);
  }
}

// Objects, lists and the registry ----------------------------------------

std::vector<std::string> Events;

// Logs its start and end in Events, which a test has to clear before it compares the order of the
// calls.
class TRecord : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TRecord, TSerializable)

public:
  int32_t Value = 0;
  // Value is 0 until this runs, so finding 7 shows that creation called it.
  void Initialize() override {
    Value = 7;
    Events.push_back("initialize");
  }
  void Finalize() override { Events.push_back("finalize"); }
};

// Adds nothing but its own class identity, which lets the registry test tell a descendant from
// TRecord.
class TSpecialRecord : public TRecord {
  BRAVEL_SERIALIZABLE_CLASS(TSpecialRecord, TRecord)
};

// Shares only the root class with TRecord, so the registry must not return it where a TRecord is
// asked for.
class TUnrelated : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TUnrelated, TSerializable)
};

TEST(TSerializable, CreateInitializesAndFreeFinalizesBeforeTheNotification) {
  Events.clear();
  // Made through the class object, so the pointer has the base type; the cast in the next check is
  // valid because the class object is that of TRecord.
  TSerializablePtr<TSerializable> record = TRecord::StaticClass().Create();
  EXPECT_EQ(static_cast<TRecord *>(record.get())->Value, 7);
  EXPECT_EQ(record->TypeName(), "XMLTRecord");
  // The notification must come after Finalize, which therefore still runs on a whole object.
  record->SetOnDestroy([](TSerializable *) { Events.push_back("notify"); });
  record.reset();
  EXPECT_EQ(Events, (std::vector<std::string>{"initialize", "finalize", "notify"}));
}

TEST(TSerializableList, OwnsItsItemsOnlyWhenToldTo) {
  Events.clear();
  {
    TSerializableList owning(&TRecord::StaticClass(), true);
    ASSERT_NE(owning.AddNew(), nullptr);
    owning.AddNew();
    EXPECT_EQ(owning.Count(), 2);
    // Finalizes both items. The events are compared after the block has ended, so a second freeing
    // by the list's destructor would show up as extra entries.
    owning.Clear();
  }
  EXPECT_EQ(Events, (std::vector<std::string>{"initialize", "initialize", "finalize", "finalize"}));

  Events.clear();
  TSerializableList borrowing(&TRecord::StaticClass(), false);
  TSerializablePtr<TRecord> kept = TSerializable::Create<TRecord>();
  borrowing.Add(kept.get());
  borrowing.AddNew();
  borrowing.Delete(0); // takes kept out without freeing it
  EXPECT_EQ(borrowing.Count(), 1);
  // This frees items even though the list does not own them. That is why kept had to be taken out
  // first: its smart pointer would otherwise free it a second time.
  borrowing.ClearOwned(); // frees the one made by AddNew
  EXPECT_EQ(borrowing.Count(), 0);
  EXPECT_FALSE(borrowing.OwnsItems());
  // The single "finalize" belongs to the item made by AddNew; kept is still alive here.
  EXPECT_EQ(Events, (std::vector<std::string>{"initialize", "initialize", "finalize"}));

  // An index out of range gives null here, whereas Items raises.
  EXPECT_EQ(borrowing.ItemAddress(0), nullptr);
  EXPECT_THROW(borrowing.Items(0), bravel::rtl::EListError);
  TSerializableList classless(nullptr, true);
  // A list without an item class cannot make an item and gives null.
  EXPECT_EQ(classless.AddNew(), nullptr);
}

// The lookup takes a name and a base class and returns the first class registered under that name
// which is the base or descends from it, or else the base itself. The order of the registrations
// thus decides between TSpecialRecord and TRecord. Names are case-sensitive, so "registryrecord"
// finds nothing and gives the base.
TEST(SerializableRegistry, FindsTheFirstRegisteredClassThatFits) {
  RegisterSerializable("RegistryRecord", TSpecialRecord::StaticClass());
  RegisterSerializable("RegistryRecord", TRecord::StaticClass());
  RegisterSerializable("RegistryUnrelated", TUnrelated::StaticClass());

  EXPECT_EQ(&FindSerializableClass("RegistryRecord", TRecord::StaticClass()), &TSpecialRecord::StaticClass());
  EXPECT_EQ(&FindSerializableClass("RegistryRecord", TSerializable::StaticClass()),
            &TSpecialRecord::StaticClass());
  EXPECT_EQ(&FindSerializableClass("registryrecord", TRecord::StaticClass()), &TRecord::StaticClass());
  EXPECT_EQ(&FindSerializableClass("RegistryUnrelated", TRecord::StaticClass()), &TRecord::StaticClass());
  EXPECT_EQ(&FindSerializableClass("Unregistered", TRecord::StaticClass()), &TRecord::StaticClass());

  TSerializablePtr<TRecord> record = TSerializable::Create<TRecord>();
  TSerializablePtr<TSpecialRecord> special = TSerializable::Create<TSpecialRecord>();
  TSerializablePtr<TSerializableList> list = TSerializable::Create<TSerializableList>();
  // The way back, from an object to its registered name; an object of an unregistered class and a
  // null pointer both give an empty text.
  EXPECT_EQ(SerializableClassName(record.get()), "RegistryRecord");
  EXPECT_EQ(SerializableClassName(special.get()), "RegistryRecord");
  EXPECT_EQ(SerializableClassName(list.get()), "");
  EXPECT_EQ(SerializableClassName(nullptr), "");
}

} // namespace
