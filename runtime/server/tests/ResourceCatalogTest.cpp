// The resource file read into the catalog: records, look-ups, page URL
// patterns, and refusal of damaged files without partial registration.
#include "runtime/server/ResourceCatalog.h"
#include "runtime/server/ResourceFileWriter.h"
#include "runtime/server/RuntimeApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace bravel::runtime;

// Builds a binary resource file from a JSON description, loads it into a catalog and checks what
// the look-ups return. The data runs from the fixture folder's JSON through the resource file
// writer into a scratch file, which the catalog then reads by path. The fixture tests share one
// layout of that file but each load their own catalog. The file tests after them rewrite a scratch
// file between loads of one catalog, so the state left by the previous load matters there. The
// last test repeats the main look-ups through the C interface.
const std::string FixtureFolder = std::string(BRAVEL_TEST_DATA) + "/catalog";

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, with no error raised here.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Owns one temporary file for its lifetime. The destructor deletes by path, so a copy would remove
// the file while the other object still uses it.
class TScratchFile {
public:
  TScratchFile() {
    // Memory-backed when available: the truncation test rewrites the file
    // once per byte.
    std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/brv-catalog-XXXXXX" : "/tmp/brv-catalog-XXXXXX";
    // mkstemp fills in the X characters of the pattern itself, so the path can only be taken
    // afterwards. The descriptor is closed at once because Write and the catalog open the file by
    // name.
    const int file = mkstemp(pattern.data());
    ::close(file);
    FPath = pattern;
  }
  ~TScratchFile() { fs::remove(FPath); }
  // Truncating matters when a shorter text follows a longer one: without it the old tail would
  // remain. The stream closes on return, so a load right after sees all bytes.
  void Write(std::string_view bytes) const {
    std::ofstream out(FPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string &Path() const { return FPath; }

private:
  std::string FPath;
};

// The folder is passed along because the description can name files, which are looked up relative
// to it and refused when they lie outside.
std::string FixtureBytes() {
  return ResourceFileFromJson(ReadFile(FixtureFolder + "/app.json"), FixtureFolder);
}

// GoogleTest constructs this anew for each test, so no test sees another's catalog.
class ResourceCatalogTest : public ::testing::Test {
protected:
  void SetUp() override {
    FFile.Write(FixtureBytes());
    // The 45000.5 is the load time, which comes back as the LoadTime of a resource in
    // LookupsByName; the fraction shows that it is not cut to whole days.
    FCatalog.Load(FFile.Path(), 45000.5, false);
  }
  TScratchFile FFile;
  TResourceCatalog FCatalog;
};

TEST_F(ResourceCatalogTest, GlobalRecordValues) {
  const TGlobalSettings &g = FCatalog.Global();
  EXPECT_TRUE(FCatalog.HasGlobalRecord());
  EXPECT_EQ(g.Title, "Demo shop");
  EXPECT_EQ(g.Connector.DBName, "shop.fdb");
  EXPECT_EQ(g.Connector.DBDriverID, "firebird");
  EXPECT_EQ(g.Connector.DBIdentifierLeftQuote, "\"");
  EXPECT_EQ(g.HTTPPort, 8080);
  EXPECT_EQ(g.HTTPSPort, 443);
  EXPECT_EQ(g.WebPageAlignment, 0) << "alignments outside 1..4 are held as 0";
  EXPECT_EQ(g.Background.ImageEffectHeight, 0);
  EXPECT_EQ(g.Background.TextureImage.FileName, "wood");
  EXPECT_EQ(g.Background.TextureImage.Transparency, 20);
  EXPECT_EQ(g.Background.GlareImage.RepeatStyle, "repeat");
  EXPECT_TRUE(g.UseCompression);
  EXPECT_FALSE(g.UseBVD);
  EXPECT_EQ(g.VersionBuild, 4);
  EXPECT_EQ(FCatalog.HTMLHeaders(), (std::vector<std::string>{"<meta a>", "<meta b>"}));
  EXPECT_EQ(FCatalog.GetMIMEType(".CSS"), "text/css");
  // An extension without a registered type gives an empty string, not an error.
  EXPECT_EQ(FCatalog.GetMIMEType(".gif"), "");
  EXPECT_EQ(FCatalog.VappGUID(), "{6F1C2E6A-0000-4000-8000-00000000AB12}");
}

TEST_F(ResourceCatalogTest, LookupsByName) {
  // Resources: slashes read as backslashes, one leading separator ignored, case ignored.
  for (const char *name : {"static\\site.css", "static/site.css", "/static/site.css", "\\STATIC\\Site.css"}) {
    const TResourceData *css = FCatalog.FindResource(name);
    ASSERT_NE(css, nullptr) << name;
    EXPECT_EQ(css->Bytes(), "body { color: #123456; }\n");
    EXPECT_EQ(css->Type, "css");
    EXPECT_EQ(css->LoadTime, 45000.5);
  }
  // Only the whole path matches; the file name alone does not find static\site.css.
  EXPECT_EQ(FCatalog.FindResource("site.css"), nullptr);
  // A special name differing only in case is an ordinary resource.
  ASSERT_NE(FCatalog.FindResource("\001globalcatalog"), nullptr);
  // The octal escape ends after three digits, so the G is a letter of the name. The answer is the
  // ordinary resource's text, although the look-up ignores case.
  EXPECT_EQ(FCatalog.FindResource("\001GLOBALCATALOG")->Bytes(), "not the global record");

  EXPECT_NE(FCatalog.FindModule("CART"), nullptr);
  EXPECT_FALSE(FCatalog.FindModule("cart")->Include);
  EXPECT_NE(FCatalog.FindForm("home"), nullptr);
  // Invoice is a report: FindForm does not return it, while FindDocument does and marks it with
  // IsReport.
  EXPECT_EQ(FCatalog.FindForm("Invoice"), nullptr);
  ASSERT_NE(FCatalog.FindDocument("invoice"), nullptr);
  EXPECT_TRUE(FCatalog.FindDocument("invoice")->IsReport);
  EXPECT_TRUE(FCatalog.FindDocument("invoice")->Groups[0].Present);
  EXPECT_FALSE(FCatalog.FindDocument("invoice")->Groups[1].Present);
  EXPECT_EQ(FCatalog.FindForm("Home")->Parameters.at(0).Value, "7");
  // Comparing pointers shows that both spellings lead to the same stored record, not to equal
  // copies.
  EXPECT_EQ(FCatalog.FindPage("\\shop"), FCatalog.FindPage("SHOP"));
  EXPECT_EQ(FCatalog.FindPage("/shop"), nullptr) << "a page name is only stripped of a backslash";
  EXPECT_NE(FCatalog.FindTheme("blue"), nullptr);
  EXPECT_EQ(FCatalog.FindTheme(""), nullptr);
  EXPECT_EQ(FCatalog.GetDefaultPage(), nullptr) << "MainFormName names a form, not a page";
}

TEST_F(ResourceCatalogTest, TablesAndQueries) {
  const TTableData *customers = FCatalog.FindTableBySQLName("customers");
  ASSERT_NE(customers, nullptr);
  // A data source look-up hands out the same object as the table look-up, here and for the query
  // Bare further down.
  EXPECT_EQ(FCatalog.FindDataSource("Customers"), customers);
  const TDBFieldInfo *id = customers->FindFieldBySQLName("ID");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->IsKeyField);
  // Without blob settings the defaults stay.
  EXPECT_TRUE(id->StoredInDatabase);
  EXPECT_EQ(id->BrowserCacheStyle, 2);
  const TDBFieldInfo *photo = customers->FindField("photo");
  ASSERT_NE(photo, nullptr);
  // This field carries blob settings, so its values differ from the defaults that the ID field
  // keeps above.
  EXPECT_FALSE(photo->StoredInDatabase);
  EXPECT_EQ(photo->BrowserCacheStyle, 1);
  EXPECT_EQ(photo->ServerCacheFreq, 60);

  const TQueryData *recent = FCatalog.FindQuery("recent");
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->FullSQL, "SELECT a FROM t WHERE x=1");
  EXPECT_TRUE(recent->IsParametric);
  // A query without SQL text is still registered and can be found; only its text is empty.
  EXPECT_EQ(FCatalog.FindQuery("Bare")->FullSQL, "");
  // The designer's block: each line between quotes, only the outer ones
  // taken off.
  EXPECT_EQ(FCatalog.FindQuery("Designed")->FullSQL, "SELECT b FROM t WHERE y = '\"\"'");
  EXPECT_EQ(FCatalog.FindDataSource("Bare"), FCatalog.FindQuery("Bare"));
}

