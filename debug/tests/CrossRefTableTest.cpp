// Cross-reference tables: building from units, exact and nearest mapping,
// shifting, and the file with its golden, damaged and truncated forms.
#include "debug/CrossRefTable.h"
#include "debug/Messages.h"

#include "foundation/tests/ScratchFolder.h"

#include "DebugTestServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bravel::debug;
using bravel::debug::testing::TRecordingServices;
using bravel::foundation::testing::ReadTextFile;
using bravel::foundation::testing::TScratchFolder;
using bravel::foundation::testing::WriteTextFile;

namespace {

// A unit whose lines cover every case of the nearest mapping: a plain
// statement, a compound statement with a statement inside, a second one for
// the tie, nested compound statements and one without a known end.
TCrossRefUnit SampleUnit() {
  TCrossRefUnit unit;
  unit.Name = "Main";
  unit.FileName = "/work/app/build/main.pas";
  unit.Lines = {
      {3, 10, false, -1, -1, false},  // plain
      {5, 12, true, 9, 20, false},    // compound 5..9
      {7, 16, false, -1, -1, false},  // inside it
      {20, 30, true, 24, 40, false},  // compound 20..24 (tie at 22)
      {40, 50, true, 50, 60, false},  // outer 40..50
      {44, 54, true, 46, 56, false},  // inner 44..46
      {60, 70, true, -1, -1, false},  // compound without a known end
      {80, -1, false, -1, -1, false}, // not generated
      {81, 90, false, -1, -1, true},  // implicit
  };
  return unit;
}

TCrossRefUnit LibUnit() {
  TCrossRefUnit unit;
  unit.Name = "lib";
  unit.FileName = "/work/app/build/lib.pas";
  unit.Lines = {{1, 2, false, -1, -1, false}};
  return unit;
}

std::string Int32Bytes(int32_t value) {
  const auto bits = uint32_t(value);
  return {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
}

std::string StringBytes(const std::string &text) { return Int32Bytes(int32_t(text.size())) + text; }

// A small file written by hand: two from-files, entry arrays shorter than a
// table ever makes, so that every byte of it can be cut.
std::string SmallFile() {
  std::string bytes = Int32Bytes(1) + Int32Bytes(2);
  bytes += StringBytes("A") + Int32Bytes(1) + StringBytes("b.pas") + Int32Bytes(3);
  bytes += Int32Bytes(0) + '\0' + Int32Bytes(7) + '\1' + Int32Bytes(9) + '\2';
  bytes += StringBytes("b.pas") + Int32Bytes(1) + StringBytes("A") + Int32Bytes(2);
  bytes += Int32Bytes(0) + '\0' + Int32Bytes(1) + '\0';
  return bytes;
}

} // namespace

TEST(TCrossRefTable, RebuildUnitMapsBothWays) {
  TCrossRefTable server(xsServer), browser(xsBrowser);
  server.RebuildUnit(SampleUnit());
  browser.RebuildUnit(SampleUnit());
  int32_t line = 0;
  std::string name;
  ASSERT_TRUE(server.MapSourceLine("MAIN", 3, true, line, name));
  EXPECT_EQ(name, "/work/app/build/main.pas");
  EXPECT_EQ(line, 10);
  ASSERT_TRUE(server.MapSourceLine("/work/app/build/main.pas", 20, true, line, name));
  EXPECT_EQ(name, "Main");
  EXPECT_EQ(line, 9);
  // The browser table names generated files by their file-name part.
  ASSERT_TRUE(browser.MapSourceLine("main.pas", 16, true, line, name));
  EXPECT_EQ(line, 7);
  // Entities without a generated line and implicit ones are not mapped.
  EXPECT_FALSE(server.MapSourceLine("Main", 80, true, line, name));
  EXPECT_FALSE(server.MapSourceLine("Main", 81, true, line, name));
  EXPECT_FALSE(server.MapSourceLine("/work/app/build/main.pas", 90, true, line, name));
  EXPECT_EQ(line, 0);
  EXPECT_EQ(name, "");

  // Rebuilding replaces the unit's entries and keeps other units'.
  server.RebuildUnit(LibUnit());
  TCrossRefUnit shorter = SampleUnit();
  shorter.Lines.resize(1);
  server.RebuildUnit(shorter);
  EXPECT_FALSE(server.MapSourceLine("Main", 5, true, line, name));
  EXPECT_TRUE(server.MapSourceLine("lib", 1, true, line, name));
  // A unit that is gone leaves no empty from-file behind.
  TCrossRefUnit gone = SampleUnit();
  gone.Lines.clear();
  server.RebuildUnit(gone);
  EXPECT_EQ(server.FromFileCount(), 2);
  EXPECT_EQ(server.FindFromFile("/work/app/build/main.pas"), nullptr);
}

TEST(TCrossRefTable, MapsExactlyOrToTheNearerEndOfACompoundStatement) {
  TCrossRefTable table(xsServer);
  table.RebuildUnit(SampleUnit());
  struct TCase {
    int32_t Line;
    bool Exact;
    bool Found;
    int32_t To;
    const char *Why;
  };
  const TCase cases[] = {
      {3, true, true, 10, "own entry"},
      {7, true, true, 16, "own entry inside a compound statement"},
      {6, true, false, 0, "no entry of its own"},
      {6, false, true, 12, "nearer the first line"},
      {8, false, true, 20, "nearer the last line"},
      {22, false, true, 30, "a tie takes the first line"},
      {10, false, false, 0, "just after a compound statement"},
      {2, false, false, 0, "before any compound statement"},
      {42, false, false, 0, "an inner compound statement begins above"},
      {65, false, true, 70, "no marker above before the end"},
      {-1, false, false, 0, "no line"},
      {2000000, false, false, 0, "beyond the entries"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Why);
    int32_t line = -5;
    std::string name = "x";
    EXPECT_EQ(table.MapSourceLine("Main", c.Line, c.Exact, line, name), c.Found);
    EXPECT_EQ(line, c.To);
    EXPECT_EQ(name, c.Found ? "/work/app/build/main.pas" : "");
  }
  int32_t line = 0;
  std::string name;
  EXPECT_FALSE(table.MapSourceLine("Other", 3, false, line, name));
}

TEST(TCrossRefTable, EntriesGrowInStepsAndRefuseIndexesAboveTheLimit) {
  TCrossRefTable table(xsBrowser);
  ASSERT_TRUE(table.SetEntry("U", "u.js", 5000, 3, ekStatement));
  const TCrossRefToFile *to = table.FindFromFile("U")->FindToFile("u.js");
  EXPECT_EQ(to->Count(), 13192);
  // The last index of the entries maps like any other.
  ASSERT_TRUE(table.SetEntry("U", "u.js", 13191, 44, ekStatement));
  int32_t line = 0;
  std::string name;
  EXPECT_TRUE(table.MapSourceLine("U", 13191, true, line, name));
  EXPECT_EQ(line, 44);

  EXPECT_FALSE(table.SetEntry("U", "u.js", 1048577, 1, ekStatement));
  EXPECT_FALSE(table.SetEntry("U", "u.js", -1, 1, ekStatement));
  EXPECT_EQ(to->Count(), 13192);
  EXPECT_FALSE(table.SetEntry("V", "v.js", 1048577, 1, ekStatement));
  EXPECT_EQ(table.FindFromFile("V"), nullptr);
  ASSERT_TRUE(table.SetEntry("U", "u.js", 1048576, 9, ekStatement));
  EXPECT_EQ(to->Count(), 1048576 + 8192);
  EXPECT_TRUE(table.MapSourceLine("U", 1048576, true, line, name));
  EXPECT_EQ(line, 9);
}

TEST(TCrossRefTable, ShiftUnitMovesGeneratedLinesAndAddsReverseEntries) {
  TCrossRefTable table(xsServer);
  table.RebuildUnit(SampleUnit());
  table.ShiftUnit(SampleUnit(), 5);
  int32_t line = 0;
  std::string name;
  ASSERT_TRUE(table.MapSourceLine("Main", 3, true, line, name));
  EXPECT_EQ(line, 15);
  ASSERT_TRUE(table.MapSourceLine("/work/app/build/main.pas", 15, true, line, name));
  EXPECT_EQ(line, 3);
  // The reverse entries at the old lines stay.
  EXPECT_TRUE(table.MapSourceLine("/work/app/build/main.pas", 10, true, line, name));
  // A unit the table does not know is built instead of shifted.
  table.ShiftUnit(LibUnit(), 100);
  ASSERT_TRUE(table.MapSourceLine("lib", 1, true, line, name));
  EXPECT_EQ(line, 2);
}

TEST(TCrossRefTable, FileMatchesItsGoldenAndReloadsByteForByte) {
  TRecordingServices services;
  TCrossRefTable table(xsServer);
  table.RebuildUnit(SampleUnit());
  table.RebuildUnit(LibUnit());
  const std::string bytes = table.SaveToBytes();
  EXPECT_EQ(bytes.size(), table.EstimateSize());
  const std::string golden = BRAVEL_TEST_DATA "/xref/sample.KWF";
  if (std::getenv("BRAVEL_UPDATE_GOLDENS"))
    WriteTextFile(golden, bytes);
  EXPECT_TRUE(ReadTextFile(golden) == bytes) << "the file differs from " << golden;

  TScratchFolder scratch;
  ASSERT_TRUE(table.SaveToProject(scratch.Path(), "/work/app/App.bvp"));
  EXPECT_TRUE(ReadTextFile(scratch / "App.KWF") == bytes);
  TCrossRefTable loaded(xsServer);
  loaded.LoadFromProject(scratch.Path(), "/work/app/App.bvp");
  EXPECT_TRUE(loaded.SaveToBytes() == bytes);
  int32_t line = 0;
  std::string name;
  EXPECT_TRUE(loaded.MapSourceLine("Main", 6, false, line, name));
  EXPECT_EQ(line, 12);

  // A hand-written file keeps the lengths it gives its entry arrays.
  const std::string small = SmallFile();
  ASSERT_TRUE(loaded.LoadFromBytes(small));
  EXPECT_EQ(loaded.FindFromFile("a")->FindToFile("B.PAS")->Count(), 3);
  EXPECT_TRUE(loaded.SaveToBytes() == small);

  // No from-files: version 1 and count 0.
  TCrossRefTable empty(xsBrowser);
  EXPECT_EQ(empty.SaveToBytes(), Int32Bytes(1) + Int32Bytes(0));
  ASSERT_TRUE(empty.SaveToFile(scratch / "empty.KVF"));
  loaded.LoadFromFile(scratch / "empty.KVF");
  EXPECT_TRUE(loaded.Empty());
  EXPECT_TRUE(services.FInformation.empty());
}

TEST(TCrossRefTable, FileNamesFollowTheProjectFile) {
  TCrossRefTable server(xsServer), browser(xsBrowser);
  EXPECT_EQ(server.GetFileName("/p/Build/", "/p/Shop.app.bvp"), "/p/Build/Shop.app.KWF");
  EXPECT_EQ(browser.GetFileName("/p/Build", "/p/Shop.bvp"), "/p/Build/Shop.KVF");
  EXPECT_EQ(browser.GetFileName("/p/Build", ""), "");
  // Without the build folder nothing is saved and nothing is shown.
  TRecordingServices services;
  EXPECT_FALSE(server.SaveToProject("/nonexistent/bravel/build", "/p/Shop.bvp"));
  EXPECT_TRUE(services.FInformation.empty());
}

TEST(TCrossRefTable, DamagedFilesLeaveAnEmptyTable) {
  TScratchFolder scratch;
  TRecordingServices services;
  TCrossRefTable table(xsServer);
  const std::string small = SmallFile();
  const std::string name = scratch / "cut.KWF";
  for (size_t length = 0; length < small.size(); ++length) {
    SCOPED_TRACE(length);
    table.RebuildUnit(LibUnit());
    WriteTextFile(name, small.substr(0, length));
    services.FInformation.clear();
    table.LoadFromFile(name);
    EXPECT_TRUE(table.Empty());
    ASSERT_EQ(services.FInformation, std::vector<std::string>{msg::CannotLoadCrossRef});
  }

  struct TCase {
    const char *Name;
    std::string Bytes;
    bool Reported;
  };
  const std::string head = Int32Bytes(1) + Int32Bytes(1) + StringBytes("A") + Int32Bytes(1) + StringBytes("b");
  const TCase cases[] = {
      {"another version", Int32Bytes(2) + Int32Bytes(1), false},
      {"negative from-file count", Int32Bytes(1) + Int32Bytes(-1), true},
      {"from-file count beyond the bytes", Int32Bytes(1) + Int32Bytes(0x7fffffff), true},
      {"negative name length", Int32Bytes(1) + Int32Bytes(1) + Int32Bytes(-4), true},
      {"entry count beyond the bytes", head + Int32Bytes(0x7fffffff) + std::string(10, '\0'), true},
      {"negative entry count", head + Int32Bytes(-1), true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    table.RebuildUnit(LibUnit());
    WriteTextFile(name, c.Bytes);
    services.FInformation.clear();
    table.LoadFromFile(name);
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(services.FInformation.size(), c.Reported ? 1u : 0u);
  }

  // A relative name or a missing file is no file: empty, nothing shown.
  services.FInformation.clear();
  table.RebuildUnit(LibUnit());
  table.LoadFromFile("cut.KWF");
  EXPECT_TRUE(table.Empty());
  table.LoadFromFile(scratch / "missing.KWF");
  EXPECT_TRUE(services.FInformation.empty());
}

TEST(TCrossRefTable, FailedSaveIsReported) {
  TRecordingServices services;
  TCrossRefTable table(xsServer);
  EXPECT_FALSE(table.SaveToFile("/nonexistent/bravel/x.KWF"));
  EXPECT_EQ(services.FInformation, std::vector<std::string>{msg::CannotSaveCrossRef});
}
