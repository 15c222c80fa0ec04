// The ODBC dialects without a server: the statements of column changes per
// dialect against committed goldens, the dialect chosen by DBMS name, type
// texts, field kinds and the driver's text helpers.
#include "database/drivers/ODBCDialects.h"
#include "database/drivers/ODBCConnection.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/drivers/tests/ODBCCases.h"
#include "database/drivers/tests/ODBCTestSources.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;
using namespace testing;

// A dialect as it acts on a server that quotes with quote and answers "C1"
// to every schema lookup (or nothing, when NoAnswers), which it records.
template <class TDialect> class TOffline : public TDialect {
public:
  // FLookups is a reference, so the caller's vector must outlive the dialect; RunCase declares
  // lookups before the driver for that reason. The lookups made through the dialect are read back
  // from that vector afterwards.
  TOffline(TDatabase &database, std::string quote, std::vector<std::string> &lookups, bool noAnswers = false)
      : TDialect(database), NoAnswers(noAnswers), FQuote(std::move(quote)), FLookups(lookups) {}
  // QuoteIdentifier works from this answer, so no connection is needed to learn the quote.
  // MakeOffline passes a backtick for MySQL and ACCESS and a double quote for the others; a single
  // space stands for a server without identifier quotes.
  std::string GetIdentifierQuotes() override { return FQuote; }
  std::vector<std::string> LookupValues(const std::string &sql, const std::string &column) override {
    // Recorded before the answer is chosen, so a lookup shows in the golden even when NoAnswers
    // makes it come back empty. A column is appended after two spaces: the query "SELECT x" for
    // column "name" is kept as "SELECT x  [name]", and without a column the query is kept as it
    // is.
    FLookups.push_back(sql + (column.empty() ? "" : "  [" + column + "]"));
    // The same single value answers whatever is asked, so "C1" in a golden statement can mark a
    // name that came from the schema. The empty vector plays a server that finds nothing.
    return NoAnswers ? std::vector<std::string>{} : std::vector<std::string>{"C1"};
  }
  bool NoAnswers = false;

private:
  std::string FQuote;
  std::vector<std::string> &FLookups;
};


// Names are compared exactly here, case included, unlike the registry's choice tested below:
// "MariaDB" or "Oracle" in capitals would get the generic dialect from this function. The result
// keeps references to database and lookups, so both must live longer than it does.
std::unique_ptr<TODBCImplementation> MakeOffline(const std::string &dbmsName, TDatabase &database,
                                                 std::vector<std::string> &lookups, bool noAnswers = false) {
  if (dbmsName == "Microsoft SQL Server")
    return std::make_unique<TOffline<TDBMSSQL>>(database, "\"", lookups, noAnswers);
  if (dbmsName == "MySQL")
    return std::make_unique<TOffline<TDBMySQL>>(database, "`", lookups, noAnswers);
  if (dbmsName == "Oracle")
    return std::make_unique<TOffline<TDBOracle>>(database, "\"", lookups, noAnswers);
  if (dbmsName == "InterBase6")
    return std::make_unique<TOffline<TDBFireBird_ODBC>>(database, "\"", lookups, noAnswers);
  if (dbmsName == "ACCESS")
    return std::make_unique<TOffline<TDBMSAccess>>(database, "`", lookups, noAnswers);
  // Names not listed above end here, "SQLite" among them, which is how the generic dialect's cases
  // are run.
  return std::make_unique<TOffline<TDBGenericODBC>>(database, "\"", lookups, noAnswers);
}

// An outside database whose handle has no driver of its own to speak of:
// the fields only need it to be external.
std::unique_ptr<TDatabase> OutsideHandle(const std::string &dbmsName) {
  auto address = std::make_unique<TDBAddress>("ODBC", "", "", "", "DSN=none");
  // Set while address still owns the object: after the std::move on the next line the pointer is
  // null.
  address->DBMSName = dbmsName;
  // The seventh argument is true, as it is for the handles that call Connect themselves.
  // DiagnosticsTravelWithTheirSQLState passes false and expects the constructor itself to fail on
  // a missing data source, which "DSN=none" would also do.
  return std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, true, "", true);
}

