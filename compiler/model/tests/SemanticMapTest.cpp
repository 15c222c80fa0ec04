// Transactions, their admission, commit and collection, and the map file.
#include "compiler/model/SemanticMap.h"

#include "MapFixture.h"
#include "ProbeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/Messages.h"
#include "compiler/model/StatementEntities.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// A transaction held by a thread of its own until Run hands it work or the
// holder is destroyed.
class THeldTransaction {
public:
  THeldTransaction(TSemanticMap &map, TTransactionKind kind) {
    std::promise<bool> begun;
    auto began = begun.get_future();
    FThread = std::thread([&map, kind, this, begun = std::move(begun)]() mutable {
      begun.set_value(map.BeginTransaction(kind));
      for (;;) {
        std::function<void()> job = FJobs.get_future().get();
        if (!job)
          break;
        job();
        FJobs = std::promise<std::function<void()>>();
        FDone.set_value();
      }
      TSemanticMap::EndTransaction();
    });
    FAdmitted = began.get();
  }
  ~THeldTransaction() {
    if (FThread.joinable()) {
      FJobs.set_value(nullptr);
      FThread.join();
    }
  }
  bool Admitted() const { return FAdmitted; }
  // Runs job inside the held transaction and waits for it.
  void Run(std::function<void()> job) {
    FDone = std::promise<void>();
    auto done = FDone.get_future();
    FJobs.set_value(std::move(job));
    done.get();
  }
  void End() {
    FJobs.set_value(nullptr);
    FThread.join();
  }

private:
  std::thread FThread;
  std::promise<std::function<void()>> FJobs;
  std::promise<void> FDone;
  bool FAdmitted = false;
};

using SemanticMap = MapFixture;
using Kind = TTransactionKind;

TEST_F(SemanticMap, AdmitsByTheKindsThatAreActive) {
  struct TCase {
    std::vector<Kind> Active;
    Kind Asked;
    bool Admitted;
  };
  const TCase cases[] = {
      {{}, Kind::Exclusive, true},          {{}, Kind::Write, true},
      {{Kind::None}, Kind::Write, true},    {{Kind::None}, Kind::None, true},
      {{Kind::None}, Kind::Exclusive, false}, {{Kind::Write}, Kind::Write, false},
      {{Kind::Write}, Kind::None, true},    {{Kind::Write, Kind::None}, Kind::None, true},
      {{Kind::Exclusive}, Kind::None, false}, {{Kind::Exclusive}, Kind::Write, false},
      {{Kind::Exclusive}, Kind::Exclusive, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Active.size() << " active, asking " << TransactionKindName(c.Asked));
    std::vector<std::unique_ptr<THeldTransaction>> held;
    for (Kind kind : c.Active) {
      held.push_back(std::make_unique<THeldTransaction>(*FMap, kind));
      ASSERT_TRUE(held.back()->Admitted());
    }
    EXPECT_EQ(TSemanticMap::TryLock(c.Asked), c.Admitted);
    EXPECT_EQ(FMap->BeginTransaction(c.Asked), c.Admitted);
    EXPECT_EQ(TSemanticMap::GetCurrentTransaction() != nullptr, c.Admitted);
    TSemanticMap::EndTransaction();
  }
}

TEST_F(SemanticMap, SecondBeginOnOneThreadIsAnErrorAndKeepsTheFirst) {
  ASSERT_TRUE(FMap->BeginTransaction(Kind::None));
  TSemanticMapTransaction *first = TSemanticMap::GetCurrentTransaction();
  try {
    FMap->BeginTransaction(Kind::Write);
    FAIL() << "a second transaction was reported as begun";
  } catch (const ESemanticMapError &e) {
    EXPECT_EQ(e.Message(), "Semantic Map Transaction Error: Only one transaction per thread is allowed");
  }
  EXPECT_EQ(TSemanticMap::GetCurrentTransaction(), first);
  EXPECT_EQ(first->Kind(), Kind::None);
  TSemanticMap::EndTransaction();
  TSemanticMap::EndTransaction(); // none left: nothing happens
  EXPECT_EQ(TSemanticMap::GetCurrentTransaction(), nullptr);
  EXPECT_TRUE(TSemanticMap::TryLock(Kind::Exclusive));
}

TEST_F(SemanticMap, NoneChangesStayInvisibleAndAreFreed) {
  auto *probe = new TProbeEntity();
  probe->SetWidth(1);
  CollectAll();
  const int live = LiveProbes;
  ASSERT_TRUE(FMap->BeginTransaction(Kind::None));
  probe->SetWidth(2);
  auto *made = new TProbeEntity();
  EXPECT_EQ(probe->GetWidth(), 2);
  TSemanticMap::EndTransaction();
  EXPECT_EQ(LiveProbes, live + 2);
  CollectAll();
  EXPECT_EQ(LiveProbes, live);
  EXPECT_EQ(probe->GetWidth(), 1);
  (void)made;
}

