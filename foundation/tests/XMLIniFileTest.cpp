// Tests of the XML settings file, the in-memory ini file and the pairs list.
#include "foundation/XMLIniFile.h"

#include "foundation/Hooks.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::ReadTextFile;
using testing::TScratchFolder;
using testing::WriteTextFile;

// Ends each line with CR LF, the last one included, so an expected text built here matches a whole
// file and not just its lines joined.
std::string IniLines(std::initializer_list<const char *> lines) {
  std::string text;
  for (const char *line : lines)
    text += std::string(line) + "\r\n";
  return text;
}

// Returns the keys in the order the file lists them, which the tests rely on to see how values are
// arranged. Taking the base class lets the same helper serve both the XML settings and the plain
// ini file.
std::vector<std::string> Keys(TBRMemIniStream &file, const std::string &section) {
  rtl::TStringList keys;
  file.ReadSection(section, keys);
  std::vector<std::string> result;
  for (int i = 0; i < keys.Count(); ++i)
    result.push_back(keys[i]);
  return result;
}

// Collects what would be shown to the user while it lives.
class TReportedErrors {
public:
  // Empties the shared message list, keeps the present hook and puts a collecting one in its
  // place. An object of this class has to be created before the settings file under test and
  // outlive it, since errors on close are reported from the file's destructor.
  TReportedErrors() {
    Messages().clear();
    FSaved = hooks::ReportError;
    // The lambda captures nothing, so it reaches the messages through the static function.
    hooks::ReportError = [](const std::string &message) { Messages().push_back(message); };
  }
  // Puts the earlier hook back, so collectors must end in the reverse order of their creation.
  ~TReportedErrors() { hooks::ReportError = FSaved; }
  // One list shared by all collectors. Messages can still be read after a collector ends, until
  // the next one clears them.
  static std::vector<std::string> &Messages() {
    static std::vector<std::string> messages;
    return messages;
  }

private:
  hooks::TReportError FSaved;
};

// The values of the golden settings file; written in this order.
struct TValue {
  const char *Section;
  const char *Key;
  const char *Value;
};

// Mixes values that fit an attribute with ones that need an element of their own. The order here
// is the order of writing; the file lists the attribute values of a section first, so the expected
// keys in the test below are arranged differently.
const TValue GoldenValues[] = {
    {"General", "Theme", "Dark"},
    {"General", "Quoted", "say \"hi\""},
    {"General", "Apostrophe", "it's"},
    {"General", "Ampersand", "a & b < c"},
    {"General", "Path", "  two leading blanks & <tag>"},
    {"General", "Multi", "first\r\nsecond"},
    {"General", "Both", "\"first\"\r\nsecond & <third>"},
    {"General", "0", "digit key"},
    {"General", "12", "another"},
    {"General", "Empty", ""},
    {"General", "Key With Blank", "x"},
    {"General", "dotted.key", "y"},
    {"General", "Indented", "  it's indented &nbsp; trailing  "},
    {"Window Layout", "Left", "100"},
    {"Window Layout", "Top", "200"},
    {"Window Layout", "Width", "1024"},
    {"Window Layout", "Height", "768"},
    {"Window Layout", "Maximized", "0"},
    {"Window Layout", "Monitor", "1"},
    {"Short", "A", "1"},
};

fs::path IniGoldenFile() { return fs::path(BRAVEL_TEST_DATA) / "settings" / "golden.cfg"; }

// The fallback "default" equals none of the stored values. A lost key therefore shows up even for
// "Empty", whose stored value is an empty string.
void CheckGoldenValues(TXMLIniFile &file) {
  for (const TValue &v : GoldenValues) {
    SCOPED_TRACE(std::string(v.Section) + "/" + v.Key);
    EXPECT_EQ(file.ReadString(v.Section, v.Key, "default"), v.Value);
  }
}

// Quotes, "&", "<", line breaks, digit-initial keys, keys that are no plain
// word and a long attribute list give the committed bytes, read back to the
// same values, and write the same bytes again. BRAVEL_UPDATE_GOLDEN=1
// rewrites the file; read the diff before committing.
TEST(TXMLIniFile, WritesTheGoldenFileAndReadsItBack) {
  TScratchFolder folder;
  const std::string name = folder / "settings.cfg";
  {
    // The file is saved when this object is destroyed, so the inner block has to end before the
    // bytes are read.
    TXMLIniFile file(name, "Configuration");
    for (const TValue &v : GoldenValues)
      file.WriteString(v.Section, v.Key, v.Value);
  }
  const std::string written = ReadTextFile(name);
  // Rewrites the golden file before the comparison, so an update run passes and the difference is
  // left for the reader of the diff.
  if (std::getenv("BRAVEL_UPDATE_GOLDEN"))
    WriteTextFile(IniGoldenFile().string(), written);
  EXPECT_EQ(written, ReadTextFile(IniGoldenFile().string()));

  {
    TXMLIniFile file(name, "Configuration");
    EXPECT_EQ(file.LoadError(), "");
    CheckGoldenValues(file);
    // Attribute values come first, then element values, each group in writing order. Quoted,
    // Apostrophe, Both and Indented are elements because of a quote or apostrophe, the others
    // because of their keys. The digit keys 0 and 12 are listed under their stored names _0 and
    // _12.
    EXPECT_EQ(Keys(file, "General"),
              (std::vector<std::string>{"Theme", "Ampersand", "Path", "Multi", "Empty", "Quoted", "Apostrophe",
                                        "Both", "_0", "_12", "Key With Blank", "dotted.key",
                                        "Indented"}));
  }
  // Opening, reading and closing must leave the bytes as they were.
  EXPECT_EQ(ReadTextFile(name), written);
}