// The statements and lookups of one case as the golden shows them.
std::string RunCase(const TChangeCase &c) {
  // Declared first, so that errors shown while the handle and driver work are collected in
  // services.Errors, and so that it is destroyed after them.
  TRecordingServices services;
  std::unique_ptr<TDatabase> handle = OutsideHandle(c.DBMSName);
  std::vector<std::string> lookups;
  // The order of the locals matters: driver refers to handle and lookups, and change below is
  // built on driver. Destruction runs backwards, so each goes before what it refers to.
  std::unique_ptr<TODBCImplementation> driver = MakeOffline(c.DBMSName, *handle, lookups, c.NoLookups);
  // A refused change writes nothing: the refusal is the case's result.
  std::unique_ptr<TCaseScript> change;
  std::string refusal;
  try {
    // If the constructor throws, the assignment does not happen and change stays null. A refused
    // case therefore shows its header, lookups, shown errors and the refusal, but no statements.
    change = std::make_unique<TCaseScript>(*driver, handle.get(), c);
  } catch (const rtl::Exception &error) {
    refusal = error.Message();
  }
  // The prefixes are read again by the tests: "== " starts a case and names it in a failure, and
  // "--" marks lines that are not statements. The order of header, lookups, shown errors, refusal
  // and statements is part of the golden, so changing it means rewriting the golden file.
  std::string text = "== " + c.DBMSName + ": " + c.Name + "\n";
  for (const std::string &lookup : lookups)
    text += "-- lookup: " + lookup + "\n";
  for (const std::string &error : services.Errors)
    text += "-- shown: " + error + "\n";
  if (!refusal.empty())
    text += "-- refused: " + refusal + "\n";
  if (change)
    for (const std::string &line : change->Lines())
      text += line + "\n";
  return text;
}

TEST(ODBCDialects, ColumnChangesWriteTheGoldenStatements) {
  std::vector<TChangeCase> cases = ReadCases();
  // Stops a run whose case file came back empty or cut short, before it could compare next to
  // nothing or overwrite the golden with it.
  ASSERT_GT(cases.size(), 20u);
  std::string actual;
  for (const TChangeCase &c : cases)
    actual += RunCase(c);
  const std::string golden = DataFolder + "expected.sql";
  // Being set is enough: even an empty value gives a non-null pointer and rewrites the golden.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS")) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the test leaves. The skip then keeps a rewriting run from counting as a passed comparison.
    std::ofstream(golden, std::ios::binary) << actual;
    GTEST_SKIP() << "rewrote " << golden;
  }
  std::string expected = ReadFile(golden);
  // Compared case by case so that a failure names its case.
  std::istringstream expectedLines(expected), actualLines(actual);
  std::string expectedLine, actualLine, current;
  int line = 0;
  while (true) {
    // Both sides are read on each pass before the end is tested, so the two texts stay in step and
    // neither read is cut off by the other's result.
    bool moreExpected = bool(std::getline(expectedLines, expectedLine));
    bool moreActual = bool(std::getline(actualLines, actualLine));
    ++line;
    if (!moreExpected && !moreActual)
      break;
    if (moreActual && actualLine.rfind("== ", 0) == 0)
      current = actualLine;
    ASSERT_EQ(moreExpected ? expectedLine : "<end>", moreActual ? actualLine : "<end>")
        << "line " << line << " in " << current;
  }
}

TEST(ODBCDialects, EveryGeneratedIdentifierIsQuoted) {
  // No statement of the goldens names the table bare: each of them quotes
  // it, DROP INDEX included.
  std::istringstream in(ReadFile(DataFolder + "expected.sql"));
  std::string line;
  int statements = 0;
  while (std::getline(in, line)) {
    if (line.rfind("==", 0) == 0 || line.rfind("--", 0) == 0 || line == "go")
      continue;
    ++statements;
    SCOPED_TRACE(line);
    // A quoted name has its quote between the space and the word, as in ALTER TABLE "Order Lines",
    // so the search for a space followed by Order Lines only hits a bare name.
    EXPECT_EQ(line.find(" Order Lines"), std::string::npos);
    if (line.rfind("DROP INDEX", 0) == 0) {
      // An index name starting with IX_ must follow directly on a double quote, so this also
      // requires that the DROP INDEX statements in the golden come from dialects quoting that way.
      EXPECT_NE(line.find("\"IX_"), std::string::npos);
    }
  }
  // Without this count an empty golden would pass, as the loop would have nothing to check.
  EXPECT_GT(statements, 30);
}