TEST_F(SemanticMap, CommitMakesCopiesCurrentAndFreesReplacedVersions) {
  auto *probe = new TProbeEntity();
  probe->SetWidth(1);
  CollectAll();
  const int live = LiveProbes;
  TPrimarySemanticMapContext *old = FMap->Primary();
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  probe->SetWidth(2);
  TSemanticMap::EndTransaction();
  EXPECT_NE(FMap->Primary(), old);
  EXPECT_EQ(probe->GetWidth(), 2); // the old pointer reaches the new version
  auto *current = static_cast<TProbeEntity *>(ResolveEntity(static_cast<TAbstractCodeEntity *>(probe)));
  EXPECT_NE(current, probe);
  EXPECT_EQ(LiveProbes, live + 1);
  CollectAll(); // frees the old version: its pointer is gone with it
  EXPECT_EQ(LiveProbes, live);
  EXPECT_EQ(current->GetWidth(), 2);
}

TEST_F(SemanticMap, ReaderBegunBeforeCommitsKeepsOldObjectsUntilItEnds) {
  auto *probe = new TProbeEntity();
  auto *other = new TProbeEntity();
  probe->SetWidth(1);
  other->SetWidth(10);
  CollectAll();
  const int live = LiveProbes;
  THeldTransaction reader(*FMap, Kind::None);
  ASSERT_TRUE(reader.Admitted());
  // The first commit changes probe and carries other over unchanged; the
  // second replaces other, which the reader still shares.
  for (auto [entity, width] : {std::pair{probe, 2}, std::pair{other, 20}}) {
    ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
    entity->SetWidth(uint16_t(width));
    TSemanticMap::EndTransaction();
  }
  auto current = [](TProbeEntity *entity) {
    return static_cast<TProbeEntity *>(ResolveEntity(static_cast<TAbstractCodeEntity *>(entity)));
  };
  TProbeEntity *probeNow = current(probe), *otherNow = current(other);
  CollectAll();
  uint16_t seen[2] = {};
  reader.Run([&] { seen[0] = probe->GetWidth(), seen[1] = other->GetWidth(); });
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 10);
  EXPECT_EQ(LiveProbes, live + 2);
  reader.End();
  CollectAll();
  EXPECT_EQ(LiveProbes, live);
  EXPECT_EQ(probeNow->GetWidth(), 2);
  EXPECT_EQ(otherNow->GetWidth(), 20);
}

// The calling thread's version of the probe in slot index: a pointer kept
// across a commit reaches a version the collector may free.
TProbeEntity *ProbeAt(int32_t index) {
  return static_cast<TProbeEntity *>(SemanticMapSlotObject(CurrentSlots()[index]));
}

// A thread's read transactions follow one another: each starts from the
// primary as it stands then, whatever the one before did (nothing, changes,
// scratch arrays), and what one changed is gone in the next.
TEST_F(SemanticMap, EachReadTransactionStartsFromThePrimaryAsItStandsThen) {
  const int32_t probe = (new TProbeEntity())->GetIndex();
  auto *spare = new TProbeEntity();
  ProbeAt(probe)->SetWidth(1);
  CollectAll();
  const int live = LiveProbes;
  enum class TRead { Looks, Changes, HoldsScratch };
  const TRead reads[] = {TRead::Looks,        TRead::Looks, TRead::Changes, TRead::Looks,
                         TRead::HoldsScratch, TRead::Looks, TRead::Looks};
  uint16_t width = 1;
  for (size_t round = 0; round < std::size(reads); ++round) {
    SCOPED_TRACE(testing::Message() << "read " << round);
    ASSERT_TRUE(FMap->BeginTransaction(Kind::None));
    const TSemanticMapContext *context = TSemanticMap::GetCurrentTransaction()->Context();
    const TPrimarySemanticMapContext *primary = FMap->Primary();
    EXPECT_EQ(context->Version(), primary->Version());
    EXPECT_EQ(context->Count(), primary->Count());
    EXPECT_EQ(context->FreeHead(), primary->FreeHead());
    EXPECT_EQ(context->Capacity(), primary->Capacity());
    EXPECT_FALSE(HasScratchTables());
    EXPECT_EQ(ProbeAt(probe)->GetWidth(), width);
    if (reads[round] == TRead::Changes) {
      ProbeAt(probe)->SetWidth(999);
      new TProbeEntity();
    } else if (reads[round] == TRead::HoldsScratch) {
      AcquireScratchTables();
      ProbeAt(probe)->SetScratchByte(5);
    }
    TSemanticMap::EndTransaction();
    // A commit in between: the probe's width, and by turns a new entity or
    // the release of one, so the count and the free list move.
    ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
    ProbeAt(probe)->SetWidth(++width);
    if (round % 2)
      spare = new TProbeEntity(); // made in the transaction: never replaced
    else
      ReleaseEntity(spare);
    TSemanticMap::EndTransaction();
  }
  EXPECT_EQ(ProbeAt(probe)->GetWidth(), width);
  CollectAll();
  EXPECT_EQ(LiveProbes, live - 1); // four released, three made
}

