// Stress run of the semantic map: six reader transactions and one writer
// over a million entities for a bounded time, with a prober that tries
// exclusive transactions. Readers check that their snapshot holds together,
// every admitted transaction checks the admission rules, and at the end
// the live entities and heap return to their baseline after collection.
#include "compiler/model/CodeEntity.h"
#include "compiler/model/SemanticMap.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace bravel::compiler::model;

namespace {

std::atomic<int64_t> GLive{0};

// Entities come in groups of GroupSize whose Values always sum to
// GroupSize * 100 in every committed state.
#define BRAVEL_FIELDS_TStressEntity(X)                                                                     \
  X(Value, Plain, int32_t)                                                                                 \
  X(Stamp, Plain, uint32_t)                                                                                \
  X(Scratch, Plain, uint32_t)

class TStressEntity : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TStressEntity, TCodeEntity, 7, BRAVEL_FIELDS_TStressEntity)

public:
  TStressEntity() : TCodeEntity(nullptr, false, false) {}

private:
  struct TCounter {
    TCounter() { ++GLive; }
    ~TCounter() { --GLive; }
  } FCounter;
};

constexpr int GroupSize = 8;
constexpr int Readers = 6;

std::atomic<bool> GStop{false};
// Set by the prober after many refusals: the others hold off beginning
// until it got its exclusive transaction.
std::atomic<bool> GQuiesce{false};
std::atomic<int> GActive[3];
std::atomic<int64_t> GFailures{0};
std::atomic<int64_t> GCounts[4]; // reader transactions, writer commits, exclusive admitted, refusals

// Entity pointers live as long as the contexts holding them; what outlives
// a transaction is the map index, resolved anew in each context.
TStressEntity *At(const std::vector<int32_t> &all, size_t i) {
  return static_cast<TStressEntity *>(SemanticMapSlotObject(CurrentSlots()[all[i]]));
}

void Fail(const char *what) {
  if (GFailures++ < 10)
    std::fprintf(stderr, "semantic_map_stress: %s\n", what);
}

// Begins a transaction, retrying while refused, and checks what the
// admission rules promise about the others.
bool Begin(TSemanticMap &map, TTransactionKind kind, bool retry) {
  while (kind != TTransactionKind::Exclusive && GQuiesce && !GStop)
    std::this_thread::yield();
  while (!map.BeginTransaction(kind)) {
    ++GCounts[3];
    if (!retry || GStop)
      return false;
    std::this_thread::yield();
  }
  int exclusive = GActive[0], write = GActive[1], none = GActive[2];
  switch (kind) {
  case TTransactionKind::Exclusive:
    if (exclusive || write || none)
      Fail("exclusive admitted beside another transaction");
    break;
  case TTransactionKind::Write:
    if (exclusive || write)
      Fail("write admitted beside an exclusive or write transaction");
    break;
  case TTransactionKind::None:
    if (exclusive)
      Fail("read admitted beside an exclusive transaction");
    break;
  }
  ++GActive[int(kind)];
  return true;
}

void End(TTransactionKind kind) {
  --GActive[int(kind)];
  TSemanticMap::EndTransaction();
}

int32_t GroupSum(const std::vector<int32_t> &all, size_t group) {
  int32_t sum = 0;
  for (int i = 0; i < GroupSize; ++i)
    sum += At(all, group * GroupSize + size_t(i))->GetValue();
  return sum;
}

void Reader(TSemanticMap &map, const std::vector<int32_t> &all, unsigned seed) {
  std::mt19937 random(seed);
  const size_t groups = all.size() / GroupSize;
  while (!GStop) {
    if (!Begin(map, TTransactionKind::None, true))
      break;
    std::vector<size_t> picked;
    std::vector<int32_t> first;
    for (int i = 0; i < 64; ++i) {
      size_t group = random() % groups;
      int32_t sum = GroupSum(all, group);
      if (sum != GroupSize * 100)
        Fail("a reader saw a group out of balance");
      picked.push_back(group);
      first.push_back(At(all, group * GroupSize)->GetValue());
    }
    // A change in a read transaction stays in it.
    At(all, random() % all.size())->SetScratch(1);
    for (size_t i = 0; i < picked.size(); ++i)
      if (At(all, picked[i] * GroupSize)->GetValue() != first[i])
        Fail("a reader's snapshot changed under it");
    End(TTransactionKind::None);
    ++GCounts[0];
  }
}