TEST(ODBCDialects, ChosenByTheReportedDBMSName) {
  // The registry is shared by the whole process. Clearing it first keeps drivers left by another
  // test from taking part in the choice, and the clearing at the end does the same for later
  // tests.
  ClearDriverRegistry();
  RegisterODBCDrivers();
  struct TCase {
    const char *DBMSName;
    // Lambdas without captures convert to this plain function pointer. The dynamic_cast also
    // accepts classes derived from the one named.
    bool (*Is)(TDBImplementation *);
  } cases[] = {
      {"Microsoft SQL Server", [](TDBImplementation *d) { return dynamic_cast<TDBMSSQL *>(d) != nullptr; }},
      {"microsoft sql server", [](TDBImplementation *d) { return dynamic_cast<TDBMSSQL *>(d) != nullptr; }},
      {"MySQL", [](TDBImplementation *d) { return dynamic_cast<TDBMySQL *>(d) != nullptr; }},
      {"MariaDB", [](TDBImplementation *d) { return dynamic_cast<TDBMySQL *>(d) != nullptr; }},
      {"Oracle", [](TDBImplementation *d) { return dynamic_cast<TDBOracle *>(d) != nullptr; }},
      {"InterBase6", [](TDBImplementation *d) { return dynamic_cast<TDBFireBird_ODBC *>(d) != nullptr; }},
      {"SQLite", [](TDBImplementation *d) { return dynamic_cast<TDBGenericODBC *>(d) != nullptr; }},
      {"ACCESS", [](TDBImplementation *d) { return dynamic_cast<TDBMSAccess *>(d) != nullptr; }},
      {"Access", [](TDBImplementation *d) { return dynamic_cast<TDBMSAccess *>(d) != nullptr; }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.DBMSName);
    std::unique_ptr<TDatabase> handle = OutsideHandle(c.DBMSName);
    // The rows in different spelling, "microsoft sql server" and "Access", show that the choice
    // ignores case. "MariaDB" shares the MySQL dialect.
    EXPECT_TRUE(c.Is(handle->GetImplementation()));
  }
  EXPECT_TRUE(FindODBCDialect("oracle"));
  // FindODBCDialect has no fallback of its own: a name that was not registered gives an empty
  // result, not the generic dialect.
  EXPECT_FALSE(FindODBCDialect("Nothing"));
  ClearDriverRegistry();
  ClearODBCDialects();
}

TEST(ODBCDialects, TypeTexts) {
  struct TCase {
    const char *DBMSName;
    const char *Type;
    int Code;
    int Size;
    int Scale;
    const char *Text;
  } cases[] = {
      {"Microsoft SQL Server", "VARCHAR", 12, 50, 0, "VARCHAR (50)"},
      {"Microsoft SQL Server", "DECIMAL", 3, 10, 2, "DECIMAL (10,2)"},
      {"Microsoft SQL Server", "MONEY", 3, 19, 4, "MONEY"},
      {"Microsoft SQL Server", "SMALLMONEY", 3, 10, 4, "SMALLMONEY"},
      {"Microsoft SQL Server", "NVARCHAR", -9, 40, 0, "NVARCHAR (40)"},
      {"Microsoft SQL Server", "NTEXT", -10, 40, 0, "NTEXT"},
      {"Microsoft SQL Server", "UNIQUEIDENTIFIER", -11, 16, 0, "UNIQUEIDENTIFIER"},
      {"Microsoft SQL Server", "TIMESTAMP", -2, 8, 0, "TIMESTAMP"},
      {"MySQL", "INT UNSIGNED", 4, 10, 0, "INT UNSIGNED (10)"},
      {"MySQL", "FLOAT", 7, 8, 0, "FLOAT (8,2)"},
      {"MySQL", "DECIMAL", 3, 10, 4, "DECIMAL (10,2)"},
      {"MySQL", "DATE", 9, 10, 0, "DATE"},
      {"InterBase6", "BLOB", -4, 0, 0, "BLOB (32000)"},
      {"InterBase6", "CHAR", 1, 8, 0, "CHAR (8)"},
      {"InterBase6", "BIT", -7, 0, 0, "BIT (1)"},
      {"SQLite", "NUMERIC", 2, 12, 3, "NUMERIC (12,3)"},
      {"SQLite", "INTEGER", 4, 10, 0, "INTEGER"},
      {"ACCESS", "VARCHAR", 12, 50, 0, "VARCHAR (50)"},
      {"ACCESS", "DECIMAL", 2, 18, 4, "DOUBLE"},
      {"ACCESS", "decimal", 2, 18, 4, "DOUBLE"},
      {"ACCESS", "CURRENCY", 2, 19, 4, "CURRENCY"},
      {"ACCESS", "LONGCHAR", -1, 0, 0, "LONGCHAR"},
      {"ACCESS", "LONGBINARY", -4, 0, 0, "LONGBINARY"},
      {"ACCESS", "BINARY", -2, 16, 0, "BINARY (16)"},
      {"ACCESS", "COUNTER", 4, 10, 0, "COUNTER"},
  };
  // The rows cover how size and scale enter the text. "VARCHAR" with 50 gives "VARCHAR (50)" and
  // "DECIMAL" with 10 and 2 gives "DECIMAL (10,2)", while MONEY drops both numbers. InterBase6
  // fills in a size of 0, with 32000 for BLOB and 1 for BIT. ACCESS writes DOUBLE for DECIMAL in
  // either case of the name.
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.DBMSName) + " " + c.Type);
    std::unique_ptr<TDatabase> handle = OutsideHandle(c.DBMSName);
    std::vector<std::string> lookups;
    std::unique_ptr<TODBCImplementation> driver = MakeOffline(c.DBMSName, *handle, lookups);
    TDBDataTypeReference type(c.Type, c.Code);
    TDBFieldOptions options;
    options.Size = c.Size;
    options.Scale = c.Scale;
    EXPECT_EQ(driver->GetTypeText(type, options, true), c.Text);
  }
}