// Readers in several threads begin and end read transactions while a writer
// commits, exclusive transactions come in when they can and the collector
// runs: every read sees one committed state whole (both probes changed
// together), never a state being changed, and nothing is left at the end.
TEST_F(SemanticMap, ConcurrentReadersSeeWholeStatesWhileOthersWriteAndCollect) {
  const int32_t first = (new TProbeEntity())->GetIndex();
  const int32_t second = (new TProbeEntity())->GetIndex();
  CollectAll();
  const int live = LiveProbes;
  constexpr int Readers = 4, Reads = 3000, Commits = 300;
  std::atomic<int> running{Readers + 1}, torn{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < Readers; ++r)
    threads.emplace_back([&] {
      for (int i = 0; i < Reads; ++i) {
        if (!FMap->BeginTransaction(Kind::None))
          continue; // an exclusive transaction runs
        if (ProbeAt(first)->GetWidth() != ProbeAt(second)->GetWidth())
          ++torn;
        TSemanticMap::EndTransaction();
      }
      EndPrimaryReads();
      --running;
    });
  threads.emplace_back([&] {
    for (int i = 1; i <= Commits;) {
      if (!FMap->BeginTransaction(Kind::Write))
        continue;
      ProbeAt(first)->SetWidth(uint16_t(i));
      ProbeAt(second)->SetWidth(uint16_t(i++));
      TSemanticMap::EndTransaction();
    }
    EndPrimaryReads();
    --running;
  });
  while (running.load() > 0) {
    CollectSemanticMapsNow();
    if (FMap->BeginTransaction(Kind::Exclusive)) {
      // The probes differ for a while: a reader let in would see it.
      ProbeAt(first)->SetWidth(0);
      for (uint16_t width = 1; width <= 1000; ++width)
        ProbeAt(second)->SetWidth(width);
      ProbeAt(second)->SetWidth(0);
      TSemanticMap::EndTransaction();
    }
  }
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(torn.load(), 0);
  CollectAll();
  EXPECT_EQ(LiveProbes, live);
  EXPECT_EQ(ProbeAt(first)->GetWidth(), ProbeAt(second)->GetWidth());
}

// A read transaction may be handed to another thread and ended there while
// the thread that began it runs others: what is left still keeps exclusive
// transactions out and keeps its snapshot, also beyond the few a thread
// runs without the lock.
TEST_F(SemanticMap, ReadTransactionsHandedOnKeepTheirSnapshotAndExclusiveOut) {
  const int32_t probe = (new TProbeEntity())->GetIndex();
  ProbeAt(probe)->SetWidth(1);
  CollectAll();
  const int live = LiveProbes;
  std::vector<TSemanticMapTransaction *> begun;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(FMap->BeginTransaction(Kind::None));
    begun.push_back(TSemanticMap::GetCurrentTransaction());
    TSemanticMap::SetCurrentTransaction(nullptr);
  }
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  ProbeAt(probe)->SetWidth(2);
  TSemanticMap::EndTransaction();
  CollectAll();
  // The last begun end first, in a thread of their own; the first one here.
  while (begun.size() > 1) {
    uint16_t seen = 0;
    std::thread([&] {
      TSemanticMap::SetCurrentTransaction(begun.back());
      seen = ProbeAt(probe)->GetWidth();
      TSemanticMap::EndTransaction();
    }).join();
    begun.pop_back();
    EXPECT_EQ(seen, 1) << begun.size() << " left";
    EXPECT_FALSE(TSemanticMap::TryLock(Kind::Exclusive)) << begun.size() << " left";
  }
  CollectAll();
  EXPECT_EQ(LiveProbes, live + 1); // the first still shares the old version
  TSemanticMap::SetCurrentTransaction(begun.front());
  EXPECT_EQ(ProbeAt(probe)->GetWidth(), 1);
  TSemanticMap::EndTransaction();
  EXPECT_TRUE(TSemanticMap::TryLock(Kind::Exclusive));
  CollectAll();
  EXPECT_EQ(LiveProbes, live);
  EXPECT_EQ(ProbeAt(probe)->GetWidth(), 2);
}

TEST_F(SemanticMap, SlotsReleasedInWriteAreReusedHighestFirst) {
  auto *a = new TProbeEntity();
  auto *b = new TProbeEntity();
  auto *c = new TProbeEntity();
  CollectAll();
  const int live = LiveProbes;
  const int32_t low = a->GetIndex(), high = c->GetIndex();
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  ReleaseEntity(a);
  ReleaseEntity(c);
  EXPECT_EQ(LiveProbes, live);
  TSemanticMap::EndTransaction();
  EXPECT_TRUE(FMap->Primary()->IsFree(low));
  EXPECT_TRUE(FMap->Primary()->IsFree(high));
  EXPECT_EQ(FMap->Primary()->FreeHead(), high);
  EXPECT_EQ((new TProbeEntity())->GetIndex(), high);
  EXPECT_EQ((new TProbeEntity())->GetIndex(), low);
  CollectAll();
  EXPECT_EQ(LiveProbes, live); // two freed, two made
  EXPECT_EQ(b->GetCode(), 0);
}

TEST_F(SemanticMap, ReleaseInThePrimaryWaitsForTheCollectorAndItsReaders) {
  auto *probe = new TProbeEntity();
  probe->SetWidth(7);
  CollectAll();
  const int live = LiveProbes;
  THeldTransaction reader(*FMap, Kind::None);
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write)); // the releasing thread never frees
  TSemanticMap::EndTransaction();
  ReleaseEntity(probe);
  EXPECT_TRUE(FMap->Primary()->IsFree(probe->GetIndex()));
  CollectAll();
  EXPECT_EQ(LiveProbes, live); // the reader's replica still shares it
  uint16_t seen = 0;
  reader.Run([&] { seen = probe->GetWidth(); });
  EXPECT_EQ(seen, 7);
  reader.End();
  CollectAll();
  EXPECT_EQ(LiveProbes, live - 1);
}

