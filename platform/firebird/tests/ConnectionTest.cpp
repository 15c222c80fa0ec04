// The access layer against the embedded engine: create, attach, statements
// with parameters, blobs, info items, errors and the trace hook.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Monitor.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace bravel::firebird {
namespace {

// Runs the access layer against a real database file that the suite creates once, with a single
// table T, and removes at the end. The tests attach to it on their own connections, apart from the
// one that wants a missing file. T is shared and not emptied between tests: the first test commits
// two rows and expects to find no others, so another test that writes has to roll back. The trace
// settings are process-wide and have to be put back too. The VARYING test at the end needs no
// database.
class FirebirdConnectionTest : public ::testing::Test {
protected:
  // Runs once before the first test. The local connection ends with this function, while the file
  // and its table stay for the tests.
  static void SetUpTestSuite() {
    Folder = testing::PrepareTestEngine("connection");
    TConnection connection({Folder + "/a.fdb", "SYSDBA", "", "UTF8"});
    connection.Create();
    connection.ExecuteImmediate("CREATE TABLE T (ID VARCHAR(40), N INTEGER, D NUMERIC(10,2), F DOUBLE PRECISION, "
                                "S TIMESTAMP, B BLOB SUB_TYPE 0 SEGMENT SIZE 32000, C CHAR(5))");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }

  // Makes a new attachment on each call, owned by the caller.
  static std::unique_ptr<TConnection> Open() {
    auto connection = std::make_unique<TConnection>(TConnectParams{Folder + "/a.fdb", "SYSDBA", "", "UTF8"});
    connection->Open();
    return connection;
  }

