// The converters between the binary component stream, the designed-form XML
// and the text form.
#include "foundation/ComponentStreaming.h"

#include "foundation/Charsets.h"
#include "foundation/Messages.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "platform/component/Component.h"
#include "platform/component/ComponentReader.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <vector>

namespace bravel::foundation {

using component::TBinaryReader;
using component::TBinaryWriter;
using rtl::Format;

namespace {

// Converts component streams between three forms: the binary stream, the designed-form XML and the
// text form. The binary stream is the hub: TBinaryToXML and TBinaryToText read it, TXMLToBinary
// and TTextToBinary write it, and going from text to XML passes through it. In each form an object
// is its flags, class and name, then its properties, then its children, and the converters recurse
// in that order. Value texts carry their kind in quotes, braces or a suffix letter, so a change to
// what one direction writes needs the same change in what the other reads. ToComponentStream picks
// the converter from the first bytes of the input.
constexpr char ObjectElement[] = "brn:object";
constexpr char ObjectsElement[] = "brn:objects";
constexpr char ClassAttribute[] = "brn:class";
constexpr char NameAttribute[] = "brn:name";
constexpr char TypeAttribute[] = "brn:type";
constexpr char ObjectTypeAttribute[] = "brn:objecttype";
constexpr char PositionAttribute[] = "brn:position";
// The collection item's order: written under "order"; "position" is read too.
constexpr char OrderName[] = "order";
constexpr char PositionName[] = "position";

// Indexed by the kind's value. Writing takes KindNames[kind] and ElementValueKind turns the index
// back into a kind, so the order has to follow TValueKind exactly.
constexpr const char *KindNames[] = {"Null",   "List",    "Int8",   "Int16",      "Int32",    "Extended", "String",
                                     "Ident",  "False",   "True",   "Binary",     "Set",      "LString",  "Nil",
                                     "Collection", "Single", "Currency", "Date", "WString", "Int64", "UTF8String"};

// Tells whether a collection item starts with its order number: an integer kind there is the
// order, a list kind means the item has none.
bool IsIntegerKind(uint8_t kind) {
  return kind == uint8_t(TValueKind::vaInt8) || kind == uint8_t(TValueKind::vaInt16) ||
         kind == uint8_t(TValueKind::vaInt32) || kind == uint8_t(TValueKind::vaInt64);
}

// A float text with "." as separator, nothing around it. A value too small
// for the type reads as its nearest denormal (or zero); one too large fails.
template <class TFloat> TFloat ParseFloat(const std::string &text) {
  TFloat value = 0;
  const char *end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // Only a text that was read to its end and is merely out of range gets the second reading; one
  // with trailing characters goes on to the error.
  if (!text.empty() && error == std::errc::result_out_of_range && at == end) {
    // from_chars leaves the value alone out of range; the C locale's reader
    // gives the underflowed one.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const long double wide = strtold_l(text.c_str(), nullptr, cLocale);
    // For a double, "1E-400" passes this test and becomes zero, while "1E400" is either infinite
    // or above the type's maximum and falls through to the error.
    if (std::isfinite(wide) && std::fabs(wide) <= std::numeric_limits<TFloat>::max())
      return TFloat(wide);
  }
  if (text.empty() || error != std::errc() || at != end)
    throw rtl::EConvertError(Format(rtl::msg::InvalidFloat, text.c_str()));
  return value;
}

// The value at digits significant digits in the general form: plain when
// its decimal exponent lies in -5 .. digits - 1, else "d.dddE[-]x"; no
// trailing zeros.
std::string GeneralText(long double value, int digits) {
  char printed[96];
  // One digit before the point and digits - 1 after it, so the rounding is done here. 1234.5 at 15
  // digits gives mantissa "12345" after trimming and exponent 3, which ends as "1234" + "." + "5".
  std::snprintf(printed, sizeof printed, "%.*Le", digits - 1, value);
  const std::string_view all(printed);
  const size_t e = all.find('e');
  std::string mantissa;
  // Only digits are taken, so neither the sign nor the decimal separator of the current locale
  // gets into the mantissa.
  for (char c : all.substr(0, e))
    if (c >= '0' && c <= '9')
      mantissa += c;
  const int exponent = std::atoi(printed + e + 1);
  // One digit is kept, so a zero leaves "0" for the test below.
  while (mantissa.size() > 1 && mantissa.back() == '0')
    mantissa.pop_back();
  std::string text = std::signbit(value) ? "-" : "";
  if (mantissa == "0")
    return text + "0";
  // At 15 digits 1e15 becomes "1E15", and 0.000001 becomes "1E-6", while 0.00001 has exponent -5
  // and is still written plainly.
  if (exponent >= digits || exponent < -5) {
    text += mantissa[0];
    if (mantissa.size() > 1)
      text += "." + mantissa.substr(1);
    return text + "E" + std::to_string(exponent);
  }
  if (exponent < 0)
    return text + "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
  // A mantissa shorter than the whole part is filled with zeros: "12" with exponent 3 gets two and
  // gives "1200".
  if (mantissa.size() <= size_t(exponent) + 1)
    return text + mantissa + std::string(size_t(exponent) + 1 - mantissa.size(), '0');
  return text + mantissa.substr(0, size_t(exponent) + 1) + "." + mantissa.substr(size_t(exponent) + 1);
}

// Whether a float text reads back as a finite value of the type, not
// zero unless the value was.
template <class TFloat> bool ReadsBackAs(const std::string &text, long double value) {
  // Uses the same ParseFloat as the readers, so the answer holds for the text when it is later
  // converted back.
  try {
    const TFloat read = ParseFloat<TFloat>(text);
    return std::isfinite(read) && (read != 0 || value == 0);
  } catch (const rtl::EConvertError &) {
    return false;
  }
}

// The general float text of a value of the type: up to 15 significant
// digits, "." separator; more digits only where 15 would round past the
// type's range (or to zero) and so not read back as a value of the type.
// A whole number gets ".0" when it carries no suffix, so that it reads back
// as a float rather than an integer.
template <class TFloat> std::string FloatText(TFloat value, bool suffixed) {
  // Infinities and NaN leave before the loop below, whose test no number of digits would pass.
  if (!std::isfinite(value)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14LG", static_cast<long double>(value));
    return text;
  }
  std::string text = GeneralText(value, 15);
  // The largest double shows the need: at 15 digits it rounds up to 1.79769313486232E308 and at 16
  // to 1.797693134862316E308, both beyond the range, and at 17 digits 1.7976931348623157E308 reads
  // back.
  for (int digits = 16; digits <= 21 && !ReadsBackAs<TFloat>(text, value); ++digits)
    text = GeneralText(value, digits);
  if (!suffixed && text.find_first_of(".Ee") == std::string::npos)
    text += ".0";
  return text;
}

long double ParseExtended(const std::string &text) { return ParseFloat<long double>(text); }
double ParseDouble(const std::string &text) { return ParseFloat<double>(text); }
float ParseSingle(const std::string &text) { return ParseFloat<float>(text); }

// The stored integer of a currency text: exact for whole numbers, so that
// amounts beyond the float's digits survive.
int64_t ParseCurrency(const std::string &text) {
  int64_t whole = 0;
  if (rtl::TryStrToInt64(text, whole))
    return whole;
  // A text with a point or an exponent is rounded to the nearest integer, halves away from zero,
  // so "2.5" gives 3; a text that is no number raises EConvertError.
  return int64_t(std::llround(ParseDouble(text)));
}

// The whole text must be a number that fits 64 bits; an empty text, a leading "+" or trailing
// characters give false. After false, value may hold the leading digits, such as 12 from "12x", so
// callers must not use it.
bool ParseWhole(const std::string &text, int64_t &value) {
  const char *end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && at == end;
}

std::string HexText(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A text that may stand in an attribute between single quotes: printable
// ASCII other than the quotes, "/", "<" and ">".
bool FitsAttribute(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c > 126 || c == '"' || c == '\'' || c == '/' || c == '<' || c == '>')
      return false;
  return true;
}

// An identifier that reads back unchanged from an attribute.
bool IdentFitsAttribute(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c > 126 || c == '<' || c == '>' || c == '&' || c == '\'')
      return false;
  return true;
}

// Wide strings travel in memory as UTF-8, where an unpaired surrogate of the
// stream keeps its own three bytes; in a UTF-8 document they stay as they are.
std::string WideToDocument(const std::string &text, std::string_view charset) {
  if (CharsetCodePage(charset) == CodePageUTF8)
    return text;
  return WideToCharset(text, charset);
}

std::string DocumentToWide(const std::string &text, std::string_view charset) {
  // Text that comes back the same from UTF-16 is taken as it stands, which keeps the three-byte
  // form of unpaired surrogates; anything else goes through CharsetToWide.
  if (CharsetCodePage(charset) == CodePageUTF8 && component::Utf16ToUtf8(component::Utf8ToUtf16(text)) == text)
    return text;
  return CharsetToWide(text, charset);
}

// A property or set member name that can stand as an XML name and read back:
// letters, digits, "_", "." and "-", not starting with a digit, "." or "-".
bool IsXMLName(std::string_view name) {
  // A colon is refused as well, so a property name can never look like one of the "brn:"
  // attributes that IsReservedAttribute skips on reading.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '.' || name[0] == '-')
    return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-'))
      return false;
  return true;
}

// A class or object name that an attribute holds and gives back unchanged.
bool FitsNameAttribute(std::string_view name) {
  for (unsigned char c : name)
    if (c < 32 || c == '<' || c == '>' || c == '&' || c == 127)
      return false;
  // A name with one sort of quote can stand between quotes of the other sort; only a name with
  // both has no way to be enclosed.
  return name.find('"') == std::string_view::npos || name.find('\'') == std::string_view::npos;
}

// The XML text model joins the lines of an element's text with CR LF, so a
// CR or LF that is not part of a CR LF pair would not come back.
bool HasLoneLineBreak(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair is stepped over as one, so "a" CR LF "b" passes while a single LF, or LF before
    // CR, is reported.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    else if (text[i] == '\r' || text[i] == '\n')
      return true;
  }
  return false;
}

