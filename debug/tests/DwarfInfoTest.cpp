/*
 * Checks look-ups of lines, addresses, functions, variables and types against a compiled Pascal
 * program, with two outside tools as independent referees for the line table. The fixture loads
 * the program anew for each test, so a test may change the loaded object, as the one for the load
 * bias does. The later tests go through the layers above it: the reader interface, then a live gdb
 * session on a position-independent program. Throughout, a line or address look-up answers 0 for
 * nothing found, 1 for an exact match and 2 for the nearest one before.
 */
#include "debug/DwarfInfo.h"

#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "FpcFixture.h"
#include "debug/DbgEngine.h"
#include "debug/DwarfDebugInfoReader.h"
#include "debug/GdbDbgEngine.h"

using namespace bravel::debug;
using bravel::debug::testing::HelloProgram;
using bravel::debug::testing::RunTool;

namespace {

std::string Hex(uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

class DwarfInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests use FInfo without
    // checking the load again.
    ASSERT_FALSE(HelloProgram().empty());
    ASSERT_TRUE(FInfo.Load(HelloProgram()));
  }
  TDwarfInfo FInfo;
};

} // namespace

// Every address of the fixture's line table maps to the file and line that
// elfutils' own look-up gives for it.
TEST_F(DwarfInfoTest, LineTableAgreesWithAddr2line) {
  std::vector<TDwarfLine> rows = FInfo.LineRows();
  // The minimum keeps an empty table from passing, since the loops below would then compare
  // nothing.
  ASSERT_GE(rows.size(), 10u);
  std::vector<std::string> arguments{"eu-addr2line", "-e", HelloProgram()};
  // All addresses go into one run. The tool prints one line for each address in the order given,
  // so the second loop can pair rows and output by position.
  for (const TDwarfLine &row : rows)
    arguments.push_back(Hex(row.Address));
  std::string output;
  ASSERT_TRUE(RunTool(arguments, output));
  std::istringstream lines(output);
  for (const TDwarfLine &row : rows) {
    SCOPED_TRACE(Hex(row.Address));
    std::string expected;
    ASSERT_TRUE(std::getline(lines, expected));
    // "file:line:column"
    expected = expected.substr(0, expected.rfind(':'));
    std::string file;
    // -1 is no valid line, so an answer that leaves it unset cannot match by chance.
    int32_t line = -1;
    EXPECT_NE(FInfo.FindLine(row.Address, file, line), 0);
    EXPECT_EQ(file + ":" + std::to_string(line), expected);
  }
}

// The same against binutils' decoded line table: every row's address is
// ours, with the line of the last row at that address.
TEST_F(DwarfInfoTest, LineTableAgreesWithObjdump) {
  std::string output;
  ASSERT_TRUE(RunTool({"objdump", "--dwarf=decodedline", HelloProgram()}, output));
  std::istringstream lines(output);
  std::string text;
  std::vector<std::pair<uint64_t, int32_t>> rows; // in table order
  while (std::getline(lines, text)) {
    std::istringstream fields(text);
    std::string file, line, address;
    // Headings and blank lines fall out here: the third field must start with 0x (rfind at
    // position 0 is a prefix test). A row with "-" for its line has no number, and std::stoi would
    // throw on it.
    if (!(fields >> file >> line >> address) || address.rfind("0x", 0) != 0 || line == "-")
      continue;
    rows.emplace_back(std::stoull(address, nullptr, 16), std::stoi(line));
  }
  ASSERT_GE(rows.size(), 10u);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 < rows.size() && rows[i + 1].first == rows[i].first)
      continue;
    SCOPED_TRACE(Hex(rows[i].first));
    std::string file;
    int32_t line = -1;
    EXPECT_EQ(FInfo.FindLine(rows[i].first, file, line), 1);
    EXPECT_EQ(line, rows[i].second);
  }
}

// The line numbers, names and offsets here are tied to the text of hello.pas; moving a line there
// means changing them here.
TEST_F(DwarfInfoTest, LinesAddressesAndFunctions) {
  uint64_t address = 0;
  ASSERT_EQ(FInfo.FindAddress("hello.pas", 13, address), 1);
  std::string file;
  int32_t line = 0;
  EXPECT_EQ(FInfo.FindLine(address, file, line), 1);
  EXPECT_EQ(line, 13);
  EXPECT_EQ(FInfo.FindLine(address + 1, file, line), 2);
  EXPECT_EQ(line, 13);
  // Line 10 (a declaration) has no code: the nearest earlier line with code
  // is not in the program either, so nothing is found; line 20 falls back
  // to the last line at or below it.
  uint64_t earlier = 0;
  EXPECT_EQ(FInfo.FindAddress("hello.pas", 10, earlier), 0);
  // The upper-case name also checks that file names match without regard to case.
  EXPECT_EQ(FInfo.FindAddress("HELLO.PAS", 20, earlier), 2);

  const TDwarfFunction *function = FInfo.FunctionAt(address);
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->Name, "ADD");
  EXPECT_EQ(function->OwnerName, "TCOUNTER");
  std::vector<std::string> names;
  for (const TDwarfVariable &variable : function->Variables)
    names.push_back(variable.Name);
  // The order counts too: the object itself comes first, which makes ADELTA index 1 in the checks
  // that follow.
  EXPECT_EQ(names, (std::vector<std::string>{"this", "ADELTA", "NOTE"}));
  EXPECT_EQ(function->Variables[1].Location, dlRegisterOffset);
  // Register 6 is the frame pointer (rbp) in the DWARF numbering for x86-64.
  EXPECT_EQ(function->Variables[1].Register, 6);

  const TDwarfVariable *wide = FInfo.FindGlobal("Wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Location, dlAddress);
  const TDwarfType *record = FInfo.Type(FInfo.StripTypedefs(wide->Type));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Kind, dtStruct);
  ASSERT_EQ(record->Members.size(), 20u);
  EXPECT_EQ(record->Members[19].Name, "F20");
  // Nineteen fields of four bytes lie before F20: 19 * 4 = 76.
  EXPECT_EQ(record->Members[19].Offset, 76);
}

