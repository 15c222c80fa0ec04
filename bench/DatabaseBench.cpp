// The run time's data access (the Firebird connector of the framework's
// Pascal units over the database engine) next to the same work through
// platform/firebird in C++: 100,000 rows of a ten-column table read into
// record objects, and 10,000 single-row selects with a parameter.
#include "platform/firebird/Connection.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/DateTime.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bravel;

// Besides sizing the table, this is the row count a full read must return, and the modulus that
// keeps the selected ids within 1 to RowCount.
constexpr int RowCount = 100000;
constexpr int SelectCount = 10000;

// A record object of the table, as the C++ side holds one.
struct TBenchRow {
  int32_t ID = 0;
  std::string Name, City;
  std::string Price;
  int32_t Qty = 0;
  // Dates are doubles counted in days: Made holds a whole day, Stamp also a fraction for the time
  // of day.
  double Weight = 0;
  double Made = 0, Stamp = 0;
  std::string Note, Code;
};

// Reads by position, so the indexes must follow the column order of the CREATE TABLE in
// Database(); both platform benchmarks use SELECT * and depend on it.
void LoadRow(const firebird::TStatement &statement, TBenchRow &row) {
  row.ID = int32_t(statement.AsInt64(0));
  row.Name = statement.AsString(1);
  row.City = statement.AsString(2);
  row.Price = statement.AsString(3);
  row.Qty = int32_t(statement.AsInt64(4));
  row.Weight = statement.AsDouble(5);
  row.Made = statement.AsDateTime(6);
  row.Stamp = statement.AsDateTime(7);
  row.Note = statement.AsString(8);
  row.Code = statement.AsString(9);
}

// Filled once by Connector(); a null Handle means the library is not loaded yet.
struct TConnectorLibrary {
  void *Handle = nullptr;
  int (*Open)(const char *) = nullptr;
  int (*ReadAll)() = nullptr;
  int (*PointSelects)(int, int) = nullptr;
  void (*Close)() = nullptr;
};

// Empty until Database() has chosen its folder, which is how main knows whether there is anything
// to remove.
std::string &DatabasePath() {
  static std::string path;
  return path;
}

// The database, made once per run: BENCH with RowCount rows.
const std::string &Database() {
  std::string &path = DatabasePath();
  if (!path.empty())
    return path;
  std::string base = std::string(BRAVEL_BINARY_DIR) + "/temp/firebird";
  firebird::PrepareRootFolder(base + "/root");
  firebird::UseEngineFolders(base + "/root", base + "/lock", base + "/tmp");
  // The process id keeps runs at the same time apart; a folder left by an earlier process with the
  // same id is cleared first.
  std::string folder = base + "/dbbench-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Assigns through the reference into DatabasePath(), so later calls return early and main finds
  // the folder.
  path = folder + "/bench.fdb";
  firebird::TConnection connection({path, "SYSDBA", "", "UTF8"});
  connection.Create();
  connection.ExecuteImmediate("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                              "CITY VARCHAR(40), PRICE NUMERIC(12,2), QTY INTEGER, WEIGHT DOUBLE PRECISION, "
                              "MADE DATE, STAMP TIMESTAMP, NOTE VARCHAR(100), CODE CHAR(8))");
  // One transaction and one statement serve all the rows; only the parameters, numbered from 0,
  // change between executions.
  firebird::TTransaction transaction(connection, false);
  firebird::TStatement insert(transaction, "INSERT INTO BENCH VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  double made = rtl::EncodeDate(2024, 1, 1);
  for (int i = 1; i <= RowCount; ++i) {
    insert.SetInt64(0, i);
    insert.SetString(1, "customer " + std::to_string(i));
    insert.SetString(2, i % 3 ? "Ghent" : "Lyon");
    // The price goes in as text: row 1234 gets "234.25".
    insert.SetString(3, std::to_string(i % 1000) + ".25");
    insert.SetInt64(4, i % 17);
    insert.SetDouble(5, i * 0.5);
    // Dates repeat every 365 rows: row 364 gets 30 December 2024, row 365 is back at 1 January.
    insert.SetDateTime(6, made + i % 365);
    // A day has 1440 minutes, so each row is stamped one minute after the last; row 1440 falls on
    // 2 January at midnight.
    insert.SetDateTime(7, made + i / 1440.0);
    insert.SetString(8, "a note of some length for row " + std::to_string(i));
    // At most "C9998", well within CHAR(8); row 9999 gives "C0".
    insert.SetString(9, "C" + std::to_string(i % 9999));
    insert.Execute();
  }
  // The benchmarks read through other connections, which see only committed rows.
  transaction.Commit();
  return path;
}

// Loads the library on first use and opens the database through it, building the table first if
// need be. Any failure ends the process, so callers get a library with all its functions set.
TConnectorLibrary &Connector() {
  static TConnectorLibrary library;
  if (library.Handle)
    return library;
  // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails at load and not
  // in the middle of a measurement.
  library.Handle = dlopen(BRAVEL_RTDBBENCH_LIBRARY, RTLD_NOW);
  if (!library.Handle) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
  }
  library.Open = reinterpret_cast<int (*)(const char *)>(dlsym(library.Handle, "rt_db_bench_open"));
  library.ReadAll = reinterpret_cast<int (*)()>(dlsym(library.Handle, "rt_db_bench_read_all"));
  library.PointSelects = reinterpret_cast<int (*)(int, int)>(dlsym(library.Handle, "rt_db_bench_point_selects"));
  library.Close = reinterpret_cast<void (*)()>(dlsym(library.Handle, "rt_db_bench_close"));
  // The order matters: Open is called only once all four pointers are known to be set, and 0 is
  // its success result.
  if (!library.Open || !library.ReadAll || !library.PointSelects || !library.Close ||
      library.Open(Database().c_str()) != 0)
    std::abort();
  return library;
}