  // Set once for the suite; the path of the database is built from it.
  static std::string Folder;
};
std::string FirebirdConnectionTest::Folder;

TEST_F(FirebirdConnectionTest, ValuesGoInAndComeBackByType) {
  TConnection connection({Folder + "/a.fdb", "SYSDBA", "", "UTF8"});
  connection.Open();
  std::string blob;
  // Longer than two of SetBlob's 32000-byte segments and than two of AsBlob's buffers, so both
  // loops go round three times. Steps of 7 pass through all 256 byte values, zero among them.
  for (int i = 0; i < 70000; ++i)
    blob += char(i * 7);
  // A leap day with milliseconds, so that day count and fraction are both put to the test.
  rtl::TDateTime stamp = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 10, 250);
  {
    TTransaction transaction(connection);
    TStatement insert(transaction, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(insert.ParamCount(), 7);
    insert.SetString(0, "r\xC3\xA9sum\xC3\xA9");
    insert.SetInt64(1, -42);
    // Text for a NUMERIC(10,2) column: the server converts it, and it is read back below with both
    // decimal places.
    insert.SetString(2, "12.5");
    insert.SetDouble(3, 0.1);
    insert.SetDateTime(4, stamp);
    insert.SetBlob(5, blob);
    insert.SetString(6, "ab");
    insert.Execute();
    // The second run changes the length of the text and makes the rest null, on the same prepared
    // statement.
    insert.SetString(0, "empty");
    for (int i = 1; i < 7; ++i)
      insert.SetNull(i);
    insert.Execute();
  }
  // Auto-commit: a second transaction sees both rows.
  TTransaction reader(connection);
  // The row with N = -42 comes first and the one with a null N last, whichever was stored first.
  TStatement select(reader, "SELECT ID, N, D, F, S, B, C FROM T ORDER BY N NULLS LAST");
  ASSERT_TRUE(select.IsSelect());
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.AsString(0), "r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(select.AsInt64(1), -42);
  // Stored as 1250 at scale -2, hence the zero at the end.
  EXPECT_EQ(select.AsString(2), "12.50");
  EXPECT_DOUBLE_EQ(select.AsDouble(3), 0.1);
  // The time passes through whole client units, so it is compared within 1e-9 of a day, which is
  // about 0.09 milliseconds.
  EXPECT_NEAR(select.AsDateTime(4), stamp, 1e-9);
  EXPECT_EQ(select.AsBlob(5), blob);
  // The CHAR(5) column comes back padded, and AsString takes the blanks off.
  EXPECT_EQ(select.AsString(6), "ab");
  // The column is named N; the lower-case name is found by ColumnIndex's second pass.
  EXPECT_EQ(select.ColumnIndex("n"), 1);
  ASSERT_TRUE(select.Fetch());
  for (int i = 1; i < 7; ++i)
    EXPECT_TRUE(select.IsNull(i)) << i;
  EXPECT_EQ(select.AsBlob(5), "");
  // Holds only while T has no rows but these two.
  EXPECT_FALSE(select.Fetch());
}

// A fixed-size text column loses its padding blanks; one of octets (a GUID
// column) keeps every byte, blanks and zeros at its end included.
TEST_F(FirebirdConnectionTest, FixedOctetsComeBackWholeWhereFixedTextIsTrimmed) {
  TConnection connection({Folder + "/a.fdb", "SYSDBA", "", "UTF8"});
  connection.Open();
  TTransaction transaction(connection);
  TStatement select(transaction, "SELECT CAST(x'41A0200020' AS CHAR(5) CHARACTER SET OCTETS), "
                                 "CAST(x'4120' AS CHAR(4) CHARACTER SET OCTETS), CAST('ab' AS CHAR(4)) "
                                 "FROM RDB$DATABASE");
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The blank at the end has to stay.
  EXPECT_EQ(select.AsString(0), std::string("\x41\xA0\x20\x00\x20", 5));
  // The server fills octets up with zero bytes, not blanks, so the two bytes come back as four.
  EXPECT_EQ(select.AsString(1), std::string("\x41\x20\x00\x00", 4));
  EXPECT_EQ(select.AsString(2), "ab");
}

// Scaled whole numbers read as decimal text with every place of their scale,
// and text read without a copy gives the same as a copy.
TEST_F(FirebirdConnectionTest, ScaledNumbersReadAsTheirDecimalText) {
  auto connection = Open();
  TTransaction transaction(*connection);
  // -0.05 has a whole part of zero, which can't carry the sign. The two values in NUMERIC(18,4)
  // are the lowest and highest int64_t, where negating or scaling could overflow.
  const struct {
    const char *Expression, *Expected;
  } cases[] = {
      {"CAST(-0.05 AS NUMERIC(10,2))", "-0.05"},
      {"CAST(0 AS NUMERIC(10,2))", "0.00"},
      {"CAST(-12.34 AS NUMERIC(10,2))", "-12.34"},
      {"CAST(-3.5 AS NUMERIC(4,1))", "-3.5"},
      {"CAST(7.001 AS NUMERIC(18,3))", "7.001"},
      {"CAST(-922337203685477.5808 AS NUMERIC(18,4))", "-922337203685477.5808"},
      {"CAST(922337203685477.5807 AS NUMERIC(18,4))", "922337203685477.5807"},
      {"CAST(-42 AS INTEGER)", "-42"},
      {"CAST('ab' AS CHAR(5))", "ab"},
      {"CAST(NULL AS VARCHAR(5))", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Expression);
    TStatement select(transaction, std::string("SELECT ") + c.Expression + " FROM RDB$DATABASE");
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // Filled beforehand, so that a reader returning old scratch contents would show; the null case
    // returns without writing to it.
    std::string scratch = "left over";
    EXPECT_EQ(select.TextOf(0, scratch), c.Expected);
    EXPECT_EQ(select.AsString(0), c.Expected);
  }
}

// A parameter keeps its value between runs and may be set as another type
// (or to a text of another length) for the next run; nothing is read before
// the first fetch.
TEST_F(FirebirdConnectionTest, ParametersSetAsAnotherTypeBetweenRunsGoInAsTheirNewValue) {
  auto connection = Open();
  // Without auto-commit, so that the Rollback at the end takes the rows away again.
  TTransaction transaction(*connection, false);
  TStatement insert(transaction, "INSERT INTO T (ID, N, C) VALUES (?, ?, ?)");
  insert.SetString(0, "retyped");
  insert.SetInt64(1, 1);
  // An empty text makes a message field of length 0.
  insert.SetString(2, "");
  insert.Execute();
  // N changes from a 64-bit integer to a text of one byte, and C from length 0 to 5; either is
  // enough for a new layout.
  insert.SetString(1, "2");
  insert.SetString(2, "abcde");
  insert.Execute();
  // Only N is set, now as a double. ID and C must go in with their earlier values, copied into the
  // new layout.
  insert.SetDouble(1, 3);
  insert.Execute();
  TStatement select(transaction, "SELECT N, C FROM T WHERE ID = ? ORDER BY N");
  select.SetString(0, "retyped");
  // Asked before Execute: the constructor marked the columns null.
  EXPECT_TRUE(select.IsNull(0));
  select.Execute();
  std::vector<std::string> rows;
  while (select.Fetch())
    rows.push_back(select.AsString(0) + "|" + select.AsString(1));
  // The first row's C was empty, came back as five blanks and was trimmed to nothing.
  EXPECT_EQ(rows, (std::vector<std::string>{"1|", "2|abcde", "3|abcde"}));
  // Leaves T as it was, which the test that counts on two rows needs.
  transaction.Rollback();
}

TEST_F(FirebirdConnectionTest, InfoItemsDescribeTheDatabase) {
  auto connection = Open();
  auto info = connection->DatabaseInfo({diPageSize, diODSVersion, diSQLDialect, diReadOnly, diSizeInPages});
  EXPECT_EQ(info[diPageSize], 4096);
  EXPECT_EQ(info[diODSVersion], 12);
  EXPECT_EQ(info[diSQLDialect], 3);
  EXPECT_EQ(info[diReadOnly], 0);
  // The size depends on what has been stored so far, so it is only required to be positive.
  EXPECT_GT(info[diSizeInPages], 0);
}

TEST_F(FirebirdConnectionTest, ErrorsCarryTheServersLines) {
  struct TCase {
    const char *SQL;
    const char *Line;
    int SQLCode;
  } cases[] = {
      {"SELECT * FROM NO_SUCH_TABLE", "Table unknown", -204},
      {"SELEC 1 FROM RDB$DATABASE", "Token unknown", -104},
  };
  auto connection = Open();
  TTransaction transaction(*connection);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.SQL);
    try {
      // Preparing happens in the constructor, so the error is thrown here, without an Execute. The
      // next case then uses the same transaction.
      TStatement statement(transaction, c.SQL);
      FAIL() << "prepared";
    } catch (const EFirebirdError &error) {
      EXPECT_EQ(error.SQLCode(), c.SQLCode);
      EXPECT_NE(error.Message().find(c.Line), std::string::npos) << error.Message();
      // A server error comes as several lines, and all of them must be kept, not just the first.
      EXPECT_GT(error.Lines().size(), 1u);
    }
  }
}