// A string as plain ASCII in the text form's notation: runs of printable
// characters in apostrophes (an apostrophe doubled), every other character
// as "#" and its code - a byte, or for wide strings a UTF-16 unit.
std::string CodedText(std::string_view text, bool wide) {
  std::string out;
  bool quoted = false;
  // Opens and closes the apostrophes as the characters change between printable and not. The text
  // a'b followed by a line feed becomes 'a''b'#10.
  auto put = [&](uint32_t code) {
    if (code >= 32 && code <= 126) {
      if (!quoted)
        out += '\'';
      quoted = true;
      out += char(code);
      if (code == '\'')
        out += '\'';
      return;
    }
    if (quoted)
      out += '\'';
    quoted = false;
    out += "#" + std::to_string(code);
  };
  if (wide) {
    // The units come as byte pairs, low byte first. A character beyond 16 bits is two units and so
    // gives two "#" codes.
    const std::string units = component::Utf8ToUtf16(text);
    for (size_t i = 0; i + 1 < units.size(); i += 2)
      put(uint32_t(uint8_t(units[i])) | uint32_t(uint8_t(units[i + 1])) << 8);
  } else {
    for (unsigned char c : text)
      put(c);
  }
  if (quoted)
    out += '\'';
  return out;
}

// CodedText read back; anything else is an invalid value.
std::string DecodeCodedText(std::string_view coded, bool wide) {
  std::string out;
  // Wide codes are collected as UTF-16 byte pairs, low byte first, and turned into UTF-8 only at
  // the end, so a surrogate pair given as two codes is joined again.
  auto put = [&](uint32_t code) {
    if (wide) {
      out += char(code & 0xFF);
      out += char(code >> 8);
    } else {
      out += char(code);
    }
  };
  size_t i = 0;
  while (i < coded.size()) {
    if (coded[i] == '#') {
      const size_t start = ++i;
      uint32_t code = 0;
      // Digits are taken only while the code is at most 0xFFFF, so it never grows past 655359 and
      // cannot overflow; the range test below then refuses what is too large.
      while (i < coded.size() && coded[i] >= '0' && coded[i] <= '9' && code <= 0xFFFF)
        code = code * 10 + uint32_t(coded[i++] - '0');
      if (i == start || code > (wide ? 0xFFFFu : 0xFFu))
        throw rtl::EReadError(component::msg::InvalidPropertyValue);
      put(code);
    } else if (coded[i] == '\'') {
      // Within apostrophes a doubled one stands for itself and a single one ends the run. A run
      // still open at the end of the text is an error.
      for (++i;; ++i) {
        if (i >= coded.size())
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        if (coded[i] == '\'') {
          if (i + 1 < coded.size() && coded[i + 1] == '\'') {
            put('\'');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        put(uint8_t(coded[i]));
      }
    } else {
      throw rtl::EReadError(component::msg::InvalidPropertyValue);
    }
  }
  return wide ? component::Utf16ToUtf8(out) : out;
}

TXMLElement *AddNamedChild(TXMLElement &parent, std::string_view name, std::string_view text = {}) {
  // AddChild reads attributes after a blank; a name from the stream is taken whole.
  TXMLElement *child = parent.AddChild("x", text);
  child->SetName(std::string(name));
  return child;
}

// A string that the quoted form would not give back, as an element of its
// kind holding the coded text.
void AddCodedChild(TXMLElement &parent, std::string_view name, const char *kind, const std::string &coded) {
  // The type attribute is what makes ElementValueKind decode the text; without it the coded text
  // would be judged by its first character.
  AddNamedChild(parent, name, coded)->SetAttribute(TypeAttribute, kind);
}

// Binary stream to XML.
class TBinaryToXML {
public:
  TBinaryToXML(TBinaryReader &reader, std::string_view charset) : FReader(reader), FCharset(charset) {}

  // Writes one object and, through recursion, its children. Reading follows the stream's fixed
  // order: prefix, class name, object name, a list of properties and a list of children.
  void ConvertObject(TXMLElement &element) {
    const component::TNestingGuard guard(FDepth);
    uint8_t flags;
    int64_t position;
    FReader.ReadPrefix(flags, position);
    const std::string className = FReader.ReadShortString();
    const std::string name = FReader.ReadShortString();
    // A name that an attribute would not give back fails the conversion here instead of coming out
    // changed.
    if (!FitsNameAttribute(className) || !FitsNameAttribute(name))
      throw rtl::EReadError(component::msg::InvalidImage);
    const std::string outerName = FObjectName;
    // The current object's name serves ConvertValue's error text; the outer name is put back once
    // this object and its children are done.
    FObjectName = name;
    // Inherited is tested first, so it wins when both flags are set.
    if (flags & component::ffInherited)
      element.SetAttribute(ObjectTypeAttribute, "inherited");
    else if (flags & component::ffInline)
      element.SetAttribute(ObjectTypeAttribute, "inline");
    if (!name.empty())
      element.SetAttribute(NameAttribute, name);
    element.SetAttribute(ClassAttribute, className);
    if (flags & component::ffChildPos)
      element.SetAttribute(PositionAttribute, rtl::IntToStr(position));
    while (!FReader.EndOfList()) {
      const std::string property = FReader.ReadShortString();
      ConvertValue(element, property, false);
    }
    // EndOfList only looks at the mark. It has to be consumed here, or the loop for the children
    // would see the end of the properties and stop at once.
    FReader.ReadListEnd();
    while (!FReader.EndOfList())
      ConvertObject(*element.AddChild(ObjectElement));
    FReader.ReadListEnd();
    FObjectName = outerName;
  }

private:
  // A scalar value's text, the kind byte already read; false for kinds
  // that become elements.
  bool ScalarText(uint8_t kind, std::string &text) {
    switch (TValueKind(kind)) {
    case TValueKind::vaInt8:
      // The byte is read as signed, so 0xFF gives "-1".
      text = rtl::IntToStr(int8_t(FReader.ReadByte()));
      return true;
    case TValueKind::vaInt16: {
      int16_t v;
      FReader.Read(&v, 2);
      text = rtl::IntToStr(v);
      return true;
    }
    case TValueKind::vaInt32:
      text = rtl::IntToStr(FReader.ReadInt32());
      return true;
    case TValueKind::vaInt64:
      text = rtl::IntToStr(FReader.ReadInt64());
      return true;
    case TValueKind::vaExtended:
      text = FloatText(FReader.ReadExtended(), false);
      return true;
    case TValueKind::vaSingle:
      // The suffix letters "s", "c" and "d" carry the kind that digits alone cannot show; TypeText
      // and the text parser turn them back into single, currency and date.
      text = FloatText(FReader.ReadSingle(), true) + "s";
      return true;
    case TValueKind::vaCurrency:
      text = rtl::IntToStr(FReader.ReadInt64()) + "c";
      // The stored integer is written without scaling, so ParseCurrency can read it back exactly.
      return true;
    case TValueKind::vaDate:
      text = FloatText(FReader.ReadDouble(), true) + "d";
      return true;
    case TValueKind::vaIdent:
      text = FReader.ReadShortString();
      return true;
    case TValueKind::vaFalse:
      text = "False";
      return true;
    case TValueKind::vaTrue:
      text = "True";
      return true;
    case TValueKind::vaNil:
      text = "nil";
      return true;
    case TValueKind::vaNull:
      text = "Null";
      return true;
    default:
      return false;
    }
  }

  // Converts the next value under name into element. Items of a list are
  // all child elements "item", so that scalar items keep their order and
  // each reads back.
  void ConvertValue(TXMLElement &element, const std::string &name, bool listItem) {
    const component::TNestingGuard guard(FDepth);
    // The name becomes an attribute or element name in each branch below, so it is tested once
    // before the value is touched.
    if (!IsXMLName(name))
      throw rtl::EReadError(component::msg::InvalidPropertyValue);
    const uint8_t kind = FReader.PeekKindByte();
    if (kind > uint8_t(TValueKind::LastValueKind))
      throw rtl::EReadError(Format(component::msg::ReadingError, FObjectName.c_str(), ".", name.c_str(),
                                   rtl::IntToStr(kind).c_str()));
    FReader.ReadKindByte();
    std::string text;
    if (ScalarText(kind, text)) {
      const bool ident = kind == uint8_t(TValueKind::vaIdent);
      // Scalars become attributes, which are unique by name. List items all share the name "item",
      // so they need elements, as does an identifier that an attribute would not hold.
      if (listItem || (ident && !IdentFitsAttribute(text)))
        AddNamedChild(element, name, text);
      else
        element.SetAttribute(name, text);
      return;
    }
    switch (TValueKind(kind)) {
    case TValueKind::vaString:
    case TValueKind::vaLString: {
      // The two string kinds have length fields of different size, so each needs its own read;
      // after that both are treated alike.
      text = kind == uint8_t(TValueKind::vaString) ? FReader.ReadShortString() : FReader.ReadLongString();
      if (HasLoneLineBreak(text)) {
        AddCodedChild(element, name, KindNames[kind], CodedText(text, false));
        return;
      }
      // The name "item" goes to an element whatever its text, since several strings in one list
      // would otherwise claim the same attribute.
      if (name != "item" && FitsAttribute(text))
        element.SetAttribute(name, "'" + text + "'");
      else
        AddNamedChild(element, name, "'" + text + "'");
      return;
    }
    case TValueKind::vaWString:
    case TValueKind::vaUTF8String: {
      text = kind == uint8_t(TValueKind::vaWString) ? FReader.ReadWideString() : FReader.ReadLongString();
      if (HasLoneLineBreak(text)) {
        // The coded form is marked as WString for both kinds, because ElementValueKind decodes
        // String, LString and WString and leaves UTF8String without a text.
        AddCodedChild(element, name, KindNames[uint8_t(TValueKind::vaWString)], CodedText(text, true));
        return;
      }
      // Double quotes mark wide text, so a UTF8String comes back from the XML as a wide string.
      AddNamedChild(element, name, "\"" + WideToDocument(text, FCharset) + "\"");
      return;
    }
    case TValueKind::vaBinary:
      AddNamedChild(element, name, "{" + HexText(FReader.ReadLongString()) + "}");
      return;
    case TValueKind::vaList: {
      TXMLElement *list = AddNamedChild(element, name);
      list->SetAttribute(TypeAttribute, "list");
      while (!FReader.EndOfList())
        ConvertValue(*list, "item", true);
      FReader.ReadListEnd();
      return;
    }
    case TValueKind::vaSet: {
      TXMLElement *set = AddNamedChild(element, name);
      set->SetAttribute(TypeAttribute, "set");
      // A set has no list end; its member names run up to an empty one.
      for (std::string member = FReader.ReadShortString(); !member.empty(); member = FReader.ReadShortString()) {
        // Each member becomes the name of an empty element, so it has to meet the same rule as a
        // property name.
        if (!IsXMLName(member))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        AddNamedChild(*set, member);
      }
      return;
    }
    case TValueKind::vaCollection: {
      TXMLElement *collection = AddNamedChild(element, name);
      collection->SetAttribute(TypeAttribute, "collection");
      while (!FReader.EndOfList()) {
        TXMLElement *item = collection->AddChild("item");
        // The order number in front of an item is optional, so the kind is only peeked at; without
        // an integer the next byte must already open the item's list.
        if (IsIntegerKind(FReader.PeekKindByte()))
          item->SetAttribute(OrderName, rtl::IntToStr(FReader.ReadInteger()));
        if (FReader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        while (!FReader.EndOfList()) {
          const std::string property = FReader.ReadShortString();
          ConvertValue(*item, property, false);
        }
        FReader.ReadListEnd();
      }
      FReader.ReadListEnd();
      return;
    }
    default:
      throw rtl::EReadError(component::msg::InvalidPropertyValue);
    }
  }

  TBinaryReader &FReader;
  std::string FCharset;
  std::string FObjectName;
  int FDepth = 0;
};

// The kind of a value text by its first characters.
TValueKind TypeText(std::string_view text, std::string &value) {
  // Starts from the full text; the branches below take off the quotes, braces or suffix, and a
  // text of no known form stays whole.
  value.assign(text);
  if (text.empty())
    return TValueKind::vaNull;
  // Takes off the first and the last character; a text of one character gives an empty value.
  auto inner = [&] { value.assign(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view()); };
  const char first = text[0];
  if (first == '"') {
    inner();
    return TValueKind::vaWString;
  }
  if (first == '\'') {
    inner();
    return TValueKind::vaString;
  }
  if (first == '{') {
    inner();
    return TValueKind::vaBinary;
  }
  if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_')
    return TValueKind::vaIdent;
  // Text that starts like none of the known forms is reported as null with its text kept, and
  // TXMLToBinary passes that text to WriteIdent.
  if (first != '-' && !(first >= '0' && first <= '9'))
    return TValueKind::vaNull;
  TValueKind kind = TValueKind::vaInt32;
  // The last character is left out of both scans because it may be a suffix. In "12.5d" the digits
  // stop at the point, the second scan makes the value extended and reaches the "d", which turns
  // it into a date with the value "12.5".
  const size_t last = text.size() - 1;
  size_t i = 1;
  while (i < last && text[i] >= '0' && text[i] <= '9')
    ++i;
  while (i < last) {
    const char c = text[i];
    if (!(c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || (c >= '0' && c <= '9')))
      return kind;
    kind = TValueKind::vaExtended;
    ++i;
  }
  // Reached only when everything before the last character fitted a number. For a single digit
  // such as "7" the index is already past it, and the text stays an Int32.
  if (i == last) {
    const char suffix = text[last];
    TValueKind suffixed = kind;
    if (suffix == 'c' || suffix == 'C')
      suffixed = TValueKind::vaCurrency;
    else if (suffix == 'd' || suffix == 'D')
      suffixed = TValueKind::vaDate;
    else if (suffix == 's' || suffix == 'S')
      suffixed = TValueKind::vaSingle;
    if (suffixed != kind) {
      value.pop_back();
      return suffixed;
    }
  }
  // A whole number beyond 32 bits keeps its width.
  int64_t whole = 0;
  if (kind == TValueKind::vaInt32 && ParseWhole(value, whole) && (whole < INT32_MIN || whole > INT32_MAX))
    return TValueKind::vaInt64;
  return kind;
}

template <class F> void ForEachChildElement(const TXMLElement *element, F f) {
  // A null element counts as one without children, which is what values taken from attributes
  // pass; text and comment nodes are skipped.
  for (int i = 0; element && i < element->ChildCount(); ++i)
    if (const TXMLElement *child = element->GetChild(i); child->Kind() == TXMLNodeKind::nkElement)
      f(*child);
}

bool IsReservedAttribute(std::string_view name) {
  // Any prefixed name counts as reserved, not just the "brn:" ones. Property names hold no colon,
  // as IsXMLName sees to when the XML is written, so none of them is lost here.
  return name.find(':') != std::string_view::npos;
}

// XML to the binary stream.
class TXMLToBinary {
public:
  TXMLToBinary(TBinaryWriter &writer, std::string_view charset) : FWriter(writer), FCharset(charset) {}

  void ConvertObject(const TXMLElement &element) {
    const component::TNestingGuard guard(FDepth);
    // An element marked as a collection, the form ReadCollectionFromXML needs, has no prefix,
    // class or name. Its items go out as a collection value, followed by one more list end.
    if (rtl::SameText(element.GetAttribute(TypeAttribute), "collection")) {
      ConvertValue(TValueKind::vaCollection, {}, &element);
      FWriter.WriteListEnd();
      return;
    }
    const std::string objectType = element.GetAttribute(ObjectTypeAttribute);
    uint8_t flags = 0;
    if (rtl::SameText(objectType, "inherited"))
      flags = component::ffInherited;
    else if (rtl::SameText(objectType, "inline"))
      flags = component::ffInline;
    int64_t position = -1;
    // The position flag is set only when the attribute holds a whole number; otherwise the object
    // is written as one without a position.
    if (const TXMLAttribute *attribute = element.FindAttribute(PositionAttribute)) {
      int64_t value;
      if (ParseWhole(attribute->Value(), value)) {
        position = value;
        flags |= component::ffChildPos;
      }
    }
    FWriter.WritePrefix(flags, position);
    FWriter.WriteShortString(element.GetAttribute(ClassAttribute));
    FWriter.WriteShortString(element.GetAttribute(NameAttribute));
    WriteAttributes(element, false);
    // The presence of a class attribute tells child objects from properties. Two passes are needed
    // because the stream wants all properties before the first child, whatever their order in the
    // XML.
    ForEachChildElement(&element, [&](const TXMLElement &child) {
      if (!child.FindAttribute(ClassAttribute))
        WriteProperty(child);
    });
    FWriter.WriteListEnd();
    ForEachChildElement(&element, [&](const TXMLElement &child) {
      if (child.FindAttribute(ClassAttribute))
        ConvertObject(child);
    });
    FWriter.WriteListEnd();
  }

private:
  // Every attribute but the reserved ones (and a collection item's order),
  // as name and value.
  void WriteAttributes(const TXMLElement &element, bool collectionItem) {
    for (int i = 0; i < element.AttributeCount(); ++i) {
      const TXMLAttribute &attribute = *element.GetAttributeByIndex(i);
      // ConvertItem has already written the order as a number before the item's list, so here it
      // must not appear again as a property.
      if (IsReservedAttribute(attribute.Name()) ||
          (collectionItem && (attribute.Name() == OrderName || attribute.Name() == PositionName)))
        continue;
      FWriter.WriteShortString(attribute.Name());
      std::string value;
      const TValueKind kind = AttributeValueKind(attribute, value);
      // No element is passed: an attribute's text is judged by TypeText, which never yields a
      // list, set or collection.
      ConvertValue(kind, value, nullptr);
    }
  }

  void WriteProperty(const TXMLElement &element) {
    FWriter.WriteShortString(element.Name());
    ConvertElement(element);
  }

  void ConvertElement(const TXMLElement &element) {
    std::string value;
    const TValueKind kind = ElementValueKind(element, value);
    // A coded wide string is plain ASCII, not in the document's character set.
    if (kind == TValueKind::vaWString && element.FindAttribute(TypeAttribute)) {
      FWriter.WriteWideString(value);
      return;
    }
    ConvertValue(kind, value, &element);
  }

  void ConvertValue(TValueKind kind, const std::string &value, const TXMLElement *element) {
    const component::TNestingGuard guard(FDepth);
    // Refuses the unknown kind of an unrecognised type attribute and, as it comes after Int64 in
    // the order of the kinds, an element typed UTF8String.
    if (uint8_t(kind) > uint8_t(TValueKind::vaInt64))
      throw rtl::EReadError(component::msg::InvalidPropertyValue);
    switch (kind) {
    case TValueKind::vaList:
      FWriter.WriteKind(TValueKind::vaList);
      // List items are written as bare values through ConvertElement; WriteProperty would put a
      // name before each and break the list.
      ForEachChildElement(element, [&](const TXMLElement &item) { ConvertElement(item); });
      FWriter.WriteListEnd();
      return;
    case TValueKind::vaInt8:
    case TValueKind::vaInt16:
    case TValueKind::vaInt32:
    case TValueKind::vaInt64: {
      int64_t number = 0;
      // A failed ParseWhole can leave leading digits in number, so it is set back to 0 before
      // writing.
      if (!ParseWhole(value, number))
        number = 0;
      FWriter.WriteInteger(number);
      return;
    }
    case TValueKind::vaExtended:
      FWriter.WriteExtended(ParseExtended(value));
      return;
    case TValueKind::vaSingle:
      FWriter.WriteSingle(ParseSingle(value));
      return;
    case TValueKind::vaDate:
      FWriter.WriteDate(ParseDouble(value));
      return;
    case TValueKind::vaCurrency:
      FWriter.WriteCurrency(ParseCurrency(value));
      return;
    case TValueKind::vaString:
    case TValueKind::vaLString:
      FWriter.WriteString(value);
      return;
    case TValueKind::vaBinary: {
      std::string bytes;
      // Takes two digits a byte, high one first, so "1F2A" gives 0x1F and 0x2A. Reading stops at
      // the first pair that is not hexadecimal and keeps the bytes before it; it is an error only
      // when a text that is not empty yields no byte at all.
      for (size_t i = 0; i + 1 < value.size(); i += 2) {
        const int high = rtl::HexDigitValue(value[i]), low = rtl::HexDigitValue(value[i + 1]);
        if (high < 0 || low < 0)
          break;
        bytes += char(high << 4 | low);
      }
      if (!value.empty() && bytes.empty())
        throw rtl::EReadError(msg::InvalidBinaryValue);
      FWriter.WriteBinary(bytes);
      return;
    }
    case TValueKind::vaSet:
      FWriter.WriteKind(TValueKind::vaSet);
      ForEachChildElement(element, [&](const TXMLElement &member) { FWriter.WriteShortString(member.Name()); });
      // The empty name ends the set, also one without members.
      FWriter.WriteShortString({});
      return;
    case TValueKind::vaCollection:
      FWriter.WriteKind(TValueKind::vaCollection);
      ForEachChildElement(element, [&](const TXMLElement &item) { ConvertItem(item); });
      FWriter.WriteListEnd();
      return;
    case TValueKind::vaWString:
      FWriter.WriteWideString(DocumentToWide(value, FCharset));
      return;
    case TValueKind::vaNull:
    case TValueKind::vaIdent:
    case TValueKind::vaFalse:
    case TValueKind::vaTrue:
    case TValueKind::vaNil:
    case TValueKind::vaUTF8String:
      // The word itself is the value here, so True, False, nil and Null take the same way as any
      // other identifier.
      FWriter.WriteIdent(value);
      return;
    }
  }

  void ConvertItem(const TXMLElement &item) {
    // "order" is preferred, and "position" is looked at only when there is none.
    const TXMLAttribute *order = item.FindAttribute(OrderName);
    if (!order)
      order = item.FindAttribute(PositionName);
    int64_t number;
    // The number is left out when it is missing, unreadable or -1; the item then starts directly
    // with its list, which the readers accept.
    if (order && ParseWhole(order->Value(), number) && number != -1)
      FWriter.WriteInteger(number);
    FWriter.WriteKind(TValueKind::vaList);
    WriteAttributes(item, true);
    ForEachChildElement(&item, [&](const TXMLElement &child) { WriteProperty(child); });
    FWriter.WriteListEnd();
  }

  TBinaryWriter &FWriter;
  std::string FCharset;
  int FDepth = 0;
};

} // namespace

TValueKind ElementValueKind(const TXMLElement &element, std::string &value) {
  // A type attribute outranks the text. The value is cleared because lists, sets and collections
  // keep their content in child elements.
  if (const TXMLAttribute *type = element.FindAttribute(TypeAttribute)) {
    value.clear();
    for (size_t k = 0; k < std::size(KindNames); ++k) {
      // Compared without regard to case, so the "list", "set" and "collection" that TBinaryToXML
      // writes match the capitalised names.
      if (!rtl::SameText(type->Value(), KindNames[k]))
        continue;
      const TValueKind kind = TValueKind(k);
      // Strings with line breaks of their own carry their text coded.
      if (kind == TValueKind::vaString || kind == TValueKind::vaLString || kind == TValueKind::vaWString)
        value = DecodeCodedText(element.GetText(), kind == TValueKind::vaWString);
      return kind;
    }
    // A type that names no kind is not guessed from the text; ConvertValue turns this result into
    // a read error.
    return UnknownValueKind;
  }
  return TypeText(element.GetText(), value);
}

TValueKind AttributeValueKind(const TXMLAttribute &attribute, std::string &value) {
  return TypeText(attribute.Value(), value);
}

void ComponentStreamToXML(rtl::TStream &input, TXMLElement &element, std::string_view charset) {
  // The element is emptied before the first read, so its old content is gone even when the stream
  // then proves invalid.
  element.Clear();
  TBinaryReader reader(input);
  // ConvertObject starts at the prefix, so the signature has to be taken off first.
  reader.ReadSignature();
  TBinaryToXML(reader, charset).ConvertObject(element);
}

void WriteXMLDocument(rtl::TStream &stream, TXMLDocument &document) {
  TXMLStreamWriter writer(stream);
  document.SaveTo(writer);
  // Hands on what the writer still holds before it goes out of scope.
  writer.Flush();
}

void ComponentStreamToXMLStream(rtl::TStream &input, rtl::TStream &output, std::string_view charset) {
  TBRXMLDocument document(ObjectElement, false);
  // Without a character set the wide strings go out as UTF-8, and the
  // declaration says so, so that they read back as they were.
  document.SetEncoding(charset.empty() ? std::string("utf-8") : std::string(charset));
  ComponentStreamToXML(input, document, charset);
  WriteXMLDocument(output, document);
}

void XMLToComponentStream(rtl::TStream &output, const TXMLElement &element, std::string_view charset) {
  TBinaryWriter writer(output);
  TXMLToBinary converter(writer, charset);
  // Each object gets a signature of its own, so a "brn:objects" element yields several complete
  // component streams one after the other in the output.
  auto one = [&](const TXMLElement &object) {
    writer.WriteSignature();
    converter.ConvertObject(object);
  };
  if (element.Name() == ObjectsElement) {
    for (int i = 0; i < element.ChildCount(); ++i)
      if (element.GetChild(i)->Kind() == TXMLNodeKind::nkElement)
        one(*element.GetChild(i));
  } else {
    one(element);
  }
  writer.Flush();
}

std::string XMLStreamToComponentStream(rtl::TStream &xml, rtl::TStream &output) {
  // A UTF-8 byte-order mark is passed over, as the stream-kind test allows one.
  const int64_t start = xml.Position();
  // Zeroed first, so that a stream shorter than four bytes leaves no stray values for the mark
  // test.
  unsigned char head[4] = {};
  xml.Read(head, 4);
  xml.SetPosition(start + (ByteOrderMarkLength(head) == 3 ? 3 : 0));
  TBRXMLDocument document(ObjectElement, false);
  TXMLTextStreamReader reader(xml);
  document.LoadFrom(reader);
  // The document's own encoding decides how its wide strings are decoded, so the document has to
  // be loaded before this call.
  XMLToComponentStream(output, document, document.Encoding());
  return document.Encoding();
}


namespace {

// Counted in characters of the value, or UTF-16 units for wide text, not in columns of the output:
// quotes and "#" codes make a line longer.
constexpr int LineLength = 64;
constexpr char LineEnd[] = "\r\n";

// A name with a blank, "$", "." or "~" in double quotes, unless it is in
// them already.
std::string QuoteName(const std::string &name) {
  // Returning a quoted name as it is keeps it from being wrapped twice.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name;
  if (name.find_first_of(" $.~") == std::string::npos)
    return name;
  return "\"" + name + "\"";
}

// Binary stream to the text form.
class TBinaryToText {
public:
  explicit TBinaryToText(TBinaryReader &reader) : FReader(reader) {}

  const std::string &Text() const { return FOut; }

  // Writes the object at the given depth, two blanks a level, in the same reading order as
  // TBinaryToXML: prefix, class, name, properties, children.
  void ConvertObject(int level) {
    const component::TNestingGuard guard(FDepth);
    uint8_t flags;
    int64_t position;
    FReader.ReadPrefix(flags, position);
    const std::string className = FReader.ReadShortString();
    const std::string name = FReader.ReadShortString();
    Indent(level);
    if (flags & component::ffInherited)
      FOut += "inherited ";
    else if (flags & component::ffInline)
      FOut += "inline ";
    else
      FOut += "object ";
    // An object without a name gets only its class, and the parser tells the two cases apart by
    // the colon.
    if (!name.empty())
      FOut += QuoteName(name) + ": ";
    FOut += QuoteName(className);
    if (flags & component::ffChildPos)
      FOut += " [" + rtl::IntToStr(position) + "]";
    FOut += LineEnd;
    while (!FReader.EndOfList())
      ConvertProperty(level + 1);
    FReader.ReadListEnd();
    while (!FReader.EndOfList())
      ConvertObject(level + 1);
    FReader.ReadListEnd();
    Indent(level);
    FOut += "end";
    FOut += LineEnd;
  }

private:
  void Indent(int level) { FOut.append(size_t(level) * 2, ' '); }
  void NewLine(int level) {
    FOut += LineEnd;
    Indent(level);
  }

  void ConvertProperty(int level) {
    Indent(level);
    FOut += FReader.ReadShortString();
    FOut += " = ";
    // The value starts on the property's line; any further lines it needs are indented from the
    // same level.
    ConvertValue(level);
    FOut += LineEnd;
  }

  void ConvertValue(int level) {
    const component::TNestingGuard guard(FDepth);
    const uint8_t kind = FReader.ReadKindByte();
    if (kind > uint8_t(TValueKind::LastValueKind))
      throw rtl::EReadError(component::msg::InvalidPropertyValue);
    switch (TValueKind(kind)) {
    case TValueKind::vaList:
      FOut += "(";
      while (!FReader.EndOfList()) {
        // Each item starts a line of its own. The parser needs no separator between items, so the
        // line ends are for the reader's eye.
        NewLine(level + 1);
        ConvertValue(level + 1);
      }
      FReader.ReadListEnd();
      FOut += ")";
      return;
    case TValueKind::vaInt8:
      FOut += rtl::IntToStr(int8_t(FReader.ReadByte()));
      return;
    case TValueKind::vaInt16: {
      int16_t v;
      FReader.Read(&v, 2);
      FOut += rtl::IntToStr(v);
      return;
    }
    case TValueKind::vaInt32:
      FOut += rtl::IntToStr(FReader.ReadInt32());
      return;
    case TValueKind::vaInt64:
      FOut += rtl::IntToStr(FReader.ReadInt64());
      return;
    case TValueKind::vaExtended:
      FOut += FloatText(FReader.ReadExtended(), false);
      return;
    case TValueKind::vaSingle:
      FOut += FloatText(FReader.ReadSingle(), true) + "s";
      return;
    case TValueKind::vaCurrency:
      FOut += rtl::IntToStr(FReader.ReadInt64()) + "c";
      return;
    case TValueKind::vaDate:
      FOut += FloatText(FReader.ReadDouble(), true) + "d";
      return;
    case TValueKind::vaString:
      StringText(FReader.ReadShortString(), level);
      return;
    case TValueKind::vaLString:
      StringText(FReader.ReadLongString(), level);
      return;
    case TValueKind::vaWString:
      WideText(FReader.ReadWideString(), level);
      return;
    case TValueKind::vaUTF8String:
      WideText(FReader.ReadLongString(), level);
      return;
    case TValueKind::vaIdent:
      FOut += FReader.ReadShortString();
      return;
    case TValueKind::vaFalse:
      FOut += "False";
      return;
    case TValueKind::vaTrue:
      FOut += "True";
      return;
    case TValueKind::vaNil:
      FOut += "nil";
      return;
    case TValueKind::vaNull:
      FOut += "Null";
      return;
    case TValueKind::vaBinary: {
      const std::string bytes = FReader.ReadLongString();
      FOut += "{";
      // From 32 bytes on, the digits go on lines of their own, 32 bytes or 64 digits each; 70
      // bytes give lines of 32, 32 and 6. HexBytes skips the blanks and line ends again.
      if (bytes.size() >= 32) {
        for (size_t at = 0; at < bytes.size(); at += 32) {
          NewLine(level + 1);
          FOut += HexText(std::string_view(bytes).substr(at, 32));
        }
      } else {
        FOut += HexText(bytes);
      }
      FOut += "}";
      return;
    }
    case TValueKind::vaSet: {
      FOut += "[";
      bool first = true;
      for (std::string member = FReader.ReadShortString(); !member.empty(); member = FReader.ReadShortString()) {
        if (!first)
          FOut += ", ";
        FOut += member;
        first = false;
      }
      FOut += "]";
      return;
    }
    case TValueKind::vaCollection:
      FOut += "<";
      while (!FReader.EndOfList()) {
        NewLine(level + 1);
        FOut += "item";
        // As in the XML converter, an integer before the item's list is its order, shown in
        // brackets.
        if (IsIntegerKind(FReader.PeekKindByte()))
          FOut += " [" + rtl::IntToStr(FReader.ReadInteger()) + "]";
        if (FReader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        FOut += LineEnd;
        // The item's word stands one level below the collection's property, so its own properties
        // go two levels below.
        while (!FReader.EndOfList())
          ConvertProperty(level + 2);
        FReader.ReadListEnd();
        Indent(level + 1);
        FOut += "end";
      }
      FReader.ReadListEnd();
      FOut += ">";
      return;
    }
  }

  // Characters below 32 and the quote as "#" codes, the rest in quotes;
  // " +" and a new line after 64 characters. A line never breaks inside
  // a UTF-8 sequence.
  void StringText(const std::string &text, int level) {
    // Bytes from 128 up count as plain and stay inside the quotes as they are; the last function
    // marks UTF-8 continuation bytes, those of the form 10xxxxxx.
    QuotedText(
        text.size(), level, [&](size_t k) { return uint8_t(text[k]) >= 32 && text[k] != '\''; },
        [&](size_t k) { return uint32_t(uint8_t(text[k])); },
        [&](size_t from, size_t to) { return text.substr(from, to - from); },
        [&](size_t k) { return (uint8_t(text[k]) & 0xC0) == 0x80; });
  }

  // The same over UTF-16 units; units above 255 as "#" codes too.
  void WideText(const std::string &utf8, int level) {
    const std::string units = component::Utf8ToUtf16(utf8);
    // Index k counts units, so unit k is bytes 2k and 2k + 1, low byte first.
    auto unit = [&](size_t k) { return uint32_t(uint8_t(units[2 * k])) | uint32_t(uint8_t(units[2 * k + 1])) << 8; };
    QuotedText(
        units.size() / 2, level, [&](size_t k) { return unit(k) >= 32 && unit(k) != '\'' && unit(k) <= 255; }, unit,
        [&](size_t from, size_t to) {
          return component::Utf16ToUtf8(std::string_view(units).substr(2 * from, 2 * (to - from)));
        },
        [](size_t) { return false; });
  }

  // length characters: plain(k) in quotes (run(from, to) gives their bytes),
  // the others as "#" and code(k); continues(k) tells a character that a
  // line must not start with.
  template <class TPlain, class TCode, class TRun, class TContinues>
  void QuotedText(size_t length, int level, TPlain plain, TCode code, TRun run, TContinues continues) {
    // Without this an empty value would put nothing after the equals sign, which the parser
    // refuses.
    if (length == 0) {
      FOut += "''";
      return;
    }
    if (length > size_t(LineLength))
      NewLine(level + 1);
    size_t i = 0, lineStart = 0;
    while (i < length) {
      // A run cut by the line's length always ends the line, so two quoted
      // runs never meet (which would read as one quote).
      bool lineBreak;
      if (plain(i)) {
        const size_t j = i;
        // Takes at least one character, so the outer loop moves on even when a run starts at the
        // end of a line.
        do
          ++i;
        while (i < length && plain(i) && i - lineStart < size_t(LineLength));
        lineBreak = i - lineStart >= size_t(LineLength);
        // Steps back to the start of a character that the line would split. If bytes 63 and 64
        // form one character, the scan stops at 64, finds a continuation byte and ends the run at
        // 63. At least one byte of the run stays, so there is still progress.
        while (lineBreak && i > j + 1 && i < length && continues(i))
          --i;
        FOut += "'" + run(j, i) + "'";
      } else {
        FOut += "#" + rtl::IntToStr(code(i));
        ++i;
        lineBreak = i - lineStart >= size_t(LineLength);
      }
      // The "+" is written only when more follows: 70 plain characters give a line of 64 with " +"
      // and one of 6, while exactly 64 give a single line.
      if (lineBreak && i < length) {
        FOut += " +";
        NewLine(level + 1);
        lineStart = i;
      }
    }
  }

  TBinaryReader &FReader;
  std::string FOut;
  int FDepth = 0;
};

// A name in double quotes is a tkSymbol too, and tkChar covers every single character that starts
// no other token.
enum TTokenKind { tkEOF, tkSymbol, tkString, tkInteger, tkFloat, tkChar };

// One piece of a string token: quoted bytes, or one "#" code.
struct TStringPiece {
  // Says which of the other two fields counts: Bytes when true, Code when false. The pieces stay
  // apart because a code can be turned into bytes only once the whole string is known to be wide
  // or not.
  bool Quoted;
  std::string Bytes;
  uint32_t Code;
};

// The tokens of the text form, with line numbers for the error texts.
class TTextParser {
public:
  explicit TTextParser(std::string source) : FSource(std::move(source)) {
    // SkipBlanks tests each line as it passes the line feed before it, so the first line has to be
    // tested here. Next then loads the first token, and from here on there is a current token.
    CheckLine(0);
    Next();
  }

  TTokenKind Kind() const { return FKind; }
  const std::string &Text() const { return FText; }
  char Char() const { return FKind == tkChar ? FText[0] : '\0'; }
  char FloatType() const { return FFloatType; }
  std::vector<TStringPiece> &Pieces() { return FPieces; }
  int64_t Integer() const { return FInteger; }

  bool IsSymbol(std::string_view word) const { return FKind == tkSymbol && rtl::SameText(FText, word); }
  bool IsChar(char c) const { return FKind == tkChar && FText[0] == c; }

  [[noreturn]] void Error(const std::string &message) const {
    // Reports the line on which the token began, even if the scan has moved on.
    throw rtl::EReadError(Format(msg::ParseErrorOnLine, message.c_str(), FTokenLine));
  }
  void ExpectChar(char c) const {
    if (!IsChar(c))
      Error(Format(msg::CharExpected, std::string(1, c).c_str()));
  }
  void ExpectSymbol() const {
    if (FKind != tkSymbol)
      Error(msg::IdentifierExpected);
  }
  void ExpectWord(std::string_view word) const {
    if (!IsSymbol(word))
      Error(Format(msg::SymbolExpected, std::string(word).c_str()));
  }
  // A name: a symbol, without its double quotes.
  std::string Name() const {
    ExpectSymbol();
    // The opening quote is proof enough, since Next accepts a quoted symbol only with its closing
    // quote on the same line.
    if (FText.size() >= 2 && FText.front() == '"')
      return FText.substr(1, FText.size() - 2);
    return FText;
  }

  // The bytes of a binary value up to "}" (the current token is "{").
  std::string HexBytes() {
    std::string bytes;
    // -1 means no half byte is waiting. Blanks and line ends may stand between the two digits of a
    // byte, but an odd count of digits is an error at the brace.
    int high = -1;
    for (;;) {
      SkipBlanks();
      if (FPos >= FSource.size())
        Error(msg::InvalidBinaryValue);
      const char c = FSource[FPos++];
      if (c == '}')
        break;
      const int digit = rtl::HexDigitValue(c);
      if (digit < 0)
        Error(msg::InvalidBinaryValue);
      if (high < 0) {
        high = digit;
      } else {
        bytes += char(high << 4 | digit);
        high = -1;
      }
    }
    if (high >= 0)
      Error(msg::InvalidBinaryValue);
    return bytes;
  }

  void Next() {
    SkipBlanks();
    // Taken after the blanks, so the line is that of the token itself. FInteger is not reset below
    // and holds a current value only while the kind is tkInteger.
    FTokenLine = FLine;
    FText.clear();
    FPieces.clear();
    FFloatType = 0;
    if (FPos >= FSource.size()) {
      FKind = tkEOF;
      return;
    }
    const size_t start = FPos;
    const char c = FSource[FPos];
    // A dot does not belong to a symbol: "Font.Color" is three tokens, which the converter joins
    // again.
    if (IsAlpha(c)) {
      while (FPos < FSource.size() && (IsAlpha(FSource[FPos]) || IsDigit(FSource[FPos])))
        ++FPos;
      FKind = tkSymbol;
      FText.assign(FSource, start, FPos - start);
      return;
    }
    if (c == '"') {
      // The name must close before the line ends. The quotes stay in the text, and Name takes them
      // off.
      const size_t close = FSource.find_first_of("\"\r\n", FPos + 1);
      if (close == std::string::npos || FSource[close] != '"')
        Error(msg::IdentifierExpected);
      FPos = close + 1;
      FKind = tkSymbol;
      FText.assign(FSource, start, FPos - start);
      return;
    }
    if (c == '\'' || c == '#') {
      ReadString();
      return;
    }
    // A hexadecimal integer of 1 to 16 digits, so it fits 64 bits; "$FF" is 255, and sixteen F
    // digits give -1.
    if (c == '$') {
      ++FPos;
      uint64_t value = 0;
      const size_t digits = FPos;
      while (FPos < FSource.size() && rtl::HexDigitValue(FSource[FPos]) >= 0)
        value = value << 4 | uint64_t(rtl::HexDigitValue(FSource[FPos++]));
      if (FPos == digits || FPos - digits > 16)
        Error(msg::NumberExpected);
      FKind = tkInteger;
      FInteger = int64_t(value);
      FText.assign(FSource, start, FPos - start);
      return;
    }
    if (c == '-' || IsDigit(c)) {
      ++FPos;
      while (FPos < FSource.size() && IsDigit(FSource[FPos]))
        ++FPos;
      FKind = tkInteger;
      // strchr also finds the terminating zero of its list, so a zero byte in the source is ruled
      // out separately. One further character of this set turns the integer into a float.
      while (FPos < FSource.size() && std::strchr("0123456789.eE+-", FSource[FPos]) && FSource[FPos]) {
        ++FPos;
        FKind = tkFloat;
      }
      FText.assign(FSource, start, FPos - start);
      if (FPos < FSource.size() && std::strchr("cCdDsS", FSource[FPos]) && FSource[FPos]) {
        FKind = tkFloat;
        // The letter is made lower case by its 0x20 bit and kept out of the text: "1.5E3D" leaves
        // the text "1.5E3" and the type 'd'. A whole number with a suffix counts as a float as
        // well.
        FFloatType = char(FSource[FPos++] | 0x20);
      }
      // Catches a minus sign without digits and a number beyond 64 bits.
      if (FKind == tkInteger && !ParseWhole(FText, FInteger))
        Error(msg::NumberExpected);
      return;
    }
    ++FPos;
    FKind = tkChar;
    FText.assign(1, c);
  }

private:
  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void CheckLine(size_t start) {
    size_t end = FSource.find('\n', start);
    if (end == std::string::npos)
      end = FSource.size();
    if (end - start >= 4096) {
      // The line being tested may lie ahead of the current token, so the error line is moved to it
      // first.
      FTokenLine = FLine;
      Error(msg::LineTooLong);
    }
  }

  void SkipBlanks() {
    while (FPos < FSource.size()) {
      const char c = FSource[FPos];
      if (c == '\n') {
        // Counted before CheckLine, so that an overlong line is reported under its own number.
        ++FLine;
        ++FPos;
        CheckLine(FPos);
      } else if (uint8_t(c) <= ' ') {
        ++FPos;
      } else {
        break;
      }
    }
  }

  // Joins pieces that touch into one token: 'a'#13#10'b' gives four pieces. A blank ends the
  // token, and only a "+" carries the string on, which ConvertString handles.
  void ReadString() {
    FKind = tkString;
    for (;;) {
      if (FPos >= FSource.size())
        return;
      const char c = FSource[FPos];
      if (c == '#') {
        ++FPos;
        uint32_t code = 0;
        bool hex = FPos < FSource.size() && FSource[FPos] == '$';
        if (hex)
          ++FPos;
        const size_t digits = FPos;
        while (FPos < FSource.size() && (hex ? rtl::HexDigitValue(FSource[FPos]) >= 0 : IsDigit(FSource[FPos]))) {
          code = hex ? code * 16 + uint32_t(rtl::HexDigitValue(FSource[FPos])) : code * 10 + uint32_t(FSource[FPos] - '0');
          // Tested after each digit, so the code stays far below the limit of 32 bits however many
          // digits follow.
          if (code > 0x10FFFF)
            Error(msg::InvalidStringConstant);
          ++FPos;
        }
        if (FPos == digits)
          Error(msg::InvalidStringConstant);
        FPieces.push_back({false, {}, code});
      } else if (c == '\'') {
        ++FPos;
        std::string bytes;
        for (;;) {
          // A quoted run may not go past its line, so a forgotten apostrophe is reported where it
          // happens.
          if (FPos >= FSource.size() || FSource[FPos] == '\n' || FSource[FPos] == '\r')
            Error(msg::InvalidStringConstant);
          const char d = FSource[FPos++];
          if (d == '\'') {
            if (FPos < FSource.size() && FSource[FPos] == '\'') {
              bytes += '\'';
              ++FPos;
              continue;
            }
            break;
          }
          bytes += d;
        }
        FPieces.push_back({true, std::move(bytes), 0});
      } else {
        return;
      }
    }
  }

  std::string FSource;
  // The next character not yet read; after Next it stands just behind the current token.
  size_t FPos = 0;
  int FLine = 1;
  int FTokenLine = 1;
  TTokenKind FKind = tkEOF;
  std::string FText;
  std::vector<TStringPiece> FPieces;
  int64_t FInteger = 0;
  char FFloatType = 0;
};

std::string Utf8Of(uint32_t code) {
  std::string units;
  if (code >= 0x10000) {
    // Splits a code beyond 16 bits into a surrogate pair: for 0x1F600, c is 0xF600, high is 0xD800
    // + 0x3D = 0xD83D and low is 0xDC00 + 0x200 = 0xDE00.
    const uint32_t c = code - 0x10000;
    const uint32_t high = 0xD800 + (c >> 10), low = 0xDC00 + (c & 0x3FF);
    units = {char(high & 0xFF), char(high >> 8), char(low & 0xFF), char(low >> 8)};
  } else {
    units = {char(code & 0xFF), char(code >> 8)};
  }
  return component::Utf16ToUtf8(units);
}

// The text form to the binary stream.
class TTextToBinary {
public:
  TTextToBinary(TTextParser &parser, TBinaryWriter &writer) : FParser(parser), FWriter(writer) {}

  // Expects the current token to be the object's first word and leaves the token after its "end"
  // current, so the loop over the children can call it again directly.
  void ConvertObject() {
    const component::TNestingGuard guard(FDepth);
    uint8_t flags = 0;
    if (FParser.IsSymbol("INHERITED"))
      flags = component::ffInherited;
    else if (FParser.IsSymbol("INLINE"))
      flags = component::ffInline;
    else
      FParser.ExpectWord("OBJECT");
    FParser.Next();
    std::string objectName;
    // The first name is taken as the class until a colon shows that it was the object's name:
    // "object Button1: TButton" first gives Button1 as the class and then moves it over.
    std::string className = FParser.Name();
    FParser.Next();
    if (FParser.IsChar(':')) {
      FParser.Next();
      objectName = className;
      className = FParser.Name();
      FParser.Next();
    }
    int64_t position = -1;
    if (FParser.IsChar('[')) {
      FParser.Next();
      if (FParser.Kind() != tkInteger)
        FParser.Error(msg::NumberExpected);
      position = FParser.Integer();
      flags |= component::ffChildPos;
      FParser.Next();
      FParser.ExpectChar(']');
      FParser.Next();
    }
    FWriter.WritePrefix(flags, position);
    FWriter.WriteShortString(className);
    FWriter.WriteShortString(objectName);
    // Properties end at the first word that opens a child or closes the object. At the end of the
    // source ConvertProperty fails for want of a name, so a missing "end" gives an error and not
    // an endless loop.
    while (!(FParser.IsSymbol("END") || FParser.IsSymbol("OBJECT") || FParser.IsSymbol("INHERITED") ||
             FParser.IsSymbol("INLINE")))
      ConvertProperty();
    FWriter.WriteListEnd();
    // Once a child has been read, anything but another object or "end" is refused, so a property
    // cannot follow a child.
    while (!FParser.IsSymbol("END"))
      ConvertObject();
    FWriter.WriteListEnd();
    FParser.Next();
  }

private:
  void ConvertProperty() {
    std::string name = FParser.Name();
    FParser.Next();
    while (FParser.IsChar('.')) {
      FParser.Next();
      name += "." + FParser.Name();
      FParser.Next();
    }
    FWriter.WriteShortString(name);
    FParser.ExpectChar('=');
    FParser.Next();
    ConvertValue();
  }

  void ConvertString() {
    // The pieces must be moved out before Next, which clears them.
    std::vector<TStringPiece> pieces = std::move(FParser.Pieces());
    FParser.Next();
    while (FParser.IsChar('+')) {
      FParser.Next();
      if (FParser.Kind() != tkString)
        FParser.Error(msg::StringExpected);
      for (auto &piece : FParser.Pieces())
        pieces.push_back(std::move(piece));
      FParser.Next();
    }
    // One code above 255 in any piece makes the whole string wide, so all pieces, over every "+",
    // are gathered before any is converted.
    bool wide = false;
    for (const auto &piece : pieces)
      wide = wide || (!piece.Quoted && piece.Code > 255);
    std::string text;
    for (const auto &piece : pieces) {
      if (piece.Quoted)
        text += piece.Bytes;
      else if (wide)
        text += Utf8Of(piece.Code);
      else
        text += char(piece.Code);
    }
    if (wide)
      FWriter.WriteWideString(text);
    else
      FWriter.WriteString(text);
  }

  void ConvertValue() {
    const component::TNestingGuard guard(FDepth);
    switch (FParser.Kind()) {
    case tkString:
      ConvertString();
      return;
    case tkSymbol: {
      std::string ident = FParser.Text();
      FParser.Next();
      while (FParser.IsChar('.')) {
        FParser.Next();
        FParser.ExpectSymbol();
        ident += "." + FParser.Text();
        FParser.Next();
      }
      FWriter.WriteIdent(ident);
      return;
    }
    case tkInteger:
      // Written before Next, which may put another number in its place.
      FWriter.WriteInteger(FParser.Integer());
      FParser.Next();
      return;
    case tkFloat:
      ConvertFloat();
      FParser.Next();
      return;
    case tkChar:
      // Single characters open the compound values and are sorted out by the second switch.
      break;
    case tkEOF:
      FParser.Error(component::msg::InvalidPropertyValue);
    }
    switch (FParser.Char()) {
    case '[':
      FParser.Next();
      FWriter.WriteKind(TValueKind::vaSet);
      if (!FParser.IsChar(']')) {
        for (;;) {
          // A member may be a number as well as a symbol; both are written by their text.
          if (FParser.Kind() != tkInteger)
            FParser.ExpectSymbol();
          FWriter.WriteShortString(FParser.Text());
          FParser.Next();
          if (FParser.IsChar(']'))
            break;
          FParser.ExpectChar(',');
          FParser.Next();
        }
      }
      FWriter.WriteShortString({});
      FParser.Next();
      return;
    case '(':
      FParser.Next();
      FWriter.WriteKind(TValueKind::vaList);
      while (!FParser.IsChar(')')) {
        // Makes a list that is still open at the end of the source fail with the missing bracket
        // named.
        if (FParser.Kind() == tkEOF)
          FParser.ExpectChar(')');
        ConvertValue();
      }
      FParser.Next();
      FWriter.WriteListEnd();
      return;
    case '{':
      // Called with the brace still the current token, as HexBytes requires; the other compound
      // values step past their bracket first.
      FWriter.WriteBinary(FParser.HexBytes());
      FParser.Next();
      return;
    case '<':
      FParser.Next();
      FWriter.WriteKind(TValueKind::vaCollection);
      while (!FParser.IsChar('>')) {
        // Items follow each other without a separator, each from "item" to "end". This test also
        // stops the loop at the end of the source.
        FParser.ExpectWord("item");
        FParser.Next();
        if (FParser.IsChar('[')) {
          FParser.Next();
          if (FParser.Kind() != tkInteger)
            FParser.Error(msg::NumberExpected);
          FWriter.WriteInteger(FParser.Integer());
          FParser.Next();
          FParser.ExpectChar(']');
          FParser.Next();
        }
        FWriter.WriteKind(TValueKind::vaList);
        while (!FParser.IsSymbol("end"))
          ConvertProperty();
        FWriter.WriteListEnd();
        FParser.Next();
      }
      FWriter.WriteListEnd();
      FParser.Next();
      return;
    default:
      FParser.Error(component::msg::InvalidPropertyValue);
    }
  }

  void ConvertFloat() {
    // A reference into the parser, so the next token may be fetched only after this method
    // returns, as ConvertValue does.
    const std::string &text = FParser.Text();
    try {
      switch (FParser.FloatType()) {
      case 'c':
        FWriter.WriteCurrency(ParseCurrency(text));
        return;
      case 'd':
        FWriter.WriteDate(ParseDouble(text));
        return;
      case 's':
        FWriter.WriteSingle(ParseSingle(text));
        return;
      default:
        FWriter.WriteExtended(ParseExtended(text));
      }
    } catch (const rtl::EConvertError &) {
      // The conversion error knows no position, so it is replaced by one that carries the line
      // number.
      FParser.Error(msg::NumberExpected);
    }
  }

  TTextParser &FParser;
  TBinaryWriter &FWriter;
  int FDepth = 0;
};

std::string ReadRest(rtl::TStream &stream) {
  std::string text;
  char buffer[4096];
  // Starts at the current position, not at the beginning, and stops at the first read that returns
  // nothing.
  for (int32_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;)
    text.append(buffer, size_t(n));
  return text;
}

} // namespace

void ObjectBinaryToTextEx(rtl::TStream &input, rtl::TStream &output) {
  TBinaryReader reader(input);
  reader.ReadSignature();
  TBinaryToText converter(reader);
  converter.ConvertObject(0);
  // The text is built completely before it is written, so a failing conversion leaves the output
  // without a partial text.
  output.WriteBuffer(converter.Text().data(), int32_t(converter.Text().size()));
}

void ObjectTextToBinaryEx(rtl::TStream &input, rtl::TStream &output) {
  // The parser reads the first token while it is being built, so an error there comes before
  // anything is written.
  TTextParser parser(ReadRest(input));
  TBinaryWriter writer(output);
  writer.WriteSignature();
  TTextToBinary(parser, writer).ConvertObject();
  writer.Flush();
}

std::unique_ptr<rtl::TMemoryStream> ToComponentStream(rtl::TStream &stream) {
  const int64_t start = stream.Position();
  char head[9];
  // Nine bytes are just enough for "inherited", the longer of the two words tested below. The
  // position is put back at once, so the chosen converter sees the stream from its start.
  const int32_t got = stream.Read(head, 9);
  stream.SetPosition(start);
  if (got < 9)
    throw rtl::EReadError(rtl::msg::ReadError);
  const std::string lower = rtl::LowerCase(std::string_view(head, 9));
  auto converted = std::make_unique<rtl::TMemoryStream>();
  if (lower.starts_with("object") || lower.starts_with("inherited")) {
    ObjectTextToBinaryEx(stream, *converted);
  } else if (IsXMLStream(stream)) {
    XMLStreamToComponentStream(stream, *converted);
  } else {
    // Null tells the caller that the input is neither text nor XML; DesignToXMLText then reads the
    // source itself as a binary stream.
    return nullptr;
  }
  converted->SetPosition(0);
  return converted;
}

std::string DesignToXMLText(const std::string &design) {
  rtl::TMemoryStream source;
  source.Write(design.data(), int32_t(design.size()));
  source.SetPosition(0);
  std::unique_ptr<rtl::TMemoryStream> converted = ToComponentStream(source);
  rtl::TMemoryStream xml;
  ComponentStreamToXMLStream(converted ? *converted : source, xml, "");
  return std::string(xml.Bytes());
}

void ComponentToXMLStream(component::TComponent &component, rtl::TStream &stream, std::string_view charset) {
  rtl::TMemoryStream binary;
  component::WriteComponent(binary, component);
  binary.SetPosition(0);
  ComponentStreamToXMLStream(binary, stream, charset);
}

void SaveComponentToXMLFile(component::TComponent &component, const std::string &fileName, std::string_view charset) {
  // The XML is completed in memory before the file is written, so a failing conversion does not
  // touch an existing file.
  rtl::TMemoryStream xml;
  ComponentToXMLStream(component, xml, charset);
  rtl::WriteFileBytes(fileName, xml.Bytes());
}

void LoadComponentFromXMLStream(component::TComponent &component, rtl::TStream &stream) {
  rtl::TMemoryStream binary;
  XMLStreamToComponentStream(stream, binary);
  binary.SetPosition(0);
  component::ReadComponent(binary, component);
}

void LoadComponentFromXMLFile(component::TComponent &component, const std::string &fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  LoadComponentFromXMLStream(component, file);
}

void ReadCollectionFromXML(component::TCollection &collection, const TXMLElement &element, std::string_view charset) {
  rtl::TMemoryStream binary;
  // The element needs the "collection" type attribute; without it ConvertObject would write an
  // object with prefix and names, which is not what ReadCollection is given here to read.
  XMLToComponentStream(binary, element, charset);
  binary.SetPosition(0);
  component::ReadCollection(binary, collection);
}

} // namespace bravel::foundation