TEST(ODBCDialects, NumbersKeepTheirPrecisionAndScale) {
  // A scale makes a fixed decimal, a BIGINT stays an integer of 64 bits.
  struct TCase {
    // Kind depends on the numbers and not on the code alone. Code 2 without a scale is gdtInteger
    // at size 9, gdtBigInt at 15 and gdtFixedDecimal at 30. Code 3 is gdtCurrency for (10,2) but
    // gdtFixedDecimal for (18,6) and (20,2).
    int Code;
    int Size;
    int Scale;
    bool AutoIncrement;
    int Kind;
  } cases[] = {
      {2, 10, 2, false, gdtFixedDecimal}, {2, 9, 0, false, gdtInteger},       {2, 15, 0, false, gdtBigInt},
      {2, 30, 0, false, gdtFixedDecimal}, {3, 10, 2, false, gdtCurrency},     {3, 18, 6, false, gdtFixedDecimal},
      {3, 20, 2, false, gdtFixedDecimal}, {-5, 19, 0, false, gdtBigInt},      {4, 10, 0, true, gdtAutoNumberInt},
      {-6, 3, 0, false, gdtSmallInt},     {8, 15, 0, false, gdtDouble},       {93, 19, 0, false, gdtTimeStampFloat},
      {-10, 0, 0, false, gdtMemo},        {-7, 1, 0, false, gdtYesNo},        {-3, 16, 0, false, gdtBlob},
      {-11, 36, 0, false, gdtAutoNumberGUIDString},                           {12, 20, 0, false, gdtText},
  };
  std::unique_ptr<TDatabase> handle = OutsideHandle("SQLite");
  std::vector<std::string> lookups;
  std::unique_ptr<TODBCImplementation> driver = MakeOffline("SQLite", *handle, lookups);
  TDBTableDefinition table(handle.get(), "T");
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Code) + " " + std::to_string(c.Size) + "," + std::to_string(c.Scale));
    // The new field joins the table's own field list, so it is not freed here. One table can serve
    // all cases because each looks only at the field it has just made.
    TDBFieldDefinition *field = driver->GetDataTypeManager().CreateField(&table);
    field->DataType->Code = c.Code;
    field->Options->Size = c.Size;
    field->Options->Scale = c.Scale;
    field->Options->AutoIncrement = c.AutoIncrement;
    EXPECT_EQ(driver->GetDataTypeManager().GetFieldKind(*field), c.Kind);
  }
}

