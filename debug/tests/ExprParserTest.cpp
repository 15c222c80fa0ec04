/*
 * Evaluates Pascal expressions without a running process: types and variable locations come from
 * the compiled program's real debug information, registers and memory from maps filled by hand.
 * SetUp lays out a frame, an object, a string and a global record where that debug information
 * will look for them, so a test needs only an expression and the expected text. Errors come back
 * as text in the same return value as results, which is why the tables mix the two. Tests for
 * failed reads change the maps after SetUp.
 */
#include "debug/ExprParser.h"

#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "FpcFixture.h"
#include "debug/DwarfInfo.h"

using namespace bravel::debug;
using bravel::debug::testing::HelloProgram;

namespace {

// A paused fixture made by hand: stopped in TCounter.Add, with memory
// pieces at chosen addresses. Reads outside the pieces fail.
class TFakeTarget : public TDebugTarget {
public:
  bool ReadMemory(uint64_t address, size_t size, void *buffer) override {
    ++FReads;
    // A read must fit whole inside one piece, even where two pieces touch. The last condition
    // rejects a range that wraps past the top of the address space: 0xFFFFFFFFFFFFFFF8 + 16 is 8,
    // which would pass the end check.
    for (const auto &piece : FMemory)
      if (address >= piece.first && address + size <= piece.first + piece.second.size() && address + size >= address) {
        std::memcpy(buffer, piece.second.data() + (address - piece.first), size);
        return true;
      }
    return false;
  }
  bool ReadRegister(int number, uint64_t &value) override {
    auto found = FRegisters.find(number);
    if (found == FRegisters.end())
      return false;
    value = found->second;
    return true;
  }
  // Copies the raw bytes of the value, so T must be trivially copyable, and its size decides how
  // much can be read. Callers name T because a plain 5 would be an int and give only four bytes.
  template <typename T> void Put(uint64_t address, const T &value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    FMemory[address] = bytes;
  }
  void PutBytes(uint64_t address, const std::string &bytes) { FMemory[address] = bytes; }
  std::map<uint64_t, std::string> FMemory;
  std::map<int, uint64_t> FRegisters;
  int FReads = 0;
};

class ExprParserTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(HelloProgram().empty());
    ASSERT_TRUE(FInfo.Load(HelloProgram()));
    uint64_t line13 = 0;
    ASSERT_EQ(FInfo.FindAddress("hello.pas", 13, line13), 1);
    const uint64_t frame = 0x7000100, object = 0x9000000, chars = 0x9100010;
    FTarget.FRegisters = {{16, line13}, {6, frame}, {7, frame - 64}};
    // These three offsets must equal the ones the compiler recorded for the parameters; a build
    // that lays out the frame differently needs other numbers.
    FTarget.Put<int64_t>(frame - 8, 5);          // ADelta
    FTarget.Put<uint64_t>(frame - 16, object);   // Self
    FTarget.Put<uint64_t>(frame - 24, chars);    // Note
    std::string object16(16, '\0');
    object16[8] = 0; // FCount
    FTarget.PutBytes(object, object16);
    // A Pascal string keeps its length in the eight bytes before the characters. Length and text
    // go in as one piece from chars - 8, here 4 at 0x9100008 and "it's" at 0x9100010.
    std::string text = "it's";
    std::string block(8, '\0');
    int64_t length = static_cast<int64_t>(text.size());
    std::memcpy(block.data(), &length, 8);
    FTarget.PutBytes(chars - 8, block + text + std::string(1, '\0'));
    // The globals: Wide with F01 = 1, Total unreadable.
    const TDwarfVariable *wide = FInfo.FindGlobal("Wide");
    ASSERT_NE(wide, nullptr);
    // Twenty fields of four bytes; in little-endian order a 1 in the first byte makes F01 equal 1.
    std::string fields(80, '\0');
    fields[0] = 1;
    FTarget.PutBytes(static_cast<uint64_t>(wide->Offset), fields);
    const TDwarfVariable *counter = FInfo.FindGlobal("Counter");
    // Counter points to the same object as Self, so both ways lead to one FCount.
    FTarget.Put<uint64_t>(static_cast<uint64_t>(counter->Offset), object);
  }
  std::string Eval(const std::string &expression) { return EvaluateExpression(FInfo, FTarget, expression); }
  TDwarfInfo FInfo;
  TFakeTarget FTarget;
};

} // namespace

