// The component stream converters: the designed-form XML form, the text
// form, telling the forms apart, and their errors.
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::foundation {
namespace {

// Drives the converters between the binary, text and XML forms of a component stream, using
// strings for input and output. Small helpers wrap each converter, and most inputs start as text
// that is turned into binary and then sent through XML and back. Comparing binary bytes catches a
// value that changed its kind even where it still looks alike. Further tests cover line breaking,
// several objects in one stream, recognising a form from its first bytes, and the exact message
// for bad input.
std::string TextToBinary(const std::string &text) {
  rtl::TStringStream in(text), out;
  ObjectTextToBinaryEx(in, out);
  return out.DataString();
}

std::string BinaryToText(const std::string &binary) {
  rtl::TStringStream in(binary), out;
  ObjectBinaryToTextEx(in, out);
  return out.DataString();
}

std::string BinaryToXML(const std::string &binary, const std::string &charset = "") {
  rtl::TStringStream in(binary), out;
  ComponentStreamToXMLStream(in, out, charset);
  return out.DataString();
}

// The error table stores plain function pointers taking one string. A default argument is not part
// of a function's type, so BinaryToXML itself would not fit there.
std::string ToXML(const std::string &binary) { return BinaryToXML(binary); }

std::string XMLToBinary(const std::string &xml) {
  rtl::TStringStream in(xml), out;
  XMLStreamToComponentStream(in, out);
  return out.DataString();
}

// The properties must bring their own two-blank indent and a closing line break, since "end"
// follows directly. An empty string gives an object without properties.
std::string Object(const std::string &properties) { return "object Form1: TForm1\r\n" + properties + "end\r\n"; }

// The float test reuses this type with only the bare number in InXML, and builds the attribute
// around it.
struct TFormCase {
  const char *Text;   // one property line of the text form
  const char *InXML;  // what the designed-form XML holds for it
};

// Each value goes text -> binary -> XML -> binary -> text without a change,
// and the XML holds it as the designers expect.
TEST(ComponentStreamToXML, ValuesKeepTheirKindThroughEveryForm) {
  // Simple values become attributes. A string holding a quote or a slash becomes an element, as
  // does one whose property is called item. Double quotes mark a wide string, so 'ab'#20013 is
  // stored as "ab中". XML parsers turn CR LF and a lone CR into LF, so strings with lone breaks are
  // written with #10 and #13 codes and a brn:type, while a plain CR LF stays as it is.
  const TFormCase cases[] = {
      {"Caption = 'Plain'", "Caption=\"'Plain'\""},
      {"Caption = 'It'#39's'", "<Caption>'It's'</Caption>"},
      {"Caption = 'a/b'", "<Caption>'a/b'</Caption>"},
      {"item = 'plain'", "<item>'plain'</item>"},
      {"Empty = ''", "Empty=\"''\""},
      {"Scale = 1.5s", "Scale=\"1.5s\""},
      {"Price = 15000c", "Price=\"15000c\""},
      {"Most = 9223372036854775807c", "Most=\"9223372036854775807c\""},
      {"Stamp = 45000.25d", "Stamp=\"45000.25d\""},
      {"Ratio = 0.1", "Ratio=\"0.1\""},
      {"Tiny = 1.5E-20", "Tiny=\"1.5E-20\""},
      {"Small = -128", "Small=\"-128\""},
      {"Big = 9000000000", "Big=\"9000000000\""},
      {"Low = -2147483649", "Low=\"-2147483649\""},
      {"Visible = True", "Visible=\"True\""},
      {"Ref = nil", "Ref=\"nil\""},
      {"Nothing = Null", "Nothing=\"Null\""},
      {"Align = alClient", "Align=\"alClient\""},
      {"Buddy = Form1.\"My Button\"", "Buddy='Form1.\"My Button\"'"},
      {"Wide = 'ab'#20013", "<Wide>\"ab\xE4\xB8\xAD\"</Wide>"},
      {"Data = {00FF10}", "<Data>{00FF10}</Data>"},
      {"Data = {}", "<Data>{}</Data>"},
      {"Style = [fsBold, fsItalic]", "<Style brn:type=\"set\">\r\n        <fsBold />\r\n        <fsItalic />"},
      {"Numbers = (\r\n    1\r\n    2.5\r\n    clRed\r\n    True\r\n    'x'\r\n    300)",
       "<item>1</item>\r\n        <item>2.5</item>\r\n        <item>clRed</item>\r\n        <item>True</item>"},
      {"LoneLF = 'a'#10'b'", "<LoneLF brn:type=\"String\">'a'#10'b'</LoneLF>"},
      {"LoneCR = #13'b'#13", "<LoneCR brn:type=\"String\">#13'b'#13</LoneCR>"},
      {"LFCR = 'a'#10#13'b'#39#13#10", "<LFCR brn:type=\"String\">'a'#10#13'b'''#13#10</LFCR>"},
      {"CRLF = 'a'#13#10'b'", "<CRLF>'a\r\nb'</CRLF>"},
      {"WideLF = 'a'#10'b'#20013", "<WideLF brn:type=\"WString\">'a'#10'b'#20013</WideLF>"},
      {"Rows = <\r\n    item [3]\r\n      X = 1\r\n    end\r\n    item\r\n    end>", "<item order=\"3\" X=\"1\" />"},
  };
  for (const TFormCase &c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string text = Object("  " + std::string(c.Text) + "\r\n");
    const std::string binary = TextToBinary(text);
    const std::string xml = BinaryToXML(binary);
    // InXML is only searched for, so an entry may hold just the telling part, such as the start of
    // the Style element without its end tag.
    EXPECT_NE(xml.find(c.InXML), std::string::npos) << xml;
    EXPECT_EQ(XMLToBinary(xml), binary);
    // This holds only if each entry is spelled exactly as the writer spells it, including the
    // indentation of lists.
    EXPECT_EQ(BinaryToText(binary), text);
  }
}

// A float comes back as a float of its kind and a finite one stays finite:
// more than 15 digits only where 15 would round out of the kind's range.
TEST(ComponentStreamToXML, FloatsKeepTheirKindAtTheEdgesOfTheirRange) {
  // 1.7976931348623157E308 shortened to 15 digits rounds up to 1.79769313486232E308. That is above
  // the range of a double but within that of an extended float, so Max may be shortened while
  // DateMax keeps 17 digits. SingleMax rounds down and can be shortened. A plain float needs its
  // ".0" so as not to read as an integer; with the s suffix the kind is already clear, hence
  // "-0s".
  const TFormCase cases[] = {
      {"Max = 1.7976931348623157E308", "1.79769313486232E308"},
      {"ExtMax = 1.18973149535723176502E4932", "1.18973149535723E4932"},
      {"Denormal = 3.64519953188247460253E-4951", "3.64519953188247E-4951"},
      {"NegZero = -0.0", "-0.0"},
      {"One = 1.0", "1.0"},
      {"Whole = 100000000000000.0", "100000000000000.0"},
      {"DateMax = 1.7976931348623157E308d", "1.7976931348623157E308d"},
      {"DateTiny = 4.9406564584124654E-324d", "4.94065645841247E-324d"},
      {"SingleMax = 3.4028234663852886E38s", "3.40282346638529E38s"},
      {"NegZeroS = -0.0s", "-0s"},
      {"CurMax = 9223372036854775807c", "9223372036854775807c"},
      {"CurMin = -9223372036854775808c", "-9223372036854775808c"},
  };
  for (const TFormCase &c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string line = c.Text;
    const std::string name = line.substr(0, line.find(' '));
    // The expected line has the same name with the shortened number, so the Max entry gives "Max =
    // 1.79769313486232E308".
    const std::string written = Object("  " + name + " = " + c.InXML + "\r\n");
    const std::string binary = TextToBinary(Object("  " + line + "\r\n"));
    const std::string xml = BinaryToXML(binary);
    EXPECT_NE(xml.find(name + "=\"" + c.InXML + "\""), std::string::npos) << xml;
    EXPECT_EQ(BinaryToText(binary), written);
    // The dropped digits may change the bits, so this result is not compared with the first
    // binary. It must print the same text, and reading that text must give the same bytes as the
    // way through XML.
    const std::string back = XMLToBinary(xml);
    EXPECT_EQ(BinaryToText(back), written);
    EXPECT_EQ(TextToBinary(written), back);
  }
}

TEST(ComponentStreamToXML, ReadsAttributesBeforeElements) {
  // The quote makes Title an element while Left stays an attribute. Attributes are read first, so
  // the two properties come back in the opposite order and the bytes cannot be compared here.
  const std::string binary = TextToBinary(Object("  Title = 'It'#39's'\r\n  Left = 5\r\n"));
  EXPECT_EQ(BinaryToText(XMLToBinary(BinaryToXML(binary))), Object("  Left = 5\r\n  Title = 'It'#39's'\r\n"));
}

TEST(ComponentStreamToXML, ObjectAttributesAndChildren) {
  // Covers an inherited root with a position, an inline child whose name holds a blank, and a
  // child without a name. The blank needs quotes in the text form but none in the XML attribute.
  const std::string text = "inherited Form1: TForm1 [2]\r\n"
                           "  inline \"My Frame\": TFrame1\r\n"
                           "  end\r\n"
                           "  object TNoName\r\n"
                           "  end\r\n"
                           "end\r\n";
  const std::string binary = TextToBinary(text);
  const std::string xml = BinaryToXML(binary);
  EXPECT_NE(xml.find("<brn:object brn:objecttype=\"inherited\" brn:name=\"Form1\" brn:class=\"TForm1\" "
                     "brn:position=\"2\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<brn:object brn:objecttype=\"inline\" brn:name=\"My Frame\" brn:class=\"TFrame1\" />"),
            std::string::npos);
  // A plain object gets no brn:objecttype, and a missing name leaves out brn:name instead of
  // writing it empty.
  EXPECT_NE(xml.find("<brn:object brn:class=\"TNoName\" />"), std::string::npos);
  EXPECT_EQ(XMLToBinary(xml), binary);
  EXPECT_EQ(BinaryToText(binary), text);
}

// Several roots, prefixed attributes, objects between property elements, and
// a reader that hands back what it buffered beyond its own stream.
TEST(XMLToComponentStream, ObjectsElementGivesOneStreamPerChild) {
  // The child TB stands between the property elements S and T, yet a component stream holds all
  // properties before the children, so T must be moved ahead of B1. The xmlns:x declaration must
  // not turn into a property, and INLINE must be recognised in capitals.
  const std::string xml = "<brn:objects>"
                          "<brn:object brn:class=\"TA\" xmlns:x=\"urn:x\" A=\"1\">"
                          "<S>'s'</S>"
                          "<brn:object brn:class=\"TB\" brn:name=\"B1\"/>"
                          "<T brn:type=\"set\"><a/></T>"
                          "</brn:object>"
                          "<brn:object brn:class=\"TC\" brn:objecttype=\"INLINE\" brn:position=\"2\"/>"
                          "</brn:objects>";
  TXMLDocument document("");
  document.LoadFromXML(xml);
  rtl::TMemoryStream streams;
  XMLToComponentStream(streams, document, "");
  streams.SetPosition(0);
  rtl::TStringStream first, second;
  // The two calls share one stream. The second works only if the first leaves the position exactly
  // behind the object it read.
  ObjectBinaryToTextEx(streams, first);
  ObjectBinaryToTextEx(streams, second);
  EXPECT_EQ(first.DataString(), "object TA\r\n  A = 1\r\n  S = 's'\r\n  T = [a]\r\n  object B1: TB\r\n  end\r\nend\r\n");
  EXPECT_EQ(second.DataString(), "inline TC [2]\r\nend\r\n");
  // Shows that the second object ends the stream, with nothing left over.
  EXPECT_EQ(streams.Position(), streams.Size());
}

TEST(ComponentStreamToXML, WideStringsTravelInTheDocumentsCharacterSet) {
  const std::string binary = TextToBinary(Object("  W = 'caf'#233#20013\r\n"));
  EXPECT_EQ(XMLToBinary(BinaryToXML(binary, "utf-8")), binary);
  // This character set has é (#233) but not the character #20013, which therefore comes back as a
  // question mark. The é then shows as its two UTF-8 bytes and no longer as a # code.
  const std::string latin = BinaryToXML(binary, "windows-1252");
  EXPECT_NE(latin.find("encoding=\"windows-1252\""), std::string::npos);
  EXPECT_EQ(BinaryToText(XMLToBinary(latin)), Object("  W = 'caf\xC3\xA9?'\r\n"));
}

TEST(ObjectBinaryToTextEx, BreaksLongStringsAndBinaryData) {
  const std::string a64(64, 'a');
  std::string bytes;
  // Forty bytes make 80 hexadecimal digits, which the writer breaks into a line of 64 and one of
  // 16.
  for (int i = 0; i < 40; ++i)
    bytes += "0A";
  struct TCase {
    std::string Property; // as the parser reads it
    std::string Written;  // as the writer breaks it
  };
  // A string over 64 bytes starts on a line of its own and is joined with +, so T with 70 letters
  // becomes 64 and 6. U breaks after 63 because the two bytes of é must stay together. In Q the
  // quote counts as one character although it is written as #39: 62 letters, the quote and one
  // more letter fill the first line, leaving 63.
  const TCase cases[] = {
      {"T = '" + a64 + "aaaaaa'", "T = \r\n    '" + a64 + "' +\r\n    'aaaaaa'"},
      // The 64th character is the first byte of a two-byte one.
      {"U = '" + a64.substr(1) + "\xC3\xA9" "b'", "U = \r\n    '" + a64.substr(1) + "' +\r\n    '\xC3\xA9" "b'"},
      {"Q = '" + a64.substr(2) + "'#39'" + a64 + "'",
       "Q = \r\n    '" + a64.substr(2) + "'#39'a' +\r\n    '" + a64.substr(1) + "'"},
      {"D = {" + bytes + "}", "D = {\r\n    " + bytes.substr(0, 64) + "\r\n    " + bytes.substr(64) + "}"},
      {"S = ''", "S = ''"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Written);
    const std::string binary = TextToBinary(Object("  " + c.Property + "\r\n"));
    const std::string text = BinaryToText(binary);
    EXPECT_EQ(text, Object("  " + c.Written + "\r\n"));
    // Breaking is layout only, so the broken text must read back as the same bytes.
    EXPECT_EQ(TextToBinary(text), binary);
  }
}

TEST(ToComponentStream, TellsTheThreeFormsApart) {
  const std::string binary = TextToBinary(Object(""));
  const std::string xml = BinaryToXML(binary);
  const std::string inherited = "INHERITED Form1: TForm1\r\nend\r\n";
  struct TCase {
    std::string Input;
    std::string Converted; // empty: the stream is taken as it is
  };
  // The keyword is accepted in any of these spellings, and a byte order mark before the XML is
  // skipped. The last input starts like markup but has no brn:object root, so it is passed through
  // like the binary form.
  const TCase cases[] = {{binary, ""},
                         {"Object Form1: TForm1\r\nend\r\n", binary},
                         {inherited, TextToBinary(inherited)},
                         {xml, binary},
                         {"\xEF\xBB\xBF" + xml, binary},
                         {"<object>Form1</object>", ""}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Input.substr(0, 12));
    // The two leading bytes show that the form is judged from the current position and not from
    // the start of the stream.
    rtl::TStringStream stream("xx" + c.Input);
    stream.SetPosition(2);
    auto converted = ToComponentStream(stream);
    ASSERT_EQ(converted != nullptr, !c.Converted.empty());
    if (!converted) {
      // With no conversion the caller goes on reading this same stream, so the bytes that were
      // looked at must be given back.
      EXPECT_EQ(stream.Position(), 2);
    } else {
      EXPECT_EQ(converted->Position(), 0);
      EXPECT_EQ(std::string(converted->Bytes()), c.Converted);
    }
  }
  rtl::TStringStream shortStream("TPF0");
  // EXPECT_THROW checks only the type, so the inner handler compares the message and throws the
  // error again.
  EXPECT_THROW(
      {
        try {
          ToComponentStream(shortStream);
        } catch (const rtl::EReadError &e) {
          EXPECT_EQ(e.Message(), "Stream read error");
          throw;
        }
      },
      rtl::EReadError);
}

// A design stored in any of the three forms reads as the one XML document
// of its object (a binary design too, which the form check passes through).
TEST(DesignToXMLText, EveryStoredFormGivesTheObjectsDocument) {
  const std::string binary = TextToBinary(Object(""));
  const std::string xml = BinaryToXML(binary);
  for (const std::string &design : {binary, Object(""), xml, "\xEF\xBB\xBF" + xml}) {
    SCOPED_TRACE(design.substr(0, 12));
    EXPECT_EQ(DesignToXMLText(design), xml);
  }
  // Three bytes are too few to tell the form, which raises an error instead of giving an empty
  // document.
  EXPECT_THROW(DesignToXMLText("TPF"), rtl::EReadError);
}

// Input is a std::string because some binary inputs contain zero bytes, which would end a C string
// early.
struct TErrorCase {
  const char *Name;
  std::string (*Run)(const std::string &);
  std::string Input;
  const char *Message;
};

TEST(ComponentStreaming, BadInputGetsTheLibrarysTexts) {
  // The signature takes 4 bytes, then each name follows its length byte: 4 + 1 + 6 + 1 + 5 = 17.
  // The literal is split after \x05 because the F of Form1 would otherwise be read as another
  // hexadecimal digit.
  const std::string header = std::string("TPF0\x06TForm1\x05" "Form1", 17);
  const TErrorCase cases[] = {
      {"no signature", ToXML, "TPF1", "Invalid image"},
      {"cut short", ToXML, header + "\x04Left\x04\x01", "Stream read error"},
      {"kind beyond the table", ToXML, header + std::string("\x04Left\x7F", 6),
       "Error reading Form1.Left: 127"},
      {"class name with a line break", ToXML, std::string("TPF0\x03T\nA\x00\x00\x00", 10), "Invalid image"},
      {"property name with a blank", ToXML, header + std::string("\x02" "A B\x08\x00\x00", 7), "Invalid property value"},
      {"kind beyond the table, text", BinaryToText, header + std::string("\x04Left\x7F", 6),
       "Invalid property value"},
      {"item without a list", ToXML, header + std::string("\x04Rows\x0E\x02\x01\x08", 10),
       "Invalid property value"},
      {"unknown brn:type", XMLToBinary, "<brn:object brn:class=\"T\"><A brn:type=\"Widget\"/></brn:object>",
       "Invalid property value"},
      {"UTF8String kind", XMLToBinary, "<brn:object brn:class=\"T\"><A brn:type=\"UTF8String\"/></brn:object>",
       "Invalid property value"},
      {"binary without a byte", XMLToBinary, "<brn:object brn:class=\"T\"><A>{zz}</A></brn:object>",
       "Invalid binary value"},
      {"float text", XMLToBinary, "<brn:object brn:class=\"T\" A=\"1.2.3\"/>", "'1.2.3' is not a valid floating point value"},
      {"no object", TextToBinary, "thing Form1: TForm1\r\nend\r\n", "OBJECT expected on line 1"},
      {"no class", TextToBinary, "object Form1:\r\n  5\r\nend\r\n", "Identifier expected on line 2"},
      {"no equals", TextToBinary, "object Form1: TForm1\r\n  Left 5\r\nend\r\n", "''='' expected on line 2"},
      {"no value", TextToBinary, "object Form1: TForm1\r\n  Left = )\r\nend\r\n", "Invalid property value on line 2"},
      {"open string", TextToBinary, "object Form1: TForm1\r\n  S = 'abc\r\nend\r\n", "Invalid string constant on line 2"},
      {"string after +", TextToBinary, "object Form1: TForm1\r\n  S = 'a' + 5\r\nend\r\n", "String expected on line 2"},
      {"bad binary", TextToBinary, "object Form1: TForm1\r\n\r\n  D = {0G}\r\nend\r\n", "Invalid binary value on line 3"},
      {"position", TextToBinary, "object Form1: TForm1 [x]\r\nend\r\n", "Number expected on line 1"},
      {"long line", TextToBinary, "object Form1: TForm1\r\n  S = '" + std::string(5000, 'a') + "'\r\nend\r\n",
       "Line too long on line 2"},
      {"no end", TextToBinary, "object Form1: TForm1\r\n  Left = 1\r\n", "Identifier expected on line 3"},
  };
  for (const TErrorCase &c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Run(c.Input);
      // Reached only when nothing was thrown. It records a failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

} // namespace
} // namespace bravel::foundation
