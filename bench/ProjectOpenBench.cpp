// Opening a project of 2,000 items up to its loaded item list, in a folder
// store (.bvp) and a Firebird store (.bvs), beside the raw read of the same
// stored bytes (the files; the storage table's rows and blobs).
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/StringList.h"
#include "project/ItemIterator.h"
#include "tools/itemcheck/ItemContent.h"

using namespace bravel;
using namespace bravel::itemcheck;

namespace {

constexpr int ItemsPerKind = 250; // 8 kinds: 2,000 items

struct TStores {
  std::string Work;
  TStores() {
    Work = std::filesystem::temp_directory_path().string() + "/bravel-open-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(Work);
    UseEngine(Work);
    CreateStores(Work);
    for (bool bvs : {false, true}) {
      std::unique_ptr<TBRProject> project = OpenStore(Work, bvs);
      project->Store()->OpenStorage();
      for (int kind : StoredKinds)
        for (int i = 0; i < ItemsPerKind; ++i) {
          TBRProjectItem &item =
              project->AddItem(std::make_unique<TStoredItem>(project.get(), ItemName(kind, i), uint8_t(kind)));
          item.Data->CheckOut(true, true);
          TItemContent(kind, i).Write(item);
          item.Data->CheckIn(false);
        }
      project->Store()->CloseStorage();
    }
  }
  ~TStores() { std::filesystem::remove_all(Work); }
};

TStores &Stores() {
  static TStores stores;
  return stores;
}

// Open, list the stored keys, make the items and read every record; the
// open project is returned, so that closing it is not timed with opening.
std::unique_ptr<TBRProject> OpenToLoadedItems(bool bvs) {
  std::unique_ptr<TBRProject> project = OpenStore(Stores().Work, bvs);
  rtl::TStringList packages, keys;
  project->Store()->ListStoredItems(packages, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    int kind = project::ItemKindOfFile(keys[i], false);
    if (project::ItemListIndex(kind) < 0)
      continue;
    std::string name = std::filesystem::path(keys[i]).stem().string();
    project->AddItem(std::make_unique<TStoredItem>(project.get(), name, uint8_t(kind)));
  }
  project->LoadItems();
  return project;
}

// The stored bytes read as plainly as can be: every item file, or every
// row of the storage table with its blobs.
size_t RawRead(bool bvs) {
  size_t bytes = 0;
  if (!bvs) {
    for (const auto &entry : std::filesystem::directory_iterator(Stores().Work + "/_Stores Source")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      bytes += content.str().size();
    }
    return bytes;
  }
  firebird::TConnection connection({BvsFile(Stores().Work), "SYSDBA", "", "NONE"});
  connection.Open();
  firebird::TTransaction transaction(connection);
  firebird::TStatement statement(transaction, "SELECT * FROM \"BRN$BVS_PRJITEMS\"");
  statement.Execute();
  while (statement.Fetch())
    for (int column = 0; column < statement.ColumnCount(); ++column) {
      if (statement.IsNull(column))
        continue;
      bool blob = (column >= 1 && column <= 5) || column == 25;
      bytes += blob ? statement.AsBlob(column).size() : statement.AsString(column).size();
    }
  return bytes;
}

bool HasAllItems(TBRProject &project) {
  return project::TBRItemIterator(&project, project::ksWithSource).Count() == 8 * ItemsPerKind;
}

void Open(benchmark::State &state, bool bvs) {
  (void)Stores();
  for (auto _ : state) {
    std::unique_ptr<TBRProject> project = OpenToLoadedItems(bvs);
    benchmark::DoNotOptimize(project);
    state.PauseTiming();
    if (!HasAllItems(*project))
      state.SkipWithError("wrong item count");
    project.reset();
    state.ResumeTiming();
  }
}

void Raw(benchmark::State &state, bool bvs) {
  (void)Stores();
  for (auto _ : state)
    benchmark::DoNotOptimize(RawRead(bvs));
}

// Opening and the raw read one after the other in each iteration, so that
// both see the machine in the same state; "ratio" is the open's time over
// the raw read's, the figure the target is set in. Closing the project is
// timed apart ("close_ms").
void OpenToRawRatio(benchmark::State &state, bool bvs) {
  using Clock = std::chrono::steady_clock;
  Clock::duration open{}, raw{}, close{};
  (void)Stores(); // made before the clock runs
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(RawRead(bvs));
    const Clock::time_point read = Clock::now();
    std::unique_ptr<TBRProject> project = OpenToLoadedItems(bvs);
    const Clock::time_point opened = Clock::now();
    project.reset();
    const Clock::time_point closed = Clock::now();
    raw += read - start;
    open += opened - read;
    close += closed - opened;
  }
  auto perIteration = [&state](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
  };
  state.counters["open_ms"] = perIteration(open);
  state.counters["raw_ms"] = perIteration(raw);
  state.counters["close_ms"] = perIteration(close);
  state.counters["ratio"] = perIteration(open) / perIteration(raw);
}

void BM_OpenBvp(benchmark::State &state) { Open(state, false); }
void BM_OpenBvs(benchmark::State &state) { Open(state, true); }
void BM_RawReadBvp(benchmark::State &state) { Raw(state, false); }
void BM_RawReadBvs(benchmark::State &state) { Raw(state, true); }
void BM_OpenToRawBvp(benchmark::State &state) { OpenToRawRatio(state, false); }
void BM_OpenToRawBvs(benchmark::State &state) { OpenToRawRatio(state, true); }

// The database layer alone: every record read from the store into a fresh
// record, as a check-out does, without the item model around it.
void RecordReads(benchmark::State &state, bool bvs) {
  std::unique_ptr<TBRProject> project = OpenStore(Stores().Work, bvs);
  rtl::TStringList packages, keys;
  project->Store()->ListStoredItems(packages, keys);
  for (auto _ : state)
    for (int i = 0; i < keys.Count(); ++i) {
      database::TStorageRecord record("", keys[i], project->Store(), "utf-8", false, database::smReadOnly);
      record.Load();
      benchmark::DoNotOptimize(record.Description);
    }
}
void BM_RecordReadBvp(benchmark::State &state) { RecordReads(state, false); }
void BM_RecordReadBvs(benchmark::State &state) { RecordReads(state, true); }

BENCHMARK(BM_RecordReadBvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordReadBvs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadBvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadBvs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBvs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToRawBvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToRawBvs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
