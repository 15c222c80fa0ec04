// The OLE DB driver on a platform without OLE DB: stored addresses still
// make the driver, which describes them from their connection strings,
// keeps its type tables and refuses every connection with the platform's
// message.
#include "database/drivers/OLEDBImplementation.h"

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/BRClasses.h"

namespace bravel::database {
namespace {

using namespace testing;

// Each test starts from a cleared driver registry holding a fresh registration of the OLE DB
// driver, and clears it again afterwards so that nothing registered here reaches the next test.
// Open makes a handle over a connection string, and DriverOf reaches the driver behind it for the
// questions the handle does not pass on.
class OLEDBDriver : public ::testing::Test {
protected:
  void SetUp() override {
    ClearDriverRegistry();
    RegisterOLEDBDriver();
  }
  void TearDown() override { ClearDriverRegistry(); }

  // Builds the handle without connecting. The address is moved in, so the handle owns it, and
  // OLEDBDriverID is what leads to the driver registered in SetUp.
  std::unique_ptr<TDatabase> Open(const std::string &connectionString) {
    auto address = std::make_unique<TDBAddress>(OLEDBDriverID, "", "", "", connectionString);
    return std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, true, "");
  }
  // The cast is to a reference, so a driver of another class throws std::bad_cast and fails the
  // test. The pointer is dereferenced first and must not be null.
  TOLEDBImplementation &DriverOf(TDatabase &handle) {
    return dynamic_cast<TOLEDBImplementation &>(*handle.GetImplementation());
  }

  TRecordingServices Services;
};

TEST_F(OLEDBDriver, EveryConnectionGivesThePlatformMessage) {
  for (const char *text : {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/shop.mdb", "Provider=SQLOLEDB", ""}) {
    SCOPED_TRACE(text);
    std::unique_ptr<TDatabase> handle = Open(text);
    ASSERT_NE(handle->GetImplementation(), nullptr);
    // The second attempt shows that a refused connection leaves the handle fit to be asked again,
    // with the same message and still not connected.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        handle->Connect(false);
        ADD_FAILURE() << "connected";
      } catch (const rtl::Exception &error) {
        EXPECT_EQ(error.Message(), OLEDBNotAvailable);
      }
      EXPECT_FALSE(handle->IsConnected());
    }
    // Listing through the handle tries to connect and says why it cannot;
    // the driver itself lists and opens nothing.
    foundation::TBRStringList names;
    // A return without an exception passes as well; what must hold either way is that no name was
    // added.
    try {
      handle->GetTableNames(names, true, true);
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), OLEDBNotAvailable);
    }
    EXPECT_EQ(names.Count(), 0);
    TOLEDBImplementation &driver = DriverOf(*handle);
    // Asked directly, the driver must not throw: there is no handler here, so an exception would
    // fail the test.
    driver.GetTableNames(names, true, true);
    EXPECT_EQ(names.Count(), 0);
    // Opening a data set on the driver itself answers null instead of raising the platform's
    // message.
    EXPECT_EQ(driver.OpenDataSet({}, "Orders", 0, 0, {}, false, nullptr), nullptr);
  }
}

TEST_F(OLEDBDriver, ConnectionStringsDescribeTheSource) {
  // One connection string and what the driver must read out of it without ever connecting.
  struct TCase {
    const char *Text;
    bool File;
    const char *Filter;
    const char *Quoted; // of "a]b"
    // The Data Source value as GetConnectionText gives it, be it a file path or a server name.
    const char *Path;
  };
  // File sources get their own filter and bracket quoting, where a closing bracket inside the name
  // is doubled: a]b becomes [a]]b]. Other sources leave the name as it is. The third row has the
  // second row's provider in lower case and is not taken for a file source, so the provider's name
  // is matched by case, while its Data Source is still found.
  const TCase cases[] = {
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/x/book.xlsx;Extended Properties=\"Excel 12.0;HDR=YES\"", true,
       "Excel files (*.xls;*.xlsx)|*.xls;*.xlsx|All Files|*.*", "[a]]b]", "/x/book.xlsx"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/shop.mdb", true,
       "Access files (*.mdb;*.accdb)|*.mdb;*.accdb|All Files|*.*", "[a]]b]", "/x/shop.mdb"},
      {"Provider=microsoft.jet.oledb.4.0;Data Source=/x/shop.mdb", false, "All Files|*.*", "a]b", "/x/shop.mdb"},
      {"Provider=SQLOLEDB;Data Source=server;Initial Catalog=Shop", false, "All Files|*.*", "a]b", "server"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    std::unique_ptr<TDatabase> handle = Open(c.Text);
    TOLEDBImplementation &driver = DriverOf(*handle);
    EXPECT_EQ(driver.IsFileDatabase(), c.File);
    EXPECT_EQ(driver.GetOpenFilter(), c.Filter);
    EXPECT_EQ(driver.QuoteIdentifier("a]b"), c.Quoted);
    EXPECT_EQ(driver.GetConnectionText(), c.Path);
  }
}