TEST_F(ResourceCatalogTest, OtherRecords) {
  // The size is asserted, not just expected, because the next line indexes the first element.
  ASSERT_EQ(FCatalog.PackagesConfig().size(), 1u) << "a package without pairs is dropped";
  EXPECT_EQ(FCatalog.PackagesConfig()[0].Lines, (std::vector<std::string>{"host=localhost", "port=25"}));
  ASSERT_EQ(FCatalog.BrowserConstants().size(), 1u) << "a module used in no run is never kept";
  EXPECT_EQ(FCatalog.BrowserConstants()[0].ModuleName, "main");
  EXPECT_EQ(FCatalog.MainModuleUnits(), (std::vector<std::string>{"main", "util"}));
  EXPECT_EQ(FCatalog.LocaleNames(), (std::vector<std::string>{"de"}));
  // Theme values lie in one flat list, a name followed by its value, so an entry takes two
  // positions.
  EXPECT_EQ(FCatalog.Themes().at(0).Values, (std::vector<std::string>{"Colors.Color1", "255"}));
}

TEST_F(ResourceCatalogTest, PageURLPatterns) {
  struct TCase {
    std::vector<std::string> Segments;
    const char *Page; // nullptr: no page matches
    std::vector<std::pair<std::string, std::string>> Parameters;
  };
  // Fixed segments match without regard to case, and the rest fill the parameters in order: SHOP,
  // Item, 12, red gives id=12 and colour=red. A pattern has to be filled completely, so shop,
  // item, 12 finds nothing. The page shop/item also answers to article with only an id, which
  // shows that one page can have several patterns.
  const TCase cases[] = {
      {{"shop"}, "shop", {}},
      {{"SHOP", "Item", "12", "red"}, "shop/item", {{"id", "12"}, {"colour", "red"}}},
      {{"shop", "item", "12"}, nullptr, {}},
      {{"article", "5"}, "shop/item", {{"id", "5"}}},
      {{"a", "b"}, "shop/item", {}}, // both pages match: the longer name wins
      {{}, nullptr, {}},
  };
  for (const TCase &c : cases) {
    // A fresh list for each case keeps parameters of an earlier match out of the count below.
    std::vector<TPageParameter> parameters;
    const TPageData *page = FCatalog.MatchPage(c.Segments, parameters);
    if (!c.Page) {
      EXPECT_EQ(page, nullptr);
      continue;
    }
    ASSERT_NE(page, nullptr) << c.Page;
    EXPECT_EQ(page->Name, c.Page);
    ASSERT_EQ(parameters.size(), c.Parameters.size()) << c.Page;
    for (size_t i = 0; i < parameters.size(); ++i) {
      EXPECT_EQ(parameters[i].Name, c.Parameters[i].first);
      EXPECT_EQ(parameters[i].Value, c.Parameters[i].second);
    }
  }
}