void BM_ReadAll_Connector(benchmark::State &state) {
  // Fetched before the loop, so loading the library and filling the table stay out of the measured
  // time.
  TConnectorLibrary &library = Connector();
  for (auto _ : state) {
    int rows = library.ReadAll();
    if (rows != RowCount)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_ReadAll_Platform(benchmark::State &state) {
  const std::string &path = Database();
  for (auto _ : state) {
    // Connection, transaction and statement are made anew in each iteration, so their cost is part
    // of the measured time, as is freeing the row objects.
    firebird::TConnection connection({path, "SYSDBA", "", "UTF8"});
    connection.Open();
    firebird::TTransaction transaction(connection);
    firebird::TStatement select(transaction, "SELECT * FROM BENCH");
    std::vector<std::unique_ptr<TBenchRow>> rows;
    select.Execute();
    while (select.Fetch()) {
      auto row = std::make_unique<TBenchRow>();
      LoadRow(select, *row);
      rows.push_back(std::move(row));
    }
    if (rows.size() != RowCount)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_PointSelects_Connector(benchmark::State &state) {
  TConnectorLibrary &library = Connector();
  for (auto _ : state) {
    int rows = library.PointSelects(SelectCount, RowCount);
    if (rows != SelectCount)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * SelectCount);
}

void BM_PointSelects_Platform(benchmark::State &state) {
  const std::string &path = Database();
  for (auto _ : state) {
    firebird::TConnection connection({path, "SYSDBA", "", "UTF8"});
    connection.Open();
    firebird::TTransaction transaction(connection);
    firebird::TStatement select(transaction, "SELECT * FROM BENCH WHERE ID = ?");
    // One record is reused for all the selects, so its strings can keep their storage between
    // rows.
    TBenchRow row;
    int rows = 0;
    for (int i = 0; i < SelectCount; ++i) {
      // Steps through the table in a scattered order: ids 1, 7920, 15839, and at i = 13 it wraps
      // to 2948. 7919 shares no factor with 100,000, so no id comes twice within the 10,000
      // selects.
      select.SetInt64(0, 1 + (int64_t(i) * 7919) % RowCount);
      select.Execute();
      if (select.Fetch()) {
        LoadRow(select, row);
        ++rows;
      }
      // Only one fetch is made per select, so the cursor has not been read to its end; closing it
      // readies the statement for the next Execute.
      select.CloseCursor();
    }
    if (rows != SelectCount)
      state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(row);
  }
  state.SetItemsProcessed(state.iterations() * SelectCount);
}

BENCHMARK(BM_ReadAll_Connector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAll_Platform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSelects_Connector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSelects_Platform)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The path is still empty when the benchmarks that ran, if any, never asked for the database.
  if (!DatabasePath().empty()) {
    if (Connector().Handle)
      Connector().Close();
    // Comes after the connector's Close, and removes only this process's folder; the engine's
    // root, lock and tmp folders beside it stay.
    std::filesystem::remove_all(std::filesystem::path(DatabasePath()).parent_path());
  }
  return 0;
}
