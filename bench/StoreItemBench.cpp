// One item's read, save and add in a Firebird project store (.bvs) made by
// the driver, at 500, 2,000 and 8,000 stored items: with the store's index
// on the item identifier each costs the same whatever the store's size.
// The reference is one row read by its primary key in a plain table of the
// same size.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/StorageRecord.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/Statement.h"

using namespace bravel;

namespace {

// Times single item operations on stores of several sizes, with a plain keyed table for reference.
// This function runs its setup on the first call only: it makes the process's folder, points the
// Firebird engine at it and registers the driver. Stores and the plain table take their file paths
// from it, so the setup comes before any of them is opened. Store() then fills one store per size,
// which the read, save and add benchmarks share.
std::string Work() {
  static const std::string work = [] {
    std::string folder =
        std::filesystem::temp_directory_path().string() + "/bravel-store-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    firebird::PrepareRootFolder(folder + "/root");
    firebird::UseEngineFolders(folder + "/root", folder + "/lock", folder + "/tmp");
    database::RegisterFirebirdDriver();
    return folder;
  }();
  return work;
}

// Filling and reading must build identical keys, such as Item42.bpg, or the lookups would miss.
std::string Key(int i) { return "Item" + std::to_string(i) + ".bpg"; }

// Writes items from up to but not including to, so 0 and 500 give Item0 to Item499, all between
// one opening and one closing of the storage.
void Fill(database::TDatabase &store, int from, int to) {
  store.OpenStorage();
  for (int i = from; i < to; ++i) {
    database::TStorageRecord record("", Key(i), &store, "utf-8", true, database::smReadWrite);
    record.Description = "item " + std::to_string(i);
    store.SaveRecord("", Key(i), record);
  }
  store.CloseStorage();
}

// One store per size, made once and kept for the process.
database::TDatabase &Store(int items) {
  static std::map<int, std::unique_ptr<database::TBVSDatabase>> stores;
  // A size not seen before gets a null entry here, which the test below fills; references into a
  // std::map stay valid when other sizes are added.
  auto &store = stores[items];
  if (!store) {
    std::string file = Work() + "/store" + std::to_string(items) + ".bvs";
    std::filesystem::remove(file);
    store = std::make_unique<database::TBVSDatabase>(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, "SYSDBA", ""), true, true);
    Fill(*store, 0, items);
  }
  return *store;
}

void BM_StoreRead(benchmark::State &state) {
  database::TDatabase &store = Store(int(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    database::TStorageRecord record("", Key(i), &store, "utf-8", true, database::smReadOnly);
    benchmark::DoNotOptimize(store.LoadRecord("", Key(i), record));
    // 7919 shares no factor with 500, 2000 or 8000, so the walk reaches each item once before it
    // repeats, in scattered order: with 500 items it goes 0, 419, 338, 257.
    i = (i + 7919) % int(state.range(0));
  }
}

void BM_StoreSave(benchmark::State &state) {
  database::TDatabase &store = Store(int(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    database::TStorageRecord record("", Key(i), &store, "utf-8", true, database::smReadWrite);
    // The key is already stored, so this changes an item and leaves the number of items as it was.
    record.Description = "saved";
    store.SaveRecord("", Key(i), record);
    i = (i + 7919) % int(state.range(0));
  }
}

void BM_StoreAdd(benchmark::State &state) {
  database::TDatabase &store = Store(int(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    std::string key = "Added" + std::to_string(i++) + ".bpg";
    database::TStorageRecord record("", key, &store, "utf-8", true, database::smReadWrite);
    store.SaveRecord("", key, record);
    // The added item is deleted with the clock stopped, so the store keeps its size for the next
    // iteration and for the benchmarks that share it.
    state.PauseTiming();
    store.DeleteStoredItem("", key);
    state.ResumeTiming();
  }
}

// The reference: a row by its primary key in a table of the same size.
void BM_KeyedRowRead(benchmark::State &state) {
  int items = int(state.range(0));
  std::string file = Work() + "/plain" + std::to_string(items) + ".fdb";
  // The benchmark library may call this function more than once for a size, and each call creates
  // the database anew at this path.
  std::filesystem::remove(file);
  firebird::TConnection connection({file, "SYSDBA", "", ""});
  connection.Create();
  connection.ExecuteImmediate("CREATE TABLE T (ID VARCHAR(200) NOT NULL PRIMARY KEY, V VARCHAR(1024))");
  {
    // The block ends the insert statement and its transaction before the reading transaction
    // starts, so the reader begins with all rows committed.
    firebird::TTransaction transaction(connection, false);
    firebird::TStatement insert(transaction, "INSERT INTO T (ID, V) VALUES (?, 'x')");
    for (int i = 0; i < items; ++i) {
      insert.SetString(0, Key(i));
      insert.Execute();
    }
    transaction.Commit();
  }
  firebird::TTransaction transaction(connection, true);
  // One statement serves all iterations; only the key changes. Its cursor is closed after each
  // fetch, ahead of the next Execute.
  firebird::TStatement row(transaction, "SELECT * FROM T WHERE ID = ?");
  int i = 0;
  for (auto _ : state) {
    row.SetString(0, Key(i));
    row.Execute();
    benchmark::DoNotOptimize(row.Fetch());
    row.CloseCursor();
    i = (i + 7919) % items;
  }
}

} // namespace

BENCHMARK(BM_StoreRead)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSave)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAdd)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyedRowRead)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
