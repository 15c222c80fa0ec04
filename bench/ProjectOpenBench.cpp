// Opening a project of 2,000 items up to its loaded item list, in a folder
// store (.bvp) and a Firebird store (.bvs), beside the raw read of the same
// stored bytes (the files; the storage table's rows and blobs).
#include <unistd.h>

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

// Open, list the stored keys, make the items and read every record.
void OpenToLoadedItems(benchmark::State &state, bool bvs) {
  const std::string &work = Stores().Work;
  for (auto _ : state) {
    std::unique_ptr<TBRProject> project = OpenStore(work, bvs);
    rtl::TStringList packages, keys;
    project->Store()->ListStoredItems(packages, keys);
    int items = 0;
    for (int i = 0; i < keys.Count(); ++i) {
      int kind = project::ItemKindOfFile(keys[i], false);
      if (project::ItemListIndex(kind) < 0)
        continue;
      std::string name = std::filesystem::path(keys[i]).stem().string();
      project->AddItem(std::make_unique<TStoredItem>(project.get(), name, uint8_t(kind)));
      ++items;
    }
    project->LoadItems();
    if (items != 8 * ItemsPerKind)
      state.SkipWithError("wrong item count");
    benchmark::DoNotOptimize(project);
  }
}

void BM_OpenBvp(benchmark::State &state) { OpenToLoadedItems(state, false); }
void BM_OpenBvs(benchmark::State &state) { OpenToLoadedItems(state, true); }

void BM_RawReadBvp(benchmark::State &state) {
  const std::string folder = Stores().Work + "/_Stores Source";
  for (auto _ : state) {
    size_t bytes = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      bytes += content.str().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_RawReadBvs(benchmark::State &state) {
  const std::string file = BvsFile(Stores().Work);
  for (auto _ : state) {
    firebird::TConnection connection({file, "SYSDBA", "", "NONE"});
    connection.Open();
    firebird::TTransaction transaction(connection);
    firebird::TStatement statement(transaction, "SELECT * FROM \"BRN$BVS_PRJITEMS\"");
    statement.Execute();
    size_t bytes = 0;
    while (statement.Fetch())
      for (int column = 0; column < statement.ColumnCount(); ++column) {
        if (statement.IsNull(column))
          continue;
        bool blob = (column >= 1 && column <= 5) || column == 25;
        bytes += blob ? statement.AsBlob(column).size() : statement.AsString(column).size();
      }
    benchmark::DoNotOptimize(bytes);
  }
}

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

} // namespace

BENCHMARK_MAIN();
