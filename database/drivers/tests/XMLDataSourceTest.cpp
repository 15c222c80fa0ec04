// The XML data source: its text helpers, reading table definitions and rows,
// table changes carried into the records, scripts, and the file written back.
#include "database/drivers/XMLDataSource.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/SQLScript.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/BRClasses.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace bravel::database {
namespace {

using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::WriteTextFile;

// Tests the XML data source from its text functions up to whole files. The first two tests call
// the date, quoting and connection string helpers alone. The others open a TDatabase on a file in
// a scratch folder, a copy of the shop sample or one of the test's own, and reach the driver
// behind it through the fixture. Definitions and rows are asked from the driver again at each
// call, so a test changes something and then asks again to see the effect. Where a change has to
// reach the disk, the file's text is compared or the file is opened anew.
TEST(XMLTextHelpers, DateTimes) {
  // Fractions come out with three digits, so .5 becomes .500 and .1234 becomes .123, and a closing
  // Z is dropped without shifting the time. A date alone means midnight; a time alone falls on
  // 1899-12-30, day zero of the date value. 30 February and hour 24 are refused.
  struct TCase {
    const char *Text;
    bool Valid;
    const char *Written;
  } cases[] = {
      {"2024-02-29T13:45:30.250Z", true, "2024-02-29T13:45:30.250"},
      {"2024-02-29T13:45:30.5", true, "2024-02-29T13:45:30.500"},
      {"2024-02-29T13:45:30.1234", true, "2024-02-29T13:45:30.123"},
      {"2024-02-29", true, "2024-02-29T00:00:00.000"},
      {"2024-02-30T00:00:00", false, ""},
      {"2024-01-01T24:00:00", false, ""},
      {"12:30:15", true, "1899-12-30T12:30:15.000"},
  };
  for (const auto &c : cases) {
    double value = 0;
    ASSERT_EQ(TryParseXmlDateTime(c.Text, value), c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(FormatXmlDateTime(value), c.Written) << c.Text;
    }
  }
  double value = 0;
  // An impossible date only returns false, but letters where digits belong raise the conversion
  // error.
  EXPECT_THROW(TryParseXmlDateTime("2024-xx-01", value), rtl::EConvertError);
  // Zero counts as no date and is written as empty text.
  EXPECT_EQ(FormatXmlDateTime(0), "");
  // Taken before the call: a text that is no date gives the current time, which cannot then lie
  // before this value.
  double before = rtl::Now();
  EXPECT_GE(ParseXmlDateTimeOrNow("never"), before);
}

TEST(XMLTextHelpers, QuotingAndConnectionStrings) {
  EXPECT_EQ(QuoteValue(""), "");
  EXPECT_EQ(QuoteValue("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(UnquoteValue("\"say \"\"hi\"\"\""), "say \"hi\"");
  EXPECT_EQ(UnquoteValue("plain"), "plain");
  // The semicolon inside the quotes does not split, the quotes are kept, and the empty part
  // between two semicolons stays in the list. An empty text has no parts at all, not one empty
  // part.
  EXPECT_EQ(SplitConnectionString("DSN=x;PWD=\"a;b\";;UID=u"),
            (std::vector<std::string>{"DSN=x", "PWD=\"a;b\"", "", "UID=u"}));
  EXPECT_EQ(SplitConnectionString(""), std::vector<std::string>{});
  // Blanks around a part and a semicolon at its end are taken off, so the result has no doubled
  // separators.
  EXPECT_EQ(JoinConnectionString({" DSN=x ", "UID=u;", "PWD=p"}), "DSN=x;UID=u;PWD=p");
  EXPECT_EQ(EscapeQuotes("a\"b'c"), "a&quot;b&apos;c");
}

class TXMLDataSourceTest : public ::testing::Test {
protected:
  TXMLDataSourceTest() { RegisterXMLDataSourceDriver(); }
  ~TXMLDataSourceTest() override { ClearDriverRegistry(); }

