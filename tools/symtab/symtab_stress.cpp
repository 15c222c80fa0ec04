// Eight threads intern, compare, add and release references to shared names
// while another saves images; run it in a ThreadSanitizer build. Exits 0
// when every answer was right and the table ends sound and empty.
#include "foundation/StreamHelpers.h"
#include "foundation/SymbolTable.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace bravel;
using namespace bravel::foundation;

namespace {

// Workers share the table, the read-only name list and atomic totals, while each keeps its own
// list of held symbols. The saver loops until the done flag, which main sets after joining the
// workers, so images are taken while names come and go. With the saver joined too, main saves a
// last image, loads it into a second table and then reads the same bytes again by hand to count
// names that still have references.
constexpr int ThreadCount = 8;

// Duplicates stay in the list, so different indexes can lead threads to one record: 12 is cut to
// six characters, "Name_1", which index 1 gives too, and 15 is cut to "Name".
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    std::string name = "Name_" + std::to_string(i);
    if (i % 10 == 0)
      name += std::string(64, 'q'); // long
    else if (i % 3 == 0)
      name = name.substr(0, 4 + size_t(i % 5)); // collides with others: shared records
    names.push_back(name);
  }
  for (const char *shortName : {"a", "Ab", "xyz", "I", "_"})
    names.emplace_back(shortName);
  return names;
}

} // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::vector<std::string> names = Names();
  TSymbolTable table;
  std::atomic<long> mismatches{0};
  std::atomic<long> operations{0};
  std::atomic<bool> done{false};

  std::thread saver([&] {
    while (!done.load()) {
      rtl::TStringStream image;
      table.SaveToStream(image);
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t)
    threads.emplace_back([&, t] {
      // A fixed seed per thread repeats its draws in every run, though not the interleaving. The
      // shift drops the low bits, which repeat quickly in a generator that wraps at a power of
      // two.
      uint32_t seed = 2166136261u ^ uint32_t(t);
      const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
      };
      std::vector<TSymbol> held;
      long ops = 0;
      for (int round = 0; round < rounds; ++round) {
        const std::string &name = names[next() % names.size()];
        const TSymbol symbol = table.Intern(name);
        const TSymbol upper = table.Intern(rtl::UpperCase(name));
        // The two spellings must keep their own text but compare and hash alike. The tests
        // short-circuit, so a round adds at most one mismatch.
        if (table.GetName(symbol) != name || !table.SymbolIs(symbol, rtl::LowerCase(name)) ||
            !table.SameSymbol(symbol, upper) || table.CaseInsensitiveHash(symbol) != table.CaseInsensitiveHash(upper))
          ++mismatches;
        table.ReleaseSymbol(upper);
        held.push_back(symbol);
        if (next() % 4 == 0) {
          table.AddRef(symbol);
          table.ReleaseSymbol(symbol);
        }
        // A round adds one symbol, and above 64 it must release one, so the list stays bounded.
        // The last entry fills the gap, as order does not matter.
        if (held.size() > 64 || next() % 3 == 0) {
          const size_t victim = next() % held.size();
          table.ReleaseSymbol(held[victim]);
          held[victim] = held.back();
          held.pop_back();
        }
        ops += 6;
      }
      for (const TSymbol symbol : held)
        table.ReleaseSymbol(symbol);
      operations += ops;
    });
  for (auto &thread : threads)
    thread.join();
  done = true;
  saver.join();

  // Everything was released: the image loads (which checks every chain),
  // and it holds no live long name and no referenced record.
  rtl::TStringStream image;
  table.SaveToStream(image);
  image.SetPosition(0);
  TSymbolTable check;
  try {
    check.LoadFromStream(image);
  } catch (const rtl::Exception &e) {
    std::fprintf(stderr, "the final image does not load: %s\n", e.Message().c_str());
    return 1;
  }
  long leaks = 0;
  image.SetPosition(0);
  // The layout read here is a count, then a name and an integer per long entry, then a record
  // count and fixed-size records. An empty name marks a free entry.
  const int32_t longCount = ReadInt32FromStream(image);
  for (int32_t i = 0; i < longCount; ++i) {
    std::string name;
    ReadStrFromStream(image, name);
    ReadInt32FromStream(image);
    leaks += name.empty() ? 0 : 1;
  }
  const int32_t records = ReadInt32FromStream(image);
  for (int32_t i = 0; i < records; ++i) {
    char record[TSymbolsHash::RecordSize];
    image.ReadBuffer(record, TSymbolsHash::RecordSize);
    leaks += record[4] != 0 || record[5] != 0 || record[6] != 0 || record[7] != 0 ? 1 : 0;
  }
  if (leaks != 0)
    std::fprintf(stderr, "%ld names still referenced\n", leaks);
  std::printf("%ld operations on %d threads, %ld mismatches\n", operations.load(), ThreadCount, mismatches.load());
  return mismatches == 0 && leaks == 0 ? 0 : 1;
}
