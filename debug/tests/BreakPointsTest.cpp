// Breakpoints: mapping between domains, announcements, line shifts, handles,
// and the project's settings.
#include "debug/BreakPoints.h"
#include "debug/CrossRefTable.h"
#include "debug/Messages.h"

#include "foundation/XMLIniFile.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bravel::debug;
using bravel::foundation::TXMLIniFile;

namespace {

// Checks the breakpoints and their list from the outside: by what subscribers are told, by which
// handles still find something, and by what survives a save and a load. A recorder subscribed to a
// list copies the facts of each announcement during the callback, because the breakpoint may
// change or be destroyed afterwards. The mapping tests build small cross-reference tables by hand,
// and the settings tests write with one list and read with another. The last tests cover the raw
// record list, its growth and its range errors.
struct TAnnouncement {
  TBRBreakPoint *BreakPoint;
  TBreakPointChange Change;
  // The bits of the fields that differ, or 0 when the announcement came without new values, as for
  // an addition or a removal.
  uint32_t Bits;
  int32_t LineThen;
};

// Records every announcement, with the differences the subscriber sees and
// the line the breakpoint holds while it is told.
struct TRecorder {
  std::vector<TAnnouncement> FSeen;
  static void Callback(void *data, TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues,
                       TBreakPointChange change) {
    TDebugTextCoord coord;
    breakPoint.GetOwnCoord(coord);
    // The comparison finds the differences only because the breakpoint still holds its old values
    // while the callback runs. After the update both sides would be equal and the bits 0.
    static_cast<TRecorder *>(data)->FSeen.push_back(
        {&breakPoint, change, newValues ? BreakPointDifferences(breakPoint, *newValues) : 0, coord.Line});
  }
};

// Makes a breakpoint that belongs to no list yet; list.Add takes it over, while the mapping tests
// use it alone.
std::unique_ptr<TBRBreakPoint> At(uint8_t kind, const std::string &file, int32_t line) {
  auto breakPoint = std::make_unique<TBRBreakPoint>();
  TDebugTextCoord coord;
  coord.Kind = kind;
  coord.FileName = file;
  coord.Line = line;
  breakPoint->SetCoord(coord);
  return breakPoint;
}

// Gives the line in the breakpoint's own domain, without any mapping.
int32_t LineOf(const TBRBreakPoint &breakPoint) {
  TDebugTextCoord coord;
  breakPoint.GetOwnCoord(coord);
  return coord.Line;
}

} // namespace

TEST(TBRBreakPoint, MapsOnlyBetweenTheGeneratedCodeAndTheSourceOfOneSide) {
  TCrossRefTable server(xsServer), browser(xsBrowser);
  TCrossRefUnit unit{"Main", "/b/main.pas", {{4, 40, false, -1, -1, false}}};
  server.RebuildUnit(unit);
  browser.RebuildUnit({"Page", "/b/page.js", {{2, 20, false, -1, -1, false}}});
  const TCrossRefTables tables{&server, &browser};
  struct TCase {
    uint8_t Own;
    const char *File;
    int32_t Line;
    uint8_t Asked;
    bool Found;
    TDebugTextCoord Expected;
  };
  const TCase cases[] = {
      {dkBravelSvr, "Main", 4, dkQKPascal, true, {dkQKPascal, "/b/main.pas", 40, 0}},
      {dkQKPascal, "/b/main.pas", 40, dkBravelSvr, true, {dkBravelSvr, "Main", 4, 0}},
      {dkBravelBwr, "Page", 2, dkScript, true, {dkScript, "page.js", 20, 0}},
      {dkScript, "PAGE.JS", 20, dkBravelBwr, true, {dkBravelBwr, "Page", 2, 0}},
      {dkBravelBwr, "Main", 4, dkBravelSvr, false, {dkBravelSvr, "", -1, 0}},
      {dkBravelBwr, "Main", 4, dkQKPascal, false, {dkQKPascal, "", -1, 0}},
      {dkBravelSvr, "Main", 5, dkQKPascal, false, {dkQKPascal, "", -1, 0}},
      {dkBravelSvr, "Main", 5, dkBravelSvr, true, {dkBravelSvr, "Main", 5, 1}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Own) + " " + c.File + " -> " + std::to_string(c.Asked));
    // Filled with junk first, so that a field GetCoord fails to set, also when it finds nothing,
    // shows up in the comparison.
    TDebugTextCoord coord{9, "x", 99, 9};
    EXPECT_EQ(At(c.Own, c.File, c.Line)->GetCoord(c.Asked, coord, tables), c.Found);
    EXPECT_EQ(coord, c.Expected);
  }
  // Without tables nothing maps.
  TDebugTextCoord coord;
  EXPECT_FALSE(At(dkBravelSvr, "Main", 4)->GetCoord(dkQKPascal, coord, {}));
}

