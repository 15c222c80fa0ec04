// The catalog records written and read back through the one codec: every
// record's bytes survive a round trip, and cut or oversized records are
// refused with the byte at which they end.
#include "runtime/catalog/CatalogCodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace bravel::runtime;

// Fills the global record with values that mostly differ from the defaults, so a field the decoder
// left untouched would change the bytes of the second encoding: HTTPPort is 8080 instead of 80,
// PackageResources is false instead of true. The two arguments set only the switches
// HasDatabaseAddress and IncludeVersionInfo; the settings beside them are filled in either case.
TGlobalRecord SampleGlobal(bool withAddress, bool withVersion) {
  TGlobalRecord record;
  TGlobalSettings &g = record.Settings;
  g.Title = "Shop";
  g.VappBrowserCharSet = "iso-8859-1";
  g.VappType = TVappType::wvApachePlugIn;
  g.Connector.DBName = "shop.Bvd";
  g.HasDatabaseAddress = withAddress;
  // Filled even when withAddress is false. The connector's settings other than DBName are stored
  // only with an address, so the encoder has to drop these values then.
  g.Connector.DBDriverID = "firebird";
  g.Connector.DBUserID = "SYSDBA";
  g.Connector.DBConnectionString = "shop.fdb";
  g.Connector.DBNeedToSetDir = true;
  g.Connector.DBCharSet = "UTF8";
  g.MainFormName = "/home";
  g.UseMobilePage = true;
  g.PackageResources = false;
  g.HTTPPort = 8080;
  g.HTTPSPort = 8443;
  g.Background.Color = "255";
  g.Background.GlareImage.Transparency = 17;
  g.WebPageAlignment = 3;
  // A negative margin makes the int32 primitive carry a sign through the round trip.
  g.PageMarginsBottom = -4;
  g.BaseURL = "/shop";
  g.ThemeName = "Blue";
  g.ProductVersion = "Bravel WQ 3.0.0.0";
  g.IncludeVersionInfo = withVersion;
  g.VersionMajor = 2;
  g.VersionBuild = 7;
  record.MIMETypes = {{"image/png", "png"}, {"text/plain", "txt"}};
  record.HTMLHeaders = {"<meta a>", "<meta b>"};
  return record;
}

// One table with two kinds of field: a plain key field without media settings, and one whose media
// settings are stored too. The query sample reuses the same fields.
TTableData SampleTable() {
  TTableData table;
  table.Name = "Orders";
  table.SQLName = "ORDERS";
  table.ThirdText = "ORDERS";
  table.ConnectorID = "Who orders";
  TDBFieldInfo id;
  id.Name = id.SQLName = "ID";
  id.IsKeyField = true;
  id.DataType = 2;
  TDBFieldInfo photo;
  photo.Name = photo.SQLName = "PHOTO";
  photo.DataType = 20;
  // Set by hand, as the writer does for the media types 19 to 24; photo has type 20. It decides
  // whether the media settings below are stored.
  photo.HasMediaSettings = true;
  photo.StoredInDatabase = false;
  photo.BlobFolder = "photos";
  photo.BrowserCacheStyle = 2;
  photo.ServerCacheFreq = 30;
  table.Fields = {id, photo};
  table.ParameterDefaults = {{"ID", "0"}};
  return table;
}

// Each record's encoder against its decoder: encode, decode, encode again.
struct TRecordCase {
  const char *Name;
  // Both functions own what they need: the samples are captured by value, since the cases outlive
  // the locals of RecordCases().
  std::function<std::string()> Encode;
  // Takes the encoded bytes and the data's place in its file, decodes them and encodes the result
  // again. A decoder's ECatalogFormat passes through to the caller.
  std::function<std::string(std::string_view, size_t)> RoundTrip;
};

