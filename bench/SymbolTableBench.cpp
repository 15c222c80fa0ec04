// Interning and comparing identifiers: the symbol table next to a
// std::unordered_map<std::string, int> interner and GLib's quarks, on the
// same 2 million identifiers of a real source tree.
#include "foundation/SymbolTable.h"
#include "tools/symtab/SourceIdentifiers.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace bravel::foundation;
namespace fs = std::filesystem;

namespace {

constexpr size_t IdentifierCount = 2'000'000;
constexpr size_t ComparisonCount = 10'000'000;
constexpr int ThreadCount = 8;

// The first 2 million identifiers of the Free Pascal sources (else the system
// headers), files in name order; made-up names when neither is there.
const std::vector<std::string> &Identifiers() {
  static const std::vector<std::string> identifiers = [] {
    std::vector<std::string> result;
    result.reserve(IdentifierCount);
    for (const char *root : {"/usr/share/fpcsrc", "/usr/include"}) {
      std::error_code error;
      if (!fs::exists(root, error))
        continue;
      for (const fs::path &file : bravel::tools::SourceFiles(root)) {
        const bool more = bravel::tools::ForEachIdentifier(bravel::tools::FileText(file), [&](std::string_view name) {
          result.emplace_back(name);
          return result.size() < IdentifierCount;
        });
        if (!more)
          return result;
      }
    }
    std::mt19937 random(42);
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 60000; ++i)
      vocabulary.push_back("Ident" + std::to_string(random() % 1000000) + (i % 3 ? "Value" : "_x"));
    while (result.size() < IdentifierCount)
      result.push_back(vocabulary[std::min<size_t>(random() % vocabulary.size(), random() % vocabulary.size())]);
    return result;
  }();
  return identifiers;
}

// Pairs of positions: half of them the same identifier, half two random ones.
const std::vector<std::pair<uint32_t, uint32_t>> &Pairs() {
  static const std::vector<std::pair<uint32_t, uint32_t>> pairs = [] {
    std::mt19937 random(7);
    std::vector<std::pair<uint32_t, uint32_t>> result(ComparisonCount);
    for (size_t i = 0; i < ComparisonCount; ++i) {
      const auto a = uint32_t(random() % IdentifierCount);
      result[i] = {a, i % 2 ? a : uint32_t(random() % IdentifierCount)};
    }
    return result;
  }();
  return pairs;
}

class TMapInterner {
public:
  int Intern(const std::string &name) {
    const auto [it, inserted] = FIds.try_emplace(name, int(FIds.size()));
    return it->second;
  }

private:
  std::unordered_map<std::string, int> FIds;
};

class TLockedMapInterner {
public:
  int Intern(const std::string &name) {
    std::lock_guard<std::mutex> guard(FMutex);
    return FMap.Intern(name);
  }

private:
  std::mutex FMutex;
  TMapInterner FMap;
};

template <class TInternAll> void RunThreads(TInternAll internSlice) {
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t)
    threads.emplace_back(internSlice, t);
  for (auto &thread : threads)
    thread.join();
}

void SetItems(benchmark::State &state, size_t perIteration) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// --- Interning into an empty interner, one thread ---------------------------