// Cuts the same file at each length from 0 to one byte short of whole. Two things must hold each
// time: the error names the cut, and the catalog still describes the first, complete load.
TEST(ResourceCatalogFileTest, TruncatedFileIsRefusedAtEveryOffset) {
  const std::string bytes = FixtureBytes();
  TScratchFile file;
  file.Write(bytes);
  TResourceCatalog catalog;
  catalog.Load(file.Path(), 1, false);
  // The description serves as a snapshot; comparing texts covers whatever Describe prints without
  // a look-up per record.
  const std::string full = catalog.Describe();
  for (size_t length = 0; length < bytes.size(); ++length) {
    file.Write(std::string_view(bytes).substr(0, length));
    try {
      catalog.Load(file.Path(), 2, false);
      ADD_FAILURE() << "a file cut at byte " << length << " was accepted";
    } catch (const std::runtime_error &failure) {
      EXPECT_NE(std::string(failure.what()).find("ends at byte " + std::to_string(length)), std::string::npos)
          << failure.what();
    }
    // Stops at the first difference, since later rounds would compare against a catalog that had
    // already changed.
    ASSERT_EQ(catalog.Describe(), full) << "a refused file changed the catalog (cut at " << length << ")";
  }
}

TEST(ResourceCatalogFileTest, DamagedRecordsAndDefaults) {
  TScratchFile file;
  TResourceCatalog catalog;
  // A missing file is the fatal case of the load.
  try {
    catalog.Load(file.Path() + ".missing", 0, false);
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const std::runtime_error &failure) {
    // The whole message is compared here, while the other failures are matched by a part of their
    // text.
    EXPECT_STREQ(failure.what(), "BVR file not found! The Vapp will now terminate");
  }
  // A record whose text claims more bytes than the record holds.
  TResourceFileWriter writer;
  TRecordWriter guid;
  // The first number is read as the text's length: 100 bytes are claimed, but only the four bytes
  // of the second number follow.
  guid.Int32(100).Int32(0);
  writer.AddRecord("\001VAPPGUID", "", guid.Bytes());
  file.Write(writer.Bytes());
  try {
    catalog.Load(file.Path(), 0, false);
    ADD_FAILURE() << "an overlong text was accepted";
  } catch (const std::runtime_error &failure) {
    // The byte reported is the end of the record, not the place where the text would have ended.
    // The name's nine bytes and the record's eight bytes of data are among the 33.
    EXPECT_NE(std::string(failure.what()).find("record 1 \"\001VAPPGUID\" ends at byte 33"), std::string::npos)
        << failure.what();
  }
  // Negative lengths and counts read as empty; no global record keeps the defaults.
  TResourceFileWriter plain;
  TRecordWriter locales;
  // The number of locales is given as -5, which must read as none.
  locales.Int32(-5);
  plain.AddRecord("\001Locales", "", locales.Bytes());
  plain.AddRecord("logo.png", "png", "PNG");
  file.Write(plain.Bytes());
  catalog.Load(file.Path(), 0, false);
  EXPECT_FALSE(catalog.HasGlobalRecord());
  EXPECT_TRUE(catalog.Global().UseBVD);
  EXPECT_EQ(catalog.Global().VappBrowserCharSet, "utf-8");
  EXPECT_EQ(catalog.Global().PageMarginsLeft, 50);
  EXPECT_TRUE(catalog.LocaleNames().empty());
  // Only logo.png counts: the locales record is read for its content and not kept among the
  // ordinary resources.
  EXPECT_EQ(catalog.Resources().size(), 1u);
  // An empty file has no record count.
  file.Write("");
  EXPECT_THROW(catalog.Load(file.Path(), 0, false), std::runtime_error);
  // The refused empty file leaves the resource from the previous load in place.
  EXPECT_EQ(catalog.Resources().size(), 1u);
}