TEST(TBRBreakPoint, AssignLeavesThePassCountAndTheTemporaryFlag) {
  auto source = At(dkBravelSvr, "Main", 7);
  source->SetCondition("i > 2");
  source->SetEnabled(false);
  source->SetThreadID(12);
  source->SetLog(true);
  source->SetBreak(false);
  source->SetBkptType(btDWordReadWrite);
  source->SetLogExpression("i");
  source->SetPassCount(5);
  source->SetTemporary(true);
  TBRBreakPoint target;
  // Assign copies from the object it is called on into its argument, so source stays as it is and
  // target changes.
  source->Assign(target);
  // Only the pass count is reported, although the temporary flags differ as well: that flag is not
  // part of the comparison.
  EXPECT_EQ(BreakPointDifferences(*source, target), uint32_t(bdPassCount));
  EXPECT_EQ(target.PassCount(), 0);
  EXPECT_FALSE(target.Temporary());
}

TEST(TBRBreakPointList, AnnouncesAdditionsChangesAndRemovals) {
  TBRBreakPointList list;
  TRecorder recorder;
  list.Subscribe(&TRecorder::Callback, &recorder);
  // The same callback with the same data counts as one subscription, so each event below is
  // recorded once.
  list.Subscribe(&TRecorder::Callback, &recorder);
  EXPECT_EQ(list.SubscriberCount(), 1);

  TBRBreakPoint &first = list.Add(At(dkBravelSvr, "Main", 3));
  // The same position may be taken twice; the list keeps both breakpoints and tells them apart by
  // handle.
  TBRBreakPoint &second = list.Add(At(dkBravelSvr, "Main", 3));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_NE(first.Handle(), second.Handle());

  TBRBreakPoint same;
  first.Assign(same);
  // Equal values return 0 and are not announced, so the expected list below has no entry for this
  // call.
  EXPECT_EQ(list.Update(first, same), 0u);

  TBRBreakPoint disabled;
  first.Assign(disabled);
  disabled.SetEnabled(false);
  EXPECT_EQ(list.Update(first, disabled), uint32_t(bdEnabled));
  EXPECT_FALSE(first.Enabled());

  list.SetValid(second, false);
  // Repeating the value already set is silent: the two calls leave a single bdValid entry in the
  // recording.
  list.SetValid(second, false);
  EXPECT_FALSE(second.Valid());

  // A changed pass count is announced, but Assign does not take it over.
  TBRBreakPoint counted;
  first.Assign(counted);
  counted.SetPassCount(3);
  EXPECT_EQ(list.Update(first, counted), uint32_t(bdPassCount));
  EXPECT_EQ(first.PassCount(), 0);

  // Remove hands the ownership back, so second stays usable for as long as removed lives.
  std::unique_ptr<TBRBreakPoint> removed = list.Remove(second);
  ASSERT_EQ(removed.get(), &second);
  EXPECT_EQ(list.Count(), 1);

  // Six entries in order of the calls: two additions, then the changes of enabled, valid and pass
  // count, then the removal.
  const std::vector<std::pair<TBreakPointChange, uint32_t>> expected = {
      {bcAdded, 0}, {bcAdded, 0}, {bcChanged, bdEnabled}, {bcChanged, bdValid}, {bcChanged, bdPassCount},
      {bcRemoved, 0}};
  ASSERT_EQ(recorder.FSeen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(recorder.FSeen[i].Change, expected[i].first) << i;
    EXPECT_EQ(recorder.FSeen[i].Bits, expected[i].second) << i;
  }

  // The same pair of callback and data has to be given to end the subscription; the addition that
  // follows is no longer recorded.
  list.Unsubscribe(&TRecorder::Callback, &recorder);
  list.Add(At(dkBravelSvr, "Main", 4));
  EXPECT_EQ(recorder.FSeen.size(), expected.size());
}

