/*
 * Checks how lines of a user's source are paired with lines of the Pascal generated from it, in
 * three layers. TSourceAlignment compares normalized text in order, TUnitLineMap also follows
 * routines that changed places, and TGeneratedSourceMap finds the generated file through a
 * program's debug information and translates file and line together. Build or AddSource has to
 * come before the queries. Lines count from 1, and in the first two layers 0 means that a line has
 * no counterpart.
 */
#include "debug/SourceAlignment.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "FpcFixture.h"
#include "debug/DwarfInfo.h"

#include <gtest/gtest.h>

using namespace bravel::debug;

namespace {

// A unit as the user wrote it and the Pascal the generator made of it.
const char *const UserUnit = "unit unit1;\n"                       // 1
                             "\n"                                  // 2
                             "interface\n"                         // 3
                             "\n"                                  // 4
                             "uses\n"                              // 5
                             "  ShopRuntime;\n"                    // 6
                             "\n"                                  // 7
                             "function Greeting(const Name: String): String;\n" // 8
                             "\n"                                  // 9
                             "implementation\n"                    // 10
                             "\n"                                  // 11
                             "function Greeting(const Name: String): String;\n" // 12
                             "begin\n"                             // 13
                             "  { the greeting }\n"                // 14
                             "  Result := 'shop test ' + Name; // answer\n" // 15
                             "end;\n"                              // 16
                             "\n"                                  // 17
                             "procedure Touch;\n"                  // 18
                             "begin\n"                             // 19
                             "  Result := 'Shop test ' + Name;\n"  // 20
                             "end;\n"                              // 21
                             "\n"                                  // 22
                             "end.\n";                             // 23

// Differs from UserUnit in what the alignment must overlook, namely CRLF line ends, letter case,
// spacing and the dropped comments, and in what it must notice: another unit name, another used
// unit and an added Initialization line. The last line has no line end, so the final match also
// covers a text that stops without one.
const char *const GeneratedUnit = "Unit _unit1;\r\n"              // 1
                                  "\r\n"                          // 2
                                  "Interface\r\n"                 // 3
                                  "\r\n"                          // 4
                                  "Uses\r\n"                      // 5
                                  "  rtserver;\r\n"               // 6
                                  "\r\n"                          // 7
                                  "Function Greeting(Const Name : String) : String;\r\n" // 8
                                  "\r\n"                          // 9
                                  "Implementation\r\n"            // 10
                                  "\r\n"                          // 11
                                  "Function Greeting(Const Name : String) : String;\r\n" // 12
                                  "Begin\r\n"                     // 13
                                  "  Result:='shop test ' + Name;\r\n" // 14
                                  "End;\r\n"                      // 15
                                  "\r\n"                          // 16
                                  "Procedure Touch;\r\n"          // 17
                                  "Begin\r\n"                     // 18
                                  "  Result:='Shop test ' + Name;\r\n" // 19
                                  "End;\r\n"                      // 20
                                  "\r\n"                          // 21
                                  "\r\n"                          // 22
                                  "Initialization\r\n"            // 23
                                  "End.";                         // 24

TEST(SourceAlignment, MatchesStatementsOfAUnitAndItsGeneratedPascal) {
  TSourceAlignment alignment;
  alignment.Build(UserUnit, GeneratedUnit);
  struct TCase {
    int32_t Source;
    int32_t Generated;
    const char *What;
  };
  // Expected pairs, with 0 for no counterpart. The two begin lines and the two statements that
  // differ only in the case of a quoted letter are here because a search by text alone could pick
  // the wrong one of them.
  const TCase cases[] = {
      {5, 5, "letter case ignored"},
      {6, 0, "a renamed unit matches nothing"},
      {12, 12, "blanks ignored, a line found twice taken in order"},
      {13, 13, "the first of the repeated begin lines"},
      {14, 0, "a comment alone is a blank line"},
      {15, 14, "comments ignored"},
      {19, 18, "the second begin"},
      {20, 19, "quoted text compared as written"},
      {21, 20, "the second end"},
      {22, 0, "blank lines match nothing"},
      {23, 24, "the unit's end after the generator's own lines"},
      {0, 0, "no line 0"},
      {99, 0, "past the end"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(alignment.GeneratedLine(c.Source), c.Generated) << c.What << " (source line " << c.Source << ")";
  // The same alignment read the other way, without a second Build.
  EXPECT_EQ(alignment.SourceLine(14), 15);
  EXPECT_EQ(alignment.SourceLine(23), 0) << "a line of the generator's own";
  // The generated line names rtserver where the source names ShopRuntime. Standing at the same
  // place between matching neighbours is not enough for a pair.
  EXPECT_EQ(alignment.SourceLine(6), 0);
}

// The sample's unit Pricing and the Pascal the code generator printed from
// it: routines in another order, parameters one by one, operations in
// parentheses, a branch made compound. Each statement finds its own line,
// both ways.
TEST(UnitLineMap, PairsRoutinesByNameAndMatchesTheirStatements) {
  // The implementation order here is Create, WithTax, Discounted, while the generated text puts
  // Discounted first. One in-order pass over the whole file could not pair all three, since
  // matching Discounted would cross the other two.
  const char *source = "unit Pricing;\n"                                          // 1
                       "\n"
                       "interface\n"
                       "\n"
                       "type\n"                                                   // 5
                       "  TPriceList = class\n"
                       "  private\n"
                       "    FRate: Integer;\n"
                       "  public\n"
                       "    constructor Create(Rate: Integer);\n"                 // 10
                       "    function WithTax(Amount: Integer): Integer;\n"
                       "  end;\n"
                       "\n"
                       "function Discounted(Amount, Percent: Integer): Integer;\n"
                       "\n"                                                       // 15
                       "implementation\n"
                       "\n"
                       "constructor TPriceList.Create(Rate: Integer);\n"
                       "begin\n"
                       "  FRate := Rate;\n"                                       // 20
                       "end;\n"
                       "\n"
                       "function TPriceList.WithTax(Amount: Integer): Integer;\n"
                       "begin\n"
                       "  Result := Amount + Amount * FRate div 100;\n"           // 25
                       "end;\n"
                       "\n"
                       "function Discounted(Amount, Percent: Integer): Integer;\n"
                       "begin\n"
                       "  if Percent > 100 then\n"                                // 30
                       "    Percent := 100;\n"
                       "  Result := Amount - Amount * Percent div 100;\n"
                       "end;\n"
                       "\n"
                       "end.\n";                                                  // 35
  const char *generated = "Unit _Pricing;\n"                                        // 1
                          "\n"
                          "Interface\n"
                          "Type\n"
                          "\n"                                                      // 5
                          "TPriceList= Class(TObject)\n"
                          "Private\n"
                          "  FRate : Integer;\n"
                          "Public\n"
                          "  Constructor Create(Rate : Integer);\n"                 // 10
                          "  Function WithTax(Amount : Integer) : Integer;\n"
                          "End;\n"
                          "\n"
                          "\n"
                          "Function Discounted(Amount : Integer; Percent : Integer) : Integer;\n" // 15
                          "\n"
                          "Implementation\n"
                          "\n"
                          "Function Discounted(Amount : Integer; Percent : Integer) : Integer;\n"
                          "Begin\n"                                                 // 20
                          "  If Percent > 100 Then\n"
                          "  Begin\n"
                          "    Percent:=100;\n"
                          "  End;\n"
                          "  Result:=Amount - (Amount * Percent DIV 100);\n"        // 25
                          "End;\n"
                          "\n"
                          "Constructor TPriceList.Create(Rate : Integer);\n"
                          "Begin\n"
                          "  FRate:=Rate;\n"                                        // 30
                          "End;\n"
                          "\n"
                          "Function TPriceList.WithTax(Amount : Integer) : Integer;\n"
                          "Begin\n"
                          "  Result:=Amount + (Amount * FRate DIV 100);\n"          // 35
                          "End;\n"
                          "\n"
                          "\n"
                          "Initialization\n"
                          "End.\n";                                                 // 40
  TUnitLineMap map;
  map.Build(source, generated);
  // Source line first, generated line second. The constructor shifts by 10 lines, 18 to 28, while
  // Discounted moves up by 9, 28 to 19. Inside Discounted the shift changes again: the added Begin
  // puts the assignment of 31 at 23, and the added End puts 32 at 25.
  const std::pair<int32_t, int32_t> pairs[] = {
      {18, 28}, {20, 30}, {21, 31}, {23, 33}, {25, 35}, {26, 36},
      {28, 19}, {29, 20}, {30, 21}, {31, 23}, {32, 25}, {33, 26},
  };
  // Checking both directions on each pair shows that the two lookups agree. The trace names the
  // source line, as the failing expectation alone would not tell which pair it was.
  for (const auto &[own, theirs] : pairs) {
    SCOPED_TRACE(own);
    EXPECT_EQ(map.GeneratedLine(own), theirs);
    EXPECT_EQ(map.SourceLine(theirs), own);
  }
  // Blank lines and what the generator added match nothing.
  EXPECT_EQ(map.GeneratedLine(34), 0);
  EXPECT_EQ(map.SourceLine(22), 0);
  EXPECT_EQ(map.SourceLine(0), 0);
  // Beyond the last line the answer is 0 as well, so a caller may ask about a line number without
  // knowing the length of the text.
  EXPECT_EQ(map.GeneratedLine(99), 0);
}

TEST(SourceAlignment, QuotedTextKeepsItsCaseAndBlanks) {
  TSourceAlignment alignment;
  // Three separate lines, one for each rule. The first pair differs only in the case of the quoted
  // letter, the second has comment signs inside quotes, and the third never closes its quote. The
  // statements around the quotes also differ in case and spacing, which must not matter.
  alignment.Build("s := 'A b';\nt := 'x // y';\nu := 'open\n", "S:='a b';\nT:='x // y';\nU:='open\n");
  // Case is ignored in code but not in quoted text, so 'A b' and 'a b' are different statements.
  EXPECT_EQ(alignment.GeneratedLine(1), 0);
  EXPECT_EQ(alignment.GeneratedLine(2), 2) << "// inside quotes is text";
  EXPECT_EQ(alignment.GeneratedLine(3), 3) << "an unclosed quote ends with its line";
}

TEST(SourceAlignment, CommentsSpanningLinesAreLeftOut) {
  // Five lines go in and five entries must come out, because an entry's index stands for its line.
  // An open comment carries over the line break: "two }" still belongs to the brace opened on the
  // line before, and only "b;" is left of it.
  const auto lines = TSourceAlignment::NormalizedLines("a; { one\ntwo } b;\n(* x\n*) c; (*y*) d;\n{}e");
  // The third entry is empty and not dropped. Leaving it out would move the entries after it up by
  // one and make their line numbers wrong.
  const std::vector<std::string> expected = {"a;", "b;", "", "c;d;", "e"};
  EXPECT_EQ(lines, expected);
}

// Covers both sides of the size limit with the same kind of text, so the only difference between
// the two halves is the number of lines.
TEST(SourceAlignment, AGapTooLargeToCompareStaysUnmatched) {
  // No line is found once, and no head or tail is shared: the gap is
  // compared only up to MaxGapCells.
  std::string source, generated;
  // Comparing a gap takes a table of source lines times generated lines, here 4,410,000 cells.
  const int count = 2100; // 2100 * 2100 cells exceed the bound
  for (int i = 0; i < count; ++i) {
    // The two texts alternate in opposite phase: the source starts with x and ends with y, the
    // generated text starts with y and ends with x. So neither the first nor the last lines agree,
    // and each text repeats its two lines throughout.
    source += i % 2 ? "y;\n" : "x;\n";
    generated += i % 2 ? "x;\n" : "y;\n";
  }
  TSourceAlignment alignment;
  alignment.Build(source, generated);
  // Stops at the first wrong line, as otherwise one broken limit could report 2100 failures.
  for (int line = 1; line <= count; ++line)
    ASSERT_EQ(alignment.GeneratedLine(line), 0) << line;
  // Below the bound the same texts match all but one line.
  source.resize(200 * 3);
  // A line is three characters with its line end, so 200 * 3 keeps exactly the first 200 lines.
  // The gap is then 40,000 cells.
  generated.resize(200 * 3);
  // Building again on the same object replaces the earlier result, or the lines would still be
  // unmatched from the first half.
  alignment.Build(source, generated);
  int matched = 0;
  for (int line = 1; line <= 200; ++line)
    matched += alignment.GeneratedLine(line) != 0;
  // Shifting one text by a line makes them agree, for example source 2 with generated 1 up to
  // source 200 with generated 199. One line at an end is left without a partner, whichever way the
  // shift goes.
  EXPECT_EQ(matched, 199);
}

} // namespace

namespace {

// Reads the file in binary mode so that line ends arrive unchanged. A file that cannot be opened
// gives an empty string, which the caller's later search for a known line turns into a failure.
std::string ReadAll(const std::string &fileName) {
  std::ifstream file(fileName, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

} // namespace

// The user's copy of the fixture's program, one comment line longer at the
// top and without its WriteLn line, mapped onto the fixture's own source
// through the program's debug information.
TEST(GeneratedSourceMap, MapsAUsersFileOntoTheGeneratedOneBothWays) {
  const std::string &program = bravel::debug::testing::HelloProgram();
  ASSERT_FALSE(program.empty());
  TDwarfInfo info;
  ASSERT_TRUE(info.Load(program));
  std::string generated;
  // Takes the path from the debug information and not from the fixture, comparing only the file
  // name, since the recorded folder depends on where the program was built.
  for (const std::string &file : info.Files())
    if (std::filesystem::path(file).filename() == "hello.pas")
      generated = file;
  ASSERT_FALSE(generated.empty());
  std::string text = ReadAll(generated);
  const std::string writeLn = "  WriteLn('total ', Total);\n";
  // Must hold before the erase below: erasing at npos would throw instead of reporting a plain
  // test failure.
  ASSERT_NE(text.find(writeLn), std::string::npos);
  text.erase(text.find(writeLn), writeLn.size());
  // The process id in the name keeps test runs at the same time from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bravel-source-map-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Has the same file name as the generated source but lies in another folder, so the two paths
  // stay distinct in the map.
  const std::string user = (folder / "hello.pas").string();
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before AddSource is called.
  std::ofstream(user, std::ios::binary) << "{ the user's own copy }\n" << text;
  std::ofstream((folder / "other.pas").string()) << "program other;\nbegin\nend.\n";

  TGeneratedSourceMap map;
  EXPECT_FALSE(map.AddSource(generated, info)) << "a file whose debug information is its own";
  EXPECT_FALSE(map.AddSource((folder / "other.pas").string(), info)) << "no generated counterpart";
  ASSERT_TRUE(map.AddSource(user, info));
  EXPECT_TRUE(map.Maps(user));

  // Values that no lookup would give, so that a call which fails to fill them shows.
  std::string file = "unchanged";
  int32_t line = -1;
  ASSERT_TRUE(map.ToGenerated(user, 14, file, line));
  // The map answers with a resolved path, so the recorded one has to be resolved in the same way
  // before the comparison.
  EXPECT_EQ(std::filesystem::path(file), std::filesystem::weakly_canonical(generated));
  EXPECT_EQ(line, 13);
  ASSERT_TRUE(map.ToSource(generated, 13, file, line));
  EXPECT_EQ(file, user);
  EXPECT_EQ(line, 14);

  // Lines without a counterpart leave the answers as they were.
  file = "unchanged";
  line = -1;
  EXPECT_FALSE(map.ToGenerated(user, 1, file, line)) << "the comment line";
  EXPECT_FALSE(map.ToSource(generated, 35, file, line)) << "the WriteLn line";
  // A file that was not added through AddSource is refused, and the refusal must leave both
  // outputs alone like the two above.
  EXPECT_FALSE(map.ToSource("/elsewhere/unit.pas", 3, file, line));
  EXPECT_EQ(file, "unchanged");
  EXPECT_EQ(line, -1);
  std::filesystem::remove_all(folder);
}
