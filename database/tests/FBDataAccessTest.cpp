// GUID columns and blob fields of the Firebird data access, on a real
// database: GUID text in and out, the GUID defaults only where they belong,
// fixed-size text bytes, data-set field types and classes.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/DataTypeManager.h"
#include "foundation/ServiceRegistry.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataAccess.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"

namespace bravel::database {
namespace {

// Writes GUIDs and texts to a real Firebird table and reads them back, to fix how the column type
// decides what a parameter text becomes. Table G has one column for each treatment: 16 raw bytes,
// 36 characters of text and plain text. The file is made once for the suite, and each test opens
// its own connection and starts with an empty table. The tests after the fixture need no database
// and cover byte padding, the import form of a GUID and the classes of data-set fields.
class FirebirdDataAccessTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = firebird::testing::PrepareTestEngine("dataaccess");
    File = Folder + "/guids.fdb";
    testing::CreateFirebirdFile(File, "", "WIN1252");
    firebird::TConnection connection({File, "SYSDBA", "", "WIN1252"});
    connection.Open();
    connection.ExecuteImmediate("CREATE TABLE G (ID INTEGER, OCT CHAR(16) CHARACTER SET OCTETS, "
                                "TXT CHAR(36), PLAIN VARCHAR(40))");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  void SetUp() override {
    Connection = std::make_unique<firebird::TConnection>(firebird::TConnectParams{File, "SYSDBA", "", "WIN1252"});
    Connection->Open();
    Transaction = std::make_unique<firebird::TTransaction>(*Connection, true);
    // The file is shared by all tests of the suite, so rows of an earlier test are removed here.
    // Without this, an ID used again would have two rows.
    firebird::TStatement clear(*Transaction, "DELETE FROM G");
    clear.Execute();
  }
  void TearDown() override {
    // The transaction was made on this connection, so it has to end first.
    Transaction.reset();
    Connection.reset();
  }

  // Inserts one row through SetParameterText for each of OCT, TXT and PLAIN.
  void Insert(int id, const std::string &oct, const std::string &txt, const std::string &plain) {
    firebird::TStatement insert(*Transaction, "INSERT INTO G (ID, OCT, TXT, PLAIN) VALUES (?, ?, ?, ?)");
    insert.SetInt64(0, id);
    // Parameters count from 0 in the order of the column list, so OCT, TXT and PLAIN are 1 to 3.
    SetParameterText(insert, 1, oct);
    SetParameterText(insert, 2, txt);
    SetParameterText(insert, 3, plain);
    insert.Execute();
  }
  // Returns the statement already standing on its row, with ID, OCT, TXT and PLAIN as columns 0 to
  // 3. It reads through the fixture's transaction and must not outlive it.
  std::unique_ptr<firebird::TStatement> Row(int id) {
    auto row = std::make_unique<firebird::TStatement>(*Transaction, "SELECT ID, OCT, TXT, PLAIN FROM G WHERE ID = " +
                                                                        std::to_string(id));
    row->Execute();
    EXPECT_TRUE(row->Fetch());
    return row;
  }