// A line break of any kind reads back from the text as CR LF, in either
// form.
TEST(TXMLIniFile, LineBreaksReadBackAsCRLF) {
  TXMLIniFile file("", "Configuration");
  // The first value holds a lone LF and a lone CR and fits an attribute. The second has an
  // apostrophe, which forces the element form, so both paths through the text are covered.
  file.WriteString("S", "Attribute", "a\nb\rc");
  file.WriteString("S", "Element", "it's\nz");
  TXMLIniFile back("", "Configuration");
  back.SetText(file.GetText());
  EXPECT_EQ(back.ReadString("S", "Attribute", ""), "a\r\nb\r\nc");
  EXPECT_EQ(back.ReadString("S", "Element", ""), "it's\r\nz");
}

// Which form a value takes, and where it goes when it changes form.
TEST(TXMLIniFile, PicksTheFormOfEachValue) {
  struct TCase {
    const char *Key;
    const char *Value;
    bool AttributeForm;
  };
  // An attribute needs a key of plain letters, digits and underscores that does not begin with a
  // digit, and a value with no quote of either kind. "&", "<" and line breaks are no obstacle. So
  // "_0" is an attribute while "0" is not.
  const TCase cases[] = {
      {"Plain_1", "x", true},        {"Amp", "a&b<c>", true},    {"Break", "a\r\nb", true},
      {"Quote", "a\"b", false},      {"Apos", "it's", false},    {"With Blank", "x", false},
      {"With-Dash", "x", false},     {"With.Dot", "x", false},   {"0", "x", false},
      {"_0", "x", true},             {"Ünicode", "x", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    TXMLIniFile file("", "Configuration");
    file.WriteString("S", c.Key, c.Value);
    TXMLElement *section = file.Document().GetChild(0);
    // The section has its brn:name attribute in any case, so a value in attribute form makes the
    // count 2. In element form the count stays at 1 and the section gets one child instead.
    EXPECT_EQ(section->AttributeCount() == 2, c.AttributeForm);
    EXPECT_EQ(section->ChildCount() == 1, !c.AttributeForm);
    EXPECT_EQ(file.ReadString("S", c.Key, "default"), c.Value);
  }

  // A value that changes form is appended to the other group. After the first three writes A and C
  // are attributes and B is an element. A then moves behind B, B moves behind C, and C is changed
  // in place, which leaves C and B as attributes and A as the element.
  TXMLIniFile file("", "Configuration");
  file.WriteString("S", "A", "1");
  file.WriteString("S", "B", "it's");
  file.WriteString("S", "C", "3");
  file.WriteString("S", "A", "it's"); // to element form, after B
  file.WriteString("S", "B", "2");    // back to attribute form, after C
  file.WriteString("S", "C", "33");   // keeps its place
  EXPECT_EQ(Keys(file, "S"), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(file.ReadString("S", "A", ""), "it's");
  // From here on a new value takes the element form even if it would fit an attribute. D joins A,
  // which makes two children; C and B are not converted.
  file.SetAttributeValues(false);
  file.WriteString("S", "D", "4");
  EXPECT_EQ(file.Document().GetChild(0)->ChildCount(), 2);
}

// Names are stored unescaped in quotes of either kind; a name that holds
// both is refused rather than written into a file that cannot be read.
TEST(TXMLIniFile, StoresNamesWithOneKindOfQuote) {
  TXMLIniFile file("", "Configuration");
  // One name holds double quotes and the other an apostrophe, so each can be enclosed in the kind
  // it lacks. Both also hold markup characters, which have to come back unchanged.
  const std::string names[] = {"say \"x\" & <y>", "it's <z> & w"};
  for (const std::string &name : names)
    file.WriteString(name, name, "v");
  TXMLIniFile back("", "Configuration");
  back.SetText(file.GetText());
  for (const std::string &name : names)
    EXPECT_EQ(back.ReadString(name, name, ""), "v");
  const std::string both = "it's \"x\"";
  // Tries the bad name once as the section and once as the key, the other part being valid each
  // time.
  for (const auto &[section, key] : {std::pair{both, std::string("k")}, std::pair{std::string("S"), both}}) {
    try {
      file.WriteString(section, key, "v");
      ADD_FAILURE() << "no error";
    } catch (const ESettingsFileError &e) {
      EXPECT_EQ(e.Message(), "A settings name cannot hold both a double quote and an apostrophe: " + both);
    }
  }
  // The refused writes must leave no trace. In the second case the section S is valid and did not
  // exist, so equal texts also show that no empty section was left behind.
  EXPECT_EQ(back.GetText(), file.GetText());
}

TEST(TXMLIniFile, FindsSectionsAndKeysByTheCaseRule) {
  for (bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive);
    TXMLIniFile file("", "Configuration", false, caseSensitive);
    file.WriteString("General", "Theme", "Dark");
    file.WriteString("General", "Path", "it's");
    // Ignoring case, this replaces Dark in the section General. With case respected it opens a
    // second section, so the counts below are 1 and 2.
    file.WriteString("general", "theme", "Light");
    file.WriteString("General", "path", "other's");
    EXPECT_EQ(file.ReadString("GENERAL", "THEME", "none"), caseSensitive ? "none" : "Light");
    EXPECT_EQ(file.ReadString("General", "Theme", "none"), caseSensitive ? "Dark" : "Light");
    EXPECT_EQ(file.ReadString("General", "Path", "none"), caseSensitive ? "it's" : "other's");
    rtl::TStringList sections;
    file.ReadSections(sections);
    EXPECT_EQ(sections.Count(), caseSensitive ? 2 : 1);
  }
}

// Digit-initial keys, empty element text, deleting, erasing and listing.
TEST(TXMLIniFile, EditsSectionsAndKeys) {
  TXMLIniFile file("", "Configuration");
  file.WriteString("S", "0", "zero");
  file.WriteString("S", "Empty", "");
  file.WriteString("S", "Quote", "it's");
  // Child 1 is Quote: the elements of S are "_0" and Quote, while Empty is an attribute. An
  // element without text must read as an empty string and not as the default.
  file.Document().GetChild(0)->GetChild(1)->SetText(""); // an empty element text
  file.WriteString("S", "Attr", "1");
  // A write with an empty section or key name is ignored. The key lists below do not show it, and
  // the document has no children left once S is erased.
  file.WriteString("", "Key", "x");
  file.WriteString("S", "", "x");

  EXPECT_EQ(file.ReadString("S", "0", "default"), "zero");
  EXPECT_EQ(file.ReadString("S", "Quote", "default"), "");
  // The attribute that holds the section's name is no settings value, so asking for it gives the
  // default.
  EXPECT_EQ(file.ReadString("S", "brn:name", "default"), "default");
  EXPECT_TRUE(file.ValueExists("S", "attr"));
  EXPECT_FALSE(file.ValueExists("S", "0"));
  EXPECT_EQ(Keys(file, "S"), (std::vector<std::string>{"Empty", "Attr", "_0", "Quote"}));
  rtl::TStringList values;
  file.ReadSectionValues("S", values);
  EXPECT_EQ(values.Text(), IniLines({"Empty=", "Attr=1", "_0=zero", "Quote="}));
  // An empty string is a valid string value but no integer, so the typed read returns its default
  // where ReadString returns "".
  EXPECT_EQ(file.ReadInteger("S", "Empty", 7), 7);

  // The caller's key "0" removes the entry stored and listed as "_0", the same mapping as in
  // writing and reading.
  file.DeleteKey("S", "0");
  file.DeleteKey("S", "Attr");
  EXPECT_EQ(Keys(file, "S"), (std::vector<std::string>{"Empty", "Quote"}));
  EXPECT_TRUE(file.SectionExists("s"));
  file.EraseSection("s");
  EXPECT_FALSE(file.SectionExists("S"));
  EXPECT_EQ(file.Document().ChildCount(), 0);
}

// Typed values keep "." and the fixed date and time forms whatever the
// process locale.
TEST(TXMLIniFile, StoresTypedValuesInFixedForms) {
  rtl::test::TCommaLocale locale;
  // Without such a locale the test would pass without proving anything, so it is skipped instead.
  if (!locale.Active())
    GTEST_SKIP() << "no locale with a decimal comma";
  TXMLIniFile file("", "Configuration");
  const rtl::TDateTime date = rtl::EncodeDate(2024, 3, 7);
  const rtl::TDateTime time = rtl::EncodeTime(13, 5, 9, 0);
  file.WriteFloat("T", "Float", 1234.5);
  file.WriteFloat("T", "Small", -0.25);
  file.WriteDate("T", "Date", date);
  file.WriteTime("T", "Time", time);
  file.WriteDateTime("T", "DateTime", date + time);
  // A date without a time part is stored as the date alone, so "Midnight" has no 00:00:00 behind
  // it.
  file.WriteDateTime("T", "Midnight", date);
  file.WriteInteger("T", "Int", -42);
  file.WriteBool("T", "Bool", true);
  // The length is given because the data begins with a zero byte; a plain C string would end
  // there. The three bytes are stored as the hex text 007FFF.
  rtl::TStringStream bytes(std::string("\x00\x7f\xff", 3));
  file.WriteBinaryStream("T", "Bytes", bytes);

  rtl::TStringList values;
  file.ReadSectionValues("T", values);
  EXPECT_EQ(values.Text(), IniLines({"Float=1234.5", "Small=-0.25", "Date=07/03/2024", "Time=13:05:09",
                                  "DateTime=07/03/2024 13:05:09", "Midnight=07/03/2024", "Int=-42", "Bool=1",
                                  "Bytes=007FFF"}));
  EXPECT_EQ(file.ReadFloat("T", "Float", 0), 1234.5);
  EXPECT_EQ(file.ReadDate("T", "Date", 0), date);
  // Times are fractions of a day and may differ in the last bits after passing through text. The
  // tolerance of 1e-9 days is far below the one second that the stored form resolves.
  EXPECT_NEAR(file.ReadTime("T", "Time", 0), time, 1e-9);
  EXPECT_NEAR(file.ReadDateTime("T", "DateTime", 0), date + time, 1e-9);
  EXPECT_EQ(file.ReadInteger("T", "Int", 0), -42);
  EXPECT_TRUE(file.ReadBool("T", "Bool", false));
  rtl::TStringStream back;
  EXPECT_EQ(file.ReadBinaryStream("T", "Bytes", back), 3);
  EXPECT_EQ(back.DataString(), std::string("\x00\x7f\xff", 3));
}

TEST(TXMLIniFile, TypedReadsFallBackToTheDefault) {
  TXMLIniFile file("", "Configuration");
  // Each value fails one typed read, except Hex, which is accepted: 0x1F is 1 * 16 + 15 = 31. The
  // defaults below are chosen so that a partly parsed value could not be mistaken for them.
  const TValue stored[] = {{"T", "Hex", "0x1F"},      {"T", "Word", "abc"},  {"T", "Comma", "1,5"},
                           {"T", "BadDate", "31/02/2024"}, {"T", "Empty", ""}};
  for (const TValue &v : stored)
    file.WriteString(v.Section, v.Key, v.Value);
  EXPECT_EQ(file.ReadInteger("T", "Hex", 0), 31);
  EXPECT_EQ(file.ReadInteger("T", "Word", 5), 5);
  // The comma is not taken as a decimal sign. A reader that stopped at it would give 1 rather than
  // the default 2.5.
  EXPECT_EQ(file.ReadFloat("T", "Comma", 2.5), 2.5);
  // The text has the right form, but February has no day 31, so the whole date is refused rather
  // than moved into March.
  EXPECT_EQ(file.ReadDate("T", "BadDate", 3.0), 3.0);
  EXPECT_EQ(file.ReadTime("T", "Empty", 0.5), 0.5);
  EXPECT_TRUE(file.ReadBool("T", "Missing", true));
  EXPECT_EQ(file.ReadString("Missing", "Key", "d"), "d");
}

// Older settings files in plain ini form are taken over value by value.
TEST(TXMLIniFile, TakesOverPlainIniText) {
  TScratchFolder folder;
  const std::string name = folder / "old.ini";
  // Covers the special cases of the plain form: a comment line, the stored name of a digit key, a
  // line without "=", and a value that itself contains "=". The last one splits at the first "=",
  // so Root is "/home/u = x".
  WriteTextFile(name, "; comment\r\n[General]\r\n_5=x\r\nTheme=Dark\r\nQuoted=it's\r\nNoEquals\r\n\r\n"
                      "[Paths]\r\nRoot=/home/u = x\r\n");
  {
    TXMLIniFile file(name, "Configuration");
    EXPECT_EQ(file.ReadString("General", "5", ""), "x");
    EXPECT_EQ(file.ReadString("General", "Theme", ""), "Dark");
    EXPECT_EQ(file.ReadString("General", "Quoted", ""), "it's");
    EXPECT_EQ(file.ReadString("Paths", "Root", ""), "/home/u = x");
    // NoEquals becomes a key with an empty value. "_5" is taken as the digit key 5 and so gets the
    // element form, which places it after the attributes together with Quoted.
    EXPECT_EQ(Keys(file, "General"), (std::vector<std::string>{"Theme", "NoEquals", "_5", "Quoted"}));
  }
  // The block above only read values, yet closing it replaced the ini text with XML. The
  // conversion alone is enough to make the file be saved.
  EXPECT_EQ(ReadTextFile(name), IniLines({"<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                       "<Configuration xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                                       "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                                       "    xmlns:brn=\"http://www.bravel.dev/palvo\">",
                                       "    <brn:section brn:name=\"General\" Theme=\"Dark\" NoEquals=\"\">",
                                       "        <brn:section brn:name=\"_5\">x</brn:section>",
                                       "        <brn:section brn:name=\"Quoted\">it's</brn:section>",
                                       "    </brn:section>",
                                       "    <brn:section brn:name=\"Paths\" Root=\"/home/u = x\" />",
                                       "</Configuration>"}));

  // The same through the text of a settings document without a file.
  TXMLIniFile memory("", "brn:config");
  // Line ends of LF alone are accepted here, while the file above used CR LF.
  memory.SetText("[A]\nb=c\n");
  EXPECT_EQ(memory.ReadString("A", "b", ""), "c");
  TXMLIniFile copy("", "brn:config");
  copy.SetText(memory.GetText());
  EXPECT_EQ(copy.GetText(), memory.GetText());
  EXPECT_EQ(copy.ReadString("A", "B", ""), "c");
}

// A settings file that cannot be parsed opens empty; closing it keeps the
// user's file and says why, unless the file is quiet.
TEST(TXMLIniFile, KeepsAFileThatCouldNotBeRead) {
  TScratchFolder folder;
  const std::string name = folder / "broken.cfg";
  // The root and its section are left open, and both the root name and the encoding differ from
  // what the file is opened with. That lets the checks below tell a fresh document from the
  // remains of the failed parse.
  const std::string broken =
      "<?xml version=\"1.0\" encoding=\"x\"?>\r\n<Settings>\r\n<brn:section brn:name=\"A\" x=\"1\">\r\n";
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    WriteTextFile(name, broken);
    // Declared ahead of the inner block, so the collector is still in place when the file closes
    // and reports.
    TReportedErrors reported;
    {
      std::unique_ptr<TXMLIniFile> file = OpenXMLIniFile(name, "Configuration", false, false, quiet);
      // The section was begun before the text broke off, but no part of it is kept.
      EXPECT_FALSE(file->SectionExists("A"));
      EXPECT_NE(file->LoadError().find("XML Parse error"), std::string::npos);
      file->WriteString("A", "y", "2");
      // An explicit save reports by exception to its caller, in the quiet case too. The quiet
      // setting affects only what closing shows to the user.
      EXPECT_THROW(file->UpdateFile(), ESettingsFileError);
      // What is left is a sound document under the root it was opened with.
      EXPECT_EQ(file->Document().Name(), "Configuration");
      EXPECT_EQ(file->Document().Encoding(), "windows-1252");
      TXMLIniFile copy("", "x");
      copy.SetText(file->GetText());
      EXPECT_EQ(copy.LoadError(), "");
      EXPECT_EQ(copy.ReadString("A", "y", ""), "2");
    }
    EXPECT_EQ(ReadTextFile(name), broken);
    if (quiet) {
      EXPECT_TRUE(TReportedErrors::Messages().empty());
    } else {
      ASSERT_EQ(TReportedErrors::Messages().size(), 1u);
      // rfind with start position 0 finds the text only at the very beginning, so this is a test
      // for a prefix. The parser's details after the opening bracket are left open.
      EXPECT_EQ(TReportedErrors::Messages()[0].rfind("The settings file \"" + name +
                                                         "\" could not be read, so it was left as it was and "
                                                         "the changes were not saved. XML Parse error ( ",
                                                     0),
                0u);
    }
  }
}