TEST(TBRBreakPointList, HandlesAreCheckedIdsNeverReused) {
  TBRBreakPointList list;
  TBRBreakPoint &kept = list.Add(At(dkBravelSvr, "Main", 3));
  const TBreakPointHandle keptHandle = kept.Handle();
  TBRBreakPoint &gone = list.Add(At(dkBravelSvr, "Main", 4));
  const TBreakPointHandle goneHandle = gone.Handle();
  EXPECT_EQ(list.FindByHandle(kept.Handle()), &kept);
  // The returned owner is dropped at once, which destroys the breakpoint, so its handle had to be
  // read before this line.
  list.Remove(gone);
  EXPECT_EQ(list.FindByHandle(goneHandle), nullptr);
  // A new breakpoint at the very same position gets another handle, so an old handle cannot reach
  // it by accident.
  EXPECT_NE(list.Add(At(dkBravelSvr, "Main", 4)).Handle(), goneHandle);
  EXPECT_EQ(list.FindByHandle(0), nullptr);
  EXPECT_EQ(list.FindByHandle(0xffffffffu), nullptr);
  list.Clear();
  EXPECT_EQ(list.FindByHandle(keptHandle), nullptr);
}

TEST(TBRBreakPointList, ShiftLinesMovesBreakpointsBelowTheLine) {
  struct TCase {
    const char *Name;
    int32_t Line;
    bool AtLine;
    int32_t Delta;
    std::vector<int32_t> Lines; // of the breakpoints at 5, 10, 15 in "Main"
    size_t Announced;
  };
  // With AtLine false the breakpoint on the given line moves too, with true only those after it.
  // Deleting two lines from 6 on turns 10 into 8 and 15 into 13 and leaves 5. All three
  // breakpoints of the unit are announced even when none moves, as in "below all"; a delta of 0
  // announces nothing.
  const TCase cases[] = {
      {"insert above all", 0, false, 2, {7, 12, 17}, 3},
      {"insert on a line moves it", 10, false, 3, {5, 13, 18}, 3},
      {"at-line keeps the line's own", 10, true, 3, {5, 10, 18}, 3},
      {"delete", 6, false, -2, {5, 8, 13}, 3},
      {"below all", 20, false, 4, {5, 10, 15}, 3},
      {"no delta", 0, false, 0, {5, 10, 15}, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TBRBreakPointList list;
    for (int32_t line : {5, 10, 15})
      list.Add(At(dkBravelSvr, "Main", line));
    list.Add(At(dkBravelSvr, "Other", 10));
    list.Add(At(dkBravelBwr, "Main", 10));
    TRecorder recorder;
    list.Subscribe(&TRecorder::Callback, &recorder);
    list.ShiftLines(dkBravelSvr, "MAIN", c.Line, c.AtLine, c.Delta);
    EXPECT_EQ((std::vector<int32_t>{LineOf(list.Items(0)), LineOf(list.Items(1)), LineOf(list.Items(2))}), c.Lines);
    EXPECT_EQ(LineOf(list.Items(3)), 10);
    EXPECT_EQ(LineOf(list.Items(4)), 10);
    EXPECT_EQ(recorder.FSeen.size(), c.Announced);
  }
}

TEST(TBRBreakPointList, FindsByPositionInAnyDomainAndRemovesTemporaryOnes) {
  TCrossRefTable server(xsServer);
  server.RebuildUnit({"Main", "/b/main.pas", {{4, 40, false, -1, -1, false}}});
  TBRBreakPointList list;
  // The browser's table may be left out as null; the server's is enough for the positions asked
  // here.
  list.SetCrossRefTables({&server, nullptr});
  TBRBreakPoint &mapped = list.Add(At(dkBravelSvr, "Main", 4));
  list.Add(At(dkBravelSvr, "Main", 6)).SetTemporary(true);
  list.Add(At(dkBravelSvr, "Main", 7)).SetTemporary(true);
  EXPECT_EQ(list.FindAt({dkQKPascal, "/B/MAIN.PAS", 40, 0}), &mapped);
  EXPECT_EQ(list.FindAt({dkBravelSvr, "main", 4, 0}), &mapped);
  EXPECT_EQ(list.FindAt({dkBravelSvr, "Main", 5, 0}), nullptr);
  TRecorder recorder;
  list.Subscribe(&TRecorder::Callback, &recorder);
  list.RemoveTemporary();
  ASSERT_EQ(list.Count(), 1);
  ASSERT_EQ(recorder.FSeen.size(), 2u);
  EXPECT_EQ(recorder.FSeen[0].LineThen, 7);
  EXPECT_EQ(recorder.FSeen[1].LineThen, 6);
}

namespace {

std::unique_ptr<TXMLIniFile> Settings() { return bravel::foundation::OpenXMLIniFile("", "Configuration", false); }

} // namespace

TEST(TBRBreakPointList, SavesAndLoadsEveryFieldButTheSessionOnes) {
  auto settings = Settings();
  TBRBreakPointList list;
  auto full = At(dkQKPascal, "/b/main.pas", 41);
  // The quotes here and the less-than sign in the log expression have to come back unchanged from
  // the settings.
  full->SetCondition("a = \"it's\"");
  full->SetEnabled(false);
  full->SetThreadID(77);
  full->SetLog(true);
  full->SetBreak(false);
  full->SetBkptType(btWordWrite);
  full->SetLogExpression("x<y");
  full->SetPassCount(9);
  full->SetTemporary(true);
  list.Add(std::move(full));
  list.Add(At(dkScript, "page.js", 0));
  list.Add(At(dkBravelSvr, "Main", 3));
  list.SaveToSettings(*settings);
  // Sections are numbered from 0 in list order, and the domain is stored as a name, not as a
  // number.
  EXPECT_EQ(settings->ReadString("Breakpoint0", "Domain", ""), "QKPascal");
  EXPECT_EQ(settings->ReadString("Breakpoint1", "Domain", ""), "Script");

  TBRBreakPointList loaded;
  TRecorder recorder;
  loaded.Subscribe(&TRecorder::Callback, &recorder);
  loaded.LoadFromSettings(*settings);
  ASSERT_EQ(loaded.Count(), 3);
  // Loading is silent: the subscriber hears nothing about the three breakpoints that appear.
  EXPECT_TRUE(recorder.FSeen.empty());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TBRBreakPoint expected;
    // Assign leaves out the pass count and the temporary flag, just as the settings do, so the
    // copy is what a loaded breakpoint should equal.
    list.Items(i).Assign(expected);
    EXPECT_EQ(BreakPointDifferences(loaded.Items(i), expected), 0u);
    EXPECT_FALSE(loaded.Items(i).Temporary());
    EXPECT_EQ(loaded.Items(i).PassCount(), 0);
    EXPECT_NE(loaded.FindByHandle(loaded.Items(i).Handle()), nullptr);
  }
}