void BM_Intern_SymbolTable(benchmark::State &state) {
  const auto &names = Identifiers();
  for (auto _ : state) {
    auto table = std::make_unique<TSymbolTable>();
    for (const std::string &name : names)
      benchmark::DoNotOptimize(table->Intern(name));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  SetItems(state, names.size());
}
BENCHMARK(BM_Intern_SymbolTable)->Unit(benchmark::kMillisecond);

void BM_Intern_UnorderedMap(benchmark::State &state) {
  const auto &names = Identifiers();
  for (auto _ : state) {
    auto map = std::make_unique<TMapInterner>();
    for (const std::string &name : names)
      benchmark::DoNotOptimize(map->Intern(name));
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  SetItems(state, names.size());
}
BENCHMARK(BM_Intern_UnorderedMap)->Unit(benchmark::kMillisecond);

// GLib's quarks are process-wide and never freed, so a table cannot be made
// empty again: each iteration interns names GLib has not seen (the same
// identifiers behind a prefix of the iteration's own, made with the clock
// stopped), so that every iteration is cold like the fresh tables above.
// Few iterations: the quarks stay until the process ends.
void BM_Intern_GlibQuark(benchmark::State &state) {
  const auto &names = Identifiers();
  static int run = 0;
  std::vector<std::string> fresh;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string prefix = "c" + std::to_string(run++) + "_";
    fresh.clear();
    for (const std::string &name : names)
      fresh.push_back(prefix + name);
    state.ResumeTiming();
    for (const std::string &name : fresh)
      benchmark::DoNotOptimize(g_quark_from_string(name.c_str()));
  }
  SetItems(state, names.size());
}
BENCHMARK(BM_Intern_GlibQuark)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- Interning names that are all present, one thread -----------------------

void BM_InternWarm_SymbolTable(benchmark::State &state) {
  const auto &names = Identifiers();
  TSymbolTable table;
  std::vector<TSymbol> symbols;
  for (const std::string &name : names)
    symbols.push_back(table.Intern(name));
  for (auto _ : state) {
    for (const std::string &name : names)
      benchmark::DoNotOptimize(table.Intern(name));
    state.PauseTiming();
    for (const TSymbol symbol : symbols)
      table.ReleaseSymbol(symbol);
    state.ResumeTiming();
  }
  SetItems(state, names.size());
}
BENCHMARK(BM_InternWarm_SymbolTable)->Unit(benchmark::kMillisecond);

void BM_InternWarm_UnorderedMap(benchmark::State &state) {
  const auto &names = Identifiers();
  TMapInterner map;
  for (const std::string &name : names)
    map.Intern(name);
  for (auto _ : state)
    for (const std::string &name : names)
      benchmark::DoNotOptimize(map.Intern(name));
  SetItems(state, names.size());
}
BENCHMARK(BM_InternWarm_UnorderedMap)->Unit(benchmark::kMillisecond);

// Every name a quark already, as in the warm runs above.
void BM_InternWarm_GlibQuark(benchmark::State &state) {
  const auto &names = Identifiers();
  for (const std::string &name : names)
    g_quark_from_string(name.c_str());
  for (auto _ : state)
    for (const std::string &name : names)
      benchmark::DoNotOptimize(g_quark_from_string(name.c_str()));
  SetItems(state, names.size());
}
BENCHMARK(BM_InternWarm_GlibQuark)->Unit(benchmark::kMillisecond);

// --- Interning into an empty interner, eight threads ------------------------

void BM_Intern8_SymbolTable(benchmark::State &state) {
  const auto &names = Identifiers();
  for (auto _ : state) {
    auto table = std::make_unique<TSymbolTable>();
    RunThreads([&](int t) {
      for (size_t i = size_t(t); i < names.size(); i += ThreadCount)
        benchmark::DoNotOptimize(table->Intern(names[i]));
    });
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  SetItems(state, names.size());
}
BENCHMARK(BM_Intern8_SymbolTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Intern8_UnorderedMap(benchmark::State &state) {
  const auto &names = Identifiers();
  for (auto _ : state) {
    auto map = std::make_unique<TLockedMapInterner>();
    RunThreads([&](int t) {
      for (size_t i = size_t(t); i < names.size(); i += ThreadCount)
        benchmark::DoNotOptimize(map->Intern(names[i]));
    });
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  SetItems(state, names.size());
}
BENCHMARK(BM_Intern8_UnorderedMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Intern8_GlibQuark(benchmark::State &state) {
  const auto &names = Identifiers();
  for (auto _ : state)
    RunThreads([&](int t) {
      for (size_t i = size_t(t); i < names.size(); i += ThreadCount)
        benchmark::DoNotOptimize(g_quark_from_string(names[i].c_str()));
    });
  SetItems(state, names.size());
}
BENCHMARK(BM_Intern8_GlibQuark)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- 10 million equality checks ----------------------------------------------
// The symbol table compares ignoring letter case (short handles masked,
// longer names by the fold id of their case-insensitive class); the others,
// and the symbol table's handles taken as numbers, compare ids.

void BM_Equal_SymbolTable(benchmark::State &state) {
  const auto &names = Identifiers();
  TSymbolTable table;
  std::vector<TSymbol> symbols;
  for (const std::string &name : names)
    symbols.push_back(table.Intern(name));
  const auto &pairs = Pairs();
  for (auto _ : state) {
    size_t equal = 0;
    for (const auto &[a, b] : pairs)
      equal += table.SameSymbol(symbols[a], symbols[b]);
    benchmark::DoNotOptimize(equal);
  }
  SetItems(state, pairs.size());
}
BENCHMARK(BM_Equal_SymbolTable)->Unit(benchmark::kMillisecond);

// The same handles compared as numbers, letter case counting: what the
// comparison ignoring case measures itself against.
void BM_Equal_SymbolHandles(benchmark::State &state) {
  const auto &names = Identifiers();
  TSymbolTable table;
  std::vector<TSymbol> symbols;
  for (const std::string &name : names)
    symbols.push_back(table.Intern(name));
  const auto &pairs = Pairs();
  for (auto _ : state) {
    size_t equal = 0;
    for (const auto &[a, b] : pairs)
      equal += symbols[a] == symbols[b];
    benchmark::DoNotOptimize(equal);
  }
  SetItems(state, pairs.size());
}
BENCHMARK(BM_Equal_SymbolHandles)->Unit(benchmark::kMillisecond);

void BM_Equal_UnorderedMap(benchmark::State &state) {
  const auto &names = Identifiers();
  TMapInterner map;
  std::vector<int> ids;
  for (const std::string &name : names)
    ids.push_back(map.Intern(name));
  const auto &pairs = Pairs();
  for (auto _ : state) {
    size_t equal = 0;
    for (const auto &[a, b] : pairs)
      equal += ids[a] == ids[b];
    benchmark::DoNotOptimize(equal);
  }
  SetItems(state, pairs.size());
}
BENCHMARK(BM_Equal_UnorderedMap)->Unit(benchmark::kMillisecond);

void BM_Equal_GlibQuark(benchmark::State &state) {
  const auto &names = Identifiers();
  std::vector<GQuark> quarks;
  for (const std::string &name : names)
    quarks.push_back(g_quark_from_string(name.c_str()));
  const auto &pairs = Pairs();
  for (auto _ : state) {
    size_t equal = 0;
    for (const auto &[a, b] : pairs)
      equal += quarks[a] == quarks[b];
    benchmark::DoNotOptimize(equal);
  }
  SetItems(state, pairs.size());
}
BENCHMARK(BM_Equal_GlibQuark)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