  std::unique_ptr<TDatabase> Open(const std::string &name) {
    auto address = std::make_unique<TDBAddress>(XMLDataSourceDriverID, Folder / name, "", "", "");
    return std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, false, "");
  }
  // Works on a copy, since the tests write to the file and the sample has to stay as it is.
  std::unique_ptr<TDatabase> OpenShop() {
    std::filesystem::copy_file(std::string(BRAVEL_TEST_DATA) + "/xml/shop.xml", Folder / "shop.xml",
                               std::filesystem::copy_options::overwrite_existing);
    return Open("shop.xml");
  }
  static TSimpleXMLDataImplementation &Driver(TDatabase &db) {
    return dynamic_cast<TSimpleXMLDataImplementation &>(*db.GetImplementation());
  }
  static std::unique_ptr<TDBTableDefinition> Table(TDatabase &db, const std::string &name) {
    auto table = std::make_unique<TDBTableDefinition>(&db, name);
    Driver(db).LoadTableDefinition(*table, true, true);
    return table;
  }
  static std::unique_ptr<TXMLDataset> Rows(TDatabase &db, const std::string &name, const std::string &order = "") {
    std::unique_ptr<TDataSet> set = Driver(db).OpenDataSet("", name, 0, 0, order, false, nullptr);
    // A null set or one of another class gives a null result. Ownership is released only once the
    // cast has succeeded; otherwise set still owns the object and destroys it.
    auto *rows = dynamic_cast<TXMLDataset *>(set.get());
    if (rows)
      set.release();
    return std::unique_ptr<TXMLDataset>(rows);
  }
  // Runs the cursor to the end. A null gets a text of its own, which keeps it apart from an empty
  // value.
  static std::vector<std::string> Column(TXMLDataset &rows, const std::string &name) {
    std::vector<std::string> values;
    int field = rows.FieldIndex(name);
    for (rows.First(); !rows.Eof(); rows.Next())
      values.push_back(rows.IsNull(field) ? "<null>" : rows.AsString(field));
    return values;
  }

  testing::TRecordingServices Services;
  TScratchFolder Folder;
};

TEST_F(TXMLDataSourceTest, ReadsDefinitionsAndRows) {
  auto db = OpenShop();
  foundation::TBRStringList names;
  Driver(*db).GetTableNames(names, true, false);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names[0], "Items");

  auto table = Table(*db, "items");
  struct TField {
    const char *Name;
    const char *Type;
    int Code;
    int Size;
    const char *Default;
  } expected[] = {{"BRN$GUID", "AUTONUMBER", 6, 0, ""},
                  {"Name", "TEXT", 1, 40, ""},
                  {"Qty", "TEXT", 1, 10, ""},
                  {"In Stock", "YESNO", 3, 0, "1"}};
  ASSERT_EQ(table->Fields.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(table->Fields[i]->Name, expected[i].Name);
    EXPECT_EQ(table->Fields[i]->DataType->Name, expected[i].Type) << expected[i].Name;
    EXPECT_EQ(table->Fields[i]->DataType->Code, expected[i].Code) << expected[i].Name;
    EXPECT_EQ(table->Fields[i]->Options->Size, expected[i].Size) << expected[i].Name;
    EXPECT_EQ(table->Fields[i]->Options->DefaultValue, expected[i].Default) << expected[i].Name;
  }
  ASSERT_EQ(table->Indexes.size(), 1u);
  EXPECT_TRUE(table->Indexes[0]->Unique);
  ASSERT_EQ(table->Indexes[0]->Fields.size(), 1u);
  EXPECT_EQ(table->Indexes[0]->Fields[0]->Name, "BRN$GUID");

  auto rows = Rows(*db, "Items", "Name");
  ASSERT_TRUE(rows);
  EXPECT_EQ(Column(*rows, "Name"), (std::vector<std::string>{"Cups", "Spoons", "Tea \"green\""}));
  EXPECT_EQ(Column(*rows, "BRN$GUID"), (std::vector<std::string>{"2", "3", "1"}));
  // A space in a field name becomes an underscore in the rows, though FindField still takes the
  // name as defined.
  EXPECT_EQ(Column(*rows, "In_Stock"), (std::vector<std::string>{"False", "<null>", "True"}));
  EXPECT_TRUE(rows->FindField("In Stock"));
  rows->Append();
  // A new row starts with the field defaults; the stored 1 of this yes/no field reads as True.
  EXPECT_EQ(rows->AsString(rows->FieldIndex("In_Stock")), "True");

  EXPECT_FALSE(Rows(*db, "Missing"));
  EXPECT_FALSE(Driver(*db).OpenDataSet("", "Items", 1, 0, "", false, nullptr));
}

