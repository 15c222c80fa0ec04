/*
 * Drives a real gdb through the session class against small compiled programs, and checks the
 * parser of gdb's records on its own. A session is used in a fixed order: Start, Load,
 * breakpoints, Run, then WaitForStop after each step that lets the program go on. WaitForStop
 * gives true for a stop and false once the program or gdb has ended, with the details in the stop
 * record. Addresses from a stop are turned into lines and function names by separately loaded
 * DWARF data, so the two sources check each other.
 */
#include "debug/GdbSession.h"

#include <csignal>

#include <gtest/gtest.h>

#include "FpcFixture.h"
#include "debug/DbgEngine.h"
#include "debug/DwarfInfo.h"

using namespace bravel::debug;
using bravel::debug::testing::HelloProgram;

// A result line splits into token, kind, class and named results: "12^done,..." gives 12, '^' and
// "done". Values may be strings, tuples in braces or lists in brackets, also empty ones.
TEST(MiRecord, ParsesResultsAndRefusesDamagedLines) {
  TMiRecord record;
  ASSERT_TRUE(ParseMiRecord(
      R"(12^done,bkpt={number="1",addr="0x4010d1",file="a \"b\"\\c"},list=["x","y"],empty={})", record));
  EXPECT_EQ(record.Kind, '^');
  EXPECT_EQ(record.Token, 12);
  EXPECT_EQ(record.Class, "done");
  ASSERT_NE(record.Results.Field("bkpt"), nullptr);
  EXPECT_EQ(record.Results.Field("bkpt")->FieldText("file"), "a \"b\"\\c");
  ASSERT_NE(record.Results.Field("list"), nullptr);
  EXPECT_EQ(record.Results.Field("list")->Items.size(), 2u);

  // A stream record has no named results: its unescaped string lands in Results.Text.
  ASSERT_TRUE(ParseMiRecord(R"(~"line\n")", record));
  EXPECT_EQ(record.Results.Text, "line\n");

  // In order: gdb's prompt, an empty line, a token without a kind, a missing value, an open
  // string, an open tuple, and text printed by the debugged program, which can arrive among gdb's
  // records.
  for (const char *bad : {"(gdb)", "", "12", "^done,x=", "^done,x=\"open", "*stopped,frame={a=\"1\"",
                          "output of the program"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseMiRecord(bad, record));
  }
  // Nesting far beyond gdb's output is refused, not recursed into.
  std::string deep = "^done,x=" + std::string(10000, '[') + std::string(10000, ']');
  // The brackets balance, so the depth is the only reason to refuse this line.
  EXPECT_FALSE(ParseMiRecord(deep, record));
}

TEST(MiRecord, QuotedArgumentsCannotEndEarly) {
  // Quotes and backslashes get a backslash, and the line break becomes the two characters \n, so
  // an argument can neither close its string nor start a second command line.
  EXPECT_EQ(MiQuote("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
}

namespace {

// Gives each test its own gdb with the hello program loaded but not yet running, so that
// breakpoints can be placed before Run.
class GdbSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so a missing compiler shows up
    // here and not as later session errors.
    ASSERT_FALSE(HelloProgram().empty());
    std::string error;
    ASSERT_TRUE(FGdb.Start("gdb", error)) << error;
    ASSERT_TRUE(FGdb.Load(HelloProgram(), {}, {}, error)) << error;
    ASSERT_TRUE(FInfo.Load(HelloProgram()));
  }
  // Looks the stop's address up in the DWARF data instead of taking a line from gdb.
  int32_t LineOfStop() {
    std::string file;
    int32_t line = 0;
    FInfo.FindLine(FGdb.LastStop().Address, file, line);
    return line;
  }
  TGdbSession FGdb;
  TDwarfInfo FInfo;
};

} // namespace