std::vector<TRecordCase> RecordCases() {
  std::vector<TRecordCase> cases;
  // Four global records, one for each combination of the two switches.
  for (bool address : {false, true})
    for (bool version : {false, true}) {
      const TGlobalRecord global = SampleGlobal(address, version);
      cases.push_back({"global", [=] { return EncodeGlobal(global); },
                       [](std::string_view data, size_t offset) {
                         return EncodeGlobal(DecodeGlobal(data, "GlobalCatalog", offset));
                       }});
    }
  TQueryData query;
  query.Name = "Recent";
  query.Fields = SampleTable().Fields;
  query.ColumnTables = {"ORDERS"};
  query.ColumnFields = {"ID"};
  query.QueryFlag = true;
  query.ExtensionBlock = {"[$QEB_FULLSQL]", "Count=1", "0=SELECT 1"};
  query.FurtherTexts = {"BRN$GUID"};
  cases.push_back({"tables",
                   [=] { return EncodeTableCatalog({EncodeTableItem(SampleTable())}, {EncodeQueryItem(query)}); },
                   [](std::string_view data, size_t offset) {
                     // DecodeTableCatalog answers through two lists, and the encoder takes items
                     // that are already encoded, so each table and query is encoded singly before
                     // the record is put together again.
                     std::vector<TTableData> tables;
                     std::vector<TQueryData> queries;
                     DecodeTableCatalog(data, "TableCatalog", tables, queries, offset);
                     std::vector<std::string> t, q;
                     for (const TTableData &table : tables)
                       t.push_back(EncodeTableItem(table));
                     for (const TQueryData &item : queries)
                       q.push_back(EncodeQueryItem(item));
                     return EncodeTableCatalog(t, q);
                   }});
  TWebDocumentData form;
  form.Name = "Front";
  form.AllowServerCaching = true;
  form.ServerCacheFreq = 60;
  form.BrowserCacheStyle = 2;
  for (TDocumentGroupData &group : form.Groups)
    group.Present = true;
  form.Groups[1].FieldExpression = "CITY";
  form.Groups[1].KeepTogether = 2;
  form.Expressions1 = {"NAME"};
  form.Expressions2 = {"NAME"};
  form.Parameters = {{2, "Id", "0", "Integer", "In"}};
  // Copied after form is complete, so the report differs only in its kind, its name and one group
  // that is not present.
  TWebDocumentData report = form;
  report.IsReport = true;
  report.Name = "Invoice";
  report.Groups[3].Present = false;
  // The report is passed first although the record holds forms before reports. The first encoding
  // therefore starts from another order than the second one, which gets the decoder's list, and
  // both must give the same bytes.
  cases.push_back({"documents", [=] { return EncodeDocuments({report, form}); },
                   [](std::string_view data, size_t offset) {
                     return EncodeDocuments(DecodeDocuments(data, "DocumentCatalog", offset));
                   }});
  TPageData page;
  page.Name = "home";
  page.Title = "Home";
  page.ContentWidth = 960;
  page.SEOOptions = {true, false, true, false};
  page.URLs = {"home", "start"};
  page.URLParams = {"", "id"};
  cases.push_back({"pages", [=] { return EncodePages({page}); },
                   [](std::string_view data, size_t offset) {
                     return EncodePages(DecodePages(data, "PageCatalog", offset));
                   }});
  cases.push_back({"modules", [] { return EncodeModules({{"", "shop", true, 0, false}, {"Form", "Front", false, 1, true}}); },
                   [](std::string_view data, size_t offset) {
                     return EncodeModules(DecodeModules(data, "ModuleCatalog", offset));
                   }});
  // The value contains an equals sign itself, which must survive because key and value are stored
  // apart. Lines stays empty, since the reader makes it from the settings.
  cases.push_back({"packages", [] { return EncodePackages({{"Acme.Maps", {{"Key", "a=b"}}, {}}}); },
                   [](std::string_view data, size_t offset) {
                     return EncodePackages(DecodePackages(data, "PackagesConfig", offset));
                   }});
  TImageBundleEntry slice;
  slice.ImageName = "Buttons\\Blue.png";
  slice.RuntimeState = "hover";
  slice.SliceName = "C3";
  slice.Theme = "Blue";
  slice.ImageRepeat = 2;
  slice.Standalone = true;
  slice.PositionY = "50";
  slice.OffsetTop = -3;
  slice.Width = 1;
  slice.Height = 30;
  slice.BundleOffsetY = 31;
  slice.BundleWidth = 1;
  slice.BundleHeight = 122;
  slice.BundleFileName = "ImageBundle_Form1_repeatX1.png";
  slice.UseText = true;
  slice.BackgroundPosition = "0px -31px";
  // The second image keeps its defaults, so empty texts and the default BackColor are written as
  // well.
  cases.push_back({"image bundle", [=] { return EncodeImageBundle({"Form1", false, {slice, TImageBundleEntry()}}); },
                   [](std::string_view data, size_t offset) {
                     return EncodeImageBundle(DecodeImageBundle(data, "ImageBundle_Form1.dat", offset));
                   }});
  cases.push_back({"themes", [] { return EncodeThemes({{"Blue", {"Colors.Color1", "255"}}}); },
                   [](std::string_view data, size_t offset) {
                     return EncodeThemes(DecodeThemes(data, "ThemeData", offset));
                   }});
  return cases;
}