TEST(ODBCDialects, SQLServerDetails) {
  TRecordingServices services;
  std::unique_ptr<TDatabase> handle = OutsideHandle("Microsoft SQL Server");
  std::vector<std::string> lookups;
  TOffline<TDBMSSQL> driver(*handle, "\"", lookups);
  std::string message;
  EXPECT_TRUE(driver.CheckCharacterSet("UTF-8", message));
  // A character set that fits leaves the message untouched; only a refusal writes one.
  EXPECT_EQ(message, "");
  EXPECT_FALSE(driver.CheckCharacterSet("iso-8859-2", message));
  EXPECT_EQ(message, "The character set used in this project (iso-8859-2) is not compatible with SQL Server databases.");

  // A UNIQUEIDENTIFIER is text unless it is the row GUID column.
  TDBTableDefinition table(handle.get(), "T");
  // The cast checks that the dialect makes its own field class, which holds IsRowGuid and
  // ColumnLength. A new field starts as VARCHAR.
  auto *guid = dynamic_cast<TMSSQLDBFieldDefinition *>(driver.GetDataTypeManager().CreateField(&table));
  ASSERT_NE(guid, nullptr);
  EXPECT_EQ(guid->DataType->Name, "VARCHAR");
  // Only the code changes and the name still says VARCHAR, so what follows is decided by the code
  // together with IsRowGuid.
  guid->DataType->Code = -11;
  EXPECT_EQ(driver.GetDataTypeManager().GetFieldKind(*guid), gdtText);
  EXPECT_EQ(driver.GetDataTypeManager().GetTextSubKind(*guid), 2);
  guid->IsRowGuid = true;
  EXPECT_EQ(driver.GetDataTypeManager().GetFieldKind(*guid), gdtAutoNumberGUIDString);

  // Copies lose one outer pair of brackets of a default, and take the
  // column length as their size.
  struct TCase {
    const char *Default;
    const char *Copied;
  } defaults[] = {{"(0)", "0"}, {"0", "0"}, {"(1)+(2)", "1)+(2"}, {"(", "("}};
  for (const TCase &c : defaults) {
    SCOPED_TRACE(c.Default);
    // The source field is reused, so both values are set again on each pass. A lone "(" stays as
    // it is because it has no partner to be removed with.
    guid->Options->DefaultValue = c.Default;
    guid->ColumnLength = 16;
    TDBTableDefinition target(handle.get(), "U");
    TDBFieldDefinition *copy = driver.GetDataTypeManager().CreateField(&target);
    guid->CopyTo(*copy);
    EXPECT_EQ(copy->Options->DefaultValue, c.Copied);
    EXPECT_EQ(copy->Options->Size, 16);
  }

  // A constraint name is found only when the column's first constraint is
  // of the asked kind.
  struct TLookup : TDBMSSQL {
    using TDBMSSQL::TDBMSSQL;
    std::vector<std::string> First, Kinds;
    std::vector<std::string> LookupValues(const std::string &sql, const std::string &column) override {
      (void)column;
      // Tells the two queries of FindConstraintName apart by the view they read: the one on
      // CONSTRAINT_COLUMN_USAGE gets the column's constraints, any other gets the table's
      // constraints of the asked kind.
      return sql.find("CONSTRAINT_COLUMN_USAGE") != std::string::npos ? First : Kinds;
    }
  } lookup(*handle);
  lookup.First = {"FK_A"};
  lookup.Kinds = {"PK_T"};
  // The column's constraint is FK_A while the kind's list holds only PK_T, so nothing matches and
  // the name is empty. Once the list also holds FK_A, the next call returns it.
  EXPECT_EQ(lookup.FindConstraintName("A", "T", "PRIMARY KEY"), "");
  lookup.Kinds = {"PK_T", "FK_A"};
  EXPECT_EQ(lookup.FindConstraintName("A", "T", "FOREIGN KEY"), "FK_A");
}