TEST_F(TXMLDataSourceTest, RelativeLocationsAreTakenFromTheProjectFolder) {
  std::filesystem::create_directories(Folder / "project");
  std::filesystem::create_directories(Folder / "data");
  std::filesystem::copy_file(std::string(BRAVEL_TEST_DATA) + "/xml/shop.xml", Folder / "data/shop.xml");
  struct TCase {
    const char *Location;
    std::string Base;
    bool Found;
  } cases[] = {
      {"../data", Folder / "project", true},
      {"..\\data\\", Folder / "project", true},
      {"data", Folder.Path(), true},
      {"", Folder / "data", true},
      {"data", "", false},
  };
  // The file lies in data only. A location with backslashes and a closing separator works like the
  // plain form, an empty location means the base folder itself, and a relative location without a
  // base finds nothing and leaves the file name empty.
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Location) + " in " + c.Base);
    auto address = std::make_unique<TDBAddress>(XMLDataSourceDriverID, "", "", "", "");
    address->DBLocation = c.Location;
    address->DBName = "shop.xml";
    address->IsRelative = true;
    address->Base = c.Base;
    TDatabase db(std::move(address), false, "", "", false, false, false, "");
    EXPECT_EQ(Driver(db).GetFileName().empty(), !c.Found);
    foundation::TBRStringList names;
    Driver(db).GetTableNames(names, true, false);
    EXPECT_EQ(names.Count() > 0, c.Found);
  }
  // Nothing was written beside the project.
  EXPECT_FALSE(std::filesystem::exists(Folder / "project/shop.xml"));
}

TEST_F(TXMLDataSourceTest, TableChangesReachTheRecordsAndTheFile) {
  auto db = OpenShop();
  auto table = Table(*db, "Items");
  TDBFieldDefinition *qty = table->FindField("Qty");
  qty->DataType->Name = "NUMBER";
  qty->DataType->Code = xmlNumber;
  TDBFieldDefinition *name = table->FindField("Name");
  // OriginalName ties the field to its name in the file. With it the change is a rename, and the
  // records' values move to the new name, as the Item_Name column shows below.
  name->OriginalName = "Name";
  name->Name = "Item Name";
  // CreateField puts the field into the table it is given, so it needs no adding afterwards.
  TDBFieldDefinition *added = Driver(*db).GetDataTypeManager().CreateField(table.get());
  added->Name = "Due Date";
  added->DataType->Name = "DATETIME";
  added->DataType->Code = xmlDateTime;
  added->Options->Position = 5;
  added->Options->Size = 0;
  added->Options->Scale = 0;
  delete table->FindField("In Stock"); // a field leaves its table as it goes
  Driver(*db).ApplyTableDefinition(*table, 0);

  const std::string golden = std::string(BRAVEL_TEST_DATA) + "/xml/shop-changed.xml";
  // With this variable set the result overwrites the expected file and the comparison below holds
  // trivially, so the new file has to be read through by hand.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS"))
    WriteTextFile(golden, ReadTextFile(Folder / "shop.xml"));
  EXPECT_EQ(ReadTextFile(Folder / "shop.xml"), ReadTextFile(golden));

  auto rows = Rows(*db, "Items");
  ASSERT_TRUE(rows);
  EXPECT_EQ(Column(*rows, "Qty"), (std::vector<std::string>{"12", "0", "<null>"}));
  EXPECT_EQ(Column(*rows, "Item_Name"), (std::vector<std::string>{"Tea \"green\"", "Cups", "Spoons"}));
  EXPECT_EQ(rows->FieldIndex("In_Stock"), -1);
  auto reread = Table(*db, "Items");
  ASSERT_TRUE(reread->FindField("Due Date"));
  EXPECT_EQ(reread->FindField("Due Date")->DataType->Name, "DATETIME");
}

TEST_F(TXMLDataSourceTest, ConvertsValuesToTheNewType) {
  // Text that is no number turns into 0 or False, and 7 counts as True. A plain number taken as a
  // date counts days from 1899-12-30, so 45352 is 2024-03-01.
  struct TCase {
    int Code;
    const char *From;
    const char *To;
  } cases[] = {
      {xmlNumber, "2.5", "2.5"},      {xmlNumber, "abc", "0"},       {xmlYesNo, "7", "True"},
      {xmlYesNo, "0", "False"},        {xmlYesNo, "maybe", "False"},  {xmlDateTime, "2024-03-01", "2024-03-01T00:00:00.000"},
      {xmlDateTime, "45352", "2024-03-01T00:00:00.000"},
  };
  for (const auto &c : cases) {
    WriteTextFile(Folder / "t.xml", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Database><Table Name=\"T\">"
                                                "<Field Name=\"V\" DataTypeName=\"TEXT\" DataType=\"1\" Nullable=\"1\"/>"
                                                "<Data><Record><BRN_GUID>1</BRN_GUID><V>") +
                                        c.From + "</V></Record></Data></Table></Database>");
    auto db = Open("t.xml");
    auto table = Table(*db, "T");
    // Only the code is changed, not the type name, so the conversion has to go by the code.
    table->Fields[0]->DataType->Code = c.Code;
    Driver(*db).ApplyTableDefinition(*table, 0);
    auto rows = Rows(*db, "T");
    ASSERT_TRUE(rows);
    EXPECT_EQ(Column(*rows, "V"), std::vector<std::string>{c.To}) << c.From;
  }
}