TEST_F(GdbSessionTest, BreaksStepsAndReadsRegistersAndMemory) {
  std::string error;
  ASSERT_GT(FGdb.InsertBreakpoint("hello.pas:13", "", 0, error), 0) << error;
  ASSERT_TRUE(FGdb.Run());
  TGdbStop stop;
  ASSERT_TRUE(FGdb.WaitForStop(stop));
  EXPECT_EQ(stop.Reason, "breakpoint-hit");
  EXPECT_EQ(FGdb.State(), rsPaused);
  EXPECT_EQ(LineOfStop(), 13);

  std::map<int, uint64_t> registers;
  ASSERT_TRUE(FGdb.ReadRegisters(registers));
  // Key 16 is the instruction address, which must agree with the stop; key 6 is the frame pointer
  // that the next read counts from.
  EXPECT_EQ(registers[16], stop.Address);
  // ADelta lies 8 bytes below the frame pointer.
  int32_t delta = 0;
  ASSERT_TRUE(FGdb.ReadMemory(registers[6] - 8, sizeof delta, &delta));
  EXPECT_EQ(delta, 5);
  char byte;
  // Unreadable memory gives false and not a broken session. The second range starts at
  // 0xFFFFFFFFFFFFFFF7 and its 4 bytes end below the top, so it is refused without any wrap of the
  // address.
  EXPECT_FALSE(FGdb.ReadMemory(0, 1, &byte));
  EXPECT_FALSE(FGdb.ReadMemory(~uint64_t(0) - 8, 4, &byte));

  std::vector<uint64_t> stack;
  ASSERT_TRUE(FGdb.StackAddresses(stack));
  // Entry 0 is the function stopped in and entry 1 its caller, so the size must be checked before
  // indexing.
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(FInfo.FunctionAt(stack[1])->Name, "main");

  ASSERT_TRUE(FGdb.StepOver());
  ASSERT_TRUE(FGdb.WaitForStop(stop));
  EXPECT_EQ(LineOfStop(), 14);
  // Runs on until the current function returns, which stops the program in its caller, main.
  ASSERT_TRUE(FGdb.Finish());
  ASSERT_TRUE(FGdb.WaitForStop(stop));
  EXPECT_EQ(FInfo.FunctionAt(stop.Address)->Name, "main");
  ASSERT_TRUE(FGdb.Continue());
  // False together with Exited is how a normal end is told from a stop.
  EXPECT_FALSE(FGdb.WaitForStop(stop));
  EXPECT_TRUE(stop.Exited);
  EXPECT_EQ(FGdb.State(), rsStopped);
}

// The fixture passes each line once, with ADelta 5: a condition that does
// not hold and an ignore count of one never stop, a condition that holds
// does.
TEST_F(GdbSessionTest, ConditionsAndPassCounts) {
  std::string error;
  ASSERT_GT(FGdb.InsertBreakpoint("hello.pas:14", "ADELTA = 4", 0, error), 0) << error;
  ASSERT_GT(FGdb.InsertBreakpoint("hello.pas:15", "ADELTA = 5", 0, error), 0) << error;
  ASSERT_GT(FGdb.InsertBreakpoint("hello.pas:35", "", 1, error), 0) << error;
  ASSERT_TRUE(FGdb.Run());
  TGdbStop stop;
  ASSERT_TRUE(FGdb.WaitForStop(stop));
  EXPECT_EQ(LineOfStop(), 15);
  ASSERT_TRUE(FGdb.Continue());
  EXPECT_FALSE(FGdb.WaitForStop(stop));
  EXPECT_TRUE(stop.Exited);
  // A place gdb can't resolve gives number 0 and a message, not a pending breakpoint.
  EXPECT_EQ(FGdb.InsertBreakpoint("nosuchfile.pas:1", "", 0, error), 0);
  EXPECT_FALSE(error.empty());
}