TEST(ODBCDialects, AccessDetails) {
  TRecordingServices services;
  std::unique_ptr<TDatabase> handle = OutsideHandle("ACCESS");
  std::vector<std::string> lookups;
  TOffline<TDBMSAccess> driver(*handle, "`", lookups);

  // The file is the DBQ value, braces and all of the driver's quoting
  // taken off; without one there is none.
  struct TConnection {
    const char *Text;
    const char *File;
  } connections[] = {
      {"Driver=MDBTools;DBQ=/data/shop.mdb;", "/data/shop.mdb"},
      {"dbq = /data/shop.mdb ;PWD=x", "/data/shop.mdb"},
      {"Driver=MDBTools;DBQ={/data/a;b}}c.mdb};PWD=x", "/data/a;b}c.mdb"},
      {"Driver=MDBTools;PWD={DBQ=/not/this.mdb}", ""},
      {"Driver=MDBTools", ""},
      {"", ""},
  };
  // The key is matched without regard to case or to spaces around it. In the braced value the
  // semicolon does not end the text and "}}" stands for one brace, giving /data/a;b}c.mdb. A DBQ=
  // inside the braces of PWD is part of the password, so that row has no file.
  for (const TConnection &c : connections) {
    SCOPED_TRACE(c.Text);
    auto address = std::make_unique<TDBAddress>("ODBC", "", "", "", c.Text);
    address->DBMSName = "ACCESS";
    TDatabase other(std::move(address), false, "", "", false, false, true, "", true);
    TDBMSAccess access(other);
    EXPECT_EQ(access.GetConnectionText(), c.File);
  }

  EXPECT_TRUE(driver.IsFileDatabase());
  EXPECT_EQ(driver.GetDefaultFileExt(), ".mdb");
  EXPECT_EQ(driver.GetOpenFilter(), "MSAccess Files (*.mdb)|*.mdb|All Files|*.*");
  EXPECT_EQ(driver.GetFieldDefinitionFrameClass(), "TFieldDefinitionAccessFrame");
  EXPECT_EQ(driver.GetNameText("#2024-01-31#"), "2024-01-31");
  // The text between the first two # signs is taken, so "a#b#c#" gives "b"; text without them
  // comes back unchanged.
  EXPECT_EQ(driver.GetNameText("a#b#c#"), "b");
  EXPECT_EQ(driver.GetNameText("plain"), "plain");
  TSQLSyntax syntax;
  driver.GetSQLSyntax(syntax);
  EXPECT_EQ(syntax.IdentifierOpen + syntax.IdentifierClose, "[]");
  EXPECT_EQ(syntax.AltIdentifierOpen + syntax.AltIdentifierClose, "``");
  // The empty string in front makes + join text; adding single characters to each other would sum
  // their numbers.
  EXPECT_EQ(std::string() + syntax.StringQuote1 + syntax.StringQuote2 + syntax.StringQuote3, "'\"#");

  // New fields are Text, compress Unicode, and a key field's copy is
  // required.
  TDBTableDefinition table(handle.get(), "T");
  auto *field = dynamic_cast<TAccessDBFieldDefinition *>(driver.GetDataTypeManager().CreateField(&table));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->DataType->Name, "VARCHAR");
  EXPECT_EQ(field->DataType->Code, 12);
  EXPECT_TRUE(field->UnicodeCompression);
  EXPECT_FALSE(field->AllowZeroLength || field->AutoIncrement);
  for (bool key : {false, true}) {
    SCOPED_TRACE(key);
    field->Options->PrimaryKey = key;
    // Nullable is set in both passes, so the difference in the copy comes from PrimaryKey alone:
    // true stays true for an ordinary field and becomes false for a key.
    field->Options->Nullable = true;
    TDBTableDefinition target(handle.get(), "U");
    TDBFieldDefinition *copy = driver.GetDataTypeManager().CreateField(&target);
    field->CopyTo(*copy);
    EXPECT_EQ(copy->Options->Nullable, !key);
  }

  // The display names of the type table, and a Decimal's type text.
  struct TType {
    const char *Name;
    int Code;
    const char *Display;
    int Native;
  } types[] = {{"VARCHAR", 12, "Text", 202},          {"BYTE", -6, "Number - Byte", 17},
               {"DECIMAL", 2, "Number - Decimal", 14}, {"CURRENCY", 2, "Currency", 6},
               {"COUNTER", 4, "AutoNumber", 3},        {"LONGBINARY", -4, "OLEObject", 205}};
  for (const TType &t : types) {
    SCOPED_TRACE(t.Name);
    // DECIMAL and CURRENCY share code 2, so the name must take part in the search for them to get
    // different display names.
    TDataTypeDefinition *type = driver.GetDataTypeManager().FindType(TDBDataTypeReference(t.Name, t.Code));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->DisplayName, t.Display);
    EXPECT_EQ(type->NativeCode, t.Native);
  }

  // Type names as the table has them stay; others (MDB Tools reports
  // Access's own) take the table's first type of their code.
  struct TReported {
    const char *Name;
    int Code;
    const char *Type;
  } reported[] = {{"COUNTER", 4, "COUNTER"},      {"counter", 4, "counter"}, {"Long Integer", 4, "INTEGER"},
                  {"Text", 12, "VARCHAR"},         {"Memo/Hyperlink", -1, "LONGCHAR"},
                  {"Currency", 2, "Currency"},     {"Numeric", 2, "DECIMAL"}, {"Boolean", -7, "BIT"},    {"Replication ID", -11, "Replication ID"}};
  for (const TReported &r : reported) {
    SCOPED_TRACE(r.Name);
    TDBFieldDefinition *read = driver.GetDataTypeManager().CreateField(&table);
    // "Long Integer" is not in the table, so code 4 decides and gives INTEGER, not COUNTER. Known
    // names match in any case but keep the reported spelling, as "counter" does. "Replication ID"
    // also stays as reported.
    driver.SetFieldType(*read, r.Name, r.Code, 0);
    EXPECT_EQ(read->DataType->Name, r.Type);
    EXPECT_EQ(read->DataType->Code, r.Code);
  }

  // Nothing changes an Access file here: a script, a table, a new file.
  std::unique_ptr<TSQLScript> script = driver.CreateScript("change");
  script->Add("ALTER TABLE `T` DROP `A`");
  for (const std::function<void()> &change :
       std::vector<std::function<void()>>{[&] { driver.RunScript(*script, false, false); },
                                          [&] { driver.ApplyTableDefinition(table, 0); }}) {
    try {
      change();
      // ADD_FAILURE lets the loop go on, so the second change is still tried when the first one
      // wrongly runs.
      ADD_FAILURE() << "an Access change ran";
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), AccessChangesNotAvailable);
    }
  }
  EXPECT_THROW(driver.CreateDatabase(false, ""), rtl::Exception);
  // The refusals come before any schema query: nothing above asked this driver for a lookup.
  EXPECT_TRUE(lookups.empty());
}