// Bytes are compared rather than structures, so values that an encoder leaves out on purpose, such
// as connector settings without an address, do not count as a difference.
TEST(CatalogCodec, RecordsSurviveARoundTripByteForByte) {
  for (const TRecordCase &c : RecordCases()) {
    SCOPED_TRACE(c.Name);
    const std::string bytes = c.Encode();
    EXPECT_EQ(c.RoundTrip(bytes, 0), bytes);
  }
}

// Cuts each sample at every length from 0 to one byte short of its full size. No record may
// therefore end in a part that its decoder accepts as absent. Another exception type than
// ECatalogFormat fails the test.
TEST(CatalogCodec, CutRecordsAreRefusedWithTheirEnd) {
  for (const TRecordCase &c : RecordCases()) {
    const std::string bytes = c.Encode();
    for (size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE(std::string(c.Name) + " cut at " + std::to_string(length));
      // The record's data as it lies in a file, 100 bytes from its start.
      try {
        // The view ends at the cut while the remaining bytes still follow in memory, so the
        // decoder has only the view's length to stop at. The offset 100 affects the message alone:
        // a cut at 7 must report byte 107.
        c.RoundTrip(std::string_view(bytes).substr(0, length), 100);
        ADD_FAILURE() << "accepted";
      } catch (const ECatalogFormat &failure) {
        EXPECT_NE(std::string(failure.what()).find("ends at byte " + std::to_string(100 + length)), std::string::npos)
            << failure.what();
      }
    }
  }
}

TEST(CatalogCodec, HugeCountsEndAtTheRecordsEnd) {
  // A count of 2^31-1 entries in an eight-byte record: refused at its end,
  // without making room for the entries first.
  const std::string bytes = TRecordWriter().Int32(0x7FFFFFFF).Int32(0).Bytes();
  EXPECT_THROW(DecodePages(bytes, "PageCatalog"), ECatalogFormat);
  // The zero serves as the length of a first, empty text; the second text finds nothing left after
  // byte 8, which ends the loop long before the count does.
  EXPECT_THROW(DecodeTextList(bytes, "Locales"), ECatalogFormat);
  // A negative count or length reads as empty.
  EXPECT_TRUE(DecodeTextList(TRecordWriter().Int32(-3).Bytes(), "Locales").empty());
}

TEST(CatalogCodec, ResourceFileRecordsAndTheirFaults) {
  TResourceFileWriter writer;
  // Without records the file is just the count, a zero in four bytes.
  EXPECT_EQ(writer.Bytes(), std::string(4, '\0'));
  writer.AddRecord("logo.png", "png", "PNG");
  writer.AddRecord(records::VappGUID, "", EncodeVappGUID("{X}"));
  const std::string file = writer.Bytes();
  std::vector<std::string> seen;
  // Each record's data points into file, so the callback copies it into a string of its own.
  ForEachResourceRecord(file.data(), file.size(), "file", [&](const TResourceRecord &record) {
    seen.push_back(record.Name + "|" + record.Type + "|" + std::string(record.Bytes()));
  });
  // Stops the test here if the count is wrong, before seen is indexed.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "logo.png|png|PNG");
  std::string negative = file;
  negative[4 + 4 + 8 + 4 + 3] = '\xFF'; // the first record's size, high byte
  EXPECT_THROW(ForEachResourceRecord(negative.data(), negative.size(), "file", [](const TResourceRecord &) {}),
               ECatalogFormat);
  // One more than MaxDataSize. The head is made from the size alone, so the limit is tested
  // without allocating such data.
  EXPECT_THROW(TResourceFileWriter::RecordHead("big", "", size_t(0x80000000)), ECatalogFormat);
}

TEST(CatalogCodec, CacheStylesMapBothWays) {
  // The path of each value is 0 to 1 to 0, 1 to 2 to 1, and 2 to 0 to 2.
  for (int32_t stored : {0, 1, 2})
    EXPECT_EQ(CacheStyleToStored(CacheStyleFromStored(stored)), stored);
}

} // namespace