// A missing file is no error and is made on close; a read-only file is
// never written.
TEST(TXMLIniFile, MakesAMissingFileAndLeavesReadOnlyOnes) {
  TScratchFolder folder;
  const std::string name = folder / "new.cfg";
  {
    // The third argument opens the file read-only. Writing a value still succeeds in memory, but
    // closing creates nothing on disk.
    TXMLIniFile file(name, "Configuration", true);
    file.WriteString("A", "b", "c");
  }
  EXPECT_FALSE(fs::exists(name));
  {
    TXMLIniFile file(name, "Configuration");
    EXPECT_EQ(file.LoadError(), "");
    file.WriteString("A", "b", "c");
  }
  TXMLIniFile file(name, "Configuration", true);
  EXPECT_EQ(file.ReadString("A", "b", ""), "c");
}

// A save that fails at any step on close is reported and leaves the old
// file whole; the object goes in every case.
TEST(TXMLIniFile, ReportsAFailedSaveOnCloseAndKeepsTheOldFile) {
  TScratchFolder folder;
  const std::string name = folder / "settings.cfg";
  {
    TXMLIniFile file(name, "Configuration");
    file.WriteString("A", "b", "old");
  }
  const std::string old = ReadTextFile(name);
  // Static because the hook lambda captures nothing and still has to reach both counters.
  static int failAt, steps;
  // Called at the steps of a save; returning true makes that step fail. With failAt 2, the first
  // call returns false and the second true.
  rtl::SetSaveFaultHook([](std::string_view) { return ++steps == failAt; });
  for (failAt = 1; failAt <= 3; ++failAt) {
    SCOPED_TRACE(failAt);
    // Counting starts again for each round, otherwise the chosen step would already be passed in
    // the second round.
    steps = 0;
    TReportedErrors reported;
    {
      TXMLIniFile file(name, "Configuration");
      file.WriteString("A", "b", "new");
    }
    EXPECT_EQ(ReadTextFile(name), old);
    ASSERT_EQ(TReportedErrors::Messages().size(), 1u);
    EXPECT_EQ(TReportedErrors::Messages()[0], "Cannot create file \"" + name + "\". Input/output error");
  }
  // The hook is global, so leaving it in place would affect saves in later tests.
  rtl::SetSaveFaultHook(nullptr);
  EXPECT_EQ(std::vector<std::string>{"settings.cfg"},
            std::vector<std::string>{fs::directory_iterator(folder.Path())->path().filename().string()});
}

