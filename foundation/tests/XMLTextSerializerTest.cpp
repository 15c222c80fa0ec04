// Tests of the XML text writers and readers: values and objects as XML text,
// the reader's tokens, its error reports and the file writer's safe save.
#include "foundation/XMLTextSerializer.h"

#include "foundation/ServiceRegistry.h"
#include "foundation/tests/DebugPieces.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include "foundation/tests/ScratchFolder.h"
#include "foundation/tests/SerializableSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace bravel::foundation;
namespace rtl = bravel::rtl;
namespace fs = std::filesystem;
using samples::TAddress;
using samples::TLine;

namespace {

// Held as a std::string so that it compares by value with the tokens and can be copied into the
// expected token lists below.
const std::string End(XMLEndMarker);

// Every value kind the text form carries, read back in the order written.
class TTextRecord : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TTextRecord, TSerializable)

public:
  std::string Name, Empty, Leading, Note;
  int32_t Count = 0, Missing = 0;
  uint8_t Flag = 0, Colour = 0;
  double Price = 0;
  rtl::TDateTime Stamp = 0;
  TAddress Address;

  // LoadFrom has to name the same values in the same order, because the reader goes forward
  // through the text. A field added to one method needs its counterpart at the same place in the
  // other.
  void SaveTo(TSerializer &s) override {
    s.WriteText("Name", Name);
    s.WriteInteger("Count", Count);
    s.WriteInteger("Missing", Missing);
    s.WriteText("Empty", Empty);
    s.WriteBoolean("Flag", Flag);
    s.WriteDouble("Price", Price);
    s.WriteDateTime("Stamp", Stamp);
    // The value is a zero-based position in the list of names: 2 is written as "blue", and reading
    // "blue" gives 2 again. Both methods must pass the same list.
    s.WriteEnumeration("Colour", Colour, "red|green|blue");
    s.WriteObject("Address", &Address);
    s.WriteText("Leading", Leading);
    s.WriteText("Note", Note);
  }
  void LoadFrom(TSerializer &s) override {
    Name = s.ReadText("Name");
    s.ReadInteger("Count", Count);
    s.ReadInteger("Missing", Missing);
    Empty = s.ReadText("Empty");
    s.ReadBoolean("Flag", Flag);
    s.ReadDouble("Price", Price);
    s.ReadDateTime("Stamp", Stamp);
    s.ReadEnumeration("Colour", Colour, "red|green|blue");
    s.ReadObject("Address", Address);
    Leading = s.ReadText("Leading");
    Note = s.ReadText("Note");
  }
};

void FillTextSample(TTextRecord &r) {
  r.Name = "Widget & <co>";
  r.Count = -3;
  // The lowest int32_t stands for "no value": the text form holds the NIL marker in its place, not
  // the digits.
  r.Missing = std::numeric_limits<int32_t>::min();
  r.Flag = 1;
  r.Price = 2.5;
  r.Stamp = rtl::EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  r.Colour = 2;
  r.Address.City = "Oslo";
  // Leading blanks must come out as &nbsp; entities, while the single blank between the two words
  // stays as it is.
  r.Leading = "  two blanks";
  // The four blanks after the break belong to the value, though they look like the indentation of
  // level one. The writer must not indent the second line, nor the reader strip it.
  r.Note = "first\r\n    second";
}

// Must match FillTextSample value for value, since one test compares the writer's output with it
// and the next reads it back. Each level adds four blanks, and every break is CR LF. The \xFF
// escapes end where they should because neither N nor < is a hexadecimal digit.
const char SampleText[] =
    "<Record>\r\n"
    "    <Name>Widget &amp; &lt;co&gt;</Name>\r\n"
    "    <Count>-3</Count>\r\n"
    "    <Missing>\xFFNIL\xFF</Missing>\r\n"
    "    <Empty />\r\n"
    "    <Flag>true</Flag>\r\n"
    "    <Price>2.5</Price>\r\n"
    "    <Stamp>2024-02-29T13:05:09.007Z</Stamp>\r\n"
    "    <Colour>blue</Colour>\r\n"
    "    <Address>\r\n"
    "        <City>Oslo</City>\r\n"
    "    </Address>\r\n"
    "    <Leading>&nbsp;&nbsp;two blanks</Leading>\r\n"
    "    <Note>first\r\n"
    "    second</Note>\r\n"
    "</Record>\r\n";