TEST_F(TXMLDataSourceTest, SavedRowsReadBackWithTheirRecordNumbers) {
  auto db = OpenShop();
  {
    auto rows = Rows(*db, "Items");
    ASSERT_TRUE(rows);
    rows->Append();
    // Holds characters that XML must escape, to be read back unchanged from the file.
    rows->SetAsString(rows->FieldIndex("Name"), "Pot & <lid>");
    rows->SetAsString(rows->FieldIndex("In_Stock"), "false");
    EXPECT_THROW(rows->SetAsString(rows->FieldIndex("In_Stock"), "perhaps"), rtl::EConvertError);
    rows->SaveRows();
    EXPECT_FALSE(rows->Modified());
  }
  // Closes the first handle, so the values below come from the file and not from rows kept in
  // memory.
  db.reset();
  auto again = Open("shop.xml");
  auto rows = Rows(*again, "Items");
  ASSERT_TRUE(rows);
  EXPECT_EQ(Column(*rows, "Name").back(), "Pot & <lid>");
  EXPECT_EQ(Column(*rows, "BRN_GUID"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(Column(*rows, "In_Stock").back(), "False");
}

TEST_F(TXMLDataSourceTest, ScriptsDropAndRename) {
  auto db = OpenShop();
  const std::string before = ReadTextFile(Folder / "shop.xml");
  TSQLScript bad("t", "");
  // The Field element is never closed, so the text is not well-formed. The script has to fail as a
  // whole: no table appears and the file stays the same.
  bad.SetText("<Table Name=\"Broken\"><Field Name=\"x\"></Table>");
  EXPECT_FALSE(Driver(*db).RunScript(bad, false, false));
  foundation::TBRStringList names;
  Driver(*db).GetTableNames(names, true, false);
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(ReadTextFile(Folder / "shop.xml"), before);

  TSQLScript good("t", "");
  good.SetText("<Table Name=\"Notes\"><Field Name=\"Body\" DataTypeName=\"MEMO\" DataType=\"5\"/><Data/></Table>");
  EXPECT_TRUE(Driver(*db).RunScript(good, false, false));
  // The new table is known to the driver, but running the script does not write the file.
  EXPECT_EQ(ReadTextFile(Folder / "shop.xml"), before);
  EXPECT_EQ(Table(*db, "Notes")->Fields.at(0)->DataType->Name, "MEMO");

  auto items = Table(*db, "Items");
  Driver(*db).RenameTable(*items, "Stock");
  Driver(*db).GetTableNames(names, true, false);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "Stock");
  auto rows = Rows(*db, "Stock");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->RecordCount(), 3);

  auto notes = Table(*db, "Notes");
  Driver(*db).DeleteTable(*notes);
  Driver(*db).GetTableNames(names, true, false);
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(ReadTextFile(Folder / "shop.xml").find("Notes"), std::string::npos);
}

TEST_F(TXMLDataSourceTest, AMissingFileHasNoTablesAndANewTableCreatesIt) {
  auto db = Open("new.xml");
  foundation::TBRStringList names;
  Driver(*db).GetTableNames(names, true, false);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_FALSE(Rows(*db, "Any"));
  EXPECT_FALSE(std::filesystem::exists(Folder / "new.xml"));

  TDBTableDefinition table(db.get(), "People");
  TDBFieldDefinition *field = Driver(*db).GetDataTypeManager().CreateField(&table);
  field->Name = "Full Name";
  Driver(*db).ApplyTableDefinition(table, 0);
  auto reread = Table(*db, "People");
  // Only one field was made. The driver puts the record number field in front of it.
  ASSERT_EQ(reread->Fields.size(), 2u);
  EXPECT_EQ(reread->Fields[0]->Name, "BRN$GUID");
  EXPECT_EQ(reread->Fields[0]->DataType->Code, xmlAutoNumber);
  EXPECT_EQ(reread->Fields[1]->Name, "Full Name");
  EXPECT_TRUE(std::filesystem::exists(Folder / "new.xml"));
  EXPECT_EQ(Driver(*db).GetOpenFilter(), "Xml files (*.xml)|*.xml|All Files|*.*");
}

} // namespace
} // namespace bravel::database
