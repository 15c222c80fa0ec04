// The catalog generator: the global record's rules, the records read back
// through the run time's codec, cached table records, and the texts of the
// generated catalog units.
#include "compiler/codegen/CatalogGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "GeneratorFixture.h"
#include "NodeRunner.h"
#include "foundation/LocaleInfo.h"
#include "runtime/catalog/CatalogCodec.h"
#include "runtime/server/ResourceCatalog.h"

namespace {

using namespace bravel::compiler::codegen;
namespace runtime = bravel::runtime;

// Most tests here start from this project and change only what they look at, so its values are
// repeated in many expected texts: the port 8080, the two page URLs, the four fields. A change
// here has to be followed through those expectations.
TCatalogInput ShopInput() {
  TCatalogInput input;
  input.ProjectName = "Shop";
  input.Title = "Shop";
  input.VappType = runtime::TVappType::wvApachePlugIn;
  // Options are texts by name, as a project stores them. The generator turns them into typed
  // settings, so "8080" is read back as the number 8080 and "7" as VersionBuild 7.
  input.Options = {{"BrowserCharSet", "utf-8"}, {"MainFormName", "Home"}, {"HTTPPort", "8080"},
                   {"IncludeVersionInfo", "1"}, {"VersionMajor", "2"},   {"VersionBuild", "7"}};
  input.Background.Color = "#FF0000";
  input.HasDatabase = input.HasDatabaseAddress = true;
  input.Address.DBDriverID = "firebird";
  input.Address.DBUserID = "SHOP";
  // A password that stands nowhere else in the input, so that a search through a whole record's
  // bytes can tell whether it was written.
  input.Address.DBPassword = "s3cret";
  input.Address.DBConnectionString = "shop.fdb";
  runtime::TPageData home;
  home.Name = "Home";
  // One page with two URLs and one without cover both naming rules: Home is recorded under its
  // first URL, "home", while Bare has none and keeps its own name.
  home.URLs = {"home", "start"};
  runtime::TPageData bare;
  bare.Name = "Bare";
  input.Pages = {home, bare};
  TCatalogTable customers;
  customers.Data.Name = "Customers";
  runtime::TDBFieldInfo id, name, picture, linked;
  id.Name = "ID";
  id.DataType = 2;
  // Not a number, though the field's default is expected as one: the generated record gets 0
  // instead and one warning is given. Two tests below count on exactly that warning.
  id.FifthText = "abc";
  name.Name = "NAME";
  name.DataType = 1;
  // The default holds an apostrophe, double quotes and "*)". The last is the hard one, because the
  // generated routine's script stands between "(*!" and "*)", and an unescaped "*)" in the text
  // would end it too soon.
  name.FifthText = "O'Hara \"*)\"";
  picture.Name = "PICTURE";
  picture.DataType = 19;
  // Set on purpose on a field of type 19, whose pictures are stored in the database: the folder
  // must be gone when the record is read back. The type 20 field below keeps its folder "scans".
  picture.BlobFolder = "ignored";
  linked.Name = "SCAN";
  linked.DataType = 20;
  linked.BlobFolder = "scans";
  customers.Data.Fields = {id, name, picture, linked};
  // Kind 1 makes the table list its fields as parameters and carry its rows as XML; the tests
  // compare it with tables of another kind, which do neither.
  customers.KindField = 1;
  customers.ChangeTime = 10;
  input.Tables = {customers};
  runtime::TWebDocumentData front;
  front.Name = "Front";
  input.Documents = {front};
  return input;
}

// The named record's data among the generator's resources.
std::string RecordData(const TResourceGenerator &resources, std::string_view name) {
  // An absent record gives an empty string, just as a record without data would. A test that has
  // to know whether the record exists asks HasResource instead.
  const auto found = resources.Resources().find(std::string(name));
  return found == resources.Resources().end() ? std::string() : found->second->Data();
}

// Writes the global record and decodes it with the run time's own codec, so the test fails both
// when a rule of the generator changes and when the two sides no longer agree on the order of the
// fields.
TEST(CatalogGenerator, GlobalRecordFollowsTheProject) {
  const TCatalogInput input = ShopInput();
  TResourceGenerator resources({});
  TCatalogGenerator generator(input, resources);
  generator.WriteCatalogResources();
  const runtime::TGlobalRecord global =
      runtime::DecodeGlobal(RecordData(resources, runtime::records::GlobalCatalog), "GlobalCatalog");
  const runtime::TGlobalSettings &g = global.Settings;
  EXPECT_EQ(g.Title, "Shop");
  // The input names no database of its own; the expected name is Shop with the extension ".Bvd",
  // not the "shop.fdb" of the connection string.
  EXPECT_EQ(g.Connector.DBName, "Shop.Bvd");
  EXPECT_TRUE(g.HasDatabaseAddress);
  EXPECT_EQ(g.Connector.DBUserID, "SHOP");
  EXPECT_EQ(g.Connector.DBPassword, "") << "no secret in the resource file";
  // The option says "Home", which is the page's name. The record holds the URL under which the
  // page is listed in the page catalog, so that the two records match.
  EXPECT_EQ(g.MainFormName, "home") << "a page's first URL";
  // The colour is turned from red-green-blue text into a number with red in the lowest byte:
  // "#FF0000" has red FF and nothing else, which gives 255.
  EXPECT_EQ(g.Background.Color, "255");
  EXPECT_EQ(g.BaseURL, "/shop");
  EXPECT_EQ(g.HTTPPort, 8080);
  EXPECT_EQ(g.VersionMajor, 2);
  EXPECT_EQ(g.VersionBuild, 7);
  // The decoded field being empty is not enough, since the password could still stand in another
  // field; this looks through all bytes of the record.
  EXPECT_EQ(RecordData(resources, runtime::records::GlobalCatalog).find("s3cret"), std::string::npos);
  // Without version information the record ends after its 47th field.
  TCatalogInput plain = input;
  // The other version options stay set, so the shorter record shows that this one switch decides
  // whether they are written.
  plain.Options["IncludeVersionInfo"] = "0";
  TResourceGenerator plainResources({});
  TCatalogGenerator(plain, plainResources).WriteCatalogResources();
  // The inputs differ in nothing but the switch, so the 16 extra bytes are the version
  // information's whole size. A field added to that part changes this number.
  EXPECT_EQ(RecordData(resources, runtime::records::GlobalCatalog).size(),
            RecordData(plainResources, runtime::records::GlobalCatalog).size() + 16);
}

TEST(CatalogGenerator, BaseURLsAndColours) {
  struct TCase {
    int32_t Kind;
    const char *Subdomain, *BaseURL, *Expected;
  };
  // Kind 2 puts the library's file name after the folder, kinds 1 and 3 give the folder alone, and
  // kind 0 gives nothing. A subdomain empties the URL of kind 1, since the application then sits
  // at the root. A BaseURL given in the input is taken as it is, here for kind 3.
  for (const TCase &c : {TCase{2, "0", "", "/shop/shop.dll"}, TCase{3, "0", "", "/shop"}, TCase{1, "0", "", "/shop"},
                         TCase{1, "1", "", ""}, TCase{0, "0", "", ""}, TCase{3, "0", "/store", "/store"}}) {
    TCatalogInput input;
    input.ProjectName = "Shop";
    input.VappType = runtime::VappTypeOf(c.Kind);
    input.BaseURL = c.BaseURL;
    input.Options["PluginUsesSubdomain"] = c.Subdomain;
    EXPECT_EQ(CatalogBaseURL(input), c.Expected) << c.Kind << " " << c.Subdomain;
  }
  // Only a full six-digit colour or a known colour name is converted: "#0000FF" has blue FF, which
  // goes to the highest of three bytes, 255 * 65536 = 16711680. Theme references, the too short
  // "#12" and the unknown "green" come back unchanged.
  for (const auto &[text, expected] : std::vector<std::pair<std::string, std::string>>{
           {"#FF0000", "255"}, {"#0000FF", "16711680"}, {"clRed", "255"}, {"#THEME#Colors.Color1", "#THEME#Colors.Color1"},
           {"#Theme#Back", "#Theme#Back"}, {"#12", "#12"}, {"green", "green"}})
    EXPECT_EQ(BackgroundColorText(text), expected) << text;
}

// Output that stays the same for the same input lets two builds be compared byte by byte. Anything
// that depends on time, addresses or hash order would show up here as a difference in some record.
TEST(CatalogGenerator, TwoBuildsDifferOnlyInTheirGuid) {
  const TCatalogInput input = ShopInput();
  TResourceGenerator first({}), second({});
  TCatalogGenerator(input, first).WriteAll();
  TCatalogGenerator(input, second).WriteAll();
  // The loop below walks only the first build's records, so a record that only the second one has
  // is caught by this count.
  ASSERT_EQ(first.Resources().size(), second.Resources().size());
  for (const auto &[name, resource] : first.Resources()) {
    SCOPED_TRACE(name);
    if (name == runtime::records::VappGUID)
      EXPECT_NE(resource->Data(), RecordData(second, name));
    else
      EXPECT_EQ(resource->Data(), RecordData(second, name));
  }
  const std::string guid = runtime::DecodeVappGUID(RecordData(first, runtime::records::VappGUID), "VAPPGUID");
  // A GUID in its registry form: 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), '{');
}

TEST(CatalogGenerator, TableRecordsAndTheirCache) {
  TCatalogInput input = ShopInput();
  // The cache belongs to the caller and outlives each generator: the three runs below share it,
  // while each writes into a resource generator of its own.
  TCatalogCache cache;
  TResourceGenerator resources({});
  TCatalogGenerator(input, resources, &cache).WriteTableCatalog();
  const std::string first = RecordData(resources, runtime::records::TableCatalog);
  std::vector<runtime::TTableData> tables;
  std::vector<runtime::TQueryData> queries;
  runtime::DecodeTableCatalog(first, "TableCatalog", tables, queries);
  // Stops the test here when no table was decoded, because the lines below index the first one.
  ASSERT_EQ(tables.size(), 1u);
  const auto &fields = tables[0].Fields;
  // Fields 2 and 3 are the two picture kinds. Type 19 is stored in the database, so its folder
  // "ignored" is dropped; type 20 is a link to a file and keeps the folder. Both carry media
  // settings, the plain ID field does not.
  EXPECT_TRUE(fields[2].HasMediaSettings && fields[2].StoredInDatabase && fields[2].BlobFolder.empty());
  EXPECT_TRUE(fields[3].HasMediaSettings && !fields[3].StoredInDatabase);
  EXPECT_EQ(fields[3].BlobFolder, "scans");
  EXPECT_FALSE(fields[0].HasMediaSettings);
  EXPECT_EQ(tables[0].ParameterDefaults.size(), 4u) << "a kind-1 table lists its fields as parameters";
  // An item whose change time stands copies its cached bytes; a new time
  // makes the record again.
  input.Tables[0].Data.Fields.pop_back();
  // The table has now lost its SCAN field but still has change time 10. Equal bytes therefore
  // prove that the record came from the cache and that the fields were not looked at; whoever
  // changes a table must also change its time.
  TResourceGenerator again({});
  TCatalogGenerator(input, again, &cache).WriteTableCatalog();
  EXPECT_EQ(RecordData(again, runtime::records::TableCatalog), first);
  // Going from 10 to 11 is all that changes between this run and the one before, so the different
  // record is due to the time alone and now shows the three remaining fields.
  input.Tables[0].ChangeTime = 11;
  TResourceGenerator changed({});
  TCatalogGenerator(input, changed, &cache).WriteTableCatalog();
  EXPECT_NE(RecordData(changed, runtime::records::TableCatalog), first);
}

TEST(CatalogGenerator, DocumentsAndPages) {
  const TCatalogInput input = ShopInput();
  TResourceGenerator resources({});
  TCatalogGenerator generator(input, resources);
  generator.WriteDocumentCatalog();
  generator.WritePageCatalog();
  const auto documents = runtime::DecodeDocuments(RecordData(resources, runtime::records::DocumentCatalog), "d");
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].DescriptionName, "Front.bvrep");
  // The input sets no groups, yet each group is written as present with blank settings.
  for (const runtime::TDocumentGroupData &group : documents[0].Groups) {
    EXPECT_TRUE(group.Present);
    EXPECT_EQ(group.FieldExpression, "");
    EXPECT_FALSE(group.ShowGroupHeaderFooter);
  }
  const auto pages = runtime::DecodePages(RecordData(resources, runtime::records::PageCatalog), "p");
  ASSERT_EQ(pages.size(), 2u);
  // The name in the record is the first URL, and the URL list still contains it, so "home" appears
  // in both places.
  EXPECT_EQ(pages[0].Name, "home");
  EXPECT_EQ(pages[0].URLs, (std::vector<std::string>{"home", "start"}));
  EXPECT_EQ(pages[1].Name, "Bare");
  EXPECT_TRUE(pages[1].URLs.empty() && pages[1].URLParams.empty());
}