TEST_F(FirebirdConnectionTest, MissingDatabaseFailsAndCreatesNothing) {
  TConnection connection({Folder + "/missing.fdb", "SYSDBA", "", ""});
  EXPECT_THROW(connection.Open(), EFirebirdError);
  EXPECT_FALSE(connection.IsOpen());
  // Opening must not create the file as Create would.
  EXPECT_FALSE(std::filesystem::exists(Folder + "/missing.fdb"));
}

TEST_F(FirebirdConnectionTest, TraceHookSeesSelectedGroupsOnly) {
  std::vector<std::string> texts;
  // The handler holds a reference to texts, so it has to be removed before this function returns.
  SetMonitorHandler([&](const std::string &text) { texts.push_back(text); });
  // The group lets statement texts through and the step mask narrows them to preparing. The
  // allocate, describe and execute texts of the same statement must be dropped.
  SetMonitorGroups(mgStatement, sgPrepare);
  SetMonitorEnabled(true);
  {
    auto connection = Open();
    TTransaction transaction(*connection);
    TStatement statement(transaction, "SELECT 1 FROM RDB$DATABASE");
    statement.Execute();
  }
  // Switched off and cleared because the settings would otherwise outlast the test.
  SetMonitorEnabled(false);
  SetMonitorHandler(nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "[Statement] Prepare: SELECT 1 FROM RDB$DATABASE");
}

// Misuse of a statement is refused with a text that names its cause.
TEST_F(FirebirdConnectionTest, StatementMisuseIsRefusedWithItsCause) {
  auto connection = Open();
  TTransaction transaction(*connection);
  // Not executed at all; its single parameter is there for the index and length checks, which fail
  // before the server is asked.
  TStatement update(transaction, "UPDATE T SET N = 1 WHERE ID = ?");
  TStatement select(transaction, "SELECT CAST('abc' AS VARCHAR(10)) AS V, CAST(7 AS INTEGER) AS N, "
                                 "CAST(' 12 ' AS CHAR(4)) AS C, CAST('xyz' AS BLOB SUB_TYPE 0) AS B "
                                 "FROM RDB$DATABASE");
  select.Execute();
  // This row stays current for the cases below, which read from it without another fetch.
  ASSERT_TRUE(select.Fetch());
  // The blanks on both sides of ' 12 ' are ignored by the number readers.
  EXPECT_EQ(select.AsInt64(2), 12);
  EXPECT_EQ(select.AsDouble(2), 12.0);
  struct TCase {
    const char *Title;
    std::function<void()> Misuse;
    const char *Expected;
  } cases[] = {
      {"parameter past the last", [&] { update.SetNull(1); }, "Parameter index out of range: 1"},
      {"negative parameter", [&] { update.SetInt64(-1, 0); }, "Parameter index out of range: -1"},
      {"text too long", [&] { update.SetString(0, std::string(40000, 'x')); }, "Text parameter too long"},
      {"column past the last", [&] { select.AsString(4); }, "Column index out of range: 4"},
      {"text as integer", [&] { select.AsInt64(0); }, "Column is not a number: V"},
      {"text as double", [&] { select.AsDouble(0); }, "Column is not a number: V"},
      {"blob as integer", [&] { select.AsInt64(3); }, "Column is not a number: B"},
      {"integer as date", [&] { select.AsDateTime(1); }, "Column is not a date or time: N"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Title);
    try {
      c.Misuse();
      // Records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const EFirebirdError &error) {
      // These mistakes have to be caught on the client's side, so an error from the server counts
      // as a failure too.
      ADD_FAILURE() << "a server error: " << error.Message();
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), c.Expected);
    }
  }
}