TEST(TXMLTextSerializer, WritesAnObjectAsIndentedElements) {
  TTextRecord record;
  FillTextSample(record);
  TXMLStringSerializer writer;
  writer.WriteObject("Record", &record);
  EXPECT_EQ(writer.Text(), SampleText);
  EXPECT_EQ(writer.IndentLevel(), 0);
}

TEST(TXMLTextSerializer, ReadsAnObjectBackInTheOrderWritten) {
  // The declaration and the comment stand before the object so that ReadObject has to pass over
  // both to find its start tag.
  TSerializablePtr<TXMLTextStreamReader> reader = TXMLTextStreamReader::CreateFromText(
      std::string("<?xml version=\"1.0\"?>\r\n<!-- saved -->\r\n") + SampleText);
  TTextRecord back;
  back.Missing = 5;
  reader->ReadObject("Record", back);
  TTextRecord expected;
  FillTextSample(expected);
  EXPECT_EQ(back.Name, expected.Name);
  EXPECT_EQ(back.Count, expected.Count);
  EXPECT_EQ(back.Missing, expected.Missing);
  EXPECT_EQ(back.Empty, "");
  EXPECT_EQ(back.Flag, 1);
  EXPECT_EQ(back.Price, 2.5);
  // The stamp passes through text that keeps milliseconds, so the floating-point value is compared
  // with a tolerance, not for equality.
  EXPECT_NEAR(back.Stamp, expected.Stamp, 1e-9);
  EXPECT_EQ(back.Colour, 2);
  EXPECT_EQ(back.Address.City, "Oslo");
  EXPECT_EQ(back.Leading, expected.Leading);
  EXPECT_EQ(back.Note, expected.Note);
  // ReadObject has already moved on past the end tag, so the end marker is current without another
  // call to NextToken.
  EXPECT_EQ(reader->CurrentToken(), End);
}

TEST(TXMLTextSerializer, WritesListsStringsAndAttributeNames) {
  TLine first, second;
  first.Qty = 1;
  second.Qty = 2;
  TSerializableList lines;
  lines.Add(&first);
  lines.Add(&second);
  rtl::TStringList tags;
  tags.Add("a");
  tags.Add("");

  TXMLStringSerializer writer;
  writer.WriteSerializableList("a", lines);
  // Unlike the object list, strings get no element around them: each gives one Tag element, and
  // the empty string gives the self-closing form.
  writer.WriteStrings("Tag", tags);
  // Only the part before the first blank is the element's name. The start tag carries the whole
  // text, the end tag just "Price".
  writer.WriteText("Price xsi:type=\"xsd:decimal\"", "1.5");
  // Kinds a text writer leaves out.
  writer.WriteList("List", lines);
  writer.WriteTypedList("Typed", lines);
  writer.WriteNestedStrings("Nested", tags);
  writer.WriteTypedObject("Object", &first);
  EXPECT_EQ(writer.Text(), "<a>\r\n"
                           "    <a>\r\n"
                           "        <Qty>1</Qty>\r\n"
                           "    </a>\r\n"
                           "    <a>\r\n"
                           "        <Qty>2</Qty>\r\n"
                           "    </a>\r\n"
                           "</a>\r\n"
                           "<Tag>a</Tag>\r\n"
                           "<Tag />\r\n"
                           "<Price xsi:type=\"xsd:decimal\">1.5</Price>\r\n");
}

TEST(TXMLTextSerializer, ClosesTheElementWhenSavingFails) {
  class TFailing : public TSerializable {
  public:
    void SaveTo(TSerializer &s) override {
      s.WriteText("Before", "1");
      // Thrown after a child was written, so the element is open and the indentation one level
      // deep when the exception passes through WriteObject.
      throw rtl::Exception("save failed");
    }
  } failing;
  TXMLStringSerializer writer;
  // The exception has to reach the caller, yet the end tag must be written and the level restored
  // on the way; otherwise later elements would be nested in a broken one.
  EXPECT_THROW(writer.WriteObject("Item", &failing), rtl::Exception);
  EXPECT_EQ(writer.Text(), "<Item>\r\n    <Before>1</Before>\r\n</Item>\r\n");
  EXPECT_EQ(writer.IndentLevel(), 0);
}