// Faults of the JSON description surface as exceptions before any file is written. A wrong type is
// reported with the path to the value, such as global.HTTPPort, so the texts are matched in part.
TEST(ResourceCatalogFileTest, DescriptionFaults) {
  struct TCase {
    const char *Json;
    const char *Message;
  };
  const TCase cases[] = {
      {"{\"global\": {\"HTTPPort\": \"80\"}}", "global.HTTPPort: a number is expected"},
      {"{\"pages\": [{\"Name\": 1}]}", "pages.Name: a text is expected"},
      {"{\"resources\": [{\"Name\": \"x\", \"File\": \"../../../etc/passwd\"}]}", "lies outside"},
      {"{\"guid\": \"x\"", "expected '}'"},
      {"[1, 2] 3", "text after the JSON value"},
  };
  for (const TCase &c : cases) {
    try {
      ResourceFileFromJson(c.Json, FixtureFolder);
      ADD_FAILURE() << c.Json;
    } catch (const std::runtime_error &failure) {
      EXPECT_NE(std::string(failure.what()).find(c.Message), std::string::npos) << failure.what();
    }
  }
}

// The first case unescapes to (Main:Orders!Index:Sub1!"id=5") and splits into Orders, its
// qualifier Main, the path Index:Sub1 and the parameters with their quotes kept. A form without a
// qualifier serves as its own. An escape with a lower-case digit or a cut end is not decoded: its
// percent sign becomes a space and the digits stay, so p%2a reads as "p 2a". A missing closing
// bracket still yields the entry.
TEST(PageSubformState, EntriesOfTheDecodedState) {
  struct TCase {
    const char *Name;
    std::string State;
    std::vector<TPageSubformData> Expected;
  } cases[] = {
    {"qualified form", "%28Main%3AOrders%21Index%3ASub1%21%22id%3D5%22%29",
     {{"Orders", "Main", "Index:Sub1", "\"id=5\""}}},
    {"form alone", "(Orders!Home:Box!)", {{"Orders", "Orders", "Home:Box", ""}}},
    {"two entries", "(A:B!P1!\"x=1\")I(C!P2!\"y=2\",\"z=3\")",
     {{"B", "A", "P1", "\"x=1\""}, {"C", "C", "P2", "\"y=2\",\"z=3\""}}},
    {"lower-case escape and plus", "(F!p%2a!\"a=x+y\")", {{"F", "F", "p 2a", "\"a=x y\""}}},
    {"escape cut at the end", "(F!p%4", {{"F", "F", "p 4", ""}}},
    {"empty", "", {}},
  };
  for (const TCase &item : cases) {
    SCOPED_TRACE(item.Name);
    std::vector<TPageSubformData> subforms = ParseSubformState(item.State);
    ASSERT_EQ(subforms.size(), item.Expected.size());
    for (size_t i = 0; i < subforms.size(); ++i) {
      EXPECT_EQ(subforms[i].Form, item.Expected[i].Form);
      EXPECT_EQ(subforms[i].FormQualifier, item.Expected[i].FormQualifier);
      EXPECT_EQ(subforms[i].SubformPath, item.Expected[i].SubformPath);
      EXPECT_EQ(subforms[i].ParameterText, item.Expected[i].ParameterText);
    }
  }
}