// A thread that read the primary outside a transaction keeps the replaced
// versions and contexts until it ends its reads or ends; only then can a
// collection free them.
TEST_F(SemanticMap, ReadersOutsideATransactionKeepWhatTheyReadUntilTheyEndTheirReads) {
  struct TCase {
    const char *Name;
    bool Reset;      // the primary is replaced by a reset, else by a commit
    bool ThreadEnds; // the reader ends with its thread, else by EndPrimaryReads
  };
  for (const TCase &c : {TCase{"commit, reads ended", false, false}, TCase{"commit, thread ended", false, true},
                         TCase{"reset, reads ended", true, false}}) {
    SCOPED_TRACE(c.Name);
    auto *probe = new TProbeEntity();
    probe->SetWidth(1);
    CollectAll();
    const int live = LiveProbes;
    std::promise<void> read, replaced, ended, finish;
    uint16_t before = 0, after = 0;
    const int32_t index = probe->GetIndex();
    std::thread reader([&] {
      // No transaction: the primary itself.
      auto *mine = static_cast<TProbeEntity *>(SemanticMapSlotObject(CurrentSlots()[index]));
      before = mine->GetWidth();
      read.set_value();
      replaced.get_future().wait();
      if (!c.Reset)
        after = mine->GetWidth(); // the old version leads to the new one
      if (c.ThreadEnds)
        return;
      EndPrimaryReads();
      ended.set_value();
      finish.get_future().wait();
    });
    read.get_future().wait();
    if (c.Reset) {
      FMap->Reset();
    } else {
      EXPECT_TRUE(FMap->BeginTransaction(Kind::Write));
      probe->SetWidth(2);
      TSemanticMap::EndTransaction();
    }
    CollectAll();
    EXPECT_EQ(LiveProbes, c.Reset ? live : live + 1); // held by the reader
    replaced.set_value();
    if (c.ThreadEnds)
      reader.join();
    else
      ended.get_future().wait();
    CollectAll();
    EXPECT_EQ(LiveProbes, c.Reset ? 0 : live); // a reset frees every entity
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, c.Reset ? 0 : 2);
    if (!c.ThreadEnds) {
      finish.set_value();
      reader.join();
    }
  }
}

// Stopping the collector frees what nobody holds any more: replaced
// versions, released replicas and the contexts of a destroyed map.
TEST_F(SemanticMap, StoppingTheCollectorFreesWhatIsLeft) {
  auto *probe = new TProbeEntity();
  new TProbeEntity();
  CollectAll();
  const int live = LiveProbes;
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  probe->SetWidth(3);
  TSemanticMap::EndTransaction();
  ASSERT_TRUE(FMap->BeginTransaction(Kind::None));
  new TProbeEntity();
  TSemanticMap::EndTransaction();
  EXPECT_EQ(LiveProbes, live + 2);
  StopSemanticMapCollector();
  EXPECT_EQ(LiveProbes, live);
  StartSemanticMapCollector();
  SetOpenSemanticMap(nullptr);
  FMap.reset();
  StopSemanticMapCollector();
  EXPECT_EQ(LiveProbes, 0);
  StartSemanticMapCollector();
}

TEST_F(SemanticMap, ChangesToThePrimaryOutsideATransactionRaiseWhileAWriteRuns) {
  auto *probe = new TProbeEntity();
  CollectAll();
  const int live = LiveProbes;
  const int32_t index = probe->GetIndex();
  struct TCase {
    const char *What;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"release", [&] { ReleaseEntity(probe); }},
      {"new entity", [] { new TProbeEntity(); }},
      {"slot write", [&] { FMap->Primary()->Slots()[index] = reinterpret_cast<TSlotWord>(probe); }},
  };
  THeldTransaction writer(*FMap, Kind::Write);
  ASSERT_TRUE(writer.Admitted());
  writer.Run([&] { probe->SetWidth(5); });
  const int32_t count = FMap->Primary()->Count();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    try {
      c.Change();
      ADD_FAILURE() << "the primary changed under a write transaction";
    } catch (const ESemanticMapError &e) {
      EXPECT_EQ(e.Message(), msg::PrimaryChangedUnderWrite);
    }
    EXPECT_FALSE(FMap->Primary()->IsFree(index));
    EXPECT_EQ(FMap->Primary()->Count(), count);
  }
  writer.End(); // commits: nothing was reconciled away
  EXPECT_EQ(probe->GetWidth(), 5);
  ReleaseEntity(probe); // with no write running the primary may change again
  EXPECT_TRUE(FMap->Primary()->IsFree(index));
  CollectAll();
  EXPECT_EQ(LiveProbes, live - 1);
}

