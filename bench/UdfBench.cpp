// BRNUDF against Firebird's built-in functions: one million calls of a text
// function (UPCASE against UPPER) and of a timestamp function (ADDMONTH
// against DATEADD) through isql-fb and the embedded engine, plus the entry
// points called in-process, which show the library's own share.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "udf/BRNUDF.h"
#include "udf/tests/UdfEngine.h"

using namespace bravel::udf::testing;

namespace {

const TUdfEngine &Engine() {
  static const TUdfEngine engine(BRNUDF_LIBRARY,
                                 fs::path(BRAVEL_BINARY_DIR) / "temp" / "udf" / ("bench-" + std::to_string(getpid())));
  static const bool created = [] {
    std::string problem = engine.CreateDatabase(BRNUDF_SCRIPT);
    if (!problem.empty())
      std::fprintf(stderr, "%s\n", problem.c_str());
    return problem.empty();
  }();
  (void)created;
  return engine;
}

// One million rows: a thousand by a thousand from two recursive sets.
const char *MillionRows = " FROM (WITH RECURSIVE R AS (SELECT 0 I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM R "
                          "WHERE I < 999) SELECT A.I * 1000 + B.I I FROM R A CROSS JOIN R B) N;\n";

void RunQuery(benchmark::State &state, const char *expression) {
  const TUdfEngine &engine = Engine();
  std::string script = engine.Connect() + "SELECT " + expression + MillionRows;
  for (auto _ : state) {
    std::string output;
    if (engine.RunIsql("bench", script, output) != 0)
      state.SkipWithError(output.c_str());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_Isql_Upcase(benchmark::State &state) { RunQuery(state, "SUM(CHAR_LENGTH(UPCASE('row ' || N.I)))"); }
void BM_Isql_BuiltinUpper(benchmark::State &state) { RunQuery(state, "SUM(CHAR_LENGTH(UPPER('row ' || N.I)))"); }
void BM_Isql_AddMonth(benchmark::State &state) {
  RunQuery(state, "MAX(ADDMONTH(TIMESTAMP '2000-01-31', MOD(N.I, 100)))");
}
void BM_Isql_BuiltinDateAdd(benchmark::State &state) {
  RunQuery(state, "MAX(DATEADD(MOD(N.I, 100) MONTH TO TIMESTAMP '2000-01-31'))");
}
void BM_Isql_RowsOnly(benchmark::State &state) { RunQuery(state, "COUNT(*)"); }

void BM_EntryPoint_UpCase(benchmark::State &state) {
  const char *text = "row 123456";
  for (auto _ : state)
    benchmark::DoNotOptimize(UpCase(text));
}

void BM_EntryPoint_AddMonth(benchmark::State &state) {
  ISC_TIMESTAMP ts{51574, 0}; // 31 January 2000
  int32_t months = 13;
  for (auto _ : state)
    benchmark::DoNotOptimize(AddMonth(&ts, &months));
}

} // namespace

BENCHMARK(BM_EntryPoint_UpCase);
BENCHMARK(BM_EntryPoint_AddMonth);
BENCHMARK(BM_Isql_RowsOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isql_BuiltinUpper)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isql_Upcase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isql_BuiltinDateAdd)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isql_AddMonth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