  static std::string Folder, File;
  std::unique_ptr<firebird::TConnection> Connection;
  std::unique_ptr<firebird::TTransaction> Transaction;
};
std::string FirebirdDataAccessTest::Folder, FirebirdDataAccessTest::File;

TEST_F(FirebirdDataAccessTest, GUIDTextBracedOrNotStoresTheSameBytesAndReadsBackBracedUpperCase) {
  Insert(1, "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", "", "");
  Insert(2, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "", "");
  auto first = Row(1), second = Row(2);
  // Braces and lower case belong to the text only: both spellings give the same 16 bytes.
  EXPECT_EQ(first->AsRaw(1), second->AsRaw(1));
  EXPECT_EQ(first->AsRaw(1).size(), 16u);
  EXPECT_EQ(ColumnAsString(*first, 1), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(ColumnAsGUID(*first, 1).D1, 0x0A1B2C3Du);
}

TEST_F(FirebirdDataAccessTest, GUIDDefaultsBecomeGUIDsOnlyInGUIDColumns) {
  // The function name is accepted in any case, with or without the "Ex". The third text also
  // begins with it, but its column is no GUID column.
  Insert(1, "GenerateGUIDEx()", "generateguid()", "GENERATEGUID() is only text here");
  auto row = Row(1);
  std::string text = row->AsString(2);
  // TXT gets the 36 characters without braces, which fill CHAR(36) exactly. The 16 bytes of OCT
  // read back as 38 characters, because ColumnAsString adds the braces.
  EXPECT_EQ(text.size(), 36u);
  // Reading the text as a GUID and writing it again must give the same text in braces, which shows
  // that it is a well-formed GUID in upper case.
  EXPECT_EQ(foundation::GUIDToText(foundation::TextToGUID(text)), "{" + text + "}");
  EXPECT_EQ(ColumnAsString(*row, 1).size(), 38u);
  EXPECT_NE(ColumnAsGUID(*row, 1), foundation::TGUID{});
  EXPECT_EQ(row->AsString(3), "GENERATEGUID() is only text here");
  // Text that is neither a GUID nor one of the functions is refused in the bytes column instead of
  // being cut or padded to 16 bytes.
  EXPECT_THROW(Insert(2, "not a guid", "", ""), rtl::Exception);
}

TEST_F(FirebirdDataAccessTest, GUIDWithZeroAndBlankBytesIsWrittenInFull) {
  // 0x20 is the blank and 0 ends a C string, and this value has both, with a blank as its last
  // byte. Code that trims blanks or stops at a zero would lose part of it.
  foundation::TGUID guid{0x00000020, 0x0000, 0x2000, {0, 0x20, 0, 0, 0, 0, 0, 0x20}};
  firebird::TStatement insert(*Transaction, "INSERT INTO G (ID, OCT) VALUES (3, ?)");
  SetParameterGUID(insert, 0, guid);
  insert.Execute();
  auto row = Row(3);
  EXPECT_EQ(ColumnAsGUID(*row, 1), guid);
  // An integer column reads as the empty GUID.
  EXPECT_EQ(ColumnAsGUID(*row, 0), foundation::TGUID{});
}

TEST(FirebirdFieldBytes, FixedTextTakesBlanksThenTheValue) {
  // Short text is filled with blanks ("ab" becomes "ab  ") and long text is cut ("abcdef" becomes
  // "abcd"). Text also ends at a zero byte, so "a", zero, "b" becomes "a" and three blanks. With
  // Octets set, zeros are data and all 16 bytes stay. The lengths given to std::string keep its
  // constructor from stopping at the first zero.
  struct TCase {
    std::string Value;
    int Length;
    bool Octets;
    std::string Bytes;
  } cases[] = {
      {"ab", 4, false, "ab  "},
      {"abcdef", 4, false, "abcd"},
      {std::string("a\0b", 3), 4, false, "a   "},
      {std::string("\0\1\0\2\0\3\0\4\0\5\0\6\0\7\0\x08", 16), 16, true, std::string("\0\1\0\2\0\3\0\4\0\5\0\6\0\7\0\x08", 16)},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(FixedTextBytes(c.Value, c.Length, c.Octets), c.Bytes);
}

TEST(FirebirdImportGUIDText, DigitsOfTheBracedFormWithThreeDashes) {
  struct TCase {
    const char *Braced;
    const char *Imported;
  } cases[] = {
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9"},
      {"{00000000-0000-0000-0000-000000000000}", "000000000000-0000-0000-000000000000"},
  };
  for (const TCase &c : cases) {
    std::string text = ImportGUIDText(foundation::TextToGUID(c.Braced));
    EXPECT_EQ(text, c.Imported);
    // The braced form has 38 characters. Without its two braces and the first of its four dashes,
    // 35 are left.
    EXPECT_EQ(text.size(), 35u);
  }
}

TEST(FirebirdFieldClasses, BlobKindsHaveTheirClassesAndCellTexts) {
  struct TCase {
    int Type;
    const char *Class;
    const char *Empty;
    const char *Filled;
  } cases[] = {
      {ftGraphic, "TBRNPictureField", "(Picture)", "(PICTURE)"},
      {ftParadoxOle, "TBRNMultiMediaField", "(MultiMedia)", "(MULTIMEDIA)"},
      {ftTypedBinary, "TBRNDocumentField", "(Document)", "(DOCUMENT)"},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(DataSetFieldClass(c.Type), c.Class);
    // A new field starts as null and shows the mixed-case text. Once IsNull is false, the upper
    // case text tells the user that the cell holds something.
    auto field = CreateBlobField(c.Type);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetClassDesc(), c.Empty);
    field->IsNull = false;
    EXPECT_EQ(field->GetClassDesc(), c.Filled);
  }
  EXPECT_EQ(DataSetFieldClass(ftFloat), "TIBOFloatField");
  EXPECT_EQ(DataSetFieldClass(ftBlob), "");
  // Answers for ftBlob alone, a type that has no class of its own, as the check above shows.
  struct TOwnBlobs : TFieldClassNames {
    std::string FieldClass(int type) override { return type == ftBlob ? std::string("TOwnBlobField") : std::string(); }
  } own;
  // The service is registered until the end of the test. own is declared before it and so outlives
  // the registration.
  foundation::TScopedService<TFieldClassNames> registered(own);
  EXPECT_EQ(DataSetFieldClass(ftBlob), "TOwnBlobField");
  // The registered service gives no name for ftGraphic, so the built-in class still applies.
  EXPECT_EQ(DataSetFieldClass(ftGraphic), "TBRNPictureField");
}

} // namespace
} // namespace bravel::database
