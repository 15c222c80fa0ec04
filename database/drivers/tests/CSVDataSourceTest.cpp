// The delimited-text data source: record and field splitting, the options of
// the connection string, type inference, reading rows and writing the file
// back.
#include "database/drivers/CSVDataSource.h"
#include "database/drivers/XMLDataSource.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/BRClasses.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Exception.h"

namespace bravel::database {
namespace {

using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::WriteTextFile;

// A line break counts as a record end only outside quotes. In the last case the doubled quotes
// before and after \n leave the quoted value open, so that break stays in the record and the next
// \n ends it. An empty line between two breaks is a record of its own, while an empty text has no
// records at all.
TEST(CSVSplitting, RecordsEndAtLineBreaksOutsideQuotes) {
  struct TCase {
    const char *Text;
    std::vector<std::string> Records;
  } cases[] = {
      {"", {}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"x,\"y\r\nz\",w\nnext", {"x,\"y\r\nz\",w", "next"}},
      {"a,\"quoted at the end\"", {"a,\"quoted at the end\""}},
      {"a,\"say \"\"\n\"\"\"\nb", {"a,\"say \"\"\n\"\"\"", "b"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SplitCSVRecords(c.Text), c.Records) << c.Text;
  // The explicit length of 3 matters, because a plain char pointer would stop at the NUL and pass
  // just "a". Outside quotes a NUL ends a record like a line break; inside quotes it is kept, as
  // ReadSaveReadKeepsEveryValueAndByte shows.
  EXPECT_EQ(SplitCSVRecords(std::string_view("a\0b", 3)), (std::vector<std::string>{"a", "b"}));
}

// SplitCSVFields leaves the quotes on, so removing them is a second step for the caller. A
// delimiter at the very end adds no empty field: "a;;b;" gives three fields, not four. A quote
// that is never closed runs to the end of the record.
TEST(CSVSplitting, FieldsKeepTheirQuotesUntilUnquoted) {
  struct TCase {
    const char *Record;
    char Delimiter;
    std::vector<std::string> Fields;
  } cases[] = {
      {"x,\"y,z\",w", ',', {"x", "\"y,z\"", "w"}},
      {"a;;b;", ';', {"a", "", "b"}},
      {"a\tb", '\t', {"a", "b"}},
      {"", ',', {}},
      {"\"open, never closed", ',', {"\"open, never closed"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SplitCSVFields(c.Record, c.Delimiter), c.Fields) << c.Record;

  // Only a value that begins with a quote is unquoted. Text after the closing quote is dropped, so
  // "a"tail becomes a, while quotes in the middle of an unquoted value are ordinary characters and
  // stay.
  struct TValue {
    const char *Raw;
    const char *Value;
  } values[] = {
      {"\"y,z\"", "y,z"},        {"\"say \"\"hi\"\"\"", "say \"hi\""}, {"\"a\"tail", "a"},
      {"plain \"inner\"", "plain \"inner\""}, {"\"\"", ""},
  };
  for (const auto &v : values)
    EXPECT_EQ(UnquoteCSVValue(v.Raw), v.Value) << v.Raw;
}

TEST(CSVSplitting, WrittenValuesReadBackAsTheyWere) {
  for (const char *value : {"plain", "with,comma", "with \"quote\"", "\"", "line\r\nbreak", "", "trailing\""}) {
    std::string written = QuoteCSVValue(value, ',');
    // The value is set between two neighbours so that a delimiter or quote leaking out of it
    // changes the field count. It also keeps an empty value from being the last field, which the
    // splitter would drop.
    std::vector<std::string> fields = SplitCSVFields("a," + written + ",b", ',');
    ASSERT_EQ(fields.size(), 3u) << value;
    EXPECT_EQ(UnquoteCSVValue(fields[1]), value) << written;
  }
  EXPECT_EQ(QuoteCSVValue("a,b", ','), "\"a,b\"");
  // Quoting depends on the delimiter in use: a comma needs quotes in a comma-separated file and
  // none in a semicolon-separated one.
  EXPECT_EQ(QuoteCSVValue("a,b", ';'), "a,b");
}

// Two input orders are read, year-month-day with dashes and day/month/year with slashes, but
// writing uses the first alone. A time is written with seconds even if it was read without them,
// so 23:59 becomes 23:59:00. A bad time such as 25:00 rejects the whole text, date included.
TEST(CSVSplitting, DateTimeTexts) {
  struct TCase {
    const char *Text;
    bool Valid;
    const char *Written;
  } cases[] = {
      {"2024-01-15", true, "2024-01-15"},
      {"2023-12-31 08:30:00", true, "2023-12-31 08:30:00"},
      {"15/02/2022", true, "2022-02-15"},
      {"15/02/2022 23:59", true, "2022-02-15 23:59:00"},
      {"2024-02-30", false, ""},
      {"2024-01-15 25:00", false, ""},
      {"15-02-2022", false, ""},
      {"yesterday", false, ""},
      {"12", false, ""},
  };
  for (const auto &c : cases) {
    double value = 0;
    ASSERT_EQ(TryParseCSVDateTime(c.Text, value), c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(CSVDateTimeText(value), c.Written) << c.Text;
    }
  }
}

// Both file sources write the same empty values into new rows and scripts:
// yes/no as "False", numbers as "0" (money too), everything else empty.
TEST(FileDataTypes, EmptyValuesAreTheSameForEitherSource) {
  // Both managers are made without a database, so GetEmptyValueText has to work from the type kind
  // alone.
  TCSVDataTypeManager csv(nullptr);
  TSimpleXMLDataTypeManager xml(nullptr);
  const struct {
    int Kind;
    const char *Text;
  } cases[] = {{gdtYesNo, "False"}, {gdtInteger, "0"},   {gdtFixedDecimal, "0"}, {gdtCurrency, "0"},
               {gdtText, ""},       {gdtDate, ""},       {gdtMemo, ""},          {gdtAutoNumberInt, ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Kind);
    EXPECT_EQ(csv.GetEmptyValueText(c.Kind), c.Text);
    EXPECT_EQ(xml.GetEmptyValueText(c.Kind), c.Text);
  }
}

class TCSVDataSourceTest : public ::testing::Test {
protected:
  // Open finds the driver through its ID, so the registration has to come before the first
  // database of a test. The destructor clears the registry again so that nothing carries over to
  // the next test.
  TCSVDataSourceTest() { RegisterCSVDataSourceDriver(); }
  ~TCSVDataSourceTest() override { ClearDriverRegistry(); }

  // The database takes over the address. Its constructor already reads the file far enough to
  // check the character set, so a file with invalid text throws from here and not from Rows; a
  // missing file does not throw.
  std::unique_ptr<TDatabase> Open(const std::string &name, const std::string &options) {
    auto address = std::make_unique<TDBAddress>(CSVDataSourceDriverID, Folder / name, "", "", options);
    return std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, false, "");
  }
  // The cast is to a reference, so a database running on some other driver ends the test with
  // std::bad_cast instead of handing back a null.
  static TCSVDBImplementation &Driver(TDatabase &db) {
    return dynamic_cast<TCSVDBImplementation &>(*db.GetImplementation());
  }
  // The definition is built on a pointer to db, so db should live at least as long as the table
  // returned.
  static std::unique_ptr<TDBTableDefinition> Table(TDatabase &db) {
    auto table = std::make_unique<TDBTableDefinition>(&db, Driver(db).GetTableName());
    Driver(db).LoadTableDefinition(*table, true, true);
    return table;
  }
  // The cast is tried before ownership moves. If the set has another type, or there is none, set
  // still owns whatever it holds and frees it on return; release is called only once the new owner
  // is certain.
  static std::unique_ptr<TCsvDataset> Rows(TDatabase &db) {
    std::unique_ptr<TDataSet> set =
        Driver(db).OpenDataSet("", Driver(db).GetTableName(), 0, 0, "", false, nullptr);
    auto *rows = dynamic_cast<TCsvDataset *>(set.get());
    if (!rows)
      return nullptr;
    set.release();
    return std::unique_ptr<TCsvDataset>(rows);
  }
  // Reads from the first row to the end and leaves the cursor there. Column 0 is not one of the
  // file's own columns, which start at 1, so a file with two columns gives rows of two values.
  static std::vector<std::vector<std::string>> Values(TCsvDataset &rows) {
    std::vector<std::vector<std::string>> values;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      values.emplace_back();
      for (int i = 1; i < rows.FieldCount(); ++i)
        values.back().push_back(rows.AsString(i));
    }
    return values;
  }

  testing::TRecordingServices Services;
  TScratchFolder Folder;
};

TEST_F(TCSVDataSourceTest, DescribesReadsAndWritesTheCommittedFile) {
  // The test saves over its file later, so it works on a copy and the committed data stays as it
  // is.
  std::filesystem::copy_file(std::string(BRAVEL_TEST_DATA) + "/csv/members.csv", Folder / "members.csv");
  auto db = Open("members.csv", "Delimiter=Semicolon");
  EXPECT_EQ(Driver(*db).GetTableName(), "members");
  foundation::TBRStringList names;
  Driver(*db).GetTableNames(names, true, false);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names[0], "members");

  auto table = Table(*db);
  // A size of 0 is expected for types without a length. Notes becomes MEMO rather than TEXT
  // because one of its values is 300 characters long.
  struct TField {
    const char *Name;
    const char *Type;
    int Size;
  } expected[] = {{"Id", "NUMBER", 0}, {"Name", "TEXT", 13}, {"Joined", "DATETIME", 0}, {"Notes", "MEMO", 300}};
  ASSERT_EQ(table->Fields.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(table->Fields[i]->Name, expected[i].Name);
    EXPECT_EQ(table->Fields[i]->DataType->Name, expected[i].Type) << expected[i].Name;
    EXPECT_EQ(table->Fields[i]->Options->Size, expected[i].Size) << expected[i].Name;
    // Positions count from 1, while the Fields list counts from 0.
    EXPECT_EQ(table->Fields[i]->Options->Position, int(i) + 1);
  }

  auto rows = Rows(*db);
  ASSERT_TRUE(rows);
  auto read = Values(*rows);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], (std::vector<std::string>{"1", "Smith; John", "2024-01-15", "He said \"hi\""}));
  EXPECT_EQ(read[1][1], "Multi\r\nline");
  EXPECT_EQ(read[1][2], "2023-12-31 08:30:00");
  EXPECT_EQ(read[1][3].size(), 300u);
  EXPECT_EQ(read[2][2], "2022-02-15");