TEST_F(GdbSessionTest, GdbCrashEndsTheSessionStopped) {
  std::string error;
  ASSERT_GT(FGdb.InsertBreakpoint("hello.pas:13", "", 0, error), 0);
  std::vector<uint8_t> states;
  // Set before Run, so that the whole way from running to stopped is recorded.
  FGdb.SetStateCallback([&](uint8_t, uint8_t state) { states.push_back(state); });
  ASSERT_TRUE(FGdb.Run());
  TGdbStop stop;
  ASSERT_TRUE(FGdb.WaitForStop(stop));
  ::kill(FGdb.GdbPid(), SIGKILL);
  // The kill takes effect on its own time; without this wait the checks below could run before the
  // session has noticed the end.
  FGdb.WaitForEnd();
  EXPECT_FALSE(FGdb.WaitForStop(stop));
  EXPECT_EQ(stop.Reason, "debugger-ended");
  EXPECT_FALSE(FGdb.Alive());
  EXPECT_EQ(FGdb.State(), rsStopped);
  // With gdb gone, further commands must fail at once and not wait for an answer.
  EXPECT_FALSE(FGdb.Continue());
  char byte;
  EXPECT_FALSE(FGdb.ReadMemory(stop.Address, 1, &byte));
  ASSERT_FALSE(states.empty());
  // Listeners must hear of the end too: the last state reported is stopped, though gdb never
  // announced it.
  EXPECT_EQ(states.back(), rsStopped);
}

TEST(GdbSession, MissingDebuggerProgramSaysSo) {
  TGdbSession session;
  std::string error;
  EXPECT_FALSE(session.Start("/nonexistent/gdb", error));
  EXPECT_NE(error.find("Cannot start the debugger"), std::string::npos);
}

// A running program is paused where it is, and a reset ends it.
TEST(GdbSession, PausesARunningProgramAndKillsIt) {
  ASSERT_FALSE(bravel::debug::testing::SpinProgram().empty());
  TGdbSession gdb;
  std::string error;
  ASSERT_TRUE(gdb.Start("gdb", error)) << error;
  ASSERT_TRUE(gdb.Load(bravel::debug::testing::SpinProgram(), {"--port", "9119"}, {{"BRAVEL_ENVIRONMENT_PID", "1"}}, error));
  ASSERT_TRUE(gdb.Run());
  EXPECT_EQ(gdb.State(), rsRunning);
  EXPECT_GT(gdb.ProgramPid(), 0);
  // The interrupt is only a request; the program counts as paused once WaitForStop has delivered
  // the stop.
  ASSERT_TRUE(gdb.Interrupt());
  TGdbStop stop;
  ASSERT_TRUE(gdb.WaitForStop(stop));
  EXPECT_EQ(gdb.State(), rsPaused);
  std::map<int, uint64_t> registers;
  EXPECT_TRUE(gdb.ReadRegisters(registers));
  ASSERT_TRUE(gdb.Kill());
  EXPECT_EQ(gdb.State(), rsStopped);
  // After Kill there is no process left to read from, so registers fail just as they do after a
  // normal end.
  EXPECT_FALSE(gdb.ReadRegisters(registers));
}

// Arguments that gdb's own split would change, and odd variable names, are
// refused rather than passed on.
TEST(GdbSession, RefusesArgumentsGdbWouldSplit) {
  ASSERT_FALSE(HelloProgram().empty());
  TGdbSession gdb;
  std::string error;
  ASSERT_TRUE(gdb.Start("gdb", error)) << error;
  // A space, either kind of quote and a backslash would be reinterpreted by the split, and an
  // empty argument would vanish in it.
  for (const char *argument : {"a b", "'q'", "\"q\"", "x\\y", ""}) {
    SCOPED_TRACE(argument);
    EXPECT_FALSE(gdb.Load(HelloProgram(), {argument}, {}, error));
  }
  EXPECT_FALSE(gdb.Load(HelloProgram(), {}, {{"A=B C", "1"}}, error));
  // The refusals above leave the session usable: the same gdb still accepts a proper Load.
  EXPECT_TRUE(gdb.Load(HelloProgram(), {"--port", "9119"}, {{"BRAVEL_ENVIRONMENT_PID", "1"}}, error));
}