TEST(ODBCDialects, SQLServerReadsLongColumnsLast) {
  std::unique_ptr<TDatabase> handle = OutsideHandle("Microsoft SQL Server");
  TDBMSSQL driver(*handle);
  TDBTableDefinition table(handle.get(), "T");
  for (auto [name, code] : {std::pair{"A", -4}, std::pair{"B", 4}, std::pair{"C", -10}, std::pair{"D", 12}}) {
    TDBFieldDefinition *field = driver.GetDataTypeManager().CreateField(&table);
    field->Name = name;
    field->DataType->Code = code;
  }
  // A and C have the long codes -4 and -10. The others keep their order, B then D, and the long
  // ones follow in reverse, C then A.
  MoveLongColumnsLast(table.Fields);
  std::string order;
  for (TDBFieldDefinition *field : table.Fields)
    order += field->Name;
  EXPECT_EQ(order, "BDCA");
}

TEST(ODBCDialects, SQLServerDatabaseListWithoutAServer) {
  // The server is unreachable: the error is shown, the list kept.
  UsePrivateDriverList();
  TRecordingServices services;
  std::unique_ptr<TDatabase> handle = OutsideHandle("Microsoft SQL Server");
  TDBMSSQL driver(*handle);
  foundation::TBRStringList list;
  list.Add("kept");
  // The second argument chooses how a failure is reported: false shows it through the services and
  // returns, true throws it. In both cases the list keeps its one entry.
  driver.GetDatabaseNames(list, false);
  EXPECT_EQ(list.Count(), 1);
  ASSERT_EQ(services.Errors.size(), 1u);
  // A result of 0 from rfind with start 0 means the message begins with the SQL state.
  EXPECT_EQ(services.Errors[0].rfind("IM002: ", 0), 0u) << services.Errors[0];
  EXPECT_THROW(driver.GetDatabaseNames(list, true), odbc::EODBCError);
  EXPECT_EQ(list.Count(), 1);
}

TEST(ODBCDialects, OracleDataSetsAreNeverEditable) {
  std::unique_ptr<TDatabase> handle = OutsideHandle("Oracle");
  TDBOracle oracle(*handle);
  // The data set is never opened; only its Settings are looked at, so it needs no connection.
  TODBCDataSet dataSet(nullptr, nullptr);
  oracle.BeforeOpenDataSet(dataSet);
  oracle.PrepareDataSet(dataSet);
  EXPECT_FALSE(dataSet.Settings.Editable);
  EXPECT_TRUE(dataSet.Settings.ForwardOnly);
  TDBMySQL mysql(*handle);
  TODBCDataSet other(nullptr, nullptr);
  mysql.PrepareDataSet(other);
  // The counterpart to Oracle: the same kind of data set stays editable under MySQL, so the false
  // above is the Oracle dialect's doing and not a default.
  EXPECT_TRUE(other.Settings.Editable);
}