struct TTokenCase {
  const char *Name;
  std::string Source;
  std::vector<std::string> Tokens; // up to and with the end marker
};

class XMLTextTokens : public ::testing::TestWithParam<TTokenCase> {};

TEST_P(XMLTextTokens, JoinsConstructsOverSeveralLines) {
  const TTokenCase &c = GetParam();
  TSerializablePtr<TXMLTextStreamReader> reader = TXMLTextStreamReader::CreateFromText(c.Source);
  // Creating the reader reads no token; the first one comes with the first call to NextToken.
  EXPECT_EQ(reader->CurrentToken(), "");
  // The end marker is collected too, so the comparison also proves where the reader stopped. The
  // limit of 100 keeps a reader that never gives the marker from looping forever.
  std::vector<std::string> tokens;
  do
    tokens.push_back(reader->NextToken());
  while (tokens.back() != End && tokens.size() < 100);
  EXPECT_EQ(tokens, c.Tokens);
}

// In the CDATA case the opening stands after eight blanks, and inner lines lose up to that many:
// the line with ten blanks before "two" keeps two. A construct still open at the end gives no
// token, so the end marker follows directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLTextTokens,
    ::testing::Values(
        TTokenCase{"EmptySource", "", {End}},
        TTokenCase{"CommentOverThreeLines", "<!-- one\r\ntwo\r\nthree -->\r\n<a />",
                   {"<!-- one\r\ntwo\r\nthree -->", "<", "a", "/>", End}},
        TTokenCase{"CDataWrittenAtLevelTwo",
                   "        <![CDATA[\r\n        one\r\n\r\n          two\r\n        ]]>",
                   {"<![CDATA[\r\none\r\n\r\n  two\r\n]]>", End}},
        TTokenCase{"TextTakesInTheNextLineUpToItsTag", "<a>x\r\n    <b />\r\n</a>",
                   {"<", "a", ">", "x\r\n    ", "<", "b", "/>", "</", "a", ">", End}},
        TTokenCase{"QuotedValueOverTwoLines", "<a b=\"one\r\ntwo\" />",
                   {"<", "a", "b", "=", "\"one\r\ntwo\"", "/>", End}},
        TTokenCase{"ConstructLeftOpenAtTheEndIsLost", "<a>\r\n<!-- open\r\nstill open", {"<", "a", ">", End}}),
    [](const ::testing::TestParamInfo<TTokenCase> &info) { return std::string(info.param.Name); });

struct TTextReadCase {
  const char *Name;
  std::string Source;
  const char *ValueName;
  std::string Expected; // the value, or the error report
  bool Fails = false;
};

// At the end of the source the parser's line index has passed the last
// line, while the report still shows that line.
class XMLTextReadText : public ::testing::TestWithParam<TTextReadCase> {};

TEST_P(XMLTextReadText, ReadsTheNamedValueOrReportsWhereItStopped) {
  const TTextReadCase &c = GetParam();
  TSerializablePtr<TXMLTextStreamReader> reader = TXMLTextStreamReader::CreateFromText(c.Source);
  if (!c.Fails) {
    EXPECT_EQ(reader->ReadText(c.ValueName), c.Expected);
    return;
  }
  try {
    reader->ReadText(c.ValueName);
    // ADD_FAILURE only records the failure and goes on. Without it, a read that wrongly succeeds
    // would let the case pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const EXMLParseError &error) {
    EXPECT_EQ(error.Message(), c.Expected);
  }
}

