// The component stream converters against Free Pascal's class library: the
// fixture program in tests/data/component-oracle writes component trees and
// their text form; our conversions must give the same bytes.
#include "foundation/ComponentStreaming.h"
#include "foundation/Processes.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::ReadTextFile;

// Builds the fixture with fpc and runs it, once per build folder (again
// when the source changed); test processes that run side by side wait on a
// lock for the first one.
std::string OracleFolder() {
  const std::string source = std::string(BRAVEL_TEST_DATA) + "/component-oracle/streamoracle.pas";
  const std::string folder = std::string(BRAVEL_BINARY_DIR) + "/component-oracle";
  fs::create_directories(folder + "/out");
  const int lock = open((folder + "/lock").c_str(), O_CREAT | O_RDWR, 0644);
  EXPECT_GE(lock, 0);
  flock(lock, LOCK_EX);
  const std::string stamp = folder + "/out/done";
  if (!fs::exists(stamp) || fs::last_write_time(stamp) < fs::last_write_time(source)) {
    const TProcessResult built =
        RunProcess("fpc", std::vector<std::string>{"-v0", "-FE" + folder, "-FU" + folder, source}, folder, false,
                   folder + "/fpc.log");
    EXPECT_EQ(built.Error, 0) << "fpc cannot be started; scripts/install-deps.sh installs it";
    EXPECT_EQ(built.ExitCode, 0) << ReadTextFile(folder + "/fpc.log");
    const TProcessResult ran = RunProcess(folder + "/streamoracle", std::vector<std::string>{folder + "/out"}, folder, false);
    EXPECT_EQ(ran.ExitCode, 0);
    if (built.ExitCode == 0 && ran.ExitCode == 0)
      testing::WriteTextFile(stamp, "");
  }
  flock(lock, LOCK_UN);
  close(lock);
  return folder + "/out";
}

std::string Convert(void (*convert)(rtl::TStream &, rtl::TStream &), const std::string &input) {
  rtl::TStringStream in(input), out;
  convert(in, out);
  return out.DataString();
}

std::string XMLRoundTrip(const std::string &binary) {
  rtl::TStringStream in(binary), xml, out;
  ComponentStreamToXMLStream(in, xml, "");
  xml.SetPosition(0);
  XMLStreamToComponentStream(xml, out);
  return out.DataString();
}

// fpc's text form with the differences from ours taken out: LF line ends,
// trailing blanks, floats written by Str, a quote doubled instead of
// written as #39, no blank before a child position, binary data and a
// list's ")" on lines of their own.
std::string Normalise(std::string text) {
  text = std::regex_replace(text, std::regex("([^'= ])''([^'])"), "$1'#39'$2");
  text = std::regex_replace(text, std::regex(" +\n"), "\n");
  text = std::regex_replace(text, std::regex("(\\w)\\[(\\d+)\\]\n"), "$1 [$2]\n");
  std::string floats;
  std::smatch m;
  const std::regex strFloat("[ -]\\d\\.\\d{20}E[+-]\\d{4}");
  std::string rest = text;
  while (std::regex_search(rest, m, strFloat)) {
    floats += m.prefix();
    floats += rtl::FloatToStr(double(std::strtold(m.str().c_str(), nullptr)));
    rest = m.suffix();
  }
  text = floats + rest;
  std::string joined;
  rest = text;
  const std::regex binary("\\{\n((?: +[0-9A-F]+\n)+) *\\}");
  while (std::regex_search(rest, m, binary)) {
    joined += m.prefix();
    std::string lines = m[1].str();
    lines.pop_back();
    const std::string digits = std::regex_replace(lines, std::regex("[ \n]"), "");
    joined += digits.size() < 64 ? "{" + digits + "}" : "{\n" + lines + "}";
    rest = m.suffix();
  }
  text = joined + rest;
  text = std::regex_replace(text, std::regex("\n *\\)"), ")");
  return std::regex_replace(text, std::regex("\n"), "\r\n");
}