TEST(ODBCDialects, GenericTypesAreFoundByCodeAlone) {
  std::unique_ptr<TDatabase> handle = OutsideHandle("SQLite");
  TDBGenericODBC driver(*handle);
  TDataTypeDefinition *type = driver.GetDataTypeManager().FindType(TDBDataTypeReference("whatever", -6));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->TypeName, "TINYINT");
  // A known name does not help when the code is unknown: "INTEGER" with 77 finds nothing, while
  // "whatever" with -6 found TINYINT.
  EXPECT_EQ(driver.GetDataTypeManager().FindType(TDBDataTypeReference("INTEGER", 77)), nullptr);
}

TEST(ODBCText, ParametersQuotingAndScripts) {
  std::vector<std::string> names;
  // Each marker outside quotes becomes a question mark and its name is added without the colon, in
  // order of appearance. The quoted ':not' and the double colon of d::int are left alone.
  EXPECT_EQ(ReplaceParameterMarkers("SELECT * FROM t WHERE a = :first AND b = ':not' AND c = :Second_2 AND d::int",
                                    names),
            "SELECT * FROM t WHERE a = ? AND b = ':not' AND c = ? AND d::int");
  EXPECT_EQ(names, (std::vector<std::string>{"first", "Second_2"}));
  EXPECT_EQ(FormatParameterName("unit price-2"), "unit_price_2");
  EXPECT_EQ(QuoteString("it's"), "'it''s'");

  std::unique_ptr<TDatabase> handle = OutsideHandle("SQLite");
  std::vector<std::string> lookups;
  TOffline<TDBGenericODBC> driver(*handle, "\"", lookups);
  EXPECT_EQ(driver.QuoteIdentifier("Order Lines"), "\"Order Lines\"");
  // Text already in quotes is not quoted again. In the next check the quotes are inside the name,
  // so they are doubled and the whole is wrapped.
  EXPECT_EQ(driver.QuoteIdentifier("\"Done\""), "\"Done\"");
  EXPECT_EQ(driver.QuoteIdentifier("say \"hi\""), "\"say \"\"hi\"\"\"");
  TOffline<TDBGenericODBC> bare(*handle, " ", lookups);
  EXPECT_EQ(bare.QuoteIdentifier("Order Lines"), "Order Lines");

  TSQLScript script("t", "go");
  script.AddComment("two statements");
  script.Add("CREATE TABLE a (x INTEGER) ;");
  script.Add("INSERT INTO a VALUES (1)");
  script.AddSeparator();
  // The comment and the separator are no statements, and the closing " ;" is cut off, so two plain
  // texts remain to be executed one at a time.
  EXPECT_EQ(SplitScriptStatements(script),
            (std::vector<std::string>{"CREATE TABLE a (x INTEGER)", "INSERT INTO a VALUES (1)"}));
}

TEST(ODBCText, TheAddressLoginGoesIntoTheConnectionString) {
  struct TCase {
    const char *ConnectionString;
    const char *User;
    const char *Password;
    const char *Expected;
  } cases[] = {
      {"DSN=shop", "", "", "DSN=shop"},
      {"shop", "", "", "DSN=shop"},
      {"DSN=shop", "ann", "se;cr}et", "DSN=shop;UID={ann};PWD={se;cr}}et}"},
      {"DSN=shop;UID=bob", "ann", "pw", "DSN=shop;UID=bob;PWD={pw}"},
      {"DSN=shop;PWD=x", "ann", "pw", "DSN=shop;PWD=x"},
  };
  // Text without a key is taken as a DSN. Added values are put in braces with "}" doubled, so the
  // semicolon in "se;cr}et" cannot end the value. A UID already in the text wins over the
  // address's user and the password is still added; a PWD in the text keeps both from being added.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.ConnectionString);
    auto address = std::make_unique<TDBAddress>("ODBC", "", c.User, c.Password, c.ConnectionString);
    address->DBMSName = "SQLite";
    TDatabase handle(std::move(address), false, "", "", false, false, true, "", true);
    TDBGenericODBC driver(handle);
    EXPECT_EQ(driver.ConnectionString(), c.Expected);
  }
}

} // namespace
} // namespace bravel::database