TEST(TXMLIniFile, CopiesSections) {
  TXMLIniFile source("", "Configuration");
  source.WriteString("From", "A", "1");
  source.WriteString("From", "B", "it's");
  TXMLIniFile target("", "Configuration");
  target.WriteString("To", "Old", "x");
  target.WriteString("Other", "Keep", "y");

  // Between XML files the target section is replaced as a whole, so Old is gone afterwards.
  TXMLIniFile::CopySection(source, target, "From", "To");
  EXPECT_EQ(Keys(target, "To"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(target.ReadString("To", "B", ""), "it's");
  // The copy takes the place of the old section, before Other, and carries the target's name
  // rather than "From". Attribute 0 is the one that holds the name.
  EXPECT_EQ(target.Document().GetChild(0)->GetAttributeByIndex(0)->Value(), "To");

  // A missing source section counts as an empty one: the target section is removed, and other
  // sections stay.
  TXMLIniFile::CopySection(source, target, "Missing", "To");
  EXPECT_FALSE(target.SectionExists("To"));
  EXPECT_TRUE(target.SectionExists("Other"));

  // Into a plain ini file the values are merged.
  TBRMemIniStream plain;
  plain.WriteString("To", "Old", "x");
  TXMLIniFile::CopySection(source, plain, "From", "To");
  EXPECT_EQ(Keys(plain, "To"), (std::vector<std::string>{"Old", "A", "B"}));
}

// Taking a read document over gives what writing it out and reading it
// back gives: root, encoding, prolog, order, forms and the target's case
// rule.
TEST(TXMLIniFile, TakesSettingsOverAsAWriteAndReadWould) {
  // Four kinds of text: XML with a prolog, a foreign root and two sections that differ only in
  // letter case, plain ini text, no text at all, and XML that breaks off inside a tag.
  struct TCase {
    const char *Name;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"xml", IniLines({"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<!-- kept -->",
                     "<brn:header xmlns:brn=\"http://www.bravel.dev/palvo\" extra=\"x\">",
                     "  <brn:section brn:name=\"General\" Theme=\"Dark\" Empty=\"\">",
                     "    <brn:section brn:name=\"_5\">x&amp;y</brn:section>",
                     "    <brn:section brn:name=\"Quoted\">it's\r\n\"so\"</brn:section>",
                     "  </brn:section>", "  <brn:section brn:name=\"general\" theme=\"Light\" />",
                     "  <brn:section brn:name=\"Paths\" Root=\"/home/u = x\" />", "</brn:header>"})},
      {"plain ini", "[General]\r\n_5=x\r\nTheme=Dark\r\nQuoted=it's\r\nNoEquals\r\n[Paths]\r\nRoot=a\r\n"},
      {"empty", ""},
      {"unreadable", "<?xml version=\"1.0\"?>\r\n<brn:header><brn:section brn:name=\"A\"\r\n"},
  };
  for (const TCase &c : cases)
    for (bool caseSensitive : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (caseSensitive ? " case-sensitive" : ""));
      // Two equal sources, since taking the settings over empties its source while the stream path
      // needs an intact one.
      TXMLIniFile written("", "brn:header", true), taken("", "brn:header", true);
      written.SetText(c.Text);
      taken.SetText(c.Text);

      TXMLIniFile viaStream("", "Other", true, caseSensitive);
      // Both targets start with a section that must vanish, so settings that were merged instead
      // of replaced would be noticed through "Old" and its key "k".
      viaStream.SetText("[Old]\r\nk=v\r\n");
      rtl::TMemoryStream stream;
      written.SaveToStream(stream);
      viaStream.LoadFromStream(stream);

      TXMLIniFile target("", "Other", true, caseSensitive);
      target.SetText("[Old]\r\nk=v\r\n");
      target.TakeSettingsFrom(taken);

      EXPECT_EQ(target.GetText(), viaStream.GetText());
      EXPECT_EQ(target.Document().Name(), viaStream.Document().Name());
      EXPECT_EQ(target.Document().Encoding(), viaStream.Document().Encoding());
      // For the unreadable text, the error state has to be carried over as well, not just the
      // settings.
      EXPECT_EQ(target.LoadError(), viaStream.LoadError());
      rtl::TStringList targetSections, streamSections;
      target.ReadSections(targetSections);
      viaStream.ReadSections(streamSections);
      EXPECT_EQ(targetSections.Text(), streamSections.Text());
      // "GENERAL" matches under one case rule and not under the other, and "Old" checks that the
      // earlier content is gone. The expected answers come from the stream path, so no value is
      // written down here.
      for (const char *section : {"General", "GENERAL", "Paths", "Old"}) {
        EXPECT_EQ(Keys(target, section), Keys(viaStream, section)) << section;
        for (const char *key : {"Theme", "THEME", "5", "Quoted", "Empty", "NoEquals", "Root", "k"})
          EXPECT_EQ(target.ReadString(section, key, "none"), viaStream.ReadString(section, key, "none"))
              << section << " " << key;
      }
      // Taking over moves the settings, so the source has no sections afterwards.
      rtl::TStringList left;
      taken.ReadSections(left);
      EXPECT_EQ(left.Count(), 0);
    }
}