TEST_F(SemanticMap, ACommitWhoseBaseWasReplacedRaisesAndDropsItsChanges) {
  auto *probe = new TProbeEntity();
  probe->SetWidth(1);
  CollectAll();
  const uint64_t base = FMap->Primary()->Version();
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  EXPECT_EQ(TSemanticMap::GetCurrentTransaction()->Context()->Version(), base);
  probe->SetWidth(2);
  new TProbeEntity();
  std::thread([&] { FMap->Reset(); }).join(); // outside the transaction
  const TPrimarySemanticMapContext *reset = FMap->Primary();
  EXPECT_NE(reset->Version(), base);
  try {
    TSemanticMap::EndTransaction();
    ADD_FAILURE() << "a commit on a replaced base was reported as done";
  } catch (const ESemanticMapError &e) {
    EXPECT_EQ(e.Message(), msg::CommitBaseNotCurrent);
  }
  // The transaction is over and the reset map stays.
  EXPECT_EQ(TSemanticMap::GetCurrentTransaction(), nullptr);
  EXPECT_EQ(FMap->Primary(), reset);
  EXPECT_TRUE(FMap->BeginTransaction(Kind::Write));
  TSemanticMap::EndTransaction();
  EXPECT_NE(FMap->Primary()->Version(), reset->Version());
  CollectAll();
  EXPECT_EQ(LiveProbes, 0); // the old map and the dropped changes are freed
}

// Entities over several slot pages: a reader's snapshot holds while a write
// changes, adds and releases across pages; the commit keeps what it did not
// touch and frees exactly the replaced and released versions.
TEST_F(SemanticMap, WritesAcrossPagesKeepSnapshotsAndFreeExactly) {
  constexpr int Count = 3 * SlotPageSize + 17;
  std::vector<int32_t> indexes;
  for (int i = 0; i < Count; ++i) {
    auto *probe = new TProbeEntity();
    probe->SetWidth(uint16_t(i));
    indexes.push_back(probe->GetIndex());
  }
  CollectAll();
  const int live = LiveProbes;
  auto at = [&](int i) { return static_cast<TProbeEntity *>(SemanticMapSlotObject(CurrentSlots()[indexes[size_t(i)]])); };
  THeldTransaction reader(*FMap, Kind::None);
  ASSERT_TRUE(reader.Admitted());

  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  for (int i = 0; i < Count; i += 97)
    at(i)->SetWidth(uint16_t(i + 10000));
  std::vector<int> released;
  for (int i = 5; i < Count; i += 301) {
    ReleaseEntity(at(i));
    released.push_back(i);
  }
  std::vector<int32_t> added;
  for (int i = 0; i < SlotPageSize + 3; ++i)
    added.push_back((new TProbeEntity())->GetIndex());
  TSemanticMap::EndTransaction();

  bool snapshotHeld = true;
  reader.Run([&] {
    for (int i = 0; i < Count; ++i)
      snapshotHeld &= at(i)->GetWidth() == uint16_t(i);
  });
  EXPECT_TRUE(snapshotHeld);
  TPrimarySemanticMapContext *primary = FMap->Primary();
  for (int i = 0; i < Count; ++i) {
    const bool gone = std::find(released.begin(), released.end(), i) != released.end();
    ASSERT_EQ(primary->IsFree(indexes[size_t(i)]), gone) << i;
    if (!gone) {
      ASSERT_EQ(at(i)->GetWidth(), uint16_t(i % 97 == 0 ? i + 10000 : i)) << i;
    }
  }
  for (int32_t index : added)
    EXPECT_FALSE(primary->IsFree(index));
  EXPECT_EQ(primary->FreeHead(), indexes[size_t(released.back())]);
  reader.End();
  CollectAll();
  // Versions replaced by the commit and released entities are gone; the new
  // ones stay.
  EXPECT_EQ(LiveProbes, live - int(released.size()) + int(added.size()));
}

// A page a transaction adds is its own like a copied one: what it releases
// there is freed at commit, and what a dropped transaction made there goes
// with it.
TEST_F(SemanticMap, PagesATransactionAddsAreCommittedAndDroppedLikeCopiedOnes) {
  CollectAll();
  const int live = LiveProbes;
  const int32_t firstNewPage = (FMap->Primary()->Count() / SlotPageSize + 1) * SlotPageSize;
  for (const Kind kind : {Kind::Write, Kind::None}) {
    SCOPED_TRACE(TransactionKindName(kind));
    ASSERT_TRUE(FMap->BeginTransaction(kind));
    std::vector<TProbeEntity *> made;
    while (made.empty() || made.back()->GetIndex() < firstNewPage + 4)
      made.push_back(new TProbeEntity());
    const int32_t released = made.back()->GetIndex();
    ReleaseEntity(made.back());
    made.pop_back();
    TSemanticMap::EndTransaction();
    CollectAll();
    if (kind == Kind::Write) {
      EXPECT_TRUE(FMap->Primary()->IsFree(released));
      EXPECT_EQ(FMap->Primary()->FreeHead(), released);
      EXPECT_FALSE(FMap->Primary()->IsFree(released - 1));
      EXPECT_EQ(LiveProbes, live + int(made.size()));
      ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
      for (TProbeEntity *probe : made)
        ReleaseEntity(probe);
      TSemanticMap::EndTransaction();
      CollectAll();
    }
    EXPECT_EQ(LiveProbes, live);
  }
}

