// ODBC connection strings split into one parameter a line and joined back:
// quoted and braced ";" stay in their values.
#include "dbdesign/ConnectionString.h"

#include <gtest/gtest.h>

namespace bravel::dbdesign {
namespace {

TEST(ConnectionString, SplitKeepsQuotedAndBracedSeparators) {
  struct TCase {
    const char *Text;
    std::vector<std::string> Parts;
  };
  // Blanks go only from the ends of a part, so " DSN = shop ;; UID=me; " keeps the ones around its
  // "=", and empty parts are dropped. The unprotected ";" in /a;b.db does split; within braces
  // "}}" is one literal brace, so a;b}}.mdb runs on to the last "}".
  const TCase cases[] = {
      {"DSN=shop;UID=me", {"DSN=shop", "UID=me"}},
      {" DSN = shop ;; UID=me; ", {"DSN = shop", "UID=me"}},
      {"Driver={SQLite3};Database=/a;b.db", {"Driver={SQLite3}", "Database=/a", "b.db"}},
      {"Driver={MDBTools};DBQ={/data/a;b}}.mdb};X=1", {"Driver={MDBTools}", "DBQ={/data/a;b}}.mdb}", "X=1"}},
      {"PWD=\"se;cret\";UID=me", {"PWD=\"se;cret\"", "UID=me"}},
      {"Extended Properties=\"Excel 8.0;HDR=NO\"", {"Extended Properties=\"Excel 8.0;HDR=NO\""}},
      {"", {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SplitConnectionString(c.Text), c.Parts);
  }
}

TEST(ConnectionString, JoinAddsSeparatorsOnlyWhereMissing) {
  // The blank entry adds no separator, and "UID=me;" brings its own, so none is doubled.
  EXPECT_EQ(JoinConnectionString({" DSN=shop ", "", "UID=me;", "PWD=\"a;b\""}), "DSN=shop;UID=me;PWD=\"a;b\"");
  EXPECT_EQ(JoinConnectionString({}), "");
  for (const char *text : {"DSN=shop;PWD=\"se;cret\"", "Driver={MDBTools};DBQ={/data/a;b}}.mdb}"}) {
    SCOPED_TRACE(text);
    // These texts have no outer blanks or empty parts, which a split would lose.
    EXPECT_EQ(JoinConnectionString(SplitConnectionString(text)), text);
  }
  EXPECT_EQ(DriverConnectionString("My {Driver}"), "Driver={My {Driver}}};");
  EXPECT_EQ(DataSourceConnectionString("shop"), "DSN={shop};");
}

} // namespace
} // namespace bravel::dbdesign