  rows->SaveToFile();
  db.reset();
  // A second database reads the file just written, so equal values here mean that quotes,
  // delimiters and line breaks inside values survived the saving.
  auto again = Open("members.csv", "Delimiter=Semicolon");
  auto reread = Rows(*again);
  ASSERT_TRUE(reread);
  EXPECT_EQ(Values(*reread), read);
  EXPECT_EQ(Table(*again)->Fields[3]->DataType->Name, "MEMO");
  // Comparing values would not show how they were quoted, so the raw bytes are searched: inner
  // quotes are doubled, and the record ends with \r\n.
  EXPECT_NE(ReadTextFile(Folder / "members.csv").find("\"He said \"\"hi\"\"\"\r\n"), std::string::npos);
}

// A column gets a special type only if its values agree on it: True with false is YESNO, but True
// with 1 falls back to TEXT. The size of a text column follows its longest value, so 13 characters
// give 13, but three or four characters give 8, and a column without values gets 64.
TEST_F(TCSVDataSourceTest, InfersTypesFromTheValues) {
  struct TCase {
    const char *Text;
    const char *Options;
    std::vector<std::pair<std::string, std::string>> Fields; // name, type
    int FirstSize;
  } cases[] = {
      {"a;b\r\n1;x\r\n", "Delimiter=Semicolon", {{"a", "NUMBER"}, {"b", "TEXT"}}, 0},
      {"1,2\r\n3,x\r\n", "FirstRowAsColumnHeader=false", {{"F1", "NUMBER"}, {"F2", "TEXT"}}, 0},
      {"flag\r\nTrue\r\n1\r\n", "", {{"flag", "TEXT"}}, 8},
      {"flag\r\nTrue\r\nfalse\r\n", "", {{"flag", "YESNO"}}, 0},
      {"n\r\n1.5\r\nabc\r\n", "", {{"n", "TEXT"}}, 8},
      {"e\r\n\r\n", "", {{"e", "TEXT"}}, 64},
      {"a\tb\r\n2024-01-01\tq\r\n", "Delimiter=Tab", {{"a", "DATETIME"}, {"b", "TEXT"}}, 0},
      {"a b\r\n1 2\r\n", "Delimiter=space", {{"a", "NUMBER"}, {"b", "NUMBER"}}, 0},
      {"a|b\r\n1|2\r\n", "Delimiter=|", {{"a", "NUMBER"}, {"b", "NUMBER"}}, 0},
      {"\"quoted name\",b\r\n0123456789abc,1\r\n", "", {{"quoted name", "TEXT"}, {"b", "NUMBER"}}, 13},
  };
  for (const auto &c : cases) {
    WriteTextFile(Folder / "t.csv", c.Text);
    auto db = Open("t.csv", c.Options);
    auto table = Table(*db);
    ASSERT_EQ(table->Fields.size(), c.Fields.size()) << c.Text;
    for (size_t i = 0; i < c.Fields.size(); ++i) {
      EXPECT_EQ(table->Fields[i]->Name, c.Fields[i].first) << c.Text;
      EXPECT_EQ(table->Fields[i]->DataType->Name, c.Fields[i].second) << c.Text;
    }
    // A FirstSize of 0 means that the case does not check the size.
    if (c.FirstSize) {
      EXPECT_EQ(table->Fields[0]->Options->Size, c.FirstSize) << c.Text;
    }
  }
}

// Types come from the first 1024 records, not counting the header. The odd value is first record
// 1025, which is not looked at, and the column stays NUMBER. Then the last six characters,
// "1023\r\n", are cut off and "word" takes their place as record 1024, which turns the column into
// TEXT.
TEST_F(TCSVDataSourceTest, LooksAtNoMoreThanTheFirstRecordsForTypes) {
  std::string text = "n\r\n";
  for (int i = 0; i < 1024; ++i)
    text += std::to_string(i) + "\r\n";
  WriteTextFile(Folder / "t.csv", text + "not a number\r\n");
  // The temporary database lives until the end of the whole expression, so the table may still
  // refer to it while its field is read.
  EXPECT_EQ(Table(*Open("t.csv", ""))->Fields[0]->DataType->Name, "NUMBER");
  WriteTextFile(Folder / "t.csv", text.substr(0, text.size() - 6) + "word\r\n");
  EXPECT_EQ(Table(*Open("t.csv", ""))->Fields[0]->DataType->Name, "TEXT");
}

TEST_F(TCSVDataSourceTest, OptionsCharacterSetAndFileName) {
  WriteTextFile(Folder / "t.csv", "a\r\nplain\r\n");
  // An option value may stand in quotes, as "Tab" does here. The value "no" does not switch the
  // header off, as the HasHeader check below shows; the tests that read a file without a header
  // write "false" or "False".
  auto db = Open("t.csv", "Encoding=ISO-8859-1;Delimiter=\"Tab\";FirstRowAsColumnHeader=no");
  EXPECT_EQ(Driver(*db).Delimiter(), '\t');
  EXPECT_TRUE(Driver(*db).HasHeader());
  EXPECT_EQ(Driver(*db).Encoding(), "ISO-8859-1");
  // The rows hold UTF-8 whatever the file's set.
  EXPECT_EQ(Driver(*db).GetCharacterSet(), "UTF8");
  EXPECT_EQ(Driver(*db).GetConnectionText(), Folder / "t.csv");
  EXPECT_EQ(Driver(*db).GetOpenFilter(), "Text files (*.txt;*.csv;*.tab)|*.txt;*.csv;*.tab|All Files|*.*");
  EXPECT_TRUE(Driver(*db).IsFileDatabase());

  auto automatic = Open("t.csv", "");
  EXPECT_EQ(Driver(*automatic).Delimiter(), ',');
  // Without an Encoding option the set is detected, and Encoding() then names the set found, not
  // the word Auto.
  EXPECT_NE(Driver(*automatic).Encoding(), "Auto");
  auto unread = Open("missing.csv", "Encoding=auto");
  EXPECT_EQ(Driver(*unread).GetCharacterSet(), "UTF8");
}

// Opening and reading a missing file must not fail or create it. The data set is still there, with
// no rows, so callers need not handle a null for this case.
TEST_F(TCSVDataSourceTest, AMissingFileIsAnEmptyTable) {
  auto db = Open("missing.csv", "");
  EXPECT_TRUE(Table(*db)->Fields.empty());
  auto rows = Rows(*db);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->RecordCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing.csv"));
}

TEST_F(TCSVDataSourceTest, AnUnreadableDateNamesItsRowAndColumn) {
  // The first record makes the column a date; the bad one lies past the
  // records the types are taken from.
  std::string text = "id,when\r\n";
  // 1100 good rows put the bad date well past the 1024 records used for the types. The column is
  // therefore already a DATETIME when the bad value is converted, and the error comes from reading
  // the rows.
  for (int i = 0; i < 1100; ++i)
    text += std::to_string(i) + ",2024-01-01\r\n";
  text += "7,31/02/2024\r\n";
  WriteTextFile(Folder / "t.csv", text);
  auto db = Open("t.csv", "");
  try {
    Rows(*db);
    FAIL() << "the bad date was read";
  } catch (const rtl::Exception &error) {
    // The row number counts the header line: 1 header and 1100 good rows make the bad one row
    // 1102.
    EXPECT_NE(error.Message().find("Row 1102, column 2 (when)"), std::string::npos) << error.Message();
  }
  EXPECT_EQ(ReadTextFile(Folder / "t.csv"), text);
}

TEST_F(TCSVDataSourceTest, SavingWritesHeaderRowsAndQuotesOnly) {
  WriteTextFile(Folder / "t.csv", "a,b\r\nx,1\r\n");
  auto db = Open("t.csv", "");
  auto rows = Rows(*db);
  ASSERT_TRUE(rows);
  rows->Append();
  rows->SetAsString(1, "has,comma");
  rows->SetAsString(2, "2");
  // No row is posted by hand. The second Append keeps the row before it, and SaveToFile keeps the
  // one still being edited.
  rows->Append();
  rows->SetAsString(1, "only \"quote\"");
  // The column was inferred as NUMBER, so text is refused at once. The value stays empty, which is
  // why the last saved record ends in a bare comma.
  EXPECT_THROW(rows->SetAsString(2, "two"), rtl::EConvertError);
  rows->SaveToFile();
  EXPECT_EQ(ReadTextFile(Folder / "t.csv"), "a,b\r\nx,1\r\n\"has,comma\",2\r\n\"only \"\"quote\"\"\",\r\n");

  // Without a header the line "a,b" is an ordinary row, so the three data rows become four and the
  // columns get made-up names from F1 on.
  auto headerless = Open("t.csv", "FirstRowAsColumnHeader=False");
  auto all = Rows(*headerless);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->RecordCount(), 4);
  EXPECT_EQ(all->Column(1).Name, "F1");
}