// The client library's VARYING buffer: a two-byte length, then room for
// the declared length. A length past that room is refused, not read.
TEST_F(FirebirdConnectionTest, PreparedStatementsDescribeColumnsAndParameters) {
  auto connection = Open();
  TTransaction transaction(*connection);
  TStatement statement(transaction, "SELECT ID, N AS COUNTED, D, B, C, CAST(ID AS CHAR(16) CHARACTER SET OCTETS) AS G, "
                                    "CAST(NULL AS BLOB SUB_TYPE 1) AS M FROM T WHERE N > ? AND ID = ?");
  struct TCase {
    const char *Name, *Alias, *Relation;
    int SQLType, SubType, CharacterSet, Length, Scale;
  };
  // UTF8 (4) text takes four bytes a character; NUMERIC(10,2) is a 64-bit
  // integer of scale -2 and sub type 1.
  const TCase cases[] = {
      {"ID", "ID", "T", 449, 0, 4, 160, 0},
      {"N", "COUNTED", "T", 497, 0, 0, 4, 0},
      {"D", "D", "T", 581, 1, 0, 8, -2},
      {"B", "B", "T", 521, 0, 0, 8, 0},
      {"C", "C", "T", 453, 0, 4, 20, 0},
      {"CAST", "G", "", 453, 0, 1, 16, 0},
      {"CAST", "M", "", 521, 1, 4, 8, 0},
  };
  // Stops the test on a wrong count, since the loop below uses the column number as an index into
  // cases.
  ASSERT_EQ(statement.ColumnCount(), int(std::size(cases)));
  for (int i = 0; i < statement.ColumnCount(); ++i) {
    const TCase &expected = cases[i];
    const TColumnDescription &column = statement.ColumnDescription(i);
    SCOPED_TRACE(expected.Alias);
    EXPECT_EQ(column.Name, expected.Name);
    EXPECT_EQ(column.Alias, expected.Alias);
    EXPECT_EQ(column.Relation, expected.Relation);
    EXPECT_EQ(column.SQLType, expected.SQLType);
    EXPECT_EQ(column.SubType, expected.SubType);
    EXPECT_EQ(column.CharacterSet, expected.CharacterSet);
    EXPECT_EQ(column.Length, expected.Length);
    EXPECT_EQ(column.Scale, expected.Scale);
  }
  ASSERT_EQ(statement.ParamCount(), 2);
  // The nullable bit is masked out, as only the type is of interest: 496 is the 32-bit integer of
  // N and 448 the varying text of ID.
  EXPECT_EQ(statement.ParamDescription(0).SQLType & ~1, 496);
  EXPECT_EQ(statement.ParamDescription(1).SQLType & ~1, 448);
  // Forty characters of four bytes each.
  EXPECT_EQ(statement.ParamDescription(1).Length, 160);
  // The seven columns are 0 to 6, so 7 is the first one past the end.
  EXPECT_THROW(statement.ColumnDescription(7), rtl::Exception);
  EXPECT_THROW(statement.ParamDescription(-1), rtl::Exception);
}

// The declared length is 4, so a length of 4 is the last accepted and 5 the first refused. 0xFFFF
// would be -1 if it were read as a signed number, and so slip under the limit.
TEST(FirebirdVarying, LengthIsCheckedAgainstTheDeclaredLength) {
  struct TCase {
    uint16_t Length;
    const char *Expected; // nullptr: refused
  } cases[] = {{0, ""}, {3, "abc"}, {4, "abcd"}, {5, nullptr}, {0xFFFF, nullptr}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Length);
    // Room for the length and the four declared bytes, nothing more.
    char buffer[2 + 4];
    std::memcpy(buffer, &c.Length, 2);
    std::memcpy(buffer + 2, "abcd", 4);
    if (c.Expected) {
      EXPECT_EQ(VaryingText(buffer, 4, "NAME"), c.Expected);
      continue;
    }
    try {
      VaryingText(buffer, 4, "NAME");
      ADD_FAILURE() << "read";
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), "The value of column NAME is " + std::to_string(c.Length) +
                                     " bytes long, longer than its declared length of 4.");
    }
  }
}

} // namespace
} // namespace bravel::firebird