// The tree below an element, every detail the readers keep.
std::string Dump(const TXMLElement &element, int depth = 0) {
  std::string text = std::string(size_t(depth) * 2, ' ') + std::to_string(int(element.Kind())) + " [" +
                     element.Name() + "]" + (element.Typed() ? " typed" : "") + " text[" + element.GetText() + "]";
  for (int i = 0; i < element.AttributeCount(); ++i)
    text += " @[" + element.GetAttributeByIndex(i)->Name() + "=" + element.GetAttributeByIndex(i)->Value() + "]";
  text += "\n";
  for (int i = 0; i < element.ChildCount(); ++i)
    text += Dump(*element.GetChild(i), depth + 1);
  return text;
}

// The elements of the tree in document order.
void CollectElements(TXMLElement &element, std::vector<TXMLElement *> &elements) {
  if (element.Kind() != TXMLNodeKind::nkElement)
    return;
  elements.push_back(&element);
  for (int i = 0; i < element.ChildCount(); ++i)
    CollectElements(*element.GetChild(i), elements);
}

// A header element read inside an item file becomes the header settings
// directly; that must give what writing it out after a declaration and
// reading the settings from the text gives. Every element of each document
// is tried as the header.
TEST(TXMLIniFile, TakesARootOverAsWritingAndReadingItWould) {
  std::vector<std::pair<std::string, std::string>> documents = {
      {"item header", IniLines({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                             "<brn:BravelFile xmlns:brn=\"http://www.bravel.dev/palvo\">",
                             "    <brn:header xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                             "        xmlns:brn=\"http://www.bravel.dev/palvo\">",
                             "        <brn:section brn:name=\"General\" Description=\"Item 1",
                             "zweite Zeile \xe2\x82\xac\" />",
                             "        <brn:section brn:name=\"General Fields\" Attributes=\"[Hidden]\">",
                             "            <brn:section brn:name=\"ModuleKind\">f1 \xc3\xbc&lt;&amp;&gt;\"</brn:section>",
                             "            <brn:section brn:name=\"Text10\">&nbsp;&nbsp;two blanks</brn:section>",
                             "        </brn:section>", "    </brn:header>", "    <brn:config />", "</brn:BravelFile>"})},
      {"hand-written", "<?xml version='1.0' encoding='windows-1252'?>\n<root a='say \"x\"'\tb=\"it's\">\n"
                       "\t<h x=\"1\"\n\n   y=\"2\">text before &amp; <c/>\n  text after <!-- a\n     comment\n"
                       " not indented --> tail\n<![CDATA[ cdata\n      line two\n  ]]>\n"
                       "<typed xsi:type=\"xsd:string\">v</typed><e></e>\r\n<m>one\r\ntwo\nthree\rfour</m>\n"
                       "<deep><er><est q=\"&amp;&#60;\">&#60;&lt;</est></er></deep></h>\n</root>\n"},
      {"crlf and blanks", IniLines({"<?xml version=\"1.0\"?>", "<r>", "  <s n=\"a\">  leading and trailing  </s>",
                                 "  <s n=\"b\">", "    <!-- before -->", "    <t>1</t>", "  </s>", "</r>"})},
  };
  // Adds each file in the data folder, the golden file of the object tests included, so a new
  // sample placed there is tested without a change here.
  for (const auto &entry : fs::directory_iterator(fs::path(BRAVEL_TEST_DATA) / "xml-roundtrip"))
    documents.emplace_back(entry.path().filename().string(), ReadTextFile(entry.path().string()));

  for (const auto &[name, text] : documents) {
    // Parsed only to learn how many elements there are and what they are called. The elements that
    // are used up come from a fresh document in each round.
    TXMLDocument probe("x");
    probe.LoadFromXML(text);
    std::vector<TXMLElement *> probeElements;
    CollectElements(probe, probeElements);
    // The document itself is left out: it writes its own declaration.
    for (size_t index = 1; index < probeElements.size(); ++index) {
      SCOPED_TRACE(name + ", element " + std::to_string(index) + " <" + probeElements[index]->Name() + ">");
      // TakeRootFrom empties the element it is given, so the text is parsed anew for each index.
      // Since the text is the same, an index means the same element here as in the probe.
      TXMLDocument document("x");
      document.LoadFromXML(text);
      std::vector<TXMLElement *> elements;
      CollectElements(document, elements);
      TXMLElement &element = *elements[index];

      rtl::TMemoryStream stream;
      {
        TXMLStreamWriter writer(stream);
        // An element writes no declaration of its own, so one is put in front. Its encoding has to
        // be the one passed to TakeRootFrom below, or the two results would differ for that reason
        // alone.
        writer.WriteLine("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
        element.SaveTo(writer);
        // The stream is read further down, so the writer's output has to be complete by then.
        writer.Flush();
      }
      TXMLIniFile viaStream("", "brn:header", true), taken("", "brn:header", true);
      // Both files start with other settings, so remains of them would show in the dumps.
      viaStream.SetText("[Old]\r\nk=v\r\n");
      taken.SetText("[Old]\r\nk=v\r\n");
      viaStream.LoadFromStream(stream);
      taken.TakeRootFrom(element, "iso-8859-1");

      EXPECT_EQ(Dump(taken.Document()), Dump(viaStream.Document()));
      EXPECT_EQ(taken.Document().Encoding(), viaStream.Document().Encoding());
      EXPECT_EQ(taken.GetText(), viaStream.GetText());
      // Comparing with the stream's bytes is stricter than comparing the two files with each
      // other: saving the taken settings must give exactly what the element itself wrote, line
      // breaks and spacing included.
      rtl::TMemoryStream takenSaved;
      taken.SaveToStream(takenSaved);
      EXPECT_EQ(takenSaved.Bytes(), stream.Bytes());
      EXPECT_EQ(taken.LoadError(), "");
      // The content was moved, not copied: the element stays in its document without children or
      // attributes.
      EXPECT_EQ(element.ChildCount() + element.AttributeCount(), 0);
    }
  }
}

// The index of sections against a plain model that walks the sections as
// a list (first match wins): writes, erasures, duplicates and sections
// added and removed behind the file's back through Document(), in either
// letter case, for a case-sensitive file and one that is not.
TEST(TXMLIniFile, FindsSectionsThroughItsIndexAsAWalkWould) {
  for (const bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive ? "case-sensitive" : "ignoring case");
    TXMLIniFile file("", "Root", true, caseSensitive);
    struct TModelSection {
      std::string Name;
      std::string Value; // of the one key "K"
    };
    // Kept in document order with duplicates, since the first matching entry decides what a name
    // finds.
    std::vector<TModelSection> model;
    const auto same = [caseSensitive](const std::string &a, const std::string &b) {
      return caseSensitive ? a == b : rtl::SameText(a, b);
    };
    const auto find = [&](const std::string &name) {
      for (size_t i = 0; i < model.size(); ++i)
        if (same(model[i].Name, name))
          return int(i);
      return -1;
    };
    // Two names differ only in letter case, so they are one section under one rule and two under
    // the other. Six names over many steps make repeats, and with them duplicates, frequent.
    const std::vector<std::string> names{"Breakpoint0", "breakpoint0", "Breakpoint1", "BREAKPOINT2", "Other", "x"};
    // A fixed seed makes each run take the same steps, so a failure at a given step can be
    // repeated.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
      // The unsigned product wraps around, which is well defined. The result uses the upper 16
      // bits because the low bits of such a generator repeat after a short cycle.
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % range;
    };
    for (int step = 0; step < 3000; ++step) {
      const std::string name = names[next(uint32_t(names.size()))];
      const std::string value = std::to_string(step);
      // Writing has two of the five cases, so sections tend to exist when the other cases look for
      // them.
      switch (next(5)) {
      case 0:
      case 1:
        file.WriteString(name, "K", value);
        if (const int at = find(name); at >= 0)
          model[size_t(at)].Value = value;
        else
          model.push_back({name, value});
        break;
      case 2:
        // Removes only the first match. If a duplicate exists, its value has to be found from then
        // on, as it is in the model.
        file.EraseSection(name);
        if (const int at = find(name); at >= 0)
          model.erase(model.begin() + at);
        break;
      case 3: {
        // Behind the file's back: a section appended, duplicates allowed.
        TXMLElement *section = file.Document().AddChild("brn:section");
        // The section is already in the document when it gets its name, so the index has to notice
        // a name set later and not just the added child.
        section->SetAttribute("brn:name", name);
        section->SetAttribute("K", value);
        model.push_back({name, value});
        break;
      }
      case 4:
        if (!model.empty()) {
          // Picks a position in the model, and the loop finds the child at the same position.
          // Sections are counted by their brn:name attribute, and seen grows only for children
          // that have one. With at = 2, the third such child is removed.
          const size_t at = next(uint32_t(model.size()));
          TBRXMLDocument &document = file.Document();
          int seen = -1;
          for (int i = 0; i < document.ChildCount(); ++i)
            if (document.GetChild(i)->FindAttribute("brn:name") && ++seen == int(at)) {
              document.RemoveChild(document.GetChild(i));
              break;
            }
          model.erase(model.begin() + long(at));
        }
        break;
      }
      for (const std::string &probe : names) {
        const int at = find(probe);
        ASSERT_EQ(file.ReadString(probe, "K", "<none>"), at >= 0 ? model[size_t(at)].Value : "<none>")
            << "step " << step << " section " << probe;
        ASSERT_EQ(file.SectionExists(probe), at >= 0);
      }
    }
  }
}