struct TOracleCase {
  const char *Name;
  // False where fpc's text keeps long strings on one line, or writes its
  // floats in a form ours does not (all 21 digits, whole numbers without a
  // point).
  bool SameText;
  // False where floats go through the XML and text forms at the 15 digits
  // of the general float text and so need not give the same bits back;
  // they must still be values of the same kind, reading as the same text.
  bool Exact;
};

class ComponentStreamOracle : public ::testing::TestWithParam<TOracleCase> {};

TEST_P(ComponentStreamOracle, ConversionsGiveFpcBytes) {
  const std::string folder = OracleFolder();
  const std::string binary = ReadTextFile(folder + "/" + GetParam().Name + ".bin");
  ASSERT_FALSE(binary.empty());
  const std::string ourText = Convert(ObjectBinaryToTextEx, binary);

  if (GetParam().Exact) {
    EXPECT_EQ(XMLRoundTrip(binary), binary) << "binary -> XML -> binary";
    EXPECT_EQ(Convert(ObjectTextToBinaryEx, ourText), binary) << "our text -> binary";
  } else {
    EXPECT_EQ(Convert(ObjectBinaryToTextEx, XMLRoundTrip(binary)), ourText) << "binary -> XML -> binary";
    EXPECT_EQ(Convert(ObjectBinaryToTextEx, Convert(ObjectTextToBinaryEx, ourText)), ourText) << "our text -> binary";
  }
  // The class library writes no text form of some kinds (currency).
  const std::string fpcTextFile = folder + "/" + GetParam().Name + ".txt";
  if (!fs::exists(fpcTextFile))
    return;
  const std::string fpcText = ReadTextFile(fpcTextFile);
  if (GetParam().SameText) {
    EXPECT_EQ(ourText, Normalise(fpcText));
  }
  EXPECT_EQ(Convert(ObjectTextToBinaryEx, fpcText), binary) << "fpc's text -> binary";
}

INSTANTIATE_TEST_SUITE_P(Fixture, ComponentStreamOracle,
                         ::testing::Values(TOracleCase{"kitchen", true, true}, TOracleCase{"long", false, true},
                                           TOracleCase{"flags", true, true}, TOracleCase{"values", false, false},
                                           TOracleCase{"currency", false, true}),
                         [](const auto &info) { return std::string(info.param.Name); });

// What the edge values of the fixture read as: each a value of its own kind,
// every finite one finite, the strings with their own line breaks.
TEST(ComponentStreamOracleValues, EdgeValuesKeepTheirKind) {
  const std::string folder = OracleFolder();
  const std::string values = Convert(ObjectBinaryToTextEx, ReadTextFile(folder + "/values.bin"));
  for (const char *line : {"  LoneLF = 'a'#10'b'\r\n", "  LoneCR = #13'b'#13\r\n", "  LFCR = 'a'#10#13'b'\r\n",
                           "  CRLF = 'a'#13#10'b'\r\n", "  WideLF = 'a'#10'b'#20013\r\n",
                           "  NearMax = 1.79769313486232E308\r\n", "  ExtMax = 1.18973149535723E4932\r\n",
                           "  NegZero = -0.0\r\n", "  Denormal = 3.64519953188247E-4951\r\n", "  One = 1.0\r\n",
                           "  object Kid: TKid [-1]\r\n"})
    EXPECT_NE(values.find(line), std::string::npos) << line << values;
  rtl::TStringStream in(ReadTextFile(folder + "/values.bin")), xml;
  ComponentStreamToXMLStream(in, xml, "");
  EXPECT_NE(xml.DataString().find("brn:position=\"-1\""), std::string::npos) << xml.DataString();
  EXPECT_EQ(Convert(ObjectBinaryToTextEx, ReadTextFile(folder + "/currency.bin")),
            "object Values: TValues\r\n  Most = 9223372036854775807c\r\n  Least = -9223372036854775808c\r\nend\r\n");
}

} // namespace
} // namespace bravel::foundation