// The document unit registers reports, then forms, each that has a class,
// hands its procedure to the catalog's load and links the servers of the
// documents' kinds.
TEST(CatalogGenerator, DocumentUnitRegistersTheDocumentClasses) {
  TCatalogInput input = ShopInput();
  // Removes the shared project's own document, so that the loop below decides alone which
  // documents there are and in what order.
  input.Documents.clear();
  // The documents are given as form, report, form. The unit is expected to name Sales before
  // Orders, which shows that reports go first whatever the order of the input.
  for (const auto &[name, report] : {std::pair{"Orders", false}, {"Sales", true}, {"Front", false}}) {
    runtime::TWebDocumentData document;
    document.Name = name;
    document.IsReport = report;
    input.Documents.push_back(document);
  }
  // Written in lower case while the document is called "Front": the names are compared without
  // regard to case.
  input.DocumentsWithoutClass = {"front"};
  TResourceGenerator resources({});
  const std::string unit = TCatalogGenerator(input, resources).DocumentUnit();
  EXPECT_NE(unit.find("Uses\r\n   _Sales,\r\n   _Orders,\r\n   _SystemServer,"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Begin\r\n     RegisterSales;\r\n     RegisterOrders;\r\nEnd;"), std::string::npos) << unit;
  EXPECT_EQ(unit.find("Front"), std::string::npos) << "a document without a class";
  EXPECT_NE(unit.find("Initialization\r\n     DocumentsCatalogLoader := LoadDocumentsCatalogData;"), std::string::npos);
  // The servers of the documents' kinds are linked with them.
  EXPECT_NE(unit.find("   rtcatalog,\r\n   rtpage,\r\n   rtformgen,\r\n   rtreportgen;\r\n"), std::string::npos) << unit;
  // Takes away Orders at the front and Front at the end, which leaves the report Sales. With no
  // form in the project the unit must no longer link rtformgen.
  input.Documents.erase(input.Documents.begin());
  input.Documents.pop_back();
  const std::string reportsOnly = TCatalogGenerator(input, resources).DocumentUnit();
  EXPECT_NE(reportsOnly.find("   rtcatalog,\r\n   rtpage,\r\n   rtreportgen;\r\n"), std::string::npos) << reportsOnly;
  EXPECT_EQ(reportsOnly.find("rtformgen"), std::string::npos) << reportsOnly;
}

TEST(CatalogGenerator, ConnectorsUnitQuotesAndSplitsItsTexts) {
  TCatalogInput input = ShopInput();
  TResourceGenerator resources({});
  EXPECT_FALSE(TCatalogGenerator(input, resources).HasServedConnectors()) << "no connectors: no unit to link";
  input.ConnectorTypes = {{"TIBOConnectorType", "Fire'bird", "IBO", true}};
  TCatalogConnector connector;
  connector.ClassName = "TIBOServiceConnector";
  connector.ID = "O'Hara";
  connector.IsDatabase = true;
  // 250 + 250 + 99 characters and one apostrophe make 600, enough for two full pieces of 250 and a
  // third of 100. The apostrophe at the very end checks that quoting still works next to a closing
  // quote.
  connector.ConnectionString = std::string(250, 'a') + std::string(250, 'b') + std::string(99, 'c') + "'";
  connector.Location = "line\r\nbreak";
  input.Connectors = {connector};
  const std::string unit = TCatalogGenerator(input, resources).ConnectorsUnit();
  EXPECT_NE(unit.find("    SC.ConnectorID   := 'O''Hara';\r\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("    SCT.DisplayName      := 'Fire''bird';\r\n"), std::string::npos);
  // A literal cannot run over a line end, so the carriage return and line feed leave the quotes
  // and become #13#10 between two quoted parts.
  EXPECT_NE(unit.find("DBLocation             := 'line'#13#10'break';"), std::string::npos);
  EXPECT_NE(unit.find("DBPassword             := '';"), std::string::npos);
  // The literal begins on a line of its own and each piece of 250 characters gets its own quotes
  // and a "+". The last piece ends in three quotes: two for the doubled apostrophe and one that
  // closes the text.
  const std::string expected = "DBConnectionString     := \r\n'" + std::string(250, 'a') + "'+\r\n'" +
                               std::string(250, 'b') + "'+\r\n'" + std::string(99, 'c') + "''';\r\n";
  EXPECT_NE(unit.find(expected), std::string::npos) << "three pieces over four lines";
  // The run time's catalog takes the connectors once it has loaded.
  EXPECT_NE(unit.find("    _SystemCatalog.Catalog.ServiceConnectors.Add(SC);\r\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("     ConnectorsCatalogLoader := LoadConnectorsCatlogData;\r\n"), std::string::npos) << unit;
}

TEST(CatalogGenerator, ConnectorsTheRunTimeCannotOpenAreLeftOutWithAWarning) {
  TCatalogInput input = ShopInput();
  input.ConnectorTypes = {{"TCSVServiceConnectorType", "CSV Data Sources", "CSV-DataSource", true},
                          {"TIBOServiceConnectorType", "Firebird", "IBO-FireBird", true},
                          {"TODBCServiceConnectorType", "ODBC Data Sources", "ODBC", true}};
  TCatalogConnector csv;
  csv.ClassName = "TCSVServiceConnector";
  csv.ReadableID = "Rates";
  csv.IsDatabase = true;
  TCatalogConnector firebird = csv;
  // Type is the position in ConnectorTypes: 1 is the Firebird entry, 2 the ODBC one. The CSV
  // connector leaves it unset and is reported under the first entry's display name.
  firebird.Type = 1;
  firebird.ClassName = "TIBOServiceConnector";
  firebird.ReadableID = "Outside";
  TCatalogConnector odbc = csv;
  odbc.Type = 2;
  odbc.ClassName = "TODBCServiceConnector";
  odbc.ReadableID = "Parts";
  odbc.ConnectionString = "Driver={SQLite3};Database=/data/parts.db";
  TResourceGenerator resources({});
  std::vector<std::string> warnings;
  const auto warn = [&warnings](const std::string &text) { warnings.push_back(text); };

  // A project whose connectors are all left out counts as one without connectors, so there is no
  // unit to link.
  input.Connectors = {csv};
  EXPECT_FALSE(TCatalogGenerator(input, resources, nullptr, warn).HasServedConnectors());
  input.Connectors = {csv, firebird, odbc};
  TCatalogGenerator generator(input, resources, nullptr, warn);
  ASSERT_TRUE(generator.HasServedConnectors());
  const std::string unit = generator.ConnectorsUnit();
  EXPECT_EQ(unit.find("TCSVServiceConnector"), std::string::npos) << unit;
  EXPECT_NE(unit.find("    SC := TIBOServiceConnector.Create;"), std::string::npos) << unit;
  EXPECT_NE(unit.find("    SC := TODBCServiceConnector.Create;"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Driver={SQLite3};Database=/data/parts.db"), std::string::npos) << unit;
  // Both generators and each call above report into the same list, yet one entry is expected.
  // Asking HasServedConnectors therefore must not give the warning a second time.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Warning: the connector Rates (CSV Data Sources) is not served by "
                                                 "the application: its run time opens Firebird and ODBC connectors "
                                                 "only."}));
}

TEST(CatalogGenerator, RecordFieldDefaults) {
  const TCatalogInput input = ShopInput();
  TResourceGenerator resources({});
  std::vector<std::string> warnings;
  TCatalogGenerator generator(input, resources, nullptr,
                              [&warnings](const std::string &text) { warnings.push_back(text); });
  const std::string text = generator.RecordFieldDefaults(input.Tables[0].Data);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Warning: Customers.ID\" default value was ignored."}));
  // The default "abc" does not parse as a number, so the field falls back to 0; a picture has no
  // text default and starts as null.
  EXPECT_NE(text.find("\"ID\" : 0, "), std::string::npos) << text;
  EXPECT_NE(text.find("\"PICTURE\" : null"), std::string::npos) << text;
  // The routine's body is a valid script and the text default comes back whole.
  const size_t begin = text.find("return {"), end = text.find("};", begin);
  // This covers both searches: if "return {" is missing, the search for the end starts past the
  // text and finds nothing either. The substr further down relies on both positions.
  ASSERT_NE(end, std::string::npos);
  // From the script's start on, the first "*)" has to be the last one of the whole text, which is
  // the routine's own end. The "*)" in the NAME default must therefore have been written in
  // another form.
  EXPECT_EQ(text.find("*)", begin), text.rfind("*)")) << "the body never ends the comment early";
  // The checks above need no script engine and have already run; only the part that executes the
  // script is skipped.
  if (bravel::compiler::codegen::testing::NodeProgram().empty())
    GTEST_SKIP() << "node is missing";
  std::string output;
  // The cut includes the closing "};", so the text is a complete return statement and only needs a
  // function around it. Writing through stdout adds no line end, which allows an exact comparison
  // below.
  const std::string script =
      "const o = (function () { " + text.substr(begin, end + 2 - begin) + " })(); process.stdout.write(o.NAME);";
  ASSERT_EQ(bravel::compiler::codegen::testing::RunNode(script, "", output), 0) << output;
  EXPECT_EQ(output, "O'Hara \"*)\"");
}

} // namespace

namespace {

// The run time's reader over a generated file: the values written, and a
// file cut anywhere is refused whole.
TEST(CatalogGenerator, TheRunTimeReadsTheGeneratedFile) {
  // An array and not a string constant, because mkdtemp writes the folder's real name over the six
  // X's.
  char pattern[] = "/tmp/bravel-catalog-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  TResourceTargets targets;
  targets.ResourceFile = folder + "/shop.Bvr";
  const TCatalogInput input = ShopInput();
  TResourceGenerator resources(targets);
  TCatalogGenerator(input, resources).WriteAll();
  // Stored with a backslash and found below as "/css/site.css": the lookup has to treat both forms
  // as the same resource.
  resources.AddString(TVappResourceKind::rkData, false, "body { }", "css\\site.css");
  resources.WriteResources(false);
  runtime::TResourceCatalog catalog;
  catalog.Load(targets.ResourceFile, 1, false);
  EXPECT_EQ(catalog.Global().Background.Color, "255");
  EXPECT_EQ(catalog.Global().BaseURL, "/shop");
  EXPECT_EQ(catalog.Global().Connector.DBPassword, "");
  ASSERT_NE(catalog.FindTable("customers"), nullptr);
  EXPECT_EQ(catalog.FindTable("customers")->Fields.size(), 4u);
  ASSERT_NE(catalog.FindResource("/css/site.css"), nullptr);
  std::vector<runtime::TPageParameter> parameters;
  // "start" is the page's second URL. It leads to the same page, which is known under its first
  // URL.
  const runtime::TPageData *page = catalog.MatchPage({"start"}, parameters);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Name, "home");
  // The catalog's state after the good load, kept as the measure for the failed loads below.
  const std::string full = catalog.Describe();
  std::string bytes;
  {
    std::ifstream in(targets.ResourceFile, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Tries each shorter length from the empty file up to one byte less than the whole. Each round
  // writes and loads the file again, so the time grows with the square of its size; the input
  // should stay small.
  for (size_t length = 0; length < bytes.size(); ++length) {
    {
      // The inner block closes the stream before the load; otherwise bytes still in its buffer
      // would be missing from the file and the cut would not be at the length tested.
      std::ofstream out(targets.ResourceFile, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(length));
    }
    EXPECT_THROW(catalog.Load(targets.ResourceFile, 2, false), std::runtime_error) << "cut at " << length;
    // A load that fails must leave the earlier content as it was, not half replaced. The assertion
    // ends the test at the first difference, since the following rounds would only repeat it.
    ASSERT_EQ(catalog.Describe(), full);
  }
  std::filesystem::remove_all(folder);
}

} // namespace

namespace {

TEST(CatalogGenerator, TableRowsAsXML) {
  TCatalogInput input = ShopInput();
  // The values stand in the order of the fields. The second row holds a control character that XML
  // 1.0 does not allow even when escaped; it comes out as a blank, "x y".
  input.Tables[0].Rows = {{"1", "<O'Hara & Co>", "", ""}, {"2", "x\x01y", "", ""}};
  // Copied before the changes below, so this table has the same rows but is neither marked as
  // published nor given the special field names.
  TCatalogTable hidden = input.Tables[0];
  hidden.Data.Name = "Hidden";
  hidden.KindField = 0;
  input.Tables[0].Published = true;
  input.Tables.push_back(hidden);
  // Two names that do not go into the XML as they are: RecId becomes BRN_GUID, and the "$" of
  // BRN$NAME, which an XML element name may not contain, becomes an underscore.
  input.Tables[0].Data.Fields[0].Name = "RecId";
  input.Tables[0].Data.Fields[1].Name = "BRN$NAME";
  TResourceGenerator resources({});
  TCatalogGenerator generator(input, resources);
  generator.WriteTableCatalog();
  EXPECT_EQ(RecordData(resources, "Customers.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Recordset>"
            "<Record><BRN_GUID>1</BRN_GUID><BRN_NAME>&lt;O'Hara &amp; Co&gt;</BRN_NAME><PICTURE></PICTURE>"
            "<SCAN></SCAN></Record>"
            "<Record><BRN_GUID>2</BRN_GUID><BRN_NAME>x y</BRN_NAME><PICTURE></PICTURE><SCAN></SCAN></Record>"
            "</Recordset>");
  EXPECT_FALSE(resources.HasResource("Hidden.xml")) << "only tables of kind 1 carry their rows";
  // Browser-only builds publish the marked tables alone.
  TResourceGenerator browser({});
  TCatalogGenerator(input, browser).WriteXMLDatasets();
  std::vector<std::string> names;
  for (const auto &[name, resource] : browser.Resources())
    names.push_back(name);
  // Hidden is missing because it is not marked as published. A published table gives two files,
  // one answering the read and one answering the update.
  EXPECT_EQ(names, (std::vector<std::string>{"GetCustomers.xml", "UpdateCustomers.xml"}));
  const std::string get = RecordData(browser, "GetCustomers.xml");
  EXPECT_NE(get.find("<GetCustomersResponse><DataPage><item><Status>dbsUnChanged</Status>"
                     "<UpdateStatus>dusUnchanged</UpdateStatus><BRN_GUID>1</BRN_GUID>"),
            std::string::npos)
      << get;
  // The count is that of the rows given, two here, and stands after the page of data.
  EXPECT_NE(get.find("</DataPage><RecordCount>2</RecordCount></GetCustomersResponse>"), std::string::npos);
  EXPECT_NE(RecordData(browser, "UpdateCustomers.xml").find("<FaultCode>UpdateFailed</FaultCode>"), std::string::npos);
}

} // namespace

namespace {

// The default locale's text goes in when the locale is installed, and only
// then.
// The browser catalog unit: the framework's units, then the programme's
// form and web method units and the project's other forms, each once (a
// name differing only in case counts as the same, a name with a blank is
// quoted); one factory line per form unit; the factory is installed.
TEST(CatalogGenerator, BrowserCatalogUnit) {
  TBrowserCatalogInput input;
  input.FormUnits = {{"Main", "Main"}, {"Order Edit", "Order Edit"}};
  // "systemform" equals the framework's SystemForm except for case, so it is not listed a second
  // time under Uses, but it still gets its own line in the web method factory.
  input.WebMethodUnits = {"Lookup", "systemform"};
  // MAIN is already there as Main and adds nothing. Extra is new, so it is linked, but it gets no
  // factory line because only FormUnits can be created by name.
  input.ServerForms = {"MAIN", "Extra"};
  const std::string text = BrowserCatalogUnit(input);
  // The whole unit is compared, blanks and line ends included. No project catalog is given, so the
  // settings show their fallbacks, such as port 9119, and the table, query and data source
  // routines have empty bodies.
  const char *const expected =
      "Unit SystemCatalogBrowser;\r\n\r\nInterface\r\n\r\nImplementation\r\n\r\nUses\r\n"
      "    SystemUtilities,\r\n    SystemClasses,\r\n    SystemWebMethod,\r\n    SystemControls,\r\n"
      "    SystemForm,\r\n    SystemCatalog,\r\n    Main,\r\n    \"Order Edit\",\r\n    Lookup,\r\n    Extra;\r\n\r\n"
      "Function DoCreateModuleForm(ModuleName : String; InitialParameters : String) : TWebForm;\r\nBegin\r\n"
      "    If StringsEqual(ModuleName,'Main') Then Result := Main.Create(InitialParameters) Else\r\n"
      "    If StringsEqual(ModuleName,'Order Edit') Then Result := \"Order Edit\".Create(InitialParameters) Else\r\n"
      "                                                              Result := Nil;\r\nEnd;\r\n\r\n"
      "Function DoGetWebMethod(WebMethodName : String; DestroyOnTerminate : Boolean) : WebMethod;\r\nBegin\r\n"
      "    If StringsEqual(WebMethodName,'Lookup') Then Result := Lookup_(DestroyOnTerminate) Else\r\n"
      "    If StringsEqual(WebMethodName,'systemform') Then Result := systemform_(DestroyOnTerminate) Else\r\n"
      "                                                              Result := Nil;\r\nEnd;\r\n\r\n"
      "Procedure LoadTablesCatalogData;\r\nVar\r\n    TableData : TTableData;\r\nBegin\r\nEnd;\r\n\r\n"
      "Procedure LoadQueriesCatalogData;\r\nVar\r\n    QueryData : TQueryData;\r\nBegin\r\nEnd;\r\n\r\n"
      "Procedure RegisterDataSources;\r\nBegin\r\nEnd;\r\n\r\n"
      "Procedure LoadGenericItemsCatalogData;\r\nVar Cat : TCatalog;\r\nBegin\r\n    Cat := Catalog;\r\n"
      "    Cat.HttpPort          := 9119;\r\n    Cat.HttpsPort         := 0;\r\n"
      "    Cat.WebPageAlignment  := paLeft;\r\n    Cat.PageMarginLeft    := 0;\r\n"
      "    Cat.PageMarginTop     := 0;\r\n    Cat.PageMarginRight   := 0;\r\n"
      "    Cat.PageMarginBottom  := 0;\r\n    Cat.ResourcesPackaged := False;\r\n"
      "    Cat.DefaultTheme      := '';\r\nEnd;\r\n\r\n"
      "Procedure LoadPagesCatalogData;\r\nVar Cat : TCatalog;\r\nBegin\r\n    Cat := Catalog;\r\n"
      "    Cat.ParsePages;\r\nEnd;\r\n\r\n"
      "Initialization\r\n   CreateModuleFormFunction := @DoCreateModuleForm;\r\n"
      "   GetWebMethodFunction     := @DoGetWebMethod;\r\n   LoadTablesCatalogData;\r\n"
      "   LoadQueriesCatalogData;\r\n   LoadGenericItemsCatalogData;\r\n   LoadPagesCatalogData;\r\n"
      "   RegisterDataSources;\r\n\r\nEnd.\r\n";
  EXPECT_EQ(text, expected);
  // Without forms the factory answers nil.
  EXPECT_NE(BrowserCatalogUnit({}).find("Begin\r\n    Result := Nil;\r\nEnd;"), std::string::npos);
}

// The browser catalog of a project: its tables and queries with their
// fields (a relationship by name, types by name) and parameters (a table's
// only when its kind says so), their new records, the settings (a value
// that is not a number falls back), the items, one page line for the page
// and one per URL, the packages' settings; texts with quotes stay quoted
// and a default that does not parse is reported.
TEST(CatalogGenerator, BrowserCatalogOfAProject) {
  TCatalogInput catalog = ShopInput();
  catalog.Tables[0].Data.Fields[1].IsRelation = 1;
  catalog.Tables[0].Data.Fields[1].RelatedTable = "Towns";
  catalog.Tables[0].Data.Fields[1].RelatedKeyField = "ID";
  catalog.Tables[0].Data.Fields[1].RelatedDisplayField = "TOWN";
  catalog.Tables[0].Data.ParameterDefaults = {{"Town", "Paris"}};
  TCatalogTable plain;
  plain.Data.Name = "Order Lines";
  // This table's kind is left at its default, so the parameter must not be written. The expected
  // text shows it by having "End;" directly after the line that adds the table.
  plain.Data.ParameterDefaults = {{"Hidden", "1"}};
  catalog.Tables.push_back(plain);
  TCatalogQuery query;
  query.Data.Name = "Open";
  runtime::TDBFieldInfo total;
  total.Name = "TOTAL";
  total.DataType = 8;
  query.Data.Fields = {total};
  query.Data.ParameterDefaults = {{"Since", "2020"}};
  catalog.Queries = {query};
  catalog.Pages[0].Title = "Front's page";
  catalog.Pages[0].State = "I(Front!!)";
  // Each entry belongs to the URL at the same position: the empty one to "home", the one with the
  // backtick to "start".
  catalog.Pages[0].URLParams = {"", "a`b"};
  catalog.Options["WebPageAlignment"] = "2";
  // Falls back to 0 in the unit and, unlike a field default that does not parse, gives no warning.
  catalog.Options["HTTPSPort"] = "not a number";
  catalog.Options["PackageResources"] = "1";
  catalog.ThemeName = "Blue";
  // A package with settings becomes an object with its quotes escaped, one without settings
  // becomes null.
  catalog.Packages = {{"acme.Maps", {{"Key", "say \"hi\""}}}, {"acme.Bare", {}}};
  TBrowserCatalogInput input;
  input.Items = {"Customers", "Front"};
  input.Catalog = &catalog;
  std::vector<std::string> warnings;
  const std::string text =
      BrowserCatalogUnit(input, [&warnings](const std::string &warning) { warnings.push_back(warning); });
  // Each piece spans several lines, so the order within it is checked, while the pieces may move
  // against each other. The blank in "Order Lines" becomes an underscore in the routine's name but
  // stays in the quoted name it is registered under.
  for (const char *line : {
           "    TableData := Catalog.AddTableData('Customers');\r\n"
           "    TableData.AddField('ID',frkNone,'','','',gdtInteger);\r\n"
           "    TableData.AddField('NAME',frkRelationship,'Towns','ID','TOWN',gdtText);\r\n"
           "    TableData.AddField('PICTURE',frkNone,'','','',gdtPicture);\r\n"
           "    TableData.AddField('SCAN',frkNone,'','','',gdtLinkedPicture);\r\n"
           "     TableData.Parameters.Add('Town=Paris');\r\n"
           "    TableData := Catalog.AddTableData('Order Lines');\r\nEnd;",
           "    QueryData := Catalog.AddQueryData('Open');\r\n"
           "    QueryData.AddField('TOTAL',frkNone,'','','',gdtCurrency);\r\n"
           "     QueryData.Parameters.Add('Since=2020');\r\nEnd;",
           "Function CreateOrder_LinesRecordFields : TJObject; Javascript;\r\n(*!\r\nreturn {};\r\n*)\r\n",
           "Function CreateOpenRecordFields : TJObject; Javascript;\r\n(*!\r\nreturn {\"TOTAL\" : 0};\r\n*)\r\n",
           "    Catalog.RegisterDataSource('Customers', @CreateCustomersRecordFields);\r\n"
           "    Catalog.RegisterDataSource('Order Lines', @CreateOrder_LinesRecordFields);\r\n"
           "    Catalog.RegisterDataSource('Open', @CreateOpenRecordFields);\r\nEnd;",
           "    Cat.HttpPort          := 8080;\r\n    Cat.HttpsPort         := 0;\r\n"
           "    Cat.WebPageAlignment  := paCenter;\r\n",
           "    Cat.ResourcesPackaged := True;\r\n    Cat.DefaultTheme      := 'Blue';\r\n"
           "    Cat.AddItemData('Customers');\r\n    Cat.AddItemData('Front');\r\nEnd;",
           "    Cat.AddPageInfo('home','Front''s page','I(Front!!)','');\r\n"
           "    Cat.AddPageInfo('home','Front''s page','I(Front!!)','');\r\n"
           "    Cat.AddPageInfo('start','Front''s page','I(Front!!)','a`b');\r\n"
           "    Cat.AddPageInfo('Bare','','','');\r\n    Cat.ParsePages;\r\nEnd;",
           "Function GetPackagesConfig : TPackagesConfig; Javascript;\r\n(*!\r\n"
           "return {\"acme.Maps\":{\"Key\":\"say \\\"hi\\\"\"}, \"acme.Bare\":null};\r\n*)\r\n",
           "   RegisterDataSources;\r\n   Catalog.PackagesConfig := GetPackagesConfig;\r\n\r\nEnd.\r\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"Warning: Customers.ID\" default value was ignored."}));
}

TEST(CatalogGenerator, DefaultLocaleWhenItIsInstalled) {
  bravel::foundation::RegisterLocaleClasses();
  char pattern[] = "/tmp/bravel-locales-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // folder is searched. Its text does not matter, as the reader below sets the locale's name
  // without opening it.
  std::ofstream(folder + "/de.xml") << "read by the test's reader";
  bravel::foundation::TLocales installed;
  installed.AddFromFolder(folder, [](const std::string &, bravel::foundation::TLocaleInfo &locale) {
    locale.SetName("Deutsch");
  });
  // The folder can go at once: what the cases below need is already held by the installed list.
  std::filesystem::remove_all(folder);
  struct TCase {
    const char *Option;
    // The option finds its locale without regard to case. An unknown name and an empty option both
    // write no record and do not fail.
    bool Written;
  } cases[] = {{"deutsch", true}, {"Klingon", false}, {"", false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Option);
    TCatalogInput input = ShopInput();
    input.InstalledLocales = &installed;
    input.Options["DefaultLocale"] = c.Option;
    TResourceGenerator resources({});
    TCatalogGenerator(input, resources).WriteCatalogResources();
    const std::string text = RecordData(resources, "DefaultLocale.xml");
    EXPECT_EQ(resources.HasResource("DefaultLocale.xml"), c.Written);
    if (c.Written) {
      EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
      EXPECT_NE(text.find("Deutsch"), std::string::npos) << text;
    }
  }
}

} // namespace

namespace bravel::compiler::codegen::test {
namespace {

class ModuleCatalog : public GeneratorFixture {};

// The browser programme's own units, after the browser script, read back by
// the run time's catalog.
TEST_F(ModuleCatalog, DescribesTheScriptAndTheProgrammesOwnUnits) {
  // The program names the three units and calls into each, so all of them are part of the
  // programme that is loaded.
  AddSource("Shop", "program Shop;\nuses\n  Stock, Orders, Helpers;\nbegin\n  Stock.Show;\n  Orders.Show;\n"
                    "  Helpers.Show;\nend.\n");
  // Only Stock carries the DYNAMIC directive, and it is the one module expected below as not
  // static.
  for (const char *name : {"Stock", "Orders", "Helpers"})
    AddSource(name, std::string("unit ") + name + ";\n" + (std::string(name) == "Stock" ? "{$MA DYNAMIC}\n" : "") +
                      "interface\nprocedure Show;\nimplementation\nprocedure Show;\nbegin\nend;\nend.\n");
  TProgramme *programme = LoadOpen("Shop");
  ASSERT_NE(programme, nullptr);
  TUnit *stock = programme->FindUnit("Stock");
  TUnit *orders = programme->FindUnit("Orders");
  TUnit *helpers = programme->FindUnit("Helpers");
  ASSERT_TRUE(stock && orders && helpers);
  // Kind and loose-file mark are set by hand here, because the sources alone do not say what a
  // project's item is. Orders and Helpers differ in the loose-file mark only, so the different
  // Flag expected for them comes from it.
  stock->SetItemKind(uint8_t(TUnitItemKind::Form));
  stock->SetItemDescription("The stock's form");
  orders->SetItemKind(uint8_t(TUnitItemKind::Module));
  orders->SetLooseFile(false);
  helpers->SetItemKind(uint8_t(TUnitItemKind::Module));
  helpers->SetLooseFile(true);
  std::vector<TUnit *> units;
  const TNamedEntityList *list = programme->GetUnits();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    units.push_back(EntityAs<TUnit>(list->GetItem(i)));
  const std::vector<runtime::TModuleData> described = DescribedModules(units);
  // The framework's units and the project unit are left out.
  ASSERT_EQ(described.size(), 3u);

  char pattern[] = "/tmp/bravel-modules-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  TResourceTargets targets;
  targets.ResourceFile = folder + "/shop.Bvr";
  TResourceGenerator resources(targets);
  // The script is passed with a folder and two extensions, and the catalog has to find it as
  // "Shop". The described units follow it in the record.
  resources.AddStream(TVappResourceKind::rkData, false, ModuleCatalogRecord("build/Shop.min.js", described),
                      runtime::records::ModuleCatalog);
  resources.WriteResources(false);
  runtime::TResourceCatalog catalog;
  catalog.Load(targets.ResourceFile, 1, false);
  // The catalog has read the file completely, so the lookups below work without it.
  std::filesystem::remove_all(folder);
  struct TCase {
    const char *Name, *Description;
    bool Static;
    int32_t Kind;
    bool Module;
  } cases[] = {
    {"Shop", "", true, 0, false},                  // the browser script, named without folder and dots
    {"stock", "The stock's form", false, 1, false}, // a dynamic form
    {"orders", "", true, 0, true},                  // a module of a project item
    {"helpers", "", true, 0, false},                // a loose source file
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const runtime::TModuleData *module = catalog.FindModule(c.Name);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->FirstText, c.Description);
    EXPECT_EQ(module->Include, c.Static);
    EXPECT_EQ(module->Kind, c.Kind);
    EXPECT_EQ(module->Flag, c.Module);
  }
  // With no units at all the record still has one entry, the browser script itself.
  EXPECT_EQ(runtime::DecodeModules(ModuleCatalogRecord("Shop.js", {}), "ModuleCatalog").size(), 1u);
}

} // namespace
} // namespace bravel::compiler::codegen::test