// 10,000 sections written, read and erased one by one, as breakpoints are
// saved: each step finds its section without walking the others (a walk
// would take minutes under the test's limit).
TEST(TXMLIniFile, ManySectionsAreWrittenReadAndErasedOneByOne) {
  TXMLIniFile file("", "Root", true);
  constexpr int Count = 10000;
  for (int i = 0; i < Count; ++i) {
    file.WriteString("Breakpoint" + std::to_string(i), "Line", std::to_string(i));
    // The second write to the same section has to find the one just made, so the index is used
    // while it grows.
    file.WriteString("Breakpoint" + std::to_string(i), "Enabled", "1");
  }
  rtl::TStringList sections;
  file.ReadSections(sections);
  EXPECT_EQ(sections.Count(), Count);
  // A sample of eleven sections, 0 to 9970, asked for in lower case to show that the index follows
  // the rule of ignoring case.
  for (int i = 0; i < Count; i += 997)
    EXPECT_EQ(file.ReadInteger("breakpoint" + std::to_string(i), "Line", -1), i);
  // Erases the even numbers, which leaves 5000 sections: 9998 is gone and 9999 is still there.
  for (int i = 0; i < Count; i += 2)
    file.EraseSection("Breakpoint" + std::to_string(i));
  // The list still holds the 10,000 names from the first call. The count of 5000 shows that
  // ReadSections replaces its content.
  file.ReadSections(sections);
  EXPECT_EQ(sections.Count(), Count / 2);
  EXPECT_FALSE(file.SectionExists("Breakpoint9998"));
  EXPECT_EQ(file.ReadInteger("Breakpoint9999", "Line", -1), 9999);
}