TEST(ResourceCatalogApiTest, LoadAndLookups) {
  TScratchFile file;
  file.Write(FixtureBytes());
  void *catalog = nullptr;
  ASSERT_EQ(brv_catalog_load(file.Path().data(), file.Path().size(), 1, 0, &catalog), BRV_OK);
  char *text = nullptr;
  size_t length = 0;
  // The look-ups return 1 for found and 0 for not found, unlike the load, which returns a status.
  // The 17 is the path's length in bytes.
  ASSERT_EQ(brv_catalog_match_page(catalog, "/shop/item/3/blue", 17, &text, &length), 1);
  EXPECT_EQ(std::string(text, length), "shop/item\nid=3\ncolour=blue\n");
  brv_free(text);
  EXPECT_EQ(brv_catalog_match_page(catalog, "/nothing", 8, &text, &length), 0);
  const char *data = nullptr;
  size_t size = 0;
  // Two kinds of result come back: the bytes are only read, while the type text is a buffer that
  // the caller releases.
  ASSERT_EQ(brv_catalog_find_resource(catalog, "Hello.txt", 9, &data, &size, &text, &length), 1);
  EXPECT_EQ(std::string(data, size), "Hello");
  EXPECT_EQ(std::string(text, length), "txt");
  brv_free(text);
  ASSERT_EQ(brv_catalog_setting(catalog, "HTTPPort", 8, &text, &length), BRV_OK);
  EXPECT_EQ(std::string(text, length), "8080");
  brv_free(text);
  EXPECT_EQ(brv_catalog_setting(catalog, "Nope", 4, &text, &length), BRV_ERROR);
  ASSERT_EQ(brv_catalog_page(catalog, "SHOP/item", 9, &text, &length), 1);
  EXPECT_EQ(std::string(text, length), "Name=shop/item\nState=\nParams=id`colour\nWebDocName=Home\nTitle=Item\n"
                                       "Description=\nContentWidth=0\n");
  brv_free(text);
  EXPECT_EQ(brv_catalog_page(catalog, "shop/it", 7, &text, &length), 0);
  // The second argument picks the kind: 0 finds the form Home, 1 finds the report Invoice, and
  // Home asked for as a report gives 0.
  ASSERT_EQ(brv_catalog_document(catalog, 0, "home", 4, &text, &length), 1);
  std::string form(text, length);
  brv_free(text);
  // The line end in each text makes the whole value count; CacheMode=2 would otherwise also match
  // a value that merely starts with 2.
  for (const char *line : {"Name=Home\n", "DescriptionName=Home.xml\n", "AllowServerCaching=1\n",
                           "ServerCacheFreq=30\n", "CacheMode=2\n", "Parameter=1\tid\t7\t\t\n"})
    EXPECT_NE(form.find(line), std::string::npos) << line << form;
  ASSERT_EQ(brv_catalog_document(catalog, 1, "Invoice", 7, &text, &length), 1);
  std::string report(text, length);
  brv_free(text);
  EXPECT_NE(report.find("\nGroup=CUSTOMER\t0\t0\t0\t\n"), std::string::npos) << report;
  EXPECT_EQ(brv_catalog_document(catalog, 1, "Home", 4, &text, &length), 0);
  brv_catalog_free(catalog);

  // Starts as a non-null value so that the null check shows the failed load itself clears the
  // pointer.
  void *none = reinterpret_cast<void *>(1);
  // The explicit length keeps the zero bytes, at which a plain C string would stop. Three bytes
  // are too few for the record count.
  file.Write(std::string("\x01\x00\x00", 3));
  EXPECT_EQ(brv_catalog_load(file.Path().data(), file.Path().size(), 1, 0, &none), BRV_ERROR);
  EXPECT_EQ(none, nullptr);
  const char *message = brv_last_error(&length);
  EXPECT_NE(std::string(message, length).find("ends at byte 3"), std::string::npos);
}

} // namespace
