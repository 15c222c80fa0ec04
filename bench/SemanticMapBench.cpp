// Field reads through the entity accessors against plain struct reads; a
// write transaction touching 100 entities and the begin and end of read
// transactions (in up to four threads) in maps of 1M and 4M entities.
#include "compiler/model/CodeEntity.h"
#include "compiler/model/SemanticMap.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <random>
#include <vector>

using namespace bravel::compiler::model;

namespace {

#define BRAVEL_FIELDS_TBenchEntity(X)                                                                      \
  X(Value, Plain, int32_t)                                                                                 \
  X(Other, Plain, int32_t)

class TBenchEntity : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TBenchEntity, TCodeEntity, 7, BRAVEL_FIELDS_TBenchEntity)

public:
  TBenchEntity() : TCodeEntity(nullptr, false, false) {}
};

// The same data as a plain struct, behind a pointer as the entities are.
struct TPlain {
  virtual ~TPlain() = default;
  uint32_t Index = 0, Flags = 0;
  uint16_t Lines[4] = {};
  int32_t Position = 0, Parent = 0, Value = 0, Other = 0;
};

void CollectAll() {
  while (CollectSemanticMapsNow() > 0) {
  }
}

// A map of count entities, made in an exclusive transaction.
struct TBenchMap {
  explicit TBenchMap(size_t count) {
    bravel::foundation::RecordMainThread();
    StartSemanticMapCollector();
    Map = std::make_unique<TSemanticMap>(TSemanticMapHooks{}, &Symbols);
    Map->BeginTransaction(TTransactionKind::Exclusive);
    for (size_t i = 0; i < count; ++i) {
      auto *entity = new TBenchEntity();
      entity->SetValue(int32_t(i));
      Entities.push_back(entity->GetIndex());
    }
    TSemanticMap::EndTransaction();
  }
  ~TBenchMap() {
    Map.reset();
    CollectAll();
  }
  TBenchEntity *At(size_t i) const {
    return static_cast<TBenchEntity *>(SemanticMapSlotObject(CurrentSlots()[Entities[i]]));
  }
  bravel::foundation::TSymbolTable Symbols;
  std::unique_ptr<TSemanticMap> Map;
  std::vector<int32_t> Entities;
};

constexpr size_t ReadCount = 4096;

void AccessorReads(benchmark::State &state) {
  TBenchMap map(ReadCount);
  map.Map->BeginTransaction(TTransactionKind::None);
  std::vector<TBenchEntity *> entities;
  for (size_t i = 0; i < ReadCount; ++i)
    entities.push_back(map.At(i));
  // Range 1: every entity was copied in this transaction, so each read goes
  // through the superseded bit and the context's slot.
  if (state.range(0))
    for (TBenchEntity *entity : entities)
      entity->SetOther(1);
  for (auto _ : state) {
    int64_t sum = 0;
    for (TBenchEntity *entity : entities)
      sum += entity->GetValue();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ReadCount));
  TSemanticMap::EndTransaction();
}
BENCHMARK(AccessorReads)->Arg(0)->Arg(1);

void PlainStructReads(benchmark::State &state) {
  std::vector<std::unique_ptr<TPlain>> owned;
  std::vector<TPlain *> plain;
  for (size_t i = 0; i < ReadCount; ++i) {
    owned.push_back(std::make_unique<TPlain>());
    owned.back()->Value = int32_t(i);
    plain.push_back(owned.back().get());
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (TPlain *p : plain)
      sum += p->Value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ReadCount));
}
BENCHMARK(PlainStructReads);

// One map shared by the benchmarks (and their threads) that ask for the
// same size; made by the first thread to ask. The last one is left to the
// process's end: the maps' own statics may be gone before a static here.
TBenchMap &SharedMap(size_t count) {
  static std::mutex mutex;
  static TBenchMap *map = nullptr;
  std::lock_guard guard(mutex);
  if (!map || map->Entities.size() != count) {
    delete map;
    map = new TBenchMap(count);
  }
  return *map;
}

// Begin, change 100 entities, commit; the collector's work is left out of
// the timing.
void WriteTransaction100(benchmark::State &state) {
  TBenchMap &map = SharedMap(size_t(state.range(0)));
  std::mt19937 random(1);
  for (auto _ : state) {
    map.Map->BeginTransaction(TTransactionKind::Write);
    for (int i = 0; i < 100; ++i)
      map.At(random() % map.Entities.size())->SetOther(i + 1);
    TSemanticMap::EndTransaction();
    state.PauseTiming();
    CollectAll();
    state.ResumeTiming();
  }
}
BENCHMARK(WriteTransaction100)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMicrosecond);

// Begin and end of a read transaction alone, in one thread and in several
// at once. The ended transactions' contexts are freed by the collector's
// own thread as in the program (it wakes every second), not in the loop.
void ReadTransactionBeginEnd(benchmark::State &state) {
  TBenchMap &map = SharedMap(size_t(state.range(0)));
  for (auto _ : state) {
    map.Map->BeginTransaction(TTransactionKind::None);
    TSemanticMap::EndTransaction();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(ReadTransactionBeginEnd)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMicrosecond)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime();

// A read transaction that also reads 100 entities, the way a lookup does.
void ReadTransaction100(benchmark::State &state) {
  TBenchMap &map = SharedMap(size_t(state.range(0)));
  std::mt19937 random(unsigned(state.thread_index()) + 1);
  for (auto _ : state) {
    map.Map->BeginTransaction(TTransactionKind::None);
    int64_t sum = 0;
    for (int i = 0; i < 100; ++i)
      sum += map.At(random() % map.Entities.size())->GetValue();
    benchmark::DoNotOptimize(sum);
    TSemanticMap::EndTransaction();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(ReadTransaction100)->Arg(1 << 22)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