// The ISO-8859-1 text is split into two literals before its last "e" because a hex escape takes in
// every hex digit that follows, and \xDFe would be one character too large for a char.
TEST_F(TCSVDataSourceTest, ReadsTextAsUTF8AndWritesTheFilesCharacterSet) {
  // "café" and "Müller" in ISO-8859-1, given or detected; and in UTF-8
  // behind a byte-order mark.
  const std::string latin1 = "name,city\r\ncaf\xE9,M\xFCller\r\nna\xEFve,Z\xFCrich Stra\xDF" "e\r\n";
  const std::string utf8 = "\xEF\xBB\xBFname,city\r\ncaf\xC3\xA9,M\xC3\xBCller\r\n";
  struct TCase {
    const char *Options;
    std::string Bytes;
  } cases[] = {{"Encoding=ISO-8859-1", latin1}, {"Encoding=Auto", latin1}, {"", utf8}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Options);
    WriteTextFile(Folder / "t.csv", c.Bytes);
    auto db = Open("t.csv", c.Options);
    auto rows = Rows(*db);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Values(*rows)[0], (std::vector<std::string>{"caf\xC3\xA9", "M\xC3\xBCller"}));
    rows->SaveToFile();
    // All bytes are compared, so a byte-order mark found on reading has to be written back too.
    EXPECT_EQ(ReadTextFile(Folder / "t.csv"), c.Bytes);
  }

  // A character the file's set cannot hold leaves the file as it was.
  WriteTextFile(Folder / "t.csv", latin1);
  auto db = Open("t.csv", "Encoding=ISO-8859-1");
  auto rows = Rows(*db);
  ASSERT_TRUE(rows);
  rows->Append();
  // The euro sign is accepted here because rows hold UTF-8. It has no place in ISO-8859-1, so the
  // failure comes in SaveToFile, which must convert the text before it touches the file.
  rows->SetAsString(1, "\xE2\x82\xAC");
  EXPECT_THROW(rows->SaveToFile(), rtl::EConvertError);
  EXPECT_EQ(ReadTextFile(Folder / "t.csv"), latin1);
}