// Unescaping is a single pass: &amp;lt; becomes &lt; and is not decoded again, and the numeric
// entity &#65; stays as written. An empty value reads from the self-closing form, whereas a start
// and end tag with nothing between is an error. Reports put the source line between << and >>, so
// a line that is itself a tag shows three brackets on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLTextReadText,
    ::testing::Values(
        TTextReadCase{"PassesInstructionsAndComments", "<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<a>1</a>", "a", "1"},
        TTextReadCase{"PassesTextOnlyElementsBeforeIt", "<x>skip</x>\r\n<y />\r\n<a>2</a>", "a", "2"},
        TTextReadCase{"SelfClosingIsEmpty", "<a />", "a", ""},
        TTextReadCase{"Unescapes", "<a>&lt;&amp;lt;&nbsp;x&#65;</a>", "a", "<&lt; x&#65;"},
        TTextReadCase{"LastValueWithNothingAfter", "<b>0</b><a>last</a>", "a", "last"},
        TTextReadCase{"StartAndEndTagWithNothingBetween", "<a></a>", "a",
                  "XML Parse error ( Expected : </ ) in line : 1:\r\n<<<a></a>>>", true},
        TTextReadCase{"NameNotInTheSource", "<a>1</a>", "b",
                  "XML Parse error ( Reached EOF - Unable to find string tag name \"b\" ) in line : 1:\r\n<<<a>1</a>>>",
                  true},
        TTextReadCase{"LineIndexCountsFromZero", "<a>1</a>\r\n<b>2</b>\r\n</c>", "z",
                  "XML Parse error ( Expected : < ) in line : 2:\r\n<<</c>>>", true}),
    [](const ::testing::TestParamInfo<TTextReadCase> &info) { return std::string(info.param.Name); });

std::vector<std::string> SerializerDebugPieces;

TEST(TXMLTextSerializer, ObjectErrorsGoToTheDebugOutputToo) {
  // The list outlives the test, so pieces from an earlier run in the same process would shift the
  // positions checked below.
  SerializerDebugPieces.clear();
  bravel::foundation::TDebugPieces pieces(SerializerDebugPieces);
  TServiceRegistry caught;
  caught.Register<TDebugOutputHandler>(pieces);
  struct TCase {
    const char *Source;
    const char *Message;
  } cases[] = {
      {"<a>\r\n<b>", "Reached EOF - Unable to find object tag name \"o\""},
      {"<a>text</a>\r\n<o>\r\n</o>", "Expected : <"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Source);
    TSerializablePtr<TXMLTextStreamReader> reader = TXMLTextStreamReader::CreateFromText(c.Source);
    TAddress address;
    try {
      reader->ReadObject("o", address);
      ADD_FAILURE() << "no error";
    } catch (const EXMLParseError &error) {
      // Only the reason between the brackets is compared; the line number and the quoted line are
      // left open here.
      EXPECT_NE(error.Message().find(std::string("( ") + c.Message + " )"), std::string::npos) << error.Message();
    }
  }
  // The handler is taken out before the checks, so nothing they do can add pieces to the list.
  caught.Clear();
  // An assertion that ends the test, because the next two lines index the list and would read past
  // its end if it were shorter.
  ASSERT_GE(SerializerDebugPieces.size(), 2u);
  // rfind with position 0 can match only at the start, so 0 means "begins with". The report holds
  // a line break and arrives as two pieces: the reason first, then the quoted source line, which
  // opens with <<.
  EXPECT_EQ(SerializerDebugPieces[0].rfind("XML Parse error ( Reached EOF", 0), 0u) << SerializerDebugPieces[0];
  EXPECT_EQ(SerializerDebugPieces[1].rfind("<<", 0), 0u) << SerializerDebugPieces[1];
}

// Writers -----------------------------------------------------------------

TEST(TXMLStreamWriter, WritesLinesWithCRLFAndFlushesTheRestWhenFreed) {
  rtl::TStringStream stream("kept:");
  // Writing begins at the stream's current position, so it is moved behind the text already there,
  // which must survive.
  stream.Seek(0, rtl::TSeekOrigin::soEnd);
  {
    // The inner block ends the writer's life before the stream is looked at; "tail" has no line
    // end and is due in the stream by then.
    TXMLStreamWriter writer(stream);
    writer.Write("a");
    writer.WriteLine("b");
    writer.WriteLine("c");
    writer.Write("tail");
  }
  EXPECT_EQ(stream.DataString(), "kept:ab\r\nc\r\ntail");
}