// A data breakpoint on the global Total stops where it is written, with
// gdb's single-stepping watchpoints and as the session places it by
// default: with the debug registers, or, on machines that accept hardware
// watchpoints but never fire them (some virtual machines), with the
// single-stepping ones the session's probe falls back to.
TEST(GdbSession, DataBreakpointStopsWhereTheValueChanges) {
  ASSERT_FALSE(HelloProgram().empty());
  TDwarfInfo info;
  ASSERT_TRUE(info.Load(HelloProgram()));
  const TDwarfVariable *total = info.FindGlobal("Total");
  ASSERT_NE(total, nullptr);
  // The offset serves directly as the run-time address, which holds only while the program runs at
  // the addresses it was linked for.
  const auto address = static_cast<uint64_t>(total->Offset);
  for (bool hardware : {false, true}) {
    SCOPED_TRACE(hardware ? "hardware watchpoint" : "software watchpoint");
    TGdbSession gdb;
    std::string error;
    ASSERT_TRUE(gdb.Start("gdb", error)) << error;
    ASSERT_TRUE(gdb.Load(HelloProgram(), {}, {}, error)) << error;
    // Must come before the data breakpoint is placed, since gdb chooses the kind of watchpoint by
    // this setting.
    if (!hardware) {
      ASSERT_TRUE(gdb.Command("-gdb-set can-use-hw-watchpoints 0", nullptr, &error)) << error;
    }
    ASSERT_GT(gdb.InsertBreakpoint("hello.pas:31", "", 0, error), 0) << error;
    ASSERT_TRUE(gdb.Run());
    TGdbStop stop;
    ASSERT_TRUE(gdb.WaitForStop(stop));
    // A length of 3 bytes is refused with number 0, while 4, the size of Total, is taken.
    EXPECT_EQ(gdb.InsertDataBreakpoint(address, 3, error), 0);
    ASSERT_GT(gdb.InsertDataBreakpoint(address, 4, error), 0) << error;
    ASSERT_TRUE(gdb.Continue());
    // Expected in both rounds: what the session reports follows the machine's ability, not the gdb
    // setting made above.
    EXPECT_EQ(gdb.HardwareWatchpoints(), HardwareWatchpointsFire());
    ASSERT_TRUE(gdb.WaitForStop(stop));
    EXPECT_EQ(stop.Reason, "watchpoint-trigger");
    // The stop comes after the writing instruction, the last of line 34.
    std::string file;
    int32_t line = 0;
    info.FindLine(gdb.LastStop().Address, file, line);
    EXPECT_EQ(line, 35);
    int32_t value = 0;
    ASSERT_TRUE(gdb.ReadMemory(address, 4, &value));
    // The new value is already in memory at the stop, because the writing instruction has
    // finished.
    EXPECT_EQ(value, 6);
  }
}

// A language exception stops where it is raised, with its class.
TEST(GdbSession, StopsAtALanguageExceptionWithItsClass) {
  const std::string &program = bravel::debug::testing::RaiseProgram();
  ASSERT_FALSE(program.empty());
  TGdbSession gdb;
  std::string error;
  ASSERT_TRUE(gdb.Start("gdb", error)) << error;
  ASSERT_TRUE(gdb.Load(program, {}, {}, error)) << error;
  ASSERT_GT(gdb.InsertExceptionBreakpoint(error), 0) << error;
  ASSERT_TRUE(gdb.Run());
  TGdbStop stop;
  ASSERT_TRUE(gdb.WaitForStop(stop));
  std::string className;
  // The class can be asked for only while the program stands at the raise; after the program has
  // ended the same call gives false.
  ASSERT_TRUE(gdb.ExceptionClass(className));
  EXPECT_EQ(className, "EBad");
  ASSERT_TRUE(gdb.Continue());
  EXPECT_FALSE(gdb.WaitForStop(stop));
  EXPECT_FALSE(gdb.ExceptionClass(className));
}