TEST(TBRMemIniStream, KeepsPlainIniText) {
  TBRMemIniStream file;
  file.SetText("[S]\r\nA=1\r\n[T\\U]\r\nB=2\r\n[T\\U\\V]\r\n");
  // Finds the key A without regard to case and keeps its spelling, so the text below has "A=3".
  file.WriteString("S", "a", "3");
  // The value begins with "=", which gives the line "C==4". Splitting at the first "=" brings "=4"
  // back.
  file.WriteString("New", "C", "=4");
  EXPECT_EQ(file.GetText(), IniLines({"[S]", "A=3", "", "[T\\U]", "B=2", "", "[T\\U\\V]", "", "[New]", "C==4", ""}));
  EXPECT_EQ(file.ReadString("new", "c", ""), "=4");
  rtl::TStringList sub;
  // Gives only the direct level below T, with names relative to it.
  file.ReadSubSections("T", sub);
  EXPECT_EQ(sub.CommaText(), "U");
  // With true the deeper levels are listed too, as paths relative to T. The result has U once, so
  // the list is replaced and not added to.
  file.ReadSubSections("T", sub, true);
  EXPECT_EQ(sub.CommaText(), "U,U\\V");
  file.UpdateFile();
}

TEST(TPairsList, KeepsPairsAndTheirTextForms) {
  TPairsList pairs;
  pairs.SetValue("Name", "x");
  pairs.SetValue("Formula", "=a+b");
  pairs.SetValue("Quoted", "say \"hi\", ok");
  // Found without regard to case: the value becomes y and the first spelling "Name" stays. Add in
  // the next step does not search, so it makes a second entry of that name and the count is 4.
  pairs.SetValue("name", "y");
  pairs.Add("Name", "dup");
  EXPECT_EQ(pairs.Count(), 4);
  EXPECT_EQ(pairs.GetValue("NAME"), "y");
  std::string value;
  EXPECT_FALSE(pairs.FindValue("none", value));

  rtl::TStringList lines;
  pairs.SaveToLines(lines);
  // A value that begins with "=" is wrapped, and its "=" is left out: "=a+b" becomes "![a+b]!".
  // Other values are written as they are.
  EXPECT_EQ(lines.Text(), IniLines({"Name=y", "Formula=![a+b]!", "Quoted=say \"hi\", ok", "Name=dup"}));
  const std::string comma = pairs.GetCommaText();
  // Each pair is quoted as a whole, with inner quotes doubled, so the comma inside the Quoted
  // value does not split it.
  EXPECT_EQ(comma, "\"Name=y\",\"Formula=![a+b]!\",\"Quoted=say \"\"hi\"\", ok\",\"Name=dup\"");

  TPairsList back;
  back.SetCommaText(comma);
  EXPECT_EQ(back.Count(), 3); // the duplicate name replaces the first value
  EXPECT_EQ(back.GetValue("Formula"), "=a+b");
  EXPECT_EQ(back.GetValue("Quoted"), "say \"hi\", ok");
  EXPECT_EQ(back.GetValue("Name"), "dup");

  rtl::TStringList more;
  // "![]!" is the wrapped form with nothing inside, which stands for the single character "=". A
  // line without "=" is a name with an empty value.
  more.SetText("NoEquals\nQuoted=new\nShort=![]!\n");
  // Merges the lines into what is there: Quoted gets the new value and unknown names are added.
  back.AddLines(more);
  EXPECT_EQ(back.GetValue("Quoted"), "new");
  EXPECT_TRUE(back.FindValue("NoEquals", value));
  EXPECT_EQ(value, "");
  // Replaces the content instead of merging. The three lines give three pairs, so deleting one
  // leaves two.
  back.LoadFromLines(more);
  EXPECT_EQ(back.GetValue("Short"), "=");
  back.Delete("quoted");
  EXPECT_EQ(back.Count(), 2);
}

} // namespace
} // namespace bravel::foundation