// A scratch folder that also lists the names it holds.
class TTempFolder : public bravel::foundation::testing::TScratchFolder {
public:
  std::string File(const char *name) const { return *this / name; }
  // The order in which a directory is listed is unspecified, so the names are sorted to compare
  // with a fixed list. The tests use this to show that a save leaves no extra file behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The stream is a temporary, closed at the end of the statement, so the file is complete on
// return. Binary mode keeps the bytes as given. A failure to open is not reported.
void WriteAll(const std::string &fileName, const std::string &text) {
  std::ofstream(fileName, std::ios::binary) << text;
}

TEST(TXMLFileWriter, ReplacesTheFileKeepingItsPermissions) {
  TTempFolder folder;
  const std::string file = folder.File("settings.xml");
  WriteAll(file, "old");
  ::chmod(file.c_str(), 0600);
  {
    TXMLFileWriter writer(file);
    writer.WriteLine("<a>");
    writer.Write("</a>");
    EXPECT_EQ(bravel::foundation::testing::ReadTextFile(file), "old"); // nothing replaced before the end
  }
  EXPECT_EQ(bravel::foundation::testing::ReadTextFile(file), "<a>\r\n</a>");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.xml"});
}

TEST(TXMLFileWriter, ASaveThatFailsLeavesTheOldFile) {
  TTempFolder folder;
  const std::string file = folder.File("settings.xml");
  WriteAll(file, "old");
  try {
    TXMLFileWriter writer(file);
    // Each line is 32 characters plus CR LF, so the loop writes 20000 * 34 = 680000 bytes.
    for (int i = 0; i < 20000; ++i) // more than the writer holds back
      writer.WriteLine("<line>some text of a line</line>");
    // Thrown while the writer is alive: its destructor runs during unwinding and has to discard
    // the new text, where after a normal end of scope it would replace the file.
    throw rtl::Exception("save failed");
  } catch (const rtl::Exception &) {
  }
  EXPECT_EQ(bravel::foundation::testing::ReadTextFile(file), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.xml"});
}

TEST(TXMLFileWriter, WritesThroughALinkAndKeepsIt) {
  TTempFolder folder;
  const std::string target = folder.File("real.xml");
  const std::string link = folder.File("link.xml");
  WriteAll(target, "old");
  fs::create_symlink(target, link);
  {
    TXMLFileWriter writer(link);
    writer.WriteLine("<new />");
    // Closed by hand and then destroyed at the end of the block; the second step must leave the
    // saved file as it is.
    writer.Close();
  }
  // is_symlink looks at the link itself. Had the save put a new file in place of the given name,
  // the link would be gone and the target would still hold "old".
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(bravel::foundation::testing::ReadTextFile(target), "<new />\r\n");
}

TEST(TXMLFileWriter, AFileThatCannotBeCreatedIsNamedInTheError) {
  TTempFolder folder;
  // The folder "missing" is never made, so no file can be created in it.
  const std::string file = folder.File("missing/settings.xml");
  try {
    TXMLFileWriter writer(file);
    ADD_FAILURE() << "no error";
  } catch (const rtl::EFCreateError &error) {
    EXPECT_EQ(error.Message().rfind("Cannot create file \"" + file + "\".", 0), 0u) << error.Message();
  }
}

TEST(TXMLFileReader, PassesOverAByteOrderMark) {
  TTempFolder folder;
  const std::string file = folder.File("bom.xml");
  WriteAll(file, "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a>1</a>");
  TXMLFileReader reader(file);
  // Were the mark taken for content, the first token would be text. The next read then starts
  // inside the declaration, with its opening already consumed, and must still find the element.
  EXPECT_EQ(reader.NextToken(), "<?");
  EXPECT_EQ(reader.ReadText("a"), "1");
  EXPECT_THROW(TXMLFileReader(folder.File("none.xml")), rtl::EFOpenError);
}

TEST(TXMLStringSerializer, ANewTextStartsTheReadingOver) {
  TXMLStringSerializer serializer;
  serializer.SetText("<a>1</a>\r\n<b>2</b>");
  // Reading "b" passes over "a" and leaves the reader at the end of the first text, so the next
  // read succeeds only if SetText starts afresh.
  EXPECT_EQ(serializer.ReadText("b"), "2");
  serializer.SetText("<a>3</a>");
  EXPECT_EQ(serializer.ReadText("a"), "3");
  serializer.WriteText("c", "4"); // writing ends the reading
  // The new element follows directly after the old text, since that text had no line end of its
  // own; the writer adds one only after what it writes.
  EXPECT_EQ(serializer.Text(), "<a>3</a><c>4</c>\r\n");
  EXPECT_EQ(serializer.NextToken(), End);
}

} // namespace