TEST_F(ExprParserTest, Table) {
  const std::string fields17 = "F01:1; F02:0; F03:0; F04:0; F05:0; F06:0; F07:0; F08:0; F09:0; F10:0; F11:0; "
                               "F12:0; F13:0; F14:0; F15:0; F16:0; F17:0; ...";
  // Some less obvious rows: a comparison does not chain, so the second = in "1 = 1 = 2" is left
  // over as an error. A bare FCount is found through Self. Strings count from 1, so note[3] is the
  // quote in "it's", written by its code as #39.
  const std::pair<const char *, std::string> cases[] = {
      {"1 + 2 * 3", "7"},
      {"7 div 2", "3"},
      {"7 mod 2", "1"},
      {"7 / 2", "3.5"},
      {"#65", "65"},
      {"-(2 - 5)", "3"},
      {"$10 shl 1", "32"},
      {"not True", "False"},
      {"'a''b' + 'c'", "'a'#39'bc'"},
      {"1 = 1 = 2", "Unexpected symbol : ="},
      {"'abc' like 'a%'", "True"},
      {"'abc' like 'b%'", "False"},
      {"adelta", "5"},
      {"ADelta * 2 > 9", "True"},
      {"self.fcount", "0"},
      {"FCount", "0"},
      {"note", "'it'#39's'"},
      {"note[3]", "#39"},
      {"wide", "[" + fields17 + "]"},
      {"wide.f20", "0"},
      {"wide.nosuch", "Property nosuch does not exist"},
      {"adelta.x", "Object or structure expected"},
      {"adelta[1]", "Array type is required"},
      {"adelta^", "Pointer type is required"},
      {"counter^.fcount", "0"},
      {"nosuchname", "Unknown name : nosuchname"},
      {"1 div 0", "Division by zero"},
      {"(1 + 2", ") expected"},
      {"# x", "Invalid constant"},
      {"1 + * 2", "Unexpected symbol : *"},
      {"", ""},
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE(entry.first);
    EXPECT_EQ(Eval(entry.first), entry.second);
  }
  // The extra argument puts the object's address, 0x9000000 as eight hex digits, in front; only
  // this start is compared.
  EXPECT_EQ(EvaluateExpression(FInfo, FTarget, "counter", true).rfind("$09000000", 0), 0u);
}

TEST_F(ExprParserTest, HostileTextGivesAnErrorText) {
  // Only 1,024 of the brackets or minus signs survive the length cut, and these alone must exceed
  // the allowed nesting. The long number does not fit in 64 bits and must be refused, not wrapped.
  const std::pair<std::string, std::string> cases[] = {
      {"a^^^", "Unknown name : a"},
      {"adelta^^^", "Pointer type is required"},
      {"'unbalanced", "Unterminated string"},
      {"note + '", "Unterminated string"},
      {std::string(10000, '(') + "1" + std::string(10000, ')'), "Expression too complex"},
      {std::string(10000, '-') + "1", "Expression too complex"},
      {"99999999999999999999999", "Invalid constant"},
  };
  for (const auto &entry : cases) {
    // Shortened because the bracket case is 20,001 characters long.
    SCOPED_TRACE(entry.first.substr(0, 20));
    EXPECT_EQ(Eval(entry.first), entry.second);
  }
}

// Only the first 1,024 characters count: the rest (an error here) is never
// read.
TEST_F(ExprParserTest, LongExpressionIsCut) {
  std::string expression = "adelta + 1";
  expression.resize(MaxExpressionLength, ' ');
  ASSERT_EQ(Eval(expression), "6");
  expression.resize(2000, ')');
  EXPECT_EQ(Eval(expression), "6");
  // Index 1023 is the last character that counts, so the bracket is now seen; together with the
  // check before, this fixes the limit from both sides.
  expression[MaxExpressionLength - 1] = ')';
  EXPECT_EQ(Eval(expression), "Unexpected symbol : )");
}

// A failed read shows an error, never what the buffer held before.
TEST_F(ExprParserTest, UnreadableMemoryIsAnError) {
  // Removes the piece that holds ADelta: 0x7000100 - 8 is 0x70000F8, the address in the message.
  FTarget.FMemory.erase(FTarget.FRegisters[6] - 8);
  EXPECT_EQ(Eval("adelta"), "Cannot read memory at $070000F8");
  // Note now points where no piece lies; its length would be at 0x12345 - 8 = 0x1233D.
  FTarget.Put<uint64_t>(FTarget.FRegisters[6] - 24, 0x12345);
  // The length before the characters is read first.
  EXPECT_EQ(Eval("note"), "Cannot read memory at $0001233D");
  // Without an instruction address the target does not count as paused, and even a constant gives
  // empty text instead of an error.
  FTarget.FRegisters.erase(16);
  EXPECT_EQ(Eval("1"), ""); // not paused
}

// Inspect lists every member of a record or object, one "name~~value"
// line each (beyond the 17 Evaluate writes); other values stand alone.
TEST_F(ExprParserTest, InspectListsTheMembersOfRecordsAndObjects) {
  std::string wide;
  // Builds "F01~~1", then "F02~~0" up to "F20~~0", padding numbers below 10 as the field names do.
  for (int i = 1; i <= 20; ++i)
    wide += (i < 10 ? "F0" : "F") + std::to_string(i) + "~~" + (i == 1 ? "1" : "0") + "\r\n";
  EXPECT_EQ(InspectExpression(FInfo, FTarget, "wide"), wide);
  EXPECT_EQ(InspectExpression(FInfo, FTarget, "counter"), "FCOUNT~~0\r\n");
  EXPECT_EQ(InspectExpression(FInfo, FTarget, "counter^"), InspectExpression(FInfo, FTarget, "counter"));
  EXPECT_EQ(InspectExpression(FInfo, FTarget, "adelta"), "5");
  EXPECT_EQ(InspectExpression(FInfo, FTarget, "nosuchname"), "Unknown name : nosuchname");
  // Text left over after a complete expression is an error here too, not ignored.
  EXPECT_EQ(InspectExpression(FInfo, FTarget, "wide wide"), "Unexpected symbol : wide");
}

TEST(PascalQuoted, ControlCharactersAndQuotes) {
  EXPECT_EQ(PascalQuoted(""), "''");
  // Each control character ends the quoted run and is written as its code, and the quotes open
  // again for the next plain text. A lone quote gives just #39, with no empty '' around it.
  EXPECT_EQ(PascalQuoted("a\r\nb"), "'a'#13#10'b'");
  EXPECT_EQ(PascalQuoted("'"), "#39");
}