TEST_F(OLEDBDriver, TypeTablesMapProviderTypes) {
  struct TCase {
    int Type;
    const char *Name;
    int Kind;
  };
  // Several provider types share a name and differ only in kind: adSmallInt and adInteger are both
  // "Integer", yet keep gdtSmallInt and gdtInteger. The last row pins the fallback for a number
  // the tables do not hold, "Unknown" with the text kind.
  const TCase cases[] = {
      {adSmallInt, "Integer", gdtSmallInt},     {adInteger, "Integer", gdtInteger},
      {adTinyInt, "Integer", gdtSmallInt},      {adSingle, "Single", gdtSingle},
      {adDouble, "Double", gdtDouble},          {adCurrency, "Currency", gdtCurrency},
      {adDBDate, "Date", gdtDate},              {adBSTR, "Text", gdtText},
      {adVarWChar, "Text", gdtText},            {adVariant, "VarBinary", gdtBlob},
      {adLongVarBinary, "VarBinary", gdtBlob},  {adBoolean, "YesNo", gdtYesNo},
      {adDecimal, "Decimal", gdtFixedDecimal},  {adUnsignedTinyInt, "Byte", gdtSmallInt},
      {adUnsignedInt, "Long", gdtInteger},      {adBigInt, "Long", gdtBigInt},
      {adDBTimeStamp, "DateTime", gdtTimeStamp}, {adGUID, "UniqueIdentifier", gdtManualGUIDString},
      {adChar, "Char", gdtText},                {adDBTime, "Time", gdtTime},
      {adVarChar, "VarChar", gdtText},          {adLongVarWChar, "Memo", gdtMemo},
      {999, "Unknown", gdtText},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(OLEDBTypeName(c.Type), c.Name) << c.Type;
    // Each row is asked without numbering and with precision 10 and scale 2; the types whose kind
    // depends on these arguments are checked after the loop.
    EXPECT_EQ(OLEDBFieldKind(c.Type, false, 10, 2), c.Kind) << c.Type;
  }
  // Numbering and numerics by their precision and scale.
  EXPECT_EQ(OLEDBFieldKind(adInteger, true, 10, 0), gdtAutoNumberInt);
  // The numbering flag does not change a small integer's kind, unlike that of adInteger above.
  EXPECT_EQ(OLEDBFieldKind(adSmallInt, true, 5, 0), gdtSmallInt);
  // Nine digits reach 999,999,999 and fit a 32-bit integer, whose limit is 2,147,483,647. Ten
  // digits may pass it and become a double, and so does a number with decimals, however short.
  EXPECT_EQ(OLEDBFieldKind(adNumeric, false, 9, 0), gdtInteger);
  EXPECT_EQ(OLEDBFieldKind(adNumeric, false, 10, 0), gdtDouble);
  EXPECT_EQ(OLEDBFieldKind(adVarNumeric, false, 5, 2), gdtDouble);

  // Text columns are written with at most 255 characters.
  std::unique_ptr<TDatabase> handle = Open("Provider=Microsoft.Jet.OLEDB.4.0");
  TOLEDBImplementation &driver = DriverOf(*handle);
  TDBFieldOptions options;
  struct TSize {
    int Type;
    int Size;
    const char *Text;
  };
  // 300 is cut to 255 and 12 is kept, while the integer's text leaves the size out altogether. The
  // handle is never connected, so type texts need no connection.
  for (const TSize &c : {TSize{adVarWChar, 300, "Text (255)"}, TSize{adChar, 12, "Char (12)"},
                         TSize{adInteger, 300, "Integer"}}) {
    TDBDataTypeReference type("", c.Type);
    options.Size = c.Size;
    EXPECT_EQ(driver.GetTypeText(type, options, true), c.Text);
  }
  // A space in a column name becomes an underscore in its parameter name.
  EXPECT_EQ(driver.GetParameterName("Unit Price"), "Unit_Price");
  EXPECT_EQ(driver.GetScriptTerminator(), "");
}

} // namespace
} // namespace bravel::database