TEST_F(SemanticMap, FullContextGrowsByAQuarter) {
  TPrimarySemanticMapContext *primary = FMap->Primary();
  ASSERT_EQ(primary->Capacity(), 1048576);
  while (primary->Count() < primary->Capacity())
    new TCodeEntityList();
  EXPECT_EQ(primary->Capacity(), 1048576);
  new TCodeEntityList();
  EXPECT_EQ(primary->Capacity(), 1310720);
}

TEST_F(SemanticMap, ProgrammeGettersReadTheCallersContext) {
  TSemanticMapHooks hooks;
  hooks.CreateProgrammes = [](TAbstractCodeEntity *&server, TAbstractCodeEntity *&browser) {
    server = new TProbeEntity();
    browser = new TProbeEntity();
  };
  FMap = std::make_unique<TSemanticMap>(hooks, FSymbols.get());
  SetOpenSemanticMap(FMap.get());
  auto *server = static_cast<TProbeEntity *>(FMap->GetServerProgramme());
  auto *browser = static_cast<TProbeEntity *>(FMap->GetBrowserProgramme());
  ASSERT_NE(server, nullptr);
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(FMap->BeginTransaction(Kind::Write));
  server->SetCode(1);
  browser->SetCode(2);
  EXPECT_EQ(FMap->GetServerProgramme(), ResolveEntity(static_cast<TAbstractCodeEntity *>(server)));
  EXPECT_EQ(FMap->GetBrowserProgramme(), ResolveEntity(static_cast<TAbstractCodeEntity *>(browser)));
  EXPECT_NE(FMap->GetServerProgramme(), server);
  EXPECT_NE(FMap->GetBrowserProgramme(), browser);
  TAbstractCodeEntity *seen[2] = {};
  std::thread([&] {
    seen[0] = FMap->GetServerProgramme();
    seen[1] = FMap->GetBrowserProgramme();
  }).join();
  EXPECT_EQ(seen[0], server);
  EXPECT_EQ(seen[1], browser);

  // Reset inside an exclusive transaction: new programmes in a new primary.
  TSemanticMap::EndTransaction();
  TPrimarySemanticMapContext *before = FMap->Primary();
  ResetActiveProjectMap();
  EXPECT_NE(FMap->Primary(), before);
  EXPECT_EQ(FMap->Primary()->Count(), 3);
  EXPECT_EQ(static_cast<TProbeEntity *>(FMap->GetServerProgramme())->GetCode(), 0);
}

TEST_F(SemanticMap, ScratchTablesLiveWhileHeldAndStayWithTheirContext) {
  auto *probe = new TProbeEntity();
  EXPECT_FALSE(HasScratchTables());
  probe->SetScratchHigh(7); // ignored without the arrays
  AcquireScratchTables();
  AcquireScratchTables();
  probe->SetScratchWord(0x00010002);
  probe->SetScratchHigh(0xABCD);
  probe->SetScratchByte(9);
  ReleaseScratchTables();
  ASSERT_TRUE(HasScratchTables());
  EXPECT_EQ(CurrentScratchWords()[probe->GetIndex()], 0xABCD0002u);
  EXPECT_EQ(probe->ScratchLow(), 2);
  EXPECT_EQ(probe->ScratchByte(), 9);
  ASSERT_TRUE(FMap->BeginTransaction(Kind::None));
  EXPECT_FALSE(HasScratchTables()); // never copied into a replica
  TSemanticMap::EndTransaction();
  ReleaseScratchTables();
  EXPECT_EQ(CurrentScratchBytes(), nullptr);
}

TEST_F(SemanticMap, EntitiesNeedAContext) {
  SetOpenSemanticMap(nullptr);
  EXPECT_EQ(CurrentSemanticMapContext(), nullptr);
  try {
    new TProbeEntity();
    FAIL() << "an entity was made without a context";
  } catch (const ESemanticMapError &e) {
    EXPECT_EQ(e.Message(), "Semantic Map Error: the calling thread has no semantic map context.");
  }
}

// The map file

class MapFile : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    FHooks.CreateProgrammes = [](TAbstractCodeEntity *&server, TAbstractCodeEntity *&browser) {
      server = new TCodeEntityList();
      browser = new TCodeEntityList();
    };
    FMap = std::make_unique<TSemanticMap>(FHooks, FSymbols.get());
    SetOpenSemanticMap(FMap.get());
    FFolder = std::filesystem::path(testing::TempDir()) /
              ("smp-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
    FFile = (FFolder / "Project.Smp").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(FFolder);
    MapFixture::TearDown();
  }

  // Slots 1 and 2 the programmes, 3 lines, 4 a named list, 5 free.
  void Fill() {
    auto *lines = new TCodeEntityStrings(FMap->GetServerProgramme());
    lines->Add("uses");
    lines->Add("System");
    auto *named = new TNamedEntityList();
    named->Add(FMap->GetServerProgramme(), FSymbols->Intern("ServerSide"));
    named->Add(FMap->GetBrowserProgramme(), FSymbols->Intern("Br"));
    auto *dropped = new TCodeEntityList();
    dropped->Add(lines);
    ReleaseEntity(dropped);
  }

  std::string Saved() {
    FMap->SaveToFile(FFile);
    return rtl::ReadFileBytes(FFile);
  }

  // Where the slot records start: after the header and the symbol table.
  int SlotsOffset() {
    rtl::TMemoryStream symbols;
    FSymbols->SaveToStream(symbols);
    return 20 + int(symbols.Size());
  }

  void Load(const std::string &bytes) {
    rtl::WriteFileBytes(FFile, bytes);
    FMap->LoadFromFile(FFile);
  }

  // What a reset map holds: slot 0 and the two new programmes.
  bool IsEmptyMap() {
    return FMap->Primary()->Count() == 3 && FMap->ServerProgrammeIndex() == 1 && FMap->BrowserProgrammeIndex() == 2;
  }

  TSemanticMapHooks FHooks;
  std::filesystem::path FFolder;
  std::string FFile;
};

