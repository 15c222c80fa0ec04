// The published address of the WSDL document, the import's naming and its
// download time-out.
#include "compiler/codegen/WsdlGenerator.h"
#include "compiler/codegen/WsdlImport.h"
#include "compiler/loaders/LoaderDump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace bravel::compiler;
using namespace bravel::compiler::codegen;

// Checks how a published WSDL address is built from a base URL and a port, how schema names become
// code names, and how a download ends when the server stays silent. The address and method-name
// tests stand alone. The others share a fixture whose suite set-up runs before the first of them;
// each then makes its own import documents or field lists, so no names carry over from one test to
// the next.
TEST(WsdlAddress, PublishedAddressFollowsTheConfiguredBaseURL) {
  struct TCase {
    const char *BaseURL;
    int32_t Port;
    const char *Address;
  };
  const TCase cases[] = {
      {"", 9119, "http://localhost:9119/?cls=soap"},
      {"/shop", 8080, "http://localhost:8080/shop/?cls=soap"},
      {"shop/", 8080, "http://localhost:8080/shop/?cls=soap"},
      {"https://api.example/calc", 1, "https://api.example/calc/?cls=soap"},
      {"http://api.example:8088/", 1, "http://api.example:8088/?cls=soap"},
      {"HTTP://api.example", 1, "HTTP://api.example/?cls=soap"},
      {"/shop/shop.dll", 80, "http://localhost:80/shop/shop.dll?cls=soap"},
      {"http://api.example/run?site=2", 1, "http://api.example/run?site=2&cls=soap"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.BaseURL);
    EXPECT_EQ(PublishedServiceAddress(c.BaseURL, c.Port), c.Address);
  }
}

class WsdlImport : public ::testing::Test {
protected:
  // Googletest calls this once for the whole fixture, not once per test, so its effect is shared
  // by them all.
  static void SetUpTestSuite() { loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR); }
};

// Schema names mapped to code names, with type-name prefixing on and off.
TEST_F(WsdlImport, TypeAndValueNames) {
  // The constructor's flag turns the T prefix of type names on, so Customer becomes TCustomer in
  // one document and stays Customer in the other.
  TWsdlImportDocument prefixed(true), plain(false);
  const std::pair<const char *, const char *> types[] = {
      {"int", "longint"},         {"unsignedLong", "int64"},  {"base64Binary", "String{base64Binary}"},
      {"decimal", "double{decimal}"}, {"dateTime", "tdatetime"}, {"Customer", "TCustomer"},
  };
  for (const auto &[xml, code] : types) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(prefixed.MapTypeName(xml), code);
  }
  EXPECT_EQ(plain.MapTypeName("Customer"), "Customer");
  // A leading digit gets an underscore before it, while a character that no identifier can hold is
  // replaced by one.
  EXPECT_EQ(prefixed.ValueIdentifier("1"), "_1");
  EXPECT_EQ(prefixed.ValueIdentifier("en-US"), "en_US");
  EXPECT_EQ(prefixed.ValueIdentifier("a:b"), "a_b");
  EXPECT_EQ(prefixed.ValueIdentifier("begin"), "_begin");
  EXPECT_EQ(prefixed.ValueIdentifier("string"), "_string");
  EXPECT_EQ(plain.ValueIdentifier("red"), "red");

  // Types whose code names collide, without case, are told apart.
  TWsdlType *upper = prefixed.GetOrAddType("Item", TWsdlTypeKind::Object);
  // Titem equals TItem once case is ignored, hence the suffix _1, yet the schema names differ and
  // must give two types.
  TWsdlType *lower = prefixed.GetOrAddType("item", TWsdlTypeKind::Object);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(upper->Name, "TItem");
  EXPECT_EQ(lower->Name, "Titem_1");
  // An existing type is found by its schema name even when the kind asked for differs from the one
  // it was made with.
  EXPECT_EQ(prefixed.GetOrAddType("Item", TWsdlTypeKind::Undefined), upper);
}

TEST_F(WsdlImport, MemberNamesAreNeitherReservedNorRepeated) {
  std::vector<TWsdlField> fields;
  EXPECT_EQ(TWsdlImportDocument::MemberName("", "Address", fields), "fAddress");
  // The field list is still empty here, so the suffix comes from the word result itself and not
  // from a repeat.
  EXPECT_EQ(TWsdlImportDocument::MemberName("result", "int", fields), "result_1");
  TWsdlField field;
  field.XmlName = "Name";
  TWsdlImportDocument::AddField(fields, field);
  field.XmlName = "name";
  TWsdlImportDocument::AddField(fields, field);
  // An assertion that stops the test, because fields[1] is read next.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].Name, "name_1");
  // The same part on both sides is one parameter with both directions.
  field.Direction = DirectionInput;
  // The field still carries the XML name "name", so it meets the second entry and the count stays
  // at 2.
  TWsdlImportDocument::AddField(fields, field);
  EXPECT_EQ(fields.size(), 2u);
}

TEST(WsdlMethod, CreateAndDestroyGetAnUnderscore) {
  TWebMethodDef method;
  // One method object is renamed for each pair, so CodeName has to follow the current Name. The
  // match ignores case, and the given spelling is kept after the underscore.
  for (const auto &[name, code] : {std::pair{"Create", "_Create"}, {"destroy", "_destroy"}, {"Add", "Add"}}) {
    method.Name = name;
    EXPECT_EQ(method.CodeName(), code);
  }
}

// A server that takes the connection and never answers: the import's
// time-out ends the download, with the document's error.
TEST_F(WsdlImport, SilentServerEndsWithTheTimeOut) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // The port stays zero, which lets the system choose a free one; getsockname below fetches the
  // choice for the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  // The system completes connections for a listening socket by itself, so the client connects
  // although accept is never called.
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
  const std::string location = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ws.wsdl";

  TWsdlImportDocument document;
  document.Limits.DownloadTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  document.LoadFromLocation(location);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  // Closed before the assertions, since a failing ASSERT leaves the test at once.
  close(listener);
  ASSERT_EQ(document.Errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this compares the prefix
  // and leaves the reason after it open.
  EXPECT_EQ(document.Errors[0].rfind("Cannot Load WSDL file \"" + location + "\".", 0), 0u) << document.Errors[0];
  EXPECT_LT(seconds.count(), 30); // the stall limit alone would take a minute
  EXPECT_TRUE(document.WebMethods.empty());
}