// A position-independent program is looked up at its load address.
TEST_F(DwarfInfoTest, LoadBiasShiftsEveryAddress) {
  uint64_t address = 0;
  ASSERT_EQ(FInfo.FindAddress("hello.pas", 14, address), 1);
  // The bias is set after loading and has to act in both directions: added to the addresses given
  // out, taken off those passed in.
  FInfo.SetLoadBias(0x10000);
  uint64_t shifted = 0;
  ASSERT_EQ(FInfo.FindAddress("hello.pas", 14, shifted), 1);
  EXPECT_EQ(shifted, address + 0x10000);
  std::string file;
  int32_t line = 0;
  EXPECT_EQ(FInfo.FindLine(shifted, file, line), 1);
  EXPECT_EQ(line, 14);
  EXPECT_NE(FInfo.FunctionAt(shifted), nullptr);
  // Address 5 lies below the bias, where 5 - 0x10000 would wrap round in unsigned arithmetic; the
  // answer must still be 0.
  EXPECT_EQ(FInfo.FindLine(5, file, line), 0);
}

TEST(DwarfInfo, MissingOrForeignFileGivesEmptyAnswers) {
  TDwarfInfo info;
  EXPECT_FALSE(info.Load("/nonexistent/program"));
  // This file exists but is Pascal source text, so it fails for its content and not for its path.
  EXPECT_FALSE(info.Load(BRAVEL_FPC_DATA "/hello.pas"));
  std::string file;
  int32_t line = 0;
  uint64_t address = 0;
  EXPECT_EQ(info.FindLine(0x401000, file, line), 0);
  EXPECT_EQ(info.FindAddress("hello.pas", 13, address), 0);
  EXPECT_EQ(info.FunctionAt(0x401000), nullptr);
}

// The reader the callbacks hand to the native library.
TEST(DwarfDebugInfoReader, AnswersFromTheProgramAndEmptyWithoutIt) {
  ASSERT_FALSE(HelloProgram().empty());
  std::unique_ptr<TDebugInfoReader> reader = MakeDwarfDebugInfoReader();
  reader->Read(HelloProgram());
  ASSERT_EQ(reader->FileCount(), 1);
  EXPECT_NE(reader->FileName(0).find("hello.pas"), std::string::npos);
  uint64_t address = 0;
  ASSERT_EQ(reader->GetAddrInfo(address, "hello.pas", 14), 1);
  std::string routine, file;
  int32_t line = 0;
  EXPECT_EQ(reader->GetLineInfo(address, routine, file, line), 1);
  // The reader joins owner and function name with a dot, where TDwarfInfo keeps them apart.
  EXPECT_EQ(routine, "TCOUNTER.ADD");
  EXPECT_EQ(line, 14);

  // A failed Read must also drop the program read before: the address that has just answered now
  // finds nothing.
  reader->Read("/nonexistent/program");
  EXPECT_EQ(reader->FileCount(), 0);
  EXPECT_EQ(reader->FileName(0), "");
  EXPECT_EQ(reader->GetLineInfo(address, routine, file, line), 0);
  EXPECT_EQ(reader->GetAddrInfo(address, "hello.pas", 14), 0);
  EXPECT_EQ(reader->Evaluate("x"), "");
  EXPECT_TRUE(reader->CallStack().empty());
}

// A position-independent program under gdb: the load bias comes from where
// the program was mapped, and lines and functions are found at run-time
// addresses.
TEST(NativeDebugSession, FindsLinesOfAPositionIndependentProgram) {
  const std::string &program = bravel::debug::testing::PieProgram();
  ASSERT_FALSE(program.empty());
  TNativeDebugSession session;
  std::string error;
  ASSERT_TRUE(session.Open(program, {}, {}, error)) << error;
  // With a program linked at a fixed address the bias check below would prove nothing.
  ASSERT_TRUE(session.Info().IsPositionIndependent());
  // The breakpoint is given as file and line because the run-time address is not known until the
  // program is mapped.
  ASSERT_GT(session.Gdb().InsertBreakpoint("pie.c:4", "", 0, error), 0) << error;
  ASSERT_TRUE(session.Gdb().Run());
  ASSERT_TRUE(session.WaitForStop());
  EXPECT_NE(session.Info().LoadBias(), 0u);
  TNativeDebugSession::TFrame frame = session.StopFrame();
  EXPECT_EQ(frame.Line, 4);
  EXPECT_EQ(frame.Caption, "twice");
  EXPECT_EQ(session.RunState(), rsPaused);
  std::vector<TNativeDebugSession::TFrame> stack = session.CallStack();
  // Fatal, because stack[1], the caller of the stopped function, is read next.
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(stack[1].Caption, "main");
  EXPECT_EQ(stack[1].Line, 7);
}