TEST_F(MapFile, MatchesGoldenAndRoundTripsByteForByte) {
  Fill();
  const std::string first = Saved();
  const std::string golden = std::string(BRAVEL_TEST_DATA) + "/Base.Smp";
  if (std::getenv("BRAVEL_UPDATE_GOLDEN"))
    rtl::WriteFileBytes(golden, first);
  EXPECT_EQ(first, rtl::ReadFileBytes(golden));

  const int at = SlotsOffset();
  EXPECT_EQ(first.substr(0, 12), std::string("\x12\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 12));
  EXPECT_EQ(first.substr(size_t(at) - 8, 8), std::string("\x05\x00\x00\x00\x06\x00\x00\x00", 8));
  EXPECT_EQ(first.substr(size_t(at) + 74), std::string("\x00\xFF\xFF\xFF\xFF", 5));

  FMap->LoadFromFile(FFile);
  EXPECT_FALSE(std::filesystem::exists(FFile));
  EXPECT_EQ(FMap->Primary()->Count(), 6);
  auto *lines = static_cast<TCodeEntityStrings *>(SemanticMapSlotObject(FMap->Primary()->Slots()[3]));
  ASSERT_EQ(lines->GetCount(), 2);
  EXPECT_EQ(lines->GetLine(1), "System");
  EXPECT_EQ(lines->GetOwner(), FMap->GetServerProgramme());
  auto *named = static_cast<TNamedEntityList *>(SemanticMapSlotObject(FMap->Primary()->Slots()[4]));
  EXPECT_EQ(named->FindByName("serverside"), FMap->GetServerProgramme());
  EXPECT_EQ(Saved(), first);
  // The loaded context grows when an entity is added.
  EXPECT_EQ((new TCodeEntityList())->GetIndex(), 5);
  EXPECT_EQ((new TCodeEntityList())->GetIndex(), 6);
}

TEST_F(MapFile, MissingFileKeepsTheMapAndOtherVersionsEmptyIt) {
  Fill();
  TPrimarySemanticMapContext *before = FMap->Primary();
  FMap->LoadFromFile(FFile);
  EXPECT_EQ(FMap->Primary(), before);
  FMap->LoadFromFile("Project.Smp"); // not an absolute path
  EXPECT_EQ(FMap->Primary(), before);

  std::string bytes = Saved();
  bytes[0] = 17;
  Load(bytes);
  EXPECT_TRUE(IsEmptyMap());
  EXPECT_FALSE(std::filesystem::exists(FFile));
}

TEST_F(MapFile, DamagedOrHostileFilesGiveAnEmptyMapAndAreDeleted) {
  Fill();
  const std::string good = Saved();
  const int at = SlotsOffset();
  auto put = [](std::string bytes, int offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[size_t(offset + i)] = char(uint32_t(value) >> (8 * i));
    return bytes;
  };
  auto putByte = [](std::string bytes, int offset, uint8_t value) {
    bytes[size_t(offset)] = char(value);
    return bytes;
  };
  struct TCase {
    const char *What;
    std::string Bytes;
  };
  std::vector<TCase> cases = {
      {"huge count", put(good, at - 4, 0x7FFFFFFF)},
      {"count zero", put(good, at - 4, 0)},
      {"negative count", put(good, at - 4, -5)},
      {"count past the records", put(good, at - 4, 7)},
      {"free head on a used slot", put(good, at - 8, 3)},
      {"free head out of range", put(good, at - 8, 6)},
      {"free slot not listed", put(good, at - 8, -1)},
      {"free link loops", put(good, at + 75, 5)},
      {"free link out of range", put(good, at + 75, 99)},
      {"abstract tag", putByte(good, at, 1)},
      {"unknown tag", putByte(good, at, 0x55)},
      {"owner on a free slot", put(good, at + 11, 5)},
      {"owner out of range", put(good, at + 11, 77)},
      {"list item out of range", put(good, at + 38, 9)},
      {"list item on a free slot", put(good, at + 38, 5)},
      {"list holds itself", put(good, at + 38, 4)},
      {"list count past the file", put(good, at + 1, 0x10000000)},
      {"programme out of range", put(good, 4, 6)},
      {"programme negative", put(good, 8, -1)},
      {"programme on a free slot", put(good, 4, 5)},
      {"symbol table cut", good.substr(0, 40)},
  };
  // The named list's name symbols: handles the loaded table does not hold.
  const foundation::TSymbol name = FSymbols->Intern("ServerSide");
  FSymbols->ReleaseSymbol(name);
  const std::string nameBytes(reinterpret_cast<const char *>(&name), 4);
  const size_t nameAt = good.find(nameBytes, size_t(at));
  ASSERT_NE(nameAt, std::string::npos);
  const std::pair<const char *, foundation::TSymbol> badNames[] = {
      {"name symbol past the records", foundation::HashedSymbolFlag | 4000},
      {"name symbol past the long names", foundation::LongSymbolFlag | 3},
      {"name symbol of both kinds", foundation::SymbolKindMask | 1},
      {"name symbol short without length", 'Q'},
  };
  for (const auto &[what, symbol] : badNames)
    cases.push_back({what, put(good, int(nameAt), int32_t(symbol))});
  for (int cut = at - 8; cut < int(good.size()); ++cut)
    cases.push_back({"cut", good.substr(0, size_t(cut))});
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.What << " at " << c.Bytes.size());
    Load(c.Bytes);
    EXPECT_TRUE(IsEmptyMap());
    EXPECT_FALSE(std::filesystem::exists(FFile));
  }
  CollectAll();
  Load(good); // and the map still loads a sound file
  EXPECT_EQ(FMap->Primary()->Count(), 6);
}