TEST(TBRBreakPointList, SaveErasesEveryStaleSection) {
  auto settings = Settings();
  TBRBreakPointList many;
  for (int i = 0; i < 150; ++i)
    many.Add(At(dkBravelSvr, "Main", i));
  many.SaveToSettings(*settings);
  EXPECT_TRUE(settings->SectionExists("Breakpoint149"));
  settings->WriteString("Other", "Count", "5");
  // Starts like a breakpoint section but has no number after the prefix, so the next save has to
  // keep it.
  settings->WriteString("Breakpointer", "Line", "5");

  TBRBreakPointList few;
  for (int i = 0; i < 3; ++i)
    few.Add(At(dkBravelSvr, "Unit", 100 + i));
  few.SaveToSettings(*settings);
  // Three breakpoints fill sections 0 to 2, so 3 is the first stale one and 149 the last; the
  // numbers with three digits have to go as well.
  for (const char *gone : {"Breakpoint3", "Breakpoint100", "Breakpoint101", "Breakpoint149"})
    EXPECT_FALSE(settings->SectionExists(gone)) << gone;
  EXPECT_TRUE(settings->SectionExists("Other"));
  EXPECT_TRUE(settings->SectionExists("Breakpointer"));

  TBRBreakPointList loaded;
  loaded.LoadFromSettings(*settings);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(LineOf(loaded.Items(2)), 102);
}