void Writer(TSemanticMap &map, const std::vector<int32_t> &all, unsigned seed) {
  std::mt19937 random(seed);
  const size_t groups = all.size() / GroupSize;
  std::vector<int32_t> temps;
  uint32_t stamp = 0;
  auto commit = [&](bool last) {
    if (!Begin(map, TTransactionKind::Write, true))
      return false;
    ++stamp;
    for (int i = 0; i < 12 && !last; ++i) {
      size_t group = random() % groups;
      TStressEntity *from = At(all, group * GroupSize + random() % GroupSize);
      TStressEntity *to = At(all, group * GroupSize + random() % GroupSize);
      int32_t amount = int32_t(random() % 50);
      if (from->GetScratch() != 0 || to->GetScratch() != 0)
        Fail("a read transaction's change reached the primary");
      from->SetValue(from->GetValue() - amount);
      to->SetValue(to->GetValue() + amount);
      from->SetStamp(stamp);
    }
    for (size_t i = 0; i < temps.size(); ++i)
      ReleaseEntity(At(temps, i));
    temps.clear();
    for (int i = 0; i < 5 && !last; ++i)
      temps.push_back((new TStressEntity())->GetIndex());
    End(TTransactionKind::Write);
    ++GCounts[1];
    return true;
  };
  while (!GStop)
    commit(false);
  // Drop the last temporaries so the map is back to its first size.
  GStop = false;
  commit(true);
  GStop = true;
}

void Prober(TSemanticMap &map, const std::vector<int32_t> &all) {
  std::mt19937 random(7);
  const size_t groups = all.size() / GroupSize;
  int refused = 0;
  while (!GStop) {
    if (TSemanticMap::TryLock(TTransactionKind::Exclusive) && Begin(map, TTransactionKind::Exclusive, false)) {
      GQuiesce = false;
      refused = 0;
      for (int i = 0; i < 16; ++i)
        if (GroupSum(all, random() % groups) != GroupSize * 100)
          Fail("the primary holds a group out of balance");
      End(TTransactionKind::Exclusive);
      ++GCounts[2];
    } else if (++refused == 20) {
      GQuiesce = true;
    }
    std::this_thread::yield();
  }
  GQuiesce = false;
}

void CollectAll() {
  while (CollectSemanticMapsNow() > 0) {
  }
}

size_t HeapInUse() { return mallinfo2().uordblks; }

} // namespace

int main(int argc, char **argv) {
  double seconds = 2;
  size_t entities = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0)
      seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--entities") == 0)
      entities = size_t(std::atol(argv[i + 1]));
  }
  entities -= entities % GroupSize;
  bravel::foundation::RecordMainThread();
  StartSemanticMapCollector();
  bravel::foundation::TSymbolTable symbols;
  {
    TSemanticMap map({}, &symbols);
    std::vector<int32_t> all;
    all.reserve(entities);
    if (!map.BeginTransaction(TTransactionKind::Exclusive))
      return 2;
    for (size_t i = 0; i < entities; ++i) {
      auto *entity = new TStressEntity();
      entity->SetValue(100);
      all.push_back(entity->GetIndex());
    }
    TSemanticMap::EndTransaction();
    CollectAll();
    const int64_t baseLive = GLive;
    const size_t baseHeap = HeapInUse();

    std::vector<std::thread> threads;
    for (int i = 0; i < Readers; ++i)
      threads.emplace_back(Reader, std::ref(map), std::cref(all), unsigned(i + 1));
    std::thread writer(Writer, std::ref(map), std::cref(all), 99u);
    threads.emplace_back(Prober, std::ref(map), std::cref(all));
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until && GFailures == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    GStop = true;
    for (std::thread &thread : threads)
      thread.join();
    writer.join();
    const int64_t peakLive = GLive;
    CollectAll();
    const int64_t endLive = GLive;
    const size_t endHeap = HeapInUse();

    // Every group still balances in the committed state.
    if (!map.BeginTransaction(TTransactionKind::Exclusive))
      Fail("exclusive refused with nothing active");
    for (size_t group = 0; group < entities / GroupSize; ++group)
      if (GroupSum(all, group) != GroupSize * 100) {
        Fail("a committed group is out of balance");
        break;
      }
    TSemanticMap::EndTransaction();
    if (endLive != baseLive)
      Fail("live entities did not return to the baseline after collection");
    // The heap may keep freed blocks in its arenas; lost entity versions
    // show in the live count above.
    // A context that was never freed would add a whole slot array.
    if (baseHeap && endHeap > baseHeap + baseHeap / 10 + (32u << 20))
      Fail("the heap did not return close to its baseline after collection");
    std::printf("entities %zu, read transactions %lld, commits %lld, exclusive admitted %lld, refused begins %lld\n"
                "live entities: baseline %lld, before collection %lld, after %lld; heap in use: baseline %zu, "
                "after %zu\n",
                entities, (long long)GCounts[0], (long long)GCounts[1], (long long)GCounts[2],
                (long long)GCounts[3], (long long)baseLive, (long long)peakLive, (long long)endLive, baseHeap,
                endHeap);
    if (GCounts[0] == 0 || GCounts[1] == 0)
      Fail("no transaction ran");
  }
  CollectAll();
  StopSemanticMapCollector();
  if (GFailures) {
    std::fprintf(stderr, "semantic_map_stress: %lld failures\n", (long long)GFailures.load());
    return 1;
  }
  return 0;
}