// The committed fuzz seeds of the map reader: the sound maps load, the
// crafted ones (symbol handles past the table, a negative long-name count)
// give an empty map.
// An entity made and released by one transaction on a page it added, whose
// owner a later transaction releases: the map written then reads back.
TEST_F(MapFile, AnEntityReleasedOnANewPageLeavesNothingBehindInTheFile) {
  Fill();
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  while (FMap->Primary()->Count() + SlotPageSize > (new TCodeEntityList())->GetIndex())
    ;
  auto *owner = new TCodeEntityList();
  auto *lines = new TCodeEntityStrings(owner);
  const int32_t index = lines->GetIndex();
  ReleaseEntity(lines);
  TSemanticMap::EndTransaction();
  EXPECT_TRUE(FMap->Primary()->IsFree(index));
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  ReleaseEntity(owner);
  TSemanticMap::EndTransaction();
  const int32_t count = FMap->Primary()->Count();
  Saved();
  FMap->LoadFromFile(FFile);
  EXPECT_FALSE(IsEmptyMap());
  EXPECT_EQ(FMap->Primary()->Count(), count);
  EXPECT_TRUE(FMap->Primary()->IsFree(index));
}

// A statement made under a parent that never took it (a loader's replaced
// statement) outlives the parent's release, naming a free slot as its
// parent: the file leaves it out with what it owns, and reads back.
TEST_F(MapFile, AnEntityLeftByItsReleasedParentIsLeftOutAndTheFileLoads) {
  Fill();
  auto *parent = new TCompoundStatement(nullptr);
  auto *taken = new TCompoundStatement(parent);
  parent->GetStatements()->Add(taken);
  auto *left = new TCompoundStatement(parent);
  const int32_t leftIndex = left->GetIndex(), leftList = left->GetStatementsIndex(), takenIndex = taken->GetIndex();
  ReleaseEntity(parent);
  ASSERT_TRUE(FMap->Primary()->IsFree(takenIndex));
  ASSERT_FALSE(FMap->Primary()->IsFree(leftIndex));
  const int32_t count = FMap->Primary()->Count();
  Saved();
  FMap->LoadFromFile(FFile);
  EXPECT_FALSE(IsEmptyMap());
  EXPECT_EQ(FMap->Primary()->Count(), count);
  EXPECT_TRUE(FMap->Primary()->IsFree(leftIndex));
  EXPECT_TRUE(FMap->Primary()->IsFree(leftList));
  auto *lines = static_cast<TCodeEntityStrings *>(SemanticMapSlotObject(FMap->Primary()->Slots()[3]));
  EXPECT_EQ(lines->GetLine(1), "System");
  // The slots left out are free for new entities.
  std::vector<int32_t> reused;
  for (int i = 0; i < 8; ++i)
    reused.push_back((new TCodeEntityList())->GetIndex());
  EXPECT_NE(std::find(reused.begin(), reused.end(), leftIndex), reused.end());
}

TEST_F(MapFile, CraftedSeedsGiveAnEmptyMapAndSoundOnesLoad) {
  const std::string corpus = std::string(BRAVEL_SOURCE_DIR) + "/fuzz/corpus/smp/";
  const std::pair<const char *, bool> seeds[] = {
      {"base.Smp", true},
      {"structures.Smp", true},
      {"name-symbol-out-of-range.Smp", false},
      {"field-symbol-out-of-range.Smp", false},
      {"negative-long-count.Smp", false},
  };
  for (const auto &[name, sound] : seeds) {
    SCOPED_TRACE(name);
    Load(rtl::ReadFileBytes(corpus + name));
    EXPECT_EQ(IsEmptyMap(), !sound);
    EXPECT_FALSE(std::filesystem::exists(FFile));
  }
}

} // namespace
} // namespace bravel::compiler::model::test
