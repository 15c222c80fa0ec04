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
  // False where fpc's text keeps long strings on one line.
  bool SameText;
};

class ComponentStreamOracle : public ::testing::TestWithParam<TOracleCase> {};

TEST_P(ComponentStreamOracle, ConversionsGiveFpcBytes) {
  const std::string folder = OracleFolder();
  const std::string binary = ReadTextFile(folder + "/" + GetParam().Name + ".bin");
  const std::string fpcText = ReadTextFile(folder + "/" + GetParam().Name + ".txt");
  ASSERT_FALSE(binary.empty());

  EXPECT_EQ(XMLRoundTrip(binary), binary) << "binary -> XML -> binary";
  const std::string ourText = Convert(ObjectBinaryToTextEx, binary);
  if (GetParam().SameText) {
    EXPECT_EQ(ourText, Normalise(fpcText));
  }
  EXPECT_EQ(Convert(ObjectTextToBinaryEx, ourText), binary) << "our text -> binary";
  EXPECT_EQ(Convert(ObjectTextToBinaryEx, fpcText), binary) << "fpc's text -> binary";
}

INSTANTIATE_TEST_SUITE_P(Fixture, ComponentStreamOracle,
                         ::testing::Values(TOracleCase{"kitchen", true}, TOracleCase{"long", false},
                                           TOracleCase{"flags", true}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
} // namespace bravel::foundation
