// Stack traces of server logs: the blocks that are annotated and those left
// alone (with a table lookup), and a program built by fpc with DWARF whose
// log is annotated with what gdb says of each address.
#include "deploy/StackTraceAnnotation.h"

#include "foundation/Processes.h"
#include "foundation/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace bravel::deploy {
namespace {

using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::WriteTextFile;

// Answers from a fixed table, so the first test needs no debug file. A miss returns false and
// leaves procedure, unitFile and line as the caller had them, so their values count after a true
// result alone.
class TTableLookup : public TAddressLookup {
public:
  struct TEntry {
    std::string Procedure, Unit;
    int32_t Line;
  };
  explicit TTableLookup(std::map<uint64_t, TEntry> entries) : FEntries(std::move(entries)) {}
  bool Find(uint64_t address, std::string &procedure, std::string &unitFile, int32_t &line) override {
    ++Asked;
    const auto it = FEntries.find(address);
    if (it == FEntries.end())
      return false;
    procedure = it->second.Procedure;
    unitFile = it->second.Unit;
    line = it->second.Line;
    return true;
  }
  int Asked = 0;

private:
  std::map<uint64_t, TEntry> FEntries;
};

// Lets a whole log stand in one literal with "|" for the line ends. The text after the last bar is
// added too: "a|b" gives "a" and "b", "a|" gives "a" and an empty line, and an empty text gives
// one empty line.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    lines.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The line that closes a block in these logs; the fpc test compares whole lines with it to see
// where the first block ends.
const std::string Dashes(25, '-');

std::string Upper(std::string text) {
  for (char &c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(StackTraceAnnotation, AnnotatesOnlyTheStacksOfClosedExceptionBlocks) {
  // The name takes 20 characters and 10 spaces fill it up to 30. The table below holds
  // "Pricing__TQuote.Total" and "/src/_Gen/Pricing.pas", so this text also expects "__" turned
  // into a dot and the unit without folder and extension.
  const std::string known = " - Pricing.TQuote.Total" + std::string(10, ' ') + " (Pricing, 42)";
  struct TCase {
    const char *Name;
    std::string Log;
    // Empty when the log must come out as it went in.
    std::string Expected;
  };
  // The first case also writes the exception line in small letters with text before it, and has an
  // address with a "G", which is no hexadecimal digit. In the last case the final "end" gives the
  // second block its fifth line after the exception line; the case of four lines shows that one
  // fewer is not enough.
  const std::vector<TCase> cases = {
      {"a closed block: known addresses annotated, an unknown one and a short line kept",
       "x !!!unhandled exception!!!|msg|Call Stack:|  at 00401000;|  at 00409999;|short|  at 0040100G;|" + Dashes +
           "|after  at 00401000;",
       "x !!!unhandled exception!!!|msg|Call Stack:|  at 00401000;" + known + "|  at 00409999;|short|  at 0040100G;|" +
           Dashes + "|after  at 00401000;"},
      {"no closing line: the block is left alone",
       "!!!Unhandled Exception!!!|msg|Call Stack:|  at 00401000;|one|two|three", ""},
      {"four lines after the exception line are too few",
       "!!!Unhandled Exception!!!|m|Call Stack:|  at 00401000;|" + Dashes, ""},
      {"the file's last line is never the stack's head",
       "!!!Unhandled Exception!!!|a|b|c|d|Call Stack:", ""},
      {"no exception line at all", "Call Stack:|  at 00401000;|" + Dashes + "|x|y", ""},
      {"two blocks, each closed",
       "!!!Unhandled Exception!!!|m|Call Stack:|  at 00401000;|" + Dashes + "|!!!Unhandled Exception!!!|m|Call Stack:|" +
           "  at 00401000;|" + Dashes + "|end",
       "!!!Unhandled Exception!!!|m|Call Stack:|  at 00401000;" + known + "|" + Dashes +
           "|!!!Unhandled Exception!!!|m|Call Stack:|  at 00401000;" + known + "|" + Dashes + "|end"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // One known address; 00409999 in the first case is missing here and so takes the path of a
    // failed lookup.
    TTableLookup lookup({{0x00401000, {"Pricing__TQuote.Total", "/src/_Gen/Pricing.pas", 42}}});
    std::vector<std::string> lines = Lines(c.Log);
    AnnotateStackLines(lines, lookup);
    // Comparing the whole vectors also catches a line added or lost.
    EXPECT_EQ(lines, Lines(c.Expected.empty() ? c.Log : c.Expected));
  }
}

TEST(StackTraceAnnotation, ALogWithoutDebugInformationOrTooLargeStaysAsItCame) {
  TScratchFolder scratch;
  // A closed block with five lines after the exception line, so its form alone would not keep it
  // from being annotated; the debug file named below does not exist. The "\r\n" ends are part of
  // the comparison.
  const std::string log = "!!!Unhandled Exception!!!\r\nm\r\nCall Stack:\r\n  at 00401000;\r\n" + Dashes + "\r\nend";
  WriteTextFile(scratch / "server.log", log);
  AnnotateStackTraces(scratch / "server.log", scratch / "missing.Debug", "");
  EXPECT_EQ(ReadTextFile(scratch / "server.log"), log);
  // Damaged bytes with a debug file that is no program: nothing to read.
  const std::string damaged = std::string("\0\xff!!!Unhandled Exception!!!\n\n\n\n\n", 32) + "Call Stack:\n\x01\x02\n";
  // The length 32 above is given because the zero byte in front would otherwise end the text at
  // once: 2 bytes, 25 of the exception line and 5 line feeds.
  WriteTextFile(scratch / "damaged.log", damaged);
  WriteTextFile(scratch / "p.Debug", "not a program");
  AnnotateStackTraces(scratch / "damaged.log", scratch / "p.Debug", "");
  EXPECT_EQ(ReadTextFile(scratch / "damaged.log"), damaged);
}

// The program's log, annotated from its own DWARF: each address in a
// routine reads the procedure, unit and line gdb gives; the unknown
// address and the unclosed block stay.
TEST(StackTraceAnnotation, AFaultingProgramsLogNamesWhatGdbSaysOfEachAddress) {
  TScratchFolder scratch;
  const std::string source = std::string(BRAVEL_TEST_DATA) + "/faulting";
  // -gw2 asks for DWARF 2; -FE and -FU send the program and the compiled units to the scratch
  // folder, so the test data folder stays as it is.
  const foundation::TProcessResult built =
      foundation::RunProcess("fpc", {"-gw2", "-FE" + scratch.Path(), "-FU" + scratch.Path(), "-Fu" + source,
                                     source + "/faultingprogram.pas"},
                             scratch.Path(), false, scratch / "fpc.log");
  // An Error means that the compiler could not be run, which skips the test; a compiler that ran
  // and refused the source fails it below.
  if (built.Error != 0)
    GTEST_SKIP() << "fpc is not installed";
  ASSERT_EQ(built.ExitCode, 0) << ReadTextFile(scratch / "fpc.log");
  const std::string program = scratch / "faultingprogram";
  // The result is not looked at, as the program is meant to fault; the check for "Call Stack:"
  // tells whether it wrote its log.
  foundation::RunProcess(program, {scratch / "server.log"}, scratch.Path(), false, scratch / "run.log");
  // Must be read before the annotation, which rewrites the same file.
  const std::string before = ReadTextFile(scratch / "server.log");
  ASSERT_NE(before.find("Call Stack:"), std::string::npos) << before;
  AnnotateStackTraces(scratch / "server.log", program, scratch / "none.KWF");
  const std::vector<std::string> original = Lines(std::regex_replace(before, std::regex("\n"), "|"));
  const std::vector<std::string> annotated =
      Lines(std::regex_replace(ReadTextFile(scratch / "server.log"), std::regex("\n"), "|"));
  // Has to hold before the loop, which uses one index for both lists.
  ASSERT_EQ(annotated.size(), original.size());
  const std::regex stackLine("  at ([0-9A-F]{8});");
  const std::regex gdbLine("Line ([0-9]+) of \"[^\"]*/([^\"/]+)\\.pas\" .*<([A-Za-z_]+)\\+");
  int checked = 0;
  // Set at the first closing line and not reset, so each line from there on, the unclosed block
  // included, must be unchanged.
  bool closed = false;
  for (size_t i = 0; i < original.size(); ++i) {
    SCOPED_TRACE(original[i]);
    std::smatch address;
    if (original[i] == Dashes)
      closed = true;
    if (!std::regex_match(original[i], address, stackLine) || closed || original[i] == "  at FFFFFFF0;") {
      EXPECT_EQ(annotated[i], original[i]);
      continue;
    }
    foundation::RunProcess("gdb", {"-batch", "-ex", "info line *0x" + address[1].str(), program}, scratch.Path(),
                           false, scratch / "gdb.log");
    const std::string said = ReadTextFile(scratch / "gdb.log");
    std::smatch gdb;
    ASSERT_TRUE(std::regex_search(said, gdb, gdbLine)) << said;
    // The program's body is no routine of the debug information's own.
    if (gdb[3].str() == "main") {
      EXPECT_EQ(annotated[i], original[i]);
      continue;
    }
    const std::string head = original[i] + " - ";
    // Annotation appends to the line and leaves its beginning alone. The assertion also keeps the
    // substr below within the text.
    ASSERT_EQ(annotated[i].substr(0, head.size()), head);
    const std::string rest = annotated[i].substr(head.size());
    // The procedure (a method after its class and a dot), padded to 30.
    const std::string procedure = rest.substr(0, rest.find(' '));
    // Without a dot rfind gives npos, and npos + 1 is 0, so a plain routine name is kept whole.
    const std::string routine = procedure.substr(procedure.rfind('.') + 1);
    // The case of the letters is ignored, as Pascal names do not depend on it.
    EXPECT_EQ(Upper(routine), Upper(gdb[3].str()));
    // Relies on the name fitting its 30 columns; a longer one would push the bracket to the right.
    EXPECT_EQ(rest.substr(30), " (" + gdb[2].str() + ", " + gdb[1].str() + ")");
    ++checked;
  }
  // Keeps the test from passing on a log in which no address was compared with gdb.
  EXPECT_GE(checked, 2);
}

} // namespace
} // namespace bravel::deploy