TEST(TBRBreakPointList, LoadReadsOnlyTheSectionsBelowTheCount) {
  struct TCase {
    const char *Name;
    std::string Text;
    std::vector<int32_t> Lines;
    // Compared only in cases that load at least three breakpoints; the shorter ones are skipped
    // before the check.
    uint8_t FirstKind;
  };
  const std::string three = "[Breakpoint0]\nLine=10\nDomain=bravelsvr\n[Breakpoint1]\nLine=11\nDomain=\n"
                            "[Breakpoint2]\nLine=12\nDomain=Unknown\n[Breakpoint5]\nLine=15\n";
  // Section 5 stays out with a count of 3 and is read with the huge count, since 5 lies below it.
  // Numbers without a section are skipped without an error, and "Breakpoint01" does not stand for
  // number 1.
  const TCase cases[] = {
      {"count 3 with a section 5", "[Breakpoints]\nCount=3\n" + three, {10, 11, 12}, dkBravelSvr},
      {"no count", three, {}, 0},
      {"negative count", "[Breakpoints]\nCount=-4\n" + three, {}, 0},
      {"huge count", "[Breakpoints]\nCount=2147483647\n" + three, {10, 11, 12, 15}, dkBravelSvr},
      {"a missing section", "[Breakpoints]\nCount=3\n[Breakpoint0]\nLine=1\n[Breakpoint2]\nLine=3\n", {1, 3},
       dkBravelBwr},
      {"leading zero is another name", "[Breakpoints]\nCount=3\n[Breakpoint01]\nLine=1\n", {}, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto settings = Settings();
    settings->SetText(c.Text);
    TBRBreakPointList list;
    list.LoadFromSettings(*settings);
    std::vector<int32_t> lines;
    for (int i = 0; i < list.Count(); ++i)
      lines.push_back(LineOf(list.Items(i)));
    EXPECT_EQ(lines, c.Lines);
    if (list.Count() < 3)
      continue;
    TDebugTextCoord coord;
    list.Items(0).GetOwnCoord(coord);
    EXPECT_EQ(coord.Kind, c.FirstKind);
    // An empty or unknown domain name gives the browser source.
    list.Items(1).GetOwnCoord(coord);
    EXPECT_EQ(coord.Kind, dkBravelBwr);
    list.Items(2).GetOwnCoord(coord);
    EXPECT_EQ(coord.Kind, dkBravelBwr);
    // The sections give neither value, so these are the defaults: enabled, and -1 as the thread
    // id.
    EXPECT_TRUE(list.Items(0).Enabled());
    EXPECT_EQ(list.Items(0).ThreadID(), -1);
  }
}

TEST(TBRBreakPointList, TenThousandBreakpointsSaveAndLoad) {
  auto settings = Settings();
  TBRBreakPointList list;
  for (int i = 0; i < 10000; ++i)
    list.Add(At(i % 2 ? dkBravelSvr : dkBravelBwr, "Unit" + std::to_string(i % 7), i));
  list.ShiftLines(dkBravelSvr, "Unit1", 0, false, 1);
  list.SaveToSettings(*settings);
  TBRBreakPointList loaded;
  loaded.LoadFromSettings(*settings);
  ASSERT_EQ(loaded.Count(), 10000);
  for (int i : {0, 1, 7, 9999}) {
    SCOPED_TRACE(i);
    TBRBreakPoint expected;
    list.Items(i).Assign(expected);
    EXPECT_EQ(BreakPointDifferences(loaded.Items(i), expected), 0u);
  }
  EXPECT_EQ(loaded.FindByHandle(loaded.Items(9999).Handle()), &loaded.Items(9999));
}

TEST(TDbgEventHandlerList, KeepsRecordsByValueAndChecksIndexes) {
  // The argument is the size of one record in bytes, here that of a uint64_t.
  TDbgEventHandlerList list(8);
  const uint64_t a = 1, b = 2, c = 3;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&b), 1);
  list.Insert(0, &c);
  uint64_t read = 0;
  list.Read(0, &read);
  EXPECT_EQ(read, 3u);
  // Found by content: the list holds copies, so the address of b itself cannot be in it. After the
  // insertion the records are 3, 1, 2.
  EXPECT_EQ(list.IndexOf(&b), 2);
  // Returns the index the record had, and -1 once there is no such record.
  EXPECT_EQ(list.Remove(&c), 0);
  EXPECT_EQ(list.Remove(&c), -1);
  EXPECT_EQ(*static_cast<uint64_t *>(list.Get(0)), 1u);
  // Insert of a record of the list itself, while the block grows.
  for (int i = 0; i < 20; ++i)
    list.Insert(0, list.Get(list.Count() - 1));
  // The records were 1, 2, and the last one was copied to the front twenty times, so there are now
  // 22 with a 2 at the front.
  EXPECT_EQ(*static_cast<uint64_t *>(list.Get(0)), 2u);
  EXPECT_EQ(list.Capacity(), 28); // 4, 8, 12, then 16 more

  struct TCase {
    const char *Name;
    std::function<void()> Call;
    std::string Message;
  };
  // The list holds 22 records, so 22 is the first index Get refuses. Insert is tried with 23, one
  // beyond the end position, and a capacity of 21 would be too small for the records held.
  const TCase cases[] = {
      {"get", [&] { list.Get(list.Count()); }, "List index out of bounds (22)"},
      {"read", [&] { list.Read(-1, &read); }, "List index out of bounds (-1)"},
      {"remove at", [&] { list.RemoveAt(99); }, "List index out of bounds (99)"},
      {"insert", [&] { list.Insert(23, &a); }, "List index out of bounds (23)"},
      {"capacity", [&] { list.SetCapacity(21); }, "List capacity out of bounds (21)"},
      {"count", [&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
      {"record size", [] { TDbgEventHandlerList bad(0); }, "Invalid item size (0)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      // Reached only when the call did not throw.
      ADD_FAILURE() << "no error";
    } catch (const ERecordListError &error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
}

TEST(TDbgEventHandlerList, ShrinkingRemovesFromTheEndOneByOne) {
  class TLoggingList : public TDbgEventHandlerList {
  public:
    TLoggingList() : TDbgEventHandlerList(4) {}
    // Notes the index before passing the call on, which shows that SetCount shrinks through this
    // virtual method.
    void RemoveAt(int32_t index) override {
      FRemoved.push_back(index);
      TDbgEventHandlerList::RemoveAt(index);
    }
    std::vector<int32_t> FRemoved;
  } list;
  list.SetCount(5);
  // Starts at -1, so that the 0 read back proves that records added by SetCount are zeroed.
  int32_t zero = -1;
  list.Read(4, &zero);
  EXPECT_EQ(zero, 0);
  list.SetCount(2);
  // From five records to two, the indexes 4, 3 and 2 go in that order, so none of the remaining
  // records has to move.
  EXPECT_EQ(list.FRemoved, (std::vector<int32_t>{4, 3, 2}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Clear gives up the block as well, not only the records.
  EXPECT_EQ(list.Capacity(), 0);
}