// A file read and saved without edits is the same file, and reads back as
// the same rows.
TEST_F(TCSVDataSourceTest, ReadSaveReadKeepsEveryValueAndByte) {
  // Writes each code unit low byte first, so U+00E9 becomes E9 00 and the mark U+FEFF becomes FF
  // FE.
  auto utf16le = [](std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text)
      bytes += {char(c & 0xFF), char(c >> 8)};
    return bytes;
  };
  struct TCase {
    const char *Name;
    const char *Options;
    // The first case needs an explicit length because of its NUL: 5 bytes of header and 9 of data
    // make 14. Without it the text would end inside the quoted value.
    std::string Bytes;
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;
  } cases[] = {
      {"NUL inside a quoted value", "", std::string("a,b\r\n\"x\0y\",1\r\n", 14), {"a", "b"},
       {{std::string("x\0y", 3), "1"}}},
      {"UTF-16LE with its byte-order mark", "", utf16le(u"\uFEFFname,city\r\ncaf\u00E9,x\r\n"), {"name", "city"},
       {{"caf\xC3\xA9", "x"}}},
      {"UTF-8 named", "Encoding=UTF-8", "name\r\ncaf\xC3\xA9\r\n", {"name"}, {{"caf\xC3\xA9"}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    WriteTextFile(Folder / "t.csv", c.Bytes);
    // The second pass reads what the first one saved, so a change that shows only after a save is
    // caught as well.
    for (int pass = 0; pass < 2; ++pass) {
      auto db = Open("t.csv", c.Options);
      auto rows = Rows(*db);
      ASSERT_TRUE(rows);
      std::vector<std::string> columns;
      for (int i = 1; i < rows->FieldCount(); ++i)
        columns.push_back(rows->Column(i).Name);
      EXPECT_EQ(columns, c.Columns);
      EXPECT_EQ(Values(*rows), c.Rows);
      rows->SaveToFile();
      EXPECT_EQ(ReadTextFile(Folder / "t.csv"), c.Bytes);
    }
  }
}

TEST_F(TCSVDataSourceTest, RefusesAFileThatIsNotTextInItsCharacterSet) {
  const std::string latin1 = "name\r\nM\xFCller\r\n";
  // Returns the message of a failed opening. If the file opens after all, the marker returned
  // contains none of the expected texts, so the checks below fail.
  auto openError = [&](const char *options) {
    try {
      Open("t.csv", options);
    } catch (const rtl::Exception &error) {
      return error.Message();
    }
    return std::string("<opened>");
  };
  // Both spellings name the same set and must lead to the same check. The byte FC cannot occur in
  // UTF-8, so the file is refused and left untouched.
  for (const char *options : {"Encoding=UTF-8", "Encoding=utf8"}) {
    SCOPED_TRACE(options);
    WriteTextFile(Folder / "t.csv", latin1);
    EXPECT_NE(openError(options).find("t.csv is not valid"), std::string::npos);
    EXPECT_EQ(ReadTextFile(Folder / "t.csv"), latin1);
  }
  // Behind a UTF-8 byte-order mark too.
  WriteTextFile(Folder / "t.csv", "\xEF\xBB\xBF" + latin1);
  EXPECT_NE(openError("").find("is not valid UTF-8 text"), std::string::npos);
}

TEST_F(TCSVDataSourceTest, OrdersRowsByTheSortField) {
  WriteTextFile(Folder / "t.csv", "n,s\r\n10,b\r\n9,c\r\n100,a\r\n");
  auto db = Open("t.csv", "");
  // The fifth argument names the sort field. Because n is a NUMBER column it sorts by value;
  // sorted as text, 10 and 100 would come before 9.
  std::unique_ptr<TDataSet> set = Driver(*db).OpenDataSet("", "t", 0, 0, "n", false, nullptr);
  // set keeps the ownership here and rows is just a view of it, so set has to stay alive during
  // the loop.
  auto *rows = dynamic_cast<TCsvDataset *>(set.get());
  ASSERT_TRUE(rows);
  std::vector<std::string> order;
  for (rows->First(); !rows->Eof(); rows->Next())
    order.push_back(rows->AsString(1));
  EXPECT_EQ(order, (std::vector<std::string>{"9", "10", "100"}));
  // A data source holds one table, named after its file; another name gives no data set and no
  // exception.
  EXPECT_FALSE(Driver(*db).OpenDataSet("", "other", 0, 0, "", false, nullptr));
}

TEST_F(TCSVDataSourceTest, ImportsAnotherTableKeepingOrClearingRows) {
  WriteTextFile(Folder / "source.csv", "name,qty\r\n\"a,b\",3\r\nc,4\r\n");
  WriteTextFile(Folder / "target.csv", "name,qty\r\nold,1\r\n");
  TDBAddress source(CSVDataSourceDriverID, Folder / "source.csv", "", "", "");
  for (bool clear : {false, true}) {
    // The import of the pass before has changed the target, so each pass starts from the same
    // single row.
    WriteTextFile(Folder / "target.csv", "name,qty\r\nold,1\r\n");
    auto db = Open("target.csv", "");
    auto table = Table(*db);
    // The source is passed as an address, not as an open database. The import writes the target
    // file itself, which is why it can be compared without a call to SaveToFile.
    Driver(*db).ImportTableData(source, "source", *table, clear);
    EXPECT_EQ(ReadTextFile(Folder / "target.csv"),
              std::string("name,qty\r\n") + (clear ? "" : "old,1\r\n") + "\"a,b\",3\r\nc,4\r\n")
        << clear;
  }
}

} // namespace
} // namespace bravel::database
